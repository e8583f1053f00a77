/*
 * Parses a string-list resource into a key-to-text table and hands that table to AppServices as
 * its localizer. The localizer owns its copy, so lookups do not read the resource again.
 */
#include "app/base/LocalizedStrings.h"

#include "core/base/AppServices.h"
#include "platform/ResourceCatalogue.h"

QHash<QString, QString> LoadLocalizedStrings() {
    return LoadKeyedStrings(kLocalizedStringsGroup);
}

QHash<QString, QString> LoadKeyedStrings(int16_t group) {
    QHash<QString, QString> table;
    const ResourceRef* res = ResourceCatalogue::find(ResourceCatalogue::fourCC("QSTR"), group);
    if (!res)
        return table;
    const auto bytes = res->bytes;
    std::size_t pos = 0;
    // Big-endian 16-bit number, NUL-terminated text, padding to an even offset; 0xFFFF ends the list.
    while (pos + 2 <= bytes.size()) {
        const unsigned number = (unsigned(bytes[pos]) << 8) | bytes[pos + 1];
        if (number == 0xFFFF)
            break;
        pos += 2;
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        if (end >= bytes.size())
            break;
        const QString entry =
            QString::fromUtf8(reinterpret_cast<const char*>(bytes.data() + pos), qsizetype(end - pos));
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // An entry without "=" gives -1 and one with an empty key gives 0; both are skipped. A
        // repeated key replaces the earlier text.
        if (eq > 0)
            table.insert(entry.left(eq), entry.mid(eq + 1));
        pos = end + 1;
        // "ab=c" at offset 2 ends at 6, so pos becomes 7 and is moved to 8.
        if (pos % 2)
            ++pos;
    }
    return table;
}

void InstallLocalizedStrings() {
    AppServices::setLocalizer(
        [table = LoadLocalizedStrings()](const QString& key) { return table.value(key, key); });
}
