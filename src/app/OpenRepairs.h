#pragma once

// Repairs of the open that commit on their own: the stored card data, and the attributes a transaction
// header shares with its source line.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Context;
class Store;
class TFCoreDataAccess;
class TFCoreDataAccessHelper;
struct Error;
} // namespace store

// The stored card transactions and cards. Card data is never logged.
class MASManager {
public:
    // Charge amounts to the cent (older files kept them in single precision); the charged transaction's
    // record number as plain decimal text; no full card number left readable in a card transaction's
    // request or in a card's last digits. False with the error when the store could not be read.
    static bool fixUpTFCCTransInfoData(store::Context& context, store::Error* error = nullptr);
};

// Brings each header and its source line into step: the line takes the header's date (every line is
// recorded with it), the header takes the line's print, e-mail and active marks (the line is where
// the program keeps them), and a creation date or last editor that one of the two lacks comes from the
// other (a line's creation date from the header's time stamp when neither has one). One read of every
// source line with its header, then writes for the pairs out of step only, in groups: after each group
// `groupDone` (when given) hears how many pairs are done of how many out of step, and may commit what
// the groups changed so far (each group leaves every pair it touched in step); false from it stops the
// repair there. Groups hold at most groupSize pairs (500 at most). False with the error when the store
// could not be read, or when `groupDone` stopped it.
// With `onlyHeaders` (store keys of headers, ascending), only those headers' pairs are read.
bool CheckAndSyncMasterSourcTargAttributes(store::Context& context, store::Error* error = nullptr,
                                           const std::function<bool(qsizetype, qsizetype)>& groupDone = {},
                                           qsizetype groupSize = 500,
                                           const std::vector<qint64>* onlyHeaders = nullptr);

// The file keeps marks of the headers whose pair with their source line may have come out of step since
// the last check: triggers mark a header when it is inserted with a first line or one of the attributes
// the check compares changes, on the header or on its first line, whoever writes the file. A file
// without them (older, or their triggers gone) gets them here with every header marked, so that the next
// check reads every pair once. Also makes the indexes of the newest cash sale and finance charge. False
// when the file cannot take them (read-only, or the write failed): every pair is then read.
bool EnsureHeaderSyncMarks(store::Store& store);
// The marked headers' store keys, ascending; none when the file keeps no marks (every pair is read).
std::optional<std::vector<qint64>> HeaderSyncMarks(store::Store& store);
// Removes the marks read once their pairs were checked and the repair committed; false when that failed
// (the marks stay, and the next check reads those pairs again).
bool ClearHeaderSyncMarks(store::Store& store, const std::vector<qint64>& marks);

// The name the open's repair of headers and source lines goes by (logs, OpenRepairCommitCheck).
inline const QString kHeaderSyncRepairName = QStringLiteral("the header and source-line attributes");
// That repair as the open runs it (in RunRepairOnItsOwn): committed every pairsPerCommit pairs, so that a
// large file's first open neither holds every change at once nor loses what was done when a later group
// fails (each commit leaves every pair it wrote in step), telling the open's progress window how far it
// has come. The last group commits with RunRepairOnItsOwn's own commit; OpenRepairCommitCheck is asked
// before each earlier one.
bool SyncHeadersInCommittedGroups(store::TFCoreDataAccessHelper& own, store::Error* error,
                                  qsizetype pairsPerCommit = 5000,
                                  const std::vector<qint64>* onlyHeaders = nullptr);

// A repair that runs on a connection of its own over the store, in one store transaction committed
// whole or rolled back, without announcing the save. A non-empty setting key is turned true in the
// same transaction, so it is true only when the repair committed. What the commit changed is merged
// into `open` (the open's own connection, which commits later), so that commit cannot write older
// values over it. A failure is logged by the repair's name and the open goes on; answers whether the
// repair committed.
bool RunRepairOnItsOwn(const std::shared_ptr<store::Store>& store, store::TFCoreDataAccess* open,
                       const QString& name, const QString& settingKey,
                       const std::function<bool(store::TFCoreDataAccessHelper&, store::Error*)>& repair);

// Registers each form kind's built-in template (the designer's read-only one) as the default of the
// user default that keeps the kind's most recently used template.
void RegisterBuiltInTemplateDefaults(bool findLegacy);

// Called before each such repair commits, with its name; false abandons the repair (tests inject a
// failure with it). Unset: every repair commits.
std::function<bool(const QString& name)>& OpenRepairCommitCheck();
