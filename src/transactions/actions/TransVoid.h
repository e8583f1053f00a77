#pragma once

// The whole-transaction actions of a form or register: void (the transaction kept with zero amounts and
// a marked memo), delete, memorize, duplicate, and the program's one-transaction scrap (copy a
// transaction, paste it into another account). Plain functions with plain results, so that menus and
// forms can call them directly.

#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "transactions/engine/TransType.h"

#include <QString>

#include <cstdint>

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// What these actions ask of the payroll, condense, memorized-list, purchase-order and form code. The
// defaults answer as a program without those parts would: every confirmation yes and not handled, no
// memorized list (its dialog cancelled), nothing to reset or redraw, no sound.
class WholeTransNeighbours {
public:
    virtual ~WholeTransNeighbours() = default;
    // Whether the paycheck may be voided.
    virtual bool confirmPayCheckVoid(const TransType& trans) { return true; }
    // Whether the paycheck may be deleted; handled tells whether the payroll code asked at all.
    virtual bool confirmPayCheckDelete(const TransType& trans, bool* handled, TFWindowRef window) {
        *handled = false;
        return true;
    }
    // Whether the user confirms deleting a condensed transaction.
    virtual bool confirmCondenseDelete(TFWindowRef window) { return true; }
    // A received line of a voided purchase goes back to its order.
    virtual void resetReceiptLine(Target& line);
    // Redraws the form in the window; its answer.
    virtual bool formWinRefresh(TFWindowRef window) { return true; }
    // The memorized-transactions list: the entry of that name (0 none), its new-entry dialog (the
    // dialog's result, 2 when cancelled) and replacing an entry with the buffer's transaction.
    virtual int16_t findMemorized(const QString& name) { return 0; }
    virtual int16_t memorizedNewEntry(const QString& name, TFWindowRef mainWindow, TEditType& edit) {
        return 2;
    }
    virtual int16_t memorizedReplace(int16_t entry, TEditType& edit) { return 1; }
    // The delete sound.
    virtual void deleteSound() { TFAlerts::TFBeep(AlertSound::kDelete); }
};
// The registered neighbours, or the defaults; nullptr brings the defaults back.
WholeTransNeighbours& WholeTransServices();
void SetWholeTransServices(WholeTransNeighbours* services);

// ---- Voiding
// The text that starts the memo of a voided line.
QString VoidMemoMarker();
// Voids the buffer's transaction in the form: only the buffer changes (zero amounts, cleared state 2,
// the memo marker); recording stores it. True also when nothing was done because the transaction may
// not be edited or the payroll code declined; without a window true, else the redraw's answer.
bool TEditVoidTrans(TFWindowRef window, TEditType& edit);
// Puts the marker in front of the memo of lines 0..last that do not start with it yet.
void PropagateVoidMemo(TransType& trans, int16_t last, const QString& marker);
// A voided source line: memo starting with the marker, zero amount, cleared state 2.
bool SourceTargIsVoid(const Target& line);
bool SourceTargIsVoid(const store::ObjectPtr& line);

// ---- Deleting
// Asks (unless told not to) and removes the stored transaction. True only when the removal committed;
// a declined question, a transaction that may not be deleted or a failed commit change nothing.
bool DeleteTrans(TFConnection& connection, TEditType& edit, bool withoutAsking, TFWindowRef window);

// ---- Memorizing and duplicating
// The memorize dialog's result; 2 when cancelled or refused.
int16_t TEditMemorizeTrans(TEditType& edit);
// Asks, then opens a window on a copy of the buffer as a new transaction dated today's new-transaction
// date. The window opened, or none.
TFWindowRef DuplicateTrans(std::shared_ptr<TFConnection> connection, TEditType& edit);

// ---- The transaction scrap
inline constexpr int16_t kScrapTransaction = 15;
struct TransScrap {
    int16_t kind = 0; // kScrapTransaction, or 0 when it holds no transaction
    int16_t view = 0;
    int16_t lineIndex = 0;
    uint32_t master = 0;
};
// The program's scrap as a transaction scrap (kind 0 when it holds something else).
TransScrap TEditScrap();
void TEditClearScrap();
// Copies the buffer's stored transaction to the scrap; false (nothing changed) when it has links that
// forbid copying.
bool TEditCopyScrap(TFConnection& connection, TEditType& edit, int16_t lineIndex);
// Records a copy of the scrap's transaction with its copied line moved to the account; the record number
// of that line in the copy, 0 on failure (nothing stored).
uint32_t TEditPasteScrap(TFConnection& connection, int16_t accnt);
