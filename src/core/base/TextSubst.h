#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>

#include <QString>
#include <QUrl>

// Fills the numbered placeholders %1 to %9 of a text with C-string arguments (1-based); an absent or null
// argument and %0 vanish, "%" before any other character is dropped (so "%%" gives "%"), and a "%" at the
// end is dropped. Only one digit counts; inserted arguments are not expanded again.
QString ParamStringV(const QString& text, std::span<const char* const> args);

// Puts the values in turn into the first "%@" of the text; a value finding none left is dropped.
QString FillAtPlaceholders(QString text, std::initializer_list<QString> values);

template <typename... Args>
QString ParamString(const QString& text, Args... args) {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 9, "one to nine arguments");
    const char* list[] = {static_cast<const char*>(args)...};
    return ParamStringV(text, list);
}

// Product constants.
inline constexpr const char* kProductName = "Tallyfold";
inline constexpr const char* kProductYear = "2012";
inline constexpr const char* kProductVersion = "13.0.3";
inline constexpr const char* kProductRelease = "R4";
inline constexpr const char* kProductMajorVersion = "13";
inline constexpr const char* kProductMinorVersion = "0.3";
inline constexpr const char* kProductReleaseNumber = "4";
inline constexpr const char* kProductBuild = "f7502";
inline constexpr const char* kProductDescription = "Tallyfold Financial Software";
inline constexpr const char* kProductVersionAndRelease = "13.0.3 R4";
inline constexpr const char* kProductPlatform = "Macintosh";
inline constexpr const char* kProductMarketingName = "Tallyfold for Linux";

// ParamString of the text with: name, year, major version, minor version, release number, build, the empty
// string, description, version and release (%1 to %9).
QString ComposeProductNameString(const QString& text);

namespace Util {
// "V" followed by version and release: V13.0.3 R4.
QString GetApplicationVersionString();
} // namespace Util

QString versionStr();           // Version 13.0.3
QString releaseStr();           // Release R4
QString versionAndReleaseStr(); // V13.0.3 R4
const char* GetProductMarketingName();
// The product name line, optionally with the platform and the version.
QString UtilGetProdName(bool withPlatform, bool withVersion);

// Opens the web page whose address is the localised text of the key, with %1, %2 and %3 replaced by the
// texts given (percent-encoded; a null text leaves its placeholder). Warns when the page cannot be opened.
// Answers whether it was opened.
bool DoResourceBasedURL(const QString& key, const QString& text1 = QString(),
                        const QString& text2 = QString(), const QString& text3 = QString());
// The address of a pattern with %1, %2 and %3 replaced as DoResourceBasedURL does.
QString FillURLPattern(const QString& pattern, const QString& text1 = QString(),
                       const QString& text2 = QString(), const QString& text3 = QString());
// Opens the address with the installed opener; false for an address without a scheme or when it failed.
bool OpenURL(const QUrl& url);
// The opener of web pages: the desktop's by default; tests install their own. An empty function restores
// the default.
void SetURLOpener(std::function<bool(const QUrl&)> opener);

// The currency word and sub-unit word of string list 10300 for "$" and the pound sign; the empty text for
// other symbols. The buffer is emptied first; size is its capacity in bytes.
void GetCurrencyString(const char* symbol, bool firstFlag, int16_t secondFlag, char* buffer, size_t size);
void GetSubCurrencyString(const char* symbol, bool firstFlag, int16_t secondFlag, char* buffer, size_t size);

// The cleared state as a one-character text: blank (0 and 3), "*" (1) or "X" (2). buffer holds two bytes.
void FormatClearedString(char* buffer, int state);
