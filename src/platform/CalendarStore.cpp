/*
 * Keeps each calendar in its own .ics file and holds no copy of the contents beyond a digest of
 * each item for comparison. A save or removal of an item reads the whole file, alters the list and
 * writes the file anew; itemOf() and componentOf() translate between libical components and
 * CalendarItem values on the way. The digest, seen_, is refreshed after the store's own writes.
 * When the folder watcher later calls checkForChanges(), a fresh snapshot is compared with it, and
 * the differences go out as signals.
 */
#include "platform/CalendarStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUuid>

#include <libical/ical.h>

namespace platform {

namespace {

constexpr qint64 kMaxCalendarBytes = 16 * 1024 * 1024;

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// A line break inside a value does not survive our own write of the file, so an identifier read with one
// would come back as another item: it is read without its control characters.
QString uidOf(icalcomponent* c) {
    QString uid = text(icalcomponent_get_uid(c));
    uid.removeIf([](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
    return uid;
}

// Takes the day as it is written in the value, without converting between time zones; a missing
// value gives an invalid date, which CalendarItem reads as none.
QDate dateOf(icaltimetype t) {
    if (icaltime_is_null_time(t))
        return {};
    return QDate(t.year, t.month, t.day);
}

icaltimetype icalDate(const QDate& d) {
    icaltimetype t = icaltime_null_time();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    // Marks the value as a plain date; without it libical would write a date with a time of
    // midnight.
    t.is_date = 1;
    return t;
}

// The result has whole seconds: a time ending in 12.345 is stored as 12, so a stamp read back can
// differ from the one in memory.
icaltimetype icalStamp(const QDateTime& at) {
    const QDateTime utc = at.toUTC();
    return icaltime_from_timet_with_zone(utc.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

QDateTime stampOf(icaltimetype t) {
    if (icaltime_is_null_time(t))
        return {};
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), QTimeZone::utc());
}

CalendarItem itemOf(icalcomponent* c) {
    CalendarItem item;
    item.isTask = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
    item.uid = uidOf(c);
    item.title = text(icalcomponent_get_summary(c));
    item.notes = text(icalcomponent_get_description(c));
    if (item.isTask) {
        item.date = dateOf(icalcomponent_get_due(c));
        item.completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED;
    } else {
        item.date = dateOf(icalcomponent_get_dtstart(c));
        if (icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype r = icalproperty_get_rrule(rule);
            // The _r variant hands its buffer to the caller. text() copies it into a QString,
            // after which it must be freed with libical's own function.
            char* rrule = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&r));
            item.rrule = text(rrule);
            icalmemory_free_buffer(rrule);
        }
    }
    if (icalproperty* modified = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY))
        item.lastModified = stampOf(icalproperty_get_lastmodified(modified));
    return item;
}

// Returns a component the caller owns; write() passes it on to the calendar component, which then
// frees it with itself.
icalcomponent* componentOf(const CalendarItem& item) {
    icalcomponent* c = icalcomponent_new(item.isTask ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    icalcomponent_set_uid(c, item.uid.toUtf8().constData());
    icalcomponent_set_dtstamp(c, icalStamp(QDateTime::currentDateTimeUtc()));
    icalcomponent_add_property(c, icalproperty_new_lastmodified(icalStamp(item.lastModified)));
    icalcomponent_set_summary(c, item.title.toUtf8().constData());
    if (!item.notes.isEmpty())
        icalcomponent_set_description(c, item.notes.toUtf8().constData());
    if (item.isTask) {
        if (item.date.isValid())
            icalcomponent_set_due(c, icalDate(item.date));
        icalcomponent_set_status(c, item.completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION);
        return c;
    }
    if (item.date.isValid()) {
        icalcomponent_set_dtstart(c, icalDate(item.date));
        // DTEND is exclusive, so an all-day event on 5 May ends on 6 May.
        icalcomponent_set_dtend(c, icalDate(item.date.addDays(1)));
    }
    if (!item.rrule.isEmpty()) {
        const icalrecurrencetype r = icalrecurrencetype_from_string(item.rrule.toUtf8().constData());
        // A rule libical cannot parse comes back without a frequency, and the event is then
        // written without a recurrence.
        if (r.freq != ICAL_NO_RECURRENCE)
            icalcomponent_add_property(c, icalproperty_new_rrule(r));
    }
    return c;
}

// The QPointer turns null when the store is deleted, so shared() can tell that it has to make a
// new one.
QPointer<CalendarStore>& sharedSlot() {
    static QPointer<CalendarStore> store;
    return store;
}

} // namespace

struct CalendarStore::Parsed {
    QString title;
    QList<CalendarItem> items;
};

CalendarStore::CalendarStore(QString folder) : folder_(std::move(folder)) {
    // The folder has to exist before it is watched, because QFileSystemWatcher does not take a
    // path that is missing.
    QDir().mkpath(folder_);
    watcher_.addPath(folder_);
    for (const QFileInfo& f : QDir(folder_).entryInfoList({QStringLiteral("*.ics")}, QDir::Files))
        watcher_.addPath(f.absoluteFilePath());
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { checkForChanges(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A file replaced by an atomic save is watched again under its name.
        if (QFileInfo::exists(path) && !watcher_.files().contains(path))
            watcher_.addPath(path);
        checkForChanges();
    });
    // What is in the folder at the start is the baseline, so the first comparison does not report
    // existing tasks as added.
    seen_ = snapshot();
}

CalendarStore::~CalendarStore() = default;

CalendarStore& CalendarStore::shared() {
    if (!sharedSlot())
        setSharedFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                            .filePath(QStringLiteral("Calendars")));
    return *sharedSlot();
}

// Deletes the previous store, so a reference obtained from shared() before this call must not be
// used after it. On the first call the pointer is null and the delete does nothing.
void CalendarStore::setSharedFolder(const QString& folder) {
    delete sharedSlot().data();
    sharedSlot() = new CalendarStore(folder);
}

QString CalendarStore::fileOf(const QString& id) const {
    return QDir(folder_).filePath(id + QStringLiteral(".ics"));
}

std::optional<CalendarStore::Parsed> CalendarStore::read(const QString& id) const {
    QFile file(fileOf(id));
    if (id.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxCalendarBytes)
        return std::nullopt;
    // The file may grow after its size was checked, so the read is bounded too; the one extra byte
    // shows that the limit was passed.
    const QByteArray bytes = file.read(kMaxCalendarBytes + 1);
    // The parser takes a C string and would stop at a zero byte, silently losing the items after
    // it, so such a file is refused.
    if (bytes.size() > kMaxCalendarBytes || bytes.contains('\0'))
        return std::nullopt;
    ComponentPtr root(icalparser_parse_string(bytes.constData()));
    // Clears the error state that parsing may leave in libical, so that it is not taken for the
    // result of a later call.
    icalerror_clear_errno();
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return std::nullopt;
    Parsed parsed;
    if (icalproperty* name = icalcomponent_get_first_property(root.get(), ICAL_X_PROPERTY)) {
        // The title is kept in an X property; if several carry this name, the last one counts.
        for (; name; name = icalcomponent_get_next_property(root.get(), ICAL_X_PROPERTY))
            if (text(icalproperty_get_x_name(name)) == QLatin1String("X-WR-CALNAME"))
                parsed.title = text(icalproperty_get_x(name));
    }
    for (auto kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT})
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), kind); c;
             c = icalcomponent_get_next_component(root.get(), kind)) {
            CalendarItem item = itemOf(c);
            // Items are found, compared and replaced by UID, so one without a UID is left out.
            if (!item.uid.isEmpty())
                parsed.items.push_back(std::move(item));
        }
    return parsed;
}

// Builds the file from the title and items alone. QSaveFile replaces the old file only on
// commit(), so after a failure the previous contents remain and seen_ is unchanged.
bool CalendarStore::write(const QString& id, const QString& title, const QList<CalendarItem>& items,
                          QString* error) {
    ComponentPtr root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Tallyfold//Calendar link//EN"));
    icalproperty* name = icalproperty_new_x(title.toUtf8().constData());
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(root.get(), name);
    for (const CalendarItem& item : items)
        icalcomponent_add_component(root.get(), componentOf(item));
    char* out = icalcomponent_as_ical_string_r(root.get());
    const QByteArray bytes(out);
    icalmemory_free_buffer(out);
    QSaveFile file(fileOf(id));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A new calendar is not watched yet, and a replaced file may have dropped out of the watcher,
    // since the watch can end with the old file.
    if (!watcher_.files().contains(fileOf(id)))
        watcher_.addPath(fileOf(id));
    remember(id);
    return true;
}

CalendarStore::Snapshot CalendarStore::snapshot() const {
    Snapshot out;
    for (const CalendarInfo& c : calendars()) {
        // The entry is made even for a calendar without items: checkForChanges() takes a missing
        // key for a deleted calendar.
        QHash<QString, Seen>& items = out[c.id];
        if (const std::optional<Parsed> parsed = read(c.id))
            for (const CalendarItem& i : parsed->items)
                items.insert(i.uid, {i.isTask, i.lastModified, i.completed, i.title, i.date});
    }
    return out;
}

// Reads the file back instead of using the items just written: the file holds stamps in whole
// seconds, and comparing them with the milliseconds in memory would report our own save as a
// change.
void CalendarStore::remember(const QString& id) {
    QHash<QString, Seen>& items = seen_[id];
    items.clear();
    if (const std::optional<Parsed> parsed = read(id))
        for (const CalendarItem& i : parsed->items)
            items.insert(i.uid, {i.isTask, i.lastModified, i.completed, i.title, i.date});
}

QList<CalendarInfo> CalendarStore::calendars() const {
    QList<CalendarInfo> out;
    for (const QFileInfo& f :
         QDir(folder_).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
        // Only the last suffix is cut, so "Work.v2.ics" gives "Work.v2" and fileOf() leads back to
        // the same file.
        const QString id = f.completeBaseName();
        if (const std::optional<Parsed> parsed = read(id))
            out.push_back({id, parsed->title});
    }
    return out;
}

std::optional<CalendarInfo> CalendarStore::calendarWithId(const QString& id) const {
    // The identifier becomes part of a file name, and a slash would make it a path into another
    // folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return std::nullopt;
    const std::optional<Parsed> parsed = read(id);
    return parsed ? std::optional<CalendarInfo>(CalendarInfo{id, parsed->title}) : std::nullopt;
}

QString CalendarStore::createCalendar(const QString& title, QString* error) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return write(id, title, {}, error) ? id : QString();
}

bool CalendarStore::removeCalendar(const QString& id, QString* error) {
    if (!calendarWithId(id) || !QFile::remove(fileOf(id))) {
        if (error)
            *error = QStringLiteral("The calendar could not be removed.");
        return false;
    }
    // Forgetting the calendar here keeps the next comparison from announcing our own removal as a
    // deletion.
    seen_.remove(id);
    return true;
}

QList<CalendarItem> CalendarStore::items(const QString& calendarId) const {
    const std::optional<Parsed> parsed = read(calendarId);
    return parsed ? parsed->items : QList<CalendarItem>();
}

std::optional<CalendarItem> CalendarStore::item(const QString& calendarId, const QString& uid) const {
    for (const CalendarItem& i : items(calendarId))
        if (i.uid == uid)
            return i;
    return std::nullopt;
}

// Fills in the caller's item as well: after the call it carries the UID and the time of the save,
// by which the caller can find it again. If the calendar cannot be read, the item is left as it
// was.
bool CalendarStore::saveItem(const QString& calendarId, CalendarItem& item, QString* error) {
    std::optional<Parsed> parsed = read(calendarId);
    if (!parsed) {
        if (error)
            *error = QStringLiteral("The calendar is missing or cannot be read.");
        return false;
    }
    if (item.uid.isEmpty())
        item.uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item.lastModified = QDateTime::currentDateTimeUtc();
    bool replaced = false;
    for (CalendarItem& i : parsed->items)
        if (i.uid == item.uid) {
            i = item;
            replaced = true;
        }
    if (!replaced)
        parsed->items.push_back(item);
    return write(calendarId, parsed->title, parsed->items, error);
}

bool CalendarStore::removeItem(const QString& calendarId, const QString& uid, QString* error) {
    std::optional<Parsed> parsed = read(calendarId);
    // The count before the removal shows whether the UID was there; if not, the file is not
    // rewritten.
    const qsizetype before = parsed ? parsed->items.size() : 0;
    if (parsed)
        parsed->items.removeIf([&](const CalendarItem& i) { return i.uid == uid; });
    if (!parsed || parsed->items.size() == before) {
        if (error)
            *error = QStringLiteral("The calendar item is missing.");
        return false;
    }
    return write(calendarId, parsed->title, parsed->items, error);
}

// A calendar whose file is gone or is turned down by read() is missing from the snapshot and is
// reported as deleted, without separate notices for its items.
void CalendarStore::checkForChanges() {
    const Snapshot now = snapshot();
    QStringList deletedCalendars;
    for (auto it = seen_.constBegin(); it != seen_.constEnd(); ++it)
        if (!now.contains(it.key()))
            deletedCalendars << it.key();
    // seen_ is replaced before the signals go out. A slot may save an item, which updates seen_,
    // or cause another comparison; assigning afterwards would undo the first and make the second
    // report the same changes again.
    const Snapshot before = std::exchange(seen_, now);
    if (!deletedCalendars.isEmpty())
        Q_EMIT calendarsDeleted(deletedCalendars);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        // A calendar not seen before yields an empty table, so all its tasks count as added.
        const QHash<QString, Seen> old = before.value(it.key());
        QStringList added, changed, deletedTasks, deletedEvents;
        for (auto item = it->constBegin(); item != it->constEnd(); ++item) {
            const auto was = old.constFind(item.key());
            // New or altered events are not reported; for events only the deletions found below
            // matter. Tasks are also compared by title and date, which catches an edit that left
            // the modification time alone.
            if (!item->isTask)
                continue;
            if (was == old.constEnd())
                added << item.key();
            else if (was->lastModified != item->lastModified || was->completed != item->completed ||
                     was->title != item->title || was->date != item->date)
                changed << item.key();
        }
        for (auto was = old.constBegin(); was != old.constEnd(); ++was)
            if (!it->contains(was.key()))
                (was->isTask ? deletedTasks : deletedEvents) << was.key();
        if (!deletedEvents.isEmpty())
            Q_EMIT eventsDeleted(it.key(), deletedEvents);
        if (!added.isEmpty() || !changed.isEmpty() || !deletedTasks.isEmpty())
            Q_EMIT tasksChanged(it.key(), added, changed, deletedTasks);
    }
}

} // namespace platform
