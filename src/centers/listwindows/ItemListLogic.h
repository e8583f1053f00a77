#pragma once

// The item list window's logic: the items as a tree of sub-items (or flat, by full path), their
// columns, moves checked by the item rules, and Adjust Prices for the selected item's type. The
// adjust-prices form belongs to the inventory area; the start-up fills the hook with it and the command
// stays disabled until then.

#include "centers/listwindows/ListWindowLogic.h"

#include <QObject>
#include <QSize>

#include <functional>

namespace centers {

// Opens the adjust-prices form for items of the type (brings an open one forward; nothing in
// multi-user mode).
using AdjustPricesHook = std::function<void(int16_t itemType, QObject* window)>;
// Answers the hook it replaces.
AdjustPricesHook SetAdjustPricesHook(AdjustPricesHook hook);
bool HasAdjustPricesHook();
// The type the form opens on: the item's own up to other charges (5), else services (0).
int16_t AdjustPricesPresetType(int16_t itemType);

inline constexpr QSize kItemListMinimumSize{600, 300};

class ItemListLogic : public ListWindowLogic {
public:
    using ListWindowLogic::ListWindowLogic;

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::TFItem; }
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return 15080; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return QStringLiteral("ItemList"); }
    QString windowTitle() const override;
    // The full path in flat mode, the item's own name otherwise, ignoring case.
    std::optional<store::Predicate> searchFilterPredicate() const override;
    bool validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                            EdListConnection* connection) override;
    QStringList sortableKeys() const override;

    ListItemValidation validateCommand(int tag) const override;
    bool handleMenuCommand(int tag) override;
    void adjustPrices();

    // The cells: "Name", "Description", "Type", "Account", "On Hand", "Price".
    QString cellText(const EdListItem& entry, const QString& column) const;
};

} // namespace centers
