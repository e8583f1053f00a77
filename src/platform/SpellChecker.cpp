/*
 * Finds misspelt words by cutting text into runs of letters, digits and apostrophes and asking a
 * checker about each run without digits. The checker is Hunspell over dictionary files in
 * /usr/share/hunspell, or one that accepts every word when none are there. One shared checker is
 * made from the system locale at first use and kept until it is replaced.
 */
#include "platform/SpellChecker.h"

#include <QFile>
#include <QLocale>

#include <hunspell/hunspell.hxx>

namespace {

class NoDictionary final : public SpellChecker {
public:
    bool isMisspelt(const QString&) const override { return false; }
};

class HunspellChecker final : public SpellChecker {
public:
    HunspellChecker(const QString& aff, const QString& dic)
        : m_hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()),
          m_utf8(QString::fromStdString(m_hunspell.get_dict_encoding()).toUpper() == QLatin1String("UTF-8")) {
    }
    bool isMisspelt(const QString& word) const override {
        const QByteArray bytes = m_utf8 ? word.toUtf8() : word.toLatin1();
        // Hunspell's spell is not a const method, hence the cast.
        return !const_cast<Hunspell&>(m_hunspell).spell(bytes.toStdString());
    }

private:
    // Must stay declared before m_utf8, whose initializer asks this object for the dictionary's
    // encoding.
    Hunspell m_hunspell;
    bool m_utf8;
};

std::shared_ptr<SpellChecker>& Shared() {
    static std::shared_ptr<SpellChecker> checker;
    return checker;
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'\'';
}

} // namespace

// A caller steps through a text by passing start + length as the next `from`. A `from` inside a
// word checks only the rest of it: 2 in "hello" checks "llo".
SpellChecker::Range SpellChecker::nextMisspeltWord(const QString& text, qsizetype from) const {
    qsizetype i = std::max<qsizetype>(0, from);
    while (i < text.size()) {
        while (i < text.size() && !IsWordChar(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && IsWordChar(text[i]))
            ++i;
        if (i > start) {
            const QString word = text.mid(start, i - start);
            bool digits = false;
            for (QChar c : word)
                digits = digits || c.isDigit();
            // A run with a digit, such as "4th", is passed over without asking the dictionary.
            if (!digits && isMisspelt(word))
                return {start, i - start};
        }
    }
    return {};
}

std::shared_ptr<SpellChecker> MakeDictionarySpellChecker(const QString& language) {
    // Hunspell needs both the .aff and the .dic file, so a language with only one of them falls
    // through to en_US.
    for (const QString& lang : {language, QStringLiteral("en_US")}) {
        const QString base = QStringLiteral("/usr/share/hunspell/") + lang;
        if (!lang.isEmpty() && QFile::exists(base + QStringLiteral(".aff")) &&
            QFile::exists(base + QStringLiteral(".dic")))
            return std::make_shared<HunspellChecker>(base + QStringLiteral(".aff"),
                                                     base + QStringLiteral(".dic"));
    }
    return std::make_shared<NoDictionary>();
}

// The reference does not keep the checker alive; do not hold it across a call to
// SetSharedSpellChecker.
SpellChecker& SharedSpellChecker() {
    auto& checker = Shared();
    if (!checker)
        checker = MakeDictionarySpellChecker(QLocale::system().name());
    return *checker;
}

void SetSharedSpellChecker(std::shared_ptr<SpellChecker> checker) {
    Shared() = std::move(checker);
}
