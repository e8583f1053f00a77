// Two registers of a company the program made, opened from Lists ▸ Chart of Accounts with Use Register:
// the window that takes the keyboard hears it (window message 1) after the one that loses it, also when a
// modal form comes up over them and goes; Edit ▸ Memorize on a stored check opens the memorized
// transaction's form and OK stores it; Edit ▸ Void shows the check's line as void at once.

#include "support/ProgramCompany.h"

#include "app/document/WinGlue.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "core/base/AppServices.h"
#include "core/base/SystemMetrics.h"
#include "core/values/BalType.h"
#include "forms/FormMgr.h"
#include "kit/KeyWindowActivation.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListName.h"
#include "printing/engine/PrintEngineView.h"
#include "registers/FOReg.h"
#include "registers/RegEdit.h"
#include "registers/RegFrames.h"
#include "registers/RegKeys.h"
#include "registers/RegPrint.h"
#include "registers/RegWindows.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace {

using centers::ChartOfAccountsWindowController;
using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

class RegisterWindowsTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        savings = addAccount("Savings", 0);
        rent = addAccount("Rent", 12);
        ASSERT_TRUE(checking > 0 && savings > 0 && rent > 0);
        const bool put = putCheck(checking, rent, 125000, QStringLiteral("January rent"));
        failShown();
        ASSERT_TRUE(put);
        turn();
        // Every start and end of a cursor region, which the glue asks for on message 1.
        previousRegionHook = glueHooks().cursorRegion;
        ASSERT_TRUE(previousRegionHook) << "the forms install the cursor-region hook";
        glueHooks().cursorRegion = [this](TFWindowRef window, bool start) {
            // Message 6 (a new size) starts a region too; message 1 comes to the window that is key now.
            auto* w = qobject_cast<QWidget*>(window);
            if (!start || GlueKeyWindow() == w)
                heard.emplace_back(w, start);
            previousRegionHook(window, start);
        };
    }
    void TearDown() override {
        if (previousRegionHook)
            glueHooks().cursorRegion = previousRegionHook;
        ProgramCompany::TearDown();
    }

    // A check from the bank account to the expense account, recorded as the check form records it.
    static bool putCheck(int16_t bank, int16_t expense, int64_t cents, const QString& memo) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        return c && CreateSimpleTrans(*c, 3, TransServices().newTransDate(), bank, expense, money(-cents), 0,
                                      memo, 0, 0) > 0;
    }

    // Lists ▸ Chart of Accounts, the account's row, Use Register: its register window.
    QWidget* openRegister(int16_t account) {
        EXPECT_TRUE(DoMenuCommand(122, nullptr));
        turn();
        ChartOfAccountsWindowController* chart = nullptr;
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* found = dynamic_cast<ChartOfAccountsWindowController*>(c))
                chart = found;
        if (!chart)
            return nullptr;
        QTreeView* view = chart->outline();
        const QModelIndex index = chart->model()->indexForNode(chart->nodeForAccount(account), 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QPushButton* use = nullptr;
        for (QPushButton* b : chart->widget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Use Register"))
                use = b;
        if (!use)
            return nullptr;
        QTest::mouseClick(use, Qt::LeftButton);
        turn();
        FormWinType* reg = RegFindWindow(false, account);
        return reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
    }
    static RegObj* gridOf(QWidget* window) {
        FormWinType* form = FormWinFromWindow(window);
        auto* grid = form ? dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid)) : nullptr;
        return grid ? grid->regObj() : nullptr;
    }
    // The register's line as a click on it selects it.
    static void selectLine(RegObj* reg, int row) {
        GotoRegLine(reg, row, false);
        TFAction::processAllPending();
        turn();
    }
    // A click on the window's frame in the main window.
    void activate(QWidget* window) {
        QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window);
        ASSERT_TRUE(sub);
        sub->mdiArea()->setActiveSubWindow(sub);
        turn();
    }
    // The checking register opened from the chart, in front, with the stored check selected.
    RegObj* checkingAtTheStoredCheck(QWidget*& window) {
        window = openRegister(checking);
        if (!window)
            return nullptr;
        activate(window);
        RegObj* reg = gridOf(window);
        if (reg)
            selectLine(reg, 0);
        return reg && !reg->atEndTx ? reg : nullptr;
    }
    // What the windows heard of the keyboard since the last call.
    std::vector<std::pair<QWidget*, bool>> take() { return std::exchange(heard, {}); }
    std::vector<std::pair<QWidget*, bool>> keyChanges() { return take(); }

    // The stored memorized transactions' names, read by sqlite from the company file.
    std::vector<std::string> memorizedNames() {
        std::vector<std::string> names;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return names;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ZNAME FROM ZMEMTRANS WHERE COALESCE(ZTFDELETED, 0) = 0", -1, &st,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return names;
    }

    int16_t checking = 0, savings = 0, rent = 0;
    std::function<void(TFWindowRef, bool)> previousRegionHook;
    std::vector<std::pair<QWidget*, bool>> heard;
};

TEST_F(RegisterWindowsTest, TheWindowThatTakesTheKeyboardHearsItAfterTheOneThatLosesIt) {
    QWidget* first = openRegister(checking);
    ASSERT_TRUE(first);
    QWidget* second = openRegister(savings);
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    ASSERT_TRUE(IsWindow(first) && IsWindow(second));
    activate(second);
    take();

    GetKeyCounter().GetCount(KeyCounter::kHomeKey, true);
    activate(first);
    using Heard = std::vector<std::pair<QWidget*, bool>>;
    EXPECT_EQ(keyChanges(), (Heard{{second, false}, {first, true}}));
    EXPECT_EQ(GetKeyCounter().GetCount(KeyCounter::kHomeKey, false), 0) << "message 1 starts the count again";
    activate(first);
    EXPECT_TRUE(keyChanges().empty()) << "a window already key hears nothing again";

    // A modal form over them: the register resigns before the form takes the keyboard, and gets it back
    // after the form has gone.
    RegObj* reg = gridOf(first);
    ASSERT_TRUE(reg);
    selectLine(reg, 0);
    // The user clicks into the line's memo: the keyboard is in the register when the form comes back.
    QLineEdit* memo = testsupport::LineEditOf(FormMgrGetObj(reg->formMgr.get(), kRegFieldMemo));
    ASSERT_TRUE(memo);
    QTest::mouseClick(memo, Qt::LeftButton);
    turn();
    take();
    QWidget* modal = nullptr;
    Heard whileUp;
    ASSERT_TRUE(withModalForm([] { DoMenuCommand(118, nullptr); },
                              [&](FormWinType* form) {
                                  modal = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                  EXPECT_TRUE(QTest::qWaitForWindowActive(modal, 60000));
                                  // The window system tells of the keyboard's move in its time.
                                  static_cast<void>(QTest::qWaitFor(
                                      [&] {
                                          turn();
                                          return !heard.empty() &&
                                                 heard.back() == std::make_pair(modal, true);
                                      },
                                      60000));
                                  whileUp = keyChanges();
                                  click(form, kCancelButtonID);
                              }));
    ASSERT_TRUE(modal);
    EXPECT_EQ(whileUp, (Heard{{first, false}, {modal, true}}));
    main().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main(), 60000));
    static_cast<void>(QTest::qWaitFor(
        [&] {
            turn();
            return !heard.empty() && heard.back() == std::make_pair(first, true);
        },
        60000));
    const Heard after = keyChanges();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), std::make_pair(first, true));
}

TEST_F(RegisterWindowsTest, MemorizeOnAStoredCheckStoresItUnderTheNameTyped) {
    QWidget* window = nullptr;
    RegObj* reg = checkingAtTheStoredCheck(window);
    ASSERT_TRUE(reg) << "the stored check is selected";
    bool shown = false;
    ASSERT_TRUE(withModalForm([] { EXPECT_TRUE(DoMenuCommand(118, nullptr)); },
                              [&](FormWinType* form) {
                                  shown = FormWinGetObj(form, kMTransObjName) != nullptr;
                                  auto* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                                  testsupport::SaveScreenshot(
                                      w, {}, testsupport::BesideTest(QStringLiteral("memorize-check.png")),
                                      true);
                                  type(form, kMTransObjName, QStringLiteral("Monthly rent"));
                                  click(form, kOKButtonID);
                              }))
        << "Memorize opens the memorized transaction's form";
    EXPECT_TRUE(shown);
    failShown();
    EXPECT_EQ(memorizedNames(), std::vector<std::string>{"Monthly rent"});
    MemTransEdlist* list = gpMTransList();
    ASSERT_TRUE(list);
    EXPECT_GT(EdListFindDuplicate(list, 0, QStringLiteral("Monthly rent"), 0, 0), 0);
}

// File's E-mail command with the register in front: the options asked, then the register's lines as a PDF
// of their own handed to the mail program.
TEST_F(RegisterWindowsTest, EmailSendsTheRegisterAsAPdfThroughTheMailHandOff) {
    QWidget* window = nullptr;
    ASSERT_TRUE(checkingAtTheStoredCheck(window));
    QString mailed;
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        mailed = pdf;
        return true;
    });
    QAction* email = main().menuBar()->findChild<QAction*>(QStringLiteral("command%1").arg(kRegCmdEmail));
    ASSERT_TRUE(email);
    for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(email))
            Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(email->isEnabled());
    ASSERT_TRUE(
        withModalForm([&] { email->trigger(); }, [&](FormWinType* form) { click(form, kOKButtonID); }))
        << "the register's print options come first";
    PrintEngineView::SetMailHandOff({});
    failShown();
    ASSERT_FALSE(mailed.isEmpty());
    // The file is named as the register's printed title, its account and date filled in.
    const QString named = QFileInfo(mailed).completeBaseName();
    EXPECT_TRUE(named.startsWith(QStringLiteral("Checking register through ")) && !named.contains(u'%'))
        << named.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), mailed, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("January rent")));
}

TEST_F(RegisterWindowsTest, VoidShowsTheChecksLineAsVoidAtOnce) {
    QWidget* window = nullptr;
    RegObj* reg = checkingAtTheStoredCheck(window);
    ASSERT_TRUE(reg) << "the stored check is selected";
    FormObj* memo = FormMgrGetObj(reg->formMgr.get(), kRegFieldMemo);
    QLineEdit* memoField = memo ? testsupport::LineEditOf(memo) : nullptr;
    ASSERT_TRUE(memoField);
    ASSERT_EQ(memoField->text(), QStringLiteral("January rent"));
    ASSERT_TRUE(DoMenuCommand(216, nullptr));
    turn();
    EXPECT_TRUE(memoField->text().startsWith(VoidMemoMarker())) << memoField->text().toStdString();
    testsupport::SaveScreenshot(CompanyWindowArea::frameOf(window), {},
                                testsupport::BesideTest(QStringLiteral("register-voided-check.png")), true);
}

// Customers > Enter Statement Charges: warning 633 without customers; with one, its register.
TEST_F(RegisterWindowsTest, EnterStatementChargesOpensTheFirstCustomersRegister) {
    ASSERT_GT(addAccount("Accounts Receivable", 1), 0);
    const auto enterCharges = [this] {
        QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("command310"));
        ASSERT_TRUE(command);
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
            Q_EMIT menu->aboutToShow();
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        turn();
    };
    enterCharges();
    ASSERT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    EXPECT_EQ(RegFindWindow(true, 0), nullptr);

    Name n(0);
    n.name = QStringLiteral("Harbour Cafe");
    const int16_t customer = write(gpNameList(), 0, n);
    ASSERT_GT(customer, 0);
    enterCharges();
    failShown();
    FormWinType* reg = RegFindWindow(true, customer);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(RegGetNameFromWin(FormWinGetWindow(reg)), customer);
}

// Typing in a stored line switches Record and Restore on with the first key; Restore puts the line back.
TEST_F(RegisterWindowsTest, TheFirstKeyTypedSwitchesRecordAndRestoreOn) {
    QWidget* window = nullptr;
    RegObj* reg = checkingAtTheStoredCheck(window);
    ASSERT_TRUE(reg) << "the stored check is selected";
    const auto button = [window](const QString& title) -> QPushButton* {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == title && b->isVisible())
                return b;
        return nullptr;
    };
    QPushButton* record = button(QStringLiteral("Record"));
    QPushButton* restore = button(QStringLiteral("Restore"));
    ASSERT_TRUE(record && restore);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_FALSE(restore->isEnabled());
    FormObj* memo = FormMgrGetObj(reg->formMgr.get(), kRegFieldMemo);
    QLineEdit* memoField = memo ? testsupport::LineEditOf(memo) : nullptr;
    ASSERT_TRUE(memoField);
    QTest::mouseClick(memoField, Qt::LeftButton);
    turn();
    ASSERT_TRUE(memoField->hasFocus());
    memoField->selectAll();
    QTest::keyClicks(memoField, QStringLiteral("Rent"));
    EXPECT_EQ(memoField->text(), QStringLiteral("Rent"));
    EXPECT_TRUE(memoField->hasFocus()) << "the field is not left";
    EXPECT_TRUE(record->isEnabled());
    EXPECT_TRUE(restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    turn();
    EXPECT_EQ(memoField->text(), QStringLiteral("January rent"));
    EXPECT_FALSE(record->isEnabled());
}

} // namespace
