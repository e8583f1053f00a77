/*
 * Sorts the company's accounts into four lists (three report sections and an exclusion list),
 * loads and saves that assignment, and answers which section an account is in. GetManager builds
 * the one manager: section ids and names come from a resource, then the stored entries are read,
 * then accounts found in no list get a default by account type. Entries pair a record number with
 * a delete count, and lookups check the pair against the account list, so an entry for a deleted
 * account stops counting. Edits set a changed flag that decides whether m_WriteSectionList writes.
 * Edits also drop the in-use table that ListsView consults for the cash-flow lists.
 */
#include "reports/axes/CashFlowSections.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "dict/DataDictRecordBuffer.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RecordIO.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/CashBasis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kUndepositedFundsKind = 5;
// Stored order is one list record, then for each section its record followed directly by its
// entries. The reader relies on this order and on the counts in the records.
constexpr uint16_t kTagSectionList = 1, kTagSection = 2, kTagEntry = 3;
// Version 1 entries hold main-index positions; version 2 entries hold record numbers.
constexpr uint16_t kEntriesByPosition = 1, kEntriesByRecNum = 2;
const QString kBlobs = QStringLiteral("blobs");

int32_t accountCount() {
    return SortedIndexSize(kAccntsListID);
}

// The bytes 01 02 give 0x0102 (258) when big is true and 0x0201 (513) when it is false.
uint16_t read16(const uint8_t* p, bool big) {
    return big ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

// The three stored records, each laid out by its data dictionary.
const DataDictInfo& sectionListLayout() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::unique_ptr<DataDictInfo> d = SectionListDiskType_DD();
    return *d;
}
const DataDictInfo& sectionLayout() {
    static const std::unique_ptr<DataDictInfo> d = SectionDiskType_DD();
    return *d;
}
const DataDictInfo& entryLayout() {
    static const std::unique_ptr<DataDictInfo> d = SectionContentDiskType_DD();
    return *d;
}

// The manager as the cash-flow lists see it.
class ListsView : public CashFlowManager {
public:
    // Keeps a reference, not ownership, so the manager must outlive the view.
    explicit ListsView(TCashFlowManagerType& m) : m_(m) {}
    // Also true when no income account is in a section. m_MakeAccntInUseList builds nothing then,
    // and accntIsInUse asks the sections directly.
    bool hasAccntList() const override { return m_.m_pAccntInUseList() || m_.noIncomeAccntsInSections(); }
    void makeAccntList() override { m_.m_MakeAccntInUseList(); }
    void dropAccntList() override { m_.m_DropAccntInUseList(); }
    bool accntIsInUse(int16_t accnt) const override {
        // Both paths give the same kind of answer. The table only saves searching the sections
        // again for each line.
        const TCashFlowAccntListType* inUse = m_.m_pAccntInUseList();
        return inUse ? inUse->GetCFAccntIsInUse(accnt) != 0 : m_.m_AccountIsInUse(accnt);
    }

private:
    TCashFlowManagerType& m_;
};

// The view refers to the manager. Members are destroyed in reverse order, so with this declaration
// order the view goes first.
struct Holder {
    std::unique_ptr<TCashFlowManagerType> manager;
    std::unique_ptr<ListsView> view;
};
Holder& holder() {
    static Holder h;
    return h;
}

} // namespace

int16_t TCashFlowManagerType::AccountDelCount(int16_t account) {
    // A deleted account gives -1 just as a missing one does, so callers need not tell the two
    // apart.
    const Accnt* a = ListAccnt(account);
    return a && !a->deleted ? a->delCount : int16_t(-1);
}

// An entry holds only while the counts agree: {12, 0} stops matching once record 12 has count 1 or
// is deleted.
bool TCashFlowManagerType::valid(const TCashFlowSectionAccountType& e) const {
    return AccountDelCount(e.recNum) == e.delCount;
}

TCashFlowManagerType* TCashFlowManagerType::GetManager() {
    Holder& h = holder();
    if (h.manager)
        return h.manager.get();
    // Built in a local first and moved to the holder only after a successful read. After a failure
    // nothing is kept, and the next call tries again.
    auto m = std::make_unique<TCashFlowManagerType>();
    // With no company document open this stays null, the store is not read, and the lists are
    // filled with defaults.
    TFConnection* c = nullptr;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        c = &doc->connection();
    if (!m->m_ReadSectionList(c, true))
        return nullptr;
    h.manager = std::move(m);
    h.view = std::make_unique<ListsView>(*h.manager);
    SetCashFlowManager(h.view.get());
    return h.manager.get();
}

// The view is unregistered before it is destroyed, so the cash-flow lists are not left with a
// dangling pointer. The next GetManager call reads everything anew.
void TCashFlowManagerType::DiscardManager() {
    Holder& h = holder();
    if (h.view)
        SetCashFlowManager(nullptr);
    h.view.reset();
    h.manager.reset();
}

// Each resource entry has a nonzero big-endian word, a big-endian id at offset 2, a
// zero-terminated name at offset 16 and padding to an even offset. Bytes 4 to 15 are not used
// here.
bool TCashFlowManagerType::m_ReadSectionResource() {
    if (m_DefinitionsLoaded)
        m_CleanUpSectionArray(false);
    const std::optional<std::vector<uint8_t>> res =
        CarbonResourceMgr::GetResourceCopy(CarbonResourceMgr::fourCC("MTBL"), kCashFlowSectionsResource);
    if (!res) {
        TF_ERROR(kNoCashFlowSections, kCashFlowSectionsResource, 1);
        return false;
    }
    const std::vector<uint8_t>& b = *res;
    size_t at = 0;
    int filled = 0;
    // Reading ends at a zero word, at the end of the data or after three sections, the size of
    // m_Sections.
    while (at + 2 <= b.size() && read16(&b[at], true) != 0 && filled < 3) {
        if (at + 16 > b.size())
            break;
        const uint16_t id = read16(&b[at + 2], true);
        size_t end = at + 16;
        while (end < b.size() && b[end] != 0)
            ++end;
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(&b[at + 16]), qsizetype(end - at - 16));
        at = end + 1;
        // Entries start at even offsets. A four-letter name in an entry at 0 has its zero byte at
        // 20, so the next offset is 21, moved up to 22.
        at += at % 2;
        // An entry with id 0 is passed over without using up one of the three places.
        if (id == 0)
            continue;
        m_AddSection(id, name, filled++);
    }
    // The exclusion list has no entry in the resource, so its id is set here. m_GetSectionByID
    // needs it to find list 3.
    m_ExcludeSection.m_id = kCashFlowExcluded;
    m_DefinitionsLoaded = true;
    return true;
}

bool TCashFlowManagerType::m_ReadSectionList(store::TFCoreDataAccess* connection, bool force) {
    // Definitions must come first, because defaults find their list by section id.
    if (!m_DefinitionsLoaded && !m_ReadSectionResource())
        return false;
    // A re-read replaces the lists, so unsaved edits are dropped. Without force, a manager already
    // read from the store and unchanged is left alone.
    if (connection && (force || !m_ReadFromStore || m_SectionsChanged))
        m_ReadSections(*connection);
    // A stored assignment is kept and only accounts in no list get a default. With four empty
    // lists, every account is given its default.
    if (!m_SectionsAreEmpty())
        m_SyncNewEdlistAccntChanges();
    else
        m_SetDefaultAccountList(false);
    return true;
}

bool TCashFlowManagerType::m_ReadSections(store::TFCoreDataAccess& connection) {
    m_CleanUpSectionArray(true);
    const std::optional<BLOB> blob = ReadBLOB(connection, kBlobs, kCashFlowSectionsBlob,
                                              QStringLiteral("recNum"), QStringLiteral("blobData"));
    // A company with no stored assignment is not an error. The lists stay empty, and
    // m_ReadSectionList then fills in the defaults.
    if (!blob || blob->length() == 0)
        return true;
    return m_ReadSectionsFrom(reinterpret_cast<const uint8_t*>(blob->bytes()), size_t(blob->length()));
}

bool TCashFlowManagerType::m_ReadSectionsFrom(const uint8_t* bytes, size_t length) {
    m_CleanUpSectionArray(true);
    if (!bytes || length < kTagBufHdrSize)
        return false;
    std::vector<uint8_t> copy(bytes, bytes + length);
    // The first two bytes tell the byte order: 01 05 means big-endian, anything else is read as
    // little-endian.
    const bool big = copy[0] == 0x01 && copy[1] == 0x05;
    const int32_t order = big ? kByteOrderBig : kByteOrderLittle;
    UTagBufReader reader(copy.data(), copy.size(), order);
    if (!reader.valid())
        return false;
    UTag tag;
    // The next record, of the wanted tag, whole, read into its memory form.
    const auto next = [&](uint16_t want, const DataDictInfo& layout, void* record) {
        // A record longer than the layout is accepted, a shorter one is not. The tag variable is
        // shared with the loop below, which checks the version of the entry just read.
        if (!reader.GetNextTag(tag) || tag.tag != want || tag.version == 0 ||
            tag.dataSize < size_t(layout.diskSize()))
            return false;
        const uint8_t* data = reader.GetNextRecord();
        if (!data)
            return false;
        layout.DiskToMem(order, kHostByteOrder, record, data, int16_t(tag.dataSize), 0, false);
        return true;
    };
    SectionListDiskType head;
    if (!next(kTagSectionList, sectionListLayout(), &head))
        return false;
    // Positions of version 1 entries mean the accounts at those positions now, mapped once.
    int i = 0;
    bool complete = true;
    // At most four lists are filled. A count of 5 leaves i at 4, which differs from numSections,
    // so the read returns false after filling four.
    for (; i < head.numSections && i < 4 && complete; ++i) {
        SectionDiskType section;
        if (!next(kTagSection, sectionLayout(), &section)) {
            complete = false;
            break;
        }
        TCashFlowSectionType& l = list(i);
        // The stored id replaces the one from the resource, while the name from the resource
        // stays.
        l.m_id = section.m_id;
        for (uint16_t n = 0; n < section.numAccnts; ++n) {
            SectionContentDiskType entry;
            if (!next(kTagEntry, entryLayout(), &entry)) {
                complete = false;
                break;
            }
            int16_t account = entry.recNum;
            // In version 1 a stored 7 means the account at position 7 of the account list. In
            // version 2 it is record number 7 itself.
            if (tag.version == kEntriesByPosition)
                account = SortedIndexEntry(kAccntsListID, account);
            // An entry whose account is gone or has another delete count is dropped here without
            // failing the read.
            m_AddSectionAccount(l, account, entry.delCount);
        }
    }
    if (!complete || i != head.numSections)
        return false;
    // Reached only after a complete read, so a damaged form does not count as read from the store.
    m_SectionsChanged = false;
    m_ReadFromStore = true;
    return true;
}

std::vector<uint8_t> TCashFlowManagerType::m_SectionBytes() {
    // Changes the manager: the exclusion list is rebuilt so that the stored form covers accounts
    // that are in none of the three sections.
    m_GenerateExcludeAccountList();
    UTagBufWriter w(kByteOrderLittle);
    if (!w.Alloc())
        return {};
    SectionListDiskType head;
    head.numSections = 4;
    DataDictRecordBuffer headRecord(kHostByteOrder, &head, sectionListLayout());
    if (!w.AddRecord(UTag{kTagSectionList, 1, 0}, &headRecord))
        return {};
    SectionDiskType section;
    SectionContentDiskType entry;
    // These buffers are given the addresses of section and entry, so the loop must set new values
    // in those same two structs before each AddRecord.
    DataDictRecordBuffer sectionRecord(kHostByteOrder, &section, sectionLayout());
    DataDictRecordBuffer entryRecord(kHostByteOrder, &entry, entryLayout());
    for (unsigned index = 0; index < 4; ++index) {
        // The copy holds valid entries only, so numAccnts equals the number of entry records
        // written after it. The reader depends on that match.
        const TCashFlowSectionType copy = m_GetSection(index);
        section.m_id = copy.m_id;
        section.numAccnts = uint16_t(copy.m_Accounts.size());
        if (!w.AddRecord(UTag{kTagSection, 1, 0}, &sectionRecord))
            return {};
        for (const TCashFlowSectionAccountType& e : copy.m_Accounts) {
            entry.recNum = e.recNum;
            entry.delCount = e.delCount;
            if (!w.AddRecord(UTag{kTagEntry, kEntriesByRecNum, 0}, &entryRecord))
                return {};
        }
    }
    uint16_t length = 0;
    // The bytes are copied into the result because the writer ends with this function.
    const auto* p = static_cast<const uint8_t*>(w.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    return p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>();
}

bool TCashFlowManagerType::m_WriteSections(store::TFCoreDataAccess& connection) {
    const std::vector<uint8_t> bytes = m_SectionBytes();
    if (bytes.empty())
        return false;
    if (!WriteBLOB(connection, kBlobs, kCashFlowSectionsBlob, bytes.data(), qsizetype(bytes.size()),
                   kByteOrderLittle, QStringLiteral("recNum"), QStringLiteral("blobData")))
        return false;
    // Cleared only after the write succeeded, so after a failure m_WriteSectionList will try
    // again.
    m_SectionsChanged = false;
    return true;
}

bool TCashFlowManagerType::m_WriteSectionList(store::TFCoreDataAccess& connection) {
    // With no changes nothing is written, and that counts as success.
    return !m_SectionsChanged || m_WriteSections(connection);
}

int TCashFlowManagerType::m_GetSectionByID(uint16_t id) const {
    for (int i = 0; i < 4; ++i)
        if (list(i).m_id == id)
            return i;
    return -1;
}

// Lists are searched from 0 to 3, so an account with valid entries in two lists belongs to the one
// with the lower index.
int TCashFlowManagerType::m_GetSectionByAccnt(int16_t account) const {
    for (int i = 0; i < 4; ++i)
        for (const TCashFlowSectionAccountType& e : list(i).m_Accounts)
            if (e.recNum == account) {
                if (valid(e))
                    return i;
                break;
            }
    return -1;
}

uint16_t TCashFlowManagerType::m_GetSectionIDByAccnt(int16_t account) const {
    const int i = m_GetSectionByAccnt(account);
    return i < 0 ? uint16_t(kCashFlowNoSection) : list(i).m_id;
}

bool TCashFlowManagerType::m_AccountIsInUse(int16_t account) const {
    const int i = m_GetSectionByAccnt(account);
    // Index 3 is the exclusion list, so an excluded account is not in use, just like one in no
    // list.
    return i >= 0 && i < 3;
}

void TCashFlowAccntListType::SetCFAccntIsInUse(int16_t account, uint8_t inUse) {
    if (account >= 1 && size_t(account) <= m_Flags.size())
        m_Flags[size_t(account - 1)] = inUse;
}

uint8_t TCashFlowAccntListType::GetCFAccntIsInUse(int16_t account) const {
    return account >= 1 && size_t(account) <= m_Flags.size() ? m_Flags[size_t(account - 1)] : 0;
}

void TCashFlowManagerType::m_MakeAccntInUseList() {
    if (m_NoIncomeAccntsInSections)
        return;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    // Record numbers are 16-bit, so the size is held to 0 to 32767. Without an account list the
    // table is empty and every account reads as not in use.
    const int32_t highest = accounts ? std::clamp<int32_t>(accounts->HighestUsedRecNum(), 0, INT16_MAX) : 0;
    auto inUse = std::make_unique<TCashFlowAccntListType>(int16_t(highest));
    for (const TCashFlowSectionType& section : m_Sections)
        for (const TCashFlowSectionAccountType& e : section.m_Accounts)
            if (valid(e) && m_AccountIsInUse(e.recNum))
                inUse->SetCFAccntIsInUse(e.recNum, 1);
    m_InUse = std::move(inUse);
}

// Entries for the account in other lists are left as they are, so a caller moving an account must
// deal with the old entry itself.
bool TCashFlowManagerType::m_AddAccountToSection(int16_t account, int16_t delCount, uint16_t id) {
    const int i = id > kCashFlowExcluded ? -1 : m_GetSectionByID(id);
    if (i < 0)
        return false;
    m_SectionsChanged = true;
    // The flags were computed from the old assignment and would give wrong answers after this
    // change.
    m_InUse.reset();
    return m_AddSectionAccount(list(i), account, delCount);
}

bool TCashFlowManagerType::m_AddSectionAccount(TCashFlowSectionType& l, int16_t account, int16_t delCount) {
    const Accnt* a = ListAccnt(account);
    if (!a || AccountDelCount(account) != delCount)
        return false;
    // Types 10 to 14 in a real section make the in-use table worthwhile. Only
    // m_CleanUpSectionArray sets the flag back, so it can stay false after the last such account
    // has left. That costs a table but gives no wrong answer.
    if (a->type >= 10 && a->type <= 14 && l.m_id != m_ExcludeSection.m_id)
        m_NoIncomeAccntsInSections = false;
    const TCashFlowSectionAccountType e{account, delCount};
    for (const TCashFlowSectionAccountType& x : l.m_Accounts)
        if (x == e)
            return false;
    l.m_Accounts.push_back(e);
    return true;
}

// The type picks the section: 1, 2, 5, 6 and 7 operating, 3 and 4 investing, 8 and 9 financing,
// any other type the exclusion list. A type 8 account, for example, goes to financing.
bool TCashFlowManagerType::m_SetDefaultForSingleAccount(int16_t account) {
    const Accnt* a = ListAccnt(account);
    if (!a)
        return false;
    uint16_t id = kCashFlowExcluded;
    switch (a->type) {
    case 2:
        // This account is put in no list at all, not even the exclusion list.
        // m_GenerateExcludeAccountList leaves it out too.
        if (a->special == kUndepositedFundsKind)
            return false;
        id = kCashFlowOperating;
        break;
    case 1:
    case 5:
    case 6:
    case 7:
        id = kCashFlowOperating;
        break;
    case 3:
    case 4:
        id = kCashFlowInvesting;
        break;
    case 8:
    case 9:
        id = kCashFlowFinancing;
        break;
    default:
        break;
    }
    const int i = m_GetSectionByID(id);
    if (i < 0)
        return false;
    m_AddSectionAccount(list(i), account, AccountDelCount(account));
    // Also clears a flag set by earlier edits, so a caller with unsaved changes must keep and
    // restore it, as m_SyncNewEdlistAccntChanges does.
    m_SectionsChanged = false;
    return true;
}

void TCashFlowManagerType::m_SetDefaultAccountList(bool markChanged) {
    // Definitions are kept because the defaults below look up their lists by id.
    m_CleanUpSectionArray(true);
    const int32_t n = accountCount();
    // Positions in the sorted account list count from 1, so the last one is n itself.
    for (int32_t p = 1; p <= n; ++p)
        m_SetDefaultForSingleAccount(SortedIndexEntry(kAccntsListID, p));
    m_InUse.reset();
    // Must come after the loop, since each default set there clears the flag.
    if (markChanged)
        m_SectionsChanged = true;
}

void TCashFlowManagerType::m_SyncNewEdlistAccntChanges() {
    const bool changed = m_SectionsChanged;
    const int32_t n = accountCount();
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kAccntsListID, p);
        if (m_GetSectionByAccnt(rec) < 0)
            m_SetDefaultForSingleAccount(rec);
    }
    // A defaulted new account is no change of the stored assignment.
    m_SectionsChanged = changed;
}

void TCashFlowManagerType::m_GenerateExcludeAccountList() {
    // Cleared before the loop so that the lookup below finds only accounts in the three sections,
    // and old exclusions are judged afresh.
    m_ExcludeSection.m_Accounts.clear();
    const int32_t n = accountCount();
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kAccntsListID, p);
        const Accnt* a = ListAccnt(rec);
        if (a && a->special != kUndepositedFundsKind && m_GetSectionByAccnt(rec) < 0)
            m_AddSectionAccount(m_ExcludeSection, rec, AccountDelCount(rec));
    }
}

// Empties all four lists but leaves ids and names in place. With keepDefinitions false, the next
// m_ReadSectionList reads the resource again.
void TCashFlowManagerType::m_CleanUpSectionArray(bool keepDefinitions) {
    m_InUse.reset();
    for (int i = 0; i < 4; ++i)
        list(i).m_Accounts.clear();
    if (!keepDefinitions)
        m_DefinitionsLoaded = false;
    m_NoIncomeAccntsInSections = true;
}

TCashFlowSectionType TCashFlowManagerType::m_GetSection(unsigned index) const {
    TCashFlowSectionType copy;
    if (index > 3)
        return copy;
    const TCashFlowSectionType& l = list(int(index));
    copy.m_id = l.m_id;
    copy.m_Name = l.m_Name;
    // Skipping stale entries can shift positions, so an entry number in this copy may differ from
    // the one m_GetSectionAccount uses.
    for (const TCashFlowSectionAccountType& e : l.m_Accounts)
        if (valid(e))
            copy.m_Accounts.push_back(e);
    return copy;
}

void TCashFlowManagerType::m_SetSection(const TCashFlowSectionType& l, unsigned index) {
    TCashFlowSectionType& to = list(index > 2 ? 3 : int(index));
    // The id is set before the accounts are added, because m_AddSectionAccount uses it to tell a
    // section from the exclusion list.
    to.m_id = l.m_id;
    to.m_Name = l.m_Name;
    to.m_Accounts.clear();
    // Duplicates and entries that no longer match their account are dropped silently, so the list
    // can end up shorter than the one given.
    for (const TCashFlowSectionAccountType& e : l.m_Accounts)
        m_AddSectionAccount(to, e.recNum, e.delCount);
    m_SectionsChanged = true;
    m_InUse.reset();
}

bool TCashFlowManagerType::m_GetSectionAccount(TCashFlowSectionAccountType* out, unsigned index,
                                               unsigned n) const {
    // A caller can step n up from 0 until this returns false. With a null out it only tests
    // whether the entry exists.
    if (index > 3 || n >= list(int(index)).m_Accounts.size())
        return false;
    if (out)
        *out = list(int(index)).m_Accounts[n];
    return true;
}

int TCashFlowManagerType::m_GetSectionAccountByRecNum(TCashFlowSectionAccountType* out, unsigned index,
                                                      int16_t account) const {
    if (index > 3)
        return -1;
    const std::vector<TCashFlowSectionAccountType>& entries = list(int(index)).m_Accounts;
    for (size_t n = 0; n < entries.size(); ++n)
        if (entries[n].recNum == account) {
            if (out)
                *out = entries[n];
            return int(n);
        }
    return -1;
}

bool TCashFlowManagerType::m_AddSection(uint16_t id, const QString& name, int index) {
    // Index 3 is refused: the exclusion list gets its id in m_ReadSectionResource and no name
    // there.
    if (index < 0 || index > 2)
        return false;
    m_Sections[index].m_id = id;
    m_Sections[index].m_Name = name.left(40);
    return true;
}

// The exclusion list counts too, so an assignment holding nothing but excluded accounts is kept
// and not replaced by defaults.
bool TCashFlowManagerType::m_SectionsAreEmpty() const {
    for (int i = 0; i < 4; ++i)
        if (!list(i).m_Accounts.empty())
            return false;
    return true;
}
