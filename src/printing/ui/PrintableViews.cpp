/*
 * Prints widgets by rendering them straight onto a paged paint device, one horizontal slice of the
 * widget to a page. Both printable kinds first give the widget its full height, work out the page
 * height in widget units, and then paint with the painter scaled so that a widget unit is a point,
 * times the caller's scale for the container. The container is cut at fixed heights; the tree view
 * is cut at row tops and gets its header drawn afresh on each page. Printing resizes the live
 * widget and does not restore it afterwards. The number field stands apart from this: it is a spin
 * box that passes the page keys on.
 */
#include "printing/ui/PrintableViews.h"

#include "core/base/AppServices.h"
#include "core/values/DateText.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

QFont labelFont() {
    QFont font;
    font.setPointSize(10);
    return font;
}

// The same size for painting in points (the painter already scaled to 72 units per inch).
QFont pointFont() {
    QFont font;
    // A pixel is a point once the painter is scaled. A size set in points would be converted by
    // the device's resolution and then enlarged again by the painter.
    font.setPixelSize(10);
    return font;
}

constexpr int kHeaderLine = 16; // points taken by the date line of a printable view's page

} // namespace

// Dividing by the scale gives the room in widget units. Letter paper with half-inch margins paints
// 540 by 720 points; at scale 0.5 the view may be 1080 by 1440 units. A scale of zero or less
// counts as 1 here.
QSizeF PrintableView::calcPaperSize(const QPageLayout& layout, double scale) {
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const double s = scale > 0 ? scale : 1.0;
    return {paint.width() / s, paint.height() / s};
}

QRect PrintableView::unionOfSubviewsRect(const QWidget* view) {
    QRect rect = view->geometry();
    for (const QObject* child : view->children())
        if (const auto* w = qobject_cast<const QWidget*>(child); w && !w->isWindow())
            rect = rect.united(unionOfSubviewsRect(w));
    return rect;
}

void PrintableView::prepareForPrinting(const QPageLayout& layout, double scale) {
    const QSizeF page = calcPaperSize(layout, scale);
    // The page width is set before the children are measured, so that the measurement below is
    // taken at the printed width. The height given here is provisional.
    setGeometry(0, 0, int(page.width()), int(page.height()));
    QRect content;
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            content = content.united(unionOfSubviewsRect(w));
    // Down to the content's bottom, so that children placed below the top print whole.
    setGeometry(0, 0, int(page.width()), std::max(content.bottom() + 1, 1));
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            w->setGeometry(w->x(), w->y(), int(page.width()), w->height());
}

QString PrintableView::pageHeader() {
    return DateToNSString(AppServices::now().toLocalTime().date());
}

QString PrintableView::printJobTitle() {
    const QWidget* window = QApplication::activeWindow();
    return window ? window->windowTitle() : QString();
}

namespace {

// The common base class has no title, so the concrete type decides which setter applies; any other
// device goes untitled. This runs before the painter begins, while the job can still be described.
void setJobTitle(QPagedPaintDevice& device, const QString& title) {
    if (auto* pdf = dynamic_cast<QPdfWriter*>(&device))
        pdf->setTitle(title);
    else if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setDocName(title);
}

} // namespace

int PrintableView::print(QPagedPaintDevice& device, double scale) {
    setJobTitle(device, printJobTitle());
    const QPageLayout layout = device.pageLayout();
    prepareForPrinting(layout, scale);
    const QSizeF page = calcPaperSize(layout, scale);
    // The date line takes its share of each page. A 720-point page keeps 704 for the body, so a
    // view 1500 units high starts pages at 0, 704 and 1408. The minimum of 1 keeps the loop below
    // advancing on tiny paper.
    const int bodyHeight = std::max(1, int(page.height()) - kHeaderLine);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double dots = device.logicalDpiX() / 72.0 * scale;
    int pages = 0;
    for (int top = 0; top < height(); top += bodyHeight) {
        // The device already stands on its first page when painting begins, so a new page is asked
        // for only before the later ones. That leaves no blank sheet at the end.
        if (pages++ > 0)
            device.newPage();
        painter.save();
        // The scale is set anew for each page between save and restore, so it does not build up
        // from page to page.
        painter.scale(dots, dots);
        painter.setFont(pointFont());
        painter.drawText(QPointF(0, 11), pageHeader());
        render(&painter, QPoint(0, kHeaderLine), QRegion(0, top, width(), bodyHeight));
        painter.restore();
    }
    painter.end();
    return pages;
}

PrintableTable::PrintableTable(QWidget* parent) : QTreeView(parent) {}

void PrintableTable::preparePrinting() {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(labelFont());
    header()->setFont(labelFont());
    expandAll();
}

// Walks the rows with indexBelow(), which steps through expanded children as well, and adds up
// their heights from 0. The positions therefore do not depend on scrolling, but they do depend on
// fonts and expansion, so preparePrinting() has to come first. A row counts for at least one unit.
std::vector<std::pair<int, int>> PrintableTable::rowExtents() const {
    std::vector<std::pair<int, int>> rows;
    int y = 0;
    for (QModelIndex index = model() ? model()->index(0, 0) : QModelIndex(); index.isValid();
         index = indexBelow(index)) {
        const int h = std::max(1, rowHeight(index));
        rows.emplace_back(y, h);
        y += h;
    }
    return rows;
}

int PrintableTable::rowHeightOf(int n) const {
    const auto rows = rowExtents();
    return n >= 0 && size_t(n) < rows.size() ? rows[size_t(n)].second : 0;
}

int PrintableTable::contentHeight() const {
    const auto rows = rowExtents();
    return rows.empty() ? 0 : rows.back().first + rows.back().second;
}

int PrintableTable::adjustPageHeight(int bottom) const {
    // Both comparisons are strict, so a bottom lying exactly on a row's edge stays put. With rows
    // 20 high, a bottom of 50 falls inside the row from 40 to 60 and moves up to 40. The first row
    // cannot move up, so a cut through it stands.
    for (const auto& [top, h] : rowExtents())
        if (top < bottom && bottom < top + h)
            return top > 0 ? top : bottom;
    return bottom;
}

std::vector<int> PrintableTable::pageBreaks(int pageHeight) const {
    std::vector<int> breaks;
    const int total = contentHeight();
    int top = 0;
    // With rows 20 high, 100 in all, and pages of 50, the breaks are 40 and 80. The last page's
    // end is not included; print() appends it. The page height must be positive, or the loop would
    // not advance.
    while (top + pageHeight < total) {
        int bottom = adjustPageHeight(top + pageHeight);
        // The adjusted bottom falls back to this page's own top when the row starting there is
        // taller than the page. Cutting at the full page height is what keeps the loop moving.
        if (bottom <= top)
            bottom = top + pageHeight; // a row taller than a page is cut
        breaks.push_back(bottom);
        top = bottom;
    }
    return breaks;
}

Qt::Alignment PrintableTable::headerAlignment(int section) const {
    const QVariant own =
        model() ? model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole) : QVariant();
    return own.isValid() ? Qt::Alignment(own.toInt()) : header()->defaultAlignment();
}

void PrintableTable::drawRuledHeader(QPainter& painter, int width) const {
    QHeaderView* h = header();
    const int height = h->sizeHint().height();
    painter.setFont(pointFont());
    // Sections are taken by logical index while sectionPosition() gives their place on screen, so
    // columns the user has moved print where they are shown.
    for (int section = 0; section < h->count() && model(); ++section) {
        const int x = h->sectionPosition(section);
        const int w = std::min(h->sectionSize(section), width - x);
        // Skips hidden columns, whose size is 0, and those starting beyond the page's right edge;
        // a column crossing the edge was narrowed above.
        if (w <= 0)
            continue;
        const QRect cell(x, 0, w, height);
        painter.drawText(cell.adjusted(2, 0, -2, -2),
                         int(headerAlignment(section) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                         model()->headerData(section, Qt::Horizontal).toString());
        // The rule sits just below the cell, in the two extra units print() adds to the header
        // height. Stopping 4 short leaves a gap between neighbouring columns' rules.
        painter.fillRect(QRect(cell.x(), cell.height(), std::max(0, cell.width() - 4), 1), Qt::black);
    }
}

int PrintableTable::print(QPagedPaintDevice& device) {
    preparePrinting();
    const QSizeF page = PrintableView::calcPaperSize(device.pageLayout());
    const int headerHeight = header()->sizeHint().height() + 2;
    const int body = std::max(1, int(page.height()) - headerHeight);
    // The viewport must hold every row at once, because rendering draws only what lies within the
    // widget, not what could be scrolled to.
    resize(int(page.width()), std::max(contentHeight() + headerHeight, height()));
    std::vector<int> breaks = pageBreaks(body);
    // Closes the last page at the content's end. An empty table gets the single break 0 and so
    // still prints one page with the header.
    breaks.push_back(contentHeight());
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double dots = device.logicalDpiX() / 72.0;
    int top = 0;
    QWidget* rows = viewport();
    for (size_t p = 0; p < breaks.size(); ++p) {
        if (p > 0)
            device.newPage();
        painter.save();
        painter.scale(dots, dots);
        drawRuledHeader(painter, int(page.width()));
        // Takes the slice from the previous break to this one and places it under the header.
        // Pages may differ in height, as each ends at a row's edge.
        rows->render(&painter, QPoint(0, headerHeight), QRegion(0, top, int(page.width()), breaks[p] - top));
        painter.restore();
        top = breaks[p];
    }
    painter.end();
    return int(breaks.size());
}

StepperTextField::StepperTextField(QWidget* parent) : QSpinBox(parent) {
    // Stepping down from 1 goes to the maximum, and up from the maximum goes to 1. The maximum
    // stays at the spin box's default of 99 unless the user of the field sets another.
    setWrapping(true);
    setMinimum(1);
    setValue(1);
}

void StepperTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // An ignored key event travels on to the parent widget, whereas QSpinBox itself would step
        // the value by ten.
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}
