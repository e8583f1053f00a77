/*
 * Keeps the list of forms marked to be printed or e-mailed, runs the batch over the selected ones
 * and clears their marks. Rows come from the store through refetch and are matched by record
 * number, so a selection survives a reload. Printing runs inside one transaction that stays open
 * through the confirmation, with a first pass that maps job pages to forms and later calls that
 * draw one page each. E-mailing instead commits after each form, so what has been sent stays
 * recorded. The actual drawing and mailing is done by hooks that must be set beforehand.
 */
#include "printing/layouts/MultipleForms.h"

#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/BatchRows.h"
#include "printing/layouts/EmailMessages.h"
#include "printing/layouts/FormsSelection.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/Predicate.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QLocale>

#include <algorithm>
#include <unordered_set>

namespace {

// The same mode goes to the print manager and to the view's factory, so both agree on the kind of
// job.
constexpr int32_t kMultipleFormsMode = 16;
const QString kTargs = QStringLiteral("targs");

void tellUser(const QString& message, const QString& detail) {
    TFStandardCautionAlert(message, detail).DoDialog();
}

// Sets the queue mark of each line; one store transaction, committed whole or not at all.
bool writeMark(TFConnection& c, FormQueue queue, const std::vector<uint32_t>& lines, bool on) {
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(c);
    bool written = true;
    for (uint32_t recNum : lines) {
        Target line;
        // The whole line is read first and written back with one mark changed, which keeps its
        // other values.
        written = TargetForRecNum(c, recNum, line, true);
        if (!written)
            break;
        (queue == FormQueue::Print ? line.toPrint : line.toEmail) = on;
        written = TargWrite(c, recNum, line);
        if (!written)
            break;
    }
    // False comes back both for a line that could not be read or written and for a failed commit;
    // callers then roll back the connection.
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(c, written);
    return written && !error.isSet();
}

QString formLabel(const QueuedForm& form) {
    const QString number = form.document.trimmed();
    return number.isEmpty() ? ViewNameForPrinting(form.view)
                            : QStringLiteral("%1 %2").arg(ViewNameForPrinting(form.view), number);
}

} // namespace

const std::array<FormKindFilter, 6>& FormKindFilters() {
    // Entry 0 stands for no restriction and its view 0 is the value the other functions return for
    // it. The position of an entry is the filter index kept in filter_, so reordering the table
    // changes what an index means.
    static const std::array<FormKindFilter, 6> filters{{{"Multiple Form Types", 0},
                                                        {"Credit Memos", 6},
                                                        {"Estimates", 24},
                                                        {"Invoices", 4},
                                                        {"Purchase Orders", 17},
                                                        {"Sales Receipts", 5}}};
    return filters;
}

int FormKindFilterIndex(int16_t view) {
    const auto& f = FormKindFilters();
    // The search starts at 1, so view 0 and unknown views both end at 0, the unrestricted entry.
    // View 24 gives 2.
    for (size_t i = 1; i < f.size(); ++i)
        if (f[i].view == view)
            return int(i);
    return 0;
}

int16_t FormKindFilterView(int index) {
    const auto& f = FormKindFilters();
    return index > 0 && size_t(index) < f.size() ? f[size_t(index)].view : 0;
}

QString ViewNameForPrinting(int16_t view) {
    const QString name = PrintedFormKindName(view);
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

MultiFormHooks& multiFormHooks() {
    // One shared set for the whole program. Without printForm the print work does nothing; without
    // emailForm each chosen form is reported as failed.
    static MultiFormHooks hooks;
    return hooks;
}

MultiFormConfirmationRunner& MultiFormConfirmationHook() {
    // May stay empty: printForms then goes on without showing a confirmation.
    static MultiFormConfirmationRunner runner;
    return runner;
}

MultipleForms::MultipleForms(std::shared_ptr<TFConnection> connection, FormQueue queue, int16_t view)
    : connection_(std::move(connection)), queue_(queue) {
    // This already loads the list and selects every row in it.
    setFormTypeView(view);
}

MultipleForms::~MultipleForms() {
    // A print run that is still open is dropped, not committed, when the list goes away.
    if (transactionOpen_)
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection_, false);
}

void MultipleForms::setFormTypeView(int16_t view) {
    setFilterIndex(FormKindFilterIndex(view));
}

void MultipleForms::setFilterIndex(int index) {
    // Indexes outside the table are pulled to its ends: -3 becomes 0 and 9 becomes 5.
    filter_ = std::clamp(index, 0, int(FormKindFilters().size()) - 1);
    // With the old rows gone, refetch has no deselected ones to carry over, so a new filter starts
    // fully selected.
    rows_.clear();
    refetch();
    selectAll();
}

void MultipleForms::refetch() {
    // The deselected rows are remembered rather than the selected ones, so a line that is new to
    // the list comes in selected.
    std::unordered_set<uint32_t> unselected;
    for (const QueuedForm& r : rows_)
        if (!r.selected)
            unselected.insert(r.recNum);
    rows_.clear();
    // Addresses are read afresh after each reload; the one-time addresses in oneTime_ are kept.
    stored_.clear();
    store::Context* context = connection_->managedObjectContext();
    if (!context)
        return;
    const QString mark = queue_ == FormQueue::Print ? QStringLiteral("toPrint") : QStringLiteral("toEmail");
    // Only %1 is filled by arg; the %d places are left for the predicate, which takes them from
    // args in order.
    QString format = QStringLiteral("isSource == YES && %1 == YES && "
                                    "(view == %d || view == %d || view == %d || view == %d || view == %d)")
                         .arg(mark);
    // These are the views of the filter table. A kind added there must be added here too, with one
    // more place in the format, or its filter finds nothing.
    QVariantList args{4, 6, 5, 17, 24};
    // A chosen kind narrows the five: with filter 3 the line must also have view 4.
    if (const int16_t view = FormKindFilterView(filter_); view != 0) {
        format += QStringLiteral(" && view == %d");
        args.push_back(int(view));
    }
    store::FetchRequest request(kTargs, store::Predicate::format(format, args));
    // Record number order is also the order in which the forms are printed and sent.
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    store::Error error;
    const std::vector<store::ObjectPtr> lines = context->fetch(request, &error);
    rows_.reserve(lines.size());
    for (const store::ObjectPtr& line : lines) {
        Target t;
        Target_Entity2Object(*line, t);
        QueuedForm row;
        // recNum identifies the line that carries the mark, while master is the number handed to
        // the print and e-mail hooks.
        row.recNum = uint32_t(line->value(u"recNum").toLongLong());
        row.master = uint32_t(t.master);
        row.view = t.view;
        row.name = t.name;
        row.date = t.date;
        row.document = t.document;
        row.amount = t.amount;
        row.selected = !unselected.count(row.recNum);
        rows_.push_back(std::move(row));
    }
}

void MultipleForms::setSelected(size_t row, bool on) {
    // A row number past the end is ignored, which can happen after a reload has shortened the
    // list.
    if (row < rows_.size())
        rows_[row].selected = on;
}

void MultipleForms::selectAll() {
    for (QueuedForm& r : rows_)
        r.selected = true;
}

void MultipleForms::selectNone() {
    for (QueuedForm& r : rows_)
        r.selected = false;
}

int32_t MultipleForms::selectedCount() const {
    return int32_t(std::count_if(rows_.begin(), rows_.end(), [](const QueuedForm& r) { return r.selected; }));
}

QString MultipleForms::totalText() const {
    return BatchSelectedTotalText(rows_, QStringLiteral("The %1 selected forms total: %2"));
}

bool MultipleForms::removeSelected() {
    std::vector<uint32_t> lines;
    for (const QueuedForm& r : rows_)
        if (r.selected)
            lines.push_back(r.recNum);
    // An empty selection counts as success and leaves the store untouched.
    if (lines.empty())
        return true;
    const bool written = writeMark(*connection_, queue_, lines, false);
    if (!written) {
        // The changes left in the context by the failed write are dropped before the reload, so
        // that the list shows what is stored.
        connection_->rollback();
        tellUser(QStringLiteral("The forms could not be removed from the list."),
                 QStringLiteral("No form was changed."));
    }
    refetch();
    return written;
}

bool MultipleForms::contextDidSave(const store::SaveNotice& notice) {
    // While a print run is open the notice is not even merged: mFormPageTable refers to rows by
    // index, so the list must not be rebuilt under it. printForms reloads when it ends.
    if (transactionOpen_ || !BatchMergeOtherSave(connection_->managedObjectContext(), notice))
        return false;
    // A save that adds or removes objects is a transaction being recorded: its lines come with the
    // next update of their marks.
    if (!notice.inserted.isEmpty() || !notice.deleted.isEmpty())
        return false;
    // The test does not look at queue or kind; refetch sorts that out. True tells the caller that
    // the rows were rebuilt.
    const bool sourceLines = std::any_of(notice.updated.begin(), notice.updated.end(), [](const auto& o) {
        return o.object && o.object->entityName() == kTargs && o.object->value(u"isSource").toBool();
    });
    if (!sourceLines)
        return false;
    refetch();
    return true;
}

std::vector<int16_t> MultipleForms::selectedNames() const {
    // Gives the names in ascending order without duplicates: selected names 7, 3 and 7 make 8
    // marks and the result 3, 7. Names of 0 or below are left out.
    int16_t largest = 0;
    for (const QueuedForm& r : rows_)
        if (r.selected)
            largest = std::max(largest, r.name);
    // Marks sized by the largest record number, not by the names list, so every name fits.
    std::vector<bool> marks(size_t(largest) + 1, false);
    for (const QueuedForm& r : rows_)
        if (r.selected && r.name > 0)
            marks[size_t(r.name)] = true;
    std::vector<int16_t> names;
    for (size_t i = 1; i < marks.size(); ++i)
        if (marks[i])
            names.push_back(int16_t(i));
    return names;
}

// ---- Printing
// ----------------------------------------------------------------------------------------------

bool MultipleForms::printForms(QObject* window) {
    // The open transaction also bars a second run from starting inside the first.
    if (queue_ != FormQueue::Print || !okEnabled() || transactionOpen_)
        return false;
    InitTFPrintMgr();
    gPrintMgr->printMode = kMultipleFormsMode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kMultipleFormsMode);
    if (!view)
        return false;
    // Opened before the view runs, so that whatever printing and the confirmation change is kept
    // or dropped as one.
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection_);
    transactionOpen_ = true;
    mFormPageTable.clear();
    // The callback serves both passes: countPagesOnly tells printSelectedForms whether to count or
    // to draw.
    view->setWork([this] { printSelectedForms(); });
    const PrintDisposition done = view->run(window);
    view.reset();
    bool kept = true;
    // The selection is read again here, so it must still be the one that was printed.
    if (done == PrintDisposition::Spooled) {
        std::vector<uint32_t> printed;
        for (const QueuedForm& r : rows_)
            if (r.selected)
                printed.push_back(r.recNum);
        PrintConfirmation confirmation(*connection_);
        confirmation.setAccount(0, FormKindFilterView(filter_));
        confirmation.setOrderedForms(std::move(printed));
        confirmation.prepare();
        if (MultiFormConfirmationHook())
            MultiFormConfirmationHook()(confirmation);
    } else {
        // A run that was not spooled leaves nothing behind in the store.
        kept = false;
    }
    const store::Error error =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection_, kept);
    // Cleared before restart, so that saves made elsewhere are taken up again from here.
    transactionOpen_ = false;
    // The pages have already gone to the printer, so a failed save is reported but the method
    // still answers true.
    if (kept && error.isSet())
        tellUser(QStringLiteral("The forms' print marks could not be saved."), error.description());
    restart();
    return done == PrintDisposition::Spooled;
}

void MultipleForms::printSelectedForms() {
    // Each form is a job of its own on its own layout: no form is wrapped into another's pages.
    gPrintMgr->batchJob = false;
    gPrintMgr->lastJobInBatchIsCustom = false;
    const MultiFormHooks& hooks = multiFormHooks();
    if (rows_.empty() || !hooks.printForm)
        return;
    if (gPrintMgr->countPagesOnly) {
        // Each form counts its own pages; the map gives each page of the job to its form.
        mFormPageTable.clear();
        int32_t counter = 0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].selected)
                continue;
            // Both values are set again for each form, since the job of the form before may have
            // changed them.
            gPrintMgr->totalPageRange = 0;
            gPrintMgr->countPagesOnly = true;
            // A form that fails to count gets no pages in the map, so the drawing pass passes over
            // it.
            if (!hooks.printForm(connection_, rows_[i].master))
                continue;
            // A form takes at least one page. With row 0 of 2 pages and row 2 of 1 page the map
            // becomes (0,1), (0,2), (2,3) and the job has 3 pages.
            const int32_t pages = std::max<int32_t>(gPrintMgr->totalPageRange, 1);
            for (int32_t p = 1; p <= pages; ++p)
                mFormPageTable.push_back({uint16_t(i), counter + p});
            counter += pages;
        }
        gPrintMgr->countPagesOnly = true;
        gPrintMgr->totalPageRange = counter;
        return;
    }
    // Counted from 0, whereas the map counts from 1; getPageNumberForForm adds the one.
    const int32_t page = gPrintMgr->printView ? gPrintMgr->printView->mPageNumber : 0;
    const int32_t total = std::max<int32_t>(gPrintMgr->totalPageRange, 1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].selected || !getPageNumberForForm(i, page))
            continue;
        hooks.printForm(connection_, rows_[i].master);
        // A page belongs to a single form, so the search ends with the first one found.
        break;
    }
    // The form's own job set the page count to its own: the job's stays.
    gPrintMgr->totalPageRange = total;
}

bool MultipleForms::getPageNumberForForm(size_t row, int32_t page) const {
    const auto first = std::find_if(mFormPageTable.begin(), mFormPageTable.end(),
                                    [row](const FormPage& p) { return p.index == row; });
    // Counts this row's pages from 0. With row 0 on pages 1 and 2, page 1 looks for number 2 and
    // sets printNthFormPage to 1, the form's second page. The print manager is changed only when
    // the page is found.
    int32_t n = 0;
    for (auto it = first; it != mFormPageTable.end(); ++it) {
        if (it->index != row)
            continue;
        if (it->pageno == page + 1) {
            gPrintMgr->printNthFormPage = n;
            return true;
        }
        ++n;
    }
    return false;
}

void MultipleForms::restart() {
    // Unlike refetch, this keeps the selected rows, so lines that joined the queue in the meantime
    // come in deselected and are not printed by surprise.
    std::unordered_set<uint32_t> selected;
    for (const QueuedForm& r : rows_)
        if (r.selected)
            selected.insert(r.recNum);
    rows_.clear();
    // Pending changes go before the reload, so the rows are built from stored values.
    connection_->rollback();
    refetch();
    for (QueuedForm& r : rows_)
        r.selected = selected.count(r.recNum) != 0;
}

// ---- E-mail
// ------------------------------------------------------------------------------------------------

QString MultipleForms::storedEmailAddress(int16_t name) const {
    if (name <= 0)
        return {};
    if (auto it = stored_.find(name); it != stored_.end())
        return it->second;
    QString address;
    if (store::Context* context = connection_->managedObjectContext())
        if (store::ObjectPtr n = RecNumToObject(cNamesTableID, *context, name))
            address = n->value(u"email").toString().trimmed();
    // An empty result is kept as well, so a name without an address is looked up once between
    // reloads.
    stored_[name] = address;
    return address;
}

QString MultipleForms::emailAddress(int16_t name) const {
    // A one-time address takes precedence over the stored one.
    if (auto it = oneTime_.find(name); it != oneTime_.end() && !it->second.isEmpty())
        return it->second;
    return storedEmailAddress(name);
}

void MultipleForms::setOneTimeEmailAddress(int16_t name, const QString& address) {
    // Blank input is ignored; it does not remove a one-time address entered earlier.
    if (!address.trimmed().isEmpty())
        oneTime_[name] = address.trimmed();
}

bool MultipleForms::storeEmailAddress(int16_t name, const QString& address) {
    store::Context* context = connection_->managedObjectContext();
    store::ObjectPtr n = context && name > 0 ? RecNumToObject(cNamesTableID, *context, name) : nullptr;
    if (!n)
        return false;
    // Blank text is accepted here and clears the stored address.
    n->setValue(u"email", address.trimmed());
    const store::Error error =
        store::TFCoreDataAccessHelper::commitPendingChangesWithConnection(*connection_);
    if (error.isSet()) {
        connection_->rollback();
        // The remembered address is forgotten too, so the next lookup reads the store again.
        stored_.erase(name);
        tellUser(QStringLiteral("The e-mail address could not be saved."), error.description());
        return false;
    }
    // A one-time address would hide the one just stored, so it is removed.
    oneTime_.erase(name);
    stored_[name] = address.trimmed();
    return true;
}

bool MultipleForms::blankEmailAddresses() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [this](const QueuedForm& r) { return r.selected && emailAddress(r.name).isEmpty(); });
}

MultipleForms::EmailOutcome
MultipleForms::sendForms(const std::function<bool(int32_t done, int32_t total)>& progress) {
    EmailOutcome outcome;
    const MultiFormHooks& hooks = multiFormHooks();
    InitTFPrintMgr();
    // Read once before the loop and put back for each form, so that a form's job cannot change
    // them for the next.
    const bool drafts = gPrintMgr->saveEmailsAsDrafts;
    const bool addText = gPrintMgr->addEmailText;
    // Copies of the rows, because a reload during the loop, such as one from contextDidSave,
    // rebuilds rows_.
    std::vector<QueuedForm> chosen;
    for (const QueuedForm& r : rows_)
        if (r.selected)
            chosen.push_back(r);
    const int32_t total = int32_t(chosen.size());
    int32_t done = 0;
    for (const QueuedForm& form : chosen) {
        // Asked before each form with the number already handled, failed ones included. Stopping
        // leaves the forms already sent out of the queue.
        if (progress && !progress(done, total)) {
            outcome.cancelled = true;
            break;
        }
        ++done;
        gPrintMgr->showPrintProgress = false;
        gPrintMgr->printDestination = 1;
        gPrintMgr->saveEmailsAsDrafts = drafts;
        gPrintMgr->addEmailText = addText;
        gPrintMgr->singleJobEmail = false;
        gPrintMgr->emailRecipientAddress = emailAddress(form.name);
        gPrintMgr->emailCcRecipientAddress.clear();
        gPrintMgr->emailPDFName.clear();
        gPrintMgr->emailTextContent.clear();
        // Otherwise an error from an earlier form could be given as the reason for this one.
        ClearLastMailError();
        const bool handed = hooks.emailForm && hooks.emailForm(connection_, form.master);
        if (!handed) {
            const QString why = LastMailError();
            outcome.failed << (why.isEmpty() ? formLabel(form)
                                             : QStringLiteral("%1: %2").arg(formLabel(form), why));
            continue;
        }
        // Sent: it leaves the queue at once, so a later failure or cancel never sends it again.
        if (writeMark(*connection_, FormQueue::Email, {form.recNum}, false)) {
            ++outcome.sent;
        } else {
            connection_->rollback();
            // Such a form is listed as failed and not counted in sent, although its mail was
            // handed over.
            outcome.failed
                << QStringLiteral("%1: sent, but still listed to be e-mailed").arg(formLabel(form));
        }
    }
    // These settings are shared with other print jobs, so they are put back after a cancel as
    // well.
    gPrintMgr->printDestination = 0;
    gPrintMgr->singleJobEmail = true;
    gPrintMgr->showPrintProgress = true;
    gPrintMgr->emailRecipientAddress.clear();
    // Sent forms leave the list, while failed ones stay selected for another try.
    refetch();
    return outcome;
}
