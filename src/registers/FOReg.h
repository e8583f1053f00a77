#pragma once

// The register form object: puts an account register grid (RegObj) on a form. The grid does the drawing,
// editing and recording; the object turns the form engine's object messages into calls of the grid, and
// stands between the grid and its window: the grid's own procedure is FORegObjProc, which answers some of
// the grid's messages through the form manager and passes the others on to the window's register
// procedure (ro_proc).
//
// What the grid does beyond showing lines (clicks in fields, keys, exits, recording) is answered by the
// register's editing half through RegEditing(); until that is installed a register browses read-only.

#include "controls/FOControlCommon.h"
#include "controls/FOControlListView.h"
#include "forms/FormWin.h"
#include "registers/RegObj.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct TCritType;
class TEditType;

// A downloaded bank transaction as the register enters it.
struct RegDownload {
    DateType datePosted;
    BalType amount;
    QString name;              // colons already removed
    QString checkNumber;       // empty for none
    QString memo;              // empty for none
    QString accountName;       // the account text to show; empty for none
    int16_t accountRecNum = 0; // an existing, valid account of that name, or of the download's id; 0 none
    QString payeeText;         // the text for the payee field (alias result or the name)
    bool hasPayeeAlias = false;
};

// The entry points of the register's editing half that the form object and the register windows call.
// Every member is optional: without it the answer is the read-only one noted.
struct RegEditingOps {
    // ---- Form-object messages
    std::function<void(RegObj*, const FormEvent*)> click;          // none: the list selects the row
    std::function<bool(RegObj*, bool validate, int16_t key)> exit; // true when the grid lets go; none: true
    std::function<FormWord(RegObj*, uint16_t key, uint32_t modifiers)> key; // none: the list's keys
    std::function<bool(RegObj*, int32_t item, int16_t mode)> select;        // none: false
    std::function<FormWord(RegObj*, const QPointF&)> setCursor;             // none: 0
    std::function<void(RegObj*, int32_t target)> selectTarg;
    std::function<void(RegObj*)> undoTyping;
    std::function<bool(RegObj*, FormWord a, FormWord b)> validateCurObj; // none: true
    std::function<std::optional<QRectF>(RegObj*, const QPointF*)> iBeamRgn;
    // The split table's object while the split area is shown; none otherwise.
    std::function<FormObj*(RegObj*)> splitTableObj;

    // ---- What the register window asks
    std::function<bool(RegObj*)> validateTEdit;                                // none: true
    std::function<bool(RegObj*, bool ask)> recordCurTx;                        // none: true
    std::function<FormWord(RegObj*, int32_t command, bool fromKey)> doCommand; // none: 0
    // 0 the line may be left, 1 it must be recorded first, 2 it cannot be left. None: 0.
    std::function<int16_t(RegObj*)> queryClose;
    std::function<void(RegObj*)> editCurTx;
    std::function<void(RegObj*, int32_t target, const TEditType* memorized)> gotoTarg;
    std::function<bool(RegObj*)> onBlankLine; // none: true
    // Whether the first line of the current transaction has no amount or a zero one. None: true.
    std::function<bool(RegObj*)> curTxAmountEmpty;
    std::function<void(RegObj*)> updateSrcAmountFields;
    std::function<bool(RegObj*, const FormMenuItem&)> validateMenuItem; // none: false
    // The name on the current line of the current transaction; 0 for none.
    std::function<int16_t(RegObj*)> curLineName;
    // Saves the pending transaction with asking; false when it could not be saved. None: true.
    std::function<bool(RegObj*)> savePending;
    // Starts a new transaction on the blank line and fills it from the download; answers the edit
    // connection of the new transaction, nullptr when none was started.
    std::function<store::TFCoreDataAccess*(RegObj*, const RegDownload&)> enterDownload;
    // Split area: shown, shown or hidden, and whether a split may start (3 yes, 2 only in the form).
    std::function<bool(RegObj*)> splitsShown;
    std::function<void(RegObj*, bool on)> turnOnSplits;
    std::function<int16_t(RegObj*)> okToSplit;
};
// The table in use; it starts as RegDefaultEditing(), the register's own editing half.
RegEditingOps& RegEditing();
RegEditingOps RegDefaultEditing();

class FOReg : public FOControlCommon, public FormWinRegister {
public:
    struct Args {
        RegProc roProc;
        int16_t accnt = 0;
        const TCritType* crit = nullptr; // copied by the grid
        uint32_t frameID = 0;
        bool fsAccountReg = true;
        bool fsCustReg = false;
        // The connection the lines are read through; none: the open company document's.
        store::TFCoreDataAccess* connection = nullptr;
    };
    // Nullptr when the grid could not be made.
    static std::shared_ptr<FOReg> make(const FormObjInit& init, Args args);
    // From the form builder's arguments (a RegProc, the account, a TCritType, the frame and the two flags).
    static std::shared_ptr<FOReg> make(const FormObjInit& init, const FORegParams& params);
    explicit FOReg(const FormObjInit& init);
    ~FOReg() override;

    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override;

    RegObj* regObj() const { return regObj_.get(); }
    void setRegObj(std::unique_ptr<RegObj> reg) { regObj_ = std::move(reg); }
    const RegProc& ro_proc() const { return roProc_; }
    void setRo_proc(RegProc proc) { roProc_ = std::move(proc); }

    bool scrollWheelWithEvent(const FormEvent* event) override;
    // Always consumed. A pinch that disagrees with the window's line mode toggles it (message 24).
    bool magnifyWithEvent(const FormEvent* event) override;
    void setRect(const QRectF& rect) override;
    void windowKeynessChanged() override;
    void minMaxInfo(QSizeF* minSize, QSizeF* maxSize) override;
    std::optional<QRectF> cursorRgn(const QPointF* point) override;
    QRectF borders() const override { return {6.0, 6.0, 0.0, 0.0}; }
    void close() override;
    bool validateUserInterfaceItem(const FormMenuItem& item) override;
    int32_t accessibleRowCount() const override;

    // The line mode the pinch compares with (the window's one-line flag); none: two lines.
    std::function<bool()> isOneLine;

    // FormWinRegister
    bool editsThroughSecondBuffer() const override { return true; }
    FormMgr* registerFormMgr() const override { return nullptr; }
    store::TFCoreDataAccess* registerConnection() const override;
    void refreshRegisterObjects() override;

private:
    friend FormWord FORegObjProc(RegObj* reg, int16_t message, FormWord a, FormWord b);
    bool init(Args args, const QRectF& rect);
    void drawRegister();

    FOControlListView view_{*this};
    std::unique_ptr<RegObj> regObj_;
    RegObj* creating_ = nullptr; // the grid while RegObjCreate runs
    RegProc roProc_;
    bool closed_ = false;
};

// The grid's procedure: answers through the form manager or passes on to the object's ro_proc; 0 when
// the grid has no owner.
FormWord FORegObjProc(RegObj* reg, int16_t message, FormWord a, FormWord b);

// Grid messages FORegObjProc translates (besides those RegObj.h names).
enum FORegGridMsg : int16_t {
    kFORegMsgFocus = 1,
    kFORegMsgRestartEdits = 2,
    kFORegMsgKeyPreview = 3,
    kFORegMsgCursorRgn = 5, // the same message as kRegMsgFormMgrPassed
    kFORegMsgLeaveRow = 10,
    kFORegMsgBecomeCurrent = 17,
    kFORegMsgClickProceed = 23,
    kFORegMsgToggleOneLine = 24,
};
static_assert(int(kFORegMsgCursorRgn) == int(kRegMsgFormMgrPassed));

// Registers the register object's maker with the form-object factory.
void RegisterRegFormObject();
