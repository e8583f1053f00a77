#pragma once

#include <QString>

namespace convert {

// Whether a converted store keeps the books whole: the lines of every transaction sum to zero exactly and
// every line with an amount names an account. False names the first transaction that does not (its
// number, or its record key when it has none); also false when the file cannot be read.
bool booksBalance(const QString& storePath, QString* badTransaction);

} // namespace convert
