/*
 * Runs a line edit for dates with one-key shortcuts, a delayed calendar button beside it and a
 * pop-up calendar. Keys, calendar clicks and callers all lead to setDateType, which writes the
 * formatted text and brings an open calendar into step. The calendar exists exactly as long as
 * m_controller is set, and much of the behaviour depends on that: arrows, Escape and Return mean
 * something else while it is open. endEditing checks typed text when Return is pressed or the
 * focus leaves.
 */
#include "kit/TFDateField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>

#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "kit/TFAttachedWindow.h"

namespace {

// The calendar button's picture: a small page with a red band and a grid of days.
QIcon CalendarIcon() {
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 12, 11);
    p.fillRect(2, 3, 11, 3, QColor(200, 40, 40));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(3 + col * 3, 8 + row * 3, 2, 2, QColor(90, 90, 90));
    return QIcon(pixmap);
}

constexpr int kButtonSize = 19;
// Characters that Alt or Control enters as plain text instead of letting them act as shortcuts.
const QString kShortcutKeys = QStringLiteral("tT+=-yYrRmMhHwWkK[];'");

} // namespace

TFDateViewCalendarController::TFDateViewCalendarController(TFDateField* field) : m_field(field) {
    auto calendar = std::make_unique<QCalendarWidget>();
    m_calendar = calendar.get();
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The field must keep the keyboard while the calendar is up, since it handles the arrow keys
    // itself.
    m_calendar->setFocusPolicy(Qt::NoFocus);
    m_calendar->setMinimumDate(DateToQDate(LowDate()));
    m_calendar->setMaximumDate(DateToQDate(HighDate()));
    m_calendar->resize(m_calendar->sizeHint());
    // The panel becomes the calendar's owner here; m_calendar merely points to it. The panel is in
    // turn a child of the field's window.
    m_window = new TFAttachedWindow(calendar.release(), field->window());
    // With the field as context, the connections end when it is destroyed.
    connect(m_calendar, &QCalendarWidget::clicked, field,
            [field](const QDate& d) { field->setDateFromCalendar(d); });
    connect(m_calendar, &QCalendarWidget::activated, field,
            [field](const QDate& d) { field->setDateFromCalendar(d); });
}

TFDateViewCalendarController::~TFDateViewCalendarController() {
    // Does nothing if the panel was handed over by takeWindow or has already gone with its parent.
    delete m_window.data();
}

// Passes ownership to the caller: the destructor no longer deletes the panel.
TFAttachedWindow* TFDateViewCalendarController::takeWindow() {
    TFAttachedWindow* window = m_window;
    m_window = nullptr;
    return window;
}

TFDateField::TFDateField(QWidget* parent) : QLineEdit(parent) {
    m_buttonTimer.setSingleShot(true);
    m_buttonTimer.setInterval(kButtonDelayMs);
    connect(&m_buttonTimer, &QTimer::timeout, this, &TFDateField::showButton);
}

TFDateField::~TFDateField() {
    m_controller.reset();
    // The button is a child of the field's parent and would otherwise outlive the field.
    hideButton();
}

// Gives an invalid QDateTime both for a permitted empty field and for text that cannot be read.
QDateTime TFDateField::date() const {
    if (m_emptyAllowed && text().trimmed().isEmpty())
        return QDateTime();
    const auto d = ReadDateFieldText(text(), m_formatter);
    return d ? d->ToNormalizedNSDate() : QDateTime();
}

void TFDateField::setDate(const QDateTime& date) {
    setDateType(date.isValid() ? DateType(date) : NullDate());
}

void TFDateField::setDateType(DateType date) {
    const QString t = m_formatter.stringForDate(date);
    // dateChanged is sent just for a changed text, while the calendar is brought into step either
    // way. Selecting a date there from code does not emit clicked, so nothing loops back.
    if (t != text()) {
        setText(t);
        Q_EMIT dateChanged();
    }
    updateCalendarWithDate(date);
}

std::optional<DateType> TFDateField::dateForShortCutKey(const QString& key,
                                                        const QString& currentText) const {
    return DateForShortcutKey(key, currentText, m_formatter);
}

bool TFDateField::dateShortcut(const QString& key) {
    const auto d = dateForShortCutKey(key, text());
    if (d)
        setDateType(*d);
    return d.has_value();
}

void TFDateField::sendReplacementKey(const QString& key) {
    dateShortcut(key);
}

void TFDateField::updateCalendarWithDate(DateType date) {
    if (!m_controller || date.IsZero())
        return;
    const QDate d = DateToQDate(date);
    if (d.isValid() && m_controller->graphicCalendar()->selectedDate() != d)
        m_controller->graphicCalendar()->setSelectedDate(d);
}

void TFDateField::keyPressEvent(QKeyEvent* event) {
    // The queued work runs on a later turn, when the field may be gone; the QPointer tells.
    QPointer<TFDateField> self(this);
    auto queue = [self](const QString& key) {
        RunLoop::performInDefaultMode([self, key] {
            if (self)
                self->sendReplacementKey(key);
        });
    };
    // With the calendar open, the arrows stand for shortcut characters: up and down for [ and ],
    // left and right for - and +. Other keys fall through to the ordinary handling below.
    if (m_controller) {
        switch (event->key()) {
        case Qt::Key_Up:
            return queue(QStringLiteral("["));
        case Qt::Key_Down:
            return queue(QStringLiteral("]"));
        case Qt::Key_Left:
            return queue(QStringLiteral("-"));
        case Qt::Key_Right:
            return queue(QStringLiteral("+"));
        case Qt::Key_Escape: {
            // Closed first, so putting the old date back does not move the calendar's selection.
            // Text that was no date when the calendar opened returns exactly as it was.
            hidegraphicCalendar(false);
            const auto before = m_formatter.dateForString(m_beforeGraphicCalendar);
            if (before)
                setDateType(*before);
            else
                setText(m_beforeGraphicCalendar);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Keeps the date and just closes the calendar; ending the edit takes another Return.
            hidegraphicCalendar(false);
            return;
        default:
            break;
        }
    } else if (event->key() == Qt::Key_PageDown && (event->modifiers() & Qt::ControlModifier)) {
        showGraphicCalendar();
        return;
    }
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        // The character itself goes in; Control alone would make it a command.
        const QString typed = QKeySequence(event->key()).toString();
        // QKeySequence names a letter key in upper case, so Alt+T gives "T" and is entered as "t"
        // unless Shift is down. Keys with longer names, such as Home, are left to the base class.
        if (typed.size() == 1 && kShortcutKeys.contains(typed)) {
            insert((event->modifiers() & Qt::ShiftModifier) ? typed : typed.toLower());
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Comes before the base class, which emits returnPressed, so receivers find the text
        // already completed.
        endEditing();
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString key = event->text();
    // Keys without text, such as Home, cannot be shortcuts.
    if (key.size() == 1) {
        if (const auto d = dateForShortCutKey(key, text())) {
            // The keystroke is dropped; the text is replaced on the next turn.
            const DateType moved = *d;
            RunLoop::performInDefaultMode([self, moved] {
                if (self)
                    self->setDateType(moved);
            });
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Answers true when the field holds an acceptable value: nothing, where that is allowed, or a
// readable date, which is rewritten in its full form. dateChanged is then sent even if the text
// stayed the same. Anything else brings a warning, and the field takes the focus back.
bool TFDateField::endEditing() {
    if (m_emptyAllowed && text().trimmed().isEmpty()) {
        // Spaces alone count as empty and are removed.
        if (!text().isEmpty())
            setText(QString());
        Q_EMIT dateChanged();
        return true;
    }
    const auto replacement = DateFieldEndEditingText(text(), m_formatter);
    if (replacement) {
        if (*replacement != text())
            setText(*replacement);
        Q_EMIT dateChanged();
        return true;
    }
    // The warning can take the focus and so lead back here. The flag is set before it and cleared
    // after the queued refocus, so one bad entry gives one warning.
    if (m_checking)
        return false;
    m_checking = true;
    selectAll();
    TFWarnMsg(DateFieldWarning(text()), window());
    QPointer<TFDateField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
        self->m_checking = false;
    });
    return false;
}

void TFDateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_buttonTimer.stop();
    // The button appears if the focus stays for the delay; passing through with Tab does not flash
    // it.
    if (!isReadOnly())
        m_buttonTimer.start();
}

void TFDateField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A pop-up of our own (the calendar, a menu) does not end the editing.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    hideButton();
    hidegraphicCalendar(false);
    if (!m_checking)
        endEditing();
}

bool TFDateField::event(QEvent* event) {
    // The button belongs to the old parent and the calendar to the old window, so both go before
    // the field moves.
    if (event->type() == QEvent::ParentAboutToChange) {
        hidegraphicCalendar(false);
        hideButton();
    }
    return QLineEdit::event(event);
}

void TFDateField::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    // Neither the button nor the calendar is a child of the field, so they have to be moved along
    // by hand.
    setGraphicLocations();
}

void TFDateField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    setGraphicLocations();
}

bool TFDateField::oldStyle() const {
    return parentWidget() && parentWidget()->property(kFlippedViewProperty).toBool();
}

QIcon TFDateField::calendarIcon() {
    return CalendarIcon();
}

// In the parent's coordinates. A field at (100, 50), 80 by 21, gets its button at (184, 51): 4 to
// the right and centred in height. In the old style it is at (174, 63), overlapping the field's
// right end by 6.
QRect TFDateField::dateButtonFrame() const {
    const QRect f = geometry();
    if (oldStyle())
        return QRect(f.x() + f.width() - 6, f.y() + 13, kButtonSize, kButtonSize);
    return QRect(f.x() + f.width() + 4, f.y() + (f.height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

void TFDateField::showButton() {
    if (m_button || !parentWidget())
        return;
    m_button = new QToolButton(parentWidget()); // owned by the superview, removed by hideButton
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIcon(CalendarIcon());
    m_button->setIconSize(QSize(15, 15));
    m_button->setGeometry(dateButtonFrame());
    connect(m_button, &QToolButton::clicked, this, &TFDateField::buttonClick);
    m_button->show();
    m_button->raise();
}

void TFDateField::hideButton() {
    m_buttonTimer.stop();
    if (m_button) {
        m_button->hide();
        // Deletion waits for the event loop, so a click still being handled on the button can
        // finish. Clearing the pointer lets showButton make a new one.
        m_button->deleteLater();
        m_button = nullptr;
    }
}

void TFDateField::buttonClick() {
    if (m_controller)
        hidegraphicCalendar(false);
    else
        showGraphicCalendar();
}

void TFDateField::setGraphicLocations() {
    if (m_button)
        m_button->setGeometry(dateButtonFrame());
    if (!m_controller)
        return;
    const QRect b = dateButtonFrame();
    // The button's frame is in the parent's coordinates, while the panel expects a point in the
    // window's.
    const QPoint centre = parentWidget() ? parentWidget()->mapTo(window(), b.center()) : b.center();
    m_controller->window()->setAttachedToPoint(QPointF(centre), window(), kSideAutomatic, 10, false);
}

void TFDateField::showGraphicCalendar() {
    if (m_controller)
        return;
    // Taken before anything can change the text; Escape goes back to it.
    m_beforeGraphicCalendar = text();
    m_controller = std::make_unique<TFDateViewCalendarController>(this);
    // The calendar opens on the typed date, or on today when the field is empty or unreadable. The
    // text itself stays untouched until a date is chosen.
    const auto read =
        text().isEmpty() ? std::optional<DateType>(GetSystemDate()) : ReadDateFieldText(text(), m_formatter);
    const QDate shown = DateToQDate(read ? *read : GetSystemDate());
    if (shown.isValid())
        m_controller->graphicCalendar()->setSelectedDate(shown);
    setGraphicLocations();
    m_controller->window()->show();
    m_controller->window()->raise();
}

void TFDateField::hidegraphicCalendar(bool animate) {
    if (!m_controller)
        return;
    // Moved out first, so the field already counts as having no calendar while the old one is
    // taken down, and a nested call returns at once. Without animation the local controller
    // deletes the panel on return.
    auto controller = std::move(m_controller);
    if (!animate)
        return;
    // The fade needs a compositor; without one the window simply goes at its end.
    TFAttachedWindow* window = controller->takeWindow();
    if (!window)
        return;
    // The animation is a child of the panel, and both go when the fade ends. A click reaches this
    // point from inside the calendar's own signal, so the panel must outlive the call.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, window, &QObject::deleteLater);
    fade->start();
}

void TFDateField::setDateFromCalendar(const QDate& date) {
    // DateType is given years counted from 1900: 2024 is passed as 124.
    setDateType(DateType(date.day(), date.month(), date.year() - 1900));
    hidegraphicCalendar(true);
}
