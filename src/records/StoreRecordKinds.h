#pragma once

// Record kinds that only the store bridge needs so far: the sales-tax code entry, item histories, the
// service-item to payroll-item link, the stored share of a user's preference record, the custom-fields
// dictionary, and the two class objects of online-banking account settings and calendar settings.
// Each holds exactly the fields its entity stores.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/BLOB.h"
#include "records/RecordBase.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

class SalesTaxCodeType : public DBRecordInfo {
public:
    QString code = EmptyText();
    QString description = EmptyText();
    int16_t delCount = 0;
    uint8_t deleted = 0;
    uint8_t hidden = 0;
    uint8_t isTaxable = 0;
    uint32_t timeStamp = 0;
    uint32_t modTimeStamp = 0;
};

class ItemHist : public DBRecordInfo {
public:
    BalType avgCost = QuantityType();
    DateType date;
    BalType qtyOnHand = QuantityType();
    BalType qtyOnOrder = QuantityType();
    BalType valOnHand;
};

class ItemToPayItemDiskType40 : public DBRecordInfo {
public:
    int16_t serviceItemRecNum = 0;
    int16_t serviceItemDelCount = 0;
    int16_t relatedPayItem = 0;
    int16_t payItemDelCount = 0;
};

// The share of one user's preference record that the "userPrefs" entity keeps.
class Pref1UserDiskType : public DBRecordInfo {
public:
    static constexpr size_t kOneTimeMsgsSize = 100;

    uint32_t bits1 = 0, bits2 = 0, bits3 = 0;
    std::array<uint8_t, kOneTimeMsgsSize> oneTimeMsgs{};
    int16_t layoutGridSet = 0, sdiMode = 0, depositPrintType = 0, desktopScheme = 0, autoCheck = 0;
    int16_t igInternet = 0, igNumbers = 0, igCaps = 0, igUpper = 0, igMixed = 0;
    int16_t dupDocWarnCount = 0;
    int32_t lastNavigatorViewed = 0;
    // Accounts.
    int16_t invoiceAccnt = 0, checkingAccnt = 0, ccardAccnt = 0, genJrnlAccnt = 0, enterBillAccnt = 0;
    int16_t creditMemoAccnt = 0, reconAccnt = 0, ARdiscountAccnt = 0, APdiscountAccnt = 0;
    int16_t inventoryAssetAccnt = 0, inventoryAdjustAccnt = 0, defaultMarkupAccnt = 0;
    int16_t defaultDepositAccnt = 0, defaultTransferAccnt = 0, billCheckAccnt = 0, billCCardAccnt = 0;
    int16_t depositLCBAccnt = 0, paySalesTaxAccnt = 0;
    // Form styles.
    int16_t invoiceStyle = 0, creditMemoStyle = 0, cashSaleStyle = 0, purchaseOrderStyle = 0;
    int16_t statementStyle = 0, estimateStyle = 0, financeChargeStyle = 0, progressInvoiceStyle = 0;
    // Not stored through the entity: kept as the caller had them.
    int16_t salesOrderStyle = 0, soInvoiceStyle = 0;
};

// The custom-fields dictionary: 15 name labels, then 5 item labels.
struct FieldEntry {
    QString label = EmptyText(); // every "&" doubled
    int16_t dictClient = 0;
    uint16_t offset = 0;

    bool operator==(const FieldEntry& o) const {
        return SameText(label, o.label) && dictClient == o.dictClient && offset == o.offset;
    }
};

struct CustomFieldsHeader {
    int16_t dictVersion = 0;
    int16_t numEntries = 0;
    bool operator==(const CustomFieldsHeader&) const = default;
};

class CustomFieldsDict : public DBRecordInfo {
public:
    static constexpr int kEntries = 20;
    static constexpr int kNameEntries = 15;

    CustomFieldsHeader hdr;
    std::array<FieldEntry, kEntries> entry;

    bool operator==(const CustomFieldsDict& o) const { return hdr == o.hdr && entry == o.entry; }
};

// Online-banking settings of one account. The password, broker id, request id and results are the
// session's own and never reach the store.
class FIAccountSettings {
public:
    QString accountType, accountUserID, bankAccountInfoURL, bankAccountNum, bankBID, bankDCURL, bankFID;
    QString bankOrg, bankRouting, clientUID;
    QDateTime myLastConnectDate;
    QString myLastUUID;
    QVariant pinChangeAllowed;
    int32_t recNum = 0;
    // Session only.
    QString accountUserPass, invBrokerID, requestTRNUID;
    QVariantMap resultsDict;
};

// One calendar event the program keeps for a record.
class ICalSetting {
public:
    uint32_t eventRecNum = 0;
    uint16_t eventType = 0;
    QString eventUUID;
    uint32_t eventUpdateCount = 0;
    QDateTime iCalLastUpdated, startDate;
    QString userName;
};
