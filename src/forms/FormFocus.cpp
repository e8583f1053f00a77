// Focus moves, Return, Enter and Escape, accelerators and menu commands of a form.

#include "core/base/SystemMetrics.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "prefs/Prefs.h"

namespace {

// Takes a snapshot of the form's objects in form order, leaving out entries without an object. The
// shared pointers keep each object alive while a form procedure runs in the middle of a walk.
// Positions count within this filtered list, so an index from one helper fits the lists of the
// others but not necessarily formObjInfos.
std::vector<std::shared_ptr<FormObj>> objectsOf(const FormMgr* fm) {
    std::vector<std::shared_ptr<FormObj>> objects;
    for (const FormObjInfo& info : fm->state->formObjInfos)
        if (info.formObj())
            objects.push_back(info.formObj());
    return objects;
}

// Answers -1 for an object that is not in the list and for a null pointer, since the list holds no
// null entries. The walks below use -1 as "no starting point".
int indexOf(const std::vector<std::shared_ptr<FormObj>>& objects, const FormObj* object) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

// Tab and back-tab stop at an object the form selects, and at a control that a keyboard user operates on
// this platform (a pop-up, a check box, a button), which takes the focus as its view.
bool takeFocusByKey(FormMgr* fm, FormObj& object, int16_t selectType, int16_t focusType) {
    // The answer of select is final: a selectable object that refuses is not tried again through
    // its view below.
    if (object.isSelectable())
        return object.select(selectType, focusType);
    if (object.isHidden() || !object.isEnabled() || object.isLocked())
        return false;
    FormWindowHost& host = TFFormWindowHost();
    QObject* view = object.viewer();
    if (!view || !host.controlTakesTabFocus(view))
        return false;
    // The control tells of its focus before it takes it, as a field does, so that a button reached by
    // Tab becomes the one Return presses.
    ObjGotTheFocus(fm, &object);
    return host.makeFirstResponder(fm->state->window, view);
}

// A move makes at most this many steps: a procedure that keeps sending it back cannot hang the form.
int stepLimit(size_t count) {
    // Ten objects allow 44 steps. The extra 4 keep the limit above zero for an empty form, so the
    // walk still gets to send kFMFocusPastEnd before it gives up.
    return 4 * static_cast<int>(count) + 4;
}

} // namespace

// Left and right arrows are not in this set, although FormMgrLeaveByKey moves the focus for them
// too.
bool IsFormManeuveringKey(uint16_t key) {
    return key == FormKey::kEnter || key == FormKey::kTab || key == FormKey::kReturn ||
           key == FormKey::kBackTab || key == FormKey::kUpArrow || key == FormKey::kDownArrow;
}

// The window's key-view loop goes first. When it has a next view, the host's answer is returned
// even if the view refuses, and the walk over the form's objects with its kFMLeavingByKey messages
// does not run. That walk serves when there is no current object, no view or no next view.
bool FormSelectNextObj(FormMgr* fm, uint16_t key, int16_t focusType) {
    FormWindowHost& host = TFFormWindowHost();
    host.closeRuncalcWindow();
    FormObj* current = FormMgrGetCurObj(fm);
    if (current && current->viewer())
        if (QObject* next = host.nextValidKeyView(current->viewer()))
            return host.makeFirstResponder(fm->state->window, next);
    return FormSelectNextObjFrom(fm, current, key, focusType);
}

// Walks forward in form order from the current object, wrapping at the end, until an object takes
// the focus. With three objects and the current one at index 2, it sends kFMFocusPastEnd, tries 0
// and 1, then offers the focus to 2 itself and stops.
bool FormSelectNextObjFrom(FormMgr* fm, FormObj* current, uint16_t key, int16_t focusType) {
    const auto objects = objectsOf(fm);
    const int count = static_cast<int>(objects.size());
    const int start = current ? indexOf(objects, current) : -1;
    int i = start;
    for (int steps = stepLimit(objects.size()); steps > 0; --steps) {
        // Each visible object that is left or passed over is reported, not just the one that had
        // the focus. The answer is ignored in this direction, while the backward walk can be
        // redirected by it.
        if (i != -1 && i < count && !objects[i]->isHidden())
            fm->send(kFMLeavingByKey, objects[i].get(), objects[i]->objID(), key, 1);
        int next = i + 1;
        if (next >= count) {
            // With restartDepth above zero, reaching the end counts as a completed move: no
            // message is sent and the walk does not wrap.
            if (fm->restartDepth > 0)
                return true;
            // The procedure is told before the walk wraps, with 1 for forward (the backward walk
            // passes -1). A nonzero answer means it has dealt with the move, so the walk ends as a
            // success.
            if (fm->send(kFMFocusPastEnd, nullptr, 0, 1, focusType) != 0)
                return true;
            // Without a current object there is nothing to come back to, so the walk does not
            // wrap. This also keeps an empty list from being indexed at 0 below.
            if (!current || count == 0)
                return false;
            next = 0;
        }
        if (takeFocusByKey(fm, *objects[next], kSelectForward, focusType))
            return true;
        // Stops after a full round. Without a starting object just the first one is offered the
        // focus; FormMgrKeyDown has its own loop that tries them all.
        if (next == start || start == -1)
            return false;
        i = next;
    }
    return false;
}

// Mirrors FormSelectNextObj: the key-view loop decides when it has a previous view, otherwise the
// backward walk over the objects does.
bool FormSelectPrevObj(FormMgr* fm, uint16_t key, int16_t focusType) {
    FormWindowHost& host = TFFormWindowHost();
    FormObj* current = FormMgrGetCurObj(fm);
    if (current && current->viewer())
        if (QObject* previous = host.previousValidKeyView(current->viewer()))
            return host.makeFirstResponder(fm->state->window, previous);
    return FormSelectPrevObjFrom(fm, current, key, focusType);
}

// Walks backward in form order, wrapping from the first object to the last. Unlike the forward
// walk it lets the form procedure name another object to go to, which is why the number of steps
// needs a limit: such redirections can repeat.
bool FormSelectPrevObjFrom(FormMgr* fm, FormObj* current, uint16_t key, int16_t focusType) {
    const auto objects = objectsOf(fm);
    const int count = static_cast<int>(objects.size());
    const int start = current ? indexOf(objects, current) : -1;
    int c = start;
    for (int steps = stepLimit(objects.size()); steps > 0; --steps) {
        bool redirected = false;
        if (c >= 0 && c < count) {
            // The low 16 bits carry the answer. A negative one is the bitwise complement of an
            // object id: -13 names object 12, and -1 names object 0, which a plain minus sign
            // could not express.
            const int16_t answer =
                FormLo16(fm->send(kFMLeavingByKey, objects[c].get(), objects[c]->objID(), key, -1));
            if (answer < 0) {
                const int target = indexOf(objects, FormMgrGetObj(fm, static_cast<int16_t>(~answer)));
                // An id that matches no object gives -1 here, and the walk takes its ordinary step
                // back instead.
                if (target >= 0) {
                    c = target;
                    redirected = true;
                }
            }
        }
        // A redirection target is offered the focus itself, so the index must not be stepped past
        // it.
        if (!redirected) {
            --c;
            if (c < 0) {
                if (fm->send(kFMFocusPastEnd, nullptr, 0, -1, focusType) != 0)
                    return true;
                if (!current || count == 0)
                    return false;
                c = count - 1;
            }
        }
        if (takeFocusByKey(fm, *objects[c], kSelectBackward, focusType))
            return true;
        // Ends after a full round. If the starting object is not in the list, index 0 ends the
        // walk instead, because the start would never be met.
        if (c == start || (start == -1 && c == 0))
            return false;
    }
    return false;
}

// Gives the form its first focus. The procedure is asked first, but its answer counts only when
// the window has no view that takes the focus. A positive answer is an object id, a negative one
// the complement of an id to be entered backward, and 0 leaves the choice to the search below.
void FormMgrSelectFirstObj(FormMgr* fm, int16_t first, int16_t focusType) {
    FormWindowHost& host = TFFormWindowHost();
    TFWindowRef window = fm->state->window;
    const int16_t answer = FormLo16(fm->send(kFMSelectFirst, nullptr, 0, first));

    QObject* view = host.initialFirstResponder(window);
    // Without an initial first responder the first valid key view after the content view is used.
    if (!view)
        if (QObject* content = host.contentView(window))
            view = host.nextValidKeyView(content);
    if (view) {
        if (host.makeFirstResponder(window, view))
            return;
        // One refusal is tolerated: the following key view gets a try before the form's own
        // objects are considered.
        if (QObject* next = host.nextValidKeyView(view); next && host.makeFirstResponder(window, next))
            return;
    }

    bool backward = false;
    int16_t id = kNoFormObj;
    if (answer < 0) {
        id = static_cast<int16_t>(~answer);
        backward = true;
    } else if (answer > 0) {
        id = answer;
    } else {
        const auto objects = objectsOf(fm);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->objID() == kNoFormObj || !objects[i]->isSelectable())
                continue;
            id = objects[i]->objID();
            if (objects[i]->isRadioButton()) {
                // A group of radio buttons is entered at its lit button, not at its first. The
                // index can be passed on because GetHilightedRadioButton builds its list the same
                // way.
                const int lit = GetHilightedRadioButton(fm, static_cast<int>(i));
                id = lit >= 0 ? objects[lit]->objID() : 0;
            }
            break;
        }
    }
    // The view is registered with the window before the selection is tried, so it stays registered
    // even if the object then refuses the focus. A backward choice is not registered.
    if (!backward)
        if (FormObj* chosen = FormMgrGetObj(fm, id); chosen && chosen->isControlCommon() && chosen->viewer())
            host.setInitialFirstResponder(window, chosen->viewer());
    // If the chosen object refuses or does not exist, the focus moves on in the direction the
    // choice implied.
    if (!FormMgrSelectObj(fm, id, backward ? kSelectBackward : kSelectForward, focusType)) {
        if (backward)
            FormSelectPrevObj(fm, FormKey::kBackTab, focusType);
        else
            FormSelectNextObj(fm, FormKey::kTab, focusType);
    }
}

// An unknown id changes nothing. When the object refuses, the move starts from the object that has
// the focus now, not from the one named by the id.
void SelectObjOrNext(FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    if (!object)
        return;
    if (!(object->isSelectable() && object->select(kSelectForward, kFocusTypeMove)))
        FormSelectNextObj(fm, FormKey::kTab, kFocusTypeMove);
}

// Moves the focus off the current object. A push button other than the default hands it to the
// default button; anything else, the default button included, passes it to the next object. False
// also covers the case that nothing had the focus.
bool FormMgrHidingCurObj(FormMgr* fm) {
    FormObj* current = FormMgrGetCurObj(fm);
    if (!current)
        return false;
    if (current->isPushButton() && FormMgrGetObj(fm, fm->defaultBtnID) &&
        fm->defaultBtnID != current->objID())
        return FormMgrSelectObj(fm, fm->defaultBtnID, kSelectForward, kFocusTypeMove);
    return FormSelectNextObj(fm, FormKey::kTab, kFocusTypeMove);
}

void FormMgrReselectCurObj(FormMgr* fm, int16_t focusType) {
    if (FormObj* current = FormMgrGetCurObj(fm))
        current->setFocus(0, focusType);
}

// Must run while FormMgrGetCurObj still answers the previous object: if `object` is already
// current, nothing is sent and no border changes. It also keeps curBtnID, the button Return
// presses, in step with the Return border.
void ObjGotTheFocus(FormMgr* fm, FormObj* object) {
    FormObj* current = FormMgrGetCurObj(fm);
    if (current == object)
        return;
    FORMsMgr& s = *fm->state;
    auto ring = [fm](int16_t id, int16_t border) {
        if (FormObj* button = FormMgrGetObj(fm, id))
            button->setBorder(border);
    };
    // With default button 1, focusing push button 2 takes the Return border off 1 and gives it to
    // 2. Moving on to a field restores it to 1 and sets curBtnID back to 1.
    if (object->isPushButton()) {
        if (s.curBtnID != object->objID()) {
            ring(s.curBtnID, kBorderPlainButton);
            object->setBorder(kBorderReturnButton);
            s.curBtnID = object->objID();
        }
    } else if (s.curBtnID != fm->defaultBtnID) {
        ring(s.curBtnID, kBorderPlainButton);
        ring(fm->defaultBtnID, kBorderReturnButton);
        // A default id without an object leaves no current button, which HandleFormKey tests for.
        s.curBtnID = FormMgrGetObj(fm, fm->defaultBtnID) ? fm->defaultBtnID : kNoFormObj;
    }
    // Sent just when no object had the focus before, and ahead of kFMGotFocus, so the procedure
    // learns of the form before the object.
    if (!current)
        fm->send(kFMFocusEnters);
    fm->send(kFMGotFocus, object, object->objID(), object->objID());
}

void FormMgrSetDefButton(FormMgr* fm, int16_t id) {
    FORMsMgr& s = *fm->state;
    FormObj* button = FormMgrGetObj(fm, id);
    // The same id, an unknown one or an object that is no push button leaves the default as it
    // was.
    if (id == fm->defaultBtnID || !button || !button->isPushButton())
        return;
    const int16_t oldID = fm->defaultBtnID;
    // Return pressed the old default: it presses the new one from now on.
    const bool defaultWasCurrent = s.curBtnID == kNoFormObj || s.curBtnID == oldID;
    if (FormObj* old = FormMgrGetObj(fm, oldID); old && old->isPushButton() && defaultWasCurrent)
        old->setBorder(kBorderPlainButton);
    // If a third button holds the Return border, borders and curBtnID stay as they are and just
    // the default id changes. ObjGotTheFocus moves the border to the new default once the focus
    // goes to something other than a push button.
    if (defaultWasCurrent || s.curBtnID == id) {
        s.curBtnID = id;
        button->setBorder(kBorderReturnButton);
    }
    fm->defaultBtnID = id;
}

bool FormMgrKeyDown(FormMgr* fm, uint16_t key, uint32_t when) {
    // The focused object sees the key first and its answer is final; HandleFormKey is not called
    // from here in that case.
    if (FormObj* current = FormMgrGetCurObj(fm))
        return current->key(key, when);
    // Nothing has the focus yet (a form of grids and buttons only): Tab goes to the first object that
    // takes it, back-tab to the last.
    if (key == FormKey::kTab || key == FormKey::kBackTab) {
        const auto objects = objectsOf(fm);
        const bool forward = key == FormKey::kTab;
        const int count = static_cast<int>(objects.size());
        for (int i = 0; i < count; ++i) {
            FormObj& object = *objects[size_t(forward ? i : count - 1 - i)];
            if (takeFocusByKey(fm, object, forward ? kSelectForward : kSelectBackward, kFocusTypeMove))
                return true;
        }
    }
    return HandleFormKey(fm, key, nullptr, kNoFormObj);
}

// Handles the keys that act on the whole form: Escape, then Enter and Return, then accelerators.
// True means the key is used up, which does not imply that a button was pressed.
bool HandleFormKey(FormMgr* fm, uint16_t key, FormObj* object, int16_t id) {
    const bool returnMoves = crIsTab();
    if (key == FormKey::kEscape || key == FormKey::kEscapeLike) {
        // The cancel button is clicked without validating the current object here. Escape is used
        // up even when the form has no cancel button.
        if (FormObj* cancel = FormMgrGetObj(fm, fm->cancelBtnID))
            cancel->click(fm->currentEvent);
        return true;
    }
    if (key == FormKey::kEnter || (key == FormKey::kReturn && !returnMoves)) {
        const bool hasDefault = FormMgrGetObj(fm, fm->defaultBtnID) != nullptr;
        const int16_t current = fm->state->curBtnID;
        // Without a default button Enter has nothing to press, but Return can still press the
        // button that has the focus.
        if (!hasDefault && (current == kNoFormObj || key == FormKey::kEnter))
            return false;
        // A failed validation uses up the key, so no button is pressed and the caller does not try
        // it elsewhere.
        if (!FormMgrValidateCurObj(fm, true, true))
            return true;
        int16_t press = fm->defaultBtnID;
        // With default button 1 and the focus on button 2, Return presses 2 while Enter presses 1.
        if (key != FormKey::kEnter && current != kNoFormObj && FormMgrGetObj(fm, current))
            press = current;
        if (FormObj* button = FormMgrGetObj(fm, press))
            button->click(fm->currentEvent);
        return true;
    }
    uint16_t code = key;
    // Lets a plain character work as an accelerator when the form asks for it. A character without
    // an accelerator keeps its own code and must pass the range test below.
    if (fm->state->charAsAccel)
        if (const int16_t accel = KeyToAccelerator(key); accel != 0)
            code = static_cast<uint16_t>(accel);
    if (code < FormKey::kFirstLetterAccel || code > FormKey::kLastAccel)
        return false;
    if (FormMgrDoAccelerator(fm, code))
        return true;
    // Reached when no object used the accelerator, including when validation of the current object
    // stopped it.
    return fm->send(kFMAccelerator, object, id, code) != 0;
}

// Moves start from the form's current object; `object` is used just for the message at the end.
// Return and back-Return move when crIsTab() says so, otherwise they fall through to that message
// like any other key.
void FormMgrLeaveByKey(FormMgr* fm, FormObj* object, uint16_t key) {
    const bool returnMoves = crIsTab();
    switch (key) {
    case FormKey::kUpArrow:
    case FormKey::kLeftArrow:
    case FormKey::kBackTab:
        FormSelectPrevObj(fm, key, kFocusTypeMove);
        return;
    case FormKey::kDownArrow:
    case FormKey::kRightArrow:
    case FormKey::kTab:
        FormSelectNextObj(fm, key, kFocusTypeMove);
        return;
    case FormKey::kReturn:
        if (returnMoves) {
            FormSelectNextObj(fm, key, kFocusTypeMove);
            return;
        }
        break;
    case FormKey::kBackReturn:
        if (returnMoves) {
            FormSelectPrevObj(fm, key, kFocusTypeMove);
            return;
        }
        break;
    default:
        break;
    }
    fm->send(kFMLeavingByKey, object, object ? object->objID() : kNoFormObj, key, 1);
}

int FormMgrFindAccelObj(const FormMgr* fm, uint16_t key) {
    // Zero is refused because an object that answers 0 would otherwise match it.
    if (key == 0)
        return -1;
    const auto objects = objectsOf(fm);
    // The first object in form order wins when several claim the same key. The cast makes codes
    // above 32767, negative as int16_t, compare equal to the unsigned key.
    for (size_t i = 0; i < objects.size(); ++i)
        if (static_cast<uint16_t>(objects[i]->accelerator(key)) == key)
            return static_cast<int>(i);
    return -1;
}

// Looks from `index` to the end of the unbroken run of radio buttons. Lit buttons before `index`
// are not found, and the first object of another kind ends the search.
int GetHilightedRadioButton(const FormMgr* fm, int index) {
    const auto objects = objectsOf(fm);
    for (int i = std::max(index, 0); i < static_cast<int>(objects.size()) && objects[i]->isRadioButton(); ++i)
        if (objects[i]->hilight() != 0)
            return i;
    return -1;
}

bool FormMgrDoAccelerator(FormMgr* fm, uint16_t key) {
    const int claimed = FormMgrFindAccelObj(fm, key);
    if (claimed < 0)
        return false;
    const auto objects = objectsOf(fm);
    int taker = -1;
    // An object can claim the key without being able to act on it; the next acceleratable object
    // then takes it. If object 3 claims the key but is not acceleratable and 4 is, 4 gets it.
    for (int i = claimed; i < static_cast<int>(objects.size()); ++i)
        if (objects[i]->isAcceleratable()) {
            taker = i;
            break;
        }
    if (taker < 0)
        return false;
    // A radio group reached through another object's key goes to its lit button, so the choice is
    // kept. A radio button that claims the key itself is used as it is.
    if (taker != claimed && objects[taker]->isRadioButton())
        if (const int lit = GetHilightedRadioButton(fm, taker); lit >= 0)
            taker = lit;
    const std::shared_ptr<FormObj> object = objects[taker];
    // The current object must validate before a selectable object acts, unless that object is the
    // cancel button or the procedure answers nonzero to kFMSkipValidation. On failure the
    // accelerator is not carried out.
    if (object->objID() != fm->cancelBtnID && object->isSelectable())
        if (fm->send(kFMSkipValidation, object.get(), object->objID()) == 0 &&
            !FormMgrValidateCurObj(fm, true, true))
            return false;
    // Asked before the action, so that what doAccelerator does cannot change the decision.
    const bool wantsFocus = object->wantsAccelFocus();
    object->doAccelerator(key);
    // The focus follows just when the object already has it or the current one can be left. A
    // refusal leaves the focus where it is, and the accelerator still counts as done.
    if (wantsFocus && (FormMgrGetCurObj(fm) == object.get() || ExitCurFormObj(fm, true, 0)))
        SelectObjOrNext(fm, object->objID());
    return true;
}

// The form procedure can take a command before the focused object sees it. The object is looked up
// afterwards, so a focus change made by the procedure is respected.
bool FormMgrDoCommand(FormMgr* fm, int32_t command, bool fromUser) {
    if (fm->send(kFMMenuCommand, nullptr, kNoFormObj, command, fromUser ? 1 : 0) != 0)
        return true;
    FormObj* current = FormMgrGetCurObjNotInTable(fm);
    return current && current->doMenuCommand(command, fromUser) != 0;
}

bool FormMgrValidateUserInterfaceItem(FormMgr* fm, const FormMenuItem& item) {
    if (fm->state->isHidden)
        return false;
    // The item travels as its address, which is good just for the duration of the message.
    const FormWord itemWord = reinterpret_cast<FormWord>(&item);
    // This tag skips the responder chain: stored undo data of nonzero size enables it, otherwise
    // the procedure decides.
    if (item.tag == 110)
        return (fm->state->hUndoInfo && fm->state->undoSize != 0) ||
               fm->send(kFMValidateMenuItem, nullptr, kNoFormObj, itemWord) != 0;
    // Responders that are no form objects are passed over, and the first object that accepts the
    // item enables it. The procedure is asked last.
    for (QObject* responder : TFFormWindowHost().responderChain(fm->state->window))
        if (FormObj* object = FormObjOf(responder); object && object->validateUserInterfaceItem(item))
            return true;
    return fm->send(kFMValidateMenuItem, nullptr, kNoFormObj, itemWord) != 0;
}

void FormMgrPaste(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObj(fm))
        current->objPaste();
}
void FormMgrCopy(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObj(fm))
        current->objCopy();
}
void FormMgrCut(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObj(fm))
        current->objCut();
}
void FormMgrUndoTyping(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObj(fm))
        current->objUndo();
}
// New and Delete, like FormMgrDoCommand, use FormMgrGetCurObjNotInTable, whereas the clipboard and
// undo commands above go to FormMgrGetCurObj.
void FormMgrMenuNew(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObjNotInTable(fm))
        current->menuNew();
}
void FormMgrMenuDelete(FormMgr* fm) {
    if (FormObj* current = FormMgrGetCurObjNotInTable(fm))
        current->menuDelete();
}
