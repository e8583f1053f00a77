/*
 * Keeps copies of transactions for the audit trail and reads them back for the report. A copy is
 * one header plus its lines, tied together by the transaction's number and a version that counts
 * up per transaction, while line numbers run on across the whole company file. Texts and list
 * names are stored as dictionary references, with 0 meaning none. InstallAuditTrail must run first
 * to connect both the reader and the recorder. Recording only inserts objects into the
 * connection's context and opens no transaction of its own, so saving or discarding them is left
 * to the caller.
 */
#include "maintenance/Audit.h"

#include "app/document/AuditDict.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "reports/kinds/AuditLines.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

// Item record numbers from here on are the built-in items, which the copies do not name.
constexpr int16_t kFirstBuiltInItem = 14501;

const QString kKey = QStringLiteral("key");
const QString kRecNum = QStringLiteral("recNum");

// The highest value of the attribute among the entity's objects (pending ones too) that match.
int64_t highest(store::TFCoreDataAccess& connection, const QString& entity, const QString& attribute,
                const store::Predicate& predicate = store::Predicate()) {
    // Sorting downwards and fetching one object gives the maximum. No context, no match and a
    // failed fetch all give 0, so numbering by highest plus one starts at 1.
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return 0;
    store::FetchRequest request(entity, predicate);
    request.sort = {store::SortDescriptor{attribute, false, QString()}};
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    return found.empty() || !found.front() ? 0 : found.front()->value(attribute).toLongLong();
}

// The text's reference in the dictionary; false when none could be had. An empty text keeps 0.
bool putText(store::TFCoreDataAccess& connection, int32_t* out, const QString& text) {
    if (text.isEmpty())
        return true;
    AuditDict* dict = CompanyAuditDict();
    // The dictionary answers 0 for failure, which is why a 0 in a record can only mean that there
    // was no text.
    const uint32_t ref = dict ? dict->putString(connection, text) : 0;
    if (ref == 0)
        return false;
    *out = int32_t(ref);
    return true;
}

// Every text and name of one line; false when one could not be stored.
bool lineTexts(store::TFCoreDataAccess& connection, const Target& line, AuditTarget& out) {
    // The chain stops at the first text that cannot be stored, and the caller gives up the copy. A
    // built-in item is skipped without failing, so its reference stays unset.
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    EdListType* names = EdListTypeToList(kNamesListID);
    bool ok =
        putText(connection, &out.memo, line.memo) && putText(connection, &out.document, line.document) &&
        PutListItemInDict(connection, &out.accnt, accounts, line.accnt) &&
        PutListItemInDict(connection, &out.clas, EdListTypeToList(kClassesListID), line.clas) &&
        PutListItemInDict(connection, &out.name, names, line.name) &&
        (line.item >= kFirstBuiltInItem ||
         PutListItemInDict(connection, &out.item, EdListTypeToList(kItemsListID), line.item)) &&
        PutListItemInDict(connection, &out.payMeth, EdListTypeToList(kPayMethodsListID), line.payMeth) &&
        PutListItemInDict(connection, &out.siblingAccnt, accounts, line.siblingAccnt) &&
        PutListItemInDict(connection, &out.siblingName, names, line.siblingName);
    // The copy's size sets the count, so the line must have at least as many custom fields.
    for (size_t i = 0; ok && i < out.custFieldData.size(); ++i)
        ok = putText(connection, &out.custFieldData[i], line.custFieldData[i]);
    return ok;
}

bool writeLines(store::TFCoreDataAccess& connection, const TransType& trans, int32_t key, uint16_t version,
                int32_t firstLine) {
    store::Context* context = connection.managedObjectContext();
    int32_t sourceName = 0;
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        const Target& line = trans.targs[size_t(i)];
        AuditTarget copy;
        if (!lineTexts(connection, line, copy))
            return false;
        // A split without a name of its own belongs to the name of the source line.
        if (i == 0)
            sourceName = copy.name;
        else if (copy.name == 0)
            copy.name = sourceName;
        // Transaction number and version together lead from a line back to its header copy.
        copy.master.key = key;
        copy.master.value = int16_t(version);
        copy.amount = line.amount;
        copy.quantity = line.quantity;
        copy.unitPrice = line.unitPrice;
        copy.dueDate = line.dueDate;
        copy.billedDate = line.billedDate;
        copy.bits = line.GetBits1();
        copy.view = line.view;
        // Consecutive numbers let the header keep just the first one and a count: with firstLine
        // 101 and lastTarg 3, the lines are 101 to 104.
        copy.recNum = firstLine + i;
        const store::ObjectPtr mo = context->insert(cAuditTargetsTableID);
        // Lines inserted before a failure remain pending in the context; this function does not
        // remove them.
        if (!mo)
            return false;
        Object2Entity(copy, *mo);
        Percent(1);
    }
    return true;
}

// Fills only the header's texts and list names; AuditRecordTransaction copies the plain values
// itself.
bool headerTexts(store::TFCoreDataAccess& connection, const Master& stored, AuditMaster& out) {
    EdListType* names = EdListTypeToList(kNamesListID);
    bool ok = putText(connection, &out.fob, stored.fob) && putText(connection, &out.refDoc, stored.refDoc) &&
              putText(connection, &out.sourceDoc, stored.sourceDoc) &&
              PutListItemInDict(connection, &out.terms, EdListTypeToList(kTermsListID), stored.terms) &&
              PutListItemInDict(connection, &out.via, EdListTypeToList(kShipListID), stored.via) &&
              PutListItemInDict(connection, &out.rep, names, stored.rep);
    for (size_t i = 0; ok && i < out.custFieldData.size(); ++i)
        ok = putText(connection, &out.custFieldData[i], stored.custFieldData[i]);
    return ok;
}

// The stored header the copy is of: the header object's state, or the header read by its number.
bool storedHeader(store::TFCoreDataAccess& connection, const store::ObjectPtr& header, uint32_t recNum,
                  Master& out) {
    // A header object at hand takes precedence over reading by number. With neither an object nor
    // a number there is nothing to copy, and the recording fails.
    if (header) {
        Master_Entity2Object(*header, out);
        return true;
    }
    return recNum != 0 && MasterForRecNum(connection, recNum, out, true);
}

// Reads the copies the Audit Trail report shows from the open company's store.
class StoredAuditRecords : public AuditRecordReader {
public:
    bool readMaster(int32_t key, uint32_t recNum, AuditMaster& out) override {
        store::TFCoreDataAccess* c = connection();
        return c && AuditMasterRead(*c, out, key, recNum);
    }
    bool readTarget(uint32_t recNum, AuditTarget& out) override {
        store::TFCoreDataAccess* c = connection();
        return c && AuditTargetRead(*c, out, recNum);
    }
    std::optional<QString> text(uint32_t reference) override {
        AuditDict* dict = CompanyAuditDict();
        store::TFCoreDataAccess* c = connection();
        return dict && c ? dict->getString(*c, reference) : std::nullopt;
    }
    std::optional<std::pair<int32_t, uint32_t>> statesOf(uint32_t transaction) override {
        store::TFCoreDataAccess* c = connection();
        if (!c || transaction == 0)
            return std::nullopt;
        // Versions count up from 1, so the newest one also tells the report how far the states of
        // this transaction run.
        const int64_t newest =
            highest(*c, cAuditMastersTableID, kRecNum,
                    store::Predicate::format(QStringLiteral("key == %d"), {qint64(transaction)}));
        if (newest <= 0)
            return std::nullopt;
        return std::make_pair(int32_t(transaction), uint32_t(newest));
    }
    uint32_t nextAudited(uint32_t after) override {
        store::TFCoreDataAccess* c = connection();
        // The search starts one above the given number, so passing each answer back in walks
        // through the audited transactions until 0. The bound keeps the addition from overflowing
        // at INT32_MAX.
        return c && after < uint32_t(INT32_MAX) ? uint32_t(AuditFindMaster(*c, int32_t(after) + 1)) : 0;
    }

private:
    // Looked up on every call and not kept, because the one static reader has to follow whichever
    // company file is open. With none open, the readers find nothing.
    static store::TFCoreDataAccess* connection() {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc ? &doc->connection() : nullptr;
    }
};

} // namespace

// Stores the entry's name as it reads now, so a later rename or deletion in the list does not
// alter the copy. Number 0 leaves the reference untouched and succeeds.
bool PutListItemInDict(store::TFCoreDataAccess& connection, int32_t* outReference, EdListType* list,
                       int16_t recNum) {
    if (recNum == 0)
        return true;
    // An entry the list no longer has gives no text: no name, rather than a failed copy.
    const QString text = list ? EdListItemToNSString(list, recNum) : QString();
    return putText(connection, outReference, text);
}

void AuditNextMasterRecord(store::TFCoreDataAccess& connection, int32_t* outKey, uint16_t* outVersion,
                           int32_t key) {
    // Versions are counted per transaction: after copies 1 and 2 the next is 3, and a first copy
    // gets 1. Pending copies are included, so two made before a save still differ.
    const int64_t newest = highest(connection, cAuditMastersTableID, kRecNum,
                                   store::Predicate::format(QStringLiteral("key == %d"), {qint64(key)}));
    *outKey = key;
    *outVersion = uint16_t(newest + 1);
}

// The version is held in the header copy's recNum, which repeats between transactions, so both
// values are needed to find one. A failed read answers false just like a missing copy.
bool AuditMasterRead(store::TFCoreDataAccess& connection, AuditMaster& out, int32_t key, uint32_t version) {
    return DBReadRecord(connection, cAuditMastersTableID, &out,
                        store::Predicate::format(QStringLiteral("key == %d && recNum == %d"),
                                                 {qint64(key), qint64(version)})) == kReadFound;
}

int32_t AuditFindMaster(store::TFCoreDataAccess& connection, int32_t key) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return 0;
    store::FetchRequest request(cAuditMastersTableID,
                                store::Predicate::format(QStringLiteral("key >= %d"), {qint64(key)}));
    // Ascending order with a limit of one gives the nearest key at or above the one asked for,
    // even where numbers in between have no copies. The answer is 0 when there is none.
    request.sort = {store::SortDescriptor{kKey, true, QString()}};
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    return found.empty() || !found.front() ? 0 : int32_t(found.front()->value(kKey).toLongLong());
}

// A line number is unique across the file, unlike a header's, so it is enough by itself. 0 is
// turned away without a query.
bool AuditTargetRead(store::TFCoreDataAccess& connection, AuditTarget& out, uint32_t recNum) {
    return recNum != 0 && DBReadRecord(connection, cAuditTargetsTableID, &out,
                                       store::Predicate::format(QStringLiteral("recNum == %d"),
                                                                {qint64(recNum)})) == kReadFound;
}

// Both tables are emptied in one transaction, so headers cannot lose their lines halfway. The
// delete calls return errors, hence the negation, and EndTransaction runs even after a failure.
// Dictionary texts are not deleted here.
bool AuditPurgeAll(store::TFCoreDataAccess& connection) {
    store::BeginTransaction(connection);
    const bool ok =
        !DBDeleteRecords(connection, cAuditMastersTableID, store::Predicate::truePredicate()).isSet() &&
        !DBDeleteRecords(connection, cAuditTargetsTableID, store::Predicate::truePredicate()).isSet();
    return !store::EndTransaction(connection, ok).isSet() && ok;
}

// Copies the header as it is stored together with the lines handed over in trans. After false,
// some lines may already be inserted, so the caller must not save the context as it stands.
bool AuditRecordTransaction(store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                            const TransType& trans, bool deleting) {
    store::Context* context = connection.managedObjectContext();
    // Below 0 there is not even a source line to copy.
    if (!context || trans.lastTarg < 0)
        return false;
    // The user of the stored header's last edit.
    Master stored;
    const uint32_t headerRecNum =
        header ? uint32_t(header->value(kRecNum).toLongLong()) : uint32_t(trans.recNum ? trans.recNum : 0);
    // The number comes from the header object, else from the transaction, else from the number it
    // was read by.
    if (!storedHeader(connection, header, headerRecNum ? headerRecNum : trans.readRecNum, stored))
        return false;
    AuditMaster copy;
    // A header without a user is still copied, with no name; only a failure to store an existing
    // name stops the recording.
    if (stored.lastEditByMO && stored.lastEditByMO->userID && !stored.lastEditByMO->userID->isEmpty() &&
        !putText(connection, &copy.userName, *stored.lastEditByMO->userID))
        return false;

    DoWorking(trans.lastTarg, 1, AppServices::localizedString(QStringLiteral("WS_RECORDAUDITTRANS")));
    // The first line number is fetched once and counted up from there, so nothing else may insert
    // audit lines until writeLines is done.
    const int32_t firstLine = int32_t(highest(connection, cAuditTargetsTableID, kRecNum) + 1);
    const int32_t key = int32_t(stored.recNum ? stored.recNum : headerRecNum);
    uint16_t version = 0;
    AuditNextMasterRecord(connection, &copy.key, &version, key);
    // The outcome is held back until EndWorking has run, so the progress display is closed on
    // failure too.
    const bool linesWritten = writeLines(connection, trans, copy.key, version, firstLine);
    EndWorking();
    if (!linesWritten || !headerTexts(connection, stored, copy))
        return false;

    copy.firstTarg = firstLine;
    copy.numTargets = trans.lastTarg;
    if (deleting) {
        copy.deleteTime = int32_t(GetTFSystemTime());
        copy.deletedBy = copy.userName;
    }
    copy.transNum = stored.transNum;
    copy.modTime = stored.modTime;
    copy.date = stored.date;
    copy.shipDate = stored.shipDate;
    // The header copy's record number is its version within the transaction, the value that
    // AuditMasterRead and AuditNextMasterRecord search by.
    copy.recNum = version;
    const store::ObjectPtr mo = context->insert(cAuditMastersTableID);
    if (!mo)
        return false;
    Object2Entity(copy, *mo);
    return true;
}

void InstallAuditTrail() {
    // Static because only its address is handed over, and it must stay valid after this function
    // returns.
    static StoredAuditRecords reader;
    SetAuditRecordReader(&reader);
    SetTransAuditRecorder([](store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                             const TransType& trans, bool deleting) {
        // Writing copies changes the file: the user must be allowed to edit transactions.
        const UsersMgr& users = UsersMgr::sharedInstance();
        // With no current user the check is skipped. A user who may not edit transactions gets
        // false before anything is written.
        if (users.currentUser() && !users.currentUserMay(RightArea::TransactionAction, kTransActionEdit))
            return false;
        return AuditRecordTransaction(connection, header, trans, deleting);
    });
}
