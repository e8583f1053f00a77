// An account's online settings from its edit form, as a user reaches them: the program started as it
// starts, Lists > Chart of Accounts, the account edited, Online Banking…; downloading switched off, and
// the pending downloads deleted only when the account itself is saved.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "banking/ui/EditOnlineAccountInfoWindow.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "entries/AccntForm.h"
#include "records/RecordEntity.h"
#include "store/Context.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

using banking::EditOnlineAccountInfoWindowController;
using centers::ChartOfAccountsWindowController;
using programtest::turn;

// Gives the company one bank account set up for downloads and one that is not, then drives the
// program's own menus and windows. The tests get the account's form from editAccount;
// withSettingsWindow presses Online Banking… on it and runs a script while the modal window is up,
// and switchOff is the script two tests share. What was stored is then read back through a context
// made on the spot, never from the form, so a change the form merely holds does not count as
// saved.
class OnlineSettingsWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal assertion in the base's SetUp returns from that function alone, so it has to be
        // asked for here before the company is used.
        if (HasFatalFailure())
            return;
        Accnt a;
        a.name = QStringLiteral("Granite Checking");
        a.type = kAccntBank;
        a.fiBID = QStringLiteral("30300");
        a.fiDownloadMethod = 2;
        a.fiAccountNumber = QStringLiteral("1234");
        a.fiAccountType = QStringLiteral("CHECKING");
        // The bank ID, number and type set above are the three values the pending downloads below
        // are matched on.
        online = write(gpAccntList(), 0, a);
        ASSERT_GT(online, 0);
        plain = addAccount("Petty Cash", kAccntBank);
        ASSERT_GT(plain, 0);
        // Two pending downloads of the account; others of the same bank under another number or type.
        auto c = fresh();
        // The context is used by reference, so the helper stays in a local until the save below is
        // done.
        store::Context& context = *c->managedObjectContext();
        // O1 differs from the account in the number alone and O2 in the type alone. A deletion
        // that compared just bank and number would take O2 as well, and one that compared bank and
        // type would take O1; only P1 and P2 agree in all three.
        const char* rows[][3] = {{"P1", "1234", "CHECKING"},
                                 {"P2", "1234", "CHECKING"},
                                 {"O1", "9999", "CHECKING"},
                                 {"O2", "1234", "SAVINGS"}};
        for (const auto& row : rows) {
            store::ObjectPtr o = context.insert(cOlbTransactionsTableID);
            o->setValue(u"fiTID", QString::fromLatin1(row[0]));
            o->setValue(u"fiBID", QStringLiteral("30300"));
            o->setValue(u"fiAccountNumber", QString::fromLatin1(row[1]));
            o->setValue(u"fiAccountType", QString::fromLatin1(row[2]));
        }
        store::Error error;
        ASSERT_TRUE(context.save(&error)) << error.description().toStdString();
    }
    // Makes a new context on the company's store at each call. A caller therefore sees what has
    // been saved by then, and must call again after a later save instead of keeping an old helper.
    static std::shared_ptr<store::TFCoreDataAccessHelper> fresh() {
        return std::make_shared<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
    }
    static store::ObjectPtr storedAccount(store::TFCoreDataAccessHelper& c, int16_t accnt) {
        return store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, accnt,
                                                           *c.managedObjectContext());
    }
    // The FITIDs of the stored downloads marked deleted.
    static QStringList deletedDownloads() {
        auto c = fresh();
        QStringList out;
        for (const store::ObjectPtr& o : c->managedObjectContext()->fetch(store::FetchRequest(
                 cOlbTransactionsTableID, store::Predicate::format(QStringLiteral("deleted == YES")))))
            out << o->value(u"fiTID").toString();
        // The fetch asks for no order; sorting lets the result be compared with a fixed list such
        // as P1, P2.
        out.sort();
        return out;
    }
    ChartOfAccountsWindowController* chart() {
        // The first chart window among the company's window controllers is taken; null means none
        // is open, which editAccount passes on as a missing form.
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* chart = dynamic_cast<ChartOfAccountsWindowController*>(c))
                return chart;
        return nullptr;
    }
    // Expects one visible form at a time: the loop does not stop at a match, and allWidgets
    // promises no order, so with two forms up either could be returned. Null when no form is
    // visible.
    static FormWinType* visibleForm() {
        FormWinType* form = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                form = f;
        return form;
    }
    // Lists > Chart of Accounts, the account selected, Edit Account: its form.
    FormWinType* editAccount(int16_t accnt) {
        // EXPECT is used throughout this helper because ASSERT returns without a value and does
        // not compile in a function that returns a pointer. Failures that make going on pointless
        // return null, which the tests assert on.
        EXPECT_TRUE(DoMenuCommand(122, nullptr));
        turn();
        ChartOfAccountsWindowController* c = chart();
        if (!c)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(c->widget()));
        centers::ObjectFilterProxy* node = c->nodeForAccount(accnt);
        if (!node)
            return nullptr;
        QTreeView* view = c->outline();
        const QModelIndex index = c->model()->indexForNode(node, 0);
        // Scrolled into view first: the rectangle of a row outside the viewport lies outside it
        // too, and the click below would miss the account.
        view->scrollTo(index);
        c->widget()->activateWindow();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        turn();
        // The command acts on the selected row, so the click must have been handled before it is
        // sent.
        EXPECT_TRUE(c->logic().handleMenuCommand(114));
        turn();
        failShown();
        FormWinType* form = visibleForm();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWidget*>(FormWinGetWindow(form))));
        }
        return form;
    }
    // Presses Online Banking… and runs `use` on the settings window while it is up.
    bool withSettingsWindow(FormWinType* form,
                            const std::function<void(EditOnlineAccountInfoWindowController&)>& use) {
        bool seen = false;
        // Queued before the click, because the click does not return while the modal window runs;
        // the timer fires inside that window's own event loop. It captures locals by reference, so
        // it must have fired before this function returns.
        QTimer::singleShot(0, [&] {
            auto* window =
                qobject_cast<EditOnlineAccountInfoWindowController*>(QApplication::activeModalWidget());
            // With no settings window up, the script is skipped and seen stays false. Callers have
            // to check the result, or their expectations inside the script would go unrun
            // unnoticed.
            if (!window)
                return;
            seen = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            use(*window);
            // A script that leaves the window open would keep its modal loop, and so the click
            // that opened it, from ever returning.
            if (window->isVisible())
                window->reject();
        });
        click(form, kAccntFormOnline);
        turn();
        return seen;
    }
    // Pictures are taken when TF_SCREENSHOT_DIR is set; without it the tests run the same and
    // write nothing.
    static void picture(QWidget* window, const char* name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(window, {}, dir + u'/' + QLatin1String(name), true));
    }
    // Switches the account's downloading off in its settings window and confirms the question.
    void switchOff(FormWinType* form) {
        const bool seen = withSettingsWindow(form, [&](EditOnlineAccountInfoWindowController& w) {
            EXPECT_FALSE(w.informsOnly());
            // The labels are looked up by object name, so these names are part of what the window
            // must keep.
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("institution"))->text(),
                      QStringLiteral("Granite Peak Trust"));
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("accountNumber"))->text(), QStringLiteral("1234"));
            QComboBox* method = w.methodPopUp();
            // The pop-up's position equals the stored fiDownloadMethod here: 2 was written in
            // SetUp, and choosing position 0 below ends as a stored 0.
            EXPECT_EQ(method->currentIndex(), 2);
            // A combo box has no call that tells whether one entry is enabled, so its item model
            // is asked.
            auto* items = qobject_cast<QStandardItemModel*>(method->model());
            EXPECT_FALSE(items->item(1)->isEnabled()) << "the other method cannot be chosen";
            EXPECT_TRUE(items->item(0)->isEnabled());
            picture(&w, "online-settings.png");
            // Setting the index from code emits currentIndexChanged but not activated, so the
            // window cannot depend on the latter to notice the choice.
            method->setCurrentIndex(0);
            QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(seen);
        // Read after the window has closed: the question put by Save was recorded in alerts, and
        // exactly one is expected.
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message,
                  QStringLiteral("Disabling an account will delete pending transactions"));
        EXPECT_EQ(alerts.shown[0].informativeText,
                  QStringLiteral("Disabling banking will delete any pending transactions."));
        // Emptied so that the question expected here is not still listed when the test looks at
        // the alerts after closing the form.
        alerts.shown.clear();
    }

    // Record numbers filled in by SetUp; 0 stands for an account that was not created, which
    // SetUp's assertions catch.
    int16_t online = 0;
    int16_t plain = 0;
};

// Saving the settings window hands the change to the account's form, and the form's OK writes it.
// The bank ID is then empty and the method goes from 2 to 0, while account number and type stay as
// they were. P1 and P2 are marked deleted; O1 and O2 are not.
TEST_F(OnlineSettingsWindowTest, SwitchingOffDeletesThePendingDownloadsWhenTheAccountIsSaved) {
    FormWinType* form = editAccount(online);
    ASSERT_NE(form, nullptr);
    switchOff(form);
    EXPECT_TRUE(deletedDownloads().isEmpty()) << "nothing changes before the account is saved";
    QTest::mouseClick(qobject_cast<QPushButton*>(FormWinGetObj(form, kOKButtonID)->viewer()), Qt::LeftButton);
    turn();
    failShown();

    auto c = fresh();
    store::ObjectPtr account = storedAccount(*c, online);
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->value(u"fiBID").toString().isEmpty());
    EXPECT_EQ(account->value(u"fiDownloadMethod").toInt(), 0);
    EXPECT_EQ(account->value(u"fiAccountNumber").toString(), QStringLiteral("1234"));
    EXPECT_EQ(account->value(u"fiAccountType").toString(), QStringLiteral("CHECKING"));
    EXPECT_EQ(deletedDownloads(), QStringList({"P1", "P2"}));
}

// Goes the same way up to the form, including the confirmed question, and leaves by Cancel. Bank
// ID 30300 and method 2 must still be stored, which shows that the confirmation alone commits
// nothing.
TEST_F(OnlineSettingsWindowTest, ACancelledAccountEditDeletesNothing) {
    FormWinType* form = editAccount(online);
    ASSERT_NE(form, nullptr);
    switchOff(form);
    QTest::mouseClick(qobject_cast<QPushButton*>(FormWinGetObj(form, kCancelButtonID)->viewer()),
                      Qt::LeftButton);
    turn();
    // Whatever cancelling asked is dropped unread; this test is about the stored result.
    alerts.shown.clear();

    auto c = fresh();
    store::ObjectPtr account = storedAccount(*c, online);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->value(u"fiBID").toString(), QStringLiteral("30300"));
    EXPECT_EQ(account->value(u"fiDownloadMethod").toInt(), 2);
    EXPECT_TRUE(deletedDownloads().isEmpty());
}

TEST_F(OnlineSettingsWindowTest, AnAccountNotSetUpIsToldHowToEnableBanking) {
    FormWinType* form = editAccount(plain);
    ASSERT_NE(form, nullptr);
    // The visibility checks belong inside the script: a child widget counts as visible only while
    // its window is shown, so afterwards the hidden labels would pass for the wrong reason.
    const bool seen = withSettingsWindow(form, [&](EditOnlineAccountInfoWindowController& w) {
        EXPECT_TRUE(w.informsOnly());
        auto* help = w.findChild<QLabel*>(QStringLiteral("help"));
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->text().contains(QLatin1String("not set up for online banking")));
        EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("institution"))->isVisible());
        EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("accountNumber"))->isVisible());
        EXPECT_FALSE(w.methodPopUp()->isEnabled());
        // The save button doubles as the plain OK of the informing window, with Cancel hidden
        // beside it.
        EXPECT_EQ(w.saveButton()->text(), QStringLiteral("OK"));
        EXPECT_FALSE(w.cancelButton()->isVisible());
        picture(&w, "online-settings-not-set-up.png");
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(alerts.shown.isEmpty()) << "nothing pending is asked about";
    QTest::mouseClick(qobject_cast<QPushButton*>(FormWinGetObj(form, kOKButtonID)->viewer()), Qt::LeftButton);
    turn();
    failShown();
    auto c = fresh();
    store::ObjectPtr account = storedAccount(*c, plain);
    ASSERT_TRUE(account);
    // Saving the form after the informing window leaves method 0, and the pending downloads SetUp
    // made for the other account are untouched.
    EXPECT_EQ(account->value(u"fiDownloadMethod").toInt(), 0);
    EXPECT_TRUE(deletedDownloads().isEmpty());
}

} // namespace
