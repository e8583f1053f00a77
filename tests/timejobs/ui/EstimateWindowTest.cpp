// The estimate window on a company file, started as the program starts and opened by Customers ▸ Create
// Estimates: a job, an item with quantity, rate and markup typed by keys and a sales-tax item in the
// footer are recorded (sqlite3 then reads an estimate that posts nothing and balances); Create Invoice on a
// changed estimate records it first and opens an invoice holding its lines at the marked-up rate, and
// with progress invoicing on a half invoice saved is linked to the estimate's lines. The progress-invoicing
// windows: the estimates offered for a new invoice, the transfer options and the item table.

#include "support/PdfPanel.h"
#include "support/Screenshot.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowSalesKinds.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "entries/ui/TFComboBox.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/styles/FormStyle.h"
#include "store/Context.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateForm.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "timejobs/estimates/EstimateTables.h"
#include "timejobs/estimates/ProgressSheets.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/ui/ProgressInvoiceSheets.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using centers::SalesTransWindow;
using centers::TransKind;
using centers::TransWindowController;

// Handling an event can put work on the deferred queue, and that work can post further events, so
// one pass would leave the second round waiting. Three passes of both queues let such chains
// settle. The tests call this after an input or a store write, before they read the window, the
// edit record or the file.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Takes whole cents and keeps the sign apart from the magnitude: money(-460) passes kBalNegative
// with 4 and 60, and zero counts as positive. Writing expected amounts as integers keeps
// floating-point rounding out of the comparisons.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Takes hundredths of a percent: percent(400) is 4 % and passes a whole part of 4 with no
// fraction. The remainder is scaled by 1000, so 1250 would pass 12 and 50000. The last argument is
// true here, where the plain quantities in these tests pass false.
BalType percent(int64_t hundredths) {
    return QntyCreate(kBalPositive, uint32_t(hundredths / 100), uint32_t(hundredths % 100) * 1000, true);
}

// Sheets that invoice a percentage of every line.
class HalfSheets : public ProgressInvoiceSheets {
public:
    // Answers with whatever record number the test stored in offered. It is zero until a test has
    // saved an estimate and looked up its number, so a test that forgets this step offers no
    // estimate record.
    uint32_t availableEstimate(int16_t) override { return offered; }
    uint32_t offered = 0;
    // Answers without a window and reports acceptance by returning true. With halve on it gives
    // choice 1 and the percentage in part; with halve off it gives choice 0 and 100. The counter
    // lets a test prove that the question was put exactly once.
    bool transferOptions(const TransType&, int16_t& choice, BalType& percentage, bool) override {
        ++asked;
        choice = halve ? 1 : 0;
        percentage = BalCreate(kBalPositive, halve ? part : 100, 0);
        return true;
    }
    bool halve = true;
    // A whole percentage, read only while halve is true. The default bills half;
    // recordFortyPercent sets it to 40.
    uint32_t part = 50;
    // transferOptions here answers 0 or 1 and not the line-by-line choice 2, so the item table has
    // nothing to do and is declined.
    bool itemSelection(TransType&, int16_t, int16_t) override { return false; }
    int asked = 0;
};

// Gives every test a fresh company in a temporary folder with one income account, a tax agency, a
// customer with a job, a service item and a 4 % tax item. The helpers drive whichever window the
// form member points at, so a test that moves on to an invoice sets form to the invoice's window
// first.
class EstimateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file has to be redirected before the program starts; otherwise the start
        // would work with the settings of whoever runs the tests, and one run could influence the
        // next.
        UserDefaults::standardUserDefaults().setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        // Alerts go to a scripted presenter that records them in shown and takes its replies from
        // a queue. Without it an alert would wait for a person, and the test would hang.
        SetAlertPresenter(&alerts);
        // Takes the place of the file chooser when the new company is made. The sqlite helper
        // opens the same file name in the same folder, so the two must be changed together.
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return folder.filePath(QStringLiteral("Harbour.tf2012"));
        };
        ASSERT_TRUE(
            TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Harbour"), QStringLiteral("Harbour")));
        turn();
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        PrefGetPref()->setSalesTaxEnabled(true);
        PrefGetPref()->setIsEstimatingActive(true);
        // Records refer to each other by the number that write returns, so the order matters: the
        // income account and the agency must exist before the items that post to them or name
        // them.
        income = addAccount("Design Income", 10);
        const int16_t agency = addName("State Revenue", 1);
        Name cafe(0);
        cafe.name = QStringLiteral("Harbour Cafe");
        cafe.addr = {QStringLiteral("Harbour Cafe"), QStringLiteral("1 Quay Street"),
                     QStringLiteral("Port Town"), QString(), QString()};
        cafe.taxable = true;
        cafe.tel1 = QStringLiteral("555-0100");
        cafe.contact1 = QStringLiteral("Ann Quay");
        customer = write(gpNameList(), cafe);
        // A job is a name whose parent is the customer, one level down. It stores only its own
        // short name, though the tests type it as Harbour Cafe:Kitchen. It is given the customer's
        // address but no telephone or contact, which lets a later test show that the form takes
        // those two from the customer.
        Name job(0);
        job.name = QStringLiteral("Kitchen");
        job.parent = customer;
        job.subLevel = 1;
        job.addr = cafe.addr;
        kitchen = write(gpNameList(), job);
        design = addItem("Design", kItemTypeService, money(10000), income, true);
        // For the tax item the price argument is a rate, not money. At 4 %, a taxable 230.00
        // yields 9.20 of tax, which is the figure behind the totals expected below.
        addItem("State Tax", kItemTypeSalesTax, percent(400), 0, false, agency);
        ASSERT_TRUE(income > 0 && customer > 0 && kitchen > 0 && design > 0);
    }
    void TearDown() override {
        SetProgressInvoiceSheets(nullptr);
        // When SetUp stops before a company is open there is nothing to close. Otherwise the
        // company is closed while the program is still running, and the settings path is reset
        // last, before the temporary folder is removed.
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }

    // Stores one list record in a transaction of its own. A record number above zero commits;
    // anything else ends the transaction as failed. Failure comes back as 0, so callers test for a
    // result greater than zero. The turn at the end lets open lists and windows hear of the new
    // record before the test goes on.
    template <class Record>
    int16_t write(EdListType* list, const Record& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, record);
        if (!c->endTransaction(rec > 0))
            return 0;
        turn();
        return int16_t(rec);
    }
    int16_t addAccount(const char* name, int16_t type) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        return write(gpAccntList(), a);
    }
    int16_t addName(const char* name, int16_t type) {
        Name n(type);
        n.name = QString::fromLatin1(name);
        return write(gpNameList(), n);
    }
    // The description is derived from the name, so Design becomes Design work, and the printing
    // test looks for that text in the PDF. The agency is passed only for a sales-tax item and
    // stays 0 for the others.
    int16_t addItem(const char* name, int16_t type, BalType price, int16_t accnt, bool taxable,
                    int16_t taxAgency = 0) {
        Item i;
        i.name = QString::fromLatin1(name);
        i.desc = QStringLiteral("%1 work").arg(i.name);
        i.type = type;
        i.salesPrice = RecordAmounts::make(price);
        i.postAccnt = accnt;
        i.taxable = taxable;
        i.taxAgency = taxAgency;
        return write(gpItemList(), i);
    }

    // A form object's viewer may itself be the line edit or may be a wrapper that contains one, so
    // both are tried. The result is null when the object, its viewer or the edit is absent, and
    // callers must check it.
    QLineEdit* line(FormObj* object) const {
        if (!object || !object->viewer())
            return nullptr;
        if (auto* l = qobject_cast<QLineEdit*>(object->viewer()))
            return l;
        return object->viewer()->findChild<QLineEdit*>();
    }
    // This and the next two accessors look everything up afresh from form. Restarting a form or
    // moving to another record can replace the edit record behind it, so the tests ask again
    // instead of keeping old pointers.
    QLineEdit* field(int16_t id) const { return form ? line(FormWinGetObj(form, id)) : nullptr; }
    PeloraTable* grid() const { return EstimateGridOf(form); }
    TEditType* edit() const { return form ? static_cast<TEditType*>(FormWinGetRefCon(form)) : nullptr; }
    // Enters a value as a person would: click, select the old text, type over it and leave with
    // Tab. Leaving is what hands the text to the form, so a caller may find that focus has moved
    // on or that a dialog has opened and closed. A failed ASSERT ends only this helper, not the
    // test that called it.
    void typeField(int16_t id, const QString& text) {
        QLineEdit* l = field(id);
        ASSERT_NE(l, nullptr) << id;
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Works on the row that is being edited, because the table's cell objects serve that row;
    // enterRow must come first, and the visibility check catches a missing call. The column
    // identifier is turned into a position in the table before the object is fetched. Tab then
    // commits the cell.
    void typeCell(int16_t column, const QString& text) {
        QLineEdit* l = line(TableGetObj(grid(), GetFieldIndex(grid(), column)));
        ASSERT_NE(l, nullptr) << column;
        ASSERT_TRUE(l->isVisible()) << column;
        l->setFocus();
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    void enterRow(int row) {
        PeloraTable* t = grid();
        ASSERT_NE(t, nullptr);
        // A textRow of -1 means that no row is being edited. The grid is then entered from field
        // 447 with Tab, the way the keyboard reaches it.
        if (t->textRow == -1) {
            QLineEdit* last = field(447);
            ASSERT_NE(last, nullptr);
            QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
            QTest::keyClick(last, Qt::Key_Tab);
            turn();
        }
        // Tab is pressed until the wanted row is current, so rows are reached in forward order
        // only. The limit of 16 presses turns a grid that stops advancing into a failed check
        // instead of an endless loop.
        for (int i = 0; i < 16 && t->textRow != row; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab);
            turn();
        }
        ASSERT_EQ(t->textRow, row);
    }
    // The tax item sits in the table's footer and not in a row, so it is fetched as a footer
    // field. It can be chosen without a row being edited.
    void chooseTax(const QString& name) {
        QLineEdit* l = line(TableGetFtrFieldObj(grid(), EstimateFooter::kTaxItem));
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, name);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Saves; the question whether to keep the tax item with the name is answered No.
    void clickSave(FormWinType* on) {
        // The reply is queued before the click because the question comes up while the click is
        // being handled.
        alerts.answer(2);
        FormObj* o = FormWinGetObj(on, centers::kTransFormSaveButtonID);
        auto* button = o ? qobject_cast<QPushButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
        // A reply that was not needed must not stay queued, or it would answer the next unrelated
        // question. The expected name question is taken out of the record only when it came first,
        // so other alerts stay visible to failShownAlerts.
        alerts.responses.clear();
        if (!alerts.shown.isEmpty() && alerts.shown[0].message == QStringLiteral("Name information changed"))
            alerts.shown.removeFirst();
    }
    // Acts on the form member, so form must point at the intended window. The missing-tax notice
    // raised by leaving an empty new form is filtered out afterwards, which lets tests still treat
    // other alerts as failures.
    void clickButton(int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
        // Leaving the new form's empty tax item notes that it has none.
        alerts.shown.removeIf([](const AlertRequest& a) {
            return a.informativeText ==
                   QStringLiteral("Choose a sales tax item for this transaction in the Tax field.");
        });
    }
    // Whether the invoice's grid shows the prior and current percent columns of progress invoicing.
    static bool percentColumnsShown(FormWinType* invoice) {
        // A table that cannot be found counts as not showing the columns. Otherwise both columns
        // must exist in the table's fields and neither may be hidden; one visible column is not
        // enough.
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(invoice, 641));
        PeloraTable* lines = table ? table->peloraTable() : nullptr;
        if (!lines)
            return false;
        bool shown = true;
        for (const int16_t column : {InvoiceColumn::kPrevPercent, InvoiceColumn::kCurPercent}) {
            const int16_t at = GetFieldIndex(lines, column);
            shown = shown && at >= 0 && !lines->fields()[size_t(at)].hidden;
        }
        return shown;
    }
    // Turns alerts a test did not expect into failures that quote their text, then empties the
    // record so that they are reported once. A test that expects an alert checks it and clears it
    // before calling this.
    void failShownAlerts() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    // Reads the company file through a separate program, so it sees what was committed and not
    // what a connection still holds in memory. Columns come back joined by a vertical bar and rows
    // by a line break, with outer white space trimmed. It needs sqlite3 on the path of the machine
    // that runs the tests.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {folder.filePath(QStringLiteral("Harbour.tf2012")), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Customers ▸ Create Estimates, the job, 2 of Design at 100.00 marked up 15 % and the state tax.
    SalesTransWindow* typeEstimate() {
        EXPECT_TRUE(DoMenuCommand(804, nullptr));
        turn();
        // Windows are looked up by kind and then cast, because the lookup covers other transaction
        // windows too. A null result is returned to the caller, which has to check it before using
        // form.
        auto* w =
            dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
        if (!w)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        form = w->formWin();
        typeField(403, QStringLiteral("Harbour Cafe:Kitchen"));
        enterRow(0);
        // The typed figures give 2 × 100.00 = 200.00, marked up 15 % to 230.00; the 4 % tax adds
        // 9.20, for a total of 239.20. Many expected values in these tests come from this one
        // estimate, so changing a figure here changes them all.
        typeCell(EstimateColumn::kItem, QStringLiteral("Design"));
        typeCell(EstimateColumn::kQuantity, QStringLiteral("2"));
        typeCell(EstimateColumn::kRate, QStringLiteral("100.00"));
        typeCell(EstimateColumn::kMarkup, QStringLiteral("15%"));
        chooseTax(QStringLiteral("State Tax"));
        return w;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the program
    // and the company file stays in place until the program object is gone.
    QTemporaryDir folder;
    program::Program program;
    ScriptedAlertPresenter alerts;
    TFCompanyFileDoc* doc = nullptr;
    // Points at the window the helpers work on and does not own it. It must be redirected when the
    // test turns to another window, and cleared once the window is closed.
    FormWinType* form = nullptr;
    int16_t income = 0, customer = 0, kitchen = 0, design = 0;
};

TEST_F(EstimateWindowTest, AnEstimateTypedByKeysPostsNothingAndBecomesAnInvoice) {
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form && edit());
    const TransType& t = *edit()->newT;
    // The item line keeps two figures: nomTotal is quantity times rate before markup, 200.00, and
    // amount is what the customer pays, 230.00.
    EXPECT_EQ(t.targs[1].nomTotal, money(-20000));
    EXPECT_EQ(t.targs[1].amount, money(-23000)) << "200.00 marked up 15 %";
    EXPECT_EQ(t.targs[0].amount, money(23920)) << "230.00 and 4 % tax";
    failShownAlerts();
    clickSave(form);
    failShownAlerts();

    // As sqlite3 reads the file: the source line on the estimates account, every line an estimate line
    // that posts nothing, the lines summing to zero, and no posting account touched.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT a.ZSPECIAL FROM ZTARGS t JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK "
                                    "WHERE t.ZISSOURCE = 1;")),
              QStringLiteral("14"));
    // Three lines are stored: the source line, Design and the tax. Both flag sums equal the count,
    // which proves that not a single line lacks the no-posting mark or the estimate mark.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*), SUM(ZNOPOST), SUM(ZISESTIMATE) FROM ZTARGS;")),
              QStringLiteral("3|3|3"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ROUND(SUM(ZAMOUNT), 2) FROM ZTARGS;")), QStringLiteral("0.0"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZACCOUNTS WHERE ZSPECIAL <> 14 AND "
                                    "ROUND(ZENDINGBAL, 2) <> 0;")),
              QStringLiteral("0"));
    // The job's own record must point at the estimate and carry its total. The two tables are
    // joined without a condition, which gives a single row only because the file holds one
    // transaction at this point.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT n.ZESTIMATERECNUM = m.ZRECNUM, n.ZESTIMATETOTAL FROM ZNAMES n, "
                                    "ZMASTERS m WHERE n.ZRECNUM = %1;")
                         .arg(kitchen)),
              QStringLiteral("1|239.20$"));

    // A changed estimate is recorded first (the record question answered OK); without progress invoicing
    // the invoice holds the lines at the marked-up rate.
    clickButton(55);
    // One edited field is enough to make the form differ from the stored estimate, which is what
    // brings up the record question on Create Invoice. The three replies are queued in the order
    // the questions appear.
    typeField(410, QStringLiteral("E-7"));
    ASSERT_TRUE(w->createInvoiceButton());
    alerts.answer(1); // record the changes
    alerts.answer(1); // save them
    alerts.answer(2); // not with the name
    QTest::mouseClick(w->createInvoiceButton(), Qt::LeftButton);
    turn();
    ASSERT_GE(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message,
              QStringLiteral("The changes to this transaction must be recorded before continuing."));
    // The stored document number proves that the change reached the file as part of Create
    // Invoice, and was not merely carried over to the new window.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZDOCUMENT FROM ZTARGS WHERE ZISSOURCE = 1;")),
              QStringLiteral("E-7"));
    EXPECT_EQ(alerts.shown.back().message,
              QStringLiteral("Everything on the estimate was copied to this invoice."));
    alerts.shown.clear();
    auto* invoice =
        dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    ASSERT_TRUE(invoice);
    auto* invoiceEdit = static_cast<TEditType*>(FormWinGetRefCon(invoice->formWin()));
    ASSERT_TRUE(invoiceEdit && invoiceEdit->newT);
    const TransType& i = *invoiceEdit->newT;
    ASSERT_GE(i.lastTarg, 1);
    EXPECT_EQ(i.targs[1].item, design);
    // The invoice has no separate markup: 100.00 plus 15 % becomes a unit price of 115.00, and 2 ×
    // 115.00 gives the same 230.00. The two checks on the link fields below show that the plain
    // copy remembers no estimate line.
    EXPECT_EQ(i.targs[1].unitPrice, money(11500));
    EXPECT_EQ(i.targs[1].amount, money(-23000));
    EXPECT_EQ(i.targs[0].name, kitchen);
    EXPECT_FALSE(i.targs[1].itemFromEst);
    EXPECT_EQ(TargWorkLong(i.targs[1]), 0);
    EXPECT_FALSE(invoice->isProgressEnabled());
    EXPECT_FALSE(percentColumnsShown(invoice->formWin())) << "no progress invoice";
    // Saved, the plain copy is tied to nothing.
    clickSave(invoice->formWin());
    failShownAlerts();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")), QStringLiteral("2"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS;")), QStringLiteral("0"));
}

// A stored estimate read on a connection that holds unsaved changes to it shows them, and the change test
// compares with the estimate as the file holds it (read on a connection of its own): leaving asks.
TEST_F(EstimateWindowTest, AStoredEstimateReadWithUnsavedChangesComparesWithTheStoredOne) {
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form && edit());
    clickSave(form);
    failShownAlerts();
    clickButton(55);
    ASSERT_EQ(edit()->recMode, 1);
    // The value is changed in the context of the form's own connection and not committed. The form
    // then reads through that pending change, while the comparison copy comes from the file.
    store::Context* context = edit()->connection->managedObjectContext();
    ASSERT_NE(context, nullptr);
    store::FetchRequest r(QStringLiteral("targs"),
                          store::Predicate::format(QStringLiteral("isSource == 1"), {}));
    const std::vector<store::ObjectPtr> lines = context->fetch(r);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0]->setValue(u"memo", QStringLiteral("Not saved")));
    ASSERT_TRUE(context->hasChanges());
    // Restarting reads the record again. newT must now show the pending memo and oldT the stored
    // empty one; if both came from the same connection they would agree, and the user would not be
    // asked about the change.
    ASSERT_TRUE(FormWinRestart(form, -1));
    turn();
    EXPECT_EQ(edit()->newT->targs[0].memo, QStringLiteral("Not saved"));
    ASSERT_TRUE(edit()->oldT);
    EXPECT_EQ(edit()->oldT->targs[0].memo, QString()) << "as stored";
    EXPECT_TRUE(InvoiceFormIsDirty(*edit()));
    // Rolling back drops the pending memo, but the form still holds what it read earlier, so it
    // has to be restarted before the two copies can agree again.
    context->rollback();
    ASSERT_TRUE(FormWinRestart(form, -1));
    turn();
    EXPECT_FALSE(InvoiceFormIsDirty(*edit())) << "nothing pending: nothing to ask";
    // A stored estimate given its template's title by a preference change has no changes of the user's.
    edit()->newT->invTitle = edit()->oldT->invTitle = QStringLiteral("Quote");
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_EQ(edit()->newT->invTitle, edit()->formStyle->m_GetTitle());
    EXPECT_FALSE(InvoiceFormIsDirty(*edit()));
    failShownAlerts();
}

// A refused save keeps the window and what was typed, and stores nothing.
TEST_F(EstimateWindowTest, AnEstimateWithoutACustomerJobStaysInItsWindow) {
    ASSERT_TRUE(DoMenuCommand(804, nullptr));
    turn();
    auto* w = dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
    ASSERT_TRUE(w);
    form = w->formWin();
    // The customer:job field is deliberately left empty while the line and the tax are filled in,
    // so the missing name is what the save refuses.
    enterRow(0);
    typeCell(EstimateColumn::kItem, QStringLiteral("Design"));
    chooseTax(QStringLiteral("State Tax"));
    alerts.shown.clear();
    // Called directly instead of through the Save button, so that the answer itself can be
    // checked. The text of the alert may sit in either of its two fields, hence the choice in the
    // comparison that follows.
    EXPECT_EQ(EstimateSaveAnswer(*edit()), 3);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(1501, 9));
    alerts.shown.clear();
    EXPECT_EQ(edit()->newT->targs[1].item, design) << "the line is still there";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")), QStringLiteral("0"));
}

// A new estimate opens on the built-in template when the one remembered is gone, and follows the notices
// of estimate templates only.
TEST_F(EstimateWindowTest, TheEstimateFollowsItsTemplates) {
    // The remembered template number must be stored before the window opens, because a new
    // estimate picks its template then. It names no existing template, so the form has to fall
    // back to the built-in one.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFMostRecentlyUsedEstimateTemplate"),
                                                   98765);
    ASSERT_TRUE(DoMenuCommand(804, nullptr));
    turn();
    auto* w = dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
    ASSERT_TRUE(w);
    form = w->formWin();
    const int32_t standard = edit()->newT->template_;
    EXPECT_EQ(standard, TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(2, false));
    struct Case {
        QStringView notice;
        int32_t templateRecNum;
        int formType;
        int32_t expected;
    };
    // The cases share one window and build on each other: the second moves the form to template
    // 4321, the third expects it to stay there, and only the last deletion takes it back.
    // Reordering them changes what each one should expect.
    const Case cases[] = {
        {NOTIFY_LAYOUTADDED, 4321, 1, standard},   // an invoice's template
        {NOTIFY_LAYOUTADDED, 4321, 2, 4321},       // an estimate template added becomes the form's
        {NOTIFY_LAYOUTDELETED, 4999, 2, 4321},     // another one deleted
        {NOTIFY_LAYOUTDELETED, 4321, 2, standard}, // the form's own deleted: the built-in one
    };
    for (const Case& c : cases) {
        NotifyAll(true, c.notice, NoticeValue(kNotificationSourceLocal), c.templateRecNum, c.formType);
        turn();
        EXPECT_EQ(edit()->newT->template_, c.expected)
            << c.notice.toString().toStdString() << " " << c.templateRecNum << " " << c.formType;
    }
    failShownAlerts();
}

// Tab steps over the bill-to block: from the customer:job (the class once classes show) it enters the
// block at the line after the name and leaves it for the date, and back-tab returns; Return and
// Shift-Return walk the block's lines, keeping what was typed. A change of the preferences reaches the
// open estimate through its style, which gives the estimate its title; a closed one hears nothing more.
TEST_F(EstimateWindowTest, TabStepsOverTheBillToBlockAndReturnWalksItsLines) {
    ASSERT_TRUE(DoMenuCommand(804, nullptr));
    turn();
    auto* w = dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
    ASSERT_TRUE(w);
    form = w->formWin();
    // Sends keys to whichever widget has the focus instead of to a named field, so every step
    // depends on the previous one having moved the focus correctly. That movement is the thing
    // under test.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        turn();
    };
    // typeField ends with Tab, so the step from the customer:job into the block has already
    // happened when the next line looks at the current object.
    typeField(403, QStringLiteral("Harbour Cafe:Kitchen"));
    EXPECT_EQ(FormWinGetCurObj(form), 416) << "the bill-to block is entered after its name line";
    ASSERT_EQ(QApplication::focusWidget(), field(416));
    field(416)->selectAll();
    QTest::keyClicks(field(416), QStringLiteral("Unit 4, 1 Quay Street"));
    press(Qt::Key_Return);
    EXPECT_EQ(FormWinGetCurObj(form), 417);
    // Return must store the typed text as well as move on. Index 1 is the second address line,
    // because index 0 holds the name line that Tab skipped.
    EXPECT_EQ(edit()->newT->addr[1], QStringLiteral("Unit 4, 1 Quay Street"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), 416);
    press(Qt::Key_Tab);
    EXPECT_EQ(FormWinGetCurObj(form), 408) << "Tab leaves the block from any of its lines";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), 416);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), 403);

    // A wrong title is planted first, so that finding the style's title afterwards proves the
    // notice was acted on. The class preference is set before the notice goes out, since the form
    // reads it in response.
    edit()->newT->invTitle = QStringLiteral("Old title");
    PrefGetPref()->setUseClasses(true);
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_EQ(edit()->newT->invTitle, edit()->formStyle->m_GetTitle());
    ASSERT_TRUE(FormWinValidObjID(form, 424));
    EXPECT_FALSE(FormWinGetObj(form, 424)->isHidden());
    // The text is empty on purpose: only the focus movement of the final Tab matters here.
    typeField(424, QString());
    EXPECT_EQ(FormWinGetCurObj(form), 416) << "with classes the block follows the class";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), 424);
    failShownAlerts();

    alerts.answer(2);
    w->widget()->close();
    turn();
    form = nullptr;
    // The window is closed and form is cleared, then the same notice goes out again. No value is
    // checked; the test passes if the closed window's handler is no longer reached and nothing
    // crashes.
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
}

// The invoice lines an estimate's lines become, at a percentage or line by line, and the link each
// would make, without a store write.
TEST_F(EstimateWindowTest, AnEstimatesLinesBecomeInvoiceLines) {
    Item discount;
    discount.name = QStringLiteral("Loyalty");
    discount.type = kItemTypeDiscount;
    discount.salesPrice = RecordAmounts::make(percent(1000));
    const int16_t loyalty = write(gpItemList(), discount);
    Item sub;
    sub.name = QStringLiteral("Sub");
    sub.type = kItemTypeSubtotal;
    const int16_t subtotal = write(gpItemList(), sub);
    TransType estimate;
    // Three targets besides the source line, so the valid indexes run from 0 to 3 and line k sits
    // at index k.
    estimate.SetTotTargets(3);
    estimate.targs[0].name = kitchen;
    estimate.targs[0].view = 24;
    const auto line = [&](int16_t k, int16_t item, BalType quantity, BalType rate, BalType markup,
                          BalType amount) {
        Target& t = estimate.targs[size_t(k)];
        t.item = item;
        t.quantity = quantity;
        t.unitPrice = rate;
        t.markup = markup;
        t.amount = amount;
        t.nextTarg = 100 + k;
    };
    // 40.00 marked up 10 % is 44.00, the subtotal repeats it, and the 10 % discount takes off
    // 4.40. The discount's sign is opposite to the item's because it lowers the total. No line has
    // a quantity, so the code has to work from amounts alone.
    line(1, design, QuantityType(), money(4000), percent(1000), money(-4400));
    line(2, subtotal, QuantityType(), DollarType(), DollarType(), money(-4400));
    line(3, loyalty, QuantityType(), percent(-1000), DollarType(), money(440));
    // With sales tax off, the totals checked below contain nothing but the estimate's own lines.
    PrefGetPref()->setSalesTaxEnabled(false);
    PrefGetPref()->setIsProgressInvoiceActive(true);
    store::TFCoreDataAccess& c = doc->connection();
    const BalType half = BalCreate(kBalPositive, 50, 0);

    // Choice 1 applies the percentage: half of 44.00 is 22.00. The rate stays at the full
    // marked-up 44.00, because a partial invoice bills less of the line and not a lower price.
    std::shared_ptr<TEditType> byHalf = SaveToInvoice(c, estimate, half, 1);
    ASSERT_TRUE(byHalf && byHalf->newT && byHalf->newT->lastTarg == 3);
    const Target& first = byHalf->newT->targs[1];
    EXPECT_TRUE(first.quantity.IsEmpty()) << "no quantity to halve";
    EXPECT_EQ(first.amount, money(-2200));
    EXPECT_EQ(first.unitPrice, money(4400)) << "the marked-up rate";
    EXPECT_EQ(TargWorkLong(first), 101);
    const int16_t kinds[] = {first.workShort, byHalf->newT->targs[2].workShort,
                             byHalf->newT->targs[3].workShort};
    EXPECT_EQ(kinds[0], 18);
    EXPECT_EQ(kinds[1], 18) << "a subtotal by quantity";
    EXPECT_EQ(kinds[2], 19) << "a discount by amount";
    EXPECT_TRUE(first.itemFromEst && !first.noPost && !first.isEstimate);

    std::shared_ptr<TEditType> byLine = SaveToInvoice(c, estimate, half, 2);
    ASSERT_TRUE(byLine && byLine->newT);
    EXPECT_EQ(byLine->newT->targs[1].amount, money(-4400)) << "choice 2 ignores the percentage";

    PrefGetPref()->setIsProgressInvoiceActive(false);
    std::shared_ptr<TEditType> plain = SaveToInvoice(c, estimate, BalCreate(kBalPositive, 100, 0), 0);
    ASSERT_TRUE(plain && plain->newT);
    EXPECT_FALSE(plain->newT->targs[1].itemFromEst);
    EXPECT_EQ(TargWorkLong(plain->newT->targs[1]), 0);
    // The total is 44.00 less 4.40, which is 39.60. The subtotal line only repeats an earlier
    // amount and is not added again.
    EXPECT_EQ(plain->newT->targs[0].amount, money(3960));
}

TEST_F(EstimateWindowTest, AHalfProgressInvoiceIsLinkedToTheEstimatesLines) {
    PrefGetPref()->setIsProgressInvoiceActive(true);
    HalfSheets sheets;
    SetProgressInvoiceSheets(&sheets);
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form);
    clickSave(form);
    failShownAlerts();
    clickButton(55);
    QTest::mouseClick(w->createInvoiceButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(sheets.asked, 1);
    failShownAlerts();
    auto* invoice =
        dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    ASSERT_TRUE(invoice);
    auto* invoiceEdit = static_cast<TEditType*>(FormWinGetRefCon(invoice->formWin()));
    ASSERT_TRUE(invoiceEdit && invoiceEdit->newT);
    // Half of 2 pieces at 115.00 is 115.00. The estimate was not changed after it was saved, so no
    // record question comes up before the transfer.
    EXPECT_EQ(invoiceEdit->newT->targs[1].amount, money(-11500)) << "half of 230.00";
    EXPECT_TRUE(invoiceEdit->newT->targs[1].itemFromEst);
    EXPECT_TRUE(invoice->isProgressEnabled());
    EXPECT_TRUE(percentColumnsShown(invoice->formWin()));
    clickSave(invoice->formWin());
    failShownAlerts();

    // The links from the estimate's lines (first side) to the invoice's: by quantity and amount for the
    // service line, by amount for the tax line.
    const QString estimate = sqlite(QStringLiteral("SELECT ZRECNUM FROM ZMASTERS ORDER BY ZRECNUM LIMIT 1;"));
    // Three links are stored in all: the service line makes one of type 18 and one of type 19, the
    // tax line one of type 19. The second query shows that the estimate is also filed as the other
    // transaction on all three.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZTYPE, COUNT(*) FROM ZLINKS WHERE ZMONE = %1 GROUP BY ZTYPE;")
                         .arg(estimate)),
              QStringLiteral("18|1\n19|2"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZMTWO = %1;").arg(estimate)),
              QStringLiteral("3"));
    // The stored invoice, shown again, is still the estimate's.
    form = invoice->formWin();
    clickButton(55);
    EXPECT_TRUE(invoice->isProgressEnabled());

    // What the queries read of the links: the invoice counted once for its three links, half the
    // estimate billed, and the other invoice line's figures as what was billed before.
    store::TFCoreDataAccess& c = doc->connection();
    TransType stored;
    ASSERT_EQ(ReadTrans(c, estimate.toUInt(), stored, false), 1);
    // Half of 239.20 is 119.60. Adding the invoice's total once for each of its three links would
    // give 358.80, so this figure shows that the invoice is counted once.
    EXPECT_EQ(GetLinkedInvoicedAmount(c, stored), money(11960));
    EXPECT_EQ(GetEstimateInvoicedPercent(c, stored.targs[1]), Bal2Percent(money(5000)));
    bool over = true;
    EXPECT_FALSE(IsEstimateFullyInvoiced(c, stored, &over));
    EXPECT_FALSE(over);
    BalType q, r, a;
    // Reads back the estimate line behind the invoice line: its full amount of 230.00 and its rate
    // of 115.00 with the markup included, not the half that was billed.
    GetLinkedEstimateData(c, invoiceEdit->newT->targs[1], &q, &r, &a);
    EXPECT_EQ(a, money(-23000));
    EXPECT_EQ(r, money(11500)) << "the estimate's marked-up rate";
    // The whole remaining estimate once more, then the estimate is billed in full: a third invoice is
    // only made when the user wants it.
    sheets.halve = false;
    std::shared_ptr<TEditType> rest;
    ASSERT_TRUE(Est2InvCreate(c, stored, &rest));
    ASSERT_TRUE(rest && rest->newT);
    EXPECT_EQ(rest->newT->targs[1].amount, money(-11500)) << "what remains";
    TransType again;
    ASSERT_EQ(ReadTrans(c, estimate.toUInt(), again, false), 1);
    // Only the copy in memory is changed; the file keeps its estimate. One piece of the line has
    // been billed, and the copy now holds half a piece, so the remainder would fall below zero and
    // has to be held at zero.
    again.targs[1].quantity = QntyCreate(kBalNegative, 0, 50000, false);
    ASSERT_TRUE(Est2InvCreate(c, again, &rest));
    EXPECT_TRUE(IsZero(rest->newT->targs[1].quantity))
        << "billed beyond the estimate leaves nothing, not a credit";
    // The invoices come to 119.60. Against a total of 100.00 the estimate is overbilled, which is
    // reported through over and not as fully invoiced. Against exactly 119.60 it is fully invoiced
    // and not over.
    again.targs[0].amount = money(10000);
    EXPECT_FALSE(IsEstimateFullyInvoiced(c, again, &over));
    EXPECT_TRUE(over) << "billed more than the estimate's total";
    again.targs[0].amount = money(11960);
    EXPECT_TRUE(IsEstimateFullyInvoiced(c, again, &over));
    EXPECT_FALSE(over);
    failShownAlerts();
    // With the estimate fully invoiced, making another invoice needs the user's agreement. The
    // queued 2 is the No, and the function must return false and leave exactly one alert behind.
    alerts.answer(2);
    EXPECT_FALSE(Est2InvCreate(c, again, &rest)) << "No to making another invoice of it";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(2000, 948));
    alerts.shown.clear();
}

// Choosing the job on a new invoice offers its estimate: the invoice fills with half of it.
TEST_F(EstimateWindowTest, ANewInvoiceForTheJobIsMadeFromItsEstimate) {
    PrefGetPref()->setIsProgressInvoiceActive(true);
    HalfSheets sheets;
    SetProgressInvoiceSheets(&sheets);
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form);
    clickSave(form);
    failShownAlerts();
    // The file holds a single transaction at this point, so the query returns one plain number. It
    // can be looked up only after the save, and must be set before the job is typed in the
    // invoice.
    sheets.offered = sqlite(QStringLiteral("SELECT ZRECNUM FROM ZMASTERS;")).toUInt();
    ASSERT_GT(sheets.offered, 0u);
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    turn();
    auto* invoice =
        dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    ASSERT_TRUE(invoice);
    form = invoice->formWin();
    typeField(603, QStringLiteral("Harbour Cafe:Kitchen"));
    turn();
    alerts.shown.clear();
    // The edit record is fetched only after the job has been entered, because filling the invoice
    // from the estimate can put a new record behind the form.
    TEditType* shown = edit();
    ASSERT_TRUE(shown && shown->newT && shown->newT->lastTarg >= 1);
    EXPECT_EQ(shown->newT->targs[1].item, design);
    EXPECT_EQ(shown->newT->targs[1].amount, money(-11500));
    EXPECT_TRUE(shown->newT->targs[1].itemFromEst);
    EXPECT_EQ(sheets.asked, 1);
    // The invoice figures its own sales tax on what it bills: the estimate's tax line is no item line.
    const TransType& t = *shown->newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        EXPECT_FALSE(t.targs[size_t(i)].isTransTax) << "line " << i << " is the estimate's tax line";
    // The half bills 115.00, and 4 % of that is 4.60. The tax counts as negative like the item
    // lines, and the source line comes to 119.60. A copied tax line would be there in addition to
    // the tax the invoice works out itself.
    EXPECT_EQ(t.taxTotal, money(-460)) << "4 % of the half, 115.00";
    EXPECT_EQ(t.targs[0].amount, money(11960));
    // Its lines show the share of the estimate billed before and now.
    EXPECT_TRUE(percentColumnsShown(form));
    PeloraTable* lines = dynamic_cast<FOTable*>(FormWinGetObj(form, 641))->peloraTable();
    uint32_t blank = 0;
    // Shown rows are counted from 0 and leave out the source line, so row 0 shows target 1.
    TableRowBuffer* row = TableShownRecord(lines, 0, &blank);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TableCellShownText(lines, 0, size_t(GetFieldIndex(lines, InvoiceColumn::kCurPercent)), row)
                  .value_or(QString()),
              QStringLiteral("50.0%"));
    clickSave(form);
    failShownAlerts();
    // The invoice was recorded last and therefore has the highest record number. Its source line
    // is left out, which leaves the item line and the tax line in the order they were written.
    const QString stored =
        sqlite(QStringLiteral("SELECT ZISTRANSTAX || ':' || ZAMOUNT FROM ZTARGS WHERE ZMASTERMO = "
                              "(SELECT Z_PK FROM ZMASTERS ORDER BY ZRECNUM DESC LIMIT 1) AND "
                              "ZISSOURCE = 0 ORDER BY ZRECNUM;"));
    EXPECT_EQ(stored, QStringLiteral("0:-115\n1:-4.60")) << "one item line and one tax line";
}

// File > Print Forms > Estimates prints the estimate marked to be printed on the estimate's layout: its
// title, customer, line at the price the customer pays and total, read back from the PDF.
TEST_F(EstimateWindowTest, AnEstimatePrintsOnItsOwnLayout) {
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form && edit());
    // The mark is set on the source line before the save, because the Print Forms list is built
    // from what is stored.
    edit()->newT->targs[0].toPrint = true;
    clickSave(form);
    failShownAlerts();
    // Stands in for the print panel: it directs the output to a PDF file and counts its runs.
    // Since it is a local variable, the registered pointer is taken back as soon as the printing
    // is done.
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("estimates.pdf"));
    SetPrintPanel(&panel);
    ASSERT_TRUE(DoMenuCommand(855, nullptr));
    turn();
    PrintMultipleFormTypesWindow* list = PrintMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->kindPopup()->currentText(), QStringLiteral("Estimates"));
    ASSERT_EQ(list->table()->rowCount(), 1);
    QTest::mouseClick(list->okButton(), Qt::LeftButton);
    turn();
    SetPrintPanel(nullptr);
    ASSERT_EQ(panel.runs, 1);
    alerts.shown.removeIf(
        [](const AlertRequest& a) { return a.message == QStringLiteral("Name information changed"); });
    failShownAlerts();
    QProcess text;
    // The text is extracted with pdftotext, which must be installed on the machine running the
    // test. The final dash sends the result to standard output, and the layout option keeps the
    // words of a row together.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The line must show 115.00, the rate with its markup, and 230.00, not the typed 100.00. The
    // total of 239.20 includes the tax.
    for (const char* shown : {"Estimate", "Harbour Cafe", "Design work", "115.00", "230.00", "239.20"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Markup"))) << "markup and item total are not printed";
    // Pictures are written only when this environment variable names a folder; an ordinary run
    // skips them.
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                     QStringLiteral("-singlefile"), panel.path,
                                     dir + QStringLiteral("/estimate-print")}),
                  0);
    }
}

TEST_F(EstimateWindowTest, ThePictureOfTheWindow) {
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form && edit());
    // The job's contacts come from its customer; the form's title font lives while the form does.
    EXPECT_EQ(edit()->newT->custPhone, QStringLiteral("555-0100"));
    EXPECT_EQ(edit()->newT->custContact, QStringLiteral("Ann Quay"));
    // The title font is shared and counted by its users. One open estimate gives one user, and the
    // scope guard below checks that closing the window brings the count to 0 and releases the
    // font.
    EXPECT_EQ(EstimateTitleFontUsers(), 1);
    EXPECT_TRUE(EstimateTitleFontExists());
    // A group on the next line brings its members at its quantity, and a subtotal closes the lines.
    Item kit;
    kit.name = QStringLiteral("Kit");
    kit.desc = QStringLiteral("Design kit");
    kit.type = kItemTypeGroup;
    kit.isGroup = true;
    kit.printSubs = true;
    kit.subCount = 1;
    kit.subItems[0] = design;
    // The group holds 3 of Design at 100.00. Typed on the second row, it becomes a heading line at
    // target 2, the member at target 3 with 300.00 and a closing line at target 4, which is why at
    // least four lines are expected.
    kit.groupQty[0] = QntyCreate(kBalPositive, 3, 0, false);
    ASSERT_GT(write(gpItemList(), kit), 0);
    Item sub;
    sub.name = QStringLiteral("Subtotal");
    sub.type = kItemTypeSubtotal;
    ASSERT_GT(write(gpItemList(), sub), 0);
    enterRow(1);
    typeCell(EstimateColumn::kItem, QStringLiteral("Kit"));
    const TransType& t = *edit()->newT;
    ASSERT_GE(t.lastTarg, 4);
    EXPECT_EQ(t.targs[3].item, design);
    EXPECT_EQ(t.targs[3].amount, money(-30000));
    EXPECT_EQ(t.targs[4].item, int16_t(32001));
    w->insertSubtotalLine(QStringLiteral("Subtotal"));
    turn();
    failShownAlerts();
    // Row numbers leave out the source line, so the row being edited corresponds to the target one
    // higher.
    EXPECT_EQ(SalesItemType(t.targs[grid()->textRow + 1].item), kItemTypeSubtotal);
    // Runs on every way out of the test, including the return made by the skip below, so the
    // window is closed and the font checks are made even when no picture is taken.
    const auto closeWindow = qScopeGuard([&] {
        alerts.answer(2);
        w->widget()->close();
        turn();
        EXPECT_EQ(EstimateTitleFontUsers(), 0);
        EXPECT_FALSE(EstimateTitleFontExists());
    });
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/estimate-window.png"), true));
}

// With the stock warning on, an invoice made from an estimate tells of a part that is not on hand.
TEST_F(EstimateWindowTest, AnInvoiceFromAnEstimateWarnsOfStockNotOnHand) {
    // The item has just been created and no stock was ever received, so 2 pieces cannot be on
    // hand.
    const int16_t part = addItem("Tile", kItemTypeInventory, money(1500), income, false);
    ASSERT_GT(part, 0);
    TransType estimate;
    ASSERT_TRUE(estimate.SetTotTargets(1));
    estimate.targs[0].name = kitchen;
    estimate.targs[0].view = 24;
    Target& line = estimate.targs[1];
    line.item = part;
    line.view = 24;
    line.quantity = QntyCreate(kBalNegative, 2, 0, false);
    line.unitPrice = money(1500);
    line.amount = money(-3000);
    // The same estimate is converted with the warning off and then on. The run without it shows
    // that the message depends on the preference, and the search for its wording ignores other
    // alerts.
    for (const bool warn : {false, true}) {
        PrefGetPref()->setWarnZeroQOH(warn);
        alerts.shown.clear();
        ASSERT_TRUE(SaveToInvoice(doc->connection(), estimate, BalCreate(kBalPositive, 100, 0), 0));
        QStringList texts;
        for (const AlertRequest& a : alerts.shown)
            texts << a.message + a.informativeText;
        EXPECT_EQ(texts.filter(QStringLiteral("on hand")).size(), warn ? 1 : 0)
            << texts.join(u'|').toStdString();
    }
    alerts.shown.clear();
}

// ---- Progress invoicing through its own windows ----------------------------------------------------------

// Answers the windows that open, in order: each step waits for its window and answers true once done.
class WindowScript {
public:
    // A dialog hands its answer back to the code that opened it, so the click that opens it
    // returns only once it is closed. The replies must therefore come from a timer that runs
    // inside the dialog's own event loop, and the script has to exist before that click.
    explicit WindowScript(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // One step is tried at each tick, and the script moves on only when the step returns
            // true. A step whose window is not up yet returns false and is simply tried again 20
            // ms later, so it must change nothing before it has found its window.
            if (next_ < steps_.size() && steps_[next_]())
                ++next_;
            if (next_ == steps_.size())
                timer_.stop();
        });
        timer_.start();
    }
    // Checked after the click has returned. A false result means that an expected window did not
    // appear, and so that the checks written inside its step did not run.
    bool done() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

// The dialog once it is up and active: a timer that is late fires before the platform's activation is
// handled, and keys typed into a window that is not yet active find no focus widget.
template <class Dialog>
Dialog* shownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible() && d->isActiveWindow())
            return d;
    return nullptr;
}

using timejobs::AvailableEstimatesDialog;
using timejobs::EstimateItemSelectionDialog;
using timejobs::TransferOptionsDialog;

class ProgressSheetsTest : public EstimateWindowTest {
protected:
    // The base setup must come first, since the items added here need the open company and the
    // income account.
    void SetUp() override {
        EstimateWindowTest::SetUp();
        PrefGetPref()->setIsProgressInvoiceActive(true);
        // Typed figures are to be taken as they stand. With the automatic decimal point a typed 30
        // would be read as 0.30; the table test switches that on per case instead.
        PrefGetPref()->setAutoDecimal(false);
        tile = addItem("Tile", kItemTypeService, money(5000), income, false);
        Item sub;
        sub.name = QStringLiteral("Subtotal");
        sub.type = kItemTypeSubtotal;
        ASSERT_GT(write(gpItemList(), sub), 0);
    }
    // 10 Tile at 50.00, 1 Design at 100.00 (taxed), a subtotal and the state tax: 604.00, recorded.
    SalesTransWindow* recordEstimate() {
        EXPECT_TRUE(DoMenuCommand(804, nullptr));
        turn();
        auto* w =
            dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
        if (!w)
            return nullptr;
        form = w->formWin();
        typeField(403, QStringLiteral("Harbour Cafe:Kitchen"));
        enterRow(0);
        typeCell(EstimateColumn::kItem, QStringLiteral("Tile"));
        typeCell(EstimateColumn::kQuantity, QStringLiteral("10"));
        typeCell(EstimateColumn::kRate, QStringLiteral("50.00"));
        enterRow(1);
        typeCell(EstimateColumn::kItem, QStringLiteral("Design"));
        // No rate is typed for this line; its 100.00 comes from the item's price. Tile is not
        // taxable, so the 4 % applies to this line alone: 500.00 + 100.00 + 4.00 = 604.00.
        typeCell(EstimateColumn::kQuantity, QStringLiteral("1"));
        enterRow(2);
        typeCell(EstimateColumn::kItem, QStringLiteral("Subtotal"));
        chooseTax(QStringLiteral("State Tax"));
        EXPECT_EQ(edit()->newT->targs[0].amount, money(60400));
        clickSave(form);
        failShownAlerts();
        // Must be read while the estimate is the only transaction in the file. With a second one
        // the query would return two rows, which do not convert to a number.
        estimateNo = sqlite(QStringLiteral("SELECT ZRECNUM FROM ZMASTERS;")).toUInt();
        return w;
    }
    SalesTransWindow* invoiceWindow() const {
        return dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    }
    // The invoice of 40 % of every line, recorded (the transfer choice made by a stand-in).
    SalesTransWindow* recordFortyPercent() {
        HalfSheets forty;
        forty.part = 40;
        SetProgressInvoiceSheets(&forty);
        TransType estimate;
        EXPECT_EQ(ReadTrans(doc->connection(), estimateNo, estimate, false), 1);
        // Called without a third argument, it opens the invoice in a window, which is fetched
        // below. Tests that pass a pointer there get the prepared edit record instead.
        EXPECT_TRUE(Est2InvCreate(doc->connection(), estimate));
        turn();
        timejobs::InstallProgressInvoiceSheets();
        SalesTransWindow* invoice = invoiceWindow();
        if (!invoice)
            return nullptr;
        clickSave(invoice->formWin());
        failShownAlerts();
        return invoice;
    }
    // Reads a fresh copy each time it is called. The item table writes into the transaction it was
    // loaded from, so tests that must not disturb one another each need a copy of their own.
    TransType storedEstimate() {
        TransType estimate;
        EXPECT_EQ(ReadTrans(doc->connection(), estimateNo, estimate, false), 1);
        return estimate;
    }
    static QModelIndex cell(QTableView* table, int row, ProgressItemTable::Column column) {
        return table->model()->index(row, column);
    }
    static QString shown(QTableView* table, int row, ProgressItemTable::Column column) {
        return cell(table, row, column).data().toString();
    }

    int16_t tile = 0;
    uint32_t estimateNo = 0;
};

// The typed figures of the item table and the transfer percentage, on an estimate of which an invoice
// billed 40 % before.
TEST_F(ProgressSheetsTest, TypedFiguresFollowTheDecimalPointAndThePriorInvoices) {
    ASSERT_TRUE(recordEstimate());
    ASSERT_TRUE(recordFortyPercent());
    TransType estimate = storedEstimate();
    ProgressItemTable table;
    ASSERT_TRUE(table.load(doc->connection(), estimate, 24));
    ASSERT_EQ(table.rows().size(), 2u) << "the subtotal and the tax line get no row";
    EXPECT_EQ(table.text(0, ProgressItemTable::Item), QStringLiteral("Tile"));
    // The estimate line is 10 × 50.00. The recorded invoice took 40 % of it, hence 200.00 and
    // 40.00% as the prior figures.
    EXPECT_EQ(table.text(0, ProgressItemTable::EstAmount), QStringLiteral("500.00"));
    EXPECT_EQ(table.text(0, ProgressItemTable::PriorAmount), QStringLiteral("200.00"));
    EXPECT_EQ(table.text(0, ProgressItemTable::PriorPerc), QStringLiteral("40.00%"));
    EXPECT_EQ(table.text(0, ProgressItemTable::Tax), QString());
    EXPECT_EQ(table.text(1, ProgressItemTable::Tax), QStringLiteral("T"));

    using C = ProgressItemTable::Column;
    struct Case {
        const char* what;
        C column;
        const char* typed;
        bool autoDecimal;
        const char* amount;
        const char* qty;
        const char* perc;
        const char* total;
        bool over;
    };
    // All cases start from the Tile row with 40 % billed before. Typing 30 % gives 150.00, 3
    // pieces and a total of 70 %. With the automatic decimal point the same keys mean 0.30 %, so
    // 1.50 and 0.03 pieces. A total of 100 % leaves 60 % for this invoice, and 61 % brings the
    // total to 101 % and sets the over flag, which is what edit returns.
    const Case cases[] = {
        {"30 % of 500.00", C::Perc, "30", false, "150.00", "3", "30.00%", "70.00%", false},
        {"the same typing with the decimal point", C::Perc, "30", true, "1.50", "0.03", "0.30%", "40.30%",
         false},
        {"a rate typed in cents", C::Rate, "1234", true, "37.02", "3", "7.40%", "47.40%", false},
        {"a rate typed whole", C::Rate, "1234", false, "3702.00", "3", "740.40%", "780.40%", true},
        {"a total percentage", C::TotalPerc, "100", false, "300.00", "6", "60.00%", "100.00%", false},
        {"over the estimate", C::Perc, "61", false, "305.00", "6.1", "61.00%", "101.00%", true},
        {"a group separator", C::Amount, "1,000", false, "1000.00", "20", "200.00%", "240.00%", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressItemTable fresh;
        TransType again = storedEstimate();
        ASSERT_TRUE(fresh.load(doc->connection(), again, 24));
        // A row starts without a quantity to bill, so the rate cases first enter 3. Then 12.34 × 3
        // is 37.02, or 7.40 % of the estimate, and 1234.00 × 3 is 3702.00, or 740.40 %.
        if (c.column == C::Rate)
            fresh.edit(0, C::Qty, QStringLiteral("3"), false);
        EXPECT_EQ(fresh.edit(0, c.column, QString::fromLatin1(c.typed), c.autoDecimal), c.over);
        EXPECT_EQ(fresh.text(0, C::Amount), QString::fromLatin1(c.amount));
        EXPECT_EQ(fresh.text(0, C::Qty), QString::fromLatin1(c.qty));
        EXPECT_EQ(fresh.text(0, C::Perc), QString::fromLatin1(c.perc));
        EXPECT_EQ(fresh.text(0, C::TotalPerc), QString::fromLatin1(c.total));
    }

    // An amount on a row whose rate was cleared takes the estimate's rate back; without any rate the
    // quantity stays.
    ProgressItemTable rates;
    ASSERT_TRUE(rates.load(doc->connection(), estimate, 24));
    rates.edit(0, C::Rate, QStringLiteral("0"), false);
    // The estimate's rate of 50.00 returns because the typed rate is 0, and 100.00 / 50.00 gives
    // the quantity of 2.
    rates.edit(0, C::Amount, QStringLiteral("100"), false);
    EXPECT_EQ(rates.text(0, C::Rate), QStringLiteral("50.00"));
    EXPECT_EQ(rates.text(0, C::Qty), QStringLiteral("2"));
    // The tax rate of the tax line taxes the "T" rows in the total: 100.00 + 10.00 + 4 % of 10.00.
    rates.edit(1, C::Amount, QStringLiteral("10"), false);
    EXPECT_EQ(Money2NSString(rates.total(), 0), QStringLiteral("110.40"));
    // OK writes the rows back negated, as sales lines hold them.
    rates.writeBack();
    EXPECT_EQ(estimate.targs[1].amount, money(-10000));
    EXPECT_EQ(estimate.targs[2].amount, money(-1000));
    EXPECT_EQ(estimate.targs[2].unitPrice, money(10000));

    struct PercentCase {
        const char* typed;
        TransferPercent answer;
        int64_t cents;
    };
    // Above 100 the percentage is still handed back, so the caller can decide what to do with it:
    // 1,234 is read as 1234.00. For zero, negative or unreadable input only the answer is checked
    // and the value is left out of account.
    const PercentCase percents[] = {
        {"40", TransferPercent::Ok, 4000},
        {"12.5%", TransferPercent::Ok, 1250},
        {"1,234", TransferPercent::AboveHundred, 123400},
        {"-5", TransferPercent::NotPositive, 0},
        {"0", TransferPercent::NotPositive, 0},
        {"forty", TransferPercent::NotANumber, 0},
        {"", TransferPercent::NotANumber, 0},
    };
    for (const PercentCase& c : percents) {
        BalType read = money(0);
        EXPECT_EQ(ReadTransferPercent(QString::fromLatin1(c.typed), read), c.answer) << c.typed;
        if (c.answer == TransferPercent::Ok || c.answer == TransferPercent::AboveHundred) {
            EXPECT_EQ(read, money(c.cents)) << c.typed;
        }
    }
}

// Create Invoice on the estimate: 40 % through the transfer options, then, from the estimate invoiced
// before, chosen amounts typed in the item table.
TEST_F(ProgressSheetsTest, TheEstimateIsInvoicedThroughTheTransferOptionsAndTheItemTable) {
    SalesTransWindow* w = recordEstimate();
    ASSERT_TRUE(w);
    bool refused = false;
    // Tries a bad percentage first and a good one in the same visit. The sheet must still be up
    // after -5, and the alert raised by that OK is answered by the scripted presenter while the
    // step is running.
    WindowScript forty({[&] {
        TransferOptionsDialog* d = shownWindow<TransferOptionsDialog>();
        if (!d)
            return false;
        EXPECT_EQ(d->options()->button(0)->text(),
                  QStringLiteral("Create invoice for the entire estimate (100%)."));
        // The percentage can be typed only once its own option is selected, so the option has to
        // be clicked before any keys are sent.
        EXPECT_FALSE(d->percentField()->isEnabled());
        QTest::mouseClick(d->options()->button(1), Qt::LeftButton);
        EXPECT_TRUE(d->percentField()->isEnabled());
        QTest::keyClicks(d->percentField(), QStringLiteral("-5"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        refused = d->isVisible();
        d->percentField()->clear();
        QTest::keyClicks(d->percentField(), QStringLiteral("40"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        return true;
    }});
    clickButton(55);
    QTest::mouseClick(w->createInvoiceButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(forty.done());
    EXPECT_TRUE(refused) << "a percentage not above 0 keeps the sheet open";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(2000, 950));
    alerts.shown.clear();
    SalesTransWindow* invoice = invoiceWindow();
    ASSERT_TRUE(invoice);
    form = invoice->formWin();
    // 40 % of the 10 pieces at 50.00 is 4 pieces and 200.00, negative as on other sales lines.
    EXPECT_EQ(edit()->newT->targs[1].amount, money(-20000));
    EXPECT_EQ(edit()->newT->targs[1].quantity, QntyCreate(kBalNegative, 4, 0, false));
    clickSave(form);
    failShownAlerts();

    QString title;
    // Two windows follow one another here, so there are two steps: choosing option 2 in the first
    // opens the item table in the second. The title of option 0 is kept to show that it changes
    // once part of the estimate has been invoiced.
    WindowScript chosen(
        {[&] {
             TransferOptionsDialog* d = shownWindow<TransferOptionsDialog>();
             if (!d)
                 return false;
             title = d->options()->button(0)->text();
             QTest::mouseClick(d->options()->button(2), Qt::LeftButton);
             QTest::mouseClick(d->okButton(), Qt::LeftButton);
             return true;
         },
         [&] {
             EstimateItemSelectionDialog* d = shownWindow<EstimateItemSelectionDialog>();
             if (!d)
                 return false;
             QTableView* t = d->table();
             EXPECT_EQ(t->model()->rowCount(), 2);
             EXPECT_EQ(d->estimateNumText()->text(),
                       QStringLiteral("Specify Invoice Amounts for Items on Estimate No. 1."));
             EXPECT_EQ(shown(t, 0, ProgressItemTable::PriorPerc), QStringLiteral("40.00%"));
             // Typed by keys: 30 % of Tile, then Tab from the last column goes to the next
             // row's quantity.
             t->setFocus();
             t->setCurrentIndex(cell(t, 0, ProgressItemTable::Perc));
             // The cell editor is opened by code, and then the keys go to the focused widget as
             // they would for a user. Tab commits the 30 and moves to the next column of the same
             // row.
             t->edit(cell(t, 0, ProgressItemTable::Perc));
             QWidget* editor = QApplication::focusWidget();
             EXPECT_TRUE(editor && t->isAncestorOf(editor));
             if (auto* l = qobject_cast<QLineEdit*>(editor)) {
                 l->selectAll();
                 QTest::keyClicks(l, QStringLiteral("30"));
                 QTest::keyClick(l, Qt::Key_Tab);
             }
             EXPECT_EQ(shown(t, 0, ProgressItemTable::Amount), QStringLiteral("150.00"));
             EXPECT_EQ(shown(t, 0, ProgressItemTable::TotalPerc), QStringLiteral("70.00%"));
             EXPECT_EQ(t->currentIndex(), cell(t, 0, ProgressItemTable::TotalPerc));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             EXPECT_EQ(t->currentIndex(), cell(t, 1, ProgressItemTable::Qty));
             // The arrows move up and down the same column.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
             EXPECT_EQ(t->currentIndex(), cell(t, 0, ProgressItemTable::Qty));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
             EXPECT_EQ(t->currentIndex(), cell(t, 1, ProgressItemTable::Qty));
             // Set through the model, since keyboard entry has been covered above. The total
             // becomes 150.00 + 10.00 and 4 % of the taxable 10.00, which is 160.40.
             t->model()->setData(cell(t, 1, ProgressItemTable::Amount), QStringLiteral("10"));
             EXPECT_EQ(d->totalField()->text(), QStringLiteral("160.40"));
             // The boxes hide their columns and are remembered.
             d->showPercentage()->click();
             EXPECT_TRUE(t->isColumnHidden(ProgressItemTable::Perc));
             EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("showPercentage")));
             const auto save = [dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"), d] {
                 if (!dir.isEmpty()) {
                     QDir().mkpath(dir);
                     testsupport::SaveScreenshot(d, {}, dir + QStringLiteral("/progress-items.png"), true);
                 }
             };
             // A second click brings the percentage columns back, so the picture shows the
             // complete table and the saved setting is switched on again.
             d->showPercentage()->click();
             save();
             QTest::mouseClick(d->okButton(), Qt::LeftButton);
             return true;
         }});
    // The helpers were last pointed at the invoice; form goes back to the estimate for this step.
    // The new invoice then appears in the invoice window that is already open, so the same window
    // is read afterwards.
    form = w->formWin();
    QTest::mouseClick(w->createInvoiceButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(chosen.done());
    EXPECT_EQ(title, QStringLiteral("Remaining amounts on the estimate"));
    failShownAlerts();
    form = invoice->formWin();
    ASSERT_GE(edit()->newT->lastTarg, 2);
    EXPECT_EQ(edit()->newT->targs[1].amount, money(-15000));
    EXPECT_EQ(edit()->newT->targs[1].quantity, QntyCreate(kBalNegative, 3, 0, false));
    EXPECT_EQ(edit()->newT->targs[2].amount, money(-1000));
}

// Progress Invoice on an invoice made from the estimate: a line changed in the item table is taken and
// the invoice recalculated.
TEST_F(ProgressSheetsTest, ProgressInvoiceChangesALineOfTheInvoice) {
    ASSERT_TRUE(recordEstimate());
    SalesTransWindow* invoice = recordFortyPercent();
    ASSERT_TRUE(invoice);
    form = invoice->formWin();
    clickButton(55);
    ASSERT_TRUE(invoice->progressInvoiceButton());
    EXPECT_TRUE(invoice->progressInvoiceButton()->isEnabled());
    const BalType before = edit()->newT->targs[0].amount;
    EXPECT_EQ(before, money(24160)) << "40 % of 604.00";
    WindowScript five({[&] {
        EstimateItemSelectionDialog* d = shownWindow<EstimateItemSelectionDialog>();
        if (!d)
            return false;
        QTableView* t = d->table();
        EXPECT_EQ(t->model()->rowCount(), 2);
        EXPECT_EQ(shown(t, 0, ProgressItemTable::Qty), QStringLiteral("4"));
        EXPECT_EQ(shown(t, 0, ProgressItemTable::PriorPerc), QStringLiteral("0.00%"))
            << "this invoice is not prior";
        // 5 pieces at 50.00 make 250.00. With 40.00 of Design and its tax of 1.60, the invoice
        // must come to 291.60 instead of 241.60.
        t->model()->setData(cell(t, 0, ProgressItemTable::Qty), QStringLiteral("5"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        return true;
    }});
    QTest::mouseClick(invoice->progressInvoiceButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(five.done());
    failShownAlerts();
    EXPECT_EQ(edit()->newT->targs[1].amount, money(-25000));
    EXPECT_EQ(edit()->newT->targs[0].amount, money(29160)) << "recalculated";

    // An estimate changed after the stored invoice took its figures is asked about: No opens nothing.
    TransType stored;
    ASSERT_EQ(ReadTrans(doc->connection(), uint32_t(edit()->newT->readRecNum), stored, false), 1);
    ASSERT_NE(stored.progInvEstModTime, 0);
    // Setting the remembered time to one less than the estimate's makes the estimate look changed
    // since the invoice took its figures. Only the copy in memory is altered.
    stored.progInvEstModTime = storedEstimate().modTime - 1;
    // The same question is put twice: answer 2 must stop the load, and answer 1 must let it go
    // ahead. Alerts and leftover replies are cleared after each round so that the second starts
    // fresh.
    for (const int answer : {2, 1}) {
        alerts.answer(answer);
        ProgressItemTable table;
        EXPECT_EQ(table.load(doc->connection(), stored, 4), answer == 1);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                            : alerts.shown[0].informativeText,
                  GetIndNSString(2000, 946));
        alerts.shown.clear();
        alerts.responses.clear();
    }
}

// A new invoice for the job offers its estimate in the available-estimates sheet; the whole estimate is
// then invoiced.
TEST_F(ProgressSheetsTest, ANewInvoiceOffersTheJobsEstimate) {
    ASSERT_TRUE(recordEstimate());
    // The job has billable time too: the note on it comes after the estimate.
    FTimeActivityFType time;
    time.employee = addName("Ann Fitter", 2);
    time.job = kitchen;
    time.item = design;
    time.date = DateType(4, 1, 127);
    time.duration = QntyCreate(kBalPositive, 2, 0, false);
    TActSetStatus(time.bits, kTActBillable);
    {
        // The write has its own connection in an inner block, so the connection is released before
        // the invoice is opened. EndTransaction returns an error object, and an unset one means
        // success.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        const int32_t recNum = FTimeActWrite(*c, 0, time);
        ASSERT_GT(recNum, 0);
        ASSERT_FALSE(store::EndTransaction(*c, true).isSet());
        turn();
    }
    // Starts at -1 so that a 0 afterwards can come only from the second step. okAtFirst starts as
    // true for the same reason: its check fails if the first step did not run.
    int alertsDuringSheets = -1;
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    turn();
    SalesTransWindow* invoice = invoiceWindow();
    ASSERT_TRUE(invoice);
    form = invoice->formWin();
    bool okAtFirst = true;
    QList<int> rowsFor;
    WindowScript pick(
        {[&] {
             AvailableEstimatesDialog* d = shownWindow<AvailableEstimatesDialog>();
             if (!d)
                 return false;
             EXPECT_EQ(d->table()->model()->rowCount(), 1);
             EXPECT_EQ(d->table()->model()->index(0, 1).data().toString(), QStringLiteral("604.00"));
             okAtFirst = d->okButton()->isEnabled();
             // Another customer:job in the box lists its own estimates: the customer itself has none.
             for (const char* who : {"Harbour Cafe", "Harbour Cafe:Kitchen"}) {
                 d->customerBox()->setFocus();
                 d->customerBox()->selectAll();
                 // Typing a customer and leaving with Tab reloads the list. The customer alone has
                 // no estimate and gives 0 rows, its job gives 1; the loop ends on the job so that
                 // there is a row to choose.
                 QTest::keyClicks(d->customerBox(), QString::fromLatin1(who));
                 QTest::keyClick(d->customerBox(), Qt::Key_Tab);
                 turn();
                 rowsFor << d->table()->model()->rowCount();
             }
             d->table()->selectRow(0);
             const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
             if (!dir.isEmpty()) {
                 QDir().mkpath(dir);
                 testsupport::SaveScreenshot(d, {}, dir + QStringLiteral("/progress-estimates.png"), true);
             }
             QTest::mouseClick(d->okButton(), Qt::LeftButton);
             return true;
         },
         [&] {
             TransferOptionsDialog* d = shownWindow<TransferOptionsDialog>();
             if (!d)
                 return false;
             alertsDuringSheets = int(alerts.shown.size());
             const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
             if (!dir.isEmpty())
                 testsupport::SaveScreenshot(d, {}, dir + QStringLiteral("/progress-transfer.png"), true);
             // OK is pressed without touching the options, so the preselected one, the entire
             // estimate, is taken.
             QTest::mouseClick(d->okButton(), Qt::LeftButton);
             return true;
         }});
    // The Tab at the end of this call starts the whole exchange: both windows are opened and
    // answered before it returns.
    typeField(603, QStringLiteral("Harbour Cafe:Kitchen"));
    turn();
    EXPECT_TRUE(pick.done());
    EXPECT_FALSE(okAtFirst) << "OK waits for a chosen row";
    EXPECT_EQ(rowsFor, (QList<int>{0, 1}));
    EXPECT_EQ(alertsDuringSheets, 0) << "the estimate is offered first";
    ASSERT_EQ(alerts.shown.size(), 1) << "then the one-time note on unbilled time";
    EXPECT_TRUE((alerts.shown.front().message + alerts.shown.front().informativeText)
                    .contains(QStringLiteral("billable"), Qt::CaseInsensitive));
    alerts.shown.clear();
    TEditType* shownEdit = edit();
    ASSERT_TRUE(shownEdit && shownEdit->newT && shownEdit->newT->lastTarg >= 2);
    EXPECT_EQ(shownEdit->newT->targs[1].item, tile);
    EXPECT_EQ(shownEdit->newT->targs[1].amount, money(-50000));
    EXPECT_TRUE(shownEdit->newT->targs[1].itemFromEst);
}

// Memorize on an estimate memorizes it without its customer:job (told first), and the form takes its
// customer:job and bill-to back.
TEST_F(EstimateWindowTest, AnEstimateIsMemorizedWithoutItsCustomerJob) {
    SalesTransWindow* w = typeEstimate();
    ASSERT_TRUE(w && form && edit());
    // Taken as a copy and not a reference, because the form's own address is emptied while the
    // estimate is being memorized.
    const std::array<QString, 5> billTo = edit()->newT->addr;
    ASSERT_FALSE(billTo[0].isEmpty());
    // Neither start value can result from the emptied form, so the later checks for 0 and an empty
    // text prove that the script read them while the window was open.
    int16_t nameWhileMemorizing = -1;
    QString billToWhileMemorizing = QStringLiteral("?");
    WindowScript memorize({[&] {
        // This window is an ordinary form window without a class of its own to search for, so it
        // is recognized as the visible top-level window that is modal and belongs to a form.
        FormWinType* modal = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowModality() != Qt::NonModal)
                if (FormWinType* f = FormWinFromWindow(top))
                    modal = f;
        if (!modal)
            return false;
        nameWhileMemorizing = edit()->newT->targs[0].name;
        billToWhileMemorizing = edit()->newT->addr[0];
        QLineEdit* name = line(FormWinGetObj(modal, kMTransObjName));
        EXPECT_TRUE(name);
        if (name) {
            FormWinSelectObj(modal, kMTransObjName, kFocusTypeMove);
            QTest::keyClicks(name, QStringLiteral("Kitchen tiling"));
            QTest::keyClick(name, Qt::Key_Tab);
        }
        FormObj* ok = FormWinGetObj(modal, kOKButtonID);
        if (auto* b = ok ? qobject_cast<QAbstractButton*>(ok->viewer()) : nullptr)
            QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }});
    alerts.shown.clear();
    EXPECT_TRUE(DoMenuCommand(118, FormWinGetWindow(form)));
    turn();
    EXPECT_TRUE(memorize.done());
    EXPECT_EQ(nameWhileMemorizing, 0);
    EXPECT_EQ(billToWhileMemorizing, QString());
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2400, 1));
    alerts.shown.clear();
    // The job and the bill-to are missing only during memorizing; once it is done, the estimate on
    // screen must hold them again, or a later save would lose its customer.
    EXPECT_EQ(edit()->newT->targs[0].name, kitchen);
    EXPECT_EQ(edit()->newT->addr[0], billTo[0]);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZNAME FROM ZMEMTRANS;")), QStringLiteral("Kitchen tiling"));
}

// "New Template..." in the estimate's template list asks the designer for a new estimate template and
// leaves the estimate on the template it showed.
TEST_F(EstimateWindowTest, NewTemplateLeavesTheEstimateOnItsTemplate) {
    ASSERT_TRUE(DoMenuCommand(804, nullptr));
    turn();
    auto* w = dynamic_cast<SalesTransWindow*>(TransWindowController::windowOfKind(doc, TransKind::Estimate));
    ASSERT_TRUE(w);
    form = w->formWin();
    FormObj* pickObj = FormWinGetObj(form, 697);
    ASSERT_TRUE(pickObj && pickObj->viewer());
    // The combo box may be inside the viewer or be the viewer itself, so both are tried.
    auto* combo = pickObj->viewer()->findChild<QComboBox*>();
    if (!combo)
        combo = qobject_cast<QComboBox*>(pickObj->viewer());
    ASSERT_NE(combo, nullptr);
    const int32_t before = edit()->newT->template_;
    const QString shownBefore = combo->currentText();
    // The command is found by position as the last entry, and its text is checked so that a change
    // in the list's order fails here and not in some later step.
    const int last = combo->count() - 1;
    ASSERT_EQ(combo->itemText(last), QStringLiteral("New Template..."));
    combo->setFocus();
    combo->setCurrentIndex(last);
    // Changing the index from code does not emit activated, which Qt sends for a user's choice, so
    // the signal is sent by hand to set off the handler.
    combo->activated(last);
    turn();
    // Both the stored template number and the text shown must return to what they were. Otherwise
    // the list would go on displaying New Template... as if it were the estimate's template.
    EXPECT_EQ(edit()->newT->template_, before);
    EXPECT_EQ(combo->currentText(), shownBefore);
    alerts.shown.clear();
}

} // namespace
