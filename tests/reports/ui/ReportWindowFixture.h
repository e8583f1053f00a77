#pragma once

// The report window tests' start: the program started with a new company holding a month of checks and
// deposits, the helpers that find the front report and its figures, and sqlite3's sums of the stored lines.

#include "app/base/MenuModel.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/ReportLayout.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

void turn() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

[[maybe_unused]] QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

[[maybe_unused]] BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

[[maybe_unused]] int64_t Cents(const BalType& b) {
    return int64_t(std::llround(Bal2Double(b) * 100));
}

// The front report window.
[[maybe_unused]] TFWindowRef frontReport() {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            return w;
    return nullptr;
}

[[maybe_unused]] ReportDefType* reportOf(TFWindowRef window) {
    return window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
}

class ReportWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        // No key is held unless a test holds one: an Alt left over from an earlier test's key events
        // would open reports with their modify dialogs.
        SetModifierSource([](bool) { return ModifierState(); });
        showMain(1100, 760);
        makeBooks();
    }
    void TearDown() override {
        SetModifierSource({});
        ReportPrinting() = {};
        ProgramCompanyBase::TearDown();
    }
    QString file() const { return companyFile(); }

    int16_t account(const char* name, int16_t type) {
        const int16_t rec = addAccount(name, type);
        EXPECT_GT(rec, 0) << name;
        return rec;
    }
    // A check (view 3) or a deposit (view 2) of the bank account against one other account.
    void record(int16_t view, int16_t other, int64_t cents) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = firstOfMonth();
        ASSERT_TRUE(t.SetTotTargets(1));
        const int64_t bank = view == 3 ? -cents : cents;
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(bank);
        t.targs[1].accnt = other;
        t.targs[1].amount = Money(-bank);
        t.numAccntTargs = 1;
        // As a register records: on an edit connection whose save reaches the open lists.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(connection);
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // The program's today: the clock a run holds, not the computer's.
    static DateType firstOfMonth() {
        const DateType today = GetSystemDate();
        return DateType(1, today.GetMonth(), today.GetYear());
    }
    void makeBooks() {
        checking = account("Checking", 0);
        owner = account("Owner's Capital", 9);
        sales = account("Sales", 10);
        rent = account("Rent", 12);
        supplies = account("Supplies", 12);
        FindSpecialAccnt(TFCompanyFileDoc::currentCompanyDoc()->connection(), 8, true);
        record(2, owner, 500000);
        record(2, sales, 123456);
        record(2, sales, 20000);
        record(3, rent, 80000);
        record(3, supplies, 4599);
    }

    // account -> cents of every stored line, from the sqlite3 program.
    std::map<int, int64_t> sums() {
        const QString sql =
            QStringLiteral("SELECT a.ZRECNUM, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
                           "FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO GROUP BY a.ZRECNUM;");
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        std::map<int, int64_t> out;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (f.size() == 2)
                out[f[0].toInt()] = f[1].toLongLong();
        }
        return out;
    }
    // The cell of an account's row in the first column.
    static int64_t cell(ReportDefType* report, int16_t account) {
        const NodeTreeType& rows = *report->rowTree;
        if (size_t(account) >= rows.index.size() || rows.index[size_t(account)] < 0)
            return INT64_MIN;
        return Cents(GetBalFromArray(report, rows.index[size_t(account)], 0, 0));
    }
    TFWindowRef open(int32_t command) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr)) << command;
        turn();
        return frontReport();
    }
    static ReportView* viewOf(TFWindowRef window) {
        ReportWindowController* c = ReportWindowController::of(window);
        return c ? c->reportView() : nullptr;
    }
    int8_t validate(int32_t tag) {
        PlainMenuItem item(tag, QString::fromLatin1(kHandleMenuCommandAction));
        return ValidateUserInterfaceItem(item);
    }

    int16_t checking = 0, owner = 0, sales = 0, rent = 0, supplies = 0;
};

} // namespace
