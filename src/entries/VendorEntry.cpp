/*
 * Adds the vendor's own fields, checks and saving to the general name entry. Terms and vendor type
 * are stored as record numbers and shown as names, and the credit limit is stored with its sign
 * reversed. validate gathers problems as pairs of message and code, and lets two optional
 * callbacks decide on a zero limit and a missing taxpayer ID. save leaves the name to the base
 * class and then records the opening balance of a new vendor.
 */
#include "entries/NameKinds.h"

#include "core/values/TaxId.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/NameParse.h"
#include "objects/AddressParser.h"
#include "records/AccountRecords.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Vendor", text);
}

// Compared with QString::size: a street of 39 units passes, one of 40 fails.
constexpr int kLongest1099Street = 39;

void taxIDError(int code, QVariantMap& errors) {
    switch (code) {
    case kTaxIdBadFormat:
        errors.insert(tr("The taxpayer ID is not in a valid format."), -10699);
        break;
    case kTaxIdBadDigits:
        errors.insert(tr("The taxpayer ID contains characters that are not digits."), -10698);
        break;
    case kTaxIdTooShort:
        errors.insert(tr("The taxpayer ID is too short."), -10697);
        break;
    case kTaxIdNotEnoughDigits:
        errors.insert(tr("The taxpayer ID does not have enough digits."), -10696);
        break;
    case kTaxIdAllOnesOrThrees:
        errors.insert(tr("The taxpayer ID cannot be all ones or all threes."), -10695);
        break;
    case kTaxIdBadFirstThreeDigits:
        errors.insert(tr("The first three digits of the taxpayer ID are not valid."), -10694);
        break;
    default:
        errors.insert(tr("The taxpayer ID is not valid."), -10694);
        break;
    }
}

// The street lines as the 1099 form prints them, without the vendor's own name and company.
QString street1099(const Name& n) {
    QStringList lines;
    // Blank lines are dropped and the rest trimmed, so "12 Main St", "" and "Suite 4" join as "12
    // Main St Suite 4".
    for (const QString& s : {n.street1[0], n.street2[0], n.street3[0], n.street4[0]})
        if (!s.trimmed().isEmpty())
            lines << s.trimmed();
    QString person = NameMerge(n.first, n.mi, n.last, false);
    // A vendor without a personal name is matched by the entry's name instead.
    if (person.trimmed().isEmpty())
        person = n.name;
    const std::string joined = lines.join(u' ').toStdString();
    return QString::fromStdString(
        objects::ExtractNamesFromStreetAddress(joined, person.toStdString(), n.companyName.toStdString()));
}

// Whether the 1099 vendor's address checks pass; false with the entry added.
bool check1099Address(const Name& n, QVariantMap& errors) {
    const bool any =
        !(n.street1[0] + n.street2[0] + n.city[0] + n.region[0] + n.postalCode[0]).trimmed().isEmpty();
    // A wholly empty address passes; one filled field makes city, state and zip code required.
    // Missing parts only add entries and do not change the result, so the caller has to count the
    // entries.
    if (any) {
        if (n.city[0].trimmed().isEmpty())
            errors.insert(tr("A 1099 vendor's address needs a city."), -10599);
        if (n.region[0].trimmed().isEmpty())
            errors.insert(tr("A 1099 vendor's address needs a state."), -10598);
        else if (n.region[0].trimmed().size() != 2)
            errors.insert(tr("A 1099 vendor's state must be two letters."), -10597);
        if (n.postalCode[0].trimmed().isEmpty())
            errors.insert(tr("A 1099 vendor's address needs a zip code."), -10596);
    }
    // The length is measured after the names are taken out, so a long company name among the
    // street lines does not count against the limit.
    if (street1099(n).size() > kLongest1099Street) {
        errors.insert(tr("The street address is too long for the 1099 form."), -10595);
        return false;
    }
    return true;
}

} // namespace

std::optional<BalType> Vendor::getCreditLimit() const {
    const Name* n = name_();
    // An empty amount means no limit, which is not the same as a limit of zero.
    if (!n || !n->creditLimit || n->creditLimit->bal().IsEmpty())
        return std::nullopt;
    // The record holds the limit negated: a limit of 500 is stored as -500 and turned back here.
    // setCreditLimit must keep the same convention.
    return BalNegate(n->creditLimit->bal());
}

void Vendor::setCreditLimit(std::optional<BalType> limit) {
    if (Name* n = name_())
        n->creditLimit = limit ? RecordAmounts::make(BalNegate(*limit)) : RecordAmounts::emptyDollar();
}

QString Vendor::getTermsName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kTermsListID, n->terms) : QString();
}

void Vendor::setTermsName(const QString& text) {
    Name* n = name_();
    // A text that matches no entry leaves the terms as they were.
    if (const int16_t found = FindEntryByName(kTermsListID, 0, text); n && found > 0)
        n->terms = found;
}

QString Vendor::getVendorTypeName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kVendorTypesListID, n->nameType) : QString();
}

void Vendor::setVendorTypeName(const QString& text) {
    if (Name* n = name_())
        n->nameType = FindEntryByName(kVendorTypesListID, 0, text);
}

// Every check runs and adds its entry, except the 1099 street check, which stops at once.
bool Vendor::validate(QVariantMap& errors) {
    // The base result is kept instead of returned, so the user sees the name problems and the
    // vendor problems together.
    bool ok = NameEditEntry::validate(errors);
    const Name* n = name_();
    if (!n)
        return false;
    // Validate gets the address of this trimmed copy, so the stored taxpayer ID cannot change
    // here. A blank ID is left to the 1099 check below.
    QString id = n->taxID.trimmed();
    if (!id.isEmpty()) {
        if (const int code = FederalIDOrSSNType(&id).Validate(); code != kTaxIdValid) {
            taxIDError(code, errors);
            ok = false;
        }
    }
    const std::optional<BalType> limit = getCreditLimit();
    // A zero limit passes only if the callback is set and answers true; with no callback it is
    // refused.
    if (limit && IsZero(*limit) && !(confirmZeroLimit && confirmZeroLimit())) {
        errors.insert(tr("A credit limit of zero was not confirmed."), 10101);
        ok = false;
    }
    // Only a new vendor records an opening balance in save, so the right to that date is asked for
    // no other.
    if (getIsNew() && IsNonZero(m_openingBalance) &&
        !PasswordTransAvailable(6, 0, asOfDate.ToNormalizedNSDate().date(),
                                asOfDate.ToNormalizedNSDate().date())) {
        errors.insert(tr("You are not allowed to record an opening balance on that date."), -10958);
        ok = false;
    }
    if (n->is1099Vendor) {
        // With no callback the missing ID is an error; a callback can let it pass by answering
        // false.
        if (id.isEmpty() && (!askMissingTaxID || askMissingTaxID())) {
            errors.insert(tr("A 1099 vendor needs a taxpayer ID."), 10102);
            ok = false;
        }
        // The address check returns true even when parts are missing, so a grown error map is what
        // reveals them.
        const qsizetype before = errors.size();
        if (!check1099Address(*n, errors))
            return false;
        ok = ok && errors.size() == before;
    }
    return ok;
}

bool Vendor::save(EdListConnection* connection) {
    // A call that arrives during the name save goes straight to the base class, so the opening
    // balance is not recorded from inside it.
    if (inNameSave())
        return NameEditEntry::save(connection);
    // Read before the save, because afterwards the entry may already count as stored.
    const bool wasNew = getIsNew();
    if (!NameEditEntry::save(connection))
        return false;
    // False can also mean that only the opening balance failed; the name itself is saved by then.
    return !wasNew || saveOpeningBalance(connection);
}

bool Vendor::saveOpeningBalance(EdListConnection* connection) {
    // Runs after the name save, as it needs the vendor's record number and an existing record.
    return RecordOpeningBalance(connection, *name_(), itemID(), getOpeningBalance(), asOfDate);
}

} // namespace entries
