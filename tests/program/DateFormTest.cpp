// One date form throughout the program: a check's date field, a report's filter bar, the report's cells
// and heading, and the report printed show every date in the order the program read from the user's
// locale at start-up (day first under en_GB, month first under en_US and with no locale at all). ctest
// runs this under each of those settings.

#include "UserBooks.h"

#include "core/base/WindowGlue.h"
#include "core/values/DateText.h"
#include "kit/CompanyWindowArea.h"
#include "printing/engine/PrintEngineView.h"
#include "reports/center/ReportCommands.h"
#include "reports/output/ReportLayout.h"
#include "support/PdfPanel.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

using namespace usertest;

// The order the user's locale names, read the way a user reads the setting: LC_ALL, then LC_TIME, then
// LANG.
bool localeShowsDayFirst() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("en_GB");
    }
    return false;
}

QString inOrder(int day, int month, int year, bool dayFirst) {
    const int first = dayFirst ? day : month, second = dayFirst ? month : day;
    return QStringLiteral("%1/%2/%3")
        .arg(first, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(year % 100, 2, 10, QLatin1Char('0'));
}

class DateFormTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        // A check of 15 December to the vendor.
        record(3, bank, vendor, {{expense, vendor, 0, 7500}});
    }
    static int32_t commandOf(int16_t reportId) {
        for (int32_t command = 1; command < 2000; ++command)
            if (ReportForMenuCommand(command) == reportId)
                return command;
        return 0;
    }
    static QWidget* frontReport() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    // Every text of the widgets under `root` that looks like a short date.
    static QStringList datesShown(QWidget* root) {
        static const QRegularExpression shortDate(QStringLiteral(R"(\b\d\d/\d\d/\d\d\b)"));
        QStringList out;
        for (QLineEdit* line : root->findChildren<QLineEdit*>())
            if (line->isVisible())
                for (const QRegularExpressionMatch& m : shortDate.globalMatch(line->text()))
                    out << m.captured();
        return out;
    }

    const bool dayFirst = localeShowsDayFirst();
    // The books' check and today (late in December 2026 on the held clock), in the locale's order and the
    // other.
    const QString checkDay = inOrder(15, 12, 2026, dayFirst);
    const DateType now = GetSystemDate();
    const QString today = inOrder(now.GetDay(), now.GetMonth(), now.GetFullYear(), dayFirst);
    const QString todayOtherWay = inOrder(now.GetDay(), now.GetMonth(), now.GetFullYear(), !dayFirst);
};

TEST_F(DateFormTest, EveryDateShowsInTheLocalesOrder) {
    SCOPED_TRACE(dayFirst ? "day first" : "month first");
    // The core's one form, and the reports' default style with it.
    EXPECT_EQ(DateToNSString(DateType(15, 12, 126)), checkDay);
    EXPECT_EQ(DateToNSString(QDate(2026, 12, 15)), checkDay);
    char styled[32] = {};
    FormatDate(styled, sizeof styled, DateType(15, 12, 126), 0);
    EXPECT_EQ(QString::fromLatin1(styled), checkDay);

    // A new check's date field starts on the last date used, the check's.
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    QLineEdit* date = line(check, PurchObj::kDate);
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text() == checkDay || date->text() == today) << date->text().toStdString();
    closeBox(check);

    // The journal: its filter bar, its heading's date and its cells, on screen and printed.
    const int32_t journal = commandOf(28);
    ASSERT_GT(journal, 0);
    ASSERT_TRUE(DoMenuCommand(journal, nullptr));
    turn();
    QWidget* report = frontReport();
    ASSERT_TRUE(report);
    const QStringList bar = datesShown(report);
    EXPECT_FALSE(bar.isEmpty());
    EXPECT_FALSE(bar.contains(todayOtherWay)) << bar.join(QLatin1Char(' ')).toStdString();
    testsupport::PdfPanel panel;
    panel.path = dir.filePath(QStringLiteral("journal.pdf"));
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
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(checkDay)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(today)) << "the heading's date\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(todayOtherWay)) << printed.toStdString();
    failShown();
}

} // namespace
