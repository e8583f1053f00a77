/*
 * Checks that the lines of each transaction in a store add up to exactly zero and that each line
 * with an amount has an account. Table and column names come from the current model, and one
 * ordered query lets a single running sum serve all transactions. A false result with a name means
 * that transaction failed; false with an empty name means the check could not be completed.
 */
#include "convert/conversion/BooksBalance.h"

#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/StoreValues.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace convert {

namespace {

QByteArray quoted(const QByteArray& identifier) {
    return '"' + identifier + '"';
}

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

Stmt prepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Stmt(raw);
}

// Reads integers directly and other values through their text, so the sum is done in decimal. NULL
// becomes NaN, which the caller skips as no amount.
store::Decimal decimalColumn(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return store::Decimal::nan();
    case SQLITE_INTEGER:
        return store::Decimal::fromInt(sqlite3_column_int64(s, col));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return store::Decimal::fromString(QString::fromUtf8(text ? text : ""));
    }
    }
}

// Prefers the transaction's own number; if that is missing, zero or unreadable it falls back to
// the row key, such as "#57".
QString transactionName(sqlite3* db, const store::EntityDesc& masters, qint64 pk) {
    const store::PropertyDesc* number = masters.property(u"transNum");
    if (number) {
        Stmt s = prepare(db, "SELECT " + quoted(number->column) + " FROM " + quoted(masters.table) +
                                 " WHERE Z_PK=?");
        if (s && sqlite3_bind_int64(s.get(), 1, pk) == SQLITE_OK && sqlite3_step(s.get()) == SQLITE_ROW &&
            sqlite3_column_int64(s.get(), 0) != 0)
            return QString::number(sqlite3_column_int64(s.get(), 0));
    }
    return QStringLiteral("#%1").arg(pk);
}

} // namespace

bool booksBalance(const QString& storePath, QString* badTransaction) {
    badTransaction->clear();
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    const store::EntityDesc* masters = model ? model->entity(u"masters") : nullptr;
    const store::EntityDesc* lines = model ? model->entity(u"targs") : nullptr;
    const store::PropertyDesc* master = lines ? lines->property(u"masterMO") : nullptr;
    const store::PropertyDesc* amount = lines ? lines->property(u"amount") : nullptr;
    const store::PropertyDesc* account = lines ? lines->property(u"accntMO") : nullptr;
    if (!masters || !master || !amount || !account)
        return false;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(storePath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Takes the handle before the result is tested, because a failed open can leave one to close.
    // Being declared before the statement, it is destroyed after it.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        return false;
    Stmt s = prepare(raw, "SELECT " + quoted(master->column) + ", " + quoted(amount->column) + ", " +
                              quoted(account->column) + " FROM " + quoted(lines->table) + " WHERE " +
                              quoted(master->column) + " IS NOT NULL ORDER BY " + quoted(master->column));
    if (!s)
        return false;
    // Zero means that no transaction has been met yet.
    qint64 current = 0;
    store::Decimal sum = store::Decimal::fromInt(0);
    auto unbalanced = [&](qint64 pk) {
        *badTransaction = transactionName(raw, *masters, pk);
        return false;
    };
    int step;
    while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
        const qint64 pk = sqlite3_column_int64(s.get(), 0);
        // A new key closes the previous transaction, which works only because the rows are ordered
        // by that key. With 100 and -100 for key 5, then 30 for key 6, the change to 6 finds a sum
        // of 0.
        if (pk != current) {
            if (current != 0 && !sum.isZero())
                return unbalanced(current);
            current = pk;
            sum = store::Decimal::fromInt(0);
        }
        const store::Decimal value = decimalColumn(s.get(), 1);
        if (value.isNaN() || value.isZero())
            continue;
        // Comes after the skip above, so a line with no amount may lack an account.
        if (sqlite3_column_type(s.get(), 2) == SQLITE_NULL)
            return unbalanced(pk);
        sum = sum.plus(value);
        // An overflow of the exact sum is no balance either.
        if (sum.isNaN())
            return unbalanced(pk);
    }
    // Any other result is a read error, and sums over part of the rows prove nothing.
    if (step != SQLITE_DONE)
        return false;
    // The last transaction has no following row to close it; in the example above, key 6 is
    // reported here with 30.
    if (current != 0 && !sum.isZero())
        return unbalanced(current);
    return true;
}

} // namespace convert
