/*
 * Lays the notes out in a text document of their own and paints it page by page at one device unit
 * per point, so the measures in this code are points. print() asks for a printer in a dialog and,
 * once accepted, hands it to printTo(), which shows a different strip of the one long document on
 * each page and has drawPageBorder() add the heading and number.
 */
#include "entries/ui/ItemNotesView.h"

#include "core/base/AppServices.h"
#include "core/values/DateText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <cmath>

namespace entries {

namespace {

constexpr qreal kMargin = 54;        // points around the page
constexpr qreal kDateFromRight = 72; // the date ends this far before the page's right edge

QString tr(const char* text) {
    return QCoreApplication::translate("ItemNotesView", text);
}

// The title and date at the top, the page number at the bottom, in page points.
void drawPageBorder(QPainter& p, const QSizeF& page, int pageNumber) {
    QFont font = p.font();
    font.setPointSizeF(12);
    p.setFont(font);
    const QFontMetricsF m(font);
    const qreal h = m.height();
    const QString title = tr("Customer Notes");
    p.drawText(QPointF((page.width() - m.horizontalAdvance(title)) / 2, 2 * h), title);
    const QString date = DateToNSString(AppServices::now().toLocalTime().date());
    p.drawText(QPointF(page.width() - kDateFromRight - m.horizontalAdvance(date), 2 * h), date);
    const QString footer = tr("Page %1").arg(pageNumber);
    p.drawText(QPointF((page.width() - m.horizontalAdvance(footer)) / 2, page.height() - 2 * h), footer);
}

} // namespace

ItemNotesView::ItemNotesView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("notes"));
    setTabChangesFocus(true);
}

QString ItemNotesView::printJobTitle() const {
    return tr("Customer Notes for %1").arg(m_item ? m_item->name() : QString());
}

bool ItemNotesView::printTo(QPrinter& printer) const {
    printer.setResolution(72); // one device unit a point
    printer.setPageOrientation(QPageLayout::Portrait);
    // Puts the origin at the paper's corner, so the margins are the ones computed here.
    printer.setFullPage(true);
    printer.setDocName(printJobTitle());
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Point).size();
    QFont font = this->font();
    font.setPointSizeF(12);
    const qreal band = 4 * QFontMetricsF(font).height(); // header and footer rows
    // On a 612 by 792 page with 15-point lines, band is 60 and the body is 504 wide and 792 - 2 *
    // 114 = 564 high.
    const QRectF body(kMargin, kMargin + band, page.width() - 2 * kMargin,
                      page.height() - 2 * (kMargin + band));
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setPlainText(toPlainText());
    doc.setDocumentMargin(0);
    doc.setTextWidth(body.width());
    doc.setPageSize(body.size());
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Empty notes still print one page with its heading.
    const int pages = std::max(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        drawPageBorder(p, page, i + 1);
        p.save();
        // Moves the document up by the pages already done: with a 564-point body, the third page
        // (i = 2) starts at document position 1128.
        p.translate(body.left(), body.top() - i * body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * body.height(), body.width(), body.height());
        p.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }
    return p.end();
}

void ItemNotesView::print() {
    // The lambda shares the printer, which must outlive this function because open() returns at
    // once.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, printer] { printTo(*printer); });
    dialog->open();
}

} // namespace entries
