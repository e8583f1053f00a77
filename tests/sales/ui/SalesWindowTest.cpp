// The sales forms in their transaction windows on a company file, started as the program starts and
// opened by their menu commands: Customers ▸ Create Invoices, Enter Sales Receipts, Create Credit
// Memos/Refunds and Vendors ▸ Create Purchase Orders. A customer is typed and left with Tab (its address
// fills in), an item, a quantity and a rate are typed in the grid, a sales-tax item is chosen in the
// footer and Save records; a fresh connection then reads the transaction with its tax line, every master's
// lines sum to zero and the receivables account's balance is the invoice's. Under the virtual display
// (tests labelled screenshot) pictures of an invoice with a group and tax and of a purchase order are
// written.

#include "../../support/PdfPanel.h"
#include "../../support/Screenshot.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/TFMainWindow.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowPayment.h"
#include "centers/transwindows/ui/TransWindowSalesKinds.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "core/base/UserDefaults.h"
#include "designer/Group.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTShapes.h"
#include "designer/Table.h"
#include "entries/EdListEditForm.h"
#include "entries/ItemForm.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/FormStyles.h"
#include "payroll/items/EmpData.h"
#include "platform/PropertyList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/CustomDict.h"
#include "records/CustomStyle.h"
#include "records/ListRecords.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "registers/RegWindows.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/styles/FormStyle.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using centers::TransKind;
using centers::TransWindowController;

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

BalType percent(int64_t hundredths) {
    return QntyCreate(kBalPositive, uint32_t(hundredths / 100), uint32_t(hundredths % 100) * 1000, true);
}

store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// One stored line as a fresh connection reads it.
struct StoredLine {
    int master = 0;
    store::Decimal amount;
    QString memo;
    bool isSource = false;
    bool isTransTax = false;
    bool noPost = false;
    int accnt = 0;
};

class SalesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::standardUserDefaults().setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return folder.filePath(QStringLiteral("Harbour.tf2012"));
        };
        ASSERT_TRUE(
            TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Harbour"), QStringLiteral("Harbour")));
        turn();
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        // A main window with room for a form and both its panes: a narrower one closes them.
        program.mainWindow().resize(1600, 1000);
        PrefGetPref()->setSalesTaxEnabled(true);
        income = addAccount("Design Income", 10);
        agency = addName("State Revenue", 1);
        Name cafe(0);
        cafe.name = QStringLiteral("Harbour Cafe");
        cafe.addr = {QStringLiteral("Harbour Cafe"), QStringLiteral("1 Quay Street"),
                     QStringLiteral("Port Town"), QString(), QString()};
        cafe.taxable = true;
        customer = write(gpNameList(), cafe);
        vendor = addName("Paper Mill", 1);
        design = addItem("Design", kItemTypeService, money(5000), income, true);
        prints = addItem("Prints", kItemTypeNonInventory, money(250), income, true);
        paper = addItem("Paper", kItemTypeNonInventory, money(250), addAccount("Printing Costs", 12), false);
        stateTax = addItem("State Tax", kItemTypeSalesTax, percent(400), 0, false, agency);
        ASSERT_TRUE(income > 0 && customer > 0 && design > 0 && stateTax > 0);
    }
    void TearDown() override {
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }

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
    int16_t addGroup(const char* name, std::vector<std::pair<int16_t, int>> members) {
        Item g;
        g.name = QString::fromLatin1(name);
        g.desc = QStringLiteral("The %1").arg(g.name);
        g.type = kItemTypeGroup;
        g.isGroup = true;
        g.printSubs = false;
        g.subCount = int16_t(members.size());
        for (size_t k = 0; k < members.size(); ++k) {
            g.subItems[k] = members[k].first;
            g.groupQty[k] = QntyCreate(kBalPositive, uint32_t(members[k].second), 0, false);
        }
        return write(gpItemList(), g);
    }

    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DocCommandIsAvailable(command)) << command;
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, kind);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
            form = w->formWin();
        }
        return w;
    }
    QLineEdit* line(FormObj* object) const {
        if (!object || !object->viewer())
            return nullptr;
        if (auto* l = qobject_cast<QLineEdit*>(object->viewer()))
            return l;
        return object->viewer()->findChild<QLineEdit*>();
    }
    QLineEdit* field(int16_t id) const { return form ? line(FormWinGetObj(form, id)) : nullptr; }
    PeloraTable* grid() const {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // Types into the field and leaves it with Tab.
    void typeField(int16_t id, const QString& text) {
        QLineEdit* l = field(id);
        ASSERT_NE(l, nullptr) << id;
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Types into a cell of the grid's open row and leaves it with Tab.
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
    // Tabs into the grid's row: from the last header field into the first row, from the open row's
    // last cell into the next.
    void enterRow(int row) {
        PeloraTable* t = grid();
        ASSERT_NE(t, nullptr);
        if (t->textRow == -1) {
            QLineEdit* last = field(lastHeaderField);
            ASSERT_NE(last, nullptr);
            QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
            QTest::keyClick(last, Qt::Key_Tab);
            turn();
        }
        for (int i = 0; i < 12 && t->textRow != row; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab);
            turn();
        }
        ASSERT_EQ(t->textRow, row);
    }
    QWidget* formsBase() const {
        TransWindowController* w = TransWindowController::windowOfKind(doc, kindShown);
        return w ? w->formsView() : nullptr;
    }
    // Types one line: item, then the quantity and the rate when given.
    void typeLine(int row, const QString& item, const QString& quantity, const QString& rate) {
        enterRow(row);
        typeCell(InvoiceColumn::kItem, item);
        if (!quantity.isEmpty())
            typeCell(InvoiceColumn::kQuantity, quantity);
        if (!rate.isEmpty())
            typeCell(InvoiceColumn::kRate, rate);
    }
    // Picks a template in the form's template list as the user would.
    void chooseTemplate(const QString& name) {
        FormObj* pickObj = FormWinGetObj(form, kTemplatePickObj);
        auto* combo = pickObj ? pickObj->viewer()->findChild<QComboBox*>() : nullptr;
        if (!combo && pickObj)
            combo = qobject_cast<QComboBox*>(pickObj->viewer());
        ASSERT_NE(combo, nullptr);
        const int pick = combo->findText(name);
        ASSERT_GE(pick, 0) << name.toStdString();
        combo->setFocus();
        combo->setCurrentIndex(pick);
        combo->activated(pick);
        turn();
    }
    void chooseTax(const QString& name) {
        PeloraTable* t = grid();
        ASSERT_NE(t, nullptr);
        QLineEdit* l = line(TableGetFtrFieldObj(t, InvoiceFooter::kTaxItem));
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, name);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    bool buttonEnabled(int16_t id) const {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        return button && button->isEnabled();
    }
    void click(int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    static QString textOf(const AlertRequest& r) {
        return r.informativeText.isEmpty() ? r.message : r.informativeText;
    }
    void failShownAlerts() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    // Records an invoice for the cafe and goes back to it with Previous.
    void recordAnInvoiceAndGoBack() {
        typeField(603, QStringLiteral("Harbour Cafe"));
        typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QString());
        chooseTax(QStringLiteral("State Tax"));
        alerts.shown.clear();
        clickSave();
        alerts.shown.clear();
        click(55);
    }
    void clickSave() {
        FormObj* o = FormWinGetObj(form, centers::kTransFormSaveButtonID);
        auto* button = o ? qobject_cast<QPushButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }

    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {folder.filePath(QStringLiteral("Harbour.tf2012")), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Every stored line, as a fresh connection reads it.
    std::vector<StoredLine> storedLines() {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::FetchRequest r(QStringLiteral("targs"), store::Predicate());
        r.sort = {{QStringLiteral("recNum"), true, {}}};
        std::vector<StoredLine> out;
        for (const store::ObjectPtr& t : fresh->managedObjectContext()->fetch(r)) {
            StoredLine s;
            const store::ObjectPtr master = t->toOne(u"masterMO");
            s.master = master ? master->value(u"recNum").toInt() : 0;
            s.amount = t->value(u"amount").value<store::Decimal>();
            s.memo = t->value(u"memo").toString();
            s.isSource = t->value(u"isSource").toBool();
            s.isTransTax = t->value(u"isTransTax").toBool();
            s.noPost = t->value(u"noPost").toBool();
            const store::ObjectPtr accnt = t->toOne(u"accntMO");
            s.accnt = accnt ? accnt->value(u"recNum").toInt() : 0;
            out.push_back(s);
        }
        return out;
    }
    // Each master's lines sum to zero.
    void expectBalancedMasters() {
        std::map<int, store::Decimal> sums;
        for (const StoredLine& l : storedLines()) {
            auto [at, added] = sums.try_emplace(l.master, store::Decimal::fromInt(0));
            at->second = at->second.plus(l.amount);
        }
        for (const auto& [master, sum] : sums)
            EXPECT_TRUE(sum.isZero()) << "master " << master << " sums to " << sum.toString().toStdString();
    }

    QTemporaryDir folder;
    program::Program program;
    ScriptedAlertPresenter alerts;
    TFCompanyFileDoc* doc = nullptr;
    FormWinType* form = nullptr;
    TransKind kindShown = TransKind::Invoice;
    int16_t lastHeaderField = 637;
    int16_t income = 0, agency = 0, customer = 0, vendor = 0, design = 0, prints = 0, paper = 0, stateTax = 0;
};

TEST_F(SalesWindowTest, AnInvoiceTypedByKeysIsRecordedWithItsTaxLine) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    typeField(603, QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(field(616)->text(), QStringLiteral("1 Quay Street")) << "the bill-to address fills in";
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    chooseTax(QStringLiteral("State Tax"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[0].amount, money(15600)) << "150.00 and 4 % tax";
    for (const AlertRequest& a : alerts.shown)
        ADD_FAILURE() << a.message.toStdString() << " / " << a.informativeText.toStdString();
    const int16_t receivables = edit->newT->targs[0].accnt;
    EXPECT_GT(receivables, 0);
    alerts.shown.clear();
    clickSave();
    // The tax item chosen differs from the customer's: recording offers to keep it with the customer.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Name information changed"));

    // The receivables register shows the invoice and its balance.
    FormWinType* reg = RegAccnt(receivables);
    ASSERT_TRUE(reg);
    turn();
    ASSERT_TRUE(RegDataOf(reg));
    EXPECT_EQ(RegDataOf(reg)->endingBal, money(15600));

    const std::vector<StoredLine> lines = storedLines();
    int source = 0, tax = 0, sale = 0;
    for (const StoredLine& l : lines) {
        if (l.isSource && l.amount == dec("156")) {
            ++source;
        } else if (l.isTransTax && l.amount == dec("-6")) {
            ++tax;
        } else if (l.amount == dec("-150")) {
            ++sale;
        }
    }
    EXPECT_EQ(source, 1);
    EXPECT_EQ(sale, 1);
    EXPECT_EQ(tax, 1);
    expectBalancedMasters();

    // The company file as sqlite3 reads it: every master's lines sum to zero, and the receivables
    // account's ending balance is the sum of its lines.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f %.2f', a.ZENDINGBAL, "
                                    "(SELECT SUM(t.ZAMOUNT) FROM ZTARGS t WHERE t.ZACCNTMO = a.Z_PK)) "
                                    "FROM ZACCOUNTS a WHERE a.ZRECNUM = %1;")
                         .arg(receivables)),
              QStringLiteral("156.00 156.00"));
}

} // namespace

namespace {

// A sales-tax item typed as a line follows the form's Tax box, whatever the customer's own setting: the
// four cases of a 4 % line under 100.00 of taxable work.
TEST_F(SalesWindowTest, ATaxLineFollowsTheTaxBoxNotTheCustomer) {
    Name books(0);
    books.name = QStringLiteral("Quay Books");
    books.taxable = false;
    ASSERT_GT(write(gpNameList(), books), 0);
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w && form);
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QStringLiteral("100.00"));
    typeLine(1, QStringLiteral("State Tax"), QString(), QString());
    ASSERT_GE(edit->newT->lastTarg, 2);
    const struct {
        const char* customer;
        bool box;
        int64_t tax;
    } cases[] = {
        {"Harbour Cafe", true, 400},
        {"Harbour Cafe", false, 0},
        {"Quay Books", false, 0},
        {"Quay Books", true, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + (c.box ? " ticked" : " unticked"));
        if (field(603)->text() != QLatin1String(c.customer))
            typeField(603, QString::fromLatin1(c.customer));
        if (edit->newT->nameTaxable != c.box)
            click(659);
        ASSERT_EQ(edit->newT->nameTaxable, c.box);
        EXPECT_EQ(edit->newT->targs[2].amount, money(-c.tax));
    }
    alerts.shown.clear();
}

TEST_F(SalesWindowTest, ASalesReceiptTakesTheDefaultTaxAndLandsInUndepositedFunds) {
    PrefGetPref()->setDefaultTaxItem(stateTax);
    kindShown = TransKind::SalesReceipt;
    TransWindowController* w = open(135, TransKind::SalesReceipt);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Prints"), QStringLiteral("4"), QString());
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->taxItem, stateTax) << "a new sales receipt starts with the default tax item";
    EXPECT_EQ(edit->newT->targs[0].amount, money(1040)) << "4 × 2.50 and 4 % tax";
    clickSave();
    for (const AlertRequest& a : alerts.shown)
        ADD_FAILURE() << a.message.toStdString() << " / " << a.informativeText.toStdString();

    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const int32_t undeposited = FindSpecialAccnt(*fresh, kSpecialUndepositedFunds, false);
    ASSERT_GT(undeposited, 0);
    int sources = 0;
    for (const StoredLine& l : storedLines()) {
        if (l.isSource) {
            ++sources;
            EXPECT_EQ(l.amount, dec("10.4"));
            EXPECT_EQ(l.accnt, undeposited);
        }
    }
    EXPECT_EQ(sources, 1);
    expectBalancedMasters();
}

// The card service's own payment method cannot be used on a sales receipt typed by hand: the save is
// refused with the method's name and nothing is stored.
TEST_F(SalesWindowTest, ASalesReceiptRefusesTheCardServicesOwnMethod) {
    PayMeth service;
    service.name = QStringLiteral("Norvane Payment Solutions");
    ASSERT_GT(write(gpPayMethList(), service), 0);
    kindShown = TransKind::SalesReceipt;
    ASSERT_TRUE(open(135, TransKind::SalesReceipt));
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeField(663, QStringLiteral("Norvane Payment Solutions"));
    typeLine(0, QStringLiteral("Prints"), QStringLiteral("4"), QString());
    chooseTax(QStringLiteral("State Tax"));
    alerts.shown.clear();
    clickSave();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("Norvane Payment Solutions")));
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("Norvane Payment Solutions")));
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")), QStringLiteral("0"));
}

// A merchant service that shows the sales receipt's card controls and records what it is asked.
struct CardService : MerchantServices {
    bool displayChargeCCOnSave(const TEditType&) const override { return true; }
    bool displayCCTransInfoButton(const TEditType&) const override { return true; }
    int32_t revisitCardTrans(int16_t customer, int32_t recNum, BalType, const char* kind) override {
        asked.push_back({customer, recNum, QString::fromLatin1(kind)});
        return 0;
    }
    struct Ask {
        int16_t customer;
        int32_t recNum;
        QString kind;
    };
    std::vector<Ask> asked;
};

// With a card service, a new sales receipt offers to charge on save; the stored one shows its card
// transaction instead, and its button asks the service for it.
TEST_F(SalesWindowTest, ASalesReceiptShowsItsCardControlsByState) {
    CardService service;
    SetMerchant(&service);
    PrefGetPref()->setDefaultTaxItem(stateTax);
    kindShown = TransKind::SalesReceipt;
    ASSERT_TRUE(open(135, TransKind::SalesReceipt));
    EXPECT_FALSE(FormWinGetObj(form, 666)->isHidden());
    EXPECT_TRUE(FormWinGetObj(form, 667)->isHidden());
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Prints"), QStringLiteral("4"), QString());
    alerts.shown.clear();
    clickSave();
    alerts.shown.clear();
    click(55); // back to the receipt just recorded
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    ASSERT_EQ(edit->recMode, 1);
    EXPECT_TRUE(FormWinGetObj(form, 666)->isHidden());
    EXPECT_FALSE(FormWinGetObj(form, 667)->isHidden());
    EXPECT_FALSE(edit->newT->targs[0].processCCOnSave);
    click(667);
    ASSERT_EQ(service.asked.size(), 1u);
    EXPECT_EQ(service.asked[0].customer, customer);
    EXPECT_EQ(service.asked[0].recNum, int32_t(edit->newT->readRecNum));
    EXPECT_EQ(service.asked[0].kind, QStringLiteral("CashSale"));
    SetMerchant(nullptr);
    failShownAlerts();
}

TEST_F(SalesWindowTest, APurchaseOrderIsRecordedWithoutPosting) {
    PrefGetPref()->setInventory(true);
    kindShown = TransKind::PurchaseOrder;
    lastHeaderField = 603;
    TransWindowController* w = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    typeField(603, QStringLiteral("Paper Mill"));
    typeLine(0, QStringLiteral("Paper"), QStringLiteral("100"), QStringLiteral("1.20"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[0].amount, money(-12000));
    clickSave();
    for (const AlertRequest& a : alerts.shown)
        ADD_FAILURE() << a.message.toStdString() << " / " << a.informativeText.toStdString();
    const std::vector<StoredLine> lines = storedLines();
    ASSERT_GE(lines.size(), 2u);
    for (const StoredLine& l : lines)
        EXPECT_TRUE(l.noPost) << l.memo.toStdString();
    expectBalancedMasters();
    // Previous shows the recorded order: its Close button and the received and closed columns.
    click(55);
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    ASSERT_EQ(edit->recMode, 1);
    ASSERT_TRUE(FormWinValidObjID(form, 656));
    EXPECT_FALSE(FormWinGetObj(form, 656)->isHidden());
    PeloraTable* g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(TableColumnIsVisible(g, 12));
    EXPECT_TRUE(TableColumnIsVisible(g, 16));
}

TEST_F(SalesWindowTest, ACreditMemoTabsPastTheBillToBlockAndRecordsTheOtherSign) {
    kindShown = TransKind::CreditMemo;
    lastHeaderField = 632;
    TransWindowController* w = open(169, TransKind::CreditMemo);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    typeField(603, QStringLiteral("Harbour Cafe"));
    // No ship-to block: the last bill-to line leads to the field after the address blocks.
    QLineEdit* last = field(619);
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
    QTest::keyClick(last, Qt::Key_Tab);
    turn();
    EXPECT_EQ(FormWinGetCurObj(form), 628);
    typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QString());
    chooseTax(QStringLiteral("State Tax"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->targs[1].amount, money(5000)) << "a credit memo's lines are stored positive";
    EXPECT_EQ(edit->newT->targs[0].amount, money(-5200));
    alerts.shown.clear();
    clickSave();
    ASSERT_EQ(alerts.shown.size(), 1) << "only the offer to keep the tax item with the customer";
    int sources = 0;
    for (const StoredLine& l : storedLines())
        if (l.isSource) {
            ++sources;
            EXPECT_EQ(l.amount, dec("-52"));
        }
    EXPECT_EQ(sources, 1);
    expectBalancedMasters();
}

// The template list: the company's templates with "New Template..." last; a template chosen in it is
// recorded with the invoice. Previous then steps back to the recorded invoice; on a new clean form Next
// stays and beeps, and the history of a new invoice is refused.
TEST_F(SalesWindowTest, TheTemplateListAndPreviousAndNext) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    FormObj* pickObj = FormWinGetObj(form, kTemplatePickObj);
    auto* combo = pickObj ? pickObj->viewer()->findChild<QComboBox*>() : nullptr;
    if (!combo && pickObj)
        combo = qobject_cast<QComboBox*>(pickObj->viewer());
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->count(), 3);
    EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("New Template..."));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    const int32_t first = edit->newT->template_;
    EXPECT_GT(first, 0) << "a new invoice starts on the standard template";
    // The built-in template of the company's invoice style.
    EXPECT_EQ(combo->currentText(), doc->formwrightServer()->templateNameForRecNum(
                                        TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, false)));

    // Nothing typed yet: Next stays, History is refused with the invoice's warning.
    EXPECT_EQ(InvoiceProc(form, kFMObjCommand, nullptr, 54, 0, 0, 0), 0);
    click(647);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(textOf(alerts.shown[0]), GetIndNSString(2000, 214));
    alerts.shown.clear();

    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    chooseTax(QStringLiteral("State Tax"));
    failShownAlerts();

    // Another template, chosen as a user picks it.
    int other = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) != QStringLiteral("(-") && i != combo->currentIndex() &&
            combo->itemText(i) != QStringLiteral("New Template...")) {
            other = i;
            break;
        }
    }
    ASSERT_GE(other, 0) << "a second template to choose";
    combo->setFocus();
    combo->setCurrentIndex(other);
    combo->activated(other);
    turn();
    const int32_t chosen = edit->newT->template_;
    EXPECT_NE(chosen, first);
    clickSave();
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT f.ZRECNUM FROM ZMASTERS m, ZFORMTEMPLATE f WHERE m.ZTEMPLATEMO = f.Z_PK;")),
              QString::number(chosen));

    // The window starts a new invoice; Previous goes back to the recorded one.
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    click(55);
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->recMode, 1);
    EXPECT_EQ(edit->newT->template_, chosen);
    EXPECT_EQ(combo->currentText().isEmpty(), false);

    // The window's Next arrow steps past the last invoice to a new one, on the template saved last.
    auto* next = w->widget()->findChild<QAbstractButton*>(QStringLiteral("nextTransaction"));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    turn();
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->recMode, 0);
    EXPECT_EQ(edit->newT->template_, chosen);
    failShownAlerts();
}

namespace {
// A menu item as the menus pass it for validation.
struct MenuItem : TFValidatedItem {
    explicit MenuItem(int t) : t_(t) {}
    int tag() const override { return t_; }
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& text) override { title = text; }
    int t_;
    QString title;
};
bool enabled(FormWinType* form, TEditType& edit, MenuItem& item) {
    return InvoiceValidateMenuItem(form, edit, FormMenuItem{item.tag(), &item});
}
} // namespace

// A new sales receipt has no history either: its own warning.
TEST_F(SalesWindowTest, TheHistoryOfANewSalesReceipt) {
    kindShown = TransKind::SalesReceipt;
    ASSERT_TRUE(open(135, TransKind::SalesReceipt));
    click(647);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(textOf(alerts.shown[0]), GetIndNSString(2000, 167));
    alerts.shown.clear();
}

// A credit memo with nothing open still gives a refund check, for 0.00, to its customer.
TEST_F(SalesWindowTest, ARefundCheckFromACreditMemo) {
    ASSERT_GT(addAccount("Checking", 0), 0);
    kindShown = TransKind::CreditMemo;
    TransWindowController* w = open(169, TransKind::CreditMemo);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Harbour Cafe"));
    TEditType* memo = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(memo && memo->newT);
    const int16_t receivables = memo->newT->targs[0].accnt;
    click(655);
    TransWindowController* check = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(check);
    TEditType* edit = check->model().edit().get();
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->view, 3);
    EXPECT_TRUE(edit->newT->isRefund);
    EXPECT_EQ(edit->newT->targs[0].name, customer);
    EXPECT_TRUE(IsZero(edit->newT->targs[0].amount));
    ASSERT_GE(edit->newT->lastTarg, 1);
    EXPECT_EQ(edit->newT->targs[1].accnt, receivables);
    failShownAlerts();
}

// The menus of a purchase order leave out what orders cannot do; mark as pending names the form.
TEST_F(SalesWindowTest, TheSalesFormsMenus) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit);
    MenuItem pending(kCmdMarkPending);
    EXPECT_TRUE(enabled(form, *edit, pending));
    EXPECT_EQ(pending.title, MenuItemNSString(223, QStringLiteral("Invoice"), QStringLiteral("Pending")));
    MenuItem print(kCmdPrintForm);
    EXPECT_EQ(enabled(form, *edit, print), InvoicePrintAvailable()) << "printing waits for the print view";
    MenuItem never(253);
    EXPECT_FALSE(enabled(form, *edit, never));

    // Marking pending: refused while a line is cleared, else pending and back to final.
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QString());
    ASSERT_GE(edit->newT->lastTarg, 1);
    edit->newT->targs[1].cleared = 1;
    alerts.shown.clear();
    EXPECT_EQ(InvoiceMenuCommand(form, *edit, kCmdMarkPending), 0);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_FALSE(edit->newT->targs[0].noPost);
    alerts.shown.clear();
    edit->newT->targs[1].cleared = 0;
    InvoiceMenuCommand(form, *edit, kCmdMarkPending);
    EXPECT_TRUE(edit->newT->targs[0].noPost);
    EXPECT_TRUE(enabled(form, *edit, pending));
    EXPECT_EQ(pending.title, MenuItemNSString(223, QStringLiteral("Invoice"), QStringLiteral("Final")));
    InvoiceMenuCommand(form, *edit, kCmdMarkPending);
    EXPECT_FALSE(edit->newT->targs[0].noPost);

    // The customer made not taxable: the tax goes and the total follows.
    chooseTax(QStringLiteral("State Tax"));
    EXPECT_EQ(edit->newT->targs[0].amount, money(5200));
    click(659);
    EXPECT_FALSE(edit->newT->nameTaxable);
    EXPECT_EQ(edit->newT->targs[0].amount, money(5000));
    click(659);
    EXPECT_EQ(edit->newT->targs[0].amount, money(5200));

    // Printing: a built-in template while the invoice style is not the custom one goes to the print
    // view, never to the style; a form that does not validate prints nothing.
    std::vector<std::string> printed;
    // The hooks the program installed come back afterwards.
    const SalesFormHooks installed = salesFormHooks();
    salesFormHooks().printWithoutStyle = [&](FormWinType*, TEditType&, int destination) {
        printed.push_back("view " + std::to_string(destination));
        return true;
    };
    salesFormHooks().stylePrint = [&](FormWinType*, TEditType&, int32_t) -> std::optional<FormWord> {
        printed.push_back("style");
        return 1;
    };
    salesFormHooks().emailMessage = [](FormWinType*, int16_t) { return true; };
    PrefGetPref()->setInvType(2);
    chooseTax(QStringLiteral("State Tax"));
    alerts.shown.clear();
    const int32_t standard = edit->newT->template_;
    edit->newT->template_ = 1; // an older built-in template
    EXPECT_EQ(InvoiceMenuCommand(form, *edit, kCmdPrintForm), 1);
    PrefGetPref()->setInvType(3);
    EXPECT_EQ(InvoiceMenuCommand(form, *edit, kCmdPrintForm), 1);
    edit->newT->template_ = standard; // from 16 on the style always prints
    PrefGetPref()->setInvType(2);
    EXPECT_EQ(InvoiceMenuCommand(form, *edit, kCmdEmailForm), 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"view 0", "style", "style"}));
    salesFormHooks() = installed;
    failShownAlerts();

    kindShown = TransKind::PurchaseOrder;
    PrefGetPref()->setInventory(true);
    ASSERT_TRUE(open(260, TransKind::PurchaseOrder));
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit);
    for (int tag : {142, 216, 910}) {
        MenuItem item(tag);
        EXPECT_FALSE(enabled(form, *edit, item)) << tag;
    }
}

// Pictures: an invoice with a group and tax, and a purchase order.
TEST_F(SalesWindowTest, ScreenshotOfAnInvoiceWithAGroupAndTax) {
    const int16_t kit = addGroup("Brand Kit", {{design, 1}, {prints, 20}});
    ASSERT_GT(kit, 0);
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("2"), QString());
    typeLine(1, QStringLiteral("Brand Kit"), QString(), QString());
    chooseTax(QStringLiteral("State Tax"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->lastTarg, 5) << "the group's line, two members and its closing line";
    EXPECT_EQ(edit->newT->targs[0].amount, money(20800)) << "100.00 + 100.00 + 4 % tax";
    w->widget()->resize(1040, 720);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/invoice-window.png"), true));
}

TEST_F(SalesWindowTest, ScreenshotOfTheTemplateListOpen) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    w->widget()->resize(1040, 720);
    turn();
    FormObj* pickObj = FormWinGetObj(form, kTemplatePickObj);
    auto* combo = pickObj ? pickObj->viewer()->findChild<QComboBox*>() : nullptr;
    if (!combo && pickObj)
        combo = qobject_cast<QComboBox*>(pickObj->viewer());
    ASSERT_NE(combo, nullptr);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    // The built-in template of the company's invoice style.
    EXPECT_EQ(combo->currentText(), doc->formwrightServer()->templateNameForRecNum(
                                        TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, false)));
    combo->showPopup();
    turn();
    QWidget* popup = combo->view() ? combo->view()->window() : nullptr;
    EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {popup},
                                            dir + QStringLiteral("/invoice-template-list.png"), true));
    combo->hidePopup();
    turn();
}

TEST_F(SalesWindowTest, ScreenshotOfAPurchaseOrder) {
    PrefGetPref()->setInventory(true);
    kindShown = TransKind::PurchaseOrder;
    lastHeaderField = 603;
    TransWindowController* w = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Paper Mill"));
    typeLine(0, QStringLiteral("Paper"), QStringLiteral("100"), QStringLiteral("1.20"));
    w->widget()->resize(1040, 720);
    turn();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                            dir + QStringLiteral("/purchase-order-window.png"), true));
}

// The invoice opens in its stored style: the grid's columns in the style's order and titles, a header
// field the style turns off hidden; widening the window keeps the header row's widths, right-aligned on
// the grid's new edge one point apart, and moves the number and date blocks with the edge.
TEST_F(SalesWindowTest, ScreenshotOfAStyledInvoiceOrderedAndWidened) {
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kQuantity).order = 1;
    style.field(StyleField::kItem).order = 2;
    style.field(StyleField::kDescription).order = 3;
    style.field(StyleField::kQuantity).title = QStringLiteral("Hours");
    style.field(StyleField::kShipDate).screen = 0;
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    PeloraTable* g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GetFieldIndex(g, InvoiceColumn::kQuantity), 0);
    EXPECT_EQ(GetFieldIndex(g, InvoiceColumn::kItem), 1);
    EXPECT_EQ(GetFieldIndex(g, InvoiceColumn::kMemo), 2);
    EXPECT_EQ(g->fields()[0].identifier, QStringLiteral("Hours"));
    EXPECT_EQ(g->fields()[1].identifier, QStringLiteral("Item"));
    EXPECT_TRUE(FormWinGetObj(form, 634)->isHidden()) << "the ship date is off in the style";
    EXPECT_TRUE(FormWinGetObj(form, 678)->isHidden()) << "the due date is off by default";

    // The line is typed in the style's order and calculated as ever.
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT && edit->formStyle);
    EXPECT_EQ(edit->newT->targs[1].amount, money(-15000));

    FormMgr* fm = FormWinGetMgr(form);
    w->widget()->resize(1040, 720);
    turn();
    const QRectF gridBefore = FormMgrGetObjRect(fm, kInvoiceGridID);
    const QRectF fobBefore = FormMgrGetObjRect(fm, 637);
    const QRectF viaBefore = FormMgrGetObjRect(fm, 635);
    const QRectF dateBefore = FormMgrGetObjRect(fm, 610);
    w->widget()->resize(1700, 720);
    turn();
    const QRectF gridAfter = FormMgrGetObjRect(fm, kInvoiceGridID);
    const double dx = gridAfter.width() - gridBefore.width();
    ASSERT_GT(dx, 0);
    const QRectF fob = FormMgrGetObjRect(fm, 637);
    const QRectF via = FormMgrGetObjRect(fm, 635);
    EXPECT_EQ(fob.right(), gridAfter.right());
    EXPECT_EQ(fob.width(), fobBefore.width());
    EXPECT_EQ(via.width(), viaBefore.width());
    EXPECT_EQ(via.right(), fob.left() - 1);
    EXPECT_EQ(FormMgrGetObjRect(fm, 670).left(), fob.left()) << "the label follows its field";
    EXPECT_EQ(FormMgrGetObjRect(fm, 610).left(), dateBefore.left() + dx);

    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {},
                                            dir + QStringLiteral("/styled-invoice-window.png"), true));
}

// With the custom style preference File > Print goes through the print view (a counting run, then the
// page) to a PDF the panel saves: on the built-in template the template lays the page out and the style
// gives the values; on no template the style lays the page out itself from its print layout. The PDF's
// text shows the header fields, the lines, the customer message and the total; the to-print mark is
// cleared each time. E-mail hands the same PDF to the mail program and clears the to-e-mail mark.
TEST_F(SalesWindowTest, ScreenshotOfAStyledInvoicePrintedThroughThePrintView) {
    PrefGetPref()->setInvType(3);
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kQuantity).order = 1;
    style.field(StyleField::kItem).order = 2;
    style.field(StyleField::kDescription).order = 3;
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    Memo thanks;
    thanks.name = QStringLiteral("Thank you for your business.");
    const int16_t message = write(EdListTypeToList(kMemosListID), thanks);
    ASSERT_GT(message, 0);

    TransWindowController* window = open(132, TransKind::Invoice);
    ASSERT_TRUE(window);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    chooseTax(QStringLiteral("State Tax"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT && edit->formStyle);
    ASSERT_GE(edit->newT->template_, kFirstStyledTemplate);
    edit->newT->dunningMemo = message;
    edit->newT->targs[0].document = QStringLiteral("1042");

    const auto printed = [&](const QString& name) {
        testsupport::PdfPanel panel;
        panel.path = folder.filePath(name);
        panel.answer = PrintDisposition::Spooled; // printed to a printer
        SetPrintPanel(&panel);
        edit->newT->targs[0].toPrint = true;
        EXPECT_TRUE(DoMenuCommand(kCmdPrintForm, nullptr));
        turn();
        SetPrintPanel(nullptr);
        EXPECT_EQ(panel.runs, 1);
        EXPECT_FALSE(edit->newT->targs[0].toPrint) << "printed: the mark is cleared";
        // Printing records the invoice first: the tax item differs from the customer's (kept with the
        // customer?), and a recorded invoice changed since asks to be saved.
        alerts.shown.removeIf([](const AlertRequest& a) {
            return a.message == QStringLiteral("Name information changed") ||
                   a.message == QStringLiteral("Save changes");
        });
        failShownAlerts();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const auto expectShown = [](const QString& text, std::initializer_list<const char*> shown) {
        for (const char* s : shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    };
    expectShown(printed(QStringLiteral("template.pdf")),
                {"Harbour Cafe", "1 Quay Street", "1042", "Design work", "150.00", "156.00", "Total",
                 "Thank you for your business."});

    edit->newT->template_ = 0;
    const QString own = printed(QStringLiteral("own-layout.pdf"));
    expectShown(own,
                {"Bill To", "Harbour Cafe", "1 Quay Street", "Invoice #", "1042", "Quantity", "Description",
                 "Design work", "150.00", "Thank you for your business.", "Total", "156.00"});
    const qsizetype total = own.indexOf(QStringLiteral("156.00"));
    EXPECT_LT(own.indexOf(QStringLiteral("Design work")), total) << "the total stands under the lines";

    // E-mail: the same form as a PDF handed to the mail program; the to-e-mail mark is cleared.
    QStringList handed;
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        handed << pdf;
        return true;
    });
    edit->newT->targs[0].toEmail = true;
    // The message window comes first: Cancel sends nothing, Send hands the PDF on.
    bool send = false, messageShown = false;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<EditEmailMessageDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        messageShown = true;
        answer.stop();
        if (send)
            QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        else
            d->reject();
    });
    answer.start();
    DoMenuCommand(kCmdEmailForm, nullptr);
    turn();
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(handed.isEmpty()) << "cancelled in the message window";
    EXPECT_TRUE(edit->newT->targs[0].toEmail);
    send = true;
    messageShown = false;
    window->widget()->activateWindow();
    turn();
    answer.start();
    EXPECT_TRUE(DoMenuCommand(kCmdEmailForm, nullptr));
    turn();
    EXPECT_TRUE(messageShown);
    PrintEngineView::SetMailHandOff({});
    ASSERT_EQ(handed.size(), 1);
    EXPECT_FALSE(edit->newT->targs[0].toEmail);
    QProcess mailed;
    mailed.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), handed[0], QStringLiteral("-")});
    ASSERT_TRUE(mailed.waitForFinished(10000));
    expectShown(QString::fromUtf8(mailed.readAllStandardOutput()), {"Harbour Cafe", "Design work", "156.00"});
    alerts.shown.clear();

    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                           QStringLiteral("-singlefile"), folder.filePath(QStringLiteral("own-layout.pdf")),
                           dir + QStringLiteral("/styled-invoice-print")}),
        0);
}

// A template of the company's own decides how its invoices print, never what the window shows: chosen in
// the template list, the window and the stored style keep the column order and titles the user set.
TEST_F(SalesWindowTest, ChoosingAUserTemplateKeepsTheStoredScreenStyle) {
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kQuantity).order = 1;
    style.field(StyleField::kItem).order = 2;
    style.field(StyleField::kDescription).order = 3;
    style.field(StyleField::kQuantity).title = QStringLiteral("Hours");
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TFFormwrightServer* server = doc->formwrightServer();
    ASSERT_NE(server, nullptr);
    const int32_t builtIn = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, false);
    // The user's copy of the built-in template, set up for A4 paper, as the designer keeps it.
    QVariantMap designed = ReadPropertyList(server->retrieveFormObjects(builtIn).toUtf8()).toMap();
    ASSERT_FALSE(designed.isEmpty());
    {
        const auto ref = [](int i) { return QVariantMap{{QStringLiteral("CF$UID"), i}}; };
        const QVariantList objects{
            QStringLiteral("$null"),
            QVariantMap{{QStringLiteral("NSAttributes"), ref(2)}, {QStringLiteral("$class"), ref(7)}},
            QVariantMap{{QStringLiteral("NS.keys"), QVariantList{ref(3), ref(4)}},
                        {QStringLiteral("NS.objects"), QVariantList{ref(5), ref(6)}},
                        {QStringLiteral("$class"), ref(8)}},
            QStringLiteral("NSPaperName"),
            QStringLiteral("NSOrientation"),
            QStringLiteral("iso-a4"),
            0,
            QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSPrintInfo")}},
            QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSDictionary")}}};
        designed.insert(QStringLiteral("PrintSetupInfo"),
                        WritePropertyList(QVariantMap{
                            {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                            {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), ref(1)}}},
                            {QStringLiteral("$objects"), objects}}));
    }
    const int32_t mine =
        server->saveFormObjects(QStringLiteral("Harbour Invoice"), 1, WritePropertyList(designed));
    ASSERT_GE(mine, kFirstUserTemplate);

    TransWindowController* window = open(132, TransKind::Invoice);
    ASSERT_TRUE(window);
    EXPECT_EQ(GetFieldIndex(grid(), InvoiceColumn::kQuantity), 0) << "the built-in template keeps the order";
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    chooseTax(QStringLiteral("State Tax"));
    chooseTemplate(QStringLiteral("Harbour Invoice"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT && edit->formStyle);
    ASSERT_EQ(edit->newT->template_, mine);
    EXPECT_EQ(GetFieldIndex(grid(), InvoiceColumn::kQuantity), 0) << "the user's order";
    EXPECT_LT(GetFieldIndex(grid(), InvoiceColumn::kItem), GetFieldIndex(grid(), InvoiceColumn::kMemo));
    const int16_t rec = CustomStyleFind(style.m_GetStyleName());
    ASSERT_GT(rec, 0);
    const CustomStyle* stored = gpCustomStyleList()->GetElement(rec);
    EXPECT_EQ(stored->qtyTitle, QStringLiteral("Hours")) << "the stored style keeps the user's title";
    EXPECT_EQ(stored->qtyOrder, 1);
    failShownAlerts();

    // Printed, the template lays the page out on its own paper.
    edit->newT->targs[0].document = QStringLiteral("1077");
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("user-template.pdf"));
    SetPrintPanel(&panel);
    edit->newT->targs[0].toPrint = true;
    EXPECT_TRUE(DoMenuCommand(kCmdPrintForm, nullptr));
    turn();
    SetPrintPanel(nullptr);
    ASSERT_EQ(panel.runs, 1);
    EXPECT_TRUE(edit->newT->targs[0].toPrint) << "saved as a PDF, not printed: the mark stays";
    alerts.shown.removeIf([](const AlertRequest& a) {
        return a.message == QStringLiteral("Name information changed") ||
               a.message == QStringLiteral("Save changes");
    });
    failShownAlerts();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {panel.path});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("595 x 842")))
        << "A4, from the template";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printedText = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* shown : {"Harbour Cafe", "1077", "Design work", "150.00", "156.00"})
        EXPECT_TRUE(printedText.contains(QString::fromUtf8(shown))) << shown << "\n"
                                                                    << printedText.toStdString();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                     QStringLiteral("-singlefile"), panel.path,
                                     dir + QStringLiteral("/user-template-print")}),
                  0);
    }
    window->widget()->close();
    turn();
}

// An invoice template made in the designer's model (printed fields, a table of four columns, a logo and a
// group), stored through the company's template operations, then chosen on an invoice and printed: the
// PDF holds the labels, the invoice's values under them, the item line in the table and the logo.
TEST_F(SalesWindowTest, AnInvoicePrintsOnATemplateMadeInTheDesigner) {
    using namespace designer;
    TFFormwrightServer* server = doc->formwrightServer();
    ASSERT_NE(server, nullptr);
    SKTDrawDocument page(kInvoice);
    for (int32_t n : {1, 3, 5, 91, 93, 75})
        page.fieldWithNumber(n)->setPrint(true);
    for (int32_t n : {42, 44, 60, 70})
        page.fieldWithNumber(n)->setPrint(true);
    // Laid out as a user would: the header fields apart, the table below them.
    // The company's e-mail and web site and the customer message print each under its own number.
    const std::pair<int32_t, QPointF> places[] = {{1, {26, 40}},    {3, {140, 40}},   {5, {26, 100}},
                                                  {91, {300, 100}}, {93, {300, 150}}, {75, {26, 640}}};
    for (const auto& [number, at] : places)
        for (const GraphicPtr& g : page.graphics())
            if (g->fieldNumber() == number)
                g->moveBy(at - g->bounds().topLeft());
    page.getTheTable()->moveBy(QPointF(0, 100));
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(20, 110, 40));
    auto picture = std::make_shared<SKTImage>();
    picture->setImage(DesignerImage::FromImage(logo));
    picture->setBounds(QRectF(430, 30, 120, 60));
    page.insertGraphic(picture, 0);
    auto box = std::make_shared<SKTRectangle>(), rule = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(26, 560, 300, 40));
    rule->setBounds(QRectF(26, 620, 560, 4));
    page.insertGraphic(box, 0);
    page.insertGraphic(rule, 0);
    page.insertGraphic(std::make_shared<Group>(std::vector<GraphicPtr>{box, rule}), 0);
    const QByteArray text = page.documentDataForSaving();
    ASSERT_FALSE(text.isEmpty());
    const int32_t mine = server->saveFormObjects(QStringLiteral("Designed Invoice"), 1, text);
    ASSERT_GE(mine, kFirstUserTemplate);

    PrefsCurrentConnection()->setPreferencesValue(QStringLiteral("emailAddress"),
                                                  QStringLiteral("desk@harbour.test"));
    PrefsCurrentConnection()->setPreferencesValue(QStringLiteral("companyWebSite"),
                                                  QStringLiteral("harbour.test"));
    Memo thanks;
    thanks.name = QStringLiteral("Thank you for your business.");
    const int16_t message = write(EdListTypeToList(kMemosListID), thanks);
    ASSERT_GT(message, 0);

    TransWindowController* window = open(132, TransKind::Invoice);
    ASSERT_TRUE(window);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("3"), QStringLiteral("50.00"));
    chooseTax(QStringLiteral("State Tax"));
    chooseTemplate(QStringLiteral("Designed Invoice"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    ASSERT_EQ(edit->newT->template_, mine);
    edit->newT->dunningMemo = message;
    edit->newT->targs[0].document = QStringLiteral("2044");
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("designed-template.pdf"));
    SetPrintPanel(&panel);
    edit->newT->targs[0].toPrint = true;
    EXPECT_TRUE(DoMenuCommand(kCmdPrintForm, nullptr));
    turn();
    SetPrintPanel(nullptr);
    ASSERT_EQ(panel.runs, 1);
    alerts.shown.removeIf([](const AlertRequest& a) {
        return a.message == QStringLiteral("Name information changed") ||
               a.message == QStringLiteral("Save changes");
    });
    failShownAlerts();
    QProcess pdfText;
    pdfText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(pdfText.waitForFinished(10000));
    const QString printed = QString::fromUtf8(pdfText.readAllStandardOutput());
    for (const char* shown : {"Date", "Invoice #", "Bill To", "Item", "Description", "Quantity", "Amount",
                              "Harbour Cafe", "2044", "Design", "150.00", "E-mail", "desk@harbour.test",
                              "Web Site", "harbour.test", "Customer Message", "Thank you for your business."})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    // The logo where it was placed: the page at 72 dots an inch has its green at (490, 60).
    QTemporaryDir pictures;
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                 QStringLiteral("-singlefile"), panel.path, pictures.filePath("page")}),
              0);
    const QImage rendered(pictures.filePath("page.png"));
    ASSERT_FALSE(rendered.isNull());
    const QColor at = rendered.pixelColor(490, 60);
    EXPECT_GT(at.green(), at.red() + 40) << at.name().toStdString();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        rendered.save(dir + QStringLiteral("/designed-template-print.png"));
    }
    window->widget()->close();
    turn();
}

// Three header fields in a row narrower than they are: each gives up an equal share, none starts left of
// the grid; a shown column without a title is headed "Other" with its column.
TEST_F(SalesWindowTest, AStyledHeaderRowNarrowsEvenlyAndBlankColumnsAreOther) {
    InvoiceStyle style;
    style.m_GetDefaults();
    for (int f : {StyleField::kShipDate, StyleField::kVia, StyleField::kFOB})
        style.field(f).screen = 0;
    style.field(StyleField::kOther1).screen = 1;
    style.field(StyleField::kOther1).order = 6;
    style.field(StyleField::kOther1).title = QStringLiteral("  ");
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    w->widget()->resize(1040, 720);
    turn();
    PeloraTable* g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->fields()[size_t(GetFieldIndex(g, 9))].identifier, QStringLiteral("Other 9"));
    EXPECT_TRUE(TableColumnIsVisible(g, 9));

    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->formStyle);
    FormMgr* fm = FormWinGetMgr(form);
    // P.O. number 100, terms 110 and rep 60 wide, a point apart: 30 points more than the grid.
    FormObj* gridObj = FormWinGetObj(form, kInvoiceGridID);
    ASSERT_NE(gridObj, nullptr);
    const QRectF gridRect(gridObj->rect().topLeft(), QSizeF(243, gridObj->rect().height()));
    gridObj->setPosition(gridRect);
    edit->formStyle->m_Resize(form, 0, 0, true);
    const QRectF left = FormMgrGetObjRect(fm, 628), middle = FormMgrGetObjRect(fm, 630),
                 right = FormMgrGetObjRect(fm, 632);
    EXPECT_EQ(right.right(), gridRect.left() + 243);
    EXPECT_EQ(right.width(), 50);
    EXPECT_EQ(middle.width(), 100);
    EXPECT_EQ(middle.right(), right.left() - 1);
    EXPECT_EQ(left.width(), 90);
    EXPECT_GE(left.left(), gridRect.left());
}

// A customer custom field the invoice's style shows: typed on the form and kept permanently, recording
// stores it with the customer (read back with sqlite3).
TEST_F(SalesWindowTest, RecordingCopiesACustomFieldTheStyleShowsIntoTheCustomer) {
    NamesEdList* names = gpNameList();
    ASSERT_NE(names, nullptr);
    names->customFields()[4].label = QStringLiteral("Region");
    names->customFields()[4].customers = 1;
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kFirstHeaderCustom).screen = 1;
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    typeField(603, QStringLiteral("Harbour Cafe"));
    ASSERT_FALSE(FormWinGetObj(form, 682)->isHidden()) << "the style shows the customer's region";
    typeField(682, QStringLiteral("North"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QString());
    chooseTax(QStringLiteral("State Tax"));
    alerts.shown.clear();
    alerts.answer(1); // the name's information kept permanently
    clickSave();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZCUSTOMFIELD4 FROM ZNAMES WHERE ZNAME = 'Harbour Cafe';")),
              QStringLiteral("North"));
}

// An item custom field the invoice's style shows: choosing the item in the grid copies its value into the
// line, which the invoice stores (read back with sqlite3).
TEST_F(SalesWindowTest, ChoosingAnItemCopiesTheCustomFieldTheStyleShows) {
    EdListView* items = gpItemList()->View(0);
    ASSERT_NE(items, nullptr);
    items->customFields[0] = 2; // the grid's first custom column shows the items' third field
    Item mug;
    mug.name = QStringLiteral("Mug");
    mug.type = kItemTypeService;
    mug.salesPrice = RecordAmounts::make(money(800));
    mug.postAccnt = income;
    mug.custFieldData[2] = QStringLiteral("Blue");
    ASSERT_GT(write(gpItemList(), mug), 0);
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kFirstItemCustom).screen = 1;
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Mug"), QStringLiteral("2"), QString());
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT && edit->newT->lastTarg >= 1);
    EXPECT_EQ(edit->newT->targs[1].custFieldData[2], QStringLiteral("Blue"));
    chooseTax(QStringLiteral("State Tax"));
    alerts.shown.clear();
    clickSave();
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZCUSTFIELDDATA2 FROM ZTARGS WHERE ZMEMO = 'Mug work' OR "
                                    "ZCUSTFIELDDATA2 IS NOT NULL AND ZCUSTFIELDDATA2 <> '';")),
              QStringLiteral("Blue"));
}

// In the item edit window's custom-field definitions, unticking a field the invoice's style shows: the
// program warns (616) and the field stays in use, in the window and in the items list's slots.
TEST_F(SalesWindowTest, AnItemCustomFieldTheInvoiceStyleShowsStaysInUse) {
    ASSERT_TRUE(CustomDictInitMod(doc->connection()));
    ASSERT_TRUE(CustomDictChangeLabel(doc->connection(), kItemsListID, QStringLiteral("Color"), 0));
    EdListView* v = gpItemList()->View(0);
    v->customFields.fill(-1);
    v->customFields[0] = 0;
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kFirstItemCustom).screen = 1;
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));

    FormWinType* item = EdListDoEdit(gpItemList(), 0, design, 0, nullptr, nullptr, false);
    ASSERT_NE(item, nullptr);
    const auto topModal = [&](const std::vector<FormWinType*>& known) -> FormWinType* {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
            if (f && f != item && FormWinIsModal(f) &&
                std::find(known.begin(), known.end(), f) == known.end())
                return f;
        }
        return nullptr;
    };
    const auto press = [](FormWinType* f, int16_t id) {
        auto* b = qobject_cast<QAbstractButton*>(FormWinGetObj(f, id)->viewer());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    };
    FormWinType* values = nullptr;
    FormWinType* define = nullptr;
    bool ticked = false, keptTicked = false;
    qsizetype warnings = 0;
    int step = 0, waits = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (++waits > 1500) {
            driver.stop();
            ADD_FAILURE() << "stuck at step " << step;
            return;
        }
        if (step == 0 && (values = topModal({}))) {
            step = 1;
            // The definition window runs a loop of its own, started from a timer of its own.
            QTimer::singleShot(0, [&] { press(values, 14701); });
        } else if (step == 1 && (define = topModal({values}))) {
            auto* use = qobject_cast<QAbstractButton*>(FormWinGetObj(define, 14731)->viewer());
            ticked = use && use->isChecked();
            const qsizetype before = alerts.shown.size();
            press(define, 14731);
            QCoreApplication::processEvents();
            warnings = alerts.shown.size() - before;
            keptTicked = use && use->isChecked();
            step = 2;
            press(define, kOKButtonID);
        } else if (step == 2 && topModal({values}) == nullptr) {
            driver.stop();
            press(values, kOKButtonID);
        }
    });
    driver.start();
    FormObj* customButton = FormWinGetObj(item, kItemFormCustomFields);
    ASSERT_NE(customButton, nullptr);
    auto* button = qobject_cast<QAbstractButton*>(customButton->viewer());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    driver.stop();
    EXPECT_TRUE(ticked) << "the field is in use";
    ASSERT_EQ(warnings, 1);
    EXPECT_EQ(textOf(alerts.shown.back()), GetIndNSString(2000, 616));
    EXPECT_TRUE(keptTicked);
    EXPECT_EQ(v->customFields[0], 0) << "the slot still shows the field";
    alerts.shown.clear();
    FormWinAbort(item);
    turn();
    CustomDictTermMod();
}

// A new purchase order in its default style: no P.O. number, terms, rep, ship via or project, no Close
// button or received and closed columns, and the grid up where the header row was.
TEST_F(SalesWindowTest, ScreenshotOfAPurchaseOrderInItsDefaultStyle) {
    PrefGetPref()->setInventory(true);
    kindShown = TransKind::PurchaseOrder;
    lastHeaderField = 603;
    TransWindowController* w = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form);
    for (int16_t id : {652, 630, 654, 678, 656})
        EXPECT_TRUE(!FormWinValidObjID(form, id) || FormWinGetObj(form, id)->isHidden()) << id;
    PeloraTable* g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(TableColumnIsVisible(g, 12));
    EXPECT_FALSE(TableColumnIsVisible(g, 16));
    FormMgr* fm = FormWinGetMgr(form);
    EXPECT_EQ(FormMgrGetObjRect(fm, kInvoiceGridID).top(), 232) << "the top of the header row's labels";
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->formStyle);
    EXPECT_EQ(edit->formStyle->mStyleType, 3);
    const std::weak_ptr<FormStyle> style = edit->formStyle;
    typeField(603, QStringLiteral("Paper Mill"));
    typeLine(0, QStringLiteral("Paper"), QStringLiteral("100"), QStringLiteral("1.20"));
    w->widget()->resize(1040, 720);
    turn();
    // Printed in the style: the line as stored (the order's quantities are not negated).
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("order.pdf"));
    SetPrintPanel(&panel);
    EXPECT_TRUE(DoMenuCommand(kCmdPrintForm, nullptr));
    turn();
    SetPrintPanel(nullptr);
    EXPECT_EQ(panel.runs, 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* shown : {"Purchase Order", "Paper work", "100", "1.20", "120.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("-120.00")));
    alerts.shown.clear();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(
            w->widget(), {}, dir + QStringLiteral("/styled-purchase-order-window.png"), true));
    }
    w->widget()->close();
    turn();
    EXPECT_TRUE(style.expired()) << "the style goes with its form";
}

} // namespace

namespace {

// The open invoice follows the program's notices: the preferences (sales tax turned on fills the tax from
// the customer; classes show the class field), and templates added, changed or deleted of its own form
// type (others' leave it alone).
TEST_F(SalesWindowTest, TheInvoiceFollowsPreferenceAndTemplateNotices) {
    Name books(0);
    books.name = QStringLiteral("Quay Books");
    books.taxable = true;
    books.taxItem = stateTax;
    ASSERT_GT(write(gpNameList(), books), 0);
    PrefGetPref()->setSalesTaxEnabled(false);
    PrefGetPref()->setUseClasses(false);
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Quay Books"));
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->taxItem, 0);
    // A colour chosen in the colour panel colours the receivables account.
    const QColor teal(0, 128, 128);
    InvoiceProc(form, kFWColorChosen, nullptr, 0, reinterpret_cast<FormWord>(&teal), 0, 0);
    const RGBColor stored = AccntGetColor(*edit->connection, edit->newT->targs[0].accnt);
    EXPECT_EQ(RGBColorOf(teal).red, stored.red);
    EXPECT_EQ(RGBColorOf(teal).green, stored.green);
    EXPECT_EQ(RGBColorOf(teal).blue, stored.blue);
    EXPECT_TRUE(FormWinGetObj(form, 659)->isHidden());
    EXPECT_TRUE(FormWinGetObj(form, 607)->isHidden());

    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setUseClasses(true);
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_EQ(edit->newT->taxItem, stateTax) << "the customer's tax item";
    EXPECT_TRUE(edit->newT->nameTaxable);
    EXPECT_FALSE(FormWinGetObj(form, 659)->isHidden());
    for (int16_t id : {606, 607})
        EXPECT_FALSE(FormWinGetObj(form, id)->isHidden()) << id;

    const int32_t standard = edit->newT->template_;
    ASSERT_GT(standard, 0);
    struct Case {
        QStringView notice;
        int32_t templateRecNum;
        int formType;
        int32_t expected;
    };
    const Case cases[] = {
        {NOTIFY_LAYOUTADDED, 4321, 4, standard},   // a credit memo's template
        {NOTIFY_LAYOUTADDED, 4321, 1, 4321},       // an invoice template added becomes the form's
        {NOTIFY_LAYOUTDELETED, 4999, 1, 4321},     // another one deleted
        {NOTIFY_LAYOUTDELETED, 4321, 1, standard}, // the form's own deleted: the standard one
        {NOTIFY_LAYOUTCHANGED, 4322, 1, 4322},     // a changed invoice template is applied
        {NOTIFY_LAYOUTCHANGED, 4323, 3, 4322},     // a sales receipt's
    };
    for (const Case& c : cases) {
        NotifyAll(true, c.notice, NoticeValue(kNotificationSourceLocal), c.templateRecNum, c.formType);
        turn();
        EXPECT_EQ(edit->newT->template_, c.expected)
            << c.notice.toString().toStdString() << " " << c.templateRecNum << " " << c.formType;
    }
    failShownAlerts();
}

// A new invoice starts on the template the last invoice was saved with, while the company has it; a
// remembered template that is gone gives the standard one.
TEST_F(SalesWindowTest, ANewInvoiceStartsOnTheTemplateSavedLast) {
    const int32_t standard = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, false);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFMostRecentlyUsedInvoiceTemplate"),
                                                   98765);
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->template_, standard);

    FormObj* pickObj = FormWinGetObj(form, kTemplatePickObj);
    auto* combo = pickObj ? pickObj->viewer()->findChild<QComboBox*>() : nullptr;
    if (!combo && pickObj)
        combo = qobject_cast<QComboBox*>(pickObj->viewer());
    ASSERT_NE(combo, nullptr);
    typeField(603, QStringLiteral("Harbour Cafe"));
    typeLine(0, QStringLiteral("Design"), QStringLiteral("1"), QString());
    chooseTax(QStringLiteral("State Tax"));
    int other = -1;
    for (int i = 0; i < combo->count() && other < 0; ++i)
        if (combo->itemText(i) != QStringLiteral("(-") && i != combo->currentIndex() &&
            combo->itemText(i) != QStringLiteral("New Template..."))
            other = i;
    ASSERT_GE(other, 0);
    combo->setFocus();
    combo->setCurrentIndex(other);
    combo->activated(other);
    turn();
    const int32_t chosen = edit->newT->template_;
    ASSERT_NE(chosen, standard);
    alerts.shown.clear();
    clickSave();
    alerts.shown.clear();
    EXPECT_EQ(UserDefaults::standardUserDefaults()
                  .objectForKey(QStringLiteral("TFMostRecentlyUsedInvoiceTemplate"))
                  .toInt(),
              chosen);
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->recMode, 0) << "the window went on to a new invoice";
    EXPECT_EQ(edit->newT->template_, chosen);
}

// A sales rep who has left the company is only warned of when chosen; a current one is not.
TEST_F(SalesWindowTest, ChoosingAReleasedRepWarns) {
    Name left(kNameEmployee);
    left.name = QStringLiteral("Dana Reed");
    left.initials = QStringLiteral("DR");
    const int16_t dana = write(gpNameList(), left);
    Name staying(kNameEmployee);
    staying.name = QStringLiteral("Kim Park");
    staying.initials = QStringLiteral("KP");
    const int16_t kim = write(gpNameList(), staying);
    ASSERT_TRUE(dana > 0 && kim > 0);
    TFPEmpType released;
    released.releaseDate = DateAdd(GetSystemDate(), -1);
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &released, dana));
    TFPEmpType current;
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &current, kim));
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeField(603, QStringLiteral("Harbour Cafe"));
    alerts.shown.clear();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);

    typeField(632, QStringLiteral("KP"));
    EXPECT_EQ(edit->newT->rep, kim);
    failShownAlerts();
    typeField(632, QStringLiteral("DR"));
    EXPECT_EQ(edit->newT->rep, dana);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(textOf(alerts.shown[0]).contains(QStringLiteral("Dana Reed")))
        << textOf(alerts.shown[0]).toStdString();
    alerts.shown.clear();
}

// The time-and-costs button of invoices and sales receipts (job tracking is always on): enabled once the
// time and costs are there to show.
TEST_F(SalesWindowTest, TheTimeAndCostsButtonWaitsForTimeAndCosts) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(FormWinValidObjID(form, 648));
    ASSERT_TRUE(salesFormHooks().hasUnbilledExpenses) << "the jobs area answers for time and costs";
    EXPECT_TRUE(buttonEnabled(648));
    const auto answer = salesFormHooks().hasUnbilledExpenses;
    salesFormHooks().hasUnbilledExpenses = nullptr;
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_FALSE(buttonEnabled(648)) << "without an answer the button waits";
    salesFormHooks().hasUnbilledExpenses = answer;
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_TRUE(buttonEnabled(648));
}

// Receiving payments for a recorded invoice opens the payment window for its customer with the invoice's
// row chosen in the invoices grid.
TEST_F(SalesWindowTest, PaymentsForAnInvoiceOpenOnItsCustomerAndRow) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    recordAnInvoiceAndGoBack();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->recMode == 1);
    // The window's Receive Payments button, enabled while the invoice has a balance due.
    auto* invoiceWindow = dynamic_cast<centers::SalesTransWindow*>(w);
    ASSERT_TRUE(invoiceWindow && invoiceWindow->paymentsButton());
    ASSERT_TRUE(invoiceWindow->paymentsButton()->isEnabled());
    QTest::mouseClick(invoiceWindow->paymentsButton(), Qt::LeftButton);
    turn();
    TransWindowController* payments = TransWindowController::windowOfKind(doc, TransKind::Payment);
    ASSERT_TRUE(payments);
    centers::PaymentFormAccess* access = centers::PaymentFormAccessOf(payments->formWin());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(TEditFormToTEdit(payments->formWin()), payments->model().edit().get());
    EXPECT_EQ(access->name(), customer);
    const std::vector<uint32_t> open = access->openInvoices();
    ASSERT_EQ(open.size(), 1u);
    auto* invoices = dynamic_cast<FOTable*>(FormWinGetObj(payments->formWin(), 5613));
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(invoices->peloraTable()->textRow, 0) << "the invoice's row is chosen";
    payments->widget()->close();
    turn();
    alerts.shown.clear();
}

// A recorded invoice opened again, changed and saved: the store holds the one invoice with the change, and
// the form goes on (its own change notice does not throw it off).
TEST_F(SalesWindowTest, ARecordedInvoiceChangedAndSavedAgain) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    recordAnInvoiceAndGoBack();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->recMode == 1);
    typeField(628, QStringLiteral("PO-7"));
    clickSave();
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")), QStringLiteral("1"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZREFDOC FROM ZMASTERS;")), QStringLiteral("PO-7"));
    expectBalancedMasters();
    ASSERT_TRUE(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    EXPECT_TRUE(FormWinGetRefCon(form));
}

} // namespace
