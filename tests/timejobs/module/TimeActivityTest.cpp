/*
 * Checks time activities from the record functions up to the live list built on them. Records are
 * mostly written through the document's main connection and read back through a fresh one, which
 * shows what reached the store. The list tests fill a TActList from a TActCriteria and compare the
 * record numbers in list order, or collect the messages its client callback receives. SetUp has to
 * save the names before it makes the name lists, which the worker and job criteria and the sort
 * orders are tested with.
 */
#include "../../lists/CompanyListFixture.h"

#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"
#include "timejobs/module/TEJCompany.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <tuple>

namespace {

using txntest::Qty;

// Only the day varies, so a larger argument up to 31 is a later date.
DateType day(int d) {
    return DateType(d, 3, 111);
}

class TimeActivities : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        // The last argument is the kind of name: 2 an employee, 1 a vendor, 0 a job. By name the
        // order is Acme 4, Birch 6, Moss 5, Zed 3, which differs from the order of the numbers, so
        // a sort by number cannot pass for a sort by name.
        put(QStringLiteral("names"), 3, QStringLiteral("Zed"), {}, 2);
        put(QStringLiteral("names"), 4, QStringLiteral("Acme"), {}, 0);
        put(QStringLiteral("names"), 5, QStringLiteral("Moss"), {}, 1);
        put(QStringLiteral("names"), 6, QStringLiteral("Birch"), {}, 0);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    }
    void TearDown() override {
        // The list services were made from this document's store, so they are reset before the
        // base class takes its own setup apart.
        EdListResetServices();
        CompanyListsFixture::TearDown();
    }
    // A not-billable activity written through the main connection.
    int32_t add(int16_t employee, int16_t job, DateType date, int hours = 1, int16_t status = 0) {
        FTimeActivityFType a;
        a.employee = employee;
        a.job = job;
        a.date = date;
        a.duration = Qty(hours);
        // The status shares its word with other bits, so it goes in through the setter and not by
        // assignment.
        TActSetStatus(a.bits, status);
        // Record number 0 asks for a new record; the number it was given is returned.
        return FTimeActWrite(doc->connection(), 0, a);
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<int32_t> recNums(TActList& list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list[i].activity.recNum);
        return out;
    }
};

} // namespace

TEST_F(TimeActivities, AWrittenActivityReadsBackAndASecondWriteUpdatesIt) {
    FTimeActivityFType a;
    a.employee = 3;
    a.job = 4;
    a.date = day(10);
    a.duration = Qty(2);
    a.actNote = QStringLiteral("Framing");
    const int32_t recNum = FTimeActWrite(doc->connection(), 0, a);
    ASSERT_NE(recNum, 0);
    // The write also stores the new number in the caller's record. The second write passes that
    // number back, and this is what makes it an update.
    EXPECT_EQ(a.recNum, recNum);
    a.actNote = QStringLiteral("Framing, day two");
    ASSERT_EQ(FTimeActWrite(doc->connection(), a.recNum, a), recNum);

    // Another connection does not share the writer's objects, so the values below come from the
    // store. A count of 1 shows that the second write added no row.
    auto other = freshConnection();
    EXPECT_EQ(CountRecords(*other, cActivitiesTableID, store::Predicate()), 1);
    FTimeActivityFType read;
    ASSERT_TRUE(FTimeActRead(*other, day(10), recNum, read));
    EXPECT_EQ(read.actNote, "Framing, day two");
    EXPECT_EQ(read.job, 4);
    EXPECT_EQ(BalCompare(read.duration, Qty(2)), 0);
    EXPECT_TRUE(TEJDataHasTimeCards());
}

TEST_F(TimeActivities, OnlyAnEditConnectionReadsByRecordNumberAlone) {
    const int32_t recNum = add(3, 4, day(10));
    FTimeActivityFType read;
    read.actNote = QStringLiteral("untouched");
    // The activity is dated the 10th, so a request for the 11th fails here although the number is
    // right. A failed read leaves the caller's record as it was.
    EXPECT_FALSE(FTimeActRead(*freshConnection(), day(11), recNum, read));
    EXPECT_EQ(read.actNote, "untouched");
    auto edit = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(FTimeActRead(*edit, day(11), recNum, read));
    // The date comes from the stored record, not from the date asked for.
    EXPECT_EQ(read.date, day(10));
}

TEST_F(TimeActivities, DeletingRemovesTheActivityFromTheStore) {
    const int32_t recNum = add(3, 4, day(10));
    // Differs from the first activity only in its date, so the count of 1 at the end shows that
    // the delete took just the record it was given.
    add(3, 4, day(11));
    ASSERT_TRUE(FTimeActDelete(doc->connection(), day(10), recNum));
    FTimeActivityFType read;
    EXPECT_FALSE(FTimeActRead(*freshConnection(), day(10), recNum, read));
    EXPECT_EQ(CountRecords(*freshConnection(), cActivitiesTableID, store::Predicate()), 1);
}

TEST_F(TimeActivities, TheWalkGoesByDateThenRecordNumberAndStopsWhenTheVisitorDoes) {
    // Written first but dated last: a walk in the order of writing would report it at the front.
    const int32_t late = add(3, 4, day(12));
    const int32_t first = add(3, 4, day(10));
    const int32_t second = add(3, 6, day(10));
    std::vector<int32_t> seen;
    const auto collect = [&](store::TFCoreDataAccess&, int32_t recNum, FTimeActivityFType& a, void*) {
        EXPECT_EQ(a.recNum, recNum);
        seen.push_back(recNum);
        // The cast makes the lambda return a plain int instead of the enumerator's own type.
        return int(kTimeVisitGoOn);
    };
    EXPECT_EQ(TimeRecordTraverse(doc->connection(), collect, nullptr, false), kTimeVisitAllVisited);
    EXPECT_EQ(seen, (std::vector<int32_t>{first, second, late}));
    seen.clear();
    const auto stop = [&](store::TFCoreDataAccess&, int32_t recNum, FTimeActivityFType&, void*) {
        seen.push_back(recNum);
        return int(kTimeVisitStop);
    };
    // The result tells a walk ended by its visitor from one that reached the end. The record at
    // which the visitor stops has already been seen, hence the one entry below.
    EXPECT_EQ(TimeRecordTraverse(doc->connection(), stop, nullptr, false), kTimeVisitStop);
    EXPECT_EQ(seen.size(), 1u);
}

// What another program or an old file left in the activities is read as it stands: a duration that is no
// amount reads as none, references to names and items that are gone stay, status 3 is not billable.
TEST_F(TimeActivities, StoredValuesThatMakeNoSenseReadSafely) {
    struct Row {
        const char* what;
        QString duration;
        int employee, item, bits;
        bool emptyDuration;
    };
    // The status sits one bit up in bits: 2 holds status 1, which is billable, and 6 holds status
    // 3, which is not.
    const Row rows[] = {
        {"a duration that is no amount", QStringLiteral("abc"), 3, 0, 0, true},
        {"a duration with trailing text", QStringLiteral("2.5 hours"), 3, 0, 0, true},
        {"an empty duration", QString(), 3, 0, 0, true},
        {"a name and an item that are gone", QStringLiteral("1.00000"), 999, 777, 2, false},
        {"status 3", QStringLiteral("1.00000"), 3, 0, 6, false},
    };
    // Both loops increment before use, so the rows become records 101 to 105. The reading loop has
    // to start from 100 again to meet the same rows in the same order.
    int recNum = 100;
    for (const Row& row : rows) {
        store::ObjectPtr o = main().insert(QStringLiteral("activities"));
        o->setValue(u"recNum", ++recNum);
        o->setValue(u"date", day(5).ToNormalizedNSDate());
        o->setValue(u"duration", row.duration);
        o->setValue(u"employee", row.employee);
        o->setValue(u"item", row.item);
        o->setValue(u"bits", row.bits);
    }
    // Written past the store's own checks, as a damaged file would hold them.
    ASSERT_TRUE(main().save());
    recNum = 100;
    for (const Row& row : rows) {
        FTimeActivityFType a;
        ASSERT_TRUE(FTimeActRead(*freshConnection(), day(5), ++recNum, a)) << row.what;
        // Text after a number spoils the whole amount: "2.5 hours" reads as none and not as 2.5.
        EXPECT_EQ(a.duration.IsEmpty(), row.emptyDuration) << row.what;
        EXPECT_EQ(a.employee, row.employee) << row.what;
        EXPECT_EQ(a.item, row.item) << row.what;
        EXPECT_EQ(TActIsBillable(a.bits), row.bits == 2) << row.what;
    }
    int walked = 0;
    TimeRecordTraverse(
        doc->connection(),
        [&](store::TFCoreDataAccess&, int32_t, FTimeActivityFType&, void*) {
            ++walked;
            return int(kTimeVisitGoOn);
        },
        nullptr, false);
    // No damaged row is skipped and none ends the walk: five rows, five visits.
    EXPECT_EQ(walked, 5);
}

// The lists read the activities' columns straight from their rows: each must come out as the record
// reader gives it, damaged values, missing notes and unsaved changes included.
TEST_F(TimeActivities, ListsReadEachActivityAsTheRecordReaderDoes) {
    // QVariant lets a row leave a column null, which a QString field could not tell from an empty
    // text. "no note" and "no duration" depend on this.
    struct Row {
        const char* what;
        QVariant duration, note, date;
        int job, employee, item, pItem, proj, bits;
    };
    const Row rows[] = {
        {"plain", QStringLiteral("1.50"), QStringLiteral("Framing"), day(5).ToNormalizedNSDate(), 4, 3, 1, 2,
         1, 2},
        {"five decimals", QStringLiteral("0.33333"), QString(), day(6).ToNormalizedNSDate(), 6, 5, 0, 0, 0,
         4},
        {"no note", QStringLiteral("8"), QVariant(), day(7).ToNormalizedNSDate(), 0, 0, 0, 0, 0, 0x106},
        {"no amount", QStringLiteral("abc"), QStringLiteral("x"), day(8).ToNormalizedNSDate(), 999, 777, 5, 0,
         0, 6},
        {"no duration", QVariant(), QStringLiteral("y"), day(9).ToNormalizedNSDate(), 4, 3, 0, 0, 0, 0},
        {"negative", QStringLiteral("-2.25"), QStringLiteral("z"), day(9).ToNormalizedNSDate(), 4, 3, 0, 0, 3,
         2},
    };
    // The rows become records 201 to 206, and "plain", the first, is the one changed below.
    int recNum = 200;
    for (const Row& row : rows) {
        store::ObjectPtr o = main().insert(QStringLiteral("activities"));
        o->setValue(u"recNum", ++recNum);
        o->setValue(u"date", row.date);
        o->setValue(u"duration", row.duration);
        o->setValue(u"actNote", row.note);
        o->setValue(u"job", row.job);
        o->setValue(u"employee", row.employee);
        o->setValue(u"item", row.item);
        o->setValue(u"pItem", row.pItem);
        o->setValue(u"proj", row.proj);
        o->setValue(u"bits", row.bits);
    }
    ASSERT_TRUE(main().save());
    // An unsaved change is read from the values the context holds.
    const std::vector<store::ObjectPtr> first = main().fetch(store::FetchRequest(
        cActivitiesTableID, store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(201)})));
    ASSERT_EQ(first.size(), 1u);
    // Not saved from here on: the store still holds 1.50 and "Framing" while the context holds 3
    // and "Changed". A list that read only the stored rows would return the old values.
    first[0]->setValue(u"duration", QStringLiteral("3"));
    first[0]->setValue(u"actNote", QStringLiteral("Changed"));
    // This activity exists only in the context. Its note, employee, items and bits are never set,
    // so both readers must also agree on what an unset column gives.
    store::ObjectPtr pending = main().insert(QStringLiteral("activities"));
    pending->setValue(u"recNum", 300);
    pending->setValue(u"date", day(10).ToNormalizedNSDate());
    pending->setValue(u"duration", QStringLiteral("4.75"));
    pending->setValue(u"job", 6);

    for (const TActListKind kind : {kTActListVirtual, kTActListQuiet}) {
        std::vector<FTimeActivityFType> seen;
        const auto collect = [&](TActList&, TActListMessage, const TActListUpdateEntry* now,
                                 const TActListUpdateEntry*) {
            // Copies each entry as it is reported, because entries of the virtual kind are not
            // read by index in this test.
            seen.push_back(now->activity);
            return 0;
        };
        TActList list(&doc->connection());
        ASSERT_TRUE(list.Create(TActCriteria(), collect, kind, 1, 0, 0));
        // The quiet kind reports nothing during the fill, so its entries are fetched from the list
        // itself.
        if (kind == kTActListQuiet)
            for (int32_t i = 0; i < list.count(); ++i)
                seen.push_back(list[i].activity);
        // Six saved rows and the pending one make 7. It is an ASSERT because the comparisons below
        // would pass on an empty vector without checking anything.
        ASSERT_EQ(seen.size(), std::size(rows) + 1) << kind;
        for (const FTimeActivityFType& a : seen) {
            FTimeActivityFType want;
            // Reads through the list's own connection, since a fresh one would not hold the
            // unsaved changes.
            ASSERT_TRUE(FTimeActRead(doc->connection(), a.date, a.recNum, want)) << a.recNum;
            EXPECT_EQ(a.bits, want.bits) << a.recNum;
            EXPECT_EQ(a.date, want.date) << a.recNum;
            EXPECT_EQ(BalCompare(a.duration, want.duration), 0) << a.recNum;
            // Having no duration is checked apart from the amount, as the "abc" and null rows must
            // read as none and not merely compare alike.
            EXPECT_EQ(a.duration.IsEmpty(), want.duration.IsEmpty()) << a.recNum;
            EXPECT_EQ(std::tie(a.job, a.employee, a.item, a.pItem, a.proj),
                      std::tie(want.job, want.employee, want.item, want.pItem, want.proj))
                << a.recNum;
            EXPECT_EQ(a.actNote, want.actNote) << a.recNum;
            // A null and an empty QString compare equal, so the line above cannot tell a missing
            // note from an empty one.
            EXPECT_EQ(a.actNote.isNull(), want.actNote.isNull()) << a.recNum;
            // Guards against both readers agreeing on the old text.
            if (a.recNum == 201) {
                EXPECT_EQ(a.actNote, "Changed");
            }
        }
    }
}

TEST(TimeActivityStatus, StatusThreeCountsAsNotBillableAndSettingKeepsOtherBits) {
    // Status 3 occupies 0x6, and 0x100 is a bit outside the status. Setting billed, status 2, must
    // clear 0x2, keep 0x4 and leave 0x100 alone, so 0x106 becomes 0x104.
    uint32_t bits = 0x6 | 0x100;
    EXPECT_EQ(TActStatus(bits), 3);
    EXPECT_FALSE(TActIsBillable(bits));
    TActSetStatus(bits, kTActBilled);
    EXPECT_EQ(bits, 0x104u);
    // Billed time still counts as billable, so code that wants unbilled time has to test both.
    EXPECT_TRUE(TActIsBillable(bits) && TActIsBilled(bits));
}

// ---- The live list ----

TEST_F(TimeActivities, FreshCriteriaSelectEveryActivityAndTheRangeIncludesBothEnds) {
    EXPECT_EQ(TActCriteria().startDate, LowDate());
    EXPECT_EQ(TActCriteria().endDate, HighDate());
    add(3, 4, day(1));
    add(3, 4, day(15));
    add(3, 4, day(31));
    TActList all(&doc->connection());
    ASSERT_TRUE(all.Create(*TActCritNew(), nullptr, kTActListQuiet, 1, 0, 0));
    EXPECT_EQ(all.count(), 3);

    TActCriteria crit;
    crit.startDate = day(1);
    // The 1st and the 15th lie exactly on the two ends and are both counted; the 31st falls
    // outside.
    crit.endDate = day(15);
    TActList range(&doc->connection());
    ASSERT_TRUE(range.Create(crit, nullptr, kTActListQuiet, 1, 0, 0));
    EXPECT_EQ(range.count(), 2);
}

TEST_F(TimeActivities, CriteriaTestsOfStatusDurationAndWorker) {
    // Each of these four has its own status and duration, so a case can be traced to its records
    // by either. They are dated in the order of writing, which is the order an unsorted list
    // returns them in.
    const int32_t none = add(3, 4, day(1), 1, 0);
    const int32_t billable = add(3, 4, day(2), 2, 1);
    const int32_t billed = add(5, 4, day(3), 3, 2);
    const int32_t three = add(5, 6, day(4), 4, 3);
    // Has neither worker nor job, so it passes only those tests that ask nothing of them or ask
    // for a blank.
    FTimeActivityFType noWorker;
    noWorker.date = day(5);
    noWorker.duration = Qty(1);
    const int32_t anonymous = FTimeActWrite(doc->connection(), 0, noWorker);
    const std::vector<int32_t> everything{none, billable, billed, three, anonymous};

    struct Case {
        const char* what;
        std::function<void(TActCriteria&)> set;
        std::vector<int32_t> expected;
    };
    // The status selector is one above the stored status: 1 picks status 0, 2 picks 1 and 3 picks
    // 2, while 0 and the unknown 7 pick everything. Status 3 is therefore found by none of the
    // selectors 1 to 3, although it counts as not billable elsewhere.
    const std::vector<Case> cases{
        {"status any", [](TActCriteria& c) { c.billingStatus = 0; }, everything},
        {"not billable", [](TActCriteria& c) { c.billingStatus = 1; }, {none, anonymous}},
        {"billable", [](TActCriteria& c) { c.billingStatus = 2; }, {billable}},
        {"billed", [](TActCriteria& c) { c.billingStatus = 3; }, {billed}},
        {"other selector", [](TActCriteria& c) { c.billingStatus = 7; }, everything},
        {"shorter than 2",
         [](TActCriteria& c) {
             // The comparison is coded 1 for shorter, 2 for equal and 3 for longer. The activity
             // of exactly 2 hours is found only by the middle one.
             c.durationComparison = 1;
             c.durationAmount = Qty(2);
         },
         {none, anonymous}},
        {"equal to 2",
         [](TActCriteria& c) {
             c.durationComparison = 2;
             c.durationAmount = Qty(2);
         },
         {billable}},
        {"longer than 2",
         [](TActCriteria& c) {
             c.durationComparison = 3;
             c.durationAmount = Qty(2);
         },
         {billed, three}},
        {"employees only", [](TActCriteria& c) { c.workerCrit.types = 3; }, {none, billable}},
        {"vendors only", [](TActCriteria& c) { c.workerCrit.types = 2; }, {billed, three}},
        {"single worker ignores the type",
         [](TActCriteria& c) {
             // The type selector too is one above the stored kind: 3 means employees, 2 vendors.
             // Worker 5 is a vendor, so an applied type test would leave nothing; both his
             // activities are expected because naming one worker overrides it.
             c.workerCrit.crit = 5;
             c.workerCrit.types = 3;
         },
         {billed, three}},
        {"job Birch", [](TActCriteria& c) { c.jobCrit.crit = 6; }, {three}},
        {"no job only", [](TActCriteria& c) { c.jobCrit.blankOnly = 1; }, {anonymous}},
    };
    for (const Case& k : cases) {
        // New criteria for each case, so that no setting carries over from the case before.
        TActCriteria crit;
        k.set(crit);
        TActList list(&doc->connection());
        ASSERT_TRUE(list.Create(crit, nullptr, kTActListQuiet, 1, 0, 0));
        EXPECT_EQ(recNums(list), k.expected) << k.what;
    }
}

TEST_F(TimeActivities, TheClientHearsTheFillByKindAndLaterChanges) {
    // Written before the other activity but dated after it, so the indexes heard below show that
    // the fill goes by date.
    const int32_t b = add(3, 4, day(2));
    const int32_t a = add(3, 4, day(1));
    std::vector<std::tuple<int, int32_t, int32_t>> heard; // message, index, record number
    const auto client = [&](TActList&, TActListMessage m, const TActListUpdateEntry* now,
                            const TActListUpdateEntry* old) {
        // A message without a new entry is recorded from the old one. The -2 and 0 below stand for
        // a message that has neither.
        const TActListUpdateEntry* e = now ? now : old;
        heard.emplace_back(int(m), e ? e->index : -2, e ? e->activity.recNum : 0);
        return 0;
    };
    TActCriteria crit;
    // An end on the 20th lets a change of date alone move an activity out of the selection.
    crit.endDate = day(20);
    {
        TActList quiet(&doc->connection());
        ASSERT_TRUE(quiet.Create(crit, client, kTActListQuiet, 1, 0, 0));
        EXPECT_TRUE(heard.empty());
    }
    TActList list(&doc->connection());
    ASSERT_TRUE(list.Create(crit, client, kTActListReported, 1, 0, 0));
    EXPECT_EQ(heard, (std::vector<std::tuple<int, int32_t, int32_t>>{{0, 0, a}, {0, 1, b}}));
    // The fill arrives in date order, yet the list does not call itself sorted until Sort has run.
    EXPECT_FALSE(list.isSorted());

    heard.clear();
    FTimeActivityFType moved = list[0].activity;
    // From the 1st to the 3rd the activity passes the one on the 2nd, so it is reported as message
    // 3 at its new index 1.
    moved.date = day(3);
    EXPECT_TRUE(list.NotifyFTActWritten(moved, a));
    FTimeActivityFType outside = moved;
    // The 25th lies past the end date, so this change is heard as a removal, message 2, from index
    // 1.
    outside.date = day(25);
    EXPECT_TRUE(list.NotifyFTActWritten(outside, a));
    FTimeActivityFType stranger = outside;
    // Neither in the list nor within the dates: the call still returns true, and the client hears
    // nothing.
    EXPECT_TRUE(list.NotifyFTActWritten(stranger, 999));
    FTimeActivityFType fresh = moved;
    fresh.date = day(1);
    // Unknown to the list but within the dates, so a written activity can also come in as an
    // addition, message 1. Its date puts it at index 0, ahead of the one on the 2nd.
    EXPECT_TRUE(list.NotifyFTActWritten(fresh, 998));
    list.NotifyFTActDeleted(day(2), b);
    EXPECT_EQ(heard,
              (std::vector<std::tuple<int, int32_t, int32_t>>{{3, 1, a}, {2, 1, a}, {1, 0, 998}, {2, 1, b}}));
    EXPECT_EQ(recNums(list), (std::vector<int32_t>{998}));

    heard.clear();
    list.lockUpdates();
    // While updates are locked the client is not told of the deletion. The refresh below lifts the
    // lock itself, without a separate unlock.
    list.NotifyFTActDeleted(day(1), 998);
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(list.RefreshWithNewCriteria(crit));
    EXPECT_FALSE(list.isUpdateLocked());
}

TEST_F(TimeActivities, ARefusingClientStopsTheFill) {
    add(3, 4, day(1));
    add(3, 4, day(2));
    TActList list(&doc->connection());
    EXPECT_FALSE(list.Create(
        TActCriteria(),
        [](TActList&, TActListMessage, const TActListUpdateEntry*, const TActListUpdateEntry*) { return 1; },
        kTActListReported, 1, 0, 0));
    // The refused entry stays in the list: the first report returns 1, the fill ends there, and
    // the second activity is never added.
    EXPECT_EQ(list.count(), 1);
}

TEST_F(TimeActivities, OrdersSortByFullNamesThenDates) {
    const int32_t zedAcme = add(3, 4, day(2));
    const int32_t mossBirch = add(5, 6, day(1));
    const int32_t zedBirch = add(3, 6, day(3));
    const int32_t mossAcme = add(5, 4, day(4));
    TActList list(&doc->connection());
    ASSERT_TRUE(list.Create(TActCriteria(), nullptr, kTActListQuiet, 1, 0, 0));
    // Order 1 goes by date, 2 by job and date, 3 by worker and date, 6 by worker and job, 10 by
    // job and worker. In order 2, for example, Acme comes before Birch, and within Acme the 2nd
    // comes before the 4th.
    const std::vector<std::pair<int16_t, std::vector<int32_t>>> orders{
        {1, {mossBirch, zedAcme, zedBirch, mossAcme}},  {2, {zedAcme, mossAcme, mossBirch, zedBirch}},
        {3, {mossBirch, mossAcme, zedAcme, zedBirch}},  {6, {mossAcme, mossBirch, zedAcme, zedBirch}},
        {10, {mossAcme, zedAcme, mossBirch, zedBirch}},
    };
    for (const auto& [order, expected] : orders) {
        list.Sort(order);
        EXPECT_TRUE(list.isSorted());
        EXPECT_EQ(recNums(list), expected) << order;
    }
    // Orders outside 1-18 leave the entries where they are.
    for (int16_t order : {int16_t(0), int16_t(19)}) {
        list.Sort(order);
        // This is what order 10, the last one in the table, left behind; adding a row after it
        // would change the expectation here.
        EXPECT_EQ(recNums(list), (std::vector<int32_t>{mossAcme, zedAcme, mossBirch, zedBirch}));
    }
}

TEST_F(TimeActivities, TimesheetOrderIgnoresWorkerAndDate) {
    FTimeActivityFType a;
    a.employee = 3;
    a.job = 4;
    a.date = day(1);
    FTimeActivityFType b = a;
    b.employee = 5;
    b.date = day(9);
    // The two differ in worker and date and still compare equal, so activities of one timesheet
    // line can be matched across days.
    EXPECT_EQ(TActCompareForTimesheet(a, b), 0);
    b.actNote = QStringLiteral("x");
    // The note does count, and an activity without one comes first.
    EXPECT_LT(TActCompareForTimesheet(a, b), 0);
}

TEST_F(TimeActivities, SlotsAreAPowerOfTwoAtLeastTheRecord) {
    TActList small(&doc->connection());
    ASSERT_TRUE(small.Create(TActCriteria(), nullptr, kTActListQuiet, 1, 0, 0));
    EXPECT_EQ(small.slotSize(), int32_t(std::bit_ceil(uint32_t(TActRecordSize()))));
    TActList big(&doc->connection());
    ASSERT_TRUE(big.Create(TActCriteria(), nullptr, kTActListQuiet, 1, 200, 0));
    // The 200 passed to Create is no power of two, so the slot grows to 256, the next one.
    EXPECT_EQ(big.slotSize(), 256);
}
