/*
 * Turns a paycheck transaction into print forms: one check record, then stub rows that pair a
 * column of free text with the pay item amounts. PrintOnePaycheck opens a print job, runs
 * PrintPayCheck inside it and closes it, while PrintPayCheckRec loads a stored paycheck by line
 * number and opens no job, so its caller must have one running. The installer at the end connects
 * both routes to the printing hooks. Target 0 of the transaction is read as the check itself and
 * the targets after it as the pay lines.
 */
#include "payroll/paychecks/PayCheckPrint.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "printing/checks/CheckPrinting.h"
#include "printing/checks/PrintChecks.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "purchases/PostPrintCheck.h"
#include "records/ListRecords.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr qsizetype kCheckPool = 1000;
constexpr qsizetype kLinePool = 500;
constexpr int kTextChars = 41;
constexpr int kMemoChars = 129;
constexpr int kItemChars = 29;
constexpr int16_t kPayTexts = 11100;
constexpr int16_t kSalary = 0;
constexpr int16_t kHourly = 1;

// Counts code points, so a character stored as two UTF-16 units counts as one.
int charCount(const QString& text) {
    return int(text.toUcs4().size());
}

// Null for a number of zero or less, a missing list, or an element of another type; callers have
// to test the result.
const PayItemType* payItem(int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(kPayItemsListID) : nullptr;
    return list ? dynamic_cast<const PayItemType*>(list->GetElement(recNum)) : nullptr;
}

// An item with both an expense and a liability account is left off the stub. A null item answers
// false, so a line whose item cannot be found is still listed.
bool companyPaid(const PayItemType* item) {
    return item && item->expenseAccount != 0 && item->liabilityAccount != 0;
}

QString money(BalType value) {
    if (value.IsEmpty() || IsZero(value))
        value = DollarType(0, 0, true);
    return Money2NSString(value, 0);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Unlike money(), which writes out a zero, this leaves the stub's amount blank for an empty or
// zero balance.
PR_VAL stubValue(const BalType& v) {
    if (v.IsEmpty() || IsZero(v)) {
        PR_VAL empty;
        empty.empty = true;
        return empty;
    }
    return PeloraBalToPrintBal(v, false);
}

void addLine(QStringList& column, const QString& text) {
    column << CutToCharacters(text, kTextChars);
}

} // namespace

// Separators in the stored number do not matter, since only digits are kept: 123-45-6789 and
// 123456789 both give XXX-XX-6789. Without any digit the result is an empty string, not a bare
// mask.
QString MaskedTaxID(const QString& taxID) {
    QString digits;
    for (const QChar c : taxID)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty())
        return QString();
    return QStringLiteral("XXX-XX-") + digits.right(4);
}

// Builds the left column from top to bottom, one string per stub row, so the order of the calls is
// the order on paper and an empty string is a spacer row. Without preferences only the spacer and
// the masked number remain.
QStringList PayStubFreeText(const TEditType& edit, const Name& employee, const TFPEmpType& payroll) {
    const Prefs* prefs = PrefGetPref();
    QStringList column;
    // Counting starts at 1, so the first address line is left out; empty lines are skipped and
    // take up no row.
    if (prefs && prefs->eeAddrOnVoucher())
        for (size_t i = 1; i < 5; ++i)
            if (!edit.newT->addr[i].isEmpty())
                addLine(column, edit.newT->addr[i]);
    addLine(column, QString());
    // Only the last four digits ever reach paper.
    addLine(column, MaskedTaxID(employee.taxID));
    const bool sick = prefs && prefs->printSick();
    const bool vacation = prefs && prefs->printVac();
    if (sick || vacation) {
        addLine(column, QString());
        addLine(column, QStringLiteral("     Used/Available"));
        addLine(column, QString());
        if (sick)
            addLine(column,
                    QStringLiteral("Sick %1/%2").arg(money(payroll.sickUsed), money(payroll.sickAccrued)));
        if (vacation)
            addLine(column, QStringLiteral("Vac  %1/%2")
                                .arg(money(payroll.vacationUsed), money(payroll.vacationAccrued)));
    }
    if (prefs && prefs->coAddrOnVoucher()) {
        addLine(column, QString());
        addLine(column, prefs->companyName());
        for (int i = 0; i < 5; ++i)
            if (!prefs->addrLine(i).isEmpty())
                addLine(column, prefs->addrLine(i));
    }
    return column;
}

// Works in two passes: the paycheck's own lines are merged into one entry per pay item, in order
// of first appearance, then items that have only a year-to-date amount are appended.
std::vector<PayStubEntry> PayStubEntries(TFConnection&, const TEditType& edit,
                                         const std::optional<PayItemYTDList>& yearToDate) {
    std::vector<PayStubEntry> entries;
    // Finds the item's entry or adds one. The reference stays valid only until the vector next
    // grows, so it is used at once and not kept.
    const auto entryOf = [&](int16_t item) -> PayStubEntry& {
        for (PayStubEntry& e : entries)
            if (e.payItem == item)
                return e;
        PayStubEntry& e = entries.emplace_back();
        e.payItem = item;
        return e;
    };
    const TransType& t = *edit.newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        const PayItemType* item = payItem(line.payItem);
        if (line.payItem == 0 || companyPaid(item))
            continue;
        // Zero lines are dropped, except an hourly item that has hours: 8 hours at a rate of 0
        // still shows.
        if (IsZero(line.amount) && !(item && item->payItemType == kHourly && IsNonZero(line.quantity)))
            continue;
        PayStubEntry& e = entryOf(line.payItem);
        // Amounts and hours add up over lines of the same item, while the year-to-date amount,
        // already a running total, is replaced and not summed. Two lines of 40 and 5 hours become
        // one entry of 45.
        e.amount = BalAdd(e.amount, line.amount);
        e.yearToDate = line.yearToDate;
        e.rate = line.unitPrice;
        if (!line.quantity.IsEmpty())
            e.hours = BalAdd(e.hours, line.quantity);
    }
    if (!yearToDate)
        return entries;
    // These entries get no amount or hours, so their row shows a blank current amount beside the
    // year-to-date one and the name carries no hours.
    for (const PayItemYTD& y : yearToDate->items) {
        if (y.payItem < 0 || y.amount.IsEmpty() || IsZero(y.amount) || companyPaid(payItem(y.payItem)))
            continue;
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [&](const PayStubEntry& e) { return e.payItem == y.payItem; });
        if (!known) {
            PayStubEntry& e = entries.emplace_back();
            e.payItem = y.payItem;
            e.yearToDate = y.amount;
        }
    }
    return entries;
}

// The hours go in brackets after the name, with the rate for an hourly item. A missing item gives
// an empty text, and an entry without hours gives the plain name.
QString PayStubItemText(const PayStubEntry& entry) {
    const PayItemType* item = payItem(entry.payItem);
    const QString name = item ? item->name : QString();
    if (!item || IsZero(entry.hours) || entry.hours.IsEmpty())
        return name;
    QString suffix;
    if (item->payItemType == kSalary)
        suffix = QStringLiteral(" (%1 hrs)").arg(Money2NSString(entry.hours, 0));
    else if (item->payItemType == kHourly)
        suffix =
            QStringLiteral(" (%1@$%2)").arg(Money2NSString(entry.hours, 0), Money2NSString(entry.rate, 0));
    if (suffix.isEmpty())
        return name;
    // The name is shortened, not the suffix, so the hours stay readable: a suffix of 12 characters
    // leaves 17 of the 29 for the name. The max keeps the room from going negative when the suffix
    // alone is longer.
    return CutToCharacters(name, std::max(0, kItemChars - charCount(suffix))) + suffix;
}

QString PayPeriodText(const TEditType& edit) {
    const TransType& t = *edit.newT;
    const DateType b = t.payPeriodBegin, e = t.payPeriodEnd;
    // Each arg() fills the lowest-numbered marker left in the resource text, so the order of these
    // six calls matters. Years are cut to two digits and padded: 2005 gives 05.
    const QString text = GetIndNSString(kPayTexts, 1)
                             .arg(b.GetMonth())
                             .arg(b.GetDay())
                             .arg(twoDigits(b.GetYear() % 100))
                             .arg(e.GetMonth())
                             .arg(e.GetDay())
                             .arg(twoDigits(e.GetYear() % 100));
    return CutToCharacters(text, kMemoChars);
}

// Null when there is no transaction or it has no targets. The texts go into one pool owned by the
// record, with a single offset passed through all the AddAt calls, so the pool has to stay alive
// until the form is printed.
std::unique_ptr<CHECK1_INFO> MakePayCheckRecord(TFConnection& connection, const TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return nullptr;
    const TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    auto r = std::make_unique<CHECK1_INFO>();
    r->tag = kTagPayCheck;
    r->data = std::make_shared<PrintTextBuffer>(kCheckPool);
    PrintTextBuffer& pool = *r->data;
    uint16_t offset = 0;
    r->date = PrintDateFromWord(PeloraDateToPrintDate(t.date));
    // The source target holds the payment as a negative amount, so -850.00 is printed as 850.00.
    r->amt = PeloraBalToPrintBal(BalNegate(source.amount), false);
    const Name* employee = source.name ? TransName(connection, source.name) : nullptr;
    // The payee is the employee's first address line, or the name when that line is empty.
    r->payee =
        AddAt(employee ? (employee->addr[0].isEmpty() ? employee->name : employee->addr[0]) : QString(), pool,
              &offset);
    for (size_t i = 0; i < 5; ++i)
        r->addr[i] = AddAt(t.addr[i], pool, &offset);
    const QString period = PayPeriodText(edit);
    const Prefs* prefs = PrefGetPref();
    // The pay period appears in one place only: in front of the memo, the two together cut to the
    // memo length, or in the account name field, with the memo left as it is.
    if (prefs && prefs->payPeriodInMemo()) {
        r->memo = AddAt(CutToCharacters(period + source.memo, kMemoChars), pool, &offset);
        r->acctname = AddAt(QString(), pool, &offset);
    } else {
        r->acctname = AddAt(period, pool, &offset);
        r->memo = AddAt(source.memo, pool, &offset);
    }
    r->msg = AddAt(QString(), pool, &offset);
    const Accnt* category = t.lastTarg >= 1 ? TransAccnt(connection, t.targs[1].accnt) : nullptr;
    r->catclass = AddAt(category ? category->name : QString(), pool, &offset);
    return r;
}

// Prints the check form first and the stub rows after it, and stops at the first form that fails.
// The caller must already have started the print job.
bool PrintPayCheck(TFConnection& connection, TEditType& edit, int32_t* printed) {
    const Target* source = edit.newT && edit.newT->lastTarg >= 0 ? &edit.newT->targs[0] : nullptr;
    const Name* employee = source && source->name ? TransName(connection, source->name) : nullptr;
    TFPEmpType payroll;
    if (source)
        TFPReadEmpData(connection, payroll, source->name);
    const QStringList column = employee ? PayStubFreeText(edit, *employee, payroll) : QStringList();
    std::unique_ptr<CHECK1_INFO> check = MakePayCheckRecord(connection, edit);
    // Having a record also proves that the transaction has a source target, so source can be
    // dereferenced further down.
    if (!check)
        return false;
    bool ok = PR_PrintForm(check.get(), kStampNone) == 1;
    // The number is read back after the form has been printed and is handed over even when
    // printing failed; it is left untouched when no record could be made.
    if (printed)
        *printed = check->seqno;
    // A batch keeps its first number for the confirmation.
    if (ok && gPrintMgr && !gPrintMgr->batchJob)
        gPrintMgr->checkNoForConfirmation = check->seqno;
    check->data.reset();
    if (!ok)
        return false;
    const std::vector<PayStubEntry> entries =
        PayStubEntries(connection, edit, GetYTDList(connection, source->name, edit.newT->date));
    // The longer side decides: 6 entries beside 9 text lines give 9 rows, the last 3 without
    // amounts or item text.
    const size_t rows = std::max(entries.size(), size_t(column.size()));
    PAY_CHECK_DETAIL line;
    line.tag = kTagPayCheckDetail;
    for (size_t r = 0; r < rows && ok; ++r) {
        // Each row gets a new pool, which is why the offset starts again at 0.
        line.data = std::make_shared<PrintTextBuffer>(kLinePool);
        uint16_t offset = 0;
        const PayStubEntry* e = r < entries.size() ? &entries[r] : nullptr;
        line.amt0 = stubValue(e ? e->amount : BalType());
        line.amt1 = stubValue(e ? e->yearToDate : BalType());
        line.cols[0] =
            AddAt(r < size_t(column.size()) ? column[qsizetype(r)] : QString(), *line.data, &offset);
        line.cols[1] = AddAt(e ? PayStubItemText(*e) : QString(), *line.data, &offset);
        ok = PR_PrintForm(&line, kStampNone) == 1;
    }
    return ok;
}

// Takes the record number of one line of the transaction and looks up the transaction it belongs
// to; a result of 0 means none was found and nothing is printed.
bool PrintPayCheckRec(TFConnection& connection, uint32_t lineRecNum, int32_t* printed) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    const uint32_t master = TargNumToMasterNum(connection, lineRecNum);
    if (!edit || master == 0 || !FillTEditBuffer(connection, master, *edit, 1, false))
        return false;
    return PrintPayCheck(connection, *edit, printed);
}

bool PrintOnePaycheck(TFConnection& connection, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    const Target& source = edit.newT->targs[0];
    PrintSavedCheckState() = {source.document, source.toPrint, edit.newT->date};
    NAMED_FORM_INFO info;
    info.tag = kTagPayCheck;
    // The print panel asks no first number: a paycheck printed alone takes the account's next one.
    info.seqno = int32_t(ExtractDocumentNum(GetNextDoc(connection, source.accnt, false)));
    PrintSetupJobInfo(&info, 0);
    // Cleared before the job so that a number from an earlier one does not linger; PrintPayCheck
    // sets it again once the check form succeeds outside a batch.
    if (gPrintMgr)
        gPrintMgr->checkNoForConfirmation = 0;
    // Results from 0xFFFD upwards count as a failed start, and the job is then not ended either.
    if (PR_StartPrintJob(kPrinterNumChecks, &info, true) >= 0xFFFD)
        return false;
    const bool ok = PrintPayCheck(connection, edit, nullptr);
    // The job is closed whether or not the paycheck printed, and is told which it was.
    PR_EndPrintJob(ok, nullptr);
    return ok;
}

// Has to run before the printing code calls these hooks. The first prints within a job its caller
// runs; the other two go through PrintOnePaycheck, which runs a job of its own.
void InstallPaycheckBatchPrinting() {
    PrintPayCheckRecHook() = [](TFConnection& connection, uint32_t line, int32_t* printed) {
        return PrintPayCheckRec(connection, line, printed);
    };
    PurchPrintHooks().printPaycheck = [](TFConnection& connection, TEditType& edit) {
        return PrintOnePaycheck(connection, edit);
    };
    // Printed or previewed from its window, a paycheck is the paycheck the batch prints.
    PrintOnePaycheckHook() = [](TFConnection& connection, TEditType& edit) {
        return PrintOnePaycheck(connection, edit);
    };
}
