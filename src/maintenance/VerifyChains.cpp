// Each transaction as a whole: the chain of its lines from the header, the lines' header and date, the
// paid mark of lines with an open balance, the balance of the lines, and lines that no chain reaches.

#include "core/AppServices.h"
#include "core/BalType.h"
#include "core/DateType.h"
#include "core/DebugLog.h"
#include "core/Progress.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "records/RecordEntity.h"
#include "records/SpecialAccounts.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "transactions/TransEdit.h"
#include "transactions/TransIO.h"
#include "transactions/TransRecord.h"
#include "transactions/TransServices.h"
#include "transactions/TransValidate.h"

#include <sqlite3.h>

#include <QHash>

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
    bool reached = false;
};

struct ChainHeader {
    uint32_t recNum = 0;
    uint32_t first = 0;
    DateType date;
    bool condensed = false;
};

QByteArray recNumOf(const TableSql& list, const QByteArray& column) {
    if (column.isEmpty())
        return "0";
    return "ifnull((SELECT x." + list.recNum() + " FROM " + list.table() + " x WHERE x.Z_PK = t." + column +
           "), 0)";
}

// The calendar day of a stored date; lines and headers agree by day.
DateType dateOf(sqlite3_stmt* s, int i) {
    return sqlite3_column_type(s, i) == SQLITE_NULL
               ? NullDate()
               : RecordEntity::DayFromStoreSeconds(sqlite3_column_double(s, i));
}

// Every line in one read, by record number.
std::vector<ChainLine> readLines(store::Store& st) {
    std::vector<ChainLine> lines;
    const TableSql t(st, QStringLiteral("targs"));
    const TableSql m(st, QStringLiteral("masters"));
    const TableSql a(st, QStringLiteral("accounts"));
    const TableSql i(st, QStringLiteral("items"));
    const TableSql n(st, QStringLiteral("names"));
    if (!t.isValid() || !m.isValid())
        return lines;
    const QByteArray sql = "SELECT t." + t.recNum() + ", " + recNumOf(m, t.column("masterMO")) + ", t." +
                           t.column("nextTarg") + ", t." + t.column("date") + ", t." + t.column("amount") +
                           ", " + recNumOf(i, t.column("itemMO")) + ", t." + t.column("isSource") + ", t." +
                           t.column("paid") + ", t." + t.column("openBalance") + ", " +
                           recNumOf(a, t.column("accntMO")) + ", " + recNumOf(n, t.column("nameMO")) +
                           " FROM " + t.table() + " t ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s) {
        ConsoleLog(QStringLiteral("Verify: ") + error.description());
        return lines;
    }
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

    ChainLine* line(uint32_t recNum) {
        auto it = byRecNum.find(recNum);
        return it == byRecNum.end() ? nullptr : &lines[*it];
    }
    // Mends one line in the run's store transaction: its header, date, paid mark and end of chain.
    void mend(const ChainHeader& h, const ChainLine& l, bool header, bool date, bool paid, bool selfLoop) {
        Target t;
        if (!TargetForRecNum(v.connection(), l.recNum, t, true))
            return;
        if (header)
            t.master = int32_t(h.recNum);
        if (date) {
            Master m;
            if (MasterForRecNum(v.connection(), h.recNum, m, true))
                t.date = m.date;
        }
        if (paid)
            t.paid = false;
        if (selfLoop)
            t.nextTarg = 0;
        TargWrite(v.connection(), l.recNum, t);
    }
    bool checkLine(const ChainHeader& h, ChainLine& l, store::Decimal* total);
    void balanceMissingLine(const ChainHeader& h, uint32_t missing, const store::Decimal& total);
    void walk(const ChainHeader& h);
};

bool TFVerify::ChainWalk::checkLine(const ChainHeader& h, ChainLine& l, store::Decimal* total) {
    const bool wrongHeader = l.master != h.recNum;
    if (wrongHeader)
        DebugRPrint(8000, 9, int32_t(l.recNum), int32_t(l.master));
    const bool wrongDate = l.date != h.date;
    if (wrongDate)
        DebugRPrint(8000, 10, int32_t(l.recNum));
    // A paid line still carrying an open balance.
    const bool wrongPaid = !h.condensed && !l.isSource && l.paid && !l.openNone && !l.open.isZero();
    if (wrongPaid)
        DebugRPrint(8000, 189, int32_t(l.recNum));
    const bool selfLoop = l.next == l.recNum;
    if (fix && (wrongHeader || wrongDate || wrongPaid || selfLoop)) {
        mend(h, l, wrongHeader, wrongDate, wrongPaid, selfLoop);
        if (wrongHeader || wrongDate || wrongPaid)
            DebugNSPrint(kCorrected);
    }
    probe.item = l.item;
    if (!l.amountNone && ItemAffectsTransBalance(v.connection(), probe))
        *total = total->plus(l.amount);
    return wrongHeader || wrongDate || wrongPaid;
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
    if (TargWrite(v.connection(), missing, t))
        DebugNSPrint(kCorrected);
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
        found |= checkLine(h, *l, &total);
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
    return RecordTrans(connection(), *edit, false) != -1;
}

bool TFVerify::VerifyTrans(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyTrans")), false, 0);
    std::vector<ChainLine> lines = readLines(storeOf());
    ChainWalk w{*this, fix, lines, {}, Target(), false};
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
