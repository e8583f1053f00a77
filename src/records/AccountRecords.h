#pragma once

// Entries of the chart of accounts, of the names list (customers, jobs, vendors, employees, other names)
// and of the item list.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/RGBColor.h"
#include "records/RecordBase.h"
#include "records/RecordObjects.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

class Accnt : public EdListKind<Accnt, ListShape::Tree> {
public:
    QString number = EmptyText();
    QString name = EmptyText();
    TFBalTypeRef endingBal; // none by default
    RGBColor color;         // register colour, black by default
    int16_t reimbAccnt = 0;
    int16_t parent = 0;
    int16_t delCount = 0;
    int16_t usualVatCode = 0;
    QDateTime firstOpenDate; // null: none
    QString bankNum = EmptyText();
    QString desc = EmptyText();
    QString lastHandDoc = EmptyText();
    QString lastPrintDoc = EmptyText();
    int16_t serviceChargeAccnt = 0;
    QDateTime serviceChargeDate;
    int16_t interestAccnt = 0;
    QDateTime interestDate;
    QDateTime lastStmtDate;
    int16_t ccPmtAccnt = 0;
    int16_t ccPayee = 0;
    uint32_t timeStamp = 0;       // memory only
    QString ccMemo = EmptyText(); // memory only
    int16_t taxLineID = 0;
    int32_t fiDownloadMethod = 0;
    QString fiAccountNumber = EmptyText();
    QString fiRoutingNumber = EmptyText();
    QString fiAccountType = EmptyText();
    int32_t fiSettingsRecNum = 0;
    int16_t type = 0;
    uint8_t special = 0;
    uint8_t subLevel = 0;
    bool isReimb = false;
    bool isPayrollAccount = false;
    bool isOneLine = false;
    bool deleted = false;
    // Memory only, for the record's dictionary conversion; neither copied nor compared.
    NotCopied<int16_t> wasFirstUnclearedDate;
    NotCopied<int16_t> wasFirstToPrintDate;
    QString fiBID = QStringLiteral("0");
    NotCopied<uint8_t> inUseMark; // scratch mark of the account list's in-use check

    QColor GetColor() const { return tfColorWithRGBColor(color); }
    void SetColor(const QColor& c) { color = RGBColorOf(c); }
    // The stored online-banking account type, or "CREDITCARD" when there is none or it is "CREDIT".
    QString GetfiAccountType() const;

    void SetNumber(const QString& text) { number = text; }
    void SetName(const QString& text) { name = text; }
    void SetfiRoutingNumber(const QString& text) { fiRoutingNumber = text; }
    void SetfiAccountType(const QString& text) { fiAccountType = text; }
    void SetfiAccountNumber(const QString& text) { fiAccountNumber = text; }
    void SetfiBID(const QString& text) { fiBID = text; }

    bool operator==(const Accnt& o) const;
    bool operator!=(const Accnt& o) const { return !(*this == o); }
};

class Name : public EdListAccessors<Name, ListShape::Tree> {
public:
    explicit Name(int16_t nameType = 0) : type(nameType) {}

    QString name = EmptyText();
    QString first = EmptyText();
    QString mi = EmptyText();
    QString last = EmptyText();
    std::array<QString, 5> addr = EmptyTexts<5>();
    std::array<QString, 5> shipTo = EmptyTexts<5>();
    QString tel1 = EmptyText();
    QString tel2 = EmptyText();
    QString initials = EmptyText();
    QString faxNum = EmptyText();
    QString contact1 = EmptyText();
    QString contact2 = EmptyText();
    QString taxID = EmptyText();
    QString resaleNum = EmptyText();
    QString nameOnCheck = EmptyText();
    QString noteOrAccNum = EmptyText();
    int16_t nameType = 0;
    int16_t rep = 0;
    TFBalTypeRef creditLimit = RecordAmounts::emptyDollar();
    int16_t taxItem = 0;
    int16_t terms = 0;
    TFBalTypeRef endingBal = RecordAmounts::zeroDollar();
    int16_t parent = 0; // the customer of a job
    QString jobDescription = EmptyText();
    int16_t jobType = 0;
    int16_t jobStatus = 0;
    DateType jobStart;
    DateType jobProjectedEnd;
    DateType jobEnd;
    TFBalTypeRef estimateTotal = RecordAmounts::emptyDollar();
    uint32_t estimateRecNum = 0;
    QString salutation = EmptyText();
    QString companyName = EmptyText();
    std::array<QString, 15> customField = EmptyTexts<15>();
    bool is1099Vendor = false;
    bool deleted = false;
    uint8_t subLevel = 0;
    bool taxable = false;
    int16_t type = 0;
    BalType extraBal; // memory only
    DateType firstOpenDate;
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    QString email = EmptyText();
    QString emailUUID = EmptyText();
    QString ccEmail = EmptyText();
    QString ccEmailUUID = EmptyText();
    // Structured addresses: element 0 bill-to, element 1 ship-to.
    std::array<QString, 2> street1 = EmptyTexts<2>();
    std::array<QString, 2> street2 = EmptyTexts<2>();
    std::array<QString, 2> street3 = EmptyTexts<2>();
    std::array<QString, 2> street4 = EmptyTexts<2>();
    std::array<QString, 2> city = EmptyTexts<2>();
    std::array<QString, 2> region = EmptyTexts<2>();
    std::array<QString, 2> postalCode = EmptyTexts<2>();
    std::array<QString, 2> country = EmptyTexts<2>();
    std::array<QString, 2> addressUUID = EmptyTexts<2>();
    QString nameUUID = EmptyText();
    QString mainPhoneUUID = EmptyText();
    QString groupUUID = EmptyText();
    QString note = EmptyText();
    QString shipToNote = EmptyText();
    QString notes = EmptyText(); // memory only
    bool shouldSync = false;
    // Memory only: the older address form.
    QString cityOLD = EmptyText();
    QString stateOLD = EmptyText();
    QString zipOLD = EmptyText();

    // Prepares a new job from its customer (job fields only when the parent is itself a job).
    void PrefillFromParent(const Name& parent);
    void ClearJobInfo();

    void SetName(const QString& text) { name = text; }
    void SetJobDescription(const QString& text) { jobDescription = text; }
    void SetResaleNumber(const QString& text) { resaleNum = text; }

    // Names have no equality of their own: this compares the fields that are written to the store.
    bool IsDirtyComparedTo(const EdListItemHdrType* other) const override;
};

// Today's date when a record is copied; an assignment keeps the target's own.
struct TodayOnCopy {
    DateType value;

    TodayOnCopy() = default;
    TodayOnCopy(const TodayOnCopy&) : value(GetSystemDate()) {}
    TodayOnCopy& operator=(const TodayOnCopy&) { return *this; }
    TodayOnCopy& operator=(DateType d) {
        value = d;
        return *this;
    }
    operator DateType() const { return value; }
};

class Item : public EdListKind<Item, ListShape::Tree> {
public:
    Item();

    QString name = EmptyText();
    QString desc = EmptyText();
    TFBalTypeRef salesPrice = RecordAmounts::zeroDollar();
    int16_t postAccnt = 0;
    int16_t parent = 0;
    QString purchaseDesc = EmptyText();
    TFBalTypeRef unitCost = RecordAmounts::zeroDollar();
    int16_t invAccnt = 0;
    int16_t cogsAccnt = 0;
    BalType qtyOnOrder;
    BalType qtyOnHand;
    BalType valOnHand;
    BalType avgCost;
    int16_t prefVendor = 0;
    BalType reorderPoint = QuantityType();
    TodayOnCopy latestTargDate;        // the newest line that uses the item
    NotCopied<uint32_t> latestTargNum; // record number of that line
    int16_t taxAgency = 0;
    QString taxDistrict = EmptyText();
    int16_t usualVatCode = 0;
    int16_t usualPurchVatCode = 0;
    int16_t paymentMethod = 0;
    std::array<QString, 5> custFieldData = EmptyTexts<5>();
    int16_t subCount = 0;
    std::array<int16_t, 20> subItems{};
    std::array<BalType, 20> groupQty;
    int16_t depositType = 0;
    bool deleted = false;
    bool isPassedThru = false;
    bool isGroup = false;
    int16_t special = 0;
    uint8_t subLevel = 0;
    bool printSubs = false;
    bool taxable = false;
    int16_t type = 0;
    int16_t itemWord = 0; // memory only
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    // For the record's dictionary conversion only.
    NotCopied<int16_t> dummy;
    NotCopied<BalType> wasParent;
    std::array<NotCopied<QString>, 3> wasDesc;
    std::array<NotCopied<QString>, 3> wasPurchaseDesc;

    void SetName(const QString& text) { name = text; }
    void SetDesc(const QString& text) { desc = text; }
    void SetPurchaseDesc(const QString& text) { purchaseDesc = text; }

    bool operator==(const Item& o) const;
    bool operator!=(const Item& o) const { return !(*this == o); }
};
