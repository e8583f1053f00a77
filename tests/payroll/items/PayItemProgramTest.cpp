// Payroll items in a company made by the program: the vendor rules of the names list ask them, and a
// stored paycheck shows its summary, opened from the register as from the transaction list.

#include "payroll/items/PayItem.h"

#include "../../program/ProgramWalk.h"

#include "centers/transwindows/ui/TransWindowController.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameRules.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "timejobs/time/TimeActivity.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"

#include <QDir>
#include <QLabel>

namespace {

using centers::TransKind;
using centers::TransWindowController;

// Works through the windows and the rules of other lists where the list's own test calls its
// functions directly. The paycheck helper leaves the bank account in a member, so it has to run
// before a test opens that account's register.
class PayItemProgramTest : public programtest::ProgramCompanyBase {
protected:
    // The paychecks are dated in 2026, whatever the day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // The program's own start-up makes the payroll items list.
        ASSERT_NE(EdListTypeToList(kPayItemsListID), nullptr);
    }
    int16_t addName(const char* name, int16_t kind) {
        Name n(kind);
        n.name = QString::fromLatin1(name);
        return write(gpNameList(), 0, n);
    }
    // Takes the agency as a vendor's record number, 0 for none, and stores it as the item's tax
    // authority, the field that the vendor rules look at.
    int16_t addPayItem(const char* name, int16_t kind, int16_t agency, int16_t special = 0) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.taxAuthority = agency;
        p.special = special;
        return write(EdListTypeToList(kPayItemsListID), 0, p);
    }
    static BalType money(int64_t cents) {
        return BalCreate(cents < 0 ? kBalNegative : kBalPositive,
                         uint32_t((cents < 0 ? -cents : cents) / 100),
                         unsigned((cents < 0 ? -cents : cents) % 100));
    }
    // A paycheck of 40 hours: wages 1,000.00, a bonus, union dues, withholding and the company's social
    // security (its expense and its liability line); net 855.00 from the bank.
    uint32_t recordPaycheck(int16_t employee) {
        // Kept in the member and not in a local, because the test opens the register of this
        // account afterwards.
        bank = addAccount("Checking", 0);
        const int16_t expense = addAccount("Payroll Expenses", 13);
        const int16_t liability = addAccount("Payroll Liabilities", 7);
        const int16_t hourly = addPayItem("Hourly Wage", 1, 0);
        const int16_t bonus = addPayItem("Bonus", 3, 0);
        const int16_t dues = addPayItem("Union Dues", 4, 0);
        const int16_t withholding = addPayItem("Federal Withholding", 6, 0, 5);
        const int16_t social = addPayItem("Social Security Company", 6, 0, 1);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = DateType(15, 6, 126);
        // The seven amounts add up to zero. The company's social security appears twice, as 60.00
        // of expense and -60.00 of liability, and so cancels out without touching the net pay. The
        // major and minor flags tell these two lines of one item apart.
        const struct {
            int16_t accnt;
            int64_t cents;
            int16_t item;
            bool major, minor;
        } lines[] = {{bank, -85500, 0, false, false},
                     {expense, 100000, hourly, false, false},
                     {expense, 5000, bonus, false, false},
                     {liability, -2500, dues, false, false},
                     {liability, -17000, withholding, false, false},
                     {expense, 6000, social, true, false},
                     {liability, -6000, social, false, true}};
        // One less than the number of lines, because target 0, the bank line, isn't counted.
        EXPECT_TRUE(t.SetTotTargets(int16_t(std::size(lines) - 1)));
        for (size_t i = 0; i < std::size(lines); ++i) {
            Target& l = t.targs[i];
            l.accnt = lines[i].accnt;
            l.amount = money(lines[i].cents);
            l.payItem = lines[i].item;
            l.majorPayItem = lines[i].major;
            l.minorPayItem = lines[i].minor;
        }
        // The employee and the check number belong to the bank line alone.
        t.targs[0].name = employee;
        t.targs[0].document = QStringLiteral("1001");
        t.targs[1].quantity = QntyCreate(kBalPositive, 40, 0, false);
        t.numAccntTargs = uint16_t(std::size(lines) - 1);
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        programtest::turn();
        return master > 0 ? uint32_t(master) : 0;
    }
    int16_t bank = 0;

    // Each step on the way to the text may fail: no window, no such object, or an object that
    // isn't a label. All of them give "(none)", so the comparison fails with a readable text and
    // not with a crash.
    QString label(TransWindowController* w, int16_t id) {
        FormObj* o = w && w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
        auto* l = o ? qobject_cast<QLabel*>(o->viewer()) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    }
};

TEST_F(PayItemProgramTest, AnAgencyOfPayrollItemsIsMergedWithThemAndNotDeleted) {
    const int16_t revenue = addName("State Revenue", kNameVendor);
    const int16_t treasury = addName("State Treasury", kNameVendor);
    // The underscore is there because union is a C++ keyword.
    const int16_t union_ = addName("Union Local", kNameVendor);
    ASSERT_TRUE(revenue > 0 && treasury > 0 && union_ > 0);
    const int16_t withholding = addPayItem("State Withholding", 7, revenue);
    // Belongs to another agency, to show that the merge changes just the items of the vendor
    // merged away.
    const int16_t dues = addPayItem("Union Dues", 4, union_);
    ASSERT_TRUE(withholding > 0 && dues > 0);

    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    alerts.shown.clear();
    EXPECT_FALSE(NameCanDelete(c.get(), gpNameList(), revenue, nullptr));
    EXPECT_EQ(alerts.shown.size(), 1) << "the warning of a vendor that payroll items name";

    // NameMergeInto works inside the caller's transaction, so the names and the payroll items are
    // committed together by the endTransaction below.
    c->beginTransaction();
    ASSERT_TRUE(NameMergeInto(c.get(), gpNameList(), revenue, treasury));
    ASSERT_TRUE(c->endTransaction(true));
    programtest::turn();
    EXPECT_EQ(CPayItem::GetTaxAuthority(withholding), treasury);
    EXPECT_EQ(CPayItem::GetTaxAuthority(dues), union_);
    PayItemType stored;
    // A new connection reads the stored record, whereas GetTaxAuthority above answers by record
    // number alone.
    auto fresh = EdListCurrentStore()->newEditConnection();
    ASSERT_TRUE(fresh->readRecord(*EdListTypeToList(kPayItemsListID), withholding, stored));
    EXPECT_EQ(stored.taxAuthority, treasury) << "stored";
}

// A stored paycheck opened on the check form shows the summary payroll works out from its lines: opened
// by a double click on its line in the checking account's register.
TEST_F(PayItemProgramTest, AStoredPaycheckShowsItsSummary) {
    const int16_t robin = addName("Robin Park", kNameEmployee);
    const uint32_t paycheck = recordPaycheck(robin);
    ASSERT_GT(paycheck, 0u);
    centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
    ASSERT_TRUE(chart);
    // Depends on recordPaycheck having set bank; before that it is 0.
    FormWinType* reg = walk::openRegister(*chart, bank);
    RegObj* grid = walk::gridOf(reg);
    ASSERT_TRUE(grid && grid->listObj);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    auto* surface = window ? window->findChild<FormsBase*>() : nullptr;
    ASSERT_TRUE(surface);
    // The point is worked out from the list itself, so it follows the layout of the register and
    // isn't tied to fixed coordinates.
    const QPoint at = ListItemToRect(*grid->listObj, 0, 1, true).center().toPoint();
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    // The click selects the line (the register reads its transaction), the double click opens it.
    programtest::turn();
    QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
    programtest::turn();
    TransWindowController* w =
        TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Check);
    ASSERT_TRUE(w && w->formWin()) << "the double click opened the paycheck";
    // The same view that recordPaycheck stored, so the form has recognised a paycheck and not an
    // ordinary check.
    ASSERT_EQ(TEditFormToTEdit(w->formWin())->view, 20);
    // Makes sure that the window holds this very transaction before its figures are compared.
    ASSERT_EQ(TEditFormToTEdit(w->formWin())->newT->readRecNum, paycheck);
    EXPECT_EQ(label(w, 359), QStringLiteral("1,000.00")) << "earnings";
    EXPECT_EQ(label(w, 361), QStringLiteral("50.00")) << "additions";
    EXPECT_EQ(label(w, 363), QStringLiteral("-25.00")) << "deductions";
    EXPECT_EQ(label(w, 365), QStringLiteral("-170.00")) << "employee taxes";
    EXPECT_EQ(label(w, 367), QStringLiteral("0.00")) << "company contributions";
    // Counting both lines of the item would give 0.00, as 60.00 and -60.00 cancel.
    EXPECT_EQ(label(w, 369), QStringLiteral("60.00")) << "company taxes, its liability line left out";
    EXPECT_EQ(label(w, 371), QStringLiteral("40")) << "hours";
    // The employee's figures alone make this up: 1,000.00 + 50.00 - 25.00 - 170.00 = 855.00. The
    // company's 60.00 has no part in it.
    EXPECT_EQ(label(w, 373), QStringLiteral("855.00")) << "net pay";

    // A picture is saved only when this variable names a folder, so an ordinary run neither shows
    // the window nor waits.
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QString folder = QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        w->widget()->show();
        // Gives the window time to be drawn before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(testsupport::SaveScreenshot(
            w->widget(), {}, folder + QStringLiteral("/payroll_paycheck_summary.png"), true));
    }
}

// Time entered for anyone starts on the company's salary item.
TEST_F(PayItemProgramTest, ANewTimeActivityCarriesTheDefaultWageItem) {
    // Added first, and first by name as well, so a default that simply took the first item would
    // be caught.
    addPayItem("Hourly Wage", 1, 0);
    const int16_t salary = addPayItem("Salary", 0, 0, 7);
    TimeActivity activity(store::TFCoreDataAccessHelper::newEditConnection());
    // The 0 stands where the number of a stored activity would go. It has to be set before
    // GetData, which fills in the current activity.
    activity.SetGetDataInfo(DateType(15, 6, 126), 0); // a new activity
    activity.GetData();
    EXPECT_EQ(activity.current().pItem, salary);
}

} // namespace
