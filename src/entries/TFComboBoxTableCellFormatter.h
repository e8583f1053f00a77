#pragma once

// How a pop-up row shows a full name: as an indented tree (its last level behind one indent unit per
// level above it); "Customer:Job" reads "Customer".

#include <QString>

namespace entries {

class TFComboBoxTableCellFormatter {
public:
    static const TFComboBoxTableCellFormatter& sharedInstance();
    QString stringForObjectValue(const QString& fullName) const;
};

} // namespace entries
