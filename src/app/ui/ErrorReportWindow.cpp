#include "app/ui/ErrorReportWindow.h"

#include "core/AppServices.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/UserDefaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

namespace {

ErrorHandlerWindowController::EmailHandOff& handOff() {
    static ErrorHandlerWindowController::EmailHandOff fn;
    return fn;
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

} // namespace

void ErrorHandlerWindowController::setEmailHandOff(EmailHandOff fn) {
    handOff() = std::move(fn);
}

ErrorHandlerWindowController::ErrorHandlerWindowController(const QString& errorString, bool abort,
                                                           QWidget* parent)
    : QDialog(parent), abort_(abort) {
    setObjectName(QStringLiteral("ErrorHandler"));
    applicationName_ = QStringLiteral("Tallyfold");
    // The destination of reports is a setting; none is built in.
    emailDestination_ =
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("TFErrorReportEmail"));
    advisoryText_ = loc("advisoryText");
    errorString_ = errorString;
    waitingText_ = loc("waitingText");
    hostAppIcon_ =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48).toImage();
    setWindowTitle(loc("ErrorReportWindowTitle"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(hostAppIcon_));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* advisory = new QLabel(advisoryText_);
    advisory->setWordWrap(true);
    top->addWidget(advisory, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(loc("descriptionAndStepsLabel")));
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("descriptionAndSteps"));
    description_->setPlainText(errorString_ + QStringLiteral("\n\n") + loc("descriptionAndStepsText"));
    layout->addWidget(description_, 2);
    layout->addWidget(new QLabel(loc("errorLogLabel")));
    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("errorLog"));
    log_->setReadOnly(true);
    layout->addWidget(log_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(loc("Cancel"));
    send_ = new QPushButton(loc("Send Report"));
    send_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(send_);
    layout->addLayout(buttons);
    connect(send_, &QPushButton::clicked, this, &ErrorHandlerWindowController::sendReport);
    connect(cancel_, &QPushButton::clicked, this, &ErrorHandlerWindowController::cancel);
    resize(520, 440);
}

QString ErrorHandlerWindowController::descriptionAndSteps() const {
    return description_->toPlainText();
}

void ErrorHandlerWindowController::setDescriptionAndSteps(const QString& text) {
    description_->setPlainText(text);
}

void ErrorHandlerWindowController::setErrorLog(const QString& log) {
    errorLog_ = log;
    log_->setPlainText(log);
}

void ErrorHandlerWindowController::sendReport() {
    const QString subject = QStringLiteral("Error Report");
    if (handOff() && !emailDestination_.isEmpty() &&
        handOff()(emailDestination_, subject, descriptionAndSteps(), errorLog_)) {
        accept();
        return;
    }
    // No mail hand-off: the report is kept where only this user can read it.
    const QString folder = QFileInfo(DebugLogPath()).path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QStringLiteral("Error Report %1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss"))));
    QSaveFile file(path);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString text = subject + QStringLiteral("\n\n") + descriptionAndSteps() +
                             QStringLiteral("\n\n") + errorLog_ + QStringLiteral("\n");
        saved = file.write(text.toUtf8()) >= 0 && file.commit();
        saved = saved && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (saved) {
        savedReportPath_ = path;
        TFStandardNoteAlert alert(loc("ErrorReportSavedTitle"), loc("ErrorReportSavedText").arg(path));
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
        accept();
    } else {
        TFStandardStopAlert alert(loc("ErrorReportNotSavedTitle"), path);
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
    }
}

void ErrorHandlerWindowController::cancel() {
    reject();
}
