#pragma once

// The vendor center: the flat vendor list beside the selected vendor's details and transactions,
// narrowed by the show, filter-by and date menus (the account items following the chart of accounts),
// with a total row and a button that starts a purchase transaction for the vendor; the same window
// toggles to the list alone. One per company; Vendors > Vendor Center, the toolbar, the saved desktop
// and the names list's Show List for vendors open it.

#include "centers/VendorCenterLogic.h"
#include "centers/ui/CenterPaneView.h"
#include "centers/ui/CenterWindow.h"

class QPushButton;

namespace centers {

class VendorCenterWindowController : public CenterWindowController {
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
    ~VendorCenterWindowController() override;

    VendorCenterLogic& vendorLogic() const { return static_cast<VendorCenterLogic&>(logic()); }
    CenterTransactionPane& pane() { return m_pane; }
    CenterPaneView& paneView() const { return *m_paneView; }

    // The account items of checks and of the card kinds anew (a changed account or numbering).
    void updateChecksFilter();
    void updateCreditCardFilter();

    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    QUrl mapUrl(const MapRequest& request) const override { return VendorMapUrl(request); }
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    std::vector<std::pair<int, QString>> ownCommands() const override;
    void rowActivated(ObjectFilterProxy* node) override;
    void selectionDidChange() override;
    void hideSecondaryListColumns(bool hide) override;

private:
    QWidget* makeTransactionPane();
    void observe();
    void refreshDetail();
    void accountNotice(const TFNotice& notice);
    void showSyncColumn();

    CenterTransactionPane m_pane;
    std::unique_ptr<CenterPaneView> m_paneView;
    std::vector<NotificationCenter::Token> m_observers;
    bool m_useNumbers = false;
};

} // namespace centers
