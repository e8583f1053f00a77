/*
 * Holds the shared font panel, some small widgets and the routine that keeps a window on its
 * screen. The font panel works in both directions: a selection change pushes the selected text's
 * font into the dialog, and a choice in the dialog goes back to the followed canvas, with a flag
 * that stops the first from setting off the second. The screen fitting runs at once and again from
 * a timer that belongs to the window.
 */
#include "designer/ui/DesignerControls.h"

#include "designer/DataField.h"
#include "designer/SKTTextArea.h"
#include "designer/ui/CanvasView.h"

#include <QEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace designer {

// The instance is never deleted, so its dialog is not torn down among the static objects at exit,
// when the application object may be gone.
FontPanelController& FontPanelController::sharedInstance() {
    static FontPanelController* shared = new FontPanelController;
    return *shared;
}

FontPanelController::~FontPanelController() = default;

// The dialog is made on first use, so other code here tests m_panel rather than calling this when
// it only wants to refresh a panel that exists.
QFontDialog* FontPanelController::panel() {
    if (!m_panel) {
        m_panel = std::make_unique<QFontDialog>();
        m_panel->setObjectName(QStringLiteral("fontPanel"));
        m_panel->setOption(QFontDialog::NoButtons);
        m_panel->setOption(QFontDialog::DontUseNativeDialog);
        m_panel->setWindowModality(Qt::NonModal);
        m_panel->setWindowFlag(Qt::Tool);
        m_panel->setWindowTitle(QStringLiteral("Fonts"));
        connect(m_panel.get(), &QFontDialog::currentFontChanged, this, &FontPanelController::fontChosen);
    }
    return m_panel.get();
}

void FontPanelController::orderFrontFontPanel() {
    panel()->show();
    panel()->raise();
}

// The canvas is stored even when the selection holds no text, and a null canvas makes later font
// choices do nothing. The font is kept in m_font whether or not the dialog has been made.
void FontPanelController::handleSelectionChange(SKTGraphicView* canvas) {
    m_canvas = canvas;
    if (!canvas)
        return;
    std::vector<const SKTTextArea*> texts;
    for (const SKTGraphic* g : canvas->selectedGraphics())
        if (const auto* t = dynamic_cast<const SKTTextArea*>(g))
            texts.push_back(t);
    if (texts.empty())
        return;
    m_multiple = texts.size() > 1;
    const auto font = texts.back()->getFont();
    QFont shown(font ? font->first : QStringLiteral("Helvetica"));
    shown.setPointSizeF(font ? font->second : 12);
    m_font = shown;
    if (m_panel) {
        // Setting the panel's font is no change of the user's.
        m_showing = true;
        m_panel->setCurrentFont(shown);
        m_panel->setWindowTitle(m_multiple ? QStringLiteral("Fonts (multiple)") : QStringLiteral("Fonts"));
        m_showing = false;
    }
}

void FontPanelController::fontChosen(const QFont& font) {
    if (m_showing || !m_canvas)
        return;
    m_font = font;
    const std::pair<QString, double> chosen{font.family(), font.pointSizeF()};
    // Each selected text gets the same family and size, whatever its old font was, which is why
    // the callback ignores its argument.
    m_canvas->changeFont([chosen](const std::optional<std::pair<QString, double>>&) { return chosen; });
}

DataFieldTextView::DataFieldTextView(QWidget* parent) : QLineEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // textEdited comes from typing and not from setText, so showing another field in setDataField
    // does not write a label back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_field)
            m_field->setLabel(text);
    });
}

void DataFieldTextView::setDataField(std::shared_ptr<DataField> field) {
    m_field = std::move(field);
    setText(m_field ? m_field->label() : QString());
}

void DataFieldTextView::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (QWidget* w = window()) {
        w->raise();
        w->activateWindow();
    }
}

NorvaneImagePopupButton::NorvaneImagePopupButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setIconSize(QSize(32, 32));
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
}

void NorvaneImagePopupButton::setShowsMenuWhenIconClicked(bool on) {
    setPopupMode(on ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
}

void NorvaneImagePopupButton::setPopupMenu(QMenu* menu) {
    setMenu(menu);
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [menu] {
            for (QAction* a : menu->actions())
                a->setChecked(false);
        });
}

void NorvaneImagePopupButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        showMenu();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        click();
        return;
    }
    // Ignoring the event passes other keys, such as Tab or a shortcut, on to the parent widget.
    event->ignore();
}

FWImageView::FWImageView(QWidget* parent) : QWidget(parent) {}

void FWImageView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void FWImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    p.drawImage(QPointF(0, 0), m_image);
}

void FWImageView::changeEvent(QEvent* event) {
    // The opacity in paintEvent depends on the enabled state, so a change of it needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

namespace {
void fitInsideScreen(QWidget& window) {
    const QScreen* s = window.screen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    const QRect frame = window.frameGeometry();
    // move takes the position of the frame but resize takes the size without it, so the title bar
    // and borders are measured here and subtracted again below.
    const QSize decoration = frame.size() - window.size();
    QRect fitted(frame.topLeft(), frame.size().boundedTo(avail.size()));
    // The size was bounded first, so the upper limit is never below the lower one, as std::clamp
    // requires. QRect::right is left + width - 1, hence the + 1: on a screen 1920 wide starting at
    // 0, a frame 800 wide at 1500 moves to 1920 - 800 = 1120.
    fitted.moveLeft(std::clamp(fitted.left(), avail.left(), avail.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), avail.top(), avail.bottom() + 1 - fitted.height()));
    if (fitted == frame)
        return;
    window.move(fitted.topLeft());
    if (fitted.size() != frame.size())
        window.resize(fitted.size() - decoration);
}
} // namespace

void KeepInsideScreen(QWidget& window) {
    fitInsideScreen(window);
    // A window manager can change the frame after the last move or resize it reports: the place is checked
    // again once its answers have settled (each move that check makes starts it again where the window
    // checks its moves).
    auto* again = window.findChild<QTimer*>(QStringLiteral("keepInsideScreen"), Qt::FindDirectChildrenOnly);
    if (!again) {
        // The timer is a child of the window and dies with it, so the reference caught by the
        // lambda stays valid, and later calls find it by name.
        again = new QTimer(&window);
        again->setObjectName(QStringLiteral("keepInsideScreen"));
        again->setSingleShot(true);
        again->setInterval(250);
        QObject::connect(again, &QTimer::timeout, &window, [&window] {
            if (window.isVisible())
                fitInsideScreen(window);
        });
    }
    // Starting a running timer sets it back to 250 ms, so a burst of moves ends in one check.
    again->start();
}

} // namespace designer
