// The transaction windows' side panel as a user sees it: it is the panel of the form's kind of name from
// the start (a vendor's on a bill, a customer's on an invoice), it shows the chosen name's figures on
// Receive Payments too, and a sales receipt, paid when it is made, owes nothing.

#include "UserBooks.h"

#include "centers/transwindows/TransWindowPanes.h"
#include "centers/transwindows/ui/TransDetailPanel.h"

#include <QLabel>
#include <QToolButton>

namespace {

using namespace usertest;

class SidePanelTest : public UserBooks {
protected:
    static QString shown(TransWindowController* w, const char* key) {
        centers::DetailPanelViewController* panel = w->detailPanelViewController();
        QLabel* label = panel ? panel->valueLabel(QString::fromLatin1(key)) : nullptr;
        return label ? label->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(key));
    }
    static QString panelKind(TransWindowController* w) {
        centers::DetailPanelViewController* panel = w->detailPanelViewController();
        return panel ? panel->nibName() : QString();
    }
};

TEST_F(SidePanelTest, ThePanelIsTheFormsKindOfNameBeforeANameIsChosen) {
    struct Case {
        int32_t command;
        TransKind kind;
        QString panel;
    };
    const Case cases[] = {
        {132, TransKind::Invoice, centers::kCustomerDetailPanel},
        {135, TransKind::SalesReceipt, centers::kCustomerDetailPanel},
        {133, TransKind::Payment, centers::kCustomerDetailPanel},
        {136, TransKind::Bill, centers::kVendorDetailPanel},
        {138, TransKind::Check, centers::kVendorDetailPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TransWindowController* w = open(c.command, c.kind);
        ASSERT_TRUE(w);
        EXPECT_EQ(panelKind(w), c.panel);
        closeBox(w);
        alerts.shown.clear();
    }
}

TEST_F(SidePanelTest, ReceivePaymentsShowsTheChosenCustomersFigures) {
    ASSERT_GT(addService(), 0);
    record(4, receivables, customer, {{income, customer, 0, -35600}});
    TransWindowController* w = open(133, TransKind::Payment);
    ASSERT_TRUE(w);
    typeInto(line(w, 5603), QStringLiteral("Greenway"));
    EXPECT_EQ(panelKind(w), centers::kCustomerDetailPanel);
    EXPECT_EQ(shown(w, "detailPathName"), QStringLiteral("Greenway Dental PC"));
    EXPECT_EQ(shown(w, "detailOpenBalance"), QStringLiteral("356.00"));
    closeBox(w);
}

// A sales receipt is paid when it is made: once saved it owes nothing.
TEST_F(SidePanelTest, ASavedSalesReceiptOwesNothing) {
    ASSERT_GT(addService(), 0);
    TransWindowController* w = open(135, TransKind::SalesReceipt);
    ASSERT_TRUE(w);
    typeInto(line(w, 603), QStringLiteral("Greenway"));
    PeloraTable* grid = table(w, 641);
    ASSERT_TRUE(grid);
    for (int i = 0; i < 30 && grid->textRow != 0; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        turn();
    }
    ASSERT_EQ(grid->textRow, 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Consulting"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    turn();
    clickButton(w, 54); // Save
    QTest::mouseClick(w->prevButton(), Qt::LeftButton);
    turn();
    // The receipt as it was saved, shown again.
    ASSERT_EQ(line(w, 603)->text(), QStringLiteral("Greenway Dental PC"));
    ASSERT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 5 AND ZAMOUNT = 150;")),
              QStringLiteral("1"));
    EXPECT_EQ(line(w, 645)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->formattedTransBalance(), QStringLiteral("Balance Due: 0.00"));
    failShown();
}

} // namespace
