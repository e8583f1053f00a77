#pragma once

// The converter of a company store into a record file of the other-platform edition (data version 469):
// the record steps write every kind of record in that edition's layouts, and the store file itself travels
// inside the file in records of key 350, so that the company comes back whole when the file returns.
// ExportCompanyToOtherEdition runs it in a private folder and puts the result in place only on success.

#include "convert/conversion/CIndexAndDB.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/values/BalType.h"
#include "dict/DataListInfo.h"
#include "dict/OtherEditionRecords.h"
#include "store/Object.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace store {
class Context;
class Store;
class TFCoreDataAccessHelper;
} // namespace store

namespace convert {

inline constexpr int32_t kExportDataVersion = 469;
inline constexpr int32_t kStorePackKey = 350;
inline constexpr int kStorePackChunk = 30000;
// What the file being written keeps in memory at most: bytes of its data, and index entries.
inline constexpr size_t kSinkDataInMemory = size_t(2) << 20;
inline constexpr size_t kSinkEntriesInMemory = 25000;

// What the export knows of one list: its id, the counts of record numbers whose entries are gone, and the
// order in which the list shows its entries (16-bit entries).
struct EdListMetaData {
    int listType = 0;
    std::map<int32_t, int> delCounts;
    QByteArray displayIndex;
};
using EdListMetaDataMap = QHash<QString, EdListMetaData>;

class DBToCIndex : public CIndexAndDB {
public:
    DBToCIndex(QString storePath, QString legacyPath, EdListMetaDataMap metaData);
    ~DBToCIndex() override;

    // The list metadata of a company store: ids, the delete counts kept with the company, display orders.
    static EdListMetaDataMap gatherEdListMetaData(store::Context& context);

    // Creates the legacy file and opens it for writing; false when it cannot be made or opened.
    bool prepareSink();
    void doneWithSink();
    bool hasSink() const { return m_sinkOpen; }
    // Opens the store read-only; false when it cannot be opened.
    bool openSource();

    void convertContents() override;
    void convertElements();
    void packupMacFile();
    void close() override;

    const QString& rtPass() const { return m_rtPass; }
    void setRtPass(const QString& password) { m_rtPass = password; }
    bool isAccntsCopy() const { return m_isAccntsCopy; }
    void setIsAccntsCopy(bool on) { m_isAccntsCopy = on; }
    bool skipRecord() const { return m_skipRecord; }
    void setSkipRecord(bool on) { m_skipRecord = on; }
    const QString& creatingTable() const { return m_creatingTable; }
    void setCreatingTable(const QString& entity) { m_creatingTable = entity; }
    const store::ObjectPtr& curMO() const { return m_curMO; }
    void setCurMO(store::ObjectPtr mo) { m_curMO = std::move(mo); }
    const EdListMetaDataMap& edListMetaData() const { return m_metaData; }
    int invType() const { return m_invType; }
    void setInvType(int style) { m_invType = style; }
    const QSet<int32_t>& itemFilter() const { return m_itemFilter; }
    const QSet<int32_t>& accntFilter() const { return m_accntFilter; }
    store::Context& context() const { return *m_context; }

    // Every stored object of the entity, a page at a time (the context lets go of each page before the
    // next); stops when `each` answers false. The objects may not be kept past the call.
    void forEachObject(const QString& entity, const std::function<bool(const store::ObjectPtr&)>& each);

    // The record number of a to-one's target (0: none or no number).
    int32_t targetRecNum(const store::Object& mo, int prop);
    // An integer attribute of a to-one's target (a target's none is 0; a text is 1 when it holds
    // something); none when there is no target.
    // Inside a walk the targets of the whole page are read at the first look-up.
    std::optional<qint64> targetValue(const store::Object& mo, int prop, const QString& attribute);
    // The view of a header's first line; none when it has none.
    std::optional<int> firstLineView(const store::Object& header);
    // How many target values the walk holds: never more than its page's.
    qsizetype heldTargetValues() const;
    // Per item record number: the date and number of its latest line, and its history entries by date in
    // the file's form, one after the other.
    const QHash<int32_t, QPair<QDateTime, int32_t>>& itemLastUse() const { return m_itemLastUse; }
    const QHash<int32_t, QByteArray>& itemHistories() const { return m_itemHistories; }
    // A line made from an estimate: the estimate line's quantity and amount, and what the invoices before
    // this one billed of it.
    struct EstimateFigures {
        BalType quantity, amount, priorQuantity, priorAmount;
    };
    EstimateFigures linkedEstimateFigures(const store::Object& line);
    // Per employee name's record number: the employee's payroll values by attribute name.
    const QHash<int32_t, QVariantMap>& employees() const { return m_employees; }
    // The translated body of each memorized report that goes out, by its record number.
    const QHash<int32_t, QByteArray>& memRptBodies() const { return m_memRptBodies; }
    // The memorized reports the other edition cannot take, each as its name and why.
    const QStringList& leftOutMemRpts() const { return m_leftOutMemRpts; }

    // ---- The steps
    void convertPreferences() override;
    void convertSalesTaxCodes() override;
    void convertAccounts() override;
    void convertNotePads() override;
    void convertNames() override;
    void convertItems() override;
    void convertClasses() override;
    void convertSalesTerms() override;
    void convertShipVias() override;
    void convertCustomerTypes() override;
    void convertVendorTypes() override;
    void convertMemos() override;
    void convertPayMethods() override;
    void convertVehicles() override;
    void convertMileageRates() override;
    void convertVehicleTrips() override;
    void convertMemorizedTransactions() override;
    void convertMemorizedReports() override;
    void convertSalesReps() override;
    void convertPayItems() override;
    void convertTodos() override;
    void convertJobTypes() override;
    void convertDictionaries() override;
    void convertCustomStyles() override;
    void convertCustomFieldsDictionaries() override;
    void convertEdListCustFields() override;
    void convertItemToPayItemMappings() override;
    void convertTransactionsTargets() override;
    void convertTransactionsMasters() override;
    void convertTransactionsLinks() override;
    void convertMemorizedTransactionsTargets() override;
    void convertMemorizedTransactionsMasters() override;
    void convertVersionHistory() override;
    void convertGIKeyDict() override;
    void convert1099Categories() override;
    void convertCashflowSections() override;
    void convertTimeType() override;
    void convertAuditTrail() override;
    void convertNextRec() override;

    // The W-2 adjustments and the payroll year-to-date lists; false when the export ends.
    bool convertW2AndYearToDate();

    // A failed write of the step ends the export with the text.
    void writeFailed(const char* what, const char* srcFile, int srcLine);

    // The store's next record number and next record id as the company left them.
    uint32_t peekNextRecNum() const;
    int16_t peekNewRecordID() const;

private:
    void fillFilters();
    void loadItemUse();
    void loadItemHistories();
    using TargetValues = QHash<qint64, std::optional<qint64>>;
    void readTargetValues(const store::Object& mo, int prop, const store::EntityDesc& target,
                          const QString& attribute, TargetValues& into);
    // One list step: its records and then its display order.
    template <class Record>
    void listStep(const char* entity, int32_t key, std::unique_ptr<DataListInfo> layout, int listId,
                  void (*remap)(DBToCIndex&, const store::Object&, QVariantMap&));

    QString m_rtPass;
    bool m_isAccntsCopy = false;
    bool m_skipRecord = false;
    bool m_sinkOpen = false;
    std::pair<size_t, size_t> m_handleLimits{0, 0};
    int m_invType = 0;
    QString m_creatingTable;
    store::ObjectPtr m_curMO;
    EdListMetaDataMap m_metaData;
    QSet<int32_t> m_itemFilter;
    QSet<int32_t> m_accntFilter;
    std::shared_ptr<store::Store> m_store;
    std::unique_ptr<store::Context> m_context;
    // The page a walk is on, and what was read of its targets, by (target entity, attribute): only a
    // page's worth is held, whatever the size of the company.
    const std::vector<store::ObjectPtr>* m_page = nullptr;
    QHash<QPair<int, QString>, TargetValues> m_pageTargets;
    QHash<int32_t, QPair<QDateTime, int32_t>> m_itemLastUse;
    QHash<int32_t, QByteArray> m_itemHistories;
    QHash<int32_t, QVariantMap> m_employees;
    std::unique_ptr<store::TFCoreDataAccessHelper> m_estimateReader;
    QHash<int32_t, QByteArray> m_memRptBodies;
    QStringList m_leftOutMemRpts;
    int32_t m_newRecNumAttributeDef = 0;
};

// The user record that opens an exported file (Admin and the round-trip password's digest), before its
// scrambler; the scrambler is set up for the creation time. cipherReady: whether it could be.
QByteArray ExportUserRecord(const QString& rtPass, uint32_t createTime, int byteOrder, bool* cipherReady);

// A stored year-to-date list in the other edition's form: its count cut to the entries the bytes hold;
// none when the bytes are shorter than a header.
std::optional<OtherPayItemYTD> ExportYTDList(const QByteArray& bytes, int blobOrder);
// A stored W-2 adjustment as the other edition's record (its 32-bit size, then the adjustment); none when
// the size it states does not lie within the bytes.
std::optional<QByteArray> ExportW2Adjustment(const QByteArray& bytes, int blobOrder, int fileOrder);

// Writes the finished legacy file as the other edition's backup archive (the backup area fills it in).
using TFWinBackupWriter = std::function<bool(const QString& legacyFile, const QString& archive)>;
TFWinBackupWriter& tfWinBackupWriter();

struct ExportRequest {
    QString storePath;  // the closed company file
    QString chosenPath; // where the user wants the file
    QString rtPass;
    bool accountantsCopy = false;
    EdListMetaDataMap metaData;
    // Tests: runs on the converter before its steps (to cancel or fail it).
    std::function<void(DBToCIndex&)> prepare;
};

struct ExportOutcome {
    bool ok = false;
    bool cancelled = false;
    bool archive = false; // the chosen name ends in "tfb"
    QString reason;       // the first error, when there was one
    QStringList leftOut;  // the memorized reports left out of a written file, each as its name and why
};

// The whole export of a closed company file: the legacy file (and the archive, for a chosen name ending in
// "tfb") is written in a private folder beside the chosen place and renamed into place only when every
// step succeeded; on failure or cancel nothing is left and a file already at the chosen place is unchanged.
ExportOutcome ExportCompanyToOtherEdition(const ExportRequest& request);

} // namespace convert
