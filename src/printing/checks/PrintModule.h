#pragma once

// The print module: starts and stops the printing engine with the company, hands it the system's number
// and date conventions (filled by ValueFormat), turns the books' dates and amounts into print values, writes form texts into a
// record's text pool, fills the job information of named-form jobs and stores a printer setup for each
// kind of document.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class BalType;
class DateType;

// Starts the engine (again, when it runs) with the company's print data and the system's conventions.
void PrintInitMod();
// Stops the engine when this module started it.
void PrintTermMod();
bool PrintModuleInited();
// Registers the report printer and the record printers, and sets the company hooks of open and close to
// the two calls above.
void InstallPrintModule();

uint32_t PeloraDateToPrintDate(const DateType& date);
PR_DATE PrintDateFromWord(uint32_t word);
// The print value of an amount or quantity; with noBlank an empty amount prints as zero.
PR_VAL PeloraBalToPrintBal(const BalType& amount, bool noBlank);

// Appends the text and its NUL to the pool and answers its offset (kNoText when the pool is full); the
// offset advances past it. The pool grows as needed up to its limit; a text past the limit is cut at a
// character boundary.
uint16_t AddAt(const QString& text, PrintTextBuffer& pool, uint16_t* offset);
uint16_t AddAt(std::string_view text, PrintTextBuffer& pool, uint16_t* offset);
// At most n characters of the text (a surrogate pair is one), never cutting a character in two.
QString CutToCharacters(const QString& text, int n);

// Gives the record a new text pool with the company's name and address lines and the form's name in the
// print dialog (string n of the form names; none for 0).
void PrintSetupJobInfo(NAMED_FORM_INFO* info, uint16_t formName);

// The engine's sub-document code of an invoice layout preference.
uint16_t MapTFInvTypeToWPR(uint16_t preference);

// Stores the printer setup of a document kind (setup codes 1-6 and 11); 0xFFFF for a code without one or
// when no printer of the kind can be had, else the code.
uint16_t PrinterSetup(uint16_t code);
// Stores the settings of a template form's printer under the code (kind 14); 0xFFFF when they cannot be made.
uint16_t CustomPrinterSetup(uint16_t code, const QString& dialogTitle, const QString& formName,
                            uint16_t subDoc, bool alignable, bool userFonts, bool userColors);

// What the Printer Setup window edits of one document kind's setup.
struct PrinterSetupValues {
    std::array<int32_t, 4> margins{18000, 18000, 18000, 18000}; // left, right, top, bottom in DIM
    bool fitToPage = false;
    bool landscape = false;
};
struct PrinterSetupForm {
    uint16_t code = 0;
    uint8_t kind = 0;
    QString name;
};
// The document kinds the Printer Setup window edits (those whose printers keep margins), in setup-code order.
std::vector<PrinterSetupForm> PrinterSetupForms();
// The stored (or default) setup of a code; none when no printer of its kind can be had.
std::optional<PrinterSetupValues> LoadPrinterSetupValues(uint16_t code);
// Empty when the values can be stored, else why not (a negative margin, or less than an inch left).
QString CheckPrinterSetupValues(const PrinterSetupValues& values);
// Stores the values under the code; answers the code, or 0xFFFF when nothing could be stored.
uint16_t SavePrinterSetupValues(uint16_t code, const PrinterSetupValues& values);
