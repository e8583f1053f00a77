/*
 * Converts preference records between their in-memory structures and stored binary values. The
 * record id selects a packed layout, and that layout does the field-by-field conversion in both
 * directions. Writing uses the current layout and little-endian order, while reading lets the
 * stored length decide between layouts. A font description has its own copy routine, which also
 * normalises it.
 */
#include "dict/PrefRecords.h"

#include "core/base/Messages.h"

#include "dict/gen/PrefsLayouts.h"
#include "records/ByteOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::unique_ptr<DataDictInfo> PrefRecordLayout(int16_t recordId, qsizetype storedLength) {
    switch (recordId) {
    case kPrefRecordGeneral:
        return Pref1DiskType40_DD();
    case kPrefRecordReports: {
        auto current = Pref2DiskType40_DD();
        // The default length of -1 fails the first test, so writers get the current layout.
        if (storedLength >= 0 && storedLength < current->diskSize()) {
            return Pref2DiskTypeOld40_DD();
        }
        return current;
    }
    case kPrefRecordPayroll:
        return Pref3DiskType40_DD();
    case kPrefRecordTimeTracking:
        return TEJDiskType40_DD();
    default:
        return nullptr;
    }
}

BLOB PrefRecordToBLOB(int16_t recordId, const void* record) {
    const auto layout = PrefRecordLayout(recordId);
    if (!layout || record == nullptr) {
        return BLOB::blobWithByteOrder(kByteOrderLittle);
    }
    QByteArray bytes(layout->diskSize(), '\0');
    // MemToDisk reports a date it cannot pack through this variable; it stays zero when all dates
    // fit.
    DateType refused;
    layout->MemToDisk(kHostByteOrder, kByteOrderLittle,
                      std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size())),
                      record, 0, -1, &refused);
    if (!refused.IsZero()) {
        // The record's dates are 16-bit packed dates: nothing of it is written.
        WarnMsg(Packed16RefusalText(refused, QStringLiteral("the preferences record")));
        return BLOB::blobWithByteOrder(kByteOrderLittle);
    }
    return BLOB(kByteOrderLittle, bytes);
}

bool PrefRecordFromBLOB(int16_t recordId, const BLOB& value, void* record) {
    const auto layout = PrefRecordLayout(recordId, value.length());
    if (!layout || record == nullptr || value.length() <= 0) {
        return false;
    }
    // A value of unknown order comes from a writer of the other order.
    const int32_t order =
        value.byteOrder() == kByteOrderUnknown ? GetOppositeByteOrder(kHostByteOrder) : value.byteOrder();
    // A longer value is cut to the layout and a shorter one passes its real length, so DiskToMem
    // is never told of more bytes than exist.
    const auto n = static_cast<int16_t>(std::min<qsizetype>(value.length(), layout->diskSize()));
    layout->DiskToMem(order, kHostByteOrder, record, value.bytes(), n, 0, false);
    return true;
}

void CopyGlueDiskFontInfo(GlueDiskFontInfo* destination, const GlueDiskFontInfo& source, bool scale) {
    const int height = std::abs(int(source.height));
    // Adding 1 before dividing by 3 rounds to nearest: 10 gives 41 / 3 = 13, and 11 gives 45 / 3 =
    // 15.
    destination->height = int16_t(scale ? (height * 4 + 1) / 3 : height);
    destination->weight = int16_t(std::abs(int(source.weight)));
    std::memset(destination->faceName, 0, sizeof destination->faceName);
    // At most 40 characters are copied, so the zero set by the memset still ends the name. Source
    // and destination must be different objects, because that memset comes first.
    std::memcpy(destination->faceName, source.faceName, strnlen(source.faceName, sizeof source.faceName - 1));
    destination->pitchFamily = source.pitchFamily;
    destination->red = source.red;
    destination->green = source.green;
    destination->blue = source.blue;
    destination->flgs = source.flgs;
}
