#pragma once

// Printing 1099s through the form engine: the date range of the payments (form 7500, last calendar year
// to start), the 1099 summary of that range, then the vendors to print (form 7550): a mark per vendor,
// Select All and Select None, how many are marked and their total, and the buttons that print the 1099s
// (print mode 17) and the 1096 (mode 18) and close the dialog.

#include "core/DateRanges.h"
#include "core/WindowGlue.h"
#include "forms/FormTypes.h"
#include "purchases/T1099.h"

#include <cstdint>

class FormObj;
class FormWinType;
class PeloraTable;

inline constexpr int16_t kPrint1099DatesForm = 7500;
inline constexpr int16_t kPrint1099MacroObj = 7501;
inline constexpr int16_t kPrint1099FromObj = 7502;
inline constexpr int16_t kPrint1099ToObj = 7503;
inline constexpr int16_t kPrint1099VendorsForm = 7550;
inline constexpr int16_t kPrint1099TableObj = 7551;
inline constexpr int16_t kPrint1099SelectAllObj = 7552;
inline constexpr int16_t kPrint1099SelectNoneObj = 7553;
inline constexpr int16_t kPrint1099CountObj = 7554;
inline constexpr int16_t kPrint1099TotalObj = 7555;
inline constexpr int16_t kPrint1099FormsObj = 7556;
inline constexpr int16_t kPrint1096Obj = 7557;

// The vendor table's columns.
enum Print1099Column : int16_t {
    kPrint1099ColMark,
    kPrint1099ColVendor,
    kPrint1099ColTaxID,
    kPrint1099ColAddress,
    kPrint1099ColTotal,
};

// What the date dialog edits.
struct Print1099Dates {
    DateCritType date;
};

// The whole flow: the date dialog, then, on OK, the summary of its range and the vendor dialog over it.
// False when the date dialog was not left with OK or no summary could be made.
bool Print1099s(TFWindowRef parent = nullptr);

// The date dialog: a chosen range sets both dates, a typed date makes the range a custom one.
FormWord Print1099StartFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3);
// The vendor dialog over the print record (its vendor array made as it opens; nothing to show cancels
// the opening).
FormWord Print1099FancyFormProc(Print1099Fancy& record, FormWinType* form, int16_t message, int16_t id);
// The vendor table over the print record: one row per vendor, only the mark is changed.
FormWord Print1099TableProc(Print1099Fancy& record, FormWinType* form, PeloraTable* table, int16_t message,
                            FormWord p, FormWord q);
