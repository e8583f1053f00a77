#pragma once
// The rows of a damaged store file that SQLite can still read, copied into a new file of the store's own
// layout. A table with a damaged page loses only the rows on that page: its rows are read in key order,
// and at a damaged page the read starts again past it. Keys and the key counters are carried as they are;
// an index that does not match its table is made anew. The damaged file is only read.

#include "store/StoreValues.h"

#include <QList>
#include <QString>

#include <vector>

namespace store {

class Model;

// What one table could not give.
struct SalvageLoss {
    QString entity;                   // the model's entity, or the table's name for a table it has none of
    qint64 rows = 0;                  // rows lost; -1 when no index of the table could count them
    QList<qint64> transactionNumbers; // of the transactions lost, where an index still holds them
};

struct SalvageReport {
    std::vector<SalvageLoss> losses; // tables that lost rows, in the order they were copied
    qint64 rowsCopied = 0;
    // The losses for the user: "3 transactions (numbers 12, 13, 14), 2 names"; empty when nothing was lost.
    QString lostText() const;
    // The same as a sentence: what the damaged pages took, or that every record could be read.
    QString lostSentence() const;
};

// Writes `target` (which must not exist) from the readable rows of `damaged`, in the tables of the model's
// configuration. False with the error when the file gives no store at all (no metadata, no table list) or
// the new file cannot be written; `target` is then removed.
bool salvageStoreFile(const QString& damaged, const QString& target, const Model& model,
                      const QString& configuration, SalvageReport* report, Error* error);

// The name the damaged file keeps beside its salvaged copy: "Acme (damaged).tf2012", numbered when taken.
QString damagedFileName(const QString& path);

} // namespace store
