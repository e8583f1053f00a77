#pragma once

// The lines of a list report: the live sub-list of the entries that pass the report's checks (kept in
// report order by the list engine, each change asking the report for a refresh), the row axis with its one
// total node, the line callback of line style 11 and the fill function of each kind, the memorized column
// set's refresh and recall, and the two dialogs the engine opens (modify report, filters). Main thread only.

#include "lists/engine/ElfList.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportDef.h"
#include "reports/output/ReportDraw.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class EdListItemHdrType;
struct TransFill;

// The entries a list report shows, in report order: a live sub-list of the report's company list, kept
// current by the list engine. One class per list kind, each with its element size, filter procedure and
// compare function.
class ListReportDataList {
public:
    virtual ~ListReportDataList();
    ListReportDataList(const ListReportDataList&) = delete;
    ListReportDataList& operator=(const ListReportDataList&) = delete;

    bool valid() const;
    int32_t count() const;
    int16_t recNumAt(int32_t position) const;

protected:
    ListReportDataList(ListReportDefType* report, ElfFilterProc filter, ElfCompareProc compare,
                       int16_t itemSize);

private:
    int32_t m_key = 0;
    std::unique_ptr<ElfList> m_list;
};

class ListReportAccntElfListType final : public ListReportDataList {
public:
    explicit ListReportAccntElfListType(ListReportDefType* report);
};
// Restricted to the report's name kind.
class ListReportNameElfListType final : public ListReportDataList {
public:
    explicit ListReportNameElfListType(ListReportDefType* report);
};
class ListReportItemElfListType final : public ListReportDataList {
public:
    explicit ListReportItemElfListType(ListReportDefType* report);
};
class ListReportTermElfListType final : public ListReportDataList {
public:
    explicit ListReportTermElfListType(ListReportDefType* report);
};
class ListReportMTransElfListType final : public ListReportDataList {
public:
    explicit ListReportMTransElfListType(ListReportDefType* report);
};
class ListReportToDoElfListType final : public ListReportDataList {
public:
    explicit ListReportToDoElfListType(ListReportDefType* report);
};

// The data list of the report's list kind; none for a kind without one.
std::unique_ptr<ListReportDataList> MakeListReportDataList(ListReportDefType* report);

// The sub-lists' filter procedures: message 1 asks the kind's filter check whether an entry belongs,
// message 0 fills the element's sort text.
intptr_t ListReportAccntFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
intptr_t ListReportNameFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
intptr_t ListReportItemFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
intptr_t ListReportTermFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
intptr_t ListReportMTransFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
intptr_t ListReportToDoFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);

// The sub-lists' orders: their sort texts in the locale's order, ignoring case. Names compare their
// top-level ancestor's name first, so a customer's jobs sort with it.
int EdListPopupAccntCompare(const uint8_t* a, const uint8_t* b);
int EdListPopupNameCompare(const uint8_t* a, const uint8_t* b);
int EdListPopupItemCompare(const uint8_t* a, const uint8_t* b);
int EdListPopupTermCompare(const uint8_t* a, const uint8_t* b);
int EdListPopupMTransCompare(const uint8_t* a, const uint8_t* b);
int EdListPopupToDoCompare(const uint8_t* a, const uint8_t* b);

// A sub-list's change: an entry in or out moves the total node's line count; every change refreshes the
// report.
void ListReportElfProc(ElfList* client, int16_t message, const ElfChange& change);

// The row axis (kind 76).
bool CreateListReportAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInListReportAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                               const Master* header, bool* again);
bool SetZTListReportAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritListReportAxis(NodeTreeType* tree, TCritType* crit);

// The report procedure and the report's message callback.
int32_t ListReportEdListRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
void EdListRptMsgProc(ReportDefType* report, int16_t message, long a, long b);
// The line callback of line style 11.
int32_t ListReportRTEdListCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The fill functions of the kinds: the line of the row the fill record names (its line index is the
// position in the data list); false when there is none.
bool FillInCustomerListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInVendorListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInEmployeeListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInOtherNamesListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInItemListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInAccntListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInTermListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInToDoListReportLine(Tree* tree, const TransFill& fill, TransLine& out);
bool FillInMTransListReportLine(Tree* tree, const TransFill& fill, TransLine& out);

// The line of the entry at a position of the data list, by the report's kind; false when there is none.
bool FillInListReportLine(ListReportDefType* report, int32_t position, TransLine& out);
// The line of one entry of the report's list: the cells of the visible columns, the rest unset.
bool FillInListReportEntry(ListReportDefType* report, const EdListItemHdrType& entry, int16_t recNum,
                           TransLine& out);

// The column titles into the report's string table: list 14351 by title id, a custom field's label.
void ListReportAddTxDictStringsToTree(Tree* tree, ReportDefType* report);

void MemorizeEdListReportDict(ReportDefType* report);
void ListReportRecallTxDict(ReportDefType* report);

// The employee's tax identification number as the current user may see it: in full for administrators
// and payroll users, else with all but the last four digits masked.
QString TaxIDShownToCurrentUser(const QString& taxID);

bool ListReportLayout(ReportDefType* report);
bool ListReportCritDialog(ReportDefType* report);

// The row axis and line style into the engine's registries.
void RptRegisterListReportLines();
