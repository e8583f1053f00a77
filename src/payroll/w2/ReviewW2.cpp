// The Review W-2 window and its adjustment dialog: the form procedures, the box 13 and adjustment line
// tables, the W-2 checks and the red rules of the form's background.

#include "payroll/w2/ReviewW2.h"

#include "app/document/TFCompanyFileDoc.h"
#include "controls/FOTable.h"
#include "controls/FieldText.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/GCursor.h"
#include "payroll/tax/PayMath.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/W2Adjust.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnings = 10200;
// In this string list, entries 1 to 3 are the amount limits that ValidateW2 reads and entry 6 is
// the comma-separated list of box 13 codes.
constexpr int16_t kConstants = 30730;
// A box's caption object has the box's own id minus 59. drawRules and W2AdjustTitle both find
// captions this way, so the ids in the form must keep that distance.
constexpr int16_t kCaptionOffset = 59;
// Goes in the low word of the answer to an object command, with one of the two restart values
// below in the high word. It has the same number as kRestartPrevious, so only the position tells
// them apart.
constexpr FormWord kSaveAndRestart = -4;
constexpr FormWord kRestartPrevious = -4, kRestartNext = -3;
constexpr int kBox13CodeCol = 0, kBox13AmountCol = 1;
// Indexes into the W-2's strings that the form shows as text fields; 6 to 8 and 12 to 14 are left
// out. Both the frames and the form's binders are made from this list, the binders in its order.
constexpr int16_t kTextSlots[] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// State of the one open W-2 window. It owns the record, and the form's binders point into that
// record, so the slot has to outlive the form.
struct ReviewSlot {
    std::unique_ptr<W2> w2;
    FormWinType* form = nullptr;
    // The employee's number as the window shows it: the last four digits; the W-2 keeps it whole.
    QString taxIDShown;
};

// State of the one open adjustment dialog. It holds a working copy, so closing the dialog without
// OK leaves the W-2 as it was.
struct AdjustSlot {
    W2OneBalAdjust adjust;
    FormWinType* form = nullptr;
};

// The form and table procedures are plain functions with no state of their own; they reach the W-2
// through this slot. It is null while no W-2 window runs.
std::unique_ptr<ReviewSlot>& review() {
    static std::unique_ptr<ReviewSlot> s;
    return s;
}

std::unique_ptr<AdjustSlot>& dialog() {
    static std::unique_ptr<AdjustSlot> s;
    return s;
}

// Null when no company document is current or it has no store; save then reports failure and
// loading leaves the record as it is.
store::TFCoreDataAccess* connection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && doc->store() ? &doc->connection() : nullptr;
}

BalType empty() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// Counts an empty amount as zero, unlike the library's IsZero, which it asks only about amounts
// that hold a value.
bool isZero(const BalType& b) {
    return b.IsEmpty() || IsZero(b);
}

bool negative(const BalType& b) {
    return !b.IsEmpty() && b.IsNegative() && !IsZero(b);
}

// A limit of string list 30730: its text and its amount.
std::pair<QString, BalType> limit(int index) {
    // The text is returned as written, for use in the warning, and parsed with its commas removed.
    // Example: "1,234.56" becomes 1234.56, times 100 plus 0.5, cut to 123456 cents; the added half
    // absorbs a binary fraction that falls just short. Text that is not a number gives a limit of
    // zero.
    const QString text = GetIndNSString(kConstants, uint16_t(index));
    QString digits = text;
    digits.remove(QLatin1Char(','));
    const double value = digits.toDouble();
    return {text, PayFromCents(int64_t(value * 100.0 + 0.5))};
}

// An empty amount is never above a limit, and an amount equal to the limit still passes.
bool above(const BalType& amount, const BalType& limit) {
    return !amount.IsEmpty() && BalCompare(amount, limit) > 0;
}

void warn(int16_t index, TFWindowRef window, const QString& arg = QString()) {
    QString text = GetIndNSString(kWarnings, uint16_t(index));
    // Tests for null, not empty: an empty argument still replaces %1 with nothing, while a call
    // without an argument leaves the text untouched.
    if (!arg.isNull())
        text.replace(QStringLiteral("%1"), arg);
    WarnMsg(text, window);
}

void showAmounts(FormWinType* form) {
    for (int i = 0; i < kW2UsedBals; ++i)
        FormWinRefreshObj(form, int16_t(kReviewW2Box0 + i));
}

// Half-open range: the box amounts have consecutive ids, and the id minus kReviewW2Box0 is the
// index into bals.
bool isBoxAmount(int16_t id) {
    return id >= kReviewW2Box0 && id < kReviewW2Box0 + kW2UsedBals;
}

// The red rules of the printed form, drawn along each box: its caption and its value.
void drawRules(FormWinType* form) {
    DrawContext* context = CurrentDrawContext();
    FormMgr* fm = FormWinGetMgr(form);
    if (!context || !context->painter || !fm)
        return;
    // The object asks for its title box only: the rules run along the whole form.
    context->painter->save();
    context->painter->setClipping(false);
    // The painter's save and restore do not cover the colors kept in the context, so they are put
    // aside here and set back by hand at the end.
    const QColor stroke = context->strokeColor, fill = context->fillColor;
    context->strokeColor = context->fillColor = QColor(200, 30, 30);
    const auto frame = [&](QRectF r) {
        // Widens the rectangle by 3 at the sides and 2 above and below, so that the rules clear
        // the text. A box from 10 to 60 across and 20 to 32 down is framed from 7 to 63 and from
        // 18 to 34.
        r.adjust(-3, -2, 3, 2);
        HLine(r.left(), r.top(), r.right());
        HLine(r.left(), r.bottom(), r.right());
        VLine(r.left(), r.top(), r.bottom());
        VLine(r.right(), r.top(), r.bottom());
    };
    for (int i = 0; i < kW2UsedBals; ++i) {
        const auto id = int16_t(kReviewW2Box0 + i);
        QRectF r = FormMgrGetObjRect(fm, id);
        // A visible caption is joined to its value, giving one frame around both; with a missing
        // or hidden caption the value is framed alone.
        if (FormObj* caption = FormMgrGetObj(fm, int16_t(id - kCaptionOffset));
            caption && !caption->isHidden())
            r = r.united(FormMgrGetObjRect(fm, int16_t(id - kCaptionOffset)));
        frame(r);
    }
    for (int16_t k : kTextSlots)
        if (FormObj* o = FormMgrGetObj(fm, int16_t(kReviewW2Text0 + k)); o && !o->isHidden())
            frame(FormMgrGetObjRect(fm, int16_t(kReviewW2Text0 + k)));
    frame(FormMgrGetObjRect(fm, kReviewW2Box13Table));
    context->strokeColor = stroke;
    context->fillColor = fill;
    context->painter->restore();
}

// Declared ahead because objectCommand opens the dialog, while the body needs the argument
// builders further down.
void runAdjustment(FormWinType* form, W2& w2, int slot);

// Answers 1 when the command is dealt with here, 0 to leave it to the form, or a packed word that
// asks for a save and a move to another employee.
FormWord objectCommand(FormWinType* form, W2& w2, int16_t id) {
    if (isBoxAmount(id)) {
        runAdjustment(form, w2, id - kReviewW2Box0);
        return 1;
    }
    if (id == kReviewW2Previous || id == kReviewW2Next) {
        const bool back = id == kReviewW2Previous;
        // empIndex runs from 1 to empCount. Inside that range the answer packs direction and
        // action: Previous gives 0xFFFC in the high word and 0xFFFC in the low, Next gives 0xFFFD
        // and 0xFFFC. empIndex itself moves later, in kFMRestart, so a save in between still
        // concerns the employee on screen. At either end there is only a beep.
        if (back ? w2.empIndex > 1 : w2.empIndex < w2.empCount)
            return FormWord((uint32_t(uint16_t(back ? kRestartPrevious : kRestartNext)) << 16) |
                            uint16_t(kSaveAndRestart));
        TFAlerts::TFBeep();
        return 1;
    }
    return 0;
}

// Returns 0 on success and 3 when there is no store or the write fails. After a failed write,
// changed stays set, so the W-2 still counts as dirty.
FormWord save(W2& w2) {
    store::TFCoreDataAccess* c = connection();
    if (!c)
        return 3;
    // A W-2 not yet reviewed is written even if nothing was edited. The caller's saveRecord, when
    // given, takes the place of SaveW2Record.
    if (w2.changed || !w2.IsReviewed()) {
        const auto op = w2.saveRecord ? w2.saveRecord : SaveW2Record;
        if (!op(*c, w2))
            return 3;
        w2.changed = false;
    }
    // The employee's row is marked only if ValidateW2 raised no warning. A W-2 with warnings is
    // stored all the same but does not get the mark here.
    if (w2.validated && w2.processWindow)
        w2.processWindow->MarkAsReviewed(w2.empIndex);
    return 0;
}

FormWord dispatch(FormWinType* form, W2& w2, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMValidateForm:
        // Validation answers true for "may be saved", while the form expects 0 for that, hence the
        // inversion.
        return ValidateW2(w2, FormWinGetWindow(form)) ? 0 : 1;
    case kFMSave:
        return save(w2);
    case kFMObjCommand:
        return objectCommand(form, w2, id);
    case kFMIsDirty:
        // Must agree with the condition in save: an untouched but unreviewed W-2 reports itself
        // dirty so that it can be saved and marked.
        return w2.changed || !w2.IsReviewed() ? 1 : 0;
    case kFMObjChanged:
        w2.changed = true;
        return 0;
    case kFMLoadData:
        // Fills the record for the current empIndex. The masked number, the amounts and the box 13
        // grid are all derived from it, so they are renewed only afterwards.
        if (store::TFCoreDataAccess* c = connection())
            W2GetW2(*c, w2);
        if (review())
            review()->taxIDShown = SSNLastFour(w2.strings[kW2EmployeeTaxID]);
        FormWinRefreshObj(form, int16_t(kReviewW2Text0 + kW2EmployeeTaxID));
        showAmounts(form);
        if (PeloraTable* t = FormTableGrid(form, kReviewW2Box13Table))
            TableReinit(t);
        return 0;
    // d1 carries the direction that objectCommand put in the high word. Only the index moves here;
    // the record keeps the former employee's data until kFMLoadData fills it again. The bounds are
    // tested once more, so the index cannot leave 1 to empCount.
    case kFMRestart:
        if (d1 == kRestartPrevious && w2.empIndex > 1)
            --w2.empIndex;
        else if (d1 == kRestartNext && w2.empIndex < w2.empCount)
            ++w2.empIndex;
        return 0;
    case kFMAskSave:
        return 1;
    case kFMDefaultAction:
        // A double click on a box amount: its first click opened the dialog already.
        return isBoxAmount(id) ? -1 : 0;
    case kFMWillResize:
        // For this message d1 holds the address of the new size rather than a number.
        if (const auto* size = reinterpret_cast<const QSizeF*>(d1))
            FormMgrSetSize(FormWinGetMgr(form), *size);
        return 1;
    case kFMObjMsg45:
        if (id == kReviewW2Background)
            drawRules(form);
        return 0;
    default:
        return 0;
    }
}

template <class M>
std::shared_ptr<FODataBinder> slotBinder(std::function<M*(W2&)> locate, const QString& name,
                                         int16_t limit = 0) {
    return FODataBinder::locatedBinder<W2, M>(std::move(locate), name, limit);
}

// The grid's own copy of a box 13 row. Edits reach the W-2 only through kStoreRow of
// W2Box13TableProc, which checks them first.
struct Box13Row {
    QString code;
    BalType amount;
};

// The grid's copy of an adjustment line, written back by kStoreRow of W2BalAdjustmentTableProc.
struct LineRow {
    QString description;
    BalType amount;
};

// Builds the form's arguments in a fixed order: text fields, checkboxes, the box 13 table, box
// amounts. The binders keep a reference to the given W-2, which must stay in place while the form
// lives.
FormBuildArgs reviewArgs(W2& w2) {
    FormBuildArgs args;
    const FormDataRef data = FormDataRef::of(&w2);
    for (int16_t k : kTextSlots) {
        if (k == kW2EmployeeTaxID) {
            // Shown, not edited: the number comes from the employee's record at each composition.
            auto b = slotBinder<QString>([](W2&) { return review() ? &review()->taxIDShown : nullptr; },
                                         QStringLiteral("taxIDShown"), 16);
            b->setData(data);
            args.tag(1).binder(b);
            continue;
        }
        const bool multiLine = k == kW2EmployerBlock || k == kW2EmployeeAddr;
        // The index is captured by value because the binder calls the function long after this
        // loop has ended.
        auto b = slotBinder<QString>([k](W2& w) { return &w.strings[size_t(k)]; },
                                     QStringLiteral("strings%1").arg(k), 204);
        b->setData(data);
        args.tag(multiLine ? 9 : 2).binder(b);
    }
    for (int j = 0; j < kW2Checkboxes; ++j) {
        auto b =
            slotBinder<bool>([j](W2& w) { return &w.bools[size_t(j)]; }, QStringLiteral("bools%1").arg(j));
        b->setData(data);
        args.tag(6).binder(b);
    }
    FOTableBody body;
    body.proc = &W2Box13TableProc;
    body.rowPrototype = std::make_shared<TableRow<Box13Row>>();
    args.tag(9).word(int32_t(sizeof(Box13Row))).procedure(body).procedure(FOTableClientProc());
    for (int i = 0; i < kW2UsedBals; ++i) {
        auto b =
            slotBinder<BalType>([i](W2& w) { return &w.bals[size_t(i)]; }, QStringLiteral("bals%1").arg(i));
        b->setData(data);
        args.tag(12).binder(b);
    }
    return args;
}

// Same scheme for the dialog: the payroll amount, the table of lines, then the resulting amount.
// The binders refer to the adjustment inside the slot, not to a copy.
FormBuildArgs adjustArgs(W2OneBalAdjust& a) {
    FormBuildArgs args;
    const FormDataRef data = FormDataRef::of(&a);
    args.tag(11).binder(FODataBinder::dataBinderWithData(&W2OneBalAdjust::databaseAmount,
                                                         QStringLiteral("databaseAmount"), 0, data));
    FOTableBody body;
    body.proc = &W2BalAdjustmentTableProc;
    body.rowPrototype = std::make_shared<TableRow<LineRow>>();
    args.tag(9).word(int32_t(sizeof(LineRow))).procedure(body).procedure(FOTableClientProc());
    args.tag(11).binder(
        FODataBinder::dataBinderWithData(&W2OneBalAdjust::newAmount, QStringLiteral("newAmount"), 0, data));
    return args;
}

// Empty amounts are skipped, and no lines at all give zero rather than an empty amount.
BalType sumOf(const std::vector<W2AdjustLine>& lines) {
    BalType sum = PayZero();
    for (const W2AdjustLine& l : lines)
        if (!l.amount.IsEmpty())
            sum = BalAdd(sum, l.amount);
    return sum;
}

// Runs the dialog for one box and carries the result into the W-2 only when it was closed with OK
// and something was changed.
void runAdjustment(FormWinType* form, W2& w2, int slot) {
    auto d = std::make_unique<AdjustSlot>();
    W2OneBalAdjust& a = d->adjust;
    a.anID = int16_t(slot);
    // Box 13 adjustments are passed over, since their anID may equal a box index without meaning
    // that box.
    auto existing =
        std::find_if(w2.adjustments.begin(), w2.adjustments.end(),
                     [slot](const W2OneBalAdjust& x) { return !x.isBox13Adjust && x.anID == slot; });
    if (existing != w2.adjustments.end())
        a = *existing;
    // A stored adjustment brings its old flag along; cleared here, the flag tells only of edits
    // made in this run of the dialog.
    a.isDirty = false;
    a.newAmount = w2.bals[size_t(slot)];
    // Works back to the amount before adjustments. A box of 1,200.00 with lines of 150.00 and
    // -50.00 gives 1,100.00; when a further line of 25.00 is stored, the table procedure computes
    // 1,100.00 + 125.00 = 1,225.00.
    a.databaseAmount = BalSubtract(a.newAmount.IsEmpty() ? PayZero() : a.newAmount, sumOf(a.lines));
    // The slot must be filled before the form is created, because the dialog's procedures look up
    // their adjustment there, starting with kFWInit. The arguments below refer to the slot's
    // content as well.
    dialog() = std::move(d);
    int32_t result = 0;
    FormWinCreate(nullptr, kW2AdjustFormID, &W2BalAdjustmentFormProc, FormDataRef::of(&dialog()->adjust), 0,
                  FormWinGetWindow(form), 0, slot, &dialog()->adjust, true, &result,
                  adjustArgs(dialog()->adjust));
    // The call above returns once the dialog is closed. Taking the slot out empties it, so
    // W2AdjustCurrent and W2AdjustWindow answer null from here on.
    std::unique_ptr<AdjustSlot> done = std::move(dialog());
    if (!done || result != kOKButtonID || !done->adjust.isDirty)
        return;
    w2.changed = true;
    w2.bals[size_t(slot)] = done->adjust.newAmount;
    done->adjust.isDirty = false;
    // The box already had an adjustment, so it is looked up again and replaced whole; otherwise a
    // new entry sized for the lines is added and overwritten with the result.
    if (existing != w2.adjustments.end()) {
        existing =
            std::find_if(w2.adjustments.begin(), w2.adjustments.end(),
                         [slot](const W2OneBalAdjust& x) { return !x.isBox13Adjust && x.anID == slot; });
        *existing = done->adjust;
    } else {
        W2OneBalAdjust& added = AddBalAdjust(w2.adjustments, int(done->adjust.lines.size()));
        added = done->adjust;
    }
    FormWinRefreshObj(form, int16_t(kReviewW2Box0 + slot));
    // A printed W-2 no longer matches the changed amount, so its printed mark is withdrawn as soon
    // as the dialog is accepted, without waiting for the W-2 to be saved.
    if (w2.processWindow)
        w2.processWindow->MarkAsNotPrinted(w2.empIndex);
}

} // namespace

// Empty parts are dropped and blanks trimmed: "A, B,,C" gives A, B and C.
QStringList W2ValidBox13Codes() {
    QStringList codes = GetIndNSString(kConstants, 6).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& c : codes)
        c = c.trimmed();
    return codes;
}

// Works in two grades. A missing box 13 code or a negative amount returns false and stops the
// save. The remaining checks only warn: the result is true, but validated stays false, and save
// then does not mark the W-2 as reviewed.
bool ValidateW2(W2& w2, TFWindowRef window) {
    // Cleared first, so that a refusal cannot leave the result of an earlier validation standing.
    w2.validated = false;
    for (const Box13Item& i : w2.box13) {
        // An amount needs a code, but a code without an amount is accepted. The first row at fault
        // ends the validation.
        if (i.code.isEmpty() && !isZero(i.amount)) {
            warn(166, window, W2ValidBox13Codes().join(QStringLiteral(", ")));
            return false;
        }
    }
    bool refused = false;
    // Goes through every box before refusing, with one warning for each negative amount.
    for (int k = 0; k < kW2UsedBals; ++k) {
        if (negative(w2.bals[size_t(k)])) {
            warn(121, window);
            refused = true;
        }
    }
    if (refused)
        return false;
    bool passed = true;
    // Notes the fault and carries on, so one pass shows all the warnings that apply.
    const auto check = [&](bool fault, int16_t index, const QString& arg = QString()) {
        if (fault) {
            warn(index, window, arg);
            passed = false;
        }
    };
    // Boxes 3 and 7 share one limit. Empty boxes are turned into zero before the addition. With a
    // limit of 1,000.00, 600.00 and 400.00 pass, while 600.00 and 400.01 warn.
    const BalType ssTotal = BalAdd(w2.bals[kW2Box3].IsEmpty() ? PayZero() : w2.bals[kW2Box3],
                                   w2.bals[kW2Box7].IsEmpty() ? PayZero() : w2.bals[kW2Box7]);
    const auto [ssWages, ssWagesLimit] = limit(1);
    check(above(ssTotal, ssWagesLimit), 122, ssWages);
    const auto [ssTax, ssTaxLimit] = limit(2);
    check(above(w2.bals[kW2Box4], ssTaxLimit), 123, ssTax);
    const auto [eic, eicLimit] = limit(3);
    check(above(w2.bals[kW2Box9], eicLimit), 124, eic);
    check(w2.nameNotSplit, 167);
    check(QString(w2.strings[kW2EmployerBlock]).remove(QChar(13)).trimmed().isEmpty(), 165);
    check(w2.strings[kW2EmployerID].trimmed().isEmpty(), 125);
    // The end of the range is exclusive, so strings 2 to 5 are looked at; the warning comes only
    // if all four are blank.
    check(std::all_of(&w2.strings[2], &w2.strings[6], [](const QString& s) { return s.trimmed().isEmpty(); }),
          133);
    check(w2.strings[kW2EmployeeTaxID].trimmed().isEmpty(), 138);
    // Line breaks are taken out of a copy, so an address made up of nothing but breaks counts as
    // missing and the stored one keeps its layout.
    QString address = w2.strings[kW2EmployeeAddr];
    address.remove(QChar(13)).remove(QChar(10));
    check(address.isEmpty(), 130);
    // Warns when there are state wages or state tax but neither a state nor a state number; one of
    // the two is enough to pass.
    check((!isZero(w2.bals[kW2StateWages1]) || !isZero(w2.bals[kW2StateTax1])) &&
              w2.strings[kW2State1].isEmpty() && w2.strings[kW2StateID1].isEmpty(),
          126);
    w2.validated = passed;
    return true;
}

// Returns the code to store, or no value when it is refused, in which case the user has already
// been warned.
std::optional<QString> CheckBox13Code(W2& w2, size_t row, const QString& typed, TFWindowRef window) {
    // Clearing the code is accepted for any row. If an amount stays behind, ValidateW2 refuses the
    // W-2 later.
    if (typed.isEmpty())
        return typed;
    // The comparison with the valid codes is exact, so the text is brought to upper case and cut
    // to four characters first: "abcde" is tried as "ABCD".
    const QString c = typed.toUpper().left(4);
    if (!W2ValidBox13Codes().contains(c)) {
        warn(166, window, W2ValidBox13Codes().join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (row >= w2.box13.size())
        return c;
    const Box13Item& item = w2.box13[row];
    // A row the user added may take any valid code, and any row may keep the one it has, as long
    // as no other row uses it.
    if (item.userAdded || c == item.code) {
        for (size_t k = 0; k < w2.box13.size(); ++k) {
            if (k != row && w2.box13[k].code == c) {
                warn(136, window, c);
                return std::nullopt;
            }
        }
        return c;
    }
    // The row was not added by the user, so its code cannot be exchanged for another; the message
    // names the present code.
    const QString name = Box13CodeName(item.code);
    QString text = GetIndNSString(kWarnings, 137);
    text.replace(QStringLiteral("%1"), name)
        .replace(QStringLiteral("%2"), item.code)
        .replace(QStringLiteral("%3"), name);
    WarnMsg(text, window);
    return std::nullopt;
}

// An empty result tells the dialog to keep the title it has.
QString W2AdjustTitle(FormWinType* form, int slot) {
    const auto id = int16_t(kReviewW2Box0 + slot);
    const int16_t key = W2BoxKeyOf(id);
    if (key == 0 || !form)
        return QString();
    const QString caption = FormWinGetObjTitle(form, int16_t(id - kCaptionOffset));
    // The caption starts with the box number, and the label is what follows the first blank: "1
    // Wages" gives "Wages". A caption without a blank gives no label and so no title.
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    const QString label = blank < 0 ? QString() : caption.mid(blank + 1);
    if (label.isEmpty())
        return QString();
    return QStringLiteral("Adjustments to box %1, %2").arg(key).arg(label);
}

// Shows the W-2s one after the other in a single window, starting with the first of count, and
// returns when it closes. The result is 0 in every case, also when SetupW2 yields no record and no
// window opens.
int ReviewW2(int count, W2RecordOp getRecord, W2RecordOp saveRecord, W2Rows* processWindow) {
    std::unique_ptr<W2> w2 = SetupW2();
    if (!w2)
        return 0;
    w2->empIndex = 1;
    w2->empCount = int16_t(count);
    w2->getRecord = std::move(getRecord);
    w2->saveRecord = std::move(saveRecord);
    w2->processWindow = processWindow;
    review() = std::make_unique<ReviewSlot>();
    review()->w2 = std::move(w2);
    // Moving the pointer into the slot does not move the W-2 itself, so this reference holds until
    // the slot is reset. The slot has to be in place before FormWinCreate, as the procedures reach
    // the W-2 through it.
    W2& record = *review()->w2;
    int32_t result = 0;
    FormWinCreate(nullptr, kReviewW2FormID, &DisplayW2FormProc, FormDataRef::of(&record), 0, nullptr, 0, 0,
                  &record, true, &result, reviewArgs(record));
    // Only now may the record go: the form's binders and procedures used it up to the end of the
    // call above.
    review().reset();
    return 0;
}

FormWinType* ReviewW2Window() {
    return review() ? review()->form : nullptr;
}

W2* ReviewW2Current() {
    return review() ? review()->w2.get() : nullptr;
}

FormWinType* W2AdjustWindow() {
    return dialog() ? dialog()->form : nullptr;
}

W2OneBalAdjust* W2AdjustCurrent() {
    return dialog() ? &dialog()->adjust : nullptr;
}

FormWord DisplayW2FormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                           FormWord) {
    // Without a record there is nothing to act on, and messages are answered with 0.
    ReviewSlot* s = review().get();
    if (!s || !s->w2)
        return 0;
    if (message == kFWInit) {
        s->form = form;
        // The box amounts open the adjustment dialog when clicked.
        for (int i = 0; i < kW2UsedBals; ++i)
            FormWinAttachObjCursor(form, int16_t(kReviewW2Box0 + i), kZoomCursor);
        return 0;
    }
    if (message == kFWDeleted) {
        // Only the window is forgotten; the record stays until ReviewW2 resets the slot.
        s->form = nullptr;
        return 0;
    }
    return dispatch(form, *s->w2, message, id, d1, d2);
}

FormWord W2Box13TableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // The columns can be set up without a W-2, so this message is answered before the record is
    // looked up.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(p),
            {{2, FODataBinder::dataBinderWithData(&Box13Row::code, QStringLiteral("code"), 5)},
             {11, FODataBinder::dataBinderWithData(&Box13Row::amount, QStringLiteral("amount"))}});
    }
    W2* w2 = ReviewW2Current();
    if (!w2)
        return 0;
    FormWinType* form = ReviewW2Window();
    TFWindowRef window = form ? FormWinGetWindow(form) : nullptr;
    const auto valid = [w2](FormWord row) { return row >= 0 && size_t(row) < w2->box13.size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(w2->box13.size());
    case TableMsg::kReadRow:
        if (Box13Row* r = TableRowOf<Box13Row>(q); r && valid(p))
            *r = {w2->box13[size_t(p)].code, w2->box13[size_t(p)].amount};
        return 0;
    // Checks a single field before it is accepted; 1 refuses it. The column is in the low word of
    // p, the row comes from the table's text position, and q points to the typed value.
    case TableMsg::kValidateChoice: {
        const auto* value = reinterpret_cast<const FormFieldValue*>(q);
        const int column = FormLo16(p);
        if (!value || !table || !valid(table->textRow))
            return 0;
        if (column == kBox13CodeCol) {
            if (const QString* text = std::get_if<QString>(value)) {
                const std::optional<QString> code =
                    CheckBox13Code(*w2, size_t(table->textRow), *text, window);
                if (!code) {
                    // Reads the rows again from the W-2, so the refused text gives way to the
                    // stored code.
                    TableReinit(table);
                    return 1;
                }
            }
        } else if (column == kBox13AmountCol) {
            if (const BalType* b = std::get_if<BalType>(value); b && negative(*b)) {
                warn(131, window);
                return 1;
            }
        }
        return 0;
    }
    case TableMsg::kStoreRow:
        if (const Box13Row* r = TableRowOf<Box13Row>(q); r && valid(p)) {
            Box13Item& item = w2->box13[size_t(p)];
            // An altered code is checked again on storing. If refused, the old code stays while
            // the amount is still taken, unless that is negative.
            if (r->code != item.code) {
                const std::optional<QString> code = CheckBox13Code(*w2, size_t(p), r->code, window);
                if (code)
                    item.code = *code;
            }
            if (!negative(r->amount))
                item.amount = r->amount;
            // The stored row can differ from the typed one, for instance "a" stored as "A", so the
            // grid is read again.
            if (table)
                TableReinit(table);
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        // A count of zero or less still adds one row.
        for (FormWord k = 0; k < std::max<FormWord>(q, 1); ++k)
            NewBox13Item(*w2, QString(), empty(), empty(), true);
        return 1;
    case TableMsg::kValueChanged:
        w2->changed = true;
        return 0;
    case TableMsg::kRowEmpty:
        // A row with an amount of 0.00 is not empty; the amount itself must be blank.
        return valid(p) && w2->box13[size_t(p)].code.isEmpty() && w2->box13[size_t(p)].amount.IsEmpty() ? 1
                                                                                                        : 0;
    default:
        return 0;
    }
}

FormWord W2BalAdjustmentFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                 FormWord) {
    AdjustSlot* d = dialog().get();
    if (!d)
        return 0;
    W2OneBalAdjust& a = d->adjust;
    switch (message) {
    case kFWInit: {
        d->form = form;
        // The title is built from the caption in the W-2 window, which stays open behind the
        // dialog.
        const QString title = W2AdjustTitle(ReviewW2Window(), a.anID);
        if (!title.isEmpty())
            FormWinSetTitle(form, title);
        return 0;
    }
    case kFWDeleted:
        d->form = nullptr;
        return 0;
    case kFMValidateForm:
        if (negative(a.newAmount)) {
            warn(131, FormWinGetWindow(form));
            a.isDirty = false;
            return 1;
        }
        // A result of exactly zero is stored as an empty amount, so the box comes out blank
        // instead of 0.00.
        if (!a.newAmount.IsEmpty() && IsZero(a.newAmount))
            a.newAmount = empty();
        // Only blank lines at the end are dropped; one between filled lines keeps its place.
        while (!a.lines.empty() && a.lines.back().description.isEmpty() && a.lines.back().amount.IsEmpty())
            a.lines.pop_back();
        return 0;
    case kFMIsDirty:
        return a.isDirty ? 1 : 0;
    case kFMAskSave:
        return 1;
    default:
        return 0;
    }
}

FormWord W2BalAdjustmentTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(p),
            {{2, FODataBinder::dataBinderWithData(&LineRow::description, QStringLiteral("description"), 31)},
             {11, FODataBinder::dataBinderWithData(&LineRow::amount, QStringLiteral("amount"))}});
    }
    AdjustSlot* d = dialog().get();
    if (!d)
        return 0;
    W2OneBalAdjust& a = d->adjust;
    const auto valid = [&a](FormWord row) { return row >= 0 && size_t(row) < a.lines.size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(a.lines.size());
    case TableMsg::kReadRow:
        if (LineRow* r = TableRowOf<LineRow>(q); r && valid(p))
            *r = {a.lines[size_t(p)].description, a.lines[size_t(p)].amount};
        return 0;
    case TableMsg::kStoreRow:
        if (const LineRow* r = TableRowOf<LineRow>(q); r && valid(p)) {
            W2AdjustLine& line = a.lines[size_t(p)];
            // An unaltered row returns early and does not make the adjustment dirty. Emptiness is
            // compared separately, so that a change between a blank amount and 0.00 still counts.
            if (line.description == r->description && BalCompare(line.amount, r->amount) == 0 &&
                line.amount.IsEmpty() == r->amount.IsEmpty())
                return 0;
            // The box follows its lines: what the payroll lines gave plus every line.
            line = {r->amount, r->description.left(30)};
            a.isDirty = true;
            // Summed after the line has been replaced, so the new value is included. The total
            // always starts from databaseAmount and not from the previous total, so storing a line
            // repeatedly does not add it twice.
            BalType total = BalAdd(a.databaseAmount, sumOf(a.lines));
            total.ClearEmpty();
            a.newAmount = total;
            if (d->form)
                FormWinRefreshObj(d->form, kW2AdjustNew);
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // A position outside the list is brought to its nearer end: with 3 lines, 7 inserts after
        // the last and -1 before the first. At least one blank line is inserted.
        const auto at = size_t(std::clamp<FormWord>(p, 0, FormWord(a.lines.size())));
        const auto n = size_t(std::max<FormWord>(q, 1));
        a.lines.insert(a.lines.begin() + std::ptrdiff_t(at), n, W2AdjustLine{empty(), QString()});
        return 1;
    }
    case TableMsg::kValueChanged:
        a.isDirty = true;
        return 0;
    case TableMsg::kRowEmpty:
        return valid(p) && a.lines[size_t(p)].description.isEmpty() && a.lines[size_t(p)].amount.IsEmpty()
                   ? 1
                   : 0;
    default:
        (void)table;
        return 0;
    }
}
