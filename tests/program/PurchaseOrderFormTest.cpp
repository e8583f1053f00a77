// Vendors > Create Purchase Orders in a company made through the interview or without it: the order ships
// to the company, and its total is shown once.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/CompanyFiles.h"
#include "prefs/PrefGroups.h"

#include <QLabel>

namespace {

using namespace usertest;

class PurchaseOrderFormTest : public UserBooks {
protected:
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder({});
        UserBooks::TearDown();
    }
};

// A company made without the interview (the save panel's file, named after it) ships under its name too.
// Both keep it through later writes of the preferences (the report preferences' sheet confirmed).
TEST_F(PurchaseOrderFormTest, ACompanyMadeWithoutTheInterviewShipsUnderItsName) {
    ASSERT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme"));
    PrefGetPref()->setInventory(true);
    ASSERT_TRUE(PrefsWriteAll(0));
    ASSERT_TRUE(testsupport::ConfirmReportPreferences());
    TransWindowController* order = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(order);
    QWidget* shipTo = view(order, 622);
    ASSERT_TRUE(shipTo && shipTo->isVisible());
    QLineEdit* first = lineOf(shipTo);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Acme"));
    alerts.shown.clear();
}

TEST_F(PurchaseOrderFormTest, ANewOrderShipsToTheCompanyAndShowsItsTotalOnce) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                            QStringLiteral("Acme Hardware")));
    doc = TFCompanyFileDoc::currentCompanyDoc();
    PrefGetPref()->setInventory(true);
    ASSERT_TRUE(PrefsWriteAll(0));
    ASSERT_TRUE(testsupport::ConfirmReportPreferences());
    TransWindowController* order = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(order);
    QWidget* shipTo = view(order, 622);
    ASSERT_TRUE(shipTo && shipTo->isVisible());
    QLineEdit* first = lineOf(shipTo);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Acme Hardware"));
    QStringList totals;
    for (QLabel* label : order->widget()->findChildren<QLabel*>())
        if (label->isVisibleTo(order->widget()) && label->text().trimmed() == QStringLiteral("Total"))
            totals << label->objectName();
    EXPECT_EQ(totals.size(), 1) << totals.join(QStringLiteral(", ")).toStdString();
    alerts.shown.clear();
}

} // namespace
