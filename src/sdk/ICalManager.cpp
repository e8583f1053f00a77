/*
 * Keeps transactions, memorized transactions and to-dos in step with items in the platform
 * calendar, through iCalSettings rows that tie a kind, a record number and a login name to an
 * item's uid. Outgoing changes come through the installed hooks, pass preFlight, are saved in the
 * calendar and only then get their link. Incoming changes arrive as calendar store signals and
 * update to-dos and links, with a flag raised so that the to-do write is not sent back out. One
 * manager lives from the opening of a company to its closing; in between companies iCalMgr() is
 * null and the hooks do nothing.
 */
#include "sdk/ICalManager.h"

#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/TransWindowPayments.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/ListKindHooks.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/ListServices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimeZone>

#include <pwd.h>
#include <unistd.h>

namespace sdkcal {

Q_LOGGING_CATEGORY(lcCalendar, "tallyfold.calendar")

namespace {

const QString kEntity = QStringLiteral("iCalSettings");
// This companySettings value holds the id of the linked calendar, so the calendar is shared by the
// company while each link names a login.
const QString kMainCalendarKey = QStringLiteral("mainCalendarUUIDKey");

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// An empty name means no override, and LoginName then asks the system.
QString& loginOverride() {
    static QString name;
    return name;
}

// Reads the day in UTC, matching normalized. Midnight UTC on 5 March is still the evening of 4
// March at UTC-5, so taking the local day there would move the reminder back by one.
QDate dayOf(const QVariant& value) {
    const QDateTime at = value.toDateTime();
    return at.isValid() ? at.toUTC().date() : QDate();
}

// Stores a day as midnight UTC. An invalid day gives an invalid time, so a missing date stays
// missing.
QDateTime normalized(const QDate& day) {
    return day.isValid() ? QDateTime(day, QTime(0, 0), QTimeZone::utc()) : QDateTime();
}

// A scoped flag: set for the one write it covers, cleared whatever happens.
class FlagScope {
public:
    // Scopes on the same flag must not be nested: the inner one clears it on leaving, while the
    // outer one still counts on it.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    // A copy would clear the flag when it was destroyed, before the scope it came from had ended.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Each call makes a new connection, so every write commits or fails by itself. Without an open
// company the result is null, which callers have to test.
store::TFCoreDataAccessHelper::Ptr connection() {
    return TFCompanyFileDoc::currentCompanyDoc()
               ? store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects()
               : nullptr;
}

// Reads go through the document's own context, as the company's other calendar questions do; writes
// each take an edit connection of their own.
store::Context* readContext() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->managedObjectContext() : nullptr;
}

std::vector<store::ObjectPtr> fetchLinks(store::Context& c, const QString& format, const QVariantList& args) {
    store::Error error;
    return c.fetch(store::FetchRequest(kEntity, store::Predicate::format(format, args)), &error);
}

// A failure is logged and returned as false; the user is not shown a message from here.
bool commit(store::TFCoreDataAccess& c) {
    const store::Error e = store::CommitPendingChanges(c);
    if (e.isSet())
        qCWarning(lcCalendar) << "The calendar links could not be saved:" << e.description();
    return !e.isSet();
}

// QPointer turns null by itself when the manager is deleted, so iCalMgr() does not hand out a
// dangling pointer.
QPointer<iCalManager>& managerSlot() {
    static QPointer<iCalManager> manager;
    return manager;
}

} // namespace

// The override comes first, then the account of the effective user id, and the USER variable only
// when that account has no entry. Links are stored and searched under this name, so a different
// answer hides the links made before.
QString LoginName() {
    if (!loginOverride().isEmpty())
        return loginOverride();
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

void SetLoginName(const QString& name) {
    loginOverride() = name;
}

// Turns a frequency code into an iCalendar rule. Code 4 with start day 20, second day 5 and 12
// occurrences gives FREQ=MONTHLY;BYMONTHDAY=5,20;COUNT=12.
QString BuildRecurrenceRule(int frequency, int occurrences, const QDate& start, const QDate& second) {
    QString rule;
    switch (frequency) {
    case 1:
        rule = QStringLiteral("FREQ=DAILY");
        break;
    case 2:
        rule = QStringLiteral("FREQ=WEEKLY");
        break;
    case 3:
        rule = QStringLiteral("FREQ=WEEKLY;INTERVAL=2");
        break;
    case 4: {
        // Twice a month needs two days. An invalid start falls back to day 1, and a second date
        // that is missing or on the same day of the month leaves a single day.
        QList<int> days{start.isValid() ? start.day() : 1};
        if (second.isValid() && second.day() != days.front())
            days << second.day();
        std::sort(days.begin(), days.end());
        QStringList text;
        for (int d : days)
            text << QString::number(d);
        rule = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=") + text.join(QLatin1Char(','));
        break;
    }
    case 5:
        rule = QStringLiteral("FREQ=WEEKLY;INTERVAL=4");
        break;
    case 6:
        rule = QStringLiteral("FREQ=MONTHLY");
        break;
    case 7:
        rule = QStringLiteral("FREQ=MONTHLY;INTERVAL=3");
        break;
    case 8:
        rule = QStringLiteral("FREQ=MONTHLY;INTERVAL=6");
        break;
    case 9:
        rule = QStringLiteral("FREQ=YEARLY");
        break;
    // A code without a case gives an empty rule and skips the count.
    default:
        return {};
    }
    // The count is written from 2 upwards; with a smaller number the rule carries no end.
    if (occurrences >= 2)
        rule += QStringLiteral(";COUNT=%1").arg(occurrences);
    return rule;
}

// Keeps what the calendar's notes already say: different new text is added below the old under a
// heading with the time, while empty or identical old notes simply give the new text.
QString NotesAfterChange(const QString& oldNotes, const QString& newText, const QDateTime& now) {
    if (oldNotes.isEmpty() || oldNotes == newText)
        return newText;
    // The three values are filled in by one arg call, so a percent sign followed by a digit in the
    // old notes is not taken for a placeholder.
    return QStringLiteral("%1\n\n**Notes Created on:\n%2\n%3")
        .arg(oldNotes, QLocale().toString(now.toLocalTime(), QLocale::LongFormat), newText);
}

// ---- The manager

iCalManager::iCalManager(platform::CalendarStore& store) : store_(store) {
    // What changed while the company was closed is the start-up check's and the first reminder's, not a
    // notice: the store's picture is brought up to date before anyone listens.
    store_.checkForChanges();
    // Without an open company the id stays empty, and preFlight later treats that as no calendar
    // linked yet.
    if (auto c = connection())
        mainCalendar_ = DBReadString(*c, QStringLiteral("companySettings"), kMainCalendarKey);
    // The links are brought up to date before the signals are connected, so this check and the
    // change handlers do not work on the same links at once.
    if (!mainCalendar_.isEmpty())
        syncInteralTableWithICal();
    connect(&store_, &platform::CalendarStore::calendarsDeleted, this, &iCalManager::calendarsDeleted);
    connect(&store_, &platform::CalendarStore::eventsDeleted, this, &iCalManager::eventsDeleted);
    tasksConnection_ =
        connect(&store_, &platform::CalendarStore::tasksChanged, this, &iCalManager::tasksChanged);
}

iCalManager::~iCalManager() = default;

// Finds the current login's link for a record; other logins' links to the same record are not
// seen. A row without a uid leads to no calendar item and is passed over.
std::optional<iCalManager::Link> iCalManager::linkFor(int kind, int recNum) const {
    store::Context* c = readContext();
    if (!c)
        return std::nullopt;
    for (const store::ObjectPtr& o :
         fetchLinks(*c, QStringLiteral("(userName == %@ && eventType == %d) && eventRecNum == %d"),
                    {LoginName(), kind, recNum})) {
        const QString uuid = o->value(u"eventUUID").toString();
        if (!uuid.isEmpty())
            return Link{kind, recNum, uuid, o->value(u"startDate").toDateTime()};
    }
    return std::nullopt;
}

// Searches by uid alone, because the calendar store's signals name items and know nothing of
// records or logins.
std::optional<iCalManager::Link> iCalManager::linkWithUUID(const QString& uuid) const {
    store::Context* c = readContext();
    if (!c || uuid.isEmpty())
        return std::nullopt;
    for (const store::ObjectPtr& o : fetchLinks(*c, QStringLiteral("eventUUID == %@"), {uuid}))
        return Link{o->value(u"eventType").toInt(), o->value(u"eventRecNum").toInt(), uuid,
                    o->value(u"startDate").toDateTime()};
    return std::nullopt;
}

// Deletes the links with this uid and, if a replacement is given, inserts it through the same
// connection, so both go into one commit. Without a replacement it is a plain removal, and an
// empty uid deletes nothing.
bool iCalManager::replaceLinks(const QString& uuid, const std::optional<Link>& replacement) {
    auto c = connection();
    if (!c)
        return false;
    store::Context& context = *c->managedObjectContext();
    if (!uuid.isEmpty())
        for (const store::ObjectPtr& o : fetchLinks(context, QStringLiteral("eventUUID == %@"), {uuid}))
            context.deleteObject(o);
    if (replacement) {
        store::ObjectPtr link = context.insert(kEntity);
        // Leaving here skips the commit, so the deletions above are not committed without their
        // replacement.
        if (!link)
            return false;
        link->setValue(u"eventType", replacement->kind);
        link->setValue(u"eventRecNum", replacement->recNum);
        link->setValue(u"eventUpdateCount", 0);
        link->setValue(u"eventUUID", replacement->uuid);
        link->setValue(u"userName", LoginName());
        link->setValue(u"iCalLastUpdated", QDateTime::currentDateTimeUtc());
        link->setValue(u"startDate", replacement->startDate);
    }
    return commit(*c);
}

// Removes the links of every login, not just the current one, since they all refer to the
// company's one calendar.
bool iCalManager::removeAllLinks() {
    auto c = connection();
    if (!c)
        return false;
    store::Context& context = *c->managedObjectContext();
    store::Error error;
    for (const store::ObjectPtr& o : context.fetch(store::FetchRequest(kEntity), &error))
        context.deleteObject(o);
    return commit(*c);
}

void iCalManager::showError(const QString& error) const {
    TFStandardCautionAlert(loc("The calendar could not be changed."), error).DoDialog();
}

void iCalManager::setMainCalendarUUID(const QString& id) {
    mainCalendar_ = id;
    if (auto c = connection())
        DBWriteString(*c, QStringLiteral("companySettings"), kMainCalendarKey, id);
}

// ---- The company calendar

QString iCalManager::createICalCalendarWithName(const QString& name) {
    const QList<platform::CalendarInfo> all = store_.calendars();
    const auto titled = [&all](const QString& title) {
        return std::find_if(all.begin(), all.end(),
                            [&](const platform::CalendarInfo& c) { return c.title == title; });
    };
    QString title = name;
    // An answer of 1 takes the existing calendar. Otherwise a number is added until the title is
    // free: with Books and Books1 present, Books gives Books2.
    if (const auto clash = titled(name); clash != all.end()) {
        TFStandardAlert ask(
            TFStandardAlert::kCaution, loc("A Calendar named %1 already exists.").arg(name),
            loc("Would you like to use the existing calender or have a new calendar created"));
        ask.SetOKButtonString(loc("Use Existing"));
        ask.SetCancelButtonString(loc("Create New"));
        if (ask.DoDialog() == 1)
            return clash->id;
        for (int n = 1; titled(title) != all.end(); ++n)
            title = QStringLiteral("%1%2").arg(name).arg(n);
    }
    QString error;
    const QString id = store_.createCalendar(title, &error);
    if (id.isEmpty())
        showError(error);
    return id;
}

// Makes sure there is a calendar to write to before an item is saved. True means mainCalendar_
// names one; false means the user cancelled or none could be created, and the caller writes
// nothing.
bool iCalManager::preFlight() {
    if (!mainCalendar_.isEmpty() && store_.calendarWithId(mainCalendar_))
        return true;
    // An id is on record but its calendar is gone. The old links point to items in that calendar,
    // so they are removed, but only after the user agrees; a cancel changes nothing.
    if (!mainCalendar_.isEmpty()) {
        TFStandardAlert ask(
            TFStandardAlert::kCaution, loc("The file is already linked to another calendar."),
            loc("By creating the new iCal event you will be unlinking the original calender.  This "
                "will remove any existing references to the original calendar."));
        ask.SetOKButtonString(loc("OK"));
        ask.SetCancelButtonString(loc("Cancel"));
        if (ask.DoDialog() != 1)
            return false;
        removeAllLinks();
    }
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    QString name = prefs ? prefs->companyName().trimmed() : QString();
    // A company without a name, or with only spaces, gets a calendar named after the program.
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    const QString id = createICalCalendarWithName(name);
    if (id.isEmpty())
        return false;
    setMainCalendarUUID(id);
    return true;
}

// ---- Events

bool iCalManager::writeEvent(const QVariantMap& item, const std::optional<platform::CalendarItem>& existing) {
    const int frequency = item.value(QStringLiteral("frequency")).toInt();
    // Frequency 0 asks for no event. This counts as success and comes before preFlight, so no
    // calendar is created for it.
    if (frequency == 0)
        return true;
    if (!preFlight())
        return false;
    // Starting from the existing item keeps its uid and whatever is not set below; without one a
    // new item is made.
    platform::CalendarItem event = existing.value_or(platform::CalendarItem());
    event.isTask = false;
    const QDate start = dayOf(item.value(QStringLiteral("reminderDate")));
    event.date = start;
    event.title = item.value(QStringLiteral("eventTitle")).toString();
    event.notes = NotesAfterChange(event.notes, item.value(QStringLiteral("eventDescription")).toString(),
                                   QDateTime::currentDateTime());
    // Frequency 15 writes an event without a repeat rule, and its link below gets no start date.
    event.rrule = frequency == 15
                      ? QString()
                      : BuildRecurrenceRule(frequency, item.value(QStringLiteral("occurrences")).toInt(),
                                            start, dayOf(item.value(QStringLiteral("subseqDate"))));
    QString error;
    // The link is written only after the calendar accepts the event, so a failed save leaves the
    // links as they were.
    if (!store_.saveItem(mainCalendar_, event, &error)) {
        showError(error);
        return false;
    }
    const int kind = item.value(QStringLiteral("eventType")).toInt();
    // The uid is taken from the event after the save, so the link names the item the calendar has
    // just accepted.
    const Link link{kind, item.value(QStringLiteral("transNum")).toInt(), event.uid,
                    frequency == 15 ? QDateTime() : normalized(start)};
    return replaceLinks(event.uid, link);
}

bool iCalManager::handleICalForTransaction(const QVariantMap& item) {
    const int kind = item.value(QStringLiteral("eventType")).toInt();
    const int recNum = item.value(QStringLiteral("transNum")).toInt();
    std::optional<platform::CalendarItem> existing;
    // A link by itself is not enough: the calendar must still hold the item, and as an event.
    // Otherwise nothing is passed on and a new event is written.
    if (const std::optional<Link> link = linkFor(kind, recNum); link && getIsAlreadyIniCal(kind, recNum))
        existing = store_.item(mainCalendar_, link->uuid);
    // The old link stays unless the calendar took the new event (replaceLinks runs after the save).
    return writeEvent(item, existing);
}

// True needs three things: a link for this login, an item under its uid in the main calendar, and
// the right sort of item, a task for kEventToDo and an event for the other kinds.
bool iCalManager::getIsAlreadyIniCal(int kind, int recNum) {
    const std::optional<Link> link = linkFor(kind, recNum);
    if (!link || mainCalendar_.isEmpty())
        return false;
    const std::optional<platform::CalendarItem> found = store_.item(mainCalendar_, link->uuid);
    return found && found->isTask == (kind == kEventToDo);
}

// The calendar item goes first and the link after it. If the removal fails the link stays, so the
// delete can be tried again; without a link there is nothing to delete and the answer is false.
bool iCalManager::deleteExistingICalEvent(int kind, int recNum) {
    const std::optional<Link> link = linkFor(kind, recNum);
    if (!link)
        return false;
    QString error;
    if (!store_.removeItem(mainCalendar_, link->uuid, &error)) {
        showError(error);
        return false;
    }
    // Our own delete is not reported back: the link goes now.
    return replaceLinks(link->uuid, std::nullopt);
}

// ---- Tasks

bool iCalManager::writeTask(const QVariantMap& item, const std::optional<platform::CalendarItem>& existing) {
    if (!preFlight())
        return false;
    platform::CalendarItem task = existing.value_or(platform::CalendarItem());
    task.isTask = true;
    task.title = item.value(QStringLiteral("eventTitle")).toString();
    task.date = dayOf(item.value(QStringLiteral("reminderDate")));
    task.completed = item.value(QStringLiteral("doneFlag")).toBool();
    QString error;
    if (!store_.saveItem(mainCalendar_, task, &error)) {
        showError(error);
        return false;
    }
    return replaceLinks(task.uid, Link{kEventToDo, item.value(QStringLiteral("transNum")).toInt(), task.uid,
                                       normalized(task.date)});
}

bool iCalManager::handleICalForToDo(const QVariantMap& item) {
    // A to-do being written because the calendar changed must not go back to the calendar, or each
    // update would set off another. True is returned since nothing is left to do.
    if (doingExternalTaskUpdate_)
        return true;
    const int recNum = item.value(QStringLiteral("transNum")).toInt();
    // getIsAlreadyIniCal is true only when linkFor finds a link, which is why the second lookup is
    // dereferenced directly.
    if (getIsAlreadyIniCal(kEventToDo, recNum))
        return writeTask(item, store_.item(mainCalendar_, linkFor(kEventToDo, recNum)->uuid));
    return writeTask(item, std::nullopt);
}

bool iCalManager::deleteExistingICalTask(int kind, int recNum) {
    // A task leaves the calendar and its link the way an event does.
    return deleteExistingICalEvent(kind, recNum);
}

// Copies a calendar task into an existing to-do. With mark false only the calendar mark is taken
// off, and text, date and done state stay, so a task deleted in the calendar does not delete the
// to-do.
bool iCalManager::writeToDo(int recNum, const platform::CalendarItem& task, bool mark) {
    EdListType* list = EdListTypeToList(kToDoListID);
    const auto* stored = list ? dynamic_cast<const ToDo*>(list->GetElement(int16_t(recNum))) : nullptr;
    if (!stored)
        return false;
    // The changes go into a copy; the list's own element is not touched here and the write goes
    // through a connection.
    ToDo todo = *stored;
    todo.addToiCal = mark;
    if (mark) {
        todo.toDoText = task.title;
        // A task without a date is given today's, so the to-do has a reminder date.
        todo.remindDate = normalized(task.date.isValid() ? task.date : QDate::currentDate());
        todo.isDone = task.completed;
    }
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // The flag covers the whole transaction, so a call to handleICalForToDo during the write
    // returns at once.
    const FlagScope external(doingExternalTaskUpdate_);
    c->beginTransaction();
    const bool written = EdListWriteElement(c.get(), list, 0, int16_t(recNum), todo) > 0;
    // The transaction is ended in either case and told whether the write worked; true needs both
    // the write and the ending to succeed.
    return c->endTransaction(written) && written;
}

// Makes a to-do from a task that came up in the calendar and returns its record number, or 0 on
// failure.
int iCalManager::addToDo(const platform::CalendarItem& task) {
    EdListType* list = EdListTypeToList(kToDoListID);
    if (!list)
        return 0;
    ToDo todo;
    todo.toDoText = task.title;
    todo.remindDate = normalized(task.date.isValid() ? task.date : QDate::currentDate());
    todo.isDone = task.completed;
    todo.addToiCal = true;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    const FlagScope external(doingExternalTaskUpdate_);
    c->beginTransaction();
    // Record number 0 asks for a new element, and the result is its number. tasksChanged needs
    // that number for the link.
    const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, todo);
    return c->endTransaction(rec > 0) && rec > 0 ? rec : 0;
}

// ---- Changes made by other programs

void iCalManager::calendarsDeleted(const QStringList& ids) {
    if (mainCalendar_.isEmpty() || !ids.contains(mainCalendar_))
        return;
    // Clearing the id and its stored setting makes the next preFlight create a calendar without
    // asking about an old one. The links go too, as their items went with the calendar.
    mainCalendar_.clear();
    if (auto c = connection()) {
        store::Context& context = *c->managedObjectContext();
        store::Error error;
        for (const store::ObjectPtr& o :
             context.fetch(store::FetchRequest(
                               QStringLiteral("companySettings"),
                               store::Predicate::format(QStringLiteral("key == %@"), {kMainCalendarKey})),
                           &error))
            context.deleteObject(o);
        commit(*c);
    }
    removeAllLinks();
}

void iCalManager::eventsDeleted(const QString& calendar, const QStringList& uids) {
    if (calendar != mainCalendar_)
        return;
    // The calendar may hold events that were not made here; those have no link and are passed
    // over.
    for (const QString& uid : uids)
        if (linkWithUUID(uid))
            replaceLinks(uid, std::nullopt);
}

void iCalManager::tasksChanged(const QString& calendar, const QStringList& added, const QStringList& changed,
                               const QStringList& deleted) {
    // Deleted tasks are matched by their links alone, before the calendar is compared. The link
    // goes first and then the to-do loses its calendar mark.
    for (const QString& uid : deleted)
        if (const std::optional<Link> link = linkWithUUID(uid)) {
            replaceLinks(uid, std::nullopt);
            writeToDo(link->recNum, {}, false);
        }
    if (calendar != mainCalendar_)
        return;
    for (const QString& uid : added) {
        // A uid that already has a link belongs to a known record, so it must not make a second
        // to-do.
        if (linkWithUUID(uid))
            continue;
        const std::optional<platform::CalendarItem> task = store_.item(calendar, uid);
        if (!task)
            continue;
        // The to-do has to be written first because the link needs its record number; a failed
        // write gives 0 and no link is made.
        if (const int rec = addToDo(*task))
            replaceLinks(uid, Link{kEventToDo, rec, uid, normalized(task->date)});
    }
    // A changed task that left the calendar drops its link; the rest still follow.
    for (const QString& uid : changed) {
        const std::optional<Link> link = linkWithUUID(uid);
        if (!link)
            continue;
        const std::optional<platform::CalendarItem> task = store_.item(calendar, uid);
        // An item that has stopped being a task is treated like one that is gone.
        if (!task || !task->isTask) {
            replaceLinks(uid, std::nullopt);
            continue;
        }
        writeToDo(link->recNum, *task, true);
    }
}

// Compares this login's links with the calendar when a company opens. For linked tasks the
// calendar wins and the to-do is overwritten; linked events that are still there are left as they
// are.
void iCalManager::syncInteralTableWithICal() {
    auto c = connection();
    if (!c)
        return;
    const bool calendarExists = store_.calendarWithId(mainCalendar_).has_value();
    // The links are copied out before the loop, since writeToDo and replaceLinks change stored
    // records through connections of their own.
    std::vector<Link> links;
    for (const store::ObjectPtr& o :
         fetchLinks(*c->managedObjectContext(), QStringLiteral("userName == %@"), {LoginName()}))
        links.push_back(Link{o->value(u"eventType").toInt(), o->value(u"eventRecNum").toInt(),
                             o->value(u"eventUUID").toString(), o->value(u"startDate").toDateTime()});
    for (const Link& link : links) {
        // With the calendar missing, no item is looked up and the links are kept, so preFlight can
        // ask the user before they are removed.
        const std::optional<platform::CalendarItem> item =
            calendarExists ? store_.item(mainCalendar_, link.uuid) : std::nullopt;
        if (item && link.kind == kEventToDo && item->isTask) {
            writeToDo(link.recNum, *item, true);
            continue;
        }
        if (item && link.kind != kEventToDo && !item->isTask)
            continue;
        // Its item is gone from a calendar that is still there: the link goes.
        if (calendarExists)
            replaceLinks(link.uuid, std::nullopt);
    }
}

// ---- The hooks of the lists, the recording and the windows

namespace {

// Serves the to-do list's calendar calls. The manager is looked up on each call and not kept,
// because it is replaced whenever a company opens.
class ToDoCalendar : public ListCalendarService {
public:
    void handleToDo(const QVariantMap& task, EdListConnection*) override {
        if (iCalManager* m = iCalMgr())
            m->handleICalForToDo(task);
    }
    bool hasTask(int16_t, int16_t recNum) override {
        iCalManager* m = iCalMgr();
        return m && m->getIsAlreadyIniCal(kEventToDo, recNum);
    }
    void deleteTask(int16_t, int16_t recNum, EdListConnection*) override {
        if (iCalManager* m = iCalMgr())
            m->deleteExistingICalTask(kEventToDo, recNum);
    }
};

// Does the same for memorized transactions, which are linked under kEventMemorized.
class ReminderCalendar : public MTransCalendar {
public:
    bool hasEvent(int16_t, int32_t recNum) override {
        iCalManager* m = iCalMgr();
        return m && m->getIsAlreadyIniCal(kEventMemorized, recNum);
    }
    void deleteEvent(int16_t, int32_t recNum) override {
        if (iCalManager* m = iCalMgr())
            m->deleteExistingICalEvent(kEventMemorized, recNum);
    }
    void handleEvent(const QVariantMap& event) override {
        if (iCalManager* m = iCalMgr())
            m->handleICalForTransaction(event);
    }
};

} // namespace

iCalManager* iCalMgr() {
    return managerSlot();
}

void InstallCalendarLink() {
    // The services are passed on by address, so they are static and outlast this function and any
    // one manager.
    static ToDoCalendar todos;
    static ReminderCalendar reminders;
    ListSetCalendar(&todos);
    SetMTransCalendarService(&reminders);
    // Recorded transactions use kEventRecorded; the same record number under kEventMemorized is a
    // different link.
    SetTransCalendarLink({[](int32_t transNum) {
                              iCalManager* m = iCalMgr();
                              return m && m->getIsAlreadyIniCal(kEventRecorded, transNum);
                          },
                          [](int32_t transNum) {
                              if (iCalManager* m = iCalMgr())
                                  m->deleteExistingICalEvent(kEventRecorded, transNum);
                          }});
    // Here the caller supplies the kind, so one hook answers for the different sorts of record.
    centers::SetAlreadyInCalendarHook([](int kind, int32_t transNum) {
        iCalManager* m = iCalMgr();
        return m && m->getIsAlreadyIniCal(kind, transNum);
    });
    SetTransCalendarEventHandler([](const QVariantMap& event) {
        iCalManager* m = iCalMgr();
        return m && m->handleICalForTransaction(event);
    });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NOTIFY_OPENSYSTEM, [](const TFNotice&) {
        // The previous manager is deleted first, which ends its connections to the calendar store.
        // While the new one is being constructed the slot is still null, so hooks called during
        // its start-up check do nothing.
        delete managerSlot().data();
        managerSlot() = new iCalManager(platform::CalendarStore::shared());
    });
    center.addObserver(NOTIFY_CLOSESYSTEM, [](const TFNotice&) {
        // With the company closed the manager must go, or calendar signals would still reach one
        // that holds that company's calendar id.
        delete managerSlot().data();
        managerSlot() = nullptr;
    });
}

} // namespace sdkcal
