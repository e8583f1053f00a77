/*
 * Finds which payroll tax items still lack an agency and which states lack a company unemployment
 * rate, then stores the answers. The employees' records give the tax items and states in use, and
 * those are checked against the payroll item list in memory. The resulting needs and the answers
 * to them are matched by position, so both must keep the same order until they are given back.
 * Storing works on records read anew through its own edit connection, not on the list's entries.
 */
#include "payroll/paychecks/PayTaxSetup.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayEmployees.h"
#include "payroll/paychecks/PayrollEmployee.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

// The numbers FindSpecialPayItem is asked for; none is 0, so 0 can fill an unused place in the
// table of federal taxes.
constexpr int16_t kMedicareCompany = 1, kSocSecCompany = 2, kMedicareEmployee = 3, kSocSecEmployee = 4,
                  kFederalWithholding = 5, kFederalUnemployment = 6;

// Every item of the payroll item list, in record order.
template <class Visit>
void eachItem(Visit visit) {
    PayItemsEdList* list = gpPayItemList();
    if (!list)
        return;
    // Record numbers start at 1, and a number without an entry is skipped.
    for (int32_t rec = 1; rec <= list->HighestUsedRecNum(); ++rec)
        if (const PayItemType* e = list->Entry(int16_t(rec)))
            visit(int16_t(rec), *e);
}

// A rate of zero counts as not given, just like an empty one.
bool lacksRate(const PayItemType& e) {
    return e.defaultAmount.IsEmpty() || IsZero(e.defaultAmount);
}

} // namespace

int16_t PayTaxAgencyGroup(int16_t item) {
    switch (CPayItem::Get(item)) {
    case kPayKindFederal:
        return 0;
    case kPayKindStateTax:
    case kPayKindSDI:
    case kPayKindSUI: {
        const int16_t state = CPayItem::GetState(item);
        // A state of 0 or less must not pass through, since 0 would put the item in the federal
        // group.
        return state > 0 ? state : kPayTaxNoGroup;
    }
    default:
        return kPayTaxNoGroup;
    }
}

// The items passed in only choose the groups; what each need holds comes from the whole list. One
// item of state 5 without an agency therefore brings in every item of state 5 that has none.
std::vector<PayTaxAgencyNeed> PayTaxMissingAgencies(const std::vector<int16_t>& items) {
    std::set<int16_t> wanted;
    for (int16_t item : items)
        if (const int16_t group = PayTaxAgencyGroup(item);
            group != kPayTaxNoGroup && CPayItem::GetTaxAuthority(item) == 0)
            wanted.insert(group);
    // The set is ordered: the federal group (0) comes first, then the states.
    std::map<int16_t, PayTaxAgencyNeed> needs;
    for (int16_t group : wanted)
        needs[group].state = group;
    eachItem([&](int16_t rec, const PayItemType& e) {
        // Items outside any group drop out here too, because kPayTaxNoGroup never gets into the
        // map.
        const auto need = needs.find(PayTaxAgencyGroup(rec));
        if (need == needs.end())
            return;
        // The first agency met in record order becomes the known one; later ones don't replace it.
        if (e.taxAuthority == 0)
            need->second.items.push_back(rec);
        else if (need->second.known == 0)
            need->second.known = e.taxAuthority;
    });
    std::vector<PayTaxAgencyNeed> out;
    for (auto& [group, need] : needs)
        out.push_back(std::move(need));
    return out;
}

// Employees whose record is not found add nothing. The set merges items shared by several
// employees and returns them in ascending order.
std::vector<int16_t> PayTaxItemsOfEmployees(store::TFCoreDataAccess& connection,
                                            const std::vector<int16_t>& employees) {
    // The federal items by the taxes each employee is subject to.
    constexpr std::array<std::pair<uint32_t, std::array<int16_t, 2>>, 4> kFederal = {
        {{kEmpTaxFed, {kFederalWithholding, 0}},
         {kEmpTaxSSec, {kSocSecCompany, kSocSecEmployee}},
         {kEmpTaxMCare, {kMedicareCompany, kMedicareEmployee}},
         {kEmpTaxFUTA, {kFederalUnemployment, 0}}}};
    std::set<int16_t> items;
    for (int16_t employee : employees) {
        TFPEmpType r;
        if (TFPReadEmpData(connection, r, employee) != kEmpDataFound)
            continue;
        for (const auto& [bit, specials] : kFederal)
            if (r.taxes & bit)
                for (int16_t special : specials)
                    if (special != 0)
                        items.insert(FindSpecialPayItem(special));
        // A record saved before its lived state had an item pays the state's item all the same.
        items.insert(r.payItemSWH != 0 || r.stateSWH <= 0
                         ? r.payItemSWH
                         : FindStatePayItem(kPayKindStateTax, r.stateSWH, 3));
        for (const auto& [kind, state] : {std::pair{kPayKindSDI, r.stateSDI}, {kPayKindSUI, r.stateSUI}})
            if (state > 0)
                for (int16_t which : {1, 2})
                    items.insert(FindStatePayItem(kind, state, which));
    }
    // An employee with neither a withholding item nor a state puts in 0, which is no item.
    items.erase(0);
    return {items.begin(), items.end()};
}

std::vector<PayTaxRateNeed> PayTaxMissingRates(store::TFCoreDataAccess& connection,
                                               const std::vector<int16_t>& employees) {
    // Several employees in one state lead to a single need.
    std::set<int16_t> states;
    for (int16_t employee : employees) {
        TFPEmpType r;
        if (TFPReadEmpData(connection, r, employee) == kEmpDataFound && r.stateSUI > 0)
            states.insert(r.stateSUI);
    }
    std::vector<PayTaxRateNeed> out;
    PayItemsEdList* list = gpPayItemList();
    for (int16_t state : states) {
        const int16_t item = FindStatePayItem(kPayKindSUI, state, 1);
        const PayItemType* e = list && item > 0 ? list->Entry(item) : nullptr;
        if (e && !e->isEmployeeRec && lacksRate(*e))
            out.push_back({state, item});
    }
    return out;
}

bool PayTaxFirstPayroll(store::TFCoreDataAccess& connection) {
    CPayrollEmployee payroll(&connection);
    const std::vector<int16_t> employees = PayrollEmployees();
    // With no employees at all this is true. The employee must be set before the question, as one
    // object serves them all.
    return std::none_of(employees.begin(), employees.end(), [&payroll](int16_t e) {
        payroll.SetCurEmp(e);
        return payroll.HasPayChecksAnyYear();
    });
}

bool PayTaxGive(const PayTaxNeeds& needs, const PayTaxAnswer& answer) {
    PayItemsEdList* list = gpPayItemList();
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    if (!list || !c)
        return false;
    // Each item's new record, the agency and the rate of one item written together.
    std::map<int16_t, PayItemType> changed;
    // Reads an item once and then hands out the same copy, so an agency and a rate for one item
    // both survive. The pointers stay valid as the map grows.
    const auto record = [&](int16_t item) -> PayItemType* {
        auto at = changed.find(item);
        if (at == changed.end()) {
            PayItemType r;
            if (!TFPReadPayItem(c.get(), item, r))
                return nullptr;
            at = changed.emplace(item, r).first;
        }
        return &at->second;
    };
    bool ok = true;
    for (size_t k = 0; k < needs.agencies.size() && k < answer.agencies.size(); ++k)
        if (answer.agencies[k] > 0)
            for (int16_t item : needs.agencies[k].items) {
                // An agency the stored record already has is kept.
                PayItemType* r = record(item);
                ok = ok && r;
                if (r && r->taxAuthority == 0)
                    r->taxAuthority = answer.agencies[k];
            }
    for (size_t k = 0; k < needs.rates.size() && k < answer.rates.size(); ++k) {
        PayItemType* r = record(needs.rates[k].item);
        ok = ok && r;
        if (r)
            r->defaultAmount = answer.rates[k];
    }
    // A failed read leaves before the transaction begins, so nothing has been written.
    if (!ok)
        return false;
    c->beginTransaction();
    for (const auto& [item, r] : changed)
        ok = ok && EdListWriteElement(c.get(), list, 0, item, r) > 0;
    // The transaction is ended even after a failed write, with ok telling it whether to keep the
    // changes.
    if (!c->endTransaction(ok) || !ok) {
        qWarning() << "PayTaxSetup: the payroll items' agencies and rates could not be stored";
        return false;
    }
    return true;
}
