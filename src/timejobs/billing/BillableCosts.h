#pragma once

// Billing a customer:job's time and costs from a sales form: the state of one billable time and costs
// window, its four lists (time, items, expenses, mileage) and their rows, choosing and hiding, the totals
// and the markup, the checks on OK, and the transfer settings of time. The lines the choices become and
// the marking of what was billed are in BillableLines.h; the window itself in BillableWindow.h.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TActList;
class TransType;

// The forms a window serves.
inline constexpr int16_t kTmExpInvoice = 600;
inline constexpr int16_t kTmExpSalesReceipt = 700;
inline constexpr int16_t kTmExpRegister = 11960;

// A row's use state.
inline constexpr int32_t kTmExpNotChosen = 0;
inline constexpr int32_t kTmExpInThisForm = 1; // billed by an unsaved line of this sales transaction
inline constexpr int32_t kTmExpChosen = 2;

// The tabs, in the order of the select-all flags.
enum TmExpTab : int16_t { kTmExpExpenses = 0, kTmExpTime = 1, kTmExpItems = 2, kTmExpMileage = 3 };

// The texts of the window's warnings and titles.
inline constexpr int16_t kTmExpWarnings = 1501;
inline constexpr int16_t kTmExpNoCustomer = 9, kTmExpNoMarkupAccnt = 19, kTmExpBadMarkupAccnt = 20,
                         kTmExpTooLarge = 41;
inline constexpr int16_t kTmExpSelectTexts = 500; // 1 "Select All", 2 "Clear All"
inline constexpr int16_t kTmExpProgressTexts = 580, kTmExpProgressTitle = 3;
inline constexpr int16_t kTmExpNoteColumnTexts = 475; // 1 notes, 2 descriptions
inline constexpr int16_t kTmExpXferTexts = 650;

struct TmExpRowBase {
    int32_t recNum = 0; // the cost line, activity or trip
    int32_t use = kTmExpNotChosen;
    uint8_t deleteIt = 0; // hidden for good
};

struct TeExpenseRow : TmExpRowBase {
    DateType date;
    int16_t vendor = 0;
    QString memo;
    BalType amount = DollarType();
    int16_t accnt = 0;
    int16_t clas = 0;
};

struct TeItemRow : TmExpRowBase {
    int16_t item = 0;
    QString memo;
    BalType quantity = QuantityType();
    BalType rate = DollarType();
    BalType amount = DollarType();
    int16_t clas = 0;
    DateType date;
};

struct TeTimeRow : TmExpRowBase {
    DateType date;
    int16_t employee = 0;
    int16_t job = 0;
    int16_t item = 0;
    int16_t clas = 0;
    BalType duration = QuantityType();
    BalType rate = DollarType();
    BalType amount = DollarType();
    QString note; // the activity's own note
    QString text; // what the row shows and the line takes: the note or the item's description
};

// A trip of the mileage list; the mileage code fills and reads these.
struct TeMileageRow : TmExpRowBase {
    DateType date;
    int16_t job = 0;
    int16_t item = 0;
    int16_t clas = 0;
    BalType miles = QuantityType();
    BalType rate = DollarType();
    BalType amount = DollarType();
    QString note; // the trip's own notes
    QString text; // what the row shows and the line takes: the notes or the item's description
};

// The state of one open window.
struct TmExpEdit {
    int16_t customerJob = 0;
    int16_t sourceAccnt = 0;
    uint8_t registerEntryDateChoice = 0;
    DateType userSuppliedDate;
    bool printOneItem = false;
    TransType* trans = nullptr; // the form's own; for the register the window's own below
    std::unique_ptr<TransType> registerTrans;
    std::unique_ptr<TransType> original;
    int16_t formKind = kTmExpInvoice;
    BalType markup = DollarType();
    int16_t markupAccnt = 0;
    BalType expSubTotal = DollarType();
    BalType markupAmount = DollarType();
    BalType expTotal = DollarType();
    bool taxable = false;
    std::vector<TeExpenseRow> expenses;
    std::vector<TeItemRow> items;
    BalType itemsTotal = DollarType();
    std::vector<TeMileageRow> mileage;
    BalType mileageTotal = DollarType();
    bool useNotes = false;
    bool combineActivities = false;
    std::unique_ptr<TActList> timeList;
    std::vector<TeTimeRow> time;
    BalType timeTotal = DollarType();
    BalType teTotal = DollarType();
    std::shared_ptr<store::TFCoreDataAccess> connection; // the window's edit connection
    store::TFCoreDataAccess* formConnection = nullptr;
    // Per tab: true while its select-all button says "select".
    std::array<bool, 4> selectAll{true, true, true, true};

    TmExpEdit();
    ~TmExpEdit();
    TmExpEdit(const TmExpEdit&) = delete;
    TmExpEdit& operator=(const TmExpEdit&) = delete;
};

// What the mileage code adds to the window: its list, total, texts, the hiding of trips and their billing.
// The chosen trips become lines through the same builder as time. Until it is filled in the mileage list
// is empty and nothing is marked.
struct BillableMileageHooks {
    std::function<bool(TmExpEdit&)> initList;              // TeMileageInitList
    std::function<void(TmExpEdit&)> recalcTotals;          // TeMileageRecalcTotals
    std::function<void(TmExpEdit&)> itemNotes;             // TeMileageItemNotes
    std::function<QString(const TmExpEdit&)> statusString; // the mileage status line
    // Bills the hidden trips; the number of chosen ones, or -1 when a hidden one could not be written.
    std::function<int32_t(store::TFCoreDataAccess&, TmExpEdit&)> process; // ProcessMileageList
    std::function<bool(store::TFCoreDataAccess&, TransType&)> markBilled; // TeMarkMileageBilled
    std::function<bool(store::TFCoreDataAccess&, int16_t)> hasUnbilled;   // TeUnbilledMileageCreateList
};
BillableMileageHooks& billableMileageHooks();

// ---- The lists

// The customer:job's billable expense lines (no item) and item lines, oldest first; the use state is
// "in this form" for a line a line of `trans` already bills.
std::vector<TeExpenseRow> TeExpenseInitCreateTxList(store::TFCoreDataAccess& connection, int16_t customerJob,
                                                    const TransType* trans);
std::vector<TeItemRow> TeItemInitCreateTxList(store::TFCoreDataAccess& connection, int16_t customerJob,
                                              const TransType* trans);
// The customer:job's billable, not yet billed activities as a time list; none without a job.
std::unique_ptr<TActList> TeUnbilledTimeCreateList(store::TFCoreDataAccess& connection, int16_t customerJob);
// Whether the customer:job has a cost line, an activity or a trip still to bill: counts, builds no rows.
bool TeHasUnbilledRecords(store::TFCoreDataAccess& connection, int16_t customerJob);
// Whether a line 1..n of the sales transaction bills the cost line.
bool TeInInvoice(const TransType* trans, int32_t lineRecNum);

// Builds the four lists for the state's customer:job; false when one could not be made.
bool TmExpFillLists(TmExpEdit& state);

// ---- Choosing

// A click on a row's "use" or "deleteIt" cell; rows in this form are left alone. Then the tab's totals.
void TmExpToggleUse(TmExpEdit& state, TmExpTab tab, size_t row);
void TmExpToggleHide(TmExpEdit& state, TmExpTab tab, size_t row);
// A new amount typed into an expense row: the row is chosen and shown. False (nothing changed) for a row
// of this form. The answer of the totals is in `withinLimit`.
bool TmExpExpenseAmountTyped(TmExpEdit& state, size_t row, BalType amount, bool* withinLimit = nullptr);
// The select-all button of the tab: chooses or clears every row that is neither hidden nor in this form.
void TmExpSelectAllItems(TmExpEdit& state, TmExpTab tab);
QString TmExpSelectAllString(const TmExpEdit& state, TmExpTab tab);

// ---- Totals

void TeTimeRecalcTotals(TmExpEdit& state);
void TeItemRecalcTotals(TmExpEdit& state);
// False when the markup or the total reached the limit: the markup was cleared (warning 41).
bool TeExpRecalcTotals(TmExpEdit& state);
bool TeExpRecalcMarkupTotal(TmExpEdit& state);
void TeRecalcFinalTotal(TmExpEdit& state);
void TmExpRecalcTab(TmExpEdit& state, TmExpTab tab);
int32_t TmExpChosenExpenses(const TmExpEdit& state);

// The check on OK: 0, or the warning of list 1501 that refuses it (19 no markup account, 20 a markup
// account of receivables, payables or undeposited funds).
int16_t TmExpValidate(store::TFCoreDataAccess& connection, const TmExpEdit& state);

// ---- Transfer settings

// The time status line by the two choices.
QString TmExpTimeXferStatus(const TmExpEdit& state);
// Each time row's text: its note when notes are used, else its item's description.
void TeTimeItemNotes(TmExpEdit& state);
// The dialog's rule: choosing to combine always transfers descriptions.
void TmExpXferCombineChanged(bool& combine, bool& useNotes);
// Applies the dialog's result for the list (1 time, 3 mileage); true when the text column changed.
bool TmExpApplyXferSettings(TmExpEdit& state, int16_t listKind, bool useNotes, bool combine);
