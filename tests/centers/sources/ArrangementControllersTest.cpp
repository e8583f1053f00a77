// The steps after the tree: the search over shown and plain amounts, the sums into the sum row, the
// order of the displayed rows and the re-sum on a changed line.

#include "centers/sources/ArrangementControllers.h"
#include "centers/sources/TransCenterSources.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using namespace centers;

store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// Rows are plain maps of key paths to values.
using Row = QVariantMap;
store::ValueForKeyPath valuesOf(const Row& r) {
    return [r](const QString& key) { return r.value(key); };
}
const auto reader = [](const Row& r) { return valuesOf(r); };

Row line(int recNum, const char* amount, const char* open = nullptr, int day = 1, const char* name = "") {
    Row r{{QStringLiteral("recNum"), recNum},
          {QStringLiteral("name"), QString::fromLatin1(name)},
          {QStringLiteral("creationDate"), QDateTime(QDate(2026, 1, day), QTime(9, 0), Qt::UTC)}};
    if (amount)
        r.insert(QStringLiteral("amount"), QVariant::fromValue(dec(amount)));
    if (open)
        r.insert(QStringLiteral("openBalance"), QVariant::fromValue(dec(open)));
    return r;
}

TEST(SearchingControllerTest, MatchesShownTextAndThePlainDigitsOfAmounts) {
    SearchingController search;
    search.setFilterDescriptors({{QStringLiteral("name")}, {QStringLiteral("amount"), [](const QVariant& v) {
                                                                return AmountText(v.value<store::Decimal>());
                                                            }}});
    const std::vector<Row> rows = {line(1, "1234.00", nullptr, 1, "Power Co"),
                                   line(2, "-45.50", nullptr, 1, "Water"),
                                   line(3, nullptr, nullptr, 1, "Rent")};
    const struct {
        const char* text;
        std::vector<int> found;
    } cases[] = {
        {"", {1, 2, 3}}, // no search keeps every row
        {"1234", {1}},   // the shown "1,234.00" lacks the bare digits; the number has them
        {"1,234", {1}},  // the shown text
        {"POWER", {1}},  // case ignored
        {"45.5", {2}},   // the plain number of -45.50
        {"-45", {2}},    // the sign is part of both texts
        {"nothing", {}}, // a row without an amount does not match on it
    };
    for (const auto& c : cases) {
        search.setSearchString(QString::fromLatin1(c.text));
        std::vector<int> got;
        for (const Row& r : search.arrangeObjects(rows, reader))
            got.push_back(r.value(QStringLiteral("recNum")).toInt());
        EXPECT_EQ(got, c.found) << c.text;
    }
}

TEST(SumControllerTest, AddsExactlyRoundsToCentsAndRoutesKeysToTheirRow) {
    SumController sums;
    const std::vector<Row> rows = {line(1, "0.10", "1.005"), line(2, "0.20", nullptr),
                                   line(3, nullptr, "2.00")};
    // No source, no keys, no rows: no sum.
    sums.arrangeObjects(rows, reader);
    EXPECT_FALSE(sums.sumItem());
    sums.setSource(SumSource{{}, std::nullopt});
    sums.arrangeObjects(rows, reader);
    EXPECT_FALSE(sums.sumItem());
    sums.setSource(SumSource{{QStringLiteral("amount")}, std::nullopt});
    sums.arrangeObjects(std::vector<Row>{}, reader);
    EXPECT_FALSE(sums.sumItem());

    // One key: the amount cells get the total (0.1 + 0.2 exactly, a missing value 0), the balances none.
    sums.arrangeObjects(rows, reader);
    ASSERT_TRUE(sums.sumItem());
    EXPECT_EQ(sums.sumItem()->value(QStringLiteral("amount")).value<store::Decimal>(), dec("0.30"));
    EXPECT_EQ(sums.sumItem()->value(QStringLiteral("apAmount")).value<store::Decimal>(), dec("0.30"));
    EXPECT_FALSE(sums.sumItem()->value(QStringLiteral("openBalance")).isValid());
    EXPECT_FALSE(sums.sumItem()->value(QStringLiteral("name")).isValid());

    // Two keys in either order: the balance total is rounded half away from zero (3.005 -> 3.01).
    for (const QStringList& keys :
         {QStringList{"openBalance", "amount"}, QStringList{"amount", "openBalance"}}) {
        sums.setSource(SumSource{keys, std::nullopt});
        sums.arrangeObjects(rows, reader);
        ASSERT_TRUE(sums.sumItem());
        EXPECT_EQ(sums.sumItem()->sum1(), dec("0.30"));
        EXPECT_EQ(sums.sumItem()->sum2(), dec("3.01"));
        EXPECT_EQ(sums.sumItem()->value(QStringLiteral("remainingCredit")).value<store::Decimal>(),
                  dec("3.01"));
    }
    const struct {
        const char* in;
        const char* out;
    } rounding[] = {
        {"1.005", "1.01"}, {"-1.005", "-1.01"}, {"1.004", "1.00"}, {"-0.125", "-0.13"}, {"7", "7"}};
    for (const auto& r : rounding)
        EXPECT_EQ(SumController::rounded(dec(r.in)), dec(r.out)) << r.in;
}

TEST(SumControllerTest, ResumsOnlyForALineThatCounts) {
    SumController sums;
    EXPECT_FALSE(sums.shouldResumAfterMutation(valuesOf(line(1, "5.00"))));
    sums.setSource(
        SumSource{{QStringLiteral("amount")}, store::Predicate::fmt(QStringLiteral("recNum < %d"), 10)});
    EXPECT_TRUE(sums.shouldResumAfterMutation(valuesOf(line(3, "5.00"))));
    EXPECT_FALSE(sums.shouldResumAfterMutation(valuesOf(line(30, "5.00"))));
    // Without sum keys nothing is summed, so nothing re-sums.
    sums.setSource(SumSource{{}, store::Predicate::fmt(QStringLiteral("recNum < %d"), 10)});
    EXPECT_FALSE(sums.shouldResumAfterMutation(valuesOf(line(3, "5.00"))));
}

TEST(DisplayControllerTest, NewestFirstWithoutUserOrderTiesByRecordNumberAndTheSumRowLast) {
    const std::vector<Row> rows = {line(4, "1.00", nullptr, 2), line(2, "2.00", nullptr, 5),
                                   line(3, "3.00", nullptr, 2), line(1, "4.00", nullptr, 9)};
    auto order = [&](const QList<store::SortDescriptor>& user, const SumController* sums) {
        std::vector<int> out;
        for (const auto& d : DisplayController::arrangeObjects(rows, reader, user, sums))
            out.push_back(d.isSumRow() ? 0 : d.row->value(QStringLiteral("recNum")).toInt());
        return out;
    };
    EXPECT_EQ(order({}, nullptr), std::vector<int>({1, 2, 3, 4}));
    // The user's first key only, the creation date in its direction next.
    EXPECT_EQ(order({{QStringLiteral("amount"), false, {}}, {QStringLiteral("recNum"), true, {}}}, nullptr),
              std::vector<int>({1, 3, 2, 4}));
    SumController sums;
    sums.setSource(SumSource{{QStringLiteral("amount")}, std::nullopt});
    sums.arrangeObjects(rows, reader);
    const auto shown = DisplayController::arrangeObjects(rows, reader, {}, &sums);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_TRUE(shown.back().isSumRow());
    EXPECT_TRUE(DisplayController::isBold(shown.back()));
    EXPECT_FALSE(DisplayController::isBold(shown.front()));
}

} // namespace
