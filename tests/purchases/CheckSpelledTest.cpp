// The amount of a check in words, through the program's word lists (3250, 3300) and through a list of
// long words that forces the shorter passes and the cut.

#include "purchases/CheckSpelled.h"
#include "core/base/CarbonResourceMgr.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

BalType money(uint32_t dollars, uint8_t cents) {
    return DollarType(dollars, cents, true);
}

// Items 1 to 19 are the numbers themselves and the tens follow from 20, so a tens digit t is item
// 18 + t: forty is 22. Items 28, 29 and 30 are hundred, thousand and million, 31 is the short form
// of hundred, and 34 stands for no dollars.
QString word(int i) {
    return GetIndNSString(3250, uint16_t(i));
}

// The text before its fill, as the check shows it: the first letter upper case.
QString line(QString text) {
    // The text must not be empty, since its first character is written in place.
    text[0] = text[0].toUpper();
    return text;
}

// The digits are taken as given, so a leading zero has to be passed, as in "05". The result starts
// with a blank of its own; after a group word that already ends in one, as in a million, two
// blanks stand together.
QString cents(const char* digits) {
    return QLatin1Char(' ') + GetIndNSString(3300, 1) + QLatin1Char(' ') + QLatin1String(digits) +
           GetIndNSString(3300, 2) + QStringLiteral("100");
}

} // namespace

TEST(CheckSpelledTest, AmountsAreWrittenOutAsTheWordListsSpellThem) {
    const QString blank = QStringLiteral(" ");
    struct Case {
        const char* what;
        BalType amount;
        QString text; // before the fill
    } cases[] = {
        {"cents only take the no-dollars word", money(0, 5), line(word(34) + cents("05"))},
        {"a million: the empty groups still give the units' blank", money(1000000, 0),
         line(word(1) + blank + word(30) + blank + cents("00"))},
        {"a thousand likewise", money(1000, 0), line(word(1) + blank + word(29) + blank + cents("00"))},
        {"forty-five", money(45, 0), line(word(22) + QLatin1Char('-') + word(5) + cents("00"))},
        {"forty has no hyphen", money(40, 0), line(word(22) + cents("00"))},
        {"a hundred and twenty thousand", money(120000, 0),
         line(word(1) + blank + word(28) + blank + word(20) + blank + word(29) + blank + cents("00"))},
        {"every group", money(1234, 56),
         line(word(1) + blank + word(29) + blank + word(2) + blank + word(28) + blank + word(21) +
              QLatin1Char('-') + word(4) + cents("56"))},
        {"eleven to nineteen are words of their own", money(17, 10), line(word(17) + cents("10"))},
    };
    // The fill is made of whole two-character pairs, so its length is even. The total is therefore
    // 122 for a text of even length and 123 for an odd one: 73 characters take 25 pairs and come
    // to 123.
    for (const Case& c : cases) {
        const QString spelled = CheckSpelledAmount(c.amount);
        EXPECT_TRUE(spelled.startsWith(c.text)) << c.what << ": " << spelled.toStdString();
        const QString fill = spelled.mid(c.text.size());
        EXPECT_EQ(fill, GetIndNSString(3300, 3).repeated(fill.size() / 2)) << c.what;
        EXPECT_TRUE(spelled.size() == 122 || spelled.size() == 123) << c.what << " " << spelled.size();
        // Only the first letter is turned to upper case.
        EXPECT_EQ(spelled.mid(1, c.text.size() - 1), c.text.mid(1)) << c.what;
    }
    // Zero dollars with some cents still gives a text, but zero in both gives an empty string.
    EXPECT_EQ(CheckSpelledAmount(money(0, 0)), QString()) << "nothing and no fill";
    EXPECT_EQ(CheckSpelledAmount(DollarType()), QString()) << "an empty amount";
}

// The short forms change only the word for hundred, item 31 in place of 28. The digits flag writes
// the numbers as figures but keeps that word, so 912 becomes 9, the short word, 12. In figures 45
// has no hyphen, and a group of 0 gives nothing.
TEST(CheckSpelledTest, GroupsOfThreeDigitsInWordsAndInDigits) {
    struct Case {
        int n;
        bool shortForms;
        bool digits;
        QString text;
    } cases[] = {
        {45, false, false, word(22) + QLatin1Char('-') + word(5)},
        {45, false, true, QStringLiteral("45")},
        {40, false, true, QStringLiteral("40")},
        {7, false, true, QStringLiteral("7")},
        {300, false, false, word(3) + QLatin1Char(' ') + word(28)},
        {912, true, false, word(9) + QLatin1Char(' ') + word(31) + QLatin1Char(' ') + word(12)},
        {912, true, true, QStringLiteral("9 ") + word(31) + QStringLiteral(" 12")},
        {0, false, false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumString(c.n, c.shortForms, c.digits), c.text) << c.n;
}

TEST(CheckSpelledTest, ALongTextRetriesWithShortFormsThenDigitsThenIsCut) {
    CheckWords w = CheckWords::fromResources();
    // Every number word is padded to 14 characters, so that lengths can be counted. 2,002,002 in
    // long words takes 68 characters and " and 00/100" another 11, which makes 79. With the
    // one-letter forms it is 48 + 11 = 59 and fits.
    for (int i = 1; i <= 27; ++i)
        w.words[size_t(i)] = QStringLiteral("w%1").arg(i).leftJustified(14, QLatin1Char('x'));
    w.words[28] = QStringLiteral("HUNDREDWORD");
    w.words[29] = QStringLiteral("THOUSANDWORD");
    w.words[30] = QStringLiteral("MILLIONWORD");
    w.words[31] = QStringLiteral("h");
    w.words[32] = QStringLiteral("t");
    w.words[33] = QStringLiteral("m");
    w.fill = QStringLiteral("-=");

    // The long words give 75 or more; the short forms bring it below.
    const QString shortForms = CheckSpelledAmount(money(2002002, 0), w);
    EXPECT_TRUE(
        shortForms.startsWith(QStringLiteral("W2xxxxxxxxxxxx m w2xxxxxxxxxxxx t w2xxxxxxxxxxxx and 00/100")))
        << shortForms.toStdString();

    // Still too long with short forms: digits.
    const QString digits = CheckSpelledAmount(money(99999999, 99), w);
    // In words, 99 alone takes 29 characters, so three such groups are too long even with the
    // short forms. In digits the whole text is 31.
    EXPECT_TRUE(digits.startsWith(QStringLiteral("99 m 9 h 99 t 9 h 99 and 99/100"))) << digits.toStdString();

    // Too long even with digits: cut to 73, then filled.
    const QString s = QStringLiteral("s").repeated(20);
    // Four group words of 20 characters make the digit form 107 long, so no pass is short enough
    // and the cut is reached.
    w.words[31] = w.words[32] = w.words[33] = s;
    const QString cut = CheckSpelledAmount(money(99999999, 99), w);
    // One arg() call replaces every %1, so the same word lands in all four places.
    const QString composed = QStringLiteral("99 %1 9 %1 99 %1 9 %1 99 and 99/100").arg(s);
    EXPECT_EQ(cut.left(73), composed.left(73));
    // 25 pairs bring the 73 characters kept to 123.
    EXPECT_EQ(cut.mid(73), QStringLiteral("-=").repeated(25));
    EXPECT_EQ(cut.size(), 123);
}

TEST(CheckSpelledTest, OnlyCheckViewsShowTheAmountInWords) {
    auto edit = NewTEditType();
    // The line has to exist before targs[0] is written; the amount to spell is taken from it.
    edit->newT->SetTotTargets(1);
    edit->newT->targs[0].amount = DollarType(12, 0, false); // a check of 12.00
    // One buffer serves both loops and only its view changes, so the view alone decides between
    // the words and an empty string.
    for (int16_t view : {3, 14, 20, 21}) {
        edit->view = view;
        EXPECT_TRUE(CheckSpelledText(*edit).startsWith(line(word(12)))) << view;
    }
    for (int16_t view : {1, 9, 11, 12, 19}) {
        edit->view = view;
        EXPECT_EQ(CheckSpelledText(*edit), QString()) << view;
    }
}
