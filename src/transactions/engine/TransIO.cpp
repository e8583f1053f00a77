/*
 * Reads, writes and deletes transaction headers (masters) and lines (targs) by record number
 * through a connection's context. Lookups try the objects the context already holds before they
 * fetch; writes copy a record into its object, insert one when none is found, and end in commit().
 * A line change goes through TargChange, which writes the whole record or, by saveRefs, a few
 * properties of an object that is already loaded; ForEachLoadedLine loads lines in groups so that
 * this shorter way can be taken. RecordLinks stores a batch of links in one store transaction.
 * TransioInitMod has to run before headers are written with a name, because it sets the address
 * marker.
 */
#include "transactions/engine/TransIO.h"

#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFManagedObject.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <QHash>

#include <algorithm>
#include <optional>

// Null until TransioInitMod gives it its one-character value. masterWriteNamed stores it in place
// of the first address line when the whole address equals the name's own.
QString gAddrClean;

void TransioInitMod() {
    gAddrClean = QString(QChar(0x7F));
    InstallLinkAmountLookup();
    RegisterDocCompare();
}

namespace {

const QString kMasters = QStringLiteral("masters");
const QString kTargs = QStringLiteral("targs");

store::Context* contextOf(TFConnection& connection) {
    return connection.managedObjectContext();
}

void logError(const store::Error& error) {
    ConsoleLog(error.description());
}

store::Predicate recNumIs(uint32_t recNum) {
    return store::Predicate::keyEquals(QStringLiteral("recNum"), recNum);
}

// Steps 1 and 2 of a lookup: the record-number cache, then (on a publishing edit connection) the objects
// the context holds already.
store::ObjectPtr cachedOrRegistered(TFConnection& connection, const QString& entity, uint32_t recNum) {
    store::Context* context = contextOf(connection);
    if (!context) {
        return nullptr;
    }
    const store::ObjectId id = store::TFManagedObject::objectIDForRecNum(context->store(), recNum, entity);
    if (!id.isNull()) {
        store::ObjectPtr object = context->existingObject(id);
        // An object already marked deleted counts as not found, so a caller never gets one that is
        // about to go.
        if (object && !object->isDeleted()) {
            return object;
        }
    }
    if (connection.isEditConnection() && connection.shouldPublishConnectionSave()) {
        store::ObjectPtr object = store::TFCoreDataAccessHelper::registeredManagedObjectForTableID(
            entity, recNumIs(recNum), *context);
        if (object && !object->isDeleted()) {
            return object;
        }
    }
    return nullptr;
}

bool isDocumentConnection(TFConnection& connection) {
    store::StoreEnvironment* env = store::storeEnvironment();
    return env && env->documentConnection() == &connection;
}

// Works on the connection rather than on one record. The error is logged here, and callers learn
// only that it failed.
bool commit(TFConnection& connection) {
    const store::Error error = store::CommitPendingChanges(connection);
    if (error.isSet()) {
        logError(error);
        return false;
    }
    return true;
}

// The object of the entity with the number, for writing: found with faults and no property values, or
// none. `several` tells that more than one has the number.
store::ObjectPtr objectForWrite(store::Context& context, const QString& entity, uint32_t recNum, int limit,
                                bool* several) {
    store::FetchRequest request(entity, recNumIs(recNum));
    request.limit = limit;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context.fetch(request, &error);
    if (error.isSet()) {
        logError(error);
    }
    // A limit of 1 could never show a second object, so a caller that wants `several` passes 0, as
    // TargWrite does.
    if (several) {
        *several = found.size() > 1;
    }
    return found.empty() ? nullptr : found.front();
}

bool isArOrApType(std::optional<int16_t> type) {
    return type && (*type == kAccntTypeAR || *type == kAccntTypeAP);
}

// What every write of a line record settles first: open figures equal to the amounts are stored empty,
// and whether the transaction's account is receivables or payables.
void prepareLine(Target& target) {
    const BalType one = QntyCreate(kBalPositive, 1, 0, false);
    // With an amount of 100.00, an open balance of 100.00 becomes empty while one of 40.00 is
    // kept.
    if (!target.openBalance.IsEmpty() && BalCompare(target.openBalance, target.amount) == 0) {
        target.openBalance.SetEmptyDollar();
    }
    // A line without a quantity counts as one unit, so an open quantity of 1 is emptied there as
    // well.
    const BalType quantity = target.quantity.IsEmpty() ? one : target.quantity;
    if (!target.openQty.IsEmpty() && BalCompare(target.openQty, quantity) == 0) {
        target.openQty.SetEmptyQty();
    }
    // The source line carries the transaction's account itself; the other lines know it as their
    // sibling account.
    const int16_t accnt = target.isSource ? target.accnt : target.siblingAccnt;
    target.transIsArOrAp = isArOrApType(TransServices().accountType(accnt));
}

// How many WholeLineWrites objects are alive. Above zero, saveRefs writes whole records and
// LoadedLines loads nothing ahead. A count rather than a flag lets them nest: the inner one's end
// does not switch the outer one off.
int gWholeLineWrites = 0;

// The references a line change of SaveRefs may make.
struct LineRef {
    QStringView key;
    // The address of the shared table id, not a copy: LoadedLines::save recognises a table by
    // comparing this address.
    const QString* entity;
    int16_t TargetFields::*field;
};
const LineRef kLineRefs[] = {
    {u"accntMO", &cAccountsTableID, &TargetFields::accnt},
    {u"siblingAccntMO", &cAccountsTableID, &TargetFields::siblingAccnt},
    {u"nameMO", &cNamesTableID, &TargetFields::name},
    {u"siblingNameMO", &cNamesTableID, &TargetFields::siblingName},
    {u"itemMO", &cItemsTableID, &TargetFields::item},
};

// Fetches the entity's objects matching the format with each group of `values` into `out`.
void fetchInGroups(store::Context& context, const QString& entity, const QString& format,
                   const QVariantList& values, std::vector<store::ObjectPtr>& out) {
    constexpr qsizetype kGroup = 500;
    // 1200 values make three requests, of 500, 500 and 200. A request that fails is logged and the
    // next group is still tried, so `out` may hold less than was asked for. Results are appended,
    // which lets callers collect several fetches in one vector.
    for (qsizetype at = 0; at < values.size(); at += kGroup) {
        store::FetchRequest request(entity,
                                    store::Predicate::format(format, {QVariant(values.mid(at, kGroup))}));
        // Loading ahead only: the walk's own lookups see the pending changes.
        request.includesPendingChanges = false;
        store::Error error;
        std::vector<store::ObjectPtr> some = context.fetch(request, &error);
        if (error.isSet()) {
            logError(error);
        }
        out.insert(out.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
}

// The ids the objects' to-one names, each once.
QVariantList toOneIds(const std::vector<store::ObjectPtr>& objects, QStringView key) {
    std::vector<store::ObjectId> ids;
    for (const store::ObjectPtr& o : objects) {
        const int prop = o->entity().propertyIndex(key);
        store::ObjectId id;
        // The id is taken directly where toOneId can give it; otherwise the property's value is
        // read. Objects whose to-one is empty add nothing.
        if (!o->toOneId(prop, &id)) {
            id = o->value(prop).value<store::ObjectId>();
        }
        if (!id.isNull()) {
            ids.push_back(id);
        }
    }
    // Sorting first is what lets std::unique drop repeats, since it compares neighbours only. Many
    // lines of one transaction thus yield a single header id.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QVariantList out;
    out.reserve(qsizetype(ids.size()));
    for (const store::ObjectId& id : ids) {
        out.push_back(QVariant::fromValue(id));
    }
    return out;
}

} // namespace

// ---- Lookups

store::ObjectPtr MasterMOForRecNum(TFConnection& connection, uint32_t recNum) {
    // Record number 0 means no record and ends the lookup before any cache or fetch is tried.
    if (recNum == 0) {
        return nullptr;
    }
    if (store::ObjectPtr object = cachedOrRegistered(connection, kMasters, recNum)) {
        return object;
    }
    store::ObjectPtr object = store::TFCoreDataAccessHelper::readTransaction(qint32(recNum), &connection);
    return object && !object->isDeleted() ? object : nullptr;
}

store::ObjectPtr TargetMOForRecNum(TFConnection& connection, uint32_t recNum, bool quiet) {
    // Number 0 answers none without raising the error below, even for a caller that is not quiet.
    if (recNum == 0) {
        return nullptr;
    }
    if (store::ObjectPtr object = cachedOrRegistered(connection, kTargs, recNum)) {
        return object;
    }
    store::Context* context = contextOf(connection);
    store::ObjectPtr result;
    if (context) {
        store::Error error;
        if (isDocumentConnection(connection)) {
            // One request brings the neighbouring lines into the context as well.
            const uint32_t low = recNum <= 600 ? recNum : recNum - 600;
            const uint32_t high = low + 4999;
            store::FetchRequest request(
                kTargs, store::Predicate::format(QStringLiteral("recNum BETWEEN %@"),
                                                 {QVariant(QVariantList{qint64(low), qint64(high)})}));
            for (const store::ObjectPtr& object : context->fetch(request, &error)) {
                if (uint32_t(object->value(u"recNum").toLongLong()) == recNum && !object->isDeleted()) {
                    result = object;
                    break;
                }
            }
        } else {
            store::FetchRequest request(kTargs, recNumIs(recNum));
            request.limit = 1;
            const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
            if (!found.empty() && !found.back()->isDeleted()) {
                result = found.back();
            }
        }
        if (error.isSet()) {
            logError(error);
        }
    }
    // A missing line goes to the debug output in any case; `quiet` holds back only the error.
    if (!result) {
        DebugPrintf("TargetMOForRecNum: no line %u\n", recNum);
        if (!quiet) {
            TF_ERROR(43, int32_t(recNum), 0);
        }
    }
    return result;
}

bool MasterForRecNum(TFConnection& connection, uint32_t recNum, Master& master, bool quiet) {
    store::ObjectPtr object = MasterMOForRecNum(connection, recNum);
    if (!object) {
        if (!quiet) {
            TF_ERROR(225, int32_t(recNum), 1);
        }
        // The caller's master is left as it was, since the conversion runs only once an object is
        // found.
        return false;
    }
    Master_Entity2Object(*object, master);
    return true;
}

bool TargetForRecNum(TFConnection& connection, uint32_t recNum, Target& target, bool quiet) {
    store::ObjectPtr object = TargetMOForRecNum(connection, recNum, quiet);
    if (!object) {
        return false;
    }
    Target_Entity2Object(*object, target);
    return true;
}

bool TargReadKeep(TFConnection& connection, uint32_t recNum, Target& target) {
    // The conversion fills the whole target, so the caller's kind is put aside and restored
    // afterwards. When no line is found, the target is unchanged.
    const uint8_t kind = target.vTargKind;
    const bool found = TargetForRecNum(connection, recNum, target, true);
    target.vTargKind = kind;
    return found;
}

uint32_t SrcTargRead(TFConnection& connection, uint32_t masterRecNum, uint32_t targRecNum, Target* target) {
    if (!target || (masterRecNum == 0 && targRecNum == 0)) {
        return 0;
    }
    // Either number is enough, and the header's wins when both are given. With just a line number,
    // the line is read to learn its header, and the source line is then reached from there.
    if (masterRecNum == 0) {
        Target line;
        if (TargetForRecNum(connection, targRecNum, line, false)) {
            masterRecNum = uint32_t(line.master);
        }
        if (masterRecNum == 0) {
            return 0;
        }
    }
    store::ObjectPtr master = MasterMOForRecNum(connection, masterRecNum);
    store::ObjectPtr source = master ? master->toOne(u"firstTargMO") : nullptr;
    if (!source) {
        TF_ERROR(43, int32_t(masterRecNum), 0);
        return 0;
    }
    Target_Entity2Object(*source, *target);
    // The target's own number is set along with the record number, because FindTarg searches by
    // it.
    TargOwnRecNum(*target) = target->recNum;
    return uint32_t(target->recNum);
}

uint32_t TargNumToMasterNum(TFConnection& connection, uint32_t targRecNum) {
    Target line;
    if (!TargetForRecNum(connection, targRecNum, line, true)) {
        return 0;
    }
    return uint32_t(line.master);
}

int16_t FindTarg(const TransType& trans, uint32_t recNum) {
    // lastTarg is an index, not a count, so the loop includes it; a negative value means no lines.
    for (int i = 0; i <= trans.lastTarg; ++i) {
        if (uint32_t(TargOwnRecNum(trans.targs[size_t(i)])) == recNum) {
            return int16_t(i);
        }
    }
    TF_ERROR(243, int32_t(recNum), 1);
    return 0;
}

int16_t TransGetTargOffset(const TransType& trans, const Target& target) {
    for (int i = 0; i <= trans.lastTarg; ++i) {
        if (trans.targs[size_t(i)].thisTarg == target.thisTarg) {
            return int16_t(i);
        }
    }
    // A line that is not in the transaction gets the position just past the last one: with
    // lastTarg 3 the answer is 4.
    return int16_t(trans.lastTarg + 1);
}

// ---- Writing and deleting

namespace {

// The header written into its object: found by its number, or `fresh` when the caller knows it new.
bool masterWrite(TFConnection& connection, uint32_t recNum, const Master& master,
                 const store::ObjectPtr& fresh) {
    store::Context* context = contextOf(connection);
    if (!context || recNum == 0) {
        return false;
    }
    // Passing `fresh` saves the search by number. Without it an existing header is updated, and a
    // number not found leads to an insert.
    store::ObjectPtr object = fresh ? fresh : objectForWrite(*context, kMasters, recNum, 1, nullptr);
    if (!object) {
        object = context->insert(kMasters);
    }
    if (!object) {
        return false;
    }
    Master_Object2Entity(master, object.get());
    AssignIfChanged(*object, qint64(recNum), u"recNum");
    // Needs the header's object with its number already set, and comes before the commit so that
    // whatever it ties is saved together with the header.
    TieWaitingLinesToMaster(*object, int32_t(recNum));
    return commit(connection);
}

// With a name: the bill-to lines equal to the name's address keep addr0 as gAddrClean.
bool masterWriteNamed(TFConnection& connection, uint32_t recNum, Master& master, int16_t name,
                      const store::ObjectPtr& fresh) {
    if (name == 0) {
        return masterWrite(connection, recNum, master, fresh);
    }
    const std::optional<std::array<QString, 5>> address = TransServices().nameAddress(name);
    // The marker is used only if the name has an address and all five lines match exactly. One
    // differing line leads to a plain write with the typed text.
    bool same = address.has_value();
    for (size_t i = 0; same && i < 5; ++i) {
        same = master.addr[i] == (*address)[i];
    }
    if (!same) {
        return masterWrite(connection, recNum, master, fresh);
    }
    // The marker replaces the first line just for the write. The caller's buffer gets its text
    // back whether the write succeeded or not.
    const QString typed = master.addr[0];
    master.addr[0] = gAddrClean;
    const bool written = masterWrite(connection, recNum, master, fresh);
    master.addr[0] = typed;
    return written;
}

} // namespace

bool MasterWrite(TFConnection& connection, uint32_t recNum, const Master& master) {
    return masterWrite(connection, recNum, master, nullptr);
}

bool MasterWrite(TFConnection& connection, uint32_t recNum, Master& master, int16_t name) {
    return masterWriteNamed(connection, recNum, master, name, nullptr);
}

bool MasterWriteNew(TFConnection& connection, uint32_t recNum, Master& master, int16_t name,
                    const store::ObjectPtr& fresh) {
    // A null `fresh` has to fail here; passed on, it would make masterWrite search by number and
    // perhaps update an existing header.
    return fresh && masterWriteNamed(connection, recNum, master, name, fresh);
}

bool MasterWrite(TFConnection& connection, uint32_t recNum, const store::ObjectPtr& masterMO) {
    if (!masterMO) {
        return false;
    }
    // The caller has already edited the object itself, so only the number is settled before the
    // commit.
    AssignIfChanged(*masterMO, qint64(recNum), u"recNum");
    return commit(connection);
}

bool MasterDelete(TFConnection& connection, uint32_t recNum) {
    store::ObjectPtr object = MasterMOForRecNum(connection, recNum);
    store::Context* context = contextOf(connection);
    // A header that cannot be found is no failure: the commit still runs and its result is the
    // answer. TargDelete behaves the same way.
    if (object && context) {
        context->deleteObject(object);
    }
    return commit(connection);
}

bool TargWrite(TFConnection& connection, uint32_t recNum, const Target& target, LineWrite how) {
    store::Context* context = contextOf(connection);
    if (!context || recNum == 0) {
        return false;
    }
    // Works on a copy, because the document number is derived here and the caller's line is const.
    Target line = target;
    // The numeric part of the document is capped to fit the 32-bit field: "INV-2041" gives 2041,
    // "9999999999" gives 2147483647.
    line.documentNum = int32_t(std::min<uint64_t>(ExtractDocumentNum(line.document), INT32_MAX));
    bool several = false;
    // LineWrite::New skips the search, and with it the test for duplicates, so the caller must
    // know that the number is unused.
    store::ObjectPtr object =
        how == LineWrite::New ? nullptr : objectForWrite(*context, kTargs, recNum, 0, &several);
    // With two objects under one number there is no telling which is meant, so neither is touched.
    if (several) {
        ConsoleLog(QStringLiteral("Several lines have the record number %1; none was written").arg(recNum));
        return false;
    }
    if (!object) {
        object = context->insert(kTargs);
    }
    if (!object) {
        return false;
    }
    Target_Object2Entity(line, object.get());
    AssignIfChanged(*object, qint64(recNum), u"recNum");
    return commit(connection);
}

uint32_t TargWrite(TFConnection& connection, uint32_t recNum, Target& target, bool /*flag*/, LineWrite how) {
    // Settles the caller's own target, so after the call its open figures may be empty where they
    // held the full amount.
    prepareLine(target);
    if (recNum == 0) {
        recNum = TransNextRecNum();
        if (recNum == 0) {
            return 0;
        }
        // A number just drawn cannot belong to a stored line, so there is nothing to search for.
        how = LineWrite::New;
    }
    // The number goes into the caller's target before the write and stays there even when the
    // write fails and the answer is 0.
    target.thisTarg = int32_t(recNum);
    return TargWrite(connection, recNum, static_cast<const Target&>(target), how) ? recNum : 0;
}

bool TargWrite(TFConnection& connection, uint32_t recNum, const store::ObjectPtr& targetMO) {
    if (!targetMO) {
        return false;
    }
    store::Object& o = *targetMO;
    const QVariant amount = o.value(u"amount");
    const QVariant openBalance = o.value(u"openBalance");
    // An empty figure is stored as NaN. This does for an object what prepareLine does for a
    // record: an open balance equal to the amount becomes empty.
    if (openBalance.isValid() && amount.isValid() && !openBalance.value<store::Decimal>().isNaN() &&
        openBalance.value<store::Decimal>() == amount.value<store::Decimal>()) {
        o.setValue(u"openBalance", QVariant::fromValue(store::Decimal::nan()));
    }
    const QVariant quantityValue = o.value(u"quantity");
    store::Decimal quantity =
        quantityValue.isValid() ? quantityValue.value<store::Decimal>() : store::Decimal::nan();
    // As in prepareLine, no quantity counts as one.
    if (quantity.isNaN()) {
        quantity = store::Decimal::fromInt(1);
    }
    const QVariant openQty = o.value(u"openQty");
    if (openQty.isValid() && !openQty.value<store::Decimal>().isNaN() &&
        openQty.value<store::Decimal>() == quantity) {
        o.setValue(u"openQty", QVariant::fromValue(store::Decimal::nan()));
    }
    // The account is reached through the relationship, so it may still be a fault and has to be
    // loaded before its type is read. A line without an account is neither receivables nor
    // payables.
    store::ObjectPtr account = o.toOne(o.value(u"isSource").toBool() ? u"accntMO" : u"siblingAccntMO");
    const bool arOrAp = account && account->fireFault() &&
                        isArOrApType(std::optional<int16_t>(int16_t(account->value(u"type").toInt())));
    AssignIfChanged(o, arOrAp, u"transIsArOrAp");
    // recNum is a copy, so a number drawn here is not handed back as an argument; the caller finds
    // it in the object's recNum.
    if (recNum == 0) {
        recNum = TransNextRecNum();
        if (recNum == 0) {
            return false;
        }
    }
    AssignIfChanged(o, qint64(recNum), u"thisTarg");
    AssignIfChanged(o, qint64(recNum), u"recNum");
    AssignIfChanged(
        o, qint64(std::min<uint64_t>(ExtractDocumentNum(o.value(u"document").toString()), INT32_MAX)),
        u"documentNum");
    return commit(connection);
}

bool TargDelete(TFConnection& connection, uint32_t recNum) {
    store::ObjectPtr object = TargetMOForRecNum(connection, recNum, true);
    store::Context* context = contextOf(connection);
    if (object && context) {
        context->deleteObject(object);
    }
    return commit(connection);
}

// ---- TargChange

TargChange::TargChange(TFConnection& connection, uint32_t number) : recNum(number) {
    // A number without a line still gives a usable change: both copies are blank but for the
    // number, and a later Save can write the line under it.
    if (!TargetForRecNum(connection, number, before, true)) {
        before.thisTarg = int32_t(number);
    }
    after = before;
}

// Nothing is read here; the line must carry its record number in thisTarg, since Save writes under
// that number.
TargChange::TargChange(const Target& line) : before(line), after(line), recNum(uint32_t(line.thisTarg)) {}

bool TargChange::Save(TFConnection& connection) {
    const bool written = TargWrite(connection, recNum, after, false) != 0;
    TargOwnRecNum(before) = int32_t(recNum);
    TargOwnRecNum(after) = int32_t(recNum);
    return written;
}

namespace {

// SaveRefs with the references' objects from `targetOf` (entity, record number; none for 0); with
// `amounts`, the amount and the cost of goods as well.
bool saveRefs(TFConnection& connection, TargChange& change,
              const std::function<store::ObjectPtr(const QString&, int32_t)>& targetOf,
              bool amounts = false) {
    // The short way needs the line's object in the context and already loaded. Otherwise the whole
    // record is written. On the short way, edits to fields not handled below are not stored, so a
    // caller that changed anything else has to use Save.
    store::ObjectPtr object =
        gWholeLineWrites > 0 ? nullptr : cachedOrRegistered(connection, kTargs, change.recNum);
    if (!object || object->isFault()) {
        return change.Save(connection);
    }
    const uint32_t recNum = change.recNum;
    Target& after = change.after;
    const Target& before = change.before;
    // Runs before the open figures are compared further down, because it is what may empty them.
    prepareLine(after);
    after.thisTarg = int32_t(recNum);
    for (const LineRef& ref : kLineRefs) {
        if (after.*ref.field != before.*ref.field) {
            // An empty value clears the reference. That happens for number 0 and also when
            // targetOf has no object for the number.
            const store::ObjectPtr target =
                after.*ref.field != 0 ? targetOf(*ref.entity, after.*ref.field) : nullptr;
            AssignIfChanged(*object, target ? QVariant::fromValue(target) : QVariant(), ref.key);
        }
    }
    if (amounts) {
        AssignIfChanged(*object, RecordEntity::DecimalValue(after.amount), u"amount");
        AssignIfChanged(*object, RecordEntity::DecimalValue(after.cogsAmount), u"cogsAmount");
    }
    // Only the step from filled to empty is written. If the amount is 40.00 and the open balance
    // 40.00, prepareLine has emptied the latter and NaN is stored; a balance changed from 40.00 to
    // 25.00 would need Save.
    if (after.openBalance.IsEmpty() && !before.openBalance.IsEmpty()) {
        object->setValue(u"openBalance", QVariant::fromValue(store::Decimal::nan()));
    }
    if (after.openQty.IsEmpty() && !before.openQty.IsEmpty()) {
        object->setValue(u"openQty", QVariant::fromValue(store::Decimal::nan()));
    }
    AssignIfChanged(*object, after.transIsArOrAp, u"transIsArOrAp");
    AssignIfChanged(*object, qint64(recNum), u"thisTarg");
    AssignIfChanged(*object, qint64(recNum), u"recNum");
    AssignIfChanged(*object, qint64(std::min<uint64_t>(ExtractDocumentNum(after.document), INT32_MAX)),
                    u"documentNum");
    TargOwnRecNum(change.before) = int32_t(recNum);
    TargOwnRecNum(after) = int32_t(recNum);
    return commit(connection);
}

} // namespace

bool TargChange::SaveRefs(TFConnection& connection) {
    store::Context* context = contextOf(connection);
    return context ? saveRefs(connection, *this,
                              [context](const QString& entity, int32_t number) {
                                  return RecNumToObject(entity, *context, number);
                              })
                   : Save(connection);
}

bool TargChange::SaveAmounts(TFConnection& connection) {
    store::Context* context = contextOf(connection);
    return context ? saveRefs(
                         connection, *this,
                         [context](const QString& entity, int32_t number) {
                             return RecNumToObject(entity, *context, number);
                         },
                         true)
                   : Save(connection);
}

bool WholeLineWrites::live() {
    return gWholeLineWrites > 0;
}

WholeLineWrites::WholeLineWrites() {
    ++gWholeLineWrites;
}

WholeLineWrites::~WholeLineWrites() {
    --gWholeLineWrites;
}

// Fetches the headers first and then the lines by the headers' object ids, so a number without a
// header brings in no lines. The result holds headers and lines together; the caller keeps it for
// as long as the objects should stay loaded.
std::vector<store::ObjectPtr> LoadTransactionsAhead(TFConnection& connection,
                                                    const std::vector<uint32_t>& headers) {
    std::vector<store::ObjectPtr> held;
    store::Context* context = contextOf(connection);
    if (!context || headers.empty()) {
        return held;
    }
    QVariantList numbers;
    numbers.reserve(qsizetype(headers.size()));
    for (uint32_t n : headers) {
        numbers.push_back(qint64(n));
    }
    fetchInGroups(*context, kMasters, QStringLiteral("recNum IN %@"), numbers, held);
    QVariantList ids;
    ids.reserve(qsizetype(held.size()));
    for (const store::ObjectPtr& o : held) {
        ids.push_back(QVariant::fromValue(o->objectId()));
    }
    fetchInGroups(*context, kTargs, QStringLiteral("masterMO IN %@"), ids, held);
    return held;
}

LoadedLines::LoadedLines(TFConnection& connection, const std::vector<uint32_t>& lines, bool transactions) {
    store::Context* context = contextOf(connection);
    // While whole lines are written, saveRefs would not use the loaded objects, so nothing is
    // fetched.
    if (!context || gWholeLineWrites > 0 || lines.empty()) {
        return;
    }
    QVariantList numbers;
    numbers.reserve(qsizetype(lines.size()));
    for (uint32_t n : lines) {
        numbers.push_back(qint64(n));
    }
    fetchInGroups(*context, kTargs, QStringLiteral("recNum IN %@"), numbers, held_);
    const QVariantList headers = toOneIds(held_, u"masterMO");
    if (transactions) {
        // Brings in all lines of the transactions concerned, so the lines asked for are now in
        // held_ twice.
        fetchInGroups(*context, kTargs, QStringLiteral("masterMO IN %@"), headers, held_);
    }
    // Finds record numbers borne by more than one line. The object is part of the pair so that the
    // same line fetched twice is not mistaken for two lines.
    std::vector<std::pair<int64_t, const store::Object*>> seen;
    seen.reserve(held_.size());
    for (const store::ObjectPtr& o : held_) {
        int64_t n = 0;
        if (!o->intValue(o->entity().recNumProp, &n)) {
            n = o->value(u"recNum").toLongLong();
        }
        seen.emplace_back(n, o.get());
    }
    // Fetched after the numbers were collected, so that header numbers are not compared with line
    // numbers.
    fetchInGroups(*context, kMasters, QStringLiteral("self IN %@"), headers, held_);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    // After sorting and removing equal pairs, a repeated number means different objects: (7,A),
    // (7,A), (7,B), (9,C) shrinks to (7,A), (7,B), (9,C) and leaves 7 in shared_. The numbers come
    // out in order, as the binary search in save needs.
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].first == seen[i - 1].first) {
            shared_.push_back(uint32_t(seen[i].first));
        }
    }
}

bool LoadedLines::save(TFConnection& connection, TargChange& change) const {
    store::Context* context = contextOf(connection);
    // For a number that several lines share, the short way would change whichever object it met
    // first, so the change goes to Save instead.
    if (!context || std::binary_search(shared_.begin(), shared_.end(), change.recNum)) {
        return change.Save(connection);
    }
    // The few accounts, names and items the lines come to name stay loaded while the group is walked.
    return saveRefs(connection, change, [this, context](const QString& entity, int32_t number) {
        // A plain scan is enough for a few entries. An answer of none is kept too, so a number
        // without an object is looked up once per group.
        for (const auto& [e, n, o] : targets_) {
            if (e == &entity && n == number) {
                return o;
            }
        }
        store::ObjectPtr o = RecNumToObject(entity, *context, number);
        targets_.emplace_back(&entity, number, o);
        return o;
    });
}

bool ForEachLoadedLine(TFConnection& connection, const std::vector<uint32_t>& lines, bool transactions,
                       const std::function<bool(const LoadedLines&, uint32_t)>& each) {
    constexpr size_t kGroup = 500;
    // The balances the walk moves are written once, at its end.
    std::optional<ListWritesAtEnd> balances;
    // Balances are collected only when lines may take the short way; under WholeLineWrites they
    // are not held back here.
    if (gWholeLineWrites == 0) {
        balances.emplace(connection);
    }
    for (size_t at = 0; at < lines.size(); at += kGroup) {
        const std::vector<uint32_t> group(lines.begin() + qsizetype(at),
                                          lines.begin() + qsizetype(std::min(lines.size(), at + kGroup)));
        // Lives for one group, so its objects are let go before the next is loaded. 1100 lines are
        // walked as 500, 500 and 100.
        const LoadedLines loaded(connection, group, transactions);
        for (uint32_t recNum : group) {
            // The first false ends the walk, including the groups not yet loaded. Lines handled
            // before it are not undone here.
            if (!each(loaded, recNum)) {
                return false;
            }
        }
    }
    return true;
}

// ---- Links

bool RecordLinks(TFConnection& connection, LinkList& links) {
    if (!store::BeginTransaction(connection)) {
        return false;
    }
    // Whatever fails, nothing of the batch may reach the store: the callers have already moved the open
    // balances for the whole batch and abandon them with it. The links numbered so far become unstored
    // again.
    std::vector<Link*> numbered;
    // Ends the store transaction without keeping it and resets the links numbered so far, so that
    // the caller's objects again read as unstored and could be recorded anew.
    const auto fail = [&connection, &numbered] {
        store::EndTransaction(connection, false);
        for (Link* link : numbered) {
            link->recNum = 0;
            link->sibling = 0;
            link->tOneIsSource = false;
        }
        return false;
    };
    for (const std::shared_ptr<Link>& link : links) {
        if (!link || !link->isDirty) {
            continue;
        }
        // A changed link that already has a number was stored before; writing it here would store
        // it twice, so the whole batch fails.
        if (link->recNum != 0) {
            TF_ERROR(264, link->recNum, 1);
            return fail();
        }
        // An empty pool fails the batch, never the program: nothing of it is stored.
        const uint32_t a = TransNextRecNum();
        if (a == 0) {
            TF_ERROR(98, 0, 1);
            return fail();
        }
        const uint32_t b = TransNextRecNum();
        if (b == 0) {
            TF_ERROR(266, 0, 1);
            return fail();
        }
        // Noted before the first write, so that a link whose own write fails is reset as well.
        numbered.push_back(link.get());
        link->recNum = int32_t(a);
        link->sibling = b;
        link->tOneIsSource = true;
        if (!LinkWriteNew(connection, a, *link)) {
            return fail();
        }
        // Each link is stored as two records, one seen from either side. With a = 501 and b = 502,
        // the link goes in under 501 with sibling 502, and the copy with its ends swapped goes in
        // under 502 with sibling 501.
        std::shared_ptr<Link> mirror = link->copy();
        std::swap(mirror->tOne, mirror->tTwo);
        std::swap(mirror->mOne, mirror->mTwo);
        mirror->sibling = a;
        mirror->tOneIsSource = false;
        if (!LinkWriteNew(connection, b, *mirror)) {
            return fail();
        }
    }
    const store::Error error = store::EndTransaction(connection, true);
    if (error.isSet()) {
        logError(error);
        // The store transaction has ended by now, so fail() must not run and end it again; only
        // the links' numbers are taken back.
        for (Link* link : numbered) {
            link->recNum = 0;
            link->sibling = 0;
            link->tOneIsSource = false;
        }
        return false;
    }
    return true;
}

// ---- Numbers

uint64_t ExtractDocumentNum(const QString& document) {
    if (document.isEmpty()) {
        return 0;
    }
    // Finds the last run of digits: "A12-34x" gives 34. The search stops before index 0, but start
    // is 0 when nothing is found, so "7" and "5A" still give 7 and 5, and "ABC" gives 0.
    qsizetype end = -1;
    for (qsizetype i = document.size() - 1; i >= 1; --i) {
        if (document.at(i).isDigit()) {
            end = i;
            break;
        }
    }
    qsizetype start = 0;
    if (end >= 0) {
        start = end;
        while (start > 0 && document.at(start - 1).isDigit()) {
            --start;
        }
    }
    uint64_t value = 0;
    for (qsizetype i = start; i < document.size() && document.at(i).isDigit(); ++i) {
        // isDigit also accepts decimal digits of other scripts, which digitValue converts
        // correctly.
        const int digit = document.at(i).digitValue();
        // Tested before multiplying, since unsigned arithmetic would wrap silently. A number too
        // large answers the maximum, which callers here cut to INT32_MAX.
        if (value > (UINT64_MAX - uint64_t(digit)) / 10) {
            return UINT64_MAX;
        }
        value = value * 10 + uint64_t(digit);
    }
    return value;
}

uint32_t TransNextRecNum() {
    TransDocument* doc = CurrentTransDocument();
    // Without a current document there is no number to give. Callers here treat 0 as a failure and
    // write nothing under it.
    return doc ? doc->nextRecNum() : 0;
}
