/*
 * Turns a typed entry into a balanced two-line transaction and records it. TransferCheck and
 * TransferWrite both take the amount from TransferAmount, so the amount checked is the amount
 * written. TransferCheck answers with a refusal code, which TransferWarn shows; TransferWrite
 * checks nothing itself, so the check has to come first. TransferRecord then stores the filled
 * buffer, and rolls back and returns -1 on failure. The remembered accounts lie in the user
 * defaults, one map per direction, keyed by company UUID.
 */
#include "sales/other/Transfer.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

const QString kFromKey = QStringLiteral("TFLastSelectedCheckingFromAccount");
const QString kToKey = QStringLiteral("TFLastSelectedCheckingToAccount");
const QString kFallbackKey = QStringLiteral("TFLastSelectedCheckingAccount");
constexpr uint8_t kSalesTaxPayable = 4;

// Amounts of 100,000,000.00 and more are refused.
const BalType kLimit = DollarType(100000000, 0, true);

// A deleted account counts as missing, so a number that was remembered earlier may no longer pass.
bool accountExists(TFConnection& connection, int16_t accnt) {
    return accnt > 0 && TransAccnt(connection, accnt) && !TransAccntDeleted(connection, accnt);
}

// Reads the whole map, replaces this company's entry and stores the map again, so the entries of
// other companies stay. No selection (-1) or 0 leaves the last remembered account in place.
void remember(const QString& key, const QString& companyUUID, int16_t accnt) {
    if (accnt <= 0) {
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    QVariantMap map = defaults.objectForKey(key).toMap();
    map.insert(companyUUID, int(accnt));
    defaults.setObject(key, map);
}

} // namespace

bool TransferTypeIsValid(int16_t type) {
    switch (type) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

bool TransferAccountIsValid(TFConnection& connection, int16_t accnt) {
    if (accnt == 0) {
        return true;
    }
    const std::optional<int16_t> type = TransAccntType(connection, accnt);
    return type && TransferTypeIsValid(*type);
}

QString TransferAmountText(const QString& typed, bool autoDecimal) {
    const QString text = typed.trimmed();
    if (!autoDecimal || text.isEmpty() || text.contains(QLatin1Char('.'))) {
        return typed;
    }
    bool ok = false;
    // Commas go before the conversion: "1,234" is 1234 cents and gives "12.34", "5" gives "0.05".
    // The sign is written separately, because -5 / 100 is 0 and would lose it.
    const qlonglong cents = QString(text).remove(QLatin1Char(',')).toLongLong(&ok);
    if (!ok) {
        return typed;
    }
    const qlonglong magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

BalType TransferAmount(const QString& text) {
    QString normal = text;
    long error = 0;
    // Blank text is not an error here; TransferCheck refuses it later as not positive.
    if (normal.trimmed().isEmpty()) {
        return DollarType();
    }
    if (!LegalAmount(normal, 0, false, &error)) {
        BalType bad = DollarType();
        bad.SetError();
        return bad;
    }
    return NSString2Bal(normal);
}

void TransferWrite(TEditType& edit, const TransferEntry& entry) {
    TransType& t = *edit.newT;
    t.date = entry.date;
    const BalType amount = TransferAmount(entry.amountText);
    t.SetTotTargets(1);
    t.lastTarg = 1;
    t.numAccntTargs = 1;
    t.targs[0].amount = -amount;
    t.targs[1].amount = amount;
    t.targs[0].memo = entry.memo;
    t.targs[1].memo = entry.memo;
    t.targs[0].accnt = entry.from;
    t.targs[1].accnt = entry.to;
    edit.view = kTransferView;
}

TransferRefusal TransferCheck(TFConnection& connection, const TransferEntry& entry, int* side) {
    // An account never chosen (0) is no choice either: a line without an account cannot be recorded.
    if (entry.from <= 0 || entry.to <= 0) {
        return kTransferNoSelection;
    }
    if (entry.from == entry.to) {
        return kTransferSameAccount;
    }
    const BalType amount = TransferAmount(entry.amountText);
    // The error value is caught before any comparison. The comparison ignores the sign, so
    // -100,000,000.00 is refused here too, while -5.00 goes on to the next check.
    if (amount.IsError() || BalAbsCompare(amount, kLimit) >= 0) {
        return kTransferTooLarge;
    }
    if (amount.IsEmpty() || !IsGTZero(amount)) {
        return kTransferNotPositive;
    }
    const int32_t payable = SpecialAccntExists(connection, kSalesTaxPayable);
    if (payable != 0 && (entry.from == payable || entry.to == payable)) {
        return kTransferSalesTax;
    }
    for (int s = 0; s < 2; ++s) {
        if (!TransferAccountIsValid(connection, s == 0 ? entry.from : entry.to)) {
            if (side) {
                *side = s;
            }
            return kTransferBadType;
        }
    }
    return kTransferOK;
}

void TransferWarn(TransferRefusal refusal, int side) {
    if (refusal == kTransferOK) {
        return;
    }
    if (refusal == kTransferBadType) {
        WarnMsg(
            GetIndNSString(2000, kTransferBadType)
                .replace(QStringLiteral("%1"), side == 0 ? QStringLiteral("From") : QStringLiteral("To")));
        return;
    }
    WarnMsg(2000, refusal);
}

int32_t TransferRecord(TFConnection& connection, TEditType& edit, bool flag) {
    // Copied before recording, which may change the buffer; a failed commit puts the copy back.
    const TransType kept = *edit.newT;
    store::BeginTransaction(connection);
    const int32_t master = RecordTrans(connection, edit, flag);
    if (master < 0) {
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        WarnMsg(QStringLiteral("The transfer was not recorded. Your entries are still in the window."));
        return -1;
    }
    // The error text is read before the rollback. Resetting recMode and masterMO detaches the
    // buffer from the record that was rolled back, so a second attempt starts afresh.
    if (!TransCommitStoreTransactionQuietly(connection)) {
        const QString why = connection.commitError().description();
        connection.rollback();
        *edit.newT = kept;
        edit.recMode = 0;
        edit.masterMO.reset();
        WarnMsg(QStringLiteral("The transfer could not be saved. %1").arg(why).trimmed());
        return -1;
    }
    return master;
}

QString TransferBalanceText(TFConnection& connection, int16_t accnt) {
    const Accnt* account = accnt > 0 ? TransAccnt(connection, accnt) : nullptr;
    if (!account) {
        return QString();
    }
    BalType balance = account->endingBal ? account->endingBal->bal() : DollarType(0, 0, true);
    if (balance.IsEmpty()) {
        // No lines yet: the balance is zero, and shown so.
        balance = DollarType(0, 0, true);
    }
    // These types carry credit balances: a credit card at -120.00 is shown as 120.00.
    if (account->type >= 6 && account->type <= 9) {
        balance = -balance;
    }
    return Money2NSString(balance, 0).left(208);
}

int16_t TransferLastUsedFrom(TFConnection& connection, const QString& companyUUID) {
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    int accnt = defaults.objectForKey(kFromKey).toMap().value(companyUUID).toInt();
    // The fallback key holds one account for all companies, so the number may not exist in this
    // one; the check below then drops it.
    if (accnt == 0) {
        accnt = defaults.objectForKey(kFallbackKey).toInt();
    }
    if (accnt != 0 && !accountExists(connection, int16_t(accnt))) {
        accnt = 0;
    }
    if (accnt > 0) {
        return int16_t(accnt);
    }
    int32_t bank = 0;
    AccntTypeHasMult(connection, 0, 0, &bank, false);
    return int16_t(bank);
}

int16_t TransferLastUsedTo(const QString& companyUUID) {
    return int16_t(
        UserDefaults::standardUserDefaults().objectForKey(kToKey).toMap().value(companyUUID).toInt());
}

void TransferSaveLastUsed(const QString& companyUUID, int16_t from, int16_t to) {
    remember(kFromKey, companyUUID, from);
    remember(kToKey, companyUUID, to);
}
