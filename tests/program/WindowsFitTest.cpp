// The company's windows as they open in the main window: each inside the window area (Pay Bills after the
// glue's cascade has moved on, a transaction window whose panes would make it wider than the area, a pane
// opened by its button, every window after Window > Tile, the forms on a 1280x800 screen scrolling to
// their Save buttons), and their texts whole (the centers' buttons and menus, the side panel's name, Pay
// Bills' last column); the printed invoice inside its page.

#include "UserBooks.h"

#include "centers/transwindows/ui/TransDetailPanel.h"
#include "centers/transwindows/ui/TransListRows.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/ui/QtAlertPresenter.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/TEditForms.h"
#include "kit/CompanyWindowArea.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintEngineView.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillForm.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/styles/FormStyle.h"
#include "support/CutTexts.h"
#include "support/MessageBoxes.h"
#include "support/ModalRun.h"
#include "support/PdfPanel.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

using namespace usertest;

using testsupport::cutTexts;
using testsupport::shownPart;

// A line edit's text wider than the room its frame leaves; the text, to name it, when it is.
QString cutLine(const QLineEdit* line) {
    if (!line || !line->isVisible() || line->text().isEmpty())
        return {};
    QStyleOptionFrame option;
    option.initFrom(line);
    option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins margins = line->textMargins();
    // QLineEdit keeps two pixels each side of its contents rectangle free, and a margin beside each of its
    // actions' buttons (a picker's arrow).
    int room = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line).width() -
               margins.left() - margins.right() - 4;
    for (const QToolButton* button : line->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(line))
            room -= button->width() + line->style()->pixelMetric(QStyle::PM_SmallIconSize) / 4;
    return line->fontMetrics().horizontalAdvance(line->text()) > room ? line->text() : QString();
}

// The cells of a list's rows whose text is wider than the cell shows.
QStringList cutCells(const QAbstractItemView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r)
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const QRect cell = view->visualRect(index);
                const QString text = index.data().toString();
                if (cell.isEmpty() || text.isEmpty())
                    continue;
                const QFontMetrics metrics(view->font());
                if (metrics.horizontalAdvance(text) > cell.width() - 2 * margin)
                    cut << QStringLiteral("%1 (%2 of %3x%4)")
                               .arg(text)
                               .arg(metrics.horizontalAdvance(text))
                               .arg(cell.width())
                               .arg(cell.height());
                if (c == 0 && model->hasChildren(index))
                    walk(index);
            }
    };
    walk(QModelIndex());
    return cut;
}

// The window area's rectangle, in which every window shows whole.
QRect areaRect() {
    return CompanyWindowArea::area()->viewport()->rect();
}

// The menu item of the name chosen, once its menus have been opened (which enables it).
void chooseMenuItem(QMainWindow& main, const char* name) {
    QAction* action = main.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_TRUE(action) << name;
    for (QMenu* m : main.menuBar()->findChildren<QMenu*>())
        Q_EMIT m->aboutToShow();
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
    turn();
}

class WindowsFitTest : public UserBooks {
protected:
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
    void menu(const char* name) { chooseMenuItem(main(), name); }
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

// Customers > Customer Center at the window area's least size: the names in the list and the cells of
// the transactions on one line each and whole.
TEST_F(WindowsFitTest, TheCustomerCentersCellsShowTheirTextsWhole) {
    const int16_t birchwood = addName(0, "Birchwood Apartments", "220 Birchwood Lane");
    ASSERT_GT(birchwood, 0);
    record(4, receivables, birchwood, {{income, birchwood, 0, -283400}});
    menu("customerCenter:");
    QWidget* window = front();
    ASSERT_TRUE(window);
    CompanyWindowArea::frameOf(window)->resize(860, 440);
    turn();
    auto* list = window->findChild<QTreeView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(cutCells(list).join(QStringLiteral(", ")).toStdString(), "");
    for (QTableView* table : window->findChildren<QTableView*>()) {
        if (table->isVisible()) {
            EXPECT_EQ(cutCells(table).join(QStringLiteral(", ")).toStdString(), "")
                << table->objectName().toStdString();
        }
    }
    closeAll();
    alerts.shown.clear();
}

// The sales forms' template box names its template whole, the longest standard one ("Standard Service
// Sales Receipt") too.
TEST_F(WindowsFitTest, TheSalesFormsTemplateBoxShowsItsTemplateWhole) {
    const std::pair<int32_t, TransKind> kinds[] = {
        {132, TransKind::Invoice}, {135, TransKind::SalesReceipt}, {169, TransKind::CreditMemo}};
    for (const auto& [command, kind] : kinds) {
        SCOPED_TRACE(command);
        TransWindowController* w = open(command, kind);
        ASSERT_TRUE(w);
        QWidget* box = view(w, 697);
        ASSERT_TRUE(box && box->isVisible());
        QStringList cut = cutTexts(box->parentWidget());
        cut.removeIf([](const QString& text) { return !text.contains(QStringLiteral("Standard")); });
        EXPECT_EQ(cut.join(QStringLiteral(", ")).toStdString(), "");
        closeAll();
        alerts.shown.clear();
    }
}

// Customers > Create Estimates in a company charging sales tax: the footer names the tax item whole.
TEST_F(WindowsFitTest, TheEstimatesFooterShowsItsTaxItemWhole) {
    Item tax;
    tax.name = QStringLiteral("State Tax");
    tax.type = kItemTypeSalesTax;
    tax.salesPrice = RecordAmounts::make(QntyCreate(kBalPositive, 4, 0, true));
    const int16_t taxItem = write(gpItemList(), 0, tax);
    ASSERT_GT(taxItem, 0);
    Prefs& prefs = *PrefGetPref();
    prefs.setIsEstimatingActive(true);
    prefs.setSalesTaxEnabled(true);
    prefs.setDefaultTaxItem(taxItem);
    menu("command804");
    TransWindowController* estimate = TransWindowController::windowOfKind(doc, TransKind::Estimate);
    ASSERT_TRUE(estimate && estimate->formWin());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(estimate->widget()));
    PeloraTable* grid = table(estimate, 420);
    ASSERT_TRUE(grid && grid->hFooterForm);
    FormObj* item = FormMgrGetObj(grid->hFooterForm.get(), 3);
    QLineEdit* field = item ? lineOf(item->viewer()) : nullptr;
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("State Tax"));
    EXPECT_EQ(cutLine(field).toStdString(), "");
    closeAll();
    alerts.shown.clear();
}

// Enter Bills opens with its list closed in a main window too narrow for the form and both panes. Its List
// and Details buttons open a pane each; the window stays inside the area with its panes and its form whole
// (the form not scrolled sideways), also from the area's right edge.
TEST_F(WindowsFitTest, APaneOpenedByItsButtonLeavesTheWindowInsideTheArea) {
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    QWidget* frame = CompanyWindowArea::frameOf(bill->widget());
    const auto press = [&](const char* action) {
        QSignalSpy settled(bill, &TransWindowController::panesSettled);
        QAction* toggle = bill->toolbarAction(QString::fromLatin1(action));
        ASSERT_TRUE(toggle);
        QTest::mouseClick(bill->toolbar()->widgetForAction(toggle), Qt::LeftButton);
        ASSERT_TRUE(settled.wait(5000)) << action;
        turn();
    };
    const auto whole = [&](QWidget* w) {
        return !w->isVisible() ||
               shownPart(w, &main()) == w->rect().translated(w->mapTo(&main(), QPoint(0, 0)));
    };
    const auto fits = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(areaRect().contains(CompanyWindowArea::frame(bill->widget())))
            << frameText(bill->widget()).toStdString();
        EXPECT_TRUE(whole(bill->listView()->parentWidget()));
        EXPECT_TRUE(whole(bill->detailContainer()));
        EXPECT_TRUE(whole(bill->formScroll()));
        EXPECT_EQ(bill->formScroll()->horizontalScrollBar()->maximum(), 0);
    };
    ASSERT_FALSE(bill->listPaneOpen());
    press("toggleListView");
    EXPECT_TRUE(bill->listPaneOpen());
    fits("List");
    press("toggleDetailView");
    EXPECT_TRUE(bill->detailPaneOpen());
    fits("Details");
    // Details closed, the window moved to the area's right edge, and Details opened again.
    press("toggleDetailView");
    frame->move(areaRect().width() - frame->width(), frame->y());
    press("toggleDetailView");
    EXPECT_TRUE(bill->detailPaneOpen());
    fits("Details at the right edge");
    closeAll();
}

// Vendors > Pay Bills: the grid's columns end left of its scroll bar, the last one whole.
TEST_F(WindowsFitTest, PayBillsColumnsFitBesideTheGridsScrollBar) {
    menu("command137");
    FormWinType* form = PayBillFindWindow();
    ASSERT_TRUE(form);
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(form, kPayBillGridObj));
    PeloraTable* grid = object ? object->peloraTable() : nullptr;
    ASSERT_TRUE(grid && grid->hVScroll);
    double right = grid->bodyRect.left();
    QString last;
    for (const PeloraTableField& column : grid->fields())
        if (column.colVisible()) {
            right += std::trunc(column.width);
            last = column.identifier;
        }
    EXPECT_LE(right, grid->hVScroll->frame().left()) << "last column " << last.toStdString();
    closeAll();
}

// The form's fields that its window does not show whole at the size it opened at (covered by a scroll bar,
// past the scroll area's edge), and a scroll bar the form needs; empty when the form fits.
QString formNotWhole(TransWindowController* w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    turn();
    QStringList out;
    QScrollArea* scroll = w->formScroll();
    if (scroll->horizontalScrollBar()->isVisible())
        out << QStringLiteral("a horizontal scroll bar");
    if (scroll->verticalScrollBar()->isVisible())
        out << QStringLiteral("a vertical scroll bar");
    QWidget* window = w->widget();
    for (QWidget* field : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!field->isVisibleTo(window) || field->width() <= 1)
            continue;
        const QRect whole = field->rect().translated(field->mapTo(window, QPoint(0, 0)));
        if (shownPart(field, window) != whole) {
            const auto* button = qobject_cast<QAbstractButton*>(field);
            out << (button ? button->text() : field->objectName()) + QStringLiteral(" (%1,%2 %3x%4)")
                                                                         .arg(whole.x())
                                                                         .arg(whole.y())
                                                                         .arg(whole.width())
                                                                         .arg(whole.height());
        }
    }
    return out.join(QStringLiteral(", "));
}

// An invoice paid by Customers > Receive Payments, opened again: "PAID" shows under the form, and every
// field of the form (the bottom row's Print, To be printed, Previous, History and Save too) stays inside
// the window at the size it opens at, with no scroll bar.
TEST_F(WindowsFitTest, APaidInvoiceShowsEveryFieldWholeAtItsOpeningSize) {
    // Room for the whole form.
    showMain(1500, 1000);
    ASSERT_GT(addService(), 0);
    record(4, receivables, customer, {{income, customer, 0, -35600}});
    TransWindowController* payment = open(133, TransKind::Payment);
    ASSERT_TRUE(payment);
    typeInto(line(payment, 5603), QStringLiteral("Greenway"));
    typeInto(line(payment, 5604), QStringLiteral("356.00"));
    clickButton(payment, kOKButtonID);
    alerts.shown.clear();
    closeAll();
    const uint32_t invoiceRec =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                              "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 4 AND t.ZPAID = 1;"))
            .toUInt();
    ASSERT_GT(invoiceRec, 0u) << "the invoice is paid";

    // A new invoice, then Previous to the paid one in the same window; and the paid one opened afresh.
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    EXPECT_EQ(formNotWhole(invoice).toStdString(), "") << "a new invoice";
    clickButton(invoice, 55);
    turn();
    ASSERT_TRUE(invoice->stampView()->isVisible());
    EXPECT_EQ(invoice->stampView()->text(), QStringLiteral("PAID"));
    EXPECT_EQ(formNotWhole(invoice).toStdString(), "") << "the paid invoice after Previous";
    if (const QString pictures = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QDir().mkpath(pictures);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(&main(), {}, pictures + QStringLiteral("/paid_invoice.png"), true));
    }
    closeAll();
    EditTrans(invoiceRec, 0, 4, nullptr, 0, 0, nullptr);
    turn();
    invoice = TransWindowController::windowOfKind(doc, TransKind::Invoice);
    ASSERT_TRUE(invoice && invoice->formWin());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(invoice->widget()));
    turn();
    ASSERT_TRUE(invoice->stampView()->isVisible());
    EXPECT_EQ(formNotWhole(invoice).toStdString(), "") << "the paid invoice opened";
    closeAll();
    alerts.shown.clear();
}

// Bills paid by Vendors > Pay Bills, by check and by card, each payment opened: the bills grid shows its
// last column ("Amt. Paid") whole, clear of the form's buttons, and the form's fields lie inside the window.
TEST_F(WindowsFitTest, ABillPaymentShowsItsBillsGridWholeBesideTheButtons) {
    showMain(1500, 1000);
    ASSERT_GT(addAccount("Visa", 6), 0);
    const struct {
        int16_t payBy, view;
        TransKind kind;
        const char* picture;
    } payments[] = {{kPayBillByCheckObj, 14, TransKind::Check, "bill_payment.png"},
                    {kPayBillByCardObj, 15, TransKind::CreditCard, "bill_payment_card.png"}};
    for (const auto& p : payments) {
        SCOPED_TRACE(p.view);
        record(9, payables, vendor, {{expense, vendor, 0, 12500}});
        menu("command137");
        FormWinType* pay = PayBillFindWindow();
        ASSERT_TRUE(pay);
        ASSERT_TRUE(PayBillCurrent() && PayBillCurrent()->rows.size() == 1u);
        for (const int16_t id : {p.payBy, kPayBillSelectAllObj, kOKButtonID}) {
            FormObj* object = FormWinGetObj(pay, id);
            auto* button = object ? qobject_cast<QAbstractButton*>(object->viewer()) : nullptr;
            ASSERT_TRUE(button) << id;
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
            turn();
        }
        alerts.shown.clear();
        closeAll();
        const uint32_t paymentRec =
            sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                                  "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = %1;")
                       .arg(p.view))
                .toUInt();
        ASSERT_GT(paymentRec, 0u) << "the bill is paid";
        EditTrans(paymentRec, 0, p.view, nullptr, 0, 0, nullptr);
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, p.kind);
        ASSERT_TRUE(w && w->formWin());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        turn();
        auto* object = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), 342));
        PeloraTable* grid = object ? object->peloraTable() : nullptr;
        ASSERT_TRUE(grid && object->viewer());
        auto* gridView = qobject_cast<QWidget*>(object->viewer());
        ASSERT_TRUE(gridView && gridView->isVisible());
        double right = grid->bodyRect.left();
        QString last;
        for (const PeloraTableField& column : grid->fields())
            if (column.colVisible()) {
                right += std::trunc(column.width);
                last = column.identifier;
            }
        EXPECT_EQ(last, QStringLiteral("Amt. Paid"));
        const double room = grid->hVScroll ? grid->hVScroll->frame().left() : grid->bodyRect.right();
        EXPECT_LE(right, room) << "the last column ends past the grid";
        // The grid's right edge, in the form, stays left of every button beside it.
        const QRect gridArea = gridView->geometry();
        for (QAbstractButton* b :
             gridView->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisible()) {
                EXPECT_FALSE(gridArea.intersects(b->geometry())) << b->text().toStdString();
            }
        EXPECT_EQ(formNotWhole(w).toStdString(), "");
        if (const QString pictures = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !pictures.isEmpty()) {
            QDir().mkpath(pictures);
            EXPECT_TRUE(
                testsupport::SaveScreenshot(&main(), {}, pictures + QLatin1Char('/') + p.picture, true));
        }
        closeAll();
        alerts.shown.clear();
    }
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

// Every message the alert presenter shows has its buttons whole inside its box, whatever their texts and
// number, with a title or under the program's name, over a window or on its own.
TEST_F(WindowsFitTest, EveryMessageShowsItsButtonsWholeInsideItsBox) {
    QtAlertPresenter boxes;
    testsupport::ShownMessages messages{&cutTexts};
    struct Case {
        const char* title;
        const char* message;
        const char* explanation;
        QStringList buttons;
    };
    const Case cases[] = {
        {"", "Name Not Found", "Zephyr Supplies is not in the Name list.", {"Quick Add", "Cancel", "Set Up"}},
        {"", "Save changes", "Do you want to record this new transaction?", {"Save", "Don't Save", "Cancel"}},
        {"", "Import complete", "3 transactions were imported.", {"OK", "Accept Matched"}},
        {"", "Delete?", "", {"OK", "Cancel"}},
        {"Sample File", "You are working in a sample company file.", "", {"OK"}},
        {"", "Move them?", "", {"Accept Every Matched Transaction", "Keep Them in the List", "Cancel"}},
    };
    for (const bool overWindow : {false, true})
        for (const Case& c : cases) {
            AlertRequest request;
            request.windowTitle = QString::fromLatin1(c.title);
            request.message = QString::fromLatin1(c.message);
            request.informativeText = QString::fromLatin1(c.explanation);
            request.hasInformativeText = !request.informativeText.isEmpty();
            request.buttons = c.buttons;
            request.sheetParent = overWindow ? &main() : nullptr;
            messages.answer(c.buttons.back());
            EXPECT_EQ(boxes.present(request).button, int(c.buttons.size())) << c.message;
        }
    EXPECT_EQ(messages.seen.size(), 2 * std::size(cases));
}

// The messages the forms bring up show their buttons whole: a new vendor's name on a bill, a new
// customer:job on a check's line, a new customer's name and its new job type on an invoice, the question
// when a changed form is closed.
TEST_F(WindowsFitTest, TheFormsMessagesShowTheirButtonsWhole) {
    QtAlertPresenter boxes;
    ScopedAlertPresenter shown{&boxes};
    testsupport::ShownMessages messages{&cutTexts};
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    messages.answer(QStringLiteral("Quick Add"));
    typeInto(line(bill, PurchObj::kPayee), QStringLiteral("Zephyr Supplies"));
    messages.answer(QStringLiteral("Don't Save"));
    closeBox(bill);

    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    messages.answer(QStringLiteral("Quick Add"));
    typeCell(table(check, PurchObj::kExpenseTable), 0, 3, QStringLiteral("Harbor Marina"));
    messages.answer(QStringLiteral("Don't Save"));
    closeBox(check);

    // Set Up opens the new customer's window; its job type is one the list does not have yet.
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    bool customerWindow = false;
    messages.answer(QStringLiteral("Set Up"), [&] {
        testsupport::whenModalRuns<entries::NameEditWindow>(
            [](QWidget* w) { return dynamic_cast<entries::NameEditWindow*>(w); },
            [&](entries::NameEditWindow& window) {
                customerWindow = true;
                EXPECT_TRUE(window.selectTab(QStringLiteral("Job Info")));
                auto* jobType = window.findChild<QLineEdit*>(QStringLiteral("jobType"));
                ASSERT_TRUE(jobType);
                messages.answer(QStringLiteral("Cancel"));
                typeInto(jobType, QStringLiteral("Marina"));
                auto* cancel = window.findChild<QAbstractButton*>(QStringLiteral("cancel"));
                ASSERT_TRUE(cancel);
                cancel->click();
            });
    });
    typeInto(line(invoice, 603), QStringLiteral("Birchwood Apartments"));
    turn();
    EXPECT_TRUE(customerWindow);
    messages.answer(QStringLiteral("Don't Save"));
    closeBox(invoice);
    turn();
    EXPECT_EQ(messages.seen.join(u'|').toStdString(),
              "Vendor Not Found: Quick Add/Cancel/Set Up|Save changes: Save/Don't Save/Cancel|"
              "Customer Not Found: Quick Add/Cancel/Set Up|Save changes: Save/Don't Save/Cancel|"
              "Customer Not Found: Quick Add/Cancel/Set Up|Job Type Not Found: Quick Add/Cancel/Set Up|"
              "Save changes: Save/Don't Save/Cancel");
    alerts.shown.clear();
}

// The program's main window at the size it takes on the run's screen (1280x800 under the virtual display
// and in the small-screen entry), not the fixtures' larger one.
class WindowsFitSmallScreenTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        // Write Checks asks for a bank account first.
        ASSERT_GT(addAccount("Checking", 0), 0);
        main().show();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    void menu(const char* name) { chooseMenuItem(main(), name); }
    // On a virtual display, a picture of the main window.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        main().repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {}, dir + QLatin1Char('/') + name, true))
            << name.toStdString();
    }
};

// Each form's lower controls can be reached: the Save button scrolled into view shows whole in the main
// window, and the window lies inside the area.
TEST_F(WindowsFitSmallScreenTest, TheFormsOpenInsideTheAreaWithTheirSaveButtonsInReach) {
    const struct {
        const char* command;
        TransKind kind;
        const char* picture;
    } forms[] = {{"command132", TransKind::Invoice, "small_screen_invoice.png"},
                 {"command136", TransKind::Bill, "small_screen_bill.png"},
                 {"command138", TransKind::Check, "small_screen_check.png"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.command);
        menu(f.command);
        TransWindowController* window =
            TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), f.kind);
        ASSERT_TRUE(window && window->formWin());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget()));
        turn();
        const QRect frame = CompanyWindowArea::frame(window->widget());
        EXPECT_TRUE(areaRect().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
            << areaRect().width() << "x" << areaRect().height();
        FormObj* save = FormWinGetObj(window->formWin(), 54);
        auto* button = save ? qobject_cast<QAbstractButton*>(save->viewer()) : nullptr;
        ASSERT_TRUE(button && button->isVisibleTo(window->widget()));
        for (QWidget* p = button->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p))
                scroll->ensureWidgetVisible(button);
        turn();
        const QRect whole = button->rect().translated(button->mapTo(&main(), QPoint(0, 0)));
        const QRect shown = shownPart(button, &main());
        EXPECT_EQ(shown, whole) << "Save at " << whole.y() << ".." << whole.bottom() << ", shown "
                                << shown.y() << ".." << shown.bottom();
        shoot(QString::fromLatin1(f.picture));
        // Edit > New from there: the cursor goes to the form's first field, which scrolls into view.
        menu("command116");
        QWidget* cursor = QApplication::focusWidget();
        ASSERT_TRUE(cursor && window->formScroll()->widget()->isAncestorOf(cursor));
        EXPECT_EQ(shownPart(cursor, &main()),
                  cursor->rect().translated(cursor->mapTo(&main(), QPoint(0, 0))));
        CompanyWindowArea::frameOf(window->widget())->close();
        turn();
    }
    failShown();
}

// With the custom form style an invoice on no template prints the style's own layout (File > Print into a
// PDF): every word inside the page's printable margins, and the total under the grid's bottom line, clear
// of it.
TEST_F(WindowsFitTest, ThePrintedInvoiceKeepsItsWordsInsideThePageAndItsTotalUnderTheGrid) {
    ASSERT_GT(addService(), 0);
    PrefGetPref()->setInvType(3);
    InvoiceStyle style;
    style.m_GetDefaults();
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    typeInto(line(invoice, 603), QStringLiteral("Greenway Dental PC"));
    PeloraTable* grid = table(invoice, kInvoiceGridID);
    ASSERT_TRUE(grid);
    typeCell(grid, 0, GetFieldIndex(grid, InvoiceColumn::kItem), QStringLiteral("Consulting"));
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form(invoice)));
    ASSERT_TRUE(edit && edit->newT);
    edit->newT->template_ = 0;
    const QTemporaryDir folder;
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("invoice.pdf"));
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    menu("printTF:");
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    alerts.shown.clear();

    // The page at one pixel a point: the grid's bottom line is the lowest row dark across most of it.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                  QStringLiteral("-singlefile"), panel.path, folder.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    ASSERT_EQ(page.size(), QSize(612, 792));
    int gridBottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        if (dark > page.width() / 2)
            gridBottom = y;
    }
    ASSERT_GT(gridBottom, 400);
    if (const QString pictures = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QDir().mkpath(pictures);
        QFile::remove(pictures + QStringLiteral("/printed_invoice.png"));
        QFile::copy(folder.filePath(QStringLiteral("page.png")),
                    pictures + QStringLiteral("/printed_invoice.png"));
    }

    // The words' boxes, in points from the page's top left corner.
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(words.waitForFinished(30000));
    const QString boxes = QString::fromUtf8(words.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QRectF printable = PageFormat().layout.paintRectPoints();
    QStringList outside, seen;
    double totalTop = -1;
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        seen << m.captured(5);
        if (!printable.contains(box))
            outside << m.captured(5);
        if (m.captured(5) == QStringLiteral("Total"))
            totalTop = box.top();
    }
    for (const char* shown : {"Invoice", "#", "Amount", "Consulting", "Total", "150.00"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(shown))) << shown;
    EXPECT_EQ(outside.join(u' ').toStdString(), "");
    EXPECT_GT(totalTop, gridBottom + 1) << "the total prints over the grid's bottom line";
    closeAll();
    alerts.shown.clear();
}

} // namespace
