#pragma once

// Review Paycheck: one employee's proposed paycheck shown before it is recorded (form 29800, modal), with
// its earnings, other payroll items and the employee's and the company's summaries, each a grid the user
// edits; every change recalculates the paycheck. From Pay Employees it works through the marked rows one
// employee at a time; over a stored paycheck (the check form's Paycheck Detail…) it shows that paycheck.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "payroll/paychecks/CalcPayItem.h"
#include "payroll/paychecks/PayEmployees.h"

#include <QSizeF>

#include <memory>
#include <vector>

class CPaidEmployee;
class FormMgr;
class FormWinType;
class PeloraTable;
class TEditType;

inline constexpr int16_t kReviewPaycheckFormID = 29800;
inline constexpr int16_t kReviewEarnings = 29801;
inline constexpr int16_t kReviewOthers = 29802;
inline constexpr int16_t kReviewCoSummary = 29803;
inline constexpr int16_t kReviewEmpSummary = 29804;
inline constexpr int16_t kReviewEndDate = 29805;
inline constexpr int16_t kReviewName = 29806;
inline constexpr int16_t kReviewSkip = 29807;
inline constexpr int16_t kReviewClassLabel = 29808;
inline constexpr int16_t kReviewClass = 29809;
inline constexpr int16_t kReviewEmpTitle = 29811;
inline constexpr int16_t kReviewCoTitle = 29812;
inline constexpr int16_t kReviewBeginDate = 29813;
inline constexpr int16_t kReviewBlock = 29816;
inline constexpr int16_t kReviewSick = 29818;
inline constexpr int16_t kReviewVacation = 29820;

// The data of one review run.
struct ReviewPaycheck {
    DateType payEmployeesDate;
    TEditType* hTEdit = nullptr;
    std::unique_ptr<CPaidEmployee> pPaidEmp;
    std::vector<PayEmployeeTable>* hPayEmpList = nullptr;
    int16_t listPos = 0;
    int16_t listLen = 0;
    int16_t numChecked = 0;
    int16_t numToDo = 0;
    bool formIsDirty = false;
    bool dateIsDirty = false;
    bool curRowModified = false;
    CCalcList pWageItems;
    bool skip = false;
    DateType payPeriodBeginDate;
    DateType payPeriodEndDate;
    BalType sickAvailable;
    BalType vacAvailable;
    BalType netCheck;
    int16_t clas = 0;

    // The paycheck a valid new paycheck's validation left its store transaction open on.
    bool transactionOpen = false;
    // A paycheck was recorded by the window's last run.
    bool recorded = false;
    // The progress of a restart is up.
    bool restartProgress = false;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    std::unique_ptr<TEditType> ownEdit;

    ReviewPaycheck();
    ~ReviewPaycheck();
    ReviewPaycheck(const ReviewPaycheck&) = delete;
    ReviewPaycheck& operator=(const ReviewPaycheck&) = delete;
};

// One row of the four grids.
struct ReviewRow {
    int16_t payItem = 0;
    BalType rateOrYTD;
    BalType amt;
    int16_t customer = 0;
    int16_t clas = 0;
    int16_t item = 0;
};

// Reviews the marked rows one employee at a time; the number of rows still marked. A recorded paycheck
// unmarks its row and the next marked employee follows; closing the window ends the run.
int16_t DoReviewPaychecks(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t accnt,
                          DateType checkDate, DateType payPeriodEnd, bool toPrint,
                          std::vector<PayEmployeeTable>& rows, int16_t marked);
// Reviews a stored paycheck over its form's edit buffer, which takes the reviewed lines.
bool TFPReviewPaycheck(FormWinType* paycheckForm, TEditType& edit);

// The review under way and its window; nullptr when none is open.
ReviewPaycheck* ReviewPaycheckCurrent();
FormWinType* ReviewPaycheckWindow();

// The grid of the window built afresh and redrawn on the next turn of whichever loop runs, out of the grid
// callback that changed the figures: the review runs modally, where the deferred actions would wait until
// it ends while the check amount already shows the new figures.
void ReviewPaycheckReinitGrid(FormWinType* form, int16_t id);
void RecalcAndDisplay(FormWinType* form, ReviewPaycheck& r);
void RefreshEmpSummary(FormWinType* form, ReviewPaycheck& r);
void RefreshCoSummary(FormWinType* form);
void ResetCoTitle(FormWinType* form, ReviewPaycheck& r);
void ResetEmployeeTitle(FormWinType* form, ReviewPaycheck& r);
void AddTableRowToDisk(FormWinType* form, ReviewPaycheck& r, CCalcPayItem& item);
bool DeleteTableRow(FormWinType* form, ReviewPaycheck& r, CCalcPayItem* item);
bool ValueChanged(BalType oldAmount, BalType newAmount);
// The employee's name as the window's title shows it: over 25 characters, 21 and "...".
QString ReviewPaycheckName(const QString& name);
// The window's objects laid out for a new size from the old one.
void ReviewPaycheckLayout(FormMgr* fm, QSizeF oldSize, QSizeF newSize, int16_t numToDo);

// The table procedures of the four grids and the employee summary's footer.
FormWord EarningsTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord CustomsTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord CoSummaryTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord EmpSummaryTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord EmpSummaryFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);
