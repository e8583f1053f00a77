#pragma once

// The record descriptions of the older files, by the names the converters use.

#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"

#include <memory>

namespace convert {

// One custom-field dictionary layout serves both names the converters know it by.
inline std::unique_ptr<DataDictInfo> CustomFieldsDictTypeVentiR1_DD() {
    return CustomFieldsDictTypeMarloR1_DD();
}

} // namespace convert
