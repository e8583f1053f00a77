#pragma once

// The company document's side of the link with the template designer, and the template records of the
// company file ("formTemplate": number, kind, name, XML), which it reads and writes on a connection of its
// own. The designer runs as a separate program started on demand under the "Formwright" feature lock; it
// talks to this object over a private local link (platform/LocalLink.h) and is never waited on for longer
// than a call's time limit.
//
// Selectors the designer may call here, with their arguments (i 32-bit integer, b bool, s text, n number
// or nil, d data) and results:
//   childAppDidLaunch ()            one-way or call, nothing     childAppDidQuit ()         one-way
//   getCompanyName () s             getCompanyAddress () s       getCompanyPhone/Fax/Email/Website () s|nil
//   getCustomFields: (b) array      getCustomColumns () array    classTrackingOn, salesTaxOn () b
//   shouldSaveTemplatesInPlace () b showFWHelp ()                getFormsOfType: (n) array|nil
//   retrieveFormObjects: (i) s|nil  saveFormObjects:formType:serialObjects: (s, n, d) i
//   saveFormObjectsWithName:recNum:serialObjects: (s, i, d)
//   renameForm:formType:serialObject:withCurrentRecNum: (s, n, d, i) deleteForm:formType:reassignToForm: (i,
//   i, i)                formUsedByRecords: (i) i formExistsWithName:templateType: (s, n) b
//   recNumOfFormWithName:templateType: (s, n) i recNumForReadOnlyTemplateWithFormType:findLegacyTemplate: (i,
//   b) i thumbnailForRecNum: (i) d|nil   printFormWithType:recNum: (i, i)
// Selectors this object calls on the designer: bringFWtoFront, newDocumentWithFormType: (n),
// editTemplateWithRecNum:name:type:preserveName: (i, s, n, b), fixEstimateTemplates,
// fixTemplatesByResaving: (dictionary) b, reloadCustomFields, templatesOpenForEditing s, doSave b,
// doQuit (one-way).

#include "store/Object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccessHelper;
}
namespace locallink {
class Listener;
class Peer;
struct Frame;
} // namespace locallink
class CustomStyle;
class QObject;
class QProcess;
class TFCompanyFileDoc;

// The state of a print the designer asked for.
struct FormwrightPrintData {
    int32_t printWithTemplateRecNum = 0;
    int32_t temporaryTemplateRecNum = 0;
    int32_t originalTemplateRecNum = 0;
    int32_t formType = 0;
    QString invTitle;

    void Clear() {
        printWithTemplateRecNum = temporaryTemplateRecNum = originalTemplateRecNum = formType = 0;
    }
};

// A transaction window the designer's print works on: its template and title.
struct FormwrightPrintTarget {
    std::function<int32_t()> templateRecNum;
    std::function<void(int32_t)> setTemplateRecNum;
    std::function<QString()> title;
    std::function<void(const QString&)> setTitle;
};

// What the link needs of higher areas, filled at start-up.
struct FormwrightServices {
    // Opens (create) or finds (not create) the transaction window of a view through its menu command.
    std::function<std::optional<FormwrightPrintTarget>(int view, int menuCommand, bool create)>
        transactionWindow;
    // Prints the first customer's statement with the template (the statements dialog).
    std::function<void(int32_t templateRecNum)> printFirstCustomerStatementWith;
    // The statement dialog's refresh after a print.
    std::function<void()> statementPrintDidComplete;
    // Runs a menu command through the document's dispatch (9: print the front transaction).
    std::function<void(int command)> doMenuCommand;
    // Raises and activates the main window.
    std::function<void()> activate;
};
FormwrightServices& FormwrightHooks();

class TFFormwrightServer {
public:
    explicit TFFormwrightServer(TFCompanyFileDoc& doc);
    ~TFFormwrightServer();
    TFFormwrightServer(const TFFormwrightServer&) = delete;
    TFFormwrightServer& operator=(const TFFormwrightServer&) = delete;

    // The designer's store connection; nullptr when the document has no store.
    store::TFCoreDataAccessHelper* cdConnection();

    // ---- The designer program
    void launchFormwright();
    bool isFormwrightRunning() const;
    // Whether the designer has connected and shown its token.
    bool remoteServerConnected() const;
    void openFormwrightAndBringToFront();
    void newDocumentWithFormType(const QVariant& formType);
    void editTemplateWithRecNum(int32_t recNum, const QVariant& formType);
    void fixAllEstimateTemplates();
    void fixAllFormTemplatesByResaving();
    void fixAllSalesReceiptTemplates();
    void terminateFormwright();
    // The company's close: a designer with unsaved templates is asked to save them, then to quit; one that
    // does not answer in time is ended.
    void closeDesigner();
    void close();
    // Deletes the company-setting marker of that key if it is there.
    void clearBreadCrumb(const QString& key);
    // A synchronous call to the designer; nullopt when none is connected, it failed, or it took longer
    // than the limit (the designer is then ended).
    std::optional<QVariantList> callDesigner(const QByteArray& selector, const QVariantList& args = {});
    // Handles one of the designer's calls; ok false for an unknown selector or wrong arguments.
    QVariantList answerDesigner(const QByteArray& selector, const QVariantList& args, bool* ok);

    // The program started as the designer, a file name in the program's own folder.
    void setDesignerProgram(const QString& fileName);
    QString designerProgram() const;
    static int& callTimeoutMs();
    QString socketPath() const;
    QList<int> launchActions() const;

    // ---- Company data served to the designer
    static QString CompanyAddressText(const QStringList& lines);
    struct CustomFieldPosition {
        QString label;
        bool on = false;
    };
    static QVariantList CustomFieldEntries(const std::vector<CustomFieldPosition>& positions);
    // slot -1: an empty position.
    static QVariantList CustomColumnEntries(const std::vector<std::pair<int, QString>>& slots);

    // ---- Template records
    store::ObjectPtr getTemplate(int32_t recNum);
    bool writeTemplate();
    bool createForm(uint32_t recNum, const QString& templateType, const QString& templateName);
    // The template's XML: its stored text from 1000 up, else the built-in file of that number.
    QString retrieveFormObjects(int32_t recNum);
    QString templateNameForRecNum(int32_t recNum);
    // The company's templates of a form type (invalid: all), each with "TemplateName", "TemplateType",
    // "TemplateTypeName" and "TemplateRecordNumber"; empty when none matches.
    QList<QVariantMap> getFormsOfType(const QVariant& formType);
    QList<QVariantMap> getFormsOfType(const QString& formType);
    int32_t recNumOfFormWithName(const QString& name, int formType);
    bool formExistsWithName(const QString& name, int formType);
    int32_t formUsedByRecords(int32_t recNum);
    // The number written, or -1.
    int32_t saveFormObjects(const QString& name, int formType, const QByteArray& xml);
    void saveFormObjectsWithName(const QString& name, int32_t recNum, const QByteArray& xml);
    void renameForm(const QString& name, int formType, const QByteArray& xml, int32_t recNum);
    // Deletes the template, pointing its transactions at the replacement (0: at none). False when the
    // store could not be written.
    bool deleteForm(uint32_t recNum, int formType, uint32_t reassignToForm);
    // The built-in template of a form kind under the company's form style; -1 for none.
    static int32_t recNumForReadOnlyTemplateWithFormType(int formType, bool findLegacyTemplate);
    int32_t nextAvailableTemplateRecNum();
    static QString templateNameForTemplateType(int formType);
    QByteArray thumbnailForRecNum(int32_t recNum);
    static QByteArray thumbnailPNGData(const QString& xml);
    // A check run before each template write; false makes the write fail (for tests of failed writes).
    static std::function<bool()>& writeCheck();

    // ---- Conversion and printing from the designer
    std::optional<QVariantMap> getFormDictionary(int32_t recNum);
    bool convertTemplate(int32_t recNum, CustomStyle& style);
    void printFormWithType(int formType, int32_t recNum);
    void delayedPrint();
    static int& delayedPrintCounter();
    void handlePrintComplete();
    FormwrightPrintData& savedPrintData() { return m_printData; }
    static int viewForFormType(int formType);
    static int menuCommandIDForFormType(int formType);

private:
    void queueAndLaunch(int action);
    void peerReady(locallink::Peer* peer);
    void received(const locallink::Frame& frame);
    void handleChildAppDidLaunch();
    void childAppDidQuit();
    void returnLocks();
    bool fixAllTemplatesBySavingOneAtATime();
    void dropDesigner(const QString& why);

    TFCompanyFileDoc& m_doc;
    std::shared_ptr<store::TFCoreDataAccessHelper> m_connection;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QProcess> m_editorTask;
    // Designers told to quit, until the link closes.
    std::vector<std::unique_ptr<QProcess>> m_quitting;
    std::unique_ptr<locallink::Listener> m_listener;
    locallink::Peer* m_remote = nullptr;
    QByteArray m_token;
    QString m_lock;
    QString m_program;
    bool m_needsChildAppDidLaunch = true;
    QString m_templateName;
    QVariant m_templateType;
    int32_t m_templateRecNum = 0;
    QList<int> m_launchActions;
    FormwrightPrintData m_printData;
    std::map<int32_t, store::ObjectPtr> m_recNumMap;
    QVariantMap m_formTemplateDictionaryCache;
    QVariantList m_fieldsAndLabelsCache, m_columnsAndLabelsCache, m_fieldsCache;
};
