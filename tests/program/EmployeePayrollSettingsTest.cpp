// An employee's payroll settings as a new user gives them: a company made through the interview with its
// address, its payroll items and employee defaults for its state, then Employees > Employee List > New,
// the Payroll Info fields filled by their controls (bad entries refused in the window), Save, and the
// employee's payroll record read back from the store.

#include "ProgramWalk.h"

#include "app/document/CompanyFiles.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/values/AmountText.h"
#include "entries/NameKinds.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/items/PayItemList.h"
#include "prefs/Prefs.h"
#include "support/CutTexts.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

namespace {

using centers::NameListWindowController;
using entries::NameEditWindow;
using programtest::turn;

// State numbers as the payroll record holds them in stateSWH, stateSUI and stateSDI. A 0 in one of
// those fields means the employee has no state tax of that kind.
constexpr int16_t kStateCT = 7;
constexpr int16_t kStateIL = 15;
// Values of an account's special field, as accountKind returns it. The tests tell the payroll
// accounts by this kind, not by their names.
constexpr uint8_t kPayrollLiabilities = 11;
constexpr uint8_t kPayrollExpenses = 12;

// The form's number for the grid that the small-screen test scrolls to and sends the keyboard
// into.
constexpr int16_t kOtherGridObj = 30969;

// The part of a widget its window shows: its rectangle clipped by each parent on the way up.
QRect shownPart(const QWidget* w, const QWidget* window) {
    // Every rectangle is mapped into the window's coordinates first, because intersecting them
    // makes sense only in one shared system.
    QRect part = w->rect().translated(w->mapTo(window, QPoint(0, 0)));
    // The walk ends after the window itself, so the window's own edge clips too. A widget 300 high
    // at y 500 in a window 600 high gives a part 100 high; a result equal to the widget's whole
    // rectangle means nothing is cut off.
    for (const QWidget* p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget())
        part &= p->rect().translated(p->mapTo(window, QPoint(0, 0)));
    return part;
}

// Takes amounts of zero or more: the sign is fixed to positive and a negative value would wrap in
// the unsigned casts. For example 5200000 gives 52,000 and 0 cents, and 2501 would give 25 and 1
// cent.
BalType money(int64_t cents) {
    return BalCreate(kBalPositive, uint32_t(cents / 100), unsigned(cents % 100));
}

// Drives the program's own windows by keys and clicks and then compares what the lists,
// preferences and payroll store hold. Helpers that return a value record failures with EXPECT and
// return null, since ASSERT works only in void functions; the tests then stop on the null with
// ASSERT_TRUE.
class EmployeePayrollSettingsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only, so it is asked for
        // here before the main window is used.
        ASSERT_FALSE(HasFatalFailure());
        showMain(1280, 900);
        // Company files go below the test's own directory. The folder is set through a static
        // call, not held by this object, so TearDown has to clear it.
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    }
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder({});
        ProgramCompanyBase::TearDown();
    }
    // The name serves as the company name and as the first address line. The state in cityLine
    // decides which state payroll items and defaults the interview makes, so callers pick their
    // tax setting through it.
    bool interview(const QString& name, const QString& cityLine) {
        return walk::newCompanyByInterview([this] { program.delegate().newCompany(); }, name,
                                           {name, QStringLiteral("12 Long Road"), cityLine});
    }
    NameListWindowController* openEmployeeList() {
        QAction* list = main().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
        EXPECT_TRUE(list) << "Employees > Employee List";
        if (!list)
            return nullptr;
        list->trigger();
        turn();
        // Customer, vendor or other name lists would share the controller class, so the predicate
        // picks the window by its kind.
        return centers::FindListWindow<NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(),
            [](const NameListWindowController& n) { return n.kind() == centers::NameListKind::Employees; });
    }
    // New in the employee list (Ctrl+N), the name typed, then the Payroll Info tab.
    NameEditWindow* newEmployee(NameListWindowController* employees, const QString& first,
                                const QString& last) {
        // A shortcut reaches only the active window, which a window manager makes it in its time.
        EXPECT_TRUE(QTest::qWaitForWindowActive(employees->outline()->window(), 60000));
        // The key goes to the widget that has the focus, so the list takes it before Ctrl+N.
        employees->outline()->setFocus();
        QTest::keyClick(employees->outline(), Qt::Key_N, Qt::ControlModifier);
        turn();
        NameEditWindow* w = nullptr;
        // The window may take several turns of the event loop to appear. The wait's own result is
        // dropped because w, set inside the lambda, tells the same: it stays null if the minute
        // runs out.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                turn();
                return (w = nameWindow()) != nullptr;
            },
            60000));
        EXPECT_TRUE(w) << "New Employee";
        if (!w)
            return nullptr;
        // The name is filled in before the tab changes; storedPayroll and openEmployee later find
        // the employee by the last name typed here.
        type(control<QLineEdit>(w, "firstName"), first);
        type(control<QLineEdit>(w, "lastName"), last);
        type(control<QLineEdit>(w, "SSNumber"), QStringLiteral("123-45-6789"));
        EXPECT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        return w;
    }
    // A company in Springfield, IL made through the interview, then New in its employee list: Dana Reyes
    // on the Payroll Info tab.
    NameEditWindow* newEmployeeOfAnIllinoisCompany() {
        // For tests that need only the employee window: the list controller is not handed back, so
        // a test that reopens the employee calls openEmployeeList itself.
        if (!interview(QStringLiteral("Hartwell Design"), QStringLiteral("Springfield, IL 62701"))) {
            ADD_FAILURE() << "the interview";
            return nullptr;
        }
        failShown();
        NameListWindowController* employees = openEmployeeList();
        EXPECT_TRUE(employees) << "Employees > Employee List";
        return employees ? newEmployee(employees, QStringLiteral("Dana"), QStringLiteral("Reyes")) : nullptr;
    }
    // The employee's row double-clicked in the employee list.
    NameEditWindow* openEmployee(NameListWindowController* employees, const QString& last) {
        // The first row whose text contains the last name wins, so the employees of one test need
        // last names that do not contain one another.
        QAbstractItemModel* model = employees->outline()->model();
        QModelIndex row;
        for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
            if (model->index(r, 0).data().toString().contains(last))
                row = model->index(r, 0);
        EXPECT_TRUE(row.isValid()) << last.toStdString();
        if (!row.isValid())
            return nullptr;
        employees->widget()->activateWindow();
        // The row is scrolled into view first, because visualRect gives a point outside the
        // viewport for a row that is scrolled away and the clicks would miss it.
        employees->outline()->scrollTo(row);
        const QPoint at = employees->outline()->visualRect(row).center();
        // visualRect is in viewport coordinates and item views take mouse events on the viewport,
        // so the clicks go there and not to the outline.
        QTest::mouseClick(employees->outline()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(employees->outline()->viewport(), Qt::LeftButton, {}, at);
        turn();
        NameEditWindow* w = nameWindow();
        EXPECT_TRUE(w) << "the employee's window";
        if (w) {
            EXPECT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        }
        turn();
        return w;
    }
    // A failed ASSERT leaves only this function, not the calling test. Nothing here checks that
    // the save was accepted; the callers look at the alerts and the stored record afterwards.
    static void save(QWidget* w) {
        auto* button = control<QAbstractButton>(w, "save");
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    // The stored payroll record of the employee whose name holds `last`.
    static TFPEmpType storedPayroll(const QString& last) {
        // Record numbers start at 1, which leaves 0 to mean not found. The scan runs to the end,
        // so with several matches the highest record number is used.
        int16_t found = 0;
        for (int16_t rec = 1; rec < gpNameList()->GetElementsSize(); ++rec)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
                n && n->type == 2 && n->name.contains(last))
                found = rec;
        EXPECT_GT(found, 0) << "the employee is saved";
        // The record is read through a new connection and not taken from the window, so the
        // comparisons see what the save wrote.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        TFPEmpType stored;
        EXPECT_EQ(TFPReadEmpData(*fresh, stored, found), kEmpDataFound);
        return stored;
    }
    // A picture of the window when the run asks for them.
    static void picture(QWidget* widget, const char* file) {
        // Without the variable nothing is waited for or written, so an ordinary run does not
        // depend on pictures. The whole top-level window is captured even when a child widget is
        // passed.
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty() || !widget)
            return;
        QDir().mkpath(folder);
        // Gives pending paints time to finish before the window is captured.
        QTest::qWait(200);
        EXPECT_TRUE(testsupport::SaveScreenshot(widget->window(), {},
                                                folder + QLatin1Char('/') + QLatin1String(file)));
    }
    // Turns a record number from the Find functions into its item. They give 0 when there is no
    // such item, which becomes null here, so found or not can be tested on the pointer.
    static const PayItemType* item(int16_t rec) { return rec > 0 ? gpPayItemList()->Entry(rec) : nullptr; }
    // Gives 0 for no account or an unknown record. That equals neither payroll kind, so an item
    // without an account fails the comparison instead of crashing it.
    static uint8_t accountKind(int16_t account) {
        const auto* a =
            account > 0 ? dynamic_cast<const Accnt*>(gpAccntList()->GetElement(account)) : nullptr;
        return a ? a->special : uint8_t(0);
    }
    // Hidden windows are skipped because a closed one can stay among the widgets until it is
    // deleted. The first visible one is taken, so the tests keep one name window open at a time.
    static NameEditWindow* nameWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* n = dynamic_cast<NameEditWindow*>(w); n && n->isVisible())
                return n;
        return nullptr;
    }
    // Finds a child by object name and type, so a control of that name but another class counts as
    // not found. The failure is recorded with the name here; type, choose and save then stop on
    // the null.
    template <class T>
    static T* control(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The entry of the pop-up by keys, as a user walks it: Home, then Down until it shows.
    static void choose(QComboBox* combo, const QString& text) {
        ASSERT_TRUE(combo);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        // The count bounds the walk, so a text that is not offered ends in the ASSERT below and
        // not in an endless loop. Choosing "D" among A to E takes Home and three Downs, and the
        // window sees B and C become current on the way.
        for (int k = 0; k < combo->count() && combo->currentText() != text; ++k)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
        turn();
    }
    static void type(QLineEdit* line, const QString& text) {
        ASSERT_TRUE(line);
        line->setFocus();
        // Selecting the old text makes the first key replace it; without this the new digits would
        // be added to what the field held.
        line->selectAll();
        QTest::keyClicks(line, text);
        // Tab takes the focus away, which ends the edit. The checks of an entry, and so its
        // refusal, come at this point and not while the keys are typed.
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Types into the editor of one column. The grid must already be selected in its form.
    static void typeCell(PeloraTable* table, int16_t column, const QString& text) {
        FormObj* editor = TableGetObj(table, column);
        auto* viewer = editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
        auto* line = qobject_cast<QLineEdit*>(viewer);
        // A column's viewer may be the line edit itself or a widget that holds one, as an entry
        // with a pop-up does.
        if (!line && viewer)
            line = viewer->findChild<QLineEdit*>();
        ASSERT_TRUE(line) << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The one alert a refused entry gives, with its text; the alerts are then taken as seen.
    QString refusal() {
        // Exactly one alert is expected, so a refusal said twice fails as well. With none, the
        // text is empty and the caller's search for the reason fails too, without touching an
        // empty list.
        EXPECT_EQ(alerts.shown.size(), 1u);
        const QString said = alerts.shown.empty()
                                 ? QString()
                                 : alerts.shown.front().message + alerts.shown.front().informativeText;
        // Left in place, the alert would be counted again by the next refusal and would look like
        // an unexpected one to later checks.
        alerts.shown.clear();
        return said;
    }
};

// What the interview leaves for payroll, by the state of the company's address: the plain hourly items,
// the state's taxes bound to the table's laws and to the payroll accounts, and the employee defaults.
TEST_F(EmployeePayrollSettingsTest, ANewCompanyStartsPayrollForTheStateOfItsAddress) {
    // The cases differ in which state taxes exist: IL has no disability tax, CT has one with a
    // company and an employee part, and an address without a state has no state taxes at all.
    struct Case {
        const char* what;
        const char* cityLine;
        int16_t state;
        const char* withholding;  // the table's names of the state's laws; empty: none
        const char* unemployment; // the company's part
        const char* disability;
        const char* employeeShares; // the employee's parts of unemployment and disability
    } cases[] = {
        {"IL", "Springfield, IL 62701", kStateIL, "IL Withholding (sample)", "IL Unemployment (sample)", "",
         "IL Unemployment Ee (sample)"},
        {"CT", "Hartford, CT 06101", kStateCT, "CT Withholding (sample)", "CT Unemployment (sample)",
         "CT Disability Company (sample)", "CT Disability Employee (sample)"},
        {"no state", "London", 0, "", "", "", ""},
    };
    // Numbers the companies, Payroll Co 1 to 3, since all three are made within one test and need
    // names of their own.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(interview(QStringLiteral("Payroll Co %1").arg(++made), QString::fromLatin1(c.cityLine)));
        failShown();
        EXPECT_GT(FindSpecialPayItem(7), 0) << "salary";
        const PayItemType* wage = item(FindHourlyPayItem(1));
        const PayItemType* overtime = item(FindHourlyPayItem(2));
        ASSERT_TRUE(wage && overtime);
        EXPECT_EQ(wage->name, QStringLiteral("Hourly Wage"));
        EXPECT_EQ(overtime->name, QStringLiteral("Overtime Rate"));
        EXPECT_EQ(accountKind(wage->expenseAccount), kPayrollExpenses);

        const TFPEmpType& defaults = PrefGetPref()->empTemplate();
        EXPECT_EQ(defaults.payPeriod, 26);
        EXPECT_EQ(defaults.fedFilingStatus, 0);
        EXPECT_EQ(defaults.fedAllowances, 0);
        // The low four bits are one per federal tax, all on here. The tests that untick FUTA get
        // 0x7, so its bit is the 8.
        EXPECT_EQ(defaults.taxes & 0xF, 0xFu) << "federal withholding, social security, Medicare, FUTA";
        // Pairs the law expected for each kind of tax with the two fields of the defaults that
        // belong to it, so one loop checks all three kinds.
        struct Tax {
            int16_t kind;
            const char* name;
            int16_t stateField;
            int16_t itemField;
        } taxes[] = {{kPayKindStateTax, c.withholding, defaults.stateSWH, defaults.payItemSWH},
                     {kPayKindSUI, c.unemployment, defaults.stateSUI, defaults.payItemSUI},
                     {kPayKindSDI, c.disability, defaults.stateSDI, defaults.payItemSDI}};
        for (const Tax& t : taxes) {
            const bool has = *t.name != '\0';
            // An empty name means the state has no such tax: the state field must then be 0 and
            // the lookup must find no item. For IL this is the disability row, for London all
            // three.
            EXPECT_EQ(t.stateField, has ? c.state : 0) << t.kind;
            const PayItemType* own =
                item(FindStatePayItem(t.kind, c.state, t.kind == kPayKindStateTax ? 3 : 1));
            ASSERT_EQ(own != nullptr, has) << t.kind;
            if (!own)
                continue;
            // The last argument picks the part: 1 finds the company's item and 2 the employee's,
            // as the expected names show. The defaults hold whatever 3 finds, so the same lookup
            // is the yardstick here.
            EXPECT_EQ(t.itemField, FindStatePayItem(t.kind, c.state, 3)) << t.kind;
            EXPECT_EQ(own->name, QString::fromLatin1(t.name));
            EXPECT_EQ(accountKind(own->liabilityAccount), kPayrollLiabilities) << t.kind;
            // State withholding comes out of the employee's pay, so no expense account is asked of
            // it. The company's own unemployment and disability taxes are a cost and must post to
            // one.
            if (t.kind != kPayKindStateTax) {
                EXPECT_EQ(accountKind(own->expenseAccount), kPayrollExpenses) << t.kind;
            }
        }
        // Gathers the employee parts of both kinds so that an extra one fails as well. IL must
        // give its unemployment share alone and CT its disability share alone; two names would be
        // joined by a comma and match neither.
        QStringList shares;
        for (int16_t kind : {kPayKindSUI, kPayKindSDI})
            if (const PayItemType* share = item(FindStatePayItem(kind, c.state, 2)); share && c.state) {
                shares << share->name;
                EXPECT_EQ(accountKind(share->liabilityAccount), kPayrollLiabilities)
                    << share->name.toStdString();
            }
        EXPECT_EQ(shares.join(QLatin1Char(',')), QString::fromLatin1(c.employeeShares));
    }
}

// Follows one employee from the defaults through typed and refused entries to the stored record,
// then opens and saves the record a second time to see a choice taken back.
TEST_F(EmployeePayrollSettingsTest, TheSettingsTypedOnPayrollInfoAreStoredWithTheNewEmployee) {
    ASSERT_TRUE(interview(QStringLiteral("Hartwell Design"), QStringLiteral("Springfield, IL 62701")));
    failShown();
    NameListWindowController* employees = openEmployeeList();
    ASSERT_TRUE(employees);
    NameEditWindow* w = newEmployee(employees, QStringLiteral("Dana"), QStringLiteral("Reyes"));
    ASSERT_TRUE(w);

    // The company's employee defaults.
    auto* period = control<QComboBox>(w, "payPeriod");
    auto* fedStatus = control<QComboBox>(w, "fedFilingStatus");
    auto* fedAllowances = control<QLineEdit>(w, "fedAllowances");
    auto* fedExtra = control<QLineEdit>(w, "fedExtra");
    auto* stateExtra = control<QLineEdit>(w, "stateExtra");
    ASSERT_TRUE(period && fedStatus && fedAllowances && fedExtra && stateExtra);
    // The window puts the template's numbers into words: pay period 26 shows as Biweekly and
    // filing status 0 as Single.
    EXPECT_EQ(period->currentText(), QStringLiteral("Biweekly"));
    EXPECT_EQ(fedStatus->currentText(), QStringLiteral("Single"));
    EXPECT_EQ(fedAllowances->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QComboBox>(w, "stateWorked")->currentText(), QStringLiteral("IL"));
    EXPECT_EQ(control<QComboBox>(w, "stateLived")->currentText(), QStringLiteral("IL"));
    for (const char* on : {"subjectFWH", "subjectSSEC", "subjectMCARE", "subjectFUTA", "subjectSUI"})
        EXPECT_TRUE(control<QCheckBox>(w, on)->isChecked()) << on;
    EXPECT_FALSE(control<QCheckBox>(w, "subjectSDI")->isChecked()) << "the table has no IL disability";

    // A salary of 52,000.00 in the earnings grid, paid weekly: a paycheck of 1,000.00.
    FormWinType* form = FormWinFromWindow(w);
    // Null when the window has no form or the object is not a table, so the next line catches both
    // before the cells are used.
    auto* grid = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kHourlyGridObj)) : nullptr;
    ASSERT_TRUE(grid && grid->peloraTable());
    // The grid is selected before typing so that its cell editors belong to the row being entered.
    FormWinSelectObj(form, kHourlyGridObj, kFocusTypeMove);
    turn();
    // The item comes before the amount because it decides what the amount means: under Salary,
    // 52,000.00 is a yearly salary and not an hourly rate.
    typeCell(grid->peloraTable(), 0, QStringLiteral("Salary"));
    typeCell(grid->peloraTable(), 1, QStringLiteral("52,000.00"));
    failShown();
    // Salary and pay period are both set before the extra withholding, whose limit is one
    // paycheck: 52,000.00 over 52 weeks is 1,000.00. Had the period stayed Biweekly, a paycheck
    // would be 2,000.00 and the 1,000.01 below would not exceed it.
    choose(period, QStringLiteral("Weekly"));
    choose(fedStatus, QStringLiteral("Married"));
    type(fedAllowances, QStringLiteral("2"));
    type(fedExtra, QStringLiteral("25.00"));
    type(control<QLineEdit>(w, "stateAllowances"), QStringLiteral("1"));
    type(stateExtra, QStringLiteral("5.00"));
    failShown();

    // Refused entries: said in the window, the field shows what it held.
    type(fedAllowances, QStringLiteral("100"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("0 to 99")));
    EXPECT_EQ(fedAllowances->text(), QStringLiteral("2"));
    // One cent over the paycheck, so the test sits right at the limit.
    type(fedExtra, QStringLiteral("1,000.01"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("more than a paycheck of 1,000.00")));
    EXPECT_EQ(fedExtra->text(), QStringLiteral("25.00"));
    type(stateExtra, QStringLiteral("-3.00"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("negative")));
    EXPECT_EQ(stateExtra->text(), QStringLiteral("5.00"));

    // FUTA starts ticked from the defaults, so one click turns it off and the low tax bits go from
    // 0xF to 0x7.
    QTest::mouseClick(control<QCheckBox>(w, "subjectFUTA"), Qt::LeftButton);
    auto* timesheets = control<QCheckBox>(w, "timeCardEmployee");
    ASSERT_TRUE(timesheets);
    // The click below toggles the box, so it means "on" only if the box starts off.
    EXPECT_FALSE(timesheets->isChecked());
    QTest::mouseClick(timesheets, Qt::LeftButton);
    turn();
    picture(w, "employee-payroll-info.png");
    save(w);
    failShown();
    const TFPEmpType stored = storedPayroll(QStringLiteral("Reyes"));
    EXPECT_EQ(BalCompare(stored.salary, money(5200000)), 0);
    EXPECT_EQ(stored.numHourlyPayItems, 0) << "the salary's row is the salary, not an hourly rate";
    // The pay period is stored as the number of paychecks a year: 52 for Weekly, 26 for Biweekly.
    EXPECT_EQ(stored.payPeriod, 52);
    EXPECT_EQ(stored.fedFilingStatus, 1);
    EXPECT_EQ(stored.fedAllowances, 2);
    EXPECT_EQ(BalCompare(stored.fedExtra, money(2500)), 0);
    EXPECT_EQ(stored.stateSWH, kStateIL);
    EXPECT_EQ(stored.stateSUI, kStateIL);
    // No disability state is stored, as the unticked box showed before the save.
    EXPECT_EQ(stored.stateSDI, 0);
    EXPECT_EQ(stored.payItemSWH, FindStatePayItem(kPayKindStateTax, kStateIL, 3));
    EXPECT_EQ(stored.payItemSUI, FindStatePayItem(kPayKindSUI, kStateIL, 3));
    EXPECT_GT(stored.payItemSWH, 0);
    EXPECT_EQ(stored.stateAllowances, 1);
    EXPECT_EQ(BalCompare(stored.stateExtra, money(500)), 0);
    EXPECT_EQ(stored.taxes & 0xF, 0x7u) << "subject to all but FUTA";
    // Bits 4 and 5 hold the timesheet choice above the four tax bits. The low six bits here are
    // 0x17: masked with 0xF that is 7, and shifted down by four it is 1.
    EXPECT_EQ((stored.taxes >> 4) & 3, 1u) << "paid from timesheets";

    // Opened again, the box shows the stored choice; cleared and saved, the status is not known again.
    w = openEmployee(employees, QStringLiteral("Reyes"));
    ASSERT_TRUE(w);
    // The reopened employee has its own window, so the box is looked up again; the earlier pointer
    // belonged to the window that was saved.
    timesheets = control<QCheckBox>(w, "timeCardEmployee");
    ASSERT_TRUE(timesheets && timesheets->isChecked());
    QTest::mouseClick(timesheets, Qt::LeftButton);
    turn();
    save(w);
    failShown();
    EXPECT_EQ((storedPayroll(QStringLiteral("Reyes")).taxes >> 4) & 3, 0u);
}

// On a 1280 by 800 screen the employee window opens inside the main window's area, and its Payroll Info
// tab scrolls down to the whole of its additions grid.
TEST_F(EmployeePayrollSettingsTest, ThePayrollInfoTabScrollsToItsGridsOnASmallScreen) {
    ASSERT_TRUE(interview(QStringLiteral("Hartwell Design"), QStringLiteral("Springfield, IL 62701")));
    failShown();
    // The size is set before the employee window opens, because the place it takes on opening is
    // what is checked.
    main().resize(1280, 800);
    turn();
    NameListWindowController* employees = openEmployeeList();
    ASSERT_TRUE(employees);
    NameEditWindow* w = newEmployee(employees, QStringLiteral("Dana"), QStringLiteral("Reyes"));
    ASSERT_TRUE(w);
    // Until the window is exposed its layout may not have run, and the geometry read below would
    // mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    turn();
    // The MDI area keeps its subwindows as children of its viewport, so the area is two parents
    // above the frame. The cast gives null if that ever changes.
    auto* area = qobject_cast<QMdiArea*>(CompanyWindowArea::frameOf(w)->parentWidget()->parentWidget());
    ASSERT_TRUE(area);
    const QRect frame = CompanyWindowArea::frameOf(w)->geometry();
    // The frame's geometry is relative to its parent, the viewport, so the two rectangles compare
    // directly. The title bar and border must fit too, not just the contents.
    EXPECT_TRUE(area->viewport()->rect().contains(frame))
        << frame.y() << ".." << frame.bottom() << " in " << area->viewport()->height();
    FormWinType* form = FormWinFromWindow(w);
    FormObj* others = form ? FormWinGetObj(form, kOtherGridObj) : nullptr;
    auto* grid = others ? qobject_cast<QWidget*>(others->viewer()) : nullptr;
    ASSERT_TRUE(grid);
    // Every scroll area above the grid is asked, so the grid is also brought into view when one
    // scroll area lies inside another.
    for (QWidget* p = grid->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p))
            scroll->ensureWidgetVisible(grid, 0, 0);
    turn();
    // The grid's full rectangle in window coordinates. shownPart uses the same system, so the two
    // are equal only when no parent cuts anything off.
    const QRect whole = grid->rect().translated(grid->mapTo(w, QPoint(0, 0)));
    EXPECT_EQ(shownPart(grid, w), whole) << "the grid at " << whole.y() << ".." << whole.bottom();
    // A grid squeezed to a few pixels would pass the check above, since all of it would show.
    EXPECT_GE(grid->height(), 100) << "the grid keeps rows to type in";
    picture(w, "employee-payroll-info-small-screen.png");
    // Back at the top, the keyboard sent into the grid scrolls the tab to it.
    auto* tab = w->findChild<QScrollArea*>(QStringLiteral("Payroll Info"));
    ASSERT_TRUE(tab);
    // The focus goes elsewhere first, so that selecting the grid is a real move. Scrolling comes
    // after it, because taking the focus may itself scroll the tab.
    control<QLineEdit>(w, "hireDate")->setFocus();
    tab->verticalScrollBar()->setValue(0);
    turn();
    FormWinSelectObj(form, kOtherGridObj, kFocusTypeMove);
    turn();
    QWidget* cursor = QApplication::focusWidget();
    auto* payItems = w->findChild<QWidget*>(QStringLiteral("payItemsForm"));
    // The focus may land on the form around the pay items or on an editor inside it; both count as
    // being in the grid.
    ASSERT_TRUE(cursor && payItems && (cursor == payItems || payItems->isAncestorOf(cursor)))
        << (cursor ? cursor->metaObject()->className() : "no focus");
    EXPECT_EQ(shownPart(cursor, w), cursor->rect().translated(cursor->mapTo(w, QPoint(0, 0))));
    QTest::mouseClick(control<QAbstractButton>(w, "cancel"), Qt::LeftButton);
    turn();
    // Whatever cancelling an unsaved employee may have said is not this test's matter, so the
    // alerts are dropped.
    alerts.shown.clear();
}

// Employee Defaults in the employee list's menu: what is chosen there is where the next new employee
// starts; a refused entry is said and left out.
TEST_F(EmployeePayrollSettingsTest, ANewEmployeeStartsFromTheEmployeeDefaults) {
    ASSERT_TRUE(interview(QStringLiteral("Hartwell Design"), QStringLiteral("Springfield, IL 62701")));
    failShown();
    NameListWindowController* employees = openEmployeeList();
    ASSERT_TRUE(employees);
    // The menu is not opened on the screen, so its signals are sent by hand: what is prepared for
    // an opening menu happens before the command's state and text are read.
    Q_EMIT employees->actionMenu()->aboutToShow();
    QAction* command = employees->actionMenu()->findChild<QAction*>(QStringLiteral("command-4"));
    ASSERT_TRUE(command && command->isEnabled()) << "Employee Defaults...";
    EXPECT_EQ(command->text(), QStringLiteral("Employee Defaults..."));
    command->trigger();
    Q_EMIT employees->actionMenu()->aboutToHide();
    turn();
    // Clicking OK may delete the window. A QPointer then turns null, so the check after the click
    // holds for a deleted window and for a hidden one.
    QPointer<QWidget> defaults;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("EmployeeDefaults") && top->isVisible())
            defaults = top;
    ASSERT_TRUE(defaults);
    EXPECT_EQ(control<QComboBox>(defaults, "stateLived")->currentText(), QStringLiteral("IL"));
    choose(control<QComboBox>(defaults, "payPeriod"), QStringLiteral("Weekly"));
    choose(control<QComboBox>(defaults, "fedFilingStatus"), QStringLiteral("Married"));
    // The refused 150 must leave no trace: the number that reaches the new employee below is the 1
    // typed after it.
    type(control<QLineEdit>(defaults, "fedAllowances"), QStringLiteral("150"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("0 to 99")));
    type(control<QLineEdit>(defaults, "fedAllowances"), QStringLiteral("1"));
    QTest::mouseClick(control<QCheckBox>(defaults, "subjectFUTA"), Qt::LeftButton);
    QTest::mouseClick(control<QAbstractButton>(defaults, "ok"), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_FALSE(defaults && defaults->isVisible()) << "OK closes the window";
    // The preference itself must have changed, since new employees are started from this template.
    EXPECT_EQ(PrefGetPref()->empTemplate().payPeriod, 52);

    // A window opened after the defaults were saved. Nothing on its Payroll Info tab is changed,
    // so every value found there and in the store came from the template.
    NameEditWindow* w = newEmployee(employees, QStringLiteral("Lee"), QStringLiteral("Park"));
    ASSERT_TRUE(w);
    EXPECT_EQ(control<QComboBox>(w, "payPeriod")->currentText(), QStringLiteral("Weekly"));
    EXPECT_EQ(control<QComboBox>(w, "fedFilingStatus")->currentText(), QStringLiteral("Married"));
    EXPECT_EQ(control<QLineEdit>(w, "fedAllowances")->text(), QStringLiteral("1"));
    EXPECT_FALSE(control<QCheckBox>(w, "subjectFUTA")->isChecked());
    save(w);
    failShown();
    const TFPEmpType stored = storedPayroll(QStringLiteral("Park"));
    EXPECT_EQ(stored.payPeriod, 52);
    EXPECT_EQ(stored.fedFilingStatus, 1);
    EXPECT_EQ(stored.fedAllowances, 1);
    EXPECT_EQ(stored.stateSWH, kStateIL);
    // FUTA was unticked in the defaults alone, yet it is off in the stored record.
    EXPECT_EQ(stored.taxes & 0xF, 0x7u);
}

// Lists > Payroll Item List of a company the interview set up for payroll: every cell shows its text whole,
// the accounts' names ("Payroll Expenses") too.
TEST_F(EmployeePayrollSettingsTest, ThePayrollItemListShowsItsNamesAndAccountsWhole) {
    ASSERT_TRUE(interview(QStringLiteral("Acme Payroll"), QStringLiteral("Springfield, IL 62701")));
    turn();
    QAction* list = main().menuBar()->findChild<QAction*>(QStringLiteral("payrollItemList:"));
    ASSERT_TRUE(list) << "Lists > Payroll Item List";
    // Every menu is told it is about to open, so the commands' enabled states are brought up to
    // date. Triggering a disabled action does nothing, hence the check before the trigger.
    for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
        Q_EMIT m->aboutToShow();
    ASSERT_TRUE(list->isEnabled());
    list->trigger();
    turn();
    QTreeView* outline = nullptr;
    // The windows come front to back and the first visible one with an outline is kept, which is
    // the list just opened.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && !outline)
            outline = w->findChild<QTreeView*>(QStringLiteral("outline"));
    ASSERT_TRUE(outline && outline->isVisible());
    picture(outline, "payroll_item_list.png");
    const QAbstractItemModel* model = outline->model();
    bool payrollExpenses = false;
    // Looks through all columns, so the test does not depend on where the account column stands.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            payrollExpenses =
                payrollExpenses || model->index(r, c).data().toString() == QStringLiteral("Payroll Expenses");
    EXPECT_TRUE(payrollExpenses) << "the interview's items post to Payroll Expenses";
    // The cut texts are joined into one string, so a failure names the cells that do not fit.
    EXPECT_EQ(testsupport::cutCells(outline).join(QStringLiteral(", ")).toStdString(), "");
}

// The state worked chosen in the employee window ticks the taxes the employee owes there: unemployment in
// every state, disability only where the state has it (the table's CT, not IL), whether or not the company
// has that state's items.
TEST_F(EmployeePayrollSettingsTest, AStateWorkedTicksTheStatesOwnTaxes) {
    NameEditWindow* w = newEmployeeOfAnIllinoisCompany();
    ASSERT_TRUE(w);
    auto* worked = control<QComboBox>(w, "stateWorked");
    auto* unemployment = control<QCheckBox>(w, "subjectSUI");
    auto* disability = control<QCheckBox>(w, "subjectSDI");
    ASSERT_TRUE(worked && unemployment && disability);
    // In this order every step changes a box. From IL, CT adds disability, None clears both, and
    // IL brings unemployment back without disability.
    const struct {
        const char* state;
        bool unemployment, disability;
    } rows[] = {{"CT", true, true}, {"None", false, false}, {"IL", true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        choose(worked, QString::fromLatin1(row.state));
        failShown();
        EXPECT_EQ(unemployment->isChecked(), row.unemployment);
        EXPECT_EQ(disability->isChecked(), row.disability);
    }
    // Saved with IL worked, so the stored record also shows that passing through CT left no
    // disability state behind.
    save(w);
    failShown();
    const TFPEmpType stored = storedPayroll(QStringLiteral("Reyes"));
    EXPECT_EQ(stored.stateSUI, kStateIL);
    EXPECT_EQ(stored.payItemSUI, FindStatePayItem(kPayKindSUI, kStateIL, 3));
    EXPECT_EQ(stored.stateSDI, 0) << "IL has no disability tax";
}

// The state's filing status and setting offer what the lived state's withholding law of the shipped
// table reads: Maryland's local rate in the state setting, Connecticut's codes A to E in place of the
// filing status, Illinois the filing statuses and no setting; a state without law offers everything. The
// code chosen is stored as the state setting.
TEST_F(EmployeePayrollSettingsTest, TheStateSettingsOfferWhatTheStatesLawReads) {
    NameEditWindow* w = newEmployeeOfAnIllinoisCompany();
    ASSERT_TRUE(w);
    auto* lived = control<QComboBox>(w, "stateLived");
    auto* status = control<QComboBox>(w, "stateFilingStatus");
    auto* setting = control<QLineEdit>(w, "stateMisc");
    ASSERT_TRUE(lived && status && setting);
    // A label is matched to its field as its buddy, so the test sees the words that go with the
    // field wherever they stand. A field without a label gives an empty string.
    const auto labelOf = [w](QWidget* field) {
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->buddy() == field)
                return label->text();
        return QString();
    };
    const QStringList statuses = {"Single", "Married", "Married, filing separately", "Head of household"};
    // CT comes before IL and NY, so its code is chosen and then put aside while other states
    // replace the list; the return to CT after the loop shows whether it was kept.
    const struct {
        const char* state;
        const char* statusLabel;
        QStringList offered;
        const char* settingLabel; // empty: the row is not shown
    } rows[] = {{"MD", "Filing Status", statuses, "Local Rate (%)"},
                {"CT", "Withholding Code", {"A", "B", "C", "D", "E"}, ""},
                {"IL", "Filing Status", statuses, ""},
                {"NY", "Filing Status", statuses, "Other State Setting"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        choose(lived, QString::fromLatin1(row.state));
        failShown();
        QStringList offered;
        for (int k = 0; k < status->count(); ++k)
            offered << status->itemText(k);
        EXPECT_EQ(offered, row.offered);
        EXPECT_EQ(labelOf(status), QLatin1String(row.statusLabel));
        // isVisible needs all parents shown as well, so this works because newEmployee left the
        // Payroll Info tab in front.
        EXPECT_EQ(setting->isVisible(), *row.settingLabel != 0);
        if (*row.settingLabel) {
            EXPECT_EQ(labelOf(setting), QLatin1String(row.settingLabel));
        }
        if (QLatin1String(row.state) == QLatin1String("CT")) {
            choose(status, QStringLiteral("D"));
            picture(w, "employee-state-code.png");
        }
        if (QLatin1String(row.state) == QLatin1String("MD")) {
            // The rate belongs to MD. After the lived state ends at CT, the stored setting must be
            // the code D and not this 2.5.
            type(setting, QStringLiteral("2.5"));
            picture(w, "employee-state-local-rate.png");
        }
    }
    // The pop-up was refilled with filing statuses for IL and NY in between, so showing D means
    // the code was held outside the list.
    choose(lived, QStringLiteral("CT"));
    EXPECT_EQ(status->currentText(), QStringLiteral("D")) << "the code chosen shows again";
    failShown();
    save(w);
    failShown();
    const TFPEmpType stored = storedPayroll(QStringLiteral("Reyes"));
    EXPECT_EQ(stored.stateSWH, kStateCT);
    EXPECT_EQ(QString::fromLatin1(stored.stateMisc), QStringLiteral("D")) << "the code is the state setting";
}

// Unticking "The company pays this tax" on a company-paid unemployment item leaves nobody paying it: the
// save is refused with the reason and the window stays open, and no part without a name is ever written.
// Ticked again, the item saves as it was, and the Payroll Item List keeps its rows, none empty.
TEST_F(EmployeePayrollSettingsTest, AnUnemploymentItemNobodyPaysIsRefusedAndMakesNoUnnamedItem) {
    const struct {
        const char* state;
        const char* cityLine;
    } cases[] = {{"CT", "Hartford, CT 06101"}, {"MD", "Baltimore, MD 21201"}};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(
            interview(QStringLiteral("Unemployment Co %1").arg(++made), QString::fromLatin1(c.cityLine)));
        failShown();
        // Lists the names in record order and keeps empty ones, so an added, removed, renamed or
        // unnamed item makes the lists differ.
        const auto items = [] {
            QStringList names;
            for (int16_t rec = 1; rec < gpPayItemList()->GetElementsSize(); ++rec)
                if (const PayItemType* i = gpPayItemList()->Entry(rec))
                    names << i->name;
            return names;
        };
        // The employee's part has the same kind, so isEmployeeRec tells the two apart; the
        // company's record is the one wanted.
        int16_t sui = 0;
        for (int16_t rec = 1; rec < gpPayItemList()->GetElementsSize() && !sui; ++rec)
            if (const PayItemType* i = gpPayItemList()->Entry(rec);
                i && i->payItemType == kPayKindSUI && !i->isEmployeeRec)
                sui = rec;
        ASSERT_GT(sui, 0) << "the interview's unemployment item";
        const QString name = gpPayItemList()->Entry(sui)->name;
        ASSERT_TRUE(name.startsWith(QLatin1String(c.state))) << name.toStdString();
        ASSERT_TRUE(gpPayItemList()->Entry(sui)->paidByCompany);
        // Taken before the window opens; both the refused and the accepted save must leave the
        // list equal to it.
        const QStringList before = items();

        QAction* command = main().menuBar()->findChild<QAction*>(QStringLiteral("payrollItemList:"));
        ASSERT_TRUE(command) << "Lists > Payroll Item List";
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
            Q_EMIT m->aboutToShow();
        command->trigger();
        turn();
        auto* list = centers::FindListWindow<centers::PayItemListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc());
        ASSERT_TRUE(list);
        QAbstractItemModel* model = list->outline()->model();
        QModelIndex row;
        for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
            if (model->index(r, 0).data().toString() == name)
                row = model->index(r, 0);
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        list->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list->widget()));
        list->outline()->scrollTo(row);
        const QPoint at = list->outline()->visualRect(row).center();
        QTest::mouseClick(list->outline()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->outline()->viewport(), Qt::LeftButton, {}, at);
        // Finds the visible item window by its contents: a form with the kind control and a pay
        // item subform. It is called again after each OK to see whether the window stayed or
        // closed.
        const auto editor = [] {
            for (QWidget* w : QApplication::allWidgets())
                if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                    if (FormWinValidObjID(f, payobj::kKind) && PayItemSubForm(f))
                        return f;
            // The cast gives this return the same type as the one above; a plain nullptr would
            // keep the lambda's type from being deduced.
            return static_cast<FormWinType*>(nullptr);
        };
        FormWinType* form = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return (form = editor()) != nullptr;
            },
            60000))
            << "the item's window";
        // The company part's check box, looked up with PayItemWindowObj on the item's window.
        FormObj* choice = PayItemWindowObj(form, payobj::kCoPartChoice);
        auto* companyPays = choice ? qobject_cast<QAbstractButton*>(choice->viewer()) : nullptr;
        ASSERT_TRUE(companyPays && companyPays->isVisible() && companyPays->isEnabled());
        ASSERT_TRUE(companyPays->isChecked());
        // Clicks near the left edge, where the box is drawn. A check box reacts on its box and
        // text, so the middle of a wide one could be empty space.
        QTest::mouseClick(companyPays, Qt::LeftButton, {}, QPoint(8, companyPays->height() / 2));
        turn();
        ASSERT_FALSE(companyPays->isChecked());
        click(form, kOKButtonID);
        turn();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_TRUE((alerts.shown.front().message + alerts.shown.front().informativeText)
                        .contains(QStringLiteral("Someone must pay this tax")));
        // Cleared so that the alert check after the second OK sees only what that save says.
        alerts.shown.clear();
        picture(qobject_cast<QWidget*>(FormWinGetWindow(form)), "payroll-item-nobody-pays.png");
        // The same form must still be open, not merely another item window, so the user can
        // correct the entry.
        ASSERT_EQ(editor(), form) << "the window stays";
        EXPECT_EQ(items(), before) << "nothing written";

        // Only the tick is put back; the second OK then has to succeed from the state the refusal
        // left behind.
        QTest::mouseClick(companyPays, Qt::LeftButton, {}, QPoint(8, companyPays->height() / 2));
        turn();
        ASSERT_TRUE(companyPays->isChecked());
        click(form, kOKButtonID);
        turn();
        failShown();
        EXPECT_FALSE(editor()) << "saved";
        // Equal lists also mean that no employee part was added by the detour through "nobody
        // pays".
        EXPECT_EQ(items(), before) << "no item without a name";
        EXPECT_TRUE(gpPayItemList()->Entry(sui)->paidByCompany);
        // The list window's own rows are checked as well as the records, through the model taken
        // before the edit.
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_FALSE(model->index(r, 0).data().toString().isEmpty()) << "row " << r;
    }
}

} // namespace
