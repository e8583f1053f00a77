/*
 * Answers a time tracker's calls from the open company and turns its XML records into time
 * activities. registerConnection opens the listener and writes the token file; from then on each
 * frame a peer sends goes through serve to handle, which builds a list, answers a state question
 * or passes the text to submitTime. The lists give out object identifiers, and objectOf resolves
 * them when records bring them back. One shared instance keeps the worker and notes set by earlier
 * calls, and activityOf falls back on them for records without their own.
 */
#include "timejobs/time/TimerServer.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "core/values/BalType.h"
#include "platform/LocalLink.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeRecordsXml.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace timejobs {

namespace {

// Both socket probes block the calling thread, for at most this many milliseconds each.
constexpr int kProbeMs = 200;
// The filters in entries repeat these codes as literal digits, so the two must change together.
// Customers and service items both use 0, in different entities, so a code means nothing without
// its entity.
constexpr int16_t kCustomerType = 0;
constexpr int16_t kVendorType = 1;
constexpr int16_t kEmployeeType = 2;
constexpr int16_t kOtherNameType = 3;
constexpr int16_t kServiceItemType = 0;

// The slot starts empty and is filled by sharedInstance. Looking at it creates no server, which
// existingSharedInstance relies on.
std::unique_ptr<TimerServer>& sharedSlot() {
    static std::unique_ptr<TimerServer> server;
    return server;
}

// Whether a program answers on the socket (a socket file left by a crashed run answers nothing).
bool answers(const QString& path) {
    if (!QFile::exists(path))
        return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool up = probe.waitForConnected(kProbeMs);
    probe.abort();
    return up;
}

store::Context* companyContext() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->connection().managedObjectContext() : nullptr;
}

QString nameOf(const store::ObjectPtr& o) {
    return o ? o->value(u"name").toString() : QString();
}

// A customer's or job's names below its top-level customer.
QString namePath(const store::ObjectPtr& object) {
    // The walk stops before the topmost ancestor. For Tiles under Kitchen under Hill the result is
    // "Kitchen:Tiles"; for Kitchen it is "Kitchen", and for Hill itself "Hill". An ancestor
    // without a name also ends the walk.
    QString path = nameOf(object);
    for (store::ObjectPtr p = object->toOne(u"parentMO"); p; p = p->toOne(u"parentMO")) {
        if (nameOf(p).isEmpty() || !p->toOne(u"parentMO"))
            break;
        path = nameOf(p) + QLatin1Char(':') + path;
    }
    return path;
}

// An item's ancestors' names and its own.
QString itemPath(const store::ObjectPtr& object) {
    QString path = nameOf(object);
    // The limit of 64 ancestors ends the walk even if the parent links form a loop. Unlike
    // namePath this keeps the topmost name, so Design under Labor gives "Labor:Design".
    int depth = 0;
    for (store::ObjectPtr p = object->toOne(u"parentMO"); p && depth < 64; p = p->toOne(u"parentMO"), ++depth)
        path = nameOf(p) + QLatin1Char(':') + path;
    return path;
}

// Returns the object itself when it has no parent, and null for null. The climb stops after 64
// steps.
store::ObjectPtr topLevel(store::ObjectPtr object) {
    int depth = 0;
    while (object && depth++ < 64)
        if (store::ObjectPtr up = object->toOne(u"parentMO"))
            object = up;
        else
            break;
    return object;
}

QString idText(store::Context& context, const store::ObjectPtr& o) {
    return context.uriForObject(*o);
}

// The parent key is present in every entry: without a parent it holds a small map with TFNil set
// to true instead of an identifier.
QVariantMap entry(store::Context& context, const store::ObjectPtr& o, const QString& name,
                  const store::ObjectPtr& parent) {
    QVariantMap m;
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("tfObjectID"), idText(context, o));
    m.insert(QStringLiteral("parentObjectID"), parent
                                                   ? QVariant(idText(context, parent))
                                                   : QVariant(QVariantMap{{QStringLiteral("TFNil"), true}}));
    return m;
}

// The filter is parsed as predicate text, so pass only fixed text and numbers. A name from outside
// could hold quotes; workerOf gives it as an argument to Predicate::fmt instead.
std::vector<store::ObjectPtr> fetch(store::Context& context, const QString& entity, const QString& filter) {
    return context.fetch(store::FetchRequest(entity, store::Predicate::format(filter)));
}

enum class ListKind { Customers, Jobs, Services, Vendors, OtherNames };

QVariantList entries(store::Context& context, ListKind kind) {
    QVariantList out;
    const bool items = kind == ListKind::Services;
    QString filter;
    switch (kind) {
    case ListKind::Customers:
        filter = QStringLiteral("type == 0 AND parentMO == nil");
        break;
    case ListKind::Jobs:
        filter = QStringLiteral("type == 0 AND parentMO != nil");
        break;
    case ListKind::Services:
        filter = QStringLiteral("type == 0");
        break;
    case ListKind::Vendors:
        filter = QStringLiteral("type == 1");
        break;
    case ListKind::OtherNames:
        filter = QStringLiteral("type == 3");
        break;
    }
    // Hidden customers, jobs and items are not offered; hidden workers are.
    const bool skipHidden = kind == ListKind::Customers || kind == ListKind::Jobs || items;
    for (const store::ObjectPtr& o :
         fetch(context, items ? QStringLiteral("items") : QStringLiteral("names"), filter)) {
        if (skipHidden && o->value(u"hidden").toBool())
            continue;
        // A job's path leaves out its top-level customer, so the entry names that customer as its
        // parent, not the job directly above. Tiles under Kitchen under Hill is sent as
        // "Kitchen:Tiles" with Hill's identifier.
        if (kind == ListKind::Jobs)
            out.append(entry(context, o, namePath(o), topLevel(o)));
        else
            out.append(entry(context, o, items ? itemPath(o) : namePath(o), nullptr));
    }
    return out;
}

// Workers go out as plain names without identifiers, because workerOf finds them again by name.
// Equal names in two lists both appear, and the sort is case-sensitive across all three types
// together.
QVariantList workerNames(store::Context& context) {
    QStringList names;
    for (int16_t type : {kEmployeeType, kVendorType, kOtherNameType})
        for (const store::ObjectPtr& o :
             fetch(context, QStringLiteral("names"), QStringLiteral("type == %1").arg(type)))
            if (const QString n = nameOf(o); !n.isEmpty())
                names << n;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QVariantList out;
    for (const QString& n : names)
        out << n;
    return out;
}

// The tracker's own socket beside ours takes a connection.
bool trackerRuns(const QString& folder) {
    // Before the first successful registration the server has no folder of its own, so an empty
    // one means looking in the runtime folder.
    QLocalSocket probe;
    probe.connectToServer(
        QDir(folder.isEmpty() ? locallink::RuntimeFolder() : folder).filePath(kTrackerServerName));
    const bool up = probe.waitForConnected(kProbeMs);
    probe.abort();
    return up;
}

// The store object an identifier of ours names, when it is of the entity and type wanted.
store::ObjectPtr objectOf(store::Context& context, const QString& id, const QString& entity, int16_t type) {
    // The identifier comes from the other program, so it may be malformed, point to a deleted
    // object or name the wrong kind. Both entity and type are compared, since a customer and a
    // service item share type 0.
    const store::ObjectId oid = store::objIDForURI(context, id);
    if (oid.isNull())
        return nullptr;
    store::ObjectPtr o = context.existingObject(oid);
    if (!o || o->entity().name != entity || o->value(u"type").toInt() != type)
        return nullptr;
    return o;
}

// The worker: the exact name among the employees, then the vendors, then the other names.
int16_t workerOf(store::Context& context, const QString& name) {
    if (name.isEmpty())
        return 0;
    for (int16_t type : {kEmployeeType, kVendorType, kOtherNameType}) {
        const store::FetchRequest request(
            QStringLiteral("names"),
            store::Predicate::fmt(QStringLiteral("type == %@ AND name == %@"), int(type), name));
        // The exact comparison here decides, however loosely the store matches text. The first
        // match wins, so an employee comes before a vendor of the same name; 0 means that nobody
        // matched.
        for (const store::ObjectPtr& o : context.fetch(request))
            if (nameOf(o) == name)
                return int16_t(o->value(u"recNum").toInt());
    }
    return 0;
}

// The activity of one record; the reason in why when it cannot be made.
bool activityOf(store::Context& context, const TimeRecordText& r, const QString& employee,
                const QString& notes, FTimeActivityFType& out, const char** why) {
    // Every false return sets the reason first. The output may be partly filled by then, so the
    // caller must drop it on failure.
    bool number = false;
    const double seconds = r.timeentrydate ? r.timeentrydate->trimmed().toDouble(&number) : 0.0;
    // The bound is checked before the conversion to milliseconds: 1e11 seconds becomes 1e14, which
    // fits a qint64, while an unchecked huge value or a NaN would not convert. A missing date
    // leaves number false and is refused here as well.
    if (!number || !std::isfinite(seconds) || std::abs(seconds) > 1e11) {
        *why = "no date";
        return false;
    }
    // The tracker's instant falls on a calendar day where this machine is.
    const QDate day =
        QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), QTimeZone::utc()).toLocalTime().date();
    if (day.year() < 1928 || day.year() > 2099) {
        *why = "a date out of range";
        return false;
    }
    // DateType takes the year counted from 1900, so 2023 is passed as 123.
    out.date = DateType(day.day(), day.month(), day.year() - 1900);
    const double hours = r.duration ? r.duration->trimmed().toDouble(&number) : 0.0;
    // The missing duration needs its own test, because number is still true from the date above.
    // NaN would pass both range comparisons, so isfinite has to catch it. Exactly 0 and exactly 24
    // are accepted.
    if (!r.duration || !number || !std::isfinite(hours) || hours < 0 || hours > 24) {
        *why = "a duration that is not 0 to 24 hours";
        return false;
    }
    out.duration = Double2Bal(hours, kBalQty, true);
    // An absent or empty service leaves the item at its default and the record goes on; only an
    // identifier that does not resolve refuses it.
    if (r.service && !r.service->isEmpty()) {
        const store::ObjectPtr item =
            objectOf(context, *r.service, QStringLiteral("items"), kServiceItemType);
        if (!item) {
            *why = "a service that is no service item";
            return false;
        }
        out.item = int16_t(item->value(u"recNum").toInt());
    }
    // A job takes precedence over the customer. The literal text "(null)" counts as no job, so a
    // record with that and a customer identifier is booked to the customer.
    const bool hasJob = r.jobParent && !r.jobParent->isEmpty() && *r.jobParent != QLatin1String("(null)");
    const std::optional<QString>& customer = hasJob ? r.jobParent : r.customerID;
    if (customer && !customer->isEmpty()) {
        const store::ObjectPtr name = objectOf(context, *customer, QStringLiteral("names"), kCustomerType);
        if (!name) {
            *why = "a customer or job that is no customer or job";
            return false;
        }
        out.job = int16_t(name->value(u"recNum").toInt());
    }
    // The stored worker and notes stand in only when the record lacks the field. A field that is
    // present but empty stays empty, and an empty worker becomes 0 without refusing the record
    // here.
    out.employee = workerOf(context, r.userid.value_or(employee));
    out.actNote = r.notes.value_or(notes);
    // A record without a billable field is marked not billable.
    TActSetStatus(out.bits, r.billable && TimeRecordBillable(*r.billable) ? kTActBillable : kTActNotBillable);
    return true;
}

} // namespace

// ---- The shared server ---------------------------------------------------------------------------------

TimerServer& TimerServer::sharedInstance() {
    std::unique_ptr<TimerServer>& slot = sharedSlot();
    // After forgetExistingSharedInstance the next call builds a fresh server, with no worker,
    // notes or folder remembered.
    if (!slot)
        slot.reset(new TimerServer);
    return *slot;
}

TimerServer* TimerServer::existingSharedInstance() {
    return sharedSlot().get();
}

// Destroying the server also stops the link through its destructor. References obtained from
// sharedInstance dangle afterwards.
void TimerServer::forgetExistingSharedInstance() {
    sharedSlot().reset();
}

// Defined here because the header only declares Listener, and deleting the member needs the full
// type.
TimerServer::~TimerServer() {
    unregisterConnection();
}

QString TimerServer::socketPath() const {
    // The folder is set only once registration succeeds and is kept after unregistering, so this
    // path being non-empty does not mean the link is up; isRegistered tells that.
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(kTimerServerName);
}

QString TimerServer::tokenPath() const {
    return m_folder.isEmpty() ? QString() : socketPath() + QStringLiteral(".token");
}

bool TimerServer::isRegistered() const {
    return m_listener && m_listener->isListening();
}

// The members are assigned only after the folder, the socket and the token file have all
// succeeded, so a failed attempt leaves the server's state as it was.
bool TimerServer::registerConnection(const QString& folder) {
    if (isRegistered())
        return true;
    // The first non-empty choice wins: the argument, then the user's setting, then the runtime
    // folder.
    QString where = folder;
    if (where.isEmpty())
        where = UserDefaults::standardUserDefaults().stringForKey(kTimerServerFolderKey);
    if (where.isEmpty())
        where = locallink::RuntimeFolder();
    if (!locallink::EnsurePrivateFolder(where)) {
        qWarning() << "Time tracker link: the folder is not private; not listening";
        return false;
    }
    const QString path = QDir(where).filePath(kTimerServerName);
    // Another running program holds the name: it stays its own.
    if (answers(path)) {
        qWarning() << "Time tracker link: another program answers on the socket; not listening";
        return false;
    }
    // Each registration makes a new token, so one read from the file before a restart of the link
    // no longer matches. The listener gets the raw bytes; the file holds them as hex with a line
    // feed.
    const QByteArray token = locallink::NewToken();
    auto listener = std::make_unique<locallink::Listener>(where);
    if (!listener->listen(kTimerServerName, token))
        return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader does not meet a
    // half-written token. The permissions are narrowed before the token is written; setting them
    // afterwards would leave a moment when others might read it. Any failing step closes the
    // listener, since no tracker could learn its token.
    QSaveFile file(path + QStringLiteral(".token"));
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(token.toHex() + '\n') < 0 || !file.commit()) {
        listener->close();
        return false;
    }
    m_folder = where;
    // The connection is tied to the listener object itself, which stays at the same address when
    // its ownership moves to the member below. Passing this as context drops the connections when
    // the server is destroyed.
    connect(listener.get(), &locallink::Listener::peerReady, this, [this](locallink::Peer* peer) {
        connect(peer, &locallink::Peer::received, this,
                [this, peer](const locallink::Frame& frame) { serve(peer, frame); });
    });
    m_listener = std::move(listener);
    return true;
}

void TimerServer::unregisterConnection() {
    // With no listener of our own nothing is deleted, so stopping after a refused registration
    // leaves the token file of the program holding the name alone.
    if (!m_listener)
        return;
    m_listener->close();
    m_listener.reset();
    QFile::remove(tokenPath());
}

void TimerServer::serve(locallink::Peer* peer, const locallink::Frame& frame) {
    const std::optional<QVariantList> args = locallink::DecodeValues(frame.payload);
    const TimerAnswer answer =
        args ? handle(frame.selector, *args) : TimerAnswer{{}, QStringLiteral("bad arguments")};
    // The call has already been carried out here. A frame of another kind still has its effect,
    // such as setting the notes, but gets no reply.
    if (frame.kind != locallink::FrameKind::Call)
        return;
    if (answer.error)
        peer->replyError(frame.callId, *answer.error);
    else
        peer->reply(frame.callId, answer.result);
}

TimerAnswer TimerServer::handle(const QByteArray& selector, const QVariantList& args) {
    // Three answers must stay distinct: an error, one value, and a plain {} that means success
    // with no value.
    const auto fail = [](const char* why) { return TimerAnswer{{}, QString::fromLatin1(why)}; };
    const auto one = [](const QVariant& v) { return TimerAnswer{{v}, std::nullopt}; };
    // The setters and getters of the next activity's worker and notes.
    if (selector == "setMyEmployee:" || selector == "setMyCurrentNotes:") {
        if (!locallink::ArgsMatch(args, "s") || args[0].toString().size() > 4096)
            return fail("expects one text");
        (selector == "setMyEmployee:" ? m_employee : m_notes) = args[0].toString();
        return {};
    }
    // This comes before the selectors are told apart, so an unknown selector with arguments is
    // reported as having too many arguments, not as unknown.
    if (!args.isEmpty() && selector != "submitTime:")
        return fail("expects no arguments");
    if (selector == "canTalkToTickwell")
        return one(true);
    if (selector == "myEmployee")
        return one(m_employee);
    if (selector == "myCurrentNotes")
        return one(m_notes);
    if (selector == "isTimerRunning")
        return one(trackerRuns(m_folder));
    // No proxy crosses this link.
    if (selector == "remoteServer")
        return {};
    // The selectors above work with no company open; those below need one. companyFileName sits
    // between, answering with no value instead of an error when there is no document.
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = companyContext();
    if (selector == "companyFileName") {
        if (!doc)
            return {};
        const QUrl url(doc->fileURL());
        return one(url.isLocalFile() ? url.toLocalFile() : doc->fileURL());
    }
    if (!doc || !context)
        return fail("no company file is open");
    if (selector == "getCustomersArray")
        return one(entries(*context, ListKind::Customers));
    if (selector == "getJobsArray")
        return one(entries(*context, ListKind::Jobs));
    if (selector == "getServicesArray")
        return one(entries(*context, ListKind::Services));
    if (selector == "getVendorArray")
        return one(entries(*context, ListKind::Vendors));
    if (selector == "getOtherNamesArray")
        return one(entries(*context, ListKind::OtherNames));
    if (selector == "getEmployeeNamesArray")
        return one(workerNames(*context));
    if (selector == "submitTime:") {
        if (!locallink::ArgsMatch(args, "s"))
            return fail("expects one text");
        const TimeSubmission s = submitTime(args[0].toString());
        if (s.rejected)
            return fail("time records refused");
        // The reply is the count of refused records, so 0 means that everything was stored. Of
        // five records with two refused, the tracker receives 2.
        return one(s.refused);
    }
    return fail("unknown selector");
}

TimeSubmission TimerServer::submitTime(const QString& xml) {
    TimeSubmission s;
    const TimeRecordsParse parse = ParseTimeRecords(xml);
    // A rejected text stops before any record is looked at, so nothing is stored from it.
    if (parse.rejected) {
        qWarning() << "Time tracker link: time records refused whole (a document type or too long)";
        s.rejected = true;
        return s;
    }
    int n = 0;
    for (const TimeRecordText& r : parse.records) {
        ++n;
        // Each record in a store transaction of its own: one refused leaves the others stored.
        store::TFCoreDataAccessHelper::Ptr connection = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context* context = connection ? connection->managedObjectContext() : nullptr;
        const char* why = "no company file is open";
        FTimeActivityFType activity;
        bool stored = false;
        // The reason set above stands if there is no context or document; activityOf replaces it
        // when the record itself is at fault.
        if (context && TFCompanyFileDoc::currentCompanyDoc() &&
            activityOf(*context, r, m_employee, m_notes, activity, &why)) {
            context->userInfo().insert(store::kShouldFailSilentlyKey, true);
            store::BeginTransaction(*connection);
            const bool written = FTimeActWrite(*connection, 0, activity) != 0;
            // The transaction is closed whether or not the write worked, with the outcome passed
            // along. A record counts as stored only if the write returned non-zero and closing
            // reported no error.
            const store::Error closed = store::EndTransaction(*connection, written);
            stored = written && !closed.isSet();
            why = "the store refused it";
        }
        if (stored) {
            ++s.stored;
        } else {
            ++s.refused;
            qWarning() << "Time tracker link: record" << n << "not stored:" << why;
        }
    }
    // Records read before the break have been handled already and stay stored. Three good records
    // followed by broken text give 3 stored and 1 refused.
    if (parse.broken) {
        ++s.refused;
        qWarning() << "Time tracker link: the text is not well-formed after record" << n;
    }
    return s;
}

void StartTimerServer() {
    // The result is dropped, so the program starts normally even when the link cannot be opened.
    TimerServer::sharedInstance().registerConnection();
}

void StopTimerServer() {
    // Asking for the existing instance avoids building a server at quit only to stop it.
    if (TimerServer* server = TimerServer::existingSharedInstance())
        server->unregisterConnection();
}

} // namespace timejobs
