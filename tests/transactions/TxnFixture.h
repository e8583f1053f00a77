/*
 * Builds the test environment in layers: a services object that answers from tables, a fixture
 * that installs it and starts the engine modules, and a fixture that opens a real company file on
 * top. Setup runs from the base outwards and teardown in reverse, so the document is closed while
 * the engine is still set up. Tests change the tables to steer the engine's answers, and open
 * fresh connections to see what was really stored.
 */
#pragma once
// Shared pieces of the transaction tests: list answers without a list engine, amounts, and a company
// file in a private folder that is the current document.

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/ErrorHandler.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace txntest {

// Sign and magnitude are passed separately: -1250 becomes negative, 12 and 50. Zero counts as
// positive. The whole part must fit in 32 bits.
inline BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// Whole quantities only, the fraction being 0; -3 becomes negative and 3.
inline BalType Qty(int whole) {
    return QntyCreate(whole < 0 ? kBalNegative : kBalPositive, uint32_t(whole < 0 ? -whole : whole), 0,
                      false);
}

// The accounts, items and names the tests use, answered from tables.
class FakeServices : public TransEngineServices {
public:
    // Answers 100 as soon as the table has one entry, not the number of entries, so tests may use
    // account numbers with gaps.
    int32_t accountCount() const override { return accountTypes.isEmpty() ? 0 : 100; }
    // An unlisted account gives no value, which differs from type 0, the type the bank account
    // has.
    std::optional<int16_t> accountType(int16_t accnt) const override {
        if (!accountTypes.contains(accnt)) {
            return std::nullopt;
        }
        return accountTypes.value(accnt);
    }
    // Only group 19 matches here, and it takes types 0, 1 and 2; type 10 in group 19 or type 0 in
    // another group answers false.
    bool accountTypesMatch(int16_t type, int16_t group) const override {
        return group == 19 && (type == 0 || type == 1 || type == 2);
    }
    int16_t findSpecialAccnt(int16_t kind) const override { return specialAccounts.value(kind, 0); }
    // Items missing from the table get the answer of the real base class, so a test lists only the
    // items it cares about.
    int16_t itemType(int16_t item) const override {
        return itemTypes.contains(item) ? itemTypes.value(item) : TransEngineServices::itemType(item);
    }
    bool itemIsGroup(int16_t item) const override { return groupItems.contains(item); }
    std::optional<std::array<QString, 5>> nameAddress(int16_t name) const override {
        if (!addresses.contains(name)) {
            return std::nullopt;
        }
        return addresses.value(name);
    }
    int16_t billDueDateDelay() const override { return 30; }
    int16_t invoiceAccnt() const override { return 2; }
    int32_t beginBalsFormNum() const override { return 9100; }
    // This and regCreate return different member objects, so a test can tell by the pointer which
    // window was opened. They belong to this object and must not be deleted.
    TFWindowRef regCreateCustomerUseMemorized(TEditType*) override { return &customerRegister; }
    TFWindowRef regCreate(int16_t accnt, uint32_t targRecNum) override {
        registerOpened = {accnt, targRecNum};
        return &accountRegister;
    }

    QObject customerRegister;
    QObject accountRegister;
    std::pair<int16_t, uint32_t> registerOpened{0, 0};

    QHash<int16_t, int16_t> accountTypes;
    QHash<int16_t, int16_t> specialAccounts;
    QHash<int16_t, int16_t> itemTypes;
    QSet<int16_t> groupItems;
    QHash<int16_t, std::array<QString, 5>> addresses;
};

// Installs the fake services and the view registry for one test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTransServices(&services);
        TransioInitMod();
        TEditInitMod();
        // Code that would end the process throws its status as an int instead, so a test can catch
        // it and the test program lives on. The earlier hook is kept for TearDown.
        previousEnd = SetProcessEndHook([](ProcessEnd, int status) { throw status; });
    }
    // The services pointer is cleared last, after the edit module has shut down; it refers to a
    // member that dies with the fixture.
    void TearDown() override {
        SetProcessEndHook(previousEnd);
        TEditTermMod();
        SetTransServices(nullptr);
    }

    FakeServices services;
    ProcessEndHook previousEnd;
};

// A company file in a private folder, open as the current document with its pools built; a few accounts
// (1 bank, 2 receivables, 3 income, 4 payables) and names (1, 2) exist.
class CompanyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Company.tf2012"));
        // The table holds the same four types as the records inserted below, so the services and
        // the file agree on them.
        services.accountTypes = {{1, 0}, {2, 1}, {3, 10}, {4, 5}};
        openDoc();
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, type] : {std::pair{1, 0}, {2, 1}, {3, 10}, {4, 5}}) {
            store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", recNum);
            a->setValue(u"type", type);
        }
        for (int recNum : {1, 2}) {
            c.insert(QStringLiteral("names"))->setValue(u"recNum", recNum);
        }
        ASSERT_TRUE(c.save());
    }
    void TearDown() override {
        closeDoc();
        EngineTest::TearDown();
    }

    // Needs path to be set, and can be called after closeDoc to open the same file again. The
    // document becomes current before its record number sets are built.
    void openDoc() {
        doc = std::make_unique<TFCompanyFileDoc>();
        store::Error error;
        ASSERT_TRUE(doc->configurePersistentStoreCoordinatorForURL(path, &error))
            << error.description().toStdString();
        TFCompanyFileDoc::setCurrentDoc(doc.get());
        ASSERT_TRUE(doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr));
    }
    // Can be called twice, as when a test closes the file itself and TearDown follows. The current
    // document is cleared before the object is destroyed, so nothing is left pointing at it.
    void closeDoc() {
        if (doc) {
            TFCompanyFileDoc::setCurrentDoc(nullptr);
            doc.reset();
        }
        store::setStoreEnvironment(nullptr);
    }
    // A connection on a context of its own, as another operation would read.
    std::shared_ptr<store::TFCoreDataAccessHelper> freshConnection() {
        // The new context shares the document's store but not the objects of other contexts, so
        // their unsaved changes stay invisible to it.
        return std::make_shared<store::TFCoreDataAccessHelper>(std::make_unique<store::Context>(doc->store()),
                                                               false, true);
    }

    // Declared before doc, so it is destroyed after it: the folder is removed only once the
    // document is gone.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TFCompanyFileDoc> doc;
};

} // namespace txntest
