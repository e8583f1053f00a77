#pragma once

// The company document's side of the link with the template designer. No designer program is connected
// here: the server answers the open's and the close's questions at once, keeps the rows of the
// "formTemplate" entity (number, kind, name; the layout stays empty until the designer saves one) on a
// connection of its own, and never asks the open to wait for a re-save.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace store {
class TFCoreDataAccessHelper;
}
class TFCompanyFileDoc;

class TFFormwrightServer {
public:
    explicit TFFormwrightServer(TFCompanyFileDoc& doc);
    ~TFFormwrightServer();
    TFFormwrightServer(const TFFormwrightServer&) = delete;
    TFFormwrightServer& operator=(const TFFormwrightServer&) = delete;

    // The designer's store connection; nullptr when the document has no store.
    store::TFCoreDataAccessHelper* cdConnection();

    // Deletes the template of that number (kind and target 0: nothing is reassigned). False when the
    // store could not be read.
    bool deleteForm(uint32_t recNum, int formType, uint32_t reassignToForm);
    // Makes the template row; false when it could not be made.
    bool createForm(uint32_t recNum, const QString& templateType, const QString& templateName);
    // The company's templates of a form type ("1" invoice ... "5" purchase order; empty: all), each with
    // "TemplateName" and "TemplateRecordNumber".
    QList<QVariantMap> getFormsOfType(const QString& formType);
    // The number of the read-only standard template of a form kind (1 invoice ... 6 statement); 0 for
    // another kind. With findLegacyTemplate the older built-in template of the company's form style.
    static int32_t recNumForReadOnlyTemplateWithFormType(int formType, bool findLegacyTemplate);

    // Whether a designer program is connected; never here.
    bool remoteServerConnected() const { return false; }
    // The designer's repairs; nothing to repair without a designer.
    void fixAllEstimateTemplates() {}
    void fixAllSalesReceiptTemplates() {}
    void fixAllFormTemplatesByResaving() {}
    void terminateFormwright() {}
    void close();

private:
    TFCompanyFileDoc& m_doc;
    std::shared_ptr<store::TFCoreDataAccessHelper> m_connection;
};
