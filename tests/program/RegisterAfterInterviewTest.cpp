// The checking register of a company just made through the interview, with Guide Me's panel shown: a
// deposit typed by keys to an account set up from the register shows what the file holds once recorded.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/document/CompanyFiles.h"
#include "home/ui/GuideMeWindows.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"

#include <QLabel>

namespace {

using namespace usertest;
using home::ui::GuideMeMgr;

// Works on a company made during the test in place of the one the fixture starts with, so the
// folder for new company files is redirected for the test and put back afterwards.
class RegisterAfterInterviewTest : public UserBooks {
protected:
    // The documents folder is a static setting that would outlast the test, so it is reset here,
    // where it also happens after a failed ASSERT has ended the body early.
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder({});
        UserBooks::TearDown();
    }
};

TEST_F(RegisterAfterInterviewTest, ADepositToAnAccountSetUpFromTheLineShowsItsAmountOnceRecorded) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                            QStringLiteral("Acme Hardware")));
    // The interview leaves its own company current; the later queries on doc->fileURL() must read
    // that company's file, so doc is pointed at it.
    doc = TFCompanyFileDoc::currentCompanyDoc();
    program.mainWindow().resize(1920, 1150);
    program.mainWindow().show();
    program.mainWindow().activateWindow();
    // The key helpers used below are given no target widget, so the typing depends on focus, which
    // needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.mainWindow()));
    // Guide Me comes on by itself after the interview.
    (void)QTest::qWaitFor([] { return GuideMeMgr::current() && GuideMeMgr::current()->guideMeState(); },
                          60000);
    // The wait's result is discarded above, so this check is what stops the test if the panel has
    // not come up within 60 seconds.
    ASSERT_TRUE(GuideMeMgr::current() && GuideMeMgr::current()->guideMeState());

    centers::ChartOfAccountsWindowController* chart = walk::openChart(program.mainWindow());
    ASSERT_TRUE(chart);
    const int16_t checkingAccount =
        walk::addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
    const int16_t supplies =
        walk::addAccountByKeys(*chart, QStringLiteral("Ex"), QStringLiteral("Shop Supplies"));
    ASSERT_TRUE(checkingAccount && supplies);
    FormWinType* regWindow = walk::openRegister(*chart, checkingAccount);
    RegObj* reg = walk::gridOf(regWindow);
    ASSERT_TRUE(reg);
    turn();
    EXPECT_TRUE(
        GuideMeMgr::current()->getGuideMeWindowCntrl(qobject_cast<QWidget*>(FormWinGetWindow(regWindow))))
        << "the register has Guide Me's panel";
    // The account is typed only as far as "Sho", enough to pick Shop Supplies; the check for
    // alerts after both lines confirms it was accepted.
    walk::typeRegisterLine(reg, {QStringLiteral("01/02/2027"), QStringLiteral("101"),
                                 QStringLiteral("1,000.00"), true, QStringLiteral("Sho")});
    walk::typeRegisterLine(reg, {QStringLiteral("01/03/2027"), QStringLiteral("102"),
                                 QStringLiteral("285.40"), true, QStringLiteral("Sho")});
    ASSERT_EQ(alertTexts(), QString());
    // Two payments from an empty account: 0 - 1,000.00 - 285.40 = -1,285.40, in cents -128540.
    ASSERT_EQ(RegObjGetEndingBal(reg), money(-128540));

    // The deposit: date, Tab on to Deposit, the amount, on to Account, a name the chart lacks.
    ASSERT_EQ(walk::currentField(reg), kRegFieldDate);
    // Selecting the whole date first makes the typed one replace it instead of being added to it.
    walk::fieldEdit(reg, kRegFieldDate)->selectAll();
    walk::typeKeys(QStringLiteral("01/04/2027"));
    // Tabs are capped at eight, so a field that is never reached fails the assertion below instead
    // of looping forever.
    for (int i = 0; i < 8 && walk::currentField(reg) != kRegFieldAmountLeftA; ++i)
        walk::press(Qt::Key_Tab);
    ASSERT_EQ(walk::currentField(reg), kRegFieldAmountLeftA);
    walk::typeKeys(QStringLiteral("2,500.00"));
    walk::press(Qt::Key_Tab);
    for (int i = 0; i < 8 && walk::currentField(reg) != kRegFieldAccount; ++i)
        walk::press(Qt::Key_Tab);
    ASSERT_EQ(walk::currentField(reg), kRegFieldAccount);
    walk::typeKeys(QStringLiteral("Counter Sales"));
    // Tab: "not in the list", Set Up, the new account's form with its type Income, OK.
    alerts.answer(1);
    // The first function presses the Tab that leads to the modal form; the second fills in that
    // form and closes it with Return.
    const bool setUp = withModalForm([] { walk::press(Qt::Key_Tab); },
                                     [](FormWinType* form) {
                                         walk::chooseTypeByKeys(form, QStringLiteral("In"));
                                         walk::press(Qt::Key_Return);
                                     });
    ASSERT_TRUE(setUp) << alertTexts().toStdString();
    // The alert about the unknown name was expected; clearing it lets the check after recording
    // see only new ones.
    alerts.shown.clear();
    for (int i = 0; i < 4 && walk::currentField(reg) != kRegFieldMemo; ++i)
        walk::press(Qt::Key_Tab);
    ASSERT_EQ(walk::currentField(reg), kRegFieldMemo);
    walk::typeKeys(QStringLiteral("Opening sales"));
    walk::press(Qt::Key_Return);
    ASSERT_EQ(alertTexts(), QString());

    // One row means the deposit was stored exactly once; rounding keeps a fractional residue in
    // the stored amount from hiding a match.
    EXPECT_EQ(walk::sqlite(doc->fileURL(),
                           QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ROUND(ZAMOUNT, 2) = 2500;")),
              QStringLiteral("1"));
    // The register shows what the file holds: the deposit's line and the balance with it.
    EXPECT_EQ(RegObjGetEndingBal(reg), money(121460));
    // The balance has moved from -1,285.40 by 2,500.00 to 1,214.60; the same figure is checked
    // next in the window's data and in its visible text.
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(regWindow));
    ASSERT_TRUE(window);
    window->repaint();
    turn();
    QStringList rows;
    // Cells are joined by spaces and rows by bars, so a failure prints the whole register as
    // shown.
    for (const auto& [recNum, texts] : reg->rowTexts)
        rows << QStringList(texts.text.begin(), texts.text.end()).join(u' ');
    EXPECT_TRUE(rows.join(u'|').contains(QStringLiteral("2,500.00"))) << rows.join(u'|').toStdString();
    EXPECT_EQ(RegDataOf(regWindow)->shownEndingBal, money(121460));
    // The ending balance may be an edit line or a plain label, so both are tried and either will
    // do.
    QWidget* ending = walk::viewOf(regWindow, kRegObjEndBal);
    QLineEdit* endingText = walk::lineOf(ending);
    auto* endingLabel = qobject_cast<QLabel*>(ending);
    ASSERT_TRUE(endingText || endingLabel)
        << (ending ? ending->metaObject()->className() : "no ending balance");
    EXPECT_EQ(endingText ? endingText->text() : endingLabel->text(), QStringLiteral("1,214.60"));
    EXPECT_EQ(walk::unbalancedBooks(doc->fileURL()), QString());
}

} // namespace
