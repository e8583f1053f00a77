#pragma once

// The preference object of the open company, as far as the core reads it. The full preference object
// (company and per-user groups, their disk forms and the preference windows) grows from this class.

#include <array>
#include <cstdint>
#include <memory>

class TFBitMap;

class Prefs {
public:
    static constexpr int kPayrollWageAccounts = 30;

    // Non-zero: amounts typed without a decimal separator get one before their last two digits (per user).
    uint8_t autoDecimal() const { return autoDecimal_; }
    void setAutoDecimal(uint8_t v) { autoDecimal_ = v; }
    // 0: hours and minutes (h:mm); any other value: decimal hours.
    uint8_t timeFormat() const { return timeFormat_; }
    void setTimeFormat(uint8_t v) { timeFormat_ = v; }
    // Rounding of entered hours: 0 none, 1 tenths, 2 quarters, 3 halves, 4 whole hours.
    uint8_t timeUnit() const { return timeUnit_; }
    void setTimeUnit(uint8_t v) { timeUnit_ = v; }
    // First month (1-12) of the fiscal year and of the income-tax year.
    int16_t fiscalBegin() const { return fiscalBegin_; }
    void setFiscalBegin(int16_t v) { fiscalBegin_ = v; }
    int16_t taxBegin() const { return taxBegin_; }
    void setTaxBegin(int16_t v) { taxBegin_ = v; }
    // The finance-charge account (record number of the account list).
    int16_t finChrgAccnt() const { return finChrgAccnt_; }
    void setFinChrgAccnt(int16_t v) { finChrgAccnt_ = v; }
    // The payroll wage accounts.
    const std::array<int16_t, kPayrollWageAccounts>& prWage() const { return prWage_; }
    void setPrWage(int index, int16_t account);

    // The one-time message bit set; none until the company's first preference group has been read.
    TFBitMap* hOneTimeMsgMap() const { return oneTimeMsgMap_.get(); }
    void setHOneTimeMsgMap(std::shared_ptr<TFBitMap> map) { oneTimeMsgMap_ = std::move(map); }

private:
    uint8_t autoDecimal_ = 0;
    uint8_t timeFormat_ = 0;
    uint8_t timeUnit_ = 0;
    int16_t fiscalBegin_ = 1;
    int16_t taxBegin_ = 1;
    int16_t finChrgAccnt_ = 0;
    std::array<int16_t, kPayrollWageAccounts> prWage_{};
    std::shared_ptr<TFBitMap> oneTimeMsgMap_;
};

// The preference object of the open company (held in `hPrefs`). Before a company registers its own, a
// default object answers, so callers never meet a missing preference object.
Prefs* PrefGetPref();
// Installs the open company's preferences; nullptr brings back the default object.
void PrefSetPref(std::shared_ptr<Prefs> prefs);

// Copies the per-user preference text stored under section + ":" + key, or the default text when there is
// none, into the buffer: at most size - 1 bytes and a NUL. Answers the length copied.
int32_t ReadString(const char* section, const char* key, const char* defaultText, char* buffer, int32_t size);
// Stores a per-user preference text (an empty value removes it).
void WriteString(const char* section, const char* key, const char* value);
