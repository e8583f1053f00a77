// The company's windows as they open in the main window: each inside the window area (Pay Bills after the
// glue's cascade has moved on, a transaction window whose panes would make it wider than the area, every
// window after Window > Tile), and their texts whole (the centers' buttons and menus, the side panel's
// name).

#include "UserBooks.h"

#include "centers/ui/TransDetailPanel.h"
#include "kit/CompanyWindowArea.h"
#include "support/ModalRun.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

using namespace usertest;

// The part of a widget its window shows: its rectangle clipped by each parent on the way up.
QRect shownPart(const QWidget* w, const QWidget* window) {
    QRect part = w->rect().translated(w->mapTo(window, QPoint(0, 0)));
    for (const QWidget* p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget())
        part &= p->rect().translated(p->mapTo(window, QPoint(0, 0)));
    return part;
}

// The visible buttons, menus and plain labels of a window whose text is cut: by their own width or at
// the side by a parent (a scrolled pane).
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 1)
            continue;
        QString text;
        int room = w->width(), needed = 0;
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            needed = button->sizeHint().width();
        } else if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable()) {
            text = box->currentText();
            QStyleOptionComboBox option;
            option.initFrom(box);
            room = box->style()
                       ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                       .width();
            needed = box->fontMetrics().horizontalAdvance(text);
        } else if (auto* label = qobject_cast<QLabel*>(w);
                   label && label->textFormat() != Qt::RichText && !label->text().contains(u'<')) {
            text = label->text();
            room = label->contentsRect().width();
            const QStringList words = label->wordWrap() ? text.split(u' ') : QStringList{text};
            for (const QString& word : words)
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(word));
            if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                needed = room + 1;
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        // A pane that scrolls down may hide whole rows; a text cut at its side is a fault.
        const QRect whole = w->rect().translated(w->mapTo(window, QPoint(0, 0)));
        const QRect shown = shownPart(w, window);
        if (needed > room ||
            (!shown.isEmpty() && (shown.left() != whole.left() || shown.right() != whole.right())))
            cut << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
    }
    return cut;
}

class WindowsFitTest : public UserBooks {
protected:
    static QRect areaRect() { return CompanyWindowArea::area()->viewport()->rect(); }
    static QString frameText(QWidget* w) {
        const QRect f = CompanyWindowArea::frame(w);
        return QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
            .arg(w->windowTitle())
            .arg(f.x())
            .arg(f.y())
            .arg(f.width())
            .arg(f.height())
            .arg(areaRect().width())
            .arg(areaRect().height());
    }
    static QWidget* front() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void menu(const char* name) {
        QAction* action = main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
            Q_EMIT m->aboutToShow();
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        turn();
    }
    static void closeAll() {
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                CompanyWindowArea::frameOf(w)->close();
        turn();
    }
};

TEST_F(WindowsFitTest, WindowsOpenAndTileInsideTheArea) {
    // Five reports move the glue's cascade on; Pay Bills then opens whole.
    for (const char* report : {"command177", "command240", "command218", "command183", "command172"}) {
        menu(report);
        closeAll();
    }
    menu("command137");
    QWidget* payBills = front();
    ASSERT_TRUE(payBills && payBills->windowTitle() == QStringLiteral("Pay Bills"));
    EXPECT_TRUE(areaRect().contains(CompanyWindowArea::frame(payBills))) << frameText(payBills).toStdString();
    closeAll();

    // An invoice with its list and details beside the form would be wider than the area.
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    const QRect frame = CompanyWindowArea::frame(invoice->widget());
    EXPECT_TRUE(frame.left() >= 0 && frame.right() <= areaRect().right())
        << frameText(invoice->widget()).toStdString();

    // Window > Tile with the invoice, a report and a center.
    menu("command172");
    menu("customerCenter:");
    menu("tileWindows");
    int tiled = 0;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible()) {
            ++tiled;
            EXPECT_TRUE(areaRect().contains(CompanyWindowArea::frame(w))) << frameText(w).toStdString();
        }
    EXPECT_EQ(tiled, 3);
    alerts.shown.clear();
}

TEST_F(WindowsFitTest, TheCentersAndTheSidePanelShowTheirTextsWhole) {
    record(4, receivables, customer, {{income, customer, 0, -356000}});
    for (const char* center : {"customerCenter:", "vendorCenter:"}) {
        SCOPED_TRACE(center);
        menu(center);
        QWidget* window = front();
        ASSERT_TRUE(window);
        EXPECT_TRUE(areaRect().contains(CompanyWindowArea::frame(window))) << frameText(window).toStdString();
        EXPECT_EQ(cutTexts(window).join(QStringLiteral(", ")).toStdString(), "");
        closeAll();
    }
    // The invoice's side panel names its customer whole.
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    typeInto(line(invoice, 603), QStringLiteral("Greenway Dental PC"));
    centers::DetailPanelViewController* panel = invoice->detailPanelViewController();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->valueLabel(QStringLiteral("detailPathName"))->text(),
              QStringLiteral("Greenway Dental PC"));
    EXPECT_EQ(cutTexts(panel).join(QStringLiteral(", ")).toStdString(), "");
    alerts.shown.clear();
}

// Reports > Profit and Loss, Memorize: the small dialog leaves its title room beside a frame's buttons.
TEST_F(WindowsFitTest, ASmallDialogIsWideEnoughForItsTitle) {
    menu("command172");
    QWidget* report = front();
    ASSERT_TRUE(report);
    auto* memorize = report->findChild<QAbstractButton*>(QStringLiteral("memorizeReportButton"));
    ASSERT_TRUE(memorize);
    QString title;
    int width = 0, needed = 0;
    testsupport::whenModalRuns<QDialog>([](QWidget* w) { return qobject_cast<QDialog*>(w); },
                                        [&](QDialog& dialog) {
                                            title = dialog.windowTitle();
                                            width = dialog.width();
                                            QFont bold = dialog.font();
                                            bold.setBold(true);
                                            needed = QFontMetrics(bold).horizontalAdvance(title) + 120;
                                            dialog.reject();
                                        });
    memorize->click();
    turn();
    EXPECT_EQ(title, QStringLiteral("Memorize Report"));
    EXPECT_GE(width, needed);
}

} // namespace
