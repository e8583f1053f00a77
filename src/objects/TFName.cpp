/*
 * Reads, changes and saves the name record behind a list entry. Callers reach fields by text key:
 * one table maps most keys to a field and a store column, and street, block and a few single keys
 * are handled beside it, so a loaded record and a map of stored values answer through the same
 * names. An address is held twice, as a block of five lines and as separate fields, and a save
 * brings the two into agreement before it writes. Changes made by key are announced on the entry
 * around the write. The last part composes display names, translates contact sync keys and stores
 * the addresses a transaction gives for a name.
 */
#include "objects/TFName.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/NameParse.h"
#include "objects/AddressParser.h"
#include "objects/ObjectsMgr.h"
#include "records/AccountRecords.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransLists.h"

#include <QCoreApplication>

namespace objects {

namespace {

const QString kAddressBlob = QStringLiteral("addressBlob");
const QString kShipToAddressBlob = QStringLiteral("shipToAddressBlob");

// Gives a reference into the record, so callers write the block in place. The reference is good
// only as long as the record is.
std::array<QString, 5>& blockOf(Name& n, bool main) {
    return main ? n.addr : n.shipTo;
}
const std::array<QString, 5>& blockOf(const Name& n, bool main) {
    return main ? n.addr : n.shipTo;
}

QString lineOf(const char* field) {
    return QString::fromUtf8(field);
}

// One text key of a name record: the key, the store attribute it is kept under, the field.
struct TextKey {
    // The key is what callers use and the stored name is the column in a map of stored values; the
    // two often differ, as with lastName kept under last.
    const char* key;
    const char* stored;
    // Returns a reference that can be written, so one table serves both reading and writing. This
    // is why the read paths must cast away const.
    QString& (*field)(Name&);
    bool identifier; // a contacts-sync identifier: reads none while empty
};

// Each lambda captures nothing and so converts to the plain function pointer in the table.
#define TF_NAME_FIELD(expr) [](Name& n) -> QString& { return expr; }
// In the field arrays index 0 is the main address and index 1 the ship-to address, and the stored
// names end in the same digit. Mind the word note: here it is the column of addressNote, while the
// key note stands for the record's notes and is handled outside the table.
const std::vector<TextKey>& textKeys() {
    static const std::vector<TextKey> keys = {
        {"name", "name", TF_NAME_FIELD(n.name), false},
        {"firstName", "first", TF_NAME_FIELD(n.first), false},
        {"middleInitial", "mi", TF_NAME_FIELD(n.mi), false},
        {"lastName", "last", TF_NAME_FIELD(n.last), false},
        {"salutation", "salutation", TF_NAME_FIELD(n.salutation), false},
        {"companyName", "companyName", TF_NAME_FIELD(n.companyName), false},
        {"initials", "initials", TF_NAME_FIELD(n.initials), false},
        {"street1", "street10", TF_NAME_FIELD(n.street1[0]), false},
        {"street2", "street20", TF_NAME_FIELD(n.street2[0]), false},
        {"street3", "street30", TF_NAME_FIELD(n.street3[0]), false},
        {"street4", "street40", TF_NAME_FIELD(n.street4[0]), false},
        {"city", "city0", TF_NAME_FIELD(n.city[0]), false},
        {"state", "region0", TF_NAME_FIELD(n.region[0]), false},
        {"zip", "postalCode0", TF_NAME_FIELD(n.postalCode[0]), false},
        {"country", "country0", TF_NAME_FIELD(n.country[0]), false},
        {"shipToStreet1", "street11", TF_NAME_FIELD(n.street1[1]), false},
        {"shipToStreet2", "street21", TF_NAME_FIELD(n.street2[1]), false},
        {"shipToStreet3", "street31", TF_NAME_FIELD(n.street3[1]), false},
        {"shipToStreet4", "street41", TF_NAME_FIELD(n.street4[1]), false},
        {"shipToCity", "city1", TF_NAME_FIELD(n.city[1]), false},
        {"shipToState", "region1", TF_NAME_FIELD(n.region[1]), false},
        {"shipToZip", "postalCode1", TF_NAME_FIELD(n.postalCode[1]), false},
        {"shipToCountry", "country1", TF_NAME_FIELD(n.country[1]), false},
        {"addressNote", "note", TF_NAME_FIELD(n.note), false},
        {"shipToAddressNote", "shipToNote", TF_NAME_FIELD(n.shipToNote), false},
        {"telephone1", "tel1", TF_NAME_FIELD(n.tel1), false},
        {"telephone2", "tel2", TF_NAME_FIELD(n.tel2), false},
        {"fax", "faxNum", TF_NAME_FIELD(n.faxNum), false},
        {"contact1", "contact1", TF_NAME_FIELD(n.contact1), false},
        {"contact2", "contact2", TF_NAME_FIELD(n.contact2), false},
        {"emailAddress", "email", TF_NAME_FIELD(n.email), false},
        {"ccEmailAddress", "ccEmail", TF_NAME_FIELD(n.ccEmail), false},
        {"address1UUID", "addressUUID0", TF_NAME_FIELD(n.addressUUID[0]), true},
        {"address2UUID", "addressUUID1", TF_NAME_FIELD(n.addressUUID[1]), true},
        {"telephone1UUID", "mainPhoneUUID", TF_NAME_FIELD(n.mainPhoneUUID), true},
        {"emailUUID", "emailUUID", TF_NAME_FIELD(n.emailUUID), true},
        {"ccEmailUUID", "ccEmailUUID", TF_NAME_FIELD(n.ccEmailUUID), true},
        {"nameUUID", "nameUUID", TF_NAME_FIELD(n.nameUUID), true},
        {"groupUUID", "groupUUID", TF_NAME_FIELD(n.groupUUID), true},
    };
    return keys;
}
#undef TF_NAME_FIELD

// A linear search with an exact, case-sensitive match; null tells the caller to try the street,
// block and single keys next.
const TextKey* textKey(const QString& key) {
    for (const TextKey& k : textKeys())
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

// An empty identifier reads as a null variant, which is still an answer: the key is known but has
// no value. An unknown key is told apart by an empty optional in the callers.
QVariant readText(const TextKey& k, const QString& text) {
    if (k.identifier && text.isEmpty())
        return {};
    return text;
}

const QString kStreet = QStringLiteral("street");
const QString kShipToStreet = QStringLiteral("shipToStreet");
const QString kNote = QStringLiteral("note");
const QString kShouldSync = QStringLiteral("shouldSync");
const QString kNameType = QStringLiteral("nameType");
const QString kHasNote = QStringLiteral("hasNote");

// Which set a street or block key names: 0 main, 1 ship-to, none for another key.
std::optional<bool> streetKey(const QString& key) {
    // The result holds true for the main address and false for the ship-to one, so test whether it
    // has a value before using the bool; a ship-to key is a match although its value is false.
    if (key == kStreet)
        return true;
    if (key == kShipToStreet)
        return false;
    return std::nullopt;
}
std::optional<bool> blockKey(const QString& key) {
    if (key == kAddressBlob)
        return true;
    if (key == kShipToAddressBlob)
        return false;
    return std::nullopt;
}

// A null value becomes the program's empty text, so clearing a field by key and filling it with an
// empty string end alike.
QString textOf(const QVariant& value) {
    return value.isNull() ? EmptyText() : value.toString();
}

// Line counts from 0, and every value above 2 lands on the fourth street line; callers keep it
// below 4.
QString& streetLine(Name& n, bool main, size_t line) {
    const size_t set = main ? 0 : 1;
    switch (line) {
    case 0:
        return n.street1[set];
    case 1:
        return n.street2[set];
    case 2:
        return n.street3[set];
    default:
        return n.street4[set];
    }
}

// Joins block lines into one text. The lines A, empty, B, empty, empty give A, a blank line and B
// when empty lines are kept, and just A and B when they are not. In both cases the white space at
// the very end is cut, so unused lines at the bottom never show.
QString blockFromLines(const std::array<QString, 5>& lines, bool keepEmpty) {
    QString out;
    if (keepEmpty) {
        QStringList all;
        for (const QString& l : lines)
            all << l;
        out = all.join(u'\n');
    } else {
        for (const QString& l : lines)
            if (!l.isEmpty())
                out += l + u'\n';
    }
    // Trailing white space and new lines go.
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).isSpace())
        --end;
    out.truncate(end);
    return out;
}

} // namespace

// Gives an empty TFName when there is no current manager or it finds no entry for the ID, so the
// result must be tested before its entry is used.
TFName TFName::withItemID(qint16 itemID) {
    ObjectsMgr* mgr = CurrentObjectsMgr();
    TFName name(mgr ? mgr->lookupObjectOfClass(ProxyClass::TFName, itemID) : nullptr);
    return name ? name : TFName();
}

// Null when there is no entry, when the entry has no element loaded, or when the element is not a
// Name. The entry owns the record, so the pointer must not be kept across a swap of the entry's
// element.
Name* TFName::nameItemPtr() const {
    return m_entry ? dynamic_cast<Name*>(m_entry->getEdListItemPtr()) : nullptr;
}

// Without a name record the lines are still overwritten, with empty text, so the caller never
// keeps old lines by accident.
void TFName::getAddress(bool main, std::array<QString, 5>* lines) const {
    const Name* n = nameItemPtr();
    if (!lines)
        return;
    for (size_t i = 0; i < lines->size(); ++i)
        (*lines)[i] = n ? blockOf(*n, main)[i] : EmptyText();
}

// A null array clears the block. Only the block changes here; the separate city, street and other
// fields follow when processAddressDetail parses it, which a save does unless the entry is flagged
// to recompose.
void TFName::setAddress(bool main, const std::array<QString, 5>* lines) {
    Name* n = nameItemPtr();
    if (!n)
        return;
    const QString& key = main ? kAddressBlob : kShipToAddressBlob;
    m_entry->willChangeValueForKey(key);
    std::array<QString, 5>& block = blockOf(*n, main);
    for (size_t i = 0; i < block.size(); ++i) {
        // A block line holds 41 bytes, as the address fields that are parsed from it.
        block[i] =
            lines ? QString::fromUtf8(Utf8Prefix(std::string_view((*lines)[i].toUtf8()), 41)) : EmptyText();
    }
    m_entry->didChangeValueForKey(key);
}

// Goes from block to fields: the five lines and the address note are put into a parse buffer,
// parsed, and the parts copied to the field set of that address. It reports true even when there
// is no record to work on.
bool TFName::processAddressDetail(bool main, bool) {
    Name* n = nameItemPtr();
    if (!n)
        return true;
    const size_t set = main ? 0 : 1;
    AddressDetailType detail;
    detail.Clear();
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        detail.setBlockLine(i, blockOf(*n, main)[i]);
    // The note goes in before the parse, so the parser sees it together with the lines.
    SetAddrField(detail.note, sizeof detail.note,
                 std::string_view((main ? n->note : n->shipToNote).toUtf8()));
    NameParser::ParseAddress(detail);
    CopyStreetsAndSkipNames(*n, detail, int(set));
    n->city[set] = lineOf(detail.city);
    n->region[set] = lineOf(detail.state);
    n->postalCode[set] = lineOf(detail.postalCode);
    n->country[set] = lineOf(detail.country);
    // A telephone number found in the address fills the first empty one of the two telephone
    // fields. If both are taken it is dropped, so a number already entered is never replaced.
    if (detail.telephone[0] != '\0') {
        if (n->tel1.isEmpty())
            n->tel1 = lineOf(detail.telephone);
        else if (n->tel2.isEmpty())
            n->tel2 = lineOf(detail.telephone);
    }
    // The fields above were written directly, without change notices, so the entry is asked to
    // check its own state afterwards.
    m_entry->checkDirtiness();
    return true;
}

// Block and fields must agree, and the entry's flag says which side wins. With the recompose flag
// set the block is rebuilt from the fields; otherwise the fields are parsed again from the block.
// An edit made only to the fields is therefore overwritten by the parse unless the flag is set.
void TFName::makeAddressesConsistent() {
    if (!nameItemPtr())
        return;
    const auto consistent = [this](bool main, bool recompose) {
        if (recompose)
            generateAddressBlob(main);
        else
            processAddressDetail(main, false);
    };
    consistent(true, m_entry->recomposeAddrBlobOnNextSave());
    // Only customers have their ship-to address brought into line; for other kinds that block and
    // its fields stay as they are.
    if (m_entry->proxyClass() == ProxyClass::Customer)
        consistent(false, m_entry->recomposeShipToBlobOnNextSave());
}

bool TFName::save(EdListConnection* connection) {
    Name* n = nameItemPtr();
    EdListType* list = m_entry ? m_entry->getEdList() : nullptr;
    if (!n || !list || !connection)
        return false;
    // This must come before the entry's save and the element write, as both parts of the address
    // go out with the record.
    makeAddressesConsistent();
    if (!m_entry->save(connection))
        return false;
    const int16_t view = viewForNameType(n->type);
    // A new element is written under ID 0 and the write returns the ID it was given, which the
    // entry takes over. Any result below 1 is a failure, and the entry then keeps its old ID.
    if (m_entry->getIsNew()) {
        const int32_t written = EdListWriteElement(connection, list, view, 0, *n);
        if (written < 1)
            return false;
        m_entry->setItemID(qint16(written));
        return true;
    }
    if (EdListWriteElement(connection, list, view, m_entry->itemID(), *n) < 1)
        return false;
    // The active state of an existing element has its own call, made after the element is written
    // and only when the state differs from what it was.
    if (m_entry->getIsActive() != m_entry->fWasActive())
        EdListSetItemActiveBase(connection, list, m_entry->itemID(), m_entry->getIsActive());
    return true;
}

// ---- Keys ------------------------------------------------------------------------------------------------

std::optional<QVariant> TFName::keyValue(const Name& record, const QString& key) {
    Name& n = const_cast<Name&>(record); // the field table is shared with the writer; nothing is written
    if (const TextKey* k = textKey(key))
        return readText(*k, k->field(n));
    if (const std::optional<bool> main = streetKey(key))
        return streetOf(record, *main);
    if (const std::optional<bool> main = blockKey(key))
        return addressBlobOf(record, *main);
    if (key == kNote)
        return record.notes;
    if (key == kHasNote)
        return !record.notes.isEmpty();
    if (key == kShouldSync)
        return record.shouldSync;
    if (key == kNameType)
        return int(record.type);
    return std::nullopt;
}

// Answers from stored columns without building a Name. It knows fewer keys than the record form:
// note and hasNote give an empty optional.
std::optional<QVariant> TFName::keyValue(const QVariantMap& stored, const QString& key) {
    if (const TextKey* k = textKey(key))
        return readText(*k, stored.value(QString::fromLatin1(k->stored)).toString());
    if (const std::optional<bool> main = streetKey(key)) {
        QStringList lines;
        for (int i = 1; i <= 4; ++i) {
            // Column names are the line number followed by the address index, so the second main
            // street line is street20 and the second ship-to line street21.
            const QString l = stored.value(QStringLiteral("street%1%2").arg(i).arg(*main ? 0 : 1)).toString();
            if (!l.isEmpty())
                lines << l;
        }
        return lines.join(u'\n');
    }
    if (const std::optional<bool> main = blockKey(key)) {
        std::array<QString, 5> lines;
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = stored.value(QStringLiteral("%1%2").arg(*main ? "addr" : "shipTo").arg(i)).toString();
        // The main flag doubles as the choice to keep empty lines: the main block shows its inner
        // gaps and the ship-to block closes them up, just as addressBlobOf does for a loaded
        // record.
        return blockFromLines(lines, *main);
    }
    if (key == kShouldSync)
        return stored.value(kShouldSync).toBool();
    if (key == kNameType)
        return stored.value(QStringLiteral("type")).toInt();
    return std::nullopt;
}

// Writes without any notice; setValueForKey adds those. False means that nothing was written,
// which is the case for nameType and hasNote as well as for unknown keys.
bool TFName::setKeyValue(Name& record, const QString& key, const QVariant& value) {
    if (const TextKey* k = textKey(key)) {
        k->field(record) = textOf(value);
        return true;
    }
    if (const std::optional<bool> main = streetKey(key)) {
        setStreetOf(record, *main, value.toString());
        return true;
    }
    if (const std::optional<bool> main = blockKey(key)) {
        setAddressBlobOf(record, *main, value.toString());
        return true;
    }
    if (key == kNote) {
        // The notes keep what they get, none included.
        record.notes = value.toString();
        return true;
    }
    if (key == kShouldSync) {
        record.shouldSync = value.toBool();
        return true;
    }
    return false;
}

// A loaded record goes first, since it holds edits not yet saved; the stored values answer only
// while no name record is loaded.
std::optional<QVariant> TFName::valueForKey(const QString& key) const {
    if (const Name* n = nameItemPtr())
        return keyValue(*n, key);
    if (m_entry && m_entry->hasRecord())
        return keyValue(m_entry->record()->values, key);
    return std::nullopt;
}

bool TFName::setValueForKey(const QString& key, const QVariant& value) {
    Name* n = nameItemPtr();
    // Reading the key first is the test of whether it exists. The two keys that can be read but
    // not written are refused before any notice goes out.
    if (!n || !keyValue(*n, key) || key == kNameType || key == kHasNote)
        return false;
    QStringList told = {key};
    // Setting a whole street rewrites its four lines, so street1 to street4 are announced too.
    if (const std::optional<bool> main = streetKey(key))
        for (int i = 1; i <= 4; ++i)
            told << (*main ? kStreet : kShipToStreet) + QString::number(i);
    for (const QString& k : told)
        m_entry->willChangeValueForKey(k);
    setKeyValue(*n, key, value);
    // The closing notices run in reverse order, so that each pair nests inside the one opened
    // before it.
    for (auto it = told.crbegin(); it != told.crend(); ++it)
        m_entry->didChangeValueForKey(*it);
    if (key == u"name")
        m_entry->didChangeValueForKey(QStringLiteral("editWindowTitle"));
    return true;
}

// Lists the keys whose change also changes the given one: street depends on street1 to street4,
// and hasNote on note. Keys without such a dependency give an empty list.
QStringList TFName::keyPathsForValuesAffectingValueForKey(const QString& key) {
    const QStringList parts = {QStringLiteral("firstName"), QStringLiteral("middleInitial"),
                               QStringLiteral("lastName")};
    if (key == u"fullNameForDisplay")
        return parts;
    if (key == u"editWindowTitle")
        return QStringList{QStringLiteral("name")} + parts;
    if (key == kStreet || key == kShipToStreet) {
        QStringList lines;
        for (int i = 1; i <= 4; ++i)
            lines << key + QString::number(i);
        return lines;
    }
    if (key == kHasNote)
        return {kNote};
    return {};
}

// ---- Name parts ------------------------------------------------------------------------------------------

QString TFName::composedName(const QString& first, const QString& middle, const QString& last,
                             QString* initials) {
    QString name = first;
    for (const QString& part : {middle, last}) {
        if (part.isEmpty())
            continue;
        name = name.isEmpty() ? part : name + u' ' + part;
    }
    if (initials) {
        initials->clear();
        for (const QString& part : {first, middle, last})
            if (!part.isEmpty())
                initials->append(part.front());
    }
    return name;
}

// Replaces name and initials by what the three name parts yield, whatever they held before. Both
// are worked out before the first write.
void TFName::recomposeNameAndInitials() {
    Name* n = nameItemPtr();
    if (!n)
        return;
    QString initials;
    const QString name = composedName(n->first, n->mi, n->last, &initials);
    m_entry->willChangeValueForKey(QStringLiteral("fullNameForDisplay"));
    setValueForKey(QStringLiteral("name"), name);
    m_entry->didChangeValueForKey(QStringLiteral("fullNameForDisplay"));
    setValueForKey(QStringLiteral("initials"), initials);
}

// Goes the other way round from recomposeNameAndInitials: splits the full name into parts, stores
// them, then composes the name again from them, so spacing in the name may change.
void TFName::adaptName() {
    Name* n = nameItemPtr();
    if (!n)
        return;
    QString first, middle, last;
    NameSplit(n->name, &first, &middle, &last);
    setValueForKey(QStringLiteral("firstName"), first);
    setValueForKey(QStringLiteral("middleInitial"), middle);
    setValueForKey(QStringLiteral("lastName"), last);
    recomposeNameAndInitials();
}

// Tries the initials, then the first and third letter, then that short form with 2 to 8 added. If
// ABL is taken it tries AL, then AL2 up to AL8. Should all of these be taken, AL comes back, so
// the result is not certain to be new.
QString TFName::uniqueInitialsFor(const QString& initials, const QSet<QString>& taken) {
    if (!taken.contains(initials))
        return initials;
    const QString shortForm = initials.size() > 2 ? QString(initials.at(0)) + initials.at(2) : initials;
    if (!taken.contains(shortForm))
        return shortForm;
    for (int i = 2; i <= 8; ++i) {
        const QString candidate = shortForm + QString::number(i);
        if (!taken.contains(candidate))
            return candidate;
    }
    return shortForm;
}

void TFName::setUniqueInitialsUsingSet(const QSet<QString>& taken) {
    recomposeNameAndInitials();
    if (const Name* n = nameItemPtr())
        setValueForKey(QStringLiteral("initials"), uniqueInitialsFor(n->initials, taken));
}

// ---- Streets and blocks ----------------------------------------------------------------------------------

QString TFName::streetOf(const Name& record, bool main) {
    Name& n = const_cast<Name&>(record);
    QStringList lines;
    for (size_t i = 0; i < 4; ++i)
        if (const QString& l = streetLine(n, main, i); !l.isEmpty())
            lines << l;
    return lines.join(u'\n');
}

void TFName::setStreetOf(Name& record, bool main, const QString& text) {
    // All four lines are cleared first, so that a shorter text leaves nothing of the old street
    // behind.
    for (size_t i = 0; i < 4; ++i)
        streetLine(record, main, i) = EmptyText();
    if (text.isEmpty())
        return;
    QStringList lines = text.split(u'\n');
    // Of more than four lines the last four are kept.
    while (lines.size() > 4)
        lines.removeFirst();
    for (qsizetype i = 0; i < lines.size(); ++i)
        streetLine(record, main, size_t(i)) = lines.at(i);
}

QString TFName::addressBlobOf(const Name& record, bool main) {
    return blockFromLines(blockOf(record, main), main);
}

// Replaces the whole block. Where setStreetOf drops surplus lines from the front, this keeps the
// first five and drops the rest.
void TFName::setAddressBlobOf(Name& record, bool main, const QString& text) {
    std::array<QString, 5>& block = blockOf(record, main);
    block.fill(EmptyText());
    const QStringList byNewLine = text.split(u'\n');
    const QStringList byReturn = text.split(u'\r');
    // The text may be separated by new lines or by returns; the split that finds more parts is
    // taken. A text with neither is a single line.
    const QStringList& parts = byNewLine.size() > byReturn.size() ? byNewLine : byReturn;
    size_t at = 0;
    for (const QString& part : parts) {
        if (at == block.size())
            break;
        // The main block closes up its empty lines; the ship-to block keeps them.
        if (main && part.isEmpty())
            continue;
        block[at++] = part;
    }
}

namespace {

// Builds the block from the separate fields only and never reads the existing block. Lines past
// the fifth are dropped, and lines not supplied stay empty.
std::array<QString, 5> composedBlock(const Name& n, bool main) {
    const size_t set = main ? 0 : 1;
    const std::array<QString, kAddrBlockLines> lines = ComposeAddrBlockFromAddrFields(
        n.companyName, QString(), n.first, n.mi, n.last, n.street1[set], n.street2[set], n.street3[set],
        n.street4[set], n.city[set], GetStateTypeFromString(n.region[set]), n.postalCode[set], n.country[set],
        main ? n.note : n.shipToNote, n.region[set]);
    std::array<QString, 5> block;
    for (size_t i = 0; i < block.size() && i < lines.size(); ++i)
        block[i] = lines[i];
    return block;
}

} // namespace

// Fills a scratch Name from the stored columns and composes from that, so it needs no entry and
// changes none. Columns missing from the map leave the field at its default.
std::array<QString, 5> TFName::composedAddressBlobOf(const QVariantMap& stored, bool main) {
    Name n;
    for (const TextKey& k : textKeys())
        if (const auto it = stored.constFind(QLatin1String(k.stored)); it != stored.cend())
            k.field(n) = textOf(*it);
    return composedBlock(n, main);
}

void TFName::generateAddressBlob(bool main) {
    Name* n = nameItemPtr();
    if (!n)
        return;
    std::array<QString, 5> block = composedBlock(*n, main);
    setAddress(main, &block);
    // The flag is cleared once the block is rebuilt, so the next save parses the block again
    // instead of composing it, unless the flag is set anew.
    if (main)
        m_entry->setRecomposeAddrBlobOnNextSave(false);
    else
        m_entry->setRecomposeShipToBlobOnNextSave(false);
}

// ---- Kind
// --------------------------------------------------------------------------------------------------

int16_t TFName::viewAfterTypeChange(int16_t view, int16_t nameType) {
    switch (nameType) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return view;
    }
}

QString TFName::nameTypeString() const {
    if (!m_entry)
        return {};
    const char* word = nullptr;
    switch (m_entry->proxyClass()) {
    case ProxyClass::Customer: {
        const Name* n = nameItemPtr();
        // A customer with a parent is a job. One without a parent is called Customer if it has
        // jobs below it and Customer:Job if it has none. The parent is read from the loaded record
        // when there is one, otherwise from the entry.
        const bool job = n ? n->parent != 0 : m_entry->parentItemID() != 0;
        const bool hasJobs = !m_entry->childrenz().empty();
        word = job ? "Job" : (hasJobs ? "Customer" : "Customer:Job");
        break;
    }
    case ProxyClass::Vendor:
        word = "Vendor";
        break;
    case ProxyClass::TFEmployee:
        word = "Employee";
        break;
    case ProxyClass::TFPayee:
        word = "Other Name";
        break;
    default:
        return {};
    }
    return QCoreApplication::translate("TFName", word);
}

bool TFName::nameDisplayedAsCompany() const {
    if (!m_entry || m_entry->proxyClass() == ProxyClass::TFEmployee)
        return false;
    const QString company = valueForKey(QStringLiteral("companyName")).value_or(QVariant()).toString();
    const QString name = valueForKey(QStringLiteral("name")).value_or(QVariant()).toString();
    // The name needs only to begin with the company, in any case: company Acme matches the name
    // ACME West. An empty company is ruled out first because every text begins with the empty one.
    return !company.isEmpty() && name.startsWith(company, Qt::CaseInsensitive);
}

// A missing text differs from an empty one, two missing texts are equal, and a change of upper and
// lower case alone does not count as new.
bool TFName::hasTheNewString(const std::optional<QString>& newer, const std::optional<QString>& original) {
    if (newer.has_value() != original.has_value())
        return true;
    return newer && newer->compare(*original, Qt::CaseInsensitive) != 0;
}

QString TFName::description() const {
    auto text = [this](const char* key) {
        return valueForKey(QString::fromLatin1(key)).value_or(QVariant()).toString();
    };
    // All four texts go into one arg call, so a percent sign with a digit inside a name is not
    // taken for a place marker.
    return QStringLiteral("%1: First name: %2, last name: %3, company name: %4")
        .arg(m_entry ? m_entry->className() : QStringLiteral("TFName"), text("firstName"), text("lastName"),
             text("companyName"));
}

// ---- Address book and contacts sync
// ------------------------------------------------------------------------

QString TFName::synthesizedDisplayedName(const QString& first, const QString& last, const QString& company,
                                         uint32_t personFlags,
                                         const std::function<bool(const QString&)>& taken) {
    QString candidate;
    // Bits 3 to 5 of the flags hold the name order. Flags of 16 hold a 2 there, so Ann and Lee
    // without a company give Lee, Ann; this needs both names, else the parts are joined in the
    // usual order.
    if (((personFlags >> 3) & 7u) == 2 && !last.isEmpty() && !first.isEmpty())
        candidate = QStringLiteral("%1, %2").arg(last, first);
    else
        candidate = composedName(first, QString(), last);
    // The company is used when the low three bits ask for it, and also when the person has no name
    // at all.
    if (!company.isEmpty() && ((personFlags & 7u) == kPersonShowAsCompany || candidate.isEmpty()))
        candidate = company;
    // Without a test from the caller, names are looked up in the current manager; with no manager
    // none counts as taken.
    std::function<bool(const QString&)> exists = taken;
    if (!exists)
        exists = [](const QString& text) {
            ObjectsMgr* mgr = CurrentObjectsMgr();
            return mgr &&
                   mgr->lookupObjectOfClass(ProxyClass::TFName, text, QStringLiteral("name")) != nullptr;
        };
    // Numbers are added to the first candidate, not to the last one tried: Ann Lee becomes Ann Lee
    // 2, then Ann Lee 3. The loop has no upper limit, so the test must say no at some point. An
    // empty candidate is returned at once.
    const QString base = candidate;
    for (int i = 2; !candidate.isEmpty() && exists(candidate); ++i)
        candidate = QStringLiteral("%1 %2").arg(base).arg(i);
    return candidate;
}

namespace {

struct SyncKeyPair {
    const char* local;
    const char* sync;
};
const std::vector<SyncKeyPair> kContactKeys = {{"salutation", "title"},
                                               {"firstName", "first name"},
                                               {"middleInitial", "middle name"},
                                               {"lastName", "last name"},
                                               {"companyName", "company name"}};
const std::vector<SyncKeyPair> kAddressKeys = {{"street", "street"},
                                               {"city", "city"},
                                               {"state", "state"},
                                               {"zip", "postal code"},
                                               {"country", "country"}};
// The sync side uses the same words for both addresses, so a sync key alone cannot tell main from
// ship-to. The tables are kept apart and the caller picks one by the function it calls.
const std::vector<SyncKeyPair> kShipToKeys = {{"shipToStreet", "street"},
                                              {"shipToCity", "city"},
                                              {"shipToState", "state"},
                                              {"shipToZip", "postal code"},
                                              {"shipToCountry", "country"}};

// Looks the key up in one column and returns the other; an empty string means the key has no
// counterpart.
QString mapKey(const std::vector<SyncKeyPair>& pairs, const QString& key, bool toSync) {
    for (const SyncKeyPair& p : pairs)
        if (key == QLatin1String(toSync ? p.local : p.sync))
            return QString::fromLatin1(toSync ? p.sync : p.local);
    return {};
}

} // namespace

QString TFName::contactSyncKeyForLocalKey(const QString& key) {
    return mapKey(kContactKeys, key, true);
}
QString TFName::localKeyForContactSyncKey(const QString& key) {
    return mapKey(kContactKeys, key, false);
}
QString TFName::addressSyncKeyForLocalKey(const QString& key) {
    return mapKey(kAddressKeys, key, true);
}
QString TFName::localKeyForAddressSyncKey(const QString& key) {
    return mapKey(kAddressKeys, key, false);
}
QString TFName::shipToAddressSyncKeyForLocalKey(const QString& key) {
    return mapKey(kShipToKeys, key, true);
}
QString TFName::localKeyForShipToAddressSyncKey(const QString& key) {
    return mapKey(kShipToKeys, key, false);
}

// Saves the given addresses through the ordinary entry save. True with both arrays untouched means
// there was no entry or record to store to; false means the save failed, again with the arrays as
// given.
bool StoreNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                        std::array<QString, 5>& shipTo) {
    TFName entry = TFName::withItemID(name);
    const Name* current = entry ? TransName(connection, name) : nullptr;
    if (!current)
        return true;
    // The entry works on the record as this connection has it (balances moved by the recording so far
    // included), and gets its own element back afterwards: the manager's entries follow only what the
    // store commits.
    std::unique_ptr<EdListItemHdrType> kept =
        entry.entry()->setFEdListItemPtr(std::make_unique<Name>(*current));
    entry.setAddress(true, &billTo);
    entry.setAddress(false, &shipTo);
    const bool saved = entry.save(&TransListConnection(connection));
    if (saved) {
        // After a save the arrays are read back, so the caller gets the lines as the record holds
        // them, cut to their byte limit.
        entry.getAddress(true, &billTo);
        entry.getAddress(false, &shipTo);
    }
    // The entry's own element must go back whether or not the save worked, so this comes before
    // the only return past the swap.
    entry.entry()->setFEdListItemPtr(std::move(kept));
    return saved;
}

// Installs the function as the handler for storing name addresses; it keeps no state of its own
// and works on the connection it is given.
void ObjectsRegisterNameAddressHook() {
    SetNameAddressStore(&StoreNameAddresses);
}

} // namespace objects
