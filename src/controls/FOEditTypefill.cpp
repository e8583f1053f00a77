/*
 * Adds a typed lookup to the edit field: the text must name an entry of a program list or of a
 * form's criteria list, and the bound value is that entry's number. Set-up picks one of the two
 * sources and sets the type-ahead style bit; without that bit, checking and storing fall back to
 * the plain field or leave the value alone. Validation matches the text, may offer to add an
 * unknown name, and remembers the added number and text so that storing and showing work before
 * the list knows the entry. Storing then turns the text into a number, and list notices keep
 * number and text in step afterwards.
 */
#include "controls/FOEditTypefill.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/base/Undo.h"
#include "forms/FieldInfo.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "prefs/Prefs.h"

namespace {

constexpr int16_t kGroupWarnings = 2000;
// List notices the field follows.
constexpr int16_t kNoticePrefsChanged = 1;
// This notice only makes the field read the entry's name again; the delete and merge notices below
// also replace the bound number.
constexpr int16_t kNoticeListChanged = 11;
constexpr int16_t kNoticeEntryDeleted = 19;
constexpr int16_t kNoticeEntriesMerged = 23;
// The field's owner keeps the list pop-up (nonzero answer).
constexpr int16_t kOwnerKeepsList = 3;
// A criteria field whose typed text is searched in the criteria list's own list (and may be added to it).
constexpr uint32_t kStyleSearchCritList = 0x1000;
constexpr int16_t kNamesEmployeeView = 3;
// A criteria field that does not run its criteria list's chooser for several entries.
constexpr uint32_t kStyleNoChooser = 0x2000;

QString warningText(int32_t index) {
    return GetIndNSString(kGroupWarnings, static_cast<uint16_t>(index));
}

} // namespace

// Set-up takes two steps after construction: the base init gets an adjusted copy of the
// parameters, then initTypefill reads the untouched ones. A field built with the constructor alone
// has no list and no button proc.
std::shared_ptr<FOEditTypefill> FOEditTypefill::make(const FormObjInit& init, const FOEditParams& params) {
    auto edit = std::make_shared<FOEditTypefill>(init, params);
    FOEditParams plain = params;
    // A name the field only shows has no list to open: a plain field, without the list's button.
    const FieldInfo* info = GetFieldInfo(int16_t(init.style & 0xFF));
    // A field type without field info counts as selectable here, so only the display-only bit can
    // then turn it into a plain text field.
    const bool showsOnly = (info && !info->selectable) || (init.style & EditStyle::kDisplayOnly);
    plain.controlType = showsOnly ? kControlTextField : kControlComboBox;
    plain.verticallyExpanding = false;
    // For type 37 the format info can carry the criteria list instead of number flags, so the base
    // is given a plain zero. The list itself still reaches initTypefill through the original
    // parameters.
    if (edit->fieldType() == 37 || (init.style & 0xFF) == 37)
        plain.formatInfo = uint32_t(0);
    // Must come before initTypefill, which reads the control style and field type and adds its own
    // bits on top.
    edit->FOEdit::init(plain, init.rect);
    edit->initTypefill(params);
    return edit;
}

FOEditTypefill::FOEditTypefill(const FormObjInit& init, const FOEditParams& params) : FOEdit(init, params) {}

// Chooses the source of entries: type 37 takes a criteria list, other types a program list. If
// neither is found, isCrit_ and isList_ are not set here and the type-ahead bit is not added, so
// the field takes any text its type allows.
void FOEditTypefill::initTypefill(const FOEditParams& params) {
    uint32_t s = controlStyle();
    if (fieldType() == 37) {
        // The criteria list comes in one of two forms. A raw pointer is only borrowed, so its
        // owner must keep it alive as long as the field; a shared pointer is kept in critResOwner,
        // which keeps critRes valid.
        if (params.formatInfo.has_value() && params.formatInfo.type() == typeid(const EdListResCritType*))
            list_.critRes = std::any_cast<const EdListResCritType*>(params.formatInfo);
        // The form builder hands over the list it loaded from the form's resource.
        if (const auto* owned = std::any_cast<std::shared_ptr<EdListResCritType>>(&params.formatInfo)) {
            list_.critResOwner = *owned;
            list_.critRes = owned->get();
        }
        if (list_.critRes) {
            // The length limit and edit buffer follow the criteria list, not the field type.
            setMaxChars(list_.critRes->maxChars());
            s |= EditStyle::kTypeAhead;
            btnInFrame_ = params.dropButtonInBorder;
            isCrit_ = true;
        }
    } else {
        int16_t listId = params.editListType;
        int16_t view = params.listView;
        // Type 73 has no fixed list and takes list and view from the caller. For other types they
        // come from the field info, and a missing info gives list 0, which means no list.
        if (fieldType() != 73) {
            const FieldInfo* info = GetFieldInfo(fieldType());
            listId = info ? info->edListID : int16_t(0);
            view = info ? int16_t(info->listView) : int16_t(0);
        }
        if (EdListType* list = listId != 0 ? EdListTypeToList(listId) : nullptr) {
            s |= EditStyle::kTypeAhead;
            btnInFrame_ = params.dropButtonInBorder;
            isList_ = true;
            list_.edList = list;
            list_.listView = view;
        }
    }
    setControlStyle(s);
    // Only the type-ahead bit is copied from the control style to the object style. Validation,
    // conversion and the menu checks test the object style, so without this line the lookup would
    // stay off.
    setStyle(style() | (s & EditStyle::kTypeAhead));
    // Runs after the list members are set, because it hands exactly those to the viewer.
    viewChanged();
    // The button takes the current text as a picked entry, so it is validated and stored at once.
    // An empty text is ignored, so the button does not clear the value.
    setButtonProc([](FormObj* object, int16_t message, FormWord, FormWord) -> FormWord {
        auto* field = dynamic_cast<FOEditTypefill*>(object);
        if (field && message == kButtonAct) {
            const QString text = field->stringValue();
            if (!text.isEmpty())
                field->itemSelected(text);
        }
        return 0;
    });
}

// The default view is used only when a new entry is offered to the list; it does not change which
// entries the field accepts.
void FOEditTypefill::setDefaultView(int16_t view) {
    if ((style() & EditStyle::kTypeAhead) && isList_)
        defaultView_ = view;
}

// Changes which entries lookUp accepts from now on. The viewer gets the new view before the text
// is refreshed.
void FOEditTypefill::changeView(int16_t view) {
    if (!isList_ || isCrit_)
        return;
    list_.listView = view;
    viewChanged();
    fieldRefresh(true);
}

// A criteria field passes a null list, since its entries don't come from a program list.
void FOEditTypefill::viewChanged() {
    if (formViewer())
        formViewer()->setEdList(isList_ ? list_.edList : nullptr, list_.listView);
}

FieldFormat FOEditTypefill::fieldFormat() const {
    FieldFormat f = FOEdit::fieldFormat();
    if (isList_) {
        EdListType* list = list_.edList;
        const int16_t added = addedRecNum_;
        const QString addedText = addedText_;
        // The list pointer, added number and added text are captured by value, so a format
        // obtained before an entry is added does not know that entry; ask for a new one
        // afterwards.
        f.listItemText = [list, added, addedText](int32_t recNum) -> std::optional<QString> {
            if (recNum <= 0)
                return QString();
            // An employee field holds the employee's name record: shown by its employee entry.
            const int16_t shown = list && list->listId == kEmployeesListID
                                      ? EmpFindPos(static_cast<int16_t>(recNum))
                                      : static_cast<int16_t>(recNum);
            const QString name = shown > 0 ? EdListItemToNSString(list, shown) : QString();
            // An entry added from this field is shown before the list hears of its save.
            return name.isEmpty() && recNum == added ? addedText : name;
        };
    } else if (isCrit_) {
        // Captures a bare pointer, so the format must not be used after the criteria list is gone.
        // The bound value is an id, not a position: it is turned into an offset first, and an
        // unknown id shows as empty text.
        const EdListResCritType* crit = list_.critRes;
        f.listItemText = [crit](int32_t id) -> std::optional<QString> {
            const int32_t offset = crit->IdToOffset(static_cast<int16_t>(id));
            return offset >= 0 ? crit->getString(offset) : QString();
        };
    }
    return f;
}

FieldKeyContext FOEditTypefill::keyContext() const {
    FieldKeyContext context = FOEdit::keyContext();
    context.listHasSubLevels = listHasSubLevels();
    return context;
}

// Decides whether a colon in typed text separates a parent from its sub-entry. A program list is
// asked for the current view, a criteria list as a whole.
bool FOEditTypefill::listHasSubLevels() const {
    if (isCrit_)
        return list_.critRes && list_.critRes->hasSubs();
    return isList_ && VIEW_HAS_SUBS(list_.edList, list_.listView);
}

// Answers 0 when there is no binder, no value, or a value that is not a number, so callers can
// treat 0 as "nothing bound". In a criteria field the number is the criteria entry's id.
int16_t FOEditTypefill::boundRecNum() const {
    const std::shared_ptr<FODataBinder>& binder = dataBinder();
    if (!binder)
        return 0;
    const std::optional<FormFieldValue> value = binder->value();
    if (!value)
        return 0;
    if (const auto* n = std::get_if<int32_t>(&*value))
        return static_cast<int16_t>(*n);
    return 0;
}

// Finds the entry the text names in the field's view. Failure is folded into -1, so callers need
// only test for a number above 0.
int16_t FOEditTypefill::lookUp(const QString& text) const {
    EdListType* list = list_.edList;
    int16_t rec = EdListStringToItem(list, list_.listView, text, kSearchExact);
    if (rec <= 0 && list && list->listId == kNamesListID) {
        // A name typed in the other name order.
        const int16_t other = FindDuplicateName(list, text, 0, 0);
        // View 0 takes names of every kind; any other view must be the name's kind plus one. With
        // view 3, the employee view, only a name for which NameGet answers 2 is taken.
        if (other > 0 && (list_.listView == 0 || NameGet(other) + 1 == list_.listView))
            rec = other;
    }
    return rec > 0 ? rec : int16_t(-1);
}

// The list's proc writes the name through the pointer passed as a number, so the string must live
// until the call returns. A null list gives an empty name.
QString FOEditTypefill::viewName(EdListType* list, int16_t view) {
    QString name;
    if (list)
        list->proc(view, kEdProcGetListName, reinterpret_cast<intptr_t>(&name), 0, 0);
    return name;
}

// Two wordings are needed because a kind can carry the same name as the whole list; the general
// sentence would then name the same thing twice. The list must not be null.
void FOEditTypefill::warnOtherKind(EdListType* list, int16_t recNum) {
    const auto kind = static_cast<int16_t>(list->proc(0, kEdProcGetItemView, recNum, 1, 0));
    const QString general = viewName(list, 0).toLower();
    const QString kindName = viewName(list, kind);
    QString message;
    if (general == kindName.toLower()) {
        message = warningText(kWarnTypefillOtherKindA) + kindName.toLower() +
                  warningText(kWarnTypefillOtherKindB) + kindName.toLower() +
                  warningText(kWarnTypefillOtherKindC);
    } else {
        message = StringExt::stringFromParamString(warningText(kWarnTypefillOtherKind),
                                                   {general, kindName, general});
    }
    TFWarnMsg(message, window());
}

// Answers whether the text may stay, and may rewrite it to the full name of an entry added here.
// With showMessages off it neither warns nor adds, so silent checks leave the lists unchanged.
bool FOEditTypefill::validateFieldString(QString& text, bool showMessages, bool addIsValid) {
    if (!(style() & EditStyle::kTypeAhead))
        return FOEdit::validateFieldString(text, showMessages, addIsValid);
    const EdListResCritType* crit = list_.critRes;
    // A criteria field with the search style looks typed text up in the criteria list's own list.
    const bool critSearch = isCrit_ && crit && (style() & kStyleSearchCritList) && crit->critList();
    // From here on the list and view may belong to the criteria list, while lookUp still searches
    // list_. That is why the search below branches on critSearch.
    EdListType* list = critSearch ? crit->critList() : list_.edList;
    const int16_t view = critSearch ? crit->getView(0) : list_.listView;
    if (isCrit_ && !critSearch) {
        // A criteria field chooses only among the criteria list's own entries.
        if (!text.isEmpty()) {
            if (crit && crit->stringToItem(text, kSearchExact) >= 0)
                return true;
            if (showMessages)
                TFWarnMsg(kWarnTypefillNotInCriteria, nullptr);
            return false;
        }
        // In these fields this flag means that an entry is required, so empty text is refused;
        // without it, empty text is accepted.
        if (formattingInfo() & FieldFlag::kWholeUnits) {
            if (showMessages)
                TFWarnMsg(kWarnTypefillRequired, nullptr);
            return false;
        }
        return true;
    }
    if (!list)
        return true;
    // Tells an entry added in this very call from one added earlier. When addIsValid is off, the
    // adding call answers false although the entry exists; the next call with the same text skips
    // the search and passes.
    bool added = false;
    // The entry added on the fly for this text is found by the number its add answered.
    const bool addedBefore = addedRecNum_ > 0 && text == addedText_;
    if (!text.isEmpty() && !addedBefore) {
        const bool found = critSearch ? crit->stringToItem(text, kSearchExact) >= 0 : lookUp(text) > 0;
        if (!found) {
            // The whole list, view 0, is searched only when the field shows a narrower view. A hit
            // means the name exists but is of a kind this field doesn't take.
            int16_t elsewhere = view != 0 ? EdListStringToItem(list, 0, text, kSearchExact) : int16_t(-1);
            if (elsewhere <= 0 && view != 0 && list->listId == kNamesListID)
                elsewhere = FindDuplicateName(list, text, 0, 0);
            if (elsewhere > 0) {
                // The text names an entry of another kind: it is never offered for adding.
                if (showMessages)
                    warnOtherKind(list, elsewhere);
                return false;
            }
            QString name = text;
            int16_t parent = 0;
            // Splits at the last colon, so deeper levels stay in the parent: "Office:Paper:A4"
            // gives parent "Office:Paper" and name "A4". The parent must already exist and be able
            // to hold sub-entries; parents are not created on the way.
            const qsizetype colon = text.lastIndexOf(u':');
            if (listHasSubLevels() && colon >= 0) {
                const QString parentText = text.left(colon);
                parent = EdListStringToItem(list, 0, parentText, kSearchExact);
                // With two or more views in the criteria list, no single view name fits the
                // warning, so the name of the whole list is used.
                const int16_t namedView = critSearch && crit->numberOfViews() >= 2 ? int16_t(0) : view;
                if (parent > 0 && EdListCanItemHaveSubs(list, view, parent)) {
                    name = text.mid(colon + 1);
                } else if (parent > 0) {
                    if (showMessages)
                        TFWarnMsg(warningText(kWarnTypefillNoSubsA) + viewName(list, namedView) +
                                      warningText(kWarnTypefillNoSubsB),
                                  window());
                    return false;
                } else {
                    if (showMessages)
                        TFWarnMsg(text + warningText(kWarnTypefillNoParentA) + viewName(list, namedView) +
                                      warningText(kWarnTypefillNoParentB),
                                  window());
                    return false;
                }
            }
            // Adding needs the user's answer, so a silent check stops here and refuses the unknown
            // text.
            if (!showMessages)
                return false;
            const int16_t rec = maybeAddStringToList(name, parent);
            if (rec <= 0)
                return false;
            // The number the add answered is the entry: it is not looked up again, so a name the
            // list files differently can never ask a second time.
            // The list learns of the entry when its save is published; until then the typed path is
            // its full name.
            const int16_t shown = list->listId == kEmployeesListID ? EmpFindPos(rec) : rec;
            const QString full = shown > 0 ? EdListItemToNSString(list, shown) : QString();
            if (!full.isEmpty())
                text = full;
            // The field shows the final name first, and the same string is then remembered. Later
            // checks compare the text with addedText_ exactly, so the shorter typed form must not
            // be stored there.
            setFieldText(text, false);
            addedRecNum_ = rec;
            addedText_ = text;
            added = true;
        }
    } else if (text.isEmpty() && (formattingInfo() & FieldFlag::kWholeUnits)) {
        if (showMessages)
            TFWarnMsg(kWarnTypefillRequired, window());
        return false;
    }
    // An entry added while leaving through an exit message keeps the focus once, showing the new entry.
    return !(added && !addIsValid);
}

// Offers the name to the list that fits the field and answers the new record's number, or a number
// not above 0 when nothing was added. A criteria field can add only with the search style, and
// then to the criteria list's own list.
int16_t FOEditTypefill::maybeAddStringToList(const QString& name, int16_t parent) {
    EdListType* list = list_.edList;
    int16_t view = list_.listView;
    if (isCrit_) {
        if (!list_.critRes || !(style() & kStyleSearchCritList))
            return -1;
        list = list_.critRes->critList();
        view = list_.critRes->getView(0);
    }
    if (!list)
        return -1;
    if (list->listId == kEmployeesListID) {
        // Employees are names: the name is offered to the names list's employee view as typed initials,
        // answering the new name's record: the employees list hears of it only when the save is published.
        EdListType* names = EdListTypeToList(kNamesListID);
        // Neither the parent nor the default view is used for employees: they are added to the
        // names list, and the answer is a name record, not a position in the employees list.
        const int16_t nameRec =
            names ? EdListMaybeAddNewItem(names, kNamesEmployeeView, 0, window(), objID(), name, 1)
                  : int16_t(-1);
        return nameRec > 0 ? nameRec : int16_t(-1);
    }
    return EdListMaybeAddNewItem(list, view, defaultView_, window(), objID(), name, parent);
}

// Turns the text into the entry number to store. It does not warn about unknown text but stores 0,
// so validation has to come first.
bool FOEditTypefill::convertFieldString(FormFieldValue& value, const QString& text) {
    if (!(style() & EditStyle::kTypeAhead)) {
        // Without type-ahead there is no list to turn text into a number, so entry fields keep
        // their value and report no change.
        if (FieldTypeValueKind(fieldType()) == FieldValueKind::ListEntry ||
            FieldTypeValueKind(fieldType()) == FieldValueKind::CriteriaEntry)
            return false;
        return FOEdit::convertFieldString(value, text);
    }
    const auto* current = std::get_if<int32_t>(&value);
    const int32_t before = current ? *current : 0;
    int32_t n = 0;
    if (text.isEmpty()) {
        // The items' reserved entry shows as an empty text and stays.
        n = before == kEdListRootRecNum ? kEdListRootRecNum : 0;
    } else if (isList_) {
        // An entry just added is taken by its remembered number, because a search could miss it
        // until the list has heard of the save.
        const bool added = !addedText_.isEmpty() && text == addedText_;
        int16_t rec = added ? addedRecNum_ : lookUp(text);
        // An employee field holds the name that the employee entry stands for (an added one already is).
        if (rec > 0 && !added && list_.edList->listId == kEmployeesListID)
            rec = static_cast<const EmpList*>(list_.edList->GetElement(rec))->name;
        n = rec > 0 ? rec : 0;
    } else if (isCrit_) {
        const EdListResCritType& crit = *list_.critRes;
        // A criteria entry is stored as its id, the reverse of the step fieldFormat uses to show
        // it. An added record is first mapped to its place in the criteria list.
        const int32_t offset = !addedText_.isEmpty() && text == addedText_
                                   ? crit.recNumToItem(addedRecNum_)
                                   : crit.stringToItem(text, kSearchExact);
        n = offset >= 0 ? crit.offsetToId(offset) : 0;
    } else {
        TF_ERROR(kTypefillNoCriteriaList, fieldType(), 0);
        return false;
    }
    value = n;
    // A value that held no number counts as changed even when the result is 0. With 12 bound, text
    // naming entry 12 reports no change, while unknown text stores 0 and reports one.
    return n != before || !current;
}

// Stores the text as the base does, then lets the user choose the entries if the criterion now
// stands for several. The base must run first, since the chooser depends on the criterion it has
// just stored.
bool FOEditTypefill::moveDataFromControl(bool force) {
    bool changed = FOEdit::moveDataFromControl(force);
    // With force the chooser can open again although the criterion is the same, which lets the
    // user edit the set of entries.
    if (!(changed || force) || !isCrit_ || !list_.critRes || !(style() & EditStyle::kTypeAhead) ||
        (style() & kStyleNoChooser) || !dataBinder())
        return changed;
    auto* crit = static_cast<EdListCritType*>(dataBinder()->criterionIn());
    if (!crit || crit->crit != kEdListCritSeveral)
        return changed;
    // A criterion just set to several entries has no entry set yet: it starts empty, keeping its kind.
    if (!crit->selection)
        crit->selection = std::make_shared<EdListSelType>();
    bool chosen = false;
    // The chooser works from the current selection, and its result is written back whatever it
    // answers in chosen; that flag only decides whether a change is reported.
    EdListSelType result =
        list_.critRes->critResChosen(crit->crit, window(), *crit->selection, &chosen, true);
    *crit->selection = std::move(result);
    // Covers the case where the stored criterion stayed the same and only its set of entries was
    // chosen anew.
    if (chosen && !changed)
        tellProc(EditNotify::kChanged, objID());
    return changed || chosen;
}

// Handles a picked entry like typed text: show, validate with messages, store. If validation
// refuses it, the earlier text comes back, already formatted, and the value is not touched.
void FOEditTypefill::itemSelected(const QString& text) {
    const QString kept = uneditedFieldText().value_or(QString());
    setFieldText(text, false);
    if (!fieldValidate(true, true, false)) {
        setFieldText(kept, true);
        return;
    }
    // Storing is forced so that picking "several" again still opens the chooser. If nothing
    // changed, the owner gets the command message instead, so it hears of the pick anyway.
    if (!moveDataFromControl(true))
        tellProc(EditNotify::kCommand, objID());
}

void FOEditTypefill::popListForField() {
    // The check is silent and its answer is not used: text that names no entry must not keep the
    // list from opening.
    fieldValidate(false, false, true);
    if (isCrit_) {
        if (list_.critRes)
            EdListCritResPopup(*list_.critRes, boundRecNum());
        return;
    }
    if (!list_.edList)
        return;
    // Employees are shown through the names list, so an entry copied there carries the names
    // list's id; setFieldFromIHAScrap accepts that pair of list and view.
    if (list_.edList->listId == kEmployeesListID)
        EdListPopup(EdListTypeToList(kNamesListID), kNamesEmployeeView);
    else
        EdListPopup(list_.edList, list_.listView);
}

FormWord FOEditTypefill::fieldDoCommand(int16_t command) {
    if (command == kCmdShowList) {
        // The owner is asked first and a nonzero answer keeps the list closed. The command answers
        // 0 in both cases.
        if (tellProc(kOwnerKeepsList, objID()) == 0)
            popListForField();
        return 0;
    }
    return FOEdit::fieldDoCommand(command);
}

// Matches the copied entry to this field's list and view, then stores its number. A test run goes
// through the same matching but neither beeps nor changes anything.
bool FOEditTypefill::setFieldFromIHAScrap(bool test) {
    const EdListScrap& scrap = ihaScrap();
    EdListType* list = list_.edList;
    if (!isList_)
        return FOEdit::setFieldFromIHAScrap(test);
    if (!list || scrap.recNum <= 0)
        return false;
    // An employee field takes a copied employee of the names list, through the employee's entry.
    const bool employee = list->listId == kEmployeesListID;
    int16_t copied = static_cast<int16_t>(scrap.recNum);
    // The copied number is a name record here and must become an employees list position before
    // its name can be read. If there is none, the name stays empty and the entry is refused.
    if (employee && scrap.listId == kNamesListID && scrap.view == kNamesEmployeeView)
        copied = EmpFindPos(copied);
    else if (scrap.listId != list->listId)
        return false;
    const QString name = copied > 0 ? EdListItemToNSString(list, copied) : QString();
    // The name is looked up again in the field's own view, so an entry of the right list but the
    // wrong kind is refused.
    int16_t rec = name.isEmpty() ? int16_t(-1) : EdListStringToItem(list, list_.listView, name, kSearchExact);
    // Back from the list position to the name record, the form in which an employee field holds
    // its value.
    if (employee && rec > 0)
        rec = static_cast<const EmpList*>(list->GetElement(rec))->name;
    if (rec <= 0) {
        if (!test)
            beep();
        return false;
    }
    if (test)
        return true;
    // The number goes straight to the binder without passing through the text. It must be set
    // before the refresh, which shows the bound value, and the owner is told last.
    if (const std::shared_ptr<FODataBinder>& binder = dataBinder())
        binder->setValue(FormFieldValue(int32_t(rec)));
    fieldRefresh(true);
    tellProc(EditNotify::kChanged, objID());
    return true;
}

// Paste is enabled in any field that can be edited, even when no entry is copied; a copied entry
// only changes the title to name its list.
bool FOEditTypefill::validateUserInterfaceItem(const FormMenuItem& item) {
    if (item.tag == kCmdPaste) {
        if (isDisplayOnly())
            return false;
        const EdListScrap& scrap = ihaScrap();
        if (EdListType* copied = scrap.listId != 0 ? EdListTypeToList(scrap.listId) : nullptr) {
            // Without its title template the item keeps its own title ("Paste").
            const bool haveTemplate =
                CarbonResourceMgr::Resource(CarbonResourceMgr::fourCC("MTXT"), kMenuPasteEntry).Exists();
            if (TFValidatedItem* validated = item.item;
                haveTemplate && validated && validated->canTakeTitle()) {
                QString name;
                copied->proc(scrap.view, kEdProcGetListName, reinterpret_cast<intptr_t>(&name), 0, 0);
                validated->setTitle(MenuItemNSString(kMenuPasteEntry, name));
            }
            return true;
        }
        return true;
    }
    // Asks the owner the same question as the command itself, so the menu item is off whenever the
    // command would not open the list.
    if (item.tag == kCmdShowList)
        return (style() & EditStyle::kTypeAhead) && !isDisplayOnly() &&
               tellProc(kOwnerKeepsList, objID()) == 0;
    return false;
}

void FOEditTypefill::handleFieldNotification(int16_t notice, const FormNotify* data) {
    if (!isList_ || !data || !list_.edList)
        return;
    if (notice == kNoticePrefsChanged) {
        // The account-number and lowest-level settings change how the bound entry's name reads.
        const auto* before = reinterpret_cast<const Prefs*>(data->lData1);
        const auto* after = reinterpret_cast<const Prefs*>(data->lData2);
        const int16_t rec = boundRecNum();
        if (!before || !after || rec <= 0)
            return;
        // Account numbers matter only to the accounts list, and the lowest-level setting only to
        // views with sub-levels; other fields skip the rewrite.
        const bool numbers =
            before->useANumbers() != after->useANumbers() && list_.edList->listId == kAccntsListID;
        const bool lowest = before->showLowestSub() != after->showLowestSub() && listHasSubLevels();
        if (numbers || lowest)
            setFieldText(EdListItemToNSString(list_.edList, rec), false);
        return;
    }
    if (notice != kNoticeListChanged && notice != kNoticeEntryDeleted && notice != kNoticeEntriesMerged)
        return;
    // One word carries both numbers: the list id in the low 16 bits and the record in the high 16.
    // For example, 0x00050002 means record 5 of list 2.
    const auto word = static_cast<uint32_t>(data->lData1);
    if (static_cast<int16_t>(word & 0xFFFF) != list_.edList->listId)
        return;
    const auto recNum = static_cast<int16_t>(word >> 16);
    const bool changed = notice != kNoticeListChanged;
    // A merge names the surviving record. A delete leaves 0, which empties the field.
    const auto newRecNum = notice == kNoticeEntriesMerged ? static_cast<int16_t>(data->lData2) : int16_t(0);
    updateFieldIfMatch(recNum, changed, newRecNum);
}

// Acts only if the field holds the given record. With 12 bound, a merge into 7 stores 7 and shows
// its name, a delete stores 0 and clears the text, and a plain list change keeps 12 and reads its
// name again. The owner is not told from here.
void FOEditTypefill::updateFieldIfMatch(int16_t recNum, bool changed, int16_t newRecNum) {
    if (recNum <= 0 || boundRecNum() != recNum)
        return;
    if (changed) {
        if (const std::shared_ptr<FODataBinder>& binder = dataBinder())
            binder->setValue(FormFieldValue(int32_t(newRecNum)));
        if (newRecNum == 0) {
            setFieldText(QString(), true);
            return;
        }
    }
    // The bound number is read again because it may have been replaced just above.
    setFieldText(EdListItemToNSString(list_.edList, boundRecNum()), false);
}

FormWord FOEditTypefill::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    if (message == kObjGetMoreData && (style() & EditStyle::kTypeAhead)) {
        // The first word is the address of the caller's format and may be null; the message is
        // answered with 1 either way.
        if (auto* f = reinterpret_cast<FieldFormat*>(d1)) {
            f->maxChars = maxChars();
            f->flags = formattingInfo();
            // The name function captures only the list pointer, not the field, so it can still be
            // called after the field is gone as long as the list exists.
            const TypefillEdList copy = list_;
            EdListType* list = copy.edList;
            f->listItemText = [list](int32_t recNum) -> std::optional<QString> {
                return recNum > 0 && list ? EdListItemToNSString(list, static_cast<int16_t>(recNum))
                                          : QString();
            };
        }
        return 1;
    }
    return FOEdit::objProc(message, d1, d2, d3);
}

// One creator serves both kinds of field, chosen by the typefill flag in the parameters.
// Parameters of another kind give a null object, so the caller must check the result.
void InstallEditFieldCreators() {
    SetFormObjCreator(kFOEdit,
                      [](const FormObjInit& init, const FormObjParams& params) -> std::shared_ptr<FormObj> {
                          const auto* p = std::get_if<FOEditParams>(&params);
                          if (!p)
                              return nullptr;
                          if (p->typefill)
                              return FOEditTypefill::make(init, *p);
                          return FOEdit::make(init, *p);
                      });
}
