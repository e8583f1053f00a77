/*
 * Edits the set so that its ranges stay disjoint and never touch. The map is keyed by each range's
 * first number, so upper_bound and one step back finds the only range that can hold a given
 * number. Because neighbours are always joined, equal sets have equal maps, which the defaulted
 * comparison relies on.
 */
#include "users/RecNumIndexSet.h"

#include <algorithm>

void RecNumIndexSet::addRange(int32_t first, int32_t last) {
    if (last < first) {
        return;
    }
    // Merge with a range that overlaps or touches on the left.
    auto it = m_ranges.upper_bound(first);
    if (it != m_ranges.begin()) {
        auto prev = std::prev(it);
        // Widened to 64 bits because adding 1 to the largest int32_t would overflow. With 1..5
        // stored, adding 6..8 gives 1..8.
        if (int64_t(prev->second) + 1 >= first) {
            first = prev->first;
            last = std::max(last, prev->second);
            it = m_ranges.erase(prev);
        }
    }
    // Swallow the ranges that start inside or just after.
    while (it != m_ranges.end() && int64_t(it->first) <= int64_t(last) + 1) {
        last = std::max(last, it->second);
        it = m_ranges.erase(it);
    }
    m_ranges.emplace(first, last);
}

void RecNumIndexSet::remove(int32_t n) {
    auto it = m_ranges.upper_bound(n);
    if (it == m_ranges.begin()) {
        return;
    }
    --it;
    const int32_t first = it->first;
    const int32_t last = it->second;
    if (n > last) {
        return;
    }
    // Erased before the pieces go in, since emplace does nothing when the key exists. Taking 5 out
    // of 1..9 leaves 1..4 and 6..9.
    m_ranges.erase(it);
    if (first < n) {
        m_ranges.emplace(first, n - 1);
    }
    if (n < last) {
        m_ranges.emplace(n + 1, last);
    }
}

void RecNumIndexSet::removeBelow(int32_t value) {
    while (!m_ranges.empty() && m_ranges.begin()->first < value) {
        auto it = m_ranges.begin();
        const int32_t last = it->second;
        m_ranges.erase(it);
        if (last >= value) {
            m_ranges.emplace(value, last);
            return;
        }
    }
}

void RecNumIndexSet::removeFrom(int32_t value) {
    // Works from the top down: with 1..2 and 4..9, a value of 5 leaves 1..2 and 4..4.
    while (!m_ranges.empty() && m_ranges.rbegin()->second >= value) {
        auto it = std::prev(m_ranges.end());
        const int32_t first = it->first;
        m_ranges.erase(it);
        if (first < value) {
            m_ranges.emplace(first, value - 1);
            return;
        }
    }
}

bool RecNumIndexSet::contains(int32_t n) const {
    auto it = m_ranges.upper_bound(n);
    if (it == m_ranges.begin()) {
        return false;
    }
    --it;
    return n <= it->second;
}

int64_t RecNumIndexSet::count() const {
    int64_t total = 0;
    for (const auto& [first, last] : m_ranges) {
        total += int64_t(last) - first + 1;
    }
    return total;
}

int32_t RecNumIndexSet::takeFirst() {
    const int32_t n = first();
    if (!m_ranges.empty()) {
        remove(n);
    }
    return n;
}
