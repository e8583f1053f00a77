#pragma once

// The payroll web window: a company window holding a web view. Besides browsing (back, forward, reload,
// an address sheet, downloads, the page's alerts and confirmations as sheets), the master and child
// windows are the program's side of the payroll service's transfers: a navigation to a transfer address
// is not loaded; the page it names is read, its request executed against the company and the response
// posted to the page's response address, whose answer the window then shows. Autonomous windows show
// other pages of the program and never transfer.

#include "kit/TFWindowController.h"
#include "sdk/PayrollTransfer.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QPrinter;
class QProgressBar;
class QToolBar;
class QAction;
class QWebEngineView;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineLoadingInfo;
class WindowZoomer;

namespace payrollxml {

class WageloopWebWindow : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // A master asked while one is open: that master goes to the address and is the answer.
    static WageloopWebWindow* open(const QUrl& address, WebWindowKind kind);
    static WageloopWebWindow* currentMaster();
    ~WageloopWebWindow() override;

    WebWindowKind kind() const { return kind_; }
    QWebEngineView* view() const { return view_; }
    const QString& urlString() const { return urlString_; }
    // Loads a typed address ("http://" in front when it has none); beeps and clears it when refused.
    void gotoURL(const QString& address);
    // A transfer address asked for by a page: true when a response was posted.
    bool handleXMLListRequest(const QUrl& url);
    // Runs a request text; the response document, empty when it holds no message.
    QString parseXmlStringAndRespond(const QByteArray& text);
    const QUrl& savedResponseAddress() const { return saveUrlForXmlResponse_; }
    bool loading() const { return loading_; }

    // The print panel as a sheet, over a copy of the shared print settings; the page prints when it is
    // accepted. A page's own print request comes here too.
    void printContents();
    // The printer of the panel shown or of the print running; none otherwise.
    QPrinter* printer() const { return printer_.get(); }
    // The running download and the sheet that shows its progress (large downloads only).
    QWebEngineDownloadRequest* runningDownload() const;
    QDialog* downloadProgressSheet() const { return downloadSheet_; }
    double downloadProgress() const { return downloadProgress_; }
    // The sheet's Stop: the download is cancelled and forgotten.
    void stopDownload();
    WindowZoomer* zoomer() const { return zoomer_; }

Q_SIGNALS:
    // A transfer ended: posted or not.
    void transferFinished(bool posted);
    // A print asked through the panel ended.
    void printFinished(bool printed);

private:
    WageloopWebWindow(WebWindowKind kind, const QUrl& address);
    void build();
    void updateControls();
    void loadStarted();
    void loadFinished(bool ok);
    // A failed load of any frame shows why, as a sheet, unless it was stopped on purpose.
    void loadFailed(const QWebEngineLoadingInfo& info);
    // Reads an address as text through the view's cookies; none on failure or past the size limit.
    std::optional<QByteArray> readSynchronously(const QUrl& url);
    void mirrorCookies();
    void download(QWebEngineDownloadRequest* request);
    void showDownloadProgressSheet(const QString& name);
    void downloadFinished(QWebEngineDownloadRequest* request, bool open, const QString& path);
    void endDownloadSheet();
    void initiateWageloopLogOut();
    void closeChildren();

    class Page;
    WebWindowKind kind_;
    QUrl initialRequest_;
    QString urlString_;
    QUrl saveUrlForXmlResponse_;
    bool loading_ = false;
    bool erroredOnLastLoadAttempt_ = false;
    QWebEngineView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QAction* reloadStop_ = nullptr;
    std::unique_ptr<QNetworkAccessManager> network_;
    QString lock_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QWebEngineDownloadRequest> downloadRef_;
    QPointer<QDialog> downloadSheet_;
    QProgressBar* downloadBar_ = nullptr;
    double downloadProgress_ = 0;
    qint64 downloadedBytes_ = 0;
    WindowZoomer* zoomer_ = nullptr;
};

// The payroll command, by the company's payroll setting, with the sender's kind.
void LaunchPayroll(LaunchSender sender);
// Registers the "wageloopWebWindow:" command, the "webWindow" handler of the home page's payroll links and
// the preferences pane's payroll button.
void InstallWageloopWebWindow();

} // namespace payrollxml
