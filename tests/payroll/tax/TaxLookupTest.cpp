/*
 * Assembles small tax tables from text and checks which version of a law TaxBase picks and which
 * status it leaves. A table is bound with cc_setbytes or cc_setfile, the givens for law, filing
 * status and date are set, and cc_calcwhtax runs the program of the version chosen. Where the
 * choice of version is tested, the versions answer different constants, so the result tells which
 * one ran. Later tests read law lists and law information, then patch single fields of a good
 * table to see whether binding or lookup reports the damage. Givens and status stay in the engine
 * between calls, so the order of calls within a test matters.
 */
#include "payroll/tax/TaxBase.h"

#include "../TaxTestTables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using taxtest::Assemble;
using taxtest::Get;
using taxtest::Put;

namespace {

// Dates are numbers made as (year - 1900) * 10000 + month * 100 + day: 126, 06 and 15 give
// 1260615, 15 June 2026. A larger number is a later date.
constexpr int32_t kJune2026 = 1260615;

// A version of a law over the dates, for the mask, whose program answers `answer`.
std::string version(const char* from, const char* to, int mask, int answer, int flag = 1) {
    return std::string("  version ") + from + " " + to + "\n    mask " + std::to_string(mask) +
           "\n    flag " + std::to_string(flag) + "\n    data\n      answer " + std::to_string(answer) +
           "\n    steps\n         RETURN answer\n";
}

// Lines in `extra` belong to the law and not to a version, so they go in before the first version.
// Each must bring its own newline.
std::string law(int number, int mask, const std::string& versions, const char* extra = "") {
    return "law " + std::to_string(number) + " \"Law " + std::to_string(number) + "\"\n  mask " +
           std::to_string(mask) + "\n" + extra + versions;
}

// What one lookup leaves behind, copied out because the next call on the same engine can change
// it. dateState is given 42: 0 when the date lies within the version taken, 1 when it is after
// that version's end, -1 when it is before its start.
struct Lookup {
    int32_t result;
    uint8_t status;
    int32_t dateState;
};

// Sets all three givens on every call, so nothing carries over from an earlier lookup on the same
// engine. The status and given 42 are read only after the calculation, which sets them.
Lookup run(TaxBase& tax, int32_t law, int32_t date, int32_t status = 1) {
    tax.cc_setgiven(1, law);
    tax.cc_setgiven(2, status);
    tax.cc_setgiven(3, date);
    const int32_t r = tax.cc_calcwhtax();
    return {r, tax.status(), tax.given(42)};
}

TEST(TaxLookupTest, TheVersionOfTheDateOrTheNearestOne) {
    TaxBase tax(kJune2026);
    tax.cc_setbytes(Assemble(
        "table 1\n" +
        law(1, 1, version("1/1/2011", "12/31/2011", 1, 11) + version("1/1/2012", "12/31/2012", 1, 12))));
    ASSERT_EQ(tax.status(), 0);
    struct Case {
        // Both end days belong to a version: 1110101 and 1111231 are the first and last day of
        // 2011 and give state 0. One day past the last version, 1130101, falls back to 12 with
        // state 1; one day before the first, 1101231, falls back to 11 with state -1.
        int32_t date, result, dateState;
    } cases[] = {
        {1120315, 12, 0}, {1130101, 12, 1}, {1101231, 11, -1}, {1110101, 11, 0}, {1111231, 11, 0},
    };
    for (const auto& c : cases) {
        const Lookup l = run(tax, 1, c.date);
        EXPECT_EQ(l.status, 0) << c.date;
        EXPECT_EQ(l.result, c.result) << c.date;
        EXPECT_EQ(l.dateState, c.dateState) << c.date;
    }
}

TEST(TaxLookupTest, TheFirstFallbackMetStaysAgainstOneOnTheOtherSide) {
    // A 2013 date between a 2011 version and a 2014 one: whichever comes first in the chain is taken.
    TaxBase past(kJune2026);
    past.cc_setbytes(Assemble(
        "table 1\n" +
        law(1, 1, version("1/1/2011", "12/31/2011", 1, 11) + version("1/1/2014", "12/31/2014", 1, 14))));
    // The date is 1 June 2013. The 2011 version is met first and kept, although 2014 begins only
    // seven months later while 2011 ended seventeen months before.
    EXPECT_EQ(run(past, 1, 1130601).result, 11);
    EXPECT_EQ(past.given(42), 1);
    TaxBase future(kJune2026);
    future.cc_setbytes(Assemble(
        "table 1\n" +
        law(1, 1, version("1/1/2014", "12/31/2014", 1, 14) + version("1/1/2011", "12/31/2011", 1, 11))));
    EXPECT_EQ(run(future, 1, 1130601).result, 14);
    EXPECT_EQ(future.given(42), -1);
    // On the same side the nearer one wins whatever the order.
    TaxBase nearer(kJune2026);
    nearer.cc_setbytes(Assemble(
        "table 1\n" +
        law(1, 1,
            version("1/1/2010", "12/31/2010", 1, 10) + version("1/1/2011", "12/31/2011", 1, 11) +
                version("1/1/2016", "12/31/2016", 1, 16) + version("1/1/2015", "12/31/2015", 1, 15))));
    // For 2013 the 2010 version is met first, 2011 replaces it as nearer on the same side, and
    // 2016 and 2015 lie on the other side and change nothing.
    EXPECT_EQ(run(nearer, 1, 1130601).result, 11);
    EXPECT_EQ(run(nearer, 1, 1090601).result, 10);
    // For 2017 all four versions are past: 2010 gives way to 2011 and that to 2016, while 2015,
    // met last, is farther away and does not replace it.
    EXPECT_EQ(run(nearer, 1, 1170601).result, 16);
}

TEST(TaxLookupTest, FilingStatusMasksOfTheLawAndItsVersions) {
    TaxBase tax(kJune2026);
    // Masks are sums of filing status bits: the law's 6 admits statuses 2 and 4, and each version
    // serves one of them. The status is matched before the date counts, so status 4 gets the 2025
    // version even though the 2026 one covers the date.
    tax.cc_setbytes(Assemble(
        "table 1\n" +
        law(1, 6, version("1/1/2026", "12/31/2026", 2, 2) + version("1/1/2025", "12/31/2025", 4, 4))));
    EXPECT_EQ(run(tax, 1, kJune2026, 2).result, 2);
    const Lookup other = run(tax, 1, kJune2026, 4);
    EXPECT_EQ(other.result, 4) << "the status's own version, though out of date";
    EXPECT_EQ(other.dateState, 1);
    EXPECT_EQ(run(tax, 1, kJune2026, 8).status, 3) << "the law mask lacks the status";

    TaxBase versionsOnly(kJune2026);
    // Here the law's mask 3 admits status 1 but its only version has mask 2. The lookup passes the
    // law and then finds no version, which is status 5 and not the 3 of a refused law.
    versionsOnly.cc_setbytes(Assemble("table 1\n" + law(1, 3, version("1/1/2026", "12/31/2026", 2, 2))));
    const Lookup none = run(versionsOnly, 1, kJune2026, 1);
    EXPECT_EQ(none.status, 5);
    EXPECT_EQ(none.result, 0);
}

TEST(TaxLookupTest, LawNumbersOutsideTheTableNeverReachTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table"));
    // The table declares three laws and defines only law 1. Numbers 0 and 4 are therefore outside
    // it (status 2), while 2 is a valid number with nothing behind it (status 5).
    const QByteArray bytes =
        Assemble("table 1\nlaws 3\n" + law(1, 1, version("1/1/2026", "12/31/2026", 1, 7)));
    ASSERT_TRUE(taxtest::WriteFile(path, bytes));
    TaxBase tax(kJune2026);
    tax.cc_setfile(path);
    ASSERT_EQ(tax.status(), 0);
    EXPECT_EQ(run(tax, 0, kJune2026).status, 2);
    EXPECT_EQ(run(tax, 4, kJune2026).status, 2);
    EXPECT_EQ(run(tax, 2, kJune2026).status, 5) << "an absent law";
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(run(tax, 1, kJune2026).result, 7) << "the bound bytes are kept";

    // A file that cannot be read at binding is tried again; law numbers are refused before that.
    TaxBase later(kJune2026);
    // The file was removed above, so this binding fails with status 6. The path is remembered all
    // the same: once the file is written back, cc_open succeeds without another cc_setfile.
    later.cc_setfile(path);
    EXPECT_EQ(later.status(), 6);
    EXPECT_EQ(run(later, 0, kJune2026).status, 2);
    EXPECT_EQ(later.cc_open(), 0);
    ASSERT_TRUE(taxtest::WriteFile(path, bytes));
    EXPECT_EQ(later.cc_open(), 1);
    later.cc_close();
}

TEST(TaxLookupTest, AnEngineWithoutAFile) {
    TaxBase tax(kJune2026);
    // An engine with nothing bound starts at status 12; a lookup then changes that to 4 and
    // returns 0. The information calls and cc_open also answer 0.
    EXPECT_EQ(tax.status(), 12);
    EXPECT_EQ(tax.cc_calcwhtax(), 0);
    EXPECT_EQ(tax.status(), 4);
    TaxBase::TaxInfo info;
    EXPECT_EQ(tax.cc_GetTaxInfoOfLaw(1, &info), 0);
    EXPECT_EQ(tax.cc_GetTaxCount(0, 0), 0);
    EXPECT_EQ(tax.cc_open(), 0);
}

// Six laws are declared, with 1 and 4 left out. Laws 2 and 5 share type 2 and jurisdiction 7, law
// 3 differs by its type and has flag 0, and law 6 has a version for status 2 only although its own
// mask is 1, so no status finds a version there.
const std::string kLists =
    "table 1\nlaws 6\n" +
    law(2, 1, version("1/1/2026", "12/31/2026", 1, 1), "  type 2\n  jurisdiction 7\n  payer 1\n") +
    law(3, 1, version("1/1/2026", "12/31/2026", 1, 1, 0), "  type 1\n  jurisdiction 7\n  payer 2\n") +
    law(5, 1, version("1/1/2026", "12/31/2026", 1, 1), "  type 2\n  jurisdiction 7\n  payer 2\n") +
    law(6, 1, version("1/1/2030", "12/31/2030", 2, 1), "  type 2\n  jurisdiction 9\n  payer 1\n");

TEST(TaxLookupTest, LawListsAndInformation) {
    TaxBase tax(kJune2026);
    tax.cc_setbytes(Assemble(kLists));
    // Matching laws are listed in order of law number and n counts from zero, so n = 0 is law 2
    // and n = 1 is law 5. An n out of range gives 0, which is no law's number.
    EXPECT_EQ(tax.cc_GetTaxCount(2, 7), 2);
    EXPECT_EQ(tax.cc_GetTaxLaw(2, 7, 0), 2);
    EXPECT_EQ(tax.cc_GetTaxLaw(2, 7, 1), 5);
    EXPECT_EQ(tax.cc_GetTaxLaw(2, 7, 2), 0) << "n at the count";
    EXPECT_EQ(tax.cc_GetTaxLaw(2, 7, -1), 0);
    EXPECT_EQ(tax.cc_GetTaxCount(1, 7), 1);
    // Laws 1 and 4 have type 0 and jurisdiction 0, so a search for zeros counts them. A caller
    // cannot take a nonzero count here as proof that the laws exist.
    EXPECT_EQ(tax.cc_GetTaxCount(0, 0), 2) << "the two absent laws";

    TaxBase::TaxInfo info;
    ASSERT_EQ(tax.cc_GetTaxInfo(2, 7, 1, &info), 1);
    EXPECT_EQ(info.law, 5);
    EXPECT_EQ(info.payer, 2);
    EXPECT_STREQ(info.name, "Law 5");
    EXPECT_STREQ(info.name2, "");
    EXPECT_EQ(info.jurisdiction, 7);
    EXPECT_EQ(info.lawType, 2);
    EXPECT_EQ(info.lawFlag, 1);
    EXPECT_EQ(tax.given(1), 5) << "the flag's lookup leaves the law set";
    ASSERT_EQ(tax.cc_GetTaxInfoOfLaw(3, &info), 1);
    EXPECT_EQ(info.lawFlag, 0);
    EXPECT_EQ(tax.cc_GetTaxInfoOfLaw(7, &info), 0);
    EXPECT_EQ(tax.cc_GetTaxInfoOfLaw(0, &info), 0);
}

TEST(TaxLookupTest, AFlagWhoseLookupFailsIsNotInEffect) {
    TaxBase tax(kJune2026);
    tax.cc_setbytes(Assemble(kLists));
    TaxBase::TaxInfo info;
    // Law 2 loads (flag 1); law 6 has no version for status 1 and must not take law 2's flag.
    ASSERT_EQ(tax.cc_GetTaxInfoOfLaw(2, &info), 1);
    EXPECT_EQ(info.lawFlag, 1);
    ASSERT_EQ(tax.cc_GetTaxInfoOfLaw(6, &info), 1);
    // The information call itself succeeds with 1; only the lookup made for the flag fails, and
    // its status 5 is what stays in the engine.
    EXPECT_EQ(tax.status(), 5);
    EXPECT_EQ(info.lawFlag, 0);
}

// A withholding law takes only filing statuses (512 ... 64); the lookup's default status 1 is none of
// them, yet the law is in effect: the state's withholding item is made from that flag.
TEST(TaxLookupTest, ALawForOtherFilingStatusesHasTheFlagOfItsFirstStatus) {
    TaxBase tax(kJune2026);
    // Status 1 shares no bit with 512 | 256, so the flag must come from one of the law's own
    // statuses. The two versions cover the same dates and differ in their flags, 1 for 256 and 0
    // for 512, which shows which status was used.
    tax.cc_setbytes(Assemble("table 1\nlaws 2\n" + law(2, 512 | 256,
                                                       version("1/1/2026", "12/31/2026", 256, 1) +
                                                           version("1/1/2026", "12/31/2026", 512, 1, 0),
                                                       "  type 3\n  jurisdiction 1\n  payer 2\n")));
    tax.cc_setgiven(2, 1);
    TaxBase::TaxInfo info;
    ASSERT_EQ(tax.cc_GetTaxInfoOfLaw(2, &info), 1);
    EXPECT_EQ(info.lawFlag, 1) << "the version of status 256, the law's first";
    EXPECT_EQ(tax.given(2), 1) << "the caller's filing status stays";
}

TEST(TaxLookupTest, NamesBlockOfLengthZeroGivesEmptyNames) {
    QByteArray b = Assemble(kLists);
    // Clears the two-byte length of the names block in the header. The table still binds with
    // status 0, and only the names are lost.
    Put(b, 26, 0, 2);
    TaxBase tax(kJune2026);
    tax.cc_setbytes(b);
    ASSERT_EQ(tax.status(), 0);
    TaxBase::TaxInfo info;
    ASSERT_EQ(tax.cc_GetTaxInfoOfLaw(5, &info), 1);
    EXPECT_STREQ(info.name, "");
}

// The damaged tables: each a patch of a good one, the status of the binding and of a lookup of law 1.
TEST(TaxLookupTest, DamagedTablesGiveTheirStatuses) {
    const QByteArray good = Assemble(
        "table 1\nlaws 2\n" +
        law(1, 1, version("1/1/2026", "12/31/2026", 1, 7) + version("1/1/2027", "12/31/2027", 1, 8)));
    // Offsets are taken from the good table and stay right for the patches, since each patch works
    // on a fresh copy of the same bytes. A version starts with the three-byte offset of the next
    // one, and its steps offset is at byte 25.
    const int v1 = taxtest::FirstVersion(good, 1);
    const int v2 = static_cast<int>(Get(good, v1, 3));
    const int steps = static_cast<int>(Get(good, v1 + 25, 3));
    // `bound` is the status after cc_setbytes, `looked` the one after the lookup. Damage to the
    // header gives 6 and the lookup then answers 4, as with nothing bound. Damage to the laws
    // gives 7 both times. Damage inside a version passes the binding and shows only at the lookup.
    // A law count of 0 binds, but then law 1 is outside the table.
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> patch;
        uint8_t bound, looked;
    } cases[] = {
        {"good", [](QByteArray&) {}, 0, 0},
        {"empty", [](QByteArray& b) { b.clear(); }, 6, 4},
        {"a header cut short", [](QByteArray& b) { b.truncate(20); }, 6, 4},
        {"cut inside the laws", [&](QByteArray& b) { b.truncate(v1 + 20); }, 7, 7},
        {"cut inside the steps", [&](QByteArray& b) { b.truncate(steps + 4); }, 0, 7},
        {"law count 0", [](QByteArray& b) { Put(b, 18, 0, 2); }, 0, 2},
        {"law count 65535", [](QByteArray& b) { Put(b, 18, 65535, 2); }, 6, 4},
        {"index past the end", [&](QByteArray& b) { Put(b, 20, static_cast<uint32_t>(b.size()), 3); }, 6, 4},
        {"names past the end", [&](QByteArray& b) { Put(b, 23, 0xFFFFF0, 3); }, 6, 4},
        {"a law past the end", [&](QByteArray& b) { Put(b, 28, 0xFFFFF0, 3); }, 7, 7},
        {"data of length 0", [&](QByteArray& b) { Put(b, v1 + 23, 0, 2); }, 0, 7},
        {"steps of length 0", [&](QByteArray& b) { Put(b, v1 + 28, 0, 2); }, 0, 7},
        {"data past the end", [&](QByteArray& b) { Put(b, v1 + 20, 0xFFFFF0, 3); }, 0, 7},
        {"64 steps", [&](QByteArray& b) { Put(b, steps, 64, 3); }, 0, 7},
        {"more steps than the block", [&](QByteArray& b) { Put(b, steps, 2, 3); }, 0, 7},
        {"a chain back to itself", [&](QByteArray& b) { Put(b, v1, static_cast<uint32_t>(v1), 3); }, 0, 7},
        {"a chain back to the start", [&](QByteArray& b) { Put(b, v2, static_cast<uint32_t>(v1), 3); }, 0, 7},
        {"a chain past the end", [&](QByteArray& b) { Put(b, v1, 0xFFFFF0, 3); }, 0, 7},
    };
    for (const auto& c : cases) {
        QByteArray b = good;
        c.patch(b);
        TaxBase tax(kJune2026);
        tax.cc_setbytes(b);
        EXPECT_EQ(tax.status(), c.bound) << c.what;
        const Lookup l = run(tax, 1, 1250601); // before both versions: the chain is walked whole
        EXPECT_EQ(l.status, c.looked) << c.what;
        EXPECT_EQ(l.result, c.looked == 0 ? 7 : 0) << c.what;
    }
}

TEST(TaxLookupTest, ALoopingChainEndsWithStatusSeven) {
    const QByteArray good = Assemble(
        "table 1\n" +
        law(1, 1, version("1/1/2026", "12/31/2026", 2, 7) + version("1/1/2027", "12/31/2027", 2, 8)));
    QByteArray b = good;
    const int v1 = taxtest::FirstVersion(b, 1);
    // Links the second version back to the first. Both have mask 2 and status 1 is asked, so no
    // version ever matches and the walk has no fallback to stop with.
    Put(b, static_cast<int>(Get(b, v1, 3)), static_cast<uint32_t>(v1), 3);
    TaxBase tax(kJune2026);
    tax.cc_setbytes(b);
    EXPECT_EQ(run(tax, 1, kJune2026, 1).status, 7) << "no version for the status: the walk would never end";
}

} // namespace
