/*
 * Binds several shared graphics into one that is moved, resized and formatted as a unit. Setters
 * and geometry calls fan out to the members, while getters reduce the members' values to one
 * answer and use a fixed fallback when they differ. The bounds come from the members' drawing
 * bounds on construction and decoding, and a resize then scales the members by the change in those
 * bounds. Drawing runs from the last member to the first, so the first lies on top.
 */
#include "designer/Group.h"

#include "core/base/DebugLog.h"
#include "designer/SKTTextArea.h"

#include <QPainter>

namespace designer {

namespace {

// The name must match exactly, so a subclass that reports another class name is not counted; the
// casts to SKTTextArea below rest on this test.
bool IsTextArea(const SKTGraphic& g) {
    return g.className() == QLatin1String("SKTTextArea");
}

// Colours are compared in RGB with alpha, so the same colour given as HSV can match. An invalid
// colour matches nothing, not even another invalid one.
bool SameRgb(const QColor& a, const QColor& b) {
    return a.isValid() && b.isValid() && a.toRgb().rgba64() == b.toRgb().rgba64();
}

} // namespace

Group::Group(std::vector<GraphicPtr> members) : m_members(std::move(members)) {
    setUnionBounds();
}

// Starts from a null rectangle, which the first drawing bounds visited replace. An empty group
// keeps the bounds it had.
void Group::setUnionBounds() {
    QRectF u;
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        u = u.isNull() ? (*it)->drawingBounds() : u.united((*it)->drawingBounds());
    if (!u.isNull())
        setBounds(u);
}

std::vector<SKTGraphic*> Group::getSubViews() {
    std::vector<SKTGraphic*> out;
    for (const GraphicPtr& g : m_members)
        out.push_back(g.get());
    return out;
}

std::optional<QPainterPath> Group::bezierPath() const {
    QPainterPath path;
    path.addRect(bounds());
    return path;
}

// Defines a getter and setter pair over the members. The getter is true when no member says false,
// so mixed members read as off and an empty group reads as on.
#define TF_GROUP_SIDE(Getter, Setter)                                                                        \
    bool Group::Getter() const {                                                                             \
        return std::all_of(m_members.begin(), m_members.end(),                                               \
                           [](const GraphicPtr& g) { return g->Getter(); });                                 \
    }                                                                                                        \
    void Group::Setter(bool on) {                                                                            \
        for (const GraphicPtr& g : m_members)                                                                \
            g->Setter(on);                                                                                   \
    }
TF_GROUP_SIDE(leftSide, setLeftSide)
TF_GROUP_SIDE(rightSide, setRightSide)
TF_GROUP_SIDE(topSide, setTopSide)
TF_GROUP_SIDE(bottomSide, setBottomSide)
TF_GROUP_SIDE(drawsFill, setDrawsFill)
#undef TF_GROUP_SIDE

QColor Group::fillColor() const {
    if (m_members.empty())
        return QColor();
    const QColor first = m_members.front()->fillColor();
    for (const GraphicPtr& g : m_members)
        if (!SameRgb(g->fillColor(), first))
            return QColor(Qt::white);
    return first;
}

void Group::setFillColor(const QColor& colour) {
    for (const GraphicPtr& g : m_members)
        g->setFillColor(colour);
}

double Group::lineWidth() const {
    if (m_members.empty())
        return 0;
    const double first = m_members.front()->lineWidth();
    for (const GraphicPtr& g : m_members)
        if (float(g->lineWidth()) != float(first))
            return 1.0;
    return first;
}

void Group::setLineWidth(double width) {
    for (const GraphicPtr& g : m_members)
        g->setLineWidth(width);
}

std::optional<int> Group::getHorizontalAlignment() const {
    std::optional<int> common;
    for (const GraphicPtr& g : m_members) {
        if (!IsTextArea(*g))
            continue;
        const int a = static_cast<const SKTTextArea&>(*g).getHorizontalAlignment();
        if (!common)
            common = a;
        else if (*common != a)
            return -1;
    }
    return common;
}

void Group::setHorizontalAlignment(int alignment) {
    for (const GraphicPtr& g : m_members)
        g->setHorizontalAlignment(alignment);
}

unsigned Group::getVerticalAlignment() const {
    std::optional<unsigned> common;
    for (const GraphicPtr& g : m_members) {
        if (!IsTextArea(*g))
            continue;
        const unsigned a = static_cast<const SKTTextArea&>(*g).getVerticalAlignment();
        if (!common)
            common = a;
        else if (*common != a)
            return 0;
    }
    // Anything but a shared 1 or 2 comes out as 0, so 0 covers no text areas, differing ones and
    // other values alike.
    return common && (*common == 1 || *common == 2) ? *common : 0;
}

void Group::setVerticalAlignment(unsigned alignment) {
    for (const GraphicPtr& g : m_members)
        if (IsTextArea(*g))
            g->setVerticalAlignment(alignment);
}

QColor Group::getTextColor() const {
    std::optional<QColor> common;
    for (const GraphicPtr& g : m_members) {
        if (!IsTextArea(*g))
            continue;
        const QColor c = static_cast<const SKTTextArea&>(*g).getTextColor();
        if (!common)
            common = c;
        else if (!SameRgb(*common, c))
            return QColor(Qt::black);
    }
    return common.value_or(QColor());
}

void Group::setTextColor(const QColor& colour) {
    for (const GraphicPtr& g : m_members)
        if (IsTextArea(*g))
            static_cast<SKTTextArea&>(*g).setTextColor(colour);
}

// One flag serves the three kerning calls: once kernAmount has logged, setKernAmount and
// kernStepped stay silent for this group.
void Group::warnOnce(const char* call) const {
    if (m_warned)
        return;
    m_warned = true;
    ConsoleLog(QStringLiteral("%1 called on a Group, but Groups aren't supported").arg(QLatin1String(call)));
}

int Group::kernAmount() const {
    warnOnce("kernAmount");
    return 0;
}

void Group::setKernAmount(int) {
    warnOnce("setKernAmount");
}

void Group::kernStepped(bool) {
    warnOnce("kernStepped");
}

// Members are drawn as unselected, so a selected group shows one outline and one set of handles
// around the whole.
void Group::drawInView(const DrawContext& context, bool selected) const {
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        (*it)->drawInView(context, false);
    if (selected) {
        QPainter& p = *context.painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::blue, 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(bounds());
        p.restore();
        drawHandlesInView(context);
    }
}

void Group::moveBy(QPointF offset) {
    SKTGraphic::moveBy(offset);
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        (*it)->moveBy(offset);
}

void Group::startBoundsManipulation() {
    SKTGraphic::startBoundsManipulation();
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        (*it)->startBoundsManipulation();
}

void Group::stopBoundsManipulation() {
    SKTGraphic::stopBoundsManipulation();
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        (*it)->stopBoundsManipulation();
}

int Group::resizeByMovingKnob(int knob, QPointF point) {
    const QRectF o = bounds();
    const int answer = SKTGraphic::resizeByMovingKnob(knob, point);
    const QRectF n = bounds();
    // Without an old width or height there is no scale to compute, so the members stay as they
    // are.
    if (o.width() <= 0 || o.height() <= 0)
        return answer;
    const double sx = n.width() / o.width(), sy = n.height() / o.height();
    for (const GraphicPtr& g : m_members) {
        // Example: bounds going from (0, 0) 100 by 50 to (0, 0) 200 by 50 give sx 2 and sy 1, so a
        // member at (10, 5) sized 20 by 10 lands at (20, 5) sized 40 by 10.
        const QRectF b = g->bounds();
        g->setBounds(QRectF(n.x() + (b.x() - o.x()) * sx, n.y() + (b.y() - o.y()) * sy, b.width() * sx,
                            b.height() * sy));
    }
    return answer;
}

void Group::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    r.values.insert(QStringLiteral("NS.objects"), coder.refs(m_members));
}

void Group::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    // Clearing first keeps old members from mixing with the decoded ones; references that yield no
    // graphic are dropped.
    m_members.clear();
    // Members are references: graphics also in the page's list come back as the same graphics.
    for (const QVariant& v : coder.value(r, QStringLiteral("NS.objects")).toList())
        if (GraphicPtr g = coder.graphic(v))
            m_members.push_back(std::move(g));
    // The bounds are derived again from the decoded members, unless none came back.
    setUnionBounds();
}

namespace {
const bool kRegistered = [] {
    RegisterGraphicClass(QStringLiteral("Group"), [] { return std::make_shared<Group>(); });
    return true;
}();
} // namespace

} // namespace designer
