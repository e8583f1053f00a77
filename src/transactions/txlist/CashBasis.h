#pragma once

// Cash-basis and cash-flow amounts. A list made with one of the two filters below sees every line as its
// cash portions: an invoice or bill line counts when and as far as it is paid, one portion per payment
// link, dated at the link; a cash-flow line of a balance-sheet account is netted against the income and
// expense of its transaction. The portions are tested against the criteria again and stored in the
// element's cash fields. The portion routines themselves are members of TxList.

#include "transactions/txlist/TxList.h"

#include <cstdint>
#include <optional>
#include <vector>

// The filter procedures (list, message, notice, value): messages 42, 43 and 45 turn the line into its
// portions (answer 0); 44 asks the owner to rebuild; any other message goes to the notify procedure.
int32_t CashBasisFilterProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value);
int32_t CashFlowFilterProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value);

// The receivable and payable accounts, whose lines always go through the portions; every other line
// that is of no invoice or bill and no discount counts on cash basis as it stands.
std::vector<int16_t> CashPortionAccnts(TFConnection& connection);
// The balance-sheet accounts other than bank accounts, whose lines a cash-flow search nets against the
// income and expense of their transactions (none when the manager passes every line through); every other
// line of a cash-flow search counts as it stands.
std::vector<int16_t> CashFlowNettedAccnts(TFConnection& connection);

// One line of a transaction as the cash-flow netting weighs it.
struct CashFlowLine {
    uint32_t recNum = 0;
    int16_t accnt = 0;
    BalType amount;
};
// The lines of the transaction in the order ReadTrans gives them, each read for its record number,
// account and amount only (a netted line reads its transaction's lines: no whole transaction is made);
// none when the header cannot be read. A broken line chain ends the lines as ReadTrans ends them.
std::optional<std::vector<CashFlowLine>> ReadCashFlowLines(TFConnection& connection, uint32_t master);

// What the cash-flow statement's manager answers. Without a registered manager every account is used
// and nothing passes through unchanged.
class CashFlowManager {
public:
    virtual ~CashFlowManager() = default;
    // Set: cash-flow lines pass through unchanged.
    virtual bool passThrough() const { return false; }
    // The account list, made on demand.
    virtual bool hasAccntList() const { return true; }
    virtual void makeAccntList() {}
    // The list made for one search is dropped at its end.
    virtual void dropAccntList() {}
    // Whether the statement uses the account.
    virtual bool accntIsInUse(int16_t accnt) const { return true; }
};
CashFlowManager& GetCashFlowManager();
// Not owned; nullptr brings the default back.
void SetCashFlowManager(CashFlowManager* manager);

// The trace of the cash-basis portions in the console log (the per-user debugging switch).
void SetCashHelp(bool on);
bool CashHelp();
// Module start: a nonzero "debugging:cashhelp" user default turns the trace on for the run.
void TxlCreateInitMod();
