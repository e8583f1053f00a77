#pragma once
// The rows of a damaged store file, read from its pages and written into a new file of the store's own
// layout. Each table's tree is walked page by page and every page checked whole; a sound page's rows all
// come across, a damaged page's rows only where they read whole and the table's indexes vouch for them,
// as do a sound page's rows that an index disagrees with or whose overflow chain broke (cut where it did),
// and leaves a damaged tree no longer reaches are found by their rows where a page that failed may have
// pointed to them, as is every table when the file's list of tables cannot be read. Keys come across as
// they are, never one above the table's key counter; the indexes are made anew from the rows; the new file
// passes SQLite's integrity check. Where no index is left whole to count a table's loss, it is bounded by
// the keys of the pages that failed. The damaged file is only read, a page at a time as it is needed.

#include "store/StoreValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace store {

class Model;

// What one table could not give.
struct SalvageLoss {
    QString entity;                   // the model's entity, or the table's name for a table it has none of
    qint64 rows = 0;                  // rows lost; -1 when nothing could count them
    QList<qint64> transactionNumbers; // of the transactions lost, where an index still holds them
    // Where pages no whole index counts took rows (past the end of a file cut short, or damaged with a page
    // of each index), `rows` are those known lost and this the most there can be (never fewer than are
    // missing): the keys between the dividers that bound those pages; -1 when nothing bounds them, 0 when
    // `rows` is exact.
    qint64 rowsAtMost = 0;
    // Of the transactions lost, those an index gives as having no number: counted, not named, and not
    // among those of no known number.
    qint64 withoutNumber = 0;
};

// What one table kept from its damaged pages: rows whose every value reads as one the row may hold, and
// that its indexes vouch for, but that no check can vouch for whole.
struct SalvageKept {
    QString entity;
    QList<qint64> keys;               // in order
    QList<qint64> transactionNumbers; // of the transactions kept that have a number, in order
    QList<qint64> cut;                // the keys of those whose text was cut where the damage began, in order
};

// A key counter the damage wrote below its table's keys, set past them.
struct SalvageCounter {
    QString entity;
    qint64 was = 0; // as the damaged file had it
    qint64 now = 0; // in the new file
};

struct SalvageReport {
    std::vector<SalvageLoss> losses;      // tables that lost rows, in the order they were copied
    std::vector<SalvageCounter> counters; // key counters mended
    std::vector<SalvageKept> kept;        // tables that kept rows of damaged pages, in the same order
    qint64 rowsCopied = 0;
    quint32 pages = 0;        // the pages the file had
    quint32 pagesMissing = 0; // of them, those past the end of a file cut short
    // The losses for the user: "3 transactions (numbers 12, 13, 14), 2 names"; empty when nothing was lost.
    // With `mostKinds`, no numbers and at most that many kinds, then how many other kinds lost records.
    QString lostText(int mostKinds = 0) const;
    // The same as a sentence: that the file is cut short and how much of it is missing, what the damaged
    // or missing pages took, or that every record could be read; then what was kept from them as it read,
    // for the user to look at. Where much is lost, the backup comes first. `brief` gives the summary a
    // message shows first: the counts of a few kinds, without the transactions' numbers.
    QString lostSentence(bool brief = false) const;
    // For the log: every row kept from the damaged pages by its key; empty when none was.
    QString keptLog() const;
};

// Writes `target` (which must not exist) from the readable rows of `damaged`, in the tables of the model's
// configuration. False with the error when the file gives no store at all (no whole page, no metadata),
// the new file cannot be written or is not sound; `target` and its journal are then removed. True only
// once the new file passed Store::checkWholeFile: the caller need not check it again.
bool salvageStoreFile(const QString& damaged, const QString& target, const Model& model,
                      const QString& configuration, SalvageReport* report, Error* error);

// Whether `damaged` holds pages the salvage could read a row from: a database file's header, or one the
// damage wrote over a file of tree pages, and past the first page a leaf of a table with a row that reads.
bool storeFileHoldsPages(const QString& damaged);

// Whether `damaged` lost its end: it is not a whole number of pages long, or a tree points past its end. A
// header that counts more pages than the file holds is not enough: the count may be what the damage wrote.
bool storeFileCutShort(const QString& damaged);

// What the user calls the rows of an entity ("name", "transaction lines"), `rows` of them.
QString rowsCalled(const QString& entity, qint64 rows);

// The name the damaged file keeps beside its salvaged copy: "Acme (damaged).tf2012", numbered when taken.
QString damagedFileName(const QString& path);

// The name a salvage writes its copy under until the copy has passed its checks and is put in place: a
// hidden file beside `target` that no open takes for a company (".Acme (rebuilt).tf2012.salvage"). A file of
// that name is a copy a salvage was still writing when it ended.
QString salvageStagingName(const QString& target);
bool isSalvageStagingName(const QString& path);

// Test hook: runs on the new file's connection inside the savepoint of a table read whole, just before
// SQLite copies its records, with the table's name.
std::function<void(sqlite3* db, const QByteArray& table)>& salvageCopyHook();

// Why a salvage that failed gave no copy, for the user: "the disk is full", the write's own error, or
// empty when the copy was written and the damaged file gave none (restoring a backup is the way then).
QString salvageWriteFailure(const Error& error, const QString& damaged);

} // namespace store
