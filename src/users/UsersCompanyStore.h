#pragma once

#include <QDate>
#include <QString>

// What the users manager keeps with the company file. The company document implements it over its store
// and preferences; MemoryUsersCompanyStore stands in while no company is open and in tests.
class UsersCompanyStore {
public:
    virtual ~UsersCompanyStore() = default;

    // The UUID of the administrator of a company without users; empty when the file has none yet.
    virtual QString administratorUUID() const = 0;
    // Keeps the UUID with the company file; false when it could not be kept.
    virtual bool setAdministratorUUID(const QString& uuid) = 0;

    // The closing date; a null date when none is set.
    virtual QDate closingDate() const = 0;
    // The stored verifier of the closing-date password (PasswordVerifier); empty when none is set.
    virtual QString closingDatePasswordVerifier() const = 0;
    // Keeps the closing date together with its password's verifier; false when they could not be kept.
    virtual bool setClosingDate(const QDate& date, const QString& verifier) = 0;

    // True when the company file holds user accounts of its own.
    virtual bool hasStoredUsers() const { return false; }
    // True when the company file is shared by several users.
    virtual bool isSharedFile() const { return false; }
};

class MemoryUsersCompanyStore final : public UsersCompanyStore {
public:
    QString administratorUUID() const override { return m_uuid; }
    bool setAdministratorUUID(const QString& uuid) override {
        m_uuid = uuid;
        return true;
    }
    QDate closingDate() const override { return m_closingDate; }
    QString closingDatePasswordVerifier() const override { return m_verifier; }
    bool setClosingDate(const QDate& date, const QString& verifier) override {
        m_closingDate = date;
        m_verifier = verifier;
        return true;
    }

private:
    QString m_uuid;
    QDate m_closingDate;
    QString m_verifier;
};
