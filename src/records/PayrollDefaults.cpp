/*
 * Copies and compares an employee's payroll defaults. Copy construction and assignment both run
 * through copyFields, which shares its field list with the template transfer, so a new member is
 * copied only once it is listed in copyShared. Equality is layered: the derived comparison starts
 * from the base one, which covers fewer fields than a copy carries.
 */
#include "records/PayrollDefaults.h"

#include <algorithm>
#include <cstring>

bool TFEmpPayLocalItem::operator==(const TFEmpPayLocalItem& o) const {
    // The name comparison stops at a NUL, so bytes after it do not count; sizeof bounds it at 11.
    return TFEmpPayItem::operator==(o) && locality == o.locality &&
           std::strncmp(w2LocName, o.w2LocName, sizeof w2LocName) == 0;
}

void TFPEmpDiskType40::copyFields(const TFPEmpDiskType40& other) {
    PayrollCopy::copyShared(*this, other);
    // Kept out of copyShared because the template transfer merges only some bits; between employee
    // records the whole word is copied.
    taxes = other.taxes;
}

TFPEmpDiskType40& TFPEmpDiskType40::operator=(const TFPEmpDiskType40& other) {
    // Copying onto itself would hand memcpy overlapping buffers in copyText.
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
    // A count of 12 compares eight entries and -1 compares none, which keeps std::equal inside the
    // arrays.
    const int hourly = std::clamp<int>(numHourlyPayItems, 0, 8);
    return std::equal(customPayItems, customPayItems + custom, o.customPayItems) &&
           std::equal(hourlyPayItems, hourlyPayItems + hourly, o.hourlyPayItems) &&
           localTaxPayItems[0] == o.localTaxPayItems[0] && localTaxPayItems[1] == o.localTaxPayItems[1];
}

bool TFPEmpType::operator==(const TFPEmpType& o) const {
    // The qualified call is needed: a plain == on two TFPEmpType objects would pick this operator
    // again and recurse.
    return TFPEmpDiskType40::operator==(o) && subjectToFedTax == o.subjectToFedTax &&
           subjectToSSEC == o.subjectToSSEC && subjectToMCARE == o.subjectToMCARE &&
           subjectToFUTA == o.subjectToFUTA && timeCardEmployee == o.timeCardEmployee &&
           timeCardState == o.timeCardState && clearSick == o.clearSick && clearVac == o.clearVac &&
           sickAccruePerPay == o.sickAccruePerPay && vacAccruePerPay == o.vacAccruePerPay;
}
