/*
 * Gives every step an empty body, so a derived converter overrides just the kinds it can move and
 * the shared run passes through the others without effect. What the steps need in common is kept
 * here as plain state. The file handle and the store connection are borrowed pointers: they are
 * set from outside, never freed here, and null until set.
 */
#pragma once

// The base of the two converters between an older record file and the store: the open record file, the
// store connection, the record being converted and the one order in which the kinds of records move.

#include "convert/conversion/FileConverter.h"
#include "convert/legacy/LegacyLibrary.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

namespace convert {

class CIndexAndDB : public TFFileConverter {
public:
    using StepMethod = void (CIndexAndDB::*)();
    // One entry of the order. The strings are held as bare pointers, so they have to outlive the
    // list, as string literals do. Calling method on a converter reaches the derived override,
    // although the pointer is taken from this class.
    struct SequenceStep {
        const char* activityKey;
        const char* methodName;
        StepMethod method;
    };

    CIndexAndDB(QString source, QString destination);

    // Does nothing, so a derived converter has to open its files and call convertElements from its
    // own override.
    void convertContents() override {}
    // Picks which of the two sequences convertElements asks for.
    virtual bool isFrankenZandrelFile() const { return false; }

    // Alternating activity keys and step method names.
    QStringList createConversionSequence() const;
    QStringList createFrankenZandrelConversionSequence() const;
    // Runs the sequence; stops after the step during which the converter was cancelled.
    void convertElements();

    // The steps, in their order; each does nothing here.
    virtual void convertPreferences() {}
    virtual void convertSalesTaxCodes() {}
    virtual void convertAccounts() {}
    virtual void convertNotePads() {}
    virtual void convertNames() {}
    virtual void convertItems() {}
    virtual void convertClasses() {}
    virtual void convertSalesTerms() {}
    virtual void convertShipVias() {}
    virtual void convertCustomerTypes() {}
    virtual void convertVendorTypes() {}
    virtual void convertMemos() {}
    virtual void convertPayMethods() {}
    virtual void convertVehicles() {}
    virtual void convertMileageRates() {}
    virtual void convertVehicleTrips() {}
    virtual void convertMemorizedTransactions() {}
    virtual void convertSalesReps() {}
    virtual void convertMemorizedReports() {}
    virtual void convertVAT() {}
    virtual void convertCustomStyles() {}
    virtual void convertPayItems() {}
    virtual void convertTodos() {}
    virtual void convertJobTypes() {}
    virtual void convertDictionaries() {}
    virtual void convertItemToPayItemMappings() {}
    virtual void convertEmployees() {}
    virtual void convertCustomFieldsDictionaries() {}
    virtual void convertEdListCustFields() {}
    virtual void convertToolbar() {}
    virtual void convertTransactionsTargets() {}
    virtual void convertTransactionsMasters() {}
    virtual void convertTransactionsLinks() {}
    virtual void convertMemorizedTransactionsTargets() {}
    virtual void convertMemorizedTransactionsMasters() {}
    virtual void convertVersionHistory() {}
    virtual void convertGIKeyDict() {}
    virtual void convertDesktop() {}
    virtual void convert1099Categories() {}
    virtual void convertCashflowSections() {}
    virtual void convertBudgets() {}
    virtual void convertTimeType() {}
    virtual void convertAuditTrail() {}
    virtual void convertReconciliations() {}
    virtual void convertReconStatementDates() {}
    virtual void convertNextRec() {}

    CFILE* cfile() const { return m_cfile; }
    // Takes no ownership: the caller closes and frees the file, and has to set null before freeing
    // it, as steps read through this pointer.
    void setCfile(CFILE* file) { m_cfile = file; }
    store::TFCoreDataAccess* connection() const { return m_connection; }
    void setConnection(store::TFCoreDataAccess* connection) { m_connection = connection; }
    // Handed out by reference so that a converter can size and release it. Resizing can move the
    // bytes, so it must not happen while an open record file works in them.
    std::vector<uint8_t>& sourceBuffer() { return m_sourceBuffer; }
    uint32_t refCon() const { return m_refCon; }
    void setRefCon(uint32_t refCon) { m_refCon = refCon; }
    int32_t currentKey() const { return m_currentKey; }
    void setCurrentKey(int32_t key) { m_currentKey = key; }

    static const std::vector<SequenceStep>& conversionSteps();

private:
    CFILE* m_cfile = nullptr;
    store::TFCoreDataAccess* m_connection = nullptr;
    std::vector<uint8_t> m_sourceBuffer;
    uint32_t m_refCon = 0;
    int32_t m_currentKey = 0;
};

} // namespace convert
