#pragma once

// The Payroll Taxes question (form 30470): the agency each group of payroll taxes is paid to and the
// company's unemployment rate in each state, asked where first needed and given to every item at once.

#include "forms/FormTypes.h"
#include "payroll/paychecks/PayTaxSetup.h"

#include <cstdint>
#include <vector>

class QObject;

inline constexpr int16_t kPayTaxFormID = 30470;
inline constexpr int16_t kPayTaxFirstLabel = 30480; // the row's taxes, federal first
inline constexpr int16_t kPayTaxFirstAgency = 30485;
inline constexpr int16_t kPayTaxFirstRate = 30490; // a state row's rate; the federal row has none
inline constexpr int16_t kPayTaxRows = 5;

// Asks the needs (the federal row and at most four states a window, more in a next one) and gives the
// answers; false when the question was cancelled or the answers could not be stored.
bool PayTaxAsk(const PayTaxNeeds& needs, QObject* parent);

// Before the marked employees' paychecks: the company's unemployment rate of each state they work in
// that has none, and, with it or at the company's first payroll, the agencies their taxes lack. False when
// the user cancelled: no paycheck is to be made then.
bool PayTaxBeforePaychecks(store::TFCoreDataAccess& connection, const std::vector<int16_t>& employees,
                           QObject* parent);

// Installs the question Pay Liabilities asks for the tax items it pays without agency.
void PayTaxSetupInitMod();
