/*
 * Defines the four sales form styles, their default titles and the values they print, and hooks
 * them into the style engine. A request for a value enters through a style's BuildFormDataToPrint
 * and goes to kindValue first; nullopt from there passes it on to the base FormStyle. The three
 * kinds other than the invoice then add an empty text where no value came. The type numbers in the
 * constructors, in StyleInitMod and in StyleKindForView must agree: 0 invoice, 1 credit memo, 2
 * cash sale, 3 purchase order.
 */
#include "sales/salesforms/SalesStyles.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListTypes.h"
#include "printing/checks/PrintModule.h"
#include "records/CustomDict.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransType.h"

#include <memory>
#include <optional>

namespace {

constexpr int16_t kStyleTitles = 9950;

QString title(int index) {
    return GetIndNSString(kStyleTitles, uint16_t(index));
}

// Hides the fields on paper and on screen alike; their titles stay as they are.
void turnOff(FormStyle& style, std::initializer_list<int> fields) {
    for (int f : fields)
        style.field(f).print = style.field(f).screen = 0;
}

// The text's first bytes of UTF-8, at most `bytes`, never cutting a character in two.
QString cutToBytes(const QString& text, int bytes) {
    int used = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        // A surrogate pair is read as one character of four bytes; a lone surrogate is counted as
        // three.
        const char32_t c = text.at(at).isHighSurrogate() && at + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                               : char32_t(text.at(at).unicode());
        const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // With a limit of 4, two letters use 2 bytes and a following three-byte character would
        // make 5, so the text ends after the letters. Shorter characters further on are not tried.
        if (used + n > bytes)
            break;
        used += n;
        at += c >= 0x10000 ? 2 : 1;
    }
    return text.left(at);
}

} // namespace

// The style type is the number the style is registered under, and the form kind is one higher;
// this holds for all four styles.
InvoiceStyle::InvoiceStyle() {
    mStyleType = 0;
    mFormKind = mStyleNameIndex = 1;
    mFormResID = 600;
    mFormResID2 = 693;
}

CreditMemoStyle::CreditMemoStyle() {
    mStyleType = 1;
    mFormKind = mStyleNameIndex = 2;
    mFormResID = 800;
    mFormResID2 = 695;
}

// The base defaults are set first, as they would otherwise overwrite the titles and the
// switched-off fields.
void CreditMemoStyle::m_GetDefaults() {
    FormStyle::m_GetDefaults();
    field(StyleField::kTitle).title = title(32);
    field(StyleField::kNumber).title = title(40);
    field(StyleField::kBillTo).title = title(24);
    turnOff(*this, {StyleField::kShipTo, StyleField::kTerms, StyleField::kShipDate, StyleField::kVia});
}

CashSaleStyle::CashSaleStyle() {
    mStyleType = 2;
    mFormKind = mStyleNameIndex = 3;
    mFormResID = 700;
    mFormResID2 = 694;
}

// Nothing is turned off here. The terms field gets a title of its own because a cash sale prints
// its payment method where the other kinds print terms; see id 10 in kindValue.
void CashSaleStyle::m_GetDefaults() {
    FormStyle::m_GetDefaults();
    field(StyleField::kTitle).title = title(33);
    field(StyleField::kNumber).title = title(44);
    field(StyleField::kPONumber).title = title(42);
    field(StyleField::kTerms).title = title(21);
    field(StyleField::kBillTo).title = title(22);
}

PurchaseOrderStyle::PurchaseOrderStyle() {
    mStyleType = 3;
    mFormKind = mStyleNameIndex = 4;
    mFormResID = 2600;
    mFormResID2 = 2600;
}

// The order has no use for the number field it shares with the sales forms, so that title is
// cleared and the field turned off.
void PurchaseOrderStyle::m_GetDefaults() {
    FormStyle::m_GetDefaults();
    field(StyleField::kTitle).title = title(34);
    field(StyleField::kNumber).title = title(27);
    field(StyleField::kPONumber).title.clear();
    field(StyleField::kBillTo).title = title(25);
    field(StyleField::kShipDate).title = title(26);
    field(StyleField::kMessage).title = title(72);
    turnOff(*this, {StyleField::kPONumber, StyleField::kTerms, StyleField::kRep, StyleField::kVia,
                    StyleField::kProject});
}

// Gives null when memory runs out, as do the three procedures below, so a caller has to test the
// result.
FormStyle* InvoiceStyleProc() {
    return new (std::nothrow) InvoiceStyle;
}
FormStyle* CreditMemoStyleProc() {
    return new (std::nothrow) CreditMemoStyle;
}
FormStyle* CashSaleStyleProc() {
    return new (std::nothrow) CashSaleStyle;
}
FormStyle* PurchaseOrderStyleProc() {
    return new (std::nothrow) PurchaseOrderStyle;
}

// Each number must equal the mStyleType its constructor sets, or a style would be created under
// another kind's number.
void StyleInitMod() {
    StyleProcRegister(InvoiceStyleProc, 0);
    StyleProcRegister(CashSaleStyleProc, 2);
    StyleProcRegister(CreditMemoStyleProc, 1);
    StyleProcRegister(PurchaseOrderStyleProc, 3);
}

// The numbers do not follow the order of the views: view 5 gives 2 and view 6 gives 1. A view
// without a style gives -1.
int16_t StyleKindForView(int16_t view) {
    switch (view) {
    case 4:
        return 0;
    case 5:
        return 2;
    case 6:
        return 1;
    case 17:
        return 3;
    case 24:
        return 5;
    default:
        return -1;
    }
}

// The cut comes before the carriage returns are removed, so they use up part of the 102 bytes. A
// text with a line feed must also end in one: "a\nb" becomes "a\nb\n", while a single line stays
// unchanged. The added feed comes on top of the limit.
QString StyleCustomerMessage(const QString& text) {
    QString s = cutToBytes(text, 102);
    s.remove(QChar(13));
    const qsizetype lastFeed = s.lastIndexOf(QChar(10));
    if (lastFeed >= 0 && lastFeed != s.size() - 1)
        s.append(QChar(10));
    return s;
}

// Only the length is limited; line breaks stay as typed.
QString StyleVendorMessage(const QString& text) {
    return cutToBytes(text, 99);
}

// ---- Print values ---------------------------------------------------------------------------------------

namespace {

constexpr int16_t kValuePercent = 1;

enum class Kind { Invoice, CreditMemo, CashSale, PurchaseOrder };

// True leaves the sign alone and false flips it, so callers pass whether the stored sign is
// already the one to show.
BalType reversed(const BalType& b, bool asStored) {
    return asStored ? b : BalNegate(b);
}

PR_VAL percentValue(double p) {
    BalType b = Double2Bal(p, kBalQty, false);
    b.SetPercent(true);
    return PeloraBalToPrintBal(b, true);
}

// The progress-invoicing columns of an invoice line: what the estimate line held, what was invoiced of it
// before, and the percentages.
bool progressValue(const FormStyle& style, TEditType& edit, const Target& line, int16_t id, int16_t lineNum,
                   StyleDataBuffer& out) {
    // Without a print source or a linked estimate the column stays empty.
    const StylePrintSource* src = StylePrintSourceOf();
    StylePrintSource::Figures est, prior;
    if (!src || !src->linkedEstimate(edit, lineNum, est, prior))
        return false;
    // An empty or zero figure adds nothing and answers false, so a column shows a blank instead of
    // 0.
    const auto figure = [&](const BalType& b, int16_t type, bool reverse) {
        if (b.IsEmpty() || IsZero(b))
            return false;
        style.AddDataToPrint(out, id, type, PeloraBalToPrintBal(reverse ? BalNegate(b) : b, false));
        return true;
    };
    // Quantities decide when both are non-zero: 4 of an estimated 10 invoiced before gives 40.
    // Otherwise the amounts are used under the same condition, and failing that the share stays 0.
    // The tests also prevent a division by zero.
    double priorPct = 0;
    if (!IsZero(prior.quantity) && !est.quantity.IsEmpty() && !IsZero(est.quantity))
        priorPct = Bal2Double(prior.quantity) * 100 / Bal2Double(est.quantity);
    else if (!IsZero(prior.amount) && !IsZero(est.amount))
        priorPct = Bal2Double(prior.amount) * 100 / Bal2Double(est.amount);
    // The current share goes by amount even where the prior one went by quantity. A line of 50 on
    // an estimate of 200 gives 25.
    const double currentPct = IsZero(est.amount) ? 0 : Bal2Double(line.amount) * 100 / Bal2Double(est.amount);
    switch (id) {
    // Quantities and amounts are flipped, like those of the invoice's own lines in kindValue;
    // rates print with the sign they have.
    case 124:
        return figure(est.quantity, kValueQuantity, true);
    case 126:
        return figure(est.rate, kValueQuantity, false);
    case 128:
        return figure(est.amount, kValueBalance, true);
    case 130:
        return figure(prior.quantity, kValueQuantity, true);
    case 132:
        return figure(prior.rate, kValueQuantity, false);
    case 134:
        return figure(prior.amount, kValueBalance, true);
    case 136:
    case 138:
    case 140: {
        // Id 140 adds the two shares, so 40 before and 25 now print as 65. Unlike the figures
        // above, a percentage of zero is printed.
        const double p = id == 136 ? priorPct : id == 138 ? currentPct : priorPct + currentPct;
        style.AddDataToPrint(out, id, kValuePercent, percentValue(p));
        return true;
    }
    default:
        return false;
    }
}

// The values the kinds supply themselves; nullopt leaves the identifier to the base style.
std::optional<bool> kindValue(FormStyle& style, Kind kind, TEditType& edit, const Target* line, int16_t id,
                              StyleDataBuffer& out, int16_t lineNum) {
    const StylePrintSource* src = StylePrintSourceOf();
    const TransType& t = *edit.newT;
    const bool order = kind == Kind::PurchaseOrder;
    // The figures as the window shows them: an order's and a credit memo's lines are stored positive and
    // their totals negative, a sale's the other way round.
    const bool asStored = order || kind == Kind::CreditMemo;
    // The answer is taken from the growth of the buffer, because a helper may decide to add
    // nothing.
    const size_t before = out.size();
    // A line asks for a column of the grid; null asks for a field of the header or footer.
    if (line) {
        if (id == 60) {
            style.AddAmount(out, id, StyleField::kQuantity, reversed(line->quantity, asStored), false);
        } else if (id == 70) {
            PR_VAL v = PeloraBalToPrintBal(reversed(line->amount, asStored), false);
            // The line number is checked against the buffer before use, as it may not point at a
            // line. The tax indicator is asked with 0 only when the item found there matches the
            // printed line's.
            const bool sameItem =
                lineNum >= 0 && lineNum <= t.lastTarg && t.targs[size_t(lineNum)].item == line->item;
            v.taxable = src && src->showTaxIndicator(edit, lineNum, sameItem ? int16_t(0) : int16_t(32001));
            style.AddDataToPrint(out, id, style.entry(StyleField::kAmount).dataType(), v);
        } else if (kind == Kind::Invoice && id >= 124 && id <= 140) {
            progressValue(style, edit, *line, id, lineNum, out);
        } else {
            return std::nullopt;
        }
        return out.size() > before;
    }
    // Header values go out under the identifier plus one, so a request for 10 is answered as 11;
    // line values keep their own identifier.
    const auto item = int16_t(id + 1);
    const auto text = [&](const QString& value) { style.AddDataToPrint(out, item, kValueString, value); };
    switch (id) {
    case 10:
        if (src)
            text(kind == Kind::CashSale ? src->paymentMethodName(t.targs[0].payMeth)
                                        : src->termsName(t.terms));
        break;
    // An order carries its message in the transaction itself and needs no print source; the others
    // look theirs up through it.
    case 74:
        if (order)
            text(StyleVendorMessage(t.oneTimeMsg));
        else if (src)
            text(StyleCustomerMessage(src->customerMessage(t.dunningMemo)));
        break;
    case 80:
        // The flag is inverted because totals are stored with the opposite sign to the lines. An
        // invoice total of 100 prints as it is, and a credit memo total of -100 is flipped to 100.
        style.AddAmount(out, item, StyleField::kTotal, reversed(t.targs[0].amount, !asStored), true);
        break;
    default:
        return std::nullopt;
    }
    return out.size() > before;
}

// The three kinds other than the invoice leave an empty value where they have none.
bool withEmpty(FormStyle& style, Kind kind, TEditType& edit, const Target* line, int16_t id,
               StyleDataBuffer& out, int16_t lineNum) {
    // With no transaction there is not even an empty value.
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    std::optional<bool> own = kindValue(style, kind, edit, line, id, out, lineNum);
    // The qualified call goes straight to the base version. A virtual call would reach the kind's
    // override, which leads back here without end.
    bool added = own ? *own : style.FormStyle::BuildFormDataToPrint(edit, line, id, out, lineNum);
    // Only a text is left empty: a date or a figure read from an empty text would be read from the bytes
    // of the values after it (a sales receipt's empty service dates printed as 00/00/70).
    const int field = id / 2;
    // Two identifiers share one field, so 10 and 11 both give field 5. Testing the range first
    // keeps entry() within the table; identifiers beyond it count as text.
    const bool text = field >= kStyleFieldCount || style.entry(field).dataType() == kValueString;
    if (!added && text) {
        out.push_back({int16_t(line ? id : id + 1), kValueString, QString()});
        added = true;
    }
    return added;
}

} // namespace

// Unlike the other kinds, the invoice adds no empty text, so false can mean that nothing was
// printed.
bool InvoiceStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                                        int16_t lineNum) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    if (std::optional<bool> own = kindValue(*this, Kind::Invoice, edit, line, id, out, lineNum))
        return *own;
    return FormStyle::BuildFormDataToPrint(edit, line, id, out, lineNum);
}

bool CreditMemoStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id,
                                           StyleDataBuffer& out, int16_t lineNum) {
    return withEmpty(*this, Kind::CreditMemo, edit, line, id, out, lineNum);
}

bool CashSaleStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id,
                                         StyleDataBuffer& out, int16_t lineNum) {
    return withEmpty(*this, Kind::CashSale, edit, line, id, out, lineNum);
}

bool PurchaseOrderStyle::BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id,
                                              StyleDataBuffer& out, int16_t lineNum) {
    return withEmpty(*this, Kind::PurchaseOrder, edit, line, id, out, lineNum);
}

// ---- Hooks ----------------------------------------------------------------------------------------------

namespace {

// A style of the kind for one question, given back at once.
struct ScopedStyle {
    // The kind is kept because StyleDelete asks for it. The style can be null and must be tested
    // before use. Copying is forbidden, since two copies would delete the same style.
    explicit ScopedStyle(int16_t k) : kind(k), style(StyleNew(k)) {}
    ~ScopedStyle() { StyleDelete(style, kind); }
    ScopedStyle(const ScopedStyle&) = delete;
    ScopedStyle& operator=(const ScopedStyle&) = delete;
    int16_t kind;
    FormStyle* style;
};

class StyleFieldUsers : public CustomFieldUsers {
public:
    int16_t nameColumnSlot(int kind, int column) override {
        return StyleCustomFieldsSource().nameSlot(int16_t(kind), column);
    }
    // Items have five columns, 0 to 4; any other column answers -1 for no slot.
    int16_t itemColumnSlot(int column) override {
        return column < 5 ? StyleCustomFieldsSource().itemSlot(column) : int16_t(-1);
    }
    bool fieldOnForm(store::TFCoreDataAccess&, int16_t listId, int entry, int kind,
                     const QString& newLabel) override {
        return StyleFieldOnAnyForm(listId, entry, kind, newLabel);
    }
    bool styleUsesItemField(int styleId, int slot) override {
        // 700 is the cash sale's form resource and selects kind 2; any other number is treated as
        // an invoice. A style that could not be created counts as not using the field.
        ScopedStyle s(styleId == 700 ? int16_t(2) : int16_t(0));
        return s.style && s.style->m_CustomFieldInUse(kItemsListID, kItemEntryBase + slot, -1, QString(),
                                                      QString(), false);
    }
};

} // namespace

void InstallFormStyles() {
    InstallStylePrinting();
    // The engine is handed the object's address, so it is static and outlives this call.
    static StyleFieldUsers users;
    SetCustomFieldUsers(&users);
    // A form without a style answers that the field is not shown.
    SalesHooks().formShowsNameCustomField = [](const TEditType& edit, int16_t entry, int16_t kind) {
        return edit.formStyle &&
               edit.formStyle->m_CustomFieldInUse(kNamesListID, entry, kind, QString(), QString(), true);
    };
    // Takes a slot number and adds kItemEntryBase to it, as styleUsesItemField does, whereas the
    // hook above receives a finished entry.
    salesFormHooks().itemCustomFieldInUse = [](const TEditType& edit, int16_t field) {
        return edit.formStyle && edit.formStyle->m_CustomFieldInUse(kItemsListID, kItemEntryBase + field, -1,
                                                                    QString(), QString(), true);
    };
}
