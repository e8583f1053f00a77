#pragma once

// Printing W-2s and the W-3 of a tax year on plain paper, one form to a page, through the print engine's
// view (the print panel: a printer or a PDF). Each W-2 is composed once before the job, as the review
// composes it; the W-3 adds up the year's W-2s. The printed W-2 carries the employee's whole social
// security number, as the form asks; nothing of it is logged.

#include "payroll/w2/W2.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QObject;

// One employee whose W-2 is printed, and whether the year's row counts the W-2 as reviewed (the
// composition keeps the reviewed W-2's box 14 and box 15 as stored).
struct W2Chosen {
    int16_t employee = 0;
    bool reviewed = false;
};

// The printed values of a form: field id of the print layout, text.
using W2PrintValues = std::vector<std::pair<uint16_t, QString>>;

// The employees' W-2s of the year, composed in the order given.
std::vector<W2> ComposeW2s(store::TFCoreDataAccess& connection, int16_t year,
                           const std::vector<W2Chosen>& who);
// The values of one printed W-2 and of the year's W-3 over the W-2s.
W2PrintValues W2FormValues(const W2& w2, int16_t year);
W2PrintValues W3FormValues(const std::vector<W2>& w2s, int16_t year);

// Prints the W-2s (one page each) or the W-3 through the print panel over `window`; true when the job
// was printed or saved as a PDF, false when it was cancelled or failed.
bool PrintW2Forms(const std::vector<W2>& w2s, int16_t year, QObject* window);
bool PrintW3Form(const std::vector<W2>& w2s, int16_t year, QObject* window);
