// A company made through the interview with its own defaults meets the report preferences sheet at its
// first report: the sheet tells what the company has on, and saving it turns nothing on the user did not
// choose.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "app/document/CompanyFiles.h"
#include "reports/ui/ReportsPrefsSheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

namespace {

using namespace usertest;

class InterviewReportPrefsTest : public UserBooks {
protected:
    void TearDown() override {
        if (QDialog* sheet = ReportsPrefsSheet::openSheet())
            sheet->close();
        turn();
        TFCompanyFiles::setDocumentsFolder({});
        UserBooks::TearDown();
    }
};

// With sales tax on, as the interview's sales-tax step leaves it, and no inventory.
TEST_F(InterviewReportPrefsTest, TheSheetTellsWhatIsOnAndSavingTurnsNothingOn) {
    TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                            QStringLiteral("Acme Hardware")));
    showMain(1400, 900);
    Prefs& prefs = *PrefGetPref();
    ASSERT_FALSE(prefs.inventory());
    prefs.setSalesTaxEnabled(true);
    ASSERT_TRUE(DoMenuCommand(172, nullptr)); // Reports > Profit & Loss
    turn();
    QDialog* sheet = ReportsPrefsSheet::openSheet();
    ASSERT_TRUE(sheet);
    const auto text = [sheet](const char* name) {
        auto* label = sheet->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("taxInfoText"), QStringLiteral("Sales tax is ON"));
    EXPECT_EQ(text("inventoryInfoText"), QStringLiteral("Inventory and POs are OFF"));
    auto* box = sheet->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
    turn();
    EXPECT_FALSE(ReportsPrefsSheet::openSheet());
    EXPECT_FALSE(prefs.inventory());
    EXPECT_TRUE(prefs.salesTaxEnabled());
}

} // namespace
