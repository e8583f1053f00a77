/*
 * Checks CTaxTable, which adds to the lookup engine the refusal of tables by number, one shared
 * instance, amounts for rates and limits, and the questions of what a law needs from the user. The
 * tables are written to a temporary directory and bound by path, and alerts go to a scripted
 * presenter that records them for counting. The shared instance and its path outlive a single
 * test, so the fixture resets both in TearDown.
 */
#include "payroll/tax/TaxTable.h"

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include "../TaxTestTables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using taxtest::Assemble;

namespace {

constexpr int32_t kJune2026 = 1260615;

// Law 1 has a 2026 and a 2027 version with different amounts, and law 2 is declared but absent.
// One program answers either the base or the rate depending on given 32, so the limit and the rate
// come from the same law. The 2027 version is appended as text and so depends on OneLaw ending
// inside law 1.
std::string numbered(uint32_t number) {
    return "table " + std::to_string(number) + "\nlaws 2\n" +
           taxtest::OneLaw(1, "      base 7,000.00\n      rate 3.4%\n",
                           "         IFEQ g32, 1\n         RETURN base\n         RETURN rate\n") +
           "  version 1/1/2027 12/31/2027\n    mask 1\n    options 66\n    data\n      base 8,000.00\n"
           "      rate 3.5%\n    steps\n         IFEQ g32, 1\n         RETURN base\n         RETURN rate\n";
}

class TaxTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs after a failed test too, so a test path or a shared instance cannot leak into the next
    // one.
    void TearDown() override {
        CTaxTable::SetSharedTablePathForTests(QString());
        CTaxTable::DropSharedForTests();
    }
    // Calls without a name write to the same path, so a later table replaces the earlier one
    // there. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QString write(const std::string& source, const char* name = "table") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(taxtest::WriteFile(path, Assemble(source)));
        return path;
    }
    QTemporaryDir dir;
    // Must stay above `scoped`, which takes its address: members are destroyed in reverse order,
    // so the presenter outlives the scope that uses it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(TaxTableTest, TablesRefusedByTheirNumber) {
    struct Case {
        // The refused numbers run from 5001 to 9598, tested at both ends with their neighbours
        // 5000 and 9599.
        uint32_t number;
        bool refused;
    } cases[] = {{5000, false}, {5001, true}, {7000, true}, {9598, true}, {9599, false}, {2026, false}};
    for (const auto& c : cases) {
        CTaxTable table(kJune2026);
        table.cc_setfile(write(numbered(c.number)));
        bool warn = true;
        // The first call warns and clears the flag, so the second refuses without a warning. Three
        // refused tables checked twice therefore give three alerts and not six.
        table.ValidateTaxTable(&warn);
        table.ValidateTaxTable(&warn);
        EXPECT_EQ(table.status(), c.refused ? 21 : 0) << c.number;
        EXPECT_EQ(warn, !c.refused) << c.number;
    }
    EXPECT_EQ(alerts.shown.size(), 3) << "one warning a flag";
    for (const auto& shown : alerts.shown) {
        EXPECT_TRUE((shown.message + shown.informativeText).contains(QStringLiteral("tax table")));
    }

    CTaxTable cleared(kJune2026);
    cleared.cc_setfile(write(numbered(5001)));
    bool off = false;
    cleared.ValidateTaxTable(&off);
    EXPECT_EQ(cleared.status(), 21) << "a cleared flag still refuses";
    EXPECT_EQ(alerts.shown.size(), 3);
}

TEST_F(TaxTableTest, TheSharedInstanceIsMadeOnceAndARefusedTableLeavesNone) {
    bool warn = true;
    CTaxTable* first = CTaxTable::GetTaxTable(&warn);
    ASSERT_NE(first, nullptr) << "the shipped table";
    EXPECT_EQ(CTaxTable::GetTaxTable(&warn), first);
    EXPECT_TRUE(warn);
    EXPECT_EQ(first->defaultDate(), GetSystemDate().AsTaxDate());

    // Drops the instance made from the shipped table, so that the next call has to make one from
    // the refused table.
    CTaxTable::DropSharedForTests();
    CTaxTable::SetSharedTablePathForTests(write(numbered(6000)));
    EXPECT_EQ(CTaxTable::GetTaxTable(&warn), nullptr);
    EXPECT_FALSE(warn);
    EXPECT_EQ(CTaxTable::GetTaxTable(&warn), nullptr);
    bool fresh = true;
    EXPECT_EQ(CTaxTable::GetTaxTable(&fresh), nullptr);
    EXPECT_FALSE(fresh);
    // `warn` gave the first alert and was cleared, so its second call was silent; `fresh` gave the
    // second alert.
    EXPECT_EQ(alerts.shown.size(), 2) << "each fresh flag warns again";

    CTaxTable::SetSharedTablePathForTests(dir.filePath(QStringLiteral("missing")));
    bool unreadable = true;
    EXPECT_EQ(CTaxTable::GetTaxTable(&unreadable), nullptr);
    EXPECT_EQ(alerts.shown.size(), 3);
    CTaxTable::SetSharedTablePathForTests(write(numbered(2026)));
    EXPECT_NE(CTaxTable::GetTaxTable(&unreadable), nullptr) << "the next call tries again";
}

TEST_F(TaxTableTest, RatesAndLimitsAsAmountsOnTheDateAsked) {
    CTaxTable table(kJune2026);
    table.cc_setfile(write(numbered(2026)));
    BalType limit, rate;
    ASSERT_TRUE(table.GetTaxLimit(1, &limit, kJune2026));
    EXPECT_EQ(BalCompare(limit, BalCreate(kBalPositive, 7000, 0)), 0);
    EXPECT_FALSE(limit.IsPercent());
    ASSERT_TRUE(table.GetTaxRate(1, &rate, kJune2026));
    EXPECT_TRUE(rate.IsPercent());
    EXPECT_DOUBLE_EQ(Bal2Double(rate), 0.034);
    // A program that runs across New Year asks for the year of its check date.
    ASSERT_TRUE(table.GetTaxLimit(1, &limit, 1270105));
    EXPECT_EQ(BalCompare(limit, BalCreate(kBalPositive, 8000, 0)), 0);
    ASSERT_TRUE(table.GetTaxRate(1, &rate, 1270105));
    EXPECT_DOUBLE_EQ(Bal2Double(rate), 0.035);

    // Law 2 is absent, so the call returns false and must leave the caller's amount as it was.
    BalType untouched = BalCreate(kBalPositive, 1, 0);
    EXPECT_FALSE(table.GetTaxLimit(2, &untouched, kJune2026));
    EXPECT_EQ(BalCompare(untouched, BalCreate(kBalPositive, 1, 0)), 0);
}

TEST_F(TaxTableTest, WhatALawTakesFromTheUser) {
    CTaxTable table(kJune2026);
    EXPECT_FALSE(table.NeedsTaxRate(0)) << "without a file";
    table.cc_setfile(write(numbered(2026)));
    EXPECT_FALSE(table.NeedsTaxRate(0));
    EXPECT_FALSE(table.NeedsTaxRate(3));
    EXPECT_FALSE(table.NeedsTaxLimit(2)) << "an absent law";
    EXPECT_FALSE(table.NeedsTaxRate(1));
    // Given 3 moves the date to 1 June 2027. NeedsTaxRate and NeedsTaxLimit take no date of their
    // own, so the answer for the same law changes with this given.
    table.cc_setgiven(3, 1270601);
    EXPECT_TRUE(table.NeedsTaxRate(1)) << "the 2027 version takes both";
    EXPECT_TRUE(table.NeedsTaxLimit(1));
    TaxBase::TaxInfo info;
    EXPECT_EQ(table.GetUserInfo(1, 0, &info), 0);
    EXPECT_EQ(table.GetTaxCount(0, 0), 2);
    EXPECT_TRUE(table.GetTaxInfo(0, 0, 0, &info));
    EXPECT_STREQ(info.name, "Law 1");
    EXPECT_FALSE(table.GetTaxInfoOfLaw(3, &info));
}

// Going to a jurisdiction and back must return the same state for 1 to 52. Outside that range both
// directions give 0, which therefore means none.
TEST(TaxJurisdictionTest, StatesAreTheirOwnJurisdictions) {
    for (int s = 1; s <= 52; ++s) {
        EXPECT_EQ(CTaxTable::StateOfJurisdiction(CTaxTable::JurisdictionOfState(s)), s);
    }
    for (int s : {0, 53, -1, 100}) {
        EXPECT_EQ(CTaxTable::JurisdictionOfState(s), 0) << s;
        EXPECT_EQ(CTaxTable::StateOfJurisdiction(s), 0) << s;
    }
}

} // namespace
