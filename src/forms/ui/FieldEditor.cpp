#include "forms/ui/FieldEditor.h"

#include "core/base/CollectionExt.h"
#include "core/ui/ViewExtensions.h"
#include "forms/ui/FormContextMenu.h"
#include "forms/ui/FormsListField.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

namespace {

constexpr char kFieldEditorProperty[] = "tfFieldEditor";         // on the editor: its link
constexpr char kWatchedProperty[] = "tfEditsThroughFieldEditor"; // on a field that uses it

// What one window's editor is editing now, and the copying between it and the cell.
class FieldEditorLink : public QObject {
public:
    explicit FieldEditorLink(QLineEdit* editor) : QObject(editor), editor_(editor) {
        QObject::connect(editor, &QLineEdit::textChanged, this, [this] { copyToCell(); });
        QObject::connect(editor, &QLineEdit::cursorPositionChanged, this, [this] { copyToCell(); });
        QObject::connect(editor, &QLineEdit::selectionChanged, this, [this] { copyToCell(); });
        QObject::connect(editor, &QLineEdit::textEdited, this, [this] { editedInEditor(); });
        QObject::connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* now) { moved(now); });
        editor->installEventFilter(this);
    }

    QLineEdit* cell() const { return cell_; }

    void bind(QLineEdit* cell, Qt::FocusReason reason) {
        if (cell_ != cell) {
            closeList();
            QObject::disconnect(gone_);
            cell_ = cell;
            // A cell that goes while edited takes the editor off the screen with it.
            gone_ = QObject::connect(cell, &QObject::destroyed, this, [this] { release(); });
        }
        // The editor still holds the last cell's text: nothing goes back to the cell until it has this one's.
        copying_ = true;
        if (editor_->parentWidget() != cell->parentWidget())
            editor_->setParent(cell->parentWidget());
        editor_->setFont(cell->font());
        editor_->setPalette(cell->palette());
        editor_->setAlignment(cell->alignment());
        editor_->setMaxLength(cell->maxLength());
        editor_->setGeometry(cell->geometry());
        copying_ = false;
        copy(cell, editor_);
        editor_->show();
        editor_->raise();
        editor_->setFocus(reason);
    }
    void release() {
        closeList();
        QObject::disconnect(gone_);
        const bool editing = cell_ || editor_->isVisible();
        cell_ = nullptr;
        if (editing)
            editor_->hide();
    }
    // The cell changed on its own (the form wrote it, keys sent to it): the editor shows the change.
    void copyFromCell(const QLineEdit* cell) {
        if (cell == cell_)
            copy(cell_, editor_);
    }
    void follow(const QLineEdit* cell) {
        if (cell == cell_)
            editor_->setGeometry(cell_->geometry());
    }

protected:
    // A list cell's picker completes and narrows its list as keys reach it: they go on to the cell, and
    // what it makes of them comes back through its own changes.
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
            type != QEvent::InputMethod)
            return false;
        if (!cell_ || !FormsListFieldOf(cell_))
            return false;
        QCoreApplication::sendEvent(cell_, event);
        // The cell's own way up has offered an unused key to the controls around it already; an unclaimed
        // shortcut check still goes on, so that the window's shortcuts work.
        if (type != QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    // The keyboard going to another control ends the editing. A window holding the editor takes the
    // focus on a click only to hand it back; an open menu and another window keep the editing too.
    void moved(QWidget* now) {
        if (!cell_ || !now || now == editor_ || now->isAncestorOf(editor_) ||
            now->window()->windowType() == Qt::Popup || now->window() != editor_->window())
            return;
        release();
    }

    void copyToCell() {
        if (cell_)
            copy(editor_, cell_);
    }
    // What the user changed in the editor itself (a paste or cut from its menu, a drop) is an edit of a
    // list cell too: its picker hears of it as of typing.
    void editedInEditor() {
        if (!cell_ || !FormsListFieldOf(cell_))
            return;
        copy(editor_, cell_);
        Q_EMIT cell_->textEdited(cell_->text());
    }
    void closeList() {
        if (FormsListField* list = cell_ ? FormsListFieldOf(cell_) : nullptr)
            list->closeList();
    }
    // Text, then the selection with the cursor at the same end.
    void copy(const QLineEdit* from, QLineEdit* to) {
        if (copying_)
            return;
        copying_ = true;
        if (to == editor_)
            editor_->setReadOnly(from->isReadOnly());
        if (to->text() != from->text())
            to->setText(from->text());
        const int cursor = from->cursorPosition();
        if (from->hasSelectedText()) {
            const int start = from->selectionStart();
            const int anchor = cursor == start ? start + int(from->selectedText().size()) : start;
            to->setSelection(anchor, cursor - anchor);
        } else if (to->hasSelectedText() || to->cursorPosition() != cursor) {
            to->setCursorPosition(cursor);
        }
        copying_ = false;
    }

    QLineEdit* editor_;
    QPointer<QLineEdit> cell_;
    QMetaObject::Connection gone_;
    bool copying_ = false;
};

// Only this file sets the property, always to the editor's own link.
FieldEditorLink* linkOf(const QObject* editor) {
    return editor ? static_cast<FieldEditorLink*>(editor->property(kFieldEditorProperty).value<QObject*>())
                  : nullptr;
}

// The cell's side: it hands its keyboard to the window's editor and tells it of its own changes.
class CellWatcher : public QObject {
public:
    CellWatcher(QLineEdit* cell, FieldEditorMaker make, std::function<bool()> isCell)
        : QObject(cell), cell_(cell), make_(std::move(make)), isCell_(std::move(isCell)) {
        const auto changed = [this] {
            if (FieldEditorLink* link = linkOf(WindowFieldEditor(OwnWindowOf(cell_))))
                link->copyFromCell(cell_);
        };
        QObject::connect(cell, &QLineEdit::textChanged, this, changed);
        QObject::connect(cell, &QLineEdit::cursorPositionChanged, this, changed);
        QObject::connect(cell, &QLineEdit::selectionChanged, this, changed);
        cell->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (cell_->isVisible() && isCell_()) {
                // The cell has its focus-in before the editor takes the keyboard from it: the other way
                // round it would take its focus-in after its focus-out and go on blinking a caret of its
                // own beside the editor's.
                static_cast<QObject*>(cell_)->event(event);
                editor()->bind(cell_, static_cast<QFocusEvent*>(event)->reason());
                return true;
            }
            break;
        case QEvent::Hide:
            if (FieldEditorLink* link = linkOf(WindowFieldEditor(OwnWindowOf(cell_)));
                link && link->cell() == cell_)
                link->release();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (FieldEditorLink* link = linkOf(WindowFieldEditor(OwnWindowOf(cell_))))
                link->follow(cell_);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window's editor, made the first time.
    FieldEditorLink* editor() {
        QWidget* window = OwnWindowOf(cell_);
        if (FieldEditorLink* link = linkOf(WindowFieldEditor(window)))
            return link;
        QLineEdit* made = make_(cell_->parentWidget());
        made->setObjectName(QStringLiteral("fieldEditor"));
        made->setFrame(false);
        made->setAttribute(Qt::WA_MacShowFocusRect, false);
        // Reached by the cell it edits, never by Tab on its own.
        made->setFocusPolicy(Qt::ClickFocus);
        made->hide();
        ShareFieldEditorMenu(made, [made] { return FieldEditorCell(made) != nullptr; });
        setTfTextView(window, made);
        auto* link = new FieldEditorLink(made);
        made->setProperty(kFieldEditorProperty, QVariant::fromValue<QObject*>(link));
        return link;
    }

    QLineEdit* cell_;
    FieldEditorMaker make_;
    std::function<bool()> isCell_;
};

} // namespace

void EditThroughFieldEditor(QLineEdit* field, FieldEditorMaker make, std::function<bool()> isCell) {
    if (!field || !make || !isCell || field->property(kWatchedProperty).toBool())
        return;
    field->setProperty(kWatchedProperty, true);
    new CellWatcher(field, std::move(make), std::move(isCell));
}

QLineEdit* WindowFieldEditor(const QWidget* window) {
    return window ? qobject_cast<QLineEdit*>(tfTextView(window)) : nullptr;
}

QLineEdit* FieldEditorCell(const QObject* editor) {
    const FieldEditorLink* link = linkOf(editor);
    return link ? link->cell() : nullptr;
}
