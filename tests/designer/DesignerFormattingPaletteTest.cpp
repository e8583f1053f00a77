// What the formatting palette shows for a selection and the changes its controls send.

#include "designer/DocumentCommands.h"
#include "designer/FormattingPaletteModel.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Gives the text areas equal bounds, so that they differ in alignment and colour alone.
std::shared_ptr<SKTTextArea> Text(int alignment, QColor colour) {
    auto t = std::make_shared<SKTTextArea>();
    t->setBounds({0, 0, 50, 20});
    t->setHorizontalAlignment(alignment);
    t->setTextColor(colour);
    return t;
}

} // namespace

TEST(DesignerFormattingPalette, ALineAndABoxShareFillSidesAndWidth) {
    auto line = std::make_shared<SKTLine>();
    auto box = std::make_shared<SKTRectangle>();
    line->setLineWidth(1.0);
    box->setLineWidth(1.0);
    // Box and line disagree about the left side on purpose: the palette must show the box's false
    // and leave out the line's true.
    box->setLeftSide(false);
    line->setLeftSide(true);
    FormattingPaletteModel m;
    m.handleSelectionChange({line.get(), box.get()}, {});
    EXPECT_TRUE(m.flag("fillControlEnableSetting"));
    EXPECT_FALSE(m.flag("leftSide")); // the box's alone
    EXPECT_EQ(m.flag("rightSide"), box->rightSide());
    EXPECT_TRUE(m.flag("sidesControlEnableSetting"));
    // The setting is an index into kLineWidths and not the width itself.
    EXPECT_EQ(m.integer("lineWidth"), 2); // "1 pt"
    EXPECT_TRUE(m.flag("alignControlsEnabledSetting"));

    // The widths now differ (1 and 2), and the pop-up falls back to its first entry.
    box->setLineWidth(2.0);
    m.handleSelectionChange({line.get(), box.get()}, {});
    EXPECT_EQ(QLatin1String(kLineWidths[m.integer("lineWidth")].title), ".25 pt");
    // Lines alone enable no fill; a width of 0.75 has no entry and leaves the pop-up where it was.
    line->setLineWidth(0.75);
    m.handleSelectionChange({line.get()}, {});
    EXPECT_FALSE(m.flag("fillControlEnableSetting"));
    EXPECT_EQ(m.integer("lineWidth"), 0);
    // Aligning needs something to align to: two graphics enable it and a single one does not.
    EXPECT_FALSE(m.flag("alignControlsEnabledSetting"));
}

TEST(DesignerFormattingPalette, MixedAlignmentsAndColoursReadAsMixed) {
    const auto a = Text(0, Qt::red), b = Text(0, Qt::blue), c = Text(2, Qt::red);
    FormattingPaletteModel m;
    // Alignments 0, 0 and 2 read as -1, while red, blue and red read as black.
    m.handleSelectionChange({a.get(), b.get(), c.get()}, {});
    EXPECT_EQ(m.integer("textHorizontalSetting"), -1);
    EXPECT_EQ(m.colour("textColor"), QColor(Qt::black));
    EXPECT_TRUE(m.flag("textControlEnableSetting"));
    // Each attribute is judged on its own: these two differ in alignment but share red, so the
    // colour shows.
    m.handleSelectionChange({a.get(), c.get()}, {});
    EXPECT_EQ(m.colour("textColor"), QColor(Qt::red));
    m.handleSelectionChange({a.get()}, {});
    EXPECT_EQ(m.integer("textHorizontalSetting"), 0);

    // Nothing selected: the no-selection state.
    m.handleSelectionChange({}, {});
    EXPECT_FALSE(m.flag("textControlEnableSetting"));
    EXPECT_EQ(m.integer("textHorizontalSetting"), -1);
    EXPECT_EQ(m.colour("fillColor"), QColor(Qt::white));
    EXPECT_EQ(m.value("kernAmount"), QString());
    // An invalid value is kept as invalid and not turned into the empty text seen just before.
    m.setValue("kernAmount", QVariant());
    EXPECT_FALSE(m.value("kernAmount").isValid());
}

TEST(DesignerFormattingPalette, ControlsSendNamedChangesTheDocumentApplies) {
    auto box = std::make_shared<SKTRectangle>();
    box->setDrawsFill(false);
    FormattingPaletteModel m;
    m.handleSelectionChange({box.get()}, {});
    EXPECT_FALSE(m.flag("fillOn"));
    // The fill well on an unfilled selection turns fill on and sends the colour.
    const auto [name, value] = m.changeForControl("fillColorWellClicked:", QColor(Qt::green));
    EXPECT_EQ(name, "fillColorChanged:");
    EXPECT_TRUE(m.flag("fillOn"));
    // One change is sent, so applying the colour must also turn the box's fill on.
    EXPECT_TRUE(PerformFormatChange({box.get()}, name, value));
    EXPECT_TRUE(box->drawsFill());
    EXPECT_EQ(box->fillColor(), QColor(Qt::green));

    // Again an index: entry 6 stands for 3 points, and the width is what gets sent.
    m.setValue("lineWidth", 6.0);
    EXPECT_EQ(m.changeForControl("lineWidthClicked:"),
              std::pair(QString("lineWidthChanged:"), QVariant(3.0)));
    // No width belongs to index 9, so the value sent is invalid.
    m.setValue("lineWidth", 9.0);
    EXPECT_FALSE(m.changeForControl("lineWidthClicked:").second.isValid());
    m.setValue("topSide", false);
    EXPECT_EQ(m.changeForControl("topSideClicked:"), std::pair(QString("topSideChanged:"), QVariant(false)));
    // The stepper: up from the last value seen, then down.
    m.setPaletteToNoSelectionState();
    // The control reports 0 or 1, and the direction comes from comparing with the value before.
    // Each call stores its value, so the order matters: 0, 1, 0 gives up, up, down.
    EXPECT_EQ(m.changeForControl("kernStepped:", 0).second, true);
    EXPECT_EQ(m.changeForControl("kernStepped:", 1).second, true);
    EXPECT_EQ(m.changeForControl("kernStepped:", 0).second, false);
    // An unknown control gives an empty name, so there is no change to perform.
    EXPECT_TRUE(m.changeForControl("noSuchControl:").first.isEmpty());
}
