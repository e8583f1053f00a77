/*
 * Holds two ways of answering a predicate to the same result: the store's own fetch, and a bound
 * predicate evaluated on objects in memory. The fixture saves nine accounts and nine lines, and
 * `check` runs each predicate both ways and compares the record numbers with each other and with
 * the expected list. Other tests cover predicates built without parsing, templates and refused
 * text. The last one uses its own rows to compare sorting in the store with sorting of changed
 * objects.
 */
#include "StoreFixture.h"

#include <QTimeZone>

using namespace store;
using storetest::StoreTest;

namespace {

struct Row {
    int recNum;
    const char* name; // nullptr: none
    int type;
    const char* bal; // decimal text, nullptr: none
    int day;         // day of January 2012, 0: no date (the default), -1: none
    bool hidden;
};

// The rows sit on the edges the predicates probe: 1 and 2 differ in case, 3 to 5 and 9 hold quote,
// percent, star and backslash, 6 has accents and 7 has no name. Balances include NaN, none and the
// exponent form 1e3. Changing a row changes the expected lists below.
const Row kRows[] = {
    {1, "Rent", 0, "100.00", 1, false},
    {2, "rent", 1, "-5.5", 2, true},
    {3, "O'Brien & Sons", 2, "0", 3, false},
    {4, "100% Wool", 2, "NaN", 0, false},
    {5, "Star*Corp", 3, nullptr, -1, true},
    {6, "Café Crème", 3, "2.50", 15, false},
    {7, nullptr, 4, "1e3", 31, false},
    {8, "Stark", 5, "0.000001", 4, false},
    {9, "back\\slash", 5, "99999999.99", 5, false},
};

class PredicateAgreement : public StoreTest {
protected:
    // The base set-up must come first, as it provides the store used here. The context is local,
    // so the checks read saved rows through contexts of their own.
    void SetUp() override {
        StoreTest::SetUp();
        Context c(store);
        QHash<int, ObjectPtr> accs;
        for (const Row& r : kRows) {
            auto a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", r.recNum);
            a->setValue(u"name", r.name ? QVariant(QString::fromUtf8(r.name)) : QVariant());
            a->setValue(u"type", r.type);
            // A row without a balance is left unset, which reads as nil: "endingBal == nil" finds
            // row 5.
            if (r.bal)
                a->setValue(u"endingBal",
                            QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.bal))));
            // Noon keeps each date clear of the midnight bounds of `jan`. Day 0 leaves the
            // default, which compares equal to the distant past, while -1 writes an explicit none,
            // so rows 4 and 5 differ.
            if (r.day > 0)
                a->setValue(u"openDate", QDateTime(QDate(2012, 1, r.day), QTime(12, 0), QTimeZone::utc()));
            else if (r.day < 0)
                a->setValue(u"openDate", QVariant());
            a->setValue(u"hidden", r.hidden);
            accs.insert(r.recNum, a);
        }
        // The tree is 1 over 2 and 3, and 3 over 6. That gives key paths one and two steps deep
        // and leaves the other accounts without a parent.
        accs[2]->setToOne(u"parentMO", accs[1]);
        accs[3]->setToOne(u"parentMO", accs[1]);
        accs[6]->setToOne(u"parentMO", accs[3]);
        for (int i = 1; i <= 9; ++i) {
            auto t = c.insert(QStringLiteral("targs"));
            t->setValue(u"recNum", 100 + i);
            t->setValue(u"accntMO", i == 9 ? QVariant() : QVariant::fromValue(accs[i]));
        }
        ASSERT_TRUE(c.save());
        // Read after the save, because an id given at insert is temporary and would not match the
        // stored one.
        objs[1] = accs[1]->objectId();
        objs[3] = accs[3]->objectId();
        objs[9] = accs[9]->objectId();
    }

    // Record numbers the store answers, and those the in-memory form answers, for one predicate.
    void check(const char* entity, const QString& f, const QVariantList& args, QList<int> expected) {
        Predicate p = Predicate::format(f, args);
        ASSERT_TRUE(p.isValid()) << p.errorString().toStdString();
        Context c(store);
        FetchRequest r(QString::fromLatin1(entity), p);
        // Leaves the answer to the store alone, so that the in-memory form is a separate opinion.
        r.includesPendingChanges = false;
        // Both lists are built in recNum order, so they can be compared element by element.
        r.sort = {SortDescriptor{QStringLiteral("recNum"), true, {}}};
        Error e;
        QList<int> sqlNums;
        for (const auto& o : c.fetch(r, &e))
            sqlNums << o->value(u"recNum").toInt();
        // Several predicates expect no rows, and a failed fetch could look like such an answer, so
        // the error is tested before the numbers are.
        ASSERT_FALSE(e.isSet()) << f.toStdString() << ": " << e.description().toStdString();
        auto bound = BoundPredicate::bind(p, *model, *model->entity(QString::fromLatin1(entity)), &e);
        ASSERT_TRUE(bound) << e.description().toStdString();
        QList<int> memNums;
        FetchRequest all(QString::fromLatin1(entity));
        all.sort = r.sort;
        // Walks every account or line without a predicate and lets the bound form decide, which
        // puts no part of the choice on the store.
        for (const auto& o : c.fetch(all))
            if (bound->evaluate(*o))
                memNums << o->value(u"recNum").toInt();
        // Two expectations, because they tell different failures apart: the back-ends disagreeing,
        // and both agreeing on a wrong answer.
        EXPECT_EQ(sqlNums, memNums) << "back-ends differ on " << f.toStdString();
        EXPECT_EQ(sqlNums, expected) << f.toStdString();
    }

    // Holds the ids of accounts 1, 3 and 9. Asking for another number yields a default id, not an
    // error.
    QHash<int, ObjectId> objs;
};

QDateTime jan(int d) {
    return QDateTime(QDate(2012, 1, d), QTime(0, 0), QTimeZone::utc());
}
QVariant dec(const char* t) {
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(t)));
}

} // namespace

TEST_F(PredicateAgreement, ComparisonsOfEveryKind) {
    check("accounts", "recNum == %d", {3}, {3});
    check("accounts", "recNum = 3", {}, {3});
    check("accounts", "recNum != %d", {3}, {1, 2, 4, 5, 6, 7, 8, 9});
    check("accounts", "recNum < 3 OR recNum >= 8", {}, {1, 2, 8, 9});
    check("accounts", "recNum <= 2 || recNum > 8", {}, {1, 2, 9});
    // The constant may stand on the left; the comparison is then read the other way round, giving
    // 1 and 2.
    check("accounts", "3 > recNum", {}, {1, 2});
    // Both ends of BETWEEN are included.
    check("accounts", "recNum BETWEEN {2, 4}", {}, {2, 3, 4});
    check("accounts", "recNum BETWEEN %@", {QVariant(QVariantList{7, 8})}, {7, 8});
    check("accounts", "type IN %@", {QVariant(QVariantList{2, 5})}, {3, 4, 8, 9});
    // An empty list is accepted and matches nothing, rather than being an error.
    check("accounts", "type IN {}", {}, {});
    check("accounts", "NOT (type IN %@)", {QVariant(QVariantList{0, 1, 2, 3})}, {7, 8, 9});
    check("accounts", "hidden == YES", {}, {2, 5});
    check("accounts", "hidden == NO && type != 3", {}, {1, 3, 4, 7, 8, 9});
    check("accounts", "hidden != NO", {}, {2, 5});
    // NOT must take in FALSEPREDICATE alone. If it reached over the following AND, the condition
    // would hold for each row instead of for 1.
    check("accounts", "TRUEPREDICATE AND NOT FALSEPREDICATE AND recNum == 1", {}, {1});
    check("accounts", "%K == %d", {QStringLiteral("type"), 5}, {8, 9});
    check("accounts", "type == %ld || type == %lu", {qlonglong(0), qulonglong(4)}, {1, 7});
    check("accounts", "recNum == %@", {QStringLiteral("3")}, {}); // text never equals a number
    // The counterpart of the line above: as text never equals a number, the inequality holds for
    // all nine.
    check("accounts", "recNum != %@", {QStringLiteral("3")}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST_F(PredicateAgreement, AKeyComparisonBuiltWithoutParsingIsTheParsedOne) {
    // Covers values without a match (0 and -1), one beyond 32 bits, and a key path through the
    // parent, where the key has to be split at the dot as the parser does.
    const std::pair<const char*, qint64> cases[] = {{"recNum", 3},  {"recNum", 0},
                                                    {"recNum", -1}, {"recNum", qint64(1) << 40},
                                                    {"type", 5},    {"parentMO.recNum", 1}};
    Context c(store);
    for (const auto& [key, n] : cases) {
        SCOPED_TRACE(key);
        const Predicate built = Predicate::keyEquals(QString::fromLatin1(key), n);
        const Predicate parsed = Predicate::format(QStringLiteral("%K == %d"), {QString::fromLatin1(key), n});
        // Equal text shows the same structure even where both fetches find nothing, as with -1.
        EXPECT_EQ(built.toString(), parsed.toString());
        FetchRequest a(QStringLiteral("accounts"), built), b(QStringLiteral("accounts"), parsed);
        a.sort = b.sort = {SortDescriptor{QStringLiteral("recNum"), true, {}}};
        EXPECT_EQ(c.fetch(a), c.fetch(b));
    }
    // The parent of 2, 3 and 6 are 1, 1 and 3.
    EXPECT_EQ(c.count(FetchRequest(QStringLiteral("accounts"),
                                   Predicate::keyEquals(QStringLiteral("parentMO.recNum"), 1))),
              2);
}

TEST_F(PredicateAgreement, NoneAndTextKeepTheirMeaning) {
    check("accounts", "name == nil", {}, {7});
    check("accounts", "name != nil", {}, {1, 2, 3, 4, 5, 6, 8, 9});
    // A missing name counts as different from any text, so row 7 is in the answer.
    check("accounts", "name != %@", {QStringLiteral("Rent")}, {2, 3, 4, 5, 6, 7, 8, 9});
    // An ordering against a missing name is false, so its negation takes row 7 in. Lower-case
    // 'rent' and 'back\slash' sort after 'S' and are in as well.
    check("accounts", "NOT (name < 'S')", {}, {2, 5, 7, 8, 9});
    check("accounts", "name == %@", {QStringLiteral("O'Brien & Sons")}, {3});
    check("accounts", "name == %@", {QStringLiteral("100% Wool")}, {4});
    check("accounts", "name == \"100% Wool\"", {}, {4});
    // In a like pattern the percent sign is an ordinary character and the star is the wildcard.
    // The next check uses a percent sign alone and finds nothing.
    check("accounts", "name like %@", {QStringLiteral("100%*")}, {4});
    check("accounts", "name like %@", {QStringLiteral("%")}, {});
    check("accounts", "name like[c] %@", {QStringLiteral("RENT")}, {1, 2});
    // The pattern itself is Star\*Corp, whose escaped star matches a star. Unescaped in the next
    // check, the star also lets in 'Stark'.
    check("accounts", "name like %@", {QStringLiteral("Star\\*Corp")}, {5});
    check("accounts", "name like %@", {QStringLiteral("Star*")}, {5, 8});
    check("accounts", "name like 'R?nt'", {}, {1});
    // After the C++ escapes the pattern holds two backslashes, which stand for one in the name.
    check("accounts", "name like %@", {QStringLiteral("back\\\\slash")}, {9});
    check("accounts", "name ==[c] 'rent'", {}, {1, 2});
    check("accounts", "name ==[cd] 'cafe creme'", {}, {6});
    check("accounts", "name like[cd] %@", {QStringLiteral("CAFE*")}, {6});
    check("accounts", "name like %@", {QStringLiteral("Café*")}, {6});
    check("accounts", "name CONTAINS[cd] 'CREM'", {}, {6});
    check("accounts", "name CONTAINS '&'", {}, {3});
    check("accounts", "name BEGINSWITH 'Sta'", {}, {5, 8});
    check("accounts", "name BEGINSWITH[c] 'sta'", {}, {5, 8});
    check("accounts", "name ENDSWITH 'ent'", {}, {1, 2});
    // MATCHES covers the whole name: 'Stark' contains a fitting 'St' but is not matched, and
    // 'rent' fails on its first letter.
    check("accounts", "name MATCHES '[A-Z].*t'", {}, {1});
    check("accounts", "name IN %@", {QStringList{"Stark", "rent", "nobody"}}, {2, 8});
    check("accounts", "name IN[c] %@", {QStringList{"RENT"}}, {1, 2});
    check("accounts", "name >= 'S' AND name < 'T'", {}, {5, 8});
}

TEST_F(PredicateAgreement, DecimalsAndDates) {
    // Decimals compare by value and not by digits, so 2.5 finds the row written as 2.50.
    check("accounts", "endingBal == %@", {dec("2.5")}, {6});
    check("accounts", "endingBal == 0", {}, {3});
    // NaN and a missing balance both differ from zero, so rows 4 and 5 are in the answer.
    check("accounts", "endingBal != %@", {dec("0")}, {1, 2, 4, 5, 6, 7, 8, 9});
    check("accounts", "endingBal > 0", {}, {1, 6, 7, 8, 9});
    // NaN orders below the numbers, so row 4 is included here and left out of "endingBal > 0" and
    // of the range from 0 to 100. A missing balance satisfies no ordering, so row 5 is absent.
    check("accounts", "endingBal < %@", {dec("0.0000015")}, {2, 3, 4, 8});
    // NaN equals NaN here, unlike in floating-point arithmetic.
    check("accounts", "endingBal == %@", {QVariant::fromValue(Decimal::nan())}, {4});
    check("accounts", "endingBal == nil", {}, {5});
    check("accounts", "endingBal BETWEEN {0, 100}", {}, {1, 3, 6, 8});
    check("accounts", "endingBal IN %@", {QVariant(QVariantList{dec("1000"), dec("100")})}, {1, 7});
    // The double has no exact binary form for this value, yet it must still reach the stored
    // 99999999.99 and not land just above it.
    check("accounts", "endingBal >= %f", {99999999.99}, {9});
    // Rows 3, 8 and 9 open at noon on days 3, 4 and 5. Row 6 opens at noon on day 15, after the
    // open upper bound at midnight.
    check("accounts", "openDate >= %@ && openDate < %@", {jan(3), jan(15)}, {3, 8, 9});
    check("accounts", "openDate == %@", {dates::distantPast()}, {4});
    check("accounts", "openDate == nil", {}, {5});
    check("accounts", "openDate > %@", {dates::distantPast()}, {1, 2, 3, 6, 7, 8, 9});
}

TEST_F(PredicateAgreement, KeyPathsObjectsAndCounts) {
    check("accounts", "parentMO == %@", {QVariant::fromValue(objs[1])}, {2, 3});
    check("accounts", "parentMO == nil", {}, {1, 4, 5, 7, 8, 9});
    // Accounts without a parent count as different from parent 1, and so does row 6, whose parent
    // is 3.
    check("accounts", "parentMO != %@", {QVariant::fromValue(objs[1])}, {1, 4, 5, 6, 7, 8, 9});
    check("accounts", "parentMO.name == 'Rent'", {}, {2, 3});
    // Follows two steps up: 6 to 3 to 1. Rows 2 and 3 stop at 1, which has no parent, so they do
    // not match.
    check("accounts", "parentMO.parentMO.recNum == 1", {}, {6});
    check("accounts", "parentMO.objectID == %@", {QVariant::fromValue(objs[3])}, {6});
    check("accounts", "self == %@", {QVariant::fromValue(objs[9])}, {9});
    check("accounts", "self != %@ AND recNum < 4", {QVariant::fromValue(objs[1])}, {2, 3});
    check("accounts", "self IN %@",
          {QVariant(QVariantList{QVariant::fromValue(objs[1]), QVariant::fromValue(objs[9])})}, {1, 9});
    check("accounts", "children.@count > 0", {}, {1, 3});
    // Accounts 2, 4, 5, 7 and 8 have no children either, but each has a line; 9 has neither.
    check("accounts", "children.@count == 0 AND targets.@count == 0", {}, {9});
    check("targs", "accntMO.type == %d", {2}, {103, 104});
    check("targs", "accntMO.hidden == YES OR accntMO == nil", {}, {102, 105, 109});
    check("targs", "accntMO.parentMO.name ==[c] 'RENT'", {}, {102, 103});
    check("targs", "NOT (accntMO.type == 2)", {}, {101, 102, 105, 106, 107, 108, 109});
    // An object of another entity never equals an account.
    check("accounts", "self == %@", {QVariant::fromValue(ObjectId{7, 1})}, {});
}

TEST_F(PredicateAgreement, TemplatesAndErrors) {
    Predicate t = Predicate::format(QStringLiteral("type == $TYPE && recNum IN $NUMS"));
    // Substituting gives a new predicate and leaves `t` as a template, which the failing count
    // below relies on. Type 2 is rows 3 and 4, both in the list, hence 2.
    Predicate s = t.substituted({{"TYPE", 2}, {"NUMS", QVariantList{3, 4, 5}}});
    Context c(store);
    EXPECT_EQ(c.count(FetchRequest(QStringLiteral("accounts"), s)), 2);
    Error e;
    // A count of -1 marks failure, which keeps it apart from a count of no rows.
    EXPECT_EQ(c.count(FetchRequest(QStringLiteral("accounts"), t), &e), -1); // unsubstituted
    const char* bad[] = {"recNum ==",
                         "recNum == 1 AND",
                         "(recNum == 1",
                         "recNum ~ 1",
                         "'a' == 'b'",
                         "name == %@ %@",
                         "ANY children.name == 'x'",
                         "children.name == 'x'",
                         "recNum LIKE 'x'",
                         "parentMO < %@"};
    for (const char* b : bad) {
        Predicate p = Predicate::format(QString::fromLatin1(b), {QStringLiteral("x")});
        Error err;
        // A predicate may be refused while parsing or while binding to the entity, and either will
        // do. The order matters: binding is tried on a valid predicate alone.
        bool failed = !p.isValid() || !BoundPredicate::bind(p, *model, *model->entity(u"accounts"), &err);
        EXPECT_TRUE(failed) << b;
    }
    // Text that nests or chains without end is refused, never run out of stack; a fair depth still parses.
    const QString deep[] = {QString(100000, u'('), "recNum IN " + QString(100000, u'{'),
                            QStringLiteral("NOT ").repeated(50000) + "recNum == 1",
                            QStringLiteral("recNum == 1 AND ").repeated(20000) + "recNum == 1"};
    for (const QString& d : deep)
        EXPECT_FALSE(Predicate::format(d).isValid()) << d.left(20).toStdString();
    const QString fair = QString(50, u'(') + "recNum == 1" + QString(50, u')');
    EXPECT_TRUE(Predicate::format(fair).isValid());
}

// Accounts are numbered 1 to 7 in the order of `names`, so the expected lists can be read as
// positions in that array.
TEST_F(StoreTest, SortsAgreeBetweenStoreAndMemory) {
    Context c(store);
    const char* names[] = {"b", "B", "a10", "a9", "Ä", nullptr, "c"};
    int i = 0;
    for (const char* n : names) {
        auto a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", ++i);
        a->setValue(u"name", n ? QVariant(QString::fromUtf8(n)) : QVariant());
        // Even numbers get 9.5 and odd ones 10. Sorted as text, "10" would come first; as
        // decimals, 9.5 does.
        a->setValue(u"endingBal", dec(i % 2 ? "10" : "9.5"));
    }
    ASSERT_TRUE(c.save());
    auto order = [&](Context& ctx, const QList<SortDescriptor>& sort) {
        FetchRequest r(QStringLiteral("accounts"));
        r.sort = sort;
        QList<int> out;
        for (const auto& o : ctx.fetch(r))
            out << o->value(u"recNum").toInt();
        return out;
    };
    // A registered comparison: by length, then as text.
    registerCollation(QStringLiteral("byLength"), [](const QString& a, const QString& b) {
        // Must give a consistent order for any two texts, so equal lengths fall back to comparing
        // the text.
        return a.size() != b.size() ? int(a.size() - b.size()) : QString::compare(a, b);
    });
    const QList<QList<SortDescriptor>> sorts = {
        {{QStringLiteral("name"), true, QStringLiteral("byLength")}},
        {{QStringLiteral("name"), true, {}}},
        {{QStringLiteral("name"), false, QStringLiteral("caseInsensitive")}},
        {{QStringLiteral("name"), true, QStringLiteral("localizedStandard")}},
        {{QStringLiteral("endingBal"), true, {}}, {QStringLiteral("name"), false, {}}},
    };
    for (const auto& s : sorts) {
        Context fromStore(store);
        QList<int> sqlOrder = order(fromStore, s);
        // Dirty every object so the same fetch sorts in memory.
        Context inMemory(store);
        // The value written is not one of the sort keys, so the objects become pending without
        // changing the order they should come in.
        for (const auto& o : inMemory.fetch(FetchRequest(QStringLiteral("accounts"))))
            o->setValue(u"hidden", true);
        EXPECT_EQ(sqlOrder, order(inMemory, s))
            << s.first().keyPath.toStdString() << s.first().comparison.toStdString();
    }
    Context x(store);
    // Equal balances keep the order of insertion: 2, 4, 6 at 9.5, then 1, 3, 5, 7 at 10.
    EXPECT_EQ(order(x, {{QStringLiteral("endingBal"), true, {}}}), QList<int>({2, 4, 6, 1, 3, 5, 7}));
    // The missing name comes first, then the single letters by code point (B, b, c, Ä), then a9
    // and the longer a10.
    EXPECT_EQ(order(x, {{QStringLiteral("name"), true, QStringLiteral("byLength")}}),
              QList<int>({6, 2, 1, 7, 5, 4, 3}));
}
