#pragma once

// The calendar store the calendar link uses: calendars found by identifier and title, all-day events
// with a recurrence and notes, tasks with a due date and completion, saved and removed, and notices of the
// changes other programs make. One iCalendar file per calendar in a folder ("Calendars" in the program's
// data folder), read and written with libical, each write atomic. Another program's changes are found by
// watching the folder and comparing the items by UID, LAST-MODIFIED and STATUS; our own writes are not
// reported back. Files written by other programs are untrusted: a file over 16 MiB or one libical cannot
// read is left out (that calendar only).

#include <QDate>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

struct CalendarItem {
    QString uid;
    bool isTask = false;
    QString title;
    QString notes;
    QDate date;             // an event's all-day date, a task's due date; invalid: none
    bool completed = false; // tasks
    QString rrule;          // an event's recurrence as an RRULE value; empty: none
    QDateTime lastModified;
};

struct CalendarInfo {
    QString id;
    QString title;
};

class CalendarStore : public QObject {
    Q_OBJECT
public:
    explicit CalendarStore(QString folder);
    ~CalendarStore() override;

    // The store of the program's data folder; tests point it at a folder of their own.
    static CalendarStore& shared();
    static void setSharedFolder(const QString& folder);
    const QString& folder() const { return folder_; }

    QList<CalendarInfo> calendars() const;
    std::optional<CalendarInfo> calendarWithId(const QString& id) const;
    // The identifier of the new calendar; empty with the reason in `error`.
    QString createCalendar(const QString& title, QString* error = nullptr);
    bool removeCalendar(const QString& id, QString* error = nullptr);

    QList<CalendarItem> items(const QString& calendarId) const;
    std::optional<CalendarItem> item(const QString& calendarId, const QString& uid) const;
    // Adds or replaces the item by its UID (a new UID when empty); false with the reason in `error`.
    bool saveItem(const QString& calendarId, CalendarItem& item, QString* error = nullptr);
    bool removeItem(const QString& calendarId, const QString& uid, QString* error = nullptr);

    // Compares the folder with what we last saw and reports other programs' changes.
    void checkForChanges();

Q_SIGNALS:
    void calendarsDeleted(const QStringList& ids);
    void eventsDeleted(const QString& calendarId, const QStringList& uids);
    void tasksChanged(const QString& calendarId, const QStringList& added, const QStringList& changed,
                      const QStringList& deleted);

private:
    struct Seen {
        bool isTask = false;
        QDateTime lastModified;
        bool completed = false;
        QString title;
        QDate date;
    };
    using Snapshot = QHash<QString, QHash<QString, Seen>>; // calendar id -> uid -> what we saw

    QString fileOf(const QString& id) const;
    struct Parsed;
    std::optional<Parsed> read(const QString& id) const;
    bool write(const QString& id, const QString& title, const QList<CalendarItem>& items, QString* error);
    Snapshot snapshot() const;
    void remember(const QString& id);

    QString folder_;
    QFileSystemWatcher watcher_;
    Snapshot seen_;
};

} // namespace platform
