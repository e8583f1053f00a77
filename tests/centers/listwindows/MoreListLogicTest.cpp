// The pieces of the remaining list windows that stand without a window: marking to-dos done in one
// commit (and nothing on a failed one), a note's one-line description, the address-card reader's
// refusals and fields, and the invoice list's predicate and filters.

#include "../../lists/ListFixtures.h"

#include "centers/listwindows/ToDoListLogic.h"
#include "centers/sources/InvoiceListFilters.h"
#include "centers/sources/NameListCards.h"
#include "lists/kinds/EdListToDo.h"

#include <gtest/gtest.h>

namespace {

using namespace centers;

// Seeds two to-dos, which the tests address as records 1 and 2, and reads the done mark from two
// places: the record kept in the store and the element held by the open list. A write has to leave
// both in agreement.
class ToDoMarksTest : public ListCompany {
protected:
    // The base set-up runs first; the list's maker is registered and the records seeded before
    // Open(), so both are in place when the company opens.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kToDoListID, [] { return makeToDoList(); });
        ToDo a, b;
        a.toDoText = QStringLiteral("Call the bank");
        b.toDoText = QStringLiteral("File the taxes");
        Seed<ToDoEdList>(std::vector<ToDo>{a, b});
        Open();
    }
    // The cast gives null for an absent record as well as for one of another type, so false can
    // mean "not done" or "not there". Only a true result proves something about the mark.
    bool stored(int32_t rec) {
        const auto* t = dynamic_cast<const ToDo*>(store.stored(ToDoEdList().entityName, rec));
        return t && t->isDone;
    }
    // There is no null check here, so rec must be a record that the list holds.
    bool inList(int16_t rec) { return gpToDoList()->GetElement(rec)->isDone; }
};

TEST_F(ToDoMarksTest, EveryToDoInOneCommitOrNoneWhenTheCommitFails) {
    // Counted after set-up, so that only the commits made by the call under test are compared.
    const int before = store.commits;
    // An empty result means success; a failed write returns text.
    EXPECT_TRUE(WriteToDoDoneMarks({1, 2}, true).isEmpty());
    EXPECT_EQ(store.commits, before + 1);
    EXPECT_TRUE(stored(1) && stored(2) && inList(1) && inList(2));

    // Both marks are true by now, and the failing call asks for false, so a change that slipped
    // through in either place would show.
    store.failNextCommit = true;
    EXPECT_FALSE(WriteToDoDoneMarks({1, 2}, false).isEmpty());
    EXPECT_TRUE(stored(1) && stored(2));
    EXPECT_TRUE(inList(1) && inList(2));
}

TEST(ToDoDescriptionTest, LinesAreTrimmedAndJoinedWithTwoSpaces) {
    // Each line is trimmed before joining, so the three spaces before "for" give way to exactly
    // two. "\r\n" counts as one break and a lone "\r" as another: "a\r\nb\rc" has three pieces.
    const struct {
        const char* note;
        const char* row;
    } cases[] = {{"Order paper\n   for the printer  ", "Order paper  for the printer"},
                 {"One line", "One line"},
                 {"a\r\nb\rc", "a  b  c"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ToDoDescriptionText(QString::fromLatin1(c.note)), QString::fromLatin1(c.row)) << c.note;
}

// ---- Address cards -------------------------------------------------------------------------------------

// As python3-vobject writes a card (tests/centers/cards/make_cards.py).
const char kEmployeeCard[] = "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                             "ADR;TYPE=WORK:;;12 Long Road;Springfield;IL;62701;USA\r\n"
                             "EMAIL;TYPE=WORK:dana@example.com\r\nFN:Dana Reyes\r\nN:Reyes;Dana;;;\r\n"
                             "TEL;TYPE=WORK:555-0100\r\nTEL;TYPE=CELL:555-0101\r\nTEL;TYPE=HOME:555-0102\r\n"
                             "END:VCARD\r\n";

TEST(AddressCardsTest, ReadsTheFieldsOfACard) {
    const auto cards = ReadAddressCards(QByteArray(kEmployeeCard));
    // An assertion that stops the test, because the next lines dereference the result.
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 1u);
    const AddressCard& c = cards->front();
    EXPECT_TRUE(c.isPerson);
    EXPECT_EQ(c.first, QStringLiteral("Dana"));
    EXPECT_EQ(c.last, QStringLiteral("Reyes"));
    ASSERT_EQ(c.phones.size(), 3u);
    // Types come back in lower case, CELL as "cell", and phones keep the card's order, so index 1
    // is the second TEL line.
    EXPECT_EQ(c.phones[1].types, QStringList({"cell"}));
    ASSERT_EQ(c.addresses.size(), 1u);
    EXPECT_EQ(c.addresses[0].city, QStringLiteral("Springfield"));
    EXPECT_EQ(CardDisplayName(c), QStringLiteral("Dana Reyes"));

    // With every part of N empty, the display name comes from ORG, and only from the part before
    // its semicolon.
    const auto company = ReadAddressCards(
        "BEGIN:VCARD\nVERSION:4.0\nN:;;;;\nORG:Harbor Freight Lines;Dock\nX-ABSHOWAS:COMPANY\n"
        "TEL;TYPE=\"work,fax\":tel:555-0201\nEND:VCARD\n");
    ASSERT_TRUE(company);
    EXPECT_EQ(CardDisplayName(company->front()), QStringLiteral("Harbor Freight Lines"));
    // The quoted TYPE value is split at its comma into two types, and the "tel:" prefix is dropped
    // from the number.
    EXPECT_EQ(company->front().phones.front().types, QStringList({"work", "fax"}));
    EXPECT_EQ(company->front().phones.front().value, QStringLiteral("555-0201"));
    const auto group = ReadAddressCards("BEGIN:VCARD\nVERSION:4.0\nKIND:group\nN:Team;;;;\nEND:VCARD\n");
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->front().isPerson);
    // A folded line is one line.
    const auto folded = ReadAddressCards("BEGIN:VCARD\nVERSION:3.0\nN:Ko;Al\n ma;;;\nEND:VCARD\n");
    ASSERT_TRUE(folded);
    // Unfolding removes the line break and the one space after it, so "Al" and "ma" join without a
    // gap.
    EXPECT_EQ(folded->front().first, QStringLiteral("Alma"));
}

TEST(AddressCardsTest, AnythingOutOfShapeRefusesTheWhole) {
    const QByteArray longField = "BEGIN:VCARD\nVERSION:3.0\nN:" + QByteArray(300, 'x') + ";A;;;\nEND:VCARD\n";
    const QByteArray bigCard =
        "BEGIN:VCARD\nVERSION:3.0\nNOTE:" + QByteArray(70 * 1024, 'x') + "\nEND:VCARD\n";
    QByteArray many;
    // The <= makes one card more than the limit; each card is well formed, so only their number
    // can cause the refusal.
    for (int i = 0; i <= kCardDropMaxCards; ++i)
        many += "BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\nEND:VCARD\n";
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"not UTF-8", "BEGIN:VCARD\nVERSION:3.0\nN:K\xff;Al;;;\nEND:VCARD\n"},
        {"field over the bound", longField},
        {"card over the bound", bigCard},
        {"unclosed card", "BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\n"},
        {"line outside a card", "N:A;B;;;\nBEGIN:VCARD\nEND:VCARD\n"},
        {"nested card", "BEGIN:VCARD\nBEGIN:VCARD\nEND:VCARD\nEND:VCARD\n"},
        {"old version", "BEGIN:VCARD\nVERSION:2.1\nN:A;B;;;\nEND:VCARD\n"},
        {"no colon", "BEGIN:VCARD\nVERSION 3.0\nEND:VCARD\n"},
        {"too many cards", many},
        {"too large", QByteArray(kCardDropMaxBytes + 1, '\n')},
    };
    // A refusal must both return no cards and fill in the error text; c.what names the failing
    // case in the output.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadAddressCards(c.data, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// ---- Invoice list --------------------------------------------------------------------------------------

TEST(InvoiceListFiltersTest, ThreeFiltersInOrderOverInvoicesOnly) {
    InvoiceListFilters list;
    QStringList names;
    for (const Filter& f : list.contentFilters())
        names << f.name;
    // The order matters as well as the names, since shows() picks a filter by its index in this
    // list.
    EXPECT_EQ(names, QStringList({"All Invoices", "Open Invoices", "Invoices to Print"}));
    // Stands in for a list row: the returned function looks up a value by key. It captures the map
    // by copy because it outlives this call.
    auto line = [](int type, bool paid, bool toPrint) -> store::ValueForKeyPath {
        const QVariantMap v{{"type", type}, {"paid", paid}, {"toPrint", toPrint}};
        return [v](const QString& key) { return v.value(key); };
    };
    // Type 4 is the invoice here. The paid one marked for printing appears under filters 0 and 2
    // but not 1; the type 5 row is also marked for printing, yet filter 2 leaves it out.
    const struct {
        int type;
        bool paid, toPrint;
        bool all, open, print;
    } cases[] = {
        {4, false, false, true, true, false},
        {4, true, true, true, false, true},
        {5, false, true, false, false, false}, // a sales receipt is no invoice
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.shows(line(c.type, c.paid, c.toPrint), 0), c.all) << c.type << c.paid;
        EXPECT_EQ(list.shows(line(c.type, c.paid, c.toPrint), 1), c.open) << c.type << c.paid;
        EXPECT_EQ(list.shows(line(c.type, c.paid, c.toPrint), 2), c.print) << c.type << c.paid;
    }
    // Index 3 is one past the last filter and shows nothing, even for an unpaid invoice that
    // filters 0 and 1 accept.
    EXPECT_FALSE(list.shows(line(4, false, false), 3));
}

} // namespace
