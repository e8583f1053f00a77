/*
 * Keeps the open company's custom-field labels in one shared dictionary and stores changes to them
 * in a single record. CustomDictInitMod must succeed before labels can be read; until then, and
 * after CustomDictTermMod or a rename that could not be stored, label reads answer empty text.
 * Which entry a list column or form style shows is asked of the registered CustomFieldUsers.
 * Labels keep their ampersands doubled in memory as in the store, and only CustomDictGetLabel
 * undoes that.
 */
#include "records/CustomDict.h"

#include "core/base/ErrorHandler.h"
#include "records/RecordIO.h"

#include <cstring>

namespace {

std::unique_ptr<CustomFieldsDict>& dictionary() {
    // Null while no dictionary is loaded. A reset or reload leaves pointers handed out earlier by
    // CustomFieldsDictionary dangling.
    static std::unique_ptr<CustomFieldsDict> d;
    return d;
}

CustomFieldUsers*& users() {
    // Borrowed, not owned: whoever registers it must pass null to SetCustomFieldUsers before
    // destroying it.
    static CustomFieldUsers* u = nullptr;
    return u;
}

constexpr uint32_t kDictRecNum = 1;
const QString kRecNum = QStringLiteral("recNum");

int entryOf(int16_t listId, int n) {
    // Item entry 2 becomes 17, while entry 2 of another list stays 2. The range is left for the
    // callers to check.
    return listId == kItemListID ? n + kItemEntryBase : n;
}

QString doubled(const QString& label) {
    QString s = label;
    return s.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

QString undoubled(const QString& label) {
    QString s = label;
    return s.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

void SetCustomFieldUsers(CustomFieldUsers* u) {
    users() = u;
}

CustomFieldsDict* CustomFieldsDictionary() {
    return dictionary().get();
}

bool CustomDictInitMod(store::TFCoreDataAccess& connection) {
    dictionary() = std::make_unique<CustomFieldsDict>();
    CustomFieldsDict& d = *dictionary();
    if (DBReadRecord(connection, cCustomFieldsDictsTableID, kDictRecNum, &d, kRecNum) != kReadFound) {
        if (!CustomDictCreateDict(connection, d)) {
            TF_ERROR(376, 0, 1);
            // Dropped on failure, so that later calls see no dictionary rather than a half-made
            // one.
            dictionary().reset();
            return false;
        }
    }
    if (d.hdr.dictVersion <= 1)
        return true;
    // A dictionary of a newer program: none rather than a misread one.
    TF_ERROR(378, d.hdr.dictVersion, 1);
    dictionary().reset();
    return false;
}

void CustomDictTermMod() {
    dictionary().reset();
}

bool CustomDictCreateDict(store::TFCoreDataAccess& connection, CustomFieldsDict& dict) {
    dict.hdr.dictVersion = 1;
    dict.hdr.numEntries = 0;
    for (FieldEntry& e : dict.entry) {
        e.label = EmptyText();
        ++dict.hdr.numEntries;
    }
    dict.recNum = int32_t(kDictRecNum);
    bool ok = true;
    if (DBWriteRecord(connection, cCustomFieldsDictsTableID, kDictRecNum, dict, kRecNum) != 1) {
        TF_ERROR(379, 0, 1);
        ok = false;
    }
    // Reading back leaves dict holding what the store has. It runs even after a failed write, but
    // ok then stays false, so the caller still sees a failure.
    if (DBReadRecord(connection, cCustomFieldsDictsTableID, kDictRecNum, &dict, kRecNum) != kReadFound) {
        TF_ERROR(379, 1, 1);
        return false;
    }
    return ok;
}

QString CustomDictGetLabel(int16_t listId, int n, bool) {
    return undoubled(CustomDictGetLabelDirectIndex(entryOf(listId, n)));
}

QString CustomDictGetLabelDirectIndex(int entry) {
    if (!dictionary() || entry < 0 || entry >= CustomFieldsDict::kEntries)
        return EmptyText();
    return dictionary()->entry[size_t(entry)].label;
}

void CustomDictGetLabelDirectIndex(char* buffer, size_t size, int entry) {
    if (!buffer || size == 0)
        return;
    const QByteArray text = CustomDictGetLabelDirectIndex(entry).toUtf8();
    const size_t n = std::min(size - 1, size_t(text.size()));
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = 0;
}

int CustomDictIndexInUse(int entry, int kind) {
    CustomFieldUsers* u = users();
    if (!u)
        return -1;
    if (entry >= kItemEntryBase) {
        // Item entries have no name kinds, so a nonzero kind finds nothing for them.
        if (kind != 0)
            return -1;
        for (int i = 0; i < 5; ++i) {
            const int16_t slot = u->itemColumnSlot(i);
            if (slot >= 0 && slot + kItemEntryBase == entry)
                return i;
        }
        return -1;
    }
    // With kind 0 the kinds are searched from 1 to 3 and the first column found is returned, so
    // the answer does not tell which kind it belongs to.
    for (int k = 1; k <= 3; ++k) {
        if (kind != 0 && kind != k)
            continue;
        for (int column = 0; column < 7; ++column)
            if (u->nameColumnSlot(k, column) == entry)
                return column;
    }
    return -1;
}

bool CustomDictFieldOnForm(store::TFCoreDataAccess& connection, int16_t listId, int entry, int kind,
                           const QString& label) {
    return users() && users()->fieldOnForm(connection, listId, entry, kind, label);
}

bool CustomDictChangeLabel(store::TFCoreDataAccess& connection, int16_t listId, const QString& newLabel,
                           int n) {
    if (!dictionary())
        return false;
    const int entry = entryOf(listId, n);
    if (entry < 0 || entry >= CustomFieldsDict::kEntries)
        return false;
    const bool same = dictionary()->entry[size_t(entry)].label == newLabel;
    // The doubled form goes to the styles and the record alike: R&D becomes R&&D.
    const QString stored = doubled(newLabel);
    BeginTransaction(connection);
    // Called inside the transaction, so that what the styles store through this connection ends
    // together with the record.
    CustomDictFieldOnForm(connection, listId, entry, -1, stored);
    if (!same) {
        // The record as this store transaction holds it: an earlier rename of the same transaction is kept.
        CustomFieldsDict changed;
        if (DBReadRecord(connection, cCustomFieldsDictsTableID, kDictRecNum, &changed, kRecNum) != kReadFound)
            changed = *dictionary();
        changed.entry[size_t(entry)].label = stored;
        if (DBWriteRecord(connection, cCustomFieldsDictsTableID, kDictRecNum, changed, kRecNum) != 1) {
            EndTransaction(connection, true);
            TF_ERROR(377, 1, 1);
            dictionary().reset();
            return false;
        }
        // The label in memory follows the file once the outermost commit went through.
        connection.afterCommit([entry, stored] {
            // The dictionary may have been dropped between the rename and the commit, so it is
            // looked up again here rather than captured.
            if (dictionary())
                dictionary()->entry[size_t(entry)].label = stored;
        });
    }
    // A rename whose commit fails is not reported as done; the dictionary is read again next time.
    if (EndTransaction(connection, true).isSet()) {
        dictionary().reset();
        return false;
    }
    return true;
}

void CustomFieldsSetOffsets(int kind, std::array<int64_t, 7>& out) {
    for (int column = 0; column < 7; ++column) {
        const int16_t slot = users() ? users()->nameColumnSlot(kind, column) : int16_t(-1);
        // Slot 3 gives 140 + 12 = 152; with no users registered each of the seven columns gives
        // 264.
        out[size_t(column)] = slot >= 0 ? 140 + 4 * int64_t(slot) : 264;
    }
}

void CustomFieldsAddDefaultsToTarget(store::TFCoreDataAccess&, Target& line, const Item& item, int styleId) {
    if ((styleId != 600 && styleId != 700) || !users())
        return;
    for (int column = 0; column < 5; ++column) {
        const int16_t slot = users()->itemColumnSlot(column);
        // The slot indexes both custFieldData arrays, so a value outside 0 to 4 is passed over
        // like an unused column.
        if (slot < 0 || slot >= 5 || !users()->styleUsesItemField(styleId, slot))
            continue;
        line.custFieldData[size_t(slot)] = item.custFieldData[size_t(slot)];
    }
}
