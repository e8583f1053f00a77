/*
 * Hands records the installed keeper of user values, or one that forwards to the program's user
 * defaults.
 */
#include "records/RecordUserValues.h"

#include "core/base/UserDefaults.h"

namespace {

class ProgramUserDefaults final : public RecordUserValues {
public:
    QVariant value(const QString& key) const override {
        return UserDefaults::standardUserDefaults().objectForKey(key);
    }
    void setValue(const QString& key, const QVariant& value) override {
        UserDefaults::standardUserDefaults().setObject(key, value);
    }
};

// Borrowed pointer: an installed keeper must outlive its use here, until another or nullptr
// replaces it.
RecordUserValues* gInstalled = nullptr;

} // namespace

RecordUserValues& CurrentRecordUserValues() {
    static ProgramUserDefaults defaults;
    return gInstalled ? *gInstalled : defaults;
}

void SetRecordUserValues(RecordUserValues* values) {
    gInstalled = values;
}
