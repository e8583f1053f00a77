/*
 * Builds pick lists of ID and text pairs from resources, looks them up, and works out and paints
 * the borders of form fields. Both loaders hand the caller an owned list, or null once a missing
 * resource is reported. An item's index and its ID are separate numbers: SearchKey and Search
 * answer with IDs, IDToItem turns an ID into an index, and -1 means no item in both. The border
 * half shares one geometry, since FODrawObjBorderColor returns what FOGetBorderlessRect computes
 * for the same type.
 */
#include "forms/PickList.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "dict/ResourceRead.h"
#include "dict/gen/ResourcesLayouts.h"
#include "forms/FormMgr.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawingObjects.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

constexpr int16_t kMissingPickResource = 57;
// Reported with a second number that tells the lookups apart: 0 from GetText, 2 from GetItemID, 1
// from GetNthItemText and the two setters.
constexpr int16_t kPickListMiss = 94;
const QString kMissText = QStringLiteral(":-)");

// Moves past the NUL-terminated text at the cursor, then to the next even offset.
void skipText(CarbonResourceMgr::Resource& at) {
    // Without a NUL the cursor moves by all that remains, so a cut-off last text ends the loaders'
    // loops. With one, "Cash" at offset 0 has its NUL at 4, the cursor goes to 5 and then to 6.
    const void* nul = std::memchr(at.GetCurrent(), 0, at.Remaining());
    at += nul ? int32_t(static_cast<const uint8_t*>(nul) - at.GetCurrent()) + 1 : int32_t(at.Remaining());
    at.EvenAddr();
}

} // namespace

QString PickListItem::description() const {
    return QStringLiteral("itemID:%1 itemText:%2").arg(itemID).arg(itemText);
}

std::unique_ptr<PickList> NewPickList() {
    return std::make_unique<PickList>();
}

// Items carry no stored ID here: each gets its position, from 0. An empty text ends the list even
// when bytes remain.
std::unique_ptr<PickList> PickList::LoadResource(int16_t resID) {
    CarbonResourceMgr::Resource at(CarbonResourceMgr::fourCC("PICK"), resID);
    if (!at.Exists()) {
        TF_ERROR(kMissingPickResource, resID, 1);
        return nullptr;
    }
    auto list = NewPickList();
    for (int32_t k = 0; at.Remaining() > 0; ++k) {
        const QString text = at.GetNSString();
        if (text.isEmpty())
            break;
        list->AddItem(k, text);
        skipText(at);
    }
    return list;
}

std::unique_ptr<PickList> PickList::IDLoadResource(int16_t resID) {
    CarbonResourceMgr::Resource at(CarbonResourceMgr::fourCC("PKID"), resID);
    if (!at.Exists()) {
        TF_ERROR(kMissingPickResource, resID, 1);
        return nullptr;
    }
    auto list = NewPickList();
    const auto dict = PickIDItem_DD();
    // A resource cut short reads as the end mark rather than past its bytes.
    while (at.Remaining() >= 2 && static_cast<int16_t>(static_cast<short>(at)) != -1) {
        PickIDItem item{};
        CarbonResourceMgr::ReadFrom(&item, *dict, at);
        // Narrowed to a signed 16-bit value, so an ID with the top bit set comes out negative.
        list->AddItem(static_cast<int16_t>(item.anID), item.title);
        // Passing a record takes two steps, its fixed size and then the text with its padding.
        // Leaving out either would make the loop test for the end mark in the middle of a record.
        at += int32_t(dict->diskSize());
        skipText(at);
    }
    return list;
}

// The first item wins when IDs repeat. An ID of -1 is answered before the search, so it never
// finds an item.
int16_t PickList::IDToItem(int32_t id) const {
    if (id == -1)
        return -1;
    for (size_t k = 0; k < items_.size(); ++k)
        if (items_[k].itemID == id)
            return static_cast<int16_t>(k);
    return -1;
}

int32_t PickList::GetItemID(int16_t index) const {
    if (!validIndex(index)) {
        TF_ERROR(kPickListMiss, 2, 1);
        return -1;
    }
    return items_[size_t(index)].itemID;
}

QString PickList::GetNthItemText(int16_t index) const {
    if (!validIndex(index)) {
        TF_ERROR(kPickListMiss, 1, 1);
        return kMissText;
    }
    return items_[size_t(index)].itemText;
}

void PickList::SetNthItemText(int16_t index, const QString& text) {
    if (!validIndex(index)) {
        TF_ERROR(kPickListMiss, 1, 1);
        return;
    }
    items_[size_t(index)].itemText = text;
}

// An empty list gives an empty text and reports nothing; only a list with items treats an unknown
// ID as an error and answers with the miss text.
QString PickList::GetText(int32_t id) const {
    if (items_.empty())
        return QString();
    for (const auto& item : items_)
        if (item.itemID == id)
            return item.itemText;
    TF_ERROR(kPickListMiss, 0, 1);
    return kMissText;
}

void PickList::SetText(int32_t id, const QString& text) {
    for (auto& item : items_)
        if (item.itemID == id) {
            item.itemText = text;
            return;
        }
    TF_ERROR(kPickListMiss, 1, 1);
}

// Finds the next item whose text starts with the typed character, ignoring ASCII case, and returns
// its ID. With "Cash", "Check", "Visa" and current 0, "c" gives item 1; from item 1 it wraps round
// to item 0.
int32_t PickList::SearchKey(int c, int16_t current) const {
    const bool hasCurrent = validIndex(current);
    if (c == '-' || c < 32 || c > 126 || items_.empty())
        return hasCurrent ? items_[size_t(current)].itemID : -1;
    const auto upper = [](unsigned char b) { return b >= 'a' && b <= 'z' ? b - 'a' + 'A' : int(b); };
    const int want = upper(static_cast<unsigned char>(c));
    const auto matches = [&](size_t k) {
        // Only the first UTF-8 byte is compared. A text starting with a non-ASCII character has a
        // byte above 126 there, so no accepted key matches it.
        const QByteArray utf8 = items_[k].itemText.toUtf8();
        return !utf8.isEmpty() && upper(static_cast<unsigned char>(utf8[0])) == want;
    };
    const size_t start = hasCurrent ? size_t(current) + 1 : 0;
    for (size_t k = start; k < items_.size(); ++k)
        if (matches(k))
            return items_[k].itemID;
    // The wrapped pass includes the current item, so a sole match finds itself again. Without a
    // current item the first pass has already covered the whole list.
    if (hasCurrent)
        for (size_t k = 0; k <= size_t(current); ++k)
            if (matches(k))
                return items_[k].itemID;
    // A key that matches nothing leaves the choice where it was.
    return hasCurrent ? items_[size_t(current)].itemID : -1;
}

// When the mode lets several items match, the shortest text wins, and the earlier item on equal
// lengths.
int32_t PickList::Search(const QString& text, int searchMode) const {
    if (text.isEmpty())
        return -1;
    const PickListItem* best = nullptr;
    for (const auto& item : items_)
        if (NSStringCompare(text, item.itemText, searchMode) == 0 &&
            (!best || item.itemText.size() < best->itemText.size()))
            best = &item;
    return best ? best->itemID : -1;
}

QRectF FOGetBorderlessRect(const QRectF& rect, int16_t borderType) {
    // The edges are truncated, not the width: left 10.6 and right 20.4 become 10 and 20, a width
    // of 10, though the original 9.8 would truncate to 9.
    const double left = std::trunc(rect.left()), top = std::trunc(rect.top());
    const double right = std::trunc(rect.right()), bottom = std::trunc(rect.bottom());
    QRectF r(left, top, right - left, bottom - top);
    const auto inset = [&](double n) { return r.adjusted(n, n, -n, -n); };
    switch (borderType) {
    case 1:
        return r.adjusted(0, 0, 0, -1);
    case 2:
    case 9:
        return inset(1);
    case 3:
        // Matches a frame drawn 4 short of the right and bottom edges: of a width of 100 the frame
        // takes 96, and 94 remain inside it.
        return QRectF(r.x() + 1, r.y() + 1, r.width() - 6, r.height() - 6);
    case 4:
    case 5:
    case 6:
    case 12:
        return inset(2);
    case 7:
        // The bottom side has no line, so only the top takes from the height.
        return QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 1);
    case 10:
        return r.adjusted(0, 0, 0, -2);
    case 11:
        return QRectF(r.x(), r.y() + 2, r.width(), r.height() - 4);
    default:
        return r;
    }
}

QRectF FOGetFieldRect(const QRectF& rect, int16_t borderType) {
    return FOGetBorderlessRect(rect, borderType);
}

bool IsFieldExitKey(int key) {
    switch (key) {
    case 9:
    case 13:
    case 25:
    case 4101:
    case 0xF700:
    case 0xF701:
    case 0xF72C:
    case 0xF72D:
    case 515:
    case 516:
        return true;
    default:
        return false;
    }
}

void FODateRangeRefresh(FormMgr* fm, int16_t firstID, int16_t secondID) {
    for (int16_t id : {firstID, secondID})
        if (id != -1)
            FormMgrRefreshObj(fm, id);
}

namespace {

void useColour(int16_t paletteColour) {
    if (DrawContext* context = CurrentDrawContext()) {
        context->fillColor = CQ_colorWithPeloraColor(paletteColour);
        context->strokeColor = context->fillColor;
    }
}

// A 1-pixel frame just inside the rectangle.
void frame(const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The last pixel column and row inside: left 0 and width 10 give 9.
    const double right = r.right() - 1, bottom = r.bottom() - 1;
    HLine(r.left(), r.top(), right);
    HLine(r.left(), bottom, right);
    VLine(r.left(), r.top(), bottom);
    VLine(right, r.top(), bottom);
}

} // namespace

// Types without a case here draw nothing but still get their inner rectangle back.
QRectF FODrawObjBorderColor(int16_t borderType, const QRectF& rect) {
    const QRectF inside = FOGetBorderlessRect(rect, borderType);
    const double left = std::trunc(rect.left()), top = std::trunc(rect.top());
    const QRectF r(left, top, std::trunc(rect.right()) - left, std::trunc(rect.bottom()) - top);
    const double right = r.right() - 1, bottom = r.bottom() - 1;
    useColour(1);
    switch (borderType) {
    case 1:
        HLine(r.left(), bottom, right);
        break;
    case 2:
        frame(r);
        break;
    case 3:
        frame(r.adjusted(0, 0, -4, -4));
        break;
    case 4:
    case 5:
        // An inset well: dark top and left edges, light right and bottom ones.
        HLine(r.left(), r.top(), right);
        VLine(r.left(), r.top(), bottom);
        HLine(r.left() + 1, r.top() + 1, right - 1);
        VLine(r.left() + 1, r.top() + 1, bottom - 1);
        // Drawn after the dark lines on purpose: the light lines run over the top right and bottom
        // left corners, so the order decides the corner colours.
        useColour(2);
        HLine(r.left(), bottom, right);
        VLine(right, r.top(), bottom);
        useColour(3);
        HLine(r.left() + 1, bottom - 1, right - 1);
        VLine(right - 1, r.top() + 1, bottom - 1);
        break;
    case 7:
        VLine(r.left(), r.top(), bottom);
        HLine(r.left(), r.top(), right);
        VLine(right, r.top(), bottom);
        break;
    case 9:
        if (DrawContext* context = CurrentDrawContext()) {
            QPainter& painter = *context->painter;
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(context->strokeColor, 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset centres the 1-wide pen on pixels, keeping the straight sides
            // sharp under antialiasing.
            painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.restore();
        }
        break;
    case 10:
        HLine(r.left(), bottom - 1, right);
        HLine(r.left(), bottom, right);
        break;
    case 12:
        frame(r);
        frame(r.adjusted(1, 1, -1, -1));
        break;
    default:
        break;
    }
    return inside;
}
