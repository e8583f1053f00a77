// Vendors > Create Purchase Orders in a company made through the interview or without it: the order ships
// to the company, and its total is shown once.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/document/CompanyFiles.h"
#include "prefs/PrefGroups.h"

#include "support/Screenshot.h"

#include <QDir>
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
    // The Ship To block's lines as shown, top to bottom.
    QStringList shipToLines(TransWindowController* order) {
        QStringList lines;
        for (int16_t id = 622; id < 627; ++id) {
            QWidget* shown = view(order, id);
            QLineEdit* line = shown && shown->isVisible() ? lineOf(shown) : nullptr;
            lines << (line ? line->text() : QStringLiteral("(no line %1)").arg(id));
        }
        return lines;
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

// The address typed in the interview follows the company's name in a new order's Ship To.
TEST_F(PurchaseOrderFormTest, ANewOrderShipsToTheAddressGivenInTheInterview) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview(
        [this] { program.delegate().newCompany(); }, QStringLiteral("Acme Hardware"),
        {QStringLiteral("12 Main Street"), QStringLiteral("Burlington, VT 05401")}));
    doc = TFCompanyFileDoc::currentCompanyDoc();
    TransWindowController* order = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOrderAfterPreferences(order));
    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(testsupport::SaveScreenshot(order->widget()->window(), {},
                                                shots + QStringLiteral("/purchase-order-ship-to.png"), true));
    }
    EXPECT_EQ(shipToLines(order).mid(0, 3).join(u'|').toStdString(),
              "Acme Hardware|12 Main Street|Burlington, VT 05401");
    alerts.shown.clear();
}

} // namespace
