#pragma once

// The register windows: the window around a register grid of one balance-sheet account, an
// accounts-receivable account, the undeposited-funds account or one customer. Opening a register reuses
// the open window of the same account (or customer) or makes one from its form; the window keeps its
// record (RegData), answers the form engine (RegFormProc) and the grid (RegProc), shows the ending
// balance under the grid, keeps the chosen sort and line mode, takes a downloaded bank transaction and
// comes back with the saved desktop. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "registers/RegObj.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BatchCommand;
class EdListType;
class FOReg;
class PickList;
class TEditType;
class TxList;
struct TCritType;
namespace store {
class TFCoreDataAccess;
}

// Window kind of every register window in the window list.
inline constexpr int16_t kRegWindowKind = 10;
inline constexpr int16_t kRegWindowBit = int16_t(0x8000);
inline constexpr int16_t kRegCustomerOffset = 10000;

// Forms and their position sets.
enum RegForm : int16_t {
    kRegFormAccount = 11930,
    kRegFormUndeposited = 11940,
    kRegFormCustomer = 11960,
    kRegFormReceivable = 11970,
};

// Objects of the register forms.
enum RegFormObj : int16_t {
    kRegObjGrid = 11901,
    kRegObjRecord = 11902,
    kRegObjRestore = 11903,
    kRegObjEditTx = 11904,
    kRegObjOpenBal = 11905,
    kRegObjOneLine = 11906,
    kRegObjEndBalLabel = 11907,
    kRegObjEndBal = 11908,
    kRegObjQuickReport = 11909,
    kRegObjEndBalFrame = 11910,
    kRegObjGoTo = 11911,
    kRegObjSplits = 11912,
    kRegObjCustomer = 11913,
    kRegObjTimeCosts = 11916,
    kRegObjSort = 11921,
};

// Help ids by account.
inline constexpr int16_t kRegHelpReceivable = 25000;
inline constexpr int16_t kRegHelpPayable = 25100;
inline constexpr int16_t kRegHelpOther = 25200;

// The window's record, kept for the window's life. The fields in backticks of the form are bound by name.
struct RegData {
    std::shared_ptr<TCritType> criteria;
    int16_t account = 0;
    FormWinType* window = nullptr;
    int16_t colour = -1;
    uint8_t isOneLine = 0;
    uint8_t showOpenBal = 0;
    BalType endingBal = DollarType();
    int16_t helpID = kRegHelpOther;
    bool fsAccountReg = true;
    bool fsCustReg = false;
    int16_t name = 0;
    int16_t previousCustomer = 0;
    bool customerRefused = false;
    store::TFCoreDataAccess* connection = nullptr;
    int16_t sortNum = 10;
    int16_t formID = 0; // the form the window was made from
    // Kept for the binders and the pop-up for the window's life.
    std::shared_ptr<PickList> sortList;
    // The ending balance as shown (the amount object turns the sign for liabilities) and whether it is
    // drawn red.
    BalType shownEndingBal = DollarType();
    bool endingBalRed = false;
};

// ---- What the register windows ask of the areas above them. Each stays empty until its area registers
// it; the command it serves is disabled meanwhile.
struct RegWindowServices {
    // The report engine's quick report of a list entry (kind 23 lets the entry choose the report),
    // limited to the account when one is given (0: none).
    std::function<void(int16_t kind, int16_t account, int16_t listID, int16_t flag, int16_t entry)> rptGlance;
    // The missing-checks report of the register's account.
    std::function<void(int16_t account)> missingChecks;
    // The go-to window on a transaction list at a line, for the register window of that number; and the
    // line it shows as current.
    std::function<void(int16_t account, TxList* list, int32_t line, int16_t windowNumber)> gotoTrans;
    std::function<void(TxList* list, int32_t line)> gotoSetActiveTrans;
    // The shared colour panel: whether it is on screen; showing it (or pointing it at the window when it
    // shows already) with the colour, left alone when it shows that colour.
    std::function<bool()> colourPanelVisible;
    std::function<void(TFWindowRef window, const QColor& colour)> showColourPanel;
};
RegWindowServices& RegServices();

// ---- Opening and finding registers (each answers the register's window, or nullptr)
FormWinType* RegCreate(int16_t account, bool isOneLine, int32_t target);
// Lends the engine the customer register (Enter Statement Charges, a statement charge opened from a list)
// and the register at a line.
void InstallRegisterHooks();
FormWinType* RegCreateAccntWindow(int16_t account);
// Refused (with the warning) when the current user may not see the account.
FormWinType* RegAccnt(int16_t account);
FormWinType* RegCreateAccntBelowTopmostWindow(int16_t account, int16_t windowNumber, TFWindowRef window);
// accountType: the account-type criterion (2 accounts receivable).
FormWinType* RegCreateCustomerUseAccnt(int16_t accountType, int16_t customer, int32_t target);
// The customer register of the customer at a position of a names list's customers view.
FormWinType* RegCreateCustomer(EdListType* list, int32_t position);
// Statement charges (view 25) only: brings an open customer register forward, or opens the first
// customer's; warns and opens nothing when there is no customer.
FormWinType* RegCreateCustomerFromMenu(int16_t view);
// A memorized statement charge entered in its customer's register (two lines per transaction).
FormWinType* RegCreateCustomerUseMemorized(TEditType& edit);
FormWinType* RegGotoAccntTarg(int16_t account, int32_t target, bool warn, bool customerRegister,
                              int32_t splitTarget);
RegObj* RegGetRegObjForAccount(int16_t account);
bool RegAccntIsOpen(int16_t account);
void RegScrollToTransactionInRegister(int16_t account, int32_t target);
void RegBringAccountFront(int16_t account);
int16_t RegGetNameFromWin(TFWindowRef window);
// The open register window of an account (customer false) or of a customer; nullptr when none is open.
FormWinType* RegFindWindow(bool customer, int16_t recNum);
RegData* RegDataOf(const FormWinType* form);
// The window's number: (customer + 10000) for a customer register, else the account, with bit 0x8000.
int16_t RegWindowNumber(const RegData& data);

// ---- A downloaded bank transaction
struct RegDownloadedTx {
    DateType datePosted;
    BalType amount;
    QString name;
    QString checkNumber;
    QString memo;
    QString accountName;
    int16_t accountID = 0;  // an account record number; 0 none
    QString payeeAliasText; // the alias's result; empty: no alias
    bool hasPayeeAlias = false;
};
// Every ':' removed.
QString RegCleanDownloadedName(const QString& name);
// Enters the download as a new transaction on the blank line of the account's open register; answers
// the new transaction's edit connection, or nullptr when nothing was entered. The name is stored back
// without colons.
store::TFCoreDataAccess* RegAddNewTransactionInRegister(int16_t account, RegDownloadedTx& tx);

// ---- Choices by account
struct RegAccountFacts {
    int16_t type = 0;
    uint8_t special = 0;
    bool customerRegister = false;
    bool accountRegister = true;
    bool oneLine = false;
    bool showOpenBal = false;
    bool classes = false;
    bool severalReceivables = false;
};
// Positions in the registered frames and field dictionaries.
int16_t RegFrameIndex(const RegAccountFacts& f);
int16_t RegFieldDictIndex(const RegAccountFacts& f);
// Liability and equity accounts and special kind 4 show their balance negated.
bool RegNeedsNegBalance(int16_t type, uint8_t special);
// Whether the register offers a blank new-transaction line.
bool RegHasNewTx(int16_t type, uint8_t special, bool accountRegister);
bool RegIsReadOnly(int16_t type, uint8_t special);
// The fields of a line that may be edited in place (empty with true: none; false: no restriction).
struct RegEditableFields {
    bool restricted = false;
    std::vector<int16_t> fields;
};
RegEditableFields RegEditableFieldsFor(bool accountRegister, bool oneLine, uint8_t special, int16_t view,
                                       bool hasItemLines, bool touchesUndeposited);
// The sort pop-up: (value, title) in order; account registers add "Cleared status".
std::shared_ptr<PickList> RegSortPickList(bool accountRegister);
// The stored sort key of an account (10 for none or 0).
int16_t RegStoredSort(const QString& companyUUID, int16_t account);
// The grid's minimum size on a main screen of that visible width.
QSizeF RegGridMinSize(double screenWidth);
// The visible width of the main screen; replaceable for tests (an empty function restores the screen).
void RegSetScreenWidthSource(std::function<double()> source);
double RegMainScreenWidth();

// ---- Procedures
FormWord RegFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                     FormWord d2, FormWord d3);
FormWord RegProcFor(RegData* data, RegObj* reg, int16_t message, FormWord a, FormWord b);
void RepositionEndingBal(RegData* data);

// ---- What the saved desktop checks
struct RegEntryState {
    bool exists = false; // present and not deleted
    int16_t delCount = 0;
};
RegEntryState RegAccountState(int16_t account);
RegEntryState RegCustomerState(int16_t customer);
// Registers the saved-desktop handler once.
void RegInstallBatchHandler();
// Records the window with its command while the desktop is saved.
void RegSaveWindowRestoreInfo(TFWindowRef window, const RegData& data);
// Replays a saved record of a register window (format 1 or 2).
void RegReplayDesktopRecord(int16_t account, int16_t delCount, bool oneLine, int16_t customer,
                            int16_t format);
// The window's command for the window controller; kept here until the next one is asked for.
BatchCommand* RegNewBatchCommand(const RegData& data);

// Registers the register's titles, dictionaries and frames, the saved-desktop handler and the accounts
// list's opener (command 142). Answers 1.
int RegInitMod();
// The identifiers of the registered dictionaries and frames by position.
const std::array<int32_t, 32>& RegFieldDictIDs();
const std::array<uint32_t, 12>& RegFrameDictIDs();
