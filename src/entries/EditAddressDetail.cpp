/*
 * Edits address parts in place in a caller-owned record and moves an address between that record
 * and a Name. The setters write UTF-8 into fixed buffers and raise one shared changed flag.
 * Preparing parses a name's block into the record and clears the flag, so that only later edits
 * count. Applying copies the parts back into the separate fields and rebuilds the block, for which
 * it prepares the name's old block once more to learn which lines to keep.
 */
#include "entries/EditAddressDetail.h"

#include "records/AccountRecords.h"

#include <cstring>
#include <string_view>

namespace entries {
using namespace objects;

namespace {

// N comes from the field itself, so the limit follows the buffer and counts bytes, not characters.
// The flag goes up even when the text is the same as before.
template <size_t N>
void setPart(char (&field)[N], const QString& text, uint8_t& changed) {
    const QByteArray utf8 = text.toUtf8();
    SetAddrField(field, N, std::string_view(utf8.constData(), size_t(utf8.size())));
    changed = 1;
}

template <size_t N>
QString getPart(const char (&field)[N]) {
    // strnlen keeps the read inside the buffer even when no terminator is found.
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

} // namespace

QString EditAddressDetail::getAddress() const {
    QStringList lines;
    for (const auto& line : m_detail->editLines) {
        if (line[0] == '\0')
            break;
        lines << getPart(line);
    }
    return lines.join(u'\n');
}

void EditAddressDetail::setAddress(const QString& text) {
    // Clearing all lines first keeps a shorter text from leaving old lines behind: after three
    // lines, a one-line text empties the second and third.
    for (auto& line : m_detail->editLines)
        line[0] = '\0';
    const QStringList pieces = text.split(u'\n');
    for (qsizetype i = 0; i < pieces.size() && size_t(i) < kAddrBlockLines; ++i)
        setPart(m_detail->editLines[i], pieces[i], m_detail->changed);
    m_detail->changed = 1;
}

QString EditAddressDetail::getCity() const {
    return getPart(m_detail->city);
}
void EditAddressDetail::setCity(const QString& t) {
    setPart(m_detail->city, t, m_detail->changed);
}
QString EditAddressDetail::getState() const {
    return getPart(m_detail->state);
}
void EditAddressDetail::setState(const QString& t) {
    setPart(m_detail->state, t, m_detail->changed);
}
QString EditAddressDetail::getZip() const {
    return getPart(m_detail->postalCode);
}
void EditAddressDetail::setZip(const QString& t) {
    setPart(m_detail->postalCode, t, m_detail->changed);
}
QString EditAddressDetail::getCountry() const {
    return getPart(m_detail->country);
}
void EditAddressDetail::setCountry(const QString& t) {
    setPart(m_detail->country, t, m_detail->changed);
}
QString EditAddressDetail::getNote() const {
    return getPart(m_detail->note);
}
void EditAddressDetail::setNote(const QString& t) {
    setPart(m_detail->note, t, m_detail->changed);
}
bool EditAddressDetail::getShowDetails() const {
    return m_detail->showDetails != 0;
}
void EditAddressDetail::setShowDetails(bool show) {
    // Toggling the flag alone is enough to make changed() true.
    m_detail->showDetails = show ? 1 : 0;
    m_detail->changed = 1;
}

// Any set other than 0 selects the ship-to block, but the value also indexes the street arrays, so
// it has to be valid there too.
void PrepareNameAddressDetail(const Name& record, int set, AddressDetailType& detail) {
    detail.Clear();
    const auto& block = set == 0 ? record.addr : record.shipTo;
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        detail.setBlockLine(i, block[i]);
    NameParser::ParseAddress(detail);
    EditAddressDetail edit(&detail);
    // The address lines are the parsed streets without the lines that only repeat the name.
    Name parsed = record;
    CopyStreetsAndSkipNames(parsed, detail, set);
    QStringList streets;
    // Empty streets are left out because getAddress stops at the first empty line: "A", "", "B"
    // becomes "A" and "B" with nothing hidden.
    for (const auto* s : {&parsed.street1, &parsed.street2, &parsed.street3, &parsed.street4})
        if (!(*s)[size_t(set)].isEmpty())
            streets << (*s)[size_t(set)];
    edit.setAddress(streets.join(u'\n'));
    edit.setNote(set == 0 ? record.note : record.shipToNote);
    // The two setters above raised the flag; without this reset an untouched window would report a
    // change.
    detail.changed = 0;
}

// The block lines before the first address line the parse found; a block without one keeps its first line.
static QStringList headerLines(const Name& record, int set) {
    // Works from the block still in the record, so it has to run before that block is replaced.
    AddressDetailType before;
    PrepareNameAddressDetail(record, set, before);
    const QString first = EditAddressDetail(&before).getAddress().section(u'\n', 0, 0);
    const QString city = EditAddressDetail(&before).getCity();
    const auto& block = set == 0 ? record.addr : record.shipTo;
    QStringList header;
    // With the block "Shop", "Front Desk", "1 Main St" and the first street "1 Main St", the first
    // two lines are the header. When no street was found, the line containing the city ends the
    // header instead.
    for (const QString& line : block) {
        if (line.isEmpty() || (!first.isEmpty() && line == first) ||
            (first.isEmpty() && !city.isEmpty() && line.contains(city)))
            return header;
        header << line;
    }
    // Reached only when every block line is filled and none ended the header.
    return header.mid(0, 1);
}

void ApplyNameAddressDetail(Name& record, int set, const AddressDetailType& detail) {
    // Read only.
    const EditAddressDetail edit(const_cast<AddressDetailType*>(&detail));
    const size_t s = size_t(set);
    QStringList lines = edit.getAddress().split(u'\n');
    // Padding keeps indexes 0 to 3 valid for a shorter address.
    while (lines.size() < 4)
        lines << QString();
    record.street1[s] = lines[0];
    record.street2[s] = lines[1];
    record.street3[s] = lines[2];
    record.street4[s] = lines[3];
    record.city[s] = edit.getCity();
    record.region[s] = edit.getState();
    record.postalCode[s] = edit.getZip();
    record.country[s] = edit.getCountry();
    (set == 0 ? record.note : record.shipToNote) = edit.getNote();
    // The block's lines above the address (the company and the person) stay as they are.
    const QStringList header = headerLines(record, set);
    // The leading name arguments stay empty because the header lines already bring those lines
    // back.
    const auto composed = ComposeAddrBlockFromAddrFields(
        QString(), QString(), QString(), QString(), QString(), lines[0], lines[1], lines[2], lines[3],
        edit.getCity(), GetStateTypeFromString(edit.getState()), edit.getZip(), edit.getCountry(), QString(),
        edit.getState());
    std::array<QString, kAddrBlockLines> block{};
    size_t at = 0;
    // Header lines go in first and composed lines fill what is left, without gaps; two header
    // lines in a five-line block leave room for three more, and any others are dropped.
    for (const QString& h : header)
        if (at < block.size())
            block[at++] = h;
    for (const QString& c : composed)
        if (!c.isEmpty() && at < block.size())
            block[at++] = c;
    (set == 0 ? record.addr : record.shipTo) = block;
}

} // namespace entries
