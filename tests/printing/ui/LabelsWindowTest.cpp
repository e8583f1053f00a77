// Mailing labels as the user prints them: File > Print Forms > Mailing Labels... from the program's
// start-up, the ZIP filter typed, OK with a label job standing in for the engine's that records the
// record it was given; the label accessory's stock, choices and first row; and Labels in the forms window.

#include "../../support/ProgramCompany.h"

#include "app/document/FeatureLocks.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "printing/checks/MailingLabels.h"
#include "printing/engine/PrintMgr.h"
#include "printing/ui/LabelsWindow.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "printing/ui/PrintableViews.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include "printing/ui/PrintPanelUI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using programtest::turn;

// Writes the whole job to a PDF inside run() and reports it as spooled, so the label dialog sees a
// finished print without a printer or a system dialog.
class SpoolingPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        return view.writePdf(path) ? PrintDisposition::Spooled : PrintDisposition::Failed;
    }
    QString path;
    int runs = 0;
};

TEST(LabelTextTest, TheZipPrefixKeepsThirteenBytesAndWholeCharacters) {
    // Fourteen characters go in and the last digit is dropped, which leaves thirteen.
    EXPECT_EQ(CutZipText(QStringLiteral("12345-67890123")), QStringLiteral("12345-6789012"));
    // The accented letter takes two bytes in UTF-8, making 14 in all. Cutting at 13 would split
    // it, so it goes as a whole and twelve bytes remain.
    EXPECT_EQ(CutZipText(QStringLiteral("123456789012\u00e9")), QStringLiteral("123456789012"));
    EXPECT_EQ(CutZipText(QStringLiteral("SW1A 1AA")), QStringLiteral("SW1A 1AA"));
}

class LabelsWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        panel.path = dir.filePath(QStringLiteral("labels.pdf"));
        SetPrintPanel(&panel);
        labelJob() = [this](LabelEdit& e) {
            // The job runs for counting pages as well as for drawing; only the settings of the
            // drawing pass are kept.
            if (!gPrintMgr->countPagesOnly)
                given = e;
        };
    }
    void TearDown() override {
        labelJob() = nullptr;
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    int16_t addName(const char* name) {
        Name n(0);
        n.name = QString::fromLatin1(name);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    SpoolingPanel panel;
    // Keeps its default values until a drawing pass has run.
    LabelEdit given;
};

TEST_F(LabelsWindowTest, TheMenuCommandPrintsTheChosenLabelsWithTheZipPrefix) {
    addName("Harbour Cafe");
    EXPECT_EQ(MainMenuTitleForTag(225), QStringLiteral("Mailing Labels\u2026"));
    ASSERT_TRUE(DoMenuCommand(225, nullptr));
    turn();
    PrintLabelsWindowController* d = PrintLabelsWindowController::openWindow();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Mailing Labels to Print"));
    EXPECT_FALSE(d->zipField()->isEnabled());
    EXPECT_FALSE(d->namesSelectButton()->isEnabled());
    // A check box answers clicks only on its box and text, and the widget can be wider than both,
    // so the click goes to the left edge at half height.
    QTest::mouseClick(d->zipCheckBox(), Qt::LeftButton, {}, QPoint(4, d->zipCheckBox()->height() / 2));
    EXPECT_TRUE(d->zipField()->isEnabled());
    // Types one character more than the filter keeps; the record checked below must hold the cut
    // text.
    QTest::keyClicks(d->zipField(), QStringLiteral("12345-67890123"));
    // Changed while the dialog is already open, yet given.shipTo must come out set, so the setting
    // cannot be read just once at opening.
    SetLabelPreference(QStringLiteral("prLabelShipTo"), 1);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(panel.runs, 1);
    EXPECT_TRUE(given.withZip);
    EXPECT_EQ(given.zip, QStringLiteral("12345-6789012"));
    EXPECT_TRUE(given.shipTo);
    EXPECT_FALSE(PrintLabelsWindowController::openWindow()) << "a spooled print closes the dialog";
    failShown();
}

// The print panel of Forms > Mailing Labels carries the label accessory's summary: its eleven items in
// their order, each with its value.
TEST_F(LabelsWindowTest, ThePanelSummarisesTheLabelSettings) {
    addName("Harbour Cafe");
    // Builds the real panel dialog around the view, copies its summary as "title=value" and
    // rejects it without showing it, so the print ends as cancelled.
    struct SummaryPanel : PrintPanel {
        PrintDisposition run(PrintEngineView& view, QObject*) override {
            PrintPanelDialog dialog(view, nullptr);
            if (PrintSummaryWidget* summary = dialog.summary()) {
                summary->refresh();
                for (int i = 0; i < summary->items()->topLevelItemCount(); ++i)
                    items << summary->items()->topLevelItem(i)->text(0) + QLatin1Char('=') +
                                 summary->items()->topLevelItem(i)->text(1);
            }
            dialog.dialog()->reject();
            return PrintDisposition::Cancelled;
        }
        QStringList items;
    } summary;
    // Takes the place of the fixture's panel for this print. It is a local, so the fixture's own
    // is put back as soon as the clicks are done.
    SetPrintPanel(&summary);
    SetLabelPreference(QStringLiteral("prLabelShipTo"), 1);
    ASSERT_TRUE(DoMenuCommand(225, nullptr));
    turn();
    PrintLabelsWindowController* d = PrintLabelsWindowController::openWindow();
    ASSERT_TRUE(d);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    turn();
    SetPrintPanel(&panel);
    QStringList titles;
    // Keeps what stands before the first equals sign, so the titles and their order are compared
    // apart from the values.
    for (const QString& item : summary.items)
        titles << item.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(titles, (QStringList{"Print direction", "Starting row #", "Starting column #", "Label format",
                                   "Sort by", "Ship to", "Inactive names", "Include jobs", "Print alignment",
                                   "Horizontal alignment", "Vertical alignment"}));
    EXPECT_TRUE(summary.items.contains(QStringLiteral("Ship to=On")))
        << summary.items.join(u'|').toStdString();
    EXPECT_TRUE(summary.items.contains(QStringLiteral("Starting row #=1")))
        << summary.items.join(u'|').toStdString();
    // A cancelled print may leave the label dialog open, so it is closed only if it is still
    // there.
    if (PrintLabelsWindowController::openWindow())
        PrintLabelsWindowController::openWindow()->close();
    turn();
}

TEST_F(LabelsWindowTest, TheAccessoryKeepsTheStockAndPutsChoicesBackOnCancel) {
    {
        // This model is gone before the next one is made, so whatever the second one shows must
        // have come from storage.
        LabelAccessoryModel model;
        model.setLabelFormat(5);
        // One choice in the list sets two numbers in the print info: index 5 gives 7 and 5163.
        EXPECT_EQ(model.printInfo().printerInfo.subSubDoc, 7);
        EXPECT_EQ(model.printInfo().printerInfo.subDoc, 5163);
        // Row and column are set away from 1 to show that, unlike the stock, they are not carried
        // over: the next model starts at 1 and 1.
        model.setRowNum(3);
        model.setColNum(2);
    }
    LabelEdit edit;
    // Tied to an edit record, the model passes each choice on to it at once, as the checks on edit
    // show.
    LabelAccessoryModel model(&edit);
    EXPECT_EQ(model.labelFormat(), 5) << "the stored stock comes back";
    EXPECT_EQ(model.rowNum(), 1);
    EXPECT_EQ(model.colNum(), 1);
    LabelAccessoryWidget widget(model);
    EXPECT_EQ(widget.labelFormatPopup()->currentIndex(), 5);
    EXPECT_EQ(widget.startRow()->value(), 1);
    // The picture is made only on request through the environment; the checks do not depend on it.
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        QDir().mkpath(folder);
        widget.resize(420, 320);
        widget.show();
        turn();
        EXPECT_TRUE(
            testsupport::SaveScreenshot(&widget, {}, folder + QStringLiteral("/label_accessory.png"), true));
    }
    widget.sortByPopUp()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which a combo box sends only for a
    // user's choice, so it is sent by hand.
    Q_EMIT widget.sortByPopUp()->activated(1);
    widget.shipTo()->setChecked(true);
    EXPECT_EQ(edit.sortByZip, 1);
    EXPECT_TRUE(edit.shipTo);
    // Must put back both the model's own values and the edit record it has already written to.
    model.restorePrintOptions();
    EXPECT_EQ(model.labelSortBy(), 0);
    EXPECT_FALSE(model.labelShipTo());
    EXPECT_FALSE(edit.shipTo);
}

TEST_F(LabelsWindowTest, LabelsOfTheChosenFormsGetEachNameOnce) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t mill = addName("Old Mill");
    ASSERT_GT(addAccount("Accounts Receivable", 1), 0);
    const int16_t income = addAccount("Design Income", 10);
    // Three invoices for two names: the cafe is on the first and the third, and must still give
    // one label.
    for (int16_t name : {cafe, mill, cafe}) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = 4;
        e->oldView = 4;
        TransType& t = *e->newT;
        t.date = DateType(10, 4, 124);
        // The count leaves out the source entry, so with a count of 1 both entry 0 and entry 1 can
        // be filled.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = GetNewSourceAccnt(*connection, 4);
        // The last argument is the sign: both entries carry 10.00 with opposite signs, so the
        // transaction balances.
        t.targs[0].amount = DollarType(10, 0, true);
        t.targs[0].name = name;
        // The queue mark goes on the source entry, and it is what puts the invoice in the forms
        // window.
        t.targs[0].toPrint = true;
        t.targs[1].accnt = income;
        t.targs[1].amount = DollarType(10, 0, false);
        t.targs[1].name = name;
        t.numAccntTargs = 1;
        e->changed = true;
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    ASSERT_TRUE(DoMenuCommand(159, nullptr));
    turn();
    PrintMultipleFormTypesWindow* w = PrintMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kindPopup()->currentText(), QStringLiteral("Invoices"));
    ASSERT_EQ(w->table()->rowCount(), 3);
    ASSERT_TRUE(w->labelButton()->isEnabled());
    QTest::mouseClick(w->labelButton(), Qt::LeftButton);
    turn();
    PrintLabelsWindowController* d = PrintLabelsWindowController::openWindow();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Mailing Labels to Print"));
    // Opened from the forms, the dialog comes up on the entry for picked names with its Select
    // button on; opened from the menu, that button starts disabled.
    EXPECT_EQ(d->namesPopUp()->currentIndex(), 5);
    EXPECT_TRUE(d->namesSelectButton()->isEnabled());
    EXPECT_EQ(LabelPreference(QStringLiteral("prLabelJobs")), 1);
    ASSERT_EQ(d->labelEdit().names.items.size(), 2u);
    EXPECT_EQ(d->labelEdit().names.items[0].item, cafe);
    EXPECT_EQ(d->labelEdit().names.items[1].item, mill);
    d->close();
    w->close();
    turn();
}

} // namespace
