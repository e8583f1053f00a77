#pragma once

// The memorized-transaction list window's logic: memorized transactions under their groups (one level),
// their type, account, amount, schedule and automatic mark, Use (and double-click) to enter one or a
// whole group, New making a group, and the per-user view: a user who is no administrator sees only the
// entries that are theirs.

#include "centers/listwindows/ListWindowLogic.h"
#include "records/RecordObjects.h"

#include <QDateTime>

#include <functional>

namespace centers {

// A stored date as the lists show it; empty for none.
QString ListDateText(const QDateTime& date);
// An amount as the lists show it ("1,234.50"); empty for none.
QString ListAmountText(const TFBalTypeRef& amount);

// Enters the memorized transaction or group (its record number) now.
using MemTxUse = std::function<bool(qint16 itemID, QObject* window)>;
bool UseMemorizedTransaction(qint16 itemID, QObject* window);
// Whether the current user sees the entry: an administrator every entry, another user the ones that
// belong to them (through the entering's own rule).
bool MemTxVisibleToCurrentUser(const EdListItem& entry);

class MemTxListLogic : public ListWindowLogic {
public:
    MemTxListLogic(ListWindowContext context, ListWindowView& view, MemTxUse use = {});

    objects::ProxyClass displayedObjectClass() const override {
        return objects::ProxyClass::TFMemorizedTransaction;
    }
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return 15300; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return QStringLiteral("MemorizedTransactionList"); }
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection*) override { return true; }
    QStringList sortableKeys() const override;
    // One level of nesting, under groups only.
    bool dropAllowedUnder(const ObjectFilterProxy* parent) const override;

    ListItemValidation validateCommand(int tag) const override;
    ListItemValidation validateAction(ListAction action) const override;
    bool handleMenuCommand(int tag) override;
    // Use and double-click: enters the first selected entry.
    void use() override;

    static bool isGroup(const EdListItem& entry);
    // The cells: "Transaction Name", "Type", "Source Account", "Amount", "Frequency", "Next Date".
    QString cellText(const EdListItem& entry, const QString& column) const;
    static bool isAutomatic(const EdListItem& entry);

private:
    MemTxUse m_use;
};

} // namespace centers
