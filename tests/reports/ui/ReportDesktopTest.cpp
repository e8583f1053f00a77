// Report windows on the saved desktop, from the program's start-up: saving records each report as a
// stored memorized-report record (checked with sqlite3), closing and reopening the company brings them
// back, and the commands' stored forms are read in either byte order and refused when damaged.

#include "ReportWindowFixture.h"

#include "app/document/AppDelegate.h"
#include "app/document/SavedDesktop.h"
#include "dict/BatchCommand.h"
#include "records/ByteOrder.h"
#include "reports/center/MemRptStore.h"
#include "reports/center/RptBatchCommands.h"
#include "reports/center/RptMemFormat.h"
#include "transactions/actions/TransCommands.h"

#include <QMenu>
#include <QMenuBar>

#include <cstring>

namespace {

// Takes report windows through saving, closing and reopening a company, and feeds hand-built
// command bytes to the replay call. Some helpers open, list and close windows through the menu bar
// and the window order; others read or change the company file from a separate sqlite3 process.
// packedReport and savedForm build stored bytes, replay turns them into a command, and the
// command's opened() gives the report that came up. Tests copy what they need, such as the report
// type, before closing a window, because the reopened report is a different object to be looked up
// again.
class ReportDesktopTest : public ReportWindowTest {
protected:
    TFWindowRef openFromMenu(const char* command) {
        // Handlers tied to a menu's opening run here as they would for a user, so the action is
        // looked up after any menu that fills itself on opening has done so.
        for (QMenu* menu : main().menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(command));
        // EXPECT lets the function go on, and ASSERT cannot be used in a function that returns a
        // value; hence the separate null test before the trigger.
        EXPECT_NE(a, nullptr) << command;
        if (!a)
            return nullptr;
        a->trigger();
        turn();
        return frontReport();
    }
    // Reads the file as another process sees it, so only what the program has really written
    // counts, not what it holds in memory. Rows come back one per line and the last newline is
    // trimmed; comparing with a single number therefore also proves that there is just one row.
    QString sql(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), query});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // A failed ASSERT in here ends only this helper, not the test that called it.
    void sqlWrite(const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file(), statement});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QString storedRecords() { return sql(QStringLiteral("SELECT COUNT(*) FROM ZMEMRPTHDRS;")); }
    void closeAndReopen() {
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        program.delegate().applicationOpenFile(companyFile());
        // Several turns, so that work queued by the opening, and work which that queues in turn,
        // can run before the windows are looked for.
        for (int i = 0; i < 4; ++i)
            turn();
        ASSERT_NE(TFCompanyFileDoc::currentCompanyDoc(), nullptr);
    }
    static std::vector<ReportDefType*> openReports() {
        std::vector<ReportDefType*> out;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                if (ReportDefType* r = reportOf(w))
                    out.push_back(r);
        return out;
    }
    // Gives the frontmost visible report of the type; with two windows of one type the one behind
    // is not reached.
    static ReportDefType* openReport(int16_t id) {
        for (ReportDefType* r : openReports())
            if (r->reportDefType == id)
                return r;
        return nullptr;
    }
    // Only report windows close. The company stays open, so stored records can still be replayed
    // afterwards.
    static void closeAll() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (GetWindowType(w) == kWinTypeReport)
                w->close();
        turn();
    }
    // The 96-byte header and the data of a packed report, as an older desktop kept it, in the order.
    static QByteArray packedReport(ReportDefType* report, int32_t order) {
        // The data is already packed in the wanted order here; only the header's 16-bit numbers
        // are flipped below.
        std::unique_ptr<MemRptType> mem = RptMemNew(report, order);
        EXPECT_TRUE(mem && mem->complete);
        if (!mem)
            return {};
        // Zero filling ends the name written at offset 4 and leaves the header fields not set here
        // at zero.
        QByteArray out(kMemRptHeaderSize, '\0');
        const auto put16 = [&](int at, int16_t v) {
            v = FlipForOrder(v, order);
            std::memcpy(out.data() + at, &v, 2);
        };
        put16(0, 1);
        // The total counts the header too: 500 data bytes give 596. It is a signed 16-bit number,
        // so header and data together must stay within 32767 bytes.
        put16(2, int16_t(kMemRptHeaderSize + int32_t(mem->data.size())));
        std::memcpy(out.data() + 4, "Packed", 6);
        put16(84, report->reportDefType);
        out.append(reinterpret_cast<const char*>(mem->data.data()), qsizetype(mem->data.size()));
        return out;
    }
    // Record number in bytes 0 to 3, size in bytes 4 and 5, the last two zero. Record 7 with size
    // 500 is 07 00 00 00 F4 01 00 00 in little order and 00 00 00 07 01 F4 00 00 in big order.
    static QByteArray savedForm(uint32_t recNum, uint16_t size, int32_t order) {
        QByteArray out(8, '\0');
        recNum = FlipForOrder(recNum, order);
        size = FlipForOrder(size, order);
        std::memcpy(out.data(), &recNum, 4);
        std::memcpy(out.data() + 4, &size, 2);
        return out;
    }
    static ReportDefType* replay(int16_t kind, int32_t order, const QByteArray& data) {
        StoredBatchCommand stored;
        stored.kind = kind;
        stored.dataVersion = 1;
        stored.byteOrder = order;
        stored.data = data;
        // The command lives only until this function returns, so opened() is read before that. A
        // null result means either that no command of the two kinds was made or that it opened no
        // report.
        std::unique_ptr<BatchCommand> command = BatchReplayCommand(stored);
        turn();
        if (auto* saved = dynamic_cast<SavedRptBatchCommand*>(command.get()))
            return saved->opened();
        if (auto* packed = dynamic_cast<StdRptBatchCommand*>(command.get()))
            return packed->opened();
        return nullptr;
    }
};

TEST_F(ReportDesktopTest, TheSavedDesktopBringsTheReportBackWithItsSettingsButNotAReportKeptOffIt) {
    TFWindowRef window = openFromMenu("command172");
    ASSERT_NE(window, nullptr);
    ReportDefType* pl = reportOf(window);
    ASSERT_NE(pl, nullptr);
    const int16_t plID = pl->reportDefType;
    // Both settings are changed in memory only, so finding them after the reopening shows that
    // they travelled through the stored record.
    pl->dateCrit.code = kDTCritLastMonth;
    pl->isCollapsed = true;
    // The journal a transaction's command opens is kept off the desktop (its kind says so).
    const uint32_t line = sql(QStringLiteral("SELECT MIN(ZRECNUM) FROM ZTARGS;")).toUInt();
    // MIN over an empty table prints nothing, which toUInt turns into 0; the test stops here
    // instead of asking for the journal of no line.
    ASSERT_GT(line, 0u);
    ASSERT_TRUE(TEditDoTransJournal(TFCompanyFileDoc::currentCompanyDoc()->connection(), line));
    turn();
    ASSERT_NE(openReport(79), nullptr);
    EXPECT_TRUE(openReport(79)->notOnDesktop);

    ASSERT_TRUE(SaveDesktop());
    EXPECT_EQ(storedRecords(), QStringLiteral("1")) << "one record, for the profit and loss only";
    EXPECT_EQ(sql(QStringLiteral("SELECT ZREPORTDEFTYPE FROM ZMEMRPTHDRS;")), QString::number(plID));
    closeAndReopen();
    failShown();

    ReportDefType* back = openReport(plID);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dateCrit.code, kDTCritLastMonth);
    EXPECT_TRUE(back->isCollapsed);
    EXPECT_EQ(openReport(79), nullptr);
    EXPECT_EQ(openReports().size(), 1u);
    // The replayed command let its record go; the next save stores the window anew.
    EXPECT_EQ(storedRecords(), QStringLiteral("0"));
}

TEST_F(ReportDesktopTest, AStoredReportThatCannotBeReadOpensNothingAndTheOtherWindowsStillComeBack) {
    ASSERT_NE(openFromMenu("command172"), nullptr);
    const int16_t plID = reportOf(frontReport())->reportDefType;
    ASSERT_NE(CreateStdReport(5, nullptr, nullptr, false, nullptr, false), nullptr);
    turn();
    ASSERT_TRUE(SaveDesktop());
    ASSERT_EQ(storedRecords(), QStringLiteral("2"))
        << sql(QStringLiteral("SELECT ZRECNUM, ZREPORTDEFTYPE, length(ZBLOBDATA) FROM ZMEMRPTHDRS;"))
               .toStdString();
    // The balance sheet's record is gone from the file.
    sqlWrite(QStringLiteral("DELETE FROM ZMEMRPTHDRS WHERE ZREPORTDEFTYPE = 5;"));
    closeAndReopen();
    EXPECT_NE(openReport(plID), nullptr);
    EXPECT_EQ(openReport(5), nullptr);
    // Cleared without a check: the test holds whether or not an alert came up.
    alerts.shown.clear();
}

TEST_F(ReportDesktopTest, AStoredCommandWithoutSizeOrRecordDoesNothingAndIsDeletedOnce) {
    ASSERT_NE(openFromMenu("command172"), nullptr);
    ReportDefType* pl = reportOf(frontReport());
    store::TFCoreDataAccess& access = TFCompanyFileDoc::currentCompanyDoc()->connection();
    // Building the command stores the report at once, which is why the record number and size are
    // set right away. Two commands for the same report get two records, so that deleting one can
    // be told from deleting both.
    SavedRptBatchCommand first(&access, pl);
    SavedRptBatchCommand second(&access, pl);
    ASSERT_NE(first.recNum(), 0u);
    ASSERT_NE(first.size(), 0);
    ASSERT_NE(second.recNum(), first.recNum());
    closeAll();

    // Size 0 with a record that exists, and a record that does not exist.
    EXPECT_EQ(replay(kSavedRptBatchKind, kByteOrderLittle, savedForm(first.recNum(), 0, kByteOrderLittle)),
              nullptr);
    // The size is not zero here, so the missing record alone must be the reason that nothing
    // opens.
    EXPECT_EQ(replay(kSavedRptBatchKind, kByteOrderLittle, savedForm(999999, 500, kByteOrderLittle)),
              nullptr);
    // Fewer than its eight bytes.
    EXPECT_EQ(replay(kSavedRptBatchKind, kByteOrderLittle,
                     savedForm(first.recNum(), first.size(), kByteOrderLittle).left(6)),
              nullptr);
    EXPECT_TRUE(openReports().empty());

    first.Delete(nullptr);
    EXPECT_EQ(first.recNum(), 0u);
    // The first call set the record number to 0; the second must find nothing to delete and leave
    // the other command's record alone.
    first.Delete(nullptr);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZRECNUM FROM ZMEMRPTHDRS;")), QString::number(second.recNum()));
    // The counterpart to the refusals above: the full eight bytes with a matching record and size
    // do open a report. left(8) cuts nothing off.
    EXPECT_EQ(replay(kSavedRptBatchKind, kByteOrderLittle,
                     savedForm(second.recNum(), second.size(), kByteOrderLittle).left(8)) != nullptr,
              true);
    alerts.shown.clear();
}

TEST_F(ReportDesktopTest, BothKindsStoredInEitherByteOrderReplay) {
    ASSERT_NE(openFromMenu("command172"), nullptr);
    ReportDefType* pl = reportOf(frontReport());
    const int16_t plID = pl->reportDefType;
    pl->isCollapsed = true;
    store::TFCoreDataAccess& access = TFCompanyFileDoc::currentCompanyDoc()->connection();
    SavedRptBatchCommand saved(&access, pl);
    ASSERT_NE(saved.recNum(), 0u);
    // Both packed forms are made while the report is still open, since they are taken from it.
    const QByteArray packedBig = packedReport(pl, kByteOrderBig);
    const QByteArray packedLittle = packedReport(pl, kByteOrderLittle);
    closeAll();

    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        // Both passes read the same record, so replaying the command by itself must leave the
        // record in the file.
        ReportDefType* r = replay(kSavedRptBatchKind, order, savedForm(saved.recNum(), saved.size(), order));
        ASSERT_NE(r, nullptr) << order;
        EXPECT_EQ(r->reportDefType, plID);
        EXPECT_TRUE(r->isCollapsed);
        closeAll();
        // This kind carries the report in its own data and needs no stored record.
        r = replay(kStdRptBatchKind, order, order == kByteOrderBig ? packedBig : packedLittle);
        ASSERT_NE(r, nullptr) << order;
        EXPECT_EQ(r->reportDefType, plID);
        EXPECT_TRUE(r->isCollapsed);
        closeAll();
    }
    // A header claiming more than was stored, or less than itself, opens nothing.
    QByteArray cut = packedLittle.left(packedLittle.size() - 4);
    EXPECT_EQ(replay(kStdRptBatchKind, kByteOrderLittle, cut), nullptr);
    QByteArray small = packedLittle;
    // Bytes 2 and 3 are the little-order size, now 40, which is less than the 96-byte header it
    // claims to include.
    small[2] = char(40);
    small[3] = 0;
    EXPECT_EQ(replay(kStdRptBatchKind, kByteOrderLittle, small), nullptr);
    EXPECT_EQ(replay(kStdRptBatchKind, kByteOrderLittle, packedLittle.left(50)), nullptr);
    EXPECT_TRUE(openReports().empty());
    alerts.shown.clear();
}

} // namespace

// A report window put on the company toolbar keeps its settings in the store and its button reopens the
// same report.
TEST_F(ReportDesktopTest, AReportMemorizedForTheToolbarReopensItself) {
    TFWindowRef window = open(215);
    ReportDefType* report = reportOf(window);
    ASSERT_TRUE(report);
    const int16_t kind = report->reportDefType;
    TFWindowController* controller = TFWindowController::controllerOf(window);
    ASSERT_TRUE(controller && controller->canBeMemorized());
    const QString before = storedRecords();
    // Asking for the dictionary is what writes the record, hence the count taken before it and the
    // comparison after.
    const QVariantMap reopen = controller->reopenWindowDictionary();
    ASSERT_FALSE(reopen.isEmpty());
    EXPECT_EQ(storedRecords().toInt(), before.toInt() + 1) << "the settings are stored";
    closeAll();
    // The dictionary holds what a stored command needs: commandId becomes its kind and
    // firstDataPointer its data.
    ReportDefType* again =
        replay(int16_t(reopen.value(QStringLiteral("commandId")).toInt()), kByteOrderLittle,
               reopen.value(QStringLiteral("firstDataPointer")).toByteArray());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reportDefType, kind);
}
