/*
 * Provides the pop-up control of form objects and the scroll bar of drawn lists, and registers the
 * factories that make them. A mouse press goes to the form before the menu opens, and a choice
 * then runs the owning object's action. The viewer and the scroll bar hold their widgets through
 * guarded pointers, because the form view is the parent and may delete them first; calls after
 * that do nothing or return a neutral value. The pop-up factory hands other control types to the
 * factory that was registered before it.
 */
#include "controls/ui/QtPickViewer.h"

#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtListTable.h"

#include "app/document/WinGlue.h"
#include "controls/FOList.h"
#include "core/ui/ViewExtensions.h"
#include "forms/FormObj.h"
#include "printing/engine/DrawingObjects.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QWheelEvent>

namespace {

// Passes a pointer as a message argument. Nothing is copied, so the object must live until the
// message has been handled.
FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

// The drawn list's scroll bar: a plain vertical bar over the list's right edge in the form view.
class QtListScrollBar : public ListScrollBar {
public:
    // The bar does not keep its owner alive and stores a way to ask for the list, not the list
    // itself, so each scroll works on the current one. The owner's window must have a form view,
    // which the factory checks.
    QtListScrollBar(FormObj& owner, std::function<ListObj*()> list, uint32_t flags)
        : owner_(owner.weak_from_this()), list_(std::move(list)) {
        QWidget* view = formViewOf(owner.window());
        bar_ = new QScrollBar(Qt::Vertical, view);
        bar_->hide();
        if (flags != 1)
            bar_->setAttribute(Qt::WA_MacSmallSize);
        // Only scrolling from outside the setters reaches the list, since they raise syncing_
        // around their own changes. The locked owner stays alive while the message runs; with no
        // owner or no list the scroll is dropped.
        QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) {
            if (syncing_)
                return;
            const std::shared_ptr<FormObj> owner = owner_.lock();
            if (ListObj* list = owner && list_ ? list_() : nullptr)
                ListScrollBarMessage(*list, 9, value);
        });
    }
    ~QtListScrollBar() override { close(); }

    // The range is set before the value, because Qt clamps a value to the range in force: going
    // from 0..10 to 0..50 with position 40, the other order would stop at 10. Shrinking the range
    // can also move the value, so the flag covers all the steps.
    void setRange(int32_t maximum, int32_t viewSize, int32_t position) override {
        if (!bar_)
            return;
        syncing_ = true;
        bar_->setRange(0, maximum);
        bar_->setPageStep(std::max(1, viewSize));
        bar_->setValue(position);
        syncing_ = false;
    }
    void setPosition(int32_t position) override {
        if (!bar_)
            return;
        syncing_ = true;
        bar_->setValue(position);
        syncing_ = false;
    }
    // Without a bar the result still has a usable width, with no height.
    QRectF frame() const override {
        return bar_ ? QRectF(bar_->geometry()) : QRectF(0, 0, scrollerWidth(), 0);
    }
    void setFrame(const QRectF& frame) override {
        if (bar_)
            bar_->setGeometry(frame.toAlignedRect());
    }
    // Raised when shown, so that sibling widgets in the form view do not cover it.
    void setVisible(bool visible) override {
        if (!bar_)
            return;
        bar_->setVisible(visible);
        if (visible)
            bar_->raise();
    }
    // The width comes from the bar's style; 15 stands in once the bar is gone.
    double scrollerWidth() const override {
        return bar_ ? bar_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_) : 15;
    }
    // Deletion waits for the event loop, so closing from within the bar's own signal is possible.
    // The pointer is cleared at once, which makes a second call, such as the destructor's, do
    // nothing.
    void close() override {
        if (bar_) {
            bar_->hide();
            bar_->deleteLater();
        }
        bar_ = nullptr;
    }

private:
    std::weak_ptr<FormObj> owner_;
    std::function<ListObj*()> list_;
    QPointer<QScrollBar> bar_;
    bool syncing_ = false;
};

// Null for a null combo box or one with another kind of model; callers must check.
QStandardItemModel* rowsOf(QComboBox* combo) {
    return combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
}

} // namespace

// ---- FormsPopupButton

FormsPopupButton::FormsPopupButton(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    KeepEscapeInList(this);
    // A click leaves the focus in the field being edited: the choice asks the form to end that editing.
    setFocusPolicy(Qt::TabFocus);
    // A choice (click, type-select or arrow) is the control's action.
    connect(this, &QComboBox::activated, this, [this](int) {
        // Qt emits activated for user choices only, so selectRow does not run the action. The
        // shared pointer keeps the object alive until its action returns, even if the action drops
        // it from the form.
        if (auto* object = dynamic_cast<FOControlCommon*>(FormObjOf(this))) {
            const std::shared_ptr<FormObj> keep = object->shared_from_this();
            object->action();
        }
    });
}

void FormsPopupButton::mousePressEvent(QMouseEvent* event) {
    // The form hears of the press first, so that the object being left is validated before the menu opens.
    if (QWidget* view = formViewOf(OwnWindowOf(this))) {
        // The event lives on the stack and is passed by address, so it is valid only during the
        // send. Its location is in the form view's coordinates: a press at (5, 5) in a button at
        // (100, 40) is sent as (105, 45).
        FormEvent formEvent;
        formEvent.kind = FormEvent::Kind::MouseDown;
        formEvent.location = QPointF(mapTo(view, event->position().toPoint()));
        formEvent.clickCount = 1;
        formEvent.timestamp = uint32_t(event->timestamp());
        // Handling the press can destroy this button. The guarded pointer tells, and no member may
        // be touched after that.
        const QPointer<FormsPopupButton> self(this);
        SendTFWindowsMessage(true, OwnWindowOf(this), kWMMouseDown, word(&formEvent), 0);
        if (!self)
            return;
    }
    QComboBox::mousePressEvent(event);
}

// An ignored key press is offered to the parent widget, which is how these keys leave the pop-up.
// The others, arrows and typed letters among them, stay with the combo box.
void FormsPopupButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The form's keys: the default and cancel buttons, moving between fields.
        event->ignore();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

// Ignoring the event also passes it to the parent widget, so the form can still scroll.
void FormsPopupButton::wheelEvent(QWheelEvent* event) {
    // Scrolling the form over a pop-up must not change what is recorded.
    event->ignore();
}

// ---- QtPickViewer

QtPickViewer::QtPickViewer(FormsPopupButton* button) : button_(button) {}

// The button vanishes at once but is deleted later, since the viewer may be dropped while one of
// the button's signals is still running.
QtPickViewer::~QtPickViewer() {
    if (button_) {
        button_->hide();
        button_->deleteLater();
    }
}

QRectF QtPickViewer::frame() const {
    return button_ ? QRectF(button_->geometry()) : QRectF();
}

void QtPickViewer::setFrame(const QRectF& frame) {
    if (button_)
        button_->setGeometry(frame.toAlignedRect());
}

// A button that is gone counts as hidden. A hidden parent does not count: only the button's own
// state is asked.
bool QtPickViewer::isHidden() const {
    return !button_ || button_->isHidden();
}

void QtPickViewer::setHidden(bool hidden) {
    if (button_)
        button_->setHidden(hidden);
}

void QtPickViewer::setEnabled(bool enabled) {
    if (button_)
        button_->setEnabled(enabled);
}

QString QtPickViewer::title() const {
    return button_ ? button_->currentText() : QString();
}

void QtPickViewer::setNeedsDisplay() {
    if (button_)
        button_->update();
}

void QtPickViewer::setAccessibilityDescription(const QString& description) {
    if (button_)
        button_->setAccessibleDescription(description);
}

void QtPickViewer::removeAllRows() {
    if (button_)
        button_->clear();
}

// A separator takes up a row number: after A, a separator and B, B is row 2. Adding an item to an
// empty combo box makes it current, so select the wanted row after filling.
void QtPickViewer::appendRow(const QString& title, bool separator) {
    if (!button_)
        return;
    if (separator)
        button_->insertSeparator(button_->count());
    else
        button_->addItem(title);
}

int QtPickViewer::rowCount() const {
    return button_ ? button_->count() : 0;
}

// A row out of range means no choice: with 3 rows, 2 selects the last one and 3 gives -1.
void QtPickViewer::selectRow(int row) {
    if (button_)
        button_->setCurrentIndex(row >= 0 && row < button_->count() ? row : -1);
}

int QtPickViewer::selectedRow() const {
    return button_ ? button_->currentIndex() : -1;
}

// A row without an item is skipped.
void QtPickViewer::setRowEnabled(int row, bool enabled) {
    if (QStandardItemModel* rows = rowsOf(button_))
        if (QStandardItem* item = rows->item(row))
            item->setEnabled(enabled);
}

// When no font is found the button keeps the one it has.
void QtPickViewer::useSmallSystemFont() {
    if (!button_)
        return;
    if (std::optional<QFont> font = CQ_fontWithPeloraID(SmallSystemFont()))
        button_->setFont(*font);
}

void InstallQtPickViewers() {
    // Fetched before the new factory replaces it; the lambda keeps this copy for the other control
    // types.
    FormViewerFactory others = GetFormViewerFactory();
    SetFormViewerFactory([others](FormObj& object, const FormViewerRequest& request,
                                  bool* adopted) -> std::unique_ptr<FormViewer> {
        if (request.controlType != kControlPopupButton)
            return others ? others(object, request, adopted) : nullptr;
        // The caller may pass null here. A pop-up is always a new widget, never an adopted one.
        if (adopted)
            *adopted = false;
        QWidget* view = formViewOf(object.window());
        if (!view)
            return nullptr;
        auto* button = new FormsPopupButton(view);
        button->setGeometry(request.rect.toAlignedRect());
        return std::make_unique<QtPickViewer>(button);
    });
    SetFOListScrollBarFactory(
        [](FormObj& owner, std::function<ListObj*()> list, uint32_t flags) -> std::unique_ptr<ListScrollBar> {
            if (!formViewOf(owner.window()))
                return nullptr;
            return std::make_unique<QtListScrollBar>(owner, std::move(list), flags);
        });
    InstallQtListTables();
}
