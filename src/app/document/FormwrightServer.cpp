#include "app/document/FormwrightServer.h"

#include "app/document/AppObject.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "platform/LocalLink.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral("Formwright");
const QString kServerName = QStringLiteral("com.norvane.tallyfold.formServer");
constexpr int kGraceMs = 10000;

enum LaunchAction { kBringToFront = 0, kEditTemplate = 1, kNewDocument = 2, kFixEstimates = 3, kResave = 4 };

// A call the designer's answer ended early: the playback stops.
struct DesignerSilent {};

int& instanceCounter() {
    static int n = 0;
    return n;
}

} // namespace

FormwrightServices& FormwrightHooks() {
    static FormwrightServices hooks;
    return hooks;
}

int& TFFormwrightServer::callTimeoutMs() {
    static int ms = 10000;
    return ms;
}

TFFormwrightServer::TFFormwrightServer(TFCompanyFileDoc& doc)
    : m_doc(doc), m_context(std::make_unique<QObject>()), m_program(QStringLiteral("Formwright")) {
    auto* context = m_context.get();
    auto token = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL, [this](const TFNotice&) { handlePrintComplete(); });
    auto fields =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_CUSTFIELDCHANGED, [this](const TFNotice&) {
            if (m_remote && !m_needsChildAppDidLaunch)
                callDesigner("reloadCustomFields");
        });
    auto prefs =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
            if (m_remote && !m_needsChildAppDidLaunch)
                callDesigner("reloadCustomFields");
        });
    QObject::connect(context, &QObject::destroyed, [token, fields, prefs] {
        for (auto t : {token, fields, prefs})
            NotificationCenter::defaultCenter().removeObserver(t);
    });
    // The document's "launchFormwright:" action opens the current company's designer.
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    if (!handlers.hasHandler(QStringLiteral("launchFormwright:")))
        handlers.setHandler(QStringLiteral("launchFormwright:"), [](int32_t) {
            if (TFCompanyFileDoc* current = TFCompanyFileDoc::currentCompanyDoc())
                if (TFFormwrightServer* server = current->formwrightServer())
                    server->openFormwrightAndBringToFront();
        });
}

TFFormwrightServer::~TFFormwrightServer() {
    close();
}

store::TFCoreDataAccessHelper* TFFormwrightServer::cdConnection() {
    if (!m_connection && m_doc.store()) {
        auto context = std::make_unique<store::Context>(m_doc.store());
        context->setMergePolicy(store::MergePolicy::Overwrite);
        m_connection = std::make_shared<store::TFCoreDataAccessHelper>(std::move(context), true, true);
        // Saves of the company's store made elsewhere reach the templates read here.
        std::weak_ptr<store::TFCoreDataAccessHelper> weak = m_connection;
        QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, m_context.get(),
                         [weak](const store::SaveNotice& notice) {
                             const std::shared_ptr<store::TFCoreDataAccessHelper> c = weak.lock();
                             store::Context* own = c ? c->managedObjectContext() : nullptr;
                             if (own && notice.context != own && notice.store == &own->store())
                                 store::updateManagedObjectContextFromContextDidSaveNotification(*own,
                                                                                                 notice);
                         });
    }
    return m_connection.get();
}

void TFFormwrightServer::close() {
    terminateFormwright();
    for (std::unique_ptr<QProcess>& task : m_quitting) {
        if (task->state() != QProcess::NotRunning && !task->waitForFinished(2000)) {
            task->kill();
            task->waitForFinished(1000);
        }
    }
    m_quitting.clear();
    m_recNumMap.clear();
    m_connection.reset();
}

// ---- The designer program

void TFFormwrightServer::setDesignerProgram(const QString& fileName) {
    m_program = fileName;
}

QString TFFormwrightServer::designerProgram() const {
    // Always from the program's own folder, never from the search path.
    if (m_program.isEmpty() || m_program.contains(QLatin1Char('/')))
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(m_program);
}

QString TFFormwrightServer::socketPath() const {
    return m_listener ? m_listener->socketPath() : QString();
}

QList<int> TFFormwrightServer::launchActions() const {
    return m_launchActions;
}

bool TFFormwrightServer::isFormwrightRunning() const {
    return m_editorTask && m_editorTask->state() != QProcess::NotRunning;
}

bool TFFormwrightServer::remoteServerConnected() const {
    return m_remote && m_remote->isConnected();
}

void TFFormwrightServer::launchFormwright() {
    if (isFormwrightRunning() || m_remote)
        return;
    const QString lock = m_doc.requestFeatureLockName(kLockName);
    if (lock.isEmpty())
        return; // another user has the designer open; the queue waits for a later launch
    m_lock = lock;
    const QString program = designerProgram();
    m_token = locallink::NewToken();
    m_listener = std::make_unique<locallink::Listener>();
    const QString name = QStringLiteral("%1.%2.%3.%4")
                             .arg(kServerName)
                             .arg(::getuid())
                             .arg(QCoreApplication::applicationPid())
                             .arg(++instanceCounter());
    bool started =
        !program.isEmpty() && QFileInfo(program).isExecutable() && m_listener->listen(name, m_token);
    if (started) {
        QObject::connect(m_listener.get(), &locallink::Listener::peerReady, m_context.get(),
                         [this](locallink::Peer* peer) { peerReady(peer); });
        QObject::connect(m_listener.get(), &locallink::Listener::peerLost, m_context.get(),
                         [this] { childAppDidQuit(); });
        QObject::connect(m_listener.get(), &locallink::Listener::refused, m_context.get(),
                         [this] { dropDesigner(QStringLiteral("showed no valid token")); });
        m_editorTask = std::make_unique<QProcess>();
        m_editorTask->setProgram(program);
        m_editorTask->setArguments({QStringLiteral("--link"), m_listener->socketPath()});
        m_editorTask->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(m_editorTask.get(), &QProcess::finished, m_context.get(), [this] {
            if (m_editorTask)
                childAppDidQuit();
        });
        m_editorTask->start();
        started = m_editorTask->waitForStarted(callTimeoutMs());
        if (started) {
            m_editorTask->write(m_token.toHex() + '\n');
            m_editorTask->closeWriteChannel();
        }
    }
    if (!started) {
        ConsoleLog(QStringLiteral("The template designer could not be started."));
        m_editorTask.reset();
        m_listener.reset();
        returnLocks();
        m_launchActions.clear();
        if (m_doc.waitingForFW())
            m_doc.setWaitingForFW(false);
        WarnMsg(QStringLiteral("The template designer could not be started. It may not be installed."));
        return;
    }
    // The designer that never reports its launch is ended, so the open never waits for it.
    QPointer<QProcess> task(m_editorTask.get());
    QTimer::singleShot(callTimeoutMs(), m_context.get(), [this, task] {
        if (task && task == m_editorTask.get() && m_needsChildAppDidLaunch)
            dropDesigner(QStringLiteral("did not report its launch in time"));
    });
}

void TFFormwrightServer::dropDesigner(const QString& why) {
    ConsoleLog(QStringLiteral("The template designer ") + why + QStringLiteral(": it is ended."));
    const bool waiting = m_doc.waitingForFW();
    terminateFormwright();
    if (waiting) {
        m_doc.setWaitingForFW(false);
        m_doc.finishOpenSystem();
    }
}

void TFFormwrightServer::returnLocks() {
    if (!m_lock.isEmpty()) {
        const QString lock = m_lock;
        m_lock.clear();
        m_doc.returnFeatureLock(lock);
    }
}

void TFFormwrightServer::terminateFormwright() {
    if (m_editorTask) {
        std::unique_ptr<QProcess> task = std::move(m_editorTask);
        task->disconnect(m_context.get());
        task->kill();
        task->waitForFinished(1000);
    }
    m_remote = nullptr;
    m_listener.reset();
    m_needsChildAppDidLaunch = true;
    returnLocks();
}

void TFFormwrightServer::childAppDidQuit() {
    if (m_editorTask) {
        // The process is left to end on its own; one that lingers is ended later.
        QProcess* task = m_editorTask.get();
        task->disconnect(m_context.get());
        QTimer::singleShot(kGraceMs, task, [task] { task->kill(); });
        std::erase_if(m_quitting,
                      [](const std::unique_ptr<QProcess>& p) { return p->state() == QProcess::NotRunning; });
        m_quitting.push_back(std::move(m_editorTask));
    }
    m_remote = nullptr;
    m_needsChildAppDidLaunch = true;
    returnLocks();
    // The socket goes on a later turn, so that a call under way can still be answered.
    if (m_listener) {
        locallink::Listener* listener = m_listener.release();
        QTimer::singleShot(0, listener, [listener] { delete listener; });
    }
}

void TFFormwrightServer::peerReady(locallink::Peer* peer) {
    m_remote = peer;
    QObject::connect(peer, &locallink::Peer::received, m_context.get(),
                     [this](const locallink::Frame& frame) { received(frame); });
}

void TFFormwrightServer::received(const locallink::Frame& frame) {
    locallink::Peer* peer = m_remote;
    if (!peer)
        return;
    const bool call = frame.kind == locallink::FrameKind::Call;
    const std::optional<QVariantList> args = locallink::DecodeValues(frame.payload);
    bool ok = false;
    QVariantList result;
    if (args)
        result = answerDesigner(frame.selector, *args, &ok);
    if (!ok)
        ConsoleLog(QStringLiteral("The template designer's call %1 (%2 bytes) was refused.")
                       .arg(QString::fromLatin1(frame.selector))
                       .arg(frame.payload.size()));
    if (!call || peer != m_remote)
        return;
    if (ok)
        peer->reply(frame.callId, result);
    else
        peer->replyError(frame.callId, QStringLiteral("unknown selector or wrong arguments"));
}

std::optional<QVariantList> TFFormwrightServer::callDesigner(const QByteArray& selector,
                                                             const QVariantList& args) {
    if (!m_remote)
        return std::nullopt;
    bool late = false;
    QPointer<locallink::Peer> peer(m_remote);
    std::optional<QVariantList> answer = m_remote->call(selector, args, callTimeoutMs(), &late);
    if (late && peer == m_remote) {
        ConsoleLog(QStringLiteral("The template designer did not answer %1 in time.")
                       .arg(QString::fromLatin1(selector)));
        terminateFormwright();
    }
    return answer;
}

void TFFormwrightServer::queueAndLaunch(int action) {
    m_launchActions.append(action);
    launchFormwright();
}

void TFFormwrightServer::openFormwrightAndBringToFront() {
    if (m_remote && !m_needsChildAppDidLaunch)
        callDesigner("bringFWtoFront");
    else
        queueAndLaunch(kBringToFront);
}

void TFFormwrightServer::newDocumentWithFormType(const QVariant& formType) {
    if (m_remote && !m_needsChildAppDidLaunch) {
        callDesigner("newDocumentWithFormType:", {formType});
        return;
    }
    m_templateType = formType;
    queueAndLaunch(kNewDocument);
}

void TFFormwrightServer::editTemplateWithRecNum(int32_t recNum, const QVariant& formType) {
    m_templateRecNum = recNum;
    m_templateName = QStringLiteral("Untitled");
    m_templateType = formType;
    int32_t found = 0;
    if (const store::ObjectPtr t = getTemplate(recNum)) {
        m_templateName = t->value(u"templateName").toString();
        m_templateType = t->value(u"templateType").toInt();
        found = t->value(u"recNum").toInt();
    }
    if (found <= 15 && OneTimeMessage(2100, nullptr, nullptr, "Cancel", "Create Template") == kOneTimeOther)
        return;
    if (m_remote && !m_needsChildAppDidLaunch) {
        callDesigner("editTemplateWithRecNum:name:type:preserveName:",
                     {m_templateRecNum, m_templateName, m_templateType, false});
        return;
    }
    queueAndLaunch(kEditTemplate);
}

void TFFormwrightServer::fixAllEstimateTemplates() {
    if (m_remote && !m_needsChildAppDidLaunch) {
        if (callDesigner("fixEstimateTemplates"))
            clearBreadCrumb(QStringLiteral("cEstimateTemplatesNeedFixing"));
        return;
    }
    queueAndLaunch(kFixEstimates);
}

void TFFormwrightServer::fixAllFormTemplatesByResaving() {
    if (m_remote && !m_needsChildAppDidLaunch) {
        if (fixAllTemplatesBySavingOneAtATime())
            clearBreadCrumb(QStringLiteral("cFormTemplatesNeedResaving"));
        return;
    }
    // The open waits for the pass unless the designer cannot be started.
    m_doc.setWaitingForFW(true);
    queueAndLaunch(kResave);
}

bool TFFormwrightServer::fixAllTemplatesBySavingOneAtATime() {
    DoWorking(0, 48, AppServices::localizedString(QStringLiteral("ResavingTemplates")));
    struct End {
        ~End() { EndWorking(); }
    } end;
    for (const QVariantMap& entry : getFormsOfType(QVariant())) {
        const int32_t recNum = entry.value(QStringLiteral("TemplateRecordNumber")).toInt();
        if (recNum < 1000)
            continue;
        const QString name = entry.value(QStringLiteral("TemplateName")).toString();
        Percent(0, AppServices::localizedString(QStringLiteral("ProcessingMessage")).arg(name));
        const std::optional<QVariantList> answer = callDesigner("fixTemplatesByResaving:", {entry});
        if (!answer)
            return false;
        if (!answer->isEmpty() && answer->front().toBool()) {
            ConsoleLog(QStringLiteral("fixed Bug 7700 for template named \"%1\"").arg(name));
            continue;
        }
        ConsoleLog(QStringLiteral("fixed Bug 7700 for corrupt template named \"%1\"").arg(name));
        const int32_t builtIn =
            recNumForReadOnlyTemplateWithFormType(entry.value(QStringLiteral("TemplateType")).toInt(), false);
        const store::ObjectPtr t = getTemplate(recNum);
        if (t && builtIn > 0 && getTemplate(builtIn)) {
            t->setValue(u"xml", retrieveFormObjects(builtIn));
            writeTemplate();
        }
    }
    return true;
}

void TFFormwrightServer::handleChildAppDidLaunch() {
    m_needsChildAppDidLaunch = false;
    bool quit = false;
    bool progress = false;
    if (!m_launchActions.isEmpty()) {
        const QList<int> actions = m_launchActions;
        m_launchActions.clear();
        try {
            for (int action : actions) {
                switch (action) {
                case kBringToFront:
                    if (!callDesigner("bringFWtoFront"))
                        throw DesignerSilent{};
                    break;
                case kEditTemplate:
                    if (m_templateType.isValid() &&
                        !callDesigner("editTemplateWithRecNum:name:type:preserveName:",
                                      {m_templateRecNum, m_templateName, m_templateType, false}))
                        throw DesignerSilent{};
                    break;
                case kNewDocument:
                    if (m_templateType.isValid() &&
                        !callDesigner("newDocumentWithFormType:", {m_templateType}))
                        throw DesignerSilent{};
                    break;
                case kFixEstimates:
                    if (!progress) {
                        progress = true;
                        DoWorking(
                            100, 48,
                            AppServices::localizedString(QStringLiteral("Updating Formwright Templates")));
                    }
                    if (!callDesigner("fixEstimateTemplates"))
                        throw DesignerSilent{};
                    clearBreadCrumb(QStringLiteral("cEstimateTemplatesNeedFixing"));
                    quit = true;
                    break;
                case kResave:
                    if (!fixAllTemplatesBySavingOneAtATime())
                        throw DesignerSilent{};
                    clearBreadCrumb(QStringLiteral("cFormTemplatesNeedResaving"));
                    m_doc.setWaitingForFW(false);
                    quit = true;
                    break;
                default:
                    break;
                }
            }
        } catch (...) {
            // The rest of the queue is dropped; the markers of passes that did not run stay.
        }
    }
    if (quit && m_remote) {
        m_remote->sendOneWay("doQuit", {});
        childAppDidQuit();
    }
    if (progress)
        EndWorking();
    m_doc.setWaitingForFW(false);
    m_doc.finishOpenSystem();
}

void TFFormwrightServer::closeDesigner() {
    if (m_remote && !m_needsChildAppDidLaunch) {
        const std::optional<QVariantList> open = callDesigner("templatesOpenForEditing");
        if (open && !open->isEmpty() && !open->front().toString().isEmpty())
            callDesigner("doSave");
        if (m_remote) {
            m_remote->sendOneWay("doQuit", {});
            childAppDidQuit();
            return;
        }
    }
    terminateFormwright();
}

void TFFormwrightServer::clearBreadCrumb(const QString& key) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c)
        return;
    uint8_t value = 0;
    if (DBReadBOOL(*c, cCompanySettingsTableID, key, &value) != kReadFound)
        return;
    DBDeleteRecords(*c, cCompanySettingsTableID,
                    store::Predicate::format(QStringLiteral("key == %@"), {key}));
}

// ---- Company data served to the designer

QString TFFormwrightServer::CompanyAddressText(const QStringList& lines) {
    QString out;
    for (int i = 0; i < 5; ++i) {
        out += lines.value(i);
        if (i < 4)
            out += QLatin1Char('\r');
    }
    return out;
}

QVariantList TFFormwrightServer::CustomFieldEntries(const std::vector<CustomFieldPosition>& positions) {
    QVariantList out;
    for (size_t i = 0; i < positions.size() && i < 7; ++i)
        if (positions[i].on)
            out.append(QVariant(
                QVariantList{positions[i].label, int(25 + 2 * i), QStringLiteral("boxField%1").arg(i + 1)}));
    return out;
}

QVariantList TFFormwrightServer::CustomColumnEntries(const std::vector<std::pair<int, QString>>& slots) {
    QVariantList out;
    for (size_t i = 0; i < slots.size() && i < 5; ++i) {
        const int slot = slots[i].first;
        if (slot < 0)
            continue;
        QString label = slots[i].second;
        label.replace(QStringLiteral("&&"), QStringLiteral("&"));
        out.append(QVariant(QVariantList{label, 46 + 2 * slot, QStringLiteral("tabField%1").arg(slot + 1)}));
    }
    return out;
}

namespace {

QVariant preferenceOrNil(const char* name) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    const QString value = c ? c->preferencesValue(QString::fromLatin1(name)).toString() : QString();
    return value.isEmpty() ? QVariant() : QVariant(value);
}

std::vector<TFFormwrightServer::CustomFieldPosition> nameCustomFields(bool customers) {
    std::vector<TFFormwrightServer::CustomFieldPosition> out(7);
    auto* names = dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID));
    if (!names)
        return out;
    for (size_t i = 0; i < out.size(); ++i) {
        const CustNameFieldEdit& f = names->customFields()[i];
        out[i] = {f.label, (customers ? f.customers : f.vendors) != 0 && !f.label.isEmpty()};
    }
    return out;
}

std::vector<std::pair<int, QString>> itemCustomColumns() {
    std::vector<std::pair<int, QString>> out;
    EdListType* items = EdListTypeToList(kItemsListID);
    for (int16_t i = 0; i < 5; ++i)
        out.emplace_back(items ? items->GetCustomFieldTrueIndex(i, 1) : -1,
                         items ? items->GetCustomFieldTitle(i, 1) : QString());
    return out;
}

// Argument kinds: i integer, b bool, s text, n number or nil, d data, m dictionary.
bool argsMatch(const QVariantList& args, const char* kinds) {
    return locallink::ArgsMatch(args, kinds);
}

QVariantList one(const QVariant& v) {
    return v.isValid() ? QVariantList{v} : QVariantList{};
}

} // namespace

QVariantList TFFormwrightServer::answerDesigner(const QByteArray& selector, const QVariantList& a, bool* ok) {
    using Handler = std::function<QVariantList(const QVariantList&)>;
    struct Entry {
        const char* selector;
        const char* kinds;
        Handler run;
    };
    const Prefs* prefs = PrefGetPref();
    const auto i = [&](int n) { return int32_t(a[n].toLongLong()); };
    const auto type = [&](int n) { return a[n].isValid() ? int(a[n].toLongLong()) : 0; };
    const Entry table[] = {
        {"childAppDidLaunch", "",
         [this](const QVariantList&) {
             QTimer::singleShot(0, m_context.get(), [this] { handleChildAppDidLaunch(); });
             return QVariantList{};
         }},
        {"childAppDidQuit", "",
         [this](const QVariantList&) {
             QTimer::singleShot(0, m_context.get(), [this] { childAppDidQuit(); });
             return QVariantList{};
         }},
        {"getCompanyName", "",
         [&](const QVariantList&) { return one(prefs ? prefs->companyName() : QString()); }},
        {"getCompanyAddress", "",
         [&](const QVariantList&) {
             QStringList lines;
             for (int n = 0; n < 5; ++n)
                 lines << (prefs ? prefs->addrLine(n) : QString());
             return one(CompanyAddressText(lines));
         }},
        {"getCompanyPhone", "", [](const QVariantList&) { return one(preferenceOrNil("phoneNumber")); }},
        {"getCompanyFax", "", [](const QVariantList&) { return one(preferenceOrNil("faxNumber")); }},
        {"getCompanyEmail", "", [](const QVariantList&) { return one(preferenceOrNil("emailAddress")); }},
        {"getCompanyWebsite", "", [](const QVariantList&) { return one(preferenceOrNil("companyWebSite")); }},
        {"getCustomFields:", "b",
         [&](const QVariantList&) { return one(CustomFieldEntries(nameCustomFields(a[0].toBool()))); }},
        {"getCustomColumns", "",
         [](const QVariantList&) { return one(CustomColumnEntries(itemCustomColumns())); }},
        {"classTrackingOn", "", [&](const QVariantList&) { return one(prefs && prefs->useClasses()); }},
        {"salesTaxOn", "", [&](const QVariantList&) { return one(prefs && prefs->salesTaxEnabled()); }},
        {"shouldSaveTemplatesInPlace", "", [](const QVariantList&) { return one(false); }},
        {"showFWHelp", "",
         [](const QVariantList&) {
             TFApplicationShowHelp(HelpSender::text(QStringLiteral("formwright_help")));
             return QVariantList{};
         }},
        {"getFormsOfType:", "n",
         [&](const QVariantList&) {
             const QList<QVariantMap> forms = getFormsOfType(a[0]);
             QVariantList list;
             for (const QVariantMap& m : forms)
                 list.append(m);
             return list.isEmpty() ? QVariantList{} : one(list);
         }},
        {"retrieveFormObjects:", "i",
         [&](const QVariantList&) {
             const QString xml = retrieveFormObjects(i(0));
             return getTemplate(i(0)) ? one(xml) : QVariantList{};
         }},
        {"saveFormObjects:formType:serialObjects:", "snd",
         [&](const QVariantList&) {
             return one(saveFormObjects(a[0].toString(), type(1), a[2].toByteArray()));
         }},
        {"saveFormObjectsWithName:recNum:serialObjects:", "sid",
         [&](const QVariantList&) {
             saveFormObjectsWithName(a[0].toString(), i(1), a[2].toByteArray());
             return QVariantList{};
         }},
        {"renameForm:formType:serialObject:withCurrentRecNum:", "sndi",
         [&](const QVariantList&) {
             renameForm(a[0].toString(), type(1), a[2].toByteArray(), i(3));
             return QVariantList{};
         }},
        {"deleteForm:formType:reassignToForm:", "iii",
         [&](const QVariantList&) {
             if (i(0) > 0 && i(2) >= 0)
                 deleteForm(uint32_t(i(0)), i(1), uint32_t(i(2)));
             return QVariantList{};
         }},
        {"formUsedByRecords:", "i", [&](const QVariantList&) { return one(formUsedByRecords(i(0))); }},
        {"formExistsWithName:templateType:", "sn",
         [&](const QVariantList&) { return one(formExistsWithName(a[0].toString(), type(1))); }},
        {"recNumOfFormWithName:templateType:", "sn",
         [&](const QVariantList&) { return one(recNumOfFormWithName(a[0].toString(), type(1))); }},
        {"recNumForReadOnlyTemplateWithFormType:findLegacyTemplate:", "ib",
         [&](const QVariantList&) {
             return one(recNumForReadOnlyTemplateWithFormType(i(0), a[1].toBool()));
         }},
        {"thumbnailForRecNum:", "i",
         [&](const QVariantList&) {
             const QByteArray png = thumbnailForRecNum(i(0));
             return png.isEmpty() ? QVariantList{} : one(png);
         }},
        {"printFormWithType:recNum:", "ii",
         [&](const QVariantList&) {
             printFormWithType(i(0), i(1));
             return QVariantList{};
         }},
    };
    *ok = false;
    for (const Entry& e : table) {
        if (selector != e.selector)
            continue;
        if (!argsMatch(a, e.kinds))
            return {};
        *ok = true;
        return e.run(a);
    }
    return {};
}
