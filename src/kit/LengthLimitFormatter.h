#pragma once

// The length limit of a text field: at most so many characters (not UTF-16 units) and, for a text kept
// in a fixed-size buffer, so many UTF-8 bytes. Input beyond the limits is cut back where it was typed or
// pasted, with a beep, so the field never shows more than is kept. Text the program sets is not checked.

#include <QValidator>

#include <functional>

class LengthLimitFormatter : public QValidator {
    Q_OBJECT
public:
    explicit LengthLimitFormatter(int maximumCharacters, QObject* parent = nullptr);

    int maximumCharacters() const { return m_maxCharacters; }
    void setMaximumCharacters(int n) { m_maxCharacters = n; }
    // 0: no limit in bytes.
    int maximumBytes() const { return m_maxBytes; }
    void setMaximumBytes(int n) { m_maxBytes = n; }
    // Sounds a refusal; the system beep unless set.
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }

    bool fits(const QString& text) const;
    State validate(QString& input, int& pos) const override;

private:
    int m_maxCharacters;
    int m_maxBytes = 0;
    std::function<void()> m_beep;
};
