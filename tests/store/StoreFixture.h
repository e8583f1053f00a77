/*
 * Parses a fixed model text and opens a store with it on a file in a temporary folder, anew for
 * each test. SetUp fills the members in the order openStore needs them, since opening reads both
 * the path and the model. Tests then work through contexts of their own on that store.
 */
#pragma once
// A small model and a store in a private folder, shared by the store tests.

#include "store/Context.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storetest {

// Both ends of a relationship name each other: accounts.targets has inverse=accntMO and
// targs.accntMO has inverse=targets, so renaming one end means changing the other too.
inline const char* kTestModel = R"(
model TestModel
entity accounts TestAccntMO edlistType=1 maxRecNum=14500
    recNum      int32   required default=0
    name        string
    number      string
    type        int16   default=0
    hidden      bool    default=0
    endingBal   decimal
    openDate    date
    parentMO    -> accounts inverse=children
    children    ->> accounts inverse=parentMO rule=deny
    targets     ->> targs inverse=accntMO rule=deny
end
entity targs
    recNum      int32   required default=0 indexed
    amount      decimal
    date        date
    memo        string
    isSource    bool    default=0
    rate        double
    accntMO     -> accounts inverse=targets
    masterMO    -> masters inverse=targets
end
entity masters
    recNum      int32   required default=0
    date        date
    targets     ->> targs inverse=masterMO rule=cascade
end
entity names
    recNum      int32   default=0
    name        string
    notePad     -> notePads inverse=nameMO rule=cascade
end
entity notePads
    note        string
    nameMO      -> names inverse=notePad
end
entity tfUser
    userID      string
    roles       ->> role inverse=users
end
entity role
    roleName    string
    users       ->> tfUser inverse=roles
end
entity blobs
    key         string
    blobData    blob
    image       binary
    scratch     string transient
end
)";

inline std::shared_ptr<store::Model> testModel() {
    store::Error e;
    auto m = store::Model::parse(QString::fromUtf8(kTestModel), {}, &e);
    EXPECT_TRUE(m) << e.description().toStdString();
    // EXPECT_TRUE records a failure but goes on, so a model that did not parse still gets here as
    // null.
    if (m)
        m->applyDefaultsShim();
    return m;
}

class StoreTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp and gtest then skips the test body, so tests need not check the
    // store again.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        model = testModel();
        path = dir.filePath(QStringLiteral("company.tf"));
        store = openStore();
        ASSERT_TRUE(store);
    }
    // The fixture's file open again, waiting only briefly for a lock another connection holds.
    void reopenWaitingBriefly() {
        ASSERT_TRUE(store->close(nullptr));
        store::StoreOptions options;
        options.busyTimeoutMs = 20;
        store = openStore(options);
    }
    std::shared_ptr<store::Store> openStore(store::StoreOptions opts = {}) {
        store::Error e;
        auto s = store::Store::open(path, model, opts, &e);
        EXPECT_TRUE(s) << e.description().toStdString();
        return s;
    }
    // The account is inserted in c but not saved here; the caller saves.
    store::ObjectPtr account(store::Context& c, int recNum, const QString& name, int type = 0) {
        auto a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", recNum);
        a->setValue(u"name", name);
        a->setValue(u"type", type);
        return a;
    }

    // Members go in reverse order, so the fixture lets go of the store before the folder is
    // deleted.
    QTemporaryDir dir;
    std::shared_ptr<store::Model> model;
    QString path;
    std::shared_ptr<store::Store> store;
};

} // namespace storetest
