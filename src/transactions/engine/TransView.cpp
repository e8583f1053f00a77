/*
 * Answers what each kind of transaction, known by its view number, is and may do: its form, its
 * texts, its valid accounts and whether it can be printed, voided or memorized. The answers come
 * from fixed lists of view numbers and from TransView objects held in a registry, which
 * TEditInitMod fills and TEditTermMod empties. Which of the two has the last word differs between
 * the functions, so the order of the tests matters. Further functions build store predicates that
 * limit queries to certain views, and the rules of the statement-charge view close the code.
 */
#include "transactions/engine/TransView.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "transactions/engine/OtherViews.h"
#include "transactions/engine/TransBatchCommand.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "users/UsersMgr.h"

#include <array>
#include <memory>

namespace {

// The slots own their objects. Being local to the function, the array is built on first use, so a
// caller can't reach it too early.
std::array<std::unique_ptr<TransView>, kTransViewSlots>& registry() {
    static std::array<std::unique_ptr<TransView>, kTransViewSlots> slots;
    return slots;
}

bool isOneOf(int16_t view, std::initializer_list<int16_t> views) {
    for (int16_t v : views) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

// The view-class bits from 1 up and the views they stand for; views 10 and 27 have no bit.
constexpr std::array<int16_t, 25> kViewOfBit = {3,  2,  4,  5,  7,  6,  8,  1,  9,  11, 12, 13, 14,
                                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

} // namespace

QString TransViewText(int16_t group, uint16_t index, int maxBytes) {
    QString text = GetIndNSString(group, index);
    while (!text.isEmpty() && text.toUtf8().size() > maxBytes) {
        // The limit is in UTF-8 bytes but the cut is made by character. With a limit of 39, a text
        // of 40 bytes ending in "é" loses that letter and ends at 38 bytes. A surrogate pair goes
        // as a whole, because half of one is not valid text.
        text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return text;
}

// ---- Registry

void TEditInitMod() {
    // Emptying first lets this run more than once: TransViewRegister refuses a slot that is
    // already taken.
    TEditTermMod();
    TransViewRegister(25, std::make_unique<StatementChargeView>());
    TransViewRegister(26, std::make_unique<TransferView>());
    NewTransRegisterBatchHandler();
}

void TEditTermMod() {
    for (auto& slot : registry()) {
        slot.reset();
    }
    NewTransDropBatchHandler();
}

// Takes ownership in every case; an object that is refused is destroyed on return. To replace a
// view, its slot must be emptied first.
bool TransViewRegister(int16_t view, std::unique_ptr<TransView> object) {
    if (!object) {
        ErrorHandler("tedit", 8028, 315, view, 0);
        return false;
    }
    if (view < 0 || view > kLastRegistrableView) {
        ErrorHandler("tedit", 8029, 315, view, 0);
        return false;
    }
    auto& slot = registry()[size_t(view)];
    if (slot) {
        ErrorHandler("tedit", 8030, 315, view, 0);
        return false;
    }
    slot = std::move(object);
    return true;
}

// The pointer is borrowed and lasts until TEditTermMod. Any number may be passed: one out of range
// gives null, just as an empty slot does, so callers need only the null test.
TransView* TransViewGet(int16_t view) {
    if (view < 0 || view >= kTransViewSlots) {
        return nullptr;
    }
    return registry()[size_t(view)].get();
}

// ---- Built-in rules

bool TEditViewIsSale(int16_t view) {
    // The listed views are settled here and an object can't deny them; it can only add its own
    // view. The same holds for the tests below up to TEditIsBillLike.
    if (isOneOf(view, {4, 5, 6, 13})) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->IsSale();
}

bool TEditViewIsInvoiceLike(int16_t view) {
    if (isOneOf(view, {4, 5, 6, 13})) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->IsInvoiceLike();
}

bool TEditViewPropSrcClass(int16_t view) {
    if (isOneOf(view, {4, 5, 6, 13})) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->PropagateSrcClass();
}

bool TEditViewPropDoc2SalesTax(int16_t view) {
    if (isOneOf(view, {4, 5, 6, 13})) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->PropagateDocNoToSalesTax();
}

bool TEditViewHasSalesTaxCharges(int16_t view) {
    // Not the list used by the tests above: 13 is missing and 27 is in it.
    if (isOneOf(view, {4, 5, 6, 27})) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->HasSalesTaxCharges();
}

bool TEditIsBillLike(int16_t view) {
    if (view == 9) {
        return true;
    }
    TransView* object = TransViewGet(view);
    return object && object->IsBillLike();
}

bool TEditViewIsOrder(int16_t view) {
    // Here the object comes first. Once a view has one, its answer is final, even if it
    // contradicts the built-in rule, which serves only views without an object. The purchase,
    // print and register tests below work the same way.
    if (TransView* object = TransViewGet(view)) {
        return object->IsOrder();
    }
    return view == 17;
}

bool TEditViewIsPurchase(int16_t view) {
    if (TransView* object = TransViewGet(view)) {
        return object->IsPurchase();
    }
    return isOneOf(view, {1, 3, 9, 11, 12, 19, 20, 21});
}

bool TEditHasPrintDoc(int16_t view) {
    if (TransView* object = TransViewGet(view)) {
        return object->HasPrintDoc();
    }
    return isOneOf(view, {3, 14, 16});
}

bool ViewCanOpenRegister(int16_t view) {
    if (TransView* object = TransViewGet(view)) {
        return object->CanOpenRegister();
    }
    return !isOneOf(view, {8, 17, 18});
}

bool TEditCanPrint(const TEditType& edit) {
    if (TransView* object = TransViewGet(edit.view)) {
        return object->CanPrint();
    }
    return isOneOf(edit.view, {2, 3, 4, 5, 6, 13, 14, 17, 20, 21, 24});
}

bool TEditCanNew(const TEditType& edit) {
    // This list only forbids. A view that is neither listed nor registered is allowed, unlike in
    // the tests above, where the default is no.
    if (isOneOf(edit.view, {16, 20, 21, 22})) {
        return false;
    }
    TransView* object = TransViewGet(edit.view);
    return !object || object->CanNew();
}

bool TEditCanVoid(const TEditType& edit) {
    if (isOneOf(edit.view, {7, 16, 21})) {
        return false;
    }
    // The buffer must hold a transaction here, as newT is read without a test; the views listed
    // above return before that.
    if (edit.newT->condensed) {
        return false;
    }
    TransView* object = TransViewGet(edit.view);
    return !object || object->CanVoid();
}

bool TEditCanBeMemorized(TEditType& edit) {
    if (isOneOf(edit.view, {7, 14, 15, 16, 18, 20, 21, 22, 23})) {
        return false;
    }
    // View 8 is decided by the condensed mark alone, and an object for it would not be asked.
    if (edit.view == 8) {
        return !edit.newT->condensed;
    }
    TransView* object = TransViewGet(edit.view);
    return !object || object->CanBeMemorized(&edit);
}

QString TEditGetTxTypeString(int16_t view, bool flag) {
    if (TransView* object = TransViewGet(view)) {
        return object->GetTxTypeString(flag);
    }
    // With flag set the text is the same for every view without an object.
    return flag ? GetIndNSString(5200, 50) : GetIndNSString(8500, uint16_t(view));
}

QString GetTransViewString(int16_t view) {
    if (TransView* object = TransViewGet(view)) {
        // A size of 40 and the 39 bytes in the fallback below are the same limit, as
        // StatementChargeView cuts at size - 1.
        return object->GetTransViewString(40);
    }
    return TransViewText(4300, uint16_t(view), 39);
}

// Several views share a form, so the form number can't be turned back into a view. The switch goes
// before the registry, and 0 means that the view has no form.
int32_t TViewToForm(int16_t view) {
    switch (view) {
    case 1:
    case 11:
    case 15:
        return 400;
    case 2:
        return 2300;
    case 3:
    case 14:
    case 20:
    case 21:
        return 300;
    case 4:
        return 600;
    case 5:
        return 700;
    case 6:
    case 13:
        return 800;
    case 7:
        return 5600;
    case 8:
        return 2700;
    case 9:
    case 12:
    case 19:
        return 500;
    case 17:
        return 2600;
    case 18:
        return 12700;
    case 22:
        return TransServices().beginBalsFormNum();
    case 23:
        return TransServices().liabAdjustFormNum();
    default:
        break;
    }
    TransView* object = TransViewGet(view);
    return object ? object->GetFormID() : 0;
}

bool TEditIsValidAccntView(int16_t accnt, int16_t view) {
    const TransEngineServices& services = TransServices();
    // The range is tested before the type is asked for, and an account without a type is valid for
    // no view.
    if (accnt < 0 || accnt >= services.accountCount()) {
        return false;
    }
    const std::optional<int16_t> type = services.accountType(accnt);
    if (!type) {
        return false;
    }
    switch (view) {
    case 1:
    case 11:
        return *type == kAccntTypeCreditCard;
    case 2:
        // Both the receivable accounts and the undeposited funds account are turned away, even if
        // the type match lets them through.
        return services.accountTypesMatch(*type, 19) && *type != kAccntTypeAR &&
               accnt != services.findSpecialAccnt(kSpecialUndepositedFunds);
    case 3:
        return *type == kAccntTypeBank;
    case 4:
    case 6:
        return *type == kAccntTypeAR;
    case 5:
        return accnt == services.findSpecialAccnt(kSpecialUndepositedFunds);
    case 9:
    case 12:
    case 19:
        return *type == kAccntTypeAP;
    case 17:
        return accnt == services.findSpecialAccnt(kSpecialPurchaseOrders);
    default:
        break;
    }
    // The remaining views depend on their object; without one no account is valid.
    TransView* object = TransViewGet(view);
    return object && object->IsValidAccnt(*type);
}

// ---- Store predicates

store::Predicate AllowedViews() {
    const UsersMgr& users = UsersMgr::sharedInstance();
    const std::shared_ptr<TFUserMO> user = users.currentUser();
    // Administrators get a predicate that filters nothing. Without a current user the code goes on
    // with the allowed views.
    if (user && (user->isAdmin || user->userHasRole({kAdminRoleType}))) {
        return store::Predicate::truePredicate();
    }
    QSet<int> views = users.allowedViewsForCurrentUser();
    store::Predicate extra;
    bool hasExtra = false;
    // The payroll role adds view 3 transactions that touch a payroll account on either side. If
    // view 3 is also among the user's views it stays in the list, and the two together admit all
    // of them.
    if (users.checkCurrentUserForRole(kPayrollRoleType)) {
        extra = store::Predicate::format(
            QStringLiteral(
                "view == %d && (accntMO.isPayrollAccount == YES || siblingAccntMO.isPayrollAccount == YES)"),
            {3});
        hasExtra = true;
    } else if (views.contains(3)) {
        // View 3 has to leave the list, because the parts are joined with "or": left in, it would
        // admit the payroll transactions that the extra condition keeps out.
        views.remove(3);
        extra = store::Predicate::format(
            QStringLiteral(
                "view == %d && (accntMO.isPayrollAccount == NO && siblingAccntMO.isPayrollAccount == NO)"),
            {3});
        hasExtra = true;
    }
    QList<int> sorted = views.values();
    // A set has no fixed order; sorting gives the same predicate for the same views each time.
    std::sort(sorted.begin(), sorted.end());
    QVariantList list;
    for (int v : sorted) {
        list.push_back(v);
    }
    const store::Predicate inViews = store::Predicate::format(QStringLiteral("view IN %@"), {QVariant(list)});
    return hasExtra ? store::Predicate::orOf({inViews, extra}) : inViews;
}

int16_t CViewBitToView(int n) {
    // n counts from 1, so bit number 1 is view 3 and bit number 3 is view 4. A number outside the
    // table gives 0.
    return (n >= 1 && n <= int(kViewOfBit.size())) ? kViewOfBit[size_t(n - 1)] : 0;
}

// Joins one condition for each bit set: bits 5 has the first and third bit, which gives view 3 or
// view 4. If no bit matches the table, the result filters nothing, and only hasTerm tells the
// caller that no view was chosen.
store::Predicate CViewBitsTerm(int32_t bits, bool* hasTerm) {
    QList<store::Predicate> terms;
    if (bits > 0) {
        for (int n = 1; n <= int(kViewOfBit.size()); ++n) {
            if (bits & (int32_t(1) << (n - 1))) {
                terms.push_back(
                    store::Predicate::format(QStringLiteral("view == %d"), {int(CViewBitToView(n))}));
            }
        }
    }
    if (hasTerm) {
        *hasTerm = !terms.isEmpty();
    }
    if (terms.isEmpty()) {
        return store::Predicate::truePredicate();
    }
    return terms.size() == 1 ? terms.front() : store::Predicate::orOf(terms);
}

// ---- The statement-charge view

bool StatementChargeView::GetNewSourceAccnt(store::TFCoreDataAccess*, NewSourceAccnt* out) {
    // New charges start on the account used for invoices, as a receivable; `out` must point to a
    // record.
    out->accnt = TransServices().invoiceAccnt();
    out->accntType = kAccntTypeAR;
    return true;
}

QString StatementChargeView::GetTransViewString(int16_t size) {
    return TransViewText(4300, 25, size - 1);
}

QString StatementChargeView::GetTxTypeString(bool) {
    // The flag is ignored, so the text stays the view's own where views without an object would
    // switch to the common one.
    return GetIndNSString(8500, 25);
}

bool StatementChargeView::WantDupDocWarning(bool) {
    return TransServices().warnDupInv();
}

bool StatementChargeView::GetWarnDupDocFormatStr(QString* format) {
    *format = TransViewText(4900, 74, 99);
    return true;
}

TFWindowRef StatementChargeView::EditTrans(TEditType* edit, uint32_t masterRecNum) {
    // Statement charges are edited in the customer register.
    if (masterRecNum == 0) {
        // Record number 0 means a new charge. This path needs no store connection, so it comes
        // before the test for one.
        return TransServices().regCreateCustomerUseMemorized(edit);
    }
    if (!edit || !edit->connection) {
        return nullptr;
    }
    // The register opens on a line, not on a header, so the path runs from the header to its first
    // line and on to that line's account and record number. If either object is missing, no window
    // opens.
    store::ObjectPtr master = MasterMOForRecNum(*edit->connection, masterRecNum);
    store::ObjectPtr first = master ? master->toOne(u"firstTargMO") : nullptr;
    if (!first) {
        return nullptr;
    }
    Target line;
    Target_Entity2Object(*first, line);
    return TransServices().regCreate(line.accnt, uint32_t(line.recNum));
}

bool StatementChargeView::PreValidateTrans(TEditType* edit, bool warn) {
    const TransType& t = *edit->newT;
    // The index is checked against the line range before it is used. ValidateTrans calls this
    // ahead of its account checks, so a charge without a source account is refused here and not
    // given an uncategorised account there.
    if (t.srcTarg >= 0 && t.srcTarg <= t.lastTarg && t.targs[size_t(t.srcTarg)].accnt != 0) {
        return true;
    }
    if (warn) {
        TFWarnMsg(660);
    }
    return false;
}
