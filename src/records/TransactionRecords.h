#pragma once

// A transaction in memory: one header (Master), one record per line (Target), links between lines, and
// the audit trail's copies of headers and lines.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/RecordBase.h"
#include "records/RecordObjects.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The flags of a line packed as the older layout keeps them.
using TBitsType40 = uint32_t;

class Master : public DBRecordInfo {
public:
    // The defaults of a new header; the last editor is the current user.
    Master();
    Master(const Master&) = default;
    Master& operator=(const Master&) = default;

    int32_t transNum = 0;
    int32_t timeStamp = 0;
    int32_t modTime = 0;
    DateType date;
    QString refDoc = EmptyText();
    std::array<QString, 5> addr = EmptyTexts<5>();
    std::array<QString, 5> shipTo = EmptyTexts<5>();
    QString fob = EmptyText();
    QString invTitle = EmptyText();
    int16_t terms = 0;
    int16_t rep = 0;
    int16_t dunningMemo = 0;
    int16_t via = 0;
    int32_t firstTarg = 0;
    DateType shipDate;
    QString other1 = EmptyText();
    int32_t template_ = 0; // "template" in the dictionaries and the store
    int32_t progInvEstModTime = 0;
    QString custPhone = EmptyText();
    QString custFax = EmptyText();
    QString custAltPhone = EmptyText();
    QString custContact = EmptyText();
    QString custAltContact = EmptyText();
    QString custEmail = EmptyText();
    QString custCcEmail = EmptyText();
    QString sourceDoc = EmptyText();
    QString oneTimeMsg = EmptyText();
    std::array<QString, 15> custFieldData = EmptyTexts<15>();
    QString fiTID = EmptyText();
    QString fiAccountType = EmptyText();
    QString fiAccountNumber = EmptyText();
    QString fiBID = QStringLiteral("0");
    QString fiTID2 = EmptyText();
    QString fiAccountType2 = EmptyText();
    QString fiAccountNumber2 = EmptyText();
    QString fiBID2 = QStringLiteral("0");
    uint16_t numItemTargets = 0;
    DateType payPeriodEnd;
    DateType payPeriodBegin;
    BalType sickAccrued;
    BalType vacAccrued;
    bool noIncDoc = false;
    bool nameIsTaxable = false;
    bool isOldTaxTrans = false;
    bool condensed = false;
    bool isRefund = false;
    bool toPrint = false;
    bool toEmail = false;
    bool isActive = true;
    bool doNotMatch = false;
    bool doNotMatch2 = false;
    TFUserRef lastEditByMO;
    // Memory only.
    QString custFieldData15 = EmptyText();
    bool alreadyIniCal = false;
    bool alreadyIniCalChecked = false;

    void clearTransientData();
    // The bill-to and ship-to lines that have a value, one per line.
    QString GetAddressString() const;
    QString GetShipToAddressString() const;
    // True when the header differs from `other` in a stored field (the record number and the memory-only
    // calendar cache do not count).
    bool IsDirtyComparedTo(const Master& other) const;

    void SetfiTID(const QString& text) { fiTID = text; }
    void SetfiBID(const QString& text) { fiBID = text; }
    void SetfiAccountNumber(const QString& text) { fiAccountNumber = text; }
    void SetfiAccountType(const QString& text) { fiAccountType = text; }
    void SetfiTID2(const QString& text) { fiTID2 = text; }
    void SetfiBID2(const QString& text) { fiBID2 = text; }
    void SetfiAccountNumber2(const QString& text) { fiAccountNumber2 = text; }
    void SetfiAccountType2(const QString& text) { fiAccountType2 = text; }
};

// A time activity or trip billed by a sales line: its record number and its date.
struct BilledLink {
    int32_t recNum = 0;
    DateType date;
    bool operator==(const BilledLink&) const = default;
};

// The fields of a line; Target adds the copy rules.
struct TargetFields {
    DateType date;
    DateType dueDate;
    BalType unitPrice = DollarType();
    BalType amount = DollarType();
    BalType quantity = QuantityType();
    BalType openBalance;
    BalType openQty;
    BalType vatAmount;
    BalType markup;
    BalType nomTotal;
    BalType yearToDate;
    BalType wageBase;
    BalType cogsAmount = DollarType();
    int32_t documentNum = 0;
    QString document = EmptyText();
    QString memo = EmptyText();
    QString uom = EmptyText();
    QString other2 = EmptyText();
    QString other3 = EmptyText();
    std::array<QString, 5> custFieldData = EmptyTexts<5>();
    int16_t accnt = 0;
    int32_t master = 0;
    int16_t clas = 0;
    int16_t name = 0;
    int16_t item = 0;
    int16_t payMeth = 0;
    int32_t thisTarg = 0;
    int32_t nextTarg = 0;
    int16_t siblingAccnt = 0;
    int16_t siblingName = 0;
    int16_t view = 0;
    int16_t vatCode = 0;
    DateType latestLinkDate;
    DateType serviceDate;
    DateType billedDate;
    DateType thruDate;
    QDateTime reconcileDate = DistantPast();
    int16_t payItem = 0;
    int16_t costState = 0; // memory only: a working state the sales lines set (2 and 3 read here)
    uint8_t vTargKind = 0; // memory only: 0 a real line; 1-3 virtual lines of transaction lists
    int16_t isReimb = 0;   // 2 bits
    uint8_t cleared = 0;   // 2 bits
    bool isAppliedDiscount = false;
    bool manualVat = false;
    bool isEstimate = false;
    bool isVatPurchase = false;
    bool isBeginBal = false;
    bool hasPayItem = false;
    bool isFinChrg = false;
    bool isItemRcpt = false;
    bool received = false;
    bool isValAdj = false;
    bool isReceipt = false;
    bool isPurchOrd = false;
    bool isSale = false;
    bool isVat = false;
    bool transIsArOrAp = false;
    bool isPurchase = false;
    bool isTaxable = false;
    bool noPost = false;
    bool toPrint = false;
    bool isDeposited = false;
    bool isDiscount = false;
    bool isTransTax = false;
    bool isSplit = false;
    bool isSource = false; // the source line (line 0) of the transaction
    bool paid = false;
    bool usesBilledDate = false;
    bool overridden = false;
    bool liabCarryover = false;
    bool majorPayItem = false;
    bool unrecordedLiab = false;
    bool minorPayItem = false;
    bool manuallyClosed = false;
    bool dontPrintTarg = false;
    bool toEmail = false;
    bool isActive = true;
    bool isLCB = false;
    bool isCCFee = false;
    bool itemFromEst = false; // made from an estimate line
    TFUserRef lastEditByMO;
    // Memory only: the transaction engine's working state.
    BalType workBal1;
    BalType workBal2;
    BalType workBal3;
    QString workText = EmptyText();
    std::shared_ptr<void> workObject;
    DateType workDate;
    int16_t workShort = 0;
    int32_t linkTarg = 0;   // the line this one was made from and is linked to on recording
    int32_t linkMaster = 0; // header of linkTarg
    int16_t linkType = 0;
    uint8_t workFlag1 = 0;
    uint8_t workFlag2 = 0;
    uint8_t workFlag3 = 0;
    std::shared_ptr<void> workObject2;
    int16_t workCount = 0;
    bool addToiCal = false; // memory only: the source line keeps a calendar reminder of the transaction

    // Memory only: a sales receipt's card is charged when it is saved.
    bool processCCOnSave = false;
    // Memory only: the time activities and trips this sales line bills, marked billed when the sales
    // transaction is saved.
    std::vector<BilledLink> billedTimeLinks;
    std::vector<BilledLink> billedMileageLinks;
};

class Target : public DBRecordInfo, public TargetFields {
public:
    // The defaults of a new line; the last editor is the current user.
    Target();
    // Copies every field; an absent text becomes "" and workCount starts again at 0.
    Target(const Target& other);
    // As the copy, but workCount keeps its value.
    Target& operator=(const Target& other);

    void clearTransientData();
    TBitsType40 GetBits1() const;
    void SetBits1(TBitsType40 bits);
    // Takes every flag of the packed word, toEmail and isActive from `other`; isReimb and cleared as they
    // are.
    void CopyBit1Bools(const Target& other);

    // True when the line differs from `other` in a stored field. On a source line the quantity and the
    // rate do not count.
    bool IsDirtyComparedTo(const Target& other) const;
    // Not dirty, and the same working state (link to make, working amounts, texts and values).
    bool operator==(const Target& other) const;
    bool operator!=(const Target& other) const { return !(*this == other); }

private:
    void fillAbsentTexts();
};

// Link types the transaction engine treats as internal, and those of them that are credit-line links.
constexpr bool IsInternalLinkType(int16_t type) {
    return type == 11 || type == 12 || type == 13 || type == 14 || type == 17;
}
constexpr bool IsCreditLineLinkType(int16_t type) {
    return type == 12 || type == 13 || type == 14 || type == 17;
}

// A link between two lines: a payment and the invoice it pays, a deposit and the payment it deposits.
// Transactions hold links by shared pointer; copy() makes an independent one.
class Link {
public:
    static std::shared_ptr<Link> link() { return std::make_shared<Link>(); }
    std::shared_ptr<Link> copy() const;

    uint32_t tOne = 0;
    uint32_t tTwo = 0;
    uint32_t mOne = 0;
    uint32_t mTwo = 0;
    TFBalTypeRef amount = RecordAmounts::defaultAmount();
    QDateTime date; // null: none
    uint32_t sibling = 0;
    int16_t type = 0;
    bool secondary = false;
    bool direct = false;
    bool tOneIsSource = false;
    bool billCredPrinted = false;
    int32_t recNum = 0;
    bool isDirty = false;
    bool deleted = false;

    // Every property of `other` (the amount object shared).
    void copyFrom(const Link& other);
    // The same link: every property but the record number equal, amounts and dates by value.
    bool same(const Link& other) const;
    void clearTransientData();

    double amountAsNumber() const;
    // The amount seen from the line that is not the source: as it is when that line's stored amount is
    // below 0, negated otherwise (also when the line cannot be read).
    double amountWithTargetSign() const;
    bool isInternalLink() const { return IsInternalLinkType(type); }
    bool isCreditLineLink() const { return IsCreditLineLinkType(type); }
    QString description() const;

    uint32_t getTOne() const { return tOne; }
    void setTOne(uint32_t v) { tOne = v; }
    uint32_t getTTwo() const { return tTwo; }
    void setTTwo(uint32_t v) { tTwo = v; }
    uint32_t getMOne() const { return mOne; }
    void setMOne(uint32_t v) { mOne = v; }
    uint32_t getMTwo() const { return mTwo; }
    void setMTwo(uint32_t v) { mTwo = v; }
    const TFBalTypeRef& getAmount() const { return amount; }
    void setAmount(TFBalTypeRef v) { amount = std::move(v); }
    const QDateTime& getDate() const { return date; }
    void setDate(const QDateTime& v) { date = v; }
};

// Audit copy of a header: texts and list references are keys of the audit dictionary.
class AuditMaster : public DBRecordInfo {
public:
    int32_t transNum = 0;
    int32_t modTime = 0;
    DateType date;
    int32_t refDoc = 0;
    std::array<int32_t, 5> addr{};
    std::array<int32_t, 5> shipTo{};
    int32_t fob = 0;
    int32_t invTitle = 0;
    int32_t terms = 0;
    int32_t rep = 0;
    int32_t dunningMemo = 0;
    int32_t via = 0;
    int32_t firstTarg = 0;
    int16_t numTargets = 0;
    DateType shipDate;
    int32_t sourceDoc = 0;
    int32_t deleteTime = 0;
    std::array<int32_t, 15> custFieldData{}; // the store keeps the first five
    int32_t key = 0;
    int32_t userName = 0;
    int32_t deletedBy = 0;
};

// Audit copy of a line.
class AuditTarget : public DBRecordInfo {
public:
    struct MasterKey {
        int32_t key = 0;
        int16_t value = 0;
    };

    int32_t accnt = 0;
    MasterKey master;
    int32_t clas = 0;
    int32_t document = 0;
    int32_t name = 0;
    BalType amount;
    BalType quantity = QuantityType();
    BalType unitPrice;
    int32_t item = 0;
    int32_t payMeth = 0;
    int32_t memo = 0;
    DateType dueDate;
    DateType billedDate;
    TBitsType40 bits = 0;
    BalType openBalance;
    BalType openQty = QuantityType();
    int32_t siblingAccnt = 0;
    int32_t siblingName = 0;
    int16_t view = 0;
    BalType vatAmount;
    int32_t vatCode = 0;
    BalType cogsAmount;
    int32_t bits2 = 0;
    std::array<int32_t, 5> custFieldData{};
    int32_t userName = 0; // key of the last editor's user identifier
};
