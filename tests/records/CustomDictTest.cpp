// The custom-fields dictionary and the special accounts and items: made once, found again.

#include "RecordStoreFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/CustomDict.h"
#include "records/SpecialAccounts.h"

using namespace recordtest;

namespace {
// Fixed answers in place of the real users of custom fields: column 3 of name kind 2 sits in slot
// 7, item column 1 in slot 4, and style 600 alone uses item slot 4. A result of -1 means the
// column has no slot.
class Slots : public CustomFieldUsers {
public:
    int16_t nameColumnSlot(int kind, int column) override { return kind == 2 && column == 3 ? 7 : -1; }
    int16_t itemColumnSlot(int column) override { return column == 1 ? 4 : -1; }
    // Keeps the label it is handed, so that a test can see which text a rename passes on.
    bool fieldOnForm(store::TFCoreDataAccess&, int16_t, int, int, const QString& label) override {
        labels << label;
        return false;
    }
    bool styleUsesItemField(int styleId, int slot) override { return styleId == 600 && slot == 4; }
    QStringList labels;
};
} // namespace

class CustomDictTest : public RecordStoreTest {
protected:
    void TearDown() override {
        CustomDictTermMod();
        // The registered pointer refers to a Slots local to the test body, which is already
        // destroyed here, so it must not stay registered for the next test.
        SetCustomFieldUsers(nullptr);
        RecordStoreTest::TearDown();
    }
};

TEST_F(CustomDictTest, MadeOnceWithEmptyLabelsAndFoundAgain) {
    ASSERT_TRUE(CustomDictInitMod(*conn));
    ASSERT_TRUE(CustomFieldsDictionary());
    EXPECT_EQ(CustomFieldsDictionary()->hdr.dictVersion, 1);
    EXPECT_EQ(CustomFieldsDictionary()->hdr.numEntries, 20);
    // Entries count from 0, so 19 is the last of the 20.
    EXPECT_EQ(CustomDictGetLabelDirectIndex(19), QString());
    EXPECT_EQ(CountRecords(*conn, cCustomFieldsDictsTableID, store::Predicate()), 1);

    // Renaming an item label n changes entry n + 15; one ampersand is stored doubled.
    Slots users;
    SetCustomFieldUsers(&users);
    ASSERT_TRUE(CustomDictChangeLabel(*conn, kItemListID, QStringLiteral("Size & colour"), 2));
    EXPECT_EQ(CustomDictGetLabelDirectIndex(17), QStringLiteral("Size && colour"));
    EXPECT_EQ(users.labels, QStringList{QStringLiteral("Size && colour")});
    CustomDictTermMod();

    // Inside a caller's store transaction that is rolled back, memory keeps the label the file keeps.
    ASSERT_TRUE(CustomDictInitMod(*conn));
    store::BeginTransaction(*conn);
    // True here says only that the change was accepted; the label in memory waits for the outcome
    // of the outer transaction.
    EXPECT_TRUE(CustomDictChangeLabel(*conn, kItemListID, QStringLiteral("Weight"), 2));
    EXPECT_EQ(CustomDictGetLabelDirectIndex(17), QStringLiteral("Size && colour"))
        << "nothing before the commit";
    store::EndTransaction(*conn, false);
    EXPECT_EQ(CustomDictGetLabelDirectIndex(17), QStringLiteral("Size && colour"));
    // Two renames in one committed transaction both reach memory and the file.
    store::BeginTransaction(*conn);
    EXPECT_TRUE(CustomDictChangeLabel(*conn, kItemListID, QStringLiteral("Weight"), 2));
    EXPECT_TRUE(CustomDictChangeLabel(*conn, kItemListID, QStringLiteral("Grade"), 3));
    EXPECT_FALSE(store::EndTransaction(*conn, true).isSet());
    EXPECT_EQ(CustomDictGetLabel(kItemListID, 2), QStringLiteral("Weight"));
    EXPECT_EQ(CustomDictGetLabel(kItemListID, 3), QStringLiteral("Grade"));
    // Puts the ampersand label back, so that the new connection below has it to read from the
    // file.
    ASSERT_TRUE(CustomDictChangeLabel(*conn, kItemListID, QStringLiteral("Size & colour"), 2));
    CustomDictTermMod();

    auto fresh = connection();
    ASSERT_TRUE(CustomDictInitMod(*fresh));
    // Asked for by list and number, the label has its single ampersand again; the direct index
    // returns the stored text with the ampersand doubled.
    EXPECT_EQ(CustomDictGetLabel(kItemListID, 2), QStringLiteral("Size & colour"));
    EXPECT_EQ(CountRecords(*fresh, cCustomFieldsDictsTableID, store::Predicate()), 1);
    char small[6];
    CustomDictGetLabelDirectIndex(small, sizeof small, 17);
    // Six bytes hold five characters and the NUL, so the stored "Size && colour" is cut after the
    // space.
    EXPECT_STREQ(small, "Size ");
}

TEST_F(CustomDictTest, NewerDictionaryIsRefused) {
    CustomFieldsDict d;
    d.recNum = 1;
    // Version 2 is one above the version the module writes, while the entry count stays at the
    // usual 20, so the version alone causes the refusal.
    d.hdr = {2, 20};
    ASSERT_EQ(1, DBWriteRecord(*conn, cCustomFieldsDictsTableID, 1, d, QStringLiteral("recNum")));
    EXPECT_FALSE(CustomDictInitMod(*conn));
    EXPECT_FALSE(CustomFieldsDictionary());
}

TEST_F(CustomDictTest, ColumnsInUseOffsetsAndLineDefaults) {
    Slots users;
    SetCustomFieldUsers(&users);
    // Entry 7 is name slot 7, which the fake gives to column 3 of kind 2. Kind 0 finds it without
    // naming the kind, and kind 1 has no such column.
    EXPECT_EQ(CustomDictIndexInUse(7, 0), 3);
    EXPECT_EQ(CustomDictIndexInUse(7, 2), 3);
    EXPECT_EQ(CustomDictIndexInUse(7, 1), -1);
    // Item entries start at 15, so entry 19 is item slot 4, which the fake gives to column 1.
    EXPECT_EQ(CustomDictIndexInUse(19, 0), 1);
    EXPECT_EQ(CustomDictIndexInUse(19, 2), -1); // an item entry with a name kind
    std::array<int64_t, 7> offsets{};
    CustomFieldsSetOffsets(2, offsets);
    // Column 3 is in slot 7, so its offset is 140 + 28 = 168. Column 0 has no slot and gets 264
    // instead.
    EXPECT_EQ(offsets[3], 140 + 4 * 7);
    EXPECT_EQ(offsets[0], 264);
    Item item;
    item.custFieldData[4] = QStringLiteral("red");
    Target line;
    // Style 700 does not use item slot 4, so the item's text must not reach the line; style 600
    // below does use it.
    CustomFieldsAddDefaultsToTarget(*conn, line, item, 700);
    EXPECT_TRUE(line.custFieldData[4].isEmpty());
    CustomFieldsAddDefaultsToTarget(*conn, line, item, 600);
    EXPECT_EQ(line.custFieldData[4], QStringLiteral("red"));
}

class SpecialAccountsTest : public RecordStoreTest {};

TEST_F(SpecialAccountsTest, SpecialAccountMadeOnceAndFoundByItsMark) {
    // Asking whether the account exists must not make it: the answer is 0 and the table stays
    // empty.
    EXPECT_EQ(SpecialAccntExists(*conn, 4), 0);
    EXPECT_EQ(CountRecords(*conn, cAccountsTableID, store::Predicate()), 0);
    const int32_t tax = FindSpecialAccnt(*conn, 4, false);
    ASSERT_GT(tax, 0);
    Accnt a;
    ASSERT_EQ(kReadFound,
              DBReadRecord(*connection(), cAccountsTableID, uint32_t(tax), &a, QStringLiteral("recNum")));
    EXPECT_EQ(a.type, 7);
    EXPECT_EQ(a.special, 4);
    // Name and number come from two string lists, 3200 and 3216, read at the same index as the
    // special mark, here 4.
    EXPECT_EQ(a.name, GetIndNSString(3200, 4));
    EXPECT_EQ(a.number, GetIndNSString(3216, 4));
    // A second connection sees only what was committed, so getting the same number there shows
    // that the account was saved and not made twice.
    EXPECT_EQ(FindSpecialAccnt(*connection(), 4, false), tax);
    EXPECT_EQ(SpecialAccntExists(*conn, 4), tax);
    EXPECT_EQ(CountRecords(*connection(), cAccountsTableID, store::Predicate()), 1);
}

TEST_F(SpecialAccountsTest, NameTakenByAnotherTypeGetsAStarAndNumberIsDropped) {
    Accnt other;
    other.recNum = 1;
    other.name = GetIndNSString(3200, 4);
    other.number = GetIndNSString(3216, 4);
    // Special account 4 has type 7, so this account of type 0 blocks the name and the number but
    // cannot be adopted.
    other.type = 0;
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 1, other, QStringLiteral("recNum")));
    const int32_t tax = FindSpecialAccnt(*conn, 4, true);
    Accnt a;
    DBReadRecord(*conn, cAccountsTableID, uint32_t(tax), &a, QStringLiteral("recNum"));
    EXPECT_NE(tax, 1);
    EXPECT_EQ(a.name, u'*' + other.name);
    EXPECT_TRUE(a.number.isEmpty());

    // An account of the right type and name is adopted.
    Accnt equity;
    equity.recNum = 7;
    equity.name = GetIndNSString(3200, 1);
    equity.type = 9;
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 7, equity, QStringLiteral("recNum")));
    EXPECT_EQ(FindSpecialAccnt(*conn, 1, true), 7);
    // Record 7 was written without setting a mark; being found here shows that adoption marked it
    // instead of adding an account.
    EXPECT_EQ(SpecialAccntExists(*conn, 1), 7);
}

TEST_F(SpecialAccountsTest, SpecialItemMadeOnce) {
    const int32_t fc = FindSpecialItem(*conn, 5);
    ASSERT_GT(fc, 0);
    EXPECT_EQ(FindSpecialItem(*connection(), 5), fc);
    Item it;
    DBReadRecord(*conn, cItemsTableID, uint32_t(fc), &it, QStringLiteral("recNum"));
    EXPECT_EQ(it.type, 5);
    EXPECT_EQ(it.name, GetIndNSString(3232, 5));
}

TEST_F(SpecialAccountsTest, SignsColoursAndAmountRules) {
    Accnt income;
    income.recNum = 3;
    income.type = 10;
    DBWriteRecord(*conn, cAccountsTableID, 3, income, QStringLiteral("recNum"));
    // A credit balance of an income account shows positive.
    EXPECT_TRUE(UserAmount(*conn, 3, BalCreate(kBalNegative, 5, 0)) == BalCreate(kBalPositive, 5, 0));
    // Account 0 has no record to take a type from, and its sign is turned round as well.
    EXPECT_TRUE(UserAmount(*conn, 0, BalCreate(kBalNegative, 5, 0)) == BalCreate(kBalPositive, 5, 0));
    const BalType minus5 = BalCreate(kBalNegative, 5, 0), plus5 = BalCreate(kBalPositive, 5, 0),
                  three = BalCreate(kBalPositive, 3, 0), zero;
    // Under rule 1 with a zero limit the sign decides: -5 passes and 5 does not. The rule number
    // is printed when a row fails, to tell the rows apart.
    struct Row {
        BalType amount;
        int16_t rule;
        BalType limit;
        bool ok;
    } rows[] = {{minus5, 1, zero, true}, {plus5, 1, zero, false},  {minus5, 2, three, true},
                {plus5, 2, zero, true},  {minus5, 0, plus5, true}, {three, 4, plus5, true},
                {plus5, 9, zero, true}};
    for (const Row& r : rows)
        EXPECT_EQ(CheckAmount(r.amount, r.rule, r.limit), r.ok) << r.rule;
    EXPECT_EQ(AccntTypeGetColor(6), (RGBColor{0xFF00, 0xE300, 0xB200}));
    EXPECT_EQ(AccntTypeGetColor(13), (RGBColor{0xC000, 0xC000, 0xC000}));
    // Without an account the answer is the same grey that type 13 gets above.
    EXPECT_EQ(AccntGetColor(*conn, 0), (RGBColor{0xC000, 0xC000, 0xC000}));
    ASSERT_TRUE(AccntChangeColor(*conn, 3, RGBColor{1, 2, 3}));
    EXPECT_EQ(AccntGetColor(*connection(), 3), (RGBColor{1, 2, 3}));
}

TEST_F(SpecialAccountsTest, MultipleAccountsOfATypeCountVisibleOnesUnlessAsked) {
    for (int i = 1; i <= 2; ++i) {
        Accnt a;
        a.recNum = i;
        a.name = QStringLiteral("Card %1").arg(i);
        a.type = 6;
        a.SetIsHidden(i == 2);
        DBWriteRecord(*conn, cAccountsTableID, uint32_t(i), a, QStringLiteral("recNum"));
    }
    int32_t first = 0;
    // Card 2 is hidden, so only Card 1 counts: there are not several, and first names the one
    // found. Counting hidden accounts as well makes it two.
    EXPECT_FALSE(AccntTypeHasMult(*conn, 6, 0, &first, false));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(AccntTypeHasMult(*conn, 6, 0, &first, true));
    // No account of type 15 exists yet, so the call makes special account 10 and returns its
    // number through first. This query can therefore write to the store.
    EXPECT_FALSE(AccntTypeHasMult(*conn, 15, 10, &first, false));
    EXPECT_EQ(first, SpecialAccntExists(*conn, 10)); // made for the purchase orders
    EXPECT_GT(first, 0);
}
