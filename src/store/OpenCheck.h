#pragma once
// The check of a company file that its open waits on before anything is written to it.

#include "store/StoreValues.h"

#include <QString>

#include <functional>

namespace store {

// What the open must know of the file, in less than Store::checkWholeFile: every page of each table and index
// readable and each tree whole (SQLite's quick check), and each index holding exactly the rows of its table,
// matched by a sum of the rows' hashes read through the index and from the table. The values the rows hold
// are Verify's to judge. Answers as Store::checkWholeFile.
bool checkFileForOpen(const QString& path, const std::function<bool()>& stop, Error* error);

} // namespace store
