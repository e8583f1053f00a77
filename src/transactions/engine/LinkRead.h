#pragma once

// Reading the links of a transaction or of one line, plain or grouped by the other transaction. Every
// logical link is stored as a primary record and its mirror, so a read by mOne sees each link once from
// its own side; internal links (both ends in one transaction) would be seen twice, and reads that can meet
// them keep only their primary record.

#include "records/RecordIO.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"

#include <unordered_map>
#include <vector>

// Link types wanted as a 32-bit mask (bit n: type n); 0 and all ones want every type.
store::Predicate LinkTypeBitsPredicate(uint32_t bits);
// Internal links only from their primary record.
store::Predicate InternalLinkFilter();
inline constexpr uint32_t kAllLinkTypes = 0xFFFFFFFFu;

// The links of a transaction (master -1: the variable MASTER_RECNUM), sorted by mOne. Each step that
// answers 0 holds a fresh link read from the record.
class DBReadLinksTarg2Trans : public DatabaseDBKeyWithRecNum {
public:
    DBReadLinksTarg2Trans(TFConnection& connection, int64_t master, uint32_t bits);
    int Step() override;
    std::shared_ptr<Link> link;
};

// The links from one line (line -1: the variable TARGET_MO, the line's store object); no internal filter.
class DBReadLinksTarg2Targ : public DatabaseDBKeyWithRecNum {
public:
    DBReadLinksTarg2Targ(TFConnection& connection, int64_t master, int64_t line, uint32_t bits);
    int Step() override;
    std::shared_ptr<Link> link;
};

// Copies of the links, with their record numbers, appended to the list; the last step's result.
int ReadLinksTarg2Trans(TFConnection& connection, int64_t master, LinkList& list, uint32_t bits);
int ReadLinksTarg2Targ(TFConnection& connection, int64_t master, int64_t line, LinkList& list, uint32_t bits);
// Grouped by the other transaction (mOne names it): one entry per other transaction and type for money
// links, one per stored link for deposit, receipt and estimate links. The list is made when needed and
// reset when it ends empty. excludedRecNum leaves one stored link (either half) out.
void ReadLinksTrans2Trans(TFConnection& connection, uint32_t master, std::shared_ptr<LinkList>& list,
                          uint32_t excludedRecNum, uint32_t bits);
// ReadLinksTrans2Trans (nothing excluded, every type) for many transactions in a few fetches; a
// transaction without links has no entry.
std::unordered_map<uint32_t, std::shared_ptr<LinkList>>
ReadLinksTrans2TransOfMany(TFConnection& connection, std::vector<uint32_t> masters);
// The links from one line grouped by the other transaction.
void ReadLinksTrans2Targ(TFConnection& connection, uint32_t master, uint32_t line,
                         std::shared_ptr<LinkList>& list, uint32_t bits);
// The line at the far end of the first link from the line; false when it has none.
bool ReadLinkedTarget(TFConnection& connection, const Target& line, Target& otherLine, uint32_t bits);
// The links the transaction history shows: grouped, by date, without credit-line links; null when none.
std::shared_ptr<LinkList> GetLinksForTHist(TFConnection& connection, uint32_t master);
