#pragma once
// The display order kept in per-user settings files: one file per domain in a folder of the
// user's own (the program's settings folder).

#include "objects/DisplayOrder.h"

#include <QSettings>

#include <functional>
#include <map>
#include <memory>

namespace objects {

class DisplayOrderPrefs : public DisplayOrderSettings {
public:
    DisplayOrderPrefs(QString folder, QString applicationIdentifier, std::function<QString()> currentUser,
                      std::function<bool()> useAccountNumbers);

    QString applicationIdentifier() const override { return m_appID; }
    QVariant value(const QString& domain, const QString& key) const override;
    void setValue(const QString& domain, const QString& key, const QVariant& value) override;
    bool flush(const QString& domain) override;
    QString currentUserUUID() const override { return m_user ? m_user() : QString(); }
    bool useAccountNumbers() const override { return m_numbers && m_numbers(); }

private:
    QSettings& settings(const QString& domain) const;

    QString m_folder, m_appID;
    std::function<QString()> m_user;
    std::function<bool()> m_numbers;
    mutable std::map<QString, std::unique_ptr<QSettings>> m_files;
};

} // namespace objects
