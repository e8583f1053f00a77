#pragma once

// The downloaded-transactions window: one online account at a time (chosen in its accounts menu), its
// downloaded rows with their match to the account's register (kept open below it), and the commands that
// add rows to the books, match and unmatch them by hand, delete them and edit their payee and account in
// place. At most one while a company is open, behind the user's access and the "Online Banking" feature
// lock. It also reads the statement files the user opens and follows every save made in the company file.

#include "app/document/ToolbarActions.h"
#include "banking/DLTAccounts.h"
#include "banking/DLTSaveHandling.h"
#include "banking/DLTStatementFile.h"
#include "banking/OFXRootController.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"
#include "records/StoreRecordKinds.h"

#include <QComboBox>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TFCompanyFileDoc;
class TFDownloadSession;

namespace banking {

class MatchWindowController;

// The rows' table: after the account cell, Return or Tab moves to the next row.
class DLTTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    std::function<void()> accountCellDone;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// The accounts menu: its account titles are brought up to date each time it opens.
class DLTAccountPopup : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToShow;
    void showPopup() override;
};

class DLTWindowController : public TFRegisteredWindowController,
                            public DLTWindowHost,
                            public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The window, made when there is none and the user may have it (role and feature lock); none else.
    static DLTWindowController* sharedInstance();
    // The window when it exists; never makes one.
    static DLTWindowController* existingInstance();
    // Opens the window for the user (the menu command, the toolbar, the home page).
    static DLTWindowController* showDLTWindow();
    // The document actions and handlers, the statement-file opener and the toolbar's stored command.
    static void install();
    // Where the window's toolbar (its bank logo item) is brought up to date; empty until it exists.
    static std::function<void(DLTWindowController&)>& toolbarRefresh();
    // Told when the user chose another account, and each time the window is shown; empty until set.
    static std::function<void(DLTWindowController&)>& accountChanged();
    static std::function<void(DLTWindowController&)>& windowShown();

    DLTWindowController(TFCompanyFileDoc* doc, const QString& lock);
    ~DLTWindowController() override;

    void showWindowNow();
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // ---- Accounts
    void loadAccountsMenu();
    // The prefix of each account title again, from the rows not yet accepted.
    void menuNeedsUpdate();
    void selectAccount(const QString& name);
    void accountMenuChanged();
    const DLTAccountEntry* currentAccount() const;
    int getCurrentBankConnectionType() const;
    QString getCurrentBankBIDString() const;
    // The shown account's online settings (empty ones without a record).
    FIAccountSettings getCurrentBankSettings() const;
    std::vector<QVariantMap> arrayOfAccountDicts() const;

    // ---- Contents
    void refresh();
    void loadTableData() { refresh(); }
    void showMatchedChanged(bool on);
    bool canAddMultiple() const;
    void updateToolTips();

    // ---- Commands
    void doAddOneToRegister();
    void addMultiple();
    void doMatch();
    void doUnmatch();
    void doDelete();
    void showMatchErr(int code);
    // A typed payee or account of the arranged row.
    void setCellText(int row, int column, const QString& text);
    bool showSetPayeeSheet(DLTTransaction& row, const QString& newValue);
    void showPayeeAlert();
    void setSelectedNeverRenames();
    // "Edit Rule" of the renamed row's pull-down: the rule sheet on this window.
    void editRuleOfSelectedRow();
    // The tutorial and the shown institution's web site, in the browser.
    bool gotoBankingTutorial();
    bool gotoBankWebpage();

    // ---- Statement files
    void openWebConnectFile(const QString& path);
    void setTfoFileName(const QString& path) { m_files.setTfoFileName(path); }
    void openWindowAfterLoadingFiList();
    void fiDirDownloadOk();
    void tfoFileImported(const QString& accountName);
    void tfoFileAlreadyImported(const QString& accountName, bool saveInDB);
    void cancelStatementFile();
    // The import summary sheet with the number of transactions stored.
    void showImportSummary(int count);
    // The summary's buttons: OK, and Accept Matched, which adds the matched rows to the register.
    static QStringList importSheetButtons();
    // After the summary: the matched rows accepted when asked, then the renaming-rules notice when rules
    // were made.
    void importSheetDidEnd(bool acceptMatched);
    OFXRootController& tfoRootController() { return m_reader; }
    // Takes a reader's document (a fresh reader for none); the association window reads the same one.
    void setTFOImporter(const OFXRootController* reader);

    // ---- DLTWindowHost
    DLTModel& model() override { return *m_model; }
    bool hasDocument() const override;
    int currentDLTWindowState() const override { return m_state; }
    void setCurrentDLTWindowState(int state) override { m_state = state; }
    int32_t getCurrentAccountNum() const override;
    const store::TFCoreDataAccess* addConnection() const override { return m_addConnection; }
    DLTTransaction* rowBeingAdded() const override { return m_rowBeingAdded; }
    void finishRegisterEntry() override;
    void updateButtonActiveStates() override;
    void reloadNameList() override;
    void reloadAccountList() override;
    void showPayeeAlertLater() override;

    DLTSaveHandler& saveHandler() { return m_saves; }
    MatchWindowController* matchWindowController() const { return m_matchWindow.get(); }

    // ---- Controls
    QComboBox* accountPopup() const { return m_accountPopup; }
    DLTTableView* tableView() const { return m_table; }
    QLabel* balanceText() const { return m_balance; }
    QPushButton* addToRegisterButton() const { return m_add; }
    QPushButton* addMultipleButton() const { return m_addAll; }
    QPushButton* matchButton() const { return m_match; }
    QPushButton* unmatchButton() const { return m_unmatch; }
    QPushButton* deleteButton() const { return m_delete; }
    QCheckBox* showMatchedButton() const { return m_showMatched; }
    QToolButton* renamePopup() const { return m_renamePopup; }

protected:
    bool windowShouldClose() override;

private:
    void build();
    void buildButtons(QWidget* window);
    void closeOptions();
    void windowWillCloseNow();
    void selectionChanged();
    void openRegisterOfSelectedTransaction();
    void updatePopupChildWindow();
    void applyColumnTitles(const QString& type);
    void showSetupAlert();
    bool addOneToOldRegister();
    void handleRegRestore();
    void endRegisterObservation();
    void recordRowsDirectly(const std::vector<DLTTransaction*>& rows);
    void showAlert(const QString& message, const QString& info, bool sheet = true);

    TFCompanyFileDoc* m_doc = nullptr;
    QString m_lock;
    std::unique_ptr<DLTModel> m_model;
    DLTSaveHandler m_saves;
    std::vector<DLTAccountEntry> m_accounts;
    int m_state = kDLTWindowStateNormal;
    DLTTransaction* m_rowBeingAdded = nullptr;
    const store::TFCoreDataAccess* m_addConnection = nullptr;
    QPointer<QWidget> m_addRegister;
    // The window in front when this one first showed: it comes back when this one closes.
    QPointer<QWidget> m_cameFrom;
    NotificationCenter::Token m_restoreToken = 0;
    NotificationCenter::Token m_closeToken = 0;
    StatementFileQueue m_files;
    OFXRootController m_reader;
    std::unique_ptr<TFDownloadSession> m_session;
    std::unique_ptr<MatchWindowController> m_matchWindow;
    bool m_waitingForDirectory = false;
    // The window is closing: the rows its close accepts leave no register opened behind it.
    bool m_closing = false;

    DLTAccountPopup* m_accountPopup = nullptr;
    QLabel* m_bankName = nullptr;
    QLabel* m_balance = nullptr;
    DLTTableView* m_table = nullptr;
    QCheckBox* m_showMatched = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addAll = nullptr;
    QPushButton* m_match = nullptr;
    QPushButton* m_unmatch = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_renamePopup = nullptr;
};

} // namespace banking
