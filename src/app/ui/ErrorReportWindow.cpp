/*
 * Shows an error to the user, collects a description of what led to it, and delivers the report.
 * Sending first tries the installed e-mail hand-off, which needs a destination from the user
 * defaults. If either is missing or the hand-off declines, the report goes into a private text
 * file in the log folder. The dialog closes only once one of these ways has succeeded or the user
 * cancels.
 */
#include "app/ui/ErrorReportWindow.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"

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

// The hand-off is shared by all error windows and starts out empty. As a local static it is made
// on first use, so it can be set at any point of the program's start.
ErrorHandlerWindowController::EmailHandOff& handOff() {
    static ErrorHandlerWindowController::EmailHandOff fn;
    return fn;
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

} // namespace

// Replaces the hand-off for every later report; an empty function turns e-mail off, since
// sendReport() tests it before calling.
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
    // The error text opens the editable description, so it travels with the report without a field
    // of its own; what the user changes or deletes there is changed in the report too.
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
    // The log is kept apart from its read-only view, because sendReport() takes it from this
    // member and not from the widget.
    errorLog_ = log;
    log_->setPlainText(log);
}

namespace {

// A text written where only this user can read it, in the log folder: its path, or none when it could
// not be written whole.
QString writePrivateText(const QString& baseName, const QString& text) {
    const QString folder = QFileInfo(DebugLogPath()).path();
    // The log folder may not exist yet; if it cannot be made, opening the file below fails and the
    // empty path reports it.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1 %2.txt")
            .arg(baseName, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss"))));
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
    // write leaves no half-written report under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Access is narrowed before any text is written, so the contents are not readable by others
    // while the file is being filled. The permissions are set again on the final path after the
    // commit, and a failure there counts as a failure of the whole write.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text.toUtf8()) < 0 || !file.commit() ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QString();
    return path;
}

} // namespace

void ErrorHandlerWindowController::sendReport() {
    const QString subject = QStringLiteral("Error Report");
    if (handOff() && !emailDestination_.isEmpty()) {
        // The mail program attaches a file: the log goes as one, or into the text when it cannot be written.
        const QString log =
            errorLog_.isEmpty() ? QString() : writePrivateText(QStringLiteral("Error Log"), errorLog_);
        // The log joins the text only when there is one and its file could not be written. With a
        // written file, or with no log at all, the body is just the description.
        const QString body = log.isEmpty() && !errorLog_.isEmpty()
                                 ? descriptionAndSteps() + QStringLiteral("\n\n") + errorLog_
                                 : descriptionAndSteps();
        // A false result means the mail was not handed over, and control falls through to the
        // saved report below.
        if (handOff()(emailDestination_, subject, body, log)) {
            accept();
            return;
        }
    }
    // No mail hand-off: the report is kept where only this user can read it.
    const QString path = writePrivateText(QStringLiteral("Error Report"),
                                          subject + QStringLiteral("\n\n") + descriptionAndSteps() +
                                              QStringLiteral("\n\n") + errorLog_ + QStringLiteral("\n"));
    const bool saved = !path.isEmpty();
    if (saved) {
        savedReportPath_ = path;
        // The localized text needs a %1 marker, which arg() replaces with the path so the user can
        // find the file.
        TFStandardNoteAlert alert(loc("ErrorReportSavedTitle"), loc("ErrorReportSavedText").arg(path));
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
        accept();
    } else {
        // The alert names the folder that could not be written to. The dialog stays open, so the
        // typed description is kept and the user can try again.
        TFStandardStopAlert alert(loc("ErrorReportNotSavedTitle"), QFileInfo(DebugLogPath()).path());
        alert.SetOKButtonString(loc("OK"));
        alert.DoDialog();
    }
}

void ErrorHandlerWindowController::cancel() {
    reject();
}
