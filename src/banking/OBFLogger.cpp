/*
 * Appends diagnostic text to three log files, which are opened on the first entry and held in
 * m_files until closed. A message goes from its public method through cleanStringForLog, gets a
 * time stamp, becomes UTF-8 and ends in write, which opens the files when its slot is empty.
 * Oversized files are cut only during opening, before the append handle exists.
 */
#include "banking/OBFLogger.h"

#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 kClipAbove = 500000;
constexpr qint64 kKeep = 250000;
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString now() {
    // The sign is written apart from the absolute offset: -12600 seconds gives 210 minutes,
    // printed as -0330.
    const QDateTime local = QDateTime::currentDateTime();
    const int offset = local.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray stamped(const QString& message) {
    return (QStringLiteral("\r\r\tDate And Time:>>>>>> %1\r").arg(now()) +
            OBFLogger::cleanStringForLog(message))
        .toUtf8();
}

} // namespace

OBFLogger& OBFLogger::sharedInstance() {
    static OBFLogger logger;
    return logger;
}

QString OBFLogger::logsFolder() {
    return QFileInfo(DebugLogPath()).absolutePath();
}

void OBFLogger::DCLog(const QString& message) {
    // Read at each call, so a changed setting counts from the next entry.
    if (UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("TFDoLogOFX")).toInt() == 0)
        return;
    write(OFX, stamped(message));
}

void OBFLogger::ConnLog(const QString& message) {
    write(Conn, (now() + cleanStringForLog(message) + QLatin1Char('\r')).toUtf8());
}

void OBFLogger::httpLog(const QString& message) {
    write(HTTP, stamped(message));
}

QString OBFLogger::cleanStringForLog(const QString& text) {
    static const std::pair<const char*, const char*> masks[] = {
        {"<USERID>", "XXXX\n"},      {"<USERPASS>", "XXXXXX\n"}, {"<ACCTID>", "XXXX\n"},
        {"<NEWUSERPASS>", "XXXX\n"}, {"<USERKEY>", "XXXX\n"},    {"<ACCESSKEY>", "XXXX\n"},
        {"<AUTHTOKEN>", "XXXX\n"},   {"<MFAPHRASEA>", "XXXX\n"}};
    QString out = text;
    for (const auto& [tag, mask] : masks)
        out = replaceTaggedData(QString::fromLatin1(tag), QString::fromLatin1(mask), out);
    return out;
}

QString OBFLogger::replaceTaggedData(const QString& tag, const QString& mask, const QString& text) {
    QString out;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(tag, from, Qt::CaseInsensitive)) >= 0;) {
        const qsizetype valueStart = at + tag.size();
        out += QStringView(text).mid(from, valueStart - from);
        out += mask;
        // With "<ACCTID>12345</ACCTID>" the value starts at 8 and the next "<" is at 13, so the
        // result is the tag, the mask, then "</ACCTID>". Without a later "<" the whole rest is
        // masked.
        const qsizetype next = text.indexOf(QLatin1Char('<'), valueStart);
        from = next < 0 ? text.size() : next;
    }
    out += QStringView(text).mid(from);
    return out;
}

void OBFLogger::clipLogSize(const QString& path) {
    QFile file(path);
    const qint64 size = file.size();
    if (size <= kClipAbove || !file.open(QIODevice::ReadWrite))
        return;
    // Of 600,000 bytes, the 250,000 from offset 350,000 are copied to the front. The resize comes
    // last, because until then the tail still stands at its old place as well.
    if (!file.seek(size - kKeep))
        return;
    const QByteArray tail = file.read(kKeep);
    if (tail.size() != kKeep || !file.seek(0) || file.write(tail) != kKeep)
        return;
    file.resize(kKeep);
}

void OBFLogger::reopenLogFile() {
    closeLogFiles();
    const QString folder = logsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // Same order as the Log enum, whose values index m_files.
    const char* names[] = {kOFXLogName, kConnLogName, kHTTPLogName};
    for (size_t i = 0; i < m_files.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(names[i]);
        auto file = std::make_unique<QFile>(path);
        if (file->exists())
            clipLogSize(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append, kPrivate))
            continue;
        // The permissions given to open apply only to a file it creates; this covers one that
        // already existed.
        file->setPermissions(kPrivate);
        m_files[i] = std::move(file);
    }
}

void OBFLogger::closeLogFiles() {
    for (auto& file : m_files)
        file.reset();
}

void OBFLogger::write(Log log, const QByteArray& bytes) {
    // One empty slot closes and reopens all three files. If its file cannot be opened the entry is
    // dropped, and the next entry tries again.
    if (!m_files[log])
        reopenLogFile();
    if (m_files[log]) {
        m_files[log]->write(bytes);
        m_files[log]->flush();
    }
}
