/*
 * Checks that predicates and sort descriptors give the expected answers when applied in memory to
 * plain key-value maps. A format string and its arguments are parsed into a Predicate, which
 * evaluatePredicate then applies to one map. KeyTextMatch is held to the same answers, with
 * evaluatePredicate as the reference. The sorting test registers a collation by name, then orders
 * maps through getters that look up one key at a time.
 */
#include "store/KeyValuePredicate.h"

#include <gtest/gtest.h>

#include <QList>

using namespace store;

namespace {

// recNum is an int and amount a Decimal, so the numeric cases cross types. The key absent holds an
// invalid QVariant, while the cases also ask for missing, which has no key here; both count as
// having no value.
QVariantMap entry() {
    return {{QStringLiteral("name"), QStringLiteral("Overhead:Rent")},
            {QStringLiteral("recNum"), 12},
            {QStringLiteral("isActive"), true},
            {QStringLiteral("amount"), QVariant::fromValue(Decimal::fromString(QStringLiteral("2.50")))},
            {QStringLiteral("absent"), QVariant()}};
}

struct Case {
    const char* format;
    QVariantList args;
    bool expected;
};

TEST(KeyValuePredicate, ComparesUnderTheStoreRules) {
    const QVariantMap e = entry();
    // CONTAINS[cd] with D:R hits the d:R in Overhead:Rent, but [d] alone leaves case significant,
    // so d:r fails. In the LIKE pattern * takes Overhead and ? takes the e. BETWEEN includes its
    // upper bound, since 12 lies in 10 to 12, and 2.50 satisfies >= 2.5 because numbers compare by
    // value.
    const Case cases[] = {
        {"name CONTAINS[c] %@", {QStringLiteral("rent")}, true},
        {"name CONTAINS %@", {QStringLiteral("rent")}, false},
        {"name CONTAINS[cd] %@", {QStringLiteral("D:R")}, true},
        {"name CONTAINS[d] %@", {QStringLiteral("d:r")}, false},
        {"name ==[c] %@", {QStringLiteral("OVERHEAD:RENT")}, true},
        {"name ==[c] %@", {QStringLiteral("OVERHEAD:RENTS")}, false},
        {"name BEGINSWITH %@", {QStringLiteral("Over")}, true},
        {"name LIKE[c] %@", {QStringLiteral("*:r?nt")}, true},
        {"recNum == 12", {}, true},
        {"recNum == 12.0", {}, true},
        {"recNum > %@", {QVariant::fromValue(Decimal::fromString(QStringLiteral("11.5")))}, true},
        {"recNum BETWEEN %@", {QVariantList{10, 12}}, true},
        {"recNum IN %@", {QVariantList{1, 2, 12}}, true},
        {"recNum IN %@", {QVariantList{1, 2}}, false},
        {"isActive == YES", {}, true},
        {"amount >= 2.5", {}, true},
        {"amount < 2", {}, false},
        // no value: ordering and text comparisons are false, equality with none holds
        {"absent > 0", {}, false},
        {"absent < 0", {}, false},
        {"missing CONTAINS %@", {QStringLiteral("a")}, false},
        {"absent == nil", {}, true},
        {"name == nil", {}, false},
        {"absent != 3", {}, true},
        // values of different types never compare equal
        {"name == 12", {}, false},
        {"name != 12", {}, true},
        {"recNum > %@", {QStringLiteral("1")}, false},
        {"recNum == 12 AND NOT (name ENDSWITH %@)", {QStringLiteral("x")}, true},
        {"recNum == 1 OR name ==[c] %@", {QStringLiteral("overhead:rent")}, true},
    };
    for (const Case& c : cases) {
        const Predicate p = Predicate::format(QString::fromLatin1(c.format), c.args);
        // A predicate that failed to parse evaluates to false, which would quietly satisfy the
        // cases expecting false, so validity is asserted first.
        ASSERT_TRUE(p.isValid()) << c.format << p.errorString().toStdString();
        EXPECT_EQ(evaluatePredicate(p, e), c.expected) << c.format;
    }
}

TEST(KeyValuePredicate, UnsubstitutedVariablesAndBadFormatsMatchNothing) {
    const QVariantMap e = entry();
    EXPECT_FALSE(evaluatePredicate(Predicate::format(QStringLiteral("name CONTAINS $TEXT")), e));
    // The substitution key is written without the $ sign; RENT then finds Rent through [c].
    EXPECT_TRUE(evaluatePredicate(Predicate::format(QStringLiteral("name CONTAINS[c] $TEXT"))
                                      .substituted({{QStringLiteral("TEXT"), QStringLiteral("RENT")}}),
                                  e));
    EXPECT_FALSE(evaluatePredicate(Predicate::format(QStringLiteral("name ==")), e));
    // A default-constructed predicate accepts the entry, the opposite of one whose format failed
    // to parse, so neither can stand in for the other.
    EXPECT_TRUE(evaluatePredicate(Predicate(), e));
}

// A text match prepared once answers as the predicate does, over values of every kind, folded or not.
TEST(KeyValuePredicate, ATextMatchAnswersAsItsPredicate) {
    // The null QString still has type QString inside its variant, so it takes the folded path
    // below as well; 12 and the invalid QVariant do not.
    const QVariantList values = {QStringLiteral("Café Überall"),
                                 QStringLiteral("CAFE"),
                                 QStringLiteral(""),
                                 QString(),
                                 12,
                                 QVariant()};
    const Case forms[] = {
        {"name CONTAINS[c] %@", {QStringLiteral("café")}, true},
        {"name CONTAINS[cd] %@", {QStringLiteral("cafe")}, true},
        {"name CONTAINS %@", {QStringLiteral("Caf")}, true},
        {"name CONTAINS[c] %@", {QString()}, true},
        {"name BEGINSWITH[d] %@", {QStringLiteral("Cafe")}, true},
        {"name ENDSWITH[cd] %@", {QStringLiteral("UBERALL")}, true},
        {"name LIKE[c] %@", {QStringLiteral("caf? *")}, true},
    };
    for (const Case& c : forms) {
        const Predicate p = Predicate::format(QString::fromLatin1(c.format), c.args);
        // Equality, MATCHES, compound or negated predicates, a number operand and an unfilled
        // variable give an empty optional, so a caller needs evaluatePredicate to fall back on.
        const std::optional<KeyTextMatch> match = KeyTextMatch::of(p);
        ASSERT_TRUE(match) << c.format;
        EXPECT_EQ(match->keyPath(), QStringLiteral("name"));
        for (const QVariant& v : values) {
            const bool expected = evaluatePredicate(p, QVariantMap{{QStringLiteral("name"), v}});
            EXPECT_EQ(match->matches(v), expected) << c.format << " " << v.toString().toStdString();
            // toString would turn 12 into text and make a number look like a string value, so
            // folding is compared for strings only.
            if (v.typeId() == QMetaType::QString) {
                EXPECT_EQ(match->matchesFolded(match->fold(v.toString())), expected) << c.format;
            }
        }
    }
    // Other forms are evaluated as predicates.
    for (const char* other : {"name ==[c] %@", "name MATCHES %@", "name CONTAINS[c] %@ AND recNum == 1",
                              "NOT name CONTAINS %@", "recNum CONTAINS 1", "name CONTAINS $TEXT"})
        EXPECT_FALSE(KeyTextMatch::of(Predicate::format(QString::fromLatin1(other), {QStringLiteral("x")})))
            << other;
}

int byName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

TEST(KeyValuePredicate, SortsByDescriptorsWithCollationsAndNoneFirst) {
    // The descriptors refer to the collation by this name, so it is registered before the first
    // comparison.
    registerCollation(QStringLiteral("kvTestNames"), byName);
    QList<QVariantMap> rows = {
        {{QStringLiteral("name"), QStringLiteral("beta")}, {QStringLiteral("recNum"), 3}},
        {{QStringLiteral("name"), QStringLiteral("Alpha")}, {QStringLiteral("recNum"), 2}},
        {{QStringLiteral("name"), QStringLiteral("alpha")}, {QStringLiteral("recNum"), 1}},
        {{QStringLiteral("recNum"), 4}},
    };
    const QList<SortDescriptor> sort = {{QStringLiteral("name"), true, QStringLiteral("kvTestNames")},
                                        {QStringLiteral("recNum"), true, QString()}};
    // The inner lambda keeps a reference to the map, so the map must outlive the getter; a
    // temporary passed here would dangle.
    auto getter = [](const QVariantMap& m) { return [&m](const QString& k) { return m.value(k); }; };
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantMap& a, const QVariantMap& b) {
        return compareByDescriptors(sort, getter(a), getter(b)) < 0;
    });
    QList<int> order;
    for (const QVariantMap& r : rows)
        order.push_back(r.value(QStringLiteral("recNum")).toInt());
    // The row without a name comes first. alpha and Alpha tie under byName, so recNum decides and
    // puts 1 before 2; ordering by code unit would give 4, 2, 1, 3.
    EXPECT_EQ(order, (QList<int>{4, 1, 2, 3}));

    // rows is already sorted here, so rows[0] has recNum 4 and rows[3] has recNum 3.
    const QList<SortDescriptor> down = {{QStringLiteral("recNum"), false, QString()}};
    EXPECT_LT(compareByDescriptors(down, getter(rows[0]), getter(rows[3])), 0) << "4 before 3";
}

} // namespace
