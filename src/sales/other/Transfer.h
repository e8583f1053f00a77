#pragma once

// A funds transfer (view 26) without its window: the two-line transaction it writes, the checks before it
// is recorded, its recording in one store transaction, the balance texts of its accounts and the
// accounts remembered per company file.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/engine/TransIO.h"

#include <QString>

#include <cstdint>

inline constexpr int16_t kTransferView = 26;
// An account combo box with no selection.
inline constexpr int16_t kTransferNoAccount = -1;

// What the window holds.
struct TransferEntry {
    DateType date;
    QString amountText;
    int16_t from = kTransferNoAccount;
    int16_t to = kTransferNoAccount;
    QString memo;
};

// The warnings (list 2000) that refuse a transfer; 0 when it may be recorded.
enum TransferRefusal : int32_t {
    kTransferOK = 0,
    kTransferNoSelection = 34,
    kTransferTooLarge = 139,
    kTransferNotPositive = 913,
    kTransferSameAccount = 914,
    kTransferSalesTax = 915,
    kTransferBadType = 916,
};

// Account types a transfer may use: bank, other current asset, fixed asset, other asset, credit card,
// the liabilities and equity.
bool TransferTypeIsValid(int16_t type);
// The check of a chosen account: account 0 passes, else its type must be valid.
bool TransferAccountIsValid(TFConnection& connection, int16_t accnt);

// The amount as typed: with the automatic decimal point and no "." a whole number counts cents.
QString TransferAmountText(const QString& typed, bool autoDecimal);
// The amount of the text; the error value when it is not an amount.
BalType TransferAmount(const QString& text);

// Writes the entry into the buffer: the from-account's line takes minus the amount, the to-account's
// line the amount.
void TransferWrite(TEditType& edit, const TransferEntry& entry);
// The check before recording, in order; `side` is set to 0 (from) or 1 (to) for a refused account type.
TransferRefusal TransferCheck(TFConnection& connection, const TransferEntry& entry, int* side = nullptr);
// The warning of the refusal shown (2000/916 with "From" or "To").
void TransferWarn(TransferRefusal refusal, int side);
// Records the buffer in one store transaction: the transfer's record number once committed, else -1 (the
// reason shown, nothing stored, the buffer keeping the entries).
int32_t TransferRecord(TFConnection& connection, TEditType& edit, bool flag);

// The account's balance as the window shows it: credit card, liabilities and equity positive; empty for
// no account.
QString TransferBalanceText(TFConnection& connection, int16_t accnt);

// The accounts last used for transfers in the company file; the from-account falls back to the
// company-wide default and then to the first visible bank account.
int16_t TransferLastUsedFrom(TFConnection& connection, const QString& companyUUID);
int16_t TransferLastUsedTo(const QString& companyUUID);
void TransferSaveLastUsed(const QString& companyUUID, int16_t from, int16_t to);
