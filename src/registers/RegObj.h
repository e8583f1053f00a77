#pragma once

// The register object: the lines of one account's transactions as a scrolling grid, one transaction per
// row of one or two text lines under a header of column titles. It owns the scrolling list that draws
// the rows and the live transaction list that supplies them, lays out the current frame, draws header
// and rows with the drawing layer into the context that has the drawing focus, keeps its rows current
// through the list's notices and rebuilds the list in the stored sort order. Its owner answers its
// questions through the client procedure. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "forms/ListObj.h"
#include "records/TransactionRecords.h"
#include "registers/RegFrames.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class FormMgr;
class FormObj;
struct RegSplitState;
class TEditType;
class TxList;
struct TCritType;
namespace store {
class Store;
class TFCoreDataAccess;
class TFCoreDataAccessHelper;
} // namespace store

class RegObj;
// The client procedure: (register, message, a, b) -> answer.
using RegProc = std::function<FormWord(RegObj* reg, int16_t msg, FormWord a, FormWord b)>;

// Messages of the client procedure the display sends.
enum RegMsg : int16_t {
    kRegMsgCreated = 4,
    kRegMsgEndingBal = 8, // a: const BalType*
    kRegMsgGeometry = 11,
    kRegMsgEmptyColor = 12, // b: int16_t* colour id
    kRegMsgNumberText = 14, // a: const Target*, b: QString*
    kRegMsgFieldDict = 15,
    kRegMsgMinMax = 18, // a: QSizeF* minimum, b: QSizeF* maximum
    kRegMsgWantsBlankLine = 19,
    kRegMsgWillRebuild = 26,
    // Editing (RegEdit.cpp, RegKeys.cpp).
    kRegMsgPasteEnabled = 0,
    kRegMsgFieldFocused = 1,
    kRegMsgRestarted = 2,
    kRegMsgKey = 3, // a: field id, b: the key
    // The form manager's cursor region changed (its message 50): a the rectangle taken out, b the one
    // added. The grid's form object reports it to its own form manager (kFORegMsgCursorRgn).
    kRegMsgFormMgrPassed = 5,
    kRegMsgDoubleClick = 6,
    kRegMsgNameChanged = 7,    // a: TEditType* of the new transaction whose first line's name changed
    kRegMsgLeaveRow = 10,      // a: key (9, 25 or 0), b: the form manager's flag
    kRegMsgAllowedFields = 13, // a: int16_t[32] field ids, b: TEditType*
    kRegMsgFullRestart = 17,
    kRegMsgNewTrans = 20,    // a: TEditType*
    kRegMsgCopyEnabled = 21, // a: TEditType*
    kRegMsgReadOnly = 22,    // a: TEditType*, b: line index
    kRegMsgClickNoObjs = 23,
    kRegMsgDigitOne = 24,
    kRegMsgPasteTarget = 25,
    kRegMsgLetterO = 27,
};

inline constexpr int32_t kRegNoFutureItem = 2147483647;
// Creation option: created visible.
inline constexpr int32_t kRegOptVisible = 1;
// The default sort key of a register: by date, with running balances.
inline constexpr uint8_t kRegDefaultSort = 10;

// The texts of one row as last drawn, by frame entry; balances are not kept (they follow the row's place).
struct RegRowTexts {
    int32_t fieldDict = kRegNoFieldDict;
    uint32_t frameID = kRegNoFrame;
    std::array<QString, kRegMaxEntries> text;
    std::array<int16_t, kRegMaxEntries> color{};
    uint8_t cleared = 0;
};

struct RegObjCreateArgs {
    TFWindowRef window = nullptr;
    QRectF rect;
    FormObj* foReg = nullptr;
    int16_t accnt = 0;
    const TCritType* crit = nullptr; // copied
    RegProc regProc;
    uint32_t frameID = 0;
    int32_t options = kRegOptVisible;
    bool fsAccountReg = true;
    bool fsCustReg = false;
    // Where the rows are drawn and the list's scroll bar (both optional; the view is not owned).
    ListObjView* view = nullptr;
    ListScrollBarFactory scrollBar;
    // The connection the lines are read through; none: the open company document's.
    store::TFCoreDataAccess* connection = nullptr;
};

class RegObj {
public:
    RegObj();
    ~RegObj();
    RegObj(const RegObj&) = delete;
    RegObj& operator=(const RegObj&) = delete;

    FormObj* foReg = nullptr;
    TFWindowRef window = nullptr;
    QRectF regRect, hdrRect, listRect;
    std::unique_ptr<ListObj> listObj;
    std::unique_ptr<TxList> txList;
    std::unique_ptr<TCritType> tCrit;
    QFont font;
    RegProc regProc;
    uint32_t frameID = kRegNoFrame;
    RegFrame frame;
    uint16_t fieldCount = 0;
    uint16_t fixedWidth = 0;
    bool stretches = false;
    int16_t regColor = 6;
    int32_t fieldDictID = kRegNoFieldDict;
    int16_t endTxLines = 0;
    int32_t curItem = -1;
    int32_t curTargNum = 0;
    int32_t curMasterNum = 0;
    bool atEndTx = false;
    bool readOnly = true;
    bool recording = false;
    int16_t accnt = 0;
    bool scrolling = false;
    bool resizeAfterScroll = false;
    bool objsObscured = false;
    int32_t firstFutureItem = kRegNoFutureItem;
    DateType tomorrow;
    int16_t helpID = 0;
    bool hidden = false;
    bool firstSelect = true;
    bool setupPending = false;
    bool splitsOn = false;
    bool revealAfterScroll = false;
    bool fsAccountReg = true;
    bool fsCustReg = false;
    store::TFCoreDataAccess* connection = nullptr;
    // When the connection is the company document's: that document's store, which tells whether the
    // document (and so the connection) is still there (RegObjDocumentGone).
    bool readsDocument = false;
    std::weak_ptr<store::Store> documentStore;

    // The row texts by line record number; see RegObjDropRowTexts.
    std::unordered_map<uint32_t, RegRowTexts> rowTexts;
    // The company's special accounts the texts ask about, read at each rebuild (0: none).
    int32_t undepositedAccnt = 0;
    // A list replaced while it was telling the register something; freed at the next safe point.
    std::unique_ptr<TxList> retiredList;
    bool inTxListProc = false;
    // The split area's objects while it has them (RegSplit.h).
    std::shared_ptr<RegSplitState> split;

    // ---- Editing the selected line (RegEdit.cpp, RegKeys.cpp)
    // The edit buffers of the selected stored line and of the blank line.
    std::unique_ptr<TEditType> curTEdit;
    std::unique_ptr<TEditType> newTEdit;
    // The register account's line in the selected transaction (0: the source line).
    int16_t curLine = 0;
    // Holds the edit objects over the selected row; made at creation.
    std::unique_ptr<FormMgr> formMgr;
    bool objsReady = false;
    bool endTxInForm = false;
    // The field a refused recording put the keyboard in (the empty account of a line with money); the
    // button that recorded leaves it there.
    int16_t refusedField = 0;
    // The line's payee was just added on the fly: it brings no account, so a recording that lacks one
    // stops in the account field without a refusal, and the user gives the account first.
    bool payeeJustAdded = false;
    int16_t debitFieldID = 0;
    int16_t creditFieldID = 0;
    struct FieldSlot {
        bool hasObj = false;
        bool asText = false;
        int16_t fieldID = 0;
    };
    std::array<FieldSlot, kRegMaxEntries> fieldSlots{};
    // Values filled in for editing only; taken out again before anything compares, validates or saves.
    bool nameFaked = false;
    bool toPrintFaked = false;
    bool numFaked = false;
    bool hasDueDate = false;
    // The register's own connection for editing and recording, made on first use.
    std::shared_ptr<store::TFCoreDataAccessHelper> editConnection;
};

// ---- Life cycle
// The register, or none when its list could not be made.
std::unique_ptr<RegObj> RegObjCreate(RegObjCreateArgs args);
// Runs the queued deferred actions first, then lets go of the list object and the transaction list.
void RegObjDestroy(RegObj* reg);
// The register reads through the company document's connection and that document has gone (its store
// closed): nothing it holds of the company may be read, drawn or changed any more.
bool RegObjDocumentGone(const RegObj* reg);

// ---- Geometry and appearance
void RegObjPosition(RegObj* reg, const QRectF& rect);
void RegObjSetFrame(RegObj* reg, uint32_t frameID);
void RegObjSetFont(RegObj* reg, const QFont& font);
void RegObjSetColor(RegObj* reg, int16_t colorID);
void RegObjCalcFrameRegions(RegObj* reg);
// The same with the scroll bar shown or not, as the list has just announced it.
void RegObjCalcFrameRegions(RegObj* reg, bool scrollBarShown);
QSizeF RegObjGetGridSize(const RegObj* reg, QSizeF proposed);
// The cell (relative to a row) of the first entry with the column; the zero rectangle when none.
QRectF RegObjGetFieldRect(const RegObj* reg, int16_t column);
void RegObjSetHelpID(RegObj* reg, int16_t helpID);
// Forwarded to the owner as message 18 with the two pointers.
void RegObjGetMinMaxInfo(RegObj* reg, QSizeF* min, QSizeF* max);
void RegObjWindowKeynessChanged(RegObj* reg);
void RegObjShow(RegObj* reg);
void RegObjHide(RegObj* reg);
void RegObjInval(RegObj* reg);

// The split area under a row, the split table in it and its three buttons, from the row's rectangle
// and the rectangle of the row's last cell.
struct RegSplitRects {
    QRectF area, table, close, clear, recalc;
};
RegSplitRects RegObjSplitRects(const QRectF& row, const QRectF& lastCell);

// ---- Queries
int32_t RegObjGetCurTarg(const RegObj* reg);
// The running balance after the last line; zero money for an empty or missing list.
BalType RegObjGetEndingBal(const RegObj* reg);
// The list index of the first line dated after today's date at creation; kRegNoFutureItem for none.
int32_t RegObjFirstFutureItem(const RegObj* reg);

// ---- Showing transactions
// Draws the header when the update rectangle is empty or meets it, then the rows likewise.
void RegObjDraw(RegObj* reg, const QRectF& update);
void RegObjDrawTarg(RegObj* reg, uint32_t item);
// Rebuilds the transaction list in the stored sort order; true when the list was not made.
bool RegObjReset(RegObj* reg);
// A program notice forwarded by the register window (the notification bus's numbers).
void RegObjNotify(RegObj* reg, uint16_t notice, long dat1, long dat2);
// The preferences changed: the frame is asked again when force, or when the class or customer tracking
// changed; the rows are redrawn when force or the account-number preference changed.
void RegObjPrefsChanged(RegObj* reg, bool force, bool classesOrCustomersChanged, bool accountNumbersChanged);
// The list's and the transaction list's procedures (registered by the register itself).
FormWord RegObjListProc(RegObj* reg, ListObj* list, int16_t msg, FormWord a, FormWord b, FormWord c);
int32_t RegObjTxListProc(RegObj* reg, TxList& list, int16_t message, const struct TxUpdate* notice);

// The user default that keeps an account's sort key, for a company and an account.
QString RegSortDefaultsKey(const QString& companyUUID, int16_t accnt);

// ---- Cell texts
// Whether the amount column of the field shows the amount of a line of that view.
bool RegObjCanDisplayNegativeDebit(const RegObj* reg, BalType amount, int16_t view, int16_t fieldID);
struct RegCellText {
    QString text;
    int16_t just = 0;
    int16_t color = -2; // -2 the default text colour, 9 red
};
// The text of a cell for a line (item index within the list; editing: the blank line's edit buffer).
RegCellText RegObjFieldToString(RegObj* reg, int16_t fieldID, const Target& line, TxList* list, int32_t item,
                                bool editing);
// A statement charge shows the quantity, rate and item of its next line.
void RegObjFakeStmtChgInfo(store::TFCoreDataAccess* connection, Target& line);
// The cached texts of a row; all of them when recNum is 0.
void RegObjDropRowTexts(RegObj* reg, uint32_t recNum = 0);
