#pragma once

// What the report view's first refresh does to a summary report, without a view: zero-filled cells, the
// lines read into them, and the recalculation around the total pass. Tests and benchmarks only.

#include "reports/AxisTree.h"
#include "reports/ReportCells.h"
#include "reports/ReportRecalc.h"
#include "reports/SummaryLists.h"
#include "reports/SummaryRecalc.h"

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
