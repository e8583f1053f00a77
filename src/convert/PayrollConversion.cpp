// The payroll years of an older file: each year's year-to-date lists and W-2 adjustments, filed in the
// record file under the key its preference record's year table gives, become the store's blocks in the
// byte order this program writes.

#include "convert/CIndexToDB.h"
#include "convert/LegacyFileAccess.h"
#include "convert/LegacyRecords.h"
#include "payroll/PayItemYTD.h"
#include "payroll/W2Adjust.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "store/StoreValues.h"

#include <vector>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr qsizetype kSizeWord = 4;

// The tag is fixed to little-endian whatever order the old file used, so the bytes passed in must
// already be encoded that way.
QVariant littleEndianBlob(const QByteArray& bytes) {
    return QVariant::fromValue(store::Blob(bytes, quint8(kByteOrderLittle)));
}

} // namespace

// Walks the records filed under each year's key, decodes each one in the file's own byte order and
// stores it encoded anew. One byte vector serves all the years, so its contents hold only until
// the next Step.
void CIndexToDB::ConvertPayItemYTD(const std::vector<PayrollYearRef>& years) {
    const int order = CIndexFileByteOrder(*cfile());
    std::vector<uint8_t> bytes(static_cast<size_t>(kLegacyMaxRecord));
    for (const PayrollYearRef& year : years) {
        // A key of 0 means there is nothing to walk for that year; the years after it are still
        // converted.
        if (year.key == 0)
            continue;
        NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
        DBKey key(*cfile(), kListIndex, year.key);
        CIndexDatabase walk(key, buffer, *this);
        while (walk.Step() == kIORead) {
            if (isCancelled())
                return;
            // Copies just the bytes this Step read, so the rest of a longer record read earlier is
            // not decoded with it.
            const QByteArray stored(reinterpret_cast<const char*>(bytes.data()),
                                    qsizetype(buffer.bytesRead()));
            const std::optional<PayItemYTDList> list = DecodePayItemYTDBlock(stored, order);
            if (!list) {
                TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord read (flipper) failed"));
                return;
            }
            // Going through uint16_t keeps only the low 16 bits of the employee's record number,
            // so a negative value is not sign-extended: -1 becomes 65535, not 4294967295.
            dictionaryToEntity(QStringLiteral("payItemYTDBLOBs"), {},
                               {{QStringLiteral("recID"), int(list->header.recId)},
                                {QStringLiteral("blobData"), littleEndianBlob(EncodePayItemYTDBlock(*list))}},
                               uint32_t(uint16_t(list->header.empRec)));
        }
        // The walk also ends on a result other than kIORead, so the state is checked again before
        // the next year is begun.
        if (isCancelled())
            return;
    }
}

// Walks the years as ConvertPayItemYTD does, but unwraps two size words by hand before decoding.
void CIndexToDB::ConvertW2Adjustments(const std::vector<PayrollYearRef>& years) {
    const int order = CIndexFileByteOrder(*cfile());
    std::vector<uint8_t> bytes(static_cast<size_t>(kLegacyMaxRecord));
    for (const PayrollYearRef& year : years) {
        if (year.key == 0)
            continue;
        NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
        DBKey key(*cfile(), kListIndex, year.key);
        CIndexDatabase walk(key, buffer, *this);
        while (walk.Step() == kIORead) {
            if (isCancelled())
                return;
            const QByteArray stored(reinterpret_cast<const char*>(bytes.data()),
                                    qsizetype(buffer.bytesRead()));
            // The record: the block's size, then the block, which begins with its own size word. The size
            // must lie within the record.
            const uint32_t size =
                stored.size() >= kSizeWord
                    ? LegacyLoad32(reinterpret_cast<const uint8_t*>(stored.constData()), order)
                    : 0;
            // A record under 4 bytes got size 0 and fails the first test, so the subtraction in
            // the second cannot go negative. In a 108-byte record the largest size accepted is
            // 104.
            if (size < 2 * kSizeWord || size > uint32_t(stored.size() - kSizeWord)) {
                TF_CONVERT_ERROR(*this, QStringLiteral("The W-2 adjustments of employee %1 have a size of %2 "
                                                       "in a record of %3 bytes.")
                                            .arg(walk.GetRecNum())
                                            .arg(size)
                                            .arg(stored.size()));
                return;
            }
            // The size counts the block's own size word, which is skipped here together with the
            // outer one. With size 104 the decoder gets 100 bytes from offset 8, ending at byte
            // 108.
            const W2AdjustBlock block =
                DecodeW2AdjustBlock(stored.mid(2 * kSizeWord, qsizetype(size) - kSizeWord), order);
            // The year is the key being walked and the employee is the walk's record number;
            // neither is taken from the block.
            store::ObjectPtr mo =
                dictionaryToEntity(QStringLiteral("w2AdjustBLOBs"), {},
                                   {{QStringLiteral("year"), int(year.key)},
                                    {QStringLiteral("blobData"),
                                     littleEndianBlob(EncodeW2AdjustBlock(block, kByteOrderLittle))}},
                                   walk.GetRecNum());
        }
        if (isCancelled())
            return;
    }
}

} // namespace convert
