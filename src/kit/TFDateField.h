#pragma once

// The text field in which a date is typed everywhere: short-date text, completion of a partly typed
// date, one-key date moves, and a calendar button (shown half a second after the focus arrives) that opens
// a calendar pop-up attached to it.

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "app/base/DateFieldRules.h"

class QCalendarWidget;

class TFAttachedWindow;

// A superview with this property set true uses the legacy, flipped placement of the calendar button.
inline constexpr const char* kFlippedViewProperty = "tfFlippedView";

class TFDateField;

// The calendar pop-up of one opening: an attached window holding the calendar.
class TFDateViewCalendarController : public QObject {
    Q_OBJECT
public:
    explicit TFDateViewCalendarController(TFDateField* field);
    ~TFDateViewCalendarController() override;
    QCalendarWidget* graphicCalendar() const { return m_calendar; }
    TFAttachedWindow* window() const { return m_window; }
    TFDateField* dateField() const { return m_field; }
    // Hands the window over (for a fade that outlives the controller).
    TFAttachedWindow* takeWindow();

private:
    TFDateField* m_field;
    // Owned by the field's window (its parent); deleted with the controller unless taken.
    QPointer<TFAttachedWindow> m_window;
    QCalendarWidget* m_calendar = nullptr;
};

class TFDateField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
public:
    explicit TFDateField(QWidget* parent = nullptr);
    ~TFDateField() override;

    // The text read as a date (midnight UTC); invalid when it is none.
    QDateTime date() const;
    void setDate(const QDateTime& date);
    void setDateType(DateType date);
    // The shortcut rule over the given text: none when the key is no shortcut or the text no date.
    std::optional<DateType> dateForShortCutKey(const QString& key, const QString& currentText) const;
    // Applies a shortcut to the field's text; true when a date resulted.
    bool dateShortcut(const QString& key);

    void showGraphicCalendar();
    void hidegraphicCalendar(bool animate);
    bool calendarIsOpen() const { return m_controller != nullptr; }
    TFDateViewCalendarController* calendarController() const { return m_controller.get(); }
    void setDateFromCalendar(const QDate& date);

    // The calendar button comes with the focus and goes with it; a field with a button of its own in its
    // layout answers that button and its frame and neither makes nor removes one.
    virtual void showButton();
    virtual void hideButton();
    virtual QToolButton* dateButton() const { return m_button; }
    virtual QRect dateButtonFrame() const;
    // The calendar button's picture.
    static QIcon calendarIcon();
    bool oldStyle() const;
    void setGraphicLocations();

    // The end-of-editing check: true when editing may end (the text possibly completed); otherwise
    // warning 12, the whole text selected and the focus taken back on the next turn.
    bool endEditing();
    // A field whose date may be left out (a date nothing has happened on yet): its empty text is no date
    // and stays empty when editing ends, instead of becoming today.
    void setEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }
    bool emptyAllowed() const { return m_emptyAllowed; }

    const TFShortDateFormatter& dateFormatter() const { return m_formatter; }
    // The delay before the calendar button appears.
    static constexpr int kButtonDelayMs = 500;

Q_SIGNALS:
    void dateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

protected:
    // The calendar opens, or closes when open.
    void buttonClick();

private:
    void sendReplacementKey(const QString& key);
    void updateCalendarWithDate(DateType date);

    TFShortDateFormatter m_formatter;
    QPointer<QToolButton> m_button;
    std::unique_ptr<TFDateViewCalendarController> m_controller;
    QString m_beforeGraphicCalendar;
    QTimer m_buttonTimer;
    bool m_checking = false;
    bool m_emptyAllowed = false;
};
