/*
 * Gives each audit text a number and turns numbers back into texts, through two maps that mirror
 * each other. Records of the open company's store enter them when fetched or saved, by way of the
 * record class's hooks, which is why that class is registered before a load or an insert.
 * putString enters a new text before its record is saved and remembers it as unsaved, so that a
 * later lookup can drop it if the insert was lost. The dictionary is made on first need and tied
 * to one store.
 */
#include "app/document/AuditDict.h"

#include "app/document/TFCompanyFileDoc.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"
#include "users/TFVeravorAvida.h"

namespace {

const QString kRecNum = QStringLiteral("recNum");
const QString kDictString = QStringLiteral("dictString");

// The store is held weakly, so the dictionary does not keep a closed company's store alive. The
// dictionary itself stays in memory until the next one replaces it.
struct CompanyDict {
    std::weak_ptr<store::Store> store;
    std::unique_ptr<AuditDict> dict;
};

CompanyDict& companyDict() {
    static CompanyDict held;
    return held;
}

// The open company's store; nullptr while none is open.
std::shared_ptr<store::Store> openStore() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->store() : nullptr;
}

// A dictionary record: enters the open company's dictionary when it is fetched or saved. Records of
// another file (a copy being converted or restored) stay out of it.
class AuditDictItemMO : public store::TFManagedObject {
protected:
    void awakeFromFetch() override {
        store::TFManagedObject::awakeFromFetch();
        enter();
    }
    void didSave() override {
        store::TFManagedObject::didSave();
        // A record whose deletion was just saved must not enter the maps again.
        if (!isDeleted())
            enter();
    }

private:
    void enter() {
        // Only a dictionary that already exists is used: making one here would start a full load
        // from inside a fetch or save.
        AuditDict* dict = CompanyAuditDictIfMade();
        if (dict && context() && context()->storePtr() == openStore())
            dict->auditDictRecordAwakened(*this);
    }
};

} // namespace

void AuditDict::load(TFCompanyFileDoc& doc) {
    RegisterAuditDictRecordClass();
    store::Context* context = doc.managedObjectContext();
    if (!context)
        return;
    // The records enter the maps as they are fetched; those the context held already are entered from
    // the result.
    store::Error error;
    for (const store::ObjectPtr& record : context->fetch(store::FetchRequest(cAuditDictItemsTableID), &error))
        if (record && !record->isDeleted())
            auditDictRecordAwakened(*record);
}

void AuditDict::auditDictRecordAwakened(const store::Object& record) {
    // A missing or unreadable number reads as 0, which putString uses for "no number", so such a
    // record is left out.
    const uint32_t recNum = record.value(kRecNum).toUInt();
    if (recNum == 0)
        return;
    const QString text = record.value(kDictString).toString();
    enter(text, recNum);
    // Saved: no longer at risk of a rolled-back commit.
    if (auto it = m_unsaved.find(text); it != m_unsaved.end()) {
        // The mark goes when this record is the pending one or the pending one is gone. Another
        // live record waiting under the same text keeps it.
        const std::shared_ptr<store::Object> pending = it->lock();
        if (!pending || pending.get() == &record)
            m_unsaved.erase(it);
    }
}

void AuditDict::enter(const QString& text, uint32_t recNum) {
    // Old partners are removed first so that the maps stay one to one. With A as 5 and B as 7,
    // entering B as 5 removes A here, then removes 7 below, and leaves only B as 5.
    if (const auto old = m_byRecNum.constFind(recNum); old != m_byRecNum.cend() && *old != text)
        if (m_byString.value(*old) == recNum)
            m_byString.remove(*old);
    if (const auto old = m_byString.constFind(text); old != m_byString.cend() && *old != recNum)
        m_byRecNum.remove(*old);
    m_byString.insert(text, recNum);
    m_byRecNum.insert(recNum, text);
}

void AuditDict::dropIfAbandoned(const QString& text) {
    const auto it = m_unsaved.find(text);
    if (it == m_unsaved.end())
        return;
    // Saved records have already left m_unsaved, so an entry found here is either still waiting
    // for its commit, and stays, or has lost its record, and its pair is removed from both maps.
    const std::shared_ptr<store::Object> pending = it->lock();
    if (pending && pending->isValid() && !pending->isDeleted())
        return;
    m_unsaved.erase(it);
    if (const auto number = m_byString.constFind(text); number != m_byString.cend()) {
        m_byRecNum.remove(*number);
        m_byString.remove(text);
    }
}

uint32_t AuditDict::putString(store::TFCoreDataAccess& connection, const QString& text) {
    // Must come before the lookup, or a text whose insert was rolled back would return a number
    // that no record holds.
    dropIfAbandoned(text);
    if (const auto found = m_byString.constFind(text); found != m_byString.cend())
        return *found;
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return 0;
    // Taken before the insert, so that a failure here leaves no record without a number in the
    // context.
    const uint32_t recNum = freeRecNum(connection);
    if (recNum == 0)
        return 0;
    RegisterAuditDictRecordClass();
    const store::ObjectPtr record = context->insert(cAuditDictItemsTableID);
    if (!record)
        return 0;
    record->setValue(kDictString, text);
    record->setValue(kRecNum, qint64(recNum));
    // Entered at once, so that asking for the same text again before the commit returns this
    // number instead of inserting a second record.
    enter(text, recNum);
    m_unsaved.insert(text, record);
    return recNum;
}

std::optional<QString> AuditDict::getString(store::TFCoreDataAccess&, uint32_t recNum) {
    const auto found = m_byRecNum.constFind(recNum);
    if (found == m_byRecNum.cend())
        return std::nullopt;
    // A copy, because the next call may erase the map entry that the iterator points to. The
    // number is then looked up again to see whether it survived.
    const QString text = *found;
    dropIfAbandoned(text);
    if (!m_byRecNum.contains(recNum))
        return std::nullopt;
    return text;
}

uint32_t AuditDict::freeRecNum(store::TFCoreDataAccess&) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const int32_t n = doc ? doc->nextFreeRecNumInPoolWithKey(kAuditDictRecNumPoolKey) : 0;
    // The pool answers with a signed number; zero or less becomes 0, which putString passes on as
    // its own failure.
    return n > 0 ? uint32_t(n) : 0;
}

bool AuditDict::purge(store::TFCoreDataAccess& connection) {
    if (DBDeleteRecords(connection, cAuditDictItemsTableID, store::Predicate::truePredicate()).isSet())
        return false;
    m_byString.clear();
    m_byRecNum.clear();
    m_unsaved.clear();
    return true;
}

AuditDict* CompanyAuditDictIfMade() {
    const std::shared_ptr<store::Store> store = openStore();
    CompanyDict& held = companyDict();
    // The test for no open store is needed: with no company open and the held store gone, both
    // pointers would be null, compare equal and hand out the old dictionary.
    if (!store || held.store.lock() != store)
        return nullptr;
    return held.dict.get();
}

AuditDict* CompanyAuditDict() {
    if (AuditDict* made = CompanyAuditDictIfMade())
        return made;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const std::shared_ptr<store::Store> store = openStore();
    if (!doc || !store)
        return nullptr;
    // Held before it loads, so that the records fetched by the load find it.
    CompanyDict& held = companyDict();
    held.dict = std::make_unique<AuditDict>();
    held.store = store;
    held.dict->load(*doc);
    return held.dict.get();
}

namespace {
const bool kRegistered = [] {
    RegisterAuditDictRecordClass();
    return true;
}();
} // namespace

void RegisterAuditDictRecordClass() {
    // The local static runs the registration once, so load and putString can call this each time
    // without checking.
    static const bool done = [] {
        store::registerObjectClass(QStringLiteral("AuditDictItemMO"),
                                   [] { return std::make_shared<AuditDictItemMO>(); });
        return true;
    }();
    (void)done;
}
