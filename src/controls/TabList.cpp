/*
 * Draws a list as columns inside a form's list object and answers that object's messages.
 * FormMsgHandler is where control enters: it reports the row count, sends drawing to the header or
 * row methods, and passes clicks and the Return keys to Click. Columns live in cols_, of which the
 * first colCount_ entries are in use; each has a defined width and a current one. layoutColumns
 * turns the defined widths into positions, and the drawing methods read those, so Size has to run
 * after columns are added, hidden or shown. Style and row count are kept here too, so they can be
 * set before a form object is attached.
 */
#include "controls/TabList.h"

#include "controls/FOList.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "forms/TableResources.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kMinListHeight = 80;
constexpr uint16_t kHeaderTextFlags = 2053;
constexpr int16_t kHeaderColour = 2;
constexpr int16_t kHeaderTextColour = 7;
constexpr double kTextMargin = 2;
constexpr uint32_t kGreyBackgroundStyle = ListStyle::kNoHilite | ListStyle::kDisplayOnly; // 0x2200

// Null when there is no current draw context, so callers test the result before drawing.
QPainter* painter() {
    DrawContext* context = CurrentDrawContext();
    return context ? context->painter : nullptr;
}

QFont listFont(const FOList* object) {
    return object && object->listObj() ? object->listObj()->font : QFont();
}

} // namespace

// Attaching the same object again changes nothing. Columns that already exist are kept and the
// resource is not read; the result is then their count, otherwise 1 or 0 for whether the resource
// loaded.
int32_t CTabList::SetFormObj(FOList* object, int16_t resID) {
    if (object == formObj_)
        return colCount_;
    formObj_ = object;
    SetFormObjStyle(style_);
    SetRowCount(rowCount_);
    Size();
    if (colCount_ > 0)
        return colCount_;
    return LoadResource(resID) ? 1 : 0;
}

bool CTabList::LoadResource(int16_t resID) {
    const auto columns = LoadTabListColumns(resID);
    if (!columns)
        return false;
    for (const CTabListColRes& c : *columns) {
        // AddCol silently ignores a column once kMaxCols is reached. Comparing the count before
        // and after keeps ColHide from being applied to a column that was not added.
        const int16_t before = colCount_;
        // A column stretches when its minimum and maximum widths differ; its defined width is the
        // minimum.
        AddCol(c.title, c.minW, c.minW != c.maxW, c.just, 0);
        if (c.hidden != 0 && colCount_ > before)
            ColHide(before);
    }
    return Size();
}

void CTabList::SetStyle(uint32_t style) {
    if (style == style_)
        return;
    SetFormObjStyle(style);
    style_ = style;
}

// Does nothing without a list object. SetStyle still stores the style in that case, and SetFormObj
// applies it on attaching.
void CTabList::SetFormObjStyle(uint32_t style) {
    ListObj* list = formObj_ ? formObj_->listObj() : nullptr;
    if (!list)
        return;
    list->outlineSelection = style & TabListStyle::kOutlineSelection;
    QColor background;
    if (style & TabListStyle::kHiliteOnWhite) {
        formObj_->setStyle(formObj_->style() & ~kGreyBackgroundStyle);
        list->hiliteSelection = true;
        background = Qt::white;
    } else {
        formObj_->setStyle(formObj_->style() | kGreyBackgroundStyle);
        list->hiliteSelection = false;
        background = QColor(QRgba64::fromRgba64(0xD000, 0xD000, 0xD000, 0xFFFF));
    }
    formObj_->setColor(std::nullopt, 1, background, 0);
}

// What a and b hold depends on the message: pointers for drawing and sizes, a row and a flag for
// tracking, a key record handle in b for a key preview.
FormWord CTabList::FormMsgHandler(int16_t message, FormWord a, FormWord b) {
    switch (message) {
    case ListNotify::kItemCount:
        return rowCount_;
    case ListNotify::kDrawItem:
        if (auto* helper = reinterpret_cast<ListObjDrawHelper*>(a)) {
            // Section 0 is the header. For other sections a helper with draw unset only has its
            // background and separators renewed.
            if (helper->section == 0)
                DrawHeader(*helper);
            else if (helper->draw)
                DrawRow(*helper);
            else
                Erase(*helper);
        }
        return 0;
    case ListNotify::kKeyPreview:
        handleKey(b);
        return 0;
    case ListNotify::kMinMax:
        if (auto* minimum = reinterpret_cast<QSizeF*>(a))
            *minimum = QSizeF(totalWidth_, kMinListHeight);
        if (auto* maximum = reinterpret_cast<QSizeF*>(b))
            *maximum = QSizeF(0, 0);
        return 0;
    case ListNotify::kTrackItem:
        Click(int32_t(a), b != 0);
        return 1;
    case kFMResized: // the form was resized: the stretching columns take the new width
        Size();
        return 0;
    default:
        return 0;
    }
}

// Return on a highlighted row opens it and moves down; the backward Return opens it and moves up.
bool CTabList::handleKey(FormWord handle) {
    auto** record = reinterpret_cast<FormKeyRecord**>(handle);
    if (!formObj_ || !record || !*record)
        return false;
    FormKeyRecord& key = **record;
    if (key.key != FormKey::kReturn && key.key != FormKey::kBackReturn)
        return false;
    // A negative row means no selection or no list; the key is then left unchanged.
    const int32_t row = GetSelRow();
    if (row < 0)
        return false;
    Click(row, true);
    RowChanged(row);
    // The record is changed in place, so the sender sees an arrow key instead of Return. The
    // selection is not moved here.
    key.key = key.key == FormKey::kReturn ? FormKey::kDownArrow : FormKey::kUpArrow;
    return true;
}

// Shares the spare width among stretching columns in proportion to their defined widths. With a
// separation of 2, a fixed column of 100 and stretching ones of 50 and 150, total is 304. A body
// of 404 leaves 100 spare: the second column gets 50 * 100 / 200 = 25 and becomes 75, the third
// gets 150 * 75 / 150 = 75 and becomes 225.
void CTabList::layoutColumns(double bodyLeft, double bodyWidth) {
    int32_t total = 0, stretchSum = 0, current = 0;
    for (int16_t i = 0; i < colCount_; ++i) {
        const Column& c = cols_[size_t(i)];
        if (c.hidden)
            continue;
        total += c.definedWidth + colSeparation_;
        if (c.stretch)
            stretchSum += c.definedWidth;
        current += c.currentWidth + colSeparation_;
    }
    // The loop counted a separation after each visible column; the last one has no neighbour, so
    // its separation is taken off.
    if (total > colSeparation_) {
        total -= colSeparation_;
        current -= colSeparation_;
    }
    // Set before the early return below, so the minimum width reported for kMinMax stays current
    // even when nothing is moved.
    totalWidth_ = int16_t(total);
    const auto width = int32_t(std::trunc(bodyWidth));
    // A body narrower than the total gives no spare, so stretching columns fall back to their
    // defined width and never below it.
    int32_t spare = std::max(0, width - total);
    if (width == current)
        return; // already laid out to the body
    auto position = int32_t(bodyLeft);
    for (int16_t i = 0; i < colCount_; ++i) {
        Column& c = cols_[size_t(i)];
        c.left = int16_t(position);
        if (c.hidden)
            continue;
        if (c.stretch) {
            const int32_t extra = stretchSum > 0 ? c.definedWidth * spare / stretchSum : 0;
            c.currentWidth = int16_t(c.definedWidth + extra);
            // Reducing both the spare and the sum lets the last stretching column take the
            // rounding remainder: two columns of 50 sharing 5 get 2 and then 3.
            spare -= extra;
            stretchSum -= c.definedWidth;
        }
        position += c.currentWidth + colSeparation_;
    }
}

bool CTabList::Size() {
    if (formObj_) {
        const ListObj* list = formObj_->listObj();
        const bool allVisible = list && ListGetVisibleRows(*list) >= rowCount_;
        const QRectF body = formObj_->bodyRect(allVisible);
        layoutColumns(body.left(), body.width());
        formObj_->inval();
    } else {
        // With no form object there is no body to fill, but totalWidth_ is still worked out.
        layoutColumns(0, 0);
    }
    return true;
}

// The list is told only the difference, measured against the old rowCount_, so the field must be
// assigned last. Going from 10 to 12 reports 2 rows added at 10; an equal count reports nothing.
void CTabList::SetRowCount(int32_t count) {
    if (ListObj* list = formObj_ ? formObj_->listObj() : nullptr) {
        if (count > rowCount_)
            ListObjItemAdded(*list, rowCount_, count - rowCount_, false);
        else if (count < rowCount_)
            ListObjItemDeleted(*list, 0, rowCount_ - count);
    }
    rowCount_ = count;
}

int32_t CTabList::GetSelRow() const {
    const ListObj* list = formObj_ ? formObj_->listObj() : nullptr;
    return list ? list->selection : -1;
}

// Returns the row it redrew. A row above the top visible one is not redrawn and the top row is
// returned instead; without a list the result is 0.
int32_t CTabList::RowChanged(int32_t row) {
    ListObj* list = formObj_ ? formObj_->listObj() : nullptr;
    if (!list)
        return 0;
    const int32_t top = ListTopVisibleItem(*list);
    if (row < top)
        return top;
    ListObjItemChanged(*list, row, row, false);
    ListInvalItemRange(*list, row, 1);
    return row;
}

void CTabList::AddCol(const QString& title, int16_t width, bool stretch, int16_t just, int16_t value) {
    if (colCount_ >= kMaxCols)
        return;
    Column& c = cols_[size_t(colCount_++)];
    // Resets the slot, so nothing such as a hidden flag remains from earlier use. The current
    // width must start equal to the defined one, because layoutColumns sets it for stretching
    // columns only.
    c = Column{};
    c.value = value;
    c.definedWidth = c.currentWidth = width;
    c.stretch = stretch;
    c.title = title;
    c.just = just;
}

void CTabList::SetColTitle(int16_t col, const QString& text) {
    if (valid(col))
        cols_[size_t(col)].title = text;
}

int16_t CTabList::GetColJust(int16_t col) const {
    return valid(col) ? cols_[size_t(col)].just : 4;
}

void CTabList::SetColJust(int16_t col, int16_t just) {
    if (valid(col))
        cols_[size_t(col)].just = just;
}

int16_t CTabList::GetColWidth(int16_t col) const {
    return valid(col) ? cols_[size_t(col)].currentWidth : 0;
}

// Sets the defined width, while GetColWidth reads the current one, so the new value need not read
// back at once.
void CTabList::SetColWidth(int16_t col, int16_t width) {
    if (valid(col))
        cols_[size_t(col)].definedWidth = width;
}

int16_t CTabList::GetCol(int16_t col) const {
    return valid(col) ? cols_[size_t(col)].value : 0;
}

void CTabList::SetCol(int16_t col, int16_t value) {
    if (valid(col))
        cols_[size_t(col)].value = value;
}

// Drawing skips the column from now on, but the others keep their positions until Size lays them
// out again.
void CTabList::ColHide(int16_t col) {
    if (valid(col))
        cols_[size_t(col)].hidden = true;
}

void CTabList::ColShow(int16_t col) {
    if (valid(col))
        cols_[size_t(col)].hidden = false;
}

void CTabList::Erase(ListObjDrawHelper& helper) {
    if (helper.needsErasing) {
        if (QPainter* p = painter())
            p->fillRect(helper.lineRect, p->pen().color());
        // Cleared so that a second Erase with the same helper does not wipe what has been drawn
        // since.
        helper.needsErasing = false;
    }
    DrawColSeparators(helper);
}

void CTabList::DrawRow(ListObjDrawHelper& helper) {
    Erase(helper);
    for (int16_t i = 0; i < colCount_; ++i) {
        const Column& c = cols_[size_t(i)];
        if (!c.hidden)
            DrawColField(helper, i,
                         QRectF(c.left, helper.lineRect.top(), c.currentWidth, helper.lineRect.height()));
    }
    // Erase has already drawn the separators; drawing them again puts them on top of the fields.
    DrawColSeparators(helper);
}

void CTabList::DrawColSeparators(const ListObjDrawHelper& helper) {
    QPainter* p = painter();
    if (!(style_ & TabListStyle::kColSeparators) || !p)
        return;
    // Erase fills with the painter's pen colour, so the black pen set here must not outlast this
    // method.
    p->save();
    p->setPen(Qt::black);
    bool first = true;
    for (int16_t i = 0; i < colCount_; ++i) {
        const Column& c = cols_[size_t(i)];
        if (c.hidden)
            continue;
        if (!first) {
            // The line goes in the middle of the gap to the left of the column: with left 102 and
            // a separation of 2, x is 101. The first visible column gets none.
            const double x = c.left - colSeparation_ / 2;
            p->drawLine(QPointF(x, helper.lineRect.top()), QPointF(x, helper.lineRect.bottom()));
        }
        first = false;
    }
    p->restore();
}

void CTabList::DrawColHeader(const ListObjDrawHelper&, int16_t col, const QRectF& rect) {
    if (valid(col))
        CQ_DrawText(cols_[size_t(col)].title, rect, kHeaderTextFlags, listFont(formObj_), std::nullopt,
                    CQ_colorWithPeloraColor(kHeaderTextColour));
}

void CTabList::DrawColField(const ListObjDrawHelper& helper, int16_t col, const QRectF& rect) {
    DrawStr(helper, rect, QStringLiteral("N/A"), GetColJust(col));
}

// Cuts the box to whole units before drawing: left 10.6 and width 20.7 give a box from 10 to 30.
// Justification 0 is inset on the left and 2 on the right; other values use the full width.
void CTabList::DrawStr(const ListObjDrawHelper&, const QRectF& rect, const QString& text, int16_t just) {
    const double left = std::trunc(rect.left()), top = std::trunc(rect.top());
    QRectF box(left, top, std::trunc(left + rect.width()) - left, std::trunc(top + rect.height()) - top);
    if (just == 0)
        box.adjust(kTextMargin, 0, 0, 0);
    else if (just == 2)
        box.adjust(0, 0, -kTextMargin, 0);
    CQ_TextInBox(box, just, text, listFont(formObj_), std::nullopt,
                 CQ_colorWithPeloraColor(kHeaderTextColour));
}

void CTabList::DrawHeader(const ListObjDrawHelper& helper) {
    if (QPainter* p = painter()) {
        const QRectF& r = helper.lineRect;
        p->fillRect(r, CQ_colorWithPeloraColor(kHeaderColour));
        p->save();
        p->setPen(Qt::black);
        // One unit above the bottom edge, which keeps the line inside the header's own rectangle.
        p->drawLine(QPointF(r.left(), r.bottom() - 1), QPointF(r.right(), r.bottom() - 1));
        p->restore();
    }
    for (int16_t i = 0; i < colCount_; ++i) {
        const Column& c = cols_[size_t(i)];
        if (!c.hidden)
            DrawColHeader(helper, i,
                          QRectF(c.left, helper.lineRect.top(), c.currentWidth, helper.lineRect.height()));
    }
}
