// Employees > Online Payroll against the payroll service on 127.0.0.1: a page of the service navigates to
// a transfer address, the window reads the page's request, executes it against the company and posts the
// response; pages that name foreign addresses or only half a transfer post nothing; closing the master
// logs out of the service. The window prints a page through the print panel, follows its downloads (a
// large one in a progress sheet) and zooms clear of the company toolbar.

#include "app/base/MenuModel.h"
#include "app/document/CompanyFiles.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "kit/WindowZoom.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "sdk/PayrollTransfer.h"
#include "sdk/ui/WageloopWebWindow.h"
#include "setup/ui/PreferencesWindow.h"
#include "support/PayrollServiceServer.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransQueries.h"

#include <QDesktopServices>
#include <QDir>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEngineDownloadRequest>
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

// Opens the files the window hands to the desktop, recording them.
class FileOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.to("POST", "/post.jsp").empty(); }, 60000));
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->view()->url().path() == QStringLiteral("/post.jsp") && !w->loading(); }, 30000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.to("GET", "/login/logout.jsp").empty(); }, 30000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pathsAsked("/mac-payroll.jsp").empty(); }, 30000));
    EXPECT_EQ(pathsAsked("/mac-payroll.jsp").back().path, QByteArray("/mac-payroll.jsp?CID=TFMACMenu"));
    // From the home page the tag names it; the open master goes there.
    HandleSuperNavMsg(730311);
    turn();
    EXPECT_EQ(WageloopWebWindow::currentMaster(), info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pathsAsked("/mac-payroll.jsp").size() == 2u; }, 30000));
    EXPECT_EQ(pathsAsked("/mac-payroll.jsp").back().path, QByteArray("/mac-payroll.jsp?CID=TFMACSuperNav"));
    info->close();
    turn();

    // The service from the preferences' button opens its sign-in page.
    PrefGetPref()->setPayrollSetting(2);
    LaunchPayroll(LaunchSender::PreferencesButton);
    turn();
    ASSERT_NE(WageloopWebWindow::currentMaster(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pathsAsked("/in/account/client.jsp").empty(); }, 30000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pathsAsked("/elink").empty(); }, 30000));
    EXPECT_TRUE(pathsAsked("/elink").back().path.contains("a=payday"));
    failShown();
}

// A page that cannot be loaded says why on the window; a transfer taken over says nothing.
TEST_F(PayrollWindow, AFailedLoadShowsWhy) {
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server.to("GET", "/start.jsp").empty() && !w->loading(); }, 30000));
    EXPECT_TRUE(alerts.shown.isEmpty());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    w->gotoURL(QStringLiteral("http://127.0.0.1:%1/nothing").arg(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown.isEmpty(); }, 30000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.to("GET", "/in/account/client.jsp").empty(); }, 30000));
    EXPECT_EQ(server.to("GET", "/in/account/client.jsp").back().path,
              QByteArray("/in/account/client.jsp?navclk=1"));
    prefs->performClose();
    turn();
}

// A page's print request shows the print panel on the window over the shared page settings; accepted, the
// page prints (here into a PDF file); cancelled, nothing prints and the next request shows the panel again.
TEST_F(PayrollWindow, APagesPrintRequestShowsThePanelAndPrintsThePage) {
    server.serve("/start.jsp",
                 {"text/html", "<html><body><h1>Pay stub</h1><p>Net pay 321.50</p></body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->view()->url().path() == QStringLiteral("/start.jsp") && !w->loading(); }, 30000));
    const auto panel = [w] { return w->widget()->findChild<QPrintDialog*>(QStringLiteral("printPanel")); };
    const auto askToPrint = [w, &panel] {
        w->view()->page()->runJavaScript(QStringLiteral("window.print();"));
        return QTest::qWaitFor([&] { return panel() && panel()->isVisible(); }, 30000);
    };
    ASSERT_TRUE(askToPrint());
    EXPECT_EQ(panel()->windowModality(), Qt::WindowModal);
    ASSERT_NE(w->printer(), nullptr);
    EXPECT_EQ(w->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    panel()->reject();
    turn();
    EXPECT_EQ(w->printer(), nullptr);

    ASSERT_TRUE(askToPrint());
    const QString pdf = dir.filePath(QStringLiteral("stub.pdf"));
    w->printer()->setOutputFormat(QPrinter::PdfFormat);
    w->printer()->setOutputFileName(pdf);
    QSignalSpy printed(w, &WageloopWebWindow::printFinished);
    panel()->done(QDialog::Accepted);
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_TRUE(printed.front().front().toBool());
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_GE(document.pageCount(), 1);
    // The engine prints pages as pictures: the page's heading leaves dark pixels on the paper.
    const QImage page = document.render(0, QSize(400, 520));
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(w->printer(), nullptr);
    failShown();
}

// A PDF goes into the payroll folder and is opened; a download of ten million bytes or more shows its
// progress in a sheet whose Stop cancels it.
TEST_F(PayrollWindow, DownloadsOpenPdfsAndALargeOneShowsItsProgressUntilStopped) {
    server.serve("/start.jsp", {"text/html", "<html><body>Forms</body></html>"});
    const QByteArray form = "%PDF-1.4\n% a form\n";
    server.serve("/form.pdf",
                 {"application/pdf", form, "Content-Disposition: attachment; filename=\"w2.pdf\"\r\n"});
    const QByteArray part(1'000'000, 'x');
    server.serve("/big.xls", {"application/vnd.ms-excel", part,
                              "Content-Disposition: attachment; filename=\"summary.xls\"\r\n", 12'000'000});
    FileOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    // The payroll folder of the test's own documents folder.
    TFCompanyFiles::setDocumentsFolder(dir.path());
    const auto restore = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TFCompanyFiles::setDocumentsFolder(QString());
    });
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->view()->url().path() == QStringLiteral("/start.jsp") && !w->loading(); }, 30000));
    const QDir payroll(TFCompanyFiles::tallyfoldPayrollDir());

    w->gotoURL(server.url(QStringLiteral("/form.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.urls.isEmpty(); }, 30000));
    EXPECT_EQ(opener.urls.front().toLocalFile(), payroll.filePath(QStringLiteral("w2.pdf")));
    QFile saved(payroll.filePath(QStringLiteral("w2.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), form);
    EXPECT_EQ(w->downloadProgressSheet(), nullptr) << "a small download shows no sheet";
    EXPECT_EQ(w->runningDownload(), nullptr);

    w->gotoURL(server.url(QStringLiteral("/big.xls")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->downloadProgressSheet() && w->downloadProgress() >= 8.0; }, 30000));
    QDialog* sheet = w->downloadProgressSheet();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QProgressBar*>()->value(), 8);
    QPointer<QWebEngineDownloadRequest> running = w->runningDownload();
    ASSERT_TRUE(running);
    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        QTest::qWait(300);
        EXPECT_TRUE(testsupport::SaveScreenshot(
            w->widget(), {sheet}, shots + QStringLiteral("/online-payroll-download.png"), true));
    }
    auto* stop = sheet->findChild<QPushButton*>(QStringLiteral("stopDownload"));
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    turn();
    EXPECT_EQ(w->runningDownload(), nullptr);
    EXPECT_EQ(w->downloadProgressSheet(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !running || running->state() == QWebEngineDownloadRequest::DownloadCancelled; }, 30000));
    EXPECT_FALSE(payroll.exists(QStringLiteral("summary.xls")));
    EXPECT_TRUE(alerts.shown.isEmpty());

    EXPECT_EQ(opener.urls.size(), 1) << "nothing else was opened";
}

// The window's maximize zooms it to the room the company toolbar leaves; zooming again puts it back.
TEST_F(PayrollWindow, TheWindowZoomsClearOfTheToolbarAndBack) {
    showMain(1280, 800);
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(w->widget());
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(w->zoomer(), nullptr);
    const QRect before = CompanyWindowArea::frame(w->widget());
    const QRect standard = StandardWindowFrame(w->widget());
    ASSERT_NE(before, standard);
    sub->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sub->isMaximized() && w->zoomer()->isZoomed(); }, 10000));
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()), standard);
    w->zoomer()->zoom();
    turn();
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()), before);
}

// The toolbar's Open Address shows the address sheet on the window holding the current address; an
// address typed there is loaded, one of another scheme is refused and cleared.
TEST_F(PayrollWindow, TheAddressSheetLoadsWhatIsTypedThere) {
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    server.serve("/other.jsp", {"text/html", "<html><body>Other</body></html>"});
    WageloopWebWindow* w = launch();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->view()->url().path() == QStringLiteral("/start.jsp") && !w->loading(); }, 30000));
    const auto ask = [w](const QString& typed) -> bool {
        auto* open = w->widget()->findChild<QAction*>(QStringLiteral("openURL"));
        if (!open)
            return false;
        open->trigger();
        turn();
        auto* sheet = w->widget()->findChild<QInputDialog*>(QStringLiteral("openURLSheet"));
        if (!sheet || !sheet->isVisible() || sheet->windowModality() != Qt::WindowModal ||
            sheet->textValue() != w->urlString())
            return false;
        sheet->setTextValue(typed);
        sheet->accept();
        turn();
        return true;
    };
    ASSERT_TRUE(ask(server.url(QStringLiteral("/other.jsp"))));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->view()->url().path() == QStringLiteral("/other.jsp"); }, 30000));
    ASSERT_TRUE(ask(QStringLiteral("ftp://127.0.0.1/file")));
    EXPECT_TRUE(w->urlString().isEmpty());
    EXPECT_EQ(w->view()->url().path(), QStringLiteral("/other.jsp"));
}

#include "PayrollWindowTest.moc"
