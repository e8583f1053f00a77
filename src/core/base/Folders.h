#pragma once

// The user's standard folders and the program's own folders. Folders made here are private to the user
// (mode 0700); working folders are made with mkdtemp, and a folder that cannot be made is an error, never a
// fall back to a shared folder.

#include <QString>
#include <QUrl>

#include <cstdint>

// Folder-manager codes the callers pass.
inline constexpr int16_t kUserDomain = -32763; // 0x8005

constexpr uint32_t FolderType(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}
inline constexpr uint32_t kPreferencesFolderType = FolderType("pref");
inline constexpr uint32_t kDocumentsFolderType = FolderType("docs");
inline constexpr uint32_t kApplicationSupportFolderType = FolderType("asup");
inline constexpr uint32_t kTemporaryFolderType = FolderType("temp");
inline constexpr uint32_t kCurrentUserFolderType = FolderType("cusr");
inline constexpr uint32_t kTrashFolderType = FolderType("trsh");

namespace FolderURL {
// A file URL of the user's standard folder of that type, created (private) when asked and missing. An
// empty URL for another domain, an unknown type, or a folder that is missing and could not be made.
// The types map to the configuration, documents, data, private temporary, home and trash folders.
QUrl fileURLForFindFolder(int16_t domain, uint32_t folderType, bool createFolder);
QUrl fileURLForUserPreferencesFolder();
QUrl fileURLForUserDocumentsFolder();
QUrl fileURLForUserApplicationSupportFolder();
// A folder of this user inside the system's temporary folder, mode 0700, refused when it is not a real
// folder owned by the user and closed to others.
QUrl fileURLForUserTemporaryFolder();
QUrl fileURLForUserHomeFolder();
QUrl fileURLForTrashFolder();
// True for a file URL whose path names an existing file or folder; false for any other URL.
bool fileExists(const QUrl& url);
} // namespace FolderURL

// Makes sure a folder exists at the path, creating the missing folders (0700) from the root down; true when
// the path ends as a folder. A file on the way gives false.
bool CreateDirectoryFullPath(const QString& path);
// Creates a new, uniquely named private folder inside the parent and answers its path; on failure logs
// "Couldn't create <path>" to the console and answers an empty string.
QString MakeNewUniqueSubDirectory(const QString& parent);
// MakeNewUniqueSubDirectory of the user's private temporary folder; empty on failure.
QString MakeNewTemporaryDirectory();
