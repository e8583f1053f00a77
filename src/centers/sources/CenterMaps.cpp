/*
 * Builds map, directions and mail links from address blocks. Both five-line blocks of a request go
 * through the address parser, and the original lines are then used to correct the street parts,
 * with the line holding the city as the landmark. The parts are escaped into a localised template
 * in a fixed order, and the finished URL is returned only if it is still https on the template's
 * host. Failure shows as an empty address or an invalid QUrl.
 */
#include "centers/sources/CenterMaps.h"

#include "core/base/AppServices.h"
#include "objects/AddressParser.h"

#include <QRegularExpression>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

QString text(const char* field) {
    return QString::fromUtf8(field).trimmed();
}

// Parses a five-line block; empty parts when the block does not parse.
MapAddress parsed(const std::array<QString, 5>& lines, objects::AddressDetailType& detail) {
    detail.Clear();
    // The parser gets at most 41 characters of a line, while the callers go on working with the
    // full lines.
    for (size_t i = 0; i < lines.size(); ++i)
        detail.setBlockLine(i, lines[i].left(41));
    MapAddress out;
    // Any other result leaves the city empty, so cityLine() then finds nothing and the callers
    // skip their line corrections.
    if (objects::NameParser::ParseAddress(detail) != objects::kAddrComplete)
        return out;
    out.street = text(detail.allStreets);
    out.city = text(detail.city);
    out.state = text(detail.state);
    out.zip = text(detail.postalCode);
    out.telephone = text(detail.telephone);
    return out;
}

// The last line (from line 4 up) that holds the city; -1 when none does.
int cityLine(const std::array<QString, 5>& lines, const QString& city) {
    if (city.isEmpty())
        return -1;
    // Searched from the bottom because the city's name may also occur higher up: with "Reno Tools"
    // above "Reno, NV", the lower line is the right one. The comparison is case-sensitive.
    for (int i = 4; i >= 0; --i)
        if (lines[size_t(i)].contains(city))
            return i;
    return -1;
}

QString removedFirst(QString from, const QString& part) {
    const qsizetype at = part.isEmpty() ? -1 : from.indexOf(part);
    if (at >= 0)
        from.remove(at, part.size());
    return from.trimmed();
}

} // namespace

MapAddress CompanyMapAddress(const std::array<QString, 5>& lines) {
    objects::AddressDetailType detail;
    MapAddress out = parsed(lines, detail);
    if (out.city.isEmpty() && out.street.isEmpty())
        return out;
    const int c = cityLine(lines, out.city);
    if (c >= 2) {
        out.street = lines[size_t(c - 2)].trimmed();
        out.street2 = lines[size_t(c - 1)].trimmed();
    } else if (c == 1) {
        out.street = lines[0].trimmed();
    }
    return out;
}

MapAddress EntryMapAddress(const std::array<QString, 5>& lines, const QString& entryName,
                           const QString& telephone1, const QString& telephone2, QString* shownName) {
    objects::AddressDetailType detail;
    MapAddress out = parsed(lines, detail);
    // A telephone found in the block wins, then the first number, then the second.
    if (out.telephone.isEmpty())
        out.telephone = !telephone1.isEmpty() ? telephone1 : telephone2;
    QString name;
    // Kept whole because the loop below eats into out.street and the fallback needs the text as
    // parsed.
    const QString parsedStreet = out.street;
    const int k = cityLine(lines, out.city);
    if (k > 1) {
        int i = 0;
        // Moves leading lines from the street to the name until the rest reads as a street
        // address. If the parsed street is "Ann Lee 12 Oak St", the first pass takes "Ann Lee" as
        // the name and "12 Oak St" ends the loop. The bound k keeps the city line out of the name.
        while (!out.street.isEmpty() && !IsStreetAddress(out.street) && i < k) {
            const QString line = lines[size_t(i)].trimmed();
            name = name.isEmpty() ? line : name + QStringLiteral(", ") + line;
            out.street = removedFirst(out.street, line);
            ++i;
        }
        if (!out.street.isEmpty() && i != k) {
            const QString above = lines[size_t(k - 1)].trimmed();
            // Splits off the line above the city: "12 Oak St Suite 4" with "Suite 4" above the
            // city gives the street "12 Oak St" and the second line "Suite 4". A street that
            // begins with that line is left alone, since removing it would take away the street
            // itself.
            if (!above.isEmpty() && !out.street.startsWith(above) && out.street != above) {
                out.street = QString(out.street).remove(above).trimmed();
                out.street2 = above;
            }
        } else {
            // No line was recognised as a street, so only the first line is taken as the name and
            // the rest of the parsed street is restored. The size test makes sure some street
            // remains.
            const QString first = lines[0].trimmed();
            if (!first.isEmpty() && parsedStreet.startsWith(first) && first.size() < parsedStreet.size()) {
                name = first;
                out.street = removedFirst(parsedStreet, first);
            }
        }
    }
    if (name.isEmpty())
        name = entryName;
    if (shownName)
        *shownName = name;
    return out;
}

bool IsStreetAddress(const QString& text) {
    // Looked up and compiled on the first call only, so a later change of the localised text has
    // no effect. An invalid expression accepts no line.
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(loc("maps street address predicate")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression.isValid() && expression.match(text.trimmed()).hasMatch();
}

QString EscapeMapPart(const QString& part) {
    // The encoded bytes are plain ASCII, so Latin-1 loses nothing: "A & B" becomes "A%20%26%20B".
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

QString FillMapTemplate(const QString& format, const QStringList& parts) {
    QString out;
    out.reserve(format.size() + 64);
    // One pass, so a part that reads like a placeholder stays as it is.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'{') {
            const qsizetype close = format.indexOf(u'}', i);
            bool ok = false;
            const int n = close > i ? format.mid(i + 1, close - i - 1).toInt(&ok) : 0;
            // Placeholders count from 1. Anything else in braces, such as "{17}" with sixteen
            // parts, is copied as it stands.
            if (ok && n >= 1 && n <= parts.size()) {
                out += EscapeMapPart(parts[n - 1]);
                // The loop's own step then moves past the closing brace.
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

QUrl MailtoUrl(const QString& address) {
    const QString a = address.trimmed();
    static const QRegularExpression refused(QStringLiteral("[,?\\r\\n]"));
    if (a.isEmpty() || a.contains(refused))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(a);
    return url.isValid() ? url : QUrl();
}

namespace {

QUrl mapUrl(const MapRequest& request, const char* mapsTemplate, const char* directionsTemplate) {
    const QString format = loc(request.directions ? directionsTemplate : mapsTemplate);
    const MapAddress company = CompanyMapAddress(request.companyLines);
    QString name;
    const MapAddress entry =
        EntryMapAddress(request.entryLines, request.entryName, request.telephone1, request.telephone2, &name);
    const QString kind = request.directions ? QStringLiteral("Directions") : QStringLiteral("Maps");
    // The position fixes the placeholder: the first entry fills {1}, entry.street {10} and name
    // {16}. Inserting or reordering an entry would shift the meaning of every template.
    const QStringList parts = {
        kind,          kind,          request.companyName, company.street,    company.street2,
        company.city,  company.state, company.zip,         company.telephone, entry.street,
        entry.street2, entry.city,    entry.state,         entry.zip,         entry.telephone,
        name};
    const QUrl url(FillMapTemplate(format, parts), QUrl::StrictMode);
    // The template's text before its first placeholder gives the expected host, so a filled-in
    // part that altered the host is caught by the comparison below.
    const QUrl host(format.section(QLatin1Char('{'), 0, 0));
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || url.host() != host.host())
        return QUrl();
    return url;
}

} // namespace

QUrl CustomerMapUrl(const MapRequest& request) {
    return mapUrl(request, "customer maps url", "customer directions url");
}

QUrl VendorMapUrl(const MapRequest& request) {
    return mapUrl(request, "vendor maps url", "vendor directions url");
}

} // namespace centers
