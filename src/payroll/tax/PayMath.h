#pragma once

// Payroll's money arithmetic: every product of a rate or quantity with money, and every share of an
// amount, worked exactly in decimals and rounded once to the cent, half away from zero.

#include "core/values/BalType.h"

#include <cstdint>

// a × b as money (a percentage counts as its hundredth). An empty or error figure counts as zero.
BalType PayMoneyProduct(BalType a, BalType b);
// x × num ÷ den as money; den zero gives zero money.
BalType PayMoneyScale(BalType x, BalType num, BalType den);
// x ÷ n as money.
BalType PayMoneyDivide(BalType x, int64_t n);
// Zero money.
BalType PayZero();
// The figure in cents, signed (quantities rounded as money).
int64_t PayCents(BalType b);
// Money from signed cents.
BalType PayFromCents(int64_t cents);
