#pragma once
// Predicates parsed from format strings ("recNum == %d", "name like[c] %@ && self != %@"), with
// their arguments kept as values. A predicate is bound to an entity once per use; the bound form
// evaluates in memory and compiles to SQL, both through the same value rules.

#include "store/Model.h"
#include "store/StoreValues.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace store {

class Object;
class Context;
using ObjectPtr = std::shared_ptr<Object>;

enum class CmpOp { Eq, Ne, Lt, Le, Gt, Ge, Between, In, Like, Contains, BeginsWith, EndsWith, Matches };
enum StringOptions { CaseInsensitive = 1, DiacriticInsensitive = 2 };

struct PredicateNode;

class Predicate {
public:
    Predicate(); // always true
    // Format specifiers: %@ (any value; a list for IN and BETWEEN), %K (key path), %d %i %ld %lld %u
    // %lu %llu (integers), %f (double), %%. $NAME variables are substituted later.
    static Predicate format(const QString& format, const QVariantList& args = {});
    template <typename... A>
    static Predicate fmt(const QString& f, A&&... a) {
        return format(f, QVariantList{toArg(std::forward<A>(a))...});
    }
    static Predicate truePredicate();
    // "keyPath == value" as the parser makes it from "%K == %d", without parsing: look-ups by
    // record number make one for every line they resolve.
    static Predicate keyEquals(const QString& keyPath, qint64 value);
    static Predicate falsePredicate();
    static Predicate andOf(const QList<Predicate>& ps);
    static Predicate orOf(const QList<Predicate>& ps);
    static Predicate notOf(const Predicate& p);

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    bool isTrue() const;
    Predicate substituted(const QVariantMap& variables) const;
    QString toString() const;

    const PredicateNode* root() const { return m_root.get(); }

private:
    static QVariant toArg(const QVariant& v) { return v; }
    static QVariant toArg(const ObjectPtr& o);
    static QVariant toArg(const ObjectId& id) { return QVariant::fromValue(id); }
    static QVariant toArg(const Decimal& d) { return QVariant::fromValue(d); }
    static QVariant toArg(const char* s) { return QString::fromUtf8(s); }
    template <typename T>
    static QVariant toArg(const T& v) {
        return QVariant::fromValue(v);
    }

    std::shared_ptr<const PredicateNode> m_root;
    QString m_error;
};

// Sorting: a key path, direction and comparison. Strings compare by code unit by default;
// "caseInsensitive", "localized", "localizedCaseInsensitive", "localizedStandard" (numbers in
// text by value) or a collation registered with registerCollation().
struct SortDescriptor {
    QString keyPath;
    bool ascending = true;
    QString comparison;
};

using CollationFn = int (*)(const QString&, const QString&);
// Registers a named string comparison for sorts; it serves in memory and in SQL alike.
void registerCollation(const QString& name, CollationFn fn);
CollationFn collation(const QString& name);

// ---- Bound form (used by the context and the store) ----

struct BoundPath {
    std::vector<const PropertyDesc*> toOnes; // steps through to-one relationships
    const PropertyDesc* final = nullptr;     // attribute, to-one, or to-many (with count)
    bool self = false;                       // the object itself (or a to-one's objectID)
    bool count = false;                      // "@count" of a to-many
    enum Kind { Attribute, ObjectRef, Count } kind = Attribute;
    AttrType type = AttrType::String;
    int refEntity = -1; // ObjectRef: the entity index referred to
};

struct BoundOperand {
    bool isPath = false;
    BoundPath path;
    QVariant value;      // a constant, normalised to the path's type
    bool bad = false;    // a constant that cannot be of the path's type
    bool isList = false; // IN and BETWEEN
    QVariantList list;   // normalised members (bad members dropped)
};

struct BoundNode {
    enum Kind { True, False, And, Or, Not, Compare } kind = True;
    std::vector<BoundNode> children;
    CmpOp op = CmpOp::Eq;
    int options = 0;
    BoundOperand lhs, rhs; // lhs is a path when any side is
};

class BoundPredicate {
public:
    static std::shared_ptr<BoundPredicate> bind(const Predicate& p, const Model& model,
                                                const EntityDesc& entity, Error* error);
    bool evaluate(Object& object) const;
    const BoundNode& root() const { return m_root; }
    const EntityDesc& entity() const { return *m_entity; }

private:
    BoundNode m_root;
    const EntityDesc* m_entity = nullptr;
};

// Resolves a key path on an entity for sorting and projections.
bool bindPath(const Model& model, const EntityDesc& entity, const QString& keyPath, BoundPath* out,
              Error* error);
// The value at a bound path of an object (faults fired on the way); none when a step is none.
QVariant pathValue(Object& object, const BoundPath& path);

// Shared value rules of both back-ends.
namespace valuerules {
// Normalises a value for an attribute type; *ok false when it cannot be one.
QVariant normalize(AttrType type, const QVariant& v, bool* ok);
// Orders two normalised values of one type: <0, 0, >0; nulls first.
int compare(AttrType type, const QVariant& a, const QVariant& b, const QString& comparison = {});
// String operators with [c]/[d] options; "like" uses * and ? with backslash escapes.
bool stringOp(CmpOp op, int options, const QString& value, const QString& pattern);
int compareStrings(const QString& a, const QString& b, const QString& comparison);
} // namespace valuerules

} // namespace store
