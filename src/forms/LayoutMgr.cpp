/*
 * Builds a tree of nodes from form objects and layout items, then turns it into object rectangles
 * in passes that must run in order: computeDims measures bottom-up, computeSizes hands widths down
 * and sums the sizes again, setPos assigns rectangles. The passes share each node's ObjInfo and
 * change it in place. layoutForm runs them when the nesting count returns to zero. A border node
 * follows the node it frames, or comes first in a group to frame all of it.
 */
#include "forms/LayoutMgr.h"

#include "forms/FormMgr.h"
#include "forms/FormObj.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kWrapWidth = 100;  // wider objects are asked whether they can wrap at this width
constexpr float kFrame = 6;        // what a border adds around its node, both axes
constexpr float kFrameInset = 3;   // where the framed node sits inside its border
constexpr float kButtonGrowth = 8; // room around a push button
constexpr float kButtonInset = 4;  // a push button other than the default sits this far inside its box
constexpr float kLayoutOrigin = 5; // the top-left corner of every laid-out form

float trunc(float v) {
    return std::trunc(v);
}

// Calls `f` on the node and every node below it, depth first.
template <class F>
void visit(FormObjPos& node, F&& f) {
    f(node);
    for (FormObjPos* child = node.pChildren(); child; child = child->pNext())
        visit(*child, f);
}

ObjInfo cleared() {
    return ObjInfo{};
}

} // namespace

// The rectangle's width is the difference between the two insets: x 2 and width 1 mean 2 on the
// left and 3 on the right, 5 together.
float ObjInfo::horizontalBorder() const {
    return float(border.x() + (border.x() + border.width()));
}

float ObjInfo::verticalBorder() const {
    return float(border.y() + (border.y() + border.height()));
}

// ---- FormObjPos

FormObjPos::~FormObjPos() {
    // Unlinks the sibling chain one by one, so a long chain does not recurse deeply.
    std::unique_ptr<FormObjPos> next = std::move(pNext_);
    // The rest of the chain is moved out of a node before that node is deleted, so its destructor
    // finds no sibling. Children are still destroyed recursively, level by level.
    while (next)
        next = std::move(next->pNext_);
}

FormObjPos* FormObjPos::initWithFormObj(FormObj* object, FormObjPos* parent, int32_t type) {
    auto node = std::make_unique<FormObjPos>();
    node->formObj_ = object;
    if (object) {
        node->type_ = type == kLayoutBorder ? kLayoutBorder : kLayoutObject;
        node->info_.border = object->borders();
    } else {
        node->type_ = type;
    }
    if (!parent)
        return nullptr; // every node but the root lives in a group
    return parent->addChild(std::move(node));
}

FormObjPos* FormObjPos::addChild(std::unique_ptr<FormObjPos> node) {
    FormObjPos* raw = node.get();
    raw->pParent_ = this;
    if (!pChildren_) {
        raw->pPrev_ = raw;
        pChildren_ = std::move(node);
        return raw;
    }
    // With A and B present, A's pPrev_ is B; appending C links B and C and makes C the new pPrev_
    // of A.
    FormObjPos* last = pChildren_->pPrev_;
    raw->pPrev_ = last;
    last->pNext_ = std::move(node);
    pChildren_->pPrev_ = raw;
    return raw;
}

void FormObjPos::clearChildren() {
    pChildren_.reset();
}

// Children of 40 by 20 and 60 by 30 give 60 by 50 in a column and 100 by 30 otherwise. The sums
// build on what is already there, so they must be zero before the first child.
void FormObjPos::addDims(const ObjInfo& child) {
    if (type_ == kLayoutColumn) {
        info_.xDim.pref = std::max(info_.xDim.pref, child.xDim.pref);
        info_.xDim.min = std::max(info_.xDim.min, child.xDim.min);
        info_.yDim.pref += child.yDim.pref;
        info_.yDim.min += child.yDim.min;
    } else {
        info_.xDim.pref += child.xDim.pref;
        info_.xDim.min += child.xDim.min;
        info_.yDim.pref = std::max(info_.yDim.pref, child.yDim.pref);
        info_.yDim.min = std::max(info_.yDim.min, child.yDim.min);
    }
}

bool FormObjPos::isDefaultButton(const FormMgr* fm) const {
    return formObj_ && fm && formObj_->isPushButton() && fm->defaultBtnID == formObj_->objID();
}

void FormObjPos::computeDims(const FormMgr* fm) {
    ObjInfo& in = info_;
    // One fixed axis is enough to skip measuring; the other then takes its own `set`, even 0. A
    // space of 10 in a column measures 0 by 10.
    if (in.xDim.set > 0 || in.yDim.set > 0) {
        in.xDim.pref = in.xDim.min = in.xDim.set;
        in.yDim.pref = in.yDim.min = in.yDim.set;
    } else if (pChildren_) {
        for (FormObjPos* child = pChildren_.get(); child; child = child->pNext()) {
            if (child->isBorder() && child != pChildren_.get())
                continue; // the node before it measures it
            child->computeDims(fm);
            addDims(child->info_);
        }
    } else if (formObj_) {
        double w = 0, h = 0;
        formObj_->preferredSize(&w, &h, false);
        in.xDim.pref = float(w);
        in.yDim.pref = float(h);
        // An object preferring 250 by 16 is asked again at 100. If it answers 90 by 48 it has
        // wrapped, and that becomes its minimum; if it grows no taller, its minimum width stays
        // 250.
        if (in.xDim.pref > kWrapWidth) {
            double fw = kWrapWidth, fh = 0;
            formObj_->preferredSize(&fw, &fh, true);
            if (float(fh) > in.yDim.pref) // it can wrap
                in.xDim.min = float(fw);
            else
                in.xDim.min = in.xDim.pref;
            in.yDim.min = float(fh);
        } else {
            in.xDim.min = in.xDim.pref;
            in.yDim.min = in.yDim.pref;
        }
    }
    // A border is the sibling just after the node it frames. The frame is counted in the framed
    // node, and the border's own sizes are zeroed.
    if (pNext_ && pNext_->isBorder()) {
        for (LayoutDim* d : {&in.xDim, &in.yDim}) {
            // Only a fixed size grows: a zero one would turn into a 6-point fixed size.
            if (d->set > 0)
                d->set += kFrame;
            d->pref += kFrame;
            d->min += kFrame;
        }
        pNext_->info_ = cleared();
    }
    in.xDim.pref += in.horizontalBorder();
    in.xDim.min += in.horizontalBorder();
    in.yDim.pref += in.verticalBorder();
    in.yDim.min += in.verticalBorder();
    if (formObj_ && formObj_->isPushButton()) {
        const bool isDefault = isDefaultButton(fm);
        // A default button gets 8 points on both axes, another one on a single axis: 60 by 20
        // becomes 68 by 20 in a column and 60 by 28 elsewhere.
        if (isDefault || parentIsColumn()) {
            in.xDim.pref += kButtonGrowth;
            in.xDim.min += kButtonGrowth;
        }
        if (isDefault || !parentIsColumn()) {
            in.yDim.pref += kButtonGrowth;
            in.yDim.min += kButtonGrowth;
        }
    }
}

bool FormObjPos::computeSizes(float width, float height, const FormMgr* fm) {
    ObjInfo& in = info_;
    if (in.xDim.set > 0 && in.yDim.set > 0) {
        in.xDim.pref = in.xDim.set;
        in.yDim.pref = in.yDim.set;
    } else if (pChildren_) {
        float budget = 0, range = 0;
        // Width is shared out only when it lies between minimum and preferred; otherwise children
        // start from their preferred widths, even if those overflow. This must be read before the
        // sizes are cleared below.
        if (!(in.xDim.min >= width || in.xDim.pref <= width)) {
            budget = trunc(width - in.xDim.min);
            range = trunc(in.xDim.pref - in.xDim.min);
        }
        in = cleared();
        for (FormObjPos* child = pChildren_.get(); child; child = child->pNext()) {
            float childWidth;
            if (budget <= 0) {
                childWidth = trunc(child->info_.xDim.pref);
            } else if (type_ == kLayoutColumn) {
                childWidth = width;
            } else {
                const float slack = trunc(child->info_.xDim.pref - child->info_.xDim.min);
                // Space above the minimum is shared by how far each child can shrink. For a width
                // of 200, minimum 100 and preferred 300, budget is 100 and range 200. A child of
                // 50 to 200 gets 50 + 100 * 150 / 200 = 125; the next, of 50 to 100, gets 50 + 25
                // * 50 / 50 = 75.
                const float share = range > 0 ? std::trunc(budget * slack / range) : 0;
                childWidth = trunc(child->info_.xDim.min) + share;
                budget -= share;
                range -= slack;
            }
            child->computeSizes(childWidth, trunc(child->info_.yDim.pref), fm);
            // fitGridRows sums this child again from its items, once their heights are level.
            if (type_ == kLayoutGrid)
                child->info_ = cleared();
            else
                addDims(child->info_);
        }
        // The sums above stacked a leading border along the group's direction only; here its
        // extent is added on the other axis too.
        if (pChildren_->isBorder()) {
            if (type_ == kLayoutColumn)
                in.xDim.pref += pChildren_->info_.xDim.pref;
            else
                in.yDim.pref += pChildren_->info_.yDim.pref;
        }
        if (type_ == kLayoutGrid)
            fitGridRows(fm);
    } else if (in.xDim.pref > width) {
        // A leaf that is too wide is measured again at the width left inside its insets, and takes
        // its height from that answer. A space is just cut to the width.
        in.xDim.pref = width;
        if (formObj_) {
            double fw = width - in.horizontalBorder(), fh = 0;
            formObj_->preferredSize(&fw, &fh, true);
            in.xDim.pref = float(fw) + in.horizontalBorder();
            in.yDim.pref = float(fh) + in.verticalBorder();
        }
    }
    // A height of 0 never counts as fitting. The recursive calls ignore this answer; calcSizes
    // uses the root's.
    return !(in.xDim.pref > width || height == 0 || in.yDim.pref > height);
}

// The i-th items of a grid's children share one height: the tallest of them.
void FormObjPos::fitGridRows(const FormMgr*) {
    auto nthItem = [](FormObjPos* child, int n) -> FormObjPos* {
        for (FormObjPos* item = child->pChildren(); item; item = item->pNext()) {
            if (item->isBorder())
                continue;
            if (n-- == 0)
                return item;
        }
        return nullptr;
    };
    // Stops at the first index for which no child has an item, so children with fewer items drop
    // out of later rows.
    for (int i = 0;; ++i) {
        bool any = false;
        float tallest = 0;
        for (FormObjPos* child = pChildren_.get(); child; child = child->pNext()) {
            if (child->isBorder())
                continue;
            if (FormObjPos* item = nthItem(child, i)) {
                any = true;
                tallest = std::max(tallest, trunc(item->info_.yDim.pref));
            }
        }
        if (!any)
            break;
        for (FormObjPos* child = pChildren_.get(); child; child = child->pNext()) {
            if (child->isBorder())
                continue;
            if (FormObjPos* item = nthItem(child, i)) {
                if (item->info_.yDim.pref < tallest) {
                    // The growth goes into the bottom inset, so the object keeps its size: beside
                    // an item of 32, one of 20 gets 12 points of room below it.
                    const float grow = tallest - item->info_.yDim.pref;
                    item->info_.yDim.pref = tallest;
                    item->info_.border.setHeight(item->info_.border.height() + grow);
                }
                child->addDims(item->info_);
            }
        }
    }
    for (FormObjPos* child = pChildren_.get(); child; child = child->pNext())
        addDims(child->info_);
}

void FormObjPos::setPos(float top, float left, const FormMgr* fm) {
    ObjInfo& in = info_;
    float extentX, extentY;
    if (pChildren_) {
        float dx = 0, dy = 0;
        FormObjPos* first = pChildren_.get();
        const bool framed = first->isBorder();
        if (framed) {
            first->setPos(top, left, fm);
            // A leading border shifts the rest of the group by what it measures beyond 6 points:
            // one of 6 by 18 gives dx 0 and dy 12.
            dx = trunc(first->info_.xDim.pref - kFrame);
            dy = trunc(first->info_.yDim.pref - kFrame);
        }
        for (FormObjPos* child = framed ? first->pNext() : first; child; child = child->pNext()) {
            FormObjPos* next = child->pNext();
            if (next && next->isBorder()) {
                // A framed object of 80 by 20 was measured as 86 by 26. The border takes that full
                // box, and the object goes back to 80 by 20, 3 points in. The offsets stay put
                // until the next turn of the loop, which places the border at the same spot and
                // advances by the full box.
                next->info_.xDim.pref = child->info_.xDim.pref;
                next->info_.yDim.pref = child->info_.yDim.pref;
                next->info_.border = child->info_.border;
                child->info_.xDim.pref -= kFrame;
                child->info_.yDim.pref -= kFrame;
                child->setPos(top + kFrameInset + dy, left + kFrameInset + dx, fm);
            } else {
                child->setPos(top + dy, left + dx, fm);
                if (type_ == kLayoutColumn)
                    dy += child->info_.yDim.pref;
                else
                    dx += child->info_.xDim.pref;
            }
        }
        if (framed) {
            const float l = trunc(left), t = trunc(top);
            // Replaces the rectangle from the border's own setPos above, so that it spans the
            // whole group.
            first->rect_ = QRectF(l, t, trunc(in.xDim.pref), trunc(in.yDim.pref));
        }
        extentX = std::max(in.xDim.pref, dx);
        extentY = std::max(in.yDim.pref, dy);
        // The parent reads these after placing this node, to find where the next sibling starts.
        in.xDim.pref = extentX;
        in.yDim.pref = extentY;
    } else {
        extentX = trunc(in.xDim.pref);
        extentY = trunc(in.yDim.pref);
    }
    const QRectF& b = in.border;
    // The box less its insets: 100 wide with 2 on the left and 3 on the right leaves 95, starting
    // 2 further right.
    QRectF r(trunc(left + float(b.x())), trunc(top + float(b.y())),
             trunc(extentX - float(b.x() + b.width()) - float(b.x())),
             trunc(extentY - float(b.y() + b.height()) - float(b.y())));
    if (formObj_ && formObj_->isPushButton() && !isDefaultButton(fm)) {
        // Takes back the room added in computeDims, 4 points on each side of that axis: a button
        // measured at 68 is drawn at 60.
        if (parentIsColumn())
            r.adjust(kButtonInset, 0, -kButtonInset, 0);
        else
            r.adjust(0, kButtonInset, 0, -kButtonInset);
    }
    rect_ = r;
}

// ---- LayoutMgr

LayoutMgr::LayoutMgr() : posHead_(std::make_unique<FormObjPos>()), pCurrGroup_(posHead_.get()) {}

LayoutMgr::~LayoutMgr() = default;

LayoutMgr& LayoutMgr::standard() {
    static LayoutMgr manager;
    return manager;
}

void LayoutMgr::newForm() {
    ++nesting_;
}

bool LayoutMgr::addFormObj(FormObj* object) {
    if (!object)
        return false;
    const int32_t type = object->isBorder() ? kLayoutBorder : kLayoutObject;
    pLastObj_ = FormObjPos::initWithFormObj(object, pCurrGroup_, type);
    return pLastObj_ != nullptr;
}

void LayoutMgr::openGroup(int32_t type, CarbonResourceMgr::Resource* resource) {
    pCurrGroup_ = FormObjPos::initWithFormObj(nullptr, pCurrGroup_, type);
    // An opening brace code after a group item belongs to that item; handed to op by itself, it
    // would open a second group.
    if (resource && resource->Remaining() >= 2 && static_cast<short>(*resource) == kLayoutOpenGroup)
        *resource += 2;
}

void LayoutMgr::op(int16_t kind, CarbonResourceMgr::Resource* resource) {
    auto word = [resource]() -> int16_t {
        // With no resource, or less than a word left, the value is 0 and the position does not
        // move.
        if (!resource || resource->Remaining() < 2)
            return 0;
        const auto v = static_cast<int16_t>(static_cast<short>(*resource));
        *resource += 2;
        return v;
    };
    switch (kind) {
    case kLayoutOpenColumn:
        openGroup(kLayoutColumn, resource);
        break;
    case kLayoutOpenRow:
        openGroup(kLayoutRow, resource);
        break;
    case kLayoutOpenGrid:
        openGroup(kLayoutGrid, resource);
        break;
    case kLayoutOpenGroup:
        // A bare group turns the direction: a row inside a column, a column inside anything else,
        // the root included. Without the resource, openGroup leaves a following brace code unread,
        // free to open a further group.
        openGroup(pCurrGroup_->type() == kLayoutColumn ? kLayoutRow : kLayoutColumn, nullptr);
        break;
    case kLayoutCloseGroup:
        // An unbalanced close at the root would leave no current group: it is ignored.
        if (pCurrGroup_ != posHead_.get() && pCurrGroup_->pParent()) {
            // The closed group becomes the last node, so a fixed size that follows applies to the
            // whole group.
            pLastObj_ = pCurrGroup_;
            pCurrGroup_ = pCurrGroup_->pParent();
        }
        break;
    case kLayoutFixedSize: {
        // Both words are read even when there is no last node, to keep the reading position right.
        const int16_t w = word();
        const int16_t h = word();
        if (pLastObj_) {
            ObjInfo& in = pLastObj_->info();
            in.xDim.set = float(w) + in.horizontalBorder();
            in.yDim.set = float(h) + in.verticalBorder();
        }
        break;
    }
    case kLayoutSpace: {
        const int16_t n = word();
        FormObjPos* space = FormObjPos::initWithFormObj(nullptr, pCurrGroup_, kLayoutObject);
        if (pCurrGroup_->type() == kLayoutColumn)
            space->info().yDim.set = float(n);
        else
            space->info().xDim.set = float(n);
        pLastObj_ = space;
        break;
    }
    default:
        break; // 128 and unknown codes carry nothing
    }
}

bool LayoutMgr::layoutForm(int16_t width, int16_t height) {
    // A call with no build in progress counts as the outermost one.
    if (nesting_ > 0)
        --nesting_;
    if (nesting_ != 0)
        return false;
    calcDimensions();
    // Placing goes ahead even when the tree does not fit; the caller learns of it from the answer.
    const bool fits = calcSizes(width, height);
    calcPositions();
    // Every leaf, depth first, moves its object to its place.
    auto place = [](auto&& self, FormObjPos* node) -> void {
        for (FormObjPos* child = node->pChildren(); child; child = child->pNext()) {
            if (child->pChildren())
                self(self, child);
            else if (FormObj* object = child->formObj())
                object->setPosition(child->rect());
        }
    };
    place(place, posHead_.get());
    // Deletes the nodes, so the objects must have received their rectangles before it.
    reset();
    return fits;
}

void LayoutMgr::reset() {
    posHead_->clearChildren();
    // computeDims adds to what the root holds, so sizes left over would enlarge the next form.
    posHead_->setInfo(ObjInfo{});
    pCurrGroup_ = posHead_.get();
    pLastObj_ = nullptr;
    nesting_ = 0;
}

void LayoutMgr::calcDimensions() {
    posHead_->computeDims(hFormMgr_);
}

bool LayoutMgr::calcSizes(float width, float height) {
    FormObjPos& root = *posHead_;
    const bool fits = root.computeSizes(width, height, hFormMgr_);
    // A result more than three times as wide as high is tried at two thirds of the width: 290 by
    // 80 in a width of 300 is tried again at 200.
    if (!fits || !(root.info().xDim.pref > 3 * root.info().yDim.pref))
        return fits;
    // Fitting narrows the leaves it re-measures, so the full-width try starts again from the measured
    // sizes, not from the narrower result.
    std::vector<ObjInfo> measured;
    visit(root, [&](FormObjPos& node) { measured.push_back(node.info()); });
    const float narrower = float((2 * int32_t(width)) / 3);
    if (root.computeSizes(narrower, height, hFormMgr_) && root.info().yDim.pref <= height)
        return true;
    size_t i = 0;
    // The tree keeps its shape between the two walks, so the same depth-first order gives each
    // node its own sizes back.
    visit(root, [&](FormObjPos& node) { node.setInfo(measured[i++]); });
    return root.computeSizes(width, height, hFormMgr_);
}

void LayoutMgr::calcPositions() {
    posHead_->setPos(kLayoutOrigin, kLayoutOrigin, hFormMgr_);
}

// ---- Registration

namespace {
// One slot read by sharedInstance and written by SetLayoutMgr. Its first use fills it with the
// standard manager, so even a first SetLayoutMgr answers that one as the previous.
LayoutMgr*& registeredLayoutMgr() {
    static LayoutMgr* manager = &LayoutMgr::standard();
    return manager;
}
} // namespace

LayoutMgr* LayoutMgr::sharedInstance() {
    return registeredLayoutMgr();
}

LayoutMgr* SetLayoutMgr(LayoutMgr* manager) {
    LayoutMgr* previous = registeredLayoutMgr();
    registeredLayoutMgr() = manager;
    return previous;
}
