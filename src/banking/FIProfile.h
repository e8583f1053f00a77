#pragma once

// The records of an institution's profile reply and branding reply: plain value holders, one text per
// field in the order of the reply's aggregates, filled by the mapping file. FI stores its ORG and FID
// with the placeholders turned back; the profile converts its update date.

#include "banking/XKMObject.h"

#include <QDate>
#include <QHash>

// A record of named fields: texts, and for the holders of other records, those records.
class OFXPlainRecord : public XKMObject {
public:
    OFXPlainRecord(QString className, const QStringList& fields, const QStringList& objectFields = {});
    QString className() const override { return m_className; }
    void setScalar(const QString& key, const QVariant& value) override;
    void setObject(const QString& key, const XKMObjectPtr& value) override;
    void ensureList(const QString& key) override;
    void appendToList(const QString& key, const XKMObjectPtr& value) override;
    void appendScalarToList(const QString& key, const QVariant& value) override;
    QVariant scalarForKey(const QString& key) const override;
    XKMObjectPtr objectForKey(const QString& key) const override;
    std::optional<std::vector<QVariant>> listForKey(const QString& key) const override;
    QString description() const override;

    // The field's text; empty when the reply gave none.
    QString text(const QString& field) const;
    void setTextValue(const QString& field, const QString& value) { setScalar(field, value); }
    std::shared_ptr<OFXPlainRecord> record(const QString& field) const;
    const QStringList& fields() const { return m_fields; }

private:
    void checkField(const QString& key, bool object) const;
    QString m_className;
    QStringList m_fields;
    QStringList m_objectFields;
    QHash<QString, QString> m_texts;
    QHash<QString, std::shared_ptr<OFXPlainRecord>> m_objects;
};
using OFXRecordPtr = std::shared_ptr<OFXPlainRecord>;

class FIProfile : public OFXPlainRecord {
public:
    FIProfile();
    // myDateProfileUpdated from its text; a null date when the text is short.
    void fixDates();
    QDate myDateProfileUpdated;
    OFXRecordPtr mySignOnProfile() const { return record(QStringLiteral("mySignOnProfile")); }
    OFXRecordPtr mySignOnInfoProfile() const { return record(QStringLiteral("mySignOnInfoProfile")); }
};

class BrandData : public OFXPlainRecord {
public:
    BrandData();
    OFXRecordPtr bidInfo() const { return record(QStringLiteral("bidInfo")); }
    OFXRecordPtr brandDetails() const { return record(QStringLiteral("brandDetails")); }
};

// Registers the profile and branding classes with the mapping library.
void OFXRegisterProfileClasses();
