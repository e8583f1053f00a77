#pragma once

// The downloaded transactions of the one downloaded account the downloaded-transactions window shows:
// rows read from the stored downloads that are neither added nor deleted, matched to register
// transactions, matched and unmatched by hand, kept in step with register changes, added to the books
// when matched, deleted; and the renaming rules that turn bank payee texts into names and fill in the
// account a name was last used with. Every store change runs on the caller's connection in one store
// transaction; a commit that fails leaves the rows as they were and says so in the log.
//
// The arranging controller is a sort and filter proxy over the rows' table model with a selection model
// on the proxy: the model reads the arranged order and the selection through them.

#include "banking/DLTTransaction.h"
#include "banking/TransactionMatcher.h"
#include "entries/TFEdListComboBoxDataSource.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class TEditType;
class RegObj;

namespace banking {

using DLTRow = std::shared_ptr<DLTTransaction>;

// The rows as a table: match image name, date, number, payee, account, payment, deposit. A row's change
// of match status, rule or account is announced as a change of its cells.
class DLTRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kMatchColumn,
        kDateColumn,
        kNumberColumn,
        kPayeeColumn,
        kAccountColumn,
        kPaymentColumn,
        kDepositColumn,
        kColumnCount
    };
    // The row object behind an index, for the proxy and the window.
    static constexpr int kRowRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The payee and account cells are edited in place.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The payment, deposit and number titles of the shown account's kind.
    void setColumnTitles(const QString& payment, const QString& deposit, const QString& number);

    const std::vector<DLTRow>& rows() const { return m_rows; }
    void setRows(std::vector<DLTRow> rows);
    using QAbstractItemModel::removeRows;
    void removeRows(const std::vector<DLTRow>& rows);
    void announce(const DLTTransaction* row);

private:
    std::vector<DLTRow> m_rows;
    QString m_payment = QStringLiteral("Payment"), m_deposit = QStringLiteral("Deposit"),
            m_number = QStringLiteral("Number");
};

class DLTModel {
public:
    // The default renaming rules are added once per company file (on the open company's connection).
    DLTModel();
    ~DLTModel();
    DLTModel(const DLTModel&) = delete;
    DLTModel& operator=(const DLTModel&) = delete;

    // ---- The shown account
    void setCurrentBankID(const QString& bid) { m_currentBankID = bid; }
    void setCurrentAccountID(const QString& number) { m_currentAccountNum = number; }
    void setCurrentAccountType(const QString& type) { m_currentAccountType = type.toUpper(); }
    const QString& currentBankID() const { return m_currentBankID; }
    const QString& currentAccountID() const { return m_currentAccountNum; }
    const QString& currentAccountType() const { return m_currentAccountType; }
    // The company account of the shown download (the window's); -1 until known.
    void setCurrentAccountNum(int32_t recNum) { m_companyAccount = recNum; }
    int32_t getCurrentAccountNum() const { return m_companyAccount; }
    QString getCurrentBankName() const;
    QUrl getCurrentBankLogin() const;

    // ---- Rows, arrangement and selection
    const std::vector<DLTRow>& displayListArray() const { return m_table.rows(); }
    const std::vector<DLTRow>& matchedTransArray() const { return m_matched; }
    DLTRowsModel& tableModel() { return m_table; }
    QSortFilterProxyModel& arrayController() { return m_arranged; }
    QItemSelectionModel& selectionModel() { return m_selection; }
    TransactionMatcher* myMatcher() const { return m_matcher.get(); }
    bool inMatching() const { return m_inMatching; }
    entries::TFEdListComboBoxDataSource& accountComboDataSource() { return m_accountCombo; }
    entries::TFEdListComboBoxDataSource& namesComboDataSource() { return m_namesCombo; }
    const std::vector<store::ObjectPtr>& payeeAliasesList() const { return m_aliases; }

    int getNumTransDelta() const { return m_deltaTotal; }
    int getNumMatchedDelta() const { return int(m_matched.size()); }
    int countMatches() const;
    void setSelectedIndex(int index);
    int getSelectionIndex() const;
    std::vector<int> getSelectionIndexes() const;
    void selectFirst();
    void moveSelection();
    DLTTransaction* getTransactionFromSortedIndex(int index) const;
    DLTTransaction* getCurrentlySelectedTransaction() const;
    // One observer of the selection's arranged index (new, old); a second replaces the first.
    void addSelectionObserver(std::function<void(int now, int was)> observer);
    void removeSelectionObserver();
    bool observingSelectionIndex() const { return bool(m_selectionObserver); }

    // ---- Loading and matching
    void loadUnacceptedTransactions(bool keepMatched, store::TFCoreDataAccess& connection);
    void createMatcher(store::TFCoreDataAccess& connection);
    void createMatcherIfNoMatcher(store::TFCoreDataAccess& connection);
    void deleteMatcher();
    QDateTime getEarliestDateInTransactions() const;
    QDateTime getMatchCutoffDate() const;
    void assignMatchValuesToTransactionsUsingConnection(store::TFCoreDataAccess& connection);

    // ---- Matching by hand and register changes
    // The selected row with the transaction edited in the account's open register: 0 matched, 1 the
    // amounts differ, 2 the check numbers differ on a payment, 4 no row or no register transaction.
    int forceMatchTransaction(int16_t account, store::TFCoreDataAccess& connection);
    int forceMatchTransactionWithEdit(const TEditType& edit, store::TFCoreDataAccess& connection);
    int matchTXWithReg(const DLTTransaction& row, const TEditType& edit) const;
    void setSelectionMatchingMaster(uint32_t master, uint32_t line, store::TFCoreDataAccess& connection);
    void setTransactionMatchingMaster(DLTTransaction& row, uint32_t master, uint32_t line,
                                      store::TFCoreDataAccess& connection);
    bool forcematchAnyUsingMaster(uint32_t master, store::TFCoreDataAccess& connection);
    bool unmatchAnyUsingMaster(uint32_t master, bool saveBadNum, store::TFCoreDataAccess& connection);
    bool updateOneTrans(uint32_t master, int32_t account, store::TFCoreDataAccess& connection);
    void unmatchTransaction(store::TFCoreDataAccess& connection);

    // ---- Store
    // The row's changes into its stored download (rule, account, match, tie); false when not found.
    bool updateOneDBTransaction(const DLTTransaction& row, store::TFCoreDataAccess& connection);
    bool moveMatchedToRegisterWithConnection(store::TFCoreDataAccess& connection);
    void markOneMasterMatchedAndRemoved(uint32_t master, const DLTTransaction& row,
                                        store::TFCoreDataAccess& connection);
    bool deleteSelectedTransactionsUsingConnection(store::TFCoreDataAccess& connection);
    void removeMatchedTransactions();
    void clearTransactionsUsingAccount(const store::ObjectId& account);
    // The register's matched marks cleared, its current transaction recorded without asking and its row
    // selected again; `follow` (the window's following of register changes) is off meanwhile.
    void clearMatchedFlagInReg(RegObj* reg, const std::function<void(bool follow)>& follow = {});
    bool getCurrentAccountBalance(store::Decimal* balance, QDateTime* date,
                                  store::TFCoreDataAccess& connection) const;

    // ---- Renaming rules and accounts
    void assignPayeeAliases(store::TFCoreDataAccess& connection, bool skipMatched);
    int autoMagicallyCreateAliases(store::TFCoreDataAccess& connection);
    void checkForDefaultRules();
    store::ObjectPtr createNewAlias(const store::ObjectId& name, const DLTTransaction& row,
                                    store::TFCoreDataAccess& connection);
    // A cell edit of the arranged row: column "account" or "name"; true when a rule was made for the row.
    bool replaceObjectAtIndex(int index, const QString& column, const QString& text,
                              store::TFCoreDataAccess& connection);
    void typeFillOneTransaction(DLTTransaction& row, store::TFCoreDataAccess& connection);
    void typefillAccounts(store::TFCoreDataAccess& connection);
    store::ObjectPtr lastAccountUsedByName(const store::ObjectPtr& name, const store::ObjectPtr& account,
                                           store::TFCoreDataAccess& connection);
    void assignAccount(const store::ObjectId& account, const QString& accountName,
                       const store::ObjectId& rule, store::TFCoreDataAccess& connection);
    void updateTransactionsUsingAlias(const store::ObjectId& rule, store::TFCoreDataAccess& connection);
    void removeAliasFromTransactions(const store::ObjectId& rule, store::TFCoreDataAccess& connection);
    void removeNameFromTransactions(const QString& name, store::TFCoreDataAccess& connection);
    void removeAliasesUsingName(const store::ObjectPtr& name, store::TFCoreDataAccess& connection);
    void removeDeadAliases(store::TFCoreDataAccess& connection);
    void loadAliasesList(store::TFCoreDataAccess& connection);
    bool selectedTransactionHasAlias() const;
    store::ObjectPtr aliasOfSelectedTransaction(store::TFCoreDataAccess& connection) const;
    bool selectedTransactionNeverRenames(store::TFCoreDataAccess& connection) const;
    void setSelectedNeverRenames(store::TFCoreDataAccess& connection);

    // The number of rules the last load created by itself.
    int numRenamingRulesCreated() const { return m_rulesCreated; }
    void resetRenamingRulesCreated() { m_rulesCreated = 0; }

private:
    class Change;
    void rearrange();
    void setStatus(DLTTransaction& row, int32_t status);
    // A matched row shows the account of its transaction's other side.
    void takeMatchedAccount(DLTTransaction& row, store::TFCoreDataAccess& connection);
    void joinMatched(const DLTRow& row);
    void leaveMatched(const DLTTransaction* row);
    bool isMatchedRow(const DLTTransaction* row) const;
    DLTRow rowPtr(const DLTTransaction* row) const;
    std::vector<DLTRow> selectedRows() const;
    void loseRuleAndAccount(DLTTransaction& row);
    bool writeBack(const DLTTransaction& row, store::TFCoreDataAccess& connection);

    DLTRowsModel m_table;
    QSortFilterProxyModel m_arranged;
    QItemSelectionModel m_selection;
    std::vector<DLTRow> m_matched;
    QString m_currentAccountNum;
    QString m_currentBankID;
    QString m_currentAccountType;
    int32_t m_companyAccount = -1;
    int m_deltaTotal = 0;
    bool m_inMatching = false;
    std::unique_ptr<TransactionMatcher> m_matcher;
    std::optional<QSet<uint32_t>> m_cachedMatches;
    std::optional<QSet<QString>> m_cachedMatchedTXIDs;
    std::vector<store::ObjectPtr> m_aliases;
    entries::TFEdListComboBoxDataSource m_accountCombo;
    entries::TFEdListComboBoxDataSource m_namesCombo;
    int m_rulesCreated = 0;
    QMetaObject::Connection m_selectionObserver;
};

} // namespace banking
