// A company file opened as the current document with its lists, shared by the benchmarks. Each benchmark
// seeds its own accounts, names and items.
#pragma once

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "records/AccountFigures.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

namespace benchsupport {

inline BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// The template of a private folder for the company file: under TF_BENCH_DIR (a disk or a tmpfs folder)
// when it is set, else under the system's temporary folder.
inline QString BenchFolderTemplate(const char* prefix) {
    const QString name = QString::fromLatin1(prefix) + QStringLiteral("-XXXXXX");
    return qEnvironmentVariableIsSet("TF_BENCH_DIR")
               ? QDir(qEnvironmentVariable("TF_BENCH_DIR")).filePath(name)
               : QDir::temp().filePath(name);
}

// The file opened read-only for the plain queries; none when it does not open.
inline sqlite3* OpenReadOnly(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

// The administrator is the current user: every line and list is visible.
inline void SetAdminUser() {
    auto admin = std::make_shared<TFUserMO>();
    admin->isAdmin = true;
    admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Administrator")}};
    UsersMgr::sharedInstance().setCurrentUser(admin);
}

// The fastest of three runs, in milliseconds.
template <class Fn>
double BestOf3(Fn&& fn) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

struct BenchCompany {
    QString path;
    std::unique_ptr<TFCompanyFileDoc> doc;
    std::unique_ptr<EdListCompanyStore> lists;
    // The open's check (or making) of the monthly figures: its time and whether it made them.
    double figuresMs = 0;
    bool figuresRebuilt = false;

    bool open() {
        doc = std::make_unique<TFCompanyFileDoc>();
        store::Error error;
        if (!doc->configurePersistentStoreCoordinatorForURL(path, &error)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(error.description()));
            return false;
        }
        TFCompanyFileDoc::setCurrentDoc(doc.get());
        if (!doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr)) {
            return false;
        }
        // The accounts' monthly figures, made or checked as the program's open does (off with
        // TF_BENCH_NO_FIGURES=1, to see what keeping them costs).
        if (!qEnvironmentVariableIsSet("TF_BENCH_NO_FIGURES")) {
            QElapsedTimer figures;
            figures.start();
            bool rebuilt = false;
            EnsureAccountFigures(context().store(), &rebuilt);
            figuresMs = double(figures.nsecsElapsed()) / 1e6;
            figuresRebuilt = rebuilt;
        }
        lists = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(lists.get());
        return MakeEdListsForDocument(lists.get()) != nullptr;
    }
    void close() {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListSetCurrentStore(nullptr);
        lists.reset();
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        doc.reset();
        store::setStoreEnvironment(nullptr);
    }

    store::Context& context() { return *doc->managedObjectContext(); }

    // Accounts as {record number, type, special}, named A<record number>; not saved.
    void insertAccounts(std::initializer_list<std::tuple<int, int, int>> accounts) {
        for (auto [recNum, type, special] : accounts) {
            store::ObjectPtr a = context().insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", recNum);
            a->setValue(u"type", type);
            if (special != 0) {
                a->setValue(u"special", special);
            }
            a->setValue(u"name", QStringLiteral("A%1").arg(recNum));
        }
    }
    // A new file holding only these accounts, saved, and open again as the program's open leaves it.
    bool openWithAccounts(std::initializer_list<std::tuple<int, int, int>> accounts) {
        if (!open())
            return false;
        insertAccounts(accounts);
        context().save();
        close();
        return open();
    }
    // Customers 1..count named N<n>; not saved.
    void insertCustomers(int count) {
        for (int n = 1; n <= count; ++n) {
            store::ObjectPtr o = context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 0);
            o->setValue(u"name", QStringLiteral("N%1").arg(n));
        }
    }
    // An item of the type named `name`; not saved.
    void insertItem(int recNum, int type, const QString& name) {
        store::ObjectPtr item = context().insert(QStringLiteral("items"));
        item->setValue(u"recNum", recNum);
        item->setValue(u"type", type);
        item->setValue(u"name", name);
    }
    // The job-costing company: the bank and expense accounts, customers 1..jobs (the jobs) and the service
    // item 1 "Labor"; not saved.
    void insertJobsCompany(int bank, int expense, int jobs) {
        insertAccounts({{bank, 0, 0}, {expense, 12, 0}});
        insertCustomers(jobs);
        insertItem(1, 1, QStringLiteral("Labor"));
    }
    // Activities 1..count dated over six years from 2020 on; `fill(activity, i)` sets the rest; not saved.
    template <class Fill>
    void insertActivities(int count, Fill fill) {
        const QDateTime start = store::dates::epoch().addYears(20);
        for (int i = 0; i < count; ++i) {
            store::ObjectPtr a = context().insert(QStringLiteral("activities"));
            a->setValue(u"recNum", i + 1);
            a->setValue(u"date", start.addDays((i * 37) % 2190));
            fill(a, i);
        }
    }
};

// Plain in-memory lists of accounts, names and items with no edit buffer of their own, for benchmarks that
// measure the engine without the lists' rules.
struct PlainEdit : EdListViewEditBase {
    bool operator==(const PlainEdit&) const { return true; }
};
struct PlainAccountList : EdListNamedTemplate<Accnt, PlainEdit> {
    PlainAccountList()
        : EdListNamedTemplate(QStringLiteral("accounts"), kAccntsListID, 1, 100, 31, 159, AViewCompare) {}
};
struct PlainNameList : EdListNamedTemplate<Name, PlainEdit> {
    PlainNameList()
        : EdListNamedTemplate(QStringLiteral("names"), kNamesListID, 5, 944, 41, 41, NameCompare) {}
};
struct PlainItemList : EdListNamedTemplate<Item, PlainEdit> {
    PlainItemList()
        : EdListNamedTemplate(QStringLiteral("items"), kItemsListID, 1, 400, 31, 159, ItemCompare) {}
};

inline void RegisterPlainLists() {
    EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<PlainAccountList>(); });
    EdListRegisterMaker(kNamesListID, [] { return std::make_unique<PlainNameList>(); });
    EdListRegisterMaker(kItemsListID, [] { return std::make_unique<PlainItemList>(); });
}

// The transaction engine's modules and the plain lists, as the recording benchmarks start them.
inline void InitRecordingEngine() {
    TransioInitMod();
    TEditInitMod();
    EdListForgetMakers();
    RegisterPlainLists();
}

// A company file in a private folder of the benchmark's (the user defaults beside it) on the recording
// engine, seeded by `seed(company)`, then opened again so that what is timed reads the file rather than
// what the seeding left in memory; `ready` is false when it could not be made.
struct SeededCompany {
    // `registerKinds` adds list kinds to the plain lists before the company opens.
    template <class Seed>
    SeededCompany(const char* folderPrefix, Seed&& seed, void (*registerKinds)() = nullptr)
        : dir(BenchFolderTemplate(folderPrefix)) {
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        company.path = dir.filePath(QStringLiteral("Bench.tf2012"));
        InitRecordingEngine();
        if (registerKinds)
            registerKinds();
        if (!company.open() || !seed(company)) {
            std::fprintf(stderr, "seeding failed\n");
            return;
        }
        company.close();
        ready = company.open();
    }
    // The company closes with the folder.
    ~SeededCompany() {
        if (company.doc)
            company.close();
    }
    SeededCompany(const SeededCompany&) = delete;
    SeededCompany& operator=(const SeededCompany&) = delete;

    // The file opened read-only for the plain queries; none when the company is not ready or it does not
    // open.
    sqlite3* openPlain() const { return ready ? OpenReadOnly(company.path) : nullptr; }

    QTemporaryDir dir;
    BenchCompany company;
    bool ready = false;
};

// The largest file's line count (the benchmark's own fallback unless TF_BENCH_COUNT sets it for a quick run).
inline int BenchLineCount(int fallback = 100000) {
    return qEnvironmentVariableIsSet("TF_BENCH_COUNT") ? qEnvironmentVariableIntValue("TF_BENCH_COUNT")
                                                       : fallback;
}

// The sizes a benchmark runs: its own, or the one TF_BENCH_COUNT sets for a quick run.
inline std::vector<int> BenchSizes(std::vector<int> sizes) {
    if (qEnvironmentVariableIsSet("TF_BENCH_COUNT"))
        sizes = {qEnvironmentVariableIntValue("TF_BENCH_COUNT")};
    return sizes;
}

} // namespace benchsupport
