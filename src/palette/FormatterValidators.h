#pragma once

// The formatters applied to a text field as validators. A refusal without a replacement keeps the field's
// text; one with a replacement shows it with the caret at its end. Each refusal beeps as often as the
// check says and shows its message through the host (FormatterHost.h) at the validator's parent.

#include "palette/TextFormatters.h"

#include <QValidator>

#include <functional>

namespace palette {

// Runs a check on a text being edited and gives what the field should show: the proposed text, the
// replacement, or none (keep the old text). The beeps and the message go to the host, or to `beep`
// when it is set. Shared by the validators and by fields that have no validator.
std::optional<QString> ApplyCheck(const PartialCheck& check,
                                  const std::function<PartialCheck(const QString&)>& recheck,
                                  const QString& proposed, QObject* field, const std::function<void()>& beep);

class FormatterValidator : public QValidator {
    Q_OBJECT
public:
    explicit FormatterValidator(QObject* parent = nullptr) : QValidator(parent) {}
    // Sounds a refusal instead of the host's beep.
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }
    State validate(QString& input, int& pos) const override;

protected:
    virtual PartialCheck check(const QString& proposed) const = 0;

private:
    std::function<void()> m_beep;
};

class LengthLimitValidator : public FormatterValidator {
    Q_OBJECT
public:
    explicit LengthLimitValidator(LengthLimitFormatter formatter, QObject* parent = nullptr)
        : FormatterValidator(parent), m_formatter(std::move(formatter)) {}
    LengthLimitFormatter& formatter() { return m_formatter; }
    const LengthLimitFormatter& formatter() const { return m_formatter; }

protected:
    PartialCheck check(const QString& proposed) const override {
        return m_formatter.isPartialStringValid(proposed);
    }

private:
    LengthLimitFormatter m_formatter;
};

class AddressValidator : public FormatterValidator {
    Q_OBJECT
public:
    explicit AddressValidator(TFAddressFormatter formatter, QObject* parent = nullptr)
        : FormatterValidator(parent), m_formatter(std::move(formatter)) {}
    TFAddressFormatter& formatter() { return m_formatter; }
    const TFAddressFormatter& formatter() const { return m_formatter; }

protected:
    PartialCheck check(const QString& proposed) const override {
        return m_formatter.isPartialStringValid(proposed);
    }

private:
    TFAddressFormatter m_formatter;
};

} // namespace palette
