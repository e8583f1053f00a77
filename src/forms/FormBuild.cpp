/*
 * Turns a FORM resource, a stream of numbered items, into the objects of a form manager. A Builder
 * walks the stream: settings items change the running BuildState, and object items become an
 * ObjSpec that create turns into a form object with its place, colour and key-view link. What the
 * resource cannot hold (binders, procedures, pick lists) comes from FormBuildArgs, a queue read in
 * step with the stream, so the caller must push its groups in item order. Places come from an FRCT
 * position set, one record per object made, or else from the layout manager. A nested form runs a
 * second Builder on a copy of the state, in the same window and manager.
 */
#include "forms/FormBuild.h"

#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "dict/ResourceRead.h"
#include "dict/gen/ResourcesLayouts.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWindowHost.h"
#include "forms/LayoutMgr.h"
#include "forms/PickList.h"
#include "printing/engine/DrawingObjects.h"

#include <algorithm>

namespace {

constexpr int16_t kNegativeSize = 90;
// A marker value in the top field of a position record, asking for the object's bottom to line up
// with the bottom of the previous one.
constexpr int16_t kBottomAligned = -10000;

// Keeps the low 16 bits, so that coordinates wrap as 16-bit numbers: 40000 becomes -25536.
int16_t trunc16(int v) {
    return static_cast<int16_t>(v);
}

} // namespace

// Maps an item to the class of object it makes; several items share a class and differ in the
// style that objectItem sets. kFormObjKindCount means that no object comes of the item, as with
// settings, tabs (49) and nested forms (57).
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

// Resolves a position against the previous object. A positive edge is absolute, 0 repeats the
// previous start, and a negative one is a distance past the previous end. With a previous x of 10
// and width of 50, left -8 gives 60 + 8 = 68, or 71 after a button. A width or height of 0 repeats
// the previous size.
std::optional<QRectF> FormRect2ClientRect(const FormViewRes& pos, const QRectF& prev, bool afterButton) {
    const int gap = afterButton ? 3 : 0;
    const int px = int(prev.x()), py = int(prev.y()), pw = int(prev.width()), ph = int(prev.height());
    // The return type is deduced, so each return has to be an int16_t; trunc16 around the last sum
    // sees to that besides wrapping it.
    const auto edge = [gap](int16_t v, int16_t prevStart, int16_t prevEnd) {
        if (v > 0)
            return v;
        if (v == 0)
            return prevStart;
        return trunc16(trunc16(prevEnd - v) + gap);
    };
    const int16_t x = edge(pos.pos.left, trunc16(px), trunc16(px + pw));
    const int16_t y = edge(pos.pos.top, trunc16(py), trunc16(py + ph));
    // Negative values have a meaning for edges but none for sizes. The empty result makes the
    // Builder stop the form.
    if (pos.pos.width < 0 || pos.pos.height < 0) {
        TF_ERROR(kNegativeSize, pos.pos.width < 0 ? pos.pos.width : pos.pos.height, 1);
        return std::nullopt;
    }
    // The far edges wrap at 16 bits but the subtraction below wraps back, so the size survives: x
    // 32000 and width 1000 give right -32536, and -32536 - 32000 is 1000 again.
    const int16_t right = trunc16(x + (pos.pos.width > 0 ? pos.pos.width : pw));
    const int16_t bottom = trunc16(y + (pos.pos.height > 0 ? pos.pos.height : ph));
    return QRectF(x, y, trunc16(right - x), trunc16(bottom - y));
}

// Replaces the height of buttons, check boxes and radio buttons of certain kinds with the
// platform's. Other kinds return the rectangle unchanged, and for them the bottom-aligned marker
// is not resolved either. With a previous bottom of 100 and a height of 20, a marked object gets
// top 80.
QRectF FormStandardHeight(int16_t itemKind, int16_t objID, int16_t posTop, const QRectF& rect,
                          const QRectF& prev) {
    const SystemMetrics* metrics = SystemMetrics::sharedInstance();
    int32_t height = 0;
    switch (itemKind) {
    case 25:
        // These object ids keep the height their position gives, although other items of kind 25
        // take the standard one.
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

// A null binder is a legal argument: it still occupies its place in the queue, and takeBinder
// returns it as present but null.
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
    // Arguments are elements of a FormBuildArgs, so a nested list is held by pointer and not by
    // value. The shared pointer also lets the list outlive the caller's temporary.
    a.args = std::make_shared<FormBuildArgs>(std::move(nested));
    return push(std::move(a));
}

// The type travels beside the std::any, so that takeValue can tell a procedure from criteria
// without looking inside.
FormBuildArgs& FormBuildArgs::pushValue(Type type, std::any v) {
    Arg a(type);
    a.value = std::move(v);
    return push(std::move(a));
}

// Looks at the next argument without consuming it. The end of the queue and an argument of another
// type both give nullptr, so the take methods need no bounds test of their own.
const FormBuildArgs::Arg* FormBuildArgs::peek(Type type) const {
    return next_ < args_.size() && args_[next_].type == type ? &args_[next_] : nullptr;
}

// Consumes the tag when it is one of the accepted ones and leaves the cursor alone otherwise. With
// {32, 8} accepted, a tag 8 opens the group; a tag 20 stays in the queue. An empty list accepts
// nothing.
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

// Two levels of absence: an empty optional means that the next argument is not a binder, while a
// null pointer inside means that the caller pushed none on purpose.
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
    // Words, binders, lists and nested arguments do not live in `value` and have take methods of
    // their own, so asking for them here is refused even when one is next.
    if (type != Type::Procedure && type != Type::Criteria && type != Type::SubFormData)
        return std::nullopt;
    const Arg* a = peek(type);
    if (!a)
        return std::nullopt;
    ++next_;
    return a->value;
}

// Gives the tags that may open an item's argument group. An edit field (2) is tagged with its
// field type, so a caller that pushes type 10 for a field of type 11 is caught. Check boxes 6 and
// 82 share tag 6, radio buttons 24 and 83 share 24, and picks 32, 34 and 69 also accept the plain
// pick tag 8. An empty list means the item has no group.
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

// ---- The build ----------------------------------------------------------------------------------------

namespace {

using CarbonResourceMgr::Resource;

constexpr int16_t kMissingResource = 1;
constexpr int16_t kTagMismatch = 55;
constexpr int16_t kBadListBinder = 315;
constexpr int16_t kNoWindow = 361;
constexpr int16_t kUnreachableItem = 59;
constexpr int16_t kLayoutDirectiveAlone = 2;

// Moves past the NUL-terminated text at the cursor, then to the next even offset.
void skipText(Resource& at) {
    at.SkipString();
    at.EvenAddr();
}

// Reads the record at the cursor but does not move it: each caller has to skip the item's bytes
// afterwards. This also allows two records to be read from one place, as the edit item does.
template <class Record>
Record readRecord(const Resource& at, std::unique_ptr<DataDictInfo> dict) {
    Record r{};
    CarbonResourceMgr::ReadFrom(&r, *dict, at);
    return r;
}

// Moves past a record: its fixed bytes, then each of its texts.
void skipRecord(Resource& at, uint32_t fixedBytes, int texts) {
    // Clamped to what remains, so that a resource cut short leaves the cursor at its end and the
    // item loop stops there.
    at += int32_t(std::min(fixedBytes, at.Remaining()));
    for (int k = 0; k < texts; ++k)
        skipText(at);
}

bool isLayoutDirective(int16_t kind) {
    return (kind >= 128 && kind <= 133) || kind == 31611 || kind == 32125;
}

// The kinds for which `colour` asks the background object for its erase colour instead of merely
// referring to that object.
bool hasBkgndColourRule(int16_t kind) {
    switch (kind) {
    case 5:
    case 6:
    case 24:
    case 82:
    case 83:
    case 86:
        return true;
    default:
        return false;
    }
}

// What one object item asks the form manager to make.
struct ObjSpec {
    // Stays at this value for items that make no object; `item` then skips create.
    int16_t objKind = kFormObjKindCount;
    int16_t objID = 0;
    uint32_t style = 0;
    std::vector<FormArg> extras;
    std::shared_ptr<FODataBinder> binder;
    // Set by the edit item alone; `colour` uses it to find out whether the field is selectable.
    int16_t fieldType = 0;
    bool ownColours = false; // kind 12: the colours are already in `color`
    FOColor color;
    bool smallFont = false;
};

// Builds a form; `keyViewsBack` (may be null) gets the ends of the key-view chain the build left.
bool buildForm(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t posID, const BuildState* state,
               int16_t width, int16_t height, FormBuildArgs& args, BuildState* keyViewsBack);

class Builder {
public:
    // The resources and the state are copied, so reading moves private cursors and a parent's
    // settings are not changed by a nested build. The arguments are held by reference, since
    // taking them has to advance the caller's queue. The missing frct is remembered in hasFrct_,
    // which selects between position records and layout manager throughout.
    Builder(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t windowID, bool modal, Resource form,
            const Resource* frct, const BuildState* state, FormBuildArgs& args, BuildState* keyViewsBack)
        : window_(window), fm_(fm), formID_(formID), windowID_(windowID), modal_(modal), at_(form),
          args_(args), keyViewsBack_(keyViewsBack) {
        if (frct) {
            frct_ = *frct;
            hasFrct_ = true;
        }
        if (state)
            s_ = *state;
    }

    bool run(int16_t width, int16_t height) {
        LayoutMgr* layout = LayoutMgr::sharedInstance();
        // Without a position set the layout manager places the objects, so it must know the form
        // manager and begin a form before the first item arrives.
        if (!hasFrct_ && layout) {
            layout->setHFormMgr(fm_);
            layout->newForm();
        }
        // Ends at a kind word of 0, at fewer than two bytes, or at the first failure. Objects made
        // before a failure are not removed here.
        while (ok_ && at_.Remaining() >= 2) {
            const auto kind = static_cast<int16_t>(static_cast<short>(at_));
            if (kind == 0)
                break;
            at_ += 2;
            item(kind);
            // An item may end on an odd byte after its texts, while kind words lie at even
            // offsets.
            at_.EvenAddr();
        }
        if (!hasFrct_ && layout) {
            // A failed form is not laid out; the manager is reset so that its half-collected
            // objects do not leak into the next form.
            if (ok_)
                layout->layoutForm(width, height);
            else
                layout->reset();
        }
        // Done after the loop because the window can work out the key-view order only once the
        // views exist.
        if (TFWindowRef w = platformWindow(); w && TFFormWindowHost().autorecalculatesKeyViewLoop(w))
            TFFormWindowHost().recalculateKeyViewLoop(w);
        // These numbers serve as the label colour for later items, nested forms included, so they
        // are released at the very end.
        for (int16_t id : ownedColours_)
            CQ_DestroyPeloraColor(id);
        // A nested build returns just the two ends of the chain, so the parent can link its next
        // view to the nested form's last one.
        if (keyViewsBack_) {
            keyViewsBack_->firstKeyView = s_.firstKeyView;
            keyViewsBack_->lastKeyView = s_.lastKeyView;
        }
        return ok_;
    }

private:
    TFWindowRef platformWindow() const { return window_ ? window_->window() : nullptr; }

    // Reports the error and clears ok_, which ends the item loop. It answers false so that a
    // reader can write `return fail(...)`.
    bool fail(int16_t code, int32_t value) {
        TF_ERROR(code, value, 1);
        ok_ = false;
        return false;
    }

    // The argument group of the item; a missing or wrong group is a fault of the caller.
    bool group(int16_t itemKind, int16_t objID, int16_t fieldType = 0) {
        if (args_.beginGroup(FormItemAcceptedTags(itemKind, fieldType)))
            return true;
        // A nested form has no object id of its own, so the item kind is reported in its place.
        return fail(kTagMismatch, itemKind == 57 ? 57 : objID);
    }
    template <class T>
    bool need(const std::optional<T>& v, int16_t objID) {
        return v ? true : fail(kTagMismatch, objID);
    }
    bool binder(ObjSpec& o) {
        auto b = args_.takeBinder();
        if (!need(b, o.objID))
            return false;
        o.binder = *b;
        // The base a binder came with is replaced by the data of this form manager. A null binder
        // is allowed and makes an object bound to nothing.
        if (o.binder)
            o.binder->setData(fm_->data);
        return true;
    }
    // Readers chain these calls as `a ? word(id) : std::nullopt`. After the first missing argument
    // nothing more is taken, so one item reports one error and the last result alone needs
    // testing.
    std::optional<int32_t> word(int16_t objID) {
        auto w = args_.takeWord();
        if (!w)
            fail(kTagMismatch, objID);
        return w;
    }
    std::optional<std::any> value(FormBuildArgs::Type type, int16_t objID) {
        auto v = args_.takeValue(type);
        if (!v)
            fail(kTagMismatch, objID);
        return v;
    }

    void item(int16_t kind) {
        FormViewRes pos{};
        // Peeks at the next position record without advancing; create moves on once an object
        // exists. A settings item thus sees the record of the object after it and uses none up.
        // Without a position set the record stays zero, which resolves to the previous rectangle.
        if (hasFrct_)
            pos = readRecord<FormViewRes>(frct_, FormViewRes_DD());
        const std::optional<QRectF> rect = FormRect2ClientRect(pos, s_.prevRect, s_.afterButton);
        // Cleared by each item, so the extra gap reaches no further than the item directly after
        // the button.
        s_.afterButton = false;
        if (!rect) {
            ok_ = false;
            return;
        }
        s_.itemKind = kind;
        s_.objRect = *rect;
        s_.statusFlags = hasFrct_ && pos.isVisible == 0 ? kFormStatusHidden : 0;
        // Kept for create, which needs the raw top to recognise the bottom-aligned marker.
        pos_ = pos;

        ObjSpec o;
        if (!objectItem(kind, o) || !ok_)
            return;
        if (o.objKind != kFormObjKindCount)
            create(kind, o);
    }

    // Reads an object item into the request, or handles a setting item; false when the build failed.
    bool objectItem(int16_t kind, ObjSpec& o) {
        // Preset from the table; the default branch below takes it back for kinds that are not
        // read here.
        o.objKind = FormItemObjKind(kind);
        switch (kind) {
        case 1:
            return windowItem();
        case 2: {
            auto edit = readRecord<FormEditRes>(at_, FormEditRes_DD());
            int16_t maxLines = 0;
            uint32_t fixed = 6;
            // These field types carry one more word, the line count, so the item is 8 bytes long
            // instead of 6. The longer record is read from the same place, and the cursor moves
            // once, by the right length.
            if (edit.fieldType == 9 || edit.fieldType == 57 || edit.fieldType == 78 || edit.fieldType == 81) {
                maxLines = readRecord<FormMultiLineEditRes>(at_, FormMultiLineEditRes_DD()).maxLines;
                fixed = 8;
            }
            skipRecord(at_, fixed, 0);
            o.objID = edit.objID;
            o.fieldType = edit.fieldType;
            // Goes through uint16_t so that a negative field type would not spread its sign into
            // the upper half of the style.
            o.style = uint16_t(edit.fieldType);
            if (!group(kind, o.objID, edit.fieldType) || !binder(o))
                return false;
            int32_t listType = 0, listView = 0;
            // Field type 73 has no list in the field table; the caller names the list and its view
            // in two further words after the binder.
            if (edit.fieldType == 73) {
                auto t = word(o.objID);
                auto v = t ? word(o.objID) : std::nullopt;
                if (!v)
                    return false;
                listType = *t;
                listView = *v;
            }
            const FieldInfo* info = GetFieldInfo(edit.fieldType);
            // A justification setting of 4 means the field type's own; other values override it.
            // An empty slot in the table counts as left.
            const int16_t just = s_.just == 4 ? (info ? info->just : 0) : s_.just;
            o.extras = {int32_t(edit.maxChars),  int32_t(maxLines),      int32_t(just), std::monostate{},
                        int32_t(s_.borderStyle), int32_t(s_.dropButton), listType,      listView};
            return true;
        }
        case 3:
        case 4:
        case 5:
        case 14:
        case 86: {
            auto b = readRecord<FormBtnRes>(at_, FormBtnRes_DD());
            skipRecord(at_, 2, 1);
            o.objID = b.objID;
            // Plain button styles: kind 3 gets 0x3031, 4 gets 0x3111, 14 gets 0x3001, and kinds 5
            // and 86 share 0x3011. Kind 3 also widens the gap before the item after it.
            o.style = kind == 3 ? 0x3031 : kind == 4 ? 0x3111 : kind == 14 ? 0x3001 : 0x3011;
            o.extras = {b.title, int32_t(-1), int32_t(-1)};
            o.smallFont = kind == 86;
            if (kind == 3)
                afterButtonNext_ = true;
            return true;
        }
        case 6:
        case 82:
        case 29: {
            auto c = readRecord<FormCheckRes>(at_, FormCheckRes_DD());
            skipRecord(at_, 2, 1);
            o.objID = c.objID;
            o.style = kind == 29 ? 0x3009 : 4;
            o.extras = {c.title};
            o.smallFont = kind == 82;
            // The record is already skipped at this point, so the arguments are matched last. The
            // group comes before the binder because the queue holds them in that order.
            return group(kind, o.objID) && binder(o);
        }
        case 7:
        case 16: {
            auto b = readRecord<FormBorderRes>(at_, FormBorderRes_DD());
            skipRecord(at_, 4, 1);
            o.objID = b.objID;
            // A style of -1 in the item stands for the border style last set by item 15.
            o.extras = {int32_t(b.style == -1 ? s_.borderStyle : b.style), b.title, int32_t(0)};
            return true;
        }
        case 12: {
            auto b = readRecord<FormSetBkgndRes>(at_, FormSetBkgndRes_DD());
            skipRecord(at_, 4, 0);
            o.objID = b.objID;
            if (!group(kind, o.objID))
                return false;
            // Four words in the order text colour, its mono value, back colour, its mono value.
            auto fg = word(o.objID);
            auto fgMono = fg ? word(o.objID) : std::nullopt;
            auto bk = fgMono ? word(o.objID) : std::nullopt;
            auto bkMono = bk ? word(o.objID) : std::nullopt;
            if (!bkMono)
                return false;
            o.ownColours = true;
            o.color.use = 3;
            // The new numbers belong to the object that create makes, or are released there if it
            // cannot be made. The state remembers them without owning them, for a later item 18.
            o.color.fgID = CQ_CreatePeloraColor(QColor::fromRgb(QRgb(*fg)), int16_t(*fgMono));
            o.color.bkID = CQ_CreatePeloraColor(QColor::fromRgb(QRgb(*bk)), int16_t(*bkMono));
            s_.savedBkgndFg = o.color.fgID;
            s_.savedBkgndBk = o.color.bkID;
            o.extras = {int32_t(b.style == -1 ? s_.borderStyle : b.style), QString(), int32_t(1)};
            return true;
        }
        case 8:
        case 70:
        case 34:
        case 69:
        case 35:
        case 37: {
            auto p = readRecord<FormPickRes>(at_, FormPickRes_DD());
            skipRecord(at_, 4, 0);
            o.objID = p.objID;
            if (!group(kind, o.objID) || !binder(o))
                return false;
            // This list writes its choice into an integer, so the bound field must be 2 or 4 bytes
            // wide; other sizes stop the form.
            if (kind == 35 && o.binder && o.binder->dataSize() != 2 && o.binder->dataSize() != 4)
                return fail(kBadListBinder, o.binder->dataSize());
            // Kinds 34, 69 and 37 load their list with IDLoadResource, the others with
            // LoadResource, from the same resource id field.
            const bool byID = kind == 34 || kind == 69 || kind == 37;
            std::shared_ptr<PickList> list(byID ? PickList::IDLoadResource(p.pickResID)
                                                : PickList::LoadResource(p.pickResID));
            if (!list) {
                ok_ = false; // reported by the pick list
                return false;
            }
            // Lists receive the pick list alone. Picks also receive a leading 0 and the border
            // style, and kinds 34 and 69 the drop-button setting on top.
            if (kind == 35 || kind == 37) {
                o.style = 0x1000;
                o.extras = {std::any(list)};
            } else {
                o.style = kind == 70 || kind == 69 ? 0x200 : 0;
                o.extras = {int32_t(0), std::any(list), int32_t(s_.borderStyle)};
                if (kind == 34 || kind == 69)
                    o.extras.emplace_back(int32_t(s_.dropButton));
            }
            return true;
        }
        case 32: {
            auto p = readRecord<FormUserPickRes>(at_, FormUserPickRes_DD());
            skipRecord(at_, 2, 0);
            o.objID = p.objID;
            if (!group(kind, o.objID) || !binder(o))
                return false;
            // The list comes from the caller instead of a resource. Its absence from the queue is
            // an error, a null list is not.
            auto list = args_.takePickList();
            if (!need(list, o.objID))
                return false;
            o.extras = {int32_t(0), std::any(*list), int32_t(s_.borderStyle), int32_t(s_.dropButton)};
            return true;
        }
        case 20: {
            auto l = readRecord<FormListRes>(at_, FormListRes_DD());
            skipRecord(at_, 2, 0);
            o.objID = l.objID;
            if (!group(kind, o.objID) || !binder(o))
                return false;
            auto style = word(o.objID);
            if (!style)
                return false;
            o.style = uint32_t(*style);
            return true;
        }
        case 9: {
            auto t = readRecord<FormTableRes>(at_, FormTableRes_DD());
            skipRecord(at_, 4, 0);
            o.objID = t.objID;
            if (!group(kind, o.objID))
                return false;
            // The caller pushes the size word, then the body procedure, then the footer procedure.
            // The column set comes from the resource, and the current label colour and help offset
            // are passed along, so items setting those must stand before the table.
            auto size = word(o.objID);
            auto body = size ? value(FormBuildArgs::Type::Procedure, o.objID) : std::nullopt;
            auto footer = body ? value(FormBuildArgs::Type::Procedure, o.objID) : std::nullopt;
            if (!footer)
                return false;
            o.extras = {int32_t(t.colResID),     *size, *body, *footer, int32_t(s_.labelColor.fgID),
                        int32_t(fm_->helpOffset)};
            return true;
        }
        case 10:
        case 22:
        case 71: {
            auto l = readRecord<FormLabelRes>(at_, FormLabelRes_DD());
            skipRecord(at_, 2, 1);
            // Labels of kind 71 are anonymous: the id in the record is ignored and replaced by -1.
            o.objID = kind == 71 ? int16_t(-1) : l.objID;
            o.style = s_.labelStyle;
            o.extras = {l.title, int32_t(kind == 22 ? s_.borderStyle : 0)};
            return true;
        }
        case 13: {
            auto i = readRecord<FormIconRes>(at_, FormIconRes_DD());
            skipRecord(at_, 4, 0);
            o.objID = i.objID;
            o.extras = {int32_t(i.resID), int32_t(1)};
            return true;
        }
        case 21: {
            auto c = readRecord<FormEdListCrit>(at_, FormEdListCrit_DD());
            skipRecord(at_, 2, 0);
            o.objID = c.objID;
            // The value sits where the edit item puts its field type, so this object behaves as
            // field type 37.
            o.style = 37;
            if (!group(kind, o.objID) || !binder(o))
                return false;
            auto list = word(o.objID);
            auto view = list ? word(o.objID) : std::nullopt;
            if (!view)
                return false;
            // The eight extras stand in the same positions as those of the edit item, with the
            // criteria in the fourth place that an edit item leaves empty.
            o.extras = {int32_t(0),
                        int32_t(-1),
                        int32_t(0),
                        FormBuildLoadCriteria(kind, int16_t(*list), int16_t(*view)),
                        int32_t(s_.borderStyle),
                        int32_t(s_.dropButton),
                        int32_t(0),
                        int32_t(0)};
            return true;
        }
        case 76:
        case 77: {
            auto c = readRecord<FormEdListCritRes>(at_, FormEdListCritRes_DD());
            skipRecord(at_, 4, 0);
            o.objID = c.objID;
            o.style = kind == 77 ? 37 + 0x3000 : 37;
            if (!group(kind, o.objID) || !binder(o))
                return false;
            // Unlike item 21, the list comes from the record's resId and the caller supplies no
            // words; the kind itself is passed as the view argument.
            o.extras = {int32_t(0),
                        int32_t(-1),
                        int32_t(0),
                        FormBuildLoadCriteria(kind, c.resId, kind),
                        int32_t(s_.borderStyle),
                        int32_t(s_.dropButton),
                        int32_t(0),
                        int32_t(0)};
            return true;
        }
        case 23:
        case 79: {
            auto b = readRecord<FormBitmapRes>(at_, FormBitmapRes_DD());
            // An item 23 is 8 bytes long, two fewer than a 79, and has no res256ID of its own.
            // Clearing it keeps bytes of the next item from passing as an id.
            if (kind == 23)
                b.res256ID = 0;
            skipRecord(at_, kind == 23 ? 8 : 10, 0);
            o.objID = b.objID;
            o.extras = {int32_t(b.resID), int32_t(b.maskID), int32_t(b.res256ID), int32_t(0),
                        int32_t(b.bmStyle)};
            return true;
        }
        case 24:
        case 83:
        case 30: {
            auto r = readRecord<FormRadioRes>(at_, FormRadioRes_DD());
            skipRecord(at_, 4, 1);
            o.objID = r.objID;
            o.style = kind == 30 ? 0x3009 : 2;
            o.extras = {int32_t(r.value), r.title};
            o.smallFont = kind == 83;
            return group(kind, o.objID) && binder(o);
        }
        case 25:
        case 26:
        case 27:
        case 28:
        case 55: {
            auto b = readRecord<FormIconBtnRes>(at_, FormIconBtnRes_DD());
            skipRecord(at_, 10, 1);
            o.objID = b.objID;
            // The style is put together from bits. Kind 27 with a title and a nonzero draw3D gives
            // 0x1401 | 0x2000 | 0x30 = 0x3431, the very style that the ready-made buttons 39 and
            // 40 use; kind 28 gives 0x3511 in the same way, as kind 41 does.
            o.style = b.draw3D == 0 ? 0x10401 : 0x1401;
            if (!b.title.isEmpty())
                o.style |= 0x2000;
            if (kind == 25 || kind == 55)
                o.style |= 0x10;
            else if (kind == 27)
                o.style |= 0x30;
            else if (kind == 28)
                o.style |= 0x110;
            if (kind == 27)
                afterButtonNext_ = true;
            o.extras = {b.title, int32_t(b.upIconRes), int32_t(b.dnIconRes)};
            return true;
        }
        case 39:
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45: {
            // Indexed by kind - 39: kind 39 takes string 8 of list 1500, kind 42 string 12 and
            // kind 45 string 11. The item itself stores no title, just the object id.
            static constexpr uint16_t kTitleIndex[] = {8, 3, 4, 12, 9, 10, 11};
            o.objID = static_cast<int16_t>(static_cast<short>(at_));
            at_ += 2;
            o.style = kind <= 40 ? 0x3431 : kind == 41 ? 0x3511 : 0x3411;
            o.extras = {GetIndNSString(1500, kTitleIndex[kind - 39]), int32_t(0), int32_t(-1)};
            // Kinds 39 and 40 look alike in style, but the wider gap follows 40 alone.
            if (kind == 40)
                afterButtonNext_ = true;
            return true;
        }
        case 47:
            return tabSet(o);
        case 48:
            // Closes the open tab set, after which new objects go to the form again. With no set
            // open the cast yields nullptr and the item merely resets the state.
            if (auto* tabs = dynamic_cast<FormTabSetTarget*>(s_.openTabSet.get()))
                tabs->endSet();
            s_.openTabSet.reset();
            s_.currentTab = -1;
            s_.inTab = false;
            return true;
        case 49:
            return tab();
        case 50: {
            auto r = readRecord<FormRegRes>(at_, FormRegRes_DD());
            skipRecord(at_, 2, 0);
            o.objID = r.objID;
            if (!group(kind, o.objID))
                return false;
            // The queue order is procedure, account, criteria, frame, account flag, customer flag.
            // The account is cut to 16 bits and the flags are reduced to 0 or 1.
            auto proc = value(FormBuildArgs::Type::Procedure, o.objID);
            auto account = proc ? word(o.objID) : std::nullopt;
            auto crit = account ? value(FormBuildArgs::Type::Criteria, o.objID) : std::nullopt;
            auto frame = crit ? word(o.objID) : std::nullopt;
            auto accountReg = frame ? word(o.objID) : std::nullopt;
            auto customerReg = accountReg ? word(o.objID) : std::nullopt;
            if (!customerReg)
                return false;
            o.extras = {*proc,  int32_t(int16_t(*account)), *crit,
                        *frame, int32_t(*accountReg != 0),  int32_t(*customerReg != 0)};
            return true;
        }
        case 54: {
            auto c = readRecord<FormClrRes>(at_, FormClrRes_DD());
            skipRecord(at_, 2, 0);
            o.objID = c.objID;
            return group(kind, o.objID) && binder(o);
        }
        case 58: {
            auto f = readRecord<FormSubFormRes>(at_, FormSubFormRes_DD());
            skipRecord(at_, 2, 0);
            o.objID = f.objID;
            if (!group(kind, o.objID))
                return false;
            // Here the data comes before the procedure, the reverse of the register item.
            auto data = value(FormBuildArgs::Type::SubFormData, o.objID);
            auto proc = data ? value(FormBuildArgs::Type::Procedure, o.objID) : std::nullopt;
            if (!proc)
                return false;
            o.extras = {*data, *proc};
            return true;
        }
        case 57:
            return nested();
        case 15:
            // Settings such as this one stay in force for the items after them until set again. A
            // nested form starts with the current values, and its changes end with it.
            s_.borderStyle = readRecord<FormSetBdrRes>(at_, FormSetBdrRes_DD()).style;
            at_ += 2;
            return true;
        case 17: {
            const int16_t v = takeWordPayload();
            // 1 becomes 0x200, 2 becomes 0x100, and other values clear the label style.
            s_.labelStyle = v == 1 ? 0x200 : v == 2 ? 0x100 : 0;
            return true;
        }
        case 18:
            // The payload is taken first in the condition, so the cursor moves whatever the
            // outcome. The saved numbers change places: with 40 and 41 saved as text and back
            // colour, labels get 41 as text and 40 as back. A value of -1 means that no item 12
            // has saved colours yet.
            if (takeWordPayload() != 0 && s_.savedBkgndFg != -1 && s_.savedBkgndBk != -1)
                s_.labelColor = FOColor{{}, 3, s_.savedBkgndBk, s_.savedBkgndFg};
            else
                s_.labelColor = FOColor{{}, 0, -1, -1};
            return true;
        case 56: {
            // Both words are read before either is tested, or a zero in the first would leave the
            // second to be taken for an item kind.
            const int16_t fg = takeWordPayload();
            const int16_t bk = takeWordPayload();
            if (fg != 0 && bk != 0) {
                // Back colours 20 and 19 map to the fixed numbers -4 and 4; others get a newly
                // made number. The build must release what it made, so just numbers above
                // kLastFixedColor are added to ownedColours_.
                const int16_t bkID = bk == 20   ? int16_t(-4)
                                     : bk == 19 ? int16_t(4)
                                                : CQ_CreatePeloraColor(CQ_GetRGBForColor(bk), 0);
                s_.labelColor = FOColor{{}, 3, CQ_CreatePeloraColor(CQ_GetRGBForColor(fg), 1), bkID};
                ownedColours_.push_back(s_.labelColor.fgID);
                if (bkID > kLastFixedColor)
                    ownedColours_.push_back(bkID);
            } else {
                s_.labelColor = FOColor{{}, 0, -1, -1};
            }
            return true;
        }
        case 19:
            s_.dropButton = takeWordPayload() != 0;
            return true;
        case 31:
            s_.just = takeWordPayload();
            return true;
        case 33:
            // Stored in the form manager, not in the build state, so a value set inside a nested
            // form stays in force after it.
            fm_->helpOffset = takeWordPayload();
            return true;
        case 38:
            // The word is read to move the cursor and its value is not used; what counts is that a
            // window exists by now.
            takeWordPayload();
            return platformWindow() ? true : fail(kNoWindow, kind);
        case 46:
            // The window item reads this flag, as it does those of items 85, 87 and 88, so these
            // items take effect only when they stand before item 1.
            s_.zoomable = true;
            return true;
        case 85:
            s_.notResizable = true;
            return true;
        case 51:
            FormMgrSetBorder(fm_, QSizeF(0, 0));
            return true;
        case 52:
            FormMgrSetBorder(fm_, QSizeF(0, -1));
            return true;
        case 53:
            FormMgrSetBorder(fm_, QSizeF(-1, 0));
            return true;
        case 80:
            FormMgrSetBorder(fm_, QSizeF(-1, takeWordPayload()));
            return true;
        case 81:
            FormMgrSetBorder(fm_, QSizeF(takeWordPayload(), -1));
            return true;
        case 87:
            s_.nibName = at_.GetNSString();
            skipText(at_);
            return true;
        case 88:
            s_.controllerClass = at_.GetNSString();
            skipText(at_);
            return true;
        case 59:
            return fail(kUnreachableItem, kind);
        default:
            // Only the kind word: a kind the form does not list makes nothing.
            o.objKind = kFormObjKindCount;
            // The layout manager reads the directive's payload through the cursor it is given,
            // because the length is known to it and not to this loop.
            if (isLayoutDirective(kind)) {
                LayoutMgr* layout = LayoutMgr::sharedInstance();
                if (!layout)
                    return fail(kLayoutDirectiveAlone, kind); // its payload cannot be skipped
                layout->op(kind, &at_);
            }
            return true;
        }
    }

    // Reads one word and moves past it. Each settings item has to take exactly the words it owns,
    // or the following items are read from the wrong place.
    int16_t takeWordPayload() {
        const auto v = static_cast<int16_t>(static_cast<short>(at_));
        at_ += 2;
        return v;
    }

    // The title is read and skipped before the early return, so that a form nested in an existing
    // window still keeps its place in the stream.
    bool windowItem() {
        const QString title = at_.GetNSString();
        skipText(at_);
        // Once per window: a nested form builds into the window its parent made.
        if (windowMade_ || (window_ && window_->window()))
            return true;
        if (!window_)
            return fail(kNoWindow, 1);
        windowMade_ = true;
        FormWindowRequest request;
        request.windowID = windowID_;
        request.zoomable = s_.zoomable;
        request.notResizable = s_.notResizable;
        request.modal = modal_;
        request.title = title;
        request.nibName = s_.nibName;
        request.controllerClass = s_.controllerClass;
        // Success needs both the answer and an actual window. A refusal ends the build without an
        // error reported from here.
        if (!window_->createFormWindow(request) || !window_->window()) {
            ok_ = false;
            return false;
        }
        // The form manager learns of the window before later items make objects. The title is set
        // only when the window's controller does not own the form.
        FormMgrSetWindow(fm_, window_->window());
        if (!window_->controllerOwnsForm())
            window_->setTitle(title);
        return true;
    }

    bool tabSet(ObjSpec& o) {
        auto t = readRecord<FormTabSetRes>(at_, FormTabSetRes_DD());
        skipRecord(at_, 6, 0);
        // Tab sets do not nest: a second one before item 48 has closed the first stops the form.
        if (s_.openTabSet) {
            TF_ERROR(kTagMismatch, t.objID, 1);
            ok_ = false;
            return false;
        }
        o.objID = t.objID;
        o.extras = {int32_t(t.tabFlags), int32_t(t.textJust)};
        return true;
    }

    bool tab() {
        auto t = readRecord<FormTabRes>(at_, FormTabRes_DD());
        skipRecord(at_, 4, 3);
        if (!args_.beginGroup(FormItemAcceptedTags(49))) {
            // That tab is left out; the rest of the form is built.
            TF_ERROR(kTagMismatch, t.tabID, 1);
            return true;
        }
        auto proc = value(FormBuildArgs::Type::Procedure, t.tabID);
        // Once the group has matched, a missing procedure is fatal, unlike a missing group,
        // because the tag is already used up and the queue no longer agrees with the items.
        if (!proc)
            return false;
        // A tab needs an open tab set; outside one the cast gives nullptr and the form fails.
        auto* tabs = dynamic_cast<FormTabSetTarget*>(s_.openTabSet.get());
        if (!tabs)
            return fail(kTagMismatch, t.tabID);
        tabs->addTab(t.tabID, t.color, t.lTitle, t.cTitle, t.rTitle, *proc);
        s_.currentTab = t.tabID;
        return true;
    }

    // The caller pushes a tag 57, the form id, the position set id and a nested argument list. A
    // form id of 0 leaves the nested form out, but its arguments are still consumed so that the
    // queue stays in step.
    bool nested() {
        if (!group(57, 57))
            return false;
        auto form = word(57);
        auto posSet = form ? word(57) : std::nullopt;
        auto nestedArgs = posSet ? args_.takeArgs() : std::nullopt;
        if (!need(nestedArgs, 57))
            return false;
        if (*form != 0) {
            LayoutMgr* layout = LayoutMgr::sharedInstance();
            // Directives 130 and 32125 bracket the nested items for the layout manager. The
            // closing one is sent even when the nested build failed, which keeps the pair
            // balanced.
            if (layout)
                layout->op(130, nullptr);
            FormBuildArgs none;
            // A null argument list is treated as an empty one; that suffices for a nested form
            // whose items take no arguments.
            FormBuildArgs& inner = *nestedArgs ? **nestedArgs : none;
            // Nothing of the nested build's state comes back but the key-view chain, which goes on through
            // the nested form's views.
            const bool built =
                buildForm(window_, fm_, int16_t(*form), int16_t(*posSet), &s_, 0, 0, inner, &s_);
            if (layout)
                layout->op(32125, nullptr);
            if (!built) {
                ok_ = false;
                return false;
            }
        }
        s_.zoomable = true;
        return true;
    }

    // Chooses how an object is coloured from its kind and from the background object that its
    // rectangle touches. Own colours (item 12) are kept and just gain the background reference.
    // The rectangle in s_.objRect must be final by now.
    FOColor colour(int16_t kind, const ObjSpec& o) {
        std::shared_ptr<FormObj> bk = FormWinGetBkgndObj(fm_, s_.objRect);
        FOColor c = o.ownColours ? o.color : FOColor{};
        c.hBkgndObj = bk;
        if (o.ownColours)
            return c;
        // The usual rule: follow the background object if there is one, otherwise take the given
        // use, 0 for the form default or 1 for grey.
        const auto plain = [&](int16_t without) { c.use = bk ? 2 : without; };
        switch (kind) {
        case 9:
        case 16:
        case 20:
        case 21:
        case 32:
        case 35:
        case 37:
        case 50:
        case 76:
        case 77:
        case 8:
        case 34:
            plain(0);
            break;
        case 69:
        case 70:
            plain(1);
            break;
        case 2: {
            const FieldInfo* info = GetFieldInfo(o.fieldType);
            // An edit field that takes no focus is grey like a read-only pick; a selectable one
            // has the form's default.
            plain(info && info->selectable ? 0 : 1);
            break;
        }
        case 10:
        case 13:
        case 22:
        case 23:
        case 71:
        case 79:
            // Labels, icons and bitmaps use the label colour when an item 18 or 56 has set one.
            // Otherwise they follow the background object, or grey.
            c = s_.labelColor;
            c.hBkgndObj = bk;
            if (c.use != 3)
                c.use = bk ? 2 : 1;
            break;
        default:
            if (hasBkgndColourRule(kind)) {
                if (bk) {
                    // The background object answers for itself which colour erases behind it.
                    int16_t erase = -1;
                    if (bk->proc())
                        bk->proc()(bk.get(), 17, bk->objID(), reinterpret_cast<FormWord>(&erase), 0);
                    c.use = 3;
                    c.bkID = erase;
                } else if (s_.inTab) {
                    // Inside a tab set, with no background object behind, the erase colour is the
                    // fixed number -4.
                    c.use = 3;
                    c.bkID = -4;
                } else {
                    c.use = 1;
                }
            } else {
                plain(1);
            }
            break;
        }
        return c;
    }

    // Places, colours and registers the object, then updates what later items depend on. The
    // standard height is applied first because `colour` looks up the background by the final
    // rectangle, and the state changes come last so that a failed object leaves no trace in them.
    void create(int16_t kind, ObjSpec& o) {
        if (kind != 47)
            s_.objRect = FormStandardHeight(kind, o.objID, pos_.pos.top, s_.objRect, s_.prevRect);
        uint32_t status = s_.statusFlags;
        if (formID_ == 900 && (o.objID == 905 || o.objID == 911))
            status |= kFormStatusExpands;
        FOColor color = colour(kind, o);
        // An object releases the colour numbers of its own colours when it closes, so each takes copies of
        // numbers that others hold too (the background's, the build's label colour).
        if (color.use == 3 && !o.ownColours) {
            // Numbers up to kLastFixedColor are shared constants and are used without a copy, as
            // is the unset -1.
            for (int16_t* id : {&color.fgID, &color.bkID})
                if (*id > kLastFixedColor)
                    *id = CQ_DuplicatePeloraColor(*id);
        }
        std::shared_ptr<FormObj> object =
            fm_->state->addObject(o.objKind, o.objID, o.style, s_.objRect, color, status, o.binder, o.extras);
        if (!object) {
            // No object took over the numbers, so they are released here. The comparison prevents
            // a second release when text and back colour are the same number.
            if (color.use == 3) {
                CQ_DestroyPeloraColor(color.fgID);
                if (color.bkID != color.fgID)
                    CQ_DestroyPeloraColor(color.bkID);
            }
            ok_ = false;
            return;
        }
        if (o.smallFont)
            object->setObjFont(int16_t(CQ_GetSmallSystemFont()));
        // Handed over at this point because `item` cleared afterButton before the button was read;
        // set earlier, the flag would be lost.
        s_.afterButton = afterButtonNext_;
        afterButtonNext_ = false;

        // Each object takes its record of the position set, or goes to the layout manager.
        if (hasFrct_)
            frct_ += int32_t(FormViewRes_DD()->diskSize());
        else if (LayoutMgr* layout = LayoutMgr::sharedInstance())
            layout->addFormObj(object.get());

        // Icons and objects that ignore layout leave the previous rectangle alone, so the next
        // relative position is measured from the object before them.
        if (!object->ignoreLayout() && kind != 13) {
            // Labels of form 2800 pass on the rectangle computed from their position; elsewhere
            // the object's own rectangle counts, which it may have changed when it was made.
            const bool computed = formID_ == 2800 && (kind == 10 || kind == 22 || kind == 71);
            s_.prevRect = computed ? s_.objRect : object->rect();
        }
        keyView(object.get());
        // The set is recorded after its own creation, so it is not added to itself as a tab's
        // content. Later objects join the tab that item 49 last opened.
        if (kind == 47) {
            s_.openTabSet = object;
            s_.inTab = true;
        } else if (auto* tabs = dynamic_cast<FormTabSetTarget*>(s_.openTabSet.get())) {
            tabs->addObjToTab(s_.currentTab, object.get());
        }
    }

    // Links the editable views into a ring in item order. Views A, B and C give A to A, then A to
    // B to A, then A to B to C to A. Nothing is done when the window keeps the order itself.
    void keyView(FormObj* object) {
        TFWindowRef w = platformWindow();
        if (!w || object->ignoreLayout())
            return;
        FormWindowHost& host = TFFormWindowHost();
        if (host.autorecalculatesKeyViewLoop(w))
            return;
        QObject* view = object->viewer();
        // Two neighbouring objects may share one viewer; linking it again would point the view at
        // itself and cut the chain.
        if (!view || view == s_.lastKeyView || !object->isEditable())
            return;
        if (!s_.firstKeyView) {
            // A first responder that was chosen already is respected; the first editable view is a
            // fallback.
            if (!host.initialFirstResponder(w))
                host.setInitialFirstResponder(w, view);
            s_.firstKeyView = view;
        }
        if (s_.lastKeyView)
            window_->setNextKeyView(s_.lastKeyView, view);
        // Closes the ring at each step, so it is complete wherever the build ends.
        window_->setNextKeyView(view, s_.firstKeyView);
        s_.lastKeyView = view;
    }

    FormBuildWindow* window_;
    FormMgr* fm_;
    int16_t formID_;
    int16_t windowID_;
    bool modal_;
    Resource at_;
    Resource frct_;
    bool hasFrct_ = false;
    BuildState s_;
    FormBuildArgs& args_;
    BuildState* keyViewsBack_;
    FormViewRes pos_{};
    bool ok_ = true;
    // Set before the window is asked for, so a further item 1 in the same form does not request
    // another.
    bool windowMade_ = false;
    // Colour numbers the build made for its settings; each object took its own copies.
    std::vector<int16_t> ownedColours_;
    // Set while a button is being read and moved to s_.afterButton once its object exists.
    bool afterButtonNext_ = false;
};

} // namespace

// Finds the background object behind a rectangle. The scan stops at the first object that is not
// in the background, so background objects have to stand at the front of the list. Of several that
// intersect, the last one wins. The result is null when none does or when there is no manager.
std::shared_ptr<FormObj> FormWinGetBkgndObj(const FormMgr* fm, const QRectF& rect) {
    std::shared_ptr<FormObj> found;
    if (!fm)
        return found;
    for (const FormObjInfo& info : fm->state->objInfos()) {
        const std::shared_ptr<FormObj>& object = info.formObj();
        if (!object || !object->inBkgnd())
            break;
        if (object->rect().intersects(rect))
            found = object;
    }
    return found;
}

namespace {

bool buildObjs(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t windowID, bool modal,
               Resource form, const Resource* frct, const BuildState* state, int16_t width, int16_t height,
               FormBuildArgs& args, BuildState* keyViewsBack) {
    // Checked before the Builder is made, since its methods use the manager without a test.
    if (!fm)
        return false;
    Builder builder(window, fm, formID, windowID, modal, form, frct, state, args, keyViewsBack);
    return builder.run(width, height);
}

bool buildForm(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t posID, const BuildState* state,
               int16_t width, int16_t height, FormBuildArgs& args, BuildState* keyViewsBack) {
    using CarbonResourceMgr::fourCC;
    const Resource form(fourCC("FORM"), formID);
    // Position set 0 means that the form has none and is placed by the layout manager.
    const Resource frct = posID != 0 ? Resource(fourCC("FRCT"), posID) : Resource();
    // A missing position set is tolerated when its id equals the form's: form 500 with set 500
    // goes to the layout manager, while form 500 with a missing set 501 is an error. The id
    // reported is that of whichever resource was not found.
    if (!form.Exists() || (posID != 0 && !frct.Exists() && posID != formID)) {
        TF_ERROR(kMissingResource, form.Exists() ? posID : formID, 1);
        return false;
    }
    // The window is told 0 when the set does not exist, not the id that was asked for.
    if (!frct.Exists())
        posID = 0;
    // A nested form builds into the window its parent made and leaves the window's position set alone.
    if (window && !window->window())
        window->setPositionSetID(posID);
    return buildObjs(window, fm, formID, window ? window->windowID() : 0, fm && fm->modal, form,
                     frct.Exists() ? &frct : nullptr, state, width, height, args, keyViewsBack);
}

} // namespace

// For a caller that already holds the resources: nothing is looked up, and the window's position
// set id is not touched.
bool BuildObjsFromResource(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t windowID, bool modal,
                           CarbonResourceMgr::Resource form, const CarbonResourceMgr::Resource* frct,
                           const BuildState* state, int16_t width, int16_t height, FormBuildArgs& args) {
    return buildObjs(window, fm, formID, windowID, modal, form, frct, state, width, height, args, nullptr);
}

// A top-level build has no parent chain to continue, hence the null for the key views.
bool BuildFormFromResource(FormBuildWindow* window, FormMgr* fm, int16_t formID, int16_t posID,
                           const BuildState* state, int16_t width, int16_t height, FormBuildArgs& args) {
    return buildForm(window, fm, formID, posID, state, width, height, args, nullptr);
}
