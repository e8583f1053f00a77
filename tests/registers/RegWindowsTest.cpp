// The register windows on a company file, built from their forms in real (offscreen) windows: the
// checking account's register shows its lines and ending balance and is reused by a second open; the
// minimum size follows the main screen; the sort pop-up and its stored key; the undeposited-funds
// register is read-only without a blank line; a liability's balance is negated and red when negative;
// a customer change renumbers the window; a download enters a plain value without colons; a user without
// the right opens nothing; the saved desktop reopens only a record that still matches. Under the virtual
// display (tests labelled screenshot) a picture of the register goes to screenshots/.

#include "FormTestSupport.h"
#include "QtFormObjects.h"
#include "support/BridgeDocument.h"
#include "transactions/TxListFixture.h"

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "core/values/AmountText.h"
#include "forms/FormMgr.h"
#include "forms/PickList.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/StoreSaveBridge.h"
#include "printing/engine/DrawingObjects.h"
#include "records/AccountRecords.h"
#include "records/RecordIO.h"
#include "registers/FOReg.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegSplit.h"
#include "registers/RegWindows.h"
#include "registers/ui/RegHostQt.h"
#include "support/Screenshot.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/OtherViews.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <optional>

using namespace txntest;

namespace {

class RegWindowsTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        defaults = std::make_unique<QTemporaryDir>();
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        qtForms.emplace();
        RegisterRegFormObject();
        RegInitMod();
        savedUser = UsersMgr::sharedInstance().currentUser();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // Recorded lines reach the open lists through the store-save bridge, as in the program.
        document = std::make_unique<testsupport::BridgeDocument>(*doc);
        bridge = std::make_unique<objects::StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();
    }
    void TearDown() override {
        for (int16_t account : {1, 2, 4, 8, 12})
            while (FormWinType* form = RegFindWindow(false, account))
                FormWinDestroy(form);
        for (int16_t customer : {1, 2})
            while (FormWinType* form = RegFindWindow(true, customer))
                FormWinDestroy(form);
        QApplication::processEvents();
        bridge.reset();
        RunLoop::drainDeferred();
        RegEditing() = RegDefaultEditing();
        RegServices() = {};
        TEditClearScrap();
        RegSetScreenWidthSource({});
        UsersMgr::sharedInstance().setCurrentUser(savedUser);
        qtForms.reset();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        TxListTermMod();
        TxListFini();
        CritTest::TearDown();
    }

    // Three bank lines: a deposit of 100, a check of 30 and a deposit of 5.25.
    void fillChecking() {
        put(2, DateType(3, 4, 124), {{1, 10000}, {3, -10000}});
        put(3, DateType(5, 4, 124), {{1, -3000, 3, 0, 0, QStringLiteral("1001")}, {5, 3000}});
        put(2, DateType(9, 4, 124), {{1, 525}, {3, -525}});
    }

    QWidget* show(FormWinType* form) {
        auto* window = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    static RegObj* gridOf(FormWinType* form) {
        auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
        return grid ? grid->regObj() : nullptr;
    }

    QString endingText(FormWinType* form) {
        FormObj* amount = FormWinGetObj(form, kRegObjEndBal);
        auto* edit = amount ? amount->viewer()->findChild<QLineEdit*>() : nullptr;
        if (!edit && amount)
            edit = qobject_cast<QLineEdit*>(amount->viewer());
        return edit ? edit->text() : QString();
    }

    std::unique_ptr<QTemporaryDir> defaults;
    std::unique_ptr<testsupport::BridgeDocument> document;
    std::unique_ptr<objects::StoreSaveBridge> bridge;
    std::optional<ScopedQtFormObjects> qtForms;
    std::shared_ptr<TFUserMO> savedUser;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter alertScope{&alerts};
};

TEST_F(RegWindowsTest, TheCheckingRegisterShowsItsLinesAndIsReused) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    EXPECT_TRUE(alerts.shown.isEmpty());
    ASSERT_TRUE(form);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    RegData* data = RegDataOf(form);
    ASSERT_TRUE(data);
    EXPECT_EQ(RegDataOf(form)->formID, kRegFormAccount);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("A1"));
    EXPECT_EQ(GetWindowNum(form->window), int16_t(0x8001));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    ASSERT_TRUE(reg->txList);
    EXPECT_EQ(reg->txList->count, 3u);
    // A blank new-transaction line follows the three, selected for typing once the window shows.
    EXPECT_EQ(reg->listObj->totalItems, 4);
    QApplication::processEvents();
    EXPECT_EQ(reg->curItem, 3);
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_TRUE(reg->objsReady);
    EXPECT_EQ(data->endingBal, Money(7525));
    EXPECT_FALSE(data->endingBalRed);
    EXPECT_TRUE(endingText(form).contains(QStringLiteral("75.25"))) << endingText(form).toStdString();
    // The one-line box, the splits and the record buttons are there; the open-balance box is not shown.
    EXPECT_TRUE(FormWinValidObjID(form, kRegObjOneLine));
    EXPECT_TRUE(FormWinGetObj(form, kRegObjOpenBal)->isHidden());
    EXPECT_FALSE(FormWinGetObj(form, kRegObjRecord)->isEnabled());

    // A second open reuses the window.
    EXPECT_EQ(RegAccnt(1), form);
    EXPECT_EQ(RegCreate(1, false, -1), form);
    EXPECT_EQ(RegGetRegObjForAccount(1), reg);
    EXPECT_TRUE(RegAccntIsOpen(1));
    // The accounts list's command 142 opens through the same path.
    ASSERT_TRUE(AccntServices().openRegister);
    EXPECT_TRUE(AccntServices().openRegister(1));
    EXPECT_EQ(RegFindWindow(false, 1), form);
}

TEST_F(RegWindowsTest, OneLineModeSwitchesTheFrameAndIsKeptWithTheAccount) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    RegData* data = RegDataOf(form);
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->frameID, RegFrameDictIDs()[0]);
    EXPECT_EQ(reg->frame.lines, 2);
    // The digit 1 (or a pinch) asks the window to switch.
    EXPECT_EQ(RegProcFor(data, reg, kFORegMsgToggleOneLine, 0, 0), 1);
    EXPECT_EQ(data->isOneLine, 1);
    EXPECT_EQ(reg->frameID, RegFrameDictIDs()[1]);
    EXPECT_EQ(reg->frame.lines, 1);
    RegProcFor(data, reg, kFORegMsgToggleOneLine, 0, 0);
    EXPECT_EQ(data->isOneLine, 0);
    EXPECT_EQ(reg->frame.lines, 2);
    // The bank's field dictionaries are 0 and 1.
    EXPECT_EQ(RegProcFor(data, reg, kRegMsgFieldDict, 0, 0), RegFieldDictIDs()[0]);

    // One line is kept with the account: another connection reads it, and the register reopens so.
    RegProcFor(data, reg, kFORegMsgToggleOneLine, 0, 0);
    ASSERT_EQ(data->isOneLine, 1);
    QApplication::processEvents();
    {
        auto fresh = freshConnection();
        store::ObjectPtr account =
            RecNumToObject(QStringLiteral("accounts"), *fresh->managedObjectContext(), 1);
        ASSERT_TRUE(account);
        EXPECT_TRUE(account->value(u"isOneLine").toBool());
    }
    FormWinDestroy(form);
    QApplication::processEvents();
    // Lists loaded afresh (the next start) read it too.
    reloadLists();
    FormWinType* reopened = RegAccnt(1);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(RegDataOf(reopened)->isOneLine, 1);
}

TEST_F(RegWindowsTest, FramesAndDictionariesByAccount) {
    struct Case {
        RegAccountFacts f;
        int16_t frame, dict;
    };
    const auto facts = [](int16_t type, uint8_t special, bool cust, bool one, bool ob, bool classes,
                          bool several) {
        RegAccountFacts f;
        f.type = type;
        f.special = special;
        f.customerRegister = cust;
        f.accountRegister = type != 1;
        f.oneLine = one;
        f.showOpenBal = ob;
        f.classes = classes;
        f.severalReceivables = several;
        return f;
    };
    const Case cases[] = {
        {facts(0, 0, false, false, false, false, false), 0, 0},
        {facts(0, 0, false, true, false, false, false), 1, 1},
        {facts(2, 4, false, true, false, false, false), 6, 15},
        {facts(3, 0, false, false, false, false, false), 0, 16},
        {facts(5, 0, false, false, true, false, false), 5, 10},
        {facts(5, 0, false, true, true, false, false), 6, 11},
        {facts(6, 0, false, false, false, false, false), 0, 20},
        {facts(8, 0, false, true, false, false, false), 1, 19},
        {facts(9, 0, false, false, false, false, false), 0, 12},
        {facts(1, 0, false, false, true, true, false), 3, 5},
        {facts(1, 0, false, true, false, false, false), 4, 6},
        {facts(1, 0, true, false, false, true, true), 10, 28},
        {facts(1, 0, true, false, true, false, true), 9, 27},
        {facts(1, 0, true, false, false, true, false), 8, 24},
        {facts(1, 0, true, false, false, false, false), 7, 22},
        {facts(1, 0, true, true, true, false, false), 11, 31},
        {facts(12, 0, false, false, false, false, false), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.type << "/" << int(c.f.special) << " one " << c.f.oneLine);
        EXPECT_EQ(RegFrameIndex(c.f), c.frame);
        EXPECT_EQ(RegFieldDictIndex(c.f), c.dict);
    }
}

TEST_F(RegWindowsTest, FieldsEditableInPlaceByView) {
    using F = std::vector<int16_t>;
    struct Case {
        bool accountRegister, oneLine;
        uint8_t special;
        int16_t view;
        bool items, undeposited;
        bool restricted;
        F fields;
    };
    const Case cases[] = {
        {false, false, 0, 25, false, false, false, {}},      // a statement charge, two lines: anything
        {false, true, 0, 25, false, false, true, {}},        // one line: nothing
        {false, false, 0, 4, false, false, true, {}},        // not a statement charge: nothing
        {true, false, 0, 7, false, false, true, {2, 19, 8}}, // a bill payment
        {true, false, 0, 5, false, false, true, {8, 2, 19}},
        {true, false, 4, 5, false, false, true, {8}},
        {true, false, 0, 13, false, false, true, {8}},
        {true, false, 0, 1, true, false, true, {2, 19, 8}},
        {true, false, 0, 1, false, false, false, {}},
        {true, false, 0, 2, false, true, true, {1, 2, 19, 3, 8, 11}},
        {true, false, 0, 2, false, false, false, {}},
        {true, false, 0, 3, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const RegEditableFields got =
            RegEditableFieldsFor(c.accountRegister, c.oneLine, c.special, c.view, c.items, c.undeposited);
        EXPECT_EQ(got.restricted, c.restricted);
        EXPECT_EQ(got.fields, c.fields);
    }
}

TEST_F(RegWindowsTest, TheGridsMinimumSizeFollowsTheMainScreen) {
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    for (auto [width, expected] : {std::pair{640.0, QSizeF(565, 245)},
                                   {600.0, QSizeF(565, 245)},
                                   {641.0, QSizeF(700, 245)},
                                   {1440.0, QSizeF(700, 245)}}) {
        SCOPED_TRACE(width);
        RegSetScreenWidthSource([w = width] { return w; });
        QSizeF min, max(5, 5);
        RegFormProc(form, kFMObjMsg28, FormWinGetObj(form, kRegObjGrid), kRegObjGrid, FormWord(&min),
                    FormWord(&max), 0);
        EXPECT_EQ(min, expected);
        EXPECT_EQ(max, QSizeF(0, 0));
    }
}

TEST_F(RegWindowsTest, SortPopUpAndStoredSort) {
    const QString uuid = DBReadString(doc->connection(), cCompanySettingsTableID, cCompanyUUIDKey);
    EXPECT_EQ(RegStoredSort(uuid, 1), 10);
    UserDefaults::standardUserDefaults().setObject(RegSortDefaultsKey(uuid, 1), 0);
    EXPECT_EQ(RegStoredSort(uuid, 1), 10);

    const auto ids = [](const PickList& list) {
        std::vector<int32_t> out;
        for (int16_t i = 0; i < int16_t(list.GetItemCount()); ++i)
            out.push_back(list.GetItemID(i));
        return out;
    };
    EXPECT_EQ(ids(*RegSortPickList(true)), (std::vector<int32_t>{10, 29, 28, 4, 11, 1, 26}));
    EXPECT_EQ(RegSortPickList(true)->GetText(26), QStringLiteral("Cleared status"));
    EXPECT_EQ(ids(*RegSortPickList(false)), (std::vector<int32_t>{10, 29, 28, 4, 11, 1}));

    // The accounts-receivable register has no "Cleared status".
    FormWinType* receivable = RegAccnt(2);
    ASSERT_TRUE(receivable);
    EXPECT_EQ(RegDataOf(receivable)->formID, kRegFormReceivable);
    EXPECT_EQ(RegDataOf(receivable)->sortList->IDToItem(26), -1);
    EXPECT_EQ(RegDataOf(receivable)->sortNum, 10);

    // A sort chosen in the pop-up is stored under the account and rebuilds the list in that order.
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    RegData* data = RegDataOf(form);
    data->sortNum = 29;
    RegFormProc(form, kFMObjChanged, FormWinGetObj(form, kRegObjSort), kRegObjSort, 0, 0, 0);
    EXPECT_EQ(RegStoredSort(uuid, 1), 29);
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg && reg->txList);
    EXPECT_EQ(reg->tCrit->sortBy, 29);
    EXPECT_EQ(reg->txList->item(0).amount(), Money(10000));
}

TEST_F(RegWindowsTest, UndepositedFundsIsReadOnlyWithoutABlankLine) {
    FormWinType* form = RegAccnt(8);
    ASSERT_TRUE(form);
    EXPECT_EQ(RegDataOf(form)->formID, kRegFormUndeposited);
    RegData* data = RegDataOf(form);
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    EXPECT_EQ(RegProcFor(data, reg, 22, 0, 0), 1);
    EXPECT_EQ(RegProcFor(data, reg, kRegMsgWantsBlankLine, 0, 0), 0);
    EXPECT_EQ(reg->endTxLines, 0);
    // The accounts-receivable register offers no blank line either; a bank register does.
    struct Case {
        int16_t type;
        uint8_t special;
        bool accountRegister;
        bool blank, readOnly;
    };
    for (const Case& c :
         {Case{0, 0, true, true, false}, Case{2, 5, true, false, true}, Case{2, 0, true, true, false},
          Case{1, 0, false, true, false}, Case{1, 2, true, false, false}, Case{10, 0, true, false, false}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RegHasNewTx(c.type, c.special, c.accountRegister), c.blank);
        EXPECT_EQ(RegIsReadOnly(c.type, c.special), c.readOnly);
    }
}

TEST_F(RegWindowsTest, LiabilityBalancesAreNegatedAndRedWhenNegative) {
    struct Case {
        int16_t account;
        int64_t cents;
        int64_t shown;
        bool red;
    };
    // 4 is accounts payable; 1 the bank.
    for (const Case& c : {Case{4, -5000, 5000, false}, Case{4, 2000, -2000, true}, Case{4, 0, 0, false},
                          Case{1, -700, -700, true}, Case{1, 700, 700, false}}) {
        SCOPED_TRACE(c.cents);
        FormWinType* form = RegAccnt(c.account);
        ASSERT_TRUE(form);
        RegData* data = RegDataOf(form);
        const BalType ending = Money(c.cents);
        RegProcFor(data, gridOf(form), kRegMsgEndingBal, FormWord(&ending), 0);
        EXPECT_EQ(data->endingBal, Money(c.cents));
        EXPECT_EQ(data->shownEndingBal, Money(c.shown));
        EXPECT_EQ(data->endingBalRed, c.red);
        // The amount object turns the sign of the bound balance itself.
        EXPECT_EQ(endingText(form), Money2NSString(Money(c.shown), 0));
        FormObj* amount = FormWinGetObj(form, kRegObjEndBal);
        ASSERT_TRUE(amount);
        EXPECT_EQ(CQ_colorWithPeloraColor(amount->color().fgID), c.red ? QColor(Qt::red) : QColor(Qt::black));
    }
    for (auto [type, special, negated] : {std::tuple{0, 0, false},
                                          {1, 0, false},
                                          {4, 0, false},
                                          {5, 0, true},
                                          {7, 0, true},
                                          {9, 0, true},
                                          {10, 0, false},
                                          {2, 4, true}})
        EXPECT_EQ(RegNeedsNegBalance(int16_t(type), uint8_t(special)), negated) << type << "/" << special;
}

TEST_F(RegWindowsTest, ACustomerRegisterListsItsCustomersLinesWithoutAnInternalError) {
    // Invoices on the company's receivables account (10), two for customer 1 and one for 2; their
    // income lines carry no name.
    put(1, DateType(3, 4, 124), {{10, 10000, 1}, {3, -10000}});
    put(1, DateType(4, 4, 124), {{10, 2500, 2}, {3, -2500}});
    put(1, DateType(5, 4, 124), {{10, 4000, 1}, {3, -4000}});
    FormWinType* form = RegCreateCustomerUseAccnt(2, 1, -1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    EXPECT_TRUE(alerts.shown.isEmpty()) << "the register order is no internal error here";
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg && reg->txList);
    ASSERT_EQ(reg->txList->count, 2u);
    EXPECT_EQ(RegDataOf(form)->endingBal, Money(14000));
}

TEST_F(RegWindowsTest, AnotherCustomerRenumbersTheWindow) {
    FormWinType* form = RegCreateCustomerUseAccnt(2, 1, -1);
    ASSERT_TRUE(form);
    RegData* data = RegDataOf(form);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->fsCustReg);
    EXPECT_EQ(RegDataOf(form)->formID, kRegFormCustomer);
    EXPECT_EQ(GetWindowNum(form->window), int16_t(uint16_t(10001) | 0x8000u));
    EXPECT_EQ(RegCreateCustomerUseAccnt(2, 1, -1), form);

    data->name = 2;
    RegFormProc(form, kFMObjChanged, FormWinGetObj(form, kRegObjCustomer), kRegObjCustomer, 0, 0, 0);
    EXPECT_EQ(GetWindowNum(form->window), int16_t(uint16_t(10002) | 0x8000u));
    EXPECT_EQ(RegGetNameFromWin(form->window), 2);
    EXPECT_EQ(RegFindWindow(true, 2), form);
    EXPECT_EQ(RegFindWindow(true, 1), nullptr);
    // Past customer 22,767 the window number wraps, but the window is still found by its customer.
    data->name = 23000;
    EXPECT_EQ(RegWindowNumber(*data), int16_t(uint16_t(33000) | 0x8000u));

    // Emptying the customer is refused with a warning, and the previous customer stays.
    data->name = 2;
    alerts.shown.clear();
    data->name = 0;
    RegFormProc(form, kFMObjChanged, FormWinGetObj(form, kRegObjCustomer), kRegObjCustomer, 0, 0, 0);
    EXPECT_EQ(data->name, 2);
    EXPECT_TRUE(data->customerRefused);
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(RegWindowsTest, ADownloadEntersAPlainValueWithoutColons) {
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    std::vector<RegDownload> entered;
    RegEditing().enterDownload = [&entered](RegObj* reg, const RegDownload& d) {
        entered.push_back(d);
        return reg->connection;
    };
    bool saves = true;
    bool blank = true;
    RegEditing().onBlankLine = [&blank](RegObj*) { return blank; };
    RegEditing().savePending = [&saves](RegObj*) { return saves; };

    RegDownloadedTx tx;
    tx.datePosted = DateType(12, 4, 124);
    tx.amount = Money(-4599);
    tx.name = QStringLiteral("ACME:HARDWARE: 12");
    tx.checkNumber = QStringLiteral("1002");
    tx.memo = QStringLiteral("POS purchase");
    tx.accountName = QStringLiteral("A5");
    tx.accountID = 5;
    // The engine knows the expense account 5 and the non-posting account 6.
    for (int16_t a = 1; a <= 12; ++a)
        rec.accountTypes[a] = a == 5 ? int16_t(12) : a == 6 ? int16_t(15) : int16_t(0);
    EXPECT_TRUE(RegAddNewTransactionInRegister(1, tx));
    EXPECT_EQ(tx.name, QStringLiteral("ACMEHARDWARE 12"));
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].name, QStringLiteral("ACMEHARDWARE 12"));
    EXPECT_EQ(entered[0].payeeText, QStringLiteral("ACMEHARDWARE 12"));
    EXPECT_EQ(entered[0].amount, Money(-4599));
    EXPECT_EQ(entered[0].checkNumber, QStringLiteral("1002"));
    EXPECT_EQ(entered[0].accountRecNum, 5);
    EXPECT_FALSE(entered[0].hasPayeeAlias);
    // The Record and Restore buttons come on for the user to record it.
    EXPECT_TRUE(FormWinGetObj(form, kRegObjRecord)->isEnabled());

    // An account the company does not have, or one no line posts to, is shown, not taken.
    tx.accountName = QStringLiteral("No such account");
    tx.accountID = 99;
    EXPECT_TRUE(RegAddNewTransactionInRegister(1, tx));
    EXPECT_EQ(entered.back().accountRecNum, 0);
    tx.accountName = QStringLiteral("A6");
    tx.accountID = 6;
    EXPECT_TRUE(RegAddNewTransactionInRegister(1, tx));
    EXPECT_EQ(entered.back().accountRecNum, 0);

    // A pending transaction that cannot be saved keeps the download out.
    blank = false;
    saves = false;
    EXPECT_EQ(RegAddNewTransactionInRegister(1, tx), nullptr);
    EXPECT_EQ(entered.size(), 3u);
    // No open register: nothing.
    EXPECT_EQ(RegAddNewTransactionInRegister(12, tx), nullptr);
}

TEST_F(RegWindowsTest, AUserWithoutTheRightOpensNothing) {
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("C-1");
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    alerts.shown.clear();
    EXPECT_EQ(RegAccnt(1), nullptr);
    EXPECT_EQ(alerts.shown.size(), 1);
    // Every opener asks, not only the accounts list's.
    EXPECT_EQ(RegCreate(1, false, -1), nullptr);
    EXPECT_EQ(RegCreateCustomerUseAccnt(2, 1, -1), nullptr);
    EXPECT_EQ(alerts.shown.size(), 3);
    EXPECT_EQ(RegFindWindow(false, 1), nullptr);
}

TEST_F(RegWindowsTest, TheDesktopReopensOnlyAMatchingRecord) {
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(RegNewBatchCommand(*RegDataOf(form)));
    FormWinDestroy(form);
    QApplication::processEvents();
    ASSERT_EQ(RegFindWindow(false, 1), nullptr);

    // A changed delete count does not reopen; the saved one does, with its line mode.
    const RegEntryState now = RegAccountState(1);
    ASSERT_TRUE(now.exists);
    RegReplayDesktopRecord(1, int16_t(now.delCount + 1), true, 0, 1);
    EXPECT_EQ(RegFindWindow(false, 1), nullptr);
    RegReplayDesktopRecord(1, now.delCount, true, 0, 1);
    FormWinType* reopened = RegFindWindow(false, 1);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(RegDataOf(reopened)->isOneLine, 1);
    // A customer that no longer exists is not reopened, whatever the format.
    RegReplayDesktopRecord(2, 0, false, 77, 2);
    RegReplayDesktopRecord(2, 0, false, 77, 1);
    EXPECT_EQ(RegFindWindow(true, 77), nullptr);
}

TEST_F(RegWindowsTest, ScreenshotOfTheCheckingRegister) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    window->resize(740, 440);
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("register-window.png"));
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

TEST_F(RegWindowsTest, ScreenshotOfALongRegisterShowsTheBalanceBesideTheScrollBar) {
    for (int day = 1; day <= 8; ++day)
        put(2, DateType(int16_t(day), 4, 124), {{1, 1000 + day}, {3, -(1000 + day)}});
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    window->resize(740, 640);
    QApplication::processEvents();
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    ASSERT_TRUE(reg->listObj->hVScroll);
    EXPECT_FALSE(reg->listObj->sbVisible);
    const QRectF wide = RegObjGetFieldRect(reg, kRegFieldBalance);

    // A smaller window needs the scroll bar: it shows, and the last column moves left of it, with the
    // line's fields and the ending balance under it.
    window->resize(740, 440);
    QApplication::processEvents();
    ASSERT_TRUE(reg->listObj->sbVisible);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : window->findChildren<QScrollBar*>())
        if (b->isVisible())
            bar = b;
    ASSERT_TRUE(bar);
    const double barLeft = bar->geometry().left();
    EXPECT_EQ(barLeft, reg->listObj->hVScroll->frame().left());
    const QRectF balance = RegObjGetFieldRect(reg, kRegFieldBalance);
    EXPECT_LT(balance.right(), wide.right());
    EXPECT_LE(reg->listRect.left() + balance.right(), barLeft);
    ASSERT_TRUE(reg->objsReady);
    for (const RegObj::FieldSlot& slot : reg->fieldSlots) {
        FormObj* object = slot.hasObj ? FormMgrGetObj(reg->formMgr.get(), slot.fieldID) : nullptr;
        if (object && !object->isHidden()) {
            EXPECT_LE(object->rect().right(), barLeft) << slot.fieldID;
        }
    }
    FormObj* amount = FormWinGetObj(form, kRegObjEndBal);
    ASSERT_TRUE(amount);
    EXPECT_LE(amount->rect().right(), barLeft);

    // A register that needs the bar as it opens shows it too.
    FormWinDestroy(form);
    QApplication::processEvents();
    for (int day = 9; day <= 28; ++day)
        put(2, DateType(int16_t(day), 4, 124), {{1, 1000 + day}, {3, -(1000 + day)}});
    form = RegAccnt(1);
    ASSERT_TRUE(form);
    window = show(form);
    ASSERT_TRUE(window);
    window->resize(740, 440);
    QApplication::processEvents();
    reg = gridOf(form);
    ASSERT_TRUE(reg);
    ASSERT_TRUE(reg->listObj->sbVisible);
    bar = nullptr;
    for (QScrollBar* b : window->findChildren<QScrollBar*>())
        if (b->isVisible())
            bar = b;
    ASSERT_TRUE(bar);
    EXPECT_LE(reg->listRect.left() + RegObjGetFieldRect(reg, kRegFieldBalance).right(),
              bar->geometry().left());
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("register-window-scrolled.png"));
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

QColor accountColour(int16_t account) {
    EdListType* list = EdListTypeToList(kAccntsListID);
    const auto* a = list ? dynamic_cast<const Accnt*>(list->GetElement(account)) : nullptr;
    return a ? a->GetColor() : QColor();
}

// The menu item's enabled state as the window answers it.
bool enabled(FormWinType* form, int32_t tag) {
    FormMenuItem item;
    item.tag = tag;
    return RegFormProc(form, kFMValidateMenuItem, nullptr, 0, FormWord(&item), 0, 0) != 0;
}

FormWord pressButton(FormWinType* form, int16_t id) {
    return RegFormProc(form, kFMObjCommand, FormWinGetObj(form, id), id, 0, 0, 0);
}

TEST_F(RegWindowsTest, TheQuickReportAndTheGoToWindowAreAskedOnceTheirAreasAreThere) {
    put(3, DateType(5, 4, 124), {{1, -3000, 3}, {5, 3000}});
    put(3, DateType(6, 4, 124), {{1, -1000}, {5, 1000}});
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    struct Glance {
        int16_t kind, account, list, flag, entry;
        bool operator==(const Glance&) const = default;
    };
    std::vector<Glance> glances;
    std::vector<std::tuple<int16_t, int32_t, int16_t>> gotos;
    std::vector<int32_t> active;
    RegServices().rptGlance = [&](int16_t kind, int16_t account, int16_t list, int16_t flag, int16_t entry) {
        glances.push_back({kind, account, list, flag, entry});
    };
    RegServices().gotoTrans = [&](int16_t account, TxList* list, int32_t line, int16_t number) {
        EXPECT_EQ(list, reg->txList.get());
        gotos.emplace_back(account, line, number);
    };
    RegServices().gotoSetActiveTrans = [&](TxList*, int32_t line) { active.push_back(line); };
    EXPECT_TRUE(enabled(form, 209));
    EXPECT_TRUE(enabled(form, 345));

    // The blank line has no name: a warning, no report.
    alerts.shown.clear();
    EXPECT_EQ(RegFormProc(form, kFMMenuCommand, nullptr, 0, 209, 0, 0), 0);
    EXPECT_TRUE(glances.empty());
    EXPECT_EQ(alerts.shown.size(), 1);

    // The button asks for the report of the line's name; a bank line without one is warned about.
    struct Case {
        int32_t item;
        int16_t name;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 0}}) {
        GotoRegLine(reg, c.item, false);
        TFAction::processAllPending();
        ASSERT_EQ(reg->curItem, c.item);
        glances.clear();
        alerts.shown.clear();
        pressButton(form, kRegObjQuickReport);
        if (c.name)
            EXPECT_EQ(glances, (std::vector<Glance>{{23, 1, kNamesListID, 0, c.name}})) << c.item;
        else
            EXPECT_TRUE(glances.empty());
        EXPECT_EQ(alerts.shown.size(), c.name ? 0 : 1) << c.item;
    }

    // Go To opens the go-to window on the register's lines at the current one.
    pressButton(form, kRegObjGoTo);
    ASSERT_EQ(gotos.size(), 1u);
    EXPECT_EQ(gotos[0], std::make_tuple(int16_t(1), int32_t(1), int16_t(0x8001)));
    // A field of the register taking the focus makes its line the go-to window's current one.
    active.clear();
    RegProcFor(RegDataOf(form), reg, kRegMsgFieldFocused, 0, 0);
    EXPECT_EQ(active, (std::vector<int32_t>{1}));

    // A customer register has no go-to window, and its quick report is not limited to an account.
    FormWinType* customer = RegCreateCustomerUseAccnt(2, 1, -1);
    ASSERT_TRUE(customer);
    EXPECT_FALSE(enabled(customer, 345));
    EXPECT_TRUE(enabled(customer, 209));

    // Without the services the items are off and the commands do nothing.
    RegServices() = {};
    EXPECT_FALSE(enabled(form, 209));
    EXPECT_FALSE(enabled(form, 345));
    EXPECT_FALSE(enabled(form, 120));
    pressButton(form, kRegObjGoTo);
    EXPECT_EQ(gotos.size(), 1u);
}

TEST_F(RegWindowsTest, TheColourPanelShowsTheAccountsColourAndThePickedOneIsKeptWithTheAccount) {
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegData* data = RegDataOf(form);
    std::vector<QColor> shown;
    bool visible = false;
    RegServices().colourPanelVisible = [&visible] { return visible; };
    RegServices().showColourPanel = [&](TFWindowRef window, const QColor& colour) {
        EXPECT_EQ(window, form->window);
        shown.push_back(colour);
        visible = true;
    };
    EXPECT_TRUE(enabled(form, 120));
    EXPECT_EQ(RegFormProc(form, kFMMenuCommand, nullptr, 0, 120, 0, 0), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], accountColour(1));

    // Coming to the front points the panel at the window only while the panel shows.
    EXPECT_EQ(RegFormProc(form, kFWActivate, nullptr, 0, 1, 0, 0), 0);
    EXPECT_EQ(shown.size(), 2u);
    RegFormProc(form, kFWActivate, nullptr, 0, 0, 0, 0);
    visible = false;
    RegFormProc(form, kFWActivate, nullptr, 0, 1, 0, 0);
    EXPECT_EQ(shown.size(), 2u);

    // A colour being picked recolours the account's registers at once; the account's own colour does not.
    const QColor teal(0, 128, 128);
    QColor picked = teal;
    RegFormProc(form, kFWColorChanging, nullptr, 0, FormWord(&picked), 0, 0);
    ASSERT_GE(data->colour, 0);
    EXPECT_EQ(CQ_colorWithPeloraColor(data->colour).rgb(), teal.rgb());
    const int16_t tinted = data->colour;
    QColor same = accountColour(1);
    RegFormProc(form, kFWColorChanging, nullptr, 0, FormWord(&same), 0, 0);
    EXPECT_EQ(data->colour, tinted);

    // The chosen colour is stored with the account: another connection reads it.
    RegFormProc(form, kFWColorChosen, nullptr, 0, FormWord(&picked), 0, 0);
    auto fresh = freshConnection();
    Accnt stored;
    ASSERT_EQ(DBReadRecord(*fresh, cAccountsTableID, 1, &stored, QStringLiteral("recNum")), kReadFound);
    EXPECT_EQ(stored.GetColor().rgb(), teal.rgb());
}

TEST_F(RegWindowsTest, ACopiedCheckIsPastedIntoTheRegisterAndSelected) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    RegData* data = RegDataOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    // Nothing copied: no paste.
    EXPECT_EQ(RegProcFor(data, reg, kRegMsgPasteTarget, 0, 0), 0);
    // The engine knows the bank and the A/P account.
    for (int16_t a = 1; a <= 12; ++a)
        rec.accountTypes[a] = a == 4 ? int16_t(5) : a == 5 ? int16_t(12) : int16_t(0);

    // The check (the second line) is copied and pasted as a new check of the same account.
    GotoRegLine(reg, 1, false);
    TFAction::processAllPending();
    int16_t line = 0;
    TEditType* edit = RegObjGetTEdit(reg, &line);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(TEditCopyScrap(*RegObjEditConnection(reg), *edit, line));
    EXPECT_EQ(RegProcFor(data, reg, kRegMsgPasteEnabled, 0, 0), 1);
    EXPECT_EQ(RegProcFor(data, reg, kRegMsgCopyEnabled, FormWord(edit), 0), 1);
    // A bank's check cannot go to an A/P register.
    FormWinType* payable = RegAccnt(4);
    ASSERT_TRUE(payable);
    EXPECT_EQ(RegProcFor(RegDataOf(payable), gridOf(payable), kRegMsgPasteEnabled, 0, 0), 0);
    EXPECT_EQ(RegProcFor(RegDataOf(payable), gridOf(payable), kRegMsgCopyEnabled, FormWord(edit), 0), 0);

    const int64_t headers = count(QStringLiteral("masters"));
    EXPECT_NE(RegFormProc(form, kFMMenuCommand, nullptr, 0, 14, 0, 0), 0);
    QApplication::processEvents();
    TFAction::processAllPending();
    EXPECT_EQ(count(QStringLiteral("masters")), headers + 1);
    EXPECT_EQ(reg->txList->count, 4u);
    // The pasted check is the selected line.
    ASSERT_FALSE(reg->atEndTx);
    edit = RegObjGetTEdit(reg, &line);
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[size_t(line)].amount, Money(-3000));
    EXPECT_EQ(edit->newT->targs[size_t(line)].accnt, 1);
}

TEST_F(RegWindowsTest, CustomerRegistersOpenFromTheNamesTheMenuAStatementChargeAndAMemorizedCharge) {
    const auto savedRead = RegNeighbours().readName;
    RegNeighbours().readName = [](store::TFCoreDataAccess&, int16_t name) {
        RegEditNeighbours::NameFacts facts;
        facts.terms = name == 1 ? int16_t(7) : int16_t(0);
        return std::optional<RegEditNeighbours::NameFacts>(facts);
    };
    EdListType* names = EdListTypeToList(kNamesListID);
    ASSERT_TRUE(names);
    // Only statement charges open a customer register from the menu; the first customer's when none is open.
    EXPECT_EQ(RegCreateCustomerFromMenu(3), nullptr);
    FormWinType* first = RegCreateCustomerFromMenu(25);
    ASSERT_TRUE(first);
    EXPECT_EQ(RegDataOf(first)->name, 1);
    EXPECT_EQ(RegDataOf(first)->formID, kRegFormCustomer);
    EXPECT_EQ(RegCreateCustomer(names, 1), first);
    FormWinType* second = RegCreateCustomer(names, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(RegDataOf(second)->name, 2);
    // With a customer register open the menu brings one forward instead of opening another.
    FormWinType* again = RegCreateCustomerFromMenu(25);
    EXPECT_TRUE(again == first || again == second);
    EXPECT_EQ(RegCreateCustomer(names, 9), nullptr);

    // A new statement charge takes its customer's terms.
    ASSERT_TRUE(show(first));
    QApplication::processEvents();
    RegObj* reg = gridOf(first);
    ASSERT_TRUE(reg && reg->atEndTx);
    TEditType* charge = RegObjGetTEdit(reg);
    ASSERT_TRUE(charge && charge->newT);
    EXPECT_EQ(charge->view, 25);
    EXPECT_EQ(charge->newT->targs[0].name, 1);
    EXPECT_EQ(charge->newT->terms, 7);

    // A memorized charge enters in its customer's register, undated.
    auto memorized = NewTEditType();
    ASSERT_TRUE(memorized && memorized->newT);
    memorized->newT->SetTotTargets(1);
    memorized->newT->targs[0].accnt = 10;
    memorized->newT->targs[0].name = 2;
    memorized->newT->targs[0].date = DateType(3, 4, 124);
    memorized->newT->targs[0].dueDate = DateType(3, 5, 124);
    memorized->view = 25;
    EXPECT_EQ(RegCreateCustomerUseMemorized(*memorized), second);
    EXPECT_EQ(memorized->newT->targs[0].date, DateType());
    EXPECT_EQ(memorized->newT->targs[0].dueDate, DateType());

    // Going to another line of a statement charge in a customer register opens its customer's register.
    std::vector<uint32_t> lines;
    put(25, DateType(4, 4, 124), {{10, 5000, 1}, {5, -5000}}, &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(RegGotoAccntTarg(5, int32_t(lines[1]), true, true, 0), first);
    RegNeighbours().readName = savedRead;
}

TEST_F(RegWindowsTest, ADownloadedTransactionIsMarkedAsDownloadedUntilTheNextOne) {
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    QApplication::processEvents();
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    RegDownloadedTx tx;
    tx.datePosted = DateType(12, 4, 124);
    tx.amount = Money(-4599);
    tx.name = QStringLiteral("N:3");
    ASSERT_TRUE(RegAddNewTransactionInRegister(1, tx));
    TEditType* edit = RegObjGetTEdit(reg);
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_TRUE(RegTEditFromDownload(*edit));
    EXPECT_EQ(edit->newT->targs[0].amount, Money(-4599));
    EXPECT_EQ(edit->newT->targs[0].name, 3);
    // A new transaction of the user's own is not.
    RegObjInitNewTrans(reg);
    EXPECT_FALSE(RegTEditFromDownload(*RegObjGetTEdit(reg)));
}

TEST_F(RegWindowsTest, ThePanelAColourIsPickedInRecoloursTheRegisterAndKeepsTheColour) {
    InstallRegHostQt();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    ASSERT_TRUE(TFWindowController::controllerOf(form->window));
    EXPECT_FALSE(RegServices().colourPanelVisible());
    EXPECT_EQ(RegFormProc(form, kFMMenuCommand, nullptr, 0, 120, 0, 0), 1);
    QColorDialog* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QColorDialog*>(w); dialog && dialog->isVisible())
            panel = dialog;
    ASSERT_TRUE(panel);
    EXPECT_TRUE(RegServices().colourPanelVisible());
    EXPECT_EQ(panel->currentColor().rgb(), accountColour(1).rgb());

    // The user picks a colour: the register takes it at once, the account keeps it once picking settles.
    const QColor teal(0, 128, 128);
    panel->setCurrentColor(teal);
    RegData* data = RegDataOf(form);
    ASSERT_GE(data->colour, 0);
    EXPECT_EQ(CQ_colorWithPeloraColor(data->colour).rgb(), teal.rgb());
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        RunLoop::drainDeferred();
    }
    auto fresh = freshConnection();
    Accnt stored;
    ASSERT_EQ(DBReadRecord(*fresh, cAccountsTableID, 1, &stored, QStringLiteral("recNum")), kReadFound);
    EXPECT_EQ(stored.GetColor().rgb(), teal.rgb());
    panel->hide();
}
} // namespace

TEST_F(RegWindowsTest, TabOutOfAnUnknownPayeeAsksOnceAndKeepsTheFocus) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    ASSERT_TRUE(reg->objsReady);
    FormObj* payeeObj = FormMgrGetObj(reg->formMgr.get(), kRegFieldPayee);
    ASSERT_TRUE(payeeObj && payeeObj->viewer());
    auto* payee = qobject_cast<QLineEdit*>(payeeObj->viewer());
    ASSERT_TRUE(payee);
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClicks(payee, QStringLiteral("Nobody"));
    // The add question is declined: the key must not be handled again and ask without end.
    QTest::keyClick(payee, Qt::Key_Tab);
    EXPECT_EQ(alerts.shown.size(), 1);
    ASSERT_TRUE(FormMgrGetCurObj(reg->formMgr.get()));
    EXPECT_EQ(FormMgrGetCurObj(reg->formMgr.get())->objID(), kRegFieldPayee);
    EXPECT_EQ(reg->txList->count, 3u);
}

namespace {

// The text field of an edit object of the register's row.
QLineEdit* fieldEdit(RegObj* reg, int16_t field) {
    FormObj* object = reg ? FormMgrGetObj(reg->formMgr.get(), field) : nullptr;
    if (!object || !object->viewer())
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(object->viewer()))
        return edit;
    return object->viewer()->findChild<QLineEdit*>();
}

int16_t currentField(RegObj* reg) {
    FormObj* current = reg ? FormMgrGetCurObj(reg->formMgr.get()) : nullptr;
    return current ? current->objID() : int16_t(0);
}

// Types text into the widget that has the keyboard focus, then Tab.
void typeAndTab(const QString& text) {
    if (!text.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

} // namespace

TEST_F(RegWindowsTest, ACheckAndADepositTypedWithRealKeysAreRecordedWithReturn) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    ASSERT_TRUE(reg->objsReady);
    ASSERT_TRUE(reg->atEndTx);

    // A check: date, number, payee (a vendor of the company), payment, the expense account and a memo.
    QLineEdit* date = fieldEdit(reg, kRegFieldDate);
    ASSERT_TRUE(date);
    // The register opens with the keyboard in the blank line's date.
    EXPECT_EQ(currentField(reg), kRegFieldDate);
    QTest::mouseClick(date, Qt::LeftButton);
    date->selectAll();
    typeAndTab(QStringLiteral("04/15/2024"));
    EXPECT_EQ(currentField(reg), kRegFieldNumber);
    fieldEdit(reg, kRegFieldNumber)->selectAll();
    typeAndTab(QStringLiteral("1002"));
    EXPECT_EQ(currentField(reg), kRegFieldPayee);
    typeAndTab(QStringLiteral("N3"));
    EXPECT_EQ(currentField(reg), kRegFieldAmountRightA);
    // Amounts are typed where they show, at the column's right; text at its left.
    ASSERT_TRUE(fieldEdit(reg, kRegFieldAmountRightA));
    EXPECT_TRUE(fieldEdit(reg, kRegFieldAmountRightA)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(fieldEdit(reg, kRegFieldNumber)->alignment() & Qt::AlignLeft);
    typeAndTab(QStringLiteral("45.99"));
    while (currentField(reg) != kRegFieldAccount && currentField(reg) != 0 &&
           currentField(reg) != kRegFieldMemo)
        typeAndTab(QString());
    ASSERT_EQ(currentField(reg), kRegFieldAccount);
    typeAndTab(QStringLiteral("A5"));
    ASSERT_EQ(currentField(reg), kRegFieldMemo);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Printer paper"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    ASSERT_EQ(reg->txList->count, 4u);
    // The window moves on to a fresh blank line, with the keyboard in its date.
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_EQ(currentField(reg), kRegFieldDate);
    EXPECT_EQ(RegDataOf(form)->endingBal, Money(7525 - 4599));

    // A deposit of 20 from the income account, typed the same way.
    QApplication::processEvents();
    date = fieldEdit(reg, kRegFieldDate);
    ASSERT_TRUE(date);
    QTest::mouseClick(date, Qt::LeftButton);
    date->selectAll();
    typeAndTab(QStringLiteral("04/16/2024"));
    fieldEdit(reg, kRegFieldNumber)->selectAll();
    typeAndTab(QString());
    typeAndTab(QStringLiteral("N1"));
    typeAndTab(QString()); // no payment
    while (currentField(reg) != kRegFieldAmountLeftA && currentField(reg) != 0 &&
           currentField(reg) != kRegFieldMemo)
        typeAndTab(QString());
    ASSERT_EQ(currentField(reg), kRegFieldAmountLeftA);
    typeAndTab(QStringLiteral("20"));
    ASSERT_EQ(currentField(reg), kRegFieldAccount);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    ASSERT_EQ(reg->txList->count, 5u);
    EXPECT_EQ(RegDataOf(form)->endingBal, Money(7525 - 4599 + 2000));

    // Another connection reads both as stored: the check's two lines, the deposit's two.
    auto fresh = freshConnection();
    struct Expected {
        int64_t bank, other;
        int16_t accnt, name;
        QString number, memo;
    };
    const std::vector<Expected> expected = {
        {-4599, 4599, 5, 3, QStringLiteral("1002"), QStringLiteral("Printer paper")},
        {2000, -2000, 3, 1, QString(), QString()}};
    std::vector<TransType> found;
    for (store::ObjectPtr master :
         fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
        TransType t;
        if (ReadTrans(*fresh, uint32_t(master->value(u"recNum").toInt()), t, false) == 1 &&
            (t.date == DateType(15, 4, 124) || t.date == DateType(16, 4, 124)))
            found.push_back(t);
    }
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
              [](const TransType& a, const TransType& b) { return a.date < b.date; });
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TransType& t = found[i];
        ASSERT_EQ(t.lastTarg, 1);
        EXPECT_EQ(t.targs[0].accnt, 1);
        EXPECT_EQ(t.targs[0].amount, Money(expected[i].bank));
        EXPECT_EQ(t.targs[0].name, expected[i].name);
        EXPECT_EQ(t.targs[1].accnt, expected[i].accnt);
        EXPECT_EQ(t.targs[1].amount, Money(expected[i].other));
        if (!expected[i].number.isEmpty()) {
            EXPECT_EQ(t.targs[0].document, expected[i].number);
        }
        if (!expected[i].memo.isEmpty()) {
            EXPECT_EQ(t.targs[0].memo, expected[i].memo);
        }
    }
}

TEST_F(RegWindowsTest, ReturnInAnUnknownNameAsksOnceAndRecordsNothing) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    QLineEdit* payee = fieldEdit(reg, kRegFieldPayee);
    ASSERT_TRUE(payee);
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClicks(payee, QStringLiteral("Nobody"));
    // The add question is declined.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(currentField(reg), kRegFieldPayee);
    EXPECT_EQ(reg->txList->count, 3u);
}

TEST_F(RegWindowsTest, TheNotepadOpensForTheLinesNameAndCommandsWithoutTheirWindowsAreOff) {
    put(3, DateType(5, 4, 124), {{1, -3000, 3}, {5, 3000}});
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    std::vector<int32_t> opened;
    SetNotepadOpener([&opened](TFWindowRef, int32_t name) { opened.push_back(name); });
    // The blank line has no name yet: nothing opens.
    RegFormProc(form, kFMMenuCommand, nullptr, 0, 119, 0, 0);
    EXPECT_TRUE(opened.empty());
    GotoRegLine(reg, 0, false);
    TFAction::processAllPending();
    ASSERT_FALSE(reg->atEndTx);
    RegFormProc(form, kFMMenuCommand, nullptr, 0, 119, 0, 0);
    EXPECT_EQ(opened, (std::vector<int32_t>{3}));
    SetNotepadOpener({});

    for (int32_t tag : {120, 209, 345}) {
        FormMenuItem item;
        item.tag = tag;
        EXPECT_EQ(RegFormProc(form, kFMValidateMenuItem, nullptr, 0, FormWord(&item), 0, 0), 0) << tag;
    }
}

TEST_F(RegWindowsTest, ScreenshotOfATypedCheckWithItsSplitAreaOpen) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    window->resize(740, 440);
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    QLineEdit* date = fieldEdit(reg, kRegFieldDate);
    ASSERT_TRUE(date);
    QTest::mouseClick(date, Qt::LeftButton);
    date->selectAll();
    typeAndTab(QStringLiteral("04/15/2024"));
    fieldEdit(reg, kRegFieldNumber)->selectAll();
    typeAndTab(QStringLiteral("1002"));
    typeAndTab(QStringLiteral("N3"));
    typeAndTab(QStringLiteral("45.99"));
    // The Splits button opens the area under the line being typed.
    FormObj* splits = FormWinGetObj(form, kRegObjSplits);
    ASSERT_TRUE(splits);
    auto* button = qobject_cast<QWidget*>(splits->viewer());
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(reg->splitsOn);
    EXPECT_TRUE(FormMgrValidObjID(reg->formMgr.get(), kRegSplitTableID));
    // The amount typed before the area opened stays with the line, and the split line balances it.
    const TransType& t = *RegObjGetTEdit(reg)->newT;
    EXPECT_EQ(t.targs[0].amount, Money(-4599));
    ASSERT_GE(t.lastTarg, 1);
    EXPECT_EQ(t.targs[1].amount, Money(4599));
    // The taller row brings the scroll bar, and the balance column moves whole beside it with the
    // line's fields.
    ASSERT_TRUE(reg->listObj->sbVisible);
    const double barLeft = reg->listObj->hVScroll->frame().left();
    EXPECT_LE(reg->listRect.left() + RegObjGetFieldRect(reg, kRegFieldBalance).right(), barLeft);
    for (const RegObj::FieldSlot& slot : reg->fieldSlots) {
        FormObj* object = slot.hasObj ? FormMgrGetObj(reg->formMgr.get(), slot.fieldID) : nullptr;
        if (object && !object->isHidden()) {
            EXPECT_LE(object->rect().right(), barLeft) << slot.fieldID;
        }
    }
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("register-window-split.png"));
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

namespace {

// The stored amount of the bank line of the transaction dated `date` (empty when none).
auto storedBankAmount(store::TFCoreDataAccess& connection, DateType date)
    -> decltype(TransType().targs[0].amount) {
    for (store::ObjectPtr master :
         connection.managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
        TransType t;
        if (ReadTrans(connection, uint32_t(master->value(u"recNum").toInt()), t, false) == 1 &&
            t.date == date)
            for (int16_t i = 0; i <= t.lastTarg; ++i)
                if (t.targs[size_t(i)].accnt == 1)
                    return t.targs[size_t(i)].amount;
    }
    return {};
}

QString storedBankMemo(store::TFCoreDataAccess& connection, DateType date) {
    for (store::ObjectPtr master :
         connection.managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
        TransType t;
        if (ReadTrans(connection, uint32_t(master->value(u"recNum").toInt()), t, false) == 1 &&
            t.date == date)
            for (int16_t i = 0; i <= t.lastTarg; ++i)
                if (t.targs[size_t(i)].accnt == 1)
                    return t.targs[size_t(i)].memo;
    }
    return {};
}

} // namespace

TEST_F(RegWindowsTest, TheWindowsSaveOnAStoredLineRecordsOnceAndTheSecondPassDoesNotSave) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    // The check of 30 becomes 45.
    GotoRegLine(reg, 1, false);
    TFAction::processAllPending();
    ASSERT_FALSE(reg->atEndTx);
    int16_t line = 0;
    TEditType* edit = RegObjGetTEdit(reg, &line);
    ASSERT_TRUE(edit && edit->newT);
    edit->newT->targs[size_t(line)].amount = Money(-4500);
    edit->newT->targs[size_t(1 - line)].amount = Money(4500);
    const int64_t headers = count(QStringLiteral("masters"));

    // The window's save records the line and answers 1 (it was a stored line): the manager's second pass
    // asks the window, which answers "do not save", and the save ends there.
    EXPECT_TRUE(FormMgrSaveNClose(form->formMgr.get(), kFormSaveMsgGroup, kFormSave, kFormKeepOpen, false, 0,
                                  0, 0, 0));
    QApplication::processEvents();
    TFAction::processAllPending();
    EXPECT_TRUE(alerts.shown.isEmpty())
        << alerts.shown.value(0).informativeText.toStdString() << alerts.shown.value(0).message.toStdString();
    EXPECT_EQ(count(QStringLiteral("masters")), headers);
    auto fresh = freshConnection();
    EXPECT_EQ(storedBankAmount(*fresh, DateType(5, 4, 124)), Money(-4500));
    EXPECT_EQ(storedBankAmount(*fresh, DateType(9, 4, 124)), Money(525));
    // One line on, not walked down to the blank line by further saves.
    EXPECT_EQ(reg->curItem, 2);
    EXPECT_FALSE(reg->atEndTx);
    EXPECT_EQ(RegDataOf(form)->endingBal, Money(7525 - 1500));
}

TEST_F(RegWindowsTest, RecordAndRestoreClickedWithTheMouseActOnTheFieldBeingTyped) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    auto button = [&](int16_t id) {
        FormObj* object = FormWinGetObj(form, id);
        QWidget* widget = object ? qobject_cast<QWidget*>(object->viewer()) : nullptr;
        EXPECT_TRUE(widget) << id;
        return widget;
    };
    // The amount is left with Tab (the buttons come on with the first stored change), then the memo is
    // being typed when the button is clicked.
    auto typeAmountThenMemo = [&](int16_t field, const QString& amountText, const QString& memoText) {
        QLineEdit* amount = fieldEdit(reg, field);
        ASSERT_TRUE(amount);
        QTest::mouseClick(amount, Qt::LeftButton);
        amount->selectAll();
        typeAndTab(amountText);
        while (currentField(reg) != kRegFieldMemo && currentField(reg) != 0)
            typeAndTab(QString());
        ASSERT_EQ(currentField(reg), kRegFieldMemo);
        QTest::keyClicks(QApplication::focusWidget(), memoText);
    };
    // The check of 30 is typed as 45 and Record is clicked while the memo field has the focus.
    GotoRegLine(reg, 1, false);
    TFAction::processAllPending();
    QApplication::processEvents();
    typeAmountThenMemo(kRegFieldAmountRightA, QStringLiteral("45.00"), QStringLiteral("Toner"));
    if (HasFatalFailure())
        return;
    QWidget* record = button(kRegObjRecord);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isEnabled());
    QTest::mouseClick(record, Qt::LeftButton);
    QApplication::processEvents();
    TFAction::processAllPending();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    auto fresh = freshConnection();
    EXPECT_EQ(storedBankAmount(*fresh, DateType(5, 4, 124)), Money(-4500));
    EXPECT_EQ(storedBankMemo(*fresh, DateType(5, 4, 124)), QStringLiteral("Toner"));
    EXPECT_EQ(RegDataOf(form)->endingBal, Money(7525 - 1500));
    // Recorded, the register moved to the next line and the buttons are off.
    EXPECT_EQ(reg->curItem, 2);
    EXPECT_FALSE(record->isEnabled());

    // The deposit of 5.25 is typed as 9 and Restore is clicked: the line shows its stored amount again.
    typeAmountThenMemo(kRegFieldAmountLeftA, QStringLiteral("9"), QStringLiteral("Refund"));
    if (HasFatalFailure())
        return;
    QWidget* restore = button(kRegObjRestore);
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    QApplication::processEvents();
    TFAction::processAllPending();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    int16_t line = 0;
    TEditType* edit = RegObjGetTEdit(reg, &line);
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[size_t(line)].amount, Money(525));
    EXPECT_TRUE(edit->newT->targs[size_t(line)].memo.isEmpty());
    EXPECT_FALSE(TEditHasChanged(*edit));
    QLineEdit* amount = fieldEdit(reg, kRegFieldAmountLeftA);
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), QStringLiteral("5.25"));
    EXPECT_EQ(storedBankAmount(*freshConnection(), DateType(9, 4, 124)), Money(525));
    EXPECT_TRUE(storedBankMemo(*freshConnection(), DateType(9, 4, 124)).isEmpty());
    // Nothing moved: the register is still on the deposit.
    EXPECT_EQ(reg->curItem, 2);
}

TEST_F(RegWindowsTest, ARecordClickThatFailsGivesTheFieldItsSelectionBack) {
    fillChecking();
    FormWinType* form = RegAccnt(1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(show(form));
    RegObj* reg = gridOf(form);
    ASSERT_TRUE(reg);
    QApplication::processEvents();
    ASSERT_TRUE(reg->atEndTx);
    QLineEdit* date = fieldEdit(reg, kRegFieldDate);
    ASSERT_TRUE(date);
    QTest::mouseClick(date, Qt::LeftButton);
    date->selectAll();
    typeAndTab(QStringLiteral("04/15/2024"));
    fieldEdit(reg, kRegFieldNumber)->selectAll();
    typeAndTab(QStringLiteral("1002"));
    typeAndTab(QStringLiteral("N3"));
    typeAndTab(QStringLiteral("12.50"));
    while (currentField(reg) != kRegFieldAccount && currentField(reg) != 0)
        typeAndTab(QString());
    ASSERT_EQ(currentField(reg), kRegFieldAccount);
    typeAndTab(QStringLiteral("A5"));
    ASSERT_EQ(currentField(reg), kRegFieldMemo);
    auto* memo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(memo);
    QTest::keyClicks(memo, QStringLiteral("Stamps"));
    memo->setSelection(1, 3);

    // The file refuses the new transaction: Record fails, the memo keeps the focus and its selection.
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    FormObj* record = FormWinGetObj(form, kRegObjRecord);
    ASSERT_TRUE(record && record->isEnabled());
    QTest::mouseClick(qobject_cast<QWidget*>(record->viewer()), Qt::LeftButton);
    QApplication::processEvents();
    TFAction::processAllPending();
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(reg->txList->count, 3u);
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_EQ(currentField(reg), kRegFieldMemo);
    memo = fieldEdit(reg, kRegFieldMemo);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text(), QStringLiteral("Stamps"));
    EXPECT_EQ(memo->selectionStart(), 1);
    EXPECT_EQ(memo->selectedText(), QStringLiteral("tam"));
    EXPECT_TRUE(record->isEnabled());

    // The refusal was told; clicked again once the file takes it, the check is recorded once, with its memo.
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
    QTest::mouseClick(qobject_cast<QWidget*>(record->viewer()), Qt::LeftButton);
    QApplication::processEvents();
    TFAction::processAllPending();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(reg->txList->count, 4u);
    EXPECT_EQ(count(QStringLiteral("masters")), 4);
    EXPECT_EQ(storedBankMemo(*freshConnection(), DateType(15, 4, 124)), QStringLiteral("Stamps"));
}
