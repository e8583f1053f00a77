#pragma once

// The general journal form (2700): the entry's lines in one grid (2703), line 0 included, each a debit
// or a credit with its account, memo, name, billable mark and class. A journal window hosts it: the window
// keeps the entry's date and number, the form the lines; both work on the window's edit buffer.

#include "forms/FormTypes.h"

#include <cstdint>

class FormObj;
class FormWinType;
class FormsDelegate;
class PeloraTable;
class TEditType;

inline constexpr int16_t kGenJrnlFormID = 2700;
inline constexpr int16_t kGenJrnlGridID = 2703;
inline constexpr int16_t kGenJrnlGridResID = 2703;

// What the form asks of the window hosting it: a new entry made as a duplicate keeps its first line's
// account.
class GenJrnlHost {
public:
    virtual ~GenJrnlHost() = default;
    virtual bool isDuplicatingEntry() const = 0;
};

// Builds the journal form inside the delegate's window on the buffer, showing the entry recNum (0: a new
// one). Without a delegate the program's journal window is asked to show the buffer; nullptr then, and
// when no form was made.
FormWinType* EditGenJrnl(TEditType& edit, uint32_t recNum, FormsDelegate* delegate);

// The form's procedure and its grid's.
FormWord GenJrnlProc(FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                     FormWord d3);
FormWord GenJrnlTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);
// Shows the class column while classes are tracked.
void GenJrnlSetClassCol(FormWinType* win);
