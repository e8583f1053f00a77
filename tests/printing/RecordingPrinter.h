#pragma once

// A check printer on a letter page in DIM that records the texts, grids and pages it is asked for; its
// draws and pages can be made to fail.

#include "PrintEngineFixture.h"

#include <string>
#include <vector>

struct Drawn {
    std::string text;
    D_RECT rect;
    uint16_t just = 0;
};

// A letter page in DIM whose draws are recorded; draws can be made to fail.
class RecordingPrinter : public TestPrinter {
public:
    RecordingPrinter() : TestPrinter(kKindCheck) {}
    bool DrawRect(uint16_t, D_RECT rect, const char* text, int32_t length, uint16_t just, uint16_t,
                  COL_BORDER, const PrColor&) override {
        if (failDraws)
            return false;
        drawn.push_back({std::string(text, size_t(length)), rect, just});
        return true;
    }
    using Printer::DrawRect;
    bool PageFrame(D_RECT* rect) override {
        *rect = {0, 0, 306000, 396000};
        return true;
    }
    bool Grid(const D_RECT* rect) override {
        grids.push_back(*rect);
        return true;
    }
    bool Page(bool) override {
        ++pages;
        return !failPages;
    }
    int GetPartialMode() override { return partialMode; }
    bool Box(uint16_t, D_RECT, const LOGPEN*, const LOGBRUSH*) override {
        ++boxes;
        return true;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Drawn& d : drawn)
            out.push_back(d.text);
        return out;
    }

    std::vector<Drawn> drawn;
    std::vector<D_RECT> grids;
    bool failDraws = false;
    bool failPages = false;
    int pages = 0;
    int boxes = 0;
    int partialMode = 0;
};
