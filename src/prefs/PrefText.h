#pragma once

// Texts of the preference records and the user defaults: bounded UTF-8 that is never cut inside a
// character.

#include <QByteArray>
#include <QString>

#include <cstddef>

// The text's UTF-8 bytes, at most maxBytes of them, ending on a character boundary.
QByteArray PrefUtf8Cut(const QString& text, qsizetype maxBytes);
// Stores the text in a fixed field of `width` bytes: at most width - 1 bytes of UTF-8, the rest zero.
void PrefTextToField(char* field, std::size_t width, const QString& text);
// The text of a fixed field (up to its first zero or its width): UTF-8, else the older character sets.
QString PrefTextFromField(const char* field, std::size_t width);

template <std::size_t N>
void PrefTextToField(char (&field)[N], const QString& text) {
    PrefTextToField(field, N, text);
}
template <std::size_t N>
QString PrefTextFromField(const char (&field)[N]) {
    return PrefTextFromField(field, N);
}
