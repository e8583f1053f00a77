#pragma once

// General journal entries (view 8) without the window: the entry number, the rows of the line grid
// (debit or credit, memo, name, billable mark, class), new rows that balance the entry, the entry's
// validation, loading and its save in one store transaction. The journal window hosts the form built on
// these.

#include "core/values/BalType.h"
#include "transactions/engine/TransIO.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace store {
class Context;
}

// The grid's columns.
enum GenJrnlColumn : int {
    kGenJrnlAccount = 0,
    kGenJrnlDebit = 1,
    kGenJrnlCredit = 2,
    kGenJrnlMemo = 3,
    kGenJrnlName = 4,
    kGenJrnlBillable = 5,
    kGenJrnlClass = 6,
};

// One grid row: a line of the entry as the grid shows it.
struct GenJrnlRow {
    int16_t item = 0; // never filled by the grid
    int16_t accnt = 0;
    int16_t name = 0;
    int16_t clas = 0;
    BalType quantity;
    BalType debit;
    BalType credit;
    QString memo;
    uint8_t billable = 0;
};

// The number after the newest stored entry's: a number of letters only repeats, none gives the first
// number. In a shared company the number is raised past any stored entry that holds it.
QString GenJrlNextNumber(store::Context& context);
// Sets the next number on the buffer's source line (the copy as read too, so that it is no change).
void GenJrlGetNextDoc(TFConnection& connection, TEditType& edit);

// Grid rows: the entry's lines plus one blank row.
int16_t GenJrnlRowCount(const TransType& trans);
GenJrnlRow GenJrnlGetRow(const TransType& trans, int16_t line);
// Stores the row into the line (a row past the last line adds it); false when memory ran out.
bool GenJrnlStoreRow(TransType& trans, int16_t line, const GenJrnlRow& row);
// Inserts n blank lines at `at`; the first takes the amount that balances the entry.
bool GenJrnlInsertRows(TransType& trans, int16_t at, int16_t n);
bool GenJrnlDeleteRows(TransType& trans, int16_t at, int16_t n);
bool GenJrnlRowIsEmpty(const GenJrnlRow& row);
// Whether the row's line can be billed to its customer (the billable cell shows).
bool GenJrnlBillableApplies(const GenJrnlRow& row);
// A cell of the row changed: a debit empties the credit and back; a click on the billable cell toggles
// the mark (asking before it marks a line billable). Answers the other column to redraw, or -1.
int GenJrnlCellChanged(GenJrnlRow& row, int column);

// Whether the class column shows (class tracking).
bool GenJrnlShowsClassColumn();
// The entry's validation: out of balance 2000/160, an amount without an account 2000/161, then the
// engine's checks.
bool GenJrnlValidate(TFConnection& connection, TEditType& edit);
// Records the entry in one store transaction: 0 when saved, 3 (keep the window, the reason shown) when
// the recording or the commit failed, the store then holding nothing of it.
int16_t GenJrnlSave(TFConnection& connection, TEditType& edit);
// Loads a stored entry (recNum) or a new one: a new entry starts without a source account unless it was
// memorized or is a duplicate, and takes the next number when the preference says so.
bool GenJrnlLoad(TFConnection& connection, TEditType& edit, uint32_t recNum, bool duplicating);

// The journal's menu validation: notepad (119), account colour (120) and memorize (253) are off while no
// modal window is up; none for the transaction windows' own answer.
std::optional<bool> GenJrnlValidateMenuItem(int tag, bool modalWindowUp);

// The list of journal lines: opens the transaction of the selected line (a line record number), none
// selected does nothing.
void GLEntrySetTxn(std::optional<uint32_t> selectedLine);
