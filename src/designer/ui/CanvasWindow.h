#pragma once

// The least window that holds a template's canvas: the program's menus, the grid strip with the drawing
// tools and the spacing slider, and the zooming scroll view. The template window takes its place later;
// the canvas reaches it only through CanvasController.

#include "designer/ui/CanvasView.h"

#include <QWidget>

class QComboBox;

namespace designer {

class AttachingSlider;
class FormwrightProgram;
class SKTZoomingScrollView;
class TFGridToolbar;

class TFCanvasWindow : public QWidget, public CanvasController {
    Q_OBJECT
public:
    // The document's window, made and shown when it has none.
    static TFCanvasWindow* showForDocument(SKTDrawDocument& document);
    static TFCanvasWindow* windowForDocument(const SKTDrawDocument* document);
    // The canvas window the user works in: the active one, else the one used last.
    static TFCanvasWindow* front();
    static void closeAll();
    ~TFCanvasWindow() override;

    SKTGraphicView* canvas() const { return m_canvas; }
    SKTZoomingScrollView* scrollView() const { return m_scrollView; }
    AttachingSlider* gridSlider() const { return m_slider; }
    QComboBox* toolPopUp() const { return m_tools; }
    SKTDrawDocument* document() const { return m_document; }

    // ---- CanvasController
    int currentTypeOfTool() const override { return m_tool; }
    void setCurrentTypeOfTool(int tool) override;
    QString classOfObjectToCreate() const override;
    // Steps through the zoom table.
    void zoom(bool in);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit TFCanvasWindow(SKTDrawDocument& document);
    SKTDrawDocument* m_document;
    SKTGraphicView* m_canvas;
    SKTZoomingScrollView* m_scrollView;
    AttachingSlider* m_slider;
    QComboBox* m_tools;
    TFGridToolbar* m_gridToolbar;
    int m_tool = 0;
};

// The canvas's Edit, View and Arrange commands in the program's menus, acting on the front canvas.
void InstallCanvasCommands(FormwrightProgram& program);

} // namespace designer
