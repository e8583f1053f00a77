// The snapshot's accounts, customers and vendors widgets on a company made by the program's start-up:
// which accounts are listed and in which sign, who owes and is owed and since when (the amounts as plain
// SQL reads them too), and the widgets as a
// user opens them from Company ▸ Company Snapshot (a double click on a customer opens the customer center
// on it); the to-do widget's filters and its refetches; the reminders widget's list stops observing when it
// closes. Under the virtual display a picture of the snapshot with the three widgets is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "centers/reminders/ui/RemindersView.h"
#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/values/DateExt.h"
#include "home/AccountsWidgetRows.h"
#include "home/CustomersVendorsRows.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/AccountsWidget.h"
#include "home/ui/RemindersWidget.h"
#include "home/ui/SnapshotCanvas.h"
#include "home/ui/SnapshotWindow.h"
#include "home/ui/ToDoWidget.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListToDo.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "reports/engine/ReportDef.h"
#include "sales/payments/PaymentRecord.h"
#include "store/StoreValues.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeWidget>

using namespace home;
using namespace home::ui;

namespace {

// Makes an exact decimal from whole cents, so amounts are compared without rounding: cents(12345)
// is 123.45.
store::Decimal cents(qint64 c) {
    return store::Decimal(c, 2);
}

// The helpers write accounts, names and lines straight into the company's store, so a test can
// choose balances and dates without entering transactions. Of the three, only account() saves;
// after name() and line() the test must call save() before it reads through SQL or expects a
// widget to follow.
class AccountsNamesWidgetsTest : public programtest::ProgramCompany {
protected:
    // Looked up on each call through the current company document, so a company must be open.
    store::Context& ctx() { return *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext(); }

    // The account is first made through addAccount(), then found again by its record number so
    // that the balance can be set directly. Balances follow the ledger's sign, negative for cards
    // and equity.
    store::ObjectPtr account(const char* name, int type, qint64 balanceCents, store::ObjectPtr parent = {}) {
        const int16_t rec = addAccount(name, int16_t(type));
        EXPECT_GT(rec, 0) << name;
        store::ObjectPtr a = ctx().objectWithId(ctx().fetchIds(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::fmt(QStringLiteral("recNum == %d"), int(rec))))[0]);
        a->setValue(u"endingBal", QVariant::fromValue(cents(balanceCents)));
        if (parent)
            a->setToOne(u"parentMO", parent);
        // Saved at once, so an account is in the store before any names or lines refer to it.
        EXPECT_TRUE(ctx().save());
        return a;
    }
    // Type 0 is a customer and type 1 a vendor. Passing a parent makes the name a job one level
    // down. The name is not saved here.
    store::ObjectPtr name(const char* text, int type, qint64 balanceCents, store::ObjectPtr parent = {}) {
        store::ObjectPtr n = ctx().insert(QStringLiteral("names"));
        // Incremented before use, so the first name made in a test gets record number 901.
        n->setValue(u"recNum", ++nextName);
        n->setValue(u"type", type);
        n->setValue(u"name", QString::fromLatin1(text));
        n->setValue(u"endingBal", QVariant::fromValue(cents(balanceCents)));
        if (parent) {
            n->setToOne(u"parentMO", parent);
            n->setValue(u"subLevel", 1);
        }
        return n;
    }
    // An open line of a name on an account, as a recorded invoice, bill or payment leaves it.
    store::ObjectPtr line(const store::ObjectPtr& who, const store::ObjectPtr& on, int view,
                          qint64 amountCents, std::optional<QDate> due, qint64 openCents = 0,
                          bool paid = false) {
        store::ObjectPtr t = ctx().insert(QStringLiteral("targs"));
        t->setToOne(u"nameMO", who);
        t->setToOne(u"accntMO", on);
        t->setValue(u"view", view);
        t->setValue(u"amount", QVariant::fromValue(cents(amountCents)));
        // Zero open cents are stored as not-a-number, meaning that no separate open balance was
        // recorded and the full amount counts. A partly paid bill passes both: amount -100.00,
        // open -25.00.
        t->setValue(u"openBalance",
                    QVariant::fromValue(openCents ? cents(openCents) : store::Decimal::nan()));
        t->setValue(u"paid", paid);
        // The day is stored as midnight UTC, so the local time zone cannot shift it. Without a
        // date the field is left unset, and the caller may write its own placeholder.
        if (due)
            t->setValue(u"dueDate", QDateTime(*due, QTime(0, 0), QTimeZone::utc()));
        return t;
    }
    // Reuses an account of this type if the company has one and makes one otherwise. The tests ask
    // for type 1, receivables, and type 5, payables.
    store::ObjectPtr firstAccountOfType(int type) {
        const QList<store::ObjectId> ids = ctx().fetchIds(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::fmt(QStringLiteral("type == %d"), type)));
        return ids.isEmpty() ? account(type == 1 ? "Receivables" : "Payables", type, 0)
                             : ctx().objectWithId(ids[0]);
    }
    // Opens the snapshot the way a user does, through the menu item, and returns its window
    // controller.
    DSCSWindowController* chooseSnapshot() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("companySnapshot:"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        // Triggering an action does not open its menu, so the signal is sent by hand to let the
        // program update the items first. QAction ignores trigger() while it is disabled.
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        item->trigger();
        programtest::turn();
        return DSCSWindowController::openWindow();
    }
    template <typename W>
    static W* widgetOfType(DSCSWindowController* w, int type) {
        // The cast gives null if the widget of that type has another class. Asking for the base
        // class CSWidget only tells whether such a widget is on the canvas.
        for (const auto& made : w->widgetsInUse())
            if (made->type() == type)
                return dynamic_cast<W*>(made.get());
        return nullptr;
    }
    // Runs the sqlite3 command-line tool on the company file. As a separate process it sees only
    // what has been saved, and it checks the figures without using any of the program's own code.
    QString sqlite(const char* query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), QString::fromLatin1(query)});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Starts at 900 in each test, because every test gets a new fixture.
    int nextName = 900;
};

TEST_F(AccountsNamesWidgetsTest, BalanceSheetAccountsInTheSignTheUserReadsThem) {
    store::ObjectPtr bank = account("Checking Test", 0, 12000);
    account("Checking Sub", 0, 500, bank);
    account("Card Test", 6, -3000);
    account("Owner Equity Test", 9, -7000);
    account("Sales Test", 10, -100);
    const std::vector<AccountRow> rows = ArrangeAccountRows(ctx(), {});
    QHash<QString, AccountRow> byName;
    for (const AccountRow& r : rows) {
        byName.insert(r.name, r);
        EXPECT_TRUE(r.selected) << r.name.toStdString();
    }
    ASSERT_TRUE(byName.contains("Checking Test"));
    // The parent's 120.00 and the subaccount's 5.00 are shown as one row of 125.00, so the
    // subaccount has no row of its own.
    EXPECT_EQ(*byName["Checking Test"].balance, cents(12500)); // with its subaccount
    EXPECT_FALSE(byName.contains("Checking Sub"));
    // Credit balances are turned round for display: -30.00 on the card reads as 30.00 owed.
    EXPECT_EQ(*byName["Card Test"].balance, cents(3000));
    EXPECT_EQ(*byName["Owner Equity Test"].balance, cents(7000));
    // A sales account does not belong on the balance sheet, so it is left out whatever its
    // balance.
    EXPECT_FALSE(byName.contains("Sales Test"));
    for (const AccountRow& r : rows) {
        const store::ObjectPtr a = ctx().objectWithId(r.id);
        EXPECT_NE(a->value(u"special").toInt(), 8) << r.name.toStdString();
    }
    // Equal sort indexes are allowed, so only a decrease is an error.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].sortIndex, rows[i].sortIndex);

    // Ticks kept by record number; an account made afterwards stays hidden, bad entries are ignored.
    QVariantMap ticks = AccountsSelectionInfo(rows);
    ticks.insert(QString::number(byName["Card Test"].recNum), false);
    ticks.insert(QStringLiteral("not a number"), true);
    // With no saved ticks at all every account is selected, as the first part shows. Once ticks
    // exist, an account without an entry counts as cleared, so this one stays hidden.
    account("Savings Later", 0, 100);
    const QVariantMap info{{kAccountsSelectionInfoKey, ticks}};
    for (const AccountRow& r : ArrangeAccountRows(ctx(), info))
        EXPECT_EQ(r.selected, r.name != "Card Test" && r.name != "Savings Later") << r.name.toStdString();
}

TEST_F(AccountsNamesWidgetsTest, WhoOwesAndIsOwedAndSinceWhen) {
    const store::ObjectPtr ar = firstAccountOfType(1);
    const store::ObjectPtr ap = firstAccountOfType(5);
    const QDate may1(2026, 5, 1), june1(2026, 6, 1);
    // A customer with two jobs: the balances add up; the jobs' invoices give the earliest date.
    store::ObjectPtr acme = name("Acme Corp", 0, 1000);
    store::ObjectPtr job1 = name("Job One", 0, 4000, acme);
    name("Job Two", 0, -500, acme);
    // The job's invoice is due on June 1 and the customer's own line on May 1. The earlier date
    // must win across the whole family, wherever it was found.
    line(job1, ar, 4, 4000, june1);
    line(acme, ar, 25, 1000, may1);
    // If paid lines were counted, this one would pull the earliest date back to January 1.
    line(acme, ar, 4, 9000, QDate(2026, 1, 1), 0, true); // paid: not counted
    // Balances that net to zero: not listed, even with open invoices.
    store::ObjectPtr even = name("Even Steven", 0, 2000);
    name("Even Job", 0, -2000, even);
    line(even, ar, 4, 2000, may1);
    // The name has a balance of 5.00 but is marked deleted, so it must not appear as a second
    // customer.
    name("Gone Customer", 0, 500)->setValue(u"tfdeleted", true);
    // A vendor with a partly paid bill and a sales-tax payment line; one with an unopened bill amount.
    store::ObjectPtr supply = name("Supply Co", 1, 0);
    // Only the open 25.00 of this 100.00 bill is still owed.
    line(supply, ap, 9, -10000, june1, -2500);
    // This line must change neither figure: added in, it would make the amount 32.00, and its date
    // would move the earliest one from June 1 to May 1.
    line(supply, ap, 16, -700, may1);
    store::ObjectPtr power = name("Power Co", 1, 0);
    // Recorded without a due date: the distant past.
    line(power, ap, 9, -3000, std::nullopt)->setValue(u"dueDate", store::dates::distantPast());
    // And as the transaction engine writes a bill's empty due date.
    store::ObjectPtr water = name("Water Co", 1, 0);
    line(water, ap, 9, -1200, std::nullopt)->setValue(u"dueDate", DateExt::dateWithDateType(nullptr));
    // A vendor without lines owes nothing and is not listed.
    name("Quiet Vendor", 1, 0);
    // The queries further down read the file, so everything must be saved before they run.
    ASSERT_TRUE(ctx().save());

    const std::vector<NameDueRow> customers = CustomerDueRows(ctx());
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].name, "Acme Corp");
    EXPECT_EQ(customers[0].amountDue, cents(4500));
    EXPECT_EQ(customers[0].minDueDate, may1);

    const std::vector<NameDueRow> vendors = VendorDueRows(ctx());
    ASSERT_EQ(vendors.size(), 3u);
    EXPECT_EQ(vendors[0].name, "Power Co");
    EXPECT_EQ(vendors[0].amountDue, cents(3000));
    EXPECT_EQ(vendors[0].minDueDate, std::nullopt) << "no due date, never overdue";
    EXPECT_EQ(vendors[1].name, "Supply Co");
    EXPECT_EQ(vendors[1].amountDue, cents(2500));
    EXPECT_EQ(vendors[1].minDueDate, june1); // the sales-tax line's date is not a bill's
    EXPECT_EQ(vendors[2].name, "Water Co");
    EXPECT_EQ(vendors[2].minDueDate, std::nullopt) << "no due date, not 01/01/01";

    // The same figures as plain SQL over the company file reads them.
    auto rowsText = [](const std::vector<NameDueRow>& rows) {
        QStringList out;
        for (const NameDueRow& r : rows)
            out << r.name + "|" + QString::number(r.amountDue.toDouble(), 'f', 2);
        return out.join(u'\n');
    };
    // Adds each top-level customer's balance to those of its direct jobs and leaves out the
    // deleted and those that come to zero, in name order. These are the same rules as
    // CustomerDueRows(), stated independently.
    EXPECT_EQ(
        sqlite("SELECT c.ZNAME, printf('%.2f', c.ZENDINGBAL + IFNULL((SELECT SUM(j.ZENDINGBAL) FROM ZNAMES j "
               "WHERE j.ZPARENTMO = c.Z_PK), 0)) AS due FROM ZNAMES c WHERE c.ZTYPE = 0 AND c.ZPARENTMO IS "
               "NULL AND c.ZTFDELETED = 0 AND due != '0.00' ORDER BY c.ZNAME;")
            .toStdString(),
        rowsText(customers).toStdString());
    // Here an open balance that is null, not-a-number or zero gives way to the full amount. The
    // sum is negated because payables are stored as negative amounts, and view 16 is excluded, as
    // in the rows above.
    EXPECT_EQ(
        sqlite(
            "SELECT n.ZNAME, printf('%.2f', -SUM(CASE WHEN t.ZOPENBALANCE IS NULL OR t.ZOPENBALANCE = 'NaN' "
            "OR "
            "CAST(t.ZOPENBALANCE AS REAL) = 0 THEN t.ZAMOUNT ELSE t.ZOPENBALANCE END)) AS due FROM ZTARGS t "
            "JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZTYPE = 5 "
            "AND t.ZPAID = 0 AND t.ZVIEW != 16 AND n.ZTYPE = 1 AND n.ZTFDELETED = 0 GROUP BY n.Z_PK "
            "HAVING due != '0.00' ORDER BY n.ZNAME;")
            .toStdString(),
        rowsText(vendors).toStdString());
}

// The comparison is strict, so a bill due today is not yet late. A missing date is never overdue,
// which is why the row builders must turn placeholder dates into an empty optional.
TEST(OverdueRows, RedOnlyAfterTheDueDay) {
    const QDate today(2026, 6, 20);
    struct Case {
        const char* what;
        std::optional<QDate> due;
        bool red;
    } cases[] = {
        {"due yesterday", today.addDays(-1), true},
        {"due today", today, false},
        {"due tomorrow", today.addDays(1), false},
        {"no due date", std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOverdue(c.due, today), c.red) << c.what;
}

TEST_F(AccountsNamesWidgetsTest, TheWidgetsOnTheSnapshotFromTheCompanyMenu) {
    const store::ObjectPtr ar = firstAccountOfType(1);
    store::ObjectPtr late = name("Late Payer", 0, 12345);
    // Due dates are counted from the program's own date, so the red and black rows come out the
    // same on whatever day the test runs.
    line(late, ar, 4, 12345, DateExt::systemDate().date().addDays(-3));
    store::ObjectPtr prompt = name("Prompt Payer", 0, 500);
    line(prompt, ar, 4, 500, DateExt::systemDate().date());
    ASSERT_TRUE(ctx().save());
    ASSERT_GT(addAccount("Savings Untouched", 0), 0);
    // This is a reference to a switch shared by the views, not a setting of one window, so the
    // test turns it back on before it ends.
    DSCSMainView::glides() = false;
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    // The default layout may already hold some of these widgets; only those not yet there are
    // dropped on the canvas.
    for (int type : {kAccountsWidget, kCustomersWidget, kVendorsWidget})
        if (!widgetOfType<CSWidget>(w, type))
            w->dropWidget(type, QPoint(300, 40));
    programtest::turn();
    auto* customers = widgetOfType<CSNamesDueWidget>(w, kCustomersWidget);
    ASSERT_TRUE(customers);
    auto* accounts = widgetOfType<CSAccountsWidget>(w, kAccountsWidget);
    ASSERT_TRUE(accounts);
    // An account no line has touched yet shows a balance of nothing.
    ASSERT_GT(accounts->list()->topLevelItemCount(), 0);
    for (int r = 0; r < accounts->list()->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = accounts->list()->topLevelItem(r);
        // At least one digit is required, so an empty cell or the text of a not-a-number balance
        // fails.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?[0-9][0-9.,]*$")).match(row->text(1)).hasMatch())
            << row->text(0).toStdString() << " " << row->text(1).toStdString();
    }
    QTreeWidget* list = customers->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Late Payer");
    // Three days late gives red. The second customer is due today and stays black.
    EXPECT_EQ(list->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(list->topLevelItem(1)->foreground(0).color(), QColor(Qt::black));
    // The picture is written only when the environment names a folder for it; otherwise the test
    // goes on without one.
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            &main(), {}, QString::fromLocal8Bit(dir) + "/snapshot-balances.png", true));
    }
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the tree widget itself.
    const QRect r = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    programtest::turn();
    // The double click has already opened the center. Asking for it with 0 returns it with its
    // selection intact, which the checks below compare with the customer's record number.
    auto* center = centers::CustomerCenterWindowController::showCustomerCenterWithSelection(0, false);
    ASSERT_TRUE(center);
    ASSERT_EQ(center->logic().selectedItems().size(), 1u);
    EXPECT_EQ(center->logic().selectedItems().front()->itemID(), late->value(u"recNum").toInt());
    // The list follows the store's saves.
    name("Another Payer", 0, 700);
    // No further event turn is needed: the list already has its third row when save() returns.
    ASSERT_TRUE(ctx().save());
    EXPECT_EQ(list->topLevelItemCount(), 3);
    failShown();
    w->performClose();
    programtest::turn();
    DSCSMainView::glides() = true;
}

TEST_F(AccountsNamesWidgetsTest, ToDosFollowTheirFilterAndRefetchOncePerToDoSave) {
    DSCSMainView::glides() = false;
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    if (!widgetOfType<CSWidget>(w, kToDoWidget))
        w->dropWidget(kToDoWidget, QPoint(300, 40));
    programtest::turn();
    auto* todos = widgetOfType<CSToDoWidget>(w, kToDoWidget);
    ASSERT_TRUE(todos);
    // Only inserts the record. Leaving the save to the caller lets several to-dos go into one
    // save.
    auto toDo = [&](int rec, const char* text, bool hidden) {
        store::ObjectPtr t = ctx().insert(QStringLiteral("toDos"));
        t->setValue(u"recNum", rec);
        t->setValue(u"toDoText", QString::fromLatin1(text));
        t->setValue(u"hidden", hidden);
    };
    // The counter is read before the changes, so the checks measure a difference and do not depend
    // on how often the widget fetched while opening.
    int before = todos->fetches();
    toDo(801, "Call the bank", false);
    toDo(802, "Old chore", true);
    toDo(803, "File taxes", false);
    ASSERT_TRUE(ctx().save());
    EXPECT_EQ(todos->fetches(), before + 1); // three to-dos, one save, one fetch
    before = todos->fetches();
    // A save that touches no to-do must not cause a fetch, or the widget would query the store
    // after every change in the company.
    name("Busy Customer", 0, 0);
    ASSERT_TRUE(ctx().save());
    EXPECT_EQ(todos->fetches(), before);

    struct Case {
        const char* what;
        int filter;
        QStringList texts;
    } cases[] = {
        {"all", 0, {"Call the bank", "File taxes", "Old chore"}},
        {"active", 1, {"Call the bank", "File taxes"}},
        {"inactive", 2, {"Old chore"}},
    };
    for (const Case& c : cases) {
        todos->filterMenu()->setCurrentIndex(c.filter);
        QStringList shown;
        // Only the texts expected by this case are collected, so other to-dos in the company do
        // not disturb the count.
        for (int i = 0; i < todos->list()->topLevelItemCount(); ++i)
            if (const QString t = todos->list()->topLevelItem(i)->text(2); c.texts.contains(t))
                shown << t;
        EXPECT_EQ(shown.size(), c.texts.size()) << c.what;
        // Catches what the count above cannot, a row that should have been filtered out. For "all"
        // the value is compared with itself, so hidden and visible rows both pass.
        for (const ToDoRow& r : todos->rows())
            EXPECT_EQ(r.hidden, c.filter == 2 ? true : c.filter == 1 ? false : r.hidden) << c.what;
    }
    failShown();
    w->performClose();
    programtest::turn();
    DSCSMainView::glides() = true;
}

TEST_F(AccountsNamesWidgetsTest, TheRemindersWidgetsListStopsObservingWhenItCloses) {
    DSCSMainView::glides() = false;
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    if (!widgetOfType<CSWidget>(w, kRemindersWidget))
        w->dropWidget(kRemindersWidget, QPoint(300, 40));
    programtest::turn();
    auto* reminders = widgetOfType<CSRemindersWidget>(w, kRemindersWidget);
    ASSERT_TRUE(reminders);
    // A QPointer turns null when its object is deleted, so the test can ask afterwards whether the
    // view is gone without touching freed memory.
    QPointer<centers::RemindersViewController> view = reminders->remindersViewController();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->registeredForChanges());
    // Called apart from close() so that the view still exists and can be asked whether it is
    // registered.
    reminders->removeObservers();
    EXPECT_FALSE(view->registeredForChanges());
    reminders->close();
    // The widget leaves the canvas and its view is destroyed by the end of this turn, so both
    // checks must come after it.
    programtest::turn();
    EXPECT_FALSE(widgetOfType<CSWidget>(w, kRemindersWidget));
    EXPECT_FALSE(view);
    failShown();
    w->performClose();
    programtest::turn();
    DSCSMainView::glides() = true;
}

TEST_F(AccountsNamesWidgetsTest, ReceivePaymentFillsTheChosenCustomerAndTheBackFaceTicksAccounts) {
    // This customer is written through the name list and not with name(), which only inserts a
    // store object. It is then fetched by record number to give it a balance of 250.00.
    Name payer{int16_t(0)};
    payer.name = QStringLiteral("Late Payer");
    const int16_t rec = write(gpNameList(), 0, payer);
    ASSERT_GT(rec, 0);
    store::ObjectPtr n = ctx().objectWithId(ctx().fetchIds(store::FetchRequest(
        QStringLiteral("names"), store::Predicate::fmt(QStringLiteral("recNum == %d"), int(rec))))[0]);
    n->setValue(u"endingBal", QVariant::fromValue(cents(25000)));
    account("Checking Test", 0, 12000);
    account("Savings Test", 0, 500);
    firstAccountOfType(1); // a payment needs a receivables account
    ASSERT_TRUE(ctx().save());
    DSCSMainView::glides() = false;
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    for (int type : {kAccountsWidget, kCustomersWidget})
        if (!widgetOfType<CSWidget>(w, type))
            w->dropWidget(type, QPoint(300, 40));
    programtest::turn();
    auto* customers = widgetOfType<CSNamesDueWidget>(w, kCustomersWidget);
    ASSERT_TRUE(customers);
    ASSERT_EQ(customers->list()->topLevelItemCount(), 1);
    // The button acts on the current row, so one must be chosen first.
    customers->list()->setCurrentItem(customers->list()->topLevelItem(0));
    // A copy taken before the click. The scrap is shared state, so opening the payment with the
    // customer filled in must leave its record number and list as they were.
    const EdListScrap before = ihaScrap();
    QTest::mouseClick(customers->actionButton(), Qt::LeftButton);
    programtest::turn();
    // The payment window is found by its kind in the current company.
    centers::TransWindowController* payment = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Payment);
    ASSERT_TRUE(payment);
    QLineEdit* customer = testsupport::LineEditOf(FormWinGetObj(payment->formWin(), kAppPayCustomerObj));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->text(), "Late Payer");
    EXPECT_EQ(ihaScrap().recNum, before.recNum);
    EXPECT_EQ(ihaScrap().listId, before.listId);

    // The back face: Savings cleared and OK, the front shows the rest and the info keeps the ticks.
    auto* accounts = widgetOfType<CSAccountsWidget>(w, kAccountsWidget);
    ASSERT_TRUE(accounts);
    QListWidget* checks = accounts->checkList();
    // Clears one tick and leaves the others as they are. The front face is read only after OK has
    // been clicked.
    for (int i = 0; i < checks->count(); ++i)
        if (checks->item(i)->text() == "Savings Test")
            checks->item(i)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(accounts->okButton(), Qt::LeftButton);
    programtest::turn();
    QStringList shown;
    for (int i = 0; i < accounts->list()->topLevelItemCount(); ++i)
        shown << accounts->list()->topLevelItem(i)->text(0);
    EXPECT_TRUE(shown.contains("Checking Test"));
    EXPECT_FALSE(shown.contains("Savings Test"));
    const QVariantMap ticks = accounts->saveInfo().value(kAccountsSelectionInfoKey).toMap();
    // There is one entry for each account, cleared ones included. A cleared account thus has an
    // explicit false, and a missing entry can only mean that the account was made later.
    EXPECT_EQ(ticks.size(), qsizetype(accounts->rows().size()));
    for (const AccountRow& r : accounts->rows())
        EXPECT_EQ(ticks.value(QString::number(r.recNum)).toBool(), r.name != "Savings Test")
            << r.name.toStdString();
    failShown();
    w->performClose();
    programtest::turn();
    DSCSMainView::glides() = true;
}

// What each button and double click of the three list widgets and the to-do widget opens.
class WidgetCommandsTest : public AccountsNamesWidgetsTest {
protected:
    // Runs an action and returns the window that is active afterwards, which must differ from the
    // one before. Steps in a row therefore have to lead to different windows; two that end on the
    // same one would fail here.
    QWidget* activeAfter(const std::function<void()>& act) {
        QWidget* before = CompanyWindowArea::activeWindow();
        act();
        // Several turns are given because a window may be opened by events that the first turn
        // only queues.
        for (int i = 0; i < 3; ++i)
            programtest::turn();
        QWidget* now = CompanyWindowArea::activeWindow();
        EXPECT_NE(now, before);
        return now;
    }
    static QString title(QWidget* w) { return w ? w->windowTitle() : QStringLiteral("<none>"); }
    // Returns the kind of report a window shows, or -1 if there is no such window. The window's
    // data is cast without a check at run time, so this is meant only for report windows.
    static int reportOf(QWidget* w) {
        auto* report = w && IsWindow(w) ? static_cast<ReportDefType*>(WinGetRefCon(w)) : nullptr;
        return report ? report->reportDefType : -1;
    }
    // Reads a form field whatever editor stands behind it: plain text, rich text, or a single line
    // as the last resort. A missing field gives "<no field>" and not an empty string, so a check
    // for empty text cannot pass by mistake.
    static QString textOf(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        QObject* viewer = o ? o->viewer() : nullptr;
        if (auto* plain = viewer ? qobject_cast<QPlainTextEdit*>(viewer) : nullptr)
            return plain->toPlainText();
        if (auto* rich = viewer ? qobject_cast<QTextEdit*>(viewer) : nullptr)
            return rich->toPlainText();
        QLineEdit* line = testsupport::LineEditOf(o);
        return line ? line->text() : QStringLiteral("<no field>");
    }
};

TEST_F(WidgetCommandsTest, ButtonsAndDoubleClicksOpenTheirWindows) {
    store::ObjectPtr bank = account("Checking Test", 0, 12000);
    const store::ObjectPtr ap = firstAccountOfType(5);
    // The vendor and the to-do are written through their lists, which return the record numbers
    // that the program's own windows work with.
    Name supplier{int16_t(1)};
    supplier.name = QStringLiteral("Paper Co");
    const int16_t paper = write(gpNameList(), 0, supplier);
    ASSERT_GT(paper, 0);
    store::ObjectPtr vendor = ctx().objectWithId(ctx().fetchIds(store::FetchRequest(
        QStringLiteral("names"), store::Predicate::fmt(QStringLiteral("recNum == %d"), int(paper))))[0]);
    // An unpaid bill of 40.00 gives the vendor its single row; without it there would be nothing
    // to double click.
    line(vendor, ap, 9, -4000, QDate(2026, 5, 1));
    ASSERT_TRUE(ctx().save());
    ToDo chore;
    chore.toDoText = QStringLiteral("Call the bank");
    const int16_t call = write(gpToDoList(), 0, chore);
    ASSERT_GT(call, 0);
    showMain(1200, 860);
    DSCSMainView::glides() = false;
    DSCSWindowController* w = chooseSnapshot();
    ASSERT_TRUE(w);
    for (int type : {kAccountsWidget, kCustomersWidget, kVendorsWidget, kToDoWidget})
        if (!widgetOfType<CSWidget>(w, type))
            w->dropWidget(type, QPoint(300, 40));
    programtest::turn();
    auto* accounts = widgetOfType<CSAccountsWidget>(w, kAccountsWidget);
    auto* customers = widgetOfType<CSNamesDueWidget>(w, kCustomersWidget);
    auto* vendors = widgetOfType<CSNamesDueWidget>(w, kVendorsWidget);
    auto* todos = widgetOfType<CSToDoWidget>(w, kToDoWidget);
    ASSERT_TRUE(accounts && customers && vendors && todos);

    EXPECT_TRUE(title(activeAfter([&] { accounts->chartButton()->click(); })).contains("Chart of Accounts"));
    // The row is looked up by name, because the company made at start-up may have accounts of its
    // own before this one.
    int bankRow = -1;
    for (int i = 0; i < accounts->list()->topLevelItemCount(); ++i)
        if (accounts->list()->topLevelItem(i)->text(0) == "Checking Test")
            bankRow = i;
    ASSERT_GE(bankRow, 0);
    EXPECT_TRUE(title(activeAfter([&] { accounts->doubleClickAccount(bankRow); })).contains("Checking Test"));
    EXPECT_TRUE(title(activeAfter([&] { vendors->actionButton()->click(); })).contains("Pay Bills"));
    // The two total buttons lead to different reports, 50 for customers and 51 for vendors,
    // although both widgets share one class.
    EXPECT_EQ(reportOf(activeAfter([&] { customers->totalButton()->click(); })), 50);
    QWidget* vendorReport = activeAfter([&] { vendors->totalButton()->click(); });
    EXPECT_EQ(reportOf(vendorReport), 51);
    // The widget counts open bills of any age, so the report must cover all dates for its total to
    // agree.
    EXPECT_EQ(static_cast<ReportDefType*>(WinGetRefCon(vendorReport))->dateCrit.code, kDTCritAll);
    ASSERT_EQ(vendors->list()->topLevelItemCount(), 1);
    // Called without activeAfter(), since the result is checked through the center's selection and
    // not through the active window.
    vendors->doubleClickName(0);
    programtest::turn();
    auto* center = centers::VendorCenterWindowController::showVendorCenterWithSelection(0);
    ASSERT_TRUE(center);
    ASSERT_EQ(center->logic().selectedItems().size(), 1u);
    EXPECT_EQ(center->logic().selectedItems().front()->itemID(), paper);

    // New and a double click open the to-do editor: empty, then on the to-do.
    QWidget* made = activeAfter([&] { todos->newButton()->click(); });
    // Null if the window is not a form, which is why each use below is guarded and prints the
    // window's title.
    FormWinType* form = FormWinFromWindow(made);
    ASSERT_TRUE(form) << title(made).toStdString();
    EXPECT_EQ(textOf(form, kToDoObjText), "") << title(made).toStdString();
    // Leaves the new to-do without recording it, so no empty entry is added to the list searched
    // below.
    FormWinAbort(form);
    programtest::turn();
    // Column 2 holds the text of a to-do. The row is searched for, as its position depends on what
    // else the list contains.
    int row = -1;
    for (int i = 0; i < todos->list()->topLevelItemCount(); ++i)
        if (todos->list()->topLevelItem(i)->text(2) == "Call the bank")
            row = i;
    ASSERT_GE(row, 0);
    made = activeAfter([&] { todos->doubleClickToDo(row); });
    form = FormWinFromWindow(made);
    ASSERT_TRUE(form) << title(made).toStdString();
    // The same field as before now holds the stored text, which shows that the double click passed
    // on the right record.
    EXPECT_EQ(textOf(form, kToDoObjText), "Call the bank");
    FormWinAbort(form);
    programtest::turn();
    failShown();
    w->performClose();
    programtest::turn();
    DSCSMainView::glides() = true;
}

} // namespace
