#pragma once

// Each employee's payroll defaults, and their copy in the company template for new employees (part of the
// third company preference record).

#include "core/BalType.h"
#include "core/DateType.h"
#include "dict/gen/PrefsLayouts.h"
#include "records/RecordBase.h"

#include <cstdint>

struct TFEmpPayItem {
    int16_t payItem = 0;
    BalType amount;
    BalType limit;

    bool operator==(const TFEmpPayItem& o) const {
        return payItem == o.payItem && amount == o.amount && limit == o.limit;
    }
    bool operator!=(const TFEmpPayItem& o) const { return !(*this == o); }
};

struct TFEmpPayLocalItem : TFEmpPayItem {
    int16_t locality = 0;
    char w2LocName[11] = {};

    // The pay-item fields, the locality and the name byte for byte.
    bool operator==(const TFEmpPayLocalItem& o) const;
    bool operator!=(const TFEmpPayLocalItem& o) const { return !(*this == o); }
};

class TFPEmpDiskType40 : public DBRecordInfo {
public:
    TFPEmpDiskType40() = default;
    TFPEmpDiskType40(const TFPEmpDiskType40& other) : DBRecordInfo(other) { copyFields(other); }
    TFPEmpDiskType40& operator=(const TFPEmpDiskType40& other);

    // Equal in the fields that decide a paycheck; sick and vacation time, the last paycheck and array
    // entries beyond the counts are not compared.
    bool operator==(const TFPEmpDiskType40& other) const;
    bool operator!=(const TFPEmpDiskType40& other) const { return !(*this == other); }

    // Into and out of the company template: every field of the same name, and bits 0 to 9 of taxes (the
    // template's other bits stay).
    void PutToPref3DiskStructure(Pref3DiskType40& target) const;
    void SetFromPref3DiskStructure(const Pref3DiskType40& source);

    static constexpr uint32_t kTemplateTaxBits = 0x3FF; // bits 0 to 9
    static constexpr uint32_t kComparedTaxBits = 0x7FF; // bits 0 to 10

    BalType salary;
    int16_t payPeriod = 0;
    int16_t clas = 0;
    int16_t numCustomPayItems = 0;
    TFEmpPayItem customPayItems[10];
    int16_t numHourlyPayItems = 0;
    TFEmpPayItem hourlyPayItems[8];
    TFEmpPayLocalItem localTaxPayItems[2];
    BalType sickHrsRate, sickAccrued, sickLimit, sickUsed;
    BalType vacationHrsRate, vacationAccrued, vacationLimit, vacationUsed;
    uint32_t lastCheckMaster = 0;
    DateType hireDate, releaseDate, lastCheckDate;
    BalType lastCheckHours;
    int16_t fedFilingStatus = 0;
    int16_t fedAllowances = 0;
    BalType fedExtra;
    int16_t stateSWH = 0, stateSDI = 0, stateSUI = 0;
    int16_t payItemSWH = 0, payItemSDI = 0, payItemSUI = 0;
    int16_t stateFilingStatus = 0;
    int16_t stateAllowances = 0;
    BalType stateExtra;
    char stateMisc[16] = {};
    uint32_t taxes = 0; // bits 0-3 and 6-10 flags, bits 4-5 one two-bit value

private:
    void copyFields(const TFPEmpDiskType40& other);
};

class TFPEmpType : public TFPEmpDiskType40 {
public:
    TFPEmpType() = default;
    TFPEmpType(const TFPEmpType&) = default;
    TFPEmpType& operator=(const TFPEmpType&) = default;

    // The base comparison and the appended fields but templateWasUsed.
    bool operator==(const TFPEmpType& other) const;
    bool operator!=(const TFPEmpType& other) const { return !(*this == other); }

    void PutToPref3DiskStructure(Pref3DiskType40& target) const;
    void SetFromPref3DiskStructure(const Pref3DiskType40& source);

    uint8_t subjectToFedTax = 0;
    uint8_t subjectToSSEC = 0;
    uint8_t subjectToMCARE = 0;
    uint8_t subjectToFUTA = 0;
    uint8_t timeCardEmployee = 0;
    int16_t timeCardState = 0;
    uint8_t clearSick = 0;
    uint8_t clearVac = 0;
    uint8_t sickAccruePerPay = 0;
    uint8_t vacAccruePerPay = 0;
    uint8_t templateWasUsed = 0;
};
