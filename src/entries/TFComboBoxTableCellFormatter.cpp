/*
 * Turns a full name into the text of its pop-up row, using a single shared formatter that holds no
 * state.
 */
#include "entries/TFComboBoxTableCellFormatter.h"

#include "entries/TFComboBoxDelegate.h"

namespace entries {

const TFComboBoxTableCellFormatter& TFComboBoxTableCellFormatter::sharedInstance() {
    static const TFComboBoxTableCellFormatter formatter;
    return formatter;
}

QString TFComboBoxTableCellFormatter::stringForObjectValue(const QString& fullName) const {
    if (fullName == kComboCustomerJob)
        return kComboCustomer;
    const qsizetype last = fullName.lastIndexOf(u':');
    if (last < 0)
        return fullName;
    // "Auto:Fuel" has one colon, so it becomes one indent unit followed by "Fuel".
    return kComboIndentUnit.repeated(fullName.count(u':')) + fullName.mid(last + 1);
}

} // namespace entries
