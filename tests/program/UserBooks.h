/*
 * Test fixture that builds a set of books and drives its windows with simulated keys and clicks.
 * SetUp() puts five accounts, a customer and a vendor into the lists and keeps the numbers they
 * were given; tests and helpers refer to them by those numbers. record() stores a transaction
 * straight through the engine, while open() goes through a menu command and returns a window whose
 * fields, grids and buttons the other helpers find by numeric id. Results are read back from the
 * windows, from the alerts shown, or from the company file by SQL.
 */
#pragma once

// A small business's books made through the program's start-up: a new company with a bank, an expense,
// an income, receivables and payables, a customer, a vendor and an item, and the steps a user takes in
// the transaction windows the menus open (typing, clicking Save, closing by the close box).

#include "../support/ProgramCompany.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "purchases/PurchaseForm.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace usertest {

using centers::TransKind;
using centers::TransWindowController;
using programtest::turn;

class UserBooks : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so without this check
        // the accounts would be added with no company behind them.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        bank = addAccount("Checking", 0);
        receivables = addAccount("Accounts Receivable", 1);
        payables = addAccount("Accounts Payable", 5);
        income = addAccount("Consulting Income", 10);
        expense = addAccount("Office Supplies", 12);
        // The numbers must be positive because the fields start at 0, which stands for an account
        // that was not made.
        ASSERT_TRUE(bank > 0 && receivables > 0 && payables > 0 && income > 0 && expense > 0);
        customer = addName(0, "Greenway Dental PC", "12 Long Road");
        vendor = addName(1, "Acme Paper Supply", "4 Mill Street");
        ASSERT_TRUE(customer > 0 && vendor > 0);
    }

    // A customer (kind 0) or vendor (kind 1) with its address.
    int16_t addName(int16_t kind, const char* name, const char* street) {
        Name n(kind);
        n.type = kind;
        n.name = QString::fromLatin1(name);
        n.addr = {n.name, QString::fromLatin1(street), QStringLiteral("Burlington, VT 05401"), QString(),
                  QString()};
        return write(gpNameList(), 0, n);
    }

    // Sign and magnitude go in separately, and the cents are split into whole units and
    // hundredths: -12345 becomes kBalNegative with 123 and 45. Zero counts as positive.
    static BalType money(int64_t cents) {
        const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
        return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                         unsigned(magnitude % 100));
    }
    // A service item selling to the income account.
    int16_t addService() {
        Item i;
        i.type = 0;
        i.name = QStringLiteral("Consulting");
        // The income account comes from SetUp(), so the item can be made only after it.
        i.postAccnt = income;
        i.salesPrice = RecordAmounts::make(DollarType(150, 0, true));
        return write(gpItemList(), 0, i);
    }
    // Amounts are signed: an invoice line of 3,560.00 to income is -356000, a bill line of 125.00
    // to an expense is 12500. An item of 0 makes it a plain account line.
    struct Line {
        int16_t account, name, item;
        int64_t cents;
    };
    // A transaction of the view, dated 15 December 2026, whose source line on `source` balances the lines;
    // recorded as a window records it.
    void record(int16_t view, int16_t source, int16_t name, const std::vector<Line>& lines) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        // The year counts from 1900, so 126 is 2026.
        t.date = DateType(15, 12, 126);
        // The count leaves out the source line, which sits at targs[0]; line k therefore goes to
        // targs[k + 1].
        ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size())));
        int64_t sum = 0;
        int16_t items = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = lines[k].account;
            l.name = lines[k].name;
            l.item = lines[k].item;
            l.amount = money(lines[k].cents);
            // An item line sells one unit at the amount with its sign turned: -15000 cents gives
            // quantity 1 at 150.00.
            if (l.item) {
                l.quantity = QntyCreate(kBalPositive, 1, 0, false);
                l.unitPrice = money(-lines[k].cents);
                ++items;
            }
            sum += lines[k].cents;
        }
        t.targs[0].accnt = source;
        t.targs[0].name = name;
        // The source takes the opposite of the sum, so all the targets add up to zero: one line of
        // -356000 puts 3,560.00 on the source.
        t.targs[0].amount = money(-sum);
        t.numItemTargs = items;
        t.numAccntTargs = int16_t(lines.size()) - items;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(connection);
        // A failed assertion ends only this function; the calling test goes on unless it checks
        // HasFatalFailure().
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // window or form comes back as null, which the caller has to assert on.
    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DocCommandIsAvailable(command)) << command;
        EXPECT_TRUE(DoMenuCommand(command, nullptr)) << command;
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, kind);
        EXPECT_TRUE(w && w->formWin()) << command;
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w && w->formWin() ? w : nullptr;
    }
    static FormWinType* form(TransWindowController* w) { return w ? w->formWin() : nullptr; }
    // A null window, an unknown id and a viewer that is not a widget all give null, so callers
    // need just one check at the end of the chain.
    static QWidget* view(TransWindowController* w, int16_t id) {
        FormObj* o = form(w) ? FormWinGetObj(form(w), id) : nullptr;
        return o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
    }
    // Finds the edit to type into: a combo box's own (null if it is not editable), the viewer
    // itself, or else a line edit inside it.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        if (auto* line = qobject_cast<QLineEdit*>(viewer))
            return line;
        auto* widget = qobject_cast<QWidget*>(viewer);
        return widget ? widget->findChild<QLineEdit*>() : nullptr;
    }
    static QLineEdit* line(TransWindowController* w, int16_t id) { return lineOf(view(w, id)); }
    // Selecting everything first makes the typed text replace the old value. Tab then leaves the
    // field, so whatever the form does on leaving it happens before the caller looks.
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static PeloraTable* table(TransWindowController* w, int16_t id) {
        auto* t = form(w) ? dynamic_cast<FOTable*>(FormWinGetObj(form(w), id)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // The editor is looked up by column alone, so the selected row decides which cell gets the
    // text; the row has to be selected before the editor is fetched.
    static void typeCell(PeloraTable* grid, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(grid);
        ASSERT_TRUE(grid->selectRow(row, true, column));
        turn();
        FormObj* editor = TableGetObj(grid, column);
        ASSERT_TRUE(editor);
        QLineEdit* field = lineOf(editor->viewer());
        ASSERT_TRUE(field) << "column " << column;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static void clickButton(TransWindowController* w, int16_t id) {
        auto* button = qobject_cast<QAbstractButton*>(view(w, id));
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    // The close box of the window's frame in the window area.
    static void closeBox(TransWindowController* w) {
        QWidget* frame = w->widget();
        // The climb starts at the widget itself and stops at the nearest MDI frame; with none
        // found, the widget is closed directly.
        for (QWidget* p = frame; p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) {
                frame = p;
                break;
            }
        frame->close();
        turn();
    }
    QString alertTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << r.message + QLatin1Char('/') + r.informativeText;
        return texts.join(QStringLiteral(" | "));
    }
    // Runs the sqlite3 command line program, which must be on the path, and returns its trimmed
    // standard output, so a single value comes back as text such as "1".
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // How many transactions of the view the file holds.
    QString storedOfView(int view) const {
        // A transaction has one row for each of its targets, so DISTINCT counts a source with two
        // lines as one.
        return sqlite(
            QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = %1;").arg(view));
    }
    bool isOpen(TransWindowController* w, TransKind kind) const {
        // The pointer is compared with the document's current window before it is used, so a stale
        // one that no longer matches is never dereferenced.
        return TransWindowController::windowOfKind(doc, kind) == w && w && !w->isClosed();
    }

    // The books are dated in December 2026, whatever day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};
    // Taken once in SetUp() and not refreshed if a test closes the company and opens it again.
    TFCompanyFileDoc* doc = nullptr;
    int16_t bank = 0, receivables = 0, payables = 0, income = 0, expense = 0, customer = 0, vendor = 0;
};

} // namespace usertest
