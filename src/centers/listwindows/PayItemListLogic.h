#pragma once

// The payroll item list window's logic: every payroll item on a flat list in the list's order (kinds,
// then names) with its kind, accounts, amount and limit; opening the list makes the special items a
// company needs for payroll when one is missing.

#include "centers/listwindows/ListWindowLogic.h"

namespace centers {

class PayItemListLogic : public FlatListWindowLogic {
public:
    PayItemListLogic(ListWindowContext context, ListWindowView& view);

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::TFPayItem; }
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return 15460; }
    QString layoutName() const override { return QStringLiteral("PayrollItemList"); }
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    QStringList sortableKeys() const override;
    ListItemValidation validateCommand(int tag) const override;

    // The cells: "Item Name", "Type", "Expense Account", "Liability Account", "Amount", "Limit".
    static QString cellText(const EdListItem& entry, const QString& column);
};

} // namespace centers
