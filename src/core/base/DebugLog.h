#pragma once

// The debug log: a plain text file "Tallyfold.log" in the user's Logs folder, opened on demand and appended
// to. Each opening writes a header line; writers bracketed by DebugOpen/DebugClose share one opening.

#include <QString>

#include <cstdint>
#include <functional>

// Sets today's date and time texts; run once at start-up.
void DebugInit();
// Refreshes today's date and time texts from the clock.
void DebugSetDateTime();
// Counts one open without opening the file, so that the writes up to the matching DebugClose share one
// opening (and one header).
void DebugOpen();
// Ends one counted open; at 0 the file is closed and the next write opens it with a fresh header.
void DebugClose();

// Opens the log, writes the formatted text as it stands (no line end is added) and closes the log.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text's UTF-8 bytes.
void DebugPrint(const QString& text);
// Writes an already formatted text (the caller formats with QString::arg).
void DebugNSPrint(const QString& text);
// Writes the printf-style format of string group/index filled with the arguments; when that string does not
// exist, writes "Unknown error resID (<group>, <index>)". The formats of the string lists are written as
// 32-bit programs wrote them: an "l" length modifier reads a 32-bit int.
// The index is taken as an unsigned 16-bit number (declared wider, as a variadic function needs).
void DebugRPrint(int16_t group, int32_t index, ...);

// Where the log lives: <application local data>/Logs/Tallyfold.log.
QString DebugLogPath();
// Puts the Logs folder elsewhere (tests); an empty path restores the default.
void DebugSetLogsFolder(const QString& folder);
// The current open count (for checks of the bracketing).
uint16_t DebugOpenCount();

// The system console (standard error by default). Each text is written unchanged plus one line end.
void ConsoleLog(const QString& text);
using ConsoleSink = std::function<void(const QString&)>;
// Replaces the console (tests); answers the previous sink. An empty sink restores standard error.
ConsoleSink SetConsoleSink(ConsoleSink sink);
