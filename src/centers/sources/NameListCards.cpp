/*
 * Checks dropped address cards against the size bounds and copies them from the shared reader's
 * form into the lists' own. AddressCardBytes gets the raw bytes out of a drop, ReadAddressCards
 * turns them into cards, and CardDisplayName picks a name for one. A refusal gives no value and,
 * if the caller passed an error string, fills it with a translated reason.
 */
#include "centers/sources/NameListCards.h"

#include "core/base/AppServices.h"
#include "platform/VCardReader.h"

#include <QMimeData>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The bound is inclusive and counts QString's UTF-16 units: 255 pass and 256 do not, and a
// character outside the basic plane counts as two.
bool overBound(const QStringList& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& p) { return p.size() > kCardMaxFieldChars; });
}

// The entry's view of a card read by the shared reader; none when a field it takes is over the bound.
std::optional<AddressCard> addressCardOf(const vcard::Card& card) {
    AddressCard out;
    out.isPerson = card.isPerson();
    out.showsAsCompany = card.showsAsCompany();
    out.first = card.first;
    out.middle = card.middle;
    out.last = card.last;
    out.organization = card.organization;
    if (overBound({out.first, out.middle, out.last, out.organization}))
        return std::nullopt;
    // Pairs each source list with its target by pointer, so phones and emails go through one loop
    // and the same length check.
    for (const auto& [from, to] :
         {std::pair{&card.phones, &out.phones}, std::pair{&card.emails, &out.emails}})
        for (const vcard::Value& v : *from) {
            if (v.value.size() > kCardMaxFieldChars)
                return std::nullopt;
            to->push_back({v.types, v.value});
        }
    for (const vcard::Address& a : card.addresses) {
        if (overBound({a.street, a.city, a.region, a.postalCode, a.country}))
            return std::nullopt;
        out.addresses.push_back({a.types, a.street, a.city, a.region, a.postalCode, a.country});
    }
    return out;
}

// Writes the reason only when the caller asked for one. The result is always false; the callers
// here ignore it and return their own empty value.
bool refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<std::vector<AddressCard>> ReadAddressCards(const QByteArray& data, QString* error) {
    const QString badCards = loc("The dropped cards could not be read, so no entries were made.");
    // The size is tested before parsing, so an oversized text never reaches the reader. 262144
    // bytes are still accepted, one more is refused.
    if (data.size() > kCardDropMaxBytes) {
        refuse(error, loc("The dropped cards are too large, so no entries were made."));
        return std::nullopt;
    }
    const std::optional<std::vector<vcard::Card>> read = vcard::ReadCards(data);
    // Too many cards gives the same message as unreadable ones; 200 cards pass. A read that
    // succeeds with no cards returns an empty vector, which is not an error.
    if (!read || int(read->size()) > kCardDropMaxCards) {
        refuse(error, badCards);
        return std::nullopt;
    }
    std::vector<AddressCard> cards;
    cards.reserve(read->size());
    for (const vcard::Card& card : *read) {
        std::optional<AddressCard> c = addressCardOf(card);
        // One card over a bound discards those already converted, so the caller gets every card or
        // none.
        if (!c) {
            refuse(error, loc("A dropped card holds a field that is too long, so no entries were made."));
            return std::nullopt;
        }
        cards.push_back(std::move(*c));
    }
    return cards;
}

QStringList AddressCardMimeTypes() {
    return {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard")};
}

bool MimeDataOffersAddressCards(const QMimeData& data) {
    return vcard::DropOffersCards(data);
}

std::optional<QByteArray> AddressCardBytes(const QMimeData& data, QString* error) {
    // The error is set only for the two refusals below. With None it keeps its earlier content, so
    // a caller should judge by the returned value and not by the text.
    vcard::DropRefusal why = vcard::DropRefusal::None;
    std::optional<QByteArray> bytes = vcard::DropBytes(data, kCardDropMaxBytes, &why);
    if (why == vcard::DropRefusal::TooLarge)
        refuse(error, loc("The dropped cards are too large, so no entries were made."));
    else if (why == vcard::DropRefusal::Unreadable)
        refuse(error, loc("The dropped cards could not be read, so no entries were made."));
    return bytes;
}

// First "Ann", last "Lee" and organization "Acme" give "Ann Lee", or "Acme" when the card shows as
// a company. A card with only an organization takes that, a company card without one falls back to
// the person, and a card with neither gives an empty name. The middle name is not used.
QString CardDisplayName(const AddressCard& card) {
    QStringList person;
    for (const QString& p : {card.first, card.last})
        if (!p.isEmpty())
            person << p;
    if ((card.showsAsCompany || person.isEmpty()) && !card.organization.isEmpty())
        return card.organization;
    return person.join(u' ');
}

} // namespace centers
