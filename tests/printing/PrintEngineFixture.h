/*
 * Gives each print test a fresh print manager with its print data in memory, and a device target
 * that needs no real printer. PrintEngineTest registers ImageLowPrinter for kToDevice, so opening
 * a TestPrinter on that target makes one, and the type it is closed with comes back in lastClose.
 * Drawing goes to whatever holds the drawing focus, so a test creates a Canvas before it draws and
 * calls end() before it relies on the pixels.
 */
#pragma once

// A print manager with an in-memory print-data store, a printer kind of the tests and a low-level printer
// that draws into a 72-dpi image through the drawing focus.

#include "printing/engine/DrawContext.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

class ImageLowPrinter : public LowDCPrinter {
public:
    ImageLowPrinter() {
        // A letter page at 72 units per inch: 612 / 72 is 8.5 inches and 792 / 72 is 11.
        SetElementsPerInch(72, 72);
        pageWidth = 612;
        pageHeight = 792;
    }
    bool LowOpen(bool, bool) override { return opens; }
    bool LowClose(PR_CLOSE_TYPE type, bool) override {
        if (closeLog)
            *closeLog = type;
        return true;
    }
    bool opens = true;
    // Not owned; it must outlive the printer, since LowClose writes through it.
    std::optional<PR_CLOSE_TYPE>* closeLog = nullptr;
};

// A printer kind with a nudge in hundredths of an inch.
class TestPrinter : public Printer {
public:
    explicit TestPrinter(uint8_t kind = kKindReport) : kind_(kind) {}
    uint8_t Kind() override { return kind_; }
    void InitInfo(UI_INFO*) override {}
    void StoreInfo(UI_INFO*) override {}
    bool Load(PR_DISK_INFO_TYPE* record) override {
        hundredthsH = record->hNudge;
        hundredthsV = record->vNudge;
        return true;
    }
    bool Save(PR_DISK_INFO_TYPE* record) override {
        GetPrinterInfo(&record->printerInfo);
        // The disk record holds 16 bits, so a nudge beyond that range does not survive a save.
        record->hNudge = int16_t(hundredthsH);
        record->vNudge = int16_t(hundredthsV);
        return SavePrintSetupToDisk(record);
    }
    // One hundredth of an inch is 360 DIM, as 36000 DIM make an inch; a nudge of 36 gives 12960.
    D_POINT XYDim() override { return {hundredthsH * 360, hundredthsV * 360}; }
    int hundredthsH = 0;
    int hundredthsV = 0;

private:
    uint8_t kind_;
};

class PrintEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyTFPrintMgrForTesting();
        PR_Init();
        auto store = std::make_unique<InMemoryPrintDataStore>();
        // The raw pointer is kept before ownership moves to the print manager, and is good only as
        // long as the manager keeps this store.
        data = store.get();
        gPrintMgr->setPrintDataStore(std::move(store));
        gPrintMgr->fontManager->JobStart();
        // Must precede the registration below, which it would otherwise wipe out.
        ClearPrinterTablesForTesting();
        RegisterLowPrinterMaker(kToDevice, [this](Printer&) {
            auto low = std::make_unique<ImageLowPrinter>();
            // Borrowed from the printer that opened it, so it is stale once that printer lets it
            // go.
            lastLow = low.get();
            low->closeLog = &lastClose;
            return low;
        });
    }
    void TearDown() override {
        ClearPrinterTablesForTesting();
        DestroyTFPrintMgrForTesting();
    }
    FontManager& fonts() { return *gPrintMgr->fontManager; }
    // A font of an installed face at the size, installed without reuse.
    uint16_t font(const char* face, int points, bool italic = false) {
        PRLOGFONT d;
        d.lfHeight = points;
        d.lfItalic = italic ? 1 : 0;
        d.setFaceName(QString::fromLatin1(face));
        return fonts().InstallFont(d, std::nullopt, PR_BLACK, false);
    }

    InMemoryPrintDataStore* data = nullptr;
    ImageLowPrinter* lastLow = nullptr;
    std::optional<PR_CLOSE_TYPE> lastClose;
};

// A white 72-dpi image that has the drawing focus while the canvas lives.
struct Canvas {
    explicit Canvas(int w = 300, int h = 300) : image(w, h, QImage::Format_ARGB32) {
        image.fill(Qt::white);
        painter.emplace(&image);
        scope.emplace(*painter);
    }
    ~Canvas() { end(); }
    const QImage& end() {
        // The focus goes first because it refers to the painter, and the painter ends before the
        // image is handed out. A second call, such as the destructor's, finds nothing left to end.
        scope.reset();
        if (painter)
            painter->end();
        painter.reset();
        return image;
    }
    bool dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
    // Counts even a faint trace of colour, where dark() needs a grey value below 128.
    bool inked(int x, int y) const { return image.pixel(x, y) != qRgb(255, 255, 255); }
    int inkCount() const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += inked(x, y);
        return n;
    }
    QImage image;
    std::optional<QPainter> painter;
    std::optional<DrawFocusScope> scope;
};
