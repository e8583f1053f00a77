#pragma once

// Address cards dropped on the employee or other-names list, read by the shared vCard reader, and the
// entries the cards become. Dropped data is outside input: a drop or field over a bound, a text that is
// not UTF-8 or a card that is not a vCard refuses the whole drop, and nothing is created.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace centers {

struct AddressCardValue {
    QStringList types; // lower-cased TYPE values ("work", "cell", "fax" ...)
    QString value;
};

struct AddressCardAddress {
    QStringList types;
    QString street, city, region, postalCode, country;
};

struct AddressCard {
    bool isPerson = true;        // KIND individual or org (or none)
    bool showsAsCompany = false; // X-ABSHOWAS:COMPANY
    QString first, middle, last, organization;
    std::vector<AddressCardValue> phones, emails;
    std::vector<AddressCardAddress> addresses;
};

// Bounds of a drop.
inline constexpr qsizetype kCardDropMaxBytes = 256 * 1024;
inline constexpr int kCardDropMaxCards = 200;
inline constexpr int kCardMaxFieldChars = 255;

// The cards of the text; none (with the reason) when anything in it is refused.
std::optional<std::vector<AddressCard>> ReadAddressCards(const QByteArray& data, QString* error = nullptr);

// The mime types and file suffix a drop of cards comes as.
QStringList AddressCardMimeTypes();
bool MimeDataOffersAddressCards(const QMimeData& data);
// The cards' bytes of a drop: the vCard text, or the dropped .vcf files' contents (local files only);
// none when a file cannot be read or the whole is over the bound.
std::optional<QByteArray> AddressCardBytes(const QMimeData& data, QString* error = nullptr);

// The name an other-names entry takes from a card: the organization for a card shown as a company (or
// one without a person's name), else first and last name.
QString CardDisplayName(const AddressCard& card);

} // namespace centers
