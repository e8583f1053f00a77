/*
 * Turns the setup documents for a new company into object trees, and type names into numeric
 * codes. Each keyTable ties the key names of one class to its members, and registerClasses makes
 * the classes creatable by name. process reads a document and its mapping, checks both for the
 * AppDef root and lets the marshaller build the tree; three short methods call it and cast the
 * root to the type they expect. A separate controller cuts a plain text list into one section per
 * industry. The tables are local statics, built on first use and constant afterwards.
 */
#include "setup/NewCompanyDocuments.h"

#include "banking/XKMMarshaller.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace setup {

namespace {

// One entry per key. Position matters only where a table is changed by index, as NCAccounts does.
template <class T>
using Keys = std::vector<KeyField<T>>;

// The keys every account table starts with.
template <class T>
Keys<T> accountKeys() {
    // Keep type third: NCAccounts::keyTable reaches it as k[2]. Key and member names may differ,
    // as "name" fills accountName.
    return {TextKey("identifier", &T::identifier), TextKey("name", &T::accountName), TextKey("type", &T::type),
            TextKey("group", &T::group),           TextKey("accountNumber", &T::accountNumber),
            TextKey("desc", &T::desc)};
}

// Shared by NCItems and NCSubItems. A class used here must have all of these members, or the
// template won't compile.
template <class T>
Keys<T> itemKeys() {
    // The first five are plain text values; the Ref keys each hold a nested object.
    return {TextKey("identifier", &T::identifier),
            TextKey("name", &T::itemName),
            TextKey("type", &T::type),
            TextKey("desc", &T::desc),
            TextKey("isReimbursable", &T::isReimbursable),
            ObjectKey("assetAccountRef", &T::assetAccountRef),
            ObjectKey("incomeAccountRef", &T::incomeAccountRef),
            ObjectKey("expenseAccountRef", &T::expenseAccountRef),
            ObjectKey("itemSalesTaxCodeRef", &T::itemSalesTaxCodeRef),
            ObjectKey("itemPaymentMethodRef", &T::itemPaymentMethodRef)};
}

template <class T>
void registerClass() {
    // The factory makes a fresh object on each call, so T needs a default constructor.
    XKMRegisterClass(T::name(), [] { return std::make_shared<T>(); });
}

void registerClasses() {
    // process calls this for every document, but a static's initializer runs once, even with
    // several threads. The returned true only gives the static something to hold.
    static const bool once = [] {
        // A class that gets a key table below needs its line here as well, since the marshaller
        // finds classes by their registered names.
        registerClass<NCRefHolder>();
        registerClass<NCSubAccounts>();
        registerClass<NCAccounts>();
        registerClass<NCTerm>();
        registerClass<NCSubItems>();
        registerClass<NCItems>();
        registerClass<NCPaymentMethods>();
        registerClass<NCShippingMethod>();
        registerClass<NCCustomerType>();
        registerClass<NCSalesTaxCodes>();
        registerClass<NCCustomerMessage>();
        registerClass<NCSubType>();
        registerClass<NCJobType>();
        registerClass<NCVendorType>();
        registerClass<NCClass>();
        registerClass<NCFormTemplate>();
        registerClass<NCStarterFile>();
        registerClass<NCTaxLineMapping>();
        registerClass<StarterFilesRoot>();
        registerClass<NCBusTypeAccounts>();
        registerClass<NCStarterBusiness>();
        registerClass<BusTypeRoot>();
        registerClass<NCChartOfAccounts>();
        registerClass<NCIndustry>();
        registerClass<NCIndustryList>();
        registerClass<NCDefaultPreferenceSettings>();
        registerClass<NCDefaultPreferenceSettingsList>();
        registerClass<NCFlavorIndustryMapping>();
        registerClass<NCFlavorDefaultIndustryList>();
        registerClass<InterviewRoot>();
        return true;
    }();
    (void)once;
}

// The text of a file, or a null string when it is missing or not UTF-8.
QString readUtf8(const QString& path) {
    // Null means failure and empty means an empty file; process relies on the difference.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError has an answer only after it.
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return QString();
    // An empty file may decode to a null string, which the caller would take for a missing file.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

const Keys<NCRefHolder>& NCRefHolder::keyTable() {
    // The table lives until the program ends, so the reference handed out stays valid. The other
    // key tables work the same way.
    static const Keys<NCRefHolder> keys{TextKey("refId", &NCRefHolder::refId)};
    return keys;
}

const Keys<NCSubAccounts>& NCSubAccounts::keyTable() {
    using T = NCSubAccounts;
    // The lambda lets the shared account keys be extended before the table becomes const.
    static const Keys<T> keys = [] {
        Keys<T> k = accountKeys<T>();
        k.push_back(TextKey("taxLineNumber", &T::taxLineNumber));
        return k;
    }();
    return keys;
}

const Keys<NCAccounts>& NCAccounts::keyTable() {
    using T = NCAccounts;
    static const Keys<T> keys = [] {
        Keys<T> k = accountKeys<T>();
        k.push_back(TextKey("taxLineNumber", &T::taxLineNumber));
        k.push_back(ListKey("subAccounts", &T::subAccounts));
        // Replaces the plain setter of the type key, so that a type read from a document passes
        // through setType. New keys must go after the shared ones, or index 2 would name another
        // key.
        k[2].text = [](T& o, const QString& v) { o.setType(v); };
        return k;
    }();
    return keys;
}

// Puts spaces into the joined type names, giving the spelling AccountTypeByName knows:
// "FixedAsset" becomes "Fixed Asset", which then yields 3. Case counts, so "CostofGoodsSold" needs
// its small "of".
void NCAccounts::setType(const QString& value) {
    static const QHash<QString, QString> spaced{
        {QStringLiteral("OtherCurrentAsset"), QStringLiteral("Other Current Asset")},
        {QStringLiteral("FixedAsset"), QStringLiteral("Fixed Asset")},
        {QStringLiteral("CostofGoodsSold"), QStringLiteral("Cost of Goods Sold")},
        {QStringLiteral("OtherIncome"), QStringLiteral("Other Income")},
        {QStringLiteral("OtherExpense"), QStringLiteral("Other Expense")},
        {QStringLiteral("AccountsReceivable"), QStringLiteral("Accounts Receivable")},
        {QStringLiteral("AccountsPayable"), QStringLiteral("Accounts Payable")},
        {QStringLiteral("OtherAsset"), QStringLiteral("Other Asset")},
        {QStringLiteral("OtherCurrentLiability"), QStringLiteral("Other Current Liability")},
        {QStringLiteral("LongTermLiability"), QStringLiteral("Long Term Liability")},
    };
    // A name without an entry, such as "Bank" or "Equity", is kept as it came.
    type = spaced.value(value, value);
}

const Keys<NCTerm>& NCTerm::keyTable() {
    using T = NCTerm;
    static const Keys<T> keys{TextKey("name", &T::termName), TextKey("standardDueDays", &T::standardDueDays),
                              TextKey("discountPercentage", &T::discountPercentage),
                              TextKey("standardDiscountDays", &T::standardDiscountDays),
                              TextKey("minimumDays", &T::minimumDays)};
    return keys;
}

const Keys<NCSubItems>& NCSubItems::keyTable() {
    // The shared item keys are enough here: a sub-item has no list of further sub-items.
    static const Keys<NCSubItems> keys = itemKeys<NCSubItems>();
    return keys;
}

const Keys<NCItems>& NCItems::keyTable() {
    static const Keys<NCItems> keys = [] {
        Keys<NCItems> k = itemKeys<NCItems>();
        // This list is all that sets an item's table apart from a sub-item's.
        k.push_back(ListKey("subItems", &NCItems::subItems));
        return k;
    }();
    return keys;
}

const Keys<NCPaymentMethods>& NCPaymentMethods::keyTable() {
    using T = NCPaymentMethods;
    static const Keys<T> keys{TextKey("identifier", &T::identifier), TextKey("name", &T::methodName),
                              TextKey("type", &T::type), TextKey("hidden", &T::hidden)};
    return keys;
}

const Keys<NCShippingMethod>& NCShippingMethod::keyTable() {
    static const Keys<NCShippingMethod> keys{TextKey("name", &NCShippingMethod::methodName)};
    return keys;
}

const Keys<NCCustomerType>& NCCustomerType::keyTable() {
    static const Keys<NCCustomerType> keys{TextKey("name", &NCCustomerType::typeName)};
    return keys;
}

const Keys<NCSalesTaxCodes>& NCSalesTaxCodes::keyTable() {
    using T = NCSalesTaxCodes;
    static const Keys<T> keys{TextKey("identifier", &T::identifier), TextKey("name", &T::codeName),
                              TextKey("desc", &T::desc), TextKey("taxable", &T::taxable)};
    return keys;
}

const Keys<NCCustomerMessage>& NCCustomerMessage::keyTable() {
    static const Keys<NCCustomerMessage> keys{TextKey("message", &NCCustomerMessage::message)};
    return keys;
}

const Keys<NCSubType>& NCSubType::keyTable() {
    static const Keys<NCSubType> keys{TextKey("name", &NCSubType::typeName)};
    return keys;
}

const Keys<NCJobType>& NCJobType::keyTable() {
    // Job types are the one kind of type here with a list of subtypes; customer and vendor types
    // have just a name.
    static const Keys<NCJobType> keys{TextKey("name", &NCJobType::typeName),
                                      ListKey("subTypes", &NCJobType::subTypes)};
    return keys;
}

const Keys<NCVendorType>& NCVendorType::keyTable() {
    static const Keys<NCVendorType> keys{TextKey("name", &NCVendorType::typeName)};
    return keys;
}

const Keys<NCClass>& NCClass::keyTable() {
    static const Keys<NCClass> keys{TextKey("name", &NCClass::className_)};
    return keys;
}

const Keys<NCFormTemplate>& NCFormTemplate::keyTable() {
    using T = NCFormTemplate;
    static const Keys<T> keys{TextKey("name", &T::templateName), TextKey("type", &T::type),
                              TextKey("isDefault", &T::isDefault), TextKey("fileName", &T::fileName)};
    return keys;
}

const Keys<NCStarterFile>& NCStarterFile::keyTable() {
    using T = NCStarterFile;
    // Two text values, then one list per kind of record. Every list is optional to its reader only
    // if that reader copes with an empty one.
    static const Keys<T> keys{TextKey("identifier", &T::identifier),
                              TextKey("usebase", &T::usebase),
                              ListKey("accounts", &T::accounts),
                              ListKey("terms", &T::terms),
                              ListKey("items", &T::items),
                              ListKey("paymentMethods", &T::paymentMethods),
                              ListKey("shippingMethods", &T::shippingMethods),
                              ListKey("salesTaxCodes", &T::salesTaxCodes),
                              ListKey("customerTypes", &T::customerTypes),
                              ListKey("customerMessages", &T::customerMessages),
                              ListKey("jobTypes", &T::jobTypes),
                              ListKey("vendorTypes", &T::vendorTypes),
                              ListKey("classes", &T::classes),
                              ListKey("formTemplates", &T::formTemplates)};
    return keys;
}

const Keys<NCTaxLineMapping>& NCTaxLineMapping::keyTable() {
    using T = NCTaxLineMapping;
    // One identifier with a value for each of five forms; here the keys are spelled just like the
    // members.
    static const Keys<T> keys{TextKey("identifier", &T::identifier), TextKey("T1020", &T::T1020),
                              TextKey("T1020S", &T::T1020S),         TextKey("T1040", &T::T1040),
                              TextKey("T1065", &T::T1065),           TextKey("T990", &T::T990)};
    return keys;
}

const Keys<StarterFilesRoot>& StarterFilesRoot::keyTable() {
    using T = StarterFilesRoot;
    static const Keys<T> keys{TextKey("deferLoad", &T::deferLoad), ListKey("starterFiles", &T::starterFiles),
                              ListKey("taxLineMappings", &T::taxLineMappings)};
    return keys;
}

std::shared_ptr<NCStarterFile> StarterFilesRoot::fileWithIdentifier(const QString& identifier) const {
    // The first match wins if an identifier occurs twice. The null test is needed because Qt
    // treats a null string as equal to an empty one, so a null argument would otherwise match a
    // file without an identifier. The entries themselves must not be null.
    for (const auto& file : starterFiles)
        if (!identifier.isNull() && file->identifier == identifier)
            return file;
    return nullptr;
}

const Keys<NCBusTypeAccounts>& NCBusTypeAccounts::keyTable() {
    using T = NCBusTypeAccounts;
    // The shared account keys plus sub-accounts, with no tax line. The type is stored as read,
    // since the setter that adds spaces belongs to NCAccounts alone.
    static const Keys<T> keys = [] {
        Keys<T> k = accountKeys<T>();
        k.push_back(ListKey("subAccounts", &T::subAccounts));
        return k;
    }();
    return keys;
}

const Keys<NCStarterBusiness>& NCStarterBusiness::keyTable() {
    static const Keys<NCStarterBusiness> keys{TextKey("identifier", &NCStarterBusiness::identifier),
                                              ListKey("accounts", &NCStarterBusiness::accounts)};
    return keys;
}

const Keys<BusTypeRoot>& BusTypeRoot::keyTable() {
    static const Keys<BusTypeRoot> keys{TextKey("deferLoad", &BusTypeRoot::deferLoad),
                                        ListKey("starterBusinesses", &BusTypeRoot::starterBusinesses)};
    return keys;
}

const Keys<NCChartOfAccounts>& NCChartOfAccounts::keyTable() {
    static const Keys<NCChartOfAccounts> keys{TextKey("name", &NCChartOfAccounts::chartName),
                                              TextKey("type", &NCChartOfAccounts::type)};
    return keys;
}

const Keys<NCIndustry>& NCIndustry::keyTable() {
    // An industry carries its own list of charts, each of them just a name and a type.
    static const Keys<NCIndustry> keys{TextKey("name", &NCIndustry::industryName),
                                       TextKey("isSubIndustry", &NCIndustry::isSubIndustry),
                                       ListKey("chartOfAccounts", &NCIndustry::chartOfAccounts)};
    return keys;
}

const Keys<NCIndustryList>& NCIndustryList::keyTable() {
    static const Keys<NCIndustryList> keys{TextKey("identifier", &NCIndustryList::identifier),
                                           ListKey("industries", &NCIndustryList::industries)};
    return keys;
}

const Keys<NCDefaultPreferenceSettings>& NCDefaultPreferenceSettings::keyTable() {
    using T = NCDefaultPreferenceSettings;
    // Each key has exactly its member's name, so renaming a member must not change the string
    // beside it.
    static const Keys<T> keys{
        TextKey("industry", &T::industry),         TextKey("salesTax", &T::salesTax),
        TextKey("estimates", &T::estimates),       TextKey("progressInvoices", &T::progressInvoices),
        TextKey("timeTracking", &T::timeTracking), TextKey("salesType", &T::salesType),
        TextKey("posType", &T::posType),           TextKey("invoices", &T::invoices),
        TextKey("salesOrders", &T::salesOrders),   TextKey("salesReceipts", &T::salesReceipts),
        TextKey("statements", &T::statements),     TextKey("trackAP", &T::trackAP)};
    return keys;
}

const Keys<NCDefaultPreferenceSettingsList>& NCDefaultPreferenceSettingsList::keyTable() {
    using T = NCDefaultPreferenceSettingsList;
    static const Keys<T> keys{TextKey("identifier", &T::identifier),
                              ListKey("defaultPreferenceSettings", &T::defaultPreferenceSettings)};
    return keys;
}

const Keys<NCFlavorIndustryMapping>& NCFlavorIndustryMapping::keyTable() {
    static const Keys<NCFlavorIndustryMapping> keys{TextKey("flavor", &NCFlavorIndustryMapping::flavor),
                                                    TextKey("industry", &NCFlavorIndustryMapping::industry)};
    return keys;
}

const Keys<NCFlavorDefaultIndustryList>& NCFlavorDefaultIndustryList::keyTable() {
    using T = NCFlavorDefaultIndustryList;
    static const Keys<T> keys{TextKey("identifier", &T::identifier),
                              ListKey("flavorIndustryMappings", &T::flavorIndustryMappings)};
    return keys;
}

const Keys<InterviewRoot>& InterviewRoot::keyTable() {
    using T = InterviewRoot;
    // The three parts are single objects, not lists, and each pointer may be null when the
    // document lacks that part.
    static const Keys<T> keys{TextKey("deferLoad", &T::deferLoad),
                              ObjectKey("industryList", &T::industryList),
                              ObjectKey("defaultPreferenceSettingsList", &T::defaultPreferenceSettingsList),
                              ObjectKey("flavorDefaultIndustryList", &T::flavorDefaultIndustryList)};
    return keys;
}

List<NCIndustry> InterviewRoot::industries() const {
    // A document without an industry list gives an empty list, so callers can loop over the result
    // without a test.
    return industryList ? industryList->industries : List<NCIndustry>();
}

std::optional<int16_t> AccountTypeByName(const QString& name) {
    // Names must match exactly, spaces and case included: "Other Asset" gives 4, "OtherAsset"
    // gives nothing. "Banking" and "Bank" share code 0.
    static const QHash<QString, int16_t> types{
        {QStringLiteral("Banking"), 0},
        {QStringLiteral("Bank"), 0},
        {QStringLiteral("Accounts Receivable"), 1},
        {QStringLiteral("Other Current Asset"), 2},
        {QStringLiteral("Fixed Asset"), 3},
        {QStringLiteral("Other Asset"), 4},
        {QStringLiteral("Accounts Payable"), 5},
        {QStringLiteral("Credit Card"), 6},
        {QStringLiteral("Other Current Liability"), 7},
        {QStringLiteral("Long Term Liability"), 8},
        {QStringLiteral("Equity"), 9},
        {QStringLiteral("Income"), 10},
        {QStringLiteral("Cost of Goods Sold"), 11},
        {QStringLiteral("Expense"), 12},
        {QStringLiteral("Other Income"), 13},
        {QStringLiteral("Other Expense"), 14},
    };
    const auto found = types.constFind(name);
    // Code 0 is a real type, so an unknown name must come back as no value and not as a default of
    // 0.
    return found == types.constEnd() ? std::nullopt : std::optional<int16_t>(*found);
}

int16_t ItemTypeByName(const QString& name) {
    // Both joined and spaced spellings of "Other Charge" are listed because nothing respells item
    // types first. "Bank" means 9 here but 0 among the account types, so the two tables can't
    // stand in for each other.
    static const QHash<QString, int16_t> types{
        {QStringLiteral("Service"), 0},
        {QStringLiteral("InventoryPart"), 1},
        {QStringLiteral("NonInventoryPart"), 3},
        {QStringLiteral("OtherCharge"), 5},
        {QStringLiteral("Other Charge"), 5},
        {QStringLiteral("Subtotal"), 6},
        {QStringLiteral("Group"), 7},
        {QStringLiteral("Payment"), 9},
        {QStringLiteral("Bank"), 9},
        {QStringLiteral("SalesTaxItem"), 10},
    };
    // An unknown name gives 0, the same as "Service"; unlike AccountTypeByName, the caller can't
    // tell the two apart.
    return types.value(name, 0);
}

// One shared object, made on the first call. Its folder setting therefore holds for everyone who
// uses it.
NewCompanyXMLImportController& NewCompanyXMLImportController::defaultController() {
    static NewCompanyXMLImportController shared;
    return shared;
}

std::shared_ptr<InterviewRoot> NewCompanyXMLImportController::processInterviewXML() const {
    // The result is null when process failed, and also when the root turned out to be another
    // class; the second case shows no alert. The two methods below behave the same way.
    return std::dynamic_pointer_cast<InterviewRoot>(process(QStringLiteral("Interview.adr"),
                                                            QStringLiteral("interviewFilesMapping.xml"),
                                                            QStringLiteral("Error in Interview.adr file.")));
}

std::shared_ptr<BusTypeRoot> NewCompanyXMLImportController::processBusTypesXML() const {
    return std::dynamic_pointer_cast<BusTypeRoot>(process(QStringLiteral("BusType.adr"),
                                                          QStringLiteral("busTypeFilesMapping.xml"),
                                                          QStringLiteral("Error in BusType.adr file.")));
}

std::shared_ptr<StarterFilesRoot> NewCompanyXMLImportController::processStarterXML() const {
    return std::dynamic_pointer_cast<StarterFilesRoot>(
        process(QStringLiteral("StarterFiles.adr"), QStringLiteral("starterFilesMapping.xml"),
                QStringLiteral("Error in StarterFiles.adr file.")));
}

XKMObjectPtr NewCompanyXMLImportController::process(const QString& document, const QString& mapping,
                                                    const QString& alertTitle) const {
    // Must come before unmarshalling, which creates the objects by class name.
    registerClasses();
    // Without a folder the documents come from the program's own resources. A folder that is set
    // must hold both the document and its mapping.
    const QDir folder(m_folder.isEmpty() ? QStringLiteral(":/bundle") : m_folder);
    const QString text = readUtf8(folder.filePath(document));
    // A missing or undecodable document ends quietly with null. The failures thrown below show an
    // alert as well.
    if (text.isNull())
        return nullptr;
    try {
        // Opened inside the try so that an unreadable mapping reaches the user with a reason.
        QFile mappingFile(folder.filePath(mapping));
        if (!mappingFile.open(QIODevice::ReadOnly))
            throw XKMException(QStringLiteral("The mapping document %1 cannot be read.").arg(mapping));
        const auto list = XKMMappingList::mappingListWithData(mappingFile.readAll());
        const auto rootMapping = list->mappingWithRootName(QStringLiteral("AppDef"));
        if (!rootMapping)
            throw XKMException(QStringLiteral("The mapping document has no mapping for AppDef."));
        QString error;
        // The text was already checked as UTF-8 on reading, so encoding it again gives the parser
        // sound bytes.
        const XMLElementPtr root = XMLKeyValueElement::elementWithData(text.toUtf8(), &error);
        if (!root)
            throw XKMException(QStringLiteral("The document is not well-formed XML (%1).").arg(error));
        // The mapping chosen above is the one for AppDef, so a document with another root can't be
        // built with it.
        if (root->getTag() != QLatin1String("AppDef"))
            throw XKMException(QStringLiteral("The document's root element is not AppDef."));
        XKMObjectPtr made = XKMMarshaller::marshallerWithObjectMapping(rootMapping).unmarshal(root);
        // A null object here means that no class could be made for the root, so it is reported and
        // not returned as success.
        if (!made)
            throw XKMException(QStringLiteral("The mapping names no known class for AppDef."));
        return made;
    } catch (const XKMException& e) {
        // Only XKMException is turned into an alert; any other exception goes on to the caller.
        // The title says which document failed, the reason says why.
        AlertRequest alert;
        alert.kind = 0;
        alert.style = AlertRequest::Style::Critical;
        alert.message = AppServices::localizedString(alertTitle);
        alert.informativeText = e.reason();
        alert.hasInformativeText = true;
        alert.buttons = {AppServices::localizedString(QStringLiteral("OK"))};
        TFAlertPresenter().present(alert);
        return nullptr;
    }
}

NewCompanyAccountsListController::NewCompanyAccountsListController(const QString& path) {
    const QString text = readUtf8(path.isEmpty() ? QStringLiteral(":/bundle/AccountsList.txt") : path);
    const QString marker = QStringLiteral("Industry Type");
    // Text holding the marker twice splits into three parts: what stands before the first marker,
    // then two sections. The first part is dropped, leaving indexes 0 and 1. Every occurrence of
    // the marker starts a section, so it can't be used inside one.
    QStringList parts = text.split(marker);
    // No marker was found, or the file couldn't be read; the list stays empty and industryName
    // then answers null for any index.
    if (parts.size() < 2)
        return;
    // Needed even when the file begins with the marker, as split then puts an empty part in front.
    parts.removeFirst();
    m_industriesList = parts;
}

QString NewCompanyAccountsListController::industryName(int index) const {
    if (index < 0 || index >= m_industriesList.size())
        return QString();
    const QString& section = m_industriesList.at(index);
    qsizetype end = 0;
    // Stopping at either character copes with both kinds of line ending. A section without a line
    // break is taken whole.
    while (end < section.size() && section[end] != QLatin1Char('\n') && section[end] != QLatin1Char('\r'))
        ++end;
    // The section starts right behind the marker, so " Retail\r\n" and what follows gives
    // "Retail", without the leading space.
    return section.left(end).trimmed();
}

} // namespace setup
