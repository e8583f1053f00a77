#pragma once

// Sort keys and ordering of transaction lists. Every element carries a 32-bit key built from its line
// when it is made; the list is sorted once after it is filled and kept in order afterwards by placing
// each changed line where a binary search finds its place. Orders 4, 10, 23 and 26 compare more than 32
// bits and keep their keys in the list's key table; the key of such an element is its slot there. The
// comparisons reach that table through the list they are given.

#include "lists/engine/EdListTypes.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>

// Key-record sizes of the table orders.
inline constexpr uint16_t kDocKeySize = 15;
inline constexpr uint16_t kRegKeySize = 32;
inline constexpr uint16_t kFindKeySize = 8;
// The key-record size of the order; 0 for the orders without a table.
uint16_t TxListKeySize(uint8_t sortBy);
bool TxListOrderHasKeys(uint8_t sortBy);

// Writes the line's key for the list's order; for the table orders the slot is filled (-1: the probe slot)
// and its number is the key. False for an order that has no key.
bool BuildTSortKey(uint32_t& key, const Target& line, const Master* header, TxList& list, int32_t slot);
// Sorts the elements; in register mode then running balances.
void SortTxList(TxList& list);
// Exact: the element of the line; nearest: the index where the line belongs. -1 when none.
int32_t SearchTxListForTarg(TxList& list, const Target& line, const Master* header, SearchModeType mode);
int32_t FindTargIDInTxList(TxList* list, int64_t recNum);
int32_t FindDateInRegTxList(TxList& list, DateType date);
void SetSortNeeds(TxList& list);
int SimpleCompare(DateType a, DateType b);
// Compares two elements in the list's sort order (the search form, never reversed, when forSearch).
int TxListCompare(const TxList& list, const uint8_t* a, const uint8_t* b, bool forSearch);

// Location codes of the sort's internal errors.
inline constexpr int16_t kTxSortErrNoKey = 14;
inline constexpr int16_t kTxSortErrRunningBal = 172;
inline constexpr int16_t kTxSortErrUnsorted = 198;
inline constexpr int16_t kTxSortErrOrder = 251;
inline constexpr int16_t kTxSortErrSearchOrder = 252;
