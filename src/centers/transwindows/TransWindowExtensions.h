#pragma once

// What the transaction windows show of the stored lines and names, derived on demand from the store
// objects; nothing here is stored. A list row is the source line (line 0) of one transaction: its row
// information (the map its card draws), its search text, its overdue days; a name's figures for the
// detail pane: open estimates and purchase orders, recent transactions, the unbilled amount.

#include "centers/transwindows/TransWindowKinds.h"
#include "core/values/BalDecimal.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

class QDateTime;

namespace centers {

// The row-info keys the cards read.
namespace RowKey {
inline const QString isNew = QStringLiteral("isNew");
inline const QString amount = QStringLiteral("amount");
inline const QString date = QStringLiteral("date");
inline const QString document = QStringLiteral("document");
inline const QString customerName = QStringLiteral("customerName");
inline const QString vendorName = QStringLiteral("vendorName");
inline const QString name = QStringLiteral("name");
inline const QString account = QStringLiteral("account");
inline const QString aging = QStringLiteral("aging");
inline const QString daysLate = QStringLiteral("daysLate");
} // namespace RowKey

// The separator of the search text's fields (U+263A).
inline constexpr QChar kSearchFieldSeparator = QChar(0x263A);

// ---- Values of a line
// The line's amount; NaN when it holds none.
store::Decimal LineAmount(const store::Object& line);
// |amount|, NaN staying NaN.
store::Decimal TransAbsAmount(const store::Object& line);
// -amount, NaN staying NaN (bills and card charges list their source line's amount so).
store::Decimal TransInverseAmount(const store::Object& line);
// The name's full path; the localised "No Name" when the line has none.
QString TransDisplayName(const store::Object& line);
// Whole days past the due date as of today; none when not due yet, paid, or without a due date.
std::optional<int> TransAging(const store::Object& line);
// Whole days past the header's ship date; none once received or without a ship date.
std::optional<int> PODaysLate(const store::Object& line);
// The open balance (its amount when the open balance is zero and the line is not paid), unsigned.
store::Decimal SalesReceiptOpenBalance(const store::Object& line);
// The account's label in journal lists: "1000 — Cash" with account numbers on and both parts given,
// else the name.
QString GenJrlNumberName(const store::Object& account, bool useNumbers);
// The number's plain text: no grouping, no trailing zeros, "NaN" for NaN.
QString PlainNumberString(const store::Decimal& number);

// The map the kind's card draws for the line.
QVariantMap TransRowInfo(TransKind kind, const store::Object& line, bool useNumbers);
// The creation row's map: only "isNew" true.
const QVariantMap& TransCreateRowInfo();
// Name, absolute amount, document number and short date, joined by U+263A.
QString TransSearchText(TransKind kind, const store::Object& line, bool useNumbers);

// ---- Figures of a name, each one store request in the name's context (errors give none)
qint64 NameNumEstimates(const store::ObjectPtr& name);
qint64 NameNumOpenPOs(const store::ObjectPtr& name);
// At most five source lines of the name, newest first; non-posting lines only for customers.
std::vector<store::ObjectPtr> NameRecentTransactions(const store::ObjectPtr& name);
// The unbilled expenses plus price times hours of the unbilled time, in decimal.
DecimalNumber NameUnbilledAmount(const store::ObjectPtr& name);
bool NameHasBillableRecords(const store::ObjectPtr& name);

} // namespace centers
