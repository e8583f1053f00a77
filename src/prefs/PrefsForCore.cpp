// The core reads these preferences of the live preference object through its own interface.

#include "core/base/CorePrefs.h"
#include "prefs/Prefs.h"

namespace {

class PrefsForCore final : public CorePrefsSource {
public:
    bool autoDecimal() const override { return PrefGetPref()->autoDecimal(); }
    bool timeFormat() const override { return PrefGetPref()->timeFormat(); }
    uint8_t timeUnit() const override { return PrefGetPref()->timeUnit(); }
    int16_t fiscalBegin() const override { return PrefGetPref()->fiscalBegin(); }
    int16_t taxBegin() const override { return PrefGetPref()->taxBegin(); }
    TFBitMap* oneTimeMsgMap() const override { return PrefGetPref()->hOneTimeMsgMap(); }
};

// Installed while the library loads; until then the defaults answer, the same as a fresh preference object.
const bool installed = [] {
    static const PrefsForCore source;
    SetCorePrefsSource(&source);
    return true;
}();

} // namespace
