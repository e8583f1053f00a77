/*
 * Gathers the source lines still waiting to be printed, prints the selected ones as checks and
 * then records their numbers. A batch picks its account and reads its rows. Printing opens a store
 * transaction and hands the print view a callback that sends the selected rows to the print job. A
 * spooled run outside alignment mode goes on to the confirmation, while another outcome ends the
 * transaction uncommitted; both paths finish by rebuilding the rows. The number in
 * gPrintMgr->checkNoForConfirmation ties the job to the confirmation, and transactionOpen_ keeps
 * other saves and a second print out while rows are in use.
 */
#include "printing/checks/PrintChecks.h"

#include "core/base/AlertService.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/checks/CheckPrinting.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/BatchRows.h"
#include "records/SpecialAccounts.h"
#include "store/Predicate.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int16_t kBankType = 0;
constexpr int32_t kCheckListMode = 15;
constexpr int16_t kViewBillPayment = 14;
constexpr int16_t kViewPaycheck = 20;
const QString kTargs = QStringLiteral("targs");
const QString kAccounts = QStringLiteral("accounts");

// Zero and negative numbers answer false without a lookup, so callers can pass an unset account.
bool isBankAccount(TFConnection& connection, int16_t accnt) {
    const Accnt* a = accnt > 0 ? TransAccnt(connection, accnt) : nullptr;
    return a && a->type == kBankType;
}

// A line without the related account counts as not payroll.
bool isPayrollAccount(store::Object& line, QStringView relation) {
    const store::ObjectPtr account = line.toOne(relation);
    return account && account->value(u"isPayrollAccount").toBool();
}

// Whether the current user may see the waiting check: administrators see all; others the views they
// may open, and payroll-related checks exactly when they hold the payroll role.
class UserFilter {
public:
    UserFilter() {
        const UsersMgr& users = UsersMgr::sharedInstance();
        const std::shared_ptr<TFUserMO> user = users.currentUser();
        // With no current user the filter keeps everything, and the two role-dependent members
        // stay at their defaults because keeps never reads them then.
        all_ = !user || user->isAdmin || user->userHasRole({kAdminRoleType});
        if (all_)
            return;
        views_ = users.allowedViewsForCurrentUser();
        payroll_ = users.checkCurrentUserForRole(kPayrollRoleType);
        // View 3 is added so that a payroll user's checks of that view pass the view test in
        // keeps. The payroll test there still applies, so a view 3 check with no payroll account
        // on either side stays hidden from that user.
        if (payroll_)
            views_.insert(3);
    }
    bool keeps(store::Object& line, int16_t view) const {
        if (all_)
            return true;
        // One payroll account on either side of the line makes it payroll-related. The equality
        // below works both ways: a payroll user loses the unrelated checks, and a user without the
        // role loses the related ones.
        const bool related = isPayrollAccount(line, u"accntMO") || isPayrollAccount(line, u"siblingAccntMO");
        return views_.contains(view) && related == payroll_;
    }

private:
    bool all_ = true;
    bool payroll_ = false;
    QSet<int> views_;
};

QString nameOf(int16_t name) {
    NamesEdList* names = name > 0 ? gpNameList() : nullptr;
    return names ? EdListItemToNSString(names, name) : QString();
}

} // namespace

// The function-local static is returned by reference, so installing a printer means assigning to
// the result. It is empty until then, which printSelectedChecks tests before calling it.
PaycheckLinePrinter& PrintPayCheckRecHook() {
    static PaycheckLinePrinter printer;
    return printer;
}

CheckConfirmationRunner& PrintChecksConfirmationHook() {
    static CheckConfirmationRunner runner;
    return runner;
}

// Reads from the front and stops at the first character that is not a digit: "12A7" gives 12 and
// "A12" gives 0. A result of 0 therefore does not tell a typed zero from text without a number;
// firstNotANumber makes that distinction.
int64_t CheckNumberValue(const QString& text) {
    const QString t = text.trimmed();
    int64_t value = 0;
    for (const QChar c : t) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value, so those end the number too.
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        // Tested before the multiplication, this lets a twelfth digit in but not a thirteenth,
        // well inside 64 bits. 1234567890123 is read as 123456789012, so longer numbers that share
        // their first twelve digits compare equal.
        if (value > 99999999999LL)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Tries each source in turn and moves on only while the account is still not positive. A
// remembered account that is no longer a bank account is reset to 0 here so that the later choices
// get their chance.
int16_t PrintChecksInitialAccount(TFConnection& connection) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    int16_t account = int16_t(defaults.objectForKey(kLastSelectedCheckingAccount).toInt());
    if (account > 0 && !isBankAccount(connection, account))
        account = 0;
    // With no choice of the user's yet, the checking account the preferences name.
    if (const int16_t checking = PrefGetPref() ? PrefGetPref()->checkingAccnt() : int16_t(0);
        account <= 0 && checking > 0 && isBankAccount(connection, checking))
        account = checking;
    if (account <= 0) {
        int32_t first = 0;
        AccntTypeHasMult(connection, kBankType, 0, &first, false);
        account = int16_t(first);
    }
    // Only a positive account is remembered, so a company without a bank account does not
    // overwrite the stored choice with 0.
    if (account > 0)
        defaults.setObject(kLastSelectedCheckingAccount, int(account));
    return account;
}

// ---- The batch
// ---------------------------------------------------------------------------------------------

PrintChecksBatch::PrintChecksBatch(std::shared_ptr<TFConnection> connection)
    : connection_(std::move(connection)) {
    mFormsAccount = PrintChecksInitialAccount(*connection_);
    refetch();
    selectAll();
}

// A transaction still open at this point is ended without committing, so a batch destroyed in the
// middle of a print leaves no half-finished work on the connection.
PrintChecksBatch::~PrintChecksBatch() {
    if (transactionOpen_)
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection_, false);
}

void PrintChecksBatch::setAccount(int16_t account) {
    if (account == mFormsAccount)
        return;
    mFormsAccount = account;
    // Emptying the rows first keeps the old account's deselections from being carried into the new
    // list.
    rows_.clear();
    refetch();
    selectAll();
}

// Remembers the deselected checks rather than the selected ones, so a check that has newly arrived
// comes up selected. With 5 selected and 8 deselected, a reading that finds 5, 8 and 9 selects 5
// and 9.
void PrintChecksBatch::refetch() {
    std::unordered_set<uint32_t> unselected;
    for (const CheckBatchRow& r : rows_)
        if (!r.selected)
            unselected.insert(r.recNum);
    const bool fresh = rows_.empty();
    rows_.clear();
    store::Context* context = connection_->managedObjectContext();
    if (context && mFormsAccount > 0) {
        // The account itself goes in first, so its own checks are still found when its record
        // cannot be looked up for the sub-accounts.
        QVariantList accounts{int(mFormsAccount)};
        if (store::ObjectPtr account = RecNumToObject(kAccounts, *context, mFormsAccount)) {
            std::vector<store::ObjectPtr> descendants;
            store::TFCoreDataAccessHelper::getDescendants(descendants, account);
            for (const store::ObjectPtr& d : descendants)
                accounts.push_back(d->value(u"recNum").toInt());
        }
        store::FetchRequest request(
            kTargs,
            store::Predicate::format(
                QStringLiteral("accntMO.recNum IN %@ && isSource == YES && toPrint == YES && "
                               "(view == %d || view == %d || view == %d || view == %d || view == %d)"),
                {QVariant(accounts), 3, 14, 16, 20, 21}));
        // Record number order is also the printing order and the order in which the confirmation
        // hands out numbers, so changing it changes which check gets which number.
        request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        store::Error error;
        const UserFilter filter;
        for (const store::ObjectPtr& line : context->fetch(request, &error)) {
            Target t;
            Target_Entity2Object(*line, t);
            // Hidden checks are dropped before they become rows, so they take no part in the
            // count, the total or the printing.
            if (!filter.keeps(*line, t.view))
                continue;
            CheckBatchRow row;
            row.recNum = uint32_t(line->value(u"recNum").toLongLong());
            row.master = uint32_t(t.master);
            row.accnt = t.accnt;
            row.siblingAccnt = int16_t(t.siblingAccnt);
            row.view = t.view;
            row.name = t.name;
            row.date = t.date;
            row.amount = t.amount;
            row.selected = fresh || !unselected.count(row.recNum);
            rows_.push_back(row);
        }
    }
    // Worked out again at each reading, because a merged save may have changed the account's last
    // printed number.
    setupDocNum();
}

void PrintChecksBatch::setSelected(size_t row, bool on) {
    if (row < rows_.size())
        rows_[row].selected = on;
}

void PrintChecksBatch::selectAll() {
    for (CheckBatchRow& r : rows_)
        r.selected = true;
}

void PrintChecksBatch::selectNone() {
    for (CheckBatchRow& r : rows_)
        r.selected = false;
}

int32_t PrintChecksBatch::selectedCount() const {
    return int32_t(
        std::count_if(rows_.begin(), rows_.end(), [](const CheckBatchRow& r) { return r.selected; }));
}

QString PrintChecksBatch::summaryText() const {
    return BatchSelectedTotalText(rows_, QStringLiteral("The %1 checks total: %2"));
}

// Without an account the number is empty. An account whose last printed number is blank starts at
// 1, replacing whatever the increment gave for the empty text.
void PrintChecksBatch::setupDocNum() {
    const Accnt* a = mFormsAccount > 0 ? TransAccnt(*connection_, mFormsAccount) : nullptr;
    mDocNum =
        a ? IncrementDoc(a->lastPrintDoc.trimmed().isEmpty() ? QString() : a->lastPrintDoc, true) : QString();
    if (a && a->lastPrintDoc.trimmed().isEmpty())
        mDocNum = QStringLiteral("1");
    mDocNum = mDocNum.left(kDocMaxLength);
}

bool PrintChecksBatch::contextDidSave(const store::SaveNotice& notice) {
    // The open transaction is tested first, so during a print the notice is not even merged and
    // the rows being printed stay as they are.
    if (transactionOpen_ || !BatchMergeOtherSave(connection_->managedObjectContext(), notice))
        return false;
    const auto touchesLines = [](const QList<store::SavedObject>& objects) {
        return std::any_of(objects.begin(), objects.end(), [](const store::SavedObject& o) {
            return o.object && o.object->entityName() == kTargs;
        });
    };
    // A notice is passed over only when it lists updated objects and none of its three lists holds
    // a line. One without any updated objects leads to a new reading whatever else it contains.
    if (!touchesLines(notice.inserted) && !touchesLines(notice.updated) && !touchesLines(notice.deleted) &&
        !notice.updated.isEmpty())
        return false;
    refetch();
    return true;
}

// Clears the to-be-printed flag on each selected line in one transaction. The reading afterwards
// then no longer finds those lines, which is how they leave the list.
bool PrintChecksBatch::removeSelected() {
    TFConnection& c = *connection_;
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(c);
    bool written = true;
    for (const CheckBatchRow& r : rows_) {
        if (!r.selected)
            continue;
        Target line;
        // A line that cannot be read is skipped and does not count as a failure. A failed write,
        // in contrast, ends the loop and the transaction uncommitted, so the lines written before
        // it are not kept either.
        if (!TargetForRecNum(c, r.recNum, line, true))
            continue;
        line.toPrint = false;
        written = TargWrite(c, r.recNum, line);
        if (!written)
            break;
    }
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(c, written);
    refetch();
    return written && !error.isSet();
}

// ---- Printing
// ----------------------------------------------------------------------------------------------

bool PrintChecksBatch::printChecks(QObject* window) {
    if (rows_.empty() || !okEnabled() || transactionOpen_)
        return false;
    if (mFormsAccount > 0)
        UserDefaults::standardUserDefaults().setObject(kLastSelectedCheckingAccount, int(mFormsAccount));
    // The print manager has to be set up before the lines below store the number and mode in it.
    InitTFPrintMgr();
    // The chosen account's next number, which the check options let the user change.
    setupDocNum();
    gPrintMgr->checkNoForConfirmation = int32_t(CheckNumberValue(mDocNum));
    gPrintMgr->printMode = kCheckListMode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kCheckListMode);
    if (!view)
        return false;
    // The transaction begins only once the view exists, so the early return above has nothing to
    // undo. From here on, each path must reach postPrintConfirmation or didNotPrint, which end it
    // and clear the flag.
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection_);
    transactionOpen_ = true;
    view->setWork([this] { printSelectedChecks(); });
    const PrintDisposition done = view->run(window);
    view.reset();
    // An alignment run is treated as not printed even when it was spooled: no numbers are
    // confirmed, the transaction is dropped and the answer is false.
    if (done == PrintDisposition::Spooled && !PrintPreference(QStringLiteral("prCheckAlignMode"))) {
        postPrintConfirmation();
        return true;
    }
    didNotPrint();
    return false;
}

void PrintChecksBatch::printSelectedChecks() {
    NAMED_FORM_INFO info;
    // The check tag: the printer lays every check out with the check's fields.
    info.tag = kTagCheck;
    // Taken from the print manager and not from mDocNum, so the job starts at the same number the
    // confirmation will count from.
    info.seqno = gPrintMgr->checkNoForConfirmation;
    PrintSetupJobInfo(&info, 0);
    gPrintMgr->batchJob = true;
    // Answers from 0xFFFD up mean there is no job to print into. Of these only 0xFFFE is followed
    // by ending the job; the others return at once.
    const uint16_t started = PR_StartPrintJob(kPrinterNumChecks, &info, true);
    if (started == 0xFFFE) {
        PR_EndPrintJob(false, nullptr);
        return;
    }
    if (started >= 0xFFFD)
        return;
    bool any = false;
    int32_t last = 0;
    for (const CheckBatchRow& r : rows_) {
        if (!r.selected)
            continue;
        int32_t printed = 0;
        bool ok = false;
        // Paychecks go through the installed printer and the other views through PrintCheckRec.
        // With no printer installed, a paycheck counts as failed.
        if (r.view == kViewPaycheck)
            ok = PrintPayCheckRecHook() && PrintPayCheckRecHook()(*connection_, r.recNum, &printed);
        else
            ok = PrintCheckRec(*connection_, r.recNum, &printed);
        // The first check that fails ends the pass, so the selected checks after it are not
        // attempted.
        if (!ok)
            break;
        any = true;
        last = printed;
    }
    // The job ends as successful when at least one check was printed, even if a later one failed.
    PR_EndPrintJob(any, nullptr);
    mLastCheckNo = last;
}

void PrintChecksBatch::postPrintConfirmation() {
    const int32_t first = gPrintMgr->checkNoForConfirmation;
    // The last number follows from the count: 3 selected checks starting at 101 end at 103. This
    // replaces the number printSelectedChecks left there.
    mLastCheckNo = selectedCount() + first - 1;
    bool kept = PrintComputeAccntFirstToPrintDate(*connection_, mFormsAccount, mLastCheckNo);
    // Copied in batch order, so the position in this list decides each check's proposed number.
    std::vector<CheckBatchRow> printed;
    for (const CheckBatchRow& r : rows_)
        if (r.selected)
            printed.push_back(r);
    PrintChecksConfirmation confirmation(*connection_, first, printed);
    if (PrintChecksConfirmationHook())
        PrintChecksConfirmationHook()(confirmation);
    // The last number commits with whatever the confirmation applied, also after a cancel.
    const store::Error error =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection_, kept);
    // Cleared only after the transaction has ended; left set, it would make the destructor end the
    // transaction a second time and block further printing and merging.
    transactionOpen_ = false;
    if (!kept || error.isSet())
        PrintTellUser(QStringLiteral("The checks' numbers could not be saved."),
                 error.isSet() ? error.description() : QString());
    restart();
}

void PrintChecksBatch::didNotPrint() {
    if (transactionOpen_)
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection_, false);
    transactionOpen_ = false;
    restart();
}

// Remembers the selected checks, the reverse of refetch, so a check that appeared during the print
// comes back deselected. If 5 and 8 were selected, only 8 still waits and 9 is new, the list shows
// 8 selected and 9 not.
void PrintChecksBatch::restart() {
    std::unordered_set<uint32_t> selected;
    for (const CheckBatchRow& r : rows_)
        if (r.selected)
            selected.insert(r.recNum);
    rows_.clear();
    // Drops the connection's uncommitted changes before reading, so the new rows do not pick up
    // values left over from the print.
    connection_->rollback();
    refetch();
    for (CheckBatchRow& r : rows_)
        r.selected = selected.count(r.recNum) != 0;
}

// ---- The confirmation
// --------------------------------------------------------------------------------------

PrintChecksConfirmation::PrintChecksConfirmation(TFConnection& connection, int32_t firstNumber,
                                                 const std::vector<CheckBatchRow>& printed)
    : connection_(connection) {
    rows_.reserve(printed.size());
    for (size_t i = 0; i < printed.size(); ++i) {
        CheckConfirmRow row;
        row.line = printed[i];
        row.date = DateToNSString(printed[i].date);
        // Proposes consecutive numbers, so with a first number of 101 the third check gets 103.
        // The user can change them before they are applied.
        row.num = QString::number(int64_t(firstNumber) + int64_t(i));
        row.name = nameOf(printed[i].name);
        // The stored amount is negative for a check, so it is negated for display: -15.50 appears
        // as 15.50.
        row.amount = Money2NSString(BalNegate(printed[i].amount), 0);
        // The original position, which sortBy uses to settle ties.
        row.index = int32_t(i);
        rows_.push_back(std::move(row));
    }
}

void PrintChecksConfirmation::setMark(size_t row, bool on) {
    if (row < rows_.size())
        rows_[row].mark = on;
}

void PrintChecksConfirmation::setNum(size_t row, const QString& text) {
    if (row < rows_.size() && rows_[row].num != text)
        rows_[row].num = text;
}

void PrintChecksConfirmation::selectAll() {
    for (CheckConfirmRow& r : rows_)
        r.mark = true;
}

void PrintChecksConfirmation::selectNone() {
    for (CheckConfirmRow& r : rows_)
        r.mark = false;
}

void PrintChecksConfirmation::sortBy(int column, bool ascending) {
    const auto compare = [column](const CheckConfirmRow& a, const CheckConfirmRow& b) {
        switch (column) {
        case 0:
            return int(a.mark) - int(b.mark);
        case 1:
            return a.line.date < b.line.date ? -1 : (b.line.date < a.line.date ? 1 : 0);
        case 2:
            return QString::localeAwareCompare(a.name, b.name);
        case 3: // stored negative: the larger check has the smaller amount
            return BalCompare(b.line.amount, a.line.amount);
        default: {
            // Numbers are compared by value, not as text, so 9 comes before 10.
            const int64_t x = CheckNumberValue(a.num), y = CheckNumberValue(b.num);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        }
    };
    // Descending order reverses only the column's comparison, while ties go by the batch position
    // in both directions. std::sort does not keep the order of equal elements by itself, so the
    // tie-break is what makes the result repeatable.
    std::sort(rows_.begin(), rows_.end(), [&](const CheckConfirmRow& a, const CheckConfirmRow& b) {
        const int c = compare(a, b);
        return c != 0 ? (ascending ? c < 0 : c > 0) : a.index < b.index;
    });
}

// Only the first character after trimming is tested: "12A" passes and later counts as 12, while an
// empty text and "A12" are reported. The answer is a position in the current sort order, which is
// the row the user sees.
std::optional<size_t> PrintChecksConfirmation::firstNotANumber() const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const QString t = rows_[i].num.trimmed();
        if (t.isEmpty() || !t.front().isDigit() || t.front().unicode() > 0x7F)
            return i;
    }
    return std::nullopt;
}

// Compares values, so "007" and "7" are duplicates.
bool PrintChecksConfirmation::checkNoDuplicates() const {
    QSet<int64_t> seen;
    for (const CheckConfirmRow& r : rows_) {
        const int64_t n = CheckNumberValue(r.num);
        if (seen.contains(n))
            return false;
        seen.insert(n);
    }
    return true;
}

PrintChecksConfirmation::Outcome PrintChecksConfirmation::reprintForms() {
    // This test comes before the one for duplicates because texts without a number all have the
    // value 0, and two empty ones would otherwise be reported as duplicates.
    if (const std::optional<size_t> bad = firstNotANumber()) {
        PrintTellUser(QStringLiteral("The check number in row %1 is not a number.").arg(*bad + 1),
                 QStringLiteral("Type the number printed on that check."));
        return Outcome::NotANumber;
    }
    if (!checkNoDuplicates()) {
        PrintTellUser(QStringLiteral("Duplicate check numbers."),
                 QStringLiteral("Change the check numbers and make them unique."));
        return Outcome::Duplicates;
    }
    const Prefs* prefs = PrefGetPref();
    const bool today = prefs && prefs->printedCheckDate();
    // During a batch print this nests inside the transaction printChecks opened on the same
    // connection, so the numbers reach the store only when postPrintConfirmation commits the outer
    // one.
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(connection_);
    bool written = true;
    for (const CheckConfirmRow& r : rows_) {
        Target line;
        // Unlike in removeSelected, a line that cannot be read fails the whole step, so the checks
        // are numbered together or not at all.
        written = TargetForRecNum(connection_, r.line.recNum, line, true);
        if (!written)
            break;
        line.toPrint = r.mark;
        // Stores the value read from the text and not the text itself, so " 0105x" is written as
        // 105.
        line.document = QString::number(CheckNumberValue(r.num));
        if (today)
            line.date = GetSystemDate();
        written = TargWrite(connection_, r.line.recNum, line);
        // The mark is inverted because a marked check did not print right, so its bill credits
        // must not count as printed.
        if (written && r.line.view == kViewBillPayment)
            written = MarkBillCreditLinks(connection_, r.line.recNum, nullptr, !r.mark);
        if (!written)
            break;
    }
    const store::Error error =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(connection_, written);
    if (!written || error.isSet()) {
        PrintTellUser(QStringLiteral("The checks' numbers could not be saved."),
                 QStringLiteral("No check was changed."));
        return Outcome::Failed;
    }
    applied_ = true;
    return Outcome::Applied;
}
