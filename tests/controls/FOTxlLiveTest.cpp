// The transaction-list object over the transaction engine's live list on a company file: the installed
// maker fills it from the criteria a form hands over, the lines carry the names from the company's lists,
// the list's changes reach the object, and marks live in the owner's bytes of each element.

#include "transactions/TxListFixture.h"

#include "controls/FOTxlLive.h"
#include "core/base/NotificationBus.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace txntest;

namespace {

class Field : public FOTxlListField {
public:
    QRectF bodyRect() const override { return {0, 0, 600, 200}; }
    int32_t selection() const override { return sel; }
    int32_t topVisibleItem() const override { return 0; }
    void itemAdded(int32_t index, int32_t count, bool) override { added.push_back({index, count}); }
    void itemDeleted(int32_t index, int32_t count) override { deleted.push_back({index, count}); }
    void itemChanged(int32_t oldIndex, int32_t newIndex, bool) override {
        changed.push_back({oldIndex, newIndex});
    }
    void refresh() override { ++refreshed; }
    QColor eraseColor() const override { return Qt::white; }
    TFWindowRef fieldWindow() const override { return nullptr; }

    int32_t sel = -1;
    int refreshed = 0;
    std::vector<std::pair<int32_t, int32_t>> added, deleted, changed;
};

// The accounts list shows sub-accounts under their parents, as the company's does.
class TreeAccountList : public WithChoices<MiniAccountList, 40> {
protected:
    bool TreeList() const override { return true; }
};

constexpr uint32_t kAllTextColumns =
    0x2000 | 0x200000 | 0x4000 | 0x100000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 | 0x1000;

class FOTxlLiveTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, name] : {std::pair{1, "Cash"}, {2, "Check"}}) {
            store::ObjectPtr p = c.insert(QStringLiteral("payMethods"));
            p->setValue(u"recNum", recNum);
            p->setValue(u"name", QString::fromUtf8(name));
        }
        ASSERT_TRUE(c.save());
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TreeAccountList>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<WithChoices<MiniNameList, 7>>(); });
        EdListRegisterMaker(kItemsListID, [] { return std::make_unique<WithChoices<MiniItemList, 11>>(); });
        EdListRegisterMaker(kPayMethodsListID, [] { return makePayMethList(); });
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        previousMaker = SetFOTxlListMaker({});
        InstallFOTxlLiveList();
    }
    void TearDown() override {
        object.reset();
        SetFOTxlListMaker(previousMaker);
        CritTest::TearDown();
    }

    // Stores a transaction (line 0 the source line); answers the lines' numbers.
    std::vector<uint32_t> record(int16_t view, DateType date, const std::vector<LineShape>& lines) {
        std::vector<uint32_t> numbers;
        put(view, date, lines, &numbers);
        return numbers;
    }

    // A check from the bank, a check from its sub-account, a customer payment and a check from the second
    // bank, on four days.
    void fill() {
        rent = record(3, DateType(3, 5, 124),
                      {{.accnt = 1, .cents = -12500, .name = 3, .document = "1001", .memo = "May rent"},
                       {.accnt = 5, .cents = 12500, .memo = "Rent"}});
        fees = record(
            3, DateType(9, 5, 124),
            {{.accnt = 11, .cents = -4000, .document = "1002"}, {.accnt = 5, .cents = 4000, .memo = "Fees"}});
        payment = record(7, DateType(6, 5, 124),
                         {{.accnt = 8, .cents = 25000, .name = 1, .document = "555", .payMeth = 2},
                          {.accnt = 2, .cents = -25000, .name = 1}});
        other = record(3, DateType(4, 5, 124),
                       {{.accnt = 12, .cents = -900, .name = 2, .document = "77"},
                        {.accnt = 5, .cents = 900, .name = 2}});
    }

    // Hands the criteria over as a form's client does when its list field is refreshed.
    void refresh(const TCritType& crit, uint32_t options = 0) {
        if (!object)
            object = FOTxlCreate(&field, kAllTextColumns, nullptr, {});
        std::any criteria = crit;
        EXPECT_EQ(FOTxlMsgHandler(object.get(), nullptr, 32, reinterpret_cast<FormWord>(&criteria),
                                  FormWord(options)),
                  0);
    }
    FOTxlLiveList* live() { return dynamic_cast<FOTxlLiveList*>(FOTxlGetTxList(object.get())); }
    std::vector<int32_t> recNums() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < FOTxlGetItemCount(object.get()); ++i)
            out.push_back(FOTxlGetRecNum(object.get(), i));
        return out;
    }
    // The texts of the date, number, payment method, name, account, memo and amount columns.
    std::array<QString, 7> texts(int32_t index) {
        FOTxlLine line;
        EXPECT_TRUE(live()->readLine(index, &line)) << index;
        std::array<QString, 7> out;
        int i = 0;
        for (int16_t column : {kTxlColDate, kTxlColNumber, kTxlColPayMethod, kTxlColName, kTxlColAccount,
                               kTxlColMemo, kTxlColAmount})
            out[size_t(i++)] = FOTxlColumnText(object.get(), column, line);
        return out;
    }

    FOTxlListMaker previousMaker;
    Field field;
    std::unique_ptr<FOTxl> object;
    std::vector<uint32_t> rent, fees, payment, other;
};

TEST_F(FOTxlLiveTest, TheMakerListsTheAccountsLinesInOrderWithTheirNames) {
    fill();
    struct Case {
        const char* what;
        int16_t accnt;
        std::vector<int32_t> recNums;
        std::vector<std::array<QString, 7>> texts;
    };
    const std::vector<Case> cases = {
        // The bank with its sub-account, by date; the second bank's check is not among them.
        {"bank",
         1,
         {int32_t(rent[0]), int32_t(fees[0])},
         {{"05/03/24", "1001", "", "N3", "A1", "May rent", "-125.00"},
          {"05/09/24", "1002", "", "", "A1:A11", "", "-40.00"}}},
        // Split lines show their check's number and the source line's name.
        {"expense",
         5,
         {int32_t(rent[1]), int32_t(other[1]), int32_t(fees[1])},
         {{"05/03/24", "1001", "", "N3", "A5", "Rent", "125.00"},
          {"05/04/24", "77", "", "N2", "A5", "", "9.00"},
          {"05/09/24", "1002", "", "", "A5", "Fees", "40.00"}}},
        // A payment's split line takes the payment method of its source line.
        {"receivables", 2, {int32_t(payment[1])}, {{"05/06/24", "555", "Check", "N1", "A2", "", "-250.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCritType crit;
        crit.accntCrit.crit = c.accnt;
        crit.sortBy = 1;
        refresh(crit);
        ASSERT_NE(live(), nullptr);
        EXPECT_EQ(recNums(), c.recNums);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(texts(int32_t(i)), c.texts[i]) << i;
        EXPECT_EQ(live()->txList()->refCon, object.get());
    }

    // A form's own connection is used, and criteria may come by pointer.
    TCritType bank;
    bank.accntCrit.crit = 1;
    bank.sortBy = 1;
    FOTxlListRequest request;
    request.connection = edit.get();
    request.criteria = static_cast<const TCritType*>(&bank);
    std::unique_ptr<FOTxlTxList> made = MakeFOTxlLiveList(request);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<FOTxlLiveList*>(made.get())->txList()->connection, edit.get());
    EXPECT_EQ(made->count(), 2);
    EXPECT_EQ(made->recNum(1), int32_t(fees[0]));
    EXPECT_EQ(made->recNum(2), 0); // past the end

    // Without criteria there is no list, and the object shows none.
    std::any none;
    FOTxlMsgHandler(object.get(), nullptr, 32, reinterpret_cast<FormWord>(&none), 0);
    EXPECT_EQ(FOTxlGetTxList(object.get()), nullptr);
    EXPECT_EQ(FOTxlGetItemCount(object.get()), 0);
}

TEST_F(FOTxlLiveTest, AMarkLivesInTheOwnersBytesAndFollowsTheLineThroughTheListsChanges) {
    fill();
    TCritType crit;
    crit.accntCrit.crit = 5;
    crit.sortBy = 1;
    refresh(crit);
    ASSERT_NE(live(), nullptr);
    TxList& list = *live()->txList();
    ASSERT_EQ(list.count, 3u);
    EXPECT_GE(list.itemSize, kFOTxlFlagWordAt + 2);

    // A click ticks the line: only its flag word changes.
    std::vector<uint8_t> before(list.itemBytes(0), list.itemBytes(0) + list.itemSize);
    EXPECT_EQ(FOTxlMsgHandler(object.get(), nullptr, 31, 0, 1), 1);
    EXPECT_TRUE(FOTxlGetCheck(object.get(), 0));
    std::vector<uint8_t> after(list.itemBytes(0), list.itemBytes(0) + list.itemSize);
    EXPECT_EQ(list.item(0).get<uint16_t>(kFOTxlFlagWordAt), 1u);
    after[kFOTxlFlagWordAt] = before[kFOTxlFlagWordAt];
    EXPECT_EQ(after, before);
    EXPECT_EQ(list.item(0).recNum(), rent[1]);

    // The ticked line moves to the end: the object hears of it and the mark goes with the line.
    Target oldLine;
    ASSERT_TRUE(TxListTargRead(&list, 0, oldLine));
    Target moved = oldLine;
    moved.date = DateType(20, 5, 124);
    list.UpdateTargInTxList(oldLine, moved, rent[1], nullptr);
    EXPECT_EQ(field.changed, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    EXPECT_EQ(recNums(), (std::vector<int32_t>{int32_t(other[1]), int32_t(fees[1]), int32_t(rent[1])}));
    EXPECT_TRUE(FOTxlGetCheck(object.get(), 2));
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 0));
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 1));

    // A line added and one removed.
    const std::vector<uint32_t> late = record(3, DateType(1, 5, 124), {{1, -100}, {5, 100}});
    Target added;
    ASSERT_TRUE(TargetForRecNum(*edit, late[1], added, true));
    list.AddTargToTxList(added, late[1]);
    EXPECT_EQ(field.added, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    EXPECT_EQ(FOTxlGetRecNum(object.get(), 0), int32_t(late[1]));
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 0));
    list.RemoveTargFromTxList(moved, rent[1], nullptr);
    EXPECT_EQ(field.deleted, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}}));
    EXPECT_EQ(recNums(), (std::vector<int32_t>{int32_t(late[1]), int32_t(other[1]), int32_t(fees[1])}));
}

TEST_F(FOTxlLiveTest, ListsSearchedByItemKeepTheMarkAfterTheItemFigures) {
    record(4, DateType(2, 5, 124),
           {{.accnt = 2, .cents = 3000, .name = 1}, {.accnt = 3, .cents = -3000, .name = 1, .item = 1}});
    TCritType crit;
    crit.itemCrit.crit = 1;
    crit.sortBy = 1;
    refresh(crit, kTxListSearchItems);
    ASSERT_NE(live(), nullptr);
    EXPECT_EQ(live()->flagWordAt(), kFOTxlItemListFlagWordAt);
    TxList& list = *live()->txList();
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.itemSize, 64);
    EXPECT_FALSE(FOTxlGetCheck(object.get(), 0));
    std::vector<uint8_t> before(list.itemBytes(0), list.itemBytes(0) + list.itemSize);
    FOTxlSetCheck(object.get(), 0, true);
    std::vector<uint8_t> after(list.itemBytes(0), list.itemBytes(0) + list.itemSize);
    EXPECT_EQ(after[kFOTxlItemListFlagWordAt], 1);
    after[kFOTxlItemListFlagWordAt] = before[kFOTxlItemListFlagWordAt];
    EXPECT_EQ(after, before);
}

TEST_F(FOTxlLiveTest, AListWithAFilterStillTellsTheObjectOfItsChanges) {
    fill();
    object = FOTxlCreate(&field, kAllTextColumns, nullptr, {});
    int filtered = 0;
    object->filterProc = TxListProc([&filtered](TxList&, int16_t, TxUpdate*, int32_t) {
        ++filtered;
        return 0;
    });
    TCritType crit;
    crit.accntCrit.crit = 5;
    crit.sortBy = 1;
    refresh(crit);
    ASSERT_NE(live(), nullptr);
    const int seen = filtered;
    EXPECT_GT(seen, 0); // the filter saw the lines
    Target line;
    ASSERT_TRUE(TargetForRecNum(*edit, rent[1], line, true));
    live()->txList()->AddTargToTxList(line, rent[1]);
    EXPECT_EQ(filtered, seen + 1);
    EXPECT_EQ(field.added.size(), 1u);
}

// A list with a filter follows the engine by rebuilding: the regenerate request fills it again through
// its filter and the object's client and field hear of it.
TEST_F(FOTxlLiveTest, AFilteredListIsFilledAgainWhenTheEngineAsksForARebuild) {
    fill();
    // The engine's upkeep, which tells open lists of saved lines.
    struct Upkeep {
        Upkeep() {
            TxListInit();
            TxListInitMod();
        }
        ~Upkeep() {
            TxListTermMod();
            TxListFini();
        }
    };
    Upkeep upkeep;
    object = FOTxlCreate(&field, kAllTextColumns, nullptr, {});
    // The filter lists every line but the fees', as a restricted user's filter lists what is shown.
    object->filterProc = TxListProc([this](TxList& list, int16_t message, TxUpdate* notice, int32_t recNum) {
        if (message == kTxListMsgTargRead && notice && notice->newTarg && uint32_t(recNum) != fees[1])
            list.AddToList(*notice->newTarg, uint32_t(recNum), message);
        return 0;
    });
    std::vector<int16_t> told;
    object->clientProc = [&told](FOTxl*, FOTxlTxList*, int16_t notice, int32_t, int32_t) {
        told.push_back(notice);
    };
    TCritType crit;
    crit.accntCrit.crit = 5;
    crit.sortBy = 1;
    refresh(crit);
    ASSERT_NE(live(), nullptr);
    EXPECT_EQ(recNums(), (std::vector<int32_t>{int32_t(rent[1]), int32_t(other[1])}));

    const std::vector<uint32_t> late = record(3, DateType(1, 5, 124), {{1, -100}, {5, 100}});
    Target added;
    ASSERT_TRUE(TargetForRecNum(*edit, late[1], added, true));
    TargOwnRecNum(added) = int32_t(late[1]);
    TargAdded(added, int32_t(late[1]), TargetMOForRecNum(*edit, late[1], true)->objectId(),
              kNotificationSourceLocal);
    EXPECT_EQ(recNums(), (std::vector<int32_t>{int32_t(late[1]), int32_t(rent[1]), int32_t(other[1])}));
    EXPECT_EQ(told, (std::vector<int16_t>{kTxListRegenerated}));
    EXPECT_EQ(field.refreshed, 1);
    object.reset();
}

} // namespace
