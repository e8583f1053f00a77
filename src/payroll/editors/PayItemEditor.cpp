/*
 * Turns a stored payroll item, or the two records of a company and employee pair, into one edit
 * buffer and back. FillPayItem loads the first record or starts a new item, GetSecondPayItem adds
 * the other half, and InitializePayItemSubForm fits the window to the kind. Field checks and
 * changes then work on the buffer, and ValidatePayItem settles names, accounts and merges before a
 * save. EditToDiskPayItem writes the part that writeEmployeePart selects; PayItemAfterSave flips
 * that flag to save the other part, then moves posted lines to changed accounts. A second buffer,
 * asRead, holds the values as loaded, for the dirty test and the account moves.
 */
#include "payroll/editors/PayItemEditor.h"

#include "controls/FOSubForm.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListAccnt.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayrollTaxes.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"
#include "users/UsersMgr.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kListWarnings = 2000;
constexpr int16_t kTitles = 10070;
constexpr int16_t kListNames = 10090;
constexpr int16_t kLabels = 10100;
// Handed to EdListDoMerge when a rename lands on another item that can be merged.
constexpr int16_t kMergeQuestion = 21;
constexpr int16_t kLastRecNum = 9999;
constexpr int16_t kLinesRestored = 226;
// Limits the repair of lines without an account to this view of the "targs" table.
constexpr int16_t kPaycheckView = 20;

// Special codes.
constexpr int16_t kMedicareCo = 1;
// Codes 1 to 4 have to stay adjacent, because several tests here take the range kMedicareCo to
// kSocSecEe as "one half of a federal pair". The company halves are 1 and 2, their employee halves
// 3 and 4.
constexpr int16_t kSocSecCo = 2;
constexpr int16_t kMedicareEe = 3;
constexpr int16_t kSocSecEe = 4;
constexpr int16_t kFedWithholding = 5;
constexpr int16_t kFUTA = 6;
constexpr int16_t kSalaryItem = 7;

// The callback lives in a function-local static, so it exists from its first use on. It is empty
// until SetPayItemKindAsker sets it; FillPayItem then takes an unanswerable question as a refusal.
PayItemKindAsker& kindAsker() {
    static PayItemKindAsker asker;
    return asker;
}

// A range test: it holds only while the state kinds stay next to each other in the enum, from
// kPayKindStateTax to kPayKindSUI.
bool stateKind(int16_t kind) {
    return kind >= kPayKindStateTax && kind <= kPayKindSUI;
}

// These two kinds can have both a company and an employee record for one state, found by kind and
// state. Federal pairs are found by special code instead and are not covered here.
bool pairKind(int16_t kind) {
    return kind == kPayKindSDI || kind == kPayKindSUI;
}

// A pair opened from its employee record may have only special_Ee filled, so the employee's code
// is the fallback. Callers must therefore expect 3 or 4 as well as 1 or 2 for a federal pair.
int16_t companySpecial(const PayItemEdit& e) {
    return e.special != 0 ? e.special : e.special_Ee;
}

BalType emptyMoney() {
    return BalType();
}

// Forces the sign whatever was typed: -25 with negative false gives 25, and 25 with negative true
// gives -25. Empty and zero amounts both come back empty, so a zero does not survive this call.
BalType withSign(const BalType& amount, bool negative) {
    if (amount.IsEmpty() || amount == BalCreate(kBalPositive, 0, 0)) {
        return emptyMoney();
    }
    BalType out = amount.Abs();
    if (negative) {
        out.Negate();
    }
    return out;
}

QObject* windowOf(FormWinType* form) {
    return form ? FormWinGetWindow(form) : nullptr;
}

void warnAt(QObject* window, int16_t group, int16_t index, int16_t object) {
    PayItemWarnAt(window, group, index, object);
}

void enableObj(FormWinType* form, int16_t id, bool on) {
    PayItemEnableObj(form, id, on);
}

void refresh(FormWinType* form, int16_t id) {
    PayItemRefreshObj(form, id);
}

// Gives nullptr both when there is no item list and when the list has no such record; callers test
// just the one result.
const PayItemType* entryOf(int16_t item, EdListConnection* c = nullptr) {
    PayItemsEdList* list = gpPayItemList();
    return list ? list->Entry(item, c) : nullptr;
}

// The special item of the code; a missing one is made again first.
int16_t specialItem(int16_t code) {
    int16_t item = FindSpecialPayItem(code);
    // SetStartupPayItem runs only when the first search fails. The second search can still return
    // 0, which the callers handle through the null entry.
    if (item == 0) {
        SetStartupPayItem();
        item = FindSpecialPayItem(code);
    }
    return item;
}

// Fills the company half of the buffer, which also serves as the only half for items with a single
// record.
void fillCompanyFields(PayItemEdit& e, const PayItemType& r, int16_t item) {
    e.name = r.name;
    e.special = r.special;
    e.liabilityAccount = r.liabilityAccount;
    e.defaultAmount = r.defaultAmount;
    e.limit = r.payLimit;
    e.recNum_Co = item;
}

// Copies what both halves share in the buffer. The paid-by flags and the expense account come from
// whichever record was opened first, so getSecondCompany and getSecondEmployee later correct those
// that belong to their own half.
void fillCommonFields(PayItemEdit& e, const PayItemType& r) {
    e.balance = r.balance;
    e.payItemType = r.payItemType;
    e.expenseAccount = r.expenseAccount;
    e.state = r.state;
    e.locality = r.locality;
    e.taxAuthority = r.taxAuthority;
    e.typeStrId = r.typeStrId;
    e.w2Tracking = r.w2Tracking;
    e.adjustGross = r.adjustGross;
    e.FUTA_credit = r.FUTA_credit;
    e.basedOnQuantity = r.basedOnQuantity;
    e.isLocalTax = r.isLocalTax;
    e.isEmployeeRec = r.isEmployeeRec;
    e.isStateRec = r.isStateRec;
    e.paidByCompany = r.paidByCompany;
    e.paidByEmployee = r.paidByEmployee;
    // The stored record packs the tax check boxes into one number; the buffer keeps them as
    // separate flags.
    e.SetTaxEffectBits(r.taxEffects);
    e.mIsHidden = r.GetIsHidden();
}

// Loads the company half for an item opened from its employee record. A nonzero code names a
// federal special item; code 0 searches by kind and state, with 1 for the company half where
// getSecondEmployee passes 2.
void getSecondCompany(PayItemEdit& e, int16_t code, EdListConnection* c) {
    const int16_t item = code != 0 ? specialItem(code) : FindStatePayItem(e.payItemType, e.state, 1);
    const PayItemType* r = entryOf(item, c);
    if (!r) {
        // With no company record the company counts as not paying, and writeEmployeePart is set so
        // that a save goes to the employee record that was opened.
        e.paidByCompany = false;
        e.writeEmployeePart = true;
        return;
    }
    e.name = r->name;
    e.special = r->special;
    e.liabilityAccount = r->liabilityAccount;
    e.defaultAmount = r->defaultAmount;
    e.limit = r->payLimit;
    // The expense account has to come from the company record: EditToDiskPayItem stores 0 in the
    // employee half of a pair.
    e.expenseAccount = r->expenseAccount;
    if (pairKind(e.payItemType)) {
        e.paidByCompany = r->paidByCompany;
        // Makes PayItemIsDirty compare both halves and PayItemAfterSave write both.
        e.saveBothParts = true;
    }
    e.recNum_Co = item;
}

// Loads the employee half for an item opened from its company record. If there is none, the buffer
// stays on the company half, the employee counts as not paying and the limit starts as annual.
void getSecondEmployee(PayItemEdit& e, int16_t code, EdListConnection* c) {
    const int16_t item = code != 0 ? specialItem(code) : FindStatePayItem(e.payItemType, e.state, 2);
    const PayItemType* r = entryOf(item, c);
    if (!r) {
        e.limitIsAnnual_Ee = true;
        e.paidByEmployee = false;
        return;
    }
    FillEmployeeFields(e, *r);
    if (pairKind(e.payItemType)) {
        e.paidByEmployee = r->paidByEmployee;
        e.saveBothParts = true;
    }
    e.recNum_Ee = item;
    // From here on the employee half is the one written first; PayItemAfterSave switches to the
    // company half afterwards.
    e.writeEmployeePart = true;
    e.isEmployeeRec = true;
}

// The kind a new item gets from its kind code, or -1 when the user must choose it.
int16_t kindOfCode(int16_t code) {
    // Codes 1 to 10 are already kinds and pass through, while 12 is a second way to ask for an
    // hourly item. FillPayItem makes the code from the view when no kind is set: view 5 gives code
    // 4 and so kind 4, view 13 gives 12 and so hourly, view 1 gives 0 and the user is asked.
    if (code >= 1 && code <= 10) {
        return code;
    }
    return code == 12 ? int16_t(kPayKindHourly) : int16_t(-1);
}

// Picks the state a new item starts with: the last nonzero one in the preferences. For a state
// tax, states for which TFPStateFieldNeeds reports no laws are passed over. The result is 0 when
// nothing fits, which ValidatePayItem refuses for state kinds.
int16_t defaultState(int16_t kind) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs) {
        return 0;
    }
    const auto& states = prefs->stateInfo();
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        if (it->state == 0) {
            continue;
        }
        if (kind == kPayKindStateTax) {
            bool needsMisc = false;
            bool hasLaws = false;
            TFPStateFieldNeeds(kind, it->state, &needsMisc, &hasLaws);
            if (!hasLaws) {
                continue;
            }
        }
        return it->state;
    }
    return 0;
}

// Resets the whole buffer for a new item. The window, the quiet flag and the add-on-the-fly flag
// are saved first because they describe how the buffer is being used, not the item, and the
// assignment below would wipe them.
void prepareNewItem(PayItemEdit& e, int16_t kind) {
    QObject* window = e.window;
    const bool quiet = e.isQuiet;
    const bool onTheFly = e.isAddOnTheFly;
    e = PayItemEdit();
    e.window = window;
    e.isQuiet = quiet;
    e.isAddOnTheFly = onTheFly;
    e.payItemType = kind;
    // Equal kinds tell PayItemKindChanged that nothing changed when the window first loads its
    // pop-up.
    e.prevKind = kind;
    e.typeStrId = int16_t(kind + 1);
    e.isNewItem = true;
    e.adjustGross = true;
    e.SetAllTaxFlags(true);
    // Locality 1 stands for "none chosen": ValidatePayItem refuses a local tax with it, and
    // PayItemFieldRefused falls back to it.
    e.locality = 1;
    e.limitIsAnnual_Ee = true;
    e.w2Tracking = PayItemDefaultW2Tracking(kind, 0);
    e.state = defaultState(kind);
}

} // namespace

// ---- The buffer -----------------------------------------------------------------------------------------

int16_t PayItemEditFields::TaxEffectBits() const {
    // The place in this array is the bit number in the stored record, so the order must not change
    // and must match SetTaxEffectBits. With only adjustFWH (bit 0) and adjustFUTA (bit 3) set, the
    // result is 1 + 8 = 9.
    const bool flags[] = {adjustFWH,      adjustSWH,     adjustLWH,     adjustFUTA, adjustMCARE_Ee,
                          adjustMCARE_Co, adjustSSEC_Ee, adjustSSEC_Co, adjustSDI,  adjustSUI};
    int16_t bits = 0;
    for (size_t k = 0; k < std::size(flags); ++k) {
        if (flags[k]) {
            bits = int16_t(bits | (1 << k));
        }
    }
    return bits;
}

void PayItemEditFields::SetTaxEffectBits(int16_t bits) {
    // Same order as in TaxEffectBits. Every flag is assigned, so bits that are off clear flags set
    // earlier: 9 turns on adjustFWH and adjustFUTA and turns off the other eight.
    bool* flags[] = {&adjustFWH,      &adjustSWH,     &adjustLWH,     &adjustFUTA, &adjustMCARE_Ee,
                     &adjustMCARE_Co, &adjustSSEC_Ee, &adjustSSEC_Co, &adjustSDI,  &adjustSUI};
    for (size_t k = 0; k < std::size(flags); ++k) {
        *flags[k] = (bits & (1 << k)) != 0;
    }
}

void PayItemEditFields::SetAllTaxFlags(bool on) {
    // 0x3FF is the ten low bits, one for each flag; an eleventh flag would need a wider mask.
    SetTaxEffectBits(on ? int16_t(0x3FF) : int16_t(0));
}

// The kind is tested along with the code, so a special code on an item of another kind does not
// count.
bool PayItemEditFields::IsFederalPair() const {
    const int16_t code = special != 0 ? special : special_Ee;
    return payItemType == kPayKindFederal && code >= kMedicareCo && code <= kSocSecEe;
}

// Gives the tracking code a new or re-typed item starts with. Among federal items only code 0 and
// withholding get 18; the rest start with 0, and EditToDiskPayItem puts in fixed codes for the
// halves of the federal pairs.
int16_t PayItemDefaultW2Tracking(int16_t kind, int16_t special) {
    switch (kind) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
    case kPayKindAddition:
        return 1;
    case kPayKindFederal:
        return special == 0 || special == kFedWithholding ? int16_t(18) : int16_t(0);
    case kPayKindStateTax:
        return 26;
    case kPayKindSDI:
        return 27;
    case kPayKindSUI:
        return 28;
    case kPayKindLocal:
        return 16;
    default:
        return 0;
    }
}

void SetPayItemKindAsker(PayItemKindAsker asker) {
    kindAsker() = std::move(asker);
}

// Fills the employee half. The annual-limit flag and the SDI limits exist in the buffer only for
// this half; EditToDiskPayItem writes the company half as annual and leaves its SDI limits alone.
void FillEmployeeFields(PayItemEdit& e, const PayItemType& r) {
    e.name_Ee = r.name;
    e.special_Ee = r.special;
    e.limitIsAnnual_Ee = r.limitIsAnnual;
    e.liabilityAccount_Ee = r.liabilityAccount;
    e.defaultAmount_Ee = r.defaultAmount;
    e.limit_Ee = r.payLimit;
    e.sdiLimits_Ee = r.sdiLimit;
}

// First step of an edit: item nonzero loads that record, 0 starts a new item. False means nothing
// can be edited, because the list or record is missing or no valid kind was chosen. It reads one
// record only; the other half of a pair comes from GetSecondPayItem.
bool FillPayItem(PayItemsEdList* list, int16_t view, bool hasPreFill, int16_t item, PayItemEdit& e,
                 EdListConnection* c) {
    if (!list) {
        return false;
    }
    if (item != 0) {
        const PayItemType* r = list->Entry(item, c);
        if (!r) {
            return false;
        }
        // An employee record goes into the employee fields, leaving the company fields for the
        // second half. A quiet edit uses the company fields for either sort of record, and
        // EditToDiskPayItem then keeps isEmployeeRec as it was read.
        const bool employeePart = r->special == kMedicareEe || r->special == kSocSecEe || r->isEmployeeRec;
        if (!employeePart || e.isQuiet) {
            fillCompanyFields(e, *r, item);
        } else {
            FillEmployeeFields(e, *r);
            e.recNum_Ee = item;
        }
        fillCommonFields(e, *r);
        return true;
    }
    int16_t kind = e.payItemType;
    // With a prefilled kind nobody is asked and the buffer's kind is taken as it is.
    if (!hasPreFill) {
        const int16_t code = kind >= 0 ? kind : int16_t(view - 1);
        kind = kindOfCode(code);
        if (kind < 0) {
            kind = kindAsker() ? kindAsker()(code) : int16_t(-1);
        }
    }
    // Tested before prepareNewItem, so a cancelled choice leaves the caller's buffer as it was.
    if (kind < 0 || kind > kPayKindLocal) {
        return false;
    }
    prepareNewItem(e, kind);
    return true;
}

// Runs after FillPayItem, because the kind, state, special codes and isEmployeeRec it reads come
// from there. Items without a second half pass through unchanged.
void GetSecondPayItem(PayItemEdit& e, EdListConnection* c) {
    if (pairKind(e.payItemType)) {
        // A new state pair has no stored records yet, so there is nothing to look up.
        if (e.isNewItem) {
            return;
        }
        if (e.isEmployeeRec) {
            getSecondCompany(e, 0, c);
        } else {
            getSecondEmployee(e, 0, c);
        }
        return;
    }
    if (e.payItemType != kPayKindFederal) {
        return;
    }
    // Each half leads to its partner: 1 and 3 belong together, and so do 2 and 4.
    switch (companySpecial(e)) {
    case kMedicareCo:
        getSecondEmployee(e, kMedicareEe, c);
        break;
    case kSocSecCo:
        getSecondEmployee(e, kSocSecEe, c);
        break;
    case kMedicareEe:
        getSecondCompany(e, kMedicareCo, c);
        break;
    case kSocSecEe:
        getSecondCompany(e, kSocSecCo, c);
        break;
    default:
        break;
    }
}

// ---- Laying the buffer out ------------------------------------------------------------------------------

QString PayItemWindowTitle(const PayItemEdit& e) {
    // A special code decides the title before the kind does. In the table each kind has a title
    // index for an existing item and one for a new item, so kind 2 uses 6 or 15. Index 0 means no
    // heading, and the list's own name then stands alone.
    int16_t t = 0;
    if (const int16_t code = companySpecial(e); code != 0) {
        t = PayStartupTitleIndex(code);
    } else {
        static constexpr std::array<std::pair<int16_t, int16_t>, 11> byKind = {{{0, 0},
                                                                                {10, 19},
                                                                                {6, 15},
                                                                                {7, 16},
                                                                                {9, 18},
                                                                                {8, 17},
                                                                                {0, 0},
                                                                                {11, 20},
                                                                                {12, 21},
                                                                                {13, 22},
                                                                                {14, 23}}};
        if (e.payItemType >= 0 && e.payItemType <= kPayKindLocal) {
            const auto& pair = byKind[size_t(e.payItemType)];
            t = e.isNewItem ? pair.second : pair.first;
        }
    }
    const QString head = t > 0 ? GetIndNSString(kTitles, uint16_t(t)) : QString();
    const QString list = GetIndNSString(kListNames, 1);
    return head.isEmpty() ? list : head + QLatin1Char(' ') + list;
}

namespace {

// The limit must carry the same sign as the amount, so both are changed together.
void signAmounts(PayItemEdit& e, bool negative) {
    e.defaultAmount = withSign(e.defaultAmount, negative);
    e.limit = withSign(e.limit, negative);
}

// Fields that the current layout lacks are skipped, so one call serves all the layouts that show
// an amount or a limit.
void setAmountFormats(FormWinType* form, uint32_t amount, uint32_t limit) {
    for (const auto& [id, format] : {std::pair{payobj::kAmount, amount}, std::pair{payobj::kLimit, limit}}) {
        if (FormMgr* fm = PayItemObjMgr(form, id)) {
            FormMgrSetObjFormat(fm, id, format);
        }
    }
}

// Depends on the tax boxes having consecutive ids; ids that the current layout lacks are ignored
// by the helpers.
void enableTaxBoxes(FormWinType* form, bool on) {
    for (int16_t id = payobj::kFirstTaxBox; id <= payobj::kLastTaxBox; ++id) {
        enableObj(form, id, on);
        refresh(form, id);
    }
}

// Replaces the rate label of wage items with a special code. The text is a common start, string
// 12, plus an ending for the code: salary code 8 adds string 13, hourly code 11 adds string 16.
// The plain salary item and items without a code keep the label of their layout.
void titleWageLabel(FormWinType* form, const PayItemEdit& e) {
    FormMgr* fm = PayItemObjMgr(form, payobj::kEeRateText);
    if (!fm) {
        return;
    }
    QString title;
    if (e.payItemType == kPayKindSalary && e.special != kSalaryItem) {
        title = GetIndNSString(kLabels, 12);
        if (e.special == 8) {
            title += GetIndNSString(kLabels, 13);
        } else if (e.special == 9) {
            title += GetIndNSString(kLabels, 15);
        }
    } else if (e.payItemType == kPayKindHourly && e.special != 0) {
        title = GetIndNSString(kLabels, 12);
        if (e.special == 10) {
            title += GetIndNSString(kLabels, 14);
        } else if (e.special == 11) {
            title += GetIndNSString(kLabels, 16);
        }
    }
    if (!title.isEmpty()) {
        FormMgrSetObjTitle(fm, payobj::kEeRateText, title);
    }
}

// Greys out the halves that do not apply, the first id group by noCompanyTax and the second by
// noEmployeeTax. Ids missing from the layout are skipped, so the one list serves the different
// federal layouts.
void enableFederalParts(FormWinType* form, const PayItemEdit& e) {
    if (e.isNewItem) {
        return;
    }
    for (int16_t id : {29634, 29635, 29636, 29637, 29643, 29644, 29648, 29666, 29667}) {
        enableObj(form, id, !e.noCompanyTax);
    }
    for (int16_t id : {29638, 29639, 29640, 29641, 29649, 29650, 29653}) {
        enableObj(form, id, !e.noEmployeeTax);
    }
}

// The account fields list expense accounts (view 13) and liability accounts (view 8); the employee's
// liability field only for the items that have an employee part.
void setAccountViews(FormWinType* form, const PayItemEdit& e) {
    constexpr int16_t kExpenseAccountsView = 13;
    constexpr int16_t kLiabilityAccountsView = 8;
    const int16_t kind = e.payItemType;
    const int16_t code = e.special != 0 ? e.special : e.special_Ee;
    const bool onePart = kind == kPayKindAddition || kind == kPayKindDeduction || kind == kPayKindCoContrib ||
                         kind == kPayKindStateTax || kind == kPayKindLocal ||
                         (kind == kPayKindFederal && (code == kFedWithholding || code == kFUTA));
    const std::pair<int16_t, int16_t> views[] = {
        {payobj::kExpense, kExpenseAccountsView},
        {payobj::kLiability, kLiabilityAccountsView},
        {payobj::kLiabilityEe, onePart ? int16_t(0) : kLiabilityAccountsView}};
    // Only the choice lists are set here; the account values come from the record or from
    // PrefillPayItemAccount.
    for (const auto& [id, view] : views) {
        if (FormObj* field = PayItemWindowObj(form, id)) {
            field->setDefaultView(view);
        }
    }
}

} // namespace

// The result is nullptr when the window has no sub form holder or the object with that id is of
// another type, so it can be called while the window is still being built.
SubForm* PayItemSubForm(const FormWinType* form) {
    auto* holder = form ? dynamic_cast<FOSubForm*>(FormWinGetObj(form, payobj::kSubForm)) : nullptr;
    return holder ? holder->subForm() : nullptr;
}

// Finds which manager owns an object, since some fields sit in the sub form and others in the
// window. The sub form is tried first and wins if both know the id. The nullptr for an unknown id
// is what lets the helpers below do nothing for fields that a layout lacks.
FormMgr* PayItemObjMgr(const FormWinType* form, int16_t id) {
    if (!form) {
        return nullptr;
    }
    if (SubForm* sub = PayItemSubForm(form);
        sub && sub->hFormMgr() && FormMgrValidObjID(sub->hFormMgr(), id)) {
        return sub->hFormMgr();
    }
    FormMgr* fm = FormWinGetMgr(form);
    return fm && FormMgrValidObjID(fm, id) ? fm : nullptr;
}

FormObj* PayItemWindowObj(const FormWinType* form, int16_t id) {
    FormMgr* fm = PayItemObjMgr(form, id);
    return fm ? FormMgrGetObj(fm, id) : nullptr;
}

void PayItemSelectObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = PayItemObjMgr(form, id)) {
        FormMgrSelectObj(fm, id, 1, kFocusTypeMove);
    }
}

void PayItemShowObj(FormWinType* form, int16_t id, bool show) {
    if (FormMgr* fm = PayItemObjMgr(form, id)) {
        show ? FormMgrShowObj(fm, id) : void(FormMgrHideObj(fm, id));
    }
}

void PayItemEnableObj(FormWinType* form, int16_t id, bool enable) {
    if (FormMgr* fm = PayItemObjMgr(form, id)) {
        enable ? FormMgrEnableObj(fm, id) : void(FormMgrDisableObj(fm, id));
    }
}

void PayItemRefreshObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = PayItemObjMgr(form, id)) {
        FormMgrRefreshObj(fm, id);
    }
}

// Shows a warning as close to the field as it can: through the manager that owns the object, else
// through the form, else as a plain message on the window. Validation can thus warn even when no
// form is open.
void PayItemWarnAt(QObject* window, int16_t group, int16_t index, int16_t object) {
    FormWinType* form = window ? FormWinFromWindow(window) : nullptr;
    if (FormMgr* fm = PayItemObjMgr(form, object)) {
        FormMgrWarnMsg(fm, object, group, index);
    } else if (form) {
        FormWinWarnMsg(form, object, group, index);
    } else {
        WarnMsg(group, index, window);
    }
}

namespace {

// Same rule as companySpecial: the employee's code counts only when the company half has none.
int16_t specialCode(const PayItemEdit& e) {
    return e.special != 0 ? e.special : e.special_Ee;
}

// Both the kind and the code range 8 to 11 must fit. The layout functions test this before their
// switch, since these items would otherwise get the ordinary wage layout.
bool sickOrVacation(const PayItemEdit& e) {
    return (e.payItemType == kPayKindSalary || e.payItemType == kPayKindHourly) && specialCode(e) >= 8 &&
           specialCode(e) <= 11;
}

} // namespace

// Single-record items use field list 29630 and the rest 29629. Among federal items only
// withholding and FUTA are single; the other codes belong to pairs and need the employee fields
// too.
int16_t PayItemFieldList(const PayItemEdit& e) {
    const int16_t kind = e.payItemType;
    const int16_t code = specialCode(e);
    const bool onePart = kind == kPayKindDeduction || kind == kPayKindCoContrib || kind == kPayKindStateTax ||
                         kind == kPayKindLocal ||
                         (kind == kPayKindFederal && (code == kFedWithholding || code == kFUTA));
    return onePart ? 29630 : 29629;
}

// Chooses the sub form that goes inside the window. Salary and hourly items reach the default,
// 29608, unless their code is 8 to 11. A federal item that is neither FUTA nor withholding gets
// the pair layout 29606.
int16_t PayItemSubFormLayout(const PayItemEdit& e) {
    if (sickOrVacation(e)) {
        return 29628;
    }
    switch (e.payItemType) {
    case kPayKindFederal:
        return specialCode(e) == kFUTA ? 29604 : specialCode(e) == kFedWithholding ? 29603 : 29606;
    case kPayKindCommission:
        return 29610;
    case kPayKindAddition:
        return 29612;
    case kPayKindDeduction:
        return 29616;
    case kPayKindCoContrib:
        return 29614;
    case kPayKindStateTax:
        return 29618;
    case kPayKindSDI:
        return 29620;
    case kPayKindSUI:
        return 29624;
    case kPayKindLocal:
        return 29626;
    default:
        return 29608;
    }
}

// Chooses the window that holds the sub form, so it must be kept in step with
// PayItemSubFormLayout: a new sub form layout needs a window large enough for it.
int16_t PayItemWindowLayout(const PayItemEdit& e) {
    constexpr int16_t kLarge = 29600;
    constexpr int16_t kMedium = 29601;
    constexpr int16_t kSmall = 29602;
    if (sickOrVacation(e)) {
        return kSmall;
    }
    switch (e.payItemType) {
    case kPayKindFederal:
        return specialCode(e) == kFedWithholding ? kSmall : kMedium;
    case kPayKindAddition:
    case kPayKindDeduction:
    case kPayKindSDI:
    case kPayKindSUI:
        return kLarge;
    case kPayKindCoContrib:
        return kMedium;
    default:
        return kSmall;
    }
}

int16_t PayItemFirstField(const PayItemEdit& e) {
    // A state pair starts with whether the company pays; a federal pair shows no such choice.
    const bool statePair = e.payItemType == kPayKindSDI || e.payItemType == kPayKindSUI;
    return statePair ? payobj::kCoPartChoice : payobj::kName;
}

// Prepares the fields once the layout is in place. Accounts are prefilled and signs are set first;
// for a new item the results are copied into asRead at the end. The form may be null, in which
// case only the buffers change.
void InitializePayItemSubForm(FormWinType* form, PayItemEdit& e, PayItemEdit* asRead, EdListConnection* c) {
    // The locality can be chosen only while the item is new.
    enableObj(form, payobj::kLocality, e.isNewItem);
    setAccountViews(form, e);
    if (PayItemPreparedSetup().mode == 0) {
        PrefillPayItemAccount(c, e, asRead);
    }
    // The state fields are shown or hidden on each call, because the same window may have shown
    // another kind before.
    const bool state = stateKind(e.payItemType);
    if (form) {
        for (int16_t id : {payobj::kStateLabel, payobj::kState}) {
            PayItemShowObj(form, id, state);
        }
    }
    switch (e.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
        titleWageLabel(form, e);
        break;
    case kPayKindCommission:
    case kPayKindAddition:
    case kPayKindCoContrib:
        // These kinds hold positive amounts, so a sign left by a former deduction is removed
        // before the fields show it.
        signAmounts(e, false);
        setAmountFormats(form, kAmtPercentAllowed | kAmtNegativeAsZero, kAmtNegativeAsZero);
        if (e.payItemType == kPayKindAddition) {
            enableTaxBoxes(form, e.adjustGross);
        }
        break;
    case kPayKindDeduction:
        // Kept negative, typed and shown as a positive amount or rate.
        signAmounts(e, true);
        setAmountFormats(form, kAmtPercentAllowed | kAmtNegate | kAmtAbsolute, kAmtNegate | kAmtAbsolute);
        enableTaxBoxes(form, e.adjustGross);
        break;
    case kPayKindFederal:
        enableFederalParts(form, e);
        break;
    // Reached by the state taxes and the local tax, whose set-up lives with the state and local
    // code.
    default:
        InitializeStateOrLocalSubForm(form, e, c);
        break;
    }
    if (form) {
        FormWinSetTitle(form, PayItemWindowTitle(e));
    }
    // Values the program itself put into a new item become part of the "as read" state. Without
    // this copy an untouched new window would look edited to PayItemIsDirty.
    if (e.isNewItem && asRead) {
        if (e.isAddOnTheFly && e.name.isEmpty()) {
            e.name = PayItemPreparedSetup().name;
        }
        asRead->defaultAmount = e.defaultAmount;
        asRead->defaultAmount_Ee = e.defaultAmount_Ee;
        asRead->limit = e.limit;
        asRead->limit_Ee = e.limit_Ee;
        asRead->isStateRec = e.isStateRec;
    }
}

// Suggests the special expense and liability accounts for the kind. Only accounts that are still 0
// are filled, so a user's choice is kept. Federal items get no suggestion here.
void PrefillPayItemAccount(EdListConnection* c, PayItemEdit& e, PayItemEdit* asRead) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access) {
        return;
    }
    auto expense = [&] {
        if (e.expenseAccount == 0) {
            e.expenseAccount = int16_t(FindSpecialAccnt(*access, 12, false));
        }
    };
    auto liability = [&](int16_t& account) {
        if (account == 0) {
            account = int16_t(FindSpecialAccnt(*access, 11, false));
        }
    };
    switch (e.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
    case kPayKindAddition:
        expense();
        break;
    case kPayKindDeduction:
        liability(e.liabilityAccount);
        break;
    case kPayKindCoContrib:
        expense();
        liability(e.liabilityAccount);
        break;
    // A state tax gets its account only once a state is chosen, and a local tax below only once
    // its locality is above 1.
    case kPayKindStateTax:
        if (e.state != 0) {
            liability(e.liabilityAccount);
        }
        break;
    case kPayKindSDI:
    case kPayKindSUI:
        // Each half of a state pair gets accounts only if that side pays, so the unused half stays
        // empty.
        if (e.state != 0 && e.paidByCompany) {
            expense();
            liability(e.liabilityAccount);
        }
        if (e.state != 0 && e.paidByEmployee) {
            liability(e.liabilityAccount_Ee);
        }
        break;
    case kPayKindLocal:
        if (e.locality > 1) {
            liability(e.liabilityAccount);
        }
        break;
    default:
        break;
    }
    // The fields may already be on screen with the old value, so they are redrawn after the buffer
    // changes.
    if (FormWinType* form = e.window ? FormWinFromWindow(e.window) : nullptr) {
        for (int16_t id : {payobj::kExpense, payobj::kLiability, payobj::kLiabilityEe}) {
            refresh(form, id);
        }
    }
    // Prefilled accounts are not the user's edits, so a new item's comparison buffer takes them
    // over too.
    if (e.isNewItem && asRead) {
        asRead->expenseAccount = e.expenseAccount;
        asRead->liabilityAccount = e.liabilityAccount;
        asRead->liabilityAccount_Ee = e.liabilityAccount_Ee;
    }
}

// ---- Field checks and changes ---------------------------------------------------------------------------

namespace {

// Another item bears the name (for a special item, its own pair does not count).
bool nameTakenElsewhere(const PayItemEdit& e, const QString& text) {
    // Both record numbers of the pair are excluded, so an item may keep its own name or take its
    // partner's here; nameRefused checks the partner's name separately.
    const int16_t other = FindPayItemName(text);
    return other != 0 && other != e.recNum_Co && other != e.recNum_Ee;
}

// Payroll may not post to accounts of these types or with these special codes. An empty or unknown
// account is not refused at this point; validateAccounts reports a missing one at save time.
bool accountRefused(int16_t account) {
    const AccntsEdList* accounts = gpAccntList();
    const Accnt* a =
        accounts && account > 0 ? const_cast<AccntsEdList*>(accounts)->Account(account) : nullptr;
    if (!a) {
        return false;
    }
    return a->type == 1 || a->type == 5 || a->type == 15 || a->special == 4 || a->special == 5;
}

// Decides whether a typed name is turned down while the field is being left. An empty name passes,
// as does one equal to the buffer's, so that the user can move on; ValidatePayItem deals with
// empty names later.
bool nameRefused(FormWinType* form, const PayItemEdit& e, int16_t object, const QString& text) {
    const QString& current = object == payobj::kName ? e.name : e.name_Ee;
    if (text.isEmpty() || text == current) {
        return false;
    }
    // An existing ordinary item may take another item's name here, because that is how a merge is
    // asked for; renameOntoOther handles it at save time. New and special items cannot merge, so
    // they are refused at once.
    if ((e.isNewItem || companySpecial(e) != 0) && nameTakenElsewhere(e, text)) {
        warnAt(windowOf(form), kWarnings, paywarn::kNameTaken, object);
        return true;
    }
    // The two halves are separate records in one list and need different names. A clash with the
    // half being edited would not show in nameTakenElsewhere, which leaves out both records.
    const bool pair = companySpecial(e) == kMedicareCo || companySpecial(e) == kSocSecCo ||
                      companySpecial(e) == kMedicareEe || companySpecial(e) == kSocSecEe ||
                      pairKind(e.payItemType);
    const QString& other = object == payobj::kName ? e.name_Ee : e.name;
    if (pair && EdListNameCompare(text, other, 0) == 0) {
        warnAt(windowOf(form), kWarnings, paywarn::kNameTaken, object);
        return true;
    }
    return false;
}

// Scans the record numbers from 1 up and skips those without an entry. The item being edited is
// counted as well, if its stored record already has the code.
bool anyItemTracks(int16_t code) {
    PayItemsEdList* list = gpPayItemList();
    for (int32_t r = 1; list && r <= list->HighestUsedRecNum(); ++r) {
        if (const PayItemType* p = list->Entry(int16_t(r)); p && p->w2Tracking == code) {
            return true;
        }
    }
    return false;
}

} // namespace

// Checks a typed value against the buffer, which still holds the old one at this point. True means
// the value is refused and the user has been warned.
bool PayItemFieldRefused(FormWinType* form, PayItemEdit& e, int16_t object, int32_t number,
                         const QString& text) {
    switch (object) {
    case payobj::kLocality:
        // Locality 1 may be chosen repeatedly, since it means none. Any other locality can have
        // only one item, and a second choice of it puts the field back to 1.
        if (number != e.locality && number != 1 && FindLocalityPayItem(int16_t(number)) != 0) {
            warnAt(windowOf(form), kWarnings, paywarn::kLocalityTaken, object);
            e.locality = 1;
            refresh(form, object);
            return true;
        }
        return false;
    case payobj::kName:
    case payobj::kNameEe:
        return nameRefused(form, e, object, text);
    case payobj::kLiabilityEe:
    case payobj::kExpense:
    case payobj::kLiability:
        if (accountRefused(int16_t(number))) {
            warnAt(windowOf(form), kWarnings, paywarn::kAccountRefused, object);
            return true;
        }
        return false;
    case payobj::kAmount:
    case payobj::kAmountEe: {
        const BalType& rate = object == payobj::kAmount ? e.defaultAmount : e.defaultAmount_Ee;
        const bool nonZero = !rate.IsEmpty() && rate != BalCreate(kBalPositive, 0, 0);
        // The amount of a stored state item can be changed but not blanked: with 2.5 in the buffer
        // and only spaces typed, the edit is refused. A rate that was empty or zero may stay
        // blank.
        if (!e.isNewItem && e.isStateRec && nonZero && text.trimmed().isEmpty()) {
            warnAt(windowOf(form), kWarnings, paywarn::kRateNeeded, object);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Runs after the new value is in the buffer and brings dependent fields into line with it.
void PayItemFieldChanged(FormWinType* form, PayItemEdit& e, int16_t object, EdListConnection* c) {
    const bool federalPair = companySpecial(e) >= kMedicareCo && companySpecial(e) <= kSocSecEe;
    switch (object) {
    case payobj::kLiabilityEe:
        // The first liability account chosen for a pair is copied to the other half if that half
        // has none and is in use. An account already set there is left alone, so the two can
        // differ.
        if (e.liabilityAccount == 0 && (federalPair || (pairKind(e.payItemType) && e.paidByCompany))) {
            e.liabilityAccount = e.liabilityAccount_Ee;
            refresh(form, payobj::kLiability);
        }
        break;
    case payobj::kLiability:
        if (e.liabilityAccount_Ee == 0 && (federalPair || (pairKind(e.payItemType) && e.paidByEmployee))) {
            e.liabilityAccount_Ee = e.liabilityAccount;
            refresh(form, payobj::kLiabilityEe);
        }
        break;
    case payobj::kAdjustGross:
    case payobj::kAdjustGross2:
        // The single boxes follow the main one: switching it on sets all ten taxes, switching it
        // off clears them, and any earlier selection among them is lost.
        e.SetAllTaxFlags(e.adjustGross);
        enableTaxBoxes(form, e.adjustGross);
        if (e.payItemType == kPayKindAddition) {
            // An addition outside gross has no tracking code; when it comes back into gross it
            // gets 1 again, unless another code is already set.
            if (!e.adjustGross) {
                e.w2Tracking = 0;
            } else if (e.w2Tracking == 0) {
                e.w2Tracking = 1;
            }
            refresh(form, payobj::kW2Tracking);
        }
        break;
    case payobj::kAmount:
    case payobj::kLimit:
        // A deduction shows (and so saves) its amounts negative, the other custom kinds positive.
        if (e.payItemType >= kPayKindCommission && e.payItemType <= kPayKindCoContrib) {
            signAmounts(e, e.payItemType == kPayKindDeduction);
            refresh(form, object);
        }
        break;
    case payobj::kW2Tracking:
        // Just a warning: the chosen code stays in the buffer.
        if (e.w2Tracking == 3 && anyItemTracks(3)) {
            warnAt(windowOf(form), kWarnings, paywarn::kTrackingTaken, object);
        }
        break;
    case payobj::kLocality:
        PayItemLocalityChanged(form, e, c);
        break;
    default:
        break;
    }
}

// Converts a new item's buffer to another kind. What belonged to the old kind is cleared, the
// caller's layOut builds the new fields, and then the fields are filled. The order matters, since
// InitializePayItemSubForm can reach only objects that already exist.
void PayItemKindChanged(FormWinType* form, PayItemEdit& e, PayItemEdit* asRead, EdListConnection* c,
                        const std::function<void()>& layOut) {
    const int16_t kind = e.payItemType;
    // The pop-up showing the kind it had is no change (the window's first load of its value).
    if (kind == e.prevKind) {
        return;
    }
    // Saved now because isStateRec is cleared further down and the name rule still needs the old
    // value.
    const bool wasState = e.isStateRec;
    e.typeStrId = int16_t(kind + 1);
    e.name.clear();
    e.name_Ee.clear();
    // The agency was given for the kind chosen before: another kind's tax is paid elsewhere.
    e.taxAuthority = 0;
    e.w2Tracking = PayItemDefaultW2Tracking(kind, e.special);
    e.noCompanyTax = false;
    e.noEmployeeTax = false;
    if (stateKind(kind)) {
        InitializeStateOrLocalRec(form, e);
    }
    // No locality is chosen yet, so an account left over from the former kind is dropped.
    // PrefillPayItemAccount suggests one once the locality is above 1.
    if (kind == kPayKindLocal && e.locality == 1) {
        e.liabilityAccount = 0;
    }
    if (e.prevKind == kPayKindLocal) {
        e.name.clear();
        e.locality = 1;
    }
    // State and local kinds may have replaced the name the user typed when adding the item on the
    // fly. Going back to a deduction or contribution brings that typed name back.
    if ((kind == kPayKindDeduction || kind == kPayKindCoContrib) && e.isAddOnTheFly && e.name.isEmpty() &&
        (wasState || e.prevKind == kPayKindLocal)) {
        e.name = PayItemPreparedSetup().name;
    }
    // A new kind starts as a single company-side record; flags left from a former pair would make
    // the save write a second one.
    e.isEmployeeRec = false;
    e.writeEmployeePart = false;
    e.isStateRec = false;
    e.saveBothParts = false;
    if (layOut) {
        layOut();
    }
    InitializePayItemSubForm(form, e, asRead, c);
    // Set last, as the tests above and the layout step need the former kind.
    e.prevKind = kind;
}

// ---- Validation -----------------------------------------------------------------------------------------

namespace {

// Checks that each account the kind posts to is filled, warning at the first one missing. Besides
// checking, it can record the state in the company information and ask the user about the FUTA
// credit.
bool validateAccounts(QObject* window, PayItemEdit& e, const PayItemEdit* asRead, bool isNew) {
    const int16_t code = companySpecial(e);
    // Warns and returns false, so it can end an "or" test: the warning appears only when the
    // account is 0.
    auto missing = [&](int16_t index, int16_t object) {
        warnAt(window, kWarnings, index, object);
        return false;
    };
    switch (e.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
    case kPayKindAddition:
        return e.expenseAccount != 0 || missing(paywarn::kNoExpense, payobj::kExpense);
    case kPayKindDeduction:
    case kPayKindLocal:
        return e.liabilityAccount != 0 || missing(paywarn::kNoLiability, payobj::kLiability);
    case kPayKindCoContrib:
        if (e.expenseAccount == 0) {
            return missing(paywarn::kNoAccounts, payobj::kExpense);
        }
        return e.liabilityAccount != 0 || missing(paywarn::kNoAccounts, payobj::kLiability);
    case kPayKindFederal:
        if (code == kFedWithholding) {
            return e.liabilityAccount != 0 || missing(paywarn::kNoLiability, payobj::kLiability);
        }
        // FUTA's paychecks post to both of its accounts, as a company contribution's do.
        if (code == kFUTA || code == kMedicareCo || code == kSocSecCo || code == kMedicareEe ||
            code == kSocSecEe) {
            if (e.expenseAccount == 0) {
                return missing(paywarn::kNoAccounts, payobj::kExpense);
            }
            if (e.liabilityAccount == 0) {
                return missing(paywarn::kNoAccounts, payobj::kLiability);
            }
            // FUTA has no employee half, so the third account is required only for the pairs.
            return code == kFUTA || e.liabilityAccount_Ee != 0 ||
                   missing(paywarn::kNoAccounts, payobj::kLiabilityEe);
        }
        return true;
    case kPayKindStateTax:
        if (e.state == 0) {
            return missing(paywarn::kNoState, payobj::kState);
        }
        if (e.liabilityAccount == 0) {
            return missing(paywarn::kNoLiability, payobj::kLiability);
        }
        // Done only after the state and account tests have passed, so a failed check does not
        // touch the company information.
        StoreStateInCompanyInfo(e.state, true, window);
        return true;
    case kPayKindSDI:
        return ValidateNameAndAccount(window, e) && ValidateAmountInState(window, e, isNew, asRead);
    case kPayKindSUI:
        if (!ValidateNameAndAccount(window, e) || !ValidateAmountInState(window, e, isNew, asRead)) {
            return false;
        }
        // The credit question comes up only for a new item that the company pays. Its answer
        // decides whether the validation goes on.
        return !(isNew && e.paidByCompany) || PayItemAskFutaCredit(e);
    default:
        return true;
    }
}

// The item that holds the name now; 0 when none does or the holder is one of the edited item's own records
// (a pair is opened from either part, and its buffer names both).
int16_t otherHolder(const PayItemEdit& e, int16_t editRecNum, int16_t rec, const QString& name,
                    EdListConnection* c) {
    // An unchanged name ends the search at once, so only a real rename can lead to a merge or a
    // refusal.
    const PayItemType* stored = rec > 0 ? gpPayItemList()->Entry(rec, c) : nullptr;
    if (!stored || name.isEmpty() || EdListNameCompare(stored->name, name, GetSearchMode()) == 0) {
        return 0;
    }
    const int16_t other = FindPayItemName(name);
    return other == editRecNum || other == e.recNum_Co || other == e.recNum_Ee ? int16_t(0) : other;
}

// A rename onto another item: refused, or merged into it (the merge's result).
std::optional<bool> renameOntoOther(PayItemsEdList* list, PayItemEdit& e, int16_t editRecNum, QObject* window,
                                    EdListConnection* c) {
    // Special items do not merge. An empty result means "no clash, go on with the other checks",
    // as opposed to true or false, which settle the validation.
    if (companySpecial(e) != 0) {
        return std::nullopt;
    }
    // The company part (or the item) is named by `name`, a pair's employee part by `name_Ee`.
    const int16_t company = e.recNum_Co != 0            ? e.recNum_Co
                            : editRecNum != e.recNum_Ee ? editRecNum
                                                        : int16_t(0);
    int16_t other = otherHolder(e, editRecNum, company, e.name, c);
    if (other == 0 && e.recNum_Ee != 0) {
        other = otherHolder(e, editRecNum, e.recNum_Ee, e.name_Ee, c);
    }
    const PayItemType* o = other != 0 ? list->Entry(other, c) : nullptr;
    if (!o) {
        return std::nullopt;
    }
    // Merging moves one item's use to the other, so both must be of the same kind. The tests below
    // also rule out tax items, and additions or deductions that treat gross pay differently.
    if (o->payItemType != e.payItemType) {
        warnAt(window, kWarnings, paywarn::kOtherKind, payobj::kName);
        return false;
    }
    if (e.payItemType == kPayKindFederal || e.payItemType == kPayKindLocal || e.isStateRec ||
        stateKind(e.payItemType)) {
        warnAt(window, kWarnings, paywarn::kCannotMergeTax, payobj::kName);
        return false;
    }
    if ((e.payItemType == kPayKindAddition || e.payItemType == kPayKindDeduction) &&
        o->adjustGross != e.adjustGross) {
        warnAt(window, kWarnings, paywarn::kGrossDiffers, payobj::kName);
        return false;
    }
    // The merge asks the user first; its result becomes the result of the whole validation.
    return EdListDoMerge(c, list, 0, editRecNum, other, kMergeQuestion, window);
}

} // namespace

// Runs before any record is written. Cheap tests on the buffer come first, then the accounts, and
// the rename and posted-line checks last, because those can ask questions or read many lines.
bool ValidatePayItem(PayItemsEdList* list, PayItemEdit& e, const PayItemEdit* asRead, int16_t editRecNum,
                     QObject* window, EdListConnection* c) {
    if (!list) {
        return false;
    }
    if (stateKind(e.payItemType) && e.state == 0) {
        warnAt(window, kWarnings, paywarn::kNoState, payobj::kKind);
        return false;
    }
    if (e.payItemType == kPayKindLocal && e.locality <= 1) {
        warnAt(window, kWarnings, paywarn::kNoLocality, payobj::kKind);
        return false;
    }
    const bool isNew = editRecNum <= 0;
    if (isNew && list->HighestUsedRecNum() > kLastRecNum) {
        warnAt(window, kListWarnings, paywarn::kListFull, payobj::kName);
        return false;
    }
    // State pairs are exempt here because this field names only their company half, which may not
    // be in use. ValidateNameAndAccount checks them, called from validateAccounts.
    if (e.name.isEmpty() && !pairKind(e.payItemType)) {
        warnAt(window, kListWarnings, paywarn::kNoName, payobj::kName);
        return false;
    }
    if (isNew && !e.name.isEmpty() && FindPayItemName(e.name) != 0) {
        warnAt(window, kWarnings, paywarn::kNameTaken, payobj::kName);
        return false;
    }
    if (!validateAccounts(window, e, asRead, isNew)) {
        return false;
    }
    if (!isNew) {
        // Once a rename has led to a merge or a refusal, the answer is final and the posted-line
        // check below is skipped.
        if (const std::optional<bool> merged = renameOntoOther(list, e, editRecNum, window, c)) {
            return *merged;
        }
        // Posted lines that follow a changed account may lie in the closed period.
        if (asRead && !PayItemAccountMovesAllowed(c, PayItemChangedAccounts(e, *asRead))) {
            return false;
        }
    }
    return true;
}

// ---- The record of one part -----------------------------------------------------------------------------

void EditToDiskPayItem(PayItemEdit& e, PayItemType& r, bool compareOnly, int16_t* recNum) {
    // Writes one half of the buffer into a record, picked by writeEmployeePart. With compareOnly
    // the values are copied without the clean-up for saving, and the buffer is not altered.
    const int16_t kind = e.payItemType;
    const int16_t code = companySpecial(e);
    const bool federalPair = code >= kMedicareCo && code <= kSocSecEe;
    int16_t expense = e.expenseAccount;
    if (!compareOnly) {
        // These kinds post only to an expense account, so a liability account left from an earlier
        // kind is cleared, in the buffer as well. Kinds that post only to a liability lose the
        // expense account in the record alone.
        if (kind >= kPayKindHourly && kind <= kPayKindAddition) {
            e.liabilityAccount = 0;
        }
        if (kind == kPayKindDeduction || kind == kPayKindStateTax || kind == kPayKindLocal) {
            expense = 0;
        }
    }
    if (e.writeEmployeePart) {
        // In a pair only the company half carries the expense, so the employee record is stored
        // without one.
        if (!compareOnly && (federalPair || pairKind(kind))) {
            expense = 0;
        }
        r.name = e.name_Ee;
        r.isEmployeeRec = true;
        r.special = e.special_Ee;
        r.limitIsAnnual = e.limitIsAnnual_Ee;
        r.liabilityAccount = e.liabilityAccount_Ee;
        r.defaultAmount = e.defaultAmount_Ee;
        r.payLimit = e.limit_Ee;
        r.sdiLimit = e.sdiLimits_Ee;
        // Limits that are not annual are stored negative: an entry of 50 is written as -50, and an
        // empty or zero one as empty.
        if (!compareOnly && pairKind(kind) && !e.limitIsAnnual_Ee) {
            for (BalType& l : r.sdiLimit) {
                l = withSign(l, true);
            }
        }
        // Tells the caller which record this half belongs to; 0 means it has not been stored yet.
        if (recNum) {
            *recNum = e.recNum_Ee;
        }
    } else {
        r.name = e.name;
        // Interactive edits write this branch as the company half. A quiet edit loads employee
        // records into the company fields too, so there the flag must be carried over.
        r.isEmployeeRec = e.isQuiet ? e.isEmployeeRec : false;
        r.special = e.special;
        r.limitIsAnnual = true;
        r.liabilityAccount = e.liabilityAccount;
        r.defaultAmount = e.defaultAmount;
        r.payLimit = e.limit;
        if (recNum) {
            *recNum = e.recNum_Co;
        }
    }
    r.balance = e.balance;
    r.payItemType = kind;
    r.state = e.state;
    r.locality = e.locality;
    r.taxAuthority = e.taxAuthority;
    r.typeStrId = e.typeStrId;
    r.expenseAccount = expense;
    r.w2Tracking = e.w2Tracking;
    // The halves of a pair share one tracking field in the buffer but need different codes on
    // disk, so the fixed code replaces it: an SDI item gets 27 in its employee record and 42 in
    // its company record.
    if (e.writeEmployeePart) {
        if (kind == kPayKindSDI || kind == kPayKindSUI) {
            r.w2Tracking = kind == kPayKindSDI ? 27 : 28;
        } else if (e.special_Ee == kMedicareEe || e.special_Ee == kSocSecEe) {
            r.w2Tracking = e.special_Ee == kMedicareEe ? 20 : 19;
        }
    } else if (kind == kPayKindSDI || kind == kPayKindSUI) {
        r.w2Tracking = kind == kPayKindSDI ? 42 : 43;
    } else if (e.special == kMedicareCo || e.special == kSocSecCo) {
        r.w2Tracking = e.special == kMedicareCo ? 41 : 40;
    }
    r.adjustGross = e.adjustGross;
    r.FUTA_credit = e.FUTA_credit;
    r.basedOnQuantity = e.basedOnQuantity;
    r.isLocalTax = e.isLocalTax;
    r.isStateRec = e.isStateRec;
    r.paidByCompany = e.paidByCompany;
    r.paidByEmployee = e.paidByEmployee;
    // When the item does not change gross, the single flags mean nothing and are stored as 0,
    // whatever the buffer holds.
    r.taxEffects = e.adjustGross ? e.TaxEffectBits() : int16_t(0);
    r.SetIsHidden(e.mIsHidden);
}

// Compares the records the two buffers would produce, not the buffers themselves, so differences
// that would not reach the disk do not count. Copies are used because the second half is compared
// by flipping writeEmployeePart.
bool PayItemIsDirty(const PayItemEdit& current, const PayItemEdit& asRead) {
    PayItemEdit a = current;
    PayItemEdit b = asRead;
    // The kind and its string id are levelled, so merely choosing another kind does not count as
    // an edit; the remaining fields decide.
    b.payItemType = a.payItemType;
    b.typeStrId = a.typeStrId;
    auto differ = [&] {
        PayItemType ra;
        PayItemType rb;
        EditToDiskPayItem(a, ra, true);
        EditToDiskPayItem(b, rb, true);
        return !(ra == rb);
    };
    if (a.mIsHidden != b.mIsHidden || differ()) {
        return true;
    }
    const int16_t code = current.special;
    if ((code >= kMedicareCo && code <= kSocSecEe) || current.saveBothParts) {
        // Both copies are switched to the other half, so a change made only there is found as
        // well.
        a.writeEmployeePart = !a.writeEmployeePart;
        b.writeEmployeePart = !b.writeEmployeePart;
        return differ();
    }
    return false;
}

// ---- After a save ---------------------------------------------------------------------------------------

std::vector<PayAccountMove> PayItemChangedAccounts(const PayItemEdit& cur, const PayItemEdit& old) {
    // Lists the account changes that posted lines must follow. Changing item 4's liability account
    // from 12 to 15 gives the move {12, 15, 4}; an unchanged account gives none. ValidatePayItem
    // uses the list to ask for permission, PayItemAfterSave to carry it out.
    std::vector<PayAccountMove> moves;
    const int16_t item = cur.recNum_Co;
    // Posted lines never move to no account: an item's paychecks keep the account they post to.
    auto add = [&](int16_t from, int16_t to, int16_t of) {
        if (from != to && to != 0) {
            moves.push_back({from, to, of});
        }
    };
    const int16_t code = companySpecial(cur);
    switch (cur.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
    case kPayKindAddition:
        add(old.expenseAccount, cur.expenseAccount, item);
        break;
    case kPayKindDeduction:
    case kPayKindStateTax:
    case kPayKindLocal:
        add(old.liabilityAccount, cur.liabilityAccount, item);
        break;
    case kPayKindCoContrib:
        add(old.expenseAccount, cur.expenseAccount, item);
        add(old.liabilityAccount, cur.liabilityAccount, item);
        break;
    case kPayKindFederal:
        if (code == kFedWithholding) {
            add(old.liabilityAccount, cur.liabilityAccount, item);
        } else if (code == kFUTA || code == kMedicareCo || code == kSocSecCo || code == kMedicareEe ||
                   code == kSocSecEe) {
            add(old.expenseAccount, cur.expenseAccount, item);
            add(old.liabilityAccount, cur.liabilityAccount, item);
            if (code != kFUTA) {
                // The employee half's lines carry that half's own item number, so the move must
                // name recNum_Ee.
                add(old.liabilityAccount_Ee, cur.liabilityAccount_Ee, cur.recNum_Ee);
            }
        }
        break;
    case kPayKindSDI:
    case kPayKindSUI:
        // A half that nobody pays is left out, even if its account fields differ.
        if (cur.paidByCompany) {
            add(old.expenseAccount, cur.expenseAccount, item);
            add(old.liabilityAccount, cur.liabilityAccount, item);
        }
        if (cur.paidByEmployee) {
            add(old.liabilityAccount_Ee, cur.liabilityAccount_Ee, cur.recNum_Ee);
        }
        break;
    default:
        break;
    }
    return moves;
}

namespace {

// Finds the lines posted to an account, for one pay item or, with item 0, for the whole account.
// All the numbers are gathered before returning, so callers can change the very account this
// search goes by without disturbing the cursor.
std::vector<uint32_t> linesOf(store::TFCoreDataAccess& access, int16_t account, int16_t item) {
    std::vector<uint32_t> numbers;
    store::Context* context = access.managedObjectContext();
    store::ObjectPtr accountObject =
        context ? RecNumToObject(QStringLiteral("accounts"), *context, account) : nullptr;
    if (!accountObject) {
        return numbers;
    }
    DatabaseDBKeyWithRecNum cursor(access, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::fmt(QStringLiteral("accntMO == %@"), accountObject);
    if (item != 0) {
        cursor.predicates << store::Predicate::format(QStringLiteral("payItem == %d"), {int(item)})
                          << store::Predicate::format(QStringLiteral("hasPayItem != NO"));
    }
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    return numbers;
}

// Moves the lines of the changed accounts in one store transaction on the connection.
bool moveAccounts(EdListConnection* c, const std::vector<PayAccountMove>& moves) {
    // The total only sizes the progress display. It counts all the lines of each old account, not
    // just the item's, so it can exceed the lines moved: two moves away from an account with 30
    // lines give 60. A total of 0 means there is nothing to move.
    int64_t total = 0;
    for (const PayAccountMove& m : moves) {
        total += m.from != 0 ? CountOfAccounts(c, m.from) : 0;
    }
    if (total == 0) {
        return true;
    }
    // The count is 64 bits wide and the progress range 32, so it is capped.
    WorkingScope working(true, int32_t(std::min<int64_t>(total, INT32_MAX)), 1,
                         AppServices::localizedString(QStringLiteral("WS_TFPREPLACEPOSTACCNT")));
    bool ok = true;
    for (const PayAccountMove& m : moves) {
        if (m.from != 0) {
            // After the first failure the remaining moves are not attempted.
            ok = ok && ChangeAccountForPayItem(c, m.from, m.to, m.item);
        }
    }
    return ok;
}

// Whether the part's paychecks post to its expense account, to its liability account.
std::pair<bool, bool> partPosts(const PayItemType& r) {
    switch (r.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
    case kPayKindAddition:
        return {true, false};
    case kPayKindCoContrib:
        return {true, true};
    case kPayKindFederal:
        // The company halves and FUTA are an expense as well as a debt; withholding and the
        // employee halves post only to the liability.
        return {r.special == kMedicareCo || r.special == kSocSecCo || r.special == kFUTA, true};
    case kPayKindSDI:
    case kPayKindSUI:
        return {!r.isEmployeeRec, true};
    default:
        return {false, true};
    }
}

} // namespace

// Says which of the item's accounts a paycheck line belongs to. The line's own major or minor mark
// decides first. Without a mark, an item that posts to just one account gives that one; a company
// contribution posts to both, so its unmarked line is ambiguous and gives 0.
int16_t PayItemAccountOfRole(const PayItemType& r, const Target& line) {
    const auto [expense, liability] = partPosts(r);
    if (line.majorPayItem || line.minorPayItem) {
        return line.majorPayItem ? r.expenseAccount : r.liabilityAccount;
    }
    if (expense == liability) {
        return 0;
    }
    return expense ? r.expenseAccount : r.liabilityAccount;
}

namespace {

// The part's paycheck lines left with no account (by a build that moved them to none) get the
// account of their role again; the lines given back, by account.
bool restoreLinesWithoutAccount(EdListConnection* c, int16_t item, std::map<int16_t, int>& restored) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    const PayItemType* r = item > 0 && gpPayItemList() ? gpPayItemList()->Entry(item, c) : nullptr;
    // A missing record is no failure: an item with only one half simply has nothing to give back
    // for the other.
    if (!access || !r) {
        return true;
    }
    DatabaseDBKeyWithRecNum cursor(*access, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("accntMO == nil"))
                      << store::Predicate::format(QStringLiteral("payItem == %d"), {int(item)})
                      << store::Predicate::format(QStringLiteral("hasPayItem != NO"))
                      << store::Predicate::format(QStringLiteral("view == %d"), {int(kPaycheckView)});
    // The numbers are collected first because the repair fills in the empty account that the
    // search looks for.
    std::vector<uint32_t> numbers;
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    const PayItemType part = *r;
    return ForEachLoadedLine(*access, numbers, false, [&](const LoadedLines& loaded, uint32_t recNum) {
        TargChange change(*access, recNum);
        const int16_t to = PayItemAccountOfRole(part, change.before);
        // Checked again on the loaded line. Returning true passes over a line that no longer fits
        // or whose role is unclear, without failing the whole repair.
        if (change.before.accnt != 0 || change.before.payItem != item || to == 0) {
            return true;
        }
        change.after.accnt = to;
        // The line had no account before, so nothing is rippled out; ChangeAccountForPayItem has
        // to do both steps.
        RippleTarg(*access, change.after, true);
        ++restored[to];
        return loaded.save(*access, change);
    });
}

// Says which lines were given their account back.
void sayRestored(const PayItemEdit& e, const std::map<int16_t, int>& restored) {
    // Builds one message line per account, with the number of lines, the item's name and the
    // account. The employee's name stands in when the company half has none, and nothing is shown
    // if no line was restored.
    QStringList said;
    EdListType* accounts = gpAccntList();
    for (const auto& [account, count] : restored) {
        said << GetIndNSString(kWarnings, kLinesRestored)
                    .arg(count)
                    .arg(e.name.isEmpty() ? e.name_Ee : e.name,
                         accounts ? EdListItemToNSString(accounts, account) : QString::number(account));
    }
    if (!said.isEmpty()) {
        WarnMsg(said.join(QLatin1Char('\n')));
    }
}

} // namespace

// Looks for the earliest date among the lines that would move and asks for permission for that day
// alone: if lines of 3 March and 10 May would move, 3 March is checked. With no lines to move, the
// change is allowed without asking.
bool PayItemAccountMovesAllowed(EdListConnection* c, const std::vector<PayAccountMove>& moves) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access) {
        return true;
    }
    std::optional<DateType> earliest;
    for (const PayAccountMove& m : moves) {
        // A move away from no account has no lines to look up.
        for (uint32_t recNum : m.from != 0 ? linesOf(*access, m.from, m.item) : std::vector<uint32_t>{}) {
            Target line;
            if (TargetForRecNum(*access, recNum, line, true) && (!earliest || line.date < *earliest)) {
                earliest = line.date;
            }
        }
    }
    if (!earliest) {
        return true;
    }
    const QDate date = DateToQDate(*earliest);
    return PasswordTransAvailable(6, 0, date, date);
}

// Counts the lines of all items on the account, because item 0 leaves out the pay item filter.
int64_t CountOfAccounts(EdListConnection* c, int16_t account) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    return access && account != 0 ? int64_t(linesOf(*access, account, 0).size()) : 0;
}

// Moves one item's lines from one account to another. A target of 0 is reported as success with
// nothing moved, so posted lines keep the account they have.
bool ChangeAccountForPayItem(EdListConnection* c, int16_t from, int16_t to, int16_t item) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access) {
        return false;
    }
    if (to == 0) {
        return true;
    }
    // The lines are loaded ahead a few hundred at a time: no store round trip per line.
    return ForEachLoadedLine(*access, linesOf(*access, from, item), false,
                             [&](const LoadedLines& loaded, uint32_t recNum) {
                                 TargChange change(*access, recNum);
                                 // The loaded line must still have the account and item it was
                                 // found by; otherwise it is passed over and left as it is.
                                 if (change.before.accnt != from || change.before.payItem != item) {
                                     return true;
                                 }
                                 // Order matters: the line is rippled out while it still names the
                                 // old account, and rippled in after it names the new one.
                                 // Changing the account first would take the amount off the wrong
                                 // one.
                                 RippleTarg(*access, change.after, false);
                                 change.after.accnt = to;
                                 RippleTarg(*access, change.after, true);
                                 Percent(1);
                                 return loaded.save(*access, change);
                             });
}

// Finishes a save that has already written one half: stores the record number, saves the other
// half, moves the posted lines and repairs lines without an account. Quiet edits skip all of this.
bool PayItemAfterSave(PayItemsEdList* list, int16_t view, PayItemEdit& e, const PayItemEdit* asRead,
                      int16_t saved, bool isNew, EdListConnection* c) {
    if (!list || e.isQuiet) {
        return true;
    }
    // Saving the other half goes through EdListSave and can come back into this function. The flag
    // ends that inner call at once; otherwise the halves would keep saving each other.
    if (e.savingSecondPart) {
        e.savingSecondPart = false;
        return true;
    }
    (e.writeEmployeePart ? e.recNum_Ee : e.recNum_Co) = saved;
    const int16_t code = e.special;
    // A state item's part that nobody pays and that was never written stays unwritten: it would be a new
    // item without name or accounts.
    const bool otherIsEmployee = !e.writeEmployeePart;
    // For example, an SDI item paid only by the employee, with recNum_Co still 0, writes no
    // company record. Once that record exists it is saved even if the company stops paying, so
    // that the change reaches it.
    const bool otherUnpaidAndNew =
        pairKind(e.payItemType) &&
        (otherIsEmployee ? !e.paidByEmployee && e.recNum_Ee == 0 : !e.paidByCompany && e.recNum_Co == 0);
    if (((code >= kMedicareCo && code <= kSocSecEe) || e.saveBothParts) && !otherUnpaidAndNew) {
        EdListView* v = list->View(view);
        if (!v) {
            return false;
        }
        e.savingSecondPart = true;
        e.writeEmployeePart = !e.writeEmployeePart;
        // The view's edit number is borrowed to point the save at the other half's record, or at 0
        // to create one, and is put back whether or not the save works.
        const int16_t keep = v->editRecNum;
        v->editRecNum = e.writeEmployeePart ? e.recNum_Ee : e.recNum_Co;
        const int16_t second = EdListSave(c, list, view, &e, nullptr, false);
        v->editRecNum = keep;
        // Cleared here too, in case the inner save ended before it reached the test at the top.
        e.savingSecondPart = false;
        if (second <= 0) {
            return false;
        }
        (e.writeEmployeePart ? e.recNum_Ee : e.recNum_Co) = second;
    }
    // A new item has no posted lines, and without asRead there is nothing to compare. The
    // accountsReplaced flag keeps a repeated call from moving the same lines twice; it is used up
    // here.
    if (isNew || e.accountsReplaced || !asRead) {
        e.accountsReplaced = false;
        return true;
    }
    // Done after both halves are stored, because both record numbers are needed to name the lines
    // of each half.
    const std::vector<PayAccountMove> moves = PayItemChangedAccounts(e, *asRead);
    if (!moves.empty()) {
        e.accountsReplaced = true;
        if (!moveAccounts(c, moves)) {
            return false;
        }
    }
    std::map<int16_t, int> restored;
    // The employee half is searched only when its number differs, so one record is not searched
    // twice.
    if (!restoreLinesWithoutAccount(c, e.recNum_Co, restored) ||
        (e.recNum_Ee != e.recNum_Co && !restoreLinesWithoutAccount(c, e.recNum_Ee, restored))) {
        return false;
    }
    sayRestored(e, restored);
    return true;
}
