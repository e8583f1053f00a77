#pragma once

// Opening a transaction for editing: the access check, the register or the transaction's own window, the
// view of a stored transaction, the account a new one starts on, the filled buffer, auto-fill from the
// last transaction of the same name, the checks a form makes before it saves or discards, and the stored
// command that reopens a new-transaction window. The windows themselves are the engine services'.

#include "transactions/engine/TransIO.h"

// The window that edits the transaction, or none.
TFWindowRef EditTrans(uint32_t master, uint32_t target, int16_t view, const TEditType* edit, int16_t openMode,
                      int32_t menuCommand, std::shared_ptr<TFConnection> connection);
TFWindowRef EditTransFromMenu(int16_t view, int32_t menuCommand);
// The transaction of a line (its record number) in the window of its kind, as a list opens it.
TFWindowRef EditTransOfLine(uint32_t target);
// Whether the view opens in a transaction window (rather than a legacy form or a register).
bool TViewHasTransWindow(int16_t view);
// True when a new transaction of the view has a form to open in.
bool EditTransFromMenuOpens(int16_t view);
bool FillTEditBuffer(TFConnection& connection, uint32_t master, TEditType& edit, int16_t mode,
                     bool askOnSave);
// A connection with unsaved changes reads a stored transaction as changed: the copy the change test
// compares with is then read again from the stored transaction, on a connection of its own.
void TEditReadStoredCopy(TFConnection& connection, TEditType& edit, uint32_t master);
int16_t GetNewSourceAccnt(TFConnection& connection, int16_t view);
bool AutoFill(TFConnection& connection, TEditType& edit, int16_t sign, bool fillLines, int16_t view,
              int16_t options);
bool TEditTransAvailable(TEditType& edit, int16_t action);
// The answer of the save question: 1 save, 0 go ahead without saving, 2 cancel (also when the
// transaction may not be edited now).
int16_t TEditOkToEdit(TFConnection& connection, TEditType& edit, bool askToSave, bool closing,
                      TFWindowRef window);
bool TEditOkToRelink(TFConnection& connection, TEditType& edit);
