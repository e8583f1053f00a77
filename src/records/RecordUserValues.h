#pragma once

// Where the records keep values of a user outside the company file (an account shown on one line, a
// preference a user sets for themself). The program's user defaults keep them unless another keeper is
// installed.

#include <QString>
#include <QVariant>

class RecordUserValues {
public:
    virtual ~RecordUserValues() = default;
    // Invalid when unset.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

// The installed keeper, else the one over the program's user defaults.
RecordUserValues& CurrentRecordUserValues();
// Not owned; nullptr restores the user defaults.
void SetRecordUserValues(RecordUserValues* values);
