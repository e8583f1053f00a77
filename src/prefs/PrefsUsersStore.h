#pragma once

// What the users manager keeps with the company file, kept in the company's preferences: the closing
// date and its password's verifier in the live preference object (written at once with the company
// groups), the administrator's UUID as a company setting.

#include "users/UsersCompanyStore.h"

class PrefsUsersCompanyStore final : public UsersCompanyStore {
public:
    QString administratorUUID() const override;
    bool setAdministratorUUID(const QString& uuid) override;
    QDate closingDate() const override;
    QString closingDatePasswordVerifier() const override;
    // Keeps both in the preferences and writes the company groups; on failure the previous values stay.
    bool setClosingDate(const QDate& date, const QString& verifier) override;
};

inline constexpr const char* kAdministratorUUIDKey = "cAdministratorUUID";
