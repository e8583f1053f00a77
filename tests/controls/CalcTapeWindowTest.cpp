// The calculator tape over an amount field of a real register window: "100 + 50" and Return put 150.00
// into the field; Escape keeps the old text; Tab writes back and moves on; an operator typed into the
// tape never opens a second one; a click outside finishes it; a field whose window cannot host the tape
// leaves nothing open. The window's placement on a given screen: it grows upward over the field, and a
// field near the top pushes it down. Under the virtual display a picture of an open tape goes to
// screenshots/.

#include "FormTestSupport.h"
#include "QtFormObjects.h"
#include "support/FormEngineUI.h"
#include "transactions/TxListFixture.h"

#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/CalcTapeWindow.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/UserDefaults.h"
#include "forms/FormMgr.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "support/Screenshot.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace txntest;

namespace {

class CalcTapeWindowTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        defaults = std::make_unique<QTemporaryDir>();
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        qtForms.emplace();
        RegisterRegFormObject();
        RegInitMod();
        previousOpener = SetRuncalcOpener({});
        InstallCalcTapeWindow();
        savedUser = UsersMgr::sharedInstance().currentUser();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        put(2, DateType(3, 4, 124), {{1, 10000}, {3, -10000}});
    }
    void TearDown() override {
        if (CalcTapeWindow* tape = CalcTapeWindow::current())
            delete tape;
        while (FormWinType* form = RegFindWindow(false, 1))
            FormWinDestroy(form);
        QApplication::processEvents();
        SetRuncalcOpener(std::move(previousOpener));
        SharedQtFormWindowHost().glue.closeRuncalcWindow = {};
        RegEditing() = RegDefaultEditing();
        UsersMgr::sharedInstance().setCurrentUser(savedUser);
        qtForms.reset();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        TxListTermMod();
        TxListFini();
        CritTest::TearDown();
    }

    // The checking register on its blank line, with the payment field (an amount kind) clicked into.
    QLineEdit* openAmountField() {
        form = RegAccnt(1);
        if (!form)
            return nullptr;
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->resize(740, 440);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
        reg = grid ? grid->regObj() : nullptr;
        if (!reg || !reg->objsReady)
            return nullptr;
        for (int16_t id : {kRegFieldAmountLeftA, kRegFieldAmountRightA}) {
            auto* field = dynamic_cast<FOEdit*>(FormMgrGetObj(reg->formMgr.get(), id));
            if (field && field->fieldType() == 65 && testsupport::LineEditOf(field) &&
                testsupport::LineEditOf(field)->isVisible()) {
                amount = field;
                QLineEdit* edit = testsupport::LineEditOf(field);
                QTest::mouseClick(edit, Qt::LeftButton);
                return edit;
            }
        }
        return nullptr;
    }

    FormWinType* form = nullptr;
    RegObj* reg = nullptr;
    FOEdit* amount = nullptr;
    std::unique_ptr<QTemporaryDir> defaults;
    std::optional<ScopedQtFormObjects> qtForms;
    RuncalcOpener previousOpener;
    std::shared_ptr<TFUserMO> savedUser;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter alertScope{&alerts};
};

TEST_F(CalcTapeWindowTest, AddingOnTheTapePutsTheTotalIntoTheField) {
    QLineEdit* field = openAmountField();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("100"));
    QTest::keyClick(field, '+');
    CalcTapeWindow* tape = CalcTapeWindow::current();
    ASSERT_TRUE(tape);
    EXPECT_TRUE(tape->isVisible());
    EXPECT_EQ(tape->tape().entries().size(), 2u);
    // The entry field lies over the amount field.
    const QRect entryOnScreen(tape->entryField()->mapToGlobal(QPoint(0, 0)), tape->entryField()->size());
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    EXPECT_EQ(entryOnScreen.bottom(), fieldOnScreen.bottom());
    EXPECT_EQ(entryOnScreen.right(), fieldOnScreen.right());

    // An operator in the tape's own entry adds a line instead of opening a second tape.
    QTest::keyClicks(tape->entryField(), QStringLiteral("50"));
    QTest::keyClick(tape->entryField(), '+');
    EXPECT_EQ(CalcTapeWindow::current(), tape);
    EXPECT_EQ(tape->tape().entries().size(), 3u);
    QTest::keyClicks(tape->entryField(), QStringLiteral("25"));
    QTest::keyClick(tape->entryField(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(field->text(), QStringLiteral("175.00"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(FormMgrGetCurObj(reg->formMgr.get()), amount);
}

TEST_F(CalcTapeWindowTest, EscapeKeepsTheTextTabWritesBackAndMovesOn) {
    QLineEdit* field = openAmountField();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("40"));
    QTest::keyClick(field, '*');
    ASSERT_TRUE(CalcTapeWindow::current());
    QTest::keyClicks(CalcTapeWindow::current()->entryField(), QStringLiteral("3"));
    QTest::keyClick(CalcTapeWindow::current()->entryField(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(field->text(), QStringLiteral("40"));

    // A click after the amount, which sits at the field's right.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 3, field->height() / 2));
    QTest::keyClick(field, '-', Qt::NoModifier);
    ASSERT_TRUE(CalcTapeWindow::current());
    QTest::keyClicks(CalcTapeWindow::current()->entryField(), QStringLiteral("15"));
    QTest::keyClick(CalcTapeWindow::current()->entryField(), Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(field->text(), QStringLiteral("25.00"));
    ASSERT_TRUE(FormMgrGetCurObj(reg->formMgr.get()));
    EXPECT_NE(FormMgrGetCurObj(reg->formMgr.get()), amount);
}

TEST_F(CalcTapeWindowTest, LeavingTheTapeFromOutsideWritesTheTotalBack) {
    QLineEdit* field = openAmountField();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("12"));
    QTest::keyClick(field, '/');
    CalcTapeWindow* tape = CalcTapeWindow::current();
    ASSERT_TRUE(tape);
    QTest::keyClicks(tape->entryField(), QStringLiteral("4"));
    // The form moving the focus elsewhere closes the tape through the window host.
    SharedQtFormWindowHost().closeRuncalcWindow();
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(field->text(), QStringLiteral("3.00"));

    // A click outside the tape does the same.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, '+');
    tape = CalcTapeWindow::current();
    ASSERT_TRUE(tape);
    QTest::keyClicks(tape->entryField(), QStringLiteral("2"));
    QTest::mouseClick(tape, Qt::LeftButton, {}, QPoint(-20, -20));
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(field->text(), QStringLiteral("5.00"));
}

TEST_F(CalcTapeWindowTest, AFieldWithoutAWindowOpensNoTape) {
    FOEditParams params;
    FormObjInit init;
    init.id = 1;
    init.style = 11;
    init.rect = {0, 0, 80, 18};
    auto loose = FOEdit::make(init, params);
    EXPECT_FALSE(CalcTapeWindow::open(*loose, '+'));
    EXPECT_FALSE(CalcTapeWindow::current());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QStringLiteral("CalcTape"));
}

TEST_F(CalcTapeWindowTest, TheTapeGrowsUpwardAndIsPushedDownNearTheTop) {
    QLineEdit* field = openAmountField();
    ASSERT_TRUE(field);
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    // A screen whose top lies just above the field: no room above, so the tape is pushed down.
    const QRect screen(fieldOnScreen.left() - 400, fieldOnScreen.top() - 10, 1200, 900);
    field->setText(QStringLiteral("10"));
    CalcTapeWindow* tape = CalcTapeWindow::open(*amount, '+', screen);
    ASSERT_TRUE(tape);
    EXPECT_GT(tape->geometryInfo().refRectOffset(), 0);
    EXPECT_GE(tape->geometry().top(), screen.top());
    delete tape;

    // Plenty of room: each line grows the window upward, its bottom edge fixed.
    const QRect tall(fieldOnScreen.left() - 400, fieldOnScreen.top() - 600, 1200, 1400);
    tape = CalcTapeWindow::open(*amount, '+', tall);
    ASSERT_TRUE(tape);
    const QRect first = tape->geometry();
    for (const char* n : {"1", "2", "3"}) {
        QTest::keyClicks(tape->entryField(), QString::fromLatin1(n));
        QTest::keyClick(tape->entryField(), '+');
    }
    const QRect grown = tape->geometry();
    EXPECT_EQ(grown.bottom(), first.bottom());
    EXPECT_GT(grown.height(), first.height());
    EXPECT_GE(grown.width(), 14 * QFontMetrics(tape->font()).averageCharWidth());
    // The clear key twice restarts the tape at one line and shrinks it back.
    QTest::keyClick(tape->entryField(), 'C');
    QTest::keyClick(tape->entryField(), 'C');
    EXPECT_EQ(tape->tape().entries().size(), 1u);
    EXPECT_LT(tape->geometry().height(), grown.height());
    EXPECT_EQ(tape->geometry().bottom(), first.bottom());
}

TEST_F(CalcTapeWindowTest, ScreenshotOfAnOpenTape) {
    QLineEdit* field = openAmountField();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("100"));
    QTest::keyClick(field, '+');
    CalcTapeWindow* tape = CalcTapeWindow::current();
    ASSERT_TRUE(tape);
    QTest::keyClicks(tape->entryField(), QStringLiteral("50"));
    QTest::keyClick(tape->entryField(), '+');
    QTest::keyClicks(tape->entryField(), QStringLiteral("25"));
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    const QString path = QDir(dir).filePath(QStringLiteral("calculator-tape.png"));
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {tape}, path, true)) << path.toStdString();
}

} // namespace
