#pragma once

// One record file of an older company file: the layout of its records, their disk size, and the field
// list the outside record-file library is handed for it.

#include "dict/DataDict.h"

#include <memory>
#include <vector>

class DataListInfo {
public:
    explicit DataListInfo(std::unique_ptr<DataDictInfo> dict) : m_dict(std::move(dict)) {}

    const DataDictInfo& dictInfo() const { return *m_dict; }
    int16_t diskSize() const { return m_dict->diskSize(); }

    // The field list over records at base, fields at their disk offsets; made on first use.
    const std::vector<DataListItem>& GetDataList(uint32_t base) {
        if (m_list.empty() || m_base != base) {
            m_list = m_dict->CreateDATALISTFromDict(base, true);
            m_base = base;
        }
        return m_list;
    }

private:
    std::unique_ptr<DataDictInfo> m_dict;
    std::vector<DataListItem> m_list;
    uint32_t m_base = 0;
};
