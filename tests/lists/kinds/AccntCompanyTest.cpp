// The chart of accounts over a company file with the transaction engine: the opening balance of a new
// account, and merging accounts with their lines, links and references in one store transaction.

#include "../../transactions/FileRows.h"
#include "../../transactions/RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/ItemRules.h"
#include "lists/kinds/NameRules.h"
#include "prefs/Prefs.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QFile>

#include <sqlite3.h>

#include <map>
#include <optional>
#include <utility>

namespace {

using txntest::Money;

// A test edits through connections made by listStore and checks through connections opened after
// the edit, so an expectation sees what reached the store and not what a context still holds in
// memory.
class AccntCompany : public txntest::RecordingTest {
protected:
    void SetUp() override {
        // The base fixture goes first because Reload works on its doc and listStore.
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // The preferences object is reached through a global getter and a merge rewrites the
        // payroll accounts in it, so TearDown writes this copy back and the next test does not
        // start with merged numbers.
        payrollBefore = PrefGetPref()->prWage();
        Reload();
    }
    void TearDown() override {
        PrefGetPref()->payrollAccnts() = payrollBefore;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        // The presenter is a member of this fixture, so the global pointer to it is cleared before
        // the fixture is destroyed.
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }
    // The lists made again from the store, with the real chart of accounts.
    void Reload() {
        // The main context forgets what it read, so that the lists load what the edit connections saved.
        Main().reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        // Lists are built from the registered makers, so the real accounts maker has to be in
        // place before MakeEdListsForDocument runs.
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        // A fatal assertion returns from Reload only, not from the test that called it; the caller
        // runs on with the failure recorded.
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(gpAccntList(), nullptr);
    }
    store::Context& Main() { return *doc->managedObjectContext(); }
    store::ObjectPtr AccountMO(store::Context& c, int recNum) {
        return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), recNum, c);
    }

    // Saves a new account from its buffer as the edit form does; answers the form's verdict.
    int SaveNew(AEdit& e) {
        AccntsEdList* list = gpAccntList();
        EdListView* v = list->View(0);
        // The form save takes its input from the view: the buffer in editItem, no as-read copy and
        // record number 0 together stand for a new account.
        v->editItem = &e;
        v->editItemAsRead = nullptr;
        v->editRecNum = 0;
        auto c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), list, 0, nullptr);
        // The buffer belongs to the caller while the view lives on in the list, so the pointer is
        // taken back before returning.
        v->editItem = nullptr;
        return answer;
    }
    AEdit NewAccount(const QString& name, int16_t type, int64_t cents) {
        AEdit e;
        // Record number 0 fills the buffer with the values a new account starts from; only the
        // fields set below differ from them.
        gpAccntList()->GetAccnt(nullptr, 0, 0, e);
        e.name = name;
        e.type = type;
        // The amount is in cents, so 50000 is a balance of 500.00.
        e.balance = Money(cents);
        e.balDate = DateType(10, 4, 124);
        return e;
    }
    // The stored lines of an account, read on a connection of its own.
    std::vector<store::ObjectPtr> Lines(int accnt) {
        auto fresh = freshConnection();
        return fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {qint64(accnt)})));
    }
    // Answers 0 both when no account has the name and when several do, so a test that stores two
    // accounts under one name sees neither.
    int AccountNamed(const QString& name) {
        auto fresh = freshConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::format(QStringLiteral("name == %@"), {name})));
        return found.size() == 1 ? found[0]->value(u"recNum").toInt() : 0;
    }
    bool Merge(int16_t from, int16_t into) {
        // The answer is queued before the merge starts, because the warning is put up, and
        // answered, inside EdListDoMerge.
        alerts.answer(2); // merge, in the accounts warning
        auto c = listStore->newEditConnection();
        return EdListDoMerge(c.get(), gpAccntList(), 0, from, into, 0, nullptr);
    }

    ScriptedAlertPresenter alerts;
    std::array<int16_t, Prefs::kPayrollWageAccounts> payrollBefore{};
};

// The sign of the typed balance and the account type choose the transaction. A credit card balance
// is an amount owed, so 50000 becomes a line of -50000 with view 1, and -50000 becomes 50000 with
// view 11. A bank keeps its sign: 50000 gives view 2 and -50000 gives view 3.
TEST_F(AccntCompany, OpeningBalanceIsRecordedAgainstOpeningBalanceEquityByType) {
    struct Row {
        const char* what;
        int16_t type;
        int64_t cents;
        int16_t view; // 0: no transaction
        int64_t lineCents;
    };
    const Row rows[] = {
        {"credit card charge", 6, 50000, 1, -50000}, {"credit card refund", 6, -50000, 11, 50000},
        {"bank deposit", 0, 50000, 2, 50000},        {"bank check", 0, -50000, 3, -50000},
        {"receivables never", 1, 50000, 0, 0},       {"payables never", 5, 50000, 0, 0},
        {"income never", 10, 50000, 0, 0},           {"no balance typed", 0, 0, 0, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        // The running number keeps the names distinct, which AccountNamed needs to find exactly
        // one match.
        AEdit e = NewAccount(QStringLiteral("Account %1").arg(++n), row.type, row.cents);
        ASSERT_EQ(SaveNew(e), kEdListFormSaved) << row.what;
        // The lists follow the saved store as the document's would.
        Reload();
        const int accnt = AccountNamed(e.name);
        ASSERT_GT(accnt, 0) << row.what;
        const auto lines = Lines(accnt);
        // Receivables, payables and income get no line although a balance was typed, and a bank
        // account gets none when the balance is zero.
        if (row.view == 0) {
            EXPECT_TRUE(lines.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << row.what;
        Target line;
        ASSERT_TRUE(TargetForRecNum(*freshConnection(), uint32_t(lines[0]->value(u"recNum").toLongLong()),
                                    line, true));
        EXPECT_EQ(line.view, row.view) << row.what;
        EXPECT_EQ(line.amount, Money(row.lineCents)) << row.what;
        EXPECT_EQ(line.memo, QStringLiteral("Account Opening Balance")) << row.what;
        EXPECT_EQ(line.cleared, 2) << row.what;
        // The opening line is the account's only line, so the stored balance has to equal its
        // amount.
        EXPECT_EQ(storedBalance(QStringLiteral("accounts"), accnt), Money(row.lineCents)) << row.what;
    }
    const int equity = AccountNamed(QStringLiteral("Opening Balance Equity"));
    ASSERT_GT(equity, 0);
    // Four of the eight rows record a transaction, and each puts one line on this account.
    // AccountNamed finding it also shows that it was created once and then used again.
    EXPECT_EQ(Lines(equity).size(), 4u);
}

TEST_F(AccntCompany, AnExistingAccountWithLinesGetsNoOpeningBalance) {
    // This gives account 1 a line, which is what takes away the right to enter an opening balance.
    store(2, {{1, 10000}, {3, 10000}});
    Reload();
    AccntsEdList* list = gpAccntList();
    EdListView* v = list->View(0);
    auto c = listStore->newEditConnection();
    AEdit e;
    list->GetAccnt(c.get(), 1, 0, e);
    EXPECT_FALSE(e.mayEnterOpeningBal);
    // The copy is taken before the balance changes, so the buffer differs from what was read in
    // the balance alone.
    AEdit asRead = e;
    e.balance = Money(50000);
    v->editItem = &e;
    v->editItemAsRead = &asRead;
    v->editRecNum = 1;
    // The typed balance is not refused: the save succeeds, and the line count below shows that
    // nothing was recorded for it.
    EXPECT_EQ(EdListFormSave(c.get(), list, 0, nullptr), kEdListFormSaved);
    // Both buffers are locals of this test, so the view must let go of them before they go out of
    // scope.
    v->editItem = v->editItemAsRead = nullptr;
    EXPECT_EQ(Lines(1).size(), 1u);
}

TEST_F(AccntCompany, AFailedRecordingLeavesNeitherAccountNorTransaction) {
    // The original service is copied out first and captured by value. Calling it through
    // AccntServices() inside the replacement would reach the replacement itself and recurse
    // without end.
    const auto real = AccntServices().recordOpeningBalance;
    // The recording itself goes through, then fails: everything it stored must go with the save.
    AccntServices().recordOpeningBalance = [real](EdListConnection* c, const AccntOpeningBalance& ob) {
        real(c, ob);
        return false;
    };
    const int64_t linesBefore = count(QStringLiteral("targs"));
    const int64_t accountsBefore = count(QStringLiteral("accounts"));
    AEdit e = NewAccount(QStringLiteral("Visa"), 6, 50000);
    EXPECT_EQ(SaveNew(e), kEdListFormKeepOpen);
    // The service is put back before the results are checked, and no fatal assertion stands
    // between the replacement and this line that could skip it.
    AccntServices().recordOpeningBalance = real;
    EXPECT_EQ(AccountNamed(QStringLiteral("Visa")), 0);
    EXPECT_EQ(count(QStringLiteral("targs")), linesBefore);
    EXPECT_EQ(count(QStringLiteral("masters")), 0);
    // The total also covers the equity account that the recording may have created besides Visa;
    // both have to be gone.
    EXPECT_EQ(count(QStringLiteral("accounts")), accountsBefore);
}

TEST_F(AccntCompany, BeforeTheItemsListExistsTheStoredItemsAnswer) {
    // Item 2, an inventory part, uses account 6 as its asset and account 7 as its cost of goods.
    FreeEdlistsForDocument(EdListDocumentTable());
    // With every maker forgotten and only the accounts maker registered again, the document gets
    // no items list, which the null check below confirms.
    EdListForgetMakers();
    EdListRegisterMaker(kAccntsListID, makeAccntList);
    Main().reset();
    ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    ASSERT_EQ(EdListTypeToList(kItemsListID), nullptr);
    auto c = listStore->newEditConnection();
    // Alerts from the setup are dropped so that the count of one below belongs to the next call
    // alone.
    alerts.shown.clear();
    EXPECT_TRUE(AccntInUse(c.get(), gpAccntList(), 6, true, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2000, 150));
    EXPECT_TRUE(AccntInUse(c.get(), gpAccntList(), 7, false, nullptr));
    // No stored item uses account 5, so the answer is no even though the call is allowed to show
    // an alert.
    EXPECT_FALSE(AccntInUse(c.get(), gpAccntList(), 5, true, nullptr));
}

// Account 5 (other income) merges into account 3 (income).
class AccntMerge : public AccntCompany {
protected:
    void SetUp() override {
        AccntCompany::SetUp();
        // Account 5 stands on the further line here and on the source line in the next
        // transaction. The two cases need different repairs: here the source line's siblingAccnt
        // names account 5, there the siblingAccnt of both further lines does.
        toSource = store(2, {{1, 10000}, {5, 10000}});
        fromSource = store(2, {{5, 5000}, {1, 5000}, {3, 1000}});
        store::Context& c = Main();
        // This reference, sourceAccnt and the budgets' account hold the plain record number, while
        // accntMO is a relationship. A merge has to rewrite both kinds.
        AccountMO(c, 7)->setValue(u"reimbAccnt", 5);
        store::ObjectPtr memLine = c.insert(QStringLiteral("memTxnTargs"));
        memLine->setValue(u"recNum", 1);
        memLine->setToOne(u"accntMO", AccountMO(c, 5));
        store::ObjectPtr mem = c.insert(QStringLiteral("memTrans"));
        mem->setValue(u"recNum", 1);
        mem->setValue(u"name", QStringLiteral("Monthly"));
        mem->setValue(u"sourceAccnt", 5);
        // Both accounts have a budget for the same year, so repointing the one of account 5 would
        // leave account 3 with two for 2024.
        for (int accnt : {5, 3}) {
            store::ObjectPtr budget = c.insert(QStringLiteral("budgets"));
            budget->setValue(u"account", accnt);
            budget->setValue(u"year", 2024);
        }
        // Reload resets the main context, so anything not saved by now would be lost.
        ASSERT_TRUE(c.save());
        PrefGetPref()->setPrWage(0, 5);
        PrefGetPref()->setPrWH(3, 5);
        Reload();
        // Taken after the transactions are stored, since one of them already has a line of 1000 on
        // account 3.
        before3 = storedBalance(QStringLiteral("accounts"), 3);
    }
    store::ObjectPtr Fresh(const QString& entity, int recNum) {
        return store::TFCoreDataAccessHelper::moForTableID(entity, recNum, *freshContext());
    }
    store::Context* freshContext() {
        // The member keeps the connection open after the return, so the context handed out stays
        // usable. The next call replaces it, so an object from Fresh is to be read before Fresh,
        // Budgets or freshContext is called again.
        fresh = freshConnection();
        return fresh->managedObjectContext();
    }
    int64_t Budgets(int accnt) {
        return freshContext()->count(
            store::FetchRequest(QStringLiteral("budgets"),
                                store::Predicate::format(QStringLiteral("account == %d"), {qint64(accnt)})));
    }
    // Answers 0 for a missing object as well as for an empty relationship, so a lost row shows up
    // as a wrong account number and not as a crash.
    int16_t RelatedAccount(const store::ObjectPtr& o, const char16_t* relationship) {
        const store::ObjectPtr a = o ? o->toOne(QStringView(relationship)) : nullptr;
        return a ? int16_t(a->value(u"recNum").toInt()) : int16_t(0);
    }
    // Index 0 is the source line. The index has to lie within the transaction's lines, because it
    // is not checked here.
    Target LineOf(uint32_t master, int index) {
        TransType t;
        EXPECT_EQ(ReadTrans(*freshConnection(), master, t, false), 1);
        return t.targs[size_t(index)];
    }

    uint32_t toSource = 0;
    uint32_t fromSource = 0;
    BalType before3;
    std::shared_ptr<store::TFCoreDataAccessHelper> fresh;
};

TEST_F(AccntMerge, MovesLinesLinksAndReferences) {
    ASSERT_TRUE(Merge(5, 3));
    EXPECT_TRUE(Lines(5).empty());
    // One line was there from the start, and one came from each of the two transactions.
    EXPECT_EQ(Lines(3).size(), 3u);
    // The moved lines' balances moved with them.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 3), BalAdd(before3, Money(15000)));
    // Sibling links: the source line of a two-line transaction, the further lines of a moved source line.
    EXPECT_EQ(LineOf(toSource, 0).siblingAccnt, 3);
    EXPECT_EQ(LineOf(fromSource, 0).accnt, 3);
    EXPECT_EQ(LineOf(fromSource, 1).siblingAccnt, 3);
    EXPECT_EQ(LineOf(fromSource, 2).siblingAccnt, 3);
    EXPECT_EQ(RelatedAccount(Fresh(QStringLiteral("memTxnTargs"), 1), u"accntMO"), 3);
    EXPECT_EQ(Fresh(QStringLiteral("memTrans"), 1)->value(u"sourceAccnt").toInt(), 3);
    EXPECT_EQ(Fresh(QStringLiteral("accounts"), 7)->value(u"reimbAccnt").toInt(), 3);
    EXPECT_EQ(PrefGetPref()->prWage0(), 3);
    EXPECT_EQ(PrefGetPref()->prWH3(), 3);
    // The merged-away account's budget went with it; the other stays.
    EXPECT_EQ(Budgets(5), 0);
    EXPECT_EQ(Budgets(3), 1);
    const store::ObjectPtr gone = Fresh(QStringLiteral("accounts"), 5);
    // Either outcome counts as merged away: the row is gone, or it stays and is marked deleted.
    EXPECT_TRUE(!gone || gone->value(u"tfdeleted").toBool());
}

TEST_F(AccntMerge, AMergeFailingHalfWayLeavesTheFileAsItWas) {
    // An item posts to the account: without the items' repointer its delete is refused at the end.
    const auto repointer = std::exchange(AccntServices().itemReplaceAccnt, nullptr);
    // The destructor puts the repointer back even when one of the assertions below leaves the test
    // early, so later tests still have it.
    struct Restore {
        decltype(AccntServices().itemReplaceAccnt) saved;
        ~Restore() { AccntServices().itemReplaceAccnt = saved; }
    } restore{repointer};
    store::Context& c = Main();
    store::ObjectPtr item = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("items"), 1, c);
    item->setToOne(u"postAccntMO", AccountMO(c, 5));
    ASSERT_TRUE(c.save());
    Reload();
    EXPECT_FALSE(Merge(5, 3));
    // The refusal comes after the lines, links and references were handled, so each check from
    // here on shows one of those changes undone.
    EXPECT_EQ(Lines(5).size(), 2u);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 3), before3);
    EXPECT_EQ(LineOf(toSource, 0).siblingAccnt, 5);
    EXPECT_EQ(RelatedAccount(Fresh(QStringLiteral("memTxnTargs"), 1), u"accntMO"), 5);
    EXPECT_EQ(Fresh(QStringLiteral("memTrans"), 1)->value(u"sourceAccnt").toInt(), 5);
    EXPECT_EQ(Fresh(QStringLiteral("accounts"), 7)->value(u"reimbAccnt").toInt(), 5);
    // The payroll accounts are read from the preferences object in memory, so undoing the store
    // alone would not be enough to pass here.
    EXPECT_EQ(PrefGetPref()->prWage0(), 5);
    EXPECT_EQ(PrefGetPref()->prWH3(), 5);
    EXPECT_EQ(Budgets(5), 1);
    ASSERT_TRUE(Fresh(QStringLiteral("accounts"), 5));
}

// The counterpart of the failing merge: the same item posts to account 5, but with the repointer
// in place the merge goes through and the item follows.
TEST_F(AccntMerge, ItemsThatUseTheAccountAreRepointed) {
    store::Context& c = Main();
    store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("items"), 1, c)
        ->setToOne(u"postAccntMO", AccountMO(c, 5));
    ASSERT_TRUE(c.save());
    Reload();
    ASSERT_TRUE(Merge(5, 3));
    EXPECT_EQ(RelatedAccount(Fresh(QStringLiteral("items"), 1), u"postAccntMO"), 3);
}

TEST_F(AccntCompany, ReimbursementOnlyMovesReimbursementLinesWithoutItems) {
    // Account 7 (expense) collects reimbursements in account 3 from now on.
    const uint32_t plain = store(3, {{1, -3000}, {7, 3000}});
    const uint32_t reimbursed = store(3, {{1, -2000}, {7, 2000}});
    // The fourth value of a line is its item, so this line differs from the reimbursed one in
    // having item 1.
    const uint32_t withItem = store(3, {{1, -1000}, {7, 1000, 0, 1}});
    store::Context& c = Main();
    // Account 6 names account 7 as its reimbursement account. A full merge would rewrite such a
    // link; this restricted one must leave it.
    AccountMO(c, 6)->setValue(u"reimbAccnt", 7);
    ASSERT_TRUE(c.save());
    for (uint32_t master : {reimbursed, withItem}) {
        TransType t;
        ASSERT_EQ(ReadTrans(*edit, master, t, false), 1);
        // The change is built from the line as stored, and only the field set on its after side
        // differs when it is saved.
        TargChange change(*edit, own(t, 1));
        change.after.isReimb = 2;
        ASSERT_TRUE(store::BeginTransaction(*edit));
        ASSERT_TRUE(change.Save(*edit));
        ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    }
    Reload();
    auto connection = listStore->newEditConnection();
    // The caller opens and ends the transaction around MergeAccnts here; the last argument limits
    // the merge to reimbursement lines.
    connection->beginTransaction();
    ASSERT_TRUE(MergeAccnts(connection.get(), gpAccntList(), 7, 3, true));
    ASSERT_TRUE(connection->endTransaction(true));
    auto accountOf = [&](uint32_t master) {
        TransType t;
        EXPECT_EQ(ReadTrans(*freshConnection(), master, t, false), 1);
        return t.targs[1].accnt;
    };
    // Of the three lines on account 7 only the one that is marked and has no item moves. The first
    // lacks the mark, the third has the item.
    EXPECT_EQ(accountOf(plain), 7);
    EXPECT_EQ(accountOf(reimbursed), 3);
    EXPECT_EQ(accountOf(withItem), 7);
    // Other accounts' reimbursement links stay.
    auto fresh = freshConnection();
    EXPECT_EQ(AccountMO(*fresh->managedObjectContext(), 6)->value(u"reimbAccnt").toInt(), 7);
}

} // namespace

// Invoices of customer 1 to account 3 with item 1, one of three lines, one paid in part; the three bulk
// edits run on two copies of the file, line by line on one and lean on the other: the files end equal row
// for row and every save tells of the same changes.
TEST_F(AccntCompany, BulkEditsStoreRowForRowWhatLineByLineEditsStore) {
    std::vector<uint32_t> invoices;
    for (int i = 0; i < 4; ++i) {
        auto inv = buffer(4, {{2, 10000 + i, 1}, {3, -10000 - i, 1, 1}});
        inv->newT->targs[1].isSale = true;
        invoices.push_back(uint32_t(RecordTrans(*edit, *inv, false)));
    }
    // The split invoice has a line on account 3 and one on account 5, so the later merge of 3 into
    // 5 leaves two lines of one transaction on the same account.
    auto split = buffer(4, {{2, 9000, 1}, {3, -6000, 1, 1}, {5, -3000, 1, 1}});
    split->newT->targs[1].isSale = true;
    split->newT->targs[2].isSale = true;
    invoices.push_back(uint32_t(RecordTrans(*edit, *split, false)));
    auto pay = buffer(7, {{8, 4000, 1}, {2, -4000, 1}});
    const uint32_t payment = uint32_t(RecordTrans(*edit, *pay, false));
    TransType invoice, paid;
    ASSERT_EQ(ReadTrans(*edit, invoices[0], invoice, false), 1);
    ASSERT_EQ(ReadTrans(*edit, payment, paid, false), 1);
    // The first invoice totals 10000 and 4000 of it is paid, so it enters the edits with a link
    // and 6000 still open.
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(paid, 1), own(invoice, 0), paid, invoice, Money(4000),
                                kLinkInvoiceToPayment));
    // The edit connection, the lists and the store are released before the document closes, and
    // the file is copied only once nothing here has it open.
    edit.reset();
    FreeEdlistsForDocument(EdListDocumentTable());
    listStore.reset();
    closeDoc();
    const QString original = path;
    const QString copies[] = {dir.filePath(QStringLiteral("Whole.tf2012")),
                              dir.filePath(QStringLiteral("Lean.tf2012"))};
    std::vector<QStringList> notices;
    for (const QString& copy : copies) {
        ASSERT_TRUE(QFile::copy(original, copy));
        // The opening and closing helpers work on the fixture's path, so pointing it at the copy
        // is enough to run the edits there.
        path = copy;
        openDoc();
        listStore = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(listStore.get());
        Reload();
        std::optional<txntest::SaveNotices> told(std::in_place);
        {
            // Whole-line writing is on for as long as this object lives. It is made for the first
            // copy only and ends with the block, before the second copy is opened.
            std::optional<WholeLineWrites> whole;
            if (copy == copies[0]) {
                whole.emplace();
            }
            auto c = listStore->newEditConnection();
            ASSERT_TRUE(NameMergeInto(c.get(), EdListTypeToList(kNamesListID), 1, 2));
            ASSERT_TRUE(MergeAccnts(c.get(), gpAccntList(), 3, 5, false));
            c->beginTransaction();
            ASSERT_TRUE(ItemReplaceAccnt(c.get(), 1, 7, 5, kItemLinesBoth, false));
            ASSERT_TRUE(c->endTransaction(true));
        }
        // The notices are copied out before the listener is destroyed, and the listener goes
        // before the document it listened to closes.
        notices.push_back(told->told());
        told.reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        listStore.reset();
        closeDoc();
    }
    path = original;
    const auto before = txntest::FileRows(original);
    const auto whole = txntest::FileRows(copies[0]);
    const auto lean = txntest::FileRows(copies[1]);
    // The sizes are compared first because the lookup by table name below throws when a table is
    // missing.
    ASSERT_EQ(whole.size(), lean.size());
    for (const auto& [table, rows] : whole) {
        EXPECT_EQ(rows, lean.at(table)) << table.toStdString();
    }
    // The edits changed the lines, their open balances stayed, and the saves told of the same changes.
    EXPECT_NE(before.at(QStringLiteral("ZTARGS")), whole.at(QStringLiteral("ZTARGS")));
    EXPECT_EQ(notices[0], notices[1]);
    EXPECT_FALSE(notices[0].isEmpty());
}
