#pragma once

// Every layout table the program carries, for the self-check and for code that walks all layouts.

#include "dict/DataDict.h"

#include <memory>
#include <span>

struct DataDictLayout {
    const char* table;
    const char* accessor;
    std::unique_ptr<DataDictInfo> (*wrapper)();
    int16_t statedDiskSize;
    int16_t statedEntries;
    bool variableTexts;    // the stated size excludes variable-length texts
    bool ownMemoryForm;    // the memory structure is generated from the layout itself
    void* (*makeRecord)(); // a new default record of the layout's memory form
    void (*freeRecord)(void*);
};

std::span<const DataDictLayout> DataDictCatalogue();
