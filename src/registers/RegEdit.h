#pragma once

// Editing and recording the register's selected line: the line is loaded into an edit buffer on the
// register's own connection (or a blank new transaction is prepared), register fill-ins are put in for
// editing and taken out before anything compares, validates or saves, and the transaction is corrected,
// validated and recorded in one store transaction. The register's form manager is answered here. Main
// thread only.

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "registers/RegObj.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class FormMgr;
class FormObj;
class TEditType;
class Target;

// ---- The edit buffer's register flags (kept in the buffer's form flags)
// The source amount follows the other lines.
bool& RegTEditAutoSrcAmt(TEditType& edit);
// The due date was set by hand.
bool& RegTEditDueDateByHand(TEditType& edit);
// The transaction was entered from a downloaded bank transaction.
bool& RegTEditFromDownload(TEditType& edit);

// Neighbours the register calls that live in the sales and purchase forms; each may be left empty (the
// register then goes on as if they had nothing to say).
struct RegEditNeighbours {
    // False refuses recording (the customer's credit limit).
    std::function<bool(store::TFCoreDataAccess& connection, TEditType& edit)> invoiceCheckLimit;
    std::function<void(store::TFCoreDataAccess& connection, TEditType& edit, int16_t line, BalType quantity)>
        invoiceCheckInventory;
    std::function<DateType(int16_t terms, DateType date)> calculateDueDate;
    std::function<void(TEditType& edit, DateType changed)> calcBillTxDates;
    // A name's bill-to lines and terms.
    struct NameFacts {
        std::array<QString, 5> addr;
        int16_t terms = 0;
    };
    std::function<std::optional<NameFacts>(store::TFCoreDataAccess& connection, int16_t name)> readName;
};
RegEditNeighbours& RegNeighbours();

// The close question was already asked (cleared by every RegObjGotoTarg).
bool& RegAlreadyCheckedForSave();

// ---- The active edit buffer
// newTEdit (line 0) on the blank line, curTEdit (line curLine) on a stored line, none otherwise.
TEditType* RegObjGetTEdit(RegObj* reg, int16_t* lineIndex = nullptr);
bool RegObjIsSourceTarget(const RegObj* reg);
// The form manager's current object id; 0 when the objects are not built.
int16_t RegObjGetCurFieldID(const RegObj* reg);
// The register's edit connection, made on first use.
store::TFCoreDataAccess* RegObjEditConnection(RegObj* reg);

// ---- Selecting a line
// Loads list item `item` (the blank line at or past the count, nothing for -1) and rebuilds the objects.
void SetupNewTx(RegObj* reg, int32_t item);
void RegObjRefreshObjs(RegObj* reg);
// The line set-up deferred to the next turn of the event loop.
class SetupNewTxMsg : public TFAction {
public:
    explicit SetupNewTxMsg(RegObj* reg);
    void processMsg() override;
    RegObj* regObj() const { return reg_; }
    void setRegObj(RegObj* reg) { reg_ = reg; }

private:
    RegObj* reg_ = nullptr;
};
// Queues a SetupNewTxMsg for the register.
void RegObjPostSetup(RegObj* reg);
// Registers known to be alive; a queued set-up of a register that is gone does nothing.
void RegObjTrackLive(const RegObj* reg, bool live);

// ---- New transactions and fill-ins
void RegObjInitNewTrans(RegObj* reg);
void RestoreEndTx(RegObj* reg);
void FakeSourceFields(RegObj* reg, TEditType& edit);
void UndoFakeSourceFields(RegObj* reg, TEditType& edit);
// Before validating, saving or opening a form: a line besides the source, the balancing amount, the
// fill-ins taken out, the account checked and the view guessed.
void FixupRegTrans(store::TFCoreDataAccess& connection, RegObj* reg, TEditType& edit);
void VerifyAccount(RegObj* reg, TEditType& edit);

// ---- Recording, reverting, closing
bool RegObjValidateTEdit(RegObj* reg); // true when invalid
// The save the form manager asks for: 0 saved, 3 not saved.
FormWord RegObjSaveTEdit(RegObj* reg);
bool RegObjRecordCurTx(RegObj* reg, bool ask);
bool RegObjEditCurTx(RegObj* reg);
int16_t RegObjQueryClose(RegObj* reg);
void RegObjRestoreCurTx(RegObj* reg);
bool IsCurTransModified(RegObj* reg);
bool SaveRegTx(RegObj* reg, bool ask);
void RegObjAutoFill(RegObj* reg);
void RegObjSetMatchedFlag(RegObj* reg);
void RegObjClearMatchedFlag(RegObj* reg);
// The texts of the question before changing a transaction matched to a downloaded one.
QString RegMatchedTitle();
QString RegMatchedText();

void RegObjUndoTyping(RegObj* reg);
void RegObjUndoChanges(RegObj* reg);
bool RegObjValidateCurObj(RegObj* reg, bool report, bool copyData);
bool RegObjExit(RegObj* reg, bool validate);

// ---- The edit objects
void SetUpRegFormObjs(RegObj* reg);
// Moves the built objects (and the split area's) to the selected row after a scroll, resize or frame
// change; hides them when the row is out of sight.
void ResizeRegFormObjs(RegObj* reg);
void RegObjRestartRegForm(RegObj* reg, bool full);
void SynchUI(RegObj* reg);
// The register's answers to its form manager.
FormWord RegObjFMProc(FormMgr* fm, int16_t msg, FormObj* object, int16_t objID, FormWord a, FormWord b,
                      FormWord c);
// Message 8: the register's choice of the field after f (0 the manager's own order, -10000 none).
FormWord RegObjFieldLeft(RegObj* reg, int16_t f, int direction);
// Message 12: field f's value changed.
void RegObjFieldChanged(RegObj* reg, int16_t f);
// Message 6: field f was selected.
void RegObjFieldSelected(RegObj* reg, int16_t f);
// The register's rows of the opposite line (line 1 when the register line is 0, else line 0).
int16_t RegObjOppositeLine(const RegObj* reg);
