// The modify-report edit records: what an accepted dialog writes back and when that asks for a new
// generation, the column snapshot, and the axis pairs that combine.

#include "reports/axes/ReportToolbarEdit.h"
#include "lists/engine/EdListCrit.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

namespace {

// Makes a report with a column dictionary and the custom range January 1 to 31, 2026. The default
// of 60 columns is enough to reach entry 54, which the snapshot test uses.
std::unique_ptr<ReportDefType> txReport(int16_t id = 3, size_t columns = 60) {
    auto r = std::make_unique<ReportDefType>();
    r->reportDefType = id;
    r->transDict = std::make_unique<TransDict>();
    r->transDict->entries.resize(columns);
    r->dateCrit = {kDTCritCustom, 0, DateType(1, 1, 126), DateType(31, 1, 126)};
    return r;
}

TEST(ReportToolbarEdit, AnAcceptedTransactionLayoutRegeneratesOnlyWhenSomethingChanged) {
    auto r = txReport();
    TxLayoutEdit e;
    // The edit record must be filled from the report first, or its default values could pass for
    // changes.
    ReportToTxLayoutEdit(r.get(), &e);
    EXPECT_FALSE(TxLayoutEditToReport(r.get(), &e));
    // While the report is in its modify dialog, accepting asks for a new generation even though
    // nothing differs.
    r->inModifyDialog = true;
    EXPECT_TRUE(TxLayoutEditToReport(r.get(), &e));
    r->inModifyDialog = false;

    // Each accepted edit is written to the report, so the next call compares against the updated
    // values and its result comes from the one field changed in between.
    e.basis = 1;
    EXPECT_TRUE(TxLayoutEditToReport(r.get(), &e));
    EXPECT_EQ(r->basis, 1);
    e.showDetail = true;
    EXPECT_TRUE(TxLayoutEditToReport(r.get(), &e));
    EXPECT_TRUE(r->showDetail);
    // The range's calendar type alone is not written back.
    e.dateCrit.kind = 3;
    EXPECT_FALSE(TxLayoutEditToReport(r.get(), &e));
    EXPECT_EQ(r->dateCrit.kind, 0);
}

TEST(ReportToolbarEdit, DaysPastDueBelongToTheCollectionsReportOnly) {
    // Report 14 carries the 30 days into the edit and takes 60 back. Report 13 shows 0, ignores
    // the 60 without asking for a new generation, and keeps its 30.
    for (int16_t id : {int16_t(14), int16_t(13)}) {
        auto r = txReport(id);
        r->specifics.collect.daysPastDue = 30;
        TxLayoutEdit e;
        ReportToTxLayoutEdit(r.get(), &e);
        EXPECT_EQ(e.daysPastDue, id == 14 ? 30 : 0);
        e.daysPastDue = 60;
        EXPECT_EQ(TxLayoutEditToReport(r.get(), &e), id == 14);
        EXPECT_EQ(r->specifics.collect.daysPastDue, id == 14 ? 60 : 30);
    }
}

TEST(ReportToolbarEdit, ColumnSnapshotAndTheOpenBalanceColumn) {
    auto r = txReport();
    // The snapshot is the base for the comparisons below. The result is 0 for no change, 1 for a
    // change, and 2 when entry 54 becomes visible before its balances were computed.
    SaveTxDictVisBits(r.get());
    EXPECT_EQ(TxDictVisChanged(r.get()), 0);
    r->transDict->entries[54].visible = true;
    EXPECT_EQ(TxDictVisChanged(r.get()), 2) << "never computed";
    r->specifics.tx.openBalColCalcd = true;
    EXPECT_EQ(TxDictVisChanged(r.get()), 1);
    // Restoring hides entry 54 again but leaves the snapshot's meaning intact, so showing it once
    // more below counts as a change.
    RestoreTxDictVisBits(r.get());
    EXPECT_FALSE(r->transDict->entries[54].visible);
    // An inventory report has no such column there.
    r->specifics.tx.openBalColCalcd = false;
    r->reportClass = 7;
    r->transDict->entries[54].visible = true;
    EXPECT_EQ(TxDictVisChanged(r.get()), 1);
}

TEST(ReportToolbarEdit, TheColumnListShowsTheAvailableColumnsInOrder) {
    auto r = txReport(3, 4);
    r->transDict->entries[1].unavailable = true;
    TxLayoutEdit e;
    ASSERT_TRUE(SetupTxDictionaryMap(r.get(), &e));
    // The map leads from a position in the list to a dictionary index: with entry 1 unavailable,
    // list position 1 stands for column 2.
    EXPECT_EQ(e.map, (std::vector<int16_t>{0, 2, 3}));
    for (TransDictEntry& entry : r->transDict->entries)
        entry.unavailable = true;
    // A list with no available columns still succeeds, with a count of 0. Failure is kept for a
    // report without a dictionary.
    ASSERT_TRUE(SetupTxDictionaryMap(r.get(), &e));
    EXPECT_EQ(e.mapCount, 0);
    r->transDict.reset();
    EXPECT_FALSE(SetupTxDictionaryMap(r.get(), &e));
}

TEST(ReportToolbarEdit, SummaryLayoutColumns) {
    auto r = txReport();
    SmryLayoutEdit e;
    ReportToSmryEdit(&e, r.get());
    EXPECT_TRUE(e.includeActuals);
    // No date choice: none of the period comparisons.
    e.dateCrit.code = 0;
    e.prevPeriod = e.prevYear = e.ytd = e.ppPct = true;
    SmryEditToReport(r.get(), &e);
    // The comparisons are cleared in the edit record itself as well as in the report, so they have
    // to be set again for the next case.
    EXPECT_FALSE(e.prevPeriod || e.prevYear || e.ytd);
    EXPECT_FALSE(r->compareCols.prevPeriod || r->compareCols.prevYear || r->compareCols.ytd ||
                 r->compareCols.ppPct);
    // A percent change without the actual amounts has nothing to compare.
    e.dateCrit = {kDTCritCustom, 0, DateType(1, 1, 126), DateType(31, 1, 126)};
    e.prevPeriod = e.ppPct = true;
    e.includeActuals = false;
    SmryEditToReport(r.get(), &e);
    EXPECT_TRUE(r->compareCols.prevPeriod);
    EXPECT_FALSE(r->compareCols.ppPct);
    EXPECT_TRUE(r->compareCols.excludeCurPeriod);
    // The choice becomes two flags: 2 shows quantity and amount, 1 quantity alone, 0 amount alone.
    // Reading the report back must give the same number.
    const struct {
        uint8_t qtyAmount;
        bool qty, excludeAmount;
    } cases[] = {{2, true, false}, {1, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        e.qtyAmount = c.qtyAmount;
        SmryEditToReport(r.get(), &e);
        EXPECT_EQ(r->compareCols.qty, c.qty) << int(c.qtyAmount);
        EXPECT_EQ(r->compareCols.excludeAmount, c.excludeAmount) << int(c.qtyAmount);
        SmryLayoutEdit back;
        ReportToSmryEdit(&back, r.get());
        EXPECT_EQ(back.qtyAmount, c.qtyAmount);
    }
}

TEST(ReportToolbarEdit, AChanged1099ChoiceResetsOnlyItsOwnCriterion) {
    auto r = txReport();
    r->critEdit = TCritEditNew();
    // Both criteria start with a value that the 1099 options do not produce, so a reset of either
    // one is visible.
    r->critEdit->accntCrit.crit = kEdListCritSeveral;
    r->critEdit->nameCrit.crit = kEdListCritSeveral;
    SmryLayoutEdit e;
    ReportToSmryEdit(&e, r.get());
    // Unchanged choices keep the criteria the user set.
    SmryEditToReport(r.get(), &e);
    EXPECT_EQ(r->critEdit->accntCrit.crit, kEdListCritSeveral);
    EXPECT_EQ(r->critEdit->nameCrit.crit, kEdListCritSeveral);
    // What the 1099 options make of the criteria, for comparison.
    auto synched = [](bool vendors, bool accounts, bool setAccounts, bool setVendors) {
        auto x = txReport();
        x->critEdit = TCritEditNew();
        x->only1099Vendors = vendors;
        x->only1099Accounts = accounts;
        SynchReportCriteriaTo1099Options(x.get(), setAccounts, setVendors);
        return std::pair{x->critEdit->nameCrit.crit, x->critEdit->accntCrit.crit};
    };
    // Any vendor: the names follow; the accounts stay as they were.
    r->only1099Vendors = true;
    e.only1099Vendors = false;
    SmryEditToReport(r.get(), &e);
    EXPECT_FALSE(r->only1099Vendors);
    const int16_t everyVendor = synched(false, false, false, true).first;
    // Without this check the next comparison could pass on a criterion that was never reset.
    EXPECT_NE(everyVendor, kEdListCritSeveral);
    EXPECT_EQ(r->critEdit->nameCrit.crit, everyVendor);
    EXPECT_EQ(r->critEdit->accntCrit.crit, kEdListCritSeveral);
    // Only 1099 accounts: the accounts follow; the names stay.
    r->only1099Accounts = false;
    e.only1099Accounts = true;
    SmryEditToReport(r.get(), &e);
    EXPECT_TRUE(r->only1099Accounts);
    EXPECT_EQ(r->critEdit->accntCrit.crit, synched(false, true, true, false).second);
    // Again rules out that the expected value is simply the one the criterion started with.
    EXPECT_NE(r->critEdit->accntCrit.crit, kEdListCritSeveral);
    EXPECT_EQ(r->critEdit->nameCrit.crit, everyVendor);
}

TEST(ReportToolbarEdit, RowAndColumnAxisPairs) {
    // The pairs are ordered as row, then column. An axis cannot be paired with itself, as 19 with
    // 19 and 22 with 22 show, but different axes may be refused too, as 20 with 21.
    const struct {
        int16_t row, col;
        bool ok;
    } cases[] = {{5, 0, false},   {12, 13, true}, {19, 19, false}, {19, 20, true},
                 {20, 21, false}, {22, 45, true}, {9, 12, false},  {13, 18, false},
                 {-1, 0, true},   {8, 9, true},   {22, 22, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ValidateRowCol(c.row, c.col), c.ok) << c.row << ", " << c.col;
}

} // namespace
