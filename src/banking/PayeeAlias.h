#pragma once

// A renaming rule: the payee text a bank sends that it looks for, how it compares (begins with, ends
// with, contains, exactly), and the name of the names list that matched downloads take as payee, or
// never to rename them. Kept as one "payeeAlias" object of the company file.

#include "store/Object.h"

#include <QString>

namespace store {
class Context;
}

namespace banking {

inline const QString cPayeeAliasTableID = QStringLiteral("payeeAlias");

// The match kinds; any other value compares as Contains.
enum PayeeMatchKind : int { kMatchBeginsWith = 0, kMatchEndsWith = 1, kMatchContains = 2, kMatchExactly = 3 };

// Whether a rule of that text and kind matches the payee text (the caller upper-cases it). Literal: no
// character is a wildcard; a rule without text matches nothing, an empty one only an empty payee.
bool PayeeRuleMatches(const QString& inputName, int matchPattern, const QString& upperPayee);

class PayeeAlias {
public:
    explicit PayeeAlias(store::ObjectPtr rule) : m_rule(std::move(rule)) {}

    // The first rule whose text is exactly this one (case included) and of that kind; none when there is
    // none or the store cannot be read.
    static store::ObjectPtr existingAlias(store::Context& context, const QString& text, int matchPattern);

    bool matches(const QString& upperPayee) const;
    // "Begins with", "Ends with", "Contains" or "Exactly matches".
    QString matchDescription() const;
    // "Don't Rename" for a never-rename rule; else the result name's full name, empty without one. A
    // result whose name is gone from the store is cleared.
    QString payeeName() const;

    QString inputName() const;
    int matchPattern() const;
    bool neverRename() const;
    // The result name when it still exists.
    store::ObjectPtr result() const;
    const store::ObjectPtr& object() const { return m_rule; }

private:
    store::ObjectPtr m_rule;
};

} // namespace banking
