#pragma once

// The print module: starts and stops the printing engine with the company, hands it the system's number
// and date conventions, turns the books' dates and amounts into print values, writes form texts into a
// record's text pool, fills the job information of named-form jobs and stores a printer setup for each
// kind of document.

#include "printing/PrintCodes.h"
#include "printing/PrintRecords.h"

#include <QString>

#include <cstdint>
#include <string_view>

class BalType;
class DateType;

// Starts the engine (again, when it runs) with the company's print data and the system's conventions.
void PrintInitMod();
// Stops the engine when this module started it.
void PrintTermMod();
bool PrintModuleInited();
// Sets the company hooks of open and close to the two calls above.
void InstallPrintModule();

// The conventions of report and list printing: the system's separators and currency symbol, leading zero,
// 2 decimals, negative style 2, the date pattern by the system's month-first setting.
void PrintFillIntlInfo(PR_INTNL_FMT_TYPE* formats);

uint16_t PeloraDateToPrintDate(const DateType& date);
PR_DATE PrintDateFromWord(uint16_t word);
// The print value of an amount or quantity; with noBlank an empty amount prints as zero.
PR_VAL PeloraBalToPrintBal(const BalType& amount, bool noBlank);

// Appends the text and its NUL to the pool and answers its offset (kNoText when the pool is full); the
// offset advances past it. The pool grows as needed up to its limit; a text past the limit is cut at a
// character boundary.
uint16_t AddAt(const QString& text, PrintTextBuffer& pool, uint16_t* offset);
uint16_t AddAt(std::string_view text, PrintTextBuffer& pool, uint16_t* offset);

// Gives the record a new text pool with the company's name and address lines and the form's name in the
// print dialog (string n of the form names; none for 0).
void PrintSetupJobInfo(NAMED_FORM_INFO* info, uint16_t formName);

// The engine's sub-document code of an invoice layout preference.
uint16_t MapTFInvTypeToWPR(uint16_t preference);

// Stores the printer setup of a document kind (setup codes 1-6 and 11); 0xFFFF for a code without one or
// when no printer of the kind can be had, else the code.
uint16_t PrinterSetup(uint16_t code);
