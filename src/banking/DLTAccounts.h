#pragma once

// The accounts of the downloaded-transactions window: one entry per company account set up for downloads,
// grouped under the institution's name, and what the window reads of the shown account (its column titles,
// whether it has rows not yet accepted, its online balance as text).

#include "store/StoreValues.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

namespace banking {

// The title prefix of an account with downloaded rows not yet accepted, and of one without.
inline const QString kUnacceptedPrefix = QStringLiteral("  \u2022\t");
inline const QString kPlainPrefix = QStringLiteral("   \t");

struct DLTAccountEntry {
    QString fiAccountNumber;
    QString bankID;
    int32_t accountRecNum = 0;
    QString accountType; // the online type
    int32_t settingsRecNum = 0;
    int32_t downloadMethod = 0;
    QString bankName;
    QString accountName; // without the prefix
    bool unaccepted = false;

    QString title() const { return (unaccepted ? kUnacceptedPrefix : kPlainPrefix) + accountName; }
    // The statement store's form: "kAccountFINumberKey", "kBankIDKey", "kAccountPointerKey",
    // "kAccountTypeKey", "kAccountSettingsRecnumKey", "kAccountDownloadMethod".
    QVariantMap dictionary() const;
};

// One item of the accounts menu: a heading (an institution, disabled) or an account.
struct DLTAccountMenuItem {
    QString title;
    std::optional<DLTAccountEntry> account;
};

// The accounts that are not hidden and download by statement file or Direct Connect, sorted by
// institution name then account name (case-insensitive); an institution the directory does not name is
// "Outdated - Bank ID = <bid>".
std::vector<DLTAccountEntry> DLTDownloadAccounts(store::TFCoreDataAccess& connection);
// The entries with a heading before each new institution.
std::vector<DLTAccountMenuItem> DLTAccountMenu(const std::vector<DLTAccountEntry>& accounts);
// Whether the account has a downloaded row neither accepted nor deleted; a read error counts as none.
bool DLTAccountHasUnacceptedRows(const QString& bid, const QString& number, const QString& type,
                                 store::TFCoreDataAccess& connection);

// The payment, deposit and number column titles for an online account type.
struct DLTColumnTitles {
    QString payment, deposit, number;
};
DLTColumnTitles DLTColumnTitlesForType(const QString& type);
// "Online Balance on 01/31/2024: $1,234.00"; empty without a balance.
QString DLTOnlineBalanceText(const std::optional<store::Decimal>& balance, const QDateTime& date);

} // namespace banking
