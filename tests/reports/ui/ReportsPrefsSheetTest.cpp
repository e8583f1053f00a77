// The sheet that asks a new company for the fiscal and tax year starts and the report basis before its
// first report: on the report center as it opens, on a report the center displays, and never again once
// saved. Saving makes the report again with its dates and filters.

#include "reports/ui/ReportsPrefsSheet.h"
#include "kit/CompanyWindowArea.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/engine/PrefsChecker.h"
#include "reports/engine/ReportDef.h"
#include "reports/ui/ReportCenterWindow.h"
#include "support/ConfirmedReportPrefs.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/txlist/TCrit.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;

class ReportsPrefsSheetTest : public programtest::ProgramCompany {
protected:
    void TearDown() override {
        if (QDialog* sheet = ReportsPrefsSheet::openSheet())
            sheet->close();
        turn();
        ProgramCompany::TearDown();
    }
    // Reports > Report Center, as the menu runs it.
    ReportCenterWindowController* openCenter() {
        EXPECT_TRUE(MenuCommandHandlers::shared().run(QStringLiteral("reportCenter:"), 0));
        turn();
        return ReportCenterWindowController::openCenter();
    }
    static std::vector<QWidget*> reportWindows() {
        std::vector<QWidget*> out;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                out.push_back(w);
        return out;
    }
    static void press(QDialog* sheet, QDialogButtonBox::StandardButton which) {
        auto* box = sheet->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(which), Qt::LeftButton);
        turn();
    }
    static void choose(QDialog* sheet, const char* combo, int index) {
        auto* c = sheet->findChild<QComboBox*>(QString::fromLatin1(combo));
        ASSERT_NE(c, nullptr) << combo;
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }
    static int flag(const char* name) {
        return PrefsCurrentConnection()->preferencesValue(QString::fromLatin1(name)).toInt();
    }
};

TEST_F(ReportsPrefsSheetTest, ACompanyWithItsPreferencesConfirmedIsNeverAsked) {
    ReportCenterWindowController* c = openCenter();
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(reportWindows().size(), 1u);
    EXPECT_EQ(ReportsPrefsSheet::openSheet(), nullptr);
    EXPECT_FALSE(PrefsChecker::sharedChecker().sheetIsOpen());
}

TEST_F(ReportsPrefsSheetTest, TheCenterAsksAgainAfterACancelAndTheCompanyTypeSwitchesTaxAndInventory) {
    ASSERT_TRUE(testsupport::ConfirmReportPreferences(false)); // as the new-company interview leaves them
    Prefs& prefs = *PrefGetPref();
    prefs.setSalesTaxEnabled(true);
    prefs.setInventory(true);
    ReportCenterWindowController* c = openCenter();
    ASSERT_NE(c, nullptr);
    QDialog* sheet = ReportsPrefsSheet::openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), c->widget());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(testsupport::SaveScreenshot(c->widget(), {sheet},
                                                shots + QStringLiteral("/report-prefs-sheet.png")));
    }

    // Row 0 is a company without sales tax and inventory; any other row turns both on.
    choose(sheet, "companyType", 0);
    EXPECT_FALSE(prefs.salesTaxEnabled());
    EXPECT_FALSE(prefs.inventory());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("taxInfoText"))->text(),
              QStringLiteral("Sales tax is OFF"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("inventoryInfoText"))->text(),
              QStringLiteral("Inventory and POs are OFF"));
    choose(sheet, "companyType", 1);
    EXPECT_TRUE(prefs.salesTaxEnabled());
    EXPECT_TRUE(prefs.inventory());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("taxInfoText"))->text(),
              QStringLiteral("Sales tax is ON"));

    press(sheet, QDialogButtonBox::Cancel);
    EXPECT_EQ(ReportsPrefsSheet::openSheet(), nullptr);
    EXPECT_EQ(flag("firstFiscalMonthWasSet"), 0);
    // A second request while nothing is confirmed asks again.
    c->close();
    turn();
    c = openCenter();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(ReportsPrefsSheet::openSheet(), nullptr);
    EXPECT_EQ(ReportsPrefsSheet::openSheet()->parentWidget(), c->widget());
    // Closing the window under the sheet is no answer either.
    c->close();
    turn();
    EXPECT_EQ(ReportsPrefsSheet::openSheet(), nullptr);
    EXPECT_FALSE(PrefsChecker::sharedChecker().sheetIsOpen());
    failShown();
}

TEST_F(ReportsPrefsSheetTest, TheCentersReportAsksAndIsMadeAgainWithItsDatesAndFiltersOnSave) {
    ASSERT_TRUE(testsupport::ConfirmReportPreferences(false));
    ReportCenterWindowController* c = openCenter();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(ReportsPrefsSheet::openSheet(), nullptr);
    press(ReportsPrefsSheet::openSheet(), QDialogButtonBox::Cancel);

    // The profit and loss of last month, displayed from the center.
    ASSERT_EQ(c->selectedObject()->descID(), QStringLiteral("DESC_PNL_STD"));
    const int lastMonth = c->dateChoice()->findData(int(kDTCritLastMonth));
    ASSERT_GE(lastMonth, 0);
    c->dateChoice()->setCurrentIndex(lastMonth);
    Q_EMIT c->dateChoice()->activated(lastMonth);
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(reportWindows().size(), 1u);
    QPointer<QWidget> first = reportWindows().front();
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(first));
    ASSERT_NE(report, nullptr);
    QDialog* sheet = ReportsPrefsSheet::openSheet();
    ASSERT_NE(sheet, nullptr) << "the report asks as its window opens";
    EXPECT_EQ(sheet->parentWidget(), first.data());
    EXPECT_EQ(PrefsChecker::sharedChecker().report(), report);
    // A filter the user set meanwhile travels to the new report.
    report->critEdit->agingDays = 45;
    const DateCritType dates = report->dateCrit;
    EXPECT_EQ(dates.code, kDTCritLastMonth);

    choose(sheet, "fiscalYearStart", 3);
    choose(sheet, "taxYearStart", 6);
    QTest::mouseClick(sheet->findChild<QRadioButton*>(QStringLiteral("cashBasis")), Qt::LeftButton);
    press(sheet, QDialogButtonBox::Save);
    EXPECT_EQ(ReportsPrefsSheet::openSheet(), nullptr);
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 4);
    EXPECT_EQ(PrefGetPref()->taxBegin(), 7);
    EXPECT_TRUE(PrefGetPref()->cashBasis());
    for (const char* name : {"firstFiscalMonthWasSet", "firstTaxMonthWasSet", "reportsBasisWasSet"})
        EXPECT_EQ(flag(name), 1) << name;
    EXPECT_EQ(flag("salesTaxWasSet"), 0) << "the company type was not touched";

    // The report that asked is made again: same kind, dates and filters, in a new window.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_EQ(reportWindows().size(), 1u);
    auto* again = static_cast<ReportDefType*>(WinGetRefCon(reportWindows().front()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->reportDefType, 0);
    EXPECT_EQ(again->dateCrit.code, dates.code);
    EXPECT_EQ(again->dateCrit.from, dates.from);
    EXPECT_EQ(again->dateCrit.to, dates.to);
    EXPECT_EQ(again->critEdit->agingDays, 45);

    // Confirmed: neither the center nor another report asks again.
    QTest::mouseClick(c->displayButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(ReportsPrefsSheet::openSheet(), nullptr);
    failShown();
}

} // namespace
