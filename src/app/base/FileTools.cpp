/*
 * Copies folder trees, packs and unpacks zip archives through libzip, runs tools and cleans file
 * names. The file operations return false at the first failure and put the reason in the optional
 * error string. An open archive is owned by ZipPtr, whose deleter discards it, so an early return
 * writes no archive; only a successful zip_close does. Unix modes are stored by doZip and read
 * back by doUnZip through zipEntryMode. Unpacking makes two passes, first checking all entries and
 * then writing them, with a list of what to remove on failure.
 */
#include "app/base/FileTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <zip.h>

#include <sys/stat.h>

#include <memory>

namespace FileTools {

namespace {

void setError(QString* out, const QString& text) {
    if (out)
        *out = text;
}

// Copies one entry without a folder's contents. The link test comes first because isDir answers
// for a link's target, and a linked folder would otherwise be made as a real one.
bool copyOne(const QFileInfo& from, const QString& to, QString* error) {
    if (from.isSymLink()) {
        if (!QFile::link(from.symLinkTarget(), to)) {
            setError(error, QStringLiteral("The link \"%1\" could not be copied.").arg(from.filePath()));
            return false;
        }
        return true;
    }
    if (from.isDir()) {
        // mkdir makes a single level, so the parent must have been copied already.
        if (!QDir().mkdir(to)) {
            setError(error, QStringLiteral("The folder \"%1\" could not be made.").arg(to));
            return false;
        }
    } else if (!QFile::copy(from.filePath(), to)) {
        setError(error, QStringLiteral("\"%1\" could not be copied to \"%2\".").arg(from.filePath(), to));
        return false;
    }
    // A folder made by mkdir does not take over the source's permission bits, so they are set
    // here.
    QFile::setPermissions(to, QFile::permissions(from.filePath()));
    return true;
}

// zip_discard frees the archive and drops its pending changes, unlike zip_close, which writes
// them.
struct ZipCloser {
    void operator()(zip_t* archive) const {
        if (archive)
            zip_discard(archive);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// When zip_open fails there is no archive to ask, only a code. The temporary error object owns its
// text, so the text is copied before zip_error_fini.
QString zipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString archiveError(zip_t* archive) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// True when the entry name stays inside the folder it is unpacked into.
bool safeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    // Whole parts are compared: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

mode_t zipEntryMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return 0;
    // The Unix mode sits in the upper 16 bits: 0x81A40000 gives octal 0100644, a regular file with
    // mode 0644.
    return mode_t(attributes >> 16);
}

bool doCopy(const QString& source, const QString& dest, QString* error) {
    const QFileInfo root(source);
    // exists() follows links and is false for a broken one; the second test lets such a link be
    // copied too.
    if (!root.exists() && !root.isSymLink()) {
        setError(error, QStringLiteral("\"%1\" does not exist.").arg(source));
        return false;
    }
    if (QFileInfo::exists(dest)) {
        setError(error, QStringLiteral("\"%1\" already exists.").arg(dest));
        return false;
    }
    if (!copyOne(root, dest, error))
        return false;
    if (!root.isDir() || root.isSymLink())
        return true;
    // The iterator lists links but does not enter linked folders, so a link cannot lead the copy
    // out of the source or round in a circle.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // The path below the source is repeated below the destination: for source /a and
        // destination /b, /a/x/y.txt goes to /b/x/y.txt.
        if (!copyOne(entry, QDir(dest).filePath(QDir(source).relativeFilePath(entry.filePath())), error))
            return false;
    }
    return true;
}

bool doZip(const QString& source, const QString& dest, QString* error) {
    const QFileInfo root(source);
    if (!root.exists()) {
        setError(error, QStringLiteral("\"%1\" does not exist.").arg(source));
        return false;
    }
    int code = 0;
    // ZIP_TRUNCATE ignores the contents of an archive already at the destination.
    ZipPtr archive(zip_open(QFile::encodeName(dest).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        setError(error, QStringLiteral("The archive \"%1\" could not be made: %2").arg(dest, zipError(code)));
        return false;
    }
    auto addFile = [&](const QString& path, const QString& name) {
        // Start 0 and length -1 mean the whole file. libzip reads it only in zip_close, so the
        // file must still be there then.
        zip_source_t* data = zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, -1);
        if (!data)
            return false;
        const zip_int64_t index =
            zip_file_add(archive.get(), name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        // The archive takes ownership of the source only when the add succeeds; after a failure it
        // must be freed here.
        if (index < 0) {
            zip_source_free(data);
            return false;
        }
        struct stat st {};
        // Shifted to the place where zipEntryMode looks for it. If stat fails, the entry is kept
        // without a mode.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(st.st_mode) << 16);
        return true;
    };
    bool ok = true;
    if (root.isFile()) {
        ok = addFile(source, root.fileName());
    } else {
        // Names are relative to the source, so the folder's own name is not in the archive.
        // Folders get entries of their own, which keeps empty ones.
        QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (ok && it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            // Must come before the tests below, since isDir and isFile describe a link's target.
            if (entry.isSymLink())
                continue;
            const QString name = QDir(source).relativeFilePath(entry.filePath());
            if (entry.isDir())
                ok = zip_dir_add(archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
            else if (entry.isFile())
                ok = addFile(entry.filePath(), name);
        }
    }
    if (!ok) {
        setError(error, QStringLiteral("The archive \"%1\" could not be made: %2")
                            .arg(dest, archiveError(archive.get())));
        return false;
    }
    // The files are read and the archive is written here. On failure the handle stays valid, so
    // its error can be read and ZipPtr discards it.
    if (zip_close(archive.get()) != 0) {
        setError(error, QStringLiteral("The archive \"%1\" could not be written: %2")
                            .arg(dest, archiveError(archive.get())));
        return false;
    }
    // A successful zip_close has already freed the handle; without the release the deleter would
    // free it again.
    archive.release();
    return true;
}

bool doUnZip(const QString& source, const QString& dest, QString* error, int64_t maxBytes) {
    int code = 0;
    ZipPtr archive(zip_open(QFile::encodeName(source).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        setError(
            error,
            QStringLiteral("\"%1\" is not a zip archive that can be read: %2").arg(source, zipError(code)));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Every entry is checked before anything is written.
    int64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // The valid bits tell which fields libzip filled in, so the name is used only when its bit
        // is set.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, QStringLiteral("An entry of \"%1\" cannot be read.").arg(source));
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!safeEntryName(name)) {
            setError(error, QStringLiteral(
                                "\"%1\" holds an entry outside its folder (\"%2\"); nothing was unpacked.")
                                .arg(source, name));
            return false;
        }
        if (S_ISLNK(zipEntryMode(archive.get(), zip_uint64_t(i)))) {
            setError(error,
                     QStringLiteral("\"%1\" holds a link (\"%2\"); nothing was unpacked.").arg(source, name));
            return false;
        }
        // An entry without a declared size counts as 0 here; its bytes are counted while
        // unpacking.
        declared += (st.valid & ZIP_STAT_SIZE) ? int64_t(st.size) : 0;
        if (declared > maxBytes) {
            setError(error, QStringLiteral("\"%1\" unpacks to more than %2 bytes; nothing was unpacked.")
                                .arg(source, QString::number(maxBytes)));
            return false;
        }
    }
    if (!QDir().mkpath(dest)) {
        setError(error, QStringLiteral("The folder \"%1\" could not be made.").arg(dest));
        return false;
    }
    QStringList written;
    auto fail = [&](const QString& text) {
        // Newest first, so files go before the folder that holds them, as rmdir removes only empty
        // folders. The lambda returns false so that callers can return its result directly.
        for (auto it = written.crbegin(); it != written.crend(); ++it)
            QFileInfo(*it).isDir() ? QDir().rmdir(*it) : QFile::remove(*it);
        setError(error, text);
        return false;
    };
    // canonicalPath is empty for a missing folder, so this must follow the mkpath above.
    const QString base = QDir(dest).canonicalPath();
    int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name);
        // cleanPath drops a trailing slash, so "sub/" becomes base/sub; the folder test below
        // therefore looks at the name instead.
        const QString target = QDir::cleanPath(base + QLatin1Char('/') + name);
        const QString parent = QFileInfo(target).path();
        // A link already in the folder must not lead the entry elsewhere.
        if (!QDir().mkpath(parent) || !QDir(parent).canonicalPath().startsWith(base))
            return fail(QStringLiteral("The entry \"%1\" cannot be unpacked into \"%2\".").arg(name, dest));
        if (name.endsWith(QLatin1Char('/'))) {
            // A folder that was there before is accepted but not listed, so a later failure does
            // not try to remove it.
            if (!QFileInfo(target).isDir()) {
                if (!QDir().mkdir(target))
                    return fail(QStringLiteral("The folder \"%1\" could not be made.").arg(target));
                written << target;
            }
            continue;
        }
        // The second test catches a broken link, for which exists() is false.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            return fail(QStringLiteral("\"%1\" already exists.").arg(target));
        zip_file_t* in = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!in)
            return fail(
                QStringLiteral("The entry \"%1\" cannot be read: %2").arg(name, archiveError(archive.get())));
        // QSaveFile writes to a temporary file and renames it in commit, so a half-written entry
        // does not appear under the target name.
        QSaveFile out(target);
        bool ok = out.open(QIODevice::WriteOnly);
        char buffer[64 * 1024];
        while (ok) {
            const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // The sizes an archive declares are not trusted: the bytes are counted as they come.
            total += n;
            // The total runs across all entries and is tested before the write. With a limit of
            // 100, three entries of 40 bytes fail on the third, at 120.
            if (total > maxBytes || out.write(buffer, n) != n)
                ok = false;
        }
        zip_fclose(in);
        if (!ok || !out.commit()) {
            out.cancelWriting();
            return fail(total > maxBytes
                            ? QStringLiteral("\"%1\" unpacks to more than %2 bytes.")
                                  .arg(source, QString::number(maxBytes))
                            : QStringLiteral("The entry \"%1\" could not be unpacked.").arg(name));
        }
        // Listed only after the commit, when the file really exists under this name.
        written << target;
        // The mask keeps only the nine permission bits: 0104755 becomes 0755, without the
        // set-user-ID bit. A result of 0 leaves the file's mode alone.
        if (const mode_t mode = zipEntryMode(archive.get(), zip_uint64_t(i)) & 0777)
            ::chmod(QFile::encodeName(target).constData(), mode);
    }
    return true;
}

QString runCommand(const QString& tool, const QStringList& arguments, int* exitStatus) {
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setProcessEnvironment(QProcessEnvironment());
    process.setWorkingDirectory(QDir::homePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        if (exitStatus)
            *exitStatus = -1;
        return QString();
    }
    // Closes the tool's standard input, so a tool that reads it sees the end instead of waiting.
    process.closeWriteChannel();
    QByteArray output;
    // Blocks the calling thread without a time limit until the output ends. Reading along the way
    // gathers the output while the tool still runs.
    while (process.waitForReadyRead(-1) || process.bytesAvailable() > 0)
        output += process.readAll();
    process.waitForFinished(-1);
    output += process.readAll();
    if (exitStatus)
        *exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLatin1(output);
}

// ".. A/B" first becomes ".. A-B" and then "A-B". A name of only dots and spaces comes out empty,
// so callers must expect that.
QString cleanFileName(const QString& name) {
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            clean += QLatin1Char('-');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    }
    // Done on the cleaned text, because removing a control character can bring a dot to the front.
    qsizetype start = 0;
    while (start < clean.size() && (clean[start] == QLatin1Char('.') || clean[start].isSpace()))
        ++start;
    return clean.mid(start).trimmed();
}

} // namespace FileTools
