#pragma once

// Loading a sales transaction into the form's buffer and saving it, without the window: the defaults of a
// new transaction, the figures of a stored one, and the save that validates, marks billed costs and records
// in one store transaction, or stores nothing.

#include <QString>

#include <cstdint>
#include <functional>

class TEditType;
namespace store {
class TFCoreDataAccess;
}

// After the buffer was filled: a new transaction takes its number, marks, title, due date, deposit
// account or ship-to address and starting tax item; a stored one its received figures; both their open
// balance, and the tax lines move into the cache.
void InvoiceLoadBuffer(store::TFCoreDataAccess& connection, TEditType& edit);
// Joins the tax lines to the lines, validates silently, marks the billed costs and records, all inside the
// caller's store transaction. The master record number, or -1 when nothing was recorded (the buffer keeps
// the user's entries). validationRefused tells why.
int32_t InvoiceSave(store::TFCoreDataAccess& connection, TEditType& edit, bool* validationRefused = nullptr);
// The form's save: one store transaction around InvoiceSave. 0 when saved; 3 (keep the form open, with the
// reason shown) when the transaction was refused, not recorded or not committed, the store then holding
// nothing of it. recorded takes the master record number when it was saved.
int16_t InvoiceSaveAnswer(store::TFCoreDataAccess& connection, TEditType& edit, int32_t* recorded = nullptr);
// A sales form's save in one store transaction: `save` records inside it (the master record number, or -1,
// refused telling whether validation refused it). A refused or failed save or a failed commit leaves nothing
// in the store: `restore` gives the form back what the user typed, and the user is told why (a refused one
// by the validation's own messages; `noun` names the record in the others). The master record number, or
// -1 when nothing was saved.
int32_t SalesSaveInStoreTransaction(store::TFCoreDataAccess& connection, TEditType& edit, const QString& noun,
                                    const std::function<int32_t(bool* refused)>& save,
                                    const std::function<void()>& restore);
// A text cut to at most n characters (a character outside the basic plane counts once and is never split).
QString SalesCutText(const QString& text, int n);
