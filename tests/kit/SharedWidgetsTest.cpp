/*
 * Checks several independent widgets by measuring them: the placement and outline of an attached
 * pop-up panel, a text field that grows and pushes its neighbours, a gradient, caret placement and
 * spelling marks. Each test builds its own widgets, and what they share is process-wide: the
 * notification centre and the shared spell checker, which a test puts back before it ends. Small
 * subclasses supply the text height and the misspelt words where the expected numbers would
 * otherwise depend on fonts or dictionaries.
 */
#include "kit/SharedViews.h"
#include "kit/TFAttachedWindow.h"
#include "kit/VerticallyExpandingTextField.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "core/base/NotificationBus.h"
#include "platform/SpellChecker.h"

#include <gtest/gtest.h>

namespace {

TEST(AttachedWindow, PlacesItsViewBelowThePoint) {
    auto* view = new QLabel("hello");
    view->resize(100, 40);
    TFAttachedWindow panel(view);
    panel.setAttachedToPoint(QPointF(200, 300), nullptr, kSideBelow, 10, false);
    // The view gets 14 on each side, so the panel is 128 wide and centred on x 200: 200 - 64 =
    // 136. The distance of 10 puts its top at 310, and 12 + 40 + 5 make the height of 57.
    EXPECT_EQ(panel.geometry(), QRect(136, 310, 128, 57));
    EXPECT_EQ(view->geometry().topLeft(), QPoint(14, 12)); // 6 + 5.6, rounded
    EXPECT_EQ(panel.windowBackgroundColor(), QColor(63, 63, 63));
    // Each attach resets the look, also what the setters changed.
    panel.setViewMargin(-3);
    // A negative margin is raised to 0.
    EXPECT_EQ(panel.look().viewMargin, 0);
    // The last argument selects a second look, with a margin of 2 and a white border.
    panel.setAttachedToPoint(QPointF(200, 300), nullptr, kSideBelow, 10, true);
    EXPECT_EQ(panel.look().viewMargin, 2);
    EXPECT_EQ(panel.borderColor(), QColor(Qt::white));
}

TEST(AttachedWindow, SquareCornerBesideAnArrowAtTheCorner) {
    auto* view = new QWidget;
    view->resize(100, 40);
    TFAttachedWindow panel(view);
    panel.setAttachedToPoint(QPointF(200, 300), nullptr, kSideBelowRight, 0, false);
    // Both outlines are taken at the same position and size, so the corner setting is the one
    // difference between them.
    const QPainterPath round = panel.backgroundPath();
    panel.setDrawsRoundCornerBesideArrow(false);
    const QPainterPath square = panel.backgroundPath();
    // The outline starts at the top-left: moved in by the radius when round, at the corner when square,
    // where the arrow starts at once.
    const QRectF box = square.boundingRect();
    const QPointF squareStart = square.elementAt(0);
    EXPECT_GT(QPointF(round.elementAt(0)).x(), squareStart.x());
    EXPECT_LT(squareStart.y() - box.top(), 7.0); // the arrow's tip stands 6 above the edge
    // The second path element is the arrow's tip, 6 to the right of the start and 6 above it.
    const QPointF tip = square.elementAt(1);
    EXPECT_DOUBLE_EQ(tip.x(), squareStart.x() + 6);
    EXPECT_DOUBLE_EQ(tip.y(), squareStart.y() - 6);
}

TEST(AttachedWindow, CloseReachesTheAttachedToWindow) {
    QWidget window;
    window.resize(400, 300);
    // The window must be visible first, or the check after the close would prove nothing.
    window.show();
    auto* view = new QWidget;
    view->resize(50, 20);
    TFAttachedWindow panel(view, &window);
    panel.setAttachedToPoint(QPointF(20, 20), &window, kSideAutomatic, 10, false);
    panel.show();
    panel.performClose();
    EXPECT_FALSE(window.isVisible());
}

class MeasuredField : public VerticallyExpandingTextField {
public:
    using VerticallyExpandingTextField::VerticallyExpandingTextField;
    // This is the height the field starts with, so the text begins as one line.
    int used = 17;

protected:
    int usedTextHeight() const override { return used; }
};

// The field grows in steps of its 17 high line: a text height of 40 needs three lines, so 51,
// which is 34 more. That 34 is added to the box and the window and moves what lies below the
// field, in the box and outside it. What lies above stays.
TEST(ExpandingField, GrowsALineAtATimeWithItsSuperviews) {
    QWidget window;
    window.resize(300, 200);
    auto* box = new QWidget(&window);
    box->setGeometry(10, 10, 280, 100);
    auto* above = new QLabel("above", box);
    above->setGeometry(0, 0, 100, 17);
    auto* field = new MeasuredField(box);
    field->setGeometry(0, 20, 200, 17);
    auto* below = new QLabel("below", box);
    below->setGeometry(0, 50, 100, 17);
    auto* after = new QLabel("after", &window);
    after->setGeometry(10, 150, 100, 17);
    // A collapsed field keeps one line whatever its text needs, as the end of this test shows.
    field->setCollapsed(false);

    std::vector<qint64> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        u"IFTextFieldDidExpandNotification", [&](const TFNotice& n) {
            posted.push_back(n.value(u"IFTextFieldNotificationFieldGrowthItem").integerValue());
        });
    field->used = 40;
    field->forceAutosize();
    EXPECT_EQ(field->height(), 51);
    EXPECT_EQ(window.height(), 234);
    EXPECT_EQ(box->height(), 134);
    EXPECT_EQ(below->y(), 84);
    EXPECT_EQ(above->y(), 0);
    EXPECT_EQ(after->y(), 184);
    // Less than a line still leaves one line, so the field returns to 17 and the growth posted is
    // -34.
    field->used = 15;
    field->forceAutosize();
    EXPECT_EQ(field->height(), 17);
    EXPECT_EQ(window.height(), 200);
    EXPECT_EQ(below->y(), 50);
    EXPECT_EQ(posted, (std::vector<qint64>{34, -34}));

    field->setCollapsed(true);
    field->used = 80;
    field->forceAutosize();
    EXPECT_EQ(field->height(), 17);
    // The observer writes to a local vector by reference, so it must be gone before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(SharedViews, GradientIsWhiteAtTheTopAndGreyAtTheBottom) {
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(palette);
    backdrop.resize(60, 100);
    auto* view = new TFCSGradientView(&backdrop);
    // The view covers the backdrop exactly, so rows 0 and 99 are the two ends of the gradient.
    view->resize(60, 100);
    const QImage image = backdrop.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(30, 0)), QColor(255, 255, 255));
    // 90 % grey at alpha 0.9 over the white backdrop.
    const QColor bottom(image.pixel(30, 99));
    // This comes to 206.55 + 25.5, about 232; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(bottom.red(), int(0.9 * 0.9 * 255 + 0.1 * 255), 2);
    EXPECT_EQ(bottom.red(), bottom.blue());
}

TEST(SharedViews, TabPutsTheCaretAtTheEndWithNothingSelected) {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* field = new NoInitialSelectionTextField(&window);
    field->setText("Net 30 days");
    window.show();
    first->setFocus();
    QApplication::setActiveWindow(&window);
    // Focus has to arrive by the Tab key, because that is when a QLineEdit normally selects its
    // whole text.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), field->text().size());
}

class FakeChecker : public SpellChecker {
public:
    bool isMisspelt(const QString& word) const override { return word == "recieve" || word == "teh"; }
};

TEST(SharedViews, NotesMarkMisspeltWordsOnFocus) {
    // The checker is shared by the process, so it is set before the notes gain focus and removed
    // at the end.
    SetSharedSpellChecker(std::make_shared<FakeChecker>());
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* notes = new SpellCheckedNotesTextField(&window);
    notes->setPlainText("We recieve teh goods");
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    EXPECT_TRUE(notes->marks().isEmpty());
    int ended = 0;
    QObject::connect(notes, &SpellCheckedNotesTextField::editingFinished, [&] { ++ended; });
    notes->setFocus(Qt::TabFocusReason);
    // A mark is a start and a length: "recieve" begins after "We " at 3 and has 7 letters, and
    // "teh" begins at 11.
    EXPECT_EQ(notes->marks(), (QList<QPair<int, int>>{{3, 7}, {11, 3}}));
    EXPECT_TRUE(notes->checksContinuously());
    EXPECT_TRUE(notes->textCursor().atEnd());
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(notes->checksContinuously());
    EXPECT_EQ(ended, 1);
    SetSharedSpellChecker(nullptr);
}

TEST(SpellChecker, WithoutADictionaryNothingIsMarked) {
    // With no dictionary even a nonsense word gives length 0, meaning nothing was found. If the
    // system has the English one, "the" passes and the nonsense word is found at 4.
    const auto none = MakeDictionarySpellChecker("xx_NOPE");
    // en_US stands in when installed; a made-up language never fails.
    EXPECT_EQ(MakeDictionarySpellChecker(QString())->nextMisspeltWord("", 0).length, 0);
    if (!QFile::exists("/usr/share/hunspell/en_US.dic"))
        EXPECT_EQ(none->nextMisspeltWord("qwzxv", 0).length, 0);
    else
        EXPECT_EQ(none->nextMisspeltWord("the qwzxv", 0).start, 4);
}

} // namespace
