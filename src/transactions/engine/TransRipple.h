#pragma once

// Running balances of the company kept in step with the stored lines: the balance of every account and
// of every customer and vendor. Rippling a line in adds its effect, rippling it out takes the effect away:
// its amount on its account; for an inventory part with a cost, the cost on the item's inventory asset
// account and its negation on the cost-of-goods account; and its amount on its name when the name's type
// and the line's account go together. The same module rewrites many stored lines at once when an item's
// account or a sales-tax item's agency changes, or when one sales rep replaces another.

#include "transactions/engine/TransIO.h"

void RippleTarg(TFConnection& connection, const Target& line, bool in);
void RippleInvTargets(TFConnection& connection, const Target& line, bool in);
void RippleOut(TFConnection& connection, const Target& line);
void RippleIn(TFConnection& connection, const Target& line);
// Ripples out a copy of a line held in memory.
void RippleOutMemTarg(TFConnection& connection, const Target& line);

// Customers follow accounts receivable; vendors accounts payable and the accounts whose lines need a
// vendor; other names no account.
bool AffectsNameBalance(TFConnection& connection, int16_t nameType, int16_t accnt);
// The line's effect on its name's balance (and, on paychecks, on the payroll item's year-to-date); false
// when the year-to-date figures could not be stored.
bool TargAffectNameBal(TFConnection& connection, const Target& line, DateType date, bool in);

// Which side of an item changed for TransUpdateItemAccnt.
enum : int16_t {
    kItemAccntIncome = 1,
    kItemAccntPurchase = 2,
    kItemAccntCogs = 4,
};
// Moves the stored lines of an item from oldAccnt to newAccnt; the result of the store transaction.
bool TransUpdateItemAccnt(TFConnection& connection, int16_t item, int16_t newAccnt, int16_t oldAccnt,
                          int16_t which);
// Gives every stored line of the item the vendor as its name; the result of the store transaction.
bool TransUpdateItemVendor(TFConnection& connection, int16_t item, int16_t vendor);
// Every header on oldRep goes to newRep; false when the change could not be committed.
bool MasterUpdateRep(TFConnection& connection, int16_t oldRep, int16_t newRep);
