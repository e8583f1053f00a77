#pragma once

// The Qt widgets of form objects behind the viewer seam: buttons, check boxes, radio buttons, labels,
// text fields that offer every key, paste and input-method text to their edit field first, and plain
// views for self-drawing objects. A widget of the window whose "tfTag" property is the object's id is
// adopted instead of making one.

#include "forms/FormViewer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

class FOEdit;
class QComboBox;
class QShortcut;

// A one-line text field of an edit field.
class FormsTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit FormsTextField(QWidget* parent = nullptr);

    // The hand-over for another one-line control of an edit field (a list field's picker). A key press
    // goes to the field first (its filter, exit keys and commands, a filtered paste): true when it is
    // done with, false leaves it to the control.
    static bool offerKey(QLineEdit& line, QKeyEvent& event);
    // Fills `filtered` with the input method's committed text through the field's filter; false when
    // the event goes on as it is.
    static bool filterCommit(const QLineEdit& line, const QInputMethodEvent& event,
                             QInputMethodEvent& filtered);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    FOEdit* edit() const;
};

// A multi-line text field of an edit field: the same hand-over of keys, pastes and input-method text.
class FormsTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FormsTextView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool focusNextPrevChild(bool next) override;

private:
    FOEdit* edit() const;
};

// The view of a self-drawing object: it paints through its object and, when the focus arrives by Tab
// or back-tab, selects the object in that direction.
class FormsView : public QWidget {
    Q_OBJECT
public:
    explicit FormsView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class QtFormViewer : public FormViewer {
public:
    QtFormViewer(QWidget* widget, int16_t controlType, bool adopted);
    ~QtFormViewer() override;

    QObject* object() const override { return widget_; }
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    void setEnabled(bool enabled) override;
    int intValue() const override;
    void setIntValue(int value) override;
    QString title() const override;
    void setTitle(const QString& title) override;
    void setStringValue(const QString& text) override;
    void setKeyEquivalent(const QString& key) override;
    QString keyEquivalent() const override { return key_; }
    void setNeedsDisplay() override;
    bool canHighlight() const override;
    void highlight(bool on) override;
    void setAccessibilityDescription(const QString& description) override;
    FormTextState textState() const override;
    void setTextState(const FormTextState& state) override;
    void setEditable(bool editable) override;
    void setClickCursor(uint16_t cursorID) override;
    void setTextAlignment(Qt::Alignment alignment) override;
    void setFieldFont(const QFont& font) override;
    void beep() override;
    void setEdList(EdListType* list, int16_t view) override;

private:
    QPointer<QWidget> widget_;
    int16_t controlType_;
    bool adopted_;
    QString key_;
    QPointer<QShortcut> escape_;
    std::unique_ptr<QObject> clicks_;
};

// Registers the factory of Qt viewers; the widgets are made in the window's form view.
void InstallQtFormViewers();

// Escape in the box's open list closes the list only, never the window's Cancel.
void KeepEscapeInList(QComboBox* combo);
