#pragma once

// The renaming rules as their windows show and check them: one line of texts per rule in the list's
// order, the list's search, and the checks the rule sheet runs before it saves.

#include "store/Object.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace store {
class Context;
}

namespace banking {

struct PayeeAliasRow {
    store::ObjectPtr rule;
    QString inputName, matchDescription, payeeName;
    // The result name's own name (not its parents'); empty without one.
    QString resultName;
};

// Every rule of the company file, by the name shown, ignoring case; none when the store cannot be read.
std::vector<PayeeAliasRow> PayeeAliasRows(store::Context& context);
// The search: a rule whose text or result name contains the search text, ignoring case; every rule for
// an empty search.
bool PayeeAliasFilterAccepts(const PayeeAliasRow& row, const QString& search);

// What the sheet's checks found; each one runs.
struct PayeeAliasCheck {
    bool onlySpaces = false;
    bool noValidName = false;
    bool duplicate = false;
    bool passed() const { return !onlySpaces && !noValidName && !duplicate; }
    // The messages of the failed checks, in order.
    QStringList messages() const;
};
// The checks of a rule with that text about to be saved: not spaces only (an empty text passes), a name
// when it renames (nameRecNum 0 for none or a name gone), and no other rule of the same text in any case.
PayeeAliasCheck PayeeAliasChecks(store::Context& context, const store::ObjectPtr& self, const QString& text,
                                 bool neverRename, int32_t nameRecNum);

} // namespace banking
