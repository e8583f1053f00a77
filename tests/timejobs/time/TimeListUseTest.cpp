/*
 * Checks how time activities hold on to the names and classes they use: deletion is refused, a
 * merge moves the activities to the surviving entry, and a purge leaves a used class in place. The
 * fixture stores three activities over two jobs and two classes, saves them and then builds the
 * list services the checks need. Merges and the purge go through the store's utility connection,
 * and the results are read back through a fresh connection, so what counts is what was stored.
 */
#include "../../lists/CompanyListFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "timejobs/time/TimeListUse.h"

namespace {

class TimeLists : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        put(QStringLiteral("names"), 1, QStringLiteral("Ann"), {}, 2);
        put(QStringLiteral("names"), 2, QStringLiteral("Acme"));
        put(QStringLiteral("names"), 3, QStringLiteral("Birch"));
        put(QStringLiteral("classes"), 1, QStringLiteral("Design"));
        put(QStringLiteral("classes"), 2, QStringLiteral("Build"));
        // Activities 1 and 2 are for job 2 and activity 3 for job 3. Activity 1 alone has a class,
        // so class 1 is in use and class 2 is free.
        activity(1, 1, 2, 1);
        activity(2, 1, 2, 0);
        activity(3, 1, 3, 0);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    }
    void TearDown() override {
        EdListResetServices();
        EdListForgetPurgeMarkers();
        CompanyListsFixture::TearDown();
    }
    void activity(int recNum, int employee, int job, int proj) {
        store::ObjectPtr o = main().insert(QStringLiteral("activities"));
        o->setValue(u"recNum", recNum);
        o->setValue(u"employee", employee);
        o->setValue(u"job", job);
        o->setValue(u"proj", proj);
        o->setValue(u"date", QDate(2011, 3, 10 - recNum));
    }
    // The job of each activity as a fresh connection reads it, by record number.
    std::vector<int> jobs() {
        auto other = freshConnection();
        std::vector<int> out;
        for (int r = 1; r <= 3; ++r) {
            FTimeActivityFType a;
            EXPECT_EQ(DBReadRecord(*other, cActivitiesTableID, uint32_t(r), &a, QStringLiteral("recNum")),
                      kReadFound);
            out.push_back(a.job);
        }
        return out;
    }
};

} // namespace

TEST_F(TimeLists, AnEntryATimeActivityUsesCannotBeDeleted) {
    EXPECT_FALSE(TimeEdListItemDeletable(nullptr, kClassesListID, 1, true));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText,
              "This class is used by a time activity and cannot be deleted.");
    EXPECT_TRUE(TimeEdListItemDeletable(nullptr, kClassesListID, 2, true));
    // Name 3 is a job and name 1 an employee, so both uses block deletion. With false as the last
    // argument the refusal is silent, and the alert count stays at 1.
    EXPECT_FALSE(TimeEdListItemDeletable(nullptr, kNamesListID, 3, false));
    EXPECT_FALSE(TimeEdListItemDeletable(nullptr, kNamesListID, 1, false));
    // Lists time data never uses.
    EXPECT_TRUE(TimeEdListItemDeletable(nullptr, kShipListID, 1, true));
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(TimeLists, AMergeMovesEveryActivityOfTheMergedJob) {
    EdListConnection& c = store->utilityConnection();
    c.beginTransaction();
    ASSERT_TRUE(TimeEdListItemMerge(&c, kNamesListID, 2, 3));
    ASSERT_TRUE(c.endTransaction(true));
    EXPECT_EQ(jobs(), (std::vector<int>{3, 3, 3}));
}

TEST_F(TimeLists, AClassMergeCarriesTheClassToTheSurvivor) {
    EdListConnection& c = store->utilityConnection();
    c.beginTransaction();
    // Class 1 merges into class 2, so activity 1 goes from class 1 to 2 while the jobs stay 2, 2,
    // 3.
    ASSERT_TRUE(TimeEdListItemMerge(&c, kClassesListID, 1, 2));
    ASSERT_TRUE(c.endTransaction(true));
    auto other = freshConnection();
    FTimeActivityFType a;
    ASSERT_EQ(DBReadRecord(*other, cActivitiesTableID, 1u, &a, QStringLiteral("recNum")), kReadFound);
    EXPECT_EQ(a.proj, 2);
    EXPECT_EQ(jobs(), (std::vector<int>{2, 2, 3}));
}

TEST_F(TimeLists, TheClassAnActivityUsesSurvivesThePurge) {
    // The hooks go in before the purge runs, because through them time data has its say on which
    // entries are in use.
    TimeRegisterListHooks();
    auto purges = EdListMakePurges();
    purges[kClassesListID].setPurgeList(true);
    ASSERT_TRUE(EdListPurgeLists(&store->utilityConnection(), purges, DateType()));
    auto other = freshConnection();
    const auto stored = [&](int recNum) {
        return CountRecords(*other, QStringLiteral("classes"),
                            store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)}));
    };
    EXPECT_EQ(stored(1), 1);
    EXPECT_EQ(stored(2), 0);
}
