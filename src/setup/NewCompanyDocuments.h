#pragma once

// The three documents the new-company interview offers and builds from, read into plain objects by the
// mapping library: the interview document (industries and their default feature settings), the
// starter-files document (charts of accounts, base lists, items, tax-line mappings) and the
// business-type document (the accounts of each income-tax form). Also the accounts list text and the
// account type names of the documents.

#include "banking/XKMObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace setup {

template <class T>
using List = std::vector<std::shared_ptr<T>>;

#define TF_KEYED_CLASS(Class, Label)                                                                         \
    static QString name() {                                                                                  \
        return QStringLiteral(#Class);                                                                       \
    }                                                                                                        \
    static QString label() {                                                                                 \
        return QStringLiteral(Label);                                                                        \
    }                                                                                                        \
    static const std::vector<KeyField<Class>>& keyTable();

struct NCRefHolder : KeyedObject<NCRefHolder> {
    TF_KEYED_CLASS(NCRefHolder, "NCRefHolder")
    QString refId;
};

struct NCSubAccounts : KeyedObject<NCSubAccounts> {
    TF_KEYED_CLASS(NCSubAccounts, "SubAccount")
    QString identifier, accountName, type, group, accountNumber, desc, taxLineNumber;
};

struct NCAccounts : KeyedObject<NCAccounts> {
    TF_KEYED_CLASS(NCAccounts, "Account")
    QString identifier, accountName, type, group, accountNumber, desc, taxLineNumber;
    List<NCSubAccounts> subAccounts;
    // Top-level account types are written with or without spaces; the stored name has them.
    void setType(const QString& value);
};

struct NCTerm : KeyedObject<NCTerm> {
    TF_KEYED_CLASS(NCTerm, "Term")
    QString termName, standardDueDays, discountPercentage, standardDiscountDays, minimumDays;
};

struct NCSubItems : KeyedObject<NCSubItems> {
    TF_KEYED_CLASS(NCSubItems, "SubItem")
    QString identifier, itemName, type, desc, isReimbursable;
    std::shared_ptr<NCRefHolder> assetAccountRef, incomeAccountRef, expenseAccountRef, itemSalesTaxCodeRef,
        itemPaymentMethodRef;
};

struct NCItems : KeyedObject<NCItems> {
    TF_KEYED_CLASS(NCItems, "Item")
    QString identifier, itemName, type, desc, isReimbursable;
    std::shared_ptr<NCRefHolder> assetAccountRef, incomeAccountRef, expenseAccountRef, itemSalesTaxCodeRef,
        itemPaymentMethodRef;
    List<NCSubItems> subItems;
};

struct NCPaymentMethods : KeyedObject<NCPaymentMethods> {
    TF_KEYED_CLASS(NCPaymentMethods, "PaymentMethod")
    QString identifier, methodName, type, hidden;
};

struct NCShippingMethod : KeyedObject<NCShippingMethod> {
    TF_KEYED_CLASS(NCShippingMethod, "ShippingMethod")
    QString methodName;
};

struct NCCustomerType : KeyedObject<NCCustomerType> {
    TF_KEYED_CLASS(NCCustomerType, "CustomerType")
    QString typeName;
};

struct NCSalesTaxCodes : KeyedObject<NCSalesTaxCodes> {
    TF_KEYED_CLASS(NCSalesTaxCodes, "SalesTaxCode")
    QString identifier, codeName, desc, taxable;
};

struct NCCustomerMessage : KeyedObject<NCCustomerMessage> {
    TF_KEYED_CLASS(NCCustomerMessage, "CustomerMessage")
    QString message;
};

struct NCSubType : KeyedObject<NCSubType> {
    TF_KEYED_CLASS(NCSubType, "SubType")
    QString typeName;
};

struct NCJobType : KeyedObject<NCJobType> {
    TF_KEYED_CLASS(NCJobType, "JobType")
    QString typeName;
    List<NCSubType> subTypes;
};

struct NCVendorType : KeyedObject<NCVendorType> {
    TF_KEYED_CLASS(NCVendorType, "VendorType")
    QString typeName;
};

struct NCClass : KeyedObject<NCClass> {
    TF_KEYED_CLASS(NCClass, "Class")
    QString className_;
};

struct NCFormTemplate : KeyedObject<NCFormTemplate> {
    TF_KEYED_CLASS(NCFormTemplate, "FormTemplate")
    QString templateName, type, isDefault, fileName;
};

struct NCStarterFile : KeyedObject<NCStarterFile> {
    TF_KEYED_CLASS(NCStarterFile, "StarterFile")
    QString identifier, usebase;
    List<NCAccounts> accounts;
    List<NCTerm> terms;
    List<NCItems> items;
    List<NCPaymentMethods> paymentMethods;
    List<NCShippingMethod> shippingMethods;
    List<NCSalesTaxCodes> salesTaxCodes;
    List<NCCustomerType> customerTypes;
    List<NCCustomerMessage> customerMessages;
    List<NCJobType> jobTypes;
    List<NCVendorType> vendorTypes;
    List<NCClass> classes;
    List<NCFormTemplate> formTemplates;
};

struct NCTaxLineMapping : KeyedObject<NCTaxLineMapping> {
    TF_KEYED_CLASS(NCTaxLineMapping, "NCTaxLineMapping")
    QString identifier, T1020, T1020S, T1040, T1065, T990;
};

struct StarterFilesRoot : KeyedObject<StarterFilesRoot> {
    TF_KEYED_CLASS(StarterFilesRoot, "AppDef")
    QString deferLoad;
    List<NCStarterFile> starterFiles;
    List<NCTaxLineMapping> taxLineMappings;
    // The starter file of the identifier; none when no file has it.
    std::shared_ptr<NCStarterFile> fileWithIdentifier(const QString& identifier) const;
};

struct NCBusTypeAccounts : KeyedObject<NCBusTypeAccounts> {
    TF_KEYED_CLASS(NCBusTypeAccounts, "BusTypeAccount")
    QString identifier, accountName, type, accountNumber, desc, group;
    List<NCSubAccounts> subAccounts;
};

struct NCStarterBusiness : KeyedObject<NCStarterBusiness> {
    TF_KEYED_CLASS(NCStarterBusiness, "StarterBusiness")
    QString identifier;
    List<NCBusTypeAccounts> accounts;
};

struct BusTypeRoot : KeyedObject<BusTypeRoot> {
    TF_KEYED_CLASS(BusTypeRoot, "AppDef")
    QString deferLoad;
    List<NCStarterBusiness> starterBusinesses;
};

struct NCChartOfAccounts : KeyedObject<NCChartOfAccounts> {
    TF_KEYED_CLASS(NCChartOfAccounts, "ChartOfAccounts")
    QString chartName, type;
};

struct NCIndustry : KeyedObject<NCIndustry> {
    TF_KEYED_CLASS(NCIndustry, "Industry")
    QString industryName, isSubIndustry;
    List<NCChartOfAccounts> chartOfAccounts;
};

struct NCIndustryList : KeyedObject<NCIndustryList> {
    TF_KEYED_CLASS(NCIndustryList, "IndustryList")
    QString identifier;
    List<NCIndustry> industries;
};

struct NCDefaultPreferenceSettings : KeyedObject<NCDefaultPreferenceSettings> {
    TF_KEYED_CLASS(NCDefaultPreferenceSettings, "DefaultPreferenceSettings")
    QString industry, salesTax, estimates, progressInvoices, timeTracking, salesType, posType, invoices,
        salesOrders, salesReceipts, statements, trackAP;
};

struct NCDefaultPreferenceSettingsList : KeyedObject<NCDefaultPreferenceSettingsList> {
    TF_KEYED_CLASS(NCDefaultPreferenceSettingsList, "DefaultPreferenceSettingsList")
    QString identifier;
    List<NCDefaultPreferenceSettings> defaultPreferenceSettings;
};

struct NCFlavorIndustryMapping : KeyedObject<NCFlavorIndustryMapping> {
    TF_KEYED_CLASS(NCFlavorIndustryMapping, "FlavorIndustryMapping")
    QString flavor, industry;
};

struct NCFlavorDefaultIndustryList : KeyedObject<NCFlavorDefaultIndustryList> {
    TF_KEYED_CLASS(NCFlavorDefaultIndustryList, "FlavorDefaultIndustryList")
    QString identifier;
    List<NCFlavorIndustryMapping> flavorIndustryMappings;
};

struct InterviewRoot : KeyedObject<InterviewRoot> {
    TF_KEYED_CLASS(InterviewRoot, "AppDef")
    QString deferLoad;
    std::shared_ptr<NCIndustryList> industryList;
    std::shared_ptr<NCDefaultPreferenceSettingsList> defaultPreferenceSettingsList;
    std::shared_ptr<NCFlavorDefaultIndustryList> flavorDefaultIndustryList;
    // In document order; empty without an industry list.
    List<NCIndustry> industries() const;
};

#undef TF_KEYED_CLASS

// The account type number of a type name of the documents; none for a name outside the table.
std::optional<int16_t> AccountTypeByName(const QString& name);
// The item type number of an item type name of the documents; 0 for a name outside the table.
int16_t ItemTypeByName(const QString& name);

// The reader of the three documents. Each call reads its document afresh and answers a new tree.
// A document that is missing or not UTF-8 text gives none quietly; one the mapping rejects shows the
// reader's alert once and gives none.
class NewCompanyXMLImportController {
public:
    static NewCompanyXMLImportController& defaultController();

    std::shared_ptr<InterviewRoot> processInterviewXML() const;
    std::shared_ptr<BusTypeRoot> processBusTypesXML() const;
    std::shared_ptr<StarterFilesRoot> processStarterXML() const;

    // The folder the documents are read from; empty: the program's own resources.
    void setDocumentFolder(const QString& folder) { m_folder = folder; }
    const QString& documentFolder() const { return m_folder; }

private:
    XKMObjectPtr process(const QString& document, const QString& mapping, const QString& alertTitle) const;
    QString m_folder;
};

// The industry sections of the accounts list text: each begins with the words "Industry Type".
class NewCompanyAccountsListController {
public:
    // Reads the text at the path (the program's own when empty); a missing text gives no sections.
    explicit NewCompanyAccountsListController(const QString& path = {});
    int numberOfIndustries() const { return int(m_industriesList.size()); }
    // The first line of the section; empty outside.
    QString industryName(int index) const;
    const QStringList& industriesList() const { return m_industriesList; }

private:
    QStringList m_industriesList;
};

} // namespace setup
