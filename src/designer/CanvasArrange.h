#pragma once

// What the canvas's Arrange and Edit commands do to a template document, without a window: stacking
// order, alignment, equal sizes, even distribution, snapping to the grid, the clipboard's archive and the
// placing of pasted graphics, and fitting the graphics to a new page size. The canvas chooses the
// selection and names the undo steps.

#include "designer/SKTDrawDocument.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

namespace designer {

// Every change made while it lives is one undo step named by the English key (from "UndoStrings"); a
// command that changed nothing leaves no step.
class UndoGroup {
public:
    UndoGroup(SKTDrawDocument& document, const QString& englishKey);
    ~UndoGroup();
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    QUndoStack& m_stack;
    int m_count;
};

// The selected graphics front to back by their place in the document.
std::vector<SKTGraphic*> OrderedSelection(const SKTDrawDocument& document,
                                          const std::vector<SKTGraphic*>& selection);

// ---- Stacking (each takes the ordered selection)
void BringToFront(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
void BringForward(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
void SendToBack(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
void SendBackward(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
bool CanBringToFront(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
bool CanBringForward(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
bool CanSendToBack(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);
bool CanSendBackward(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered);

// ---- Alignment and sizes: the reference is the graphic selected first
enum class Alignment { LeftEdges, RightEdges, TopEdges, BottomEdges, HorizontalCenters, VerticalCenters };
QPointF AlignOffset(Alignment alignment, const QRectF& reference, const QRectF& bounds);
QString AlignUndoKey(Alignment alignment);
void AlignGraphics(const std::vector<SKTGraphic*>& selection, Alignment alignment);
void MakeSameSize(const std::vector<SKTGraphic*>& selection, bool width);

// ---- Distribution and grid
// -1, 0 or 1 by whole-number x then y (horizontal), else y then x.
int FWCompareForSortHoriz(const SKTGraphic& a, const SKTGraphic& b, bool horizontal);
// The rectangles, sorted along the axis, spaced by their mean gap (none when they overlap); the first stays.
std::vector<QRectF> DistributedRects(const std::vector<QRectF>& sorted, bool horizontal);
void DistributeGraphics(const std::vector<SKTGraphic*>& selection, bool horizontal,
                        const QRectF& canvasBounds);
QRectF GridRect(const QRectF& bounds, double spacing);
void GridGraphics(const std::vector<SKTGraphic*>& selection, double spacing);

// ---- Clipboard
inline constexpr char kPrivateGraphicsType[] = "application/x-tallyfold-forms";
// The most the canvas reads from the clipboard or a drop.
inline constexpr qsizetype kMaxPastedBytes = 16 * 1024 * 1024;
// The keyed archive of the graphics, with the members of groups among them; empty when it cannot be made.
QByteArray DataForCopying(const std::vector<SKTGraphic*>& ordered);
// The graphics of another process's archive, read with the designer's class list; none when it is
// damaged, too large or empty.
std::vector<GraphicPtr> GraphicsFromPasteData(const QByteArray& data);
// Places the graphics on the page (each stepped off a graphic it would cover), inserted at the front
// from the last to the first; graphics the document refuses are skipped with a beep. Answers those
// inserted.
std::vector<GraphicPtr> PasteGraphics(SKTDrawDocument& document, const std::vector<GraphicPtr>& graphics,
                                      double gridSpacing);

// ---- Page size
// Keeps the graphics in view after the canvas went from oldSize to canvasSize: the table and the
// graphics beside or below it follow the page's edge, graphics off the page come back, over-wide or
// over-high graphics shrink. Empties the undo history and answers true when anything moved.
bool MoveGraphicsIntoView(SKTDrawDocument& document, QSizeF oldSize, QSizeF canvasSize);

} // namespace designer
