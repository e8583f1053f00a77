// Each transaction as a whole: the chain of its lines from the header, the lines' header and date, the
// paid mark of lines with an open balance, the balance of the lines, and lines that no chain reaches.

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/BalType.h"
#include "core/values/StoredAmount.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "records/RecordEntity.h"
#include "records/SpecialAccounts.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace maintenance {

namespace {

const QString kCorrected = QStringLiteral("** Corrected **\n");

store::Decimal decimalOf(sqlite3_stmt* s, int i, bool* none = nullptr) {
    const unsigned char* text = sqlite3_column_text(s, i);
    bool ok = false;
    const store::Decimal d =
        text ? store::Decimal::fromString(QString::fromUtf8(reinterpret_cast<const char*>(text)), &ok)
             : store::Decimal();
    if (none)
        *none = !ok || d.isNaN();
    return ok && !d.isNaN() ? d : store::Decimal::fromInt(0);
}

struct ChainLine {
    uint32_t recNum = 0;
    qint64 pk = 0;
    uint32_t master = 0; // record number of the header it names; 0 for none
    uint32_t next = 0;
    DateType date;
    store::Decimal amount;
    bool amountNone = true;
    int16_t item = 0;
    bool isSource = false;
    bool paid = false;
    store::Decimal open;
    bool openNone = true;
    int16_t accnt = 0;
    int16_t name = 0;
    int16_t siblingAccnt = 0;
    int16_t siblingName = 0;
    int16_t view = 0;
    int16_t clas = 0;
    bool noPost = false;
    bool isBeginBal = false;
    bool isTransTax = false;
    int16_t itemType = -1;      // -1: no item
    bool depositLinked = false; // a deposit link (kind 9) names the line itself
    // What the references name: an entry marked deleted, the account's kind, the name's type.
    bool accntDeleted = false, nameDeleted = false, itemDeleted = false, payMethDeleted = false;
    bool classMissing = false;
    int16_t accntType = 0, accntSpecial = 0, nameType = -1;
    bool isDiscount = false, isDeposited = false;
    int16_t cleared = 0;
    // A link of a kind other than 0 from this line to its own transaction, and a deposit link (kind 9)
    // between its transaction and another.
    bool ownLink = false, depositLink = false;
    // Payroll: the item, whether it is the minor line of a pair, its figures, and what the item's record
    // holds (missing: no such item, or one marked deleted).
    int16_t payItem = 0;
    bool minorPayItem = false, payItemMissing = false, payItemExpense = false, payItemLiability = false;
    BalType yearToDate, wageBase, quantity;
    bool reached = false;
};

struct ChainHeader {
    uint32_t recNum = 0;
    uint32_t first = 0;
    DateType date;
    bool condensed = false;
};

// A column of the row the reference `column` names; `otherwise` without a row or a column.
QByteArray referencedColumn(const TableSql& list, const QByteArray& column, const QByteArray& field,
                            const QByteArray& otherwise) {
    if (column.isEmpty() || field.isEmpty())
        return otherwise;
    return "ifnull((SELECT x." + field + " FROM " + list.table() + " x WHERE x.Z_PK = t." + column + "), " +
           otherwise + ")";
}

QByteArray recNumOf(const TableSql& list, const QByteArray& column) {
    return referencedColumn(list, column, list.recNum(), "0");
}

// The rows a line's references name, each joined once by its primary key: one pass over the lines instead
// of a lookup per referenced column.
class ReferenceJoins {
public:
    // The column `field` of the row that the line's `column` names; `otherwise` without one.
    QByteArray field(const TableSql& list, const QByteArray& column, const QByteArray& field,
                     const QByteArray& otherwise = "0") {
        if (column.isEmpty() || field.isEmpty() || !list.isValid())
            return otherwise;
        return "ifnull(" + alias(list, column) + "." + field + ", " + otherwise + ")";
    }
    QByteArray recNum(const TableSql& list, const QByteArray& column) {
        return field(list, column, list.isValid() ? list.recNum() : QByteArray());
    }
    QByteArray property(const TableSql& list, const QByteArray& column, const char* name,
                        const QByteArray& otherwise = "0") {
        return field(list, column, list.isValid() ? list.column(name) : QByteArray(), otherwise);
    }
    const QByteArray& clauses() const { return m_clauses; }

private:
    QByteArray alias(const TableSql& list, const QByteArray& column) {
        const QByteArray key = list.table() + ' ' + column;
        if (const auto found = m_aliases.constFind(key); found != m_aliases.cend())
            return *found;
        const QByteArray name = "r" + QByteArray::number(m_aliases.size());
        m_clauses += " LEFT JOIN " + list.table() + " " + name + " ON " + name + ".Z_PK = t." + column;
        m_aliases.insert(key, name);
        return name;
    }
    QHash<QByteArray, QByteArray> m_aliases;
    QByteArray m_clauses;
};

QByteArray columnOr(const TableSql& t, const char* property, const QByteArray& otherwise = "0") {
    const QByteArray c = t.column(property);
    return c.isEmpty() ? otherwise : "t." + c;
}

// Whether a class number names no class, or one marked deleted (0 names none and is fine).
QByteArray classMissing(const TableSql& t, const TableSql& classes) {
    const QByteArray clas = t.column("clas");
    if (clas.isEmpty() || !classes.isValid())
        return "0";
    const QByteArray deleted = classes.column("tfdeleted");
    // A CASE, not an AND: SQLite prepares the look-up of an AND for every line, even for class 0.
    return "CASE WHEN t." + clas + " <> 0 THEN NOT EXISTS (SELECT 1 FROM " + classes.table() + " c WHERE c." +
           classes.recNum() + " = t." + clas +
           (deleted.isEmpty() ? QByteArray() : " AND ifnull(c." + deleted + ", 0) = 0") + ") ELSE 0 END";
}

// The calendar day of a stored date; lines and headers agree by day.
DateType dateOf(sqlite3_stmt* s, int i) {
    return sqlite3_column_type(s, i) == SQLITE_NULL
               ? NullDate()
               : RecordEntity::DayFromStoreSeconds(sqlite3_column_double(s, i));
}

// The first link test of a line: a link of a kind other than 0 from the line to its own transaction. Read
// once for all lines as (line, transaction) pairs, not as a lookup per line.
QSet<QPair<qint64, qint64>> ownLinkPairs(store::Store& st) {
    QSet<QPair<qint64, qint64>> pairs;
    const TableSql k(st, QStringLiteral("links"));
    const QByteArray tOne = k.column("tOneMO"), mOne = k.column("mOne"), type = k.column("type");
    if (!k.isValid() || tOne.isEmpty() || mOne.isEmpty() || type.isEmpty())
        return pairs;
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT " + tOne + ", " + mOne + " FROM " + k.table() + " WHERE " +
                                          type + " <> 0 AND " + tOne + " IS NOT NULL",
                                      &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        pairs.insert({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1)});
    return pairs;
}

// The transactions joined to another by a deposit link (kind 9), read once for all lines.
QSet<uint32_t> depositLinkedHeaders(store::Store& st) {
    QSet<uint32_t> headers;
    const TableSql k(st, QStringLiteral("links"));
    const QByteArray mOne = k.column("mOne"), mTwo = k.column("mTwo"), type = k.column("type");
    if (!k.isValid() || mOne.isEmpty() || mTwo.isEmpty() || type.isEmpty())
        return headers;
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT " + mOne + ", " + mTwo + " FROM " + k.table() + " WHERE " +
                                          type + " = 9 AND " + mOne + " <> " + mTwo,
                                      &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        headers.insert(uint32_t(sqlite3_column_int64(s.get(), 0)));
        headers.insert(uint32_t(sqlite3_column_int64(s.get(), 1)));
    }
    return headers;
}

// The lines a deposit link (kind 9) names on either side, read once for all lines.
QSet<qint64> depositLinkedLines(store::Store& st) {
    QSet<qint64> lines;
    const TableSql k(st, QStringLiteral("links"));
    const QByteArray tOne = k.column("tOneMO"), tTwo = k.column("tTwoMO"), type = k.column("type");
    if (!k.isValid() || tOne.isEmpty() || tTwo.isEmpty() || type.isEmpty())
        return lines;
    store::Error error;
    store::Store::Stmt s =
        st.prepare("SELECT " + tOne + ", " + tTwo + " FROM " + k.table() + " WHERE " + type + " = 9", &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        for (int side : {0, 1})
            if (sqlite3_column_type(s.get(), side) != SQLITE_NULL)
                lines.insert(sqlite3_column_int64(s.get(), side));
    return lines;
}

// The payroll items' expense and liability accounts, each 0 where it names no account of the list.
QHash<int16_t, std::pair<int16_t, int16_t>> payItemAccounts(store::Store& st) {
    QHash<int16_t, std::pair<int16_t, int16_t>> accounts;
    const TableSql p(st, QStringLiteral("payItems"));
    const TableSql a(st, QStringLiteral("accounts"));
    const QByteArray expense = p.column("expenseAccount"), liability = p.column("liabilityAccount");
    if (!p.isValid() || !a.isValid() || expense.isEmpty() || liability.isEmpty())
        return accounts;
    const QByteArray deleted = a.column("tfdeleted");
    const auto account = [&](const QByteArray& column) {
        return "ifnull((SELECT x." + a.recNum() + " FROM " + a.table() + " x WHERE x." + a.recNum() +
               " = p." + column +
               (deleted.isEmpty() ? QByteArray() : " AND ifnull(x." + deleted + ", 0) = 0") + "), 0)";
    };
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT p." + p.recNum() + ", " + account(expense) + ", " +
                                          account(liability) + " FROM " + p.table() + " p",
                                      &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        accounts.insert(int16_t(sqlite3_column_int(s.get(), 0)),
                        {int16_t(sqlite3_column_int(s.get(), 1)), int16_t(sqlite3_column_int(s.get(), 2))});
    return accounts;
}

// The payroll columns of a line: its item, minor mark, year to date, wage base and quantity as stored, and
// whether its item is missing, has an expense account, has a liability account.
QByteArray payrollColumns(store::Store& st, const TableSql& t) {
    const TableSql p(st, QStringLiteral("payItems"));
    const QByteArray item = t.column("payItem");
    QByteArray sql = columnOr(t, "payItem") + ", " + columnOr(t, "minorPayItem") + ", " +
                     columnOr(t, "yearToDate", "NULL") + ", " + columnOr(t, "wageBase", "NULL") + ", " +
                     columnOr(t, "quantity", "NULL") + ", ";
    if (item.isEmpty() || !p.isValid())
        return sql + "0, 0, 0";
    const QByteArray deleted = p.column("tfdeleted");
    const QByteArray of = " FROM " + p.table() + " p WHERE p." + p.recNum() + " = t." + item;
    // Looked up only for a line with a payroll item, as the class above.
    const QByteArray withItem = "CASE WHEN t." + item + " <> 0 THEN ";
    const auto field = [&](const char* property) {
        const QByteArray c = p.column(property);
        return c.isEmpty() ? QByteArray("0")
                           : withItem + "ifnull((SELECT p." + c + " <> 0" + of + "), 0) ELSE 0 END";
    };
    return sql + withItem + "NOT EXISTS (SELECT 1" + of +
           (deleted.isEmpty() ? QByteArray() : " AND ifnull(p." + deleted + ", 0) = 0") + ") ELSE 0 END, " +
           field("expenseAccount") + ", " + field("liabilityAccount");
}

BalType amountTextOf(sqlite3_stmt* s, int i) {
    BalType b;
    const unsigned char* text = sqlite3_column_text(s, i);
    cdStringToBalType(text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(), &b);
    return b;
}

void readPayroll(sqlite3_stmt* r, int at, ChainLine& l) {
    l.payItem = int16_t(sqlite3_column_int(r, at));
    l.minorPayItem = sqlite3_column_int(r, at + 1) != 0;
    l.yearToDate = amountTextOf(r, at + 2);
    l.wageBase = amountTextOf(r, at + 3);
    l.quantity = NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(decimalOf(r, at + 4)), 0);
    l.payItemMissing = sqlite3_column_int(r, at + 5) != 0;
    l.payItemExpense = sqlite3_column_int(r, at + 6) != 0;
    l.payItemLiability = sqlite3_column_int(r, at + 7) != 0;
}

// Every line in one read, by record number.
std::vector<ChainLine> readLines(store::Store& st) {
    std::vector<ChainLine> lines;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql m(st, QStringLiteral("masters"));
    const TableSql a(st, QStringLiteral("accounts"));
    const TableSql i(st, QStringLiteral("items"));
    const TableSql n(st, QStringLiteral("names"));
    const TableSql pm(st, QStringLiteral("payMethods"));
    const TableSql cl(st, QStringLiteral("classes"));
    if (!t.isValid() || !m.isValid())
        return lines;
    const QByteArray accnt = t.column("accntMO"), name = t.column("nameMO"), item = t.column("itemMO");
    ReferenceJoins j;
    const QByteArray header = j.recNum(m, t.column("masterMO"));
    const QByteArray columns =
        "t." + t.recNum() + ", " + header + ", t." + t.column("nextTarg") + ", t." + t.column("date") +
        ", t." + t.column("amount") + ", " + j.recNum(i, item) + ", t." + t.column("isSource") + ", t." +
        t.column("paid") + ", t." + t.column("openBalance") + ", " + j.recNum(a, accnt) + ", " +
        j.recNum(n, name) + ", " + j.recNum(a, t.column("siblingAccntMO")) + ", " +
        j.recNum(n, t.column("siblingNameMO")) + ", " + columnOr(t, "view") + ", " + columnOr(t, "clas") +
        ", " + columnOr(t, "noPost") + ", " + j.property(a, accnt, "tfdeleted") + ", " +
        j.property(n, name, "tfdeleted") + ", " + j.property(i, item, "tfdeleted") + ", " +
        j.property(pm, t.column("payMethMO"), "tfdeleted") + ", " + classMissing(t, cl) + ", " +
        j.property(a, accnt, "type") + ", " + j.property(a, accnt, "special") + ", " +
        j.property(n, name, "type", "-1") + ", " + columnOr(t, "isDiscount") + ", " +
        columnOr(t, "isDeposited") + ", " + columnOr(t, "cleared") + ", t.Z_PK" + ", " +
        payrollColumns(st, t) + ", " + columnOr(t, "isBeginBal") + ", " + columnOr(t, "isTransTax") + ", " +
        j.property(i, item, "type", "-1");
    const QByteArray sql = "SELECT " + columns + " FROM " + t.table() + " t" + j.clauses() + " ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return lines;
    }
    const QSet<uint32_t> depositLinked = depositLinkedHeaders(st);
    const QSet<QPair<qint64, qint64>> ownLinks = ownLinkPairs(st);
    const QSet<qint64> depositLines = depositLinkedLines(st);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        sqlite3_stmt* r = s.get();
        ChainLine l;
        l.recNum = uint32_t(sqlite3_column_int64(r, 0));
        l.master = uint32_t(sqlite3_column_int64(r, 1));
        l.next = uint32_t(sqlite3_column_int64(r, 2));
        l.date = dateOf(r, 3);
        l.amount = decimalOf(r, 4, &l.amountNone);
        l.item = int16_t(sqlite3_column_int(r, 5));
        l.isSource = sqlite3_column_int(r, 6) != 0;
        l.paid = sqlite3_column_int(r, 7) != 0;
        l.open = decimalOf(r, 8, &l.openNone);
        l.accnt = int16_t(sqlite3_column_int(r, 9));
        l.name = int16_t(sqlite3_column_int(r, 10));
        l.siblingAccnt = int16_t(sqlite3_column_int(r, 11));
        l.siblingName = int16_t(sqlite3_column_int(r, 12));
        l.view = int16_t(sqlite3_column_int(r, 13));
        l.clas = int16_t(sqlite3_column_int(r, 14));
        l.noPost = sqlite3_column_int(r, 15) != 0;
        l.accntDeleted = sqlite3_column_int(r, 16) != 0;
        l.nameDeleted = sqlite3_column_int(r, 17) != 0;
        l.itemDeleted = sqlite3_column_int(r, 18) != 0;
        l.payMethDeleted = sqlite3_column_int(r, 19) != 0;
        l.classMissing = sqlite3_column_int(r, 20) != 0;
        l.accntType = int16_t(sqlite3_column_int(r, 21));
        l.accntSpecial = int16_t(sqlite3_column_int(r, 22));
        l.nameType = int16_t(sqlite3_column_int(r, 23));
        l.isDiscount = sqlite3_column_int(r, 24) != 0;
        l.isDeposited = sqlite3_column_int(r, 25) != 0;
        l.cleared = int16_t(sqlite3_column_int(r, 26));
        l.pk = sqlite3_column_int64(r, 27);
        l.ownLink = ownLinks.contains({l.pk, sqlite3_column_int64(r, 1)});
        l.depositLink = depositLinked.contains(l.master);
        readPayroll(r, 28, l);
        l.isBeginBal = sqlite3_column_int(r, 36) != 0;
        l.isTransTax = sqlite3_column_int(r, 37) != 0;
        l.itemType = l.item != 0 ? int16_t(sqlite3_column_int(r, 38)) : int16_t(-1);
        l.depositLinked = depositLines.contains(l.pk);
        lines.push_back(l);
    }
    return lines;
}

std::vector<ChainHeader> readHeaders(store::Store& st) {
    std::vector<ChainHeader> headers;
    const TableSql m(st, QStringLiteral("masters"));
    const TableSql t(st, QStringLiteral("targs"));
    if (!m.isValid() || !t.isValid())
        return headers;
    const QByteArray first = m.column("firstTargMO");
    const QByteArray sql = "SELECT t." + m.recNum() + ", " + recNumOf(t, first) + ", t." + m.column("date") +
                           ", t." + m.column("condensed") + " FROM " + m.table() + " t ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        headers.push_back({uint32_t(sqlite3_column_int64(s.get(), 0)),
                           uint32_t(sqlite3_column_int64(s.get(), 1)), dateOf(s.get(), 2),
                           sqlite3_column_int(s.get(), 3) != 0});
    return headers;
}

BalType moneyOf(const store::Decimal& d) {
    return NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(d), 0);
}

} // namespace

// The walk of one header's chain; the run's lines are indexed by record number.
struct TFVerify::ChainWalk {
    TFVerify& v;
    bool fix;
    std::vector<ChainLine>& lines;
    QHash<uint32_t, size_t> byRecNum;
    Target probe; // only its item is set, for the balance rule
    bool found = false;
    int16_t sourceAccnt = 0;  // the source line's account once mended
    bool sourceMoved = false; // and whether this rebuild gave it
    QHash<int16_t, std::pair<int16_t, int16_t>>
        payItems{};                           // payroll item: its expense and liability accounts
    int32_t special[kSpecialAccntKinds] = {}; // by kind, found once they are needed

    // A line whose account the relationship check cut had one; otherwise, as the recording asks, a line
    // whose amount counts in the transaction's balance names one.
    bool lostAccount(const ChainLine& l) {
        if (l.accnt != 0)
            return false;
        if (v.m_changes && v.m_changes->wasCut("targs", "accntMO", l.pk))
            return true;
        if (l.amountNone || l.amount.isZero() || l.noPost || l.isBeginBal)
            return false;
        probe.item = l.item;
        return ItemAffectsTransBalance(v.connection(), probe);
    }
    // The special account of the kind, found (or made) once it is needed; 0 when it cannot be had.
    int16_t specialAccount(uint8_t kind) {
        int32_t& a = special[kind];
        if (a <= 0)
            a = FindSpecialAccnt(v.connection(), kind, true);
        return int16_t(std::max(a, 0));
    }
    // The special account a balancing line of this amount takes.
    int16_t uncategorizedFor(const store::Decimal& amount) {
        return specialAccount(amount.isNegative() ? kSpecialUncategorizedIncome
                                                  : kSpecialUncategorizedExpense);
    }
    // The account the line's payroll item names for its role: a paycheck's line of an item with an expense
    // account is the expense, its pair's minor line and an item's line without one the liability; a
    // liability check's or adjustment's line the liability. 0 where the item names none.
    int16_t payrollAccountOf(const ChainLine& l) const {
        constexpr int16_t kPaycheck = 20, kOpeningPaycheck = 22, kLiabilityCheck = 21,
                          kLiabilityAdjustment = 23;
        if (l.isSource || l.payItem == 0 || l.view < kPaycheck || l.view > kLiabilityAdjustment)
            return 0;
        const auto it = payItems.constFind(l.payItem);
        if (it == payItems.cend())
            return 0;
        const auto [expense, liability] = *it;
        if (l.view == kLiabilityCheck || l.view == kLiabilityAdjustment)
            return liability;
        if (l.view != kPaycheck && l.view != kOpeningPaycheck)
            return 0;
        return l.minorPayItem || expense == 0 ? liability : expense;
    }
    // The account a rebuild gives a line that lost its own: the one its role names, else the one a
    // balancing line of its amount takes.
    int16_t accountFor(const ChainLine& l) {
        if (const int16_t a = payrollAccountOf(l); a != 0)
            return a;
        const bool taxLine =
            l.isTransTax || l.itemType == kItemTypeSalesTax || l.itemType == kItemTypeSalesTaxGroup;
        if (const uint8_t kind =
                RoleAccountKind({l.view, l.isSource, l.isDiscount, taxLine, l.depositLinked});
            kind != 0)
            if (const int16_t a = specialAccount(kind); a != 0)
                return a;
        return uncategorizedFor(l.amount);
    }
    // The line's account once a rebuild has mended it.
    int16_t accountAfter(const ChainLine& l) { return fix && lostAccount(l) ? accountFor(l) : l.accnt; }

    ChainLine* line(uint32_t recNum) {
        auto it = byRecNum.find(recNum);
        return it == byRecNum.end() ? nullptr : &lines[*it];
    }
    // What a rebuild changes in one line.
    struct Mend {
        bool header = false, date = false, paid = false, selfLoop = false;
        bool clearName = false, clearPayMeth = false, toUncategorized = false;
        bool unpaid = false, undeposited = false, cleared = false;
        int16_t accnt = 0, siblingAccnt = 0; // given for the one the line lost
        bool any() const {
            return header || date || paid || selfLoop || clearName || clearPayMeth || toUncategorized ||
                   unpaid || undeposited || cleared || accnt != 0 || siblingAccnt != 0;
        }
    };
    // Mends one line in the run's store transaction.
    void mend(const ChainHeader& h, const ChainLine& l, const Mend& m) {
        Target t;
        if (!TargetForRecNum(v.connection(), l.recNum, t, true))
            return;
        if (m.header)
            t.master = int32_t(h.recNum);
        if (m.date) {
            Master header;
            if (MasterForRecNum(v.connection(), h.recNum, header, true))
                t.date = header.date;
        }
        if (m.paid)
            t.paid = false;
        if (m.selfLoop)
            t.nextTarg = 0;
        // The rules judged the line as the run's read found it; a check before this one may have mended
        // the same field since, and then it stays.
        if (m.clearName && t.name == l.name)
            t.name = 0;
        if (m.clearPayMeth)
            t.payMeth = 0;
        // A link repair before this check may have given the line its open balance back and cleared the
        // mark: that balance stays.
        if (m.unpaid && t.paid) {
            t.paid = false;
            t.openBalance = BalType();
        }
        if (m.undeposited) {
            t.isDeposited = false;
            t.cleared = 0;
        }
        if (m.cleared)
            t.cleared = 2;
        if (m.toUncategorized)
            if (const int32_t a = FindSpecialAccnt(v.connection(), kSpecialUncategorizedExpense, true); a > 0)
                t.accnt = int16_t(a);
        if (m.accnt != 0 && t.accnt == 0)
            t.accnt = m.accnt;
        if (m.siblingAccnt != 0 && t.siblingAccnt == 0)
            t.siblingAccnt = m.siblingAccnt;
        if (TargWrite(v.connection(), l.recNum, t) && m.accnt != 0 && t.accnt == m.accnt && v.m_changes) {
            Changes::Moved& moved = v.m_changes->linesMoved[m.accnt];
            ++moved.lines;
            moved.headers.insert(h.recNum);
        }
    }
    bool checkReferences(const ChainLine& l, Mend& m, bool* corrected);
    bool checkAccounts(const ChainLine& l, Mend& m, bool* corrected);
    bool checkPaidAndDeposited(const ChainHeader& h, const ChainLine& l, Mend& m, bool* corrected);
    // The open pair of a paycheck: the major line's figures, which its minor line negates.
    struct PayPair {
        int16_t item = 0;
        BalType amount, yearToDate, wageBase, quantity;
    };
    bool checkPayroll(const ChainLine& l, std::optional<PayPair>* pair);
    bool checkSource(const ChainLine& l, bool* sourceSeen);
    bool checkLine(const ChainHeader& h, ChainLine& l, bool* sourceSeen, std::optional<PayPair>* pair,
                   store::Decimal* total);
    void balanceMissingLine(const ChainHeader& h, uint32_t missing, const store::Decimal& total);
    void walk(const ChainHeader& h);
};

// The line names an account when its amount counts. A rebuild gives a line that lost its account the
// account a balancing line of its amount takes, so that its amount stays on the books; and a line whose
// sibling account was lost, or is the one just given, the account its transaction names there (the source
// line's; for the source line, the next line's).
bool TFVerify::ChainWalk::checkAccounts(const ChainLine& l, Mend& m, bool* corrected) {
    bool found = false;
    const int32_t r = int32_t(l.recNum);
    if (lostAccount(l)) {
        DebugRPrint(8000, 11, r, int32_t(0));
        found = true;
        if (fix && (m.accnt = accountFor(l)) != 0)
            *corrected = true;
        // Given the payments awaiting deposit, a line no deposit took is neither deposited nor cleared.
        if (m.accnt != 0 && m.accnt == special[kSpecialUndepositedFunds] && !l.depositLink &&
            (l.cleared != 0 || l.isDeposited))
            m.undeposited = true;
    }
    if (l.isSource) {
        sourceAccnt = m.accnt != 0 ? m.accnt : l.accnt;
        sourceMoved = m.accnt != 0;
    }
    if (!fix || l.siblingAccnt != 0)
        return found;
    const ChainLine* next = l.isSource && l.next != 0 && l.next != l.recNum ? line(l.next) : nullptr;
    const bool given = l.isSource ? next && lostAccount(*next) : sourceMoved;
    const int16_t expected = l.isSource ? (next ? accountAfter(*next) : int16_t(0)) : sourceAccnt;
    if (expected != 0 && (given || v.m_changes->wasCut("targs", "siblingAccntMO", l.pk))) {
        DebugRPrint(8000, 20, r, int32_t(0));
        found = true;
        m.siblingAccnt = expected;
        *corrected = true;
    }
    return found;
}

// The line's account, name, class, item and payment method, and what its account asks of it.
bool TFVerify::ChainWalk::checkReferences(const ChainLine& l, Mend& m, bool* corrected) {
    bool found = false;
    const int32_t r = int32_t(l.recNum);
    if (l.accntDeleted) {
        DebugRPrint(8000, 11, r, int32_t(l.accnt));
        found = true;
    }
    constexpr int16_t kNonPostingType = 15;
    if (l.accntType == kNonPostingType && !l.noPost) {
        DebugRPrint(8000, 141, r);
        found = true;
        if (fix) {
            m.toUncategorized = true;
            DebugRPrint(8000, 142, r);
        }
    }
    if (l.nameDeleted) {
        DebugRPrint(8000, 12, r, int32_t(l.name));
        found = true;
        if (fix)
            m.clearName = *corrected = true;
    }
    constexpr int16_t kSalesTaxSpecial = 4, kVendorType = 1;
    if (l.accnt != 0 && l.name != 0 && !l.nameDeleted && l.accntSpecial == kSalesTaxSpecial &&
        l.nameType != kVendorType) {
        DebugRPrint(8000, 80, r, int32_t(l.nameType));
        found = true;
        if (fix)
            m.clearName = *corrected = true;
    }
    if (l.classMissing) {
        DebugRPrint(8000, 13, r, int32_t(l.clas));
        found = true;
    }
    if (l.itemDeleted) {
        DebugRPrint(8000, 14, r, int32_t(l.item));
        found = true;
    }
    if (l.payMethDeleted) {
        DebugRPrint(8000, 17, r);
        found = true;
        if (fix)
            m.clearPayMeth = *corrected = true;
    }
    return found;
}

// A paid line has a payment of its own transaction; a deposited line its deposit link, and is cleared; a
// line awaiting deposit is neither cleared nor deposited until a deposit links it.
bool TFVerify::ChainWalk::checkPaidAndDeposited(const ChainHeader& h, const ChainLine& l, Mend& m,
                                                bool* corrected) {
    if (h.condensed)
        return false;
    bool found = false;
    const int32_t r = int32_t(l.recNum);
    if (!l.isSource && l.paid && !l.amountNone && !l.amount.isZero() && !l.isDiscount && !l.ownLink) {
        DebugRPrint(8000, 140, r);
        found = true;
        if (fix)
            m.unpaid = *corrected = true;
    }
    if (!l.isSource && l.isDeposited) {
        if (!l.ownLink) {
            DebugRPrint(8000, 146, r);
            found = true;
            if (fix)
                m.undeposited = *corrected = true;
        } else if (l.cleared == 0) {
            DebugRPrint(8000, 147, r);
            found = true;
            if (fix)
                m.cleared = *corrected = true;
        }
    }
    constexpr int16_t kAwaitingDepositSpecial = 5, kDepositView = 2;
    if (l.accntSpecial == kAwaitingDepositSpecial && !l.depositLink && (l.cleared != 0 || l.isDeposited) &&
        !l.amountNone && !l.amount.isZero()) {
        found = true;
        if (l.view == kDepositView) {
            DebugRPrint(8000, 186, int32_t(h.recNum), r);
        } else {
            DebugRPrint(8000, 83, int32_t(h.recNum), r);
            if (fix)
                m.undeposited = *corrected = true;
        }
    }
    return found;
}

// The payroll lines of paychecks, liability checks and their adjustments: a known item; on a paycheck
// each line of an item with both an expense and a liability account is followed by its minor line with
// the negated figures; a liability line's item has a liability account.
bool TFVerify::ChainWalk::checkPayroll(const ChainLine& l, std::optional<PayPair>* pair) {
    constexpr int16_t kPaycheck = 20, kOpeningPaycheck = 22, kLiabilityAdjustment = 23;
    if (l.view < kPaycheck || l.view > kLiabilityAdjustment)
        return false;
    bool found = false;
    const int32_t r = int32_t(l.recNum);
    if (l.payItemMissing) {
        DebugRPrint(8400, 107, r, int32_t(l.payItem));
        found = true;
    }
    if (l.view == kPaycheck || l.view == kOpeningPaycheck) {
        const BalType amount = moneyOf(l.amount);
        if (*pair) {
            const PayPair& p = **pair;
            if (!l.minorPayItem) {
                DebugRPrint(8400, 110, r);
                found = true;
            } else if (l.payItem != p.item || BalCompare(l.quantity, p.quantity) != 0 ||
                       BalCompare(l.wageBase, p.wageBase) != 0 ||
                       BalCompare(l.yearToDate, BalNegate(p.yearToDate)) != 0 ||
                       BalCompare(amount, BalNegate(p.amount)) != 0) {
                DebugRPrint(8400, 111, r);
                found = true;
            }
            pair->reset();
        } else if (l.payItem != 0 && !l.minorPayItem && l.payItemExpense && l.payItemLiability) {
            *pair = PayPair{l.payItem, amount, l.yearToDate, l.wageBase, l.quantity};
        }
    } else if (l.payItem != 0 && !l.payItemMissing && !l.payItemLiability) {
        DebugRPrint(8400, 132, r, int32_t(l.payItem));
        found = true;
    }
    return found;
}

// One source line, first in the chain.
bool TFVerify::ChainWalk::checkSource(const ChainLine& l, bool* sourceSeen) {
    bool found = false;
    const int32_t r = int32_t(l.recNum);
    if (l.isSource) {
        if (*sourceSeen) {
            DebugRPrint(8000, 190, r);
            found = true;
        }
        *sourceSeen = true;
        return found;
    }
    if (!*sourceSeen) {
        DebugRPrint(8000, 18, r);
        found = true;
    }
    return found;
}

bool TFVerify::ChainWalk::checkLine(const ChainHeader& h, ChainLine& l, bool* sourceSeen,
                                    std::optional<PayPair>* pair, store::Decimal* total) {
    Mend m;
    bool corrected = false;
    bool found = false;
    if (l.master != h.recNum) {
        DebugRPrint(8000, 9, int32_t(l.recNum), int32_t(l.master));
        m.header = corrected = found = true;
    }
    if (l.date != h.date) {
        DebugRPrint(8000, 10, int32_t(l.recNum));
        m.date = corrected = found = true;
    }
    found |= checkAccounts(l, m, &corrected);
    found |= checkReferences(l, m, &corrected);
    // A paid line still carrying an open balance.
    if (!h.condensed && !l.isSource && l.paid && !l.openNone && !l.open.isZero()) {
        DebugRPrint(8000, 189, int32_t(l.recNum));
        m.paid = corrected = found = true;
    }
    found |= checkPaidAndDeposited(h, l, m, &corrected);
    found |= checkSource(l, sourceSeen);
    found |= checkPayroll(l, pair);
    m.selfLoop = l.next == l.recNum;
    if (fix && m.any()) {
        mend(h, l, m);
        if (corrected)
            DebugNSPrint(kCorrected);
    }
    probe.item = l.item;
    if (!l.amountNone && ItemAffectsTransBalance(v.connection(), probe))
        *total = total->plus(l.amount);
    return found;
}

// A chain that names a line that is not there: the missing line is made again, balancing the lines before
// it on the special account of uncategorised expenses.
void TFVerify::ChainWalk::balanceMissingLine(const ChainHeader& h, uint32_t missing,
                                             const store::Decimal& total) {
    Master m;
    Target source;
    if (!MasterForRecNum(v.connection(), h.recNum, m, true))
        return;
    const bool hasSource = h.first != 0 && TargetForRecNum(v.connection(), h.first, source, true);
    const int32_t accnt = FindSpecialAccnt(v.connection(), kSpecialUncategorizedExpense, true);
    if (accnt <= 0)
        return;
    Target t;
    t.accnt = int16_t(accnt);
    t.amount = moneyOf(total.negated());
    t.date = m.date;
    t.master = int32_t(h.recNum);
    t.thisTarg = int32_t(missing);
    t.nextTarg = 0;
    if (hasSource) {
        t.siblingAccnt = source.accnt;
        t.siblingName = source.name;
    }
    if (TargWrite(v.connection(), missing, t)) {
        DebugNSPrint(kCorrected);
        if (v.m_changes)
            v.m_changes->balanced[accnt].insert(h.recNum);
    }
}

void TFVerify::ChainWalk::walk(const ChainHeader& h) {
    store::Decimal total = store::Decimal::fromInt(0);
    if (h.first == 0) {
        DebugPrint(QStringLiteral("Verify Transaction: First targ is invalid. Master = %1, Target = 0.\n")
                       .arg(h.recNum));
        found = true;
        if (fix && MasterDelete(v.connection(), h.recNum))
            DebugNSPrint(kCorrected);
        return;
    }
    uint32_t r = h.first;
    bool sourceSeen = false;
    sourceAccnt = 0;
    sourceMoved = false;
    std::optional<PayPair> pair;
    // A chain never has more steps than the file has lines: a loop ends there.
    size_t steps = 0;
    while (r != 0 && steps++ <= lines.size()) {
        ChainLine* l = line(r);
        if (!l) {
            DebugRPrint(8000, 63, int32_t(h.recNum), int32_t(r));
            found = true;
            if (fix) {
                balanceMissingLine(h, r, total);
                total = store::Decimal::fromInt(0);
            }
            return;
        }
        if (l->reached) {
            DebugRPrint(8000, 176, int32_t(r), int32_t(lines.size()));
            found = true;
            break;
        }
        l->reached = true;
        found |= checkLine(h, *l, &sourceSeen, &pair, &total);
        r = l->next == l->recNum ? 0 : l->next;
        if (!Percent(1))
            return;
    }
    if (!total.isZero()) {
        DebugRPrint(8000, 21, int32_t(h.recNum), total.toString().toUtf8().constData());
        found = true;
        if (fix && v.VerifyBalanceTrans(h.recNum, total))
            DebugNSPrint(kCorrected);
    }
}

// Receivables for the customer's side of a sale or a payment, payables for the vendor's side of a bill or
// its payment, sales tax payable for a tax line and a tax payment, the payments awaiting deposit for a line
// a deposit takes and for a receipt's or payment's deposit side (one no deposit took yet can then be
// deposited).
uint8_t TFVerify::RoleAccountKind(const LineRole& l) {
    constexpr uint8_t kReceivable = 2, kPayable = 3, kSalesTaxPayable = 4, kPurchaseOrders = 10,
                      kEstimates = 14;
    if (l.isTaxLine)
        return kSalesTaxPayable;
    if (l.depositLinked)
        return kSpecialUndepositedFunds;
    const bool other = !l.isSource && !l.isDiscount; // the line that is not the transaction's own
    switch (l.view) {
    case 4:  // invoice
    case 6:  // credit memo
    case 25: // statement charge
        return l.isSource ? kReceivable : 0;
    case 5: // sales receipt: its deposit side awaits a deposit until one takes it
        return l.isSource ? kSpecialUndepositedFunds : 0;
    case 7: // payment received
        return other ? kReceivable : l.isSource ? kSpecialUndepositedFunds : 0;
    case 9:  // bill
    case 12: // bill refund
    case 19: // item receipt
        return l.isSource ? kPayable : 0;
    case 14: // bill check
    case 15: // bill paid by credit card
        return other ? kPayable : 0;
    case 16: // sales tax payment
        return other ? kSalesTaxPayable : 0;
    case 17: // purchase order
        return l.isSource ? kPurchaseOrders : 0;
    case 24: // estimate
        return l.isSource ? kEstimates : 0;
    default:
        return 0;
    }
}

bool TFVerify::VerifyBalanceTrans(uint32_t header, const store::Decimal& difference) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || !FillTEditBuffer(connection(), header, *edit, 1, false) || !edit->newT)
        return false;
    TransType& t = *edit->newT;
    const int16_t at = t.NumTargs();
    if (!t.SetTotTargets(at))
        return false;
    Target& line = t.targs[size_t(at)];
    line = Target();
    line.amount = moneyOf(difference.negated());
    line.date = t.targs[0].date;
    line.accnt = int16_t(FindSpecialAccnt(
        connection(), line.amount.IsNegative() ? kSpecialUncategorizedIncome : kSpecialUncategorizedExpense,
        true));
    if (RecordTrans(connection(), *edit, false) == -1)
        return false;
    if (m_changes)
        m_changes->balanced[line.accnt].insert(header);
    return true;
}

bool TFVerify::VerifyTrans(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyTrans")), false, 0);
    std::vector<ChainLine> lines = readLines(storeOf());
    ChainWalk w{*this, fix, lines, {}, Target(), false};
    if (fix)
        w.payItems = payItemAccounts(storeOf());
    w.byRecNum.reserve(qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        w.byRecNum.insert(lines[i].recNum, i);
    uint32_t n = 0;
    for (const ChainHeader& h : readHeaders(storeOf())) {
        if (UserAborted())
            return false;
        setActivityMsg(QString(), true, ++n);
        w.walk(h);
    }
    if (UserAborted())
        return false;
    for (const ChainLine& l : lines) {
        // Lines without a header were the line check's; the others belong to no chain.
        if (l.reached || l.master == 0)
            continue;
        DebugRPrint(8000, 92, int32_t(l.recNum));
        w.found = true;
        if (fix && TargDelete(connection(), l.recNum))
            DebugNSPrint(kCorrected);
    }
    return w.found;
}

} // namespace maintenance
