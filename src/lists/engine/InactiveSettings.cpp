/*
 * Loads the inactive-entry marks and the numbers of filtered list windows from a legacy company
 * file's resource fork, then answers lookups from memory. All reading happens in the constructor:
 * it gives each header its list id and resource type, and read() uses that type to fetch the
 * list's entries. A failed read leaves the marks empty and an error text, so callers must look at
 * error() to tell damage from a file without settings.
 */
#include "lists/engine/InactiveSettings.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Exceptions.h"
#include "lists/engine/EdListTypes.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int16_t kResId = 1;
// One stored entry: record number in bytes 0 and 1, high byte first, delete count in byte 2; byte
// 3 is not read. The bytes 00 05 02 00 give record 5 with delete count 2.
constexpr size_t kEntryBytes = 4;

int16_t be16(const uint8_t* p) {
    return int16_t(uint16_t((uint16_t(p[0]) << 8) | p[1]));
}

} // namespace

const std::array<int16_t, 13>& InactiveItemList::ListIds() {
    static const std::array<int16_t, 13> ids = {
        kAccntsListID, kClassesListID,     kCustomerTypesListID, kItemsListID, kJobTypesListID,
        kMemosListID,  kNamesListID,       kPayMethodsListID,    kTermsListID, kShipListID,
        kToDoListID,   kVendorTypesListID, kVehiclesListID};
    return ids;
}

InactiveItemList::InactiveItemList(const QString& path) {
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i].listId = ListIds()[i];
        lists_[i].resType = ListResType(ListIds()[i]);
    }
    try {
        read(path);
    } catch (const TFException& e) {
        // Half-read settings would mark the wrong entries: keep none.
        for (ListHeader& h : lists_) {
            h.entries.clear();
        }
        windows_.clear();
        error_ = QStringLiteral("The inactive-entry settings of \"%1\" could not be read (%2).")
                     .arg(QFileInfo(path).fileName(), e.name());
    }
}

void InactiveItemList::read(const QString& path) {
    const QFileInfo info(path);
    // The companion is looked for before the fork is opened because a failed open alone is
    // ambiguous: with a "._" file beside it the fork counts as damaged, without one as absent.
    const bool hasCompanion =
        QFileInfo::exists(info.absolutePath() + QStringLiteral("/._") + info.fileName());
    MacSpecificCompanyData fork(path);
    if (fork.refNum() <= 0) {
        if (hasCompanion) {
            throw TFException(QStringLiteral("damaged resource fork"), QString());
        }
        return; // no resource fork: every entry is active
    }
    for (ListHeader& h : lists_) {
        const uint32_t size = fork.GetSize(h.resType, kResId);
        const size_t count = size / kEntryBytes;
        if (count == 0) {
            continue;
        }
        const std::vector<uint8_t> bytes = fork.Read(h.resType, kResId);
        // Whole entries only, of what the resource really holds.
        const size_t whole = std::min(count, bytes.size() / kEntryBytes);
        h.entries.reserve(whole);
        for (size_t i = 0; i < whole; ++i) {
            const uint8_t* p = bytes.data() + i * kEntryBytes;
            h.entries.push_back({be16(p), p[2]});
        }
    }
    if (fork.GetSize(kWindowsResType, kResId) >= 2) {
        const std::vector<uint8_t> bytes = fork.Read(kWindowsResType, kResId);
        // A trailing odd byte is dropped: five bytes give two window numbers.
        for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
            windows_.push_back(be16(bytes.data() + i));
        }
    }
}

const InactiveItemList::ListHeader* InactiveItemList::GetListHeaderPtr(int16_t listId) const {
    for (const ListHeader& h : lists_) {
        if (h.listId == listId) {
            return &h;
        }
    }
    return nullptr;
}

// Both the record number and the delete count must match, so a mark for record 5 with count 2
// leaves record 5 with count 3 active. A list that is not kept has no marks, and its entries are
// active.
bool InactiveItemList::IsItemActive(int16_t listId, int16_t recNum, uint8_t delCount) const {
    const ListHeader* h = GetListHeaderPtr(listId);
    if (!h) {
        return true;
    }
    return std::none_of(h->entries.begin(), h->entries.end(),
                        [&](const Entry& e) { return e.recNum == recNum && e.delCount == delCount; });
}

bool InactiveItemList::IsListWindowFiltered(int16_t windowNumber) const {
    return std::find(windows_.begin(), windows_.end(), windowNumber) != windows_.end();
}
