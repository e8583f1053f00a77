/*
 * Matches the state or local payroll item in an edit buffer to the tax table, and handles the
 * choices, save tests and set-up that depend on the match. InitializeStateOrLocalRec is the
 * centre: it asks CheckTaxTable which company and employee taxes exist and records the answer as
 * flags in the buffer, and for a new item it also sets who pays and clears the names and accounts
 * of unpaid parts. The prefill functions then refill what was cleared, and
 * EnableStateOrLocalFields reads the flags, so both must run after it. Two values outlive a call:
 * the installed FUTA question, and the prepared set-up, which TFPMaybeAddNewItem passes on through
 * the list and empties once SetUpItem returns.
 */
#include "payroll/editors/PayItemStateLocal.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListWrite.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ListTextLimits.h"

#include <initializer_list>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kTaxWarnings = 2500;
constexpr int16_t kListWarnings = 2000;
constexpr int16_t kLabels = 10100;
constexpr int16_t kFUTA = 6;
constexpr int kRefusedSave = 52;
constexpr int16_t kNameChars = listlimits::kPayItemName;

// Built on first use and empty until SetPayFutaCreditAsker fills it, so callers must test it
// before calling it.
PayFutaCreditAsker& futaAsker() {
    static PayFutaCreditAsker asker;
    return asker;
}

// The tax table numbers its kinds differently from payroll items, so the item kind has to be
// translated before each table query that takes a kind. 0 stands for a kind that has no table
// taxes here.
int32_t tableKindOf(int16_t kind) {
    switch (kind) {
    case kPayKindStateTax:
        return 3;
    case kPayKindSDI:
        return 1;
    case kPayKindSUI:
        return 2;
    case kPayKindLocal:
        return 4;
    default:
        return 0;
    }
}

// A range test, so it relies on the three state kinds keeping consecutive numbers, with state tax
// lowest and SUI highest.
bool stateKind(int16_t kind) {
    return kind >= kPayKindStateTax && kind <= kPayKindSUI;
}

void warnAt(QObject* window, int16_t group, int16_t index, int16_t object) {
    PayItemWarnAt(window, group, index, object);
}

QObject* windowOf(FormWinType* form) {
    return form ? FormWinGetWindow(form) : nullptr;
}

void refresh(FormWinType* form, int16_t id) {
    PayItemRefreshObj(form, id);
}

void disableWhen(FormWinType* form, std::initializer_list<int16_t> ids, bool disable) {
    for (int16_t id : ids) {
        PayItemEnableObj(form, id, !disable);
    }
}

// One flag drives both objects in opposite directions, so the text and the field are not both
// shown at once.
void showInstead(FormWinType* form, int16_t text, int16_t field, bool showText) {
    PayItemShowObj(form, text, showText);
    PayItemShowObj(form, field, !showText);
}

// An empty amount and a zero amount are different values, but both count as "not given" throughout
// these functions.
bool isZero(const BalType& b) {
    return b.IsEmpty() || b == BalCreate(kBalPositive, 0, 0);
}

// The sign comes from the flag alone, because the magnitude is taken first: with `negative` set,
// both 5 and -5 give -5. Running it again on its own result therefore changes nothing. A missing
// amount becomes zero money or stays empty, as `zeroMoney` says.
BalType signedOrEmpty(const BalType& b, bool negative, bool zeroMoney) {
    if (isZero(b)) {
        return zeroMoney ? BalCreate(kBalPositive, 0, 0) : BalType();
    }
    BalType out = b.Abs();
    if (negative) {
        out.Negate();
    }
    return out;
}

// An unemployment item's wage limits, those of the table's taxes of the state in the parts the item
// pays (the ones its paychecks use), in place of a limit not given (a new item takes them always); the
// employee's kept negative.
void takeTableLimits(PayItemEdit& e, bool always) {
    if (e.payItemType != kPayKindSUI || e.state == 0) {
        return;
    }
    for (const bool employee : {false, true}) {
        BalType& limit = employee ? e.limit_Ee : e.limit;
        BalType found;
        // The table is asked just for a part that is paid and whose limit may be replaced. If it
        // has no limit, or a zero one, the limit already in the buffer stays.
        if (!(employee ? e.paidByEmployee : e.paidByCompany) || (!always && !isZero(limit)) ||
            !GetPayItemLimitFromTable(e.payItemType, e.state, employee, &found) || isZero(found)) {
            continue;
        }
        limit = signedOrEmpty(found, employee, false);
    }
}

// A table's tax name as an item's name: whole when it fits, else cut after its last whole word that
// does (a word is never cut short).
QString itemNameOf(const QString& name) {
    const QString t = name.trimmed();
    if (t.size() <= kNameChars) {
        return t;
    }
    // The search starts at the position just past the limit, so a word that ends exactly there is
    // kept. Were the limit 10, "Disability Fund" has its space at position 10 and would give
    // "Disability". A name with no space in reach is cut at the limit itself.
    const qsizetype space = t.lastIndexOf(QLatin1Char(' '), kNameChars);
    return space > 0 ? t.left(space).trimmed() : t.left(kNameChars);
}

// The state's tax names of the kind's table kind: the last company and the last employee tax.
std::pair<QString, QString> tableNames(int16_t kind, int16_t state) {
    std::pair<QString, QString> names;
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table || state == 0) {
        return names;
    }
    const int32_t type = tableKindOf(kind);
    const auto jurisdiction = CTaxTable::JurisdictionOfState(state);
    const int32_t n = table->GetTaxCount(type, jurisdiction);
    for (int32_t i = 0; i < n; ++i) {
        TaxBase::TaxInfo info;
        if (!table->GetTaxInfo(type, jurisdiction, i, &info)) {
            continue;
        }
        (info.payer == 2 ? names.second : names.first) = itemNameOf(QString::fromLatin1(info.name));
    }
    return names;
}

} // namespace

// An index of -1 means that side has no tax. Two counted taxes, the first with payer 2 and the
// second with another payer, give count 2, employeeIndex 0 and companyIndex 1. With no tax table
// the count stays 0 and both indexes -1, which callers treat like a state without taxes.
PayTaxMatch CheckTaxTable(int16_t kind, int16_t state, int16_t locality) {
    PayTaxMatch m;
    // Unemployment rates are entered on the item, not taken from the table. This is set before the
    // first early return, so it holds even when no table is found.
    if (kind == kPayKindSUI) {
        m.companyRateFixed = false;
        m.employeeRateFixed = false;
    }
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table) {
        return m;
    }
    if (kind == kPayKindLocal) {
        TaxBase::TaxInfo info;
        // Localities 0 and 1 both mean none; from 2 on the number is the tax law itself, so it is
        // looked up directly without a jurisdiction.
        if (locality <= 1 || !table->GetTaxInfoOfLaw(locality, &info)) {
            return m;
        }
        (info.payer == 2 ? m.employeeIndex : m.companyIndex) = 0;
        // The index 0 set for a local tax marks that the side has one; it is not a position in the
        // table.
        m.count = 1;
        return m;
    }
    if (!stateKind(kind) || state == 0) {
        return m;
    }
    const int32_t type = tableKindOf(kind);
    const auto jurisdiction = CTaxTable::JurisdictionOfState(state);
    const int32_t n = table->GetTaxCount(type, jurisdiction);
    for (int32_t i = 0; i < n; ++i) {
        TaxBase::TaxInfo info;
        // A law without the low flag bit is not counted. The loop position still moves on, so a
        // stored index is the position among all the state's taxes of this kind, not among the
        // counted ones.
        if (!table->GetTaxInfo(type, jurisdiction, i, &info) || (info.lawFlag & 1) == 0) {
            continue;
        }
        ++m.count;
        const bool employee = info.payer == 2;
        (employee ? m.employeeIndex : m.companyIndex) = i;
        // One law that needs a rate is enough to open the rate field of its side; later laws do
        // not set the flag back.
        if (table->NeedsTaxRate(info.law)) {
            (employee ? m.employeeRateFixed : m.companyRateFixed) = false;
        }
    }
    return m;
}

std::vector<std::pair<int32_t, QString>> BuildLocalityPickList() {
    std::vector<std::pair<int32_t, QString>> out;
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table) {
        return out;
    }
    // Value 1 is the "none" choice that the other functions test with `locality <= 1`. It is added
    // only when there is a table; without one the list is empty.
    out.emplace_back(1, GetIndNSString(kLabels, 18));
    // Local taxes are filed under jurisdictions, so numbers 1 to 100 are all tried. The value
    // stored with each name is the law number, which CheckTaxTable and PayLocalityName later look
    // up.
    for (int32_t j = 1; j <= 100; ++j) {
        const int32_t n = table->GetTaxCount(4, j);
        for (int32_t i = 0; i < n; ++i) {
            TaxBase::TaxInfo info;
            if (table->GetTaxInfo(4, j, i, &info)) {
                out.emplace_back(int32_t(info.law), QString::fromLatin1(info.name));
            }
        }
    }
    return out;
}

QString PayLocalityName(int16_t locality) {
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    TaxBase::TaxInfo info;
    if (!table || locality <= 1 || !table->GetTaxInfoOfLaw(locality, &info)) {
        return QString();
    }
    return QString::fromLatin1(info.name);
}

// ---- Matching the buffer to the table -------------------------------------------------------------------

void InitializeStateOrLocalRec(FormWinType* form, PayItemEdit& e) {
    const int16_t kind = e.payItemType;
    const bool local = kind == kPayKindLocal;
    if (!local && !stateKind(kind)) {
        return;
    }
    // A new item may not take a state or locality that already has an item. The choice is dropped
    // before the table is asked, so the steps below treat it as no choice made.
    if (e.isNewItem) {
        if (local && e.locality > 1 && FindLocalityPayItem(e.locality) != 0) {
            e.locality = 1;
        } else if (stateKind(kind) && e.state != 0 && FindStatePayItem(kind, e.state, 3) != 0) {
            e.state = 0;
        }
    }
    // With nothing chosen, both sides are marked as having no tax, which makes
    // EnableStateOrLocalFields disable the fields that depend on them.
    if ((stateKind(kind) && e.state == 0) || (local && e.locality <= 1)) {
        e.noCompanyTax = true;
        e.noEmployeeTax = true;
    } else {
        const PayTaxMatch m = CheckTaxTable(kind, e.state, e.locality);
        e.noCompanyTax = m.companyIndex < 0;
        e.noEmployeeTax = m.employeeIndex < 0;
        e.companyRateFromTable = m.companyRateFixed;
        e.employeeRateFromTable = m.employeeRateFixed;
        // On a new item the payers follow the table. An existing item keeps its own payers even
        // when the table now says otherwise.
        if (e.isNewItem) {
            e.paidByCompany = !e.noCompanyTax;
            e.paidByEmployee = !e.noEmployeeTax;
        }
        // A choice without any tax goes back to none, and the field is refreshed because the user
        // may have just picked it.
        if (e.noCompanyTax && e.noEmployeeTax && e.isNewItem) {
            if (local) {
                e.locality = 1;
                refresh(form, payobj::kLocality);
            } else {
                e.state = 0;
                refresh(form, payobj::kState);
            }
        }
    }
    // What follows replaces or clears limits, names and accounts, which would destroy the saved
    // values of an existing item.
    if (!e.isNewItem) {
        return;
    }
    // This must come after the payers are set, since parts that are not paid are skipped. Limits
    // already in the buffer are replaced because they may belong to a state chosen earlier.
    takeTableLimits(e, true);
    if (kind == kPayKindStateTax && e.state == 0) {
        e.name.clear();
        e.liabilityAccount = 0;
        return;
    }
    // For state kinds, `name` and `liabilityAccount` go with the company part and the `_Ee` fields
    // with the employee part. A local item keeps its single name and liability account in the
    // plain fields although they hang on the employee part, hence the two tests on `local`. A
    // state tax paid by the employee alone also loses its plain name here; PrefillStatePayItemName
    // puts it back.
    if (!e.paidByCompany) {
        e.expenseAccount = 0;
        if (!local) {
            e.name.clear();
            e.liabilityAccount = 0;
        }
    }
    if (!e.paidByEmployee) {
        if (local) {
            e.name.clear();
            e.liabilityAccount = 0;
        } else {
            e.name_Ee.clear();
            e.liabilityAccount_Ee = 0;
        }
    }
}

void PrefillStatePayItemName(FormWinType* form, PayItemEdit& e, int mode) {
    if (e.state == 0 || !CTaxTable::GetTaxTable(nullptr)) {
        return;
    }
    const auto [companyName, employeeName] = tableNames(e.payItemType, e.state);
    const QString& prepared = PayItemPreparedSetup().name;
    const bool usePrepared = e.isAddOnTheFly && !prepared.isEmpty();
    if (e.paidByCompany || e.payItemType == kPayKindStateTax) {
        if (mode == 1 || e.name.isEmpty()) {
            // When both sides pay, the prepared name goes to the employee part below, and the
            // company part takes its name from the table.
            if (usePrepared && !e.paidByEmployee) {
                e.name = prepared;
            } else {
                e.name = e.payItemType == kPayKindStateTax ? employeeName : companyName;
            }
            refresh(form, payobj::kName);
        }
        // A state tax has a single name, held in `name` although the employee pays it, so the
        // employee name is left alone.
        if (e.payItemType == kPayKindStateTax) {
            return;
        }
    }
    if (e.paidByEmployee && (mode == 1 || e.name_Ee.isEmpty())) {
        e.name_Ee = usePrepared ? prepared : employeeName;
        refresh(form, payobj::kNameEe);
    }
}

void PrefillLocalPayItemName(FormWinType* form, PayItemEdit& e) {
    if (e.locality < 2) {
        return;
    }
    const QString& prepared = PayItemPreparedSetup().name;
    // Unlike the state names, this replaces any name already in the buffer. A table name is cut at
    // the limit, even within a word.
    e.name = e.isAddOnTheFly && !prepared.isEmpty() ? prepared : PayLocalityName(e.locality).left(kNameChars);
    refresh(form, payobj::kName);
}

namespace {

// A state item added from another form takes the prepared name.
void applyPreparedName(PayItemEdit& e) {
    const QString& prepared = PayItemPreparedSetup().name;
    if (!e.isAddOnTheFly || e.state == 0 || prepared.isEmpty()) {
        return;
    }
    // Runs after the table names are filled in, so the prepared name wins. When both sides pay an
    // SDI or SUI item, nothing changes here, because PrefillStatePayItemName has already given the
    // prepared name to the employee part.
    if (e.payItemType == kPayKindStateTax) {
        e.name = prepared;
    } else if (e.paidByCompany && !e.paidByEmployee) {
        e.name = prepared;
    } else if (e.paidByEmployee && !e.paidByCompany) {
        e.name_Ee = prepared;
    }
}

// Object ids that are enabled or disabled together for the company part; the next list does the
// same for the employee part. A field added to either part of the form has to be added here to
// follow the table.
constexpr std::initializer_list<int16_t> kCompanyFields = {29634, 29635, 29636, 29666, 29637,
                                                           29647, 29667, 29643, 29644, 29648};
constexpr std::initializer_list<int16_t> kEmployeeFields = {29638, 29639, 29640, 29641,
                                                            29649, 29650, 29653, 29652};

} // namespace

void EnableStateOrLocalFields(FormWinType* form, const PayItemEdit& e) {
    const bool both = e.noCompanyTax && e.noEmployeeTax;
    switch (e.payItemType) {
    case kPayKindStateTax:
    case kPayKindLocal:
        disableWhen(form, {29634, 29635, 29684, 29685, 29637, 29667}, e.noEmployeeTax);
        // These two objects are blocked just for a new item, so an existing item can still use
        // them after the table has lost its tax.
        disableWhen(form, {29680, 29681}, e.isNewItem && e.noEmployeeTax);
        break;
    case kPayKindSUI:
        disableWhen(form, {29684, 29685}, both);
        disableWhen(form, {29680, 29681}, both && e.isNewItem);
        disableWhen(form, kCompanyFields, e.noCompanyTax);
        disableWhen(form, kEmployeeFields, e.noEmployeeTax);
        break;
    case kPayKindSDI: {
        disableWhen(form, {29684, 29685}, both);
        disableWhen(form, {29680, 29681}, both && e.isNewItem);
        // A rate fixed by the table is shown as text in place of the entry field, and so is the
        // rate of a side without a tax. SUI needs no such swap, since CheckTaxTable does not
        // report its rates as fixed.
        showInstead(form, payobj::kCoRateText, payobj::kAmount, e.companyRateFromTable || e.noCompanyTax);
        disableWhen(form, kCompanyFields, e.noCompanyTax);
        disableWhen(form, {payobj::kCoRateText}, e.noCompanyTax);
        showInstead(form, payobj::kEeRateText, payobj::kAmountEe, e.employeeRateFromTable || e.noEmployeeTax);
        disableWhen(form, kEmployeeFields, e.noEmployeeTax);
        disableWhen(form, {payobj::kEeRateText}, e.noEmployeeTax);
        break;
    }
    default:
        break;
    }
}

void InitializeStateOrLocalSubForm(FormWinType* form, PayItemEdit& e, EdListConnection* c) {
    const PaySetupPrepared& prepared = PayItemPreparedSetup();
    if (e.payItemType == kPayKindLocal) {
        // Modes 1 and 2 come from an employee's local tax field. The locality is then already
        // decided, so its pop-up is locked, and the mode selects the W-2 tracking: 16 for the
        // first field, 17 for the second.
        if (prepared.mode == 1 || prepared.mode == 2) {
            e.locality = prepared.locality;
            disableWhen(form, {payobj::kLocality}, true);
            PrefillLocalPayItemName(form, e);
            PrefillPayItemAccount(c, e, nullptr);
            e.w2Tracking = prepared.mode == 1 ? 16 : 17;
        } else {
            EnableStateOrLocalFields(form, e);
        }
        InitializeStateOrLocalRec(form, e);
        EnableStateOrLocalFields(form, e);
        return;
    }
    if (!stateKind(e.payItemType)) {
        return;
    }
    e.defaultAmount = signedOrEmpty(e.defaultAmount, false, true);
    // Here only missing limits are taken from the table, so a limit saved with the item survives.
    // For a new item InitializeStateOrLocalRec takes them again without that condition.
    takeTableLimits(e, false);
    e.limit = signedOrEmpty(e.limit, false, false);
    // The employee's rate and limit are kept negative whatever sign they came with: 0.5 becomes
    // -0.5. The guard leaves a missing rate exactly as it was, empty or zero.
    if (!isZero(e.defaultAmount_Ee)) {
        e.defaultAmount_Ee = signedOrEmpty(e.defaultAmount_Ee, true, false);
    }
    e.limit_Ee = signedOrEmpty(e.limit_Ee, true, false);
    // The rates are percentages; the employee's rate and limit, kept negative, are typed and shown
    // without their sign.
    for (const auto& [id, format] : {std::pair{payobj::kAmount, uint32_t(kAmtPercent | kAmtNegativeAsZero)},
                                     {payobj::kAmountEe, uint32_t(kAmtPercent | kAmtNegate | kAmtAbsolute)},
                                     {payobj::kLimitEe, uint32_t(kAmtNegate | kAmtAbsolute)}}) {
        // Not every layout has each of these objects; one without a form manager is passed over.
        if (FormMgr* fm = PayItemObjMgr(form, id)) {
            FormMgrSetObjFormat(fm, id, format);
        }
    }
    InitializeStateOrLocalRec(form, e);
    if (prepared.mode == 3) {
        PrefillPayItemAccount(c, e, nullptr);
    }
    if (e.isNewItem) {
        e.isStateRec = true;
        PrefillStatePayItemName(form, e, 1);
    } else if (e.payItemType != kPayKindStateTax) {
        // An existing item gets names only where they are empty, so names the user gave are kept.
        PrefillStatePayItemName(form, e, 2);
        // A paid part without a liability account borrows the other part's. With 12 for the
        // company and 0 for the employee, both end up with 12; if both are 0, both stay 0 and
        // ValidateNameAndAccount stops the save.
        if (e.paidByEmployee && e.liabilityAccount_Ee == 0) {
            e.liabilityAccount_Ee = e.liabilityAccount;
        }
        if (e.paidByCompany && e.liabilityAccount == 0) {
            e.liabilityAccount = e.liabilityAccount_Ee;
        }
    }
    if (e.payItemType == kPayKindSDI && form && FormWinValidObjID(form, payobj::kEeRateText)) {
        FormWinSetObjTitle(form, payobj::kEeRateText, GetIndNSString(kLabels, 17));
    }
    EnableStateOrLocalFields(form, e);
}

// ---- Choosing a state or a locality ---------------------------------------------------------------------

bool PayItemStateRefused(FormWinType* form, PayItemEdit& e, int16_t s) {
    if (s == 0 || !stateKind(e.payItemType)) {
        return false;
    }
    int16_t group = 0;
    int16_t index = 0;
    // A missing tax table also gives count 0, so every state is then refused with a no-tax
    // warning. The table is tested before the duplicate, so a state that fails both tests gets
    // this warning.
    if (CheckTaxTable(e.payItemType, s, 0).count == 0) {
        group = kTaxWarnings;
        switch (e.payItemType) {
        case kPayKindSDI:
            index = s == 49 ? 541 : s == 38 ? 540 : 538;
            break;
        case kPayKindSUI:
            index = 539;
            break;
        default:
            index = 515;
            break;
        }
    } else if (FindStatePayItem(e.payItemType, s, 3) != 0) {
        group = kWarnings;
        index = paywarn::kStateHasItem;
    } else {
        return false;
    }
    // The buffer is emptied before the warning and the refresh, so the refused state is not in it
    // while either runs.
    e.state = 0;
    warnAt(windowOf(form), group, index, payobj::kState);
    refresh(form, payobj::kState);
    return true;
}

void PayItemStateChanged(FormWinType* form, PayItemEdit& e, EdListConnection* c) {
    if (!stateKind(e.payItemType)) {
        return;
    }
    // The order matters: this call clears what belonged to the former state, the prefills fill the
    // gaps, the prepared name replaces the table's, and the enabling reads the flags set here.
    InitializeStateOrLocalRec(form, e);
    if (e.isNewItem) {
        PrefillStatePayItemName(form, e, 1);
        PrefillPayItemAccount(c, e, nullptr);
    }
    applyPreparedName(e);
    EnableStateOrLocalFields(form, e);
}

void PayItemLocalityChanged(FormWinType* form, PayItemEdit& e, EdListConnection* c) {
    // If this puts a duplicate or untaxed locality back to 1, the name step below sees a value
    // under 2 and does nothing.
    InitializeStateOrLocalRec(form, e);
    PrefillLocalPayItemName(form, e);
    EnableStateOrLocalFields(form, e);
    PrefillPayItemAccount(c, e, nullptr);
}

// ---- The company's payroll states -----------------------------------------------------------------------

bool StoreStateInCompanyInfo(int16_t state, bool notify, QObject* window) {
    Prefs* prefs = PrefGetPref();
    // Having nothing to store counts as success; so does a state already in the list, which is
    // accepted without a message or a write.
    if (!prefs || state == 0) {
        return true;
    }
    auto& states = prefs->stateInfo();
    for (const StateInfoType& s : states) {
        if (s.state == state) {
            return true;
        }
    }
    bool entered = false;
    // A slot with state 0 is free, and the first one is used: a list of 12, 0, 0 becomes 12, 7, 0
    // when 7 is stored. The slot is reset first so that no leftover values pass to the new state.
    for (StateInfoType& s : states) {
        if (s.state == 0) {
            s = StateInfoType();
            s.state = state;
            prefs->setNumStateInfo(int16_t(prefs->numStateInfo() + 1));
            entered = true;
            break;
        }
    }
    // The count is raised by one for each entry, so it is held to the number of slots in case it
    // was already too high.
    if (prefs->numStateInfo() > Prefs::kStateInfoCount) {
        prefs->setNumStateInfo(int16_t(Prefs::kStateInfoCount));
    }
    if (!entered) {
        if (notify) {
            WarnMsg(GetIndNSString(kWarnings, paywarn::kStatesFull).arg(Prefs::kStateInfoCount), window);
        }
        return false;
    }
    // Written at once, and only when a slot was really filled.
    PrefsWriteAll(0);
    if (notify) {
        WarnMsg(kWarnings, paywarn::kStateEntered, window);
    }
    return true;
}

// ---- Save tests -----------------------------------------------------------------------------------------

bool ValidateNameAndAccount(QObject* window, PayItemEdit& e) {
    // The tests stop at the first failure and pass the object concerned to the warning, so the
    // user deals with one problem at a time.
    if (e.state == 0) {
        warnAt(window, kWarnings, paywarn::kNoState, payobj::kState);
        return false;
    }
    // An item nobody pays would be calculated on no paycheck, and its parts lose their meaning.
    if (!e.paidByCompany && !e.paidByEmployee) {
        warnAt(window, kWarnings, paywarn::kNobodyPays, payobj::kCoPartChoice);
        return false;
    }
    if (e.paidByCompany) {
        if (e.name.isEmpty()) {
            warnAt(window, kListWarnings, paywarn::kNoName, payobj::kName);
            return false;
        }
        // The company part needs both accounts; if both are missing, the warning points to the
        // expense account. The employee part below needs just a liability account.
        if (e.expenseAccount == 0 || e.liabilityAccount == 0) {
            warnAt(window, kWarnings, paywarn::kNoAccounts,
                   e.expenseAccount == 0 ? payobj::kExpense : payobj::kLiability);
            return false;
        }
    }
    if (e.paidByEmployee) {
        if (e.name_Ee.isEmpty()) {
            warnAt(window, kListWarnings, paywarn::kNoName, payobj::kNameEe);
            return false;
        }
        if (e.liabilityAccount_Ee == 0) {
            warnAt(window, kWarnings, paywarn::kNoLiability, payobj::kLiabilityEe);
            return false;
        }
    }
    return true;
}

bool ValidateAmountInState(QObject* window, PayItemEdit& e, bool isNew, const PayItemEdit* asRead) {
    // Zero rates are refused on a new unemployment item alone; an existing one can be saved with a
    // zero rate.
    if (isNew && e.payItemType == kPayKindSUI) {
        if (e.paidByCompany && isZero(e.defaultAmount)) {
            warnAt(window, kWarnings, paywarn::kNoCompanyRate, payobj::kAmount);
            return false;
        }
        if (e.paidByEmployee && isZero(e.defaultAmount_Ee)) {
            warnAt(window, kWarnings, paywarn::kNoEmployeeRate, payobj::kAmountEe);
            return false;
        }
    }
    // An employee part on its own is marked to be written as such, and with a company part both
    // are marked. For a company part alone neither flag is changed here.
    if (e.paidByEmployee) {
        if (e.paidByCompany) {
            e.saveBothParts = true;
        } else {
            e.writeEmployeePart = true;
        }
    }
    // When a saved item gains or loses a part, both parts are marked even if one side pays now. An
    // item read with both payers and now paid by the company alone is not caught by the test
    // above, but is caught here.
    if (!isNew && asRead &&
        (asRead->paidByCompany != e.paidByCompany || asRead->paidByEmployee != e.paidByEmployee)) {
        e.saveBothParts = true;
    }
    // The result is not used: a full list of states shows its warning but does not stop the save.
    StoreStateInCompanyInfo(e.state, true, window);
    return true;
}

// ---- The FUTA credit ------------------------------------------------------------------------------------

void SetPayFutaCreditAsker(PayFutaCreditAsker asker) {
    futaAsker() = std::move(asker);
}

bool PayItemAskFutaCredit(PayItemEdit& e) {
    int16_t futa = FindSpecialPayItem(kFUTA);
    // The FUTA item is created on demand, with the other special items, and then looked up again,
    // because SetStartupPayItem does not return its number.
    if (futa == 0) {
        SetStartupPayItem();
        futa = FindSpecialPayItem(kFUTA);
    }
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* f = list ? list->Entry(futa) : nullptr;
    if (!f) {
        WarnMsg(kWarnings, paywarn::kNoAccounts);
        return false;
    }
    // There is nothing to ask when the credit is already taken or no question is installed; the
    // save then goes on.
    if (f->FUTA_credit || !futaAsker()) {
        return true;
    }
    return futaAsker()(e) != kRefusedSave;
}

bool RewriteFUTA(EdListConnection* c, bool credit) {
    PayItemsEdList* list = gpPayItemList();
    const int16_t futa = FindSpecialPayItem(kFUTA);
    const PayItemType* f = list ? list->Entry(futa, c) : nullptr;
    if (!f) {
        return false;
    }
    // The list entry is read-only, so a copy is changed and written back with all its other values
    // intact. Unlike PayItemAskFutaCredit, this does not create a missing FUTA item but answers
    // false.
    PayItemType changed = *f;
    changed.FUTA_credit = credit;
    return EdListWriteElement(c, list, 0, futa, changed) > 0;
}

// ---- The prepared set-up --------------------------------------------------------------------------------

PaySetupPrepared& PayItemPreparedSetup() {
    // One set-up shared by the whole program. Callers get a reference to it, so a change made
    // through it is seen by every later reader until TFPayEdListInit runs.
    static PaySetupPrepared prepared;
    return prepared;
}

void TFPayEdListInit() {
    // The state and locality may keep their old values, since mode 0 makes the layout code ignore
    // them.
    PayItemPreparedSetup().mode = 0;
    PayItemPreparedSetup().name.clear();
}

void PayItemPrepareSetup(int32_t value) {
    // The high half is the mode and the low half the state or locality: 196620 is 3 × 65536 + 12,
    // so mode 3 and state 12. The low part must not be negative when packed, or it would borrow
    // from the mode. The name is not carried and keeps its value.
    PaySetupPrepared& p = PayItemPreparedSetup();
    p.mode = int(value >> 16);
    const auto v = int16_t(value & 0xFFFF);
    if (p.mode == 3) {
        p.state = v;
    } else if (p.mode == 1 || p.mode == 2) {
        p.locality = v;
    }
}

// ---- Adding from an employee's tax field -----------------------------------------------------------------

namespace {

constexpr int16_t kSecondLocalField = 29210;
constexpr int16_t kListsGroup = 12100;
constexpr int16_t kKindShortNames = 10060;
constexpr int16_t kPayItemListNames = 10090;

// The existing item of the field's state or locality (0 none).
int16_t existingItem(int16_t kind, int16_t value) {
    switch (kind) {
    case kPayKindLocal:
        return FindLocalityPayItem(value);
    case kPayKindStateTax:
        return FindStatePayItem(kind, value, 3);
    case kPayKindSDI:
    case kPayKindSUI:
        // For these kinds the employee's part is preferred, as the request comes from an
        // employee's field; the second lookup runs just when the first finds nothing.
        if (const int16_t employeePart = FindStatePayItem(kind, value, 2)) {
            return employeePart;
        }
        return FindStatePayItem(kind, value, 3);
    default:
        return 0;
    }
}

} // namespace

int16_t TFPMaybeAddNewItem(int16_t fieldId, bool ask, int16_t kind, int16_t value, const QString& title,
                           QObject* window) {
    if (kind < kPayKindStateTax || kind > kPayKindLocal) {
        return 0;
    }
    // An existing item is returned before `ask` is considered, so a caller that passes false gets
    // a plain lookup with no dialog.
    if (const int16_t found = existingItem(kind, value)) {
        return found;
    }
    if (!ask) {
        return 0;
    }
    const bool local = kind == kPayKindLocal;
    const int mode = local ? (fieldId == kSecondLocalField ? 2 : 1) : 3;
    // The kind names follow the order of the kinds from string 14 on: 14 for a state tax, 15 for
    // SDI and 16 for SUI. A local tax is described by its title alone.
    const QString description =
        local ? title
              : title + QStringLiteral(" - ") +
                    GetIndNSString(kKindShortNames, uint16_t(14 + kind - kPayKindStateTax));
    const QString listName = GetIndNSString(kPayItemListNames, 1);
    TFStandardNoteAlert alert(GetIndNSString(kListsGroup, 25).arg(listName),
                              description + GetIndNSString(kListsGroup, 15) + listName +
                                  GetIndNSString(kListsGroup, 16));
    alert.SetOKButtonString(GetIndNSString(kListsGroup, 14));
    alert.SetCancelButtonString(GetIndNSString(kListsGroup, 13));
    alert.SetSheetParent(window);
    if (alert.DoDialog() != 1) {
        return 0;
    }
    PayItemsEdList* list = gpPayItemList();
    if (!list) {
        return 0;
    }
    const auto view = int16_t(kind + 1);
    // This must come before SetUpItem, whose editor reads the prepared values. The packing is the
    // one PayItemPrepareSetup undoes: the second local field with locality 40 gives 2 × 65536 + 40
    // = 131112.
    EdListPrepareForInlineadd(list, view, intptr_t(mode) * 65536 + value);
    const int16_t made = list->SetUpItem(QString(), window, view, 0);
    // The prepared set-up serves this one item.
    TFPayEdListInit();
    // Zero or a negative result means no item was made; callers see 0 for both.
    return made > 0 ? made : int16_t(0);
}
