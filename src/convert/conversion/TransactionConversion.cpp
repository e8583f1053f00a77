// The transaction steps of the older-file converter: headers, lines, memorized transactions, links and
// the audit trail. Amounts and balances travel as the records hold them.

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/base/DebugLog.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "records/ByteOrder.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"

#include <algorithm>
#include <set>
#include <vector>

namespace convert {

namespace {

constexpr int kTxnCallback = 1;

// Also true for an empty text, so the caller tests the length first.
bool allNines(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('9'); });
}

} // namespace

// Maps a line's view number to the store's: 0 to 26 stay, 30 becomes 21, and 27, 28, 29 and 31
// become 0. Anything else, negative numbers included, has no equivalent and gives none.
std::optional<int> CIndexToDB::storeView(int legacyView) {
    if (legacyView >= 0 && legacyView <= 26)
        return legacyView;
    // Has to come before the range test below, which would turn 30 into 0.
    if (legacyView == 30)
        return 21;
    if (legacyView >= 27 && legacyView <= 31)
        return 0;
    return std::nullopt;
}

void CIndexToDB::convertTransactionsMasters() {
    // Whether the file will make a round trip only matters for Windows files; Mac files have a
    // single header layout.
    convertMastersToEntity(QStringLiteral("masters"),
                           !isWinFile()      ? MasterDataListInfo40()
                           : willRoundTrip() ? MasterDataListInfo32001()
                                             : MasterDataListInfo(),
                           8, 0, kTxnCallback);
}

void CIndexToDB::convertMemorizedTransactionsMasters() {
    // Same layouts as for ordinary headers. Memorized headers lie in index 12 under search key 0,
    // and their lines in the same index under key 1.
    convertMastersToEntity(QStringLiteral("memTxnMasters"),
                           !isWinFile()      ? MasterDataListInfo40()
                           : willRoundTrip() ? MasterDataListInfo32001()
                                             : MasterDataListInfo(),
                           12, 0, kTxnCallback);
}

void CIndexToDB::convertTransactionsTargets() {
    convertTargetsToEntity(QStringLiteral("targs"), isWinFile() ? TargDataListInfo() : TargDataListInfo40(),
                           49, 0, kTxnCallback);
}

void CIndexToDB::convertMemorizedTransactionsTargets() {
    // Starts at key 1 to pass over the memorized headers, which share this index under key 0.
    convertTargetsToEntity(QStringLiteral("memTxnTargs"),
                           isWinFile() ? TargDataListInfo() : TargDataListInfo40(), 12, 1, kTxnCallback);
}

// Walks the headers under one search key. The walk fills the buffer at each step, and the buffer's
// field map goes to the store along with a few values worked out here, which override the fields
// of the same name.
void CIndexToDB::convertMastersToEntity(const QString& entity, std::unique_ptr<DataListInfo> layout,
                                        int index, int32_t searchKey, CallBackType callback) {
    LegacyDataList list(std::move(layout));
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBKey headers(*cfile(), int16_t(index), searchKey);
    CIndexDatabase walk(headers, buffer, *this, callback);
    // Cancellation is tested before the step, so a cancelled conversion reads no further record.
    while (!isCancelled() && walk.Step() == kIORead) {
        const QVariantMap& map = buffer.fieldMap();
        QVariantMap overrides;
        if (isWinFile()) {
            overrides.insert(QStringLiteral("nameIsTaxable"),
                             isWinTaxable(map.value(QStringLiteral("salesTaxCode")).toUInt()));
            overrides.insert(QStringLiteral("toEmail"),
                             map.value(QStringLiteral("paperMailState")).toInt() == 1);
        } else {
            // Mac headers are all stored as active.
            overrides.insert(QStringLiteral("isActive"), true);
        }
        dictionaryToEntity(entity, map, overrides, walk.GetRecNum());
    }
}

// Walks the lines of an index and stores them with their view, document number and flags adapted.
// For ordinary lines of Windows files it also notes on the customer's name record which
// transaction holds its estimate.
void CIndexToDB::convertTargetsToEntity(const QString& entity, std::unique_ptr<DataListInfo> layout,
                                        int index, int32_t startKey, CallBackType callback) {
    LegacyDataList list(std::move(layout));
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBIndex lines(*cfile(), int16_t(index));
    CIndexDatabase walk(lines, buffer, *this, callback);
    // Zero leaves the walk at its own starting point.
    if (startKey != 0)
        walk.SetSearchKey(startKey);
    const bool win = isWinFile();
    // Memorized lines share this code but must not touch the names, so the entity decides.
    const bool estimates = entity == QLatin1String("targs");
    std::set<int> estimateNamed; // names whose estimate was set here
    for (;;) {
        // Unlike the header walk, this one also goes on after a near match of the key; any other
        // result ends it.
        const IOReturnType r = walk.Step();
        if (isCancelled() || (r != kIORead && r != kIONearSameKey))
            break;
        const QVariantMap& map = buffer.fieldMap();
        const uint32_t recNum = walk.GetRecNum();
        QVariantMap overrides;
        QString document = map.value(QStringLiteral("document")).toString();
        const bool toPrint = map.value(QStringLiteral("toPrint")).toBool();
        if (win) {
            overrides.insert(QStringLiteral("isTaxable"),
                             isWinTaxable(map.value(QStringLiteral("salesTaxCode")).toUInt()));
            overrides.insert(QStringLiteral("toEmail"), map.value(QStringLiteral("ippState")).toInt() == 1);
            const bool inactive = map.value(QStringLiteral("isInactive")).toBool();
            overrides.insert(QStringLiteral("isActive"), !inactive);
            // States from 3 up are folded into 2, while 0, 1 and 2 pass through from the field map
            // unchanged.
            if (map.value(QStringLiteral("cleared")).toInt() >= 3)
                overrides.insert(QStringLiteral("cleared"), 2);
            const int legacyView = map.value(QStringLiteral("view")).toInt();
            const std::optional<int> view = storeView(legacyView);
            if (!view) {
                // A view without an equivalent ends the whole step with an error; the lines
                // handled before it have already been passed on.
                TF_CONVERT_ERROR(*this, QStringLiteral("Line %1 has the view %2, which has no equivalent.")
                                            .arg(recNum)
                                            .arg(legacyView));
                return;
            }
            overrides.insert(QStringLiteral("view"), *view);
            // A line still to be printed whose document is more than ten nines gets no document:
            // eleven nines are cleared, ten are kept. The Mac branch clears exactly eleven.
            if (toPrint && document.size() > 10 && allNines(document))
                document.clear();
            // Narrowed to a signed 16-bit number, so 65535 becomes -1 and fails the test for a
            // positive name below.
            const int name = int16_t(map.value(QStringLiteral("name")).toInt());
            if (estimates && map.value(QStringLiteral("isEstimate")).toBool() && !inactive &&
                map.value(QStringLiteral("isSource")).toBool() && name > 0 && !estimateNamed.count(name)) {
                store::Error error;
                // Finds only names the store already holds, so they have to be there before the
                // lines are converted. For a name not found, nothing is set.
                const std::vector<store::ObjectPtr> found = context().fetch(
                    store::FetchRequest(QStringLiteral("names"),
                                        store::Predicate::keyEquals(QStringLiteral("recNum"), name)),
                    &error);
                if (error.isSet())
                    ConsoleLog(QStringLiteral("Code/Database/CIndexToDB: reading name %1 failed: %2")
                                   .arg(name)
                                   .arg(error.description()));
                // The first suitable line wins: an estimate already set on the name is kept. The
                // set of names spares a fetch for further lines of a name that was set here.
                if (!found.empty() && found.front()->value(u"estimateRecNum").toLongLong() == 0) {
                    found.front()->setPrimitiveValue(QStringLiteral("estimateRecNum"),
                                                     map.value(QStringLiteral("master")).toLongLong());
                    estimateNamed.insert(name);
                }
            }
        } else {
            if (toPrint && document == QLatin1String("99999999999"))
                document.clear();
            overrides.insert(QStringLiteral("isActive"), true);
        }
        overrides.insert(QStringLiteral("document"), document);
        // Worked out from the document after the clearing above, so that text and number agree.
        overrides.insert(QStringLiteral("documentNum"), qint64(ExtractDocumentNum(document)));
        dictionaryToEntity(entity, map, overrides, recNum);
    }
}

// Stores the links between transactions from records of one fixed layout, with one side taken from
// the index key.
void CIndexToDB::convertTransactionsLinks() {
    const std::unique_ptr<DataDictInfo> layout = isWinFile() ? LinkFType_DD() : LinkFType40_DD();
    const int16_t size = layout->diskSize();
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(size, 1)));
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    DBIndex links(*cfile(), 7);
    CIndexDatabase walk(links, buffer, *this);
    const int order = CIndexFileByteOrder(*cfile());
    while (!isCancelled() && walk.Step() == kIORead) {
        const QVariantMap map =
            layout->DiskToMem(order, kHostByteOrder, nullptr, disk.data(), size, 0, false);
        // This value is not read from the record but from the key it is filed under.
        QVariantMap overrides{{QStringLiteral("mOne"), walk.GetNumericKey()}};
        const int type = map.value(QStringLiteral("type")).toInt();
        // Windows link types outside 2 to 19 are stored as 0, so 1 and 20 both become 0. Mac types
        // go as they are.
        if (isWinFile() && (type < 2 || type > 19))
            overrides.insert(QStringLiteral("type"), 0);
        dictionaryToEntity(QStringLiteral("links"), map, overrides, walk.GetRecNum());
        // Cleared for the next step, so that a shorter record does not inherit this one's last
        // bytes.
        std::fill(disk.begin(), disk.end(), 0);
    }
}

// Lines and headers of the audit trail share index 14: the lines lie under key 0 and are stored
// first, the headers follow from key 1 on.
void CIndexToDB::convertAuditTrail() {
    const bool win = isWinFile();
    {
        LegacyDataList list(win ? AuditTargDataListInfo() : AuditTargDataListInfo40());
        CompressedRecordBuffer buffer(list, nullptr, *cfile());
        DBKey lines(*cfile(), 14, 0);
        CIndexDatabase walk(lines, buffer, *this);
        while (!isCancelled() && walk.Step() == kIORead)
            dictionaryToEntity(QStringLiteral("auditTargets"), buffer.fieldMap(), {}, walk.GetRecNum());
        // A walk that was told to quit must not be followed by the headers, so both conditions end
        // the step.
        if (isCancelled() || walk.quit())
            return;
    }
    LegacyDataList list(win ? AuditMasterDataListInfo() : AuditMasterDataListInfo40());
    CompressedRecordBuffer buffer(list, nullptr, *cfile());
    DBIndex headers(*cfile(), 14);
    CIndexDatabase walk(headers, buffer, *this);
    // Moves past the lines already stored under key 0.
    walk.SetSearchKey(1);
    // Goes on for every result that counts as good, not just for a plain read, because the headers
    // are spread over many keys.
    while (!isCancelled() && IORetOK(walk.Step())) {
        // The number travels only as a field: these take no part in the wiring.
        const QVariantMap overrides{{QStringLiteral("key"), walk.GetLongKey()},
                                    {QStringLiteral("recNum"), qint64(walk.GetRecNum())}};
        dictionaryToEntity(QStringLiteral("auditMasters"), buffer.fieldMap(), overrides, 0);
    }
}

} // namespace convert
