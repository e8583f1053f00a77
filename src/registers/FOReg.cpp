#include "registers/FOReg.h"

#include "controls/FOList.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/ListObj.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <cmath>

namespace {

FOReg* ownerOf(const RegObj* reg) {
    return reg ? dynamic_cast<FOReg*>(reg->foReg) : nullptr;
}

QFont plainFormFont() {
    return CQ_fontWithPeloraID(CQ_GetPeloraFontPlain()).value_or(DrawingUserFont());
}

// The register the object's messages reach; none once its company document has gone.
RegObj* liveReg(FOReg& object, RegObj* creating) {
    RegObj* reg = object.regObj() ? object.regObj() : creating;
    return RegObjDocumentGone(reg) ? nullptr : reg;
}

} // namespace

RegEditingOps& RegEditing() {
    static RegEditingOps ops = RegDefaultEditing();
    return ops;
}

// ---- Creation

FOReg::FOReg(const FormObjInit& init) : FOControlCommon(init) {}

FOReg::~FOReg() {
    if (regObj_ && !closed_)
        RegObjDestroy(regObj_.get());
}

std::shared_ptr<FOReg> FOReg::make(const FormObjInit& init, Args args) {
    auto object = std::make_shared<FOReg>(init);
    if (!object->init(std::move(args), init.rect))
        return nullptr;
    return object;
}

std::shared_ptr<FOReg> FOReg::make(const FormObjInit& init, const FORegParams& params) {
    Args args;
    if (const auto* proc = std::any_cast<RegProc>(&params.regProc))
        args.roProc = *proc;
    args.accnt = params.account;
    TCritType crit;
    if (const auto* c = std::any_cast<TCritType>(&params.criteria))
        crit = *c;
    else if (const auto* p = std::any_cast<std::shared_ptr<TCritType>>(&params.criteria); p && *p)
        crit = **p;
    else if (const auto* raw = std::any_cast<TCritType*>(&params.criteria); raw && *raw)
        crit = **raw;
    args.crit = &crit;
    args.frameID = uint32_t(params.frameID);
    args.fsAccountReg = params.accountRegister;
    args.fsCustReg = params.customerRegister;
    return make(init, std::move(args));
}

bool FOReg::init(Args args, const QRectF& rect) {
    roProc_ = std::move(args.roProc);
    setIsAcceleratable(true);
    createViewer(nullptr, kControlFormView, 0, QString(), rect, 0);

    RegObjCreateArgs c;
    c.window = window();
    c.rect = rect;
    c.foReg = this;
    c.accnt = args.accnt;
    c.crit = args.crit;
    c.regProc = [](RegObj* reg, int16_t message, FormWord a, FormWord b) {
        return FORegObjProc(reg, message, a, b);
    };
    c.frameID = args.frameID;
    c.options = FormObj::isHidden() ? 0 : kRegOptVisible;
    c.fsAccountReg = args.fsAccountReg;
    c.fsCustReg = args.fsCustReg;
    c.view = &view_;
    c.connection = args.connection;
    if (const FOListScrollBarFactory& bars = GetFOListScrollBarFactory())
        c.scrollBar = [this, bars](TFWindowRef, uint32_t flags) {
            return bars(
                *this, [this]() -> ListObj* { return regObj_ ? regObj_->listObj.get() : nullptr; }, flags);
        };
    regObj_ = RegObjCreate(std::move(c));
    creating_ = nullptr;
    if (!regObj_)
        return false;
    setSpecialCursor(true);
    const QSizeF grid = RegObjGetGridSize(regObj_.get(), QSizeF(0, 0));
    if (grid.width() != 0 || grid.height() != 0)
        setRect(QRectF(rect.topLeft(), QSizeF(rect.width() + grid.width(), rect.height() + grid.height())));
    RegObjSetFont(regObj_.get(), plainFormFont());
    return true;
}

// ---- The grid's procedure

FormWord FORegObjProc(RegObj* reg, int16_t message, FormWord a, FormWord b) {
    FOReg* self = ownerOf(reg);
    if (!self)
        return 0;
    const auto notify = [self](int16_t n, FormWord d1, FormWord d2 = 0) {
        return self->proc() ? self->proc()(self, n, d1, d2, 0) : FormWord(0);
    };
    const auto pass = [&]() -> FormWord { return self->ro_proc() ? self->ro_proc()(reg, message, a, b) : 0; };
    const FormWord id = self->objID();
    switch (message) {
    case kFORegMsgFocus:
        notify(25, id);
        return pass();
    case kFORegMsgRestartEdits:
        return notify(1, id);
    case kFORegMsgKeyPreview:
        // The window's own keys come first.
        if (const FormWord taken = notify(2, id, b))
            return taken;
        return pass();
    case kRegMsgCreated:
        self->creating_ = reg;
        return pass();
    case kFORegMsgCursorRgn:
        notify(8, a, b);
        return 0;
    case kFORegMsgLeaveRow:
        notify(15, id, a);
        return 0;
    case kRegMsgEmptyColor:
        notify(17, id, b);
        return 0;
    case kFORegMsgBecomeCurrent:
        return notify(0, id);
    case kRegMsgMinMax:
        notify(22, a, b);
        return 0;
    case kFORegMsgClickProceed: {
        const TxList* before = reg->txList.get();
        const FormWord answer = notify(0, id);
        return reg->txList.get() != before ? 1 : answer;
    }
    case kRegMsgWillRebuild:
        return notify(28, id);
    default:
        return pass();
    }
}

// ---- Object messages

FormWord FOReg::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    RegObj* reg = liveReg(*this, creating_);
    const RegEditingOps& ops = RegEditing();
    switch (message) {
    case kObjClick: {
        if (!reg)
            return 0;
        const auto* event = reinterpret_cast<const FormEvent*>(d1);
        if (ops.click)
            ops.click(reg, event);
        else if (event && reg->listObj)
            ListContentClick(*reg->listObj, event->location, event->clickCount, false);
        return 0;
    }
    case kObjDrawItem:
        if (reg)
            RegObjDrawTarg(reg, uint32_t(d1));
        return 0;
    case kObjDraw: // the self-drawing view paints through the plain draw message
    case kObjDrawFromControl:
        drawRegister();
        return 0;
    case kObjExit: {
        const bool letGo = !reg || !ops.exit || ops.exit(reg, d1 != 0, int16_t(d2));
        if (!letGo)
            return 1;
        tellProc(15, objID(), d2);
        return 0;
    }
    case kObjGridSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1); size && reg)
            *size = RegObjGetGridSize(reg, *size);
        return 0;
    case kObjHilight:
        return RegObjGetCurTarg(reg);
    case kObjHide:
    case kObjObscure:
        FOControlCommon::objProc(message, d1, d2, d3);
        if (reg)
            RegObjHide(reg);
        return 0;
    case kObjInval:
        inval();
        if (reg && !FormObj::isHidden())
            RegObjInval(reg);
        return 0;
    case kObjKey:
        if (!reg)
            return 0;
        if (ops.key)
            return ops.key(reg, uint16_t(d1), uint32_t(d2));
        return reg->listObj && ListKey(*reg->listObj, uint16_t(d1)) ? 1 : 0;
    case kObjMenuDelete:
    case kObjMenuNew:
        if (reg && ops.splitTableObj)
            if (FormObj* split = ops.splitTableObj(reg))
                split->objProc(message, d1, d2, d3);
        return 0;
    case kObjNotify:
        if (const auto* notice = reinterpret_cast<const FormNotify*>(d2); reg && notice)
            RegObjNotify(reg, uint16_t(d1), long(notice->lData1), long(notice->lData2));
        return 0;
    case kObjRefresh:
        // Refreshed when the lines could be read.
        return reg && !RegObjReset(reg) ? 1 : 0;
    case kObjReveal:
    case kObjShow:
        FOControlCommon::objProc(message, d1, d2, d3);
        if (reg)
            RegObjShow(reg);
        return 0;
    case kObjSelect:
    case kObjSetFocus: {
        const bool selected = reg && ops.select && ops.select(reg, int32_t(d2), int16_t(d1));
        if (!selected)
            tellProc(25, objID());
        return 0;
    }
    case kObjIsSelectable:
        return 1;
    case kObjSetCursor:
        if (reg && ops.setCursor && d1)
            return ops.setCursor(reg, *reinterpret_cast<const QPointF*>(d1));
        return 0;
    case kObjSetFont:
        if (reg)
            RegObjSetFont(reg, plainFormFont());
        return 0;
    case kObjSetHilight:
        if (reg && ops.selectTarg)
            ops.selectTarg(reg, int32_t(d1));
        else if (reg && reg->listObj)
            ListSelectItem(*reg->listObj, int32_t(d1));
        return 0;
    case kObjUndo:
        if (reg && ops.undoTyping)
            ops.undoTyping(reg);
        return 0;
    case kObjValidate:
        return !reg || !ops.validateCurObj || ops.validateCurObj(reg, d1, d2) ? 0 : 1;
    default:
        return 0;
    }
}

void FOReg::drawRegister() {
    RegObj* reg = regObj_.get();
    if (isUnstable() || FormObj::isHidden() || !reg || RegObjDocumentGone(reg))
        return;
    drawInFormCoordinates([reg](const QRectF& update) { RegObjDraw(reg, update); });
}

bool FOReg::scrollWheelWithEvent(const FormEvent* event) {
    if (!event || event->delta.y() == 0 || !regObj_ || !regObj_->listObj || RegObjDocumentGone(regObj_.get()))
        return false;
    const double dy = event->delta.y();
    ListDoScroll(*regObj_->listObj, dy > 0 ? 1 : 2, int32_t(std::trunc(dy)));
    return true;
}

bool FOReg::magnifyWithEvent(const FormEvent* event) {
    if (!event || FormObj::isHidden() || !regObj_ || RegObjDocumentGone(regObj_.get()))
        return true;
    const bool oneLine = isOneLine && isOneLine();
    // Pinching out spreads one-line rows to two; pinching in folds two-line rows to one.
    if ((event->amount > 0 && oneLine) || (event->amount <= 0 && !oneLine))
        if (regObj_->regProc)
            regObj_->regProc(regObj_.get(), kFORegMsgToggleOneLine, 0, 0);
    return true;
}

void FOReg::setRect(const QRectF& rect) {
    FOControlCommon::setRect(rect);
    if (!regObj_)
        return;
    const double left = std::trunc(rect.x()), top = std::trunc(rect.y());
    const double right = left + std::trunc(rect.width()), bottom = top + std::trunc(rect.height());
    RegObjPosition(regObj_.get(), QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void FOReg::windowKeynessChanged() {
    if (regObj_)
        RegObjWindowKeynessChanged(regObj_.get());
}

void FOReg::minMaxInfo(QSizeF* minSize, QSizeF* maxSize) {
    if (ignoreInMinMaxCalculation()) {
        if (minSize)
            *minSize = QSizeF(0, 0);
        if (maxSize)
            *maxSize = QSizeF(0, 0);
        return;
    }
    if (minSize)
        *minSize = rect().size();
    if (maxSize)
        *maxSize = rect().size();
    if (regObj_)
        RegObjGetMinMaxInfo(regObj_.get(), minSize, maxSize);
}

std::optional<QRectF> FOReg::cursorRgn(const QPointF* point) {
    if (regObj_ && RegEditing().iBeamRgn)
        return RegEditing().iBeamRgn(regObj_.get(), point);
    return std::nullopt;
}

void FOReg::close() {
    if (regObj_ && !closed_)
        RegObjDestroy(regObj_.get());
    closed_ = true;
    FOControlCommon::close();
}

bool FOReg::validateUserInterfaceItem(const FormMenuItem& item) {
    return regObj_ && RegEditing().validateMenuItem && RegEditing().validateMenuItem(regObj_.get(), item);
}

int32_t FOReg::accessibleRowCount() const {
    return regObj_ && regObj_->listObj ? regObj_->listObj->totalItems : -1;
}

store::TFCoreDataAccess* FOReg::registerConnection() const {
    return regObj_ && !RegObjDocumentGone(regObj_.get()) ? regObj_->connection : nullptr;
}

void FOReg::refreshRegisterObjects() {
    if (regObj_) {
        RegObjReset(regObj_.get());
        RegObjInval(regObj_.get());
    }
}

void RegisterRegFormObject() {
    SetFormObjCreator(kFOReg,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOReg::make(init, std::get<FORegParams>(p));
                      });
}
