/*
 * Carries out one directory update from start to end: RunDirectoryUpdate copies the present files
 * aside, fetches the archive into memory, stores it in the backups folder, unpacks it into a
 * temporary folder and renames the two files into place. Unpacking goes through the archive twice,
 * so that no byte is extracted before all entries have passed their checks. Helpers report trouble
 * through fail or an empty result, and RunDirectoryUpdate turns that into a log line or a return
 * of -1. The download blocks its caller in a local event loop, so a Qt application object must
 * exist by then.
 */
#include "helpers/DirectoryUpdater.h"

#include "app/base/FileTools.h"
#include "app/base/LocalizedStrings.h"
#include "banking/FidirModel.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "helpers/BackupImage.h"
#include "helpers/OnlineDisk.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace helpers {

namespace {

constexpr char kAddressKey[] = "kTFFIDirURL";
// A small file may inflate far; past a mebibyte no more than this ratio.
constexpr qint64 kRatioFloorBytes = 1024 * 1024;
constexpr qint64 kMaxRatio = 200;

void log(const QString& text) {
    ConsoleLog(text);
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Lets a check set its message and leave in one return statement; a null error just drops the
// text.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The name the entry is taken under, or empty when it is not one of the two.
QString wantedName(const QString& name) {
    // The match ignores case but the constant's own spelling is returned, so the unpacked files
    // have fixed names and two entries that differ only in case count as the same file.
    for (const char* wanted : {kFIDirFileName, kFIBluePrintFileName})
        if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(wanted);
    return {};
}

// NewOnly refuses a file that already exists, which is why the target folder must be empty. A
// failure part way leaves a partial file behind; UnpackDirectoryArchive removes it.
bool extract(zip_t* archive, zip_uint64_t index, const zip_stat_t& st, const QString& path, QString* error) {
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive, index, 0));
    QFile out(path);
    if (!in || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("an entry could not be read or written"));
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
        if (got < 0)
            return fail(error, QStringLiteral("an entry is damaged"));
        if (got == 0)
            break;
        total += got;
        // The stated size is not trusted: the bytes read count.
        if (total > kMaxDirectoryFileBytes || total > qint64(st.size))
            return fail(error, QStringLiteral("an entry inflates past its bounds"));
        if (out.write(buffer.data(), got) != got)
            return fail(error, QStringLiteral("an entry could not be written"));
    }
    if (total != qint64(st.size))
        return fail(error, QStringLiteral("an entry is shorter than it says"));
    return true;
}

// Runs on every entry, also those that wantedName will pass over: an extra plain file is merely
// skipped, but one folder entry refuses the whole archive. On success st stays filled for the
// extraction.
bool checkEntry(zip_t* archive, zip_uint64_t index, zip_stat_t* st, QString* error) {
    // libzip sets a field of the stat only when its valid bit says so, so the bits must be tested
    // before name, size or comp_size is read.
    if (zip_stat_index(archive, index, 0, st) != 0 || !(st->valid & ZIP_STAT_NAME) ||
        !(st->valid & ZIP_STAT_SIZE) || !(st->valid & ZIP_STAT_COMP_SIZE))
        return fail(error, QStringLiteral("an entry cannot be read"));
    const QString name = QString::fromUtf8(st->name);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !IsPlainFileName(name))
        return fail(error, QStringLiteral("the archive holds a folder or a path"));
    const mode_t mode = FileTools::zipEntryMode(archive, index);
    // A mode of 0 passes; any other mode must be that of a regular file, so a symbolic link
    // (0120777) is refused.
    if (mode != 0 && !S_ISREG(mode))
        return fail(error, QStringLiteral("the archive holds a link or a special file"));
    if ((st->valid & ZIP_STAT_ENCRYPTION_METHOD) && st->encryption_method != ZIP_EM_NONE)
        return fail(error, QStringLiteral("the archive holds an encrypted entry"));
    if (qint64(st->size) > kMaxDirectoryFileBytes)
        return fail(error, QStringLiteral("an entry is too large"));
    // For a stated 10 MiB (10,485,760 bytes) the entry needs at least 52,429 compressed bytes: 200
    // times that is 10,485,800, while 52,428 gives 10,485,600 and is refused. The max keeps a
    // compressed size of 0 from making the limit 0.
    if (qint64(st->size) > kRatioFloorBytes &&
        qint64(st->size) > kMaxRatio * std::max<qint64>(1, qint64(st->comp_size)))
        return fail(error, QStringLiteral("an entry inflates too far"));
    return true;
}

bool unpackInto(const QString& archivePath, const QString& folder, QString* error) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return fail(error, QStringLiteral("the download is no zip archive"));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<std::pair<zip_uint64_t, zip_stat_t>> taken;
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (!checkEntry(archive.get(), zip_uint64_t(i), &st, error))
            return false;
        const QString wanted = wantedName(QString::fromUtf8(st.name));
        if (wanted.isEmpty())
            continue;
        // Duplicates are refused here, so a count of two names after the loop means one of each.
        if (names.contains(wanted))
            return fail(error, QStringLiteral("the archive holds a file twice"));
        names << wanted;
        // The stat's name points into memory owned by the archive, so this list must not outlive
        // it.
        taken.emplace_back(zip_uint64_t(i), st);
    }
    if (names.size() != 2)
        return fail(error, QStringLiteral("the archive lacks one of the directory files"));
    // Second pass: it begins only when the whole archive has been checked and both files are known
    // to be there.
    for (const auto& [index, st] : taken)
        if (!extract(archive.get(), index, st, QDir(folder).filePath(wantedName(QString::fromUtf8(st.name))),
                     error))
            return false;
    return true;
}

// A copy of the live file beside the others of the last run; the live file stays.
void copyAside(const QString& from, const QString& to) {
    // Also covers the empty path that bluePrintIn gives when there is no blueprint; an earlier
    // backup then stays as it is.
    if (!QFileInfo(from).isFile())
        return;
    // QFile::copy does not overwrite, so the earlier backup has to go first. A failed copy is
    // logged and the run goes on.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        log(QStringLiteral("Bankdirsync could not copy %1 aside.").arg(from));
}

// QDir name filters ignore case by default, so this finds the blueprint under any capitalization
// and returns the name as it is on disk.
QString bluePrintIn(const QString& folder) {
    const QStringList found = QDir(folder).entryList({QLatin1String(kFIBluePrintFileName)}, QDir::Files);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
}

std::optional<QByteArray> download(const QUrl& address) {
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(DirectoryTimeoutMs());
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QByteArray data;
    bool tooLong = false;
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
        data += reply->readAll();
        if (data.size() > kMaxDirectoryArchiveBytes) {
            tooLong = true;
            // Aborting makes the reply emit finished, which ends the wait below; the bytes
            // gathered so far are dropped with the nullopt.
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If finished had already been emitted, nothing would quit the loop, hence the test before
    // entering it.
    if (!reply->isFinished())
        loop.exec();
    if (!tooLong)
        data += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLong || reply->error() != QNetworkReply::NoError || status != 200) {
        log(QStringLiteral("Fidir download error = %1")
                .arg(tooLong  ? QStringLiteral("the archive is larger than 64 MiB")
                     : status ? QStringLiteral("HTTP status %1").arg(status)
                              : reply->errorString()));
        return std::nullopt;
    }
    return data;
}

} // namespace

int& DirectoryTimeoutMs() {
    static int ms = 60000;
    return ms;
}

QUrl DirectoryAddress(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        // An argument that is not allowed is passed over without a message, and the setting is
        // tried next.
        const QUrl given(arguments.front(), QUrl::StrictMode);
        if (IsAllowedDiskAddress(given))
            return given;
    }
    // The user's setting wins; the localized strings supply the default under the same key.
    QString set = UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kAddressKey));
    if (set.isEmpty())
        set = LoadLocalizedStrings().value(QString::fromLatin1(kAddressKey));
    const QUrl address(set, QUrl::StrictMode);
    return IsAllowedDiskAddress(address) ? address : QUrl();
}

bool UnpackDirectoryArchive(const QString& archive, const QString& folder, QString* error) {
    if (unpackInto(archive, folder, error))
        return true;
    // One file may be complete and the other partial or absent when unpacking fails, so both names
    // are removed.
    for (const char* name : {kFIDirFileName, kFIBluePrintFileName})
        QFile::remove(QDir(folder).filePath(QString::fromLatin1(name)));
    return false;
}

int RunDirectoryUpdate(const QUrl& address, const QString& programFolder) {
    const QDir program(programFolder);
    const QString backups = program.filePath(QString::fromLatin1(kDirectoryBackupsFolder));
    const QString downloads = program.filePath(QString::fromLatin1(kFIDirDownloadFolderName));
    QDir().mkpath(backups);
    // The copies are made before the address is tested, so a run that ends for want of an address
    // has refreshed them too.
    copyAside(QDir(downloads).filePath(QString::fromLatin1(kFIDirFileName)),
              QDir(backups).filePath(QString::fromLatin1(kDirectoryListBackup)));
    copyAside(bluePrintIn(downloads), QDir(backups).filePath(QString::fromLatin1(kDirectoryBluePrintBackup)));
    if (!address.isValid()) {
        log(QStringLiteral("Fidir download error = no usable directory address"));
        return -1;
    }
    const std::optional<QByteArray> data = download(address);
    if (!data)
        return -1;
    const QString archive = QDir(backups).filePath(QString::fromLatin1(kDirectoryArchiveName));
    // QSaveFile writes to a temporary file and replaces the old archive only on commit, so a
    // failed write keeps the previous one.
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly) || out.write(*data) != data->size() || !out.commit()) {
        log(QStringLiteral("Bankdirsync could not store the directory archive."));
        return -1;
    }
    if (!QDir().mkpath(downloads))
        return -1;
    // Created inside the program folder because rename cannot cross file systems. The folder and
    // what is left in it are deleted when the function returns.
    QTemporaryDir unpacked(program.filePath(QStringLiteral("Downloads-XXXXXX")));
    QString error;
    // With an invalid temporary folder the unpacking is not tried and error stays empty, which
    // picks the fallback text below.
    if (!unpacked.isValid() || !UnpackDirectoryArchive(archive, unpacked.path(), &error)) {
        log(QStringLiteral("Unzip result = %1")
                .arg(error.isEmpty() ? QStringLiteral("no folder to unpack into") : error));
        return -1;
    }
    // Looked up before the renames: afterwards the folder can hold both the old spelling and the
    // new one, and the lookup could return either.
    const QString oldBluePrint = bluePrintIn(downloads);
    for (const char* name : {kFIDirFileName, kFIBluePrintFileName}) {
        const QString to = QDir(downloads).filePath(QString::fromLatin1(name));
        if (std::rename(
                QFile::encodeName(QDir(unpacked.path()).filePath(QString::fromLatin1(name))).constData(),
                QFile::encodeName(to).constData()) != 0) {
            log(QStringLiteral("Bankdirsync could not move %1 into place.").arg(QString::fromLatin1(name)));
            return -1;
        }
    }
    // One blueprint file only, whatever the case of the old one's name.
    if (!oldBluePrint.isEmpty() && QFileInfo(oldBluePrint).fileName() != QLatin1String(kFIBluePrintFileName))
        QFile::remove(oldBluePrint);
    return 0;
}

} // namespace helpers
