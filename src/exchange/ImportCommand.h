#pragma once

// The import command and the record-number map of one import.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace exchange {

// Maps the record numbers of a source to the numbers the import made.
class MapTable {
public:
    // Adds the pair unless the key is there already (the first value stays); false when it cannot grow.
    bool AddToTableH(uint32_t key, uint32_t value);
    uint32_t MapKey2ValueH(uint32_t key, bool& found) const;
    // Changes the value of a key that is there; an absent key stays absent.
    void UpdateTableH(uint32_t key, uint32_t value);
    size_t size() const { return map_.size(); }

private:
    std::map<uint32_t, uint32_t> map_;
};

class Array {
public:
    bool AddToArrayH(uint32_t value);
    bool IsInArrayH(uint32_t value) const;
    size_t size() const { return values_.size(); }

private:
    std::vector<uint32_t> values_;
};

// What the import command needs of the parts above it (backup, the open panel); filled at start-up.
struct ImportCommandHooks {
    // Makes a backup of the company file: 0 made, 1 failed, 2 cancelled by the user.
    std::function<int()> doBackup;
    // The file the user chose in the import open panel; empty when cancelled.
    std::function<QString()> chooseFile;
};
ImportCommandHooks& importCommandHooks();

// Imports a file into the open company (without one the user chooses it). Answers the import's result.
int DoImport(const QString& file, bool silentSuccess, bool forceBackup);
// Imports a resource file of the program with a section selector; true when it was read to its end.
bool DoSelectiveImport(const QString& resourceName, const QString& selector);
// The file the user chooses in the open panel; empty when cancelled.
QString GetImportFileName();

} // namespace exchange
