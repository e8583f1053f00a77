#include "prefs/PrefText.h"

#include "core/base/StringExt.h"

#include <cstring>

QByteArray PrefUtf8Cut(const QString& text, qsizetype maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (maxBytes <= 0)
        return QByteArray();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = maxBytes;
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

void PrefTextToField(char* field, std::size_t width, const QString& text) {
    if (!field || width == 0)
        return;
    std::memset(field, 0, width);
    const QByteArray bytes = PrefUtf8Cut(text, qsizetype(width) - 1);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString PrefTextFromField(const char* field, std::size_t width) {
    if (!field)
        return QString(QLatin1String(""));
    const void* end = std::memchr(field, 0, width);
    const std::size_t length = end ? std::size_t(static_cast<const char*>(end) - field) : width;
    if (length == 0)
        return QString(QLatin1String(""));
    return StringExt::stringWithCharString(field, length);
}
