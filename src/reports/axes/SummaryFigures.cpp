#include "reports/axes/SummaryFigures.h"

#include "core/base/DateType.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "reports/axes/AccountAxes.h"
#include "reports/axes/CompareAxis.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportPeriods.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TCrit.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kRevenueTaxAxis = 46;
// The largest sum a money value holds (whole units in 32 bits).
constexpr int64_t kLargestCents = int64_t(UINT32_MAX) * 100 + 99;

bool complete(DateType d) {
    return d.GetDay() && d.GetMonth() && d.GetYear();
}

bool lastOfMonth(DateType d) {
    return d.GetDay() == DaysInMonth(d.GetMonth(), d.GetYear());
}

int32_t monthOf(DateType d) {
    return AccountFigureMonth(d.GetFullYear(), d.GetMonth());
}

// An axis that places a line by its account, by its date in periods of whole months, or not at all.
bool placesByAccountOrMonth(const NodeTreeType* tree) {
    if (!tree)
        return true;
    if (tree->findTx == FindTxInAccntAxis || tree->findTx == FindTxInSummaryAxis ||
        tree->findTx == FindTxInCompareAxis)
        return true;
    // The cash-flow axis places a line by its account and whether its date is before, in or after the
    // report's dates.
    if (tree->findTx == FindTxInCashFlowAxis) {
        const ReportDefType* r = tree->report;
        return r && (r->dateCrit.code == 0 || (complete(r->dateCrit.from) && r->dateCrit.from.GetDay() == 1 &&
                                               complete(r->dateCrit.to) && lastOfMonth(r->dateCrit.to)));
    }
    if (tree->findTx != FindTxInDateAxis)
        return false;
    return std::all_of(tree->nodes.begin(), tree->nodes.end(), [](const Node& n) {
        return (!complete(n.fromDate) || n.fromDate.GetDay() == 1) &&
               (!complete(n.toDate) || lastOfMonth(n.toDate));
    });
}

bool untested(const EdListCritType& c) {
    return !CritTypeUsed(c) && c.types == 0 && !c.selection;
}

bool noDate(DateType d) {
    return d.Get() == 0;
}

// Criteria that test nothing of a line but its account, its date and whether it posts.
// (The due-date fallback only changes the due and through-date tests, which must be open.)
bool testsAccountAndDateOnly(const TCritType& c) {
    for (const EdListCritType* e :
         {&c.srcAccntCrit, &c.itemCrit, &c.nameCrit, &c.classCrit, &c.termsCrit, &c.payMethCrit, &c.repCrit,
          &c.viaCrit, &c.custTypeCrit, &c.vendTypeCrit, &c.spareCrit, &c.payItemCrit, &c.jobTypeCrit})
        if (!untested(*e))
            return false;
    for (DateType d : {c.lineDateFrom, c.dueFrom, c.dueTo, c.shipFrom, c.shipTo, c.modFrom, c.modTo,
                       c.cashFrom, c.cashTo, c.billedFrom, c.billedTo, c.thruFrom, c.thruTo})
        if (!noDate(d))
            return false;
    const bool texts =
        c.docFrom.isEmpty() && c.docTo.isEmpty() && c.memo.isEmpty() && c.fob.isEmpty() &&
        c.refDocFrom.isEmpty() && c.refDocTo.isEmpty() &&
        std::all_of(c.custFields.begin(), c.custFields.end(), [](const QString& f) { return f.isEmpty(); });
    const bool filters = c.clearedFilter == 0 && c.receivedFilter == 0 && c.billingStatus == 0 &&
                         c.paidFilter == 0 && c.toPrintFilter == 0 && c.toEmailFilter == 0 &&
                         c.activeFilter == 0 && c.saleOrPurchase == 0 && c.finChrgFilter == 0 &&
                         c.srcFilter == 0 && c.carriedCode == 0 && c.spareByte == 0 && c.spareCodeA == 0 &&
                         c.spareCodeB == 0;
    const bool flags = !c.hasOpenAsOf && !c.registerMode && !c.dupSourceName && !c.docNumHasDigits &&
                       !c.cashBasis && !c.noMatch && !c.keepNoAccntLines && !c.noMinorPayItems &&
                       !c.receivableOnly && !c.noMajorPayItems && !c.zeroLinesDirect && !c.noEstimates &&
                       !c.noNonPostingSales;
    const bool keys = c.viewMask == 0 && c.amount.IsEmpty() && !c.extraBits && c.linkMaster == 0 &&
                      c.linkTarget == 0 && c.linkTypes == 0 && c.excludeTarget == 0 && c.excludeMaster == 0 &&
                      c.transNumFrom == 0 && c.transNumTo == 0 && (!c.masters || c.masters->empty()) &&
                      c.category1099 == kNo1099Test && c.taxLine == kNoTaxLineTest;
    return texts && filters && flags && keys && (c.postingFilter == 0 || c.postingFilter == 2);
}

// Lines of inventory parts bring cost lines of their own, on the item's asset and cost accounts.
bool hasInventoryParts() {
    EdListType* items = EdListTypeToList(kItemsListID);
    const int32_t highest = items ? items->HighestUsedRecNum() : 0;
    for (int32_t r = 1; r <= highest && r <= INT16_MAX; ++r) {
        const Item* i = ListItem(int16_t(r));
        if (i && i->type == kItemTypeInventory)
            return true;
    }
    return false;
}

// A user who may not see payroll does not see lines of payroll accounts, nor lines beside them.
bool hasPayrollAccounts() {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    const int32_t highest = accounts ? accounts->HighestUsedRecNum() : 0;
    for (int32_t r = 1; r <= highest && r <= INT16_MAX; ++r) {
        const Accnt* a = ListAccnt(int16_t(r));
        if (a && a->isPayrollAccount)
            return true;
    }
    return false;
}

// The cost lines of the inventory parts' posting lines, as figures of the item's asset account (the
// cost) and cost account (its negation). With a filter, those of the lines the list does not read (their
// own account not in `read`; on cash basis only lines that count as they stand), and none of lines
// without an account. False when they cannot stand for those lines.
bool addCostFigures(store::Store& store, std::optional<int32_t> first, std::optional<int32_t> last,
                    TxListFilterKind kind, const std::vector<int16_t>& read,
                    std::vector<AccountFigure>& figures) {
    const auto costs = ReadItemCostFigures(store, first, last, kind == TxListFilterKind::CashBasis);
    if (!costs)
        return false;
    const auto isRead = [&](int16_t accnt) {
        return std::find(read.begin(), read.end(), accnt) != read.end();
    };
    for (const AccountFigure& f : *costs) {
        const Item* item = ListItem(f.accnt);
        if (f.lines == 0 || !item || item->type != kItemTypeInventory)
            continue;
        if (kind != TxListFilterKind::Plain) {
            if (f.lineAccnt == 0)
                return false;
            if (isRead(f.lineAccnt))
                continue;
        }
        // A cost line without its account is tested apart by the search; one on an account the list
        // reads would take the filter's change.
        if (item->invAccnt == 0 || item->cogsAccnt == 0 || isRead(item->cogsAccnt) ||
            (kind == TxListFilterKind::CashBasis && isRead(item->invAccnt)))
            return false;
        int64_t asset = f.cents;
        if (kind == TxListFilterKind::CashFlow) {
            // The asset side of a cost line nets its cost when the statement uses the cost account.
            CashFlowManager& manager = GetCashFlowManager();
            if (!manager.passThrough()) {
                if (!manager.hasAccntList())
                    manager.makeAccntList();
                if (manager.accntIsInUse(item->cogsAccnt))
                    asset = 0;
            }
        }
        figures.push_back({item->invAccnt, f.month, f.lines, asset});
        figures.push_back({item->cogsAccnt, f.month, f.lines, -f.cents});
    }
    return true;
}

bool reportAddsAmountsByAccountAndMonth(const ReportDefType& r, TxListFilterKind kind) {
    const CompareCol& cc = r.compareCols;
    const bool basis = kind == TxListFilterKind::CashFlow
                           ? bool(r.cashFlowBasis)
                           : (r.basis == 1) == (kind == TxListFilterKind::CashBasis) && !r.cashFlowBasis;
    return basis && r.amountSource == 0 && !cc.qty && !cc.hours && !cc.cogs && r.colAxis != kRevenueTaxAxis &&
           !r.modifyOnOpen && !(r.critEdit && r.critEdit->noMatch) &&
           placesByAccountOrMonth(r.rowTree.get()) && placesByAccountOrMonth(r.colTree.get()) &&
           placesByAccountOrMonth(r.subColTree.get());
}

} // namespace

bool& SummaryFiguresAllowed() {
    static bool allowed = true;
    return allowed;
}

uint64_t& SummaryFigureFolds() {
    static uint64_t folds = 0;
    return folds;
}

namespace {

// The months the list's dates take, whole; false when they hold part of a month. By accrual without a
// start every date counts, and a start needs an end; with a filter each end bounds the dates alone.
bool monthsOf(const TCritType& c, bool cash, std::optional<int32_t>& first, std::optional<int32_t>& last) {
    if (cash) {
        if ((!noDate(c.dateFrom) && (!complete(c.dateFrom) || c.dateFrom.GetDay() != 1)) ||
            (!noDate(c.dateTo) && (!complete(c.dateTo) || !lastOfMonth(c.dateTo))))
            return false;
        if (!noDate(c.dateFrom))
            first = monthOf(c.dateFrom);
        if (!noDate(c.dateTo))
            last = monthOf(c.dateTo);
        return !first || !last || *first <= *last;
    }
    if (noDate(c.dateFrom))
        return true;
    if (!complete(c.dateFrom) || !complete(c.dateTo) || c.dateFrom.GetDay() != 1 || !lastOfMonth(c.dateTo) ||
        c.dateTo < c.dateFrom)
        return false;
    first = monthOf(c.dateFrom);
    last = monthOf(c.dateTo);
    return true;
}

} // namespace

std::optional<std::vector<AccountFigure>> SummaryFiguresFor(TFConnection& connection,
                                                            const ReportDefType& report, const TCritType& c,
                                                            TxListFilterKind kind) {
    if (!SummaryFiguresAllowed() || !reportAddsAmountsByAccountAndMonth(report, kind) ||
        !testsAccountAndDateOnly(c))
        return std::nullopt;
    const bool cash = kind == TxListFilterKind::CashBasis;
    std::optional<int32_t> first, last;
    if (!monthsOf(c, kind != TxListFilterKind::Plain, first, last))
        return std::nullopt;
    if (UsersMgr::sharedInstance().checkCurrentUserForRoles({kAdminRoleType, kPayrollRoleType}) == 0 &&
        hasPayrollAccounts())
        return std::nullopt;
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return std::nullopt;
    auto figures = ReadAccountFigures(context->store(), first, last, c.postingFilter == 2, cash);
    if (!figures)
        return std::nullopt;
    // The lines of these accounts are read by the list, and take its filter's changes.
    const std::vector<int16_t> read = cash                                 ? CashPortionAccnts(connection)
                                      : kind == TxListFilterKind::CashFlow ? CashFlowNettedAccnts(connection)
                                                                           : std::vector<int16_t>{};
    std::erase_if(*figures, [&](const AccountFigure& f) {
        return std::find(read.begin(), read.end(), f.accnt) != read.end();
    });
    if (!c.plainLinesOnly && hasInventoryParts() &&
        !addCostFigures(context->store(), first, last, kind, read, *figures))
        return std::nullopt;
    for (const AccountFigure& f : *figures)
        if (f.cents > kLargestCents || f.cents < -kLargestCents)
            return std::nullopt;
    return figures;
}

Target FigureLine(const AccountFigure& figure) {
    Target line;
    line.accnt = figure.accnt;
    line.date = DateType(1, figure.month % 12 + 1, figure.month / 12 - 1900);
    const uint64_t magnitude = uint64_t(figure.cents < 0 ? -figure.cents : figure.cents);
    line.amount = BalCreate(figure.cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                            unsigned(magnitude % 100));
    return line;
}
