// The checks of the names and items lists: field lengths, references into other lists, name types,
// initials and sub-item counts.

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/BalType.h"
#include "core/values/BalValue.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "objects/TFName.h"
#include "purchases/ItemHist.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/ListTextLimits.h"
#include "records/PayrollDefaults.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/Model.h"
#include "store/Store.h"
#include "transactions/engine/TransServices.h"

#include <sqlite3.h>

#include <QSet>

#include <optional>

namespace maintenance {

namespace {

// Whether a stored amount is normal, read on a copy so that the shared value stays as it is.
bool amountIsNormal(const TFBalTypeRef& amount) {
    if (!amount)
        return true;
    BalType b = amount->bal();
    return ValidateAmount(&b);
}

constexpr int16_t kHighestNameType = 3;
constexpr int16_t kInventoryPart = 1;
constexpr int kMostSubItems = 20;

// The record numbers of a list's entries that are not marked deleted; none for a list the file lacks,
// whose references all count as valid.
class ValidEntries {
public:
    ValidEntries(store::Store& st, const char* entity) {
        const TableSql t(st, QString::fromLatin1(entity));
        if (!t.isValid())
            return;
        m_set.emplace();
        const QByteArray deleted = t.column("tfdeleted");
        const QByteArray sql = "SELECT " + t.recNum() + " FROM " + t.table() +
                               (deleted.isEmpty() ? "" : " WHERE " + deleted + " = 0");
        store::Error error;
        store::Store::Stmt s = st.prepare(sql, &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            m_set->insert(int32_t(sqlite3_column_int64(s.get(), 0)));
    }
    bool valid(int32_t recNum) const { return !m_set || recNum == 0 || m_set->contains(recNum); }

private:
    std::optional<QSet<int32_t>> m_set;
};

// Record numbers of a list's stored entries, in order.
std::vector<int32_t> storedRecNums(store::Store& st, const char* entity) {
    std::vector<int32_t> recs;
    const TableSql t(st, QString::fromLatin1(entity));
    if (!t.isValid())
        return recs;
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT " + t.recNum() + " FROM " + t.table() + " ORDER BY 1", &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        recs.push_back(int32_t(sqlite3_column_int64(s.get(), 0)));
    return recs;
}

// One text rule: the field, its limit and its log line. A verify logs, a rebuild cuts.
struct TextRule {
    QString* field;
    int limit;
    int16_t line;
};

struct NameCheck {
    bool fix;
    bool found = false;         // a verify's finding, or a rebuild's uncorrected one
    bool changed = false;       // a rebuild mended the record
    std::map<int16_t, int> cut; // a rebuild's cuts: the rule's log line, the length kept

    void fail(int16_t line, int32_t recNum) {
        if (fix) {
            changed = true;
        } else {
            DebugRPrint(8000, line, recNum);
            found = true;
        }
    }
    void texts(const std::vector<TextRule>& rules, int32_t recNum) {
        for (const TextRule& r : rules) {
            if (r.field->size() <= r.limit)
                continue;
            fail(r.line, recNum);
            if (fix) {
                r.field->truncate(r.limit);
                cut[r.line] = r.limit;
            }
        }
    }
};

std::vector<TextRule> nameTexts(Name& n) {
    using namespace listlimits;
    std::vector<TextRule> rules = {{&n.name, kName, 23},
                                   {&n.first, kNameFirst, 183},
                                   {&n.mi, kNameMiddle, 184},
                                   {&n.last, kNameLast, 185}};
    for (QString& a : n.addr)
        rules.push_back({&a, kNameAddressLine, 24});
    for (QString& a : n.shipTo)
        rules.push_back({&a, kNameAddressLine, 25});
    rules.push_back({&n.tel1, kNamePhone, 26});
    rules.push_back({&n.tel2, kNamePhone, 27});
    return rules;
}

std::vector<TextRule> nameLaterTexts(Name& n) {
    using namespace listlimits;
    return {{&n.faxNum, kNamePhone, 29},           {&n.contact1, kNameContact, 30},
            {&n.contact2, kNameContact, 31},       {&n.taxID, kNameTaxID, 32},
            {&n.resaleNum, kNameResaleNumber, 33}, {&n.note, kNameNote, 34}};
}

struct NameLists {
    ValidEntries terms;
    ValidEntries names;
    ValidEntries customerTypes;
    ValidEntries vendorTypes;
};

void checkNameReferences(Name& n, int32_t rec, const NameLists& lists, NameCheck& c) {
    if (!lists.terms.valid(n.terms)) {
        c.fail(35, rec);
        if (c.fix)
            n.terms = 0;
    }
    if (!lists.names.valid(n.parent)) {
        c.fail(84, rec);
        if (c.fix)
            n.parent = 0;
    }
    const bool typeValid = n.type == 0   ? lists.customerTypes.valid(n.nameType)
                           : n.type == 1 ? lists.vendorTypes.valid(n.nameType)
                                         : n.nameType == 0;
    if (!typeValid) {
        c.fail(n.type == 0 ? 36 : n.type == 1 ? 37 : 38, rec);
        if (c.fix)
            n.nameType = 0;
    }
}

} // namespace

namespace {

// An employee's payroll record: true when it is sound or there is none. Nothing is corrected.
bool VerifyTFPEmp(store::TFCoreDataAccess& connection, int32_t recNum, const ValidEntries& payItems) {
    TFPEmpType r;
    const int read =
        DBReadRecord(connection, cEmployeesTableID, uint32_t(recNum), &r, QStringLiteral("recNum"));
    if (read == kReadNotFound)
        return true; // no payroll record is sound
    if (read != kReadFound) {
        DebugRPrint(8400, 112, recNum);
        return false;
    }
    bool sound = true;
    const BalType* amounts[] = {&r.salary,       &r.sickHrsRate,     &r.sickAccrued,     &r.sickLimit,
                                &r.sickUsed,     &r.vacationHrsRate, &r.vacationAccrued, &r.vacationLimit,
                                &r.vacationUsed, &r.lastCheckHours};
    for (size_t i = 0; i < std::size(amounts); ++i) {
        BalType b = *amounts[i];
        if (!ValidateAmount(&b)) {
            DebugRPrint(8400, int32_t(114 + i), recNum);
            sound = false;
        }
    }
    if (qstrnlen(r.stateMisc, sizeof r.stateMisc) > 15) {
        DebugRPrint(8400, 124, recNum);
        sound = false;
    }
    for (const int16_t item : {r.payItemSWH, r.payItemSDI, r.payItemSUI})
        if (!payItems.valid(item)) {
            DebugRPrint(8400, 125, recNum, int32_t(item));
            sound = false;
        }
    return sound;
}

} // namespace

namespace {

// A name's text fields for the user, by the log line of their rule.
QString nameFieldWords(int16_t line) {
    switch (line) {
    case 23:
        return QStringLiteral("name");
    case 183:
        return QStringLiteral("first name");
    case 184:
        return QStringLiteral("middle initial");
    case 185:
        return QStringLiteral("last name");
    case 24:
        return QStringLiteral("address");
    case 25:
        return QStringLiteral("ship-to address");
    case 26:
    case 27:
        return QStringLiteral("phone number");
    case 29:
        return QStringLiteral("fax number");
    case 30:
    case 31:
        return QStringLiteral("contact");
    case 32:
        return QStringLiteral("tax ID");
    case 33:
        return QStringLiteral("resale number");
    case 34:
        return QStringLiteral("note");
    default:
        return QStringLiteral("text");
    }
}

} // namespace

void TFVerify::noteNameTextsCut(const std::map<int16_t, int>& cut) {
    if (!m_changes)
        return;
    std::map<QString, int> fields; // two rules may name one field: the name counts once
    for (const auto& [line, kept] : cut)
        fields[nameFieldWords(line)] = kept;
    for (const auto& [words, kept] : fields) {
        auto& [names, length] = m_changes->namesCut[words];
        ++names;
        length = kept;
    }
}

bool TFVerify::VerifyNames(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyNames")), false, 0);
    EdListType* list = EdListTypeToList(kNamesListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!list || !lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    const NameLists refs{ValidEntries(storeOf(), "paymentTerms"), ValidEntries(storeOf(), "names"),
                         ValidEntries(storeOf(), "customerTypes"), ValidEntries(storeOf(), "vendorTypes")};
    const ValidEntries payItems(storeOf(), "payItems");
    QSet<QString> initials;
    initials.reserve(256);
    bool found = false;
    for (int32_t rec : storedRecNums(storeOf(), "names")) {
        if (UserAborted())
            return false;
        Name n;
        if (!c.readRecord(*list, rec, n))
            continue;
        setActivityMsg(QString(), true, uint32_t(rec));
        NameCheck check{fix, false, false, {}};
        if (n.type < 0 || n.type > kHighestNameType) {
            check.fail(22, rec);
            if (fix)
                n.type = 0;
        }
        check.texts(nameTexts(n), rec);
        if (n.initials.size() > listlimits::kNameInitials ||
            (!n.initials.isEmpty() && initials.contains(n.initials))) {
            check.fail(28, rec);
            if (fix)
                n.initials =
                    objects::TFName::uniqueInitialsFor(n.initials.left(listlimits::kNameInitials), initials);
        }
        if (!n.initials.isEmpty())
            initials.insert(n.initials);
        check.texts(nameLaterTexts(n), rec);
        checkNameReferences(n, rec, refs, check);
        constexpr int16_t kEmployeeType = 2;
        if (n.type == kEmployeeType && !VerifyTFPEmp(connection(), rec, payItems))
            check.found = true;
        if (!amountIsNormal(n.endingBal)) {
            DebugRPrint(8000, 39, rec);
            check.found = true;
        }
        if (check.changed && EdListSimpleWrite(&c, list, rec, n) > 0) {
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
            noteNameTextsCut(check.cut);
        }
        found |= check.found;
        Percent(1);
    }
    return found;
}

namespace {

// An item's account fields, with the relationship that holds each and the special account that takes the
// place of one lost.
struct ItemAccount {
    int16_t Item::*field;
    const char* relationship;
    uint8_t kind;
};
constexpr uint8_t kSpecialInventoryAsset = 15, kSpecialPayrollLiabilities = 11, kSpecialPayrollExpenses = 12;
const ItemAccount kItemAccounts[] = {
    {&Item::postAccnt, "postAccntMO", kSpecialUncategorizedIncome},
    {&Item::cogsAccnt, "cogsAccntMO", kSpecialUncategorizedExpense},
    {&Item::invAccnt, "invAccntMO", kSpecialInventoryAsset},
};

// The items whose account the relationship check cut: their keys by record number.
QHash<int32_t, qint64> itemsThatLostAnAccount(store::Store& st, const TFVerify::Changes* changes) {
    QHash<int32_t, qint64> items;
    const TableSql t(st, QStringLiteral("items"));
    if (!changes || !t.isValid())
        return items;
    store::Error error;
    store::Store::Stmt s =
        st.prepare("SELECT " + t.recNum() + " FROM " + t.table() + " WHERE Z_PK = ?", &error);
    for (const ItemAccount& a : kItemAccounts)
        for (qint64 pk : changes->cut.value(QStringLiteral("items.") + QString::fromLatin1(a.relationship))) {
            if (!s)
                break;
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, pk);
            if (sqlite3_step(s.get()) == SQLITE_ROW)
                items.insert(int32_t(sqlite3_column_int64(s.get(), 0)), pk);
        }
    return items;
}

} // namespace

// The accounts an item lost (the relationship check cut them) given the special account of their kind;
// true when the item changed.
bool TFVerify::giveItemAccounts(Item& item, qint64 pk) {
    bool changed = false;
    for (const ItemAccount& a : kItemAccounts) {
        if (item.*a.field != 0 || !m_changes->wasCut("items", a.relationship, pk))
            continue;
        // A sales tax item's account holds the tax it collects, owed to its agency.
        constexpr uint8_t kSalesTaxPayable = 4;
        const uint8_t kind =
            a.field == &Item::postAccnt && item.type == kItemTypeSalesTax ? kSalesTaxPayable : a.kind;
        if (const int32_t given = FindSpecialAccnt(connection(), kind, true); given > 0) {
            item.*a.field = int16_t(given);
            ++m_changes->itemsMoved[given];
            changed = true;
        }
    }
    return changed;
}

// An item's tax agency that names no name: a sales tax item's is the default sales tax vendor, made when
// the names list has none, so that the tax it collects is owed to someone; another item's is cleared. True
// when the item changed.
bool TFVerify::giveItemAgency(Item& item) {
    const bool salesTax = item.type == kItemTypeSalesTax || item.type == kItemTypeSalesTaxGroup;
    const int32_t vendor = salesTax ? RebuildSalesTaxVendorName() : 0;
    if (salesTax && vendor <= 0)
        return false;
    item.taxAgency = int16_t(vendor);
    if (m_changes)
        ++m_changes->itemAgencies[vendor > 0
                                      ? EdListItemToNSString(EdListTypeToList(kNamesListID), int16_t(vendor))
                                      : QString()];
    return true;
}

bool TFVerify::VerifyItems(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyItems")), false, 0);
    EdListType* list = EdListTypeToList(kItemsListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!list || !lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    const ValidEntries items(storeOf(), "items");
    const ValidEntries accounts(storeOf(), "accounts");
    const ValidEntries payMethods(storeOf(), "payMethods");
    const ValidEntries names(storeOf(), "names");
    const QHash<int32_t, qint64> lostAccounts = itemsThatLostAnAccount(storeOf(), m_changes.get());
    bool found = false;
    for (int32_t rec : storedRecNums(storeOf(), "items")) {
        if (UserAborted())
            break;
        Item item;
        if (!c.readRecord(*list, rec, item))
            continue;
        setActivityMsg(QString(), true, uint32_t(rec));
        auto log = [&](int16_t line) {
            DebugRPrint(8000, line, rec);
            found = true;
        };
        if (item.name.size() > listlimits::kItemName)
            log(47);
        if (item.desc.size() > listlimits::kItemDesc)
            log(48);
        if (item.taxDistrict.size() > listlimits::kItemTaxDistrict)
            log(49);
        if (item.type < 0 || item.type > 11)
            log(50);
        if (!amountIsNormal(item.salesPrice))
            log(51);
        if (!accounts.valid(item.postAccnt))
            log(52);
        if (!payMethods.valid(item.paymentMethod))
            log(53);
        bool changed = false;
        if (!names.valid(item.taxAgency)) {
            log(54);
            changed = fix && giveItemAgency(item);
        }
        if (fix && lostAccounts.contains(rec) && giveItemAccounts(item, lostAccounts.value(rec))) {
            log(52);
            changed = true;
        }
        if (item.subCount < 0 || item.subCount > kMostSubItems) {
            log(55);
            item.subCount = 0;
            changed = fix;
        }
        for (int i = 0; i < item.subCount; ++i)
            if (!items.valid(item.subItems[size_t(i)]))
                log(56);
        if (changed && EdListSimpleWrite(&c, list, rec, item) > 0)
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
        // After the record's own write: a regeneration writes the item's inventory figures itself. A
        // rebuild regenerates once the lines are mended (VerifyInventoryHistories).
        if (!fix && item.type == kInventoryPart && !inventoryHistoryIsSound(int16_t(rec), fix)) {
            DebugRPrint(8000, 136, rec);
            found = true;
        }
    }
    return found;
}

// A rebuild's check of the inventory parts' histories, after the chain checks removed or mended the lines
// they are made of: regenerated before, a history would hold lines that are gone.
bool TFVerify::VerifyInventoryHistories(bool fix) {
    EdListType* list = EdListTypeToList(kItemsListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!fix || !list || !lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    bool found = false;
    for (int32_t rec : storedRecNums(storeOf(), "items")) {
        if (UserAborted())
            break;
        Item item;
        if (c.readRecord(*list, rec, item) && item.type == kInventoryPart &&
            !inventoryHistoryIsSound(int16_t(rec), fix)) {
            DebugRPrint(8000, 136, rec);
            found = true;
        }
    }
    return found;
}

// Whether the item's history, regenerated from its first line, matches what is stored; a rebuild
// regenerates it, which writes the history records and the item's figures.
bool TFVerify::inventoryHistoryIsSound(int16_t item, bool fix) {
    bool good = true;
    if (!ItemHistRegenAsOf(connection(), item, kItemHistVerify, &good) || good)
        return true;
    bool regenerated = true;
    if (fix && ItemHistRegenAsOf(connection(), item, kItemHistRegen, &regenerated))
        DebugNSPrint(QStringLiteral("** Corrected **\n"));
    return false;
}

// A payroll item's account that names no account of the chart given the special account of its role;
// true when it was given one.
bool TFVerify::givePayItemAccount(int16_t& account, uint8_t kind) {
    const int32_t given = FindSpecialAccnt(connection(), kind, true);
    if (given <= 0)
        return false;
    account = int16_t(given);
    if (m_changes)
        ++m_changes->payItemsMoved[given];
    return true;
}

bool TFVerify::VerifyPayItems(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyPayItems")), false, 0);
    EdListType* list = EdListTypeToList(kPayItemsListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (!list || !lists)
        return false;
    EdListConnection& c = lists->utilityConnection();
    const ValidEntries accounts(storeOf(), "accounts");
    const ValidEntries names(storeOf(), "names");
    bool found = false;
    for (int32_t rec : storedRecNums(storeOf(), "payItems")) {
        if (UserAborted())
            return false;
        PayItemType item;
        if (!c.readRecord(*list, rec, item))
            continue;
        setActivityMsg(QString(), true, uint32_t(rec));
        auto log = [&](int16_t line) {
            DebugRPrint(8400, line, rec);
            found = true;
        };
        bool changed = false;
        if (item.name.size() > listlimits::kPayItemName) {
            if (fix) {
                item.name.truncate(listlimits::kPayItemName);
                changed = true;
                if (m_changes) {
                    ++m_changes->payItemNamesCut.first;
                    m_changes->payItemNamesCut.second = listlimits::kPayItemName;
                }
            } else {
                log(126);
            }
        }
        BalType balance = item.balance;
        if (!ValidateAmount(&balance))
            log(128);
        if (!accounts.valid(item.expenseAccount)) {
            log(129);
            changed |= fix && givePayItemAccount(item.expenseAccount, kSpecialPayrollExpenses);
        }
        if (!accounts.valid(item.liabilityAccount)) {
            log(130);
            changed |= fix && givePayItemAccount(item.liabilityAccount, kSpecialPayrollLiabilities);
        }
        if (!names.valid(item.taxAuthority)) {
            log(131);
            // The agency is a name the user chooses again: a made-up one would be paid in its place.
            if (fix) {
                item.taxAuthority = 0;
                changed = true;
                if (m_changes)
                    ++m_changes->payItemAgenciesCleared;
            }
        }
        if (changed && EdListSimpleWrite(&c, list, rec, item) > 0)
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
    }
    return found;
}

// Passes over lists that have nothing to check here: they move the progress bar by their entries.
void TFVerify::progressOnly(const QString& activity, const char* entity) {
    setActivityMsg(activity, false, 0);
    const uint32_t highest = GetMaxRecNum(QString::fromLatin1(entity));
    for (uint32_t n = 1; n <= highest && !UserAborted(); ++n) {
        setActivityMsg(QString(), true, n);
        Percent(1);
    }
}

} // namespace maintenance
