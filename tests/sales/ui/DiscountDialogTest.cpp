// The discount dialog of a bill being paid, started in the program with a new company: a discount typed
// with its account lowers what is due and what is paid; its picture under the virtual display.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "controls/FOEditTypefill.h"
#include "purchases/PayDiscountForm.h"

#include <QDir>

namespace {

// Takes whole currency units with no hundredths, so money(-95) is a negative balance of 95.00. The
// sign goes to BalCreate on its own because the magnitude is unsigned.
BalType money(int units) {
    return BalCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(units < 0 ? -units : units), 0);
}

// Each test hands the dialog rows it owns and then reads the same rows back, so the rows are both
// input and result.
class DiscountDialogTest : public programtest::ProgramCompany {
protected:
    // The bill is owed, so its amounts are negative while a discount is positive: 5 against -100
    // leaves -95. The rows are built anew on each call, so changes made by one dialog run never
    // reach the next.
    std::vector<PayBillTable> bill() {
        PayBillTable r;
        r.view = 9;
        r.billNo = QStringLiteral("B-101");
        r.billAmt = money(-100);
        r.amtDue = money(-100);
        r.amtPaid = money(-100);
        r.discAmount = money(0);
        return {r};
    }
};

TEST_F(DiscountDialogTest, ADiscountTypedLowersWhatIsDueAndPaid) {
    const int16_t discounts = addAccount("Discounts Taken", 10);
    ASSERT_GT(discounts, 0);
    std::vector<PayBillTable> rows = bill();
    bool changed = false;
    // The first callable runs the dialog and the second works on its form. An ASSERT inside the
    // second returns from that lambda only, not from the test.
    ASSERT_TRUE(withModalForm([&] { changed = PayBillDiscountDialog(0, rows, nullptr); },
                              [&](FormWinType* form) {
                                  EXPECT_EQ(field(form, 6110)->text(), QStringLiteral("B-101"));
                                  auto* account = dynamic_cast<FOEditTypefill*>(FormWinGetObj(form, 6102));
                                  ASSERT_NE(account, nullptr);
                                  EXPECT_EQ(account->defaultView(), 11) << "the income accounts";
                                  type(form, 6101, QStringLiteral("5.00"));
                                  type(form, 6102, QStringLiteral("Discounts Taken"));
                                  click(form, 51);
                              }));
    // Button 51 accepted the entry, so both amounts move five towards zero, from -100 to -95, and
    // the discount itself is stored as positive 5.
    EXPECT_TRUE(changed);
    EXPECT_EQ(rows[0].amtDue, money(-95));
    EXPECT_EQ(rows[0].amtPaid, money(-95));
    EXPECT_EQ(rows[0].discAmount, money(5));
    EXPECT_EQ(rows[0].discAccnt, discounts);
    EXPECT_TRUE(rows[0].isDirty);
    failShown();

    // Cancelled: nothing changes.
    std::vector<PayBillTable> again = bill();
    // The flag is still true from the first run, so the false expected below has to come from this
    // call's own result.
    ASSERT_TRUE(withModalForm([&] { changed = PayBillDiscountDialog(0, again, nullptr); },
                              [&](FormWinType* form) {
                                  type(form, 6101, QStringLiteral("7.00"));
                                  click(form, 52);
                              }));
    EXPECT_FALSE(changed);
    EXPECT_EQ(again[0].amtDue, money(-100));
    alerts.shown.clear();
}

TEST_F(DiscountDialogTest, ADiscountLargerThanTheBillIsRefused) {
    std::vector<PayBillTable> rows = bill();
    ASSERT_TRUE(withModalForm([&] { PayBillDiscountDialog(0, rows, nullptr); },
                              [&](FormWinType* form) {
                                  type(form, 6101, QStringLiteral("150.00"));
                                  click(form, 51);
                                  // Checked while the form is still up: 150 exceeds the bill of
                                  // 100, so button 51 must raise an alert and leave the dialog
                                  // open for 52.
                                  EXPECT_FALSE(alerts.shown.empty()) << "too large";
                                  alerts.shown.clear();
                                  click(form, 52);
                              }));
    EXPECT_EQ(rows[0].amtDue, money(-100));
}

TEST_F(DiscountDialogTest, Screenshot) {
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The skip comes before any account or dialog is made, so a run without a picture folder does
    // no work here.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    addAccount("Discounts Taken", 10);
    std::vector<PayBillTable> rows = bill();
    ASSERT_TRUE(withModalForm([&] { PayBillDiscountDialog(0, rows, nullptr); },
                              [&](FormWinType* form) {
                                  type(form, 6101, QStringLiteral("2.00"));
                                  type(form, 6102, QStringLiteral("Discounts Taken"));
                                  auto* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                  ASSERT_NE(w, nullptr);
                                  EXPECT_TRUE(testsupport::SaveScreenshot(
                                      w, {}, dir + QStringLiteral("/discount-dialog.png"), true));
                                  // Leaves by the cancelling button once the picture is written,
                                  // which lets the dialog call return.
                                  click(form, 52);
                              }));
}

} // namespace
