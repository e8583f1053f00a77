#pragma once

// What the report view's first refresh does to a summary report, without a view: zero-filled cells, the
// lines read into them, and the recalculation around the total pass. Tests and benchmarks only.

#include "reports/axes/SummaryLists.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportRecalc.h"
#include "transactions/txlist/TCrit.h"

#include <memory>

// The recalculation after the lines are in, as after every burst of live changes.
inline bool RecalcSummary(ReportDefType* report) {
    SummaryRecalcStart(report);
    RecalcReportCells(report);
    if (report->hasDrCrCols)
        FixupDRCRColsStop(report);
    const bool rebuild = SummaryRecalcDone(report);
    report->needsRecalc = false;
    return rebuild;
}

inline bool PopulateSummary(ReportDefType* report) {
    if (!report || !report->tree || !report->rowTree || !report->colTree)
        return false;
    Tree& t = *report->tree;
    t.rowNodes = report->rowTree->nodes.data();
    t.rowCount = report->rowTree->count();
    t.colNodes = report->colTree->nodes.data();
    t.colCount = report->colTree->count();
    t.subColNodes = report->subColTree ? report->subColTree->nodes.data() : nullptr;
    t.subColCount = report->subColTree ? report->subColTree->count() : 0;
    AllocReportCells(report);
    RepInitSummaryNodes(report);
    if (!RepGetSummaryTxs(report))
        return false;
    RecalcSummary(report);
    return true;
}

// A summary statement of the row kind over the period columns from..to (a balance report when `balance`),
// with previous-year, difference and budget sub-columns when `previousYear`, on cash basis (basis 1) or
// with the cash-flow filter (cashFlowBasis), its accounts flat when `flat`; not yet populated. None
// when an axis cannot be built.
inline std::unique_ptr<ReportDefType> MakeSummaryStatement(int16_t rowKind, int16_t colKind, DateType from,
                                                           DateType to, bool balance,
                                                           bool previousYear = false, int16_t basis = 0,
                                                           bool cashFlowBasis = false, bool flat = false) {
    auto report = std::make_unique<ReportDefType>();
    RptMgrAllocReportEssentials(report.get());
    report->reportClass = 1;
    report->basis = basis;
    report->cashFlowBasis = cashFlowBasis;
    report->rowAxis = rowKind;
    report->colAxis = colKind;
    report->dateCrit.from = from;
    report->dateCrit.to = to;
    report->compareColBase = -1;
    report->critEdit = TCritEditNew();
    // The statement of cash flows lists its sections' accounts flat.
    report->flatList = flat || rowKind == 77;
    if (balance) {
        report->needsPriorBalances = 1;
        report->colsCumulative = 1;
    }
    AxisDef rows;
    rows.report = report.get();
    rows.axisKind = rowKind;
    rows.otherKind = colKind;
    report->rowTree = AxisBuild(report.get(), &rows);
    AxisDef cols;
    cols.report = report.get();
    cols.axisKind = colKind;
    cols.axisRole = 1;
    cols.fromDate = from;
    cols.toDate = to;
    cols.dateKind = kDTCritCustom;
    cols.otherHoldsBalances = balance ? 1 : 0;
    report->colTree = AxisBuild(report.get(), &cols);
    if (!report->rowTree || !report->colTree)
        return nullptr;
    if (previousYear) {
        report->subColAxis = 24;
        report->compareCols.prevYear = report->compareCols.pyDiff = report->compareCols.budget = true;
        AxisDef subs;
        subs.report = report.get();
        subs.axisKind = 24;
        subs.axisRole = 2;
        subs.fromDate = from;
        subs.toDate = to;
        subs.compareCols = report->compareCols;
        report->subColTree = AxisBuild(report.get(), &subs);
        if (!report->subColTree)
            return nullptr;
    }
    return report;
}
