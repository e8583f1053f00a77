/*
 * Presents a message page in its own window and routes the links followed there to the model that
 * supplied it. Installing registers a presenter, through which the model opens the window, and a
 * delegate hook that starts the display. The window shares ownership of the model, deletes itself
 * on close, and on the way out clears the current model if it is still its own.
 */
#include "app/ui/InProductMessageWindow.h"

#include "app/base/UpgraderModel.h"
#include "app/document/AppDelegate.h"
#include "core/base/TextSubst.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<TFUpgraderWindowController>& lastWindow() {
    static QPointer<TFUpgraderWindowController> window;
    return window;
}

// A page from outside reaches nothing of this machine and nothing of the network: no pictures, style
// sheets or files are loaded on its behalf.
class PageView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // The page text itself is unaffected, since setHtml hands it over directly.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

} // namespace

// The model must not be null: its signal is connected here and followLink calls it unchecked.
TFUpgraderWindowController::TFUpgraderWindowController(std::shared_ptr<UpgraderModel> model,
                                                       const QString& pageText)
    : QWidget(nullptr, Qt::Window), m_model(std::move(model)) {
    setObjectName(QStringLiteral("UpgraderWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kProductName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_webView = new PageView;
    m_webView->setObjectName(QStringLiteral("webView"));
    // The browser must not navigate by itself; a click then only emits anchorClicked, which goes
    // to followLink.
    m_webView->setOpenLinks(false);
    m_webView->setOpenExternalLinks(false);
    m_webView->setHtml(pageText);
    layout->addWidget(m_webView, 1);
    // The bottom border, 20 points, holds the print button.
    auto* border = new QWidget;
    border->setFixedHeight(20);
    auto* bar = new QHBoxLayout(border);
    bar->setContentsMargins(6, 0, 6, 0);
    bar->addStretch(1);
    m_print = new QPushButton(QStringLiteral("Print\u2026"));
    m_print->setObjectName(QStringLiteral("print"));
    m_print->setFlat(true);
    bar->addWidget(m_print);
    layout->addWidget(border);
    connect(m_print, &QPushButton::clicked, this, [this] { printContents(); });
    connect(m_webView, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { followLink(url); });
    connect(m_model.get(), &UpgraderModel::closeRequested, this, &QWidget::close);
    resize(640, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    lastWindow() = this;
}

TFUpgraderWindowController::~TFUpgraderWindowController() {
    // The model made last goes with its window.
    if (UpgraderModel::current() == m_model)
        UpgraderModel::clearCurrent();
}

TFUpgraderWindowController* TFUpgraderWindowController::current() {
    return lastWindow();
}

void TFUpgraderWindowController::followLink(const QUrl& url) {
    // The model is asked first, and a link it takes goes no further.
    if (m_model->decidePolicyForNavigation(url))
        return;
    // "#terms" has a fragment and no path, so it scrolls to "terms"; "page.html#terms" has a path
    // and does nothing.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
        m_webView->scrollToAnchor(url.fragment());
}

void TFUpgraderWindowController::printContents() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog writes the user's choices into this printer, which the document is then printed
    // on; cancelling prints nothing.
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The text is laid out again on the page, so it fits the paper's width.
    m_webView->document()->print(&printer);
}

void InstallInProductMessageUI(TFAppDelegate& delegate) {
    UpgraderModel::setPresenter([](const std::shared_ptr<UpgraderModel>& model, const QString& text) {
        // No owner is kept here, because the window deletes itself when closed.
        auto* window = new TFUpgraderWindowController(model, text);
        window->show();
        window->raise();
    });
    delegate.hooks().displayUpgradeNotice = [] { UpgraderModel::displayEverySevenDays(false); };
}
