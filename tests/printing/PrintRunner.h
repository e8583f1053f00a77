#pragma once

// Runs device jobs the way the print view does: one counting pass, then the whole job again for every
// page, each pass drawing onto its own page of a PDF (or an image) through the drawing focus at 72 units
// per inch. Also a form that prints a given number of pages per record and logs what it saw, and the
// outside PDF tools the tests read the output with.

#include "PrintEngineFixture.h"

#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/PrinterKinds.h"

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <string>
#include <vector>

class TestPrintView : public PrintViewEngine {
public:
    void postDelayedPrintAlert(int delayMs) override {
        ++alertsPosted;
        lastDelay = delayMs;
    }
    void discardOutput() override { discarded = true; }
    bool deviceFailed() const override { return refuseDevice; }
    int alertsPosted = 0;
    int lastDelay = 0;
    bool discarded = false;
    bool refuseDevice = false;
};

// A view that notes the print manager's e-mail fields as the job opens its pages.
class EmailFieldsView : public TestPrintView {
public:
    bool deviceFailed() const override {
        if (gPrintMgr && !gPrintMgr->emailPDFName.isEmpty()) {
            pdfName = gPrintMgr->emailPDFName;
            address = gPrintMgr->emailRecipientAddress;
        }
        return TestPrintView::deviceFailed();
    }
    mutable QString pdfName, address;
};

struct RunResult {
    int pages = 0;
    bool written = false; // the PDF exists (a discarded one is removed)
};

// The counting pass, then one pass per page onto a letter-sized PDF at 300 dpi.
inline RunResult RunJobToPdf(const QString& path, TestPrintView& view, const std::function<void()>& job,
                             QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    QFile::remove(path);
    gPrintMgr->printView = &view;
    gPrintMgr->countPagesOnly = true;
    gPrintMgr->totalPageRange = 0;
    job();
    gPrintMgr->countPagesOnly = false;
    RunResult result;
    result.pages = gPrintMgr->totalPageRange;
    const int total = result.pages;
    if (total > 0 && !view.discarded) {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.scale(300.0 / 72, 300.0 / 72);
        for (int p = 0; p < total; ++p) {
            if (p > 0)
                writer.newPage();
            view.mPageNumber = p;
            gPrintMgr->printNthFormPage = p;
            DrawFocusScope scope(painter);
            job();
        }
        painter.end();
    }
    gPrintMgr->printView = nullptr;
    if (view.discarded)
        QFile::remove(path);
    result.written = QFile::exists(path);
    return result;
}

// What a tool writes on its standard output; empty when it cannot run.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess run;
    run.start(program, args);
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

inline bool PdfIsSound(const QString& path) {
    QProcess run;
    run.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return run.waitForFinished(30000) && run.exitCode() == 0;
}

// The page's words with their boxes (pdftotext -bbox), in points from the page's top-left.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;
};
inline std::vector<PdfWord> PdfWords(const QString& path) {
    std::vector<PdfWord> words;
    const QString html =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble(), page});
    }
    return words;
}

inline const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text, int page = -1) {
    for (const PdfWord& w : words)
        if (w.text == text && (page < 0 || w.page == page))
            return &w;
    return nullptr;
}

// One log line per page start and per record the form printed.
struct FormLog {
    std::vector<bool> pagesOutput; // per page started: whether it is output
    std::vector<D_POINT> nudges;   // per record: the printer's nudge while printing it
    std::vector<int32_t> seqnos;   // per record
    int nextForms = 0;
};

// Prints `pagesPerRecord` pages per record: the record's number and the page within it in the data font.
class PagedForm : public Form {
public:
    PagedForm(Printer& printer, FormLog& log, uint16_t font, int pagesPerRecord)
        : printer_(printer), log_(log), font_(font), pages_(pagesPerRecord) {}
    bool JobStart(Job*) override {
        // A job starts with a table of fonts of its own.
        PRLOGFONT face;
        face.lfHeight = 12;
        face.setFaceName(QStringLiteral("DejaVu Sans"));
        font_ = PR_StoreFont(&face);
        return startPage(true);
    }
    bool NextForm(int32_t, Job* job) override {
        ++log_.nextForms;
        return job->formCount == 1 || startPage(false);
    }
    bool PrintForm(COMMON_FORM_HDR* record) override {
        Job* job = gPrintMgr->theJob.get();
        log_.nudges.push_back(printer_.XYDim());
        log_.seqnos.push_back(record->seqnoField() ? *record->seqnoField() : 0);
        for (int k = 0; k < pages_; ++k) {
            if (k > 0 && !startPage(false))
                return false;
            const std::string text =
                "Record " + std::to_string(job->formCount) + " page " + std::to_string(k + 1);
            if (!printer_.DrawRect(0, D_RECT{72000, 72000, 216000, 18000}, text.c_str(), int32_t(text.size()),
                                   kJustLeft, font_, kBorderNone))
                return false;
        }
        ++job->formCount;
        return true;
    }
    bool JobEnd(bool, Job*) override {
        printer_.pagePending = true;
        return printer_.Page(true);
    }

private:
    bool startPage(bool first) {
        bool ok = true;
        if (first) {
            ok = printer_.StartFirstPage();
        } else {
            printer_.pagePending = true;
            ok = printer_.Page(false);
        }
        log_.pagesOutput.push_back(PrintingCurrentPage());
        return ok;
    }
    Printer& printer_;
    FormLog& log_;
    uint16_t font_;
    int pages_;
};
