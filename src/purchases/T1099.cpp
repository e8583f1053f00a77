/*
 * Keeps the 1099 categories with the accounts assigned to them, and gathers the vendors and totals
 * for printing the forms. The list is built from a resource, then the company's stored choices are
 * laid over it; saving packs the active categories into a tagged buffer and stores it as one blob.
 * A single manager holds this state: the account and line-test lookups load it on demand, and
 * closing the company resets it. Changes to a category go through m_SetCategory, which keeps the
 * lookup bits in step. The print side fills a vendor record and leaves the printing to installed
 * hooks.
 */
#include "purchases/T1099.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/TaxId.h"
#include "dict/TagBuf.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "platform/ResourceCatalogue.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

// Null until Ensure1099Manager has been called for the first time. It points at a static object
// and must not be deleted.
T1099Manager* gp1099Manager = nullptr;

namespace {

constexpr int16_t kErrNoResource = 297;
constexpr uint16_t kTagList = 1, kTagCategory = 2, kTagAccounts = 3, kTagVersion = 4;
constexpr uint16_t kVersionBytes = 11;
constexpr uint16_t kCategoryBytes = 12;
constexpr uint16_t kMaxCategories = 500;
constexpr int16_t kWarnings = 2000;
constexpr int16_t kWarnNoVendors = 603;
constexpr int16_t kValidTexts = 12500;
constexpr uint16_t kTextValid = 11, kTextInvalid = 12;
constexpr int kStreetChars = 39;
const QString kBlobs = QStringLiteral("blobs");

// The resource stores its numbers high byte first, unlike the stored blob. The caller must have
// checked that two bytes are there.
uint16_t be16(std::span<const unsigned char> b, size_t at) {
    return uint16_t((b[at] << 8) | b[at + 1]);
}

// Writes the low byte first, the order get16 reads: 0x0102 becomes 02 01.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// One record of ready bytes.
class BytesRecord : public DBBuf {
public:
    explicit BytesRecord(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // The requested byte order is ignored because the bytes were already laid out low byte first.
    // The pointer leads into this record, so the record must outlive its use, and the length has
    // to fit 16 bits.
    void* GetFlippedWriteBuffer(int32_t, uint16_t* length) override {
        *length = uint16_t(bytes_.size());
        return bytes_.data();
    }

private:
    std::vector<uint8_t> bytes_;
};

int32_t highestAccount() {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    return accounts ? std::max<int32_t>(accounts->HighestUsedRecNum(), 0) : 0;
}

// Sizes the bits to cover both the highest account in use and the highest one given. With 40 as
// the highest in use and accounts 12 and 55, there are 56 bits, with 12 and 55 set. Earlier bits
// are dropped.
void setBits(std::vector<bool>& bits, const std::vector<int16_t>& accounts) {
    int32_t size = highestAccount() + 1;
    for (int16_t a : accounts) {
        size = std::max<int32_t>(size, a + 1);
    }
    bits.assign(size_t(size), false);
    for (int16_t a : accounts) {
        if (a > 0) {
            bits[size_t(a)] = true;
        }
    }
}

// An account beyond the end, such as one created after the bits were built, counts as not set.
bool bitSet(const std::vector<bool>& bits, int16_t accnt) {
    return accnt > 0 && size_t(accnt) < bits.size() && bits[size_t(accnt)];
}

} // namespace

// ---- Categories

T1099Category::T1099Category(const T1099Category& other)
    : id(other.id), name(other.name), flags(other.flags), printTag(other.printTag),
      accounts_(other.accounts_), accountBits_(other.accountBits_) {}

T1099Category& T1099Category::operator=(const T1099Category& other) {
    if (this != &other) {
        id = other.id;
        name = other.name;
        flags = other.flags;
        printTag = other.printTag;
        accounts_ = other.accounts_;
        accountBits_ = other.accountBits_;
    }
    return *this;
}

bool T1099Category::hasAccount(int16_t accnt) const {
    // The binary search relies on the ascending order that setAccounts establishes.
    return std::binary_search(accounts_.begin(), accounts_.end(), accnt);
}

// Sorting has to come first, since unique only removes neighbouring duplicates: 7, 3, 7, 0 becomes
// 3, 7. The lookup bits are not touched here, so the category must then be passed to m_SetCategory
// before lookups by account see the change.
void T1099Category::setAccounts(std::vector<int16_t> accounts) {
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(), [](int16_t a) { return a <= 0; }),
                   accounts.end());
    accounts_ = std::move(accounts);
}

// ---- The manager

bool T1099Manager::m_ReadCategoryResource(bool reload) {
    const ResourceRef* r = ResourceCatalogue::find(ResourceCatalogue::fourCC("CATL"), k1099CategoryResource);
    if (!r) {
        TF_ERROR(kErrNoResource, 0, 1);
        return false;
    }
    return m_ReadCategoryResourceFrom(r->bytes, reload);
}

// Each entry has five 16-bit numbers (id, dollars, inactive, excluded, print tag), then a name
// ended by a zero byte; an id of 0 ends the list. A first load adds categories. A reload changes
// only the name and threshold of active ones in place, so their accounts and flags stay, and it
// fails when an active entry's id is not in the list.
bool T1099Manager::m_ReadCategoryResourceFrom(std::span<const unsigned char> b, bool reload) {
    if (!reload && loaded_) {
        m_RemoveCategoryList(active_);
        m_RemoveCategoryList(inactive_);
    }
    version_ = Get1099Version();
    bool ok = true;
    for (size_t at = 0;;) {
        if (at + 2 > b.size()) {
            ok = false; // no end mark
            break;
        }
        const uint16_t id = be16(b, at);
        if (id == 0) {
            break;
        }
        if (at + 10 > b.size()) {
            ok = false;
            break;
        }
        const uint16_t dollars = be16(b, at + 2);
        const bool inactive = be16(b, at + 4) != 0;
        const bool excluded = be16(b, at + 6) != 0;
        const int16_t tag = int16_t(be16(b, at + 8));
        size_t end = at + 10;
        while (end < b.size() && b[end] != 0) {
            ++end;
        }
        if (end >= b.size()) {
            ok = false; // a name without its end
            break;
        }
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(b.data() + at + 10), qsizetype(end - at - 10));
        // Entries start at even offsets. For an entry at 0, a five-letter name ends at 15 and a
        // four-letter one at 14; both put the next entry at 16.
        at = (end + 2) & ~size_t(1);
        if (!reload) {
            if (!m_AddCategory(int16_t(id), name, dollars, inactive, excluded, tag)) {
                ok = false;
                break;
            }
        } else if (!inactive) {
            int index = -1;
            const T1099Category* c = m_GetCategoryByID(&index, int16_t(id));
            if (!c) {
                ok = false;
                break;
            }
            T1099Category copy = *c;
            copy.name = name;
            copy.threshold = BalFromSignedPennies(int64_t(dollars) * 100);
            m_SetCategory(copy, index);
        }
    }
    changed_ = true;
    loaded_ = ok;
    return ok;
}

// Clearing the lists also clears loaded_, so the next m_ReadCategoryList starts again from the
// resource and then looks for stored choices. Changes not yet written are lost.
void T1099Manager::m_Reset() {
    m_RemoveCategoryList(active_);
    m_RemoveCategoryList(inactive_);
    usedAccounts_.clear();
    storedRead_ = false;
    changed_ = false;
}

bool T1099Manager::m_AddCategory(int16_t id, const QString& name, uint16_t dollars, bool inactive,
                                 bool excluded, int16_t printTag) {
    T1099Category c;
    c.id = id;
    c.name = name;
    c.threshold = BalFromSignedPennies(int64_t(dollars) * 100);
    c.flags = (inactive ? k1099Inactive : 0) | (excluded ? k1099ExcludedFrom1096 : 0);
    c.printTag = printTag;
    (inactive ? inactive_ : active_).push_back(std::move(c));
    return true;
}

void T1099Manager::m_RemoveCategoryList(std::vector<T1099Category>& list) {
    list.clear();
    // The flag covers both lists, so dropping either one means that the resource has to be read
    // again.
    loaded_ = false;
}

bool T1099Manager::m_ReadCategories() {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection) {
        return true;
    }
    const std::optional<BLOB> blob = ReadBLOB(*connection, kBlobs, k1099CategoriesBlob,
                                              QStringLiteral("recNum"), QStringLiteral("blobData"));
    // A company without stored choices is not an error: the categories stay as the resource gave
    // them. storedRead_ stays false, so a later m_ReadCategoryList looks again.
    if (!blob || blob->length() == 0) {
        return true;
    }
    return m_ReadCategoriesFrom(reinterpret_cast<const uint8_t*>(blob->bytes()), size_t(blob->length()));
}

bool T1099Manager::m_ReadCategoriesFrom(const uint8_t* bytes, size_t length) {
    if (!bytes || length < kTagBufHdrSize) {
        return false;
    }
    // The reader works on a copy, so whatever it does to its buffer cannot reach the caller's
    // bytes.
    std::vector<uint8_t> copy(bytes, bytes + length);
    UTagBufReader reader(copy.data(), copy.size(), kByteOrderLittle);
    if (!reader.valid()) {
        return false;
    }
    UTag tag;
    const uint8_t* data = nullptr;
    // Takes the next record only if it has the wanted tag and at least the given size, which fixes
    // the order to list, version, then a category and its accounts in turn. data then points at
    // the new record, so values of the previous one must be read out before the next call.
    const auto next = [&](uint16_t want, size_t size) {
        if (!reader.GetNextTag(tag) || tag.tag != want || tag.dataSize < size) {
            return false;
        }
        data = reader.GetNextRecord();
        return data != nullptr;
    };
    if (!next(kTagList, 2)) {
        return false;
    }
    const uint16_t count = get16(data);
    if (count > kMaxCategories || !next(kTagVersion, kVersionBytes)) {
        return false;
    }
    // The length is bounded because a version that fills the whole field would have no zero byte
    // to stop at.
    const QString stored =
        QString::fromLatin1(reinterpret_cast<const char*>(data),
                            qsizetype(strnlen(reinterpret_cast<const char*>(data), kVersionBytes)));
    const bool sameEdition = stored == version_;
    for (uint16_t n = 0; n < count; ++n) {
        if (!next(kTagCategory, kCategoryBytes)) {
            return false;
        }
        const int16_t id = int16_t(get16(data));
        int64_t cents = 0;
        // The threshold is a signed 48-bit number of cents, low byte first, so it is put together
        // from the top byte down. 60 EA 00 00 00 00 in hex gives 60000 cents, or 600.00.
        for (int i = 5; i >= 0; --i) {
            cents = (cents << 8) | data[2 + i];
        }
        // With bit 47 set the value is negative: six FF bytes read as 2^48 - 1 and become -1.
        if (cents & (int64_t(1) << 47)) {
            cents -= int64_t(1) << 48;
        }
        const uint32_t bits = uint32_t(get16(data + 8)) | (uint32_t(get16(data + 10)) << 16);
        if (!next(kTagAccounts, 2)) {
            return false;
        }
        const uint16_t accounts = get16(data);
        // The record must really hold as many accounts as it claims; three accounts need 8 bytes,
        // counting the two of the number itself.
        if (tag.dataSize < 2 + size_t(accounts) * 2) {
            return false;
        }
        int index = -1;
        const T1099Category* c = m_GetCategoryByID(&index, id);
        if (!c) {
            continue; // a box this edition no longer has
        }
        T1099Category updated = *c;
        // A stored threshold applies only within the edition it was saved under; otherwise the one
        // already in the list stays.
        updated.threshold = sameEdition ? BalFromSignedPennies(cents) : c->threshold;
        // The inactive and excluded flags come from the category already loaded, so a stored copy
        // cannot override them; the remaining bits come from the store.
        updated.flags = (bits & ~(k1099Inactive | k1099ExcludedFrom1096)) |
                        (c->flags & (k1099Inactive | k1099ExcludedFrom1096));
        std::vector<int16_t> list;
        for (uint16_t i = 0; i < accounts; ++i) {
            list.push_back(int16_t(get16(data + 2 + 2 * i)));
        }
        updated.setAccounts(std::move(list));
        m_SetCategory(updated, index);
    }
    // m_SetCategory marked the list as changed for each category, but it now matches the store, so
    // the mark is taken back at the end.
    changed_ = false;
    storedRead_ = true;
    return true;
}

// Writes the records in the order m_ReadCategoriesFrom demands; a change to either one needs the
// same change in the other. Inactive categories are left out. An empty result means failure, as
// even a list without categories has its head and version records.
std::vector<uint8_t> T1099Manager::m_CategoryBytes() const {
    UTagBufWriter w(kByteOrderLittle);
    if (!w.Alloc()) {
        return {};
    }
    std::vector<uint8_t> head;
    put16(head, uint16_t(active_.size()));
    BytesRecord headRecord(head);
    std::vector<uint8_t> version(kVersionBytes, 0);
    // Ten characters at most leave a closing zero in the eleven-byte field.
    const QByteArray v = version_.toLatin1().left(kVersionBytes - 1);
    std::copy(v.begin(), v.end(), version.begin());
    BytesRecord versionRecord(version);
    if (!w.AddRecord(UTag{kTagList, 1, 0}, &headRecord) ||
        !w.AddRecord(UTag{kTagVersion, 1, 0}, &versionRecord)) {
        return {};
    }
    for (const T1099Category& c : active_) {
        std::vector<uint8_t> rec;
        put16(rec, uint16_t(c.id));
        const int64_t cents = BalSignedPennies(c.threshold);
        for (int i = 0; i < 6; ++i) {
            // Going through an unsigned value keeps the sign bits intact when shifted: -1 is
            // written as six FF bytes. The amount must fit 48 bits.
            rec.push_back(uint8_t((uint64_t(cents) >> (8 * i)) & 0xFF));
        }
        put16(rec, uint16_t(c.flags & 0xFFFF));
        put16(rec, uint16_t(c.flags >> 16));
        std::vector<uint8_t> accounts;
        put16(accounts, uint16_t(c.accounts_.size()));
        for (int16_t a : c.accounts_) {
            put16(accounts, uint16_t(a));
        }
        BytesRecord categoryRecord(rec);
        BytesRecord accountsRecord(accounts);
        if (!w.AddRecord(UTag{kTagCategory, 1, 0}, &categoryRecord) ||
            !w.AddRecord(UTag{kTagAccounts, 1, 0}, &accountsRecord)) {
            return {};
        }
    }
    uint16_t length = 0;
    const auto* p = static_cast<const uint8_t*>(w.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    // The bytes belong to the writer, which ends with this function, so they are copied out.
    return p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>();
}

bool T1099Manager::m_WriteCategories() {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection) {
        return false;
    }
    const std::vector<uint8_t> bytes = m_CategoryBytes();
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    // Empty bytes mean that packing failed; they are not written, so they cannot replace the
    // stored choices.
    const bool written = !bytes.empty() && WriteBLOB(*connection, kBlobs, k1099CategoriesBlob, bytes.data(),
                                                     qsizetype(bytes.size()), kByteOrderLittle,
                                                     QStringLiteral("recNum"), QStringLiteral("blobData"));
    // The transaction is ended on the failing path too, with written as its outcome, so that it
    // does not stay open.
    const store::Error error =
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, written);
    if (!written || error.isSet()) {
        if (error.isSet()) {
            qWarning() << "1099 categories not stored:" << error.description();
        }
        return false;
    }
    // Cleared only after the write and the end of the transaction both succeeded; after a failure
    // m_WriteCategoryList will try again.
    changed_ = false;
    return true;
}

bool T1099Manager::m_WriteCategoryList() {
    return !changed_ || m_WriteCategories();
}

bool T1099Manager::m_ReadCategoryList(bool reload) {
    if (!loaded_ || reload) {
        if (!m_ReadCategoryResource(reload)) {
            return false;
        }
        // A reload ends here, since the accounts and flags laid over the list earlier are still in
        // it.
        if (reload || (storedRead_ && !changed_)) {
            return true;
        }
    } else if (storedRead_ && !changed_) {
        return true;
    }
    // The list is reused only when it was read from the store and has not changed since. Otherwise
    // stored choices, if there are any, are laid over it again, so edits have to be written before
    // the next call. The result is ignored because the resource's categories can be used on their
    // own.
    m_ReadCategories();
    return true;
}

const T1099Category* T1099Manager::m_GetCategory(int index) const {
    return index >= 0 && size_t(index) < active_.size() ? &active_[size_t(index)] : nullptr;
}

// Searches the active categories only. The index and the pointer hold only until the list is
// cleared or added to.
const T1099Category* T1099Manager::m_GetCategoryByID(int* index, int16_t id) const {
    for (size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].id == id) {
            if (index) {
                *index = int(i);
            }
            return &active_[i];
        }
    }
    if (index) {
        *index = -1;
    }
    return nullptr;
}

const T1099Category* T1099Manager::m_GetCategoryByAccnt(int* index, int16_t accnt) const {
    if (index) {
        *index = -1;
    }
    // The combined bits settle the common case of an account in no category without a search. If
    // several categories hold the account, the first in list order is returned.
    if (!m_AccountIsInUse(accnt)) {
        return nullptr;
    }
    for (size_t i = 0; i < active_.size(); ++i) {
        if (bitSet(active_[i].accountBits_, accnt)) {
            if (index) {
                *index = int(i);
            }
            return &active_[i];
        }
    }
    return nullptr;
}

bool T1099Manager::m_AccountIsInUse(int16_t accnt) const {
    return bitSet(usedAccounts_, accnt);
}

// An index outside the active list is ignored without a message, and nothing is marked as changed.
void T1099Manager::m_SetCategory(const T1099Category& category, int index) {
    if (index < 0 || size_t(index) >= active_.size()) {
        return;
    }
    T1099Category& to = active_[size_t(index)];
    to = category;
    // The assignment operator does not carry the threshold over, so it needs this line of its own;
    // without it the old amount would stay.
    to.threshold = category.threshold;
    // The bits are derived from the account list just assigned, whatever bits the incoming
    // category had.
    setBits(to.accountBits_, to.accounts_);
    m_GenerateExcludeCrit();
    changed_ = true;
}

void T1099Manager::m_GenerateExcludeCrit() {
    // The union is built anew from the active categories, so an account removed from one category
    // still counts as used while another one holds it.
    std::vector<int16_t> all;
    for (const T1099Category& c : active_) {
        all.insert(all.end(), c.accounts_.begin(), c.accounts_.end());
    }
    setBits(usedAccounts_, all);
}

bool T1099Manager::m_CategoriesSetUp() const {
    return std::any_of(active_.begin(), active_.end(),
                       [](const T1099Category& c) { return !c.accounts_.empty(); });
}

int T1099Manager::m_GetNumCategories(bool includeInactive) const {
    return int(active_.size() + (includeInactive ? inactive_.size() : 0));
}

T1099Manager* Ensure1099Manager() {
    static T1099Manager manager;
    gp1099Manager = &manager;
    return gp1099Manager;
}

QString Get1099Version() {
    // Cut to the ten characters the blob's version field can hold; a longer text would never equal
    // its stored form, and stored thresholds would be passed over.
    return GetIndNSString(100, 1).left(10);
}

void Install1099Categories() {
    AccntServices().category1099Uses = [](int16_t accnt) -> std::optional<bool> {
        T1099Manager* m = Ensure1099Manager();
        // No value, rather than false, lets the caller tell categories that could not be loaded
        // from an account that is not in use.
        if (!m->m_ReadCategoryList(false)) {
            return std::nullopt;
        }
        return m->m_AccountIsInUse(accnt);
    };
    LineTestLookups().accountPasses1099 = [](int16_t accnt, int16_t category) -> std::optional<bool> {
        T1099Manager* m = Ensure1099Manager();
        if (!m->m_ReadCategoryList(false)) {
            return std::nullopt;
        }
        if (category == kAny1099Category) {
            return m->m_AccountIsInUse(accnt);
        }
        if (category == kNo1099Category) {
            return !m->m_AccountIsInUse(accnt);
        }
        // An account held by several categories matches only the first of them, as
        // m_GetCategoryByAccnt stops there.
        const T1099Category* c = m->m_GetCategoryByAccnt(nullptr, accnt);
        return c && c->id == category;
    };
    // The next company reads its own stored choices.
    static const bool listening = [] {
        // Registering inside the initializer of a function static means that installing twice does
        // not add a second observer.
        NotificationCenter::defaultCenter().addObserver(
            NOTIFY_SYSTEMCLOSED, [](const TFNotice&) { Ensure1099Manager()->m_Reset(); });
        return true;
    }();
    (void)listening;
}

// ---- Printing

bool CreateVendorArray(Print1099Fancy& record, bool warn) {
    // The answer is true after the warning was shown or when a figure is missing, and false for a
    // complete list. An empty report without a warning also gives false.
    record.vendors.clear();
    record.totalForSelected = BalFromSignedPennies(0);
    const int count = record.report ? std::max(record.report->vendorsToPrint(), 0) : 0;
    record.numVendors = int16_t(count);
    if (count == 0) {
        if (warn) {
            WarnMsg(kWarnings, kWarnNoVendors);
            return true;
        }
        record.numVendorsSelected = 0;
        return false;
    }
    T1099Manager* m = Ensure1099Manager();
    // The record's total is a running sum: a report that runs out of figures leaves the vendors before.
    int64_t all = 0;
    for (int n = 0; n < count; ++n) {
        Vendor1099 v;
        v.selected = true;
        int64_t total = 0;
        for (int i = 0; i < m->m_GetNumCategories(false); ++i) {
            const T1099Category* c = m->m_GetCategory(i);
            // Categories excluded from the 1096 add nothing to the vendor's total, nor to the
            // total of the record.
            if (c->excludedFrom1096()) {
                continue;
            }
            const auto figure = record.report->vendorInfo(n, c->id);
            if (!figure) {
                return true;
            }
            v.vendor = figure->first;
            // Sums are kept in whole pennies: boxes of 700.00 and 50.25 add 70000 and 5025 to make
            // 75025, which is 750.25.
            total += BalSignedPennies(figure->second);
        }
        v.total = BalFromSignedPennies(total);
        all += total;
        record.totalForSelected = BalFromSignedPennies(all);
        // A vendor missing from the list keeps the default validity flags, and the texts below
        // follow from those.
        if (const Name* name = ListName(v.vendor)) {
            // The check receives a pointer to the number, so it gets a copy and the vendor's own
            // record stays untouched. An empty number fails before the check runs.
            QString id = name->taxID;
            v.taxIDValid = !id.isEmpty() && FederalIDOrSSNType(&id).m_Verify(true);
            const QString& street = name->street1[0];
            // A street line of 39 characters passes and one of 40 does not. City, region and
            // postal code only have to be filled in.
            v.addressValid = !street.isEmpty() && street.size() <= kStreetChars && !name->city[0].isEmpty() &&
                             !name->region[0].isEmpty() && !name->postalCode[0].isEmpty();
        }
        v.taxIDText = GetIndNSString(kValidTexts, v.taxIDValid ? kTextValid : kTextInvalid);
        v.addressText = GetIndNSString(kValidTexts, v.addressValid ? kTextValid : kTextInvalid);
        record.vendors.push_back(std::move(v));
    }
    // Each vendor starts out selected, so the selected count equals the full count here.
    record.numVendorsSelected = int16_t(count);
    return false;
}

// Counts afresh from the selected marks instead of adjusting the old figures, so it can be called
// after any change to them. It has to be called after such a change, or the count and total stay
// behind.
void RecomputeSelectedVendorInfo(Print1099Fancy& record) {
    int16_t n = 0;
    int64_t total = 0;
    for (const Vendor1099& v : record.vendors) {
        if (v.selected) {
            ++n;
            total += BalSignedPennies(v.total);
        }
    }
    record.numVendorsSelected = n;
    record.totalForSelected = BalFromSignedPennies(total);
}

void Select1099Vendors(Print1099Fancy& record, bool all) {
    for (Vendor1099& v : record.vendors) {
        v.selected = all;
    }
    RecomputeSelectedVendorInfo(record);
}

Printers1099& Printers1099Hooks() {
    // Both hooks live in one static object and are empty until a printer is installed.
    static Printers1099 hooks;
    return hooks;
}

bool DoPrint1099s(const Print1099Fancy& record) {
    const auto& f = Printers1099Hooks().print1099s;
    // Without an installed printer the answer is false, the same as when the printer itself
    // reports failure.
    return f && f(record);
}

bool DoPrint1096(const Print1099Fancy& record) {
    const auto& f = Printers1099Hooks().print1096;
    return f && f(record);
}
