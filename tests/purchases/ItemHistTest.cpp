// Item histories and average cost: the rules of one line, the periods, the figures on dates after
// recordings and a removal, regeneration and the rebuild over the store, and the search by item.

#include "transactions/TxListFixture.h"

#include "transactions/FileRows.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemRules.h"
#include "purchases/ItemHist.h"
#include "purchases/ItemHistories.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "transactions/actions/ItemTrans.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace txntest;

namespace {

// The answer of the sqlite3 program to a query on the company file.
QString sqlite(const QString& path, const QString& query) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, query});
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

BalType QtyOf(int64_t hundredThousandths) {
    const uint64_t m = uint64_t(hundredThousandths < 0 ? -hundredThousandths : hundredThousandths);
    return QntyCreate(hundredThousandths < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100000),
                      uint32_t(m % 100000), false);
}
BalType Q(double units) {
    return QtyOf(int64_t(units * 100000 + (units < 0 ? -0.5 : 0.5)));
}

ItemInvFigures Figures(double onHand, double value, double avg, double onOrder = 0) {
    return {Q(onOrder), Q(onHand), Q(value), Q(avg)};
}

struct LineCase {
    const char* what;
    ItemInvFigures before;
    bool sale, purchase, purchOrd;
    std::optional<double> quantity; // none: empty
    int64_t cents;
    ItemInvFigures after;
    std::optional<int64_t> cogs; // none: no cost of goods
};

void ExpectFigures(const ItemInvFigures& got, const ItemInvFigures& want) {
    EXPECT_EQ(BalCompare(got.qtyOnOrder, want.qtyOnOrder), 0) << Bal2Double(got.qtyOnOrder);
    EXPECT_EQ(BalCompare(got.qtyOnHand, want.qtyOnHand), 0) << Bal2Double(got.qtyOnHand);
    EXPECT_EQ(BalCompare(got.valOnHand, want.valOnHand), 0) << Bal2Double(got.valOnHand);
    EXPECT_EQ(BalCompare(got.avgCost, want.avgCost), 0) << Bal2Double(got.avgCost);
}

} // namespace

TEST(ItemHistRules, OneLineMovesTheRunningFigures) {
    const std::vector<LineCase> cases = {
        {"a sale at the average cost", Figures(10, 100, 10), true, false, false, -4, -6000,
         Figures(6, 60, 10), -4000},
        {"selling the last units takes the whole value", Figures(3, 31, 10.33333), true, false, false, -3,
         -5000, Figures(0, 0, 10.33333), -3100},
        {"selling short leaves the average", Figures(1, 10, 10), true, false, false, -3, -4500,
         Figures(-2, -20, 10), -3000},
        {"a sale without quantity and a negative amount is one unit out", Figures(5, 50, 10), true, false,
         false, std::nullopt, -1500, Figures(4, 40, 10), -1000},
        {"a customer's return without quantity is one unit in", Figures(5, 50, 10), true, false, false,
         std::nullopt, 1500, Figures(6, 60, 10), 1000},
        {"a purchase averages", Figures(6, 60, 10), false, true, false, 6, 8400, Figures(12, 144, 12),
         std::nullopt},
        {"buying into a shortage costs the short units again", Figures(-3, -30, 10), false, true, false, 5,
         6000, Figures(2, 24, 12), -600},
        {"a return to the vendor", Figures(10, 100, 10), false, true, false, -2, -2400, Figures(8, 80, 10),
         400},
        {"returning everything", Figures(2, 21, 10.5), false, true, false, -2, -2000, Figures(0, 0, 10.5),
         -100},
        {"an open purchase order counts on order", Figures(1, 10, 10, 2), false, false, true, 5, 5000,
         Figures(1, 10, 10, 7), std::nullopt},
        {"a quantity adjustment keeps the average", Figures(10, 100, 10), false, false, false, -3, -2500,
         Figures(7, 75, 10), std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        Target line;
        line.isSale = c.sale;
        line.isPurchase = c.purchase;
        line.isPurchOrd = c.purchOrd;
        line.quantity = c.quantity ? Q(*c.quantity) : BalType(QuantityType());
        line.amount = Money(c.cents);
        ItemInvFigures f = c.before;
        BalType cogs = Money(123456);
        ItemHistAddInvTarg(line, f, &cogs, true);
        ExpectFigures(f, c.after);
        if (c.purchOrd) {
            EXPECT_EQ(cogs, Money(123456)); // untouched
        } else if (c.cogs) {
            EXPECT_EQ(cogs, Money(*c.cogs));
        } else {
            EXPECT_TRUE(cogs.IsEmpty());
        }
    }
}

TEST(ItemHistRules, PurchaseOrdersCountOnlyWhenAskedAndNeverBelowZero) {
    Target po;
    po.isPurchOrd = true;
    po.quantity = Q(-4);
    ItemInvFigures f = Figures(0, 0, 0, 3);
    ItemHistAddInvTarg(po, f, nullptr, true);
    EXPECT_EQ(BalCompare(f.qtyOnOrder, Q(3)), 0); // a negative open quantity counts as none
    po.quantity = Q(4);
    ItemHistAddInvTarg(po, f, nullptr, false);
    EXPECT_EQ(BalCompare(f.qtyOnOrder, Q(3)), 0);
    po.received = true;
    ItemHistAddInvTarg(po, f, nullptr, true);
    EXPECT_EQ(BalCompare(f.qtyOnOrder, Q(3)), 0);
}

TEST(ItemHistRules, TheRebuildOverTheStoreRoundsToCentsAndTakesAPurchaseOfNoUnitsAtItsAmount) {
    Target buy;
    buy.isPurchase = true;
    buy.quantity = Q(3);
    buy.amount = Money(3002); // 10.00666... each
    ItemInvFigures f = Figures(0, 0, 0);
    ItemHistApplyLine(buy, f, nullptr, true, true);
    EXPECT_EQ(BalCompare(f.valOnHand, Q(30.02)), 0);
    EXPECT_EQ(BalCompare(f.avgCost, Q(10.00667)), 0); // the average keeps its decimals
    Target sale;
    sale.isSale = true;
    sale.quantity = Q(-1);
    sale.amount = Money(-2000);
    BalType cogs;
    ItemHistApplyLine(sale, f, &cogs, true, true);
    EXPECT_EQ(cogs, Money(-1001));
    EXPECT_EQ(BalCompare(f.valOnHand, Q(20.01)), 0); // 20.01333 on hand, stored to the cent

    Target none;
    none.isPurchase = true;
    none.quantity = Q(0);
    none.amount = Money(500);
    ItemHistApplyLine(none, f, nullptr, true, true);
    EXPECT_EQ(BalCompare(f.valOnHand, Q(25.01)), 0);
    EXPECT_EQ(BalCompare(f.qtyOnHand, Q(2)), 0);
}

TEST(ItemHistRules, Periods) {
    struct Case {
        DateType date, next;
    };
    for (const Case& c :
         {Case{DateType(15, 1, 124), DateType(1, 2, 124)},
          Case{DateType(31, 1, 124), DateType(1, 3, 124)}, // February has no record
          Case{DateType(1, 2, 124), DateType(1, 3, 124)}, Case{DateType(30, 1, 124), DateType(1, 2, 124)},
          Case{DateType(31, 12, 123), DateType(1, 2, 124)}}) {
        EXPECT_EQ(ItemHistNextPeriod(c.date), c.next) << c.date.AsTaxDate();
    }
    for (int day : {1, 15, 31}) {
        EXPECT_EQ(ItemHistoryNextPeriod(DateType(day, 12, 110)), DateType(1, 1, 111));
    }
    EXPECT_EQ(ItemHistoryPrevPeriod(DateType(15, 3, 124)), DateType(1, 3, 124));
}

// Records of item 2 (an inventory part on asset account 6 and cost account 7) through the engine, with the
// inventory history installed.
class ItemHistTest : public CritTest {
protected:
    class Services : public RecordingServices {
    public:
        bool itemHistTransUpdate(store::TFCoreDataAccess& c, TEditType& e,
                                 const store::ObjectPtr& h) override {
            return TransEngineServices::itemHistTransUpdate(c, e, h);
        }
    };

    void SetUp() override {
        CritTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        RecNumToObject(QStringLiteral("items"), c, 2)
            ->setValue(u"unitCost", RecordEntity::DecimalValue(Money(900)));
        ASSERT_TRUE(c.save());
        reloadLists();
        hist.accountTypes = rec.accountTypes;
        hist.specialAccounts = rec.specialAccounts;
        hist.addresses = rec.addresses;
        SetTransServices(&hist);
        InstallItemHistory();
    }
    void TearDown() override {
        ItemHistResetHooks();
        ItemHistTransHooks() = ItemHistTransHookTable();
        ItemHistEnable();
        CritTest::TearDown();
    }

    struct Move {
        int16_t view;
        DateType date;
        double quantity;
        int64_t cents; // of the item line
    };
    // A check buying, an invoice selling, or an item adjustment of item 2; the header number.
    int32_t record(const Move& m) {
        std::unique_ptr<TEditType> e;
        if (m.view == 3) {
            e = buffer(3, {{1, -m.cents, 3}, {6, m.cents, 3, 2}}, m.date);
        } else if (m.view == 4) {
            e = buffer(4, {{2, -m.cents, 1}, {3, m.cents, 1, 2}}, m.date);
        } else {
            e = buffer(18, {{5, -m.cents}, {6, m.cents, 0, 2}}, m.date);
        }
        e->newT->targs[1].quantity = Q(m.quantity);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        EXPECT_EQ(hist.followUpFailed, 0u);
        return master;
    }
    ItemInvFigures on(DateType date) {
        BalType onOrder, onHand, value, avg;
        EXPECT_TRUE(ItemHistInvDataOn(*edit, 2, date, &onOrder, &onHand, &value, &avg));
        return {onOrder, onHand, value, avg};
    }
    std::vector<ItemHist> histories() {
        std::vector<ItemHist> h;
        auto fresh = freshConnection();
        EXPECT_TRUE(ItemHistRead(*fresh, 2, h));
        return h;
    }
    // Buys 10 for 100.00 (15 Jan), sells 4 (20 Jan), buys 6 for 84.00 (10 Mar), adjusts -2 entered at
    // -20.00 (10 Mar) and sells 5 (5 Apr).
    std::vector<int32_t> recordYear() {
        return {record({3, DateType(15, 1, 124), 10, 10000}), record({4, DateType(20, 1, 124), -4, -6000}),
                record({3, DateType(10, 3, 124), 6, 8400}), record({18, DateType(10, 3, 124), -2, -2000}),
                record({4, DateType(5, 4, 124), -5, -10000})};
    }
    // Stores the first sale of recordYear() at a cost of 10.00 instead of 40.00 and its adjustment at
    // -20.00 instead of -24.00 (its offset line with it), the balances as those amounts give them.
    void staleSaleAndAdjustment(const std::vector<int32_t>& masters) {
        const BalType inventory = storedBalance(QStringLiteral("accounts"), 6);
        const BalType cost = storedBalance(QStringLiteral("accounts"), 7);
        const BalType offset = storedBalance(QStringLiteral("accounts"), 5);
        store::Context& c = *edit->managedObjectContext();
        TransType sale, adjustment;
        ASSERT_EQ(ReadTrans(*edit, uint32_t(masters[1]), sale, false), 1);
        ASSERT_EQ(ReadTrans(*edit, uint32_t(masters[3]), adjustment, false), 1);
        auto lineMO = [&](const TransType& t, int i) {
            return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("targs"),
                                                               TargOwnRecNum(t.targs[size_t(i)]), c);
        };
        auto accnt = [&](int n) {
            return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), n, c);
        };
        auto set = [](const store::ObjectPtr& mo, const char16_t* key, const BalType& v) {
            mo->setValue(QStringView(key), RecordEntity::DecimalValue(v));
        };
        set(lineMO(sale, 1), u"cogsAmount", Money(-1000));
        set(lineMO(adjustment, 1), u"amount", Money(-2000));
        set(lineMO(adjustment, 0), u"amount", Money(2000));
        set(accnt(6), u"endingBal", BalAdd(BalAdd(inventory, Money(3000)), Money(400)));
        set(accnt(7), u"endingBal", BalSubtract(cost, Money(3000)));
        set(accnt(5), u"endingBal", BalSubtract(offset, Money(400)));
        ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    }
    // Closes the company and opens `file` in its place, with the lists and the connection SetUp makes.
    void reopen(const QString& file) {
        edit.reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        listStore.reset();
        closeDoc();
        path = file;
        openDoc();
        listStore = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(listStore.get());
        reloadLists();
        edit = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(edit);
    }

    struct OnDate {
        const char* what;
        DateType date;
        ItemInvFigures want;
    };
    void expectOn(const std::vector<OnDate>& table) {
        for (const OnDate& d : table) {
            SCOPED_TRACE(d.what);
            ExpectFigures(on(d.date), d.want);
        }
    }

    Services hist;
};

TEST_F(ItemHistTest, FiguresOnDatesFollowRecordingAndRemoval) {
    const std::vector<int32_t> masters = recordYear();
    expectOn({
        {"before the first line: nothing, at the unit cost", DateType(14, 1, 124), Figures(0, 0, 9)},
        {"on a line's date the line counts", DateType(15, 1, 124), Figures(10, 100, 10)},
        {"between lines", DateType(1, 2, 124), Figures(6, 60, 10)},
        {"a month without lines", DateType(28, 2, 124), Figures(6, 60, 10)},
        {"the adjustment at the average cost", DateType(10, 3, 124), Figures(10, 120, 12)},
        {"after the last line", DateType(30, 4, 124), Figures(5, 60, 12)},
    });
    // The costs were written into the lines, and the balances moved with them.
    TransType sale;
    ASSERT_EQ(ReadTrans(*edit, uint32_t(masters[1]), sale, false), 1);
    EXPECT_EQ(sale.targs[1].cogsAmount, Money(-4000));
    TransType adjustment;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(masters[3]), adjustment, false), 1);
    EXPECT_EQ(adjustment.targs[1].amount, Money(-2400));
    EXPECT_EQ(adjustment.targs[0].amount, Money(2400)); // the offset follows, the transaction balances
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 6), Money(6000));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 7), Money(4000 + 6000));
    auto fresh = freshConnection();
    const Item* item = TransItem(*fresh, 2);
    ASSERT_TRUE(item);
    EXPECT_EQ(BalCompare(item->qtyOnHand, Q(5)), 0);
    EXPECT_EQ(item->valOnHand, Money(6000));
    // One record per period: the first line's date, then the 1st of each month up to the last line.
    std::vector<DateType> dates;
    for (const ItemHist& h : histories()) {
        dates.push_back(h.date);
    }
    EXPECT_EQ(dates, (std::vector<DateType>{DateType(15, 1, 124), DateType(1, 2, 124), DateType(1, 3, 124),
                                            DateType(1, 4, 124)}));

    // The first sale goes: everything after it is costed again.
    ASSERT_TRUE(RemoveTrans(*edit, uint32_t(masters[1])));
    expectOn({
        {"after a removal", DateType(1, 2, 124), Figures(10, 100, 10)},
        {"the purchase averages the ten", DateType(10, 3, 124), Figures(14, 161, 11.5)},
        {"the last sale at the new average", DateType(30, 4, 124), Figures(9, 103.5, 11.5)},
    });
    TransType last;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(masters[4]), last, false), 1);
    EXPECT_EQ(last.targs[1].cogsAmount, Money(-5750));
}

TEST_F(ItemHistTest, RecordingAgainWithoutInventoryChangesLeavesTheHistory) {
    const int32_t master = record({3, DateType(15, 1, 124), 10, 10000});
    ASSERT_EQ(histories().size(), 1u);
    // The stored records are taken away behind the history's back: a recording that queues the item
    // would write them again.
    store::Context& ctx = *edit->managedObjectContext();
    for (const store::ObjectPtr& h : ctx.fetch(store::FetchRequest(QStringLiteral("itemHistories")))) {
        ctx.deleteObject(h);
    }
    ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    auto opened = this->opened(uint32_t(master));
    opened->newT->targs[1].memo = QStringLiteral("a new memo");
    ASSERT_EQ(RecordTrans(*edit, *opened, false), master);
    EXPECT_TRUE(histories().empty());
    // Moving the line earlier starts the history at the new date.
    auto moved = this->opened(uint32_t(master));
    moved->newT->date = DateType(3, 1, 124);
    ASSERT_EQ(RecordTrans(*edit, *moved, false), master);
    ASSERT_FALSE(histories().empty());
    EXPECT_EQ(histories().front().date, DateType(3, 1, 124));
    ExpectFigures(on(DateType(3, 1, 124)), Figures(10, 100, 10));
}

TEST_F(ItemHistTest, RegeneratingAndRebuildingGiveTheHistoryOfRecordingLineByLine) {
    recordYear();
    const std::vector<ItemHist> recorded = histories();
    const std::vector<DateType> dates = {DateType(14, 1, 124), DateType(15, 1, 124), DateType(20, 1, 124),
                                         DateType(2, 3, 124),  DateType(10, 3, 124), DateType(30, 4, 124)};
    std::vector<ItemInvFigures> figures;
    for (DateType d : dates) {
        figures.push_back(on(d));
    }

    ASSERT_TRUE(ItemHistRegen(*edit, 2));
    const std::vector<ItemHist> regenerated = histories();
    ASSERT_EQ(regenerated.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(regenerated[i].date, recorded[i].date);
        ExpectFigures(ItemInvFigures{regenerated[i].qtyOnOrder, regenerated[i].qtyOnHand,
                                     regenerated[i].valOnHand, regenerated[i].avgCost},
                      ItemInvFigures{recorded[i].qtyOnOrder, recorded[i].qtyOnHand, recorded[i].valOnHand,
                                     recorded[i].avgCost});
    }

    // The rebuild over the store dates its periods on the 1st of each month, with the same figures.
    ASSERT_TRUE(ItemHistoriesRebuildAll(*edit));
    ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    std::vector<DateType> rebuilt;
    for (const ItemHist& h : histories()) {
        rebuilt.push_back(h.date);
    }
    EXPECT_EQ(rebuilt, (std::vector<DateType>{DateType(1, 1, 124), DateType(1, 2, 124), DateType(1, 3, 124),
                                              DateType(1, 4, 124)}));
    for (size_t i = 0; i < dates.size(); ++i) {
        SCOPED_TRACE(dates[i].AsTaxDate());
        ExpectFigures(on(dates[i]), figures[i]);
    }
}

TEST_F(ItemHistTest, UpkeepSwitchedOffRecordsNoHistory) {
    ItemHistDisable();
    record({3, DateType(15, 1, 124), 10, 10000});
    EXPECT_TRUE(histories().empty());
    ItemHistEnable();
    ASSERT_TRUE(ItemHistRegen(*edit, 2));
    ExpectFigures(on(DateType(15, 1, 124)), Figures(10, 100, 10));
}

TEST_F(ItemHistTest, TheSearchByItemCarriesTheFiguresOfTheDayBeforeTheRange) {
    recordYear();
    TCritType crit;
    crit.itemCrit.crit = 2;
    crit.dateFrom = DateType(1, 3, 124);
    crit.dateTo = DateType(30, 4, 124);
    crit.sortBy = 0; // the element that starts the item stays first
    auto list = CreateTxList(*edit, crit, {}, {}, {}, nullptr, 0, kTxListSearchItems, nullptr, {});
    ASSERT_TRUE(list);
    ASSERT_GT(list->count, 0u);
    TxItem first = list->item(0);
    EXPECT_EQ(first.get<int16_t>(18), 2);
    ExpectFigures({first.balAt(20), first.balAt(26), first.balAt(32), first.balAt(38)}, Figures(6, 60, 10));

    // Without a lower date the item's stored value stands in.
    TCritType open;
    open.itemCrit.crit = 2;
    open.sortBy = 0;
    auto all = CreateTxList(*edit, open, {}, {}, {}, nullptr, 0, kTxListSearchItems, nullptr, {});
    ASSERT_TRUE(all);
    TxItem slot = all->item(0);
    EXPECT_TRUE(IsZero(slot.balAt(26)));
}

TEST_F(ItemHistTest, AnItemChangedIntoAnInventoryPartTakesItsPurchasesAndQuantities) {
    // Bought 3 on an expense account (15 January), sold 8 (20 January): five short.
    auto bought = buffer(3, {{1, -3000, 3}, {5, 3000, 3, 2}}, DateType(15, 1, 124));
    bought->newT->targs[1].quantity = Q(3);
    const int32_t check = RecordTrans(*edit, *bought, false);
    ASSERT_GT(check, 0);
    record({4, DateType(20, 1, 124), -8, -16000});
    TransRegisterItemHooks();
    AccntServices().findSpecialAccnt = [](EdListConnection*, uint8_t kind) {
        return int16_t(kind == kItemSpecialEquity ? 13 : 0);
    };
    IEdit e;
    e.name = QStringLiteral("I2");
    e.type = kItemInventoryPart;
    e.invAccnt = 6;
    e.becomesInventoryPart = true;
    e.openingQtyDate = DateType(31, 1, 124);
    e.qtyOnHand = Q(4);
    e.valOnHand = Money(4000);
    EdListCompanyConnection saving(*doc, edit);
    const bool saved = ItemInventorySaved(&saving, e, 2, false);
    ItemResetHooks();
    AccntResetServices();
    ASSERT_TRUE(saved);
    // The purchase now posts to the asset account.
    TransType t;
    ASSERT_EQ(ReadTrans(*edit, uint32_t(check), t, false), 1);
    EXPECT_EQ(t.targs[1].accnt, 6);
    // Five made up the day before the first line, then four on hand on the opening date.
    EXPECT_EQ(BalCompare(on(DateType(14, 1, 124)).qtyOnHand, Q(5)), 0);
    EXPECT_EQ(BalCompare(on(DateType(20, 1, 124)).qtyOnHand, Q(0)), 0);
    EXPECT_EQ(BalCompare(on(DateType(31, 1, 124)).qtyOnHand, Q(4)), 0);
}

TEST_F(ItemHistTest, AnOpeningQuantityIsAdjustedFromTheQuantityOnItsDate) {
    record({3, DateType(15, 1, 124), 10, 10000});
    record({4, DateType(20, 2, 124), -4, -6000});
    struct Adjusted {
        DateType date;
        BalType qty, value;
    };
    std::vector<Adjusted> adjusted;
    ItemHooks().adjustQuantity = [&](EdListConnection*, DateType date, int16_t, int16_t, int16_t,
                                     const BalType& qty, const BalType& value, const QString&) {
        adjusted.push_back({date, qty, value});
        return true;
    };
    AccntServices().findSpecialAccnt = [](EdListConnection*, uint8_t kind) {
        return int16_t(kind == kItemSpecialEquity ? 13 : 0);
    };
    IEdit e;
    e.type = kItemInventoryPart;
    e.invAccnt = 6;
    e.becomesInventoryPart = false;
    e.openingQtyDate = DateType(31, 1, 124);
    e.qtyOnHand = Q(25);
    e.valOnHand = Money(30000);
    // The item's save runs on the connection that recorded the lines.
    EdListCompanyConnection saving(*doc, edit);
    const bool saved = ItemInventorySaved(&saving, e, 2, true);
    ItemResetHooks();
    AccntResetServices();
    ASSERT_TRUE(saved);
    // On 31 January ten were on hand worth 100.00: fifteen more, worth 200.00.
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0].date, DateType(31, 1, 124));
    EXPECT_EQ(BalCompare(adjusted[0].qty, Q(15)), 0);
    EXPECT_EQ(adjusted[0].value, Money(20000));
}

TEST(ItemHistRules, AValueAboveTheQuantityLimitKeepsItsFiguresAndDecimals) {
    // Four units bought for 20,000,000.00: the value passes 16,777,215.99999 while the average stays small.
    Target buy;
    buy.isPurchase = true;
    buy.quantity = Q(4);
    buy.amount = BalCreate(kBalPositive, 20000000, 0);
    ItemInvFigures f = Figures(0, 0, 0);
    ItemHistAddInvTarg(buy, f, nullptr, true);
    EXPECT_FALSE(f.valOnHand.IsError());
    EXPECT_EQ(Qnty2Bal(f.valOnHand), BalCreate(kBalPositive, 20000000, 0));
    EXPECT_EQ(BalCompare(f.avgCost, Q(5000000)), 0);
    // A third of a unit sold keeps the five decimals of its cost.
    Target sale;
    sale.isSale = true;
    sale.quantity = Q(-0.33333);
    sale.amount = Money(-100);
    BalType cogs;
    ItemHistAddInvTarg(sale, f, &cogs, true);
    EXPECT_EQ(cogs, Money(-166665000));
    EXPECT_EQ(Qnty2Bal(f.valOnHand), BalCreate(kBalPositive, 18333350, 0));
    // Below the limit the figures are the same as before.
    ItemInvFigures small = Figures(10, 100, 10);
    Target more;
    more.isPurchase = true;
    more.quantity = Q(3);
    more.amount = Money(3002);
    ItemHistAddInvTarg(more, small, nullptr, true);
    ExpectFigures(small, Figures(13, 130.02, 10.00154));
}

TEST(ItemHistRules, TheFastPathTakesOnlyALineAfterTheNewestStoredOne) {
    const DateType jan10(10, 1, 124);
    struct Case {
        const char* what;
        ItemHistLastLine newest;
        DateType effective;
        uint32_t own;
        bool nonPostingSale, latest;
    };
    for (const Case& c : {
             Case{"the newest line has no date", {}, jan10, 40, false, true},
             Case{"it is dated before the line", {jan10, 50}, DateType(20, 1, 124), 40, false, true},
             Case{"same date, a lower number", {jan10, 50}, jan10, 60, false, true},
             Case{"same date, the line itself", {jan10, 50}, jan10, 50, false, false},
             Case{"same date, a higher number", {jan10, 50}, jan10, 40, false, false},
             Case{"dated after the line", {DateType(20, 1, 124), 10}, jan10, 40, false, false},
             Case{"a non-posting sale never is", {}, jan10, 40, true, false},
         }) {
        EXPECT_EQ(ItemHistIsLatest(c.newest, c.effective, c.own, c.nonPostingSale), c.latest) << c.what;
    }
}

TEST_F(ItemHistTest, TheItemKnowsItsLastLineAndANewestLineRewritesTheRecords) {
    const std::vector<int32_t> masters = recordYear();
    TransType last;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(masters[4]), last, false), 1);
    const ItemHistLastLine known = ItemHistLastLineOf(2);
    EXPECT_EQ(known.date, DateType(5, 4, 124));
    EXPECT_EQ(known.recNum, uint32_t(TargOwnRecNum(last.targs[1])));

    // The records go behind the history's back; a sale after everything is the item's newest stored line,
    // so the history is written again from its date instead of taking the fast path.
    store::Context& ctx = *edit->managedObjectContext();
    for (const store::ObjectPtr& h : ctx.fetch(store::FetchRequest(QStringLiteral("itemHistories")))) {
        ctx.deleteObject(h);
    }
    ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    const int32_t sale = record({4, DateType(6, 4, 124), -1, -2000});
    EXPECT_FALSE(histories().empty());
    ExpectFigures(on(DateType(6, 4, 124)), Figures(4, 48, 12));
    TransType s;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(sale), s, false), 1);
    EXPECT_EQ(s.targs[1].cogsAmount, Money(-1200));
    EXPECT_EQ(ItemHistLastLineOf(2).recNum, uint32_t(TargOwnRecNum(s.targs[1])));

    // The next company starts without the last lines of this one.
    NotifyAll(true, NOTIFY_SYSTEMCLOSED, {}, NoticeValue(0));
    EXPECT_EQ(ItemHistLastLineOf(2).recNum, 0u);
}

TEST_F(ItemHistTest, AReceiptLineIsRecomputedFromTheDateOfTheOrdersItReceived) {
    record({3, DateType(10, 12, 123), 10, 10000});
    record({4, DateType(20, 1, 124), -2, -3000});
    const auto stamp = [&] {
        // The first record (10 December) is marked behind the history's back: a recomputation from the
        // start writes it again, one from January keeps it.
        store::Context& ctx = *edit->managedObjectContext();
        std::vector<store::ObjectPtr> all = ctx.fetch(store::FetchRequest(QStringLiteral("itemHistories")));
        std::sort(all.begin(), all.end(), [](const store::ObjectPtr& a, const store::ObjectPtr& b) {
            return DateFromStore(a->value(u"date")) < DateFromStore(b->value(u"date"));
        });
        ASSERT_GE(all.size(), 2u);
        all.front()->setValue(u"qtyOnHand", RecordEntity::DecimalValue(Q(99)));
        ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    };
    const auto receive = [&](bool linked) {
        std::vector<uint32_t> po;
        const uint32_t order = put(17, DateType(15, 1, 124), {{5, -500}, {6, 500, 3}}, &po);
        std::vector<uint32_t> lines;
        const uint32_t receipt = put(19, DateType(20, 2, 124), {{9, -500, 3}, {6, 500, 3, 2}}, &lines);
        ASSERT_TRUE(store::BeginTransaction(*edit));
        store::ObjectPtr line = TargetMOForRecNum(*edit, lines[1], true);
        line->setValue(u"isReceipt", true);
        line->setValue(u"isPurchase", true);
        line->setValue(u"quantity", RecordEntity::DecimalValue(Q(1)));
        if (linked) {
            Link l;
            l.type = kLinkPOReceipt;
            l.amount = RecordAmounts::make(Money(500));
            l.mOne = receipt;
            l.tOne = lines[1];
            l.mTwo = order;
            l.tTwo = po[1];
            EXPECT_TRUE(LinkWrite(*edit, GetNextRecNum(), l));
        }
        ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
        auto e = opened(receipt);
        e->recMode = 0;
        ASSERT_TRUE(ItemHistTransUpdate(*edit, *e));
    };
    stamp();
    receive(true);
    EXPECT_EQ(BalCompare(histories().front().qtyOnHand, Q(99)), 0) << "recomputed from 15 January";
    stamp();
    receive(false);
    EXPECT_EQ(BalCompare(histories().front().qtyOnHand, Q(0)), 0) << "recomputed from the start";
    ExpectFigures(on(DateType(20, 2, 124)), Figures(10, 90, 9));
}

// The rebuild of all histories with line correction, on a file whose sale and adjustment were stored with
// out-of-date amounts (their balances as those amounts gave them).
TEST_F(ItemHistTest, RebuildingAllHistoriesCorrectsStaleLinesAndTheirBalances) {
    const std::vector<int32_t> masters = recordYear();
    const BalType inventory = storedBalance(QStringLiteral("accounts"), 6);
    const BalType cost = storedBalance(QStringLiteral("accounts"), 7);
    const BalType offset = storedBalance(QStringLiteral("accounts"), 5);
    staleSaleAndAdjustment(masters);
    ASSERT_TRUE(ItemHistRegenAll(*edit));
    TransType sale, adjustment;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(masters[1]), sale, false), 1);
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(masters[3]), adjustment, false), 1);
    EXPECT_EQ(sale.targs[1].cogsAmount, Money(-4000));
    EXPECT_EQ(adjustment.targs[1].amount, Money(-2400));
    EXPECT_EQ(adjustment.targs[0].amount, Money(2400));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 6), inventory);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 7), cost);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), offset);
    // One row per item and month, January to April.
    EXPECT_EQ(sqlite(path, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ZDATE) FROM ZITEMHISTORIES WHERE "
                                          "ZRECNUM = 2;")),
              QStringLiteral("4|4"));
    // A verification right after finds nothing to report.
    bool same = true;
    ASSERT_TRUE(ItemHistRegenAsOf(*edit, 2, kItemHistVerify, &same));
    EXPECT_TRUE(same);
}

// A year whose sales were all stored without their cost and whose adjustment is stale, regenerated on two
// copies of the file: reading and writing each line whole on one, lean on the other. The files end equal row
// for row and the saves tell of the same changes. With a line's number given to another line too, both
// refuse and leave the file as it was.
TEST_F(ItemHistTest, RegeneratingStoresRowForRowWhatWholeLineWritesStore) {
    const std::vector<int32_t> masters = recordYear();
    record({4, DateType(9, 6, 124), -2, -3000});
    record({3, DateType(12, 6, 124), 4, 5000});
    staleSaleAndAdjustment(masters);
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("UPDATE ZTARGS SET ZCOGSAMOUNT = NULL WHERE ZCOGSAMOUNT < 0;", &error));
    const QString original = path;
    const QString shared = dir.filePath(QStringLiteral("Shared.tf2012"));
    ASSERT_TRUE(QFile::copy(original, shared));
    {
        // The second sale's number given to the first line of the first purchase as well.
        const QString sale = sqlite(original, QStringLiteral("SELECT ZRECNUM FROM ZTARGS WHERE ZISSALE = 1 "
                                                             "ORDER BY ZDATE LIMIT 1 OFFSET 1;"));
        const QString query = QStringLiteral("UPDATE ZTARGS SET ZRECNUM = %1 WHERE Z_PK = (SELECT MIN(Z_PK) "
                                             "FROM ZTARGS WHERE ZITEMMO IS NULL);")
                                  .arg(sale);
        ASSERT_FALSE(sale.isEmpty());
        ASSERT_EQ(sqlite(shared, query), QString());
    }
    struct Run {
        QString file;
        bool whole;
        bool regenerated;
    };
    const Run runs[] = {{dir.filePath(QStringLiteral("Whole.tf2012")), true, true},
                        {dir.filePath(QStringLiteral("Lean.tf2012")), false, true},
                        {dir.filePath(QStringLiteral("SharedWhole.tf2012")), true, false},
                        {dir.filePath(QStringLiteral("SharedLean.tf2012")), false, false}};
    std::vector<QStringList> notices;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.file.toStdString());
        ASSERT_TRUE(QFile::copy(run.regenerated ? original : shared, run.file));
        reopen(run.file);
        SaveNotices told;
        std::optional<WholeLineWrites> whole;
        if (run.whole) {
            whole.emplace();
        }
        EXPECT_EQ(ItemHistRegenAsOf(*edit, 2, kItemHistRegen, nullptr), run.regenerated);
        notices.push_back(told.told());
    }
    // One difference is meant: line by line, each sale moved its own account's balance out and back in,
    // which stored the account unchanged with its version raised and told of it without a changed key;
    // the lean walk leaves it alone.
    auto withoutVersions = [](std::map<QString, QStringList> rows) {
        for (QString& row : rows[QStringLiteral("ZACCOUNTS")]) {
            QStringList fields = row.split(QLatin1Char('|'));
            fields.removeAt(2); // Z_OPT
            row = fields.join(QLatin1Char('|'));
        }
        return rows;
    };
    const auto before = FileRows(original);
    const auto whole = FileRows(runs[0].file);
    const auto lean = FileRows(runs[1].file);
    ExpectSameRows(withoutVersions(whole), withoutVersions(lean));
    QStringList unchangedAccounts;
    for (const QString& n : notices[0]) {
        if (n.endsWith(QStringLiteral("  1"))) {
            unchangedAccounts << n;
        }
    }
    EXPECT_EQ(unchangedAccounts.join(u'\n').toStdString(), "4:3  1"); // the income account of the sales
    for (const QString& n : unchangedAccounts) {
        notices[0].removeOne(n);
    }
    EXPECT_EQ(notices[0].join(u'\n').toStdString(), notices[1].join(u'\n').toStdString());
    EXPECT_TRUE(before.at(QStringLiteral("ZTARGS")) != whole.at(QStringLiteral("ZTARGS")));
    EXPECT_FALSE(notices[0].isEmpty());
    // Every sale has its cost again.
    EXPECT_EQ(
        sqlite(runs[1].file,
               QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSALE = 1 AND ZCOGSAMOUNT IS NULL;")),
        QStringLiteral("0"));
    const auto unchanged = FileRows(shared);
    ExpectSameRows(FileRows(runs[2].file), unchanged);
    ExpectSameRows(FileRows(runs[3].file), unchanged);
    EXPECT_EQ(notices[2].join(u'\n').toStdString(), notices[3].join(u'\n').toStdString());
}

TEST_F(ItemHistTest, ARebuildThatFailsLeavesTheFileAsItWas) {
    recordYear();
    const QString before =
        sqlite(path, QStringLiteral("SELECT ZDATE, ZQTYONHAND, ZVALONHAND FROM ZITEMHISTORIES "
                                    "ORDER BY ZDATE;"));
    const QString lines =
        sqlite(path, QStringLiteral("SELECT ZAMOUNT, ZCOGSAMOUNT FROM ZTARGS ORDER BY Z_PK;"));
    // Stale the sale's cost so that the rebuild has a line to correct, then refuse every line update.
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("UPDATE ZTARGS SET ZCOGSAMOUNT = -1 WHERE ZCOGSAMOUNT < 0;", &error));
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ZTARGS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    const QString stale =
        sqlite(path, QStringLiteral("SELECT ZAMOUNT, ZCOGSAMOUNT FROM ZTARGS ORDER BY Z_PK;"));
    auto fresh = freshConnection();
    EXPECT_FALSE(ItemHistRegenAll(*fresh));
    EXPECT_EQ(sqlite(path, QStringLiteral("SELECT ZAMOUNT, ZCOGSAMOUNT FROM ZTARGS ORDER BY Z_PK;")), stale);
    EXPECT_EQ(sqlite(path, QStringLiteral("SELECT ZDATE, ZQTYONHAND, ZVALONHAND FROM ZITEMHISTORIES ORDER BY "
                                          "ZDATE;")),
              before);
    EXPECT_EQ(fresh->transactionNestingLevel(), 0);
    EXPECT_NE(lines, stale);
}

// An adjustment of -3 entered at -25.00 with 10 on hand at an average of 10.00: the rebuild with line
// correction stores it at the average cost, the offset line takes the 5.00 and the value is 70.00.
TEST_F(ItemHistTest, TheRebuildStoresAQuantityAdjustmentAtTheAverageCost) {
    record({3, DateType(15, 1, 124), 10, 10000});
    const int32_t adjusted = record({18, DateType(20, 1, 124), -3, -2500});
    ASSERT_TRUE(ItemHistRegenAll(*edit));
    TransType t;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(adjusted), t, false), 1);
    EXPECT_EQ(t.targs[1].amount, Money(-3000));
    EXPECT_EQ(t.targs[0].amount, Money(3000));
    ExpectFigures(on(DateType(31, 1, 124)), Figures(7, 70, 10));
}
