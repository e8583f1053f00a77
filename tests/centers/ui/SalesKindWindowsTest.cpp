// The invoice and sales receipt windows around their sales forms, from the program's start-up and the
// menu commands: the flags bar writes the invoice's flags, and the sales receipt's card-charge box shows
// (Save reading "Charge") only for a new receipt whose payment method the merchant service takes, with a
// fake merchant service and the company's merchant preference on.

#include "../../support/ProgramCompany.h"

#include "centers/transwindows/ui/TransWindowSalesKinds.h"
#include "sales/salesforms/Merchant.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>

namespace {

using namespace centers;
using programtest::turn;

// Card payment method 2 goes through the service; any other does not.
class FakeMerchant : public MerchantServices {
public:
    bool masEnabled(int16_t payMeth) const override { return payMeth == 2; }
};

class SalesKindWindowsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        SetMerchant(&merchant);
    }
    void TearDown() override {
        SetMerchant(nullptr);
        ProgramCompanyBase::TearDown();
    }
    void setMerchantActive(bool on) {
        store::Context& ctx = *doc->managedObjectContext();
        auto found = ctx.fetch(store::FetchRequest(QStringLiteral("Preferences")));
        store::ObjectPtr prefs = found.empty() ? ctx.insert(QStringLiteral("Preferences")) : found.front();
        prefs->setValue(u"MASActive", on ? 1 : 0);
    }
    template <class W>
    W* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        auto* w = dynamic_cast<W*>(TransWindowController::windowOfKind(doc, kind));
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    static QString saveTitle(TransWindowController* w) { return FormWinGetObjTitle(w->formWin(), 54); }

    TFCompanyFileDoc* doc = nullptr;
    FakeMerchant merchant;
};

} // namespace

TEST_F(SalesKindWindowsTest, TheInvoicesFlagsBarWritesItsFlags) {
    auto* w = open<SalesTransWindow>(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->flagsControl());
    ASSERT_EQ(w->flagsControl()->buttons().size(), 4);
    TEditType& edit = *w->model().edit();
    const bool print = edit.newT->targs[0].toPrint;
    const bool taxable = edit.newT->nameTaxable;
    // A tax line whose print flag disagrees with the customer: only the taxable segment sets it again.
    edit.newT->taxTargs = std::make_unique<TaxTargBlock>();
    edit.newT->numTaxTargs = 1;
    (*edit.newT->taxTargs)[0].dontPrintTarg = !taxable;
    QTest::mouseClick(w->flagsControl()->button(0), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.newT->targs[0].toPrint, !print);
    ASSERT_TRUE(edit.newT->taxTargs);
    EXPECT_EQ((*edit.newT->taxTargs)[0].dontPrintTarg, !taxable) << "the print segment leaves the tax line";
    QTest::mouseClick(w->flagsControl()->button(3), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.newT->nameTaxable, !taxable);
    ASSERT_TRUE(edit.newT->taxTargs);
    EXPECT_EQ((*edit.newT->taxTargs)[0].dontPrintTarg, taxable) << "printed only for a taxable customer";
    // A new invoice has no stamp and nothing to receive.
    EXPECT_TRUE(w->statusStamp().isEmpty());
    EXPECT_FALSE(w->stampView()->isVisible());
    EXPECT_FALSE(w->isPaymentEnabled());
    ASSERT_TRUE(w->paymentsButton());
    EXPECT_FALSE(w->paymentsButton()->isEnabled());
}

TEST_F(SalesKindWindowsTest, TheCardBoxShowsForACardMethodAndSaveReadsCharge) {
    setMerchantActive(true);
    auto* w = open<SalesReceiptWindowController>(135, TransKind::SalesReceipt);
    ASSERT_TRUE(w);
    TEditType& edit = *w->model().edit();
    EXPECT_FALSE(w->chargeOnClose()->isVisible()) << "no method chosen";
    EXPECT_EQ(saveTitle(w), QStringLiteral("Save"));
    edit.newT->targs[0].payMeth = 2;
    w->updateMASControls();
    EXPECT_TRUE(w->chargeOnClose()->isVisible());
    EXPECT_TRUE(w->chargeOnClose()->isChecked());
    EXPECT_EQ(saveTitle(w), QStringLiteral("Charge"));
    // Unticked by the user: Save again, the box stays.
    w->chargeOnClose()->click();
    EXPECT_EQ(saveTitle(w), QStringLiteral("Save"));
    EXPECT_TRUE(w->chargeOnClose()->isVisible());
    edit.newT->targs[0].payMeth = 1;
    w->updateMASControls();
    EXPECT_FALSE(w->chargeOnClose()->isVisible());
    EXPECT_EQ(saveTitle(w), QStringLiteral("Save"));
}

TEST_F(SalesKindWindowsTest, WithoutTheMerchantServiceTheCardBoxNeverShows) {
    setMerchantActive(false);
    auto* w = open<SalesReceiptWindowController>(135, TransKind::SalesReceipt);
    ASSERT_TRUE(w);
    w->model().edit()->newT->targs[0].payMeth = 2;
    w->updateMASControls();
    EXPECT_FALSE(w->chargeOnClose()->isVisible());
    EXPECT_EQ(saveTitle(w), QStringLiteral("Save"));
}

TEST_F(SalesKindWindowsTest, HistoryOfANewInvoiceWarnsAndOpensNothing) {
    auto* w = open<SalesTransWindow>(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->historyButton());
    EXPECT_FALSE(w->historyButton()->isEnabled());
    EXPECT_FALSE(w->isHistoryEnabled());
    w->showHistory();
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("no history")) ||
                alerts.shown.front().informativeText.contains(QStringLiteral("no history")))
        << alerts.shown.front().message.toStdString();
    alerts.shown.clear();
}
