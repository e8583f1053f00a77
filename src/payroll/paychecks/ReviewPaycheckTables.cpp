// The four grids of the Review Paycheck window: earnings, other payroll items and the two summaries.

#include "payroll/paychecks/ReviewPaycheck.h"

#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormWin.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/tax/PayMath.h"
#include "prefs/Prefs.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnings = 2500;
constexpr int16_t kWarnRowWithoutItem = 518;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnSummaryWages = 28;
constexpr int16_t kWarnSeveralSalaries = 54;
constexpr int16_t kQuestions = 10220;
// Column positions in the earnings and other-items grids. The summaries bind their amount second,
// so there kRateCol means the amount.
constexpr int16_t kItemCol = 0, kRateCol = 1, kQuantityCol = 2;

// Treats an empty value as zero, unlike ValueChanged, which tells the two apart.
bool zero(BalType b) {
    return b.IsEmpty() || IsZero(b);
}

// The buffer of the row being edited. Writing to it changes what the cell shows, not the
// calculation item, so the procedures below keep both in step.
ReviewRow* openRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<ReviewRow>() : nullptr;
}

// Null when no value was passed or when the value is not a balance, so callers can skip both cases
// with one test.
const BalType* enteredValue(FormWord q) {
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    return value ? std::get_if<BalType>(value) : nullptr;
}

constexpr TableColumns<ReviewRow> bind{};

// The run the grids show; nothing while no employee is set.
ReviewPaycheck* review() {
    ReviewPaycheck* r = ReviewPaycheckCurrent();
    return r && r->pPaidEmp ? r : nullptr;
}

// A blank row counts as hourly because the earnings grid adds its blank rows to hourlyItems.
int16_t kindOf(int16_t payItem) {
    return payItem == 0 ? int16_t(kPayKindHourly) : CPayItem::Get(payItem);
}

// ---- Earnings ---------------------------------------------------------------------------------------------

ReviewRow earningsRow(const CCalcPayItem* i) {
    ReviewRow row;
    // A blank row still gets typed empties, a dollar rate and a quantity of hours, instead of
    // untyped balances.
    if (!i || i->CurItem() == 0) {
        row.rateOrYTD = DollarType();
        row.amt = QuantityType();
        return row;
    }
    row.payItem = i->CurItem();
    row.rateOrYTD = i->Rate();
    row.amt = i->quantity;
    row.customer = i->lineName;
    row.clas = i->lineClass;
    row.item = i->lineItem;
    return row;
}

// False for a missing or blank item, so callers need no test of their own.
bool isSalary(const CCalcPayItem* i) {
    return i && i->CurItem() != 0 && i->Get() == kPayKindSalary;
}

// A rate typed over an earnings row before it is kept: 1 refuses it (the cell reads the item again).
FormWord validateEarningsRate(PeloraTable* table, ReviewPaycheck& r, BalType entered) {
    CPaidEmployee& paid = *r.pPaidEmp;
    CCalcPayItem* item = table ? r.pWageItems.Nth(int16_t(table->textRow)) : nullptr;
    if (!item || item->CurItem() == 0)
        return 0;
    entered = entered.Abs();
    if (isSalary(item)) {
        // A salary is compared by its amount. With one salary item a new figure is accepted; with
        // two or more it is refused with a warning.
        if (BalCompare(entered, item->amount) != 0 && paid.salaryItems.Num() >= 2) {
            FormWinWarnMsg(ReviewPaycheckWindow(), kReviewEarnings, kPayrollWarnings, kWarnSeveralSalaries);
            return 1;
        }
        return 0;
    }
    if (item->Get() != kPayKindHourly || BalCompare(entered, item->rate) == 0)
        return 0;
    std::vector<CCalcPayItem*> others;
    // Rows with the same item should share one rate. With an item on two rows at 15.00, typing
    // 16.00 on one asks the question: yes sets the other to 16.00 as well, no refuses the entry.
    // Rows already at the typed rate raise no question.
    r.pWageItems.ForEach([&](CCalcPayItem& o) {
        if (&o != item && o.CurItem() == item->CurItem() && BalCompare(o.rate, entered) != 0)
            others.push_back(&o);
    });
    if (others.empty())
        return 0;
    if (!YesNoMsg(kQuestions, 3, 22, false))
        return 1;
    for (CCalcPayItem* o : others)
        o->SetRate(entered);
    // The other rows were changed behind the grid's back, so it has to be rebuilt to show their
    // new rate.
    ReviewPaycheckReinitGrid(ReviewPaycheckWindow(), kReviewEarnings);
    return 0;
}

// A new payroll item chosen on an earnings row: a new item of its list takes the row's place.
void replaceEarningsItem(FormWinType* form, ReviewPaycheck& r, int16_t row, ReviewRow& open) {
    CPaidEmployee& paid = *r.pPaidEmp;
    r.curRowModified = true;
    const bool hourly = kindOf(open.payItem) == kPayKindHourly;
    CCalcList& list = hourly ? paid.hourlyItems : paid.salaryItems;
    // Turns the grid row into a position in the item's own list by counting the rows of the same
    // kind above it. For salary, hourly, hourly and a new hourly item on row 2, one hourly row
    // stands above, so the new item goes to position 1 of hourlyItems.
    int16_t before = 0;
    for (int16_t k = 0; k < row; ++k)
        if (const CCalcPayItem* i = r.pWageItems.Nth(k);
            i && (kindOf(i->CurItem()) == kPayKindHourly) == hourly)
            ++before;
    // Fetched before the insertions, while row still names the old item. After them the new item
    // has that row and the old one stands below it.
    CCalcPayItem* old = r.pWageItems.Nth(row);
    CCalcPayItem* fresh = list.Insert(std::min(before, list.Num()));
    fresh->SetCurItem(open.payItem, 1);
    paid.InitCalcItem(*fresh);
    // The rate comes from the new item and replaces the one shown, while the hours already typed
    // are carried over.
    open.rateOrYTD = fresh->Rate();
    fresh->quantity = open.amt;
    if (hourly)
        fresh->amount = DollarType(0, 0, true);
    const Prefs* p = PrefGetPref();
    // With classes on the hours, a row without a class takes the paycheck's class; a class already
    // chosen stays.
    if (open.clas == 0 && p && p->useClasses() && p->classOnHours())
        open.clas = paid.payClass;
    fresh->lineClass = open.clas;
    fresh->lineName = open.customer;
    fresh->lineItem = open.item;
    // Inserted before the old item is removed, so the row is never missing and the grid's other
    // rows keep their places.
    r.pWageItems.Insert(row, fresh);
    if (old && old->CurItem() != 0) {
        // A real item may also be in the employee's record, so it goes through DeleteTableRow and
        // its question. A blank one only has to leave the two lists, and blank ones are in
        // hourlyItems.
        DeleteTableRow(form, r, old);
    } else if (old) {
        r.pWageItems.DelItem(old);
        paid.hourlyItems.DelItem(old);
    }
    RefreshEmpSummary(form, r);
}

// Carries an edited cell into the calculation item and recalculates when the result can differ.
// Customer, class and item changes take no branch here; they recalculate too, and kStoreRow writes
// them to the item.
void earningsChanged(PeloraTable* table, ReviewPaycheck& r, int16_t row, int16_t column) {
    FormWinType* form = ReviewPaycheckWindow();
    CPaidEmployee& paid = *r.pPaidEmp;
    ReviewRow* open = openRow(table);
    r.formIsDirty = true;
    if (!open)
        return;
    CCalcPayItem* item = r.pWageItems.Nth(row);
    bool recalc = true;
    if (column == kItemCol) {
        replaceEarningsItem(form, r, row, *open);
        // The item fetched above was removed by the replacement, so the row is read again before
        // it is used below.
        item = r.pWageItems.Nth(row);
    } else if (item && column == kQuantityCol) {
        const BalType hours = open->amt.IsEmpty() ? open->amt : open->amt.Abs();
        // Worked out before the item is overwritten. Going from 40 hours at 20.00 to none must
        // recalculate to remove the old wages, although the new hours alone give nothing to
        // calculate.
        const bool cleared = !zero(item->quantity) && !zero(item->Rate()) && zero(hours);
        open->amt = hours;
        item->quantity = hours;
        // Hours without a rate, or none before and after, cannot change the wages, so the
        // calculation is spared. A salary is calculated in any case.
        recalc = isSalary(item) || cleared || (!zero(item->Rate()) && !zero(hours));
    } else if (item && column == kRateCol) {
        const BalType rate = open->rateOrYTD.IsEmpty() ? open->rateOrYTD : open->rateOrYTD.Abs();
        const bool cleared = !zero(item->Rate()) && zero(rate);
        open->rateOrYTD = rate;
        item->SetRate(rate);
        // Read after SetRate. A single salary item stands for the whole salary, so its amount also
        // becomes the salary per period; with several, no one row can.
        if (isSalary(item) && paid.salaryItems.Num() == 1)
            paid.salaryPerPeriod = item->amount;
        recalc = isSalary(item) || cleared || (!zero(rate) && !zero(item->quantity));
    }
    if (!recalc || !item)
        return;
    RecalcAndDisplay(form, r);
    // The calculation can change a salary's figure, so the open row is read back and redrawn.
    if (isSalary(item)) {
        open->rateOrYTD = item->Rate();
        TableRedrawRow(table, row);
    }
}

// Shared by the two editable grids when the user leaves a row. It returns 1 to keep the user there
// and 0 to let go.
FormWord leaveRow(ReviewPaycheck& r, CCalcList& list, int16_t row, FormWord q, bool earnings) {
    const ReviewRow* buffer = TableRowOf<ReviewRow>(q);
    CPaidEmployee& paid = *r.pPaidEmp;
    // A rate or quantity without an item would belong to nothing, so the row is held. A wholly
    // blank row may be left.
    if (buffer && buffer->payItem == 0 && (!zero(buffer->rateOrYTD) || !zero(buffer->amt))) {
        if (paid.showErrors)
            WarnMsg(kWarnings, kWarnRowWithoutItem);
        return 1;
    }
    CCalcPayItem* item = list.Nth(row);
    if (r.curRowModified && item && item->CurItem() != 0) {
        // Offers to keep the change in the employee's record: a new item is added there, and for
        // the other items a changed rate of an existing one can be saved. On the earnings side
        // this applies to hourly items only.
        if (item->MayWantEmpRecord() && (!earnings || item->Get() == kPayKindHourly)) {
            AddTableRowToDisk(ReviewPaycheckWindow(), r, *item);
        } else if (!earnings && item->IsInEmpRecord() && YesNoMsg(kQuestions, 3, 8, false)) {
            paid.SaveCalcIntoDiskItem(item->Get(), item->CurItem(), item->rate);
        }
    }
    // Cleared only when the row is really left; a refused row keeps the flag, and the question
    // still comes later.
    r.curRowModified = false;
    return 0;
}

} // namespace

FormWord EarningsTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // The columns are described before the review is looked up, so they are set up even without an
    // employee. Their order fixes the numbers used elsewhere: customer is column 3, class 4 and
    // item 5, which ReviewPaycheck.cpp shows or hides.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(table, int32_t(p),
                               {bind(69, &ReviewRow::payItem, "payItem"),
                                bind(11, &ReviewRow::rateOrYTD, "rateOrYTD"),
                                bind(71, &ReviewRow::amt, "amt"), bind(29, &ReviewRow::customer, "customer"),
                                bind(17, &ReviewRow::clas, "clas"), bind(16, &ReviewRow::item, "item")});
    }
    ReviewPaycheck* r = review();
    if (!r)
        return 0;
    CCalcList& rows = r->pWageItems;
    CPaidEmployee& paid = *r->pPaidEmp;
    switch (message) {
    case TableMsg::kRowCount:
        return rows.Num();
    case TableMsg::kReadRow:
        if (ReviewRow* b = TableRowOf<ReviewRow>(q))
            *b = earningsRow(rows.Nth(int16_t(p)));
        return 0;
    case TableMsg::kStoreRow:
        if (const ReviewRow* b = TableRowOf<ReviewRow>(q)) {
            // Writes the row back only while it still names the same item. A different item is the
            // work of replaceEarningsItem, and writing here would put one item's figures on
            // another.
            if (CCalcPayItem* i = rows.Nth(int16_t(p)); i && i->CurItem() == b->payItem && b->payItem != 0) {
                i->SetRate(b->rateOrYTD.IsEmpty() ? b->rateOrYTD : b->rateOrYTD.Abs());
                i->quantity = b->amt;
                i->lineName = b->customer;
                i->lineClass = b->clas;
                i->lineItem = b->item;
            }
        }
        return 0;
    case TableMsg::kValidateChoice:
        if (FormLo16(p) == kRateCol)
            if (const BalType* v = enteredValue(q))
                return validateEarningsRate(table, *r, *v);
        return 0;
    case TableMsg::kValueChanged:
        earningsChanged(table, *r, int16_t(p), int16_t(q));
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // The row is held within the list, and a count of 0 still adds one row.
        const auto at = int16_t(std::clamp<FormWord>(p, 0, rows.Num()));
        for (FormWord k = 0; k < std::max<FormWord>(q, 1); ++k) {
            // The blank item goes to the end of hourlyItems but to the asked row of the grid. The
            // two orders may differ, which is why replaceEarningsItem counts rows instead of using
            // the row number.
            CCalcPayItem* fresh = paid.hourlyItems.Add();
            fresh->SetCurItem(0, 1);
            rows.Insert(at, fresh);
        }
        return 1;
    }
    case TableMsg::kValidateRow:
        return leaveRow(*r, rows, int16_t(p), q, true);
    case TableMsg::kDeleteRows:
        if (CCalcPayItem* i = rows.Nth(int16_t(p))) {
            // Asked now, because the item is gone by the time the answer is needed below.
            const bool salary = isSalary(i);
            if (i->CurItem() != 0) {
                DeleteTableRow(ReviewPaycheckWindow(), *r, i);
            } else {
                rows.DelItem(i);
                paid.hourlyItems.DelItem(i);
            }
            r->formIsDirty = true;
            RecalcAndDisplay(ReviewPaycheckWindow(), *r);
            if (salary && table)
                TableRedrawRow(table, table->textRow);
        }
        return 1;
    default:
        return 0;
    }
}

namespace {

// ---- Other payroll items -------------------------------------------------------------------------------

// An item not figured by quantity keeps none: a quantity left over from a stored line would be saved.
void showQuantityCell(PeloraTable* table, CCalcPayItem* item, ReviewRow* open) {
    if (!table)
        return;
    if (!item || item->CurItem() == 0 || item->IsBasedOnQty()) {
        TableShowField(table, kQuantityCol);
        return;
    }
    item->quantity = QuantityType();
    if (open)
        open->amt = QuantityType();
    TableHideField(table, kQuantityCol);
}

// Unlike the earnings, this grid shows customItems directly, so the row number is also the
// position in the list.
void replaceCustomItem(FormWinType* form, ReviewPaycheck& r, PeloraTable* table, int16_t row,
                       ReviewRow& open) {
    CPaidEmployee& paid = *r.pPaidEmp;
    r.curRowModified = true;
    CCalcPayItem* old = paid.customItems.Nth(row);
    // Noted before the old item is deleted. The company summary must be refreshed if either the
    // old or the new item is a company contribution.
    const bool oldContribution = old && old->CurItem() != 0 && old->Get() == kPayKindCoContrib;
    if (old)
        old->SetDoNotCalculate(false);
    CCalcPayItem* fresh = paid.customItems.Insert(row);
    fresh->SetCurItem(open.payItem, 1);
    paid.InitCalcItem(*fresh);
    // The new item's own rate wins if it has one; otherwise the figure already typed stays. With a
    // set rate of 25.00 the row shows 25.00, and without one a typed 10.00 is kept.
    if (!zero(fresh->rate))
        open.rateOrYTD = fresh->rate;
    fresh->rate = open.rateOrYTD;
    fresh->amount = DollarType();
    showQuantityCell(table, fresh, &open);
    // The new item now has the row, so the old one can go: through DeleteTableRow if it was a real
    // item, straight from the list if it was blank.
    if (old && old->CurItem() != 0)
        DeleteTableRow(form, r, old);
    else if (old)
        paid.customItems.DelItem(old);
    if (oldContribution || fresh->Get() == kPayKindCoContrib)
        RefreshCoSummary(form);
    RefreshEmpSummary(form, r);
}

// The sign a rate or amount is kept with: a deduction's is negative, a company contribution's as typed.
BalType customRate(const CCalcPayItem& item, BalType entered) {
    if (entered.IsEmpty())
        return entered;
    // A deduction typed as 50 or -50 is kept as -50, and another kind typed as -50 becomes 50. An
    // empty entry stays empty and does not turn into zero.
    const int16_t kind = item.Get();
    if (kind == kPayKindCoContrib)
        return entered;
    const BalType magnitude = entered.Abs();
    return kind == kPayKindDeduction ? BalNegate(magnitude) : magnitude;
}

// The counterpart of earningsChanged for the other items. It writes straight to the item, so the
// grid's kStoreRow has nothing left to do.
void customChanged(PeloraTable* table, ReviewPaycheck& r, int16_t row, int16_t column) {
    FormWinType* form = ReviewPaycheckWindow();
    ReviewRow* open = openRow(table);
    r.formIsDirty = true;
    if (!open)
        return;
    CCalcPayItem* item = r.pPaidEmp->customItems.Nth(row);
    bool recalc = true;
    if (column == kItemCol) {
        replaceCustomItem(form, r, table, row, *open);
    } else if (item && column == kQuantityCol) {
        const BalType quantity = open->amt.IsEmpty() ? open->amt : open->amt.Abs();
        const bool cleared = !zero(item->quantity) && zero(quantity);
        open->amt = quantity;
        item->quantity = quantity;
        // Three reasons to recalculate: a quantity was cleared, rate and quantity are both set, or
        // the item has a rate and needs no quantity. An item at 2.00 per unit waits until a
        // quantity is typed; 10 then recalculates, and so does going back to 0.
        recalc =
            cleared || !(zero(item->rate) || zero(quantity)) || !(item->IsBasedOnQty() || zero(item->rate));
    } else if (item && column == kRateCol) {
        // Makes leaveRow offer to save the new rate in the employee's record.
        r.curRowModified = true;
        const BalType rate = customRate(*item, open->rateOrYTD);
        const bool cleared = !zero(item->rate) && zero(rate);
        // The signed rate goes back to the open row, so a deduction typed without a minus is shown
        // with one.
        open->rateOrYTD = rate;
        item->rate = rate;
        recalc = cleared || !(zero(rate) || zero(item->quantity)) || !(item->IsBasedOnQty() || zero(rate));
    }
    if (recalc)
        RecalcAndDisplay(form, r);
}

} // namespace

FormWord CustomsTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(table, int32_t(p),
                               {bind(69, &ReviewRow::payItem, "payItem"),
                                bind(11, &ReviewRow::rateOrYTD, "rateOrYTD"),
                                bind(11, &ReviewRow::amt, "amt")});
    }
    ReviewPaycheck* r = review();
    if (!r)
        return 0;
    CPaidEmployee& paid = *r->pPaidEmp;
    CCalcList& rows = paid.customItems;
    switch (message) {
    case TableMsg::kRowCount:
        return rows.Num();
    case TableMsg::kReadRow:
        if (ReviewRow* b = TableRowOf<ReviewRow>(q)) {
            *b = ReviewRow{};
            b->rateOrYTD = DollarType();
            b->amt = QuantityType();
            if (const CCalcPayItem* i = rows.Nth(int16_t(p)); i && i->CurItem() != 0) {
                b->payItem = i->CurItem();
                b->rateOrYTD = i->rate;
                b->amt = i->quantity;
            }
        }
        return 0;
    case TableMsg::kStoreRow:
        return 0;
    case TableMsg::kRowOpened:
        // Whether the quantity applies depends on the row's item, so the cell is set anew for each
        // row opened.
        showQuantityCell(table, rows.Nth(int16_t(p)), openRow(table));
        return 0;
    case TableMsg::kValueChanged:
        customChanged(table, *r, int16_t(p), int16_t(q));
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        const auto at = int16_t(std::clamp<FormWord>(p, 0, rows.Num()));
        for (FormWord k = 0; k < std::max<FormWord>(q, 1); ++k)
            rows.Insert(at)->SetCurItem(0, 1);
        return 1;
    }
    case TableMsg::kValidateRow:
        return leaveRow(*r, rows, int16_t(p), q, false);
    case TableMsg::kDeleteRows:
        if (CCalcPayItem* i = rows.Nth(int16_t(p))) {
            // The cast gives both arms the type void, since DeleteTableRow returns a bool.
            i->CurItem() != 0 ? (void)DeleteTableRow(ReviewPaycheckWindow(), *r, i) : rows.DelItem(i);
            r->formIsDirty = true;
            RecalcAndDisplay(ReviewPaycheckWindow(), *r);
        }
        return 1;
    default:
        return 0;
    }
}

namespace {

// ---- The summaries -------------------------------------------------------------------------------------

FormWord summaryProc(PeloraTable* table, int16_t message, FormWord p, FormWord q, bool employee) {
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(table, int32_t(p),
                               {bind(70, &ReviewRow::payItem, "payItem"), bind(11, &ReviewRow::amt, "amt"),
                                bind(12, &ReviewRow::rateOrYTD, "rateOrYTD")});
    }
    ReviewPaycheck* r = review();
    // Without a current employee the summary has no rows.
    if (!r || r->pPaidEmp->CurEmp() == 0)
        return 0;
    CPaidEmployee& paid = *r->pPaidEmp;
    const auto nth = [&](FormWord n) {
        return employee ? paid.GetEmpItem(int16_t(n)) : paid.GetCoItem(int16_t(n));
    };
    FormWinType* form = ReviewPaycheckWindow();
    switch (message) {
    case TableMsg::kRowCount:
        return employee ? paid.GetNumEmpItems() : paid.GetNumCoItems();
    case TableMsg::kReadRow:
        if (ReviewRow* b = TableRowOf<ReviewRow>(q)) {
            *b = ReviewRow{};
            b->amt = DollarType();
            b->rateOrYTD = DollarType();
            if (const CCalcPayItem* i = nth(p)) {
                b->payItem = i->CurItem();
                b->amt = i->amount;
                b->rateOrYTD = i->CurrentYTD();
            }
        }
        return 0;
    case TableMsg::kValidateChoice:
        if (employee && FormLo16(p) == kRateCol && table) {
            const BalType* v = enteredValue(q);
            const CCalcPayItem* i = nth(table->textRow);
            const int16_t kind = i ? i->Get() : int16_t(-1);
            // Wages are changed in the earnings grid, not here. The warning comes only for a
            // really different value, so passing through the cell stays silent.
            if (v && (kind == kPayKindSalary || kind == kPayKindHourly) && ValueChanged(i->amount, *v)) {
                FormWinWarnMsg(form, kReviewEmpSummary, kPayrollWarnings, kWarnSummaryWages);
                return 1;
            }
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const ReviewRow* b = TableRowOf<ReviewRow>(q)) {
            CCalcPayItem* i = nth(p);
            // Wages are left out here as well, and an unchanged amount is ignored; otherwise
            // merely leaving a row would fix its amount.
            if (!i || (employee && i->Get() <= kPayKindHourly) || !ValueChanged(i->amount, b->amt))
                return 0;
            i->amount = b->amt;
            // A typed amount is held against recalculation, and an emptied one is released. A tax
            // of 120.00 overtyped with 100.00 stays at 100.00; clearing the cell has it calculated
            // again. The flag is set first, because the title and the calculation both depend on
            // it.
            i->SetDoNotCalculate(!b->amt.IsEmpty());
            employee ? ResetEmployeeTitle(form, *r) : ResetCoTitle(form, *r);
            RecalcAndDisplay(form, *r);
        }
        return 0;
    case TableMsg::kValueChanged:
        // Only marks the form dirty. The amount takes effect when the row is stored.
        r->formIsDirty = true;
        return 0;
    default:
        return 0;
    }
}

} // namespace

FormWord CoSummaryTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return summaryProc(table, message, p, q, false);
}

FormWord EmpSummaryTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return summaryProc(table, message, p, q, true);
}

// The footer has one field, bound to the run's netCheck, so it needs no reading messages:
// RecalcAndDisplay and RefreshEmpSummary set the value and redraw it. Without a run it is bound to
// empty data.
FormWord EmpSummaryFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord) {
    if (message != TableMsg::kBuild)
        return 0;
    ReviewPaycheck* r = ReviewPaycheckCurrent();
    const FormDataRef data = r ? FormDataRef::of(r) : FormDataRef();
    return TableInitFooter(table, data, int16_t(p),
                           {{12, FODataBinder::dataBinderWithData(&ReviewPaycheck::netCheck,
                                                                  QStringLiteral("netCheck"), 0, data)}});
}
