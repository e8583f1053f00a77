/*
 * Turns a deposit into a bank deposit slip or a summary list, and decides beforehand whether the
 * slip can show it. InstallDepositPrinting hands the three entry points, asking, validating and
 * printing, to the deposit window. The slip path copies the deposit into a CPrintDepSlip, which
 * yields single fields and table rows, while the summary path reads rows from the transaction as
 * the list printer asks for them. The dialog's two check boxes reach the slip only through the
 * preferences, so they must be stored before the slip's fields are built. Both printer paths also
 * share the global gPrintMgr.
 */
#include "sales/payments/DepositPrint.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "prefs/ProgPrefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintRecords.h"
#include "sales/payments/Deposit.h"
#include "sales/payments/DepositForm.h"
#include "transactions/engine/TransType.h"

#include <QtEndian>

namespace {

// One string list with two uses: entries 3 and 4 are the method names that mark a check and cash,
// the others used here are headings and labels.
constexpr uint16_t kPayMethNames = 6725;
constexpr int16_t kFooterLabels = 10400;
constexpr int16_t kDepositForm = 23001;
constexpr int16_t kSlipAndSummaryItem = 2325, kSummaryItem = 2326, kIncludeCashItem = 2327,
                  kCheckNumsItem = 2328;
constexpr int16_t kSummaryList = 15510;
// Shared by the validation, which refuses a longer list, and by SlipFields, which stops at it; the
// two must agree.
constexpr int kMostChecks = 18;

BalType zero() {
    return DollarType(0, 0, true);
}

// Payment lines carry the opposite sign to what is printed, so a line of -50.00 shows as 50.00. An
// empty amount becomes a real zero instead of going through BalNegate.
BalType negated(const BalType& b) {
    return b.IsEmpty() ? zero() : BalNegate(b);
}

QString moneyText(const BalType& b) {
    return Money2NSString(b.IsEmpty() ? zero() : b, 0);
}

// A method without a name matches nothing, so such a line counts as neither cash nor check even if
// the string entry were empty too.
bool isMethod(int16_t payMeth, uint16_t entry) {
    const QString name = DepositPayMethodName(payMeth);
    return !name.isEmpty() && name.compare(GetIndNSString(kPayMethNames, entry), Qt::CaseInsensitive) == 0;
}
bool isCheck(const Target& l) {
    return isMethod(l.payMeth, 3);
}
bool isCash(const Target& l) {
    return isMethod(l.payMeth, 4);
}

QString cut(const QString& text, int characters) {
    return text.left(characters);
}

// Zero or a negative number means no name and gives empty text without a list lookup.
QString nameText(int16_t name) {
    EdListType* list = name > 0 ? EdListTypeToList(kNamesListID) : nullptr;
    return list ? EdListOwnName(list, name, 1, 0) : QString();
}

QString accountName(int16_t accnt) {
    EdListType* list = accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    return list ? EdListOwnName(list, accnt, 1, 0) : QString();
}

QString heading(const QString& account, DateType date) {
    return StringExt::stringFromParamString(GetIndNSString(kPayMethNames, 1),
                                            {account, DateToNSString(date)});
}

void refuse(int16_t index, QObject* window) {
    WarnMsg(2000, index, window);
}

} // namespace

// Returns indexes into targs, not copies. Counting starts at 1 because slot 0 holds the deposit's
// own account and total.
std::vector<int16_t> DepositUsedLines(const TransType& t) {
    std::vector<int16_t> out;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& l = t.targs[size_t(i)];
        // The one special line (cash back or card fee) shows in its own field, never as a payment.
        if (TargIsBlank(t, i) || l.isLCB || l.isCCFee)
            continue;
        out.push_back(i);
    }
    return out;
}

// Each output pointer may be null. Lines paid by another method are left out of both totals. Lines
// of -20 cash, -30 check and -50 check give cash 20 with count 1 and checks 80 with count 2.
void ComputeCashAndCheckTotal(const TransType& t, BalType* cashTotal, int* cashCount, BalType* checkTotal,
                              int* checkCount) {
    BalType cash = zero(), checks = zero();
    int nCash = 0, nChecks = 0;
    for (int16_t i : DepositUsedLines(t)) {
        const Target& l = t.targs[size_t(i)];
        if (isCash(l)) {
            cash += negated(l.amount);
            ++nCash;
        } else if (isCheck(l)) {
            checks += negated(l.amount);
            ++nChecks;
        }
    }
    if (cashTotal)
        *cashTotal = cash;
    if (checkTotal)
        *checkTotal = checks;
    if (cashCount)
        *cashCount = nCash;
    if (checkCount)
        *checkCount = nChecks;
}

// The tests run in a fixed order and the first that fails ends the call, so the user sees at most
// one message.
bool ValidateDepositForPrint(const TransType& t, int16_t choice, bool* openPayments, QObject* window) {
    // Cleared before any return, so the caller can read it after every outcome.
    if (openPayments)
        *openPayments = false;
    if (t.lastTarg < 0)
        return false;
    // IsEmpty is tested first, and a zero total passes whatever its sign.
    if (!t.targs[0].amount.IsEmpty() && t.targs[0].amount.IsNegative() && IsNonZero(t.targs[0].amount)) {
        refuse(902, window);
        return false;
    }
    // The summary is a plain list that can show any payment method and any number of checks, so
    // the rules below concern the slip alone.
    if (choice == kDepositSummaryOnly)
        return true;
    const std::vector<int16_t> used = DepositUsedLines(t);
    // One line of another method refuses the whole deposit, because the slip's own fields have
    // room for cash and checks only.
    for (int16_t i : used)
        if (!isCash(t.targs[size_t(i)]) && !isCheck(t.targs[size_t(i)])) {
            refuse(906, window);
            return false;
        }
    BalType cash, checks;
    int nCash = 0, nChecks = 0;
    ComputeCashAndCheckTotal(t, &cash, &nCash, &checks, &nChecks);
    // Cash is judged by its total, since the slip shows a single cash amount: cash lines of 50 and
    // -20 pass as 30.
    if (cash.IsNegative() && IsNonZero(cash)) {
        refuse(905, window);
        return false;
    }
    // Checks are judged one by one because each prints in a field of its own; a check of -20 is
    // refused even when the check total is positive.
    for (int16_t i : used) {
        const BalType a = negated(t.targs[size_t(i)].amount);
        if (isCheck(t.targs[size_t(i)]) && a.IsNegative() && IsNonZero(a)) {
            refuse(903, window);
            return false;
        }
    }
    // Exactly 18 checks pass and 19 do not.
    if (nChecks > kMostChecks) {
        AlertRequest r;
        r.kind = 2;
        r.message = GetIndNSString(2000, 904).arg(kMostChecks);
        r.informativeText = QStringLiteral("Click Open Payments to Deposit to select fewer checks.");
        r.hasInformativeText = true;
        r.buttons = {QStringLiteral("OK"), QStringLiteral("Open Payments to Deposit")};
        r.sheetParent = window;
        const AlertResponse answer = TFAlertPresenter().present(r);
        // The second button is reported as 2. Either answer still refuses the print; the caller
        // acts on the flag.
        if (openPayments)
            *openPayments = answer.button == 2;
        return false;
    }
    return true;
}

namespace {

// The values the form edits in place. printChoice is 1 for slip and summary, 0 for the summary
// alone; the defaults count only when there are no preferences.
struct DepositChoice {
    int16_t printChoice = 1;
    bool includeCash = true;
    bool printCheckNums = true;
};

// The two boxes affect only the slip, so they are turned off while the summary alone is chosen.
void enableBoxes(FormWinType* form, bool on) {
    for (int16_t id : {kIncludeCashItem, kCheckNumsItem}) {
        if (!FormWinValidObjID(form, id))
            continue;
        if (on)
            FormWinEnableObj(form, id);
        else
            FormWinDisableObj(form, id);
    }
}

} // namespace

int16_t DepositAskWhichOutput(QObject* window) {
    Prefs* prefs = PrefGetPref();
    DepositChoice c;
    if (prefs) {
        c.printChoice = prefs->printDepositSlip() ? 1 : 0;
        c.includeCash = prefs->PDSIncludeCash();
        c.printCheckNums = prefs->PDSPrintCheckNums();
    }
    // Two binders share printChoice, so the two output choices edit one value; the two check boxes
    // have a field each.
    FormBuildArgs args;
    args.tag(24).binder(
        FODataBinder::dataBinderWithData(&DepositChoice::printChoice, QStringLiteral("printChoice")));
    args.tag(24).binder(
        FODataBinder::dataBinderWithData(&DepositChoice::printChoice, QStringLiteral("printChoice")));
    args.tag(6).binder(
        FODataBinder::dataBinderWithData(&DepositChoice::includeCash, QStringLiteral("includeCash")));
    args.tag(6).binder(
        FODataBinder::dataBinderWithData(&DepositChoice::printCheckNums, QStringLiteral("printCheckNums")));
    int32_t result = 0;
    // Read before the form opens, so that the boxes start out matching the stored choice; later
    // changes go by the id of the item that changed.
    const bool slipAtStart = c.printChoice == 1;
    const FormWinProc proc = [slipAtStart](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord,
                                           FormWord, FormWord) -> FormWord {
        if (message == kFWRunning)
            enableBoxes(form, slipAtStart);
        else if (message == kFMObjChanged && (id == kSlipAndSummaryItem || id == kSummaryItem))
            enableBoxes(form, id == kSlipAndSummaryItem);
        return 0;
    };
    // c and result are locals handed over by address and read right below, so this call has to
    // last until the form has closed.
    FormWinCreate(nullptr, kDepositForm, proc, FormDataRef::of(&c), 0, window, 0, 0, &c, true, &result,
                  std::move(args));
    if (prefs) {
        // SlipFields reads the box settings from these preferences, not from the return value.
        prefs->setPrintDepositSlip(c.printChoice == 1);
        prefs->setPDSIncludeCash(c.includeCash);
        prefs->setPDSPrintCheckNums(c.printCheckNums);
        ProgPref2Disk(*prefs);
    }
    // Any result other than the OK button counts as cancelled.
    return result == kOKButtonID ? int16_t(c.printChoice == 1 ? 1 : 0) : int16_t(kDepositCancelled);
}

// ---- The slip

CPrintDepSlip::CPrintDepSlip(const TransType* deposit) {
    // Set ahead of the deposit test, because a slip built without a deposit must still identify
    // its form.
    mResID = 13207;
    mDocTag = 28;
    mSubDoc = 5;
    mPrinterKind = 14;
    mJobFormName = 58;
    mOrientation = 1;
    mFormFlag = true;
    mPointerLineScale = 3000;
    mHeadings = 2;
    mLines = 2;
    mCashTotal = mCheckTotal = mCashBack = mDepositTotal = zero();
    if (!deposit || deposit->lastTarg < 0)
        return;
    const TransType& t = *deposit;
    BalType payments, cashBack, fees;
    DepositComputeTotals(t, payments, cashBack, fees);
    // The slip has one place for both deductions. Fees take it only when there is no cash back:
    // cash back 0 and fees 3 show 3, cash back 10 and fees 3 show 10.
    mCashBack = IsZero(cashBack) && IsNonZero(fees) ? fees : cashBack;
    // The number of cash lines is not needed, as all cash counts as one item on the slip.
    ComputeCashAndCheckTotal(t, &mCashTotal, nullptr, &mCheckTotal, &mCheckCount);
    mDepositTotal = t.targs[0].amount.IsEmpty() ? zero() : t.targs[0].amount;
    mDepositDate = t.date;
    mAccountName = accountName(t.targs[0].accnt);
    // Texts and amounts are copied, so the slip keeps no pointer to the deposit.
    for (int16_t i : DepositUsedLines(t)) {
        const Target& l = t.targs[size_t(i)];
        mItems.push_back({cut(l.document, 11), DepositPayMethodName(l.payMeth), nameText(l.name),
                          cut(l.memo, 99), negated(l.amount)});
    }
}

// Checks fill pairs of fields, number then amount, in line order: the third check (k = 2) goes to
// fields 13 and 14. Cash items do not advance k.
std::vector<CPrintDepSlip::FieldValue> CPrintDepSlip::SlipFields() const {
    std::vector<FieldValue> out;
    out.push_back({2, DateToNSString(mDepositDate)});
    out.push_back({5, moneyText(mCashTotal)});
    const Prefs* prefs = PrefGetPref();
    // Without preferences the check numbers are printed and cash is not added to the item count.
    const bool numbers = !prefs || prefs->PDSPrintCheckNums();
    const bool withCash = prefs && prefs->PDSIncludeCash() && IsGTZero(mCashTotal);
    int k = 0;
    for (const DepositSlipItemType& item : mItems) {
        if (item.paymentMethod.compare(GetIndNSString(kPayMethNames, 3), Qt::CaseInsensitive) != 0)
            continue;
        // The last pair, k = 17, is fields 43 and 44. One more would reach 45 and 46, which the
        // table's cells use.
        if (k >= kMostChecks)
            break;
        // Leaving out the number does not shift the amounts, since each keeps its own field.
        if (numbers)
            out.push_back({int16_t(9 + 2 * k), item.checkNumber});
        out.push_back({int16_t(10 + 2 * k), moneyText(item.amount)});
        ++k;
    }
    // Printed with at least two digits: three checks plus cash give "04", however many cash lines
    // there are.
    out.push_back({3, QString::asprintf("%2.2d", mCheckCount + (withCash ? 1 : 0))});
    out.push_back({7, QStringLiteral("$") + moneyText(mDepositTotal)});
    // The subtotal before cash back: cash 20 and checks 80 print 100, and cash back of 10 follows
    // in field 4 as a negative amount.
    out.push_back({6, moneyText(mCashTotal + mCheckTotal)});
    out.push_back({4, moneyText(negated(mCashBack))});
    // The day of printing, as opposed to the deposit's own date in field 2.
    out.push_back({53, DateToNSString(GetSystemDate())});
    out.push_back({54, heading(mAccountName, mDepositDate)});
    return out;
}

// PrintTableData finds the footer by position, so its order and length matter. With three items,
// rows 3, 5 and 7 are blank, 4 is the subtotal, 6 the cash back and 8 the total.
std::vector<std::array<QString, 5>> CPrintDepSlip::TableRows() const {
    std::vector<std::array<QString, 5>> rows;
    for (const DepositSlipItemType& i : mItems)
        rows.push_back({i.checkNumber, i.paymentMethod, i.receivedFrom, i.memo, moneyText(i.amount)});
    const auto label = [](int16_t n) { return GetIndNSString(kFooterLabels, uint16_t(n)); };
    rows.push_back({});
    rows.push_back({QString(), QString(), QString(), label(31), moneyText(mCashTotal + mCheckTotal)});
    rows.push_back({});
    rows.push_back({QString(), QString(), QString(), label(30), moneyText(negated(mCashBack))});
    rows.push_back({});
    rows.push_back({QString(), QString(), QString(), label(32), moneyText(mDepositTotal)});
    return rows;
}

int CPrintDepSlip::BuildFieldDataToPrint(QByteArray& values, TEditType*) {
    std::vector<std::pair<uint16_t, QString>> items;
    for (const FieldValue& f : SlipFields())
        items.emplace_back(uint16_t(f.field), f.text);
    // The return value must be the number of pairs packed into values, so both come from the same
    // vector.
    values = PackTexts(items);
    return int(items.size());
}

bool CPrintDepSlip::PrintTableData(QByteArray&, TEditType*, CUSTOM_FORM_INFO& info) {
    info.tableNum = 1;
    // Holds for the whole loop and is cleared after it. The loop's early exit is a break, not a
    // return, so that the flags below are still reset.
    gPrintMgr->printingTableData = true;
    gPrintMgr->lastTableItem = false;
    bool ok = true;
    const std::vector<std::array<QString, 5>> rows = TableRows();
    const size_t items = mItems.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::pair<uint16_t, QString>> cells;
        // Column c prints in field 45 + c, so the memo column, which also carries the footer
        // labels, is 48. Empty cells are left out.
        for (int c = 0; c < 5; ++c)
            if (!rows[r][size_t(c)].isEmpty())
                cells.emplace_back(uint16_t(45 + c), rows[r][size_t(c)]);
        // A blank footer row still needs one cell to be printed as a line, so it gets a single
        // space.
        if (cells.empty())
            cells.emplace_back(uint16_t(48), QStringLiteral(" "));
        CUSTOM_FORM_INFO row;
        row.tag = kTagLineItem;
        row.verNum = 1;
        row.seqno = 1001;
        row.subDoc = info.subDoc;
        row.tableNum = 1;
        row.numData = int32_t(cells.size());
        row.data = std::make_shared<PrintTextBuffer>();
        row.data->setBytes(PackTexts(cells));
        // A failed payment row stops the payment rows; the footer prints whatever happened.
        if (r < items && !ok)
            continue;
        const bool printed = PR_PrintForm(&row, kStampNone) == 1;
        // Only payment rows decide the return value. A failed subtotal or cash-back row, 4 or 6
        // with three items, ends the loop but leaves ok as it was.
        if (r < items)
            ok = ok && printed;
        else if (!printed && (r == items + 1 || r == items + 3))
            break;
    }
    gPrintMgr->printingTableData = false;
    gPrintMgr->lastTableItem = true;
    return ok;
}

// ---- The summary

PListText DepositPrintProc(const TransType& t, int16_t kind, int32_t row, PListItemAttr* attr) {
    if (t.lastTarg < 0)
        return std::nullopt;
    const int16_t lcb = DepositGetLCBTarg(t);
    // The number of rows that stand for transaction lines; the special line is taken out because
    // the footer shows it.
    const int32_t m = t.lastTarg - (lcb > 0 ? 1 : 0);
    if (kind == kPListMsgOpening)
        return row == 0 ? PListText(PListJoin({heading(accountName(t.targs[0].accnt), t.date)}))
                        : std::nullopt;
    if (kind != kPListMsgLine || !attr)
        return std::nullopt;
    BalType payments, cashBack, fees;
    DepositComputeTotals(t, payments, cashBack, fees);
    if (row >= 0 && row < m) {
        const int16_t i = int16_t(row + 1 + (lcb > 0 && row + 1 >= lcb ? 1 : 0));
        const Target& l = t.targs[size_t(i)];
        // A blank line is skipped rather than ending the list, so row numbers stay in step with
        // the lines.
        if (l.isLCB || TargIsBlank(t, i)) {
            attr->special = kPListSpecialSkip;
            return std::nullopt;
        }
        attr->formatRef = 101;
        return PListJoin({l.document, DepositPayMethodName(l.payMeth), nameText(l.name), l.memo,
                          moneyText(negated(l.amount))});
    }
    // The footer follows the payments: with m = 4, rows 4 and 6 are blank, 5 is the deduction, 7
    // the total, and row 8 ends the list.
    if (row == m || row == m + 2) {
        attr->special = kPListSpecialBlank;
        return std::nullopt;
    }
    if (row == m + 1) {
        attr->formatRef = 103;
        attr->style = 1;
        // When all payments are by card the row shows the fees under label 6, otherwise the cash
        // back under label 5.
        const bool cards = AllCCPayMethods(t);
        // Shown as the amount taken off ("Less ..."), as the slip shows it.
        return PListJoin(
            {GetIndNSString(kPayMethNames, cards ? 6 : 5), moneyText(negated(cards ? fees : cashBack))});
    }
    if (row == m + 3) {
        attr->formatRef = 102;
        attr->style = 1;
        return PListJoin({GetIndNSString(kPayMethNames, 2), moneyText(t.targs[0].amount)});
    }
    attr->special = kPListSpecialEnd;
    return std::nullopt;
}

bool PrintDepositSummary(const TransType& t, const std::optional<PListDestination>& destination) {
    const int16_t lcb = DepositGetLCBTarg(t);
    // The same line count as m in DepositPrintProc plus its four footer rows; a change to the
    // footer there must be made here too.
    const int32_t rows = t.lastTarg - (lcb > 0 ? 1 : 0) + 4;
    // Holds the transaction by reference, so it is usable only during this call.
    const PListProc proc = [&t](int16_t mode, int32_t index, PListItemAttr* attr) {
        return DepositPrintProc(t, mode, index, attr);
    };
    return PListResPrint(kSummaryList, proc, rows, 0, QStringLiteral("Deposit Summary"), destination);
}

// ---- The deposit window's commands

namespace {

TransType withoutBlankLines(const TransType& t) {
    TransType copy = t;
    int16_t kept = 0;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (!TargIsBlank(t, i))
            copy.targs[size_t(++kept)] = t.targs[size_t(i)];
    copy.lastTarg = kept;
    return copy;
}

// Destination 0 the printer, 1 a PDF for e-mail, 2 the summary to a text file the user chooses.
bool printDeposit(const TransType& deposit, int16_t output, uint32_t destination, QObject* window) {
    // The text file needs no print manager, and blank lines may stay because DepositPrintProc
    // skips them. Cancelling the file choice returns false.
    if (destination == 2) {
        const std::optional<QString> file = PListChooseTextFile(QStringLiteral("Deposit Summary"));
        if (!file)
            return false;
        return PrintDepositSummary(deposit, PListDestination{PListDestKind::TextFile, *file});
    }
    // Has to come before the first use of gPrintMgr below.
    InitTFPrintMgr();
    gPrintMgr->printDestination = destination == 1 ? 1 : 0;
    const TransType t = withoutBlankLines(deposit);
    if (output == kDepositSummaryOnly) {
        gPrintMgr->printMode = 9;
        return PrintDepositSummary(t);
    }
    gPrintMgr->printMode = 10;
    std::unique_ptr<PrintEngineView> view =
        PrintEngineView::create(10, destination == 1 ? kPrintDestEmailPdf : kPrintDestPrinter);
    if (!view)
        return false;
    PrintJobNames names;
    names.windowTitle = QStringLiteral("Make Deposits");
    view->setNames(names);
    // The slip is built when the view does its work. t is captured by reference, which holds
    // because run is called before this function returns.
    view->setWork([&t] {
        CPrintDepSlip slip(&t);
        slip.PrintForm(nullptr);
    });
    const PrintDisposition done = view->run(window);
    // Any other outcome, or a view that could not be created, is reported as not printed.
    return done == PrintDisposition::Spooled || done == PrintDisposition::SavedPdf;
}

} // namespace

void InstallDepositPrinting() {
    DepositPrinters& printers = DepositPrinting();
    printers.askWhichOutput = [](TFWindowRef window) { return DepositAskWhichOutput(window); };
    // Validates a compacted copy, so the caller's deposit is left unchanged. No window is passed
    // on, so the warnings get none.
    printers.validate = [](TransType& deposit, int16_t output, bool* openPayments) {
        return ValidateDepositForPrint(withoutBlankLines(deposit), output, openPayments);
    };
    printers.print = [](FormWinType* form, TEditType& edit, int16_t output, uint32_t destination) {
        // Without a transaction nothing is printed and the result is false.
        return edit.newT && printDeposit(*edit.newT, output, destination, FormWinGetWindow(form));
    };
}
