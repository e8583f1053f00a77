/*
 * Turns the result of a formatter check into beeps, a message and the text to show, if any. The
 * validator runs check on the input and hands whatever is not silently accepted to ApplyCheck. A
 * replacement then travels back to Qt through the input and pos references.
 */
#include "palette/FormatterValidators.h"

#include "palette/FormatterHost.h"

namespace palette {

std::optional<QString> ApplyCheck(const PartialCheck& check,
                                  const std::function<PartialCheck(const QString&)>& recheck,
                                  const QString& proposed, QObject* field,
                                  const std::function<void()>& beep) {
    for (int i = 0; i < check.beeps; ++i) {
        if (beep)
            beep();
        else
            hostBeep();
    }
    if (check.message)
        hostShowMessage(field, *check.message);
    if (check.accepted)
        return proposed;
    // A replacement that itself breaks a limit (a cut paste that still holds too many lines) is not shown.
    if (check.replacement && recheck(*check.replacement).accepted)
        return check.replacement;
    return std::nullopt;
}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const {
    const PartialCheck result = check(input);
    // Accepted text with beeps pending goes on, so ApplyCheck can sound them and return it
    // unchanged.
    if (result.accepted && result.beeps == 0)
        return Acceptable;
    const std::optional<QString> shown = ApplyCheck(
        result, [this](const QString& text) { return check(text); }, input, parent(), m_beep);
    if (!shown)
        return Invalid;
    // The old cursor position may lie past the replacement's end.
    if (*shown != input) {
        input = *shown;
        pos = int(input.size());
    }
    return Acceptable;
}

} // namespace palette
