// Condense Data through the program's start-up: File > Condense Data..., the options form answered by its
// controls, the backup through its panel, and the company file read back with sqlite3 afterwards: the
// settled transactions up to the cut-off are gone, monthly summaries stand in their place, and every
// account's balance at every month end is what it was.

#include "CondenseFixture.h"

#include "core/DateRanges.h"
#include "maintenance/Backup.h"
#include "maintenance/Shrink.h"
#include "maintenance/ShrinkOptions.h"
#include "maintenance/Verify.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

using condensetest::CondenseFixture;
using programtest::turn;

constexpr int16_t kCutOffField = 11201;
constexpr int16_t kAccountsBox = 11202, kCustomersBox = 11203, kAuditBox = 11213;

QString screenshotPath(const char* name) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(name));
}

class CondenseTest : public CondenseFixture {
protected:
    void SetUp() override {
        CondenseFixture::SetUp();
        if (HasFatalFailure())
            return;
        savedPanels = backupPanels();
        backupPanels().save = [this](const BackupPanelRequest&) {
            ++backupsAsked;
            return dir.filePath(QStringLiteral("Before condense.tfmb"));
        };
    }
    void TearDown() override {
        backupPanels() = savedPanels;
        shrinkServices() = {};
        CondenseFixture::TearDown();
    }

    // Every account's balance at every month end of the year and today, as plain SQL sums them.
    QString balances(int year) {
        QStringList out;
        for (int month = 1; month <= 12; ++month)
            out << balancesAt(LastDateOfMonth(DateToMonth(DateType(1, month, year - 1900))));
        out << balancesAt(GetSystemDate());
        return out.join(QLatin1Char('\n'));
    }
    QString balancesAt(DateType day) {
        return sqlite(
            QStringLiteral("SELECT ZACCNTMO, printf('%.2f', SUM(ZAMOUNT)) FROM ZTARGS WHERE ZNOPOST = 0 "
                           "AND ZACCNTMO IS NOT NULL AND ZDATE < %1 GROUP BY ZACCNTMO ORDER BY ZACCNTMO")
                .arg(storeDayEnd(day)));
    }
    // The checks after every condense: balanced transactions, a sound file and a verify that finds nothing.
    void expectSoundFile() {
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0")),
                  QString());
        EXPECT_EQ(sqlite(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        maintenance::TFVerify verify;
        EXPECT_TRUE(verify.VerifyData(false, true));
    }
    qint64 headers() { return count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS")); }
    qint64 summaries() { return count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZCONDENSED = 1")); }

    static void tick(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* box = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(box, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QApplication::processEvents();
    }
    QAction* condenseItem() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("command259"));
        if (item)
            if (QMenu* menu = qobject_cast<QMenu*>(item->parent()))
                Q_EMIT menu->aboutToShow();
        return item;
    }
    // Chooses File > Condense Data... and answers its form; false when the form never came up.
    bool condense(DateType cutOff, const std::function<void(FormWinType*)>& more = {}, bool accept = true) {
        QAction* item = condenseItem();
        EXPECT_TRUE(item && item->isEnabled());
        if (!item || !item->isEnabled())
            return false;
        return withModalForm([item] { item->trigger(); },
                             [&](FormWinType* form) {
                                 type(form, kCutOffField, DateToNSString(cutOff));
                                 if (more)
                                     more(form);
                                 click(form, accept ? 51 : 52);
                             });
    }

    // The texts of the alerts shown, but for the expected ones (group and index); the record is emptied.
    QStringList shownOtherThan(const std::vector<std::pair<int16_t, uint16_t>>& expected) {
        QStringList out;
        for (const AlertRequest& a : alerts.shown) {
            const QString text = a.informativeText.isEmpty() ? a.message : a.informativeText;
            bool known = false;
            for (const auto& [group, index] : expected)
                known = known || text == GetIndNSString(group, index) ||
                        a.message == GetIndNSString(group, index);
            if (!known)
                out << text;
        }
        alerts.shown.clear();
        return out;
    }

    BackupPanels savedPanels;
    int backupsAsked = 0;
};

TEST_F(CondenseTest, TheFileMenuCondensesLastYearsSettledTransactionsIntoMonthlySummaries) {
    showMain(1000, 700);
    setAudit(true);
    // Last year: a reconciled check and deposit go, an unreconciled check stays.
    const uint32_t reconciled = record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    const uint32_t deposit =
        record(2, DateType(20, 3, 125), bank, customer, {{income, customer, 0, -25000}}, 2);
    const uint32_t open = record(3, DateType(2, 4, 125), bank, vendor, {{expense, 0, 0, 4000}});
    // This year's stay whatever their state.
    const uint32_t thisYear = record(3, DateType(5, 2, 126), bank, vendor, {{expense, 0, 0, 700}}, 2);
    ASSERT_TRUE(reconciled && deposit && open && thisYear);
    const QString before = balances(2025);
    const qint64 history = count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY"));

    const QString picture = screenshotPath("condense-options.png");
    ASSERT_TRUE(condense(DateType(31, 12, 125), [&](FormWinType* form) {
        tick(form, kCustomersBox);
        tick(form, kAuditBox);
        if (!picture.isEmpty()) {
            EXPECT_TRUE(testsupport::SaveScreenshot(
                FormWinGetWindow(form) ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr, {},
                picture, true));
        }
    }));
    turn();
    EXPECT_EQ(backupsAsked, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Before condense.tfmb"))));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // The two settled ones are gone, the open check and this year's stay, and one summary per month from
    // March to December holds what they did.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM IN (%1, %2)")
                        .arg(reconciled)
                        .arg(deposit)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM IN (%1, %2)")
                        .arg(open)
                        .arg(thisYear)),
              2);
    EXPECT_EQ(summaries(), 10);
    EXPECT_EQ(balances(2025), before);
    // The open check, this year's check and March's summary of three accounts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZAMOUNT <> 0")), 7);

    expectSoundFile();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZFILEHISTORY")), history + 1);
    // The customer that only the removed deposit named is purged, the vendor of the open check stays; the
    // audit trail, which took copies of the removed transactions, is empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZRECNUM = %1").arg(customer)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZNAMES WHERE ZRECNUM = %1").arg(vendor)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZAUDITMASTERS) + (SELECT COUNT(*) FROM "
                                   "ZAUDITTARGETS) + (SELECT COUNT(*) FROM ZAUDITDICTITEMS)")),
              0);
    EXPECT_EQ(shownOtherThan({{2000, 703}, {5100, 13}}), QStringList{GetIndNSString(5100, 15)});
}

TEST_F(CondenseTest, CancelLeavesTheFileAndMakesNoBackup) {
    showMain(1000, 700);
    record(3, DateType(10, 3, 125), bank, vendor, {{expense, 0, 0, 10000}}, 2);
    const QString before = sqlite(QStringLiteral("SELECT * FROM ZMASTERS; SELECT * FROM ZTARGS;"));
    ASSERT_TRUE(condense(
        DateType(31, 12, 125), [&](FormWinType* form) { tick(form, kAccountsBox); }, false));
    EXPECT_EQ(backupsAsked, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT * FROM ZMASTERS; SELECT * FROM ZTARGS;")), before);
    EXPECT_EQ(shownOtherThan({{2000, 703}}), QStringList());
}

} // namespace
