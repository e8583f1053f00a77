// Employees > Online Payroll against the payroll service on 127.0.0.1: a page of the service navigates to
// a transfer address, the window reads the page's request, executes it against the company and posts the
// response; pages that name foreign addresses or only half a transfer post nothing; closing the master
// logs out of the service.

#include "app/DocActions.h"
#include "app/MenuCommands.h"
#include "app/MenuModel.h"
#include "app/TFCompanyFileDoc.h"
#include "core/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "lists/EdListDocument.h"
#include "lists/EdListName.h"
#include "lists/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "sdk/PayrollTransfer.h"
#include "sdk/ui/WageloopWebWindow.h"
#include "setup/ui/PreferencesWindow.h"
#include "support/PayrollServiceServer.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/TransQueries.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using namespace payrollxml;
using programtest::turn;

namespace {

// Chromium runs without its sandbox under test: CI runs as root, where the sandbox cannot start.
const bool kNoSandbox = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

QByteArray transferPage(const QString& request, const QString& response) {
    QByteArray page = "<html><body><applet>";
    if (!request.isEmpty())
        page += "<PARAM NAME=\"requestURL\" VALUE=\"" + request.toUtf8() + "\">";
    if (!response.isEmpty())
        page += "<param name=\"responseURL\" value=\"" + response.toUtf8() + "\">";
    return page + "</applet></body></html>";
}

const QByteArray kRequest =
    "<?xml version=\"1.0\"?><TFXML><TFXMLMsgsRq onError=\"continueOnError\">"
    "<CheckAddRq requestID=\"2\"><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef>"
    "<PayeeEntityRef><FullName>Tax Agency</FullName></PayeeEntityRef><TxnDate>2026-12-15</TxnDate>"
    "<ExpenseLineAdd><AccountRef><FullName>Payroll Expenses</FullName></AccountRef><Amount>321.50</Amount>"
    "</ExpenseLineAdd></CheckAdd></CheckAddRq>"
    "<AccountQueryRq requestID=\"1\"/></TFXMLMsgsRq></TFXML>";

} // namespace

class PayrollWindow : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNoSandbox);
        ProgramCompanyBase::SetUp();
        ASSERT_TRUE(server.ready());
        UserDefaults& d = UserDefaults::standardUserDefaults();
        d.setObject(QString::fromLatin1(kServiceHostKey), server.base());
        d.setObject(QString::fromLatin1(kServiceStartKey), server.url(QStringLiteral("/start.jsp")));
        server.serve("/start.jsp", {"text/html", "<html><body><p>Payroll</p><script>"
                                                 "window.location.href='/pay/TFExport.jsp?run=1';</script>"
                                                 "</body></html>"});
        server.serve("/pay/TFExport.jsp",
                     {"text/html", transferPage(server.url(QStringLiteral("/req.xml")),
                                                server.url(QStringLiteral("/post.jsp")))});
        server.serve("/req.xml", {"text/xml", kRequest});
        server.serve("/post.jsp", {"text/html", "<html><body><h1>Payroll data received</h1></body></html>"});
        server.serve("/login/logout.jsp", {"text/html", "bye"});
        addAccount("Checking", 0);
        addAccount("Payroll Expenses", 12);
        Name agency(kNameVendor);
        agency.name = QStringLiteral("Tax Agency");
        write(EdListTypeToList(kNamesListID), 2, agency);
        PrefGetPref()->setPayrollSetting(2);
    }
    void TearDown() override {
        if (WageloopWebWindow* master = WageloopWebWindow::currentMaster())
            master->close();
        turn();
        ProgramCompanyBase::TearDown();
        // The closed windows go now, their pages with them, before the engine shuts down at exit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Employees > Online Payroll, as the user picks it.
    WageloopWebWindow* launch() {
        QMenu* employees = main().menuBar()->findChild<QMenu*>(QStringLiteral("employeesMenu"));
        if (!employees)
            return nullptr;
        Q_EMIT employees->aboutToShow();
        QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("wageloopWebWindow:"));
        if (!command || !command->isEnabled())
            return nullptr;
        command->trigger();
        turn();
        return WageloopWebWindow::currentMaster();
    }
    testsupport::PayrollServiceServer server;
};

TEST_F(PayrollWindow, TheServicePagesTransferAndTheResponseIsPosted) {
    showMain(1280, 800);
    const int64_t before = GetTotalTransactions();
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), WebWindowKind::Master);
    QTRY_VERIFY_WITH_TIMEOUT(!server.to("POST", "/post.jsp").empty(), 60000);
    const auto posted = server.to("POST", "/post.jsp");
    ASSERT_EQ(posted.size(), 1u);
    const QByteArray body = posted.front().body;
    ASSERT_TRUE(body.startsWith("responsexml=")) << body.left(60).toStdString();
    EXPECT_TRUE(posted.front().headers.toLower().contains("content-type: application/x-www-form-urlencoded"));
    const QString response = QUrl::fromPercentEncoding(body.mid(12));
    EXPECT_TRUE(response.startsWith(
        QStringLiteral("<?xml version=\"1.0\" ?>\n<TFXML>\n<TFXMLMsgsRs>\n<AccountQueryRs  "
                       "requestID=\"1\"")))
        << response.left(200).toStdString();
    EXPECT_TRUE(response.contains(QStringLiteral("<Balance>-321.50</Balance>")));
    // The page was never loaded as asked; the check is in the books.
    EXPECT_TRUE(server.to("GET", "/pay/TFExport.jsp").size() == 1u);
    EXPECT_EQ(GetTotalTransactions(), before + 1);
    // The service's answer is what the window shows.
    QTRY_VERIFY_WITH_TIMEOUT(w->view()->url().path() == QStringLiteral("/post.jsp") && !w->loading(), 30000);
    failShown();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QTest::qWait(500);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/online-payroll.png"), true));
    }
    // A second launch reuses the master; closing it logs out of the service.
    EXPECT_EQ(launch(), w);
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!server.to("GET", "/login/logout.jsp").empty(), 30000);
    EXPECT_EQ(WageloopWebWindow::currentMaster(), nullptr);
}

TEST_F(PayrollWindow, PagesNamingForeignOrHalfTransfersPostNothing) {
    // The service's start page stays quiet here; the transfers are asked for one by one.
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    const QString foreign = server.url(QStringLiteral("/post.jsp"))
                                .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    server.serve("/foreign/TFExport.jsp",
                 {"text/html", transferPage(server.url(QStringLiteral("/req.xml")), foreign)});
    server.serve("/half/TFExport.jsp",
                 {"text/html", transferPage(server.url(QStringLiteral("/req.xml")), {})});
    server.serve("/cut/TFExport.jsp", {"text/html", transferPage(server.url(QStringLiteral("/cut.xml")),
                                                                 server.url(QStringLiteral("/post.jsp")))});
    server.serve("/cut.xml", {"text/xml", kRequest.left(kRequest.size() - 40)});
    const int64_t before = GetTotalTransactions();
    for (const char* path : {"/foreign/TFExport.jsp", "/half/TFExport.jsp", "/cut/TFExport.jsp"})
        EXPECT_FALSE(w->handleXMLListRequest(QUrl(server.url(QString::fromLatin1(path))))) << path;
    // A page of another host is not even read.
    EXPECT_FALSE(w->handleXMLListRequest(QUrl(QStringLiteral("https://evil.test/TFExport.jsp"))));
    turn();
    EXPECT_TRUE(server.to("POST", "/post.jsp").empty());
    EXPECT_EQ(GetTotalTransactions(), before);
    // Only the half page's request was never read; the foreign page's request was not executed either.
    EXPECT_TRUE(server.to("GET", "/req.xml").empty());
    // An autonomous window never transfers.
    WageloopWebWindow* other =
        WageloopWebWindow::open(QUrl(server.url(QStringLiteral("/start.jsp"))), WebWindowKind::Autonomous);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, w);
    EXPECT_FALSE(other->handleXMLListRequest(QUrl(server.url(QStringLiteral("/pay/TFExport.jsp")))));
    EXPECT_TRUE(server.to("GET", "/pay/TFExport.jsp").empty());
    other->close();
    turn();
    EXPECT_EQ(PrefGetPref()->payrollSetting(), 2);
}

// The payroll command by the company's setting and its sender: the information page (1034 wide, tagged
// by the sender), the service's sign-in page from the preferences' button, the export while it has no
// handler, and the home page's payroll links in independent windows.
TEST_F(PayrollWindow, ThePayrollCommandFollowsTheSettingAndItsSender) {
    server.serve("/mac-payroll.jsp", {"text/html", "<html><body>About payroll</body></html>"});
    server.serve("/in/account/client.jsp", {"text/html", "<html><body>Sign in</body></html>"});
    server.serve("/elink", {"text/html", "<html><body>Pay day</body></html>"});
    UserDefaults& d = UserDefaults::standardUserDefaults();
    d.setObject(QString::fromLatin1(kPayrollInfoKey), server.base());
    d.setObject(QString::fromLatin1(kServiceSignInKey), server.base());
    d.setObject(QStringLiteral("TFOnlinePayrollURL"), server.base());
    const auto pathsAsked = [this](const QByteArray& path) { return server.to("GET", path); };

    PrefGetPref()->setPayrollSetting(0);
    WageloopWebWindow* info = launch();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(CompanyWindowArea::frame(info->widget()).width(), 1034);
    QTRY_VERIFY_WITH_TIMEOUT(!pathsAsked("/mac-payroll.jsp").empty(), 30000);
    EXPECT_EQ(pathsAsked("/mac-payroll.jsp").back().path, QByteArray("/mac-payroll.jsp?CID=TFMACMenu"));
    // From the home page the tag names it; the open master goes there.
    HandleSuperNavMsg(730311);
    turn();
    EXPECT_EQ(WageloopWebWindow::currentMaster(), info);
    QTRY_VERIFY_WITH_TIMEOUT(pathsAsked("/mac-payroll.jsp").size() == 2u, 30000);
    EXPECT_EQ(pathsAsked("/mac-payroll.jsp").back().path, QByteArray("/mac-payroll.jsp?CID=TFMACSuperNav"));
    info->close();
    turn();

    // The service from the preferences' button opens its sign-in page.
    PrefGetPref()->setPayrollSetting(2);
    LaunchPayroll(LaunchSender::PreferencesButton);
    turn();
    ASSERT_NE(WageloopWebWindow::currentMaster(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!pathsAsked("/in/account/client.jsp").empty(), 30000);
    EXPECT_EQ(pathsAsked("/in/account/client.jsp").back().path,
              QByteArray("/in/account/client.jsp?navclk=1"));
    WageloopWebWindow::currentMaster()->close();
    turn();

    // Setting 3 runs the export to the payroll-forms program instead of a window (here it stops at the
    // company's missing employer identification number).
    PrefGetPref()->setPayrollSetting(3);
    alerts.shown.clear();
    EXPECT_EQ(launch(), nullptr);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(
        alerts.shown[0].message.startsWith(QStringLiteral("The chart of accounts is written to a file")))
        << alerts.shown[0].message.toStdString();
    EXPECT_EQ(WageloopWebWindow::currentMaster(), nullptr);
    alerts.shown.clear();

    // A payroll link of the home page opens an independent window, not the master.
    PrefGetPref()->setPayrollSetting(2);
    PlainMenuItem payDay(555666, QStringLiteral("handlePayrollFromNav:"));
    EXPECT_TRUE(PerformDocumentAction(QStringLiteral("handlePayrollFromNav:"), &payDay));
    turn();
    EXPECT_EQ(WageloopWebWindow::currentMaster(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!pathsAsked("/elink").empty(), 30000);
    EXPECT_TRUE(pathsAsked("/elink").back().path.contains("a=payday"));
    failShown();
}

// A page that cannot be loaded says why on the window; a transfer taken over says nothing.
TEST_F(PayrollWindow, AFailedLoadShowsWhy) {
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!server.to("GET", "/start.jsp").empty() && !w->loading(), 30000);
    EXPECT_TRUE(alerts.shown.isEmpty());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    w->gotoURL(QStringLiteral("http://127.0.0.1:%1/nothing").arg(port));
    QTRY_VERIFY_WITH_TIMEOUT(!alerts.shown.isEmpty(), 30000);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("The page could not be opened."));
    alerts.shown.clear();
}

// Company > Company Settings…, Accounting pane: the payroll button opens the service's sign-in page.
TEST_F(PayrollWindow, ThePreferencesPayrollButtonOpensTheSignInPage) {
    server.serve("/in/account/client.jsp", {"text/html", "<html><body>Sign in</body></html>"});
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kServiceSignInKey), server.base());
    QMenu* company = main().menuBar()->findChild<QMenu*>(QStringLiteral("companyMenu"));
    if (company)
        Q_EMIT company->aboutToShow();
    QAction* settings = main().menuBar()->findChild<QAction*>(QStringLiteral("companySettings:"));
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    turn();
    setup::PreferencesWindowController* prefs = setup::PreferencesWindowController::openController();
    ASSERT_NE(prefs, nullptr);
    auto* pane = prefs->widget()->findChild<QToolButton*>(QStringLiteral("pane3"));
    ASSERT_NE(pane, nullptr);
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(4, pane->height() / 2));
    turn();
    auto* button = prefs->widget()->findChild<QPushButton*>(QStringLiteral("payrollButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    ASSERT_NE(WageloopWebWindow::currentMaster(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!server.to("GET", "/in/account/client.jsp").empty(), 30000);
    EXPECT_EQ(server.to("GET", "/in/account/client.jsp").back().path,
              QByteArray("/in/account/client.jsp?navclk=1"));
    prefs->performClose();
    turn();
}
