#pragma once

// The eleven special payroll items every company with payroll needs (the federal taxes, salary, sick and
// vacation pay), made with the payroll expense and liability accounts when payroll is first used; and the
// accounts' side: whether a payroll item uses an account.

#include <cstdint>

class EdListConnection;
struct PayItemEdit;

// Makes every missing special item, and fills the accounts a special item wants but lacks. Answers
// false when the store refused (logged).
bool SetStartupPayItem();
// Whether every special item exists.
bool PayStartupItemsExist();

// For setup record `index` (0 to 10): fills its empty expense (12) or liability (11) account with the
// company's payroll account, made when missing; any other kind is an internal error.
void CreatePayrollAccount(int index, EdListConnection* connection, int16_t kind);
// The account of the setup record of the special code (0 none); with a connection, one not yet known
// since the company opened is looked up in the chart first.
int16_t PayStartupAccount(int16_t special, bool liability, EdListConnection* connection = nullptr);
// Empties the accounts remembered by the setup records (a company opens).
void TFPayAccntsReset();
// Fills a quiet buffer from the setup record of the special code.
void FillFromStartupRecord(PayItemEdit& edit, int16_t special);
// The window title index (string list 10070) of the special code's item.
int16_t PayStartupTitleIndex(int16_t special);

// Whether some payroll item has the account as its liability account (the accounts list asks
// TFPayAccntInUse for both kinds); account 0 is never in use. The first time it answers true while *warn
// is set, warning 10200/43 shows and *warn is cleared.
bool TFPayLiabAccntInUse(int16_t account, bool* warn);
