// A company made by the interview reports its equity as the samples do: a deposit to an income account and
// a check for the rent typed in the checking register, then Reports ▸ Balance Sheet shows the net income
// under the equity heading and the total of equity; no account of the file holds a balance of NaN.

#include "ProgramWalk.h"
#include "support/ProgramCompany.h"

#include "app/document/CompanyFiles.h"
#include "core/base/WindowGlue.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"

#include <map>

namespace {

using programtest::turn;

class InterviewBalanceSheetTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(walk::newCompanyByInterview([this] { program.delegate().newCompany(); },
                                                QStringLiteral("Harbor Design")));
        failShown();
    }
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder({});
        ProgramCompany::TearDown();
    }
    static TFWindowRef frontReport() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    // The rows of the open report by their labels, each with the texts of its amounts, top to bottom.
    static std::vector<std::pair<QString, QString>> reportRows(ReportDefType* report) {
        std::vector<std::pair<QString, QString>> out;
        const Report* r = static_cast<const Report*>(report->tree->view);
        if (!r || !r->strings())
            return out;
        for (int32_t row = 0; row < int32_t(r->rows.size()); ++row) {
            QStringList cells;
            for (int32_t col = 0; col < int32_t(r->cols.size()); ++col)
                if (r->cols[size_t(col)].shown && r->cols[size_t(col)].kind != kEntryHeading)
                    if (const QString text = FormatCellValue(r, row, col); !text.isEmpty())
                        cells << text;
            out.emplace_back(r->strings()->GetNSString(r->rows[size_t(row)].label).trimmed(),
                             cells.join(u' '));
        }
        return out;
    }
    static QString companyFileNow() { return TFCompanyFileDoc::currentCompanyDoc()->fileURL(); }

    // The books are dated in December 2026, whatever day the tests run on: the year is not closed.
    programtest::ClockFrom clock{programtest::booksYearNow()};
};

TEST_F(InterviewBalanceSheetTest, TheBalanceSheetShowsNetIncomeAndTotalEquity) {
    // Every account the interview made holds a balance, none "NaN".
    EXPECT_EQ(walk::sqlite(companyFileNow(), QStringLiteral("SELECT GROUP_CONCAT(ZNAME) FROM ZACCOUNTS WHERE "
                                                            "LOWER(CAST(ZENDINGBAL AS TEXT)) LIKE '%nan%';")),
              QString());

    centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
    ASSERT_TRUE(chart);
    const int16_t checking = walk::addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
    const int16_t sales =
        walk::addAccountByKeys(*chart, QStringLiteral("In"), QStringLiteral("Counter Sales"));
    ASSERT_TRUE(checking && sales);
    FormWinType* regWindow = walk::openRegister(*chart, checking);
    RegObj* reg = walk::gridOf(regWindow);
    ASSERT_TRUE(reg);
    walk::typeRegisterLine(reg, {QStringLiteral("12/15/2026"), QString(), QStringLiteral("2,500.00"), false,
                                 QStringLiteral("Counter")});
    walk::typeRegisterLine(reg, {QStringLiteral("12/16/2026"), QStringLiteral("101"),
                                 QStringLiteral("400.00"), true, QStringLiteral("Rent")});
    failShown();
    ASSERT_EQ(walk::unbalancedBooks(companyFileNow()), QString());

    // Reports ▸ Company & Financial ▸ Balance Sheet.
    QAction* command = walk::menuAction(main(), QStringLiteral("command177"));
    ASSERT_TRUE(command && command->isEnabled());
    command->trigger();
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    const auto rows = reportRows(report);
    QStringList shown;
    for (const auto& [label, amounts] : rows)
        shown << label + u'=' + amounts;
    const auto amountOf = [&rows](const QString& label) -> QString {
        for (const auto& [l, amounts] : rows)
            if (l == label)
                return amounts;
        return QStringLiteral("<none>");
    };
    const std::string all = shown.join(u'|').toStdString();
    EXPECT_EQ(amountOf(QStringLiteral("Equity")), QString()) << "a heading over its lines: " << all;
    EXPECT_EQ(amountOf(QStringLiteral("Net Income")), QStringLiteral("2,100.00")) << all;
    EXPECT_EQ(amountOf(QStringLiteral("Total Equity")), QStringLiteral("2,100.00")) << all;
    EXPECT_EQ(amountOf(QStringLiteral("TOTAL LIABILITIES & EQUITY")), QStringLiteral("2,100.00")) << all;
    EXPECT_EQ(amountOf(QStringLiteral("TOTAL ASSETS")), QStringLiteral("2,100.00")) << all;
    WinClose(window);
    turn();
    failShown();
}

} // namespace
