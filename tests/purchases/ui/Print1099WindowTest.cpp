// The 1099 window and the 1096 contact dialog after the program's start-up, over a 1099 summary and
// printers that stand in for the reports' and printing's: the vendors listed for last year, a mark
// toggled after sorting, the texts, Print 1099s with a long address line answered No, the contact dialog's
// required street, its stored settings and its Cancel.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "app/document/FeatureLocks.h"
#include "core/base/DateType.h"
#include "printing/PrintRunner.h"
#include "purchases/T1099.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "purchases/ui/Print1099Window.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using programtest::turn;

// Answers for the vendors it is given, by position: vendor n has 700 × (n + 1) in the first
// category and zero in the others, so two vendors give 700.00 and 1,400.00. The counts and totals
// expected below follow from the order of this list alone.
class TwoVendors : public Report1099Figures {
public:
    explicit TwoVendors(std::vector<int16_t> vendors) : vendors_(std::move(vendors)) {}
    int vendorsToPrint() const override { return int(vendors_.size()); }
    // Only the first category counts the vendor's amount.
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int n, int16_t category) const override {
        const bool first = category == Ensure1099Manager()->m_GetCategory(0)->id;
        // Vendor 1 in category 0 gives 1,400.00 positive; in another category the same vendor
        // gives 0. at() throws for a position past the list instead of reading outside it.
        return std::pair{vendors_.at(size_t(n)), DollarType(first ? uint32_t(700 * (n + 1)) : 0, 0, true)};
    }

private:
    std::vector<int16_t> vendors_;
};

// Puts two vendors into the company and swaps the 1099 summary and both print actions for counting
// ones. The hooks are global and capture this fixture, so what SetUp installs TearDown has to take
// out again.
class Print1099WindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only; without this check
        // the set-up would go on with no company to write to.
        if (HasFatalFailure())
            return;
        saved = *PrefGetPref();
        for (const char* name : {"Zephyr Consulting", "Alder Legal"}) {
            Name n(1);
            n.type = 1;
            n.name = QString::fromLatin1(name);
            std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
            c->beginTransaction();
            // Zero as the entry's number makes a new entry, and the number it gets is kept. The
            // list follows the order of writing, Zephyr at 0 and Alder at 1, not the alphabet, and
            // the sorting step below relies on that difference.
            vendors.push_back(int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n)));
            ASSERT_TRUE(c->endTransaction(true));
        }
        turn();
        // A new summary is handed out on each call with its own copy of the vendor numbers, so its
        // life is independent of the fixture's list.
        Report1099MakerHook() = [this](DateType from, DateType) {
            firstDates.push_back(from);
            return std::make_unique<TwoVendors>(vendors);
        };
        // The count goes up before it is compared, so the answer is true from the first call on:
        // the window hears of a successful print, and the test reads from the counter whether
        // printing was reached.
        Printers1099Hooks().print1099s = [this](const Print1099Fancy&) { return ++printed1099 > 0; };
        Printers1099Hooks().print1096 = [this](const Print1099Fancy&) { return ++printed1096 > 0; };
    }
    void TearDown() override {
        // Both hooks go before the base's tear-down, since their functions point into this
        // fixture. The preferences then get back the values copied in SetUp, which undoes the
        // address line, legal name and employer number set by the test.
        Report1099MakerHook() = nullptr;
        Printers1099Hooks() = {};
        *PrefGetPref() = saved;
        ProgramCompanyBase::TearDown();
    }

    Prefs saved;
    std::vector<int16_t> vendors;
    std::vector<DateType> firstDates;
    int printed1099 = 0, printed1096 = 0;
};

// Follows one window from the menu through sorting, unticking, a declined 1099 print and the 1096
// dialog. The alerts are cleared after the print, so that the dialog's check counts from zero.
TEST_F(Print1099WindowTest, VendorsAreChosenAndTheFilerDataChecked) {
    InstallPrint1099Window();
    ASSERT_TRUE(DoMenuCommand(312, nullptr));
    turn();
    Print1099Window* w = Print1099Window::openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select 1099s/1096 to Print"));
    EXPECT_EQ(w->dateRange()->currentText(), QStringLiteral("Last Calendar Year"));
    ASSERT_EQ(w->table()->rowCount(), 2);
    EXPECT_EQ(w->countText()->text(), QStringLiteral("2 vendors selected"));
    EXPECT_EQ(w->totalText()->text(), QStringLiteral("Total for selected vendors: 2,100.00"));

    // Sorted by name, the first row is Alder; unticking it leaves Zephyr alone.
    QTest::mouseClick(w->table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w->table()->horizontalHeader()->sectionViewportPosition(1) + 10, 5));
    turn();
    ASSERT_EQ(w->table()->item(0, 1)->text(), QStringLiteral("Alder Legal"));
    // Row 0 now shows Alder, the second vendor in the summary, so the tick has to reach record 1
    // and not record 0. The total drops from 2,100.00 by 1,400.00 to 700.00, and both texts change
    // to the singular.
    w->table()->item(0, 0)->setCheckState(Qt::Unchecked);
    turn();
    EXPECT_EQ(w->countText()->text(), QStringLiteral("1 vendor selected"));
    EXPECT_EQ(w->totalText()->text(), QStringLiteral("Total for selected vendor: 700.00"));
    EXPECT_FALSE(w->selection().record().vendors[1].selected);
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
        const QString folder = QString::fromLocal8Bit(qgetenv("TF_SCREENSHOT_DIR"));
        QDir().mkpath(folder);
        w->repaint();
        turn();
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w, {}, folder + QStringLiteral("/print_1099_window.png"), true));
    }

    // A 40-character address line asks first; No prints nothing.
    PrefGetPref()->setAddrLine(0, QString(40, QLatin1Char('a')));
    // The answer is set before the click because the alert comes up while the click is being
    // handled.
    alerts.answer(2);
    QTest::mouseClick(w->print1099sButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(printed1099, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    alerts.shown.clear();

    // The 1096 dialog: the company's legal name and employer number are shown, disabled, and not stored;
    // an empty street is named and focused; Cancel prints nothing.
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    ASSERT_TRUE(c);
    // Both settings are read before the dialog opens and compared with the same reads afterwards,
    // so the check holds whether the new company had a value there or none.
    const std::optional<QString> nameBefore = c->readSetting(QStringLiteral("companyName"));
    const std::optional<QString> ssnBefore = c->readSetting(QStringLiteral("cCompanyContactSSN"));
    PrefGetPref()->setLegalName(QStringLiteral("Acme Holdings LLC"));
    PrefGetPref()->setEmpID(QStringLiteral("12-3456789"));
    {
        // The block ends this dialog's life before the print button is tried, so the search for a
        // visible contact dialog further down finds the one that the button opens.
        Contact1096Dialog contact(w);
        contact.show();
        turn();
        EXPECT_EQ(contact.field(Contact1096Field::CompanyName)->text(), QStringLiteral("Acme Holdings LLC"));
        EXPECT_FALSE(contact.field(Contact1096Field::CompanyName)->isEnabled());
        EXPECT_FALSE(contact.field(Contact1096Field::TaxId)->isEnabled());
        contact.field(Contact1096Field::City)->setText(QStringLiteral("Springfield"));
        contact.field(Contact1096Field::State)->setText(QStringLiteral("IL"));
        contact.field(Contact1096Field::Zip)->setText(QStringLiteral("62701"));
        contact.okAction();
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                            : alerts.shown[0].informativeText,
                  QStringLiteral("Enter your company's street address."));
        EXPECT_EQ(contact.focusWidget(), contact.field(Contact1096Field::Street));
        contact.field(Contact1096Field::Street)->setText(QStringLiteral("1 Main Street"));
        contact.okAction();
        EXPECT_EQ(contact.result(), QDialog::Accepted);
    }
    Contact1096 stored = Load1096Contact();
    EXPECT_EQ(stored.street, QStringLiteral("1 Main Street"));
    EXPECT_EQ(stored.zip, QStringLiteral("62701"));
    EXPECT_EQ(c->readSetting(QStringLiteral("cCompanyContactSSN")), ssnBefore) << "the employer number";
    EXPECT_EQ(c->readSetting(QStringLiteral("companyName")), nameBefore);

    // Set before the click, because the click may not return until the dialog is closed: the timer
    // then fires inside the dialog's own event loop, finds it among the top-level windows and
    // rejects it.
    QTimer::singleShot(50, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Contact1096Dialog*>(top); d && d->isVisible())
                d->reject();
    });
    QTest::mouseClick(w->print1096Button(), Qt::LeftButton);
    turn();
    EXPECT_EQ(printed1096, 0) << "Cancel prints nothing";
    w->close();
    turn();
}

// The same window over the program's own 1099 summary and printers: a vendor paid over the rents
// threshold last year, File > Print Forms > 1099s/1096..., Print 1099s into a PDF.
class Print1099ProgramTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        rent = addAccount("Rent Expense", 12);
        ASSERT_TRUE(bank > 0 && rent > 0);
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Birch Properties");
        n.is1099Vendor = true;
        n.taxID = QStringLiteral("12-3456789");
        n.street1[0] = QStringLiteral("9 Elm Road");
        n.city[0] = QStringLiteral("Springfield");
        n.region[0] = QStringLiteral("IL");
        n.postalCode[0] = QStringLiteral("62701");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        vendor = int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n));
        ASSERT_GT(vendor, 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        T1099Manager* m = Ensure1099Manager();
        ASSERT_TRUE(m && m->m_ReadCategoryList(false));
        // The category is copied, given the rent account and put back at position 0, so payments
        // posted to that account count there.
        T1099Category rents = *m->m_GetCategory(0);
        rents.setAccounts({rent});
        m->m_SetCategory(rents, 0);
        PrefGetPref()->setTf1099Enabled(true);
        const DateType today = GetSystemDate();
        // 15 June of the year before today's, 1,200.00. The year is computed, so the payment falls
        // in the last calendar year whenever the test runs.
        pay(DateType(15, 6, today.GetYear() - 1), 120000);
        pay(today, 50000); // this year: not on last year's forms
        panel.path = dir.filePath(QStringLiteral("1099s.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        // The panel is a member of this fixture, so printing must let go of it before the fixture
        // is destroyed.
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    // Records a payment from the bank to the rent account, both lines naming the vendor. The
    // source line is negative and the rent line positive for the same amount, so the transaction
    // sums to zero: 120000 cents become 1200 and 0, as -1,200.00 and 1,200.00.
    void pay(DateType date, int64_t cents) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        t.targs[0].amount = DollarType(uint32_t(cents / 100), uint8_t(cents % 100), false);
        t.targs[0].name = vendor;
        t.targs[1].accnt = rent;
        t.targs[1].amount = DollarType(uint32_t(cents / 100), uint8_t(cents % 100), true);
        t.targs[1].name = vendor;
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }

    testsupport::PdfPanel panel;
    int16_t bank = 0, rent = 0, vendor = 0;
};

TEST_F(Print1099ProgramTest, TheMenuOpensTheWindowOverLastYearsSummaryAndPrintsTheForms) {
    EXPECT_EQ(MainMenuTitleForTag(312), QStringLiteral("1099s/1096\u2026"));
    ASSERT_TRUE(DoMenuCommand(312, nullptr));
    turn();
    QPointer<Print1099Window> w = Print1099Window::openWindow();
    ASSERT_TRUE(w) << "the start-up registers the window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
    ASSERT_EQ(w->table()->rowCount(), 1);
    EXPECT_EQ(w->table()->item(0, 1)->text(), QStringLiteral("Birch Properties"));
    EXPECT_EQ(w->table()->item(0, 4)->text(), QStringLiteral("1,200.00"));
    EXPECT_EQ(w->countText()->text(), QStringLiteral("1 vendor selected"));

    // The payer as the forms need it.
    PrefGetPref()->setAddrLine(0, QStringLiteral("Tallyfold Test Co"));
    PrefGetPref()->setAddrLine(1, QStringLiteral("1 Main Street"));
    PrefGetPref()->setAddrLine(2, QStringLiteral("Springfield, IL 62701"));
    PrefGetPref()->setEmpID(QStringLiteral("98-7654321"));
    QTest::mouseClick(w->print1099sButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(panel.runs, 1);
    ASSERT_TRUE(PdfIsSound(panel.path));
    const std::vector<PdfWord> words = PdfWords(panel.path);
    EXPECT_TRUE(FindWord(words, QStringLiteral("Birch")));
    // The amount is accepted with or without the thousands separator. A figure of 1,700.00 would
    // be last year's 1,200.00 plus this year's 500.00.
    EXPECT_TRUE(FindWord(words, QStringLiteral("1200.00")) || FindWord(words, QStringLiteral("1,200.00")));
    EXPECT_FALSE(FindWord(words, QStringLiteral("1700.00")) || FindWord(words, QStringLiteral("1,700.00")));
    // Left open: the company closes under it and frees its hidden summary first.
}

} // namespace
