/*
 * Makes or adopts the Qt widget of a form object and returns the viewer through which the object
 * reads and sets its text, selection, value and state. Input runs the other way: text fields offer
 * keys, pastes and input-method text to the object's FOEdit, and keys it does not take go on to
 * Qt's editor. Tab is caught in event(), before Qt can turn it into a focus move. Control types
 * without a Qt counterpart here get a FormsView, which paints by calling the object and appears to
 * screen readers as a table. Widgets find their object through FormObjOf at the time of use, so
 * they do nothing special when there is none.
 */
#include "controls/ui/QtFormViewer.h"

#include "controls/FOControlCommon.h"
#include "controls/FOEdit.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormObj.h"
#include "forms/GCursor.h"
#include "forms/ui/FieldEditor.h"
#include "forms/ui/FormContextMenu.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/FormsListField.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// An object with an id of zero or less finds nothing and gets a new widget. Of several widgets
// with the same tag, the first in Qt's child order is taken.
QWidget* findTagged(QWidget* root, int16_t id) {
    if (!root || id <= 0)
        return nullptr;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->property("tfTag").isValid() && w->property("tfTag").toInt() == id)
            return w;
    return nullptr;
}

// The result is null just for an image whose picture cannot be loaded; the factory then returns no
// viewer. A type without a case becomes a self-drawing FormsView.
QWidget* makeControl(const FormViewerRequest& request, QWidget* parent) {
    switch (request.controlType) {
    case kControlToggleButton: {
        auto* b = new QPushButton(parent);
        b->setCheckable(true);
        return b;
    }
    case kControlCheckBox:
        return new QCheckBox(parent);
    case kControlRadioButton:
        return new QRadioButton(parent);
    case kControlPushButton:
    case kControlPlainPushButton: {
        auto* b = new QPushButton(parent);
        if (request.controlType == kControlPushButton && request.createParm > 0) {
            const QImage icon = CQ_LoadIcon(int16_t(request.createParm));
            if (!icon.isNull()) {
                b->setIcon(QIcon(QPixmap::fromImage(icon)));
                // Qt would otherwise use the style's default icon size and shrink a larger picture
                // to it.
                b->setIconSize(icon.size());
            }
        }
        return b;
    }
    case kControlStaticText:
        return new QLabel(parent);
    case kControlImage: {
        // The picture of the creation parameter: its own picture, else its "pict", else its icon.
        QImage image(QStringLiteral(":/bundle/Res%1.png").arg(request.createParm));
        if (image.isNull())
            image = CQ_LoadImage(int16_t(request.createParm));
        if (image.isNull())
            image = CQ_LoadIcon(int16_t(request.createParm));
        if (image.isNull())
            return nullptr;
        auto* picture = new QLabel(parent);
        picture->setPixmap(QPixmap::fromImage(image));
        picture->setFrameShape(QFrame::NoFrame);
        return picture;
    }
    case kControlComboBox:
        // The list picker of the area that owns it; without one the field takes typed names only.
        if (const FormsListFieldMaker& maker = GetFormsListFieldMaker())
            if (QWidget* field = maker(parent))
                return field;
        return new FormsTextField(parent);
    case kControlTextField:
        // Bit 0x400 of the style selects the view of several lines; without it the case falls
        // through to the one-line field that dates use too.
        if (request.style & 0x400) {
            auto* view = new FormsTextView(parent);
            view->setFrameShape(QFrame::NoFrame);
            return view;
        }
        [[fallthrough]];
    case kControlDateField: {
        auto* field = new FormsTextField(parent);
        field->setFrame(false);
        return field;
    }
    default:
        return new FormsView(parent);
    }
}

// The control of a request, under the form's click rule.
QWidget* makeWidget(const FormViewerRequest& request, QWidget* parent) {
    QWidget* widget = makeControl(request, parent);
    FormsBase::applyClickRule(widget);
    return widget;
}

// Offers a typed key to the field first. True when the key is done with: the field took it, or its filter
// changed the character and the changed one was inserted; false leaves the key to the widget.
bool offerKeyToField(FOEdit& field, QKeyEvent& event, const std::function<void(const QString&)>& insert) {
    // A result of zero means the key has no code to offer to a field, so the widget handles it
    // alone.
    const uint16_t original = FormsBase::remapKey(event);
    if (original == 0)
        return false;
    uint16_t key = FormCountHomeEnd(original); // the field may change it
    // Holds the field through the call below, in case handling the key drops the last other
    // reference to it.
    const std::shared_ptr<FormObj> keep = field.shared_from_this();
    if (field.handleTypedKey(key, static_cast<uint32_t>(event.timestamp()))) {
        event.accept();
        return true;
    }
    // Characters from 0x20 to 0xF6FF are inserted; control codes below and codes from 0xF700 up
    // are left to the widget. If x (0x78) comes back as X (0x58), X is inserted here and the event
    // ends; an unchanged x returns false and the widget types it itself.
    if (key != original && key >= 0x20 && key < 0xF700) {
        // The filter changed the character (a clear mark upper-cased): the changed one goes in.
        insert(QString(QChar(key)));
        event.accept();
        return true;
    }
    return false;
}

// Tab and back-tab are a field's exit keys, not Qt's focus moves: a field takes them even when it keeps
// the focus, so they never travel on. The key when the event is one of them and there is a field.
QKeyEvent* exitKey(QEvent* event, const FOEdit* field) {
    // Key releases do not count, and without a field the event stays on Qt's usual path.
    if (event->type() != QEvent::KeyPress || !field)
        return nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ? key : nullptr;
}

// Gives `filtered` (made with the event's pre-edit text and attributes) the input method's committed text
// passed through the field's filter and limit.
void setFilteredCommit(FOEdit& field, const QInputMethodEvent& event, QInputMethodEvent& filtered) {
    // The replacement range is passed on as the input method gave it, so a correction of text
    // already in the field still replaces the same characters.
    filtered.setCommitString(field.filterInsertedText(event.commitString()), event.replacementStart(),
                             event.replacementLength());
}

// The edit field a one-line control types for: its own, or, for the window's field editor, its cell's.
FOEdit* fieldOf(const QLineEdit& line) {
    // The line's own object comes first; the lookup of a cell matters for the shared field editor,
    // which stands in for whichever cell is being edited. A null result leaves the line an
    // ordinary Qt editor.
    if (auto* field = dynamic_cast<FOEdit*>(FormObjOf(&line)))
        return field;
    const QLineEdit* cell = FieldEditorCell(&line);
    return cell ? dynamic_cast<FOEdit*>(FormObjOf(cell)) : nullptr;
}

} // namespace

namespace {

// Takes Escape's shortcut check in an open list, so the key reaches the list, which closes.
class ListEscapeFilter : public QObject {
public:
    // Accepting a ShortcutOverride tells Qt to deliver the key as a normal key press instead of
    // firing a shortcut such as a Cancel button's Escape. The false result lets the event travel
    // on to the list.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            event->accept();
        return false;
    }
};

} // namespace

void KeepEscapeInList(QComboBox* combo) {
    // One filter can serve all combo boxes because it keeps no state.
    static ListEscapeFilter filter;
    if (combo && combo->view()) {
        // Removing the filter before installing it leaves it in place once, however often this is
        // called, and puts it last, which is the position Qt asks first.
        combo->view()->removeEventFilter(&filter);
        combo->view()->installEventFilter(&filter);
    }
}

// ---- FormsTextField

FormsTextField::FormsTextField(QWidget* parent) : QLineEdit(parent) {}

FOEdit* FormsTextField::edit() const {
    return fieldOf(*this);
}

// Qt's own event handling gives Tab to focusNextPrevChild without calling keyPressEvent, so the
// key is passed there by hand. It is accepted even if the field refuses it; otherwise it would go
// on to the parent widget.
bool FormsTextField::event(QEvent* event) {
    if (QKeyEvent* key = exitKey(event, edit())) {
        keyPressEvent(key);
        key->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// Takes the line as a parameter, so a line edit of another class can use the same filter. False
// means that nothing was done and the caller has to run Qt's handler.
bool FormsTextField::offerKey(QLineEdit& line, QKeyEvent& event) {
    FOEdit* field = fieldOf(line);
    if (!field)
        return false;
    // Tested before the Control chords below: Ctrl+V is one of them and would otherwise reach Qt's
    // own paste with its text unfiltered.
    if (event.matches(QKeySequence::Paste)) {
        line.insert(field->filterInsertedText(QApplication::clipboard()->text()));
        event.accept();
        return true;
    }
    // Control and other shortcut chords stay with the text editor (copy, cut, undo).
    if ((event.modifiers() & Qt::ControlModifier) && event.key() != Qt::Key_Period)
        return false;
    // Keys without Control come here, and Ctrl+Period, which the test above lets through to the
    // field.
    return offerKeyToField(*field, event, [&line](const QString& text) { line.insert(text); });
}

bool FormsTextField::filterCommit(const QLineEdit& line, const QInputMethodEvent& event,
                                  QInputMethodEvent& filtered) {
    FOEdit* field = fieldOf(line);
    // An event that just updates the pre-edit text commits nothing yet, so there is nothing to
    // filter. On false the copy is left untouched and the caller passes on the event it received.
    if (!field || event.commitString().isEmpty())
        return false;
    setFilteredCommit(*field, event, filtered);
    return true;
}

void FormsTextField::keyPressEvent(QKeyEvent* event) {
    if (!offerKey(*this, *event))
        QLineEdit::keyPressEvent(event);
}

void FormsTextField::inputMethodEvent(QInputMethodEvent* event) {
    // Pre-edit text and attributes can be given in the constructor alone, so the copy starts with
    // them and gets its commit text afterwards.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(filterCommit(*this, *event, filtered) ? &filtered : event);
}

// True tells Qt that the move has been dealt with, so the focus stays where it is.
bool FormsTextField::focusNextPrevChild(bool) {
    // The form decides where Tab goes.
    return true;
}

// ---- FormsTextView

FormsTextView::FormsTextView(QWidget* parent) : QPlainTextEdit(parent) {
    // QPlainTextEdit then treats Tab as text and not as a focus move; with a field present,
    // event() offers the key to it first.
    setTabChangesFocus(false);
}

FOEdit* FormsTextView::edit() const {
    return dynamic_cast<FOEdit*>(FormObjOf(this));
}

bool FormsTextView::event(QEvent* event) {
    if (QKeyEvent* key = exitKey(event, edit())) {
        keyPressEvent(key);
        key->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void FormsTextView::keyPressEvent(QKeyEvent* event) {
    FOEdit* field = edit();
    // Paste is let past this test because it needs the field's filter, handled next. Other Control
    // chords, Ctrl+Period included, stay with the editor here.
    if (!field || ((event->modifiers() & Qt::ControlModifier) && !event->matches(QKeySequence::Paste))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertPlainText(field->filterInsertedText(QApplication::clipboard()->text()));
        event->accept();
        return;
    }
    if (!offerKeyToField(*field, *event, [this](const QString& text) { insertPlainText(text); }))
        QPlainTextEdit::keyPressEvent(event);
}

void FormsTextView::inputMethodEvent(QInputMethodEvent* event) {
    FOEdit* field = edit();
    // Composition in progress has no commit text and goes through unchanged, so the field's filter
    // sees finished text and not half-composed characters.
    if (!field || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    setFilteredCommit(*field, *event, filtered);
    QPlainTextEdit::inputMethodEvent(&filtered);
}

// Dropped text and the context menu's Paste arrive here without passing keyPressEvent, so the
// filter is applied here as well. With a field present the plain text of the source is taken and
// its formatting is left behind.
void FormsTextView::insertFromMimeData(const QMimeData* source) {
    FOEdit* field = edit();
    if (!field || !source) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(field->filterInsertedText(source->text()));
}

bool FormsTextView::focusNextPrevChild(bool) {
    return true;
}

// ---- FormsView

FormsView::FormsView(QWidget* parent) : QWidget(parent) {
    // A click goes on to the form view, whose form ends the editing being left before this object
    // takes the focus.
    setFocusPolicy(Qt::TabFocus);
}

void FormsView::paintEvent(QPaintEvent* event) {
    // The object is looked up at each paint; a view without one draws nothing.
    if (FormObj* object = FormObjOf(this)) {
        QPainter painter(this);
        // Declared after the painter, so it is destroyed before it and the painter is valid for
        // the whole scope.
        DrawFocusScope focus(painter, this);
        // The object gets the rectangle that needs repainting, which can be smaller than the view.
        object->draw(OwnWindowOf(this), QRectF(event->rect()));
    }
}

void FormsView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab selects forward and Shift+Tab backward; focus gained by a click, by window activation or
    // from code passes 0.
    const int16_t direction = event->reason() == Qt::TabFocusReason       ? kSelectForward
                              : event->reason() == Qt::BacktabFocusReason ? kSelectBackward
                                                                          : 0;
    if (FormObj* object = FormObjOf(this))
        object->select(direction, kFocusTypeMove);
}

// ---- Accessibility of self-drawing views

namespace {

// One row of a self-drawing table as accessibility clients see it; its text says nothing of the row.
class FormsRowAccessible : public QAccessibleInterface {
public:
    // The table pointer is not owned. The table deletes its rows in its destructor, so it must
    // outlive them.
    FormsRowAccessible(QAccessibleInterface* table, int row) : table_(table), row_(row) {}
    bool isValid() const override { return table_ && table_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window() : nullptr; }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("test") : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return table_ ? table_->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override { return {}; }
    int row() const { return row_; }

private:
    QAccessibleInterface* table_;
    int row_;
};

// A self-drawing view presents itself as a table; a table object's rows are its children.
class FormsViewAccessible : public QAccessibleWidget {
public:
    explicit FormsViewAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Table) {}
    // Rows have no QObject whose end would make Qt drop them, so they are removed from Qt's cache
    // by id here.
    ~FormsViewAccessible() override {
        for (QAccessible::Id id : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return std::max(0, rowCount()); }
    // Rows are made on demand and without gaps, so that the id at position i belongs to row i: a
    // first request for child 3 makes rows 0 to 3. If the table shrinks, the surplus rows stay in
    // the list but the range check hides them until it grows again.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= rowCount())
            return nullptr;
        while (int(rows_.size()) <= index) {
            auto* row = new FormsRowAccessible(const_cast<FormsViewAccessible*>(this), int(rows_.size()));
            // Registration hands the row to Qt's accessibility cache, which owns it from then on;
            // the id is kept to find and delete it.
            rows_.push_back(QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(rows_[size_t(index)]);
    }
    // Finds rows that child() has already made, which are the ones a client can hold. Another
    // interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (QAccessible::accessibleInterface(rows_[i]) == child)
                return int(i);
        return -1;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& action) const override {
        return action == pressAction() ? QStringLiteral("Press to select first cell of table") : QString();
    }

private:
    int rowCount() const {
        const auto* object = dynamic_cast<const FOControlCommon*>(FormObjOf(widget()));
        // A view without an object, or with one that is not an FOControlCommon, reports -1;
        // childCount turns that into 0 and child() rejects each index.
        return object ? int(object->accessibleRowCount()) : -1;
    }
    // Mutable because child(), which Qt declares const, fills it.
    mutable std::vector<QAccessible::Id> rows_;
};

// Qt asks with the object's own class name and then with those of its base classes, so this also
// answers for a subclass that no other factory has claimed. Null passes the question on.
QAccessibleInterface* formsAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("FormsView") && object && object->isWidgetType())
        return new FormsViewAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// ---- QtFormViewer

QtFormViewer::QtFormViewer(QWidget* widget, int16_t controlType, bool adopted)
    : widget_(widget), controlType_(controlType), adopted_(adopted) {}

QtFormViewer::~QtFormViewer() {
    // Three cases count as having the focus: the widget itself, a widget inside it such as a combo
    // box's line edit, and the shared field editor while it edits for this widget. An adopted
    // widget is left alone, focus included, since the window keeps it.
    if (widget_ && !adopted_) {
        // A focused field that goes away gives the focus up: otherwise the window keeps naming the dying
        // widget, and through it the object it belonged to, as the one being edited.
        if (QWidget* focus = OwnWindowOf(widget_)->focusWidget();
            focus && (focus == widget_ || widget_->isAncestorOf(focus) || FieldEditorCell(focus) == widget_))
            focus->clearFocus();
        widget_->hide();
        // Deletion waits for the event loop because the viewer can go away during one of the
        // widget's own events, such as a click that closes the form. Hiding it first takes it off
        // the screen at once.
        widget_->deleteLater();
    }
}

QRectF QtFormViewer::frame() const {
    return widget_ ? QRectF(widget_->geometry()) : QRectF();
}

void QtFormViewer::setFrame(const QRectF& frame) {
    // Fractions grow outward to whole pixels: a left edge of 10.4 with a width of 20.2 ends at
    // 30.6 and becomes 10 with a width of 21. So frame() can return more than was set.
    if (widget_)
        widget_->setGeometry(frame.toAlignedRect());
}

bool QtFormViewer::isHidden() const {
    return !widget_ || widget_->isHidden();
}

void QtFormViewer::setHidden(bool hidden) {
    if (widget_)
        widget_->setHidden(hidden);
}

void QtFormViewer::setEnabled(bool enabled) {
    if (widget_)
        widget_->setEnabled(enabled);
}

// A combo box with nothing chosen gives -1, while a widget that is neither a button nor a combo
// box gives 0.
int QtFormViewer::intValue() const {
    if (auto* b = qobject_cast<QAbstractButton*>(widget_))
        return b->isChecked() ? 1 : 0;
    if (auto* c = qobject_cast<QComboBox*>(widget_))
        return c->currentIndex();
    return 0;
}

// Setting the check mark emits toggled but not clicked, so code listening for clicks does not take
// a value set by the object for a user's action. A button that cannot be checked is left as it is.
void QtFormViewer::setIntValue(int value) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget_); b && b->isCheckable())
        b->setChecked(value != 0);
    else if (auto* c = qobject_cast<QComboBox*>(widget_))
        c->setCurrentIndex(value);
}

QString QtFormViewer::title() const {
    if (auto* b = qobject_cast<QAbstractButton*>(widget_))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(widget_))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(widget_))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(widget_))
        return c->currentText();
    if (auto* view = qobject_cast<QPlainTextEdit*>(widget_))
        return view->toPlainText();
    return QString();
}

void QtFormViewer::setTitle(const QString& title) {
    setStringValue(title);
}

void QtFormViewer::setStringValue(const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget_))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(widget_))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        // Setting the text again, even the same text, would send the cursor to the end and clear
        // the selection and the undo history, so equal text is skipped.
        if (e->text() != text)
            e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(widget_)) {
        c->setEditText(text);
    } else if (auto* view = qobject_cast<QPlainTextEdit*>(widget_)) {
        // Skipped when equal for the same reason: setPlainText resets the cursor and the undo
        // history.
        if (view->toPlainText() != text)
            view->setPlainText(text);
    }
}

// The key is stored for whatever widget there is, but takes effect on a push button alone: Return
// makes it the default button and Escape gives it a shortcut.
void QtFormViewer::setKeyEquivalent(const QString& key) {
    key_ = key;
    auto* button = qobject_cast<QPushButton*>(widget_);
    if (!button)
        return;
    button->setDefault(key == QStringLiteral("\r"));
    // Done before the new key is examined, so a button changed from Escape to Return stops
    // answering Escape, and setting Escape twice does not leave two shortcuts that Qt would find
    // ambiguous.
    delete escape_;
    if (key == QStringLiteral("\x1b")) {
        // Only while the keyboard is in the form: an open list (a pop-up's menu, a field's completions) is
        // a window of its own and takes its Escape itself.
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), OwnWindowOf(button), nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
        // Going through click() gives the key the same path as the mouse, and a disabled button
        // ignores it.
        QObject::connect(escape_, &QShortcut::activated, button, &QPushButton::click);
    }
}

void QtFormViewer::setNeedsDisplay() {
    if (widget_)
        widget_->update();
}

bool QtFormViewer::canHighlight() const {
    return qobject_cast<QAbstractButton*>(widget_) != nullptr;
}

// Changes the pressed look and does not emit clicked, so the object's action does not run from
// here.
void QtFormViewer::highlight(bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget_))
        b->setDown(on);
}

void QtFormViewer::setAccessibilityDescription(const QString& description) {
    if (widget_)
        widget_->setAccessibleDescription(description);
}

// Positions count characters from the start: with "ell" selected in "Hello" the result is 1 and 4.
// With nothing selected both are the cursor's position, and a widget without text returns the
// default state.
FormTextState QtFormViewer::textState() const {
    FormTextState s;
    if (auto* view = qobject_cast<QPlainTextEdit*>(widget_)) {
        const QTextCursor cursor = view->textCursor();
        s.text = view->toPlainText();
        s.selStart = cursor.selectionStart();
        s.selEnd = cursor.selectionEnd();
        return s;
    }
    QLineEdit* e = qobject_cast<QLineEdit*>(widget_);
    if (!e)
        if (auto* c = qobject_cast<QComboBox*>(widget_))
            e = c->lineEdit();
    if (!e)
        return s;
    s.text = e->text();
    // QLineEdit reports -1 as the start when nothing is selected, so the cursor's position is used
    // in that case.
    if (e->hasSelectedText()) {
        s.selStart = e->selectionStart();
        s.selEnd = e->selectionEnd();
    } else {
        s.selStart = s.selEnd = e->cursorPosition();
    }
    return s;
}

void QtFormViewer::setTextState(const FormTextState& state) {
    if (auto* view = qobject_cast<QPlainTextEdit*>(widget_)) {
        // The text goes in before the selection because the positions refer to the new text. Equal
        // text is not set again, which keeps the undo history.
        if (view->toPlainText() != state.text)
            view->setPlainText(state.text);
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(state.selStart);
        // KeepAnchor leaves the anchor at selStart, so the text between the two positions becomes
        // the selection.
        cursor.setPosition(state.selEnd, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        return;
    }
    QLineEdit* e = qobject_cast<QLineEdit*>(widget_);
    if (!e)
        if (auto* c = qobject_cast<QComboBox*>(widget_))
            e = c->lineEdit();
    if (!e)
        return;
    if (e->text() != state.text)
        e->setText(state.text);
    // QLineEdit takes a start and a length: 1 and 4 select three characters from position 1. An
    // end at or before the start gives a bare cursor at selStart.
    if (state.selEnd > state.selStart)
        e->setSelection(state.selStart, state.selEnd - state.selStart);
    else
        e->setCursorPosition(state.selStart);
}

// Read-only rather than disabled, so the text can still be selected and copied. A combo box
// matches neither cast and is not changed.
void QtFormViewer::setEditable(bool editable) {
    if (auto* e = qobject_cast<QLineEdit*>(widget_))
        e->setReadOnly(!editable);
    else if (auto* view = qobject_cast<QPlainTextEdit*>(widget_))
        view->setReadOnly(!editable);
}

namespace {

// Hands a press on a field that shows only to its object as a click.
class FieldClickFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        // Qt sends a double-click event in place of the second press, so both types are handled;
        // otherwise the second of two quick clicks would not reach the object.
        if (!press && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        FormObj* object = FormObjOf(watched);
        // Returning false leaves other buttons, such as the right one with its menu, to the
        // widget.
        if (mouse->button() != Qt::LeftButton || !widget || !object)
            return false;
        FormEvent formEvent;
        formEvent.kind = FormEvent::Kind::MouseDown;
        // The mouse position counts from the widget's corner, so the object's corner is added: a
        // press at (5, 3) in an object at (100, 50) is reported at (105, 53).
        formEvent.location = object->rect().topLeft() + mouse->position();
        formEvent.clickCount = press ? 1 : 2;
        formEvent.timestamp = uint32_t(mouse->timestamp());
        // The click may end the form and the field with it.
        const std::shared_ptr<FormObj> held = object->shared_from_this();
        held->click(&formEvent);
        // Ends the press here, so the widget does not place a cursor or start a selection.
        return true;
    }
};

} // namespace

void QtFormViewer::setClickCursor(uint16_t cursorID) {
    if (!widget_)
        return;
    const auto& cursors = GCursor::sharedGCursor().cursors();
    const auto found = cursors.find(cursorID);
    // An id missing from the shared table shows the arrow.
    widget_->setCursor(found == cursors.end() ? QCursor(Qt::ArrowCursor) : found->second);
    // The filter is installed on the first call; later calls just change the cursor, so one press
    // does not become two clicks. The viewer owns it, and Qt drops a filter that is destroyed.
    if (!clicks_) {
        clicks_ = std::make_unique<FieldClickFilter>();
        widget_->installEventFilter(clicks_.get());
    }
}

void QtFormViewer::setTextAlignment(Qt::Alignment alignment) {
    QLineEdit* line = qobject_cast<QLineEdit*>(widget_);
    // A combo box that is not editable has no line edit, and then nothing is aligned.
    if (auto* combo = qobject_cast<QComboBox*>(widget_))
        line = combo->lineEdit();
    if (line)
        line->setAlignment(alignment | Qt::AlignVCenter);
}

void QtFormViewer::setFieldFont(const QFont& font) {
    if (widget_ && widget_->font() != font)
        widget_->setFont(font);
}

void QtFormViewer::setEdList(EdListType* list, int16_t view) {
    if (FormsListField* field = FormsListFieldOf(widget_))
        field->setEdList(list, view);
}

void QtFormViewer::beep() {
    QApplication::beep();
}

void InstallQtFormViewers() {
    // The initialiser of a local static runs once, so a repeated call sets the viewer factory
    // again without adding a second accessibility factory.
    static const bool accessible = [] {
        QAccessible::installFactory(formsAccessibleFactory);
        return true;
    }();
    (void)accessible;
    // Replaces the current factory without keeping it, so a factory that wraps this one has to be
    // installed afterwards.
    SetFormViewerFactory(
        [](FormObj& object, const FormViewerRequest& request, bool* adopted) -> std::unique_ptr<FormViewer> {
            auto* window = qobject_cast<QWidget*>(object.window());
            QWidget* base = window ? formsBase(window) : nullptr;
            if (!base)
                base = window;
            if (QWidget* tagged = findTagged(window, object.objID())) {
                if (adopted)
                    *adopted = true;
                // An adopted widget did not come through makeWidget, so it gets the click rule
                // here.
                FormsBase::applyClickRule(tagged);
                // The final true marks the widget as adopted, and the viewer's destructor then
                // neither hides nor deletes it.
                return std::make_unique<QtFormViewer>(tagged, request.controlType, true);
            }
            if (adopted)
                *adopted = false;
            if (!base)
                return nullptr;
            QWidget* widget = makeWidget(request, base);
            if (!widget)
                return nullptr; // a picture that is not found
            widget->setGeometry(request.rect.toAlignedRect());
            // A field made a table cell's editor shows its own items and the form view's in one menu.
            auto* combo = qobject_cast<QComboBox*>(widget);
            // The callback holds the object weakly because the widget can outlive it until its
            // delayed deletion; an expired object answers no. It asks isTableField() when called,
            // not now, so a later change in the object is seen.
            ShareFieldEditorMenu(combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget),
                                 [field = object.weak_from_this()] {
                                     const std::shared_ptr<FormObj> o = field.lock();
                                     return o && o->isTableField();
                                 });
            // A text or list field serving a table cell is edited through the window's one field editor.
            if (auto* line = qobject_cast<QLineEdit*>(widget))
                EditThroughFieldEditor(
                    line, [](QWidget* parent) { return new FormsTextField(parent); },
                    [field = object.weak_from_this()] {
                        const std::shared_ptr<FormObj> o = field.lock();
                        return o && o->isTableField();
                    });
            return std::make_unique<QtFormViewer>(widget, request.controlType, false);
        });
}
