/*
 * Turns the user's changes to a W-2 into one flat run of bytes and back, kept in a record keyed by
 * year id and employee. A save goes through SaveW2Record, box13ToAdjustments, blockOf and
 * EncodeW2AdjustBlock; a load goes through LoadW2Adjustments and DecodeW2AdjustBlock, which lays
 * the result over the W2. The reading functions mirror the writing ones field by field, so a
 * change of order or width on one side has to be made on the other and in the header's size
 * constants. A block that fails its checks loads empty, not half read.
 */
#include "payroll/w2/W2Adjust.h"

#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "payroll/items/W2AdjustRecords.h"
#include "payroll/tax/PayMath.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/BLOB.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace {

constexpr int32_t kPayrollWarnings = 10200;
constexpr int32_t kWarnNoW2Slot = 139;
constexpr uint16_t kBufferRoom = 65000;
// The width counts bytes and includes the final zero, so 30 single-byte characters fit and fewer
// when some take several bytes in UTF-8.
constexpr int kDescriptionBytes = 31;

// A text in a zero-terminated field of width bytes, cut on a character boundary.
void putText(SerializedRecordBuffer& b, const QString& text, int width) {
    // The text is shortened as a QString and encoded again each time, until its bytes leave room
    // for the final zero: width 11 keeps at most 10 bytes.
    QString cut = text;
    QByteArray bytes = cut.toUtf8();
    while (bytes.size() > width - 1) {
        cut.chop(1);
        bytes = cut.toUtf8();
    }
    // Zeros fill the rest, so the field takes exactly width bytes and the fields after it keep
    // their places.
    bytes.resize(width, '\0');
    b.InsertBytes(bytes.constData(), uint16_t(width));
}

bool getText(SerializedRecordBuffer& b, QString& text, int width) {
    QByteArray bytes(width, '\0');
    if (!b.ExtractBytes(bytes.data(), uint16_t(width)))
        return false;
    // The search for the end stops at width, so a field without a final zero still yields only its
    // own bytes.
    text = QString::fromUtf8(bytes.constData(), qstrnlen(bytes.constData(), size_t(width)));
    return true;
}

void putAdjust(SerializedRecordBuffer& b, const W2OneBalAdjust& a) {
    // The fourth byte is padding; getAdjust reads it and ignores it.
    const uint8_t flags[4] = {uint8_t(a.isBox13Adjust), uint8_t(a.isUserAddedToBox13), uint8_t(a.isDirty), 0};
    b << a.anID;
    b.InsertBytes(flags, 4);
    // The count leaves out the spare line, so the reader has to take one line more than it says.
    b << a.databaseAmount << a.newAmount << uint16_t(a.lines.size());
    // The lines in use and the spare one.
    for (size_t k = 0; k <= a.lines.size(); ++k) {
        const W2AdjustLine line = k < a.lines.size() ? a.lines[k] : W2AdjustLine{};
        b << line.amount;
        putText(b, line.description, kDescriptionBytes);
        b << uint8_t(0);
    }
}

bool getAdjust(SerializedRecordBuffer& b, W2OneBalAdjust& a) {
    uint8_t flags[4] = {};
    uint16_t numLines = 0;
    b >> a.anID;
    b.ExtractBytes(flags, 4);
    b >> a.databaseAmount >> a.newAmount >> numLines;
    // Tested before the resize, so a damaged count cannot cause a large allocation. The spare line
    // is included: numLines 2 needs 3 x 38 = 114 bytes.
    if (!b.ok() || b.remaining() < size_t(numLines + 1) * kW2LineBytes)
        return false;
    a.isBox13Adjust = flags[0] != 0;
    a.isUserAddedToBox13 = flags[1] != 0;
    a.isDirty = flags[2] != 0;
    a.lines.resize(numLines);
    // Runs once past numLines to consume the spare line; otherwise the next adjustment would be
    // read 38 bytes too early.
    for (size_t k = 0; k <= numLines; ++k) {
        W2AdjustLine line;
        uint8_t pad = 0;
        b >> line.amount;
        getText(b, line.description, kDescriptionBytes);
        b >> pad;
        if (k < numLines)
            a.lines[k] = line;
    }
    return b.ok();
}

bool readBlock(SerializedRecordBuffer& b, W2AdjustBlock& block) {
    // The size includes the 4-byte size word that the record does not hold, hence the - 4. Testing
    // the minimum of 154 + 58 = 212 first also keeps the unsigned subtraction from wrapping.
    if (block.sizeOfAdjustData < kW2DiskHeaderBytes + kW2DiskSpareBytes ||
        b.remaining() < block.sizeOfAdjustData - 4)
        return false;
    uint16_t numAdjusts = 0;
    b >> block.adjustmentVersion;
    getText(b, block.locality1, 11);
    getText(b, block.locality2, 11);
    getText(b, block.state2, 3);
    getText(b, block.state2ID, 21);
    for (QString& t : block.box14)
        getText(b, t, 31);
    b.ExtractBytes(block.checkBoxes.data(), kW2Checkboxes);
    b >> numAdjusts;
    // Every adjustment takes at least 58 bytes: a count beyond the data is damage, not a length to trust.
    if (!b.ok() || size_t(numAdjusts) * kW2AdjustBytes > b.remaining())
        return false;
    block.adjusts.resize(numAdjusts);
    for (W2OneBalAdjust& a : block.adjusts)
        if (!getAdjust(b, a))
            return false;
    // The spare bytes at the end of the block stay unread in the buffer.
    return true;
}

// Empty is a state apart from zero: box13ToAdjustments recognises a free line by its empty amount
// and empty code.
BalType emptyAmount() {
    BalType e;
    e.SetEmptyDollar();
    return e;
}

// The box 13 items become the first lines of box 13 adjustments: their differences from the payroll
// lines, reusing the adjustments of an earlier save.
void box13ToAdjustments(W2& w2) {
    std::erase_if(w2.box13, [](const Box13Item& i) { return i.code.isEmpty() && i.amount.IsEmpty(); });
    for (W2OneBalAdjust& a : w2.adjustments) {
        if (!a.isBox13Adjust)
            continue;
        // Blanking every box 13 adjustment first frees them all. The loop below gives each item
        // the first blank one and adds a new one only when none is left; those still unused stay
        // in the list as blank entries.
        a.isUserAddedToBox13 = true;
        a.lines.assign(1, W2AdjustLine{emptyAmount(), QString()});
    }
    for (const Box13Item& item : w2.box13) {
        auto it = std::find_if(w2.adjustments.begin(), w2.adjustments.end(), [](const W2OneBalAdjust& a) {
            return a.isBox13Adjust && !a.lines.empty() && a.lines.front().description.isEmpty() &&
                   a.lines.front().amount.IsEmpty();
        });
        // The reference may point at a freshly added element, so it is good only until the next
        // AddBalAdjust lets the vector grow.
        W2OneBalAdjust& a = it != w2.adjustments.end() ? *it : AddBalAdjust(w2.adjustments, 1);
        a.isBox13Adjust = true;
        a.isUserAddedToBox13 = item.userAdded;
        a.lines.resize(1);
        // With 500.00 shown and 450.00 from payroll, 50.00 is stored. An item without a payroll
        // part counts as zero there, so its whole amount becomes the difference.
        BalType difference = BalSubtract(item.amount, item.dbAmount.IsEmpty() ? PayZero() : item.dbAmount);
        // A line in use must not look empty, or the search above would hand it to the next item
        // when its code is empty too.
        difference.ClearEmpty();
        a.lines.front() = {difference, item.code};
    }
}

W2AdjustBlock blockOf(const W2& w2) {
    W2AdjustBlock block;
    block.locality1 = w2.strings[kW2Locality1];
    block.locality2 = w2.strings[kW2Locality2];
    block.state2 = w2.strings[kW2State2];
    block.state2ID = w2.strings[kW2StateID2];
    for (int k = 0; k < 3; ++k)
        block.box14[size_t(k)] = w2.strings[size_t(kW2Box14Text1 + k)];
    for (int k = 0; k < kW2Checkboxes; ++k)
        block.checkBoxes[size_t(k)] = w2.bools[size_t(k)] ? 1 : 0;
    block.adjusts = w2.adjustments;
    // Computed last, because it depends on the adjustments copied just above.
    block.sizeOfAdjustData = W2AdjustBlockSize(block);
    return block;
}

} // namespace

uint32_t W2AdjustBlockSize(const W2AdjustBlock& block) {
    // One adjustment with 2 lines gives 212 + 58 + 2 x 38 = 346, of which 342 bytes are stored.
    uint32_t size = kW2DiskHeaderBytes + kW2DiskSpareBytes;
    for (const W2OneBalAdjust& a : block.adjusts)
        size += kW2AdjustBytes + kW2LineBytes * uint32_t(a.lines.size());
    return size;
}

SerializedRecordBuffer& operator<<(SerializedRecordBuffer& b, const W2AdjustBlock& block) {
    b << block.adjustmentVersion;
    putText(b, block.locality1, 11);
    putText(b, block.locality2, 11);
    putText(b, block.state2, 3);
    putText(b, block.state2ID, 21);
    for (const QString& t : block.box14)
        putText(b, t, 31);
    b.InsertBytes(block.checkBoxes.data(), kW2Checkboxes);
    b << uint16_t(block.adjusts.size());
    for (const W2OneBalAdjust& a : block.adjusts)
        putAdjust(b, a);
    // Without these bytes a block with no adjustments would come to 150 stored bytes, a size of
    // 154, and readBlock would refuse it for being under 212.
    const QByteArray spare(int(kW2DiskSpareBytes), '\0');
    b.InsertBytes(spare.constData(), uint16_t(spare.size()));
    return b;
}

SerializedRecordBuffer& operator>>(SerializedRecordBuffer& b, W2AdjustBlock& block) {
    const uint32_t size = block.sizeOfAdjustData;
    if (!readBlock(b, block)) {
        DebugPrint(
            QStringLiteral("A stored W-2 adjustment block of %1 bytes could not be read; it loads empty.")
                .arg(size));
        // A failed read may already have filled some texts or adjustments; replacing the whole
        // block drops them.
        block = W2AdjustBlock{};
        block.sizeOfAdjustData = size;
    }
    return b;
}

QByteArray EncodeW2AdjustBlock(const W2AdjustBlock& block, int32_t byteOrder) {
    SerializedRecordBuffer b(byteOrder, kBufferRoom);
    b << block;
    return QByteArray(reinterpret_cast<const char*>(b.data()), b.length());
}

W2AdjustBlock DecodeW2AdjustBlock(const QByteArray& stored, int32_t byteOrder) {
    SerializedRecordBuffer b(byteOrder, kBufferRoom);
    W2AdjustBlock block;
    // Rebuilds the size from the stored length, since the size word itself is not in the record.
    block.sizeOfAdjustData = uint32_t(stored.size()) + 4;
    // The length is compared before the cast to 16 bits, where 70000 would turn into 4464 and pass
    // as a short block.
    if (stored.size() > kBufferRoom || !b.InsertBytes(stored.constData(), uint16_t(stored.size()))) {
        DebugPrint(QStringLiteral("A stored W-2 adjustment block of %1 bytes is too long; it loads empty.")
                       .arg(stored.size()));
        return block;
    }
    b >> block;
    return block;
}

W2OneBalAdjust& AddBalAdjust(std::vector<W2OneBalAdjust>& list, int n) {
    // The returned reference points into the vector, so a later addition to the list can
    // invalidate it.
    W2OneBalAdjust& a = list.emplace_back();
    a.databaseAmount = emptyAmount();
    a.newAmount = emptyAmount();
    SetTotLines(a, n);
    return a;
}

void SetTotLines(W2OneBalAdjust& adjust, int n) {
    // Lines that already exist keep their contents when the list grows, and the last ones are lost
    // when it shrinks. A negative n counts as 0.
    adjust.lines.resize(size_t(std::max(n, 0)), W2AdjustLine{emptyAmount(), QString()});
}

bool SaveW2Record(store::TFCoreDataAccess& connection, W2& w2) {
    const int16_t employee = w2.Employee();
    if (employee <= 0)
        return false;
    Prefs* prefs = PrefGetPref();
    // A copy of the year references from before GetRecordId, to tell afterwards whether that call
    // changed them.
    std::array<ExtraDataRef, Prefs::kExtraDataRefCount> slotsBefore{};
    if (prefs)
        slotsBefore = prefs->W2Refs();
    const int16_t recordId = GetRecordId(w2.Year());
    if (recordId == 0) {
        WarnMsg(kPayrollWarnings, kWarnNoW2Slot);
        return false;
    }
    // Changed references are written before the record that relies on them, so that a stored
    // record's year id can be found again on the next load.
    if (prefs && prefs->W2Refs() != slotsBefore)
        PrefsWriteAll(0);
    // Has to run before blockOf, which copies w2.adjustments. It alters w2 itself, and the
    // alteration stays even when the write fails.
    box13ToAdjustments(w2);
    const QByteArray bytes = EncodeW2AdjustBlock(blockOf(w2), kByteOrderLittle);
    W2AdjustBLOB record(kByteOrderLittle);
    record.year = recordId;
    record.recNum = employee;
    record.blobData = BLOB::blobWithBytes(bytes.constData(), bytes.size(), kByteOrderLittle);
    return DBWriteRecord(connection, cW2AdjustBLOBsTableID, record,
                         store::Predicate::format(QStringLiteral("year == %d && recNum == %d"),
                                                  {qint64(recordId), qint64(employee)})) == 1;
}

void LoadW2Adjustments(store::TFCoreDataAccess& connection, W2& w2) {
    // Cleared before the early returns, so a W-2 without a stored record does not keep adjustments
    // loaded earlier.
    w2.adjustments.clear();
    const int16_t employee = w2.Employee();
    store::Context* context = connection.managedObjectContext();
    if (!context || employee <= 0)
        return;
    const int16_t recordId = GetRecordId(w2.Year());
    if (recordId == 0)
        return;
    store::FetchRequest request(cW2AdjustBLOBsTableID,
                                store::Predicate::format(QStringLiteral("year == %d && recNum == %d"),
                                                         {qint64(recordId), qint64(employee)}));
    request.limit = 1;
    store::Error error;
    const auto found = context->fetch(request, &error);
    if (found.empty())
        return;
    W2AdjustBLOB record(kByteOrderLittle);
    Entity2Object(*found.front(), record);
    // The blob states its own byte order, which the decoder follows.
    const W2AdjustBlock block = DecodeW2AdjustBlock(record.blobData.data(), record.blobData.byteOrder());
    w2.adjustments = block.adjusts;
    // An empty stored text leaves the text already in w2 as it is.
    const auto copy = [&w2](int slot, const QString& text) {
        if (!text.isEmpty())
            w2.strings[size_t(slot)] = text;
    };
    copy(kW2Locality1, block.locality1);
    copy(kW2Locality2, block.locality2);
    copy(kW2State2, block.state2);
    copy(kW2StateID2, block.state2ID);
    for (int k = 0; k < 3; ++k)
        copy(kW2Box14Text1 + k, block.box14[size_t(k)]);
    // Unlike the texts, the checkboxes are all replaced, so a block that loads empty clears them.
    for (int k = 0; k < kW2Checkboxes; ++k)
        w2.bools[size_t(k)] = block.checkBoxes[size_t(k)] != 0;
}
