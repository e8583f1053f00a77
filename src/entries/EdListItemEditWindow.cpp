/*
 * Runs the editing of one list entry on a copy of it, from opening through validation and saving
 * to closing the window. open() builds a controller, whose start() gets a store connection, makes
 * the edit copy and begins listening for changes to the entry. The original stands for what the
 * store holds and the edit copy for what the user typed; dirtiness is the difference between them,
 * plus other changes the presenter reports. A save validates the copy, then commits it in a
 * transaction on the connection, or offers a merge when the name is taken. After a failed commit
 * or an outside change, the stored state is brought in by merging or rereading. Questions, alerts
 * and field updates go through the presenter.
 */
#include "entries/EdListItemEditWindow.h"

#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace entries {

namespace {

// The last enumerator's value plus one, so that this value is itself a valid index into the table
// of makers.
constexpr size_t kClassCount = size_t(objects::ProxyClass::TFPayItem) + 1;

// The table is built on the first call, so makers can be registered during static initialisation
// in whatever order that runs.
std::array<EditCopyMaker, kClassCount>& copyMakers() {
    static std::array<EditCopyMaker, kClassCount> makers;
    return makers;
}

EditConnectionMaker& connectionMaker() {
    static EditConnectionMaker maker;
    return maker;
}

// A registered maker takes the place of the current store entirely: if it answers null, the store
// is not tried. The result is null too when there is no current store.
std::unique_ptr<EdListConnection> newEditConnection() {
    if (connectionMaker())
        return connectionMaker()();
    EdListDocumentStore* store = EdListCurrentStore();
    return store ? store->newEditConnection() : nullptr;
}

QString tr(const char* text) {
    return QCoreApplication::translate("EdListItemEditWindow", text);
}

// The title of the alert of a refused or failed save.
QString errorTitle(bool several) {
    return AppServices::localizedString(several ? QStringLiteral("Multiple Errors on Save String.")
                                                : QStringLiteral("Single Error on Save String."));
}

// The codes of the messages, lowest first, with their texts.
std::vector<std::pair<int, QString>> byCode(const QVariantMap& errors) {
    // The map is keyed by message text with the code as value, so it iterates in text order. The
    // stable sort keeps that order among equal codes: {"A": 5, "B": 5, "C": 2} gives C, A, B. The
    // merge candidate entry is left out because its value is an entry number, not an error code.
    std::vector<std::pair<int, QString>> sorted;
    for (auto it = errors.begin(); it != errors.end(); ++it)
        if (it.key() != kMergeCandidateKey)
            sorted.emplace_back(it.value().toInt(), it.key());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

bool isNameInUse(int code) {
    return std::find(std::begin(kNameInUseCodes), std::end(kNameInUseCodes), code) !=
           std::end(kNameInUseCodes);
}

} // namespace

// A later maker for the same class replaces the earlier one; a class beyond the table is ignored.
void SetEditCopyMaker(objects::ProxyClass cls, EditCopyMaker maker) {
    if (size_t(cls) < kClassCount)
        copyMakers()[size_t(cls)] = std::move(maker);
}

void SetEditConnectionMaker(EditConnectionMaker maker) {
    connectionMaker() = std::move(maker);
}

QString JoinErrorsByCode(const QVariantMap& errors) {
    QStringList texts;
    for (const auto& [code, text] : byCode(errors))
        texts << text;
    return texts.join(u'\n');
}

// The presenter is held as a plain pointer and is not owned, so it must outlive the controller.
// Setup that needs weak_from_this() waits for start(), since no shared_ptr owns the object yet.
EdListItemEditWindowController::EdListItemEditWindowController(objects::EdListItemPtr original,
                                                               EditWindowPresenter* presenter)
    : m_original(std::move(original)), m_presenter(presenter) {}

EdListItemEditWindowController::~EdListItemEditWindowController() {
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

std::shared_ptr<EdListItemEditWindowController>
EdListItemEditWindowController::open(const objects::EdListItemPtr& original, EditWindowPresenter* presenter) {
    if (!original || !presenter)
        return nullptr;
    // The shared_ptr must own the controller before start() runs, otherwise the weak references
    // handed out there would be empty. When start() fails, this pointer is the last owner and the
    // controller goes with it.
    std::shared_ptr<EdListItemEditWindowController> c(
        new EdListItemEditWindowController(original, presenter));
    return c->start() ? c : nullptr;
}

bool EdListItemEditWindowController::start() {
    if (!useConnection(newEditConnection()))
        return false;
    // The entry starts from what the store holds now, as the edit connection reads it.
    if (!m_original->getIsNew() && m_original->itemID() > 0)
        if (EdListType* list = m_original->getEdList())
            m_original->setEdListItem(list->CopyElement(m_original->itemID(), m_connection.get()));
    std::weak_ptr<objects::EdListItemEditController> self = weak_from_this();
    m_item = m_original->copyForEditWithController(self);
    // The entry's own copy comes first; the maker registered for its class is asked only when
    // there is none.
    if (!m_item)
        if (const EditCopyMaker& maker = copyMakers()[size_t(m_original->proxyClass())])
            m_item = maker(m_original, self);
    if (!m_item || !m_item->getEdListItemPtr())
        return false;
    // Both entries point back to this controller until handleWindowWillClose() unlinks them.
    // Observing comes last, so a failed start leaves no observers registered.
    m_item->setEditWindowController(self);
    m_original->setEditWindowController(self);
    observeEntry();
    return true;
}

// The save of the entry meets the store's conflict check when another writer changed it since this read
// (the window tells of its failures itself).
bool EdListItemEditWindowController::useConnection(std::unique_ptr<EdListConnection> connection) {
    // With null the connection in use stays in place. Otherwise the new one replaces it and must
    // be set up again, as the failure setting and the kept entry belong to the connection.
    if (!connection)
        return false;
    m_connection = std::move(connection);
    m_connection->setStoreShowsFailures(false);
    if (!m_original->getIsNew() && m_original->itemID() > 0)
        if (EdListType* list = m_original->getEdList())
            m_connection->keepStoredEntry(*list, m_original->itemID());
    return true;
}

// Changes of the entry being edited, from this program or another user of the file.
void EdListItemEditWindowController::observeEntry() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (QStringView name : {NOTIFY_OBJMGRITEMMUTATED, NOTIFY_OBJMGRITEMDELETED}) {
        const bool deleted = name == NOTIFY_OBJMGRITEMDELETED;
        // The observer holds only a weak reference, so that being registered does not keep the
        // controller alive.
        std::weak_ptr<EdListItemEditWindowController> self = weak_from_this();
        m_observers.push_back(center.addObserver(name, [self, deleted](const TFNotice& n) {
            auto c = self.lock();
            // The comparison is by object address: a notice counts only if it carries the very
            // original being edited.
            if (!c || c->m_closed || n.object.pointerAs<objects::EdListItem>() != c->m_original.get())
                return;
            const QString source = n.value(u"source").text();
            c->handleItemUpdate(source.isEmpty() ? QStringLiteral("local") : source, deleted);
        }));
    }
}

// ---- Commands ---------------------------------------------------------------------------------------------

bool EdListItemEditWindowController::save() {
    // A refused save keeps a modal run going, so that the caller gets the entry once it is saved.
    const bool saved = doSave();
    if (saved) {
        setIsDirty(false);
        stopModal(kModalSave);
    }
    return saved;
}

void EdListItemEditWindowController::saveAndNew() {
    // Read before the save, because a successful one closes the window and unlinks the entry.
    const int16_t view = m_item->getView();
    const int16_t parent = m_item->getParentAsELItemPtrType();
    if (!doSave())
        return;
    setIsDirty(false);
    m_presenter->openNewEntry(view, parent);
}

void EdListItemEditWindowController::cancel() {
    finishClose();
    stopModal(kModalCancel);
}

bool EdListItemEditWindowController::windowShouldClose() {
    bool okay = true;
    if (getIsDirty()) {
        switch (m_presenter->askSaveChanges()) {
        case EditWindowPresenter::CloseAnswer::Cancel:
            okay = false;
            break;
        case EditWindowPresenter::CloseAnswer::DontSave:
            break;
        case EditWindowPresenter::CloseAnswer::Save:
            // Each step runs only if the one before succeeded, so a refused field or a failed save
            // keeps the window open.
            okay = m_presenter->finishEditing() && save() && !getIsDirty();
            break;
        }
    }
    // After a successful save() the modal result is already kModalSave, and stopModal() keeps the
    // first code, so this counts only when the changes were dropped or there were none.
    if (okay)
        stopModal(kModalCancel);
    return okay;
}

void EdListItemEditWindowController::handleWindowWillClose() {
    m_original->closeEditWindow();
    if (m_item)
        m_item->clearEditWindowController();
}

void EdListItemEditWindowController::finishClose() {
    if (m_closed)
        return;
    // Set before the presenter is called, so that a nested call returns at once and later notices
    // are ignored.
    m_closed = true;
    handleWindowWillClose();
    m_presenter->closeWindow();
}

// Does nothing outside a modal run. The first code is final, and m_modalEnded therefore hears of
// one result per run.
void EdListItemEditWindowController::stopModal(int code) {
    if (!m_modal || m_modalResult)
        return;
    m_modalResult = code;
    if (m_modalEnded)
        m_modalEnded(code);
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool EdListItemEditWindowController::doSave() {
    if (!m_presenter->finishEditing())
        return false;
    QVariantMap errors;
    // Validation passes only if it answers true and also leaves no message in the map.
    if (m_item->validate(errors) && errors.isEmpty())
        return commitEntry();
    bool handled = false;
    if (tryMerge(errors, &handled) || handled)
        return false;
    showErrors(errors);
    return false;
}

bool EdListItemEditWindowController::commitEntry() {
    // While this is set, handleItemUpdate() ignores notices, so those sent by this commit do not
    // start a merge or reload in the middle of it.
    m_inCommit = true;
    m_connection->beginTransaction();
    preSave();
    const bool written = m_item->save(m_connection.get());
    // The outcome of the write is handed on, and the answer of endTransaction() alone decides
    // whether the entry counts as stored.
    const bool committed = m_connection->endTransaction(written);
    m_inCommit = false;
    if (committed) {
        m_lastError.clear();
        setIsDirty(false);
        finishClose();
        return true;
    }
    // Nothing was stored: the window keeps the typed entries so that the next Save writes them. When
    // another writer changed the entry meanwhile, what they changed comes in under the typed entries.
    const bool conflicted = m_connection->lastEndConflicted();
    const QString reason = m_connection->lastEndError();
    if (conflicted) {
        m_lastError = tr("Another user changed this entry after you opened it. Their changes are shown "
                         "with your entries, which are kept where you changed them; check them and Save "
                         "again to store them.");
    } else {
        m_lastError = tr("The changes could not be saved. Your entries are kept; try Save again.");
        if (!reason.isEmpty())
            m_lastError += u'\n' + reason;
    }
    if (m_original->getIsNew()) {
        if (std::unique_ptr<EdListConnection> fresh = newEditConnection())
            useConnection(std::move(fresh));
        m_item->setItemID(-1);
    } else if (!mergeWithStore()) {
        reloadFromStore(true);
    }
    // Merging and reloading recompute the flag and could clear it; setting it afterwards makes
    // closing the window still ask about the entries that were not stored.
    setIsDirty(true);
    m_presenter->showAlert(errorTitle(false), m_lastError);
    return false;
}

// The first code, lowest first, says whether the name is in use by an entry it may merge with.
bool EdListItemEditWindowController::tryMerge(QVariantMap& errors, bool* handled) {
    const auto sorted = byCode(errors);
    // Only the lowest code counts. If 7 meant a name in use and error 3 was also present, 3 comes
    // first and no merge is offered.
    if (sorted.empty() || !isNameInUse(sorted.front().first) || !m_item->isNameMergeable())
        return false;
    // Kept because the map is cleared before isMergeCandidate() fills it again; it serves as the
    // candidate when that call names none.
    const QVariant fromValidate = errors.value(kMergeCandidateKey);
    errors.clear();
    if (!m_item->isMergeCandidate(errors))
        return false;
    const QVariant candidate = errors.value(kMergeCandidateKey, fromValidate);
    *handled = true;
    const QString question =
        tr("This name is already in use. Would you like to merge this entry into the existing one?");
    if (!m_presenter->askMerge(question)) {
        errors.clear();
        return true;
    }
    m_inCommit = true;
    m_connection->beginTransaction();
    const bool merged = m_item->mergeWithItem(qint16(candidate.toInt()), m_connection.get());
    const bool committed = m_connection->endTransaction(merged);
    m_inCommit = false;
    if (committed && merged) {
        setIsDirty(false);
        finishClose();
    } else if (!committed) {
        m_presenter->showAlert(errorTitle(false), tr("The names could not be merged."));
    }
    errors.clear();
    return true;
}

void EdListItemEditWindowController::showErrors(const QVariantMap& errors) {
    const auto sorted = byCode(errors);
    if (sorted.empty())
        return;
    m_presenter->showAlert(errorTitle(sorted.size() > 1), JoinErrorsByCode(errors));
}

// ---- Dirtiness and outside changes ------------------------------------------------------------------------

void EdListItemEditWindowController::checkDirtiness() {
    // If either record is absent the comparison counts as no difference, and only the presenter's
    // other changes can make the window dirty.
    const EdListItemHdrType* edited = m_item ? m_item->getEdListItemPtr() : nullptr;
    const EdListItemHdrType* stored = m_original->getEdListItemPtr();
    setIsDirty((edited && stored && edited->IsDirtyComparedTo(stored)) || m_presenter->hasOtherChanges());
}

void EdListItemEditWindowController::setIsDirty(bool dirty) {
    m_isDirty = dirty;
    if (m_item)
        m_item->setIsDirty(dirty);
    m_presenter->setEdited(dirty);
}

void EdListItemEditWindowController::handleItemUpdate(const QString& source, bool deleted) {
    // The notices of the window's own commit: it closes, or keeps its entries, by itself.
    if (m_inCommit)
        return;
    const bool remote = source == QLatin1String("remote");
    if (!remote && source != QLatin1String("local"))
        return;
    // A remote change does not disturb unsaved entries; it is met by the conflict handling in
    // commitEntry() at the next save. Local changes go on even when the window is dirty.
    if (remote && getIsDirty())
        return;
    if (deleted && remote) {
        m_presenter->showAlert(errorTitle(false), tr("Another user deleted this entry. The window closes."));
        finishClose();
        return;
    }
    if (!mergeWithStore())
        reloadFromStore(false);
}

// The edit copy takes up what the store holds now and keeps what the user changed; the entry being
// edited becomes the stored one. False when the connection cannot merge.
bool EdListItemEditWindowController::mergeWithStore() {
    EdListType* list = m_original->getEdList();
    const EdListItemHdrType* edited = m_item ? m_item->getEdListItemPtr() : nullptr;
    if (!list || !edited || m_original->itemID() <= 0)
        return false;
    // The merge works on fresh records, so a false answer leaves both entries as they were. Say
    // the entry opened with A=1, B=2, the user typed A=5 and the store now has B=9: merged becomes
    // A=5, B=9 and stored A=1, B=9, so the window stays dirty through A alone.
    std::unique_ptr<EdListItemHdrType> merged = list->NewRecordCopy(*edited);
    std::unique_ptr<EdListItemHdrType> stored = list->NewDefaultElement();
    if (!merged || !stored || !m_connection->mergeKeptEntry(*list, m_original->itemID(), *merged, *stored))
        return false;
    m_original->setEdListItem(std::move(stored));
    m_item->setEdListItem(std::move(merged));
    m_presenter->reloadFields();
    checkDirtiness();
    return true;
}

// Reads the entry again as the store holds it; without keepEdits the edit copy takes it too.
void EdListItemEditWindowController::reloadFromStore(bool keepEdits) {
    EdListType* list = m_original->getEdList();
    if (!list || m_original->itemID() <= 0)
        return;
    // A fresh connection sees what the store holds now; the old one keeps what it read at the start.
    if (std::unique_ptr<EdListConnection> fresh = newEditConnection())
        useConnection(std::move(fresh));
    m_original->setEdListItem(list->CopyElement(m_original->itemID(), m_connection.get()));
    if (!keepEdits) {
        // Read a second time so that the edit copy has a record of its own; sharing one would hide
        // later edits from checkDirtiness(). With keepEdits only the original moves on, and the
        // typed values are then compared with the newly read ones.
        m_item->setEdListItem(list->CopyElement(m_original->itemID(), m_connection.get()));
        m_presenter->reloadFields();
    }
    checkDirtiness();
}

} // namespace entries
