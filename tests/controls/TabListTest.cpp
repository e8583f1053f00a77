/*
 * Exercises the column list without a form or a list object, calling it directly and through its
 * message handler. Columns are added with a defined width, and layout then derives a left edge and
 * a current width for each from the body width. The expected numbers rest on a gap of 3 between
 * visible columns, so widths 100 and 50 total 153. Other cases cover the limit on columns, loading
 * from a resource and the answers given to form messages.
 */
#include "controls/TabList.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"

#include <gtest/gtest.h>

namespace {

struct Col {
    int16_t width;
    bool stretch;
    bool hidden = false;
};

TEST(TabListTest, ColumnsStretchInProportionAndHiddenOnesTakeNoWidth) {
    struct Case {
        const char* name;
        std::vector<Col> cols;
        double body;
        // Indexed by column, hidden ones included, so each needs one entry per column.
        std::vector<int16_t> lefts, widths;
    } cases[] = {
        // 31 spare: 100 × 31 ÷ 150 = 20 to the first, the remaining 11 to the second.
        {"stretch", {{100, true}, {50, true}}, 153 + 31, {0, 123}, {120, 61}},
        {"fixed keeps", {{100, false}, {50, true}}, 153 + 31, {0, 103}, {100, 81}},
        {"hidden", {{100, true}, {40, false, true}, {50, true}}, 153 + 31, {0, 123, 123}, {120, 40, 61}},
        {"too narrow", {{100, true}, {50, true}}, 100, {0, 103}, {100, 50}},
    };
    for (const Case& c : cases) {
        CTabList list;
        for (const Col& col : c.cols) {
            list.AddCol(QStringLiteral("T"), col.width, col.stretch, 0, 0);
            // The index is that of the column just added, which is always the last.
            if (col.hidden)
                list.ColHide(int16_t(list.GetColCount() - 1));
        }
        list.layoutColumns(0, c.body);
        // Still 153 after stretching, since the total comes from the defined widths and not the
        // current ones.
        EXPECT_EQ(list.totalWidth(), 153) << c.name;
        for (int16_t i = 0; i < list.GetColCount(); ++i) {
            EXPECT_EQ(list.column(i)->left, c.lefts[size_t(i)]) << c.name << i;
            EXPECT_EQ(list.column(i)->currentWidth, c.widths[size_t(i)]) << c.name << i;
        }
    }
}

TEST(TabListTest, ColumnsThatFillTheBodyAreNotMovedAgain) {
    CTabList list;
    list.AddCol(QStringLiteral("A"), 100, true, 0, 0);
    list.AddCol(QStringLiteral("B"), 50, true, 0, 0);
    // Gives 120 + 3 + 61 = 184, exactly the body width, which is the state the second layout must
    // recognise.
    list.layoutColumns(0, 184);
    list.SetColWidth(0, 10); // a new defined width alone does not move what fills the body
    list.layoutColumns(0, 184);
    // The getter reports the width in use, not the 10 just defined.
    EXPECT_EQ(list.GetColWidth(0), 120);
    EXPECT_EQ(list.GetColWidth(1), 61);
}

TEST(TabListTest, AResizedFormLaysTheColumnsOutAgain) {
    struct Counting : CTabList {
        bool Size() override {
            ++sized;
            // Passes on to the real layout, so counting does not change what the message does.
            return CTabList::Size();
        }
        int sized = 0;
    } list;
    EXPECT_EQ(list.FormMsgHandler(kFMResized, 0, 0), 0);
    EXPECT_EQ(list.sized, 1);
}

TEST(TabListTest, OutOfRangeColumnsAndTheTwentySixthAreIgnored) {
    CTabList list;
    // Each column's last argument is its own index, so GetCol shows which one was reached.
    for (int i = 0; i < 26; ++i)
        list.AddCol(QString::number(i), 10, false, 2, int16_t(i));
    EXPECT_EQ(list.GetColCount(), 25);
    EXPECT_EQ(list.GetCol(24), 24);
    // An index outside 0 to 24 answers 4 for the justification and 0 for the width and the GetCol
    // value. That 0 is also what column 0 holds, so it cannot serve as an error sign.
    EXPECT_EQ(list.GetColJust(25), 4);
    EXPECT_EQ(list.GetColJust(-1), 4);
    EXPECT_EQ(list.GetColWidth(25), 0);
    EXPECT_EQ(list.GetCol(25), 0);
    list.SetColJust(25, 1); // ignored
    EXPECT_EQ(list.GetColJust(0), 2);
    EXPECT_FALSE(list.LoadResource(31999)); // no such resource: no columns added
    EXPECT_EQ(list.GetColCount(), 25);
}

TEST(TabListTest, ColumnsComeFromTheResource) {
    CTabList list;
    ASSERT_TRUE(list.LoadResource(32000));
    // Stops the test here if the count is off, as the lines below dereference both columns.
    ASSERT_EQ(list.GetColCount(), 2);
    EXPECT_EQ(list.column(0)->title, QStringLiteral("Name"));
    EXPECT_TRUE(list.column(0)->stretch); // minW differs from maxW
    EXPECT_EQ(list.column(0)->definedWidth, 30);
    EXPECT_FALSE(list.column(1)->stretch);
    EXPECT_TRUE(list.column(1)->hidden);
    EXPECT_EQ(list.GetColJust(1), 2);
    EXPECT_EQ(list.totalWidth(), 30); // the hidden column counts for nothing
}

TEST(TabListTest, SizeLimitsAndRowCountAnswerTheList) {
    CTabList list;
    list.AddCol(QStringLiteral("A"), 100, false, 0, 0);
    list.AddCol(QStringLiteral("B"), 50, false, 0, 0);
    list.Size();
    list.SetRowCount(7);
    // Message 20 asks for the row count, returned as the answer itself.
    EXPECT_EQ(list.FormMsgHandler(20, 0, 0), 7);
    // The maximum starts at 5,5 so that the zeros expected later must have been written by the
    // handler.
    QSizeF minimum, maximum(5, 5);
    // Message 22 returns its sizes through the two pointers; the minimum width of 153 is 100 + 3 +
    // 50.
    list.FormMsgHandler(22, reinterpret_cast<FormWord>(&minimum), reinterpret_cast<FormWord>(&maximum));
    EXPECT_EQ(minimum, QSizeF(153, 80));
    EXPECT_EQ(maximum, QSizeF(0, 0));
    // Without a list object a Return is left alone.
    FormKeyRecord key{13, 0};
    FormKeyRecord* handle = &key;
    EXPECT_EQ(list.FormMsgHandler(2, 0, reinterpret_cast<FormWord>(&handle)), 0);
    EXPECT_EQ(key.key, 13);
}

} // namespace
