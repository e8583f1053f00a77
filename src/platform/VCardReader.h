#pragma once

// A reader of vCard 3.0 and 4.0 text (the address cards a user drops from a contacts program): folded
// lines unfolded, property groups with their labels ("item1.ADR" with "item1.X-ABLabel"), TYPE
// parameters, escaped texts. It reads the names, organisation, kind, telephones, e-mail addresses and
// postal addresses; nothing writes cards. Cards are outside input: text that is not UTF-8, a version other
// than 3.0 or 4.0, an unterminated card or anything over the bounds refuses the whole text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QMimeData;

namespace vcard {

inline constexpr qsizetype kMaxBytes = 1024 * 1024;
inline constexpr int kMaxCards = 256;
inline constexpr qsizetype kMaxCardBytes = 64 * 1024;

struct Value {
    QStringList types; // lower-cased TYPE values ("work", "cell", "fax" ...)
    QString label;     // the group's X-ABLabel, as written ("Ship To"); empty when none
    QString value;
};

struct Address {
    QStringList types;
    QString label;
    QString street, city, region, postalCode, country;
};

struct Card {
    QString version;
    QString kind;   // KIND, lower-cased; empty when absent
    QString showAs; // X-ABShowAs, upper-cased ("COMPANY")
    QString formattedName;
    QString first, middle, last, prefix, suffix, organization;
    std::vector<Value> phones, emails;
    std::vector<Address> addresses;

    // A person: KIND absent, "individual" or "org"; a group or another kind is not.
    bool isPerson() const;
    // Shown as a company: KIND "org" or X-ABShowAs:COMPANY.
    bool showsAsCompany() const;
    // Whether a value or address carries the label (TYPE or the group's label, in any case).
    static bool hasLabel(const QStringList& types, const QString& label, const QString& wanted);
};

// A text value with its escapes resolved (backslash-n a line break, backslash-semicolon a semicolon).
QString Unescape(const QString& text);
// A structured value's parts, split at unescaped semicolons, each unescaped.
QStringList Components(const QString& value);

// The cards of the text; none (with the reason) when anything refuses it.
std::optional<std::vector<Card>> ReadCards(const QByteArray& data, QString* error = nullptr);

// A drop of cards: vCard text ("text/vcard", "text/x-vcard") or only local ".vcf" files.
bool DropOffersCards(const QMimeData& data);
enum class DropRefusal { None, Unreadable, TooLarge };
// The vCard text of a drop (each file's contents ended by a line break); none when the drop offers no
// cards, a file cannot be read or the whole is over `maxBytes` (`why` says which).
std::optional<QByteArray> DropBytes(const QMimeData& data, qsizetype maxBytes = kMaxBytes,
                                    DropRefusal* why = nullptr);

} // namespace vcard
