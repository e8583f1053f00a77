/*
 * Exercises the report registries, the standard tables that fill them, the map from report names
 * to numbers, the teardown of a report record and the string store. The registry tests share one
 * process-wide set of lists, so their fixture empties it first and afterwards loads the standard
 * rows again for whatever runs next. The record and string store tests work on objects they create
 * themselves.
 */
#include "reports/engine/ReportDef.h"
#include "core/base/AlertService.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportLines.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RptRegistriesReset(); }
    // The reset has to come before the refill: a test may have registered rows from its own stack,
    // and those addresses are dead by now.
    void TearDown() override {
        RptRegistriesReset();
        ReportInitMod();
    }
};

// Slots are indexed by report number, so adding 200 to an empty list makes 201 slots, 0 to 200,
// and the untouched ones read as null.
TEST_F(RegistryTest, GrowsToTheKeyAndTheLaterEntryWins) {
    CreateReportFuncs first, second;
    first.reportID = second.reportID = 200;
    RptListAdd(&first);
    EXPECT_EQ(RptListSize(), 201u);
    // The getter hands back the very address that was added, whatever its name suggests, so a
    // registered row must outlive its registration.
    EXPECT_EQ(RptListGetCopy(200), &first);
    EXPECT_EQ(RptListGetCopy(150), nullptr);
    // Numbers past the end or below zero give null instead of reading outside the list.
    EXPECT_EQ(RptListGetCopy(5000), nullptr);
    EXPECT_EQ(RptListGetCopy(-1), nullptr);
    RptListAdd(&second);
    EXPECT_EQ(RptListGetCopy(200), &second);
    EXPECT_EQ(RptListSize(), 201u);

    AxisFuncType axis;
    axis.axisKind = 12;
    RptAxisListAdd(&axis);
    EXPECT_EQ(RptAxisListSize(), 13u);
    EXPECT_EQ(RptAxisListGetCopy(12), &axis);
    EXPECT_EQ(RptAxisListGetCopy(11), nullptr);
}

TEST_F(RegistryTest, TablesHoldTheirRowsAndRegistrationKeepsThem) {
    std::vector<int16_t> kinds;
    for (const CreateReportFuncs* row = RptStdReportTable(); row->reportID != kRptTableEnd; ++row)
        kinds.push_back(row->reportID);
    EXPECT_EQ(kinds.size(), 139u);
    // A set as large as the vector proves that no number occurs twice.
    EXPECT_EQ(std::set<int16_t>(kinds.begin(), kinds.end()).size(), 139u);
    EXPECT_EQ(kinds.front(), 0);
    EXPECT_EQ(kinds[kinds.size() - 2], 232);
    EXPECT_EQ(kinds.back(), 233);

    size_t axes = 0;
    // Kind 0 is a real axis, so the end row is recognised by kind 0 together with a missing create
    // function.
    for (const AxisFuncType* row = RptStdAxisTable(); row->axisKind != 0 || row->create; ++row)
        ++axes;
    EXPECT_EQ(axes, 69u);
    size_t classes = 0;
    for (const ReportCallBackFunc* row = RptCallBackTable(); row->reportClass != kRptCallBackTableEnd; ++row)
        ++classes;
    EXPECT_EQ(classes, 14u);

    ReportInitMod();
    for (const CreateReportFuncs* row = RptStdReportTable(); row->reportID != kRptTableEnd; ++row) {
        const int16_t id = row->reportID;
        // The list reports register their own rows over the table's.
        if (ListReportKindOf(id))
            EXPECT_TRUE(RptListGetCopy(id) && RptListGetCopy(id)->create && RptListGetCopy(id)->filterDialog)
                << id;
        else
            EXPECT_EQ(RptListGetCopy(id), row->create ? row : nullptr) << id;
        // Row 217, for instance, must carry class 304 and row 253 class 364; numbers outside both
        // ranges carry 0.
        const int16_t expectedClass = (id >= 213 && id <= 228) ? 304 : (id >= 250 && id <= 253) ? 364 : 0;
        EXPECT_EQ(row->classCode, expectedClass) << id;
    }
    for (const AxisFuncType* row = RptStdAxisTable(); row->axisKind != 0 || row->create; ++row) {
        // The list reports register their own row for this axis, so it is checked apart, after the
        // loop.
        if (row->axisKind != kListReportAxis) {
            EXPECT_EQ(RptAxisListGetCopy(row->axisKind), row->create ? row : nullptr) << row->axisKind;
        }
    }
    EXPECT_EQ(RptAxisListGetCopy(kListReportAxis)->create, CreateListReportAxis);
    for (int16_t kind = 0; kind <= 8; ++kind)
        EXPECT_NE(RptAxisListGetCopy(kind), nullptr) << kind;
    for (const ReportCallBackFunc* row = RptCallBackTable(); row->reportClass != kRptCallBackTableEnd;
         ++row) {
        if (row->reportClass != kListReportClass) {
            EXPECT_EQ(RptCallBackListGetCopy(int16_t(row->reportClass)), row);
        }
    }
    EXPECT_EQ(RptCallBackListGetCopy(kListReportClass)->proc, ListReportEdListRptProc);
    EXPECT_EQ(RptCallBackListGetCopy(0)->treeKind, 1u);
    EXPECT_EQ(RptCallBackListGetCopy(8)->treeKind, 4u);
}

TEST(ReportIDsTest, NamesIncludeTheGraphKinds) {
    const QVariantMap& ids = reportIDs();
    EXPECT_EQ(ids.size(), 115); // the 109 names of the descriptions and the six graph kinds
    // Comparing addresses makes sure that both calls refer to one map and not to two equal ones.
    EXPECT_EQ(&ids, &reportIDs());
    const struct {
        const char* name;
        int id;
    } rows[] = {
        {"STDREP_PANDL_STD", 0},
        {"STDREP_LIST_EMPLOYEE_PHONE", 217},
        {"STDREP_GRAPHINCEXPBYJOB", 33},
        {"STDREP_GRAPHINCEXPBYCLASS", 34},
        {"STDREP_GRAPHSALESBYCUST", 35},
        {"STDREP_GRAPHSALESBYREP", 36},
        {"STDREP_GRAPHBUDGETBYJOB", 37},
        {"STDREP_GRAPHBUDGETBYCLASS", 38},
        {"STDREP_MILEAGE_BY_JOB_DETAIL", 253},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ids.value(QString::fromLatin1(row.name)).toInt(), row.id) << row.name;
    // A known name gives its number, an unknown one gives -1, and a number passes through
    // unchanged.
    EXPECT_EQ(ReportIDOfDescription(QStringLiteral("STDREP_GRAPHSALESBYREP")), 36);
    EXPECT_EQ(ReportIDOfDescription(QStringLiteral("STDREP_NONE")), -1);
    EXPECT_EQ(ReportIDOfDescription(5), 5);
}

TEST(ReportRecordTest, TearsDownOnceAndSendsOnlyToAClient) {
    int destroying = 0;
    auto* report = new ReportDefType;
    EXPECT_FALSE(RptSetCallback(report, {}));
    RptSendMessage(report, kRptMsgRegenDone, 0, 0); // no client: nothing
    RptSetCallback(report, [&](ReportDefType*, int16_t message, long, long) {
        if (message == kRptMsgDestroying)
            ++destroying;
    });
    EXPECT_FALSE(RptSetCallback(nullptr, {}));
    RptMgrAllocReportEssentials(report);
    // Teardown frees the tree but not the record, which the test still reads and deletes itself.
    // Neither the later RptTrash nor the delete may send the destroying message a second time.
    report->Teardown(); // the window closed
    EXPECT_TRUE(report->destroyed);
    EXPECT_FALSE(report->tree);
    RptTrash(report); // already torn down: nothing
    EXPECT_EQ(destroying, 1);
    delete report;
    EXPECT_EQ(destroying, 1);
    RptTrash(nullptr);
}

TEST(StringBucketTest, IdsGrowthAndBadIds) {
    StringBucket store;
    uint16_t bucket = 0;
    EXPECT_EQ(store.AddString(&bucket, "Sales"), 0x10000001u);
    EXPECT_EQ(bucket, 1);
    // The low bits of an ID hold a byte offset. "Sales" starts at 1 and fills bytes 1 to 6 with
    // its terminator; the next text starts at 8, so one byte lies between them.
    const StringBucketStrID second = store.AddString(&bucket, QStringLiteral("Costs"));
    EXPECT_EQ(second, 0x10000008u);
    EXPECT_STREQ(store.Get(second), "Costs");
    EXPECT_EQ(store.GetNSString(StringBucket::kNullStrID), QString(""));
    // An offset of 0 means null even when the high bits are set, which fits with the first text
    // starting at 1.
    EXPECT_TRUE(StringBucket::StrIDIsNull(0x20000000u));

    uint16_t big = 0;
    const std::string text(1100, 'x');
    store.AddString(&big, text.c_str());
    // Passing bucket number 0 asks for a new bucket, which becomes 2 because 1 is taken. The 1100
    // characters do not fit in 1024 bytes, and the allocation comes out at 1536, three times 512.
    EXPECT_EQ(big, 2);
    EXPECT_EQ(store.bucket(2)->totAlloc(), 1536u);

    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    EXPECT_EQ(store.Get(0x10000003u), nullptr); // the middle of "Sales"
    EXPECT_EQ(store.Get(0x10000100u), nullptr); // past the used bytes
    ASSERT_EQ(alerts.shown.size(), 2);
    // Both are continuable internal errors at location 279: a text's middle (line 813), past the end (806).
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("L=813, C=279, V=1")))
        << alerts.shown[0].informativeText.toStdString();
    EXPECT_TRUE(alerts.shown[1].informativeText.contains(QStringLiteral("L=806, C=279, V=0")))
        << alerts.shown[1].informativeText.toStdString();
    store.FreeBucket(1);
    EXPECT_FALSE(store.HasBucket(1));
    // The freed number is handed out again, although bucket 2 is still in use.
    EXPECT_EQ(store.AddBucket(), 1);
}

TEST(StringBucketTest, StopsAtSixteenMebibytes) {
    StringBucket store;
    uint16_t bucket = 0;
    const std::string chunk(1 << 20, 'y');
    int stored = 0;
    for (int i = 0; i < 17; ++i)
        stored += StringBucket::StrIDIsNull(store.AddString(&bucket, chunk.c_str())) ? 0 : 1;
    // Each text takes 1 MiB plus at least its terminator, so fifteen fit under 16 MiB and a
    // sixteenth would pass it. The last two calls return null IDs.
    EXPECT_EQ(stored, 15);
    EXPECT_LE(store.bucket(bucket)->totAlloc(), BucketType::kMaxBytes);
}

} // namespace
