#pragma once

// Hand-written in-memory forms of other-edition layouts that a generated structure cannot hold.

#include "core/values/BalType.h"

#include <cstdint>
#include <vector>

// One pay item's year-to-date figures in the other edition's payroll list.
struct OtherPayItemYTDElement {
    int16_t payItem = 0;
    BalType amounts1[4];
    BalType amounts2[4];
    BalType amounts3[4];
};

// The other edition's payroll year-to-date list: a short header and as many elements as numElements says.
// The elements live in `storage`; `elements` points into it for the dictionary.
struct OtherPayItemYTD {
    int16_t numElements = 0;
    int16_t recId = 0;
    int16_t empRec = 0;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
    uint8_t flag4 = 0;
    uint8_t flag5 = 0;
    OtherPayItemYTDElement* elements = nullptr;

    // Sizes the element store to n and points the dictionary at it.
    void Resize(int16_t n) {
        storage.assign(static_cast<size_t>(n < 0 ? 0 : n), OtherPayItemYTDElement{});
        numElements = static_cast<int16_t>(storage.size());
        elements = storage.empty() ? nullptr : storage.data();
    }

    std::vector<OtherPayItemYTDElement> storage;
};
