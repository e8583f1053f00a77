/*
 * Carries entries from edit buffers into the lists and back out: saving, adding a typed name,
 * deleting with undo, menu enabling and handing an entry to another window. What differs between
 * kinds of list is asked through the list's proc, with pointers passed as integers. EdListSave is
 * the common core; it expects its caller to run the transaction and to roll it back on 0, as
 * EdListFormSave and quickAdd do. EdListDoDelete records an undo first, and EdListUndoProc later
 * answers for it by list id. The scrap is shared state that a paste borrows and puts back.
 */
#include "lists/engine/EdListEdit.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "users/UsersMgr.h"

#include <QDateTime>

namespace {

constexpr int16_t kInlineaddGroup = 12100;
constexpr int16_t kConfirmGroup = 4700;
constexpr int16_t kUndoGroup = 1400;
constexpr int16_t kMenuGroup = 800;

// What the undo of a deletion keeps: the entry as it was, and whether the kind took the capture over.
struct EdListUndoData {
    bool handled = false;
    std::unique_ptr<EdListItemHdrType> saved;
};

// Turns an unknown view into view 0. A list without views gets 0 as well, so callers still have to
// test what View returns.
int16_t validView(const EdListType* list, int16_t view) {
    return view >= 0 && view < list->viewCount ? view : int16_t(0);
}

bool hasAccess(const EdListType* list) {
    return UsersMgr::sharedInstance().userHasAccessToEdlist(list->listId);
}

QString listName(EdListType* list, int16_t view, bool plural) {
    QString name;
    // The kind writes through the address passed here; the name stays empty if it does not.
    list->proc(view, kEdProcGetListName, reinterpret_cast<intptr_t>(&name), plural ? 1 : 0, 0);
    return name;
}

// A text of the program with the name put in place of %1 (or after it when it has no place for one).
QString withName(const QString& text, const QString& name) {
    return text.contains(QLatin1String("%1")) ? QString(text).replace(QLatin1String("%1"), name)
                                              : text + name;
}

// The text cut to at most `maxBytes` UTF-8 bytes, never inside a character.
QString cutToBytes(const QString& text, int maxBytes) {
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured as one character, since neither half has a UTF-8 form of
        // its own. With a limit of 4 bytes, "aé€" takes 1 and 2 bytes, the 3 of the last sign
        // would make 6, and the result is "aé".
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        const int n = int(one.toUtf8().size());
        if (bytes + n > maxBytes) {
            break;
        }
        bytes += n;
        out += one;
        i += pair ? 2 : 1;
    }
    return out;
}

// Restores a view's edit fields that quick add borrows.
class BorrowedView {
public:
    // The old values are taken in the initializer list, before the body overwrites them. A record
    // number of 0 makes EdListSave treat the entry as new, and clearing lastSavedRecNum keeps the
    // number of an earlier save from passing for this one.
    explicit BorrowedView(EdListView* v)
        : v_(v), inlineaddActive_(v->inlineaddActive), editRecNum_(v->editRecNum),
          lastSavedRecNum_(v->lastSavedRecNum) {
        v->inlineaddActive = true;
        v->editRecNum = 0;
        v->lastSavedRecNum = 0;
    }
    // Runs on whichever return quickAdd takes, so an edit open in the same view gets its state
    // back. The number of the added entry has to be read before this.
    ~BorrowedView() {
        v_->inlineaddActive = inlineaddActive_;
        v_->editRecNum = editRecNum_;
        v_->lastSavedRecNum = lastSavedRecNum_;
    }
    // A copy would restore the fields a second time, perhaps over newer values.
    BorrowedView(const BorrowedView&) = delete;
    BorrowedView& operator=(const BorrowedView&) = delete;

private:
    EdListView* v_;
    bool inlineaddActive_;
    int16_t editRecNum_;
    int16_t lastSavedRecNum_;
};

// The parent reaches the new entry's buffer: a typed "Parent:Name" is added under its parent.
// `kindView` may name a kind of entry rather than one of the list's views (the accounts list's view n is
// the type n - 1): the typed entry is made of that kind in the view that holds it.
int16_t quickAdd(EdListType* list, int16_t kindView, const QString& text, int32_t parent) {
    const int16_t view = validView(list, kindView);
    EdListView* v = list->View(view);
    EdListDocumentStore* store = EdListCurrentStore();
    if (!v || !store) {
        return -1;
    }
    BorrowedView borrowed(v);
    EdListViewEditBase* edit = list->MakeNewEditItem(nullptr);
    if (!edit) {
        return -1;
    }
    std::unique_ptr<EdListConnection> c = store->newEditConnection();
    if (!c) {
        // The buffer came from the list, so every way out after it was made has to give it back
        // with DeleteEditItem.
        list->DeleteEditItem(edit);
        return -1;
    }
    c->beginTransaction();
    int16_t written = 0;
    int16_t added = -1;
    // Any answer but 0 means the kind did not take the name. Nothing is written then, and the
    // transaction below ends without a commit.
    if (list->proc(kindView, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(edit),
                   reinterpret_cast<intptr_t>(&text), parent) == 0) {
        written = EdListSave(c.get(), list, view, edit, nullptr, false);
        added = v->lastSavedRecNum;
    }
    const bool committed = c->endTransaction(written > 0);
    list->DeleteEditItem(edit);
    // The number counts only after a successful commit; otherwise it would name a record that was
    // never stored.
    return written > 0 && committed && added > 0 ? added : int16_t(-1);
}

} // namespace

// ---- Texts of edit buffers ------------------------------------------------------------------------------

QString EdListCutText(const QString& text, int maxChars) {
    if (maxChars <= 0) {
        return QString(QLatin1String(""));
    }
    // Counts characters, not QChar units. With a limit of 2, an emoji followed by "ab" is cut
    // after 3 units, the emoji's two and the "a".
    qsizetype i = 0;
    for (int n = 0; n < maxChars && i < text.size(); ++n) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString EdListCutTypedName(const QString& text, int maxChars) {
    QString cut = EdListCutText(text, maxChars);
    // Trimmed after the cut, because the cut itself can leave a space at the end: "Main Street"
    // cut to 5 characters is "Main ", which becomes "Main". Spaces at the start are kept.
    qsizetype end = cut.size();
    while (end > 0 && cut[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return cut.left(end);
}

// ---- Saving ---------------------------------------------------------------------------------------------

int16_t EdListSave(EdListConnection* c, EdListType* list, int16_t view, EdListViewEditBase* edit,
                   const EdListViewEditBase* editAsRead, bool fromWindow) {
    if (!list || !edit) {
        return 0;
    }
    view = validView(list, view);
    EdListView* v = list->View(view);
    if (!v) {
        return 0;
    }
    // Set for the time of the save only, so each return below has to clear it.
    v->saving = fromWindow;
    // An editRecNum of -1 means there is nothing to save. Any other number below 1 means a new
    // entry.
    if (v->editRecNum == -1) {
        v->saving = false;
        return 0;
    }
    UndoFreeDataForWindow(v->listWindow);
    const int16_t recNum = v->editRecNum;
    const bool isNew = recNum <= 0;
    // An existing entry starts from its stored record, so that what the buffer does not hold (the delete
    // count above all) is kept.
    std::unique_ptr<EdListItemHdrType> record =
        isNew ? list->NewDefaultElement() : list->CopyElement(recNum, c);
    // The kind's handlers get no connection argument, so they find it on the list. The previous
    // one has to be put back on every way out, or the list would keep pointing at a connection
    // that may be gone.
    EdListConnection* previous = list->connection;
    list->connection = c;
    // The kind may leave a value here while filling the record. It goes along with the write and
    // is handed back through kEdProcAfterSave, even when the write failed, so that the kind can
    // finish with it.
    intptr_t extra = 0;
    if (list->proc(view, kEdProcEditToRecord, reinterpret_cast<intptr_t>(edit),
                   reinterpret_cast<intptr_t>(record.get()),
                   reinterpret_cast<intptr_t>(&extra)) == kEdProcRefused) {
        list->connection = previous;
        v->saving = false;
        return 0;
    }
    const bool active = list->proc(view, kEdProcEditIsActive, reinterpret_cast<intptr_t>(edit), 0, 0) != 0;
    // Read before the write, to compare the stored state with what the buffer asks for.
    const bool wasActive = !isNew && !list->GetElement(recNum, c)->GetIsHidden();
    if (isNew) {
        list->proc(view, kEdProcSetTimeStamp, reinterpret_cast<intptr_t>(record.get()),
                   intptr_t(AppServices::now().toSecsSinceEpoch()), 0);
    }
    const int16_t oldView =
        editAsRead
            ? int16_t(list->proc(view, kEdProcGetItemView, reinterpret_cast<intptr_t>(editAsRead), 2, 0))
            : int16_t(0);
    // The buffer decides the view, so changing an entry's kind can move it. Both views go to the
    // write: the one it was read from, or 0 without a buffer as read, and the new one.
    const int16_t newView = validView(
        list, int16_t(list->proc(view, kEdProcGetItemView, reinterpret_cast<intptr_t>(edit), 2, 0)));
    const int32_t written = EdListWriteElementViewChanged(c, list, newView, validView(list, oldView),
                                                          isNew ? 0 : recNum, *record, extra);
    if (extra) {
        list->proc(view, kEdProcAfterSave, extra, 0, 0);
    }
    // Applies to existing entries only, and only when the state really changed.
    if (written > 0 && !isNew && active != wasActive) {
        list->SetItemActive(c, int16_t(written), active);
    }
    bool refused = false;
    if (written > 0) {
        const EdListView* nv = list->View(newView);
        // The record number sits in the low 16 bits, and bit 16 marks a new entry: record 12 is
        // passed as 65548 when just added and as 12 when changed.
        const int32_t saved = (nv ? nv->lastSavedRecNum : int16_t(written)) | (isNew ? 65536 : 0);
        // What the kind records after the write belongs to the save: a refusal undoes the whole save.
        refused = list->proc(newView, kEdProcSaved, reinterpret_cast<intptr_t>(edit),
                             reinterpret_cast<intptr_t>(editAsRead), saved) == kEdProcRefused;
    }
    // Put back only after kEdProcSaved, so that what the kind records there goes through the same
    // connection.
    list->connection = previous;
    v->editItemFilled = false;
    v->saving = false;
    // On a refusal the record has already been written. The 0 tells the caller to end the
    // transaction without a commit, which is what takes it back.
    return written > 0 && !refused ? int16_t(written) : int16_t(0);
}

int EdListFormSave(EdListConnection* c, EdListType* list, int16_t view, TFWindowRef window) {
    if (!list || !c) {
        return kEdListFormKeepOpen;
    }
    view = validView(list, view);
    EdListView* v = list->View(view);
    if (!v || !v->editItem) {
        return kEdListFormKeepOpen;
    }
    c->beginTransaction();
    // Asked inside the transaction, so anything the kind writes through the connection before
    // refusing is rolled back too.
    if (list->proc(view, kEdProcBeforeSave, reinterpret_cast<intptr_t>(window),
                   reinterpret_cast<intptr_t>(v->editItem), reinterpret_cast<intptr_t>(c)) != 0) {
        c->endTransaction(false);
        return kEdListFormKeepOpen;
    }
    const int16_t written = EdListSave(c, list, view, v->editItem, v->editItemAsRead, true);
    if (written <= 0) {
        c->endTransaction(false);
        return kEdListFormKeepOpen;
    }
    // Saved only once the store took it: a failed commit keeps the window and its entries.
    return c->endTransaction(true) ? kEdListFormSaved : kEdListFormKeepOpen;
}

// ---- Adding a typed name --------------------------------------------------------------------------------

int16_t EdListMaybeAddNewItem(EdListType* list, int16_t view, int32_t value, TFWindowRef window, intptr_t,
                              const QString& text, int32_t extra) {
    if (!list || text.isEmpty() || list->views.empty()) {
        return -1;
    }
    // View 0 holds every kind of entry: a name typed there is asked for its kind.
    const bool viewGiven = view > 0 && view < list->viewCount;
    const int16_t askView = viewGiven ? view : int16_t(0);
    if (list->proc(askView, kEdProcNewSubTooDeep, reinterpret_cast<intptr_t>(&text), 0, 0) != 0) {
        return -1;
    }
    const QString name = listName(list, askView, false);
    const EdListView* v = list->View(askView);
    // Adding at once is offered only if the view allows it and the name is not in use elsewhere.
    // Otherwise the alert leads to the set-up form alone.
    const bool offerSetUp =
        v && v->allowsSetUp &&
        list->proc(askView, kEdProcNameInUseElsewhere, reinterpret_cast<intptr_t>(&text), 0, 0) == 0;
    TFStandardNoteAlert alert(text + GetIndNSString(kInlineaddGroup, 15) + name +
                              GetIndNSString(kInlineaddGroup, 16));
    alert.SetDialogTitle(withName(GetIndNSString(kInlineaddGroup, 25), name));
    alert.SetCancelButtonString(AppServices::localizedString(QStringLiteral("Cancel")));
    // The meaning of the first button depends on this choice. With three buttons it adds at once
    // and the other button opens the form; with two, the first button opens the form.
    if (offerSetUp) {
        alert.SetOKButtonString(GetIndNSString(kInlineaddGroup, 12));
        alert.SetOtherButtonString(GetIndNSString(kInlineaddGroup, 14));
    } else {
        alert.SetOKButtonString(GetIndNSString(kInlineaddGroup, 14));
    }
    alert.SetSheetParent(window);
    const int16_t answer = alert.DoDialog();
    // 1 is the OK button and 3 the other one; any other answer counts as cancelling.
    const bool cancelled = answer != 1 && answer != 3;
    int16_t useView = askView;
    if (!viewGiven && !cancelled) {
        // The kind is asked for only once the user has agreed to add the name. A negative answer
        // gives the whole thing up.
        const intptr_t chosen =
            list->proc(askView, kEdProcChooseNewItemView, reinterpret_cast<intptr_t>(window), extra, value);
        if (chosen < 0) {
            return -1;
        }
        // Kept as chosen: the view may stand for the kind the new entry gets.
        useView = chosen == 0 && value != 0 ? int16_t(value) : int16_t(chosen);
    }
    if (cancelled) {
        return -1;
    }
    // Without the offer, answer 1 belongs to the set-up button, so both conditions are needed
    // here.
    if (offerSetUp && answer == 1) {
        return quickAdd(list, useView, text, extra);
    }
    return list->SetUpItem(text, window, useView, extra);
}

void EdListInstallInlineaddHandler() {
    // The handler's arguments come in another order: nameType becomes the value that can stand in
    // for the chosen view, and parent becomes the extra.
    EdListSetInlineaddHandler([](EdListType* list, int16_t view, const QString& name, int32_t parent,
                                 QObject* window, int16_t nameType) {
        return EdListMaybeAddNewItem(list, view, nameType, window, 0, name, parent);
    });
}

// ---- Deleting -------------------------------------------------------------------------------------------

bool EdListDoDelete(EdListType* list, int16_t view, int16_t recNum, bool confirm, bool editingTest,
                    TFWindowRef window, EdListConnection* c, bool* commitFailed) {
    if (commitFailed) {
        *commitFailed = false;
    }
    if (!list || recNum <= 0 || !hasAccess(list)) {
        return false;
    }
    view = validView(list, view);
    // Holds a connection made here until the function returns; one passed in stays the caller's.
    std::unique_ptr<EdListConnection> own;
    if (!c) {
        EdListDocumentStore* store = EdListCurrentStore();
        own = store ? store->newEditConnection() : nullptr;
        c = own.get();
        // Legacy lists go on without a connection; for the others there is nothing to delete
        // through.
        if (!c && !EdListIsLegacyID(list->listId)) {
            return false;
        }
    }
    // The refusals come before the question, so the user is not asked to confirm a deletion that
    // cannot happen.
    if (editingTest && list->ElementIsBeingEdited(view, recNum)) {
        TFWarnMsg(kEdListWarnBeingEdited, window);
        return false;
    }
    if (EdListGetChildCount(c, list, recNum, false) > 0) {
        TFWarnMsg(kEdListWarnHasSubs, window);
        return false;
    }
    if (list->proc(view, kEdProcCanDelete, recNum, reinterpret_cast<intptr_t>(window),
                   reinterpret_cast<intptr_t>(c)) == 0) {
        return false;
    }
    // When no such service is installed the test is passed over and the deletion goes on.
    if (const auto& deletable = EdListServices().timeItemDeletable;
        deletable && !deletable(c, list->listId, recNum, true)) {
        return false;
    }
    // Both the caller and the setting have to want the question; if either does not, the entry is
    // deleted without asking.
    if (confirm && EdListWarnOnDelete()) {
        const QString singular = listName(list, view, false);
        QString message = GetIndNSString(kConfirmGroup, 21);
        message.replace(QLatin1String("%1"), singular.toLower());
        message.replace(QLatin1String("%2"), EdListOwnName(list, recNum, 1, view));
        TFStandardNoteAlert alert(message);
        alert.SetDialogTitle(withName(GetIndNSString(kConfirmGroup, 20), cutToBytes(singular, 49)));
        alert.SetCancelButtonString(AppServices::localizedString(QStringLiteral("Cancel")));
        alert.SetSheetParent(window);
        if (alert.DoDialog() != 1) {
            return false;
        }
    }
    const EdListView* v = list->View(view);
    // The record keeps the list's id, not the list: it may outlive the document's lists.
    UndoAddItem(reinterpret_cast<intptr_t>(c), 0, v ? v->listWindow : nullptr,
                uintptr_t(uint16_t(list->listId)), recNum, uint32_t(uint16_t(view)), EdListUndoProc);
    if (!EdListDeleteElement(c, list, view, recNum)) {
        // The deletion did not happen, so the undo just recorded must not stay on offer. Only this
        // failure sets commitFailed; a refusal or a cancel leaves it false.
        UndoInit();
        if (commitFailed) {
            *commitFailed = true;
        }
        return false;
    }
    return true;
}

// Answers the undo messages for a deleted entry: capture copies it, title names it and perform
// writes the copy back. The kind is asked first each time and may do the work itself. The list is
// looked up by id on every call.
intptr_t EdListUndoProc(UndoInfo* info, int16_t message, intptr_t a, intptr_t, intptr_t c) {
    EdListType* list = info ? EdListTypeToList(int16_t(info->param1)) : nullptr;
    if (!list && (message == kUndoFree || message == kUndoTitle)) {
        return 0; // the lists went with their document: nothing to let go of, nothing to undo
    }
    if (!list) {
        TF_ERROR(kEdListErrUndoNoList, 0, 1);
        return 0;
    }
    const int16_t view = validView(list, int16_t(info->param3));
    const int16_t recNum = int16_t(info->param2);
    auto* data = static_cast<EdListUndoData*>(info->data.get());
    switch (message) {
    case kUndoCapture: {
        // Either the kind keeps what it needs and handled is set, or a full copy of the record is
        // kept here. Perform looks at the same flag to decide who restores the entry.
        auto captured = std::make_shared<EdListUndoData>();
        captured->handled =
            list->proc(view, kEdProcUndoCapture, reinterpret_cast<intptr_t>(info), recNum, a) != 0;
        if (!captured->handled) {
            captured->saved = list->CopyElement(recNum, reinterpret_cast<EdListConnection*>(a));
        }
        // Replaces whatever info->data held, so a kind that takes the capture over cannot leave
        // its own data there.
        info->data = std::move(captured);
        return 0;
    }
    case kUndoFree:
        // Only the kind's part is let go here; the copy belongs to info->data and goes with it.
        list->proc(view, kEdProcUndoFree, reinterpret_cast<intptr_t>(info), recNum, 0);
        return 0;
    case kUndoTitle: {
        auto* text = reinterpret_cast<QString*>(a);
        // A kind that answers other than 0 gets no title from here. One that fills the text and
        // answers 0 keeps its text, and an empty text gets the general wording with the list's
        // name.
        if (list->proc(view, kEdProcUndoText, reinterpret_cast<intptr_t>(text), recNum, 0) != 0) {
            return 0;
        }
        if (text && text->isEmpty()) {
            *text = GetIndNSString(kUndoGroup, 2) + listName(list, view, false);
        }
        return 1;
    }
    case kUndoPerform: {
        auto* connection = reinterpret_cast<EdListConnection*>(c);
        // Declared in this block so that a connection made here lasts through the write and is
        // released at its end.
        std::unique_ptr<EdListConnection> own;
        if (!connection && !EdListIsLegacyID(list->listId)) {
            EdListDocumentStore* store = EdListCurrentStore();
            own = store ? store->newEditConnection() : nullptr;
            connection = own.get();
        }
        EdListConnection* previous = list->connection;
        list->connection = connection;
        // The copy is written back only if the kind did not restore the entry now and had not
        // taken over the capture. A missing copy leaves nothing to do.
        if (list->proc(view, kEdProcUndoPerform, reinterpret_cast<intptr_t>(info), recNum, c) == 0 && data &&
            !data->handled && data->saved) {
            if (connection) {
                connection->beginTransaction();
            }
            // Goes back under its old record number, and is committed only if the write gave a
            // number above 0.
            const bool written = EdListWriteElement(connection, list, view, recNum, *data->saved) > 0;
            if (connection) {
                connection->endTransaction(written);
            }
        }
        // Must come before the block ends, when a connection made here is destroyed and the list
        // would be left pointing at it.
        list->connection = previous;
        return 0;
    }
    default:
        return 0;
    }
}

// ---- Menu enabling --------------------------------------------------------------------------------------

bool EdListPop::validateUserInterfaceItem(EdListType* list, int16_t view, int32_t flags,
                                          TFValidatedItem& item) {
    if (!list) {
        return false;
    }
    view = validView(list, view);
    const QString name = listName(list, view, true);
    const QString ofList = GetIndNSString(kMenuGroup, 15);
    bool enabled = false;
    // Titles are set only on items that can take one; the enabling below does not depend on it.
    auto title = [&](int16_t id, const QString& first, const QString& second = QString()) {
        if (item.canTakeTitle()) {
            item.setTitle(MenuItemNSString(id, first, second));
        }
    };
    // Most of these cases only name the item after the list and leave enabled false. Whether it
    // can be chosen is then up to the kind.
    switch (item.tag()) {
    case 4:
        title(216, name, ofList);
        break;
    case 9:
        title(200, name + QLatin1Char(' ') + ofList);
        break;
    case Undo::kUndoMenuTag:
        enabled = Undo::validateUserInterfaceItem(item);
        break;
    case 13:
        title(204, name);
        break;
    case 114:
        title(206, name);
        break;
    case 116:
        title(208, name);
        break;
    case 117:
        title(209, name);
        break;
    case 119:
        // Only the names list enables this item, and only while the 0x8000 flag is clear.
        enabled = list->listId == kNamesListID && (flags & 0x8000) == 0;
        break;
    case 131:
        if (!TFModalUI::isAlertShowing()) {
            title(224, QString());
        }
        break;
    case 145:
        enabled = true;
        break;
    case 852:
        title(236, name + QLatin1Char(' ') + ofList);
        break;
    case 853:
        title(237, name + QLatin1Char(' ') + ofList);
        break;
    default:
        break;
    }
    // The kind is asked first and in every case, even if the item is already enabled. It comes
    // after the titles above, so a title it sets is the one that stays.
    return list->proc(view, kEdProcValidatePopupItem, reinterpret_cast<intptr_t>(&item), flags, 0) != 0 ||
           enabled;
}

bool EdListForm::validateUserInterfaceItem(EdListType* list, int16_t view, TFValidatedItem& item) {
    // The test of the list has to come first, since validView reads its view count.
    return list && list->proc(validView(list, view), kEdProcValidateMenuItem,
                              reinterpret_cast<intptr_t>(&item), 0, 0) != 0;
}

// ---- Handing an entry to another window -----------------------------------------------------------------

EdListScrap& ihaScrap() {
    // Gives out the one scrap of the process by reference, so that callers can both read and
    // replace it.
    static EdListScrap scrap;
    return scrap;
}

namespace {

void pasteRecord(EdListType* list, TFWindowRef target, int16_t view, int32_t recNum) {
    if (!list || !target) {
        return;
    }
    // The scrap is lent to this one paste: it is saved, filled with the entry, read while the
    // paste call runs and then put back. A paste that looked at it after returning would find the
    // old contents.
    const EdListScrap saved = ihaScrap();
    ihaScrap() = EdListScrap{list->listId, view, recNum, 0};
    // The target comes to the front before the paste is sent to it. Either service may be absent,
    // and its step is then skipped.
    if (const auto& front = EdListServices().bringToFront) {
        front(target);
    }
    if (const auto& paste = EdListServices().paste) {
        paste(target);
    }
    ihaScrap() = saved;
}

} // namespace

void PasteFromListTo2ndWindow(EdListType* list, TFWindowRef target, int16_t view, int16_t row) {
    if (!list) {
        return;
    }
    view = validView(list, view);
    // Rows count from 0, positions from 1: row 4 is position 5. That position within the view is
    // turned into one of the display index, and this into a record number. In a list without
    // entries the row's own number is passed on as it is.
    int32_t recNum = row + 1;
    if (list->count > 0) {
        const int16_t position = EdListViewToIndex(list, int16_t(row + 1), view, false);
        recNum = EdListIndexToItem(list, position, kEdListDisplayIndex);
        if (recNum <= 0) {
            return;
        }
    }
    pasteRecord(list, target, view, recNum);
}

void DoWindowUse(TFWindowRef window, EdListType* list, int16_t view, int16_t row) {
    const auto& behind = EdListServices().windowBehind;
    // Without the service, or with no window behind this one, there is no target and nothing
    // happens.
    TFWindowRef target = behind ? behind(window) : nullptr;
    if (target) {
        PasteFromListTo2ndWindow(list, target, view, row);
    }
}

void DoUseItemFromList(TFWindowRef window, EdListType* list, int16_t view, int16_t recNum) {
    const auto& behind = EdListServices().windowBehind;
    TFWindowRef target = behind ? behind(window) : nullptr;
    if (target && list) {
        // The caller already has the record number, so the mapping from a row that
        // PasteFromListTo2ndWindow does is not needed.
        pasteRecord(list, target, validView(list, view), recNum);
    }
}

// ---- List windows ---------------------------------------------------------------------------------------

intptr_t EdListPopup(EdListType* list, int16_t view, intptr_t) {
    if (!list || list->viewCount <= 0) {
        return 0;
    }
    return list->proc(validView(list, view), kEdProcShowListWindow, 0, 0, 0);
}

bool EdListPopupItemHasSubs(EdListType* list, int16_t row) {
    if (!list) {
        return false;
    }
    // The row is used directly as a position in the display index, without mapping it through a
    // view.
    const int16_t rec = EdListIndexToItem(list, int16_t(row + 1), kEdListDisplayIndex);
    if (rec <= 0) {
        return false;
    }
    // Whether there can be sub-entries depends on the view the entry belongs to, so that view is
    // asked for first. The 1 goes with a record number, where EdListSave passes 2 with an edit
    // buffer.
    return VIEW_HAS_SUBS(list, int16_t(list->proc(0, kEdProcGetItemView, rec, 1, 0)));
}
