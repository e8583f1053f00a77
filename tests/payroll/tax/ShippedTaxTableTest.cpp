/*
 * Compares CTaxTable with a separate Python calculation over the same rates, then pins down some
 * fixed figures and law lists. The script prints one case per line as key=value words, and the
 * kind of a case picks the helper that runs it. The engine keeps state: inputs are set by number
 * with cc_setgiven, a calculation runs, and results are read back with given() and status(). One
 * table serves the whole run of cases, so inputs a case does not set carry over from earlier ones.
 */
#include "payroll/tax/TaxTable.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Case = std::map<QString, QString>;

// The cases and answers of the independent calculation over the table's plain figures.
std::vector<Case> oracle() {
    // The interpreter, the script and its figures come from macros defined by the build. The
    // output is read after the process has ended, for which it gets up to 60 seconds.
    QProcess python;
    python.start(QStringLiteral(TF_PYTHON), {QStringLiteral(TF_TAX_ORACLE), QStringLiteral(TF_TAX_RATES)});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<Case> cases;
    for (const QString& line :
         QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        Case c;
        for (const QString& word : line.split(u' ')) {
            // Splits at the first equals sign, so a value may contain another one; it cannot
            // contain a blank, since blanks separate the words.
            const qsizetype eq = word.indexOf(u'=');
            c[word.left(eq)] = word.mid(eq + 1);
        }
        cases.push_back(c);
    }
    return cases;
}

// A missing key throws from at(), which fails the test; a value that is not a number reads as 0.
int32_t num(const Case& c, const char* key) {
    return c.at(QString::fromLatin1(key)).toInt();
}

// Names a case in failure messages. The map is sorted, so the words come in key order and not as
// the script printed them.
std::string describe(const Case& c) {
    QStringList words;
    for (const auto& [k, v] : c) {
        words << k + u'=' + v;
    }
    return words.join(u' ').toStdString();
}

// Input and output numbers of one tax. `base` is the first of four consecutive results: tax,
// taxable wages, limit and rate. For "fica" these are 44 to 47.
struct FourModes {
    int base;
    int wages, ytdWages, ytdTax;
    void (TaxBase::*run)();
};

const std::map<QString, FourModes> kFour = {
    {QStringLiteral("fica"), {44, 9, 10, 11, &TaxBase::cc_calcfica}},
    {QStringLiteral("medi"), {48, 12, 13, 14, &TaxBase::cc_calcmedi}},
    {QStringLiteral("futa"), {52, 15, 16, 17, &TaxBase::cc_calcfuta}},
    {QStringLiteral("sdi"), {56, 38, 40, 41, &TaxBase::cc_calcsdi}},
};

void withholding(CTaxTable& t, const Case& c) {
    t.cc_setgiven(1, num(c, "law"));
    t.cc_setgiven(2, num(c, "status"));
    t.cc_setgiven(3, num(c, "date"));
    t.cc_setgiven(4, num(c, "wages"));
    t.cc_setgiven(18, num(c, "periods"));
    t.cc_setgiven(20, num(c, "allow"));
    // The boxes are interpreted by the law in given 1, so they must follow the settings above.
    // Cases without a box leave out its key.
    if (c.count(QStringLiteral("misc"))) {
        t.cc_setgiven_miscbox(c.at(QStringLiteral("misc")).toLatin1().constData());
        // ASSERT leaves only this helper; the loop in the test notices the failure and stops.
        ASSERT_EQ(t.status(), 0) << describe(c);
    }
    if (c.count(QStringLiteral("ratebox"))) {
        t.cc_setgiven_lwhratebox(c.at(QStringLiteral("ratebox")).toLatin1().constData());
    }
    if (c.count(QStringLiteral("amountbox"))) {
        t.cc_setgiven_lwhamtbox(c.at(QStringLiteral("amountbox")).toLatin1().constData());
    }
    const int32_t got = t.cc_calcwhtax();
    EXPECT_EQ(t.status(), 0) << describe(c);
    EXPECT_EQ(got, num(c, "expect")) << describe(c);
    EXPECT_EQ(t.given(42), num(c, "datestate")) << describe(c);
}

void fourModes(CTaxTable& t, const Case& c, const FourModes& m) {
    t.cc_setgiven(1, num(c, "law"));
    t.cc_setgiven(3, num(c, "date"));
    t.cc_setgiven(18, 52);
    t.cc_setgiven(4, num(c, "wages"));
    // The check's wages go both to the general input 4 and to the tax's own input.
    t.cc_setgiven(m.wages, num(c, "wages"));
    t.cc_setgiven(m.ytdWages, num(c, "ytdw"));
    t.cc_setgiven(m.ytdTax, num(c, "ytdt"));
    (t.*m.run)();
    EXPECT_EQ(t.status(), 0) << describe(c);
    EXPECT_EQ(t.given(m.base), num(c, "tax")) << describe(c);
    EXPECT_EQ(t.given(m.base + 1), num(c, "taxable")) << describe(c);
    EXPECT_EQ(t.given(m.base + 2), num(c, "limit")) << describe(c);
    EXPECT_EQ(t.given(m.base + 3), num(c, "rate")) << describe(c);
    EXPECT_EQ(t.given(42), num(c, "datestate")) << describe(c);
}

TEST(ShippedTaxTableTest, TheEngineAgreesWithTheIndependentCalculation) {
    bool warn = true;
    // The date is written as year since 1900, month and day: 126, 06, 15.
    CTaxTable table(1260615, &warn);
    ASSERT_EQ(table.status(), 0);
    EXPECT_EQ(table.tableNumber(), 2026u);
    const auto cases = oracle();
    // Without this, a script that printed little or nothing would let the loop pass without
    // testing much.
    ASSERT_GT(cases.size(), 1000u);
    std::map<QString, int> kinds;
    for (const Case& c : cases) {
        const QString& kind = c.at(QStringLiteral("kind"));
        ++kinds[kind];
        if (kind == QStringLiteral("wh")) {
            withholding(table, c);
        } else if (kind == QStringLiteral("limit")) {
            BalType limit;
            ASSERT_TRUE(table.GetTaxLimit(num(c, "law"), &limit, num(c, "date"))) << describe(c);
            EXPECT_EQ(static_cast<int32_t>(limit.AsPennies()), num(c, "expect")) << describe(c);
        } else {
            // An unknown kind throws here instead of being skipped.
            fourModes(table, c, kFour.at(kind));
        }
        if (::testing::Test::HasFailure()) {
            break; // one case tells enough
        }
    }
    // "wh", "limit" and the four entries of kFour: each kind must have occurred.
    EXPECT_EQ(kinds.size(), 6u);
}

TEST(ShippedTaxTableTest, SocialSecurityStopsAtItsWageBase) {
    bool warn = true;
    CTaxTable table(1260615, &warn);
    table.cc_setgiven(1, 61);
    table.cc_setgiven(9, 1000000);   // 10,000.00 on this check
    table.cc_setgiven(10, 14500000); // 145,000.00 earlier this year
    table.cc_setgiven(11, 870000);   // and the tax on it
    table.cc_calcfica();
    // Amounts are in cents. The base of 150,000.00 less 145,000.00 leaves 5,000.00 taxable of the
    // 10,000.00 check, and 6% of that is 300.00.
    EXPECT_EQ(table.given(45), 500000); // up to the 150,000.00 base
    EXPECT_EQ(table.given(44), 30000);
    table.cc_setgiven(10, 15000000);
    table.cc_setgiven(11, 900000);
    table.cc_calcfica();
    // With the base already used up, neither taxable wages nor tax remain.
    EXPECT_EQ(table.given(45), 0);
    EXPECT_EQ(table.given(44), 0);
}

TEST(ShippedTaxTableTest, LawListsOfTheStates) {
    bool warn = true;
    CTaxTable table(1260615, &warn);
    TaxBase::TaxInfo info;
    // State 7: its unemployment law, and two disability laws (employee first, then the company's).
    EXPECT_EQ(table.GetTaxCount(2, CTaxTable::JurisdictionOfState(7)), 1);
    ASSERT_EQ(table.GetTaxCount(1, 7), 2);
    ASSERT_TRUE(table.GetTaxInfo(1, 7, 0, &info));
    // Payer 2 is the employee and 1 the company, as the two entries show.
    EXPECT_EQ(info.payer, 2);
    EXPECT_EQ(info.lawFlag, 1);
    ASSERT_TRUE(table.GetTaxInfo(1, 7, 1, &info));
    EXPECT_EQ(info.payer, 1);
    EXPECT_EQ(table.GetTaxCount(2, 15), 2);
    EXPECT_EQ(table.GetTaxCount(4, 15), 2);
    // Looks the law up by its own number, without tax kind, state and position in the list.
    ASSERT_TRUE(table.GetTaxInfoOfLaw(8, &info));
    EXPECT_STREQ(info.name, "CT Withholding (sample)");
    EXPECT_EQ(info.lawType, 3);
    table.cc_setgiven(2, 512); // the lookup takes the filing status given
    EXPECT_TRUE(table.NeedsTaxRate(74));
    EXPECT_TRUE(table.NeedsTaxLimit(75));
    EXPECT_FALSE(table.NeedsTaxRate(75));
    // The paycheck's probes: a state law that takes a setting, and one that does not.
    table.cc_setgiven(1, 8);
    table.cc_setgiven_miscbox("x");
    // Status 10 says that the law takes a setting but not this text; 11, below, that it takes
    // none.
    EXPECT_EQ(table.status(), 10);
    table.cc_setgiven(1, 16);
    table.cc_setgiven_miscbox("x");
    EXPECT_EQ(table.status(), 11);
    // State 7 without a withholding code does not apply.
    table.cc_setgiven(1, 8);
    table.cc_setgiven(2, 512);
    table.cc_calcwhtax();
    EXPECT_EQ(table.status(), 3);
}

} // namespace
