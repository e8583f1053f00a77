#pragma once

// The address a check, a bill or a charge prints for its payee, copied from the payee's record: the
// purchase forms, finance charges, liability checks and checks written through the developer interface
// fill it the same way.

class Name;
class TEditType;

// The characters an address line of a transaction holds.
inline constexpr int kCheckAddrLineChars = 41;

// Copies the payee's five address lines, each cut to kCheckAddrLineChars characters, into the buffer's
// address (empty lines without a payee). Answers whether all five lines are empty; a buffer without lines
// is left alone (false).
bool CheckFillAddr(TEditType& edit, const Name* payee);
