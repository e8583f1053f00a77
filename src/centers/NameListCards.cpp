/*
 * Turns dropped vCard data into AddressCard records, all or nothing. The bytes come straight from
 * the mime data or are joined from local .vcf files, and are then decoded, split into lines and
 * applied one property at a time to the card that is currently open. A broken line, a wrong
 * nesting or a value over its bound makes the reader return nullopt and put a localized reason in
 * the caller's error string, so a caller doesn't see part of a drop. Size bounds are checked both
 * while files are gathered and before parsing.
 */
#include "centers/NameListCards.h"

#include "core/AppServices.h"
#include "platform/VCardReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// A property line: name (no group), parameters and the raw value.
struct CardLine {
    QString name;
    QStringList types;
    QString kindParam;
    QString value;
};

// Splits at the first colon, so the value may hold further colons. For example
// "item1.TEL;TYPE=HOME,Voice:555" gives name TEL, types home and voice, and value 555. A line with
// no colon, or with nothing before it, yields nullopt.
std::optional<CardLine> parseLine(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    CardLine out;
    const QStringList head = line.left(colon).split(u';');
    QString name = head.front().trimmed().toUpper();
    // Drops the group prefix, so "ITEM1.TEL" is matched as plain TEL.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.mid(dot + 1);
    out.name = name;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString param = head[i].trimmed();
        const qsizetype eq = param.indexOf(u'=');
        // A bare parameter counts as a type, so "TEL;HOME:" and "TEL;TYPE=HOME:" give the same
        // result.
        const QString key = eq < 0 ? QStringLiteral("TYPE") : param.left(eq).toUpper();
        QString values = eq < 0 ? param : param.mid(eq + 1);
        values.remove(u'"');
        if (key == u"TYPE")
            for (const QString& t : values.split(u',', Qt::SkipEmptyParts))
                out.types << t.trimmed().toLower();
    }
    out.value = line.mid(colon + 1);
    return out;
}

// Measures the parts before they are trimmed, so surrounding blanks count. A part of exactly the
// maximum length passes.
bool overBound(const QStringList& parts) {
    for (const QString& p : parts)
        if (p.size() > kCardMaxFieldChars)
            return true;
    return false;
}

// Applies one property to the card; false when the property's value is over a bound.
bool applyLine(AddressCard& card, const CardLine& l) {
    if (l.name == u"N") {
        // QStringList::value gives an empty string for a missing index, so a name with fewer parts
        // leaves the remaining fields empty instead of reading out of range.
        const QStringList n = vcard::Components(l.value);
        if (overBound(n))
            return false;
        card.last = n.value(0).trimmed();
        card.first = n.value(1).trimmed();
        card.middle = n.value(2).trimmed();
    } else if (l.name == u"ORG") {
        const QStringList o = vcard::Components(l.value);
        if (overBound(o))
            return false;
        card.organization = o.value(0).trimmed();
    } else if (l.name == u"KIND") {
        // A KIND other than "individual" clears isPerson; a card without the property keeps the
        // struct's default.
        card.isPerson = l.value.trimmed().compare(u"individual", Qt::CaseInsensitive) == 0;
    } else if (l.name == u"X-ABSHOWAS") {
        card.showsAsCompany = l.value.trimmed().compare(u"COMPANY", Qt::CaseInsensitive) == 0;
    } else if (l.name == u"TEL" || l.name == u"EMAIL") {
        QString v = vcard::Unescape(l.value).trimmed();
        // The scheme is cut before the length check, so "tel:" does not use up four characters of
        // the bound.
        if (v.startsWith(u"tel:", Qt::CaseInsensitive))
            v = v.mid(4);
        if (v.size() > kCardMaxFieldChars)
            return false;
        (l.name == u"TEL" ? card.phones : card.emails).push_back({l.types, v});
    } else if (l.name == u"ADR") {
        // Parts 0 and 1, the post office box and the extended address, are not kept, yet an
        // over-long one still refuses the card because overBound looks at the full list.
        const QStringList a = vcard::Components(l.value);
        if (overBound(a))
            return false;
        card.addresses.push_back({l.types, a.value(2).trimmed(), a.value(3).trimmed(), a.value(4).trimmed(),
                                  a.value(5).trimmed(), a.value(6).trimmed()});
    }
    // Properties not named above are ignored and do not fail the card.
    return true;
}

// Stores the reason when the caller gave a place for it; error may be null.
bool refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<std::vector<AddressCard>> ReadAddressCards(const QByteArray& data, QString* error) {
    const QString badCards = loc("The dropped cards could not be read, so no entries were made.");
    if (data.size() > kCardDropMaxBytes) {
        refuse(error, loc("The dropped cards are too large, so no entries were made."));
        return std::nullopt;
    }
    // The stateless flag makes an incomplete UTF-8 sequence at the end of the data an error
    // instead of state held back for a later call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(data);
    // The check has to follow the assignment to text, because the conversion to QString is what
    // runs the decoder.
    if (decode.hasError()) {
        refuse(error, badCards);
        return std::nullopt;
    }
    std::vector<AddressCard> cards;
    // Holds a value exactly while the reader is between BEGIN and END, which is how nesting and
    // stray lines are detected.
    std::optional<AddressCard> open;
    for (QString line : text.split(u'\n')) {
        // Accepts both CRLF and plain LF line ends.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A folded line, an over-long one or a line outside a card refuses the whole drop.
        if (line.size() > kCardMaxLineChars || line.front() == u' ' || line.front() == u'\t') {
            refuse(error, badCards);
            return std::nullopt;
        }
        const std::optional<CardLine> l = parseLine(line);
        if (!l) {
            refuse(error, badCards);
            return std::nullopt;
        }
        if (l->name == u"BEGIN" && l->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            // Refuses a card inside a card. The count covers finished cards, so with a limit of 3
            // the fourth BEGIN is the one refused.
            if (open || int(cards.size()) >= kCardDropMaxCards) {
                refuse(error, badCards);
                return std::nullopt;
            }
            open = AddressCard{};
        } else if (l->name == u"END" && l->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (!open) {
                refuse(error, badCards);
                return std::nullopt;
            }
            cards.push_back(std::move(*open));
            // Moving the card out leaves the optional engaged; without the reset the next BEGIN
            // would look nested.
            open.reset();
        } else if (!open) {
            refuse(error, badCards);
            return std::nullopt;
        } else if (l->name == u"VERSION" && l->value.trimmed() != u"3.0" && l->value.trimmed() != u"4.0") {
            refuse(error, badCards);
            return std::nullopt;
        } else if (!applyLine(*open, *l)) {
            refuse(error, loc("A dropped card holds a field that is too long, so no entries were made."));
            return std::nullopt;
        }
    }
    // Text that ends before END refuses the finished cards too. Empty data, by contrast, returns
    // an empty vector and not nullopt.
    if (open) {
        refuse(error, badCards);
        return std::nullopt;
    }
    return cards;
}

QStringList AddressCardMimeTypes() {
    return {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard")};
}

// Card data in the mime formats is enough by itself. Otherwise the drop has to consist entirely of
// local .vcf files, so one other file among them turns it down. The emptiness test is needed
// because all_of is true for an empty list.
bool MimeDataOffersAddressCards(const QMimeData& data) {
    for (const QString& type : AddressCardMimeTypes())
        if (data.hasFormat(type))
            return true;
    if (!data.hasUrls())
        return false;
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& u) {
        return u.isLocalFile() && u.toLocalFile().endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive);
    });
}

// A nullopt has two meanings: with error untouched the drop offers no cards, with error set the
// files could not be read or were too large.
std::optional<QByteArray> AddressCardBytes(const QMimeData& data, QString* error) {
    for (const QString& type : AddressCardMimeTypes())
        if (data.hasFormat(type))
            return data.data(type);
    if (!MimeDataOffersAddressCards(data))
        return std::nullopt;
    QByteArray all;
    for (const QUrl& url : data.urls()) {
        QFile file(url.toLocalFile());
        // The isFile test keeps out a folder whose name happens to end in .vcf.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
            refuse(error, loc("The dropped cards could not be read, so no entries were made."));
            return std::nullopt;
        }
        // One byte over the bound is enough to refuse.
        all += file.read(kCardDropMaxBytes + 1 - all.size());
        if (all.size() > kCardDropMaxBytes) {
            refuse(error, loc("The dropped cards are too large, so no entries were made."));
            return std::nullopt;
        }
        // Without a line end between files, one file's last line would run into the next file's
        // first, giving "END:VCARDBEGIN:VCARD", which does not close the card.
        if (!all.endsWith('\n'))
            all += '\n';
    }
    return all;
}

// Prefers the organization when the card asks for it or has no first or last name. A company card
// with an empty organization falls back to the person's name, and a card with none of these gives
// an empty string.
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
