// The profit and loss (0) and the balance sheet (5) of one year, as graphs and exports run them (hidden,
// through CreateStdReport, the view's first refresh included), on books of 10,000 and 100,000
// transactions (1,000 accounts, 2-4 lines each, over the year before, the year and the year after).
// Side by side, rounds alternating after an uncounted warm-up round, medians: (a) a cold process
// `bench_reports statements FILE` that opens the company, generates both statements of the year and
// prints every account's figure and net income; (b) `ledger -f book.journal bal`; (c) `hledger -f
// book.journal bal`, on a journal written from the same company file with plain SQL. Beside them the warm
// generation of each statement and one plain SQL GROUP BY. Untimed, the same run checks the figures: both
// tools, limited to the statements' dates, give every account's activity for the year and every
// balance-sheet account's balance at its end, which must equal ours to the cent (earlier years' income and
// expense being our retained earnings); any difference fails the run. At each size one line is recorded
// with both statements open: its cost, which should not grow with the books, one recalculation of each
// and no regeneration. The outside tools are optional (a run without them prints ours only):
// TF_BENCH_TOOLS=1 scripts/setup installs them. TF_BENCH_COUNT caps the books.

#include "reports/center/StdReportTables.h"
#include "support/BenchCompany.h"
#include "support/BridgeDocument.h"

#include "app/document/WinGlue.h"
#include "core/base/RunLoop.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "objects/StoreSaveBridge.h"
#include "printing/engine/DrawingObjects.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/ReportLayout.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kAccounts = 1000;
constexpr int kRetainedEarnings = 1; // the equity account the balance sheet names for earlier years
constexpr int16_t kProfitAndLoss = 0;
constexpr int16_t kBalanceSheet = 5;
// The statements' year and the books around it (years since 1900).
constexpr int kYear = 125;
const DateType kFrom(1, 1, kYear), kTo(31, 12, kYear);

using Cents = std::map<QString, int64_t>; // account (full path) -> cents

int64_t cents(BalType b) {
    return int64_t(std::llround(Bal2Double(b) * 100));
}

// The account types of the books, cycled over the record numbers; their top-level journal names.
constexpr int16_t kTypes[] = {kAccntBank,         kAccntOtherCurrentAsset,
                              kAccntFixedAsset,   kAccntOtherAsset,
                              kAccntCreditCard,   kAccntOtherCurrentLiab,
                              kAccntLongTermLiab, kAccntEquity,
                              kAccntIncome,       kAccntCOGS,
                              kAccntExpense,      kAccntExpense,
                              kAccntExpense,      kAccntOtherIncome,
                              kAccntOtherExpense};

bool isIncomeOrExpense(int type) {
    return type >= kAccntIncome && type <= kAccntOtherExpense;
}

const char* topLevel(int type) {
    if (type <= kAccntOtherAsset)
        return "Assets";
    if (type <= kAccntLongTermLiab)
        return "Liabilities";
    if (type == kAccntEquity)
        return "Equity";
    if (type == kAccntIncome || type == kAccntOtherIncome)
        return "Income";
    return "Expenses";
}

// ---- The report window's stand-in: the view made and refreshed as the report window does ----

struct BenchWindowing : ReportWindowing {
    std::map<ReportDefType*, std::unique_ptr<Report>> views;
    std::map<TFWindowRef, ReportDefType*> reports;
    std::vector<std::unique_ptr<QObject>> windows;
    ReportDefType* last = nullptr;
    int layouts = 0;

    static BenchWindowing*& current() {
        static BenchWindowing* windowing = nullptr;
        return windowing;
    }
    BenchWindowing() { current() = this; }
    ~BenchWindowing() override { current() = nullptr; }

    // A window whose procedure takes the report's regeneration messages, as the report window's does.
    bool createWindow(ReportDefType* report, int16_t, const QString&, bool) override {
        auto window = std::make_unique<QObject>();
        auto extra = std::make_unique<WinExtra>();
        extra->proc = [](TFWindowRef window, int16_t message, WinWord, WinWord, TFDefWindowProc) -> WinWord {
            BenchWindowing* self = current();
            if (self && message == kWMRegenerate)
                if (const auto it = self->reports.find(window); it != self->reports.end())
                    HandleRptRegenMsg(it->second);
            return 0;
        };
        extra->windowType = kWinTypeReport;
        AttachWinExtra(window.get(), std::move(extra));
        report->window = window.get();
        reports[window.get()] = report;
        windows.push_back(std::move(window));
        return true;
    }
    bool createViewer(ReportDefType* report, bool) override {
        auto r = std::make_unique<Report>();
        r->hReport = report;
        r->pTree = report->tree.get();
        r->hdrftr = !report->rvHeaderHidden;
        r->selRow = r->selCol = -1;
        if (ReportFormat* format = report->format.get())
            BuildFonts(r->fonts, *format);
        r->TotalRect = BigRect{0, 0, 800, 1000};
        report->tree->view = r.get();
        RefreshFlags f;
        f.rebuild = f.repopulate = f.recalc = f.notify = f.reformat = f.relayout = f.hydrate = true;
        if (!RefreshReport(r.get(), f)) {
            report->tree->view = nullptr;
            RptDestroy(report);
            return false;
        }
        r->newreport = false;
        last = report;
        views[report] = std::move(r);
        return true;
    }
    void createButtonBar(ReportDefType*) override {}
    bool reLayout(ReportDefType*) override {
        ++layouts;
        return true;
    }
    void refresh(ReportDefType* report, bool rebuildRows) override {
        const auto it = views.find(report);
        if (it == views.end())
            return;
        RefreshFlags f;
        f.rebuild = rebuildRows;
        f.reformat = f.relayout = f.hydrate = true;
        RefreshReport(it->second.get(), f);
    }
    void autoPosition(ReportDefType*) override {}
    void redraw(ReportDefType*) override {}
    void updateInspectors(ReportDefType*) override {}
    void disposeWindow(ReportDefType* report) override {
        reports.erase(report->window);
        RptTrash(report);
    }
    void closeInspectorsIfNoReports() override {}
    void checkReportPrefs(ReportDefType*) override {}

    void free(ReportDefType* report) {
        report->tree->view = nullptr;
        views.erase(report);
        RptDestroy(report);
    }
};

// A statement of the year made hidden; nullptr when it could not be made.
ReportDefType* makeStatement(BenchWindowing& w, int16_t id) {
    DateCritType dates;
    dates.code = kDTCritCustom;
    dates.from = kFrom;
    dates.to = kTo;
    w.last = nullptr;
    CreateStdReport(id, &dates, nullptr, true, nullptr, false);
    return w.last;
}

void startReports() {
    benchsupport::InitRecordingEngine();
    EdListRegisterAccntKind();
    EdListRegisterNameKinds();
    ReportInitMod();
    benchsupport::SetAdminUser();
}

// ---- (a): the cold process ----

// Prints "<kind> <account record number> <cents>" for every account row of both statements ("P" the
// profit and loss's activity, "B" the balance sheet's balances), then "N" net income and "R" retained
// earnings, in debits-positive cents as the books hold them.
int runStatements(const QString& path) {
    startReports();
    BenchWindowing windowing;
    SetReportWindowing(&windowing);
    benchsupport::BenchCompany company;
    company.path = path;
    if (!company.open())
        return 1;
    QByteArray out;
    for (const int16_t id : {kProfitAndLoss, kBalanceSheet}) {
        ReportDefType* report = makeStatement(windowing, id);
        if (!report) {
            std::fprintf(stderr, "report %d could not be made\n", id);
            return 1;
        }
        const NodeTreeType& rows = *report->rowTree;
        const char kind = id == kProfitAndLoss ? 'P' : 'B';
        for (size_t account = 0; account < rows.index.size(); ++account)
            if (const int32_t node = rows.index[account]; node >= 0 && int(account) != kRetainedEarnings)
                out += kind + QByteArray(" ") + QByteArray::number(qulonglong(account)) + ' ' +
                       QByteArray::number(cents(GetBalFromArray(report, node, 0, 0))) + '\n';
        // Net income: the balance sheet's own row, the profit and loss's last top-level total.
        int32_t netIncome = rows.netIncomeNode;
        if (id == kProfitAndLoss)
            for (int32_t n = 0; n >= 0 && n < rows.count(); n = rows.nodes[size_t(n)].next)
                netIncome = n;
        if (netIncome >= 0)
            out += QByteArray(id == kProfitAndLoss ? "N " : "BN ") +
                   QByteArray::number(cents(GetBalFromArray(report, netIncome, 0, 0))) + '\n';
        if (rows.retEarnNode >= 0)
            out += "R " + QByteArray::number(cents(GetBalFromArray(report, rows.retEarnNode, 0, 0))) + '\n';
        windowing.free(report);
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    company.close();
    SetReportWindowing(nullptr);
    return 0;
}

// ---- The books ----

void seedAccounts(store::Context& c) {
    for (int r = 1; r <= kAccounts; ++r) {
        store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", r);
        a->setValue(u"type",
                    int(r == kRetainedEarnings ? int16_t(kAccntEquity) : kTypes[r % std::size(kTypes)]));
        if (r == kRetainedEarnings)
            a->setValue(u"special", int(kAccntSpecialRetainedEarnings));
        a->setValue(u"name", QStringLiteral("A%1").arg(r));
    }
    c.save();
}

// Transactions from..to of count, 2-4 lines each between the accounts other than retained earnings,
// spread evenly over the year before the statements' year, that year and the year after.
void fillBooks(TFConnection& connection, int from, int to, int count) {
    const DateType first(1, 1, kYear - 1);
    const int days = DateMinusDate(DateType(31, 12, kYear + 1), first) + 1;
    uint64_t seed = 0x9E3779B97F4A7C15ull ^ uint64_t(from);
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    };
    store::BeginTransaction(connection);
    for (int n = from; n < to; ++n) {
        const DateType date = DateAdd(first, int32_t(int64_t(n) * days / count));
        const int lines = 2 + int(next() % 3);
        const uint32_t master = TransNextRecNum();
        std::vector<uint32_t> recNums(static_cast<size_t>(lines));
        for (uint32_t& r : recNums)
            r = TransNextRecNum();
        std::vector<int16_t> accounts(static_cast<size_t>(lines));
        for (int16_t& a : accounts)
            a = int16_t(2 + next() % (kAccounts - 1));
        int64_t sum = 0;
        for (int i = 0; i < lines; ++i) {
            Target line;
            line.view = 8;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = accounts[size_t(i)];
            line.siblingAccnt = accounts[i == 0 ? 1 : 0];
            const int64_t c = i + 1 < lines ? int64_t(next() % 2000000) - 1000000 : -sum;
            sum += c;
            line.amount = benchsupport::money(c);
            line.master = int32_t(master);
            line.nextTarg = i + 1 < lines ? int32_t(recNums[size_t(i + 1)]) : 0;
            TargWrite(connection, recNums[size_t(i)], line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(recNums[0]);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

// ---- Plain SQL over the file ----

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    template <class Row>
    bool each(const char* sql, Row&& row) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sql: %s\n", sqlite3_errmsg(db));
            return false;
        }
        while (sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
        return true;
    }
};

struct Account {
    QString path;
    int type = 0;
};

// Every account's full path (its parents' names joined by ":") under its type's top-level name.
std::map<int, Account> accountPaths(Db& db) {
    std::map<int, Account> out;
    db.each("WITH RECURSIVE p(pk, recnum, type, path) AS ("
            " SELECT Z_PK, ZRECNUM, ZTYPE, ZNAME FROM ZACCOUNTS WHERE ZPARENTMO IS NULL"
            " UNION ALL SELECT a.Z_PK, a.ZRECNUM, p.type, p.path || ':' || a.ZNAME"
            " FROM ZACCOUNTS a JOIN p ON a.ZPARENTMO = p.pk)"
            " SELECT recnum, type, path FROM p",
            [&](sqlite3_stmt* s) {
                const int type = sqlite3_column_int(s, 1);
                out[sqlite3_column_int(s, 0)] = {
                    QString::fromLatin1(topLevel(type)) + ':' +
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))),
                    type};
            });
    return out;
}

QByteArray centsText(int64_t c) {
    const uint64_t m = uint64_t(c < 0 ? -c : c);
    return (c < 0 ? "-" : "") + QByteArray::number(qulonglong(m / 100)) + '.' +
           QByteArray::number(qulonglong(m % 100)).rightJustified(2, '0');
}

// One entry per stored transaction on its date, each line a posting to its account's full path.
bool writeJournal(const QString& file, const QString& journal) {
    Db db(file);
    const std::map<int, Account> accounts = accountPaths(db);
    QFile f(journal);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    sqlite3_int64 entry = -1;
    const bool ok = db.each(
        "SELECT t.ZMASTERMO, strftime('%Y/%m/%d', m.ZDATE + 978307200, 'unixepoch'), a.ZRECNUM,"
        " CAST(ROUND(CAST(t.ZAMOUNT AS REAL) * 100) AS INTEGER)"
        " FROM ZTARGS t JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO"
        " ORDER BY t.ZMASTERMO, t.Z_PK",
        [&](sqlite3_stmt* s) {
            if (const sqlite3_int64 e = sqlite3_column_int64(s, 0); e != entry) {
                entry = e;
                out += '\n' + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) +
                       " entry " + QByteArray::number(e) + '\n';
            }
            const auto a = accounts.find(sqlite3_column_int(s, 2));
            out += "    " + (a == accounts.end() ? QByteArray("Unknown") : a->second.path.toUtf8()) + "  " +
                   centsText(sqlite3_column_int64(s, 3)) + '\n';
            if (out.size() > (1 << 20)) {
                f.write(out);
                out.clear();
            }
        });
    f.write(out);
    return ok;
}

// The floor: one plain GROUP BY by account over the lines up to the statements' end.
void groupBy(const QString& file) {
    Db db(file);
    int64_t sink = 0;
    db.each("SELECT t.ZACCNTMO, SUM(CAST(ROUND(CAST(t.ZAMOUNT AS REAL) * 100) AS INTEGER)) FROM ZTARGS t"
            " JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE m.ZDATE < strftime('%s', '2026-01-01') - "
            "978307200 GROUP BY t.ZACCNTMO",
            [&](sqlite3_stmt* s) { sink += sqlite3_column_int64(s, 1); });
    (void)sink;
}

// ---- The outside tools ----

// The standard output of one run, or nothing when the tool is not there or fails; its seconds.
std::optional<QByteArray> run(const QString& program, const QStringList& args, double* seconds = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(900000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    if (seconds)
        *seconds = double(t.nsecsElapsed()) / 1e9;
    return p.readAllStandardOutput();
}

// "1,234.56", "-5.1" or "7" in cents; false for anything else.
bool parseCents(QByteArray text, int64_t* out) {
    text = text.trimmed().replace(",", "");
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    // The tools leave out trailing zeros of the cents.
    if (!text.contains('.'))
        text += ".00";
    const int dot = int(text.indexOf('.'));
    const QByteArray cents = text.mid(dot + 1).leftJustified(2, '0');
    if (cents.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    const qlonglong whole = text.left(dot).toLongLong(&ok1), fraction = cents.toLongLong(&ok2);
    if (!ok1 || !ok2)
        return false;
    *out = (negative ? -1 : 1) * (whole * 100 + fraction);
    return true;
}

// Every account's balance from a tool limited to [begin, end) (an empty begin: from the first entry).
std::optional<Cents> toolBalances(const QString& tool, const QString& journal, const QString& begin,
                                  const QString& end) {
    const bool isLedger = tool == QLatin1String("ledger");
    QStringList args{QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat")};
    if (isLedger)
        args << QStringLiteral("--no-total") << QStringLiteral("--balance-format")
             << QStringLiteral("%(account)\t%(display_total)\n");
    else
        args << QStringLiteral("-O") << QStringLiteral("csv");
    if (!begin.isEmpty())
        args << QStringLiteral("-b") << begin;
    args << QStringLiteral("-e") << end;
    const std::optional<QByteArray> out = run(tool, args);
    if (!out)
        return std::nullopt;
    Cents balances;
    for (const QByteArray& line : out->split('\n')) {
        QByteArray account, amount;
        if (isLedger) {
            const int tab = line.indexOf('\t');
            if (tab < 0)
                continue;
            account = line.left(tab);
            amount = line.mid(tab + 1);
        } else {
            const QList<QByteArray> fields = line.split(',');
            if (fields.size() < 2)
                continue;
            account = fields[0];
            amount = line.mid(fields[0].size() + 1);
            account.replace('"', "");
            amount.replace('"', "");
            if (account == "account" || account == "total")
                continue;
        }
        int64_t c = 0;
        if (!parseCents(amount, &c)) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", qPrintable(tool), line.constData());
            return std::nullopt;
        }
        balances[QString::fromUtf8(account.trimmed())] = c;
    }
    return balances;
}

// ---- Ours against the tools ----

struct Ours {
    std::map<int, int64_t> activity, balance; // account record number -> cents
    int64_t netIncome = 0, balanceSheetNetIncome = 0, retainedEarnings = 0;
};

std::optional<Ours> readOurs(const QByteArray& text) {
    Ours o;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == "P")
            o.activity[f[1].toInt()] = f[2].toLongLong();
        else if (f.size() == 3 && f[0] == "B")
            o.balance[f[1].toInt()] = f[2].toLongLong();
        else if (f.size() == 2 && f[0] == "N")
            o.netIncome = f[1].toLongLong();
        else if (f.size() == 2 && f[0] == "BN")
            o.balanceSheetNetIncome = f[1].toLongLong();
        else if (f.size() == 2 && f[0] == "R")
            o.retainedEarnings = f[1].toLongLong();
    }
    if (o.activity.empty() || o.balance.empty())
        return std::nullopt;
    return o;
}

// Differences between our figures and a tool's, printed; their count.
int compare(const QString& tool, const Ours& ours, const std::map<int, Account>& accounts, const Cents& year,
            const Cents& toEnd, const Cents& beforeYear) {
    int differences = 0;
    auto check = [&](const QString& what, int64_t mine, int64_t theirs) {
        if (mine == theirs)
            return;
        if (++differences <= 10)
            std::printf("  %s: %s ours %s, %s %s\n", qPrintable(tool), qPrintable(what),
                        centsText(mine).constData(), qPrintable(tool), centsText(theirs).constData());
    };
    auto value = [](const auto& map, const auto& key) {
        const auto it = map.find(key);
        return it == map.end() ? int64_t(0) : it->second;
    };
    int64_t netIncome = 0, earlier = 0;
    for (const auto& [recNum, a] : accounts) {
        if (recNum == kRetainedEarnings)
            continue;
        if (isIncomeOrExpense(a.type)) {
            check(a.path + QStringLiteral(" for the year"), value(ours.activity, recNum),
                  value(year, a.path));
            netIncome += value(year, a.path);
            earlier += value(beforeYear, a.path);
        } else {
            check(a.path + QStringLiteral(" at the end"), value(ours.balance, recNum), value(toEnd, a.path));
        }
    }
    check(QStringLiteral("net income"), ours.netIncome, netIncome);
    check(QStringLiteral("the balance sheet's net income"), ours.balanceSheetNetIncome, netIncome);
    check(QStringLiteral("retained earnings"), ours.retainedEarnings, earlier);
    return differences;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The warm generation of one statement in the open company: ms, median of five after one uncounted run.
double warmStatement(BenchWindowing& w, int16_t id) {
    std::vector<double> ms;
    for (int round = 0; round < 6; ++round) {
        QElapsedTimer t;
        t.start();
        ReportDefType* report = makeStatement(w, id);
        if (!report)
            return -1;
        if (round > 0)
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        w.free(report);
    }
    return median(ms);
}

// One journal entry of 25.00 from a bank account to an expense account recorded the way the program
// records it while both statements are open, five times (each taken out again): the median time (the
// recording and both reports' upkeep), the reports' recalculations and regenerations, and whether both
// moved by the amount; beside it the same recording with no report open, whose difference is the
// reports' part.
struct LiveEdit {
    double ms = -1, alone = -1;
    int recalcs = 0, regens = 0;
    bool followed = false;
};

int accountOfType(int16_t type) {
    for (int r = 2; r <= kAccounts; ++r)
        if (kTypes[r % std::size(kTypes)] == type)
            return r;
    return -1;
}

void settle() {
    RunLoop::drainDeferred();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Records the entry, lets the reports follow and takes it out again: the ms to the reports' last
// upkeep, or -1 when the recording failed.
double recordEntry(int expense, int bank, const std::function<void()>& whileIn = {}) {
    std::unique_ptr<TEditType> e = NewTEditType();
    e->view = e->oldView = 8;
    TransType& t = *e->newT;
    t.date = DateType(15, 6, kYear);
    t.SetTotTargets(1);
    t.targs[0].accnt = int16_t(expense);
    t.targs[0].amount = benchsupport::money(2500);
    t.targs[1].accnt = int16_t(bank);
    t.targs[1].amount = benchsupport::money(-2500);
    t.numAccntTargs = 1;
    auto edit = store::TFCoreDataAccessHelper::newEditConnection();
    QElapsedTimer timer;
    timer.start();
    double ms = -1;
    if (RecordTrans(*edit, *e, false) > 0) {
        settle();
        ms = double(timer.nsecsElapsed()) / 1e6;
        if (whileIn)
            whileIn();
    }
    if (const int32_t master = e->newT->targs[0].master; master > 0)
        RemoveTrans(*edit, uint32_t(master));
    settle();
    return ms;
}

LiveEdit liveEdit(benchsupport::BenchCompany& company) {
    LiveEdit out;
    testsupport::BridgeDocument document(*company.doc);
    auto bridge = std::make_unique<objects::StoreSaveBridge>(document);
    bridge->observeCoreDataContextNotifications();
    TxListInit();
    const int expense = accountOfType(kAccntExpense), bank = accountOfType(kAccntBank);
    constexpr int kEdits = 5;
    {
        BenchWindowing windowing;
        SetReportWindowing(&windowing);
        ReportDefType* pl = makeStatement(windowing, kProfitAndLoss);
        ReportDefType* bs = makeStatement(windowing, kBalanceSheet);
        auto figure = [&](ReportDefType* report, int account) {
            const NodeTreeType& rows = *report->rowTree;
            const int32_t node = size_t(account) < rows.index.size() ? rows.index[size_t(account)] : -1;
            return node < 0 ? INT64_MIN : cents(GetBalFromArray(report, node, 0, 0));
        };
        if (pl && bs) {
            static int* recalcs = nullptr;
            static int* regens = nullptr;
            int recalcsIn = 0, regensIn = 0;
            recalcs = &recalcsIn;
            regens = &regensIn;
            for (ReportDefType* report : {pl, bs})
                RptSetCallback(report, [](ReportDefType*, int16_t message, long, long) {
                    *recalcs += message == kRptMsgRecalcDone;
                    *regens += message == kRptMsgRegenStarts;
                });
            const int64_t expenseBefore = figure(pl, expense), bankBefore = figure(bs, bank);
            std::vector<double> ms;
            out.followed = true;
            for (int i = 0; i < kEdits; ++i) {
                bool followed = false;
                const double one = recordEntry(expense, bank, [&] {
                    followed =
                        figure(pl, expense) == expenseBefore + 2500 && figure(bs, bank) == bankBefore - 2500;
                    // Counted for the recording alone, not for taking it out.
                    if (i == 0) {
                        out.recalcs = recalcsIn;
                        out.regens = regensIn;
                    }
                });
                out.followed = out.followed && followed && one >= 0;
                ms.push_back(one);
            }
            out.ms = median(ms);
            for (ReportDefType* report : {pl, bs})
                RptSetCallback(report, nullptr);
        }
        for (ReportDefType* report : {pl, bs})
            if (report)
                windowing.free(report);
        SetReportWindowing(nullptr);
    }
    std::vector<double> alone;
    for (int i = 0; i < kEdits; ++i)
        alone.push_back(recordEntry(expense, bank));
    out.alone = median(alone);
    TxListFini();
    bridge.reset();
    RunLoop::drainDeferred();
    return out;
}

struct Timed {
    std::vector<double> ours, ledger, hledger;
};

// One size: the warm figures, the rounds and the check; false when a figure differs or ours fails.
bool measure(const QString& self, benchsupport::BenchCompany& company, const QString& journal, int count) {
    BenchWindowing windowing;
    SetReportWindowing(&windowing);
    const double warmPL = warmStatement(windowing, kProfitAndLoss);
    const double warmBS = warmStatement(windowing, kBalanceSheet);
    SetReportWindowing(nullptr);
    const LiveEdit live = liveEdit(company);
    const QString file = company.path;
    company.close();
    const double floor = benchsupport::BestOf3([&] { groupBy(file); });
    if (!writeJournal(file, journal))
        return false;

    const QStringList ourArgs{QStringLiteral("statements"), file};
    const QStringList toolArgs{QStringLiteral("-f"), journal, QStringLiteral("bal")};
    Timed t;
    const int rounds = std::max(5, qEnvironmentVariableIntValue("TF_BENCH_ROUNDS"));
    std::optional<QByteArray> ourText;
    for (int round = 0; round <= rounds; ++round) {
        double s = 0;
        ourText = run(self, ourArgs, &s);
        if (!ourText) {
            std::printf("bench_reports statements failed\n");
            return false;
        }
        if (round > 0)
            t.ours.push_back(s);
        for (auto [tool, times] : {std::pair{QStringLiteral("ledger"), &t.ledger},
                                   std::pair{QStringLiteral("hledger"), &t.hledger}})
            if (run(tool, toolArgs, &s) && round > 0)
                times->push_back(s);
    }
    const double ours = median(t.ours) * 1e3;
    std::fflush(stdout);
    std::printf("\nat %d transactions\n", count);
    std::printf("  warm profit and loss %8.1f ms (aim 100), balance sheet %8.1f ms (aim 100)\n", warmPL,
                warmBS);
    std::printf("  plain SQL GROUP BY   %8.1f ms\n", floor);
    std::printf(
        "  one line recorded with both statements open: %.1f ms (with none open %.1f ms: the reports' part "
        "%.1f ms), %d recalculations, %d regenerations, figures %s\n",
        live.ms, live.alone, live.ms - live.alone, live.recalcs, live.regens,
        live.followed ? "followed" : "NOT FOLLOWED");
    std::printf("  (a) bench_reports statements, cold %8.1f ms\n", ours);
    if (!t.ledger.empty())
        std::printf("  (b) ledger bal                     %8.1f ms: ours %.1fx faster (aim 5x)\n",
                    median(t.ledger) * 1e3, median(t.ledger) * 1e3 / ours);
    if (!t.hledger.empty())
        std::printf("  (c) hledger bal                    %8.1f ms: ours %.1fx faster (aim 50x)\n",
                    median(t.hledger) * 1e3, median(t.hledger) * 1e3 / ours);

    const std::optional<Ours> mine = readOurs(*ourText);
    if (!mine) {
        std::printf("  our statements printed no accounts\n");
        return false;
    }
    Db db(file);
    const std::map<int, Account> accounts = accountPaths(db);
    bool same = true;
    for (const QString& tool : {QStringLiteral("ledger"), QStringLiteral("hledger")}) {
        const bool isLedger = tool == QLatin1String("ledger");
        const QString begin = isLedger ? QStringLiteral("2025/01/01") : QStringLiteral("2025-01-01");
        const QString end = isLedger ? QStringLiteral("2026/01/01") : QStringLiteral("2026-01-01");
        const auto year = toolBalances(tool, journal, begin, end);
        const auto toEnd = toolBalances(tool, journal, QString(), end);
        const auto before = toolBalances(tool, journal, QString(), begin);
        if (!year || !toEnd || !before) {
            std::printf("  %s: not run (TF_BENCH_TOOLS=1 scripts/setup installs it)\n", qPrintable(tool));
            continue;
        }
        const int differences = compare(tool, *mine, accounts, *year, *toEnd, *before);
        std::printf("  %s: %zu accounts, %s\n", qPrintable(tool), accounts.size(),
                    differences == 0 ? "every figure equal to the cent"
                                     : qPrintable(QStringLiteral("%1 DIFFERENCES").arg(differences)));
        same = same && differences == 0;
        std::fflush(stdout);
    }
    return same;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    CQ_Init();
    if (argc >= 3 && QByteArray(argv[1]) == "statements")
        return runStatements(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfstatementsbench"));
    if (!temp.isValid())
        return 1;
    temp.setAutoRemove(!qEnvironmentVariableIsSet("TF_BENCH_KEEP"));
    startReports();
    TxListInitMod();
    const QString self = QCoreApplication::applicationFilePath();
    const int total = benchsupport::BenchLineCount();
    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("Statements.tf2012"));
    int filled = 0;
    bool same = true;
    for (const int checkpoint : {10000, 100000}) {
        const int upTo = std::min(checkpoint, total);
        if (upTo <= filled)
            break;
        {
            // The books are rebuilt at each size, so that each spreads over the three years.
            if (company.doc)
                company.close();
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(company.path + QLatin1String(suffix));
            if (!company.open())
                return 1;
            seedAccounts(company.context());
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fillBooks(*connection, 0, upTo, upTo);
            filled = upTo;
        }
        company.close();
        if (!company.open())
            return 1;
        same = measure(self, company, temp.filePath(QStringLiteral("book.journal")), upTo) && same;
        if (!company.open())
            return 1;
    }
    company.close();
    TxListTermMod();
    std::printf("\n%s\n", same ? "figures: equal" : "figures: DIFFERENT");
    return same ? 0 : 1;
}
