// The sampler form in a real window made by the window glue and its form window controller: keys typed
// with QTest travel through the form view to the form, the transaction list ticks a line with Return, OK
// saves into the bound record and closes the window. The same window is photographed for review; under
// the virtual display (tests labelled screenshot) the picture goes to screenshots/ in the build folder.

#include "SamplerForm.h"

#include "app/document/WinGlue.h"
#include "core/base/Exceptions.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/QtFormWindowHost.h"
#include "forms/ui/TFFormWindowController.h"
#include "kit/QtWindowGlue.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test calls open(), which makes the window through the builder installed in SetUp, and then
// works on the widgets the builder leaves in built. The builder reads controllerClass when it is
// called, so a test that wants another class must set it before open().
class FormWinRealTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        previousBuilder = SetFormWinBuilder([this](FormWinType& form, int16_t, int16_t, FormBuildArgs&) {
            return sampler::BuildSamplerForm(form, built, record, controllerClass);
        });
    }
    void TearDown() override {
        // form is already null when the window was closed during the test, because kFMClose clears
        // it, so a closed form is not destroyed a second time.
        if (form)
            FormWinDestroy(form);
        // Work left over from the closing runs here, while the builder and the window host are
        // still installed.
        QApplication::processEvents();
        SetFormWinBuilder(std::move(previousBuilder));
        SetFormWindowHost(nullptr);
    }

    FormWinType* open() {
        // The form is bound to the fixture's record by address. What it saves can therefore be
        // checked after the form and its window are gone.
        form = FormWinCreate(nullptr, sampler::kFormID, clientProc(), FormDataRef::of(&record), 0, nullptr, 0,
                             0, nullptr, false, nullptr);
        if (!form)
            return nullptr;
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        // Waiting for exposure keeps the tests from typing into or photographing a window that is
        // not on the screen yet.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    // Plays the application's side of the form: it logs each message and gives fixed answers. It
    // captures the fixture, so the form must not outlive it.
    FormWinProc clientProc() {
        return [this](FormWinType* f, int16_t message, FormObj*, int16_t, FormWord d1, FormWord,
                      FormWord) -> FormWord {
            sent.push_back(message);
            switch (message) {
            case kFWRunning:
                // Puts the focus on the first object as soon as the form runs. The tests count on
                // this when they find the customer field focused right after open().
                FormMgrSelectFirstObj(FormWinGetMgr(f), 0, kFocusTypeMove);
                return 0;
            case kFMIsDirty:
                // Reports changes whatever the fields hold, so the answer does not depend on what
                // a test typed.
                return 1;
            case kFMAskSave:
                return 1;
            case kFMRestart:
                restarts.push_back(int16_t(d1));
                return 0;
            case kFMSave:
                // The ticks reach the record only through this loop. It stores record numbers, not
                // row indexes: ticked rows 0 and 2 of the sampler give 501 and 503.
                for (int32_t i = 0; i < FOTxlGetItemCount(built.txl.get()); ++i)
                    if (FOTxlGetCheck(built.txl.get(), i))
                        record.ticked.push_back(FOTxlGetRecNum(built.txl.get(), i));
                return 0;
            case kFMClose:
                // The form is ending, so the fixture drops its pointer. Tests take a null form as
                // the sign that the close went through.
                form = nullptr;
                return 0;
            default:
                return 0;
            }
        };
    }
    // Asks the window for its own focus widget rather than the application for the active one, so
    // the answer does not depend on the desktop having activated the window.
    QWidget* focused() const { return window ? window->focusWidget() : nullptr; }

    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    sampler::Record record;
    sampler::Built built;
    FormWinType* form = nullptr;
    // A QPointer turns null when the widget is deleted, so tests can still ask about the window
    // after the form has closed.
    QPointer<QWidget> window;
    std::vector<int16_t> sent;
    std::vector<int16_t> restarts;
    FormWinBuildProc previousBuilder;
    QString controllerClass;
};

TEST_F(FormWinRealTest, TabsThroughTheSamplerTicksALineWithReturnAndOKSavesIntoTheRecord) {
    ASSERT_NE(open(), nullptr);
    auto* controller = qobject_cast<TFFormWindowController*>(TFWindowController::controllerOf(window));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->formWinID(), sampler::kFormID);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sampler"));
    EXPECT_EQ(GetWindowType(window), kWinTypeForm);

    // The keys below are sent to named widgets, not to whichever has the focus, so typing alone
    // would not show that Tab works. The focus is therefore checked after each move.
    ASSERT_EQ(focused(), built.customer);
    QTest::keyClicks(built.customer, QStringLiteral("Riverside Bakery"));
    QTest::keyClick(built.customer, Qt::Key_Tab);
    ASSERT_EQ(focused(), built.memo) << (focused() ? focused()->metaObject()->className() : "none");
    QTest::keyClicks(built.memo, QStringLiteral("December deposit"));
    QTest::keyClick(built.memo, Qt::Key_Tab);
    ASSERT_EQ(focused(), built.list);
    // Return ticks the selected line and moves down; the second Return ticks the next one.
    QTest::keyClick(built.list, Qt::Key_Return);
    EXPECT_TRUE(FOTxlGetCheck(built.txl.get(), 0));
    EXPECT_EQ(built.list->sel, 1);
    // The first Return left the selection on row 1. Down moves it to row 2, so the second Return
    // ticks row 2 and row 1 stays unticked.
    QTest::keyClick(built.list, Qt::Key_Down);
    QTest::keyClick(built.list, Qt::Key_Return);
    EXPECT_TRUE(FOTxlGetCheck(built.txl.get(), 2));
    EXPECT_FALSE(FOTxlGetCheck(built.txl.get(), 1));
    // Back-tab returns to the memo; the form view keeps Tab from Qt's own focus chain.
    QTest::keyClick(built.list, Qt::Key_Backtab);
    EXPECT_EQ(focused(), built.memo);

    // Saving and closing happen within the click itself: the record and form are checked before
    // any further events are processed.
    QTest::mouseClick(built.ok, Qt::LeftButton);
    EXPECT_EQ(record.customer, QStringLiteral("Riverside Bakery"));
    EXPECT_EQ(record.memo, QStringLiteral("December deposit"));
    EXPECT_EQ(record.ticked, (std::vector<int32_t>{501, 503}));
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(FormWinFromWindow(window), nullptr);
    QApplication::processEvents();
    // Both outcomes count as closed: the window has been deleted, or it still exists but is
    // hidden.
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(FormWinRealTest, TheWindowTakesTheFormsMinimumSizeWhenTheFormRuns) {
    ASSERT_NE(open(), nullptr);
    QSizeF minSize, maxSize;
    FormMgrGetMinMaxInfo(FormWinGetMgr(form), &minSize, &maxSize);
    // A zero minimum is replaced by 50 on each axis separately, so a form minimum of 0 by 120
    // would give a window minimum of 50 by 120.
    const QSize expected =
        QSize(minSize.width() ? int(minSize.width()) : 50, minSize.height() ? int(minSize.height()) : 50);
    EXPECT_EQ(window->minimumSize(), expected);
    // 10 by 10 lies below even the fallback of 50, so Qt has to hold the window at its minimum
    // size.
    window->resize(10, 10);
    EXPECT_EQ(window->size(), expected);
}

TEST_F(FormWinRealTest, AMergeConflictOffersOneOKAndRestartsTheForm) {
    ASSERT_NE(open(), nullptr);
    auto* controller = TFWindowController::controllerOf(window);
    TFError conflict;
    conflict.domain = ErrorDomains::cocoa();
    conflict.code = kMergeConflictErrorCode;
    EXPECT_TRUE(controller->presentError(conflict));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons, QStringList{QStringLiteral("OK")});
    // Clearing after presentError drops any restart sent during the call. The single -5 expected
    // below can then only come from the deferred one.
    restarts.clear();
    QApplication::processEvents(); // the restart runs on the next turn
    EXPECT_EQ(restarts, (std::vector<int16_t>{-5}));
    // Other errors are not the controller's.
    TFError other;
    other.code = 3;
    EXPECT_FALSE(controller->presentError(other));
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(FormWinRealTest, AnUnknownControllerClassGetsTheFormWindowController) {
    // No class has this name. The form must still open, with the standard controller in place of
    // the named one.
    controllerClass = QStringLiteral("NoSuchWindowController");
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(qobject_cast<TFFormWindowController*>(TFWindowController::controllerOf(window)), nullptr);
    // The document window of a zoomable, resizable form.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(FormWinRealTest, CentringPutsTheFormInTheTopThirdOfTheAvailableArea) {
    ASSERT_NE(open(), nullptr);
    FormWinCenterWindow(form);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSizeF size = FormWinGetSize(form);
    // Half of the spare width goes to the left and a third of the spare height above. On a 1000 by
    // 800 area at the origin, a 400 by 200 form lands at left 300, top 200.
    EXPECT_EQ(window->geometry().left(), screen.x() + int((screen.width() - size.width()) * 0.5));
    EXPECT_EQ(window->geometry().top(), screen.y() + int((screen.height() - size.height()) / 3));
    EXPECT_EQ(window->size(), QSize(int(size.width()), int(size.height())));
}

TEST_F(FormWinRealTest, TheFormViewMapsKeysToTheFormsCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        uint16_t code;
    };
    // With Control or Alt, the letter and digit rows fit one run of codes: letters are 1360 plus
    // their place from A, so B is 1361 and T is 1379, and digits are 1386 plus their value, so 7
    // is 1393. Control-T carries a control character as its text and must still map by its key.
    // Shift alone gives 0.
    const std::vector<Case> cases = {
        {Qt::Key_Tab, Qt::NoModifier, {}, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, {}, 25},
        {Qt::Key_Return, Qt::NoModifier, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, {}, 3},
        {Qt::Key_Escape, Qt::NoModifier, {}, 27},
        {Qt::Key_Up, Qt::NoModifier, {}, 0xF700},
        {Qt::Key_Down, Qt::NoModifier, {}, 0xF701},
        {Qt::Key_Left, Qt::NoModifier, {}, 0xF702},
        {Qt::Key_Right, Qt::NoModifier, {}, 0xF703},
        {Qt::Key_Home, Qt::NoModifier, {}, 0xF729},
        {Qt::Key_End, Qt::NoModifier, {}, 0xF72B},
        {Qt::Key_PageUp, Qt::NoModifier, {}, 0xF72C},
        {Qt::Key_PageDown, Qt::NoModifier, {}, 0xF72D},
        {Qt::Key_Return, Qt::ShiftModifier, {}, 4101},
        {Qt::Key_Period, Qt::ControlModifier, QStringLiteral("."), 529},
        {Qt::Key_B, Qt::AltModifier, QStringLiteral("b"), 1361},
        {Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14"), 1379},
        {Qt::Key_7, Qt::ControlModifier, QStringLiteral("7"), 1393},
        {Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), 'b'},
        {Qt::Key_Shift, Qt::ShiftModifier, {}, 0},
    };
    for (const Case& c : cases) {
        // The event is built only to be mapped and is never sent, so the rows do not affect the
        // window or each other.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(FormsBase::remapKey(event), c.code) << c.key;
    }
    // Checks both ends of the special range, 1360 and 1395, and the first code past it, so a bound
    // that is off by one shows up.
    EXPECT_EQ(FormsBase::keyMessage(1360), kWMSpecialKey);
    EXPECT_EQ(FormsBase::keyMessage(1395), kWMSpecialKey);
    EXPECT_EQ(FormsBase::keyMessage(1396), kWMKey);
    EXPECT_EQ(FormsBase::keyMessage(13), kWMKey);
}

TEST_F(FormWinRealTest, ThePictureOfTheSamplerWindow) {
    ASSERT_NE(open(), nullptr);
    QTest::keyClicks(built.customer, QStringLiteral("Riverside Bakery"));
    QTest::keyClick(built.customer, Qt::Key_Tab);
    QTest::keyClicks(built.memo, QStringLiteral("December deposit"));
    QTest::keyClick(built.memo, Qt::Key_Tab);
    QTest::keyClick(built.list, Qt::Key_Return);
    // Going back to the memo leaves the list with one ticked row and the focus in a text field
    // when the picture is taken.
    QTest::keyClick(built.list, Qt::Key_Backtab);
    ASSERT_EQ(focused(), built.memo);
    // Gives pending repaints time to finish before the window is captured.
    QTest::qWait(200);
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // An unset or empty variable falls back to the temporary folder, so the test also runs outside
    // the screenshot setup.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/form_window_sampler.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
    // The list's header, a check mark in the ticked line and the column lines are in the picture.
    const QImage image = window->grab().toImage();
    // The image covers the whole window, so the list's origin is converted to window coordinates
    // before pixels are looked up.
    const QPoint list = built.list->mapTo(window, QPoint(0, 0));
    EXPECT_NE(image.pixelColor(list + QPoint(100, 10)), QColor(Qt::white)); // the header's fill
    // The line is expected one pixel past the first column's right edge: a column at x 0 with
    // width 60 would have it at 61. The probe sits 30 pixels below the header, so the header's own
    // drawing cannot satisfy it.
    const int column = built.txl->layout[0].x + built.txl->layout[0].width + 1;
    EXPECT_EQ(image.pixelColor(list + QPoint(column, sampler::ListView::kHeader + 30)), QColor(Qt::black));
}

} // namespace
