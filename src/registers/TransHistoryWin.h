#pragma once

// The transaction history window: a form window over the history of one transaction (its own fields and
// the list of the transactions linked to it, drawn in columns), its three buttons (open the selected
// transaction, open the transaction itself, print), the transaction journal from its menu, and the
// printout through the list printer. THistWindowInstall makes the engine's history requests open it.

#include "forms/FormTypes.h"
#include "printing/listprint/ListPrinter.h"
#include "transactions/actions/TransHistory.h"

#include <cstdint>
#include <functional>
#include <optional>

class FormObj;
class FormWinType;

// The objects of the history forms the window names.
enum : int16_t {
    kTHistList = 7706,
    kTHistOpenSelected = 7707,
    kTHistOpenThis = 7712,
    kTHistPrint = 7713,
};

// What the window asks of other areas; the defaults open transactions through EditTrans, print through
// the list printer and show the journal through the engine's report request.
struct THistWindowServices {
    std::function<TFWindowRef(uint32_t master, uint32_t line, int16_t view)> editTrans;
    std::function<bool(const THist& hist)> print;
    std::function<bool(uint32_t lineRecNum)> journal;
};
THistWindowServices& tHistWindowServices();

// Makes the engine's history requests open the window.
void THistWindowInstall();

// Opens the window on the history with the form given; nullptr when it could not be built.
FormWinType* THistOpenWindow(THist hist, const THistForm& form, TFWindowRef parent);

// The history a window shows; nullptr for any other window.
THist* THistOf(FormWinType* form);

// The window's form procedure over its history.
FormWord THistFormProc(THist& hist, FormWinType* form, int16_t message, FormObj* object, int16_t id,
                       FormWord d1, FormWord d2, FormWord d3);

// The texts of the printout as the list printer asks for them: one title line, then the header block
// (line style 101), the column titles and the rows (style 102); none after the last row.
PListText THistPrintLine(const THist& hist, int16_t message, int32_t index, PListItemAttr* attr);
// Prints the history with its layout; without a destination the print host chooses one.
bool PrintTHist(const THist& hist, const std::optional<PListDestination>& destination = std::nullopt);
