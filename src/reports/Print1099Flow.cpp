/*
 * Runs the printing of 1099s from the choice of dates to the print job. Print1099s asks for the
 * date range, has a summary made for it, and opens the vendor dialog over one Print1099Fancy
 * record. The dialog procedure, the table procedure and the print work all use that record, while
 * the table shows copies of its vendors. A change of marks therefore goes to the record first, and
 * then the count and total are worked out again.
 */
#include "reports/Print1099Flow.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "printing/PrintEngineView.h"
#include "printing/PrintMgr.h"
#include "purchases/Print1099.h"
#include "reports/LayoutDialogSupport.h"

#include <memory>

namespace {

using namespace layoutdialog;

constexpr int32_t k1099Mode = 17;
constexpr int32_t k1096Mode = 18;
constexpr int16_t kMarkTitleIcon = 1017;
constexpr uint32_t kCheckColumnFormat = 1;

// What one row of the vendor table shows.
struct Vendor1099Cell {
    bool selected = false;
    int16_t vendor = 0;
    QString taxID;
    QString address;
    BalType total;
};

constexpr TableColumns<Vendor1099Cell> bind{};

// The bindings stand in the order of Print1099Column, mark first and total last; a new column
// needs its place in both.
std::vector<TableBinding> columnBindings() {
    return {bind(TableColumnOp::kCheck, &Vendor1099Cell::selected, "selected"),
            bind(15, &Vendor1099Cell::vendor, "vendor"), bind(1, &Vendor1099Cell::taxID, "taxIDStr"),
            bind(1, &Vendor1099Cell::address, "validAddressStr"), bind(12, &Vendor1099Cell::total, "total")};
}

// The cell is a copy, so a change made in it reaches the record only through kStoreRow.
Vendor1099Cell cellOf(const Vendor1099& v) {
    return {v.selected, v.vendor, v.taxIDText, v.addressText, v.total};
}

// Null when there is no form or when the object is not an FOTable, so callers test the result
// before use.
PeloraTable* tableOf(FormWinType* form) {
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kPrint1099TableObj)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

// The figures are worked out before the two objects are refreshed, because those objects are bound
// to the record's count and total and would otherwise show the old values.
void recount(FormWinType* form, Print1099Fancy& record) {
    RecomputeSelectedVendorInfo(record);
    RefreshIf(form, kPrint1099CountObj);
    RefreshIf(form, kPrint1099TotalObj);
}

void markAll(FormWinType* form, Print1099Fancy& record, bool on) {
    for (Vendor1099& v : record.vendors)
        v.selected = on;
    // The open row holds its own copy of the mark. Without this update a later kStoreRow would
    // write the old mark back over the new one.
    if (PeloraTable* table = tableOf(form)) {
        if (auto* open = table->hElementData ? table->hElementData->ref().as<Vendor1099Cell>() : nullptr)
            open->selected = on;
        TableInval(table);
    }
    recount(form, record);
}

// The print view of the mode over the record, on the printer; it reports a job already running.
void printRecord(int32_t mode, const Print1099Fancy& record, FormWinType* form) {
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(mode);
    if (!view)
        return;
    // The mode is set once a view exists, so a print that could not start leaves the print
    // manager's mode alone.
    gPrintMgr->printMode = mode;
    // The work holds the record by reference, so the record must outlive the job.
    view->setWork([&record, mode] { mode == k1099Mode ? DoPrint1099s(record) : DoPrint1096(record); });
    view->run(FormWinGetWindow(form));
}

} // namespace

FormWord Print1099StartFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord,
                                FormWord d2, FormWord) {
    auto* edit = EditOf<Print1099Dates>(form);
    if (!edit)
        return 0;
    switch (message) {
    case kFWInit:
        FormatDateFields(form, kPrint1099FromObj, kPrint1099ToObj);
        return 0;
    // The two directions are kept apart: a typed date changes the range code, and a chosen code
    // fills in both dates. A custom range is not expanded, since its dates are the ones the user
    // typed.
    case kFMObjChanged:
        if (id == kPrint1099FromObj || id == kPrint1099ToObj)
            DatesTyped(form, edit->date, kPrint1099MacroObj);
        else if (id == kPrint1099MacroObj && edit->date.code != kCustomRange)
            ExpandDates(form, edit->date, kPrint1099FromObj, kPrint1099ToObj);
        return 0;
    case kFMIsDirty:
        return 1;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

FormWord Print1099FancyFormProc(Print1099Fancy& record, FormWinType* form, int16_t message, int16_t id) {
    switch (message) {
    case kFWInit:
        // Nothing to show: the dialog does not open.
        return CreateVendorArray(record, true) ? 1 : 0;
    case kFWRunning:
        if (PeloraTable* table = tableOf(form)) {
            FormWinShowObj(form, kPrint1099TableObj);
            TableSetColumnTitleIcon(table, kPrint1099ColMark, kMarkTitleIcon);
            TableSetFieldFormat(table, kPrint1099ColMark, kCheckColumnFormat);
            for (int16_t column = kPrint1099ColVendor; column <= kPrint1099ColTotal; ++column)
                TableDisableColumn(table, column, false);
            TableReinit(table);
        }
        // This stands outside the table test, so the count and total are set even when the table
        // was not found.
        recount(form, record);
        return 0;
    case kFMObjCommand:
        if (id == kPrint1099SelectAllObj || id == kPrint1099SelectNoneObj) {
            markAll(form, record, id == kPrint1099SelectAllObj);
            return 1;
        }
        if (id == kPrint1099FormsObj || id == kPrint1096Obj) {
            printRecord(id == kPrint1099FormsObj ? k1099Mode : k1096Mode, record, form);
            return -2;
        }
        return 0;
    // After this the row test in Print1099TableProc fails for every row, so a late table message
    // finds nothing to read or store.
    case kFWDeleted:
        record.vendors.clear();
        return 0;
    default:
        return 0;
    }
}

FormWord Print1099TableProc(Print1099Fancy& record, FormWinType* form, PeloraTable* table, int16_t message,
                            FormWord p, FormWord q) {
    // Checks the row against the vendor array itself, which also covers negative rows and an array
    // already emptied.
    const auto valid = [&record](FormWord row) { return row >= 0 && size_t(row) < record.vendors.size(); };
    switch (message) {
    case TableMsg::kBuild:
        return TableSetOffsets(table, int32_t(p), columnBindings());
    case TableMsg::kRowCount:
        return FormWord(record.numVendors);
    case TableMsg::kReadRow:
        if (Vendor1099Cell* r = TableRowOf<Vendor1099Cell>(q); r && valid(p))
            *r = cellOf(record.vendors[size_t(p)]);
        return 0;
    // The mark alone is copied back; the other cells are display text and figures that belong to
    // the summary.
    case TableMsg::kStoreRow:
        if (const Vendor1099Cell* r = TableRowOf<Vendor1099Cell>(q); r && valid(p))
            record.vendors[size_t(p)].selected = r->selected;
        return 0;
    // The row comes from the table's textRow, not from p. The record is toggled first and the cell
    // copied from it, so the two cannot differ.
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            Vendor1099& v = record.vendors[size_t(table->textRow)];
            v.selected = !v.selected;
            if (Vendor1099Cell* r = TableRowOf<Vendor1099Cell>(q))
                r->selected = v.selected;
            // The fields are given as a bit mask: the mark is column 0, so the mask is 1 << 0 = 1.
            TableRedrawFields(table, 1 << kPrint1099ColMark, table->textRow);
            if (form)
                recount(form, record);
        }
        return 0;
    default:
        // The rows are the summary's vendors: nothing is typed, added or taken away.
        return 0;
    }
}

namespace {

// The range is expanded before the dialog opens, so the date fields start filled: in 2024 they
// would show the year 2023. A missing pick list gives false, the same as leaving without OK.
bool chooseDates(Print1099Dates& dates, TFWindowRef parent) {
    dates.date.code = kDTCritLastYear;
    dates.date.kind = kDateCritCalendar;
    ExpandDateCrit(&dates.date);
    std::shared_ptr<PickList> pick = DatePick(kDatePickID, dates.date.kind);
    if (!pick)
        return false;
    FormBuildArgs args;
    args.tag(32)
        .binder(BindAt<Print1099Dates, int16_t>([](Print1099Dates& d) { return &d.date.code; }, "date.macro"))
        .pickList(std::move(pick));
    args.tag(7).binder(
        BindAt<Print1099Dates, DateType>([](Print1099Dates& d) { return &d.date.from; }, "date.lowDate"));
    args.tag(7).binder(
        BindAt<Print1099Dates, DateType>([](Print1099Dates& d) { return &d.date.to; }, "date.highDate"));
    return RunDialog(kPrint1099DatesForm, 0, &Print1099StartFormProc, FormDataRef::of(&dates), nullptr,
                     parent, std::move(args)) == kOKButtonID;
}

// The table's callback is given no form, so the dialog's callback shares its window through this
// pointer. It is null before the first dialog message and after deletion, which is why the table
// procedure tests form before it recounts. Both callbacks hold the record by reference, so it must
// outlive the dialog.
void chooseVendors(Print1099Fancy& record, TFWindowRef parent) {
    auto form = std::make_shared<FormWinType*>(nullptr);
    FOTableBody body;
    body.proc = [form, &record](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        return Print1099TableProc(record, *form, table, message, p, q);
    };
    body.rowPrototype = std::make_shared<TableRow<Vendor1099Cell>>();
    FormBuildArgs args;
    args.tag(9).word(int32_t(sizeof(Vendor1099Cell))).procedure(body).procedure(FOTableClientProc());
    args.tag(14).binder(BindAt<Print1099Fancy, int16_t>(
        [](Print1099Fancy& r) { return &r.numVendorsSelected; }, "numVendorsSelected"));
    args.tag(12).binder(BindAt<Print1099Fancy, BalType>([](Print1099Fancy& r) { return &r.totalForSelected; },
                                                        "totalForSelected"));
    FormWinProc proc = [form, &record](FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord,
                                       FormWord, FormWord) -> FormWord {
        *form = message == kFWDeleted ? nullptr : win;
        return Print1099FancyFormProc(record, win, message, id);
    };
    RunDialog(kPrint1099VendorsForm, 0, std::move(proc), FormDataRef::of(&record), &record, parent,
              std::move(args));
}

} // namespace

// The result tells whether the flow reached the vendor step, not whether anything was printed:
// leaving the vendor dialog without printing still gives true.
bool Print1099s(TFWindowRef parent) {
    Print1099Dates dates;
    if (!chooseDates(dates, parent))
        return false;
    // The categories decide which of a vendor's figures count.
    if (T1099Manager* m = Ensure1099Manager(); m && m->m_GetNumCategories(false) == 0)
        m->m_ReadCategoryList(false);
    // Without a maker hook the result is null and the flow ends as it does when the maker fails.
    std::unique_ptr<Report1099Figures> report =
        Report1099MakerHook() ? Report1099MakerHook()(dates.date.from, dates.date.to) : nullptr;
    if (!report)
        return false;
    // The record borrows the summary, which the unique_ptr declared above it owns; that order also
    // destroys the record first.
    Print1099Fancy record;
    record.report = report.get();
    chooseVendors(record, parent);
    // The hidden summary goes with the dialog.
    record.report = nullptr;
    return true;
}
