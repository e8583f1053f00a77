/*
 * Tests how condensing a company treats time records: whether a cut-off date leaves nothing to do,
 * which activities the purge deletes, and when an estimate may go. The fixture stores workers and
 * jobs, then replaces the paycheck lookup with a hook, so the outcome depends only on the
 * activities each test adds.
 */
#include "../lists/CompanyListFixture.h"

#include "lists/EdListServices.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "timejobs/TimeActivityRecords.h"
#include "timejobs/TimeCondense.h"

#include <set>

namespace {

// A day in March 2011, since DateType counts years from 1900.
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
        // Status 4 makes job 7 count as closed; job 6 is left without a status and counts as open.
        put(QStringLiteral("names"), 7, QStringLiteral("Closed Job"), {}, 0)->setValue(u"jobStatus", 4);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        // Only employee 3 has a paycheck made from timecards, dated 15 March. No value means the
        // worker is not paid that way, so payment never holds back that worker's time.
        TimeCondenseHooks().lastTimecardPaycheck = [](int16_t employee) -> std::optional<DateType> {
            if (employee == 3)
                return day(15);
            return std::nullopt;
        };
    }
    void TearDown() override {
        // The hooks are shared by the whole process and would reach into later tests.
        TimeCondenseHooks() = {};
        EdListResetServices();
        CompanyListsFixture::TearDown();
    }
    int32_t add(int16_t worker, int16_t job, int d, int16_t status = kTActNotBillable) {
        FTimeActivityFType a;
        a.employee = worker;
        a.job = job;
        a.date = day(d);
        TActSetStatus(a.bits, status);
        // Record number 0 asks for a new record; the number it was given comes back.
        return FTimeActWrite(doc->connection(), 0, a);
    }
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

// The cut-off day itself counts: with one activity on the 10th, the 9th leaves nothing to condense
// but the 10th does.
TEST_F(TimeCondense, NothingToCondenseBeforeTheFirstActivity) {
    EXPECT_TRUE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(31)));
    add(3, 6, 10);
    EXPECT_TRUE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(9)));
    EXPECT_FALSE(TEJShrinkNoTxBeforeDate(doc->connection(), DateType(), day(10)));
    std::vector<ShrinkAddonProcs> hooks;
    ASSERT_TRUE(TEJShrinkInit(doc->connection(), hooks));
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].progressSteps, 2);
    EXPECT_TRUE(hooks[0].purge && hooks[0].noTxBeforeDate && hooks[0].targInTossCrit);
}

// Employee 3's time of the 10th is covered by the paycheck of the 15th and goes; that of the 20th
// stays. Billable time stays for open job 6 and goes for closed job 7, and billed time goes.
// Worker 99 is not among the names set up here, and that record is kept.
TEST_F(TimeCondense, ThePurgeKeepsUnpaidTimecardTimeAndUnbilledTimeOfOpenJobs) {
    add(3, 6, 10);
    const int32_t unpaid = add(3, 6, 20);
    add(4, 6, 12);
    add(5, 6, 12);
    const int32_t unbilledOpen = add(4, 6, 13, kTActBillable);
    add(4, 7, 13, kTActBillable);
    add(4, 6, 14, kTActBilled);
    const int32_t gone = add(99, 6, 14);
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
    // Only the source line is held back by its job: the same open job 6 no longer stops a line
    // that is not the source.
    line.isSource = false;
    EXPECT_TRUE(TEJShrinkTargInTossCrit(doc->connection(), day(1), line));
}
