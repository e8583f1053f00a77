/*
 * Carries out void, delete, memorize, duplicate, copy and paste on whole transactions. Void
 * changes only the edit buffer, while delete removes the stored record in a store transaction, and
 * paste and duplicate turn a filled buffer into a new transaction by clearing its record numbers.
 * Copy and paste share the program-wide scrap, which holds a reference and not the contents, so
 * delete has to clear it when the referenced transaction goes. Questions and effects that belong
 * to payroll, memorized lists, orders or windows go through WholeTransServices().
 */
#include "transactions/actions/TransVoid.h"

#include "transactions/engine/SalesHooks.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListEdit.h"
#include "prefs/Prefs.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/Relink.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"

namespace {

WholeTransNeighbours gDefaults;
// Not owned: the registered object must outlive its registration, which ends with
// SetWholeTransServices(nullptr).
WholeTransNeighbours* gServices = nullptr;

// The memo marker is the one the auto-fill skips by, so that a voided transaction is never copied.
constexpr int16_t kMemoMarkers = 600;
constexpr uint16_t kVoidMarkerIndex = 4;
constexpr int32_t kMemorizedAlerts = 12100;

// Actions of the access check.
constexpr int16_t kActionEdit = 5;
constexpr int16_t kActionDelete = 21;

// The reconcile rule: balance-sheet accounts other than receivables, payables, undeposited funds and the
// estimates account.
bool accountCanReconcile(TFConnection& connection, int16_t accnt) {
    const std::optional<int16_t> type = TransAccntType(connection, accnt);
    if (!type || *type < 0 || *type > 9 || *type == kAccntTypeAR || *type == kAccntTypeAP) {
        return false;
    }
    const int16_t special = TransAccntSpecial(connection, accnt);
    return special != kSpecialUndepositedFunds && special != kSpecialEstimates;
}

// An empty marker is refused because every string starts with the empty string, and each memo
// would otherwise look marked.
bool startsWithMarker(const QString& memo, const QString& marker) {
    return !marker.isEmpty() && memo.startsWith(marker);
}

// Voids one line of the buffer. Blank lines and subtotal, group and end-of-group lines get empty
// values, since they carry no amount of their own; the others get an explicit zero, which
// SourceTargIsVoid looks for.
void voidLine(TFConnection* connection, Target& t, bool blank, const QString& toPrintDoc) {
    // A line without an item is handled like a non-inventory one, so it takes the zero branch
    // unless it is blank. Without a connection the item type comes from the services.
    const int16_t itemType = t.item == 0  ? int16_t(kItemTypeNonInventory)
                             : connection ? TransItemType(*connection, t.item)
                                          : TransServices().itemType(t.item);
    if (blank || itemType == kItemTypeSubtotal || itemType == kItemTypeGroup ||
        itemType == kItemTypeEndOfGroup) {
        t.amount.SetEmptyDollar();
        t.quantity.SetEmptyQty();
        TargWorkQty(t).SetEmptyQty();
    } else {
        if (t.hasPayItem && !t.yearToDate.IsEmpty() && !IsZero(t.yearToDate)) {
            // Must run before the amount is zeroed, since it takes the amount back out of the
            // running total: a year-to-date of 1500 with an amount of 500 becomes 1000. An empty
            // or zero total is left as it is.
            t.yearToDate = BalSubtract(t.yearToDate, t.amount);
            t.wageBase.SetZeroDollar();
        }
        t.amount.SetZeroDollar();
        // A percentage price has no quantity to multiply, so the quantity is emptied and not set
        // to 0.
        if (t.unitPrice.IsPercent()) {
            t.quantity.SetEmptyQty();
        } else {
            t.quantity.SetZeroQty();
        }
        TargWorkQty(t).SetZeroQty();
    }
    // Part of the mark of a voided line: SourceTargIsVoid requires this state together with the
    // memo marker and the zero amount.
    t.cleared = 2;
    TargWorkLong(t) = 0;
    t.workShort = 0;
    t.received = false;
    t.manuallyClosed = false;
    t.toPrint = false;
    t.toEmail = false;
    if (!toPrintDoc.isEmpty() && t.document == toPrintDoc) {
        t.document.clear();
    }
    // Comes last, so the hook receives the line with its amounts and flags already reset.
    if (t.isReceipt) {
        WholeTransServices().resetReceiptLine(t);
    }
}

} // namespace

// Does nothing when no sales hook is registered.
void WholeTransNeighbours::resetReceiptLine(Target& line) {
    if (const auto& hook = SalesHooks().resetReceiptLine) {
        hook(line);
    }
}

WholeTransNeighbours& WholeTransServices() {
    return gServices ? *gServices : gDefaults;
}

void SetWholeTransServices(WholeTransNeighbours* services) {
    gServices = services;
}

// ---- Voiding

QString VoidMemoMarker() {
    return GetIndNSString(kMemoMarkers, kVoidMarkerIndex);
}

// Stops at the last existing line even if last is larger. A second run changes nothing, because
// marked memos are skipped. For a marker without a trailing blank, the memo Rent gets one blank
// between marker and text, while an empty memo gets the marker alone.
void PropagateVoidMemo(TransType& trans, int16_t last, const QString& marker) {
    for (int16_t i = 0; i <= last && i <= trans.lastTarg; ++i) {
        Target& t = trans.targs[size_t(i)];
        if (!startsWithMarker(t.memo, marker)) {
            // The stored marker stays as it is (voided lines are found by it); a memo reads after a blank.
            const bool blank =
                !t.memo.isEmpty() && !marker.endsWith(QLatin1Char(' ')) && !t.memo.front().isSpace();
            t.memo = marker + (blank ? QStringLiteral(" ") : QString()) + t.memo;
        }
    }
}

bool TEditVoidTrans(TFWindowRef window, TEditType& edit) {
    // The order matters: the payroll question is put only when there is a buffer and the
    // transaction may be edited.
    if (!edit.newT || !TEditTransAvailable(edit, kActionEdit) ||
        !WholeTransServices().confirmPayCheckVoid(*edit.newT)) {
        return true;
    }
    TransType& t = *edit.newT;
    const QString toPrintDoc = GetIndNSString(5200, 49);
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        // Blankness is determined before voidLine changes the line, and every line is voided,
        // whichever lines get the memo below.
        voidLine(edit.connection.get(), t.targs[size_t(i)], TargIsBlank(t, i), toPrintDoc);
    }
    TransView* object = TransViewGet(edit.view);
    const bool everyLine = edit.view == 18 || edit.view == 23 || (object && object->VoidAllTargets());
    PropagateVoidMemo(t, everyLine ? t.lastTarg : int16_t(0), VoidMemoMarker());
    edit.voidPending = true;
    edit.voided = true;
    edit.formBal2.SetZeroDollar();
    edit.formBal3.SetZeroDollar();
    t.poClosed = false;
    t.sickAccrued.SetEmptyQty();
    t.vacAccrued.SetEmptyQty();
    return window ? WholeTransServices().formWinRefresh(window) : true;
}

// All three conditions must hold, so a memo that merely begins with the marker does not make a
// line with an amount voided.
bool SourceTargIsVoid(const Target& line) {
    return startsWithMarker(line.memo, VoidMemoMarker()) && IsZero(line.amount) && line.cleared == 2;
}

// Converts the stored line to a Target first, so that stored and buffered lines are judged by the
// same test.
bool SourceTargIsVoid(const store::ObjectPtr& line) {
    if (!line) {
        return false;
    }
    Target t;
    Target_Entity2Object(*line, t);
    return SourceTargIsVoid(t);
}

// ---- The scrap

TransScrap TEditScrap() {
    const EdListScrap& s = ihaScrap();
    if (s.listId != kScrapTransaction) {
        return TransScrap{};
    }
    return TransScrap{s.listId, s.view, int16_t(s.extra), uint32_t(s.recNum)};
}

void TEditClearScrap() {
    ihaScrap() = EdListScrap{};
}

// Only the record number, view and line index are kept, so a later paste reads the transaction as
// it is stored then. Copying an unstored buffer puts record number 0 in the scrap, which paste
// refuses.
bool TEditCopyScrap(TFConnection& connection, TEditType& edit, int16_t lineIndex) {
    if (!edit.newT || TEditHasInBoundLinks(connection, edit, true, true)) {
        return false;
    }
    ihaScrap() = EdListScrap{kScrapTransaction, edit.view, int32_t(edit.newT->readRecNum), lineIndex};
    return true;
}

// Reads the referenced transaction into its own buffer, moves the line, strips the identity and
// records the result as new. An empty oldT and recMode 0 go with the cleared record numbers; with
// the old ones kept, recording would concern the original.
uint32_t TEditPasteScrap(TFConnection& connection, int16_t accnt) {
    const TransScrap scrap = TEditScrap();
    if (scrap.kind != kScrapTransaction || scrap.master == 0) {
        return 0;
    }
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || !FillTEditBuffer(connection, scrap.master, *edit, 1, false)) {
        return 0;
    }
    edit->oldT = std::make_shared<TransType>();
    edit->recMode = 0;
    TransType& t = *edit->newT;
    // The index was taken at copy time and the stored transaction may have fewer lines by now.
    const int16_t at = scrap.lineIndex;
    if (at < 0 || at > t.lastTarg) {
        return 0;
    }
    bool accountUsedElsewhere = false;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        accountUsedElsewhere = accountUsedElsewhere || (i != at && t.targs[size_t(i)].accnt == accnt);
    }
    // Another line may already use the target account. With lines on accounts 4 and 9, pasting the
    // second into 4 leaves it on 9, unless it is the source line, which moves in every case.
    if (at == t.srcTarg || !accountUsedElsewhere) {
        t.targs[size_t(at)].accnt = accnt;
    }
    t.readRecNum = 0;
    t.transNum = 0;
    TEditResetTargs(t);
    const int16_t v = edit->view;
    Target& pasted = t.targs[size_t(at)];
    // A line on a bank account takes that account's next document number, except in views 2, 25
    // and 26 and when it is still to be printed.
    if (TransAccntType(connection, accnt) == kAccntTypeBank && v != 2 && v != 25 && v != 26 &&
        !pasted.toPrint) {
        pasted.document = GetNextDoc(connection, accnt, true);
    }
    // Validation comes first, and a failure there keeps RecordTrans from running.
    if (!ValidateTrans(connection, *edit, true) || RecordTrans(connection, *edit, false) < 0) {
        return 0;
    }
    return uint32_t(TargOwnRecNum(edit->newT->targs[size_t(at)]));
}

// ---- Deleting

bool DeleteTrans(TFConnection& connection, TEditType& edit, bool withoutAsking, TFWindowRef window) {
    const uint32_t master = edit.newT ? edit.newT->readRecNum : 0;
    if (master == 0 || !TEditTransAvailable(edit, kActionDelete)) {
        return false;
    }
    // The questions are based on a fresh read, so unsaved edits in the buffer do not influence
    // them.
    std::unique_ptr<TransType> scratch = NewTransType();
    if (!scratch || ReadTrans(connection, master, *scratch, false) != 1) {
        return false;
    }
    bool emptyScrap = false;
    if (!withoutAsking) {
        bool yes = true;
        // Only one of these questions decides: condensed first, then links, then payroll, and the
        // general warning if neither links nor payroll asked. The scrap question below can follow
        // it.
        if (scratch->condensed) {
            yes = WholeTransServices().confirmCondenseDelete(window);
        } else {
            bool shown = false;
            yes = ConfirmLinkDelete(connection, *scratch, &shown, window);
            if (!shown) {
                bool handled = false;
                yes = WholeTransServices().confirmPayCheckDelete(*scratch, &handled, window);
                if (!handled) {
                    // An answer from payroll code that did not handle the question is discarded,
                    // and without the warning preference the deletion goes ahead unasked.
                    yes = true;
                    if (PrefGetPref()->warnOnDel()) {
                        const Target& first = scratch->targs[0];
                        const bool reconciled =
                            first.cleared == 2 && accountCanReconcile(connection, first.accnt);
                        yes = TFConfirmMsg(1, reconciled ? 10 : 2, window);
                    }
                }
            }
        }
        if (yes && TEditScrap().master == master) {
            yes = TFConfirmMsg(34, 35, window);
            emptyScrap = yes;
        }
        if (!yes) {
            return false;
        }
    }
    store::BeginTransaction(connection);
    const bool removed = RemoveTrans(connection, master);
    // A commit that fails leaves the transaction stored (the engine drops what was pending): no sound, and
    // the scrap keeps it.
    if (!TransEndStoreTransaction(connection, removed)) {
        return false;
    }
    // The second test covers withoutAsking, where emptyScrap stays false; a scrap left behind
    // would name a removed transaction.
    if (emptyScrap || TEditScrap().master == master) {
        TEditClearScrap();
    }
    WholeTransServices().deleteSound();
    return true;
}

// ---- Memorizing and duplicating

int16_t TEditMemorizeTrans(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return 2;
    }
    if (edit.view == 0) {
        TEditGuessView(edit.connection.get(), edit);
    }
    TransType& t = *edit.newT;
    t.targs[0].view = edit.view;
    if (edit.view == 0) {
        TF_ERROR(248, 0, 1);
        return 2;
    }
    if (edit.connection && TEditHasInBoundLinks(*edit.connection, edit, true, false)) {
        return 2;
    }
    QString name;
    if (edit.connection) {
        if (const Name* n = TransName(*edit.connection, t.targs[0].name)) {
            name = n->name;
        }
    }
    WholeTransNeighbours& services = WholeTransServices();
    const int16_t entry = name.isEmpty() ? int16_t(0) : services.findMemorized(name);
    TFWindowRef main = TFAlertPresenter().mainWindow();
    if (entry == 0) {
        return services.memorizedNewEntry(name, main, edit);
    }
    AlertRequest alert;
    alert.kind = 1;
    alert.style = AlertRequest::Style::Informational;
    alert.message = GetIndNSString(kMemorizedAlerts, 24).arg(name);
    alert.informativeText = GetIndNSString(kMemorizedAlerts, 23);
    alert.hasInformativeText = true;
    alert.buttons = {GetIndNSString(kMemorizedAlerts, 9), GetIndNSString(kMemorizedAlerts, 13),
                     GetIndNSString(kMemorizedAlerts, 3)};
    alert.defaultButton = 1;
    alert.escapeButton = 2;
    // Button 1 replaces the found entry and button 3 adds another one; button 2, which Escape also
    // gives, returns 2.
    switch (TFAlertPresenter().present(alert).button) {
    case 1:
        return services.memorizedReplace(entry, edit);
    case 3:
        return services.memorizedNewEntry(name, main, edit);
    default:
        return 2;
    }
}

TFWindowRef DuplicateTrans(std::shared_ptr<TFConnection> connection, TEditType& edit) {
    if (!connection || !edit.newT || !TFConfirmMsg(66, 67)) {
        return nullptr;
    }
    std::shared_ptr<TEditType> copy = NewTEditType();
    if (!copy) {
        return nullptr;
    }
    // Only outside a store transaction: a rollback inside one would undo the work of the code that
    // opened it.
    if (connection->transactionNestingLevel() == 0) {
        connection->rollback();
    }
    // The view and the first account are set before the fill, so that the blank transaction is
    // prepared for them.
    copy->view = edit.view;
    copy->newT->SetTotTargets(0);
    if (edit.newT->lastTarg >= 0) {
        copy->newT->targs[0].accnt = edit.newT->targs[0].accnt;
    }
    if (!FillTEditBuffer(*connection, 0, *copy, 0, false)) {
        return nullptr;
    }
    TEditCopy(*copy, edit);
    TransType& t = *copy->newT;
    // Follows TEditCopy so that no record number or header object taken from the source remains;
    // the window then edits a new transaction.
    t.readRecNum = 0;
    t.transNum = 0;
    copy->masterMO.reset();
    const DateType today = TransServices().newTransDate();
    t.date = today;
    // The lines hold their own dates, which must agree with the header's.
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        t.targs[size_t(i)].date = today;
    }
    copy->recMode = 0;
    TEditResetTargs(t);
    copy->oldT = std::make_shared<TransType>();
    return EditTrans(0, 0, copy->view, copy.get(), 0, 0, connection);
}
