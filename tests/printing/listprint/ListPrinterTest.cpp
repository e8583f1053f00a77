// The list printer driven by a fake generator: the layouts of the reconciliation report and the register,
// the meanings of special, a text file, a PDF read back with pdftotext, storing without printing.

#include "printing/listprint/ListPrinter.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "lists/engine/EdListPopup.h"
#include "printing/engine/ReportFormatter.h"
#include "printing/listprint/PopListPrinting.h"
#include "support/TestPaths.h"

#include "../PrintRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int16_t kReportList = 15520;
constexpr int16_t kRegisterList = 15530;

// One line the fake generator answers.
struct FakeLine {
    int16_t formatRef = 0, indent = 0, style = 0, special = 0;
    std::optional<QStringList> values;
};

// Answers the title line, then the scripted lines, then the end mark; records every call.
struct FakeGenerator {
    QString title = QStringLiteral("Checking as of 12/31/2013");
    std::vector<FakeLine> lines;
    std::vector<std::pair<int16_t, int32_t>> calls;

    PListProc proc() {
        return [this](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
            calls.emplace_back(mode, index);
            if (mode == kPListMsgOpening)
                return PListJoin({title});
            if (mode != kPListMsgLine || !attr || index < 0 || size_t(index) >= lines.size())
                return std::nullopt;
            const FakeLine& l = lines[size_t(index)];
            attr->formatRef = l.formatRef;
            attr->indent = l.indent;
            attr->style = l.style;
            attr->special = l.special;
            if (!lines[size_t(index)].values)
                return std::nullopt;
            return PListJoin(*lines[size_t(index)].values);
        };
    }
    int lineCalls() const {
        int n = 0;
        for (const auto& c : calls)
            n += c.first == kPListMsgLine;
        return n;
    }
};

FakeLine data(int16_t formatRef, QStringList values, int16_t style = 0, int16_t indent = 0) {
    return {formatRef, indent, style, kPListSpecialData, std::move(values)};
}
FakeLine special(int16_t value, int16_t formatRef = 0, std::optional<QStringList> values = std::nullopt) {
    return {formatRef, 0, 0, value, std::move(values)};
}

// The report's lines: a summary, the detail titles, a page break, detail rows, and lines after the end.
FakeGenerator reportGenerator() {
    FakeGenerator g;
    g.lines = {
        data(103, {"Cleared Transactions"}, 1),
        special(kPListSpecialBlank),
        data(101, {"     Cleared Balance", "1,234.56"}),
        special(kPListSpecialSkip, 101, QStringList{"SKIPPED TEXT", "9.99"}),
        data(104, {"     Payments", "2", "items", "-150.00"}),
        data(77, {"NO SUCH STYLE"}),
        special(kPListSpecialColTitles, 102),
        special(kPListSpecialPageBreak),
        data(102, {"12/01/2013", "1001", "Hardware Co", "Nails", "Supplies", "X", "-100.00"}),
        data(102, {"12/02/2013", "1002", "Paper Mill", "Reams", "Office", "", "-50.00"}),
        data(0, {"First style by zero", "7.00"}),
        special(kPListSpecialEnd),
        data(101, {"AFTER THE END", "0.00"}),
    };
    return g;
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ListPrinterTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(ListPrinterTest, AuthoredLayoutsFitAPageAtTheirWidestAndTitleTheirMainStyles) {
    struct Expect {
        int16_t res;
        std::vector<std::pair<int16_t, size_t>> styles; // id, column count
        std::vector<int16_t> titled;
    };
    const Expect cases[] = {
        {kReportList, {{101, 2}, {102, 7}, {103, 1}, {104, 4}}, {102}},
        {kRegisterList, {{101, 8}, {102, 8}, {103, 4}, {104, 5}}, {101, 102}},
    };
    for (const Expect& e : cases) {
        QString error;
        const auto layout = PListReadLayout(e.res, &error);
        ASSERT_TRUE(layout) << e.res << " " << error.toStdString();
        ASSERT_TRUE(layout->opening);
        EXPECT_EQ(layout->opening->count, 1);
        ASSERT_EQ(layout->styles.size(), e.styles.size());
        for (size_t i = 0; i < e.styles.size(); ++i) {
            const PListLineStyle& s = layout->styles[i];
            EXPECT_EQ(s.id, e.styles[i].first);
            EXPECT_EQ(s.columns.size(), e.styles[i].second) << s.id;
            const bool titled = std::find(e.titled.begin(), e.titled.end(), s.id) != e.titled.end();
            EXPECT_EQ(s.hasTitles, titled) << s.id;
            int total = -1;
            for (const PListColumn& c : s.columns) {
                total += 1 + c.maxWidth;
                EXPECT_LE(c.minWidth, c.maxWidth);
                if (titled) {
                    EXPECT_FALSE(c.label.isEmpty()) << s.id;
                }
            }
            EXPECT_LE(total, 76) << e.res << " style " << s.id; // 76 characters make a page's width
        }
    }
    EXPECT_EQ(PListReadLayout(kReportList)->styles[1].columns[6].label, "Amount");
    EXPECT_FALSE(PListReadLayout(32767));
}

TEST_F(ListPrinterTest, TextFileFollowsEverySpecialMeaning) {
    FakeGenerator g = reportGenerator();
    const QString path = file("report.txt");
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::TextFile, path}));
    const QString text = readAll(path);
    const QStringList lines = text.split('\n');

    // A tab-delimited file: page headers (the title, the date, the page number) never reach it; the
    // opening line and the column titles head each page.
    EXPECT_FALSE(text.contains("Reconciliation Report"));
    EXPECT_EQ(lines.value(0), "Checking as of 12/31/2013");
    EXPECT_TRUE(lines.contains("Cleared Transactions"));
    EXPECT_TRUE(lines.contains("Cleared Balance\t1,234.56"));
    EXPECT_TRUE(lines.contains("Payments\t2\titems\t-150.00"));
    EXPECT_TRUE(lines.contains("First style by zero\t7.00"));
    // Skipped lines, lines of a style that does not exist and lines after the end mark are not printed.
    EXPECT_FALSE(text.contains("SKIPPED TEXT"));
    EXPECT_FALSE(text.contains("NO SUCH STYLE"));
    EXPECT_FALSE(text.contains("AFTER THE END"));
    // The end mark is the last line asked for. The job's end answers 2 as every normal end does (nothing
    // left pending): that is no request to print again, so no line is asked twice and mode 4 never comes.
    EXPECT_EQ(g.lineCalls(), 12);
    EXPECT_TRUE(std::none_of(g.calls.begin(), g.calls.end(),
                             [](const auto& c) { return c.first == kPListMsgRestart; }));

    // The detail titles switched by special 3 head the rows after the page break, not the summary; the
    // new page repeats the opening line.
    const qsizetype titles = lines.indexOf("Date\tNum\tName\tMemo\tAccount\tClr\tAmount");
    ASSERT_GE(titles, 1);
    EXPECT_EQ(lines.value(titles - 1), "Checking as of 12/31/2013");
    EXPECT_GT(titles, lines.indexOf("Payments\t2\titems\t-150.00"));
    EXPECT_EQ(lines.value(titles + 1), "12/01/2013\t1001\tHardware Co\tNails\tSupplies\tX\t-100.00");
    // An empty value is an empty field.
    EXPECT_EQ(lines.value(titles + 2), "12/02/2013\t1002\tPaper Mill\tReams\tOffice\t\t-50.00");
}

// The detail rows begin after the summary on the same page, with no page break: their titles head them
// there, once, and the pages after repeat them at the top.
TEST_F(ListPrinterTest, AStyleFirstUsedAfterThePageBeganShowsItsTitlesOnThatPage) {
    FakeGenerator g;
    g.lines = {
        data(103, {"Cleared Transactions"}, 1),
        data(101, {"     Cleared Balance", "1,234.56"}),
        data(102, {"12/01/2013", "1001", "Hardware Co", "Nails", "Supplies", "X", "-100.00"}),
        data(101, {"     Subtotal", "-100.00"}),
        data(102, {"12/02/2013", "1002", "Paper Mill", "Reams", "Office", "", "-50.00"}),
    };
    const QString path = file("titles.txt");
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::TextFile, path}));
    const QStringList lines = readAll(path).split('\n');
    const QString titles = QStringLiteral("Date\tNum\tName\tMemo\tAccount\tClr\tAmount");
    const qsizetype at = lines.indexOf(titles);
    ASSERT_GE(at, 0) << readAll(path).toStdString();
    EXPECT_GT(at, lines.indexOf("Cleared Balance\t1,234.56")) << "after the summary, on the same page";
    // The blank line under the titles leaves no line in a text file.
    EXPECT_EQ(lines.value(at + 1), "12/01/2013\t1001\tHardware Co\tNails\tSupplies\tX\t-100.00");
    EXPECT_EQ(lines.count(titles), 1) << "a style used again does not repeat them on the page";

    // In a PDF the titles stand above the first detail row of page 1.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    const QString pdf = file("titles.pdf");
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::Pdf, pdf}));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_FALSE(shown.contains("Page 2"));
    const qsizetype date = shown.indexOf("Date");
    ASSERT_GE(date, 0) << shown.toStdString();
    EXPECT_LT(date, shown.indexOf("Hardware Co"));
    EXPECT_GT(date, shown.indexOf("Cleared Balance"));
}

TEST_F(ListPrinterTest, PdfShowsTitleColumnsAndTotalsOnNumberedPages) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: run scripts/setup (poppler-utils)";
    FakeGenerator g = reportGenerator();
    // Kept in the build folder, to be looked at.
    const QString path = testsupport::BesideTest(QStringLiteral("list_printer_report.pdf"));
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::Pdf, path}));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* shown :
         {"Reconciliation Report", "Checking as of 12/31/2013", "Cleared Balance", "1,234.56", "Payments",
          "-150.00", "Date", "Amount", "Hardware Co", "-100.00", "Page 1", "Page 2"})
        EXPECT_TRUE(text.contains(shown)) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Page 3"));
    EXPECT_FALSE(text.contains("SKIPPED TEXT"));
    EXPECT_FALSE(text.contains("AFTER THE END"));
}

TEST_F(ListPrinterTest, AReconciliationReportOrAPaymentHistoryPrintsTitledAsItsKind) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed: run scripts/setup (poppler-utils)";
    struct Case {
        PListViewMode kind;
        const char* title;
    } const cases[] = {
        {{11, QStringLiteral("Checking"), true, {}}, "Reconcile Checking Account Summary Report"},
        {{12, QStringLiteral("Checking"), false, {}}, "Reconcile Checking Account Full Last Report"},
        {{13, {}, false, QStringLiteral("1007")}, "Kinds 1007"},
    };
    for (const Case& c : cases) {
        FakeGenerator g = reportGenerator();
        const QString path = dir.filePath(QStringLiteral("kind-%1.pdf").arg(c.kind.mode));
        {
            const PendingListViewModeScope kind(c.kind);
            ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QStringLiteral("Kinds"),
                                      PListDestination{PListDestKind::Pdf, path}));
        }
        const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.title))) << c.kind.mode << "\n" << info.toStdString();
    }
    EXPECT_EQ(PendingListViewMode(), nullptr);
}

TEST_F(ListPrinterTest, ALongListIsPrintedWholeWithItsTitlesOnEveryPage) {
    FakeGenerator g;
    constexpr int kLines = 40000; // more than a 16-bit line counter holds
    for (int i = 0; i < kLines; ++i)
        g.lines.push_back(data(101, {"2013-12-01", "", "Payee " + QString::number(i)}));
    const QString path = file("register.txt");
    ASSERT_TRUE(PListResPrint(kRegisterList, g.proc(), kPListAllLines, 13, QString(),
                              PListDestination{PListDestKind::TextFile, path}));
    const QString text = readAll(path);
    EXPECT_TRUE(text.contains("\tPayee 39999\t"));
    EXPECT_EQ(g.lineCalls(), kLines + 1);

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    g.lines.resize(200);
    g.calls.clear();
    const QString pdf = file("register.pdf");
    ASSERT_TRUE(PListResPrint(kRegisterList, g.proc(), kPListAllLines, 13, QString(),
                              PListDestination{PListDestKind::Pdf, pdf}));
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(shown.contains("Payee 199"));
    const int pages = int(shown.count("Page "));
    EXPECT_GE(pages, 3);
    EXPECT_EQ(int(shown.count("Balance")), pages); // the column titles head every page
    EXPECT_EQ(int(shown.count("Checking as of 12/31/2013")), pages);
}

TEST_F(ListPrinterTest, MaximumLinesLimitTheListAndZeroPrintsNone) {
    FakeGenerator g = reportGenerator();
    const QString path = file("two.txt");
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), 3, 15, QString(),
                              PListDestination{PListDestKind::TextFile, path}));
    EXPECT_EQ(g.lineCalls(), 3);
    EXPECT_TRUE(readAll(path).contains("Cleared Balance"));
    EXPECT_FALSE(readAll(path).contains("Payments"));

    // No line: the opening line is still asked for, nothing is printed, and a file with nothing in it is
    // refused (1192) and goes; a PDF is not made either.
    g.calls.clear();
    EXPECT_FALSE(PListResPrint(kReportList, g.proc(), 0, 15, QString(),
                               PListDestination{PListDestKind::TextFile, path}));
    EXPECT_EQ(g.lineCalls(), 0);
    EXPECT_EQ(g.calls.size(), 1u);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(alerts.shown.size(), 1);
    const QString pdf = file("none.pdf");
    EXPECT_FALSE(
        PListResPrint(kReportList, g.proc(), 0, 15, QString(), PListDestination{PListDestKind::Pdf, pdf}));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(g.lineCalls(), 0);
}

// A print host that cancels or records.
struct FakeHost : PListPrintHost {
    std::optional<PListDestination> answer;
    int asked = 0;
    std::vector<bool> ended;
    std::optional<PListDestination> chooseDestination(const QString&) override {
        ++asked;
        return answer;
    }
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    void jobEnded(const PListDestination&, bool printed) override { ended.push_back(printed); }
};

TEST_F(ListPrinterTest, AJobThatDoesNotStartAsksNothingAndWritesNothing) {
    FakeHost host;
    PListSetPrintHost(&host);
    FakeGenerator g = reportGenerator();

    // Cancelled where to print.
    EXPECT_FALSE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15));
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(g.calls.empty());

    // No printer.
    EXPECT_FALSE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                               PListDestination{PListDestKind::Printer, {}}));
    EXPECT_TRUE(g.calls.empty());

    // A missing layout is an internal error and asks nothing.
    const QString path = file("missing.txt");
    EXPECT_FALSE(PListResPrint(32767, g.proc(), kPListAllLines, 15, QString(),
                               PListDestination{PListDestKind::TextFile, path}));
    EXPECT_TRUE(g.calls.empty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(alerts.shown.size(), 1);

    // A missing title line ends the job as not printed and leaves no file.
    host.answer = PListDestination{PListDestKind::TextFile, path};
    const PListProc noTitle = [](int16_t, int32_t, PListItemAttr*) -> PListText { return std::nullopt; };
    EXPECT_FALSE(PListResPrint(kReportList, noTitle, kPListAllLines, 15));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_FALSE(host.ended[0]);

    // The host's destination is used when none is given.
    EXPECT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(host.ended.back());
    PListSetPrintHost(nullptr);
}

// A host that names one text file and counts how often it was asked.
struct TextFileHost : FakeHost {
    QString path;
    int filesAsked = 0;
    std::optional<QString> chooseTextFile(const QString&, const QString&) override {
        ++filesAsked;
        return path;
    }
};

TEST_F(ListPrinterTest, WhileAScriptRunsAFileJobGoesToThePrivateReportFileWithoutAsking) {
    TextFileHost host;
    host.path = file("chosen.txt");
    PListSetPrintHost(&host);
    TFScripting::setSavedReportURL(QString());
    EXPECT_EQ(PListChooseTextFile(QStringLiteral("Job")), host.path);
    EXPECT_TRUE(TFScripting::savedReportURL().isEmpty());

    std::optional<QString> scripted;
    {
        TFScripting::Scope script;
        scripted = PListChooseTextFile(QStringLiteral("Job"));
    }
    EXPECT_EQ(host.filesAsked, 1);
    ASSERT_TRUE(scripted);
    EXPECT_EQ(QFileInfo(*scripted).fileName(), QStringLiteral("savedReport"));
    EXPECT_EQ(TFScripting::savedReportURL(), *scripted);
    // The folder is new and only this user can enter it.
    const QString folder = QFileInfo(*scripted).path();
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    FakeGenerator g = reportGenerator();
    ASSERT_TRUE(PListResPrint(kReportList, g.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::TextFile, *scripted}));
    EXPECT_TRUE(readAll(*scripted).contains("Checking as of 12/31/2013"));
    QDir(folder).removeRecursively();
    TFScripting::setSavedReportURL(QString());
    PListSetPrintHost(nullptr);
}

TEST_F(ListPrinterTest, SavingRunsTheTitleAndEveryLineUpToTheEndMark) {
    FakeGenerator g = reportGenerator();
    g.lines.resize(11); // no end mark of special 5: the list ends at the first line without text
    PListResSave(kReportList, g.proc(), kPListAllLines);
    ASSERT_FALSE(g.calls.empty());
    EXPECT_EQ(g.calls.front(), std::make_pair(kPListMsgOpening, int32_t(0)));
    // Lines without text but with a special (blank, page break, titles) do not end it.
    EXPECT_EQ(g.lineCalls(), 12);
    EXPECT_EQ(g.calls.back(), std::make_pair(kPListMsgLine, int32_t(11)));

    g.calls.clear();
    PListResSave(kReportList, g.proc(), 0);
    EXPECT_EQ(g.calls.size(), 1u);
    g.calls.clear();
    PListResSave(32767, g.proc(), kPListAllLines);
    EXPECT_TRUE(g.calls.empty());
}

TEST(ListPrinterTextTest, JoinAndSplitKeepEmptyValues) {
    const QStringList values{"a", "", "Ünïcode", ""};
    const QByteArray joined = PListJoin(values);
    EXPECT_EQ(joined.size(), 1 + 1 + 1 + QByteArray("Ünïcode").size() + 1 + 1);
    EXPECT_EQ(PListSplit(joined), values);
    EXPECT_EQ(PListSplit(QByteArray("x\0y", 3)), (QStringList{"x", "y"}));
    EXPECT_TRUE(PListSplit(QByteArray()).isEmpty());
}

// Each value is its own UTF-8 conversion: plain ASCII copied, anything past it converted, a lone
// surrogate at either end of a value never joined with its neighbour's.
TEST(ListPrinterTextTest, JoinAndAppendGiveEachValueAsItsOwnConversion) {
    const QString high(QChar(char16_t(0xD83D))), low(QChar(char16_t(0xDCC8)));
    const QStringList values{QString(),
                             "",
                             "plain 12/31/2013",
                             "caf\u00e9",
                             "\u65e5\u672c",
                             "chart \U0001F4C8",
                             "ends " + high,
                             low + " starts",
                             QString(QChar(0x7F)),
                             QString(QChar(0x80)),
                             QString::fromLatin1("nul\0in", 6)};
    QByteArray expected, appended;
    for (const QString& v : values) {
        expected += v.toUtf8();
        expected += '\0';
        PListAppend(appended, v);
    }
    EXPECT_EQ(PListJoin(values), expected);
    EXPECT_EQ(appended, expected);
    QByteArray utf8("x", 1);
    PListAppendUtf8(utf8, QByteArrayView("caf\xC3\xA9"));
    PListAppendUtf8(utf8, QByteArrayView());
    EXPECT_EQ(utf8, QByteArray("xcaf\xC3\xA9\0\0", 8));
}

} // namespace

// ---- Pop-up lists ---------------------------------------------------------------------------------------

// A pop-up list of three rows (name, a hidden code, a balance); with a layout id it prints through it.
intptr_t FakePopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b) {
    static const QStringList names = {"Cash", "Rent", "Utilities"};
    static QByteArray row;
    const int32_t index = int32_t(a);
    switch (message) {
    case kPopupRowCount:
        return 3;
    case kPopupPrintResourceId:
        return popup->refCon;
    case kPopupSubLevel:
        return index == 2 ? 1 : 0;
    case kPopupRowCells:
        if (index < 0 || index >= 3)
            return 0;
        BuildPopUpStrings(
            popup, *reinterpret_cast<PopUpRow*>(b),
            {names[index], QStringLiteral("HIDDEN%1").arg(index), QStringLiteral("%1.00").arg(index * 100)});
        return 0;
    case kPopupPrintRow:
        if (index < 0 || index >= 3)
            return 0;
        row =
            PListJoin({QStringLiteral("12/0%1/2013").arg(index + 1), QString::number(1000 + index),
                       names[index], QString(), QString(), QString(), QStringLiteral("-%1").arg(index + 1)});
        return reinterpret_cast<intptr_t>(&row);
    default:
        return 0;
    }
}

TEST_F(ListPrinterTest, PopUpListsPrintTheirVisibleColumnsOrTheirLayout) {
    InstallPopPrintService();
    PopUpList popup;
    popup.proc = FakePopupProc;
    for (const char* title : {"Name", "Code", "Balance"}) {
        PopUpColumn c;
        c.maxSize = 20;
        c.minWidth = int16_t(PopupAverageCharWidth() * 12 + 4);
        c.title = QString::fromLatin1(title);
        popup.columns.push_back(c);
    }
    popup.columns[1].visible = false;
    const QString plain = file("popup.txt");
    {
        const PListDestinationScope scope({PListDestKind::TextFile, plain});
        EXPECT_EQ(PopPrint(&popup, -1, QStringLiteral("Account List")), PopPrintResult::Printed);
    }
    const QString text = readAll(plain);
    EXPECT_TRUE(text.startsWith("Name\tBalance\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("Code"));
    EXPECT_FALSE(text.contains("HIDDEN"));
    for (const char* value : {"Cash", "Rent", "Utilities", "100.00", "200.00"})
        EXPECT_TRUE(text.contains(value)) << value;
    EXPECT_LT(text.indexOf("Cash"), text.indexOf("Utilities"));

    popup.refCon = kRegisterList;
    const QString laidOut = file("popup-layout.txt");
    {
        const PListDestinationScope scope({PListDestKind::TextFile, laidOut});
        EXPECT_EQ(PopPrint(&popup, -1, QStringLiteral("Checking")), PopPrintResult::Printed);
    }
    const QString register_ = readAll(laidOut);
    for (const char* value : {"12/01/2013", "1001", "Utilities", "-3"})
        EXPECT_TRUE(register_.contains(value)) << value << register_.toStdString();
}

namespace {

constexpr int16_t kFormFirstList = 32030;
constexpr int16_t kFormsList = 32031;
constexpr int16_t kTwoFormsList = 32032;

// Answers records of form data (mode 0), list lines (mode 1), opening and closing lines by script.
struct FormGenerator {
    std::optional<QStringList> formFirst;
    std::vector<QStringList> records; // mode 0 from index 0 (a list of forms), else mode 1
    std::vector<std::pair<int16_t, int32_t>> calls;
    std::vector<int16_t> formWidths; // seen while the list printed
    PListProc proc() {
        return [this](int16_t mode, int32_t index, PListItemAttr*) -> PListText {
            calls.emplace_back(mode, index);
            if (const PListInfo* info = PListGetPrintInfo(); info && formWidths.empty())
                for (const PListFormEntry& e : info->form)
                    formWidths.push_back(e.width);
            if (mode == kPListMsgOpening)
                return PListJoin({"Statement of 12/31/2013"});
            if (mode == kPListMsgClosing)
                return PListJoin({"Thank you"});
            if (mode == kPListMsgFormData && index == -1)
                return formFirst ? std::optional(PListJoin(*formFirst)) : std::nullopt;
            if (index >= 0 && size_t(index) < records.size())
                return PListJoin(records[size_t(index)]);
            return std::nullopt;
        };
    }
    int calledWith(int16_t mode) const {
        return int(
            std::count_if(calls.begin(), calls.end(), [mode](const auto& c) { return c.first == mode; }));
    }
};

QStringList fileLines(const QString& path) {
    QStringList lines = readAll(path).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST_F(ListPrinterTest, FormDataPrintsBeforeTheListOrAsEveryRecord) {
    // A form first, then the list, then the closing line once.
    FormGenerator first;
    first.formFirst = QStringList{"Acme Corp", ""};
    first.records = {{"Widgets", "10.00"}, {"Bolts", "2.50"}};
    const QString path = file("statement.txt");
    ASSERT_TRUE(PListResPrint(kFormFirstList, first.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::TextFile, path}));
    QStringList lines = fileLines(path);
    lines.removeAll(QString());
    // The phone is empty: its row, label and all, is left out.
    // The list's titles head the pages after the one the form began (a single page in a file).
    EXPECT_EQ(lines, QStringList({"Statement of 12/31/2013", "Customer:\tAcme Corp", "Widgets\t10.00",
                                  "Bolts\t2.50", "Thank you"}));
    EXPECT_EQ(first.calledWith(kPListMsgClosing), 1);
    // Printed to a file, every form field is 80 characters wide.
    EXPECT_EQ(first.formWidths, (std::vector<int16_t>{80, 80, 0, 80, 80}));

    // Every record a form: a row without values is not printed, a label before an empty value is left out.
    FormGenerator forms;
    forms.records = {{"Ann Lee", "7", "555-1234", ""}, {"Bob Ray", "8", "", ""}, {"", "", "", "555-9"}};
    const QString contacts = file("contacts.txt");
    ASSERT_TRUE(PListResPrint(kFormsList, forms.proc(), kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::TextFile, contacts}));
    lines = fileLines(contacts);
    lines.removeAll(QString());
    EXPECT_EQ(lines, QStringList({"Ann Lee\t7", "Phone:\t555-1234\t\t", "Bob Ray\t8", "\t\tFax:\t555-9"}));
    EXPECT_EQ(forms.calledWith(kPListMsgLine), 0);
    EXPECT_EQ(forms.calledWith(kPListMsgFormData), 4); // three records and the end

    // A form for every record after the form printed first makes the layout bad: nothing is asked.
    FormGenerator refused;
    EXPECT_FALSE(PListResPrint(kTwoFormsList, refused.proc(), kPListAllLines, 15, QString(),
                               PListDestination{PListDestKind::TextFile, file("two.txt")}));
    EXPECT_TRUE(refused.calls.empty());
    EXPECT_FALSE(PListReadLayout(kTwoFormsList));
}

TEST_F(ListPrinterTest, FormRowsOfARecordFollowTwoBlankLinesOnThePage) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: run scripts/setup (poppler-utils)";
    FormGenerator forms;
    forms.records = {{"Ann Lee", "7", "555-1234", "555-4321"}, {"Bob Ray", "8", "", ""}};
    int32_t lineHeight = 0;
    const PListProc recorded = forms.proc();
    const PListProc proc = [&](int16_t mode, int32_t index, PListItemAttr* attr) {
        if (const PListInfo* info = PListGetPrintInfo())
            lineHeight = info->lineHeight;
        return recorded(mode, index, attr);
    };
    const QString pdf = file("contacts.pdf");
    ASSERT_TRUE(PListResPrint(kFormsList, proc, kPListAllLines, 15, QString(),
                              PListDestination{PListDestKind::Pdf, pdf}));
    const std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord* title = FindWord(words, "Contacts");
    const PdfWord* ann = FindWord(words, "Ann");
    const PdfWord* phone = FindWord(words, "Phone:");
    const PdfWord* bob = FindWord(words, "Bob");
    ASSERT_TRUE(title && ann && phone && bob);
    const double line = lineHeight / 500.0; // points
    EXPECT_GT(phone->yMin, ann->yMin);
    // Each record's first row stands two blank lines below what came before: Bob four lines below Ann.
    EXPECT_NEAR(bob->yMin - ann->yMin, 4 * line, 0.5);
    EXPECT_GT(ann->yMin - title->yMin, 2 * line);
    EXPECT_TRUE(FindWord(words, "Fax:"));
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "Phone:"; }),
              1);
}

TEST_F(ListPrinterTest, ColumnsTakeTheirWidestThenTheirNarrowestWidthsOnThePage) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, int16_t>> columns; // min, max in characters
        bool toFile;
        bool widest;
        bool refused; // internal error 227
    };
    const Case cases[] = {
        {"fits exactly: 40 + 1 + 35 characters", {{10, 40}, {10, 35}}, false, true, false},
        {"one character over: the narrowest", {{10, 41}, {10, 35}}, false, false, false},
        {"even the narrowest too wide", {{40, 50}, {40, 50}}, false, false, true},
        {"a file has no page width: always the widest", {{40, 150}, {40, 150}}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PListColumn> columns;
        for (const auto& [min, max] : c.columns)
            columns.push_back({min, max, 0, QStringLiteral("Col")});
        std::optional<PListInfo> seen;
        const PListProc proc = [&](int16_t mode, int32_t index, PListItemAttr*) -> PListText {
            if (mode != kPListMsgLine || index > 0)
                return std::nullopt;
            if (const PListInfo* info = PListGetPrintInfo())
                seen = *info;
            return PListJoin({"a", "b"});
        };
        const int before = int(alerts.shown.size());
        const std::optional<PListDestination> where =
            c.toFile ? PListDestination{PListDestKind::TextFile, file("widths.txt")}
                     : PListDestination{PListDestKind::Pdf, file("widths.pdf")};
        ASSERT_TRUE(
            PListParmPrint(QStringLiteral("Widths"), columns, proc, kPListAllLines, false, 11, where));
        ASSERT_TRUE(seen);
        EXPECT_EQ(int(alerts.shown.size()) - before, c.refused ? 1 : 0);
        if (c.toFile) {
            EXPECT_EQ(seen->pageWidth, INT32_MAX);
            EXPECT_EQ(seen->charWidth, seen->nWidth);
        } else {
            EXPECT_EQ(seen->charWidth, seen->pageWidth / 76);
        }
        ASSERT_EQ(seen->styles.size(), 1u);
        const ROW_FORMAT_TYPE& f = seen->styles[0].dataFormat;
        ASSERT_EQ(f.cols.size(), 2u);
        const int32_t cw = seen->charWidth;
        for (size_t i = 0; i < 2; ++i) {
            const int16_t chars = c.widest ? c.columns[i].second : c.columns[i].first;
            if (!c.toFile) { // a file's columns have the file's own width
                EXPECT_EQ(f.cols[i].width, chars * cw) << i;
            }
        }
        if (!c.toFile) {
            EXPECT_EQ(f.cols[1].left, f.cols[0].width + cw); // one character between columns
        }
    }
}

TEST_F(ListPrinterTest, AnIndentedOrStyledLineUsesAFormatOfItsOwn) {
    std::vector<ROW_FORMAT_TYPE> styled;
    std::vector<int16_t> keys;
    uint16_t bold = 0;
    int32_t charWidth = 0;

    const std::vector<PListColumn> columns{{10, 20, 0, "Name"}, {10, 12, 3, "Amount"}};
    const PListProc proc = [&](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
        if (mode != kPListMsgLine)
            return std::nullopt;
        if (const PListInfo* info = PListGetPrintInfo(); info && index > 0) {
            bold = info->boldFont;
            charWidth = info->charWidth;
            keys.push_back(info->styles[0].dataLine.fmt);
            ROW_FORMAT_TYPE f;
            if (PR_GetFormat(7, &f))
                styled.push_back(f);
        }
        switch (index) {
        case 0:
            attr->indent = 2;
            attr->style = 3; // bold and a border
            return PListJoin({"Indented", "1.00"});
        case 1:
            return PListJoin({"Plain", "2.00"});
        case 2:
            return QByteArray("Short\0", 6); // the amount is missing: an empty cell
        default:
            return std::nullopt;
        }
    };
    const QString pdf = file("styled.pdf");
    ASSERT_TRUE(PListParmPrint(QStringLiteral("Styled"), columns, proc, kPListAllLines, false, 11,
                               PListDestination{PListDestKind::Pdf, pdf}));
    ASSERT_FALSE(styled.empty());
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], 7); // the indented, bold, bordered line
    EXPECT_EQ(keys[1], 1); // a plain line prints with its style's own key, 2 x id + 1
    const ROW_FORMAT_TYPE& f = styled[0];
    ASSERT_EQ(f.cols.size(), 2u);
    EXPECT_EQ(f.cols[0].left, 2 * 3 * charWidth); // two levels of three characters
    EXPECT_EQ(f.cols[0].width, 20 * charWidth - 2 * 3 * charWidth);
    for (const COL_FORMAT_TYPE& c : f.cols) {
        EXPECT_EQ(c.border, kBorderUnderline);
        EXPECT_EQ(c.font, bold);
    }
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains("Indented"));
        EXPECT_TRUE(text.contains("Plain"));
        EXPECT_TRUE(text.contains("Short"));
    }
}
