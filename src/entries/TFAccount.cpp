#include "entries/TFAccount.h"

#include "core/base/AppServices.h"
#include "core/values/BalValue.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/ObjectsMgr.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/SpecialAccounts.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <array>

namespace entries {

namespace {

using objects::EdListItemPtr;
using objects::ProxyClass;

// The separator between an account's number and its name: one em dash.
const QString kAccntSepStr = QStringLiteral("\u2014");

const QString kName = QStringLiteral("name");
const QString kNumber = QStringLiteral("number");
const QString kAccountType = QStringLiteral("accountType");
const QString kAccountTypeAsNumber = QStringLiteral("accountTypeAsNumber");
const QString kAccountTypeName = QStringLiteral("accountTypeName");
const QString kSpecial = QStringLiteral("special");
const QString kOnline = QStringLiteral("online");
const QString kNumberAndName = QStringLiteral("numberAndName");
const QString kPathNumberAndName = QStringLiteral("pathNumberAndName");
const QString kEndingBalance = QStringLiteral("endingBalance");
const QString kEndingNodeBalance = QStringLiteral("endingNodeBalance");
const QString kDisplayable = QStringLiteral("displayableEndingNodeBalance");
const QString kGetParentID = QStringLiteral("getParentID");

const Accnt* accountOf(const objects::EdListItem& e) {
    return dynamic_cast<const Accnt*>(e.getEdListItemPtr());
}

QVariant decimalValue(const DecimalNumber& n) {
    return QVariant::fromValue(RecordEntity::ToStoreDecimal(n));
}

} // namespace

// ---- Makers -----------------------------------------------------------------------------------------------

TFAccount TFAccount::init() {
    return TFAccount(objects::EdListItem::initWithEdListWithItemID(ProxyClass::TFAccount, gpAccntList(), 0));
}

TFAccount TFAccount::withItemID(qint16 itemID) {
    objects::ObjectsMgr* mgr = itemID > 0 ? objects::CurrentObjectsMgr() : nullptr;
    return TFAccount(mgr ? mgr->lookupObjectOfClass(ProxyClass::TFAccount, itemID) : nullptr);
}

TFAccount TFAccount::forEntry(const objects::EdListItem& entry) {
    if (entry.proxyClass() != ProxyClass::TFAccount)
        return TFAccount();
    TFAccount found = withItemID(entry.itemID());
    return found.entry().get() == &entry ? found : TFAccount();
}

std::vector<TFAccount> TFAccount::rootDescendentsAsFlatArrayOfNodes() {
    std::vector<TFAccount> out;
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    const QHash<qint16, EdListItemPtr>* set = mgr ? mgr->setForClass(ProxyClass::TFAccount) : nullptr;
    if (!set)
        return out;
    // Each index is read once, not once per comparison.
    std::vector<std::pair<int32_t, EdListItemPtr>> keyed;
    keyed.reserve(size_t(set->size()));
    for (const EdListItemPtr& e : *set)
        keyed.emplace_back(e->manualSortIndex(), e);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->itemID() < b.second->itemID();
    });
    out.reserve(keyed.size());
    for (auto& [index, e] : keyed)
        out.emplace_back(std::move(e));
    return out;
}

// ---- The element ------------------------------------------------------------------------------------------

const Accnt* TFAccount::accountItemPtr() const {
    return m_entry ? accountOf(*m_entry) : nullptr;
}

Accnt* TFAccount::mutableAccount() {
    return m_entry ? dynamic_cast<Accnt*>(m_entry->getEdListItemPtr()) : nullptr;
}

QString TFAccount::name() const {
    const Accnt* a = accountItemPtr();
    return a ? a->name : QStringLiteral("");
}

void TFAccount::setName(const QString& name) {
    Accnt* a = mutableAccount();
    if (!a)
        return;
    m_entry->changeValueForKey(kName, [&] { a->SetName(name); });
    m_entry->checkDirtiness();
}

QString TFAccount::number() const {
    const Accnt* a = accountItemPtr();
    return a ? a->number : QStringLiteral("");
}

void TFAccount::setNumber(const QString& number) {
    Accnt* a = mutableAccount();
    if (!a)
        return;
    m_entry->changeValueForKey(kNumber, [&] { a->SetNumber(number); });
    m_entry->checkDirtiness();
}

int16_t TFAccount::accountType() const {
    const Accnt* a = accountItemPtr();
    return a ? a->type : int16_t(0);
}

QString TFAccount::accountTypeNameOf(int16_t type) {
    // The keys of the program's string table; "Fized Asset" is the table's own key.
    static const std::array<const char*, kAccntTypeCount> keys = {"Bank",
                                                                  "Accounts Receivable",
                                                                  "Other Current Asset",
                                                                  "Fized Asset",
                                                                  "Other Asset",
                                                                  "Accounts Payable",
                                                                  "Credit Card",
                                                                  "Other Current Liability",
                                                                  "Long Term Liability",
                                                                  "Equity",
                                                                  "Income",
                                                                  "Cost of Goods Sold",
                                                                  "Expense",
                                                                  "Other Income",
                                                                  "Other Expense",
                                                                  "Non-Posting"};
    if (type < 0 || type >= kAccntTypeCount) {
        qWarning().noquote() << QStringLiteral("unknown account type = %1").arg(type);
        return AppServices::localizedString(QStringLiteral("Unknown"));
    }
    return AppServices::localizedString(QString::fromLatin1(keys[size_t(type)]));
}

QString TFAccount::accountTypeName() const {
    return accountTypeNameOf(accountType());
}

uint8_t TFAccount::special() const {
    const Accnt* a = accountItemPtr();
    return a ? a->special : uint8_t(0);
}

bool TFAccount::online() const {
    const Accnt* a = accountItemPtr();
    return a && onlineFor(a->fiDownloadMethod);
}

// ---- Names ------------------------------------------------------------------------------------------------

QString TFAccount::numberAndNameOf(const QString& number, const QString& name, bool useNumbers) {
    if (!useNumbers || number.isEmpty())
        return name;
    return QStringLiteral("%1 %2 %3").arg(number, kAccntSepStr, name);
}

QString TFAccount::numberAndName() const {
    return numberAndNameOf(number(), name(), EdListAccountSettings().useANumbers);
}

QString TFAccount::pathNumberAndName() const {
    QString text = numberAndName();
    if (!m_entry)
        return text;
    QSet<qint16> seen{m_entry->itemID()};
    // A parent chain that loops back ends where it repeats.
    for (EdListItemPtr p = m_entry->parent(); p && !seen.contains(p->itemID()); p = p->parent()) {
        const QString parentText = TFAccount(p).numberAndName();
        if (parentText.isEmpty())
            break;
        seen.insert(p->itemID());
        text = parentText + QStringLiteral(":%1").arg(text);
    }
    return text;
}

// ---- Balances ---------------------------------------------------------------------------------------------

DecimalNumber TFAccount::endingBalanceOf(const Accnt& account) {
    if (!account.endingBal)
        return DecimalNumber::Zero();
    // Read as money, as every account balance is; an empty amount is zero.
    const BalType b = account.endingBal->bal();
    const uint64_t cents = uint64_t(b.GetDollars()) * 100u + uint64_t(b.GetCents());
    return cents == 0 ? DecimalNumber::Zero() : DecimalNumber::Make(cents, -2, b.IsNegative());
}

DecimalNumber TFAccount::endingBalance() const {
    const Accnt* a = accountItemPtr();
    return a ? endingBalanceOf(*a) : DecimalNumber::Zero();
}

DecimalNumber TFAccount::endingNodeBalance() const {
    DecimalNumber sum = endingBalance();
    if (!m_entry)
        return sum;
    // The manager keeps every entry below this one; each holds its own copy of the list's element.
    for (const objects::EdListItem* d : m_entry->descendants())
        if (const Accnt* a = accountOf(*d))
            sum = DecimalAdd(sum, endingBalanceOf(*a));
    return sum;
}

DecimalNumber TFAccount::displayableBalanceOf(const DecimalNumber& nodeBalance, int16_t type,
                                              uint8_t special) {
    if (type > kAccntEquity || special == kAccntSpecialRetainedEarnings)
        return DecimalNumber::NotANumber();
    if (GetATypeSign(type) == -1 && !nodeBalance.IsNaN() && !nodeBalance.IsZero()) {
        DecimalNumber flipped = nodeBalance;
        flipped.negative = !flipped.negative;
        return flipped;
    }
    return nodeBalance;
}

DecimalNumber TFAccount::displayableEndingNodeBalance() const {
    return displayableBalanceOf(endingNodeBalance(), accountType(), special());
}

// ---- Activity and saving ----------------------------------------------------------------------------------

void TFAccount::setIsActive(bool active) {
    if (!m_entry)
        return;
    m_entry->willChangeValueForKey(kName);
    m_entry->setIsActive(active);
    m_entry->didChangeValueForKey(kName);
}

bool TFAccount::save(EdListConnection* connection) {
    if (!m_entry || !m_entry->save(connection))
        return false;
    const Accnt* a = accountItemPtr();
    EdListType* list = m_entry->getEdList();
    if (!a || !list)
        return false;
    return EdListWriteElement(connection, list, 0, m_entry->itemID(), *a) > 0;
}

// ---- Keys -------------------------------------------------------------------------------------------------

QVariant TFAccount::valueForKey(const QString& key) const {
    if (std::optional<QVariant> own = ownValueForKey(key))
        return *own;
    return m_entry ? m_entry->valueForKey(key) : QVariant();
}

std::optional<QVariant> TFAccount::ownValueForKey(const QString& key) const {
    if (key == kName)
        return name();
    if (key == kNumber)
        return number();
    if (key == kAccountType || key == kAccountTypeAsNumber)
        return int(accountType());
    if (key == kAccountTypeName)
        return accountTypeName();
    if (key == kSpecial)
        return uint(special());
    if (key == kOnline)
        return online();
    if (key == kNumberAndName)
        return numberAndName();
    if (key == kPathNumberAndName)
        return pathNumberAndName();
    if (key == kEndingBalance)
        return decimalValue(endingBalance());
    if (key == kEndingNodeBalance)
        return decimalValue(endingNodeBalance());
    if (key == kDisplayable)
        return decimalValue(displayableEndingNodeBalance());
    if (key == kGetParentID)
        return int(getParentID());
    return std::nullopt;
}

void TFAccount::registerKeyReader() {
    objects::SetKindKeyReader(ProxyClass::TFAccount, &TFAccount::keyValueOfEntry);
}

std::optional<QVariant> TFAccount::keyValueOfEntry(const objects::EdListItem& entry, const QString& key) {
    if (entry.proxyClass() != ProxyClass::TFAccount)
        return std::nullopt;
    // A handle that does not own the entry: it lives only for this read, while the caller holds the entry.
    const TFAccount account(EdListItemPtr(EdListItemPtr(), const_cast<objects::EdListItem*>(&entry)));
    return account.ownValueForKey(key);
}

QStringList TFAccount::keyPathsForValuesAffectingValueForKey(const QString& key) {
    QStringList keys = objects::EdListItem::keyPathsForValuesAffectingValueForKey(key);
    if (key == kNumberAndName)
        keys << kName << kNumber << QStringLiteral("self.document.prefs.useANumbers");
    else if (key == kAccountTypeName)
        keys << kAccountType;
    else if (key == kEndingNodeBalance)
        keys << kEndingBalance << QStringLiteral("descendants");
    else if (key == kDisplayable)
        keys << kEndingNodeBalance << kAccountType << kSpecial;
    else if (key == kPathNumberAndName)
        keys << kNumberAndName << QStringLiteral("ancestors");
    return keys;
}

} // namespace entries
