/*
 * Checks that list searches agree with the order the lists are sorted in, for exact, prefix and
 * nearest lookups, type-ahead in trees, duplicate checks and keyboard selection. Each list test
 * seeds the store, opens the lists and compares the record numbers or names that come back.
 * Sorting depends on the default locale and on the account settings, both shared by the whole
 * process, so tests set them before the order they affect is built or checked. The last tests
 * change the account settings while the list is open and expect its order and full names to
 * follow.
 */
#include "../ListFixtures.h"

#include "lists/engine/EdListLoadObserver.h"

#include <QLocale>

namespace {

// Mixes upper and lower case and puts accented letters both first and inside a word, so a plain
// comparison of character codes would misplace several of them.
const QStringList kShipNames = {"Acme Freight", "acorn",  "Émile Couriers", "Eagle", "ZETA",
                                "Zébra",        "Ground", "Öland Post",     "Ocean"};

struct SearchCase {
    const char* locale;
    int16_t mode;
    const char* text;
    const char* found; // nullptr: none
};

// Restores the default locale after a test that changes it.
class LocaleScope {
public:
    // Keeps the current default before replacing it. As a local object it is put back even when a
    // failed ASSERT leaves the test early.
    explicit LocaleScope(const char* name) : saved_(QLocale()) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    // The mode is used directly as an index, so the entries must stand in the order of the search
    // modes' values, starting at 0.
    static const char* modes[] = {"exact", "prefix", "nearest"};
    *os << c.locale << " " << modes[c.mode] << " '" << c.text << "'";
}

// Joins the list fixture with the test parameter, so the table-driven test can use Seed and Open
// like the others.
class ShipSearch : public ListCompany, public ::testing::WithParamInterface<SearchCase> {};

} // namespace

// One table for the three modes, in the C locale and in a language whose sort order places accented
// letters with their base letters. Whatever the sort placed, the search finds.
TEST_P(ShipSearch, FindsWhatTheSortPlaced) {
    const SearchCase& c = GetParam();
    // Must come before Open: the indexes are sorted while loading, and a search under another
    // locale than the sort could look in the wrong place.
    LocaleScope locale(c.locale);
    std::vector<Ship> ships;
    for (const QString& n : kShipNames) {
        ships.push_back(Named<Ship>(n));
    }
    Seed<TestShipList>(ships);
    Open();
    const int16_t rec = EdListStringToItem(Ships(), 0, QString::fromUtf8(c.text), c.mode);
    if (!c.found) {
        EXPECT_EQ(rec, -1) << EdListItemToNSString(Ships(), rec).toStdString();
    } else {
        // Stops here when nothing was found, so that the name is not looked up for -1.
        ASSERT_GT(rec, 0);
        EXPECT_EQ(EdListItemToNSString(Ships(), rec), QString::fromUtf8(c.found));
    }
}

// In the C locale "b" would stand between acorn and Eagle, so nearest gives Eagle. In en_US "F"
// falls after Émile Couriers and gives Ground, while "Zz" falls after ZETA, the last name, and
// gives none. Prefix "em" reaches Émile Couriers in en_US, yet exact "Zebra" does not match Zébra.
// The cases are named by their index because test names may not hold spaces or accented letters.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShipSearch,
    ::testing::Values(
        // Exact: whole names, case aside; accents count.
        SearchCase{"C", kSearchExact, "ACORN", "acorn"}, SearchCase{"C", kSearchExact, "ac", nullptr},
        SearchCase{"C", kSearchExact, "émile couriers", "Émile Couriers"},
        SearchCase{"C", kSearchExact, "Emile Couriers", nullptr},
        SearchCase{"en_US", kSearchExact, "zÉbra", "Zébra"},
        SearchCase{"en_US", kSearchExact, "Zebra", nullptr},
        // Prefix: the first name the typed letters begin.
        SearchCase{"C", kSearchPrefix, "ac", "Acme Freight"}, SearchCase{"C", kSearchPrefix, "aco", "acorn"},
        SearchCase{"C", kSearchPrefix, "ÉM", "Émile Couriers"}, SearchCase{"C", kSearchPrefix, "zé", "Zébra"},
        SearchCase{"C", kSearchPrefix, "q", nullptr},
        SearchCase{"en_US", kSearchPrefix, "ac", "Acme Freight"},
        SearchCase{"en_US", kSearchPrefix, "em", "Émile Couriers"},
        SearchCase{"en_US", kSearchPrefix, "ÉM", "Émile Couriers"},
        SearchCase{"en_US", kSearchPrefix, "oe", nullptr},
        SearchCase{"en_US", kSearchPrefix, "öl", "Öland Post"},
        SearchCase{"en_US", kSearchPrefix, "ze", "Zébra"},
        // Nearest: the equal entry, else the next one after where the text would stand.
        SearchCase{"C", kSearchNearest, "acorn", "acorn"}, SearchCase{"C", kSearchNearest, "b", "Eagle"},
        SearchCase{"en_US", kSearchNearest, "e", "Eagle"}, SearchCase{"en_US", kSearchNearest, "F", "Ground"},
        SearchCase{"en_US", kSearchNearest, "Zz", nullptr}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::to_string(info.index); });

TEST_F(ListCompany, AccentedNamesSortWithTheirBaseLettersInALanguage) {
    LocaleScope locale("en_US");
    std::vector<Ship> ships;
    for (const QString& n : kShipNames) {
        ships.push_back(Named<Ship>(n));
    }
    Seed<TestShipList>(ships);
    Open();
    // Accents matter less than the letters that follow: Zébra precedes ZETA because b comes before
    // t. By character code, É and Ö would come after Z.
    EXPECT_EQ(Order(Ships()), (QStringList{"Acme Freight", "acorn", "Eagle", "Émile Couriers", "Ground",
                                           "Ocean", "Öland Post", "Zébra", "ZETA"}));
}

TEST_F(ListCompany, TypefillInATreeCompletesParentsAndChildren) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1),
                                          Named<Proj>("Eastbourne", 2, 2), Named<Proj>("West", 1, 1),
                                          Named<Proj>("Admin")});
    Open();
    EdListType* classes = Classes();
    // Receives how many characters of the full name the match covers, which can be more than was
    // typed.
    int16_t length = 0;
    // A child's own name finds it under its parent; the match covers the parent's name and the colon.
    EXPECT_EQ(EdListTypefillStringToItem(classes, 0, QStringLiteral("we"), 0, &length), 4);
    // Two letters were typed, but the length is 8, because "Sales:" is counted as well.
    EXPECT_EQ(length, QString("Sales:we").size());
    // A parent's name and a colon find the parent; the colon is not covered.
    EXPECT_EQ(EdListTypefillStringToItem(classes, 0, QStringLiteral("sales:"), 0, &length), 1);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(EdListTypefillStringToItem(classes, 0, QStringLiteral("Sales:East:eastb"), 0, &length), 3);
    EXPECT_EQ(length, QString("Sales:East:eastb").size());
    EXPECT_EQ(EdListTypefillStringToItem(classes, 0, QStringLiteral("Sales:zz"), 0, &length), -1);
    // A miss also resets the length to -1, so the 16 from the search before does not linger.
    EXPECT_EQ(length, -1);
    // Exact lookups of full names.
    EXPECT_EQ(EdListStringToItem(classes, 0, QStringLiteral("SALES:EAST"), kSearchExact), 2);
    // Exact needs the full name to its end; "Sales:Ea" merely begins Sales:East. Case does not
    // count, as the line above shows.
    EXPECT_EQ(EdListStringToItem(classes, 0, QStringLiteral("Sales:Ea"), kSearchExact), -1);
    // Every name begins with empty text, so without a rule of its own this would match the first
    // entry.
    EXPECT_EQ(EdListStringToItem(classes, 0, QString(), kSearchPrefix), -1);
}

TEST_F(ListCompany, DuplicatesAreFoundUnderTheirOwnParentOnly) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("North"), Named<Proj>("South"),
                                          Named<Proj>("Office", 1, 1), Named<Proj>("Office", 2, 1)});
    Open();
    EdListType* classes = Classes();
    // The arguments after the name are the parent's record number and a record to leave out, where
    // 0 leaves out none. Both entries are called Office, so only the parent tells 3 from 4.
    EXPECT_EQ(EdListFindDuplicate(classes, 0, QStringLiteral("office"), 1, 0), 3);
    EXPECT_EQ(EdListFindDuplicate(classes, 0, QStringLiteral("Office"), 2, 0), 4);
    EXPECT_EQ(EdListFindDuplicate(classes, 0, QStringLiteral("Office"), 0, 0), -1);
    EXPECT_EQ(EdListFindDuplicate(classes, 0, QStringLiteral("Office"), 2, 4), -1); // the entry being edited
}

TEST_F(ListCompany, DeletedEntriesNeverMatch) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air"), Named<Ship>("Airship")});
    Open();
    auto c = store.newConnection();
    ASSERT_TRUE(EdListDeleteElement(c.get(), Ships(), 0, 1));
    EXPECT_EQ(EdListStringToItem(Ships(), 0, QStringLiteral("air"), kSearchExact), -1);
    // Air would come first for this prefix had it not been deleted; the search has to pass on to
    // Airship.
    EXPECT_EQ(EdListStringToItem(Ships(), 0, QStringLiteral("air"), kSearchPrefix), 2);
}

TEST_F(ListCompany, TypeSelectJoinsKeysWithin70Ticks) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Mail"), Named<Ship>("Sea"), Named<Ship>("Smart")});
    Open();
    EdListType* ships = Ships();
    EXPECT_EQ(EdListSearchKey(ships, 0, 's', 100), 2);
    // Exactly 70 ticks after the first key still joins, giving "SM" and Smart. On its own the M
    // would have found Mail.
    EXPECT_EQ(EdListSearchKey(ships, 0, 'm', 170), 3); // "SM"
    EXPECT_EQ(EdListSearchKey(ships, 0, 's', 1000), 2);
    // 71 ticks after the last key is one too many, so the M starts afresh and finds Mail instead
    // of Smart.
    EXPECT_EQ(EdListSearchKey(ships, 0, 'm', 1071), 1); // a new "M"
    // A line feed is no letter to search for and answers -1.
    EXPECT_EQ(EdListSearchKey(ships, 0, '\n', 1100), -1);
}

TEST(TypeCompare, OrdersTypesWithTheirGroupRules) {
    EXPECT_LT(NameTypeCompare(0, 1), 0);
    EXPECT_EQ(NameTypeCompare(1, 1), 0);
    EXPECT_EQ(NameTypeCompare(5, 2), 0); // group 5 stands with types 1..3
    EXPECT_GT(NameTypeCompare(5, 0), 0); // and after customers
    // The result does not follow the plain numbers: 17 comes before 12, and 19 counts as equal to
    // 2.
    EXPECT_LT(AccntTypeCompare(17, 12), 0);
    EXPECT_EQ(AccntTypeCompare(19, 2), 0);
    EXPECT_EQ(AccntTypeCompare(16, 3), 0); // group 16 holds every account type
    EXPECT_GT(ItemTypeCompare(17, 9), 0);
    EXPECT_EQ(ItemTypeCompare(10, 17), 0);
}

namespace {

Accnt Account(const QString& number, const QString& name, int16_t type = 0, int16_t parent = 0,
              uint8_t subLevel = 0) {
    Accnt a = Named<Accnt>(name, parent, subLevel);
    a.number = number;
    a.type = type;
    return a;
}

// The company's chart of accounts: the numbers order the siblings otherwise than their names.
class AccountOrder : public ListCompany {
protected:
    // The base SetUp goes first because it forgets all makers and sets the current store; a maker
    // registered before it would be lost. Open is left to the tests, as some change the settings
    // beforehand.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TestAccountList>(); });
        // Record numbers follow this order: Savings is 1, Checking 2, Petty Cash 3, Reserve 4,
        // Interest 5 and Consulting 6.
        Seed<TestAccountList>(
            std::vector<Accnt>{Account("1020", "Savings"), Account("1010", "Checking"),
                               Account("1030", "Petty Cash"), Account("1021", "Reserve", 0, 1, 1),
                               Account("1022", "Interest", 0, 1, 1), Account("4000", "Consulting", 11)});
    }

    // Consulting comes last in both orders because its type 11 sorts after type 0, and type is
    // compared before name or number.
    static inline const QStringList kByName = {"Checking",         "Petty Cash",      "Savings",
                                               "Savings:Interest", "Savings:Reserve", "Consulting"};
    // 1020 puts Savings before Petty Cash at 1030, and 1021 puts Reserve before Interest at 1022,
    // the reverse of their names in both cases.
    static inline const QStringList kByNumber = {"Checking",         "Savings",    "Savings:Reserve",
                                                 "Savings:Interest", "Petty Cash", "Consulting"};
};

// A keeper of the lists that shows every list in the user's order.
class UserOrderKeeper : public EdListLoadObserver {
public:
    void didLoadEntry(EdListType&, const EdListStoredRecord&) override {}
    void willSaveAfterLoad() override {}
    void didSaveAfterLoad() override {}
    // No value means that this keeper supplies no display order of its own.
    std::optional<int16_t> writeDisplayOrder(EdListType&, const EdListLoadData&) override {
        return std::nullopt;
    }
    // The one answer the test depends on: it holds for every list, so a change of settings finds
    // the accounts in the user's order.
    bool showsUserOrder(const EdListType&) const override { return true; }
};

} // namespace

TEST_F(AccountOrder, SiblingsSortByNumberWhileNumbersAreInUse) {
    // Set before Open, so this checks the sort made while loading; the changes further down check
    // the sorting of a list already open.
    EdListSetAccountSettings({.useANumbers = true});
    Open();
    EdListType* accounts = Accounts();
    EXPECT_EQ(Order(accounts), kByNumber);
    ExpectTreeInvariants(accounts);

    EdListSetAccountSettings({});
    EXPECT_EQ(Order(accounts), kByName);
    EXPECT_EQ(Order(accounts, kEdListDisplayIndex), kByName);
    ExpectTreeInvariants(accounts);

    EdListSetAccountSettings({.useANumbers = true});
    EXPECT_EQ(Order(accounts), kByNumber);
    EXPECT_EQ(Order(accounts, kEdListDisplayIndex), kByNumber);
    // Indexes 2 and 3 do not depend on it.
    EXPECT_EQ(EdListIndexToItem(accounts, 1, 2), 2); // Checking
    // By number the accounts run 1010, 1020, 1021, so the third is record 4.
    EXPECT_EQ(EdListIndexToItem(accounts, 3, 3), 4); // 1021 Reserve
}

TEST_F(AccountOrder, TheUsersOwnOrderStaysWhenNumbersAreTurnedOn) {
    Open();
    EdListType* accounts = Accounts();
    UserOrderKeeper keeper;
    // Has to be in place before the settings change, since that is when the list would be sorted
    // again. It is taken out straight after, while the local keeper still exists.
    EdListSetLoadObserver(&keeper);
    EdListSetAccountSettings({.useANumbers = true});
    EdListSetLoadObserver(nullptr);
    // Numbers are now in use, yet the order from loading remains; sorted again, Savings would
    // stand before Petty Cash.
    EXPECT_EQ(Order(accounts), kByName);
}

TEST_F(AccountOrder, OnlyTheLowestSubAccountIsNamedWhenNumbersAreInUse) {
    Open();
    EdListType* accounts = Accounts();
    const struct {
        EdListAccountDisplay settings;
        const char* reserveName;
        // Reserve is a sub-account, so its own name works as a full name only while full names are
        // shortened to the lowest level. That takes both settings; either one alone gives -1.
        int16_t byOwnName; // what the own name alone finds as a full name
    } cases[] = {
        {{.useANumbers = true, .showLowestSub = true}, "Reserve", 4},
        {{.useANumbers = false, .showLowestSub = true}, "Savings:Reserve", -1},
        {{.useANumbers = true, .showLowestSub = false}, "Savings:Reserve", -1},
    };
    // All cases run on the same open list, so a full name remembered from the case before would
    // make the next one fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reserveName);
        // The full names re-form with each change; the cache of full names follows.
        EdListSetAccountSettings(c.settings);
        EXPECT_EQ(EdListItemToNSString(accounts, 4), c.reserveName);
        EXPECT_EQ(EdListFullPath2ItemID(accounts, QStringLiteral("Reserve"), 0), c.byOwnName);
        // Whatever name is shown must lead back to the same record: 4 is found as "Reserve" in the
        // first case and as "Savings:Reserve" in the other two.
        EXPECT_EQ(EdListFullPath2ItemID(accounts, QString::fromLatin1(c.reserveName), 0), 4);
    }
}
