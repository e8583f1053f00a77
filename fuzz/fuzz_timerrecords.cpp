// Feeds arbitrary text to the time tracker's records reader: the records it takes, the break it reports and
// the tracker's booleans of every value. The reader must never take more than the text holds, and a text it
// refuses whole gives no records.

#include "FuzzSupport.h"

#include "timejobs/time/TimeRecordsXml.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const timejobs::TimeRecordsParse parse = timejobs::ParseTimeRecords(text);
    if (parse.rejected && !parse.records.empty())
        __builtin_trap();
    qsizetype taken = 0;
    for (const timejobs::TimeRecordText& r : parse.records) {
        for (const std::optional<QString>* v : {&r.customerID, &r.service, &r.notes, &r.jobParent, &r.userid,
                                                &r.timeentrydate, &r.duration, &r.billable})
            if (v->has_value())
                taken += (*v)->size();
        if (r.billable)
            (void)timejobs::TimeRecordBillable(*r.billable);
    }
    if (taken > text.size())
        __builtin_trap();
    return 0;
}
