/*
 * Settles which account a missing-checks report lists, then marks the breaks in its check numbers
 * by splitting the report's row. FinishMissingCheck takes the account from the filters, the preset
 * or the question and writes it into the criteria; MissingCheckWalk needs the row tree and the
 * main transaction list already filled. The preset is shared state, so a register has to set it
 * before it creates the report. The other functions build criteria for transaction forms and the
 * finance-charge window and hand them to CreateStdReport, and InstallMissingChecks puts these
 * entry points into the callers' hooks.
 */
#include "reports/kinds/MissingChecks.h"

#include "controls/FOEditTypefill.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "registers/RegWindows.h"
#include "reports/axes/OtherAxes.h"
#include "reports/axes/ReportToolbarEdit.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/StdReports.h"
#include "sales/other/FinChrg.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

namespace {

constexpr int16_t kCurrentAssetGroup = 19;
constexpr int16_t kDuplicateText = 43, kMissingText = 44;
constexpr uint8_t kLessThan = 1, kGreaterThan = 2, kEqual = 0;
constexpr size_t kMainList = 1;

int16_t& presetAccount() {
    static int16_t account = 0;
    return account;
}

const Accnt* accountOf(int16_t recNum) {
    return recNum > 0 ? ListAccnt(recNum) : nullptr;
}

// A position of 0 or less gives account 0, and the question then starts with no account filled in.
int16_t firstBankAccount() {
    const int32_t position = FindFirstAccnt(0, false);
    return position > 0 ? SortedIndexEntry(kAccntsListID, position) : int16_t(0);
}

constexpr int16_t kAccountForm = 5100;
constexpr int16_t kAccountObj = 5101;
constexpr int32_t kAccepted = 51;

struct AccountChoice {
    int16_t account = 0;
};

FormWord accountFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                         FormWord) {
    if (message == 0) {
        // Only accounts whose checks can be missing: bank, receivables and other current assets.
        FormWinSetObjFormat(form, kAccountObj, 1);
        if (auto* field = dynamic_cast<FOEditTypefill*>(FormWinGetObj(form, kAccountObj)))
            field->changeView(kCurrentAssetGroup);
    }
    return 0;
}

// Form 5100, preset with the account; true with the account chosen.
bool askOnTheForm(int16_t& account) {
    // The binder ties the form's account field to this local, so it has to live until
    // FormWinCreate is done with it.
    AccountChoice choice{account};
    FormBuildArgs args;
    args.tag(5).binder(FODataBinder::dataBinderWithData(&AccountChoice::account, QStringLiteral("hAccnt"), 0,
                                                        FormDataRef::of(&choice)));
    int32_t result = 0;
    FormWinCreate(nullptr, kAccountForm, &accountFormProc, FormDataRef::of(&choice), 0, nullptr, 0, 0,
                  &choice, true, &result, std::move(args));
    // The caller's account is overwritten only on result 51; any other result leaves it as it was
    // and counts as cancelled.
    if (result != kAccepted)
        return false;
    account = choice.account;
    return true;
}

} // namespace

MissingCheckServices& MissingCheckHooks() {
    static MissingCheckServices hooks;
    return hooks;
}

void RptSetMissingCheckAccount(int16_t account) {
    presetAccount() = account;
}

bool FinishMissingCheck(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    TCritEditType& crit = *report->critEdit;
    if (crit.accntCrit.crit != 0)
        return true; // the filters name the account
    int16_t account = presetAccount();
    const Accnt* preset = accountOf(account);
    // A preset that no longer names an account, or names one outside group 19, is dropped, and the
    // question is asked as if there had been no preset.
    if (account && (!preset || !DoAccntTypesMatch(preset->type, kCurrentAssetGroup)))
        account = 0;
    presetAccount() = 0; // it serves one report
    if (!account) {
        account = firstBankAccount();
        const MissingCheckServices& hooks = MissingCheckHooks();
        if (!hooks.askAccount || !hooks.askAccount(account))
            return false;
    }
    const Accnt* chosen = accountOf(account);
    if (!chosen)
        return false;
    crit.amountRule = chosen->type == 0                          ? kLessThan
                      : (chosen->type == 1 || chosen->type == 2) ? kGreaterThan
                                                                 : kEqual;
    // A filter value past the list's fixed choices stands for one record, and record 1 takes the
    // first of them. With 12 fixed choices, account 5 becomes 12 + 5 - 1 = 16.
    crit.accntCrit.crit = int16_t(EdListCritFixedCount(EdListTypeToList(kAccntsListID), 0) + account - 1);
    return true;
}

bool MissingCheckWalk(ReportDefType* report) {
    if (!report || !report->rowTree || report->rowTree->count() == 0)
        return false;
    NodeTreeType& rows = *report->rowTree;
    // Without a main list there is nothing to mark, which counts as success; only a missing or
    // empty row tree is a failure.
    TxList* list = report->txLists[kMainList].get();
    if (!list)
        return true;
    // The node's range is capped by the list's own count, so a node that claims more lines than
    // the list holds does not inflate the walk.
    const uint32_t count = std::min<uint32_t>(rows.nodes[0].txCount, list->count);
    const int32_t first = std::max<int32_t>(rows.nodes[0].firstTx, 0);
    std::vector<QString> numbers;
    numbers.reserve(count);
    // Lines before the node's first are passed over, and the read ends once count numbers are
    // collected. Only the first 11 characters of a number take part in the comparison.
    const TxListReadProc read = [&](Target& line, uint32_t index, const uint8_t*, void*, void*) {
        if (index >= uint32_t(first) && index < uint32_t(first) + count)
            numbers.push_back(line.document.left(11));
        return numbers.size() < count;
    };
    TxListRead(list, read, nullptr, nullptr);
    int32_t current = 0;
    bool split = false;
    // Each number is compared with the one before it, so the first never causes a split. For 101,
    // 102, 102, 105 the second 102 is marked as a duplicate and 105 as following a gap, since 103
    // was expected; the splits fall at first + 2 and first + 3.
    for (size_t i = 1; i < numbers.size(); ++i) {
        int16_t text = 0;
        if (numbers[i] == numbers[i - 1])
            text = kDuplicateText;
        else if (numbers[i] != IncrementDoc(numbers[i - 1], true))
            text = kMissingText;
        if (!text)
            continue;
        // The node returned by one split is the one the next split works on, so the breaks must be
        // handled in ascending order. A negative result means the split failed.
        current = SplitTxNode(&rows, current, text, first + int32_t(i));
        if (current < 0)
            return false;
        split = true;
    }
    if (!split)
        return true;
    // The new rows get their cells and the view its rows.
    report->cells.resize(size_t(rows.count()) * 9);
    // The tree keeps a raw pointer to the nodes and its own row count. Both are renewed after the
    // splits and before the view reallocates, or the view would work from the old rows.
    if (Tree* tree = report->tree.get()) {
        tree->rowNodes = rows.nodes.data();
        tree->rowCount = rows.count();
        if (tree->view)
            return RepViewReallocData(static_cast<Report*>(tree->view));
    }
    return true;
}

bool MakeFormReport(const TEditReportRequest& request) {
    if (!StdKindCanRun(request.report))
        return false;
    DateCritType dates;
    dates.code = request.dateRangeKind;
    dates.from = request.from;
    dates.to = request.to;
    // A new criteria record naming the one transaction.
    TCritEditType filters;
    // Equal bounds select one transaction number; a negative request is raised to 0 before the
    // unsigned conversion, which would otherwise turn it into a huge number.
    filters.transNumFrom = filters.transNumTo = uint32_t(std::max(request.transNum, 0));
    filters.dateRange = dates;
    // One transaction's history: its source line stands for it.
    if (request.oneTransaction)
        filters.srcFilter = 1;
    return CreateStdReport(request.report, request.dateRangeKind ? &dates : nullptr, &filters, false, nullptr,
                           false) != nullptr;
}

namespace {

// The collections report the finance-charge window asks for one customer.
void showCollections(const FinChrgReportAsk& ask) {
    constexpr uint8_t kNoFinanceCharges = 1;
    // The report as of the assessment date less the grace days, of the lines due a day or more before it:
    // the lines the window counts as overdue.
    DateCritType dates;
    dates.code = kDTCritCustom;
    dates.from = dates.to = ask.through;
    TCritEditType filters;
    // One entry of a list is chosen past the list's fixed choices.
    const auto single = [](int16_t listId, int16_t recNum) {
        // Same numbering as in FinishMissingCheck: record 1 is the first value after the fixed
        // choices.
        return int16_t(EdListCritFixedCount(EdListTypeToList(listId), 0) + recNum - 1);
    };
    filters.nameCrit.crit = single(kNamesListID, ask.customer);
    filters.accntCrit.crit = single(kAccntsListID, ask.account);
    filters.dateRange = dates;
    filters.agingDays = 1;
    filters.finChrgFilter = ask.chargeOnCharges ? 0 : kNoFinanceCharges;
    CreateStdReport(kCollectionsReportID, &dates, &filters, false, nullptr, false);
}

} // namespace

void InstallMissingChecks() {
    FinChrgReportHooks().available = [] { return StdKindCanRun(kCollectionsReportID); };
    FinChrgReportHooks().show = &showCollections;
    tEditCommandHooks().makeReport = &MakeFormReport;
    // A question installed earlier is kept; the form is only the default.
    if (!MissingCheckHooks().askAccount)
        MissingCheckHooks().askAccount = &askOnTheForm;
    // The preset must come first, because FinishMissingCheck reads it for the report being
    // created.
    RegServices().missingChecks = [](int16_t account) {
        RptSetMissingCheckAccount(account);
        CreateStdReport(25, nullptr, nullptr, false, nullptr, false);
    };
}
