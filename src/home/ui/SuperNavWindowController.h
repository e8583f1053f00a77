#pragma once

// The home page window: one per open company, a document window of the company area. It shows the
// navigator (the business's workflow as icons and arrows), keeps the badge sets of open work current as
// transactions are saved, opens the reports behind the badge totals and the chosen bank account's
// register, follows the payroll preference, applies the user's rights each time it becomes active, comes
// back with the saved desktop, can be memorized on the company toolbar and, closed with Control held,
// flies its icons away first.

#include "app/document/ToolbarActions.h"
#include "core/base/NotificationBus.h"
#include "home/HomePageBadges.h"
#include "home/SuperNavDescription.h"
#include "kit/TFWindowController.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TFCompanyFileDoc;

namespace home::ui {

class PlacardWindowController;
class SuperNavView;

class SuperNavWindowController : public TFRegisteredWindowController, public ToolbarStoredCommandSource {
public:
    // The current company's home page brought to the front when there is one; else a new one, not shown
    // yet. None without a company.
    static SuperNavWindowController* showSuperNav();
    // The open one; none when closed.
    static SuperNavWindowController* openWindow();
    // Company ▸ Home Page (command 1800), the saved desktop and the toolbar's stored command. Once.
    static void install();
    // The modifier keys read when the window is asked to close (the keyboard's; tests replace it).
    static std::function<Qt::KeyboardModifiers()>& closeModifiers();

    ~SuperNavWindowController() override;

    SuperNavView* theSuperNavView() const { return m_view; }
    // "%@ Home Page" with the text.
    void setWindowTitle(const QString& companyName);
    // The count the badge of the set shows.
    int badgeCount(BadgeSet set) const;
    double badgeTotal(BadgeSet set) const;
    PlacardWindowController* placard(const QString& name) const;
    const std::vector<std::shared_ptr<PlacardWindowController>>& placards() const { return m_placards; }
    // The bank accounts of the check-register placard, by name, and the selected one (-1 for none).
    const std::vector<int16_t>& checkRegisterAccounts() const { return m_bankAccounts; }
    int checkRegisterSelection() const;
    bool closeIt() const { return m_closeIt; }
    // Payroll not set up yet: the company's payroll setting is 1. The scene's bindings may name it as
    // "setUpPayrollActive"; they read it again whenever the setting changes.
    bool setUpPayrollActive() const;

    // ---- Actions
    void handleEstimatesTotal();
    void handleDepositsTotal();
    void handleBillsTotal();
    void handleInvoicesTotal();
    // Opens the register of the selected bank account when the user may use it.
    void handleEventLayerClickRegister();
    void doubleClickRegisterWithSelectedObjects(int row);
    void handlePRChange(int payrollSetting);

    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    bool windowShouldClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SuperNavWindowController(TFCompanyFileDoc* doc);
    void awakeFromNib();
    void windowDidLoad();
    void windowDidBecomeMain();
    void windowDidResignMain();
    void windowWillClose();
    void closeTheWindow();
    void makePlacards();
    void refreshBadgeSets(const std::vector<BadgeSet>& sets);
    // Whether a long run shows its progress.
    static bool busy();
    void scheduleBadgeRefresh(const std::vector<BadgeSet>& sets);
    void handleTargetUpdate(const TFNotice& notice, bool addedOrRemoved);
    void refreshCheckRegister(int selected);
    void openRegister(int row);
    void openTotal(BadgeTotal total);
    bool boolValue(const QString& keyPath, int32_t tag) const;
    void placeFirstTime();
    void watchActivation();

    SuperNavDescription m_description;
    SuperNavView* m_view = nullptr;
    std::vector<std::shared_ptr<PlacardWindowController>> m_placards;
    std::array<std::vector<objects::TransactionTargetProxyPtr>, 5> m_sets;
    std::vector<int16_t> m_bankAccounts;
    std::vector<BadgeSet> m_dirty;
    QTimer m_refresh;
    QElapsedTimer m_lastRefresh;
    qint64 m_lastRefreshMs = 0; // how long the last count took
    std::vector<NotificationCenter::Token> m_observers;
    int m_prefsToken = 0;
    int m_guideMeToken = 0;
    bool m_closeIt = false;
    bool m_active = false;
    bool m_loaded = false;
};

} // namespace home::ui
