/*
 * Finds the account or item that fills a fixed role, making it when none does, and answers the
 * sign, amount and colour questions that depend on an account's type. The lookups go through
 * GetSpecialListAccess(), which yields the registered list or else one that reads the store. They
 * scan a freshly read list in its order, so the first match wins and that order decides the
 * result. Single-account reads and the number check go to the store directly. Record number 0
 * stands for no account or a failed save.
 */
#include "records/SpecialAccounts.h"

#include "records/RecordEntity.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/RecordIO.h"

#include <algorithm>

using store::TFCoreDataAccess;

namespace {

// Indexed by kind: kind 2 gives type 1, kind 3 gives type 5. It must keep kSpecialAccntKinds
// entries in step with the kinds, since SpecialAccntType indexes it after checking only the upper
// bound.
constexpr int16_t kSpecialTypes[kSpecialAccntKinds] = {1000, 9,  1, 5,  7,  2,  10, 12, 9,
                                                       7,    15, 7, 12, 12, 15, 2,  11};
constexpr int kMaxNameLength = 31;

// The lists read straight from the store.
class StoreListAccess : public SpecialListAccess {
public:
    // Type is the first sort key because AccntTypeHasMult needs accounts of one type to stand
    // together. Full ties keep the ascending recNum order of readAll, as the sort is stable.
    std::vector<Accnt> accountsInListOrder(TFCoreDataAccess& c) override {
        std::vector<Accnt> out = readAll<Accnt>(c, cAccountsTableID);
        std::stable_sort(out.begin(), out.end(), [](const Accnt& a, const Accnt& b) {
            if (a.type != b.type)
                return a.type < b.type;
            if (a.number != b.number)
                return a.number < b.number;
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return out;
    }
    std::vector<Item> itemsInListOrder(TFCoreDataAccess& c) override {
        std::vector<Item> out = readAll<Item>(c, cItemsTableID);
        std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return out;
    }
    int32_t saveNewAccount(TFCoreDataAccess& c, Accnt& a) override { return saveNew(c, cAccountsTableID, a); }
    int32_t saveNewItem(TFCoreDataAccess& c, Item& i) override { return saveNew(c, cItemsTableID, i); }
    bool writeAccount(TFCoreDataAccess& c, const Accnt& a) override {
        return DBWriteRecord(c, cAccountsTableID, uint32_t(a.recNum), a, QStringLiteral("recNum")) == 1;
    }

private:
    // The cursor holds the address of rec and each Step fills it, so rec must outlive the loop and
    // be copied out before the next step. Resetting it keeps values of one record from lingering
    // in the next.
    template <class R>
    std::vector<R> readAll(TFCoreDataAccess& c, const QString& entity) {
        std::vector<R> out;
        R rec;
        DatabaseDBKeyWithPointer cursor(c, entity, &rec);
        cursor.predicates << store::Predicate::format(
            QStringLiteral("tfdeleted == NO && recNum > 0 && recNum != %d"), {kBuiltInItemRecNum});
        cursor.AddOrderBy(QStringLiteral("recNum"));
        while (cursor.Step() == 0) {
            out.push_back(rec);
            rec = R();
        }
        return out;
    }
    // The new number is one above the highest in use: 41 gives 42, and an empty table gives 1. The
    // built-in record is left out so that its number cannot set the next one. Unlike readAll, the
    // predicate does not exclude records flagged tfdeleted, so their numbers count too.
    template <class R>
    int32_t saveNew(TFCoreDataAccess& c, const QString& entity, R& rec) {
        DatabaseDBKeyWithRecNum last(c, entity, 1);
        last.predicates << store::Predicate::format(QStringLiteral("recNum != %d"), {kBuiltInItemRecNum});
        last.AddOrderBy(QStringLiteral("recNum"), false);
        const int32_t n = last.Step() == 0 ? int32_t(last.GetRecNum()) + 1 : 1;
        rec.recNum = n;
        return DBWriteRecord(c, entity, uint32_t(n), rec, QStringLiteral("recNum")) == 1 ? n : 0;
    }
};

SpecialListAccess*& access() {
    static SpecialListAccess* a = nullptr;
    return a;
}

QString defaultText(int16_t group, int kind, const QString& fallback) {
    const QString s = GetIndNSString(group, uint16_t(kind));
    return s.isEmpty() ? fallback : s;
}

} // namespace

// Only the pointer is kept, so the object must stay alive while registered. Null goes back to
// reading the store.
void SetSpecialListAccess(SpecialListAccess* a) {
    access() = a;
}

SpecialListAccess& GetSpecialListAccess() {
    static StoreListAccess fromStore;
    return access() ? *access() : fromStore;
}

int16_t SpecialAccntType(uint8_t kind) {
    return kind < kSpecialAccntKinds ? kSpecialTypes[kind] : 1000;
}

int32_t SpecialAccntExists(TFCoreDataAccess& connection, uint8_t kind) {
    for (const Accnt& a : GetSpecialListAccess().accountsInListOrder(connection))
        if (a.special == kind)
            return a.recNum;
    return 0;
}

// Tries in turn: the type alone (kinds 2 and 3), the special mark, the default name when adopt is
// set, and last a new account. Kind 0 and kinds from 17 up answer 0 and make nothing.
int32_t FindSpecialAccnt(TFCoreDataAccess& connection, uint8_t kind, bool adopt) {
    if (kind == 0 || kind >= kSpecialAccntKinds)
        return 0;
    SpecialListAccess& lists = GetSpecialListAccess();
    const std::vector<Accnt> accounts = lists.accountsInListOrder(connection);
    const int16_t type = SpecialAccntType(kind);
    // For these two kinds any account of the type will do, marked or not; the first in list order
    // is taken.
    if (kind == 2 || kind == 3)
        for (const Accnt& a : accounts)
            if (a.type == type)
                return a.recNum;
    for (const Accnt& a : accounts)
        if (a.special == kind)
            return a.recNum;
    // Cut to the maximum length before the comparison below, so the name looked for is the one
    // that would be saved.
    QString name =
        defaultText(3200, kind, QStringLiteral("Special account %1").arg(kind)).left(kMaxNameLength);
    std::vector<QString> names;
    names.reserve(accounts.size());
    for (const Accnt& a : accounts)
        names.push_back(a.name);
    for (const Accnt& a : accounts) {
        if (a.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A failed write answers 0 and does not fall through to making a second account.
        if (adopt && a.type == type) {
            Accnt marked = a;
            marked.special = kind;
            return lists.writeAccount(connection, marked) ? a.recNum : 0;
        }
        // The new name has been checked against the whole list already, and the loop compares with
        // name, so it must stop here.
        name = MakeUniqueName(names, name, kMaxNameLength);
        break;
    }
    Accnt made;
    made.name = name;
    made.type = type;
    made.special = kind;
    // No balance yet, as the chart's new accounts: an account without one is stored as NaN.
    made.endingBal = RecordAmounts::zeroDollar();
    const QString number = defaultText(3216, kind, QString());
    // The default number is used only when no stored account has it, ignoring case; otherwise the
    // account is still made, without that number.
    if (!number.isEmpty() &&
        CountRecords(connection, cAccountsTableID,
                     store::Predicate::format(QStringLiteral("number like[c] %@"),
                                              {RecordEntity::LiteralLikePattern(number)})) == 0)
        made.number = number;
    return lists.saveNewAccount(connection, made);
}

// True when at least two accounts of the type count. False covers both one and none: recNum, which
// may be null, then gets the single account, or for none the result of FindSpecialAccnt, which can
// create an account. With kind 0 nothing is created and recNum becomes 0.
bool AccntTypeHasMult(TFCoreDataAccess& connection, int16_t type, uint8_t kind, int32_t* recNum,
                      bool includeHidden) {
    const std::vector<Accnt> accounts = GetSpecialListAccess().accountsInListOrder(connection);
    size_t i = 0;
    while (i < accounts.size() &&
           !(accounts[i].type == type && (includeHidden || !accounts[i].GetIsHidden())))
        ++i;
    if (i == accounts.size()) {
        if (recNum)
            *recNum = kind != 0 ? FindSpecialAccnt(connection, kind, false) : 0;
        return false;
    }
    if (recNum)
        *recNum = accounts[i].recNum;
    // Stopping at the first other type is right only because the list is grouped by type.
    for (size_t j = i + 1; j < accounts.size() && accounts[j].type == type; ++j)
        if (includeHidden || !accounts[j].GetIsHidden())
            return true;
    return false;
}

int32_t FindSpecialItem(TFCoreDataAccess& connection, int16_t kind) {
    SpecialListAccess& lists = GetSpecialListAccess();
    for (const Item& it : lists.itemsInListOrder(connection))
        if (it.special == kind)
            return it.recNum;
    Item made;
    made.name = defaultText(3232, kind, QStringLiteral("Special item %1").arg(kind));
    made.desc = defaultText(3242, kind, QString());
    made.special = kind;
    // Kinds 5, 3 and 1 set their own item type; the rest keep the default of a new Item.
    switch (kind) {
    case 5:
        made.type = 5; // the finance-charge item posts to the finance-charge account of the preferences
        break;
    case 3:
        made.type = 6;
        break;
    case 1:
        made.type = 7;
        made.isGroup = true;
        break;
    default:
        break;
    }
    return lists.saveNewItem(connection, made);
}

int GetATypeSign(int16_t type) {
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
    case 12:
    case 14:
        return 1;
    default:
        return -1;
    }
}

// An account that cannot be read counts as type 0, so the answer is +1.
int GetDefaultSign(TFCoreDataAccess& connection, int32_t accountRecNum) {
    Accnt a;
    if (DBReadRecord(connection, cAccountsTableID, uint32_t(accountRecNum), &a, QStringLiteral("recNum")) !=
        kReadFound)
        return GetATypeSign(0);
    return GetATypeSign(a.type);
}

// For an account of type 6, sign -1, a stored -50 becomes 50; for type 0 it stays -50.
BalType UserAmount(TFCoreDataAccess& connection, int32_t accountRecNum, BalType amount) {
    if (accountRecNum == 0)
        return amount.Abs();
    if (GetDefaultSign(connection, accountRecNum) == -1)
        amount.Negate();
    return amount;
}

// Compares magnitudes, so under rule 1 an amount of -80 passes a limit of 100. A zero limit turns
// rules 1 and 4 into "not positive" and rule 2 into "not negative". Unknown rules pass.
bool CheckAmount(BalType amount, int16_t rule, BalType limit) {
    const BalType mag = amount.Abs(), lim = limit.Abs();
    const bool limitZero = lim == BalType();
    switch (rule) {
    case 0:
        return mag == lim;
    case 1:
    case 4:
        return limitZero ? (amount.IsNegative() || amount == BalType()) : mag <= lim;
    case 2:
        return limitZero ? (amount.IsPositive() || amount == BalType()) : mag >= lim;
    default:
        return true;
    }
}

RGBColor AccntTypeGetColor(int16_t type) {
    switch (type) {
    case 0:
        return {0xB900, 0xD200, 0xE600};
    case 1:
        return {0xDD00, 0xEB00, 0xCE00};
    case 2:
    case 3:
    case 4:
        return {0xE400, 0xEB00, 0xDD00};
    case 5:
        return {0xE500, 0xD700, 0xF500};
    case 6:
        return {0xFF00, 0xE300, 0xB200};
    case 7:
    case 8:
        return {0xED00, 0xE600, 0xF500};
    case 9:
        return {0xD000, 0xD500, 0xDB00};
    default:
        return {0xC000, 0xC000, 0xC000};
    }
}

// A separate palette with fewer distinct types: 2 to 4 and 7 to 9, coloured in AccntTypeGetColor,
// are plain grey here.
RGBColor AccntTypeGetTF4Color(int16_t type) {
    switch (type) {
    case 0:
        return {0xFFFF, 0xFFFF, 0xC000};
    case 1:
        return {0, 0xFFFF, 0x8000};
    case 5:
        return {0xC000, 0xFFFF, 0xFFFF};
    case 6:
        return {0xFFFF, 0, 0xFFFF};
    default:
        return {0xC000, 0xC000, 0xC000};
    }
}

// Answers the colour stored with the account, not one derived from its type; account 0 or a failed
// read gives the grey of the type defaults.
RGBColor AccntGetColor(TFCoreDataAccess& connection, int32_t accountRecNum) {
    Accnt a;
    if (accountRecNum == 0 || DBReadRecord(connection, cAccountsTableID, uint32_t(accountRecNum), &a,
                                           QStringLiteral("recNum")) != kReadFound)
        return {0xC000, 0xC000, 0xC000};
    return a.color;
}

bool AccntChangeColor(TFCoreDataAccess& connection, int32_t accountRecNum, RGBColor colour) {
    Accnt a;
    if (DBReadRecord(connection, cAccountsTableID, uint32_t(accountRecNum), &a, QStringLiteral("recNum")) !=
        kReadFound)
        return false;
    a.color = colour;
    BeginTransaction(connection);
    const bool written = GetSpecialListAccess().writeAccount(connection, a);
    // Runs even after a failed write, so that the transaction begun above is always ended, and is
    // told whether the write succeeded.
    const bool committed = !EndTransaction(connection, written).isSet();
    return written && committed;
}

// Only items of type 1 count, matched on either of their two accounts. Each call reads the whole
// item list.
bool AccntIsUsedByInvItem(TFCoreDataAccess& connection, int32_t accountRecNum) {
    for (const Item& it : GetSpecialListAccess().itemsInListOrder(connection))
        if (it.type == 1 && (it.invAccnt == accountRecNum || it.cogsAccnt == accountRecNum))
            return true;
    return false;
}

// With "Rent" and "*Rent" taken, "rent" becomes "**rent", as case is ignored. The length test also
// ends the loop: a name already at maxLength comes back unchanged.
QString MakeUniqueName(const std::vector<QString>& names, QString name, int maxLength) {
    auto taken = [&](const QString& n) {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& o) { return o.compare(n, Qt::CaseInsensitive) == 0; });
    };
    while (taken(name) && name.size() < maxLength)
        name.prepend(u'*');
    return name;
}
