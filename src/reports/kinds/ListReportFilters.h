#pragma once

// Which entries a list report shows: one check per list kind over the report's criteria (the list-report
// part of its criteria record and the standard list criteria it shares), the text, number and date
// matching they share, and the two account texts the account list also shows. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "reports/engine/ReportDef.h"

#include <QString>

#include <cstdint>
#include <functional>

class Accnt;
class EdListItemHdrType;
struct TCritEditType;

// Contains, ignoring case; an empty text never contains a needle.
bool StringInStringCaseInsensitive(const QString& needle, const QString& text);
// Starts with, comparing case exactly.
bool StringStartsWithExactly(const QString& prefix, const QString& text);
// The text of a fixed criterion buffer (up to its NUL or its end).
QString CritBufferText(const char* buffer, size_t size);
template <size_t N>
QString CritText(const char (&buffer)[N]) {
    return CritBufferText(buffer, N);
}
// Sign 0 equal, 1 less, 2 greater, anything else passes.
bool ComparePasses(uint8_t sign, const BalType& value, const BalType& against);
bool ComparePasses(uint8_t sign, int16_t value, int16_t against);
// Choice 0 any, 1 only without the property, 2 only with it.
bool ChoicePasses(uint8_t choice, bool has);
// Both bounds inclusive; an unset bound (month 0) does not test.
bool DateRangePasses(const DateType& low, const DateType& high, const DateType& date);
// Tests only when both bounds are set, then strictly inside.
bool HireRangePasses(const DateType& low, const DateType& high, const DateType& date);
// The item type classes of an item criterion.
bool ItemTypeInClass(uint8_t typeClass, int16_t itemType);

// In place of the employee's payroll record, the company's tax form and its 1099 categories: answers of a
// test's own. Empty by default.
struct ListReportServices {
    std::function<bool(int16_t employee, DateType& hire, DateType& release)> employeeDates;
    std::function<QString(int16_t taxLineID)> taxLineText;
    std::function<QString(int16_t account)> category1099;
};
ListReportServices& ListReportHooks();
// The employee's hire and release dates from the payroll record; false (dates unset) when there is none.
bool ListReportEmployeeDates(int16_t employee, DateType& hire, DateType& release);

// 1 shows the entry, 0 leaves it out. The record is the entry's own (null: read from its list).
int32_t NameCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);
int32_t AccntCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);
int32_t ItemCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);
int32_t TermsCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);
int32_t ToDoCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);
int32_t MTransCheckFilterItems(ReportDefType* report, int16_t recNum, const EdListItemHdrType* record);

// The account's tax line as "heading: line"; string 3 of list 11700 when it has none.
QString GetTaxLineScheduleString(const Accnt& account);
// The name of the 1099 category the account maps to; empty when none.
QString Get1099AccountCategoryString(int16_t account);
