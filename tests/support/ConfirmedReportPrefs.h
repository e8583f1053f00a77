#pragma once

// What a user who once confirmed the report preferences leaves in the company file: the three flags the
// sheet on a new company's first report sets. Fixtures that open reports without meaning to meet that
// sheet start from here.

#include "prefs/PrefGroups.h"

#include <QString>

namespace testsupport {

inline bool ConfirmReportPreferences(bool confirmed = true) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (!connection)
        return false;
    connection->beginTransaction();
    connection->ensurePreferences();
    for (const char* flag : {"firstFiscalMonthWasSet", "firstTaxMonthWasSet", "reportsBasisWasSet"})
        connection->setPreferencesValue(QString::fromLatin1(flag), confirmed ? 1 : 0);
    return connection->endTransaction(true);
}

} // namespace testsupport
