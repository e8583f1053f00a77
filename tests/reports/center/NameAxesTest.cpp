// Name axes over a company's names: customers with their jobs and extra text rows, the no-name node, type
// axes and where a line counts.
#include "reports/axes/NameAxes.h"
#include "../../lists/CompanyListFixture.h"
#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListDocument.h"
#include "records/TransactionRecords.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportManager.h"

#include <gtest/gtest.h>

namespace {

class NameAxesTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        store::ObjectPtr baker = put(QStringLiteral("names"), 10, QStringLiteral("Baker"));
        baker->setValue(u"taxID", QStringLiteral("12-345"));
        put(QStringLiteral("names"), 11, QStringLiteral("Kitchen"), baker);
        put(QStringLiteral("names"), 12, QStringLiteral("Porch"), baker);
        put(QStringLiteral("names"), 20, QStringLiteral("Cole"));
        put(QStringLiteral("names"), 30, QStringLiteral("Dunn"), {}, 1);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        ReportInitMod();
        RptMgrAllocReportEssentials(&report);
    }
    std::unique_ptr<NodeTreeType> build(int16_t kind, int32_t extraRows = 0, bool omitUnassigned = false) {
        AxisDef def;
        def.report = &report;
        def.axisKind = kind;
        def.extraRows = extraRows;
        def.omitUnassigned = omitUnassigned ? 1 : 0;
        return AxisBuild(&report, &def);
    }
    static int32_t find(const NodeTreeType& t, int16_t type, int16_t key) {
        for (const Node& n : t.nodes)
            if (n.type == type && n.key == key)
                return n.index;
        return -1;
    }
    static std::vector<int32_t> textRows(const NodeTreeType& t, int32_t node) {
        std::vector<int32_t> out;
        for (int32_t c = t.nodes[size_t(node)].firstTextRow; c != -1; c = t.nodes[size_t(c)].next)
            out.push_back(c);
        return out;
    }
    ReportDefType report;
};

TEST_F(NameAxesTest, ACustomerWithJobsGetsAnOtherNodeHoldingItsOwnRows) {
    std::unique_ptr<NodeTreeType> t = build(13, 1);
    ASSERT_TRUE(t);
    const int32_t baker = find(*t, kNodeNameEntry, 10);
    ASSERT_GE(baker, 0);
    const int32_t kitchen = find(*t, kNodeNameEntry, 11), porch = find(*t, kNodeNameEntry, 12);
    const int32_t other = find(*t, kNodeNameOther, 10);
    ASSERT_GE(kitchen, 0);
    ASSERT_GE(porch, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(t->nodes[size_t(kitchen)].parent, baker);
    EXPECT_EQ(t->nodes[size_t(other)].parent, baker);
    // The customer's tax id row moved to the other-node.
    std::vector<int32_t> rows = textRows(*t, other);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(t->nodes[size_t(rows[0])].leafState, 2u);
    EXPECT_EQ(NodeLabelText(t.get(), t->nodes[size_t(rows[0])].headerLabel), QStringLiteral("12-345"));
    EXPECT_TRUE(textRows(*t, baker).empty());
    // A name without a tax id still gets its row.
    const int32_t cole = find(*t, kNodeNameEntry, 20);
    ASSERT_GE(cole, 0);
    rows = textRows(*t, cole);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(NodeLabelText(t.get(), t->nodes[size_t(rows[0])].headerLabel), GetIndNSString(7400, 103));
    // Lines of the customer itself count in the other-node; the vendor has no node.
    EXPECT_EQ(t->index[10], other);
    EXPECT_EQ(t->index[11], kitchen);
    EXPECT_EQ(t->index[20], cole);
    EXPECT_EQ(t->index[30], -1);
    EXPECT_EQ(t->index[0], find(*t, kNodeNoName, 0));
    EXPECT_GE(t->index[0], 0);
    EXPECT_EQ(find(*t, kNodeNameEntry, 30), -1);
}

TEST_F(NameAxesTest, WhereALineCounts) {
    std::unique_ptr<NodeTreeType> types = build(14);
    ASSERT_TRUE(types);
    Target line;
    line.name = 30; // a vendor in a customer-type report
    EXPECT_EQ(FindTxInNameTypeAxis(types.get(), 0, &line, 0, nullptr, nullptr), -1);
    line.name = 20; // a customer without a type
    EXPECT_EQ(FindTxInNameTypeAxis(types.get(), 0, &line, 0, nullptr, nullptr), find(*types, kNodeNoType, 0));
    line.name = 0;
    EXPECT_EQ(FindTxInNameTypeAxis(types.get(), 0, &line, 0, nullptr, nullptr), -1);

    // The employee axis counts a line under its transaction's source name.
    std::unique_ptr<NodeTreeType> all = build(18);
    ASSERT_TRUE(all);
    all->findTx = FindTxInEmployeeAxis;
    Target other;
    other.name = 30;
    other.siblingName = 20;
    other.isSource = false;
    EXPECT_EQ(FindTxInEmployeeAxis(all.get(), 0, &other, 0, nullptr, nullptr),
              find(*all, kNodeNameEntry, 20));
    other.isSource = true;
    EXPECT_EQ(FindTxInEmployeeAxis(all.get(), 0, &other, 0, nullptr, nullptr),
              find(*all, kNodeNameEntry, 30));

    // Without unassigned lines there is no node for them.
    std::unique_ptr<NodeTreeType> omitted = build(13, 0, true);
    ASSERT_TRUE(omitted);
    EXPECT_EQ(find(*omitted, kNodeNoName, 0), -1);
    EXPECT_EQ(omitted->index[0], -1);
}

} // namespace
