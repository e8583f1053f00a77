#pragma once
// What a row read from a damaged page may hold: each value one its attribute can hold, from the model.
// The indexes vouch only for their own columns; a value the damage wrote elsewhere in the row shows here:
// a date outside the dates in use, a flag neither 0 nor 1, an amount that is no number, an enumeration
// outside its set (an attribute's "values=LOW..HIGH" in the model), a link to no row.

#include "store/salvage/PageFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

struct sqlite3;

namespace store {

struct EntityDesc;
class Model;

// The storage classes a column's declared type lets the store write there: a value of another class in it
// was written by the damage. Bits by pagefile::Value::Class.
quint8 allowedClasses(const QByteArray& declared);

class SalvageValues {
public:
    // A to-one column and the table of the entity it names.
    struct Link {
        int column = -1;
        QByteArray table;
    };

    // The rules of `entity`'s table whose columns, as the damaged file declares them, are `columns`; text
    // in the file's `encoding` (1 UTF-8, 2 UTF-16le, 3 UTF-16be). Columns the model does not know are
    // left as the page reader checked them.
    // Without `enumerations` an enumeration takes any value of its width: what is outside its set is for
    // the record's own checks to say.
    SalvageValues(const Model& model, const EntityDesc& entity, const std::vector<QByteArray>& columns,
                  int encoding, bool enumerations = true);

    // Whether every value of the row is one its attribute can hold; links only as values (a key, or
    // none): whether the row they name is held is the caller's to ask, through links().
    bool holds(const pagefile::Value* row) const;
    // The columns of the row whose value breaks its attribute's rule, in order.
    void broken(const pagefile::Value* row, std::vector<int>* out) const;
    const std::vector<Link>& links() const { return m_links; }
    // Whether the column holds free text, which a row may keep cut short: no other value can be.
    bool cuttable(int column) const {
        return std::find(m_texts.begin(), m_texts.end(), column) != m_texts.end();
    }

private:
    enum class Kind { Integer, Flag, Real, Amount, Date, Bytes, Link };
    struct Rule {
        int column = -1;
        Kind kind = Kind::Integer;
        std::vector<std::pair<qint64, qint64>> ranges; // Integer: the ranges its values lie in
    };
    bool holds(const Rule& rule, const pagefile::Value& v) const;

    std::vector<Rule> m_rules;
    std::vector<Link> m_links;
    std::vector<int> m_texts; // the columns of free text
    int m_encoding = 1;
};

// A row of a file whose pages are whole that holds values no attribute of its entity can hold: the damage
// wrote them inside the row's cell, where no check of the pages sees it.
struct UnheldRow {
    QString entity;
    qint64 key = 0;
    std::vector<QString> attributes; // the model's names of the columns that break their rules; "its
                                     // record" where the record does not read whole
};

// Every row of the configuration's tables in the file at `path` held to the salvage's rules (its columns'
// storage classes, text that is text in the file's encoding, each attribute's values but the enumerations'
// sets, which the record checks hold a row to and say in their own words), read once from the
// file's pages; `db`, a connection to it in a read transaction, gives the tables' layout and keeps the file
// as it is meanwhile. The first `most` rows that break the rules go to `out`, their count to `count`. False
// where a page could not be read as its tree's (the check of the pages says what) or `stopped` answered true.
bool findUnheldRows(const QString& path, sqlite3* db, const Model& model, const QString& configuration,
                    const std::function<bool()>& stopped, size_t most, std::vector<UnheldRow>* out,
                    qint64* count);

} // namespace store
