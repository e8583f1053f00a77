/*
 * Turns vCard text into Card values and gets that text out of a drag and drop. ReadCards checks
 * the size, decodes, unfolds and parses the text line by line, collects the lines between BEGIN
 * and END, and has readCard fill a card from them at END. The first refusal ends the reading and
 * gives no cards, not even those already finished. Values stay escaped until a card is filled,
 * because structured values have to be split before their escapes are resolved. DropBytes supplies
 * the bytes, either from the drop's own vCard text or from its files joined together.
 */
#include "platform/VCardReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace vcard {

namespace {

// One logical line. Name is upper-cased, group and types are lower-cased, so later comparisons can
// be exact; value is still escaped.
struct Line {
    QString group, name;
    QStringList types;
    QString value;
};

// For example, "item1.tel;TYPE=WORK,voice:555" gives group "item1", name "TEL", types "work" and
// "voice", and value "555".
std::optional<Line> parseLine(const QString& text) {
    // The colon that ends the name and parameters is the first one outside quotes.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A colon at 0 leaves no name, so it is turned down like a line without a colon.
    if (colon <= 0)
        return std::nullopt;
    Line out;
    const QStringList head = text.left(colon).split(u';');
    QString name = head.front().trimmed();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        out.group = name.left(dot).toLower();
        name = name.mid(dot + 1);
    }
    out.name = name.toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString param = head[i].trimmed();
        const qsizetype eq = param.indexOf(u'=');
        // vCard 2.1's bare parameters read as types.
        const QString key = eq < 0 ? QStringLiteral("TYPE") : param.left(eq).toUpper();
        QString values = eq < 0 ? param : param.mid(eq + 1);
        // Quotes go before the split at commas, so TYPE="work,voice" gives two types just as the
        // unquoted form does.
        values.remove(u'"');
        if (key == u"TYPE")
            for (const QString& t : values.split(u',', Qt::SkipEmptyParts))
                out.types << t.trimmed().toLower();
    }
    out.value = text.mid(colon + 1);
    return out;
}

// Unfolds the text into logical lines (a line starting with a blank or a tab continues the last).
QStringList unfold(const QString& text) {
    // Only the one leading blank or tab of a continuation is dropped; further blanks belong to the
    // value. A blank at the very start of the text has no line to continue and begins its own.
    QStringList lines;
    for (QString raw : text.split(u'\n')) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (!lines.isEmpty() && !raw.isEmpty() && (raw[0] == u' ' || raw[0] == u'\t'))
            lines.back() += raw.mid(1);
        else
            lines << raw;
    }
    return lines;
}

// The result is false in every case, so a bool function can set the reason and return in one
// statement.
bool refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// Fills the card from its lines; false (with the reason) when the card is refused.
bool readCard(const std::vector<Line>& lines, Card& card, QString* error) {
    // Labels are gathered in a pass of their own because a group's X-ABLABEL may come after the
    // property it labels. If a group has several, the last one counts.
    QHash<QString, QString> labels;
    for (const Line& l : lines)
        if (l.name == u"X-ABLABEL" && !l.group.isEmpty())
            labels.insert(l.group, Unescape(l.value).trimmed());
    for (const Line& l : lines) {
        const QString label = l.group.isEmpty() ? QString() : labels.value(l.group);
        if (l.name == u"VERSION") {
            card.version = l.value.trimmed();
        } else if (l.name == u"N") {
            // value(i) gives an empty string past the end, so an N with fewer than five parts
            // leaves the remaining names empty.
            const QStringList n = Components(l.value);
            card.last = n.value(0).trimmed();
            card.first = n.value(1).trimmed();
            card.middle = n.value(2).trimmed();
            card.prefix = n.value(3).trimmed();
            card.suffix = n.value(4).trimmed();
        } else if (l.name == u"FN") {
            card.formattedName = Unescape(l.value).trimmed();
        } else if (l.name == u"ORG") {
            // Only the first part, the organisation itself, is kept; the units after it are
            // dropped.
            card.organization = Components(l.value).value(0).trimmed();
        } else if (l.name == u"KIND" || l.name == u"X-ADDRESSBOOKSERVER-KIND") {
            card.kind = l.value.trimmed().toLower();
        } else if (l.name == u"X-ABSHOWAS") {
            card.showAs = l.value.trimmed().toUpper();
        } else if (l.name == u"TEL" || l.name == u"EMAIL") {
            QString v = Unescape(l.value).trimmed();
            // A telephone may be written as a URI, so "tel:555" is stored as "555".
            if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                v = v.mid(4);
            (l.name == u"TEL" ? card.phones : card.emails).push_back({l.types, label, v});
        } else if (l.name == u"ADR") {
            const QStringList a = Components(l.value);
            // Post-office box, extended address and street make the street.
            QStringList street;
            // Empty parts are left out so they make no blank lines: "Box 7", "" and "1 Elm St"
            // become two lines.
            for (int i : {0, 1, 2})
                if (!a.value(i).trimmed().isEmpty())
                    street << a.value(i).trimmed();
            card.addresses.push_back({l.types, label, street.join(u'\n'), a.value(3).trimmed(),
                                      a.value(4).trimmed(), a.value(5).trimmed(), a.value(6).trimmed()});
        }
    }
    // Checked after all lines are read, so VERSION may stand anywhere in the card; a card without
    // one has an empty version and is refused.
    if (card.version != u"3.0" && card.version != u"4.0")
        return refuse(error, QStringLiteral("version"));
    return true;
}

} // namespace

QString Unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            out += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
        } else {
            out += c;
        }
    }
    return out;
}

// An escaped pair is copied whole, so its semicolon does not split: "a\;b;c" gives "a;b" and "c".
// An empty value gives one empty part, never an empty list.
QStringList Components(const QString& value) {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == u';') {
            parts << Unescape(current);
            current.clear();
        } else {
            current += value[i];
        }
    }
    parts << Unescape(current);
    return parts;
}

bool Card::isPerson() const {
    return kind.isEmpty() || kind == u"individual" || kind == u"org";
}

bool Card::showsAsCompany() const {
    return kind == u"org" || showAs == u"COMPANY";
}

// `types` must already be lower-cased, as parseLine leaves them; only `wanted` is folded here.
bool Card::hasLabel(const QStringList& types, const QString& label, const QString& wanted) {
    return types.contains(wanted.toLower()) || label.compare(wanted, Qt::CaseInsensitive) == 0;
}

std::optional<std::vector<Card>> ReadCards(const QByteArray& data, QString* error) {
    // The size is tested on the raw bytes, before any memory is spent on decoding.
    if (data.size() > kMaxBytes) {
        refuse(error, QStringLiteral("size"));
        return std::nullopt;
    }
    // Stateless makes a UTF-8 sequence cut off at the end an error instead of being held back for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode gives a lazy result, and storing it as a QString is what runs it. With `auto` here,
    // hasError would be asked before anything was decoded.
    const QString text = decoder.decode(data);
    if (decoder.hasError()) {
        refuse(error, QStringLiteral("encoding"));
        return std::nullopt;
    }
    std::vector<Card> cards;
    std::vector<Line> current;
    bool inCard = false;
    qsizetype cardChars = 0;
    for (const QString& raw : unfold(text)) {
        if (raw.trimmed().isEmpty())
            continue;
        const std::optional<Line> line = parseLine(raw);
        if (!line) {
            refuse(error, QStringLiteral("line"));
            return std::nullopt;
        }
        if (line->name == u"BEGIN" && line->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            // A BEGIN inside an open card means the earlier one never ended. With kMaxCards at
            // 256, the 257th BEGIN is refused before its lines are collected.
            if (inCard || int(cards.size()) >= kMaxCards) {
                refuse(error, inCard ? QStringLiteral("unterminated") : QStringLiteral("cards"));
                return std::nullopt;
            }
            inCard = true;
            cardChars = 0;
            current.clear();
            continue;
        }
        if (!inCard) {
            refuse(error, QStringLiteral("outside"));
            return std::nullopt;
        }
        if (line->name == u"END" && line->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            Card card;
            if (!readCard(current, card, error))
                return std::nullopt;
            cards.push_back(std::move(card));
            inCard = false;
            continue;
        }
        // Counts the characters of the unfolded line and two for its line end; the BEGIN and END
        // lines are not counted.
        cardChars += raw.size() + 2;
        if (cardChars > kMaxCardBytes) {
            refuse(error, QStringLiteral("card size"));
            return std::nullopt;
        }
        current.push_back(*line);
    }
    if (inCard) {
        refuse(error, QStringLiteral("unterminated"));
        return std::nullopt;
    }
    return cards;
}

namespace {
const QString kVCardType = QStringLiteral("text/vcard");
const QString kXVCardType = QStringLiteral("text/x-vcard");

bool isCardFile(const QUrl& url) {
    return url.isLocalFile() &&
           QFileInfo(url.toLocalFile()).suffix().compare(u"vcf", Qt::CaseInsensitive) == 0;
}

// Shaped like refuse above, so DropBytes can set the reason and return nothing in one statement.
std::optional<QByteArray> refuseDrop(DropRefusal* why, DropRefusal reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}
} // namespace

bool DropOffersCards(const QMimeData& data) {
    if (data.hasFormat(kVCardType) || data.hasFormat(kXVCardType))
        return true;
    const QList<QUrl> urls = data.urls();
    // all_of is true for an empty list, so a drop without URLs has to be ruled out first. One
    // other file among the cards turns down the whole drop.
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), isCardFile);
}

std::optional<QByteArray> DropBytes(const QMimeData& data, qsizetype maxBytes, DropRefusal* why) {
    // Set at once so that a caller reusing the variable does not see an earlier refusal after a
    // success.
    if (why)
        *why = DropRefusal::None;
    if (data.hasFormat(kVCardType) || data.hasFormat(kXVCardType)) {
        QByteArray text = data.data(data.hasFormat(kVCardType) ? kVCardType : kXVCardType);
        if (text.size() > maxBytes)
            return refuseDrop(why, DropRefusal::TooLarge);
        return text;
    }
    if (!DropOffersCards(data))
        return refuseDrop(why, DropRefusal::Unreadable);
    QByteArray all;
    for (const QUrl& url : data.urls()) {
        QFile file(url.toLocalFile());
        // A folder or other non-regular file whose name ends in .vcf is refused before it is
        // opened.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return refuseDrop(why, DropRefusal::Unreadable);
        // One byte over the bound is enough to refuse.
        all += file.read(maxBytes + 1 - all.size());
        if (all.size() > maxBytes)
            return refuseDrop(why, DropRefusal::TooLarge);
        // Without the break, the END:VCARD of one file would run into the BEGIN:VCARD of the next
        // and neither would be recognised.
        if (!all.endsWith('\n'))
            all += '\n';
    }
    return all;
}

} // namespace vcard
