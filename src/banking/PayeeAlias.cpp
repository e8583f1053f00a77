/*
 * Decides whether a renaming rule applies to a downloaded payee and gives the texts that describe
 * the rule. PayeeRuleMatches does the comparison on plain strings; PayeeAlias wraps one stored
 * rule object, reads its values afresh on each call and passes them on. The rule pointer may be
 * null, in which case the readers fall back to empty or default answers. Asking for the payee name
 * can also change the stored rule.
 */
#include "banking/PayeeAlias.h"

#include "core/base/AppServices.h"
#include "records/ListEntities.h"
#include "store/Context.h"

namespace banking {

bool PayeeRuleMatches(const QString& inputName, int matchPattern, const QString& upperPayee) {
    if (inputName.isNull())
        return false;
    // Only the rule's text is upper-cased here; a payee passed in with small letters would fail to
    // match.
    const QString rule = inputName.toUpper();
    if (upperPayee == rule)
        return true;
    // An empty rule text matches only an empty payee, whatever its kind.
    if (rule.isEmpty())
        return false;
    switch (matchPattern) {
    case kMatchBeginsWith:
        return upperPayee.startsWith(rule);
    case kMatchEndsWith:
        return upperPayee.endsWith(rule);
    case kMatchExactly:
        // An equal text was accepted above, so whatever gets here differs. For the rule "Shell",
        // "SHELL OIL" matches as begins-with or contains, but not as exact.
        return false;
    default:
        return upperPayee.contains(rule);
    }
}

store::ObjectPtr PayeeAlias::existingAlias(store::Context& context, const QString& text, int matchPattern) {
    store::FetchRequest request(
        cPayeeAliasTableID, store::Predicate::format(QStringLiteral("inputName == %@ AND matchPattern == %d"),
                                                     {text, qint64(matchPattern)}));
    request.limit = 1;
    store::Error error;
    const auto found = context.fetch(request, &error);
    // A failed fetch and an empty result look the same to the caller.
    return error.isSet() || found.empty() ? nullptr : found.front();
}

QString PayeeAlias::inputName() const {
    return m_rule ? m_rule->value(u"inputName").toString() : QString();
}

int PayeeAlias::matchPattern() const {
    const QVariant v = m_rule ? m_rule->value(u"matchPattern") : QVariant();
    // A rule stored before the kinds existed contains its text.
    return v.isValid() ? v.toInt() : kMatchContains;
}

bool PayeeAlias::neverRename() const {
    return m_rule && m_rule->value(u"neverRename").toBool();
}

bool PayeeAlias::matches(const QString& upperPayee) const {
    if (!m_rule)
        return false;
    const QVariant text = m_rule->value(u"inputName");
    // An unset text is passed on as a null string, which matches nothing, and not as an empty one,
    // which would match an empty payee.
    return PayeeRuleMatches(text.isValid() ? text.toString() : QString(), matchPattern(), upperPayee);
}

QString PayeeAlias::matchDescription() const {
    switch (matchPattern()) {
    case kMatchBeginsWith:
        return AppServices::localizedString(QStringLiteral("Begins with"));
    case kMatchEndsWith:
        return AppServices::localizedString(QStringLiteral("Ends with"));
    case kMatchExactly:
        return AppServices::localizedString(QStringLiteral("Exactly matches"));
    default:
        return AppServices::localizedString(QStringLiteral("Contains"));
    }
}

store::ObjectPtr PayeeAlias::result() const {
    if (!m_rule)
        return nullptr;
    const store::ObjectPtr name = m_rule->toOne(u"result");
    if (!name || !m_rule->context())
        return nullptr;
    // A name deleted elsewhere leaves a target whose row is gone.
    store::ObjectPtr live = m_rule->context()->existingObject(name->objectId());
    return live && !live->isDeleted() ? live : nullptr;
}

QString PayeeAlias::payeeName() const {
    // Comes first, so a never-rename rule shows this text even if it has a result, and that result
    // is left untouched.
    if (neverRename())
        return AppServices::localizedString(QStringLiteral("Don't Rename"));
    if (!m_rule || !m_rule->toOne(u"result"))
        return QString();
    const store::ObjectPtr name = result();
    if (!name) {
        // Changes the stored rule although the method is const: the pointer is const, not the
        // object. Callers that only want to display rules can therefore leave a change in the
        // context.
        m_rule->setToOne(u"result", nullptr);
        return QString();
    }
    // A list entry shows its full path; any other kind of object shows just its name.
    const auto* entry = dynamic_cast<const ListEntities::ListEntityMO*>(name.get());
    return entry ? entry->pathName() : name->value(u"name").toString();
}

} // namespace banking
