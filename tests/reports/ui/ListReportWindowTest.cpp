// List reports as a user opens them: the customer contact list from the Reports menu's List submenu, its
// Filters button opening the filters window, a company-name text typed and applied, the report made again
// with only the matching customers; the columns picked through Modify Report; the filters window following
// the report window in front and letting go of a closing one.

#include "controls/FOList.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "records/PayrollDefaults.h"
#include "reports/center/ReportCenterModel.h"
#include "reports/engine/ReportFilterRows.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportFilters.h"
#include "reports/kinds/ListReportLines.h"
#include "reports/kinds/TransReports.h"
#include "reports/ui/ListReportLayoutForm.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/RCOutline.h"
#include "reports/ui/ReportCenterWindow.h"
#include "reports/ui/ReportFilterEditor.h"
#include "reports/ui/ReportFilterEditors.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "transactions/txlist/TCrit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "ReportWindowFixture.h"

namespace {

using reports::ReportFiltersWindowController;

// Fixture for list reports: it adds four customers to the base fixture's company and gives the
// tests helpers that read report lines, find controls and answer modal windows. The report center
// fixture further down derives from it, so those tests see the same customers.
class ListReportWindowTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // A fatal check in the base SetUp returns from that function alone, so the failure is
        // asked for here before any customer is written.
        if (HasFatalFailure())
            return;
        // The four customers cover the cases of a "smith" company filter: a match inside a word
        // (Blacksmith), an empty company name (Cole), a match at the start with a capital S
        // (Smithers) and a company without the text (Zed).
        addCustomer("Blacksmith Ltd.", "Blacksmith Ltd.", "jo@blacksmith.example");
        cole_ = addCustomer("Cole Hardware", "", "cole@example.com");
        addCustomer("Smithers & Sons", "Smithers and Sons", "");
        addCustomer("Zed Bakery", "Zed Bakery Inc.", "");
    }
    void TearDown() override {
        // The filters window is reached through a static accessor and not held by the fixture. One
        // left open by a test that stopped early is closed here, before the base takes its report
        // down.
        if (ReportFiltersWindowController* f = ReportFiltersWindowController::current())
            f->close();
        turn();
        ReportWindowTest::TearDown();
    }
    // Stores a customer in a transaction of its own and returns its record number, or 0 when the
    // commit fails. The 0 passed before the name asks for a new record; a rename passes the
    // existing number in that place.
    static int16_t addCustomer(const char* name, const char* company, const char* email) {
        Name n(0);
        n.name = QString::fromUtf8(name);
        n.companyName = QString::fromUtf8(company);
        n.email = QString::fromUtf8(email);
        n.tel1 = QStringLiteral("555-0100");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // Record number of Cole Hardware, kept so that a test can rename that customer in place. It
    // stays 0 if storing the customer failed.
    int16_t cole_ = 0;
    // The names the report lists, read from its lines (column 3, the full name).
    static QStringList listed(ReportDefType* report) {
        QStringList out;
        // A report that is not a list report, or that has no lines yet, gives an empty list, so a
        // comparison with expected names fails instead of the test crashing.
        ListReportDefType* list = AsListReport(report);
        if (!list || !list->dataList)
            return out;
        // The number of lines stands in two places, the total node's count and the data list. The
        // loop runs on the node's count, and the check before it catches the two drifting apart.
        const Node& total = list->rowTree->nodes[size_t(list->totalNode)];
        EXPECT_EQ(int32_t(total.txCount), list->dataList->count());
        for (int32_t i = 0; i < int32_t(total.txCount); ++i) {
            TransLine line;
            EXPECT_TRUE(FillInListReportLine(list, i, line));
            const TransCell* name = line.cell(3);
            // A line without a name cell adds an empty string, so the result keeps one entry for
            // each line and a missing name shows up in the comparison.
            out << (name ? name->text : QString());
        }
        return out;
    }
    // Finds a button by its object name anywhere below the report window. A window that is null or
    // not a widget gives null, which click() turns into a test failure.
    static QAbstractButton* button(TFWindowRef window, const char* name) {
        QWidget* w = qobject_cast<QWidget*>(window);
        return w ? w->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // The fatal check for a null button leaves this helper but not the calling test, which goes on
    // to its next statement.
    static void click(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        turn();
    }
    // The row of the filters window with the kind, or -1.
    static int rowOf(ReportFiltersWindowController* f, int32_t type) {
        // Switching a filter on can move its row, so an index found here holds only until the rows
        // are arranged again. Callers look the row up anew after such a click.
        const auto& rows = f->arrangedRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->filterType() == type)
                return int(i);
        return -1;
    }
    // Waits for the modal form window (the modify-report dialog) and hands it, its list view and its list
    // object to `answer`.
    void onModalForm(const std::function<void(FormWinType*, QWidget*, FOList*)>& answer) {
        // The timer is armed before the click that opens the dialog, so that it fires while the
        // dialog is up. The callback is copied because this function has returned by then;
        // whatever the callback captures by reference must still be alive. It fires once, and if
        // no modal form is visible after 50 ms the callback is not run, which is why tests keep a
        // "seen" flag.
        QTimer::singleShot(50, [answer] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
                if (!f || !FormWinIsModal(f))
                    continue;
                // The dialog is checked by its contents: a modal form without the columns list
                // fails the test before the callback gets a null list.
                auto* list = dynamic_cast<FOList*>(FormWinGetObj(f, kListLayoutColumnsObj));
                ASSERT_NE(list, nullptr);
                answer(f, qobject_cast<QWidget*>(list->viewer()), list);
                return;
            }
        });
    }
    // The row titles are not read from the list itself: for each row the list's form is sent the
    // message that supplies the text, until one equals the title. Returns -1 if none does or the
    // list has no form, and clickRow() rejects that.
    static int32_t rowTitled(FOList* list, const QString& title) {
        FormMgr* fm = FormMgrObjToForm(list);
        for (int32_t row = 0; fm && row < list->listObj()->totalItems; ++row) {
            QString text;
            // The message gets the addresses of two locals to fill in, a text and a checked state.
            // The checked state goes unread here.
            bool checked = false;
            // The text the list draws for the row, as its owner answers it.
            fm->send(kFMObjMsg14, list, kListLayoutColumnsObj, row, reinterpret_cast<FormWord>(&text),
                     reinterpret_cast<FormWord>(&checked));
            if (text == title)
                return row;
        }
        return -1;
    }
    static void clickRow(QWidget* view, FOList* list, int32_t row) {
        ASSERT_GE(row, 0);
        // The last row counted as visible is scrolled as well. With 10 visible rows and row 0 on
        // top, row 9 meets "9 >= 10 - 1" and the list is scrolled by 9, while row 8 is clicked
        // where it stands.
        ListObj& l = *list->listObj();
        // Rows below the fold are scrolled up first, as the user would.
        if (row >= ListGetVisibleRows(l) - 1)
            ListScrollRows(l, row - ListTopVisibleItem(l));
        QApplication::processEvents();
        // A click on a row still out of view would land on another row or on nothing, so the
        // scroll is verified before the position is worked out.
        ASSERT_NE(ListItemIsVisible(l, row), 0);
        // The row's rectangle and the list's frame share one coordinate system, while the mouse
        // click needs a point relative to the view. With a row centre at (120, 95) and a frame
        // starting at (20, 40), the click goes to (100, 55).
        const QPoint at =
            (ListItemToRect(*list->listObj(), row, 1, true).center() - list->frameRect().topLeft()).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Overload for the controls of a form, found by object id instead of widget name. A missing
    // object and an object whose view is not a button both leave the pointer null and fail with
    // the id in the message.
    static void click(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* b = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(b, nullptr) << id;
        // The click is aimed 8 pixels in from the left edge at half height, not at the centre of
        // the control.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    // Waits for the application's modal dialog and hands it to `answer`.
    static void onModal(const std::function<void(QDialog*)>& answer) {
        QTimer::singleShot(50, [answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                    answer(d);
                    return;
                }
        });
    }
};

// Follows one report through its life with a filter: all customers, the text typed but not
// applied, the text applied, a record changed while the report is open, and the filters window
// closed from the button that opened it.
TEST_F(ListReportWindowTest, ContactListFilteredByCompanyNameFromItsFiltersWindow) {
    EXPECT_EQ(validate(573), 1);
    TFWindowRef window = open(573);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // 573 is the number the report is opened by; the report made from it carries the definition
    // type 214. The two are not interchangeable.
    EXPECT_EQ(report->reportDefType, 214);
    EXPECT_EQ(listed(report),
              QStringList({"Blacksmith Ltd.", "Cole Hardware", "Smithers & Sons", "Zed Bakery"}));

    click(button(window, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->report(), report);
    // This index is good for the one click below. The click rearranges the rows, so the code after
    // it works with row 0.
    const int company = rowOf(filters, 20047);
    ASSERT_GE(company, 0);
    filters->rowsView()->rowSwitch(company)->click();
    turn();
    // Switched on, the row moves to the top with its editor.
    ASSERT_EQ(rowOf(filters, 20047), 0);
    EXPECT_TRUE(filters->rowsView()->isActive(0));
    // The cast doubles as a check that this filter is edited as plain text and not with a list or
    // a comparison.
    auto* editor = dynamic_cast<reports::EditTextEditor*>(filters->rowsView()->editor(0));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->textField(), QStringLiteral("smith"));
    turn();
    // The report's criteria change only on Apply.
    EXPECT_EQ(report->critEdit->listCrits.nameCompanyName[0], '\0');
    click(filters->applyButton());
    turn();
    EXPECT_STREQ(report->critEdit->listCrits.nameCompanyName, "smith");
    // An entry without a company name fails the text; "Smithers and Sons" contains it ignoring case.
    EXPECT_EQ(listed(report), QStringList({"Blacksmith Ltd.", "Smithers & Sons"}));

    // A customer renamed into the filter joins the report's live list in place.
    ListReportDefType* list = AsListReport(report);
    // The address of the data list is remembered to tell an update in place from a new list: a
    // report made again from scratch could show the same names.
    const ListReportDataList* before = list->dataList.get();
    // The stored record is copied and one field changed, so that the write below keeps the
    // customer's other fields.
    Name cole = *static_cast<const Name*>(gpNameList()->GetElement(cole_));
    // "Cole Goldsmith" contains "smith", so the customer that failed the filter for want of a
    // company name now passes it.
    cole.companyName = QStringLiteral("Cole Goldsmith");
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // Passing the record number where addCustomer() passes 0 makes this a rewrite of the
        // existing customer. The block around it ends the connection's life before the report is
        // looked at.
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, cole_, cole), 0);
        ASSERT_TRUE(c->endTransaction(true));
    }
    turn();
    EXPECT_EQ(list->dataList.get(), before);
    // The joining customer appears between the two others, in name order, and not at the end of
    // the list.
    EXPECT_EQ(listed(report), QStringList({"Blacksmith Ltd.", "Cole Hardware", "Smithers & Sons"}));

    // The same report's Filters again closes the window.
    click(button(window, "openReportFilters"));
    EXPECT_EQ(ReportFiltersWindowController::current(), nullptr);
}

// The same column is picked twice through the dialog, cancelled and then confirmed, and afterwards
// carried over to a second report through its stored bytes.
TEST_F(ListReportWindowTest, ModifyReportAddsTheEmailColumn) {
    TFWindowRef window = open(573);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->transDict);
    // Entry 21 is the e-mail column in this report. The number belongs to the report kind: in the
    // employee list of a later test the same entry holds the hire date.
    EXPECT_FALSE(report->transDict->entries[21].visible);
    // Cancel first: a clicked column goes back.
    bool seen = false;
    onModalForm([&](FormWinType* form, QWidget* view, FOList* list) {
        clickRow(view, list, rowTitled(list, GetIndNSString(kListReportTitles, 20132)));
        EXPECT_TRUE(report->transDict->entries[21].visible) << "the click shows at once";
        // A fatal failure inside clickRow() leaves clickRow() alone, so this click still runs and
        // the dialog does not stay open with the test waiting on it.
        click(form, kCancelButtonID);
        seen = true;
    });
    EXPECT_TRUE(button(window, "modifyReportButton")->isEnabled());
    click(button(window, "modifyReportButton"));
    turn();
    // Without this check a dialog that did not open would pass unnoticed, since the column is
    // hidden both before and after a cancelled change.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(report->transDict->entries[21].visible);
    // Then OK.
    seen = false;
    onModalForm([&](FormWinType* form, QWidget* view, FOList* list) {
        EXPECT_EQ(qobject_cast<QWidget*>(FormWinGetWindow(form))->windowTitle(),
                  QStringLiteral("Modify Report"));
        clickRow(view, list, rowTitled(list, GetIndNSString(kListReportTitles, 20132)));
        testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(form)), {},
                                    screenshotPath("list-report-modify-columns.png"), true);
        click(form, kOKButtonID);
        seen = true;
    });
    click(button(window, "modifyReportButton"));
    turn();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(report->transDict->entries[21].visible);
    // OK has to reach both column sets: the one the report draws from and the one that is
    // memorized. The stored bytes below are taken from the second.
    EXPECT_TRUE(report->memTxDict->entries[21].visible);
    ListReportDefType* list = AsListReport(report);
    ASSERT_TRUE(list && list->dataList);
    TransLine line;
    ASSERT_TRUE(FillInListReportLine(list, 0, line));
    EXPECT_EQ(line.cell(21)->text, QStringLiteral("jo@blacksmith.example"));
    // The memorized columns' stored form brings the column back in a new report of the kind.
    const std::vector<uint8_t> stored = MemEdListDictToBytes(*report->memTxDict);
    TFWindowRef second = open(573);
    ReportDefType* copy = reportOf(second);
    // Opening the same number again has to give a second, independent report. If the first came
    // back, its column would be visible already and the stored bytes would prove nothing.
    ASSERT_TRUE(copy && copy != report);
    ASSERT_TRUE(ListReportTakeMemorizedSet(copy, stored));
    // The criteria are copied by value and changed in the copy, so the first report keeps its own
    // filter.
    TCritEditType filters = *report->critEdit;
    reports::CopyTextToBuffer(QStringLiteral("Zed"), filters.listCrits.nameCompanyName, 42);
    TCritEditCopy(*copy->critEdit, filters);
    // The criteria are written straight into the report, without the Apply button, so the test
    // itself has the lines made again before it reads them.
    ASSERT_TRUE(RptReGen(copy));
    turn();
    EXPECT_TRUE(copy->transDict->entries[21].visible);
    // The filter matches the company "Zed Bakery Inc.", while the list gives the customer's name,
    // "Zed Bakery".
    EXPECT_EQ(listed(copy), QStringList({"Zed Bakery"}));
}

// Two report windows share one filters window. The test moves it between them by button and by
// activation, then closes the reports one after the other.
TEST_F(ListReportWindowTest, TheFiltersWindowFollowsTheReportInFrontAndLetsGoOfClosingOnes) {
    TFWindowRef contacts = open(573);
    TFWindowRef accounts = open(593);
    ReportDefType* contactReport = reportOf(contacts);
    ReportDefType* accountReport = reportOf(accounts);
    ASSERT_TRUE(contactReport && accountReport);
    click(button(accounts, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->report(), accountReport);
    // A row found only through the account report's own filters shows that the rows were built for
    // that report.
    EXPECT_GE(rowOf(filters, 20009), 0); // account number
    // Another report's Filters switches the window.
    click(button(contacts, "openReportFilters"));
    // The controller stays the same object and its report changes. This differs from a click in
    // the report it already serves, which closes the window.
    EXPECT_EQ(ReportFiltersWindowController::current(), filters);
    EXPECT_EQ(filters->report(), contactReport);
    // Activating the other report window switches it too.
    CompanyWindowArea::show(qobject_cast<QWidget*>(accounts), true);
    turn();
    EXPECT_EQ(filters->report(), accountReport);
    EXPECT_GE(rowOf(filters, 20009), 0);
    // Closing one of the two report windows clears and disables the window; the last closes it.
    const int text = rowOf(filters, 20008);
    ASSERT_GE(text, 0);
    // A filter is switched on before the report closes, so that the loop below, which expects
    // every row to be off, has something to detect.
    filters->rowsView()->rowSwitch(text)->click();
    turn();
    WinClose(accounts);
    turn();
    // This check is fatal because the lines after it use the pointer: had the window closed with
    // the first report, it would no longer be valid.
    ASSERT_EQ(ReportFiltersWindowController::current(), filters);
    EXPECT_EQ(filters->report(), nullptr);
    EXPECT_FALSE(filters->applyButton()->isEnabled());
    for (int i = 0; i < filters->rowsView()->count(); ++i)
        EXPECT_FALSE(filters->rowsView()->isActive(i)) << i;
    // With no report attached, the button of the remaining report attaches it again and does not
    // close the window.
    click(button(contacts, "openReportFilters"));
    EXPECT_EQ(filters->report(), contactReport);
    WinClose(contacts);
    turn();
    EXPECT_EQ(ReportFiltersWindowController::current(), nullptr);
}

// Collects the balance cell of each account by name and checks three accounts whose balances
// follow different sign rules.
TEST_F(ListReportWindowTest, TheAccountListingShowsBalanceTotalsWithTheirTypesSign) {
    TFWindowRef window = open(593);
    ListReportDefType* report = AsListReport(reportOf(window));
    ASSERT_TRUE(report && report->dataList);
    std::map<QString, const TransCell*> totals;
    // The map holds pointers to cells inside these lines. The vector gets its full size up front
    // and does not grow afterwards, so the pointers stay valid; appending lines one by one could
    // move them.
    std::vector<TransLine> lines(size_t(report->dataList->count()));
    for (int32_t i = 0; i < report->dataList->count(); ++i) {
        ASSERT_TRUE(FillInListReportLine(report, i, lines[size_t(i)]));
        totals[lines[size_t(i)].cell(3)->text] = lines[size_t(i)].cell(6);
    }
    // Reading a map with [] adds a null entry for a missing name, and the checks below follow the
    // pointers, so the three names must be there first.
    ASSERT_TRUE(totals.count(QStringLiteral("Checking")) && totals.count(QStringLiteral("Sales")) &&
                totals.count(QStringLiteral("Owner's Capital")));
    // Checking: 5,000 + 1,234.56 + 200 - 800 - 45.99 as a quantity; equity shows its credit balance
    // positive; an income account (type above 9) shows none.
    EXPECT_EQ(totals[QStringLiteral("Checking")]->kind, 3);
    // In cents: 500000 + 123456 + 20000 - 80000 - 4599 = 558857.
    EXPECT_EQ(Cents(totals[QStringLiteral("Checking")]->bal), 558857);
    EXPECT_EQ(Cents(totals[QStringLiteral("Owner's Capital")]->bal), 500000);
    EXPECT_TRUE(totals[QStringLiteral("Sales")]->bal.IsEmpty());
    // Filters: the account number text.
    click(button(window, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    // Here 20004 is the filter for the account type and 20002 the one for the account number, so
    // the comparison below is one of position in the arranged rows.
    const int type = rowOf(filters, 20004);
    EXPECT_GE(type, 0);
    EXPECT_LT(rowOf(filters, 20002), type); // sorted by name: "Account" before "Type"
}

// The filters window also serves a report that is not a list report, with another group of
// filters. One amount comparison is taken from the editor into the report's criteria.
TEST_F(ListReportWindowTest, AStandardReportsFiltersApplyToItsLines) {
    TFWindowRef window = open(215); // general ledger
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    click(button(window, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->reportFiltersGroup(), reports::kFiltersStandard);
    EXPECT_TRUE(button(window, "modifyReportButton")->isEnabled()); // the ledger has its modify dialog
    // A negative row means that the filter is not offered for this report at all, not that it is
    // switched off.
    EXPECT_LT(rowOf(filters, 33), 0); // the sales-rep choice belongs to report 237 only
    const int amount = rowOf(filters, 5);
    ASSERT_GE(amount, 0);
    filters->rowsView()->rowSwitch(amount)->click();
    turn();
    // The row is looked up again because the click has just switched it on and may have moved it,
    // which would leave the earlier index pointing at another filter.
    auto* compare =
        dynamic_cast<reports::CompareNumberEditor*>(filters->rowsView()->editor(rowOf(filters, 5)));
    ASSERT_NE(compare, nullptr);
    compare->signMenu()->setCurrentIndex(compare->signMenu()->findText(QStringLiteral(">")));
    QTest::keyClicks(compare->numberField(), QStringLiteral("1000"));
    turn();
    click(filters->applyButton());
    turn();
    // The criteria hold the comparison as a number, and ">" arrives as 2. The typed 1000 is in
    // whole currency units, so it reads back as 100000 cents.
    EXPECT_EQ(report->critEdit->amountRule, 2);
    EXPECT_EQ(Cents(report->critEdit->amount), 100000);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// Opens the menu of a pop-up and takes the item with the keyboard, as the user picks it.
void Choose(QComboBox* menu, const QString& item) {
    // findText() gives -1 for an unknown item; the check stops before the pop-up is opened and
    // names the item that was looked for.
    const int at = menu->findText(item);
    ASSERT_GE(at, 0) << item.toStdString();
    menu->showPopup();
    QApplication::processEvents();
    // Setting the view's index only highlights the item. The Return key then takes it, so the
    // combo box signals a user's choice, which setting its index from code does not do.
    menu->view()->setCurrentIndex(menu->view()->model()->index(at, 0));
    QTest::keyClick(menu->view(), Qt::Key_Return);
    turn();
}

// The amounts of a ledger's lines under an account's group.
std::vector<int64_t> LedgerLines(ReportDefType* report, int16_t account) {
    // Amounts are returned in cents. The list stays empty for an account the report has no group
    // for.
    std::vector<int64_t> out;
    const NodeTreeType& rows = *report->rowTree;
    // The index table leads from the account number to a node's position. An account beyond the
    // table's end or with a negative entry has no node, and going on would read outside the node
    // array.
    if (size_t(account) >= rows.index.size() || rows.index[size_t(account)] < 0)
        return out;
    const Node& n = rows.nodes[size_t(rows.index[size_t(account)])];
    for (int32_t i = 0; i < int32_t(n.txCount); ++i) {
        // A line is addressed by its node and its number within that node, so the count starts at
        // 0 for each group.
        TransFill fill;
        fill.nodeId = n.index;
        fill.lineIndex = i;
        TransLine line;
        EXPECT_TRUE(FillInTransLine(report->tree.get(), fill, line));
        const TransCell* amount = line.cell(30);
        // A line without an amount cell counts as 0 instead of being left out, so the number of
        // results matches the number of lines.
        out.push_back(amount ? Cents(amount->bal) : 0);
    }
    // Sorting by value makes the expected lists independent of the order in which the ledger shows
    // its lines.
    std::sort(out.begin(), out.end());
    return out;
}

// The ledger's filters as a user sets them: Account by typing "ch", Amount "> 100", Date "This Fiscal
// Quarter"; applied, the ledger keeps only the checking lines above 100 of this quarter; the filters
// opened again show the same criteria, and the list editor's notices end with the window.
TEST_F(ListReportWindowTest, TheLedgersFiltersSetByKeysNarrowItsLines) {
    {
        // A check from an earlier quarter.
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        // A quarter's first month lies at most two months back, so the first day of the month four
        // months ago falls outside this quarter whatever day the test runs.
        const QDate earlier = AppServices::now().toLocalTime().date().addMonths(-4);
        // The date takes day, month and years since 1900, so 2024 is passed as 124. The year has
        // to fit in one byte, which holds up to 2155.
        t.date = DateType(1, uint8_t(earlier.month()), uint8_t(earlier.year() - 1900));
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        // The two sides are -300.00 and +300.00 and cancel out. The amount is well above the 100
        // of the filter set below, so it is the date filter alone that has to drop this check.
        t.targs[0].amount = Money(-30000);
        t.targs[1].accnt = rent;
        t.targs[1].amount = Money(30000);
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    TFWindowRef window = open(215); // general ledger
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // The unfiltered ledger must have checking lines to begin with, or the narrowed result would
    // not show what the filters did.
    ASSERT_FALSE(LedgerLines(report, checking).empty());
    click(button(window, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    reports::ReportFiltersCollectionView* rows = filters->rowsView();
    // Kind 4 is the account, 5 the amount and 1 the date. Each use asks for the row again, since
    // switching one filter on can shift the others.
    for (int32_t kind : {4, 5, 1}) {
        ASSERT_GE(rowOf(filters, kind), 0) << kind;
        // The ledger's own date range may have switched its row on already.
        if (!rows->isActive(rowOf(filters, kind))) {
            rows->rowSwitch(rowOf(filters, kind))->click();
            turn();
        }
        ASSERT_TRUE(rows->isActive(rowOf(filters, kind))) << kind;
    }
    auto* account = dynamic_cast<reports::EdListFilterEditor*>(rows->editor(rowOf(filters, 4)));
    ASSERT_NE(account, nullptr);
    // Despite its name, comboBox() hands back the line edit of the account field, so the keys can
    // be sent to it directly.
    QLineEdit* accountText = account->comboBox();
    accountText->setFocus();
    // With everything selected, the typed letters replace what the field holds instead of being
    // added to it.
    accountText->selectAll();
    QTest::keyClicks(accountText, QStringLiteral("ch"));
    turn();
    // Two typed letters are completed to the full account name. The filter needs the whole
    // account, so the completion is checked before Apply.
    EXPECT_EQ(accountText->text(), QStringLiteral("Checking"));
    auto* amount = dynamic_cast<reports::CompareNumberEditor*>(rows->editor(rowOf(filters, 5)));
    ASSERT_NE(amount, nullptr);
    Choose(amount->signMenu(), QStringLiteral(">"));
    QTest::keyClicks(amount->numberField(), QStringLiteral("100"));
    auto* dates = dynamic_cast<reports::DateFilterEditor*>(rows->editor(rowOf(filters, 1)));
    ASSERT_NE(dates, nullptr);
    Choose(dates->periodMenu(), QStringLiteral("This Fiscal Quarter"));
    click(filters->applyButton());
    turn();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    // The deposits of 5,000, 1,234.56 and 200 and the check of 800; not the 45.99 check nor the earlier one.
    EXPECT_EQ(LedgerLines(report, checking), (std::vector<int64_t>{-80000, 20000, 123456, 500000}));
    // Their other sides stay beside them: the 800 check's rent line, not the earlier check's.
    EXPECT_EQ(LedgerLines(report, rent), (std::vector<int64_t>{80000}));
    EXPECT_TRUE(LedgerLines(report, supplies).empty());

    // The list editor found the filters window; closing it ends the editor's notices.
    EXPECT_EQ(account->parentWindow(), filters->widget());
    // One click closes the window and the next opens a new one with editors built from the
    // report's criteria. The pointers to the old rows and editors must not be used after this, so
    // all of them are fetched again below.
    click(button(window, "openReportFilters"));
    ASSERT_EQ(ReportFiltersWindowController::current(), nullptr);
    click(button(window, "openReportFilters"));
    filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    rows = filters->rowsView();
    for (int32_t kind : {4, 5, 1})
        EXPECT_TRUE(rows->isActive(rowOf(filters, kind))) << kind;
    account = dynamic_cast<reports::EdListFilterEditor*>(rows->editor(rowOf(filters, 4)));
    amount = dynamic_cast<reports::CompareNumberEditor*>(rows->editor(rowOf(filters, 5)));
    dates = dynamic_cast<reports::DateFilterEditor*>(rows->editor(rowOf(filters, 1)));
    ASSERT_TRUE(account && amount && dates);
    EXPECT_EQ(account->comboBox()->text(), QStringLiteral("Checking"));
    EXPECT_EQ(amount->signMenu()->currentText(), QStringLiteral(">"));
    // The user typed "100", and the reopened editor shows "100.00": the text is formatted from the
    // stored amount, not kept as typed.
    EXPECT_EQ(amount->numberField()->text(), QStringLiteral("100.00"));
    EXPECT_EQ(dates->periodMenu()->currentText(), QStringLiteral("This Fiscal Quarter"));
    turn();
    // The guarded pointer turns null if the editor is deleted. The test has to look at the editor
    // after its window closed, where a plain pointer could not tell whether it still exists.
    const QPointer<reports::EdListFilterEditor> watching = account;
    // The editor must be receiving notices before the close, otherwise finding it without them
    // afterwards would mean nothing.
    ASSERT_TRUE(account->observesNotices());
    filters->close();
    // No turn() stands between closing and this check, so a deletion put off to the event loop has
    // not run yet and the editor can still be asked.
    ASSERT_TRUE(watching);
    EXPECT_FALSE(watching->observesNotices());
}

// The filters window works on bare criteria here, with no report behind it. The call that shows it
// returns once the window is done, so the whole dialog is operated from a timer armed beforehand.
TEST_F(ListReportWindowTest, WithoutAReportTheFiltersRunAsAModalWindow) {
    std::unique_ptr<TCritEditType> edit = TCritEditNew();
    bool seen = false;
    // Capturing by reference is sound because the timer fires during the call below, while the
    // locals are alive. The flag records that the window was found.
    QTimer::singleShot(100, [&] {
        QDialog* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(w);
                box && box->isVisible() && box->objectName() == QLatin1String("reportFiltersWindow"))
                d = box;
        if (!d)
            return;
        seen = true;
        auto* view = d->findChild<reports::ReportFiltersCollectionView*>();
        // There is no controller to ask for a row by kind here, so the row is found by the
        // filter's displayed name.
        for (int i = 0; view && i < view->count(); ++i)
            if (view->rowSwitch(i)->text() == reports::FilterNameOf(7)) {
                view->rowSwitch(i)->click();
                // The click can rearrange the rows, so the loop ends at once instead of going on
                // with an index that may mean another row.
                break;
            }
        QApplication::processEvents();
        // The rows are searched afresh for an active one with a text editor, since the filter just
        // switched on need not be where it was clicked.
        for (int i = 0; view && i < view->count(); ++i)
            if (auto* memo = dynamic_cast<reports::EditTextEditor*>(view->editor(i));
                memo && view->isActive(i))
                QTest::keyClicks(memo->textField(), QStringLiteral("rent"));
        // Apply also ends the modal window here, which lets the call below return 1. In the window
        // attached to a report, Apply leaves it open.
        d->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
    });
    EXPECT_EQ(ReportFiltersWindowController::showReportsFilterWindowForReport(nullptr, edit.get(), 0), 1);
    EXPECT_TRUE(seen);
    // The text lands in the criteria object that the caller passed in.
    EXPECT_EQ(edit->memo, QStringLiteral("rent"));
    EXPECT_EQ(ReportFiltersWindowController::current(), nullptr);
}

// Uses a value that the list takes from the payroll record and not from the name record, then
// checks the edges of the hire-date filter directly.
TEST_F(ListReportWindowTest, TheEmployeeListReadsHireDatesFromThePayrollRecord) {
    // The employee is made with kind 2, where the customers of SetUp use kind 0.
    Name employee(2);
    employee.name = QStringLiteral("Dana Reyes");
    employee.taxID = QStringLiteral("123-45-6789");
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, employee);
    ASSERT_GT(rec, 0);
    auto payroll = std::make_unique<TFPEmpType>();
    payroll->hireDate = DateType(2, 1, 110);
    // The payroll record is tied to the employee by the record number just obtained, and both go
    // into one transaction, so they are committed together.
    ASSERT_TRUE(NameHooks().writeEmpData(c.get(), *payroll, int16_t(rec)));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    TFWindowRef window = open(581);
    ListReportDefType* report = AsListReport(reportOf(window));
    ASSERT_TRUE(report && report->dataList);
    report->memTxDict->entries[21].visible = true;
    // The column is switched on in the memorized set, not in the set the report draws from. This
    // call has to follow for the change to reach the lines.
    ListReportRecallTxDict(report);
    ASSERT_EQ(report->dataList->count(), 1);
    TransLine line;
    ASSERT_TRUE(FillInListReportLine(report, 0, line));
    EXPECT_EQ(line.cell(21)->text, DateToNSString(DateType(2, 1, 110)));
    // The administrator sees the whole tax id.
    EXPECT_EQ(line.cell(8)->text, QStringLiteral("123-45-6789"));
    // A hire-date range that starts on the hire date leaves the employee out.
    ListReportCrits& l = report->critEdit->listCrits;
    // With a hire date of 2 January 2010, a range starting on 2 January rejects the employee and
    // one starting on 1 January accepts: the lower bound itself is excluded.
    l.nameHireDate.lowDate = DateType(2, 1, 110);
    l.nameHireDate.highDate = DateType(31, 12, 110);
    // The filter is asked about one record directly, so changing the criteria needs no new run of
    // the report. The reference above writes into the report's own criteria.
    EXPECT_EQ(NameCheckFilterItems(report, int16_t(rec), nullptr), 0);
    l.nameHireDate.lowDate = DateType(1, 1, 110);
    EXPECT_EQ(NameCheckFilterItems(report, int16_t(rec), nullptr), 1);
}

// Produces pictures of the report and of its filters window with two filters on. Its checks only
// make sure that the controls it needs are there.
TEST_F(ListReportWindowTest, ScreenshotContactListAndFiltersWindow) {
    TFWindowRef window = open(573);
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    // The window opens at the height of the lines' group, not of its lines: shown taller, as a user would.
    CompanyWindowArea::setFrame(qobject_cast<QWidget*>(window), QRect(0, 0, 1080, 330));
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("list-report-customer-contacts.png"), true);
    click(button(window, "openReportFilters"));
    ReportFiltersWindowController* filters = ReportFiltersWindowController::current();
    ASSERT_NE(filters, nullptr);
    for (int32_t type : {20047, 20132}) {
        // The row is looked up inside the loop because switching on the first filter can move the
        // second.
        const int row = rowOf(filters, type);
        ASSERT_GE(row, 0);
        filters->rowsView()->rowSwitch(row)->click();
        turn();
    }
    auto* company =
        dynamic_cast<reports::EditTextEditor*>(filters->rowsView()->editor(rowOf(filters, 20047)));
    ASSERT_NE(company, nullptr);
    QTest::keyClicks(company->textField(), QStringLiteral("smith"));
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("list-report-filters-window.png"), true);
}

} // namespace

namespace {

// Adds the ways in through the menu bar and the report center to the customers and helpers of the
// list report fixture.
class ListReportCenterTest : public ListReportWindowTest {
protected:
    QAction* menuAction(const QString& name) {
        // Sends each menu the signals of being opened and closed without showing it, so that menus
        // filled on opening have their current items before the search. The list of menus is taken
        // first, so a submenu created during the loop is not visited.
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
        return main().menuBar()->findChild<QAction*>(name);
    }
    QAction* menuEntryTitled(const QString& title) {
        // Called for its effect of refreshing the menus; the result is ignored.
        menuAction(QString());
        // Searches by visible text, which suits entries named by the user, such as memorized
        // reports. The first match is returned, so titles used with it should be unique.
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->text() == title)
                    return a;
        return nullptr;
    }
    // Edit > Memorize with the name typed into its dialog.
    void memorize(const QString& name) {
        bool seen = false;
        // A zero delay fires on the next pass of the event loop, which is the dialog's own once
        // the menu item is triggered. Nothing in between may run the event loop, or the timer is
        // spent before the dialog exists.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MemRptNameDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // Whatever name the dialog suggests is selected first, so that typing replaces it.
            dialog->nameField()->selectAll();
            QTest::keyClicks(dialog->nameField(), name);
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        });
        QAction* item = menuAction(QStringLiteral("command118"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        turn();
        EXPECT_TRUE(seen);
    }
    // Reports > Report Center with the customer contact list selected.
    ReportCenterWindowController* centerAtTheContactList() {
        QAction* centerItem = menuAction(QStringLiteral("reportCenter:"));
        // Fatal checks need a function returning void, so this helper pairs each expectation with
        // an early null return. Callers check the result fatally.
        EXPECT_NE(centerItem, nullptr);
        if (!centerItem)
            return nullptr;
        centerItem->trigger();
        turn();
        ReportCenterWindowController* center = ReportCenterWindowController::openCenter();
        EXPECT_NE(center, nullptr);
        if (!center)
            return nullptr;
        QTest::keyClicks(center->searchField(), QStringLiteral("Customer Contact"));
        turn();
        // The entry is looked up by its identifier among those left by the search, so this also
        // shows that the typed text did not filter it out.
        ReportInfoElement::Ptr entry =
            center->model().arrangedEntryWithID(QStringLiteral("DESC_LIST_CUSTCONTACT"));
        EXPECT_TRUE(entry);
        if (!entry)
            return nullptr;
        EXPECT_EQ(entry->name(), QStringLiteral("Customer Contact List"));
        ReportCenterSourceView* outline = center->outlineView();
        const QModelIndex index = outline->outlineModel()->indexOfEntry(entry.get());
        EXPECT_TRUE(index.isValid());
        // Scrolling comes before the rectangle is read: a row out of view has a rectangle outside
        // the viewport, and the click would miss it.
        outline->scrollTo(index);
        const QRect r = outline->visualRect(index);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
        turn();
        EXPECT_EQ(center->selectedObject(), entry);
        // The center is returned only with the wanted entry selected, so a caller cannot go on to
        // display another report by mistake.
        return center->selectedObject() == entry ? center : nullptr;
    }
};

} // namespace

// Reports > Report Center, group Lists: the customer contact list displayed from its entry; the e-mail column
// added through Modify Report and a company-name filter kept by the memorized report, which replays with
// them.
TEST_F(ListReportCenterTest, TheContactListFromTheReportCenterMemorizedWithItsColumnsAndFilters) {
    ReportCenterWindowController* center = centerAtTheContactList();
    ASSERT_NE(center, nullptr);
    QTest::mouseClick(center->displayButton(), Qt::LeftButton);
    turn();
    failShown();
    TFWindowRef window = frontReport();
    ReportDefType* report = reportOf(window);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, 214);
    EXPECT_EQ(listed(report),
              QStringList({"Blacksmith Ltd.", "Cole Hardware", "Smithers & Sons", "Zed Bakery"}));

    // No flag is kept for this dialog: the column's visibility, checked right after, shows whether
    // it was answered.
    onModalForm([&](FormWinType* form, QWidget* view, FOList* list) {
        clickRow(view, list, rowTitled(list, GetIndNSString(kListReportTitles, 20132)));
        click(form, kOKButtonID);
    });
    click(button(window, "modifyReportButton"));
    turn();
    ASSERT_TRUE(report->transDict->entries[21].visible);
    reports::CopyTextToBuffer(QStringLiteral("smith"), report->critEdit->listCrits.nameCompanyName, 42);
    ASSERT_TRUE(RptReGen(report));
    turn();
    ASSERT_EQ(listed(report), QStringList({"Blacksmith Ltd.", "Smithers & Sons"}));
    memorize(QStringLiteral("Smith contacts"));
    failShown();
    // The window is closed before the replay, so the report examined next has to come from the
    // memorized one and not from the window still open.
    if (auto* w = qobject_cast<QWidget*>(window))
        w->close();
    turn();

    QAction* replay = menuEntryTitled(QStringLiteral("Smith contacts"));
    ASSERT_NE(replay, nullptr);
    replay->trigger();
    turn();
    failShown();
    ReportDefType* again = reportOf(frontReport());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->reportDefType, 214);
    // The column and the filter are stored by different means, so both are checked: the visible
    // entry here and the two matching customers below.
    EXPECT_TRUE(again->transDict->entries[21].visible);
    EXPECT_EQ(listed(again), QStringList({"Blacksmith Ltd.", "Smithers & Sons"}));
    ListReportDefType* list = AsListReport(again);
    ASSERT_TRUE(list && list->dataList);
    TransLine line;
    ASSERT_TRUE(FillInListReportLine(list, 0, line));
    EXPECT_EQ(line.cell(21)->text, QStringLiteral("jo@blacksmith.example"));
}

// Modify in the report center opens the report with its modify dialog first: no lines are read while it is
// up, and even a cancelled first dialog keeps and memorizes the columns picked; the lines follow.
TEST_F(ListReportCenterTest, ModifyFromTheReportCenterShowsTheColumnsFirst) {
    ReportCenterWindowController* center = centerAtTheContactList();
    ASSERT_NE(center, nullptr);
    bool seen = false;
    onModalForm([&](FormWinType* form, QWidget* view, FOList* list) {
        // The report already exists and is in front while its dialog is up, so its state can be
        // examined from the callback. Both having no data list and having an empty one count as
        // nothing read.
        ListReportDefType* waiting = AsListReport(reportOf(frontReport()));
        ASSERT_NE(waiting, nullptr);
        EXPECT_TRUE(!waiting->dataList || waiting->dataList->count() == 0) << "nothing read yet";
        clickRow(view, list, rowTitled(list, GetIndNSString(kListReportTitles, 20132)));
        click(form, kCancelButtonID);
        seen = true;
    });
    QTest::mouseClick(center->modifyButton(), Qt::LeftButton);
    turn();
    failShown();
    ASSERT_TRUE(seen);
    ReportDefType* report = reportOf(frontReport());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportDefType, 214);
    // The column is still visible although the dialog was cancelled. In a report opened directly,
    // the same Cancel takes the column back.
    EXPECT_TRUE(report->transDict->entries[21].visible);
    EXPECT_TRUE(report->memTxDict->entries[21].visible);
    EXPECT_EQ(listed(report),
              QStringList({"Blacksmith Ltd.", "Cole Hardware", "Smithers & Sons", "Zed Bakery"}));
    // Later, Cancel puts the columns back again.
    onModalForm([&](FormWinType* form, QWidget* view, FOList* list) {
        // The column is visible by now, so this click hides it, and a working Cancel has to make
        // it visible again.
        clickRow(view, list, rowTitled(list, GetIndNSString(kListReportTitles, 20132)));
        click(form, kCancelButtonID);
    });
    click(button(report->window, "modifyReportButton"));
    turn();
    EXPECT_TRUE(report->transDict->entries[21].visible);
}
