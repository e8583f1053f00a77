// The interchange writer through the program: what each list writes, the text and amount rules, python's
// csv reader over the output, the round trip into a second company, the stop, and the hooks the lower
// areas call.

#include "ExchangeFixture.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "exchange/InterchangeFormat.h"
#include "exchange/InterchangeWriter.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayrollExchange.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using namespace exchangetest;
using exchange::kImportRead;
using exchange::WhatToExport;

namespace {

// Splits the whole file at '\n' and leaves any '\r' in place. A file that cannot be opened gives
// the same empty list as an empty file, so the tests that index into the result check its size
// first.
QList<QByteArray> linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    // Split leaves an empty piece after the last line end. Just that one goes, so a blank line
    // inside or at the end of the text still counts: "a\n\n" gives "a" and "".
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

// A progress window whose Cancel the user clicks when it shows an entry whose name starts so.
class CancellingView : public WorkingView {
public:
    explicit CancellingView(QString at) : m_at(std::move(at)) {}
    void setShowCancelButton(bool) override {}
    void setIndeterminate() override {}
    void restoreFrame(const QString&) override {}
    void centre() override {}
    void setTitle(const QString&) override {}
    // The click is imitated by raising the abort flag on the shared TFWorking. That object
    // outlives this view, so whoever uses the view has to reset the flag afterwards.
    void setProgressText(const QString& text) override {
        if (text.startsWith(m_at))
            TFWorking::sharedInstance().setUserAborted();
    }
    void setBarText(const QString&) override {}
    void setBarPercent(int) override {}
    void showWindow() override {}
    // Answers true each time, so the flag set in setProgressText is the one way this view asks for
    // a stop.
    bool runModalSessionOnce() override { return true; }
    void closeWindow() override {}

private:
    QString m_at;
};

class InterchangeExport : public ExchangeCompany {
protected:
    // A small company entered through the import: accounts, names, items, a group, a budget and invoices.
    void fillCompany() {
        // Each pair is a field number and its text as it would stand in the file, quotes and
        // escapes included. Design and Prints occur twice: first as items of their own, then
        // between Bundle's line and the line of type 16 as the group's members. The first invoice
        // must balance: 1 at 1234.50 and 10 at 2.50 make 1259.50, the header's amount. Tests
        // depend on these names, counts and dates, so a line added here changes their expected
        // numbers.
        LxfBuilder b = builder();
        b.line(5, {{9, "Receivables"}, {12, "AR"}})
            .line(5, {{9, "Sales"}, {12, "INCOME"}, {13, "\"Hardware, Tools\""}})
            .line(5, {{9, "Expenses:Office"}, {12, "EXPENSE"}})
            .line(7, {{9, "East"}})
            .line(17, {{9, "Net 30"}, {84, "30"}})
            .line(9, {{9, "Cafe"}, {22, "Say \"hi\"\\nthen C:\\\\new"}, {76, "555-0100"}})
            .line(9, {{9, "Cafe:Terrace"}})
            .line(11, {{9, "Paper Mill"}, {40, "1 Mill Road"}})
            .line(11, {{9, "Ink Works"}})
            .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "\"1,234.50\""}, {23, "Sales"}})
            .line(15, {{9, "Prints"}, {58, "NONINVENTORY"}, {59, "2.50"}, {23, "Sales"}})
            .line(15, {{9, "Bundle"}, {58, "GROUP"}})
            .line(15, {{9, "Design"}, {58, "SERVICE"}, {56, "1"}})
            .line(15, {{9, "Prints"}, {58, "NONINVENTORY"}, {56, "10"}})
            .line(16, {})
            .line(65, {{13, "Call the bank"}, {7, "2/3/12"}})
            .line(66, {{174, "Van"}, {175, "White"}})
            .line(21, {{35, "INVOICE"}, {7, "3/4/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "1259.50"}})
            .line(22, {{23, "Sales"}, {24, "-1234.50"}, {57, "Design"}, {56, "1"}, {59, "1234.50"}})
            .line(22, {{23, "Sales"}, {24, "-25.00"}, {57, "Prints"}, {56, "10"}, {59, "2.50"}})
            .line(23, {})
            .line(21,
                  {{35, "INVOICE"}, {7, "3/9/12"}, {23, "Receivables"}, {9, "Cafe:Terrace"}, {24, "5.00"}})
            .line(22, {{23, "Sales"}, {24, "-5.00"}, {28, "East"}})
            .line(23, {});
        // One budget line holds the amount field twelve times, so its fields are given as lists of
        // texts instead of one text each.
        std::vector<QByteArray> amounts(12, "100.00");
        b.lineRepeated(6, {{23, {"Expenses:Office"}}, {24, amounts}, {27, {"1/1/2012"}}});
        // The ASSERT macros need a function returning void, and a failure here returns from this
        // helper alone: the calling test runs on with the failure recorded.
        ASSERT_EQ(import(b, QStringLiteral("company.lxf")), kImportRead)
            << reporter.messages.join(QLatin1Char('|')).toStdString();
        // Even a warning fails the setup. A test that looks at reporter.raised later can therefore
        // take what it finds as coming from its own steps.
        ASSERT_TRUE(reporter.raised.empty());
    }
    // Calls the writer directly, past the dialogs that DoExport goes through. The outcome is
    // checked with EXPECT, so the path comes back even after a failure and the caller can still
    // put back the settings it changed. Two exports that are to be compared need different names,
    // since both land in the same directory.
    QString exportTo(const WhatToExport& what, const QString& name) {
        const QString path = dir.filePath(name);
        const exchange::ExportOutcome out = exchange::ExportImpl(what, path, tables(), false);
        EXPECT_FALSE(out.failed || out.stopped);
        return path;
    }
    // The kExport constants are indexes into bytes, where 1 chooses the list. Kinds not named keep
    // what a new WhatToExport starts with.
    static WhatToExport only(std::initializer_list<int> lists) {
        WhatToExport w;
        for (const int l : lists)
            w.bytes[size_t(l)] = 1;
        return w;
    }
    // The data lines of a file as records without the record numbers, stamps and links, which a new
    // company gives anew.
    QStringList canonical(const QString& path) const {
        // One state reads the whole file, line after line in file order, because the definition
        // lines decide how the data lines below them are read. A record of type 7 with just field
        // 9 set to East becomes "7|9=East". Records and fields keep their order, so two files with
        // the same content in another order compare as different.
        exchange::FormatState state(tables());
        QStringList out;
        for (const QByteArray& line : linesOf(path)) {
            exchange::LxfRecord r;
            // The record is looked at only after readLine has said there is one; definition lines
            // give none. Type 4 is the header, whose data line holds the version and time of the
            // export and so differs between runs.
            if (!state.readLine(line, 0, &r).hasRecord || r.lineType == 4)
                continue;
            QStringList fields{QString::number(r.lineType)};
            for (const exchange::LxfField& f : r.fields)
                if (f.field != 10 && f.field != 11 && f.field != 33 && f.field != 88)
                    fields << QString::number(f.field) + QLatin1Char('=') + QString::fromUtf8(f.raw);
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(InterchangeExport, OnlyVendorsWritesTheHeaderAndTheVendors) {
    fillCompany();
    const QList<QByteArray> lines = linesOf(exportTo(only({exchange::kExportVendors}), "v.lxf"));
    // Two header lines (definition and data), the vendors' definition line and two vendors make
    // five. It is an ASSERT because the lines are indexed next.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith('!' + tables().lineKeyword(4) + '\t'));
    // The tab after the keyword makes the whole keyword match, so a longer one with the same
    // beginning does not pass.
    EXPECT_TRUE(lines[1].startsWith(tables().lineKeyword(4) + '\t'));
    EXPECT_TRUE(lines[2].startsWith('!' + tables().lineKeyword(11) + '\t'));
    // Ink Works was imported after Paper Mill but is expected first: the vendors are written by
    // name, not in order of entry.
    EXPECT_TRUE(lines[3].startsWith(tables().lineKeyword(11) + "\tInk Works\t"));
    EXPECT_TRUE(lines[4].startsWith(tables().lineKeyword(11) + "\tPaper Mill\t"));
}

TEST_F(InterchangeExport, TheProgressRangeCountsEachChosenKindOfName) {
    fillCompany();
    // Two vendors; two customers (one a job); the budget; the two invoices are ten steps, no link.
    EXPECT_EQ(exchange::ExportProgressTotal(only({exchange::kExportVendors})), 2);
    // Cafe and its job Cafe:Terrace count one each, and the single budget makes three.
    EXPECT_EQ(exchange::ExportProgressTotal(only({exchange::kExportCustomers, exchange::kExportBudgets})), 3);
    WhatToExport everything;
    everything.everything();
    // The two choices differ in bytes[0] alone, so the steps of the lists cancel out in the
    // subtraction and what remains is the share of the transactions.
    WhatToExport lists = everything;
    lists.bytes[0] = 1;
    EXPECT_EQ(exchange::ExportProgressTotal(everything) - exchange::ExportProgressTotal(lists), 10);
}

TEST_F(InterchangeExport, TextAmountAndDateRules) {
    fillCompany();
    SystemMetrics& metrics = *TFGetSystemMets();
    // The writer takes its separators from the program-wide metrics, so the test sets its own to
    // get the same text on any machine. The old values are copied first because the setters change
    // the shared object.
    const QString decimal = QString(QLatin1Char(metrics.decimalChar()));
    const QString thousands = QString::fromStdString(metrics.thouSepUtf8());
    metrics.setDecimal(QStringLiteral("."));
    metrics.setThouSep(QStringLiteral(","));
    const QString path =
        exportTo(only({exchange::kExportAccounts, exchange::kExportCustomers, exchange::kExportItems,
                       exchange::kExportToDos, exchange::kExportBudgets}),
                 "rules.lxf");
    // Put back before the first check, so that a failing ASSERT further down cannot leave the
    // changed separators to later tests.
    metrics.setDecimal(decimal);
    metrics.setThouSep(thousands);
    const QByteArray all = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The comma alone brings the quotes, though the fields are parted by tabs. The tabs in the
    // expected text show that the quotes enclose the whole field.
    EXPECT_TRUE(all.contains("\t\"Hardware, Tools\"\t"));
    // The double quotes of the imported note come out as single ones, while the line break stays
    // the two characters \n and the backslash stays doubled, so the note takes up one line of the
    // file.
    EXPECT_TRUE(all.contains("\tSay 'hi'\\nthen C:\\\\new\t"));
    // The thousands separator is a comma here, so an amount is quoted by the same rule as a text.
    EXPECT_TRUE(all.contains("\t\"1,234.50\"\t"));
    EXPECT_TRUE(all.contains("\t2/3/12\t"));   // a to-do of 2012: year 12
    EXPECT_TRUE(all.contains("\t1/1/2012\t")); // a budget's start, all four digits
    // The group line, its members and the end.
    const QList<QByteArray> lines = linesOf(path);
    // Definition lines begin with '!' and cannot match, so this finds Bundle's data line. The
    // ASSERT stops the test while the index is still -1, before it is used.
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(tables().lineKeyword(15) + "\tBundle\t"))
            group = i;
    ASSERT_GT(group, 0);
    EXPECT_TRUE(lines[group + 1].startsWith(tables().lineKeyword(15) + "\tDesign\t"));
    EXPECT_TRUE(lines[group + 2].startsWith(tables().lineKeyword(15) + "\tPrints\t"));
    // Compared whole, not by its start: the end line is the bare keyword, with no tab after it.
    EXPECT_EQ(lines[group + 3], tables().lineKeyword(16));
}

TEST_F(InterchangeExport, PythonsCsvReaderParsesEveryLineFieldForField) {
    // Checked before the company is filled, so a machine without python3 skips the test without
    // that work.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "no python3";
    fillCompany();
    WhatToExport everything;
    everything.everything();
    const QString path = exportTo(everything, "all.lxf");
    QProcess python;
    // With -c the path arrives as sys.argv[1]. Opening with newline='' leaves the line ends to the
    // csv module, and JSON brings the fields back with tabs and quotes intact.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'),"
                                 " delimiter='\\t', quotechar='\"'))\n"
                                 "print(json.dumps(rows))"),
                  path});
    // Also false when python could not be started, so the exit code below belongs to a process
    // that really ended.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    const QList<QByteArray> lines = linesOf(path);
    // A quoted field running over a line end would make python join two lines into one row, so
    // equal counts show that each record keeps to its line. Output that is not JSON gives an empty
    // array and fails here too.
    ASSERT_EQ(rows.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Python strips the quotes, so SplitFields has to do the same: "1,234.50" with quotes in
        // the file is 1,234.50 without them on both sides.
        const std::vector<QByteArray> ours = exchange::SplitFields(lines[i], '\t');
        const QJsonArray theirs = rows[i].toArray();
        ASSERT_EQ(size_t(theirs.size()), ours.size()) << lines[i].constData();
        for (size_t k = 0; k < ours.size(); ++k)
            EXPECT_EQ(theirs[qsizetype(k)].toString().toUtf8(), ours[k]) << lines[i].constData();
    }
}

TEST_F(InterchangeExport, RoundTripIntoASecondCompany) {
    fillCompany();
    WhatToExport everything;
    everything.everything();
    const QString first = exportTo(everything, "first.lxf");
    // A second export differs only in its header line.
    const QList<QByteArray> again = linesOf(exportTo(everything, "again.lxf"));
    QList<QByteArray> firstLines = linesOf(first);
    ASSERT_EQ(again.size(), firstLines.size());
    for (qsizetype i = 0; i < again.size(); ++i) {
        // Skips the header's data line, which carries the time of the export. The header's
        // definition line starts with '!' and is still compared.
        if (!again[i].startsWith(tables().lineKeyword(4) + '\t')) {
            EXPECT_EQ(again[i], firstLines[i]);
        }
    }
    // Counted while the first company is open; after the close the same call answers for the
    // second.
    const int64_t transactions = GetTotalTransactions();

    // A new company made through the program takes the file whole.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    const QString second = dir.filePath(QStringLiteral("Second.tf2012"));
    // Answers in place of the file dialog. The path is captured by value because the hook is kept
    // in a program-wide object, beyond the life of this local.
    companyShellHooks().chooseNewCompanyFile = [second](const QString&, const QString&, const QString&,
                                                        const QString&) { return second; };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Second"), QStringLiteral("Second")));
    programtest::turn();
    // Calls DoImport itself, since the fixture's import() would first build and save a file, and
    // here the exported one is to be read.
    ASSERT_EQ(exchange::DoImport(first, true, false), kImportRead)
        << reporter.messages.join(QLatin1Char('|')).toStdString();
    programtest::turn();
    EXPECT_EQ(GetTotalTransactions(), transactions);
    // Found by its full name, which shows that the job came in under its customer and not as a
    // name of its own.
    EXPECT_GT(find(kNamesListID, QStringLiteral("Cafe:Terrace"), 1), 0);
    const QStringList before = canonical(first);
    const QStringList after = canonical(exportTo(everything, "second.lxf"));
    EXPECT_EQ(after, before);
}

TEST_F(InterchangeExport, AStopDeletesTheFileAndSaysSo) {
    fillCompany();
    const QString path = dir.filePath(QStringLiteral("stopped.lxf"));
    // These two hooks stand for the user's choices, so that DoExport runs the whole command
    // without a dialog.
    exchange::exportHooks().chooseLists = [](WhatToExport& w) {
        w.bytes[exchange::kExportAccounts] = w.bytes[exchange::kExportCustomers] = 1;
        return true;
    };
    exchange::exportHooks().chooseFile = [path] { return path; };
    const WorkingViewFactory previous =
        TFWorking::setViewFactory([] { return std::make_unique<CancellingView>(QStringLiteral("Cafe")); });
    // Each reading is 1000 later than the last (1000, 2000, 3000), so time passes for the progress
    // window without the test having to wait.
    TFWorking::setTickSource([tick = uint32_t(0)]() mutable { return tick += 1000; });
    // Cleared so that the count of one below is the export's own message.
    alerts.shown.clear();
    exchange::DoExport(1);
    // The view factory, the tick source and the abort flag are all program-wide. Left as they are,
    // they would reach into later tests, and the raised flag would mark their work as cancelled.
    TFWorking::setViewFactory(previous);
    TFWorking::setTickSource({});
    TFWorking::sharedInstance().resetUserAborted();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(alerts.shown.size(), 1);
    // The text may stand in either part of the alert, so both are searched.
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("did not finish")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("did not finish")));
}

TEST_F(InterchangeExport, HooksOfTheLowerAreas) {
    fillCompany();
    // The payroll-forms export: the header and the chart of accounts only.
    const QString chart = dir.filePath(QStringLiteral("chart.lxf"));
    ASSERT_TRUE(payrollExchangeHooks().exportHeaderAndChart(chart));
    for (const QByteArray& line : linesOf(chart)) {
        const bool header =
            line.startsWith(tables().lineKeyword(4) + '\t') || line.startsWith("!" + tables().lineKeyword(4));
        const bool account =
            line.startsWith(tables().lineKeyword(5) + '\t') || line.startsWith("!" + tables().lineKeyword(5));
        EXPECT_TRUE(header || account) << line.constData();
    }
    // An import inside the caller's store transaction, committed once by the caller: the customer the file
    // adds is the one its invoice names.
    LxfBuilder b = builder();
    b.line(9, {{9, "Late Customer"}})
        .line(21, {{35, "INVOICE"}, {7, "4/4/12"}, {23, "Receivables"}, {9, "Late Customer"}, {24, "7.00"}})
        .line(22, {{23, "Sales"}, {24, "-7.00"}})
        .line(23, {});
    const QString path = dir.filePath(QStringLiteral("nested.lxf"));
    ASSERT_TRUE(b.save(path));
    const int names = count(kNamesListID);
    const int64_t transactions = GetTotalTransactions();
    {
        // The import gets the caller's connection with its transaction already open. Its result is
        // checked with EXPECT, so endTransaction runs in either case, and the connection is gone
        // before the counts are taken.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        EXPECT_EQ(payrollExchangeHooks().importFile(c.get(), path), kImportRead);
        EXPECT_TRUE(c->endTransaction(true));
    }
    programtest::turn();
    // Exactly one name more: the invoice found the customer added a line earlier in the same
    // uncommitted transaction and did not add a second.
    EXPECT_EQ(count(kNamesListID), names + 1);
    EXPECT_EQ(GetTotalTransactions(), transactions + 1);
    EXPECT_TRUE(reporter.raised.empty()) << reporter.messages.join(QLatin1Char('|')).toStdString();

    // The list engine's import of one new entry answers its record number; 0 after a failed line.
    LxfBuilder one = builder();
    one.line(7, {{9, "West"}});
    ASSERT_TRUE(one.save(dir.filePath(QStringLiteral("one.lxf"))));
    // The hook names a path, not a content, so the second import below reads whatever has been
    // saved under one.lxf by then.
    exchange::importCommandHooks().chooseFile = [this] { return dir.filePath(QStringLiteral("one.lxf")); };
    exchange::CImportLXF reader;
    reader.SetShowProgress(false);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    const int16_t west = EdListImportNewItem(c.get(), list(kClassesListID), 0, 0, reader);
    programtest::turn();
    EXPECT_GT(west, 0);
    // The number answered must be the entry's real record number, so it is compared with a search
    // by name.
    EXPECT_EQ(west, find(kClassesListID, QStringLiteral("West")));
    LxfBuilder bad = builder();
    // The definition is narrowed to field 12, so this entry comes without field 9, which gave West
    // its name.
    bad.define(7, {12}).line(7, {{12, "x"}});
    ASSERT_TRUE(bad.save(dir.filePath(QStringLiteral("one.lxf"))));
    // The reporter answers the first report with false, which refuses to go on; later reports
    // would get its default answer.
    reporter.answers = {false};
    EXPECT_EQ(EdListImportNewItem(c.get(), list(kClassesListID), 0, 0, reader), 0);
}

} // namespace

namespace {

TEST_F(InterchangeExport, AnOverLongLineIsCutToFitAndSaysWhose) {
    // A note longer than a line may be, as the customer's own window may keep it.
    Name n(kNameCustomer);
    // Written straight to the name list, not through an import, so that the note is stored at its
    // full length of 9000.
    n.name = QStringLiteral("Long Note");
    n.note = QString(9000, QLatin1Char('n'));
    n.jobDescription = QString(150, QLatin1Char('j'));
    ASSERT_GT(write(gpNameList(), 1, n), 0);
    // Emptied so that exactly one report can be expected from the export of the one line that is
    // too long.
    reporter.raised.clear();
    reporter.messages.clear();
    const QString path = exportTo(only({exchange::kExportCustomers}), "long.lxf");
    ASSERT_EQ(reporter.raised.size(), 1u);
    EXPECT_EQ(std::get<0>(reporter.raised[0]), exchange::kErrLineCut);
    // The message has to name the customer, or a user could not tell which entry was shortened.
    EXPECT_TRUE(reporter.messages[0].contains(QStringLiteral("Long Note")));
    for (const QByteArray& line : linesOf(path))
        EXPECT_LE(line.size(), exchange::kMaxLineBytes);
    // The reader takes the cut line whole, and of its note what the company keeps, saying so.
    reporter.raised.clear();
    ASSERT_EQ(exchange::DoImport(path, true, false), kImportRead);
    // One report, and of another kind than the writer's: the line itself is now within the limit,
    // and what is cut this time is the text the company keeps.
    ASSERT_EQ(reporter.raised.size(), 1u);
    EXPECT_EQ(std::get<0>(reporter.raised[0]), exchange::kErrTextsCut);
}

TEST_F(InterchangeExport, RoundTripUnderAGermanNumberLocale) {
    SystemMetrics& metrics = *TFGetSystemMets();
    const QString decimal = QString(QLatin1Char(metrics.decimalChar()));
    const QString thousands = QString::fromStdString(metrics.thouSepUtf8());
    // Comma and point trade places, so the same 1234.50 is written 1.234,50. Import, export and
    // second import all run under this setting, as the file holds amounts in the separators of the
    // program that wrote it.
    metrics.setDecimal(QStringLiteral(","));
    metrics.setThouSep(QStringLiteral("."));
    LxfBuilder b = builder();
    b.line(5, {{9, "Receivables"}, {12, "AR"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "1.234,50"}})
        .line(21, {{35, "INVOICE"}, {7, "3/4/12"}, {23, "Receivables"}, {9, "Cafe"}, {24, "1.234,50"}})
        .line(22, {{23, "Sales"}, {24, "-1.234,50"}, {57, "Design"}, {56, "1"}, {59, "1.234,50"}})
        .line(23, {});
    // Kept and checked at the end, once the separators are back.
    const int result = import(b);
    WhatToExport everything;
    everything.everything();
    const QString first = exportTo(everything, "de1.lxf");
    const QByteArray text = [&] {
        QFile f(first);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const int64_t transactions = GetTotalTransactions();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    const QString second = dir.filePath(QStringLiteral("Zweite.tf2012"));
    companyShellHooks().chooseNewCompanyFile = [second](const QString&, const QString&, const QString&,
                                                        const QString&) { return second; };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Zweite"), QStringLiteral("Zweite")));
    programtest::turn();
    const int imported = exchange::DoImport(first, true, false);
    programtest::turn();
    const QStringList after = canonical(exportTo(everything, "de2.lxf"));
    metrics.setDecimal(decimal);
    metrics.setThouSep(thousands);
    ASSERT_EQ(result, kImportRead) << reporter.messages.join(QLatin1Char('|')).toStdString();
    // Here it is the decimal comma that brings the quotes; the point between the thousands would
    // not need them.
    EXPECT_TRUE(text.contains("\t\"1.234,50\"\t")) << text.constData();
    EXPECT_EQ(imported, kImportRead);
    EXPECT_EQ(GetTotalTransactions(), transactions);
    EXPECT_EQ(after, canonical(first));
}

// A company of every list and of transactions that use most header and line fields, on a held clock:
// its whole export, the header line apart, is compared with the file kept in tests/exchange/data, so a
// faster writer keeps writing the same bytes.
class InterchangeExportBytes : public InterchangeExport {
protected:
    // Set in the constructor because googletest runs SetUp, where the company is made, only after
    // it.
    InterchangeExportBytes() { clockStart = programtest::booksYearNow(); }
    // Needs fillCompany first: these lines use its accounts, the item Prints, the class East, the
    // terms Net 30 and the vendor Ink Works. Each transaction balances, as in the first invoice,
    // where 120 at 2.50 is 300.00 and the delivery of 10.00 makes 310.00. A change here changes
    // the exported bytes, and the kept file has to change with it.
    void fillMore() {
        LxfBuilder b = builder();
        b.line(5, {{9, "Checking"}, {12, "BANK"}, {14, "1010"}, {13, "Main, street branch"}})
            .line(5, {{9, "Payables"}, {12, "AP"}})
            .line(5, {{9, "Expenses:Travel"}, {12, "EXPENSE"}, {14, "6100"}})
            .line(10, {{9, "Retail"}})
            .line(12, {{9, "Supplies"}})
            .line(18, {{9, "Courier"}})
            .line(19, {{9, "Cheque"}})
            .line(20, {{9, "Thank you"}})
            .line(14, {{9, "Sam Rep"}, {76, "555-0142"}})
            .line(13, {{9, "Ann Lee"}, {82, "AL"}, {40, "9 Elm"}, {103, "Ann"}, {105, "Lee"}})
            .line(9, {{9, "Harbour Shop"},
                      {63, "Harbour Shop"},
                      {64, "4 Quay"},
                      {65, "Port Town"},
                      {68, "Dock 2"},
                      {75, "Retail"},
                      {45, "Net 30"},
                      {15, "2500.00"},
                      {103, "Lena"},
                      {105, "Berg"},
                      {112, "Tuesdays"},
                      {168, "Refit"},
                      {171, "2/1/12"}})
            .line(11, {{9, "Gull Traders"}, {81, "Supplies"}, {93, "Gull Traders Ltd"}, {162, "Y"}})
            // The bill-to lines are the customer's address, kept as the customer's.
            .line(21, {{35, "INVOICE"},
                       {7, "4/2/12"},
                       {23, "Receivables"},
                       {9, "Harbour Shop"},
                       {24, "310.00"},
                       {36, "1001"},
                       {37, "First, with a comma"},
                       {39, "Y"},
                       {40, "Harbour Shop"},
                       {41, "4 Quay"},
                       {42, "Port Town"},
                       {54, "5/2/12"},
                       {45, "Net 30"},
                       {49, "Courier"},
                       {50, "4/3/12"},
                       {51, "Sam Rep"},
                       {46, "Dock"},
                       {53, "PO-7"},
                       {47, "Invoice"},
                       {48, "Thank you"},
                       {68, "Dock 2"},
                       {69, "Harbour Road"}})
            .line(22, {{23, "Sales"},
                       {24, "-300.00"},
                       {57, "Prints"},
                       {56, "120"},
                       {59, "2.50"},
                       {28, "East"},
                       {37, "Posters \"A2\""},
                       {16, "Y"}})
            .line(22, {{23, "Sales"}, {24, "-10.00"}, {37, "Delivery"}})
            .line(23, {})
            .line(21, {{35, "CHECK"},
                       {7, "4/5/12"},
                       {23, "Checking"},
                       {9, "Gull Traders"},
                       {24, "-40.00"},
                       {36, "501"},
                       {38, "Y"}})
            .line(22, {{23, "Expenses:Travel"}, {24, "40.00"}, {9, "Harbour Shop"}, {17, "BILLABLE"}})
            .line(23, {})
            .line(21, {{35, "BILL"}, {7, "4/9/12"}, {23, "Payables"}, {9, "Ink Works"}, {24, "-75.00"}})
            .line(22, {{23, "Expenses:Office"}, {24, "75.00"}, {37, "Toner\\nand paper"}})
            .line(23, {})
            .line(21, {{35, "JOURNAL"}, {7, "4/30/12"}, {23, "Checking"}, {24, "12.34"}, {38, "P"}})
            .line(22, {{23, "Expenses:Travel"}, {24, "-12.34"}})
            .line(23, {})
            .line(65, {{13, "Send the\\nstatements"}, {7, "5/1/12"}, {348, "Y"}});
        ASSERT_EQ(import(b, QStringLiteral("more.lxf")), kImportRead)
            << reporter.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(reporter.raised.empty()) << reporter.messages.join(QLatin1Char('|')).toStdString();
        // A note of two-byte characters too long for a line: cut at a character.
        Name n(kNameCustomer);
        n.name = QStringLiteral("Cr\u00e8me Bar");
        // 3000 characters of two bytes and 3000 of one are 6000 characters but 9000 bytes in
        // UTF-8, so the limit on a line has to be measured in bytes.
        n.note = QString(3000, QChar(0xE9)) + QString(3000, QLatin1Char('n'));
        // The sharp s and the two trailing spaces bring the treatment of both into the compared
        // bytes.
        n.addr[0] = QStringLiteral("Stra\u00dfe 1  ");
        ASSERT_GT(write(gpNameList(), 1, n), 0);
        keepAddressAsTheCustomers(QStringLiteral("Harbour Shop"));
    }
    // The invoice's bill-to lines stored as "the customer's address", as a header may keep them: the file
    // holds the customer's lines all the same.
    void keepAddressAsTheCustomers(const QString& customer) {
        const int16_t name = find(kNamesListID, customer, 1);
        ASSERT_GT(name, 0);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        bool marked = false;
        // Looks through the first 99 record numbers and stops at the first transaction with this
        // customer, so later ones stay untouched. If none is found, the ASSERT after the loop
        // fails.
        for (uint32_t recNum = 1; !marked && recNum < 100; ++recNum) {
            TransType t;
            // The order matters: t is looked at only after a successful read, and targs[0] only
            // when there is at least one.
            if (ReadTrans(*c, recNum, t, false) != 1 || t.NumTargs() == 0 || t.targs[0].name != name)
                continue;
            // Only the first address line gets the mark; the transaction is then written back
            // whole under its own record number.
            t.addr[0] = gAddrClean;
            ASSERT_TRUE(MasterWrite(*c, recNum, t));
            marked = true;
        }
        ASSERT_TRUE(marked);
        programtest::turn();
    }
    static QByteArray kept() {
        // A resource path, so the expected text comes from the test program's resources and not
        // from the working directory.
        QFile f(QStringLiteral(":/golden/export-everything.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(InterchangeExportBytes, EverythingIsWrittenAsItWasKept) {
    fillCompany();
    fillMore();
    SystemMetrics& metrics = *TFGetSystemMets();
    const QString decimal = QString(QLatin1Char(metrics.decimalChar()));
    const QString thousands = QString::fromStdString(metrics.thouSepUtf8());
    metrics.setDecimal(QStringLiteral("."));
    metrics.setThouSep(QStringLiteral(","));
    WhatToExport everything;
    everything.everything();
    const QList<QByteArray> lines = linesOf(exportTo(everything, "everything.lxf"));
    metrics.setDecimal(decimal);
    metrics.setThouSep(thousands);
    // The header's data line holds the version and the time of the export.
    ASSERT_GT(lines.size(), 2);
    ASSERT_TRUE(lines[1].startsWith(tables().lineKeyword(4) + '\t'));
    // fillMore ended its import with no reports, so this one is for the customer whose note is too
    // long for a line.
    ASSERT_EQ(reporter.raised.size(), 1u);
    EXPECT_EQ(std::get<0>(reporter.raised[0]), exchange::kErrLineCut);
    std::vector<std::string> written;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (i != 1)
            written.push_back(lines[i].toStdString());
    // If the kept file could not be read, split still gives one empty piece. It is dropped below,
    // and the comparison fails against an empty list.
    std::vector<std::string> expected;
    for (const QByteArray& line : kept().split('\n'))
        expected.push_back(line.toStdString());
    ASSERT_FALSE(expected.empty());
    expected.pop_back(); // after the last line end
    EXPECT_EQ(written, expected);
}

} // namespace
