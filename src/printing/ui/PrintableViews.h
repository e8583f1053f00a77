#pragma once

// Widgets printed directly, without the printing engine: a container that widens itself and its children
// to the printable width and is cut into pages; a tree view printed expanded in small fonts under a ruled
// header, a row that a page break would cut moving whole to the next page; and a number field whose arrows
// wrap, used by print-panel accessories.

#include <QSpinBox>
#include <QTreeView>
#include <QWidget>

#include <vector>

class QPageLayout;
class QPagedPaintDevice;

class PrintableView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The printable size in the view's units: the paper less its margins, over the scale.
    static QSizeF calcPaperSize(const QPageLayout& layout, double scale = 1.0);
    // The view's frame joined with its children's, all the way down, each taken as it comes.
    static QRect unionOfSubviewsRect(const QWidget* view);
    // One page wide, as tall as the content; every direct child as wide as the page.
    void prepareForPrinting(const QPageLayout& layout, double scale = 1.0);
    // Prints the view cut into pages under the date; answers the page count (0 when it could not).
    int print(QPagedPaintDevice& device, double scale = 1.0);
    // Today's date, short, as printed at the top of each page.
    static QString pageHeader();
    // The job's title: the title of the window the user is working in.
    static QString printJobTitle();
};

class PrintableTable : public QTreeView {
    Q_OBJECT
public:
    explicit PrintableTable(QWidget* parent = nullptr);
    // Small fonts in the cells, every item expanded.
    void preparePrinting();
    // Where a page whose proposed bottom is `bottom` (in the view's content) ends: at the top of a row that
    // the bottom would cut.
    int adjustPageHeight(int bottom) const;
    // The height of the n-th visible row (0 when there is none).
    int rowHeightOf(int n) const;
    // The page breaks for pages of `pageHeight` content units below the header.
    std::vector<int> pageBreaks(int pageHeight) const;
    // Prints the header and rows; answers the page count.
    int print(QPagedPaintDevice& device);
    // The header text's alignment of a column, as the column's own header has it.
    Qt::Alignment headerAlignment(int section) const;
    // Draws the header with the one-point rule under its text, four points shorter than each cell.
    void drawRuledHeader(QPainter& painter, int width) const;

private:
    int contentHeight() const;
    // Every visible row's top and height in content units, in order.
    std::vector<std::pair<int, int>> rowExtents() const;
};

// A number field whose arrows wrap at the ends; it starts at 1.
class StepperTextField : public QSpinBox {
    Q_OBJECT
public:
    explicit StepperTextField(QWidget* parent = nullptr);

protected:
    // Only the arrows step; the page keys leave the value alone.
    void keyPressEvent(QKeyEvent* event) override;
};
