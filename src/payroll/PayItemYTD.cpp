/*
 * Finds an employee's year-to-date payroll list and unpacks it from its stored block. GetYTDList
 * turns the date into a record id through the year slots of the preferences, fetches the blob with
 * that id for the employee and decodes its bytes in the order the blob reports. A step that finds
 * nothing ends in an empty optional, and a failed fetch is also logged.
 */
#include "payroll/PayItemYTD.h"

#include "core/DebugLog.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"

#include <QtEndian>

namespace {

constexpr qsizetype kHeaderBytes = 16;
constexpr qsizetype kEntryBytes = 16;

// Reads numbers at byte offsets without checking bounds, so the caller must first compare the
// offsets with the length. It keeps a reference to the bytes, which must outlive it.
class Reader {
public:
    Reader(const QByteArray& bytes, bool little) : bytes_(bytes), little_(little) {}
    uint16_t u16(qsizetype at) const {
        const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + at);
        return little_ ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    uint32_t u32(qsizetype at) const {
        const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + at);
        return little_ ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    // An amount: its 16-bit flags, then its 32-bit magnitude.
    BalType bal(qsizetype at) const {
        BalType b;
        b.SetRaw(u16(at), u32(at + 2));
        return b;
    }

private:
    const QByteArray& bytes_;
    bool little_;
};

} // namespace

std::optional<PayItemYTDList> DecodePayItemYTDBlock(const QByteArray& bytes, int32_t byteOrder) {
    if (bytes.size() < kHeaderBytes)
        return std::nullopt;
    const Reader r(bytes, byteOrder == kByteOrderLittle);
    PayItemYTDList list;
    const qsizetype room = (bytes.size() - kHeaderBytes) / kEntryBytes;
    // The count is held to the whole entries present: 50 bytes leave 34 after the header, room for
    // 2, so a stored count of 5 becomes 2. That keeps the reads below inside the block.
    list.header.numElements = uint16_t(std::min<qsizetype>(r.u16(0) & 0xFF, room));
    list.header.recId = int16_t(r.u16(2));
    list.header.empRec = int16_t(r.u16(4));
    list.header.bits = r.u32(6);
    list.items.reserve(list.header.numElements);
    for (qsizetype k = 0; k < list.header.numElements; ++k) {
        // An entry is 2 bytes of item number, two 6-byte amounts at offsets 2 and 8, and 2 last
        // bytes at 14, which makes 16.
        const qsizetype at = kHeaderBytes + k * kEntryBytes;
        PayItemYTD e;
        e.payItem = int16_t(r.u16(at));
        e.amount = r.bal(at + 2);
        e.wageBase = r.bal(at + 8);
        e.unused = int16_t(r.u16(at + 14));
        list.items.push_back(e);
    }
    return list;
}

int16_t YTDRecordId(DateType date) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs || date.IsZero())
        return 0;
    // A slot with year 0 never matches, and the first slot holding the year wins.
    for (const ExtraDataRef& slot : prefs->YTDRefs())
        if (slot.year != 0 && slot.year == int16_t(date.GetYear()))
            return slot.recNum;
    return 0;
}

std::optional<PayItemYTDList> ReadPayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId,
                                                 int16_t employee) {
    store::Context* context = connection.managedObjectContext();
    if (!context || recId == 0 || employee <= 0)
        return std::nullopt;
    store::FetchRequest request(cPayItemYTDBLOBsTableID,
                                store::Predicate::format(QStringLiteral("recNum == %d && recID == %d"),
                                                         {qint64(employee), qint64(recId)}));
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    if (error.isSet()) {
        DebugPrint(
            QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(__LINE__).arg(error.description()));
        return std::nullopt;
    }
    // Having no stored list is an ordinary outcome and is not logged, unlike the fetch error
    // above.
    if (found.empty() || !found.front())
        return std::nullopt;
    PayItemYTDBLOB blob(kByteOrderLittle);
    Entity2Object(*found.front(), blob);
    return DecodePayItemYTDBlock(blob.blobData.data(), blob.blobData.byteOrder());
}

std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee,
                                         DateType date) {
    const int16_t recId = YTDRecordId(date);
    return recId == 0 ? std::nullopt : ReadPayItemYTDList(connection, recId, employee);
}
