#pragma once

// The preferences window of the open company: an overview of pane buttons in boxes, back and forward, a
// search field that lights up the matching buttons, one pane per topic. Every change takes effect in the
// live preferences at once and is one undoable step; closing the window writes the company preferences
// and posts one NOTIFY_PREFSCHANGED. One window per company.

#include "kit/TFWindowController.h"
#include "setup/PrefsWindowModel.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QImage;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;
class Prefs;
class TFCompanyFileDoc;
class UndoManager;

namespace setup {

class PasswordPaneModel;
class Prefs1099PaneView;
class PrefsCashFlowPaneView;
class PrefsHighlightLayer;
class PrefsPaneSwitcher;

class PreferencesWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The open company's window: made when there is none, brought forward when there is (its snapshot
    // taken again). None without a company.
    static PreferencesWindowController* showPreferences();
    static PreferencesWindowController* showPreferencesInTab(int pane, int subPane);
    // The open one (no side effects); none.
    static PreferencesWindowController* openController();
    // Company > Company Settings..., the program's preferences command, the service of the lower areas
    // and the glue's look-up.
    static void install();

    explicit PreferencesWindowController(TFCompanyFileDoc* doc);
    ~PreferencesWindowController() override;

    // ---- What the toolbar and the overview do
    void pickATab(int pane);
    void goBack();
    void goForward();
    void doSearch(const QString& text);
    void selectSearchResult(int pane);
    int shownPane() const { return m_history.shown(); }
    const PrefsHistory& history() const { return m_history; }
    const PrefsSearchResult& searchResult() const { return m_search; }
    QMenu* searchResultsMenu() const { return m_results; }
    QTabWidget* reportsTabs() const { return m_reportsTabs; }
    Prefs1099PaneView* pane1099() const { return m_1099Pane; }
    PrefsCashFlowPaneView* cashFlowPane() const { return m_cashFlowPane; }
    UndoManager& undoManager() const { return *m_undo; }
    PrefsEditSession& session() const { return *m_session; }

private:
    void build();
    QWidget* buildToolbar();
    QWidget* buildOverview();
    void buildPanes();
    QWidget* buildCompanyInfoPane();
    QWidget* buildGeneralPane();
    QWidget* buildAccountingPane();
    QWidget* buildReportsPane();
    QWidget* buildSalesPane();
    QWidget* buildSalesTaxPane();
    QComboBox* buildTaxItemMenu(QWidget* pane);
    QToolButton* buildLogoWell(QWidget* pane);
    void showLogo(const QImage& image);
    void storeLogo(const QImage& image);
    void showLogoPicker();
    QWidget* buildJobsPane();
    QWidget* buildChecksPane();
    QWidget* buildFinanceChargePane();
    QWidget* buildRemindersPane();
    QWidget* buildPasswordsPane();
    QWidget* buildSoundsPane();
    void openSoundsFolder();
    QWidget* buildBackupsPane();
    void pickNewBackupFolder();
    void clearPasswordFields();
    void commitPasswords();
    void saveFinanceChargeItem();
    void turnOnFinanceCharges();
    void employeeSortChanged();
    bool commitFinanceCharge();
    // Check boxes (title, key) bound to their keys.
    QWidget* buildSwitchPane(const std::vector<std::pair<QString, QString>>& boxes);
    QWidget* buildStubPane(const QString& title, const QString& text);
    void showPane(int pane);
    void updateArrows();
    void validateButtons();
    void handleUsersAndPasswordWithSubTab(int subPane);
    void preferenceChanged(const QString& key);
    void salesTaxTurnedOn();
    void closing();
    bool federalIDEdited();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Binding of controls to keys: the refresher runs whenever the key changes (an undo, another pane).
    QCheckBox* boundCheck(const QString& title, const QString& key);
    QComboBox* boundMonthCombo(const QString& key);
    void onKey(const QString& key, std::function<void()> refresh);
    void refreshKey(const QString& key);

    TFCompanyFileDoc* m_doc = nullptr;
    Prefs& m_prefs;
    std::unique_ptr<UndoManager> m_undo;
    std::unique_ptr<PrefsEditSession> m_session;
    PrefsHistory m_history;
    PrefsSearchResult m_search;
    QVariantMap m_searchTerms;
    std::vector<PrefsSearchButton> m_buttonTitles;
    std::map<int, QPointer<QToolButton>> m_paneButtons;
    std::multimap<QString, std::function<void()>> m_refreshers;
    int m_prefsToken = 0;
    bool m_salesTaxSheetUp = false;
    bool m_checkingID = false;
    bool m_insideSave = false;
    bool m_shownOnce = false;

    QStackedWidget* m_stack = nullptr;
    PrefsPaneSwitcher* m_switcher = nullptr;
    QWidget* m_overview = nullptr;
    PrefsHighlightLayer* m_highlights = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_searchField = nullptr;
    QMenu* m_results = nullptr;
    QTabWidget* m_reportsTabs = nullptr;
    PrefsCashFlowPaneView* m_cashFlowPane = nullptr;
    Prefs1099PaneView* m_1099Pane = nullptr;
    QLineEdit* m_federalID = nullptr;
    QLineEdit* m_rateField = nullptr;
    QToolButton* m_logoWell = nullptr;
    std::unique_ptr<PasswordPaneModel> m_passwords;
    std::vector<QPointer<QLineEdit>> m_passwordFields;
    QDateEdit* m_closingDate = nullptr;
    std::function<void()> m_fillSounds;
};

// What the Accounting pane's payroll button does; the payroll bridge sets it at start-up. Without it the
// button is disabled.
std::function<void()>& PreferencesPayrollButtonAction();

} // namespace setup
