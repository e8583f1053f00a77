#pragma once
// The checks of a company file that its open, and Verify, read from its pages.

#include "store/StoreValues.h"

#include <QString>

#include <functional>

namespace store {

// What the open must know of the file, in less than Store::checkWholeFile: every page of each table and index
// readable and each tree whole, and each index holding exactly the rows of its table, matched by a sum of
// their hashes. Read from the file's pages on several threads; a file or table that read cannot judge, and
// any damage it finds, SQLite's quick check and the same sums read through SQLite judge. The values the rows
// hold are Verify's to judge. Answers as Store::checkWholeFile.
bool checkFileForOpen(const QString& path, const std::function<bool()>& stop, Error* error);
// The same through SQLite alone, a table at a time on 3 connections: SQLite's quick check and the sums.
bool checkFileForOpenBySqlite(const QString& path, const std::function<bool()>& stop, Error* error);
// What Verify must know of the file, as Store::checkWholeFile proves it: read from the pages as
// checkFileForOpen reads them, with SQLite's integrity check for what that read leaves, for a table whose
// keys an index keeps unique, and for any file it does not call sound, whose answer and finding stand.
// Answers as Store::checkWholeFile.
bool checkFileForVerify(const QString& path, const std::function<bool()>& stop, Error* error);

} // namespace store
