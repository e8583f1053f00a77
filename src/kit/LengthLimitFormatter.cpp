#include "kit/LengthLimitFormatter.h"

#include <QApplication>

#include <algorithm>

namespace {

int characterCount(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

} // namespace

LengthLimitFormatter::LengthLimitFormatter(int maximumCharacters, QObject* parent)
    : QValidator(parent), m_maxCharacters(maximumCharacters) {}

bool LengthLimitFormatter::fits(const QString& text) const {
    if (characterCount(text) > m_maxCharacters)
        return false;
    return m_maxBytes <= 0 || text.toUtf8().size() <= m_maxBytes;
}

QValidator::State LengthLimitFormatter::validate(QString& input, int& pos) const {
    if (fits(input))
        return Acceptable;
    // What was typed or pasted stands just before the caret: whole characters of it go until the rest
    // fits; should that not do, the end goes.
    pos = std::clamp(pos, 0, int(input.size()));
    const auto lastCharacter = [&input](int end) {
        return end >= 2 && input.at(end - 1).isLowSurrogate() && input.at(end - 2).isHighSurrogate() ? 2 : 1;
    };
    while (!fits(input) && pos > 0) {
        const int n = lastCharacter(pos);
        input.remove(pos - n, n);
        pos -= n;
    }
    while (!fits(input) && !input.isEmpty())
        input.chop(lastCharacter(int(input.size())));
    pos = std::min(pos, int(input.size()));
    if (m_beep)
        m_beep();
    else
        QApplication::beep();
    return Acceptable;
}
