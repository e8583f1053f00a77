// Feeds arbitrary stored report bodies to the export's translation into the other edition's layouts, in the
// byte order the first byte picks. A translated body must fit one record, carry its own size in its header,
// and go into a scratch record file of that edition.

#include "FuzzSupport.h"

#include "convert/ExportMemReports.h"
#include "convert/LegacyFileAccess.h"
#include "convert/LegacyRecords.h"
#include "records/DBBuf.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace {

std::vector<uint8_t> gBuffer(convert::kLegacyMaxRecord);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    convert::InitDiskIO();
    const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/export.tfw");
    if (!convert::CINewFile(path, 0, 469, 15, 7, 101) ||
        convert::CIdbopen(convert::PDataFile(), path, gBuffer.data(), int(gBuffer.size()), 0, 2,
                          convert::GetIndexList(469)) != convert::kCiFound)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const int order = (in.byte() & 1) ? 1 : 2;
    const auto rest = in.rest();
    const QByteArray records(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    const QVariantMap header{{QStringLiteral("name"), QStringLiteral("Report")},
                             {QStringLiteral("version"), 1}};
    QByteArray out;
    if (convert::RemapMemRpt(header, records, order, 1, &out) != convert::MemRptResult::Translated)
        return 0;
    if (out.size() < 96 + 0 || out.size() > 30000)
        __builtin_trap();
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.constData());
    if (convert::LegacyLoad16(bytes + 2, 1) != uint16_t(out.size()))
        __builtin_trap();
    NoFlipRecordBuffer buffer(out.data(), uint16_t(out.size()));
    convert::DBRecord record(convert::PDataFile(), 1, 27, 1);
    if (!record.Write(buffer))
        __builtin_trap();
    return 0;
}
