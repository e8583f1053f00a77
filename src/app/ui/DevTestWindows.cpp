/*
 * Builds the developers' windows and decides how many of each can exist. The dashboard is one per
 * program, held by a pointer that clears itself when the window is deleted. The other windows are
 * one per company document: the document's own window list is searched first, and a new window is
 * made only when none of that class is in it. The test window hosts a view with its own store
 * context and passes its closing on to that view by a signal.
 */
#include "app/ui/DevTestWindows.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "store/Context.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The dashboard deletes itself on close, and the QPointer then reads as null. That is what lets
// sharedInstance() make a fresh one, and why a reference from it must not be kept past the
// window's closing.
QPointer<TFUnitTestWindowController>& sharedDashboard() {
    static QPointer<TFUnitTestWindowController> dashboard;
    return dashboard;
}

// The current document's window of the class; nullptr when it has none.
template <class Controller>
Controller* documentWindow(TFCompanyFileDoc& doc) {
    // The document lists its windows by their common interface, so the dynamic_cast picks out the
    // one of the wanted class.
    for (WindowControllerInfo* info : doc.windowControllers())
        if (auto* controller = dynamic_cast<Controller*>(info))
            return controller;
    return nullptr;
}

template <class Controller>
Controller* showDocumentWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    Controller* controller = documentWindow<Controller>(*doc);
    if (!controller) {
        // No pointer to the new controller is kept here: its base constructor enters it in the
        // document's list, where the next call finds it. Being released when closed, it leaves
        // that list and deletes itself, so a call after that makes a new one.
        controller = new Controller(*doc);
        controller->setReleasedWhenClosed(true);
    }
    controller->showWindow();
    return controller;
}

} // namespace

// ---- TFUnitTestWindowController

TFUnitTestWindowController& TFUnitTestWindowController::sharedInstance() {
    if (!sharedDashboard())
        sharedDashboard() = new TFUnitTestWindowController;
    return *sharedDashboard();
}

bool TFUnitTestWindowController::hasSharedInstance() {
    return !sharedDashboard().isNull();
}

TFUnitTestWindowController::TFUnitTestWindowController() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("UnitTestDashboard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Unit Test Dashboard"));
    auto* layout = new QVBoxLayout(this);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_textOutput = new QTextEdit;
    m_textOutput->setObjectName(QStringLiteral("textOutput"));
    m_textOutput->setReadOnly(true);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_textOutput, 1);
    resize(600, 400);
}

void TFUnitTestWindowController::setProgressBarMax(double max) {
    // The value goes back to 0 before the new maximum is set, so progress from an earlier run does
    // not carry over. The maximum loses its fraction: 12.9 becomes 12. With a maximum of 0 Qt
    // shows a busy indicator instead of steps.
    m_progressBar->setMinimum(0);
    m_progressBar->setValue(0);
    m_progressBar->setMaximum(int(max));
}

void TFUnitTestWindowController::incrementProgressBarCurrentValue() {
    // QProgressBar ignores a value outside its range, so at 10 of 10 a further call leaves the bar
    // at 10.
    m_progressBar->setValue(m_progressBar->value() + 1);
    // repaint() draws at once instead of waiting for the event loop, so progress shows even while
    // the caller keeps the main thread busy.
    repaint();
}

void TFUnitTestWindowController::clearOutputText() {
    m_textOutput->clear();
    // Only the value is reset; the maximum stays for the next run.
    m_progressBar->setValue(0);
    repaint();
}

void TFUnitTestWindowController::addTextToOutput(const QString& text, const QColor& color) {
    // The insertion goes through a cursor on the document, which works although the view is
    // read-only for the user. No line break is added, so a caller that wants separate lines puts
    // them in the text.
    QTextCursor cursor(m_textOutput->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color);
    cursor.insertText(text, format);
    // The view takes over the cursor at the end of the text, since ensureCursorVisible() scrolls
    // to the view's own cursor. A selection the user had made is lost.
    m_textOutput->setTextCursor(cursor);
    m_textOutput->ensureCursorVisible();
    repaint();
}

// ---- ClientServerTestWindowController

ClientServerTestWindowController::ClientServerTestWindowController(TFCompanyFileDoc& document)
    : DocumentWindowController(document, QStringLiteral("ClientServerTest")) {
    widget()->setWindowTitle(QStringLiteral("Client-Server Test"));
    widget()->resize(400, 300);
}

ClientServerTestWindowController* ClientServerTestWindowController::showClientServerTest() {
    return showDocumentWindow<ClientServerTestWindowController>();
}

// ---- TestViewController

TestViewController::TestViewController(QWidget* parent) : QWidget(parent), m_sheet(new QDialog(this)) {
    setObjectName(QStringLiteral("TestViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* run = new QPushButton(QStringLiteral("Run Sheet"));
    run->setObjectName(QStringLiteral("runSheet"));
    connect(run, &QPushButton::clicked, this, [this] { runSheet(); });
    layout->addWidget(new QLabel(QStringLiteral("Saves in the company file reach this view's context.")));
    layout->addWidget(run, 0, Qt::AlignLeft);
    layout->addStretch(1);

    m_sheet->setObjectName(QStringLiteral("aSheet"));
    auto* sheetLayout = new QVBoxLayout(m_sheet);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { handleOK(); });
    sheetLayout->addWidget(new QLabel(QStringLiteral("A test sheet.")));
    sheetLayout->addWidget(buttons);
    // An ended sheet is ordered out.
    connect(m_sheet, &QDialog::finished, m_sheet, &QWidget::hide);

    m_following.setSaveObserver(
        [](const store::SaveNotice&) { ConsoleLog(QStringLiteral("handleContextSaveNote:")); });
}

void TestViewController::runSheet() {
    m_sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once and blocks only the window under the sheet. The end comes later, when
    // OK reaches handleOK() and accept() emits finished.
    m_sheet->open();
}

void TestViewController::handleOK() {
    m_sheet->accept();
}

void TestViewController::handleWindowWillClose() {
    ConsoleLog(QStringLiteral("handleWindowWillClose:"));
}

// ---- TestWindowController

TestWindowController::TestWindowController(TFCompanyFileDoc& document)
    : DocumentWindowController(document, QStringLiteral("TestWindowController")) {
    widget()->setWindowTitle(QStringLiteral("Test Window"));
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    m_targetView = new QWidget;
    m_targetView->setObjectName(QStringLiteral("targetView"));
    layout->addWidget(m_targetView);
    // The hosted view once, filling the target view.
    if (!m_vc) {
        m_vc = new TestViewController;
        auto* host = new QVBoxLayout(m_targetView);
        host->setContentsMargins(0, 0, 0, 0);
        host->addWidget(m_vc);
        // The signal is sent before the controller leaves the document and before its widgets are
        // destroyed, so the view is still there to log the closing.
        connect(this, &DocumentWindowController::windowWillClose, m_vc,
                &TestViewController::handleWindowWillClose);
    }
    widget()->resize(420, 300);
}

TestWindowController* TestWindowController::show() {
    return showDocumentWindow<TestWindowController>();
}
