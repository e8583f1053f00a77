// The vendor center's transaction pane and account items on a company file of 1,000 and 10,000 vendors
// (five of them holding 5,000 lines each), 10,000 and 100,000 transaction lines (bills, bill payments,
// checks and card charges) and 1,000 accounts: switching the pane over 100 vendors, to a heavy vendor,
// "Bills" + "Open" + a date range on it, and the account items of checks and cards rebuilt after an
// account is renamed. Against plain SQL on the same file (view 2's vendors in name order; the heavy
// vendor's lines), so that the ratio (aim: within 5x) and the growth can be read off; the rebuild should
// grow linearly with the accounts.
//
// TF_BENCH_COUNT replaces the two line counts with one for a quick run.

#include "support/BenchCompany.h"

#include "centers/names/CenterTransactionPane.h"
#include "centers/names/VendorCenterFilters.h"
#include "core/base/UserDefaults.h"
#include "objects/TransactionTargetManager.h"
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

double sql(sqlite3* db, const char* query, int* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    *rows = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(s);
    return msSince(t);
}

int indexOf(const std::vector<const TransactionFilter*>& menu, const char* name) {
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i]->name == QLatin1String(name))
            return int(i);
    return 0;
}

void run(int names, int lines, int accountCount) {
    QTemporaryDir dir(benchsupport::BenchFolderTemplate("tf-bench-vendors"));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    benchsupport::BenchCompany company;
    company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open())
        return;
    store::Context& c = company.context();
    std::vector<store::ObjectPtr> nameObjects(size_t(names) + 1);
    std::map<qint16, EdListItemPtr> entries;
    for (int i = 1; i <= names; ++i) {
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", i);
        n->setValue(u"name", QStringLiteral("Vendor %1").arg((i * 7919) % names, 5, 10, QLatin1Char('0')));
        n->setValue(u"type", 1);
        nameObjects[size_t(i)] = n;
        entries[qint16(i)] = std::make_shared<EdListItem>(
            objects::ProxyClass::Vendor, qint16(i), store::ObjectId{},
            objects::EdListItemRecord{0, {{QStringLiteral("name"), n->value(u"name")}}});
    }
    // Five heavy vendors hold 5,000 lines each (when there are enough); the rest spread over all vendors.
    const QDateTime start = store::dates::epoch().addYears(20);
    const int views[] = {9, 9, 14, 3, 1, 15};
    const int heavyLines = std::min(5000, lines / 10);
    for (int i = 0; i < lines; ++i) {
        store::ObjectPtr t = c.insert(QStringLiteral("targs"));
        const int heavy = i / std::max(1, heavyLines);
        const int name = heavy < 5 ? 1 + heavy : 1 + (i * 31) % names;
        t->setValue(u"recNum", i + 1);
        t->setValue(u"view", views[i % 6]);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(store::Decimal(-(1000 + i % 5000), 2)));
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
        sql(db, "SELECT Z_PK, ZNAME FROM ZNAMES WHERE ZTYPE = 1 ORDER BY ZNAME", &namesRows);
    const double sqlHeavy = sql(db,
                                "SELECT t.Z_PK, t.ZAMOUNT FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK "
                                "WHERE t.ZISSOURCE = 1 AND n.ZRECNUM = 1 ORDER BY t.ZCREATIONDATE DESC",
                                &heavyRows);
    sqlite3_close(db);

    store::FetchRequest request;
    request.entity = QStringLiteral("targs");
    request.predicate = store::Predicate::fmt(QStringLiteral("isSource == YES"));
    objects::TransactionTargetManager mgr(nullptr, c, [](const QString&, const auto&, const QString&) {});
    mgr.initProxiesList(c.fetch(request));

    // The chart: bank and card accounts among others, some under a parent.
    std::vector<AccountForFilter> accounts;
    for (int i = 0; i < accountCount; ++i)
        accounts.push_back({qint16(i + 1),
                            int16_t(i % 4 == 0   ? 0
                                    : i % 4 == 1 ? 6
                                                 : 12),
                            i % 3 == 0 ? 1 : 0, (i * 7) % accountCount, QStringLiteral("Account %1").arg(i)});

    CenterTransactionPane pane(QStringLiteral("BenchVendorCenter"),
                               BuildVendorCenterFilterContent(accounts).transactionFilterContent, {});
    const QDateTime today = start.addDays(1500);
    QElapsedTimer t;
    t.start();
    size_t shown = 0;
    for (int i = 0; i < 100; ++i) {
        pane.setSelection(&mgr, {entries[qint16(6 + (i * 37) % std::max(1, names - 5))]});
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
    pane.setShowIndex(indexOf(pane.showMenu(), "Bills"));
    pane.setFilterByIndex(1);
    pane.setDateIndex(8);
    pane.refresh(today);
    const double narrowed = msSince(t);

    // One account renamed: both account lists rebuilt, the chosen account kept.
    pane.setShowIndex(indexOf(pane.showMenu(), "Checks"));
    pane.setFilterByIndex(2);
    accounts[4].numberAndName = QStringLiteral("Renamed");
    t.restart();
    pane.setSecondaryFilters(kVendorChecksKind, RebuiltBankAccountFilters(accounts));
    const std::vector<Filter> cards = RebuiltCreditCardFilters(accounts);
    pane.setSecondaryFilters(kVendorCardChargesKind, cards);
    pane.setSecondaryFilters(kVendorCardCreditsKind, cards);
    const double rebuild = msSince(t);

    std::printf("%6d vendors %7d lines %5d accounts: SQL vendors %7.2f ms (%d), SQL heavy %7.2f ms (%d); "
                "switch %7.3f ms (%zu shown), heavy %7.2f ms (%.2fx, %zu), Bills+Open+range %7.2f ms, "
                "account rebuild %6.3f ms\n",
                names, lines, accountCount, sqlNames, namesRows, sqlHeavy, heavyRows, switching, shown, heavy,
                sqlHeavy > 0 ? heavy / sqlHeavy : 0.0, heavyShown, narrowed, rebuild);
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
        for (int accounts : {100, 1000})
            run(names, lines, accounts);
    return 0;
}
