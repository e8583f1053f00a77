#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// An ordered set of record numbers kept as disjoint ranges, so that a pool of two billion free numbers costs
// a few entries. Numbers are handed out lowest first.
class RecNumIndexSet {
public:
    RecNumIndexSet() = default;

    // Adds first..last (inclusive); nothing when last < first.
    void addRange(int32_t first, int32_t last);
    void add(int32_t n) { addRange(n, n); }
    void remove(int32_t n);
    // Removes every number below the value.
    void removeBelow(int32_t value);
    // Removes every number from the value up.
    void removeFrom(int32_t value);

    bool contains(int32_t n) const;
    bool isEmpty() const { return m_ranges.empty(); }
    int64_t count() const;
    // The lowest number; 0 when empty (0 is never a record number).
    int32_t first() const { return m_ranges.empty() ? 0 : m_ranges.begin()->first; }
    // The highest number; 0 when empty.
    int32_t last() const { return m_ranges.empty() ? 0 : m_ranges.rbegin()->second; }
    // The lowest number, taken out of the set; 0 when empty.
    int32_t takeFirst();
    // The number of disjoint ranges.
    std::size_t rangeCount() const { return m_ranges.size(); }

    bool operator==(const RecNumIndexSet&) const = default;

private:
    std::map<int32_t, int32_t> m_ranges; // first -> last, disjoint and not touching
};
