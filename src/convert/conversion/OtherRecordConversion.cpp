// The records of an older file that are neither lists nor transactions: budgets, the version history,
// reconciliation reports, word dictionaries and the cash-flow report sections.

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "dict/gen/OldfilesLayouts.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "store/StoreValues.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <vector>

namespace convert {

namespace {

// Index 1 holds lists of records that share a key, such as 14, 20 or 200 below; index 6 is read
// one record at a time, by record number under key 0.
constexpr int16_t kListIndex = 1;
constexpr int16_t kSingleRecordIndex = 6;
constexpr int16_t kBudgetIndex = 9;
constexpr uint32_t kVersionHistoryRecord = 6;
constexpr int kVersionHistoryBytes = 3001;
// The capacity is passed to the record buffer as a uint16_t, so it must stay within 65535.
constexpr int kRecordBytes = 30000;
constexpr int kDictionaryBytes = 4112;
constexpr uint32_t kCashflowSections = 75;

// Turns one stored record into a map of its fields. The zeroed buffer has the layout's full disk
// size, so a short record reads its missing tail as zeros and a longer one is cut at the layout's
// end.
QVariantMap unpacked(DataDictInfo& layout, const QByteArray& bytes, int order) {
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(layout.diskSize(), 1)));
    std::copy_n(bytes.constData(), std::min<size_t>(disk.size(), size_t(bytes.size())), disk.begin());
    return layout.DiskToMem(order, kHostByteOrder, nullptr, disk.data(), layout.diskSize(), 0, false);
}

} // namespace

// Returns a copy of the record's bytes, still in the file's byte order, so a caller that needs
// numbers must convert them. A failed read and a record of no bytes both give an empty array;
// found tells the two apart.
QByteArray CIndexToDB::rawRecord(int16_t index, int32_t key, uint32_t recNum, bool* found) const {
    std::vector<uint8_t> bytes(kRecordBytes);
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBRecord record(*cfile(), index, key, recNum);
    const bool read = record.Read(buffer) == kIORead;
    if (found)
        *found = read;
    if (!read)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(buffer.bytesRead()));
}

// The year, account, name and class come from the record's key and number and go in as overrides
// beside the unpacked amounts. The walk reads every record into the same disk buffer.
void CIndexToDB::convertBudgets() {
    const std::unique_ptr<DataDictInfo> layout = BudAmountsType40_DD();
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(layout->diskSize(), 1)));
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    DBIndex budgets(*cfile(), kBudgetIndex);
    CIndexDatabase walk(budgets, buffer, *this);
    const int order = CIndexFileByteOrder(*cfile());
    const bool roundTrip = willRoundTrip();
    while (!isCancelled() && walk.Step() == kIORead) {
        const auto key = uint32_t(walk.GetLongKey());
        const uint32_t recNum = walk.GetRecNum();
        // The two halves of the key change places with the kind of file. Without the round trip,
        // key 0x000507CE is account 5 and year 1998; with it, key 0x00620005 is year value 98 and
        // account 5.
        const int year = roundTrip ? int((key >> 16) & 0xFF) : int(key & 0xFFFF);
        const int account = roundTrip ? int(key & 0xFFFF) : int(key >> 16);
        // The record number carries two references: 0x00020007 is name 7 and class 2.
        const QVariantMap overrides{{QStringLiteral("year"), year},
                                    {QStringLiteral("account"), account},
                                    {QStringLiteral("nameRID"), int(recNum & 0xFFFF)},
                                    {QStringLiteral("classRID"), int(recNum >> 16)}};
        dictionaryToEntity(
            QStringLiteral("budgets"),
            layout->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), layout->diskSize(), 0, false),
            overrides, 0);
        // The whole buffer is unpacked whatever length was read, so without this a short record
        // would take over the tail of the one before it.
        std::fill(disk.begin(), disk.end(), 0);
    }
}

// The first format that fits wins, and text that fits none gives distantPast instead of an invalid
// date. The result is midnight UTC, so it does not depend on the machine's time zone.
QDateTime CIndexToDB::versionHistoryDate(const QString& text) {
    static const char* const kFormats[] = {"M/d/yyyy", "M/d/yy", "yyyy-MM-dd", "d MMM yyyy", "MMM d, yyyy"};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString trimmed = text.trimmed();
    for (const char* format : kFormats) {
        // Qt reads a yy year as 19yy: 3/4/05 is first 1905 and becomes 2005 below, while 3/4/98
        // stays 1998.
        QDate date = english.toDate(trimmed, QString::fromLatin1(format));
        if (!date.isValid())
            continue;
        // Two-digit years are of this program's lifetime.
        if (QLatin1String(format) == QLatin1String("M/d/yy") && date.year() < 1950)
            date = date.addYears(100);
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    }
    return store::dates::distantPast();
}

void CIndexToDB::convertVersionHistory() {
    std::vector<char> text(kVersionHistoryBytes, 0);
    StringRecordBuffer buffer(text.data(), uint16_t(text.size()), kStringFlipToLF);
    DBRecord record(*cfile(), kSingleRecordIndex, 0, kVersionHistoryRecord);
    // A record that cannot be read gives an empty history. Its single empty line has no space and
    // is skipped, so nothing is written.
    const QString history = record.Read(buffer) == kIORead ? QString::fromUtf8(text.data()) : QString();
    for (const QString& line : history.split(QRegularExpression(QStringLiteral("[\\r\\n]")))) {
        // The last space parts the version from the date, so the version may hold spaces itself:
        // "Release 4.0 3/4/98" gives "Release 4.0" and "3/4/98".
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        dictionaryToEntity(QStringLiteral("fileHistory"),
                           {{QStringLiteral("version"), line.left(space)},
                            {QStringLiteral("lastDateUsed"), versionHistoryDate(line.mid(space + 1))},
                            {QStringLiteral("explanation"), QString()}},
                           {}, 0);
    }
}

void CIndexToDB::convertReconciliations() {
    if (isWinFile())
        return;
    const std::unique_ptr<DataDictInfo> report = ReconRptDataType40_DD();
    const std::unique_ptr<DataDictInfo> padded = ReconRptDataType40WithPad_DD();
    const std::unique_ptr<DataDictInfo> attribute = PListItemAttr_DD();
    const int order = CIndexFileByteOrder(*cfile());
    // The walk is used for its record numbers alone. rawRecord then fetches each record with its
    // true length, which the choice of layout below depends on.
    NullRecordBuffer nothing;
    DBKey records(*cfile(), kListIndex, 200);
    CIndexDatabase walk(records, nothing, *this);
    while (!isCancelled() && walk.Step() == kIORead) {
        const uint32_t recNum = walk.GetRecNum();
        const QByteArray bytes = rawRecord(kListIndex, 200, recNum);
        if (bytes.isEmpty()) {
            TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord read failed"));
            continue;
        }
        // Low 16 bits of zero mark the report itself, as in 0x00030000; a number such as
        // 0x00030002 goes on to the attribute test.
        if ((recNum & 0xFFFF) == 0) {
            DataDictInfo& layout = bytes.size() == padded->diskSize() ? *padded : *report;
            dictionaryToEntity(QStringLiteral("reconReports"), unpacked(layout, bytes, order), {}, recNum);
            continue;
        }
        // The right size does not prove that a record is an attribute, since a blob can be just as
        // long. A style above 3 or a special above 5 therefore sends it to the blobs too.
        if (bytes.size() == attribute->diskSize()) {
            const QVariantMap map = unpacked(*attribute, bytes, order);
            if (map.value(QStringLiteral("style")).toInt() <= 3 &&
                map.value(QStringLiteral("special")).toInt() <= 5) {
                dictionaryToEntity(QStringLiteral("reconRptAttributes"), map, {}, recNum);
                continue;
            }
        }
        writeBLOB(QStringLiteral("reconBLOBs"), recNum, bytes.constData(), uint32_t(bytes.size()), 0);
    }
}

// Files each usable record under its own record number. The result is true even when a cancel ends
// the walk early, so it does not show that the list is complete.
bool CIndexToDB::ConvertDictionary(const QString& entity, int32_t key) {
    std::vector<uint8_t> bytes(kDictionaryBytes);
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBKey records(*cfile(), kListIndex, key);
    CIndexDatabase walk(records, buffer, *this);
    quint64 count = 0;
    while (!isCancelled() && walk.Step() == kIORead) {
        const uint32_t recNum = walk.GetRecNum();
        const size_t length = buffer.bytesRead();
        // With fewer than two bytes, length - 2 below would wrap round to a huge size.
        if (recNum == 0 || length < 2)
            continue;
        // A 16-bit value not used, then the text up to its end.
        const char* start = reinterpret_cast<const char*>(bytes.data()) + 2;
        // The search stops at the length read, so text without a NUL ends with its record. A
        // record of 7 bytes, two unused and then ACME with its NUL, gives four characters.
        const auto* end = static_cast<const char*>(std::memchr(start, 0, length - 2));
        const QByteArray raw(start, end ? qsizetype(end - start) : qsizetype(length - 2));
        const QString text = QString::fromUtf8(
            DBBuf::TranscodeCString(raw.constData(), DBBuf::gReadEncoding, kTextEncodingUTF8));
        dictionaryToEntity(entity, {{QStringLiteral("dictString"), text}}, {}, recNum);
        setActivityMsg(QString(), true, ++count);
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    return true;
}

// The bytes are copied without being unpacked or swapped, so they are stored with the file's own
// byte order beside them. A record that is missing or empty writes nothing.
void CIndexToDB::CopyTagBufRecordToDatabase(uint32_t recNum) {
    const QByteArray bytes = rawRecord(kSingleRecordIndex, 0, recNum);
    if (!bytes.isEmpty())
        writeBLOB(QStringLiteral("blobs"), recNum, bytes.constData(), uint32_t(bytes.size()),
                  CIndexFileByteOrder(*cfile()));
}

// Key 14 is converted for files of both editions, key 20 for Mac files alone.
void CIndexToDB::convertDictionaries() {
    ConvertDictionary(QStringLiteral("auditDictItems"), 14);
    if (!isWinFile())
        ConvertDictionary(QStringLiteral("dictItems"), 20);
}

void CIndexToDB::convertCashflowSections() {
    if (!isWinFile())
        CopyTagBufRecordToDatabase(kCashflowSections);
}

} // namespace convert
