#pragma once
// The items list's entries as the item windows and pop-ups see them: name and description, the type's
// name, the sales price as text and as a comparable number, quantities of inventory parts and the
// linked accounts.
//
// Like TFAccount, a TFItem is a handle that shares its entry. It keeps the entry of its posting account
// until the item names another posting account; the kept handle shares that entry too, so it never
// reads a freed element.

#include "core/values/BalDecimal.h"
#include "entries/TFAccount.h"
#include "objects/EdListItem.h"
#include "records/RecordObjects.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

class Item;
class EdListConnection;

namespace entries {

// The record number that asks for an empty entry.
inline constexpr qint16 kTFItemEmptyID = 32001;

class TFItem {
public:
    TFItem() = default;
    explicit TFItem(objects::EdListItemPtr entry) : m_entry(std::move(entry)) {}
    virtual ~TFItem() = default;

    // 32001: an empty entry of the items list; any other number: that record's entry, with its own copy
    // of the element.
    static TFItem initWithItemID(qint16 itemID);
    static TFItem tfItemWithID(qint16 itemID) { return initWithItemID(itemID); }
    // An entry with no list and no element.
    static TFItem tfItemWithNoData();

    const objects::EdListItemPtr& entry() const { return m_entry; }
    bool isNull() const { return !m_entry; }
    qint16 itemID() const { return m_entry ? m_entry->itemID() : 0; }

    // The element as an item record; none without one.
    const Item* itemPtr() const;

    QString name() const;
    void setName(const QString& name);
    QString getItemDescription() const;
    void setItemDescription(const QString& description);

    int16_t itemType() const;
    // The type's text; null for a type outside the table.
    QString itemTypeName() const;

    // The element's sales price; none without an element.
    TFBalTypeRef salesPrice() const;
    QString displayableSalesPrice() const;
    // The price as a number, a percentage as whole percent (7.5 % compares as 7.5); NaN for an empty price.
    double comparableSalesPriceAsNumber() const;

    // Inventory parts only: the quantity on hand; the reorder point, -1 when it is empty.
    std::optional<DecimalNumber> qntyOnHand() const;
    std::optional<DecimalNumber> inventoryReorderPoint() const;

    qint16 postAccountID() const;
    // The posting account's entry, kept while the item's posting account stays the same.
    TFAccount postAccount();
    TFAccount invAccount() const;
    TFAccount cogsAccount() const;

    // "itemType = Service, postAccount = Income".
    QString description();

    // Writes the element into the items list under the entry's record number; false when nothing was
    // written.
    virtual bool save(EdListConnection* connection);

    QVariant valueForKey(const QString& key);
    static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);

    static QString itemTypeNameOf(int16_t type);

protected:
    Item* mutableItem();

private:
    objects::EdListItemPtr m_entry;
    TFAccount m_cachedPostAccount;
};

} // namespace entries
