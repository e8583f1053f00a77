#pragma once

// Document numbers: the check number, invoice number or bill reference on a transaction's source line, a
// text of at most 11 characters, usually digits with a prefix or suffix. Proposing the next number,
// incrementing, ordering (trailing number first, as a store collation too), and finding a duplicate in
// the same account.

#include "transactions/engine/TransIO.h"

#include <QString>

#include <cstdint>

inline constexpr int kDocMaxLength = 11;
// The name under which the document order is registered with the store's sorts.
inline const QString kDocCompareCollation = QStringLiteral("DocCompare");

// The next (up) or previous number, in a 12-byte text buffer; false (the text emptied) when it would
// not fit.
bool IncrementDoc(char (&text)[kDocMaxLength + 1], bool up);
// The same on a text (at most its first 11 characters); empty when the increment failed.
QString IncrementDoc(const QString& text, bool up);

// The account's last hand-written or printed number, incremented.
QString GetNextDoc(TFConnection& connection, int16_t accnt, bool handWritten);
// Proposes the number of a new transaction.
void MaybeGetNextDoc(TFConnection& connection, TEditType& edit);

// -1, 0 or 1: the empty text first, then by the number ending in the first 11 characters, then byte-wise.
int DocCompareBase(const char* a, int la, const char* b, int lb);
int DocCompare(const char* a, const char* b);
int DocCompareNSString(const QString& a, const QString& b);
// The same as an SQLite collation callback.
int DocumentCollationShim(void* context, int la, const void* a, int lb, const void* b);
// Registers the document order with the store's sorts, once.
void RegisterDocCompare();

// Whether another line of the account, of the same series of views, has exactly this document.
bool IsDupDoc(TFConnection& connection, int16_t accnt, int16_t view, const QString& document,
              uint32_t excludedRecNum);
// A run of new transactions recorded one after another (a payroll request set): while a scope lives, the
// duplicate search reads each account's numbered lines from the store once and adds what the run records,
// instead of searching every line of the account for each transaction. Only the outermost scope counts.
class DupDocScope {
public:
    DupDocScope();
    ~DupDocScope();
    DupDocScope(const DupDocScope&) = delete;
    DupDocScope& operator=(const DupDocScope&) = delete;
    // The lines a recording stored, for the scope's accounts already read.
    static void noteRecorded(const TransType& t, int16_t view);
};
// False when the user declines to keep a duplicate number.
bool TEditCheckDupDoc(TFConnection& connection, TEditType& edit, bool warn);
