// Widgets printed directly: a tall printable view cut into pages of the printable width, a table whose
// page breaks never cut a row, and the wrapping stepper field.

#include "printing/ui/PrintableViews.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Prints widgets straight to PDF and checks the page arithmetic first on the widgets, then on the
// finished files. Both printing tests prepare the widget for printing before they measure it,
// print it through a QPdfWriter, and compare the returned page count with what the pdfinfo tool
// reads. The qpdf tool checks the structure of the same files. The stepper test prints nothing and
// sends keys to the field.
QString pdfInfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// False when qpdf cannot be started, runs past 30 seconds or exits with anything but 0; qpdf's
// warnings also give a nonzero code.
bool pdfSound(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Letter is 612 by 792 points, so margins of 36 on each side leave a printable area of 540 by 720,
// the numbers the tests below build on.
QPageLayout letter() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                       QPageLayout::Point);
}

TEST(PrintableViewsTest, TallContentBecomesPagesOfThePrintableWidth) {
    PrintableView view;
    for (int i = 0; i < 40; ++i) {
        // The labels are children of the view, which deletes them.
        auto* line = new QLabel(QStringLiteral("Line %1").arg(i + 1), &view);
        line->setGeometry(10, i * 50, 100, 40);
    }
    view.prepareForPrinting(letter());
    EXPECT_EQ(view.width(), 540);
    // The last label starts at 39 * 50 = 1950 and is 40 high, so the content ends at 1990.
    EXPECT_EQ(view.height(), 39 * 50 + 40);
    // The labels were laid out 100 wide; preparing the view stretches them to the printable width.
    for (QLabel* l : view.findChildren<QLabel*>())
        EXPECT_EQ(l->width(), 540);
    // At a scale of 2 the printable 540 by 720 holds half as much each way, 270 by 360.
    EXPECT_EQ(PrintableView::calcPaperSize(letter(), 2.0), QSizeF(270, 360));

    // The job is named after the window the user works in.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Customer Contact List"));
    window.show();
    window.activateWindow();
    // Activation is asynchronous, so the test waits for it; printing earlier could miss the window
    // whose title the job takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.pdf"));
    {
        // The writer has a scope of its own because the PDF is finished when it is destroyed, and
        // the tools below need the complete file.
        QPdfWriter writer(path);
        writer.setPageLayout(letter());
        // 1990 / 704 is about 2.8, so a third, partly filled page is needed.
        EXPECT_EQ(view.print(writer), 3); // 1,990 points over pages of 704
    }
    const QString info = pdfInfo(path);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Customer Contact List\\n"))))
        << info.toStdString();
    EXPECT_TRUE(pdfSound(path));
}

TEST(PrintableViewsTest, APageBreakNeverCutsARow) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Amount")});
    for (int i = 0; i < 120; ++i)
        model.appendRow({new QStandardItem(QStringLiteral("Row %1").arg(i)),
                         new QStandardItem(QStringLiteral("%1.00").arg(i))});
    // Just the second column gets an alignment of its own; the first must fall back to the
    // header's default.
    model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    PrintableTable table;
    table.setModel(&model);
    table.preparePrinting();
    // The printed header keeps each column's own alignment.
    EXPECT_EQ(table.headerAlignment(0), table.header()->defaultAlignment());
    EXPECT_EQ(table.headerAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const int row = table.rowHeightOf(0);
    ASSERT_GT(row, 0);
    // A bottom inside row 3 ends the page at its top; one on a row's edge stays.
    EXPECT_EQ(table.adjustPageHeight(3 * row + row / 2), 3 * row);
    EXPECT_EQ(table.adjustPageHeight(4 * row), 4 * row);
    // The extra third of a row makes the plain page bottom fall inside a row, so the breaks have
    // to be moved: with rows of 20 the page is 206, and each break must still be a multiple of 20.
    const int page = 10 * row + row / 3;
    for (int b : table.pageBreaks(page))
        EXPECT_EQ(b % row, 0) << b;

    QTemporaryDir dir;
    const QByteArray shots = qgetenv("TF_SCREENSHOT_DIR");
    // With the variable set, the PDF goes to that folder and remains after the test; otherwise it
    // disappears with the temporary folder.
    const QString path = shots.isEmpty()
                             ? dir.filePath(QStringLiteral("table.pdf"))
                             : QString::fromLocal8Bit(shots) + QStringLiteral("/printable_table.pdf");
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setPageLayout(letter());
        pages = table.print(writer);
    }
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(pdfInfo(path).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    EXPECT_TRUE(pdfSound(path));
}

TEST(PrintableViewsTest, TheStepperStartsAtOneAndItsArrowsWrap) {
    StepperTextField field;
    field.setMaximum(10);
    EXPECT_EQ(field.value(), 1);
    struct Step {
        Qt::Key key;
        int expected;
    };
    // Each step starts from the value the one before left: Down wraps 1 to 10, Up wraps 10 to 1,
    // the next Up gives 2, and the page keys leave 2 unchanged. The order of the steps therefore
    // matters.
    for (const Step s : {Step{Qt::Key_Down, 10}, Step{Qt::Key_Up, 1}, Step{Qt::Key_Up, 2},
                         Step{Qt::Key_PageUp, 2}, Step{Qt::Key_PageDown, 2}}) {
        QTest::keyClick(&field, s.key);
        EXPECT_EQ(field.value(), s.expected) << s.key;
    }
}

} // namespace
