/*
 * Builds the form style for estimates on top of the general one: a table of field rows is laid
 * over the base's resource map, and the style object then uses that map for defaults, stored
 * styles, the form on screen, the style dialog and printing. Most overrides run the base method
 * first and then correct the estimate's own columns, so that order matters. The markup and item
 * total columns are handled together throughout, and whether markup is shown or printed also
 * decides which rate and rate title the customer sees. Line amounts and quantities are held with
 * the opposite sign and are negated for print.
 */
#include "timejobs/estimates/EstimateStyle.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "forms/FormWin.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintGeneric.h"
#include "records/CustomStyle.h"
#include "sales/salesforms/SalesStyles.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateForm.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <new>

namespace {

constexpr int16_t kEstimateTitles = 150;
constexpr int16_t kEstimateLayout = 850;
constexpr int16_t kRateLabel = 64;
constexpr int16_t kMessageLabel = 74;

// One field as the estimate defines it: shown by default, width, screen object (or column, or footer
// field), default title (0 none, -1 the base's, n text 150/n), layout class, print kind, data kind.
struct Row {
    int16_t on, width, object, title, kind, place, type;
};

constexpr Row row(int16_t on, int16_t width, int16_t object, int16_t title, int16_t kind, int16_t place,
                  int16_t type) {
    return {on, width, object, title, kind, place, type};
}

// The array index is the style field number, so a row's position matters as much as its contents.
// estimateMap copies every row over the base's words, which means a field left without a row would
// become all zeros instead of keeping the base's values.
std::array<Row, kStyleFieldCount> rows() {
    std::array<Row, kStyleFieldCount> r{};
    r[0] = row(1, 0, 407, -1, 4, 4, 4);
    r[1] = row(1, 0, 409, 3, 3, 3, 3);
    r[2] = row(1, 0, 413, 5, 2, 6, 3);
    r[3] = row(1, 0, 473, 27, 3, 3, 3);
    r[4] = row(0, 0, 440, -1, 0, 0, 3);
    r[5] = row(0, 0, 442, -1, 0, 0, 3);
    r[6] = row(0, 0, 444, -1, 0, 0, 4);
    r[7] = row(0, 0, 446, -1, 0, 0, 3);
    r[8] = row(0, 0, -1, -1, 0, 0, 4);
    r[9] = row(0, 0, -1, -1, 0, 0, 3);
    r[10] = row(0, 0, 452, -1, 0, 0, 3);
    r[11] = row(1, 0, 411, -1, 0, 0, 3);
    // Objects go up by two per field: field 12 gets 426, field 13 gets 428 and field 18 gets 438.
    // The similar loop below goes up by one, giving fields 23 to 27 the columns 2 to 6.
    for (int i = 12; i <= 18; ++i)
        r[size_t(i)] = row(0, 0, int16_t(426 + 2 * (i - 12)), 0, 0, 0, 3);
    r[19] = row(0, 0, 454, -1, 0, 0, 3);
    r[20] = row(0, 10, -1, -1, 1, 1, 4);
    r[21] = row(1, 10, 0, -1, 1, 1, 3);
    r[22] = row(1, 40, 1, -1, 1, 1, 3);
    for (int i = 23; i <= 27; ++i)
        r[size_t(i)] = row(0, 10, int16_t(2 + i - 23), 0, 1, 1, 3);
    r[28] = row(0, 10, 7, -1, 1, 1, 3);
    r[29] = row(0, 10, 8, -1, 1, 1, 3);
    r[30] = row(1, 10, 9, -1, 1, 1, 2);
    r[31] = row(0, 10, 10, -1, 1, 1, 3);
    r[32] = row(1, 10, 11, 12, 1, 1, 0);
    r[33] = row(1, 10, 12, 13, 1, 1, 0);
    r[34] = row(1, 10, 13, 14, 1, 1, 2);
    r[35] = row(1, 10, 14, 17, 1, 1, 0);
    // These fields have no screen object (-1) and no default title. They differ only in data kind,
    // which is 2 for the quantity-like ones and 0 for the rest.
    for (int i = 36; i <= 44; ++i) {
        const bool quantity = i == 36 || i == 39 || i == 42 || i == 43 || i == 44;
        r[size_t(i)] = row(0, 15, -1, 0, 1, 1, quantity ? 2 : 0);
    }
    r[45] = row(1, 0, 406, 1, 6, 3, 6);
    r[46] = row(1, 0, 0, 16, 5, 8, 3);
    r[47] = row(0, 0, 10, -1, 5, 7, 0);
    r[48] = row(0, 0, 8, 0, 5, 7, 0);
    r[49] = row(1, 0, 6, -1, 5, 7, 0);
    const int16_t contactObjects[] = {465, 467, 459, 463, 461, 469, 471};
    const int16_t contactTitles[] = {87, 88, 84, 86, 85, 89, 90};
    for (int i = 50; i <= 56; ++i)
        r[size_t(i)] = row(0, 0, contactObjects[i - 50], contactTitles[i - 50], 0, 0, 3);
    return r;
}

// The base's map with the estimate's rows: the print-layout codes and dialog objects stay the base's,
// but the estimate-only columns have their own dialog objects.
StyleResourceMap estimateMap() {
    StyleResourceMap map = aStyleResourceMap();
    const std::array<Row, kStyleFieldCount> r = rows();
    for (size_t i = 0; i < map.size(); ++i) {
        auto& w = map[i].w;
        w[2] = r[i].on;
        w[3] = r[i].width;
        w[10] = r[i].kind;
        w[12] = r[i].place;
        w[14] = r[i].type;
        w[16] = r[i].object;
        w[18] = r[i].title;
    }
    // Fills words 4 to 9 of one entry, which the loop above leaves as the base had them, so the
    // ids are neither overwritten by the rows nor shift any of the row words.
    const auto dialog = [&map](int field, std::array<int16_t, 6> ids) {
        for (size_t k = 0; k < ids.size(); ++k)
            map[size_t(field)].w[4 + k] = ids[k];
    };
    dialog(EstimateStyleField::kItemTotal, {12479, 12478, 12481, 12482, 12483, 12477});
    dialog(EstimateStyleField::kMarkup, {12472, 12471, 12474, 12475, 12476, 12470});
    return map;
}

// Built once on the first call and kept for the life of the program, because each style holds a
// plain pointer to it. m_SynchronizeCheckBoxes reads words 5 and 6 of an entry as dialog objects,
// so the order inside the braces must stay.
const StyleSetupResourceMap& estimateSetupMap() {
    static const StyleSetupResourceMap map = [] {
        StyleSetupResourceMap m = aStyleSetupResourceMap();
        m[size_t(EstimateStyleField::kItemTotal)] = {33,    0,     12477, 12478, 12479,
                                                     12481, 12482, 12483, 12480, 0};
        m[size_t(EstimateStyleField::kMarkup)] = {34, 0, 12470, 12471, 12472, 12474, 12475, 12476, 12473, 0};
        // A zero word means no control: the dialog helpers skip object 0, so these fields have an
        // entry without anything to enable or refresh.
        for (int i = 36; i <= 44; ++i)
            m[size_t(i)] = {int16_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        return m;
    }();
    return map;
}

BalType zeroQty() {
    BalType b;
    b.SetZeroQty();
    return b;
}

// n must be from 0 to 31, since shifting a 32-bit value by more is undefined; the same holds for
// putBit, which leaves the other bits as they were.
bool bit(uint32_t set, int n) {
    return ((set >> n) & 1u) != 0;
}

void putBit(uint32_t& set, int n, bool on) {
    set = on ? set | (1u << n) : set & ~(1u << n);
}

bool marked(BalType markup) {
    return !markup.IsEmpty() && !IsZero(markup);
}

// The rate as printed while the markup does not print: what the customer pays per unit.
BalType printedRate(const Target& line) {
    // Only the listed item kinds with a markup that is neither empty nor zero get a worked-out
    // rate. Any other line prints its unit price as stored.
    const int16_t kind = TransServices().itemType(line.item);
    const bool priced = kind == kItemTypeService || kind == kItemTypeInventory ||
                        kind == kItemTypeNonInventory || kind == kItemTypeOtherCharge ||
                        kind == kItemTypeDiscount || kind == kItemTypeSalesTax;
    if (!priced || !marked(line.markup))
        return line.unitPrice;
    // Without a quantity the whole amount stands as the rate, negated because line amounts are
    // stored with the opposite sign. A quantity of zero is caught next, before it could become a
    // divisor.
    if (line.quantity.IsEmpty())
        return BalNegate(line.amount);
    if (IsZero(line.quantity))
        return line.unitPrice;
    // Amount and quantity both carry the stored sign, so it cancels out: an amount of -120.00 over
    // a quantity of -4 prints as 30.00.
    return Qnty2Bal(BalDivide(line.amount, line.quantity));
}

// Layout 850 as its resource holds it: label and data lines in pairs; a label of kind 3 or more prints.
std::vector<PrctLine> layoutLines() {
    std::vector<PrctLine> out;
    // When the layout resource cannot be read, the base's layout is used, so printing still has
    // lines to work from.
    const std::optional<PrintLayout> layout = ReadPrintLayoutResource(kEstimateLayout);
    if (!layout)
        return StyleLayoutResource();
    for (size_t k = 0; k < layout->lines.size(); ++k) {
        const PrintGenericRes& r = layout->lines[k];
        const bool labelLine = k % 2 == 0;
        // Even positions are labels, whose kind is reduced to 1 or 0: kind 3 becomes 1 and kind 2
        // becomes 0. Data lines at odd positions keep their own kind, so inserting a single line
        // would swap the roles of all that follow.
        const int16_t kind = labelLine ? int16_t(r.kind >= 3 ? 1 : 0) : r.kind;
        out.push_back({r.fieldID, r.x, r.y, r.width, r.height, kind});
    }
    return out;
}

} // namespace

EstimateStyle::EstimateStyle() {
    mStyleType = 5;
    mFormKind = 11;
    mStyleNameIndex = 6;
    mFormResID = kEstimateFormID;
    mFormResID2 = kEstimateFormID;
    mHideGridExtras = 0;
    mResMap = estimateMap();
    mSetupResMap = &estimateSetupMap();
    mTableObjID = kEstimateGridObj;
    // Fields 21 to 35 are the columns, 35 - 21 + 1 = 15. The count is also the highest column
    // order m_CustomStyleToStyle accepts, so the three values have to change together.
    mFirstColumn = 21;
    mLastColumn = 35;
    mColumnCount = 15;
    mEdit.fields.assign(size_t(kStyleFieldCount), StyleFieldRecord());
    // The forwarder carries this object as a raw pointer, which is valid only as long as the style
    // lives; the destructor closes it so that a later preferences change cannot reach a destroyed
    // style.
    mPrefsForwarder = NotificationForwarder::newWithParms(
        [](const TFNotice&, void* style) { EstimateTEJNotifyProc(static_cast<EstimateStyle*>(style)); },
        NOTIFY_PREFSCHANGED, this);
}

EstimateStyle::~EstimateStyle() {
    if (mPrefsForwarder)
        mPrefsForwarder->close();
}

// The title word of the field's row picks the source: 0 gives no title, -1 asks the base, and a
// positive number such as 3 reads text 3 of the estimate's own list.
QString EstimateStyle::m_GetDefaultString(int i) {
    const int16_t title = entry(i).titleIndex();
    if (title == 0)
        return QString();
    if (title < 0)
        return m_GetBaseDefaultString(i);
    return GetIndNSString(kEstimateTitles, uint16_t(title));
}

// The base fills in every field first and the estimate then switches some off. Columns that do not
// print also get a zero width, so they claim no room on the paper.
void EstimateStyle::m_GetDefaults() {
    FormStyle::m_GetDefaults();
    field(StyleField::kTitle).title = m_GetDefaultString(StyleField::kTitle);
    for (int f : {EstimateStyleField::kMarkup, EstimateStyleField::kItemTotal}) {
        field(f).print = 0;
        field(f).width = zeroQty();
    }
    field(StyleField::kProject).screen = 0;
    field(StyleField::kShipTo).print = field(StyleField::kShipTo).screen = 0;
    field(StyleField::kShipTo).width = zeroQty();
}

void EstimateStyle::m_CustomStyleToStyle(const CustomStyle& r) {
    FormStyle::m_CustomStyleToStyle(r);
    StyleFieldRecord& markup = field(EstimateStyleField::kMarkup);
    markup.print = bit(r.printBits2, 7);
    markup.screen = bit(r.screenBits2, 7);
    markup.order = r.estMarkupOrder;
    // A stored style may lack a width, in which case zero stands in; the range check further down
    // accepts zero, so such a column keeps its order.
    markup.width = r.estMarkupWidth ? r.estMarkupWidth->bal() : zeroQty();
    markup.title = r.estMarkupTitle;
    StyleFieldRecord& cost = field(EstimateStyleField::kItemTotal);
    cost.print = bit(r.printBits2, 6);
    cost.screen = bit(r.screenBits2, 6);
    cost.order = r.estItemTotalOrder;
    cost.width = r.estItemTotalWidth ? r.estItemTotalWidth->bal() : zeroQty();
    cost.title = r.estItemTotalTitle;
    StyleFieldRecord& total = field(StyleField::kTotal);
    total.print = bit(r.printBits, 22);
    total.screen = bit(r.screenBits, 22);
    total.title = r.totalTitle;
    field(StyleField::kTitle).title = r.title;
    // Orders or widths out of range fall back to the defaults of those columns.
    for (int f : {EstimateStyleField::kMarkup, EstimateStyleField::kItemTotal}) {
        StyleFieldRecord& c = field(f);
        const double width = Bal2Double(c.width);
        // An order outside 0 to the column count or a width outside 0 to 100 resets both values,
        // even if only one is bad: order 3 with width 120 becomes order 0 with the default width,
        // or zero width if the column does not print. Written as a negated range, the test also
        // catches a width that is not a number.
        if (c.order < 0 || c.order > mColumnCount || !(width >= 0 && width <= 100)) {
            c.order = 0;
            c.width =
                c.print ? QntyCreate(kBalPositive, uint32_t(entry(f).defaultWidth()), 0, false) : zeroQty();
        }
    }
}

// The counterpart of m_CustomStyleToStyle: bit 6 is the item total and bit 7 the markup in both
// second bit sets. Changing a bit here without changing it there would make saved styles load with
// the wrong columns on.
void EstimateStyle::m_StyleToCustomStyle(CustomStyle& r, const QString& name) const {
    FormStyle::m_StyleToCustomStyle(r, name);
    const StyleFieldRecord& title = field(StyleField::kTitle);
    putBit(r.printBits, 20, title.print != 0);
    putBit(r.screenBits, 20, title.screen != 0);
    const StyleFieldRecord& cost = field(EstimateStyleField::kItemTotal);
    const StyleFieldRecord& markup = field(EstimateStyleField::kMarkup);
    putBit(r.printBits2, 6, cost.print != 0);
    putBit(r.printBits2, 7, markup.print != 0);
    putBit(r.screenBits2, 6, cost.screen != 0);
    putBit(r.screenBits2, 7, markup.screen != 0);
    r.estItemTotalOrder = cost.order;
    r.estMarkupOrder = markup.order;
    r.estItemTotalWidth = RecordAmounts::make(cost.width);
    r.estMarkupWidth = RecordAmounts::make(markup.width);
    r.estItemTotalTitle = cost.title;
    r.estMarkupTitle = markup.title;
}

FormWord EstimateStyle::m_Create(FormWinType* form) {
    const FormWord answer = FormStyle::m_Create(form);
    PeloraTable* grid = EstimateGridOf(form);
    if (grid) {
        // Without the markup column the rate is what the customer pays: its title is the plain rate's.
        if (!field(EstimateStyleField::kMarkup).screen) {
            const QString title = field(StyleField::kRate).title;
            const QString ours =
                GetIndNSString(kEstimateTitles, uint16_t(entry(StyleField::kRate).titleIndex()));
            // Only the estimate's own default title is exchanged for the base's. If the user has
            // typed another title for the rate, the comparison fails and that title stays.
            TableSetColumnTitle(grid, EstimateColumn::kRate,
                                title == ours ? m_GetBaseDefaultString(StyleField::kRate) : title);
            if (field(StyleField::kRate).screen)
                TableShowColumn(grid, EstimateColumn::kRate);
        }
        const bool totals = field(StyleField::kTotal).screen != 0;
        for (int16_t id : {6, 7, 9, 11}) {
            if (totals)
                TableFtrShow(grid, id);
            else
                TableFtrHide(grid, id);
        }
        for (int16_t id : {8, 10})
            TableFtrHide(grid, id);
        // A blank total title is not applied, so the footer keeps the title it already has instead
        // of losing its caption.
        if (totals && !field(StyleField::kTotal).title.trimmed().isEmpty())
            TableSetFtrFieldTitle(grid, 6, field(StyleField::kTotal).title);
        TableFtrShow(grid, 0);
        TableFtrShow(grid, 1);
    }
    // The object is looked up first because the form need not contain the title object.
    if (field(StyleField::kTitle).screen && FormWinValidObjID(form, kEstimateTitleObj))
        FormWinSetObjTitle(form, kEstimateTitleObj, field(StyleField::kTitle).title);
    return answer;
}

// The flags in edit are corrected even without a dialog; only the enabling and refreshing of
// controls is skipped then. The first blocks react to the field f that changed, while the fixed
// settings at the end are applied on every call.
void EstimateStyle::m_SynchronizeCheckBoxes(StyleEditDialog* dialog, StyleEdit& edit, int f) const {
    FormStyle::m_SynchronizeCheckBoxes(dialog, edit, f);
    const auto at = [&edit](int i) -> StyleFieldRecord& { return edit.fields[size_t(i)]; };
    const auto enable = [dialog](int16_t object, bool on) {
        if (dialog && object != 0)
            dialog->enable(object, on);
    };
    const auto refresh = [dialog](int16_t object) {
        if (dialog && object != 0)
            dialog->refresh(object);
    };
    const auto setupObject = [this](int i, size_t k) { return (*mSetupResMap)[size_t(i)][k]; };
    constexpr int kCost = EstimateStyleField::kItemTotal;
    if (f == StyleField::kTotal)
        for (int other : {47, 48}) {
            at(other).screen = at(StyleField::kTotal).screen;
            at(other).print = at(StyleField::kTotal).print;
        }
    if (f == kCost || f == EstimateStyleField::kMarkup) {
        // The item total is the markup's base: it shows and prints only with the markup.
        StyleFieldRecord& cost = at(kCost);
        const StyleFieldRecord& markup = at(EstimateStyleField::kMarkup);
        // Comparing first limits the refresh and the order and width adjustment to a real change.
        // The flag must be set before m_OrderAndWidthAdjust is called, as that call is handed the
        // edit that holds it.
        if (cost.screen != markup.screen) {
            cost.screen = markup.screen;
            refresh(entry(kCost).screenBox());
            m_OrderAndWidthAdjust(dialog, edit, kCost, true);
        }
        const int16_t print = markup.print ? int16_t(1) : int16_t(0);
        // Both sides are compared as yes or no, so two different nonzero print values do not count
        // as a change.
        if ((cost.print != 0) != (print != 0)) {
            cost.print = print;
            refresh(entry(kCost).printBox());
            m_OrderAndWidthAdjust(dialog, edit, kCost, false);
        }
        // One setup control is usable when the item total shows or prints, the other only when it
        // prints.
        enable(setupObject(kCost, 5), cost.print != 0 || cost.screen != 0);
        enable(setupObject(kCost, 6), cost.print != 0);
    }
    // Item and total must stay on screen and the project off it, so the flags are forced and their
    // boxes disabled. The item total's boxes are disabled too, since it can only follow the
    // markup.
    at(StyleField::kItem).screen = 1;
    at(EstimateStyleField::kTotal).screen = 1;
    at(StyleField::kProject).screen = 0;
    for (int i : {int(StyleField::kItem), int(EstimateStyleField::kTotal), int(StyleField::kProject), kCost})
        enable(entry(i).screenBox(), false);
    enable(entry(kCost).printBox(), false);
    enable(setupObject(EstimateStyleField::kTotal, 5), false);
}

QString EstimateStyle::GetLabelString(const PrctLine& label, int styleField) const {
    if (label.field == kMessageLabel)
        return QString();
    // Both codes of the rate's label and data pair are accepted. When the markup does not print,
    // the printed rate already includes it, so the title follows the same rule as the grid's in
    // m_Create.
    if ((label.field == kRateLabel || label.field == kRateLabel + 1) &&
        !field(EstimateStyleField::kMarkup).print) {
        const QString title = field(StyleField::kRate).title;
        const QString ours = GetIndNSString(kEstimateTitles, uint16_t(entry(StyleField::kRate).titleIndex()));
        return title == ours ? m_GetBaseDefaultString(StyleField::kRate) : title;
    }
    return FormStyle::GetLabelString(label, styleField);
}

std::vector<PrctLine> EstimateStyle::ReadPrintResource() const {
    return layoutLines();
}

bool EstimateStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id,
                                         StyleDataBuffer& out, int16_t lineNum) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    const TransType& t = *edit.newT;
    const size_t before = out.size();
    const StylePrintSource* src = StylePrintSourceOf();
    if (line) {
        const int16_t kind = TransServices().itemType(line->item);
        const bool taxLine = kind == kItemTypeSalesTax;
        // A label and its data share one field through the division: ids 64 and 65 both give 32.
        switch (id / 2) {
        case StyleField::kQuantity:
            AddAmount(out, id, StyleField::kQuantity, BalNegate(line->quantity), false);
            break;
        case StyleField::kRate:
            AddAmount(out, id, StyleField::kRate,
                      field(EstimateStyleField::kMarkup).print ? line->unitPrice : printedRate(*line), false);
            break;
        case EstimateStyleField::kItemTotal:
            // Tax lines have no item total or markup of their own to print, so a default quantity
            // is passed in place of the stored values.
            AddAmount(out, id, EstimateStyleField::kItemTotal,
                      taxLine ? BalType(QuantityType()) : BalNegate(line->nomTotal), false);
            break;
        case EstimateStyleField::kMarkup:
            AddAmount(out, id, EstimateStyleField::kMarkup, taxLine ? BalType(QuantityType()) : line->markup,
                      false);
            break;
        case EstimateStyleField::kTotal: {
            PR_VAL v = PeloraBalToPrintBal(BalNegate(line->amount), false);
            // The range is tested before lineNum is used as an index, so -1 or a number past the
            // last line simply counts as a different item. The result selects the last argument of
            // the tax indicator query.
            const bool sameItem =
                lineNum >= 0 && lineNum <= t.lastTarg && t.targs[size_t(lineNum)].item == line->item;
            v.taxable = src && src->showTaxIndicator(edit, lineNum, sameItem ? int16_t(0) : int16_t(32001));
            AddDataToPrint(out, id, entry(EstimateStyleField::kTotal).dataType(), v);
            break;
        }
        default:
            return FormStyle::BuildFormDataToPrint(edit, line, id, out, lineNum);
        }
        return out.size() > before;
    }
    // For form fields id is the label's code and the data goes under the next one, so the message
    // asked for as 74 is stored as 75.
    const auto item = int16_t(id + 1);
    switch (id) {
    case 10:
        if (src)
            AddDataToPrint(out, item, kValueString, src->termsName(t.terms));
        break;
    case 74:
        if (src)
            AddDataToPrint(out, item, kValueString,
                           StyleCustomerMessage(src->customerMessage(t.dunningMemo)));
        break;
    case 80:
        AddAmount(out, item, StyleField::kTotal, t.targs[0].amount, true);
        break;
    default:
        return FormStyle::BuildFormDataToPrint(edit, line, id, out, lineNum);
    }
    // Success means that something was added. With no print source the terms and the message add
    // nothing, and the answer is false.
    return out.size() > before;
}

// Returns a null pointer instead of throwing when the object's memory cannot be allocated, so the
// caller has to test the result. Nothing here keeps the pointer.
FormStyle* EstimateStyleProc() {
    return new (std::nothrow) EstimateStyle;
}
