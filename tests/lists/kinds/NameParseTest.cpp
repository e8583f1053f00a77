// Splitting typed names, joining the parts back, initials and their uniqueness.

#include "lists/kinds/NameParse.h"
#include "records/AccountRecords.h"

#include <gtest/gtest.h>

namespace {

// A comma alone does not mean that the last name was typed first. "Smith, John Q" is turned round,
// but "John Smith, Jr." keeps its suffix with the last name. Without a comma, the third of four
// words onward goes to the last name, so "John Q R Smith" gives "R Smith", and a single word is a
// last name.
TEST(NameParse, SplitsTheTypedForms) {
    struct Case {
        const char* typed;
        const char* first;
        const char* middle;
        const char* last;
    };
    const Case cases[] = {
        {"John Smith", "John", "", "Smith"},
        {"John Q Smith", "John", "Q", "Smith"},
        {"John Q R Smith", "John", "Q", "R Smith"},
        {"Smith, John Q", "John", "Q", "Smith"},
        {"Van Buren, Martin", "Martin", "", "Van Buren"},
        {"John Smith, Jr.", "John", "", "Smith, Jr."},
        {"John Q Smith, Jr.", "John", "Q", "Smith, Jr."},
        {"Dr. John Smith", "Dr. John", "", "Smith"},
        {"Smith", "", "", "Smith"},
        {"Smith,John", "John", "", "Smith"},
        {"Smith, J. R.", "J. R.", "", "Smith"},
        {"", "", "", ""},
        {"John   Smith", "John", "", "Smith"},
        // Words beyond the seventh stay inside the seventh, and so inside the last name.
        {"A B C D E F G H", "A", "B", "C D E F G H"},
    };
    for (const Case& c : cases) {
        // The trace names the row in a failure message, since a failed EXPECT lets the loop run
        // on.
        SCOPED_TRACE(c.typed);
        const NameParts p = NameSplit(QString::fromUtf8(c.typed));
        EXPECT_EQ(p.first, QString::fromUtf8(c.first));
        EXPECT_EQ(p.middle, QString::fromUtf8(c.middle));
        EXPECT_EQ(p.last, QString::fromUtf8(c.last));
    }
}

TEST(NameParse, PartsAreCutToTheirBytesBetweenCharacters) {
    // 13 two-byte letters are 26 bytes: the last name keeps 12 of them (24 bytes).
    const QString longLast = QString(13, QChar(0x00E9));
    // "Ann" takes the place of the first name, so the accented word is the last name alone. A
    // thirteenth letter would reach 26 bytes, and half of one would not be valid UTF-8.
    const NameParts p = NameSplit(QStringLiteral("Ann ") + longLast);
    EXPECT_EQ(p.last, QString(12, QChar(0x00E9)));
    EXPECT_EQ(NameByteLength(p.last), 24);
}

TEST(NameParse, MergesInBothOrders) {
    struct Case {
        const char* what;
        const char* first;
        const char* middle;
        const char* last;
        bool lastFirst;
        const char* merged;
    };
    // The comma is written only when the last name comes first and something follows it, so
    // "Smith" stands alone. In the long row the parts have 22, 3 and 14 bytes, 39 together, so the
    // middle one is dropped and 37 bytes remain with the space.
    const Case cases[] = {
        {"natural", "John", "Q", "Smith", false, "John Q Smith"},
        {"last first", "John", "Q", "Smith", true, "Smith, John Q"},
        {"no last name, last first", "John", "Q", "", true, ", John Q"},
        {"no last name, natural", "John", "", "", false, "John"},
        {"only a last name", "", "", "Smith", true, "Smith"},
        {"only a middle initial, last first", "", "Q", "Smith", true, "Smith, Q"},
        {"all empty", "", "", "", false, ""},
        {"all empty, last first", "", "", "", true, ""},
        // a + b + c above 38 leaves the middle initial out.
        {"long parts", "Bartholomew-Maximilian", "QRS", "Smithson-Jones", false,
         "Bartholomew-Maximilian Smithson-Jones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString merged = NameMerge(QString::fromUtf8(c.first), QString::fromUtf8(c.middle),
                                         QString::fromUtf8(c.last), c.lastFirst);
        EXPECT_EQ(merged, QString::fromUtf8(c.merged));
        EXPECT_LE(NameByteLength(merged), kNameDisplayBytes);
    }
    // A last name beyond its stored width never overflows the display name.
    EXPECT_LE(NameByteLength(NameMerge(QStringLiteral("A"), QString(), QString(45, QLatin1Char('x')), true)),
              41);
}

TEST(NameParse, InitialsSkipBlanksAndStopAtThree) {
    QString out;
    // The answer is the number of initials, and the text goes to the out parameter. The same
    // string is used for each call, so the empty name at the end also shows that old letters are
    // cleared.
    EXPECT_EQ(NameGetInitials(QStringLiteral("  Mary Ann Lee"), &out), 3);
    EXPECT_EQ(out, QStringLiteral("MAL"));
    EXPECT_EQ(NameGetInitials(QStringLiteral("Mary Ann Lee Jones"), &out), 3);
    EXPECT_EQ(out, QStringLiteral("MAL"));
    EXPECT_EQ(NameGetInitials(QStringLiteral("Cher "), &out), 1);
    EXPECT_EQ(out, QStringLiteral("C"));
    EXPECT_EQ(NameGetInitials(QString(), &out), 0);
    EXPECT_TRUE(out.isEmpty());
}

// The candidate is tried first, then its first and last letters, then those with the digits 2 to
// 8. Case is ignored in comparing but kept in the answer. With all of them taken, "AB" comes back
// although it is in use, so the answer alone does not prove uniqueness.
TEST(NameParse, UniqueInitialsStepThroughTheBase) {
    struct Case {
        const char* what;
        const char* candidate;
        QSet<QString> taken;
        const char* expected;
    };
    const Case cases[] = {
        {"free", "JQS", {}, "JQS"},
        {"JQS and JS taken", "JQS", {"JQS", "JS"}, "JS2"},
        {"taken in other case", "jqs", {"JQS"}, "js"},
        {"two letters", "JS", {"JS", "JS2", "JS3"}, "JS4"},
        {"all taken", "AB", {"AB", "AB2", "AB3", "AB4", "AB5", "AB6", "AB7", "AB8"}, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameUniqueInitialsFor(QString::fromUtf8(c.candidate), c.taken),
                  QString::fromUtf8(c.expected));
    }
    // A record gets initials from its parts and the set learns them.
    Name n(2);
    n.first = QStringLiteral("Jane");
    n.mi = QStringLiteral("Q");
    n.last = QStringLiteral("Smith");
    QSet<QString> taken{QStringLiteral("JQS")};
    // The set is changed by the call, so a caller that passes one set through many records gives
    // each the benefit of the earlier choices.
    NameSetUniqueInitials(n, taken);
    EXPECT_EQ(n.initials, QStringLiteral("JS"));
    EXPECT_TRUE(taken.contains(QStringLiteral("JS")));
}

} // namespace
