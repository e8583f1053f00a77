#include "records/PayrollDefaults.h"

#include <algorithm>
#include <cstring>

namespace {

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

} // namespace

bool TFEmpPayLocalItem::operator==(const TFEmpPayLocalItem& o) const {
    return TFEmpPayItem::operator==(o) && locality == o.locality &&
           std::strncmp(w2LocName, o.w2LocName, sizeof w2LocName) == 0;
}

void TFPEmpDiskType40::copyFields(const TFPEmpDiskType40& other) {
    copyShared(*this, other);
    taxes = other.taxes;
}

TFPEmpDiskType40& TFPEmpDiskType40::operator=(const TFPEmpDiskType40& other) {
    if (this != &other) {
        DBRecordInfo::operator=(other);
        copyFields(other);
    }
    return *this;
}

bool TFPEmpDiskType40::operator==(const TFPEmpDiskType40& o) const {
    if (!(salary == o.salary && payPeriod == o.payPeriod && clas == o.clas &&
          numCustomPayItems == o.numCustomPayItems && numHourlyPayItems == o.numHourlyPayItems &&
          hireDate == o.hireDate && releaseDate == o.releaseDate && lastCheckDate == o.lastCheckDate &&
          lastCheckHours == o.lastCheckHours && fedFilingStatus == o.fedFilingStatus &&
          fedAllowances == o.fedAllowances && fedExtra == o.fedExtra && stateSWH == o.stateSWH &&
          stateSDI == o.stateSDI && stateSUI == o.stateSUI && payItemSWH == o.payItemSWH &&
          payItemSDI == o.payItemSDI && payItemSUI == o.payItemSUI &&
          stateFilingStatus == o.stateFilingStatus && stateAllowances == o.stateAllowances &&
          stateExtra == o.stateExtra && std::strncmp(stateMisc, o.stateMisc, sizeof stateMisc) == 0 &&
          (taxes & kComparedTaxBits) == (o.taxes & kComparedTaxBits))) {
        return false;
    }
    // The counts are equal here; entries beyond them do not count (nor do counts beyond the arrays).
    const int custom = std::clamp<int>(numCustomPayItems, 0, 10);
    const int hourly = std::clamp<int>(numHourlyPayItems, 0, 8);
    return std::equal(customPayItems, customPayItems + custom, o.customPayItems) &&
           std::equal(hourlyPayItems, hourlyPayItems + hourly, o.hourlyPayItems) &&
           localTaxPayItems[0] == o.localTaxPayItems[0] && localTaxPayItems[1] == o.localTaxPayItems[1];
}

void TFPEmpDiskType40::PutToPref3DiskStructure(Pref3DiskType40& target) const {
    copyShared(target, *this);
    target.taxes = (target.taxes & ~kTemplateTaxBits) | (taxes & kTemplateTaxBits);
}

void TFPEmpDiskType40::SetFromPref3DiskStructure(const Pref3DiskType40& source) {
    copyShared(*this, source);
    taxes = (taxes & ~kTemplateTaxBits) | (source.taxes & kTemplateTaxBits);
}

bool TFPEmpType::operator==(const TFPEmpType& o) const {
    return TFPEmpDiskType40::operator==(o) && subjectToFedTax == o.subjectToFedTax &&
           subjectToSSEC == o.subjectToSSEC && subjectToMCARE == o.subjectToMCARE &&
           subjectToFUTA == o.subjectToFUTA && timeCardEmployee == o.timeCardEmployee &&
           timeCardState == o.timeCardState && clearSick == o.clearSick && clearVac == o.clearVac &&
           sickAccruePerPay == o.sickAccruePerPay && vacAccruePerPay == o.vacAccruePerPay;
}

void TFPEmpType::PutToPref3DiskStructure(Pref3DiskType40& target) const {
    TFPEmpDiskType40::PutToPref3DiskStructure(target);
    copyAppended(target, *this);
}

void TFPEmpType::SetFromPref3DiskStructure(const Pref3DiskType40& source) {
    TFPEmpDiskType40::SetFromPref3DiskStructure(source);
    copyAppended(*this, source);
}
