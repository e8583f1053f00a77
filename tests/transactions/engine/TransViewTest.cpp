/*
 * Checks the per-view rules, the registry of view objects, and the filter that limits which lines
 * a user may see. The rule tests run the view numbers through one function at a time and compare
 * the accepted numbers with a fixed list, so a change to one view shows up as one number. The
 * start-up test drives the shared module registry itself, because view objects come with their
 * module's init and go with its term. The last group stores five lines, logs in one role after
 * another and fetches with the predicate made for the current user.
 */
#include "../TxnFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StartUp.h"
#include "transactions/engine/OtherViews.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/UsersMgr.h"

#include <algorithm>

using namespace txntest;

namespace {

using TransViewTest = EngineTest;

// The views (1..27) for which a rule says yes.
QList<int> viewsWhere(const std::function<bool(int16_t)>& rule) {
    QList<int> views;
    // Both ends are included: view 27 has rules of its own, such as having sales tax charges,
    // although TransViewRegister refuses it.
    for (int16_t v = 1; v <= 27; ++v) {
        if (rule(v)) {
            views.push_back(v);
        }
    }
    return views;
}

// Each view gets a fresh TEditType, because the rules take it by non-const reference and a change
// made by one must not reach the next view.
QList<int> editViewsWhere(const std::function<bool(TEditType&)>& rule, bool condensed = false) {
    return viewsWhere([&](int16_t v) {
        TEditType edit;
        edit.view = v;
        edit.newT->condensed = condensed;
        return rule(edit);
    });
}

TEST_F(TransViewTest, BuiltInRulesAndViewObjects) {
    // Registered at start-up: statement charges (25) and transfers (26); estimates (24) by the add-on lists.
    AddOnMain();
    struct Rule {
        const char* name;
        QList<int> views;
        QList<int> expected;
    };
    // Rows named "no ..." or "not ..." list the views a rule refuses, which keeps the expected
    // lists short. A condensed transaction changes two of them: none of the 27 views can be voided
    // then, and view 8 joins those that cannot be memorized.
    const Rule rules[] = {
        {"sale", viewsWhere(TEditViewIsSale), {4, 5, 6, 13, 25, 26}},
        {"invoice-like", viewsWhere(TEditViewIsInvoiceLike), {4, 5, 6, 13, 24}},
        {"class to lines", viewsWhere(TEditViewPropSrcClass), {4, 5, 6, 13, 24, 25, 26}},
        {"document to tax", viewsWhere(TEditViewPropDoc2SalesTax), {4, 5, 6, 13, 25}},
        {"sales tax", viewsWhere(TEditViewHasSalesTaxCharges), {4, 5, 6, 24, 25, 27}},
        {"bill-like", viewsWhere(TEditIsBillLike), {9}},
        {"order", viewsWhere(TEditViewIsOrder), {17}},
        {"purchase", viewsWhere(TEditViewIsPurchase), {1, 3, 9, 11, 12, 19, 20, 21}},
        {"print document", viewsWhere(TEditHasPrintDoc), {3, 14, 16}},
        {"no register", viewsWhere([](int16_t v) { return !ViewCanOpenRegister(v); }), {8, 17, 18, 24, 25}},
        {"print", editViewsWhere(TEditCanPrint), {2, 3, 4, 5, 6, 13, 14, 17, 20, 21, 24}},
        {"no new", editViewsWhere([](TEditType& e) { return !TEditCanNew(e); }), {16, 20, 21, 22, 25}},
        {"no void", editViewsWhere([](TEditType& e) { return !TEditCanVoid(e); }), {7, 16, 21, 24}},
        {"no void, condensed", editViewsWhere([](TEditType& e) { return !TEditCanVoid(e); }, true),
         viewsWhere([](int16_t) { return true; })},
        {"not memorized",
         editViewsWhere([](TEditType& e) { return !TEditCanBeMemorized(e); }),
         {7, 14, 15, 16, 18, 20, 21, 22, 23}},
        {"not memorized, condensed",
         editViewsWhere([](TEditType& e) { return !TEditCanBeMemorized(e); }, true),
         {7, 8, 14, 15, 16, 18, 20, 21, 22, 23}},
    };
    for (const Rule& r : rules) {
        EXPECT_EQ(r.views, r.expected) << r.name;
    }
}

TEST_F(TransViewTest, FormOfEachView) {
    const std::pair<int16_t, int32_t> forms[] = {
        {1, 400},   {2, 2300}, {3, 300},   {4, 600},    {5, 700},    {6, 800},  {7, 5600},
        {8, 2700},  {9, 500},  {10, 0},    {11, 400},   {12, 500},   {13, 800}, {14, 300},
        {15, 400},  {16, 0},   {17, 2600}, {18, 12700}, {19, 500},   {20, 300}, {21, 300},
        {22, 9100}, {23, 0},   {24, 0},    {25, 11960}, {26, 22600}, {27, 0},   {0, 0},
    };
    // This loop must stay ahead of AddOnMain: view 24 has form 0 until that call and 16400 after
    // it.
    for (auto [view, form] : forms) {
        EXPECT_EQ(TViewToForm(view), form) << view;
    }
    AddOnMain();
    EXPECT_EQ(TViewToForm(24), 16400);
}

TEST_F(TransViewTest, SourceAccountOfEachView) {
    services.accountTypes = {{1, 0}, {2, 1}, {3, 6}, {4, 5}, {5, 2}, {6, 2}, {7, 12}};
    // Accounts 5 and 6 share type 2, and only this table tells them apart. So view 5 takes account
    // 5 alone, view 2 takes 1 and 6 but not 5, and view 26 takes both.
    services.specialAccounts = {{kSpecialUndepositedFunds, 5}, {kSpecialPurchaseOrders, 7}};
    struct Case {
        int16_t view;
        QList<int> accounts;
    };
    const Case cases[] = {
        {1, {3}},  {11, {3}}, {2, {1, 6}}, {3, {1}},  {4, {2}},           {6, {2}}, {5, {5}}, {9, {4}},
        {12, {4}}, {19, {4}}, {17, {7}},   {25, {2}}, {26, {1, 3, 5, 6}}, {8, {}},  {27, {}},
    };
    for (const Case& c : cases) {
        QList<int> valid;
        // Numbers 0 and 8 are not in the account table, so the loop also checks that the listed
        // views refuse an unknown account.
        for (int16_t a = 0; a <= 8; ++a) {
            if (TEditIsValidAccntView(a, c.view)) {
                valid.push_back(a);
            }
        }
        EXPECT_EQ(valid, c.accounts) << "view " << c.view;
    }
}

TEST_F(TransViewTest, TypeTextsComeFromTheViewObjectFirst) {
    // For view 25 the flag makes no difference. For view 4 it picks between string 50 of list 5200
    // and string 4 of list 8500.
    EXPECT_EQ(TEditGetTxTypeString(25, true), GetIndNSString(8500, 25));
    EXPECT_EQ(TEditGetTxTypeString(25, false), GetIndNSString(8500, 25));
    EXPECT_EQ(TEditGetTxTypeString(4, true), GetIndNSString(5200, 50));
    EXPECT_EQ(TEditGetTxTypeString(4, false), GetIndNSString(8500, 4));
    // The limit counts UTF-8 bytes, not characters, so a letter outside ASCII uses up more than
    // one.
    EXPECT_LE(GetTransViewString(4).toUtf8().size(), 39);
}

TEST_F(TransViewTest, StatementChargeNeedsAnAccountOnItsSourceLine) {
    TransView* charge = TransViewGet(25);
    ASSERT_TRUE(charge);
    TEditType edit;
    edit.view = 25;
    // A new edit has no account on targs[0], so validation refuses it; setting account 2 there is
    // the only change before it passes.
    EXPECT_FALSE(charge->PreValidateTrans(&edit, false));
    edit.newT->targs[0].accnt = 2;
    EXPECT_TRUE(charge->PreValidateTrans(&edit, false));
    NewSourceAccnt source;
    ASSERT_TRUE(charge->GetNewSourceAccnt(nullptr, &source));
    EXPECT_EQ(source.accnt, 2);
    EXPECT_EQ(source.accntType, kAccntTypeAR);
    EXPECT_EQ(charge->TView2CView(), 1u << 23);
}

TEST_F(TransViewTest, RegisteringTwiceNullOrOutOfRangeEndsTheProgram) {
    // In the test the program's end arrives as a thrown int. View 25 is already taken and 27 lies
    // beyond the last slot. The refused null must leave slot 3 free, because the last call fills
    // it.
    EXPECT_THROW(TransViewRegister(25, std::make_unique<StatementChargeView>()), int);
    EXPECT_THROW(TransViewRegister(3, nullptr), int);
    EXPECT_THROW(TransViewRegister(27, std::make_unique<StatementChargeView>()), int);
    EXPECT_TRUE(TransViewRegister(3, std::make_unique<StatementChargeView>()));
}

TEST_F(TransViewTest, ViewClassBitsName1BasedViews) {
    bool hasTerm = true;
    // hasTerm tells the caller whether there is a condition to add. A mask that selects nothing
    // (0) and one with every bit set (-1) both give no term. It starts as true so that the first
    // call has to clear it.
    CViewBitsTerm(0, &hasTerm);
    EXPECT_FALSE(hasTerm);
    CViewBitsTerm(-1, &hasTerm);
    EXPECT_FALSE(hasTerm);
    const store::Predicate single = CViewBitsTerm(1 << 23, &hasTerm);
    EXPECT_TRUE(hasTerm);
    EXPECT_EQ(single.toString(), store::Predicate::format(QStringLiteral("view == 25")).toString());
    // Each view class bit of the views' objects names its own view.
    EXPECT_EQ(CViewBitToView(24), 25);
    // Bits are counted from 1 here, so mask 1 << 23 is bit 24 and names view 25. No single offset
    // converts them: bit 1 names view 3, but bit 23 names view 24. Bit 26 names no view and gives
    // 0.
    EXPECT_EQ(CViewBitToView(25), 26);
    EXPECT_EQ(CViewBitToView(23), 24);
    EXPECT_EQ(CViewBitToView(1), 3);
    EXPECT_EQ(CViewBitToView(26), 0);
}

TEST(TransModules, StartUpMakesAndEndsTheViewRegistry) {
    ModuleRegistry& modules = ModuleRegistry::shared();
    modules.reset();
    // Every start-up module first gets an empty function so that the phase can run through the
    // whole table. The two under test then get their real ones, which relies on a later provide
    // replacing an earlier one.
    for (const StartupModule& m : StartupModuleTable())
        modules.provide(m.name, [] {});
    modules.provide("TransioInitMod", TransioInitMod);
    modules.provide("TEditInitMod", TEditInitMod, TEditTermMod);
    ASSERT_TRUE(modules.initPhase(StartupPhase::Modules));
    const auto& ran = modules.initialised();
    const auto transio = std::find(ran.begin(), ran.end(), "TransioInitMod");
    const auto tedit = std::find(ran.begin(), ran.end(), "TEditInitMod");
    // Guards the comparison below: a module that did not run is found at ran.end(), and a missing
    // TransioInitMod then cannot come before tedit.
    ASSERT_NE(tedit, ran.end());
    EXPECT_LT(transio, tedit);
    EXPECT_EQ(gAddrClean, QString(QChar(0x7F)));
    EXPECT_TRUE(dynamic_cast<StatementChargeView*>(TransViewGet(25)));
    EXPECT_TRUE(dynamic_cast<TransferView*>(TransViewGet(26)));
    // View 24 is added by AddOnMain, which this start-up does not call.
    EXPECT_FALSE(TransViewGet(24));
    modules.termAll();
    EXPECT_FALSE(TransViewGet(25));
    modules.reset();
}

// ---- Views a user may see, as store predicates over lines

class AllowedViewsTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr payroll = c.insert(QStringLiteral("accounts"));
        payroll->setValue(u"recNum", 9);
        payroll->setValue(u"isPayrollAccount", true);
        // Lines: a check on the bank, a check whose other side is payroll, a card charge, an invoice and a
        // paycheck.
        addLine(c, 3, 1, 3);
        addLine(c, 3, 1, 9);
        addLine(c, 1, 1, 3);
        addLine(c, 4, 2, 3);
        addLine(c, 20, 9, 1);
        ASSERT_TRUE(c.save());
        RightsTable rights = RightsTable::standard();
        rights.setRole(
            kCheckingAndCCRoleType,
            RoleRights{false, {{int(RightArea::TransactionView), 3}, {int(RightArea::TransactionView), 1}}});
        rights.setRole(kPayrollRoleType, RoleRights{false, {{int(RightArea::TransactionView), 20}}});
        UsersMgr::sharedInstance().setRightsTable(rights);
    }
    void TearDown() override {
        // The user and the rights table live in a shared manager, not in the company file, so they
        // would otherwise carry over into later tests.
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        UsersMgr::sharedInstance().setRightsTable(RightsTable::standard());
        CompanyTest::TearDown();
    }
    void addLine(store::Context& c, int view, int accnt, int sibling) {
        Target t;
        t.view = int16_t(view);
        t.accnt = int16_t(accnt);
        t.siblingAccnt = int16_t(sibling);
        // Numbers run from 1 in call order, so the expected lists below refer to the order of the
        // addLine calls in SetUp.
        t.recNum = ++lines;
        store::ObjectPtr o = c.insert(QStringLiteral("targs"));
        Target_Object2Entity(t, o.get());
        o->setValue(u"recNum", t.recNum);
    }
    QList<int> visible() {
        // The predicate is made anew on each call and so follows the user logged in at that
        // moment. The sort makes the result comparable with a fixed list.
        store::FetchRequest request(QStringLiteral("targs"), AllowedViews());
        request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        QList<int> numbers;
        for (const store::ObjectPtr& o : doc->managedObjectContext()->fetch(request)) {
            numbers.push_back(o->value(u"recNum").toInt());
        }
        return numbers;
    }
    void logIn(const QString& role, bool admin = false) {
        auto user = std::make_shared<TFUserMO>();
        user->isAdmin = admin;
        user->roles = {TFRoleMO{role, role}};
        UsersMgr::sharedInstance().setCurrentUser(user);
    }
    int lines = 0;
};

TEST_F(AllowedViewsTest, ChecksOnPayrollAccountsOnlyForPayroll) {
    logIn(kCheckingAndCCRoleType);
    EXPECT_EQ(visible(), (QList<int>{1, 3}));
    logIn(kPayrollRoleType);
    EXPECT_EQ(visible(), (QList<int>{2, 5}));
    logIn(kAdminRoleType, true);
    EXPECT_EQ(visible(), (QList<int>{1, 2, 3, 4, 5}));
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
    // With nobody logged in the predicate matches no lines, rather than leaving them unfiltered.
    EXPECT_EQ(visible(), QList<int>{});
}

} // namespace
