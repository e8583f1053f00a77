/*
 * Builds the account list of the downloaded-transactions window and the texts shown for one
 * account. DLTDownloadAccounts filters the company's accounts, names each one's institution, asks
 * the store whether rows await acceptance and sorts the result; DLTAccountMenu then relies on that
 * order to put the headings in. An entry's dictionary carries the identifying values but neither
 * the names nor the unaccepted mark. No list is kept here, so each call reads the accounts and
 * counts afresh.
 */
#include "banking/DLTAccounts.h"

#include "banking/AccountPairing.h"
#include "banking/DLTStatementFile.h"
#include "banking/FidirModel.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/TextSubst.h"
#include "core/values/DateText.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCollator>

#include <algorithm>

namespace banking {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// The name the institution's statement file gave it, for one the directory does not list.
QString storedInstitutionName(const QString& bid, store::TFCoreDataAccess& connection) {
    store::FetchRequest request(cFinancialInstitutionsTableID,
                                store::Predicate::format(QStringLiteral("fiBID == %@"), {bid}));
    request.limit = 1;
    const std::vector<store::ObjectPtr> found = connection.managedObjectContext()->fetch(request);
    // Without a stored institution the result is empty, which makes the caller fall back to the
    // "Outdated" label.
    return found.empty() ? QString() : found.front()->value(u"fiName").toString().trimmed();
}

} // namespace

QVariantMap DLTAccountEntry::dictionary() const {
    return {{QStringLiteral("kAccountFINumberKey"), fiAccountNumber},
            {QStringLiteral("kBankIDKey"), bankID},
            {QStringLiteral("kAccountPointerKey"), accountRecNum},
            {QStringLiteral("kAccountTypeKey"), accountType},
            {QStringLiteral("kAccountSettingsRecnumKey"), settingsRecNum},
            {QStringLiteral("kAccountDownloadMethod"), downloadMethod}};
}

std::vector<DLTAccountEntry> DLTDownloadAccounts(store::TFCoreDataAccess& connection) {
    std::vector<DLTAccountEntry> out;
    FidirModel& directory = FidirModel::sharedInstance();
    for (const Accnt& account : AccountPairing::accountsInListOrder(connection)) {
        if (account.GetIsHidden() || (account.fiDownloadMethod != 1 && account.fiDownloadMethod != 2))
            continue;
        DLTAccountEntry e;
        e.fiAccountNumber = account.fiAccountNumber;
        e.bankID = account.fiBID;
        e.accountRecNum = int32_t(account.recNum);
        e.accountType = account.GetfiAccountType();
        e.settingsRecNum = account.fiSettingsRecNum;
        e.downloadMethod = account.fiDownloadMethod;
        // Names are tried in order: the directory, then for an outside institution the name stored
        // from a statement file, and last a label holding the bare ID, so that the menu has a text
        // to group under.
        e.bankName = directory.nameForBankNum(account.fiBID);
        if (e.bankName.isEmpty() && IsOutsideInstitution(account.fiBID))
            e.bankName = storedInstitutionName(account.fiBID, connection);
        if (e.bankName.isEmpty())
            e.bankName = loc("Outdated - Bank ID = %@").replace(QLatin1String("%@"), account.fiBID);
        e.accountName = account.name;
        e.unaccepted = DLTAccountHasUnacceptedRows(e.bankID, e.fiAccountNumber, e.accountType, connection);
        out.push_back(std::move(e));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable: accounts whose two names compare equal keep the accounts list's order.
    std::stable_sort(out.begin(), out.end(), [&](const DLTAccountEntry& a, const DLTAccountEntry& b) {
        if (const int c = collator.compare(a.bankName, b.bankName))
            return c < 0;
        return collator.compare(a.accountName, b.accountName) < 0;
    });
    return out;
}

std::vector<DLTAccountMenuItem> DLTAccountMenu(const std::vector<DLTAccountEntry>& accounts) {
    std::vector<DLTAccountMenuItem> out;
    QString heading;
    for (size_t i = 0; i < accounts.size(); ++i) {
        // The test for the first entry is needed because an empty bank name would equal the
        // initial empty heading. Entries of one institution must stand together, as a name that
        // returns later gets a second heading. Banks A, A, B give five items.
        if (i == 0 || accounts[i].bankName != heading) {
            heading = accounts[i].bankName;
            out.push_back({heading, std::nullopt});
        }
        out.push_back({accounts[i].title(), accounts[i]});
    }
    return out;
}

bool DLTAccountHasUnacceptedRows(const QString& bid, const QString& number, const QString& type,
                                 store::TFCoreDataAccess& connection) {
    // A row whose deleted value was never set counts as not deleted. The type is raised to upper
    // case before the comparison, while the ID and number are compared as given.
    store::FetchRequest request(
        cOlbTransactionsTableID,
        store::Predicate::format(
            QStringLiteral("accepted == NO && (deleted == nil || deleted == NO) && "
                           "fiBID == %@ && fiAccountNumber == %@ && fiAccountType == %@"),
            {bid, number, type.toUpper()}));
    store::Error error;
    const qint64 count = connection.managedObjectContext()->count(request, &error);
    if (error.isSet() || count < 0) {
        DebugPrint(QStringLiteral("The downloaded transactions could not be counted: %1\n")
                       .arg(error.description()));
        return false;
    }
    return count > 0;
}

DLTColumnTitles DLTColumnTitlesForType(const QString& type) {
    auto is = [&](const char* t) { return type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
    if (is("checking") || is("savings") || is("moneymrkt"))
        return {loc("Payment"), loc("Deposit"), loc("Number")};
    if (is("creditline"))
        return {loc("Increase"), loc("Decrease"), loc("Ref")};
    // Cards and any unrecognized type, an empty one included, get these titles.
    return {loc("Charge"), loc("Payment"), loc("Ref")};
}

QString DLTOnlineBalanceText(const std::optional<store::Decimal>& balance, const QDateTime& date) {
    if (!balance || balance->isNaN() || !date.isValid())
        return QString();
    // Cents, rounded half away from zero, as "$#,###.00;0.00;-$#,##0.00".
    qint64 mantissa = balance->mantissa();
    int scale = balance->scale();
    // Pads a coarser value to cents: 12.5 is mantissa 125 with scale 1 and becomes 1250.
    for (; scale < 2; ++scale)
        mantissa *= 10;
    for (; scale > 2; --scale)
        mantissa = (mantissa + (mantissa < 0 ? -5 : 5)) / 10;
    QString amount;
    // Tested after the scaling, so -0.004 shows as 0.00 with neither sign nor dollar mark.
    if (mantissa == 0) {
        amount = QStringLiteral("0.00");
    } else {
        const quint64 cents = quint64(mantissa < 0 ? -mantissa : mantissa);
        QString whole = QString::number(cents / 100);
        // Works from the right and stops before position 0 so that no comma leads: 1234567 gets
        // one at 4, then at 1, giving 1,234,567, while 123 gets none.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
        amount = (mantissa < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + whole + u'.' +
                 QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
    }
    return FillAtPlaceholders(loc("Online Balance on %@: %@"), {DateToNSString(date.date()), amount});
}

} // namespace banking
