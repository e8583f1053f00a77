#pragma once

// Support of the generated layout tables: member offsets measured on a prototype object (exact for any
// class, polymorphic records included) and the compile-time check that a member suits its type code.

#include "dict/DataDict.h"
#include "dict/DataDictTypes.h"
#include "records/RecordObjects.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <memory>
#include <type_traits>

template <class T>
const T& DDPrototype() {
    static const T prototype{};
    return prototype;
}

template <class Base, class Member>
int16_t DDOffset(const Base& base, const Member& member) {
    return static_cast<int16_t>(reinterpret_cast<const char*>(std::addressof(member)) -
                                reinterpret_cast<const char*>(std::addressof(base)));
}

// Whether a member of type M can hold a field of the code and parameter (the width the converter reads
// and writes there).
template <class M>
constexpr bool DDMemberFits(int32_t code, int16_t param) {
    constexpr bool plain = std::is_trivially_copyable_v<M>;
    constexpr size_t n = sizeof(M);
    switch (code) {
    case kDDText:
    case kDDDocNumber:
        if constexpr (std::is_array_v<M>) {
            return std::is_same_v<std::remove_cv_t<std::remove_all_extents_t<M>>, char> &&
                   n >= size_t(code == kDDDocNumber && param == 0 ? 12 : param);
        } else {
            return false;
        }
    case kDDDateObject:
    case kDDDateObjectAlt:
        return std::is_same_v<M, QDateTime>;
    case kDDAmountObject:
        return std::is_same_v<M, TFBalTypeRef>;
    case kDDString:
        return std::is_same_v<M, QString>;
    default: {
        const size_t width = DataDictPlainMemWidth(code, param);
        return width == 0 || (plain && n == width);
    }
    }
}
