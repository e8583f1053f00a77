/*
 * Keeps a transaction window's list, its selected row and the transaction in its form in step. A
 * selection change is turned into a save and restart of the form, and the selection is then set to
 * where the form really ended up. Two pieces of state carry this: prior_ is the row the form
 * shows, and observing_ is switched off while the code itself moves the selection, so that such
 * moves are not taken for the user's. Form commands and store merges arrive as before and after
 * calls, and the after call relies on flags the before call set.
 */
#include "centers/transwindows/TransWindowModel.h"

#include "centers/transwindows/TransListSource.h"
#include "core/base/AppServices.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "objects/StoreSaveBridge.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransServices.h"

namespace centers {

namespace {

// One clock serves all models. While it is empty, now() reads the steady clock, which never jumps
// backwards, so the time between two selections cannot come out negative.
TransWindowModel::Clock& clock() {
    static TransWindowModel::Clock c;
    return c;
}

std::chrono::milliseconds now() {
    if (clock())
        return clock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The creation row.
const store::ObjectId kSentinel{};

// Menu commands and notices the hooks tell apart.
constexpr FormWord kCmdPrint = 9;
constexpr FormWord kCmdNew = 116;
constexpr FormWord kCmdVoid = 216;
constexpr FormWord kCmdPending = 313;
constexpr FormWord kCmdEmail = 852;

} // namespace

TransWindowModel::TransWindowModel(const TransKindInfo& kind, TransWindowView& view,
                                   std::shared_ptr<store::TFCoreDataAccessHelper> connection)
    : kind_(kind), view_(view), connection_(std::move(connection)), edit_(NewTEditType()) {
    // The buffer gets the same connection the list is fetched through, so record numbers and
    // object ids of both refer to the same store.
    if (edit_)
        edit_->connection = connection_;
}

TransWindowModel::~TransWindowModel() = default;

void TransWindowModel::setClock(Clock c) {
    clock() = std::move(c);
}

store::Context* TransWindowModel::context() const {
    return connection_ ? connection_->managedObjectContext() : nullptr;
}

FormWinType* TransWindowModel::form() const {
    return window_ ? FormWinFromWindow(window_.data()) : nullptr;
}

FormMgr* TransWindowModel::formMgr() const {
    return FormWinGetMgr(form());
}

int16_t TransWindowModel::tviewType() const {
    // Without a form the answer is 0, whatever the kind. Otherwise a fixed view wins over the
    // buffer: a bill window reports 9 even while its buffer holds view 12.
    if (!form())
        return 0;
    return kind_.fixedView != 0 ? kind_.fixedView : (edit_ ? edit_->view : int16_t(0));
}

bool TransWindowModel::isFormDirty() const {
    FormMgr* fm = formMgr();
    return fm && FormMgrIsFormDirty(fm);
}

// ---- The list ------------------------------------------------------------------------------------------

void TransWindowModel::refetch() {
    store::Context* c = context();
    rows_ = c ? FetchTransList(*c, kind_, search_, sortAscending_, listFilter_, sortTag_)
              : QList<store::ObjectId>();
    // Resetting the rows and selecting again can change the view's selection; with observation on,
    // that could start a save of the form.
    const bool was = stopObservingSelection();
    view_.rowsReset();
    // The row the form shows stays selected when it is still listed; a search may leave it out.
    std::optional<store::ObjectId> keep = prior_;
    // prior_ itself is left alone when the row is not listed. The creation row is selected
    // instead, but the form goes on showing its transaction, and a later refetch without the
    // search finds the row again.
    if (keep && rowOf(*keep) < 0)
        keep.reset();
    setSelectionToObj(keep);
    if (prior_ && view_.selectedRow() >= 0)
        view_.scrollToRow(view_.selectedRow());
    if (was)
        startObservingSelection();
    updatePrevNextControl();
}

std::optional<store::ObjectId> TransWindowModel::rowId(int row) const {
    // Row 0 is the creation row and stored rows start at 1, so row 3 is rows_[2]. This is also why
    // a row equal to rows_.size() is still valid: it is the last one.
    if (row == 0)
        return kSentinel;
    if (row < 0 || row > rows_.size())
        return std::nullopt;
    return rows_[row - 1];
}

// The inverse of rowId: the null id gives 0, a listed id its index plus 1, and an id that is not
// listed -1. Callers must tell -1 from 0, since 0 is a real row.
int TransWindowModel::rowOf(const store::ObjectId& id) const {
    if (id.isNull())
        return 0;
    const qsizetype i = rows_.indexOf(id);
    return i < 0 ? -1 : int(i) + 1;
}

void TransWindowModel::setSearchText(const QString& text) {
    if (text == search_)
        return;
    search_ = text;
    refetch();
}

void TransWindowModel::setListFilter(std::optional<store::Predicate> filter) {
    // Predicates are not compared with the one in place, so setting a filter fetches again even if
    // it is the same.
    listFilter_ = std::move(filter);
    refetch();
}

void TransWindowModel::setSortOrder(int tag, bool ascending) {
    if (tag == sortTag_ && ascending == sortAscending_)
        return;
    sortTag_ = tag;
    sortAscending_ = ascending;
    // Before the form exists the order is only remembered; the refetch in formBuilt then uses it.
    if (form())
        refetch();
}

// ---- Selection -----------------------------------------------------------------------------------------

void TransWindowModel::startObservingSelection() {
    observing_ = true;
}

// Answers whether observation was on. Callers switch it back on only in that case, so that nested
// calls, such as refetch inside a wider operation, do not switch it on too early.
bool TransWindowModel::stopObservingSelection() {
    const bool was = observing_;
    observing_ = false;
    return was;
}

void TransWindowModel::setSelectionToObj(const std::optional<store::ObjectId>& row) {
    // No row and a row that is not listed both end on the creation row.
    int index = rowOf(row.value_or(kSentinel));
    if (index < 0)
        index = 0;
    if (index != view_.selectedRow()) {
        view_.selectRow(index);
        view_.scrollToRow(index);
    }
    updatePrevNextControl();
}

void TransWindowModel::updatePrevNextControl() {
    const int selected = view_.selectedRow();
    // Previous moves down the list, towards higher row numbers, so it is enabled only while a row
    // lies below the selected one.
    view_.setPrevEnabled(selected >= 0 && selected + 1 < rowCount());
}

void TransWindowModel::selectPrev() {
    const int selected = view_.selectedRow();
    if (selected >= 0 && selected + 1 < rowCount())
        view_.selectRow(selected + 1);
    else
        view_.beep();
}

void TransWindowModel::selectNext() {
    const int selected = view_.selectedRow();
    // Nothing lies above the creation row, so next saves the new transaction there and starts
    // another. From row 1 it moves to row 0.
    if (selected <= 0)
        doSave();
    else
        view_.selectRow(selected - 1);
}

void TransWindowModel::prevNext(int segment) {
    if (segment == 0)
        selectPrev();
    else
        selectNext();
}

void TransWindowModel::selectionChanged() {
    if (!observing_)
        return;
    const std::optional<store::ObjectId> row = rowId(view_.selectedRow());
    // A prior_ without a value counts as the creation row here, so selecting that row does not
    // restart a form that already shows a new transaction.
    if (!row || row == prior_ || (row->isNull() && !prior_))
        return;
    const std::chrono::milliseconds t = now();
    // The time is noted on each change, animated or not. With changes at 0, 150 and 300 ms only
    // the first slides, since each later one comes 150 ms after the one before; holding down an
    // arrow key thus does not queue up slides.
    const bool animate = !prevSelectionTime_ || t - *prevSelectionTime_ > std::chrono::milliseconds(200);
    prevSelectionTime_ = t;
    int priorIndex = -1;
    if (animate) {
        priorIndex = prior_ ? rowOf(*prior_) : -1;
        // The picture has to be taken before the update below, which replaces what the form shows.
        view_.captureSnapshot();
    }
    updateSelectionWithObject(row, false);
    if (animate && view_.formPaneVisible()) {
        const int index = view_.selectedRow();
        // Moving down the list, say from row 2 to row 5, slides left; moving from 5 to 2 slides
        // right. A prior row that is unknown or no longer listed slides left.
        view_.slideFromSnapshot(priorIndex < 0 || index > priorIndex ? TransWindowView::Slide::Left
                                                                     : TransWindowView::Slide::Right);
    }
}

// Brings the form to the given row, no value meaning the creation row. With force the form
// restarts at once and nothing is saved; otherwise the current transaction goes through the save
// question first, and the answer is false when that did not succeed.
bool TransWindowModel::updateSelectionWithObject(const std::optional<store::ObjectId>& given, bool force) {
    std::optional<store::ObjectId> row = given.value_or(kSentinel);
    const bool was = stopObservingSelection();
    const uint32_t recNum = masterRecNumOf(row);
    bool ok = true;
    FormWinType* f = form();
    if (force) {
        if (edit_)
            edit_->restartRecNum = recNum;
        FormWinSetRecNo(f, recNum);
        FormWinRestart(f, 0);
    } else if (FormMgr* fm = formMgr()) {
        // restartRecNum has to be set before the save, which restarts the form within the same
        // call. askOnNewSave is on for this one call only, so that other saves are not affected by
        // it.
        edit_->restartRecNum = recNum;
        edit_->askOnNewSave = true;
        ok = FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormRestart, false, 0, 0, -3, 54);
        edit_->askOnNewSave = false;
        // The form still shows the old transaction, so the selection goes back to its row instead
        // of staying on the one clicked.
        if (!ok)
            row = prior_;
    }
    setSelectionToObj(row);
    view_.focusList();
    // Focus goes into the form when there is no list to hold it, or when the creation row was
    // chosen other than by key. Reached by key, the creation row leaves the focus in the list, so
    // the arrow keys go on working.
    if (!view_.listVisible() || (!force && row && row->isNull() && !view_.handlingKeyDown()))
        view_.focusInitial();
    prior_ = row;
    if (was)
        startObservingSelection();
    return ok;
}

void TransWindowModel::tEditChanged() {
    if (!form() || view_.selectedRow() < 0)
        return;
    // Record numbers are compared instead of rows. When the selected row already belongs to the
    // form's transaction, nothing moves; a new transaction and the creation row both give 0 and so
    // match as well.
    const uint32_t shown = masterRecNumOf(rowId(view_.selectedRow()));
    if (shown == editMasterRecNum())
        return;
    prior_.reset();
    const bool was = stopObservingSelection();
    const std::optional<store::ObjectId> line = sourceLineOfEdit();
    setSelectionToObj(line);
    prior_ = line.value_or(kSentinel);
    // A transaction the list leaves out, for instance because of a search, is treated as the
    // creation row, which is also where setSelectionToObj has put the selection.
    if (rowOf(*prior_) < 0)
        prior_ = kSentinel;
    if (was)
        startObservingSelection();
}

// ---- Opening -------------------------------------------------------------------------------------------

bool TransWindowModel::showTransaction(const TEditType& given, uint32_t masterRecNum) {
    FormWinType* f = form();
    // A stored transaction the form already shows is only brought to the front, which keeps
    // unsaved changes. Record number 0 never takes this way, so asking for a new transaction goes
    // on to empty the window first.
    if (f && FormWinGetRecNo(f) != 0 && FormWinGetRecNo(f) == masterRecNum) {
        view_.showWindow();
        return true;
    }
    if (!EmptyTEditWindow(window_.data()))
        return false;
    if (given.prefilled && given.newT) {
        TEditCopy(*edit_, given);
        edit_->prefilled = true;
    }
    // Set after the copy, so that the window's own connection stands whatever the given buffer
    // carried.
    edit_->connection = connection_;
    edit_->view = given.view;
    // Forced, because EmptyTEditWindow has already dealt with the earlier transaction and a second
    // save question would be out of place.
    updateSelectionWithObject(masterRecNum ? sourceLineOfMaster(masterRecNum) : kSentinel, true);
    view_.showWindow();
    return true;
}

void TransWindowModel::formBuilt(uint32_t masterRecNum) {
    // Has to come before refetch, which selects the row prior_ names. Observation starts only
    // after that, so the first selection does not restart the form just built.
    prior_ = masterRecNum ? sourceLineOfMaster(masterRecNum).value_or(kSentinel) : kSentinel;
    refetch();
    startObservingSelection();
    if (masterRecNum != 0 && view_.listVisible())
        view_.focusList();
    else
        view_.focusInitial();
}

// ---- Saving --------------------------------------------------------------------------------------------

bool TransWindowModel::doSave() {
    FormMgr* fm = formMgr();
    if (!fm)
        return false;
    const bool was = stopObservingSelection();
    bool ok;
    // From a stored row the form goes on to a new transaction by kFormRestartNew. From the
    // creation row it restarts with restartRecNum 0, a number the kFMSave branch of
    // formsProcessCommand may replace during the call.
    if (view_.selectedRow() > 0) {
        ok = FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormRestartNew, false, 0, 0, -1, 51);
        if (ok) {
            if (view_.listVisible())
                view_.focusList();
            else
                view_.focusInitial();
        }
    } else {
        edit_->restartRecNum = 0;
        ok = FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormRestart, false, 0, 0, -3, 54);
        if (ok) {
            if (doingSaveAndSelect_ && view_.listVisible())
                view_.focusList();
            else
                view_.focusInitial();
        }
    }
    if (was)
        startObservingSelection();
    return ok;
}

bool TransWindowModel::doSaveAndSelect() {
    // Read before saving, because afterwards a new transaction has a record number too. Only a
    // transaction that was new needs its row selected; a stored one already has its row.
    const bool wasNew = editMasterRecNum() == 0;
    doingSaveAndSelect_ = true;
    const bool ok = doSave();
    doingSaveAndSelect_ = false;
    if (ok && wasNew) {
        if (const std::optional<store::ObjectId> line = sourceLineOfEdit()) {
            const bool was = stopObservingSelection();
            setSelectionToObj(line);
            prior_ = line;
            if (was)
                startObservingSelection();
        }
    }
    return ok;
}

void TransWindowModel::cancelForm() {
    // Observation is not resumed: the form is closing without a save, and late selection changes
    // must not reach it.
    stopObservingSelection();
    if (FormMgr* fm = formMgr())
        FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormDontSave, kFormClose, false, 0, 0, 0, 52);
}

// ---- The form engine's messages ------------------------------------------------------------------------

void TransWindowModel::formsWillProcessCommand(int16_t cmd, FormWord d1) {
    switch (cmd) {
    case kFMObjChanged:
    case kFMUndoneChanges:
    case kFMLoadData:
        view_.tEditWillChange();
        break;
    case kFMMenuCommand:
        if (d1 == kCmdVoid || d1 == kCmdPending)
            view_.tEditWillChange();
        // Observation stays off for the whole command and is resumed in formsDidProcessCommand,
        // which is why the earlier state is kept in a member instead of a local.
        wasObservingOnMenuCmd_ = stopObservingSelection();
        break;
    default:
        break;
    }
}

// Answers true when the command is dealt with here and false to let it go on to its usual
// handling. Where ret is given, it receives the command's result; 0 stands for success.
bool TransWindowModel::formsProcessCommand(FormWinType* f, int16_t cmd, FormObj* object, int16_t id,
                                           FormWord d1, FormWord d2, FormWord d3, FormWord* ret) {
    switch (cmd) {
    case kFMSave: {
        // The save gives a new transaction its record number, so whether it was new must be found
        // out before the command is sent on.
        const uint32_t before = editMasterRecNum();
        const FormWord answer = f ? f->send(cmd, object, id, d1, d2, d3) : 3;
        if (ret)
            *ret = answer;
        // doSave has set restartRecNum to 0 for a new transaction. If the save stored it as record
        // 812, the restart that follows now takes 812, and the form comes back on the saved
        // transaction instead of an empty one.
        if (doingSaveAndSelect_ && before == 0 && answer == 0)
            edit_->restartRecNum = editMasterRecNum();
        // The notice appears for the save button or a buffer marked mustRecord. Saves caused by
        // moving through the list stay silent without that mark, and so do those made for printing
        // or e-mailing.
        if (!doingSaveAndSelect_ && answer == 0 && (didClickSave_ || (edit_ && edit_->mustRecord)))
            view_.showNotice(AppServices::localizedString(QStringLiteral("Saved")));
        if (answer == 0 && edit_)
            edit_->mustRecord = false;
        didClickSave_ = false;
        return true;
    }
    case kFMObjCommand:
        if (id != kTransFormSaveButtonID)
            return false;
        // Set for the kFMSave branch, which runs inside doSave and decides on the notice. It is
        // cleared again afterwards because a save with nothing to store or one that is cancelled
        // may never get there.
        didClickSave_ = true;
        doSave();
        didClickSave_ = false;
        if (ret)
            *ret = 0;
        return true;
    case kFMMenuCommand:
        // Print and e-mail run on the saved transaction; when it cannot be saved they are done with.
        if ((d1 == kCmdPrint || d1 == kCmdEmail) && !doSaveAndSelect()) {
            if (ret)
                *ret = 1;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TransWindowModel::formsDidProcessCommand(int16_t cmd, FormWord d1) {
    switch (cmd) {
    case kFMObjChanged:
    case kFMUndoneChanges:
    case kFMLoadData:
        view_.tEditDidChange();
        tEditChanged();
        break;
    case kFMMenuCommand:
        if (d1 == kCmdVoid || d1 == kCmdPending) {
            view_.tEditDidChange();
            tEditChanged();
        }
        // Resumed only after tEditChanged has moved the selection, and only if it was on when the
        // command began.
        if (wasObservingOnMenuCmd_)
            startObservingSelection();
        wasObservingOnMenuCmd_ = false;
        if (d1 == kCmdNew)
            view_.focusInitial();
        break;
    default:
        break;
    }
}

// ---- Store merges --------------------------------------------------------------------------------------

void TransWindowModel::documentContextWillMerge(const TFNotice& notice) {
    // The list still holds the rows from before the merge, so the selected row can be matched
    // against the deleted objects by id.
    const int selected = view_.selectedRow();
    const std::optional<store::ObjectId> row = rowId(selected);
    const auto* deleted =
        notice.value(objects::kDeletedObjectsKey).pointerAs<const QList<store::SavedObject>>();
    bool gone = false;
    if (row && !row->isNull() && deleted)
        for (const store::SavedObject& s : *deleted)
            gone = gone || s.id == *row;
    if (gone) {
        deletingSelection_ = true;
        if (notice.object.text() == kNotificationSourceRemote && TransServices().isMultiUser())
            view_.presentRecordDeleted();
        else
            view_.showNotice(AppServices::localizedString(QStringLiteral("Deleted")));
        const int count = rowCount();
        // Picks a neighbour by the old row numbers, in which the deleted row still counts. With at
        // most two rows only the creation row is left; row 1 passes to row 2, and row 4 passes to
        // row 3.
        const int target = count <= 2 ? 0 : (selected <= 1 ? 2 : selected - 1);
        // Forced, since the transaction in the form no longer exists and must not be saved again.
        // The window's notifications are taken off only afterwards and stay off until the merge is
        // done.
        updateSelectionWithObject(rowId(target), true);
        if (window_)
            RemoveNotifications(window_.data());
    }
    view_.detailPanelInfoWillChange();
}

void TransWindowModel::documentContextDidMerge(const TFNotice& notice) {
    view_.detailPanelInfoDidChange();
    if (deletingSelection_) {
        // The form heard none of the save's notices: the window's connection lets go of what the save
        // changed and removed, as the form would have had it do.
        if (store::Context* c = context()) {
            // Updated objects are refreshed with merge on, deleted ones with merge off. Objects
            // this context has not registered, or holds only as faults, have no loaded values to
            // drop and are passed over.
            for (const auto& [key, merge] : {std::pair{objects::kUpdatedObjectsKey, true},
                                             std::pair{objects::kDeletedObjectsKey, false}}) {
                const auto* saved = notice.value(key).pointerAs<const QList<store::SavedObject>>();
                for (const store::SavedObject& s : saved ? *saved : QList<store::SavedObject>()) {
                    store::ObjectPtr object = c->registeredObject(s.id);
                    if (object && !object->isFault())
                        c->refreshObject(object, merge);
                }
            }
        }
        if (connection_)
            connection_->resetEdListCache();
        // Restores what documentContextWillMerge removed; without this the form would miss the
        // notices of later changes.
        if (window_)
            AddNotifications(window_.data());
        deletingSelection_ = false;
    }
    // Runs after each merge, whether or not the selected row was deleted, because rows_ is a
    // fetched copy and does not follow the store by itself.
    refetch();
}

// ---- Helpers -------------------------------------------------------------------------------------------

uint32_t TransWindowModel::editMasterRecNum() const {
    if (!edit_)
        return 0;
    // The buffer's own number comes first and the recorded header is the fallback. A result of 0
    // means the transaction is not stored yet; a negative number in the header also becomes 0.
    if (edit_->newT && edit_->newT->recNum > 0)
        return uint32_t(edit_->newT->recNum);
    // A recording keeps the header it wrote.
    if (edit_->masterMO && edit_->masterMO->isValid() && !edit_->masterMO->isDeleted())
        return uint32_t(std::max(edit_->masterMO->value(u"recNum").toInt(), 0));
    return 0;
}

// List rows are transaction lines, not headers, so the number is read through the line's header.
// The creation row and a line that no longer exists both give 0.
uint32_t TransWindowModel::masterRecNumOf(const std::optional<store::ObjectId>& row) const {
    store::Context* c = context();
    if (!row || row->isNull() || !c)
        return 0;
    const store::ObjectPtr line = c->existingObject(*row);
    const store::ObjectPtr header = line ? line->toOne(u"masterMO") : nullptr;
    return header ? uint32_t(header->value(u"recNum").toInt()) : 0;
}

std::optional<store::ObjectId> TransWindowModel::sourceLineOfMaster(uint32_t masterRecNum) const {
    if (!connection_ || masterRecNum == 0)
        return std::nullopt;
    const store::ObjectPtr header = MasterMOForRecNum(*connection_, masterRecNum);
    const store::ObjectPtr first = header ? header->toOne(u"firstTargMO") : nullptr;
    if (!first)
        return std::nullopt;
    return first->objectId();
}

std::optional<store::ObjectId> TransWindowModel::sourceLineOfEdit() const {
    if (!connection_ || !edit_ || !edit_->newT || edit_->newT->targs.empty())
        return std::nullopt;
    const int32_t line = TargOwnRecNum(edit_->newT->targs[0]);
    // A first line without a record number of its own is looked up through the header instead. For
    // a transaction never saved, that number is 0 as well and the result is empty, which callers
    // treat as the creation row.
    if (line <= 0)
        return sourceLineOfMaster(editMasterRecNum());
    const store::ObjectPtr target = TargetMOForRecNum(*connection_, uint32_t(line), true);
    if (!target)
        return std::nullopt;
    return target->objectId();
}

} // namespace centers
