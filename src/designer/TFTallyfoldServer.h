#pragma once

// The designer's end of its link with the main program (platform/LocalLink.h): it connects to the socket
// the main program named, shows the token, serves the main program's calls and asks the main program for
// company data and template records. A call of ours that gets no answer in time counts as the main program
// gone: nil, 0 or false.
//
// Calls served here, with their arguments (i 32-bit integer, b bool, s text, n number or nil, m dictionary):
//   bringFWtoFront ()  doQuit () one-way  doSave () b  templatesOpenForEditing () s
//   editTemplateWithRecNum:name:type:preserveName: (i, s, n, b)  newDocumentWithFormType: (n)
//   fixEstimateTemplates ()  fixTemplatesByResaving: (m) b  reloadCustomFields ()  deleteTemplates: (i)

#include "designer/DesignerTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace locallink {
class Peer;
struct Frame;
} // namespace locallink

namespace designer {

class SKTDrawAppDelegate;
class SKTDrawDocument;

class TFTallyfoldServer : public QObject, public DesignerMainProgram {
    Q_OBJECT
public:
    explicit TFTallyfoldServer(SKTDrawAppDelegate& delegate);
    ~TFTallyfoldServer() override;

    // Connects to the main program's socket and shows the token; false (and no connection) when the
    // socket does not answer or the token is refused.
    bool registerConnection(const QString& socketPath, const QByteArray& token);
    void unregisterConnection();
    bool connectionIsValid() const;
    // The link is connected and authenticated.
    bool isTallyfoldRunning() const { return connectionIsValid(); }
    // A call on the main program; nullopt when there is none or it did not answer within the limit.
    std::optional<QVariantList> callMain(const QByteArray& selector, const QVariantList& args = {});
    void sendOneWay(const QByteArray& selector, const QVariantList& args = {});
    static int& callTimeoutMs();

    // ---- What the main program asks
    SKTDrawDocument* editTemplate(int32_t recNum, const QString& name, int formType, bool preserveName);
    void fixEstimateTemplates();
    bool fixTemplatesByResaving(const QVariantMap& entry);
    bool doSave();
    QString templatesOpenForEditing() const;
    void reloadCustomFields();

    // ---- Template lists
    QList<QVariantMap> getFormsOfType(const QVariant& formTypeDigits);
    bool shouldSaveTemplatesInPlace();
    QList<QVariantMap> deletableTemplates();
    QList<QVariantMap> openableTemplates();
    std::optional<int32_t> recNumForReadOnlyTemplate(int formType);
    bool formExistsWithName(const QString& name, int formType);
    int32_t recNumOfFormWithName(const QString& name, int formType);
    int32_t formUsedByRecords(int32_t recNum);
    bool deleteForm(int32_t recNum, int formType, int32_t reassignTo);
    QByteArray thumbnailForRecNum(int32_t recNum);
    bool saveFormObjectsWithName(const QString& name, int32_t recNum, const QByteArray& templateText);
    void showFWHelp();

    bool fixEstimatesBug() const { return m_fixEstimatesBug; }
    bool dontShowWindows() const { return m_dontShowWindows; }
    void setDontShowWindows(bool on) { m_dontShowWindows = on; }

    // ---- DesignerMainProgram
    QVariantList getCustomFields(bool customers) override;
    QVariantList getCustomColumns() override;
    bool classTrackingOn() override;
    bool salesTaxOn() override;
    QString getCompanyName() override;
    QString getCompanyAddress() override;
    std::optional<QString> getCompanyPhone() override;
    std::optional<QString> getCompanyFax() override;
    std::optional<QString> getCompanyEmail() override;
    std::optional<QString> getCompanyWebsite() override;
    std::optional<int32_t> saveFormObjects(const QString& name, const QString& formTypeDigits,
                                           const QByteArray& templateText) override;
    bool renameForm(const QString& name, const QString& formTypeDigits, const QByteArray& templateText,
                    int32_t recNum) override;
    bool printFormWithType(int formType, int32_t recNum) override;
    std::optional<QByteArray> retrieveFormObjects(int32_t recNum) override;

    // Handles one call of the main program; ok false for an unknown selector or wrong arguments.
    QVariantList serve(const QByteArray& selector, const QVariantList& args, bool* ok);

Q_SIGNALS:
    void connectionLost();

private:
    void received(const locallink::Frame& frame);
    std::optional<QString> optionalText(const QByteArray& selector);

    SKTDrawAppDelegate& m_delegate;
    std::unique_ptr<locallink::Peer> m_peer;
    bool m_fixEstimatesBug = false;
    bool m_dontShowWindows = false;
};

} // namespace designer
