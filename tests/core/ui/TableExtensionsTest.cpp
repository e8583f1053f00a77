/*
 * Checks helpers that work on Qt header and tree views. The column tests measure and reveal header
 * sections, which are found by identifiers stored in the model's header data. The outline tests
 * select rows by model index, and the result depends on which branches are expanded at that
 * moment, so the order of the steps within a test matters.
 */
#include "core/ui/TableExtensions.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The parent owns the model, so the table passed in deletes it.
QStandardItemModel* tableModel(QObject* parent) {
    auto* model = new QStandardItemModel(2, 3, parent);
    const char* ids[] = {"name", "balance", "notes"};
    for (int c = 0; c < 3; ++c)
        model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(ids[c]), kColumnIdentifierRole);
    return model;
}

// A: A1, A2; B
struct Outline {
    // The model comes before the view so that the view is destroyed first. The indexes are plain
    // QModelIndex values and hold as long as the tree's structure is left alone.
    QStandardItemModel model;
    QTreeView view;
    QModelIndex a, a1, a2, b;
    Outline() {
        auto* itemA = new QStandardItem(QStringLiteral("A"));
        itemA->appendRow(new QStandardItem(QStringLiteral("A1")));
        itemA->appendRow(new QStandardItem(QStringLiteral("A2")));
        model.appendRow(itemA);
        model.appendRow(new QStandardItem(QStringLiteral("B")));
        view.setModel(&model);
        // Several rows have to be selectable at once for the tests that select two or three items.
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        a = model.index(0, 0);
        a1 = model.index(0, 0, a);
        a2 = model.index(1, 0, a);
        b = model.index(1, 0);
    }
};

} // namespace

TEST(TableExtensionsTest, WidthsCountVisibleColumnsAndTheGridCountsAll) {
    QTableView table;
    table.setModel(tableModel(&table));
    QHeaderView* header = table.horizontalHeader();
    // Becomes the lower limit for columns without a minimum of their own, which the sum of 30 + 10
    // below relies on.
    header->setMinimumSectionSize(10);
    header->resizeSection(0, 50);
    header->resizeSection(1, 60);
    header->resizeSection(2, 70);
    header->setSectionHidden(1, true);
    // The hidden column's 60 is left out, but the grid adds one for each of the three columns: 50
    // + 70 + 3 = 123.
    EXPECT_EQ(widthWithVerticalGrid(header, true), 50 + 70 + 3);
    EXPECT_EQ(widthWithVerticalGrid(header, false), 50 + 70);

    setColumnMinWidth(header, 0, 30);
    setColumnMaxWidth(header, 2, 200);
    EXPECT_EQ(minWidthWithVerticalGrid(header, false), 30 + 10);
    // Column 0 has no maximum of its own and falls back to the header's, while column 2 uses the
    // 200 set above.
    EXPECT_EQ(maxWidthWithVerticalGrid(header, true), float(header->maximumSectionSize()) + 200 + 3);

    // The list decides the state of every column: those named are shown, the rest are hidden, and
    // an unknown name is ignored. An empty list therefore hides all three.
    revealColumnsWithIdentifiers(header, {QStringLiteral("balance"), QStringLiteral("unknown")});
    EXPECT_TRUE(header->isSectionHidden(0));
    EXPECT_FALSE(header->isSectionHidden(1));
    EXPECT_TRUE(header->isSectionHidden(2));
    revealColumnsWithIdentifiers(header, {});
    EXPECT_EQ(header->hiddenSectionCount(), 3);
}

TEST(TableExtensionsTest, OutlineSelectionByItem) {
    Outline o;
    EXPECT_FALSE(selectedItem(&o.view).isValid());

    // Items of a collapsed branch have no row: nothing of them is selected.
    selectItems(&o.view, {o.a1, o.a2}, false);
    EXPECT_TRUE(allSelectedItems(&o.view).isEmpty());
    selectItems(&o.view, {o.a1, o.b}, false);
    EXPECT_EQ(allSelectedItems(&o.view), QModelIndexList{o.b});

    o.view.expand(o.a);
    selectItems(&o.view, {o.a2, o.a}, false);
    EXPECT_EQ(allSelectedItems(&o.view), (QModelIndexList{o.a, o.a2})); // row order
    EXPECT_EQ(selectedItem(&o.view), o.a);
    // True adds to the selection; false, as in the calls before, replaces it.
    selectItems(&o.view, {o.b}, true);
    EXPECT_EQ(allSelectedItems(&o.view), (QModelIndexList{o.a, o.a2, o.b}));
    // NoUpdate moves the current index without touching the selection. Three rows stay selected,
    // yet the answer changes from A to B, so the current item decides among several.
    o.view.selectionModel()->setCurrentIndex(o.b, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(selectedItem(&o.view), o.b);

    // A row hidden by hand counts as having no row, just like one in a collapsed branch.
    o.view.setRowHidden(1, o.a, true);
    EXPECT_FALSE(outlineHasRowForItem(&o.view, o.a2));
    EXPECT_TRUE(outlineHasRowForItem(&o.view, o.a1));
}

TEST(TableExtensionsTest, DragsOutOfTheProgramAreCopies) {
    EXPECT_EQ(MyOutlineView::draggingSourceOperationMaskForLocal(true),
              Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_EQ(MyOutlineView::draggingSourceOperationMaskForLocal(false), Qt::CopyAction);
}
