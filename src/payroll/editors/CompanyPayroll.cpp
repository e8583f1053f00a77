#include "payroll/editors/CompanyPayroll.h"

#include "core/base/CarbonResourceMgr.h"
#include "entries/NameKinds.h"
#include "forms/PickList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "objects/AddressParser.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/PayItemList.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/PayrollDefaults.h"
#include "records/SpecialAccounts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

namespace {

constexpr int16_t kStatePicks = 1650;
constexpr int16_t kNames = 10060;
constexpr int16_t kHourlyWageName = 17;
constexpr int16_t kOvertimeName = 18;
constexpr int16_t kSalarySpecial = 7;
// The chart's special accounts of payroll.
constexpr uint8_t kPayrollLiabilities = 11, kPayrollExpenses = 12;
// The tax table's law types of a state's own taxes: disability, unemployment, withholding.
constexpr std::array<int32_t, 3> kStateLawTypes = {1, 2, 3};

// One record of a buffer (its company or its employee part) written as a new entry; its record number.
int16_t writePart(EdListConnection* c, PayItemEdit e, bool employeePart) {
    e.writeEmployeePart = employeePart;
    PayItemType r;
    EditToDiskPayItem(e, r, false);
    return int16_t(EdListWriteElement(c, gpPayItemList(), 0, 0, r));
}

int16_t hourlyItem(EdListConnection* c, int16_t nameIndex) {
    PayItemEdit e;
    e.isQuiet = true;
    e.name = GetIndNSString(kNames, uint16_t(nameIndex));
    e.payItemType = kPayKindHourly;
    e.typeStrId = int16_t(kPayKindHourly + 1);
    e.w2Tracking = 1;
    e.expenseAccount = PayStartupAccount(kSalarySpecial, false, c);
    return writePart(c, e, false);
}

// The state's item of the kind as the item editor would set it up from the table; 0 when the table has
// no tax of the kind for the state. Answers false when a write failed.
bool stateItem(EdListConnection* c, int16_t kind, int16_t state, int16_t& made) {
    PayItemEdit e;
    e.isQuiet = true;
    e.isNewItem = true;
    e.payItemType = kind;
    e.typeStrId = int16_t(kind + 1);
    e.state = state;
    e.isStateRec = true;
    e.locality = 1;
    e.limitIsAnnual_Ee = true;
    InitializeStateOrLocalRec(nullptr, e);
    if (e.state == 0 || (!e.paidByCompany && !e.paidByEmployee))
        return true;
    PrefillStatePayItemName(nullptr, e, 1);
    // The accounts the item editor gives a new state item, from the chart (the remembered startup
    // accounts are forgotten each time the company opens).
    PrefillPayItemAccount(c, e, nullptr);
    bool seen = false;
    if (kind == kPayKindStateTax) {
        e.w2Tracking = GetW2Tracking(kind, 0, 0, false, false, false, seen);
        made = writePart(c, e, false);
        return made > 0;
    }
    if (e.paidByCompany) {
        made = writePart(c, e, false);
        if (made <= 0)
            return false;
    }
    if (e.paidByEmployee) {
        const int16_t employee = writePart(c, e, true);
        if (employee <= 0)
            return false;
        if (made == 0)
            made = employee;
    }
    return true;
}

bool makeStateItems(EdListConnection* c, int16_t state, StatePayItems& items) {
    const std::array<std::pair<int16_t, int16_t*>, 3> kinds = {{{kPayKindStateTax, &items.withholding},
                                                                {kPayKindSDI, &items.disability},
                                                                {kPayKindSUI, &items.unemployment}}};
    for (const auto& [kind, out] : kinds) {
        if (const int16_t existing = FindStatePayItem(kind, state, 3)) {
            *out = existing;
            continue;
        }
        if (!stateItem(c, kind, state, *out))
            return false;
    }
    return true;
}

// A state item's part the company pays (withholding is the employee's) is an expense too.
bool needsExpense(const PayItemType& e) {
    return !e.isEmployeeRec && e.payItemType != kPayKindStateTax && e.paidByCompany;
}

// A part missing an account it needs, or holding an expense the employee's withholding would be
// charged to the company on.
bool lacksAccount(const PayItemType& e) {
    return e.liabilityAccount == 0 || (needsExpense(e) ? e.expenseAccount == 0 : e.expenseAccount != 0);
}

// The items of the kind and state whose accounts are not those their part needs (made without one
// before the accounts were looked up in the chart, or written so by an older build).

std::vector<int16_t> itemsLackingAccounts(int16_t kind, int16_t state) {
    std::vector<int16_t> out;
    PayItemsEdList* list = gpPayItemList();
    for (int32_t rec = 1; list && rec <= list->HighestUsedRecNum(); ++rec)
        if (const PayItemType* e = list->Entry(int16_t(rec));
            e && !e->deleted && e->payItemType == kind && e->state == state && lacksAccount(*e))
            out.push_back(int16_t(rec));
    return out;
}

// The items given the company's payroll accounts they miss; false when a write failed.
bool mendAccounts(EdListConnection* c, const std::vector<int16_t>& items) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access)
        return false;
    const auto expense = int16_t(FindSpecialAccnt(*access, kPayrollExpenses, false));
    const auto liability = int16_t(FindSpecialAccnt(*access, kPayrollLiabilities, false));
    for (const int16_t rec : items) {
        const PayItemType* e = gpPayItemList()->Entry(rec, c);
        if (!e)
            return false;
        PayItemType r = *e;
        if (r.liabilityAccount == 0)
            r.liabilityAccount = liability;
        if (!needsExpense(r))
            r.expenseAccount = 0;
        else if (r.expenseAccount == 0)
            r.expenseAccount = expense;
        if (EdListWriteElement(c, gpPayItemList(), 0, rec, r) <= 0)
            return false;
    }
    return true;
}

bool makeItems(EdListConnection* c, int16_t state, StatePayItems& items) {
    // The plain hourly items only with the first hourly item the company has.
    if (FindHourlyPayItem(1) == 0 &&
        (hourlyItem(c, kHourlyWageName) <= 0 || hourlyItem(c, kOvertimeName) <= 0))
        return false;
    return state == 0 || makeStateItems(c, state, items);
}

// Runs `make` in one store transaction on a new connection; false (nothing kept) when the store refused.
template <class Make>
bool inTransaction(Make make) {
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store && gpPayItemList() ? store->newEditConnection() : nullptr;
    if (!c)
        return false;
    c->beginTransaction();
    const bool made = make(c.get());
    if (!c->endTransaction(made) || !made) {
        qWarning() << "CompanyPayroll: the payroll items could not be stored";
        return false;
    }
    return true;
}

} // namespace

QString PayrollStatePostalCode(int16_t state) {
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks))
        for (const PickListItem& item : states->items())
            if (item.itemID == state)
                return item.itemText;
    return QString::number(state);
}

int16_t PayrollStateOfPostalCode(const QString& postal) {
    const QString wanted = postal.trimmed().toUpper();
    if (wanted.isEmpty())
        return 0;
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks))
        for (const PickListItem& item : states->items())
            if (item.itemText.compare(wanted, Qt::CaseInsensitive) == 0)
                return int16_t(item.itemID);
    return 0;
}

int16_t CompanyPayrollState(const Prefs& prefs) {
    std::array<std::string, objects::kAddrBlockLines> texts;
    std::array<const char*, objects::kAddrBlockLines> lines{};
    for (size_t k = 0; k < texts.size(); ++k) {
        texts[k] = prefs.addrLine(int(k)).toStdString();
        lines[k] = texts[k].c_str();
    }
    objects::AddressBlockParser parser(lines.data());
    objects::AddressDetailType detail;
    parser.Parse(detail, true);
    return PayrollStateOfPostalCode(QString::fromUtf8(detail.state));
}

bool SetUpCompanyPayroll() {
    Prefs* prefs = PrefGetPref();
    if (!prefs || !EdListCurrentStore() || !gpPayItemList() || !SetStartupPayItem())
        return false;
    const int16_t state = CompanyPayrollState(*prefs);
    StatePayItems items;
    if (!inTransaction([&](EdListConnection* c) { return makeItems(c, state, items); }))
        return false;
    if (state == 0)
        return true;
    StoreStateInCompanyInfo(state, false);
    TFPEmpType& defaults = prefs->empTemplate();
    defaults.stateSWH = items.withholding ? state : int16_t(0);
    defaults.payItemSWH = items.withholding;
    defaults.stateSUI = items.unemployment ? state : int16_t(0);
    defaults.payItemSUI = items.unemployment;
    defaults.stateSDI = items.disability ? state : int16_t(0);
    defaults.payItemSDI = items.disability;
    return PrefsWriteAll(0);
}

bool SetUpStatePayItem(int16_t kind, int16_t state, int16_t& item) {
    item = state > 0 ? FindStatePayItem(kind, state, 3) : int16_t(0);
    if (state <= 0 || (item == 0 && !TaxTableKnowsState(state)))
        return true;
    if (item != 0) {
        // An item made without its accounts gets them.
        const std::vector<int16_t> lacking = itemsLackingAccounts(kind, state);
        if (!lacking.empty() && !inTransaction([&](EdListConnection* c) { return mendAccounts(c, lacking); }))
            return false;
    } else if (!SetStartupPayItem() ||
               !inTransaction([&](EdListConnection* c) { return stateItem(c, kind, state, item); })) {
        item = 0;
        return false;
    }
    if (item != 0)
        StoreStateInCompanyInfo(state, false);
    return true;
}

bool TaxTableKnowsState(int16_t state) {
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table)
        return true;
    const auto jurisdiction = CTaxTable::JurisdictionOfState(state);
    return state > 0 && std::any_of(kStateLawTypes.begin(), kStateLawTypes.end(),
                                    [&](int32_t type) { return table->GetTaxCount(type, jurisdiction) > 0; });
}

std::vector<int16_t> PayrollStatesWithoutLaw(const TFPEmpType& r) {
    std::vector<int16_t> out;
    for (const int16_t state : {r.stateSWH, r.stateSUI, r.stateSDI}) {
        const bool companyHasItems = FindStatePayItem(kPayKindStateTax, state, 3) ||
                                     FindStatePayItem(kPayKindSDI, state, 3) ||
                                     FindStatePayItem(kPayKindSUI, state, 3);
        if (state > 0 && !companyHasItems && !TaxTableKnowsState(state) &&
            std::find(out.begin(), out.end(), state) == out.end())
            out.push_back(state);
    }
    return out;
}

QString PayrollNoLawText(int16_t state, const QStringList& names) {
    const QString postal = PayrollStatePostalCode(state);
    return QCoreApplication::translate("CompanyPayroll",
                                       "The tax table has no law for %1, so no %1 tax is figured on the "
                                       "paychecks of %2. If %1 taxes these wages, make its payroll items in "
                                       "Lists > Payroll Item List.")
        .arg(postal, names.join(QStringLiteral(", ")));
}

std::vector<int16_t> PayrollStatesNotEntered(const TFPEmpType& r) {
    std::vector<int16_t> out;
    const Prefs* prefs = PrefGetPref();
    if (!prefs)
        return out;
    const auto& entered = prefs->stateInfo();
    for (const int16_t state : {r.stateSWH, r.stateSUI, r.stateSDI}) {
        const bool hasItems = FindStatePayItem(kPayKindStateTax, state, 3) ||
                              FindStatePayItem(kPayKindSDI, state, 3) ||
                              FindStatePayItem(kPayKindSUI, state, 3);
        const bool isEntered = std::any_of(entered.begin(), entered.end(),
                                           [state](const StateInfoType& s) { return s.state == state; });
        if (state > 0 && hasItems && !isEntered && std::find(out.begin(), out.end(), state) == out.end())
            out.push_back(state);
    }
    return out;
}

QString PayrollStatesFullText(int16_t state, const QStringList& names) {
    return QCoreApplication::translate(
               "CompanyPayroll", "Payroll can be kept for at most %1 states, so %2 was not added to the "
                                 "company's payroll states. Its taxes are still figured on the paychecks "
                                 "of %3.")
        .arg(QString::number(Prefs::kStateInfoCount), PayrollStatePostalCode(state),
             names.join(QStringLiteral(", ")));
}

bool PayrollGiveStateItems(TFPEmpType& r) {
    // Each tax of the state the record names for it: withholding where the employee lives, disability
    // and unemployment where the record says he is subject to them.
    const std::array<std::tuple<int16_t, int16_t, int16_t*>, 3> wanted = {
        {{kPayKindStateTax, r.stateSWH, &r.payItemSWH},
         {kPayKindSDI, r.stateSDI, &r.payItemSDI},
         {kPayKindSUI, r.stateSUI, &r.payItemSUI}}};
    for (const auto& [kind, state, field] : wanted) {
        int16_t item = 0;
        if (!SetUpStatePayItem(kind, state, item))
            return false;
        // An item the record already names is kept.
        if (state > 0 && *field == 0)
            *field = item;
    }
    return true;
}

void PayrollInstallEmployeeStates() {
    entries::EmpSettingsServices services = entries::GetEmpSettingsServices();
    services.prepareStates = [](TFPEmpType& r, const QString& name) {
        if (!PayrollGiveStateItems(r))
            return QCoreApplication::translate("CompanyPayroll",
                                               "The payroll items of the employee's state could not be "
                                               "stored. The employee is saved without them.");
        QStringList said;
        for (const int16_t state : PayrollStatesWithoutLaw(r))
            said << PayrollNoLawText(state, {name});
        for (const int16_t state : PayrollStatesNotEntered(r))
            said << PayrollStatesFullText(state, {name});
        return said.join(QLatin1Char('\n'));
    };
    entries::SetEmpSettingsServices(std::move(services));
}
