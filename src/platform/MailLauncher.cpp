/*
 * Hands a message to an external mail command, or writes it as an .eml draft for a mail program to
 * open. Both paths first pass the message through the same refusal check, so nothing is started or
 * written for a refused one. Sending blocks until the command ends or a wait runs out. Drafts are
 * built as MIME text in memory and then stored under a file name not yet in use. Failures come
 * back as a result code or an empty path, with the reason in the optional why text.
 */
#include "platform/MailLauncher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

namespace platform {

namespace {

// Applies to the start and to the finish separately, so one send can block for about twice this
// long.
constexpr int kWaitMs = 60000;

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A header value outside ASCII as an RFC 2047 encoded word.
QByteArray headerText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bool ascii = true;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise compare as
    // negative. Control characters fail the test too, so a line break ends up inside the base64
    // and cannot begin a new header. "Café" becomes =?UTF-8?B?Q2Fmw6k=?=.
    for (char c : utf8)
        ascii = ascii && uchar(c) >= 0x20 && uchar(c) < 0x7F;
    if (ascii)
        return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for the text plus a CRLF per line: 100 bytes encode to 136 characters, written as lines
    // of 76 and 60, 140 bytes in all. Empty data gives no line.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

QString MailLauncher::program(const QString& preferred) {
    if (!preferred.trimmed().isEmpty()) {
        const QString p = preferred.trimmed();
        const QFileInfo direct(p);
        // Only a value with a slash is tried as a path; a bare name goes to the PATH search. A
        // preferred program that is not found falls back to xdg-email, and an empty result means
        // neither exists.
        if (p.contains(QLatin1Char('/')) && direct.isFile() && direct.isExecutable())
            return direct.absoluteFilePath();
        const QString found = QStandardPaths::findExecutable(p);
        if (!found.isEmpty())
            return found;
    }
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QString MailLauncher::refusal(const MailMessage& m) {
    // An empty result means the message is acceptable. simplified() turns the break into a space,
    // which keeps the reason on one line.
    for (const QString* address : {&m.to, &m.cc, &m.from})
        if (hasLineBreak(*address))
            return QStringLiteral("The e-mail address \"%1\" holds a line break.").arg(address->simplified());
    if (hasLineBreak(m.subject))
        return QStringLiteral("The subject holds a line break.");
    // The recipient goes to the command as a bare argument, where a leading hyphen would read as
    // an option. Trimming here matches the trimming in send, so leading blanks cannot hide the
    // hyphen.
    for (const QString* address : {&m.to, &m.cc})
        if (address->trimmed().startsWith(QLatin1Char('-')))
            return QStringLiteral("The e-mail address \"%1\" is not valid.").arg(address->trimmed());
    return {};
}

MailResult MailLauncher::send(const MailMessage& m, const QString& preferred, QString* why) {
    const QString refused = refusal(m);
    if (!refused.isEmpty()) {
        if (why)
            *why = refused;
        return MailResult::Refused;
    }
    const QString command = program(preferred);
    if (command.isEmpty()) {
        if (why)
            *why = QStringLiteral("No mail program was found.");
        return MailResult::NoProgram;
    }
    // Each value is its own list element and no shell is involved, so quotes and spaces need no
    // escaping. Blank optional values are left out together with their option; the subject is
    // passed even when empty.
    QStringList args{QStringLiteral("--utf8")};
    if (!m.cc.trimmed().isEmpty())
        args << QStringLiteral("--cc") << m.cc.trimmed();
    args << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty())
        args << QStringLiteral("--body") << m.body;
    if (!m.attachment.isEmpty())
        args << QStringLiteral("--attach") << m.attachment;
    if (!m.to.trimmed().isEmpty())
        args << m.to.trimmed();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(command, args);
    if (!process.waitForStarted(kWaitMs)) {
        if (why)
            *why = QStringLiteral("The mail program could not be started.");
        return MailResult::Failed;
    }
    if (!process.waitForFinished(kWaitMs)) {
        // The short second wait lets the killed process be collected before the QProcess object
        // goes.
        process.kill();
        process.waitForFinished(1000);
        if (why)
            *why = QStringLiteral("The mail program did not answer.");
        return MailResult::Failed;
    }
    // The exit status is checked first because an exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("The mail program reported an error (%1).").arg(process.exitCode());
        return MailResult::Failed;
    }
    return MailResult::Sent;
}

QByteArray MailLauncher::draftText(const MailMessage& m, const QByteArray& attachment) {
    // Body and attachment are both base64, which has no hyphen, so this boundary cannot occur
    // inside a part.
    const QByteArray boundary = "tallyfold-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out;
    const auto header = [&out](const char* name, const QString& value) {
        if (!value.trimmed().isEmpty())
            out += QByteArray(name) + ": " + headerText(value.trimmed()) + "\r\n";
    };
    header("From", m.from);
    header("To", m.to);
    header("Cc", m.cc);
    header("Subject", m.subject);
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "X-Unsent: 1\r\nMIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(m.body.toUtf8());
    // The path decides, not the bytes: an empty file still gets its own part. The name is
    // percent-encoded UTF-8, so "März 1.pdf" is written as M%C3%A4rz%201.pdf.
    if (!m.attachment.isEmpty()) {
        const QByteArray name = QFileInfo(m.attachment).fileName().toUtf8().toPercentEncoding();
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename*=UTF-8''" + name + "\r\n\r\n";
        out += base64Lines(attachment);
    }
    // The trailing hyphens mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

// Returns the path of the new draft, or an empty string with the reason in why.
QString MailLauncher::saveDraft(const MailMessage& m, const QString& folder, QString* why) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return QString();
    };
    const QString refused = refusal(m);
    if (!refused.isEmpty())
        return fail(refused);
    QDir dir(folder);
    if (folder.isEmpty() || (!dir.exists() && !QDir().mkpath(folder)))
        return fail(QStringLiteral("The drafts folder could not be made."));
    // Applied to a folder that already existed as well as to a new one.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Read before any draft file is made, so an unreadable attachment leaves nothing behind.
    QByteArray attachment;
    if (!m.attachment.isEmpty()) {
        QFile in(m.attachment);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The attachment \"%1\" could not be read.").arg(m.attachment));
        attachment = in.readAll();
    }
    // A slash in the subject would otherwise point into another folder: "Re: Q1/Q2" gives "Re-
    // Q1-Q2.eml", then "Re- Q1-Q2 #1.eml" if that is taken.
    QString base = m.subject.trimmed().isEmpty() ? QStringLiteral("Draft") : m.subject.trimmed();
    for (QChar c : {QChar('/'), QChar('\\'), QChar(':'), QChar('"')})
        base.replace(c, QLatin1Char('-'));
    for (int i = 0; i < 300; ++i) {
        const QString name =
            i == 0 ? base + QStringLiteral(".eml") : QStringLiteral("%1 #%2.eml").arg(base).arg(i);
        QFile file(dir.filePath(name));
        // NewOnly makes the open fail on an existing file, so an earlier draft is not overwritten.
        // A failure with no file there has another cause, which further names would not cure, so
        // the loop ends.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!file.exists())
                break;
            continue;
        }
        // Narrowed while the file is still empty, before any mail text goes in.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray text = draftText(m, attachment);
        // QFile buffers writes, so a full disk may show only at the flush. On failure the partial
        // file is removed.
        if (file.write(text) != text.size() || !file.flush()) {
            file.close();
            file.remove();
            return fail(QStringLiteral("The draft could not be written."));
        }
        return file.fileName();
    }
    return fail(QStringLiteral("The draft file could not be made in %1.").arg(folder));
}

} // namespace platform
