// Vendors > Create Purchase Orders in a company made through the interview or without it: the order ships
// to the company, and its total is shown once.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/document/CompanyFiles.h"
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
    // Inventory turned on and the report preferences confirmed (both write the preferences), then Create
    // Purchase Orders.
    void openOrderAfterPreferences(TransWindowController*& order) {
        PrefGetPref()->setInventory(true);
        ASSERT_TRUE(PrefsWriteAll(0));
        ASSERT_TRUE(testsupport::ConfirmReportPreferences());
        order = open(260, TransKind::PurchaseOrder);
        ASSERT_TRUE(order);
    }
    QString shipToFirstLine(TransWindowController* order) {
        QWidget* shipTo = view(order, 622);
        QLineEdit* first = shipTo && shipTo->isVisible() ? lineOf(shipTo) : nullptr;
        return first ? first->text() : QStringLiteral("(no Ship To)");
    }
};

// A company made without the interview (the save panel's file, named after it) ships under its name too.
// Both keep it through later writes of the preferences (the report preferences' sheet confirmed).
TEST_F(PurchaseOrderFormTest, ACompanyMadeWithoutTheInterviewShipsUnderItsName) {
    ASSERT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme"));
    TransWindowController* order = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOrderAfterPreferences(order));
    EXPECT_EQ(shipToFirstLine(order), QStringLiteral("Acme"));
    alerts.shown.clear();
}

TEST_F(PurchaseOrderFormTest, ANewOrderShipsToTheCompanyAndShowsItsTotalOnce) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                            QStringLiteral("Acme Hardware")));
    doc = TFCompanyFileDoc::currentCompanyDoc();
    TransWindowController* order = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOrderAfterPreferences(order));
    EXPECT_EQ(shipToFirstLine(order), QStringLiteral("Acme Hardware"));
    QStringList totals;
    for (QLabel* label : order->widget()->findChildren<QLabel*>())
        if (label->isVisibleTo(order->widget()) && label->text().trimmed() == QStringLiteral("Total"))
            totals << label->objectName();
    EXPECT_EQ(totals.size(), 1) << totals.join(QStringLiteral(", ")).toStdString();
    alerts.shown.clear();
}

} // namespace
