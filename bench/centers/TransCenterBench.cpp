// The transaction center and the reminder groups on a company file of 10,000 and 100,000 lines (checks,
// invoices and bills in turn): switching the center between three kinds (the kind's predicate over the
// target manager's lines, the sum and the first screenful's texts), building the ten reminder groups,
// and one mutation notice patching them. The switch against a plain SQL query of one kind's lines, the
// groups against the plain SQL queries of the rows they hold, so that the ratios (aim: within 5x) and the
// growth can be read off; a patch should not grow with the file.
//
// TF_BENCH_COUNT replaces the two sizes with one for a quick run.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "centers/reminders/ReminderGroups.h"
#include "centers/sources/TransCenterSources.h"
#include "core/values/DateExt.h"
#include "objects/TransactionTargetManager.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

using namespace centers;

class AllowAll : public TransCenterAccess {
public:
    bool mayOpenViews(const std::vector<int>&) const override { return true; }
    bool sharedFileRefusalOnly(int) const override { return false; }
    bool holdsOneOf(const QStringList&) const override { return true; }
};

class TargetsSource : public RemindersSource {
public:
    const objects::TransactionTargetManager* mgr = nullptr;
    std::vector<ReminderSubject> subjects(ReminderSubjectKind kind) const override {
        std::vector<ReminderSubject> out;
        if (kind != ReminderSubjectKind::Line)
            return out;
        out.reserve(mgr->targets().size());
        for (const auto& line : mgr->targets())
            out.push_back(SubjectForLine(line));
        return out;
    }
    bool holdsOneOf(const QStringList&) const override { return true; }
    QSet<int> allowedViews() const override { return {3, 4, 9}; }
    bool isAdmin() const override { return true; }
    bool ownedByCurrentUser(const ReminderSubject&) const override { return true; }
    int preference(const QString& key) const override {
        return key == u"inventory" ? 1 : key.endsWith(QLatin1String("Days")) ? 10 : 0;
    }
    QDateTime currentTime() const override { return today; }
    QDateTime today;
};

double sqlQuery(const QString& path, int* rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Z_PK, ZAMOUNT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 9 "
                       "ORDER BY ZDATE DESC",
                       -1, &s, nullptr);
    *rows = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(s);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

// The rows the reminder groups hold on this file, each group's query in its order (date; the lines have no
// names, so no title): checks and invoices to print up to the day limit, and overdue invoices, whose age
// counts from the computer's date. The other groups read kinds, accounts or lists this file lacks.
double sqlGroupRows(const QString& path, const QDateTime& today, int* rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    const auto seconds = [](const QDateTime& d) {
        return QString::number(store::dates::toStoreSeconds(d), 'f', 3);
    };
    const QString limit = seconds(today.addDays(10));
    const QString overdue = seconds(DateExt::systemDate().addDays(-10));
    const QString queries[] = {
        QStringLiteral(
            "SELECT Z_PK, ZAMOUNT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW IN (3, 14, 20, 21, 22) "
            "AND ZTOPRINT = 1 AND ZDATE <= %1 ORDER BY ZDATE")
            .arg(limit),
        QStringLiteral(
            "SELECT Z_PK, ZAMOUNT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW IN (4, 6) AND ZTOPRINT = 1 "
            "AND ZDATE <= %1 ORDER BY ZDATE")
            .arg(limit),
        QStringLiteral("SELECT Z_PK, ZAMOUNT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 4 AND ZPAID = 0 AND "
                       "COALESCE(ZNOPOST, 0) = 0 AND ZDUEDATE <= %1 ORDER BY ZDUEDATE")
            .arg(overdue),
    };
    double ms = 0;
    *rows = 0;
    for (const QString& q : queries) {
        int n = 0;
        ms += benchsupport::TimedQuery(db, q.toUtf8().constData(), &n);
        *rows += n;
    }
    sqlite3_close(db);
    return ms;
}

const TransactionSource* find(const std::vector<SourceHeading>& h, int heading, const char* title) {
    for (const TransactionSource& s : h[size_t(heading)].sources)
        if (s.title == QLatin1String(title))
            return &s;
    return nullptr;
}

void run(int n) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-center"));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    const QDateTime start = store::dates::epoch().addYears(20);
    const int views[] = {3, 4, 9};
    for (int i = 0; i < n; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        t->setValue(u"recNum", i + 1);
        t->setValue(u"view", views[i % 3]);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(store::Decimal(-(1000 + i % 5000), 2)));
        t->setValue(u"date", start.addDays(i % 3000));
        t->setValue(u"dueDate", start.addDays(i % 3000 + 30));
        t->setValue(u"paid", i % 7 == 0);
        t->setValue(u"toPrint", i % 11 == 0);
        t->setValue(u"creationDate", start.addSecs(i));
    }
    if (!c.save())
        return;
    int sqlRows = 0;
    const double sql = sqlQuery(company.path, &sqlRows);

    store::FetchRequest request;
    request.entity = QStringLiteral("targs");
    request.predicate = store::Predicate::fmt(QStringLiteral("isSource == YES"));
    objects::TransactionTargetManager mgr(nullptr, c, [](const QString&, const auto&, const QString&) {});
    mgr.initProxiesList(c.fetch(request));

    const QDateTime today = start.addDays(1500);
    int groupRows = 0;
    const double sqlGroupsCpu = benchsupport::ThreadCpuMs();
    const double sqlGroups = sqlGroupRows(company.path, today, &groupRows);
    const double sqlGroupsCpuMs = benchsupport::ThreadCpuMs() - sqlGroupsCpu;
    const auto headings = BuildSourceListContent(AllowAll(), {});
    const TransactionSource* kinds[] = {find(headings, 1, "Bills"), find(headings, 0, "Invoices"),
                                        find(headings, 1, "Checks")};
    QElapsedTimer t;
    t.start();
    size_t listed = 0;
    for (const TransactionSource* kind : kinds) {
        const SourceRows rows = FetchSourceRows(mgr.targets(), *kind, nullptr, nullptr, today);
        listed += rows.lines.size();
        // The first screenful's texts.
        for (size_t r = 0; r < std::min<size_t>(30, rows.lines.size()); ++r)
            for (const QString& id : kind->visibleColumnIDs)
                (void)TransLineValue(*rows.lines[r], id);
    }
    const double sw = double(t.nsecsElapsed()) / 1e6 / 3;

    TargetsSource source;
    source.mgr = &mgr;
    source.today = today;
    const double buildCpu = benchsupport::ThreadCpuMs();
    t.restart();
    RemindersModel model(source);
    const double build = double(t.nsecsElapsed()) / 1e6;
    const double buildCpuMs = benchsupport::ThreadCpuMs() - buildCpu;
    const auto& any = *mgr.targets().begin();
    t.restart();
    for (int i = 0; i < 100; ++i)
        model.objectChanged(RemindersModel::Change::Mutated, SubjectForLine(any));
    const double patch = double(t.nsecsElapsed()) / 1e6 / 100;
    size_t grouped = 0;
    for (const ReminderGroup& g : model.groups())
        grouped += g.rows.size();
    std::printf(
        "%7d lines: SQL %8.2f ms (%d bills), switch %8.2f ms (%.2fx, %zu listed); SQL of the groups' "
        "rows %8.2f ms (%d), reminders %8.2f ms (%.2fx, %zu rows; %.2fx the bills; CPU time %.2fx), patch "
        "%6.3f ms\n",
        n, sql, sqlRows, sw, sql > 0 ? sw / sql : 0.0, listed, sqlGroups, groupRows, build,
        sqlGroups > 0 ? build / sqlGroups : 0.0, grouped, sql > 0 ? build / sql : 0.0,
        sqlGroupsCpuMs > 0 ? buildCpuMs / sqlGroupsCpuMs : 0.0, patch);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes{10000, 100000};
    if (const int n = qEnvironmentVariableIntValue("TF_BENCH_COUNT"); n > 0)
        sizes = {n};
    for (int n : sizes)
        run(n);
    return 0;
}
