#pragma once

// The commands scripts send to the application, in-process only: there is no outside scripting channel
// (one that made every dialog take its default answer would let any local program confirm anything).

#include <QString>

#include <optional>

namespace ScriptCommands {
// The menu command that prints the front report.
inline constexpr int32_t kPrintReportCommand = 853;

// Turns the suppression of dialogs on.
void suppressAllDialogs();
// Prints the key window's report to a private file and answers its text (UTF-8); nothing when no report
// was printed. The file and its folder are removed after reading.
std::optional<QString> reportAsText();
// The same, answering the file's address; the file stays until the program ends.
std::optional<QString> reportAsUrl();
// 1 when the program waits for the user or has nothing left to do, 0 while it is busy.
int tallyfoldIdle();
} // namespace ScriptCommands
