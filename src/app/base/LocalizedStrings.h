#pragma once

#include <QHash>

#include <QString>
#include <cstdint>

// The program's localised strings by key. They live in string list kLocalizedStringsGroup, one
// "key=text" entry per string; every area adds its keys there in its own source file.
inline constexpr int16_t kLocalizedStringsGroup = 32000;

// Reads the table from the program's resources; entries without "=" are skipped.
QHash<QString, QString> LoadLocalizedStrings();
// The same for another string list of "key=text" entries.
QHash<QString, QString> LoadKeyedStrings(int16_t group);
// Makes the table the one that AppServices::localizedString answers from (the key itself when absent).
void InstallLocalizedStrings();
