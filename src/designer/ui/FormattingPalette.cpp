/*
 * Builds a tool window of formatting controls and keeps it in step with the canvas selection. A
 * click writes its new value to the model where needed and then calls send(), which hands canvas
 * commands to the front window's canvas and turns the rest into a named change for that window.
 * send() ends in handleSelectionChange(), which reloads the model and redraws the controls through
 * refreshControls(). m_refreshing is set while that runs, so that signals set off by the redraw
 * send nothing back. Whether the user closed the palette is kept in the user defaults.
 */
#include "designer/ui/FormattingPalette.h"

#include "core/base/UserDefaults.h"
#include "designer/ui/CanvasView.h"
#include "designer/ui/DesignerControls.h"
#include "designer/ui/DrawWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace designer {

namespace {

// True after the user closes the palette and false after it is opened; restoreFormattingPalette()
// and toggleFormattingPalette() decide by this key, not by whether the window is visible.
const QString kClosedKey = QStringLiteral("formatting_palette_closed");

FormattingPaletteWindowController*& Shared() {
    static FormattingPaletteWindowController* shared = nullptr;
    return shared;
}

UserDefaults& Defaults() {
    return UserDefaults::standardUserDefaults();
}

} // namespace

// Returns a reference, so that assigning to it replaces the chooser for later clicks. The default
// blocks in the colour dialog and gives an invalid colour when the user cancels, which
// colourWell() takes as no change.
std::function<QColor(const QColor&)>& FormattingPaletteWindowController::chooseColour() {
    static std::function<QColor(const QColor&)> choose = [](const QColor& now) {
        return QColorDialog::getColor(now, nullptr, QStringLiteral("Colors"));
    };
    return choose;
}

FormattingPaletteWindowController& FormattingPaletteWindowController::sharedInstance() {
    if (!Shared())
        Shared() = new FormattingPaletteWindowController;
    return *Shared();
}

bool FormattingPaletteWindowController::exists() {
    return Shared() != nullptr;
}

// Deleting runs the destructor, which resets the shared pointer, so a second call deletes null and
// does nothing, and a later sharedInstance() makes a new palette.
void FormattingPaletteWindowController::destroy() {
    delete Shared();
}

FormattingPaletteWindowController::~FormattingPaletteWindowController() {
    if (Shared() == this)
        Shared() = nullptr;
}

// Makes a button whose click sends its own action name, and files it in m_controls under that
// name. It has no parent until the constructor puts it in the grid, which then takes it over.
QToolButton* FormattingPaletteWindowController::button(const QString& action, const QString& text,
                                                       bool checkable) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setObjectName(action);
    b->setCheckable(checkable);
    connect(b, &QToolButton::clicked, this, [this, action] { send(action); });
    m_controls.insert(action, b);
    return b;
}

void FormattingPaletteWindowController::colourWell(const QString& action, const char* key) {
    auto* b = new QToolButton;
    b->setObjectName(action);
    b->setFixedSize(36, 20);
    const QString k = QLatin1String(key);
    connect(b, &QToolButton::clicked, this, [this, action, k] {
        // The flag covers just the time the chooser is running. It is cleared before the validity
        // test, so that a cancelled choice clears it too.
        m_textWellActive = action == QLatin1String("textColorWellClicked:");
        const QColor chosen = chooseColour()(m_model.colour(k));
        m_textWellActive = false;
        if (chosen.isValid())
            send(action, chosen);
    });
    m_controls.insert(action, b);
}

// Fills the grid row by row, filing the controls in m_controls under their action names, then puts
// the model in its no-selection state. All controls must be filed before the closing
// refreshControls(), which dereferences many of them without a test for null.
FormattingPaletteWindowController::FormattingPaletteWindowController() : QWidget(nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("formattingPalette"));
    setWindowTitle(QStringLiteral("Format"));
    // Keeps the keyboard focus in the template window when the palette comes up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto addRow = [&](const char* label, std::initializer_list<QWidget*> widgets) {
        grid->addWidget(new QLabel(QLatin1String(label)), row, 0);
        int column = 1;
        for (QWidget* w : widgets)
            grid->addWidget(w, row, column++);
        ++row;
    };
    // Alignment buttons set the model's value, then send it.
    const auto alignButton = [&](const char* key, const char* action, int value, const char* text) {
        // button() files each one under a name with its value, as in "horizontalTextChanged:1" for
        // Center, because m_controls needs distinct keys. Its click would send that numbered name,
        // so the connection is dropped and replaced by one that stores 1 in the model and sends
        // "horizontalTextChanged:".
        QToolButton* b =
            button(QStringLiteral("%1%2").arg(QLatin1String(action)).arg(value), QLatin1String(text), true);
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this, key, action, value] {
            // No sender value goes along here, so the model has to hold the new value before
            // send() asks it for the change.
            m_model.setValue(QLatin1String(key), value);
            send(QLatin1String(action));
        });
        return b;
    };
    addRow("Text", {alignButton("textHorizontalSetting", "horizontalTextChanged:", 0, "Left"),
                    alignButton("textHorizontalSetting", "horizontalTextChanged:", 1, "Center"),
                    alignButton("textHorizontalSetting", "horizontalTextChanged:", 2, "Right")});
    addRow("", {alignButton("textVerticalSetting", "verticalTextChanged:", 0, "Top"),
                alignButton("textVerticalSetting", "verticalTextChanged:", 1, "Middle"),
                alignButton("textVerticalSetting", "verticalTextChanged:", 2, "Bottom")});
    colourWell(QStringLiteral("textColorWellClicked:"), "textColor");
    addRow("Text color", {m_controls.value(QStringLiteral("textColorWellClicked:"))});

    QWidget* sides[4];
    const char* names[] = {"left", "right", "top", "bottom"};
    const char* titles[] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        const QString key = QStringLiteral("%1Side").arg(QLatin1String(names[i]));
        const QString action = QStringLiteral("%1SideClicked:").arg(QLatin1String(names[i]));
        QToolButton* b = button(action, QLatin1String(titles[i]), true);
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this, key, action](bool on) {
            m_model.setValue(key, on);
            send(action);
        });
        sides[i] = b;
    }
    addRow("Sides", {sides[0], sides[1], sides[2], sides[3]});

    m_width = new QComboBox;
    m_width->setObjectName(QStringLiteral("lineWidthClicked:"));
    // An entry's place in kLineWidths is its index in the popup and also the value stored in the
    // model, so reordering the table changes what a stored index means: the third entry is stored
    // as 2.0.
    for (const LineWidthEntry& e : kLineWidths)
        m_width->addItem(QIcon(QStringLiteral(":/bundle/designer/%1.png").arg(QLatin1String(e.image))),
                         QLatin1String(e.title));
    // activated comes from the user's choice alone, so the setCurrentIndex() in refreshControls()
    // sends no change.
    connect(m_width, &QComboBox::activated, this, [this](int index) {
        m_model.setValue(QStringLiteral("lineWidth"), double(index));
        send(QStringLiteral("lineWidthClicked:"));
    });
    m_controls.insert(QStringLiteral("lineWidthClicked:"), m_width);
    colourWell(QStringLiteral("lineColorWellClicked:"), "strokeColor");
    addRow("Line", {m_width, m_controls.value(QStringLiteral("lineColorWellClicked:"))});

    auto* fill = new QCheckBox(QStringLiteral("Fill"));
    fill->setObjectName(QStringLiteral("fillOnCheckBoxClicked:"));
    connect(fill, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setValue(QStringLiteral("fillOn"), on);
        send(QStringLiteral("fillOnCheckBoxClicked:"));
    });
    m_controls.insert(QStringLiteral("fillOnCheckBoxClicked:"), fill);
    colourWell(QStringLiteral("fillColorWellClicked:"), "fillColor");
    addRow("Fill", {fill, m_controls.value(QStringLiteral("fillColorWellClicked:"))});

    addRow("Order", {button(QStringLiteral("bringToFront:"), QStringLiteral("Front")),
                     button(QStringLiteral("bringForward:"), QStringLiteral("Forward")),
                     button(QStringLiteral("sendBackward:"), QStringLiteral("Backward")),
                     button(QStringLiteral("sendToBack:"), QStringLiteral("Back"))});
    addRow("Align", {button(QStringLiteral("alignLeftEdges:"), QStringLiteral("Left")),
                     button(QStringLiteral("alignHorizontalCenters:"), QStringLiteral("Center")),
                     button(QStringLiteral("alignRightEdges:"), QStringLiteral("Right")),
                     button(QStringLiteral("alignTopEdges:"), QStringLiteral("Top"))});
    addRow("", {button(QStringLiteral("alignVerticalCenters:"), QStringLiteral("Middle")),
                button(QStringLiteral("alignBottomEdges:"), QStringLiteral("Bottom"))});
    addRow("Label", {button(QStringLiteral("fieldLayoutHorizontalClicked:"), QStringLiteral("Beside"), true),
                     button(QStringLiteral("fieldLayoutVerticalClicked:"), QStringLiteral("Above"), true)});

    m_kern = new QSpinBox;
    m_kern->setObjectName(QStringLiteral("kernStepped:"));
    m_kern->setRange(-1, 100);
    // valueChanged also fires for changes made in code, hence the test. The number travels as the
    // sender value, whereas the text field beside it goes through the model's kernAmount.
    connect(m_kern, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing)
            send(QStringLiteral("kernStepped:"), v);
    });
    m_controls.insert(QStringLiteral("kernStepped:"), m_kern);
    m_kernField = new QLineEdit;
    m_kernField->setObjectName(QStringLiteral("kernTextChanged:"));
    m_kernField->setMaximumWidth(60);
    // Fires on Return and when the field loses focus. Disabling the field in refreshControls() can
    // take its focus away, and the test keeps that from sending a half-typed value.
    connect(m_kernField, &QLineEdit::editingFinished, this, [this] {
        if (m_refreshing)
            return;
        m_model.setValue(QStringLiteral("kernAmount"), m_kernField->text());
        send(QStringLiteral("kernTextChanged:"));
    });
    m_controls.insert(QStringLiteral("kernTextChanged:"), m_kernField);
    auto* font = new QToolButton;
    font->setText(QStringLiteral("Font..."));
    font->setObjectName(QStringLiteral("fontPanel:"));
    connect(font, &QToolButton::clicked, this, [this] {
        FontPanelController::sharedInstance().orderFrontFontPanel();
        FontPanelController::sharedInstance().handleSelectionChange(m_canvas);
    });
    m_controls.insert(QStringLiteral("fontPanel:"), font);
    addRow("Spacing", {m_kernField, m_kern, font});
    m_model.setPaletteToNoSelectionState();
    refreshControls();
}

// The path of a user's change. It does nothing during a refresh or when there is no front template
// window. A colour well or the spin box passes its value in senderValue; the other controls leave
// it empty, having put theirs in the model or needing none.
void FormattingPaletteWindowController::send(const QString& action, const QVariant& senderValue) {
    if (m_refreshing)
        return;
    SKTDrawWindowController* w = SKTDrawWindowController::front();
    if (!w)
        return;
    // The canvas's own arrange commands go to it; the rest are the document's format changes.
    if (SKTGraphicView::CanvasActions().contains(action)) {
        w->canvas()->perform(action);
    } else {
        const auto [name, value] = m_model.changeForControl(action, senderValue);
        w->handleFormatChange(name, value);
    }
    // The change may have altered what the controls should show, such as which stacking commands
    // are still possible, so the model is loaded again from the canvas.
    handleSelectionChange(w->canvas());
}

void FormattingPaletteWindowController::handleSelectionChange(SKTGraphicView* canvas) {
    m_canvas = canvas;
    if (!canvas) {
        m_model.setPaletteToNoSelectionState();
    } else {
        // The flags come from the canvas's own command validation, so the palette's order buttons
        // agree with what the canvas would accept.
        StackingState stacking;
        stacking.bringToFront = canvas->validate(QStringLiteral("bringToFront:")).enabled;
        stacking.bringForward = canvas->validate(QStringLiteral("bringForward:")).enabled;
        stacking.sendToBack = canvas->validate(QStringLiteral("sendToBack:")).enabled;
        stacking.sendBackward = canvas->validate(QStringLiteral("sendBackward:")).enabled;
        m_model.handleSelectionChange(canvas->orderedSelectedGraphics(), stacking);
    }
    refreshControls();
}

void FormattingPaletteWindowController::refreshControls() {
    m_refreshing = true;
    const auto enable = [this](std::initializer_list<const char*> actions, const char* key) {
        for (const char* a : actions)
            if (QWidget* w = m_controls.value(QLatin1String(a)))
                w->setEnabled(m_model.flag(QLatin1String(key)));
    };
    // Each button is checked by comparison, so at most one of a group is down: a
    // textHorizontalSetting of 1 checks Center and releases Left and Right, and a value outside 0
    // to 2 leaves all three up.
    for (int v = 0; v < 3; ++v) {
        m_controls.value(QStringLiteral("horizontalTextChanged:%1").arg(v))
            ->setEnabled(m_model.flag("textControlEnableSetting"));
        m_controls.value(QStringLiteral("verticalTextChanged:%1").arg(v))
            ->setEnabled(m_model.flag("textControlEnableSetting"));
        static_cast<QToolButton*>(m_controls.value(QStringLiteral("horizontalTextChanged:%1").arg(v)))
            ->setChecked(m_model.integer("textHorizontalSetting") == v);
        static_cast<QToolButton*>(m_controls.value(QStringLiteral("verticalTextChanged:%1").arg(v)))
            ->setChecked(m_model.integer("textVerticalSetting") == v);
    }
    enable({"textColorWellClicked:"}, "textControlEnableSetting");
    enable({"leftSideClicked:", "rightSideClicked:", "topSideClicked:", "bottomSideClicked:"},
           "sidesControlEnableSetting");
    for (const char* side : {"left", "right", "top", "bottom"})
        static_cast<QToolButton*>(m_controls.value(QStringLiteral("%1SideClicked:").arg(QLatin1String(side))))
            ->setChecked(m_model.flag(QStringLiteral("%1Side").arg(QLatin1String(side))));
    enable({"lineWidthClicked:", "lineColorWellClicked:"}, "linesControlEnableSetting");
    enable({"fillOnCheckBoxClicked:", "fillColorWellClicked:"}, "fillControlEnableSetting");
    static_cast<QCheckBox*>(m_controls.value(QStringLiteral("fillOnCheckBoxClicked:")))
        ->setChecked(m_model.flag("fillOn"));
    enable({"bringToFront:"}, "BringToFrontEnabled");
    enable({"bringForward:"}, "BringForwardEnabled");
    enable({"sendToBack:"}, "SendToBackEnabled");
    enable({"sendBackward:"}, "SendBackwardEnabled");
    enable({"alignLeftEdges:", "alignHorizontalCenters:", "alignRightEdges:", "alignTopEdges:",
            "alignVerticalCenters:", "alignBottomEdges:"},
           "alignControlsEnabledSetting");
    enable({"fieldLayoutHorizontalClicked:", "fieldLayoutVerticalClicked:"}, "labelLocationEnablingSetting");
    // One flag drives the pair: labelLocation true presses Beside, false presses Above.
    static_cast<QToolButton*>(m_controls.value(QStringLiteral("fieldLayoutHorizontalClicked:")))
        ->setChecked(m_model.flag("labelLocation"));
    static_cast<QToolButton*>(m_controls.value(QStringLiteral("fieldLayoutVerticalClicked:")))
        ->setChecked(!m_model.flag("labelLocation"));
    m_kern->setEnabled(m_model.flag("kernEnabled"));
    m_kernField->setEnabled(m_model.flag("kernEnabled"));
    // Leaves the text alone while the user is typing in it.
    if (!m_kernField->hasFocus())
        m_kernField->setText(m_model.value(QStringLiteral("kernAmount")).toString());
    m_width->setCurrentIndex(m_model.integer("lineWidth"));
    for (const auto& [action, key] :
         {std::pair{"textColorWellClicked:", "textColor"}, std::pair{"lineColorWellClicked:", "strokeColor"},
          std::pair{"fillColorWellClicked:", "fillColor"}})
        m_controls.value(QLatin1String(action))
            ->setStyleSheet(QStringLiteral("background: %1").arg(m_model.colour(QLatin1String(key)).name()));
    m_refreshing = false;
}

// A palette put away by hidePalette() comes back this way, since hiding leaves the stored choice
// alone.
void FormattingPaletteWindowController::restoreFormattingPalette() {
    if (!Defaults().boolForKey(kClosedKey))
        openFormattingPalette();
}

void FormattingPaletteWindowController::openFormattingPalette() {
    show();
    Defaults().setObject(kClosedKey, false);
}

// Goes by the stored choice, not by visibility. close() already stores true through closeEvent();
// the last line is needed for the show() branch, which stores nothing by itself.
void FormattingPaletteWindowController::toggleFormattingPalette() {
    const bool closed = Defaults().boolForKey(kClosedKey);
    if (closed)
        show();
    else
        close();
    Defaults().setObject(kClosedKey, !closed);
}

void FormattingPaletteWindowController::hidePalette() {
    hide();
}

// Reached from the title bar as well as from toggleFormattingPalette(). The window is hidden, not
// deleted, since no delete-on-close attribute is set.
void FormattingPaletteWindowController::closeEvent(QCloseEvent* event) {
    Defaults().setObject(kClosedKey, true);
    QWidget::closeEvent(event);
}

void FormattingPaletteWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepInsideScreen(*this);
}

// Moves made before the palette is visible are skipped; showEvent() makes the check then.
void FormattingPaletteWindowController::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible())
        KeepInsideScreen(*this);
}

void FormattingPaletteWindowController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible())
        KeepInsideScreen(*this);
}

} // namespace designer
