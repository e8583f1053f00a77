#pragma once

#include <QString>
#include <QVariantMap>

// An error of the users layer: domain, code and details, for the caller to present.
struct UsersError {
    QString domain;
    int code = 0;
    QVariantMap userInfo;
    QString description; // plain text for logs; never holds a password

    bool operator==(const UsersError&) const = default;
};
