/*
 * Turns a packed item resource into object rectangles along one horizontal band.
 * ParseToolbarResource reads the bytes into items, and LayoutToolbar walks them from left to right
 * with a running x, asking ToolbarItemMakesObject whether an item needs a rectangle and
 * CalcToolbarObjRect for its shape. Kinds are matched by number in the parser, the object test,
 * the rectangle and the layout, so a new kind must be considered in all four.
 */
#include "forms/LegacyToolbar.h"

#include "core/SystemMetrics.h"

#include <algorithm>

ToolbarMetrics ComputeToolbarMetrics(int height, int top, int left, int bottom, int right) {
    ToolbarMetrics m;
    // The fixed margin wins unless the shadows are larger: height 20 with shadows of 1 gives
    // max(38, 22) = 38 here, 22 for the icon height, and 56 and 94 for the two graph heights.
    m.textHeight = int16_t(std::max(height + 18, height + top + bottom));
    m.textIconHeight = int16_t(m.textHeight - 16);
    m.graphTextHeight = int16_t(std::max(height + 36, height + top + bottom));
    m.graphTextIconHeight = int16_t(2 * m.graphTextHeight - 18);
    m.buttonShadowHSize = int16_t(left + right);
    return m;
}

const ToolbarMetrics& ToolbarInitMod() {
    // Built on the first call and kept for the rest of the run, so later changes to the system
    // metrics do not reach it.
    static const ToolbarMetrics metrics = [] {
        const SystemMetrics& s = *SystemMetrics::sharedInstance();
        // The rectangle only carries four numbers: its width is the bottom shadow and its height
        // the right one.
        const QRectF shadow = s.pushButtonShadowSizeRect(); // top, left, bottom, right
        return ComputeToolbarMetrics(s.pushButtonHeight(), int(shadow.x()), int(shadow.y()),
                                     int(shadow.width()), int(shadow.height()));
    }();
    return metrics;
}

std::optional<std::vector<ToolbarItem>> ParseToolbarResource(std::span<const uint8_t> bytes) {
    std::size_t pos = 0;
    // Reads a big-endian 16-bit value. On failure neither `out` nor `pos` changes, which lets the
    // reads below be chained with && and stop at the first one that runs out of bytes.
    auto word = [&](int16_t& out) {
        if (pos + 2 > bytes.size())
            return false;
        out = int16_t((bytes[pos] << 8) | bytes[pos + 1]);
        pos += 2;
        return true;
    };
    // Needs a terminating zero inside the data; text that runs to the end of the bytes counts as
    // cut short. `pos` ends up just past the zero.
    auto text = [&](QString& out) {
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        if (end >= bytes.size())
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data() + pos), qsizetype(end - pos));
        pos = end + 1;
        return true;
    };
    std::vector<ToolbarItem> items;
    for (;;) {
        // Items start on even offsets. Kind 5, an objID and the title "OK" take 2 + 2 + 3 = 7
        // bytes, so the next item is read from offset 8.
        if (pos % 2)
            ++pos;
        ToolbarItem item;
        if (!word(item.kind))
            return std::nullopt;
        // Only this ending word yields a result; data that stops without it fails in the read
        // above.
        if (item.kind == 0)
            return items;
        bool ok = true;
        int16_t flag = 0;
        switch (item.kind) {
        case 2:
            ok = word(item.objID) && word(item.fieldType) && word(item.maxChars) && word(item.width);
            break;
        case 5:
        case 6:
        case 82:
            ok = word(item.objID) && text(item.title);
            break;
        case 8:
        case 34:
            ok = word(item.objID) && word(item.pickResID) && word(item.maxChars) && word(item.width);
            break;
        case 10:
            ok = word(item.objID) && text(item.title);
            break;
        case 23:
            ok = word(item.objID) && word(item.resID) && word(item.maskID) && word(item.bmStyle);
            break;
        case 25:
            // `flag` is used for two words in turn, so draw3D must be taken from it before the
            // second read.
            ok = word(item.objID) && word(item.upIconRes) && word(item.dnIconRes) && word(flag);
            item.draw3D = flag != 0;
            ok = ok && word(flag) && text(item.title);
            item.textBeside = flag != 0;
            break;
        case 30:
            ok = word(item.objID) && word(item.value) && text(item.title);
            break;
        case 32:
            ok = word(item.objID) && word(item.maxChars) && word(item.width);
            break;
        case 84:
            ok = word(item.gap);
            break;
        default:
            break; // spacing items and unknown kinds carry no record
        }
        if (!ok)
            return std::nullopt;
        items.push_back(item);
    }
}

bool ToolbarItemMakesObject(const ToolbarItem& item) {
    switch (item.kind) {
    case 2:
    case 5:
    case 6:
    case 8:
    case 10:
    case 23:
    case 25:
    case 30:
    case 34:
    case 82:
        return true;
    case 32:
        // Object 105 of this kind gets no rectangle, and LayoutToolbar lets it pass without ending
        // a run of kind 30.
        return item.objID != 105;
    default:
        return false;
    }
}

namespace {

int popupWidth(const ToolbarItem& item, const ToolbarMeasure& m) {
    // A positive width is used as given, 0 measures entry 0, and -3 measures entry 3. Without a
    // measuring function the raw width is returned.
    if (item.width > 0 || !m.pickWidth)
        return item.width;
    return m.pickWidth(item.pickResID, item.width == 0 ? 0 : int16_t(-item.width));
}

} // namespace

QRect CalcToolbarObjRect(int x, int y, const ToolbarItem& item, int right, const ToolbarMeasure& m) {
    // Centres the text line on the button height, rounding up: heights 20 and 12 give (8 + 1) / 2
    // = 4.
    const int textTop = y + (m.pushButtonHeight - m.textHeight + 1) / 2;
    const int textBottom = textTop + m.textHeight;
    // QRect keeps inclusive corners, so 1 is taken off to make the r and b arguments exclusive
    // edges.
    auto rect = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    switch (item.kind) {
    case 2:
        return rect(x, textTop - 1, x + item.width + 6, textBottom + 3);
    case 5:
    case 6:
    case 30:
    case 82:
        return rect(x, y, x + (m.pushButtonWidth ? m.pushButtonWidth(item.title) : 0),
                    y + m.pushButtonHeight);
    case 8:
    case 32:
    case 34:
        return rect(x, textTop - 1, x + popupWidth(item, m), textTop - 1 + m.smallPopupHeight);
    case 10:
        return rect(x, textTop + 1,
                    x + (item.title.isEmpty() || !m.labelWidth ? 0 : m.labelWidth(item.title)) + 1,
                    textBottom + 1);
    case 23:
        // Has no width: it only moves the layout's x on by 16.
        return rect(x + 16, y - 6, x + 16, y + 20);
    case 25:
        return rect(x, y - 6, x + 64, y + 36);
    default:
        return rect(x, textTop, right, textBottom);
    }
}

std::vector<ToolbarPlacement> LayoutToolbar(const std::vector<ToolbarItem>& items, int y,
                                            const ToolbarMetrics& metrics, const ToolbarMeasure& measure) {
    std::vector<ToolbarPlacement> placed;
    int x = metrics.buttonShadowHSize;
    int lastRadioRight = -1;
    for (const ToolbarItem& item : items) {
        int16_t previousKind = 0;
        // This is the last item placed, not the last item read, so items without an object do not
        // show up here.
        if (!placed.empty())
            previousKind = placed.back().kind;
        const bool makes = ToolbarItemMakesObject(item);
        if (makes) {
            int left = x;
            if (item.kind == 2)
                left = x + 5;
            else if (item.kind == 30 && previousKind == 30 && lastRadioRight >= 0)
                left = lastRadioRight - 1;
            const QRect r = CalcToolbarObjRect(left, y, item, left, measure);
            const int rightEdge = r.right() + 1;
            placed.push_back({item.objID, item.kind, r});
            x = rightEdge;
            if (item.kind == 5 || item.kind == 30)
                x += metrics.buttonShadowHSize;
            lastRadioRight = item.kind == 30 ? rightEdge : -1;
        } else {
            switch (item.kind) {
            case 60:
                x -= 1;
                break;
            case 61:
                x += 5;
                break;
            case 62:
                x += 15;
                break;
            case 84:
                x += item.gap;
                break;
            default:
                break;
            }
            // Spacing between two items of kind 30 ends their run, so the second starts at x
            // again.
            if (item.kind != 32)
                lastRadioRight = -1;
        }
        // Applies to spacing items too, so kind 61 moves x on by 4 in all and kind 60 moves it
        // back by 2.
        x -= 1;
    }
    return placed;
}
