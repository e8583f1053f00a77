/*
 * Checks how document numbers are incremented, compared, parsed, searched for duplicates and
 * sorted. The first three tests run tables of literal strings straight through the functions. The
 * later ones work on a store: a helper saves one transaction with a chosen number and returns the
 * record number of its first line, which the duplicate search can then be told to skip. The
 * sorting test reads the saved lines back in the order of the store's own collation, so that both
 * sides are held to one ordering.
 */
#include "../RecordingFixture.h"

#include "prefs/Prefs.h"
#include "transactions/engine/DocNumbers.h"

using namespace txntest;

namespace {

// Only the last run of digits is counted up; the text around it stays and leading zeros go, so
// INV-0042A gives INV-43A. Text without digits gets a 1 in front. Counting down stops at 0.
// ABCDEFGHIJ9 would grow to twelve characters, so the call answers false and leaves the buffer
// empty.
TEST(DocNumbersTest, IncrementUpAndDown) {
    struct Case {
        const char* from;
        bool up;
        const char* to;
        bool ok;
    } const cases[] = {
        {"", true, "1", true},
        {"99", true, "100", true},
        {"INV-0042A", true, "INV-43A", true},
        {"ABC", true, "1ABC", true},
        {"007", true, "8", true},
        {"1234567890", true, "1", true},
        {"A1234567890", true, "A1", true},
        {"ABCDEFGHIJ9", true, "", false},
        {"0", false, "0", true},
        {"10", false, "9", true},
        {"", false, "0", true},
    };
    for (const Case& c : cases) {
        char buffer[kDocMaxLength + 1] = {};
        // strncpy writes no terminator when the text fills the limit; the extra zeroed byte of the
        // buffer supplies it.
        std::strncpy(buffer, c.from, kDocMaxLength);
        EXPECT_EQ(IncrementDoc(buffer, c.up), c.ok) << c.from;
        EXPECT_STREQ(buffer, c.to) << c.from;
        // The QString form returns no status, so a failed increment shows only as an empty string.
        EXPECT_EQ(IncrementDoc(QString::fromLatin1(c.from), c.up), QString::fromLatin1(c.to)) << c.from;
    }
}

// B1 sorts before A2 because 1 is less than 2; the text decides only between equal numbers, as
// with 100 and 100A.
TEST(DocNumbersTest, CompareByTheTrailingNumberFirst) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } const cases[] = {
        {"", "1", -1},
        {"", "", 0},
        {"9", "10", -1},
        {"B1", "A2", -1},
        {"100", "100A", -1},
        {"A9", "A10", -1},
        {"10", "10A", -1},
        {"7", "7", 0},
        // Eleven digits do not fit 32 bits.
        {"4294967297", "4294967296", 1},
        {"99999999999", "9999999999", 1},
        // Only the first eleven characters are searched for the number.
        {"ABCDEFGHIJK5", "ABCDEFGHIJK4", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocCompare(c.a, c.b), c.order) << c.a << " " << c.b;
        // Swapping the operands must negate the result exactly, or a sort using this comparison
        // would have no consistent order.
        EXPECT_EQ(DocCompare(c.b, c.a), -c.order) << c.b << " " << c.a;
        EXPECT_EQ(DocCompareNSString(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
    }
    EXPECT_EQ(DocCompare(nullptr, "1"), -1);
    // The collation gets each text with its length. Byte order would put 10 before 9; the numeric
    // order does not.
    EXPECT_EQ(DocumentCollationShim(nullptr, 1, "9", 2, "10"), -1);
}

TEST(DocNumbersTest, TheTrailingNumberIsExtracted) {
    struct Case {
        const char* text;
        uint64_t value;
    } const cases[] = {{"CHK12", 12}, {"5ABC", 5}, {"ABC", 0}, {"", 0}, {"12345678901", 12345678901ull}};
    // The digits need not end the text (5ABC gives 5), text without digits gives 0, and eleven
    // digits come through whole in 64 bits.
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractDocumentNum(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

class DupDocTest : public RecordingTest {
protected:
    // Stores a balanced transaction first, then reopens its first line to set the number, with the
    // save enclosed in a store transaction.
    uint32_t numbered(int16_t view, const QString& document) {
        TransType t;
        store(view, {{1, -1000}, {5, 1000}}, &t);
        TargChange change(*edit, own(t, 0));
        change.after.document = document;
        store::BeginTransaction(*edit);
        EXPECT_TRUE(change.Save(*edit));
        EXPECT_TRUE(TransEndStoreTransaction(*edit, true));
        return own(t, 0);
    }
};

// The number given in view 14 is found from views 3 and 20 but not from 4. The cases with a quote,
// % and _ show that the text is matched literally: as a pattern, 10'0_ would match the stored
// 10'0%. ABC is stored too, yet never counts as a duplicate.
TEST_F(DupDocTest, DuplicatesAreFoundExactlyWithinTheSeriesOfViews) {
    const uint32_t billCheck = numbered(14, QStringLiteral("1001"));
    numbered(2, QStringLiteral("2002"));
    numbered(3, QStringLiteral("10'0%"));
    numbered(3, QStringLiteral("ABC"));
    numbered(3, QStringLiteral("12345678901"));
    struct Case {
        const char* document;
        int16_t view;
        bool dup;
    } const cases[] = {
        {"1001", 3, true},  {"2002", 3, false}, {"10'0%", 3, true}, {"10'0_", 3, false},
        {"10%", 3, false},  {"%", 3, false},    {"ABC", 3, false},  {"12345678901", 3, true},
        {"1001", 20, true}, {"1001", 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDupDoc(*edit, 1, c.view, QString::fromLatin1(c.document), 0), c.dup) << c.document;
    }
    // The line itself is left out.
    EXPECT_FALSE(IsDupDoc(*edit, 1, 14, QStringLiteral("1001"), billCheck));
    // Another account holds no duplicate.
    EXPECT_FALSE(IsDupDoc(*edit, 2, 3, QStringLiteral("1001"), 0));
}

TEST_F(DupDocTest, SortingByDocumentAgreesBetweenStoreAndMemory) {
    for (const char* d : {"10", "9", "A2", "B1", "100A", "100"}) {
        numbered(3, QString::fromLatin1(d));
    }
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("isSource == YES")));
    request.sort = {{QStringLiteral("document"), true, kDocCompareCollation}};
    QStringList order;
    for (const store::ObjectPtr& o : freshConnection()->managedObjectContext()->fetch(request)) {
        order << o->value(u"document").toString();
    }
    EXPECT_EQ(order, (QStringList{"B1", "A2", "9", "10", "100", "100A"}));
}

// The flag picks lastHandDoc or lastPrintDoc, and the answer is that number incremented, so
// CHK-0099 loses its zeros. The fields are set in memory without a save, so GetNextDoc must see
// the same account object.
TEST_F(DupDocTest, NextNumbersComeFromTheAccount) {
    Accnt* bank = TransAccnt(*edit, 1);
    ASSERT_TRUE(bank);
    bank->lastHandDoc = QStringLiteral("CHK-0099");
    bank->lastPrintDoc = QStringLiteral("500");
    EXPECT_EQ(GetNextDoc(*edit, 1, true), QStringLiteral("CHK-100"));
    EXPECT_EQ(GetNextDoc(*edit, 1, false), QStringLiteral("501"));
}

} // namespace
