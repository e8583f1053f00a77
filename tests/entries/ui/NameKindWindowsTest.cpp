// The customer, vendor, employee and other-name windows as the user reaches them: a name typed in the
// checking register's payee field (opened from Lists ▸ Chart of Accounts with Use Register), Set Up, its
// kind chosen in the kind question, the window filled by keys and clicks and saved; what a fresh
// connection and the company file hold afterwards. Also the customer window's layouts and tabs, the job
// status pop-up, the date stamp and the notepad opener. Under the virtual display pictures are written.

#include "NameKindFixture.h"

#include "../../support/Screenshot.h"

#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "controls/FOTable.h"
#include "core/base/WindowGlue.h"
#include "entries/DefineCustomFields.h"
#include "entries/NameKinds.h"
#include "entries/ui/DefineCustomFieldsWindow.h"
#include "entries/ui/ItemNotesView.h"
#include "entries/ui/NameKindPages.h"
#include "entries/ui/TFComboBox.h"
#include "forms/FormWin.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/PayItemGrids.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

using namespace entries;
using programtest::turn;

namespace {

using namespace nametest;

constexpr int kSetUpButton = 3;

class NameKindWindowsTest : public nametest::NameKindFixture {
protected:
    void SetUp() override {
        NameKindFixture::SetUp();
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        ASSERT_GT(checking, 0);
    }

    // Types the name in the register's payee field and leaves it: Set Up, the kind, then `fill` runs on the
    // modal name window that opens (it ends the window's run).
    void setUpFromPayee(const QString& text, int16_t kind, const std::function<void(NameEditWindow*)>& fill) {
        QWidget* window = openRegister(checking);
        ASSERT_NE(window, nullptr);
        FormWinType* form = FormWinFromWindow(window);
        auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
        ASSERT_TRUE(grid && grid->regObj());
        FormObj* payeeObj = FormMgrGetObj(grid->regObj()->formMgr.get(), kRegFieldPayee);
        ASSERT_TRUE(payeeObj && payeeObj->viewer());
        auto* payee = qobject_cast<QLineEdit*>(payeeObj->viewer());
        ASSERT_TRUE(payee);
        QTest::mouseClick(payee, Qt::LeftButton);
        QTest::keyClicks(payee, text);
        bool filled = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto open = windows();
            if (filled || open.empty() || !open.back()->isModal())
                return;
            filled = true;
            poll.stop();
            QPointer<NameEditWindow> w = open.back();
            fill(w);
            // A refused save keeps the window: say why and end its run.
            if (w && w->isVisible()) {
                ADD_FAILURE() << alertTexts().join(u';').toStdString();
                click(w, "cancel");
            }
        });
        poll.start();
        alerts.answer(kSetUpButton);
        const bool asked = withModalForm([&] { QTest::keyClick(payee, Qt::Key_Tab); },
                                         [&](FormWinType* kindForm) {
                                             click(kindForm, kind);
                                             click(kindForm, kKindOK);
                                         });
        EXPECT_TRUE(asked) << "the kind question";
        EXPECT_TRUE(filled) << "the name window";
        turn();
        // The question that offered Set Up.
        ASSERT_FALSE(alerts.shown.isEmpty());
        EXPECT_TRUE(alerts.shown.front().informativeText.contains(text) ||
                    alerts.shown.front().message.contains(text));
        alerts.shown.removeFirst();
    }
    // A payroll item of the company.
    static void storePayItem(int16_t rec, const QString& name, int16_t type) {
        store::Context& c = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        PayItemType item;
        item.name = name;
        item.payItemType = type;
        store::ObjectPtr o = c.insert(cPayItemsTableID);
        Object2Entity(item, *o);
        o->setValue(u"recNum", rec);
        ASSERT_TRUE(c.save());
    }
    // The grid of the employee window's payroll tab, its tab shown and the grid given the focus.
    static PeloraTable* focusPayItemsGrid(NameEditWindow* w, int16_t id) {
        if (!w->selectTab(QStringLiteral("Payroll Info")))
            return nullptr;
        turn();
        FormWinType* form = payItemsForm(w);
        auto* table = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
        if (!table || !table->peloraTable())
            return nullptr;
        FormWinSelectObj(form, id, kFocusTypeMove);
        turn();
        return table->peloraTable();
    }
    // The pay-items form of an employee's window: it is shown in the window's payroll tab.
    static FormWinType* payItemsForm(NameEditWindow* w) { return w ? FormWinFromWindow(w) : nullptr; }
    // The text line of a grid's column editor.
    static QLineEdit* cellLine(PeloraTable* table, int16_t column) {
        FormObj* editor = TableGetObj(table, column);
        auto* viewer = editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
        auto* line = qobject_cast<QLineEdit*>(viewer);
        return line || !viewer ? line : viewer->findChild<QLineEdit*>();
    }
    // Types into the open row's cell and leaves it by Tab.
    static void typeCell(PeloraTable* table, int16_t column, const QString& text) {
        QLineEdit* line = cellLine(table, column);
        ASSERT_NE(line, nullptr) << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The first row's last cell left by Tab, which opens a blank row below.
    static void tabPastLastCell(PeloraTable* table, int16_t column) {
        ASSERT_TRUE(table->selectRow(0, true, column));
        turn();
        QLineEdit* line = cellLine(table, column);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // The employee's payroll record as stored.
    static void storePayroll(int16_t emp, const TFPEmpType& payroll) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        EXPECT_TRUE(NameWritePayroll(c.get(), payroll, emp));
        EXPECT_TRUE(c->endTransaction(true));
    }
    // An employee paid 20.00 an hour by a payroll item of the company.
    static int16_t addPaidEmployee(const QString& text, const QString& initials) {
        storePayItem(kHourlyWage, QStringLiteral("Hourly Wage"), 0);
        const int16_t emp = addName(text, 2, [&initials](Name& n) { n.initials = initials; });
        TFPEmpType payroll;
        payroll.numHourlyPayItems = 1;
        payroll.hourlyPayItems[0].payItem = kHourlyWage;
        payroll.hourlyPayItems[0].amount = DollarType(20, 0, true);
        storePayroll(emp, payroll);
        return emp;
    }
    static constexpr int16_t kHourlyWage = 5;
    int16_t checking = 0;
};

TEST_F(NameKindWindowsTest, AVendorSetUpFromThePayeeRecordsItsOpeningBill) {
    setUpFromPayee(QStringLiteral("Acme Supply"), kVendorKind, [this](NameEditWindow* w) {
        EXPECT_EQ(w->property("layoutName").toString(), "VendorEdit");
        EXPECT_TRUE(w->windowTitle().startsWith("New Vendor"));
        EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Acme Supply");
        typeInto(w, "openingBalance", QStringLiteral("100"));
        typeInto(w, "accountNumber", QStringLiteral("A-77"));
        click(w, "save");
    });
    failShown();
    const int16_t rec = findName(QStringLiteral("Acme Supply"));
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 1);
    EXPECT_EQ(n->noteOrAccNum, "A-77");
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT printf('%.2f', s.ZAMOUNT) FROM ZTARGS s JOIN ZNAMES n ON n.Z_PK = "
                  "s.ZNAMEMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 9 AND n.ZNAME = 'Acme Supply';")),
              "-100.00");

    // Saving it again never records another bill.
    NameEditWindow* w = open(rec, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("openingBalance")), nullptr);
    typeInto(w, "accountNumber", QStringLiteral("A-78"));
    click(w, "save");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 9;")), "1");
}

TEST_F(NameKindWindowsTest, ACustomerSetUpFromThePayeeThenAJobOfIt) {
    setUpFromPayee(QStringLiteral("Riverside"), kCustomerKind, [this](NameEditWindow* w) {
        EXPECT_EQ(w->property("layoutName").toString(), "CustomerJobEdit");
        EXPECT_TRUE(w->windowTitle().startsWith("New Customer"));
        typeBlock(w, "addressBlob", {"Riverside", "4 Quay Rd", "Portland, OR 97201"});
        typeInto(w, "openingBalance", QStringLiteral("150.00"));
        typeInto(w, "asOfDate", dateText(DateType(15, 1, 112)));
        typeInto(w, "resaleNumber", QStringLiteral("R-1"));
        click(w, "save");
    });
    failShown();
    const int16_t rec = findName(QStringLiteral("Riverside"));
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 0);
    EXPECT_EQ(n->addr[1], "4 Quay Rd");
    EXPECT_EQ(n->city[0], "Portland");
    EXPECT_EQ(n->resaleNum, "R-1");
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', s.ZAMOUNT), COUNT(*) FROM ZTARGS s JOIN ZNAMES n ON "
                              "n.Z_PK = s.ZNAMEMO WHERE s.ZVIEW = 4 AND n.ZNAME = 'Riverside';")),
        "150.00|1");
    // The invoice is dated and due on the as-of date, in the simple layout.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT date(s.ZDATE + 978307200, 'unixepoch'), date(s.ZDUEDATE + 978307200, "
                  "'unixepoch'), f.ZTEMPLATENAME FROM ZTARGS s JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO "
                  "JOIN ZMASTERS m ON m.Z_PK = s.ZMASTERMO LEFT JOIN ZFORMTEMPLATE f ON f.Z_PK = "
                  "m.ZTEMPLATEMO WHERE s.ZVIEW = 4 AND s.ZISSOURCE = 1 AND n.ZNAME = 'Riverside';")),
              "2012-01-15|2012-01-15|Simple Invoice");

    // A job of it: its own layout and title, the customer's name before its own.
    NameEditWindow* job = NameEditWindow::openNewJob(rec);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->property("layoutName").toString(), "JobEdit");
    EXPECT_TRUE(job->windowTitle().startsWith("New Job"));
    EXPECT_EQ(child<QLineEdit>(job, "parentName")->text(), "Riverside");
    typeInto(job, "name", QStringLiteral("Deck"));
    typeInto(job, "jobDescription", QStringLiteral("Rebuild the deck"));
    click(job, "save");
    failShown();
    const int16_t jobRec = findName(QStringLiteral("Deck"), rec);
    const std::optional<Name> j = stored(jobRec);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->parent, rec);
    EXPECT_EQ(j->subLevel, 1);
    EXPECT_EQ(j->jobDescription, "Rebuild the deck");
    // A customer with a job opens without job information.
    NameEditWindow* again = open(rec, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->property("layoutName").toString(), "CustomerEdit");
    EXPECT_FALSE(tabTitles(again).contains("Job Info"));
}

TEST_F(NameKindWindowsTest, AnEmployeeSetUpFromThePayeeIsStoredWithItsPayrollRecord) {
    setUpFromPayee(QStringLiteral("Lee Park"), kEmployeeKind, [this](NameEditWindow* w) {
        EXPECT_EQ(w->property("layoutName").toString(), "EmployeeEdit");
        EXPECT_EQ(child<QLineEdit>(w, "firstName")->text(), "Lee");
        EXPECT_EQ(child<QLineEdit>(w, "lastName")->text(), "Park");
        EXPECT_EQ(child<QLineEdit>(w, "initials")->text(), "LP");
        typeInto(w, "SSNumber", QStringLiteral("123-45-6789"));
        typeInto(w, "hireDate", dateText(DateType(1, 3, 111)));
        click(w, "save");
    });
    failShown();
    const int16_t rec = findName(QStringLiteral("Lee Park"));
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 2);
    EXPECT_EQ(n->initials, "LP");
    EXPECT_EQ(n->taxID, "123-45-6789");
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), rec, payroll), kEmpDataFound);
    EXPECT_EQ(payroll.hireDate.GetFullYear(), 2011);
    EXPECT_EQ(payroll.hireDate.GetMonth(), 3);
}

TEST_F(NameKindWindowsTest, AnHourlyRateChangedInThePayItemsIsStoredWithTheEmployee) {
    const int16_t emp = addPaidEmployee(QStringLiteral("Pat Hour"), QStringLiteral("PH"));
    NameEditWindow* w = open(emp, 3);
    ASSERT_NE(w, nullptr);
    PeloraTable* grid = focusPayItemsGrid(w, kHourlyGridObj);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows(), 1) << "the stored row shows";
    ASSERT_TRUE(grid->selectRow(0, true, 1));
    turn();
    typeCell(grid, 1, QStringLiteral("25.50"));
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    EXPECT_EQ(payroll.numHourlyPayItems, 1);
    EXPECT_EQ(payroll.hourlyPayItems[0].payItem, kHourlyWage);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(25, 50, true)), 0);
}

// Tab past the other pay items' last cell opens a blank row; OK keeps only the rows with an item.
TEST_F(NameKindWindowsTest, ABlankPayItemRowOpenedByTabIsNotStored) {
    constexpr int16_t kBonus = 3;
    constexpr int16_t kCustomGridObj = 30969;
    storePayItem(kBonus, QStringLiteral("Bonus"), 3);
    const int16_t emp =
        addName(QStringLiteral("Pat Bonus"), 2, [](Name& n) { n.initials = QStringLiteral("PB"); });
    TFPEmpType record;
    record.numCustomPayItems = 1;
    record.customPayItems[0].payItem = kBonus;
    record.customPayItems[0].amount = DollarType(100, 0, true);
    storePayroll(emp, record);
    NameEditWindow* w = open(emp, 3);
    ASSERT_NE(w, nullptr);
    PeloraTable* grid = focusPayItemsGrid(w, kCustomGridObj);
    ASSERT_NE(grid, nullptr);
    tabPastLastCell(grid, 2);
    EXPECT_GE(TableGetTotRows(grid), 2) << "Tab past the last cell opened a row";
    click(w, "save");
    failShown();
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    ASSERT_EQ(payroll.numCustomPayItems, 1) << "no row without an item";
    EXPECT_EQ(payroll.customPayItems[0].payItem, kBonus);
}

struct PayItemNameEdit : EdListViewEditBase {
    QString name;
    bool operator==(const PayItemNameEdit& o) const { return name == o.name; }
};

// The company's payroll items as a list, so that the grids' item column takes a typed name.
class TestPayItemList : public EdListNamedTemplate<PayItemType, PayItemNameEdit> {
public:
    TestPayItemList()
        : EdListNamedTemplate(QStringLiteral("payItems"), kPayItemsListID, 1, 200, 31, 31,
                              PayItemNameCompare) {}
};

// An hourly row typed by the item's name, then Tab past its rate (which opens a blank row), OK and Save:
// the employee's payroll record holds the one row with its item.
TEST_F(NameKindWindowsTest, AnHourlyRowTypedByItemNameIsStoredWithoutTheBlankRowTabOpened) {
    storePayItem(kHourlyWage, QStringLiteral("Hourly Wage"), 0);
    // The company opens again with the payroll items as a list.
    EdListRegisterMaker(kPayItemsListID, [] { return std::make_unique<TestPayItemList>(); });
    const auto unregister = qScopeGuard([] { EdListRegisterMaker(kPayItemsListID, nullptr); });
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_NE(EdListTypeToList(kPayItemsListID), nullptr);
    const int16_t emp =
        addName(QStringLiteral("Pat Hour"), 2, [](Name& n) { n.initials = QStringLiteral("PH"); });
    NameEditWindow* w = open(emp, 3);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
    turn();
    FormWinType* form = payItemsForm(w);
    ASSERT_NE(form, nullptr);
    auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, kHourlyGridObj));
    ASSERT_TRUE(table && table->peloraTable());
    // The form view fills the tab, and the last column reaches the grid's right edge (its scroller
    // aside).
    const QWidget* view = child<QWidget>(w, "payItemsForm");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_GE(view->width(), w->tabs()->currentWidget()->width() - 40);
    double columns = 0;
    for (const PeloraTableField& f : table->peloraTable()->fields())
        columns += f.colVisible() ? f.width : 0;
    EXPECT_GE(columns, table->peloraTable()->bodyRect.width() - 20);
    // Clicked into, the grid takes the keys.
    QTest::mouseClick(const_cast<QWidget*>(view), Qt::LeftButton, {},
                      table->peloraTable()->bodyRect.topLeft().toPoint() + QPoint(20, 8));
    turn();
    typeCell(table->peloraTable(), 0, QStringLiteral("Hourly Wage"));
    typeCell(table->peloraTable(), 1, QStringLiteral("22.75"));
    EXPECT_GE(TableGetTotRows(table->peloraTable()), 2) << "Tab past the rate opened a blank row";
    EXPECT_TRUE(alertTexts().isEmpty());
    click(w, "save");
    failShown();
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    ASSERT_EQ(payroll.numHourlyPayItems, 1) << "no row without an item";
    EXPECT_EQ(payroll.hourlyPayItems[0].payItem, kHourlyWage);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(22, 75, true)), 0);
}

// An employee set up from the register's payee field gets an hourly row typed on the Payroll Info tab of
// its window; the fresh connection reads the row with the new employee.
TEST_F(NameKindWindowsTest, AnEmployeeSetUpFromThePayeeTakesAnHourlyRowOnItsPayrollTab) {
    storePayItem(kHourlyWage, QStringLiteral("Hourly Wage"), 0);
    EdListRegisterMaker(kPayItemsListID, [] { return std::make_unique<TestPayItemList>(); });
    const auto unregister = qScopeGuard([] { EdListRegisterMaker(kPayItemsListID, nullptr); });
    ASSERT_TRUE(reopenWithDesktop());
    setUpFromPayee(QStringLiteral("Kim Lowe"), kEmployeeKind, [this](NameEditWindow* w) {
        ASSERT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        FormWinType* form = payItemsForm(w);
        ASSERT_NE(form, nullptr);
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, kHourlyGridObj));
        ASSERT_TRUE(table && table->peloraTable());
        auto* view = child<QWidget>(w, "payItemsForm");
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view, Qt::LeftButton, {},
                          table->peloraTable()->bodyRect.topLeft().toPoint() + QPoint(20, 8));
        turn();
        typeCell(table->peloraTable(), 0, QStringLiteral("Hourly Wage"));
        typeCell(table->peloraTable(), 1, QStringLiteral("18.00"));
        EXPECT_TRUE(w->isWindowModified());
        typeInto(w, "SSNumber", QStringLiteral("123-45-6789"));
        click(w, "save");
    });
    failShown();
    EXPECT_TRUE(windows().empty());
    const int16_t rec = findName(QStringLiteral("Kim Lowe"));
    ASSERT_GT(rec, 0);
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), rec, payroll), kEmpDataFound);
    ASSERT_EQ(payroll.numHourlyPayItems, 1);
    EXPECT_EQ(payroll.hourlyPayItems[0].payItem, kHourlyWage);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(18, 0, true)), 0);
}

// The pay items dirty the window as its fields do: a blank row opened by Tab does not, a typed rate does
// and stays so when a name field is changed and changed back. Closing it asks; Cancel keeps it open,
// Don't Save stores nothing, and the window goes with its controller (opened again, it is a new one).
TEST_F(NameKindWindowsTest, ClosingAnEmployeeWithChangedPayItemsAsksAndDontSaveStoresNothing) {
    const int16_t emp = addPaidEmployee(QStringLiteral("Pat Hour"), QStringLiteral("PH"));
    NameEditWindow* w = open(emp, 3);
    ASSERT_NE(w, nullptr);
    QPointer<TFWindowController> controller = TFWindowController::controllerOf(w);
    ASSERT_NE(controller, nullptr) << "the name window keeps its own controller";
    const WindowControllerInfo* listed = controller.data();
    const auto inDocument = [listed] {
        const auto& all = TFCompanyFileDoc::currentCompanyDoc()->windowControllers();
        return std::find(all.begin(), all.end(), listed) != all.end();
    };
    EXPECT_TRUE(inDocument());
    PeloraTable* grid = focusPayItemsGrid(w, kHourlyGridObj);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(controller->formsBase(), child<QWidget>(w, "payItemsForm"));
    tabPastLastCell(grid, 1);
    EXPECT_GE(TableGetTotRows(grid), 2) << "Tab past the last cell opened a row";
    EXPECT_FALSE(w->isWindowModified()) << "a blank row changes nothing";
    ASSERT_TRUE(grid->selectRow(0, true, 1));
    turn();
    typeCell(grid, 1, QStringLiteral("31.00"));
    EXPECT_TRUE(w->isWindowModified());
    typeInto(w, "mainPhone", QStringLiteral("5"));
    QLineEdit* phone = child<QLineEdit>(w, "mainPhone");
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Backspace);
    EXPECT_TRUE(w->isWindowModified()) << "the pay items keep the window changed";

    alerts.answer(3); // Cancel
    w->close();
    turn();
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    alerts.answer(2); // Don't Save
    w->close();
    turn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(windows().empty());
    EXPECT_FALSE(inDocument());
    EXPECT_TRUE(controller.isNull()) << "the controller went with its window";
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    ASSERT_EQ(payroll.numHourlyPayItems, 1);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(20, 0, true)), 0);

    // Opened again: a new window over the stored rate, unchanged.
    NameEditWindow* again = open(emp, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isWindowModified());
    grid = focusPayItemsGrid(again, kHourlyGridObj);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows(), 1);

    // Closing the company asks the changed window too, and Cancel keeps both open; Save at the window's
    // close stores the rate and the window goes.
    ASSERT_TRUE(grid->selectRow(0, true, 1));
    turn();
    typeCell(grid, 1, QStringLiteral("32.00"));
    alerts.answer(3); // Cancel
    EXPECT_FALSE(QueryCloseSystem(true, true, false));
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_NE(TFCompanyFileDoc::currentCompanyDoc(), nullptr);
    ASSERT_EQ(windows().size(), 1u);
    alerts.answer(1); // Save
    again->close();
    turn();
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(windows().empty());
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(32, 0, true)), 0);
}

// A payroll record that cannot be written fails the whole save: the window stays open with its entries
// and says so, and neither the name's change nor the pay items are stored.
TEST_F(NameKindWindowsTest, AFailedPayrollWriteStoresNeitherTheNameNorThePayItems) {
    const int16_t emp = addPaidEmployee(QStringLiteral("Pat Hour"), QStringLiteral("PH"));
    NameEditWindow* w = open(emp, 3);
    ASSERT_NE(w, nullptr);
    typeInto(w, "SSNumber", QStringLiteral("987-65-4321"));
    PeloraTable* grid = focusPayItemsGrid(w, kHourlyGridObj);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->selectRow(0, true, 1));
    turn();
    typeCell(grid, 1, QStringLiteral("31.00"));
    const auto write = NameHooks().writeEmpData;
    const auto restore = qScopeGuard([write] { NameHooks().writeEmpData = write; });
    NameHooks().writeEmpData = [](EdListConnection*, const TFPEmpType&, int16_t) { return false; };
    click(w, "save");
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_EQ(child<QLineEdit>(w, "SSNumber")->text(), "987-65-4321");
    EXPECT_TRUE(stored(emp)->taxID.isEmpty());
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(20, 0, true)), 0);

    // Written again, the next Save stores both and the window goes.
    NameHooks().writeEmpData = write;
    click(w, "save");
    failShown();
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(stored(emp)->taxID, "987-65-4321");
    ASSERT_EQ(NameReadPayroll(fresh.get(), emp, payroll), kEmpDataFound);
    EXPECT_EQ(BalCompare(payroll.hourlyPayItems[0].amount, DollarType(31, 0, true)), 0);
}

// Fields defined for customers show on a customer's Additional Info tab under their labels (a vendor
// sees its own), take what is typed and are stored with the name.
TEST_F(NameKindWindowsTest, DefinedCustomFieldsShowOnTheKindsWindowAndAreStored) {
    const int16_t rec = addName(QStringLiteral("Field Co"), 0);
    const int16_t vendor = addName(QStringLiteral("Field Supply"), 1);
    NameEditWindow* w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    auto* box = child<QWidget>(w, "customFields");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isHidden()) << "no fields defined yet";

    click(w, "defineFields");
    auto* d = w->findChild<DefineCustomFieldsWindow*>();
    ASSERT_NE(d, nullptr);
    QTableWidget* t = d->table();
    t->item(0, 0)->setText(QStringLiteral("Region"));
    t->item(0, 1)->setCheckState(Qt::Checked);
    t->item(2, 0)->setText(QStringLiteral("Account Rep"));
    t->item(2, 1)->setCheckState(Qt::Checked);
    t->item(3, 0)->setText(QStringLiteral("Carrier"));
    t->item(3, 2)->setCheckState(Qt::Checked);
    d->clickOk();
    alertTexts();
    turn();

    // The customer's two fields, in field order; the rest hidden.
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(child<QLabel>(w, "customFieldTitle1")->text(), QStringLiteral("Region:"));
    EXPECT_EQ(child<QLabel>(w, "customFieldTitle2")->text(), QStringLiteral("Account Rep:"));
    EXPECT_TRUE(child<QLineEdit>(w, "customFieldData3")->isHidden());
    typeInto(w, "customFieldData2", QStringLiteral("Dana"));
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->customField[2], QStringLiteral("Dana"));

    NameEditWindow* v = open(vendor, 2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(child<QLabel>(v, "customFieldTitle1")->text(), QStringLiteral("Carrier:"));
    EXPECT_TRUE(child<QLineEdit>(v, "customFieldData2")->isHidden());
}

TEST_F(NameKindWindowsTest, TypedInitialsOpenTheEmployeeWithAnEmptyBlockAndTakenOnesWarn) {
    addName(QStringLiteral("Jo Q Smith"), 2, [](Name& n) { n.initials = QStringLiteral("JQS"); });
    QTimer::singleShot(0, [this] {
        ASSERT_FALSE(windows().empty());
        NameEditWindow* w = windows().back();
        EXPECT_TRUE(child<QPlainTextEdit>(w, "addressBlob")->toPlainText().isEmpty());
        EXPECT_EQ(child<QLineEdit>(w, "initials")->text(), "JS");
        typeInto(w, "initials", QStringLiteral("jqs"));
        EXPECT_EQ(alertTexts().size(), 1);
        EXPECT_TRUE(child<QLineEdit>(w, "initials")->hasFocus());
        click(w, "cancel");
    });
    EXPECT_EQ(names()->SetUpItem(QStringLiteral("JQS"), nullptr, 3, 1), -1);
}

TEST_F(NameKindWindowsTest, ANewEmployeesInitialsFollowTheNameParts) {
    addName(QStringLiteral("Jo Q Smith"), 2, [](Name& n) { n.initials = QStringLiteral("JQS"); });
    NameEditWindow* w = open(0, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith("New Employee"));
    typeInto(w, "firstName", QStringLiteral("Jane"));
    typeInto(w, "middleInitial", QStringLiteral("Q"));
    typeInto(w, "lastName", QStringLiteral("Smith"));
    typeInto(w, "SSNumber", QStringLiteral("123-45-6789"));
    EXPECT_EQ(child<QLineEdit>(w, "initials")->text(), "JS");
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Jane Q Smith");
    click(w, "save");
    failShown();
    const std::optional<Name> n = stored(findName(QStringLiteral("Jane Q Smith")));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->initials, "JS");
}

// The customer's rep is picked from the employees by name; the store keeps the employee.
TEST_F(NameKindWindowsTest, TheRepIsAnEmployeePickedByName) {
    const int16_t lee =
        addName(QStringLiteral("Lee Park"), 2, [](Name& n) { n.initials = QStringLiteral("LP"); });
    addName(QStringLiteral("Ann Wu"), 2, [](Name& n) { n.initials = QStringLiteral("AW"); });
    const int16_t rec = addName(QStringLiteral("Rep Co"), 0);
    NameEditWindow* w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    typeInto(w, "repInitials", QStringLiteral("Lee Park"));
    EXPECT_EQ(child<QLineEdit>(w, "repInitials")->text(), "Lee Park");
    click(w, "save");
    failShown();
    std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->rep, lee);
    // Opened again, the field names the rep.
    w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLineEdit>(w, "repInitials")->text(), "Lee Park");
}

TEST_F(NameKindWindowsTest, TheCustomerWindowsTabsStatusPopUpAndNotes) {
    const char* const statuses[] = {"Pending", "Awarded", "In progress", "Closed", "Not awarded"};
    for (int i = 1; i <= 5; ++i)
        PrefGetPref()->setJobStatusString(i, QString::fromLatin1(statuses[i - 1]));
    const int16_t rec = addName(QStringLiteral("Status Co"), 0, [](Name& n) {
        n.jobStatus = 3;
        n.first = QStringLiteral("John");
        n.mi = QStringLiteral("Q");
        n.last = QStringLiteral("Smith");
        n.companyName = QStringLiteral("Status Co");
        n.tel1 = QStringLiteral("555-0100");
    });
    NameEditWindow* w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tabTitles(w), (QStringList{"Address Info", "Additional Info", "Job Info", "Notes"}));
    // The merchant service's tab comes once, at its place, however often it is turned on.
    w->kindPage()->setMerchantServiceActive(true);
    w->kindPage()->setMerchantServiceActive(true);
    EXPECT_EQ(tabTitles(w),
              (QStringList{"Address Info", "Additional Info", "Job Info", "Payment Info", "Notes"}));
    w->kindPage()->setMerchantServiceActive(false);
    EXPECT_EQ(tabTitles(w).size(), 4);

    auto* status = child<QComboBox>(w, "jobStatus");
    ASSERT_EQ(status->count(), 6);
    EXPECT_EQ(status->itemText(0), "None");
    EXPECT_EQ(status->currentIndex(), 3);
    EXPECT_FALSE(w->isWindowModified());
    w->selectTab(QStringLiteral("Job Info"));
    status->setFocus();
    QTest::keyClick(status, Qt::Key_Down);
    turn();
    EXPECT_EQ(status->currentIndex(), 4);
    EXPECT_TRUE(w->isWindowModified());
    // A status renamed in the preferences shows at once; the choice stays.
    PrefGetPref()->setJobStatusString(2, QStringLiteral("Won"));
    EXPECT_EQ(status->itemText(2), "Won");
    EXPECT_EQ(status->currentIndex(), 4);

    // The date stamp: into an empty note, then after an empty line.
    const QString today = GetSystemDate().ToNormalizedNSDate().date().toString(QStringLiteral("MM/dd/yyyy"));
    click(w, "dateStamp");
    EXPECT_EQ(w->notesView()->toPlainText(), today + QStringLiteral(":  "));
    QTest::keyClicks(w->notesView(), "called");
    w->selectTab(QStringLiteral("Address Info"));
    child<QLineEdit>(w, "name")->setFocus();
    click(w, "dateStamp");
    EXPECT_EQ(w->notesView()->toPlainText(),
              today + QStringLiteral(":  called\n\n") + today + QStringLiteral(":  "));

    // Printed notes begin with who the customer is.
    EXPECT_EQ(
        w->notesPrintView()->toPlainText(),
        QStringLiteral("Notes for Customer Smith, John Q\nCompany: Status Co\nContact: \nPhone: 555-0100\n"
                       "Alt Contact: \nAlt Phone: \n\n") +
            w->notesView()->toPlainText());
    EXPECT_EQ(w->notesPrintView()->printJobTitle(), w->notesView()->printJobTitle());

    // Closing the changed window asks; Don't Save stores nothing.
    alerts.answer(2);
    w->close();
    turn();
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(stored(rec)->jobStatus, 3);
    EXPECT_TRUE(stored(rec)->notes.isEmpty());
}

TEST_F(NameKindWindowsTest, ASynchronisedCustomerIsShadedOnTenFieldsAndItsJobOnNone) {
    Prefs::setContactsSyncAvailable(true);
    PrefGetPref()->setSyncOn(true);
    ASSERT_TRUE(PrefGetPref()->syncOn());
    const int16_t rec = addName(QStringLiteral("Synced Co"), 0, [](Name& n) { n.shouldSync = true; });
    const int16_t job = addName(QStringLiteral("Synced Job"), 0, [&](Name& n) {
        n.shouldSync = true;
        n.parent = rec;
        n.subLevel = 1;
    });
    auto shaded = [](NameEditWindow* w) {
        QStringList out;
        for (QWidget* f : w->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)) &&
                f->palette().color(QPalette::Base) == SyncFieldShadingColor())
                out << f->objectName();
        out.sort();
        return out;
    };
    NameEditWindow* customer = open(rec, 1);
    NameEditWindow* jobWindow = open(job, 1);
    ASSERT_TRUE(customer && jobWindow);
    EXPECT_EQ(shaded(customer),
              (QStringList{"addressBlob", "companyName", "email", "firstName", "lastName", "mainPhone",
                           "middleInitial", "name", "prefix", "shipToAddressBlob"}));
    EXPECT_TRUE(shaded(jobWindow).isEmpty());
    // Turned off, the shade goes at once.
    PrefGetPref()->setSyncOn(false);
    EXPECT_TRUE(shaded(customer).isEmpty());
    Prefs::setContactsSyncAvailable(false);
}

TEST_F(NameKindWindowsTest, ChangeTypeMakesAnOtherNameAVendor) {
    const int16_t rec = addName(QStringLiteral("Sometimes Supplier"), 3);
    NameEditWindow* w = open(rec, 4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->property("layoutName").toString(), "PayeeEdit");
    auto* change = child<QPushButton>(w, "changeType");
    ASSERT_TRUE(change && change->isVisible());
    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(change, Qt::LeftButton); },
                              [&](FormWinType* kindForm) {
                                  click(kindForm, kVendorKind);
                                  click(kindForm, kKindOK);
                              }));
    EXPECT_TRUE(w->isWindowModified());
    // A field changed and changed back leaves the window changed by its kind.
    typeInto(w, "mainPhone", QStringLiteral("5"));
    QLineEdit* phone = child<QLineEdit>(w, "mainPhone");
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Backspace);
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 1);
    EXPECT_EQ(n->name, "Sometimes Supplier");
}

TEST_F(NameKindWindowsTest, EditNotesOpensTheNamesWindowOnItsNotesTab) {
    const int16_t rec = addName(QStringLiteral("Noted Vendor"), 1);
    Notepad(nullptr, 0, rec);
    turn();
    ASSERT_EQ(windows().size(), 1u);
    NameEditWindow* w = windows().front();
    EXPECT_EQ(w->tabs()->currentWidget()->objectName(), "Notes");
    EXPECT_EQ(w->property("layoutName").toString(), "VendorEdit");
}

TEST_F(NameKindWindowsTest, Screenshot) {
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    const int16_t rec = addName(QStringLiteral("Riverside"), 0, [](Name& n) {
        n.companyName = QStringLiteral("Riverside Builders");
        n.addr = {QStringLiteral("Riverside Builders"),
                  QStringLiteral("4 Quay Rd"),
                  QStringLiteral("Portland, OR 97201"),
                  {},
                  {}};
    });
    CustNameFieldMap fields{};
    fields[0] = {QStringLiteral("Region"), 1, 0, 0};
    fields[1] = {QStringLiteral("Account Rep"), 1, 1, 0};
    ASSERT_TRUE(SaveCustomFields(fields, nullptr));
    NameEditWindow* w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, dir + QStringLiteral("/customer-window.png"), true));
    w->selectTab(QStringLiteral("Additional Info"));
    turn();
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w, {}, dir + QStringLiteral("/customer-additional-info.png"), true));
    NameEditWindow* job = NameEditWindow::openNewJob(rec);
    ASSERT_NE(job, nullptr);
    job->selectTab(QStringLiteral("Job Info"));
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(job, {}, dir + QStringLiteral("/job-window.png"), true));
    const int16_t emp = addName(QStringLiteral("Lee Park"), 2, [](Name& n) {
        n.first = QStringLiteral("Lee");
        n.last = QStringLiteral("Park");
        n.initials = QStringLiteral("LP");
    });
    // Its pay items, named through a payroll-items list.
    constexpr int16_t kBonus = 3;
    storePayItem(kHourlyWage, QStringLiteral("Hourly Wage"), 0);
    storePayItem(kBonus, QStringLiteral("Bonus"), 3);
    EdListRegisterMaker(kPayItemsListID, [] { return std::make_unique<TestPayItemList>(); });
    const auto unregister = qScopeGuard([] { EdListRegisterMaker(kPayItemsListID, nullptr); });
    ASSERT_TRUE(reopenWithDesktop());
    TFPEmpType payroll;
    payroll.numHourlyPayItems = 1;
    payroll.hourlyPayItems[0].payItem = kHourlyWage;
    payroll.hourlyPayItems[0].amount = DollarType(20, 0, true);
    payroll.numCustomPayItems = 1;
    payroll.customPayItems[0].payItem = kBonus;
    payroll.customPayItems[0].amount = DollarType(100, 0, true);
    storePayroll(emp, payroll);
    NameEditWindow* e = open(emp, 3);
    ASSERT_NE(e, nullptr);
    e->selectTab(QStringLiteral("Payroll Info"));
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(e, {}, dir + QStringLiteral("/employee-payroll-tab.png"), true));
}

} // namespace
