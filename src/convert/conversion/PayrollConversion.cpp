// The payroll years of an older file: each year's year-to-date lists and W-2 adjustments, filed in the
// record file under the key its preference record's year table gives, become the store's blocks in the
// byte order this program writes.

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/w2/W2Adjust.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "store/StoreValues.h"

#include <vector>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr qsizetype kSizeWord = 4;

// This labels the bytes as little-endian and swaps nothing, so the caller must pass a block
// already encoded in that order.
QVariant littleEndianBlob(const QByteArray& bytes) {
    return QVariant::fromValue(store::Blob(bytes, quint8(kByteOrderLittle)));
}

} // namespace

// Calls take for the records under each year's key, in table order. When take returns false the
// whole walk ends, later years included. stored is a copy, so it stays valid after the shared
// buffer is read into again.
void CIndexToDB::walkPayrollYears(
    const std::vector<PayrollYearRef>& years,
    const std::function<bool(int16_t key, uint32_t recNum, const QByteArray& stored)>& take) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kLegacyMaxRecord));
    for (const PayrollYearRef& year : years) {
        // yearTable passes its slots on unfiltered, so those with a zero key are dropped here.
        if (year.key == 0)
            continue;
        NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
        DBKey key(*cfile(), kListIndex, year.key);
        CIndexDatabase walk(key, buffer, *this);
        while (walk.Step() == kIORead) {
            // Tested between the read and take, so nothing more is written once the user has
            // cancelled.
            if (isCancelled())
                return;
            const QByteArray stored(reinterpret_cast<const char*>(bytes.data()),
                                    qsizetype(buffer.bytesRead()));
            if (!take(year.key, walk.GetRecNum(), stored))
                return;
        }
        if (isCancelled())
            return;
    }
}

void CIndexToDB::ConvertPayItemYTD(const std::vector<PayrollYearRef>& years) {
    const int order = CIndexFileByteOrder(*cfile());
    walkPayrollYears(years, [&](int16_t, uint32_t, const QByteArray& stored) {
        // The block is decoded from the file's order and encoded afresh below, so the stored form
        // is the same whichever order the file had. One block that does not decode ends the walk.
        const std::optional<PayItemYTDList> list = DecodePayItemYTDBlock(stored, order);
        if (!list) {
            TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord read (flipper) failed"));
            return false;
        }
        // Going through uint16_t keeps a negative employee number from spreading its sign: -1 is
        // filed under 65535, not 4294967295.
        dictionaryToEntity(QStringLiteral("payItemYTDBLOBs"), {},
                           {{QStringLiteral("recID"), int(list->header.recId)},
                            {QStringLiteral("blobData"), littleEndianBlob(EncodePayItemYTDBlock(*list))}},
                           uint32_t(uint16_t(list->header.empRec)));
        return true;
    });
}

// The employee and year are not taken from the block: the record number serves as the employee and
// the walk's key as the year.
void CIndexToDB::ConvertW2Adjustments(const std::vector<PayrollYearRef>& years) {
    const int order = CIndexFileByteOrder(*cfile());
    walkPayrollYears(years, [&](int16_t yearKey, uint32_t recNum, const QByteArray& stored) {
        // The record: the block's size, then the block, which begins with its own size word. The size must
        // lie within the record.
        const uint32_t size = stored.size() >= kSizeWord
                                  ? LegacyLoad32(reinterpret_cast<const uint8_t*>(stored.constData()), order)
                                  : 0;
        // A record of under 4 bytes has size 0 and fails the first test, so the subtraction in the
        // second cannot go below zero. In a record of 104 bytes, sizes from 8 to 100 pass.
        if (size < 2 * kSizeWord || size > uint32_t(stored.size() - kSizeWord)) {
            TF_CONVERT_ERROR(*this, QStringLiteral("The W-2 adjustments of employee %1 have a size of %2 "
                                                   "in a record of %3 bytes.")
                                        .arg(recNum)
                                        .arg(size)
                                        .arg(stored.size()));
            return false;
        }
        // size counts the block's own size word, which is left out here: with a size of 100, the
        // 96 bytes from offset 8 are decoded.
        const W2AdjustBlock block =
            DecodeW2AdjustBlock(stored.mid(2 * kSizeWord, qsizetype(size) - kSizeWord), order);
        dictionaryToEntity(
            QStringLiteral("w2AdjustBLOBs"), {},
            {{QStringLiteral("year"), int(yearKey)},
             {QStringLiteral("blobData"), littleEndianBlob(EncodeW2AdjustBlock(block, kByteOrderLittle))}},
            recNum);
        return true;
    });
}

} // namespace convert
