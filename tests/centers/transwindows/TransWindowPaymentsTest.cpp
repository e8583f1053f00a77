// The receive-payment window's logic over a stand-in of the payment form, and the card-charge controls:
// when the box shows and the save button reads "Charge", a stored charge found by its record number as
// text, the memo and calendar state written into the form, and receiving payments for an invoice.

#include "../../transactions/TxnFixture.h"

#include "centers/transwindows/TransWindowPayments.h"

namespace {

using namespace centers;

// The payment form as the window reaches it.
class FakePaymentForm : public PaymentFormAccess {
public:
    int16_t name() const override { return name_; }
    void setName(int16_t c) override { name_ = c; }
    QString memo() const override { return memo_; }
    void setMemo(const QString& m) override { memo_ = m; }
    void setIsDirty(bool d) override { dirty = d; }
    bool addToICal() const override { return iCal; }
    void setAddToICal(bool on) override { iCal = on; }
    int16_t payMethod() const override { return 1; }
    bool isNew() const override { return recNum_ == 0; }
    uint32_t recNum() const override { return recNum_; }
    void setProcessCCOnSave(bool on) override { processCC = on; }
    std::vector<uint32_t> openInvoices() const override {
        return open.count(name_) ? open.at(name_) : std::vector<uint32_t>{};
    }
    void restartForName() override { ++restarts; }
    void selectInvoiceRow(int row) override { selected = row; }
    void setPayMethodEnabled(bool on) override { payMethodEnabled = on; }

    int16_t name_ = 0;
    QString memo_;
    uint32_t recNum_ = 0;
    bool dirty = false, iCal = false, processCC = false, payMethodEnabled = true;
    int restarts = 0;
    std::optional<int> selected;
    std::map<int16_t, std::vector<uint32_t>> open;
};

TEST(CardChargeControlsTest, ACardMethodShowsTheBoxAndChargeCashHidesItAndSave) {
    CardChargeControls c;
    c.update(true, true, true);
    EXPECT_TRUE(c.shown());
    EXPECT_EQ(c.saveButtonTitle(), QStringLiteral("Charge"));
    const int narrow = c.saveGroupWidth(400, 100);
    EXPECT_EQ(narrow, 288);
    // Shown again: the user's choice stays and the group does not narrow twice.
    c.setProcessCC(false);
    c.update(true, true, true);
    EXPECT_FALSE(c.processCC());
    EXPECT_EQ(c.saveGroupWidth(400, 100), narrow);
    c.update(true, true, false);
    EXPECT_FALSE(c.shown());
    EXPECT_EQ(c.saveButtonTitle(), QStringLiteral("Save"));
    EXPECT_EQ(c.saveGroupWidth(400, 100), 400);
    // A stored transaction never shows it; without the merchant service nothing changes.
    c.update(true, false, true);
    EXPECT_FALSE(c.shown());
    c.update(false, true, true);
    EXPECT_FALSE(c.shown());
}

TEST(PaymentWindowLogicTest, TheCardControlsOfAStoredPaymentKeepACardChargedMethod) {
    FakePaymentForm form;
    PaymentWindowLogic logic(&form);
    logic.updateMASControls(true, true, false, false);
    EXPECT_TRUE(logic.cardControls().shown());
    EXPECT_TRUE(form.processCC) << "mirrored into the form";
    form.recNum_ = 9;
    logic.updateMASControls(true, true, true, true);
    EXPECT_FALSE(logic.cardControls().shown());
    EXPECT_FALSE(form.payMethodEnabled) << "a charged payment keeps its method";
    logic.updateMASControls(true, false, true, false);
    EXPECT_TRUE(form.payMethodEnabled) << "a stored cash payment";
    PaymentWindowLogic none;
    none.updateMASControls(true, true, false, false);
    EXPECT_FALSE(none.cardControls().shown());
    EXPECT_FALSE(none.selectedObjectMemo());
}

TEST(PaymentWindowLogicTest, MemoAndCalendarStateGoIntoTheFormAndMarkItChanged) {
    FakePaymentForm form;
    PaymentWindowLogic logic(&form);
    logic.setSelectedObjectMemo(QStringLiteral("Paid at the counter"));
    EXPECT_EQ(form.memo_, QStringLiteral("Paid at the counter"));
    EXPECT_EQ(logic.selectedObjectMemo(), QStringLiteral("Paid at the counter"));
    EXPECT_TRUE(form.dirty);
    form.dirty = false;
    logic.setICalState(false);
    EXPECT_FALSE(form.dirty) << "no change";
    logic.setICalState(true);
    EXPECT_TRUE(form.dirty);
    // After a restart the calendar answers; in a shared company the state is kept.
    logic.initICalState(false, false);
    EXPECT_FALSE(logic.iCalState());
    form.iCal = true;
    logic.setICalState(true);
    logic.initICalState(true, false);
    EXPECT_TRUE(logic.iCalState());
    EXPECT_FALSE(GetIsAlreadyInCal(101, 5)) << "no calendar";
}

TEST(PaymentWindowLogicTest, PaymentsForAnInvoiceSelectItWhenItIsOpen) {
    FakePaymentForm form;
    form.open[4] = {31, 42, 57};
    EXPECT_EQ(PaymentsForInvoice(form, 4, 42), 1);
    EXPECT_EQ(form.name_, 4);
    EXPECT_EQ(form.restarts, 1);
    EXPECT_EQ(form.selected, 1);
    form.selected.reset();
    EXPECT_FALSE(PaymentsForInvoice(form, 4, 99)) << "an invoice not open";
    EXPECT_FALSE(form.selected);
}

class CardChargeStoreTest : public txntest::CompanyTest {};

TEST_F(CardChargeStoreTest, AStoredChargeIsFoundByItsRecordNumberAsText) {
    store::Context& c = *doc->managedObjectContext();
    c.insert(QStringLiteral("TFCCTransInfo"))->setValue(u"requestData", QStringLiteral("12"));
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(HasCardCharge(c, 12));
    EXPECT_FALSE(HasCardCharge(c, 13));
    EXPECT_FALSE(HasCardCharge(c, 0));
}

} // namespace
