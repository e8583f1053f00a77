#include "records/UserDiskType.h"

namespace {

uint32_t sum(const uint8_t* bytes, size_t n) {
    uint32_t s = 0;
    for (size_t k = 0; k < n; ++k) {
        s += bytes[k];
    }
    return s;
}

uint32_t sum(const UserDiskType::Rights& r) {
    return uint32_t(r.create) + r.print + r.report;
}

} // namespace

uint8_t UserDiskType::ComputeCheckSumm() const {
    // The sum does not depend on the order of the bytes, so the members are added one by one.
    const Permissions& p = permissions;
    uint32_t s = sum(name, sizeof name) + sum(password, sizeof password) + p.owner + p.editTrans +
                 p.historicalEdit + sum(p.banking) + sum(p.finance) + sum(p.AR) + sum(p.AP) +
                 sum(p.inventory) + sum(p.sensitiveReports) + sum(p.payroll) + sum(p.timeTracking) +
                 sum(p.fileActivities) + p.unusedfield_allowCOM + sum(p.businessServices) + obsolete +
                 isCaseSensitive;
    return static_cast<uint8_t>(s & 0xFF);
}
