#pragma once

// The developer interface's entry for other programs of the same user: a local socket in the program's
// private runtime folder, open while a company is open. Frames are the local link's; a connection is taken
// only from a program of this user, one at a time. Calls:
//   "TFXMLExecuteCommand:" (the request set as text) -> the response set, or "fail:error = ..."
//   "companyFileInfo" -> a dictionary with "uuid" and "fileURL" of the open company, or none
//   "processTFXMLRequestSet:" -> none; nothing is processed
// Any other call is answered with an error; a connection idle for a minute is dropped.

#include "platform/LocalLink.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace tfxml {

inline constexpr char kDeveloperLinkSelectorExecute[] = "TFXMLExecuteCommand:";
inline constexpr char kDeveloperLinkSelectorInfo[] = "companyFileInfo";
inline constexpr char kDeveloperLinkSelectorProcess[] = "processTFXMLRequestSet:";
// A connection idle this long is dropped.
inline constexpr int kDeveloperLinkIdleMs = 60000;

// "com.norvane.tallyfold.TFMacSDKProtocol.<uid>".
QString developerLinkName();

class TFMacSDK : public QObject {
    Q_OBJECT
public:
    explicit TFMacSDK(QString folder = locallink::RuntimeFolder(), QObject* parent = nullptr);
    ~TFMacSDK() override;

    // Opens the socket; false when the folder is not private or the socket cannot be made.
    bool start();
    void stop();
    bool isListening() const;
    QString socketPath() const;

private:
    void serve(locallink::Peer* peer, const locallink::Frame& frame);

    locallink::Listener m_listener;
    QTimer m_idle;
};

// Opens the entry when a company has opened and removes it when the company closes.
void InstallDeveloperLink();
// The entry of the program, none while no company is open.
TFMacSDK* CurrentDeveloperLink();

} // namespace tfxml
