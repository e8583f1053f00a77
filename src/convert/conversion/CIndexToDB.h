#pragma once

// The converter of an older record file (the older Mac editions and the other-platform edition) into a new
// store of the current model: what it knows of the file's version and kind, the copy an old Mac file is
// upgraded on, the new store, and the run of the record steps under the progress window. The record steps
// fill store objects by the model's old-layout names from the field maps of the records they walk.

#include "convert/conversion/CIndexAndDB.h"
#include "convert/conversion/CIndexDatabase.h"
#include "dict/DataListInfo.h"
#include "store/Object.h"

#include <QStringList>
#include <QVariantMap>

class InactiveItemList;
class UserDiskType;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace convert {

class LegacyDataList;

class CIndexToDB : public CIndexAndDB {
public:
    CIndexToDB(QString source, QString destination);
    ~CIndexToDB() override;
    static std::unique_ptr<TFFileConverter> converterWithCfile(const QString& source,
                                                               const QString& destination);

    // The low 16 bits of the file's version when its header passes the check, else 0. The check shows its
    // own messages.
    static int versionIfCindex(const QString& path, bool silent);
    // The file's classic type code; 0 when it has none.
    static uint32_t fileTypeIfCIndex(const QString& path);
    // Whether a file of the version can be converted; a refused one shows its warning unless quiet.
    static bool UpdatePossible(int version, bool quiet = false);
    static bool isWindowsFile(int version) { return version > 43; }

    QString colloquialVersionName() const override;
    QString colloquialFileName() const override;
    bool isWinFile() const override { return m_isWinFile; }
    bool isTFMac456() const { return m_cfileVersion < 43; }
    bool isFrankenZandrelFile() const override { return m_cfileVersion == 32001; }
    int32_t cfileVersion() const { return m_cfileVersion; }
    uint32_t cfileFileType() const { return m_cfileFileType; }
    // Whether the file carries a store of its own to bring back (a file that went to the other edition).
    virtual bool willRoundTrip() const { return false; }

    void convertContents() override;

    // ---- Preferences and the users of other-platform files
    void convertPreferences() override;
    void convertMacPreferences();
    void convertWinPreferences();
    // A file that went to the other edition as 32001 and came back: its store carries what the records lost.
    bool isFromWindowsAndRoundTripped() const { return isFrankenZandrelFile() && hasCarriedStore(); }

    // ---- Round trips: a file this program wrote for the other edition carries the company store.
    bool hasRoundTripContents();
    // Unpacks, checks and keeps the carried store; false (cancelled when it failed) without a round trip.
    bool prepareRoundTrip();
    QString unpackRoundTripFile();
    bool checkCarriedStore(const QString& path);
    // The tables marked "part1" (true) before the steps, or the others after the save.
    bool transferRoundTrip(bool partOne);
    bool transferRoundTripUsers();
    bool hasCarriedStore() const { return !m_roundTripFile.isEmpty(); }
    // The columns a marked table moves by: its marked ones when it merges (*merge), else all of them.
    static QList<QByteArray> roundTripColumns(const store::EntityDesc& e, bool* merge);
    // Walks the file's user records once: the next user number, and the Admin's password asked for.
    void initUserList(bool unused);
    void userAdded(const UserDiskType& user, uint32_t recNum, bool isAlreadyEncrypted, int hashType);
    // The password the Admin of an other-platform file typed (held in memory only); empty for none.
    const QString& winPassword() const { return m_winPassword; }
    bool winPasswordFailed() const { return m_winPasswordFailed; }

    // ---- Memorized reports
    void convertMemorizedReports() override;
    void convertWinMemorizedReports();
    void convertMacMemorizedReports();
    // The number of the last report body stored (0 before the first).
    uint32_t memorizedReportsWriteRecNum() const { return m_memorizedReportsWriteRecNum; }

    // A whole record as stored; empty when it is not there (*found, when given, says which).
    QByteArray rawRecord(int16_t index, int32_t key, uint32_t recNum, bool* found = nullptr) const;

    // ---- Payroll years: ten {year, key} slots; a key of 0 is an empty slot.
    struct PayrollYearRef {
        int16_t year = 0;
        int16_t key = 0;
    };
    void ConvertPayItemYTD(const std::vector<PayrollYearRef>& years);
    void ConvertW2Adjustments(const std::vector<PayrollYearRef>& years);
    // Hands each record stored under a filled slot's key to `take` (the slot's key, the record number and
    // the record's bytes) until it answers false or the run is cancelled.
    void
    walkPayrollYears(const std::vector<PayrollYearRef>& years,
                     const std::function<bool(int16_t key, uint32_t recNum, const QByteArray& stored)>& take);

    // The stages of the run.
    QString getSourceFile(bool* isTemporary);
    // False (with the error set) when the new store could not be made.
    bool createDestinationFile();
    void beginCindexUsage();
    void endCindexUsage();
    void convertTables();
    void convertElements();
    bool isCancelledAndEndTransaction();
    void connectRelationships();

    // The closing steps of the lists, done once every record is in.
    virtual void convertInactiveItemSettings();
    virtual void convertFormCustomizations();
    void convertPrintRecords();
    void convertPrinterDefaults();

    // ---- The lists
    void convertAccounts() override;
    void convertItems() override;
    void convertNames() override;
    void convertEmployees() override;
    void convertItemToPayItemMappings() override;
    void convertMileageRates() override;
    void convertVehicleTrips() override;
    void convertCustomFieldsDictionaries() override;

    // ---- Transactions
    void convertTransactionsMasters() override;
    void convertMemorizedTransactionsMasters() override;
    void convertTransactionsTargets() override;
    void convertMemorizedTransactionsTargets() override;
    void convertTransactionsLinks() override;
    void convertAuditTrail() override;
    void convertMastersToEntity(const QString& entity, std::unique_ptr<DataListInfo> layout, int index,
                                int32_t searchKey, CallBackType callback);
    void convertTargetsToEntity(const QString& entity, std::unique_ptr<DataListInfo> layout, int index,
                                int32_t startKey, CallBackType callback);
    // ---- Other records
    void convertBudgets() override;
    void convertVersionHistory() override;
    void convertReconciliations() override;
    void convertDictionaries() override;
    void convertCashflowSections() override;
    void convertSalesTaxCodes() override;
    void convertToolbar() override;
    void convertDesktop() override;
    void convert1099Categories() override;
    void convertTimeType() override;
    // Every record of the list key becomes an object of the entity holding its text; always true.
    bool ConvertDictionary(const QString& entity, int32_t key);
    // Record n of index 6 as a BLOB in the file's byte order.
    void CopyTagBufRecordToDatabase(uint32_t recNum);
    // A version-history line's date; the distant past when it has none of the known forms.
    static QDateTime versionHistoryDate(const QString& text);
    // An other-platform line's view in this system's numbering; none above 31.
    static std::optional<int> storeView(int legacyView);
    void convertClasses() override;
    void convertSalesTerms() override;
    void convertShipVias() override;
    void convertCustomerTypes() override;
    void convertVendorTypes() override;
    void convertMemos() override;
    void convertPayMethods() override;
    void convertMemorizedTransactions() override;
    void convertPayItems() override;
    void convertTodos() override;
    void convertJobTypes() override;
    void convertVehicles() override;
    void convertNotePads() override;
    void convertEdListCustFields() override;
    // Marks hidden the objects of the entity that the older file's list keeps inactive.
    void CopyInactiveForTable(const InactiveItemList& inactive, int listId, const QString& entity,
                              quint64& counter, bool useDelCount);
    // The order in which the list with that id shows its entries.
    void CopyEdListDisplayIndexToDatabase(int listId);
    // An older item type in the store's numbering; none beyond the edition's table.
    static std::optional<int> storeItemType(int legacyType, bool winFile);

    // ---- Filling store objects from older records

    // Every record of the key in the index becomes a new object of the entity.
    void convertToEntity(const QString& entity, LegacyDataList& dataList, int index, int32_t searchKey,
                         CallBackType callback);
    // Fills the object (a new one of the entity when none is given) from the maps and answers it.
    store::ObjectPtr dictionaryToEntity(const QString& entity, const QVariantMap& map,
                                        const QVariantMap& overrideDict, uint32_t recNum,
                                        store::ObjectPtr mo = nullptr);
    // The value of one attribute or to-one (its target's record number); invalid for none.
    QVariant valueForProperty(const store::PropertyDesc& property, const QVariantMap& map,
                              const QVariantMap& overrideDict, uint32_t recNum) const;
    // The older field name of an attribute: line3Amount is line[3]Amount, ship_to is ship.to.
    static QString attribToCindexKey(const QString& name);
    store::ObjectPtr newObject(const QString& entity);
    store::ObjectPtr writeBLOB(const QString& entity, uint32_t recNum, const void* bytes, uint32_t length,
                               int byteOrder);
    store::ObjectPtr writeBLOB(const QString& entity, const QString& userName, const void* bytes,
                               uint32_t length, int byteOrder);
    // The taxable flag of a sales-tax code of an other-platform file; false when it cannot be read.
    bool isWinTaxable(uint32_t recNum);
    // One record per key: a second write of the key replaces the value.
    void writeCompanySetting(const QString& key, const QString& value);
    // A large file saves a chunk once `chunking` objects wait in the context: a step's records are most of
    // the file, so they are not held until the step ends. Called between records.
    void saveChunkIfFull();

protected:
    // Deletes the destination of a cancelled run.
    void removeDestination();

private:
    store::Context& context() const;
    // Keeps the verifier of a password taken from a record as a company setting; nothing for no password.
    void writePasswordVerifier(const char* key, const QString& password);
    void mapWinGroup1(int order);
    void mapWinGroup3(int order);
    void mapWinGroup4(int order);
    // Every record of the list key in index 1, unpacked by the layout; false when the walk was stopped.
    bool walkList(std::unique_ptr<DataListInfo> layout, int32_t key,
                  const std::function<void(const QVariantMap& map, uint32_t recNum)>& each);
    // Every record of the key in the index, stored as the layout's disk image (not packed).
    bool walkUnpacked(std::unique_ptr<DataDictInfo> layout, int16_t index, int32_t key, CallBackType callback,
                      const std::function<void(const QVariantMap& map, uint32_t recNum)>& each);
    void convertPlainList(std::unique_ptr<DataListInfo> layout, int32_t key, const char* entity, int listId);
    void analyzeDestination();

    int32_t m_cfileVersion = 0;
    uint32_t m_cfileFileType = 0;
    bool m_isWinFile = false;
    bool m_inTransaction = false;
    QString m_temporaryCopy;
    void removeUnpackedFiles();

    QString m_roundTripFile;
    QStringList m_unpackedFiles;
    QString m_winPassword;
    bool m_winPasswordFailed = false;
    uint32_t m_memorizedReportsWriteRecNum = 0;
    quint32 m_unsavedInserts = 0;
};

// Registers the converter for older record files.
void RegisterCIndexToDB();

} // namespace convert
