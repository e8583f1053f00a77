/*
 * Assembles a report definition, two node axes and a Report in memory, with no axis builder
 * involved. Rows and columns are added first, parents before children. attach() then hands the
 * node arrays to the tree and allocates the viewer data, after which set() fills cells and
 * refresh() works on them.
 */
#pragma once

// A summary report over hand-made axes for the formatting and drawing tests.

#include "reports/engine/ReportManager.h"
#include "reports/output/ReportLayout.h"

// A summary report of hand-made axes: one row-header column, leaf rows under parents, amount columns.
struct SummaryFixture {
    ReportDefType def;
    NodeTreeType rowAxis, colAxis;
    Report r;
    uint16_t labels = 0; // the bucket of the hand-made labels

    static int32_t Callback(Tree*, int16_t message, intptr_t a, intptr_t) {
        if (message == kRenderRowHeaders)
            reinterpret_cast<RowHeaderAnswer*>(a)->count = 1;
        return 0;
    }

    SummaryFixture() {
        RptMgrAllocReportEssentials(&def);
        Tree& t = *def.tree;
        t.format = def.format.get();
        t.report = &def;
        t.callback = &Callback;
        t.dates = {0, 0, DateType(1, 1, 126), DateType(31, 12, 126)};
        rowAxis.report = colAxis.report = &def;
        r.hReport = &def;
        r.pTree = &t;
        SetDefaultFormat(&r, def.format.get(), true, false, true);
    }
    ~SummaryFixture() { TrashRepViewer(&r); }
    int32_t addRow(int32_t parent, const char* label = nullptr, const char* total = nullptr) {
        return Add(rowAxis, parent, label, total);
    }
    int32_t addCol(int32_t parent, const char* label) { return Add(colAxis, parent, label, nullptr); }
    int32_t Add(NodeTreeType& axis, int32_t parent, const char* label, const char* total) {
        const int32_t i = AllocNode(&axis);
        LinkNode(&axis, i, parent, -1, false);
        Node& n = axis.nodes[size_t(i)];
        if (label) {
            n.headerLabel.kind = kLabelText;
            n.headerLabel.strID = def.tree->strings->AddString(&labels, label);
        }
        if (total) {
            n.totalLabel.kind = kLabelText;
            n.totalLabel.strID = def.tree->strings->AddString(&labels, total);
        }
        // The indent is one more than the parent's, so a parent needs its final indent before its
        // children are added.
        if (parent >= 0)
            n.indent = int16_t(axis.nodes[size_t(parent)].indent + 1);
        return i;
    }
    void attach() {
        Tree& t = *def.tree;
        // These are raw pointers into the axes' node storage. Call attach() again after adding
        // rows or columns, since growth can move the nodes and leaves the counts out of date.
        t.rowNodes = rowAxis.nodes.data();
        t.rowCount = rowAxis.count();
        t.colNodes = colAxis.nodes.data();
        t.colCount = colAxis.count();
        RepViewReallocData(&r);
    }
    void set(int32_t row, int32_t col, double v) {
        // Cells lie row by row, with no sub-columns: with 3 columns, row 2, column 1 is cell 7.
        // The column count must be final before the first call.
        def.cells[size_t(row * colAxis.count() + col)].bal = Double2Bal(v, kBalDollar, false);
    }
    bool refresh(const RefreshFlags& f) { return RefreshReport(&r, f); }
    void view(double width, double height) { r.TotalRect = BigRect{0, 0, height, width}; }
    RefreshFlags rebuild() const {
        RefreshFlags f;
        f.rebuild = f.recalc = true;
        return f;
    }
};
