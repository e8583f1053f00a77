#pragma once

// Address cards dropped on a window: vCard text ("text/vcard", "text/x-vcard") or local ".vcf" files.
// The bytes of one drop are bounded as a whole; the cards are read by the platform's vCard reader.

#include "platform/VCardReader.h"

#include <QStringList>

class QMimeData;

namespace kit {

QStringList CardDropMimeTypes();
// Whether the drop offers cards (vCard text or only local .vcf files).
bool DropOffersCards(const QMimeData& data);
// The cards of the drop; none (with the reason, localised) when a file cannot be read, the whole is over
// the bound or the cards are refused.
std::optional<std::vector<vcard::Card>> CardsOfDrop(const QMimeData& data, QString* error = nullptr);

} // namespace kit
