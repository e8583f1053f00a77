#pragma once

#include <string>

#include <QLocale>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

// Facts of the user's locale and of the window system that the core needs everywhere. One shared instance.
class SystemMetrics {
public:
    static SystemMetrics* sharedInstance();

    // Separators and currency symbol of the locale.
    const QString& thouSep() const { return mThouSep; }
    void setThouSep(const QString& s);
    const QString& decimal() const { return mDecimal; }
    void setDecimal(const QString& s);
    const QString& currency() const { return mCurrency; }
    void setCurrency(const QString& s);
    const QString& time() const { return mTime; }
    void setTime(const QString& s);

    // The forms the amount text works with: the decimal and time separators as one byte ("." and ":" when
    // the locale's is not ASCII), the thousands separator as its whole UTF-8 character, the currency symbol
    // as at most 5 bytes of UTF-8 (whole characters).
    char decimalChar() const { return mDecimalChar; }
    char timeChar() const { return mTimeChar; }
    const std::string& thouSepUtf8() const { return mThouSepUtf8; }
    const std::string& currencyUtf8() const { return mCurrencyUtf8; }

    // Sizes of the standard controls.
    int32_t pushButtonHeight() const { return mPushButtonHeight; }
    void setPushButtonHeight(int32_t v) { mPushButtonHeight = v; }
    int32_t pushButtonEndCapWidth() const { return mPushButtonEndCapWidth; }
    void setPushButtonEndCapWidth(int32_t v) { mPushButtonEndCapWidth = v; }
    const QRectF& pushButtonShadowSizeRect() const { return mPushButtonShadowSizeRect; }
    int32_t checkBoxHeight() const { return mCheckBoxHeight; }
    void setCheckBoxHeight(int32_t v) { mCheckBoxHeight = v; }
    int32_t radioButtonHeight() const { return mRadioButtonHeight; }
    void setRadioButtonHeight(int32_t v) { mRadioButtonHeight = v; }
    int32_t checkBoxWidth() const { return mCheckBoxWidth; }
    void setCheckBoxWidth(int32_t v) { mCheckBoxWidth = v; }
    int32_t radioButtonWidth() const { return mRadioButtonWidth; }
    void setRadioButtonWidth(int32_t v) { mRadioButtonWidth = v; }
    int32_t normalPopupButtonHeight() const { return mNormalPopupButtonHeight; }
    void setNormalPopupButtonHeight(int32_t v) { mNormalPopupButtonHeight = v; }
    int32_t smallPopupButtonHeight() const { return mSmallPopupButtonHeight; }
    void setSmallPopupButtonHeight(int32_t v) { mSmallPopupButtonHeight = v; }

    // Reads the separators and the currency symbol of a locale.
    void readLocale(const QLocale& locale);
    // The time separator of a time written in the locale's short style: what is left after trimming white
    // space, letters and digits from both ends when that is one character, else ":".
    static QString timeSeparatorFromText(const QString& shortTime);

private:
    SystemMetrics();

    int32_t mPushButtonHeight = 20;
    int32_t mPushButtonEndCapWidth = 14;
    QRectF mPushButtonShadowSizeRect{4, 6, 8, 6};
    int32_t mCheckBoxHeight = 18;
    int32_t mRadioButtonHeight = 18;
    int32_t mCheckBoxWidth = 18;
    int32_t mRadioButtonWidth = 18;
    int32_t mNormalPopupButtonHeight = 20;
    int32_t mSmallPopupButtonHeight = 17;
    QString mThouSep;
    QString mDecimal;
    QString mCurrency;
    QString mTime;
    char mDecimalChar = '.';
    char mTimeChar = ':';
    std::string mThouSepUtf8;
    std::string mCurrencyUtf8;
};

SystemMetrics* TFGetSystemMets();

// The top of the usable screen area: the height taken by the desktop's top bar plus 2.
int32_t ClientTop();

// ---- Keyboard --------------------------------------------------------------------------------------------

// Modifier keys of the current event. Command stands for Control here and Option for Alt.
namespace KeyTest {
bool IsShiftKeyDown();
bool IsOptionKeyDown();
bool IsCommandKeyDown();
} // namespace KeyTest

// Whether the modifier key of an override kind is held: kinds 1 and 7 Command, 2 and 11 Shift, 9 and 13
// Caps Lock, 0, 6, 8, 10, 12 and 14 Option; 3 and 4 Option, or (not live) the debugging preference
// "bypassbackup" beginning with Y; 5 and above 14 never. Live reads the keyboard now, otherwise the
// current event's flags are used.
bool KeyboardOverride(uint16_t kind, bool live);

// Where KeyboardOverride and KeyTest read the modifiers (tests install their own); an empty function
// restores the window system's.
struct ModifierState {
    bool shift = false;
    bool option = false;
    bool command = false;
    bool capsLock = false;
};
void SetModifierSource(std::function<ModifierState(bool live)> source);

// Accelerator command numbers: 1360-1385 for the letters A-Z (either case), 1386-1395 for 0-9, else 0.
int16_t KeyToAccelerator(uint16_t character);
int16_t StringToAccelerator(const QString& text);

// How often Home or End was pressed in a row.
class KeyCounter {
public:
    static constexpr uint16_t kHomeKey = 0xF729;
    static constexpr uint16_t kEndKey = 0xF72B;
    // The presses of the key in a row; counting one press first when countIt. Any other key is an internal
    // error and answers 0.
    int16_t GetCount(uint16_t key, bool countIt);
    // Both counts back to 0 (a window became or stopped being key).
    void Reset() { home_ = end_ = 0; }

private:
    int16_t home_ = 0;
    int16_t end_ = 0;
};
KeyCounter& GetKeyCounter();
