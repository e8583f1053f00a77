#pragma once

// The seam between a form object and the widget that shows it. Core objects reach their control only
// through this interface; the widget layer registers the factory that makes the real ones (or adopts a
// widget the window already holds), and tests register a recording fake.

#include <QFont>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class EdListType;
class FormObj;
class QObject;

// The control types a form object can be shown by.
enum FormControlType : int16_t {
    kControlToggleButton = 0,
    kControlCheckBox = 1,
    kControlComboBox = 2, // a list-backed field: a combo box, or read-only text when not selectable
    kControlDateField = 3,
    kControlTextField = 4,
    kControlImage = 5,
    kControlPushButton = 6,
    kControlPlainPushButton = 7,
    kControlPopupButton = 8,
    kControlRadioButton = 9,
    kControlScroller = 10,
    kControlStaticText = 11,
    kControlTabView = 12,
    kControlFormView = 13, // a self-drawing view
};
inline constexpr int16_t kControlTypeCount = 14;

// A text control's text and its one selection, in characters.
struct FormTextState {
    QString text;
    int selStart = 0;
    int selEnd = 0;
};

class FormViewer {
public:
    virtual ~FormViewer() = default;

    // The toolkit object behind the viewer (the widget), nullptr for a fake.
    virtual QObject* object() const { return nullptr; }
    // Whether the viewer has a frame of its own (a cell that serves a table column has none).
    virtual bool hasFrame() const { return true; }
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual int intValue() const = 0;
    virtual void setIntValue(int value) = 0;
    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;
    // The shown string (the title of a button, the text of a field).
    virtual void setStringValue(const QString& text) = 0;
    // "" removes it; "\r" Return; "\x1b" Escape. Viewers that take no key equivalents ignore it.
    virtual void setKeyEquivalent(const QString& key) = 0;
    virtual QString keyEquivalent() const = 0;
    virtual void setNeedsDisplay() = 0;
    virtual bool canHighlight() const { return false; }
    virtual void highlight(bool) {}
    virtual void setAccessibilityDescription(const QString&) {}

    // Text controls.
    virtual FormTextState textState() const { return {}; }
    virtual void setTextState(const FormTextState&) {}
    virtual void setEditable(bool) {}
    // A field that shows only: the cursor over it (an id of GCursor's table), and a press on it is the
    // object's click rather than a text selection.
    virtual void setClickCursor(uint16_t) {}
    // Where the text sits across the field.
    virtual void setTextAlignment(Qt::Alignment) {}
    // The font the field's text shows in (a table cell takes its grid's).
    virtual void setFieldFont(const QFont&) {}
    // The alert sound of a key the field keeps out.
    virtual void beep() {}
    // A combo box: completes typed text from the list's names in the view (nullptr: none).
    virtual void setEdList(EdListType*, int16_t) {}
};

// What the factory is asked to make.
struct FormViewerRequest {
    int16_t controlType = kControlFormView;
    uint32_t style = 0;
    QString title; // null: none
    QRectF rect;   // already grown by the object's control fudge
    int32_t createParm = 0;
    int16_t border = 0;
    QObject* tableField = nullptr;
};

// Makes (or adopts) the viewer of an object; nullptr when none can be made (a picture that is not found).
using FormViewerFactory = std::function<std::unique_ptr<FormViewer>(
    FormObj& object, const FormViewerRequest& request, bool* adopted)>;
// Registers the factory; answers the previous one. Without one no object gets a viewer.
FormViewerFactory SetFormViewerFactory(FormViewerFactory factory);
const FormViewerFactory& GetFormViewerFactory();

// Home and End pressed in a row: the first press gives 1282 (Home) or 1284 (End), the second 1283 or 1285
// and starts the count again; any other key resets both counts and is answered unchanged.
uint16_t FormCountHomeEnd(uint16_t code);
