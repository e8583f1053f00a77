#pragma once

// Go To: walking a register's transaction list from its current line forwards or backwards to the next
// line that matches a payee, a number, a memo or an amount, and on from the other end when the user asks.
// The walk is a sequence of passes between changes of the search value; it stops when it comes back to
// the line where the search started. Main thread only.

#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TxList;

namespace search {

// What is searched (the pop-up's values).
enum class GotoField : int16_t { Payee = 0, Number = 1, Memo = 2, Amount = 3 };

// The positions one pass visits: from p, by step s, c of them (c may be -1: nothing to visit).
struct GotoPass {
    int64_t p = 0;
    int s = 1;
    int64_t c = 0;
};
GotoPass GotoPassFor(bool backwards, bool wrap, uint32_t curTarg, uint32_t initialTarg, uint32_t lineCount);

// The search settings and position of the go-to window.
struct GotoData {
    QString searchStr;
    QString searchPayeeStr;
    bool bSearchBackwards = true;
    uint32_t initialTarg = 0;
    int16_t accnt = 0;
    TxList* hTxList = nullptr;
    uint32_t curTarg = 0;
    int32_t regWinNum = 0;
    int16_t payeeName = 0;
    QString searchOtherStr;
    BalType searchAmount = DollarType();
    int16_t whichField = int16_t(GotoField::Payee); // a GotoField

    // The search may run: an amount for an amount search, else a text.
    bool canSearch() const;
};

// The line a test reads; only what the chosen field needs is filled.
struct GotoLine {
    uint32_t recNum = 0;
    QString text; // the payee's display name, the number or the memo
    BalType amount;
};
// Reads the line at a position for a field; false when it cannot be read.
using GotoLineReader = std::function<bool(uint32_t position, GotoField field, GotoLine& out)>;
// Advances the progress by one; false when the user stopped it.
using GotoProgress = std::function<bool()>;

// Whether a line matches: the payee's name exactly, the number or memo anywhere ignoring case, the amount
// by its size whatever its sign.
bool GotoLineMatches(const GotoData& data, const GotoLine& line);

// One pass: the record number of the first matching line (curTarg moved to it), 0 when the pass ran out
// (or was stopped), -1 when it came back to the line the search started at.
int64_t GotoDoFind(GotoData& data, bool wrap, uint32_t lineCount, const GotoLineReader& read,
                   const GotoProgress& progress);

// The reader over a register's transaction list: names shown as the names list shows them (a line without
// a name by its sibling's), numbers as the line's document or else its transaction's.
GotoLineReader TxListGotoReader(TxList* list);

// The window's title, "• Searching Account <account>.", built in a buffer of 256 bytes and cut, when
// longer, at a character's boundary.
QString GotoTitle(const QString& accountWord, const QString& accountName);

} // namespace search
