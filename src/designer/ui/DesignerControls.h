#pragma once

// Small controls of the designer's windows: the font panel that follows the selected text, the label field
// of a fields-palette row, the image pop-up button and the image view with a disabled look; a window kept
// inside its screen.

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QFontDialog;

namespace designer {

class DataField;
class SKTGraphicView;

// The one font panel: a non-modal font dialog showing the selected text's font; its changes go to the
// selection of the canvas it follows.
class FontPanelController : public QObject {
    Q_OBJECT
public:
    static FontPanelController& sharedInstance();
    ~FontPanelController() override;
    // The canvas's selection changed: the panel shows the last selected text graphic's font, marked
    // multiple when more than one is selected; a selection without text leaves the panel as it is.
    void handleSelectionChange(SKTGraphicView* canvas);
    void orderFrontFontPanel();
    QFontDialog* panel();
    bool isMultiple() const { return m_multiple; }
    QFont selectedFont() const { return m_font; }

private:
    FontPanelController() = default;
    void fontChosen(const QFont& font);
    std::unique_ptr<QFontDialog> m_panel;
    QPointer<SKTGraphicView> m_canvas;
    QFont m_font;
    bool m_multiple = false;
    bool m_showing = false;
};

// A fields-palette row's label: every change is the field's new label.
class DataFieldTextView : public QLineEdit {
    Q_OBJECT
public:
    explicit DataFieldTextView(QWidget* parent = nullptr);
    void setDataField(std::shared_ptr<DataField> field);
    DataField* myDataField() const { return m_field.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<DataField> m_field;
};

// An icon with a small arrow: the arrow (or the icon, when it shows the menu) opens the menu, which never
// marks an item; up or down arrow keys open it and space clicks.
class NorvaneImagePopupButton : public QToolButton {
    Q_OBJECT
public:
    explicit NorvaneImagePopupButton(QWidget* parent = nullptr);
    void setIconImage(const QIcon& icon) { setIcon(icon); }
    void setShowsMenuWhenIconClicked(bool on);
    bool showsMenuWhenIconClicked() const { return popupMode() == QToolButton::InstantPopup; }
    void setPopupMenu(QMenu* menu);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An image drawn at its own size from the view's origin, at half opacity when disabled.
class FWImageView : public QWidget {
    Q_OBJECT
public:
    explicit FWImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QImage m_image;
};

// Moves a top-level window back inside its screen's visible frame, its title bar included, and makes it
// no larger than that frame where it can be made smaller; and once more when the window system has settled.
void KeepInsideScreen(QWidget& window);

} // namespace designer
