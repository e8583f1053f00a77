/*
 * Turns a transaction's edit buffer into one check form followed by voucher forms, and hands them
 * one by one to the print engine. Target 0 of the buffer is the source line with the bank account,
 * payee, number and amount; the targets after it are the detail lines. PrintOneCheck opens and
 * closes a job around PrintCheck, while PrintCheck and PrintCheckRec print into a job that is
 * already open. The remaining functions write results to the store: printed marks on credit links,
 * the account's last number, and lines to be printed again. The print manager, the saved check
 * state and the paycheck hook are shared across calls.
 */
#include "printing/checks/CheckPrinting.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/EmailForms.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

constexpr qsizetype kCheckPool = 1000;
constexpr qsizetype kLinePool = 300;
// Limit for the item texts of voucher column 0; account and pay item names are returned uncut.
constexpr int kVoucherColumnChars = 209;
constexpr int16_t kViewBillPayment = 14;
constexpr int16_t kViewPaycheck = 20;
constexpr int16_t kViewLiabilityCheck = 21;
constexpr int16_t kNameVendor = 1;
constexpr int16_t kNameEmployee = 2;
const QString kLinks = QStringLiteral("links");

QString withoutPeriods(QString text) {
    return text.remove(QLatin1Char('.'));
}

// lastTarg is the highest index, not a count: 0 means the source line alone, and a negative value
// means no lines, which gives null. The pointer leads into the buffer and is good only as long as
// its targets stay in place.
const Target* sourceOf(const TEditType& edit) {
    return edit.newT && edit.newT->lastTarg >= 0 ? &edit.newT->targs[0] : nullptr;
}

// Account 0 stands for no account and gives an empty text, as does an account that is not found.
QString accountName(TFConnection& connection, int16_t accnt) {
    const Accnt* a = accnt ? TransAccnt(connection, accnt) : nullptr;
    return a ? a->name : QString();
}

PR_VAL printValue(const BalType& amount) {
    return PeloraBalToPrintBal(amount, false);
}

// Takes the common header so that check and voucher records go the same way; an engine answer
// other than 1 counts as a failure.
bool printed(COMMON_FORM_HDR& record) {
    return PR_PrintForm(&record, kStampNone) == 1;
}

// One voucher line with its own pool.
bool printLine(const QString& col0, const QString& col1, const BalType& amount) {
    CHECK_DETAIL line;
    line.tag = kTagCheckDetail;
    line.data = std::make_shared<PrintTextBuffer>(kLinePool);
    uint16_t offset = 0;
    // A braced list is evaluated left to right, so column 0 enters the pool before column 1 and
    // the shared offset passes between the two calls in that order.
    line.cols = {AddAt(col0, *line.data, &offset), AddAt(col1, *line.data, &offset)};
    line.amt = printValue(amount);
    return printed(line);
}

// Starts at 1 because target 0 is the source line. Stops at the first form that fails; a
// transaction without detail lines succeeds with nothing printed.
bool printDetailLines(TFConnection& connection, const TEditType& edit) {
    const TransType& t = *edit.newT;
    bool ok = true;
    for (int16_t i = 1; i <= t.lastTarg && ok; ++i) {
        const Target& line = t.targs[size_t(i)];
        // The end-of-group line prints even when it is flagged not to.
        if (line.dontPrintTarg && TransItemType(connection, line.item) != kItemTypeEndOfGroup)
            continue;
        ok = printLine(CheckVoucherColumn0(connection, edit, i), line.memo, line.amount);
    }
    return ok;
}

// A link without an amount counts as zero, and the sign is dropped so that payment, discount and
// credit add up however they are stored.
BalType linkAmount(const Link& link) {
    return link.amount ? BalAbs(link.amount->bal()) : DollarType();
}

QString dateText(const DateType& date) {
    return DateToNSString(date);
}

struct PaidBill {
    TransType trans;
    std::shared_ptr<LinkList> credits;
};

// The bills a payment paid and the discounts it took: the voucher lists each bill with what settled it.
bool printBillPaymentVoucher(TFConnection& connection, uint32_t paymentMaster) {
    std::shared_ptr<LinkList> links;
    // One read brings both the payments and the discounts; the loop walks the payments and picks
    // out the discounts that share the bill's mOne. Without links the check simply has no voucher
    // lines.
    ReadLinksTrans2Trans(connection, paymentMaster, links, 0,
                         SetLinkTypeCritBits(1, {kLinkBillToCheck, kLinkBillDiscount}));
    if (!links)
        return true;
    for (const std::shared_ptr<Link>& paid : *links) {
        if (paid->type != kLinkBillToCheck)
            continue;
        PaidBill bill;
        if (ReadTrans(connection, paid->mOne, bill.trans, false) != 1 || bill.trans.lastTarg < 0)
            return false;
        ReadLinksTrans2Trans(connection, paid->mOne, bill.credits, 0,
                             SetLinkTypeCritBits(1, {kLinkBillToCredit}));
        const Target& source = bill.trans.targs[0];
        // These pointers lead into the link lists, which stay alive for as long as the pointers
        // are used.
        std::vector<const Link*> discounts, credits;
        for (const std::shared_ptr<Link>& d : *links)
            if (d->type == kLinkBillDiscount && d->mOne == paid->mOne)
                discounts.push_back(d.get());
        // Credits already marked as printed are neither listed nor added to the bill's amount.
        if (bill.credits)
            for (const std::shared_ptr<Link>& c : *bill.credits)
                if (!c->billCredPrinted)
                    credits.push_back(c.get());
        // The bill line shows everything that settled it: 80 paid, a discount of 5 and a credit of
        // 15 give 100. The discount and credit lines below it keep the sign their links are stored
        // with.
        BalType amount = linkAmount(*paid);
        for (const Link* l : discounts)
            amount = BalAdd(amount, linkAmount(*l));
        for (const Link* l : credits)
            amount = BalAdd(amount, linkAmount(*l));
        const QString billDate = dateText(source.date);
        if (!printLine(billDate, QStringLiteral("Bill #%1").arg(source.document), amount))
            return false;
        for (const Link* l : discounts)
            if (!printLine(billDate, QStringLiteral(" Discount applied to bill #%1").arg(source.document),
                           l->amount ? l->amount->bal() : DollarType()))
                return false;
        for (const Link* l : credits) {
            Master credit;
            // A credit that cannot be read still gets its line, with date and number left empty,
            // since the amount comes from the link.
            const bool read = MasterForRecNum(connection, l->mOne, credit, true);
            if (!printLine(read ? dateText(credit.date) : QString(),
                           QStringLiteral(" Credit #%1 applied to bill #%2")
                               .arg(read ? credit.sourceDoc : QString(), source.document),
                           l->amount ? l->amount->bal() : DollarType()))
                return false;
        }
    }
    return true;
}

// Both halves of each stored link of the credit to the bills.
bool markCredit(TFConnection& connection, uint32_t creditMaster, bool printedFlag) {
    LinkList stored;
    ReadLinksTarg2Trans(connection, creditMaster, stored, SetLinkTypeCritBits(1, {kLinkBillToCredit}));
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    for (const std::shared_ptr<Link>& l : stored) {
        // The link's own half must exist, but a sibling that is not found is passed over. The
        // commit is left to MarkBillCreditLinks, which does it once for all credits.
        store::ObjectPtr half = store::TFCoreDataAccessHelper::moForTableID(kLinks, l->recNum, *context);
        if (!half)
            return false;
        half->setValue(u"billCredPrinted", printedFlag);
        if (store::ObjectPtr mirror =
                store::TFCoreDataAccessHelper::moForTableID(kLinks, int32_t(l->sibling), *context))
            mirror->setValue(u"billCredPrinted", printedFlag);
    }
    return true;
}

} // namespace

// One state for the whole process, overwritten by each check PrintOneCheck prints itself, so it
// has to be read before the next one. Checks printed through PrintCheckRec leave it alone.
SavedCheckState& PrintSavedCheckState() {
    static SavedCheckState state;
    return state;
}

QString PrintCheckPayeeText(const Name& name) {
    if (name.type == kNameVendor)
        return name.nameOnCheck.isEmpty() ? name.name : name.nameOnCheck;
    // Periods are removed just for the tests, and the returned text keeps them. An employee "J.
    // Smith" whose second address line is "J Smith" prints as "J. Smith", whatever the first line
    // says. A first line that is empty or holds nothing but periods falls back to the name.
    const QString n = withoutPeriods(name.name);
    const QString a0 = withoutPeriods(name.addr[0]);
    const QString a1 = withoutPeriods(name.addr[1]);
    if (name.type == kNameEmployee && !a1.isEmpty() && a1 == n)
        return name.name;
    return a0.isEmpty() ? name.name : name.addr[0];
}

// Gives null when the buffer has no source line; PrintCheck relies on this as its check of the
// buffer.
std::unique_ptr<CHECK1_INFO> MakeCheckRecord(TFConnection& connection, const TEditType& edit) {
    const Target* source = sourceOf(edit);
    if (!source)
        return nullptr;
    const TransType& t = *edit.newT;
    auto record = std::make_unique<CHECK1_INFO>();
    record->tag = kTagCheck;
    record->data = std::make_shared<PrintTextBuffer>(kCheckPool);
    PrintTextBuffer& pool = *record->data;
    uint16_t offset = 0;
    const Prefs* prefs = PrefGetPref();
    // The preference chooses today's date over the transaction's; without preferences the
    // transaction's date is used.
    record->date = PrintDateFromWord(
        PeloraDateToPrintDate(prefs && prefs->printedCheckDate() ? GetSystemDate() : t.date));
    // The source line holds the money leaving the account, so -250 there prints as 250.
    record->amt = printValue(BalNegate(source->amount));
    const Name* payee = source->name ? TransName(connection, source->name) : nullptr;
    record->payee = AddAt(payee ? PrintCheckPayeeText(*payee) : QString(), pool, &offset);
    for (size_t i = 0; i < 5; ++i)
        record->addr[i] = AddAt(t.addr[i], pool, &offset);
    record->memo = AddAt(source->memo, pool, &offset);
    record->msg = AddAt(QString(), pool, &offset);
    record->acctname = AddAt(accountName(connection, source->accnt), pool, &offset);
    // The first detail line alone supplies this account name, however many lines the check has.
    record->catclass =
        AddAt(t.lastTarg >= 1 ? accountName(connection, t.targs[1].accnt) : QString(), pool, &offset);
    return record;
}

// The buffer must hold a transaction and the index must lie within its targets; neither is tested
// here.
QString CheckVoucherColumn0(TFConnection& connection, const TEditType& edit, int16_t i) {
    const TransType& t = *edit.newT;
    const Target& line = t.targs[size_t(i)];
    // Comes before the preference test, so a liability check names its pay items even when full
    // vouchers are off.
    if (edit.view == kViewLiabilityCheck && line.payItem != 0) {
        EdListType* payItems = EdListTypeToList(kPayItemsListID);
        return payItems ? EdListOwnName(payItems, line.payItem) : QString();
    }
    const Prefs* prefs = PrefGetPref();
    if (!prefs || !prefs->fullVoucher())
        return QString();
    if (i <= int16_t(t.numAccntTargs))
        return accountName(connection, line.accnt);
    if (!IsNonZero(line.quantity))
        return QString();
    const Item* item = line.item ? TransItem(connection, line.item) : nullptr;
    const QString name = item ? item->name : QString();
    const QString quantity = Money2NSString(line.quantity, 0);
    // A group shows its name and quantity, as in "Kit (3)"; other items add the currency and unit
    // price after an @. The limit applies to the joined text, so a long name leaves less room for
    // the figures.
    if (TransItemType(connection, line.item) == kItemTypeGroup)
        return CutToCharacters(name + QStringLiteral(" (%1)").arg(quantity), kVoucherColumnChars);
    const SystemMetrics* metrics = TFGetSystemMets();
    const QString currency = metrics ? metrics->currency() : QString();
    return CutToCharacters(
        name + QStringLiteral(" (%1@%2%3)").arg(quantity, currency, Money2NSString(line.unitPrice, 0)),
        kVoucherColumnChars);
}

bool PrintCheck(TFConnection& connection, TEditType& edit, int32_t* printedNumber) {
    std::unique_ptr<CHECK1_INFO> check = MakeCheckRecord(connection, edit);
    if (!check)
        return false;
    const bool ok = printed(*check);
    // The number is read after the form was handed over, because the engine fills it in during
    // printing. The caller gets it even when the form failed.
    if (printedNumber)
        *printedNumber = check->seqno;
    // A batch keeps its first number for the confirmation.
    if (gPrintMgr && ok && !gPrintMgr->batchJob)
        gPrintMgr->checkNoForConfirmation = check->seqno;
    check->data.reset();
    if (!ok)
        return false;
    // A bill payment's voucher is built from its links, not from its detail lines. The source line
    // is known to exist here, since the check record was made from it.
    if (edit.view == kViewBillPayment)
        return printBillPaymentVoucher(connection, uint32_t(sourceOf(edit)->master));
    return printDetailLines(connection, edit);
}

bool PrintCheckRec(TFConnection& connection, uint32_t lineRecNum, int32_t* printedNumber) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    const uint32_t master = TargNumToMasterNum(connection, lineRecNum);
    if (!edit || master == 0 || !FillTEditBuffer(connection, master, *edit, 1, false))
        return false;
    return PrintCheck(connection, *edit, printedNumber);
}

// Empty until a printer is assigned through the reference; PrintOneCheck tests for that before
// calling it.
OnePaycheckPrinter& PrintOnePaycheckHook() {
    static OnePaycheckPrinter printer;
    return printer;
}

bool PrintOneCheck(TFConnection& connection, TEditType& edit) {
    const Target* source = sourceOf(edit);
    if (!source)
        return false;
    // The hook takes over the whole job, before the saved state or the job's number is touched.
    if (edit.view == kViewPaycheck && PrintOnePaycheckHook())
        return PrintOnePaycheckHook()(connection, edit);
    SavedCheckState& saved = PrintSavedCheckState();
    saved = {source->document, source->toPrint, edit.newT->date};
    NAMED_FORM_INFO info;
    info.tag = kTagCheck;
    // The number the check options show (the account's next one unless the user changed it).
    const int32_t chosen = gPrintMgr ? gPrintMgr->checkNoForConfirmation : 0;
    // A positive number from the print manager wins. With 0 and a next document of "1045", the job
    // starts at 1045.
    info.seqno =
        chosen > 0 ? chosen : int32_t(ExtractDocumentNum(GetNextDoc(connection, source->accnt, false)));
    PrintSetupJobInfo(&info, 0);
    if (gPrintMgr && gPrintMgr->printDestination == 1) {
        // The title is filled in on the caller's buffer and stays there after printing.
        if (edit.newT->invTitle.isEmpty())
            edit.newT->invTitle = QStringLiteral("Check");
        SetupEmailFieldNames(edit, false, 0);
    }
    const uint16_t started = PR_StartPrintJob(kPrinterNumChecks, &info, true);
    // The answers 0xFFFD to 0xFFFF mean that no job was started, so there is none to end.
    if (started >= 0xFFFD)
        return false;
    const bool ok = PrintCheck(connection, edit, nullptr);
    // Runs after a failed check too, so that the job does not stay open; the engine learns the
    // outcome from the first argument.
    PR_EndPrintJob(ok, nullptr);
    return ok;
}

bool MarkBillCreditLinks(TFConnection& connection, uint32_t lineRecNum, TEditType* edit, bool printedFlag) {
    // Keeps a buffer read here alive to the end of the function, as edit and source point into it.
    std::unique_ptr<TEditType> own;
    if (!edit) {
        own = NewTEditType();
        const uint32_t master = TargNumToMasterNum(connection, lineRecNum);
        if (!own || master == 0 || !FillTEditBuffer(connection, master, *own, 1, false))
            return false;
        edit = own.get();
    }
    const Target* source = sourceOf(*edit);
    if (!source)
        return false;
    std::shared_ptr<LinkList> bills;
    ReadLinksTrans2Trans(connection, uint32_t(source->master), bills, 0,
                         SetLinkTypeCritBits(1, {kLinkBillToCheck}));
    if (!bills)
        return true;
    std::vector<std::shared_ptr<Link>> credits;
    for (const std::shared_ptr<Link>& bill : *bills) {
        std::shared_ptr<LinkList> applied;
        ReadLinksTrans2Trans(connection, bill->mOne, applied, 0, SetLinkTypeCritBits(1, {kLinkBillToCredit}));
        if (applied)
            credits.insert(credits.end(), applied->begin(), applied->end());
    }
    // Links that already carry the wanted mark are skipped. A credit applied to two of the bills
    // comes up twice, and the second round sets the same value again.
    for (const std::shared_ptr<Link>& credit : credits)
        if (credit->billCredPrinted != printedFlag && !markCredit(connection, credit->mOne, printedFlag))
            return false;
    return !store::CommitPendingChanges(connection).isSet();
}

bool PrintComputeAccntFirstToPrintDate(TFConnection& connection, int16_t accnt, int32_t number) {
    // 0 means there is no number to record, which counts as success.
    if (number == 0)
        return true;
    Accnt* account = TransAccnt(connection, accnt);
    if (!account)
        return false;
    // Inside a caller's transaction the commit or rollback is the caller's, and true then means
    // just that the change was made.
    const bool outermost = connection.transactionNestingLevel() == 0;
    if (outermost)
        store::BeginTransaction(connection);
    account->lastPrintDoc = QString::number(number);
    TransAccntDirty(connection, accnt);
    if (!outermost)
        return true;
    if (TransEndStoreTransaction(connection, true))
        return true;
    connection.rollback();
    return false;
}

bool PrintRedoForms(TFConnection& connection, const QString& firstBad, const std::vector<RedoLine>& lines,
                    int32_t* lastGood, DateType* earliest, bool clearNumbers) {
    const QString bad = CutToCharacters(firstBad, 11);
    // "105" gives 104. "1" and a text that is no number leave lastGood as it was.
    if (const int32_t n = bad.toInt(); n - 1 > 0 && lastGood)
        *lastGood = n - 1;
    const qint64 marked =
        std::count_if(lines.begin(), lines.end(), [](const RedoLine& l) { return l.marked; });
    const WorkingScope working(true, marked, 1, AppServices::localizedString(QStringLiteral("WS_ITEMINUSE")));
    store::BeginTransaction(connection);
    bool reached = false;
    bool ok = true;
    for (const RedoLine& l : lines) {
        if (!l.marked || !ok)
            continue;
        Percent(1);
        TargChange change(connection, l.lineRecNum);
        Target& line = change.after;
        // The order of the list decides, not the size of the numbers. With 101 to 104 marked and
        // 103 as the first bad one, 103 and 104 are redone. If no marked line has that number,
        // nothing changes and the result can still be true.
        if (!reached && line.document != bad)
            continue;
        reached = true;
        line.toPrint = true;
        if (clearNumbers && !line.document.isEmpty())
            line.document.clear();
        // The bill payment voucher leaves out credits marked as printed, so the marks must go for
        // the reprint to list them.
        if (clearNumbers && line.view == kViewBillPayment)
            ok = MarkBillCreditLinks(connection, l.lineRecNum, nullptr, false);
        // A zero date means none seen yet; a date the caller passes in is kept if it is earlier
        // than the lines' dates.
        if (earliest && (earliest->IsZero() || line.date < *earliest))
            *earliest = line.date;
        // Comes after the credit marks, so a line whose marks could not be cleared is not saved.
        if (ok && change.after != change.before)
            ok = change.Save(connection);
    }
    // On failure the store is rolled back, but lastGood and earliest may already have been set.
    if (ok && TransEndStoreTransaction(connection, true))
        return true;
    if (ok)
        connection.rollback();
    else {
        TransEndStoreTransaction(connection, false);
        connection.rollback();
    }
    return false;
}
