/*
 * Joins an optional label and an optional data area, built from a form's data field, into one
 * graphic. The areas hold the real geometry: a move or rearrangement changes them and takes their
 * union as the field's bounds, while a resize computes the bounds and passes the knob's point on
 * to the areas. Two flags steer setBounds: m_inResizeCall stops it from laying out the areas, and
 * m_inResizeMode from rescaling a pair. After decoding, setDocument ties the field to the
 * document's matching data field.
 */
#include "designer/PrintedField.h"

#include "designer/SKTDrawDocument.h"

#include <QPainter>

#include <cmath>

namespace designer {

namespace {

constexpr int kLabelMaxLength = 41;

} // namespace

// The result points at d rather than copying it, so d has to stay alive while the field uses it.
// Sizes that are zero or negative in d fall back to 100 by 22, and the font size to 10.
std::shared_ptr<PrintedField> PrintedField::WithField(DataField& d) {
    auto f = std::make_shared<PrintedField>();
    f->m_data = &d;
    const double size = d.fontSize() > 0 ? d.fontSize() : 10;
    TextAttributes a;
    a.fontSize = size;
    if (!d.dataOnly()) {
        auto l = std::make_shared<SKTTextArea>();
        l->setBounds(QRectF(100, 100, d.labelWidth() > 0 ? d.labelWidth() : 100,
                            d.labelHeight() > 0 ? d.labelHeight() : 22));
        l->setFieldNumber(d.printFieldNum());
        l->setisALabel(true);
        l->setContents(AttributedText{d.label(), a});
        l->setFraming(!d.unframed());
        l->setDataType(QStringLiteral("DT_LABEL"));
        l->setParent(f.get());
        l->setIsASub(true);
        l->setHorizontalAlignment(d.labelHorizAlignment());
        // A negative alignment becomes 0 first; cast directly, -1 would turn into a huge unsigned
        // value.
        l->setVerticalAlignment(unsigned(std::max(0, d.labelVertAlignment())));
        l->setMaximumLengthOfText(kLabelMaxLength);
        if (d.side2Side()) {
            l->setRightSide(false);
            l->lockoutHeightChanges(false);
            l->setSide2Side(true);
        }
        f->m_label = l;
    }
    if (!d.labelOnly()) {
        auto t = std::make_shared<SKTTextArea>();
        const QSizeF size2(d.dataWidth() > 0 ? d.dataWidth() : 100, d.dataHeight() > 0 ? d.dataHeight() : 22);
        QPointF origin;
        // The areas share an edge. With the label at (100, 100) sized 100 by 22, the data area
        // starts at (200, 100) side by side or at (100, 122) when stacked; without a label it
        // starts at (0, 0).
        if (f->m_label)
            origin = d.side2Side() ? f->m_label->bounds().topRight() : f->m_label->bounds().bottomLeft();
        t->setBounds(QRectF(origin, size2));
        t->setFieldNumber(d.printFieldNum());
        t->setisALabel(false);
        t->setFraming(!d.unframed());
        t->setTopSide(false);
        t->setParent(f.get());
        t->setIsASub(true);
        t->setIsEditable(false);
        t->setHorizontalAlignment(d.horizAlignment());
        t->setVerticalAlignment(unsigned(std::max(0, d.vertAlignment())));
        if (d.side2Side()) {
            t->setLeftSide(false);
            t->setTopSide(true);
        }
        t->setDataType(d.getDataType());
        t->setContents(AttributedText{d.getSampleText(), a});
        f->m_dataArea = t;
    }
    f->setFieldNumber(d.printFieldNum());
    f->setUnionBounds();
    // On a canvas that snaps, the right and bottom edges go to the grid.
    if (const double g = d.document() ? d.document()->snapGridSpacing() : 0; g > 0) {
        const QRectF b = f->bounds();
        // Rounds to the nearest grid line: with a spacing of 8, a right edge at 203 goes to 200
        // and one at 205 to 208. The minimum size can still hold an edge off the grid.
        const QPointF corner(std::floor(b.right() / g + 0.5) * g, std::floor(b.bottom() / g + 0.5) * g);
        f->startBoundsManipulation();
        f->resizeByMovingKnob(kLowerRightKnob, corner);
        f->stopBoundsManipulation();
    }
    return f;
}

void PrintedField::forEachArea(const std::function<void(SKTTextArea&)>& fn) {
    if (m_label)
        fn(*m_label);
    if (m_dataArea)
        fn(*m_dataArea);
}

void PrintedField::setSide2Side(bool on) {
    if (m_data)
        m_data->setSide2Side(on);
    arrangeFields();
}

std::vector<SKTGraphic*> PrintedField::getSubViews() {
    if (m_label && !m_dataArea)
        return {m_label.get()};
    if (m_dataArea && !m_label)
        return {m_dataArea.get()};
    if (!m_label)
        return {};
    return {m_dataArea.get(), m_label.get()};
}

// The label wins where the areas overlap, and the field itself answers for a point inside its
// bounds but in neither area.
SKTGraphic* PrintedField::getSubAtPoint(QPointF p) {
    if (m_label && m_label->bounds().contains(p))
        return m_label.get();
    if (m_dataArea && m_dataArea->bounds().contains(p))
        return m_dataArea.get();
    return bounds().contains(p) ? this : nullptr;
}

// ---- Geometry

void PrintedField::setBounds(const QRectF& n) {
    const QRectF o = bounds();
    if (n == o)
        return;
    registerSetterUndo(QStringLiteral("Change Object Bounds"),
                       static_cast<void (SKTGraphic::*)(const QRectF&)>(&SKTGraphic::setBounds), o, n);
    setBoundsField(n);
    // During a resize call the areas have already been given their new sizes, so storing the
    // rectangle is enough here.
    if (m_inResizeCall)
        return;
    if (m_label && !m_dataArea) {
        m_label->setBounds(n);
    } else if (m_dataArea && !m_label) {
        m_dataArea->setBounds(n);
    } else if (m_label && m_dataArea && !m_inResizeMode && o.width() > 0 && o.height() > 0) {
        // Example: a stacked pair of two 100 by 22 areas grows from 100 by 44 to 200 by 88. Both
        // scales are 2, so the label becomes 200 by 44 and the data area gets the same size right
        // below it.
        const double sx = n.width() / o.width(), sy = n.height() / o.height();
        const QRectF l = m_label->bounds(), d = m_dataArea->bounds();
        const QRectF label(n.topLeft(), QSizeF(l.width() * sx, l.height() * sy));
        m_label->setBounds(label);
        // Read back in case the label settled on another size than it was given; the data area has
        // to start where the label really ends.
        const QRectF placed = m_label->bounds();
        const QPointF origin = side2Side() ? QPointF(placed.x() + placed.width(), n.y())
                                           : QPointF(n.x(), placed.y() + placed.height());
        m_dataArea->setBounds(QRectF(origin, QSizeF(d.width() * sx, d.height() * sy)));
    }
    didChange();
}

void PrintedField::setUnionBounds() {
    QRectF u;
    if (m_label)
        u = m_label->bounds();
    if (m_dataArea)
        u = u.isNull() ? m_dataArea->bounds() : u.united(m_dataArea->bounds());
    // Stores the rectangle directly: setBounds would record an undo step and could resize the
    // areas this was computed from. Without areas the bounds become null.
    setBoundsField(u);
}

void PrintedField::arrangeFields() {
    if (m_label && m_dataArea) {
        // The data area is the anchor and stays put. With it at (100, 122) sized 100 by 22, a 60
        // wide label goes to (40, 122) side by side and takes its height; stacked, a 22 high label
        // goes to (100, 100) and takes its width.
        const QRectF d = m_dataArea->bounds(), l = m_label->bounds();
        if (side2Side()) {
            // The height lock is lifted before setBounds, since the label has to take the data
            // area's height here; the stacked branch asks for the label's own height and locks it.
            m_label->lockoutHeightChanges(false);
            m_label->setSide2Side(true);
            m_label->setBottomSide(true);
            m_label->setRightSide(false);
            m_dataArea->setLeftSide(false);
            m_label->setBounds(QRectF(d.x() - l.width(), d.y(), l.width(), d.height()));
        } else {
            m_label->lockoutHeightChanges(true);
            m_label->setSide2Side(false);
            m_label->setRightSide(true);
            m_label->setBottomSide(false);
            m_dataArea->setLeftSide(true);
            m_label->setBounds(QRectF(d.x(), d.y() - l.height(), d.width(), l.height()));
        }
    }
    setUnionBounds();
    didChange();
}

void PrintedField::moveBy(QPointF offset) {
    forEachArea([offset](SKTTextArea& a) { a.moveBy(offset); });
    setUnionBounds();
    didChange();
}

QSizeF PrintedField::minSize(int knob) const {
    if (m_label && m_dataArea) {
        if (side2Side())
            return {m_label->minSize().width() + m_dataArea->minSize().width(), m_label->minSize().height()};
        // A top knob moves a stacked label instead of shrinking it, so its current height counts.
        // With a 22 high label and minimum heights of 15 for both areas, the pair needs 37 for a
        // top knob and 30 otherwise.
        const double labelHeight = KnobIsTop(knob) ? m_label->bounds().height() : m_label->minSize().height();
        return {m_label->minSize().width(), m_dataArea->minSize().height() + labelHeight};
    }
    const SKTTextArea* only = reference();
    return only ? only->minSize() : QSizeF(10, 15);
}

int PrintedField::resizeByMovingKnob(int k, QPointF p) {
    // A call that arrives while another is running changes no geometry and hands back its knob.
    if (m_inResizeCall) {
        m_inResizeCall = false;
        return k;
    }
    m_inResizeCall = true;
    const QSizeF m = minSize(k);
    QRectF b = bounds();
    if (KnobIsLeft(k)) {
        // The right edge stays fixed. With x 100, width 200, a minimum of 50 and the pointer at
        // 280, w is 20, so the pointer is pulled back to 250 and the width becomes 50. The areas
        // receive the corrected point too.
        double w = b.x() + b.width() - p.x();
        if (w < m.width()) {
            p.setX(p.x() - (m.width() - w));
            w = m.width();
        }
        b.setX(p.x());
        b.setWidth(w);
    } else if (KnobIsRight(k)) {
        b.setWidth(p.x() - b.x());
    }
    if (KnobIsTop(k)) {
        double h = b.y() + b.height() - p.y();
        if (h < m.height()) {
            p.setY(p.y() - (m.height() - h));
            h = m.height();
        }
        b.setY(p.y());
        b.setHeight(h);
    } else if (KnobIsBottom(k)) {
        b.setHeight(p.y() - b.y());
    }
    b.setWidth(std::max(b.width(), m.width()));
    b.setHeight(std::max(b.height(), m.height()));
    const int answer = side2Side() ? resizeSide2Side(k, p) : resizeTopBottom(k, p);
    // The areas may have ended up taller than the pointer asked for, so the bounds grow to hold
    // them: stacked areas of 22 and 40 need 62 even if the drag gave 50.
    if (KnobIsBottom(k)) {
        const double needed = (m_label ? m_label->bounds().height() : 0) +
                              (!side2Side() && m_dataArea ? m_dataArea->bounds().height() : 0);
        if (needed > b.height())
            b.setHeight(needed);
    }
    setBounds(b);
    m_inResizeCall = false;
    return answer;
}

// Keeps the divider between both minimums. A left area at x 100 with minimum 30 and a right area
// ending at 300 with minimum 40 allow 130 to 260, so 280 becomes 260. If both cannot be met, the
// right area's minimum wins, as it is applied last.
double PrintedField::clipWidthToMins(double x, const SKTTextArea* left, const SKTTextArea* right) const {
    if (left)
        x = std::max(x, left->bounds().x() + left->minSize().width());
    if (right && right->bounds().right() - x < right->minSize().width())
        x = right->bounds().right() - right->minSize().width();
    return x;
}

double PrintedField::clipHeightToMins(double y, const SKTTextArea* top, const SKTTextArea* bottom) const {
    if (top)
        y = std::max(y, top->bounds().y() + top->minSize().height());
    if (bottom && bottom->bounds().bottom() - y < bottom->minSize().height())
        y = bottom->bounds().bottom() - bottom->minSize().height();
    return y;
}

int PrintedField::resizeSide2Side(int k, QPointF p) {
    if (k == kDividerKnob) {
        // Both areas get the same clipped point, one for its left edge and the other for its
        // right, so they keep meeting there.
        const QPointF at(clipWidthToMins(p.x(), m_label.get(), m_dataArea.get()), p.y());
        if (m_dataArea)
            m_dataArea->internalResize(kMiddleLeftKnob, at);
        if (m_label)
            m_label->internalResize(kMiddleRightKnob, at);
        return k;
    }
    int answer = k;
    if (KnobIsRight(k)) {
        double x = p.x();
        if (m_dataArea) {
            answer = m_dataArea->internalResize(k, p);
            // The data area must be resized first, because the label's edge is found from its
            // resulting width: with the pointer at 350 and a data area 100 wide, the label is
            // given 250.
            x = p.x() - m_dataArea->bounds().width();
        }
        if (m_label)
            m_label->internalResize(k, QPointF(x, p.y()));
    } else {
        double x = p.x();
        if (m_label) {
            answer = m_label->internalResize(k, p);
            x = p.x() + m_label->bounds().width();
        }
        if (m_dataArea)
            m_dataArea->internalResize(k, QPointF(x, p.y()));
    }
    return answer;
}

int PrintedField::resizeTopBottom(int k, QPointF p) {
    if (k == kDividerKnob) {
        const QPointF at(p.x(), clipHeightToMins(p.y(), m_label.get(), m_dataArea.get()));
        if (m_label) {
            // The lock is open just for this step, since moving the divider has to change a
            // stacked label's height.
            m_label->lockoutHeightChanges(false);
            m_label->internalResize(kLowerMiddleKnob, at);
            m_label->lockoutHeightChanges(true);
        }
        if (m_dataArea)
            m_dataArea->internalResize(kUpperMiddleKnob, at);
        return k;
    }
    int answer = k;
    double y = p.y();
    if (m_label) {
        answer = m_label->internalResize(k, p);
        if (KnobIsTop(k)) {
            QRectF l = m_label->bounds();
            // A top knob carries the label along at its height, and the data area's top follows:
            // the pointer at 80 and a 22 high label put it at 102.
            l.moveTop(p.y());
            m_label->setBounds(l);
            y = p.y() + l.height();
        }
    }
    if (m_dataArea)
        m_dataArea->internalResize(k, QPointF(p.x(), y));
    return answer;
}

int PrintedField::knobUnderPoint(QPointF p) const {
    const int k = SKTGraphic::knobUnderPoint(p);
    if (k != kNoKnob || !m_label || !m_dataArea)
        return k;
    // The base test is called on the label directly, past any override, and its knob on the shared
    // edge counts as the divider. The field's own knobs were tried first and win.
    const int divider = m_label->SKTGraphic::knobUnderPoint(p);
    return divider == (side2Side() ? kMiddleRightKnob : kLowerMiddleKnob) ? kDividerKnob : kNoKnob;
}

QPointF PrintedField::getCenterLineKnobPoint() const {
    if (!m_dataArea)
        return {};
    return KnobPoint(m_dataArea->bounds(), side2Side() ? kMiddleLeftKnob : kUpperMiddleKnob);
}

void PrintedField::startBoundsManipulation() {
    forEachArea([](SKTTextArea& a) { a.startBoundsManipulation(); });
    SKTGraphic::startBoundsManipulation();
    m_inResizeMode = true;
}

void PrintedField::stopBoundsManipulation() {
    forEachArea([](SKTTextArea& a) { a.stopBoundsManipulation(); });
    SKTGraphic::stopBoundsManipulation();
    m_inResizeMode = false;
}

// ---- Document

void PrintedField::setDocument(SKTDrawDocument* doc) {
    SKTGraphic::setDocument(doc);
    if (doc) {
        const QString label = m_data ? m_data->label() : m_decodedData ? m_decodedData->label() : QString();
        const int32_t number = fieldNumber();
        DataField* found = nullptr;
        // Looks for the same label, ignoring case, with the same number; failing that, the label
        // alone decides and the found number is taken over. A field saved as number 12 thus still
        // finds its label under number 14. With no match the earlier data stays in use.
        for (const DataFieldPtr& f : doc->formFields())
            if (f->label().compare(label, Qt::CaseInsensitive) == 0 && f->printFieldNum() == number) {
                found = f.get();
                break;
            }
        if (!found)
            for (const DataFieldPtr& f : doc->formFields())
                if (f->label().compare(label, Qt::CaseInsensitive) == 0) {
                    found = f.get();
                    break;
                }
        if (found) {
            m_data = found;
            setFieldNumber(found->printFieldNum());
            // The previous lock state is put back rather than cleared, so a lock set by the caller
            // survives.
            const bool locked = doc->graphicsLocked();
            doc->setGraphicsLocked(true);
            found->setPrint(true);
            doc->setGraphicsLocked(locked);
        }
    }
    forEachArea([doc](SKTTextArea& a) { a.setDocument(doc); });
}

void PrintedField::resetSampleText(SKTDrawDocument& doc) {
    if (m_dataArea)
        m_dataArea->setContents(doc.defaultSampleTextForFieldID(fieldNumber()));
}

void PrintedField::setMacroActionName(const QString& name) {
    SKTGraphic::setMacroActionName(name);
    forEachArea([&name](SKTTextArea& a) { a.setMacroActionName(name); });
}

void PrintedField::didChange() {
    SKTGraphic::didChange();
    if (m_label)
        m_label->SKTGraphic::didChange();
    if (m_dataArea)
        m_dataArea->SKTGraphic::didChange();
}

// ---- Formatting

#define TF_BOTH(Call)                                                                                        \
    forEachArea([&](SKTTextArea& a) { a.Call; });                                                            \
    didChange();
// The macro expands to two statements, so each use needs the braces of its function. The areas
// change first, then the field reports once.
void PrintedField::setHorizontalAlignment(int v) {
    TF_BOTH(setHorizontalAlignment(v))
}
void PrintedField::setVerticalAlignment(unsigned v) {
    TF_BOTH(setVerticalAlignment(v))
}
void PrintedField::setTextColor(const QColor& v) {
    TF_BOTH(setTextColor(v))
}
void PrintedField::setFont(const std::optional<std::pair<QString, double>>& v) {
    TF_BOTH(setFont(v))
}
void PrintedField::setKernAmount(int v) {
    TF_BOTH(setKernAmount(v))
}
void PrintedField::kernStepped(bool v) {
    TF_BOTH(kernStepped(v))
}
void PrintedField::setLeftSide(bool v) {
    TF_BOTH(setLeftSide(v))
}
void PrintedField::setRightSide(bool v) {
    TF_BOTH(setRightSide(v))
}
void PrintedField::setTopSide(bool v) {
    TF_BOTH(setTopSide(v))
}
void PrintedField::setBottomSide(bool v) {
    TF_BOTH(setBottomSide(v))
}
void PrintedField::setLineWidth(double v) {
    TF_BOTH(setLineWidth(v))
}
void PrintedField::setFillColor(const QColor& v) {
    TF_BOTH(setFillColor(v))
}
void PrintedField::setDrawsFill(bool v) {
    TF_BOTH(setDrawsFill(v))
}
#undef TF_BOTH

void PrintedField::setStrokeColor(const QColor& v) {
    forEachArea([&](SKTTextArea& a) { a.setStrokeColor(v); });
    SKTGraphic::setStrokeColor(v);
    didChange();
}

// The getters from here down to drawsFill answer for the one area that reference() picks, even if
// the areas differ; without one they give 0, false, no font or an invalid colour.
int PrintedField::getHorizontalAlignment() const {
    return reference() ? reference()->getHorizontalAlignment() : 0;
}
unsigned PrintedField::getVerticalAlignment() const {
    return reference() ? reference()->getVerticalAlignment() : 0;
}
std::optional<std::pair<QString, double>> PrintedField::getFont() const {
    return reference() ? reference()->getFont() : std::nullopt;
}
bool PrintedField::leftSide() const {
    return reference() && reference()->leftSide();
}
bool PrintedField::rightSide() const {
    return reference() && reference()->rightSide();
}
bool PrintedField::topSide() const {
    return reference() && reference()->topSide();
}
bool PrintedField::bottomSide() const {
    return reference() && reference()->bottomSide();
}
double PrintedField::lineWidth() const {
    return reference() ? reference()->lineWidth() : 0;
}
QColor PrintedField::fillColor() const {
    return reference() ? reference()->fillColor() : QColor();
}
bool PrintedField::drawsFill() const {
    return reference() && reference()->drawsFill();
}
QColor PrintedField::getTextColor() const {
    return m_label ? m_label->getTextColor() : QColor();
}
int PrintedField::kernAmount() const {
    return m_label ? m_label->kernAmount() : 0;
}

// ---- Drawing

void PrintedField::drawInView(const DrawContext& context, bool selected) const {
    QPainter& p = *context.painter;
    SKTDrawDocument* doc = document();
    // If one of the areas is selected by itself, the field's handles are left out and that area
    // gets its own outline below.
    if (doc && ((m_label && doc->canvasHasSelected(*m_label)) ||
                (m_dataArea && doc->canvasHasSelected(*m_dataArea))))
        selected = false;
    for (const SKTTextArea* area : {m_label.get(), m_dataArea.get()}) {
        if (!area)
            continue;
        // The fill goes first, as it would otherwise cover the text and sides.
        if (area->drawsFill())
            p.fillRect(area->bounds(), area->fillColor());
        area->drawTextOnlyInView(context);
        area->drawSidesInView(context);
        if (doc && doc->canvasHasSelected(*area)) {
            p.save();
            p.setPen(QPen(QColor(59, 153, 252), 3));
            // Inset by 2 so that the 3 wide pen, reaching 1.5 outwards, stays inside the area.
            p.drawRect(area->bounds().adjusted(2, 2, -2, -2));
            p.restore();
        }
    }
    if (selected)
        drawHandlesInView(context);
}

void PrintedField::drawHandlesInView(const DrawContext& context) const {
    SKTGraphic::drawHandlesInView(context);
    if (!m_label || !m_dataArea)
        return;
    DrawCenterKnob(context, getCenterLineKnobPoint());
}

// ---- Print entries and archive

QVariantMap PrintedField::makeEmptyFieldDict(const SKTTextArea& area) const {
    // Fills the slot of the absent area; the argument is the one that exists. The address tells
    // which half that is: a data area numbered 12 gives FieldID 13, a label numbered 12 gives 12.
    const bool isData = &area == m_dataArea.get();
    return QVariantMap{{QStringLiteral("Origin"), QString::asprintf("%.2lf,%.2lf", 0.0, 0.0)},
                       {QStringLiteral("Size"), QString::asprintf("%.2lf,%.2lf", 1.0, 1.0)},
                       {QStringLiteral("FillColor"), QColor(Qt::white)},
                       {QStringLiteral("StrokeColor"), QColor(Qt::white)},
                       {QStringLiteral("LineWidth"), 0.0},
                       {QStringLiteral("LeftLine"), false},
                       {QStringLiteral("RightLine"), false},
                       {QStringLiteral("TopLine"), false},
                       {QStringLiteral("BottomLine"), false},
                       {QStringLiteral("FieldID"), qint64(area.fieldNumber() + (isData ? 1 : 0))}};
}

// A field with at least one area adds exactly two entries, the label's slot first; a field with
// neither adds none.
void PrintedField::addPrintDictToArray(QVariantList& list) const {
    if (m_label)
        list.append(m_label->getPrintDict());
    else if (m_dataArea)
        list.append(makeEmptyFieldDict(*m_dataArea));
    if (m_dataArea)
        list.append(m_dataArea->getPrintDict());
    else if (m_label)
        list.append(makeEmptyFieldDict(*m_label));
}

void PrintedField::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    r.objects.insert(QStringLiteral("LabelField"), coder.ref(m_label.get()));
    r.objects.insert(QStringLiteral("DataField"), coder.ref(m_dataArea.get()));
    r.objects.insert(QStringLiteral("Data"), m_data ? ArchiveValue(m_data->encode()) : QVariant());
}

void PrintedField::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    m_label =
        std::dynamic_pointer_cast<SKTTextArea>(coder.graphic(coder.value(r, QStringLiteral("LabelField"))));
    m_dataArea =
        std::dynamic_pointer_cast<SKTTextArea>(coder.graphic(coder.value(r, QStringLiteral("DataField"))));
    if (const ArchiveObjectRef data = ArchiveObjectOf(coder.value(r, QStringLiteral("Data"))))
        m_decodedData = DataField::Decode(data, coder.reader());
    // Until setDocument finds a match, the field works from this decoded copy, which m_decodedData
    // keeps alive.
    m_data = m_decodedData.get();
    forEachArea([this](SKTTextArea& a) {
        a.setParent(this);
        a.setIsASub(true);
    });
    if (m_label) {
        m_label->setMaximumLengthOfText(kLabelMaxLength);
        if (side2Side())
            m_label->lockoutHeightChanges(false);
    }
    setUnionBounds();
}

namespace {
// Registers a factory during static initialisation, under the class's name, that makes an empty
// field for initWithCoder to fill.
const bool kRegistered = [] {
    RegisterGraphicClass(QStringLiteral("PrintedField"), [] { return std::make_shared<PrintedField>(); });
    return true;
}();
} // namespace

} // namespace designer
