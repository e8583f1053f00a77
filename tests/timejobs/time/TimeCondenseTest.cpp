/*
 * Checks which time activities are removed when a company is condensed up to a cut-off date. A
 * test writes activities, runs the purge directly or through the hook table from TEJShrinkInit,
 * and compares the record numbers that are left. The outcome depends on the worker's payroll
 * record, the billing status and the job's status, so SetUp has to prepare all of these first.
 * Payroll's module is initialised there because the purge asks it for the last timecard paycheck.
 */
#include "../../lists/CompanyListFixture.h"

#include "lists/engine/EdListServices.h"
#include "payroll/editors/PayrollHooks.h"
#include "payroll/items/EmpData.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeCondense.h"

#include <set>

namespace {

DateType day(int d) {
    return DateType(d, 3, 111);
}

class TimeCondense : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        put(QStringLiteral("names"), 3, QStringLiteral("Dana"), {}, 2); // paid from timecards
        put(QStringLiteral("names"), 4, QStringLiteral("Eli"), {}, 2);  // paid otherwise
        put(QStringLiteral("names"), 5, QStringLiteral("Moss"), {}, 1); // a vendor
        put(QStringLiteral("names"), 6, QStringLiteral("Open Job"), {}, 0);
        put(QStringLiteral("names"), 7, QStringLiteral("Closed Job"), {}, 0)->setValue(u"jobStatus", 4);
        // Jobs 20 to 25 at job status 0 to 5.
        for (int status = 0; status < 6; ++status)
            put(QStringLiteral("names"), 20 + status, QStringLiteral("Job %1").arg(status), {}, 0)
                ->setValue(u"jobStatus", status);
        ASSERT_TRUE(main().save());
        // Payroll's module answers the question of the last timecard paycheck.
        TFPInitModule();
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        // The payroll records payroll's own hook reads: Dana paid from timecards up to the 15th, Eli paid
        // otherwise, also up to the 15th.
        TFPEmpType dana;
        // This bit is the only difference between the two payroll records. Both have the same last
        // check date, so any difference in what is kept comes from how the worker is paid.
        dana.taxes = 1u << 4;
        dana.lastCheckDate = day(15);
        ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &dana, 3));
        TFPEmpType eli;
        eli.lastCheckDate = day(15);
        ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &eli, 4));
    }
    void TearDown() override {
        EdListResetServices();
        CompanyListsFixture::TearDown();
    }
    int32_t add(int16_t worker, int16_t job, int d, int16_t status = kTActNotBillable) {
        FTimeActivityFType a;
        a.employee = worker;
        a.job = job;
        a.date = day(d);
        TActSetStatus(a.bits, status);
        return FTimeActWrite(doc->connection(), 0, a);
    }
    // Reads through a fresh connection, so it reports what the purge left in the store. A set is
    // enough, since the order of the survivors does not matter.
    std::set<int32_t> left() {
        std::set<int32_t> out;
        TimeRecordTraverse(
            *freshConnection(),
            [&](store::TFCoreDataAccess&, int32_t recNum, FTimeActivityFType&, void*) {
                out.insert(recNum);
                return int(kTimeVisitGoOn);
            },
            nullptr, false);
        return out;
    }
};

} // namespace

TEST_F(TimeCondense, NothingToCondenseBeforeTheFirstActivity) {
    EXPECT_TRUE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(31)));
    add(3, 6, 10);
    // True means there is nothing to condense. The only activity is on the 10th, so a cut-off on
    // the 9th has nothing to remove, while the 10th itself already counts.
    EXPECT_TRUE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(9)));
    EXPECT_FALSE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(10)));
    std::vector<ShrinkAddonProcs> hooks;
    ASSERT_TRUE(TEJShrinkInit(doc->connection(), hooks));
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].progressSteps, 2);
    EXPECT_TRUE(hooks[0].purge && hooks[0].noTxBeforeDate && hooks[0].targInTossCrit);
}

TEST_F(TimeCondense, ThePurgeKeepsUnpaidTimecardTimeAndUnbilledTimeOfOpenJobs) {
    // Dana's last timecard paycheck was on the 15th: her time of the 10th is paid and goes, that
    // of the 20th is not and stays.
    add(3, 6, 10);
    const int32_t unpaid = add(3, 6, 20);
    add(4, 6, 12);
    add(5, 6, 12);
    // Eli is not paid from timecards, so billing decides. His unbilled time stays for open job 6
    // but goes for closed job 7, and billed time goes even though its job is open.
    const int32_t unbilledOpen = add(4, 6, 13, kTActBillable);
    add(4, 7, 13, kTActBillable);
    add(4, 6, 14, kTActBilled);
    // No name has number 99, and time of a worker who cannot be found is kept.
    const int32_t gone = add(99, 6, 14);
    // Would go like Eli's time of the 12th, but it is dated after the cut-off on the 30th.
    const int32_t afterCutOff = add(4, 6, 31);
    ASSERT_TRUE(TEJShrinkPurgeTimeData(doc->connection(), day(30)));
    EXPECT_EQ(left(), (std::set<int32_t>{unpaid, unbilledOpen, gone, afterCutOff}));
}

TEST_F(TimeCondense, AnEstimateGoesOnlyWithItsClosedJob) {
    Target line;
    line.isEstimate = true;
    line.isSource = true;
    line.name = 7;
    EXPECT_TRUE(TEJShrinkTargInTossCrit(doc->connection(), day(1), line));
    line.name = 6;
    EXPECT_FALSE(TEJShrinkTargInTossCrit(doc->connection(), day(1), line));
    // A line that is not the source does not hold the estimate back, even though job 6 is still
    // open.
    line.isSource = false;
    EXPECT_TRUE(TEJShrinkTargInTossCrit(doc->connection(), day(1), line));
}

TEST_F(TimeCondense, UnbilledTimeGoesOnlyWithAClosedJob) {
    struct Row {
        int16_t jobStatus;
        bool stays;
    };
    // Only status 4 counts as closed. Status 5 keeps its time, so a test for "4 or more" would
    // remove too much.
    const Row rows[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}};
    std::map<int16_t, int32_t> activities;
    // Eli's time is used because no paycheck date holds it back, which leaves the job status as
    // the only thing that varies.
    for (const Row& row : rows)
        activities[row.jobStatus] = add(4, int16_t(20 + row.jobStatus), 12, kTActBillable);
    ASSERT_TRUE(TEJShrinkPurgeTimeData(doc->connection(), day(30)));
    const std::set<int32_t> kept = left();
    for (const Row& row : rows)
        EXPECT_EQ(kept.count(activities[row.jobStatus]) == 1, row.stays) << row.jobStatus;
}

TEST_F(TimeCondense, ACutOffBeforeTheFirstActivityRemovesNothing) {
    const int32_t a = add(4, 6, 10);
    const int32_t b = add(5, 6, 11);
    EXPECT_TRUE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(9)));
    // Finding nothing to remove is a success, not a failure.
    ASSERT_TRUE(TEJShrinkPurgeTimeData(doc->connection(), day(9)));
    EXPECT_EQ(left(), (std::set<int32_t>{a, b}));
}

TEST_F(TimeCondense, AFailedDeleteMakesThePurgeFail) {
    add(4, 6, 10);
    add(4, 6, 11);
    std::vector<ShrinkAddonProcs> hooks;
    ASSERT_TRUE(TEJShrinkInit(doc->connection(), hooks));
    // The table name is taken from the store's model, as the SQL below needs the real table and
    // not the entity's name.
    const QByteArray table = doc->store()->model().entity(QStringLiteral("activities"))->table;
    store::Error e;
    // SQLite runs the trigger before each row is deleted, and RAISE(ABORT) makes that statement
    // fail. This gives a delete error on an otherwise working store.
    ASSERT_TRUE(doc->managedObjectContext()->store().exec("CREATE TRIGGER refuse BEFORE DELETE ON " + table +
                                                              " BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                                          &e))
        << e.description().toStdString();
    EXPECT_FALSE(hooks[0].purge(doc->connection(), day(30)));
    // Both activities survive the failed purge, so it can be run again once the cause is gone.
    EXPECT_EQ(left().size(), 2u);
    ASSERT_TRUE(doc->managedObjectContext()->store().exec("DROP TRIGGER refuse;", &e));
    EXPECT_TRUE(hooks[0].purge(doc->connection(), day(30)));
    EXPECT_TRUE(left().empty());
    // The count is 2 after two runs, so the failed one added nothing to it.
    EXPECT_EQ(TEJShrinkRemovedActivities(doc->connection()), 2);
}
