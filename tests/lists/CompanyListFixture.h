#pragma once
// A company file whose test lists are made and loaded through the store over its object store.

#include "../transactions/TxnFixture.h"
#include "ListFixtures.h"

#include "lists/engine/EdListCompanyStore.h"

// The list tests' full names in index order.
struct Listed : ListCompany {
    using ListCompany::Order;
};

class CompanyListsFixture : public txntest::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        SetAlertPresenter(&alerts);
        EdListForgetMakers();
        EdListRegisterMaker(kShipListID, [] { return std::make_unique<TestShipList>(); });
        EdListRegisterMaker(kClassesListID, [] { return std::make_unique<TestClassList>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<TestNameList>(); });
        store = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(store.get());
    }
    void TearDown() override {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListSetCurrentStore(nullptr);
        store.reset();
        SetAlertPresenter(nullptr);
        CompanyTest::TearDown();
    }

    store::Context& main() { return *doc->managedObjectContext(); }
    // An entry in the main context (not saved); a sub-entry one level below its parent.
    store::ObjectPtr put(const QString& entity, int recNum, const QString& name,
                         const store::ObjectPtr& parent = {}, int type = 0) {
        store::ObjectPtr o = main().insert(entity);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        if (o->hasProperty(u"type"))
            o->setValue(u"type", type);
        if (parent) {
            o->setToOne(u"parentMO", parent);
            o->setValue(u"subLevel", 1);
        }
        return o;
    }

    std::unique_ptr<EdListCompanyStore> store;
    ScriptedAlertPresenter alerts;
};
