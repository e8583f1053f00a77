/*
 * Drives a date field through key presses, its pop-up calendar and changes of focus, and compares
 * the text, alerts and button geometry that result. The fixture pins today's date and the date
 * order, both kept outside the field, so that relative dates and missing years have one answer.
 * Keys are sent straight to the field and the deferred queue is drained afterwards, because a
 * replacement of the text is queued rather than made inside the key event. A second line edit
 * gives focus a place to go, which sets off validation and takes the button away.
 */
#include "kit/TFDateField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "kit/TFAttachedWindow.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateInitModWith(QStringLiteral("M/d/yy"), "N");
        // The arguments are day, month and years since 1900, so 126 means 2026.
        SetTodayOverride(DateType(15, 6, 126)); // 06/15/2026
        window.resize(300, 120);
        field = new TFDateField(&window);
        field->setGeometry(20, 20, 100, 22);
        other = new QLineEdit(&window);
        other->setGeometry(20, 60, 100, 22);
        window.show();
        // Qt gives a widget keyboard focus only in the active window, so this has to come before
        // setFocus.
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    // The override outlives the fixture, so it is cleared here to keep the pinned day out of later
    // tests.
    void TearDown() override { SetTodayOverride(std::nullopt); }

    // Types one key and lets the queued replacement run.
    void type(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(field, &press);
        RunLoop::drainDeferred();
    }

    QWidget window;
    // Both edits are children of the window, which deletes them.
    TFDateField* field = nullptr;
    QLineEdit* other = nullptr;
};

// R on a 12/31 and Y on a 01/01 move a whole year, so 12/31/26 becomes 12/31/27 and 01/01/29
// becomes 01/01/28. An empty field counts from today: plus gives 06/15/26 + 1 = 06/16/26. The
// equals key works as plus without Shift.
TEST_F(DateFieldTest, ShortcutKeysReplaceTheText) {
    struct Case {
        const char* start;
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers mods;
        const char* result;
    } cases[] = {
        {"12/31/26", Qt::Key_R, "R", Qt::ShiftModifier, "12/31/27"},
        {"12/31/27", Qt::Key_R, "R", Qt::ShiftModifier, "12/31/28"},
        {"01/01/29", Qt::Key_Y, "Y", Qt::ShiftModifier, "01/01/28"},
        {"01/01/28", Qt::Key_Y, "y", Qt::NoModifier, "01/01/27"},
        {"05/05/10", Qt::Key_T, "t", Qt::NoModifier, "06/15/26"},
        {"", Qt::Key_T, "T", Qt::ShiftModifier, "06/15/26"},
        {"12/31/26", Qt::Key_Equal, "=", Qt::NoModifier, "01/01/27"},
        {"", Qt::Key_Plus, "+", Qt::ShiftModifier, "06/16/26"},
        // Alt or Control types the character itself.
        {"12/31/26", Qt::Key_T, "", Qt::AltModifier, "12/31/26t"},
        {"12/31/26", Qt::Key_T, "\x14", Qt::ControlModifier, "12/31/26t"},
        // Not a date: the character is typed.
        {"abc", Qt::Key_Plus, "+", Qt::NoModifier, "abc+"},
    };
    for (const Case& c : cases) {
        field->setText(c.start);
        // With the caret at the end and nothing selected, a character that is typed as itself is
        // appended, as in "abc+".
        field->end(false);
        type(c.key, QString::fromLatin1(c.text), c.mods);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.result)) << c.start << " + " << c.text;
    }
}

// The arrow keys go to the field, not to the calendar, and the text follows each step: Up and Down
// move 7 days, Left and Right one. From 12/15 the path is 12/08, 12/09, 12/16 and back to 12/15.
TEST_F(DateFieldTest, CalendarArrowsEscapeAndReturn) {
    field->setText("12/15/26");
    field->showGraphicCalendar();
    ASSERT_TRUE(field->calendarIsOpen());
    QCalendarWidget* calendar = field->calendarController()->graphicCalendar();
    EXPECT_EQ(calendar->minimumDate(), QDate(1928, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2099, 12, 31));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 15));
    // The pop-up belongs to the field's window.
    EXPECT_EQ(field->calendarController()->window()->parentWidget(), &window);

    type(Qt::Key_Up, QString());
    EXPECT_EQ(field->text(), "12/08/26");
    type(Qt::Key_Right, QString());
    EXPECT_EQ(field->text(), "12/09/26");
    type(Qt::Key_Down, QString());
    EXPECT_EQ(field->text(), "12/16/26");
    type(Qt::Key_Left, QString());
    EXPECT_EQ(field->text(), "12/15/26");
    // One step away from the opening date gives Escape something to undo: 12/16 is selected, then
    // the text returns to 12/15.
    type(Qt::Key_Right, QString());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 16));
    type(Qt::Key_Escape, QString());
    EXPECT_FALSE(field->calendarIsOpen());
    EXPECT_EQ(field->text(), "12/15/26");

    // Control with Page Down opens the calendar from the keyboard. This time Return closes it and
    // keeps the step to 12/16.
    type(Qt::Key_PageDown, QString(), Qt::ControlModifier);
    ASSERT_TRUE(field->calendarIsOpen());
    type(Qt::Key_Right, QString());
    type(Qt::Key_Return, QString());
    EXPECT_FALSE(field->calendarIsOpen());
    EXPECT_EQ(field->text(), "12/16/26");

    field->showGraphicCalendar();
    field->setDateFromCalendar(QDate(2027, 1, 2));
    EXPECT_FALSE(field->calendarIsOpen());
    EXPECT_EQ(field->text(), "01/02/27");
}

TEST_F(DateFieldTest, LeavingTheField) {
    // The scoped presenter collects alerts in a list for the length of this test instead of
    // showing them.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scope(&alerts);
    field->setText("");
    other->setFocus();
    EXPECT_EQ(field->text(), "06/15/26");
    EXPECT_TRUE(alerts.shown.isEmpty());

    field->setFocus();
    // A missing year is taken from the pinned today, and the parts are padded to two digits.
    field->setText("3/4");
    other->setFocus();
    EXPECT_EQ(field->text(), "03/04/26");

    field->setFocus();
    field->setText("13/45/26");
    other->setFocus();
    // An assertion that stops the test is needed here, because the next line indexes the first
    // alert.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText).contains("The date is not valid"))
        << alerts.shown[0].message.toStdString();
    // Pending events run before focus is checked, so the field can take it back after the focus
    // change that raised the alert.
    QApplication::processEvents();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "13/45/26");
    EXPECT_EQ(field->text(), "13/45/26");

    // A day past its month's end is named as such.
    alerts.shown.clear();
    field->setText("11/31/26");
    other->setFocus();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText.toStdString(),
              "11/31/26 is not a date: November 2026 has 30 days.");
    QApplication::processEvents();
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(DateFieldTest, TheButtonAppearsAfterHalfASecondBesideTheField) {
    // SetUp has already focused the field, so focus leaves and returns to begin a fresh delay.
    other->setFocus();
    field->setFocus();
    EXPECT_EQ(field->dateButton(), nullptr);
    QElapsedTimer focused;
    focused.start();
    // The minute is an upper bound for a slow machine; the wait ends as soon as the button exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->dateButton() != nullptr; }, 60000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(focused.elapsed(), TFDateField::kButtonDelayMs * 95 / 100) << "not before the delay";
    // The button is 19 square, 4 to the right of the field and centred on it: x is 124, and y is
    // 20 + 3 / 2 = 21 in whole numbers.
    EXPECT_EQ(field->dateButton()->geometry(), QRect(20 + 100 + 4, 20 + (22 - 19) / 2, 19, 19));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->dateButton(), nullptr);

    // A legacy flipped form view: 6 inside the right edge, 13 below the top.
    QWidget flipped;
    flipped.setProperty(kFlippedViewProperty, true);
    TFDateField legacy(&flipped);
    legacy.setGeometry(10, 10, 80, 22);
    EXPECT_EQ(legacy.dateButtonFrame(), QRect(10 + 80 - 6, 10 + 13, 19, 19));

    // Focus going away before the delay cancels the button.
    field->setFocus();
    other->setFocus();
    // Waiting 100 ms past the delay gives a timer that was still running the chance to fire.
    QTest::qWait(TFDateField::kButtonDelayMs + 100);
    EXPECT_EQ(field->dateButton(), nullptr);
}

TEST(DateFieldScreenshot, FieldWithItsCalendarPopUp) {
    DateInitModWith(QStringLiteral("M/d/yy"), "N");
    SetTodayOverride(DateType(15, 6, 126));
    QWidget window;
    window.setWindowTitle("Write Checks");
    window.resize(420, 320);
    window.move(100, 100);
    auto* label = new QLabel("Date", &window);
    label->setGeometry(20, 24, 40, 22);
    auto* field = new TFDateField(&window);
    field->setGeometry(60, 24, 100, 22);
    field->setText("12/15/26");
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Calling this directly puts the button up without waiting for the delay.
    field->showButton();
    field->showGraphicCalendar();
    QTest::qWait(200);
    auto* popUp = field->calendarController()->window();
    EXPECT_EQ(popUp->side(), kSideBelow) << "room below the button";
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &window, {popUp}, testsupport::BesideTest(QStringLiteral("date-field-calendar.png")), true));
    SetTodayOverride(std::nullopt);
}

} // namespace
