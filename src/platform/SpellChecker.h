#pragma once

// Spell checking behind a small interface: the shared checker uses the system's dictionaries for the
// user's language (English when that has none); without a dictionary it finds nothing.

#include <QString>

#include <memory>

class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    virtual bool isMisspelt(const QString& word) const = 0;

    // The next misspelt word from `from` on, as start and length; length 0 when there is none.
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    Range nextMisspeltWord(const QString& text, qsizetype from) const;
};

// The checker the text fields use; a test may put its own in place (null restores the system's).
SpellChecker& SharedSpellChecker();
void SetSharedSpellChecker(std::shared_ptr<SpellChecker> checker);

// A checker over the dictionary of the language ("en_US"), or one that finds nothing without it.
std::shared_ptr<SpellChecker> MakeDictionarySpellChecker(const QString& language);
