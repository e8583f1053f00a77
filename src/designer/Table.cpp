/*
 * Holds a table's columns as two parallel lists, headings and bodies, where the same index in both
 * is one column, so each insertion, removal or move has to touch both. The columns stand edge to
 * edge inside the table's bounds, and the areas keep bounds of their own that every geometry
 * change must carry along. A mouse gesture runs startBoundsManipulation, then repeated
 * resizeByMovingKnob calls, then stopBoundsManipulation; the drag fields remember between calls
 * what the gesture turned out to be. Formatting, drawing, printing and archiving walk the same two
 * lists.
 */
#include "designer/Table.h"

#include "designer/SKTDrawDocument.h"

#include <QPainter>

#include <cmath>

namespace designer {

namespace {

// Set on new headings by makeHeading and again on decoded ones by initWithCoder.
constexpr int kLabelMaxLength = 41;
// Used twice: minSize multiplies it by the column count, and resizeInterior keeps both neighbours
// of a moved divider at least this wide.
constexpr double kMinColumnWidth = 20;

// Takes over font, colours, sides, line width and fill, but not the contents or the alignment,
// which stay as the field gave them.
void CopyTextStyle(const SKTTextArea& from, SKTTextArea& to) {
    to.setFont(from.getFont());
    to.setTextColor(from.getTextColor());
    to.setLeftSide(from.leftSide());
    to.setRightSide(from.rightSide());
    to.setTopSide(from.topSide());
    to.setBottomSide(from.bottomSide());
    to.setStrokeColor(from.strokeColor());
    to.setLineWidth(from.lineWidth());
    to.setDrawsFill(from.drawsFill());
    to.setFillColor(from.fillColor());
}

// Changes only the horizontal position and width; top and height stay, so one call form serves
// headings and bodies alike.
void Place(SKTTextArea& a, double x, double w) {
    QRectF b = a.bounds();
    b.moveLeft(x);
    b.setWidth(w);
    a.setBounds(b);
}

} // namespace

// The starting frame, which WithOneColumn then divides between the heading and the body.
Table::Table() {
    setBounds(QRectF(26, 120, 560, 391));
    setFraming(true);
    setFieldNumber(0);
}

// Builds a heading that shows the field's label. The parent is a plain back pointer to this table,
// and the field number set here is what containsColumn and deleteColumn later search by.
std::shared_ptr<SKTTextArea> Table::makeHeading(DataField& d, const QRectF& b) {
    auto h = std::make_shared<SKTTextArea>();
    TextAttributes a;
    a.fontSize = 10;
    h->setContents(AttributedText{d.label(), a});
    h->setFieldNumber(d.printFieldNum());
    h->setBounds(b);
    h->setFraming(true);
    h->setisALabel(true);
    h->setParent(this);
    h->setIsASub(true);
    h->setHorizontalAlignment(d.labelHorizAlignment());
    // A negative alignment becomes 0 before the cast; without that, -1 would turn into a huge
    // unsigned value.
    h->setVerticalAlignment(unsigned(std::max(0, d.labelVertAlignment())));
    h->setMaximumLengthOfText(kLabelMaxLength);
    return h;
}

// Builds the area under a heading. It shows sample text that cannot be edited, and it carries the
// same field number as its heading.
std::shared_ptr<SKTTextArea> Table::makeBody(DataField& d, const QRectF& b) {
    auto body = std::make_shared<SKTTextArea>();
    TextAttributes a;
    a.fontSize = 10;
    body->setContents(AttributedText{d.getSampleText(), a});
    body->setFraming(true);
    // The body's upper edge lies on the heading's lower edge, so the body starts without a line of
    // its own there.
    body->setTopSide(false);
    body->setisALabel(false);
    body->setParent(this);
    body->setIsASub(true);
    body->setIsEditable(false);
    body->setDataType(d.getDataType());
    body->setFieldNumber(d.printFieldNum());
    body->setBounds(b);
    body->setHorizontalAlignment(d.horizAlignment());
    body->setVerticalAlignment(unsigned(std::max(0, d.vertAlignment())));
    return body;
}

// The single column fills the whole table. With the default frame the heading takes y 120 to 142
// and the body the remaining 369 of the 391 units. No document is attached yet; setDocument does
// that later for the table and its areas.
std::shared_ptr<Table> Table::WithOneColumn(DataField& d) {
    auto t = std::make_shared<Table>();
    const QRectF b = t->bounds();
    t->m_labels.push_back(t->makeHeading(d, QRectF(b.x(), b.y(), b.width(), t->m_headerHeight)));
    t->m_bodies.push_back(
        t->makeBody(d, QRectF(b.x(), b.y() + t->m_headerHeight, b.width(), b.height() - t->m_headerHeight)));
    return t;
}

// Visits the headings first, then the bodies. The callback must not add or remove columns, since
// that would invalidate the iterators of the running loop.
void Table::forEachArea(const std::function<void(SKTTextArea&)>& fn) {
    for (const auto& h : m_labels)
        fn(*h);
    for (const auto& b : m_bodies)
        fn(*b);
}

std::vector<int32_t> Table::columnFieldNumbers() const {
    std::vector<int32_t> out;
    for (const auto& b : m_bodies)
        out.push_back(b->fieldNumber());
    return out;
}

bool Table::containsColumn(int32_t n) const {
    return std::any_of(m_labels.begin(), m_labels.end(),
                       [n](const auto& h) { return h->fieldNumber() == n; });
}

// Compares the heading's current text exactly and gives the first match, or -1.
int Table::findColumnIndexOfLabel(const QString& label) const {
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i]->text() == label)
            return int(i);
    return -1;
}

int Table::descriptionColumnIndex() const {
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i]->fieldNumber() == kDescriptionField)
            return int(i);
    return -1;
}

// Finds where a new column belongs so that the columns follow the order of the document's fields
// in sections 2 and 3. With fields Item, Qty, Rate and columns Item, Rate, the label Qty has
// position 1; Item (0) is passed over, Rate (2) is not, so the result is 1. The result is -1 when
// there is no document or the label is not among those fields.
int Table::findInsertIndex(const QString& label) const {
    QStringList names;
    if (SKTDrawDocument* doc = document())
        for (const DataFieldPtr& f : doc->formFields())
            if (f->sectionNumber() == 2 || f->sectionNumber() == 3)
                names << f->label();
    const qsizetype a = names.indexOf(label);
    if (a < 0)
        return -1;
    // A heading whose text is no field label gets -1 from indexOf and is passed over.
    for (size_t i = 0; i < m_labels.size(); ++i)
        if (names.indexOf(m_labels[i]->text()) >= a)
            return int(i);
    return int(m_labels.size());
}

// A field already in the table is ignored, so a field number added here stands for one column.
// Adding a column lays all columns out afresh, which replaces widths set by hand unless the
// graphics are locked.
void Table::appendColumn(DataField& d) {
    if (containsColumn(d.printFieldNum()))
        return;
    const int at = findInsertIndex(d.label());
    const QRectF b = bounds();
    // A provisional width that setAllColumnsSameWidth normally replaces; the lower limit of 1
    // avoids dividing by zero in an empty table.
    const double w = b.width() / std::max<size_t>(1, m_labels.size());
    auto heading = makeHeading(d, QRectF(b.x(), b.y(), w, m_headerHeight));
    auto body = makeBody(d, QRectF(b.x(), b.y() + m_headerHeight, w, b.height() - m_headerHeight));
    heading->setDocument(document());
    body->setDocument(document());
    // The style comes from the last existing column, so this has to run before the new one is
    // inserted, when back() is still an old column.
    if (!m_labels.empty()) {
        CopyTextStyle(*m_labels.back(), *heading);
        CopyTextStyle(*m_bodies.back(), *body);
    }
    // Without a known place in the field order the column goes last.
    const size_t index = at < 0 ? m_labels.size() : size_t(at);
    m_labels.insert(m_labels.begin() + qsizetype(index), heading);
    m_bodies.insert(m_bodies.begin() + qsizetype(index), body);
    setAllColumnsSameWidth();
    didChange();
}

void Table::deleteColumn(int32_t n) {
    // Runs backwards so that an erase does not shift the entries still to be checked.
    for (size_t i = m_labels.size(); i-- > 0;)
        if (m_labels[i]->fieldNumber() == n) {
            m_labels.erase(m_labels.begin() + qsizetype(i));
            m_bodies.erase(m_bodies.begin() + qsizetype(i));
        }
    if (!m_labels.empty()) {
        setAllColumnsSameWidth();
        didChange();
    }
}

void Table::setColumnLabel(int32_t n, const QString& label) {
    for (const auto& h : m_labels)
        if (h->fieldNumber() == n)
            h->setContents(label);
}

// Replaces the text of the bodies only; headings keep any label the user gave them.
void Table::resetSampleText(SKTDrawDocument& doc) {
    for (const auto& b : m_bodies)
        b->setContents(doc.defaultSampleTextForFieldID(b->fieldNumber()));
}

// The areas need the document as well, so it is handed on to each. A null document detaches them
// but leaves the last known form type in place.
void Table::setDocument(SKTDrawDocument* doc) {
    SKTGraphic::setDocument(doc);
    forEachArea([doc](SKTTextArea& a) { a.setDocument(doc); });
    if (doc)
        m_formType = doc->formType();
}

// The pointers are borrowed: the table keeps ownership, and deleting a column can leave its two
// pointers dangling.
std::vector<SKTGraphic*> Table::getSubViews() {
    std::vector<SKTGraphic*> out;
    for (const auto& h : m_labels)
        out.push_back(h.get());
    for (const auto& b : m_bodies)
        out.push_back(b.get());
    return out;
}

// ---- Geometry

void Table::layOutFromLeft() {
    double x = bounds().x();
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const double w = m_bodies[i]->bounds().width();
        Place(*m_labels[i], x, w);
        Place(*m_bodies[i], x, w);
        x += w;
    }
}

// Gives every column an equal share, except that the description column gets three. Three columns
// with a description in a 560-wide table make 560 / 5 = 112 per share, so the widths are 112, 336
// and 112. Locked graphics keep their layout.
void Table::setAllColumnsSameWidth() {
    if ((document() && document()->graphicsLocked()) || m_labels.empty())
        return;
    const double total = bounds().width();
    const int n = int(m_labels.size());
    const int description = descriptionColumnIndex();
    // The description column counts as three shares instead of one, hence n + 2.
    const double unit = description >= 0 ? total / (n + 2) : total / n;
    double x = bounds().x();
    for (int i = 0; i < n; ++i) {
        const double w = i == description ? 3 * unit : unit;
        Place(*m_labels[size_t(i)], x, w);
        Place(*m_bodies[size_t(i)], x, w);
        x += w;
    }
}

// The areas use the same coordinates as the table and not offsets within it, so moving the frame
// alone would leave them behind.
void Table::moveBy(QPointF offset) {
    SKTGraphic::moveBy(offset);
    for (size_t i = m_labels.size(); i-- > 0;) {
        m_labels[i]->moveBy(offset);
        m_bodies[i]->moveBy(offset);
    }
}

// The height leaves 20 units below the heading and is at least 40: a heading of 22 gives 42.
QSizeF Table::minSize() const {
    const double header = m_labels.empty() ? m_headerHeight : m_labels.front()->bounds().height();
    return {kMinColumnWidth * double(m_labels.size()), std::max(40.0, header + 20)};
}

// Interior and divider knobs have their own handling. For the outer knobs the new frame is found
// first, and the change in width and height is then spread over the columns. The return value is
// the knob to go on dragging with.
int Table::resizeByMovingKnob(int k, QPointF p) {
    if (k == kInteriorDragKnob)
        return resizeInterior(p);
    if (k == kDividerKnob)
        return resizeDividerLine(p);
    const QSizeF m = minSize();
    const QRectF o = bounds();
    QRectF n = o;
    if (KnobIsLeft(k)) {
        const double right = o.right();
        // Limits the moving edge itself, so that the right edge stays put when the table reaches
        // its smallest width; the top edge is treated the same way below.
        const double x = std::min(p.x(), right - m.width());
        n.setLeft(x);
    } else if (KnobIsRight(k)) {
        n.setWidth(p.x() - o.x());
    }
    if (KnobIsTop(k)) {
        const double bottom = o.bottom();
        n.setTop(std::min(p.y(), bottom - m.height()));
    } else if (KnobIsBottom(k)) {
        n.setHeight(p.y() - o.y());
    }
    n.setWidth(std::max(n.width(), m.width()));
    n.setHeight(std::max(n.height(), m.height()));
    setBounds(n);
    // Differences from the frame before this call, not from the start of the gesture, because the
    // areas too were already changed by earlier calls.
    const double dW = n.width() - o.width(), dH = n.height() - o.height();
    double shift = 0;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        SKTTextArea& h = *m_labels[i];
        SKTTextArea& b = *m_bodies[i];
        QRectF hb = h.bounds(), bb = b.bounds();
        // Extra height goes to the bodies alone; headings change height only through the divider
        // line.
        if (KnobIsBottom(k))
            bb.setHeight(bb.height() + dH);
        // The heading moves with the top edge, while the body stretches up to it and keeps its
        // bottom.
        if (KnobIsTop(k)) {
            hb.moveTop(hb.y() - dH);
            bb.setTop(bb.y() - dH);
        }
        // Each column grows in proportion to its width, and shift adds up the growth of the
        // columns to its left. Going from 500 to 600 wide, a column of 100 grows by 20 and the
        // next one moves 20 further. With a left knob everything also moves by -dW, as the table's
        // origin did. The width check guards the division.
        if ((KnobIsRight(k) || KnobIsLeft(k)) && o.width() > 0) {
            const double grow = bb.width() / o.width() * dW;
            const double dx = KnobIsRight(k) ? shift : shift - dW;
            hb.translate(dx, 0);
            bb.translate(dx, 0);
            hb.setWidth(hb.width() + grow);
            bb.setWidth(bb.width() + grow);
            shift += grow;
        }
        h.setBounds(hb);
        b.setBounds(bb);
    }
    return k;
}

// Moves the line between headings and bodies. The first column stands for all when the limits are
// worked out, and the same y is then applied to every column so the line stays straight.
int Table::resizeDividerLine(QPointF p) {
    if (m_labels.empty())
        return kDividerKnob;
    const SKTTextArea& heading = *m_labels.front();
    const SKTTextArea& body = *m_bodies.front();
    double y = p.y();
    // The body's smallest height is tested first, then the heading's.
    if (body.bounds().bottom() - y < body.minSize().height())
        y = body.bounds().bottom() - body.minSize().height();
    else if (y - heading.bounds().y() < heading.minSize().height())
        y = heading.bounds().y() + heading.minSize().height();
    for (size_t i = 0; i < m_labels.size(); ++i) {
        // The heading's height lock has to be lifted for the resize and is set again straight
        // afterwards.
        m_labels[i]->lockoutHeightChanges(false);
        m_labels[i]->internalResize(kLowerMiddleKnob, QPointF(p.x(), y));
        m_labels[i]->lockoutHeightChanges(true);
        m_bodies[i]->internalResize(kUpperMiddleKnob, QPointF(p.x(), y));
    }
    return kDividerKnob;
}

// Returns i from 1 up for the divider between columns i - 1 and i, -6 inside the heading band, and
// -5 elsewhere. Dividers are tested first, so they win where they cross the headings. The hit
// strip starts 4 units left of the divider and is 8 wide, or 14 when a resize begins.
int Table::findCursorRegionNum(QPointF p, bool forResize) const {
    double x = bounds().x();
    for (size_t i = 1; i < m_bodies.size(); ++i) {
        x += m_bodies[i - 1]->bounds().width();
        const QRectF hit(x - 4, bounds().y(), forResize ? 14 : 8, bounds().height());
        if (hit.contains(p))
            return int(i);
    }
    if (!m_labels.empty()) {
        const QRectF h = m_labels.front()->bounds();
        if (p.y() > h.top() && p.y() < h.bottom())
            return -6;
    }
    return -5;
}

bool Table::pointInActiveArea(QPointF p) const {
    return findCursorRegionNum(p, false) != -5;
}

// Adds up body widths instead of reading positions, so a column that is being dragged still counts
// in its old slot. A point right of the last column gives the column count.
int Table::findColumn(double x) const {
    double end = bounds().x();
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        end += m_bodies[i]->bounds().width();
        if (x < end)
            return int(i);
    }
    return int(m_bodies.size());
}

// The first call of a gesture decides between dragging a column and moving a divider; later calls
// keep to that choice wherever the pointer goes.
int Table::resizeInterior(QPointF p) {
    if (m_rightResizeColumn < 0) {
        const int r = findCursorRegionNum(p, true);
        if (r == -6 || r == -5) {
            // A point past the last column picks the last one. In an empty table this gives -1,
            // and no drag starts.
            m_draggingColumnNum = std::min(findColumn(p.x()), numberOfColumns() - 1);
            m_dragging = m_draggingColumnNum >= 0;
            m_lastDragPoint = p;
            // Marks the choice as made. Divider numbers start at 1, so 0 cannot be taken for one.
            m_rightResizeColumn = 0;
        } else {
            m_rightResizeColumn = r;
        }
    }
    if (m_dragging) {
        const double dx = p.x() - m_lastDragPoint.x();
        m_labels[size_t(m_draggingColumnNum)]->moveBy(QPointF(dx, 0));
        m_bodies[size_t(m_draggingColumnNum)]->moveBy(QPointF(dx, 0));
        m_lastDragPoint = p;
        return kInteriorDragKnob;
    }
    const int r = m_rightResizeColumn;
    if (r < 1 || r >= numberOfColumns())
        return kTableBodyKnob;
    SKTTextArea& leftBody = *m_bodies[size_t(r - 1)];
    SKTTextArea& rightBody = *m_bodies[size_t(r)];
    // Keeps both neighbours at their smallest width or more. With the left body at 100 and the
    // right one from 180 to 240, a pointer at 230 is held at 220; d is then 40, the left column
    // becomes 120 wide and the right one 20.
    const double x = std::max(leftBody.bounds().x() + kMinColumnWidth,
                              std::min(p.x(), rightBody.bounds().right() - kMinColumnWidth));
    const double d = x - rightBody.bounds().x();
    // What the left column gains the right one loses, so the table's width and the other columns
    // are unaffected.
    for (SKTTextArea* a : {m_labels[size_t(r - 1)].get(), &leftBody}) {
        QRectF b = a->bounds();
        b.setWidth(b.width() + d);
        a->setBounds(b);
    }
    for (SKTTextArea* a : {m_labels[size_t(r)].get(), &rightBody}) {
        QRectF b = a->bounds();
        b.moveLeft(b.x() + d);
        b.setWidth(b.width() - d);
        a->setBounds(b);
    }
    return kInteriorDragKnob;
}

// The line stands at the left edge of the column under the point, where moveColumn would insert,
// or at the table's right edge past the last column.
QRectF Table::insertionLine(QPointF p) const {
    const int c = findColumn(p.x());
    const int n = numberOfColumns();
    double x = bounds().right();
    if (c < n) {
        // The dragged column's own x follows the pointer, so the next column's edge is used.
        // Dropping before itself or before its right neighbour leaves the order the same.
        if (c == m_draggingColumnNum)
            x = c + 1 < n ? m_bodies[size_t(c + 1)]->bounds().x() : bounds().right();
        else
            x = m_bodies[size_t(c)]->bounds().x();
    }
    return QRectF(x, bounds().y(), 2, bounds().height());
}

// The drop place comes from the last drag point, so this has to run before that point is cleared.
// moveColumn also puts the dragged areas back in line, even when the order does not change.
void Table::finishColumnDrag() {
    if (m_draggingColumnNum < 0)
        return;
    moveColumn(m_draggingColumnNum, findColumn(m_lastDragPoint.x()));
    m_draggingColumnNum = -1;
    m_dragging = false;
    didChange();
}

// Inserts a second reference first and then erases the old one. Moving A in A B C D to index 2
// gives A B A C D, then B A C D.
void Table::moveColumn(int from, int t) {
    if (from < 0 || from >= numberOfColumns())
        return;
    auto heading = m_labels[size_t(from)];
    auto body = m_bodies[size_t(from)];
    const size_t at = size_t(std::clamp(t, 0, numberOfColumns()));
    m_labels.insert(m_labels.begin() + qsizetype(at), heading);
    m_bodies.insert(m_bodies.begin() + qsizetype(at), body);
    // An insertion at or before the old place pushes the old entry one to the right.
    if (t <= from)
        ++from;
    m_labels.erase(m_labels.begin() + from);
    m_bodies.erase(m_bodies.begin() + from);
    double x = bounds().x();
    for (size_t i = 0; i < m_labels.size(); ++i) {
        QRectF hb = m_labels[i]->bounds(), bb = m_bodies[i]->bounds();
        m_labels[i]->setBounds(QRectF(x, bounds().y(), hb.width(), hb.height()));
        // Relies on m_headerHeight matching the headings' real height; otherwise the bodies would
        // overlap them or leave a gap.
        m_bodies[i]->setBounds(QRectF(x, bounds().y() + m_headerHeight, bb.width(), bb.height()));
        x += bb.width();
    }
}

// Outer knobs come first, then the divider knob, then dividers and headings; any other point
// inside is the plain table body.
int Table::knobUnderPoint(QPointF p) const {
    const int k = SKTGraphic::knobUnderPoint(p);
    if (k != kNoKnob)
        return k;
    if (!bounds().contains(p))
        return kNoKnob;
    if (getCenterKnobRect().contains(p))
        return kDividerKnob;
    return pointInActiveArea(p) ? kInteriorDragKnob : kTableBodyKnob;
}

QPointF Table::getCenterLineKnobPoint() const {
    const double y = m_bodies.empty() ? bounds().y() + m_headerHeight : m_bodies.front()->bounds().y();
    return {bounds().x() + bounds().width() / 2, y};
}

// Dividing by the zoom keeps the knob the same size on screen: at zoom 2 it is 3 units wide.
QRectF Table::getCenterKnobRect() const {
    const double z = zoomFactor();
    const QPointF c = getCenterLineKnobPoint();
    return {c.x() - 3 / z, c.y() - 3 / z, 6 / z, 6 / z};
}

// Clearing m_rightResizeColumn makes the next resizeInterior call choose afresh between divider
// and column drag.
void Table::startBoundsManipulation() {
    SKTGraphic::startBoundsManipulation();
    m_rightResizeColumn = -1;
    m_dragging = false;
    forEachArea([](SKTTextArea& a) { a.startBoundsManipulation(); });
}

void Table::stopBoundsManipulation() {
    SKTGraphic::stopBoundsManipulation();
    forEachArea([](SKTTextArea& a) { a.stopBoundsManipulation(); });
    // The height is taken over before a column drag is finished, because moveColumn places the
    // bodies by it.
    if (!m_labels.empty())
        m_headerHeight = m_labels.front()->bounds().height();
    if (m_dragging)
        finishColumnDrag();
    m_lastDragPoint = QPointF();
    m_rightResizeColumn = -1;
}

// Restores frames only; the column order and m_headerHeight stay as they are.
void Table::setBoundsToOriginal() {
    setBoundsField(originalBounds());
    forEachArea([](SKTTextArea& a) { a.setBounds(a.originalBounds()); });
}

// ---- Formatting

int Table::getHorizontalAlignment() const {
    return m_labels.empty() ? 0 : m_labels.front()->getHorizontalAlignment();
}
unsigned Table::getVerticalAlignment() const {
    return m_labels.empty() ? 0 : m_labels.front()->getVerticalAlignment();
}
QColor Table::getTextColor() const {
    return m_labels.empty() ? QColor() : m_labels.front()->getTextColor();
}
std::optional<std::pair<QString, double>> Table::getFont() const {
    return m_labels.empty() ? std::nullopt : m_labels.front()->getFont();
}
int Table::kernAmount() const {
    return m_labels.empty() ? 0 : m_labels.front()->kernAmount();
}
QColor Table::strokeColor() const {
    return m_labels.empty() ? SKTGraphic::strokeColor() : m_labels.front()->strokeColor();
}
double Table::lineWidth() const {
    return m_labels.empty() ? 0 : m_labels.front()->lineWidth();
}
// True only when every heading and body draws its fill; an empty table gives false.
bool Table::drawsFill() const {
    bool all = !m_labels.empty();
    for (const auto& h : m_labels)
        all = all && h->drawsFill();
    for (const auto& b : m_bodies)
        all = all && b->drawsFill();
    return all;
}
// Gives the shared colour if all areas have the same one, else white. Colours are compared as RGB,
// so the same colour stored in another colour model still matches. An area without a valid colour
// also leads to white.
QColor Table::fillColor() const {
    if (m_labels.empty())
        return QColor(Qt::white);
    const QColor first = m_labels.front()->fillColor().toRgb();
    auto same = [&first](const auto& a) {
        return a->fillColor().isValid() && a->fillColor().toRgb().rgba64() == first.rgba64();
    };
    const bool common = std::all_of(m_labels.begin(), m_labels.end(), same) &&
                        std::all_of(m_bodies.begin(), m_bodies.end(), same);
    return common ? first : QColor(Qt::white);
}

// Applies one setter to all headings and bodies, then reports a single change for the lot.
#define TF_ALL(Call)                                                                                         \
    forEachArea([&](SKTTextArea& a) { a.Call; });                                                            \
    didChange();
void Table::setHorizontalAlignment(int v) {
    TF_ALL(setHorizontalAlignment(v))
}
void Table::setVerticalAlignment(unsigned v) {
    TF_ALL(setVerticalAlignment(v))
}
void Table::setTextColor(const QColor& v) {
    TF_ALL(setTextColor(v))
}
void Table::setFont(const std::optional<std::pair<QString, double>>& v) {
    TF_ALL(setFont(v))
}
void Table::setKernAmount(int v) {
    TF_ALL(setKernAmount(v))
}
void Table::kernStepped(bool v) {
    TF_ALL(kernStepped(v))
}
void Table::setLineWidth(double v) {
    TF_ALL(setLineWidth(v))
}
void Table::setStrokeColor(const QColor& v) {
    TF_ALL(setStrokeColor(v))
}
void Table::setDrawsFill(bool v) {
    TF_ALL(setDrawsFill(v))
}
void Table::setFillColor(const QColor& v){TF_ALL(setFillColor(v))}
#undef TF_ALL

// Sets the side on the table itself as well as on each area, so the table's own flag agrees with
// what its columns were given.
#define TF_SIDE(Setter)                                                                                      \
    void Table::Setter(bool on) {                                                                            \
        SKTGraphic::Setter(on);                                                                              \
        forEachArea([on](SKTTextArea& a) { a.Setter(on); });                                                 \
    }
TF_SIDE(setLeftSide) TF_SIDE(setRightSide) TF_SIDE(setTopSide) TF_SIDE(setBottomSide)
#undef TF_SIDE

    // ---- Drawing, print entry, archive

    void Table::drawInView(const DrawContext& context, bool selected) const {
    SKTDrawDocument* doc = document();
    for (size_t i = 0; i < m_labels.size(); ++i) {
        // The dragged column is left out here and drawn after the others, so that it lies on top
        // of them.
        if (m_dragging && int(i) == m_draggingColumnNum)
            continue;
        m_labels[i]->drawInView(context, doc && doc->canvasHasSelected(*m_labels[i]));
        m_bodies[i]->drawInView(context, doc && doc->canvasHasSelected(*m_bodies[i]));
    }
    if (m_dragging && m_draggingColumnNum >= 0) {
        m_labels[size_t(m_draggingColumnNum)]->drawInView(context, true);
        m_bodies[size_t(m_draggingColumnNum)]->drawInView(context, true);
        // With a single column there is no other place to drop it, so no line is shown.
        if (m_labels.size() > 1)
            context.painter->fillRect(insertionLine(m_lastDragPoint), Qt::blue);
    }
    if (selected)
        drawHandlesInView(context);
}

void Table::drawHandlesInView(const DrawContext& context) const {
    SKTGraphic::drawHandlesInView(context);
    DrawCenterKnob(context, getCenterLineKnobPoint());
}

// The two lists keep the same order, so a heading and its column entry are matched by index.
QVariantMap Table::getPrintDict() const {
    QVariantMap d = SKTGraphic::getPrintDict();
    d.insert(QStringLiteral("TableID"), QStringLiteral("84"));
    d.insert(QStringLiteral("TableBlankLabel"), QString());
    QVariantList labels, columns;
    for (const auto& h : m_labels)
        labels.append(h->getPrintDict());
    for (const auto& b : m_bodies)
        columns.append(b->getPrintDict());
    d.insert(QStringLiteral("TableLabels"), labels);
    d.insert(QStringLiteral("TableColumns"), columns);
    return d;
}

// Areas are stored as references through the coder, in two arrays whose shared order is the only
// link between a heading and its body.
void Table::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    QVariantList labels, bodies;
    for (const auto& h : m_labels)
        labels.append(coder.ref(h.get()));
    for (const auto& b : m_bodies)
        bodies.append(coder.ref(b.get()));
    r.objects.insert(QStringLiteral("LabelsArray"), labels);
    r.objects.insert(QStringLiteral("BodyArray"), bodies);
    r.values.insert(QStringLiteral("TableFormType"), qint64(m_formType));
}

// Reads what encodeWithCoder wrote. Entries that are not text areas are dropped, and parent and
// sub flags are set again because they tie the areas to this new object.
void Table::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    m_labels.clear();
    m_bodies.clear();
    auto areas = [&](const char* key) {
        std::vector<std::shared_ptr<SKTTextArea>> out;
        for (const QVariant& v : coder.value(r, QLatin1String(key)).toList())
            if (auto a = std::dynamic_pointer_cast<SKTTextArea>(coder.graphic(v))) {
                a->setParent(this);
                a->setIsASub(true);
                out.push_back(std::move(a));
            }
        return out;
    };
    m_labels = areas("LabelsArray");
    m_bodies = areas("BodyArray");
    // Headings and bodies go in pairs: a stored table with more of one keeps the pairs it has.
    const size_t n = std::min(m_labels.size(), m_bodies.size());
    m_labels.resize(n);
    m_bodies.resize(n);
    for (const auto& h : m_labels)
        h->setMaximumLengthOfText(kLabelMaxLength);
    // The stored number is held within 0 to 6, and is clamped while still 64 bits wide so that a
    // large value is not cut down to a wrong one.
    m_formType = int(std::clamp<qint64>(coder.value(r, QStringLiteral("TableFormType")).toLongLong(), 0, 6));
    // Later moves place the bodies by this height, so it has to match the stored headings; without
    // columns the present value stays.
    if (!m_labels.empty())
        m_headerHeight = m_labels.front()->bounds().height();
}

namespace {
// The initializer runs for its side effect, registering the factory under the name className()
// returns, so that the two have to be changed together.
const bool kRegistered = [] {
    RegisterGraphicClass(QStringLiteral("Table"), [] { return std::make_shared<Table>(); });
    return true;
}();
} // namespace

} // namespace designer
