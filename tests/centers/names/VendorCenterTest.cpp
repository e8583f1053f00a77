// The vendor center's pieces that need no window: its kinds and their conditions (overdue bills, bill
// payments by check and by card, the hidden balance details), the account items in chart order with
// their indents and titles, a rebuilt account list keeping the chosen account, the vendor a card gives,
// and the vendor map's label.

#include "centers/names/CenterTransactionPane.h"
#include "centers/names/CustomerCenterCards.h"
#include "centers/names/VendorCenterFilters.h"
#include "centers/sources/CenterMaps.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/values/DateExt.h"

#include <gtest/gtest.h>

namespace {

using centers::AccountForFilter;
using centers::Filter;

// Keeps the order of the filters, so comparing the result checks the sequence as well as the
// names.
QStringList titles(const std::vector<Filter>& filters) {
    QStringList out;
    for (const Filter& f : filters)
        out << f.name;
    return out;
}

// The reference points into c, which must outlive it. An unknown name records a failure and gives
// the first kind, so the list may not be empty.
const centers::TransactionFilter& kind(const centers::VendorCenterFilterContent& c, const char* name) {
    for (const centers::TransactionFilter& f : c.transactionFilterContent)
        if (f.name == QLatin1String(name))
            return f;
    ADD_FAILURE() << name;
    return c.transactionFilterContent.front();
}

// An entry reads id, account type, indent level, place in the chart, name. The places are
// deliberately out of step with the order here: a correct list sorts Savings (1) before Checking
// (3) and Petty Cash (4). Type 0 belongs to the bank list, 6 to the card list, and Rent with 12 to
// neither.
const std::vector<AccountForFilter> kAccounts = {
    {11, 0, 0, 3, QStringLiteral("Checking")},   {12, 6, 0, 5, QStringLiteral("Visa")},
    {13, 0, 1, 4, QStringLiteral("Petty Cash")}, {14, 0, 0, 1, QStringLiteral("Savings")},
    {15, 6, 2, 6, QStringLiteral("Travel")},     {16, 12, 0, 2, QStringLiteral("Rent")},
};

TEST(VendorCenterFilters, KindsTheirConditionsAndTheHiddenBalanceDetails) {
    const centers::VendorCenterFilterContent c = centers::BuildVendorCenterFilterContent(kAccounts);
    EXPECT_EQ(titles(c.vendorFilterContent), (QStringList{"All Vendors", "Active Vendors", "Inactive Vendors",
                                                          "Vendors with Open Balances"}));
    // Asserted, not just expected, because the kVendor constants index this list below.
    ASSERT_EQ(c.transactionFilterContent.size(), 12u);
    for (const centers::TransactionFilter& f : c.transactionFilterContent)
        EXPECT_EQ(f.hideFromDataEntryUser, f.name == u"Balance Details") << f.name.toStdString();
    // The constants are bare positions. Comparing the names ties them to the list, so a kind
    // inserted ahead of them fails here before a pane replaces the wrong kind's accounts.
    EXPECT_EQ(c.transactionFilterContent[centers::kVendorChecksKind].name, QStringLiteral("Checks"));
    EXPECT_EQ(c.transactionFilterContent[centers::kVendorCardChargesKind].name,
              QStringLiteral("Credit Card Charges"));
    EXPECT_EQ(c.transactionFilterContent[centers::kVendorCardCreditsKind].name,
              QStringLiteral("Credit Card Credits"));

    // Which views a kind takes.
    const auto shows = [](const centers::TransactionFilter& f, int view) {
        // Only the type is answered, and any other key gives an invalid QVariant, so the results
        // rest on the type condition. The predicate is dereferenced unchecked: a kind in the table
        // below needs one.
        return store::evaluatePredicate(*f.predicate, [view](const QString& key) -> QVariant {
            return key == u"type" ? QVariant(view) : QVariant();
        });
    };
    struct Case {
        const char* kind;
        int view;
        bool shown;
    };
    // Views 14 and 15 share Bill Payments, and 14 is kept out of Checks just as 3 is kept out of
    // Bill Payments, so neither view shows up under both kinds.
    for (const Case& k :
         {Case{"Bill Payments", 14, true}, Case{"Bill Payments", 15, true}, Case{"Bill Payments", 3, false},
          Case{"Bills", 9, true}, Case{"Bills", 12, false}, Case{"Bill Credits", 12, true},
          Case{"Purchase Orders", 17, true}, Case{"Item Receipts", 19, true}, Case{"Checks", 3, true},
          Case{"Checks", 14, false}, Case{"Credit Card Charges", 1, true},
          Case{"Credit Card Credits", 11, true}, Case{"Sales Tax Payments", 16, true}})
        EXPECT_EQ(shows(kind(c, k.kind), k.view), k.shown) << k.kind << " " << k.view;

    // Overdue: unpaid bills due before today; one due today is not overdue, a paid one never is.
    SetTodayOverride(DateType(16, 3, 111));
    const QDateTime today = DateExt::currentTime();
    // at() throws when the kind has fewer than three filters, and the name confirms that the third
    // is the one meant.
    const Filter& overdue = kind(c, "Bills").secondaryFilters.at(2);
    EXPECT_EQ(overdue.name, QStringLiteral("Overdue"));
    // Due dates are midnights in the program's zone. A bill of the 16th therefore equals the start
    // of today, which is the exclusive end of the overdue range.
    const auto bill = [&](int dueDay, bool paid) {
        const QDateTime due = DateExt::dateWithYear(2011, 3, dueDay, 0, 0, 0, DateExt::timeZone());
        return overdue.matches(
            [&](const QString& key) -> QVariant {
                if (key == u"dueDate")
                    return due;
                if (key == u"paid")
                    return paid;
                return QVariant();
            },
            today);
    };
    EXPECT_TRUE(bill(15, false));
    EXPECT_FALSE(bill(16, false));
    EXPECT_FALSE(bill(15, true));
    // A plain TEST has no TearDown. The override is process-wide, and without this line later
    // tests would still run on 16 March 2011.
    SetTodayOverride(std::nullopt);
}

TEST(VendorCenterFilters, AccountItemsInChartOrderIndentedAndRetitledWhenRebuilt) {
    const centers::VendorCenterFilterContent c = centers::BuildVendorCenterFilterContent(kAccounts);
    const std::vector<Filter>& banks =
        c.transactionFilterContent[centers::kVendorChecksKind].secondaryFilters;
    // Each indent level adds four spaces to the title: Petty Cash at level 1 gets four, and Travel
    // at level 2 gets eight in the card list.
    EXPECT_EQ(titles(banks),
              (QStringList{"Show All Bank Accounts", "Savings", "Checking", "    Petty Cash"}));
    // The leading item carries no predicate, so choosing it leaves all accounts in.
    EXPECT_FALSE(banks.front().predicate.has_value());
    EXPECT_EQ(banks[3].contextAccount, 13);
    // The item for account 13 filters on account.itemID, the same id it offers as contextAccount,
    // and not on the title, which holds indent spaces and can change.
    EXPECT_TRUE(store::evaluatePredicate(*banks[3].predicate, [](const QString& key) -> QVariant {
        return key == u"account.itemID" ? QVariant(13) : QVariant();
    }));
    // Both card kinds list the same card accounts.
    EXPECT_EQ(titles(c.transactionFilterContent[centers::kVendorCardCreditsKind].secondaryFilters),
              (QStringList{"Show All Credit Card Accounts", "Visa", "        Travel"}));
    // A rebuilt list titles its first item differently, without "Show". Code looking for that item
    // should go by position 0 and not by its text.
    EXPECT_EQ(titles(centers::RebuiltBankAccountFilters(kAccounts)).front(),
              QStringLiteral("All Bank Accounts"));
    EXPECT_EQ(titles(centers::RebuiltCreditCardFilters(kAccounts)).front(),
              QStringLiteral("All Credit Card Accounts"));
}

TEST(VendorCenterFilters, ARebuiltListKeepsTheChosenAccountAndDropsADeletedOne) {
    centers::CenterTransactionPane pane(
        QStringLiteral("VendorCenterTest"),
        centers::BuildVendorCenterFilterContent(kAccounts).transactionFilterContent, nullptr);
    // The show menu leaves out Balance Details: Checks stands one place higher there.
    pane.setShowIndex(int(centers::kVendorChecksKind) - 1);
    // setShowIndex counts the places in the menu, while setSecondaryFilters counts kinds in the
    // full list. That is why 1 is subtracted above and not in the calls below; the name proves
    // that the right kind was reached.
    ASSERT_EQ(pane.show().name, QStringLiteral("Checks"));
    pane.setFilterByIndex(2); // Checking
    // The chosen account gets a new title, so the pane can find it again only by its id.
    std::vector<AccountForFilter> renamed = kAccounts;
    renamed[0].numberAndName = QStringLiteral("Main Checking");
    // Place 0 sorts ahead of Savings, which gives All, Payroll, Savings, Main Checking, Petty
    // Cash. The chosen account moves from index 2 to 3, and a pane that kept the bare index would
    // now show Savings.
    renamed.push_back({17, 0, 0, 0, QStringLiteral("Payroll")}); // first in the chart
    pane.setSecondaryFilters(centers::kVendorChecksKind, centers::RebuiltBankAccountFilters(renamed));
    EXPECT_EQ(pane.filterBy().name, QStringLiteral("Main Checking"));
    EXPECT_EQ(pane.filterByIndex(), 3);
    // Removes account 11, the chosen one. With nothing left to match, the choice falls back to
    // index 0, all accounts.
    renamed.erase(renamed.begin());
    pane.setSecondaryFilters(centers::kVendorChecksKind, centers::RebuiltBankAccountFilters(renamed));
    EXPECT_EQ(pane.filterByIndex(), 0);
    // Another kind's list changes nothing of the shown choice.
    pane.setFilterByIndex(1);
    // Replaces the card charges' accounts while Checks is shown, so the choice in Checks must stay
    // where it was.
    pane.setSecondaryFilters(centers::kVendorCardChargesKind, centers::RebuiltCreditCardFilters(renamed));
    EXPECT_EQ(pane.filterByIndex(), 1);
}

// When the text cannot be read, the parser's message is recorded and an empty list returned;
// callers assert the size before they touch front().
std::vector<vcard::Card> cards(const char* text) {
    QString error;
    std::optional<std::vector<vcard::Card>> read = vcard::ReadCards(QByteArray(text), &error);
    EXPECT_TRUE(read.has_value()) << error.toStdString();
    return read.value_or(std::vector<vcard::Card>{});
}

TEST(VendorCenterCards, TelephonesByLabelTheFirstWorkAddressAndTheName) {
    // In the first card the later work number 2 takes tel1 in place of 1. In the second, WORK,FAX
    // fills only the fax field, and home number 4, the fourth, is left out. In the third the pager
    // is passed over although it stands first.
    struct Case {
        const char* phones;
        const char* tel1;
        const char* tel2;
        const char* fax;
    };
    // Two work phones and a home: the second work phone and the home; four numbers: the first three.
    for (const Case& c :
         {Case{"TEL;TYPE=WORK:1\r\nTEL;TYPE=WORK:2\r\nTEL;TYPE=HOME:3\r\n", "2", "3", ""},
          Case{"TEL;TYPE=WORK:1\r\nTEL;TYPE=CELL:2\r\nTEL;TYPE=WORK,FAX:3\r\nTEL;TYPE=HOME:4\r\n", "1", "2",
               "3"},
          Case{"TEL;TYPE=PAGER:9\r\nTEL;TYPE=WORK:1\r\n", "1", "", ""}}) {
        const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lind;Ada;;;\r\nFN:Ada Lind\r\n") +
                                c.phones + "END:VCARD\r\n";
        const std::vector<vcard::Card> read = cards(text.constData());
        ASSERT_EQ(read.size(), 1u);
        const Name n = centers::VendorRecordFromCard(read.front(), false);
        EXPECT_EQ(n.tel1, QString::fromLatin1(c.tel1)) << c.phones;
        EXPECT_EQ(n.tel2, QString::fromLatin1(c.tel2)) << c.phones;
        EXPECT_EQ(n.faxNum, QString::fromLatin1(c.fax)) << c.phones;
    }
    const std::vector<vcard::Card> read =
        cards("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Hart;Ben;;;\r\nFN:Ben Hart\r\nORG:Hart Tools\r\n"
              "X-ABShowAs:COMPANY\r\nADR;TYPE=HOME:;;1 Home Lane;Shelby;IL;62001;\r\n"
              "ADR;TYPE=WORK:;;12 Mill Road;Springfield;IL;62704;\r\n"
              "ADR;TYPE=WORK:;;9 Other Street;Dover;DE;19901;\r\nEND:VCARD\r\n");
    ASSERT_EQ(read.size(), 1u);
    // The card shows itself as a company, so the organisation becomes the name and not Ben Hart.
    const Name n = centers::VendorRecordFromCard(read.front(), true);
    EXPECT_EQ(n.type, 1);
    EXPECT_EQ(n.name, QStringLiteral("Hart Tools"));
    EXPECT_TRUE(n.shouldSync);
    // The home address comes first on the card and a second work address last; the first one
    // marked WORK wins over both.
    EXPECT_EQ(n.street1[0], QStringLiteral("12 Mill Road"));
    EXPECT_EQ(n.city[0], QStringLiteral("Springfield"));
    // The printed lines are put together from the name and the same address parts, with city,
    // state and postal code joined on one line.
    EXPECT_EQ(n.addr[0], QStringLiteral("Hart Tools"));
    EXPECT_EQ(n.addr[1], QStringLiteral("12 Mill Road"));
    EXPECT_EQ(n.addr[2], QStringLiteral("Springfield, IL 62704"));
    // The second work address is not taken over as a shipping address.
    EXPECT_TRUE(n.shipTo[1].isEmpty());
}

TEST(VendorCenterMaps, TheLabelIsTheVendorsNameUnlessNameLinesStandAboveTheStreet) {
    // Vendors have template keys of their own, one for the map and one for directions. {16} takes
    // the label and {10} the vendor's street.
    AppServices::setLocalizer([](const QString& key) {
        if (key == u"maps street address predicate")
            return QStringLiteral("\\d+[A-Za-z]?\\s+\\S.*");
        if (key == u"vendor maps url")
            return QStringLiteral("https://www.openstreetmap.org/search?query={10}%20{12}&n={16}");
        if (key == u"vendor directions url")
            return QStringLiteral("https://www.openstreetmap.org/directions?from={4}&to={10}");
        return key;
    });
    centers::MapRequest r;
    r.entryName = QStringLiteral("Acme");
    // A street the predicate takes at once: no line goes into the label.
    r.entryLines = {"12 Mill Road", "Springfield, IL 62704", "", "", ""};
    QUrl url = centers::VendorMapUrl(r);
    ASSERT_TRUE(url.isValid());
    // toString() shows the escaped spaces as plain ones, so the expected text has them too.
    EXPECT_TRUE(url.toString().contains(QStringLiteral("12 Mill Road Springfield&n=Acme")))
        << url.toString().toStdString();
    QString shown;
    // Reads the label directly. With no line above the street, the entry name passed in is left as
    // the label.
    centers::EntryMapAddress(r.entryLines, r.entryName, {}, {}, &shown);
    EXPECT_EQ(shown, QStringLiteral("Acme"));
    // An address the parser does not complete still opens, with empty parts.
    r.entryLines = {"somewhere", "", "", "", ""};
    url = centers::VendorMapUrl(r);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), QStringLiteral("www.openstreetmap.org"));
    // The flag selects the other template. Both have the same host, so the path is what tells them
    // apart.
    r.directions = true;
    EXPECT_EQ(centers::VendorMapUrl(r).path(), QStringLiteral("/directions"));
    // Without a fixture the process-wide localizer has to be put back by hand.
    AppServices::setLocalizer({});
}

} // namespace
