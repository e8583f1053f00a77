#pragma once

// The inactive entries and the list windows that hide inactive entries, as a legacy company file keeps
// them in its resource fork. Read once for the conversion, which gives every converted list entry its
// hidden mark and every list window its hide-inactive option.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class InactiveItemList {
public:
    struct Entry {
        int16_t recNum = 0;
        uint8_t delCount = 0;
    };
    struct ListHeader {
        int16_t listId = 0;
        uint32_t resType = 0; // 'I' 'a' 'i' and the list id
        std::vector<Entry> entries;
    };

    // Reads the settings of the legacy file. A file whose resource fork cannot be opened has none (every
    // entry active); a fork that cannot be read leaves none either and sets the error.
    explicit InactiveItemList(const QString& path);

    // The header of a list, or nullptr for a list that is not kept.
    const ListHeader* GetListHeaderPtr(int16_t listId) const;
    // False when the list marks the record number with this delete count inactive.
    bool IsItemActive(int16_t listId, int16_t recNum, uint8_t delCount) const;
    bool IsListWindowFiltered(int16_t windowNumber) const;

    // Empty unless the fork was damaged; the text says what could not be read.
    const QString& error() const { return error_; }

    // The lists kept, in the order they are read.
    static const std::array<int16_t, 13>& ListIds();
    static constexpr uint32_t ListResType(int16_t listId) { return 0x49616900u | uint8_t(listId); }
    static constexpr uint32_t kWindowsResType = 0x4C776B4C; // 'LwkL'

private:
    void read(const QString& path);

    std::array<ListHeader, 13> lists_{};
    std::vector<int16_t> windows_;
    QString error_;
};
