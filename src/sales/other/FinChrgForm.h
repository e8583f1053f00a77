#pragma once

// The Assess Finance Charges window: form 11800 over the finance-charge model, one at a time, holding the
// company's finance-charge lock while it is open. Its grid lists the overdue customers and jobs with their
// charges (tick, untick, type a charge); the model's live lists keep it current. Assess Charges records
// one finance-charge invoice per ticked customer; the saved desktop reopens it on its account.

#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"
#include "registers/ReconBatchCommand.h"
#include "sales/other/FinChrg.h"

#include <QString>

#include <cstdint>
#include <memory>

class FormObj;
class FormWinType;
class PeloraTable;
namespace store {
class TFCoreDataAccess;
}

inline constexpr int16_t kFinChrgAccntLabelObj = 11801;
inline constexpr int16_t kFinChrgAccntObj = 11802;
inline constexpr int16_t kFinChrgDateObj = 11803;
inline constexpr int16_t kFinChrgGridObj = 11804;
inline constexpr int16_t kFinChrgReportObj = 11805;
inline constexpr int16_t kFinChrgMarkAllObj = 11806;
inline constexpr int16_t kFinChrgUnmarkAllObj = 11807;
inline constexpr int16_t kFinChrgPrefsObj = 11808;
inline constexpr int16_t kFinChrgPrintObj = 11809;

// The grid's columns.
enum FinChrgColumn : int16_t {
    kFinChrgAssessCol,
    kFinChrgDateCol,
    kFinChrgCustCol,
    kFinChrgOverdueCol,
    kFinChrgChargeCol
};

// One grid row as the grid reads it.
struct FinChrgGridRow {
    bool assess = false;
    DateType date;
    QString cust; // at most 210 bytes
    BalType overdue = DollarType(0, 0, true);
    BalType charge = DollarType(0, 0, true);
};

// The window's record: what the form binds (assessment date, account, print mark) and the model.
struct FinChrg {
    DateType date;
    int16_t acct = 0;
    bool print = false;
    // The connection goes after the model and its lists.
    std::shared_ptr<store::TFCoreDataAccess> connection;
    std::unique_ptr<FinChrgModel> model;
    bool rebuildPending = false;
};

// Opens the window (account 0: the first receivables account) or brings the open one forward. Without a
// finance-charge item nothing opens: multi-user mode says so, single-user mode offers the settings.
void AssessFinanceCharges(int16_t accnt);
// The open window and its record; nullptr when none is open.
FormWinType* FinChrgFindWindow();
FinChrg* FinChrgCurrent();

FormWord FinChrgFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);
FormWord FinChrgTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

// The saved-desktop command of the window: its account and that account's delete count, so that a replay
// reopens the window on the account only while it is still the same record.
class FinChrgBatchCommand : public AccountBatchCommand {
public:
    static constexpr int16_t kKind = kFinChrgWindowKind;
    FinChrgBatchCommand() : AccountBatchCommand(kFinChrgWindowKind, 0) {}
    explicit FinChrgBatchCommand(int16_t accnt) : AccountBatchCommand(kFinChrgWindowKind, accnt) {}
    // The window on the stored account while it is the same record, else menu command 267.
    void Execute() override;
};

// The saved desktop's handler of kind 20: it makes the empty commands a replay reads into.
using FinChrgBatchHandler = WindowBatchHandler<FinChrgBatchCommand>;

// The menu handler "AssessFinanceCharges" and the window's saved-desktop command (kind 20).
void InstallFinanceChargesWindow();
