/*
 * Answers the core's preference questions from an installed source, or from fixed defaults while
 * there is none. The choice is made on each CorePrefs() call, and the source is held by plain
 * pointer, so it must outlive its installation.
 */
#include "core/base/CorePrefs.h"

namespace {

class DefaultPrefs final : public CorePrefsSource {
public:
    bool autoDecimal() const override { return false; }
    bool timeFormat() const override { return false; }
    uint8_t timeUnit() const override { return 0; }
    int16_t fiscalBegin() const override { return 1; }
    int16_t taxBegin() const override { return 1; }
    TFBitMap* oneTimeMsgMap() const override { return nullptr; }
};

const DefaultPrefs kDefaults;
// Constant-initialised, so a source installed while the library loads is never overwritten.
const CorePrefsSource* gSource = nullptr;

} // namespace

const CorePrefsSource& CorePrefs() {
    return gSource ? *gSource : kDefaults;
}

void SetCorePrefsSource(const CorePrefsSource* source) {
    gSource = source;
}
