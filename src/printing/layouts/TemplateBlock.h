#pragma once

// The form-template block of a designer template: its header, its form-level field records and its
// tables (a box whose columns are pairs of a heading and a row cell). The block comes from stored
// templates and is untrusted: it is read and checked whole (counts, offsets, label texts, DIM ranges)
// before anything is built from it.

#include "printing/layouts/CFFieldRecord.h"

#include <optional>
#include <utility>
#include <vector>

inline constexpr size_t kTemplateHeaderSize = 48;
inline constexpr size_t kCFTableSize = 40;

// The block's header and records, read and checked; none for a block that is not sound.
struct TemplateBlock {
    int32_t version = 0;
    int16_t formId = 0;
    int32_t textMarginH = 0, textMarginV = 0;
    int16_t keyField = 0;
    int32_t orientation = 0;
    int32_t scaleFactor = 3000;
    std::vector<CF_FIELD> fields;
    struct Table {
        int32_t x = 0, y = 0, w = 0, h = 0, pages = 0;
        int16_t border = 0;
        uint32_t fillColor = 0, borderColor = 0; // 0x00RRGGBB, 0x01000000 transparent white, 0x02000000 none
        std::vector<std::pair<CF_FIELD, CF_FIELD>> columns; // heading cell, row cell
    };
    std::vector<Table> tables;
};
std::optional<TemplateBlock> ReadTemplateBlock(const uint8_t* bytes, size_t size);
