// The items list over a company file: type sets and views, typed new items, records made from edit
// buffers, the delete check, moves, validation, member rows, and what item changes do to recorded and
// memorized lines (account replacement, tax agency, merge) with the repointers of the accounts and names
// merges.

#include "../../transactions/RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "dict/PrefRecords.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemRules.h"
#include "lists/kinds/NameHooks.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefRecords.h"
#include "prefs/Prefs.h"
#include "prefs/StorePrefsConnection.h"
#include "records/RecordIO.h"
#include "transactions/actions/ItemTrans.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRipple.h"
#include "users/UsersMgr.h"

namespace {

using txntest::Money;

// The last argument marks the value as a percentage. Quantities pass false there, so percent(2)
// and qty(2) are built as different kinds of value although the number is the same.
BalType percent(uint32_t whole) {
    return QntyCreate(kBalPositive, whole, 0, true);
}

BalType qty(uint32_t whole, uint32_t fraction = 0) {
    return QntyCreate(kBalPositive, whole, fraction, false);
}

// Items of the fixture: 1 a service (income 3), 2 an inventory part (asset 6, cost 7), 3 a discount; this
// fixture adds 4 and 5 sales-tax items (rates 2% and 3%, agency vendor 3), 6 a sales-tax group of both, 7 a
// second service (income 5).
class ItemsListTest : public txntest::RecordingTest {
protected:
    // Builds the extra items through the store and then reloads, so the tests work on items read
    // back from the file and not on objects still held in memory. The hooks are reset before they
    // are registered, which drops any replacement lambda a test may have put in.
    void SetUp() override {
        RecordingTest::SetUp();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        ItemResetHooks();
        TransRegisterItemHooks();
        ItemRegisterListHooks();
        store::Context& c = main();
        // Gives item 1 an income account of 3, different from the 5 given to item 7 below, so a
        // test can tell the two services apart by account.
        RecNumToObject(cItemsTableID, c, 1)->setToOne(u"postAccntMO", RecNumToObject(cAccountsTableID, c, 3));
        for (int recNum : {4, 5}) {
            store::ObjectPtr o = putItem(recNum, kItemSalesTax, QStringLiteral("T%1").arg(recNum));
            o->setValue(u"taxAgency", 3);
            // The rate is derived from the record number: 4 gives "2.0%" and 5 gives "3.0%". It is
            // stored as text, which is why the check after the reload compares the parsed value.
            o->setValue(u"salesPrice", QStringLiteral("%1.0%").arg(recNum - 2));
        }
        store::ObjectPtr group = putItem(6, kItemSalesTaxGroup, QStringLiteral("G6"));
        group->setValue(u"isGroup", true);
        // The group is written field by field, so the count must agree with the number of subItems
        // fields filled below it. Members are numbered from 0.
        group->setValue(u"subCount", 2);
        group->setValue(u"subItems0", 4);
        group->setValue(u"subItems1", 5);
        putItem(7, kItemService, QStringLiteral("I7"))
            ->setToOne(u"postAccntMO", RecNumToObject(cAccountsTableID, c, 5));
        ASSERT_TRUE(c.save());
        reopen();
        // Proves that the stored text "2.0%" is read as a percentage equal to percent(2). The
        // group rate checks in later tests rely on this.
        ASSERT_EQ(item(4).salesPrice->bal(), percent(2));
        // Copied by value, because tests change the shared preferences in place and TearDown has
        // to put them back.
        prefsBefore = *PrefGetPref();
    }
    void TearDown() override {
        *PrefGetPref() = prefsBefore;
        // The current user is process-wide, like the preferences and hooks, so it is cleared here
        // and not left set for the next test.
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        ItemResetHooks();
        TransRegisterItemHooks();
        RecordingTest::TearDown();
    }

    store::Context& main() { return *doc->managedObjectContext(); }
    store::ObjectPtr putItem(int recNum, int type, const QString& name) {
        store::ObjectPtr o = main().insert(cItemsTableID);
        o->setValue(u"recNum", recNum);
        o->setValue(u"type", type);
        o->setValue(u"name", name);
        return o;
    }
    // Loads the lists again from the file as it is stored now (the main context forgets what it held).
    void reopen() {
        // The old lists are freed first, so a pointer taken from items() or View() before this
        // call must not be used after it. The reset also drops unsaved changes in the main
        // context, so a test that wants them in the lists calls save() before reopen().
        FreeEdlistsForDocument(EdListDocumentTable());
        main().reset();
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        EdListRegisterMaker(kItemsListID, makeItemsEdList);
        // An ASSERT in a helper returns from the helper alone. The calling test goes on, with the
        // failure recorded.
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }
    ItemsEdList* items() { return gpItemList(); }
    // The item as stored now (the lists follow other connections' saves only through the document).
    Item item(int16_t recNum) {
        Item r;
        auto c = listStore->newEditConnection();
        // A record that cannot be read comes back as a default Item marked deleted, so a test can
        // check GetDeleted() without handling an error. Each call opens a new connection and
        // therefore sees what has been committed, not what the lists hold.
        if (!c->readRecord(*items(), recNum, r)) {
            r.SetDeleted(true);
        }
        return r;
    }
    IEdit editOf(int16_t recNum) {
        IEdit e;
        items()->FillEdit(nullptr, recNum, 0, e);
        return e;
    }
    // Saves a buffer as the edit form does; the record number saved, or 0.
    int16_t save(IEdit& edit, int16_t recNum = 0, const IEdit* asRead = nullptr) {
        // The form save takes its input from view 0 of the list and not from arguments, so the
        // record number, the buffer and the buffer as first read are placed there before the call.
        // A record number of 0 means a new item.
        EdListView* v = items()->View(0);
        v->editRecNum = recNum;
        v->editItem = &edit;
        // The copy as read is what the save compares the edit with. For an existing item it is
        // filled again from the list, which still holds the values from before the edit: changing
        // item 7 from account 5 to 3 gives a copy with 5 and an edit with 3. A new item has
        // nothing earlier, so the edit stands in for itself.
        IEdit read = asRead ? *asRead : (recNum > 0 ? editOf(recNum) : edit);
        v->editItemAsRead = &read;
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), items(), 0, nullptr);
        // Both pointers lead to objects that end with this call or with the calling test, so they
        // are cleared before the view can be used again.
        v->editItem = nullptr;
        v->editItemAsRead = nullptr;
        return answer == kEdListFormSaved ? v->lastSavedRecNum : int16_t(0);
    }
    // A memorized line of the item on the account.
    void putMemLine(int recNum, int16_t itemNum, int16_t accnt, bool sale) {
        // Header and line share one record number, which cannot clash because they lie in
        // different tables. The two are linked both ways, the line to its master and the master to
        // its first line. The line has no name unless the test adds one.
        store::Context& c = main();
        store::ObjectPtr header = c.insert(cMemTxnMastersTableID);
        header->setValue(u"recNum", recNum);
        store::ObjectPtr line = c.insert(cMemTxnTargsTableID);
        line->setValue(u"recNum", recNum);
        line->setValue(u"isSale", sale);
        line->setValue(u"isPurchase", !sale);
        line->setToOne(u"itemMO", RecNumToObject(cItemsTableID, c, itemNum));
        line->setToOne(u"accntMO", RecNumToObject(cAccountsTableID, c, accnt));
        line->setToOne(u"masterMO", header);
        header->setToOne(u"firstTargMO", line);
        // Saves the whole main context, so other changes a test has pending there are stored as
        // well.
        ASSERT_TRUE(c.save());
    }
    // (account, item, name) of each stored line or memorized line of the entity.
    struct Seen {
        int accnt, item, name;
        // std::count in countOf needs this comparison. A line matches only if account, item and
        // name all agree.
        bool operator==(const Seen&) const = default;
    };
    // Reads over a fresh connection, so the result is what the file holds. A relation that is not
    // set is reported as 0: {3, 7, 0} is a line on account 3 for item 7 with no name. No order is
    // requested, so tests count matches and do not look at positions.
    std::vector<Seen> lines(const QString& entity) {
        std::vector<Seen> out;
        auto c = freshConnection();
        auto num = [](const store::ObjectPtr& o) { return o ? o->value(u"recNum").toInt() : 0; };
        for (const store::ObjectPtr& o : c->managedObjectContext()->fetch(store::FetchRequest(entity))) {
            out.push_back({num(o->toOne(u"accntMO")), num(o->toOne(u"itemMO")), num(o->toOne(u"nameMO"))});
        }
        return out;
    }
    int countOf(const std::vector<Seen>& seen, Seen s) {
        return int(std::count(seen.begin(), seen.end(), s));
    }
    // An invoice of customer 1 with one sales line of the item on account 3.
    void invoice(int16_t itemNum, int64_t cents = 10000) {
        // The two lines cancel out: account 2 with name 1 takes the amount and account 3 takes its
        // negative with the item. The line is on account 3 whatever the item's own income account
        // is, so item 7, whose income account is 5, still gives {3, 7, 0}.
        auto e = buffer(4, {{2, cents, 1}, {3, -cents, 0, itemNum}});
        ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    }
    // The warning of group 2000 the last alert showed (with or without the common parameter text); 0: none.
    int lastWarning() const {
        // Three outcomes: 0 when no alert was shown, the number of the matching text, or -1 when
        // the last alert matches none of the listed ones. The alert list is not emptied between
        // checks in a test, so the result is always that of the most recent alert.
        if (alerts.shown.isEmpty()) {
            return 0;
        }
        const auto& a = alerts.shown.back();
        for (int n : {69, 70, 84, 176, 222, 316, 317, 342, 408, 452, 629}) {
            const QString plain = GetIndNSString(2000, uint16_t(n));
            // The shown text may have had string 255 filled in for its parameter, so both forms
            // are built and compared with the message and with the informative text.
            const QString withParam = StringExt::stringFromParamString(plain, {GetIndNSString(2000, 255)});
            for (const QString& shown : {a.message, a.informativeText}) {
                if (!plain.isEmpty() && (shown == plain || shown == withParam)) {
                    return n;
                }
            }
        }
        return -1;
    }

    // The general preferences as the file holds them now.
    Prefs filePrefs() {
        auto fresh = freshConnection();
        StorePrefsConnection prefs(*fresh);
        // Starts from the preferences in memory and lays the stored record over them, so a field
        // the record does not set keeps its value from memory.
        Prefs read = *PrefGetPref();
        const std::optional<BLOB> blob = prefs.readBlob(kPrefRecordGeneral);
        // Without this, a file with no general record would hand back the asset account held in
        // memory and look as if it had been stored. A result of -1 shows that nothing was read.
        read.setInventoryAssetAccnt(-1);
        if (blob) {
            Pref1ReadFromStore(read, &*blob);
        }
        return read;
    }

    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to. Members are destroyed in reverse order, so the
    // scope ends while the presenter still exists.
    ScopedAlertPresenter scopedAlerts{&alerts};
    Prefs prefsBefore;
};

TEST(ItemTypes, SetsAndViewsByOneTable) {
    struct Row {
        int16_t type;
        bool acctg, qty, taxable, noSub, subs;
    };
    // Each row is a type followed by the five expected answers. Type 7, for example, needs a
    // quantity but is not an accounting item, is not taxable, may not be a sub-item and allows no
    // sub-items; type 12 answers no to all five.
    for (Row r : {Row{0, true, true, true, false, true}, Row{1, true, true, true, false, true},
                  Row{2, false, true, true, false, false}, Row{4, false, true, true, false, false},
                  Row{6, false, false, false, true, false}, Row{7, false, true, false, true, false},
                  Row{8, true, false, true, false, true}, Row{9, true, false, false, true, false},
                  Row{10, true, false, false, true, false}, Row{11, false, false, false, true, false},
                  Row{12, false, false, false, false, false}}) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(IsAcctgItem(r.type), r.acctg);
        EXPECT_EQ(ItemTypeNeedsQty(r.type), r.qty);
        EXPECT_EQ(ItemTypeIsTaxable(r.type), r.taxable);
        EXPECT_EQ(ItemTypeMayNotBeSub(r.type), r.noSub);
        EXPECT_EQ(ItemTypeAllowsSubs(r.type), r.subs);
    }
    struct View {
        int16_t view;
        std::vector<int16_t> types;
    };
    // Views 14, 15, 19, 16 and 17 widen in that order, ending at types 5, 7, 9, 10 and 12. A type
    // added to one of them normally belongs in the wider ones too.
    for (const View& v : {View{1, {0}}, View{12, {11}}, View{13, {12}}, View{14, {0, 1, 2, 3, 4, 5}},
                          View{15, {0, 1, 2, 3, 4, 5, 6, 7}}, View{16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                          View{17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, View{18, {10, 11}},
                          View{19, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        for (int16_t t = 0; t <= 12; ++t) {
            // Every type from 0 to 12 is tried in each view, so a type that is wrongly let in
            // fails just as a missing one does.
            EXPECT_EQ(ItemTypeInView(t, v.view), std::count(v.types.begin(), v.types.end(), t) == 1)
                << "view " << v.view << " type " << t;
        }
    }
}

TEST_F(ItemsListTest, LookupsAndParentNames) {
    // An unknown number has a fallback type here, while the pointer lookup below answers null for
    // the same 99. Code that must know whether an item exists has to use the pointer.
    EXPECT_EQ(ItemGet(0), kItemNonInventoryPart);
    EXPECT_EQ(ItemGet(99), kItemNonInventoryPart);
    EXPECT_EQ(ItemGet(kItemGroupEndRecNum), kItemGroupEnd);
    EXPECT_EQ(ItemGet(2), kItemInventoryPart);
    // The closing line of a group has a reserved record number. It resolves to an Item although
    // the fixture stores no such row.
    const Item* closing = ItemRecToItemPTR(kItemGroupEndRecNum);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->type, kItemGroupEnd);
    EXPECT_EQ(ItemRecToItemPTR(99), nullptr);
    EXPECT_TRUE(ItemIsSellable(1));
    EXPECT_FALSE(ItemIsSellable(3));
    EXPECT_FALSE(ItemIsSellable(kItemGroupEndRecNum));
    EXPECT_TRUE(ItemIsActive(0));
    EXPECT_TRUE(ItemInventoryInUse());

    IEdit sub;
    // The surrounding blanks and the line end are trimmed from the name, which shows in the path
    // below as "Sub" without spaces.
    items()->NewTypedItem(nullptr, 0, sub, QStringLiteral("  Sub\n"), 1);
    const int16_t subNum = save(sub);
    ASSERT_GT(subNum, 0);
    reopen();
    QString path;
    BuildItemParentString(subNum, path);
    // The path includes the item itself and ends with a colon, so a caller can append a child's
    // name directly.
    EXPECT_EQ(path, QStringLiteral("I1:Sub:"));
}

TEST_F(ItemsListTest, TypedNewItemsFollowTheViewOrTheParent) {
    // Set on the parent so that the sub-item case below can show the flag being inherited.
    RecNumToObject(cItemsTableID, main(), 7)->setValue(u"taxable", true);
    ASSERT_TRUE(main().save());
    reopen();
    struct Case {
        int16_t view, parent, type;
        bool sub;
    };
    // View 18 appears twice on purpose. Without a parent it gives a sales-tax item, but under item
    // 7 it gives a service: the parent's type wins over the view.
    for (Case k : {Case{18, 0, kItemSalesTax, false}, Case{13, 0, kItemService, false},
                   Case{4, 0, kItemNonInventoryPart, false}, Case{18, 7, kItemService, true}}) {
        IEdit e;
        items()->NewTypedItem(nullptr, k.view, e, QStringLiteral(" New \r\n"), k.parent);
        EXPECT_EQ(e.name, QStringLiteral("New"));
        EXPECT_EQ(e.type, k.type) << "view " << k.view;
        EXPECT_EQ(e.isSubItem, k.sub);
        if (k.sub) {
            EXPECT_TRUE(e.taxable) << "a sub-item takes its parent's taxable flag";
        }
    }
}

TEST_F(ItemsListTest, RecordsByType) {
    // A Sales Tax Group with rows 1 and 3 stores two members and their summed rate.
    IEdit group;
    items()->NewTypedItem(nullptr, kItemViewSalesTax, group, QStringLiteral("Both"), 0);
    group.type = kItemSalesTaxGroup;
    // Rows 0 and 2 are filled and row 1 is left empty. For a tax group the gap is closed on
    // saving, so the members are stored as 4, 5 with a count of 2, and the rates add up to 2% + 3%
    // = 5%. The test sets neither the count nor the group flag; the save works them out.
    group.rows[0].item = 4;
    group.rows[0].rate = percent(2);
    group.rows[2].item = 5;
    group.rows[2].rate = percent(3);
    const int16_t g = save(group);
    ASSERT_GT(g, 0);
    EXPECT_EQ(item(g).subCount, 2);
    EXPECT_EQ(item(g).subItems[0], 4);
    EXPECT_EQ(item(g).subItems[1], 5);
    EXPECT_EQ(item(g).salesPrice->bal(), percent(5));
    EXPECT_TRUE(item(g).isGroup);

    // A Group keeps its row positions.
    IEdit bundle;
    items()->NewTypedItem(nullptr, 8, bundle, QStringLiteral("Bundle"), 0);
    // Here the count covers the positions up to the last filled row, gap included. Items 1 and 7
    // in rows 0 and 2 are stored as 1, 0, 7 with a count of 3, so code that walks a Group's
    // members must expect a 0 among them.
    bundle.subCount = 3;
    bundle.rows[0] = {1, {}, 0, {}, qty(2)};
    bundle.rows[2] = {7, {}, 0, {}, qty(1)};
    const int16_t b = save(bundle);
    ASSERT_GT(b, 0);
    EXPECT_EQ(item(b).subCount, 3);
    EXPECT_EQ((std::array<int16_t, 3>{item(b).subItems[0], item(b).subItems[1], item(b).subItems[2]}),
              (std::array<int16_t, 3>{1, 0, 7}));
    EXPECT_TRUE(item(b).salesPrice->bal().IsEmpty());

    // A Payment not deposited to its account posts to undeposited funds.
    IEdit payment;
    items()->NewTypedItem(nullptr, 10, payment, QStringLiteral("Pay"), 0);
    // Account 1 is entered, but with deposit choice 2 the save puts 8 in its place.
    payment.postAccnt = 1;
    payment.depositTypeChoice = 2;
    const int16_t p = save(payment);
    ASSERT_GT(p, 0);
    EXPECT_EQ(item(p).postAccnt, 8);

    // A Service loses inventory data and, one-sided, its purchase side.
    IEdit service;
    items()->NewTypedItem(nullptr, 1, service, QStringLiteral("Labour"), 0);
    // The fields below are filled in as if they were left over from another type. Only the income
    // account belongs to a one-sided service, so the save clears the rest.
    service.postAccnt = 3;
    service.invAccnt = 6;
    service.cogsAccnt = 7;
    service.prefVendor = 3;
    service.qtyOnHand = qty(4);
    const int16_t s = save(service);
    ASSERT_GT(s, 0);
    EXPECT_EQ(item(s).invAccnt, 0);
    EXPECT_EQ(item(s).cogsAccnt, 0);
    EXPECT_EQ(item(s).prefVendor, 0);
    EXPECT_TRUE(IsZero(item(s).qtyOnHand));
}

TEST_F(ItemsListTest, SavingSetsPreferencesOnlyWhenTheSaveGoesThrough) {
    IEdit part = editOf(2);
    part.postAccnt = 3;
    part.invAccnt = 10;
    ASSERT_GT(save(part, 2), 0);
    // Changing the part's asset account from 6 to 10 also makes 10 the preferred asset account in
    // memory.
    EXPECT_EQ(PrefGetPref()->inventoryAssetAccnt(), 10);

    // A save whose line move fails keeps the item, its lines and the preferences as they were.
    RecNumToObject(cItemsTableID, main(), 7)->setValue(u"special", kItemSpecialFinanceCharge);
    ASSERT_TRUE(main().save());
    reopen();
    invoice(7);
    // Stands in for a line move that fails part way through the save. The flag set on the edit
    // below asks for recorded lines to be moved, which is what brings the save to this hook.
    ItemHooks().updateItemAccnt = [](EdListConnection*, int16_t, int16_t, int16_t, int16_t) { return false; };
    // Item 7 is marked as the finance charge item, so a save that succeeded would carry its
    // account into this preference. Starting from 0 makes a value of 3 left behind visible.
    PrefGetPref()->setFinChrgAccnt(0);
    IEdit charge = editOf(7);
    charge.postAccnt = 3;
    charge.changeIncomeAccntInTxns = 1;
    EXPECT_EQ(save(charge, 7), 0);
    EXPECT_EQ(item(7).postAccnt, 5);
    EXPECT_EQ(PrefGetPref()->finChrgAccnt(), 0);
    EXPECT_EQ(countOf(lines(cTargsTableID), {3, 7, 0}), 1);
}

TEST_F(ItemsListTest, DeleteChecksInTheirOrder) {
    // Each check reads the file afresh.
    auto canDelete = [&](int16_t r) {
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        return ItemCanDelete(c.get(), items(), r, nullptr);
    };
    invoice(4);
    reopen();
    // Item 4 now meets three conditions at once: it is the default tax item, it has a recorded
    // line and it is a member of group 6. The warnings that follow therefore show the order: the
    // default first, then use in lines, and both before group membership.
    PrefGetPref()->setDefaultTaxItem(4);
    EXPECT_FALSE(canDelete(4));
    EXPECT_EQ(lastWarning(), kItemWarnDefaultTaxItem) << "the default tax item even with lines";
    PrefGetPref()->setDefaultTaxItem(0);
    EXPECT_FALSE(canDelete(4));
    EXPECT_EQ(lastWarning(), kItemWarnInUse);

    // Item 5 has no lines and is not the default, so its membership of group 6 is the first check
    // to stop it.
    EXPECT_FALSE(canDelete(5));
    EXPECT_EQ(lastWarning(), kItemWarnGroupMember);

    // A memorized line alone, with no recorded one, is enough to block deletion and has a warning
    // of its own.
    putMemLine(900, 7, 5, true);
    reopen();
    EXPECT_FALSE(canDelete(7));
    EXPECT_EQ(lastWarning(), kItemWarnMemTrans);

    RecNumToObject(cItemsTableID, main(), 1)->setValue(u"special", kItemSpecialFinanceCharge);
    ASSERT_TRUE(main().save());
    reopen();
    // Being the finance charge item does not block deletion by itself. It does so only once the
    // hook reports that finance charges are open.
    EXPECT_TRUE(canDelete(1));
    ItemHooks().financeChargesOpen = [] { return true; };
    EXPECT_FALSE(canDelete(1));
    EXPECT_EQ(lastWarning(), kItemWarnFinanceCharges);

    // A tax group nothing else uses, but a customer's tax item.
    RecNumToObject(cNamesTableID, main(), 2)->setValue(u"taxItem", 6);
    ASSERT_TRUE(main().save());
    reopen();
    EXPECT_FALSE(canDelete(6));
    EXPECT_EQ(lastWarning(), kItemWarnCustomerTaxItem);
}

TEST_F(ItemsListTest, MovesAcrossTypesAreRefusedAndSameNamedDropsMerge) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    // The move check takes positions in the main index and not record numbers, so they are looked
    // up at the time of each call.
    auto position = [&](int16_t r) { return EdListItemToIndex(items(), r, kEdListMainIndex); };
    // The main index orders by type: services 1 and 7, then the inventory part 2.
    EXPECT_FALSE(ItemValidateMove(c.get(), items(), 0, position(2), position(1), 0, nullptr));
    EXPECT_EQ(lastWarning(), kItemWarnMoveType);
    EXPECT_TRUE(ItemValidateMove(c.get(), items(), 0, position(7), position(1), 0, nullptr));
}

TEST_F(ItemsListTest, ValidationLimits) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    IEdit e;
    items()->NewTypedItem(nullptr, 1, e, QStringLiteral("Fresh"), 0);
    e.postAccnt = 3;
    EXPECT_TRUE(ItemValidate(c.get(), items(), e, nullptr, nullptr, 0));
    IEdit dup = e;
    // Item 7 already has this name.
    dup.name = QStringLiteral("I7");
    EXPECT_FALSE(ItemValidate(c.get(), items(), dup, nullptr, nullptr, 0));
    IEdit nameless = e;
    nameless.name = QStringLiteral("  ");
    EXPECT_FALSE(ItemValidate(c.get(), items(), nameless, nullptr, nullptr, 0));
    // An existing item changed into an inventory part is converted when it is saved.
    IEdit converted = editOf(1);
    // Copied before the type is changed, because validation recognises the conversion by comparing
    // the edit with this copy.
    const IEdit asRead = converted;
    converted.type = kItemInventoryPart;
    converted.invAccnt = 6;
    // Queues the reply to the question the conversion raises. Validation writes its result into
    // the buffer, so the flag is checked there.
    alerts.answer(1);
    EXPECT_TRUE(ItemValidate(c.get(), items(), converted, &asRead, nullptr, 1));
    EXPECT_TRUE(converted.becomesInventoryPart);
    // The conversion flag belongs to the buffer being validated: an ordinary new item checked
    // right after a conversion does not pick it up.
    EXPECT_TRUE(ItemValidate(c.get(), items(), e, nullptr, nullptr, 0));
    EXPECT_FALSE(e.becomesInventoryPart);

    // The list is full at 14,500 record numbers.
    putItem(14500, kItemService, QStringLiteral("Last"));
    // The limit concerns the highest number in use and not how many items there are. The list
    // holds only a handful, yet the same buffer that passed above is now refused.
    ASSERT_TRUE(main().save());
    reopen();
    EXPECT_FALSE(ItemValidate(c.get(), items(), e, nullptr, nullptr, 0));

    // Group rows.
    EXPECT_FALSE(ItemGroupQtyAllowed(qty(1000), Money(100000)));
    // The bound is on quantity times price: 1 × 99,999,999 passes, 1 × 100,000,000 does not, and
    // the first case, 1000 × 100,000, comes to the same refused amount.
    EXPECT_TRUE(ItemGroupQtyAllowed(qty(1), Money(99999999)));
    EXPECT_FALSE(ItemGroupQtyAllowed(qty(1), Money(100000000)));
    IEdit full;
    for (int i = 0; i < kItemMaxMembers; ++i) {
        full.rows[size_t(i)].item = 1;
    }
    full.subCount = kItemMaxMembers;
    EXPECT_FALSE(ItemInsertMemberRow(full, 0, nullptr));
    IEdit nineteen = full;
    // Clearing the last row makes room for one insertion. Item 7 in row 3 is a marker: after
    // inserting at 3 that row is empty and the marker has moved to row 4.
    nineteen.rows[19] = ItemTable();
    nineteen.rows[3].item = 7;
    nineteen.subCount = 19;
    ASSERT_TRUE(ItemInsertMemberRow(nineteen, 3, nullptr));
    EXPECT_EQ(nineteen.rows[3].item, 0);
    EXPECT_EQ(nineteen.rows[4].item, 7);
}

TEST_F(ItemsListTest, IncomeAccountChangesMoveMemorizedLinesAndRecordedOnesWhenAsked) {
    invoice(1);
    putMemLine(900, 1, 3, true);
    reopen();
    for (uint8_t yes : {0, 1}) {
        SCOPED_TRACE(int(yes));
        // The second pass starts where the first ended, with the item on account 5 but its invoice
        // line still on 3. The line must go to 10 all the same, so recorded lines are found by
        // item and not by the account the item had just before.
        const int16_t to = yes ? 10 : 5;
        IEdit e = editOf(1);
        e.postAccnt = to;
        e.changeIncomeAccntInTxns = yes;
        ASSERT_GT(save(e, 1), 0);
        EXPECT_EQ(countOf(lines(cMemTxnTargsTableID), {to, 1, 0}), 1);
        EXPECT_EQ(countOf(lines(cTargsTableID), {yes ? to : int16_t(3), 1, 0}), 1);
    }
}

TEST_F(ItemsListTest, AnInventoryPartsCostAccountAlwaysTakesItsCostPostings) {
    auto e = buffer(4, {{2, 10000, 1}, {3, -10000, 0, 2}});
    e->newT->targs[1].cogsAmount = Money(4000);
    ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    const BalType costBefore = storedBalance(cAccountsTableID, 7);
    ASSERT_FALSE(IsZero(costBefore));
    reopen();
    IEdit part = editOf(2);
    part.cogsAccnt = 5;
    // The edit does not ask for recorded lines to be changed. For an inventory part the cost
    // postings follow the new account regardless, so the whole balance of account 7 ends up on 5.
    part.changeExpenseAccntInTxns = 0;
    ASSERT_GT(save(part, 2), 0);
    EXPECT_TRUE(IsZero(storedBalance(cAccountsTableID, 7)));
    EXPECT_EQ(storedBalance(cAccountsTableID, 5), costBefore);
    EXPECT_EQ(item(2).cogsAccnt, 5);
}

TEST_F(ItemsListTest, TaxAgencyChangeMovesNamesOnLines) {
    auto e = buffer(4, {{2, 10000, 1}, {9, -10000, 3, 4}});
    ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    putMemLine(900, 4, 9, true);
    // putMemLine leaves the name empty. Only a line that carries the old agency can show the
    // change, so vendor 3 is added here and stored by the save below.
    RecNumToObject(cMemTxnTargsTableID, main(), 900)
        ->setToOne(u"nameMO", RecNumToObject(cNamesTableID, main(), 3));
    store::ObjectPtr vendor = main().insert(cNamesTableID);
    vendor->setValue(u"recNum", 5);
    vendor->setValue(u"type", 1);
    vendor->setValue(u"name", QStringLiteral("N5"));
    ASSERT_TRUE(main().save());
    reopen();
    IEdit tax = editOf(4);
    tax.taxAgency = 5;
    ASSERT_GT(save(tax, 4), 0);
    // Only the name changes, from 3 to 5. Account 9 and item 4 stay as they were.
    EXPECT_EQ(countOf(lines(cTargsTableID), {9, 4, 5}), 1);
    EXPECT_EQ(countOf(lines(cMemTxnTargsTableID), {9, 4, 5}), 1);
}

TEST_F(ItemsListTest, MergeMovesLinesMembersAndMemorizedLines) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    invoice(4);
    putMemLine(900, 4, 9, true);
    reopen();
    PrefGetPref()->setDefaultTaxItem(4);
    // Item 4 goes and 5 survives. Group 6 held both, so replacing 4 by 5 would list 5 twice; it is
    // kept once and the group's rate drops from 5% to 3%. The default tax item follows to the
    // survivor as well.
    ASSERT_TRUE(EdListDoMerge(c.get(), items(), 0, 4, 5, 0, nullptr));
    EXPECT_EQ(countOf(lines(cTargsTableID), {3, 5, 0}), 1);
    EXPECT_EQ(countOf(lines(cTargsTableID), {3, 4, 0}), 0);
    EXPECT_EQ(countOf(lines(cMemTxnTargsTableID), {9, 5, 0}), 1);
    EXPECT_EQ(item(6).subCount, 1) << "the group lists the survivor once";
    EXPECT_EQ(item(6).subItems[0], 5);
    EXPECT_EQ(item(6).salesPrice->bal(), percent(3));
    EXPECT_EQ(PrefGetPref()->defaultTaxItem(), 5);

    // A failing line move leaves both items and their lines.
    ItemHooks().mergeItemLines = [](EdListConnection*, int16_t, int16_t) { return false; };
    // The replacement hook above refuses each line move. The merge must then fail as a whole, with
    // item 7 still present and its line still naming it.
    invoice(7);
    reopen();
    EXPECT_FALSE(EdListDoMerge(c.get(), items(), 0, 7, 1, 0, nullptr));
    EXPECT_FALSE(item(7).GetDeleted());
    EXPECT_EQ(countOf(lines(cTargsTableID), {3, 7, 0}), 1);
    // Inventory parts merge too, their histories regenerated.
    ItemResetHooks();
    // Brings the real line move back; with the refusing hook in place the next merge would fail
    // too.
    TransRegisterItemHooks();
    EXPECT_TRUE(EdListDoMerge(c.get(), items(), 0, 1, 2, 0, nullptr));
}

TEST_F(ItemsListTest, AccountAndVendorMergesRepointItems) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    ASSERT_TRUE(AccntServices().itemReplaceAccnt);
    ASSERT_TRUE(NameHooks().repointItemVendor);
    // The hook is called inside a transaction that the caller opens and commits, so its changes
    // can stand or fall together with the rest of the caller's work.
    c->beginTransaction();
    EXPECT_TRUE(NameHooks().repointItemVendor(c.get(), 3, 4));
    EXPECT_TRUE(c->endTransaction(true));
    reopen();
    EXPECT_EQ(item(4).taxAgency, 4);
    EXPECT_EQ(item(5).taxAgency, 4);

    putMemLine(900, 1, 3, false);
    reopen();
    c->beginTransaction();
    // Moves the lines of item 1 from account 3 to account 5. The memorized line was made as a
    // purchase, which is the side this call selects.
    EXPECT_TRUE(AccntServices().itemReplaceAccnt(c.get(), 1, 5, 3, kItemLinesPurchase));
    EXPECT_TRUE(c->endTransaction(true));
    EXPECT_EQ(countOf(lines(cMemTxnTargsTableID), {5, 1, 0}), 1);
}

} // namespace

TEST_F(ItemsListTest, AVendorChangeThatCannotWriteEveryLineKeepsNone) {
    // Two lines are needed, so that one can be written before the other fails and the test can see
    // whether the first is taken back.
    for (int i = 0; i < 2; ++i) {
        auto e = buffer(4, {{2, 10000, 1}, {9, -10000, 3, 4}});
        ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    }
    std::vector<qint64> itemLines;
    {
        auto c = freshConnection();
        for (const store::ObjectPtr& o : c->managedObjectContext()->fetch(store::FetchRequest(
                 cTargsTableID, store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {4}))))
            itemLines.push_back(o->value(u"recNum").toLongLong());
        ASSERT_EQ(itemLines.size(), 2u);
        // A second row under the number of the last line: that line cannot be written.
        store::ObjectPtr stray = c->managedObjectContext()->insert(cTargsTableID);
        // The higher number is chosen so that the failure falls on the last line. The stray row
        // has no account, item or name, so it reads as {0, 0, 0} and does not disturb the counts
        // below.
        stray->setValue(u"recNum", std::max(itemLines[0], itemLines[1]));
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    }
    EXPECT_FALSE(TransUpdateItemVendor(*edit, 4, 1));
    EXPECT_EQ(countOf(lines(cTargsTableID), {9, 4, 3}), 2);
    EXPECT_EQ(countOf(lines(cTargsTableID), {9, 4, 1}), 0);
}

// The opening quantity of a new Inventory Part is an item adjustment against equity, and the asset account
// it names becomes the preference in the file and in memory.
TEST_F(ItemsListTest, ANewInventoryPartStoresItsOpeningQuantityAndTheAssetPreference) {
    ASSERT_TRUE(PrefsInit());
    // Cleared first, so that a 6 found afterwards must come from the save.
    PrefGetPref()->setInventoryAssetAccnt(0);
    IEdit part;
    // Record number 0 fills the buffer for a new item.
    items()->FillEdit(nullptr, 0, 0, part);
    part.type = kItemInventoryPart;
    part.name = QStringLiteral("Widget");
    part.postAccnt = 3;
    part.invAccnt = 6;
    part.cogsAccnt = 7;
    part.qtyOnHand = qty(5);
    part.valOnHand = Money(5000);
    part.openingQtyDate = DateType(3, 1, 124);
    const int16_t saved = save(part);
    ASSERT_GT(saved, 0);
    EXPECT_EQ(PrefGetPref()->inventoryAssetAccnt(), 6);
    EXPECT_EQ(filePrefs().inventoryAssetAccnt(), 6);

    auto fresh = freshConnection();
    const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
        cTargsTableID, store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {qint64(saved)})));
    // The search goes by item and finds a single line, the one on the asset account. The equity
    // side of the adjustment carries no item.
    ASSERT_EQ(found.size(), 1u);
    Target line;
    ASSERT_TRUE(TargetForRecNum(*fresh, uint32_t(found[0]->value(u"recNum").toLongLong()), line, true));
    EXPECT_EQ(line.view, 18);
    EXPECT_EQ(line.accnt, 6);
    EXPECT_EQ(line.amount, Money(5000));
    EXPECT_EQ(line.quantity, qty(5));
    EXPECT_EQ(line.date, DateType(3, 1, 124));
    EXPECT_EQ(line.memo, QStringLiteral("Widget ") + GetIndNSString(600, 1));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 6), Money(5000));

    // An opening quantity of zero records nothing.
    IEdit none = part;
    // Everything else is kept from the first part, but the name must differ because a duplicate
    // would fail validation.
    none.name = QStringLiteral("Gadget");
    none.qtyOnHand = qty(0);
    none.valOnHand = Money(0);
    const int16_t second = save(none);
    ASSERT_GT(second, 0);
    EXPECT_EQ(fresh->managedObjectContext()->count(store::FetchRequest(
                  cTargsTableID,
                  store::Predicate::format(QStringLiteral("itemMO.recNum == %d"), {qint64(second)}))),
              0);
}

TEST_F(ItemsListTest, ACommitRefusedAfterThePreferenceWriteChangesNeitherFileNorMemory) {
    ASSERT_TRUE(PrefsInit());
    PrefGetPref()->setInventoryAssetAccnt(0);
    // The file may hold something other than the 0 just set in memory, or no record at all, which
    // reads as -1. The value is noted so that the check afterwards is against the file's own
    // earlier state.
    const int16_t fileBefore = filePrefs().inventoryAssetAccnt();
    store::Error error;
    // Makes the database refuse new rows in the table of transaction headers. The opening quantity
    // below must not be zero, since a zero quantity records no transaction and the trigger would
    // not fire.
    ASSERT_TRUE(doc->store()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS BEGIN SELECT RAISE(ABORT, 'refused'); END;",
        &error));
    IEdit part;
    items()->FillEdit(nullptr, 0, 0, part);
    part.type = kItemInventoryPart;
    part.name = QStringLiteral("Widget");
    part.invAccnt = 6;
    part.cogsAccnt = 7;
    part.qtyOnHand = qty(2);
    part.valOnHand = Money(1000);
    EXPECT_EQ(save(part), 0);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(PrefGetPref()->inventoryAssetAccnt(), 0);
    EXPECT_EQ(filePrefs().inventoryAssetAccnt(), fileBefore);
    // Had the file named account 6 from the start, an unchanged value would prove nothing.
    EXPECT_NE(fileBefore, 6);
    auto fresh = freshConnection();
    // The new item must be gone as well: the refusal takes back the item row together with the
    // preference.
    EXPECT_EQ(fresh->managedObjectContext()->count(
                  store::FetchRequest(cItemsTableID, store::Predicate::format(QStringLiteral("name == %@"),
                                                                              {QStringLiteral("Widget")}))),
              0);
}

TEST_F(ItemsListTest, AttributeStringsAndTheTaxableCriteria) {
    IEdit part = editOf(2);
    part.unitCost = RecordAmounts::make(Money(400));
    part.avgCost = qty(4);
    part.qtyOnHand = qty(3);
    part.taxable = true;
    ASSERT_GT(save(part, 2), 0);
    reopen();
    // The block the list answers: its strings separated by NULs.
    const auto* block = reinterpret_cast<const QByteArray*>(items()->proc(0, kEdProcRowAttributes, 0, 2, 0));
    // The list procedure returns an untyped value, and for this request it is the address of a
    // byte array.
    ASSERT_NE(block, nullptr);
    const QList<QByteArray> parts = block->split('\0');
    // A minimum and not an exact count, because splitting a block that ends in a NUL yields one
    // more, empty, part. The direct call for the service below does give exactly 27.
    ASSERT_GE(parts.size(), 27);
    EXPECT_EQ(parts[0], "I2");
    EXPECT_EQ(QString::fromUtf8(parts[1]), ItemTypeName(kItemInventoryPart));
    EXPECT_EQ(QString::fromUtf8(parts[6]), GetIndNSString(6400, 1));
    EXPECT_TRUE(parts[8].startsWith("4")) << "the cost";
    EXPECT_FALSE(parts[12].isEmpty()) << "the value on hand";
    EXPECT_EQ(parts[15], "3");
    // A service leaves the inventory figures empty.
    const QStringList service = ItemRowAttributes(items(), 1);
    ASSERT_EQ(service.size(), 27);
    for (int k : {8, 10, 12, 13, 14, 15, 16}) {
        EXPECT_TRUE(service[k].isEmpty()) << k;
    }
    // Taxable types only: the service, the part, the discount and the second service, not the tax items.
    auto fresh = freshConnection();
    DatabaseDBKeyWithRecNum cursor(*fresh, cItemsTableID);
    // The criterion must be on the cursor before the first Step. Step answers 0 as long as it has
    // moved to a row.
    AddItemTaxableCriteria(cursor);
    std::vector<uint32_t> found;
    while (cursor.Step() == 0) {
        found.push_back(cursor.GetRecNum());
    }
    // Sorted because the test does not depend on the order in which the cursor visits the rows.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{1, 2, 3, 7}));
}

// An item that became an Inventory Part: units sold before it was one are made up by an adjustment the
// day before its first line, once.
TEST_F(ItemsListTest, TheConversionSweepMakesUpTheUnitsSoldBeforeTheItemWasStocked) {
    // Neither invoice line is given a quantity, yet the adjustment made below is for 2 units, so
    // each such line counts as one unit sold. The amounts, 10000 and 2500, play no part in that.
    invoice(7);
    invoice(7, 2500);
    ASSERT_TRUE(ItemConvertLines(*edit, 7, 6, 4, QStringLiteral("Stocked")));
    auto fresh = freshConnection();
    // Account 6 separates the adjustment from the invoice lines, which carry the same item but are
    // on account 3.
    const auto adjustments = fresh->managedObjectContext()->fetch(store::FetchRequest(
        cTargsTableID,
        store::Predicate::format(QStringLiteral("itemMO.recNum == %d AND accntMO.recNum == %d"), {7, 6})));
    ASSERT_EQ(adjustments.size(), 1u);
    Target line;
    ASSERT_TRUE(TargetForRecNum(*fresh, uint32_t(adjustments[0]->value(u"recNum").toLongLong()), line, true));
    EXPECT_EQ(line.view, 18);
    EXPECT_EQ(line.quantity, qty(2));
    EXPECT_EQ(line.date, DateAdd(DateType(10, 4, 124), -1));
    EXPECT_EQ(line.memo, QStringLiteral("Stocked"));
    // Swept again, the units add up to zero: nothing more.
    ASSERT_TRUE(ItemConvertLines(*edit, 7, 6, 4, QStringLiteral("Stocked")));
    // The second sweep finds the two units sold and the two made up, −1 − 1 + 2 = 0, so there is
    // still one line on the asset account. Repeating the conversion does not add stock twice.
    EXPECT_EQ(countOf(lines(cTargsTableID), {6, 7, 0}), 1);
}
