#pragma once

// The vendor center: the flat vendor list beside the selected vendor's details and transactions,
// narrowed by the show, filter-by and date menus (the account items following the chart of accounts),
// with a total row and a button that starts a purchase transaction for the vendor; the same window
// toggles to the list alone. One per company; Vendors > Vendor Center, the toolbar, the saved desktop
// and the names list's Show List for vendors open it.

#include "centers/names/VendorCenterLogic.h"
#include "centers/names/ui/NameCenterWindow.h"

class QPushButton;

namespace centers {

class VendorCenterWindowController : public NameCenterWindowController {
    Q_OBJECT
public:
    // The company's center, made when there is none, in the mode asked, with the vendor selected (0: keep
    // the selection); none when no company is open or the user may not open the names list.
    static VendorCenterWindowController* showVendorCenterWithSelection(qint16 itemID, bool listOnly);
    static VendorCenterWindowController* showVendorCenter();
    static VendorCenterWindowController* showVendorList();
    static VendorCenterWindowController* showVendorCenterWithSelection(qint16 itemID);
    // Vendors > Vendor Center, the stored command, the names list's opener for vendors. Once.
    static void install();

    explicit VendorCenterWindowController(bool listOnly);

    VendorCenterLogic& vendorLogic() const { return static_cast<VendorCenterLogic&>(logic()); }

    // The account items of checks and of the card kinds anew (a changed account or numbering).
    void updateChecksFilter();
    void updateCreditCardFilter();

protected:
    QUrl mapUrl(const MapRequest& request) const override { return VendorMapUrl(request); }
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    std::vector<std::pair<int, QString>> ownCommands() const override;
    void hideSecondaryListColumns(bool hide) override;
    void listBuilt() override;
    void observe() override;
    void refreshDetail() override;

private:
    void accountNotice(const TFNotice& notice);
    void showSyncColumn();

    bool m_useNumbers = false;
};

} // namespace centers
