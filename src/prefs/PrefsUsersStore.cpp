/*
 * Answers from two places: the administrator's UUID is read and written through the current
 * connection on each call, while the closing date and its verifier come from the live preference
 * object, whether or not a connection exists.
 */
#include "prefs/PrefsUsersStore.h"

#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

QString PrefsUsersCompanyStore::administratorUUID() const {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection)
        return QString();
    return connection->readSetting(QString::fromLatin1(kAdministratorUUIDKey)).value_or(QString());
}

bool PrefsUsersCompanyStore::setAdministratorUUID(const QString& uuid) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection)
        return false;
    connection->beginTransaction();
    const bool written = connection->writeSetting(QString::fromLatin1(kAdministratorUUIDKey), uuid);
    // endTransaction stands first so that it runs even after a failed write; with `written` false
    // it still ends the transaction, and the result is false.
    return connection->endTransaction(written) && written;
}

QDate PrefsUsersCompanyStore::closingDate() const {
    const DateType date = PrefGetPref()->datePswdDate();
    return date.IsZero() ? QDate() : DateToQDate(date);
}

QString PrefsUsersCompanyStore::closingDatePasswordVerifier() const {
    return PrefGetPref()->datePswd();
}

bool PrefsUsersCompanyStore::setClosingDate(const QDate& date, const QString& verifier) {
    Prefs& p = *PrefGetPref();
    if (!PrefsCurrentConnection())
        return false;
    const DateType oldDate = p.datePswdDate();
    const QString oldVerifier = p.datePswd();
    p.setDatePswdDate(date.isValid() ? DateFromQDate(date) : DateType());
    p.setDatePswd(verifier);
    if (PrefsWriteAll(kPrefReadCompany))
        return true;
    // The setters have already changed the live object, so a failed write has to put both old
    // values back; observers hear these changes too.
    p.setDatePswdDate(oldDate);
    p.setDatePswd(oldVerifier);
    return false;
}
