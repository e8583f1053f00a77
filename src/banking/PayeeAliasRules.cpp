/*
 * Turns the stored renaming rules into rows for a list, filters those rows by a search text, and
 * checks a rule before it is saved. Rows are plain copies of the texts, so they do not follow
 * later changes to the rules. The checks gather every problem found instead of stopping at the
 * first, and messages turns them into localized texts.
 */
#include "banking/PayeeAliasRules.h"

#include "banking/PayeeAlias.h"
#include "core/base/AppServices.h"
#include "store/Context.h"

#include <QStringList>

#include <algorithm>

namespace banking {

std::vector<PayeeAliasRow> PayeeAliasRows(store::Context& context) {
    store::Error error;
    const std::vector<store::ObjectPtr> rules =
        context.fetch(store::FetchRequest(cPayeeAliasTableID), &error);
    std::vector<PayeeAliasRow> rows;
    if (error.isSet())
        return rows;
    rows.reserve(rules.size());
    for (const store::ObjectPtr& rule : rules) {
        const PayeeAlias alias(rule);
        // Null for a rule without a living name, which leaves resultName empty. It is kept apart
        // from payeeName, which may hold a full path or "Don't Rename".
        const store::ObjectPtr result = alias.result();
        rows.push_back({rule, alias.inputName(), alias.matchDescription(), alias.payeeName(),
                        result ? result->value(u"name").toString() : QString()});
    }
    // Rules that show the same name keep the order in which they were fetched, and those with an
    // empty name come first.
    std::stable_sort(rows.begin(), rows.end(), [](const PayeeAliasRow& a, const PayeeAliasRow& b) {
        return a.payeeName.compare(b.payeeName, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

bool PayeeAliasFilterAccepts(const PayeeAliasRow& row, const QString& search) {
    // The name column is not searched as shown: neither "Don't Rename" nor the parents in a path
    // give a hit. The search text is used untrimmed, so a blank in it counts.
    return search.isEmpty() || row.inputName.contains(search, Qt::CaseInsensitive) ||
           row.resultName.contains(search, Qt::CaseInsensitive);
}

QStringList PayeeAliasCheck::messages() const {
    QStringList out;
    if (onlySpaces)
        out << AppServices::localizedString(
            QStringLiteral("You cannot create a renaming rule with only spaces in the payee."));
    if (noValidName)
        out << AppServices::localizedString(QStringLiteral("The output name is no longer valid."));
    if (duplicate)
        out << AppServices::localizedString(
            QStringLiteral("You have already created a renaming rule for this downloaded payee."));
    return out;
}

PayeeAliasCheck PayeeAliasChecks(store::Context& context, const store::ObjectPtr& self, const QString& text,
                                 bool neverRename, int32_t nameRecNum) {
    PayeeAliasCheck check;
    // "  " fails here, while an empty text is let through on purpose by the first condition.
    check.onlySpaces = !text.isEmpty() && text.trimmed().isEmpty();
    // A rule that never renames needs no name, so its nameRecNum is ignored.
    check.noValidName = !neverRename && nameRecNum == 0;
    // Leaves out self, so that saving an existing rule does not report the rule as its own
    // duplicate; with a null self every living rule is compared. The match kind plays no part:
    // "Shell" as begins-with and "SHELL" as contains are duplicates. An unset text reads as empty
    // and so equals an empty one.
    for (const store::ObjectPtr& other : context.fetch(store::FetchRequest(cPayeeAliasTableID)))
        if (other && other != self && !other->isDeleted() &&
            other->value(u"inputName").toString().compare(text, Qt::CaseInsensitive) == 0)
            check.duplicate = true;
    return check;
}

} // namespace banking
