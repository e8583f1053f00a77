#pragma once

// The vendor center's list: the vendors of the names list (view 2) as one flat table sorted by its
// columns, the four views, the cells, the selection kept across additions and removals, and the commands
// the center adds to the list-window base (Note Pad, quick reports, new purchase transactions for the
// vendor, address-book sync marks, dropped address cards) over what it shares with the customer center.

#include "centers/names/NameCenterLogic.h"
#include "centers/names/VendorCenterFilters.h"

#include <functional>

namespace centers {

// The center's own commands; the negative tags are no main-menu command's.
namespace VendorCmd {
inline constexpr int NotePad = NameCenterCmd::NotePad;
inline constexpr int OpenBalanceReport = NameCenterCmd::OpenBalanceReport;
inline constexpr int ToggleSync = NameCenterCmd::ToggleSync;
inline constexpr int ToggleListOnly = NameCenterCmd::ToggleListOnly;
inline constexpr int EnterBill = -30;
inline constexpr int BillCredit = -31;
inline constexpr int PurchaseOrder = -32;
inline constexpr int ReceiveItems = -33;
inline constexpr int ReceiveItemsAndEnterBill = -34;
inline constexpr int ReceiveBillForItems = -35;
} // namespace VendorCmd

// What the commands open outside the list; the program's own windows unless replaced (tests).
struct VendorCenterHooks : NameCenterHooks {
    // A new transaction of the view, opened with the code (263: a bill on its items page); the window it
    // opened (none when it did not open).
    std::function<QObject*(int16_t view, int16_t code)> newTransaction;
    // The user picks one of the vendor's item receipts, which opens as a bill.
    std::function<void(qint16 vendor)> receiveBillForItems;
    // Whether the company tracks inventory.
    std::function<bool()> inventoryOn;
    CustomerWriter writeVendor = NamesListCustomerWriter(2);
};
VendorCenterHooks DefaultVendorCenterHooks();

class VendorCenterLogic : public NameCenterLogic {
public:
    VendorCenterLogic(ListWindowContext context, ListWindowView& view,
                      VendorCenterHooks hooks = DefaultVendorCenterHooks());

    // The sort keys of the columns besides the name.
    static constexpr char kBalanceKey[] = "vendorBalance";
    static constexpr char kNotesKey[] = "vendorHasNotes";
    // The sync column's key: the list's own, whose cells show the sync picture and its tool tip.
    static constexpr char kSyncKey[] = "isSynced";

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::Vendor; }
    int16_t displayedObjectPopUpResID() const override { return 15040; }
    int16_t displayedObjectPopUpView() const override { return 2; }
    QString layoutName() const override { return QStringLiteral("VendorCenter"); }
    QString printedListTitle() const override;
    bool validateObjectMove(int16_t, int16_t, int16_t, EdListConnection*) override { return false; }
    bool isFlatList() const override { return true; }
    QStringList sortableKeys() const override;
    ListWindowSettings::Keys settingsKeys() const override;
    bool passesViewFilter(const EdListItem& entry, unsigned index) const override;
    int16_t clipboardView() const override { return 2; }

    ListItemValidation validateCommand(int tag) const override;
    ListItemValidation validateAction(ListAction action) const override;
    bool handleMenuCommand(int tag) override;

    // A vendor added anywhere is selected once the list rearranged; a removed one hands the selection to
    // the row above it (the next one for the first row).
    void handleAddObject(const EdListItemPtr& entry, bool local) override;
    void handleDeleteObject(const EdListItemPtr& entry, bool local) override;

    // ---- The entries
    // What the company owes the vendor; 0 for an entry the user may not see.
    static store::Decimal balance(const EdListItem& entry);
    // "Name", "Balance", "Notes" (has a note), "Sync" (a synced vendor): the cell's text; Notes and Sync
    // answer "1" for a picture.
    QString cellText(const EdListItem& entry, const QString& column) const;

    // ---- Commands
    // A new purchase transaction of the view for the vendor (none selected: an empty form).
    void newTransaction(int16_t view, int16_t code = 0);
    void receiveBillForItems();
    SyncItem syncItem() const override;
    void toggleSync() override;

    const VendorCenterHooks& hooks() const { return m_hooks; }
    VendorCenterHooks& hooks() { return m_hooks; }

protected:
    void willArrange() override;
    const NameCenterHooks& nameHooks() const override { return m_hooks; }
    const CustomerWriter& nameWriter() const override { return m_hooks.writeVendor; }

private:
    bool inventoryOn() const { return m_hooks.inventoryOn && m_hooks.inventoryOn(); }

    VendorCenterHooks m_hooks;
    // The rows as they were shown before the last arrangement: a removal notice may come after the
    // list no longer shows the removed vendor.
    std::vector<EdListItemPtr> m_shownBefore;
};

} // namespace centers
