/*
 * Turns the text of a data model into entity and property descriptions and derives from them what
 * the store works with: entity numbers, table, column and join table names, and version hashes.
 * Model::load reads a file and hands its text to Model::parse, which collects entities line by
 * line and then has finish() resolve names across entities. Until finish() has run, Model::entity
 * finds nothing, because the slot tables it searches are built there. The two methods that alter a
 * parsed model renew the derived data themselves: changeAttributeType runs finish() again, and
 * applyDefaultsShim refreshes the insert values.
 */
#include "store/Model.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>

namespace store {

namespace {

struct TypeName {
    AttrType type;
    const char* name;
};
// One table serves both directions, so a name from attrTypeName reads back to the same type in
// attrTypeFromName. A type added to the enum needs a row here before a model text can use it.
constexpr TypeName kTypeNames[] = {
    {AttrType::Int16, "int16"},     {AttrType::Int32, "int32"},   {AttrType::Int64, "int64"},
    {AttrType::Decimal, "decimal"}, {AttrType::Double, "double"}, {AttrType::Float, "float"},
    {AttrType::String, "string"},   {AttrType::Bool, "bool"},     {AttrType::Date, "date"},
    {AttrType::Binary, "binary"},   {AttrType::Value, "blob"},
};

QString valueClassFor(AttrType t) {
    switch (t) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
    case AttrType::Bool:
    case AttrType::Float:
    case AttrType::Double:
        return QStringLiteral("Number");
    case AttrType::Decimal:
        return QStringLiteral("Decimal");
    case AttrType::String:
        return QStringLiteral("String");
    case AttrType::Date:
        return QStringLiteral("Date");
    case AttrType::Binary:
        return QStringLiteral("Data");
    case AttrType::Value:
        return QStringLiteral("Blob");
    }
    // Reached only by a number that is no enumerator. The switch has no default label, so a
    // compiler can warn when a new type lacks a case.
    return {};
}

// Splits a line into words; double quotes group words and take \" and \\ escapes.
bool splitWords(const QString& line, QStringList* out) {
    // Quotes may open and close inside a word: a="b c"d is the single word a=b cd. `have` records
    // that quotes were opened, so that "" still counts as a word although `cur` is empty.
    QString cur;
    bool inQuote = false, have = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (inQuote) {
            if (c == u'\\' && i + 1 < line.size()) {
                // The character after a backslash is taken as it stands, so an escaped quote does
                // not end the quoted part. A backslash that is the last character of the line is
                // kept as text, and the quote is then still open at the end.
                cur += line[++i];
            } else if (c == u'"') {
                inQuote = false;
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            inQuote = true;
            have = true;
        } else if (c == u'#') {
            // Outside quotes a # ends the line even in the middle of a word: abc#d gives abc.
            break;
        } else if (c.isSpace()) {
            // Runs of spaces give no empty words. The carriage return of a CRLF line counts as
            // space too, which matters because parse() splits the text at line feeds only.
            if (have || !cur.isEmpty())
                out->append(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
        }
    }
    // Words finished before the open quote are already in `out`, so a caller must not use the list
    // after false.
    if (inQuote)
        return false;
    if (have || !cur.isEmpty())
        out->append(cur);
    return true;
}

// Whole numbers become integers and the rest stays text. The quotes are gone by now, so a quoted
// "50" is a number as well, and 007 becomes 7.
QVariant parseInfoValue(const QString& v) {
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n;
    return v;
}

// `out` may be written even when the text does not fit the type, so the result counts only on
// true. YES and NO are taken in any case, true and false in lower case only.
bool parseDefault(AttrType t, const QString& text, QVariant* out) {
    bool ok = true;
    switch (t) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        *out = text.toLongLong(&ok);
        break;
    case AttrType::Bool:
        if (text == u"1" || text.compare(u"YES", Qt::CaseInsensitive) == 0 || text == u"true")
            *out = true;
        else if (text == u"0" || text.compare(u"NO", Qt::CaseInsensitive) == 0 || text == u"false")
            *out = false;
        else
            ok = false;
        break;
    case AttrType::Float:
    case AttrType::Double:
        *out = text.toDouble(&ok);
        break;
    case AttrType::Decimal:
        *out = QVariant::fromValue(Decimal::fromString(text, &ok));
        break;
    case AttrType::String:
        *out = text;
        break;
    case AttrType::Date:
        if (text == u"distantPast") {
            *out = dates::distantPast();
        } else {
            // The date is kept in UTC: 2001-01-01T02:00:00+02:00 becomes midnight UTC of that day.
            QDateTime d = QDateTime::fromString(text, Qt::ISODate);
            ok = d.isValid();
            *out = d.toUTC();
        }
        break;
    case AttrType::Binary:
    case AttrType::Value:
        // Bytes have no text form here, so a default on such an attribute makes parse() refuse the
        // line.
        ok = false;
        break;
    }
    return ok;
}

// Names become SQL identifiers ("Z"+name), so they are plain words.
bool isIdentifier(const QString& s) {
    // Keeping to ASCII means that toUpper() in finish() changes neither the length nor the
    // alphabet of a name, and that the case-insensitive duplicate checks agree with the upper-case
    // names built there. An underscore may follow the first letter but not lead.
    if (s.isEmpty() || s.size() > 120 || !(s[0].isLetter() && s[0].unicode() < 128))
        return false;
    for (QChar c : s)
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

} // namespace

QString attrTypeName(AttrType t) {
    for (const auto& tn : kTypeNames)
        if (tn.type == t)
            return QString::fromLatin1(tn.name);
    return QStringLiteral("?");
}

// The comparison is exact, case included; `out` is left alone when the name is unknown.
bool attrTypeFromName(const QString& name, AttrType* out) {
    for (const auto& tn : kTypeNames)
        if (name == QLatin1String(tn.name)) {
            *out = tn.type;
            return true;
        }
    return false;
}

std::shared_ptr<Model> Model::parse(const QString& text, const QString& versionName, Error* error) {
    auto model = std::make_shared<Model>();
    // A version name given by the caller wins over a "model" line, which counts only while this is
    // empty.
    model->m_version = versionName;
    const QStringList lines = text.split(u'\n');
    EntityDesc* cur = nullptr;
    // Returning null drops the half-built model, so a caller gets either a complete model or none.
    auto fail = [&](int line, const QString& why) -> std::shared_ptr<Model> {
        setError(error,
                 Error::make(kStoreErrorDomain, codes::FileCorrupt,
                             QStringLiteral("Model %1, line %2: %3").arg(versionName).arg(line).arg(why)));
        return nullptr;
    };
    for (int ln = 0; ln < lines.size(); ++ln) {
        QStringList w;
        if (!splitWords(lines[ln], &w))
            return fail(ln + 1, QStringLiteral("unclosed quote"));
        if (w.isEmpty())
            continue;
        // The keywords are tested before anything else, so no property can be called model,
        // configuration, entity, extend or end.
        const QString head = w[0];
        if (head == u"model") {
            if (w.size() != 2)
                return fail(ln + 1, QStringLiteral("model takes one name"));
            if (model->m_version.isEmpty())
                model->m_version = w[1];
            continue;
        }
        if (head == u"configuration") {
            if (w.size() < 2)
                return fail(ln + 1, QStringLiteral("configuration without a name"));
            // The entity names are stored unchecked, since the entities may follow further down. A
            // second line for the same configuration replaces the first.
            model->m_configurations[w[1]] = w.mid(2);
            continue;
        }
        if (head == u"entity") {
            if (cur)
                return fail(ln + 1, QStringLiteral("entity inside entity %1").arg(cur->name));
            if (w.size() < 2)
                return fail(ln + 1, QStringLiteral("entity without a name"));
            // `cur` points into m_entities, and growing the vector may move its elements. That is
            // harmless here because an entity is added only while `cur` is null; keep the check
            // above ahead of this.
            model->m_entities.emplace_back();
            cur = &model->m_entities.back();
            cur->name = w[1];
            if (!isIdentifier(cur->name))
                return fail(ln + 1, QStringLiteral("bad entity name '%1'").arg(cur->name));
            // A word without = is the class name, and only directly after the entity name; the
            // others are user info. "entity Folder FolderObj maxRecNum=50" gives the class
            // FolderObj and the number 50 under maxRecNum. A word that begins with = is refused.
            for (int i = 2; i < w.size(); ++i) {
                qsizetype eq = w[i].indexOf(u'=');
                if (eq < 0 && i == 2)
                    cur->className = w[i];
                else if (eq > 0)
                    cur->userInfo.insert(w[i].left(eq), parseInfoValue(w[i].mid(eq + 1)));
                else
                    return fail(ln + 1, QStringLiteral("bad entity word '%1'").arg(w[i]));
            }
            continue;
        }
        if (head == u"extend") {
            // Reopens an entity made earlier, for properties kept in a block of their own.
            if (cur)
                return fail(ln + 1, QStringLiteral("extend inside entity %1").arg(cur->name));
            if (w.size() != 2 && w.size() != 3)
                return fail(ln + 1, QStringLiteral("extend takes an entity name and an optional class"));
            // m_byName is filled only by finish(), hence the walk. The entity must stand earlier
            // in the text, and its name must match in case.
            for (EntityDesc& e : model->m_entities)
                if (e.name == w[1])
                    cur = &e;
            if (!cur)
                return fail(ln + 1, QStringLiteral("extend of unknown entity '%1'").arg(w[1]));
            if (w.size() == 3) {
                // The class may be supplied here if the entity line gave none; if it did, both
                // must agree.
                if (!cur->className.isEmpty() && cur->className != w[2])
                    return fail(ln + 1,
                                QStringLiteral("entity %1 has class %2").arg(cur->name, cur->className));
                cur->className = w[2];
            }
            continue;
        }
        if (head == u"end") {
            if (!cur)
                return fail(ln + 1, QStringLiteral("end without entity"));
            cur = nullptr;
            continue;
        }
        if (!cur)
            return fail(ln + 1, QStringLiteral("property outside an entity"));
        if (w.size() < 2)
            return fail(ln + 1, QStringLiteral("property without a type"));
        PropertyDesc p;
        p.name = w[0];
        if (!isIdentifier(p.name))
            return fail(ln + 1, QStringLiteral("bad property name '%1'").arg(p.name));
        // Index of the first option word: 2 after a type, 3 after an arrow and its destination. In
        // "items ->> Item inverse=folder" the options begin at word 3.
        int next = 2;
        if (w[1] == u"->" || w[1] == u"->>") {
            p.kind = w[1] == u"->" ? PropertyDesc::ToOne : PropertyDesc::ToMany;
            if (w.size() < 3)
                return fail(ln + 1, QStringLiteral("relationship without a destination"));
            // Kept as a name for now: the destination may be defined later in the text, so
            // finish() looks it up.
            p.destination = w[2];
            next = 3;
        } else if (!attrTypeFromName(w[1], &p.type)) {
            return fail(ln + 1, QStringLiteral("unknown type '%1'").arg(w[1]));
        }
        QString defaultText;
        bool hasDefault = false;
        for (int i = next; i < w.size(); ++i) {
            const QString& word = w[i];
            // The split is at the first =, so a value may itself contain one: a=b=c is the key a
            // with the value b=c.
            qsizetype eq = word.indexOf(u'=');
            if (word == u"required") {
                p.optional = false;
            } else if (word == u"indexed") {
                p.indexed = true;
            } else if (word == u"transient") {
                p.transient = true;
            } else if (eq > 0) {
                QString k = word.left(eq), v = word.mid(eq + 1);
                if (k == u"default") {
                    // Held as text until the whole line is read; if default is given more than
                    // once, the last one counts.
                    defaultText = v;
                    hasDefault = true;
                } else if (k == u"inverse") {
                    p.inverse = v;
                } else if (k == u"rule") {
                    if (v == u"nullify")
                        p.deleteRule = DeleteRule::Nullify;
                    else if (v == u"cascade")
                        p.deleteRule = DeleteRule::Cascade;
                    else if (v == u"deny")
                        p.deleteRule = DeleteRule::Deny;
                    else if (v == u"none")
                        p.deleteRule = DeleteRule::NoAction;
                    else
                        return fail(ln + 1, QStringLiteral("unknown delete rule '%1'").arg(v));
                } else {
                    // An unknown key is no error but user info. This also takes in a flag written
                    // with a value: required=1 lands here and leaves the property optional.
                    p.userInfo.insert(k, parseInfoValue(v));
                }
            } else {
                return fail(ln + 1, QStringLiteral("bad word '%1'").arg(word));
            }
        }
        if (p.isAttribute()) {
            // Without a default the value stays an invalid QVariant, which is how
            // applyDefaultsShim recognises attributes it may fill.
            p.valueClassName = valueClassFor(p.type);
            if (hasDefault && !parseDefault(p.type, defaultText, &p.defaultValue))
                return fail(ln + 1, QStringLiteral("bad default '%1'").arg(defaultText));
        } else if (hasDefault) {
            return fail(ln + 1, QStringLiteral("a relationship has no default"));
        }
        // Column names do not distinguish case.
        for (const PropertyDesc& q : cur->properties)
            if (q.name.compare(p.name, Qt::CaseInsensitive) == 0)
                return fail(ln + 1, QStringLiteral("property '%1' defined twice").arg(p.name));
        // The size before the append is the new property's index. Properties keep the order of the
        // text from here on, as finish() sorts entities but not their properties, so these indexes
        // stay right.
        cur->byName.insert(p.name, int(cur->properties.size()));
        cur->properties.push_back(std::move(p));
    }
    if (cur)
        return fail(int(lines.size()), QStringLiteral("entity %1 has no end").arg(cur->name));
    if (model->m_version.isEmpty())
        return fail(1, QStringLiteral("no version name"));
    // The checks that need all entities at once, such as destinations and inverses, happen in
    // here.
    if (!model->finish(error))
        return nullptr;
    return model;
}

// A file that cannot be opened gives FileRead, while faults in its text give FileCorrupt. The
// version name is the file name without its last suffix: v1.2.txt gives v1.2.
std::shared_ptr<Model> Model::load(const QString& path, Error* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, Error::make(kStoreErrorDomain, codes::FileRead,
                                    QStringLiteral("The data model %1 cannot be read.").arg(path)));
        return nullptr;
    }
    return parse(QString::fromUtf8(f.readAll()), QFileInfo(path).completeBaseName(), error);
}

// Everything derived is reset or overwritten, so this can run again on a finished model, as
// changeAttributeType does. After a failure the model is only partly filled and must be dropped.
bool Model::finish(Error* error) {
    auto fail = [&](const QString& why) {
        setError(error, Error::make(kStoreErrorDomain, codes::FileCorrupt,
                                    QStringLiteral("Model %1: %2").arg(m_version, why)));
        return false;
    };
    // Entity numbers follow the sorted names, so they do not depend on the order of the text.
    std::stable_sort(m_entities.begin(), m_entities.end(),
                     [](const EntityDesc& a, const EntityDesc& b) { return a.name < b.name; });
    m_byName.clear();
    for (size_t i = 0; i < m_entities.size(); ++i) {
        EntityDesc& e = m_entities[i];
        // Table names do not distinguish case either.
        for (size_t j = 0; j < i; ++j)
            if (m_entities[j].name.compare(e.name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("entity %1 defined twice").arg(e.name));
        e.index = int(i);
        // Numbers start at 1, which entityByNumber relies on. They depend on the whole set of
        // names: with B and C the numbers are 1 and 2, and adding A makes them 2 and 3. The
        // comparison is by code unit, so capitals sort before small letters.
        e.number = int(i) + 1;
        e.table = "Z" + e.name.toUpper().toUtf8();
        m_byName.insert(e.name, int(i));
    }
    // The table is a power of two, so that a mask can stand in for a modulo, and at least half of
    // it stays free, so that a search for an unknown name meets a free slot and ends. Five
    // entities take 16 slots, as 8 is less than 10.
    size_t entitySlots = 4;
    while (entitySlots < 2 * m_entities.size())
        entitySlots *= 2;
    m_entitySlots.assign(entitySlots, 0);
    for (size_t i = 0; i < m_entities.size(); ++i) {
        size_t at = EntityDesc::nameHash(m_entities[i].name) & (entitySlots - 1);
        while (m_entitySlots[at] != 0) // names are unique (checked above)
            at = (at + 1) & (entitySlots - 1);
        // The index is stored plus one because 0 marks a free slot. Model::entity must use the
        // same hash and the same step to the next slot.
        m_entitySlots[at] = int(i) + 1;
    }
    for (EntityDesc& e : m_entities) {
        e.storedProps.clear();
        e.recNumProp = -1;
        size_t slots = 4;
        while (slots < 2 * e.properties.size())
            slots *= 2;
        // Built for all entities in this loop, before the inverses are resolved below, because
        // propertyIndex() searches these slots.
        e.nameSlots.assign(slots, 0);
        for (size_t pi = 0; pi < e.properties.size(); ++pi) {
            size_t i = EntityDesc::nameHash(e.properties[pi].name) & (slots - 1);
            while (e.nameSlots[i] != 0) // names are unique: the parse refuses one given twice
                i = (i + 1) & (slots - 1);
            e.nameSlots[i] = int(pi) + 1;
        }
        e.attributesByName.clear();
        for (size_t pi = 0; pi < e.properties.size(); ++pi)
            if (e.properties[pi].isAttribute())
                e.attributesByName.push_back(int(pi));
        // Only the indexes are sorted; the properties stay in place, since columns, slots and
        // byName refer to their positions.
        std::sort(e.attributesByName.begin(), e.attributesByName.end(),
                  [&e](int a, int b) { return e.properties[size_t(a)].name < e.properties[size_t(b)].name; });
        for (size_t pi = 0; pi < e.properties.size(); ++pi) {
            PropertyDesc& p = e.properties[pi];
            p.index = int(pi);
            p.columnIndex = -1;
            // An attribute of exactly this name counts, a relationship does not; without one the
            // index stays -1.
            if (p.name == u"recNum" && p.isAttribute())
                e.recNumProp = int(pi);
            if (!p.isAttribute()) {
                auto it = m_byName.find(p.destination);
                if (it == m_byName.end())
                    return fail(QStringLiteral("%1.%2 points to unknown entity %3")
                                    .arg(e.name, p.name, p.destination));
                p.destEntity = it.value();
            }
            // Transient attributes and to-manys have no column and keep columnIndex -1. For a
            // stored a, a transient b and a stored c the column indexes are 0, -1 and 1, and
            // storedProps is {0, 2}.
            if (p.isStored()) {
                p.column = "Z" + p.name.toUpper().toUtf8();
                p.columnIndex = int(e.storedProps.size());
                e.storedProps.push_back(int(pi));
            }
        }
    }
    // Inverses and join tables.
    for (EntityDesc& e : m_entities) {
        // A second pass, because the inverse may lie in an entity that the loop above reaches
        // late.
        for (PropertyDesc& p : e.properties) {
            if (p.isAttribute())
                continue;
            p.inverseIndex = -1;
            p.manyToMany = false;
            if (p.inverse.isEmpty()) {
                // A to-one has a column of its own and may stand alone; a to-many has none and
                // depends on its other side.
                if (p.isToMany())
                    return fail(QStringLiteral("to-many %1.%2 needs an inverse").arg(e.name, p.name));
                continue;
            }
            EntityDesc& d = m_entities[size_t(p.destEntity)];
            int ii = d.propertyIndex(p.inverse);
            if (ii < 0 || d.properties[size_t(ii)].isAttribute())
                return fail(
                    QStringLiteral("%1.%2: inverse %3 missing in %4").arg(e.name, p.name, p.inverse, d.name));
            const PropertyDesc& inv = d.properties[size_t(ii)];
            // Both sides must name each other, and the inverse must lead back to this very entity.
            if (inv.inverse != p.name || inv.destination != e.name)
                return fail(QStringLiteral("%1.%2 and %3.%4 are not each other's inverse")
                                .arg(e.name, p.name, d.name, inv.name));
            p.inverseIndex = ii;
            if (p.isToMany() && inv.isToMany()) {
                p.manyToMany = true;
                // The side with the lower (entity number, name) names the table.
                bool owner = e.number < d.number || (e.number == d.number && p.name < inv.name);
                // Both sides must arrive at the same names. With Note (1) and Tag (2), Note.tags
                // and its inverse Tag.notes are visited separately, but both take Note.tags as the
                // owner: the table is Z_1TAGS, with the columns Z_1NOTES for the note and Z_2TAGS
                // for the tag.
                const EntityDesc& oe = owner ? e : d;
                const PropertyDesc& orel = owner ? p : inv;
                const EntityDesc& de = owner ? d : e;
                const QByteArray t = "Z_" + QByteArray::number(oe.number) + orel.name.toUpper().toUtf8();
                const QByteArray ownerCol =
                    "Z_" + QByteArray::number(oe.number) + orel.inverse.toUpper().toUtf8();
                const QByteArray destCol =
                    "Z_" + QByteArray::number(de.number) + orel.name.toUpper().toUtf8();
                p.joinTable = t;
                // Only the roles swap: seen from Note.tags the own column is Z_1NOTES, seen from
                // Tag.notes it is Z_2TAGS.
                p.joinSelfColumn = owner ? ownerCol : destCol;
                p.joinOtherColumn = owner ? destCol : ownerCol;
            }
        }
    }
    // Version hashes.
    for (EntityDesc& e : m_entities) {
        // Sorted by name, so that moving a property within the text leaves the hash alone.
        // Pointers are sorted because the properties themselves must keep their order.
        std::vector<const PropertyDesc*> ps;
        for (const auto& p : e.properties)
            ps.push_back(&p);
        std::sort(ps.begin(), ps.end(), [](auto* a, auto* b) { return a->name < b->name; });
        // A required, stored int32 count in Item gives "entity:Item;a:count:200:rs;", and an
        // optional to-many tags adds "r:tags:Tag:many:o;". Any change to this format or to the
        // AttrType codes changes the hashes, and isCompatible then refuses stores written before.
        // Inverses, delete rules and the indexed flag are not part of it.
        QByteArray canon = "entity:" + e.name.toUtf8() + ";";
        for (const PropertyDesc* p : ps) {
            if (p->isAttribute())
                canon += "a:" + p->name.toUtf8() + ":" + QByteArray::number(int(p->type)) + ":" +
                         (p->optional ? "o" : "r") + (p->transient ? "t" : "s") + ";";
            else
                canon += "r:" + p->name.toUtf8() + ":" + p->destination.toUtf8() + ":" +
                         (p->isToMany() ? "many" : "one") + ":" + (p->optional ? "o" : "r") + ";";
        }
        e.versionHash = QCryptographicHash::hash(canon, QCryptographicHash::Sha256);
    }
    noteInsertValues();
    return true;
}

// The list runs parallel to the properties. Relationships, and attributes without a default, hold
// an invalid QVariant. It copies the defaults, so it must run again after they change.
void Model::noteInsertValues() {
    for (EntityDesc& e : m_entities) {
        e.insertValues.assign(e.properties.size(), QVariant());
        for (const PropertyDesc& p : e.properties)
            if (p.isAttribute())
                e.insertValues[size_t(p.index)] = p.defaultValue;
    }
}

const EntityDesc* Model::entity(QStringView name) const {
    if (m_entitySlots.empty())
        return nullptr;
    const size_t mask = m_entitySlots.size() - 1;
    // Walks from the name's slot to the next ones until it finds the name or a free slot, wrapping
    // at the end. The loop needs no other exit because finish() leaves at least half of the slots
    // free.
    for (size_t i = EntityDesc::nameHash(name) & mask;; i = (i + 1) & mask) {
        const int slot = m_entitySlots[i];
        if (slot == 0)
            return nullptr;
        if (QStringView(m_entities[size_t(slot - 1)].name) == name)
            return &m_entities[size_t(slot - 1)];
    }
}

// An unknown name gives every entity, just as the empty one does. A configuration listed without
// entities gives an empty list.
QStringList Model::configuration(const QString& name) const {
    if (!name.isEmpty() && m_configurations.contains(name))
        return m_configurations.value(name);
    QStringList all;
    for (const auto& e : m_entities)
        all << e.name;
    return all;
}

QVariantMap Model::entityVersionHashes(const QString& configuration) const {
    QVariantMap out;
    // A configured name that has no entity is left out without an error.
    for (const QString& n : this->configuration(configuration))
        if (const EntityDesc* e = entity(n))
            out.insert(n, e->versionHash);
    return out;
}

bool Model::isCompatible(const QVariantMap& metadata, const QString& configuration) const {
    const QVariantMap stored = metadata.value(kMetaVersionHashes).toMap();
    const QVariantMap mine = entityVersionHashes(configuration);
    // The loop below walks only this model's entities, so an additional one in the store would go
    // unnoticed without this comparison. An entity the store lacks yields empty bytes, which equal
    // no hash.
    if (stored.size() != mine.size())
        return false;
    for (auto it = mine.begin(); it != mine.end(); ++it)
        if (stored.value(it.key()).toByteArray() != it.value().toByteArray())
            return false;
    return true;
}

// False when the entity or attribute is unknown or the name belongs to a relationship; the model
// is then unchanged.
bool Model::changeAttributeType(const QString& entityName, const QString& attribute, AttrType type) {
    auto it = m_byName.find(entityName);
    if (it == m_byName.end())
        return false;
    EntityDesc& e = m_entities[size_t(it.value())];
    int pi = e.propertyIndex(attribute);
    if (pi < 0 || !e.properties[size_t(pi)].isAttribute())
        return false;
    PropertyDesc& p = e.properties[size_t(pi)];
    p.type = type;
    if (type == AttrType::Int32 || type == AttrType::Float)
        p.valueClassName = QStringLiteral("Number");
    else if (type == AttrType::String)
        p.valueClassName = QStringLiteral("String");
    // The names and relationships are those the parse accepted, so the checks pass again and the
    // numbers, tables and columns come out the same.
    finish(nullptr); // hashes follow the new type
    return true;
}

void Model::applyDefaultsShim() {
    for (EntityDesc& e : m_entities)
        for (PropertyDesc& p : e.properties) {
            // A default from the model text is kept. The empty string set below is a valid
            // QVariant, unlike a missing default, so a second run changes nothing.
            if (!p.isAttribute() || p.defaultValue.isValid())
                continue;
            if (p.type == AttrType::Date)
                p.defaultValue = dates::distantPast();
            else if (p.type == AttrType::String)
                p.defaultValue = QString();
        }
    // The hashes do not cover defaults, so the insert values are all that must be renewed and
    // finish() need not run.
    noteInsertValues();
}

} // namespace store
