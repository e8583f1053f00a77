#pragma once

// A small built report for the graph tests: a row tree of one root with named item nodes, a column tree of
// a period root with month periods, an optional sub-column tree, and its cells; and an analysis whose graphs
// read it.

#include "core/values/BalType.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/StringBucket.h"
#include "reports/graphs/GraphModel.h"

#include <cmath>
#include <memory>
#include <vector>

namespace graphtest {

inline BalType Money(double v) {
    return Double2Bal(v, kBalDollar, false);
}

inline double D(BalType b) {
    return Bal2Double(b);
}

struct ItemSpec {
    QString name;
    uint32_t flip = 0;
};

class GraphBooks {
public:
    // rowRootKind: the node kind of the rows' root; the items are its children (kind itemKind). colRootKind:
    // the columns' root; groups its children of kind groupKind. subs: sub-column nodes (0 none).
    GraphBooks(int16_t rowRootKind, int16_t itemKind, const std::vector<ItemSpec>& items, int16_t colRootKind,
               int16_t groupKind, int32_t groupCount, int32_t subs = 0) {
        report = std::make_unique<ReportDefType>();
        report->tree = std::make_unique<Tree>();
        report->tree->strings = std::make_unique<StringBucket>();
        report->rowTree = std::make_unique<NodeTreeType>();
        report->colTree = std::make_unique<NodeTreeType>();
        report->rowTree->report = report.get();
        report->colTree->report = report.get();
        report->format = std::make_unique<ReportFormat>();
        makeNode(*report->rowTree, -1, rowRootKind, QStringLiteral("Root"), 0);
        for (const ItemSpec& s : items)
            makeNode(*report->rowTree, 0, itemKind, s.name, s.flip);
        makeNode(*report->colTree, -1, colRootKind, QStringLiteral("Total"), 0);
        for (int32_t j = 0; j < groupCount; ++j) {
            const int32_t n = makeNode(*report->colTree, 0, groupKind, QStringLiteral("G%1").arg(j + 1), 0);
            Node& node = report->colTree->nodes[size_t(n)];
            node.fromDate = DateType(1, 1 + j % 12, 120 + j / 12);
            node.toDate = DateType(28, 1 + j % 12, 120 + j / 12);
        }
        if (subs > 0) {
            report->subColTree = std::make_unique<NodeTreeType>();
            report->subColTree->report = report.get();
            for (int32_t k = 0; k < subs; ++k)
                makeNode(*report->subColTree, -1, int16_t(60 + k), QStringLiteral("S%1").arg(k), 0);
        }
        report->cells.assign(size_t(rows()) * size_t(cols()) * size_t(std::max(1, subs)), CellType{});
        for (CellType& c : report->cells)
            c.bal.SetEmptyDollar();
    }

    int32_t rows() const { return report->rowTree->count(); }
    int32_t cols() const { return report->colTree->count(); }
    int32_t subs() const { return report->subColTree ? report->subColTree->count() : 1; }

    // Item i (0-based, row node i + 1) in group j (column node j + 1; -1 the root).
    void set(int32_t item, int32_t group, double value, int32_t sub = 0) {
        const size_t at =
            (size_t(item + 1) * size_t(cols()) + size_t(group + 1)) * size_t(subs()) + size_t(sub);
        report->cells[at].bal = Money(value);
    }

    // An analysis of the kind whose graph 0 (and 1) read this report with the definitions given.
    std::unique_ptr<CAnalyzer> analysis(uint32_t kind, std::vector<uint32_t> defs) {
        std::unique_ptr<CAnalyzer> a = CAnalyzer::NewAnalyzer(kind, nullptr);
        for (size_t i = 0; i < defs.size() && i < size_t(a->graphCount); ++i) {
            CGraph& g = *a->graphs[i];
            g.reportWindows[0] = report.get();
            g.definition = defs[i];
        }
        a->GetGraphDefinitions();
        return a;
    }

    std::unique_ptr<ReportDefType> report;

private:
    int32_t makeNode(NodeTreeType& tree, int32_t parent, int16_t type, const QString& name, uint32_t flip) {
        const int32_t n = AllocNode(&tree);
        LinkNode(&tree, n, parent, -1, false);
        Node& node = tree.nodes[size_t(n)];
        node.type = type;
        node.flip = flip;
        node.headerLabel.kind = kLabelText;
        node.headerLabel.strID = report->tree->strings->AddString(&bucket_, name);
        return n;
    }
    uint16_t bucket_ = 0;
};

} // namespace graphtest
