// The checks time entry shares: the row warning, the paid-for question by the employee's payroll record,
// and the service item's payroll item remembered only for hourly employees paid from timecards.

#include "../../lists/CompanyListFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListServices.h"
#include "payroll/editors/PayrollHooks.h"
#include "payroll/items/EmpData.h"
#include "timejobs/time/TimeEntryChecks.h"

#include <tuple>

namespace {

DateType day(int d) {
    return DateType(d, 3, 111);
}

class TimeEntryChecks : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        put(QStringLiteral("names"), 3, QStringLiteral("Dana"), {}, 2); // hourly, paid from timecards
        put(QStringLiteral("names"), 4, QStringLiteral("Eli"), {}, 2);  // salaried, from timecards
        put(QStringLiteral("names"), 5, QStringLiteral("Fay"), {}, 2);  // hourly, paid otherwise
        put(QStringLiteral("names"), 6, QStringLiteral("Moss"), {}, 1); // a vendor
        put(QStringLiteral("names"), 7, QStringLiteral("Pat"), {}, 3);  // an other name
        put(QStringLiteral("names"), 8, QStringLiteral("Gil"), {}, 2);  // no paycheck yet
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        const auto payroll = [&](int16_t employee, bool fromTimecards, bool salaried, DateType last) {
            TFPEmpType r;
            r.taxes = fromTimecards ? 1u << 4 : 0u;
            if (salaried)
                r.salary = BalCreate(kBalPositive, 52000, 0);
            r.lastCheckDate = last;
            ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &r, employee));
        };
        payroll(3, true, false, day(15));
        payroll(4, true, true, day(15));
        payroll(5, false, false, day(15));
        payroll(8, true, false, DateType());
        InstallPayItemHooks(); // the payroll engine's reader of the payroll record, as at start-up
        SetTimePayItemForItemHook([this](store::TFCoreDataAccess&, int16_t item, int16_t payItem) {
            remembered.emplace_back(item, payItem);
        });
    }
    void TearDown() override {
        SetTimePayItemForItemHook(nullptr);
        SetTimeEmployeePayrollReader(nullptr);
        EdListResetServices();
        CompanyListsFixture::TearDown();
    }
    std::vector<std::pair<int16_t, int16_t>> remembered;
};

} // namespace

TEST_F(TimeEntryChecks, TheRowWarningCountsFromOne) {
    TimeWarnMessage(31, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    QString want = GetIndNSString(1501, 31);
    ASSERT_TRUE(want.contains(QLatin1String("%1")));
    want.replace(QLatin1String("%1"), QStringLiteral("1"));
    const AlertRequest& shown = alerts.shown[0];
    EXPECT_TRUE(shown.message == want || shown.informativeText == want) << shown.message.toStdString();
}

TEST_F(TimeEntryChecks, TimeOnOrBeforeTheLastPaycheckAsks) {
    struct Row {
        const char* what;
        int16_t name;
        DateType date;
        bool asks;
    };
    const Row rows[] = {
        {"on the last paycheck's day", 3, day(15), true},
        {"before it", 3, day(2), true},
        {"a day later", 3, day(16), false},
        {"a vendor", 6, day(2), false},
        {"an other name", 7, day(2), false},
        {"no one", 0, day(2), false},
        {"no paycheck yet", 8, day(2), false},
    };
    for (const Row& row : rows) {
        alerts.shown.clear();
        alerts.answer(2); // No
        const bool goOn = WarnIfPaidFor(&doc->connection(), row.name, row.date);
        EXPECT_EQ(alerts.shown.size(), row.asks ? 1 : 0) << row.what;
        EXPECT_EQ(goOn, !row.asks) << row.what;
        alerts.responses.clear();
    }
    // The question names the paycheck's date; Yes goes on.
    alerts.shown.clear();
    EXPECT_TRUE(WarnIfPaidFor(&doc->connection(), 3, day(15)));
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest& asked = alerts.shown[0];
    EXPECT_TRUE((asked.message + asked.informativeText).contains(QStringLiteral("3/15/2011")))
        << asked.message.toStdString();
}

TEST_F(TimeEntryChecks, OnlyHourlyTimecardEmployeesRememberThePayrollItem) {
    for (int16_t name : {int16_t(3), int16_t(4), int16_t(5), int16_t(6), int16_t(7), int16_t(0)})
        TimeSetPayItemPreFill(&doc->connection(), name, 12, int16_t(20 + name));
    EXPECT_EQ(remembered, (std::vector<std::pair<int16_t, int16_t>>{{12, 23}}));
    // No payroll item is ever asked or filled in on time forms.
    EXPECT_FALSE(TimeFormNeedsPayrollItem(&doc->connection(), 3));
    EXPECT_EQ(TimeGetPayItemPreFill(&doc->connection(), 3, 12), -1);
}
