#pragma once

// Reading the program's packed resource structures (stored big-endian) through their dictionaries.

#include "core/base/CarbonResourceMgr.h"
#include "dict/DataDict.h"
#include "records/ByteOrder.h"

namespace CarbonResourceMgr {

// Fills the record from the cursor's position over the rest of the resource, without moving the cursor.
// Fields the resource does not hold keep their values.
inline void ReadFrom(void* record, const DataDictInfo& dict, const Resource& at) {
    if (!at.Exists() || at.AtEnd()) {
        return;
    }
    const uint32_t remaining = at.Remaining();
    const auto n = static_cast<int16_t>(remaining > 32767 ? 32767 : remaining);
    dict.DiskToMem(kByteOrderBig, kHostByteOrder, record, at.GetCurrent(), n, dict.memSize(), false);
}

} // namespace CarbonResourceMgr
