#pragma once

// Printing a register: one printed line per register line within a date range, optionally followed by
// the transaction's split lines and a separator. The list printer lays the page out from list-print
// resource 15530 and asks RegPrintProc for each line's column texts.

#include "core/base/DateType.h"
#include "printing/listprint/ListPrinter.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class RegObj;
class TransType;
using TFWindowRef = QObject*;

// The list-print resource and the report title of a printed register.
inline constexpr int16_t kRegPrintList = 15530;
inline constexpr int16_t kRegPrintReportTitle = 13;
// The options dialog.
inline constexpr int16_t kRegPrintOptionsForm = 9400;

// Printed line layouts (the attribute's formatRef).
inline constexpr int16_t kRegPrintAccountLine = 101;
inline constexpr int16_t kRegPrintCustomerLine = 102;
inline constexpr int16_t kRegPrintAccountSplit = 103;
inline constexpr int16_t kRegPrintCustomerSplit = 104;

// The print options and the callback's cursor.
struct RegPrintInfo {
    DateType startDate;
    DateType endDate;
    bool showSplits = false;
    int16_t state = 0;                // 0 next register line, 1 separator, 2 split lines
    int32_t item = 0;                 // the next list item (32 bits: a long register prints whole)
    std::shared_ptr<TransType> trans; // the transaction whose split lines are printed
    int16_t splitLine = 0;            // next split line of trans (1-based)
    RegObj* reg = nullptr;
};

// A start date later than the end date is swapped with it.
void RegPrintOrderDates(RegPrintInfo& info);

// The list printer's callback over the register of info.
PListText RegPrintProc(RegPrintInfo& info, int16_t msg, int32_t index, PListItemAttr* attr);

// Prints the register (options none: no dates, no splits). Without a destination the print host chooses
// one. True when the list was printed.
// With askInPanel the print panel shows the dates and the split-line choice before the lines print.
bool RegPrint(RegObj* reg, const RegPrintInfo* options,
              const std::optional<PListDestination>& destination = std::nullopt, bool askInPanel = false);

// The register commands that print: 9 print (the print panel asks the dates and split lines; with a
// runner, the options form asks them first), 853 print to a text file (the options form first, then the
// print host picks the file). 852 (e-mail) is not offered. True when
// the command is one of these (whether or not anything was printed).
inline constexpr int32_t kRegCmdPrint = 9;
inline constexpr int32_t kRegCmdEmail = 852;
inline constexpr int32_t kRegCmdPrintToFile = 853;
using RegPrintOptionsRunner = std::function<int32_t(RegPrintInfo& options)>;
bool RegPrintCommand(RegObj* reg, int32_t command, TFWindowRef window,
                     const RegPrintOptionsRunner& runner = RegPrintOptionsRunner());
// Whether the command is enabled: print and print to a file are, e-mail is not.
bool RegPrintCommandEnabled(int32_t command);

class FormBuildArgs;
// The binders of the options form's fields: the start and end dates, then the splits box.
FormBuildArgs RegPrintOptionsArgs();

// The options dialog runs its form over the options and answers its result (51: OK); RegPrintOptionsRunner
// stands in for it.
// Shows the print options (form 9400 bound to "startDate", "endDate" and "showSplits") with the splits
// off and the dates from January 1 to today; true when the user confirmed, the dates then in order.
bool RegGetPrintInfo(RegPrintInfo* options, TFWindowRef parent,
                     const RegPrintOptionsRunner& runner = RegPrintOptionsRunner());
