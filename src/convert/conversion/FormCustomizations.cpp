// The print settings an older Mac file keeps outside its lists: each form kind's customizations in the
// file's resources, the page set-ups of index 6, and the printer settings the earlier Mac editions kept in
// the program's defaults.

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefUserDefaults.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"

#include <algorithm>

namespace convert {

namespace {

constexpr int16_t kSingleRecordIndex = 6;
constexpr int32_t kPrintKey = 1;
constexpr uint32_t kLengthRecords = 0x3000;
constexpr uint32_t kDataRecords = 0x4000;
constexpr uint32_t kMinPrintData = 11;

constexpr CarbonResourceMgr::ResType resType(const char (&code)[5]) {
    return CarbonResourceMgr::ResType(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                                      uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

// A resource's bytes; none when it is missing or cannot be read.
std::optional<std::vector<uint8_t>> resource(const MacSpecificCompanyData& data,
                                             CarbonResourceMgr::ResType type, int16_t id) {
    try {
        if (!data.Exists(type, id))
            return std::nullopt;
        return data.Read(type, id);
    } catch (const TFException&) {
        return std::nullopt;
    }
}

// 16-bit Unicode as the Mac editions stored it: most significant byte first, a byte-order mark allowed.
QString externalUnicode(const std::vector<uint8_t>& bytes) {
    QString text;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
        text.append(QChar(char16_t(bytes[k] << 8 | bytes[k + 1])));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

void CIndexToDB::convertFormCustomizations() {
    if (isWinFile())
        return;
    {
        const MacSpecificCompanyData resources(source());
        for (int16_t kind = 1; kind <= 7; ++kind) {
            QVariantMap overrides;
            if (const auto url = resource(resources, resType("ppdf"), kind)) {
                if (const QString text = externalUnicode(*url); !text.isEmpty())
                    overrides.insert(QStringLiteral("pdfURLString"), text);
            }
            if (const auto pdf = resource(resources, resType("pepd"), kind); pdf && !pdf->empty())
                overrides.insert(QStringLiteral("printPDF"), (*pdf)[0] != 0);
            if (const auto stamp = resource(resources, resType("pstm"), kind); stamp && stamp->size() >= 2) {
                overrides.insert(QStringLiteral("printStatusStamp"), (*stamp)[0] != 0);
                overrides.insert(QStringLiteral("useLargeStatusStamp"), (*stamp)[1] != 0);
            }
            dictionaryToEntity(QStringLiteral("formCustomizations"), {}, overrides, uint32_t(kind));
        }
    }
    convertPrintRecords();
    convertPrinterDefaults();
}

void CIndexToDB::convertPrintRecords() {
    std::vector<uint8_t> probe(1);
    NoFlipRecordBuffer none(probe.data(), 0);
    DBKey records(*cfile(), kSingleRecordIndex, kPrintKey);
    uint32_t first = 0;
    uint32_t last = 0;
    if (!records.GetFirstRecNum(&first) || !records.GetLastRecNum(&last))
        return;
    const int order = CIndexFileByteOrder(*cfile());
    // Only the length records can matter: the walk keeps to their range.
    for (uint32_t n = std::max(first, kLengthRecords); n <= std::min(last, kLengthRecords | 0x0FFF); ++n) {
        if (isCancelled())
            return;
        const QByteArray head = rawRecord(kSingleRecordIndex, kPrintKey, n);
        if (head.size() < 4)
            continue;
        const uint32_t length = LegacyLoad32(reinterpret_cast<const uint8_t*>(head.constData()), order);
        if (length < kMinPrintData)
            continue;
        const uint32_t dataNum = (n & 0x0FFF) | kDataRecords;
        const QByteArray data = rawRecord(kSingleRecordIndex, kPrintKey, dataNum);
        // The length must lie within the data record.
        if (uint32_t(data.size()) < length)
            continue;
        uint8_t lengthBytes[4];
        LegacyStore32(lengthBytes, length, kByteOrderLittle);
        writeBLOB(QStringLiteral("printInfoblobs"), n, lengthBytes, sizeof lengthBytes, kByteOrderLittle);
        writeBLOB(QStringLiteral("printInfoblobs"), dataNum, data.constData(), length, kByteOrderBig);
    }
}

void CIndexToDB::convertPrinterDefaults() {
    static const char* const kSections[] = {"WPR_GENERAL_INFO", "WPR_PRINTER_DESCR", "WPR_FONT_DESCR",
                                            "WPR_ART_PICTSIZE", "WPR_ART_PICT",      "WPR_PRINTER_DEVMODE"};
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (uint32_t s = 0; s < std::size(kSections); ++s) {
        for (int i = 1; i <= 14; ++i) {
            const QVariant value =
                defaults.objectForKey(IniMakeKey(QString::fromLatin1(kSections[s]), QString::number(i)));
            if (!value.isValid())
                continue;
            const QByteArray bytes =
                value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
            writeBLOB(QStringLiteral("printInfoblobs"), s * 4096 + uint32_t(i), bytes.constData(),
                      uint32_t(bytes.size()), kByteOrderBig);
        }
    }
}

} // namespace convert
