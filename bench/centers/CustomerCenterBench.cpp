// The customer center's transaction pane and list filters on a company file of 1,000 and 10,000 names
// (customers with one or two levels of jobs, a few customers holding 5,000 lines) and 10,000 and 100,000
// transaction lines: switching the pane over 100 customers, to a heavy customer, "Invoices" + "Open" + a
// date range on it, a three-letter search over the names, and a recorded line patching the pane. Against
// plain SQL on the same file (view 1's names in name order; the heavy customer's and its jobs' lines), so
// that the ratio (aim: within 5x) and the growth can be read off; the patch should not grow with the file.
//
// TF_BENCH_COUNT replaces the two line counts with one for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"

#include "centers/names/CenterTransactionPane.h"
#include "centers/names/CustomerCenterFilters.h"
#include "core/base/UserDefaults.h"
#include "objects/TransactionTargetManager.h"
#include "store/KeyValuePredicate.h"
#include "store/StoreValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

using namespace centers;
using objects::EdListItem;
using objects::EdListItemPtr;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

using benchsupport::TimedQuery;

int indexOf(const std::vector<const TransactionFilter*>& menu, const char* name) {
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i]->name == QLatin1String(name))
            return int(i);
    return 0;
}

void run(int names, int lines) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-customers"));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    // A third of the names are customers; the others their jobs, every fourth job a sub-job.
    std::vector<store::ObjectPtr> nameObjects(size_t(names) + 1);
    std::map<qint16, EdListItemPtr> entries;
    const int customers = std::max(1, names / 3);
    for (int i = 1; i <= names; ++i) {
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", i);
        n->setValue(u"name", QStringLiteral("Customer %1").arg((i * 7919) % names, 5, 10, QLatin1Char('0')));
        n->setValue(u"type", 0);
        qint16 parent = 0;
        if (i > customers)
            parent = qint16(i % 4 == 0 && i - 1 > customers ? i - 1 : 1 + i % customers);
        if (parent)
            n->setToOne(u"parentMO", nameObjects[size_t(parent)]);
        nameObjects[size_t(i)] = n;
        entries[qint16(i)] = std::make_shared<EdListItem>(
            objects::ProxyClass::Customer, qint16(i), store::ObjectId{},
            objects::EdListItemRecord{parent, {{QStringLiteral("name"), n->value(u"name")}}});
    }
    for (auto& [id, e] : entries)
        for (qint16 up = e->parentItemID(); up > 0; up = entries[up]->parentItemID())
            entries[up]->descendantCache().insert(e.get());
    // Five heavy customers hold 5,000 lines each (when there are enough); the rest spread over all names.
    const QDateTime start = store::dates::epoch().addYears(20);
    const int views[] = {4, 4, 7, 5, 6, 25};
    const int heavyLines = std::min(5000, lines / 10);
    for (int i = 0; i < lines; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        const int heavy = i / std::max(1, heavyLines);
        const int name = heavy < 5 ? 1 + heavy : 1 + (i * 31) % names;
        t->setValue(u"recNum", i + 1);
        t->setValue(u"view", views[i % 6]);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(store::Decimal(1000 + i % 5000, 2)));
        t->setValue(u"date", start.addDays(i % 3000));
        t->setValue(u"dueDate", start.addDays(i % 3000 + 30));
        t->setValue(u"paid", i % 3 == 0);
        t->setValue(u"creationDate", start.addSecs(i));
        t->setToOne(u"nameMO", nameObjects[size_t(name)]);
    }
    if (!c.save())
        return;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(company.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return;
    int namesRows = 0, heavyRows = 0;
    const double sqlNames =
        TimedQuery(db, "SELECT Z_PK, ZNAME FROM ZNAMES WHERE ZTYPE = 0 ORDER BY ZNAME", &namesRows);
    const double sqlHeavy = TimedQuery(
        db,
        "SELECT t.Z_PK, t.ZAMOUNT FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK WHERE t.ZISSOURCE = 1 "
        "AND (n.ZRECNUM = 1 OR n.ZPARENTMO IN (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 1) OR n.ZPARENTMO IN "
        "(SELECT Z_PK FROM ZNAMES WHERE ZPARENTMO IN (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 1))) "
        "ORDER BY t.ZCREATIONDATE DESC",
        &heavyRows);
    sqlite3_close(db);

    store::FetchRequest request;
    request.entity = QStringLiteral("targs");
    request.predicate = store::Predicate::fmt(QStringLiteral("isSource == YES"));
    objects::TransactionTargetManager mgr(nullptr, c, [](const QString&, const auto&, const QString&) {});
    mgr.initProxiesList(c.fetch(request));

    CenterTransactionPane pane(QStringLiteral("BenchCenter"),
                               BuildCustomerCenterFilterContent().transactionFilterContent, {});
    const QDateTime today = start.addDays(1500);
    QElapsedTimer t;
    t.start();
    size_t shown = 0;
    for (int i = 0; i < 100; ++i) {
        pane.setSelection(&mgr, {entries[qint16(6 + (i * 37) % (customers - 5 > 0 ? customers - 5 : 1))]});
        pane.refresh(today);
        shown += pane.rows().size();
    }
    const double switching = msSince(t) / 100;
    t.restart();
    pane.setSelection(&mgr, {entries[1]});
    pane.refresh(today);
    const double heavy = msSince(t);
    const size_t heavyShown = pane.rows().size();
    t.restart();
    pane.setShowIndex(indexOf(pane.showMenu(), "Invoices"));
    pane.setFilterByIndex(1);
    pane.setDateIndex(8);
    pane.refresh(today);
    const double narrowed = msSince(t);

    const store::Predicate search = store::Predicate::format(
        QStringLiteral("%K contains[c] %@"), {QStringLiteral("name"), QStringLiteral("r 01")});
    t.restart();
    int found = 0;
    for (const auto& [id, e] : entries)
        found += store::evaluatePredicate(search, [&e = e](const QString& k) { return e->valueForKey(k); })
                     ? 1
                     : 0;
    const double searching = msSince(t);

    // A recorded invoice of the heavy customer patches the shown rows.
    pane.setShowIndex(indexOf(pane.showMenu(), "Invoices"));
    pane.setDateIndex(0);
    pane.refresh(today);
    store::ObjectPtr added = c.insert(QStringLiteral("targs"));
    added->setValue(u"recNum", lines + 1);
    added->setValue(u"view", 4);
    added->setValue(u"isSource", true);
    added->setValue(u"amount", QVariant::fromValue(store::Decimal(4999, 2)));
    added->setValue(u"date", today);
    added->setValue(u"creationDate", start.addSecs(lines + 1));
    added->setToOne(u"nameMO", nameObjects[1]);
    c.save();
    mgr.updateProxyForChangedTargetWithObjectdID(added->objectId(), store::ChangeKind::Inserted, u"local");
    const auto proxy = mgr.proxyForObjectID(added->objectId());
    t.restart();
    const bool patched = pane.lineChanged(proxy, false, today);
    const double patch = msSince(t);

    std::printf(
        "%6d names %7d lines: SQL names %7.2f ms (%d), SQL heavy %7.2f ms (%d); switch %7.3f ms "
        "(%zu shown), heavy %7.2f ms (%.2fx, %zu), Invoices+Open+range %7.2f ms, search %6.2f ms (%.2fx, "
        "%d), patch %6.3f ms (%s)\n",
        names, lines, sqlNames, namesRows, sqlHeavy, heavyRows, switching, shown, heavy,
        sqlHeavy > 0 ? heavy / sqlHeavy : 0.0, heavyShown, narrowed, searching,
        sqlNames > 0 ? searching / sqlNames : 0.0, found, patch, patched ? "patched" : "not shown");
    company.close();
    UserDefaults::standardUserDefaults().setStorageFile(QString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::pair<int, int>> sizes{{1000, 10000}, {10000, 100000}};
    if (const int n = qEnvironmentVariableIntValue("TF_BENCH_COUNT"); n > 0)
        sizes = {{std::max(30, n / 10), n}};
    for (const auto& [names, lines] : sizes)
        run(names, lines);
    return 0;
}
