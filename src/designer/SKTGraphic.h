#pragma once

// The common base of everything a template page shows: bounds, fill, stroke, the four border sides, the
// form field it stands for and the links that make it a member of a composite. Its setters are undoable
// through the owning document; knobs, hit tests, resizing, creation math, the print entry and the keyed
// archive are here too.

#include "designer/DesignerTypes.h"
#include "platform/PropertyList.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QUndoStack;

namespace designer {

class SKTDrawDocument;
class SKTGraphic;
class GraphicArchiver;
class GraphicUnarchiver;

using GraphicPtr = std::shared_ptr<SKTGraphic>;

// Knob numbers: 1-8 the corners and edge middles, 9-11 the special knobs of composites.
enum Knob : int {
    kNoKnob = 0,
    kUpperLeftKnob = 1,
    kUpperMiddleKnob = 2,
    kUpperRightKnob = 3,
    kMiddleLeftKnob = 4,
    kMiddleRightKnob = 5,
    kLowerLeftKnob = 6,
    kLowerMiddleKnob = 7,
    kLowerRightKnob = 8,
    kInteriorDragKnob = 9,
    kTableBodyKnob = 10,
    kDividerKnob = 11,
};
inline constexpr unsigned kAllKnobs = 0x1FE;

// Which side of the bounds a corner or edge knob moves.
inline constexpr bool KnobIsLeft(int k) {
    return k == kUpperLeftKnob || k == kMiddleLeftKnob || k == kLowerLeftKnob;
}
inline constexpr bool KnobIsRight(int k) {
    return k == kUpperRightKnob || k == kMiddleRightKnob || k == kLowerRightKnob;
}
inline constexpr bool KnobIsTop(int k) {
    return k == kUpperLeftKnob || k == kUpperMiddleKnob || k == kUpperRightKnob;
}
inline constexpr bool KnobIsBottom(int k) {
    return k == kLowerLeftKnob || k == kLowerMiddleKnob || k == kLowerRightKnob;
}

// The cursor a point over a graphic asks for (the canvas maps these to its cursors).
enum class KnobCursor { None, Arrow, OpenHand, TopLeft, TopRight, UpDown, RightLeft };

// Where and how a graphic draws: a painter in page points, the zoom of the canvas (1 off screen), and the
// graphics the canvas edits or creates (their text is shown by the editor, not drawn).
struct DrawContext {
    QPainter* painter = nullptr;
    double zoom = 1.0;
    const SKTGraphic* editingGraphic = nullptr;
    const SKTGraphic* creatingGraphic = nullptr;
};

class SKTGraphic : public std::enable_shared_from_this<SKTGraphic> {
public:
    SKTGraphic();
    virtual ~SKTGraphic();
    SKTGraphic(const SKTGraphic&) = delete;
    SKTGraphic& operator=(const SKTGraphic&) = delete;

    // The archive's class name of the graphic's kind.
    virtual QString className() const { return QStringLiteral("SKTGraphic"); }
    // A new graphic of the same kind with this one's look and geometry; the field number is not copied and
    // the copy has no document.
    virtual GraphicPtr copy() const;

    // ---- Geometry and look (undoable where the document keeps undo)
    QRectF bounds() const { return m_bounds; }
    virtual void setBounds(const QRectF& bounds);
    // The next bounds change's undo step takes this name.
    void setBounds(const QRectF& bounds, const QString& actionName);
    QRectF originalBounds() const { return m_originalBounds; }

    virtual bool drawsFill() const { return m_drawsFill; }
    virtual void setDrawsFill(bool on);
    virtual QColor fillColor() const { return m_fillColor; }
    // An invalid colour is "none".
    virtual void setFillColor(const QColor& colour);
    virtual bool drawsStroke() const { return m_drawsStroke; }
    void setDrawsStroke(bool on);
    virtual QColor strokeColor() const { return m_strokeColor; }
    virtual void setStrokeColor(const QColor& colour);
    virtual double lineWidth() const { return m_lineWidth; }
    virtual void setLineWidth(double width);

    virtual bool leftSide() const { return m_leftSide; }
    virtual bool rightSide() const { return m_rightSide; }
    virtual bool topSide() const { return m_topSide; }
    virtual bool bottomSide() const { return m_bottomSide; }
    virtual void setLeftSide(bool on);
    virtual void setRightSide(bool on);
    virtual void setTopSide(bool on);
    virtual void setBottomSide(bool on);
    void setFraming(bool on);

    int32_t fieldNumber() const { return m_fieldNumber; }
    void setFieldNumber(int32_t number) { m_fieldNumber = number; }
    bool heightIsLocked() const { return m_lockHeight; }
    void lockoutHeightChanges(bool locked) { m_lockHeight = locked; }
    bool isASub() const { return m_isASub; }
    void setIsASub(bool sub) { m_isASub = sub; }
    SKTGraphic* parentGraphic() const { return m_parent; }
    void setParent(SKTGraphic* parent) { m_parent = parent; }
    SKTDrawDocument* document() const { return m_document; }
    virtual void setDocument(SKTDrawDocument* document) { m_document = document; }
    QString macroActionName() const { return m_macroActionName; }
    virtual void setMacroActionName(const QString& name) { m_macroActionName = name; }
    bool isManipulatingBounds() const { return m_manipulatingBounds; }

    // Scripting's pieces of the bounds; each change goes through setBounds.
    void setXPosition(double x);
    void setYPosition(double y);
    void setWidth(double w);
    void setHeight(double h);

    // ---- Kind-specific answers
    virtual void didChange();
    bool canBeCopied() const { return !m_isASub; }
    virtual std::vector<SKTGraphic*> getSubViews();
    virtual SKTGraphic* getSubAtPoint(QPointF point);
    virtual void close() {}
    virtual bool isEditable() const { return false; }
    virtual bool hasNaturalSize() const { return true; }
    virtual void makeNaturalSize() {}
    virtual bool canDrawFill() const { return true; }
    virtual bool canDrawStroke() const { return true; }
    virtual void setHorizontalAlignment(int) {}
    virtual void setVerticalAlignment(unsigned) {}
    virtual std::optional<QPainterPath> bezierPath() const { return std::nullopt; }
    virtual unsigned knobMask() const { return kAllKnobs; }

    // ---- Knobs and hits
    static QPointF KnobPoint(const QRectF& bounds, int knob);
    // The zoom of the owning document's canvas; 1 without one.
    double zoomFactor() const;
    virtual int knobUnderPoint(QPointF point) const;
    virtual bool hitTest(QPointF point, bool selected) const;
    // The cursor for a point; guideUnderPoint tells whether the canvas has a guide there (knob 9 then
    // sets none and answers false through *handled).
    KnobCursor cursorAtPoint(QPointF point, const std::function<bool(QPointF)>& guideUnderPoint,
                             bool* handled) const;
    // The area to redraw, and the canvas's hit area.
    QRectF drawingBounds() const;

    // ---- Drawing
    virtual void drawInView(const DrawContext& context, bool selected) const;
    virtual void drawSidesInView(const DrawContext& context) const;
    virtual void drawHandlesInView(const DrawContext& context) const;
    // The square of a composite's centre-line knob at c.
    static void DrawCenterKnob(const DrawContext& context, QPointF c);
    // The path of the border sides: the closed bounds when all four are on, else one segment a side.
    QPainterPath sidesPath() const;
    bool sidesClosed() const { return leftSide() && rightSide() && topSide() && bottomSide(); }
    // The sides' path of another rectangle with this graphic's sides.
    QPainterPath sidesPathOf(const QRectF& rect) const;
    // The handle squares as the canvas draws them.
    std::vector<QRectF> handleRects(double zoom) const;

    // ---- Resizing and moving
    virtual int resizeByMovingKnob(int knob, QPointF point);
    static int FlipKnob(int knob, bool horizontal);
    virtual void flipHorizontally() {}
    virtual void flipVertically() {}
    virtual int constrainResizeWithKnob(int knob, QPointF point);
    virtual void moveBy(QPointF offset);
    virtual void startBoundsManipulation();
    virtual void stopBoundsManipulation();

    // ---- Creation by dragging (the canvas feeds the mouse; the math is here)
    static QPointF SnapToGrid(QPointF point, double grid);
    void beginCreation(QPointF point, bool snap, double grid);
    // One drag event: answers the knob being dragged next.
    int continueCreation(int knob, QPointF point, bool snap, double grid, bool shift);
    // The mouse is up: whether the graphic has a size worth keeping.
    bool endCreation();

    // ---- Print entry
    virtual QVariantMap getPrintDict() const;
    virtual void addPrintDictToArray(QVariantList& list) const;

    // ---- Keyed archive
    virtual void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const;
    virtual void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder);
    // A graphic whose fields are all zero, as decoding starts from; kinds that decode over their own
    // defaults answer true.
    void clearForDecoding();
    virtual bool decodesFromInit() const { return false; }

    // The debugger's dump; never logged.
    virtual QString description() const;

protected:
    // Registers the inverse of a change with the document's undo; nothing without a document.
    void registerUndo(const QString& actionKey, std::function<void()> undo, std::function<void()> redo,
                      bool literalName = false);
    // The undo of a setter: undo sets the old value again, redo the new one.
    template <class G, class V, class Arg>
    void registerSetterUndo(const QString& actionKey, void (G::*setter)(Arg), V old, V now,
                            bool literalName = false) {
        std::weak_ptr<SKTGraphic> self = weak_from_this();
        auto call = [self, setter](const V& v) {
            if (auto g = std::static_pointer_cast<G>(self.lock()))
                ((*g).*setter)(v);
        };
        registerUndo(
            actionKey, [call, old] { call(old); }, [call, now] { call(now); }, literalName);
    }
    void copyInto(SKTGraphic& copy) const;
    void setBoundsField(const QRectF& bounds) { m_bounds = bounds; }

private:
    SKTDrawDocument* m_document = nullptr;
    QRectF m_bounds{0, 0, 1, 1};
    QRectF m_originalBounds;
    double m_lineWidth = 1.0;
    QColor m_fillColor = Qt::white;
    QColor m_strokeColor = Qt::black;
    int32_t m_fieldNumber = kNoFieldNumber;
    bool m_drawsFill = false;
    bool m_drawsStroke = true;
    bool m_manipulatingBounds = false;
    bool m_leftSide = false, m_rightSide = false, m_topSide = false, m_bottomSide = false;
    bool m_lockHeight = false;
    bool m_isASub = false;
    QString m_macroActionName;
    SKTGraphic* m_parent = nullptr;
};

// Makes graphics by their archive class name; kinds register themselves.
using GraphicMaker = std::function<GraphicPtr()>;
void RegisterGraphicClass(const QString& className, GraphicMaker maker);
GraphicPtr MakeGraphic(const QString& className);
QStringList GraphicClassNames();

// Writes graphics as classed archive objects, each graphic once. A member's record names its composite and
// the composite's names the member, so the records refer to each other: they are emptied when the archiver
// goes, and the values it gives are for archiving while it lives.
class GraphicArchiver {
public:
    GraphicArchiver() = default;
    ~GraphicArchiver();
    GraphicArchiver(const GraphicArchiver&) = delete;
    GraphicArchiver& operator=(const GraphicArchiver&) = delete;
    // The archive value of a graphic (a reference when written before); null for none.
    QVariant ref(const SKTGraphic* graphic);
    // The archive value of a whole graphic list.
    QVariantList refs(const std::vector<GraphicPtr>& graphics);

private:
    std::map<const SKTGraphic*, ArchiveObjectRef> m_done;
};

// Reads graphics back from a keyed archive of classed objects: only the registered graphic classes (and
// the caller's extra ones), value classes of texts and colours as key maps, everything else refused.
class GraphicUnarchiver {
public:
    explicit GraphicUnarchiver(QStringList extraObjectClasses = {});
    KeyedArchiveReader& reader() { return m_reader; }
    // The graphic of an archive value: made and decoded once, the same graphic for a back reference.
    GraphicPtr graphic(const QVariant& value, KeyedArchiveReader::Key kind = KeyedArchiveReader::Key::Owning);
    std::vector<GraphicPtr> graphics(const QVariant& listValue);
    QVariant value(const ArchiveObjectRef& record, const QString& key,
                   KeyedArchiveReader::Key kind = KeyedArchiveReader::Key::Owning) {
        return m_reader.value(record, key, kind);
    }
    bool failed() const { return m_reader.failed(); }

private:
    KeyedArchiveReader m_reader;
    std::map<const ArchiveObject*, GraphicPtr> m_made;
};

// The classes whose archives decode as key maps: attributed texts, fonts, colours, paragraph styles and
// pictures.
QStringList ArchiveValueClasses();

// Colours in their archived shape: calibrated RGB (space 1) with "NSRGB" "r g b a".
ArchiveObjectRef ArchivedColour(const QColor& colour);
// A colour read back (key map or archive data); invalid when it is none.
QColor ColourFromArchive(const QVariant& value);
// "{{x, y}, {w, h}}" and back; nothing for a malformed text.
QString RectText(const QRectF& rect);
std::optional<QRectF> RectFromText(const QString& text);

// A print entry made ready for the template's archive: colours as archived colours.
QVariantMap ArchivablePrintEntry(const QVariantMap& entry);

} // namespace designer
