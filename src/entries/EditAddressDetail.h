#pragma once

// The address details of one address set of a name, as the address details window edits them: the
// address lines, city, state, postal code, country, note and the show-details flag over a parsed address
// record, each part cut to its buffer at a character boundary; and the way a name hands its block to the
// window and takes the edited parts back.

#include "objects/AddressParser.h"

#include <QString>

class Name;

namespace entries {

class EditAddressDetail {
public:
    explicit EditAddressDetail(objects::AddressDetailType* detail) : m_detail(detail) {}

    // The address lines joined by "\n"; the first empty line ends the text.
    QString getAddress() const;
    // Splits at "\n" into the five lines; the rest is dropped.
    void setAddress(const QString& text);
    QString getCity() const;
    void setCity(const QString& text);
    QString getState() const;
    void setState(const QString& text);
    QString getZip() const;
    void setZip(const QString& text);
    QString getCountry() const;
    void setCountry(const QString& text);
    QString getNote() const;
    void setNote(const QString& text);
    bool getShowDetails() const;
    void setShowDetails(bool show);

    bool changed() const { return m_detail->changed != 0; }
    objects::AddressDetailType* detail() const { return m_detail; }

private:
    objects::AddressDetailType* m_detail;
};

// The window's result codes.
inline constexpr int kAddressDetailOK = 1;
inline constexpr int kAddressDetailCancel = 0;

// The set's block parsed into the record the window edits (set 0 main, 1 ship-to); the address lines are
// the street lines.
void PrepareNameAddressDetail(const Name& record, int set, objects::AddressDetailType& detail);
// After OK with a change: the parts into the record's separate fields and a block composed from them.
void ApplyNameAddressDetail(Name& record, int set, const objects::AddressDetailType& detail);

} // namespace entries
