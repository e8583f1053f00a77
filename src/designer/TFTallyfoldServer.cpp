/*
 * Carries both directions of the designer's local-socket conversation with the main program.
 * Outgoing requests go through callMain, which waits for an answer within a time limit, and thin
 * wrappers turn the first returned value into a typed result or a fallback. Incoming frames arrive
 * in received, which decodes them and hands them to serve, where a selector table picks the
 * document operation to run on the app delegate. A link has to be registered first, since callMain
 * yields nothing without one. Template opening runs through editTemplate, which the resaving
 * repairs reuse with windows held back by m_dontShowWindows.
 */
#include "designer/TFTallyfoldServer.h"

#include "core/base/DebugLog.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"
#include "platform/LocalLink.h"

#include <QLocalSocket>
#include <QPointer>
#include <QSet>

namespace designer {

namespace {

// These two bounds split record numbers into three bands. When templates are not saved in place,
// 15 is deletable but not openable, 16 to 999 are openable but not deletable, and 1000 upwards are
// both.
constexpr int32_t kLastOldBuiltIn = 15;
constexpr int32_t kFirstUserTemplate = 1000;

// Folds "no answer" and "answer without values" into one invalid QVariant, which then converts to
// false, 0 or an empty string. Callers that must tell a missing value from a real one test isValid
// or typeId before converting.
QVariant first(const std::optional<QVariantList>& answer) {
    return answer && !answer->isEmpty() ? answer->front() : QVariant();
}

// Accepts the type as digits or as a number, so "3" and 3 both give 3. Text that is not a number
// gives 0.
int formTypeOf(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? v.toString().toInt() : v.toInt();
}

} // namespace

TFTallyfoldServer::TFTallyfoldServer(SKTDrawAppDelegate& delegate) : m_delegate(delegate) {}

TFTallyfoldServer::~TFTallyfoldServer() {
    unregisterConnection();
}

// Returned by reference, so assigning to it changes the limit for the whole process, for
// authentication as well as for callMain. The start value is ten seconds.
int& TFTallyfoldServer::callTimeoutMs() {
    static int ms = 10000;
    return ms;
}

// While a peer exists this only reports whether it is still connected. A lost link leaves m_peer
// set, so connecting anew takes unregisterConnection first.
bool TFTallyfoldServer::registerConnection(const QString& socketPath, const QByteArray& token) {
    if (m_peer)
        return connectionIsValid();
    auto* socket = new QLocalSocket;
    socket->connectToServer(socketPath);
    // Blocks the calling thread for up to three seconds. On failure no peer has been given the
    // socket yet, so it is deleted here.
    if (!socket->waitForConnected(3000)) {
        delete socket;
        ConsoleLog(QStringLiteral("Formwright could not reach Tallyfold's link."));
        return false;
    }
    m_peer = std::make_unique<locallink::Peer>(socket);
    // Both signals are connected before authentication, so a frame or a loss that arrives during
    // the handshake is already handled.
    connect(m_peer.get(), &locallink::Peer::received, this, &TFTallyfoldServer::received);
    connect(m_peer.get(), &locallink::Peer::lost, this, [this] {
        ConsoleLog(QStringLiteral("Formwright's link with Tallyfold closed."));
        Q_EMIT connectionLost();
    });
    // Getting no answer counts as a refusal. The peer is discarded then, so that connectionIsValid
    // stays false and a later registerConnection starts afresh.
    if (!m_peer->call(locallink::kAuthenticate, {token}, callTimeoutMs())) {
        ConsoleLog(QStringLiteral("Tallyfold refused Formwright's link."));
        m_peer.reset();
        return false;
    }
    return true;
}

void TFTallyfoldServer::unregisterConnection() {
    if (!m_peer)
        return;
    // Disconnecting comes before the drop, so a loss signalled while closing on purpose does not
    // go out as connectionLost.
    m_peer->disconnect(this);
    m_peer->drop();
    m_peer.reset();
}

bool TFTallyfoldServer::connectionIsValid() const {
    return m_peer && m_peer->isConnected();
}

// An empty optional means there was no link or no answer, while an answer without values is an
// engaged, empty list. Wrappers such as deleteForm rely on that difference through has_value. A
// timeout is logged but otherwise looks like the other failures to the caller.
std::optional<QVariantList> TFTallyfoldServer::callMain(const QByteArray& selector,
                                                        const QVariantList& args) {
    if (!connectionIsValid())
        return std::nullopt;
    bool late = false;
    std::optional<QVariantList> answer = m_peer->call(selector, args, callTimeoutMs(), &late);
    if (late)
        ConsoleLog(QStringLiteral("Tallyfold did not answer %1 in time.").arg(QString::fromLatin1(selector)));
    return answer;
}

// Without a link the message is dropped silently, and the caller is not told.
void TFTallyfoldServer::sendOneWay(const QByteArray& selector, const QVariantList& args) {
    if (connectionIsValid())
        m_peer->sendOneWay(selector, args);
}

// ---- Calls of the main program

void TFTallyfoldServer::received(const locallink::Frame& frame) {
    const std::optional<QVariantList> args = locallink::DecodeValues(frame.payload);
    // Serving a call can run user dialogs or quit the application, so this object may be gone when
    // serve returns. The guarded pointer is what makes that detectable.
    QPointer<TFTallyfoldServer> self(this);
    if (!args) {
        // A payload that cannot be decoded ends the link instead of getting an error reply.
        m_peer->drop();
        return;
    }
    // Calls that may wait on the user keep the caller's limit from running out.
    static const QSet<QByteArray> userCalls{"doSave",
                                            "editTemplateWithRecNum:name:type:preserveName:",
                                            "newDocumentWithFormType:",
                                            "fixEstimateTemplates",
                                            "fixTemplatesByResaving:",
                                            "deleteTemplates:",
                                            "bringFWtoFront"};
    std::unique_ptr<locallink::KeepAlive> alive;
    if (frame.kind == locallink::FrameKind::Call && userCalls.contains(frame.selector))
        alive = std::make_unique<locallink::KeepAlive>(m_peer.get(), frame.callId);
    bool ok = false;
    const QVariantList result = serve(frame.selector, *args, &ok);
    // The keep-alive belongs to the running call, so it stops before the reply is sent.
    alive.reset();
    // The order matters: self is tested before m_peer, because reading a member of a destroyed
    // server is invalid. The link may also have been unregistered during the call, and frames
    // other than calls get no reply.
    if (!self || !m_peer || frame.kind != locallink::FrameKind::Call)
        return;
    if (ok)
        m_peer->reply(frame.callId, result);
    else
        m_peer->replyError(frame.callId, QStringLiteral("unknown selector or wrong arguments"));
}

// Sets ok to false for an unknown selector or mismatched arguments, which received turns into an
// error reply. The flag is needed because an empty list is also the normal result of commands that
// return nothing.
QVariantList TFTallyfoldServer::serve(const QByteArray& selector, const QVariantList& args, bool* ok) {
    struct Entry {
        const char* selector;
        // One letter for each expected argument, as in "isnb" for the four of
        // editTemplateWithRecNum. ArgsMatch checks them before run is called, which is why the
        // handlers index their arguments without testing the size.
        const char* kinds;
        std::function<QVariantList(const QVariantList&)> run;
    };
    const std::vector<Entry> table{
        {"bringFWtoFront", "",
         [this](const QVariantList&) {
             if (m_delegate.ui().bringToFront) {
                 const std::vector<SKTDrawDocument*> docs = m_delegate.allDocuments();
                 m_delegate.ui().bringToFront(docs.empty() ? nullptr : docs.front());
             }
             return QVariantList();
         }},
        {"doQuit", "",
         [this](const QVariantList&) {
             m_delegate.quitAtOnce();
             return QVariantList();
         }},
        {"doSave", "", [this](const QVariantList&) { return QVariantList{doSave()}; }},
        {"templatesOpenForEditing", "",
         [this](const QVariantList&) { return QVariantList{templatesOpenForEditing()}; }},
        {"editTemplateWithRecNum:name:type:preserveName:", "isnb",
         [this](const QVariantList& a) {
             editTemplate(a[0].toInt(), a[1].toString(), a[2].toInt(), a[3].toBool());
             return QVariantList();
         }},
        {"newDocumentWithFormType:", "n",
         [this](const QVariantList& a) {
             SKTDrawDocument* doc = m_delegate.newDocumentWithFormType(a[0].toInt());
             if (!m_dontShowWindows && m_delegate.ui().bringToFront)
                 m_delegate.ui().bringToFront(doc);
             return QVariantList();
         }},
        {"fixEstimateTemplates", "",
         [this](const QVariantList&) {
             fixEstimateTemplates();
             return QVariantList();
         }},
        {"fixTemplatesByResaving:", "m",
         [this](const QVariantList& a) { return QVariantList{fixTemplatesByResaving(a[0].toMap())}; }},
        {"reloadCustomFields", "",
         [this](const QVariantList&) {
             reloadCustomFields();
             return QVariantList();
         }},
        {"deleteTemplates:", "i",
         [this](const QVariantList& a) {
             if (m_delegate.ui().bringToFront)
                 m_delegate.ui().bringToFront(nullptr);
             if (m_delegate.ui().showDeleteTemplateWindow)
                 m_delegate.ui().showDeleteTemplateWindow(a[0].toInt());
             return QVariantList();
         }},
    };
    *ok = false;
    for (const Entry& e : table) {
        if (selector != e.selector)
            continue;
        if (!locallink::ArgsMatch(args, e.kinds))
            return {};
        *ok = true;
        return e.run(args);
    }
    return {};
}

// Takes the first route that fits: raise the document if it is already open, start a new one for
// record 0, or fetch the stored text and build a document from it. If no text comes back, a blank
// document is adopted. Stored text that cannot be read gives null, so callers must check the
// result.
SKTDrawDocument* TFTallyfoldServer::editTemplate(int32_t recNum, const QString& name, int formType,
                                                 bool preserveName) {
    SKTDrawDocument* result = m_delegate.documentWithRecNum(recNum, formType);
    if (result) {
        m_delegate.raise(result);
    } else if (recNum == 0) {
        result = m_delegate.newDocumentWithFormType(formType);
    } else {
        auto doc = std::make_unique<SKTDrawDocument>(formType);
        const std::optional<QByteArray> text = retrieveFormObjects(recNum);
        if (!text || text->isEmpty()) {
            result = m_delegate.adopt(std::move(doc));
        } else {
            // Record 7 with preserveName off gets the next free title. Record 7 with preserveName
            // on, or record 1200 either way, keeps the given name.
            const QString title =
                recNum <= kLastOldBuiltIn && !preserveName ? doc->nextAvailableTitle() : name;
            // The document is still owned by the local pointer here, so returning destroys it
            // before the delegate ever knows of it.
            if (!doc->readFromData(*text))
                return nullptr;
            // Name and record number are set after the read, so nothing in the stored text can
            // override them.
            doc->setFormName(title);
            doc->setFormRecNum(recNum);
            // Ownership passes to the delegate here. From now on only the returned raw pointer may
            // be used, and the window controllers are made for the adopted document.
            result = m_delegate.adopt(std::move(doc));
            m_delegate.makeWindowControllers(result);
        }
    }
    // Batch repairs set m_dontShowWindows, so the documents they open are not brought to the
    // front.
    if (!m_dontShowWindows && m_delegate.ui().bringToFront)
        m_delegate.ui().bringToFront(result);
    return result;
}

// Loads each user estimate template, saves it and closes it again. The document-side switch is
// static, so it must be on before editTemplate reads the first template and off again after the
// last one.
void TFTallyfoldServer::fixEstimateTemplates() {
    // The earlier value is kept and put back at the end, so a caller that had already hidden
    // windows still has them hidden afterwards.
    const bool wasHidden = m_dontShowWindows;
    m_fixEstimatesBug = true;
    m_dontShowWindows = true;
    SKTDrawDocument::SetFixEstimatesBug(true);
    for (const QVariantMap& entry : getFormsOfType(int(kEstimate))) {
        const int32_t recNum = entry.value(QStringLiteral("TemplateRecordNumber")).toInt();
        // Record 999 is passed over and 1000 is processed. An entry without a record number reads
        // as 0 and is skipped too.
        if (recNum < kFirstUserTemplate)
            continue;
        const QString name = entry.value(QStringLiteral("TemplateName")).toString();
        SKTDrawDocument* doc =
            editTemplate(recNum, name, formTypeOf(entry.value(QStringLiteral("TemplateType"))), true);
        if (!doc)
            continue;
        doc->saveDocumentData();
        m_delegate.closeDocument(doc);
        ConsoleLog(QStringLiteral("fixed Bug 6553 for template named \"%1\"").arg(name));
    }
    SKTDrawDocument::SetFixEstimatesBug(false);
    m_dontShowWindows = wasHidden;
    m_fixEstimatesBug = false;
}

// Resaves the single template described by the entry, using the same keys as the template lists.
// The name is preserved, so an old built-in such as record 7 is not given a new title on the way.
// The result is true only if the template was opened and its save succeeded.
bool TFTallyfoldServer::fixTemplatesByResaving(const QVariantMap& entry) {
    const bool wasHidden = m_dontShowWindows;
    m_dontShowWindows = true;
    SKTDrawDocument* doc = editTemplate(entry.value(QStringLiteral("TemplateRecordNumber")).toInt(),
                                        entry.value(QStringLiteral("TemplateName")).toString(),
                                        formTypeOf(entry.value(QStringLiteral("TemplateType"))), true);
    bool saved = false;
    if (doc) {
        saved = doc->saveDocumentData();
        m_delegate.closeDocument(doc);
    }
    m_dontShowWindows = wasHidden;
    return doc && saved;
}

// Stops at the first document whose save does not go through. Those handled before it are already
// closed, and the rest stay open. With no documents open the answer is true.
bool TFTallyfoldServer::doSave() {
    for (SKTDrawDocument* doc : m_delegate.allDocuments()) {
        if (!m_delegate.saveDocumentModally(*doc))
            return false;
        m_delegate.closeDocument(doc);
    }
    return true;
}

// Only documents with unsaved changes are named, so an empty string means that no open document
// has any.
QString TFTallyfoldServer::templatesOpenForEditing() const {
    QStringList names;
    for (const SKTDrawDocument* doc : m_delegate.allDocuments())
        if (doc->isDocumentEdited())
            names << doc->formName();
    return names.join(QStringLiteral(", "));
}

void TFTallyfoldServer::reloadCustomFields() {
    for (SKTDrawDocument* doc : m_delegate.allDocuments())
        doc->reloadFieldsPalette();
}

// ---- Template lists

QList<QVariantMap> TFTallyfoldServer::getFormsOfType(const QVariant& formTypeDigits) {
    QList<QVariantMap> forms;
    const QVariant list = first(callMain("getFormsOfType:", {formTypeDigits}));
    // Items that are not maps are skipped, and a missing answer converts to an empty list, so
    // callers can loop without a check.
    for (const QVariant& v : list.toList())
        if (v.typeId() == QMetaType::QVariantMap)
            forms << v.toMap();
    return forms;
}

// No answer reads as false, which makes the two lists below apply their record-number filters.
bool TFTallyfoldServer::shouldSaveTemplatesInPlace() {
    return first(callMain("shouldSaveTemplatesInPlace")).toBool();
}

// When templates are not saved in place, the middle band is left out: 15 and 1000 are listed, 16
// and 999 are not.
QList<QVariantMap> TFTallyfoldServer::deletableTemplates() {
    const QList<QVariantMap> all = getFormsOfType(QVariant());
    if (shouldSaveTemplatesInPlace())
        return all;
    QList<QVariantMap> result;
    for (const QVariantMap& e : all) {
        const int32_t n = e.value(QStringLiteral("TemplateRecordNumber")).toInt();
        if (n <= kLastOldBuiltIn || n >= kFirstUserTemplate)
            result << e;
    }
    return result;
}

// This filter has only a lower bound, unlike the one for deletion: 15 is left out, while 16 and
// 999 are listed.
QList<QVariantMap> TFTallyfoldServer::openableTemplates() {
    const QList<QVariantMap> all = getFormsOfType(QVariant());
    if (shouldSaveTemplatesInPlace())
        return all;
    QList<QVariantMap> result;
    for (const QVariantMap& e : all)
        if (e.value(QStringLiteral("TemplateRecordNumber")).toInt() > kLastOldBuiltIn)
            result << e;
    return result;
}

std::optional<int32_t> TFTallyfoldServer::recNumForReadOnlyTemplate(int formType) {
    const QVariant v =
        first(callMain("recNumForReadOnlyTemplateWithFormType:findLegacyTemplate:", {formType, false}));
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

bool TFTallyfoldServer::formExistsWithName(const QString& name, int formType) {
    return first(callMain("formExistsWithName:templateType:", {name, formType})).toBool();
}

// The fallback is -1 because 0 already has a meaning in editTemplate, where it asks for a new
// document.
int32_t TFTallyfoldServer::recNumOfFormWithName(const QString& name, int formType) {
    const QVariant v = first(callMain("recNumOfFormWithName:templateType:", {name, formType}));
    return v.isValid() ? v.toInt() : -1;
}

int32_t TFTallyfoldServer::formUsedByRecords(int32_t recNum) {
    return first(callMain("formUsedByRecords:", {recNum})).toInt();
}

// True means that an answer arrived, even one without values. The content of the answer is not
// examined, and the same holds for saveFormObjectsWithName, renameForm and printFormWithType.
bool TFTallyfoldServer::deleteForm(int32_t recNum, int formType, int32_t reassignTo) {
    return callMain("deleteForm:formType:reassignToForm:", {recNum, formType, reassignTo}).has_value();
}

QByteArray TFTallyfoldServer::thumbnailForRecNum(int32_t recNum) {
    return first(callMain("thumbnailForRecNum:", {recNum})).toByteArray();
}

bool TFTallyfoldServer::saveFormObjectsWithName(const QString& name, int32_t recNum,
                                                const QByteArray& templateText) {
    return callMain("saveFormObjectsWithName:recNum:serialObjects:", {name, recNum, templateText})
        .has_value();
}

// Waits for the answer like other requests, although the result is not used.
void TFTallyfoldServer::showFWHelp() {
    callMain("showFWHelp");
}

// ---- The model's main program

std::optional<QString> TFTallyfoldServer::optionalText(const QByteArray& selector) {
    // Only a real string counts. An empty string is returned as an engaged, empty value, while a
    // missing answer or another type gives nothing, so callers can tell a blank entry from an
    // absent one.
    const QVariant v = first(callMain(selector));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QVariantList TFTallyfoldServer::getCustomFields(bool customers) {
    return first(callMain("getCustomFields:", {customers})).toList();
}

QVariantList TFTallyfoldServer::getCustomColumns() {
    return first(callMain("getCustomColumns")).toList();
}

bool TFTallyfoldServer::classTrackingOn() {
    return first(callMain("classTrackingOn")).toBool();
}

bool TFTallyfoldServer::salesTaxOn() {
    return first(callMain("salesTaxOn")).toBool();
}

QString TFTallyfoldServer::getCompanyName() {
    return first(callMain("getCompanyName")).toString();
}

QString TFTallyfoldServer::getCompanyAddress() {
    return first(callMain("getCompanyAddress")).toString();
}

std::optional<QString> TFTallyfoldServer::getCompanyPhone() {
    return optionalText("getCompanyPhone");
}

std::optional<QString> TFTallyfoldServer::getCompanyFax() {
    return optionalText("getCompanyFax");
}

std::optional<QString> TFTallyfoldServer::getCompanyEmail() {
    return optionalText("getCompanyEmail");
}

std::optional<QString> TFTallyfoldServer::getCompanyWebsite() {
    return optionalText("getCompanyWebsite");
}

// The type is sent as a number, so "4" goes out as 4 and text that is not a number as 0. Nothing
// is returned when no valid value comes back.
std::optional<int32_t> TFTallyfoldServer::saveFormObjects(const QString& name, const QString& formTypeDigits,
                                                          const QByteArray& templateText) {
    const QVariant v = first(
        callMain("saveFormObjects:formType:serialObjects:", {name, formTypeDigits.toInt(), templateText}));
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

bool TFTallyfoldServer::renameForm(const QString& name, const QString& formTypeDigits,
                                   const QByteArray& templateText, int32_t recNum) {
    return callMain("renameForm:formType:serialObject:withCurrentRecNum:",
                    {name, formTypeDigits.toInt(), templateText, recNum})
        .has_value();
}

bool TFTallyfoldServer::printFormWithType(int formType, int32_t recNum) {
    return callMain("printFormWithType:recNum:", {formType, recNum}).has_value();
}

// The text travels as a string and is handed on as UTF-8 bytes, the form readFromData is given. An
// empty string yields empty bytes, which editTemplate treats the same as no text.
std::optional<QByteArray> TFTallyfoldServer::retrieveFormObjects(int32_t recNum) {
    const QVariant v = first(callMain("retrieveFormObjects:", {recNum}));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString().toUtf8();
}

} // namespace designer
