/*
 * Runs a report job and keeps what reaches the low-level printer, so tests can check cells, check
 * marks and the order of column and row ends. The fixture registers a maker that builds the
 * recording back-end when a device job needs one; the back-end writes into a Recording owned by
 * the fixture. A test calls start(), passes records to print() and ends with finish(), after which
 * the recording can still be read. The free functions build the column formats, lines, amounts and
 * header lines to send. With a file kind, start() directs the job to a record printer instead, and
 * fileBytes() returns what was written.
 */
#pragma once

// A report job on the report printer over a recording back-end (360 elements to the inch, so one element
// is 100 DIM), or over a record printer writing a file.

#include "PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "printing/engine/ReportFormatter.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/engine/ValueFormat.h"
#include "printing/listprint/RecordPrinters.h"

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <variant>
#include <vector>

struct RecordedCell {
    uint16_t flags = 0;
    FixedRect rect;
    std::string text;
    uint16_t just = 0;
    PrColor color;
    int page = 0;
    bool inFooter = false;
};

// What the recording back-end saw; it outlives the back-end, which the printer drops when it closes.
struct Recording {
    // The pointers lead into cells, so they hold only until another cell is recorded or the
    // recording is reset. An empty part matches every cell.
    std::vector<const RecordedCell*> withText(const std::string& part) const {
        std::vector<const RecordedCell*> out;
        for (const RecordedCell& c : cells)
            if (c.text.find(part) != std::string::npos)
                out.push_back(&c);
        return out;
    }
    // Counts the calls of LowPage: 0 before the first, so cells on the first page carry 1.
    int page = 0;
    std::vector<RecordedCell> cells;
    std::vector<std::string> events;
    std::vector<std::pair<FixedRect, bool>> checks;
};

// Accepts whatever it is asked to draw, so a failure seen in a test comes from the layers above
// it.
class RecordingLowPrinter : public LowPrinter {
public:
    RecordingLowPrinter(Recording& r, int32_t widthElements, int32_t heightElements) : r(r) {
        // At 360 elements to the inch, the fixture's 3060 by 3960 elements are 8.5 by 11 inches.
        SetElementsPerInch(360, 360);
        pageWidth = widthElements;
        pageHeight = heightElements;
    }
    bool LowOpen(bool, bool) override { return true; }
    bool LowClose(PR_CLOSE_TYPE, bool) override { return true; }
    bool LowPage(bool) override {
        ++r.page;
        return true;
    }
    bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just, uint16_t,
                 COL_BORDER, const PrColor& color) override {
        // A negative length is raised to 0 before the cast; as a size_t, -1 would become an
        // enormous length. The text is copied, so the record does not depend on the caller's
        // buffer.
        r.cells.push_back({flags, cell, std::string(text ? text : "", size_t(std::max(length, 0))), just,
                           color, r.page, inFooter});
        r.events.push_back("cell");
        return true;
    }
    bool GenericLowRect(const D_RECT&, const char*, int32_t, uint16_t, int16_t, uint16_t, uint16_t, int32_t,
                        int32_t, BK_MODE, const PrColor&, const PrColor&, D_POINT*) override {
        return true;
    }
    // Marks go into a list of their own and add no event, so they do not appear in the order of
    // cells, columns and rows.
    bool LowCheckMark(FixedRect box, int16_t, bool flag) override {
        r.checks.push_back({box, flag});
        return true;
    }
    bool LowEndCol() override {
        r.events.push_back("col");
        return true;
    }
    bool LowEndRow() override {
        r.events.push_back("row");
        return true;
    }
    // A reference to the fixture's recording, which must outlive this back-end.
    Recording& r;
};

// A column: x, width (DIM), cell kind, value kind.
struct Col {
    int32_t x, w, cellKind, valueKind;
};

// Gives all columns one height, for the cell and its box alike. The default of 12000 DIM is 120
// elements, a third of an inch.
inline ROW_FORMAT_TYPE Format(const std::vector<Col>& cols, int32_t height = 12000) {
    ROW_FORMAT_TYPE f(uint16_t(cols.size()));
    for (size_t i = 0; i < cols.size(); ++i) {
        COL_FORMAT_TYPE& c = f.cols[i];
        c.left = cols[i].x;
        c.width = cols[i].w;
        c.height = c.boxHeight = height;
        c.numStyle = cols[i].cellKind;
        c.valueType = cols[i].valueKind;
    }
    return f;
}

using CellValue = std::variant<std::monostate, std::string, PR_VAL>;

// Texts and amounts are stored in the line's own data, and colVals keeps what the add functions
// return. An unset value becomes kNoText, while an empty string is still added as a text.
inline std::unique_ptr<REPORT_LINE> Line(int16_t fmt, const std::vector<CellValue>& values, int32_t tag = 8) {
    auto line = std::make_unique<REPORT_LINE>(uint16_t(values.size()));
    line->tag = tag;
    line->fmt = fmt;
    line->lastDataCol = int16_t(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (const auto* s = std::get_if<std::string>(&values[i]))
            line->colVals[i] = AddReportText(*line->data, QString::fromStdString(*s));
        else if (const auto* v = std::get_if<PR_VAL>(&values[i]))
            line->colVals[i] = AddReportAmount(*line->data, *v);
        else
            line->colVals[i] = kNoText;
    }
    return line;
}

inline PR_VAL Amount(uint32_t dollars, uint32_t cents, bool negative = false) {
    PR_VAL v;
    v.dollars = dollars;
    // A dollar is 100000 fractions, so 56 cents become 56000.
    v.fractions = cents * 1000;
    v.sign = negative;
    return v;
}

inline std::unique_ptr<HEADER_FOOTER_INFO> HeaderLine(const std::string& left, const std::string& centre,
                                                      const std::string& right) {
    auto h = std::make_unique<HEADER_FOOTER_INFO>(4000);
    // An empty string goes in first, so that no section's text takes the first place in the data.
    // Sections passed as empty keep their default.
    h->data->add(std::string_view(""));
    if (!left.empty())
        h->lStuff = h->data->add(std::string_view(left));
    if (!centre.empty())
        h->cStuff = h->data->add(std::string_view(centre));
    if (!right.empty())
        h->rStuff = h->data->add(std::string_view(right));
    return h;
}

class ReportTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterReportPrinter();
        RegisterRecordPrinters();
        RegisterLowPrinterMaker(kToDevice, [this](Printer&) {
            // Each new back-end starts with an empty recording, so a second start() in a test
            // discards what the first one saw.
            recording = Recording{};
            return std::make_unique<RecordingLowPrinter>(recording, pageElements.x, pageElements.y);
        });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The file opener captures this fixture, so it is withdrawn before the fixture goes away.
        RegisterPrinterKindMaker(kKindReport, nullptr);
        SetReportFileOpener(nullptr);
        PrintEngineTest::TearDown();
    }
    // Opens the printer and starts the job; false when the job is refused.
    bool start(PRINT_TO_WHERE fileKind = 0) {
        if (!gPrintMgr->getAnyPrinter(4, kKindReport))
            return false;
        printer = static_cast<ReportPrinter*>(gPrintMgr->thePrinter.get());
        // Runs once the printer exists but before it is opened, so that the test's settings are
        // already in place for Open.
        if (configure)
            configure(*printer);
        if (fileKind) {
            gPrintMgr->printDestination = 2;
            SetReportFileOpener([this, fileKind](Printer& p) {
                // The spool is opened first because the next line needs the low printer to be
                // there. The cast holds only for file kinds served by a RecordPrinter.
                if (!p.OpenForSpool(fileKind))
                    return false;
                static_cast<RecordPrinter*>(p.lowPrinter.get())->setFileName(filePath());
                return true;
            });
        }
        info.tag = kTagReport;
        // The job gets a pointer to info, which therefore lives in the fixture. The print manager
        // owns the job; the fixture keeps a plain pointer for print() and finish().
        gPrintMgr->theJob = std::make_unique<Job>(4, &info, fileKind ? fileKind : kToDevice);
        job = gPrintMgr->theJob.get();
        if (!printer->Open(false, fileKind ? fileKind : kToDevice))
            return false;
        return job->JobStart();
    }
    bool finish(bool ok = true, PR_CLOSE_TYPE close = 0) {
        // The job ends while its printer is still open. The result is that of JobEnd; Close does
        // not affect it.
        const bool ended = job->JobEnd(ok);
        printer->Close(close);
        return ended;
    }
    bool print(const COMMON_FORM_HDR& record) { return PR_ReportPrint(job, &record); }
    QString filePath() const { return dir.filePath(QStringLiteral("report.txt")); }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray fileBytes() const {
        QFile f(filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    D_POINT pageElements{3060, 3960}; // US Letter
    std::function<void(ReportPrinter&)> configure;
    REPORT_INFO info;
    ReportPrinter* printer = nullptr;
    Job* job = nullptr;
    Recording recording;
    Recording* rec = &recording;
    QTemporaryDir dir;
};
