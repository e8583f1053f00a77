/*
 * Runs a conversion as a fixed list of steps, each a progress key, a method name and a pointer to
 * a virtual method. The sequence methods flatten the list into alternating strings, and
 * convertElements walks those strings and finds each method again by its name. A derived converter
 * takes part by overriding steps and leaves the order to this class. Cancelling is looked at
 * between steps only, so a long step has to watch for it itself.
 */
#include "convert/conversion/CIndexAndDB.h"

#include "core/base/AppServices.h"

#include <map>

namespace convert {

CIndexAndDB::CIndexAndDB(QString source, QString destination)
    : TFFileConverter(std::move(source), std::move(destination)) {
    setTotalActivities(43);
}

// The list is built on the first call and shared by later callers, so it must hold nothing that
// belongs to one conversion. A new step needs a method name no other entry has, because
// convertElements looks methods up by it; the activity key only selects the progress text.
const std::vector<CIndexAndDB::SequenceStep>& CIndexAndDB::conversionSteps() {
    // Preferences and tax codes before every list, lists before transactions, lines before their headers,
    // both before links, and the record counters last.
    static const std::vector<SequenceStep> steps = {
        {"ConvertPreferences", "convertPreferences", &CIndexAndDB::convertPreferences},
        {"ConvertSalesTaxCodes", "convertSalesTaxCodes", &CIndexAndDB::convertSalesTaxCodes},
        {"ConvertAccounts", "convertAccounts", &CIndexAndDB::convertAccounts},
        {"convertNotes", "convertNotePads", &CIndexAndDB::convertNotePads},
        {"ConvertNames", "convertNames", &CIndexAndDB::convertNames},
        {"ConvertItems", "convertItems", &CIndexAndDB::convertItems},
        {"ConvertClasses", "convertClasses", &CIndexAndDB::convertClasses},
        {"ConvertSalesTerms", "convertSalesTerms", &CIndexAndDB::convertSalesTerms},
        {"ConvertShipVias", "convertShipVias", &CIndexAndDB::convertShipVias},
        {"ConvertCustomerTypes", "convertCustomerTypes", &CIndexAndDB::convertCustomerTypes},
        {"ConvertVendorTypes", "convertVendorTypes", &CIndexAndDB::convertVendorTypes},
        {"ConvertMemos", "convertMemos", &CIndexAndDB::convertMemos},
        {"ConvertPayMethods", "convertPayMethods", &CIndexAndDB::convertPayMethods},
        {"ConvertVehicles", "convertVehicles", &CIndexAndDB::convertVehicles},
        {"ConvertMileageRates", "convertMileageRates", &CIndexAndDB::convertMileageRates},
        {"ConvertVehicleTrips", "convertVehicleTrips", &CIndexAndDB::convertVehicleTrips},
        {"ConvertMemorizedTransactions", "convertMemorizedTransactions",
         &CIndexAndDB::convertMemorizedTransactions},
        {"ConvertSalesReps", "convertSalesReps", &CIndexAndDB::convertSalesReps},
        {"ConvertMemorizedReports", "convertMemorizedReports", &CIndexAndDB::convertMemorizedReports},
        {"ConvertVAT", "convertVAT", &CIndexAndDB::convertVAT},
        {"ConvertCustomStyles", "convertCustomStyles", &CIndexAndDB::convertCustomStyles},
        {"ConvertPayItems", "convertPayItems", &CIndexAndDB::convertPayItems},
        {"ConvertTodos", "convertTodos", &CIndexAndDB::convertTodos},
        {"ConvertJobTypes", "convertJobTypes", &CIndexAndDB::convertJobTypes},
        {"ConvertDictionaries", "convertDictionaries", &CIndexAndDB::convertDictionaries},
        {"ConvertItemToPayItemMappings", "convertItemToPayItemMappings",
         &CIndexAndDB::convertItemToPayItemMappings},
        {"ConvertEmployees", "convertEmployees", &CIndexAndDB::convertEmployees},
        {"ConvertCustomFieldsDictionaries", "convertCustomFieldsDictionaries",
         &CIndexAndDB::convertCustomFieldsDictionaries},
        {"ConvertCustomFieldsData", "convertEdListCustFields", &CIndexAndDB::convertEdListCustFields},
        {"ConvertToolbar", "convertToolbar", &CIndexAndDB::convertToolbar},
        {"ConvertTransactionsTargets", "convertTransactionsTargets",
         &CIndexAndDB::convertTransactionsTargets},
        {"ConvertTransactionsMasters", "convertTransactionsMasters",
         &CIndexAndDB::convertTransactionsMasters},
        {"ConvertTransactionsLinks", "convertTransactionsLinks", &CIndexAndDB::convertTransactionsLinks},
        {"ConvertMemorizedTransactionsTargets", "convertMemorizedTransactionsTargets",
         &CIndexAndDB::convertMemorizedTransactionsTargets},
        {"ConvertMemorizedTransactionsMasters", "convertMemorizedTransactionsMasters",
         &CIndexAndDB::convertMemorizedTransactionsMasters},
        {"ConvertVersionHistory", "convertVersionHistory", &CIndexAndDB::convertVersionHistory},
        {"ConvertKeyDict", "convertGIKeyDict", &CIndexAndDB::convertGIKeyDict},
        {"ConvertDesktop", "convertDesktop", &CIndexAndDB::convertDesktop},
        {"Convert1099Categories", "convert1099Categories", &CIndexAndDB::convert1099Categories},
        {"ConvertCashflowSections", "convertCashflowSections", &CIndexAndDB::convertCashflowSections},
        {"ConvertBudgets", "convertBudgets", &CIndexAndDB::convertBudgets},
        {"ConvertTimeTypeAndActivityRecords", "convertTimeType", &CIndexAndDB::convertTimeType},
        {"ConvertAuditTrail", "convertAuditTrail", &CIndexAndDB::convertAuditTrail},
        {"ConvertReconciliations", "convertReconciliations", &CIndexAndDB::convertReconciliations},
        {"ConvertReconStatementDates", "convertReconStatementDates",
         &CIndexAndDB::convertReconStatementDates},
        {"ConvertNextRec", "convertNextRec", &CIndexAndDB::convertNextRec},
    };
    return steps;
}

namespace {

// Gives two strings for each step, key first: the opening entry becomes "ConvertPreferences",
// "convertPreferences". convertElements reads them back by position, so the order within a pair
// must stay as it is.
QStringList sequenceOf(const std::vector<CIndexAndDB::SequenceStep>& steps) {
    QStringList out;
    for (const auto& step : steps)
        out << QString::fromLatin1(step.activityKey) << QString::fromLatin1(step.methodName);
    return out;
}

} // namespace

QStringList CIndexAndDB::createConversionSequence() const {
    return sequenceOf(conversionSteps());
}

QStringList CIndexAndDB::createFrankenZandrelConversionSequence() const {
    // The hybrid layout converts its kinds in the same order.
    return sequenceOf(conversionSteps());
}

void CIndexAndDB::convertElements() {
    // Built once from the same steps the sequences come from, so their names are found here.
    // emplace keeps the first entry for a repeated name; a second step of that name would run the
    // first one's method.
    static const std::map<QString, StepMethod> byName = [] {
        std::map<QString, StepMethod> m;
        for (const auto& step : conversionSteps())
            m.emplace(QString::fromLatin1(step.methodName), step.method);
        return m;
    }();
    const QStringList sequence =
        isFrankenZandrelFile() ? createFrankenZandrelConversionSequence() : createConversionSequence();
    // Pairs start at even places: i = 0 reads strings 0 and 1, i = 2 reads 2 and 3. Testing i + 1
    // keeps a list of odd length from being read past its end, and an empty list runs nothing.
    for (qsizetype i = 0; i + 1 < sequence.size(); i += 2) {
        setActivityMsg(AppServices::localizedString(sequence[i]));
        const auto it = byName.find(sequence[i + 1]);
        // A name without a method has shown its activity text by now and is otherwise passed over.
        if (it != byName.end())
            (this->*(it->second))();
        // Tested before the chunk is saved, so the objects of a step that was cut short are not
        // sent to the store from here.
        if (isCancelled())
            return;
        // Only a large file is saved after each step; a small one stays in the context until its
        // one save. Without a document or context there is nothing to save.
        if (largeFile() && document() != nullptr && document()->managedObjectContext() != nullptr)
            processChunk(*document()->managedObjectContext());
    }
}

} // namespace convert
