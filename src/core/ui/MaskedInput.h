#pragma once

// Fields that hold a string of digits shown through a mask (card numbers, codes, phone numbers): the user
// types digits, the field shows them with the mask's literal characters in between, and the value behind
// the field is the digits alone. The card-number formatter derives from MaskedFormatter for its masks.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QLineEdit;

struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

class MaskedFormatter {
public:
    MaskedFormatter();
    virtual ~MaskedFormatter() = default;

    // The characters that count as digits; a subclass may answer another set.
    static QString digits() { return QStringLiteral("0123456789"); }
    virtual QString digitSet() const { return digits(); }
    QString digitsInString(const QString& text) const;

    const QString& mask() const { return mask_; }
    void setMask(const QString& mask) { mask_ = mask; }
    // The character of the mask that stands for one digit.
    QChar maskingChar() const { return maskingChar_; }
    void setMaskingChar(QChar c) { maskingChar_ = c; }

    // The digits laid into the mask; literals after the last digit are left out, digits beyond the mask are
    // dropped. The empty text for a value that is not a string.
    QString stringForObjectValue(const QVariant& value) const;
    // The digits of the text; always succeeds.
    bool getObjectValue(QVariant* value, const QString& text, QString* error = nullptr) const;
    // Re-formats an edit while typing. True when the text stands as typed; otherwise false with the
    // formatted text and the selection to use instead.
    bool isPartialStringValid(QString* partial, TextRange* proposedSelection, const QString& original,
                              TextRange originalSelection, QString* error = nullptr) const;

private:
    QChar maskingChar_;
    QString mask_;
};

// Keeps a line edit formatted through a masked formatter as the user types, and reads and writes the
// digits behind it.
class MaskedInput : public QObject {
    Q_OBJECT
public:
    MaskedInput(QLineEdit* edit, std::shared_ptr<MaskedFormatter> formatter);

    const MaskedFormatter& formatter() const { return *formatter_; }
    // The digits behind the field.
    QString value() const;
    void setValue(const QString& digits);

private:
    void remember();
    void edited();

    QPointer<QLineEdit> edit_;
    std::shared_ptr<MaskedFormatter> formatter_;
    QString lastText_;
    TextRange lastSelection_;
    bool updating_ = false;
};
