#pragma once
// A company store of the current model in a private folder, with a connection on it, for the tests of
// the record bridge.

#include "records/RecordIO.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace recordtest {

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        model = store::CoreDataSimpleDocument::currentModel();
        ASSERT_TRUE(model);
        path = dir.filePath(QStringLiteral("company.tf"));
        conn = connection();
        ASSERT_TRUE(conn);
        SetUnmappedKeyHook(
            [this](const QString& entity, const QString& key) { unmapped << entity + u'.' + key; });
    }
    void TearDown() override { SetUnmappedKeyHook(nullptr); }

    // A connection over its own store object: it sees only what reached the file.
    std::unique_ptr<store::TFCoreDataAccessHelper> connection() {
        store::Error e;
        auto s = store::Store::open(path, model, {}, &e);
        EXPECT_TRUE(s) << e.description().toStdString();
        if (!s)
            return nullptr;
        return std::make_unique<store::TFCoreDataAccessHelper>(std::make_unique<store::Context>(s), false,
                                                               true);
    }

    store::Context& ctx() { return *conn->managedObjectContext(); }

    store::ObjectPtr fetchOne(store::TFCoreDataAccess& c, const QString& entity, const store::Predicate& p) {
        store::FetchRequest r(entity, p);
        auto found = c.managedObjectContext()->fetch(r);
        return found.size() == 1 ? found.front() : nullptr;
    }

    store::ObjectPtr byRecNum(store::TFCoreDataAccess& c, const QString& entity, int32_t recNum) {
        return fetchOne(c, entity, store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}));
    }

    QTemporaryDir dir;
    std::shared_ptr<const store::Model> model;
    QString path;
    std::unique_ptr<store::TFCoreDataAccessHelper> conn;
    QStringList unmapped;
};

} // namespace recordtest
