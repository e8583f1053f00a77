#pragma once

// The calendar link of one open company: memorized-transaction reminders become recurring all-day events,
// transactions recorded with the calendar mark one-time events and to-dos tasks, in one calendar per
// company (its identifier the company setting "mainCalendarUUIDKey"), kept in step both ways. Each link
// (store entity "iCalSettings") belongs to the login that made it; every question here is about the
// current login's links. Another program's changes to the calendar reach the to-dos and drop links.

#include "platform/CalendarStore.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace sdkcal {

inline constexpr int kEventMemorized = 13;
inline constexpr int kEventToDo = 19;
inline constexpr int kEventRecorded = 101;

// The operating system's login name; tests set another.
QString LoginName();
void SetLoginName(const QString& name);

// The RRULE value of a memorized transaction's frequency; empty for none.
QString BuildRecurrenceRule(int frequency, int occurrences, const QDate& start, const QDate& second);
// The notes after a change: the new text, or the old notes followed by the dated new text.
QString NotesAfterChange(const QString& oldNotes, const QString& newText, const QDateTime& now);

class iCalManager : public QObject {
    Q_OBJECT
public:
    explicit iCalManager(platform::CalendarStore& store);
    ~iCalManager() override;

    bool handleICalForTransaction(const QVariantMap& item);
    bool handleICalForToDo(const QVariantMap& item);
    bool getIsAlreadyIniCal(int kind, int recNum);
    bool deleteExistingICalEvent(int kind, int recNum);
    bool deleteExistingICalTask(int kind, int recNum);
    // True when there is a company calendar to write into, made (after the questions) when needed.
    bool preFlight();
    const QString& mainCalendarUUID() const { return mainCalendar_; }
    // The start-up check over the current login's links.
    void syncInteralTableWithICal();

    // Set while the one to-do write it covers runs, so the write is not sent back to the calendar.
    bool doingExternalTaskUpdate() const { return doingExternalTaskUpdate_; }

private:
    struct Link {
        int kind = 0;
        int recNum = 0;
        QString uuid;
        QDateTime startDate;
    };
    std::optional<Link> linkFor(int kind, int recNum) const;
    std::optional<Link> linkWithUUID(const QString& uuid) const;
    // Replaces every link of the UUID by the new one (none: removes them), in one commit.
    bool replaceLinks(const QString& uuid, const std::optional<Link>& replacement);
    bool removeAllLinks();
    bool writeEvent(const QVariantMap& item, const std::optional<platform::CalendarItem>& existing);
    bool writeTask(const QVariantMap& item, const std::optional<platform::CalendarItem>& existing);
    QString createICalCalendarWithName(const QString& name);
    void setMainCalendarUUID(const QString& id);
    // A to-do written because of the calendar: text, date, done and the calendar mark.
    bool writeToDo(int recNum, const platform::CalendarItem& task, bool mark);
    int addToDo(const platform::CalendarItem& task);
    void showError(const QString& error) const;

    void calendarsDeleted(const QStringList& ids);
    void eventsDeleted(const QString& calendar, const QStringList& uids);
    void tasksChanged(const QString& calendar, const QStringList& added, const QStringList& changed,
                      const QStringList& deleted);

    platform::CalendarStore& store_;
    QString mainCalendar_;
    bool doingExternalTaskUpdate_ = false;
    QMetaObject::Connection tasksConnection_;
};

// The manager of the open company, or none.
iCalManager* iCalMgr();
// Makes the manager at every company open and drops it at close, and connects the lists', the recording's
// and the windows' calendar questions to it.
void InstallCalendarLink();

} // namespace sdkcal
