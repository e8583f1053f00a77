// What a rebuild's checks changed in the rows they kept, said to the user after a salvage.

#include "maintenance/VerifyChanges.h"

#include "core/base/StringExt.h"
#include "maintenance/VerifySql.h"
#include "store/Store.h"

#include <QStringList>

#include <sqlite3.h>

#include <set>

namespace maintenance {

namespace {

// Only 1 takes the singular; 0 takes the plural, as in "0 names".
QString plural(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// "(number 12)" or "(numbers 12, 13)"; empty for none.
QString numbersOf(const std::set<qint64>& numbers) {
    // The text brings its own leading space, so a caller can append it straight to a phrase and
    // gets no stray space when there are no numbers.
    if (numbers.empty())
        return QString();
    // The word follows the count of distinct numbers, not of transactions: two transactions that
    // share number 12 read "2 transactions (number 12)". The set hands the numbers over in
    // ascending order.
    return QStringLiteral(" (%1 %2)")
        .arg(numbers.size() == 1 ? QStringLiteral("number") : QStringLiteral("numbers"),
             StringExt::numberRunsText({numbers.begin(), numbers.end()}));
}

// Transactions still held: how many, and their numbers (a transaction without one has none to say).
struct Transactions {
    // Counts transactions without a number too, so it can exceed the size of the set. Adding 7, 0
    // and 7 gives a count of 3 and the numbers {7}.
    int count = 0;
    std::set<qint64> numbers;
    bool empty() const { return count == 0; }
    void add(qint64 number) {
        ++count;
        if (number > 0)
            numbers.insert(number);
    }
};

// "2 transactions (numbers 7, 9)".
QString transactionsText(const Transactions& t) {
    return plural(t.count, "transaction", "transactions") + numbersOf(t.numbers);
}

// Looks up in the store what the recorded keys and record numbers refer to now, since a row the
// checks changed may have been removed later. A missing table, a statement that fails to prepare
// or a row that is gone yields an empty or zero result, not an error, and the texts built on it
// leave out what they can't count. It keeps a reference to the store, which must outlive it.
class ChangeReader {
public:
    explicit ChangeReader(store::Store& st)
        : m_st(st), m_accounts(st, QStringLiteral("accounts")), m_masters(st, QStringLiteral("masters")),
          m_lines(st, QStringLiteral("targs")) {}

    // Empty when the table is not valid, the statement can't be prepared, no account has the
    // record number, or its name is null.
    QString accountName(int32_t recNum) {
        if (!m_accounts.isValid())
            return QString();
        store::Error error;
        store::Store::Stmt s = m_st.prepare("SELECT " + m_accounts.column("name") + " FROM " +
                                                m_accounts.table() + " WHERE " + m_accounts.recNum() + " = ?",
                                            &error);
        if (!s)
            return QString();
        sqlite3_bind_int64(s.get(), 1, recNum);
        // The column's text belongs to the statement, so it is copied into the QString before the
        // statement is released on return.
        return sqlite3_step(s.get()) == SQLITE_ROW
                   ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
                   : QString();
    }
    // The transactions of the headers (record numbers) still held.
    Transactions transactions(const QSet<uint32_t>& headers) {
        // Headers are matched here by record number, a different column from the Z_PK used for
        // keys below; passing one kind for the other would find unrelated transactions.
        return m_masters.isValid() ? transactionsWhere(m_masters.recNum(), headers) : Transactions();
    }
    // The transactions (header keys) still held.
    Transactions transactionsOfKeys(const QSet<qint64>& keys) {
        return m_masters.isValid() ? transactionsWhere("Z_PK", keys) : Transactions();
    }
    // How many of the rows (keys) of the entity are still held.
    int rowsHeld(const QString& entity, const QSet<qint64>& keys) {
        // The entity varies by call, so its table is resolved here and not kept as a member like
        // the three others.
        const TableSql t(m_st, entity);
        store::Error error;
        store::Store::Stmt s = t.isValid()
                                   ? m_st.prepare("SELECT 1 FROM " + t.table() + " WHERE Z_PK = ?", &error)
                                   : store::Store::Stmt();
        int held = 0;
        for (qint64 key : keys) {
            if (!s)
                break;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset must come before the bind on each pass; on the first pass it does nothing.
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, key);
            held += sqlite3_step(s.get()) == SQLITE_ROW ? 1 : 0;
        }
        return held;
    }
    // Of the lines (keys), those still held: how many, and their transactions.
    std::pair<int, Transactions> linesWithTransactions(const QSet<qint64>& keys) {
        std::pair<int, Transactions> out{0, {}};
        if (!m_lines.isValid() || !m_masters.isValid())
            return out;
        // Keyed by transaction so that several lines of one transaction count it once. Two lines
        // of the transaction with key 40 and number 12 give 2 lines, 1 transaction and the numbers
        // {12}; two transactions that both have number 12 remain two.
        std::map<qint64, qint64> numbers; // transaction key: its number
        store::Error error;
        // The inner join leaves out a line whose transaction is gone: such a line is not counted
        // as held.
        store::Store::Stmt s = m_st.prepare(
            "SELECT m.Z_PK, m." + m_masters.column("transNum") + " FROM " + m_lines.table() + " t JOIN " +
                m_masters.table() + " m ON m.Z_PK = t." + m_lines.column("masterMO") + " WHERE t.Z_PK = ?",
            &error);
        for (qint64 key : keys) {
            if (!s)
                break;
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, key);
            if (sqlite3_step(s.get()) == SQLITE_ROW) {
                ++out.first;
                // A null number reads as 0, which add() later counts without listing it.
                numbers[sqlite3_column_int64(s.get(), 0)] = sqlite3_column_int64(s.get(), 1);
            }
        }
        for (const auto& [key, number] : numbers)
            out.second.add(number);
        return out;
    }

private:
    // The transactions whose `column` is one of `keys`, those still held.
    template <typename Keys>
    Transactions transactionsWhere(const QByteArray& column, const Keys& keys) {
        // The column name becomes part of the SQL text and so must come from the code, while the
        // keys are bound. Each key is stepped once and adds at most one transaction; a key with no
        // row adds nothing. The unspecified order of a QSet does not matter, because the result
        // sorts its numbers.
        Transactions held;
        store::Error error;
        const store::Store::Stmt s = m_st.prepare("SELECT " + m_masters.column("transNum") + " FROM " +
                                                      m_masters.table() + " WHERE " + column + " = ?",
                                                  &error);
        if (!s)
            return held;
        for (const auto key : keys) {
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, qint64(key));
            if (sqlite3_step(s.get()) == SQLITE_ROW)
                held.add(sqlite3_column_int64(s.get(), 0));
        }
        return held;
    }

    store::Store& m_st;
    TableSql m_accounts, m_masters, m_lines;
};

// "3 transaction lines of 2 transactions (numbers 7, 9) moved to Accounts Receivable for the accounts they
// lost", or by account when they went to several.
QString movedLines(ChangeReader& read, const std::map<int32_t, TFVerify::Changes::Moved>& moved) {
    if (moved.empty())
        return QString();
    struct Part {
        int lines = 0;
        QSet<uint32_t> headers;
    };
    // Grouping by name also merges different record numbers that carry the same name, so the user
    // doesn't read that name twice.
    std::map<QString, Part> byName; // said in the order of the accounts' names
    int lines = 0;
    for (const auto& [account, m] : moved) {
        Part& part = byName[read.accountName(account)];
        part.lines += m.lines;
        // A union, not a sum: a transaction with lines moved to two accounts of the same name is
        // counted once for that name.
        part.headers.unite(m.headers);
        lines += m.lines;
    }
    // Leaves out the " of ..." phrase when none of the headers is held any more; the number of
    // lines is still said.
    const auto ofTransactions = [&read](const QSet<uint32_t>& headers) {
        const Transactions held = read.transactions(headers);
        return held.empty() ? QString() : QStringLiteral(" of ") + transactionsText(held);
    };
    const QString count = plural(lines, "transaction line", "transaction lines");
    // Filling all the places in one arg() call keeps a "%1" inside an account's name from being
    // taken for a place to fill.
    if (byName.size() == 1)
        return QStringLiteral("%1%2 moved to %3 for the accounts they lost")
            .arg(count, ofTransactions(byName.begin()->second.headers), byName.begin()->first);
    QStringList parts;
    // A transaction with lines moved to two names is told under both, so the transaction counts
    // here may add up to more than there are: "3 to A of 2 transactions (numbers 7, 9), 2 to B of
    // 1 transaction (number 9)".
    for (const auto& [name, part] : byName)
        parts << QStringLiteral("%1 to %2%3").arg(part.lines).arg(name, ofTransactions(part.headers));
    return QStringLiteral("%1 moved for the accounts they lost: %2")
        .arg(count, parts.join(QStringLiteral(", ")));
}

// "the stored balance of 1 name made the sum of its lines: County Revenue Office -785.36 (was 0.00)".
QString balancesMade(const std::vector<TFVerify::Changes::Balance>& balances, const char* one,
                     const char* many) {
    if (balances.empty())
        return QString();
    QStringList parts;
    // The new balance comes first and the old one in the brackets, the reverse of the order of the
    // fields in Balance.
    for (const TFVerify::Changes::Balance& b : balances)
        parts << QStringLiteral("%1 %2 (was %3)").arg(b.name, b.now, b.was);
    const bool single = balances.size() == 1;
    return QStringLiteral("the stored %1 of %2 made the sum of %3 lines: %4")
        .arg(single ? QStringLiteral("balance") : QStringLiteral("balances"),
             plural(qsizetype(balances.size()), one, many),
             single ? QStringLiteral("its") : QStringLiteral("their"), parts.join(QStringLiteral(", ")));
}

// "2 items given Inventory Asset for an account they lost", an account at a time.
QString givenAccounts(ChangeReader& read, const std::map<int32_t, int>& given, const char* one,
                      const char* many, const char* which) {
    QStringList parts;
    // The arg() calls apply only to the last literal, so the account's name is joined in as it
    // stands. Unlike the moved lines, accounts of the same name are not merged here.
    for (const auto& [account, n] : given)
        parts << plural(n, one, many) + QStringLiteral(" given ") + read.accountName(account) +
                     QStringLiteral(" for %1 account %2 lost")
                         .arg(QString::fromLatin1(which),
                              n == 1 ? QStringLiteral("it") : QStringLiteral("they"));
    return parts.join(QStringLiteral(", "));
}

// The references the relationship check cleared and nothing gave again, with the user's words for them.
struct Cleared {
    // Must match the key in Changes::cut exactly, entity and relationship joined by a dot, or
    // nothing is found for it. For memorized rows the part before the dot also names the table to
    // read.
    const char* relationship; // entity.relationship
    const char* what;
    // Chooses how the cut keys are looked up: lines through their transactions, transactions by
    // their own key, and memorized rows by a plain count, with no transaction numbers.
    enum Rows { Lines, Transactions, MemorizedLines, MemorizedTransactions } rows;
};
// The order here is the order in which the user reads them.
constexpr Cleared kCleared[] = {
    {"targs.nameMO", "payee", Cleared::Lines},
    {"targs.itemMO", "item", Cleared::Lines},
    {"masters.repMO", "sales rep", Cleared::Transactions},
    {"memTxnTargs.nameMO", "payee", Cleared::MemorizedLines},
    {"memTxnTargs.itemMO", "item", Cleared::MemorizedLines},
    {"memTxnMasters.repMO", "sales rep", Cleared::MemorizedTransactions},
};

// "the payee cleared on 2 lines of 1 transaction (number 12)"; empty when none of the rows is held.
QString clearedOn(ChangeReader& read, const Cleared& c, const QSet<qint64>& keys) {
    const QString relationship = QString::fromLatin1(c.relationship);
    QString where;
    switch (c.rows) {
    case Cleared::Lines: {
        const auto [lines, held] = read.linesWithTransactions(keys);
        if (lines > 0)
            where = QStringLiteral("%1 of %2").arg(plural(lines, "line", "lines"), transactionsText(held));
        break;
    }
    case Cleared::Transactions:
        if (const Transactions held = read.transactionsOfKeys(keys); !held.empty())
            where = transactionsText(held);
        break;
    case Cleared::MemorizedLines:
    case Cleared::MemorizedTransactions: {
        const bool lines = c.rows == Cleared::MemorizedLines;
        // The entity is what stands before the first dot: "memTxnTargs.nameMO" gives
        // "memTxnTargs".
        if (const int held = read.rowsHeld(relationship.section(u'.', 0, 0), keys); held > 0)
            where = lines ? plural(held, "memorized transaction line", "memorized transaction lines")
                          : plural(held, "memorized transaction", "memorized transactions");
        break;
    }
    }
    return where.isEmpty() ? QString()
                           : QStringLiteral("the %1 cleared on %2").arg(QString::fromLatin1(c.what), where);
}

QStringList textsCut(const TFVerify::Changes& c) {
    QStringList parts;
    // The pair holds how many names were cut, then the length kept: {2, 31} under a field reads
    // "of 2 names cut to 31 characters".
    for (const auto& [field, cut] : c.namesCut)
        parts << QStringLiteral("the %1 of %2 cut to %3 characters")
                     .arg(field, plural(cut.first, "name", "names"))
                     .arg(cut.second);
    if (const auto [items, kept] = c.payItemNamesCut; items > 0)
        parts << QStringLiteral("the name of %1 cut to %2 characters")
                     .arg(plural(items, "payroll item", "payroll items"))
                     .arg(kept);
    return parts;
}

} // namespace

// Builds one sentence from the recorded changes, each kind adding a part only if it has something
// to say. Empty when no changes were recorded, there is no connection to read names and numbers
// from, or no part came out.
QString TFVerify::changedText() const {
    if (!m_changes || !m_connection)
        return QString();
    const Changes& c = *m_changes;
    ChangeReader read(storeOf());
    QStringList parts;
    if (const QString lines = movedLines(read, c.linesMoved); !lines.isEmpty())
        parts << lines;
    if (const QString items = givenAccounts(read, c.itemsMoved, "item", "items", "an"); !items.isEmpty())
        parts << items;
    if (const QString memorized = givenAccounts(read, c.memorizedMoved, "memorized transaction line",
                                                "memorized transaction lines", "the");
        !memorized.isEmpty())
        parts << memorized;
    if (const QString payItems = givenAccounts(read, c.payItemsMoved, "payroll item", "payroll items", "an");
        !payItems.isEmpty())
        parts << payItems;
    if (c.payItemAgenciesCleared > 0)
        parts << QStringLiteral("the agency cleared on %1 for the name they lost")
                     .arg(plural(c.payItemAgenciesCleared, "payroll item", "payroll items"));
    // An empty name stands for an agency that was cleared, not replaced. It sorts first in the
    // map, so the cleared items are said before those given another agency.
    for (const auto& [agency, n] : c.itemAgencies)
        parts << (agency.isEmpty() ? QStringLiteral("the tax agency cleared on %1 for the name they lost")
                                         .arg(plural(n, "item", "items"))
                                   : QStringLiteral("%1 given %2 as tax agency for the name %3 lost")
                                         .arg(plural(n, "item", "items"), agency,
                                              n == 1 ? QStringLiteral("it") : QStringLiteral("they")));
    // A relationship with no cut rows yields an empty set from value(), and so no text.
    for (const Cleared& cleared : kCleared)
        if (const QString said =
                clearedOn(read, cleared, c.cut.value(QString::fromLatin1(cleared.relationship)));
            !said.isEmpty())
            parts << said;
    for (const auto& [account, headers] : c.balanced) {
        // When none of an account's balanced transactions is held any more, its whole part is left
        // out.
        if (const Transactions balanced = read.transactions(headers); !balanced.empty())
            parts << QStringLiteral("a balancing line on %1 added to %2")
                         .arg(read.accountName(account), transactionsText(balanced));
    }
    parts << textsCut(c);
    // An account given lines or a balancing line above changed its balance with them: that is said there.
    std::vector<Changes::Balance> accounts;
    // The test goes by record number, so another account that merely shares a name with one told
    // above still has its balance listed.
    for (const auto& [account, balance] : c.accountBalances)
        if (!c.linesMoved.count(account) && !c.balanced.count(account))
            accounts.push_back(balance);
    if (const QString made = balancesMade(accounts, "account", "accounts"); !made.isEmpty())
        parts << made;
    if (const QString made = balancesMade(c.nameBalances, "name", "names"); !made.isEmpty())
        parts << made;
    // Parts are joined with semicolons because many of them contain commas of their own.
    return parts.isEmpty() ? QString()
                           : QStringLiteral("The rebuild's checks also changed what they kept: %1.")
                                 .arg(parts.join(QStringLiteral("; ")));
}

} // namespace maintenance
