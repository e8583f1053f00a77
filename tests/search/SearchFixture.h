/*
 * Gives each test a temporary company file opened as a store, a context that inserts and saves
 * entries, and a search session pointed at the same path. A test fills the file through the insert
 * helpers, calls save(), runs searchFor() and reads the hits with memosOf() or namesOf(). The
 * session is handed the path and the model, not the context, so entries need saving before a
 * search is expected to find them. The current user sits in a shared manager, which setup and
 * teardown both set back.
 */
#pragma once

// A company file of the current model written through its own store, with the entries and transactions
// the search tests look for, and a search session over it. The administrator is the current user unless a
// test logs another in.

#include "records/ListEntities.h"
#include "records/OtherEntities.h"
#include "search/SearchSession.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace searchtest {

inline store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

inline QDateTime day(int d) {
    return QDateTime(QDate(2011, 3, d), QTime(0, 0), QTimeZone::utc());
}

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ListEntities::RegisterListEntityClasses();
        OtherEntities::RegisterOtherEntityClasses();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Acme.tf2012"));
        store::Error e;
        st = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &e);
        ASSERT_TRUE(st) << e.description().toStdString();
        ctx = std::make_unique<store::Context>(st);
        // Entries can then be saved with just the values a test needs, such as a vehicle with only
        // a record number and a name.
        ctx->setValidatesOnSave(false);
        UsersMgr& users = UsersMgr::sharedInstance();
        users.setCurrentUser(users.phantomUser());
        session.setCompany(path, st->modelPtr());
    }
    void TearDown() override {
        // The order matters: the search is dropped, then its pool drains, so no worker is still
        // running when the context and the members go.
        session.reset();
        session.pool().waitForDone();
        ctx.reset();
        UsersMgr& users = UsersMgr::sharedInstance();
        users.setCurrentUser(users.phantomUser());
    }

    void save() {
        store::Error e;
        ASSERT_TRUE(ctx->save(&e)) << e.description().toStdString();
    }
    store::ObjectPtr insert(const char* entity, const QVariantMap& values) {
        store::ObjectPtr o = ctx->insert(QString::fromLatin1(entity));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            EXPECT_TRUE(o->setValue(it.key(), it.value())) << entity << " " << it.key().toStdString();
        return o;
    }
    // The named arguments go in after the extra values and win over equal keys. The tests use type
    // 0 for customers and jobs, 1 for vendors, 2 for employees and 3 for other names.
    store::ObjectPtr name(int recNum, int type, const QString& n, const QVariantMap& more = {}) {
        QVariantMap v = more;
        v.insert(QStringLiteral("recNum"), recNum);
        v.insert(QStringLiteral("type"), type);
        v.insert(QStringLiteral("name"), n);
        return insert("names", v);
    }
    // A transaction of the view with one line per memo; line 0 is its source line.
    store::ObjectPtr transaction(int recNum, int view, const QStringList& memos,
                                 const store::ObjectPtr& nameMO = {}, const char* amount = "12.50",
                                 int dayOfMonth = 1) {
        // Lines are numbered recNum * 100 + i, so transaction 7 with two memos gets 700 and 701;
        // numbers stay distinct up to 100 lines each.
        store::ObjectPtr master = insert(
            "masters", {{QStringLiteral("recNum"), recNum}, {QStringLiteral("date"), day(dayOfMonth)}});
        for (int i = 0; i < memos.size(); ++i) {
            store::ObjectPtr line =
                insert("targs", {{QStringLiteral("recNum"), recNum * 100 + i},
                                 {QStringLiteral("view"), view},
                                 {QStringLiteral("isSource"), i == 0},
                                 {QStringLiteral("memo"), memos[i]},
                                 {QStringLiteral("date"), day(dayOfMonth)},
                                 {QStringLiteral("amount"), QVariant::fromValue(dec(amount))}});
            line->setValue(u"masterMO", QVariant::fromValue(master));
            if (nameMO)
                line->setValue(u"nameMO", QVariant::fromValue(nameMO));
            if (i == 0)
                master->setValue(u"firstTargMO", QVariant::fromValue(line));
        }
        return master;
    }

    // Runs a search to its end; false when it did not end in time.
    bool searchFor(const QString& text) {
        if (!session.search(text))
            return true;
        return waitIdle();
    }
    bool waitIdle() {
        QDeadlineTimer deadline(20000);
        // Events are handled in slices of about 20 ms, so the 20 second deadline is checked
        // between them.
        while ((session.isRunning() || session.pool().activeThreadCount() > 0) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass delivers events posted just before the last worker ended.
        QCoreApplication::processEvents();
        return !session.isRunning();
    }
    QStringList memosOf(search::ResultKind kind) const {
        QStringList out;
        for (const search::SearchResult* r : session.results(kind))
            out << r->rowValue(QStringLiteral("memo")).toString();
        // Sorted so that tests compare the content and not the order of arrival; duplicates stay
        // visible.
        out.sort();
        return out;
    }
    QStringList namesOf(search::ResultKind kind) const {
        QStringList out;
        for (const search::SearchResult* r : session.results(kind))
            out << r->rowValue(QStringLiteral("name")).toString();
        out.sort();
        return out;
    }

    // Members are destroyed from the bottom up: session, context, store, and last the directory
    // that holds the file.
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<store::Store> st;
    std::unique_ptr<store::Context> ctx;
    search::SearchSession session;
};

} // namespace searchtest
