// Feeds arbitrary bytes to the memorized-report reader as company files, backups and the saved desktop hand
// them over. The first byte picks the report the bytes are read into (its kind, its specifics, whether it
// keeps a column dictionary and a procedure of its own, or is a time or mileage report whose own settings
// travel as record 31); the rest are the data. A report that reads is packed again in either byte order and
// that buffer read back, so the writer meets whatever the reader let through.

#include "FuzzSupport.h"

#include "prefs/ReportFormat.h"
#include "records/ByteOrder.h"
#include "reports/center/RptMemFormat.h"
#include "reports/engine/ReportDef.h"
#include "timejobs/reports/MileageReports.h"
#include "timejobs/reports/TEJReports.h"
#include "transactions/txlist/TCrit.h"

#include <memory>
#include <vector>

namespace {

// Keeps its own record, refuses nothing (the writer's message 1 and the reader's message 2).
int32_t keepingProc(ReportDefType*, int16_t message, intptr_t a, intptr_t) {
    if (message == 1) {
        *reinterpret_cast<std::vector<uint8_t>*>(a) = {7, 0, 1};
        return 1;
    }
    return 0;
}

std::unique_ptr<ReportDefType> newReport(uint8_t pick) {
    // A summary, a comparison, a transaction report, the ageing and collections reports, a list report;
    // with the lowest and the highest bit set, time by job, and with the second bit too, mileage by job.
    static constexpr int16_t kIds[] = {0, 1, 7, 12, 14, 213};
    const bool time = (pick & 0x83) == 0x81;
    const bool mileage = (pick & 0x83) == 0x83;
    std::unique_ptr<ReportDefType> r = time      ? std::make_unique<TEJReportDef>()
                                       : mileage ? std::make_unique<VehicleReportDef>()
                                                 : std::make_unique<ReportDefType>();
    r->reportDefType = time      ? int16_t(kTEJTimeByJob)
                       : mileage ? timejobs::kMileageByJobDetail
                                 : kIds[pick % std::size(kIds)];
    r->specificsKind = int16_t((pick >> 3) % 5);
    r->critEdit = TCritEditNew();
    r->format = std::make_unique<ReportFormat>();
    if (pick & 0x40) {
        r->memTxDict = std::make_unique<MemTxDict>();
        r->memTxDict->dictSize = 400;
        r->memTxDict->totCols = 3;
        r->memTxDict->entries = {{1, 40, true}, {4, 60, false}, {9, 80, true}};
    }
    if (pick & 0x80)
        r->rptProc = time ? &TMSmryRptProc : mileage ? &timejobs::VehicleTransRptProc : &keepingProc;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    // Left at the end of the fuzzer's own allocation, so that a read past it is caught.
    const std::span<const uint8_t> bytes = in.rest();

    std::unique_ptr<ReportDefType> report = newReport(pick);
    MemRptReadInfo info;
    if (!BuildReportFromMemorizedBuf(report.get(), bytes, kByteOrderLittle, &info))
        return 0;
    std::unique_ptr<MemRptType> again =
        RptMemNew(report.get(), pick & 0x20 ? kByteOrderBig : kByteOrderLittle);
    if (!again || !again->complete)
        return 0;
    const std::vector<uint8_t> packed = again->data;
    std::unique_ptr<ReportDefType> back = newReport(pick);
    MemRptReadInfo backInfo;
    BuildReportFromMemorizedBuf(back.get(), packed, kByteOrderLittle, &backInfo);
    return 0;
}
