// The grid, footer and tab-list resources read back: the compiled examples and a few hand-made byte
// sequences for the cases the compiler would not write.

#include "forms/TableResources.h"

#include "core/base/AlertService.h"

#include <gtest/gtest.h>

#include <cstring>

using CarbonResourceMgr::Resource;

namespace {

std::vector<uint8_t> be(std::initializer_list<int> words) {
    std::vector<uint8_t> out;
    for (int w : words) {
        out.push_back(uint8_t(uint16_t(w) >> 8));
        out.push_back(uint8_t(uint16_t(w) & 0xFF));
    }
    return out;
}

Resource over(const std::vector<uint8_t>& bytes) {
    return Resource(std::span<const uint8_t>(bytes.data(), bytes.size()));
}

} // namespace

TEST(TableResourcesTest, GridColumnsAndEmptyLabelsKeepTheirPad) {
    const auto grid = LoadTableColumns(32000);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->numTitleLines, 2);
    ASSERT_EQ(grid->columns.size(), 2u);
    EXPECT_TRUE(grid->separatorsAfter.empty());
    const TableFieldResource& first = grid->columns[0];
    EXPECT_EQ(first.fieldId, 10);
    EXPECT_EQ(first.maxWidth, 200);
    EXPECT_EQ(first.dataWidth, 31);
    EXPECT_EQ(first.label, QStringLiteral("Item"));
    EXPECT_EQ(grid->columns[1].op, 2);
    EXPECT_TRUE(grid->columns[1].label.isEmpty());

    // The empty label is its NUL and one pad byte, then the end op.
    const Resource at(CarbonResourceMgr::fourCC("MTBL"), 32000);
    const uint8_t* end = at.GetBase() + at.GetSize();
    EXPECT_EQ(std::vector<uint8_t>(end - 6, end), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(at.GetSize(), 4u + 16 + 6 + 16 + 2 + 2); // "Item" takes 5 bytes and a pad
}

TEST(TableResourcesTest, FooterModesChooseTheRecordLayouts) {
    const auto footer = LoadTableFooter(32000);
    ASSERT_TRUE(footer);
    ASSERT_EQ(footer->records.size(), 3u);
    EXPECT_EQ(std::get<TableFtrBorderStyleRes>(footer->records[0]).border, 1);
    EXPECT_FALSE(TableFooterMakesObject(footer->records[0]));
    EXPECT_EQ(std::get<TableFtrLabelByColRes>(footer->records[1]).label, QStringLiteral("Total"));
    const auto& field = std::get<TableFtrFieldByFieldRes>(footer->records[2]);
    EXPECT_EQ(field.field, 11);
    EXPECT_EQ(field.yOffset, 2);
    EXPECT_EQ(field.border, 1);

    // Starting with op 65, every record is laid out by field.
    std::vector<uint8_t> bytes = be({65, 10, 3, 4, 5, 60, 16, 1});
    bytes.insert(bytes.end(), {'T', 'o', 0, 0}); // the label, its NUL and a pad byte
    for (uint8_t b : be({6, 3, 1, 2, 12, 12, 0}))
        bytes.push_back(b);
    bytes.insert(bytes.end(), {'O', 'K', 0, 0}); // a check box by field has its label too
    for (uint8_t b : be({2, 3, 5, 6, 7, 8, 9, 10, 0, 0}))
        bytes.push_back(b);
    const auto byField = ReadTableFooter(over(bytes));
    ASSERT_TRUE(byField);
    ASSERT_EQ(byField->records.size(), 3u);
    const auto& label = std::get<TableFtrLabelByFieldRes>(byField->records[0]);
    EXPECT_EQ(label.field, 3);
    EXPECT_EQ(label.width, 60);
    EXPECT_EQ(label.label, QStringLiteral("To"));
    const auto& check = std::get<TableFtrCheckBoxByFieldRes>(byField->records[1]);
    EXPECT_EQ(check.field, 3);
    EXPECT_EQ(check.border, 0);
    EXPECT_EQ(check.label, QStringLiteral("OK"));
    EXPECT_EQ(std::get<TableFtrFieldByFieldRes>(byField->records[2]).dataSize, 6);
}

TEST(TableResourcesTest, UnknownFooterOpIsReported) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    EXPECT_FALSE(ReadTableFooter(over(be({67, 1, 99, 0}))));
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_FALSE(LoadTableFooter(31999));
    EXPECT_EQ(alerts.shown.size(), 2);
}

TEST(TableResourcesTest, TabListColumnsRunWhileTheFirstWordIsPositive) {
    const auto columns = LoadTabListColumns(32000);
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->size(), 2u);
    EXPECT_EQ((*columns)[0].title, QStringLiteral("Name"));
    EXPECT_EQ((*columns)[0].maxW, 90);
    EXPECT_EQ((*columns)[1].hidden, 1);
    EXPECT_EQ((*columns)[1].just, 2);

    EXPECT_TRUE(ReadTabListColumns(over(be({0, 30, 90}))).empty());
    EXPECT_TRUE(ReadTabListColumns(over(be({-1, 30, 90}))).empty());
}
