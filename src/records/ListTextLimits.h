#pragma once

// The longest text each list field keeps, in characters: the widths of the records. The lists cut to
// them, the windows' fields take no more, the new-company interview writes within them, and Verify Data
// reports what is longer; one table, so that what the program writes passes its own checks.

namespace listlimits {

// Accounts.
inline constexpr int kAccountNumber = 7;
inline constexpr int kAccountName = 31;
inline constexpr int kAccountBankNumber = 25;
inline constexpr int kAccountDesc = 29;

// Names (customers, vendors, employees, others).
inline constexpr int kName = 41;
inline constexpr int kNameFirst = 25;
inline constexpr int kNameMiddle = 5;
inline constexpr int kNameLast = 25;
inline constexpr int kNameAddressLine = 41;
inline constexpr int kNamePhone = 21;
inline constexpr int kNameInitials = 3;
inline constexpr int kNameContact = 41;
inline constexpr int kNameTaxID = 15;
inline constexpr int kNameResaleNumber = 15;
inline constexpr int kNameNote = 72;

// Items.
inline constexpr int kItemName = 31;
inline constexpr int kItemDesc = 4095;
inline constexpr int kItemTaxDistrict = 31;

// Payroll items.
inline constexpr int kPayItemName = 31;

// The tree lists' names: classes, customer types and the other small lists.
inline constexpr int kTreeName = 31;

} // namespace listlimits
