// Vendors > Create Purchase Orders in a company made through the interview: the order ships to the
// company, and its total is shown once.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/CompanyFiles.h"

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

TEST_F(PurchaseOrderFormTest, ANewOrderShipsToTheCompanyAndShowsItsTotalOnce) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                            QStringLiteral("Acme Hardware")));
    doc = TFCompanyFileDoc::currentCompanyDoc();
    PrefGetPref()->setInventory(true);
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
