/*
 * Turns contact cards into customer or vendor records and writes them, and sets the sync mark on
 * stored names. dropCards drives the import: it reads the cards, refuses the whole drop if one is
 * unusable, then has a record maker and a writer handle each card. The makers fill a Name in
 * memory only; the writer from NamesListCustomerWriter uses a connection and transaction per
 * record. Sync is suspended around a batch of writes and resumed afterwards, so no return may be
 * put between the two calls.
 */
#include "centers/names/CustomerCenterCards.h"

#include "centers/sources/ListWindowEngine.h"
#include "core/base/AppServices.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "objects/AddressParser.h"
#include "objects/ObjectsMgr.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"

namespace centers {

namespace {

using vcard::Card;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The record's fields hold so many bytes; a longer text is cut at a character boundary.
constexpr int kTextBytes = 41;
constexpr int kPhoneBytes = 21;
constexpr int kZipBytes = 20;
constexpr int kEmailBytes = 99;

// The limit counts UTF-8 bytes, not characters: 41 bytes hold at most 20 letters of two bytes
// each. Trimming first keeps outer spaces from using up the limit.
QString cut(const QString& text, int bytes = kTextBytes) {
    return StringExt::CutUtf8Bytes(text.trimmed(), bytes);
}

// The five block lines of an address set: the name, then the address composed from its fields.
void composeBlock(Name& n, int set, const QString& heading) {
    objects::AddressDetailType detail;
    detail.Clear();
    const QStringList streets = n.street1[size_t(set)].split(u'\n');
    // The block is composed from the edited lines (the streets) and fields, not parsed from a block.
    detail.changed = true;
    for (int i = 0; i < 4 && i < streets.size(); ++i) {
        objects::SetAddrField(detail.street[i], objects::kAddrLineSize,
                              std::string_view(streets[i].toUtf8()));
        objects::SetAddrField(detail.editLines[i], objects::kAddrLineSize,
                              std::string_view(streets[i].toUtf8()));
    }
    objects::SetAddrField(detail.city, sizeof detail.city, std::string_view(n.city[size_t(set)].toUtf8()));
    objects::SetAddrField(detail.state, sizeof detail.state,
                          std::string_view(n.region[size_t(set)].toUtf8()));
    objects::SetAddrField(detail.postalCode, sizeof detail.postalCode,
                          std::string_view(n.postalCode[size_t(set)].toUtf8()));
    objects::SetAddrField(detail.country, sizeof detail.country,
                          std::string_view(n.country[size_t(set)].toUtf8()));
    objects::NameParser::ComposeAddressBlock(detail, nullptr);
    std::array<QString, 5>& block = set == 0 ? n.addr : n.shipTo;
    block = EmptyTexts<5>();
    size_t line = 0;
    block[line++] = heading;
    for (size_t i = 0; i < objects::kAddrBlockLines && line < block.size(); ++i) {
        const QString text = QString::fromUtf8(detail.editLines[i]).trimmed();
        if (!text.isEmpty())
            block[line++] = text;
    }
}

void fillAddress(Name& n, int set, const vcard::Address& a) {
    const size_t s = size_t(set);
    QStringList streets;
    // Empty lines are removed before the fields are assigned, so A, an empty line and B give
    // street1 A and street2 B. value() returns an empty string past the end, which clears unused
    // fields, and lines after the fourth are ignored.
    for (const QString& line : a.street.split(u'\n', Qt::SkipEmptyParts))
        streets << cut(line);
    n.street1[s] = streets.value(0);
    n.street2[s] = streets.value(1);
    n.street3[s] = streets.value(2);
    n.street4[s] = streets.value(3);
    n.city[s] = cut(a.city);
    n.region[s] = cut(a.region);
    n.postalCode[s] = cut(a.postalCode, kZipBytes);
    n.country[s] = cut(a.country);
}

bool isLabelled(const vcard::Value& v, const char* label) {
    return Card::hasLabel(v.types, v.label, QString::fromLatin1(label));
}

} // namespace

std::optional<QString> RefusalOfCustomerCards(const std::vector<Card>& cards) {
    // One card that is no person, or has no first name, last name or organization, refuses them
    // all before anything is written. An empty list is accepted.
    for (const Card& c : cards)
        if (!c.isPerson() || (c.first.isEmpty() && c.last.isEmpty() && c.organization.isEmpty()))
            return loc("The dropped cards could not be read, so no entries were made.");
    return std::nullopt;
}

namespace {

// A name of the type from the card's names, telephones and e-mail; its addresses are the caller's.
Name nameFromCard(const Card& card, int16_t type, bool syncOn) {
    Name n(type);
    n.type = type;
    n.first = cut(card.first);
    n.last = cut(card.last);
    n.companyName = cut(card.organization);
    // Work to telephone 1, work fax to the fax, mobile or home to telephone 2 (a later one replaces an
    // earlier); the walk stops after three numbers were used.
    int used = 0;
    // Work, home, cell and work fax, in that order, fill tel1 and then tel2 twice, which makes
    // three, so the fax is not reached. A home fax matches no branch and uses up none of the
    // three.
    for (const vcard::Value& phone : card.phones) {
        if (used >= 3)
            break;
        const bool fax = isLabelled(phone, "fax");
        if (isLabelled(phone, "work") && !fax)
            n.tel1 = cut(phone.value, kPhoneBytes);
        else if (isLabelled(phone, "work") && fax)
            n.faxNum = cut(phone.value, kPhoneBytes);
        else if ((isLabelled(phone, "cell") || isLabelled(phone, "mobile") || isLabelled(phone, "home")) &&
                 !fax)
            n.tel2 = cut(phone.value, kPhoneBytes);
        else
            continue;
        ++used;
    }
    for (const vcard::Value& mail : card.emails)
        if (isLabelled(mail, "work")) {
            n.email = cut(mail.value, kEmailBytes);
            break;
        }
    // No field of a card gives the order of the names: first name first. A name in use gets a number.
    n.name = cut(objects::TFName::synthesizedDisplayedName(
        n.first, n.last, n.companyName, card.showsAsCompany() ? objects::kPersonShowAsCompany : 0));
    n.shouldSync = syncOn;
    return n;
}

// Trimming removes the joining space when one name is missing: an empty first name and the last
// name Lee give Lee.
QString headingOf(const Name& n) {
    return n.companyName.isEmpty() ? QStringList{n.first, n.last}.join(u' ').trimmed() : n.companyName;
}

} // namespace

Name CustomerRecordFromCard(const Card& card, bool syncOn) {
    Name n = nameFromCard(card, 0, syncOn);
    const QString heading = headingOf(n);
    // Counts only addresses that were used, so one with none of the labels takes no place. Two
    // work addresses both go to set 0, the later replacing the earlier, and end the walk.
    int addresses = 0;
    for (const vcard::Address& a : card.addresses) {
        if (addresses >= 2)
            break;
        const bool billTo = Card::hasLabel(a.types, a.label, QStringLiteral("work")) ||
                            Card::hasLabel(a.types, a.label, QStringLiteral("bill to"));
        const bool shipTo = Card::hasLabel(a.types, a.label, QStringLiteral("ship to"));
        if (!billTo && !shipTo)
            continue;
        const int set = shipTo ? 1 : 0;
        fillAddress(n, set, a);
        composeBlock(n, set, heading);
        ++addresses;
    }
    return n;
}

Name VendorRecordFromCard(const Card& card, bool syncOn) {
    Name n = nameFromCard(card, 1, syncOn);
    for (const vcard::Address& a : card.addresses)
        if (Card::hasLabel(a.types, a.label, QStringLiteral("work"))) {
            fillAddress(n, 0, a);
            composeBlock(n, 0, headingOf(n));
            break;
        }
    return n;
}

CustomerWriter NamesListCustomerWriter(int16_t view) {
    // List and store are looked up at each call, not when the writer is made, so a record goes to
    // the store current at that time.
    return [view](const Name& record) {
        EdListType* names = EdListTypeToList(kNamesListID);
        EdListDocumentStore* store = EdListCurrentStore();
        // A connection of its own per card: a failed insert is never pending in the next one.
        std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
        if (!names || !c)
            return false;
        ListTransactionGuard guard(c.get(), names);
        return EdListWriteElement(c.get(), names, view, 0, record) > 0 && guard.commit(false);
    };
}

QStringList CreateCustomersFromCards(const std::vector<Card>& cards, bool syncOn, const CustomerWriter& write,
                                     RecordFromCard make) {
    QStringList failed;
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    if (syncOn && mgr)
        mgr->suspendSync();
    for (const Card& card : cards) {
        // A failure does not stop the loop: later cards are still tried, and the failed record's
        // name goes into the result. An empty writer makes every card a failure.
        const Name record = make(card, syncOn);
        if (!write || !write(record))
            failed << record.name;
    }
    if (syncOn && mgr)
        mgr->resumeSync();
    return failed;
}

QString WriteNameSyncMarks(int16_t view, const std::vector<qint16>& ids, bool sync) {
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    // Checked before sync is suspended, so this return needs no resume.
    if (!names || !c)
        return ListCommitErrorText();
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    if (mgr)
        mgr->suspendSync();
    bool written = true;
    {
        // The inner block ends the guard's life before sync is resumed.
        ListTransactionGuard guard(c.get(), names);
        // All marks share one transaction. After one failed write the && skips the remaining
        // writes and the commit, while an id without a Name is passed over and does not count as a
        // failure.
        for (qint16 id : ids) {
            const auto* stored = dynamic_cast<const Name*>(names->GetElement(id));
            if (!stored)
                continue;
            Name copy = *stored;
            copy.shouldSync = sync;
            written = written && EdListWriteElement(c.get(), names, view, id, copy) > 0;
        }
        written = written && guard.commit(false);
    }
    if (mgr)
        mgr->resumeSync();
    return written ? QString() : ListCommitErrorText();
}

CenterCardHooks DefaultCenterCardHooks(int16_t view) {
    CenterCardHooks h;
    h.markSync = [view](const std::vector<qint16>& names, bool sync) {
        return WriteNameSyncMarks(view, names, sync);
    };
    h.syncOn = [] {
        // Read at each call, so a changed preference takes effect without new hooks; missing
        // preferences mean off.
        const Prefs* prefs = PrefGetPref();
        return prefs && prefs->syncOn();
    };
    return h;
}

QString CenterCardHooks::markNames(const std::vector<qint16>& names, bool sync) const {
    // An empty string is also what a successful write returns, so having no hook or no names
    // counts as success.
    return markSync && !names.empty() ? markSync(names, sync) : QString();
}

bool CenterCardHooks::dropCards(const QMimeData& data, const CustomerWriter& write, RecordFromCard make,
                                QString* error) const {
    // Returns without setting a text, so a false answer alone does not mean that error was filled.
    if (!canDrop(data) || !cardsOfDrop)
        return false;
    const std::optional<std::vector<vcard::Card>> cards = cardsOfDrop(data, error);
    if (!cards)
        return false;
    if (const std::optional<QString> refused = RefusalOfCustomerCards(*cards)) {
        *error = *refused;
        return false;
    }
    // Cards that were saved stay saved when others fail: if the second of three fails, the first
    // and third are stored, the text names the second, and the answer is false.
    const QStringList failed = CreateCustomersFromCards(*cards, syncIsOn(), write, make);
    if (!failed.isEmpty())
        *error = loc("These cards could not be saved: %1.").arg(failed.join(QStringLiteral(", ")));
    return failed.isEmpty();
}

} // namespace centers
