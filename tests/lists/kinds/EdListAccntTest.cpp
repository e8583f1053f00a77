// The chart of accounts in an in-memory company: displayed names, typed new accounts, criteria choices,
// validation, moves, the in-use rules and purge marking.

#include "../ListFixtures.h"

#include "core/base/BitSet.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/OneTimeMsg.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

namespace {

// Fields stand in the order the tests fill them, so {12, "6110", "Supplies", 7, 1} reads as an
// expense account below record 7 at level 1. Trailing fields left out stay 0, meaning no parent,
// not special and no reimbursement account.
struct Acct {
    int16_t type;
    QString number;
    QString name;
    int16_t parent = 0;
    uint8_t subLevel = 0;
    uint8_t special = 0;
    int16_t reimbAccnt = 0;
};

// Copies just the fields of Acct; whatever else an Accnt holds keeps its default. A test that
// needs another field sets it on the record afterwards, as the purge test does with
// serviceChargeAccnt.
Accnt Make(const Acct& a) {
    Accnt r;
    r.type = a.type;
    r.number = a.number;
    r.name = a.name;
    r.parent = a.parent;
    r.subLevel = a.subLevel;
    r.special = a.special;
    r.reimbAccnt = a.reimbAccnt;
    return r;
}

// Fetches the expected text from string list 2000, the same index a rule warns with, so tests
// compare an alert by number and need no wording of their own.
QString Warning(int16_t index) {
    return GetIndNSString(2000, uint16_t(index));
}

// The text an alert showed.
QString Shown(const AlertRequest& request) {
    return request.informativeText.isEmpty() ? request.message : request.informativeText;
}

// Accounts: 1 Checking (bank 1000), 2 Savings (bank 1010), 3 Petty Cash (other current asset 1200),
// 4 Receivables (A/R), 5 Sales (income 4000), 6 Rent (expense 6000), 7 Office (expense 6100),
// 8 Supplies (expense, sub of 7), 9 Paper (expense, sub of 8).
class AccntListTest : public ListCompany {
protected:
    // The base fixture is set up first because the rest builds on its company. What follows
    // replaces process-wide hooks and settings, and TearDown has to undo each of them.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        formWarnings.clear();
        // Form warnings are recorded here as pairs of string index and object number. The lambda
        // holds this fixture's address, so it must be removed before the fixture goes away.
        AccntServices().formWarning = [this](TFWindowRef, int16_t index, int16_t object) {
            formWarnings.push_back({index, object});
        };
        // Kept because the in-use test puts its own functions in this hook; TearDown restores
        // whatever was there.
        savedCategories = AccntServices().category1099Uses;
        // Each test gets its own map, so a question silenced with the check box in one test does
        // not stay silent in the next.
        PrefGetPref()->setHOneTimeMsgMap(std::make_shared<TFBitMap>(kOneTimeMapBits));
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    }
    // Undoes the shared state before the base class takes the company down. The tax account is
    // reset here as well, although only one test sets it, so that a failed assertion which leaves
    // that test early cannot leak it.
    void TearDown() override {
        AccntServices().formWarning = nullptr;
        AccntServices().category1099Uses = savedCategories;
        PrefGetPref()->setCanadaGstAccnt(0);
        PrefGetPref()->setHOneTimeMsgMap(nullptr);
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        ListCompany::TearDown();
    }
    // Record numbers follow the order of the vector, starting at 1, and parent and reimbAccnt
    // refer to those numbers. The records are stored before the list is opened, since opening is
    // what loads them.
    void OpenWith(const std::vector<Acct>& accounts) {
        std::vector<Accnt> records;
        for (const Acct& a : accounts) {
            records.push_back(Make(a));
        }
        Seed<AccntsEdList>(records);
        Open();
    }
    void OpenChart() {
        OpenWith({{0, "1000", "Checking"},
                  {0, "1010", "Savings"},
                  {2, "1200", "Petty Cash"},
                  {1, "1100", "Receivables"},
                  {10, "4000", "Sales"},
                  {12, "6000", "Rent"},
                  {12, "6100", "Office"},
                  {12, "6110", "Supplies", 7, 1},
                  {12, "6111", "Paper", 8, 2}});
    }
    // Asked for anew at each use instead of being kept, because a test may free the lists and open
    // them again, which would leave a stored pointer dangling.
    AccntsEdList* List() { return gpAccntList(); }
    // Record 0 stands for a new account; any other number fills the buffer from that existing
    // account. The caller gets its own copy, so changing it leaves the list alone.
    AEdit Edit(int16_t recNum) {
        AEdit e;
        List()->GetAccnt(nullptr, recNum, 0, e);
        return e;
    }
    // Passing the address of form makes refusals arrive as form warnings; with a null form they
    // are silent. The parent is taken from the buffer itself, so a row that changes e.parent
    // changes both arguments. The temporary connection lives until the whole call has returned.
    bool Validate(AEdit& e, int16_t recNum) {
        return AccntValidate(store.newConnection().get(), List(), e, nullptr, &form, e.parent, recNum);
    }
    // Gives {0, 0} when nothing was recorded, which matches no expected warning and so fails the
    // comparison without reading an empty vector.
    std::pair<int16_t, int16_t> LastFormWarning() const {
        return formWarnings.empty() ? std::pair<int16_t, int16_t>{0, 0} : formWarnings.back();
    }

    QObject form;
    std::vector<std::pair<int16_t, int16_t>> formWarnings;
    std::function<std::optional<bool>(int16_t)> savedCategories;
};

// ---- Displayed names and typed text -----------------------------------------------------------------------

TEST_F(AccntListTest, DisplayedNamesFollowTheNumberSettingAndNeverShowParents) {
    // A displayed name is the number, a spaced em dash and the name. Both the setting and the
    // caller's flag must ask for the number. Paper lies two levels down yet shows as "6111 —
    // Paper", with nothing of 6100 or 6110.
    OpenChart();
    struct Row {
        const char* what;
        bool numbers;
        int16_t recNum;
        bool withNumber;
        QString expected;
    };
    const Row rows[] = {
        {"numbers on", true, 1, true, QStringLiteral("1000 \u2014 Checking")},
        {"numbers off", false, 1, true, QStringLiteral("Checking")},
        {"without the number asked", true, 1, false, QStringLiteral("Checking")},
        {"a sub-sub-account", true, 9, true, QStringLiteral("6111 \u2014 Paper")},
    };
    for (const Row& row : rows) {
        EdListSetAccountSettings({row.numbers, false});
        QString text;
        List()->proc(0, kEdProcGetName, row.recNum, reinterpret_cast<intptr_t>(&text),
                     row.withNumber ? 1 : 0);
        EXPECT_EQ(text, row.expected) << row.what;
    }
    // When either half is missing, the separator goes with it: a name without a number gives
    // "Cash", a number without a name gives "10".
    Accnt noNumber;
    noNumber.name = QStringLiteral("Cash");
    EXPECT_EQ(BuildAccntString(noNumber, true), QStringLiteral("Cash"));
    noNumber.number = QStringLiteral("10");
    noNumber.name = QString();
    EXPECT_EQ(BuildAccntString(noNumber, true), QStringLiteral("10"));
    // The drop string adds the type's name after a tab, which sets it apart from the displayed
    // name.
    QString drop;
    List()->proc(0, kEdProcGetDropString, 5, reinterpret_cast<intptr_t>(&drop), 0);
    EXPECT_EQ(drop, QStringLiteral("4000 \u2014 Sales\tIncome"));
}

// Offsets are in UTF-8 bytes, where the em dash takes three. In "10 — Cash" the separator starts
// at byte 2 and is a space, three dash bytes and a space, so the name starts at 2 + 5 = 7. A space
// at byte 5, as in "12345 ", is found as a separator, while the skip reports -1 for the same text.
TEST(AccntSeparators, FindAndSkipCountBytes) {
    const QByteArray dashed = QStringLiteral("10 \u2014 Cash").toUtf8();
    EXPECT_EQ(FindAccntSep(dashed), 2);
    EXPECT_EQ(SkipAccntSep(dashed), 7);
    EXPECT_EQ(FindAccntSep(QStringLiteral("\u2014x").toUtf8()), 0);
    EXPECT_EQ(FindAccntSep(QByteArrayLiteral("12345 ")), 5);
    EXPECT_EQ(FindAccntSep(QByteArrayLiteral("12345")), -1);
    EXPECT_EQ(SkipAccntSep(QByteArrayLiteral("12345 ")), -1);
}

// One typed line is split into number and name, and the view it was typed in supplies the type.
// The split looks for the dash near the start only: in "10 — Cash" the dash ends within the first
// six bytes and is dropped, in "1000 — Cash" it ends later and stays in the name.
TEST_F(AccntListTest, TypedTextMakesNumberNameAndType) {
    OpenChart();
    EdListSetAccountSettings({true, false});
    struct Row {
        const char* what;
        QString typed;
        // A view number is the account type plus one, so view 11 makes an income account of type
        // 10. Views 0 and 16 name no type to use here, and the new account gets type 0.
        int16_t view;
        QString number;
        QString name;
        int16_t type;
    };
    const Row rows[] = {
        {"separator in the first bytes", QStringLiteral("10 \u2014 Cash"), 1, "10", "Cash", 0},
        {"digits then a name", QStringLiteral("4100 Sales"), 11, "4100", "Sales", 10},
        {"a name only", QStringLiteral("Petty Cash"), 3, "", "Petty Cash", 2},
        {"em dash past the first bytes", QStringLiteral("1000 \u2014 Cash"), 1, "1000",
         QStringLiteral("\u2014 Cash"), 0},
        {"trailing space counts as separator", QStringLiteral("12345 Cash"), 16, "12345", "", 0},
        {"number cut to seven characters", QStringLiteral("123456789 Big"), 0, "1234567", "Big", 0},
    };
    for (const Row& row : rows) {
        AEdit edit;
        const QString text = row.typed;
        EXPECT_EQ(List()->proc(row.view, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&edit),
                               reinterpret_cast<intptr_t>(&text), 0),
                  0)
            << row.what;
        EXPECT_EQ(edit.number, row.number) << row.what;
        EXPECT_EQ(edit.name, row.name) << row.what;
        EXPECT_EQ(edit.type, row.type) << row.what;
        EXPECT_TRUE(edit.isNewAccount) << row.what;
        EXPECT_FALSE(edit.isSubAccnt) << row.what;
    }
    // With numbers off the digits are part of the name and only the trailing space is trimmed. The
    // last argument is the parent's record number; 7 makes the new account a sub-account of it,
    // where 0 in the rows above did not.
    EdListSetAccountSettings({false, false});
    AEdit edit;
    const QString text = QStringLiteral("4100 Sales ");
    List()->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&edit),
                 reinterpret_cast<intptr_t>(&text), 7);
    EXPECT_EQ(edit.name, QStringLiteral("4100 Sales"));
    EXPECT_TRUE(edit.number.isEmpty());
    EXPECT_EQ(edit.parent, 7);
    EXPECT_TRUE(edit.isSubAccnt);
}

// The same typed text is tried against numbers, names and the two joined by the dash. Prefix mode
// settles on the first match in the list; exact mode wants the whole displayed name or the whole
// name.
TEST_F(AccntListTest, TypeAheadFindsAccountsByNumberAndByNameAroundTheSeparator) {
    OpenChart();
    const QString dash = QStringLiteral(" \u2014 ");
    struct Row {
        const char* what;
        EdListAccountDisplay settings;
        QString typed;
        int16_t mode;
        // The record number expected, or -1 when nothing matches.
        int16_t found;
    };
    const EdListAccountDisplay numbers{.useANumbers = true};
    const EdListAccountDisplay lowest{.useANumbers = true, .showLowestSub = true};
    // After a number and the dash, the name must belong to that same account: "1000 — S" finds
    // nothing although Savings exists, because 1000 is Checking. A colon steps down a level, so
    // "6100:Sup" looks for Supplies under Office. "10" fits both 1000 and 1010 and gives the
    // first.
    const Row rows[] = {
        {"a number's first digits", numbers, QStringLiteral("10"), kSearchPrefix, 1},
        {"more digits", numbers, QStringLiteral("101"), kSearchPrefix, 2},
        {"the number and the separator", numbers, QStringLiteral("1000 \u2014"), kSearchPrefix, 1},
        {"then a letter continues by name", numbers, QStringLiteral("1000") + dash + "C", kSearchPrefix, 1},
        {"a name that is not the number's", numbers, QStringLiteral("1000") + dash + "S", kSearchPrefix, -1},
        {"a name alone", numbers, QStringLiteral("Sav"), kSearchPrefix, 2},
        {"the separator then a name", numbers, QStringLiteral("\u2014 Rent"), kSearchPrefix, 6},
        {"a child by its number", numbers, QStringLiteral("6100:6110"), kSearchPrefix, 8},
        {"a child by its name", numbers, QStringLiteral("6100:Sup"), kSearchPrefix, 8},
        {"a sub-account's own name while only the lowest is shown", lowest, QStringLiteral("Pap"),
         kSearchPrefix, 9},
        {"the whole displayed name, exactly", numbers, QStringLiteral("1000") + dash + "Checking",
         kSearchExact, 1},
        {"the name alone, exactly", numbers, QStringLiteral("Checking"), kSearchExact, 1},
        {"a number prefix is no exact number", numbers, QStringLiteral("100"), kSearchExact, -1},
        {"digits without numbers in use", {}, QStringLiteral("10"), kSearchPrefix, -1},
    };
    for (const Row& row : rows) {
        EdListSetAccountSettings(row.settings);
        EXPECT_EQ(EdListStringToItem(List(), 0, row.typed, row.mode), row.found) << row.what;
    }
    // How much of the completed name the typed text covers: none for a number, number and dash for a name.
    EdListSetAccountSettings(numbers);
    // Starts at a value neither call is expected to give, so the 0 checked below must have been
    // written by the call.
    int16_t covered = -2;
    EXPECT_EQ(EdListTypefillStringToItem(List(), 0, QStringLiteral("10"), 0, &covered), 1);
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(EdListTypefillStringToItem(List(), 0, QStringLiteral("Sav"), 0, &covered), 2);
    // "Sav" completes to "1010 — Savings": four digits, three characters for the spaced dash and
    // three typed letters make 10. This counts characters, unlike the separator functions, which
    // count bytes.
    EXPECT_EQ(covered, int16_t(QStringLiteral("1010").size() + 3 + 3));
    EdListSetAccountSettings({});
}

// ---- Criteria
// -----------------------------------------------------------------------------------------------

EdListCritType Crit(int16_t code, bool exclusive = false) {
    EdListCritType c;
    c.crit = code;
    c.exclusive = exclusive ? 1 : 0;
    return c;
}

// A list that has not been opened offers 40 choices. The open chart has one more, number 40, which
// is just a dividing dash; single accounts are chosen by 40 plus their record number.
TEST_F(AccntListTest, CriteriaChoicesAndLabels) {
    EXPECT_EQ(makeAccntList()->proc(0, kEdProcCritChoiceCount, 0, 0, 0), 40);
    OpenChart();
    EXPECT_EQ(List()->proc(0, kEdProcCritChoiceCount, 0, 0, 0), 41);
    EXPECT_EQ(List()->proc(0, kEdProcCritResourceId, 0, 0, 0), 3000);
    QString label;
    List()->proc(0, kEdProcCritChoiceName, 6, reinterpret_cast<intptr_t>(&label), 0);
    EXPECT_EQ(label, GetIndNSString(4025, 51));
    // Needed beside the comparison above, which would also pass if the string were missing and
    // both sides were empty.
    EXPECT_FALSE(label.isEmpty());
    List()->proc(0, kEdProcCritChoiceName, 40, reinterpret_cast<intptr_t>(&label), 0);
    EXPECT_EQ(label, QStringLiteral("-"));
    // Choice 6 is the bank type: its bits are the two bank accounts.
    TFBitMap bits = EdListNewBitMap(List());
    EdListCritType bank = Crit(6);
    EdListCritToBitMap(List(), 0, bits, bank);
    EXPECT_TRUE(bits.GetBit(1));
    EXPECT_TRUE(bits.GetBit(2));
    EXPECT_FALSE(bits.GetBit(3));
    // A pop-up of the view of type 2 (other current asset) shows only those accounts.
    EXPECT_EQ(List()->proc(3, kEdProcItemNotInView, 1, 0, 0), 1);
    // The answer is 1 for an account the view hides and 0 for one it shows. View 3 keeps Petty
    // Cash and hides Checking, while view 0 hides neither by type.
    EXPECT_EQ(List()->proc(3, kEdProcItemNotInView, 3, 0, 0), 0);
    EXPECT_EQ(List()->proc(0, kEdProcItemNotInView, 1, 0, 0), 0);
}

TEST_F(AccntListTest, CriteriaCombineByTheirRules) {
    OpenChart();
    const int16_t single = 40; // + record number
    struct Row {
        const char* what;
        int16_t first;
        int16_t second;
        bool combines;
        // Compared only when the two combine, so the rows that do not combine carry 0 as filler.
        int16_t result;
    };
    // When one choice lies within the other, the narrower wins in either order: 3 with 4 and 4
    // with 3 both give 4. A parent and its sub-account give the parent instead, 47 with 49
    // becoming 47. The shared part may also have a code of its own, as when 36 with 4 gives 8.
    const Row rows[] = {
        {"bank type with a bank account", 6, int16_t(single + 1), true, int16_t(single + 1)},
        {"bank type with an expense account", 6, int16_t(single + 6), false, 0},
        {"the same choice", 25, 25, true, 25},
        {"balance sheet with assets: the narrower", 3, 4, true, 4},
        {"assets with balance sheet: the narrower", 4, 3, true, 4},
        {"income with expenses: nothing shared", 23, 25, false, 0},
        {"an account with its sub-account", int16_t(single + 7), int16_t(single + 9), true,
         int16_t(single + 7)},
        {"a sub-account with its parent", int16_t(single + 9), int16_t(single + 7), true,
         int16_t(single + 7)},
        {"two unrelated accounts", int16_t(single + 1), int16_t(single + 2), false, 0},
        {"ordinary and other expenses with a current liability group", 30, 13, false, 0},
        {"expenses group with liabilities", 30, 21, true, 23},
        {"expense-like group with assets", 31, 18, true, 31},
        {"payables group with credit cards", 32, 14, true, 14},
        {"receivables and payables with assets", 36, 4, true, 8},
        {"expense group with an expense account", 31, int16_t(single + 6), true, int16_t(single + 6)},
    };
    for (const Row& row : rows) {
        EdListCritType result;
        const EdListCritType first = Crit(row.first);
        const EdListCritType second = Crit(row.second);
        // The first pointer receives the combined criterion, the other two are the inputs. An
        // answer of 0 means they combined, 1 that they have nothing in common.
        const intptr_t answer =
            List()->proc(0, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                         reinterpret_cast<intptr_t>(&first), reinterpret_cast<intptr_t>(&second));
        EXPECT_EQ(answer, row.combines ? 0 : 1) << row.what;
        if (row.combines) {
            EXPECT_EQ(result.crit, row.result) << row.what;
        }
    }
    // An exclusive sub-account criterion does not combine with its parent's.
    EdListCritType result;
    // The same pair without the flag combined to 47 in the table, so the refusal comes from the
    // exclusive flag alone.
    const EdListCritType parent = Crit(int16_t(single + 7));
    const EdListCritType child = Crit(int16_t(single + 9), true);
    EXPECT_EQ(List()->proc(0, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                           reinterpret_cast<intptr_t>(&parent), reinterpret_cast<intptr_t>(&child)),
              1);
    // The bank-and-undeposited-funds choice works on the accounts both criteria hold.
    const EdListCritType bankUF = Crit(34);
    const EdListCritType checking = Crit(int16_t(single + 1));
    EXPECT_EQ(List()->proc(0, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                           reinterpret_cast<intptr_t>(&bankUF), reinterpret_cast<intptr_t>(&checking)),
              0);
    // No single code describes this overlap, so the result carries a selection of accounts. These
    // checks stop the test on failure, because the lines after them follow the pointer and read
    // the first item.
    ASSERT_EQ(result.crit, kEdListCritSeveral);
    ASSERT_TRUE(result.selection);
    ASSERT_EQ(result.selection->items.size(), 1u);
    EXPECT_EQ(result.selection->items[0].item, 1);
    // A pair no rule covers is an internal error and combines to nothing.
    alerts.shown.clear();
    const EdListCritType a = Crit(37);
    const EdListCritType b = Crit(38);
    EXPECT_EQ(List()->proc(0, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                           reinterpret_cast<intptr_t>(&a), reinterpret_cast<intptr_t>(&b)),
              1);
    // The internal error shows up as exactly one alert, which is why earlier alerts were cleared.
    EXPECT_EQ(alerts.shown.size(), 1);
}

// ---- Validation
// ---------------------------------------------------------------------------------------------

// The view of an account is asked for an entry by number (1), an edit buffer (2) or a record (0): the
// save bridge asks with the changed record, which is no edit buffer.
TEST_F(AccntListTest, TheViewIsAskedForAnEntryABufferOrARecord) {
    OpenChart();
    AEdit e = Edit(0);
    e.type = 12;
    const Accnt record = Make({13, "6000", "Rent"});
    // The number after the pointer tells the list what the pointer refers to, so it must match the
    // object passed. The view is again the type plus one: 12 gives 13 for the buffer, 13 gives 14
    // for the record.
    EXPECT_EQ(List()->proc(0, kEdProcGetItemView, reinterpret_cast<intptr_t>(&e), 2, 0), 13);
    EXPECT_EQ(List()->proc(0, kEdProcGetItemView, reinterpret_cast<intptr_t>(&record), 0, 0), 14);
}

TEST_F(AccntListTest, NewAccountRefusedOnlyPastTheRecordNumberLimit) {
    OpenChart();
    AccntsEdList prototype;
    Accnt far = Make({12, "9999", "Far"});
    // The limit goes by the highest record number, not by how many accounts there are: this chart
    // has ten. The record number is the second argument; the account number "9999" plays no part.
    // The open list knows nothing of a record put straight into the store, hence the freeing and
    // reopening.
    store.put(prototype, 9999, far);
    FreeEdlistsForDocument(EdListDocumentTable());
    Open();
    AEdit e = Edit(0);
    e.name = QStringLiteral("New");
    e.type = 12;
    EXPECT_TRUE(Validate(e, 0));
    // With 9999 as the highest record a new account could still become 10000. Now that 10000 is
    // taken, the next one would pass the limit and is refused.
    store.put(prototype, 10000, Make({12, "9998", "Farther"}));
    FreeEdlistsForDocument(EdListDocumentTable());
    Open();
    EXPECT_FALSE(Validate(e, 0));
    EXPECT_EQ(LastFormWarning(), std::make_pair(int16_t(84), int16_t(103)));
}

TEST_F(AccntListTest, ValidationRefusalsNameTheirObject) {
    OpenChart();
    struct Row {
        const char* what;
        int16_t recNum;
        // Spoils one thing in a buffer that would otherwise be accepted, so that the row's own
        // rule is the one that answers.
        std::function<void(AEdit&)> change;
        int16_t warning;
        int16_t object;
    };
    // A name clash is answered by situation: a new account taking "Rent" gets 81, while Checking,
    // an existing account of another type, gets 247. Changing to or from receivables gets 142 in
    // both directions.
    const Row rows[] = {
        {"empty name", 0, [](AEdit& e) { e.name.clear(); }, 72, 103},
        {"sub-account without a parent", 0,
         [](AEdit& e) {
             e.name = QStringLiteral("X");
             e.isSubAccnt = true;
             e.parent = 0;
         },
         89, 109},
        {"own sub-account as parent", 8,
         [](AEdit& e) {
             // Paper, record 9, already lies below Supplies, record 8, so making it the parent
             // would close a loop.
             e.isSubAccnt = true;
             e.parent = 9;
         },
         88, 109},
        {"to accounts receivable", 1, [](AEdit& e) { e.type = 1; }, 142, 101},
        {"from accounts receivable", 4, [](AEdit& e) { e.type = 2; }, 142, 101},
        {"parent of another type", 0,
         [](AEdit& e) {
             // Type 0 is a bank account and Rent is an expense; a sub-account must have its
             // parent's type.
             e.name = QStringLiteral("Y");
             e.type = 0;
             e.isSubAccnt = true;
             e.parent = 6;
         },
         172, 103},
        {"account with sub-accounts changes type", 7, [](AEdit& e) { e.type = 14; }, 73, 103},
        {"reimbursement without an income account", 6, [](AEdit& e) { e.isReimb = true; }, 148, 114},
        {"reimbursement into an expense account", 6,
         [](AEdit& e) {
             // Record 7 is Office, an expense account, while a reimbursement has to go into an
             // income account.
             e.isReimb = true;
             e.reimbAccnt = 7;
         },
         244, 114},
        {"new account with a name in use", 0, [](AEdit& e) { e.name = QStringLiteral("Rent"); }, 81, 103},
        {"existing account takes a name of another type", 1,
         [](AEdit& e) { e.name = QStringLiteral("Rent"); }, 247, 103},
    };
    for (const Row& row : rows) {
        // Cleared for each row, or the warning of the row before could be taken for this one's.
        formWarnings.clear();
        AEdit e = Edit(row.recNum);
        // A new account gets a usable name first, since an empty one would be refused with 72
        // before the row's own rule was reached.
        if (row.recNum == 0) {
            e.name = QStringLiteral("Fresh");
        }
        row.change(e);
        EXPECT_FALSE(Validate(e, row.recNum)) << row.what;
        EXPECT_EQ(LastFormWarning(), std::make_pair(row.warning, row.object)) << row.what;
    }
    // The refused type change is set back to the stored one.
    AEdit e = Edit(7);
    e.type = 14;
    Validate(e, 7);
    EXPECT_EQ(e.type, 12);
    // Without a form the refusal is silent.
    formWarnings.clear();
    alerts.shown.clear();
    AEdit empty = Edit(0);
    EXPECT_FALSE(AccntValidate(nullptr, List(), empty, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(formWarnings.empty());
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(AccntListTest, BalanceSheetToExpenseAsksUntilSilenced) {
    OpenChart();
    // Expense to income needs no question.
    alerts.shown.clear();
    // Both types lie on the income and expense side, so nothing leaves the balance sheet.
    AEdit rent = Edit(6);
    rent.type = 10;
    rent.name = QStringLiteral("Rent Income");
    EXPECT_TRUE(Validate(rent, 6));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Bank to expense asks; declining refuses.
    AEdit savings = Edit(2);
    savings.type = 12;
    // Answers are queued before the call that shows the alert; 2 stands for the second button,
    // which declines here.
    alerts.answer(2);
    EXPECT_FALSE(Validate(savings, 2));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].showsSuppressionCheckBox);
    // Accepted with the box ticked: asked no more.
    alerts.answer(1, true);
    // Declining left type 12 in the buffer, so the same change is put to the user again and the
    // count rises to 2. The following call has no answer queued and shows nothing, because the box
    // was ticked.
    EXPECT_TRUE(Validate(savings, 2));
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE(Validate(savings, 2));
    EXPECT_EQ(alerts.shown.size(), 2);
}

TEST_F(AccntListTest, EqualNumbersRefuseOrOfferTheMergeAndEmptyNumbersNeverCollide) {
    OpenWith({{12, "6000", "Rent"}, {12, "", "Travel"}, {12, "", "Meals"}, {0, "1000", "Checking"}});
    EdListSetAccountSettings({true, false});
    AEdit fresh = Edit(0);
    fresh.type = 12;
    fresh.name = QStringLiteral("Lease");
    fresh.number = QStringLiteral("6000");
    EXPECT_FALSE(Validate(fresh, 0));
    EXPECT_EQ(LastFormWarning(), std::make_pair(int16_t(144), int16_t(102)));
    // Checking is a bank account and Rent an expense, so they could not be merged and the equal
    // number is refused outright, just as for a new account.
    AEdit bank = Edit(4);
    bank.number = QStringLiteral("6000");
    EXPECT_FALSE(Validate(bank, 4));
    EXPECT_EQ(LastFormWarning(), std::make_pair(int16_t(144), int16_t(102)));
    // The same type: the merge is offered (declined here).
    formWarnings.clear();
    alerts.shown.clear();
    alerts.answer(2);
    // Travel and Rent are both expenses, so an alert offers the merge instead of a form warning.
    // Declining it still refuses the number and leaves Travel in the list.
    AEdit travel = Edit(2);
    travel.number = QStringLiteral("6000");
    EXPECT_FALSE(Validate(travel, 2));
    EXPECT_TRUE(formWarnings.empty());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_NE(List()->Account(2), nullptr);
    // Two accounts without numbers do not collide.
    AEdit meals = Edit(3);
    // Only the description changes; Meals and Travel both have an empty number, and that must not
    // count as a clash.
    meals.desc = QStringLiteral("Business meals");
    EXPECT_TRUE(Validate(meals, 3));
    // Numbers required: an empty one is refused first.
    EdListSetAccountSettings({true, true});
    EXPECT_FALSE(Validate(meals, 3));
    EXPECT_EQ(LastFormWarning(), std::make_pair(int16_t(287), int16_t(102)));
}

// ---- Moves
// --------------------------------------------------------------------------------------------------

TEST_F(AccntListTest, MovesKeepTypesTogetherAndSameNamesMerge) {
    OpenWith({{0, "", "Checking"},
              {0, "", "Savings"},
              {2, "", "Deposits"},
              {2, "", "Petty Cash"},
              {2, "", "Petty Cash", 3, 1}});
    // Moves are given as positions in the main index, not as record numbers, and the position is
    // looked up at each call because a merge or move can shift it.
    auto position = [&](int16_t rec) { return EdListItemToIndex(List(), rec, kEdListMainIndex); };
    alerts.shown.clear();
    auto c = store.newConnection();
    EXPECT_FALSE(AccntValidateMove(c.get(), List(), 0, position(4), position(1), 0, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(Shown(alerts.shown[0]), Warning(91));
    // Within its own type the move is allowed.
    EXPECT_TRUE(AccntValidateMove(c.get(), List(), 0, position(3), position(5), 0, nullptr));
    // The sub-account dropped at the top level meets the other Petty Cash: the two merge.
    alerts.shown.clear();
    // Two questions follow each other and their answers must be queued in the same order. Button 2
    // goes ahead in the accounts warning, though it declines in the other alerts of these tests.
    alerts.answer(1); // yes to the merge question
    alerts.answer(2); // merge in the accounts warning
    // False although the user agreed: record 5 has been merged into record 4, so nothing is left
    // to move.
    EXPECT_FALSE(AccntValidateMove(c.get(), List(), 0, position(5), position(4), 0, nullptr));
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(List()->Account(5), nullptr);
    EXPECT_NE(List()->Account(4), nullptr);
}

// ---- In use
// -------------------------------------------------------------------------------------------------

TEST_F(AccntListTest, InUseRulesInTheirOrder) {
    OpenWith({{12, "", "Meals"},
              {10, "", "Reimbursed", 0, 0, 0},
              {12, "", "Travel", 0, 0, 0, 2},
              {7, "", "GST"},
              {12, "", "Free"},
              {9, "", "Opening", 0, 0, 1}});
    auto c = store.newConnection();
    // Account 4 is the tax account and is also used by lines. The single alert with 657 shows that
    // the tax rule is tested first and ends the check.
    PrefGetPref()->setCanadaGstAccnt(4);
    store.related.insert({QStringLiteral("accounts"), 4, QStringLiteral("targets")});
    alerts.shown.clear();
    EXPECT_TRUE(AccntInUse(c.get(), List(), 4, true, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(Shown(alerts.shown[0]), Warning(657));
    struct Row {
        const char* what;
        int16_t accnt;
        int16_t warning;
    };
    store.related.insert({QStringLiteral("accounts"), 1, QStringLiteral("siblingTargets")});
    store.related.insert({QStringLiteral("accounts"), 5, QStringLiteral("memTxnTargets")});
    // Account 2 needs no related record: Travel names it as its reimbursement account, and that
    // alone keeps it in use.
    for (const Row& row : {Row{"reimbursement account of another", 2, 245}, Row{"lines", 1, 94},
                           Row{"memorized lines", 5, 233}}) {
        alerts.shown.clear();
        EXPECT_TRUE(AccntInUse(c.get(), List(), row.accnt, true, nullptr)) << row.what;
        ASSERT_EQ(alerts.shown.size(), 1) << row.what;
        EXPECT_EQ(Shown(alerts.shown[0]), Warning(row.warning)) << row.what;
        // Deleting goes by the same rules, and 0 means the account must stay.
        EXPECT_EQ(List()->proc(0, kEdProcCanDelete, row.accnt, 0, reinterpret_cast<intptr_t>(c.get())), 0);
    }
    // Nothing uses Travel.
    EXPECT_FALSE(AccntInUse(c.get(), List(), 3, true, nullptr));
    // A special account asks before it goes; declining keeps it.
    alerts.shown.clear();
    alerts.answer(2);
    // Declining is reported as in use, which is how the caller learns to keep the account.
    EXPECT_TRUE(AccntInUse(c.get(), List(), 6, true, nullptr));
    EXPECT_EQ(alerts.shown.size(), 1);
    // A 1099 category: shown even without warnings.
    AccntServices().category1099Uses = [](int16_t a) { return std::optional<bool>(a == 3); };
    alerts.shown.clear();
    // The fourth argument turns warnings off, yet this one still appears.
    EXPECT_TRUE(AccntInUse(c.get(), List(), 3, false, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(Shown(alerts.shown[0]), Warning(610));
    // Categories that cannot be read use nothing.
    AccntServices().category1099Uses = [](int16_t) { return std::optional<bool>(); };
    EXPECT_FALSE(AccntInUse(c.get(), List(), 3, false, nullptr));
}

TEST_F(AccntListTest, MergeCheckRefusesOnlineAndOrdersAndMarksSpecialAccounts) {
    OpenWith({{15, "", "Purchase Orders", 0, 0, 10},
              {15, "", "Estimates", 0, 0, 14},
              {9, "", "Opening", 0, 0, 1},
              {9, "", "Equity"},
              {0, "", "Online"},
              {0, "", "Plain"}});
    alerts.shown.clear();
    // The check answers 1 to refuse and 2 when a special account was confirmed. Purchase orders
    // and estimates are refused whichever of the two is merged into the other.
    EXPECT_EQ(AccntMergeCheck(List(), 1, 2), 1);
    EXPECT_EQ(Shown(alerts.shown.back()), Warning(443));
    EXPECT_EQ(AccntMergeCheck(List(), 2, 1), 1);
    // Changes the loaded record directly. With one of the two accounts online the warning is 709;
    // once both are, it is 708.
    List()->GetElement(5)->fiDownloadMethod = 1;
    EXPECT_EQ(AccntMergeCheck(List(), 5, 6), 1);
    EXPECT_EQ(Shown(alerts.shown.back()), Warning(709));
    List()->GetElement(6)->fiDownloadMethod = 2;
    EXPECT_EQ(AccntMergeCheck(List(), 5, 6), 1);
    EXPECT_EQ(Shown(alerts.shown.back()), Warning(708));
    // A special account asks 2068 and is then let through the delete without 2051.
    alerts.shown.clear();
    EXPECT_EQ(AccntMergeCheck(List(), 3, 4), 2);
    EXPECT_EQ(alerts.shown.size(), 1);
    // The confirmation leaves a mark on the account. The in-use check uses it up, passing the
    // account without asking twice, so the mark serves one deletion only.
    EXPECT_TRUE(List()->MergeConfirmed(3));
    auto c = store.newConnection();
    EXPECT_FALSE(AccntInUse(c.get(), List(), 3, true, nullptr));
    EXPECT_FALSE(List()->MergeConfirmed(3));
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.answer(2);
    EXPECT_EQ(AccntMergeCheck(List(), 3, 4), 1);
    EXPECT_FALSE(List()->MergeConfirmed(3));
    // A merge declined after the check leaves no mark either.
    alerts.answer(1); // the special-account question
    alerts.answer(1); // cancel in the accounts warning
    // Both answers are 1, but the first agrees to the special account and the second cancels the
    // merge. A mark left behind would let a later delete of this account go through without its
    // question.
    EXPECT_FALSE(EdListDoMerge(c.get(), List(), 0, 3, 4, 0, nullptr));
    EXPECT_FALSE(List()->MergeConfirmed(3));
}

TEST_F(AccntListTest, OnlyBalanceSheetAccountsHaveRegisters) {
    OpenWith({{0, "", "Checking"}, {12, "", "Rent"}, {9, "", "Retained", 0, 0, 8}});
    int16_t opened = 0;
    // The function writes to a local variable of this test and TearDown does not reset this hook,
    // so it is cleared below before the variable goes out of scope.
    AccntServices().openRegister = [&](int16_t a) {
        opened = a;
        return true;
    };
    alerts.shown.clear();
    EXPECT_FALSE(OpenRegisterForAccnt(List(), 2));
    EXPECT_EQ(Shown(alerts.shown.back()), Warning(271));
    // Retained is a balance sheet account by type, but its special value of 8 rules out a
    // register, with a warning of its own.
    EXPECT_FALSE(OpenRegisterForAccnt(List(), 3));
    EXPECT_EQ(Shown(alerts.shown.back()), Warning(93));
    EXPECT_TRUE(OpenRegisterForAccnt(List(), 1));
    EXPECT_EQ(opened, 1);
    AccntServices().openRegister = nullptr;
    // With no function to open a register the answer is false, even for an account that may have
    // one.
    EXPECT_FALSE(OpenRegisterForAccnt(List(), 1));
}

// ---- Purge marking
// ------------------------------------------------------------------------------------------

TEST_F(AccntListTest, PurgeMarksWhatAccountsUseAndTheirParents) {
    OpenWith({{12, "", "Travel", 0, 0, 0, 3},
              {10, "", "Income"},
              {10, "", "Reimbursed", 2, 1},
              {12, "", "Unused"},
              {0, "", "Checking"},
              {12, "", "Fees"}});
    Accnt checking = *List()->GetElement(5);
    // Acct has no such field, so a copy is changed and written to the store. The list is not
    // reopened, and the scan is given a connection to read with.
    checking.serviceChargeAccnt = 6;
    store.put(AccntsEdList(), 5, checking);
    auto purges = EdListMakePurges();
    purges[kAccntsListID].setUsedBitmap(std::make_unique<TFBitMap>(EdListNewBitMap(List())));
    auto c = store.newConnection();
    EXPECT_EQ(List()->proc(0, kEdProcMarkUses, reinterpret_cast<intptr_t>(&purges), 0,
                           reinterpret_cast<intptr_t>(c.get())),
              0);
    // The bitmap belongs to purges, so this reference is good only as long as purges lives.
    const TFBitMap& used = *purges[kAccntsListID].usedBitmap();
    // Travel is reimbursed into 3, whose parent is 2, and Checking takes its service charges to 6.
    // Travel points to another account but nothing points to it, so it stays unmarked like Unused.
    EXPECT_TRUE(used.GetBit(3));
    EXPECT_TRUE(used.GetBit(2)) << "the parent of a used account is used";
    EXPECT_TRUE(used.GetBit(6));
    EXPECT_FALSE(used.GetBit(1));
    EXPECT_FALSE(used.GetBit(4));
    // While the accounts are purged themselves the scan leaves them to the transactions.
    auto purging = EdListMakePurges();
    purging[kAccntsListID].setPurgeList(true);
    // Neither a bitmap nor a connection is supplied, so the scan has to return before it needs
    // either.
    EXPECT_EQ(List()->proc(0, kEdProcMarkUses, reinterpret_cast<intptr_t>(&purging), 0, 0), 0);
}

} // namespace
