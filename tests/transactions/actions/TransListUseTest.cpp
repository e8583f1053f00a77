/*
 * Checks that purging the names list spares names which transactions still use. Each test stores
 * transactions, registers the hooks that mark used entries, runs the purge and then looks for
 * names 1 to 4 in the store. The hooks have to be registered before the purge, and the markers are
 * shared between tests, so they are forgotten in TearDown.
 */
#include "../RecordingFixture.h"

#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"
#include "transactions/actions/TransListUse.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransIO.h"

using namespace txntest;

namespace {

class TransListUseTest : public RecordingTest {
protected:
    void TearDown() override {
        // A marker left behind, above all the failing one, would affect the next test's purge.
        EdListForgetPurgeMarkers();
        RecordingTest::TearDown();
    }
    // Which of the names 1-4 a fresh connection still finds.
    std::vector<int> storedNames() {
        // A new connection sees what was really saved, not objects still held by the editing one.
        auto fresh = freshConnection();
        std::vector<int> out;
        for (int r = 1; r <= 4; ++r) {
            if (CountRecords(*fresh, QStringLiteral("names"),
                             store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(r)})) == 1) {
                out.push_back(r);
            }
        }
        return out;
    }
    bool purgeNames() {
        auto purges = EdListMakePurges();
        // Only the names list is selected for the purge.
        purges[kNamesListID].setPurgeList(true);
        return EdListPurgeLists(&listStore->utilityConnection(), purges, DateType());
    }
};

} // namespace

TEST_F(TransListUseTest, NamesThatLinesHeadersOrMemorizedLinesUseSurviveThePurge) {
    // Name 3 on a stored line, name 4 as a stored header's sales rep, name 1 on a memorized line only.
    const uint32_t master = store(3, {{1, -2500, 3}, {5, 2500}});
    Master header;
    ASSERT_TRUE(MasterForRecNum(*edit, master, header, true));
    header.rep = 4;
    ASSERT_TRUE(store::BeginTransaction(*edit));
    ASSERT_TRUE(MasterWrite(*edit, master, header));
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());

    Target memorized;
    memorized.accnt = 1;
    memorized.name = 1;
    ASSERT_TRUE(store::BeginTransaction(*edit));
    const uint32_t memLine = GetNextRecNum();
    // The memorized line is the only use of name 1, so the name survives only if those lines are
    // searched as well.
    ASSERT_EQ(MTxTargWrite(*edit, memLine, memorized), memLine);
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());

    TransRegisterListHooks();
    ASSERT_TRUE(purgeNames());
    // Name 2 is used nowhere and is the only one to go.
    EXPECT_EQ(storedNames(), (std::vector<int>{1, 3, 4}));
}

TEST_F(TransListUseTest, AFailingMarkStopsThePurgeAndRemovesNothing) {
    store(3, {{1, -2500, 3}, {5, 2500}});
    TransRegisterListHooks();
    // Registered beside the real marks. One false must stop the whole purge, so even the unused
    // name 2 stays.
    EdListRegisterPurgeMarker(5, [](EdListConnection*, std::vector<EdListPurge>&) { return false; });
    EXPECT_FALSE(purgeNames());
    EXPECT_EQ(storedNames(), (std::vector<int>{1, 2, 3, 4}));
}
