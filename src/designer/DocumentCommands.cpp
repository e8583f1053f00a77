/*
 * Turns command names into changes on graphics, pushes undoable document commands and renders
 * graphics to bytes. PerformFormatChange looks a name up in one static table, whose entries pair a
 * filter with a setter call, and runs the setter on the graphics that the filter lets through.
 * Those changes call the graphics' setters directly, while the stamp and label changes are
 * QUndoCommand objects pushed on the document's undo manager. The PNG and PDF writers both take
 * the union of the drawing bounds as their picture area, and DataOfType chooses between them and
 * the template text.
 */
#include "designer/DocumentCommands.h"

#include "designer/DesignerTypes.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTRenderingView.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"
#include "designer/Table.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUndoCommand>

#include <functional>

namespace designer {

namespace {

// Compares the reported class name, whereas the dynamic_cast tests in WithTextGraphic and
// GraphicsWithClass also match subclasses.
bool IsTextKind(const SKTGraphic& g) {
    const QString c = g.className();
    return c == QLatin1String("SKTTextArea") || c == QLatin1String("Group") ||
           c == QLatin1String("PrintedField") || c == QLatin1String("Table");
}

// The text-bearing graphics' own setters, which the base class does not have.
template <class F>
void WithTextGraphic(SKTGraphic* g, F&& f) {
    // f is a generic lambda compiled for each of the four types, so all four must offer the setter
    // it calls. The first cast that succeeds wins, and a graphic of another kind is left alone.
    if (auto* t = dynamic_cast<SKTTextArea*>(g))
        f(*t);
    else if (auto* p = dynamic_cast<PrintedField*>(g))
        f(*p);
    else if (auto* gr = dynamic_cast<Group*>(g))
        f(*gr);
    else if (auto* tb = dynamic_cast<Table*>(g))
        f(*tb);
}

using Change = std::function<void(SKTGraphic*, const QVariant&)>;
using Admits = bool (*)(const SKTGraphic&);

bool All(const SKTGraphic&) {
    return true;
}
bool NotLine(const SKTGraphic& g) {
    return g.className() != QLatin1String("SKTLine");
}
bool Printed(const SKTGraphic& g) {
    return g.className() == QLatin1String("PrintedField");
}

// One table entry. PerformFormatChange calls change on a graphic just after admits returned true
// for it, so a change may rely on the class its filter checked.
struct FormatChange {
    Admits admits;
    Change change;
};

const QHash<QString, FormatChange>& FormatChanges() {
    // Built by the lambda on the first call, then shared. Keys are matched exactly, trailing colon
    // included.
    static const QHash<QString, FormatChange> table = [] {
        QHash<QString, FormatChange> t;
        const auto horizontal = [](SKTGraphic* g, const QVariant& v) {
            g->setHorizontalAlignment(v.toInt());
        };
        const auto vertical = [](SKTGraphic* g, const QVariant& v) { g->setVerticalAlignment(v.toUInt()); };
        t.insert(QStringLiteral("horizontalTextChanged:"), {IsTextKind, horizontal});
        // The three fixed alignments ignore the value and pass 0, 1 or 2, the same numbering that
        // horizontalTextChanged: takes from its value.
        t.insert(QStringLiteral("alignLeft:"),
                 {IsTextKind, [](SKTGraphic* g, const QVariant&) { g->setHorizontalAlignment(0); }});
        t.insert(QStringLiteral("alignCenter:"),
                 {IsTextKind, [](SKTGraphic* g, const QVariant&) { g->setHorizontalAlignment(1); }});
        t.insert(QStringLiteral("alignRight:"),
                 {IsTextKind, [](SKTGraphic* g, const QVariant&) { g->setHorizontalAlignment(2); }});
        t.insert(QStringLiteral("verticalTextChanged:"), {All, vertical});
        t.insert(QStringLiteral("alignTop:"),
                 {All, [](SKTGraphic* g, const QVariant&) { g->setVerticalAlignment(0); }});
        t.insert(QStringLiteral("alignMiddle:"),
                 {All, [](SKTGraphic* g, const QVariant&) { g->setVerticalAlignment(1); }});
        t.insert(QStringLiteral("alignBottom:"),
                 {All, [](SKTGraphic* g, const QVariant&) { g->setVerticalAlignment(2); }});
        t.insert(QStringLiteral("textColorChanged:"),
                 {IsTextKind, [](SKTGraphic* g, const QVariant& v) {
                      WithTextGraphic(g, [&](auto& t) { t.setTextColor(v.value<QColor>()); });
                  }});
        t.insert(QStringLiteral("lineColorChanged:"),
                 {All, [](SKTGraphic* g, const QVariant& v) { g->setStrokeColor(v.value<QColor>()); }});
        t.insert(QStringLiteral("fillOnChanged:"),
                 {All, [](SKTGraphic* g, const QVariant& v) { g->setDrawsFill(v.toBool()); }});
        t.insert(QStringLiteral("fillColorChanged:"), {All, [](SKTGraphic* g, const QVariant& v) {
                                                           // Picking a colour also switches the fill on;
                                                           // otherwise an unfilled graphic would take the
                                                           // colour without showing it.
                                                           g->setDrawsFill(true);
                                                           g->setFillColor(v.value<QColor>());
                                                       }});
        // Lines are filtered out of the four side changes, so in a mixed selection they keep their
        // state while the other graphics change.
        t.insert(QStringLiteral("leftSideChanged:"),
                 {NotLine, [](SKTGraphic* g, const QVariant& v) { g->setLeftSide(v.toBool()); }});
        t.insert(QStringLiteral("rightSideChanged:"),
                 {NotLine, [](SKTGraphic* g, const QVariant& v) { g->setRightSide(v.toBool()); }});
        t.insert(QStringLiteral("topSideChanged:"),
                 {NotLine, [](SKTGraphic* g, const QVariant& v) { g->setTopSide(v.toBool()); }});
        t.insert(QStringLiteral("bottomSideChanged:"),
                 {NotLine, [](SKTGraphic* g, const QVariant& v) { g->setBottomSide(v.toBool()); }});
        t.insert(QStringLiteral("lineWidthChanged:"),
                 {All, [](SKTGraphic* g, const QVariant& v) { g->setLineWidth(v.toFloat()); }});
        // The static_cast here and in the vertical twin depends on the Printed filter; admitting
        // other kinds would make it undefined behaviour.
        t.insert(QStringLiteral("horizontalLayoutSelected:"),
                 {Printed,
                  [](SKTGraphic* g, const QVariant&) { static_cast<PrintedField*>(g)->setSide2Side(true); }});
        t.insert(QStringLiteral("verticalLayoutSelected:"),
                 {Printed, [](SKTGraphic* g, const QVariant&) {
                      static_cast<PrintedField*>(g)->setSide2Side(false);
                  }});
        // The filter admits everything because WithTextGraphic does the sorting: a selected
        // rectangle passes the filter and stays unchanged.
        t.insert(QStringLiteral("kernTextChanged:"),
                 {All, [](SKTGraphic* g, const QVariant& v) {
                      WithTextGraphic(g, [&](auto& t) { t.setKernAmount(v.toInt()); });
                  }});
        t.insert(QStringLiteral("kernControlStepped:"),
                 {All, [](SKTGraphic* g, const QVariant& v) {
                      // The value is a direction, not an amount: true for a step up, as
                      // FormattingPaletteModel::changeForControl works it out.
                      WithTextGraphic(g, [&](auto& t) { t.kernStepped(v.toBool()); });
                  }});
        return t;
    }();
    return table;
}

// Remembers the state found at construction for undo(), so it must be built before the state
// changes. The change itself happens in redo(), which Qt's undo stack calls when the command is
// pushed.
class SetStampState : public QUndoCommand {
public:
    SetStampState(SKTDrawDocument& document, int state)
        : m_document(document), m_old(document.statusStampState()), m_new(state) {
        static const char* const names[] = {"Set Status Stamp To None", "Set Status Stamp To Small",
                                            "Set Status Stamp To Large"};
        // A state outside 0 to 2 has no entry in names, so the command then keeps an empty text.
        if (state >= 0 && state <= 2)
            setText(UndoString(QLatin1String(names[state])));
    }
    void redo() override { m_document.setStatusStampState(m_new); }
    void undo() override { m_document.setStatusStampState(m_old); }

private:
    SKTDrawDocument& m_document;
    int m_old, m_new;
};

class SetLabelState : public QUndoCommand {
public:
    SetLabelState(SKTDrawDocument& document, bool on)
        : QUndoCommand(UndoString(QStringLiteral("Change Print Without Labels"))), m_document(document),
          m_on(on) {}
    void redo() override { m_document.setPrintLabelState(m_on); }
    // The earlier state is taken to be the opposite of the new one, which holds when the command
    // flips the setting, as TogglePrintLabelState does.
    void undo() override { m_document.setPrintLabelState(!m_on); }

private:
    SKTDrawDocument& m_document;
    bool m_on;
};

QRectF UnionOfDrawingBounds(const std::vector<GraphicPtr>& graphics) {
    // A null rectangle is the neutral start, as united() with it returns the other one. Bounds (0,
    // 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15).
    QRectF area;
    for (const GraphicPtr& g : graphics)
        area = area.united(g->drawingBounds());
    return area;
}

} // namespace

bool PerformFormatChange(const std::vector<SKTGraphic*>& selection, const QString& name,
                         const QVariant& value) {
    // An unknown name returns before any graphic is touched. A known name gives true even when the
    // filter admits nothing in the selection, so the result tells whether the name exists, not
    // whether something changed.
    const auto it = FormatChanges().constFind(name);
    if (it == FormatChanges().constEnd())
        return false;
    for (SKTGraphic* g : selection)
        if (g && it->admits(*g))
            it->change(g, value);
    return true;
}

void SetStatusStampStatus(SKTDrawDocument& document, int state) {
    // The undo manager takes ownership of the command, hence the bare new.
    document.undoManager().push(new SetStampState(document, state));
}

void SetPrintLabelState(SKTDrawDocument& document, bool on) {
    document.undoManager().push(new SetLabelState(document, on));
}

std::vector<GraphicPtr> GraphicsWithClass(const SKTDrawDocument& document, const QString& className) {
    // A class name outside these five matches nothing, which makes the result an empty list.
    const auto isKind = [&className](const SKTGraphic* g) -> bool {
        if (className == QLatin1String("SKTRectangle"))
            return dynamic_cast<const SKTRectangle*>(g);
        if (className == QLatin1String("SKTCircle"))
            return dynamic_cast<const SKTCircle*>(g);
        if (className == QLatin1String("SKTLine"))
            return dynamic_cast<const SKTLine*>(g);
        if (className == QLatin1String("SKTTextArea"))
            return dynamic_cast<const SKTTextArea*>(g);
        if (className == QLatin1String("SKTImage"))
            return dynamic_cast<const SKTImage*>(g);
        return false;
    };
    std::vector<GraphicPtr> found;
    for (const GraphicPtr& g : document.graphics())
        if (isKind(g.get()))
            found.push_back(g);
    return found;
}

QByteArray PNGRepresentationForGraphics(const std::vector<GraphicPtr>& graphics) {
    const QRectF area = UnionOfDrawingBounds(graphics);
    // A union with zero width or height has no pixels to encode.
    if (area.isEmpty())
        return {};
    const QImage image = SKTRenderingView(area, graphics).render(1.0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PDFRepresentationForGraphics(const std::vector<GraphicPtr>& graphics) {
    const QRectF area = UnionOfDrawingBounds(graphics);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the bounds serve as page size and
    // drawing coordinates without scaling.
    writer.setResolution(72);
    // An empty union still needs a valid page, so it gets a blank one of 1 by 1 point. ExactMatch
    // keeps Qt from replacing the size with a standard one close to it.
    writer.setPageSize(QPageSize(area.isEmpty() ? QSizeF(1, 1) : area.size(), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!area.isEmpty()) {
        // Moves the area's corner to the page origin: with bounds starting at (100, 50), a graphic
        // at (110, 50) lands at (10, 0).
        painter.translate(-area.topLeft());
        SKTRenderingView(area, graphics).drawRect(painter, area);
    }
    // Ending the painter makes the writer finish the PDF, so bytes must not be returned before
    // this.
    painter.end();
    return bytes;
}

QByteArray DataOfType(SKTDrawDocument& document, const QString& type) {
    if (type == QLatin1String("application/pdf"))
        return PDFRepresentationForGraphics(document.graphics());
    if (type == QLatin1String("image/png"))
        return PNGRepresentationForGraphics(document.graphics());
    return document.documentDataForSaving();
}

} // namespace designer
