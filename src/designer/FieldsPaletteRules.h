#pragma once

// The fields palette's pure rules: which section each pane shows, how a pane's rows are laid out in two
// columns, which panes a form type disables, and the palette's remembered place on the screen.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace designer {

inline constexpr int kFieldsPaletteRowHeight = 22;

// The section pane 0-5 shows: 0, 5, 1, 2, 3, 4.
int SectionOfPane(int pane);

// Pane 3's line items belong to invoices only; purchase orders have no pane 1 either.
bool PaneEnabledForFormType(int pane, int formType);

// A pane with n rows: ceil(n / 2) rows a column, the left column first, content height 22 for each. Row
// origins and the two switch bands are in the pane body's coordinates with y upward, as the layout gives
// them: the first row at (20, H - 4), each next 22 lower, the right column at x 252 (229 for statements).
struct PaneLayout {
    int rows = 0;
    double height = 0;
    std::vector<QPointF> origins;
    QRectF leftBand, rightBand;
};
PaneLayout LayOutPane(int count, bool statement);

// The palette's place from its stored "x y" text: x no further right than the screen allows (12 points
// may hang over), y no lower than the screen's bottom. Frame and screen are y upward, origin at the
// screen's lower left. None when the text holds fewer than two parts.
std::optional<QPointF> RestoredPaletteOrigin(const QString& stored, const QRectF& frame, QSizeF screen);
// The text stored for a frame: its x and its top's distance below the screen's top.
QString PaletteLocationText(const QRectF& frame, QSizeF screen);

} // namespace designer
