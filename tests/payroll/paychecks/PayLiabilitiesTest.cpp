// Pay Liabilities in a company made by the program: the rows the paychecks' liability lines make, the rules
// of the marks and amounts, the liability checks by agency, and the window from Employees > Pay Payroll
// Liabilities… checked against the store with sqlite3.

#include "../PayRunFixture.h"

#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/TextSubst.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "purchases/PurchaseForm.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/LineFields.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

namespace paytest {
namespace {

struct Line {
    int16_t item = 0;
    int16_t accnt = 0;
    int64_t cents = 0;
    bool major = false, minor = false;
};

class PayLiabilitiesTest : public PayRunTest {
protected:
    void SetUp() override {
        PayRunTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        irs = vendor("Internal Revenue");
        city = vendor("City Treasurer");
        fund = vendor("Acme Pension Fund");
        for (int16_t item : {withholding, medicareCo, medicareEe})
            agency(item, irs);
        localTax = addItem("City Tax", kPayKindDeduction, 0, 0, liability, [this](PayItemType& p) {
            p.isLocalTax = true;
            p.taxAuthority = city;
        });
        pension = addItem("Pension", kPayKindCoContrib, 0, expense, liability,
                          [this](PayItemType& p) { p.taxAuthority = fund; });
    }
    void TearDown() override {
        PayLiabFaultsForTests() = {};
        if (FormWinType* w = PayLiabWindow())
            FormWinAbort(w);
        programtest::turn();
        PayRunTest::TearDown();
    }
    int16_t vendor(const char* name) {
        Name n(kNameVendor);
        n.name = QString::fromLatin1(name);
        n.addr[0] = n.name;
        return write(gpNameList(), 2, n);
    }
    void agency(int16_t item, int16_t vendor) {
        PayItemType p = *gpPayItemList()->Entry(item);
        p.taxAuthority = vendor;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_EQ(EdListWriteElement(c.get(), gpPayItemList(), 0, item, p), item);
        ASSERT_TRUE(c->endTransaction(true));
        programtest::turn();
    }
    void deleteTrans(uint32_t master) {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        TEditType edit;
        edit.connection = other;
        ASSERT_TRUE(FillTEditBuffer(*other, master, edit, 1, false));
        ASSERT_TRUE(DeleteTrans(*other, edit, true, nullptr));
        programtest::turn();
    }
    // The liability account's balance in the file, in cents.
    int64_t liabilityBalance() {
        return qRound64(
            sqlite(QStringLiteral("SELECT TOTAL(t.ZAMOUNT) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = "
                                  "t.ZACCNTMO WHERE a.ZRECNUM = %1;")
                       .arg(liability))
                .toDouble() *
            100);
    }
    // A paycheck of Robin's; the bank line balances it.
    uint32_t paycheck(DateType date, const std::vector<Line>& lines) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(int32_t(lines.size())));
        int64_t total = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = lines[k].accnt;
            l.amount = Money(lines[k].cents);
            l.payItem = lines[k].item;
            l.hasPayItem = true;
            l.majorPayItem = lines[k].major;
            l.minorPayItem = lines[k].minor;
            l.name = robin;
            total += lines[k].cents;
        }
        t.targs[0].accnt = bank;
        t.targs[0].amount = Money(-total);
        t.targs[0].name = robin;
        t.numAccntTargs = uint16_t(lines.size());
        EXPECT_TRUE(store::BeginTransaction(*c));
        const int32_t master = RecordTrans(*c, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*c, master > 0));
        programtest::turn();
        return master > 0 ? uint32_t(master) : 0;
    }
    uint32_t novemberPaycheck() {
        return paycheck(DateType(15, 11, 126), {{salary, expense, 100000},
                                                {withholding, liability, -10000},
                                                {medicareEe, liability, -1450},
                                                {medicareCo, expense, 1450, true},
                                                {medicareCo, liability, -1450, false, true},
                                                {localTax, liability, -500},
                                                {pension, expense, 3000, true},
                                                {pension, liability, -3000, false, true}});
    }
    static const PayLiabItem* rowOf(const PayLiab& l, int16_t item) {
        for (const PayLiabItem& r : l.rows)
            if (r.payItem == item)
                return &r;
        return nullptr;
    }
    static size_t indexOf(const PayLiab& l, int16_t item) {
        for (size_t k = 0; k < l.rows.size(); ++k)
            if (l.rows[k].payItem == item)
                return k;
        return l.rows.size();
    }
    int checks() {
        return sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 21;"))
            .toInt();
    }
    QStringList alertTexts() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.informativeText;
        alerts.shown.clear();
        return out;
    }
    static QString warning(int16_t index) { return GetIndNSString(10200, uint16_t(index)); }

    int16_t irs = 0, city = 0, fund = 0, localTax = 0, pension = 0;
};

// The rows of November's liabilities through the end of November; the company share is counted by its
// liability line only.
TEST_F(PayLiabilitiesTest, TheRowsAreTheLiabilityLinesDueByItem) {
    ASSERT_GT(novemberPaycheck(), 0u);
    ASSERT_GT(paycheck(DateType(5, 12, 126), {{salary, expense, 50000}, {withholding, liability, -7000}}),
              0u);
    std::unique_ptr<PayLiab> l = PayLiabNew();
    EXPECT_EQ(l->thruDate, DateType(31, 12, 126)) << "this month's paychecks are due";
    l->thruDate = DateType(30, 11, 126);
    PayLiabInitList(*l);
    ASSERT_EQ(l->rows.size(), 5u);
    EXPECT_EQ(Cents(rowOf(*l, withholding)->amtDue), 10000) << "December's paycheck is after the date";
    EXPECT_EQ(Cents(rowOf(*l, medicareCo)->amtDue), 1450);
    EXPECT_EQ(Cents(rowOf(*l, pension)->amtDue), 3000);
    EXPECT_EQ(rowOf(*l, localTax)->vendor, city);
    EXPECT_EQ(rowOf(*l, salary), nullptr);
    EXPECT_EQ(Cents(l->totAmtDue), 10000 + 1450 + 1450 + 500 + 3000);
    // In item name order; by agency the names of the agencies, then the items.
    QStringList names;
    for (const PayLiabItem& r : l->rows)
        names << CPayItem(r.payItem).GetName();
    EXPECT_EQ(names, (QStringList{"City Tax", "Federal Withholding", "Medicare Company", "Medicare Employee",
                                  "Pension"}));
    // The lines are read by the fields the rows declare: a field left unread would change a row.
    for (int check : {1, 2}) {
        LineFieldsCheck() = check;
        std::unique_ptr<PayLiab> read = PayLiabNew();
        read->thruDate = l->thruDate;
        PayLiabInitList(*read);
        LineFieldsCheck() = 0;
        ASSERT_EQ(read->rows.size(), l->rows.size()) << check;
        for (size_t k = 0; k < l->rows.size(); ++k) {
            const PayLiabItem &a = read->rows[k], &b = l->rows[k];
            EXPECT_EQ(std::tuple(a.payItem, a.vendor, Cents(a.amtDue), a.transRecNum, a.accnt, a.view),
                      std::tuple(b.payItem, b.vendor, Cents(b.amtDue), b.transRecNum, b.accnt, b.view))
                << check << " row " << k;
        }
    }
    PayLiabSort(*l, kPayLiabByVendor);
    EXPECT_EQ(l->rows.front().vendor, fund);
    EXPECT_EQ(l->rows[1].vendor, city);
    EXPECT_EQ(l->rows.back().payItem, medicareEe) << "the agency's items by name";
    PayLiabSort(*l, kPayLiabByAmount);
    EXPECT_EQ(l->rows.front().payItem, withholding);
}

TEST_F(PayLiabilitiesTest, TheMarksAndAmountsToPay) {
    ASSERT_GT(novemberPaycheck(), 0u);
    std::unique_ptr<PayLiab> l = PayLiabNew();
    PayLiabInitList(*l);
    // Checking the employee's Medicare checks the company's share; unchecking either unchecks both.
    PayLiabClick(*l, indexOf(*l, medicareEe), nullptr);
    EXPECT_TRUE(rowOf(*l, medicareEe)->paid && rowOf(*l, medicareCo)->paid);
    EXPECT_EQ(Cents(rowOf(*l, medicareCo)->amtPaid), 1450);
    EXPECT_FALSE(rowOf(*l, withholding)->paid) << "another liability";
    EXPECT_EQ(PayLiabButtonTitle(*l), GetIndNSString(10170, 2));
    PayLiabClick(*l, indexOf(*l, medicareCo), nullptr);
    EXPECT_FALSE(rowOf(*l, medicareEe)->paid || rowOf(*l, medicareCo)->paid);
    EXPECT_EQ(PayLiabButtonTitle(*l), GetIndNSString(10170, 1));
    // A share already checked (by a typed part) keeps its amount when the other share is checked.
    PayLiabSetAmount(*l, indexOf(*l, medicareCo), Money(500));
    PayLiabClick(*l, indexOf(*l, medicareEe), nullptr);
    EXPECT_EQ(Cents(rowOf(*l, medicareCo)->amtPaid), 500);
    EXPECT_EQ(Cents(rowOf(*l, medicareEe)->amtPaid), 1450);
    PayLiabPayAll(*l, nullptr); // clears the selections
    EXPECT_EQ(Cents(l->totAmtPaid), 0);

    // A typed amount checks the row, zero unchecks it.
    PayLiabSetAmount(*l, indexOf(*l, withholding), Money(4000));
    EXPECT_TRUE(rowOf(*l, withholding)->paid);
    EXPECT_EQ(Cents(l->totAmtPaid), 4000);
    PayLiabSetAmount(*l, indexOf(*l, withholding), Money(0));
    EXPECT_FALSE(rowOf(*l, withholding)->paid);

    struct Case {
        int64_t typed, due;
        int16_t refusal;
    };
    for (const Case& c :
         {Case{5000, 10000, 0}, Case{10000, 10000, 0}, Case{0, 10000, 0}, Case{-1, 10000, 162},
          Case{10001, 10000, 163}, Case{100, -500, 161}, Case{0, -500, 0}})
        EXPECT_EQ(PayLiabAmountRefusal(Money(c.typed), Money(c.due)), c.refusal)
            << c.typed << " of " << c.due;

    // Pay All checks every row; with a row without agency it changes nothing and says so.
    PayLiabPayAll(*l, nullptr);
    EXPECT_EQ(Cents(l->totAmtPaid), Cents(l->totAmtDue));
    PayLiabPayAll(*l, nullptr);
    EXPECT_EQ(Cents(l->totAmtPaid), 0);
    agency(pension, 0);
    PayLiabInitList(*l);
    PayLiabPayAll(*l, nullptr);
    EXPECT_EQ(Cents(l->totAmtPaid), 0);
    EXPECT_EQ(alertTexts(), QStringList{warning(213)});
    // Checking a row without agency asks to edit the item (No here) and leaves it unchecked.
    alerts.answer(0);
    EXPECT_EQ(PayLiabClick(*l, indexOf(*l, pension), nullptr), -1);
    EXPECT_FALSE(rowOf(*l, pension)->paid);
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();
}

// The live list filtered (40) or made again (41): the rows owing nothing or less than nothing go, the others
// stay in their order, and the totals follow.
TEST_F(PayLiabilitiesTest, AFilteredOrRegeneratedListDropsRowsOwingNothingOrLess) {
    ASSERT_GT(novemberPaycheck(), 0u);
    for (const int16_t message : {int16_t(kTxListMsgFiltered), int16_t(kTxListMsgRegen)}) {
        SCOPED_TRACE(message);
        std::unique_ptr<PayLiab> l = PayLiabNew();
        PayLiabInitList(*l);
        ASSERT_EQ(l->rows.size(), 5u);
        ASSERT_TRUE(l->liabList && l->liabList->notifyProc);
        l->rows[indexOf(*l, localTax)].amtDue = Money(-300);
        l->rows[indexOf(*l, pension)].amtDue = Money(0);
        std::vector<int16_t> kept;
        for (const PayLiabItem& r : l->rows)
            if (r.payItem != localTax && r.payItem != pension)
                kept.push_back(r.payItem);
        l->listChanged = false;
        l->liabList->notifyProc(*l->liabList, message, nullptr, 0);
        std::vector<int16_t> left;
        for (const PayLiabItem& r : l->rows)
            left.push_back(r.payItem);
        EXPECT_EQ(left, kept);
        EXPECT_EQ(Cents(l->totAmtDue), 10000 + 1450 + 1450);
        EXPECT_TRUE(l->listChanged);
    }
}

// With 99 rows a 100th payroll item adds none and warns once; later lines of more items stay silent.
TEST_F(PayLiabilitiesTest, NinetyNineRowsAtMost) {
    std::unique_ptr<PayLiab> l = PayLiabNew();
    std::vector<int16_t> items;
    for (int k = 0; k < 101; ++k)
        items.push_back(
            addItem(QStringLiteral("Dues %1").arg(k, 3, 10, QLatin1Char('0')).toLatin1().constData(),
                    kPayKindDeduction, 0, 0, liability));
    for (int16_t item : items) {
        Target t;
        t.payItem = item;
        t.amount = Money(-100);
        PayLiabAddLine(*l, t, 1);
    }
    EXPECT_EQ(l->rows.size(), 99u);
    EXPECT_EQ(alertTexts(), QStringList{warning(164)});
    // A line that takes a row to zero removes it; a removed line of an item without a row makes one due.
    Target first;
    first.payItem = items.front();
    first.amount = Money(100);
    PayLiabAddLine(*l, first, 1);
    EXPECT_EQ(l->rows.size(), 98u);
    PayLiabAddLine(*l, first, -1);
    EXPECT_EQ(l->rows.size(), 99u);
    EXPECT_EQ(Cents(rowOf(*l, items.front())->amtDue), 100) << "due again";
}

// Checks by agency in agency order, lines in item order, numbered one after another when not printed; a
// checked row with nothing to pay makes no check; what the checks paid leaves the rows.
TEST_F(PayLiabilitiesTest, OneCheckPerAgency) {
    ASSERT_GT(novemberPaycheck(), 0u);
    std::unique_ptr<PayLiab> l = PayLiabNew();
    l->bankAccnt = bank;
    l->printChecks = false;
    l->viewCheck = 1;
    PayLiabInitList(*l);
    PayLiabPayAll(*l, nullptr);
    PayLiabSetAmount(*l, indexOf(*l, localTax), Money(0));
    l->rows[indexOf(*l, localTax)].paid = true; // checked with nothing to pay
    uint32_t shown = 0;
    ASSERT_EQ(PayLiabCreateChecks(*l, nullptr, &shown), 0);
    programtest::turn();
    failShown();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT group_concat(n.ZNAME || ':' || t.ZDOCUMENT || ':' || t.ZAMOUNT, ' ') "
                              "FROM ZTARGS t JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE t.ZVIEW = 21 "
                              "AND t.ZISSOURCE = 1 ORDER BY t.ZRECNUM;")),
        QStringLiteral("Acme Pension Fund:1:-30 Internal Revenue:2:-129"));
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT group_concat(p.ZNAME, ',') FROM (SELECT t.ZPAYITEM AS item FROM "
                              "ZTARGS t WHERE t.ZVIEW = 21 AND t.ZISSOURCE = 0 ORDER BY t.ZRECNUM) x JOIN "
                              "ZPAYITEMS p ON p.ZRECNUM = x.item;")),
        QStringLiteral("Pension,Federal Withholding,Medicare Company,Medicare Employee"));
    ASSERT_EQ(l->rows.size(), 1u) << "the live list took away what was paid";
    EXPECT_EQ(l->rows.front().payItem, localTax);

    // Deleting the agency's check makes its liabilities due again.
    const uint32_t irsCheck =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK WHERE "
                              "t.ZVIEW = 21 ORDER BY m.ZRECNUM DESC LIMIT 1;"))
            .toUInt();
    ASSERT_GT(irsCheck, 0u);
    EXPECT_EQ(shown, irsCheck) << "with review on, the last check opens";
    deleteTrans(irsCheck);
    EXPECT_EQ(l->rows.size(), 4u);
    ASSERT_TRUE(rowOf(*l, withholding));
    EXPECT_EQ(Cents(rowOf(*l, withholding)->amtDue), 10000);
}

// One save is all or nothing: a failed recording of the second agency's check or a failed commit keeps no
// check, says which agency, and keeps the marks.
TEST_F(PayLiabilitiesTest, AFailureKeepsNoCheck) {
    ASSERT_GT(novemberPaycheck(), 0u);
    for (const PayLiabFaults faults : {PayLiabFaults{2, false}, PayLiabFaults{0, true}}) {
        std::unique_ptr<PayLiab> l = PayLiabNew();
        l->bankAccnt = bank;
        PayLiabInitList(*l);
        PayLiabPayAll(*l, nullptr);
        PayLiabFaultsForTests() = faults;
        EXPECT_EQ(PayLiabCreateChecks(*l, nullptr, nullptr), 2);
        PayLiabFaultsForTests() = {};
        programtest::turn();
        EXPECT_EQ(checks(), 0) << faults.failRecordAt;
        const QStringList shown = alertTexts();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().contains(faults.failCommit ? QStringLiteral("Internal Revenue")
                                                             : QStringLiteral("City Treasurer")))
            << shown.front().toStdString();
        EXPECT_EQ(l->rows.size(), 5u);
        EXPECT_EQ(Cents(l->totAmtPaid), Cents(l->totAmtDue)) << "the marks stay";
    }
}

TEST_F(PayLiabilitiesTest, AClosedCheckDateCreatesNothing) {
    ASSERT_GT(novemberPaycheck(), 0u);
    struct Refusing : ClosingDatePasswordPrompter {
        bool askClosingDatePassword(const ClosingDatePasswordRequest&,
                                    const std::function<bool(const QString&)>&) override {
            return false;
        }
    } prompter;
    UsersMgr& users = UsersMgr::sharedInstance();
    ASSERT_TRUE(users.setClosingDate(QDate(2026, 12, 31), QStringLiteral("closing")));
    users.setPasswordPrompter(&prompter);
    std::unique_ptr<PayLiab> l = PayLiabNew();
    l->bankAccnt = bank;
    PayLiabInitList(*l);
    PayLiabPayAll(*l, nullptr);
    EXPECT_EQ(PayLiabCreateChecks(*l, nullptr, nullptr), 2);
    users.setPasswordPrompter(nullptr);
    EXPECT_EQ(checks(), 0);
    alerts.shown.clear();
}

// In the window each new check date inside the closed period is asked of the closing-date password: an
// open date first does not let a later closed one through, and a refusal is asked again at the save.
TEST_F(PayLiabilitiesTest, EachNewClosedCheckDateInTheWindowAsksForThePassword) {
    ASSERT_GT(novemberPaycheck(), 0u);
    struct Refusing : ClosingDatePasswordPrompter {
        int asked = 0;
        bool askClosingDatePassword(const ClosingDatePasswordRequest&,
                                    const std::function<bool(const QString&)>&) override {
            ++asked;
            return false;
        }
    } prompter;
    UsersMgr& users = UsersMgr::sharedInstance();
    ASSERT_TRUE(users.setClosingDate(QDate(2026, 11, 30), QStringLiteral("closing")));
    users.setPasswordPrompter(&prompter);
    QAction* command = walk::menuAction(main(), QStringLiteral("payLiabilities:"));
    ASSERT_TRUE(command);
    command->trigger();
    programtest::turn();
    FormWinType* form = PayLiabWindow();
    ASSERT_TRUE(form);
    char text[32];
    type(form, kPayLiabThruObj, QString::fromLatin1(DateToString(text, DateType(30, 11, 126))));
    type(form, kPayLiabCheckDateObj, QString::fromLatin1(DateToString(text, DateType(20, 12, 126))));
    programtest::turn();
    EXPECT_EQ(prompter.asked, 0) << "December is open";
    type(form, kPayLiabCheckDateObj, QString::fromLatin1(DateToString(text, DateType(20, 11, 126))));
    programtest::turn();
    EXPECT_EQ(prompter.asked, 1) << "November 20 is closed";
    press(form, kPayLiabPayAllObj);
    ASSERT_EQ(Cents(PayLiabCurrent()->totAmtPaid), Cents(PayLiabCurrent()->totAmtDue));
    press(form, 51);
    programtest::turn();
    EXPECT_EQ(prompter.asked, 2) << "refused once, asked again at the save";
    EXPECT_EQ(checks(), 0);
    EXPECT_TRUE(PayLiabWindow()) << "nothing saved, the window stays";
    users.setPasswordPrompter(nullptr);
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
    alerts.shown.clear();
}

// A key typed in the amount of a row without agency asks to edit its item, and of a row owing less than
// nothing warns; either row takes no key, while Tab passes. Command 142 opens the liabilities register.
TEST_F(PayLiabilitiesTest, KeysInRowsAndTheRegisterCommand) {
    ASSERT_GT(novemberPaycheck(), 0u);
    agency(pension, 0);
    QAction* command = walk::menuAction(main(), QStringLiteral("payLiabilities:"));
    ASSERT_TRUE(command);
    command->trigger();
    programtest::turn();
    FormWinType* form = PayLiabWindow();
    ASSERT_TRUE(form);
    PayLiab& l = *PayLiabCurrent();
    // A row owing less than nothing lasts only until the list is read again (a refund noticed while the
    // window is open): it is set here.
    ASSERT_TRUE(rowOf(l, localTax));
    const_cast<PayLiabItem*>(rowOf(l, localTax))->amtDue = Money(-300);
    PeloraTable* grid = gridOf(form, kPayLiabGridObj);
    ASSERT_TRUE(grid);
    const auto keyIn = [&](int16_t item, Qt::Key key) -> QString {
        EXPECT_TRUE(grid->selectRow(int32_t(indexOf(l, item)), true, kPayLiabAmtCol));
        programtest::turn();
        FormObj* editor = TableGetObj(grid, kPayLiabAmtCol);
        QLineEdit* line = editor ? testsupport::LineEditOf(editor) : nullptr;
        if (!line)
            return QStringLiteral("no editor");
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, key);
        programtest::turn();
        return line->text();
    };
    struct Case {
        int16_t item;
        int16_t warning; // 0: no alert
    };
    for (const Case& c : {Case{pension, 150}, Case{localTax, 161}}) {
        SCOPED_TRACE(CPayItem(c.item).GetName().toStdString());
        alerts.answer(0); // No: the payroll item editor stays closed
        const QString before = keyIn(c.item, Qt::Key_Tab);
        EXPECT_TRUE(alerts.shown.isEmpty()) << "Tab leaves the cell";
        EXPECT_NE(keyIn(c.item, Qt::Key_5), before + QLatin1Char('5'));
        ASSERT_EQ(alerts.shown.size(), 1);
        const AlertRequest& said = alerts.shown.front();
        EXPECT_EQ(said.informativeText.isEmpty() ? said.message : said.informativeText,
                  c.warning == 150 ? ParamString(warning(150), "Pension") : warning(c.warning));
        alerts.shown.clear();
        alerts.responses.clear();
        EXPECT_FALSE(rowOf(l, c.item)->paid);
    }
    EXPECT_EQ(keyIn(withholding, Qt::Key_7), QStringLiteral("7")) << "a row with agency takes the key";
    failShown();
    // A key the grid gets with no cell open in the row has the same checks (it crashed the grid before).
    ASSERT_TRUE(grid->selectRow(int32_t(indexOf(l, pension)), false, -1));
    programtest::turn();
    ASSERT_LT(grid->focusedField, 0) << "no cell open";
    alerts.answer(0);
    EXPECT_TRUE(TableKeyDown(grid, uint16_t('5'), 0)) << "taken and refused";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().informativeText.isEmpty() ? alerts.shown.front().message
                                                             : alerts.shown.front().informativeText,
              ParamString(warning(150), "Pension"));
    alerts.shown.clear();
    alerts.responses.clear();

    EXPECT_TRUE(FormMgrValidateUserInterfaceItem(FormWinGetMgr(form), FormMenuItem{142, nullptr}));
    EXPECT_FALSE(FormMgrValidateUserInterfaceItem(FormWinGetMgr(form), FormMenuItem{143, nullptr}));
    ASSERT_EQ(l.liabAccnt, liability);
    EXPECT_FALSE(RegAccntIsOpen(liability));
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 142, true));
    programtest::turn();
    EXPECT_TRUE(RegAccntIsOpen(liability)) << "the payroll liabilities register";
}

// Employees > Pay Payroll Liabilities…: a click on a mark, an amount typed, OK; the checks in the store
// and the liability account's balance lowered by what they paid; the saved desktop opens it again.
TEST_F(PayLiabilitiesTest, TheWindowPaysByClicksAndTyping) {
    ASSERT_GT(novemberPaycheck(), 0u);
    QAction* command = walk::menuAction(main(), QStringLiteral("payLiabilities:"));
    ASSERT_TRUE(command && command->isEnabled()) << "Employees > Pay Payroll Liabilities...";
    EXPECT_EQ(command->text(), QStringLiteral("Pay Payroll Liabilities…"));
    command->trigger();
    programtest::turn();
    FormWinType* form = PayLiabWindow();
    ASSERT_TRUE(form);
    PayLiab& l = *PayLiabCurrent();
    ASSERT_EQ(l.rows.size(), 5u);
    for (const int16_t id : {int16_t(30564), kPayLiabBalanceObj, int16_t(30565)})
        EXPECT_FALSE(FormWinGetObj(form, id)->isHidden()) << id << ": the balance line, once worked out";
    PeloraTable* grid = gridOf(form, kPayLiabGridObj);
    ASSERT_TRUE(grid);
    // The mark of the employee's Medicare, then 60.00 of the withholding.
    const auto clickMark = [&](int32_t row) {
        std::optional<QPointF> at;
        for (double y = grid->bodyRect.top() + 1; !at && y < grid->bodyRect.bottom(); y += 2)
            for (double x = grid->bodyRect.left() + 1; !at && x < grid->bodyRect.right(); x += 2)
                if (TablePoint2Column(grid, {x, y}) == kPayLiabPaidCol &&
                    ListPointToItem(*grid, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(grid, &click));
        programtest::turn();
    };
    clickMark(int32_t(indexOf(l, medicareEe)));
    EXPECT_TRUE(rowOf(l, medicareEe)->paid && rowOf(l, medicareCo)->paid);
    // An earlier date with marks set: the warning, then October's liabilities (none).
    char text[32];
    type(form, kPayLiabThruObj, QString::fromLatin1(DateToString(text, DateType(31, 10, 126))));
    programtest::turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(10200, 170));
    alerts.shown.clear();
    EXPECT_TRUE(l.rows.empty());
    type(form, kPayLiabThruObj, QString::fromLatin1(DateToString(text, DateType(30, 11, 126))));
    programtest::turn();
    failShown();
    ASSERT_EQ(l.rows.size(), 5u);
    EXPECT_EQ(Cents(l.totAmtPaid), 0) << "the marks went with the rows";
    clickMark(int32_t(indexOf(l, medicareEe)));
    EXPECT_TRUE(rowOf(l, medicareEe)->paid && rowOf(l, medicareCo)->paid);
    typeCell(form, kPayLiabGridObj, int32_t(indexOf(l, withholding)), kPayLiabAmtCol,
             QStringLiteral("60.00"));
    EXPECT_TRUE(rowOf(l, withholding)->paid);
    EXPECT_EQ(Cents(l.totAmtPaid), 6000 + 2900);
    EXPECT_EQ(l.bankAccnt, bank) << "the checks' default account";
    expectResized(form, kPayLiabGridObj,
                  {{kPayLiabBankObj, 0, 0},
                   {kPayLiabThruObj, 0, 0},
                   {kPayLiabBalanceObj, 0, 1},
                   {kPayLiabPayAllObj, 0, 1},
                   {30566, 1, 1},
                   {51, 1, 1},
                   {52, 1, 1}});
    picture(form, "pay-liabilities.png");
    const int64_t liabilityBefore = liabilityBalance();
    press(form, 51);
    programtest::turn();
    failShown();
    EXPECT_EQ(PayLiabWindow(), nullptr);
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(liabilityBalance(), liabilityBefore + 6000 + 2900);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM (SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ABS(SUM(ZAMOUNT)) > 0.001);")),
              QStringLiteral("0"))
        << "every transaction sums to zero";

    // The check opened again from the bank's register: a liability check, its liability lines in their
    // table, the paycheck's objects and the expense table hidden.
    {
        centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
        ASSERT_TRUE(chart);
        FormWinType* reg = walk::openRegister(*chart, bank);
        RegObj* lines = walk::gridOf(reg);
        auto* window = reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
        auto* surface = window ? window->findChild<FormsBase*>() : nullptr;
        ASSERT_TRUE(lines && lines->listObj && lines->txList && surface);
        int32_t row = -1;
        for (uint32_t i = 0; i < lines->txList->count && row < 0; ++i) {
            Target line;
            if (TxListTargRead(lines->txList.get(), i, line) && line.view == 21)
                row = int32_t(i);
        }
        ASSERT_GE(row, 0) << "the liability check is in the register";
        const QPoint at = ListItemToRect(*lines->listObj, row, 1, true).center().toPoint();
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        programtest::turn();
        QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
        programtest::turn();
        auto* check = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                                   centers::TransKind::Check);
        ASSERT_TRUE(check && check->formWin()) << "the double click opened the check";
        FormWinType* checkForm = check->formWin();
        ASSERT_EQ(TEditFormToTEdit(checkForm)->view, 21);
        EXPECT_FALSE(FormWinGetObj(checkForm, PurchObj::kLiabilityTabs)->isHidden());
        EXPECT_FALSE(FormWinGetObj(checkForm, PurchObj::kLiabilityTable)->isHidden());
        EXPECT_TRUE(FormWinGetObj(checkForm, PurchObj::kPaycheckSummary)->isHidden());
        EXPECT_TRUE(FormWinGetObj(checkForm, PurchObj::kTabs)->isHidden());
        const TransType& t = *TEditFormToTEdit(checkForm)->newT;
        PeloraTable* table = gridOf(checkForm, PurchObj::kLiabilityTable);
        ASSERT_TRUE(table);
        int64_t paid = 0;
        QStringList items;
        for (int16_t k = 1; k <= t.lastTarg; ++k)
            if (t.targs[size_t(k)].payItem != 0) {
                paid += Cents(t.targs[size_t(k)].amount);
                items << QString::number(t.targs[size_t(k)].payItem);
            }
        EXPECT_EQ(paid, 6000 + 2900) << items.join(u' ').toStdString();
        EXPECT_EQ(t.numItemTargs, items.size()) << "the payroll lines are the liability table's";
        EXPECT_EQ(table->totalItems, int32_t(items.size())) << "a row for every liability line";
        picture(checkForm, "liability-check-reopened.png");
        FormWinAbort(checkForm);
        programtest::turn();
        failShown();
    }

    // Opened again, the saved desktop brings it back.
    command->trigger();
    programtest::turn();
    ASSERT_TRUE(PayLiabWindow());
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_TRUE(PayLiabWindow()) << "reopened from the saved desktop";
}

} // namespace
} // namespace paytest
