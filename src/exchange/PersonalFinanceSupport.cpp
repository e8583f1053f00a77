/*
 * Turns values of a personal-finance file into the company's own forms and writes the accounts,
 * names, classes, items and transactions the import adds. PFCompany reads the existing lists once
 * into maps, then after each successful list write updates those maps, so later lookups find new
 * entries without reading the lists again. A failed write sets the shared abort flag, which tells
 * the caller to give up the whole company. Transactions end in CMRecordTrans, which picks a view,
 * balances and completes the lines, gives invoice-like views their items, then validates and
 * records.
 */
#include "exchange/PersonalFinanceSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace exchange {

namespace {

// The password code's weights: ours, shared with the files our tools write.
constexpr int32_t kPwdOffset = 0x20;
constexpr int32_t kPwdBase = 0x3F1;
constexpr int32_t kPwdStep = 0x1D;

constexpr int16_t kMsgGroup = 8640;

// The name maps are keyed by this form, so "Cash" and "CASH" are one entry. Both the insert and
// the lookup must go through it, or an entry is written that is never found again.
QString folded(const QString& s) {
    return s.toCaseFolded();
}

int64_t cents(const BalType& b) {
    return PFCents(b);
}

} // namespace

// Each character, less the offset, is multiplied by a weight that grows with its position, so the
// order of the letters counts and their case does not. "ab" becomes "AB" and gives 33 * 1009 + 34
// * 1038 = 68589. Characters past the 29th do not change the code.
uint32_t EncodePwd(const QString& password) {
    const QByteArray text = password.toUpper().left(29).toLatin1();
    uint32_t code = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The byte is read as signed on purpose of the sum: Latin-1 characters above 0x7F come out
        // negative on every platform, and the unsigned total then wraps instead of overflowing.
        const int32_t c = int32_t(static_cast<signed char>(text[i]));
        code += uint32_t(c - kPwdOffset) * uint32_t(kPwdBase + int32_t(i) * kPwdStep);
    }
    return code;
}

// Signed cents become units, hundredths and a sign flag: -12345 gives 123, 45 and negative, while
// zero counts as positive. The magnitude is taken in unsigned arithmetic because negating the
// lowest 64-bit value as signed would overflow.
BalType UAmt2PeloraBal(int64_t c) {
    // Sums of the file's 32-bit amounts stay far inside 64 bits; the units are held to the money's limit.
    const uint64_t magnitude = c < 0 ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    const uint64_t units = std::min<uint64_t>(magnitude / 100, std::numeric_limits<uint32_t>::max());
    return DollarType(uint32_t(units), uint8_t(magnitude % 100), c >= 0);
}

// The reverse of UAmt2PeloraBal for amounts within its limit. Empty and error amounts count as 0,
// so a sum over lines needs no check of its own for lines that were never filled.
int64_t PFCents(const BalType& b) {
    if (b.IsEmpty() || b.IsError())
        return 0;
    const int64_t m = int64_t(b.GetDollars()) * 100 + b.GetCents();
    return b.IsNegative() ? -m : m;
}

// The field is cut before it is tested, and tested before it is trimmed, so a marker counts only
// at the very start of the field. A marked field yields an empty number.
QString UCopyChknum(const QString& source, int length) {
    const QString first = source.left(length);
    if (first.startsWith(QLatin1String("*****")) || first.startsWith(QLatin1String(">>>>>")))
        return {};
    return first.trimmed();
}

// Scales n of total to the range 0 to scale, rounded to nearest, then shifts it up by half a
// scale. With total 200 and scale 100, n = 50 gives (5000 + 100) / 200 + 50 = 75. A zero total is
// answered first because it would be the divisor.
uint32_t UGetAdjustedInc(uint32_t total, uint32_t scale, uint32_t n) {
    if (total == 0)
        return 0;
    return (n * scale + total / 2) / total + scale / 2;
}

// Counts up the digits after the last underscore without changing the length: "abc_1" becomes
// "abc_2", and "abc_9" becomes "ab_10", losing a letter to the carry. The result is empty when
// there is no underscore before the digits run out, or no room left of it, so callers must expect
// an empty name.
QString PFNextItemName(const QString& name) {
    QString s = name;
    qsizetype i = s.size() - 1;
    while (i >= 0) {
        const QChar c = s[i];
        if (c == QLatin1Char('_')) {
            // A carry into the underscore: it moves left and a 1 follows it.
            if (i == 0)
                return {};
            s[i - 1] = QLatin1Char('_');
            s[i] = QLatin1Char('1');
            return s;
        }
        if (!c.isDigit())
            return {};
        if (c != QLatin1Char('9')) {
            s[i] = QChar(c.unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
        --i;
    }
    return {};
}

// ---- The company's lists

PFCompany::PFCompany(EdListConnection* connection) : connection_(connection) {
    load();
}

PFCompany::~PFCompany() = default;

store::TFCoreDataAccess* PFCompany::access() const {
    return EdListStoreAccess(connection_);
}

QString PFCompany::msg(int index) {
    return GetIndNSString(kMsgGroup, uint16_t(index));
}

// Records are numbered from 1, which leaves 0 free to mean "none" throughout this class. Deleted
// records stay out of the maps, so their names count as unused. accountOrder_ keeps record order,
// and the searches for a first matching account depend on it.
void PFCompany::load() {
    // The new company's few entries, read once; what the import adds is kept as it goes.
    if (AccntsEdList* list = gpAccntList())
        for (int16_t r = 1; r <= list->count; ++r) {
            const Accnt* a = static_cast<const Accnt*>(list->GetElement(r, connection_));
            if (!a || a->deleted)
                continue;
            accounts_.insert(r, {a->name, a->type, a->parent, a->special, a->subLevel});
            accountsByName_[folded(a->name)].push_back(r);
            accountOrder_.push_back(r);
        }
    if (EdListType* list = EdListTypeToList(kNamesListID))
        for (int16_t r = 1; r <= list->count; ++r) {
            const Name* n = static_cast<const Name*>(list->GetElement(r, connection_));
            if (!n || n->deleted)
                continue;
            names_.insert(r, {n->name, n->type});
            namesByText_[folded(n->name)].push_back(r);
        }
    if (EdListType* list = EdListTypeToList(kItemsListID))
        for (int16_t r = 1; r <= list->count; ++r) {
            const Item* i = static_cast<const Item*>(list->GetElement(r, connection_));
            if (i && !i->deleted)
                items_.insert(folded(i->name), r);
        }
}

// ---- Names

int16_t PFCompany::findName(const QString& text, int16_t type) const {
    // A negative type accepts a name of whatever type. Where several names share the text, the one
    // entered in the map first wins.
    for (int16_t r : namesByText_.value(folded(text)))
        if (type < 0 || names_.value(r).type == type)
            return r;
    return 0;
}

int16_t PFCompany::nameType(int16_t rec) const {
    return names_.contains(rec) ? names_.value(rec).type : int16_t(-1);
}

// The list is written under a view number one above the type, the same relation QChangeName uses.
// At most five address lines are taken. The maps are filled only after the write has given a
// record number.
int16_t PFCompany::newName(const QString& text, int16_t type, const std::vector<QString>& addr) {
    EdListType* list = EdListTypeToList(kNamesListID);
    if (!list)
        return 0;
    Name n(type);
    n.name = text;
    for (size_t i = 0; i < addr.size() && i < 5; ++i)
        n.addr[i] = addr[i];
    const int32_t rec = EdListWriteElement(connection_, list, int16_t(type + 1), 0, n);
    if (rec <= 0) {
        abort = true;
        return 0;
    }
    names_.insert(int16_t(rec), {text, type});
    namesByText_[folded(text)].push_back(int16_t(rec));
    return int16_t(rec);
}

bool PFCompany::QChangeName(int16_t rec, int16_t newType) {
    EdListType* list = EdListTypeToList(kNamesListID);
    if (!list || !names_.contains(rec)) {
        abort = true;
        return false;
    }
    // A copy is changed, and the map entry only after the write succeeds, so a failure leaves the
    // cached type as it was. The text stays the same, so namesByText_ needs no update.
    Name n = *static_cast<const Name*>(list->GetElement(rec, connection_));
    const int16_t oldType = n.type;
    n.type = newType;
    n.endingBal = RecordAmounts::zeroDollar();
    // Both the new and the old view are passed because the name leaves one type's view and enters
    // another's.
    if (EdListWriteElementViewChanged(connection_, list, int16_t(newType + 1), int16_t(oldType + 1), rec,
                                      n) <= 0) {
        abort = true;
        return false;
    }
    names_[rec].type = newType;
    return true;
}

// Finds or makes a name and answers 0 when none can be given, which by itself does not set abort.
// With convertOther, a clash of types is settled here: a name of type 3 is converted in place, and
// others keep their type while a suffixed twin is used. If "Acme" exists as type 1 and type 0 is
// wanted, the result is "Acme_c".
int16_t PFCompany::UPutName(const QString& raw, int16_t wantedType, bool convertOther) {
    if (raw.isEmpty() || raw == msg(11))
        return 0;
    const QString plain = EdListCutText(raw.trimmed(), 40);
    if (plain.isEmpty())
        return 0;
    QString text = plain;
    // The colon separates levels in full names, so it may not stand inside a name. The spelling
    // with the colon is kept as the first address line of a new name.
    text.replace(QLatin1Char(':'), QLatin1Char(';'));
    if (const int16_t found = findName(text)) {
        const int16_t type = names_.value(found).type;
        if (!convertOther || type == wantedType)
            return found;
        if (type == 3)
            return QChangeName(found, wantedType) ? found : int16_t(0);
        if (text.size() > 39)
            return 0;
        static const char* const kSuffix[] = {"_c", "_v", "_e"};
        if (wantedType < 0 || wantedType > 2)
            return 0;
        text += QLatin1String(kSuffix[wantedType]);
        // An earlier call may already have made the suffixed name, and reusing it keeps repeated
        // payees on one record.
        if (const int16_t suffixed = findName(text, wantedType))
            return suffixed;
    }
    return newName(text, wantedType, {plain});
}

// ---- Accounts

int16_t PFCompany::lookupAccount(const QString& name) const {
    // Subaccounts are listed under their own short name, not their full path, so one text can lead
    // to several records.
    const std::vector<int16_t> found = accountsByName_.value(folded(name));
    // A top-level account of that name, or any.
    for (int16_t r : found)
        if (accounts_.value(r).parent == 0)
            return r;
    return found.empty() ? int16_t(0) : found.front();
}

// The parent must already be in accounts_, since the level of the new account is read from there.
// The maps take the cut name, not the one passed in, so they agree with the stored record.
int16_t PFCompany::addAccount(const QString& name, const QString& desc, int16_t type, int16_t parent,
                              int16_t taxLine, bool colour) {
    Accnt a;
    a.name = EdListCutText(name, 31);
    a.desc = EdListCutText(desc, 29);
    a.type = type;
    a.taxLineID = taxLine;
    if (colour)
        a.color = AccntTypeGetColor(type);
    const uint8_t level = parent > 0 ? uint8_t(accounts_.value(parent).subLevel + 1) : uint8_t(0);
    a.SetParent(parent);
    a.SetSublevel(level);
    const int32_t rec = EdListWriteElement(connection_, gpAccntList(), 0, 0, a);
    if (rec <= 0) {
        abort = true;
        return 0;
    }
    accounts_.insert(int16_t(rec), {a.name, type, parent, 0, level});
    accountsByName_[folded(a.name)].push_back(int16_t(rec));
    accountOrder_.push_back(int16_t(rec));
    return int16_t(rec);
}

// An account of the same name and type is reused. If the type differs, dots are added until the
// name is free or meets an account of the right type: "Cash" becomes "Cash.". Each pass lengthens
// the name, so the loop ends at 31 characters with 0, and abort is left for the caller to set.
int16_t PFCompany::UCreateAccnt(const QString& raw, const QString& desc, int16_t type) {
    QString name = EdListCutText(raw, 31);
    for (;;) {
        const int16_t found = lookupAccount(name);
        if (!found)
            return addAccount(name, desc, type, 0, 0, true);
        if (accounts_.value(found).type == type)
            return found;
        if (name.size() >= 31)
            return 0;
        name += QLatin1Char('.');
    }
}

// Unknown records, 0 included, answer -1 here because 0 is itself a type value that QSetView tests
// for.
int16_t PFCompany::accountType(int16_t rec) const {
    return accounts_.contains(rec) ? accounts_.value(rec).type : int16_t(-1);
}

int16_t PFCompany::accountParent(int16_t rec) const {
    return accounts_.value(rec).parent;
}

uint8_t PFCompany::accountSpecial(int16_t rec) const {
    return accounts_.value(rec).special;
}

QString PFCompany::accountName(int16_t rec) const {
    return accounts_.value(rec).name;
}

// Climbs from the account to its top parent, putting each name in front: "Auto" under "Expenses"
// gives "Expenses:Auto". The guard stops after eight levels, so parents that form a loop cannot
// hang it.
QString PFCompany::accountFullName(int16_t rec) const {
    QString full;
    for (int guard = 0; rec > 0 && accounts_.contains(rec) && guard < 8; ++guard) {
        const Acct& a = accounts_[rec];
        full = full.isEmpty() ? a.name : a.name + QLatin1Char(':') + full;
        rec = a.parent;
    }
    return full;
}

std::vector<int16_t> PFCompany::accounts() const {
    return accountOrder_;
}

// Looks in the cache, then among the accounts, and only then creates one, so each kind is made at
// most once. The kind must not be 0, because ordinary accounts added here carry 0 and the first of
// them would match. A result of 0 comes with abort set.
int16_t PFCompany::special(uint8_t kind) {
    if (const int16_t known = specials_.value(kind))
        return known;
    for (int16_t r : accountOrder_)
        if (accounts_.value(r).special == kind) {
            specials_.insert(kind, r);
            return r;
        }
    // Made through the accounts list like every other account of the import, so that record numbers
    // made inside the one store transaction never meet.
    QString name = GetIndNSString(3200, kind);
    if (name.isEmpty())
        name = QStringLiteral("Special account %1").arg(kind);
    name = EdListCutText(name, 31);
    while (lookupAccount(name) && name.size() < 31)
        name += QLatin1Char('.');
    Accnt a;
    a.name = name;
    a.type = SpecialAccntType(kind);
    a.special = kind;
    a.color = AccntTypeGetColor(a.type);
    // Unlike UCreateAccnt, an account that merely has the same name is not reused. If the name is
    // still taken at 31 characters, the write is skipped and the call fails.
    const int32_t rec = lookupAccount(name) ? 0 : EdListWriteElement(connection_, gpAccntList(), 0, 0, a);
    if (rec <= 0) {
        abort = true;
        return 0;
    }
    const auto r = int16_t(rec);
    accounts_.insert(r, {a.name, a.type, 0, kind, 0});
    accountsByName_[folded(a.name)].push_back(r);
    accountOrder_.push_back(r);
    specials_.insert(kind, r);
    return r;
}

// UCreateAccnt can answer 0 without setting abort when its name runs out of room. Here that too
// must end the import, so the flag is set.
int16_t PFCompany::QGetInvAdjAccount() {
    const int16_t rec = UCreateAccnt(msg(3), msg(4), kAccntOtherAsset);
    if (!rec)
        abort = true;
    return rec;
}

// The earliest record wins, not the order in which the types are given.
int16_t PFCompany::firstAccountOf(std::initializer_list<int16_t> types) const {
    for (int16_t r : accountOrder_)
        if (std::find(types.begin(), types.end(), accounts_.value(r).type) != types.end())
            return r;
    return 0;
}

// The colour follows the type and is set with it. Of the maps only the type changes, since name
// and parent stay as they are.
bool PFCompany::setAccountType(int16_t rec, int16_t type) {
    Accnt a = *static_cast<const Accnt*>(gpAccntList()->GetElement(rec, connection_));
    a.type = type;
    a.color = AccntTypeGetColor(type);
    if (EdListWriteElement(connection_, gpAccntList(), 0, rec, a) <= 0) {
        abort = true;
        return false;
    }
    accounts_[rec].type = type;
    return true;
}

bool PFCompany::setCheckCounters(int16_t rec, const QString& hand, const QString& print) {
    // After the transactions: the engine's copy holds the balance they made.
    store::TFCoreDataAccess* access = this->access();
    const Accnt* current = access ? TransAccnt(*access, rec) : nullptr;
    if (!current) {
        abort = true;
        return false;
    }
    Accnt a = *current;
    a.lastHandDoc = hand;
    a.lastPrintDoc = print;
    if (EdListWriteElement(connection_, gpAccntList(), 0, rec, a) <= 0) {
        abort = true;
        return false;
    }
    return true;
}

// ---- Classes

int16_t PFCompany::addClass(const QString& name, int16_t parent) {
    EdListType* list = EdListTypeToList(kClassesListID);
    if (!list) {
        abort = true;
        return 0;
    }
    Proj p;
    p.name = name;
    p.SetParent(parent);
    // The stored level stops at 4, while the parent link and classParents_ keep the real depth. A
    // child of a class at depth 4 is therefore also written with level 4. The parent must have
    // been added before it.
    p.SetSublevel(parent > 0 ? uint8_t(std::min(classDepth(parent) + 1, 4)) : uint8_t(0));
    const int32_t rec = EdListWriteElement(connection_, list, 0, 0, p);
    if (rec <= 0) {
        abort = true;
        return 0;
    }
    classParents_.insert(int16_t(rec), parent);
    return int16_t(rec);
}

int16_t PFCompany::classParent(int16_t rec) const {
    return classParents_.value(rec);
}

// Counts the ancestors, so a top-level class has depth 0. The guard bounds the climb to eight
// steps.
int PFCompany::classDepth(int16_t rec) const {
    int depth = 0;
    for (int guard = 0; rec > 0 && guard < 8; ++guard) {
        rec = classParents_.value(rec);
        if (rec > 0)
            ++depth;
    }
    return depth;
}

// ---- Items

bool PFCompany::QPutItem(int16_t& item, const QString& raw, const QString& desc, int16_t type) {
    item = 0;
    if (raw.isEmpty())
        return true;
    const QString name = EdListCutText(raw.trimmed(), 31);
    if (const int16_t found = items_.value(folded(name))) {
        item = found;
        return true;
    }
    Item i;
    i.name = name;
    i.desc = desc;
    i.type = type;
    int16_t income = 0;
    // The description doubles as a key: PutInvoiceItem passes an account's full name, and the item
    // posts to the account that matches it exactly. With no match, or with a receivables account,
    // the item posts to special account 6 instead.
    for (int16_t r : accountOrder_)
        if (accountFullName(r) == desc) {
            income = r;
            break;
        }
    if (!income || accountType(income) == kAccntAR)
        income = special(6);
    i.postAccnt = income;
    const int32_t rec = EdListWriteElement(connection_, EdListTypeToList(kItemsListID), 0, 0, i);
    if (rec <= 0) {
        abort = true;
        return false;
    }
    items_.insert(folded(name), int16_t(rec));
    item = int16_t(rec);
    return true;
}

// Names the line's item after the last part of its account's full name and hands the full name on
// as the description, from which QPutItem finds the posting account. A line without an account has
// an empty name and ends with item 0.
bool PFCompany::PutInvoiceItem(TransType& t, int16_t line) {
    Target& l = t.targs[size_t(line)];
    const uint8_t sp = accountSpecial(l.accnt);
    QString base = (sp == 6 || sp == 7 || sp == 1) ? msg(7) : accountFullName(l.accnt);
    base = base.trimmed().left(209);
    const qsizetype colon = base.lastIndexOf(QLatin1Char(':'));
    const QString leaf = colon < 0 ? base : base.mid(colon + 1);
    QString name = leaf;
    if (leaf.size() > 31) {
        // 29 characters and "_1" make exactly 31, the length QPutItem cuts to. PFNextItemName
        // keeps that length, so the number at the end is never cut off.
        name = leaf.left(29) + QStringLiteral("_1");
        bool same = false;
        for (auto it = items_.begin(); it != items_.end(); ++it)
            same = same || it.key() == folded(base.left(210));
        if (!same)
            while (!name.isEmpty() && items_.contains(folded(name)))
                name = PFNextItemName(name);
        name = name.trimmed();
    }
    int16_t item = 0;
    if (!QPutItem(item, name, base, kItemOtherCharge))
        return false;
    l.item = item;
    return true;
}

// ---- Completing transactions

int PFCompany::lineType(const Target& line) const {
    return line.accnt > 0 ? accountType(line.accnt) : 14;
}

void PFCompany::QSetView(TEditType& edit, const QString& memoText) {
    TransType& t = *edit.newT;
    const bool oneOther = t.lastTarg == 1;
    int a = lineType(t.targs[0]);
    int b = t.lastTarg >= 1 ? lineType(t.targs[1]) : 14;
    const int64_t amount0 = cents(t.targs[0].amount);
    auto swap01 = [&] { std::swap(t.targs[0], t.targs[1]); };
    if (a == kAccntAR) {
        if (!memoText.isEmpty() && !msg(11).isEmpty() && memoText.startsWith(msg(11))) {
            edit.view = 8;
        } else if (amount0 > 0) {
            t.transBal = t.targs[0].amount;
            edit.view = 4;
        } else {
            // The balance is kept positive and is taken before the lines change places. A
            // receivables line of -50.00 against a bank line of 50.00 gives a balance of 50.00,
            // then the bank line leads under view 7.
            t.transBal = BalNegate(t.targs[0].amount);
            if (oneOther && (b == kAccntOtherCurrentAsset || b == kAccntBank)) {
                const int16_t name = t.targs[1].name;
                const QString doc = t.targs[1].document;
                swap01();
                t.targs[0].name = name;
                t.targs[0].document = doc;
                edit.view = 7;
            } else {
                edit.view = 6;
            }
        }
        return;
    }
    static const int kSwappers[] = {2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
    if (std::find(std::begin(kSwappers), std::end(kSwappers), a) != std::end(kSwappers) &&
        (b == 0 || b == 6) && oneOther) {
        swap01();
        // The types must move with the lines, and the amount is read only afterwards, because the
        // tests below are about whichever line now leads.
        std::swap(a, b);
    }
    const int64_t amt = cents(t.targs[0].amount);
    if (a == kAccntCreditCard) {
        if (amt < 0) {
            edit.view = 1;
        } else if (b == 0 && oneOther) {
            swap01();
            edit.view = 3;
        } else {
            edit.view = 11;
        }
    } else if (a != kAccntBank) {
        edit.view = 8;
    } else if (b == kAccntBank) {
        // This comes before the test of the sign, so a transfer between two bank accounts gets the
        // same view in both directions.
        edit.view = 26;
    } else if (amt <= 0) {
        edit.view = 3;
    } else if (b == kAccntCreditCard && oneOther) {
        // Here the bank amount is positive, so in a balanced pair the card line is negative.
        // Putting it first gives the same shape as the card branch above, which also uses view 1.
        swap01();
        edit.view = 1;
    } else {
        edit.view = 2;
    }
}

// Makes the lines complete enough to record: the sum becomes zero, amounts get an account, names
// follow the view, and one receivables line at most keeps its account. It needs the view from
// QSetView. False means the import must end.
bool PFCompany::QFinalTouchUpTrans(TEditType& edit) {
    TransType& t = *edit.newT;
    int64_t sum = 0;
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        sum += cents(t.targs[size_t(i)].amount);
    if (sum != 0) {
        // Lines of -100.00, 60.00 and 30.00 sum to -10.00, so a line of 10.00 on special account 1
        // is added. The reference to the new line is taken only after the resize, which also moves
        // lastTarg.
        if (!t.SetTotTargets(int16_t(t.lastTarg + 1)))
            return false;
        Target& l = t.targs[size_t(t.lastTarg)];
        l.amount = UAmt2PeloraBal(-sum);
        l.accnt = special(1);
        l.memo = msg(114);
        l.cleared = 0;
    }
    bool firstAR = true;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        // An amount without an account goes to special account 6 when negative and to 7 otherwise.
        // This must come before the receivables test below, which looks at the account.
        if (l.accnt == 0 && cents(l.amount) != 0)
            l.accnt = special(cents(l.amount) < 0 ? 6 : 7);
        if (i > 0) {
            const bool blank = l.accnt == 0 && cents(l.amount) == 0;
            if (edit.view == 2 && !blank)
                l.name = t.targs[0].name;
            else if (edit.view == 3 && accountSpecial(l.accnt) != 4)
                l.name = 0;
        }
        if (l.accnt > 0 && accountType(l.accnt) == kAccntAR) {
            if (firstAR) {
                firstAR = false;
                // The first receivables line must end with a name. One of type 1 is dropped, types
                // 2 and 3 are converted to type 0, and a line left without a name gets the stock
                // name of message 12. This follows the view's name rules above, which may just
                // have cleared or replaced the name.
                const int16_t type = nameType(l.name);
                if (type == 1)
                    l.name = 0;
                else if ((type == 2 || type == 3) && !QChangeName(l.name, 0))
                    return false;
                if (l.name == 0) {
                    l.name = UPutName(msg(12), 0, true);
                    if (l.name == 0 || abort)
                        return false;
                }
            } else {
                // The memo is set first because it records the account that the next statement
                // replaces.
                l.memo = accountFullName(l.accnt);
                l.accnt = special(1);
            }
        }
    }
    if (t.lastTarg == 1 && t.targs[1].accnt == 0 && cents(t.targs[1].amount) == 0)
        t.targs[1].memo = QStringLiteral(".");
    if (edit.view == 4 || edit.view == 6)
        t.invTitle = GetIndNSString(4300, uint16_t(edit.view));
    if (edit.view == 4 || edit.view == 6 || edit.view == 9)
        t.targs[0].dueDate = t.date;
    // Calls to special inside the loop are not checked one by one. Their failures show in abort,
    // and this return passes them on.
    return !abort;
}

bool PFCompany::CMFinalTouchUpTransMac(TEditType& edit) {
    if (edit.view != 4 && edit.view != 6)
        return true;
    TransType& t = *edit.newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        if (cents(l.amount) < 0)
            l.unitPrice = BalNegate(l.amount);
        l.quantity = QuantityType();
        if (!PutInvoiceItem(t, i))
            return false;
    }
    return true;
}

void PFCompany::QCoddleAR(TransType& t) {
    int16_t collector = 0;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        if (l.accnt <= 0 || accountType(l.accnt) != kAccntAR)
            continue;
        if (!collector) {
            collector = i;
            continue;
        }
        Target& c = t.targs[size_t(collector)];
        if (l.accnt == c.accnt && l.vatCode == c.vatCode) {
            c.amount = BalAdd(c.amount, l.amount);
            c.vatAmount = BalAdd(c.vatAmount, l.vatAmount);
            t.DeleteTargs(i, 1);
            // The deletion moves the next line into this place, so the index steps back to look at
            // it too. The collector lies before the deleted line and keeps its index.
            --i;
        }
    }
    if (t.targs[0].accnt > 0 && accountType(t.targs[0].accnt) == kAccntAR)
        return;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (t.targs[size_t(i)].accnt > 0 && accountType(t.targs[size_t(i)].accnt) == kAccntAR) {
            std::swap(t.targs[0], t.targs[size_t(i)]);
            if (t.targs[0].name == 0)
                t.targs[0].name = t.targs[size_t(i)].name;
            return;
        }
}

// The order is fixed: the view steers the touch-up, and the touch-up settles the accounts that the
// items are made from. True means the import can go on, not that the transaction was stored, so
// the recorded and refused counts tell the two apart.
bool PFCompany::CMRecordTrans(TEditType& edit, const QString& memoText) {
    QSetView(edit, memoText);
    if (!QFinalTouchUpTrans(edit) || !CMFinalTouchUpTransMac(edit)) {
        abort = true;
        return false;
    }
    TransType& t = *edit.newT;
    t.isOldTaxTrans = true;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        t.targs[size_t(i)].date = t.date;
        // Set only now because the earlier steps may swap or add lines, and the source mark and
        // date must fit their final order.
        t.targs[size_t(i)].isSource = i == 0;
    }
    t.numAccntTargs = uint16_t(t.lastTarg);
    store::TFCoreDataAccess* a = access();
    if (!a) {
        abort = true;
        return false;
    }
    // A refusal concerns this one transaction and leaves abort alone, whereas a failed RecordTrans
    // below ends the import. Names, accounts or items already made for a refused transaction stay
    // in the company.
    if (!ValidateTrans(*a, edit, false)) {
        // Left out, but counted for the finishing message.
        ++refused_;
        return true;
    }
    for (NameInfoFlags& f : edit.nameInfo)
        f = {true, true};
    if (RecordTrans(*a, edit, false) < 0) {
        abort = true;
        return false;
    }
    ++recorded_;
    return true;
}

} // namespace exchange
