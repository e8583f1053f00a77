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

// The file keeps marks of the headers whose pair with their source line may have come out of step since
// the last check: triggers mark a header when it is inserted with a first line or one of the attributes
// the check compares changes, on the header or on its first line, whoever writes the file. A file
// without them (older, or their triggers gone) gets them here with every header marked, so that the next
// check reads every pair once. Also makes the indexes of the newest cash sale and finance charge. False
// when the file cannot take them (read-only, or the write failed): every pair is then read.
bool EnsureHeaderSyncMarks(store::Store& store);
// The marked headers' store keys, ascending; none when the file keeps no marks (every pair is read).
std::optional<std::vector<qint64>> HeaderSyncMarks(store::Store& store);

// The rows the repair of headers and source lines changed: their keys, and their editors after it (0
// for none).
struct HeaderSyncChanges {
    struct Row {
        qint64 key = 0;
        qint64 editor = 0;
    };
    std::vector<Row> headers, lines;
};

// Brings each header and its source line into step: the line takes the header's date (every line is
// recorded with it), the header takes the line's print, e-mail and active marks (the line is where the
// program keeps them), and a creation date or last editor that one of the two lacks comes from the other
// (a line's creation date from the header's time stamp when neither has one). A few statements over all
// the pairs at once on the store's connection, in one SQLite transaction that commits whole, after
// `commit` (when given) agreed, or is rolled back. When the file keeps marks, only the marked headers'
// pairs are read (every pair with `everyPair`), and the marks go in the same transaction. `changed` gets
// the rows written. False with the error when a statement failed or `commit` refused.
bool SyncHeadersAndSourceLines(store::Store& store, HeaderSyncChanges* changed, store::Error* error = nullptr,
                               bool everyPair = false, const std::function<bool()>& commit = {});

// The name the open's repair of headers and source lines goes by (logs, OpenRepairCommitCheck).
inline const QString kHeaderSyncRepairName = QStringLiteral("the header and source-line attributes");
// That repair as the open runs it, OpenRepairCommitCheck asked before it commits. What it changed is
// then announced as the unannounced save of a connection of its own: `open`'s context (the open's
// connection, which commits later) and the document's context reload what they hold of those rows. A
// failure is logged by the repair's name and the open goes on; answers whether the repair committed.
bool SyncHeadersOnItsOwn(const std::shared_ptr<store::Store>& store, store::TFCoreDataAccess* open);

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
