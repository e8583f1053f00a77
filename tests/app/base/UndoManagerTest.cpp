#include "app/base/UndoManager.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A value whose changes undo and redo each other, as a list window's delete and undelete do.
struct Counter {
    UndoManager& undo;
    int value = 0;
    void add(int n, const QString& name) {
        value += n;
        undo.registerUndo(this, [this, n, name] { add(-n, name); });
        if (!undo.isUndoing())
            undo.setActionName(name);
    }
};

TEST(UndoManager, UndoGoesToRedoAndRedoBackToUndo) {
    UndoManager undo;
    Counter c{undo};
    c.add(5, QStringLiteral("Delete Class"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Delete Class"));
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo"));

    undo.undo();
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(undo.canUndo());
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Delete Class")); // the name carries over

    undo.redo();
    EXPECT_EQ(c.value, 5);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_FALSE(undo.isRedoing());

    // a new action clears what could be redone
    undo.undo();
    c.add(1, QStringLiteral("Move Class"));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move Class"));
}

TEST(UndoManager, DropsOneTargetsActionsAlone) {
    UndoManager undo;
    Counter deletes{undo}, moves{undo};
    deletes.add(1, QStringLiteral("Delete Class"));
    moves.add(10, QStringLiteral("Move Class"));
    moves.add(100, QStringLiteral("Move Class"));

    // a group holding both keeps the delete's share
    undo.beginUndoGrouping();
    deletes.add(1000, QStringLiteral("Delete Class"));
    moves.add(10000, QStringLiteral("Delete Class"));
    undo.endUndoGrouping();

    undo.removeAllActionsWithTarget(&moves);
    undo.undo();
    EXPECT_EQ(deletes.value, 1);
    EXPECT_EQ(moves.value, 10110);
    undo.undo();
    EXPECT_EQ(deletes.value, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());

    undo.removeAllActions();
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, AnUndoThatRegistersNothingLeavesNoRedo) {
    UndoManager undo;
    int changes = 0;
    undo.setChangeHandler([&] { ++changes; });
    bool ran = false;
    undo.registerUndo(&ran, [&] { ran = true; }); // a failed undelete registers no redo
    undo.setActionName(QStringLiteral("Delete Class"));
    undo.undo();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_GT(changes, 0);

    // groups run their actions latest first; an empty group is no action
    QStringList order;
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order << QStringLiteral("a"); });
    undo.endUndoGrouping();
    undo.registerUndo(nullptr, [&] { order << QStringLiteral("b"); });
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(order, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
