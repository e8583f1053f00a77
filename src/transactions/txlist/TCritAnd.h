#pragma once

// Combining two report filters into one that selects exactly the lines both select. Settings that
// cannot both hold set the result's noMatch, so that a list made from it stays empty.

#include "transactions/txlist/TCrit.h"

#include <memory>

// None when either operand is missing or the result cannot be made.
std::unique_ptr<TCritEditType> TCritEditAnd(const TCritEditType* first, const TCritEditType* second);
