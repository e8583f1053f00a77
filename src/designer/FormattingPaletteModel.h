#pragma once

// What the formatting palette shows for a selection: one dictionary of values by key, each with its default
// when absent, and the palette's controls turned into a format change's name and value.

#include "designer/SKTGraphic.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace designer {

// The line-width pop-up's entries: title, picture name and width in points.
struct LineWidthEntry {
    const char* title;
    const char* image;
    double points;
};
inline constexpr LineWidthEntry kLineWidths[] = {
    {".25 pt", "Line-Quarterpx", 0.25}, {".5 pt", "Line-Halfpx", 0.5}, {"1 pt", "Line-1px", 1.0},
    {"1.5 pt", "Line-1.5px", 1.5},      {"2 pt", "Line-2px", 2.0},     {"2.5 pt", "Line-2.5px", 2.5},
    {"3 pt", "Line-3px", 3.0},
};

// The canvas's stacking answers for its ordered selection.
struct StackingState {
    bool bringToFront = false, bringForward = false, sendToBack = false, sendBackward = false;
};

class FormattingPaletteModel {
public:
    // The stored value, else the key's default.
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    int integer(const QString& key) const { return value(key).toInt(); }
    bool flag(const QString& key) const { return value(key).toBool(); }
    QColor colour(const QString& key) const { return value(key).value<QColor>(); }

    // The selection's formatting; an empty one gives the no-selection state.
    void handleSelectionChange(const std::vector<SKTGraphic*>& selection, const StackingState& stacking);
    void setPaletteToNoSelectionState();

    // A control's change as the format change it sends: its name and value (none where it sends none).
    std::pair<QString, QVariant> changeForControl(const QString& control, const QVariant& senderValue = {});

private:
    void setUpText(const std::vector<SKTGraphic*>& s);
    void setUpSides(const std::vector<SKTGraphic*>& s);
    void setUpLines(const std::vector<SKTGraphic*>& s);
    void setUpFill(const std::vector<SKTGraphic*>& s);
    void setUpFieldLayout(const std::vector<SKTGraphic*>& s);
    QHash<QString, QVariant> m_values;
    int m_lastStepperValue = -1;
};

} // namespace designer
