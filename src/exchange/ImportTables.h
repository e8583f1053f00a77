#pragma once

// The numbers of the interchange file against the program's kinds, both ways in one place.

#include <QString>

#include <cstdint>

namespace exchange {

// Account kind of an account type (IMAT value) of the file, and back.
int16_t AccountKindOfImat(int imat);
int ImatOfAccountKind(int kind);
// The special-account kind a marker (IMET value) selects: -1 for no special account, 0 for marker 13
// (marks a special account, stores nothing).
int SpecialAccountKindOfMarker(int marker);
int MarkerOfSpecialAccount(int special);
// Item kind of an item type (IMIT value); -1 leaves a new item's kind.
int ItemKindOfImit(int imit);
int ImitOfItemKind(int kind);
// Transaction view of a transaction type (IMTT value), and back.
int16_t ViewOfImtt(int imtt);
int ImttOfView(int view);
// The name of an account kind ("Unknown" outside the known kinds).
QString AccountKindName(int kind);

} // namespace exchange
