// The print dialog of the print engine view: the report accessory's fields and check box, the preview of
// a fake report job, Cancel putting the margins back; a picture of the dialog on a virtual display.

#include "PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/ui/PrintPanelUI.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the print dialog built over a PrintEngineView whose report is faked, so what is drawn and
// what is stored can be checked without a real report. The fixture gives the view its work, and
// each test builds its own PrintPanelDialog on that view and acts through the accessory's fields,
// the summary or the tabs. Edits travel from a field to the stored printer record or raise an
// alert that the scripted presenter collects. turn() makes four passes over the event queue, so
// that work queued by one pass can be handled by the next.
void turn() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A two-page report: counts, then writes its page's lines.
struct FakeReport {
    // Goes up once for each call that is not a counting pass, even when there is no painter to
    // draw on.
    int drawn = 0;
    void operator()() {
        // The counting pass reports its two pages and leaves before the painter is looked up, so
        // counting neither draws nor changes drawn.
        if (gPrintMgr->countPagesOnly) {
            gPrintMgr->totalPageRange = 2;
            return;
        }
        ++drawn;
        DrawContext* c = CurrentDrawContext();
        if (!c || !c->painter)
            return;
        QPainter& p = *c->painter;
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
        p.drawText(QPointF(220, 60), QStringLiteral("Acme - Profit & Loss"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        const char* rows[] = {"Sales", "Rent", "Supplies", "Net Income"};
        // Baselines step by 18 from 110, so the last row sits at 110 + 18 * 3 = 164; the amounts
        // run from 100.00 to 400.00.
        for (int i = 0; i < 4; ++i) {
            p.drawText(QPointF(72, 110 + 18 * i), QString::fromLatin1(rows[i]));
            p.drawText(QPointF(420, 110 + 18 * i), QStringLiteral("%1.00").arg(100 * (i + 1)));
        }
        // The printed number is one above mPageNumber, so a value of 0 reads "Page 1".
        p.drawText(QPointF(280, 740), QStringLiteral("Page %1").arg(gPrintMgr->printView->mPageNumber + 1));
    }
};

class PrintPanelUITest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        view = PrintEngineView::create(5);
        ASSERT_TRUE(view);
        // The lambda calls the fixture's own report rather than a copy, which is what lets a test
        // read report.drawn afterwards.
        view->setWork([this] { report(); });
        PrintJobNames names;
        names.windowTitle = QStringLiteral("Profit & Loss");
        view->setNames(names);
    }
    void TearDown() override {
        // The view goes before the base fixture is torn down, while what that fixture set up is
        // still there.
        view.reset();
        PrintEngineTest::TearDown();
    }
    // Reads the margin back from the stored record, not from the dialog: side 0 gives lm, any
    // other value gives tm, and -1 means the record could not be fetched.
    int32_t storedMargin(int side) {
        PR_DISK_INFO_TYPE r;
        if (!gPrintMgr->fetchPrinterFromCFG(4, &r))
            return -1;
        return side == 0 ? r.lm : r.tm;
    }
    FakeReport report;
    std::unique_ptr<PrintEngineView> view;
    ScriptedAlertPresenter alerts;
    // Takes the address of alerts, so it must be declared after it; members are destroyed in
    // reverse order, and the presenter then outlives this scope.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(PrintPanelUITest, TheAccessoryTakesMarginsAndCancelPutsThemBack) {
    PrintPanelDialog panel(*view, nullptr);
    ReportAccessoryWidget* accessory = panel.reportAccessory();
    ASSERT_TRUE(accessory);
    EXPECT_EQ(view->accessory() != nullptr, true);
    // Taken before any edit, as the value that Cancel has to bring back.
    const int32_t top = storedMargin(1);
    const QString leftBefore = accessory->marginField(MarginSide::Left)->text();
    QLineEdit* left = accessory->marginField(MarginSide::Left);
    left->setText(QStringLiteral("2.5"));
    // setText does not emit editingFinished, so the signal is sent by hand to make the accessory
    // read the new text.
    Q_EMIT left->editingFinished();
    // A fatal check, because the next line indexes the first alert.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Left margin value is out of range."));
    // A refused value is replaced by the text the field had before the edit.
    EXPECT_EQ(left->text(), leftBefore);
    QLineEdit* topField = accessory->marginField(MarginSide::Top);
    topField->setText(QStringLiteral("2.5"));
    Q_EMIT topField->editingFinished();
    // The same 2.5 that the left margin refuses is accepted at the top and shown again with two
    // decimals.
    EXPECT_EQ(topField->text(), QStringLiteral("2.50"));
    // The accepted margin is stored at once, before the dialog is closed: 2.5 becomes 90000, which
    // is 36000 to the unit.
    EXPECT_EQ(storedMargin(1), 90000);
    // The stored expanded state opens the panel with its options shown; Cancel.
    SetPrintPreference(QStringLiteral("PMPrintingExpandedStateForPrint"), true);
    bool shownExpanded = false;
    // exec() blocks in its own event loop, so the step that looks at the dialog and rejects it has
    // to be queued beforehand. With the dialog as context object, the timer does nothing if the
    // dialog is gone.
    QTimer::singleShot(50, panel.dialog(), [&panel, &shownExpanded] {
        shownExpanded = panel.expanded();
        panel.dialog()->reject();
    });
    EXPECT_EQ(panel.exec(), PrintDisposition::Cancelled);
    EXPECT_TRUE(shownExpanded);
    EXPECT_EQ(storedMargin(1), top);
}

// The summary tab reads the accessory's settings in their order and follows each accepted change.
TEST_F(PrintPanelUITest, TheSummaryTabListsTheAccessorysSettingsAndFollowsThem) {
    // Set before the panel is built, so that the first summary row starts as Off whatever was
    // stored earlier.
    SetPrintPreference(QStringLiteral("prReportShrinkToFit"), false);
    PrintPanelDialog panel(*view, nullptr);
    PrintSummaryWidget* summary = panel.summary();
    ASSERT_TRUE(summary);
    // Reads the tree afresh on each call and joins both columns as "name: value", so a later call
    // sees the rows as they are after an edit.
    const auto rows = [summary] {
        QStringList out;
        for (int i = 0; i < summary->items()->topLevelItemCount(); ++i)
            out << summary->items()->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                       summary->items()->topLevelItem(i)->text(1);
        return out;
    };
    ReportAccessoryWidget* accessory = panel.reportAccessory();
    ASSERT_TRUE(accessory);
    // Kept for the end of the test, where the left margin row must still show this text after a
    // refused edit.
    const QString m = accessory->marginField(MarginSide::Left)->text();
    EXPECT_EQ(rows(),
              (QStringList{
                  QStringLiteral("Report Shrink to fit: Off"), QStringLiteral("Left Margin: ") + m,
                  QStringLiteral("Top Margin: ") + accessory->marginField(MarginSide::Top)->text(),
                  QStringLiteral("Right Margin: ") + accessory->marginField(MarginSide::Right)->text(),
                  QStringLiteral("Bottom Margin: ") + accessory->marginField(MarginSide::Bottom)->text()}));
    QLineEdit* top = accessory->marginField(MarginSide::Top);
    top->setText(QStringLiteral("2.5"));
    Q_EMIT top->editingFinished();
    // One click turns the box from the Off set above to On.
    accessory->shrinkBox()->click();
    // value() gives an empty string for a missing row, so a short list fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(rows().value(0), QStringLiteral("Report Shrink to fit: On"));
    EXPECT_EQ(rows().value(2), QStringLiteral("Top Margin: 2.50"));
    // A refused margin leaves the summary as it was.
    QLineEdit* left = accessory->marginField(MarginSide::Left);
    left->setText(QStringLiteral("2.5"));
    Q_EMIT left->editingFinished();
    EXPECT_EQ(rows().value(1), QStringLiteral("Left Margin: ") + m);
}

TEST_F(PrintPanelUITest, ScreenshotOfThePrintDialogWithTheReportAccessoryAndThePreview) {
    PrintPanelDialog panel(*view, nullptr);
    QPrintDialog* dialog = panel.dialog();
    dialog->resize(760, 620);
    dialog->show();
    turn();
    // The option tabs show once the dialog is expanded.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Options")))
            b->click();
    // The click may lay out the tabs through queued events, so these are handled before the tabs
    // are searched.
    turn();
    // The dialog can hold more than one tab widget; the wanted one is known by having a tab titled
    // "Report", not by its position.
    QTabWidget* tabs = nullptr;
    for (QTabWidget* t : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabText(i) == QStringLiteral("Report"))
                tabs = t;
    ASSERT_TRUE(tabs);
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // An unset variable and an empty one both fall back to the temporary folder.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    for (int i = 0; i < tabs->count(); ++i) {
        const QString name = tabs->tabText(i);
        if (name != QStringLiteral("Report") && name != QStringLiteral("Preview") &&
            name != QStringLiteral("Summary"))
            continue;
        // The tab must be in front and its events handled before the picture is taken, or the
        // picture would show the previous tab.
        tabs->setCurrentIndex(i);
        turn();
        if (name == QStringLiteral("Preview")) {
            // Asks for a fresh preview, which runs the fake report; a drawn count above zero shows
            // that the pages came from it and not just from a counting pass.
            panel.preview()->updatePreview();
            turn();
            EXPECT_GT(report.drawn, 0);
        }
        dialog->repaint();
        turn();
        // The tab title in lower case ends the file name, so "Preview" gives
        // print_dialog_preview.png.
        EXPECT_TRUE(testsupport::SaveScreenshot(
            dialog, {}, folder + QStringLiteral("/print_dialog_") + name.toLower() + QStringLiteral(".png"),
            true));
    }
    dialog->reject();
}

} // namespace
