/*
 * Runs the local socket through which another program of the same user sends request sets to the
 * open company. InstallDeveloperLink registers observers that create a link when a company opens
 * and delete it when the company closes; a frame that arrives on the link's connection goes
 * through serve, which answers it on the same peer. The idle timer runs while a peer is connected
 * and starts again after each frame.
 */
#include "sdk/TFXMLDeveloperLink.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "sdk/TFXMLHandlers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

#include <unistd.h>

namespace tfxml {

namespace {

// Owned by the application object, so that it goes with it even when a company is still open then.
QPointer<TFMacSDK>& current() {
    // The QPointer turns null by itself if the application object deletes the link first, so
    // closeCurrent then deletes nothing.
    static QPointer<TFMacSDK> link;
    return link;
}

void closeCurrent() {
    delete current().data();
    current().clear();
}

} // namespace

QString developerLinkName() {
    return QStringLiteral("com.norvane.tallyfold.TFMacSDKProtocol.%1").arg(qulonglong(getuid()));
}

TFMacSDK::TFMacSDK(QString folder, QObject* parent) : QObject(parent), m_listener(std::move(folder)) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(kDeveloperLinkIdleMs);
    // A connection that says nothing for a long time lets the next program in.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // The listener may have no peer by the time the timer fires.
        if (locallink::Peer* peer = m_listener.peer())
            peer->drop();
    });
    connect(&m_listener, &locallink::Listener::peerReady, this, [this](locallink::Peer* peer) {
        m_idle.start();
        connect(peer, &locallink::Peer::received, this, [this, peer](const locallink::Frame& frame) {
            serve(peer, frame);
            // Restarted after serving, so the time spent on a long request does not count as idle.
            m_idle.start();
        });
    });
    // Without this, time left over from a lost connection would keep running with no peer to drop.
    connect(&m_listener, &locallink::Listener::peerLost, &m_idle, &QTimer::stop);
}

TFMacSDK::~TFMacSDK() {
    stop();
}

bool TFMacSDK::start() {
    return m_listener.listenForOwnUser(developerLinkName());
}

void TFMacSDK::stop() {
    m_listener.close();
}

bool TFMacSDK::isListening() const {
    return m_listener.isListening();
}

QString TFMacSDK::socketPath() const {
    return m_listener.socketPath();
}

// Every Call frame gets exactly one reply, on each path. A known selector with arguments of the
// wrong shape falls through to the unknown-call error, except for the process call, which ignores
// its arguments.
void TFMacSDK::serve(locallink::Peer* peer, const locallink::Frame& frame) {
    // A one-way has no answer to carry; nothing here is done without one.
    if (frame.kind != locallink::FrameKind::Call)
        return;
    const std::optional<QVariantList> args = locallink::DecodeValues(frame.payload);
    if (!args) {
        peer->replyError(frame.callId, QStringLiteral("The arguments could not be read."));
        return;
    }
    if (frame.selector == kDeveloperLinkSelectorExecute && locallink::ArgsMatch(*args, "s")) {
        peer->reply(frame.callId, {executeCompanyRequestSet(args->front().toString())});
    } else if (frame.selector == kDeveloperLinkSelectorInfo && args->isEmpty()) {
        const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc) {
            peer->reply(frame.callId, {});
            return;
        }
        peer->reply(frame.callId, {QVariantMap{{QStringLiteral("uuid"), doc->companyUUID()},
                                               {QStringLiteral("fileURL"), doc->fileURL()}}});
    } else if (frame.selector == kDeveloperLinkSelectorProcess) {
        peer->reply(frame.callId, {});
    } else {
        peer->replyError(frame.callId,
                         QStringLiteral("Unknown call: %1").arg(QString::fromLatin1(frame.selector)));
    }
}

TFMacSDK* CurrentDeveloperLink() {
    return current().data();
}

void InstallDeveloperLink() {
    // A second call would register the observers again and handle every notification twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NOTIFY_OPENSYSTEM, [](const TFNotice&) {
        // The old link goes first, because the new one listens under the same name.
        closeCurrent();
        auto* link = new TFMacSDK(locallink::RuntimeFolder(), QCoreApplication::instance());
        if (!link->start()) {
            delete link;
            ConsoleLog(QStringLiteral("The developer link could not open its socket."));
            return;
        }
        // Published only once it listens, so CurrentDeveloperLink does not return a link that
        // failed to start.
        current() = link;
    });
    center.addObserver(NOTIFY_CLOSESYSTEM, [](const TFNotice&) { closeCurrent(); });
}

} // namespace tfxml
