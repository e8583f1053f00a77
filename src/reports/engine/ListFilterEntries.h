#pragma once

// The entries a list-entry report filter offers for one filter kind: the list's named choices (all,
// several chosen entries, the groups the list defines) followed by every entry of the list in its display
// order, each with the value it is stored as in the criterion and the paths the type-ahead matches.

#include "reports/engine/ReportFilterLogic.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class EdListResCritType;
class EdListType;

namespace reports {

inline constexpr int32_t kListFilterSeparator = -32002;
inline constexpr int16_t kListFilterSkippedItem = 32001;

struct ListFilterEntry {
    int32_t critValue = 0;    // the criterion's value for this entry
    bool namedChoice = false; // a named choice rather than a list entry
    int16_t recNum = 0;       // the list entry's record number (0 for a named choice)
    int depth = 0;            // ancestors of the entry
    QString name;             // display name of the entry or the choice
    TypeAheadEntry paths;
    QString category; // the entry's kind, shown in a column of its own
    QString indentedPathString() const { return QString(depth * 4, QLatin1Char(' ')) + name; }
};

class ListFilterEntries {
public:
    explicit ListFilterEntries(int32_t kind);
    ~ListFilterEntries();
    ListFilterEntries(const ListFilterEntries&) = delete;
    ListFilterEntries& operator=(const ListFilterEntries&) = delete;

    // Builds the entries afresh from the company's list (after a change of the list too).
    void reload();

    int32_t kind() const { return m_kind; }
    const ListFilterSetup& setup() const { return m_setup; }
    int16_t listId() const { return m_setup.listId; }
    // The number of named choices that offsets the stored record numbers (0: plain record numbers).
    int16_t numCrits() const;
    const std::vector<ListFilterEntry>& all() const { return m_all; }
    // The list entries alone, named choices left out, in display order (what the type-ahead walks).
    const std::vector<TypeAheadEntry>& typeAhead() const { return m_typeAhead; }
    // Index in all() of the typeAhead() entry i.
    int entryIndex(int i) const { return i < 0 ? -1 : int(m_named) + i; }
    // The first entry whose value is the criterion's value, or -1.
    int indexOfCritValue(int32_t value) const;
    // The type-ahead walks the plain names as well (accounts).
    bool secondWalk() const { return m_setup.listId == 1; }
    const EdListResCritType* critTable() const { return m_table.get(); }

private:
    void addEntry(EdListType* list, int16_t rec);

    int32_t m_kind;
    ListFilterSetup m_setup;
    std::unique_ptr<EdListResCritType> m_table;
    std::vector<ListFilterEntry> m_all;
    std::vector<TypeAheadEntry> m_typeAhead;
    size_t m_named = 0;
};

} // namespace reports
