// Feeds arbitrary bytes straight to the salvage as the rebuild reaches it, past the open's checks: the
// bytes are written as a company file and its pages read into a new file beside it. The damaged file stays
// as it was; a salvage that fails says why and leaves no file; one that succeeds leaves its file. The open's
// check of the same pages finds sound only what SQLite's checks find sound.

#include "FuzzSupport.h"

#include "app/document/TFCompanyFileDoc.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/OpenCheck.h"
#include "store/Store.h"
#include "store/salvage/Salvage.h"
#include "store/salvage/SalvageValues.h"
#include "store/salvage/TreeCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

void removeWithJournals(const QString& path) {
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(side));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    if (!model)
        return 0;
    const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/Company.tf2012");
    const QString copy = path + QStringLiteral(".salvaged");
    removeWithJournals(path);
    removeWithJournals(copy);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            __builtin_trap();
    }

    store::SalvageReport report;
    store::Error why;
    const bool salvaged = store::salvageStoreFile(
        path, copy, *model, TFCompanyFileDoc::storeOptionsForPath(path).configuration, &report, &why);
    if (!salvaged && !why.isSet())
        __builtin_trap(); // a failed salvage says why
    if (salvaged != QFileInfo::exists(copy) || QFileInfo::exists(copy + QStringLiteral("-journal")))
        __builtin_trap(); // a failed salvage leaves nothing, a finished one its file
    if (salvaged)
        (void)report.lostSentence();
    // Verify's value check reads the same untrusted pages, through SQLite's view of the file's tables.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
        std::vector<store::UnheldRow> unheld;
        qint64 count = 0;
        (void)store::findUnheldRows(
            path, db, *model, TFCompanyFileDoc::storeOptionsForPath(path).configuration, [] { return false; },
            20, &unheld, &count);
        if (unheld.size() > 20 || count < qint64(unheld.size()))
            __builtin_trap(); // no more rows than asked for, and every one counted
    }
    sqlite3_close(db);
    // The check of the pages calls nothing sound that SQLite's own checks call damaged, and Verify's check
    // nothing that SQLite's integrity check does.
    const auto never = [] { return false; };
    store::Error e;
    if (store::pagefile::checkTrees(path, 2, never).verdict == store::pagefile::TreeCheckAnswer::Sound &&
        !store::checkFileForOpenBySqlite(path, never, &e) && e.code == store::codes::FileDamaged)
        __builtin_trap();
    if (store::checkFileForVerify(path, never, &e) && !store::Store::checkWholeFile(path, never, &e) &&
        e.code == store::codes::FileDamaged)
        __builtin_trap();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
        __builtin_trap(); // the damaged file is only read
    return 0;
}
