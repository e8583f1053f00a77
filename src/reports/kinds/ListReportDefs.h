#pragma once

// List reports: one company list, one line per entry, in columns the user picks from the list's fixed
// column set. This part holds what makes a report a list report: the thirteen kinds and their creators,
// the column dictionary of each list, the memorized column set with its stored byte form, and the
// registration with the report engine. Lines come from ListReportLines.h, the entry checks from
// ListReportFilters.h. Main thread only.

#include "reports/engine/ReportDef.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

inline constexpr int16_t kListReportAxis = 76;
inline constexpr uint8_t kListReportClass = 11;
inline constexpr int16_t kListReportTitles = 14351; // column titles and list-report filter names
inline constexpr int16_t kListReportTitleLead = 20157;

// The memorized column set as stored: a count (72), a byte size (436), then 72 six-byte records.
inline constexpr int16_t kMemEdListCount = 72;
inline constexpr int16_t kMemEdListBytes = 436;

// Set while a report is produced as XML output; the account list then starts with more columns.
extern bool gXMLOutput;

// One list-report kind.
struct ListReportKind {
    int16_t reportID = 0;
    const char* name = nullptr; // its "STDREP_" name
    bool (*create)(ReportDefType* report, ReportDefType* source) = nullptr;
    int16_t listKind = 0;
    int16_t nameKind = 0;
    std::vector<int16_t> defaults; // visible columns a new report starts with
};
const std::vector<ListReportKind>& ListReportKinds();
// The kind of a report id; null for a report that is no list report.
const ListReportKind* ListReportKindOf(int16_t reportID);
// The list report a record is, or null.
ListReportDefType* AsListReport(ReportDefType* report);

bool CreateCustomerPhone(ReportDefType* report, ReportDefType* source);
bool CreateCustomerContact(ReportDefType* report, ReportDefType* source);
bool CreateVendorPhone(ReportDefType* report, ReportDefType* source);
bool CreateVendorContact(ReportDefType* report, ReportDefType* source);
bool CreateEmployeeContact(ReportDefType* report, ReportDefType* source);
bool CreateOtherNamePhone(ReportDefType* report, ReportDefType* source);
bool CreateOtherNameContact(ReportDefType* report, ReportDefType* source);
bool CreateItemPriceList(ReportDefType* report, ReportDefType* source);
bool CreateItemDetail(ReportDefType* report, ReportDefType* source);
bool CreateAccountDetail(ReportDefType* report, ReportDefType* source);
bool CreateToDoDetail(ReportDefType* report, ReportDefType* source);
bool CreateTermsDetail(ReportDefType* report, ReportDefType* source);
bool CreateMTransDetail(ReportDefType* report, ReportDefType* source);

// The column dictionaries; each replaces the report's dictionary and answers it.
TransDict* DefineListReportCustomerTransDict(ReportDefType* report);
TransDict* DefineListReportVendorTransDict(ReportDefType* report);
TransDict* DefineListReportEmployeeTransDict(ReportDefType* report);
TransDict* DefineListReportOtherNamesTransDict(ReportDefType* report);
TransDict* DefineListReportItemTransDict(ReportDefType* report);
TransDict* DefineListReportAccntTransDict(ReportDefType* report);
TransDict* DefineListReportTermsTransDict(ReportDefType* report);
TransDict* DefineListReportToDoTransDict(ReportDefType* report);
TransDict* DefineListReportMTransTransDict(ReportDefType* report);

// The first custom-field entry of a name kind's dictionary (1 customers, 2 vendors, 3 employees); 0 for
// kinds without custom fields.
int16_t ListReportFirstCustomColumn(int16_t nameKind);

// Builds the memorized column set over the report's dictionary with the given columns visible.
bool SetMemEdListDict(ReportDefType* report, std::initializer_list<int16_t> visible);
bool SetMemEdListDict(ReportDefType* report, const std::vector<int16_t>& visible);

// The stored form of a memorized column set (436 bytes, little-endian numbers).
std::vector<uint8_t> MemEdListDictToBytes(const MemTxDict& set);
// Reads a stored set; none when the count, size or a column id does not fit the dictionary.
std::optional<MemTxDict> MemEdListDictFromBytes(const uint8_t* bytes, size_t size, const TransDict& dict);
// Puts a stored set on the report; a damaged one is refused with a message and the report keeps (or
// gets back) its defaults. True when the stored set was taken.
bool ListReportTakeMemorizedSet(ReportDefType* report, const std::vector<uint8_t>& bytes);

// The list-report kinds, the row axis and the line style, into the engine's registries.
void RptRegisterListReports();
