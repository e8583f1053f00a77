#include "forms/FormBuild.h"

#include "core/ErrorHandler.h"
#include "core/SystemMetrics.h"
#include "dict/gen/ResourcesLayouts.h"
#include "forms/FODataBinder.h"
#include "forms/FormObj.h"
#include "forms/PickList.h"

namespace {

constexpr int16_t kNegativeSize = 90;
constexpr int16_t kBottomAligned = -10000;

int16_t trunc16(int v) {
    return static_cast<int16_t>(v);
}

} // namespace

int16_t FormItemObjKind(int16_t itemKind) {
    switch (itemKind) {
    case 10:
    case 22:
    case 71:
        return kFOLabel;
    case 9:
        return kFOTable;
    case 3:
    case 4:
    case 5:
    case 14:
    case 25:
    case 26:
    case 27:
    case 28:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 55:
    case 63:
    case 86:
        return kFOButton;
    case 20:
    case 35:
    case 37:
        return kFOList;
    case 6:
    case 29:
    case 82:
        return kFOCheckBox;
    case 2:
    case 21:
    case 76:
    case 77:
        return kFOEdit;
    case 7:
    case 12:
    case 16:
        return kFOBorder;
    case 23:
    case 79:
        return kFOBitmap;
    case 24:
    case 30:
    case 83:
        return kFORadioBtn;
    case 8:
    case 32:
    case 34:
    case 69:
    case 70:
        return kFOPick;
    case 47:
        return kFOTabSet;
    case 50:
        return kFOReg;
    case 54:
    case 72:
        return kFOClr;
    case 58:
        return kFOSubForm;
    case 13:
        return kFOIcon;
    default:
        return kFormObjKindCount;
    }
}

std::optional<QRectF> FormRect2ClientRect(const FormViewRes& pos, const QRectF& prev, bool afterButton) {
    const int gap = afterButton ? 3 : 0;
    const int px = int(prev.x()), py = int(prev.y()), pw = int(prev.width()), ph = int(prev.height());
    const auto edge = [gap](int16_t v, int16_t prevStart, int16_t prevEnd) {
        if (v > 0)
            return v;
        if (v == 0)
            return prevStart;
        return trunc16(trunc16(prevEnd - v) + gap);
    };
    const int16_t x = edge(pos.pos.left, trunc16(px), trunc16(px + pw));
    const int16_t y = edge(pos.pos.top, trunc16(py), trunc16(py + ph));
    if (pos.pos.width < 0 || pos.pos.height < 0) {
        TF_ERROR(kNegativeSize, pos.pos.width < 0 ? pos.pos.width : pos.pos.height, 1);
        return std::nullopt;
    }
    const int16_t right = trunc16(x + (pos.pos.width > 0 ? pos.pos.width : pw));
    const int16_t bottom = trunc16(y + (pos.pos.height > 0 ? pos.pos.height : ph));
    return QRectF(x, y, trunc16(right - x), trunc16(bottom - y));
}

QRectF FormStandardHeight(int16_t itemKind, int16_t objID, int16_t posTop, const QRectF& rect,
                          const QRectF& prev) {
    const SystemMetrics* metrics = SystemMetrics::sharedInstance();
    int32_t height = 0;
    switch (itemKind) {
    case 25:
        if ((objID >= 2025 && objID <= 2028) || objID == 2802 || objID == 2803)
            return rect;
        height = metrics->pushButtonHeight();
        break;
    case 3:
    case 4:
    case 5:
    case 14:
    case 26:
    case 27:
    case 28:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 55:
    case 86:
        height = metrics->pushButtonHeight();
        break;
    case 29:
        height = metrics->checkBoxHeight();
        break;
    case 30:
        height = metrics->radioButtonHeight();
        break;
    default:
        return rect;
    }
    QRectF out = rect;
    out.setHeight(height);
    // Bottom-aligned even when the height already is the standard one: the top computed from -10000 is a
    // marker, not a place.
    if (posTop == kBottomAligned)
        out.moveTop(prev.bottom() - height);
    return out;
}

FormBuildArgs& FormBuildArgs::binder(std::shared_ptr<FODataBinder> b) {
    Arg a(Type::Binder);
    a.binder = std::move(b);
    return push(std::move(a));
}

FormBuildArgs& FormBuildArgs::pickList(std::shared_ptr<PickList> list) {
    Arg a(Type::PickList);
    a.pickList = std::move(list);
    return push(std::move(a));
}

FormBuildArgs& FormBuildArgs::args(FormBuildArgs nested) {
    Arg a(Type::Args);
    a.args = std::make_shared<FormBuildArgs>(std::move(nested));
    return push(std::move(a));
}

FormBuildArgs& FormBuildArgs::pushValue(Type type, std::any v) {
    Arg a(type);
    a.value = std::move(v);
    return push(std::move(a));
}

const FormBuildArgs::Arg* FormBuildArgs::peek(Type type) const {
    return next_ < args_.size() && args_[next_].type == type ? &args_[next_] : nullptr;
}

bool FormBuildArgs::beginGroup(const std::vector<int16_t>& accepted) {
    const Arg* a = peek(Type::Tag);
    if (!a)
        return false;
    for (int16_t t : accepted)
        if (static_cast<int16_t>(a->word) == t) {
            ++next_;
            return true;
        }
    return false;
}

std::optional<int32_t> FormBuildArgs::takeWord() {
    const Arg* a = peek(Type::Word);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->word;
}

std::optional<std::shared_ptr<FODataBinder>> FormBuildArgs::takeBinder() {
    const Arg* a = peek(Type::Binder);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->binder;
}

std::optional<std::shared_ptr<PickList>> FormBuildArgs::takePickList() {
    const Arg* a = peek(Type::PickList);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->pickList;
}

std::optional<std::shared_ptr<FormBuildArgs>> FormBuildArgs::takeArgs() {
    const Arg* a = peek(Type::Args);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->args;
}

std::optional<std::any> FormBuildArgs::takeValue(Type type) {
    if (type != Type::Procedure && type != Type::Criteria && type != Type::SubFormData)
        return std::nullopt;
    const Arg* a = peek(type);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->value;
}

std::vector<int16_t> FormItemAcceptedTags(int16_t itemKind, int16_t fieldType) {
    switch (itemKind) {
    case 2:
        return {fieldType};
    case 6:
    case 82:
        return {6};
    case 24:
    case 83:
        return {24};
    case 32:
    case 34:
    case 69:
        return {itemKind, 8};
    case 8:
    case 9:
    case 12:
    case 20:
    case 21:
    case 29:
    case 30:
    case 35:
    case 37:
    case 49:
    case 50:
    case 54:
    case 57:
    case 58:
    case 70:
    case 76:
    case 77:
        return {itemKind};
    default:
        return {};
    }
}
