#pragma once

// The address of a map or of directions from the company to a name: the company's and the name's
// address blocks parsed into street, second street line, city, state, postal code and telephone, filled
// into a URL template of sixteen placeholders {1} ... {16}, each part percent-encoded. Shared by the
// customer and the vendor center; nothing here opens anything.

#include <QString>
#include <QUrl>

#include <array>

namespace centers {

struct MapAddress {
    QString street, street2, city, state, zip, telephone;
};

struct MapRequest {
    bool directions = false;
    QString companyName;
    std::array<QString, 5> companyLines;
    QString entryName;
    std::array<QString, 5> entryLines; // the main (bill-to) block
    QString telephone1, telephone2;
};

// The company's address: when the city stands on line c >= 2, lines c-2 and c-1 are the street lines;
// on line 1, line 0 is the street.
MapAddress CompanyMapAddress(const std::array<QString, 5>& lines);
// The name's address and the name the map shows: lines above the street that the street-address
// expression does not accept are the name, not part of the street.
MapAddress EntryMapAddress(const std::array<QString, 5>& lines, const QString& entryName,
                           const QString& telephone1, const QString& telephone2, QString* shownName);

// Whether the text is a street address line (the localised "maps street address predicate", a regular
// expression matched against the whole text).
bool IsStreetAddress(const QString& text);
// A part as it stands in the URL: UTF-8, every reserved character (";/?:@&=" too) escaped.
QString EscapeMapPart(const QString& part);
// The template ("customer maps url" or "customer directions url") filled in the fixed order: the kind
// twice, the company's name, street, second street line, city, state, zip and telephone, then the name's
// street, second street line, city, state, zip, telephone and name.
QString FillMapTemplate(const QString& format, const QStringList& parts);
// A mail link to one address; invalid when the text could carry more than an address (",", "?" or a
// line break), so nothing but the address reaches the mail program.
QUrl MailtoUrl(const QString& address);
// The URL of the request; invalid unless it is https on the template's own host.
QUrl CustomerMapUrl(const MapRequest& request);
// The same with the vendor center's templates ("vendor maps url", "vendor directions url").
QUrl VendorMapUrl(const MapRequest& request);

} // namespace centers
