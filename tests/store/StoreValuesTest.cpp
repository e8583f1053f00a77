/*
 * Checks the store's value types and the way they reach SQLite: decimals, dates, blobs, the record
 * number map and the binding of attributes to statements. The simpler tests compare with
 * written-out results. The larger ones do the same work twice, once through the code under test
 * and once through a plain reference such as std::map or a copying bind, and compare the two. No
 * state is shared between tests, and those that need a database open one in memory.
 */
#include "store/StoreValues.h"

#include "store/Store.h"
#include "store/StoreSql.h"

#include <QTimeZone>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

using store::Decimal;

// One table drives four paths that must agree: fromString, toString, toChars and decimalFromText.
// The ok flag matters because a failed read also gives NaN: "NaN" is read with ok true, "abc" with
// ok false, and both print as NaN.
TEST(StoreDecimal, ReadsAndWritesExactText) {
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // The scale is part of the result, so "12.50" keeps its last zero and "-0.00" loses its sign
    // but not its two places. An exponent moves the point: "1.5E-3" is 15 with 1 + 3 = 4 places,
    // 0.0015. Zeros past the eighteenth place may be dropped, but a nonzero digit there makes the
    // text fail instead of being rounded.
    const Case cases[] = {
        {"0", true, "0"},
        {"12.50", true, "12.50"},
        {"-0.05", true, "-0.05"},
        {"+7", true, "7"},
        {"1e2", true, "100"},
        {"1.5E-3", true, "0.0015"},
        {"NaN", true, "NaN"},
        {"nan", true, "NaN"},
        {" 3.25 ", true, "3.25"},
        {"", false, "NaN"},
        {"abc", false, "NaN"},
        {"1.2.3", false, "NaN"},
        {"12$", false, "NaN"},
        {"1e", false, "NaN"},
        {"-", false, "NaN"},
        {"999999999999999999", true, "999999999999999999"}, // 18 digits fit
        {"9999999999999999999", false, "NaN"},              // 19 do not
        {"0.1000000000000000000000", true, "0.100000000000000000"},
        {"-0.00", true, "0.00"},
        {".25", true, "0.25"},
        {"-.5", true, "-0.5"},
        {"+7.", true, "7"},
        {"-1234567.89", true, "-1234567.89"},
        {"000000000000000000012.5", true, "12.5"}, // leading zeros do not count
        {"0.000000000000000001", true, "0.000000000000000001"},
        {"0.5000000000000000000", true, "0.500000000000000000"}, // fraction zeros past 18 dropped
        {"1.0000000000000000001", false, "NaN"},
        {"123456789012345678.5", false, "NaN"},
        {"1..5", false, "NaN"},
        {"12 5", false, "NaN"},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a fromString that never sets it fails
        // the check below.
        bool ok = !c.ok;
        Decimal d = Decimal::fromString(QString::fromLatin1(c.in), &ok);
        EXPECT_EQ(ok, c.ok) << c.in;
        EXPECT_EQ(d.toString().toStdString(), c.out) << c.in;
        char buf[48];
        // The string is built from the length toChars returns, so the check does not depend on a
        // terminator in buf.
        EXPECT_EQ(std::string(buf, size_t(d.toChars(buf))), c.out) << c.in; // the stored text
        // Read from a stored column's bytes, as fromString reads it.
        const Decimal stored =
            store::sql::decimalFromText(reinterpret_cast<const unsigned char*>(c.in), int(std::strlen(c.in)));
        EXPECT_EQ(stored.toString().toStdString(), c.out) << c.in;
    }
    char buf[48];
    // The smallest qint64 has no positive counterpart in that type, so a writer that simply
    // negates it would overflow. With 18 places the text is -9.223372036854775808, which has 19
    // digits, one more than fromString takes.
    const Decimal low(std::numeric_limits<qint64>::min(), 18);
    EXPECT_EQ(QByteArray(buf, low.toChars(buf)), low.toString().toLatin1());
}

// Two kinds of sameness are kept apart: the operators compare values, so 1.5 equals 1.50, while
// sameForm also wants the same scale.
TEST(StoreDecimal, ComparesByValueAndKeepsEmptyApartFromZero) {
    EXPECT_EQ(Decimal::fromString(u"1.5"), Decimal::fromString(u"1.50"));
    EXPECT_LT(Decimal::fromString(u"-2"), Decimal::fromString(u"-1.99"));
    // Both are a single 1 after the zeros, at the 18th and the 17th place, so their order comes
    // from the scale and not from the digits.
    EXPECT_LT(Decimal::fromString(u"0.000000000000000001"), Decimal::fromString(u"0.00000000000000001"));
    EXPECT_NE(Decimal::nan(), Decimal::fromInt(0));
    EXPECT_EQ(Decimal::nan(), Decimal::nan());
    // NaN sorts below numbers, even large negative ones, and equals itself, which gives it a fixed
    // place in sorted lists.
    EXPECT_LT(Decimal::nan(), Decimal::fromString(u"-999999"));
    // Values that compare equal must hash alike, or a QHash would hold 2.10 and 2.1 as two keys.
    EXPECT_EQ(qHash(Decimal::fromString(u"2.10")), qHash(Decimal::fromString(u"2.1")));
    EXPECT_EQ(Decimal::fromString(u"0.1").plus(Decimal::fromString(u"0.2")).toString(),
              QStringLiteral("0.3"));
    // A sum past the range turns into NaN instead of wrapping round to a negative amount.
    EXPECT_TRUE(Decimal(std::numeric_limits<qint64>::max(), 0).plus(Decimal::fromInt(1)).isNaN());
    // The double nearest 0.1 is slightly more than 0.1; the conversion must give the short text
    // and not those extra digits.
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), QStringLiteral("0.1"));
    // The same form is the same text as well.
    EXPECT_FALSE(Decimal::sameForm(Decimal::fromString(u"1.5"), Decimal::fromString(u"1.50")));
    EXPECT_TRUE(Decimal::sameForm(Decimal::fromString(u"1.50"), Decimal(150, 2)));
    // "x" cannot be read and so gives the same NaN as nan() does.
    EXPECT_TRUE(Decimal::sameForm(Decimal::nan(), Decimal::fromString(u"x")));
    EXPECT_FALSE(Decimal::sameForm(Decimal::nan(), Decimal::fromInt(0)));
    EXPECT_FALSE(Decimal::sameForm(Decimal::fromString(u"-0.05"), Decimal::fromString(u"0.05")));
}

// The sign is dropped and halves round away from zero, so 0.005 and -0.005 both show 0.01, while
// 999999.994 rounds down and stays below a million. NaN shows as an empty text, not as 0.00.
TEST(StoreDecimal, FormatsUnsignedAmountsInCents) {
    struct Case {
        const char* amount;
        const char* shown;
    } amounts[] = {{"-1234.5", "1,234.50"},      {"0.005", "0.01"}, {"-0.005", "0.01"}, {"12", "12.00"},
                   {"999999.994", "999,999.99"}, {"NaN", ""}};
    for (const Case& c : amounts)
        EXPECT_EQ(store::FormatUnsignedAmount(Decimal::fromString(QString::fromLatin1(c.amount))),
                  QString::fromLatin1(c.shown))
            << c.amount;
}

TEST(StoreDates, RoundTripInUtcWithAnExactDistantPast) {
    using namespace store::dates;
    // Exact comparison of doubles is meant here: the epoch and the distant past must convert
    // without any rounding.
    EXPECT_EQ(toStoreSeconds(epoch()), 0.0);
    EXPECT_EQ(toStoreSeconds(distantPast()), kDistantPastSeconds);
    EXPECT_TRUE(isDistantPast(fromStoreSeconds(kDistantPastSeconds)));
    // A local time converts to the same instant.
    QDateTime local(QDate(2012, 3, 4), QTime(1, 2, 3, 456), QTimeZone("Pacific/Kiritimati"));
    // Kiritimati is 14 hours ahead of UTC, so 01:02:03.456 on March 4 comes back as 11:02:03.456
    // on March 3. QDateTime's == compares instants, whatever the zone, hence the separate checks
    // of the time spec and the date.
    QDateTime back = fromStoreSeconds(toStoreSeconds(local));
    EXPECT_EQ(back, local);
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.date(), QDate(2012, 3, 3));
}

// Two blobs with the same bytes and order still differ, so contents have to be compared through
// data(). The encoded form carries the byte order along with the bytes, and an order tag that
// decode does not know reads as 0.
TEST(StoreBlob, EqualOnlyToItselfAndKeepsItsByteOrder) {
    store::Blob a(QByteArray("abc"), 2), b(QByteArray("abc"), 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, a);
    store::Blob c = store::Blob::decode(a.encoded());
    EXPECT_EQ(c.data(), QByteArray("abc"));
    EXPECT_EQ(c.byteOrder(), 2);
    EXPECT_EQ(store::Blob::decode(QByteArray("\x07xy", 3)).byteOrder(), 0); // unknown order tag
}

// Record numbers map both ways; a number that moves or goes takes its reverse entry with it, so a related
// record never answers a number that now belongs to another.
TEST(StoreRecNumMappings, TheReverseMapFollowsMovesAndRemovals) {
    // A missing record answers 0 from recNumOf, so 0 stands for "no number" in the checks below.
    store::RecNumMappings map;
    const store::ObjectId a{3, 10}, b{3, 11};
    map.set(QStringLiteral("masters"), 7, a);
    EXPECT_EQ(map.recNumOf(a), 7u);
    EXPECT_EQ(map.get(QStringLiteral("masters"), 7), a);
    map.set(QStringLiteral("masters"), 7, b);
    EXPECT_EQ(map.recNumOf(b), 7u);
    EXPECT_EQ(map.recNumOf(a), 0u) << "the number moved to another record";
    // Now 7 and 8 both lead to b, whose reverse entry says 8. Removing 7 may clear that entry only
    // if it still says 7, which it does not.
    map.set(QStringLiteral("masters"), 8, b);
    map.remove(QStringLiteral("masters"), 7);
    EXPECT_EQ(map.recNumOf(b), 8u) << "removing an old number keeps the record's current one";
    map.remove(QStringLiteral("masters"), 8);
    EXPECT_EQ(map.recNumOf(b), 0u);
    map.set(QStringLiteral("masters"), 9, a);
    map.clear();
    EXPECT_EQ(map.recNumOf(a), 0u);
    // A record that moved on keeps its current number when its old number goes to another record.
    map.set(QStringLiteral("masters"), 7, a);
    map.set(QStringLiteral("masters"), 8, a);
    // Number 7 still led to a here, although a had moved on to 8. Giving 7 to b must leave the
    // reverse entry of a alone, as it no longer says 7.
    map.set(QStringLiteral("masters"), 7, b);
    EXPECT_EQ(map.recNumOf(a), 8u);
    EXPECT_EQ(map.recNumOf(b), 7u);
    map.set(QStringLiteral("masters"), 8, a); // known both ways: nothing changes
    EXPECT_EQ(map.get(QStringLiteral("masters"), 8), a);
    EXPECT_EQ(map.recNumOf(a), 8u);
}

// Numbers and keys far apart, ids without a stored key and numbers the map reaches later all answer as
// the numbers nearby do.
TEST(StoreRecNumMappings, FarNumbersAndKeysMapBothWays) {
    store::RecNumMappings map;
    const QString targs = QStringLiteral("targs");
    // The numbers go past the signed 32-bit range and one key past 32 bits altogether, so a
    // narrower type on the way would show as a wrong answer.
    const struct {
        quint32 recNum;
        store::ObjectId id;
    } cases[] = {
        {4000000000u, {7, 9000000000LL}}, // far beyond every other number and key
        {3, {7, 3}},
        {200000, {7, 5}},
        {5, {7, -4}},     // not saved yet
        {6, {70000, 6}},  // an entity number beyond the usual ones
        {70000, {7, 70}}, // a number first far past the others, reached later
    };
    // These go in first, so that the loop below has to grow the map around entries that already
    // exist. It skips 70000, whose entry must survive while its neighbours on both sides are
    // filled in.
    for (const auto& c : cases)
        map.set(targs, c.recNum, c.id);
    // Near numbers follow until the map reaches the one first far past them.
    for (quint32 n = 1000; n < 140000; ++n)
        if (n != 70000)
            map.set(targs, n, {7, qint64(n) + 100000});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recNum);
        EXPECT_EQ(map.get(targs, c.recNum), c.id);
        EXPECT_EQ(map.recNumOf(c.id), c.recNum);
    }
    // The loop gave number n the key n + 100000, so number 100000 leads to key 200000.
    EXPECT_EQ(map.get(targs, 100000), (store::ObjectId{7, 200000}));
    EXPECT_EQ(map.recNumOf({7, 200000}), 100000u);
    // The far number moves to a near key: the far key loses its number.
    map.set(targs, 4000000000u, {7, 4});
    EXPECT_EQ(map.recNumOf({7, 9000000000LL}), 0u);
    EXPECT_EQ(map.recNumOf({7, 4}), 4000000000u);
    // Removal goes by number, so 4000000000 now takes away the entry of key 4, its new owner. That
    // is why key 4 is checked once more after the loop.
    for (const auto& c : cases)
        map.remove(targs, c.recNum);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recNum);
        EXPECT_TRUE(map.get(targs, c.recNum).isNull());
        EXPECT_EQ(map.recNumOf(c.id), 0u);
    }
    EXPECT_EQ(map.recNumOf({7, 4}), 0u);
    // The numbers set by the long loop are still there, so the entity is not empty after these
    // removals.
    EXPECT_TRUE(map.hasEntity(targs));
    EXPECT_FALSE(map.hasEntity(QStringLiteral("masters")));
    EXPECT_FALSE(map.any(targs).isNull());
}

// Random sets and removals, numbers and keys near together and far apart, against a plain model of the
// map: both ways answer as the model does.
TEST(StoreRecNumMappings, RandomChangesAnswerAsAPlainModel) {
    // A fixed seed makes the same changes on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 10; ++round) {
        store::RecNumMappings map;
        // The two maps are not mirrors of each other. Several numbers may lead to one id, while
        // back holds just the number set last: after 7 and then 8 are set to a, numbers has both
        // and back says 8.
        std::map<quint32, store::ObjectId> numbers;
        std::map<std::pair<int, qint64>, quint32> back;
        const auto numberOf = [&](const store::ObjectId& id) {
            const auto it = back.find({id.entity, id.pk});
            return it == back.end() ? 0u : it->second;
        };
        for (int i = 0; i < 20000; ++i) {
            // About a third of the numbers come from the whole 32-bit range. The rest fall in a
            // window of 5000 that starts at 0, 100000 or 200000 depending on the round, so that
            // they often meet again.
            const quint32 n =
                random() % 3 == 0 ? quint32(random()) : quint32(100000 * (round % 3) + random() % 5000);
            // A quarter of the keys are multiples of 1000 spread far apart. The others lie from 0
            // to 5999, and about one in fifty of these is moved down by 7000, which makes it
            // negative like the key of an unsaved record.
            const store::ObjectId id{int(1 + random() % 3),
                                     random() % 4 == 0
                                         ? qint64(random()) * 1000
                                         : qint64(random() % 6000) - (random() % 50 == 0 ? 7000 : 0)};
            if (random() % 10 < 7) {
                map.set(QStringLiteral("targs"), n, id);
                // The pair is already known both ways. The count is needed because numberOf
                // answers 0 for an unknown id, which would look like a match when n is 0.
                if (back.count({id.entity, id.pk}) && numberOf(id) == n)
                    continue;
                // The number moves from another id. That id loses its reverse entry only if n was
                // its current number.
                if (const auto old = numbers.find(n); old != numbers.end() && old->second != id) {
                    if (numberOf(old->second) == n)
                        back.erase({old->second.entity, old->second.pk});
                    old->second = id;
                } else {
                    numbers[n] = id;
                }
                // The number set last becomes the current one, even if the id held it before:
                // after 7, 8 and 7 again, the answer is 7.
                back[{id.entity, id.pk}] = n;
            } else {
                map.remove(QStringLiteral("targs"), n);
                if (const auto it = numbers.find(n); it != numbers.end()) {
                    // An id does not fall back to an older number: with 7 and 8 both set to a,
                    // removing 8 leaves a without a reverse entry although 7 still leads to it.
                    if (numberOf(it->second) == n)
                        back.erase({it->second.entity, it->second.pk});
                    numbers.erase(it);
                }
            }
        }
        for (const auto& [n, id] : numbers)
            ASSERT_EQ(map.get(QStringLiteral("targs"), n), id) << round << " " << n;
        for (const auto& [key, n] : back)
            ASSERT_EQ(map.recNumOf(store::ObjectId{key.first, key.second}), n) << round;
        // Numbers never set or since removed must answer null. A step of 7 up to 400000 samples
        // all three windows and the gaps between them without trying every number.
        for (quint32 n = 0; n < 400000; n += 7) {
            if (!numbers.count(n)) {
                ASSERT_TRUE(map.get(QStringLiteral("targs"), n).isNull()) << round << " " << n;
            }
        }
    }
}

// A text attribute is stored with the bytes its UTF-16 form gives, whichever way it is bound.
TEST(StoreSqlBinding, TextsAreStoredAsTheirUtf16FormGives) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (K INTEGER, V TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lengths are in UTF-16 units and differ from the stored bytes: 255 letters and a euro
    // sign are 256 units but 255 + 3 = 258 bytes in UTF-8. The lone surrogate has no proper UTF-8
    // form, so it is compared with what SQLite itself makes of it.
    const QString cases[] = {QString(),
                             QStringLiteral(""),
                             QStringLiteral("Check 1001"),
                             QString(QChar(0)) + QStringLiteral("a\tb\x7f"),
                             QString(256, QLatin1Char('x')),
                             QString(257, QLatin1Char('y')),
                             QStringLiteral("Caf\u00e9"),
                             QString(255, QLatin1Char('z')) + QChar(0x20ac),
                             QString(QChar(0xd800)) + QStringLiteral("lone")};
    auto stored = [db](int key) {
        sqlite3_stmt* q = nullptr;
        // typeof tells NULL from an empty text, which have the same empty hex, and hex shows bytes
        // after an embedded zero that a C string would hide.
        sqlite3_prepare_v2(db, "SELECT typeof(V), hex(V) FROM T WHERE K = ?", -1, &q, nullptr);
        sqlite3_bind_int(q, 1, key);
        QByteArray out;
        if (sqlite3_step(q) == SQLITE_ROW)
            out = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + ' ' +
                  reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        sqlite3_finalize(q);
        return out;
    };
    int key = 0;
    for (const QString& text : cases) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?)", -1, &s, nullptr), SQLITE_OK);
        // The positive key holds the row bound by bindAttribute, the negative key the same text
        // bound as UTF-16.
        sqlite3_bind_int(s, 1, ++key);
        store::sql::bindAttribute(s, 2, store::AttrType::String, QVariant(text));
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, -key);
        // A null QString is given as a pointer to an empty text with length 0, so the reference
        // row holds an empty text and not NULL; bindAttribute must store the same.
        sqlite3_bind_text16(s, 2, text.isNull() ? static_cast<const void*>(u"") : text.utf16(),
                            int(text.size() * 2), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        EXPECT_EQ(stored(key), stored(-key)) << "case " << key;
        // An empty answer means that no row was found. Without this check two missing rows would
        // pass as equal.
        EXPECT_FALSE(stored(key).isEmpty());
    }
    sqlite3_close(db);
}

// Values bound from a row's bytes are stored as the values SQLite copies itself, and but for texts (see
// above) as their stored form binds: each case alone, then all in rows whose texts outgrow the room, so
// that some fall back to the copy, and a second row through the same statement and bytes, which must not
// change the first.
TEST(StoreSqlBinding, ARowsBytesStoreWhatCopiedBindingsStore) {
    using store::AttrType;
    struct Case {
        AttrType type;
        QVariant value;
    };
    auto dec = [](const char* text) {
        return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
    };
    // Besides plain values the list has nulls, values whose type differs from the attribute's,
    // such as 1.5 for an Int32, and views of 3 characters into longer buffers, where reading on to
    // a terminator would store too much.
    std::vector<Case> cases = {
        {AttrType::String, QVariant()},
        {AttrType::String, QVariant(QString())},
        {AttrType::String, QStringLiteral("")},
        {AttrType::String, QStringLiteral("Check 1001")},
        {AttrType::String, QString(QChar(0)) + QStringLiteral("a\tb\x7f")},
        {AttrType::String, QString(300, QLatin1Char('x'))},
        {AttrType::String, QStringLiteral("Caf\u00e9")},
        {AttrType::String, QString(300, QLatin1Char('z')) + QChar(0x20ac)},
        {AttrType::String, QString(QChar(0xd800)) + QStringLiteral("lone")},
        {AttrType::String, QString(9000, QLatin1Char('l'))}, // past the whole room
        {AttrType::String, QString(5000, QChar(0xe9))},
        {AttrType::Decimal, QVariant()},
        {AttrType::Decimal, dec("0")},
        {AttrType::Decimal, dec("0.00")},
        {AttrType::Decimal, dec("-12.50")},
        {AttrType::Decimal, dec("-0.05")},
        {AttrType::Decimal, dec("999999999999999999")},
        {AttrType::Decimal, QVariant::fromValue(Decimal::nan())},
        {AttrType::Decimal, QVariant(QStringLiteral("12.5"))}, // no Decimal: its stored form
        {AttrType::String, QString::fromRawData(reinterpret_cast<const QChar*>(u"abcdef"), 3)},
        {AttrType::String, QString::fromRawData(reinterpret_cast<const QChar*>(u"\u00e9t\u00e9s"), 3)},
        {AttrType::Int32, 7},
        {AttrType::Int16, QVariant(qlonglong(-3))},
        {AttrType::Int64, QVariant(qlonglong(1) << 60)},
        {AttrType::Int32, 1.5},
        {AttrType::Int32, QVariant()},
        {AttrType::Bool, true},
        {AttrType::Bool, false},
        {AttrType::Bool, 2},
        {AttrType::Double, 1.5},
        {AttrType::Date, QDateTime(QDate(2024, 2, 29), QTime(13, 5), QTimeZone::utc())},
    };
    // Together these twelve take 12066 bytes, more than the larger room of 8192 used below, though
    // a single one would fit.
    for (int k = 0; k < 12; ++k)
        cases.push_back({AttrType::String, QString(1000 + k, QLatin1Char('a' + k))});
    // Greek letters take two bytes each in UTF-8, so 700 of them store 1400 bytes.
    for (int k = 0; k < 4; ++k)
        cases.push_back({AttrType::String, QString(700, QChar(0x3b1 + k))});

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const int n = int(cases.size());
    // The columns have no declared type, so SQLite applies no conversion and typeof shows the type
    // that was really bound.
    QByteArray columns = "K", marks = "?";
    for (int c = 0; c < n; ++c) {
        columns += ", C" + QByteArray::number(c);
        marks += ", ?";
    }
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (" + columns + ")", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* one = nullptr;
    sqlite3_stmt* all = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO T (K, C0) VALUES (?, ?)", -1, &one, nullptr), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO T (" + columns + ") VALUES (" + marks + ")", -1, &all, nullptr),
        SQLITE_OK);
    auto stored = [db](int key, int column) {
        sqlite3_stmt* q = nullptr;
        const QByteArray c = "C" + QByteArray::number(column);
        sqlite3_prepare_v2(db, "SELECT typeof(" + c + ") || ' ' || hex(" + c + ") FROM T WHERE K = ?", -1, &q,
                           nullptr);
        sqlite3_bind_int(q, 1, key);
        QByteArray out;
        if (sqlite3_step(q) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        return out;
    };
    // The bytes must last until the step, which is when SQLite reads the bound values. Parameter 1
    // is the key, so case c goes to parameter c + 2. Without bytes, the values are bound by copy.
    auto insert = [](sqlite3_stmt* s, int key, const Case* from, int count, store::sql::RowBytes* bytes) {
        if (bytes)
            bytes->startRow();
        sqlite3_bind_int(s, 1, key);
        for (int c = 0; c < count; ++c)
            store::sql::bindAttribute(s, c + 2, from[c].type, from[c].value, bytes);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    };

    store::sql::RowBytes bytes;
    // Case c is stored under key c + 1 from the row's bytes and under -(c + 1) by copy. Unless it
    // is a text, it is stored a third time under 5000 + c by way of toStorage.
    for (int c = 0; c < n; ++c) {
        const Case& at = cases[size_t(c)];
        insert(one, c + 1, &at, 1, &bytes);
        insert(one, -(c + 1), &at, 1, nullptr);
        EXPECT_EQ(stored(c + 1, 0), stored(-(c + 1), 0)) << "case " << c;
        EXPECT_FALSE(stored(c + 1, 0).isEmpty());
        if (at.type == AttrType::String)
            continue;
        sqlite3_bind_int(one, 1, 5000 + c);
        store::sql::bind(one, 2, store::sql::toStorage(at.type, at.value));
        EXPECT_EQ(sqlite3_step(one), SQLITE_DONE);
        sqlite3_reset(one);
        EXPECT_EQ(stored(c + 1, 0), stored(5000 + c, 0)) << "case " << c;
    }
    // The whole row and the same in turn; the room even smaller than a decimal's.
    std::vector<Case> reversed(cases.rbegin(), cases.rend());
    // Keys from 1001 on stay clear of those used above; a key used twice would let stored read the
    // wrong row.
    int key = 1000;
    for (qsizetype room : {qsizetype(8192), qsizetype(40)}) {
        store::sql::RowBytes rows(room);
        const int first = ++key, second = ++key;
        // Both rows are written before either is read back, so a first row that still depended on
        // the shared bytes would show the second one's values.
        insert(all, first, cases.data(), n, &rows);
        insert(all, second, reversed.data(), n, &rows);
        // The copied rows come last, which binds all parameters anew before the bytes in rows go
        // at the end of the round.
        insert(all, -first, cases.data(), n, nullptr);
        insert(all, -second, reversed.data(), n, nullptr);
        for (int c = 0; c < n; ++c) {
            EXPECT_EQ(stored(first, c), stored(-first, c)) << "room " << room << " column " << c;
            EXPECT_EQ(stored(second, c), stored(-second, c)) << "room " << room << " column " << c;
        }
    }
    sqlite3_finalize(one);
    sqlite3_finalize(all);
    sqlite3_close(db);
}
