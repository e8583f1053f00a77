#include "platform/MailHandoff.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

std::unique_ptr<MailHandoff>& installed() {
    static std::unique_ptr<MailHandoff> handoff;
    return handoff;
}

// Addresses apart by commas or semicolons; one that starts like an option is left out, so no value can
// become an option of the mail program.
QStringList addresses(const QString& list) {
    QStringList out;
    for (const QString& a : list.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString t = a.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('-')))
            out << t;
    }
    return out;
}

} // namespace

QString XdgEmailHandoff::scriptFileName() const {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

bool XdgEmailHandoff::send(const MailMessage& m) {
    const QString program = scriptFileName();
    if (program.isEmpty())
        return false;
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& cc : addresses(m.cc))
        args << QStringLiteral("--cc") << cc;
    if (!m.subject.isEmpty())
        args << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty())
        args << QStringLiteral("--body") << m.body;
    if (!m.attachment.isEmpty())
        args << QStringLiteral("--attach") << m.attachment;
    args << addresses(m.to);
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

std::unique_ptr<MailHandoff> SetMailHandoff(std::unique_ptr<MailHandoff> handoff) {
    std::swap(installed(), handoff);
    return handoff;
}

QString GetDefaultEmailAppScriptFileName() {
    return installed() ? installed()->scriptFileName() : QString();
}

bool EmailAttachment(const QString& to, const QString& cc, const QString& from, const QString& subject,
                     const QString& body, const QString& attachmentPath, bool saveAsDraft, bool singleJob) {
    if (!installed())
        return false;
    return installed()->send({to, cc, from, subject, body, attachmentPath, saveAsDraft, singleJob});
}
