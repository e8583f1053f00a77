/*
 * Reads and changes one record of the items list through a shared entry. The typed getters fetch
 * the element at each call and fall back to an empty value, 0 or none when it is missing; the
 * setters change it in place through the entry, so the entry learns which key changed. valueForKey
 * puts string keys on top of those getters and hands unknown keys to the entry. save needs both an
 * element and a list, and runs the entry's own save before it writes the element.
 */
#include "entries/TFItem.h"

#include "core/base/AppServices.h"
#include "core/values/AmountText.h"
#include "core/values/BalValue.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "objects/ObjectsMgr.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"

#include <array>
#include <cmath>

namespace entries {

namespace {

using objects::ProxyClass;

// The position of "Inventory Part" in the key table of itemTypeNameOf; the two must stay in step.
constexpr int16_t kInventoryPart = 1;

// The setters, valueForKey and the dependency list share these key texts, so a renamed key has to
// change for its readers and observers together.
const QString kName = QStringLiteral("name");
const QString kItemDescription = QStringLiteral("itemDescription");
const QString kItemType = QStringLiteral("itemType");
const QString kItemTypeName = QStringLiteral("itemTypeName");
const QString kSalesPrice = QStringLiteral("salesPrice");
const QString kDisplayableSalesPrice = QStringLiteral("displayableSalesPrice");
const QString kComparableSalesPrice = QStringLiteral("comparableSalesPriceAsNumber");
const QString kQntyOnHand = QStringLiteral("qntyOnHand");
const QString kReorderPoint = QStringLiteral("inventoryReorderPoint");
const QString kPostAccountID = QStringLiteral("postAccountID");
const QString kPostAccount = QStringLiteral("postAccount");
const QString kInvAccount = QStringLiteral("invAccount");
const QString kCogsAccount = QStringLiteral("cogsAccount");
const QString kDescription = QStringLiteral("description");

// An amount as money, the way the windows show quantities: units and cents.
DecimalNumber moneyNumber(BalType b) {
    // 12 dollars and 34 cents become 1234 with exponent -2, which is 12.34. The dollars are
    // widened to 64 bits before the multiplication, so the product is not cut to a narrower type.
    const uint64_t cents = uint64_t(b.GetDollars()) * 100u + uint64_t(b.GetCents());
    // A zero amount leaves by its own branch, so its sign flag never reaches the number.
    return cents == 0 ? DecimalNumber::Zero() : DecimalNumber::Make(cents, -2, b.IsNegative());
}

// The value carries the account's shared entry, not the TFAccount handle; a null handle becomes an
// invalid value.
QVariant accountValue(const TFAccount& a) {
    return a.isNull() ? QVariant() : QVariant::fromValue(a.entry());
}

} // namespace

// ---- Makers -----------------------------------------------------------------------------------------------

TFItem TFItem::initWithItemID(qint16 itemID) {
    // The reserved number is caught before any record is looked up, so it can never name a real
    // item here.
    if (itemID == kTFItemEmptyID)
        return TFItem(objects::EdListItem::initWithEdList(ProxyClass::TFItem, gpItemList()));
    return TFItem(objects::EdListItem::initWithEdListWithItemID(ProxyClass::TFItem, gpItemList(), itemID));
}

TFItem TFItem::tfItemWithNoData() {
    return TFItem(objects::EdListItem::initWithAnItemID(ProxyClass::TFItem, 0));
}

// ---- The element ------------------------------------------------------------------------------------------

const Item* TFItem::itemPtr() const {
    // The cast gives null both for a missing element and for an element of another kind, so
    // callers need only one null test.
    return m_entry ? dynamic_cast<const Item*>(m_entry->getEdListItemPtr()) : nullptr;
}

// The pointer leads into the shared entry, so a change made through it shows in every handle that
// holds the same entry.
Item* TFItem::mutableItem() {
    return m_entry ? dynamic_cast<Item*>(m_entry->getEdListItemPtr()) : nullptr;
}

QString TFItem::name() const {
    const Item* i = itemPtr();
    return i ? i->name : QStringLiteral("");
}

void TFItem::setName(const QString& name) {
    Item* i = mutableItem();
    if (!i)
        return;
    // The assignment is passed in as a function so that the entry can frame it as a change of this
    // key. Dirtiness is checked afterwards, when the new value is in place.
    m_entry->changeValueForKey(kName, [&] { i->SetName(name); });
    m_entry->checkDirtiness();
}

QString TFItem::getItemDescription() const {
    const Item* i = itemPtr();
    return i ? i->desc : QStringLiteral("");
}

void TFItem::setItemDescription(const QString& description) {
    Item* i = mutableItem();
    if (!i)
        return;
    m_entry->changeValueForKey(kItemDescription, [&] { i->SetDesc(description); });
    m_entry->checkDirtiness();
}

// Without an element the type is 0, which is also the number of the first type, Service; use
// itemPtr to tell the two apart.
int16_t TFItem::itemType() const {
    const Item* i = itemPtr();
    return i ? i->type : int16_t(0);
}

QString TFItem::itemTypeNameOf(int16_t type) {
    // The keys of the program's string table; "Fized Asset" is the table's own key.
    static const std::array<const char*, 12> keys = {
        "Service",     "Inventory Part", "Assembly",       "Non-inventory Part",
        "Fized Asset", "Other Charge",   "Subtotal",       "Group",
        "Discount",    "Payment",        "Sales Tax Item", "Sales Tax Group"};
    // The type number is the index into the table, so the order of the keys matters: 0 is Service,
    // 11 is Sales Tax Group, and 12 already gives the null text.
    if (type < 0 || size_t(type) >= keys.size())
        return QString();
    return AppServices::localizedString(QString::fromLatin1(keys[size_t(type)]));
}

QString TFItem::itemTypeName() const {
    return itemTypeNameOf(itemType());
}

// ---- Prices and quantities --------------------------------------------------------------------------------

TFBalTypeRef TFItem::salesPrice() const {
    const Item* i = itemPtr();
    return i ? i->salesPrice : nullptr;
}

QString TFItem::displayableSalesPrice() const {
    const TFBalTypeRef price = salesPrice();
    // A missing price is formatted as a default amount here, while comparableSalesPriceAsNumber
    // answers NaN for it.
    return Money2NSString(price ? price->bal() : BalType(), kAmtMinTwoDecimals);
}

double TFItem::comparableSalesPriceAsNumber() const {
    const TFBalTypeRef price = salesPrice();
    if (!price)
        return std::nan("");
    // Exact decimals: a percentage is held as its fraction (7.5 % as 0.075), so its exponent moves back.
    DecimalNumber n = price->bal().asNSDecimalNumber();
    // Adding 2 to the exponent multiplies by 100 without rounding: 75 with exponent -3 (0.075)
    // becomes 75 with exponent -1 (7.5).
    if (price->isPercent() && !n.IsNaN())
        n.exponent = int16_t(n.exponent + 2);
    // NaN is neither less than, greater than nor equal to any number, so code that sorts by this
    // value must place empty prices itself.
    return n.IsNaN() ? std::nan("") : n.ToDouble();
}

std::optional<DecimalNumber> TFItem::qntyOnHand() const {
    const Item* i = itemPtr();
    // No value means that the item keeps no quantity, which differs from a quantity of zero.
    if (!i || i->type != kInventoryPart)
        return std::nullopt;
    return moneyNumber(Qnty2Bal(i->qtyOnHand));
}

std::optional<DecimalNumber> TFItem::inventoryReorderPoint() const {
    const Item* i = itemPtr();
    if (!i || i->type != kInventoryPart)
        return std::nullopt;
    // This is 1 with the negative flag, so -1; it keeps an unset reorder point apart from a stored
    // 0.
    if (i->reorderPoint.IsEmpty())
        return DecimalNumber::Make(1, 0, true);
    return moneyNumber(Qnty2Bal(i->reorderPoint));
}

// ---- Accounts ---------------------------------------------------------------------------------------------

qint16 TFItem::postAccountID() const {
    const Item* i = itemPtr();
    return i ? i->postAccnt : qint16(0);
}

TFAccount TFItem::postAccount() {
    const qint16 id = postAccountID();
    // The kept handle is compared with the element's current account number, so a changed posting
    // account is fetched at the next call. A null handle is looked up again each time.
    if (m_cachedPostAccount.isNull() || m_cachedPostAccount.itemID() != id)
        m_cachedPostAccount = TFAccount::withItemID(id);
    return m_cachedPostAccount;
}

// Unlike the posting account, this one is not kept: each call asks for the account anew.
TFAccount TFItem::invAccount() const {
    const Item* i = itemPtr();
    return i ? TFAccount::withItemID(i->invAccnt) : TFAccount();
}

TFAccount TFItem::cogsAccount() const {
    const Item* i = itemPtr();
    return i ? TFAccount::withItemID(i->cogsAccnt) : TFAccount();
}

// Not const, because postAccount may refill the kept handle. The account appears by its type's
// name, not its own.
QString TFItem::description() {
    const TFAccount post = postAccount();
    return QStringLiteral("itemType = %1, postAccount = %2")
        .arg(itemTypeName(), post.isNull() ? QStringLiteral("(null)") : post.accountTypeName());
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool TFItem::save(EdListConnection* connection) {
    // A failure of the entry's own save stops here, before the element is written.
    if (!m_entry || !m_entry->save(connection))
        return false;
    const Item* i = itemPtr();
    EdListType* list = m_entry->getEdList();
    if (!i || !list)
        return false;
    return EdListWriteElement(connection, list, 0, m_entry->itemID(), *i) > 0;
}

// ---- Keys -------------------------------------------------------------------------------------------------

QVariant TFItem::valueForKey(const QString& key) {
    if (key == kName)
        return name();
    if (key == kItemDescription)
        return getItemDescription();
    if (key == kItemType)
        return int(itemType());
    // A type outside the table becomes an invalid value, so readers of the key see no value
    // instead of an empty text.
    if (key == kItemTypeName) {
        const QString text = itemTypeName();
        return text.isNull() ? QVariant() : QVariant(text);
    }
    if (key == kSalesPrice) {
        const TFBalTypeRef price = salesPrice();
        // A percentage stays a fraction here, 0.075 for 7.5 %; only the comparable price is scaled
        // to whole percent.
        return price ? QVariant::fromValue(RecordEntity::ToStoreDecimal(price->bal().asNSDecimalNumber()))
                     : QVariant();
    }
    if (key == kDisplayableSalesPrice)
        return displayableSalesPrice();
    if (key == kComparableSalesPrice)
        return comparableSalesPriceAsNumber();
    if (key == kQntyOnHand || key == kReorderPoint) {
        const auto n = key == kQntyOnHand ? qntyOnHand() : inventoryReorderPoint();
        return n ? QVariant::fromValue(RecordEntity::ToStoreDecimal(*n)) : QVariant();
    }
    if (key == kPostAccountID)
        return int(postAccountID());
    if (key == kPostAccount)
        return accountValue(postAccount());
    if (key == kInvAccount)
        return accountValue(invAccount());
    if (key == kCogsAccount)
        return accountValue(cogsAccount());
    if (key == kDescription)
        return description();
    // The keys above win over the entry's own; anything else, such as a key common to all entries,
    // is answered by the entry.
    return m_entry ? m_entry->valueForKey(key) : QVariant();
}

QStringList TFItem::keyPathsForValuesAffectingValueForKey(const QString& key) {
    // The entry's own dependencies are kept and the item's added, so a change of the item type,
    // for example, also refreshes the type's name.
    QStringList keys = objects::EdListItem::keyPathsForValuesAffectingValueForKey(key);
    if (key == kItemTypeName)
        keys << kItemType;
    else if (key == kPostAccount)
        keys << kPostAccountID;
    else if (key == kDisplayableSalesPrice)
        keys << kSalesPrice;
    return keys;
}

} // namespace entries
