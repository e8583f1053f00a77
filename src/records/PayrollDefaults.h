#pragma once

// Each employee's payroll defaults, and their copy in the company template for new employees (part of the
// third company preference record). The template's layout belongs to the data dictionaries, so the copies
// take any record with the template's field names.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/RecordBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace PayrollCopy {

// A NUL-terminated copy of at most size - 1 characters.
template <size_t N, size_t M>
void copyText(char (&to)[N], const char (&from)[M]) {
    const size_t n = strnlen(from, std::min(N, M) - 1);
    std::memcpy(to, from, n);
    std::memset(to + n, 0, N - n);
}

template <class To, class From>
void copyPayItem(To& to, const From& from) {
    to.payItem = from.payItem;
    to.amount = from.amount;
    to.limit = from.limit;
}

template <class To, class From>
void copyLocalItem(To& to, const From& from) {
    copyPayItem(to, from);
    to.locality = from.locality;
    copyText(to.w2LocName, from.w2LocName);
}

// Every field the employee record and the template share, in either direction.
template <class To, class From>
void copyShared(To& to, const From& from) {
    to.salary = from.salary;
    to.payPeriod = from.payPeriod;
    to.clas = from.clas;
    to.numCustomPayItems = from.numCustomPayItems;
    for (size_t k = 0; k < 10; ++k) {
        copyPayItem(to.customPayItems[k], from.customPayItems[k]);
    }
    to.numHourlyPayItems = from.numHourlyPayItems;
    for (size_t k = 0; k < 8; ++k) {
        copyPayItem(to.hourlyPayItems[k], from.hourlyPayItems[k]);
    }
    for (size_t k = 0; k < 2; ++k) {
        copyLocalItem(to.localTaxPayItems[k], from.localTaxPayItems[k]);
    }
    to.sickHrsRate = from.sickHrsRate;
    to.sickAccrued = from.sickAccrued;
    to.sickLimit = from.sickLimit;
    to.sickUsed = from.sickUsed;
    to.vacationHrsRate = from.vacationHrsRate;
    to.vacationAccrued = from.vacationAccrued;
    to.vacationLimit = from.vacationLimit;
    to.vacationUsed = from.vacationUsed;
    to.lastCheckMaster = from.lastCheckMaster;
    to.hireDate = from.hireDate;
    to.releaseDate = from.releaseDate;
    to.lastCheckDate = from.lastCheckDate;
    to.lastCheckHours = from.lastCheckHours;
    to.fedFilingStatus = from.fedFilingStatus;
    to.fedAllowances = from.fedAllowances;
    to.fedExtra = from.fedExtra;
    to.stateSWH = from.stateSWH;
    to.stateSDI = from.stateSDI;
    to.stateSUI = from.stateSUI;
    to.payItemSWH = from.payItemSWH;
    to.payItemSDI = from.payItemSDI;
    to.payItemSUI = from.payItemSUI;
    to.stateFilingStatus = from.stateFilingStatus;
    to.stateAllowances = from.stateAllowances;
    to.stateExtra = from.stateExtra;
    copyText(to.stateMisc, from.stateMisc);
}

template <class To, class From>
void copyAppended(To& to, const From& from) {
    to.subjectToFedTax = from.subjectToFedTax;
    to.subjectToSSEC = from.subjectToSSEC;
    to.subjectToMCARE = from.subjectToMCARE;
    to.subjectToFUTA = from.subjectToFUTA;
    to.timeCardEmployee = from.timeCardEmployee;
    to.timeCardState = static_cast<decltype(to.timeCardState)>(from.timeCardState);
    to.clearSick = from.clearSick;
    to.clearVac = from.clearVac;
    to.sickAccruePerPay = from.sickAccruePerPay;
    to.vacAccruePerPay = from.vacAccruePerPay;
    to.templateWasUsed = from.templateWasUsed;
}

} // namespace PayrollCopy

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
    template <class Pref3>
    void PutToPref3DiskStructure(Pref3& target) const {
        PayrollCopy::copyShared(target, *this);
        target.taxes = (target.taxes & ~kTemplateTaxBits) | (taxes & kTemplateTaxBits);
    }
    template <class Pref3>
    void SetFromPref3DiskStructure(const Pref3& source) {
        PayrollCopy::copyShared(*this, source);
        taxes = (taxes & ~kTemplateTaxBits) | (source.taxes & kTemplateTaxBits);
    }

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

    template <class Pref3>
    void PutToPref3DiskStructure(Pref3& target) const {
        TFPEmpDiskType40::PutToPref3DiskStructure(target);
        PayrollCopy::copyAppended(target, *this);
    }
    template <class Pref3>
    void SetFromPref3DiskStructure(const Pref3& source) {
        TFPEmpDiskType40::SetFromPref3DiskStructure(source);
        PayrollCopy::copyAppended(*this, source);
    }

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
