// The go-to window of a register, through the program's start-up: the checking register opened from the
// chart of accounts, its Go To… button, the memo chosen in the pop-up by keys, Find Next walking the
// register's selection to each match, the question at the end and the wrap, the stop at the line where the
// search began, a search without a text, and the window closing with the register's list. Under the
// virtual display a picture of the window beside the register is written.

#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "forms/FormMgr.h"
#include "lists/kinds/EdListName.h"
#include "registers/FOReg.h"
#include "registers/RegKeys.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "search/GotoForm.h"
#include "support/FormEngineUI.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>

namespace {

using centers::ChartOfAccountsWindowController;
using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

class GotoWindowTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        rent = addAccount("Rent", 12);
        ASSERT_TRUE(checking > 0 && rent > 0);
        const char* memos[] = {"January rent", "paper", "February rent", "ink"};
        int day = 1;
        for (const char* memo : memos) {
            auto c = store::TFCoreDataAccessHelper::newEditConnection();
            const DateType date(day++, 3, 126);
            ASSERT_GT(CreateSimpleTrans(*c, 3, date, checking, rent, money(-1250), 0,
                                        QString::fromLatin1(memo), 0, 0),
                      0);
        }
        turn();
        failShown();
    }
    void TearDown() override {
        if (FormWinType* go = search::GotoWindow())
            FormWinClose(go, kFormDontSave, kFormClose);
        turn();
        ProgramCompany::TearDown();
    }

    // Lists ▸ Chart of Accounts, the account's row, Use Register: its register window.
    FormWinType* openRegister(int16_t account) {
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
        for (QPushButton* b : chart->widget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Use Register"))
                QTest::mouseClick(b, Qt::LeftButton);
        turn();
        return RegFindWindow(false, account);
    }
    static RegObj* gridOf(FormWinType* form) {
        auto* grid = form ? dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid)) : nullptr;
        return grid ? grid->regObj() : nullptr;
    }
    static QWidget* viewOf(FormWinType* form, int16_t id) {
        FormObj* o = form ? FormWinGetObj(form, id) : nullptr;
        return o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
    }
    static void click(FormWinType* form, int16_t id) {
        auto* button = qobject_cast<QAbstractButton*>(viewOf(form, id));
        ASSERT_TRUE(button) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    // The pop-up's entry chosen with the keys: opened, the arrows down to it, Return.
    static void chooseByKeys(QComboBox* popUp, const QString& text) {
        popUp->setFocus();
        QTest::keyClick(popUp, Qt::Key_Down, Qt::AltModifier);
        turn();
        QAbstractItemView* list = popUp->view();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < popUp->count() && list->currentIndex().data().toString() != text; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        turn();
        ASSERT_EQ(popUp->currentText(), text);
    }
    QString shownTexts() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.message + u' ' + a.informativeText;
        alerts.shown.clear();
        return out.join(QStringLiteral(" / "));
    }

    int16_t checking = 0, rent = 0;
};

TEST_F(GotoWindowTest, FindNextWalksTheRegisterToEachMemoAndWraps) {
    showMain(1200, 800);
    FormWinType* reg = openRegister(checking);
    ASSERT_TRUE(reg);
    RegObj* grid = gridOf(reg);
    ASSERT_TRUE(grid && grid->txList);
    ASSERT_GE(grid->txList->count, 4u);
    GotoRegLine(grid, 1, false);
    TFAction::processAllPending();
    turn();
    ASSERT_EQ(grid->curItem, 1);

    click(reg, kRegObjGoTo);
    FormWinType* go = search::GotoWindow();
    ASSERT_TRUE(go) << "the go-to window opens";
    EXPECT_TRUE(
        FormWinGetObjTitle(go, search::kGotoTitle).contains(QStringLiteral("Searching Account Checking")))
        << FormWinGetObjTitle(go, search::kGotoTitle).toStdString();
    EXPECT_TRUE(viewOf(go, search::kGotoPayee)->isVisible());
    auto* which = qobject_cast<QComboBox*>(viewOf(go, search::kGotoWhich));
    ASSERT_TRUE(which);

    // Nothing typed: the warning, nothing moves.
    click(go, search::kGotoFindNext);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Type what to search for")));
    EXPECT_EQ(grid->curItem, 1);

    chooseByKeys(which, QStringLiteral("Memo"));
    auto* text = qobject_cast<QLineEdit*>(viewOf(go, search::kGotoText));
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_FALSE(viewOf(go, search::kGotoPayee)->isVisible());
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("RENT"));
    turn();

    click(go, search::kGotoFindNext);
    EXPECT_EQ(grid->curItem, 2) << "February rent";
    EXPECT_TRUE(shownTexts().isEmpty());
    // The end: the question, Yes (the default), and the wrap finds January's line before the start.
    click(go, search::kGotoFindNext);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Continue searching from the beginning")));
    EXPECT_EQ(grid->curItem, 0) << "January rent";
    // The next press comes back to the line the search began at: the warning, no question.
    click(go, search::kGotoFindNext);
    const QString said = shownTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("No matching transaction"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Continue")));
    EXPECT_EQ(grid->curItem, 0);
    // A new text starts a new search at the current line: "ink" is found past the old start.
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("ink"));
    turn();
    click(go, search::kGotoFindNext);
    EXPECT_EQ(grid->curItem, 3);
    EXPECT_TRUE(shownTexts().isEmpty());

    // The register closes: its list goes, and the go-to window with it.
    FormWinClose(reg, kFormDontSave, kFormClose);
    turn();
    turn();
    EXPECT_FALSE(search::GotoWindow()) << "the go-to window closes with the register's list";
    failShown();
}

// A payee is found by the name the names list shows: a line without a name of its own by its sibling's.
TEST_F(GotoWindowTest, APayeeIsFoundByItsNameOrItsSiblingLines) {
    Name vendor(1);
    vendor.name = QStringLiteral("Paper Mill");
    const int16_t mill = write(gpNameList(), 2, vendor);
    ASSERT_GT(mill, 0);
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // Only the expense line names the vendor; the bank line, which the register shows, has none.
        auto e = NewTEditType();
        e->view = 3;
        TransType& tr = *e->newT;
        tr.date = DateType(5, 3, 126);
        ASSERT_TRUE(tr.SetTotTargets(1));
        tr.targs[0].accnt = checking;
        tr.targs[0].amount = money(-4500);
        tr.targs[1].accnt = rent;
        tr.targs[1].amount = money(4500);
        tr.targs[1].name = mill;
        tr.targs[1].memo = QStringLiteral("copy paper");
        tr.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*c));
        ASSERT_GT(RecordTrans(*c, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*c, true));
    }
    turn();
    FormWinType* reg = openRegister(checking);
    ASSERT_TRUE(reg);
    RegObj* grid = gridOf(reg);
    ASSERT_TRUE(grid && grid->txList);
    ASSERT_EQ(grid->txList->count, 5u);
    GotoRegLine(grid, 0, false);
    TFAction::processAllPending();
    turn();
    click(reg, kRegObjGoTo);
    FormWinType* go = search::GotoWindow();
    ASSERT_TRUE(go);
    QLineEdit* payee = testsupport::LineEditOf(FormWinGetObj(go, search::kGotoPayee));
    ASSERT_TRUE(payee && payee->isVisible());
    payee->setFocus();
    QTest::keyClicks(payee, QStringLiteral("Paper Mill"));
    turn();
    click(go, search::kGotoFindNext);
    EXPECT_EQ(grid->curItem, 4) << shownTexts().toStdString();
    failShown();
}

// The go-to window beside the register, under the virtual display.
TEST_F(GotoWindowTest, ScreenshotBesideTheRegister) {
    showMain(1200, 800);
    FormWinType* reg = openRegister(checking);
    ASSERT_TRUE(reg);
    click(reg, kRegObjGoTo);
    FormWinType* go = search::GotoWindow();
    ASSERT_TRUE(go);
    chooseByKeys(qobject_cast<QComboBox*>(viewOf(go, search::kGotoWhich)), QStringLiteral("Memo"));
    QTest::keyClicks(qobject_cast<QLineEdit*>(viewOf(go, search::kGotoText)), QStringLiteral("rent"));
    click(go, search::kGotoFindNext);
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(qobject_cast<QWidget*>(FormWinGetWindow(go))))
        sub->move(620, 40);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are written under the virtual display";
    QDir().mkpath(dir);
    ASSERT_TRUE(testsupport::SaveScreenshot(&main(), {}, dir + QStringLiteral("/goto-window.png"), true));
}

} // namespace
