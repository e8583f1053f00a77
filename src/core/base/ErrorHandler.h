#pragma once

// The one entry point for internal inconsistencies: writes a line to the debug log, tells the user in a
// stop alert that technical support must be contacted, then goes on or ends the program.

#include <QString>

#include <cstdint>
#include <functional>

// Reports an internal error found at file/line. locationCode names the check (every call site passes its
// own constant); value is any helpful number (0 when none). A continuable error returns 1; otherwise the
// program ends with status 42. The text, when not empty, is added to the alert.
int16_t ErrorHandler(const char* file, int16_t line, int16_t locationCode, int32_t value, int16_t continuable,
                     const QString& text = QString());

// ErrorHandler with the call site's file and line.
#define TF_ERROR(code, value, continuable) ErrorHandler(__FILE__, __LINE__, (code), (value), (continuable))
#define TF_ERROR_TEXT(code, value, continuable, text)                                                        \
    ErrorHandler(__FILE__, __LINE__, (code), (value), (continuable), (text))

// Stops the application's run loop and ends the process with the status.
[[noreturn]] void StopAndExit(int status);
// Ends the process with the abort signal, so that the crash reporter takes over.
[[noreturn]] void AbortProcess();

// How library code ends the process. Tests install a hook that throws instead; a hook that returns is
// followed by the real exit, so the caller never goes on.
enum class ProcessEnd { Exit, Abort };
using ProcessEndHook = std::function<void(ProcessEnd how, int status)>;
// Installs the hook and answers the previous one; an empty hook restores the real exit.
ProcessEndHook SetProcessEndHook(ProcessEndHook hook);

// Where the alert sends the user for help (the user default "SupportURL" overrides it).
QString TechnicalSupportURL();
