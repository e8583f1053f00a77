#pragma once
// The recording company with the criteria's own facts added: account 11 a sub-account of the bank
// account 1, account 12 a second bank account, and lists that answer their number of built-in filter
// choices (accounts 40, names 7, items 11).

#include "RecordingFixture.h"

#include "transactions/LineTest.h"
#include "transactions/TCrit.h"

namespace txntest {

template <class Base, int Choices>
class WithChoices : public Base {
public:
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override {
        if (message == kEdProcCritChoiceCount) {
            return Choices;
        }
        return Base::proc(view, message, p1, p2, p3);
    }
};

class CritTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, type, parent] : {std::tuple{11, 0, 1}, {12, 0, 0}}) {
            store::ObjectPtr o = c.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", type);
            o->setValue(u"name", QStringLiteral("A%1").arg(recNum));
            if (parent) {
                o->setToOne(u"parentMO", RecNumToObject(QStringLiteral("accounts"), c, parent));
                o->setValue(u"subLevel", 1);
            }
        }
        ASSERT_TRUE(c.save());
        reloadLists();
    }
    void reloadLists() {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListRegisterMaker(kAccntsListID,
                            [] { return std::make_unique<WithChoices<MiniAccountList, 40>>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<WithChoices<MiniNameList, 7>>(); });
        EdListRegisterMaker(kItemsListID, [] { return std::make_unique<WithChoices<MiniItemList, 11>>(); });
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }
};

} // namespace txntest
