#pragma once

// What the core reads of the preferences: how amounts and hours are typed, the first months of the fiscal
// and the tax year, and the map of silenced one-time messages. The preference area installs the answers of
// the live preference object when the library loads; without a source a fresh preference object's
// defaults answer.

#include <cstdint>

class TFBitMap;

class CorePrefsSource {
public:
    virtual ~CorePrefsSource() = default;
    // Amounts typed without a decimal separator get two decimal places.
    virtual bool autoDecimal() const = 0;
    // False: hours and minutes; true: decimal hours.
    virtual bool timeFormat() const = 0;
    // The rounding unit of entered hours.
    virtual uint8_t timeUnit() const = 0;
    // First months of the fiscal and the tax year, 1 for January; a damaged value may be out of range.
    virtual int16_t fiscalBegin() const = 0;
    virtual int16_t taxBegin() const = 0;
    // None while the preferences hold no map.
    virtual TFBitMap* oneTimeMsgMap() const = 0;
};

// The installed source, else the defaults.
const CorePrefsSource& CorePrefs();
// Not owned; nullptr restores the defaults.
void SetCorePrefsSource(const CorePrefsSource* source);
