#pragma once

// The one formatting palette of all template windows: a tool window showing the selection's formatting
// from its model; every change goes by name and value to the front template window's document.

#include "designer/FormattingPaletteModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace designer {

class SKTGraphicView;

class FormattingPaletteWindowController : public QWidget {
    Q_OBJECT
public:
    static FormattingPaletteWindowController& sharedInstance();
    static bool exists();
    static void destroy();
    ~FormattingPaletteWindowController() override;

    // Opens the palette unless the user closed it ("formatting_palette_closed").
    void restoreFormattingPalette();
    void openFormattingPalette();
    void toggleFormattingPalette();
    // Hides it without changing the user's choice.
    void hidePalette();

    void handleSelectionChange(SKTGraphicView* canvas);
    const FormattingPaletteModel& model() const { return m_model; }
    // The palette's control that sends the action ("fillColorWellClicked:" ...); nullptr for none.
    QWidget* control(const QString& action) const { return m_controls.value(action); }
    QComboBox* widthPopupButton() const { return m_width; }
    bool isTextColorWellActive() const { return m_textWellActive; }
    // A colour well's choice, as the colour dialog gives it (tests set it instead of the dialog).
    static std::function<QColor(const QColor&)>& chooseColour();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The palette stays inside the screen as it shows, as a window manager places it (a move) and as it
    // grows.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormattingPaletteWindowController();
    void send(const QString& action, const QVariant& senderValue = {});
    void refreshControls();
    QToolButton* button(const QString& action, const QString& text, bool checkable = false);
    void colourWell(const QString& action, const char* key);
    FormattingPaletteModel m_model;
    QHash<QString, QWidget*> m_controls;
    QComboBox* m_width = nullptr;
    QSpinBox* m_kern = nullptr;
    QLineEdit* m_kernField = nullptr;
    QPointer<SKTGraphicView> m_canvas;
    bool m_textWellActive = false;
    bool m_refreshing = false;
};

} // namespace designer
