/*
 * Rearranges the graphics of a template document on behalf of the canvas and holds no state of its
 * own. Index 0 is the front of the page, so the stacking commands need the list from
 * OrderedSelection, and the direction they walk it keeps the selected graphics in their order
 * among themselves. Alignment and equal sizes instead take the selection as picked, because its
 * first entry is the reference. Geometry is worked out in plain rectangle functions and then
 * applied through moveBy, setBounds or resizeByMovingKnob. An UndoGroup held around such calls
 * gathers their undo commands into one step.
 */
#include "designer/CanvasArrange.h"

#include "designer/CanvasRules.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"

#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <set>

namespace designer {

// ---- Undo naming

UndoGroup::UndoGroup(SKTDrawDocument& document, const QString& englishKey)
    : m_stack(document.undoManager()), m_count(document.undoManager().count()) {
    // The constructor read the stack's count before this call, so the destructor can tell whether
    // the macro added a step. Commands pushed from here until endMacro become children of that
    // step.
    m_stack.beginMacro(UndoString(englishKey));
}

UndoGroup::~UndoGroup() {
    m_stack.endMacro();
    // An empty step would only sit on the stack as an undo that does nothing.
    if (m_stack.count() > m_count && m_stack.index() == m_stack.count()) {
        // QUndoStack hands out its commands as const, and setObsolete needs a mutable one. The
        // step is on top here, because the index equals the count.
        auto* top = const_cast<QUndoCommand*>(m_stack.command(m_stack.count() - 1));
        if (top && top->childCount() == 0) {
            // Undoing an obsolete command makes QUndoStack delete it instead of keeping it for
            // redo. With no children there is nothing to reverse, so the document is not touched.
            top->setObsolete(true);
            m_stack.undo();
        }
    }
}

std::vector<SKTGraphic*> OrderedSelection(const SKTDrawDocument& document,
                                          const std::vector<SKTGraphic*>& selection) {
    // Sorts a copy, since the caller's order still matters: its first entry is the reference for
    // alignment and sizes.
    std::vector<SKTGraphic*> ordered = selection;
    std::stable_sort(ordered.begin(), ordered.end(), [&document](const SKTGraphic* a, const SKTGraphic* b) {
        return document.indexOfGraphic(a) < document.indexOfGraphic(b);
    });
    return ordered;
}

// ---- Stacking

void BringToFront(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // Walks from the rearmost to the frontmost, as each move to 0 pushes the earlier ones back.
    // With A before B, B goes to 0 first, then A, and the page starts A, B. Walking the other way
    // would reverse them.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        document.moveGraphic(*it, 0);
}

void BringForward(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // Front to back, so a graphic's neighbour has already stepped ahead when its own turn comes.
    // In X, A, B with A and B selected, A swaps to give A, X, B and then B swaps to give A, B, X.
    // Starting with B would swap the two with each other and leave X in front.
    for (SKTGraphic* g : ordered)
        if (const int i = document.indexOfGraphic(g); i > 0)
            document.swapGraphic(g, i - 1);
}

void SendToBack(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // One past the last index, used as the target for the whole selection. Going front to back
    // moves the rearmost graphic last, so it ends up behind the others.
    const int n = int(document.graphics().size());
    for (SKTGraphic* g : ordered)
        document.moveGraphic(g, n);
}

void SendBackward(SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    const int n = int(document.graphics().size());
    // The mirror of BringForward: the rearmost graphic steps first and clears the way for the one
    // before it. The index is looked up again for each graphic because earlier swaps change it.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        if (const int i = document.indexOfGraphic(*it); i >= 0 && i + 1 < n)
            document.swapGraphic(*it, i + 1);
}

bool CanBringToFront(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // Looks at the frontmost selected graphic alone: with places 0 and 3 selected the answer is
    // false. An empty selection gives false before front() is called, which would be undefined on
    // an empty vector.
    return !ordered.empty() && document.indexOfGraphic(ordered.front()) > 0;
}

bool CanBringForward(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // One graphic with room ahead is enough here, unlike CanBringToFront. An empty selection gives
    // false.
    return std::any_of(ordered.begin(), ordered.end(),
                       [&document](const SKTGraphic* g) { return document.indexOfGraphic(g) > 0; });
}

bool CanSendToBack(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    // Tests the rearmost selected graphic, so the list must already be ordered; the emptiness test
    // has to come before back().
    return !ordered.empty() && document.indexOfGraphic(ordered.back()) + 1 < int(document.graphics().size());
}

bool CanSendBackward(const SKTDrawDocument& document, const std::vector<SKTGraphic*>& ordered) {
    const int n = int(document.graphics().size());
    return std::any_of(ordered.begin(), ordered.end(), [&document, n](const SKTGraphic* g) {
        const int i = document.indexOfGraphic(g);
        return i >= 0 && i + 1 < n;
    });
}

// ---- Alignment and sizes

QPointF AlignOffset(Alignment a, const QRectF& r, const QRectF& b) {
    // r is the reference and b the graphic to move; the result is added to b's position. With left
    // edges at 10 and 25 the offset is (-15, 0). The other axis stays 0, so an alignment shifts a
    // graphic along one axis.
    switch (a) {
    case Alignment::LeftEdges:
        return {r.left() - b.left(), 0};
    case Alignment::RightEdges:
        return {r.right() - b.right(), 0};
    case Alignment::TopEdges:
        return {0, r.top() - b.top()};
    case Alignment::BottomEdges:
        return {0, r.bottom() - b.bottom()};
    case Alignment::HorizontalCenters:
        return {r.center().x() - b.center().x(), 0};
    case Alignment::VerticalCenters:
        return {0, r.center().y() - b.center().y()};
    }
    // Reached only for a value outside the enumeration; the zero offset then moves nothing.
    return {};
}

QString AlignUndoKey(Alignment a) {
    switch (a) {
    case Alignment::LeftEdges:
        return QStringLiteral("Align Left Edges");
    case Alignment::RightEdges:
        return QStringLiteral("Align Right Edges");
    case Alignment::TopEdges:
        return QStringLiteral("Align Top Edges");
    case Alignment::BottomEdges:
        return QStringLiteral("Align Bottom Edges");
    case Alignment::HorizontalCenters:
        return QStringLiteral("Align Horizontal Centers");
    case Alignment::VerticalCenters:
        return QStringLiteral("Align Vertical Centers");
    }
    return QString();
}

void AlignGraphics(const std::vector<SKTGraphic*>& selection, Alignment alignment) {
    if (selection.size() < 2)
        return;
    // The reference rectangle is copied once and its graphic is left out of the loop, so it stays
    // where it is.
    const QRectF r = selection.front()->bounds();
    for (size_t i = 1; i < selection.size(); ++i) {
        const QPointF d = AlignOffset(alignment, r, selection[i]->bounds());
        // A graphic already in line gets no move, so aligning an aligned selection changes
        // nothing.
        if (!d.isNull())
            selection[i]->moveBy(d);
    }
}

void MakeSameSize(const std::vector<SKTGraphic*>& selection, bool width) {
    if (selection.size() < 2)
        return;
    const QRectF r = selection.front()->bounds();
    for (size_t i = 1; i < selection.size(); ++i) {
        SKTGraphic* g = selection[i];
        const QRectF b = g->bounds();
        // An exact match is skipped, so equal graphics are not resized again.
        if (width ? b.width() == r.width() : b.height() == r.height())
            continue;
        const QString kind = g->className();
        // Tables and printed fields are sized by dragging their lower right knob, other kinds by
        // setting the bounds. The knob's other coordinate stays on the present edge, so one
        // dimension changes: a graphic at x 20 given width 100 has the knob taken to x 120 at its
        // old bottom.
        if (kind == QLatin1String("Table") || kind == QLatin1String("PrintedField"))
            g->resizeByMovingKnob(kLowerRightKnob, width ? QPointF(b.x() + r.width(), b.bottom())
                                                         : QPointF(b.right(), b.y() + r.height()));
        else
            g->setBounds(width ? QRectF(b.x(), b.y(), r.width(), b.height())
                               : QRectF(b.x(), b.y(), b.width(), r.height()));
    }
}

// ---- Distribution and grid

int FWCompareForSortHoriz(const SKTGraphic& a, const SKTGraphic& b, bool horizontal) {
    const QRectF ra = a.bounds(), rb = b.bounds();
    // Positions are cut to whole numbers before comparing, so x 10.2 and 10.9 count as equal and y
    // decides. A difference below one point therefore doesn't settle the order on the main axis.
    const long long ax = (long long)ra.x(), ay = (long long)ra.y(), bx = (long long)rb.x(),
                    by = (long long)rb.y();
    const auto cmp = [](long long p, long long q) { return p < q ? -1 : p > q ? 1 : 0; };
    const int first = horizontal ? cmp(ax, bx) : cmp(ay, by);
    return first != 0 ? first : horizontal ? cmp(ay, by) : cmp(ax, bx);
}

std::vector<QRectF> DistributedRects(const std::vector<QRectF>& sorted, bool horizontal) {
    if (sorted.size() < 2)
        return sorted;
    const auto start = [horizontal](const QRectF& r) { return horizontal ? r.left() : r.top(); };
    const auto end = [horizontal](const QRectF& r) { return horizontal ? r.right() : r.bottom(); };
    // Sums the spaces between neighbours; an overlap counts as negative. For spans 0-10, 12-22 and
    // 40-50 the gaps are 2 and 18, the mean is 10, and the spans become 0-10, 20-30 and 40-50.
    double total = 0, e = end(sorted.front());
    for (size_t i = 1; i < sorted.size(); ++i) {
        total += start(sorted[i]) - e;
        e = end(sorted[i]);
    }
    // The early return guarantees at least two rectangles, so the divisor is at least 1. A
    // negative mean becomes 0 and the rectangles then touch: 0-10 and 5-15 turn into 0-10 and
    // 10-20.
    const double gap = std::max(total / double(sorted.size() - 1), 0.0);
    std::vector<QRectF> out{sorted.front()};
    e = end(sorted.front());
    for (size_t i = 1; i < sorted.size(); ++i) {
        QRectF r = sorted[i];
        const double at = e + gap;
        if (horizontal)
            r.moveLeft(at);
        else
            r.moveTop(at);
        out.push_back(r);
        e = end(r);
    }
    return out;
}

void DistributeGraphics(const std::vector<SKTGraphic*>& selection, bool horizontal,
                        const QRectF& canvasBounds) {
    if (selection.size() < 2)
        return;
    std::vector<SKTGraphic*> sorted = selection;
    // DistributedRects needs its input sorted along the axis. The stable sort leaves graphics with
    // equal whole-number positions in the order they were selected.
    std::stable_sort(sorted.begin(), sorted.end(), [horizontal](const SKTGraphic* a, const SKTGraphic* b) {
        return FWCompareForSortHoriz(*a, *b, horizontal) < 0;
    });
    std::vector<QRectF> rects;
    for (const SKTGraphic* g : sorted)
        rects.push_back(g->bounds());
    const std::vector<QRectF> placed = DistributedRects(rects, horizontal);
    const QString name = UndoString(horizontal ? QStringLiteral("Distribute Horizontal")
                                               : QStringLiteral("Distribute Vertical"));
    // sorted, rects and placed share one index. The loop starts at 1 because the first graphic
    // keeps its place.
    for (size_t i = 1; i < sorted.size(); ++i) {
        const QRectF r = placed[i];
        // A graphic whose new place would miss the canvas altogether stays where it was, as does
        // one that is already in place.
        if (!r.intersects(canvasBounds) || r == rects[i])
            continue;
        if (dynamic_cast<Table*>(sorted[i])) {
            // A table is placed by its knobs: first the upper left corner goes to the new origin,
            // then the far corner along the axis goes to the new far edge. The second drag is
            // needed because moving one corner alone would leave the size along that axis changed.
            sorted[i]->resizeByMovingKnob(kUpperLeftKnob, r.topLeft());
            sorted[i]->resizeByMovingKnob(horizontal ? kUpperRightKnob : kLowerLeftKnob,
                                          horizontal ? r.topRight() : r.bottomLeft());
        } else {
            sorted[i]->setBounds(r, name);
        }
    }
}

QRectF GridRect(const QRectF& b, double s) {
    // Both edges are snapped and the size is taken from the results, so the far edge lands on the
    // grid too. With spacing 10, a span from 12 to 27 becomes 10 to 30, and its width goes from 15
    // to 20.
    const double x = SnapToGridValue(b.x(), s), y = SnapToGridValue(b.y(), s);
    return QRectF(x, y, SnapToGridValue(b.right(), s) - x, SnapToGridValue(b.bottom(), s) - y);
}

void GridGraphics(const std::vector<SKTGraphic*>& selection, double spacing) {
    for (SKTGraphic* g : selection)
        g->setBounds(GridRect(g->bounds(), spacing));
}

// ---- Clipboard

QByteArray DataForCopying(const std::vector<SKTGraphic*>& ordered) {
    std::vector<GraphicPtr> list;
    // Keeps a graphic from being archived twice when it is selected itself and is also a member of
    // a selected group. The first place it is met in decides its position in the list.
    std::set<const SKTGraphic*> taken;
    const auto take = [&](SKTGraphic* g) {
        if (g && taken.insert(g).second)
            list.push_back(g->shared_from_this());
    };
    for (SKTGraphic* g : ordered)
        take(g);
    // A group is a handle over graphics of the page: its members travel with it.
    for (SKTGraphic* g : ordered)
        if (auto* group = dynamic_cast<Group*>(g))
            for (const GraphicPtr& m : group->members())
                take(m.get());
    GraphicArchiver archiver;
    QString error;
    return ArchivedData(archiver.refs(list), &error);
}

std::vector<GraphicPtr> GraphicsFromPasteData(const QByteArray& data) {
    // The size limit is checked before any parsing, so oversized data is dropped without being
    // decoded.
    if (data.isEmpty() || data.size() > kMaxPastedBytes)
        return {};
    GraphicUnarchiver coder;
    const QVariant root = coder.reader().readRoot(data);
    // The root must be a list, as DataForCopying writes one. Anything else counts as nothing to
    // paste.
    if (coder.failed() || root.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<GraphicPtr> graphics = coder.graphics(root);
    // Asked a second time because decoding the graphics can fail after the root was read well. A
    // partly decoded list is thrown away whole.
    return coder.failed() ? std::vector<GraphicPtr>{} : graphics;
}

std::vector<GraphicPtr> PasteGraphics(SKTDrawDocument& document, const std::vector<GraphicPtr>& graphics,
                                      double gridSpacing) {
    std::vector<GraphicPtr> inserted;
    // At least 5 points, twice the 2.5 tolerance of SomeGraphicExactlyMatchesRect, so a single
    // step takes the graphic clear of the one it covered.
    const double step = std::max(5.0, gridSpacing);
    // Inserting at 0 from last to first keeps the order: for A, B the page starts A, B afterwards,
    // while the returned list reads B, A. Graphics inserted earlier in this paste also count as
    // covered places for the later ones.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        const GraphicPtr& g = *it;
        // Stepping stops once it leaves every graphic, or after a page's worth of steps.
        for (int n = 0; n < 1000 && SomeGraphicExactlyMatchesRect(document.graphics(), g->bounds()); ++n)
            g->moveBy(QPointF(step, step));
        if (!document.canInsertGraphic(*g)) {
            DesignerBeep();
            continue;
        }
        document.insertGraphic(g, 0);
        inserted.push_back(g);
        if (dynamic_cast<PrintedField*>(g.get())) {
            // The graphics stay locked while the field's print flag is set, and the former lock
            // state is put back afterwards, since the document may have been locked already. A
            // number without a data field is passed over.
            const bool locked = document.graphicsLocked();
            document.setGraphicsLocked(true);
            if (DataField* f = document.fieldWithNumber(g->fieldNumber()))
                f->setPrint(true);
            document.setGraphicsLocked(locked);
        }
    }
    return inserted;
}

// ---- Page size

namespace {

bool FollowTableEdge(SKTDrawDocument& document, Table* table, double d, bool horizontal) {
    // d is the old page size minus the new one, so it is positive when the page shrank.
    // Differences up to 2 points are ignored.
    if (!table || std::abs(d) <= 2)
        return false;
    const QPointF p =
        SKTGraphic::KnobPoint(table->bounds(), horizontal ? kMiddleRightKnob : kLowerMiddleKnob);
    const QPointF to = horizontal ? QPointF(p.x() - d, p.y()) : QPointF(p.x(), p.y() - d);
    // The edge is moved only while it stays beyond the table's opposite side; a larger shrink
    // leaves the table's size alone.
    if (horizontal ? to.x() > table->bounds().left() : to.y() > table->bounds().top())
        table->resizeByMovingKnob(horizontal ? kMiddleRightKnob : kLowerMiddleKnob, to);
    // Read again after the resize, because the graphics below are compared with the table's new
    // edge. A graphic follows by d when it starts past the table's near side and ends past its far
    // side. The table itself fails the first test and isn't shifted a second time.
    const QRectF t = table->bounds();
    for (const GraphicPtr& g : document.graphics()) {
        const QRectF b = g->bounds();
        if (horizontal && b.left() > t.left() && b.right() > t.right())
            g->setBounds(b.translated(-d, 0));
        else if (!horizontal && b.top() > t.top() && b.bottom() > t.bottom())
            g->setBounds(b.translated(0, -d));
    }
    return true;
}

} // namespace

bool MoveGraphicsIntoView(SKTDrawDocument& document, QSizeF oldSize, QSizeF canvasSize) {
    // Taken before the table is touched, so that its resize and the graphics following it count as
    // movement too.
    std::vector<QRectF> before;
    for (const GraphicPtr& g : document.graphics())
        before.push_back(g->bounds());
    Table* table = document.getTheTable();
    FollowTableEdge(document, table, oldSize.width() - canvasSize.width(), true);
    FollowTableEdge(document, table, oldSize.height() - canvasSize.height(), false);
    const QRectF view(QPointF(0, 0), canvasSize);
    // A copy of the list, holding its own shared pointers, so the loop doesn't depend on the
    // document's list while bounds change.
    const std::vector<GraphicPtr> graphics = document.graphics();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        SKTGraphic& g = **it;
        QRectF b = g.bounds();
        if (!b.intersects(view)) {
            // A graphic lying beyond the right edge returns with its left side 40 points inside
            // that edge.
            if (b.left() > view.right())
                b.moveLeft(view.right() - 40);
            // Returns with its bottom 40 points above the page's: on a page 700 high, a graphic 20
            // high at 730 goes to 640.
            if (b.top() - b.height() > view.height())
                b.moveTop(view.height() - b.height() - 40);
            g.setBounds(b);
        }
        // The bounds are read again since they may just have been set. A graphic as wide as the
        // page or wider has its right edge pulled to 60 points inside the page.
        if (g.bounds().width() >= view.width())
            g.resizeByMovingKnob(kMiddleRightKnob, QPointF(view.width() - 60, 0));
        if (g.bounds().height() >= view.height())
            g.resizeByMovingKnob(kLowerMiddleKnob, QPointF(0, view.height() - 60));
    }
    bool moved = false;
    // Pairs old and new bounds by index, which relies on the graphics keeping their order during
    // the call.
    for (size_t i = 0; i < graphics.size() && i < before.size(); ++i)
        moved = moved || graphics[i]->bounds() != before[i];
    // Earlier undo steps were recorded against the old bounds. QUndoStack::clear also forgets an
    // open macro, so this function must not run inside a living UndoGroup.
    if (moved)
        document.undoManager().clear();
    return moved;
}

} // namespace designer
