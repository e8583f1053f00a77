#pragma once
// What a row read from a damaged page may hold: each value one its attribute can hold, from the model.
// The indexes vouch only for their own columns; a value the damage wrote elsewhere in the row shows here:
// a date outside the dates in use, a flag neither 0 nor 1, an amount that is no number, an enumeration
// outside its set (an attribute's "values=LOW..HIGH" in the model), a link to no row.

#include "store/PageFile.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace store {

struct EntityDesc;
class Model;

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
    SalvageValues(const Model& model, const EntityDesc& entity, const std::vector<QByteArray>& columns,
                  int encoding);

    // Whether every value of the row is one its attribute can hold; links only as values (a key, or
    // none): whether the row they name is held is the caller's to ask, through links().
    bool holds(const pagefile::Value* row) const;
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

} // namespace store
