#pragma once
// One row of a typed read: the request's columns by their index in propertiesToFetch, read straight
// from the statement into the caller's own structure, with no map and no QVariant per value. A row
// is valid only inside the call that hands it over.

#include "store/Context.h"
#include "store/Model.h"
#include "store/Predicate.h"
#include "store/StoreValues.h"

#include <QByteArrayView>
#include <QVariant>

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace store {

class FetchedRow {
public:
    // Whether the column holds none.
    bool isNull(int col) const;
    // An integer, a flag (true is 1), a count or a to-one's key; none is 0.
    int64_t integer(int col) const;
    // A real number, or a date in store seconds; none is 0.
    double real(int col) const;
    // As real(), none when the column holds none: one read of the column's type.
    std::optional<double> realIfAny(int col) const;
    // A decimal; none is NaN.
    Decimal decimal(int col) const;
    // A to-one's target or the row's own objectID; none is a null id.
    ObjectId objectId(int col) const;
    QString text(int col) const;
    // A text attribute's UTF-8 bytes as stored, valid while the row is (none: no bytes); false where the
    // row holds values already read (value() answers).
    bool textBytes(int col, QByteArrayView* out) const;
    // The value as a dictionary fetch answers it.
    QVariant value(int col) const;

    // Rows from a statement, or (where the context holds pending changes) from values already read.
    FetchedRow(const Model& model, const std::vector<BoundPath>& paths) : m_model(model), m_paths(paths) {}
    void setStatement(sqlite3_stmt* s) { m_stmt = s; }
    void setValues(const std::vector<QVariant>* values) { m_values = values; }

private:
    const Model& m_model;
    const std::vector<BoundPath>& m_paths;
    sqlite3_stmt* m_stmt = nullptr;
    const std::vector<QVariant>* m_values = nullptr;
};

// The rows of the request's propertiesToFetch (every stored property when empty) handed one by one to
// `each`, read by column index: for walks of many rows that need a few columns. The same rows and
// values as the context's fetchDictionaries, its pending changes included.
bool fetchRows(Context& context, const FetchRequest& request,
               const std::function<void(const FetchedRow&)>& each, Error* error = nullptr);

} // namespace store
