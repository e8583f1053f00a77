#pragma once

// The saved desktop: each window that wants to come back describes itself when the desktop is saved
// (on "NOTIFY_SAVEDESKTOP") by a batch command, kept per user in the user defaults; the next open
// replays the descriptions. Saved records come from a file the user can edit, so each is checked before
// it is replayed and a damaged one is skipped.

#include "core/base/AlertService.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class BatchCommand;
class StoredCommand;
class TFCompanyFileDoc;

inline constexpr int16_t kDeskVersion = 8;

// Whether the current user saves the desktop by hand ("TFDESKTOP_MANUAL_KEY_<user UUID>").
bool DesktopIsManual();
// The user-defaults key of the current user's desktop dictionary (manual or automatic).
QString DesktopDictionaryKey();

// Saves the current user's desktop now; true when it was committed.
bool SaveDesktop();
// Records one window while a save runs (nothing otherwise, and nothing for a hidden window).
void SaveWindowRestoreInfo(TFWindowRef window, int16_t commandId, BatchCommand* command);
void SaveWindowRestoreInfoWithStoredCommand(TFWindowRef window, const StoredCommand& command);
// Reopens the saved desktop of the document's user.
void RestoreDesktop(TFCompanyFileDoc* doc);
// The open windows as the desktop records them, the saved desktop left as it was: for a command that closes
// them for a while and opens them again after (ReopenDesktop).
QVariantMap CaptureDesktop();
void ReopenDesktop(const QVariantMap& desktop);
bool InRestoreDesktop();
// Replays a desktop dictionary: front window last, so that it ends in front. Answers how many windows
// were reopened; records that do not decode or claim more than they hold are skipped.
int ReplayDesktopRecords(const QVariantMap& desktop);
// Reopens one window from a reopen dictionary ("commandId", "dataVersion", "dataByteOrder",
// "firstDataPointer", "secondDataPointer").
void DecodeAndRunBatchCommand(const QVariantMap& dictionary);

// Makes a stored command from its archive; none for an archive of an unknown kind. Installed by the
// areas whose windows save stored commands.
using StoredCommandDecoder = std::function<std::unique_ptr<StoredCommand>(const QByteArray& archive)>;
void SetStoredCommandDecoder(StoredCommandDecoder decoder);
// A stored command class by the name its archive keeps under "$class": its archives go to its own decoder
// (an empty decoder removes the class). An archive of a class no one registered reopens nothing.
void RegisterStoredCommandClass(const QString& className, StoredCommandDecoder decoder);
// The command of a stored archive: its class's decoder when one is registered under the archive's
// "$class", else the general decoder; none for anything else.
std::unique_ptr<StoredCommand> DecodeStoredCommand(const QByteArray& archive);

// The screen rectangle (top-left origin) of a window's forms view; none for a window without one. The
// interface installs it; without it every window is saved without one.
using FormsViewBoundsProvider = std::function<std::optional<QRect>(TFWindowRef window)>;
void SetFormsViewBoundsProvider(FormsViewBoundsProvider provider);
