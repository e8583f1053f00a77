// The vCard reader: folded lines, groups with their labels, TYPE parameters and escapes read back; what
// refuses the whole text (a version other than 3.0 and 4.0, an unterminated card, text that is not UTF-8,
// a line outside a card, too many cards, a card or a text over its bound); the kinds that are persons.

#include "platform/VCardReader.h"

#include <gtest/gtest.h>

namespace {

// Wraps property lines in one complete card. The body must end its own lines with CRLF, because
// END:VCARD is appended directly after it.
QByteArray card(const QByteArray& body, const QByteArray& version = "3.0") {
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + body + "END:VCARD\r\n";
}

TEST(VCardReader, ReadsFoldedGroupedAndEscapedProperties) {
    // The ADR line is folded: the CRLF and one space are the fold, and the second space belongs to
    // the value, so the street reads "3 Dock Lane".
    const QByteArray text = card("N:Baker;Ann;;;\r\n"
                                 "ORG:Baker \\; Sons;Bakery\r\n"
                                 "TEL;TYPE=WORK,VOICE:555-0100\r\n"
                                 "TEL;TYPE=\"work,fax\":555-0103\r\n"
                                 "item1.ADR:;;3 Dock\r\n  Lane;Shelbyville;IL;62565;USA\r\n"
                                 "item1.X-ABLabel:Ship To\r\n"
                                 "EMAIL;type=INTERNET;type=WORK:ann@bakers.example\r\n"
                                 "NOTE:a\\nb\r\n");
    QString error;
    const auto cards = vcard::ReadCards(text, &error);
    ASSERT_TRUE(cards) << error.toStdString();
    ASSERT_EQ(cards->size(), 1u);
    const vcard::Card& c = cards->front();
    EXPECT_EQ(c.first, QStringLiteral("Ann"));
    EXPECT_EQ(c.last, QStringLiteral("Baker"));
    EXPECT_EQ(c.organization, QStringLiteral("Baker ; Sons"));
    ASSERT_EQ(c.phones.size(), 2u);
    // Types come back in lower case, and the quoted list "work,fax" on the second number splits
    // just like the unquoted one.
    EXPECT_EQ(c.phones[0].types, (QStringList{"work", "voice"}));
    EXPECT_EQ(c.phones[1].types, (QStringList{"work", "fax"}));
    ASSERT_EQ(c.addresses.size(), 1u);
    EXPECT_EQ(c.addresses[0].street, QStringLiteral("3 Dock Lane"));
    // The label arrives on a line of its own and is tied to the address only by the shared prefix
    // item1.
    EXPECT_EQ(c.addresses[0].label, QStringLiteral("Ship To"));
    // Labels match whatever their case: "Ship To" is found by "ship to".
    EXPECT_TRUE(vcard::Card::hasLabel(c.addresses[0].types, c.addresses[0].label, QStringLiteral("ship to")));
    ASSERT_EQ(c.emails.size(), 1u);
    EXPECT_EQ(c.emails[0].types, (QStringList{"internet", "work"}));
    EXPECT_TRUE(c.isPerson());
    EXPECT_FALSE(c.showsAsCompany());
}

TEST(VCardReader, KindsAndShowAs) {
    struct Case {
        QByteArray body, version;
        bool person, company;
    };
    // Being a person and showing as a company are separate answers: both Acme cards give true for
    // both, while the groups and the location give false for both.
    const Case cases[] = {
        {"N:A;B;;;\r\n", "3.0", true, false},
        {"KIND:individual\r\nN:A;B;;;\r\n", "4.0", true, false},
        {"KIND:org\r\nORG:Acme\r\n", "4.0", true, true},
        {"X-ABShowAs:COMPANY\r\nORG:Acme\r\n", "3.0", true, true},
        {"KIND:group\r\nFN:Friends\r\n", "4.0", false, false},
        {"X-ADDRESSBOOKSERVER-KIND:group\r\nFN:Friends\r\n", "3.0", false, false},
        {"KIND:location\r\nFN:Here\r\n", "4.0", false, false},
    };
    for (const Case& c : cases) {
        const auto cards = vcard::ReadCards(card(c.body, c.version));
        // The assertion stops the test before front() is called on a refused text.
        ASSERT_TRUE(cards) << c.body.toStdString();
        EXPECT_EQ(cards->front().isPerson(), c.person) << c.body.toStdString();
        EXPECT_EQ(cards->front().showsAsCompany(), c.company) << c.body.toStdString();
    }
}

TEST(VCardReader, RefusesTheWholeText) {
    const QByteArray good = card("N:A;B;;;\r\n");
    QByteArray many;
    // The <= is intended: it builds kMaxCards + 1 cards, one more than the bound.
    for (int i = 0; i <= vcard::kMaxCards; ++i)
        many += good;
    // The note's text alone is kMaxCardBytes long, so the lines around it take the card over the
    // bound.
    const QByteArray bigCard = card("NOTE:" + QByteArray(vcard::kMaxCardBytes, 'x') + "\r\n");
    // Most cases put a good card beside the bad part, so a reader that returned the good card and
    // skipped the rest would fail here.
    const QByteArray cases[] = {
        good + card("N:C;D;;;\r\n", "2.1"),
        good + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:C;D;;;\r\n",
        good + card("N:\xff\xfe;D;;;\r\n"),
        "N:A;B;;;\r\n" + good,
        good + "BEGIN:VCARD\r\nVERSION:3.0\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
        many,
        bigCard,
        QByteArray(vcard::kMaxBytes + 1, ' '),
        good + card("this line has no colon\r\n"),
    };
    int i = 0;
    for (const QByteArray& text : cases) {
        QString error;
        EXPECT_FALSE(vcard::ReadCards(text, &error)) << "case " << i;
        EXPECT_FALSE(error.isEmpty()) << "case " << i;
        ++i;
    }
    // Two good cards in a row are accepted, so joining cards is not what refuses the cases above.
    EXPECT_TRUE(vcard::ReadCards(good + good));
    // An empty text is no error: the result is present and holds no cards.
    EXPECT_TRUE(vcard::ReadCards(QByteArray())->empty());
}

} // namespace
