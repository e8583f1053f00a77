#pragma once

// A hand-written record of the kind the older-file layouts describe: polymorphic, members in another order
// than the stored fields, a renamed member, a nested structure, an array and a separately held block.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/RecordBase.h"

#include <memory>

struct HandItem {
    BalType amount;
    int16_t payItem = 0;
};

struct HandCrit {
    int32_t macro = 0;
    DateType lowDate;
};

class HandRec : public DBRecordInfo {
public:
    HandRec() : m_crit(std::make_unique<HandCrit>()), crit(m_crit.get()) {}

    char name[10] = {};
    struct {
        int16_t top = 0;
        int16_t left = 0;
    } pos;
    HandItem items[3];
    uint8_t deleted = 0;

private:
    std::unique_ptr<HandCrit> m_crit;

public:
    HandCrit* crit;
};
