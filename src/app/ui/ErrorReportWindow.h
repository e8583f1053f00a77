#pragma once

// The error-report window: the user describes what happened and sends the report. The report goes to the
// e-mail hand-off when one is registered; until then it is saved as a private text file in the log folder
// and the user is told where.

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class ErrorHandlerWindowController : public QDialog {
    Q_OBJECT
public:
    // Hands a report to the user's mail program: destination, subject, body and the attached log. False
    // when it could not.
    using EmailHandOff = std::function<bool(const QString& to, const QString& subject, const QString& body,
                                            const QString& attachment)>;
    static void setEmailHandOff(EmailHandOff handOff);

    ErrorHandlerWindowController(const QString& errorString, bool abort, QWidget* parent = nullptr);

    const QString& crashReporterName() const { return crashReporterName_; }
    bool reportIsAvailable() const { return reportIsAvailable_; }
    const QString& applicationName() const { return applicationName_; }
    const QString& emailDestination() const { return emailDestination_; }
    const QString& advisoryText() const { return advisoryText_; }
    const QString& errorString() const { return errorString_; }
    const QString& waitingText() const { return waitingText_; }
    QString descriptionAndSteps() const;
    void setDescriptionAndSteps(const QString& text);
    const QString& errorLog() const { return errorLog_; }
    void setErrorLog(const QString& log);
    const QImage& hostAppIcon() const { return hostAppIcon_; }
    int state() const { return state_; }
    bool abortAfterwards() const { return abort_; }
    // Where the last report was saved when there was no mail hand-off; empty otherwise.
    const QString& savedReportPath() const { return savedReportPath_; }

    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }

public Q_SLOTS:
    void sendReport();
    void cancel();

private:
    QString crashReporterName_;
    bool reportIsAvailable_ = true;
    QString applicationName_;
    QString emailDestination_;
    QString advisoryText_;
    QString errorString_;
    QString waitingText_;
    QString errorLog_;
    QImage hostAppIcon_;
    int state_ = 0;
    bool abort_ = false;
    QString savedReportPath_;
    QPlainTextEdit* description_;
    QPlainTextEdit* log_;
    QPushButton* send_;
    QPushButton* cancel_;
};
