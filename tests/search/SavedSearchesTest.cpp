// Saved and recent searches without the window: the recent list's rules (five kept, a rerun in place, a
// rule's text telling entries apart), the archive of an entry and what its reader refuses, and the store
// of a company file: per user, the user's row made with the first save, no orphaned rows after closes and
// deletes, a failed save that changes nothing, and stored rules and entries that do not read.

#include "SearchFixture.h"

#include "search/SavedSearches.h"

#include <QCborMap>
#include <QCborValue>

#include <sqlite3.h>

namespace {

using namespace search;
using searchtest::dec;

// One rule whose text() reads "amount > 100" for the figure "100". The tests tell rules apart by
// that text.
RulePredicate amountAbove(const char* figure) {
    return RulePredicate(
        {SearchRule{QStringLiteral("amount"), RuleOp::Greater, QVariant::fromValue(dec(figure))}});
}

// Fixed UTC times, so that dates compare exactly after a trip through an archive or the store. The
// minute must lie between 0 and 59, or the time is invalid.
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 12, 28), QTime(12, minute), QTimeZone::utc());
}

// Puts an entry into one string, with its rule in brackets, and keeps the list's order, so one
// comparison checks texts, rules and positions together.
QStringList texts(const QList<RecentSearch>& list) {
    QStringList out;
    for (const RecentSearch& r : list)
        out << r.text + (r.rule ? QStringLiteral(" [") + r.rule->text() + u']' : QString());
    return out;
}

TEST(RecentSearches, FiveKeptNewestFirstAndRerunsInPlace) {
    QList<RecentSearch> list;
    // Six entries for five places: s6 goes in at the front and s1, the oldest, drops off the end.
    for (int i = 1; i <= 6; ++i)
        RecordRecentSearch(list, QStringLiteral("s%1").arg(i), std::nullopt, at(i));
    EXPECT_EQ(texts(list), QStringList({"s6", "s5", "s4", "s3", "s2"}));
    // A rerun changes only the date of its entry, so the list is not always in order of date: s4
    // now has the latest date but stays third.
    RecordRecentSearch(list, QStringLiteral("s4"), std::nullopt, at(10));
    EXPECT_EQ(texts(list), QStringList({"s6", "s5", "s4", "s3", "s2"})) << "the third updated in place";
    EXPECT_EQ(list[2].date, at(10));

    QList<RecentSearch> rent;
    // With a rule given, an entry is the same only if both text and rule agree, so two figures
    // make two entries and the rerun of the first finds its own place. A search without a rule is
    // matched by its text alone and takes over the first entry with that text, dropping the rule
    // it had.
    RecordRecentSearch(rent, QStringLiteral("rent"), amountAbove("100"), at(1));
    RecordRecentSearch(rent, QStringLiteral("rent"), amountAbove("200"), at(2));
    EXPECT_EQ(texts(rent), QStringList({"rent [amount > 200]", "rent [amount > 100]"}));
    RecordRecentSearch(rent, QStringLiteral("rent"), amountAbove("100"), at(3));
    EXPECT_EQ(texts(rent), QStringList({"rent [amount > 200]", "rent [amount > 100]"}));
    RecordRecentSearch(rent, QStringLiteral("rent"), std::nullopt, at(4));
    EXPECT_EQ(texts(rent), QStringList({"rent", "rent [amount > 100]"})) << "a bare text replaces the first";
}

TEST(RecentSearches, TheArchiveReadsBackAndItsReaderChecksEveryKey) {
    // An entry with every part set, so that the text, the date and the rule must each survive the
    // round trip.
    const RecentSearch r{QStringLiteral("rent"), amountAbove("100"), at(5)};
    const auto back = ReadRecentSearch(ArchiveRecentSearch(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "rent");
    EXPECT_EQ(back->date, at(5));
    ASSERT_TRUE(back->rule);
    EXPECT_EQ(back->rule->text(), "amount > 100");

    auto archive = [](QCborMap m) { return m.toCborValue().toCbor(); };
    // The smallest archive the reader accepts: the text and the type, with no date, title, image
    // or rule. Each row below changes one key of it, so a refusal can only come from that key.
    const QCborMap good{{QStringLiteral("string"), QStringLiteral("rent")},
                        {QStringLiteral("type"), QStringLiteral("kRecentSearchType")}};
    EXPECT_TRUE(ReadRecentSearch(archive(good)));
    const struct {
        const char* what;
        QString key;
        QCborValue value;
    } wrong[] = {
        {"a number for the text", QStringLiteral("string"), QCborValue(5)},
        {"a map for the title", QStringLiteral("title"), QCborValue(QCborMap())},
        {"a text for the date", QStringLiteral("date"), QCborValue(QStringLiteral("yesterday"))},
        {"a number for the rule", QStringLiteral("rulePredicate"), QCborValue(1)},
        {"another type", QStringLiteral("type"), QCborValue(QStringLiteral("kSavedSearchType"))},
        {"bytes for the image", QStringLiteral("image"), QCborValue(QByteArray("x"))},
    };
    for (const auto& w : wrong) {
        QCborMap m = good;
        // insert() replaces the value of a key already in the map, such as "string" or "type", and
        // adds the others.
        m.insert(w.key, w.value);
        EXPECT_FALSE(ReadRecentSearch(archive(m))) << w.what;
    }
    EXPECT_FALSE(ReadRecentSearch(QByteArray("\xa1\x61", 2))) << "cut short";
    QCborMap badRule = good;
    // Here the rule is text, as it should be, but names a key path that is refused. That costs the
    // entry its rule only, while a rule of the wrong type, such as the number above, has the whole
    // entry refused.
    badRule.insert(QStringLiteral("rulePredicate"), QStringLiteral("nameMO.name == \"x\""));
    const auto textOnly = ReadRecentSearch(archive(badRule));
    ASSERT_TRUE(textOnly) << "a refused rule leaves the text";
    EXPECT_FALSE(textOnly->rule);
}

class UserSearchesTest : public searchtest::SearchFixture {
protected:
    // Each call makes a new user object that is not a row of the store. Two objects with the same
    // UUID still reach the same searches, so the UUID is what ties a user to the stored rows.
    std::shared_ptr<TFUserMO> user(const char* uuid) {
        auto u = std::make_shared<TFUserMO>();
        u->userUUID = QString::fromLatin1(uuid);
        return u;
    }
    // Counts through a read-only connection of its own, so it sees what has been committed to the
    // file and not what a context still holds in memory. A statement that gives no row returns -1,
    // which no count can equal.
    int rows(const char* sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        int n = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
    // Returns the first row of SQLite's check, which is "ok" for a sound file and otherwise the
    // first problem found.
    QString integrity() {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        QString out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(UserSearchesTest, EachUserKeepsHisOwnAndNothingIsLeftBehind) {
    // Making the second user's object writes nothing: the count of user rows below is still 1
    // after the first user's saves.
    UserSearches first(st, user("U-1")), second(st, user("U-2"));
    QString error;
    const auto saved =
        first.save(QStringLiteral("Big rent"), QStringLiteral("rent"), amountAbove("100"), 1, at(1), &error);
    ASSERT_TRUE(saved) << error.toStdString();
    ASSERT_TRUE(first.save(QStringLiteral("Paper"), QStringLiteral("paper"), std::nullopt, 3, at(2), &error));
    EXPECT_EQ(rows("SELECT count(*) FROM ZTFUSER"), 1) << "the user's row is made with the first save";

    QList<RecentSearch> recents;
    // Gives s3, s2 and s1, where only s2 carries a rule.
    for (int i = 1; i <= 3; ++i)
        RecordRecentSearch(recents, QStringLiteral("s%1").arg(i),
                           i == 2 ? std::optional(amountAbove("5")) : std::nullopt, at(i));
    ASSERT_TRUE(first.storeRecents(recents, &error)) << error.toStdString();
    // Takes out s2, the entry with the rule. storeRecents() gets the whole list each time, so an
    // entry missing from it has to leave the store too.
    recents.removeAt(1);
    ASSERT_TRUE(first.storeRecents(recents, &error));
    ASSERT_TRUE(second.storeRecents({RecentSearch{QStringLiteral("other"), std::nullopt, at(9)}}, &error));

    const auto mine = first.savedSearches();
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].name, "Big rent");
    ASSERT_TRUE(mine[0].rule);
    EXPECT_EQ(mine[0].rule->text(), "amount > 100");
    EXPECT_EQ(mine[1].selectionIndex, 3);
    EXPECT_EQ(texts(first.recentSearches()), QStringList({"s3", "s1"}));
    EXPECT_TRUE(second.savedSearches().isEmpty());
    EXPECT_EQ(texts(second.recentSearches()), QStringList({"other"}));

    // Deletes by the id that save() returned, leaving "Paper" as the first user's only saved
    // search.
    ASSERT_TRUE(first.remove(saved->id, &error)) << error.toStdString();
    EXPECT_EQ(first.savedSearches().size(), 1);
    // Two entries of the first user and one of the second. A row without a user would belong to
    // nobody and never be listed again, so the next two counts look for such rows in both tables.
    EXPECT_EQ(rows("SELECT count(*) FROM ZRECENTSEARCH"), 3);
    EXPECT_EQ(rows("SELECT count(*) FROM ZRECENTSEARCH WHERE ZUSERMO IS NULL"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM ZSEARCH WHERE ZUSERMO IS NULL"), 0);
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(UserSearchesTest, AFailedSaveChangesNothingAndSaysWhy) {
    UserSearches mine(st, user("U-1"));
    QString error;
    ASSERT_TRUE(mine.storeRecents({RecentSearch{QStringLiteral("kept"), std::nullopt, at(1)}}, &error));
    // The hook is shared by the whole program and must be reset, or later saves would fail as
    // well. The checks up to the reset are EXPECTs, which let the test run on, so the reset is
    // reached even when one of them fails.
    SearchSaveFailureForTests() = [] { return QStringLiteral("The disk is full."); };
    EXPECT_FALSE(mine.save(QStringLiteral("x"), QStringLiteral("x"), std::nullopt, 1, at(2), &error));
    EXPECT_EQ(error, "The disk is full.");
    // An empty list would clear the recent searches if it were stored, so "kept" still being there
    // below shows that the failed save took nothing away.
    EXPECT_FALSE(mine.storeRecents({}, &error));
    SearchSaveFailureForTests() = nullptr;
    EXPECT_TRUE(mine.savedSearches().isEmpty());
    EXPECT_EQ(texts(mine.recentSearches()), QStringList({"kept"}));
}

TEST_F(UserSearchesTest, StoredEntriesThatDoNotReadAreSkippedOrLoseTheirRule) {
    // These rows are put straight into the store, past UserSearches, which would not write such
    // entries itself. The owner is matched by its UUID with the user object made further down.
    store::ObjectPtr owner = insert("tfUser", {{QStringLiteral("userUUID"), QStringLiteral("U-1")}});
    insert("search", {{QStringLiteral("searchName"), QStringLiteral("Odd")},
                      {QStringLiteral("searchText"), QStringLiteral("rent")},
                      {QStringLiteral("filterPredicate"), QStringLiteral("nameMO.name CONTAINS[cd] \"x\"")},
                      {QStringLiteral("userMO"), QVariant::fromValue(owner)}});
    insert("recentSearch", {{QStringLiteral("data"), QByteArray("not an archive")},
                            {QStringLiteral("date"), at(1)},
                            {QStringLiteral("userMO"), QVariant::fromValue(owner)}});
    // A good entry next to the broken one shows that an unreadable row is passed over by itself
    // and does not end the reading of the list.
    insert("recentSearch", {{QStringLiteral("data"),
                             ArchiveRecentSearch(RecentSearch{QStringLiteral("good"), std::nullopt, at(2)})},
                            {QStringLiteral("date"), at(2)},
                            {QStringLiteral("userMO"), QVariant::fromValue(owner)}});
    save();
    UserSearches mine(st, user("U-1"));
    const auto saved = mine.savedSearches();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].text, "rent");
    EXPECT_FALSE(saved[0].rule) << "a rule naming another key path loads as text only";
    EXPECT_EQ(texts(mine.recentSearches()), QStringList({"good"}));
}

TEST_F(UserSearchesTest, TheAutomaticUsersSavedSearchesGoToTheAdministratorRecentOnesStay) {
    // Both objects stay in use over the hand-over, so the lists read below show that they fetch
    // from the store each time and keep no old copy.
    UserSearches automatic(st, user("U-AUTO")), admin(st, user("U-ADMIN"));
    QString error;
    ASSERT_TRUE(automatic.save(QStringLiteral("Big rent"), QStringLiteral("rent"), amountAbove("100"), 1,
                               at(1), &error));
    ASSERT_TRUE(automatic.storeRecents({RecentSearch{QStringLiteral("ink"), std::nullopt, at(2)}}, &error));

    // The failing hand-over comes first, while there is still something to move, and the hook is
    // reset before the real one.
    SearchSaveFailureForTests() = [] { return QStringLiteral("The disk is full."); };
    EXPECT_FALSE(HandSavedSearchesOver(st, *user("U-AUTO"), *user("U-ADMIN"), &error));
    SearchSaveFailureForTests() = nullptr;
    EXPECT_EQ(automatic.savedSearches().size(), 1) << "a failed hand-over changes nothing";

    // The searches are moved, not copied: the automatic user's list is empty afterwards and the
    // administrator's holds the one entry with its rule. The recent searches keep their owner.
    ASSERT_TRUE(HandSavedSearchesOver(st, *user("U-AUTO"), *user("U-ADMIN"), &error)) << error.toStdString();
    EXPECT_TRUE(automatic.savedSearches().isEmpty());
    const auto handed = admin.savedSearches();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].name, "Big rent");
    ASSERT_TRUE(handed[0].rule);
    EXPECT_EQ(texts(automatic.recentSearches()), QStringList({"ink"}));
    EXPECT_TRUE(admin.recentSearches().isEmpty());
    // A second login finds nothing more to hand over.
    EXPECT_TRUE(HandSavedSearchesOver(st, *user("U-AUTO"), *user("U-ADMIN"), &error));
    // Still one entry, so running the hand-over again at each login adds no duplicates. The count
    // after it checks that the move left no row without a user.
    EXPECT_EQ(admin.savedSearches().size(), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM ZSEARCH WHERE ZUSERMO IS NULL"), 0);
}

} // namespace
