/*
 * Shows the progress of the directory download in one window, which the presenter makes on first
 * use, fills from the controller's maximum and value, and deletes at its own end.
 */
#include "banking/ui/FIDownloadProgressWindow.h"

#include "core/base/AppServices.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace banking {

FIDownloadProgressWindow::FIDownloadProgressWindow() {
    setObjectName(QStringLiteral("FIDownloadProgress"));
    setWindowTitle(
        AppServices::localizedString(QStringLiteral("Updating the list of financial institutions")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(AppServices::localizedString(QStringLiteral("Downloading the list of banks…"))));
    m_bar = new QProgressBar;
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(AppServices::localizedString(QStringLiteral("Cancel")));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The window is hidden, not deleted, so the presenter can show it again for a later download.
    connect(cancel, &QPushButton::clicked, this, [this] {
        FIDownloadController::sharedInstance().cancelDownload();
        hide();
    });
}

FIDownloadProgressPresenter::~FIDownloadProgressPresenter() {
    // The shared controller may outlive the application object; its widgets go with it then.
    if (QCoreApplication::instance())
        delete m_window.data();
}

// The QPointer turns null if the window is deleted elsewhere, and the next call then makes a new
// one.
FIDownloadProgressWindow& FIDownloadProgressPresenter::shown() {
    if (!m_window)
        m_window = new FIDownloadProgressWindow;
    return *m_window;
}

void FIDownloadProgressPresenter::setMaximum(unsigned maximum) {
    FIDownloadProgressWindow& w = shown();
    // Values above INT_MAX would not fit the bar's int, so 3000000000 becomes 2147483647. A
    // maximum of 0 makes the bar a busy indicator.
    w.progressBar()->setMaximum(int(std::min<unsigned>(maximum, INT_MAX)));
    w.show();
    w.raise();
    w.activateWindow();
}

// Moves the bar only; bringing the window to the front is left to setMaximum().
void FIDownloadProgressPresenter::setValue(unsigned value) {
    shown().progressBar()->setValue(int(std::min<unsigned>(value, INT_MAX)));
}

} // namespace banking
