#pragma once

// A template's window: the program's menus, the "LayoutToolbar" with the drawing tools, the grid strip with
// the spacing slider, the rulers and the zooming scroll view over the plain background, the status-stamp
// preview and the guides added from the menu. The canvas reaches it only through CanvasController.

#include "designer/TemplateWindowRules.h"
#include "designer/ui/CanvasView.h"
#include "designer/ui/FieldsPalette.h"
#include "designer/ui/ImageCrop.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QToolBar;

namespace designer {

class AttachingSlider;
class FormwrightProgram;
class SKTZoomingScrollView;
class TFGridToolbar;

class SKTDrawWindowController : public QMainWindow, public CanvasController {
    Q_OBJECT
public:
    // The document's window, made and shown when it has none.
    static SKTDrawWindowController* showForDocument(SKTDrawDocument& document);
    static SKTDrawWindowController* windowForDocument(const SKTDrawDocument* document);
    // The template window the user works in: the active one, else the one used last.
    static SKTDrawWindowController* front();
    // Every template window showing a document, in the order they were opened.
    static std::vector<SKTDrawWindowController*> windows();
    static void closeAll();
    ~SKTDrawWindowController() override;

    SKTGraphicView* canvas() const { return m_canvas; }
    SKTZoomingScrollView* scrollView() const { return m_scrollView; }
    AttachingSlider* gridSlider() const { return m_slider; }
    TFGridToolbar* gridToolbar() const { return m_gridToolbar; }
    QToolBar* layoutToolbar() const { return m_toolbar; }
    // The toolbar's item of an identifier ("Fields", "Box" ...); nullptr for any other and for an item the
    // user took off the toolbar.
    QAction* toolbarItem(const QString& identifier) const;
    // The user's choice of items, their order and how they show, for every template window.
    void runToolbarCustomizationPalette();
    void applyToolbarConfiguration(const LayoutToolbarConfiguration& configuration);
    SKTDrawDocument* document() const { return m_document; }

    // ---- CanvasController
    int currentTypeOfTool() const override { return m_tool; }
    void setCurrentTypeOfTool(int tool) override;
    QString classOfObjectToCreate() const override;
    void setUpForPrintInfo() override { setUpForPrintInfo(nullptr); }
    void printInfoDidChange(const PrintInfo& info) override { setUpForPrintInfo(&info); }
    void documentReadComplete() override { setupStampDrawing(); }
    void reloadFieldsPalette() override;
    // Fresh menus each time, gone when they close.
    QMenu* contextualMenuForCanvas() override { return contextualMenu(false); }
    QMenu* contextualMenuForGraphic() override { return contextualMenu(true); }

    // ---- Fields palette: this window's own, open while the user keeps it open ("fields_palette_closed").
    void toggleFieldsPalette();
    DataFieldPaletteWindowController* getFieldsPalette() const { return m_fieldsPalette; }
    // The palette closed itself: forgotten, the default left as it set it.
    void palletteDidClose() { m_fieldsPalette = nullptr; }

    // ---- Zoom
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double factor);
    void zoomIn();
    void zoomOut();
    void zoomActualSize() { setZoomFactor(1.0); }

    // ---- Window size: a given print info always resizes; without one a window the user made smaller
    // than 90 % of its largest content keeps its size.
    void setUpForPrintInfo(const PrintInfo* info);

    // ---- Grid strip
    void toggleGridToolbar();
    void showGridToolbar(bool show, bool animate);
    bool gridToolbarIsAnimating() const { return m_gridToolbarIsAnimating; }

    // ---- Guides and stamp
    void createNonCollidingGuide(bool horizontal);
    void toggleStatusStampPreview();
    void setupStampDrawing();
    // Whether the stamp preview command applies to this template (not to estimates and statements).
    bool stampPreviewApplies() const;

    // ---- Format changes by name on the selection; false for a name that is none.
    bool handleFormatChange(const QString& name, const QVariant& value);

    // ---- Pictures
    void addImage();
    // Starts crop mode on the first selected picture (true), or cancels it when under way; false with a
    // warning when the picture is too near the page edges.
    bool cropAction();
    bool cropEnabled() const;
    bool isCropping() const override { return m_cropController != nullptr; }
    FWCropController* cropController() const { return m_cropController.get(); }
    // Crop mode ended: the graphics it kept are selected again.
    void cropDoneWithSelection(const std::vector<SKTGraphic*>& selection);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit SKTDrawWindowController(SKTDrawDocument& document);
    // The frame clipped to the visible frame of the window's screen: moved in, then shortened.
    void keepInsideScreen();
    void setupToolbar();
    void becomeMain();
    QMenu* contextualMenu(bool forGraphic);
    void setUpGraphicView();
    void applyGridToolbarDefault();
    void finishGridAnimation();
    QSize windowExtra() const;
    SKTDrawDocument* m_document;
    SKTGraphicView* m_canvas;
    SKTZoomingScrollView* m_scrollView;
    AttachingSlider* m_slider;
    TFGridToolbar* m_gridToolbar;
    QToolBar* m_toolbar = nullptr;
    QHash<QString, QAction*> m_items;
    QPointer<DataFieldPaletteWindowController> m_fieldsPalette;
    bool m_fittedFramed = false;
    std::unique_ptr<FWCropController> m_cropController;
    int m_tool = 0;
    double m_zoomFactor = 1.0;
    bool m_gridToolbarIsAnimating = false;
    QSizeF m_lastDocumentSize;
};

// The canvas's Edit, View and Arrange commands and the window's own in the program's menus, acting on the
// front template window.
void InstallCanvasCommands(FormwrightProgram& program);

} // namespace designer
