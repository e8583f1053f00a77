#pragma once

// Direct Connect: builds the OFX 1.x request texts of one institution (branding, profile, account
// information, password change, statements), posts them over HTTPS, sorts the reply into an HTTP error,
// a page that is not OFX or an OFX document, reads it through the OFX reader, runs the completion step of
// its kind and calls the caller back once. Requests go only to https addresses; every value put into a
// request is escaped, and a value holding a line break refuses the request. Main thread only.

#include "banking/FIProfile.h"
#include "banking/OFXRootController.h"
#include "records/StoreRecordKinds.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

class TFDownloadSession;

namespace banking {

using AccountSettingsPtr = std::shared_ptr<FIAccountSettings>;

struct DCError {
    int code = 0;
    QString severity;
    std::optional<QString> message;
    // False for the network's own errors (a failed connection, no reply).
    bool machDomain = true;
};

class DirectConnectController : public QObject {
    Q_OBJECT
public:
    enum Kind {
        Idle = -1,
        Branding = 100,
        Profile = 200,
        AccountInfo = 300,
        PasswordChange = 400,
        Statements = 500,
        FirstConnect = 600
    };
    using Callback = std::function<void()>;
    static constexpr qint64 kMaximumReplySize = 32 * 1024 * 1024;
    static constexpr int kTransferTimeout = 30000;

    DirectConnectController();
    DirectConnectController(std::vector<AccountSettingsPtr> accounts, TFDownloadSession* session);
    ~DirectConnectController() override;

    void appendAccount(const AccountSettingsPtr& account, const QString& ofxType);

    // ---- Requests; each calls back once, when its exchange ends ----
    void downloadBrandingInfo(const QString& bid, Callback callBack);
    void downloadProfileInfo(Callback callBack);
    void downloadAccountInfo(Callback callBack);
    void changePassword(Callback callBack);
    void downloadStatement(Callback callBack);
    void downloadOneStatement(Callback callBack);
    void cancelDownload();
    bool isRunning() const { return m_reply != nullptr; }

    // ---- The request texts (built as the operations send them) ----
    QString brandingRequestText(const QString& bid);
    QString profileRequestText();
    QString accountInfoRequestText();
    QString passwordChangeRequestText();
    QString statementRequestText();
    QString oneStatementRequestText();
    static QString reformatForSGML(const QString& text);
    // OFX date-time: 8 digits, then optionally the time, a fraction and a bracketed zone.
    static bool isOFXDateTime(const QString& text);

    // ---- The exchange ----
    void startDownload(const QString& url, const QString& body, int kind);
    // The finishing step of a reply of that kind (the network's part already done).
    void finishWithReply(const QByteArray& bytes, int httpStatus, int kind);
    // The logo address of an institution index file: after the first "[ID_REGLOGO]", after its first
    // "URL=", up to the line end; empty when the section or the key is missing, or the address is not https.
    static QString getLogoURLFromINI(const QByteArray& ini);
    static constexpr qint64 kMaximumLogoFileSize = 1024 * 1024;
    // The institution's logo in the directory download folder, empty when none was kept (or the id is
    // not digits only).
    static QString filePathForLogo(const QString& bid);
    // Told the institution id each time a logo has been kept.
    static std::function<void(const QString& bid)>& logoSaved();

    const std::optional<DCError>& lastError() const { return m_lastError; }
    void clearErrors() { m_lastError.reset(); }
    bool lastErrorIsBadPassword() const;
    int lastHTTPStatusCode() const { return m_lastStatus; }
    int myLastImportCount() const { return m_lastImportCount; }
    // The reader of the last statement reply (empty before one arrived).
    const OFXRootController& myTFORoot() const { return m_tfoRoot; }
    int myDownloadType() const { return m_kind; }
    // Whether the last password change was confirmed by both the sign-on and the change's own status.
    bool passwordChangeConfirmed() const { return m_passwordChangeConfirmed; }

    // ---- State ----
    const AccountSettingsPtr& sharedAccountSettings() const { return m_shared; }
    void setSharedAccountSettings(AccountSettingsPtr settings) { m_shared = std::move(settings); }
    const AccountSettingsPtr& myCurrentAccount() const { return m_current; }
    void setMyCurrentAccount(AccountSettingsPtr account) { m_current = std::move(account); }
    const std::vector<AccountSettingsPtr>& allAccountsArray() const { return m_all; }
    const std::vector<AccountSettingsPtr>& bankingAccountsArray() const { return m_banking; }
    const std::vector<AccountSettingsPtr>& creditCardAccountsArray() const { return m_cards; }
    const std::vector<AccountSettingsPtr>& investmentAccountsArray() const { return m_investments; }
    const std::vector<OFXAccountsPtr>& myAccountsList() const { return m_accountsList; }
    const OFXRecordPtr& myBrandDetails() const { return m_brandDetails; }
    void setMyBrandDetails(OFXRecordPtr details) { m_brandDetails = std::move(details); }
    const std::shared_ptr<FIProfile>& myFIProfile() const { return m_profile; }
    void setMyFIProfile(std::shared_ptr<FIProfile> profile) { m_profile = std::move(profile); }
    const QString& myLoginURL() const { return m_loginURL; }
    void setMyLoginURL(const QString& url) { m_loginURL = url; }
    const QString& myNewPassword() const { return m_newPassword; }
    void setMyNewPassword(const QString& password) { m_newPassword = password; }
    bool myPasswordNeedsChanging() const { return m_passwordNeedsChanging; }
    void setMyPasswordNeedsChanging(bool on) { m_passwordNeedsChanging = on; }
    bool canDisplayErrors() const { return m_canDisplayErrors; }
    void setCanDisplayErrors(bool on) { m_canDisplayErrors = on; }
    TFDownloadSession* sessionObject() const { return m_session; }
    void setSessionObject(TFDownloadSession* session) { m_session = session; }
    // The statement request's accounts of each kind, replaced.
    void setBankingAccountsArray(std::vector<AccountSettingsPtr> accounts) {
        m_banking = std::move(accounts);
    }
    void setCreditCardAccountsArray(std::vector<AccountSettingsPtr> accounts) {
        m_cards = std::move(accounts);
    }
    // Stores the current account's settings through the session; their record number, none when the store
    // failed or there is no session.
    std::optional<int32_t> saveAccountSettings();
    const QString& appID() const { return m_appID; }
    const QString& appVer() const { return m_appVer; }

    // The program's setting of that key: a user default of the same key over the localised string.
    static QString setting(const QString& key);
    void showUnableToDownloadStatementError();
    // Test hook: certificate authorities trusted beside the system's.
    static void setExtraCaCertificates(const QList<QSslCertificate>& certificates);
    // Test hook: the transfer time-out in milliseconds (0 restores the usual one).
    static void setTransferTimeoutForTesting(int milliseconds);

private:
    QString header(bool versioned, bool newFileUID) const;
    QString signonString(bool credentials);
    QString passwordChangeString();
    QString brandSignonString() const;
    QString statementRequest(FIAccountSettings& account);
    QString ccStatementRequest(FIAccountSettings& account);
    QString investmentStatementRequest(FIAccountSettings& account);
    QString startDateLine(const FIAccountSettings& account) const;
    QString value(const QString& text);
    QString clientUIDRequirement() const;
    void getSharedClientUID();
    QString currentDateInOFXFormat() const;
    void begin(int kind, Callback callBack);
    void send(const QString& url, const QString& text);
    void refuse(const QString& why);

    void collect();
    void replyFinished();
    void cleanUpConnection();
    void recordIfNone(int code, const QString& severity, const std::optional<QString>& message);
    void runCompletion(const OFXRootController& reply);
    void brandingCompleted(const OFXRootController& reply);
    // After an active branding reply: the logo's downloads, unless one is kept already.
    void fetchLogo(const OFXRecordPtr& details);
    void profileCompleted(const OFXRootController& reply);
    void accountInfoCompleted(const OFXRootController& reply);
    void passwordChangeCompleted(const OFXRootController& reply);
    void statementDownloaded(const OFXRootController& reply);

    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_received;
    bool m_tooLarge = false;
    bool m_refused = false;

    AccountSettingsPtr m_current, m_shared;
    std::vector<AccountSettingsPtr> m_all, m_banking, m_cards, m_investments;
    OFXRecordPtr m_brandDetails;
    std::shared_ptr<FIProfile> m_profile;
    std::vector<OFXAccountsPtr> m_accountsList;
    QString m_loginURL;
    int m_kind = Idle;
    Callback m_callback;
    std::optional<DCError> m_lastError;
    QString m_newPassword;
    bool m_passwordNeedsChanging = false;
    int m_lastImportCount = 0;
    OFXRootController m_tfoRoot;
    TFDownloadSession* m_session = nullptr;
    QString m_appID, m_appVer;
    int m_lastStatus = -1;
    bool m_canDisplayErrors = true;
    bool m_passwordChangeConfirmed = false;
    // The request being answered carried a password change.
    bool m_passwordChangeSent = false;
};

} // namespace banking
