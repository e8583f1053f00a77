// The text-file back-ends: the page picture of DiskPrinter, the raw text of a named file, the output file
// and its name check, and opening a report's file through the save panel.

#include "../PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "printing/listprint/RecordPrinters.h"
#include "printing/listprint/TextFilePrinters.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Drives the text back-ends against real files in a temporary folder and compares the exact bytes
// they leave there. A page test gets an open printer from disk(), places pieces with put(), ends
// each page with LowPage and finishes with LowClose before written() reads the result. Positions
// turn into text cells 7 units wide and 12 high, rounded down, so most expectations are counts of
// spaces and line feeds. The tests of names and panels look instead at the alerts caught by the
// scripted presenter and at the printer that gets opened.
class TextFileTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("page.txt"));
    }
    void TearDown() override {
        // The panel hook outlives a test, while the lambdas put into it capture that test's locals
        // by reference. Clearing it here also covers a test that an ASSERT ended early, and leaves
        // the next test starting without a panel.
        SetSaveReportPanel(nullptr);
        PrintEngineTest::TearDown();
    }
    // A text printer on the file without page length.
    std::unique_ptr<DiskPrinter> disk() {
        // The steps depend on their order: the file object is made by the printer, created on
        // disk, given its page attributes and only then opened for printing. The two zeros are
        // what make these files run without a page length.
        auto p = std::make_unique<DiskPrinter>();
        DFile* f = p->CreateDFile(path);
        EXPECT_TRUE(f->CreateAt(path));
        static_cast<DFileForReport*>(f)->SavePageAttributes(0, 0);
        EXPECT_TRUE(p->LowOpen(false, false));
        return p;
    }
    // A right edge of 0 stands for "not given" and makes the box 1000 units wide, about 142 cells,
    // so that short texts fit easily. The box is one text line high. Tests of justification pass a
    // real right edge, since padding is counted from it.
    static bool put(DiskPrinter& p, const std::string& text, int32_t left, int32_t top, int32_t right = 0,
                    uint16_t just = kJustLeft, uint16_t flags = 0) {
        return p.LowRect(flags, {left, top, right ? right : left + 1000, top + 12}, text.data(),
                         int32_t(text.size()), just, 0, kBorderNone, PR_BLACK);
    }
    // Call this after LowClose, when the output is complete. The file is opened without Qt's text
    // mode, so line feeds are compared as they were written.
    std::string written() const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString path;
    ScriptedAlertPresenter alerts;
    // Holds the address of alerts and is therefore declared after it: members are built in this
    // order and destroyed in reverse, so the presenter outlasts its registration.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(TextFileTest, PiecesBecomeAPagePictureOfSpacesAndLineFeeds) {
    struct Piece {
        std::string text;
        int32_t left, top;
    };
    // In the overlapping case "DE" asks for column 1, which "ABC" already covers, so it is
    // appended without a space and nothing is overwritten. In the accent case the two-byte
    // character fills one cell: "X" in column 1 follows directly and "Z" in column 3 needs one
    // space.
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string page;
    };
    const Case cases[] = {
        {"later column first", {{"AB", 140, 24}, {"CD", 0, 24}}, "\n\nCD" + std::string(18, ' ') + "AB"},
        {"two lines down", {{"X", 0, 0}, {"Y", 0, 30}}, "X\n\nY"},
        {"overlapping cells follow on", {{"ABC", 0, 0}, {"DE", 7, 0}}, "ABCDE"},
        {"a character is one cell", {{"\xc3\xa9", 0, 0}, {"X", 7, 0}, {"Z", 21, 0}}, "\xc3\xa9X Z"},
        {"a long piece stays whole", {{std::string(10000, 'w'), 0, 0}}, std::string(10000, 'w')},
        {"long runs of line feeds and spaces",
         {{"A", 7 * 600, 12 * 300}},
         std::string(300, '\n') + std::string(600, ' ') + "A"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DiskPrinter> p = disk();
        for (const Piece& piece : c.pieces)
            ASSERT_TRUE(put(*p, piece.text, piece.left, piece.top)) << c.what;
        ASSERT_TRUE(p->LowPage(false)) << c.what;
        // A second page shows that the picture is emptied between pages: its "Z" must stand alone
        // at the top, with nothing left of the first page. Each page is followed by three line
        // feeds, whatever LowPage is passed.
        ASSERT_TRUE(put(*p, "Z", 0, 0));
        ASSERT_TRUE(p->LowPage(true)) << "the last page ends like the others";
        ASSERT_TRUE(p->LowClose(0, false));
        EXPECT_EQ(written(), c.page + "\n\n\nZ\n\n\n") << c.what;
    }
}

// The box is 140 units wide, or 20 cells. Centred "AB" gets (20 - 2) / 2 = 9 spaces and
// right-justified "AB" gets 18. Lengths count characters, not bytes: the 17 characters of the
// accented phrase leave 3 spaces, where its 21 bytes would leave none.
TEST_F(TextFileTest, JustificationAndTheCutCompareBoxAndTextInCells) {
    struct Case {
        uint16_t just;
        uint16_t flags;
        std::string text;
        std::string line;
    };
    // Clipping cuts to 20 characters, so an accented letter keeps 19 more beside it; without
    // kCellClip all 30 go out. With kCellDecimalPart added, the 25-character amount stays whole
    // although it is wider than the box, since a cut number would read as another amount.
    const Case cases[] = {
        {kJustCentre, 0, "AB", std::string(9, ' ') + "AB"},
        {kJustRight, 0, "AB", std::string(18, ' ') + "AB"},
        {kJustRight2, 0, "\xc3\xa9\xc3\xa9", std::string(18, ' ') + "\xc3\xa9\xc3\xa9"},
        // 17 characters in 21 bytes, the accents on both sides of every eighth byte.
        {kJustRight, 0,
         "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
         "e",
         std::string(3, ' ') + "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                               "e"},
        {kJustLeft, kCellClip, std::string(30, 'x'), std::string(20, 'x')},
        {kJustLeft, kCellClip, "\xc3\xa9" + std::string(30, 'x'), "\xc3\xa9" + std::string(19, 'x')},
        {kJustLeft, 0, std::string(30, 'x'), std::string(30, 'x')},
        {kJustRight, kCellClip | kCellDecimalPart, "12,345,678,901,234,567.89", "12,345,678,901,234,567.89"},
        {kJustRight, kCellClip | kCellDecimalPart, "7.50", std::string(16, ' ') + "7.50"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DiskPrinter> p = disk();
        ASSERT_TRUE(put(*p, c.text, 0, 0, 140, c.just, c.flags));
        ASSERT_TRUE(p->LowPage(true));
        ASSERT_TRUE(p->LowClose(0, false));
        EXPECT_EQ(written(), c.line + "\n\n\n") << c.text;
    }
}

TEST_F(TextFileTest, AFooterOfAFileWithoutPageLengthGoesJustBelowTheBody) {
    std::unique_ptr<DiskPrinter> p = disk();
    ASSERT_TRUE(put(*p, "Body", 0, 24));
    p->BeginFooterPrint();
    ASSERT_TRUE(put(*p, "Foot", 70, 0));
    p->EndFooterPrint();
    ASSERT_TRUE(p->LowPage(true));
    ASSERT_TRUE(p->LowClose(0, false));
    EXPECT_EQ(written(), "\n\nBody      Foot\n\n\n") << "line 26 falls in the body's text line";
}

TEST_F(TextFileTest, APageOfMoreThan65535PiecesFails) {
    std::unique_ptr<DiskPrinter> p = disk();
    // Fills the page to the highest count a uint16_t can hold. Spreading the pieces by 66 keeps
    // both coordinates small: the last one has 65534 / 66 = 992.
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE(p->AddStr("x", 1, uint16_t(i % 66), uint16_t(i / 66)));
    EXPECT_FALSE(p->AddStr("x", 1, 0, 0));
    // The failure sticks to the page: ending it fails too, yet the user sees one alert for both
    // calls.
    EXPECT_FALSE(p->LowPage(false));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(42, 1287));
}

TEST_F(TextFileTest, ACancelledJobDeletesItsFileAndRawTextGoesOutAsItComes) {
    std::unique_ptr<DiskPrinter> p = disk();
    ASSERT_TRUE(put(*p, "half", 0, 0));
    ASSERT_TRUE(p->LowPage(false));
    // A nonzero first argument cancels the job. The file goes even though one page was already
    // finished.
    ASSERT_TRUE(p->LowClose(1, false));
    EXPECT_FALSE(QFile::exists(path));

    const QString named = dir.filePath(QStringLiteral("raw"));
    PrnToDiskPrinter raw(nullptr, named);
    ASSERT_TRUE(raw.LowOpen(false, false));
    // The raw printer builds no page picture. The position and the right justification leave no
    // trace in the output, the only line feed is the one from LowRawCRLF, and closing adds nothing
    // at the end.
    ASSERT_TRUE(raw.LowRect(0, {500, 500, 600, 600}, "one", 3, kJustRight, 0, kBorderNone, PR_BLACK));
    ASSERT_TRUE(raw.LowRawCRLF());
    ASSERT_TRUE(raw.LowRect(0, {0, 0, 0, 0}, "two", 3, 0, 0, kBorderNone, PR_BLACK));
    ASSERT_TRUE(raw.LowClose(0, false));
    QFile f(named);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("one\ntwo"));
}

TEST_F(TextFileTest, TheProgramsOwnDataFileNamesAreRefused) {
    struct Case {
        const char* name;
        int16_t message; // 0: accepted
    };
    // The extension decides, in any letter case, and a name that is nothing but the extension
    // counts too. Similar endings differ: tf2012 and tf2009 are refused with different messages,
    // while tf2013 passes.
    const Case cases[] = {{"report.tf2012", 1202}, {"report.TFB", 1206}, {".tfb", 1206},
                          {"x.tf2009", 1203},      {"x.tfcache", 1203},  {"x.tfmd", 1206},
                          {"report", 0},           {"report.txt", 0},    {"report.tf2013", 0}};
    for (const Case& c : cases) {
        alerts.shown.clear();
        EXPECT_EQ(DFile::IsFileOkForPrint(dir.filePath(QLatin1String(c.name))), c.message == 0) << c.name;
        if (c.message != 0) {
            ASSERT_EQ(alerts.shown.size(), 1) << c.name;
            EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(42, uint16_t(c.message))) << c.name;
        }
    }
}

TEST_F(TextFileTest, TheSavePanelsChoiceOpensTheBackEndOfItsKindOnTheFile) {
    RegisterRecordPrinters();
    RegisterTextFilePrinters();
    struct Case {
        int32_t choice;
        bool range;
        bool text;
        bool comma;
    };
    const Case cases[] = {{2, false, true, false}, {1, true, false, true}, {0, false, false, false}};
    for (const Case& c : cases) {
        // Empty at the start of each round, so a value after OpenReportFile proves that the panel
        // was asked this time.
        std::optional<SaveReportSettings> offered;
        SetSaveReportPanel([&](const SaveReportSettings& start, bool withAccessory,
                               const std::function<bool(const QString&)>& fileOk) {
            offered = start;
            EXPECT_TRUE(withAccessory);
            EXPECT_FALSE(fileOk(QStringLiteral("a.tf2012")));
            SaveReportAnswer answer{path, start};
            answer.settings.textDelimitersChoice = c.choice;
            answer.settings.linesPerPage = 60;
            if (c.range) {
                answer.settings.pagesChoice = 1;
                answer.settings.toPage = 3;
            }
            return std::optional(answer);
        });
        TestPrinter printer;
        ASSERT_TRUE(OpenReportFile(printer));
        ASSERT_TRUE(offered);
        // The same defaults are expected in every round. The third follows an answer with a page
        // range and another delimiter choice, so one report's answer must not become the next
        // one's starting point.
        EXPECT_EQ(std::tuple(offered->columnsPerLine, offered->fromPage, offered->toPage,
                             offered->pagesChoice, offered->textDelimitersChoice),
                  std::tuple(120, 1, 1, 0, 0));
        auto* file = dynamic_cast<FilePrinter*>(printer.lowPrinter.get());
        ASSERT_TRUE(file && file->file());
        EXPECT_EQ(file->file()->GetNSURL(), path);
        EXPECT_EQ(dynamic_cast<DiskPrinter*>(file) != nullptr, c.text);
        EXPECT_EQ(dynamic_cast<LotusPrinter*>(file) != nullptr, c.comma);
        EXPECT_EQ(dynamic_cast<TabDelimPrinter*>(file) != nullptr, c.choice == 0);
        ASSERT_TRUE(file->LowOpen(false, false));
        // Only the page-picture printer has a page size: 60 lines of 12 make 720, and the 120
        // columns offered make 840 at 7 each. The delimited formats report 0 for both.
        EXPECT_EQ(file->pageHeight, c.text ? 720 : 0);
        EXPECT_EQ(file->pageWidth, c.text ? 840 : 0);
        ASSERT_TRUE(file->LowClose(0, false));
    }

    // An empty answer means the user cancelled: the call fails and the printer is left without a
    // back-end.
    SetSaveReportPanel([](const SaveReportSettings&, bool, const std::function<bool(const QString&)>&) {
        return std::optional<SaveReportAnswer>();
    });
    TestPrinter cancelled;
    EXPECT_FALSE(OpenReportFile(cancelled));
    EXPECT_FALSE(cancelled.lowPrinter);
}

// A list saved as text asks the same panel for its file, without the report's output choices, and the
// panel refuses what the check refuses.
TEST_F(TextFileTest, AFilePrintedWithoutChoicesAsksThePanelForItsPathAlone) {
    // With no panel set there is nobody to ask, and the result is empty, just as after a cancel.
    EXPECT_FALSE(ChoosePrintFilePath());
    std::vector<bool> accessories;
    bool companyFileRefused = false;
    SetSaveReportPanel([&](const SaveReportSettings&, bool withAccessory,
                           const std::function<bool(const QString&)>& fileOk) {
        accessories.push_back(withAccessory);
        companyFileRefused = !fileOk(QStringLiteral("/tmp/books.tf2012"));
        return std::optional(SaveReportAnswer{path, SaveReportSettings()});
    });
    EXPECT_EQ(ChoosePrintFilePath(), std::optional(path));
    // One element, so the panel ran once, and its false says that it came without the output
    // choices.
    EXPECT_EQ(accessories, std::vector<bool>{false});
    EXPECT_TRUE(companyFileRefused);
    SetSaveReportPanel([](const SaveReportSettings&, bool, const std::function<bool(const QString&)>&) {
        return std::optional<SaveReportAnswer>();
    });
    EXPECT_FALSE(ChoosePrintFilePath());
}

} // namespace
