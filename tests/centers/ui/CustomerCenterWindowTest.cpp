// The customer center on a company file, started as the program starts and opened by Customers >
// Customer Center: one window per company that toggles to the list alone and back with each shape's
// width; a customer made by New (typed, saved), a job by Add Job, the job dragged under another customer,
// deleted and brought back by Undo, each step read back on a fresh connection; the transaction pane's
// kinds, filters and totals over invoices recorded through the transaction engine, and a recorded
// invoice patching the pane; the toolbar's stored command; the map opening in the browser. Under the
// virtual display (tests labelled screenshot) pictures of the center with lines and totals and of the
// list shape are written.

#include "../../entries/ui/NameKindFixture.h"
#include "../../support/Screenshot.h"
#include "../../support/TestPaths.h"

#include "app/base/UndoManager.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using centers::CustomerCenterWindowController;
using programtest::turn;

const DateType kToday(16, 3, 111); // Wednesday 16 March 2011

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// A quick-report service that records what it was asked.
struct centerstest_FakeReport : centers::ListQuickReportService {
    void quickReport(int, int16_t, qint16, int, const std::vector<qint16>& ids) override {
        calls.push_back({ids});
    }
    struct Call {
        std::vector<qint16> ids;
    };
    std::vector<Call> calls;
};

// Answers the map's URL without a browser or a network.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

class CustomerCenterTest : public nametest::NameKindFixture {
protected:
    void SetUp() override {
        SetTodayOverride(kToday);
        NameKindFixture::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        sales = addAccount("Sales", 10);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        turn();
        ASSERT_TRUE(sales > 0 && receivables > 0);
    }
    void TearDown() override {
        if (auto* w = center())
            w->close();
        NameKindFixture::TearDown();
        SetTodayOverride(std::nullopt);
    }
    CustomerCenterWindowController* center() const {
        return doc ? centers::FindListWindow<CustomerCenterWindowController>(doc) : nullptr;
    }
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        turn();
    }
    // An invoice of the customer, recorded through the transaction engine.
    int32_t invoice(int16_t customer, int64_t cents, DateType date, DateType due) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 4;
        TransType& t = *e->newT;
        t.date = date;
        if (!t.SetTotTargets(1))
            return 0;
        t.targs[0].accnt = receivables;
        t.targs[0].amount = money(cents);
        t.targs[0].name = customer;
        t.targs[0].dueDate = due;
        t.targs[1].accnt = sales;
        t.targs[1].amount = money(-cents);
        t.targs[1].name = customer;
        t.numAccntTargs = 1;
        if (!store::BeginTransaction(*connection))
            return 0;
        const int32_t rec = RecordTrans(*connection, *e, false);
        if (!TransEndStoreTransaction(*connection, rec > 0))
            return 0;
        turn();
        return rec;
    }
    // The texts of the list's first column, as shown (expanded rows' children after them).
    static QStringList rows(CustomerCenterWindowController* w) {
        QStringList out;
        for (centers::ObjectFilterProxy* n : w->logic().visibleRows())
            out << w->customerLogic().cellText(*n->representedObject(), QStringLiteral("Name"));
        return out;
    }
    static QStringList paneColumn(CustomerCenterWindowController* w, const QString& id) {
        QStringList out;
        for (int r = 0; r < w->paneModel()->rowCount(); ++r)
            out << w->paneModel()->cellText(r, id);
        return out;
    }
    static QStringList shownColumns(CustomerCenterWindowController* w) {
        QStringList out;
        for (int c = 0; c < w->paneModel()->columnCount(); ++c)
            if (!w->transactionTable()->isColumnHidden(c))
                out << w->paneModel()->columnIDs()[c];
        return out;
    }
    // Makes an entry with the center's New: the name typed into the window that opens, then OK.
    int16_t newByWindow(const std::function<void()>& command, const QString& text, int16_t parent = 0) {
        const std::vector<entries::NameEditWindow*> before = windows();
        command();
        turn();
        entries::NameEditWindow* made = nullptr;
        for (entries::NameEditWindow* w : windows())
            if (std::find(before.begin(), before.end(), w) == before.end())
                made = w;
        EXPECT_NE(made, nullptr);
        if (!made)
            return 0;
        typeInto(made, "name", text);
        click(made, "save");
        turn();
        return findName(text, parent);
    }
    void select(const QString& name, int16_t parent = 0) {
        center()->updateWithNewSelection(findName(name, parent));
        turn();
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t sales = 0, receivables = 0;
};

TEST_F(CustomerCenterTest, MakesMovesDeletesAndUndoesFromTheCustomersMenu) {
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Customer Center"));
    EXPECT_FALSE(w->listOnlyMode());

    const int16_t riverside = newByWindow([&] { w->logic().handleMenuCommand(centers::ListCmd::New); },
                                          QStringLiteral("Riverside"));
    ASSERT_GT(riverside, 0);
    ASSERT_TRUE(stored(riverside));
    EXPECT_EQ(stored(riverside)->parent, 0);
    const int16_t harbour =
        newByWindow([&] { w->logic().handleMenuCommand(centers::ListCmd::New); }, QStringLiteral("Harbour"));
    ASSERT_GT(harbour, 0);
    // The entry added here is selected.
    ASSERT_EQ(w->logic().selectedItems().size(), 1u);
    EXPECT_EQ(w->logic().selectedItems().front()->itemID(), harbour);

    select(QStringLiteral("Riverside"));
    const int16_t kit = newByWindow([&] { w->logic().handleMenuCommand(centers::CustomerCmd::AddJob); },
                                    QStringLiteral("Kit"), riverside);
    ASSERT_GT(kit, 0);
    EXPECT_EQ(stored(kit)->parent, riverside);
    failShown();

    // Drag the job under the other customer.
    centers::ListWindowLogic& logic = w->logic();
    logic.expandAll();
    const auto entryOf = [&](int16_t id) { return logic.context().lookup(id); };
    ASSERT_TRUE(logic.beginDrag({logic.nodeFor(entryOf(kit).get())}));
    centers::ObjectFilterProxy* target = logic.nodeFor(entryOf(harbour).get());
    int index = -1;
    ASSERT_TRUE(logic.validateDrop(target, index));
    EXPECT_EQ(index, 0); // onto an entry: its first child
    ASSERT_TRUE(logic.acceptDrop(target, index));
    turn();
    EXPECT_EQ(stored(kit)->parent, harbour);
    EXPECT_EQ(logic.undoManager().undoActionName(), QStringLiteral("Move Job"));

    // Delete the job, then undo.
    w->updateWithNewSelection(kit);
    logic.handleMenuCommand(centers::ListCmd::Delete);
    turn();
    EXPECT_EQ(alertTexts().size(), 1u); // the list engine asks first
    EXPECT_FALSE(stored(kit));
    EXPECT_EQ(logic.undoManager().undoActionName(), QStringLiteral("Delete Job"));
    // A deletion drops the moves' undos.
    logic.undoManager().undo();
    turn();
    const int16_t back = findName(QStringLiteral("Kit"), harbour);
    ASSERT_GT(back, 0);
    EXPECT_EQ(stored(back)->parent, harbour);
    // The deletion dropped the move's undo; redo deletes the job again.
    EXPECT_FALSE(logic.undoManager().canUndo());
    ASSERT_TRUE(logic.undoManager().canRedo());
    logic.undoManager().redo();
    turn();
    alertTexts();
    EXPECT_FALSE(stored(back));
    failShown();
}

TEST_F(CustomerCenterTest, OneWindowTwoShapesEachItsWidth) {
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    // The first opening stores both shapes' frames, the list's 370 wide.
    QRect listFrame;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("CustomerListWindowFrameKey"), listFrame));
    EXPECT_EQ(listFrame.width(), 370);
    // The center's first frame holds its minimums: nothing of the right pane is cut off.
    EXPECT_GE(w->frame().width(), w->widget()->minimumWidth());
    EXPECT_GE(w->frame().height(), w->widget()->minimumHeight());
    w->setFrame(QRect(w->frame().topLeft(), QSize(1000, 600)));
    turn();
    EXPECT_GE(w->widget()->minimumWidth(), w->listMinimumWidth() + 450 + 50);
    EXPECT_EQ(w->widget()->minimumHeight(), 350);

    ASSERT_NE(CustomerCenterWindowController::showCustomerList(), nullptr);
    turn();
    EXPECT_EQ(center(), w); // the same window
    EXPECT_TRUE(w->listOnlyMode());
    EXPECT_EQ(w->frame().width(), 370);
    EXPECT_EQ(w->frame().height(), 600);
    EXPECT_FALSE(w->rightPane()->isVisible());
    EXPECT_EQ(w->widget()->minimumWidth(), 320);
    EXPECT_FALSE(w->outline()->isColumnHidden(2)); // Notes shows in the list shape
    // The list shape has the shared grabber; Tab leaves the list for the search field.
    ASSERT_NE(w->grabber(), nullptr);
    w->outline()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->outline(), Qt::Key_Tab);
    turn();
    EXPECT_EQ(w->widget()->focusWidget(), w->searchField());
    // The toolbar's command remembers the shape.
    EXPECT_TRUE(w->storedCommandForNorvaneToolbar()->encodeWithCoder().contains("listOnlyMode"));

    CustomerCenterWindowController::showCustomerCenter();
    turn();
    EXPECT_FALSE(w->listOnlyMode());
    EXPECT_EQ(w->frame().width(), 1000);
    EXPECT_TRUE(w->rightPane()->isVisible());
    EXPECT_TRUE(w->outline()->isColumnHidden(2));
    // Growing the window widens only the right pane.
    const int list = w->listSplitter()->sizes().value(0);
    w->setFrame(QRect(w->frame().topLeft(), QSize(1100, 600)));
    turn();
    EXPECT_EQ(w->listSplitter()->sizes().value(0), list);
    QRect frame;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("CustomerCenterWindowFrameKey"), frame));
    EXPECT_EQ(frame.width(), 1100);
    // Shrinking takes the right pane down to 450 first, then the list.
    const int handle = w->listSplitter()->handleWidth();
    w->setFrame(QRect(w->frame().topLeft(), QSize(list + handle + 600, 600)));
    turn();
    EXPECT_EQ(w->listSplitter()->sizes().value(0), list);
    // At the narrowest the window may be, the right pane still has its 450.
    w->setFrame(QRect(w->frame().topLeft(), QSize(w->widget()->minimumWidth() - 100, 600)));
    turn();
    EXPECT_GE(w->listSplitter()->sizes().value(1), 450);
    EXPECT_GE(w->listSplitter()->sizes().value(0), w->listMinimumWidth());
    // Growing the height gives it to the transactions.
    const int detail = w->detailSplitter()->sizes().value(0);
    w->setFrame(QRect(w->frame().topLeft(), QSize(1100, 700)));
    turn();
    EXPECT_EQ(w->detailSplitter()->sizes().value(0), detail);
}

TEST_F(CustomerCenterTest, ThePaneNarrowsTotalsAndFollowsRecordedInvoices) {
    const int16_t riverside = addName(QStringLiteral("Riverside"), 0);
    const int16_t kit = addName(QStringLiteral("Kit"), 0, [&](Name& n) {
        n.parent = riverside;
        n.subLevel = 1;
    });
    ASSERT_GT(invoice(riverside, 10000, DateType(1, 3, 111), DateType(15, 3, 111)), 0);
    ASSERT_GT(invoice(kit, 2550, DateType(2, 3, 111), kToday), 0); // due today: not overdue
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    // The defaults.
    EXPECT_EQ(w->showMenu()->currentText(), QStringLiteral("All Transactions"));
    EXPECT_EQ(w->filterByMenu()->currentText(), QStringLiteral("Show All"));
    EXPECT_EQ(w->dateMenu()->currentText(), QStringLiteral("All Dates"));
    EXPECT_EQ(w->showMenu()->findText(QStringLiteral("Balance Details")), -1);
    EXPECT_EQ(w->showMenu()->count(), 10);

    w->updateWithNewSelection(riverside);
    turn();
    EXPECT_EQ(w->detailHeader()->text(), QStringLiteral("Customer Information"));
    // The customer's and its job's lines.
    EXPECT_EQ(w->pane().rows().size(), 2u);
    EXPECT_EQ(w->customerLogic().cellText(*w->logic().selectedItems().front(), QStringLiteral("Balance")),
              QStringLiteral("125.50"));

    w->showMenu()->setCurrentIndex(w->showMenu()->findText(QStringLiteral("Invoices")));
    turn();
    EXPECT_EQ(shownColumns(w), (QStringList{"customerName", "documentReference", "date", "dueDate", "aging",
                                            "amount", "openBalance"}));
    EXPECT_EQ(w->filterByMenu()->count(), 3);
    QStringList amounts = paneColumn(w, "amount");
    ASSERT_EQ(amounts.size(), 3);
    EXPECT_EQ(amounts.takeLast(), QStringLiteral("125.50")); // the total row
    amounts.sort();
    EXPECT_EQ(amounts, (QStringList{"100.00", "25.50"}));
    EXPECT_TRUE(paneColumn(w, "customerName").contains(QStringLiteral("Riverside:Kit")));
    w->filterByMenu()->setCurrentIndex(2); // Overdue
    turn();
    EXPECT_EQ(paneColumn(w, "amount"), (QStringList{"100.00", "100.00"}));
    EXPECT_EQ(UserDefaults::standardUserDefaults()
                  .objectForKey("CustomerCenterFilterByFilterMenuSelection")
                  .toInt(),
              2);

    // A new invoice of the selection joins the rows.
    w->filterByMenu()->setCurrentIndex(0);
    turn();
    ASSERT_GT(invoice(riverside, 499, kToday, DateType(16, 4, 111)), 0);
    amounts = paneColumn(w, "amount");
    ASSERT_EQ(amounts.size(), 4);
    EXPECT_TRUE(amounts.contains(QStringLiteral("4.99")));
    EXPECT_EQ(amounts.back(), QStringLiteral("130.49"));

    // A column width set under a kind comes back with the kind.
    const int amountColumn = int(w->paneModel()->columnIDs().indexOf(QStringLiteral("amount")));
    w->transactionTable()->horizontalHeader()->resizeSection(amountColumn, 137);
    w->showMenu()->setCurrentIndex(w->showMenu()->findText(QStringLiteral("Estimates")));
    turn();
    EXPECT_EQ(w->filterByMenu()->count(), 1);
    EXPECT_TRUE(w->pane().rows().empty());
    EXPECT_TRUE(w->noTransactionsText()->text().contains(QStringLiteral("\"Estimates\"")));
    w->showMenu()->setCurrentIndex(w->showMenu()->findText(QStringLiteral("Invoices")));
    turn();
    EXPECT_EQ(w->transactionTable()->horizontalHeader()->sectionSize(amountColumn), 137);

    // The picture, under the virtual display.
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->setFrame(QRect(w->frame().topLeft(), QSize(1180, 640)));
    w->logic().expandAll();
    turn();
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/customer-center.png"), true));
    w->setListOnlyMode(true);
    turn();
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/customer-list.png"), true));
}

TEST_F(CustomerCenterTest, TheMapOpensInTheBrowser) {
    const int16_t riverside = addName(QStringLiteral("Riverside"), 0, [](Name& n) {
        n.addr = {"Riverside Kitchens", "45 Mill Lane", "Springfield, IL 62704", "", ""};
    });
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    w->updateWithNewSelection(riverside);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    w->mapOrDirections(false);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.front().host(), QStringLiteral("www.openstreetmap.org"));
    EXPECT_TRUE(catcher.urls.front().toString().contains(QStringLiteral("Mill")));
}

// Cards dropped on the list become customers; a drop with a card that is no person, has no name or is
// damaged makes nothing; a failed save leaves the other cards stored.
TEST_F(CustomerCenterTest, DroppedCardsBecomeCustomers) {
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    const auto drop = [&](const char* file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(testsupport::BesideTest(QString::fromLatin1(file)))});
        if (!w->model()->canDropMimeData(&data, Qt::CopyAction, -1, 0, {}))
            return false;
        w->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, {});
        turn();
        return true;
    };
    const auto count = [&] { return sqlite(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZTYPE = 0;")); };
    const QString before = count();
    for (const char* refused : {"group.vcf", "no-name.vcf", "damaged.vcf"}) {
        drop(refused);
        EXPECT_EQ(count(), before) << refused;
        EXPECT_EQ(alertTexts().size(), 1u) << refused;
    }

    ASSERT_TRUE(drop("customer.vcf"));
    const int16_t ann = findName(QStringLiteral("Ann Baker"));
    ASSERT_GT(ann, 0);
    const std::optional<Name> n = stored(ann);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->tel1, QStringLiteral("555-0100"));
    EXPECT_EQ(n->tel2, QStringLiteral("555-0102")); // home, after the mobile number
    EXPECT_EQ(n->faxNum, QString());                // the walk stopped after three numbers
    EXPECT_EQ(n->email, QStringLiteral("ann@bakers.example"));
    EXPECT_EQ(n->companyName, QStringLiteral("Baker & Sons"));
    EXPECT_EQ(n->city[0], QStringLiteral("Springfield"));
    EXPECT_EQ(n->city[1], QStringLiteral("Shelbyville"));
    EXPECT_FALSE(n->shouldSync); // sync is off
    EXPECT_EQ(w->logic().selectedItems().front()->itemID(), ann);

    // With sync on, the cards' customers are marked for sync. A name in use gets a number.
    w->customerLogic().hooks().syncOn = [] { return true; };
    ASSERT_TRUE(drop("customer.vcf"));
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT COUNT(*) FROM ZNAMES WHERE ZNAME = 'Ann Baker 2' AND ZSHOULDSYNC = 1;")),
              "1");
    w->customerLogic().hooks().syncOn = [] { return false; };

    // The second of three fails: the first and the third are stored, the second is named.
    int calls = 0;
    const centers::CustomerWriter real = centers::NamesListCustomerWriter();
    w->customerLogic().hooks().writeCustomer = [&](const Name& record) {
        return ++calls != 2 && real(record);
    };
    drop("three-customers.vcf");
    const QStringList shown = alertTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Bob Carter")));
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZTYPE = 0 AND ZNAME LIKE 'Ann Baker%';")),
        "3");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZNAME = 'Ann Baker 3';")), "1");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZNAME = 'Bob Carter';")), "0");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZNAME = 'Cy Dale';")), "1");
}

// What the center adds to the list-window base: the titles while a menu is open, the views, the header,
// quick reports over the subtree, a new invoice filled in for the entry, the sync marks, the search by
// full name in flat mode only and the five levels of a move.
TEST_F(CustomerCenterTest, CommandsTitlesViewsAndReports) {
    const int16_t riverside = addName(QStringLiteral("Riverside"), 0);
    const auto jobOf = [&](const char* name, int16_t parent, uint8_t level) {
        return addName(QString::fromLatin1(name), 0, [&](Name& n) {
            n.parent = parent;
            n.subLevel = level;
        });
    };
    const int16_t kit = jobOf("Kit", riverside, 1);
    const int16_t sink = jobOf("Sink", kit, 2);
    const int16_t harbour = addName(QStringLiteral("Harbour"), 0);
    const int16_t a = addName(QStringLiteral("Alder"), 0);
    const int16_t b = jobOf("Birch", a, 1);
    const int16_t c = jobOf("Cedar", b, 2);
    ASSERT_GT(invoice(sink, 4000, DateType(1, 3, 111), DateType(1, 4, 111)), 0);
    run("customerCenter:");
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    centers::CustomerCenterLogic& logic = w->customerLogic();
    const auto entry = [&](int16_t id) { return logic.context().lookup(id); };
    const auto selectAll = [&](std::initializer_list<int16_t> ids) {
        std::vector<objects::EdListItemPtr> s;
        for (int16_t id : ids)
            s.push_back(entry(id));
        logic.setSelectedItems(s);
        logic.updateSelection();
        turn();
    };

    // Titles only while a menu is open.
    selectAll({kit});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::Edit).title, QStringLiteral("Edit Job"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::Delete).title, QStringLiteral("Delete Job"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::New).title, QStringLiteral("New Customer"));
    EXPECT_EQ(logic.validateAction(centers::ListAction::Copy).title, QStringLiteral("Copy Customer:Job"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::SaveAsText).title,
              QStringLiteral("Save Customer List as Text..."));
    logic.menuDidClose();
    EXPECT_FALSE(logic.validateCommand(centers::ListCmd::Edit).title.has_value());
    EXPECT_TRUE(logic.validateCommand(9999).passedOn);
    EXPECT_TRUE(logic.validateCommand(centers::CustomerCmd::NewEstimate).enabled);

    // The header follows the kinds selected.
    selectAll({riverside, kit});
    EXPECT_EQ(w->detailHeader()->text(), QStringLiteral("Customer Information"));
    selectAll({kit, sink, harbour});
    EXPECT_EQ(w->detailHeader()->text(), QStringLiteral("Job Information"));
    EXPECT_EQ(w->detailEditButton()->text(), QStringLiteral("Edit Job..."));

    // Open balances over the jobs: the customer and the job show, their balances being the sub-job's.
    logic.setViewSelection(centers::kCustomersWithOpenBalances);
    logic.expandAll();
    EXPECT_EQ(rows(w), (QStringList{"Riverside", "Kit", "Sink"}));
    logic.setViewSelection(0);

    // A quick report covers the selection's subtree in tree mode, the selection in flat mode.
    centerstest_FakeReport report;
    logic.context().services.report = &report;
    selectAll({riverside, kit});
    logic.quickReport();
    ASSERT_EQ(report.calls.size(), 1u);
    std::vector<qint16> ids = report.calls.back().ids;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint16>{riverside, kit, sink}));
    logic.setFlatMode(true);
    selectAll({riverside, kit});
    logic.quickReport();
    EXPECT_EQ(report.calls.back().ids.size(), 2u);

    // Searching by full name finds the job in flat mode only.
    logic.setSearchString(QStringLiteral("Riverside:Kit"));
    EXPECT_EQ(rows(w), (QStringList{"Riverside:Kit", "Riverside:Kit:Sink"}));
    EXPECT_FALSE(logic.canDragAndDrop());
    logic.setSearchString(QString());
    logic.setFlatMode(false);
    logic.setSearchString(QStringLiteral("Riverside:Kit"));
    EXPECT_TRUE(rows(w).isEmpty());
    logic.setSearchString(QString());
    EXPECT_TRUE(logic.canDragAndDrop());

    // Five levels at most: a customer with two levels of jobs goes under Birch, not under Cedar.
    logic.expandAll();
    ASSERT_TRUE(logic.beginDrag({logic.nodeFor(entry(riverside).get())}));
    centers::ObjectFilterProxy* under = logic.nodeFor(entry(c).get());
    int index = -1;
    EXPECT_FALSE(logic.validateDrop(under, index));
    under = logic.nodeFor(entry(b).get());
    index = -1;
    EXPECT_TRUE(logic.validateDrop(under, index));
    // Onto its own descendant: refused.
    under = logic.nodeFor(entry(sink).get());
    index = -1;
    EXPECT_FALSE(logic.validateDrop(under, index));

    // A new invoice for the entry: the form gets the entry, the user's clipboard stays.
    struct Use : centers::ListUseService {
        QObject* windowBehind(QObject*) override { return nullptr; }
        void pasteInto(QObject* window) override {
            into = window;
            pasted = ihaScrap();
        }
        QObject* into = nullptr;
        EdListScrap pasted;
    } use;
    QObject form;
    logic.context().services.use = &use;
    std::vector<int16_t> opened;
    logic.hooks().newTransaction = [&](int16_t view) {
        opened.push_back(view);
        return &form;
    };
    ihaScrap() = EdListScrap{7, 0, 3, 9};
    selectAll({kit});
    logic.handleMenuCommand(centers::CustomerCmd::NewInvoice);
    EXPECT_EQ(opened, std::vector<int16_t>{4});
    EXPECT_EQ(use.into, &form);
    EXPECT_EQ(use.pasted.listId, kNamesListID);
    EXPECT_EQ(use.pasted.view, 1);
    EXPECT_EQ(use.pasted.recNum, kit);
    EXPECT_EQ(ihaScrap().listId, 7);
    EXPECT_EQ(ihaScrap().recNum, 3);
    logic.context().services.use = nullptr;

    // Sync marks: a job and an unsynced customer mark the customer only.
    logic.hooks().syncOn = [] { return true; };
    selectAll({kit, harbour});
    EXPECT_EQ(logic.syncItem().title, QStringLiteral("Sync Customer(s) With Address Book"));
    logic.handleMenuCommand(centers::CustomerCmd::ToggleSync);
    turn();
    EXPECT_TRUE(stored(harbour)->shouldSync);
    EXPECT_FALSE(stored(kit)->shouldSync);
    // The marked customer's Sync cell shows the picture with its tool tip; the job's shows neither.
    for (const auto& [name, synced] : {std::pair{"Harbour", true}, std::pair{"Riverside", false}}) {
        const QModelIndexList found =
            w->outline()->model()->match(w->outline()->model()->index(0, 0), Qt::DisplayRole,
                                         QString::fromLatin1(name), 1, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name;
        const QModelIndex sync = found.front().siblingAtColumn(4);
        EXPECT_EQ(sync.data(Qt::ToolTipRole).toString(),
                  synced ? QStringLiteral("Synced with Address Book") : QString())
            << name;
        EXPECT_EQ(sync.data(Qt::DecorationRole).isNull(), !synced) << name;
    }
    selectAll({harbour});
    EXPECT_EQ(logic.syncItem().title, QStringLiteral("Unsync Customer(s) With Address Book"));
    // A failed write is shown and marks nothing.
    logic.hooks().markSync = [](const std::vector<qint16>&, bool) { return QStringLiteral("no"); };
    logic.handleMenuCommand(centers::CustomerCmd::ToggleSync);
    EXPECT_EQ(alertTexts().size(), 1u);
    EXPECT_TRUE(stored(harbour)->shouldSync);
    logic.hooks().syncOn = [] { return false; };
    EXPECT_FALSE(logic.syncItem().visible);
    EXPECT_TRUE(logic.validateCommand(centers::CustomerCmd::ToggleSync).hidden);

    // Make inactive, then the title turns.
    selectAll({harbour});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::MakeActiveInactive).title,
              QStringLiteral("Make Customer:Job(s) Inactive"));
    logic.menuDidClose();
    logic.handleMenuCommand(centers::ListCmd::MakeActiveInactive);
    turn();
    failShown();
    selectAll({harbour});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::MakeActiveInactive).title,
              QStringLiteral("Make Customer:Job(s) Active"));
    logic.menuDidClose();
}

// The first view follows the company's hide-inactive setting of the customer list's pop-up; the Sync
// column is hidden while sync is off; an inactive entry is drawn disabled; a job under a collapsed
// customer is opened to; the three transaction menus come back in order; the toolbar's command reopens
// the shape it was stored with.
TEST_F(CustomerCenterTest, WhatAnOpeningRestores) {
    const int16_t riverside = addName(QStringLiteral("Riverside"), 0);
    const int16_t kit = addName(QStringLiteral("Kit"), 0, [&](Name& n) {
        n.parent = riverside;
        n.subLevel = 1;
    });
    const int16_t old = addName(QStringLiteral("Old"), 0, [](Name& n) { n.SetIsHidden(true); });
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        ASSERT_TRUE(SaveHideInactiveOption(c.get(), 15020, true));
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("CustomerCenterShowFilterMenuSelection"), 4); // Invoices in the menu
    defaults.setObject(QStringLiteral("CustomerCenterFilterByFilterMenuSelection"), 2);
    defaults.setObject(QStringLiteral("CustomerCenterDateFilterMenuSelection"), 3);
    CustomerCenterWindowController* w =
        CustomerCenterWindowController::showCustomerCenterWithSelection(kit, false);
    ASSERT_NE(w, nullptr);
    turn();
    EXPECT_EQ(w->logic().viewSelection(), 1u);
    EXPECT_TRUE(w->outline()->isColumnHidden(4)); // Sync
    EXPECT_EQ(w->showMenu()->currentText(), QStringLiteral("Invoices"));
    EXPECT_EQ(w->filterByMenu()->currentText(), QStringLiteral("Overdue"));
    EXPECT_EQ(w->dateMenu()->currentText(), QStringLiteral("This Week-to-date"));
    // The job is selected and its customer opened.
    ASSERT_EQ(w->logic().selectedItems().size(), 1u);
    EXPECT_EQ(w->logic().selectedItems().front()->itemID(), kit);
    EXPECT_TRUE(w->logic().isExpanded(w->logic().nodeFor(w->logic().context().lookup(riverside).get())));
    EXPECT_EQ(w->detailHeader()->text(), QStringLiteral("Job Information"));

    w->logic().setViewSelection(0);
    const QModelIndexList found = w->model()->match(w->model()->index(0, 0), Qt::DisplayRole,
                                                    QStringLiteral("Old"), 1, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found.front().data(Qt::ForegroundRole).isValid());
    (void)old;

    // The toolbar's command of the list shape reopens the list shape.
    w->setListOnlyMode(true);
    const QByteArray archive = w->storedCommandForNorvaneToolbar()->encodeWithCoder();
    w->setListOnlyMode(false);
    std::unique_ptr<StoredCommand> command = DecodeStoredCommand(archive);
    ASSERT_NE(command, nullptr);
    command->execute();
    turn();
    EXPECT_TRUE(w->listOnlyMode());
    EXPECT_EQ(center(), w);
}

// The names list's Show List for customers opens the list shape; the first synchronisation's help shows
// over the center and goes with its button.
TEST_F(CustomerCenterTest, TheCustomersShowListAndTheSyncHelp) {
    EXPECT_NE(EdListOpenListWindow(kNamesListID, 1), 0);
    turn();
    CustomerCenterWindowController* w = center();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->listOnlyMode());
    EXPECT_EQ(w->frame().width(), 370);

    EXPECT_EQ(CustomerCenterWindowController::showCustomerCenterWithSyncHelp(), w);
    turn();
    EXPECT_FALSE(w->listOnlyMode());
    QPointer<QDialog> sheet = w->syncHelpSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    click(sheet.data(), "dismissSyncHelp");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);

    // Closing the company while the sheet shows takes the sheet along: no modal sheet outlives it.
    EXPECT_EQ(CustomerCenterWindowController::showCustomerCenterWithSyncHelp(), w);
    turn();
    sheet = w->syncHelpSheet();
    ASSERT_TRUE(sheet);
    QueryCloseSystem(false, false, false);
    doc = nullptr;
    turn();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

#include "CustomerCenterWindowTest.moc"
