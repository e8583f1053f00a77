// The mileage windows as the user reaches them: the program's start-up, a new company, then Company ▸
// Mileage Rates, Lists ▸ Vehicle List and Company ▸ Enter Vehicle Mileage from the menu bar. Cells and
// fields are typed by keys; sqlite3 reads what the company file holds. Under the virtual display (the
// tests labelled screenshot) pictures of the windows are written.
#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "core/DateText.h"
#include "core/SystemMetrics.h"
#include "timejobs/ui/MileageRatesWindow.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using programtest::turn;
using namespace timejobs;

QString dot(QString text) {
    return text.replace(QLatin1Char(TFGetSystemMets()->decimalChar()), QLatin1Char('.'));
}

class MileageWindowsTest : public programtest::ProgramCompany {
protected:
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        turn();
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void shoot(QWidget* w, const QString& name) {
        turn();
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, folder + QLatin1Char('/') + name, true));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Types into the cell being edited and ends the edit with the key.
    static void typeCell(const QString& text, Qt::Key end) {
        auto* editor = qobject_cast<QLineEdit*>(focus());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end, end == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        turn();
    }
    static std::pair<int, int> editing(MileageRatesWindowController& w) {
        auto* editor = qobject_cast<QLineEdit*>(focus());
        const bool edits = editor && w.view()->viewport()->isAncestorOf(editor);
        return edits ? std::pair{w.view()->currentRow(), w.view()->currentColumn()} : std::pair{-1, -1};
    }
    MileageRatesWindowController* openRates() {
        run("command931");
        MileageRatesWindowController* w = MileageRatesWindowController::openWindow();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    static QString d(int month, int day, int year) {
        return DateToNSString(DateType(day, month, year - 1900));
    }
};

} // namespace

TEST_F(MileageWindowsTest, RatesAreTypedTabbedAcrossAndSavedWhole) {
    // A new company starts with the two default rates.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("2"));
    MileageRatesWindowController* w = openRates();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->view()->rowCount(), 2);
    EXPECT_EQ(w->view()->item(0, 0)->text(), d(1, 1, 2010));
    EXPECT_FALSE(w->removeButton()->isEnabled());

    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(w->view()->rowCount(), 3);
    EXPECT_EQ(dot(w->view()->item(0, 1)->text()), QStringLiteral("0.000"));
    EXPECT_EQ(w->view()->item(0, 0)->text(), DateToNSString(GetSystemDate()));
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    typeCell(QStringLiteral("01/01/26"), Qt::Key_Tab);
    EXPECT_EQ(editing(*w), std::pair(0, 1));
    typeCell(QStringLiteral("0.5"), Qt::Key_Tab);
    // From a rate to the next row's date; 0.5 shows 0.500 once the selection left its row.
    EXPECT_EQ(editing(*w), std::pair(1, 0));
    EXPECT_EQ(dot(w->view()->item(0, 1)->text()), QStringLiteral("0.500"));
    // Backtab from a date goes back to the row above's rate, from the first row to the last.
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(0, 1));
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    typeCell(QString(), Qt::Key_Backtab);
    EXPECT_EQ(editing(*w), std::pair(2, 1));
    // Tab from the last rate wraps to the first date.
    typeCell(QString(), Qt::Key_Tab);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    // A date that is not one is refused and edited again.
    alerts.shown.clear();
    typeCell(QStringLiteral("14/40/26"), Qt::Key_Tab);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(editing(*w), std::pair(0, 0));
    EXPECT_EQ(w->view()->item(0, 0)->text(), d(1, 1, 2026));
    alerts.shown.clear();
    typeCell(QStringLiteral("01/01/26"), Qt::Key_Tab);

    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    turn();
    typeCell(QStringLiteral("07/01/26"), Qt::Key_Tab);
    typeCell(QStringLiteral("0.55"), Qt::Key_Tab);
    shoot(w->widget(), QStringLiteral("mileage-rates.png"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(MileageRatesWindowController::openWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("4"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZRATE FROM ZMILEAGERATES ORDER BY ZDATE DESC LIMIT 2;")),
              QStringLiteral("0.55000\n0.50000"));
}

TEST_F(MileageWindowsTest, AnEmptiedTableStaysEmptyAtTheNextOpen) {
    MileageRatesWindowController* w = openRates();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2; ++i) {
        w->view()->selectRow(0);
        turn();
        ASSERT_TRUE(w->removeButton()->isEnabled());
        QTest::mouseClick(w->removeButton(), Qt::LeftButton);
        turn();
    }
    // Return in the table saves as OK does.
    w->view()->setFocus();
    QTest::keyClick(w->view(), Qt::Key_Return);
    turn();
    EXPECT_EQ(MileageRatesWindowController::openWindow(), nullptr);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("0"));
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMILEAGERATES;")), QStringLiteral("0"));
    failShown();
}
