/*
 * Implements the progress view of a run as an application-modal dialog. install registers a
 * factory that creates one; the run then sets texts and percentages and pumps events through
 * runModalSessionOnce. Cancelling only calls onCancel: the window stays up until closeWindow hides
 * it and stores its position.
 */
#include "app/ui/WorkingMsgWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString frameKey(const QString& name) {
    return QStringLiteral("WindowFrames/") + name;
}

} // namespace

WorkingMsgWindow::WorkingMsgWindow(QWidget* parent)
    : QDialog(parent), progressText_(new QLabel(this)), progressIndicator_(new QProgressBar(this)),
      progressBarText_(new QLabel(this)), cancelButton_(new QPushButton(tr("Cancel"), this)) {
    setWindowModality(Qt::ApplicationModal);
    // CustomizeWindowHint turns off the default title bar buttons, leaving just the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(380);
    progressIndicator_->setRange(0, 100);
    progressIndicator_->setValue(0);
    progressIndicator_->setTextVisible(false);
    cancelButton_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressText_);
    layout->addWidget(progressIndicator_);
    layout->addWidget(progressBarText_);
    layout->addLayout(buttons);
    connect(cancelButton_, &QPushButton::clicked, this, &WorkingMsgWindow::cancelPressed);
}

WorkingMsgWindow::~WorkingMsgWindow() = default;

void WorkingMsgWindow::install() {
    TFWorking::setViewFactory([] { return std::make_unique<WorkingMsgWindow>(); });
}

void WorkingMsgWindow::setShowCancelButton(bool show) {
    showCancel_ = show;
    cancelButton_->setVisible(show);
    // Without the button the window is as much shorter as the button row took.
    adjustSize();
}

void WorkingMsgWindow::setIndeterminate() {
    // An empty range is Qt's busy indicator; setBarPercent recognises this state by the maximum of
    // 0.
    progressIndicator_->setRange(0, 0);
}

void WorkingMsgWindow::restoreFrame(const QString& autosaveName) {
    // Remembered even when no position is stored yet, because closeWindow saves under this name.
    autosaveName_ = autosaveName;
    const QVariant saved = QSettings().value(frameKey(autosaveName));
    if (saved.canConvert<QPoint>())
        move(saved.toPoint());
}

void WorkingMsgWindow::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Sized first, as centring uses the final width and height.
    adjustSize();
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void WorkingMsgWindow::setTitle(const QString& title) {
    setWindowTitle(title);
}

void WorkingMsgWindow::setProgressText(const QString& text) {
    progressText_->setText(text);
}

void WorkingMsgWindow::setBarText(const QString& text) {
    progressBarText_->setText(text);
}

void WorkingMsgWindow::setBarPercent(int percent) {
    if (progressIndicator_->maximum() == 0)
        return; // indeterminate: the bar animates on its own
    // Out-of-range values are clamped: 130 shows as 100, -5 as 0.
    progressIndicator_->setValue(qBound(0, percent, 100));
}

void WorkingMsgWindow::showWindow() {
    QDialog::show();
    raise();
    activateWindow();
    // Lets the window paint before the caller goes on with its work.
    QCoreApplication::processEvents();
}

// Handles pending events, including a click on Cancel, and returns without waiting. False means
// the window is no longer visible.
bool WorkingMsgWindow::runModalSessionOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return isVisible();
}

void WorkingMsgWindow::closeWindow() {
    // Saved before hiding, since the visibility test would fail afterwards; a second close
    // therefore stores nothing.
    if (!autosaveName_.isEmpty() && isVisible())
        QSettings().setValue(frameKey(autosaveName_), pos());
    hide();
}

// QDialog::reject is deliberately not called, as it would hide the window while the run continues.
void WorkingMsgWindow::reject() {
    // Escape or the window's close box: a cancel request when the run can be cancelled, else nothing.
    if (showCancel_)
        cancelPressed();
}

void WorkingMsgWindow::closeEvent(QCloseEvent* event) {
    // Refuses the close itself, so the window is not hidden by it.
    event->ignore();
    reject();
}

void WorkingMsgWindow::cancelPressed() {
    if (onCancel)
        onCancel();
}
