// The toolbar customisation palette: an item goes in after the chosen one and only once (separators and
// spaces again and again), items move up and down and go out, and the default set replaces the lot.

#include "kit/TFToolbarPalette.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The palette is built from the items on offer, the stored layout and the default set. The last
// value of an item tells whether it may be used more than once, which here holds for the
// separator. The stored layout deliberately has an unknown "x" and a second "a".
class ToolbarPaletteTest : public ::testing::Test {
protected:
    TFToolbarPalette palette{{{QStringLiteral("a"), QStringLiteral("Alpha"), QIcon(), false},
                              {QStringLiteral("b"), QStringLiteral("Beta"), QIcon(), false},
                              {QStringLiteral("c"), QStringLiteral("Gamma"), QIcon(), false},
                              {QStringLiteral("sep"), QStringLiteral("Separator"), QIcon(), true}},
                             {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("a")},
                             {QStringLiteral("c"), QStringLiteral("sep"), QStringLiteral("b")}};
    // The widgets are looked up by object name, so renaming one in the palette makes these helpers
    // return null.
    QListWidget* allowed() { return palette.findChild<QListWidget*>(QStringLiteral("allowedItems")); }
    QListWidget* current() { return palette.findChild<QListWidget*>(QStringLiteral("currentItems")); }
    QPushButton* button(const char* name) {
        return palette.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Rows follow the order of the items on offer: 0 Alpha, 1 Beta, 2 Gamma, 3 Separator.
    void choose(int row) { allowed()->setCurrentRow(row); }
};

TEST_F(ToolbarPaletteTest, ItemsGoInOnceAfterTheChosenOneAndSeparatorsAgain) {
    // Unknown and repeated identifiers of the stored layout are dropped.
    EXPECT_EQ(palette.currentIdentifiers(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(current()->item(0)->text(), QStringLiteral("Alpha"));
    choose(2);
    palette.addSelected();
    // Gamma was added after Alpha. Choosing Alpha again makes Beta land between the two.
    current()->setCurrentRow(0);
    choose(1);
    button("addItem")->click();
    EXPECT_EQ(palette.currentIdentifiers(), (QStringList{"a", "b", "c"}));
    choose(1);
    EXPECT_FALSE(button("addItem")->isEnabled());
    // The call is refused as well as the button, so a caller that bypasses the button cannot add a
    // duplicate.
    palette.addSelected();
    EXPECT_EQ(palette.currentIdentifiers().size(), 3);
    choose(3);
    palette.addSelected();
    // An added item becomes the chosen one, so each separator lands after the item before it.
    palette.addSelected();
    EXPECT_EQ(palette.currentIdentifiers(), (QStringList{"a", "b", "sep", "sep", "c"}));
}

TEST_F(ToolbarPaletteTest, ItemsMoveGoOutAndTheDefaultSetReplacesThem) {
    choose(1);
    palette.addSelected();
    choose(2);
    palette.addSelected();
    current()->setCurrentRow(2);
    EXPECT_FALSE(button("moveDown")->isEnabled());
    button("moveUp")->click();
    // The selection travels with the item: "c" goes from a, b, c to a, c, b and then to c, a, b.
    // The third move has no place to go and changes nothing.
    palette.moveSelected(-1);
    palette.moveSelected(-1); // already first
    EXPECT_EQ(palette.currentIdentifiers(), (QStringList{"c", "a", "b"}));
    EXPECT_FALSE(button("moveUp")->isEnabled());
    button("removeItem")->click();
    EXPECT_EQ(palette.currentIdentifiers(), (QStringList{"a", "b"}));
    button("useDefaultSet")->click();
    EXPECT_EQ(palette.currentIdentifiers(), (QStringList{"c", "sep", "b"}));
    palette.setDisplayMode(TFToolbarPalette::IconOnly);
    palette.setSmallSize(true);
    EXPECT_EQ(palette.displayMode(), TFToolbarPalette::IconOnly);
    EXPECT_TRUE(palette.smallSize());
}

} // namespace
