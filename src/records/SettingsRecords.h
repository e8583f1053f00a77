#pragma once

// The smaller records of a company file: company settings, form print options, blobs, payroll
// year-to-date and W-2 adjustment data, downloaded bank transactions and statements, reconciliation
// reports, budgets, vehicle trips and mileage rates, time activities, graph settings, memorized-report
// headers and saved windows.

#include "core/base/DateType.h"
#include "core/values/BalDecimal.h"
#include "core/values/BalType.h"
#include "records/BLOB.h"
#include "records/RecordBase.h"
#include "store/StoreValues.h"

#include <QCborMap>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

// An object a record refers to that only its subsystem knows (payee rules, reconciliations ...).
using RecordObjectRef = std::shared_ptr<void>;

class CompanySetting : public DBRecordInfo {
public:
    QString key = EmptyText();
    QString value = EmptyText();
};

class FormCustomization : public DBRecordInfo {
public:
    uint8_t printPDF = 0;
    uint8_t printStatusStamp = 0;
    uint8_t useLargeStatusStamp = 0;
    QString pdfURLString;
};

class DictRecord : public DBRecordInfo {
public:
    int16_t dictValue = 0;
    QString dictString;
};

class FinancialInstitution : public DBRecordInfo {
public:
    QString fiBID = QStringLiteral("0");
    QString fiName = EmptyText();
};

// One binary value of the store.
class RawBLOB : public DBRecordInfo {
public:
    RawBLOB() = default;
    RawBLOB(const RawBLOB&) = delete;
    RawBLOB& operator=(const RawBLOB&) = delete;

    std::optional<BLOB> blobData;
};

// A payroll year-to-date list (header and elements) as a binary value.
class PayItemYTDBLOB : public DBRecordInfo {
public:
    explicit PayItemYTDBLOB(int32_t byteOrder) : blobData(BLOB::blobWithByteOrder(byteOrder)) {}

    int32_t recID = 0;
    BLOB blobData;
};

// The W-2 adjustments of one year as a binary value.
class W2AdjustBLOB : public DBRecordInfo {
public:
    explicit W2AdjustBLOB(int32_t byteOrder) : blobData(BLOB::blobWithByteOrder(byteOrder)) {}

    int32_t year = 0;
    BLOB blobData;
};

// One element of a year-to-date list.
struct PayItemYTD {
    int16_t payItem = 0;
    BalType amount;
    BalType wageBase;
    int16_t unused = 0;
};

// The header in front of a year-to-date list.
struct PayItemYTDHdr {
    uint16_t numElements = 0;
    int16_t recId = 0;
    int16_t empRec = 0;
    uint32_t bits = 0;

    void SetNumElements(uint16_t n) { numElements = n; }
};

// A reference from the payroll preferences to a stored blob.
struct ExtraDataRef {
    int16_t year = 0;
    int16_t recNum = 0;

    bool operator==(const ExtraDataRef&) const = default;
};

// ---- W-2 adjustments ----

struct W2LineAdjust {
    BalType amount;
    char description[31] = {};
    uint8_t filler = 0;
};

struct W2OneBalAdjustFlip {
    int16_t anID = 0;
    uint8_t isBox13Adjust = 0;
    uint8_t isUserAddedToBox13 = 0;
    uint8_t isDirty = 0;
    uint8_t filler = 0;
    BalType databaseAmount;
    BalType newAmount;
    int16_t numLines = 0;
};

struct W2DiskAdjustFlip {
    static constexpr uint32_t kStoredSize = 154;

    uint32_t sizeOfAdjustData = kStoredSize;
    int16_t adjustmentVersion = 0;
    char locality1[11] = {};
    char locality2[11] = {};
    char state2[3] = {};
    char state2ID[21] = {};
    char box14[3][31] = {};
    uint8_t checkBoxes[7] = {};
    int16_t numAdjusts = 0;
};

struct W2DiskAdjust {
    W2DiskAdjust() { flip.sizeOfAdjustData = W2DiskAdjustFlip::kStoredSize + 20 + 38; }

    W2DiskAdjustFlip flip;
    W2OneBalAdjustFlip oneBal;
    W2LineAdjust line;
};

// ---- Online banking ----

class OLBTransaction : public DBRecordInfo {
public:
    int32_t matchStatus = 30; // 10, 20 and 25 count as matched
    uint8_t accepted = 0;
    // The renaming rule and the company account given to the download; null for none.
    store::ObjectId payeeAlias;
    store::ObjectId account;
    QString fiBID = QStringLiteral("0");
    QString fiTID = EmptyText();
    QString fiAccountType = EmptyText();
    QString fiAccountNumber = EmptyText();
    QString transNum = EmptyText();
    QString type = EmptyText();
    QDateTime datePosted;
    QString checkNum = EmptyText();
    QString payee = EmptyText();
    QString originalPayee = EmptyText();
    QString memo = EmptyText();
    int32_t badMatchRecNum = 0;
    BalType amount;
    BalType balance;

    void SetfiAccountNumber(const QString& text) { fiAccountNumber = text; }
    // The number as money (nearest cent); no number gives zero.
    void SetAmount(const std::optional<DecimalNumber>& n);
    void SetBalance(const std::optional<DecimalNumber>& n);
    DecimalNumber GetAmount() const { return amount.asNSDecimalNumber(); }
    DecimalNumber GetBalance() const { return balance.asNSDecimalNumber(); }
};

class OLBStatement : public DBRecordInfo {
public:
    BalType ledgerBalance;
    QString fiBID = QStringLiteral("0");
    QString fiAccountNumber = EmptyText();
    QString accountType = EmptyText();
    QDateTime ledgerDate;
    QString fiFID = EmptyText();
    QString fiName = EmptyText();

    void SetLedgerBalance(const std::optional<double>& number);
    QVariant GetLedgerBalance() const { return ledgerBalance.asNSNumber(); }
};

// ---- Reconciliation reports ----

class ReconRptData : public DBRecordInfo {
public:
    ReconRptData() = default;
    ReconRptData(const ReconRptData&) = delete;
    ReconRptData& operator=(const ReconRptData&) = delete;

    int16_t rptType = 1;
    DateType closeDate;
    uint32_t curRecNum = 0;
    int16_t delCount = 0;
    int16_t superSection = 0;
    int16_t section = 0;
    int16_t subSection = 0;
    int16_t preCloseCreditCnt = 0;
    BalType preCloseCreditBal;
    int16_t preCloseDebitCnt = 0;
    BalType preCloseDebitBal;
    BalType preCloseBal;
    int16_t postCloseCreditCnt = 0;
    BalType postCloseCreditBal;
    int16_t postCloseDebitCnt = 0;
    BalType postCloseDebitBal;
    BalType postCloseBal;
    int16_t superSectionCntr = 0;
    int16_t sectionCntr = 0;
    int16_t subSectionCntr = 0;
    uint8_t summaryPage = 0;
    int16_t superSectionIndStrKey = 0;
    int16_t sectionIndStrKey = 0;
    int16_t introLines = 0;
    int16_t closingLines = 0;
    BalType superSectionTotal;
    BalType sectionTotal;
    uint32_t curTarg = 0;
    uint32_t numTxItems = 0;
    uint32_t firstRecentCredit = 0;
    uint32_t firstRecentDebit = 0;
    RecordObjectRef reconData; // memory only
    RecordObjectRef txList;    // memory only
};

class PListItemAttr : public DBRecordInfo {
public:
    PListItemAttr() = default;
    PListItemAttr(const PListItemAttr&) = delete;
    PListItemAttr& operator=(const PListItemAttr&) = delete;

    int16_t formatRef = 0;
    int16_t indent = 0;
    int16_t style = 0;
    int16_t special = 0;
};

// The credit-card settings a reconciliation of a credit-card account carries.
struct ReconCCData {
    int16_t accnt = 0;
    int16_t ccPmtAccnt = 0;
    int16_t ccPayee = 0;
    char ccMemo[100] = {};
};

// ---- Budgets ----

class SaveBud : public DBRecordInfo {
public:
    int16_t year = 0;
    int16_t account = 0;
    int16_t nameRID = 0;
    int16_t classRID = 0;
};

class BudAmountsType40 : public SaveBud {
public:
    BudAmountsType40() = default;
    BudAmountsType40(const BudAmountsType40& other) : SaveBud(other) { copyMonths(other); }
    BudAmountsType40& operator=(const BudAmountsType40& other) {
        if (this != &other) {
            SaveBud::operator=(other);
            copyMonths(other);
        }
        return *this;
    }

    // Takes the key of the budget; the record number and the amounts stay.
    void Set(const SaveBud* key);

    BalType Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec;
    // The twelve amounts as an array, January first; always this record's own.
    BalType* monthAmounts = &Jan;

private:
    void copyMonths(const BudAmountsType40& other);
};

// ---- Vehicles and time ----

class VehicleTrip : public DBRecordInfo {
public:
    VehicleTrip() = default;
    VehicleTrip(const VehicleTrip&) = default;
    // Copies every field but the record number.
    VehicleTrip& operator=(const VehicleTrip& other);

    int16_t vehicle = 0;
    QDateTime startDate;
    QDateTime endDate;
    BalType odomStart;
    BalType odomEnd;
    BalType totalMiles;
    int32_t billingStatus = 0;
    int16_t customer = 0;
    int16_t item = 0;
    int16_t clas = 0;
    QString notes;
    uint32_t timeStamp = 0;
    QDateTime createDate;
    QDateTime modDate;
};

class MileageRate : public DBRecordInfo {
public:
    MileageRate() = default;
    MileageRate(const MileageRate&) = default;
    // Copies every field but the record number.
    MileageRate& operator=(const MileageRate& other);

    BalType rate;
    QDateTime date;
};

class FTimeActivityFType : public DBRecordInfo {
public:
    int16_t job = 0;
    int16_t employee = 0;
    int16_t item = 0;
    int16_t pItem = 0;
    BalType duration;
    int16_t proj = 0;
    uint32_t wasNoteID = 0; // kept from older files; not stored
    uint32_t bits = 0;
    DateType date;
    QString actNote = EmptyText();
};

// ---- Graphs ----

// A graph's stored date criterion: the macro and calendar type, then the low and high dates (the
// program's own criterion is DateCritType). The enumerations are read
// and written as 32-bit values, so they are held as such.
struct GraphDateCrit {
    int32_t macro = 0;
    int32_t calendarType = 0;
    DateType lowDate;
    DateType highDate;
};

class GraphMem40 : public DBRecordInfo {
public:
    GraphMem40() : m_crit(std::make_unique<GraphDateCrit>()), dateCrit(m_crit.get()) {}
    GraphMem40(const GraphMem40&) = delete;
    GraphMem40& operator=(const GraphMem40&) = delete;

private:
    std::unique_ptr<GraphDateCrit> m_crit; // owns what dateCrit addresses

public:
    int16_t graphMemVersion = 0;
    int16_t whichAnalyzer = 0;
    GraphDateCrit* dateCrit;
    uint32_t graph1Info = 0;
    uint32_t graph2Info = 0;
    int16_t winIndex = 0;
    int16_t wasLastMonitor = 2;
};

// ---- Memorized reports ----

// The header in front of each tagged block of a stored memorized report.
struct MemRptTagHdr {
    static constexpr int16_t kValidTagID = 22340;

    MemRptTagHdr() = default;
    MemRptTagHdr(int16_t aTag, int16_t aSize) : tagID(kValidTagID), tag(aTag), size(aSize) {}

    bool HasValidTagID() const { return tagID == kValidTagID; }
    int16_t GetTotalSize() const { return static_cast<int16_t>(size + 6); }
    static const uint8_t* GetDataPtr(const MemRptTagHdr* at) {
        return reinterpret_cast<const uint8_t*>(at) + 6;
    }
    static uint8_t* GetDataPtr(MemRptTagHdr* at) { return reinterpret_cast<uint8_t*>(at) + 6; }
    static const MemRptTagHdr* GetNextTagHdr(const MemRptTagHdr* at) {
        return reinterpret_cast<const MemRptTagHdr*>(reinterpret_cast<const uint8_t*>(at) + at->size + 6);
    }
    static MemRptTagHdr* GetNextTagHdr(MemRptTagHdr* at) {
        return reinterpret_cast<MemRptTagHdr*>(reinterpret_cast<uint8_t*>(at) + at->size + 6);
    }

    int16_t tagID = 0;
    int16_t tag = 0;
    int16_t size = 0;
};
static_assert(sizeof(MemRptTagHdr) == 6);

class MemRptBufferHeader : public DBRecordInfo {
public:
    int16_t version = 0;
    int16_t size = 0;
    char name[80] = {};
    int16_t reportDefType = 0;
    int16_t listRec = 0;
    uint32_t wasAccountCritModified = 0;
    uint32_t unused3 = 0;
};

// The header of a stored memorized report together with the report's data.
class MemRptDiskHeaderType : public MemRptBufferHeader {
public:
    MemRptDiskHeaderType() = default;
    // The bytes as the data (an empty value of the order for length 0).
    MemRptDiskHeaderType(int32_t length, const void* bytes, int32_t byteOrder);
    // A new zeroed block of the length as the data.
    MemRptDiskHeaderType(int32_t length, int32_t byteOrder);
    MemRptDiskHeaderType(const MemRptDiskHeaderType&) = default;
    MemRptDiskHeaderType& operator=(const MemRptDiskHeaderType&) = default;

    BLOB data;
};

// ---- Saved windows ----

class WinInfoSave {
public:
    uint32_t recNum = 0;
    int16_t memorizedType = 0;
    int16_t winType = 0;
    int16_t sWinNum = 0;
    int16_t winState = 0;
    int16_t command = -1;
    std::optional<BLOB> commandBlob;
    int16_t deskVersion = 8;
    int16_t windowRectLeft = 0;
    int16_t windowRectTop = 0;
    int16_t windowRectRight = 0;
    int16_t windowRectBottom = 0;
    int32_t lData1 = 0;
    int32_t lData2 = 0;
    int32_t additionalDataSize = 0;
    bool tipcardsOn = false;
    int32_t lWinNum = 0;
    int16_t addOnID = 0;
    int16_t dataVersion = 0;
    QRectF windowRect;
    QVariant moID; // the store object the state was read from; not archived

    // The keyed archive of the state.
    QCborMap encodeWithCoder() const;
    // A state with the defaults, then the archived values; tipcardsOn is not read back.
    static WinInfoSave initWithCoder(const QCborMap& archive);

    // The rectangle as "{{x, y}, {w, h}}" and back (an unreadable text gives the zero rectangle).
    static QString StringFromRect(const QRectF& r);
    static QRectF RectFromString(const QString& s);
};
