// The 1099 window and the 1096 contact dialog after the program's start-up, over a 1099 summary and
// printers that stand in for the reports' and printing's: the vendors listed for last year, a mark
// toggled after sorting, the texts, Print 1099s with a long address line answered No, the contact dialog's
// required street, its stored settings and its Cancel.

#include "../../support/ProgramCompany.h"

#include "lists/EdListDocument.h"
#include "lists/EdListWrite.h"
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

class TwoVendors : public Report1099Figures {
public:
    explicit TwoVendors(std::vector<int16_t> vendors) : vendors_(std::move(vendors)) {}
    int vendorsToPrint() const override { return int(vendors_.size()); }
    // Only the first category counts the vendor's amount.
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int n, int16_t category) const override {
        const bool first = category == Ensure1099Manager()->m_GetCategory(0)->id;
        return std::pair{vendors_.at(size_t(n)), DollarType(first ? uint32_t(700 * (n + 1)) : 0, 0, true)};
    }

private:
    std::vector<int16_t> vendors_;
};

class Print1099WindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        saved = *PrefGetPref();
        for (const char* name : {"Zephyr Consulting", "Alder Legal"}) {
            Name n(1);
            n.type = 1;
            n.name = QString::fromLatin1(name);
            std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
            c->beginTransaction();
            vendors.push_back(int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n)));
            ASSERT_TRUE(c->endTransaction(true));
        }
        turn();
        Report1099MakerHook() = [this](DateType from, DateType) {
            firstDates.push_back(from);
            return std::make_unique<TwoVendors>(vendors);
        };
        Printers1099Hooks().print1099s = [this](const Print1099Fancy&) { return ++printed1099 > 0; };
        Printers1099Hooks().print1096 = [this](const Print1099Fancy&) { return ++printed1096 > 0; };
    }
    void TearDown() override {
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
    const std::optional<QString> nameBefore = c->readSetting(QStringLiteral("companyName"));
    const std::optional<QString> ssnBefore = c->readSetting(QStringLiteral("cCompanyContactSSN"));
    PrefGetPref()->setLegalName(QStringLiteral("Acme Holdings LLC"));
    PrefGetPref()->setEmpID(QStringLiteral("12-3456789"));
    {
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

} // namespace
