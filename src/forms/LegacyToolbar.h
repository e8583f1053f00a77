#pragma once

// The band of controls across report and graph windows: its heights from the system metrics, the items
// of a 'TBAR' resource, and where each item's form object goes in the band. Making the objects is the
// form manager's; the measurements of titles and lists come from the caller.

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct ToolbarMetrics {
    int16_t textHeight = 0; // also the report band's height
    int16_t textIconHeight = 0;
    int16_t graphTextHeight = 0;
    int16_t graphTextIconHeight = 0;
    int16_t buttonShadowHSize = 0;
};
// From push-button height and shadows (top, left, bottom, right).
ToolbarMetrics ComputeToolbarMetrics(int pushButtonHeight, int shadowTop, int shadowLeft, int shadowBottom,
                                     int shadowRight);
// Computed once from the shared system metrics.
const ToolbarMetrics& ToolbarInitMod();

// One item of a 'TBAR' resource.
struct ToolbarItem {
    int16_t kind = 0;
    int16_t objID = 0;
    int16_t fieldType = 0;   // 2
    int16_t maxChars = 0;    // 2, 8, 32, 34
    int16_t width = 0;       // 2, 8, 32, 34
    int16_t pickResID = 0;   // 8, 34
    int16_t resID = 0;       // 23
    int16_t maskID = 0;      // 23
    int16_t bmStyle = 0;     // 23
    int16_t upIconRes = 0;   // 25
    int16_t dnIconRes = 0;   // 25
    bool draw3D = false;     // 25
    bool textBeside = false; // 25
    int16_t value = 0;       // 30
    int16_t gap = 0;         // 84
    QString title;           // 5, 6, 10, 25, 30, 82
};
// The items up to the ending kind 0; nullopt when the resource is cut short.
std::optional<std::vector<ToolbarItem>> ParseToolbarResource(std::span<const uint8_t> bytes);

// Whether the item makes a form object (spacing items do not).
bool ToolbarItemMakesObject(const ToolbarItem& item);

// The measurements the layout needs.
struct ToolbarMeasure {
    int pushButtonHeight = 20;
    int textHeight = 12; // of "A" in the form's font
    int smallPopupHeight = 16;
    std::function<int(const QString& title)> pushButtonWidth;
    std::function<int(const QString& title)> labelWidth;
    // The width of a pick list's widest entry (entry 0) or of entry n.
    std::function<int(int16_t pickResID, int16_t entry)> pickWidth;
};

// The rectangle of an item at (x, y); `right` is the incoming right edge.
QRect CalcToolbarObjRect(int x, int y, const ToolbarItem& item, int right, const ToolbarMeasure& measure);

// Where the items' objects go: one entry per item that makes an object, in order.
struct ToolbarPlacement {
    int16_t objID = 0;
    int16_t kind = 0;
    QRect rect;
};
std::vector<ToolbarPlacement> LayoutToolbar(const std::vector<ToolbarItem>& items, int y,
                                            const ToolbarMetrics& metrics, const ToolbarMeasure& measure);
