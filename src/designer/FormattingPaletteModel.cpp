/*
 * Keeps the formatting palette's values in a map from key to QVariant and translates between them
 * and the selected graphics. handleSelectionChange boils the selection down to one value per
 * control, plus flags that enable the controls. In the other direction, changeForControl takes a
 * control's action name and returns the name and value of a format change, named as in the table
 * behind PerformFormatChange; applying it is left to the caller. Keys that were never written fall
 * back to Defaults, and selections with differing values get substitutes such as -1 for an
 * alignment.
 */
#include "designer/FormattingPaletteModel.h"

#include "designer/DataField.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTTextArea.h"
#include "designer/Table.h"

namespace designer {

namespace {

const QHash<QString, QVariant>& Defaults() {
    static const QHash<QString, QVariant> d{
        {QStringLiteral("textHorizontalSetting"), 0},
        {QStringLiteral("textVerticalSetting"), 0},
        {QStringLiteral("leftSide"), true},
        {QStringLiteral("rightSide"), true},
        {QStringLiteral("topSide"), true},
        {QStringLiteral("bottomSide"), true},
        {QStringLiteral("textColor"), QColor(Qt::black)},
        {QStringLiteral("strokeColor"), QColor(Qt::black)},
        {QStringLiteral("fillColor"), QColor(Qt::black)},
        {QStringLiteral("lineWidth"), 0.0},
    };
    return d;
}

bool ClassIs(const SKTGraphic* g, std::initializer_list<const char*> names) {
    const QString c = g->className();
    for (const char* n : names)
        if (c == QLatin1String(n))
            return true;
    return false;
}

bool IsText(const SKTGraphic* g) {
    return ClassIs(g, {"SKTTextArea", "Group", "PrintedField", "Table"});
}

// An empty horizontal means that the graphic gives no alignment; setUpText then leaves it out of
// that comparison but still counts its vertical value and colour.
struct TextValues {
    std::optional<int> horizontal;
    unsigned vertical = 0;
    QColor colour;
};

TextValues TextOf(const SKTGraphic* g) {
    if (const auto* t = dynamic_cast<const SKTTextArea*>(g))
        return {t->getHorizontalAlignment(), t->getVerticalAlignment(), t->getTextColor()};
    if (const auto* p = dynamic_cast<const PrintedField*>(g))
        return {p->getHorizontalAlignment(), p->getVerticalAlignment(), p->getTextColor()};
    if (const auto* gr = dynamic_cast<const Group*>(g))
        return {gr->getHorizontalAlignment(), gr->getVerticalAlignment(), gr->getTextColor()};
    if (const auto* tb = dynamic_cast<const Table*>(g))
        return {tb->getHorizontalAlignment(), tb->getVerticalAlignment(), tb->getTextColor()};
    return {};
}

// Colours compare in RGB; one that cannot be converted counts as different.
bool SameColour(const QColor& a, const QColor& b) {
    // Converting first lets a red given as HSV equal the same red given as RGB, which QColor's own
    // comparison would tell apart. Two invalid colours count as different too.
    return a.isValid() && b.isValid() && a.toRgb() == b.toRgb();
}

// Finds the position of a width in kLineWidths, the form in which the palette stores it. The
// comparison is exact, so a width that the table lacks gives nothing.
std::optional<int> LineWidthIndex(double width) {
    for (int i = 0; i < int(std::size(kLineWidths)); ++i)
        if (kLineWidths[i].points == width)
            return i;
    return std::nullopt;
}

} // namespace

QVariant FormattingPaletteModel::value(const QString& key) const {
    if (const auto it = m_values.constFind(key); it != m_values.constEnd())
        return *it;
    // A key without a default reads as false, except kernAmount, which reads as an invalid
    // QVariant.
    return Defaults().value(key, key == QLatin1String("kernAmount") ? QVariant() : QVariant(false));
}

void FormattingPaletteModel::setValue(const QString& key, const QVariant& value) {
    // An invalid kernAmount removes the entry, while an empty QString is a valid QVariant and is
    // stored.
    if (key == QLatin1String("kernAmount") && !value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

void FormattingPaletteModel::setUpText(const std::vector<SKTGraphic*>& s) {
    std::optional<int> horizontal;
    std::optional<unsigned> vertical;
    bool hMixed = false, vMixed = false, any = false, sameColour = true;
    QColor colour;
    for (const SKTGraphic* g : s) {
        if (!IsText(g))
            continue;
        const TextValues v = TextOf(g);
        // The first text graphic's colour is the reference for all later ones; any only becomes
        // true after this test.
        if (!any)
            colour = v.colour;
        else if (!SameColour(colour, v.colour))
            sameColour = false;
        any = true;
        // Once two alignments differ the flag sticks and the comparison stops. For 0, 2, 0 the
        // second graphic sets hMixed, the third is skipped, and the palette gets -1.
        if (!hMixed && v.horizontal) {
            if (horizontal && *horizontal != *v.horizontal)
                hMixed = true;
            horizontal = v.horizontal;
        }
        if (!vMixed) {
            if (vertical && *vertical != v.vertical)
                vMixed = true;
            vertical = v.vertical;
        }
    }
    if (any) {
        setValue(QStringLiteral("textControlEnableSetting"), true);
        setValue(QStringLiteral("textColor"), sameColour && colour.isValid() ? colour : QColor(Qt::black));
    }
    // -1 stands for differing alignments as well as for a selection without text graphics.
    setValue(QStringLiteral("textHorizontalSetting"), hMixed || !horizontal ? -1 : *horizontal);
    setValue(QStringLiteral("textVerticalSetting"), vMixed || !vertical ? -1 : int(*vertical));
}

void FormattingPaletteModel::setUpSides(const std::vector<SKTGraphic*>& s) {
    // Each side starts true and is cleared by the first graphic that lacks it, so a side shows as
    // on only if all the graphics compared have it. Lines, circles and images are not compared.
    bool left = true, right = true, top = true, bottom = true, any = false;
    for (const SKTGraphic* g : s) {
        if (!ClassIs(g, {"SKTTextArea", "SKTRectangle", "Group", "PrintedField", "Table"}))
            continue;
        any = true;
        left = left && g->leftSide();
        right = right && g->rightSide();
        top = top && g->topSide();
        bottom = bottom && g->bottomSide();
    }
    if (any)
        setValue(QStringLiteral("sidesControlEnableSetting"), true);
    setValue(QStringLiteral("leftSide"), left);
    setValue(QStringLiteral("rightSide"), right);
    setValue(QStringLiteral("topSide"), top);
    setValue(QStringLiteral("bottomSide"), bottom);
}

void FormattingPaletteModel::setUpLines(const std::vector<SKTGraphic*>& s) {
    // Graphics without a line (width 0) take no part in the comparison.
    std::optional<double> width;
    bool differ = false;
    for (const SKTGraphic* g : s) {
        if (g->lineWidth() == 0)
            continue;
        if (width && *width != g->lineWidth())
            differ = true;
        width = g->lineWidth();
    }
    // The stored value is an index into kLineWidths, not a width in points. Differing widths, say
    // 1 and 2, are looked up as 0.25. If no graphic has a width, or the table has no match, the
    // earlier index stays.
    if (width)
        if (const auto index = LineWidthIndex(differ ? 0.25 : *width))
            setValue(QStringLiteral("lineWidth"), double(*index));

    // Members of a selected group join the colour comparison next to the group itself. This goes
    // one level down: a group within a group adds its own colour but not those of its members.
    std::vector<const SKTGraphic*> stroked(s.begin(), s.end());
    for (const SKTGraphic* g : s)
        if (const auto* group = dynamic_cast<const Group*>(g))
            for (const GraphicPtr& m : group->members())
                stroked.push_back(m.get());
    QColor colour = stroked.empty() ? QColor(Qt::black) : stroked.front()->strokeColor();
    // After a mismatch the reference itself is black, and later mismatches set black again. Red,
    // blue, red becomes black at blue and stays so, because the last red differs from black.
    for (const SKTGraphic* g : stroked)
        if (!SameColour(colour, g->strokeColor()))
            colour = Qt::black;
    setValue(QStringLiteral("strokeColor"), colour);
    setValue(QStringLiteral("linesControlEnableSetting"), true);
}

void FormattingPaletteModel::setUpFill(const std::vector<SKTGraphic*>& s) {
    bool allFill = true, allLines = true;
    // front() needs a non-empty selection, which handleSelectionChange ensures by returning early
    // for an empty one.
    QColor colour = s.front()->fillColor();
    bool same = true;
    for (const SKTGraphic* g : s) {
        allFill = allFill && g->drawsFill();
        allLines = allLines && g->className() == QLatin1String("SKTLine");
        same = same && SameColour(colour, g->fillColor());
    }
    setValue(QStringLiteral("fillOn"), allFill);
    setValue(QStringLiteral("fillColor"), same ? colour : QColor(Qt::white));
    // One graphic that is not a line is enough to enable the fill controls.
    setValue(QStringLiteral("fillControlEnableSetting"), !allLines);
}

void FormattingPaletteModel::setUpFieldLayout(const std::vector<SKTGraphic*>& s) {
    bool enabled = false, beside = true;
    for (const SKTGraphic* g : s) {
        if (g->className() != QLatin1String("PrintedField"))
            continue;
        const auto* field = static_cast<const PrintedField*>(g);
        const DataField* data = field->data();
        // The label's place matters only to a field that has both label and data. Other fields
        // neither enable the control nor affect the value, and with none that qualifies the value
        // stays true but disabled.
        if (data && !data->dataOnly() && !data->labelOnly()) {
            enabled = true;
            beside = beside && field->side2Side();
        }
    }
    setValue(QStringLiteral("labelLocationEnablingSetting"), enabled);
    setValue(QStringLiteral("labelLocation"), beside);
}

void FormattingPaletteModel::handleSelectionChange(const std::vector<SKTGraphic*>& s,
                                                   const StackingState& stacking) {
    if (s.empty()) {
        setPaletteToNoSelectionState();
        return;
    }
    setUpText(s);
    setUpSides(s);
    setUpLines(s);
    setUpFill(s);
    setValue(QStringLiteral("BringToFrontEnabled"), stacking.bringToFront);
    setValue(QStringLiteral("BringForwardEnabled"), stacking.bringForward);
    setValue(QStringLiteral("SendToBackEnabled"), stacking.sendToBack);
    setValue(QStringLiteral("SendBackwardEnabled"), stacking.sendBackward);
    // Aligning graphics with each other takes at least two.
    setValue(QStringLiteral("alignControlsEnabledSetting"), s.size() > 1);
    setUpFieldLayout(s);
}

void FormattingPaletteModel::setPaletteToNoSelectionState() {
    // These writes override Defaults: the four sides default to true but read false once nothing
    // is selected.
    for (const char* key :
         {"textControlEnableSetting", "linesControlEnableSetting", "fillControlEnableSetting",
          "sidesControlEnableSetting", "alignControlsEnabledSetting", "labelLocationEnablingSetting",
          "BringToFrontEnabled", "BringForwardEnabled", "SendToBackEnabled", "SendBackwardEnabled",
          "kernEnabled", "fillOn", "leftSide", "rightSide", "topSide", "bottomSide"})
        setValue(QLatin1String(key), false);
    setValue(QStringLiteral("textHorizontalSetting"), -1);
    setValue(QStringLiteral("textVerticalSetting"), -1);
    setValue(QStringLiteral("textColor"), QColor(Qt::black));
    setValue(QStringLiteral("strokeColor"), QColor(Qt::black));
    setValue(QStringLiteral("fillColor"), QColor(Qt::white));
    setValue(QStringLiteral("lineWidth"), 0.0);
    setValue(QStringLiteral("kernAmount"), QString());
    // With -1 as the last value, a first stepper value of 0 or more counts as a step up in
    // changeForControl.
    m_lastStepperValue = -1;
}

// Alignments, check boxes, line width and kern text are read from the model, so the palette must
// store the new value before it calls this. Colour wells and the stepper bring theirs in sender.
std::pair<QString, QVariant> FormattingPaletteModel::changeForControl(const QString& control,
                                                                      const QVariant& sender) {
    const auto is = [&control](const char* name) { return control == QLatin1String(name); };
    if (is("horizontalTextChanged:"))
        return {control, value(QStringLiteral("textHorizontalSetting"))};
    if (is("verticalTextChanged:"))
        return {control, value(QStringLiteral("textVerticalSetting"))};
    if (is("textColorWellClicked:"))
        return {QStringLiteral("textColorChanged:"), sender};
    if (is("lineColorWellClicked:"))
        return {QStringLiteral("lineColorChanged:"), sender};
    if (is("fillOnCheckBoxClicked:"))
        return {QStringLiteral("fillOnChanged:"), flag(QStringLiteral("fillOn"))};
    if (is("fillColorWellClicked:")) {
        // Keeps the check box in step with the graphics, whose fill fillColorChanged: switches on.
        setValue(QStringLiteral("fillOn"), true);
        return {QStringLiteral("fillColorChanged:"), sender};
    }
    // For "left", the control "leftSideClicked:" becomes the change "leftSideChanged:" with the
    // flag stored under "leftSide".
    for (const char* side : {"left", "right", "top", "bottom"})
        if (control == QStringLiteral("%1SideClicked:").arg(QLatin1String(side)))
            return {QStringLiteral("%1SideChanged:").arg(QLatin1String(side)),
                    flag(QStringLiteral("%1Side").arg(QLatin1String(side)))};
    if (is("lineWidthClicked:")) {
        // Reverses the lookup of setUpLines, from table index back to points. The range check
        // keeps an unexpected index from reading past kLineWidths.
        const int index = integer(QStringLiteral("lineWidth"));
        if (index < 0 || index >= int(std::size(kLineWidths)))
            return {QStringLiteral("lineWidthChanged:"), QVariant()};
        return {QStringLiteral("lineWidthChanged:"), kLineWidths[index].points};
    }
    if (is("fieldLayoutHorizontalClicked:"))
        return {QStringLiteral("horizontalLayoutSelected:"), QVariant()};
    if (is("fieldLayoutVerticalClicked:"))
        return {QStringLiteral("verticalLayoutSelected:"), QVariant()};
    if (is("kernTextChanged:"))
        return {control, value(QStringLiteral("kernAmount"))};
    if (is("kernStepped:")) {
        const int now = sender.toInt();
        // The stepper reports its position, so the direction comes from comparing with the
        // previous one: 3 after 2 is up, 2 after 3 is down. An unchanged value counts as down.
        const bool up = now > m_lastStepperValue;
        m_lastStepperValue = now;
        return {QStringLiteral("kernControlStepped:"), up};
    }
    // An unknown control yields an empty name, for which PerformFormatChange finds no entry and
    // returns false.
    return {};
}

} // namespace designer
