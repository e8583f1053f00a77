#pragma once

// Open balances, open quantities, paid and received flags and latest link dates of lines, read and moved
// as links are added and removed. A line whose open balance is zero and which is not paid is untouched:
// its open balance is its full amount (a paid line keeps empty money). A line whose open quantity is zero
// and which is not received is untouched: its open quantity is its quantity, or 1 when that is empty.
// The source line carries the open balance of the transaction as a whole; only AdjustTransOpenBalance
// moves it.
//
// The writers work inside the caller's store transaction; each answers false when a line could not be
// written, and the caller then abandons the whole store transaction.

#include "transactions/engine/LineFields.h"
#include "transactions/engine/TransIO.h"

#include <memory>
#include <unordered_map>
#include <vector>

// One pending change of an open figure, merged per line and link type.
struct OpenBalUpdate {
    uint32_t targ = 0;
    int16_t linkType = 0;
    QDateTime latestLinkDate;
    BalType updateAmount;
    QString description() const;
};

// ---- Readers
BalType OpenFTargetBalance(const Target& line);
BalType OpenTargetBalance(const TransType& trans, int16_t index);
// Zero minus the open balances of the lines that post to accounts, seen from the source line.
BalType OpenTransactionBalance(TFConnection& connection, const TransType& trans);
BalType UnadjustedOpenFTargetQuantity(const Target& line);
BalType ActualOpenFTargetQuantity(const Target& line);
BalType OpenFTargetQuantity(const Target& line);
BalType ActualOpenTargetQuantity(const TransType& trans, int16_t index);
BalType OpenTargetQuantity(const TransType& trans, int16_t index);

// ---- Writers (mode 0 adding links, 1 removing them)
bool UpdateLinkOpenBalances(TFConnection& connection, const LinkList& links, int16_t mode);
bool AdjustTransOpenBalance(TFConnection& connection, const TransType& trans, const BalType& amount,
                            int16_t mode, int16_t type);
// Paid, received or cleared state from the open figures; the caller saves.
void SetTargBits(Target& line, int16_t type, int16_t mode);
bool SetTargOpenBalance(TFConnection& connection, TransType& trans, int16_t index, const BalType& balance);
bool MarkTargetsDeposited(TFConnection& connection, const LinkList& links);
bool MarkTargetsReceiving(TFConnection& connection, const LinkList& links);
// The open balance of a line as of a date, for statements and reports.
BalType DatedOpenBalance(TFConnection& connection, uint32_t recNum, const Target& line, DateType date);
// The stored fields of a line the two open-balance readers read.
LineFields OpenFTargetBalanceFields();
LineFields DatedOpenBalanceFields();

// The links of many transactions read ahead for their source lines' dated open balances: while one is
// alive, DatedOpenBalance on the same store takes a source line of those transactions' links from it
// instead of reading them. For one walk of lines, in which nothing is recorded.
class DatedOpenBalanceLinks {
public:
    DatedOpenBalanceLinks(TFConnection& connection, const std::vector<uint32_t>& masters);
    ~DatedOpenBalanceLinks();
    DatedOpenBalanceLinks(const DatedOpenBalanceLinks&) = delete;
    DatedOpenBalanceLinks& operator=(const DatedOpenBalanceLinks&) = delete;
    // Whether the transaction's links were read ahead on that store; `links` null when it has none.
    static bool find(TFConnection& connection, uint32_t master, const LinkList** links);

private:
    const void* store_;
    DatedOpenBalanceLinks* previous_;
    std::vector<uint32_t> masters_; // sorted
    std::unordered_map<uint32_t, std::shared_ptr<LinkList>> links_;
};
