/*
 * Tests the mileage rate table from typed text to stored record: rows are typed into a
 * MileageRatesTable, saved to the company's records, and read back as a table or through the rate
 * lookup for a date. The fixture installs a scripted alert presenter, so a refused edit can be
 * judged by the message it raised. Rates formatted by the program pass through dot() before they
 * are compared, because their decimal character comes from the system settings.
 */
#include "../transactions/TxnFixture.h"

#include "core/AlertService.h"
#include "core/DateText.h"
#include "core/SystemMetrics.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "timejobs/MileageRates.h"

namespace {

// Lets one expected text hold under any decimal setting: where the system uses a comma, "0,550"
// becomes "0.550" before the comparison.
QString dot(QString text) {
    return text.replace(QLatin1Char(TFGetSystemMets()->decimalChar()), QLatin1Char('.'));
}

class MileageRates : public txntest::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        SetAlertPresenter(&alerts);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so the global pointer to it has to go before
        // the fixture is destroyed.
        SetAlertPresenter(nullptr);
        CompanyTest::TearDown();
    }
    store::TFCoreDataAccess& c() { return doc->connection(); }
    QString rateOn(DateType date) { return dot(MileageRateText(GetRateForDate(c(), date))); }
    // A table of rows typed as the window takes them, saved.
    bool saveRows(const std::vector<std::pair<QString, QString>>& rows) {
        MileageRatesTable table;
        // Each new row goes in at the top, which is why the cells are set in row 0. Walking the
        // input backwards leaves the table in the order the caller wrote, and the test of two
        // equal dates depends on that.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            table.addRate();
            if (!table.setCell(0, MileageRatesTable::kDateColumn, it->first) ||
                !table.setCell(0, MileageRatesTable::kRateColumn, it->second))
                return false;
        }
        return table.save(c(), &NextMileageRateRecNum);
    }
    int stored() { return CountRecords(c(), cMileageRatesTableID, store::Predicate()); }
    static QString date(int month, int day, int year) {
        // DateType takes the day first and counts years from 1900, so date(7, 1, 2026) becomes
        // DateType(1, 7, 126).
        return DateToNSString(DateType(day, month, year - 1900));
    }

    ScriptedAlertPresenter alerts;
};

} // namespace

// A rate holds from its own date until the next one: 30 June 2026 still gets 0.500 and 1 July gets
// 0.550. The day before the first rate finds none and reads 0.000, while the last rate runs on
// into 2027.
TEST_F(MileageRates, TheRateOfADateIsTheLatestOnOrBeforeIt) {
    ASSERT_TRUE(
        saveRows({{date(1, 1, 2026), QStringLiteral("0.5")}, {date(7, 1, 2026), QStringLiteral("0.55")}}));
    const struct {
        DateType day;
        const char* rate;
    } cases[] = {
        {DateType(30, 6, 126), "0.500"},  {DateType(1, 7, 126), "0.550"},  {DateType(1, 1, 126), "0.500"},
        {DateType(31, 12, 125), "0.000"}, {DateType(15, 3, 127), "0.550"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(rateOn(k.day), QLatin1String(k.rate)) << DateToNSString(k.day).toStdString();
}

// Equal dates are neither merged nor refused. The order of writing survives the save and decides
// the lookup, so 0.610 applies although 0.40 was given for the same day.
TEST_F(MileageRates, TwoRatesOfOneDateAreBothStoredAndTheFirstWrittenApplies) {
    ASSERT_TRUE(
        saveRows({{date(3, 1, 2026), QStringLiteral("0.61")}, {date(3, 1, 2026), QStringLiteral("0.40")}}));
    EXPECT_EQ(stored(), 2);
    MileageRatesTable read;
    read.load(c());
    ASSERT_EQ(read.rowCount(), 2);
    // The row shown first is the one that applies.
    EXPECT_EQ(dot(read.rows()[0].rate), QStringLiteral("0.610"));
    EXPECT_EQ(rateOn(DateType(2, 3, 126)), QStringLiteral("0.610"));
}

TEST_F(MileageRates, SavingReplacesEveryRateAndAnEmptyTableDeletesThemAll) {
    ASSERT_TRUE(
        saveRows({{date(1, 1, 2026), QStringLiteral("0.5")}, {date(7, 1, 2026), QStringLiteral("0.55")}}));
    MileageRatesTable table;
    table.load(c());
    ASSERT_EQ(table.rowCount(), 2);
    // Newest first.
    EXPECT_EQ(table.rows()[0].date, date(7, 1, 2026));
    // Without the July row, 1 August falls back to the January rate. A save that only added or
    // updated rows would leave two records here.
    table.removeRow(0);
    ASSERT_TRUE(table.save(c(), &NextMileageRateRecNum));
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(rateOn(DateType(1, 8, 126)), QStringLiteral("0.500"));
    table.removeRow(0);
    ASSERT_TRUE(table.save(c(), &NextMileageRateRecNum));
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(rateOn(DateType(1, 8, 126)), QStringLiteral("0.000"));
}

TEST_F(MileageRates, ANewRowStartsTodayAtZeroAndATypedRateShowsThreeDecimalsOnceLeft) {
    MileageRatesTable table;
    table.addRate();
    table.addRate();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.rows()[0].date, DateToNSString(GetSystemDate()));
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.000"));
    // The typed text stays as it is while its row is selected and gets its three decimals when the
    // selection moves to another row, so "0.5" turns into "0.500" only after selectionChanged(1).
    table.selectionChanged(0);
    ASSERT_TRUE(table.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5")));
    EXPECT_EQ(table.rows()[0].rate, QStringLiteral("0.5"));
    table.selectionChanged(1);
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.500"));
    // Decimal rounding, never through binary fractions.
    const struct {
        const char* typed;
        // A half in the fourth decimal rounds up, 0.5855 to 0.586, and the grouping comma of
        // 1,234.1 is dropped.
        const char* shown;
    } cases[] = {{"0.5855", "0.586"}, {"0.5854", "0.585"}, {"1,234.1", "1234.100"}, {"0.575", "0.575"}};
    for (const auto& k : cases)
        EXPECT_EQ(dot(NormaliseMileageRateText(QString::fromLatin1(k.typed))), QLatin1String(k.shown))
            << k.typed;
}

TEST_F(MileageRates, ABadDateOrRateIsRefusedAndKeepsTheCell) {
    MileageRatesTable table;
    table.addRate();
    const QString today = table.rows()[0].date;
    EXPECT_FALSE(table.setCell(0, MileageRatesTable::kDateColumn, QStringLiteral("13/45/26")));
    EXPECT_TRUE(table.lastEditRejected());
    ASSERT_FALSE(alerts.shown.isEmpty());
    // The wording may stand in either text of the alert, so both are searched.
    EXPECT_TRUE(alerts.shown.back().message.contains(QStringLiteral("Invalid date")) ||
                alerts.shown.back().informativeText.contains(QStringLiteral("Invalid date")));
    EXPECT_EQ(table.rows()[0].date, today);
    EXPECT_FALSE(table.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5x")));
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.000"));
    // An empty text leaves the cell and is no refusal.
    EXPECT_TRUE(table.setCell(0, MileageRatesTable::kRateColumn, QString()));
    // The flag speaks for the latest edit only: accepting the empty text clears what the refused
    // edits before it had set.
    EXPECT_FALSE(table.lastEditRejected());
    // A two-digit year takes the century rule.
    ASSERT_TRUE(table.setCell(0, MileageRatesTable::kDateColumn, QStringLiteral("07/01/26")));
    EXPECT_EQ(table.rows()[0].date, date(7, 1, 2026));
}
