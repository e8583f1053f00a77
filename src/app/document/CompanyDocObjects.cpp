#include "app/document/CompanyDocObjects.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "objects/EdListItem.h"
#include "objects/EdListLoadObjects.h"
#include "objects/ObjectsMgr.h"
#include "objects/TransactionTargetManager.h"
#include "prefs/Prefs.h"
#include "transactions/engine/ListServices.h"
#include "users/UsersMgr.h"

#include <QStringList>

namespace objects {

namespace {

const QString kApplicationIdentifier = QStringLiteral("com.norvane.Tallyfold");
const QString kCalendarEntity = QStringLiteral("iCalSettings");

QString currentUserUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}

QString currentLogin() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user && user->userID ? *user->userID : QString();
}

// The current user's calendar entries of one kind and number.
store::FetchRequest calendarRequest(int kind, qint64 transNum) {
    return store::FetchRequest(
        kCalendarEntity,
        store::Predicate::format(QStringLiteral("(userName == %@ && eventType == %d) && eventRecNum == %d"),
                                 {currentLogin(), kind, transNum}));
}

} // namespace

CompanyDocObjects::CompanyDocObjects(TFCompanyFileDoc& doc)
    : CompanyDocObjects(doc, UserDefaults::standardUserDefaults().settingsFolder()) {}

CompanyDocObjects::CompanyDocObjects(TFCompanyFileDoc& doc, const QString& settingsFolder)
    : m_doc(doc), m_order(std::make_unique<DisplayOrderPrefs>(settingsFolder, kApplicationIdentifier,
                                                              currentUserUUID, [] {
                                                                  const Prefs* p = TFCompanyFileDoc::prefs();
                                                                  return p && p->useANumbers();
                                                              })) {}

store::Context& CompanyDocObjects::mainContext() {
    store::Context* c = m_doc.managedObjectContext();
    ThrowIfNULL(c);
    return *c;
}

bool CompanyDocObjects::isMultiUser() const {
    return m_doc.isMultiUser();
}

std::shared_ptr<store::TFCoreDataAccessHelper> CompanyDocObjects::newUnpublishedConnection() {
    return store::TFCoreDataAccessHelper::newEditConnectionShouldPublish(false);
}

bool CompanyDocObjects::setDeleteCounts(store::Context& context, const QString& entityName,
                                        const std::map<int32_t, uint8_t>& counts) {
    const QString key = EdListDeleteCountsKey(entityName);
    store::FetchRequest request(QStringLiteral("companySettings"),
                                store::Predicate::format(QStringLiteral("key == %@"), {key}));
    request.limit = 1;
    store::Error error;
    auto found = context.fetch(request, &error);
    if (error.isSet())
        return false;
    store::ObjectPtr setting =
        found.empty() ? context.insert(QStringLiteral("companySettings")) : found.front();
    if (!setting)
        return false;
    setting->setValue(u"key", key);
    setting->setValue(u"value", EdListDeleteCountsText(counts));
    return true;
}

TransactionTargetManager* CompanyDocObjects::targetManager() {
    return m_doc.targetMgr().get();
}

bool CompanyDocObjects::hasCalendarEntry(int kind, qint64 transNum) {
    // A recorded transaction's event: the calendar link answers for the current login when it is there.
    if (const TransCalendar& calendar = RegisteredTransCalendarLink(); kind == 101 && calendar.holds)
        return calendar.holds(int32_t(transNum));
    store::Error error;
    for (const auto& e : mainContext().fetch(calendarRequest(kind, transNum), &error))
        if (!e->value(u"eventUUID").toString().isEmpty())
            return true;
    return false;
}

void CompanyDocObjects::deleteCalendarEntry(int kind, qint64 transNum) {
    if (const TransCalendar& calendar = RegisteredTransCalendarLink(); kind == 101 && calendar.remove) {
        calendar.remove(int32_t(transNum));
        return;
    }
    // The document's own unpublished connection: the removal is no transaction change to announce.
    auto connection = m_doc.prefConnection();
    if (!connection)
        return;
    store::Context& context = *connection->managedObjectContext();
    store::Error error;
    const auto found = context.fetch(calendarRequest(kind, transNum), &error);
    if (found.empty())
        return;
    for (const auto& e : found)
        context.deleteObject(e);
    store::CommitPendingChanges(*connection);
}

namespace {

// While the document is open the lists take the preferences' account display: at once, when the
// company's preferences are read and on every change.
class AccountDisplayFollower {
public:
    AccountDisplayFollower() : m_held(PrefSharedPref()), m_prefs(*PrefGetPref()) {
        fill(m_prefs);
        m_token = m_prefs.addObserver([](const Prefs& prefs, QStringView key) {
            if (key == u"useANumbers" || key == u"showLowestSub")
                fill(prefs);
        });
    }
    ~AccountDisplayFollower() { m_prefs.removeObserver(m_token); }
    AccountDisplayFollower(const AccountDisplayFollower&) = delete;
    AccountDisplayFollower& operator=(const AccountDisplayFollower&) = delete;

private:
    static void fill(const Prefs& prefs) {
        EdListSetAccountSettings({prefs.useANumbers(), prefs.showLowestSub()});
    }
    std::shared_ptr<Prefs> m_held; // keeps the observed object alive
    Prefs& m_prefs;
    int m_token = 0;
};

// The manager, the document face it works through and its side of the lists' load, kept and freed
// together; the lists stop telling the manager of their loads when it goes.
struct MainObjects {
    std::unique_ptr<CompanyDocObjects> document;
    std::unique_ptr<ObjectsMgr> mgr;
    std::unique_ptr<EdListLoadObjects> loader;
    AccountDisplayFollower accountDisplay;

    MainObjects() = default;
    MainObjects(const MainObjects&) = delete;
    MainObjects& operator=(const MainObjects&) = delete;
    ~MainObjects() {
        if (loader && EdListCurrentLoadObserver() == loader.get())
            EdListSetLoadObserver(nullptr);
    }
};

} // namespace

void MakeMainObjectsMgr(TFCompanyFileDoc& doc, const QString& settingsFolder) {
    auto held = std::make_shared<MainObjects>();
    held->document = settingsFolder.isEmpty() ? std::make_unique<CompanyDocObjects>(doc)
                                              : std::make_unique<CompanyDocObjects>(doc, settingsFolder);
    held->mgr = std::make_unique<ObjectsMgr>(
        *held->document,
        ObjectsMgr::queuedPoster([](const QString& name, const EdListItemPtr& item, const QString& source) {
            TFNotice notice;
            notice.name = name;
            notice.object = NoticeValue::holding(item);
            notice.userInfo.insert(QStringLiteral("source"), NoticeValue(source));
            NotificationCenter::defaultCenter().post(notice);
        }));
    held->loader = std::make_unique<EdListLoadObjects>(*held->mgr, *held->document);
    EdListSetLoadObserver(held->loader.get());
    doc.setMainObjectsMgr(std::shared_ptr<ObjectsMgr>(held, held->mgr.get()));
    if (auto targets = doc.targetMgr())
        targets->setObjectsMgr(held->mgr.get());
}

} // namespace objects

namespace {
// List entries find the open company's object manager through this; installed while the library loads.
const bool gCurrentObjectsMgrSourceInstalled = [] {
    objects::SetCurrentObjectsMgrSource([]() -> objects::ObjectsMgr* {
        auto* doc = dynamic_cast<TFCompanyFileDoc*>(TFCompanyFileDoc::currentDoc());
        return doc ? doc->mainObjectsMgr().get() : nullptr;
    });
    return true;
}();

// The calendar of recorded transactions: the current user's entries in the open company. A reminder
// taken away while a recording holds the store goes once the recording is over.
const bool gTransCalendarInstalled = [] {
    constexpr int kTransactionKind = 101;
    const auto manager = []() -> std::shared_ptr<objects::ObjectsMgr> {
        auto* doc = dynamic_cast<TFCompanyFileDoc*>(TFCompanyFileDoc::currentDoc());
        return doc ? doc->mainObjectsMgr() : nullptr;
    };
    SetTransCalendar({[manager](int32_t transNum) {
                          const auto m = manager();
                          return m && m->document()->hasCalendarEntry(kTransactionKind, transNum);
                      },
                      [manager](int32_t transNum) {
                          // The company that asked, even when another is open by then.
                          RunLoop::performInDefaultMode([held = std::weak_ptr(manager()), transNum] {
                              if (const auto m = held.lock())
                                  m->document()->deleteCalendarEntry(kTransactionKind, transNum);
                          });
                      }});
    return true;
}();

// The list engine's questions about the preferences, answered by the live preference object.
const bool gListPreferencesInstalled = [] {
    EdListServices().warnOnDelete = [] {
        const Prefs* p = PrefGetPref();
        return !p || p->warnOnDel();
    };
    EdListServices().defaultShipMethod = [] {
        const Prefs* p = PrefGetPref();
        return p ? p->defaultShipMeth() : int16_t(0);
    };
    return true;
}();
} // namespace
