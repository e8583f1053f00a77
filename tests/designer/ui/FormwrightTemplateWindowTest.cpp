// The template window a new template opens in when the main program asks for one over the link: its
// toolbar, zoom, guides, grid strip, stamp preview and pictures.

#include "FormwrightTestSupport.h"

#include "../../support/Screenshot.h"
#include "../../support/TestPaths.h"

#include "core/base/UserDefaults.h"
#include "designer/DataField.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/DesignerControls.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/FieldsPalette.h"
#include "designer/ui/FormattingPalette.h"
#include "designer/ui/ImageCrop.h"
#include "designer/ui/TemplateDialogs.h"
#include "designer/ui/TemplateWindows.h"
#include "kit/TFToolbarPalette.h"

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

using namespace designer;

namespace {

class FormwrightTemplateWindowTest : public formwrighttest::LinkedFormwright {
protected:
    void SetUp() override {
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        LinkedFormwright::SetUp();
        setDefault("SnapToGrid", false);
        setDefault("kSmartGuidesOnKey", false);
        setDefault("RulersVisible", true);
        setDefault("kGridToolbarVisibleKey", false);
        SetDesignerBeep([this] { ++beeps; });
    }
    void TearDown() override {
        LinkedFormwright::TearDown();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    static void setDefault(const char* key, const QVariant& value) {
        UserDefaults::standardUserDefaults().setObject(QLatin1String(key), value);
    }

    // A new template of the type, asked for by the main program as its New Template command does.
    SKTDrawWindowController* open(int formType = 1) {
        EXPECT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {0, "", formType, false}));
        SKTDrawWindowController* w = nullptr;
        EXPECT_TRUE(
            formwrighttest::waitFor([&] { return (w = SKTDrawWindowController::front()) != nullptr; }));
        if (w) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            // Its palettes come once it is the active window: on a display server, a while later.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, 60000));
        }
        return w;
    }
    // The View menu's item of an action, in the window's own menu bar, as the menus validate it on opening.
    static QAction* menuItem(SKTDrawWindowController* w, const char* action) {
        for (QMenu* menu : w->menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(action))
                    return a;
        }
        return nullptr;
    }
    static void drag(SKTGraphicView* c, QPointF from, QPointF to) {
        const auto at = [c](QPointF p) { return (p * c->zoomFactor()).toPoint(); };
        QTest::mousePress(c, Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = at(from + (to - from) * i / 4.0);
            QMouseEvent e(QEvent::MouseMove, QPointF(p), c->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::LeftButton, {});
            QApplication::sendEvent(c, &e);
        }
        QTest::mouseRelease(c, Qt::LeftButton, {}, at(to));
    }
    static void shoot(QWidget* w, const char* name, const std::vector<QWidget*>& palettes = {}) {
        if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT"))
            testsupport::SaveScreenshot(w, palettes, testsupport::BesideTest(QLatin1String(name)), true);
    }
    // A small PNG file in the test's folder.
    QString pictureFile(const char* name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Types the file's path into the running Add Image panel and presses Open, as the user does.
    static void chooseInPanel(const QString& file) {
        testsupport::whenModalRuns<QFileDialog>([](QWidget* w) { return qobject_cast<QFileDialog*>(w); },
                                                [file](QFileDialog& panel) {
                                                    auto* field = panel.findChild<QLineEdit*>("fileNameEdit");
                                                    auto* box =
                                                        panel.findChild<QDialogButtonBox*>("buttonBox");
                                                    ASSERT_TRUE(field && box);
                                                    field->setText(file);
                                                    box->button(QDialogButtonBox::Open)->click();
                                                });
    }

    int beeps = 0;
};

TEST_F(FormwrightTemplateWindowTest, TheToolbarCarriesTheToolsAndTheirDrawingClasses) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), w->document()->windowTitle());
    EXPECT_TRUE(w->windowFilePath().isEmpty());
    QStringList items;
    for (QAction* a : w->layoutToolbar()->actions())
        if (!a->objectName().isEmpty())
            items << a->objectName() + "/" + a->text();
    EXPECT_EQ(items, QStringList({"Fields/Fields", "Format/Format", "Grid/Grid", "Crop/Crop",
                                  "Add Image/Add Image", "Box/Box", "Line/Line", "Text Box/Text",
                                  "Text Box With Sides/Text Box", "Preview/Print"}));
    EXPECT_EQ(w->toolbarItem("Box")->toolTip(), "Create a box");
    EXPECT_FALSE(w->toolbarItem("Box")->icon().isNull());
    EXPECT_EQ(w->toolbarItem("Nothing"), nullptr);

    // Each tool draws its class, and the tool goes back to the selection after one graphic.
    SKTGraphicView* c = w->canvas();
    const struct {
        const char* item;
        int tool;
        const char* created;
    } tools[] = {
        {"Box", 3, "SKTRectangle"}, {"Line", 4, "SKTLine"}, {"Text Box With Sides", 2, "SKTTextArea"}};
    double y = 100;
    for (const auto& t : tools) {
        w->toolbarItem(t.item)->trigger();
        EXPECT_EQ(w->currentTypeOfTool(), t.tool) << t.item;
        EXPECT_EQ(w->scrollView()->documentCursor().shape(), Qt::CrossCursor) << t.item;
        drag(c, {100, y}, {200, y + 40});
        c->endEditing();
        ASSERT_FALSE(c->drawDocument().graphics().empty());
        EXPECT_EQ(c->drawDocument().graphics().front()->className(), t.created) << t.item;
        EXPECT_EQ(w->currentTypeOfTool(), 0) << t.item;
        y += 80;
    }
    w->setCurrentTypeOfTool(9);
    EXPECT_TRUE(w->classOfObjectToCreate().isEmpty());
    EXPECT_EQ(w->scrollView()->documentCursor().shape(), Qt::ArrowCursor);
}

TEST_F(FormwrightTemplateWindowTest, ZoomStepsThroughTheTableAndTheWindowKeepsAShrunkSize) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(menuItem(w, "zoomActualSize:")->isEnabled());
    EXPECT_TRUE(program->perform("zoomIn:"));
    EXPECT_EQ(w->zoomFactor(), 1.25);
    EXPECT_EQ(w->scrollView()->factor(), 1.25);
    EXPECT_EQ(w->canvas()->zoomFactor(), 1.25);
    EXPECT_TRUE(program->perform("zoomActualSize:"));
    EXPECT_EQ(w->zoomFactor(), 1.0);

    w->setZoomFactor(8.0);
    EXPECT_FALSE(menuItem(w, "zoomIn:")->isEnabled());
    EXPECT_FALSE(program->perform("zoomIn:"));
    EXPECT_EQ(w->zoomFactor(), 8.0);
    w->setZoomFactor(0.5);
    EXPECT_FALSE(menuItem(w, "zoomOut:")->isEnabled());
    EXPECT_FALSE(program->perform("zoomOut:"));
    w->setZoomFactor(0.6);
    EXPECT_TRUE(program->perform("zoomIn:"));
    EXPECT_EQ(w->zoomFactor(), 0.75);
    w->setZoomFactor(0.6);
    EXPECT_TRUE(program->perform("zoomOut:"));
    EXPECT_EQ(w->zoomFactor(), 0.5);
    // The zoom pop-up drives the window's factor too.
    w->scrollView()->setFactor(0.75);
    EXPECT_EQ(w->zoomFactor(), 0.75);

    // A page setup always fits the window to the page; at half size it fits the screen.
    w->setZoomFactor(0.5);
    PrintInfo info = w->document()->printInfo();
    w->printInfoDidChange(info);
    const QSize full = w->size();
    EXPECT_EQ(w->maximumSize(), full);
    // Made smaller by the user, it keeps its size when the zoom changes.
    w->resize(full.width() - 100, full.height() - 100);
    const QSize shrunk = w->size();
    w->zoomIn();
    EXPECT_EQ(w->size(), shrunk);
    EXPECT_GT(w->maximumSize().width(), full.width());
}

TEST_F(FormwrightTemplateWindowTest, GuidesFromTheMenuStepAndBeepAtThePageEdge) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTDrawDocument& doc = *w->document();
    EXPECT_TRUE(program->perform("addGuideHorizontal:"));
    EXPECT_TRUE(program->perform("addGuideHorizontal:"));
    EXPECT_TRUE(program->perform("addGuideVertical:"));
    ASSERT_EQ(doc.guides().size(), 3u);
    EXPECT_EQ(doc.guides()[0].location, 36);
    EXPECT_FALSE(doc.guides()[0].vertical);
    EXPECT_EQ(doc.guides()[1].location, 54);
    EXPECT_EQ(doc.guides()[2].location, 36);
    EXPECT_TRUE(doc.guides()[2].vertical);
    EXPECT_TRUE(doc.isDocumentEdited());

    // With every place across the page taken, a new vertical guide only beeps.
    for (double at = 54; at <= doc.documentSize().width(); at += 18)
        doc.guides().push_back({true, at});
    const size_t before = doc.guides().size();
    EXPECT_TRUE(program->perform("addGuideVertical:"));
    EXPECT_EQ(doc.guides().size(), before);
    EXPECT_EQ(beeps, 1);
}

TEST_F(FormwrightTemplateWindowTest, TheStampPreviewIsCentredAndToggledWithUndo) {
    SKTDrawWindowController* w = open(1);
    ASSERT_TRUE(w);
    SKTDrawDocument& doc = *w->document();
    SKTGraphicView* c = w->canvas();
    // Format > Status Stamp > Large: one named step that draws the large stamp; undo takes it back.
    EXPECT_TRUE(c->statusStampImage().isNull());
    EXPECT_TRUE(program->perform("statusStampLarge:"));
    EXPECT_EQ(doc.statusStampState(), 2);
    EXPECT_EQ(doc.undoManager().undoText(), "Set Status Stamp To Large");
    EXPECT_TRUE(menuItem(w, "statusStampLarge:")->isChecked());
    ASSERT_FALSE(c->statusStampImage().isNull());
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_TRUE(c->statusStampImage().isNull());
    EXPECT_TRUE(program->perform("redo:"));
    ASSERT_FALSE(c->statusStampImage().isNull());
    const QSizeF page = doc.documentSize();
    const QRectF frame = c->statusStampFrame();
    EXPECT_EQ(frame.size(), c->statusStampImage().deviceIndependentSize());
    EXPECT_GT(frame.width(), 100); // the large stamp of the printed forms
    EXPECT_EQ(frame.center(), QPointF(page.width() / 2, page.height() / 2));
    // The small stamp is smaller.
    doc.setStatusStampState(1);
    w->setupStampDrawing();
    EXPECT_LT(c->statusStampFrame().width(), frame.width());
    doc.setStatusStampState(2);
    w->setupStampDrawing();
    shoot(w, "formwright-template-window-stamp.png");

    QAction* toggle = menuItem(w, "toggleStatusStampPreview:");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(program->perform("toggleStatusStampPreview:"));
    EXPECT_FALSE(doc.statusStampPreviewed());
    EXPECT_EQ(doc.undoManager().undoText(), "Toggle Status Stamp Preview");
    EXPECT_FALSE(menuItem(w, "toggleStatusStampPreview:")->isChecked());
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_TRUE(doc.statusStampPreviewed());
    EXPECT_EQ(doc.undoManager().redoText(), "Toggle Status Stamp Preview");

    // Estimates and statements carry no stamp and cannot preview one.
    for (const int type : {2, 6}) {
        SKTDrawWindowController* other = open(type);
        ASSERT_TRUE(other);
        other->document()->setStatusStampState(2);
        other->setupStampDrawing();
        EXPECT_TRUE(other->canvas()->statusStampImage().isNull()) << type;
        EXPECT_FALSE(menuItem(other, "toggleStatusStampPreview:")->isEnabled()) << type;
        EXPECT_FALSE(program->perform("toggleStatusStampPreview:")) << type;
        EXPECT_FALSE(program->perform("statusStampSmall:")) << type;
    }
}

TEST_F(FormwrightTemplateWindowTest, TheGridStripAnimatesAndIgnoresAToggleMeanwhile) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    w->resize(600, 400);
    const int height = w->height();
    EXPECT_FALSE(w->gridToolbar()->isVisible());
    w->toolbarItem("Grid")->trigger();
    EXPECT_TRUE(w->gridToolbarIsAnimating());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("kGridToolbarVisibleKey"));
    w->toolbarItem("Grid")->trigger(); // ignored while it moves
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("kGridToolbarVisibleKey"));
    ASSERT_TRUE(formwrighttest::waitFor([w] { return !w->gridToolbarIsAnimating(); }));
    EXPECT_TRUE(w->gridToolbar()->isVisible());
    const int strip = w->gridToolbar()->height();
    EXPECT_EQ(w->height(), height + strip);

    // The slider sets the canvas's spacing.
    w->gridSlider()->setupSliderForUnits(1);
    w->gridSlider()->setFloatValue(24);
    EXPECT_EQ(w->canvas()->gridSpacing(), 24);

    w->toolbarItem("Grid")->trigger();
    ASSERT_TRUE(formwrighttest::waitFor([w] { return !w->gridToolbarIsAnimating(); }));
    EXPECT_FALSE(w->gridToolbar()->isVisible());
    EXPECT_EQ(w->height(), height - 1);
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("kGridToolbarVisibleKey"));
}

TEST_F(FormwrightTemplateWindowTest, AddImageAddsPicturesRefusesOthersAndCropChecksTheEdges) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    EXPECT_FALSE(w->toolbarItem("Crop")->isEnabled());

    const QString picture = pictureFile("logo.png", {100, 60});
    chooseInPanel(picture);
    w->toolbarItem("Add Image")->trigger();
    ASSERT_EQ(c->drawDocument().graphics().size(), 1u);
    auto* image = dynamic_cast<SKTImage*>(c->drawDocument().graphics().front().get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds().size(), QSizeF(100, 60));
    EXPECT_TRUE(w->toolbarItem("Crop")->isEnabled());

    // A file that is no picture is refused with a message and adds nothing.
    const QString text = dir.filePath("notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    chooseInPanel(text);
    formwrighttest::clickWhenModal("notAnImage", "OK");
    w->addImage();
    EXPECT_EQ(c->drawDocument().graphics().size(), 1u);

    // In the page's middle the crop may start; at the left edge it only warns.
    c->selectGraphic(image);
    EXPECT_TRUE(w->cropAction());
    EXPECT_FALSE(w->cropAction()); // a second press cancels
    EXPECT_FALSE(w->isCropping());
    image->setBounds(QRectF(0, 300, 100, 60));
    bool warned = false;
    testsupport::whenModalRuns<QMessageBox>([](QWidget* m) { return qobject_cast<QMessageBox*>(m); },
                                            [&warned](QMessageBox& box) {
                                                warned = box.objectName() == "cropOffPage" &&
                                                         box.text().startsWith("Before cropping this image");
                                                box.accept();
                                            });
    EXPECT_FALSE(w->cropAction());
    EXPECT_TRUE(warned);
    EXPECT_EQ(c->selectedGraphics().size(), 1u);
}

} // namespace

namespace {

TEST_F(FormwrightTemplateWindowTest, TheFontPanelFollowsTheSelectedTextAndChangesIt) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    for (const double y : {100.0, 200.0}) {
        w->toolbarItem("Text Box With Sides")->trigger();
        drag(c, {100, y}, {220, y + 40});
        QTextEdit* editor = nullptr;
        for (QTextEdit* e : c->findChildren<QTextEdit*>("FWTextView"))
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor) << y;
        QTest::keyClicks(editor, "Hi"); // an empty text area goes when editing ends
        c->endEditing();
    }
    ASSERT_EQ(c->drawDocument().graphics().size(), 2u);
    auto* first = dynamic_cast<SKTTextArea*>(c->drawDocument().graphics()[1].get());
    auto* second = dynamic_cast<SKTTextArea*>(c->drawDocument().graphics()[0].get());
    ASSERT_TRUE(first && second);
    first->setFont(std::pair{QStringLiteral("DejaVu Sans"), 14.0});
    second->setFont(std::pair{QStringLiteral("DejaVu Sans"), 14.0});
    EXPECT_TRUE(program->perform("orderFrontFontPanel:"));
    FontPanelController& fonts = FontPanelController::sharedInstance();
    ASSERT_TRUE(fonts.panel()->isVisible());

    // One text area: its font, not multiple. Two with the same font: still multiple.
    c->clearSelection();
    c->selectGraphic(first);
    EXPECT_FALSE(fonts.isMultiple());
    EXPECT_EQ(fonts.panel()->currentFont().pointSizeF(), 14);
    c->selectGraphic(second);
    EXPECT_TRUE(fonts.isMultiple());
    EXPECT_EQ(fonts.panel()->windowTitle(), "Fonts (multiple)");

    // A choice in the panel goes to every selected text area as one step.
    QFont bigger(QStringLiteral("DejaVu Sans"));
    bigger.setPointSizeF(20);
    fonts.panel()->setCurrentFont(bigger);
    ASSERT_TRUE(first->getFont() && second->getFont());
    EXPECT_EQ(first->getFont()->second, 20);
    EXPECT_EQ(second->getFont()->second, 20);
    EXPECT_EQ(c->drawDocument().undoManager().undoText(), "Change Font");
    fonts.panel()->hide();

    // Format > Align Center and Print Without Labels act on the selection and the template.
    EXPECT_TRUE(program->perform("alignCenter:"));
    EXPECT_EQ(first->getHorizontalAlignment(), 1);
    EXPECT_EQ(second->getHorizontalAlignment(), 1);
    // Changes by name reach the front template's selection through the program's delegate; a name that
    // is no change does nothing.
    EXPECT_TRUE(program->delegate().handleFormatChangeWithSelector("horizontalTextChanged:", 2));
    EXPECT_EQ(first->getHorizontalAlignment(), 2);
    const QString undoBefore = w->document()->undoManager().undoText();
    EXPECT_FALSE(program->delegate().handleFormatChangeWithSelector("performClose:", {}));
    EXPECT_EQ(w->document()->undoManager().undoText(), undoBefore);
    EXPECT_EQ(first->getHorizontalAlignment(), 2);
    const bool labels = w->document()->printLabelState();
    EXPECT_TRUE(program->perform("togglePrintLabelState:"));
    EXPECT_EQ(w->document()->printLabelState(), !labels);
    EXPECT_EQ(w->document()->undoManager().undoText(), "Change Print Without Labels");

    // A fields row's label field renames its field at every typed character.
    ASSERT_FALSE(w->document()->formFields().empty());
    const DataFieldPtr field = w->document()->formFields().front();
    DataFieldTextView label;
    label.setDataField(field);
    EXPECT_EQ(label.text(), field->label());
    label.show();
    label.selectAll();
    QTest::keyClicks(&label, "PO");
    EXPECT_EQ(field->label(), "PO");
    QTest::keyClick(&label, Qt::Key_Backspace);
    EXPECT_EQ(field->label(), "P");
}

TEST(FormwrightSmallControls, ImageViewDimsWhenDisabledAndThePopUpOpensByKeys) {
    FWImageView view;
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    view.setImage(red);
    view.resize(20, 20);
    const auto alphaAt = [&view] {
        QImage shot(view.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        view.render(&shot, {}, {}, QWidget::DrawChildren);
        return std::pair{qAlpha(shot.pixel(5, 5)), qAlpha(shot.pixel(15, 15))};
    };
    EXPECT_EQ(alphaAt(), std::pair(255, 0));
    view.setEnabled(false);
    EXPECT_NEAR(alphaAt().first, 128, 1);

    NorvaneImagePopupButton button;
    QMenu menu;
    QAction* item = menu.addAction("Logo");
    item->setCheckable(true);
    item->setChecked(true);
    button.setPopupMenu(&menu);
    int clicks = 0;
    QObject::connect(&button, &QToolButton::clicked, [&clicks] { ++clicks; });
    bool opened = false;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        opened = true;
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    button.show();
    QTest::keyClick(&button, Qt::Key_Down);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(clicks, 0);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {

TEST_F(FormwrightTemplateWindowTest, TheFormattingPaletteShowsTheSelectionAndChangesIt) {
    setDefault("formatting_palette_closed", false);
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    FormattingPaletteWindowController& palette = FormattingPaletteWindowController::sharedInstance();
    EXPECT_TRUE(palette.isVisible());
    EXPECT_FALSE(palette.control("fillColorWellClicked:")->isEnabled()); // nothing selected

    SKTGraphicView* c = w->canvas();
    w->toolbarItem("Box")->trigger();
    drag(c, {100, 100}, {200, 150});
    w->toolbarItem("Line")->trigger();
    drag(c, {100, 300}, {200, 300});
    auto* line = c->drawDocument().graphics()[0].get();
    auto* box = c->drawDocument().graphics()[1].get();
    box->setLineWidth(2.0);
    box->setDrawsFill(false);
    c->selectGraphic(box);
    EXPECT_TRUE(palette.control("fillColorWellClicked:")->isEnabled());
    EXPECT_EQ(palette.widthPopupButton()->currentText(), ".25 pt");
    EXPECT_TRUE(palette.control("alignLeftEdges:")->isEnabled());

    // The fill well on an unfilled selection: fill on, the chosen colour, one step per graphic kind.
    FormattingPaletteWindowController::chooseColour() = [](const QColor&) { return QColor(Qt::green); };
    static_cast<QToolButton*>(palette.control("fillColorWellClicked:"))->click();
    EXPECT_TRUE(box->drawsFill());
    EXPECT_EQ(box->fillColor(), QColor(Qt::green));
    c->deselectGraphic(line); // the line draws no fill, so only the box reads as filled
    EXPECT_TRUE(static_cast<QCheckBox*>(palette.control("fillOnCheckBoxClicked:"))->isChecked());
    c->selectGraphic(line);
    // Line width from the pop-up.
    palette.widthPopupButton()->setCurrentIndex(6);
    Q_EMIT palette.widthPopupButton()->activated(6);
    EXPECT_EQ(box->lineWidth(), 3.0);
    EXPECT_EQ(line->lineWidth(), 3.0);
    EXPECT_EQ(palette.widthPopupButton()->currentText(), "3 pt");
    FormattingPaletteWindowController::chooseColour() = nullptr;
    // The align row: bottoms and vertical centres of the two.
    static_cast<QToolButton*>(palette.control("alignBottomEdges:"))->click();
    EXPECT_EQ(line->bounds().bottom(), box->bounds().bottom());
    static_cast<QToolButton*>(palette.control("alignVerticalCenters:"))->click();
    EXPECT_EQ(line->bounds().center().y(), box->bounds().center().y());
    EXPECT_EQ(w->document()->undoManager().undoText(), "Align Vertical Centers");
    // Spacing is set only from a field and stepper the selection does not enable.
    EXPECT_FALSE(palette.control("kernTextChanged:")->isEnabled());

    // Closed by the user it stays closed when another template window comes forward; Format reopens it.
    palette.close();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("formatting_palette_closed"));
    SKTDrawWindowController* other = open(3);
    ASSERT_TRUE(other);
    EXPECT_FALSE(palette.isVisible());
    other->toolbarItem("Format")->trigger();
    EXPECT_TRUE(palette.isVisible());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("formatting_palette_closed"));
    other->move(0, 0);
    palette.move(other->frameGeometry().right() + 8, 40);
    shoot(other, "formwright-template-window-format.png", {&palette});
    other->toolbarItem("Format")->trigger();
    EXPECT_FALSE(palette.isVisible());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("formatting_palette_closed"));
}

} // namespace

namespace {

// The open, non-modal Save sheet.
TFSaveSheetController* SaveSheet() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<TFSaveSheetController*>(w); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

TEST_F(FormwrightTemplateWindowTest, TheFieldsPalettePutsFieldsOnThePageRenamesThemAndSetsTheStamp) {
    SKTDrawWindowController* w = open(1);
    ASSERT_TRUE(w);
    SKTDrawDocument& doc = *w->document();
    // Never closed by the user, the palette opens with the window, titled for the form type.
    DataFieldPaletteWindowController* palette = w->getFieldsPalette();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->windowTitle(), doc.getPalleteTitle());
    // Pane 0 shows the header's 13 fields in 7 rows, the left column first.
    EXPECT_EQ(palette->pane(0)->findChildren<DataFieldView*>().size(), 13u);
    DataFieldView* date = palette->rowOfField(1);
    DataFieldView* po = palette->rowOfField(9);
    DataFieldView* eighth = palette->rowOfField(15); // "Rep", the first of the right column
    ASSERT_TRUE(date && po && eighth);
    EXPECT_EQ(date->pos(), QPoint(20, 2));
    EXPECT_EQ(po->pos(), QPoint(20, 2 + 4 * 22));
    EXPECT_EQ(eighth->pos(), QPoint(252, 2));
    EXPECT_TRUE(palette->pane(4)->isEnabled());
    EXPECT_TRUE(palette->pane(1)->isEnabled());

    // Ticking "P.O. No." puts its printed field on the page; undo takes it off and unticks the row.
    EXPECT_EQ(po->textField()->text(), "P.O. No.");
    po->printSwitch()->click();
    const auto onPage = [&doc](int number) {
        return std::count_if(doc.graphics().begin(), doc.graphics().end(),
                             [number](const GraphicPtr& g) { return g->fieldNumber() == number; });
    };
    EXPECT_EQ(onPage(9), 1);
    EXPECT_TRUE(doc.fieldWithNumber(9)->print());
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_EQ(onPage(9), 0);
    EXPECT_FALSE(po->printSwitch()->isChecked());
    EXPECT_TRUE(program->perform("redo:"));
    EXPECT_EQ(onPage(9), 1);
    EXPECT_TRUE(po->printSwitch()->isChecked());
    // Deleted on the page, its row unticks too.
    w->canvas()->clearSelection();
    for (const GraphicPtr& g : doc.graphics())
        if (g->fieldNumber() == 9)
            w->canvas()->selectGraphic(g.get());
    w->canvas()->deleteSelection();
    EXPECT_FALSE(po->printSwitch()->isChecked());
    po->printSwitch()->click();
    // The screen switch and the label: typed into the row, the field and its graphic take it.
    po->screenSwitch()->click();
    EXPECT_TRUE(doc.fieldWithNumber(9)->showScreenEntry());
    po->textField()->selectAll();
    QTest::keyClicks(po->textField(), "Order");
    EXPECT_EQ(doc.fieldWithNumber(9)->label(), "Order");
    EXPECT_EQ(po->textField()->placeholderText(), "P.O. No.");

    // The document reloads its fields (as the main program asks it to): the rows show the new ones.
    doc.reloadFieldsPalette();
    po = palette->rowOfField(9);
    ASSERT_TRUE(po);
    EXPECT_EQ(po->field(), doc.fieldWithNumber(9));
    EXPECT_EQ(po->textField()->text(), "Order");
    EXPECT_TRUE(po->printSwitch()->isChecked());

    // The stamp radio is a named step; undo moves the radio back.
    palette->stampRadio()->button(2)->click();
    EXPECT_EQ(doc.statusStampState(), 2);
    EXPECT_EQ(doc.undoManager().undoText(), "Set Status Stamp To Large");
    EXPECT_FALSE(w->canvas()->statusStampImage().isNull());
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_TRUE(palette->stampRadio()->button(0)->isChecked());
    EXPECT_TRUE(program->perform("redo:"));
    EXPECT_TRUE(palette->stampRadio()->button(2)->isChecked());
    EXPECT_TRUE(palette->stampPreviewButton()->isChecked());
    palette->stampPreviewButton()->click();
    EXPECT_FALSE(doc.statusStampPreviewed());
    EXPECT_EQ(doc.undoManager().undoText(), "Toggle Status Stamp Preview");
    palette->stampPreviewButton()->click();

    // The screenshot with both palettes beside the window.
    FormattingPaletteWindowController& format = FormattingPaletteWindowController::sharedInstance();
    format.openFormattingPalette();
    w->move(0, 0);
    palette->move(w->frameGeometry().right() + 8, 0);
    format.move(palette->frameGeometry().right() + 8, 0);
    shoot(w, "formwright-template-window-palettes.png", {palette, &format});
    format.hidePalette();

    // Save As: the template text the main program receives carries the renamed field on the page.
    EXPECT_TRUE(program->perform("saveDocumentAs:"));
    TFSaveSheetController* sheet = SaveSheet();
    ASSERT_TRUE(sheet);
    sheet->textField()->setText("My Invoice");
    sheet->okButton()->click();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "My Invoice");
    SKTDrawDocument saved(1);
    ASSERT_TRUE(saved.readFromData(saves[0].text));
    ASSERT_TRUE(saved.fieldWithNumber(9));
    EXPECT_TRUE(saved.fieldWithNumber(9)->print());
    EXPECT_TRUE(saved.fieldWithNumber(9)->showScreenEntry());
    EXPECT_EQ(saved.fieldWithNumber(9)->label(), "Order");
    EXPECT_EQ(saved.statusStampState(), 2);
}

TEST_F(FormwrightTemplateWindowTest, TheFieldsPaletteStaysClosedOnceClosedAndFollowsTheFormType) {
    SKTDrawWindowController* invoice = open(1);
    ASSERT_TRUE(invoice && invoice->getFieldsPalette());
    // Closed by the user: the default says so, and the next window opens without one.
    invoice->getFieldsPalette()->close();
    EXPECT_EQ(invoice->getFieldsPalette(), nullptr);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("fields_palette_closed"));
    EXPECT_FALSE(UserDefaults::standardUserDefaults().stringForKey("data_field_palette_location").isEmpty());

    SKTDrawWindowController* estimate = open(2);
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->getFieldsPalette(), nullptr);
    // The Fields item opens it: an estimate's stamp choice is off at None whatever the template says.
    estimate->document()->setStatusStampState(2);
    estimate->toolbarItem("Fields")->trigger();
    DataFieldPaletteWindowController* palette = estimate->getFieldsPalette();
    ASSERT_TRUE(palette);
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("fields_palette_closed"));
    EXPECT_TRUE(palette->stampRadio()->button(0)->isChecked());
    EXPECT_FALSE(palette->stampRadio()->button(2)->isEnabled());
    EXPECT_EQ(palette->stampRadio()->button(2)->toolTip(), "Estimates carry no status stamp.");
    EXPECT_FALSE(palette->stampPreviewButton()->isEnabled());
    EXPECT_FALSE(palette->pane(4)->isEnabled());
    // A pane folds away and comes back folded in the next palette.
    palette->pane(0)->titleButton()->click();
    EXPECT_FALSE(palette->pane(0)->body()->isVisible());
    estimate->toolbarItem("Fields")->trigger();
    EXPECT_EQ(estimate->getFieldsPalette(), nullptr);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("fields_palette_closed"));

    // A purchase order has no pane 1; a statement's rows carry the print switch only.
    UserDefaults::standardUserDefaults().setObject("fields_palette_closed", false);
    SKTDrawWindowController* order = open(5);
    ASSERT_TRUE(order && order->getFieldsPalette());
    EXPECT_FALSE(order->getFieldsPalette()->pane(1)->isEnabled());
    EXPECT_FALSE(order->getFieldsPalette()->pane(0)->isExpanded());
    EXPECT_FALSE(invoice->getFieldsPalette()); // the invoice's stayed closed
    SKTDrawWindowController* statement = open(6);
    ASSERT_TRUE(statement && statement->getFieldsPalette());
    EXPECT_FALSE(order->getFieldsPalette()->isVisible()); // only the front window's palette shows
    const auto rows = statement->getFieldsPalette()->pane(0)->findChildren<DataFieldView*>();
    ASSERT_FALSE(rows.empty());
    DataFieldView* row = rows.front();
    EXPECT_FALSE(row->printSwitch()->isHidden());
    EXPECT_TRUE(row->screenSwitch()->isHidden());
    EXPECT_EQ(statement->getFieldsPalette()->objectName(), "StatementFieldPalette");

    // A window that closes with its palette open leaves the default open.
    ASSERT_TRUE(statement->close());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("fields_palette_closed"));
}

} // namespace

namespace {

// A press, four moves and a release on the crop view, at points of the view (y upward).
void DragInCropView(FWCropView* view, QPointF from, QPointF to) {
    const double zoom = view->width() / view->canvasFrame().width();
    const auto at = [&](QPointF p) {
        return QPoint(int(std::lround(p.x() * zoom)),
                      int(std::lround((view->canvasFrame().height() - p.y()) * zoom)));
    };
    QTest::mousePress(view, Qt::LeftButton, {}, at(from));
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = at(from + (to - from) * i / 4.0);
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::LeftButton, {});
        QApplication::sendEvent(view, &e);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(to));
}

TEST_F(FormwrightTemplateWindowTest, CropCutsABitmapToItsPixelsAndAPdfPictureByItsDrawing) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    // A picture whose pixels tell where they came from: red is x, green is y.
    QImage pixels(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            pixels.setPixel(x, y, qRgb(x, y, 0));
    const QString file = dir.filePath("gradient.png");
    ASSERT_TRUE(pixels.save(file));
    chooseInPanel(file);
    w->toolbarItem("Add Image")->trigger();
    ASSERT_EQ(c->drawDocument().graphics().size(), 1u);
    auto* image = dynamic_cast<SKTImage*>(c->drawDocument().graphics().front().get());
    ASSERT_TRUE(image);
    image->setBounds(QRectF(200, 300, 200, 100));
    c->clearSelection();
    c->selectGraphic(image);

    // Crop starts at the inner 80 % with the selection put aside; Crop again cancels and gives it back.
    w->toolbarItem("Crop")->trigger();
    ASSERT_TRUE(w->cropController());
    FWCropView* view = w->cropController()->cropView();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_TRUE(c->selectedGraphics().empty());
    EXPECT_EQ(view->canvasFrame(), QRectF(196, 296, 208, 148));
    EXPECT_EQ(view->cropRect(), QRectF(24, 54, 160, 80));
    EXPECT_TRUE(w->toolbarItem("Crop")->isEnabled());
    w->toolbarItem("Crop")->trigger();
    EXPECT_FALSE(w->isCropping());
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{image});
    EXPECT_EQ(image->bounds(), QRectF(200, 300, 200, 100));

    // The left edge dragged 20 points in, the whole rectangle dragged past the picture's right edge.
    w->toolbarItem("Crop")->trigger();
    ASSERT_TRUE(w->cropController());
    view = w->cropController()->cropView();
    DragInCropView(view, {24, 94}, {44, 94});
    EXPECT_EQ(view->cropRect(), QRectF(44, 54, 140, 80));
    DragInCropView(view, {100, 94}, {400, 94});
    EXPECT_EQ(view->cropRect(), QRectF(64, 54, 140, 80));
    // Pressed outside the rectangle, the canvas is not drawn on: it beeps.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(beeps, 1);
    w->move(0, 0);
    shoot(w, "formwright-template-window-crop.png");
    view->applyButton()->click();
    EXPECT_FALSE(w->isCropping());
    EXPECT_EQ(image->bounds(), QRectF(260, 310, 140, 80));
    ASSERT_TRUE(image->image());
    EXPECT_EQ(image->image()->image.size(), QSize(140, 80));
    EXPECT_EQ(image->image()->image.pixel(0, 0), qRgb(60, 10, 0));
    EXPECT_EQ(image->image()->image.pixel(139, 79), qRgb(199, 89, 0));
    EXPECT_EQ(c->drawDocument().undoManager().undoText(), "Crop Image");
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{image});
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_EQ(image->bounds(), QRectF(200, 300, 200, 100));
    EXPECT_EQ(image->image()->image.size(), QSize(200, 100));

    // A PDF picture keeps its drawing and records the crop relative to it.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 200, 100), Qt::darkGreen);
    }
    const ImagePtr drawing = DesignerImage::FromBytes(pdf);
    ASSERT_TRUE(drawing);
    image->setImage(drawing);
    w->toolbarItem("Crop")->trigger();
    ASSERT_TRUE(w->cropController());
    EXPECT_EQ(w->cropController()->croppedImage(), drawing);
    EXPECT_TRUE(w->cropController()->drawsCropped());
    EXPECT_EQ(w->cropController()->croppedRect(), QRectF(20, 10, 160, 80));
    w->cropController()->cropView()->applyButton()->click();
    EXPECT_EQ(image->bounds(), QRectF(220, 310, 160, 80));
    EXPECT_EQ(c->drawDocument().undoManager().undoText(), "Crop Image");

    // A crop too small for a single pixel of the picture beeps, leaves it, and still ends crop mode.
    QImage two(2, 2, QImage::Format_RGB32);
    two.fill(Qt::blue);
    const ImagePtr tiny = DesignerImage::FromImage(two);
    image->setImage(tiny);
    image->setBounds(QRectF(200, 300, 200, 100));
    c->clearSelection();
    c->selectGraphic(image);
    w->toolbarItem("Crop")->trigger();
    ASSERT_TRUE(w->cropController());
    view = w->cropController()->cropView();
    DragInCropView(view, {24, 94}, {400, 94}); // the left edge up to 2 points short of the right
    EXPECT_EQ(view->cropRect().width(), 2);
    const int before = beeps;
    view->applyButton()->click();
    EXPECT_EQ(beeps, before + 1);
    EXPECT_FALSE(w->isCropping());
    EXPECT_EQ(image->image(), tiny);
    EXPECT_EQ(image->bounds(), QRectF(200, 300, 200, 100));
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{image});
}

} // namespace

namespace {

TEST_F(FormwrightTemplateWindowTest, TheUserCustomisesTheToolbarForEveryTemplateWindow) {
    SKTDrawWindowController* w = open(1);
    ASSERT_TRUE(w);
    SKTDrawWindowController* other = open(3);
    ASSERT_TRUE(other);
    // View > Customize Toolbar...: Crop goes, Preview moves to the front, pictures only.
    testsupport::whenModalRuns<TFToolbarPalette>(
        [](QWidget* d) { return qobject_cast<TFToolbarPalette*>(d); },
        [](TFToolbarPalette& palette) {
            auto* current = palette.findChild<QListWidget*>("currentItems");
            ASSERT_TRUE(current);
            const auto row = [current](const char* id) {
                for (int i = 0; i < current->count(); ++i)
                    if (current->item(i)->data(Qt::UserRole) == QLatin1String(id))
                        return i;
                return -1;
            };
            current->setCurrentRow(row("Crop"));
            palette.removeSelected();
            current->setCurrentRow(row("Preview"));
            while (current->currentRow() > 0)
                palette.moveSelected(-1);
            palette.setDisplayMode(TFToolbarPalette::IconOnly);
            palette.accept();
        });
    EXPECT_TRUE(program->perform("runToolbarCustomizationPalette:"));
    for (SKTDrawWindowController* window : {w, other}) {
        EXPECT_EQ(window->toolbarItem("Crop"), nullptr);
        ASSERT_TRUE(window->toolbarItem("Preview"));
        EXPECT_EQ(window->layoutToolbar()->actions().front(), window->toolbarItem("Preview"));
        EXPECT_EQ(window->layoutToolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    // A window opened later takes the saved set; a picture selected without the Crop item changes nothing.
    SKTDrawWindowController* later = open(4);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->toolbarItem("Crop"), nullptr);
    EXPECT_EQ(later->layoutToolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    chooseInPanel(pictureFile("logo.png", {40, 40}));
    later->toolbarItem("Add Image")->trigger();
    ASSERT_EQ(later->document()->graphics().size(), 1u);
    later->canvas()->selectGraphic(later->document()->graphics().front().get());
    EXPECT_TRUE(later->cropEnabled());
    // Cancelled, the palette changes nothing.
    testsupport::whenModalRuns<TFToolbarPalette>(
        [](QWidget* d) { return qobject_cast<TFToolbarPalette*>(d); },
        [](TFToolbarPalette& palette) {
            palette.useDefaultSet();
            palette.reject();
        });
    later->runToolbarCustomizationPalette();
    EXPECT_EQ(later->toolbarItem("Crop"), nullptr);
}

} // namespace

namespace {

TEST_F(FormwrightTemplateWindowTest, ThePalettesHideWhileAnotherWindowIsTheOneWorkedIn) {
    setDefault("formatting_palette_closed", false);
    SKTDrawWindowController* w = open(1);
    ASSERT_TRUE(w && w->getFieldsPalette());
    FormattingPaletteWindowController& format = FormattingPaletteWindowController::sharedInstance();
    EXPECT_TRUE(w->getFieldsPalette()->isVisible());
    EXPECT_TRUE(format.isVisible());
    // File > Open Template... comes to the front: both palettes go, the user's choice stays.
    EXPECT_TRUE(program->perform("openTemplate:"));
    QWidget* chooser = TFOpenTemplateWindowController::shared();
    ASSERT_TRUE(chooser);
    chooser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
    ASSERT_TRUE(formwrighttest::waitFor([&] { return !w->getFieldsPalette()->isVisible(); }));
    EXPECT_FALSE(format.isVisible());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("fields_palette_closed"));
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("formatting_palette_closed"));
    // Back in the template window they come back.
    w->raise();
    w->activateWindow();
    EXPECT_TRUE(formwrighttest::waitFor([&] { return w->getFieldsPalette()->isVisible(); }));
    EXPECT_TRUE(format.isVisible());
}

} // namespace

namespace {

// The sheet the command shows for the template; nullptr when none is open.
TFSaveSheetController* SheetFor(const SKTDrawWindowController* w) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFSaveSheetController*>(top);
            s && s->isVisible() && s->parentWidget() == w)
            return s;
    return nullptr;
}

TEST_F(FormwrightTemplateWindowTest, TheWindowMenuListsTemplateWindowsAndTheFileCommandsActOnTheFrontOne) {
    // No command of the menus is left without its handler.
    std::function<void(const MenuModel&)> walk = [&](const MenuModel& items) {
        for (const MenuEntry& e : items) {
            if (e.kind == MenuEntry::Kind::Submenu) {
                walk(e.items);
            } else if (e.kind != MenuEntry::Kind::Separator) {
                EXPECT_TRUE(program->handles(e.action)) << e.action.toStdString();
            }
        }
    };
    walk(program->menuTable());

    // A new template without the built-in text gets no window; the Open Template window comes forward.
    texts.erase(100 + kInvoice);
    ASSERT_TRUE(program->perform("newInvoice:"));
    EXPECT_EQ(program->delegate().allDocuments().size(), 1u);
    EXPECT_TRUE(SKTDrawWindowController::windows().empty());
    ASSERT_TRUE(TFOpenTemplateWindowController::shared());
    EXPECT_TRUE(TFOpenTemplateWindowController::shared()->isVisible());
    TFOpenTemplateWindowController::shared()->close();
    program->delegate().closeDocument(program->delegate().allDocuments().front());
    texts[100 + kInvoice] = formwrighttest::TemplateText(kInvoice);

    SKTDrawWindowController* invoice = open(kInvoice);
    ASSERT_TRUE(invoice);
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {0, "", kEstimate, false}));
    ASSERT_TRUE(formwrighttest::waitFor([] { return SKTDrawWindowController::windows().size() == 2; }));
    SKTDrawWindowController* estimate = SKTDrawWindowController::windows().back();
    ASSERT_NE(estimate, invoice);
    const auto windowMenu = [](SKTDrawWindowController* w) {
        QMenu* menu = w->menuBar()->findChild<QMenu*>("Window");
        Q_EMIT menu->aboutToShow();
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isChecked() ? "* " : "") + a->text();
        return std::make_pair(menu, items);
    };
    const QString invoiceTitle = invoice->document()->windowTitle();
    const QString estimateTitle = estimate->document()->windowTitle();
    EXPECT_EQ(windowMenu(estimate).second, (QStringList{"Minimize", "", invoiceTitle, "* " + estimateTitle}));

    // Choosing the invoice in the list brings it forward; the menu is rebuilt, not added to.
    auto [menu, items] = windowMenu(estimate);
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT")) {
        menu->popup(estimate->mapToGlobal(QPoint(200, 20)));
        QTest::qWait(50);
        shoot(menu, "formwright-window-menu.png");
        menu->hide();
    }
    menu->actions().at(2)->trigger();
    EXPECT_EQ(SKTDrawWindowController::front(), invoice);
    // On a display server the activation comes later.
    EXPECT_TRUE(QTest::qWaitForWindowActive(invoice));
    EXPECT_TRUE(program->validate("setFormType:", kInvoice).checked);
    EXPECT_EQ(windowMenu(invoice).second, (QStringList{"Minimize", "", "* " + invoiceTitle, estimateTitle}));

    // Save As is a sheet on the front template's window.
    ASSERT_TRUE(program->perform("saveDocumentAs:"));
    TFSaveSheetController* sheet = SheetFor(invoice);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->textField()->text(), invoice->document()->formName());
    sheet->reject();

    // Close closes the front template's window and its document, even while a palette is the active one.
    if (QWidget* palette = invoice->getFieldsPalette()) {
        palette->activateWindow();
        formwrighttest::waitFor([palette] { return QApplication::activeWindow() == palette; }, 1000);
    }
    SKTDrawDocument* estimateDoc = estimate->document();
    ASSERT_TRUE(program->perform("performClose:"));
    ASSERT_TRUE(formwrighttest::waitFor([] { return SKTDrawWindowController::windows().size() == 1; }));
    EXPECT_EQ(program->delegate().allDocuments(), (std::vector<SKTDrawDocument*>{estimateDoc}));
    EXPECT_EQ(windowMenu(estimate).second, (QStringList{"Minimize", "", "* " + estimateTitle}));
    ASSERT_TRUE(program->perform("saveDocument:"));
    sheet = SheetFor(estimate);
    ASSERT_TRUE(sheet);
    sheet->reject();
}

} // namespace
