// Formwright with the real main program: a company opened through Tallyfold's own start-up, its designer
// server starting the built Formwright (copied beside this test) or, for the window tests, Formwright's
// start-up run in this process over the same link.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "FormwrightTestSupport.h"

#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "designer/PrintedField.h"
#include "designer/Table.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/FieldsPalette.h"
#include "designer/ui/FormattingPalette.h"
#include "designer/ui/ImageCrop.h"
#include "designer/ui/TemplateBrowser.h"
#include "designer/ui/TemplateDialogs.h"
#include "designer/ui/TemplateWindows.h"
#include "forms/FormWin.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordIO.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesTemplates.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace designer;

class FormwrightCompanyTest : public programtest::ProgramCompany {
protected:
    TFFormwrightServer& server() { return *TFCompanyFileDoc::currentCompanyDoc()->formwrightServer(); }
    // A Formwright this process started that still runs.
    static bool childFormwrightRuns() {
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QString line = QString::fromLatin1(stat.readAll());
            const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
            const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
            if (line.contains(QLatin1String("(Formwright)")) && rest.size() > 1 &&
                rest[0] != QLatin1String("Z") && rest[1].toLongLong() == QCoreApplication::applicationPid())
                return true;
        }
        return false;
    }
    QString sql(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), companyFile(), query});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    // An estimate template whose table prints the field the estimate repair swaps.
    static QByteArray estimateNeedingRepair() {
        SKTDrawDocument estimate(kEstimate);
        estimate.fieldWithNumber(66)->setPrint(true);
        return estimate.documentDataForSaving();
    }
    // Formwright's start-up in this process, linked to the company's server through the relay it started.
    std::unique_ptr<FormwrightProgram> linkInProcess() {
        const QString relay = dir.filePath(QStringLiteral("relay.txt"));
        qputenv("TF_RELAY_FILE", relay.toUtf8());
        server().setDesignerProgram(QStringLiteral("formwright-token-relay"));
        server().openFormwrightAndBringToFront();
        QStringList lines;
        formwrighttest::waitFor([&] {
            QFile f(relay);
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines.size() == 2;
        });
        if (lines.size() != 2)
            return nullptr;
        auto program = std::make_unique<FormwrightProgram>();
        program->start(lines[0], QByteArray::fromHex(lines[1].toLatin1()));
        formwrighttest::waitFor([&] { return server().remoteServerConnected(); });
        programtest::turn();
        return program;
    }
    // A real Formwright started on a machine busy with the rest of the suite (under the sanitizers too) may
    // take longer than the main side's ten seconds to report its launch: these tests give it a minute, and
    // their waits end as soon as it reports.
    static constexpr int kLaunchMs = 60000;
    void SetUp() override {
        savedCallTimeout = TFFormwrightServer::callTimeoutMs();
        TFFormwrightServer::callTimeoutMs() = kLaunchMs;
        programtest::ProgramCompany::SetUp();
        SKTDrawAppDelegate::tallyfoldIsRunningCheck() = [] { return true; };
        FormwrightProgram::exitProcess() = [](int) {};
    }
    void TearDown() override {
        SKTDrawAppDelegate::tallyfoldIsRunningCheck() = nullptr;
        programtest::ProgramCompany::TearDown();
        qunsetenv("TF_RELAY_FILE");
        TFFormwrightServer::callTimeoutMs() = savedCallTimeout;
    }
    int savedCallTimeout = 0;
};

TEST_F(FormwrightCompanyTest, TheBuiltDesignerRepairsUserEstimatesWhenTheFileOpens) {
    const int32_t quote =
        server().saveFormObjects(QStringLiteral("Quote"), kEstimate, estimateNeedingRepair());
    ASSERT_GE(quote, 1000);
    ASSERT_EQ(DBWriteBOOL(*server().cdConnection(), cCompanySettingsTableID,
                          QStringLiteral("cEstimateTemplatesNeedFixing"), true),
              1);
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    program.delegate().applicationOpenFile(companyFile());
    programtest::turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // The real Formwright connects, re-saves the template and is told to quit. Its link can come and go
    // within one turn of the event loop, so the wait is for the marker the pass clears.
    const auto markerCleared = [&] {
        return DBReadBOOL(*server().cdConnection(), cCompanySettingsTableID,
                          QStringLiteral("cEstimateTemplatesNeedFixing"), nullptr) != kReadFound;
    };
    ASSERT_TRUE(formwrighttest::waitFor(markerCleared, kLaunchMs));
    ASSERT_TRUE(formwrighttest::waitFor([&] { return !server().isFormwrightRunning(); }, kLaunchMs));
    // Told to quit, it ends at once.
    EXPECT_TRUE(formwrighttest::waitFor([] { return !childFormwrightRuns(); }, 5000));

    const QString xml = sql(QStringLiteral("SELECT ZXML FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(quote));
    SKTDrawDocument repaired(kEstimate);
    ASSERT_TRUE(repaired.readFromData(xml.toUtf8())) << xml.left(200).toStdString();
    ASSERT_NE(repaired.getTheTable(), nullptr);
    EXPECT_EQ(repaired.getTheTable()->getOneColumnBody(0)->fieldNumber(), 70);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZCOMPANYSETTINGS WHERE ZKEY = "
                                 "'cEstimateTemplatesNeedFixing';")),
              "0");
}

TEST_F(FormwrightCompanyTest, NewTemplateFromCreateInvoicesStartsTheBuiltDesignerUntilTheCompanyCloses) {
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    programtest::turn();
    centers::TransWindowController* w = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(w);
    FormObj* pick = FormWinGetObj(w->formWin(), kTemplatePickObj);
    ASSERT_TRUE(pick && pick->viewer());
    auto* combo = pick->viewer()->findChild<QComboBox*>();
    if (!combo)
        combo = qobject_cast<QComboBox*>(pick->viewer());
    ASSERT_NE(combo, nullptr);
    const int newTemplate = combo->findText(QStringLiteral("New Template..."));
    ASSERT_GE(newTemplate, 0);
    combo->setFocus();
    combo->setCurrentIndex(newTemplate);
    combo->activated(newTemplate);
    programtest::turn();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return server().remoteServerConnected(); }, kLaunchMs));
    ASSERT_TRUE(server().isFormwrightRunning());
    ASSERT_TRUE(childFormwrightRuns());
    // Past its watchdog's first tick it still runs: its parent is the main program.
    formwrighttest::waitFor([] { return false; }, 2500);
    ASSERT_TRUE(childFormwrightRuns());
    EXPECT_TRUE(server().remoteServerConnected());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    EXPECT_TRUE(formwrighttest::waitFor([] { return !childFormwrightRuns(); }, 5000));
}

TEST_F(FormwrightCompanyTest, OpenAndDeleteTemplateWorkOnTheCompanysTemplates) {
    TFFormwrightServer& s = server();
    SKTDrawDocument page(kInvoice);
    const QByteArray text = page.documentDataForSaving();
    const int32_t mine = s.saveFormObjects(QStringLiteral("Mine"), kInvoice, text);
    const int32_t spare = s.saveFormObjects(QStringLiteral("Spare"), kInvoice, text);
    ASSERT_GE(mine, 1000);
    ASSERT_GE(spare, 1000);
    // Two transactions print on "Mine".
    store::Context& own = *s.cdConnection()->managedObjectContext();
    for (int n = 0; n < 2; ++n) {
        store::ObjectPtr h = own.insert(QStringLiteral("masters"));
        h->setValue(u"recNum", qint64(700 + n));
        h->setToOne(u"templateMO", s.getTemplate(mine));
    }
    ASSERT_TRUE(s.writeTemplate());
    ASSERT_EQ(s.formUsedByRecords(mine), 2);
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    // Brought to the front with no template open, it shows its Open Template window.
    ASSERT_TRUE(formwrighttest::waitFor([] { return TFOpenTemplateWindowController::shared() != nullptr; }));
    TFOpenTemplateWindowController* open = TFOpenTemplateWindowController::shared();
    TFTemplateViewController& b = open->browser();
    b.sourceList()->setCurrentItem(b.sourceList()->topLevelItem(1));
    int row = -1;
    for (int r = 0; r < b.arrangedModel().rowCount(); ++r)
        if (b.arrangedModel().index(r).data().toString() == QLatin1String("Mine"))
            row = r;
    ASSERT_GE(row, 0);
    b.selectRow(row);
    open->chooseButton()->click();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return !fw->delegate().allDocuments().empty(); }));
    EXPECT_EQ(fw->delegate().allDocuments().front()->formRecNum(), mine);
    fw->delegate().closeDocument(fw->delegate().allDocuments().front());

    // Delete "Mine", moving what uses it onto "Spare".
    ASSERT_TRUE(fw->perform(QStringLiteral("deleteTemplate:")));
    TFDeleteTemplateWindowController* del = TFDeleteTemplateWindowController::shared();
    ASSERT_NE(del, nullptr);
    TFTemplateViewController& db = del->browser();
    for (int r = 0; r < db.arrangedModel().rowCount(); ++r)
        if (db.arrangedModel().index(r).data().toString() == QLatin1String("Mine"))
            db.selectRow(r);
    // Used: no delete until a replacement is chosen, by keys in the list of the other invoice templates.
    EXPECT_FALSE(del->deleteButton()->isEnabled());
    QListWidget* list = del->reassignTable();
    ASSERT_GE(list->count(), 2);
    EXPECT_TRUE(list->findItems(QStringLiteral("Mine"), Qt::MatchExactly).isEmpty());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentItem() && list->currentItem()->text() != QLatin1String("Spare") &&
           list->currentRow() < list->count() - 1)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(), "Spare");
    ASSERT_TRUE(del->deleteButton()->isEnabled());
    formwrighttest::clickWhenModal(QStringLiteral("deleteQuestion"), QStringLiteral("Delete"));
    QTest::mouseClick(del->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(mine)), "0");
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM ZFORMTEMPLATE WHERE ZRECNUM = %1;").arg(spare)), "1");
    EXPECT_EQ(
        sql(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS m JOIN ZFORMTEMPLATE t ON m.ZTEMPLATEMO = t.Z_PK "
                           "WHERE t.ZRECNUM = %1 AND m.ZRECNUM IN (700, 701);")
                .arg(spare)),
        "2");
    del->close();
    fw.reset();
}

// A template made in the window from Create Invoices' "New Template...": the P.O. number ticked in the
// fields palette, dragged beside the date with its label beside it and a bottom border, a logo added and
// cropped. Saved as "My Invoice", the invoice's template pop-up offers it and the printed invoice shows the
// P.O. number beside its label, and the logo's cropped part where it was placed.
TEST_F(FormwrightCompanyTest, AnInvoicePrintsOnATemplateMadeInTheTemplateWindow) {
    Name cafe(0);
    cafe.name = QStringLiteral("Harbour Cafe");
    ASSERT_GT(write(gpNameList(), 0, cafe), 0);
    Item design;
    design.name = QStringLiteral("Design");
    design.desc = QStringLiteral("Design work");
    design.type = kItemTypeService;
    design.salesPrice = RecordAmounts::make(BalCreate(kBalPositive, 50, 0));
    design.postAccnt = addAccount("Design Income", 10);
    ASSERT_GT(write(gpItemList(), 0, design), 0);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("fields_palette_closed"), false);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("formatting_palette_closed"), false);
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    programtest::turn();
    centers::TransWindowController* invoice = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(invoice);
    FormWinType* form = invoice->formWin();
    const auto templates = [form] {
        FormObj* pick = FormWinGetObj(form, kTemplatePickObj);
        auto* combo = pick && pick->viewer() ? pick->viewer()->findChild<QComboBox*>() : nullptr;
        return combo ? combo : qobject_cast<QComboBox*>(pick ? pick->viewer() : nullptr);
    };
    const auto choose = [&](const QString& name) {
        QComboBox* combo = templates();
        ASSERT_TRUE(combo);
        const int at = combo->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        combo->setFocus();
        combo->setCurrentIndex(at);
        combo->activated(at);
        programtest::turn();
    };
    choose(QStringLiteral("New Template..."));
    ASSERT_TRUE(formwrighttest::waitFor([] { return SKTDrawWindowController::front() != nullptr; }));
    SKTDrawWindowController* w = SKTDrawWindowController::front();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = *w->document();
    EXPECT_EQ(doc.formType(), kInvoice);

    // The P.O. number from the fields palette, dragged beside the date.
    ASSERT_TRUE(w->getFieldsPalette());
    DataFieldView* row = w->getFieldsPalette()->rowOfField(9);
    ASSERT_TRUE(row);
    if (row->printSwitch()->isChecked()) // the main program's new template may start from a standard one
        row->printSwitch()->click();
    row->printSwitch()->click();
    EXPECT_TRUE(row->printSwitch()->isChecked());
    PrintedField* po = nullptr;
    for (const GraphicPtr& g : doc.graphics())
        if (g->fieldNumber() == 9)
            po = dynamic_cast<PrintedField*>(g.get());
    ASSERT_TRUE(po);
    const QPointF from = po->bounds().center();
    const QPointF to = from + (QPointF(306, 54) - po->bounds().topLeft()); // a point of the 18-point grid
    QTest::mousePress(c, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = (from + (to - from) * i / 4.0).toPoint();
        QMouseEvent e(QEvent::MouseMove, QPointF(p), c->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      {});
        QApplication::sendEvent(c, &e);
    }
    QTest::mouseRelease(c, Qt::LeftButton, {}, to.toPoint());
    EXPECT_EQ(po->bounds().topLeft(), QPointF(306, 54));
    // The formatting palette: the label beside the number, a border under it.
    c->clearSelection();
    c->selectGraphic(po);
    FormattingPaletteWindowController& format = FormattingPaletteWindowController::sharedInstance();
    static_cast<QToolButton*>(format.control(QStringLiteral("fieldLayoutHorizontalClicked:")))->click();
    EXPECT_TRUE(po->side2Side());
    auto* bottom = static_cast<QToolButton*>(format.control(QStringLiteral("bottomSideClicked:")));
    if (!bottom->isChecked())
        bottom->click();
    EXPECT_TRUE(po->bottomSide());

    // The logo: added from its file and cropped to its right half.
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    for (int y = 0; y < 60; ++y)
        for (int x = 60; x < 120; ++x)
            logo.setPixel(x, y, qRgb(20, 140, 40));
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(file));
    testsupport::whenModalRuns<QFileDialog>(
        [](QWidget* d) { return qobject_cast<QFileDialog*>(d); },
        [file](QFileDialog& panel) {
            panel.findChild<QLineEdit*>("fileNameEdit")->setText(file);
            panel.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        });
    w->toolbarItem(QStringLiteral("Add Image"))->trigger();
    SKTImage* picture = nullptr;
    for (const GraphicPtr& g : doc.graphics())
        if (auto* i = dynamic_cast<SKTImage*>(g.get()))
            picture = i;
    ASSERT_TRUE(picture);
    picture->setBounds(QRectF(400, 150, 120, 60));
    c->clearSelection();
    c->selectGraphic(picture);
    w->toolbarItem(QStringLiteral("Crop"))->trigger();
    ASSERT_TRUE(w->cropController());
    FWCropView* view = w->cropController()->cropView();
    // The crop's left edge, at 10 % of the picture, dragged to its middle.
    const auto inView = [view](QPointF p) {
        return QPoint(int(p.x()), int(view->canvasFrame().height() - p.y()));
    };
    const QRectF crop = view->cropRect();
    const QPointF edge(crop.x(), crop.center().y());
    const QPointF middle(view->imageRect().center().x(), crop.center().y());
    QTest::mousePress(view, Qt::LeftButton, {}, inView(edge));
    QMouseEvent move(QEvent::MouseMove, QPointF(inView(middle)), view->mapToGlobal(QPointF(inView(middle))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, inView(middle));
    view->applyButton()->click();
    EXPECT_EQ(picture->bounds().x(), 460);
    EXPECT_EQ(picture->image()->image.pixelColor(2, 10), QColor(20, 140, 40));

    // Saved as "My Invoice" through the main program.
    EXPECT_TRUE(fw->perform(QStringLiteral("saveDocumentAs:")));
    TFSaveSheetController* sheet = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFSaveSheetController*>(top); s && s->isVisible())
            sheet = s;
    ASSERT_TRUE(sheet);
    sheet->textField()->setText(QStringLiteral("My Invoice"));
    sheet->okButton()->click();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return doc.formRecNum() >= 1000; }));
    programtest::turn();

    // Back in Tallyfold the invoice prints on it.
    const int32_t mine = doc.formRecNum();
    ASSERT_TRUE(w->close());
    programtest::turn();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    ASSERT_TRUE(
        formwrighttest::waitFor([&] { return templates() && templates()->findText("My Invoice") >= 0; }));
    choose(QStringLiteral("My Invoice"));
    const auto type = [form](int16_t id, const QString& text) {
        FormObj* o = FormWinGetObj(form, id);
        QLineEdit* l = o && o->viewer() ? qobject_cast<QLineEdit*>(o->viewer()) : nullptr;
        if (!l && o && o->viewer())
            l = o->viewer()->findChild<QLineEdit*>();
        ASSERT_TRUE(l) << id;
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        programtest::turn();
    };
    type(603, QStringLiteral("Harbour Cafe"));
    type(628, QStringLiteral("4471"));
    // From the last header field into the first line, then its item.
    auto* grid = dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID));
    ASSERT_TRUE(grid && grid->peloraTable());
    PeloraTable* table = grid->peloraTable();
    const int16_t itemColumn = GetFieldIndex(table, InvoiceColumn::kItem);
    ASSERT_TRUE(table->selectRow(0, true, itemColumn));
    programtest::turn();
    QLineEdit* item = testsupport::LineEditOf(TableGetObj(table, itemColumn));
    ASSERT_TRUE(item);
    item->setFocus();
    QTest::keyClicks(item, QStringLiteral("Design"));
    QTest::keyClick(item, Qt::Key_Tab);
    programtest::turn();
    TEditType* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->template_, mine);
    testsupport::PdfPanel panel;
    panel.path = dir.filePath(QStringLiteral("my-invoice.pdf"));
    SetPrintPanel(&panel);
    edit->newT->targs[0].toPrint = true;
    EXPECT_TRUE(DoMenuCommand(kCmdPrintForm, nullptr));
    programtest::turn();
    SetPrintPanel(nullptr);
    ASSERT_EQ(panel.runs, 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList lines = printed.split(QLatin1Char('\n'));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(QRegularExpression("P\\.O\\. No\\.\\s+4471"));
    })) << printed.toStdString();
    // The logo's kept half where it was placed: green at (490, 180) of the page at 72 dots an inch.
    QTemporaryDir pictures;
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                 QStringLiteral("-singlefile"), panel.path, pictures.filePath("page")}),
              0);
    const QImage rendered(pictures.filePath("page.png"));
    ASSERT_FALSE(rendered.isNull());
    const QColor at = rendered.pixelColor(490, 180);
    EXPECT_GT(at.green(), at.red() + 40) << at.name().toStdString();
    const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        rendered.save(shots + QStringLiteral("/formwright-my-invoice-print.png"));
    }
    fw.reset();
}

} // namespace

// Create Invoices' own template opened in the designer, its title dragged aside and saved as a new
// template: that template changes what prints, never what the window shows. With it, and with the
// standard template chosen again, the window keeps its header fields, its line grid with a saved line and
// the footer's message and total, and the template box names the template chosen.
TEST_F(FormwrightCompanyTest, ATemplateSavedInTheDesignerKeepsEveryFieldOfTheScreenForm) {
    Name cafe(0);
    cafe.name = QStringLiteral("Harbour Cafe");
    ASSERT_GT(write(gpNameList(), 0, cafe), 0);
    Item design;
    design.name = QStringLiteral("Design");
    design.desc = QStringLiteral("Design work");
    design.type = kItemTypeService;
    design.salesPrice = RecordAmounts::make(BalCreate(kBalPositive, 340, 0));
    design.postAccnt = addAccount("Design Income", 10);
    ASSERT_GT(write(gpItemList(), 0, design), 0);
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    ASSERT_TRUE(DoMenuCommand(132, nullptr)); // Customers > Create Invoices
    programtest::turn();
    centers::TransWindowController* invoice = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    ASSERT_TRUE(invoice);
    FormWinType* form = invoice->formWin();
    const auto templates = [form] {
        FormObj* pick = FormWinGetObj(form, kTemplatePickObj);
        auto* combo = pick && pick->viewer() ? pick->viewer()->findChild<QComboBox*>() : nullptr;
        return combo ? combo : qobject_cast<QComboBox*>(pick ? pick->viewer() : nullptr);
    };
    const auto choose = [&](const QString& name) {
        QComboBox* combo = templates();
        ASSERT_TRUE(combo);
        const int at = combo->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        combo->setFocus();
        combo->setCurrentIndex(at);
        combo->activated(at);
        programtest::turn();
    };
    auto* gridObject = dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID));
    ASSERT_TRUE(gridObject && gridObject->peloraTable());
    PeloraTable* grid = gridObject->peloraTable();
    // Every field of the screen form, with the template box naming `name`.
    const auto expectWholeForm = [&](const QString& name) {
        ASSERT_TRUE(templates());
        EXPECT_EQ(templates()->currentText(), name);
        // The line grid; title; Ship To; Rep, Ship Date, Via, F.O.B. with their labels; Bill To, P.O. No.,
        // Terms.
        for (int16_t id :
             {641, 608, 620, 622, 664, 632, 668, 634, 669, 635, 670, 637, 613, 651, 628, 652, 630}) {
            const FormObj* o = FormWinGetObj(form, id);
            EXPECT_TRUE(o && !o->isHidden()) << name.toStdString() << ": object " << id;
        }
        for (int16_t column : {InvoiceColumn::kItem, InvoiceColumn::kMemo, InvoiceColumn::kQuantity,
                               InvoiceColumn::kRate, InvoiceColumn::kAmount})
            EXPECT_TRUE(TableColumnIsVisible(grid, column)) << name.toStdString() << ": column " << column;
        for (int16_t id : {0, 1, 7, 8}) { // the customer message and the total, each with its label
            FormObj* o = TableGetFtrFieldObj(grid, id);
            EXPECT_TRUE(o && !o->isHidden()) << name.toStdString() << ": footer " << id;
        }
    };
    ASSERT_TRUE(templates());
    const QString standard = templates()->currentText();
    ASSERT_FALSE(standard.isEmpty());
    expectWholeForm(standard);

    // The window's template opened in the designer, its title dragged to the left, saved as a new one.
    choose(QStringLiteral("New Template..."));
    ASSERT_TRUE(formwrighttest::waitFor([] { return SKTDrawWindowController::front() != nullptr; }));
    SKTDrawWindowController* w = SKTDrawWindowController::front();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    SKTDrawDocument& doc = *w->document();
    SKTTextArea* title = nullptr;
    for (const GraphicPtr& g : doc.graphics())
        if (auto* t = dynamic_cast<SKTTextArea*>(g.get()); t && t->text() == QStringLiteral("Invoice"))
            title = t;
    ASSERT_TRUE(title) << "the standard template's title";
    SKTGraphicView* c = w->canvas();
    const QRectF before = title->bounds();
    const QPointF from = before.center();
    const QPointF to = from - QPointF(144, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = (from + (to - from) * i / 4.0).toPoint();
        QMouseEvent e(QEvent::MouseMove, QPointF(p), c->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      {});
        QApplication::sendEvent(c, &e);
    }
    QTest::mouseRelease(c, Qt::LeftButton, {}, to.toPoint());
    EXPECT_LT(title->bounds().x(), before.x() - 100);
    EXPECT_TRUE(fw->perform(QStringLiteral("saveDocumentAs:")));
    TFSaveSheetController* sheet = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFSaveSheetController*>(top); s && s->isVisible())
            sheet = s;
    ASSERT_TRUE(sheet);
    sheet->textField()->setText(QStringLiteral("Title Left"));
    sheet->okButton()->click();
    ASSERT_TRUE(formwrighttest::waitFor([&] { return doc.formRecNum() >= 1000; }));
    const int32_t moved = doc.formRecNum();
    ASSERT_TRUE(w->close());
    programtest::turn();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    ASSERT_TRUE(
        formwrighttest::waitFor([&] { return templates() && templates()->findText("Title Left") >= 0; }));
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    const QString shown = templates()->currentText();
    EXPECT_EQ(shown, edit->newT->template_ == moved ? QStringLiteral("Title Left") : standard);
    expectWholeForm(shown);

    // The new template on the window: the whole form; an invoice of one 340.00 line saved on it.
    choose(QStringLiteral("Title Left"));
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    EXPECT_EQ(edit->newT->template_, moved);
    expectWholeForm(QStringLiteral("Title Left"));
    type(form, 603, QStringLiteral("Harbour Cafe"));
    const int16_t itemColumn = GetFieldIndex(grid, InvoiceColumn::kItem);
    ASSERT_TRUE(grid->selectRow(0, true, itemColumn));
    programtest::turn();
    QLineEdit* item = testsupport::LineEditOf(TableGetObj(grid, itemColumn));
    ASSERT_TRUE(item);
    item->setFocus();
    QTest::keyClicks(item, QStringLiteral("Design"));
    QTest::keyClick(item, Qt::Key_Tab);
    programtest::turn();
    alerts.shown.clear();
    FormObj* save = FormWinGetObj(form, centers::kTransFormSaveButtonID);
    auto* saveButton = save ? qobject_cast<QPushButton*>(save->viewer()) : nullptr;
    ASSERT_TRUE(saveButton);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    programtest::turn();
    failShown();
    // The next invoice starts on it too; Previous shows the saved one with its line.
    expectWholeForm(QStringLiteral("Title Left"));
    click(form, 55); // Previous
    programtest::turn();
    edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    ASSERT_EQ(edit->recMode, 1);
    EXPECT_EQ(edit->newT->template_, moved);
    expectWholeForm(QStringLiteral("Title Left"));
    uint32_t blank = 0;
    TableRowBuffer* line = TableShownRecord(grid, 0, &blank);
    const std::optional<QString> amount =
        TableCellShownText(grid, 0, size_t(GetFieldIndex(grid, InvoiceColumn::kAmount)), line);
    EXPECT_EQ(amount.value_or(QString()), QStringLiteral("340.00"));

    // The standard template again: still the whole form.
    choose(standard);
    expectWholeForm(standard);
    fw.reset();
}

namespace {

// Customers > Create Invoices, then "New Template..." in its template box: the design window it opens,
// shown; none (with the failure said) when a step did not come.
SKTDrawWindowController* openNewTemplateFromAnInvoice() {
    if (!DoMenuCommand(132, nullptr)) {
        ADD_FAILURE() << "Create Invoices";
        return nullptr;
    }
    programtest::turn();
    centers::TransWindowController* invoice = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Invoice);
    FormObj* pick = invoice ? FormWinGetObj(invoice->formWin(), kTemplatePickObj) : nullptr;
    auto* combo = pick && pick->viewer() ? pick->viewer()->findChild<QComboBox*>() : nullptr;
    if (!combo && pick)
        combo = qobject_cast<QComboBox*>(pick->viewer());
    const int at = combo ? combo->findText(QStringLiteral("New Template...")) : -1;
    if (at < 0) {
        ADD_FAILURE() << "the invoice's template box offers New Template...";
        return nullptr;
    }
    combo->setCurrentIndex(at);
    combo->activated(at);
    programtest::turn();
    if (!formwrighttest::waitFor([] { return SKTDrawWindowController::front() != nullptr; })) {
        ADD_FAILURE() << "the design window opens";
        return nullptr;
    }
    SKTDrawWindowController* w = SKTDrawWindowController::front();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    programtest::turn();
    return w;
}

// The design window the template box's "New Template..." opens stands inside the screen's visible frame,
// its paper's full height cut to the screen's.
TEST_F(FormwrightCompanyTest, TheDesignWindowFitsTheScreen) {
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    SKTDrawWindowController* w = openNewTemplateFromAnInvoice();
    ASSERT_TRUE(w);
    const QRect visible = w->screen()->availableGeometry();
    EXPECT_TRUE(visible.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height() << " in " << visible.width() << "x" << visible.height();
    ASSERT_TRUE(w->close());
    programtest::turn();
}

// The Format palette that opens beside it stands inside the screen's visible frame too, its last row (the
// spacing and the Font button) on the screen, wherever it is placed.
TEST_F(FormwrightCompanyTest, TheFormatPaletteFitsTheScreen) {
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("formatting_palette_closed"), false);
    std::unique_ptr<FormwrightProgram> fw = linkInProcess();
    ASSERT_TRUE(fw);
    SKTDrawWindowController* w = openNewTemplateFromAnInvoice();
    ASSERT_TRUE(w);
    ASSERT_TRUE(FormattingPaletteWindowController::exists());
    QWidget& palette = FormattingPaletteWindowController::sharedInstance();
    ASSERT_TRUE(palette.isVisible());
    programtest::turn();
    const QRect visible = palette.screen()->availableGeometry();
    const QRect frame = palette.frameGeometry();
    EXPECT_TRUE(visible.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
        << visible.width() << "x" << visible.height();

    // Placed with its foot past the screen's, as a window manager puts it in the free corner below the
    // template's windows, and grown there, it comes back whole on the screen.
    const auto placedInside = [&palette, &visible](const char* how) {
        // The window manager and the palette's own correction each answer in their time.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                programtest::turn();
                return visible.contains(palette.frameGeometry());
            },
            60000));
        const QRect at = palette.frameGeometry();
        EXPECT_TRUE(visible.contains(at))
            << how << ": " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
            << visible.width() << "x" << visible.height();
    };
    palette.move(visible.right() - palette.frameGeometry().width() + 40,
                 visible.bottom() - palette.frameGeometry().height() / 2);
    placedInside("moved");
    palette.resize(palette.width(), palette.height() + 60);
    placedInside("grown");
    if (const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(
            palette.screen()->grabWindow(0).save(shots + QStringLiteral("/format-palette-screen.png")));
    }
    ASSERT_TRUE(w->close());
    programtest::turn();
}

} // namespace
