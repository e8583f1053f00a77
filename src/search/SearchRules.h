#pragma once

// The rules that narrow the hits of the search window: rows comparing one key of a hit with a value
// (a name containing some letters, an amount above a figure, a transaction of a view), all of which must
// hold. The rows are made from a fixed set of templates; a rule is stored in its text form and read back
// through a whitelist of those templates, since the company file that keeps it is outside input.
// "matches" takes an ICU regular expression, compiled once per row and time-limited at every match.
// Main thread only.

#include "search/SearchResult.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace search {

// The operators, numbered as the editor's operator codes.
enum class RuleOp {
    Less = 0,
    LessOrEqual = 1,
    Greater = 2,
    GreaterOrEqual = 3,
    Equal = 4,
    NotEqual = 5,
    Matches = 6,
    Like = 7,
    BeginsWith = 8,
    EndsWith = 9,
    Contains = 99
};

// What the value of a row is: a typed value, or one of a menu of constants.
enum class RuleValueKind { Decimal, String, Date, AccountType, Boolean, View };

struct RuleTemplate {
    QString key;
    RuleValueKind kind;
    std::vector<RuleOp> ops; // in the order of the operator menu
    // Case and diacritic insensitive (the string rows).
    bool foldsText = false;
};
// The 24 templates in the order the editor offers them.
const std::vector<RuleTemplate>& RuleTemplates();
const RuleTemplate* RuleTemplateFor(const QString& key);
// The constants of a menu kind in their order (account types 0-15, true and false, the views).
const std::vector<int>& RuleConstants(RuleValueKind kind);

// Display texts (the "Search" table).
QString RuleKeyTitle(const QString& key);
QString RuleOpTitle(RuleOp op);
QString RuleConstantTitle(RuleValueKind kind, int constant);
// Names of transaction views and account types; "Unknown" (after a debug line naming the number) for one
// without a name.
QString ViewName(int view);
QString AccountTypeName(int type);

// The value a date row compares with: the picked calendar day at 0:00 UTC, whatever time it came with.
QDateTime RuleDay(const QDate& picked);

struct SearchRule {
    QString key;
    RuleOp op = RuleOp::Equal;
    // A store::Decimal (NaN while the field holds no number), a QString, a QDateTime, an int constant or a
    // bool.
    QVariant value;
};

// A rule of one or more rows joined by AND.
class RulePredicate {
public:
    RulePredicate() = default;
    explicit RulePredicate(QList<SearchRule> rows);

    const QList<SearchRule>& rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Every row complete: a text that is not empty, a decimal that is a number, a "matches" pattern that
    // compiles. A row still being typed is not.
    bool isComplete() const;
    // Why a row is incomplete ("" when it is complete).
    QString rowProblem(int row) const;
    // Whether the hit passes every row. A hit without a value for a row's key fails it.
    bool matches(const SearchResult& hit, store::Context* context) const;
    // The stored text form: "amount > 100 AND name CONTAINS[cd] \"rent\"".
    QString text() const;

    friend bool operator==(const RulePredicate& a, const RulePredicate& b) { return a.text() == b.text(); }

private:
    struct Compiled;
    const Compiled& compiled() const;
    QList<SearchRule> m_rows;
    mutable std::shared_ptr<Compiled> m_compiled;
};

// A rule typed in the editor is taken only when complete: the current one stays otherwise.
bool RuleIsComplete(const SearchRule& rule);
// The rule the tables filter with: the rule itself when complete, none (every hit) otherwise.
std::optional<RulePredicate> FilterRule(const std::optional<RulePredicate>& rule);

// Reads a stored rule back. Only the templates' keys, each with its own operators and options, values of
// the template's type and constants of its menu, joined by AND; anything else is refused (none, with the
// reason in *why).
std::optional<RulePredicate> ReadStoredRule(const QString& text, QString* why = nullptr);

// How long a "matches" row may run on one value, in the regular-expression engine's steps.
inline constexpr int kRuleMatchTimeLimit = 50;

} // namespace search
