// The customer center as a window, on a company file of 1,000 and 10,000 names (customers with one or two
// levels of jobs, one customer first in name order holding 5,000 lines) and 10,000 and 100,000 lines: the
// program started as it starts, the company opened, its lines' proxies made (the first reader's load, timed
// apart), then Customers > Customer Center until the list and the transaction pane have both painted (paint
// events counted offscreen), and again after closing it (five times: the medians, and the least CPU time,
// against the medians of five runs of the names query and of it with the first pane's lines); a switch of the
// selection over 100 customers and to the heavy one, each until the pane painted again; on the heavy one
// "Invoices", "Open" and "Last Fiscal Year" chosen in the pane's menus, each until the pane painted; three
// characters typed into the search field until the list painted. Against plain SQL on the same file (view 1's
// names in name order; the heavy customer's and its jobs' lines, all and under the same three conditions; the
// names holding the typed text), so that the ratio (aim: within 5x) and the growth can be read off.
//
// TF_BENCH_COUNT replaces the two line counts with one for a quick run; a file of three names and no lines
// comes last either way. TF_BENCH_PERF_CTL names the control fifo of a `perf record --delay=-1
// --control=fifo:...` run: the profile then holds only the timed parts, or with TF_BENCH_REOPENS=N (more
// than five) that many reopens and nothing else, or with TF_BENCH_SEARCHES=N that many more searches and
// nothing else, or with TF_BENCH_SWITCHES=N that many more switches and nothing else.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/sources/CenterFilters.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateExt.h"
#include "program/ui/ProgramStartUp.h"
#include "store/Context.h"
#include "store/StoreValues.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using benchsupport::TimedQuery;
using centers::CustomerCenterWindowController;

constexpr char kRangeName[] = "Last Fiscal Year";

// Every widget that received a paint event since the last clear.
class PaintWatch : public QObject {
public:
    QSet<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return false;
    }
};

// Runs of the reopen and of its queries, whose medians are printed.
constexpr int kRuns = 5;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `done` holds (at most a minute); false on time-out.
template <class Fn>
bool runUntil(Fn&& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        RunLoop::drainDeferred();
    }
    return true;
}

// Without an event loop of its own the program's closed windows go only when asked.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The reopens and the searches go through these, so that a count of instructions can take them alone:
// `valgrind --tool=callgrind --toggle-collect='*timedReopen*' --dump-after='*::run(*'`.
[[gnu::noinline]] bool timedReopen(const std::function<bool()>& open) {
    return open();
}
[[gnu::noinline]] bool timedSearch(const std::function<bool()>& search) {
    return search();
}
[[gnu::noinline]] bool timedSwitch(const std::function<bool(qint16)>& select, qint16 id) {
    return select(id);
}

// Names and lines written straight into the open company's store: a third customers, the rest jobs (every
// fourth a sub-job); "Aardvark" first in name order holds `heavyLines` lines, the others spread over all.
bool seed(store::Context& c, int names, int lines, int heavyLines) {
    std::vector<store::ObjectPtr> made(size_t(names) + 1);
    const int customers = std::max(2, names / 3);
    for (int i = 1; i <= names; ++i) {
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", i);
        n->setValue(u"name",
                    i == 1 ? QStringLiteral("Aardvark")
                           : QStringLiteral("Customer %1").arg((i * 7919) % names, 5, 10, QLatin1Char('0')));
        n->setValue(u"type", 0);
        if (i > customers)
            n->setToOne(u"parentMO",
                        made[size_t(i % 4 == 0 && i - 1 > customers ? i - 1 : 2 + i % (customers - 1))]);
        made[size_t(i)] = n;
    }
    const QDateTime start = store::dates::epoch().addYears(20);
    const int views[] = {4, 4, 7, 5, 6, 25};
    for (int i = 0; i < lines; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        t->setValue(u"recNum", i + 1);
        t->setValue(u"view", views[i % 6]);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(store::Decimal(1000 + i % 5000, 2)));
        // Spread over eight years, the heavy customer's few too.
        t->setValue(u"date", start.addDays((i * 7) % 3000));
        t->setValue(u"dueDate", start.addDays((i * 7) % 3000 + 30));
        t->setValue(u"paid", i % 3 == 0);
        t->setValue(u"creationDate", start.addSecs(i));
        t->setToOne(u"nameMO", made[size_t(i < heavyLines ? 1 : 2 + (i * 31) % (names - 1))]);
    }
    return c.save();
}

void run(program::Program& program, const QString& folder, int names, int lines) {
    const QString file = QDir(folder).filePath(QStringLiteral("Bench%1.tf2012").arg(lines));
    companyShellHooks().chooseNewCompanyFile = [file](const QString&, const QString&, const QString&,
                                                      const QString&) { return file; };
    if (!TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Bench"), QStringLiteral("Bench")))
        return;
    turn();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const int heavyLines = std::min(5000, lines / 10);
    if (!doc || !seed(*doc->managedObjectContext(), names, lines, heavyLines) ||
        !QueryCloseSystem(false, false, false))
        return;
    turn();

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    int namesRows = 0, heavyRows = 0;
    constexpr char kNamesQuery[] = "SELECT Z_PK, ZNAME FROM ZNAMES WHERE ZTYPE = 0 ORDER BY ZNAME";
    // A customer's and its jobs' lines, as the pane shows them with its menus at their first choices.
    const auto linesQuery = [](int recNum) {
        return QStringLiteral("SELECT t.Z_PK, t.ZAMOUNT FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK "
                              "WHERE t.ZISSOURCE = 1 AND (n.ZRECNUM = %1 OR n.ZPARENTMO IN (SELECT Z_PK "
                              "FROM ZNAMES WHERE ZRECNUM = %1)) ORDER BY t.ZCREATIONDATE DESC")
            .arg(recNum)
            .toUtf8();
    };
    const QByteArray heavyQuery = linesQuery(1);
    const char* kHeavyQuery = heavyQuery.constData();
    const double sqlNames = TimedQuery(db, kNamesQuery, &namesRows);
    const double sqlHeavy = TimedQuery(db, kHeavyQuery, &heavyRows);
    // The CPU time of the two queries the open stands for (the list's names, the first pane's lines), the
    // median of a few runs: one run on a loaded machine says little.
    std::vector<double> namesCpuRuns, openSqlCpuRuns;
    for (int i = 0; i < kRuns; ++i) {
        int rows = 0;
        const double cpu = benchsupport::ThreadCpuMs();
        TimedQuery(db, kNamesQuery, &rows);
        namesCpuRuns.push_back(benchsupport::ThreadCpuMs() - cpu);
        TimedQuery(db, kHeavyQuery, &rows);
        openSqlCpuRuns.push_back(benchsupport::ThreadCpuMs() - cpu);
    }
    const double namesCpuMedian = median(namesCpuRuns), openSqlCpuMedian = median(openSqlCpuRuns);
    // The heavy customer's lines alone, and the lines of the 100 customers the switch goes over.
    std::vector<double> heavyCpuRuns;
    for (int i = 0; i < kRuns; ++i) {
        int rows = 0;
        const double cpu = benchsupport::ThreadCpuMs();
        TimedQuery(db, kHeavyQuery, &rows);
        heavyCpuRuns.push_back(benchsupport::ThreadCpuMs() - cpu);
    }
    const double heavyCpuMedian = median(heavyCpuRuns);
    const int customers = std::max(2, names / 3);
    const auto switchedCustomer = [customers](int i) { return 2 + (i * 37) % (customers - 1); };
    double switchSqlCpu = benchsupport::ThreadCpuMs();
    for (int i = 0; i < 100; ++i) {
        int rows = 0;
        TimedQuery(db, linesQuery(switchedCustomer(i)).constData(), &rows);
    }
    switchSqlCpu = (benchsupport::ThreadCpuMs() - switchSqlCpu) / 100;
    // The heavy customer's unpaid invoices of last fiscal year (the range as the pane works it out today).
    const QDateTime today = DateExt::currentTime();
    std::optional<centers::DateFilter> lastYear;
    for (const centers::DateFilter& d : centers::StandardDateFilters())
        if (d.name == QLatin1String(kRangeName))
            lastYear = d;
    const QByteArray narrowedQuery =
        QStringLiteral("SELECT t.Z_PK, t.ZAMOUNT FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK WHERE "
                       "t.ZISSOURCE = 1 "
                       "AND t.ZVIEW = 4 AND COALESCE(t.ZNOPOST, 0) = 0 AND t.ZPAID = 0 AND t.ZDATE >= %1 AND "
                       "t.ZDATE < %2 "
                       "AND (n.ZRECNUM = 1 OR n.ZPARENTMO IN (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 1)) "
                       "ORDER BY t.ZCREATIONDATE DESC")
            .arg(store::dates::toStoreSeconds(lastYear ? *lastYear->startDate(today) : today), 0, 'f', 3)
            .arg(store::dates::toStoreSeconds(lastYear ? *lastYear->endDate(today) : today), 0, 'f', 3)
            .toUtf8();
    int narrowedRows = 0, searchRows = 0;
    double cpu = benchsupport::ThreadCpuMs();
    const double sqlNarrowed = TimedQuery(db, narrowedQuery.constData(), &narrowedRows);
    const double sqlNarrowedCpu = benchsupport::ThreadCpuMs() - cpu;
    cpu = benchsupport::ThreadCpuMs();
    const double sqlSearch =
        TimedQuery(db, "SELECT Z_PK, ZNAME FROM ZNAMES WHERE ZTYPE = 0 AND ZNAME LIKE '%012%' ORDER BY ZNAME",
                   &searchRows);
    const double sqlSearchCpu = benchsupport::ThreadCpuMs() - cpu;
    sqlite3_close(db);

    program.delegate().applicationOpenFile(file);
    turn();
    doc = TFCompanyFileDoc::currentCompanyDoc();
    QAction* command = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("customerCenter:"));
    if (!doc || !command || !command->isEnabled())
        return;

    // The open reads no lines: their first reader makes the proxies once per company open. Timed apart,
    // so that the open below is the center's own work.
    QElapsedTimer t;
    t.start();
    if (doc->targetMgr())
        doc->targetMgr()->load();
    const double linesLoad = msSince(t);

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    CustomerCenterWindowController* w = nullptr;
    const auto openAndPaint = [&] {
        watch.painted.clear();
        command->trigger();
        w = centers::FindListWindow<CustomerCenterWindowController>(doc);
        return w && runUntil([&] {
                   return watch.painted.contains(w->outline()->viewport()) &&
                          watch.painted.contains(w->transactionTable()->viewport());
               });
    };
    // TF_BENCH_REOPENS: that many reopens, and a profile of them alone.
    const int profiledReopens = qEnvironmentVariableIntValue("TF_BENCH_REOPENS");
    const int profiledSearches = qEnvironmentVariableIntValue("TF_BENCH_SEARCHES");
    const int profiledSwitches = qEnvironmentVariableIntValue("TF_BENCH_SWITCHES");
    const bool profileAll = profiledReopens <= 0 && profiledSearches <= 0 && profiledSwitches <= 0;
    if (profileAll)
        benchsupport::Profiler("enable");
    t.restart();
    bool painted = openAndPaint();
    const double open = msSince(t);
    // Closed and opened again: the first open in the process also pays for what Qt makes once.
    // The reopen's figures are the medians of a few, its CPU time's least as well.
    std::vector<double> reopenRuns, reopenCpuRuns;
    for (int i = 0; painted && i < std::max(kRuns, profiledReopens); ++i) {
        // Gone before the clock starts: the closed window's teardown is not the next open's cost.
        const QPointer<CustomerCenterWindowController> closed(w);
        w->close();
        turn();
        runUntil([&closed] { return closed.isNull(); });
        if (profiledReopens > 0)
            benchsupport::Profiler("enable");
        cpu = benchsupport::ThreadCpuMs();
        t.restart();
        painted = timedReopen(openAndPaint);
        reopenRuns.push_back(msSince(t));
        reopenCpuRuns.push_back(benchsupport::ThreadCpuMs() - cpu);
        if (profiledReopens > 0)
            benchsupport::Profiler("disable");
    }
    const double reopen = median(reopenRuns), reopenCpu = median(reopenCpuRuns);
    const double reopenCpuLeast =
        reopenCpuRuns.empty() ? 0.0 : *std::min_element(reopenCpuRuns.begin(), reopenCpuRuns.end());

    // The selection moved over 100 customers, each until the pane painted again.
    const auto selectAndPaint = [&](qint16 id) {
        watch.painted.clear();
        w->updateWithNewSelection(id);
        return runUntil([&] { return watch.painted.contains(w->transactionTable()->viewport()); });
    };
    double switching = 0, switchingCpu = 0;
    if (painted) {
        cpu = benchsupport::ThreadCpuMs();
        t.restart();
        for (int i = 0; i < 100; ++i)
            selectAndPaint(qint16(switchedCustomer(i)));
        switching = msSince(t) / 100;
        switchingCpu = (benchsupport::ThreadCpuMs() - cpu) / 100;
    }
    // TF_BENCH_SWITCHES: that many more switches over the same customers, and a profile of them alone.
    for (int i = 0; painted && i < profiledSwitches; ++i) {
        benchsupport::Profiler("enable");
        timedSwitch(selectAndPaint, qint16(switchedCustomer(i % 100)));
        benchsupport::Profiler("disable");
    }
    cpu = benchsupport::ThreadCpuMs();
    t.restart();
    const bool heavyPainted = painted && selectAndPaint(1);
    const double heavy = msSince(t);
    const double heavyCpu = benchsupport::ThreadCpuMs() - cpu;
    const int heavyShown = w ? w->paneModel()->rowCount() : 0;

    // "Invoices", "Open", the range: each chosen until the pane painted; the last choice is the one
    // against the narrowed query.
    const auto chooseAndPaint = [&](QComboBox* menu, const char* title) {
        watch.painted.clear();
        const int at = menu->findText(QString::fromUtf8(title));
        if (at < 0)
            return false;
        menu->setCurrentIndex(at);
        return runUntil([&] { return watch.painted.contains(w->transactionTable()->viewport()); });
    };
    double narrowing = 0, narrowedLast = 0, narrowedLastCpu = 0;
    bool narrowedPainted = false;
    if (heavyPainted) {
        t.restart();
        narrowedPainted =
            chooseAndPaint(w->showMenu(), "Invoices") && chooseAndPaint(w->filterByMenu(), "Open");
        QElapsedTimer last;
        last.start();
        cpu = benchsupport::ThreadCpuMs();
        narrowedPainted = narrowedPainted && chooseAndPaint(w->dateMenu(), kRangeName);
        narrowedLastCpu = benchsupport::ThreadCpuMs() - cpu;
        narrowedLast = msSince(last);
        narrowing = msSince(t);
    }
    const int narrowedShown = w ? int(w->pane().rows().size()) : 0;

    // Three characters typed at once into the search field, until the list painted.
    double searching = 0, searchingCpu = 0;
    bool searchPainted = false;
    const auto search = [&] {
        w->searchField()->setText(QStringLiteral("012"));
        return runUntil([&] { return watch.painted.contains(w->outline()->viewport()); });
    };
    if (painted) {
        watch.painted.clear();
        cpu = benchsupport::ThreadCpuMs();
        t.restart();
        searchPainted = timedSearch(search);
        searching = msSince(t);
        searchingCpu = benchsupport::ThreadCpuMs() - cpu;
    }
    if (profileAll)
        benchsupport::Profiler("disable");
    // TF_BENCH_SEARCHES: that many searches again, cleared in between, and a profile of the searches alone.
    for (int i = 0; searchPainted && i < profiledSearches; ++i) {
        w->searchField()->clear();
        turn();
        watch.painted.clear();
        // The profiler hears its switch a moment later: a pause each side keeps the clearing out.
        benchsupport::Profiler("enable");
        QThread::msleep(20);
        timedSearch(search);
        benchsupport::Profiler("disable");
        QThread::msleep(20);
    }
    const int searchShown = w ? w->outline()->model()->rowCount() : 0;
    qApp->removeEventFilter(&watch);

    std::printf(
        "%6d names %7d lines: lines' first read %8.2f ms; SQL names %7.2f ms (%d), SQL heavy %7.2f "
        "ms (%d); open to first paint %8.2f ms (%.1fx names SQL), reopen %8.2f ms (%.1fx, %s); switch "
        "%7.2f ms; heavy %7.2f ms (%.1fx, %d rows, %s)\n",
        names, lines, linesLoad, sqlNames, namesRows, sqlHeavy, heavyRows, open,
        sqlNames > 0 ? open / sqlNames : 0.0, reopen, sqlNames > 0 ? reopen / sqlNames : 0.0,
        painted ? "painted" : "not painted", switching, heavy, sqlHeavy > 0 ? heavy / sqlHeavy : 0.0,
        heavyShown, heavyPainted ? "painted" : "not painted");
    std::printf(
        "%6d names %7d lines: SQL narrowed %7.2f ms (%d), Invoices+Open+range %8.2f ms, last choice "
        "%7.2f ms (%.1fx, %d rows, %s); SQL search %7.2f ms (%d), search %7.2f ms (%.1fx, %d rows, %s)\n",
        names, lines, sqlNarrowed, narrowedRows, narrowing, narrowedLast,
        sqlNarrowed > 0 ? narrowedLast / sqlNarrowed : 0.0, narrowedShown,
        narrowedPainted ? "painted" : "not painted", sqlSearch, searchRows, searching,
        sqlSearch > 0 ? searching / sqlSearch : 0.0, searchShown, searchPainted ? "painted" : "not painted");
    std::printf(
        "%6d names %7d lines: CPU time: search %7.2f ms (%.1fx SQL search %.2f ms), last choice %7.2f "
        "ms (%.1fx SQL narrowed %.2f ms)\n",
        names, lines, searchingCpu, sqlSearchCpu > 0 ? searchingCpu / sqlSearchCpu : 0.0, sqlSearchCpu,
        narrowedLastCpu, sqlNarrowedCpu > 0 ? narrowedLastCpu / sqlNarrowedCpu : 0.0, sqlNarrowedCpu);
    std::printf("%6d names %7d lines: CPU time, medians: reopen %7.2f ms (%zu runs, least %.2f), names SQL "
                "%.2f ms (%.1fx), names + heavy lines SQL %.2f ms (%.1fx; %d runs each)\n",
                names, lines, reopenCpu, reopenCpuRuns.size(), reopenCpuLeast, namesCpuMedian,
                namesCpuMedian > 0 ? reopenCpu / namesCpuMedian : 0.0, openSqlCpuMedian,
                openSqlCpuMedian > 0 ? reopenCpu / openSqlCpuMedian : 0.0, kRuns);
    // The open shows the names and the first selected customer's lines (the heavy one): its wall time
    // against both queries, and the switches against their customers' lines.
    std::printf("%6d names %7d lines: reopen %7.2f ms (%.1fx names + heavy lines SQL %.2f ms); CPU time: "
                "switch %7.2f ms (%.1fx SQL of its customer's lines %.2f ms), heavy %7.2f ms (%.1fx SQL "
                "heavy median %.2f ms)\n",
                names, lines, reopen, sqlNames + sqlHeavy > 0 ? reopen / (sqlNames + sqlHeavy) : 0.0,
                sqlNames + sqlHeavy, switchingCpu, switchSqlCpu > 0 ? switchingCpu / switchSqlCpu : 0.0,
                switchSqlCpu, heavyCpu, heavyCpuMedian > 0 ? heavyCpu / heavyCpuMedian : 0.0, heavyCpuMedian);
    std::fflush(stdout);
    // The next run opens as this one did: the stored menu choices and the search put back.
    if (w) {
        w->searchField()->clear();
        w->showMenu()->setCurrentIndex(0);
        w->dateMenu()->setCurrentIndex(0);
        turn();
        w->close();
    }
    turn();
    QueryCloseSystem(false, false, false);
    turn();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-customer-window"));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    program::Program program;
    if (!program.start())
        return 1;
    program.mainWindow().resize(1100, 720);
    // The center at the size a user gives it, the same whatever first frame a build would choose: the list
    // 280 wide and the detail view 160 high in a frame of 1000 by 600 (x, y, width, height, the dividers).
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("CustomerCenterWindowFrameKey"),
                                                   QStringLiteral("0 0 1000 600 280 160"));
    program.mainWindow().show();
    std::vector<std::pair<int, int>> sizes{{1000, 10000}, {10000, 100000}};
    if (const int n = qEnvironmentVariableIntValue("TF_BENCH_COUNT"); n > 0)
        sizes = {{std::max(30, n / 10), n}};
    // Last, the same window over three names and no lines: what making and painting it costs whatever the
    // file holds, the floor under the small file's ratios.
    sizes.push_back({3, 0});
    for (const auto& [names, lines] : sizes)
        run(program, dir.path(), names, lines);
    program.terminate();
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    return 0;
}
