/*
 * Holds what the shell registers for the core (clock, string table, defaults reader, open
 * document), the identifiers of scriptable objects and the queue of deferred actions. A posted
 * action is appended and one handling is scheduled; the handling runs one action and schedules
 * another while any remain. All of this is global state without locks, and the document is a bare
 * pointer that must be reset before the document is destroyed.
 */
#include "core/base/AppServices.h"

#include "core/base/DebugLog.h"
#include "core/base/Folders.h"
#include "core/base/RunLoop.h"

#include <QCoreApplication>

#ifndef TF_PRODUCT_VERSION
// Used when the build defines no version; productVersion() turns to it only if the application has
// none set.
#define TF_PRODUCT_VERSION "0.0.0"
#endif

namespace {
std::function<QDateTime()> gClock;
std::function<QString(const QString&)> gLocalizer;
std::function<QVariant(const QString&)> gUserDefaults;
CompanyDocInfo* gCurrentDoc = nullptr;
bool gScriptingExecuting = false;

std::deque<std::unique_ptr<TFAction>>& actionQueue() {
    static std::deque<std::unique_ptr<TFAction>> queue;
    return queue;
}
bool gQueueScheduled = false;

// One action per turn, and none against a closed company: what is queued then is dropped unrun.
void handleActionNotification() {
    // Cleared before any action runs, so that an action posting another can schedule the next
    // handling. Were it still set, that request would be ignored.
    gQueueScheduled = false;
    auto& queue = actionQueue();
    if (!AppServices::currentDocument()) {
        if (queue.empty())
            return;
        // Swapped out first, so the live queue is already empty when the actions are destroyed,
        // and a destructor that posts does not alter the container being torn down.
        std::deque<std::unique_ptr<TFAction>> dropped;
        dropped.swap(queue);
        DebugNSPrint(
            QStringLiteral("Deferred actions dropped unrun, no company open: %1\n").arg(dropped.size()));
        return;
    }
    // With three actions queued this runs one, gets 2 back and schedules another turn.
    if (TFAction::processPending(false) > 0)
        TFAction::postActionNotification();
}
} // namespace

QDateTime AppServices::now() {
    return gClock ? gClock() : QDateTime::currentDateTime();
}

int64_t AppServices::nowSeconds() {
    return gClock ? gClock().toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

void AppServices::setClock(std::function<QDateTime()> clock) {
    gClock = std::move(clock);
}

QString AppServices::productVersion() {
    QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral(TF_PRODUCT_VERSION) : v;
}

QString AppServices::localizedString(const QString& key) {
    return gLocalizer ? gLocalizer(key) : key;
}

void AppServices::setLocalizer(std::function<QString(const QString&)> localizer) {
    gLocalizer = std::move(localizer);
}

QVariant AppServices::userDefault(const QString& key) {
    return gUserDefaults ? gUserDefaults(key) : QVariant();
}

void AppServices::setUserDefaultsReader(std::function<QVariant(const QString&)> reader) {
    gUserDefaults = std::move(reader);
}

CompanyDocInfo* AppServices::currentDocument() {
    return gCurrentDoc;
}

void AppServices::setCurrentDocument(CompanyDocInfo* doc) {
    gCurrentDoc = doc;
}

std::optional<QDate> AppServices::sampleCompanyToday() {
    if (gCurrentDoc && gCurrentDoc->isSampleData())
        return QDate(2013, 12, 15);
    return std::nullopt;
}

bool TFScripting::isExecuting() {
    return gScriptingExecuting;
}

void TFScripting::setExecuting(bool executing) {
    gScriptingExecuting = executing;
}

namespace {
int gUniqueIDCounter = 0;
int gNameCounter = 1;
qint64 gProcessID = 0;
QString gSavedReportURL;
} // namespace

QString TFScripting::uniqueAppleScriptObjectID() {
    // Zero means not read yet; resetCounters() returns to that state so the process id is read
    // again.
    if (gProcessID == 0)
        gProcessID = QCoreApplication::applicationPid();
    // The counter moves by two and the number used is one below it: 0 becomes 2 and gives 1, then
    // 4 gives 3.
    gUniqueIDCounter += 2;
    return QStringLiteral("TFM-%1-%2").arg(gProcessID).arg(gUniqueIDCounter - 1);
}

void TFScripting::setSavedReportURL(const QString& path) {
    gSavedReportURL = path;
}

QString TFScripting::savedReportURL() {
    return gSavedReportURL;
}

QString TFScripting::newSavedReportPath() {
    const QString folder = MakeNewTemporaryDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/savedReport");
}

// Identifiers start again from 1, so in the same process they can repeat those of objects made
// earlier.
void TFScripting::resetCounters() {
    gUniqueIDCounter = 0;
    gNameCounter = 1;
    gProcessID = 0;
}

// Each object takes one value from both counters: after a reset the first gets number 1 and
// "Untitled 1", the next 3 and "Untitled 2".
TFScripting::TFScripting()
    : uniqueID_(uniqueAppleScriptObjectID()), name_(QStringLiteral("Untitled %1").arg(gNameCounter++)) {}

// Builds the text from the inside out by recursion, so the containers must form no cycle and must
// outlive the call. An object with no container or property gives: item id "TFM-7-1" of elements
// of application.
QString TFScripting::objectSpecifier() const {
    const QString outer = container_ ? container_->objectSpecifier() : QStringLiteral("application");
    return QStringLiteral("%1 id \"%2\" of %3 of %4")
        .arg(scriptingClassName(), uniqueID_,
             containerProperty_.isEmpty() ? QStringLiteral("elements") : containerProperty_, outer);
}

void TFAction::post(std::unique_ptr<TFAction> action) {
    if (!action)
        return;
    actionQueue().push_back(std::move(action));
    postActionNotification();
}

void TFAction::postActionNotification() {
    if (gQueueScheduled)
        return;
    gQueueScheduled = true;
    // Without an event loop the queue waits for an explicit processPending(). The handling runs on a later
    // turn of the default run loop, never inside a nested modal run.
    if (QCoreApplication::instance())
        RunLoop::performInDefaultMode([] { handleActionNotification(); });
}

// Does not ask whether a company is open; only the scheduled handling does, so a direct caller
// must settle that itself.
std::size_t TFAction::processPending(bool all) {
    auto& queue = actionQueue();
    while (!queue.empty()) {
        // Taken off the queue before it runs, so an action may post or process the queue itself
        // without meeting itself again. It is destroyed at the end of this pass, after
        // processMsg() returns.
        std::unique_ptr<TFAction> action = std::move(queue.front());
        queue.pop_front();
        action->processMsg();
        if (!all)
            break;
    }
    return queue.size();
}

std::size_t TFAction::pendingCount() {
    return actionQueue().size();
}
