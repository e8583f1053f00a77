#pragma once

// The cleared-lines window's model: the bank and credit-card accounts the user may see and, for the
// account selected, its lines in two tables, credits (amounts up to zero) and debits (positive amounts),
// each with its cleared box. Ticking or clearing a box stores the line's state at once (1 marked, 0 not
// cleared); a reconciled line (state 2) shows ticked and cannot be changed here. The model works on a
// context of its own on the company store and merges the saves of the store's other contexts, so it stays
// current while other windows record. It takes no feature lock and writes no reconciliation.

#include "store/Context.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Reconciliation states of a line.
inline constexpr int kClearedNot = 0;
inline constexpr int kClearedMarked = 1;
inline constexpr int kClearedReconciled = 2;

class ClearedLinesModel : public QObject {
    Q_OBJECT
public:
    // How a tick is stored (the company store's save by default); tests put a failing one in.
    using Saver = std::function<bool(store::Context& context, store::Error* error)>;

    explicit ClearedLinesModel(std::shared_ptr<store::Store> store, QObject* parent = nullptr);
    ~ClearedLinesModel() override;

    store::Context& moc() const { return *moc_; }
    void setSaver(Saver saver) { saver_ = std::move(saver); }

    // The accounts listed ("type == 0 || type == 6"), by name, only those the user may see.
    static store::Predicate accountsPredicate();
    // The lines of the selected account: amount <= 0 and amount > 0; with no account both list nothing.
    store::Predicate creditsPredicate() const;
    store::Predicate debitsPredicate() const;

    const std::vector<store::ObjectPtr>& accounts() const { return accounts_; }
    // Selects the account of the row; -1 (or a row out of range) selects none.
    void selectAccount(int row);
    const store::ObjectPtr& curAccntMO() const { return curAccntMO_; }
    int selectedRow() const;

    const std::vector<store::ObjectPtr>& credits() const { return credits_; }
    const std::vector<store::ObjectPtr>& debits() const { return debits_; }

    enum class Tick { Stored, Unchanged, ReadOnly, Failed };
    // Stores the line's box: ticked 1, cleared 0. A reconciled line is read-only. A failed save drops the
    // change, reads the line again and answers Failed with the reason in error.
    Tick setCleared(const store::ObjectPtr& line, bool ticked, QString* error = nullptr);

    // The state a line shows: its stored state (0, 1 or 2).
    static int clearedState(const store::Object& line);
    // Opens the line's transaction for editing, as Go To does.
    static void openLine(const store::Object& line);

    // Reads the accounts and the lines again.
    void reload();

Q_SIGNALS:
    void accountsReset();
    void linesReset();
    // A tick could not be stored: the message to show; the line shows its stored state again.
    void saveFailed(const QString& message);

private:
    void handleContextSave(const store::SaveNotice& notice);
    void reloadLines();

    std::unique_ptr<store::Context> moc_;
    Saver saver_;
    store::ObjectPtr curAccntMO_;
    std::vector<store::ObjectPtr> accounts_, credits_, debits_;
    QMetaObject::Connection hub_;
};

// The accounts table: the account's name and kind.
class ClearedAccountsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ClearedAccountsTableModel(ClearedLinesModel& lines, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ClearedLinesModel& lines_;
};

// One of the two line tables: the cleared box, date, number, payee, memo and amount.
class ClearedLinesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Side { Credits, Debits };
    enum Column {
        ClearedColumn,
        DateColumn,
        NumberColumn,
        PayeeColumn,
        MemoColumn,
        AmountColumn,
        ColumnCount
    };
    ClearedLinesTableModel(ClearedLinesModel& lines, Side side, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    store::ObjectPtr lineAt(int row) const;

private:
    const std::vector<store::ObjectPtr>& rows() const;
    ClearedLinesModel& lines_;
    Side side_;
};
