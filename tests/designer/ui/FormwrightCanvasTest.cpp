// The canvas in the window the designer opens for a new template, driven by the mouse, the keys and the
// menus.

#include "FormwrightTestSupport.h"

#include "../../support/Screenshot.h"
#include "../../support/TestPaths.h"

#include "core/base/UserDefaults.h"
#include "designer/CanvasArrange.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"
#include "designer/Table.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/FieldsPalette.h"
#include "platform/PropertyList.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace designer;

namespace {

class FormwrightCanvasTest : public formwrighttest::LinkedFormwright {
protected:
    void SetUp() override {
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        LinkedFormwright::SetUp();
        setDefault("SnapToGrid", false);
        setDefault("kSmartGuidesOnKey", false);
        setDefault("ShowGrid", false);
        setDefault("RulersVisible", true);
        SetDesignerBeep([this] { ++beeps; });
    }
    void TearDown() override {
        LinkedFormwright::TearDown();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    static void setDefault(const char* key, const QVariant& value) {
        UserDefaults::standardUserDefaults().setObject(QLatin1String(key), value);
    }

    // A new template from the File menu: its canvas window comes forward.
    SKTDrawWindowController* open(const char* action = "newInvoice:") {
        EXPECT_TRUE(program->perform(QLatin1String(action)));
        SKTDrawWindowController* w = SKTDrawWindowController::front();
        EXPECT_NE(w, nullptr);
        if (w) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    static QPoint at(SKTGraphicView* c, QPointF p) { return (p * c->zoomFactor()).toPoint(); }
    static void press(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(w, Qt::LeftButton, m, p);
    }
    static void release(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(w, Qt::LeftButton, m, p);
    }
    // A move with the button held, delivered to the widget that has the press.
    static void moveHeld(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      m);
        QApplication::sendEvent(w, &e);
    }
    // Press, a few moves and the release, in page points.
    static void drag(SKTGraphicView* c, QPointF from, QPointF to, Qt::KeyboardModifiers m = {}) {
        press(c, at(c, from), m);
        for (int i = 1; i <= 4; ++i)
            moveHeld(c, at(c, from + (to - from) * i / 4.0), m);
        release(c, at(c, to), m);
    }
    static std::shared_ptr<SKTRectangle> box(SKTGraphicView* c, QPointF from, QPointF to) {
        SKTDrawWindowController* w = static_cast<SKTDrawWindowController*>(c->drawWindowController());
        w->setCurrentTypeOfTool(3);
        drag(c, from, to);
        auto made = std::dynamic_pointer_cast<SKTRectangle>(c->drawDocument().graphics().front());
        EXPECT_NE(made, nullptr);
        return made;
    }
    static void shoot(QWidget* w, const char* name) {
        if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT"))
            testsupport::SaveScreenshot(w, {}, testsupport::BesideTest(QLatin1String(name)), true);
    }

    int beeps = 0;
};

} // namespace

TEST_F(FormwrightCanvasTest, ToolsDrawAndTheMouseMovesAndResizesWithSnapping) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = c->drawDocument();
    QUndoStack& undo = doc.undoManager();

    // A box drawn with the tool, which goes back to the arrow.
    auto a = box(c, {10, 10}, {50, 40});
    EXPECT_EQ(a->bounds(), QRectF(10, 10, 40, 30));
    EXPECT_EQ(undo.undoText(), "Create SKTRectangle");
    EXPECT_EQ(w->currentTypeOfTool(), 0);
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{a.get()});

    // Grid 18: the selection's origin dragged toward (30, 33) lands at (36, 36).
    setDefault("SnapToGrid", true);
    drag(c, {20, 20}, {40, 43});
    EXPECT_EQ(a->bounds().topLeft(), QPointF(36, 36));
    EXPECT_EQ(undo.undoText(), "Move");
    drag(c, {46, 46}, {35, 35}); // origin toward (25, 25)
    EXPECT_EQ(a->bounds().topLeft(), QPointF(18, 18));

    // The lower-right knob, snapped to the grid.
    drag(c, {58, 48}, {100, 100});
    EXPECT_EQ(a->bounds(), QRectF(18, 18, 90, 90));
    EXPECT_EQ(undo.undoText(), "Resize");

    // Option mirrors the resize about the centre of where it was.
    setDefault("SnapToGrid", false);
    drag(c, {108, 108}, {118, 113}, Qt::AltModifier);
    EXPECT_EQ(a->bounds(), QRectF(8, 13, 110, 100));

    // Tool 1: text without a box, edited at once.
    w->setCurrentTypeOfTool(1);
    drag(c, {200, 200}, {300, 240});
    auto* text = dynamic_cast<SKTTextArea*>(doc.graphics().front().get());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->leftSide() || text->rightSide() || text->topSide() || text->bottomSide());
    ASSERT_TRUE(c->editorView());
    // The point lies under the editor, another view of the window: no graphic there.
    EXPECT_EQ(c->graphicUnderPoint({250, 220}), nullptr);
    QTest::keyClicks(c->editorView(), "Due");
    press(c, at(c, {400, 500}));
    release(c, at(c, {400, 500}));
    EXPECT_EQ(text->text(), "Due");
    EXPECT_EQ(c->editorView(), nullptr);

    // The font panel's change reaches the text and passes the box by.
    c->selectGraphic(text);
    c->selectGraphic(a.get());
    c->changeFont([](const std::optional<std::pair<QString, double>>& font) {
        return std::pair{font ? font->first : QStringLiteral("Helvetica"), 20.0};
    });
    ASSERT_TRUE(text->getFont());
    EXPECT_EQ(text->getFont()->second, 20);
    EXPECT_EQ(undo.undoText(), "Change Font");

    // A level line moves by its own origin too.
    w->setCurrentTypeOfTool(4);
    drag(c, {10, 400}, {100, 400});
    auto* line = dynamic_cast<SKTLine*>(doc.graphics().front().get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->bounds().height(), 0);
    setDefault("SnapToGrid", true);
    drag(c, {50, 400}, {70, 420}); // origin toward (30, 420)
    EXPECT_EQ(line->bounds().topLeft(), QPointF(36, 414));
    setDefault("SnapToGrid", false);

    // Each step undoes.
    while (undo.canUndo())
        undo.undo();
    EXPECT_TRUE(doc.graphics().empty());
}

TEST_F(FormwrightCanvasTest, PressesRubberBandsAndShiftChooseTheSelection) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    auto a = box(c, {10, 10}, {50, 40});
    auto b = box(c, {100, 10}, {140, 40});
    const auto selection = [c] { return c->selectedGraphics(); };

    // A band over both selects both; the label shows its size while dragging.
    press(c, at(c, {5, 5}));
    moveHeld(c, at(c, {80, 30}));
    moveHeld(c, at(c, {150, 50}));
    ASSERT_TRUE(c->valueView());
    EXPECT_EQ(c->valueView()->string(), " W: 145.0 pt\n H: 45.0 pt");
    release(c, at(c, {150, 50}));
    EXPECT_EQ(c->valueView(), nullptr);
    EXPECT_EQ(selection().size(), 2u);

    // A press on a selected graphic without moving leaves it the only one.
    press(c, at(c, {20, 20}));
    release(c, at(c, {20, 20}));
    EXPECT_EQ(selection(), std::vector<SKTGraphic*>{a.get()});

    // Shift-drag of an unselected one adds it and moves both.
    drag(c, {120, 20}, {120, 60}, Qt::ShiftModifier);
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_EQ(a->bounds().y(), 50);
    EXPECT_EQ(b->bounds().y(), 50);

    // Shift-press on a selected one deselects it and moves nothing.
    drag(c, {120, 60}, {200, 200}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::vector<SKTGraphic*>{a.get()});
    EXPECT_EQ(b->bounds().topLeft(), QPointF(100, 50));

    // With Option the band deselects what it touches, and shows it so while dragging.
    c->selectAll();
    const Qt::KeyboardModifiers keep = Qt::ShiftModifier | Qt::AltModifier;
    press(c, at(c, {150, 70}), keep);
    moveHeld(c, at(c, {130, 100}), keep);
    EXPECT_EQ(selection().size(), 2u);
    // Left of an upper-left corner the knob's frame shows only on a graphic drawn selected.
    const QImage drawn = c->grab().toImage();
    const auto knobShown = [&](const SKTGraphic& g) {
        return drawn.pixelColor(at(c, g.bounds().topLeft() + QPointF(-3, 2))) != QColor(Qt::white);
    };
    EXPECT_TRUE(knobShown(*a));
    EXPECT_FALSE(knobShown(*b));
    release(c, at(c, {130, 100}), keep);
    EXPECT_EQ(selection(), std::vector<SKTGraphic*>{a.get()});

    // A band touching nothing clears the selection even with Shift.
    drag(c, {300, 300}, {350, 350}, Qt::ShiftModifier);
    EXPECT_TRUE(selection().empty());

    // A secondary click with Shift adds to the selection; without, it selects alone.
    c->selectGraphic(a.get());
    QContextMenuEvent shifted(QContextMenuEvent::Mouse, at(c, {120, 60}), c->mapToGlobal(at(c, {120, 60})),
                              Qt::ShiftModifier);
    QApplication::sendEvent(c, &shifted);
    EXPECT_EQ(selection().size(), 2u);
    c->clearSelection();
    c->selectGraphic(a.get());
    QContextMenuEvent plain(QContextMenuEvent::Mouse, at(c, {120, 60}), c->mapToGlobal(at(c, {120, 60})));
    QApplication::sendEvent(c, &plain);
    EXPECT_EQ(selection(), std::vector<SKTGraphic*>{b.get()});
}

TEST_F(FormwrightCanvasTest, GuidesComeOutOfTheRulersSnapAndGoWhenDraggedOff) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = c->drawDocument();
    FWRuler* top = w->scrollView()->horizontalRuler();
    ASSERT_TRUE(top->isVisible());
    const auto onRuler = [&](QPointF canvas) { return top->mapFromGlobal(c->mapToGlobal(at(c, canvas))); };

    // Released before reaching the page: no guide.
    press(top, onRuler({100, -10}));
    moveHeld(top, onRuler({100, -5}));
    release(top, onRuler({100, -5}));
    EXPECT_TRUE(doc.guides().empty());

    // Pulled onto the page and dragged to y = 90; the template now has changes to save.
    EXPECT_FALSE(doc.isDocumentEdited());
    press(top, onRuler({100, -10}));
    moveHeld(top, onRuler({100, 40}));
    ASSERT_EQ(doc.guides().size(), 1u);
    moveHeld(top, onRuler({100, 90}));
    EXPECT_EQ(c->rulerGuideLocation(), 90);
    release(top, onRuler({100, 90}));
    ASSERT_EQ(doc.guides().size(), 1u);
    EXPECT_FALSE(doc.guides()[0].vertical);
    EXPECT_EQ(doc.guides()[0].location, 90);
    EXPECT_FALSE(c->rulerGuideLocation());
    EXPECT_TRUE(doc.isDocumentEdited());

    // A box moved near it snaps onto it.
    auto a = box(c, {10, 10}, {50, 40});
    drag(c, {20, 20}, {20, 98.5});
    EXPECT_EQ(a->bounds().y(), 90);

    // The guide dragged from the canvas above the page goes.
    c->clearSelection();
    drag(c, {300, 90}, {300, -3});
    EXPECT_TRUE(doc.guides().empty());
}

TEST_F(FormwrightCanvasTest, SmartGuidesGridAndLabelArePictured) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    setDefault("ShowGrid", true);
    c->drawDocument().guides().push_back(FWGuide{true, 216});
    auto a = box(c, {40, 40}, {130, 80});
    auto b = box(c, {200, 150}, {300, 190});
    setDefault("kSmartGuidesOnKey", true);
    for (const double zoom : {1.0, 2.0}) {
        w->scrollView()->setFactor(zoom);
        w->scrollView()->horizontalScrollBar()->setValue(0);
        w->scrollView()->verticalScrollBar()->setValue(0);
        // b's left edge dragged near a's: a smart guide shows and b snaps onto it.
        const QRectF before = b->bounds();
        press(c, at(c, {250, 170}));
        moveHeld(c, at(c, {240, 160}));
        moveHeld(c, at(c, {91.5, 170}));
        ASSERT_TRUE(c->smartPaths().paths.contains(1)) << zoom;
        shoot(w,
              zoom == 1 ? "formwright-canvas-smart-guide-100.png" : "formwright-canvas-smart-guide-200.png");
        release(c, at(c, {91.5, 170}));
        EXPECT_EQ(b->bounds().x(), 40) << zoom;
        EXPECT_TRUE(c->smartPaths().empty());
        c->drawDocument().undoManager().undo();
        EXPECT_EQ(b->bounds(), before);

        press(c, at(c, {100, 180}));
        moveHeld(c, at(c, {120, 200}));
        moveHeld(c, at(c, {190, 230}));
        ASSERT_TRUE(c->valueView());
        EXPECT_EQ(c->valueView()->string(), " W: 90.0 pt\n H: 50.0 pt");
        shoot(w, zoom == 1 ? "formwright-canvas-label-100.png" : "formwright-canvas-label-200.png");
        release(c, at(c, {190, 230}));
    }
}

TEST_F(FormwrightCanvasTest, KeysNudgeAndDelete) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = c->drawDocument();
    QUndoStack& undo = doc.undoManager();
    UserDefaults::standardUserDefaults().removeObjectForKey("ShowGrid");
    EXPECT_FALSE(c->showsGrid());
    EXPECT_EQ(c->gridSpacing(), 18);
    auto a = box(c, {10, 10}, {50, 40});
    auto b = box(c, {100, 100}, {140, 140});
    c->clearSelection();
    QSignalSpy changes(c, &SKTGraphicView::selectionDidChange);
    c->clearSelection();
    EXPECT_EQ(changes.count(), 0);
    const int steps = undo.count();
    QTest::keyClick(c, Qt::Key_Right);
    EXPECT_EQ(undo.count(), steps);
    EXPECT_NE(c->lastUndoActionName(), "Nudge");

    c->selectGraphic(a.get());
    QTest::keyClick(c, Qt::Key_Right);
    EXPECT_EQ(a->bounds().x(), 11);
    EXPECT_EQ(undo.undoText(), "Nudge");
    EXPECT_TRUE(c->knobsHidden());
    QTest::keyClick(c, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(a->bounds().y(), 28);
    // One that would leave the canvas stays while the others move; the step is still named.
    c->selectGraphic(b.get());
    QTest::keyClick(c, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(c, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(a->bounds().y(), 10);
    EXPECT_EQ(b->bounds().y(), 64);
    EXPECT_EQ(c->lastUndoActionName(), "Nudge");
    EXPECT_TRUE(formwrighttest::waitFor([c] { return !c->knobsHidden(); }));

    // A member of a printed field does not nudge.
    const auto field =
        std::find_if(doc.formFields().begin(), doc.formFields().end(), [](const DataFieldPtr& f) {
            return f->sectionNumber() != 2 && f->sectionNumber() != 3 && !f->print() && !f->neverPrint();
        });
    ASSERT_NE(field, doc.formFields().end());
    (*field)->setPrint(true);
    auto* printed = dynamic_cast<PrintedField*>(doc.graphics().front().get());
    ASSERT_NE(printed, nullptr);
    c->clearSelection();
    c->selectGraphic(printed->getDataField());
    const QRectF part = printed->getDataField()->bounds();
    QTest::keyClick(c, Qt::Key_Right);
    EXPECT_EQ(printed->getDataField()->bounds(), part);

    // A double click on its label edits the label in place; the field takes the new label.
    SKTTextArea* label = printed->getLabelField();
    ASSERT_NE(label, nullptr);
    const QPoint onLabel = at(c, label->bounds().center());
    QTest::mouseClick(c, Qt::LeftButton, {}, onLabel);
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{printed});
    QTest::mouseDClick(c, Qt::LeftButton, {}, onLabel);
    ASSERT_TRUE(c->editorView());
    EXPECT_EQ(c->editingGraphic(), label);
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{label});
    c->editorView()->selectAll();
    QTest::keyClicks(c->editorView(), "Ship To");
    c->endEditing();
    EXPECT_EQ(label->text(), "Ship To");
    EXPECT_EQ((*field)->label(), "Ship To");
    EXPECT_EQ(undo.undoText(), "Edit Text");

    QTest::keyClick(c, Qt::Key_A);
    EXPECT_EQ(beeps, 1);

    // Cut takes it away as one step; paste puts it back where it was.
    c->clearSelection();
    c->selectGraphic(b.get());
    EXPECT_TRUE(program->perform("cut:"));
    EXPECT_EQ(doc.indexOfGraphic(b.get()), -1);
    EXPECT_EQ(undo.undoText(), "Cut");
    EXPECT_TRUE(program->perform("paste:"));
    EXPECT_EQ(doc.graphics().front()->bounds(), b->bounds());
    c->clearSelection();
    c->selectGraphic(a.get());
    QTest::keyClick(c, Qt::Key_Backspace);
    EXPECT_EQ(doc.indexOfGraphic(a.get()), -1);
    EXPECT_EQ(undo.undoText(), "Delete");
    EXPECT_TRUE(c->selectedGraphics().empty());
}

TEST_F(FormwrightCanvasTest, TheMenusArrangeGroupAndCopyBetweenTemplates) {
    SKTDrawWindowController* first = open();
    ASSERT_TRUE(first);
    SKTGraphicView* c = first->canvas();
    auto a = box(c, {10, 10}, {50, 40});
    auto b = box(c, {100, 30}, {140, 60});
    auto d = box(c, {200, 50}, {240, 80});
    c->clearSelection();
    for (auto* g : {a.get(), b.get(), d.get()})
        c->selectGraphic(g);
    EXPECT_TRUE(program->perform("alignTopEdges:"));
    for (auto* g : {b.get(), d.get()})
        EXPECT_EQ(g->bounds().y(), 10);
    EXPECT_EQ(c->drawDocument().undoManager().undoText(), "Align Top Edges");
    EXPECT_FALSE(program->validate("unGroup:", 0).enabled);
    EXPECT_EQ(program->validate("toggleRuler:", 0).title, "Hide Rulers");
    EXPECT_TRUE(program->perform("group:"));
    ASSERT_EQ(c->selectedGraphics().size(), 1u);
    EXPECT_EQ(c->selectedGraphics().front()->className(), "Group");
    const QPointF grouped = c->selectedGraphics().front()->bounds().topLeft();
    EXPECT_TRUE(program->perform("copy:"));

    // Pasted into a second template, twice: the second copy steps by the grid.
    SKTDrawWindowController* second = open("newEstimate:");
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    SKTGraphicView* other = second->canvas();
    EXPECT_TRUE(program->perform("paste:"));
    EXPECT_EQ(other->drawDocument().graphics().size(), 4u);
    auto* group = dynamic_cast<Group*>(other->selectedGraphics().front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->bounds().topLeft(), grouped);
    EXPECT_TRUE(program->perform("paste:"));
    EXPECT_EQ(other->selectedGraphics().front()->bounds().topLeft(), grouped + QPointF(18, 18));
    EXPECT_EQ(other->drawDocument().undoManager().undoText(), "Paste");

    // A member of a printed field is a part: cutting, copying, deleting and duplicating it are disabled.
    SKTDrawDocument& doc = other->drawDocument();
    const auto field =
        std::find_if(doc.formFields().begin(), doc.formFields().end(), [](const DataFieldPtr& f) {
            return f->sectionNumber() != 2 && f->sectionNumber() != 3 && !f->print() && !f->neverPrint();
        });
    ASSERT_NE(field, doc.formFields().end());
    (*field)->setPrint(true);
    auto* printed = dynamic_cast<PrintedField*>(doc.graphics().front().get());
    ASSERT_NE(printed, nullptr);
    other->clearSelection();
    other->selectGraphic(printed->getDataField());
    for (const char* action : {"cut:", "copy:", "delete:", "duplicate:"})
        EXPECT_FALSE(program->validate(action, 0).enabled) << action;
    other->clearSelection();
    other->selectGraphic(printed);
    EXPECT_TRUE(program->validate("copy:", 0).enabled);
    doc.undoManager().undo();

    // Another program's archive naming a class outside the list beeps and pastes nothing.
    auto foreign = std::make_shared<ArchiveObject>();
    foreign->classes = QStringList{"MyView", "NSObject"};
    auto* data = new QMimeData;
    data->setData(kPrivateGraphicsType, ArchivedData(QVariantList{ArchiveValue(foreign)}));
    QGuiApplication::clipboard()->setMimeData(data);
    const size_t count = other->drawDocument().graphics().size();
    EXPECT_TRUE(program->perform("paste:"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(other->drawDocument().graphics().size(), count);

    // A picture from the clipboard has its lower left at (50, 50).
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    auto* image = new QMimeData;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    image->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_TRUE(program->perform("paste:"));
    ASSERT_EQ(other->drawDocument().graphics().front()->className(), "SKTImage");
    EXPECT_EQ(other->drawDocument().graphics().front()->bounds(), QRectF(50, 30, 30, 20));

    // A colour dropped on a box fills it opaque; on empty canvas it does nothing.
    auto target = box(other, {300, 300}, {360, 340});
    QMimeData colour;
    colour.setColorData(QColor(0, 128, 0, 100));
    const auto dropAt = [other](const QMimeData& data, QPointF p) {
        QDragEnterEvent enter(at(other, p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(other, &enter);
        QDropEvent drop(QPointF(at(other, p)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(other, &drop);
    };
    dropAt(colour, {320, 320});
    EXPECT_TRUE(target->drawsFill());
    EXPECT_EQ(target->fillColor(), QColor(0, 128, 0));
    EXPECT_EQ(other->drawDocument().undoManager().undoText(), "Set Fill Color");
    const size_t before = other->drawDocument().graphics().size();
    dropAt(colour, {500, 600});
    EXPECT_EQ(other->drawDocument().graphics().size(), before);
    // A picture file dropped becomes a picture with its top left at the point.
    const QString file = dir.filePath("logo.png");
    ASSERT_TRUE(picture.save(file));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    dropAt(files, {400, 500});
    EXPECT_EQ(other->drawDocument().graphics().front()->bounds(), QRectF(400, 500, 30, 20));
    files.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)});
    dropAt(files, {400, 500});
    EXPECT_EQ(other->drawDocument().graphics().size(), before + 1);

    // Ungroup with two groups selected removes both.
    other->clearSelection();
    for (const GraphicPtr& g : std::vector<GraphicPtr>(other->drawDocument().graphics()))
        if (g->className() == "Group")
            other->selectGraphic(g.get());
    ASSERT_EQ(other->selectedGraphics().size(), 2u);
    EXPECT_TRUE(program->perform("unGroup:"));
    for (const GraphicPtr& g : other->drawDocument().graphics())
        EXPECT_NE(g->className(), "Group");
}

TEST_F(FormwrightCanvasTest, ZoomingInScrollsTheSelectionIntoView) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    auto a = box(c, {500, 700}, {560, 740});
    SKTZoomingScrollView* view = w->scrollView();
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(program->perform("zoomIn:"));
    EXPECT_EQ(view->factor(), 1.25);
    view->setFactor(2.0);
    const QRect shown(-c->pos(), view->viewport()->size());
    EXPECT_TRUE(shown.intersects(c->widgetRect(a->bounds()).toRect()));
    EXPECT_EQ(view->factorPopUpButton()->currentText(), "200%");
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    view->setFactor(1.0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    // The slider follows the units and shows the spacing over its knob.
    w->gridSlider()->setupSliderForUnits(2);
    EXPECT_NEAR(w->gridSlider()->minimumPoints(), 5.67, 0.01);
    EXPECT_NEAR(w->gridSlider()->maximumPoints(), 34.02, 0.01);
    w->gridSlider()->setupSliderForUnits(1);
    w->gridSlider()->setFloatValue(24);
    EXPECT_EQ(c->gridSpacing(), 24);
    w->gridSlider()->setSliderDown(true);
    ASSERT_TRUE(w->gridSlider()->valueView());
    EXPECT_EQ(w->gridSlider()->valueView()->frame().width(), 56);
    EXPECT_EQ(w->gridSlider()->valueView()->string(), " 24.0 pt ");
    w->gridSlider()->setSliderDown(false);
    EXPECT_FALSE(w->gridSlider()->valueView());

    FWBackgroundView plain;
    plain.resize(10, 10);
    EXPECT_EQ(plain.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(FWMenuTitleTransformer(true), "Hide Grid Toolbar");
    EXPECT_EQ(FWMenuTitleTransformer(false), "Show Grid Toolbar");
    EXPECT_TRUE(FWMenuTitleTransformer(QStringLiteral("yes")).isEmpty());
}

namespace {

// The menu a secondary click pops up, once it shows.
QMenu* PoppedUpMenu() {
    formwrighttest::waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                            1000);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* MenuAction(QMenu* menu, const char* action) {
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(action))
            return a;
    return nullptr;
}

} // namespace

TEST_F(FormwrightCanvasTest, SecondaryClicksOpenTheCanvasAndGraphicMenus) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = c->drawDocument();
    auto a = box(c, {100, 100}, {160, 140});
    auto b = box(c, {300, 100}, {360, 140});
    c->clearSelection();
    const auto secondaryClick = [c](QPointF p, Qt::KeyboardModifiers m = {}) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at(c, p), c->mapToGlobal(at(c, p)), m);
        QApplication::sendEvent(c, &e);
        return PoppedUpMenu();
    };

    // On the empty canvas: the canvas menu, its items validated as it opens.
    QMenu* menu = secondaryClick({400, 400});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "contextualMenuForCanvas");
    ASSERT_TRUE(MenuAction(menu, "addGuideHorizontal:"));
    EXPECT_TRUE(MenuAction(menu, "selectAll:")->isEnabled());
    MenuAction(menu, "addGuideHorizontal:")->trigger();
    menu->close();
    ASSERT_EQ(doc.guides().size(), 1u);
    EXPECT_EQ(doc.guides()[0].location, 36);

    // On a graphic: it alone is selected, with Shift it joins the selection; Delete removes both.
    menu = secondaryClick({120, 120});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "contextualMenuForGraphic");
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{a.get()});
    EXPECT_FALSE(MenuAction(menu, "unGroup:")->isEnabled());
    EXPECT_TRUE(MenuAction(menu, "bringToFront:")->isEnabled());
    menu->close();
    menu = secondaryClick({320, 120}, Qt::ShiftModifier);
    ASSERT_TRUE(menu);
    EXPECT_EQ(c->selectedGraphics().size(), 2u);
    MenuAction(menu, "group:")->trigger();
    menu->close();
    ASSERT_EQ(c->selectedGraphics().size(), 1u);
    EXPECT_EQ(c->selectedGraphics().front()->className(), "Group");
    // Between the two boxes the click lands on the group; its menu ungroups, then a box is deleted.
    c->clearSelection();
    menu = secondaryClick({230, 120});
    ASSERT_TRUE(menu);
    ASSERT_EQ(c->selectedGraphics().size(), 1u);
    EXPECT_EQ(c->selectedGraphics().front()->className(), "Group");
    ASSERT_TRUE(MenuAction(menu, "unGroup:")->isEnabled());
    MenuAction(menu, "unGroup:")->trigger();
    menu->close();
    EXPECT_EQ(doc.graphics().size(), 2u);
    menu = secondaryClick({120, 120});
    ASSERT_TRUE(menu);
    EXPECT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{a.get()});
    MenuAction(menu, "delete:")->trigger();
    menu->close();
    EXPECT_EQ(doc.graphics().size(), 1u);
    EXPECT_EQ(doc.undoManager().undoText(), "Delete");
}

TEST_F(FormwrightCanvasTest, ATablesColumnsResizeMoveAndItsHeaderLineDrags) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTGraphicView* c = w->canvas();
    SKTDrawDocument& doc = c->drawDocument();
    // Three line-item columns, ticked in the fields palette.
    ASSERT_TRUE(w->getFieldsPalette());
    std::vector<int32_t> numbers;
    for (const char* label : {"Item", "Description", "Quantity"}) {
        DataField* field = nullptr;
        for (const DataFieldPtr& f : doc.formFields())
            if (f->label() == QLatin1String(label) && f->sectionNumber() == 3)
                field = f.get();
        ASSERT_TRUE(field) << label;
        numbers.push_back(field->printFieldNum());
        w->getFieldsPalette()->rowOfField(field->printFieldNum())->printSwitch()->click();
    }
    Table* table = doc.getTheTable();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->columnFieldNumbers(), numbers);
    table->moveBy(QPointF(100, 300) - table->bounds().topLeft());
    const QRectF bounds = table->bounds();
    const double header = table->headerHeight();
    const double body = bounds.y() + header + 20;
    const double width0 = table->getOneColumnBody(0)->bounds().width();
    const double width1 = table->getOneColumnBody(1)->bounds().width();
    // A click selects the table.
    c->clearSelection();
    press(c, at(c, {bounds.x() + 10, body}));
    release(c, at(c, {bounds.x() + 10, body}));
    ASSERT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{table});

    // The line between the first two columns: the first widens, the second gives way, the table stays.
    const double divider = bounds.x() + width0;
    drag(c, {divider, body}, {divider + 20, body});
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(0)->bounds().width(), width0 + 20);
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(1)->bounds().width(), width1 - 20);
    EXPECT_EQ(table->bounds(), bounds);
    EXPECT_EQ(doc.undoManager().undoText(), "Resize");
    EXPECT_TRUE(program->perform("undo:"));
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(0)->bounds().width(), width0);

    // The first column's heading, clicked, then dragged into the third column: it lands before it on
    // release.
    const double headingY = bounds.y() + header / 2;
    const double third = bounds.x() + width0 + width1 + 5;
    press(c, at(c, {bounds.x() + 10, headingY}));
    release(c, at(c, {bounds.x() + 10, headingY}));
    ASSERT_EQ(c->selectedGraphics(), std::vector<SKTGraphic*>{table->getOneColumnLabel(0)});
    press(c, at(c, {bounds.x() + 10, headingY}));
    moveHeld(c, at(c, {bounds.x() + 11, headingY}));
    for (int i = 1; i <= 4; ++i)
        moveHeld(c, at(c, {bounds.x() + 11 + (third - bounds.x() - 11) * i / 4.0, headingY}));
    EXPECT_EQ(table->columnFieldNumbers(), numbers); // the order changes only on release
    release(c, at(c, {third, headingY}));
    EXPECT_EQ(table->columnFieldNumbers(), (std::vector<int32_t>{numbers[1], numbers[0], numbers[2]}));
    EXPECT_EQ(table->getOneColumnBody(0)->bounds().x(), bounds.x());

    // The knob on the line under the headings of the selected table: the headings grow, the bodies shrink
    // from the top.
    c->clearSelection();
    c->selectGraphic(table);
    const QPointF knob = table->getCenterLineKnobPoint();
    const QRectF heading0 = table->getOneColumnLabel(0)->bounds();
    drag(c, knob, knob + QPointF(0, 10));
    EXPECT_NEAR(table->getOneColumnLabel(0)->bounds().height(), heading0.height() + 10, 0.5);
    EXPECT_NEAR(table->getOneColumnBody(0)->bounds().y(), knob.y() + 10, 0.5);
    EXPECT_EQ(table->bounds().bottom(), bounds.bottom());
}

TEST_F(FormwrightCanvasTest, TheZoomAndEnvelopePopUpsEndTheScrollerRowWithAndWithoutRulers) {
    SKTDrawWindowController* w = open();
    ASSERT_TRUE(w);
    SKTZoomingScrollView* view = w->scrollView();
    for (const bool rulers : {true, false, true}) {
        EXPECT_TRUE(program->perform("toggleRuler:"));
        QCoreApplication::processEvents();
        ASSERT_EQ(view->rulersVisible(), !rulers);
        const auto inView = [view](QWidget* child) {
            return QRect(child->mapTo(view, QPoint(0, 0)), child->size());
        };
        const QRect zoom = inView(view->factorPopUpButton());
        const QRect envelope = inView(view->envelopePopupButton());
        const QRect bar = inView(view->horizontalScrollBar());
        const QRect port = inView(view->viewport());
        // The pop-ups follow the scroller on its row, the zoom pop-up last, up to the row's right end under
        // the page (past the vertical ruler when it shows).
        EXPECT_EQ(zoom.right(), port.right()) << rulers;
        EXPECT_EQ(envelope.right() + 1, zoom.left()) << rulers;
        EXPECT_LE(bar.right(), envelope.left()) << rulers;
        EXPECT_EQ(zoom.top(), port.bottom() + 1) << rulers;
        EXPECT_EQ(bar.left(), port.left() - (view->rulersVisible() ? FWRuler::kThickness : 0)) << rulers;
    }
}
