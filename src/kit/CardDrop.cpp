/*
 * Turns dropped address cards into card records, leaving detection and parsing to the vcard
 * functions and adding a localised message on failure.
 */
#include "kit/CardDrop.h"

#include "core/base/AppServices.h"

#include <QMimeData>

namespace kit {

QStringList CardDropMimeTypes() {
    return {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard"), QStringLiteral("text/uri-list")};
}

bool DropOffersCards(const QMimeData& data) {
    return vcard::DropOffersCards(data);
}

std::optional<std::vector<vcard::Card>> CardsOfDrop(const QMimeData& data, QString* error) {
    const std::optional<QByteArray> bytes = vcard::DropBytes(data);
    // Missing bytes and refused cards both end as nullopt, so one test covers both; on success
    // *error is left untouched.
    std::optional<std::vector<vcard::Card>> cards = bytes ? vcard::ReadCards(*bytes) : std::nullopt;
    if (!cards && error)
        *error = AppServices::localizedString(
            QStringLiteral("The dropped cards could not be read, so no entries were made."));
    return cards;
}

} // namespace kit
