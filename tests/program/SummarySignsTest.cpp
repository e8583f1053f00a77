// The summary reports as a bookkeeper reads them: a sale of 3,560.00 to a customer, a bill of 300.00 and
// a check of 75.00 to a vendor, and each summary kind opened from the Reports menu shows the customer's
// and the vendor's figures positive, as the profit and loss and the centers do.

#include "UserBooks.h"

#include "app/document/WinGlue.h"
#include "centers/reminders/ReminderGroups.h"
#include "centers/reminders/ui/RemindersWindow.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "printing/engine/PrintEngineView.h"
#include "records/SpecialAccounts.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"
#include "support/PdfPanel.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

using namespace usertest;

class SummarySignsTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        service = addService();
        ASSERT_GT(service, 0);
        // A sale on an invoice, a bill and a check to the vendor.
        record(4, receivables, customer, {{income, customer, service, -356000}});
        record(9, payables, vendor, {{expense, vendor, 0, 30000}});
        record(3, bank, vendor, {{expense, vendor, 0, 7500}});
    }
    // The menu command that opens the report kind.
    static int32_t commandOf(int16_t reportId) {
        for (int32_t command = 1; command < 2000; ++command)
            if (ReportForMenuCommand(command) == reportId)
                return command;
        return 0;
    }
    static TFWindowRef frontReport() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    // The texts of the amounts on the row of the axis entry `key` (a name or an account; the root's total
    // with 0), left to right.
    static QStringList rowAmounts(ReportDefType* report, int16_t key) {
        QStringList out;
        const Report* r = static_cast<const Report*>(report->tree->view);
        const NodeTreeType& rows = *report->rowTree;
        const int32_t node = key == 0 ? 0 : size_t(key) < rows.index.size() ? rows.index[size_t(key)] : -1;
        if (!r || node < 0)
            return out;
        for (int32_t row = 0; row < int32_t(r->rows.size()); ++row) {
            if (r->rows[size_t(row)].nodeId != node || r->rows[size_t(row)].kind == kEntryHeading)
                continue;
            for (int32_t col = 0; col < int32_t(r->cols.size()); ++col)
                if (r->cols[size_t(col)].shown && r->cols[size_t(col)].kind != kEntryHeading)
                    if (const QString text = FormatCellValue(r, row, col); !text.isEmpty())
                        out << text;
        }
        return out;
    }

    int16_t service = 0;
};

TEST_F(SummarySignsTest, EverySummaryKindShowsTheNamesFiguresPositive) {
    struct Case {
        int16_t report;
        const char* title;
        int16_t row; // the name or account the row stands for
        const char* amount;
        const char* total;
    };
    const Case cases[] = {
        {0, "Profit & Loss", income, "3,560.00", "3,185.00"},
        {0, "Profit & Loss", expense, "375.00", "3,185.00"},
        {43, "Sales by Customer Summary", customer, "3,560.00", "3,560.00"},
        {54, "Income by Customer Summary", customer, "3,560.00", "3,560.00"},
        {50, "Customer Balance Summary", customer, "3,560.00", "3,560.00"},
        {12, "A/R Aging Summary", customer, "3,560.00", "3,560.00"},
        {56, "Expenses by Vendor Summary", vendor, "375.00", "375.00"},
        {51, "Vendor Balance Summary", vendor, "300.00", "300.00"},
        {15, "A/P Aging Summary", vendor, "300.00", "300.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int32_t command = commandOf(c.report);
        ASSERT_GT(command, 0);
        ASSERT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TFWindowRef window = frontReport();
        ASSERT_TRUE(window);
        auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
        ASSERT_TRUE(report && report->reportDefType == c.report);
        ASSERT_TRUE(RptStabalize(report));
        const QStringList named = rowAmounts(report, c.row);
        ASSERT_FALSE(named.isEmpty());
        EXPECT_EQ(named.back(), QString::fromLatin1(c.amount)) << named.join(u' ').toStdString();
        for (const QString& text : named) {
            EXPECT_FALSE(text.contains(u'(') || text.contains(u'-')) << text.toStdString();
        }
        const QStringList total = rowAmounts(report, 0);
        ASSERT_FALSE(total.isEmpty());
        EXPECT_EQ(total.back(), QString::fromLatin1(c.total)) << total.join(u' ').toStdString();
        WinClose(window);
        turn();
    }
    failShown();
}

// The ageing summaries age by 30 days through 90: Current, 1 - 30, 31 - 60, 61 - 90, over 90, and the total.
TEST_F(SummarySignsTest, TheAgeingSummariesShowTheirFiveIntervals) {
    for (const int16_t id : {int16_t(12), int16_t(15)}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(DoMenuCommand(commandOf(id), nullptr));
        turn();
        TFWindowRef window = frontReport();
        ASSERT_TRUE(window);
        auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
        ASSERT_TRUE(report && RptStabalize(report));
        const Report* r = static_cast<const Report*>(report->tree->view);
        ASSERT_TRUE(r);
        int shown = 0;
        for (const ColEntry& c : r->cols)
            shown += c.shown && c.kind != kEntryHeading;
        EXPECT_EQ(shown, 6);
        WinClose(window);
        turn();
    }
}

// A payment not applied to the invoice of the same day: the A/R ageing counts it as the customer's credit
// against the open invoice, the reminders list it to deposit at its own amount and the invoice at most once.
TEST_F(SummarySignsTest, AnUnappliedPaymentIsACreditAgainstTheOpenInvoice) {
    int16_t funds = 0;
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(connection);
        funds = int16_t(FindSpecialAccnt(*connection, 5, false));
    }
    ASSERT_GT(funds, 0);
    record(7, funds, customer, {{receivables, customer, 0, -50000}});
    ASSERT_TRUE(DoMenuCommand(commandOf(12), nullptr));
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    const QStringList named = rowAmounts(report, customer);
    EXPECT_EQ(named.back(), QStringLiteral("3,060.00")) << named.join(u' ').toStdString();
    WinClose(window);
    turn();

    ASSERT_TRUE(DoMenuCommand(168, nullptr));
    turn();
    centers::RemindersListWindowController* reminders = centers::RemindersListWindowController::openList();
    ASSERT_TRUE(reminders);
    const centers::ReminderGroup* deposits = reminders->model().group(centers::reminder::kDeposits);
    ASSERT_TRUE(deposits);
    ASSERT_EQ(deposits->rows.size(), 1u);
    EXPECT_EQ(centers::AmountText(deposits->amount()), QStringLiteral("500.00"));
    const centers::ReminderGroup* overdue = reminders->model().group(centers::reminder::kOverdueInvoices);
    EXPECT_LE(overdue ? overdue->rows.size() : 0u, 1u);
    failShown();
}

// A report whose name holds "&" is listed by it in the Window menu: the "&" is no mnemonic.
TEST_F(SummarySignsTest, TheWindowMenuShowsAReportsAmpersand) {
    ASSERT_TRUE(DoMenuCommand(commandOf(0), nullptr));
    turn();
    ASSERT_TRUE(frontReport());
    auto* menu = main().menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu"));
    ASSERT_TRUE(menu);
    Q_EMIT menu->aboutToShow();
    bool listed = false;
    for (QAction* item : menu->actions())
        if (item->property("tfWindowItem").toBool() && !item->isSeparator()) {
            const QString shown = QAction(item->text()).iconText();
            listed = listed || shown.contains(QStringLiteral("Profit & Loss"));
        }
    EXPECT_TRUE(listed);
}

// The balance sheet is titled as of its date, its one column too: no range from the year's start.
TEST_F(SummarySignsTest, TheBalanceSheetIsTitledAsOfItsDate) {
    ASSERT_TRUE(DoMenuCommand(commandOf(5), nullptr));
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    Report* r = static_cast<Report*>(report->tree->view);
    ASSERT_TRUE(r && r->format());
    const QString subtitle = r->format()->texts[ReportFormat::kDefaultSubtitleText];
    EXPECT_FALSE(subtitle.contains(QStringLiteral("through"))) << subtitle.toStdString();
    EXPECT_FALSE(subtitle.contains(QStringLiteral("January 1"))) << subtitle.toStdString();
    EXPECT_TRUE(subtitle.contains(QStringLiteral("2026"))) << subtitle.toStdString();
    const Node& column = report->colTree->nodes[0];
    EXPECT_EQ(column.headerLabel.from, column.headerLabel.to);
}

// With a report in front every File menu item has its title ("Print Report to File..." among them).
TEST_F(SummarySignsTest, TheFileMenuTitlesEveryItemWithAReportInFront) {
    ASSERT_TRUE(DoMenuCommand(commandOf(0), nullptr));
    turn();
    ASSERT_TRUE(frontReport());
    auto* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    Q_EMIT file->aboutToShow();
    bool toFile = false;
    for (QAction* item : file->actions()) {
        if (item->isSeparator() || !item->isVisible() || item->menu())
            continue;
        EXPECT_FALSE(item->text().trimmed().isEmpty()) << item->objectName().toStdString();
        toFile = toFile || item->text().contains(QStringLiteral("to File"));
    }
    EXPECT_TRUE(toFile);
}

// The printed profit and loss keeps every row's label whole.
TEST_F(SummarySignsTest, ThePrintedProfitAndLossShowsEveryLabelWhole) {
    ASSERT_TRUE(DoMenuCommand(commandOf(0), nullptr));
    turn();
    ASSERT_TRUE(frontReport());
    testsupport::PdfPanel panel;
    panel.path = dir.filePath(QStringLiteral("profit.pdf"));
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    QAction* print = main().findChild<QAction*>(QStringLiteral("printTF:"));
    ASSERT_TRUE(print);
    print->trigger();
    turn();
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The PDF's ligatures read as their letters.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                .replace(QChar(0xFB03), QStringLiteral("ffi"))
                                .replace(QChar(0xFB01), QStringLiteral("fi"));
    for (const char* label : {"Profit & Loss", "Consulting Income", "Total Income", "Office Supplies",
                              "Total Expense", "Net Income"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(label))) << label << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("..."))) << "no label is cut\n" << printed.toStdString();
    // On a virtual display the printed page is kept as a picture beside the windows' pictures.
    if (const QString pictures = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QDir().mkpath(pictures);
        QProcess page;
        page.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                    QStringLiteral("-singlefile"), panel.path,
                    pictures + QStringLiteral("/printed_profit_and_loss")});
        ASSERT_TRUE(page.waitForFinished(30000));
        EXPECT_EQ(page.exitCode(), 0) << page.readAllStandardError().toStdString();
    }
}

// With auditing off the audit trail says so when the user makes it, not again whenever the company opens
// with the report on its saved desktop.
TEST_F(SummarySignsTest, TheAuditTrailSaysAuditingIsOffOnceNotAtEveryOpen) {
    ASSERT_FALSE(PrefGetPref()->auditEnabled());
    const auto warnings = [this] {
        int n = 0;
        for (const AlertRequest& r : alerts.shown)
            n += (r.message + r.informativeText)
                         .contains(QStringLiteral("audit trail is turned off"), Qt::CaseInsensitive)
                     ? 1
                     : 0;
        return n;
    };
    ASSERT_TRUE(DoMenuCommand(270, nullptr));
    turn();
    ASSERT_TRUE(frontReport());
    EXPECT_EQ(warnings(), 1);
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_TRUE(frontReport()) << "the saved desktop brings the report back";
    EXPECT_EQ(warnings(), 1) << alertTexts().toStdString();
}

// A report's window is titled as the Reports menu names it.
TEST_F(SummarySignsTest, AReportsWindowIsTitledAsItsMenuItem) {
    const std::pair<int32_t, const char*> reports[] = {
        {820, "Statement of Cash Flows"},   {245, "Expenses by Vendor Summary"},
        {246, "Expenses by Vendor Detail"}, {243, "Income by Customer Summary"},
        {244, "Income by Customer Detail"},
    };
    for (const auto& [command, name] : reports) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TFWindowRef window = frontReport();
        ASSERT_TRUE(window);
        auto* w = qobject_cast<QWidget*>(window);
        EXPECT_TRUE(w->windowTitle().contains(QLatin1String(name))) << w->windowTitle().toStdString();
        CompanyWindowArea::frameOf(w)->close();
        turn();
        alerts.shown.clear();
    }
}

} // namespace

namespace {
// The audit trail lists the changes of the days its filter bar shows ("Today"): they title it, not
// "All Dates" (its transactions' own dates).
TEST_F(SummarySignsTest, TheAuditTrailIsTitledByTheDaysItsFilterBarShows) {
    ASSERT_TRUE(DoMenuCommand(270, nullptr));
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    Report* r = static_cast<Report*>(report->tree->view);
    ASSERT_TRUE(r && r->format());
    QStringList bar;
    for (QComboBox* box : qobject_cast<QWidget*>(window)->findChildren<QComboBox*>())
        if (box->isVisible())
            bar << box->currentText();
    ASSERT_TRUE(bar.contains(QStringLiteral("Today"))) << bar.join(u',').toStdString();
    const QString subtitle = r->format()->texts[ReportFormat::kDefaultSubtitleText];
    EXPECT_NE(subtitle, QStringLiteral("All Dates"));
    EXPECT_TRUE(subtitle.contains(QString::number(DateToQDate(GetSystemDate()).year())))
        << subtitle.toStdString();
}
} // namespace

namespace {
// A report window is sized to its content once, when it opens; a height the user gives it afterwards stays
// through the regenerations that follow.
TEST_F(SummarySignsTest, AReportWindowKeepsTheHeightTheUserGaveIt) {
    showMain(1400, 900);
    ASSERT_TRUE(DoMenuCommand(270, nullptr));
    turn();
    TFWindowRef window = frontReport();
    ASSERT_TRUE(window);
    QWidget* frame = CompanyWindowArea::frameOf(qobject_cast<QWidget*>(window));
    ASSERT_TRUE(frame);
    const QSize taller = frame->size() + QSize(0, 200);
    frame->resize(taller);
    turn();
    ASSERT_EQ(frame->size(), taller);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    const size_t rowsBefore = static_cast<const Report*>(report->tree->view)->rows.size();
    record(3, bank, vendor, {{expense, vendor, 0, 1500}});
    ASSERT_TRUE(RptStabalize(report));
    turn();
    EXPECT_GT(static_cast<const Report*>(report->tree->view)->rows.size(), rowsBefore) << "regenerated";
    EXPECT_EQ(frame->size(), taller);
}
} // namespace
