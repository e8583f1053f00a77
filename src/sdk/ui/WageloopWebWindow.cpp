/*
 * Shows the online payroll service in web windows and carries out their transfers, printing and
 * downloads. LaunchPayroll picks the page by the payroll setting, and WageloopWebWindow::open
 * keeps one master window, whose closing logs out and closes its children. A navigation to a
 * transfer address is not loaded: the page passes it to handleXMLListRequest, which reads the
 * transfer page and the request through the window's own network manager, executes the request and
 * posts the response through the view. All windows share one web profile, and each mirrors its
 * cookies into that network manager so that these reads carry the page's sign-in.
 */
#include "sdk/ui/WageloopWebWindow.h"

#include "app/document/CompanyFiles.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "kit/WindowZoom.h"
#include "prefs/Prefs.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintMgr.h"
#include "sdk/PayrollRequestFile.h"
#include "sdk/PayrollXML.h"
#include "setup/ui/PreferencesWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace payrollxml {

Q_LOGGING_CATEGORY(lcPayrollWeb, "tallyfold.payroll.web")

namespace {

const QString kNibName = QStringLiteral("WageloopWebWindow");
const QString kPayrollLock = QStringLiteral("Norvane Tallyfold Payroll for Mac");
// Downloads from this size on show their progress in a sheet.
constexpr qint64 kProgressSheetBytes = 10'000'000;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The pointer turns null by itself when the window is destroyed, so readers have to test it each
// time.
QPointer<WageloopWebWindow>& masterSlot() {
    static QPointer<WageloopWebWindow> master;
    return master;
}

QList<QPointer<WageloopWebWindow>>& childWindows() {
    static QList<QPointer<WageloopWebWindow>> list;
    return list;
}

// Windows of every kind are entered here, so that windowOfPage can find the one a download belongs
// to.
QList<QPointer<WageloopWebWindow>>& allWindows() {
    static QList<QPointer<WageloopWebWindow>> list;
    return list;
}

// Loads of transfer addresses that are not navigations (scripts, images, fetches) never reach the
// service: transfers run for frame navigations only, where the window checks them.
class TransferInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const auto type = info.resourceType();
        // Frame navigations pass, because acceptNavigationRequest of the page turns the transfer
        // addresses among them into transfers.
        if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
            type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame || !IsTransferAddress(info.requestUrl()))
            return;
        qCWarning(lcPayrollWeb) << "Blocked a transfer address loaded as a resource:"
                                << LoggedAddress(info.requestUrl());
        info.block(true);
    }
};

// One profile for every payroll window, so a child shares the master's sign-in; nothing kept on disk.
QWebEngineProfile* payrollProfile() {
    static QWebEngineProfile* profile = [] {
        // Kept for the whole run and never destroyed: the engine's pages may outlive the application's
        // objects at exit, and a profile destroyed under its pages breaks them.
        auto* p = new QWebEngineProfile;
        p->setUrlRequestInterceptor(new TransferInterceptor(p));
        // With the built-in viewer off, a PDF arrives as a download and takes the path through
        // download().
        p->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        // The program's name and version are added after the engine's own user agent, which stays
        // intact in front.
        p->setHttpUserAgent(p->httpUserAgent() + QLatin1Char(' ') + QCoreApplication::applicationName() +
                            QLatin1Char('/') + QCoreApplication::applicationVersion());
        return p;
    }();
    return profile;
}

QNetworkAccessManager& logOutNetwork() {
    // Owned by the application and not by a window: the log-out request starts while the master is
    // closing and has to outlive it.
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Answers null for a page that no listed window shows; the download handler then cancels the
// request.
WageloopWebWindow* windowOfPage(const QWebEnginePage* page) {
    for (const QPointer<WageloopWebWindow>& w : allWindows())
        if (w && w->view() && w->view()->page() == page)
            return w;
    return nullptr;
}

// Takes the first folder that exists, downloads before desktop, and the home folder when neither
// does.
QString downloadsFolder() {
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation})
        if (const QString dir = QStandardPaths::writableLocation(location);
            !dir.isEmpty() && QDir(dir).exists())
            return dir;
    return QDir::homePath();
}

} // namespace

// ---- The page: transfers, alerts, confirmations and new windows

class WageloopWebWindow::Page : public QWebEnginePage {
public:
    Page(WageloopWebWindow* owner) : QWebEnginePage(payrollProfile(), owner), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (!IsTransferAddress(url))
            return true;
        // Never loaded as asked: the window runs the transfer after this call returns.
        QPointer<WageloopWebWindow> owner(owner_);
        // handleXMLListRequest waits in event loops of its own, which must not run inside the
        // engine's navigation callback. The timer is bound to the window, so the call is dropped
        // if the window goes away first.
        QTimer::singleShot(0, owner_, [owner, url] {
            if (owner)
                owner->handleXMLListRequest(url);
        });
        return false;
    }
    void javaScriptAlert(const QUrl&, const QString& message) override {
        // An alert returns nothing to the script, so the box is opened without waiting and deletes
        // itself when closed. Plain text keeps markup in the page's message from being rendered.
        const auto [text, more] = JavaScriptAlertTexts(message);
        auto* box = new QMessageBox(QMessageBox::Warning, QString(), text,
                                    QMessageBox::Ok | QMessageBox::Cancel, owner_->widget());
        box->setObjectName(QStringLiteral("javaScriptAlert"));
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(more);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        const auto [text, more] = JavaScriptAlertTexts(message);
        // The script waits for this answer, so the box blocks in exec() and can live on the stack.
        // Anything but OK, closing the box included, answers false.
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok | QMessageBox::Cancel,
                        owner_->widget());
        box.setObjectName(QStringLiteral("javaScriptConfirm"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(more);
        box.setWindowModality(Qt::WindowModal);
        return box.exec() == QMessageBox::Ok;
    }
    QWebEnginePage* createWindow(WebWindowType) override {
        // A window opened from an autonomous one stays autonomous and is therefore refused
        // transfers too; all others open children, which close with the master.
        const WebWindowKind kind =
            owner_->kind() == WebWindowKind::Autonomous ? WebWindowKind::Autonomous : WebWindowKind::Child;
        // No address is passed, because the engine loads the requested one into the page returned
        // here. A null page means no window opens.
        WageloopWebWindow* child = WageloopWebWindow::open(QUrl(), kind);
        return child && child->view() ? child->view()->page() : nullptr;
    }

private:
    WageloopWebWindow* owner_;
};

// ---- Making and closing

WageloopWebWindow* WageloopWebWindow::currentMaster() {
    return masterSlot();
}

WageloopWebWindow* WageloopWebWindow::open(const QUrl& address, WebWindowKind kind) {
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return nullptr;
    // A second request for a master reuses the open one: it goes to the new address, if there is a
    // valid one, and is shown again.
    if (kind == WebWindowKind::Master && masterSlot()) {
        WageloopWebWindow* master = masterSlot();
        if (address.isValid())
            master->gotoURL(address.toString());
        master->showWindow();
        return master;
    }
    auto* made = new WageloopWebWindow(kind, address);
    made->setReleasedWhenClosed(true);
    allWindows().push_back(made);
    if (kind == WebWindowKind::Master)
        masterSlot() = made;
    if (kind == WebWindowKind::Child) {
        childWindows().push_back(made);
        // A child holds the master's locks.
        if (WageloopWebWindow* master = masterSlot(); master && !master->lock_.isEmpty())
            if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
                made->lock_ = doc->requestFeatureLockName(master->lock_);
                doc->storeFeatureLock(made->lock_, made);
            }
    }
    made->showWindow();
    if (address.isValid())
        made->view_->load(address);
    return made;
}

WageloopWebWindow::WageloopWebWindow(WebWindowKind kind, const QUrl& address)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName), kind_(kind),
      initialRequest_(address), network_(std::make_unique<QNetworkAccessManager>()) {
    // Transfer reads follow a redirect only within the same scheme, host and port. One that leads
    // elsewhere ends in an error, which readSynchronously answers with none.
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    build();
    mirrorCookies();
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        // A running download is cancelled while the window still exists to tidy up its sheet.
        if (downloadRef_)
            stopDownload();
        if (kind_ == WebWindowKind::Master) {
            initiateWageloopLogOut();
            // The slot is cleared before the children close, so currentMaster() no longer names
            // this window while their closing runs.
            if (masterSlot() == this)
                masterSlot() = nullptr;
            closeChildren();
        }
    });
}

WageloopWebWindow::~WageloopWebWindow() {
    // Done while this object is still alive, so that the pointers in the lists still compare equal
    // to it.
    allWindows().removeAll(QPointer<WageloopWebWindow>(this));
    childWindows().removeAll(QPointer<WageloopWebWindow>(this));
    if (masterSlot() == this)
        masterSlot() = nullptr;
    // The view goes first; its page, a child of this controller, follows with it.
    delete view_;
    // updateControls, windowOfPage and printContents test for a null view, so a late call during
    // destruction finds nothing to work on.
    view_ = nullptr;
}

void WageloopWebWindow::build() {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("wageloopWebWindow"));
    window->setWindowTitle(kind_ == WebWindowKind::Autonomous ? QString() : loc("Online Payroll"));
    window->resize(1034, 720);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 20);
    toolBar_ = new QToolBar(window);
    toolBar_->setObjectName(QStringLiteral("webToolBar"));
    back_ = toolBar_->addAction(loc("Back"));
    forward_ = toolBar_->addAction(loc("Forward"));
    reloadStop_ = toolBar_->addAction(loc("Reload"));
    QAction* address = toolBar_->addAction(loc("Open Address"));
    address->setObjectName(QStringLiteral("openURL"));
    // The tool bar and its actions exist in every window and are merely hidden outside the master,
    // so updateControls need not ask for the kind.
    toolBar_->setVisible(kind_ == WebWindowKind::Master);
    layout->addWidget(toolBar_);
    view_ = new QWebEngineView(window);
    view_->setObjectName(QStringLiteral("webView"));
    // The page has to be set before the connections to view_->page() further down; made earlier,
    // they would belong to the view's default page.
    view_->setPage(new Page(this));
    layout->addWidget(view_, 1);
    connect(back_, &QAction::triggered, view_, &QWebEngineView::back);
    connect(forward_, &QAction::triggered, view_, &QWebEngineView::forward);
    // One action does three jobs: it stops a running load, asks again for the remembered address
    // after a failed one, and otherwise reloads the page.
    connect(reloadStop_, &QAction::triggered, this, [this] {
        if (loading_)
            view_->stop();
        else if (erroredOnLastLoadAttempt_)
            gotoURL(urlString_);
        else
            view_->reload();
    });
    connect(address, &QAction::triggered, this, [this] {
        // The address sheet: a window-modal prompt holding the current address; OK goes there.
        auto* sheet = new QInputDialog(widget());
        sheet->setObjectName(QStringLiteral("openURLSheet"));
        sheet->setWindowTitle(loc("Open Address"));
        sheet->setLabelText(loc("Address:"));
        sheet->setTextValue(urlString_);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QInputDialog::textValueSelected, this, &WageloopWebWindow::gotoURL);
        sheet->open();
    });
    connect(view_, &QWebEngineView::loadStarted, this, &WageloopWebWindow::loadStarted);
    connect(view_, &QWebEngineView::loadFinished, this, &WageloopWebWindow::loadFinished);
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        // This text fills the address sheet, is what a retry loads, and is what the log-out
        // address is derived from, so it has to follow each change of page.
        urlString_ = url.toString();
        updateControls();
    });
    connect(view_->page(), &QWebEnginePage::windowCloseRequested, this, [this] { performClose(); });
    connect(view_, &QWebEngineView::printRequested, this, &WageloopWebWindow::printContents);
    connect(view_, &QWebEngineView::printFinished, this, [this](bool printed) {
        // Releasing the printer also reopens printContents, which refuses a new print while one is
        // held.
        printer_.reset();
        Q_EMIT printFinished(printed);
    });
    // The registered windows get no zoom of their own: this one zooms clear of the company toolbar.
    zoomer_ = new WindowZoomer(window);
    connect(view_->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { loadFailed(info); });
    // The profile is shared by all windows, so its signal is connected once for the whole run. A
    // connection per window would handle the same download several times.
    static bool downloadsConnected = false;
    if (!downloadsConnected) {
        downloadsConnected = true;
        connect(payrollProfile(), &QWebEngineProfile::downloadRequested, payrollProfile(),
                [](QWebEngineDownloadRequest* request) {
                    if (WageloopWebWindow* w = windowOfPage(request->page()))
                        w->download(request);
                    else
                        request->cancel();
                });
    }
    updateControls();
}

void WageloopWebWindow::closeChildren() {
    // Works on a copy with the shared list already emptied, because a child's destructor removes
    // entries from that list while the loop runs.
    const QList<QPointer<WageloopWebWindow>> list = childWindows();
    childWindows().clear();
    for (const QPointer<WageloopWebWindow>& child : list)
        if (child)
            child->close();
}

void WageloopWebWindow::initiateWageloopLogOut() {
    const QUrl out = LogOutUrl(urlString_);
    // Without a log-out address for the current page nothing is sent.
    if (!out.isValid())
        return;
    QNetworkRequest request(out);
    // A cached answer would never reach the service, so the request has to go over the network.
    // Nobody waits for the reply; it deletes itself when finished.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(60000);
    QNetworkReply* reply = logOutNetwork().get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// ---- Browsing

void WageloopWebWindow::updateControls() {
    if (!view_)
        return;
    back_->setEnabled(view_->history()->canGoBack());
    forward_->setEnabled(view_->history()->canGoForward());
    reloadStop_->setText(loading_ ? loc("Stop") : loc("Reload"));
    reloadStop_->setToolTip(loading_ ? loc("Stop loading current page") : loc("Reload current page"));
}

void WageloopWebWindow::loadStarted() {
    erroredOnLastLoadAttempt_ = false;
    loading_ = true;
    updateControls();
}

void WageloopWebWindow::loadFinished(bool ok) {
    loading_ = false;
    // Decides what the reload button does next: after a failure it loads urlString_ again.
    erroredOnLastLoadAttempt_ = !ok;
    updateControls();
}

void WageloopWebWindow::loadFailed(const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    erroredOnLastLoadAttempt_ = true;
    // A load stopped on purpose (a transfer taken over, the stop button, a download) says nothing.
    constexpr int kAborted = -3, kTimedOut = -7, kDisconnected = -106;
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain || info.errorCode() == kAborted)
        return;
    // The engine's own text is shown unless the device is offline or the connection timed out. The
    // codes are compared together with their domain, since a number means something only within
    // it.
    QString text = info.errorString();
    if (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain &&
        info.errorCode() == kDisconnected)
        text = loc(
            "You must be online to use this feature.  Please check your Internet connection and try again.");
    else if (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain &&
             info.errorCode() == kTimedOut)
        text = loc(
            "Your Internet connection has timed out.  You must be online to use this feature.  Please check "
            "your Internet connection and try again.");
    TFStandardCautionAlert alert(loc("The page could not be opened."), text);
    alert.SetSheetParent(widget());
    alert.DoDialog();
}

void WageloopWebWindow::gotoURL(const QString& address) {
    const std::optional<QUrl> url = GotoAddress(address);
    if (!url) {
        // A refused address leaves the page as it is but clears the remembered one, so the address
        // sheet opens empty until the page's address changes again.
        urlString_.clear();
        TFAlerts::TFBeep();
        return;
    }
    // Stored before loading, so that a retry has the address even if the load fails before the
    // view reports a change.
    urlString_ = url->toString();
    view_->load(*url);
}

// ---- Transfers

void WageloopWebWindow::mirrorCookies() {
    // The engine and the network manager keep separate cookies. Both directions are copied, added
    // and removed, so a sign-out in the page also ends the sign-in of the transfer reads.
    QWebEngineCookieStore* store = payrollProfile()->cookieStore();
    QNetworkCookieJar* jar = network_->cookieJar();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [jar](const QNetworkCookie& cookie) { jar->insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [jar](const QNetworkCookie& cookie) { jar->deleteCookie(cookie); });
    // Comes after the connections: it makes the store report the cookies it already holds through
    // cookieAdded, which is how a window opened later learns of an earlier sign-in.
    store->loadAllCookies();
}

// Reads an address and returns only when it is done. The answer is none on a network error, after
// 60 seconds without data, or above kMaxRequestBytes; an empty reply is a valid, empty result.
std::optional<QByteArray> WageloopWebWindow::readSynchronously(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    std::unique_ptr<QNetworkReply> reply(network_->get(request));
    QEventLoop loop;
    bool tooLarge = false;
    connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxRequestBytes) {
            // Set before abort(), which finishes the reply and thereby ends the loop below.
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emits nothing more, and the loop would then wait forever.
    // User input is held back during the wait, while network events and timers keep running.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (tooLarge || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    QByteArray bytes = reply->readAll();
    // Checks the size once more for bytes that no progress signal announced.
    if (bytes.size() > kMaxRequestBytes)
        return std::nullopt;
    return bytes;
}

QString WageloopWebWindow::parseXmlStringAndRespond(const QByteArray& text) {
    const RequestRun run = ExecuteRequestText(text);
    // The empty text tells handleXMLListRequest that nothing was executed.
    if (!run.executed)
        return {};
    EnsureWageloopIsInHPrefs();
    if (!run.notWritten.isEmpty()) {
        const QStringList notWritten = run.notWritten;
        // Shown only once control is back in the event loop, so the response is posted before the
        // message about unwritten items appears. Such items do not hold the response back.
        QTimer::singleShot(0, this, [notWritten] { ShowNotWritten(notWritten); });
    }
    return run.response;
}

// Runs one transfer: check the address, read its page, take the two addresses from it, check
// those, read the request, execute it and post the response. The order matters, since nothing is
// executed until both checks have passed. Each way out emits transferFinished once.
bool WageloopWebWindow::handleXMLListRequest(const QUrl& url) {
    const auto refuse = [this](const QString& why, const QUrl& at) {
        qCWarning(lcPayrollWeb).noquote() << "Payroll transfer refused:" << why << LoggedAddress(at);
        Q_EMIT transferFinished(false);
        return false;
    };
    // Turned away before anything is read from the network.
    if (kind_ == WebWindowKind::Autonomous)
        return refuse(QStringLiteral("a transfer outside the payroll window"), url);
    // The page is read only from the service itself.
    if (const QString why = TransferRefusal(kind_, url, url, url); !why.isEmpty())
        return refuse(why, url);
    // The check above gets the page's own address in all three places, because the request and
    // response addresses are known only after this page is read.
    const std::optional<QByteArray> page = readSynchronously(url);
    if (!page)
        return refuse(QStringLiteral("the transfer page could not be read"), url);
    // The page's own declaration decides its encoding; without one it is read as UTF-8.
    QString html =
        QStringDecoder(QStringDecoder::encodingForHtml(*page).value_or(QStringConverter::Utf8))(*page);
    TFWageloopHtmlParser parser(std::move(html));
    parser.parseUrlsFromHtml();
    // An empty address stands for a missing one; the check that follows looks at the parser's
    // optional values themselves.
    saveUrlForXmlResponse_ = parser.urlForXmlResponse().value_or(QUrl());
    if (const QString why =
            TransferRefusal(kind_, url, parser.urlForXmlRequest(), parser.urlForXmlResponse());
        !why.isEmpty())
        return refuse(why, url);
    // The request address is dereferenced without a test, so this line depends on TransferRefusal
    // giving a reason when it is missing.
    const std::optional<QByteArray> request = readSynchronously(*parser.urlForXmlRequest());
    if (!request)
        return refuse(QStringLiteral("the request could not be read"), *parser.urlForXmlRequest());
    const QString response = parseXmlStringAndRespond(*request);
    if (response.isEmpty())
        return refuse(QStringLiteral("the request holds no message"), *parser.urlForXmlRequest());
    QWebEngineHttpRequest post(saveUrlForXmlResponse_, QWebEngineHttpRequest::Post);
    post.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    post.setPostData(MakePostBody(response));
    // Posted through the view and not through network_, so the service's answer becomes the page
    // the user sees.
    view_->page()->load(post);
    // True means that the response was handed to the view; whether the service took it is not
    // known yet.
    Q_EMIT transferFinished(true);
    return true;
}

// ---- Printing

void WageloopWebWindow::printContents() {
    // One print at a time: a panel shown or a print running keeps its printer.
    if (printer_ || !view_)
        return;
    // Held by the window, because both the panel and the engine's printing go on after this
    // function returns and use the same printer.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Takes a copy of the shared page format, or a default one when there is no print manager or
    // it has no format.
    const PageFormat shared = gPrintMgr && gPrintMgr->nsPrintInfo ? *gPrintMgr->nsPrintInfo : PageFormat{};
    printer_->setPageLayout(shared.layout);
    if (!shared.printerName.isEmpty())
        printer_->setPrinterName(shared.printerName);
    printer_->setDocName(view_->title());
    auto* panel = new QPrintDialog(printer_.get(), widget());
    panel->setObjectName(QStringLiteral("printPanel"));
    panel->setOption(QAbstractPrintDialog::PrintShowPageSize);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling frees the printer at once. After OK it is kept until printFinished, because the
    // engine still draws on it.
    connect(panel, &QDialog::finished, this, [this](int result) {
        // The engine lays the page out to the paper's width; the printer stays until it has printed.
        if (result == QDialog::Accepted && printer_)
            view_->print(printer_.get());
        else
            printer_.reset();
    });
    panel->open();
}

// ---- Downloads

void WageloopWebWindow::download(QWebEngineDownloadRequest* request) {
    if (downloadRef_) {
        // The window follows one download at a time.
        request->cancel();
        return;
    }
    // The plan settles the path and whether the file is to be opened afterwards, from the type,
    // the suggested name and the two possible folders.
    const DownloadPlan plan = PlanDownload(request->mimeType(), request->suggestedFileName(),
                                           TFCompanyFiles::tallyfoldPayrollDir(), downloadsFolder());
    const QFileInfo target(plan.path);
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
    downloadRef_ = request;
    downloadProgress_ = 0;
    downloadedBytes_ = 0;
    // The expected length is known once the transfer runs: from then on a large download shows its sheet.
    const auto follow = [this, request, name = target.fileName()] {
        // Signals of a download that was stopped or replaced are ignored, so they cannot move the
        // bar of a newer one.
        if (request != downloadRef_)
            return;
        downloadedBytes_ = request->receivedBytes();
        const qint64 total = request->totalBytes();
        // An unknown length is not positive and leaves the progress as it was. 2,500,000 of
        // 10,000,000 bytes gives 25.
        if (total > 0)
            downloadProgress_ = double(downloadedBytes_) / double(total) * 100.0;
        // The limit is inclusive: 10,000,000 bytes show the sheet, 9,999,999 do not. It is made
        // before the bar is set, so it opens at the current progress.
        if (total >= kProgressSheetBytes && !downloadSheet_ && !request->isFinished())
            showDownloadProgressSheet(name);
        if (downloadBar_)
            downloadBar_->setValue(int(downloadProgress_));
    };
    // Length and received bytes are reported separately and in no fixed order, so both signals
    // lead to the same step.
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, follow);
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, follow);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, request, open = plan.open, path = plan.path] { downloadFinished(request, open, path); });
    // Comes last, because folder and file name can only be set before a download is accepted, and
    // the connections should see it from the start.
    request->accept();
}

void WageloopWebWindow::showDownloadProgressSheet(const QString& name) {
    auto* sheet = new QDialog(widget());
    sheet->setObjectName(QStringLiteral("downloadProgressSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    auto* label = new QLabel(loc("Downloading %1").arg(name), sheet);
    // The name comes from the download, so it is shown as plain text and not read as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    downloadBar_ = new QProgressBar(sheet);
    downloadBar_->setRange(0, 100);
    downloadBar_->setMinimumWidth(320);
    layout->addWidget(downloadBar_);
    auto* stop = new QPushButton(loc("Stop"), sheet);
    stop->setObjectName(QStringLiteral("stopDownload"));
    layout->addWidget(stop, 0, Qt::AlignRight);
    connect(stop, &QPushButton::clicked, this, &WageloopWebWindow::stopDownload);
    // Closing the sheet by its window button stops the download too.
    connect(sheet, &QDialog::rejected, this, [this] {
        // endDownloadSheet closes the sheet as well, which also arrives here. By then downloadRef_
        // is null, and this test keeps stopDownload from running a second time.
        if (downloadRef_)
            stopDownload();
    });
    downloadSheet_ = sheet;
    sheet->open();
}

void WageloopWebWindow::endDownloadSheet() {
    // The bar belongs to the sheet, which deletes itself on closing, so the pointer must not
    // outlive it. The sheet pointer is cleared before close() for the same reason and because
    // closing calls back into this window.
    downloadBar_ = nullptr;
    if (QDialog* sheet = downloadSheet_) {
        downloadSheet_ = nullptr;
        sheet->close();
    }
}

QWebEngineDownloadRequest* WageloopWebWindow::runningDownload() const {
    return downloadRef_;
}

void WageloopWebWindow::stopDownload() {
    // The reference is cleared before cancel(), which may report the end of the download at once.
    // downloadFinished then meets a cancelled request and stays silent.
    if (QWebEngineDownloadRequest* request = std::exchange(downloadRef_, nullptr))
        request->cancel();
    endDownloadSheet();
}

void WageloopWebWindow::downloadFinished(QWebEngineDownloadRequest* request, bool open, const QString& path) {
    // The request that ended may be one stopped earlier; a newer download keeps its reference.
    if (request == downloadRef_)
        downloadRef_ = nullptr;
    endDownloadSheet();
    // An interrupted download is reported to the user, after its sheet has been closed above.
    if (request->state() == QWebEngineDownloadRequest::DownloadInterrupted) {
        qCWarning(lcPayrollWeb).noquote() << "Download failed! Error -" << request->interruptReasonString()
                                          << LoggedAddress(request->url());
        TFStandardCautionAlert alert(loc("The download failed."), request->interruptReasonString());
        alert.SetSheetParent(widget());
        alert.DoDialog();
        return;
    }
    // A cancelled download ends here without a message, since the user or a closing window stopped
    // it.
    if (request->state() != QWebEngineDownloadRequest::DownloadCompleted)
        return;
    // Set outright, because a download of unknown length never moved the progress.
    downloadProgress_ = 100;
    if (!open)
        return;
    // The file is already saved at this point, so when no program opens it the message tells where
    // it is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        TFStandardCautionAlert alert(loc("No program on this computer opens the downloaded file."),
                                     loc("It was saved as %1.").arg(QDir::toNativeSeparators(path)));
        alert.SetSheetParent(widget());
        alert.DoDialog();
    }
}

// ---- The payroll command

namespace {

LaunchSender senderKind() {
    // A command without a sender falls through both casts, which give null for null, and counts as
    // coming from the menu.
    TFMenuItem* sender = DocumentActionSender();
    if (dynamic_cast<SuperNavMsg*>(sender))
        return LaunchSender::HomePage;
    if (dynamic_cast<ToolbarButtonItem*>(sender))
        return LaunchSender::Toolbar;
    return LaunchSender::Menu;
}

void addressNotSet() {
    TFStandardCautionAlert(loc("The payroll service's address is not set."),
                           loc("Ask your administrator to set the payroll service's host in the settings."))
        .DoDialog();
}

void launchWageloopWithURL(const QUrl& address) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return;
    // An invalid address asks for the service's start page; only when that is invalid as well is
    // the user told that no address is set.
    const QUrl target = address.isValid() ? address : ServiceStartPage();
    if (!target.isValid()) {
        addressNotSet();
        return;
    }
    // Has to be read before open(), after which currentMaster() names a window in either case.
    const bool held = WageloopWebWindow::currentMaster() != nullptr;
    const QString lock = doc->requestFeatureLockName(kPayrollLock);
    // An empty name means that no lock was obtained, and the window is not opened.
    if (lock.isEmpty())
        return;
    WageloopWebWindow* window = WageloopWebWindow::open(target, WebWindowKind::Master);
    if (!window || held) {
        // The open master keeps the lock it was given.
        doc->returnFeatureLock(lock);
        return;
    }
    // Reached only for a newly made master, so one lock is stored per master however often the
    // command is used.
    doc->storeFeatureLock(lock, window);
}

} // namespace

void LaunchPayroll(LaunchSender sender) {
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    // Without preferences the setting counts as 0 and leads to the information page, like every
    // value other than 2 and 3.
    const int32_t setting = prefs ? prefs->payrollSetting() : 0;
    if (setting == 3) {
        if (!MenuCommandHandlers::shared().run(QStringLiteral("DoVellumExport"), 0))
            TFStandardCautionAlert(
                loc("The export to the payroll-forms program is not available."),
                loc("Choose the online payroll service in Company Settings to pay employees."))
                .DoDialog();
        return;
    }
    if (setting == 2) {
        // The button in the preferences goes to the sign-in page; the empty address for other
        // senders lets launchWageloopWithURL take the start page.
        launchWageloopWithURL(sender == LaunchSender::PreferencesButton ? SignInPage() : QUrl());
        return;
    }
    const QUrl page = PayrollInformationPage(sender);
    if (!page.isValid()) {
        addressNotSet();
        return;
    }
    // The information page uses the master window too, so an open payroll window is taken to that
    // page instead of a second one appearing. No feature lock is requested on this path.
    if (WageloopWebWindow* window = WageloopWebWindow::open(page, WebWindowKind::Master)) {
        QRect frame = CompanyWindowArea::frame(window->widget());
        // Only the width is set, to the same 1034 that build() gives a new window; position and
        // height stay as the window area reports them.
        frame.setWidth(1034);
        CompanyWindowArea::setFrame(window->widget(), frame);
    }
}

void InstallWageloopWebWindow() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("wageloopWebWindow:"),
                                             [](int32_t) { LaunchPayroll(senderKind()); });
    // The home page's payroll links and other pages of the program open in independent windows.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("webWindow"), [](int32_t) {
        // The address is fetched when the command runs. Anything but a valid http or https address
        // is ignored, and the autonomous kind means that the opened page cannot start transfers.
        const QUrl url = WebWindowRequest();
        if (url.isValid() &&
            (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            WageloopWebWindow::open(url, WebWindowKind::Autonomous);
    });
    setup::PreferencesPayrollButtonAction() = [] { LaunchPayroll(LaunchSender::PreferencesButton); };
}

} // namespace payrollxml
