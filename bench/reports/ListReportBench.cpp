// The customer contact list (214) over 10,000 and 30,000 customers: making its live sub-list (the populate
// step) and filling every line, beside a plain SQL query of the same names in the same order (the names
// checked equal). Aim: within 5x the query and linear. Then one customer renamed: the sub-list follows in
// place (the same sub-list, the entry moved), timed. Run by hand: bench_list_report [TF_BENCH_COUNT=...].

#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/RunLoop.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "records/AccountRecords.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportLines.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Reads the file through its own read-only connection, so it sees only what was saved. The time
// runs from the open to the close, copying of the names included, and is written through `ms`,
// which must not be null. If the statement can't be prepared the list comes back empty and
// compares unequal to any report that has lines.
QStringList plainNames(const QString& path, double* ms) {
    QElapsedTimer t;
    t.start();
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // The order has to match the report's, since the two lists are compared position by position.
    // NOCASE folds only the letters A to Z.
    const char* sql = "SELECT ZNAME FROM ZNAMES WHERE ZTYPE = 0 ORDER BY ZNAME COLLATE NOCASE";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    *ms = double(t.nsecsElapsed()) / 1e6;
    return out;
}

// Times are in milliseconds. The flags start false, so a run that returns early prints NO rather
// than passing.
struct Run {
    double populate = 0, lines = 0, plain = 0, change = 0;
    bool equal = false, inPlace = false;
};

Run runReport(const QString& path) {
    Run run;
    auto made = std::make_unique<ListReportDefType>();
    ListReportDefType* report = made.get();
    if (!CreateNewReport(report, 214, QString(), nullptr, nullptr, nullptr) || !GenReport(report))
        return run;
    Tree* tree = report->tree.get();
    QElapsedTimer t;
    t.start();
    // The populate message is sent straight to the tree's callback, so that this step is timed
    // alone; its result is `dataList`, tested right after.
    tree->callback(tree, 3, 0, 0);
    run.populate = double(t.nsecsElapsed()) / 1e6;
    if (!report->dataList)
        return run;
    // Every line as the view would ask for it, with the names kept to compare.
    ListReportRecallTxDict(report);
    // Restarted here so that the recall above stays out of the time for the lines.
    t.restart();
    QStringList names;
    TransLine line;
    const int32_t count = report->dataList->count();
    for (int32_t i = 0; i < count; ++i) {
        // The same `line` is refilled for each row, so the name has to be copied out before the
        // next turn.
        FillInListReportLine(report, i, line);
        names << line.cell(3)->text;
    }
    run.lines = double(t.nsecsElapsed()) / 1e6;
    const QStringList plain = plainNames(path, &run.plain);
    // Sizes are compared first: a missing or extra name counts as a difference, and the loop can
    // index both lists. It stops at the first mismatch.
    run.equal = names.size() == plain.size();
    for (qsizetype i = 0; run.equal && i < names.size(); ++i)
        run.equal = names[i].compare(plain[i], Qt::CaseInsensitive) == 0;
    // One customer renamed: the live sub-list moves the entry.
    const ListReportDataList* before = report->dataList.get();
    EdListType* list = EdListTypeToList(kNamesListID);
    const int16_t rec = report->dataList->recNumAt(0);
    // A copy is changed, not the list's own element, which keeps the old name until the update
    // call below.
    auto changed = std::make_unique<Name>(*static_cast<const Name*>(list->GetElement(rec)));
    // Chosen to sort last: with 10,000 customers the entry should go from position 0 to 9,999.
    changed->name = QStringLiteral("ZZZ renamed");
    // As a saved change reaches the lists.
    t.restart();
    ObjMgrUpdateEdListAfterMutate(list, rec, 1, 1, *changed, true, u"bench");
    run.change = double(t.nsecsElapsed()) / 1e6;
    // In place means the same object, no entry lost or added, and the renamed record at the end.
    // The pointer test comes first, so a list that was dropped is never asked for its count.
    run.inPlace = report->dataList.get() == before && report->dataList->count() == count &&
                  report->dataList->recNumAt(count - 1) == rec;
    // Goes to stderr, which keeps the table on stdout whole; -1 stands for a list that is gone.
    if (!run.inPlace)
        std::fprintf(stderr, "same list %d, count %d of %d, last %d, renamed %d, first now %d\n",
                     int(report->dataList.get() == before), report->dataList ? report->dataList->count() : -1,
                     count, report->dataList ? report->dataList->recNumAt(count - 1) : -1, rec,
                     report->dataList ? report->dataList->recNumAt(0) : -1);
    report->Teardown();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount(30000);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tflistreportbench"));
    if (!temp.isValid())
        return 1;
    EdListForgetMakers();
    benchsupport::RegisterPlainLists();
    ReportInitMod();
    benchsupport::SetAdminUser();
    std::printf("%8s %12s %12s %12s %12s %10s %6s %8s\n", "names", "populate ms", "lines ms", "us per name",
                "plain ms", "change ms", "equal", "in place");
    for (int checkpoint : {10000, 30000}) {
        // A total of 20,000 gives runs of 10,000 and 20,000; one of 5,000 gives a single run of
        // 5,000.
        const int n = std::min(checkpoint, total);
        benchsupport::BenchCompany company;
        company.path = temp.filePath(QStringLiteral("List%1.tf2012").arg(n));
        if (!company.open())
            return 1;
        company.insertCustomers(n);
        company.context().save();
        // Closed and opened again so that the report starts from the saved file, the same one the
        // plain query reads.
        company.close();
        if (!company.open())
            return 1;
        const Run r = runReport(company.path);
        std::printf("%8d %12.1f %12.1f %12.2f %12.1f %10.2f %6s %8s\n", n, r.populate, r.lines,
                    (r.populate + r.lines) * 1000.0 / n, r.plain, r.change, r.equal ? "yes" : "NO",
                    r.inPlace ? "yes" : "NO");
        company.close();
        if (n >= total)
            break;
    }
    return 0;
}
