#pragma once

// What a company's payroll taxes still lack before they can be paid: the agency each tax is paid to (one
// for the federal taxes, one for each state's) and the company's own unemployment rate in each state it
// pays wages in. Asked together where first needed, given to every item of the group at once.

#include "core/values/BalType.h"

#include <cstdint>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

inline constexpr int16_t kPayTaxNoGroup = -1;

// The agency group of a tax item: 0 the federal taxes, the state of a state's tax; kPayTaxNoGroup for any
// other item (its agency is its own, given in its editor).
int16_t PayTaxAgencyGroup(int16_t item);

struct PayTaxAgencyNeed {
    int16_t state = 0;          // 0: the federal taxes
    std::vector<int16_t> items; // the group's items without an agency
    int16_t known = 0;          // the agency another item of the group has; 0 none
};

struct PayTaxRateNeed {
    int16_t state = 0;
    int16_t item = 0; // the company's unemployment item of the state
};

struct PayTaxNeeds {
    std::vector<PayTaxAgencyNeed> agencies; // the federal group first, then the states in order
    std::vector<PayTaxRateNeed> rates;
    bool empty() const { return agencies.empty() && rates.empty(); }
};

// The agencies missing in the groups of the items: each group with every item of it that has none.
std::vector<PayTaxAgencyNeed> PayTaxMissingAgencies(const std::vector<int16_t>& items);
// The tax items the employees' paychecks use: the federal taxes and those of each one's states.
std::vector<int16_t> PayTaxItemsOfEmployees(store::TFCoreDataAccess& connection,
                                            const std::vector<int16_t>& employees);
// The states the employees work in whose company unemployment item has no rate given yet.
std::vector<PayTaxRateNeed> PayTaxMissingRates(store::TFCoreDataAccess& connection,
                                               const std::vector<int16_t>& employees);
// Whether no paycheck was ever recorded for any employee.
bool PayTaxFirstPayroll(store::TFCoreDataAccess& connection);

struct PayTaxAnswer {
    std::vector<int16_t> agencies; // one per need of PayTaxNeeds::agencies; 0 leaves the group without
    std::vector<BalType> rates;    // one per need of PayTaxNeeds::rates, a percentage
};

// Gives each group's agency to its items without one and each rate to its item, in one store
// transaction; false (nothing kept) when the store refused.
bool PayTaxGive(const PayTaxNeeds& needs, const PayTaxAnswer& answer);
