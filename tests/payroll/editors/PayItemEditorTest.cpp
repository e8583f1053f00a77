// Editing payroll items without the window, in a company made by the program: the special items made at
// first use, the categories over payroll items, loading, checking, validating and saving an item (pairs,
// renames that merge, accounts that move posted lines), and the state and local items over the shipped
// tax table.

#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayItemEditorForm.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/PayItemCrit.h"
#include "payroll/items/PayItemList.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItem.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QProcess>

namespace {

// Turns signed cents into a BalType by splitting off the sign and dividing the magnitude:
// Money(-2500) becomes negative, 25, 0, and Money(270) becomes positive, 2, 70. Zero takes the
// positive sign.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

constexpr int16_t kStateCT = 7;
constexpr int16_t kStateIL = 15;
constexpr int16_t kStateTX = 44;
constexpr int16_t kILRateCityTax = 74;

// Runs payroll item edits as the list engine does, without a window. openEdit fills a view's edit
// item and a second copy as read, tests change cur(), and validate() or ok() passes it back
// through the list's proc. One edit is open at a time; v_ is null when there is none, and cur()
// and read() may be called only in between.
class PayItemEditorTest : public programtest::ProgramCompanyBase {
protected:
    // As a member this is built before SetUp runs and destroyed after TearDown, so the company is
    // made, used and closed under the same clock.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        ProgramCompanyBase::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Payroll states are counted from an empty list: one test fills exactly five places,
        // another expects its state in place 0. States left in the preferences would break both.
        PrefGetPref()->stateInfo().fill({});
        PrefGetPref()->setNumStateInfo(0);
    }
    void TearDown() override {
        // The edit items are freed through the list, so this must come before the base class takes
        // the company down.
        closeEdit();
        // Tests install askers whose lambdas capture local variables by reference. Those variables
        // are gone once the test body returns, so no such asker may be called from here on.
        PayItemFormsInstall();
        TFPayEdListInit();
        ProgramCompanyBase::TearDown();
    }

    // Asked for anew at each call and not kept, because one test closes and reopens the company in
    // its middle.
    PayItemsEdList* list() { return gpPayItemList(); }
    int16_t countItems() {
        // Record numbers start at 1 and a deleted item leaves a hole where Entry gives null, so
        // the highest number used is not the number of items.
        int16_t n = 0;
        for (int32_t r = 1; r <= list()->HighestUsedRecNum(); ++r)
            n += list()->Entry(int16_t(r)) ? 1 : 0;
        return n;
    }
    // Queries the company file from a separate process, so it sees only what has been written to
    // the file, not what the program holds in memory. Rows come back one per line; trimming drops
    // the last line end so that a count can be compared with plain text such as "11". It also runs
    // the UPDATE statements of the test that prepares old data.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QString warning(int16_t group, int16_t index) { return GetIndNSString(group, uint16_t(index)); }
    // The last warning shown (its message or its text).
    QString lastShown() const {
        // No alert gives an empty string. Otherwise the informative text is preferred, and the
        // message is used only when that text is empty.
        if (alerts.shown.empty())
            return QString();
        const AlertRequest& a = alerts.shown.back();
        return a.informativeText.isEmpty() ? a.message : a.informativeText;
    }
    // Looks through every alert since the list was last cleared, so a test must clear alerts.shown
    // first when an earlier step may have raised the same warning. The message may merely contain
    // the warning; the informative text must equal it.
    bool shown(int16_t group, int16_t index) const {
        const QString text = warning(group, index);
        return std::any_of(alerts.shown.begin(), alerts.shown.end(), [&](const AlertRequest& a) {
            return a.message == text || a.informativeText == text || a.message.contains(text);
        });
    }

    int16_t addItem(const char* name, int16_t kind, int16_t expense = 0, int16_t liability = 0,
                    bool gross = false) {
        // Writes straight to the list and skips the editor's validation, so tests can have items
        // without accounts. Record number 0 asks for a new record, whose number is returned.
        // Locality 1 is also what a new item has when the editor opens it.
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.typeStrId = int16_t(kind + 1);
        p.expenseAccount = expense;
        p.liabilityAccount = liability;
        p.adjustGross = gross;
        p.locality = 1;
        return write(list(), 0, p);
    }

    // ---- An edit as the list engine runs it, without the window

    bool openEdit(int16_t item, int16_t view = 0) {
        // Frees an edit still open, so tests can call openEdit repeatedly without closing. This
        // includes one whose opening failed, since v_ stays set when false is returned.
        closeEdit();
        v_ = list()->View(view);
        view_ = view;
        c_ = EdListCurrentStore()->newEditConnection();
        v_->editRecNum = item;
        v_->editItem = list()->MakeNewEditItem(nullptr);
        // The list carries the connection only while the item is filled and its sub-form prepared.
        // It is cleared below on success and failure alike, so the list never keeps a pointer to a
        // connection that closeEdit releases.
        list()->connection = c_.get();
        // Record 0 means a new item, whose kind comes from the view or from the kind asker. This
        // message answers 0 for success, the reverse of the validation message below.
        const bool ok = list()->proc(view, kEdProcPreFillEdit, 0, item, intptr_t(v_->editItem)) == 0;
        // The comparison copy is taken after the filling, so the defaults of a new item do not
        // count as the user's changes. The sub-form then gets both copies.
        v_->editItemAsRead = list()->MakeNewEditItem(v_->editItem);
        if (ok)
            InitializePayItemSubForm(nullptr, cur(), &read(), c_.get());
        list()->connection = nullptr;
        return ok;
    }
    PayItemEdit& cur() { return *dynamic_cast<PayItemEdit*>(v_->editItem); }
    PayItemEdit& read() { return *dynamic_cast<PayItemEdit*>(v_->editItemAsRead); }
    // Nonzero means accepted. Validation can do more than check: a confirmed rename onto another
    // item has already merged the two when this returns, without any save.
    bool validate() {
        return list()->proc(view_, kEdProcValidateEdit, 0, intptr_t(v_->editItem), intptr_t(c_.get())) != 0;
    }
    // Validates and saves as OK does; true when the store took it.
    bool ok() {
        // A refused item never reaches the save, so false can mean either a refusal or a failed
        // save. Tests that care which one call validate() themselves or look at the alerts.
        if (!validate())
            return false;
        const bool saved = EdListFormSave(c_.get(), list(), view_, nullptr) == kEdListFormSaved;
        programtest::turn();
        return saved;
    }
    // Does nothing when no edit is open, so TearDown can call it after a test that closed its own.
    // Both edit items are cleared from the view after being freed, because the view belongs to the
    // list and outlives this edit.
    void closeEdit() {
        if (!v_)
            return;
        list()->DeleteEditItem(v_->editItem);
        list()->DeleteEditItem(v_->editItemAsRead);
        v_->editItem = nullptr;
        v_->editItemAsRead = nullptr;
        v_->editRecNum = 0;
        v_ = nullptr;
        c_.reset();
    }
    // A paycheck line of the item posted to the account, dated 6/15/2026, against the bank.
    uint32_t postLine(int16_t bank, int16_t account, int16_t item, int64_t cents, int16_t view = 20) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        // The view number decides what the transaction counts as: 20 by default for a paycheck,
        // while the tests pass 21 for a liability check and 23 for an adjustment.
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = DateType(15, 6, 126);
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        t.targs[0].amount = Money(cents);
        t.targs[1].accnt = account;
        t.targs[1].amount = Money(-cents);
        t.targs[1].payItem = item;
        t.targs[1].hasPayItem = true;
        t.numAccntTargs = 1;
        // The record and its lines are written in one store transaction. RecordTrans gives a
        // positive number only on success, and that same test decides whether the transaction is
        // kept; a failure returns 0 to the caller.
        EXPECT_TRUE(store::BeginTransaction(*c));
        const int32_t master = RecordTrans(*c, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*c, master > 0));
        programtest::turn();
        return master > 0 ? uint32_t(master) : 0;
    }

    // Points to a view owned by the list and doubles as the sign that an edit is open.
    EdListView* v_ = nullptr;
    int16_t view_ = 0;
    std::shared_ptr<EdListConnection> c_;
};

// ---- Special items --------------------------------------------------------------------------------------

TEST_F(PayItemEditorTest, TheSpecialItemsAreMadeOnceWithThePayrollAccounts) {
    ASSERT_EQ(countItems(), 0) << "a new company keeps its chart until payroll is used";
    ASSERT_TRUE(SetStartupPayItem());
    EXPECT_EQ(countItems(), 11);
    store::TFCoreDataAccess& access = TFCompanyFileDoc::currentCompanyDoc()->connection();
    // Special accounts are looked up by number: 12 is the payroll expense account and 11 the
    // payroll liability account, both made along with the items above.
    const auto expense = int16_t(SpecialAccntExists(access, 12));
    const auto liability = int16_t(SpecialAccntExists(access, 11));
    ASSERT_GT(expense, 0);
    ASSERT_GT(liability, 0);
    // FindSpecialPayItem turns the number of a special item into its record number in this list,
    // or 0 when there is no such item. The two numbers need not agree, so Entry must be given the
    // result and never the special number itself.
    const PayItemType* ss = list()->Entry(FindSpecialPayItem(2));
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->expenseAccount, expense);
    EXPECT_EQ(ss->liabilityAccount, liability);
    EXPECT_EQ(ss->w2Tracking, 40);
    const PayItemType* ssEe = list()->Entry(FindSpecialPayItem(4));
    ASSERT_NE(ssEe, nullptr);
    EXPECT_TRUE(ssEe->isEmployeeRec);
    EXPECT_EQ(ssEe->expenseAccount, 0) << "the employee part wants no expense account";
    EXPECT_EQ(list()->Entry(FindSpecialPayItem(7))->liabilityAccount, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZPAYITEMS WHERE ZSPECIAL > 0;")),
              QStringLiteral("11"));

    // Accounts are counted as well as items, since a second run could leave the items alone and
    // still add another pair of payroll accounts.
    const QString accounts = sqlite(QStringLiteral("SELECT count(*) FROM ZACCOUNTS;"));
    ASSERT_TRUE(SetStartupPayItem());
    EXPECT_EQ(countItems(), 11) << "a second run makes nothing";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZACCOUNTS;")), accounts);

    // A deleted special item is made again at the next use instead of stopping the program.
    const int16_t futa = FindSpecialPayItem(6);
    {
        auto c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        EXPECT_TRUE(EdListDeleteElement(c.get(), list(), 0, futa));
        EXPECT_TRUE(c->endTransaction(true));
        programtest::turn();
    }
    ASSERT_EQ(FindSpecialPayItem(6), 0);
    // Only the fields set here matter to the question: a new unemployment item paid by the
    // company.
    PayItemEdit suta;
    suta.payItemType = kPayKindSUI;
    suta.isNewItem = true;
    suta.paidByCompany = true;
    int asked = 0;
    // The asker stands in for the dialog and returns the button chosen. 30402 is Not Now; the test
    // of unemployment items returns 30401 and sets the credit instead.
    SetPayFutaCreditAsker([&](PayItemEdit& e) {
        ++asked;
        e.takeFUTACredit = false;
        return 30402;
    });
    EXPECT_TRUE(PayItemAskFutaCredit(suta));
    // Asking the question was enough to make the missing special item again, since nothing else
    // ran between the lookup that gave 0 and this one.
    EXPECT_NE(FindSpecialPayItem(6), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(suta.takeFUTACredit) << "answered Not Now: the credit stays clear";
    EXPECT_FALSE(list()->Entry(FindSpecialPayItem(6))->FUTA_credit);
}

TEST_F(PayItemEditorTest, AccountsInUseAndThePayrollAccountOfARecord) {
    const int16_t dues = addAccount("Dues Payable", 7);
    addItem("Dues", kPayKindDeduction, 0, dues);
    // The flag goes in and out: the first call shows the warning and clears it, the second finds
    // it cleared and stays silent. Both still answer that the account is in use.
    bool warn = true;
    auto c = EdListCurrentStore()->newEditConnection();
    EXPECT_TRUE(TFPayAccntInUse(c.get(), dues, &warn));
    EXPECT_TRUE(TFPayAccntInUse(c.get(), dues, &warn));
    EXPECT_EQ(alerts.shown.size(), 1u) << "the warning shows once";
    EXPECT_FALSE(warn);
    EXPECT_TRUE(TFPayLiabAccntInUse(dues, nullptr));
    // Account 0 stands for no account, so it is never in use, however many items have no liability
    // account.
    EXPECT_FALSE(TFPayLiabAccntInUse(0, nullptr));
    // The federal withholding record wants no expense account: 12 does nothing for it.
    TFPayAccntsReset();
    CreatePayrollAccount(0, c.get(), 12);
    EXPECT_EQ(PayStartupAccount(5, false), 0);
    EXPECT_EQ(SpecialAccntExists(TFCompanyFileDoc::currentCompanyDoc()->connection(), 12), 0);
    alerts.shown.clear();
}

// ---- Categories -----------------------------------------------------------------------------------------

TEST_F(PayItemEditorTest, CategoriesOfPayrollItems) {
    ASSERT_TRUE(SetStartupPayItem());
    const int16_t contribution = addItem("Pension Match", kPayKindCoContrib);
    const int16_t grossDeduction = addItem("401k", kPayKindDeduction, 0, 0, true);
    // Each row lists every category its item belongs to. The loop tries all of 0 to 28, so
    // belonging to one category too many fails just like missing one.
    struct Row {
        const char* what;
        int16_t item;
        std::vector<int16_t> in;
    };
    const std::vector<Row> rows = {
        {"company contribution", contribution, {0, 18}},
        {"deduction that changes gross pay", grossDeduction, {1, 6, 7, 10}},
        {"Medicare employee", FindSpecialPayItem(3), {1, 2, 5, 6, 19}},
        {"Medicare company", FindSpecialPayItem(1), {0, 2, 23}},
    };
    for (const Row& r : rows)
        for (int16_t category = 0; category <= 28; ++category) {
            const bool expected = std::find(r.in.begin(), r.in.end(), category) != r.in.end();
            EXPECT_EQ(TFPPayItemInCrit(r.item, category), expected) << r.what << " in " << category;
        }

    // Returns 0 when the two categories can be narrowed to one and stores that one: 8 with 23
    // gives 23. For 10 with 15 it returns 1.
    int16_t narrower = 0;
    EXPECT_EQ(PayItemCritAnd(8, 23, &narrower), 0);
    EXPECT_EQ(narrower, 23);
    EXPECT_EQ(PayItemCritAnd(10, 15, &narrower), 1);
    // The rows above show why: the Medicare employee item is in 6 but not in 10, so 6 cannot lie
    // inside 10.
    EXPECT_FALSE(PayItemCritIsChildOf(6, 10)) << "the containment table as written";

    const int16_t hourly = addItem("Hourly", kPayKindHourly);
    // Numbers above 28 stand for single items: 28 plus the record number. An hourly item is
    // therefore a child of category 14, a company contribution is not, and a category counts as
    // its own child.
    EXPECT_TRUE(PayItemCritIsChildOf(14, int16_t(28 + hourly)));
    EXPECT_FALSE(PayItemCritIsChildOf(14, int16_t(28 + contribution)));
    EXPECT_TRUE(PayItemCritIsChildOf(int16_t(28 + hourly), int16_t(28 + hourly)));

    // Through the list: message 55 narrows, message 56 sets the bits of a category.
    EdListCritType a, b, result;
    a.crit = 8;
    b.crit = 23;
    EXPECT_EQ(list()->proc(0, kEdProcCritAnd, intptr_t(&result), intptr_t(&a), intptr_t(&b)), 0);
    EXPECT_EQ(result.crit, 23);
    TFBitMap bits = EdListNewBitMap(list());
    EdListCritType hourlies;
    // The list's criteria lie 3 above the category numbers, so the hourly wages, category 14, are
    // criterion 17. The bits set are indexed by item record number.
    hourlies.crit = 3 + 14;
    EdListCritToBitMap(list(), 0, bits, hourlies);
    EXPECT_TRUE(bits.GetBit(hourly));
    EXPECT_TRUE(bits.GetBit(FindSpecialPayItem(10))) << "the sick hourly item is an hourly wage";
    EXPECT_FALSE(bits.GetBit(contribution));

    // A criterion that no longer exists becomes no filter, with the warning.
    EXPECT_EQ(PayItemConvertCrit(30), 30);
    EXPECT_EQ(PayItemConvertCrit(0), 0);
    alerts.shown.clear();
    // With the same offset of 3, 31 would be category 28, and the single items start just above it
    // at 32. That is why 30 and 45 pass unchanged while 31 falls back to 0, no filter.
    EXPECT_EQ(PayItemConvertCrit(31), 0);
    EXPECT_TRUE(lastShown().contains(warning(10200, 172)));
    EXPECT_EQ(PayItemConvertCrit(45), 45) << "a single item stays";
    alerts.shown.clear();
}

// ---- The editor -----------------------------------------------------------------------------------------

TEST_F(PayItemEditorTest, NewItemsByViewAndTheirFirstState) {
    // Counts the questions, to tell a view that fixes the kind from one that has to ask for it.
    int asked = 0;
    SetPayItemKindAsker([&](int16_t) {
        ++asked;
        return int16_t(kPayKindDeduction);
    });
    ASSERT_TRUE(openEdit(0, 13));
    EXPECT_EQ(cur().payItemType, kPayKindHourly) << "the wages view fixes the kind";
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(openEdit(0, 0));
    EXPECT_EQ(asked, 1) << "view 0 asks the kind";
    EXPECT_EQ(cur().payItemType, kPayKindDeduction);
    EXPECT_TRUE(cur().isNewItem);
    EXPECT_EQ(cur().locality, 1);
    EXPECT_FALSE(PayItemIsDirty(cur(), read())) << "an untouched new deduction is not changed";
    // A kind of -1 is the cancelled question. The filling message then fails, and openEdit passes
    // that on as false.
    SetPayItemKindAsker([](int16_t) { return int16_t(-1); });
    EXPECT_FALSE(openEdit(0, 0)) << "no kind chosen: no new item";
}

TEST_F(PayItemEditorTest, FieldChecksAndChanges) {
    ASSERT_TRUE(SetStartupPayItem());
    // An addition's W-2 tracking follows whether it changes gross pay.
    PayItemEdit addition;
    addition.payItemType = kPayKindAddition;
    addition.w2Tracking = 1;
    addition.adjustGross = false;
    // Called after the field has been set, as the window does, with null for the form. Turning the
    // gross pay effect off clears both the tracking and the tax effects; turning it on again
    // restores tracking 1 and sets all ten low bits.
    PayItemFieldChanged(nullptr, addition, payobj::kAdjustGross, nullptr);
    EXPECT_EQ(addition.w2Tracking, 0);
    EXPECT_EQ(addition.TaxEffectBits(), 0);
    addition.adjustGross = true;
    PayItemFieldChanged(nullptr, addition, payobj::kAdjustGross, nullptr);
    EXPECT_EQ(addition.w2Tracking, 1);
    EXPECT_EQ(addition.TaxEffectBits(), 0x3FF);

    // The social security names cannot be made equal, nor take another item's name.
    ASSERT_TRUE(openEdit(FindSpecialPayItem(2)));
    EXPECT_EQ(cur().recNum_Ee, FindSpecialPayItem(4)) << "the pair's employee part is loaded with it";
    // The proposed value is passed as an argument and is not yet in the edit item; true means it
    // is refused. Here the employee part is offered the company part's present name.
    EXPECT_TRUE(PayItemFieldRefused(nullptr, cur(), payobj::kNameEe, 0, cur().name));
    // Salary is taken by one of the special items made at the start of this test.
    EXPECT_TRUE(PayItemFieldRefused(nullptr, cur(), payobj::kName, 0, QStringLiteral("Salary")));
    EXPECT_FALSE(PayItemFieldRefused(nullptr, cur(), payobj::kName, 0, QStringLiteral("FICA Company")));
    EXPECT_TRUE(shown(10200, paywarn::kNameTaken));
    // A bank account cannot be a payroll item's account.
    const int16_t bank = addAccount("Checking", 0);
    const int16_t receivable = addAccount("Receivables", 1);
    // For the liability field an account of type 0 is accepted and one of type 1 is refused.
    EXPECT_FALSE(PayItemFieldRefused(nullptr, cur(), payobj::kLiability, bank, QString()));
    EXPECT_TRUE(PayItemFieldRefused(nullptr, cur(), payobj::kLiability, receivable, QString()));
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, ValidationRefusesWithTheWarningOfTheFirstFault) {
    const int16_t dues = addAccount("Dues Payable", 7);
    SetPayItemKindAsker([](int16_t) { return int16_t(kPayKindDeduction); });
    ASSERT_TRUE(openEdit(0));
    cur().name = QStringLiteral("Health Insurance");
    // A negative default amount is no fault and is stored with its sign, as the comparison after
    // the save shows.
    cur().defaultAmount = Money(-2500);
    cur().liabilityAccount = 0;
    EXPECT_FALSE(validate());
    EXPECT_TRUE(shown(10200, paywarn::kNoLiability));
    cur().liabilityAccount = dues;
    // Set on purpose though a deduction has no use for it: the save must drop it rather than
    // refuse the item.
    cur().expenseAccount = addAccount("Benefits", 13);
    ASSERT_TRUE(ok());
    const int16_t health = FindPayItemName(QStringLiteral("Health Insurance"));
    ASSERT_GT(health, 0);
    EXPECT_EQ(list()->Entry(health)->expenseAccount, 0) << "a deduction's expense account is never stored";
    EXPECT_EQ(BalCompare(list()->Entry(health)->defaultAmount, Money(-2500)), 0);
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZLIABILITYACCOUNT FROM ZPAYITEMS WHERE ZRECNUM = %1;").arg(health)),
        QString::number(dues));

    // A new item with another item's name; an empty name.
    ASSERT_TRUE(openEdit(0));
    cur().name = QStringLiteral("Health Insurance");
    cur().liabilityAccount = dues;
    // Cleared so that the check below cannot be met by an alert from the first part of the test.
    alerts.shown.clear();
    EXPECT_FALSE(validate());
    EXPECT_TRUE(shown(10200, paywarn::kNameTaken));
    cur().name.clear();
    EXPECT_FALSE(validate());
    EXPECT_TRUE(shown(2000, paywarn::kNoName));

    // A list whose last record number is 10000 takes no new item.
    {
        auto c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        PayItemType last;
        last.name = QStringLiteral("Last");
        last.payItemType = kPayKindDeduction;
        // The limit is on the highest record number, not on how many items there are: the list
        // holds just two here, Health Insurance and this one, and is still full. The record is
        // written at its number directly to avoid making thousands of items.
        last.recNum = 10000;
        EXPECT_GT(EdListWriteElement(c.get(), list(), 0, 10000, last), 0);
        EXPECT_TRUE(c->endTransaction(true));
        programtest::turn();
    }
    ASSERT_EQ(list()->HighestUsedRecNum(), 10000);
    ASSERT_TRUE(openEdit(0));
    cur().name = QStringLiteral("One Too Many");
    cur().liabilityAccount = dues;
    alerts.shown.clear();
    EXPECT_FALSE(validate());
    EXPECT_TRUE(shown(2000, paywarn::kListFull));
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, ARenameOntoAnotherItemMergesOrIsRefused) {
    const int16_t expense = addAccount("Wages", 13);
    const int16_t tax = addAccount("Tax Payable", 7);
    const int16_t bonus = addItem("Bonus", kPayKindAddition, expense, 0, true);
    const int16_t award = addItem("Award", kPayKindAddition, expense, 0, true);
    const int16_t tip = addItem("Tips", kPayKindAddition, expense, 0, false);
    // addItem gives both city items locality 1; the loop puts the city tax's own number into the
    // edit for this row only.
    const int16_t cityA = addItem("City A", kPayKindLocal, 0, tax);
    addItem("City B", kPayKindLocal, 0, tax);
    struct Row {
        const char* what;
        int16_t item;
        const char* newName;
        int16_t warning; // 0: merged
    };
    for (const Row& r : {Row{"gross differs", tip, "Bonus", paywarn::kGrossDiffers},
                         Row{"local taxes", cityA, "City B", paywarn::kCannotMergeTax},
                         Row{"same kind and gross", award, "Bonus", 0}}) {
        ASSERT_TRUE(openEdit(r.item)) << r.what;
        if (r.item == cityA)
            cur().locality = kILRateCityTax;
        cur().name = QString::fromLatin1(r.newName);
        alerts.shown.clear();
        // An answer is queued for every row, but the refused renames are turned down with a
        // warning instead of a merge.
        alerts.answer(1); // the merge's confirmation
        const bool valid = validate();
        programtest::turn();
        if (r.warning != 0) {
            EXPECT_FALSE(valid) << r.what;
            EXPECT_TRUE(shown(10200, r.warning)) << r.what;
        } else {
            EXPECT_TRUE(valid) << r.what;
            // The merge happened inside validate(): nothing has been saved, yet Award is gone and
            // Bonus remains. The edit now refers to a record that no longer exists, so it is
            // closed and not saved.
            EXPECT_EQ(list()->Entry(award), nullptr) << "the renamed item is merged away";
            EXPECT_NE(list()->Entry(bonus), nullptr);
        }
        closeEdit();
    }
    alerts.shown.clear();
}

// A state pair is opened from either of its records: its parts' own names are no rename; a part renamed
// onto another item's name is refused.
TEST_F(PayItemEditorTest, AStatePairOpenedFromEitherPartIsSavedUnlessRenamedOntoAnother) {
    ASSERT_TRUE(CTaxTable::GetTaxTable(nullptr));
    const int16_t expense = addAccount("Payroll Taxes", 13);
    const int16_t liability = addAccount("Taxes Payable", 7);
    // Builds one half of a state pair. Both halves share kind, state, locality and liability
    // account; they differ in name, in the employee mark, and in the expense account, which only
    // the company half has.
    const auto part = [&](const char* name, bool employee) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kPayKindSDI;
        p.typeStrId = int16_t(kPayKindSDI + 1);
        p.state = kStateCT;
        p.locality = 1;
        p.isStateRec = true;
        p.isEmployeeRec = employee;
        p.paidByCompany = p.paidByEmployee = true;
        p.expenseAccount = employee ? int16_t(0) : expense;
        p.liabilityAccount = liability;
        return write(list(), 0, p);
    };
    const int16_t company = part("CT Disability Company", false);
    const int16_t employee = part("CT Disability Employee", true);
    // Dues is a deduction, so renaming a disability part to it fails for being of another kind,
    // before any merge could be offered.
    addItem("Dues", kPayKindDeduction, 0, liability);
    ASSERT_TRUE(company > 0 && employee > 0);
    struct Row {
        const char* what;
        int16_t opened;
        const char* employeeName; // nullptr: as stored
        int16_t warning;          // 0: may be saved
    };
    for (const Row& r :
         {Row{"opened from the company part", company, nullptr, 0},
          Row{"opened from the employee part", employee, nullptr, 0},
          Row{"the employee part renamed onto another item", company, "Dues", paywarn::kOtherKind}}) {
        ASSERT_TRUE(openEdit(r.opened)) << r.what;
        // Loads the other half of the pair into the same edit item. The copy as read is then taken
        // again, since otherwise the half just loaded would look like a change made by the user.
        GetSecondPayItem(cur(), c_.get());
        read() = cur();
        EXPECT_EQ(cur().recNum_Co, company) << r.what;
        EXPECT_EQ(cur().recNum_Ee, employee) << r.what;
        if (r.employeeName)
            cur().name_Ee = QString::fromLatin1(r.employeeName);
        alerts.shown.clear();
        const bool valid = validate();
        if (r.warning != 0) {
            EXPECT_FALSE(valid) << r.what;
            EXPECT_TRUE(shown(10200, r.warning)) << r.what;
        } else {
            EXPECT_TRUE(valid) << r.what;
            // In an untouched pair each part's name is found in the list under its own record.
            // Taking the partner's record for a different item would raise this tax merge warning.
            EXPECT_FALSE(shown(10200, paywarn::kCannotMergeTax)) << r.what;
        }
        closeEdit();
    }
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, SavingSocialSecurityWritesBothPartsAndMovesPostedLines) {
    ASSERT_TRUE(SetStartupPayItem());
    const int16_t company = FindSpecialPayItem(2);
    const int16_t employee = FindSpecialPayItem(4);
    const int16_t bank = addAccount("Checking", 0);
    const int16_t newLiability = addAccount("FICA Payable", 7);
    // Read before the edit, because after the save the item's entry holds the new account.
    const int16_t oldLiability = list()->Entry(company)->liabilityAccount;
    // One line for each half on the same account, so the last query can show that the company's
    // line moves and the employee's stays.
    postLine(bank, oldLiability, company, 6200);
    postLine(bank, oldLiability, employee, 6200);

    // Opened from either record, the window first writes the part it did not open.
    ASSERT_TRUE(openEdit(employee));
    EXPECT_FALSE(cur().writeEmployeePart);
    EXPECT_EQ(cur().recNum_Co, company);
    ASSERT_TRUE(openEdit(company));
    EXPECT_TRUE(cur().writeEmployeePart);
    cur().name = QStringLiteral("FICA Company");
    cur().name_Ee = QStringLiteral("FICA Employee");
    cur().liabilityAccount = newLiability;
    ASSERT_TRUE(ok());
    // The rows come in record order, which depends on how the special items were made, so the
    // expected text is arranged to match. Whatever the order, the company part tracks as 40 and
    // the employee part as 19.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZNAME || ':' || ZW2TRACKING FROM ZPAYITEMS WHERE ZRECNUM IN (%1, %2) "
                              "ORDER BY ZRECNUM;")
                   .arg(company)
                   .arg(employee)),
        QStringLiteral("%1\n%2")
            .arg(company < employee ? "FICA Company:40" : "FICA Employee:19")
            .arg(company < employee ? "FICA Employee:19" : "FICA Company:40"));
    // Only the company item's lines follow its liability account.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZPAYITEM || ':' || ZACCNTMO FROM ZTARGS WHERE ZPAYITEM > 0 ORDER BY "
                              "ZPAYITEM;")),
        QStringLiteral("%1:%2\n%3:%4").arg(company).arg(newLiability).arg(employee).arg(oldLiability));

    // No posted lines on the changed account: nothing moves, the save goes through.
    ASSERT_TRUE(openEdit(company));
    // Only the expense account changes here, and neither posted line uses one, so the save has no
    // lines to move.
    cur().expenseAccount = addAccount("Payroll Taxes", 13);
    EXPECT_TRUE(ok());
    closeEdit();
}

// A liability check's and an adjustment's lines of the item that a build before this one left with no
// account come back to the item's liability account at its next save, as paycheck lines do; an adjustment
// that affects no account (none of its lines names one) stays so.
TEST_F(PayItemEditorTest, LiabilityCheckAndAdjustmentLinesLeftWithoutAnAccountComeBack) {
    ASSERT_TRUE(SetStartupPayItem());
    const int16_t company = FindSpecialPayItem(2);
    const int16_t bank = addAccount("Checking", 0);
    const int16_t liability = list()->Entry(company)->liabilityAccount;
    ASSERT_GT(liability, 0);
    constexpr int16_t kLiabilityCheck = 21, kAdjustment = 23;
    const uint32_t check = postLine(bank, liability, company, 6200, kLiabilityCheck);
    const uint32_t adjusted = postLine(bank, liability, company, 1500, kAdjustment);
    const uint32_t unposted = postLine(bank, liability, company, 700, kAdjustment);
    ASSERT_TRUE(check && adjusted && unposted);
    // Gives the account record number of a transaction's lines other than the source line, with 0
    // for a line without an account. The left join matters: a plain join would drop just the lines
    // this test is about.
    const QString lines =
        QStringLiteral("SELECT group_concat(ifnull(a.ZRECNUM, 0)) FROM ZTARGS t JOIN ZMASTERS m "
                       "ON m.Z_PK = t.ZMASTERMO LEFT JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                       "WHERE m.ZRECNUM = %1 AND t.ZISSOURCE = 0;");
    // As an older build left them; the adjustment that affects no account has none on its source line.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    // The company is closed first, so the running program holds no copy of these rows. This
    // statement clears the item's line in all three transactions; the next also clears the bank
    // line of the third, which is the only thing setting it apart from the second.
    sqlite(QStringLiteral("UPDATE ZTARGS SET ZACCNTMO = NULL WHERE ZPAYITEM = %1;").arg(company));
    sqlite(QStringLiteral("UPDATE ZTARGS SET ZACCNTMO = NULL WHERE ZMASTERMO = (SELECT Z_PK FROM ZMASTERS "
                          "WHERE ZRECNUM = %1);")
               .arg(unposted));
    for (const uint32_t master : {check, adjusted, unposted})
        ASSERT_EQ(sqlite(lines.arg(master)), QStringLiteral("0")) << master;
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 4; ++i)
        programtest::turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // Nothing is changed in the edit: saving the item as it stands is enough to bring the lines
    // back.
    ASSERT_TRUE(openEdit(company));
    alerts.shown.clear();
    ASSERT_TRUE(ok());
    closeEdit();
    EXPECT_EQ(sqlite(lines.arg(check)), QString::number(liability)) << "the liability check's line";
    EXPECT_EQ(sqlite(lines.arg(adjusted)), QString::number(liability)) << "the adjustment's line";
    EXPECT_EQ(sqlite(lines.arg(unposted)), QStringLiteral("0")) << "the adjustment that affects no account";
    // Two of the three lines come back, the liability check's and the first adjustment's, and the
    // alert gives that count.
    EXPECT_TRUE(lastShown().contains(QStringLiteral("(2 of them)"))) << lastShown().toStdString();
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, AClosingDateRefusalRefusesTheAccountChange) {
    // Stands in for a user who cannot give the closing date password: it counts the requests and
    // refuses each.
    struct Refusing : ClosingDatePasswordPrompter {
        int asked = 0;
        bool askClosingDatePassword(const ClosingDatePasswordRequest&,
                                    const std::function<bool(const QString&)>&) override {
            ++asked;
            return false;
        }
    } prompter;
    ASSERT_TRUE(SetStartupPayItem());
    const int16_t company = FindSpecialPayItem(2);
    const int16_t bank = addAccount("Checking", 0);
    const int16_t newLiability = addAccount("FICA Payable", 7);
    const int16_t oldLiability = list()->Entry(company)->liabilityAccount;
    postLine(bank, oldLiability, company, 6200);
    UsersMgr& users = UsersMgr::sharedInstance();
    ASSERT_TRUE(users.setClosingDate(QDate(2026, 6, 30), QStringLiteral("closing")));
    users.setPasswordPrompter(&prompter);
    ASSERT_TRUE(openEdit(company));
    cur().liabilityAccount = newLiability;
    EXPECT_FALSE(validate());
    // The prompter is a local object while UsersMgr is shared, so the pointer must be taken back
    // before this test ends. The closing date is removed for the same reason.
    users.setPasswordPrompter(nullptr);
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
    EXPECT_EQ(prompter.asked, 1);
    // The refusal leaves both sides alone: the item keeps its old account and so does the posted
    // line. Changing only one of them would put them out of step.
    EXPECT_EQ(list()->Entry(company)->liabilityAccount, oldLiability);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZACCNTMO FROM ZTARGS WHERE ZPAYITEM = %1;").arg(company)),
              QString::number(oldLiability));
    alerts.shown.clear();
}

// ---- State and local items ------------------------------------------------------------------------------

TEST_F(PayItemEditorTest, StateItemsFollowTheTaxTable) {
    ASSERT_TRUE(CTaxTable::GetTaxTable(nullptr));
    ASSERT_TRUE(SetStartupPayItem());
    // A state whose unemployment tax only the company pays: the employee part is not in use.
    PayItemEdit sui;
    sui.payItemType = kPayKindSUI;
    sui.isNewItem = true;
    sui.state = kStateTX;
    InitializeStateOrLocalRec(nullptr, sui);
    EXPECT_TRUE(sui.paidByCompany);
    EXPECT_FALSE(sui.paidByEmployee);
    EXPECT_TRUE(sui.noEmployeeTax);
    const PayTaxMatch il = CheckTaxTable(kPayKindSUI, kStateIL, 0);
    EXPECT_EQ(il.count, 2);
    EXPECT_FALSE(il.companyRateFixed) << "the user always enters unemployment rates";

    // A state without the tax, and one that already has an item of the kind.
    PayItemEdit sdi;
    sdi.payItemType = kPayKindSDI;
    sdi.isNewItem = true;
    EXPECT_TRUE(PayItemStateRefused(nullptr, sdi, kStateTX));
    EXPECT_TRUE(shown(2500, 538));
    // Kind, state and the state mark are what the check goes by; the item needs no accounts or
    // rates to block a second one for the same state.
    PayItemType existing;
    existing.name = QStringLiteral("CT Disability");
    existing.payItemType = kPayKindSDI;
    existing.state = kStateCT;
    existing.isStateRec = true;
    write(list(), 0, existing);
    EXPECT_TRUE(PayItemStateRefused(nullptr, sdi, kStateCT));
    EXPECT_TRUE(shown(10200, paywarn::kStateHasItem));
    // Neither refusal wrote the proposed state into the edit item.
    EXPECT_EQ(sdi.state, 0);

    // Names from the table.
    sui.name.clear();
    PrefillStatePayItemName(nullptr, sui, 1);
    EXPECT_EQ(sui.name, QStringLiteral("TX Unemployment (sample)"));
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, TheCompanyKeepsAtMostFivePayrollStates) {
    for (int16_t s : {1, 2, 3, 4, 5})
        EXPECT_TRUE(StoreStateInCompanyInfo(s, false));
    EXPECT_TRUE(StoreStateInCompanyInfo(3, true)) << "a state already listed";
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(StoreStateInCompanyInfo(6, true));
    // The warning text has a placeholder for the limit, so it is filled in before comparing. The
    // sixth state is refused without disturbing the five kept, the last of them at index 4.
    EXPECT_EQ(lastShown(), warning(10200, paywarn::kStatesFull).arg(5));
    EXPECT_EQ(PrefGetPref()->numStateInfo(), 5);
    EXPECT_EQ(PrefGetPref()->stateInfo()[4].state, 5);
    alerts.shown.clear();
}

TEST_F(PayItemEditorTest, LocalAndUnemploymentItemsOnSave) {
    ASSERT_TRUE(SetStartupPayItem());
    const int16_t tax = addAccount("Tax Payable", 7);
    const int16_t expense = addAccount("Tax Expense", 13);
    // An employee's second local tax field prepares mode 2: the item tracks as the second local tax.
    PayItemPrepareSetup(2 * 65536 + kILRateCityTax);
    PayItemEdit local;
    local.payItemType = kPayKindLocal;
    local.isNewItem = true;
    local.locality = 1;
    InitializeStateOrLocalSubForm(nullptr, local, nullptr);
    // The prepared number packs the mode above the low 16 bits and the local tax below: 2 * 65536
    // + 74 is 131146. The sub-form takes 74 from it in place of locality 1, and mode 2 gives
    // tracking 17.
    EXPECT_EQ(local.locality, kILRateCityTax);
    EXPECT_EQ(local.w2Tracking, 17);
    EXPECT_EQ(local.name, QStringLiteral("IL Rate City Tax (sample)"));
    TFPayEdListInit();

    // A new unemployment item needs the company's rate; the FUTA question then sets the credit.
    int questions = 0;
    SetPayFutaCreditAsker([&](PayItemEdit& e) {
        ++questions;
        e.takeFUTACredit = true;
        return 30401;
    });
    SetPayItemKindAsker([](int16_t) { return int16_t(kPayKindSUI); });
    ASSERT_TRUE(openEdit(0));
    // Sets the state and then reports the change, the two steps the window takes when a state is
    // chosen.
    cur().state = kStateTX;
    PayItemStateChanged(nullptr, cur(), c_.get());
    EXPECT_EQ(cur().liabilityAccount, list()->Entry(FindSpecialPayItem(6))->liabilityAccount)
        << "the payroll liability account is filled in";
    cur().expenseAccount = expense;
    // Replaces the account just filled in, so the refusal that follows can only be about the
    // missing rate.
    cur().liabilityAccount = tax;
    alerts.shown.clear();
    EXPECT_FALSE(validate());
    EXPECT_TRUE(shown(10200, paywarn::kNoCompanyRate));
    cur().defaultAmount = Money(270);
    ASSERT_TRUE(ok());
    // One question in all: the validation refused for the missing rate did not ask it.
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(list()->Entry(FindSpecialPayItem(6))->FUTA_credit);
    const int16_t saved = FindStatePayItem(kPayKindSUI, kStateTX, 1);
    ASSERT_GT(saved, 0);
    EXPECT_EQ(list()->Entry(saved)->w2Tracking, 43);
    EXPECT_EQ(PrefGetPref()->stateInfo()[0].state, kStateTX) << "the state is entered in the company's list";

    // An existing one: clearing its rate is refused, saving it with a zero rate is not.
    ASSERT_TRUE(openEdit(saved));
    // An empty text clears the rate and is refused on a stored item, while an entered zero is a
    // rate like any other and is saved below.
    EXPECT_TRUE(PayItemFieldRefused(nullptr, cur(), payobj::kAmount, 0, QString()));
    EXPECT_TRUE(shown(10200, paywarn::kRateNeeded));
    cur().defaultAmount = Money(0);
    EXPECT_TRUE(ok());
    // Saving the stored item again does not repeat the FUTA question.
    EXPECT_EQ(questions, 1);
    alerts.shown.clear();
}

} // namespace
