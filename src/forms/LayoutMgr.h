#pragma once

// Places the objects of a form that has no position set. The form build hands over every object without
// a rectangle and every layout item; the manager builds a tree of rows, columns and grids, and when the
// outermost form of a build ends it measures the tree, fits it into the form's size, moves each object to
// its place and empties the tree.

#include "core/base/CarbonResourceMgr.h"

#include <QRectF>

#include <cstdint>
#include <memory>

class FormMgr;
class FormObj;

// One axis of a node's sizes; `set` is a fixed size, 0 for none.
struct LayoutDim {
    float pref = 0;
    float set = 0;
    float min = 0;
};

// A node's sizes and its insets: x and y are the left and top insets, x + width and y + height the right
// and bottom ones.
struct ObjInfo {
    LayoutDim xDim;
    LayoutDim yDim;
    QRectF border;

    // Left plus right inset, and top plus bottom.
    float horizontalBorder() const;
    float verticalBorder() const;
};

enum LayoutNodeType : int32_t {
    kLayoutRoot = 0,
    kLayoutObject = 1, // an object, or a space
    kLayoutRow = 2,
    kLayoutColumn = 3,
    kLayoutGrid = 4,
    kLayoutBorder = 5,
};

// Layout items of a form resource.
inline constexpr int16_t kLayoutOpenColumn = 129;
inline constexpr int16_t kLayoutOpenRow = 130;
inline constexpr int16_t kLayoutOpenGrid = 131;
inline constexpr int16_t kLayoutFixedSize = 132;
inline constexpr int16_t kLayoutSpace = 133;
inline constexpr int16_t kLayoutOpenGroup = 0x7B7B;  // "{{"
inline constexpr int16_t kLayoutCloseGroup = 0x7D7D; // "}}"

// One node of the layout tree. A node owns its first child and its next sibling; the first child's
// `pPrev` is the last child, so appending takes constant time.
class FormObjPos {
public:
    FormObjPos() = default;
    FormObjPos(const FormObjPos&) = delete;
    FormObjPos& operator=(const FormObjPos&) = delete;
    ~FormObjPos();

    // Makes a node in `parent` (which owns it): with an object the node is an object (or a border, when
    // `type` says so) and takes the object's insets; without one it is of `type`.
    static FormObjPos* initWithFormObj(FormObj* object, FormObjPos* parent, int32_t type);

    // Appends a node at the end of the children.
    FormObjPos* addChild(std::unique_ptr<FormObjPos> node);
    // Adds a child's sizes: a column stacks them, every other kind puts them side by side.
    void addDims(const ObjInfo& child);
    // Preferred and minimum sizes, bottom-up.
    void computeDims(const FormMgr* fm);
    // Fits the node into `width` by `height`; answers whether it fits.
    bool computeSizes(float width, float height, const FormMgr* fm);
    // Places the node with its top-left corner at (`left`, `top`).
    void setPos(float top, float left, const FormMgr* fm);
    // Drops every child.
    void clearChildren();

    FormObjPos* pChildren() const { return pChildren_.get(); }
    FormObjPos* pNext() const { return pNext_.get(); }
    FormObjPos* pPrev() const { return pPrev_; }
    FormObjPos* pParent() const { return pParent_; }
    ObjInfo& info() { return info_; }
    const ObjInfo& info() const { return info_; }
    void setInfo(const ObjInfo& info) { info_ = info; }
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    const QRectF& rect() const { return rect_; }
    void setRect(const QRectF& rect) { rect_ = rect; }
    FormObj* formObj() const { return formObj_; }
    void setFormObj(FormObj* object) { formObj_ = object; }

private:
    bool isBorder() const { return type_ == kLayoutBorder; }
    bool isDefaultButton(const FormMgr* fm) const;
    bool parentIsColumn() const { return pParent_ && pParent_->type_ == kLayoutColumn; }
    void fitGridRows(const FormMgr* fm);

    std::unique_ptr<FormObjPos> pChildren_;
    std::unique_ptr<FormObjPos> pNext_;
    FormObjPos* pPrev_ = nullptr;
    FormObjPos* pParent_ = nullptr;
    ObjInfo info_;
    int32_t type_ = kLayoutRoot;
    QRectF rect_;
    FormObj* formObj_ = nullptr; // not owned: the form manager holds its objects
};

class LayoutMgr {
public:
    LayoutMgr();
    virtual ~LayoutMgr();
    LayoutMgr(const LayoutMgr&) = delete;
    LayoutMgr& operator=(const LayoutMgr&) = delete;

    // The registered layout manager: the standard one unless another was registered; nullptr when none is.
    static LayoutMgr* sharedInstance();
    // The program's own manager, made on first use.
    static LayoutMgr& standard();

    virtual void setHFormMgr(FormMgr* fm) { hFormMgr_ = fm; }
    // One more form build in progress.
    virtual void newForm();
    // Adds a node for the object in the current group and makes it the last node.
    virtual bool addFormObj(FormObj* object);
    // A layout item of the form: the item code and the reading position just after it, which the manager
    // moves past the item's payload. A group opened for a nested form has no resource.
    virtual void op(int16_t kind, CarbonResourceMgr::Resource* resource);
    // Ends a form build; the outermost one measures, fits and places the tree, then empties it. Answers
    // whether the layout fit (false, placing nothing, for an inner form).
    virtual bool layoutForm(int16_t width, int16_t height);
    // Empties the tree, also after a failed build, so the next form starts afresh.
    virtual void reset();

    void calcDimensions();
    bool calcSizes(float width, float height);
    void calcPositions();

    int16_t nesting() const { return nesting_; }
    FormObjPos& posHead() { return *posHead_; }
    FormObjPos* pCurrGroup() const { return pCurrGroup_; }
    FormObjPos* pLastObj() const { return pLastObj_; }
    FormMgr* hFormMgr() const { return hFormMgr_; }

private:
    void openGroup(int32_t type, CarbonResourceMgr::Resource* resource);

    int16_t nesting_ = 0;
    std::unique_ptr<FormObjPos> posHead_;
    FormObjPos* pCurrGroup_ = nullptr;
    FormObjPos* pLastObj_ = nullptr;
    FormMgr* hFormMgr_ = nullptr;
};

// Registers a layout manager (not owned) and answers the previous one; nullptr leaves none.
LayoutMgr* SetLayoutMgr(LayoutMgr* manager);
