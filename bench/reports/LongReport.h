/*
 * Builds a report tree in memory, with no company file behind it, and refreshes it through the
 * real report viewer. The constructor makes the row and column nodes, fills one sample line and
 * ties tree, definition and viewer together. During a refresh the tree calls back for its
 * dictionary and for each line's cells, and gets the same sample line every time, so the cost
 * measured is the viewer's and not that of reading data.
 */
#pragma once

// A generated transaction report of the transaction dictionary's shape for the report benchmarks: accounts
// of 100 lines each, five columns (a date, a text and three amounts).

#include "reports/engine/ReportManager.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportView.h"

#include <memory>

namespace benchreports {

constexpr int kLinesPerAccount = 100;
constexpr int kColumns = 5;

struct LongReport {
    ReportDefType def;
    NodeTreeType rows, cols;
    TransDict dict;
    TransLine line;
    Report r;
    int populates = 0;

    static int32_t Callback(Tree* t, int16_t message, intptr_t a, intptr_t) {
        auto* self = static_cast<LongReport*>(t->view);
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &self->dict;
        if (message == kRenderPopulate)
            ++self->populates;
        if (message == kRenderLineCells)
            reinterpret_cast<RenderRowRequest*>(a)->line = &self->line;
        return 0;
    }

    explicit LongReport(int lines) {
        RptMgrAllocReportEssentials(&def);
        Tree& t = *def.tree;
        t.format = def.format.get();
        t.report = &def;
        // The callback finds its way back through this pointer, and the tree and viewer also point
        // at members, so a LongReport must stay where it was built.
        t.view = this;
        t.callback = &Callback;
        t.treeKind = 1;
        rows.report = cols.report = &def;
        uint16_t bucket = 0;
        // Whole accounts only: 250 lines make two accounts, 200 lines in all.
        for (int a = 0; a < lines / kLinesPerAccount; ++a) {
            const int32_t n = AllocNode(&rows);
            LinkNode(&rows, n, -1, -1, false);
            Node& node = rows.nodes[size_t(n)];
            node.txCount = kLinesPerAccount;
            node.headerLabel.kind = kLabelText;
            node.headerLabel.strID = t.strings->AddString(&bucket, "Office Supplies");
            node.totalLabel = node.headerLabel;
        }
        LinkNode(&cols, AllocNode(&cols), -1, -1, false);
        // Column numbers start at 1, so cell 0 is there only to keep the indexes equal.
        line.cells.resize(kColumns + 1);
        for (int16_t c = 1; c <= kColumns; ++c) {
            dict.entries.push_back(TransDictEntry{c, 120, 0, true});
            line.cells[size_t(c)].kind = c == 1 ? 1 : c == 2 ? 11 : 2;
            line.cells[size_t(c)].date = DateType(15, 3, 126);
            line.cells[size_t(c)].text = QStringLiteral("Office supplies for the front desk");
            // A different amount for each column: column 3 shows 3,703.68.
            line.cells[size_t(c)].bal = Double2Bal(1234.56 * c, kBalDollar, false);
        }
        // Taken after the last node is allocated, since a growing array may move and leave these
        // pointers stale.
        t.rowNodes = rows.nodes.data();
        t.rowCount = rows.count();
        t.colNodes = cols.nodes.data();
        t.colCount = cols.count();
        r.hReport = &def;
        r.pTree = &t;
        r.TotalRect = BigRect{0, 0, 800, 1000};
        SetDefaultFormat(&r, def.format.get(), true, false, true);
    }
    ~LongReport() { TrashRepViewer(&r); }
    bool refresh() {
        RefreshFlags f;
        f.rebuild = f.repopulate = f.recalc = true;
        return RefreshReport(&r, f);
    }
};

} // namespace benchreports
