#pragma once

// Entities with behaviour of their own besides the master lists: transaction lines and headers, time
// activities and vehicle trips (their references must exist), form templates, stored cards, users and
// the company's preferences object with its per-user values.

#include "store/TFManagedObject.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace OtherEntities {

// The fixed English name of a transaction view.
QString ViewAsString(int view);
// The name of a built-in form template (numbers 1-15 and 20-54); empty for any other number.
QString BuiltInTemplateName(int recNum);
// 1 Visa, 2 MasterCard, 3 Discover, 4 American Express, 0 any other number (from its digits).
int TypeOfCreditCard(const QString& number);

class TargetMO : public store::TFManagedObject {
public:
    QString viewAsString() const { return ViewAsString(int(value(u"view").toLongLong())); }

protected:
    bool validateForInsert(store::Error* error) override;
};

class MasterMO : public store::TFManagedObject {
protected:
    bool validateValue(int prop, QVariant& value, store::Error* error) override;
};

class ActivityMO : public store::TFManagedObject {
public:
    bool billable() const;
    bool validateConsistency(store::Error* error);

protected:
    bool validateForInsert(store::Error* error) override;
    bool validateForUpdate(store::Error* error) override;
};

class VehicleTripMO : public store::TFManagedObject {
public:
    bool validateConsistency(store::Error* error);

protected:
    bool validateForInsert(store::Error* error) override;
    bool validateForUpdate(store::Error* error) override;
};

class FormTemplateMO : public store::TFManagedObject {
public:
    QString templateNameForRecNum(int recNum) const;
    QString subDirectoryName() const;
    // The stored template text (built-in templates come with the program's resources).
    QString xml() const;
};

// A stored card. Only what the card feature needs is kept: the last four digits, the card type and the
// service's token; the full number never reaches the store.
class TFCCInfoMO : public store::TFManagedObject {
public:
    // The masked number: "xxxx xxxx xxxx " and the last four digits; empty without them.
    QString ccNumber() const;
    void setCcNumber(const QString& number);
    QString cardTypeAsString() const;
};

class TFUserStoreMO : public store::TFManagedObject {
public:
    QString currentRoleName() const;
    bool userHasRole(const QStringList& roleTypes) const;
    bool isAdmin() const { return userHasRole({QStringLiteral("admin")}); }
    bool isDataUser() const { return userHasRole({QStringLiteral("dataUser")}); }

protected:
    void awakeFromInsert() override;
    bool validateForInsert(store::Error* error) override { return validateUserID(error); }
    bool validateForUpdate(store::Error* error) override { return validateUserID(error); }

private:
    bool validateUserID(store::Error* error);
};

// The company preferences object. Per-user preferences: a user's own value, kept in the user defaults
// under the property name and "Key" by user identifier, wins over the company's stored value.
class PreferencesMO : public store::TFManagedObject {
public:
    static const QStringList& perUserPropertyNames();
    QVariant valueForPreferencePropertyName(const QString& name) const;
    // Stores the current user's own value; the object itself is not changed. No value removes it.
    void setValueForPreferencePropertyName(const QVariant& value, const QString& name);
    QImage companyLogo();
    void setCompanyLogo(const QImage& image);

private:
    QImage m_logo;
    bool m_logoRead = false;
};

void RegisterOtherEntityClasses();

} // namespace OtherEntities
