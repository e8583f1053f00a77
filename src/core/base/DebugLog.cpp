/*
 * Appends diagnostic text to a log file that stays open only while a counter of opens is above 0,
 * and sends other text to a replaceable console. A log write raises the counter through
 * DebugInternalOpen, writes, and lowers it again with DebugClose, so a lone write opens and closes
 * the file by itself, while writes inside a DebugOpen/DebugClose pair find it still open. When the
 * file cannot be opened, the text is dropped and the caller is not told.
 */
#include "core/base/DebugLog.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FILE* debugFile = nullptr;
// Counts DebugOpen calls as well as real openings, so it can be above 0 while debugFile is still
// null.
uint16_t debugFileOpenCount = 0;
bool debugFileDateStamped = false;
char _SZToday[48] = "";
char _SZTime[40] = "";
QString gLogsFolder;
ConsoleSink gConsole;

// Today as the short date text. A day the packed date cannot hold (after 2099) is still written, in the
// same order, so that the log keeps its dates.
void shortDateText(const QDate& date, char* out, std::size_t size) {
    DateToString(out, size, DateFromQDate(date));
    if (out[0] || !date.isValid())
        return;
    // In month-first order 5 March 2104 becomes "03/05/04": only the last two digits of the year
    // are kept.
    const bool monthFirst = IsMonthFirstShortDate();
    std::snprintf(out, size, "%02d/%02d/%02d", monthFirst ? date.month() : date.day(),
                  monthFirst ? date.day() : date.month(), date.year() % 100);
}

// Makes every missing folder of the path, private to the user.
bool makePrivatePath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QString sofar;
    const QStringList parts = clean.split(QLatin1Char('/'));
    // For "/a/b" the parts are "", "a" and "b", so sofar runs through "", "/a" and "/a/b"; the
    // empty first step names no folder and is skipped.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            sofar += QLatin1Char('/');
        sofar += parts[i];
        if (sofar.isEmpty())
            continue;
        const QByteArray p = QFile::encodeName(sofar);
        struct stat st {};
        if (::stat(p.constData(), &st) == 0)
            continue;
        // EEXIST is accepted because another process may make the folder between the stat and the
        // mkdir.
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // A plain file of that name also passes the loop, so the end result must be checked to be a
    // directory.
    struct stat st {};
    return ::stat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString logsFolder() {
    if (!gLogsFolder.isEmpty())
        return gLogsFolder;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/Logs");
}

// Opens the log, or counts one more open when it is open. Answers whether it is open.
bool DebugInternalOpen() {
    if (debugFile) {
        ++debugFileOpenCount;
        return true;
    }
    const QString folder = logsFolder();
    if (folder.isEmpty() || !makePrivatePath(folder))
        return false;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Tallyfold.log"));
    // O_APPEND puts each write at the current end of the file, even when another process appends
    // too. The mode 0600 counts only when the file is created here.
    int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    debugFile = ::fdopen(fd, "a+");
    if (!debugFile) {
        ::close(fd);
        return false;
    }
    // Counted before the header is written: should a call below log something itself, the count
    // goes from 1 to 2 and back to 1, and the file stays open.
    ++debugFileOpenCount;
    if (!debugFileDateStamped) {
        DebugSetDateTime();
        if (CompanyDocInfo* doc = AppServices::currentDocument())
            std::fprintf(debugFile, "\n\nTFW (%s) %s %s\n\n", doc->fileName().toUtf8().constData(), _SZToday,
                         _SZTime);
        else
            std::fprintf(debugFile, "\n\nTFW %s %s\n\n", _SZToday, _SZTime);
        debugFileDateStamped = true;
    }
    return true;
}

void writeText(const QByteArray& text) {
    if (DebugInternalOpen()) {
        std::fwrite(text.constData(), 1, std::size_t(text.size()), debugFile);
        DebugClose();
    }
}

// The formats of the string lists come from 32-bit programs, where "%ld" read an int.
QByteArray withoutLongModifier(const char* format) {
    QByteArray out;
    for (const char* p = format; *p; ++p) {
        out += *p;
        if (*p != '%')
            continue;
        ++p;
        while (*p && std::strchr("-+ #0123456789.*", *p))
            out += *p++;
        // "%-5ld" becomes "%-5d". Left alone, it would make vfprintf read a long, 8 bytes on
        // 64-bit Unix, where the caller passed an int. "%lld" keeps both letters.
        if (*p == 'l' && p[1] != 'l' && p[1] && std::strchr("diouxXc", p[1]))
            ++p;
        // A lone "%" at the end of the format is kept; the break stops the loop from stepping past
        // the terminator.
        if (!*p)
            break;
        // Copying the conversion character here also keeps the second "%" of "%%" from being taken
        // as the start of a new conversion.
        out += *p;
    }
    return out;
}
} // namespace

void DebugInit() {
    DebugSetDateTime();
}

void DebugSetDateTime() {
    const QDateTime now = AppServices::now();
    // A sample company can replace the date, but the time of day still comes from the clock.
    const QDate today = AppServices::sampleCompanyToday().value_or(now.date());
    shortDateText(today, _SZToday, sizeof _SZToday);
    const QTime t = now.time();
    std::snprintf(_SZTime, sizeof _SZTime, "%d:%02d:%02d", t.hour(), t.minute(), t.second());
}

void DebugOpen() {
    ++debugFileOpenCount;
}

void DebugClose() {
    // The count is unsigned, so an unmatched close at 0 would wrap it to 65535.
    if (debugFileOpenCount == 0)
        return;
    if (--debugFileOpenCount == 0 && debugFile) {
        std::fclose(debugFile);
        debugFile = nullptr;
        debugFileDateStamped = false;
    }
}

void DebugPrintf(const char* format, ...) {
    if (!format || !DebugInternalOpen())
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(debugFile, format, args);
    va_end(args);
    DebugClose();
}

void DebugPrint(const QString& text) {
    // The text goes in as an argument, so a "%" in it is not read as a conversion. Output stops at
    // an embedded zero character, unlike in DebugNSPrint.
    DebugPrintf("%s", text.toUtf8().constData());
}

void DebugNSPrint(const QString& text) {
    writeText(text.toUtf8());
}

void DebugRPrint(int16_t group, int32_t wideIndex, ...) {
    // Keeps the low 16 bits: -1 looks up index 65535, and that is also the number the message
    // below shows.
    const uint16_t index = uint16_t(wideIndex);
    const char* format = GetIndStringPtr(group, index);
    if (!format) {
        DebugPrintf("Unknown error resID (%d, %d)", group, index);
        return;
    }
    if (!DebugInternalOpen())
        return;
    const QByteArray fixed = withoutLongModifier(format);
    va_list args;
    va_start(args, wideIndex);
    std::vfprintf(debugFile, fixed.constData(), args);
    va_end(args);
    DebugClose();
}

QString DebugLogPath() {
    const QString folder = logsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Tallyfold.log");
}

void DebugSetLogsFolder(const QString& folder) {
    // A log that is already open stays in its old folder until the open count falls to 0.
    gLogsFolder = folder;
}

uint16_t DebugOpenCount() {
    return debugFileOpenCount;
}

void ConsoleLog(const QString& text) {
    if (gConsole) {
        gConsole(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

ConsoleSink SetConsoleSink(ConsoleSink sink) {
    ConsoleSink previous = std::move(gConsole);
    gConsole = std::move(sink);
    return previous;
}
