#pragma once

// The program's folders in the user's documents and the files shipped with the program that go into
// them on the first launch. A copy never replaces a file the user already has.

#include <QString>

// The sub-folder of the parent named by the localized string of the key, made with any missing folders
// above it; empty when it cannot be made (or a file is in its place). An existing folder is left alone.
QString CreateDocSubFolder(const QString& parent, const QString& nameKey);

// Copies shipped files into the destination folder. With allOfType: every file of the bundle's sub-folder
// named by the key's localized string N whose extension is N. Otherwise the bundle's file N, or, when it
// has none and embedded applications may be searched, the first application bundle inside the bundle
// that has it. Failures are not reported; answers the number of files copied.
int CopyRequiredFiles(const QString& destination, const QString& nameKey, bool allOfType,
                      bool searchEmbeddedApplications);

// The folder of the files shipped with the program (tests put it elsewhere; empty: the built-in one).
QString ShippedFilesFolder();
void SetShippedFilesFolder(const QString& folder);
