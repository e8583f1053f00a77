#pragma once

#include <string>

#include <QLocale>
#include <QString>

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

    // Reads the separators and the currency symbol of a locale.
    void readLocale(const QLocale& locale);
    // The time separator of a time written in the locale's short style: what is left after trimming white
    // space, letters and digits from both ends when that is one character, else ":".
    static QString timeSeparatorFromText(const QString& shortTime);

private:
    SystemMetrics();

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
