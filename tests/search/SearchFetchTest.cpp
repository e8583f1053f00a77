// The search over a company file: the model's search flags, the query of the search field against the
// store, the fetchers' batches, the mapping to source lines with the views the user may see, the
// sub-fetchers of a name hit, chunked reference sets, cancelling, failures, the hit counts against
// hand-written SQL run by the sqlite3 program, and searches while the main connection saves.

#include "search/SearchFixture.h"

#include "search/SearchQuery.h"

#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {

using namespace searchtest;
using search::ResultKind;

// Batches as the fetchers post them, in order.
class RecordingSink : public search::BatchSink {
public:
    // Fetchers post from the threads of the pool, so the list is guarded by the mutex. Tests that
    // read the batches directly do so after the pool is done.
    void post(search::SearchBatch b) override {
        QMutexLocker lock(&mutex);
        batches.push_back(std::move(b));
    }
    // Gives "type:rows" for each batch, such as "names:2", and leaves out the closing batch that
    // only marks the end.
    QStringList order() {
        QMutexLocker lock(&mutex);
        QStringList out;
        for (const auto& b : batches)
            if (!b.finished)
                out << QStringLiteral("%1:%2").arg(b.resultType).arg(b.rows.size());
        return out;
    }
    QMutex mutex;
    std::vector<search::SearchBatch> batches;
};

class SearchFetchTest : public SearchFixture {
protected:
    // Builds by hand a run for calling the fetchers without a session. It keeps plain pointers to
    // the sink and the pool, so both must live until the fetchers have ended. The views are those
    // of the user who is current at the time of the call.
    std::shared_ptr<search::SearchRun> run(RecordingSink& sink, QThreadPool& pool) {
        auto r = std::make_shared<search::SearchRun>();
        r->path = path;
        r->model = st->modelPtr();
        r->views = search::SearchableViewsForCurrentUser();
        r->pool = &pool;
        r->sink = &sink;
        return r;
    }
    // Asks the separate sqlite3 program, so the figures do not depend on the code under test; the
    // program must be on the search path. Only standard output is read, so a statement that fails
    // gives an empty string, which toInt() turns into 0.
    QString sql(const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, statement});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

TEST_F(SearchFetchTest, TheModelMarksTheKeysTheResultsRead) {
    const store::Model& m = st->model();
    // The full set of marked keys for each entity. The comparison below is for equality, so
    // marking one more key in the model fails the test just as dropping one does.
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"names", "recNum type name companyName first mi last tel1 tel2 addr0 addr1 addr2 addr3 addr4 email "
                  "endingBal"},
        {"items", "recNum desc salesPrice qtyOnHand"},
        {"accounts", "recNum endingBal type"},
        {"targs", "recNum date amount nameMO view document memo"},
        {"activities", "recNum date job employee item duration notes"},
        {"vehicleTrips", "recNum startDate customer vehicle odomStart odomEnd totalMiles billingStatus"},
        {"vehicles", "recNum vehicleName"},
    };
    for (const auto& [entity, names] : keys) {
        const store::EntityDesc* e = m.entity(QString::fromLatin1(entity));
        ASSERT_TRUE(e) << entity;
        QStringList marked;
        for (const store::PropertyDesc& p : e->properties)
            if (search::IsSearchResult(p))
                marked << p.name;
        QStringList wanted = QString::fromLatin1(names).split(u' ');
        // Checked apart from the marks, so that a key missing from the model is told from one that
        // is there but unmarked.
        for (const QString& k : wanted)
            EXPECT_TRUE(e->hasProperty(k)) << entity << "." << k.toStdString();
        // Both lists are sorted because the order of the properties in the model does not matter
        // here.
        marked.sort();
        wanted.sort();
        EXPECT_EQ(marked, wanted) << entity;
    }
    // Keys the results would read that the model does not hold: they stay unmarked and read as none.
    EXPECT_FALSE(m.entity(u"names")->hasProperty(u"notes"));
    // The text query tests names, memos, document numbers, descriptions and amounts.
    for (const auto& [entity, key] :
         std::vector<std::pair<const char*, const char*>>{{"names", "name"},
                                                          {"names", "companyName"},
                                                          {"targs", "memo"},
                                                          {"targs", "document"},
                                                          {"targs", "amount"},
                                                          {"items", "desc"},
                                                          {"accounts", "name"}})
        EXPECT_TRUE(
            search::IsSearchable(*m.entity(QString::fromLatin1(entity))->property(QString::fromLatin1(key))))
            << entity << "." << key;
}

TEST_F(SearchFetchTest, TheWordsOfASearchText) {
    const struct {
        const char* what;
        QString text;
        QStringList words;
    } cases[] = {
        {"spaces around", QStringLiteral("  rent due \n"), {QStringLiteral("rent"), QStringLiteral("due")}},
        {"two spaces keep an empty word",
         QStringLiteral("rent  due"),
         {QStringLiteral("rent"), QString(), QStringLiteral("due")}},
        {"white space only", QStringLiteral(" \t\n "), {}},
        {"empty", QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search::SearchWords(c.text), c.words) << c.what;
    // A long text is cut, never between the halves of a character.
    QString longText = QString(999, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("bbb");
    // The character after the 999 letters takes two UTF-16 units, at index 999 and 1000. A cut
    // after 1000 units would keep half of it, so the expected word ends one unit earlier.
    const QStringList cut = search::SearchWords(longText);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut.first(), QString(999, u'a'));
    // The empty word gives no term; "rent  due" still needs both words.
    EXPECT_FALSE(search::PredicateForWord(*st->model().entity(u"names"), QString()));
}

// The query of the search field against the store, on an entity of strings, integers and amounts.
TEST_F(SearchFetchTest, TheQueryTable) {
    // A small model of its own, with one property of each searchable kind and one string without
    // the flag. The row "nothing" holds "abc" only in that string and must never be found.
    const QString modelText = QStringLiteral("model T\n"
                                             "entity things\n"
                                             "    name string searchable=1\n"
                                             "    number int32 default=0 searchable=1\n"
                                             "    amount decimal searchable=1\n"
                                             "    hiddenText string\n"
                                             "end\n");
    store::Error e;
    auto model = store::Model::parse(modelText, QStringLiteral("T"), &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    auto s = store::Store::open(dir.filePath(QStringLiteral("things.sqlite")), model, {}, &e);
    ASSERT_TRUE(s) << e.description().toStdString();
    store::Context c(s);
    // An amount or hidden text that is not given stays unset and is not stored as an empty value.
    auto thing = [&](const char* n, int number, const char* amount = nullptr, const char* hidden = nullptr) {
        store::ObjectPtr o = c.insert(QStringLiteral("things"));
        o->setValue(u"name", QString::fromUtf8(n));
        o->setValue(u"number", number);
        if (amount)
            o->setValue(u"amount", QVariant::fromValue(dec(amount)));
        if (hidden)
            o->setValue(u"hiddenText", QString::fromLatin1(hidden));
    };
    thing("ABC Supply", 1);
    thing("xabc$", 2);
    thing("abcd#", 3);
    thing("Abcz$", 9); // begins with the word only if case is ignored
    thing("plain", 12);
    thing("room 12 rent", 4);
    thing("50%_off", 5);
    thing("50x_off", 6);
    thing("Café Olé", 7, "99.95");
    thing("abc and twelve", 12);
    thing("nothing", 8, nullptr, "abc");
    ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
    const store::EntityDesc& things = *model->entity(u"things");
    // Goes the way of the search field, from text to words to one predicate, but runs it straight
    // on the store. The names are sorted by character code, so the lists expected below need
    // capitals before small letters: "ABC Supply", "Abcz$", "abc and twelve".
    auto found = [&](const QString& text) {
        store::FetchRequest r(QStringLiteral("things"),
                              search::PredicateForWords(things, search::SearchWords(text)));
        QStringList names;
        for (const QVariantMap& row : c.fetchDictionaries(r, &e))
            names << row.value(QStringLiteral("name")).toString();
        EXPECT_FALSE(e.isSet()) << e.description().toStdString();
        names.sort();
        return names;
    };
    // A whole word is found whatever its case or accents: "abc" finds "ABC Supply" and "cafe"
    // finds "Café Olé". A name that merely begins with the text must have the same case, so
    // "Abcz$" answers to "Abc" but not to "abc", and a text inside a word, as in "xabc$", is not
    // found. Numbers and amounts match by value. For "abc 12" each word must match, but they may
    // do so in different properties: "abc and twelve" has 12 as its number. The signs % and _
    // stand for themselves, so "50x_off" is no hit for "50%_off".
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"abc", {"ABC Supply", "abc and twelve", "abcd#"}},
        {"12", {"abc and twelve", "plain", "room 12 rent"}},
        {"abc 12", {"abc and twelve"}},
        {"50%_off", {"50%_off"}},
        {"cafe", {"Café Olé"}},
        {"99.95", {"Café Olé"}},
        {"xabc", {"xabc$"}},
        {"Abc", {"ABC Supply", "Abcz$", "abc and twelve"}},
        {"bc$", {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(found(QString::fromUtf8(k.text)), k.names) << k.text;
    EXPECT_TRUE(search::SearchWords(QStringLiteral("   ")).isEmpty());
}

TEST_F(SearchFetchTest, BatchesOfAHundredThenTheRest) {
    // 100 names hold "Hundred" and the other 250 hold "Quarter", so one word fills exactly one
    // batch and the other goes beyond it.
    for (int i = 1; i <= 350; ++i)
        name(i, 3, i <= 100 ? QStringLiteral("Hundred %1").arg(i) : QStringLiteral("Quarter %1").arg(i));
    save();
    store::Error e;
    store::StoreOptions reader;
    // A second store on the same file, opened as a reader, next to the fixture's own store that
    // wrote the names.
    reader.reader = true;
    auto r = store::Store::open(path, st->modelPtr(), reader, &e);
    ASSERT_TRUE(r);
    store::Context c(r);
    // RunFetch() hands its rows to the callback given below. The run still has to have a sink and
    // a pool, so these two only fill its fields.
    RecordingSink unused;
    QThreadPool pool;
    // The callback adds to a local vector without a lock, and the vector is returned at once, so
    // RunFetch() has to deliver its batches before it returns.
    auto sizes = [&](const char* word) {
        std::vector<qsizetype> out;
        QString error;
        const auto p = search::PredicateForWords(*st->model().entity(u"names"), {QString::fromLatin1(word)});
        EXPECT_TRUE(search::RunFetch(
            c, *run(unused, pool), QStringLiteral("names"), p,
            [&](QList<QVariantMap> rows, const QDateTime&) { out.push_back(rows.size()); }, &error));
        return out;
    };
    EXPECT_EQ(sizes("Hundred"), (std::vector<qsizetype>{100}));
    // The second batch takes all 150 rows that are left and is not split again at 100. For
    // "Hundred" no empty batch follows the full one.
    EXPECT_EQ(sizes("Quarter"), (std::vector<qsizetype>{100, 150}));
}

TEST_F(SearchFetchTest, HitsMapToTheSourceLinesOfTransactionsTheUserMaySee) {
    // In transaction 1 the word stands in three lines, none of them the first, which is its source
    // line. The search has to go from those lines to "invoice" and list it once.
    transaction(1, 2,
                {QStringLiteral("invoice"), QStringLiteral("Rent of March"), QStringLiteral("rent tax"),
                 QStringLiteral("rent deposit")});
    transaction(2, 11, {QStringLiteral("card refund"), QStringLiteral("Rent refunded")});
    transaction(3, 9, {QStringLiteral("bill"), QStringLiteral("office rent")});
    save();
    ASSERT_TRUE(searchFor(QStringLiteral("rent")));
    // Each transaction once, by its source line; the credit-card refund too, for the administrator.
    EXPECT_EQ(
        memosOf(ResultKind::Transactions),
        (QStringList{QStringLiteral("bill"), QStringLiteral("card refund"), QStringLiteral("invoice")}));
    EXPECT_TRUE(search::SearchableViewsForCurrentUser().contains(11));

    // A user who may see neither invoices nor refunds finds the bill only.
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("clerk");
    clerk->roles = {{QStringLiteral("ap"), QStringLiteral("Payables")}};
    // The current user is shared by the whole program, so the switch governs both the set of views
    // read next and the search after it.
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    const QSet<int> views = search::SearchableViewsForCurrentUser();
    ASSERT_FALSE(views.contains(2));
    ASSERT_TRUE(searchFor(QStringLiteral("rent")));
    // The expected list follows the clerk's views, so it stays right if the role gains or loses
    // view 9 or 11. View 2 is ruled out by the assertion above, which keeps the test from passing
    // with a user who may see everything.
    QStringList expected;
    for (auto [view, memo] : {std::pair{2, "invoice"}, {9, "bill"}, {11, "card refund"}})
        if (views.contains(view))
            expected << QString::fromLatin1(memo);
    expected.sort();
    EXPECT_EQ(memosOf(ResultKind::Transactions), expected);
}

TEST_F(SearchFetchTest, ANameHitBringsItsTransactionsActivitiesAndTrips) {
    // "zenith" stands only in the two names, so every other hit must come through them. The
    // transaction points to the name object, while the activity and the trip refer to it by its
    // record number 7.
    store::ObjectPtr acme = name(7, 0, QStringLiteral("Zenith Roofing"));
    name(8, 0, QStringLiteral("Zenith Idle"));
    transaction(1, 2, {QStringLiteral("roof work"), QStringLiteral("tiles")}, acme);
    insert("activities",
           {{QStringLiteral("recNum"), 1}, {QStringLiteral("job"), 7}, {QStringLiteral("date"), day(2)}});
    insert("vehicleTrips", {{QStringLiteral("recNum"), 1},
                            {QStringLiteral("customer"), 7},
                            {QStringLiteral("startDate"), day(3)},
                            {QStringLiteral("totalMiles"), QStringLiteral("12.5")}});
    save();
    RecordingSink sink;
    QThreadPool pool;
    auto r = run(sink, pool);
    search::StartFetch(r, QStringLiteral("names"), {QStringLiteral("zenith")});
    // StartFetch() only queues work, and the fetcher of the names brings in further ones. Without
    // the wait the batches would be read while some are still to come.
    pool.waitForDone();
    const QStringList order = sink.order();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), QStringLiteral("names:2"));
    // The names come first, but their sub-fetchers may end in any order, so the rest is sorted
    // before it is compared.
    QStringList rest = order.mid(1);
    rest.sort();
    // The idle name brings nothing: every sub-batch has rows.
    EXPECT_EQ(rest, (QStringList{QStringLiteral("activities:1"), QStringLiteral("targs:1"),
                                 QStringLiteral("vehicleTrips:1")}));
    // The closing batch comes last, after those of the sub-fetchers, so whoever receives it has
    // all the rows.
    EXPECT_TRUE(sink.batches.back().finished);
}

TEST_F(SearchFetchTest, ReferenceSetsAboveTheVariableLimitGoInChunks) {
    QStringList expected;
    for (int i = 1; i <= 60; ++i) {
        store::ObjectPtr n = name(i, 1, QStringLiteral("Chunky %1").arg(i));
        // The number is padded to two digits so that the order of the text is that of the numbers;
        // without it "bill 10" would come before "bill 2". The bills do not hold the word "chunky"
        // and can only be found through their names.
        transaction(i, 9, {QStringLiteral("bill %1").arg(i, 2, 10, QLatin1Char('0'))}, n);
        expected << QStringLiteral("bill %1").arg(i, 2, 10, QLatin1Char('0'));
    }
    save();
    ASSERT_TRUE(searchFor(QStringLiteral("chunky")));
    EXPECT_EQ(memosOf(ResultKind::Transactions), expected);
    // The same search again with fewer values allowed in one statement. It must give the same
    // list: a bill lost between two chunks or found in both would show in the comparison.
    session.setVariableLimit(150);
    ASSERT_TRUE(searchFor(QStringLiteral("chunky")));
    EXPECT_TRUE(session.errorText().isEmpty()) << session.errorText().toStdString();
    EXPECT_EQ(memosOf(ResultKind::Transactions), expected);
    EXPECT_EQ(session.count(ResultKind::Vendors), 60);
}

// More transactions than the store binds values in one statement: the mapping still finds them all.
TEST_F(SearchFetchTest, MoreHitsThanOneStatementTakes) {
    constexpr int kMany = 32300;
    for (int i = 1; i <= kMany; ++i) {
        // Each master gets a single line, which is its own source line, so the number of
        // transactions found must equal kMany. A part of the hits left out of the mapping would
        // make it smaller.
        store::ObjectPtr master = insert("masters", {{QStringLiteral("recNum"), i}});
        store::ObjectPtr line = insert("targs", {{QStringLiteral("recNum"), i},
                                                 {QStringLiteral("view"), 2},
                                                 {QStringLiteral("isSource"), true},
                                                 {QStringLiteral("memo"), QStringLiteral("bulk")}});
        line->setValue(u"masterMO", QVariant::fromValue(master));
    }
    save();
    ASSERT_TRUE(searchFor(QStringLiteral("bulk")));
    EXPECT_TRUE(session.errorText().isEmpty()) << session.errorText().toStdString();
    EXPECT_EQ(session.count(ResultKind::Transactions), kMany);
}

TEST_F(SearchFetchTest, ACancelledSearchFilesNothing) {
    store::ObjectPtr n = name(1, 1, QStringLiteral("Held Vendor"));
    transaction(1, 9, {QStringLiteral("held bill")}, n);
    name(2, 1, QStringLiteral("Other Vendor"));
    save();
    // Two ways to end a running search: the first round starts another search, the second empties
    // the session.
    for (const bool byEmptying : {false, true}) {
        QSemaphore entered, release;
        std::atomic<bool> holding{true};
        session.setBeforeFetch([&](const QString& entity) {
            // Holds only the first fetch of names. exchange() gives true once, so the fetch of
            // names for the second search passes through and does not wait for a release that
            // never comes.
            if (entity == QLatin1String("names") && holding.exchange(false)) {
                entered.release();
                release.acquire();
            }
        });
        ASSERT_TRUE(session.search(QStringLiteral("held")));
        // Waits until the fetcher is inside the hook. Cancelling before that could end the search
        // before its fetch began, and the late rows this test is about would never arise.
        ASSERT_TRUE(entered.tryAcquire(1, 20000));
        if (byEmptying)
            session.reset();
        else
            session.search(QStringLiteral("other"));
        // The fetcher goes on only after the search has been replaced or emptied, so any rows it
        // reads now belong to a search that is over. Waiting for the pool and then for the session
        // gives them every chance to be filed by mistake.
        release.release();
        session.pool().waitForDone();
        ASSERT_TRUE(waitIdle());
        // Neither the held name nor the transactions its sub-fetchers would find.
        EXPECT_EQ(namesOf(ResultKind::Vendors),
                  byEmptying ? QStringList() : QStringList{QStringLiteral("Other Vendor")});
        EXPECT_TRUE(memosOf(ResultKind::Transactions).isEmpty());
        // The hook refers to the semaphores of this round, so it is taken out before they go out
        // of scope.
        session.setBeforeFetch({});
    }
}

// The first fetcher ends before the second is queued: the search runs on until the last one has ended,
// and it ends once, with every hit in.
TEST_F(SearchFetchTest, AFirstFetcherThatEndsAtOnceDoesNotEndTheSearch) {
    store::ObjectPtr n = name(1, 1, QStringLiteral("Rare Vendor"));
    transaction(1, 9, {QStringLiteral("rare bill")}, n);
    transaction(2, 2, {QStringLiteral("plain"), QStringLiteral("rare line")});
    save();
    // The hook below waits on "items". If another entity came first, the test would no longer
    // cover the case it is named for, so the order is checked here.
    ASSERT_EQ(search::SearchEntities().front(), QStringLiteral("items"));
    // Empties the pool right after the first fetcher has been queued, so for a moment no fetcher
    // is at work although more are to follow.
    session.setAfterStart([this](const QString& entity) {
        if (entity == QLatin1String("items"))
            session.pool().waitForDone();
    });
    // One pair is added each time the session says it has stopped. The single pair expected at the
    // end shows that it stopped once and that all hits were in by then.
    QList<std::pair<int, int>> atEnd; // transactions and vendors found when the search said it ended
    QObject::connect(&session, &search::SearchSession::runningChanged, [&](bool on) {
        if (!on)
            atEnd.append({session.count(ResultKind::Transactions), session.count(ResultKind::Vendors)});
    });
    ASSERT_TRUE(session.search(QStringLiteral("rare")));
    // The fetchers may have ended already, but the search counts as running until the event loop
    // has had its turn, which waitIdle() gives it.
    EXPECT_TRUE(session.isRunning());
    ASSERT_TRUE(waitIdle());
    session.setAfterStart({});
    // The bill is hit by its own memo and again through its vendor, yet counts once. The other
    // transaction is found by its second line.
    EXPECT_EQ(session.count(ResultKind::Transactions), 2);
    EXPECT_EQ(session.count(ResultKind::Vendors), 1);
    EXPECT_EQ(atEnd, (QList<std::pair<int, int>>{{2, 1}}));
}

TEST_F(SearchFetchTest, AStoreThatCannotBeOpenedSaysSoInsteadOfFindingNothing) {
    session.setCompany(dir.filePath(QStringLiteral("gone.tf2012")), st->modelPtr());
    // searchFor() still succeeds, as it tells only that the search ran to its end. The failure
    // shows in errorText(), which keeps it apart from a search without hits.
    ASSERT_TRUE(searchFor(QStringLiteral("rent")));
    EXPECT_TRUE(session.errorText().startsWith(QStringLiteral("Search failed: ")))
        << session.errorText().toStdString();
    // A file that is no store at all.
    QFile junk(dir.filePath(QStringLiteral("junk.tf2012")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes out what the file object still buffers, so the session meets the full 4096
    // bytes and not an empty file.
    junk.close();
    session.setCompany(junk.fileName(), st->modelPtr());
    ASSERT_TRUE(searchFor(QStringLiteral("rent")));
    EXPECT_TRUE(session.errorText().startsWith(QStringLiteral("Search failed: ")));
}

TEST_F(SearchFetchTest, HitCountsEqualHandWrittenSql) {
    // Every third name is "Other", the rest begin with "Abc", and every fifth transaction has "ABC
    // memo" in its second line. That gives 7 customers (multiples of 4 that are not multiples of
    // 3), 7 vendors and 29 transactions: 27 through their names, plus 15 and 30 through the memo
    // alone.
    for (int i = 1; i <= 40; ++i) {
        store::ObjectPtr n =
            name(i, i % 4, i % 3 ? QStringLiteral("Abc Name %1").arg(i) : QStringLiteral("Other %1").arg(i));
        transaction(
            i, i % 2 ? 9 : 2,
            {QStringLiteral("line %1").arg(i), i % 5 ? QStringLiteral("plain") : QStringLiteral("ABC memo")},
            n);
    }
    insert("accounts", {{QStringLiteral("recNum"), 1}, {QStringLiteral("name"), QStringLiteral("ABC Bank")}});
    save();
    ASSERT_TRUE(searchFor(QStringLiteral("abc")));
    // LIKE finds the letters anywhere and ignores case, while the search goes by words. The two
    // agree here because "abc" is a whole word wherever it occurs; a name such as "xabc" would be
    // counted by the SQL only.
    const int customers =
        sql(QStringLiteral("SELECT count(*) FROM ZNAMES WHERE ZTYPE = 0 AND ZNAME LIKE '%abc%'")).toInt();
    EXPECT_EQ(session.count(ResultKind::Customers), customers);
    EXPECT_EQ(
        session.count(ResultKind::Vendors),
        sql(QStringLiteral("SELECT count(*) FROM ZNAMES WHERE ZTYPE = 1 AND ZNAME LIKE '%abc%'")).toInt());
    EXPECT_EQ(session.count(ResultKind::Accounts),
              sql(QStringLiteral("SELECT count(*) FROM ZACCOUNTS WHERE ZNAME LIKE '%abc%'")).toInt());
    // Transactions with a line holding the word, or a line naming a name that holds it.
    const QString transactions = sql(QStringLiteral(
        "SELECT count(DISTINCT t.ZMASTERMO) FROM ZTARGS t LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO "
        "WHERE t.ZMEMO LIKE '%abc%' OR (t.ZISSOURCE = 1 AND n.ZNAME LIKE '%abc%')"));
    EXPECT_EQ(session.count(ResultKind::Transactions), transactions.toInt());
    // A failed run of the program reads as 0, and 0 would equal a search that found nothing. This
    // makes sure there was something to compare.
    EXPECT_GT(customers, 0);
}

TEST_F(SearchFetchTest, SearchesWhileTheMainConnectionSaves) {
    for (int i = 1; i <= 30; ++i)
        transaction(i, 2, {QStringLiteral("busy %1").arg(i), QStringLiteral("busy line")});
    save();
    std::atomic<bool> stop{false};
    int saved = 0;
    QStringList failures;
    // The saves run on the main thread between the turns that file the batches, 5 ms after the end of the
    // one before: on a loaded machine a repeating timer would save back to back and hold the file's lock
    // without a pause, which no user's saving does.
    QTimer saver;
    saver.setSingleShot(true);
    saver.setInterval(5);
    QObject::connect(&saver, &QTimer::timeout, [&] {
        // Numbers from 1000 up keep clear of the 30 transactions made before. Each has one line
        // with "busy" as its source, so later searches find it as well.
        transaction(1000 + saved, 2, {QStringLiteral("busy saved %1").arg(saved), QStringLiteral("more")});
        store::Error e;
        // Uses the fixture's own context, on the main thread, while the fetchers read the same
        // file from the pool. Failures are collected and reported at the end, so a lock met on the
        // way does not go unseen.
        if (ctx->save(&e))
            ++saved;
        else
            failures << e.description();
        // The timer fires once per start, so each save has to set up the next one, until the loop
        // below has ended.
        if (!stop)
            saver.start();
    });
    saver.start();
    // Searches go on until saves have come between them: six searches can end before the first save's turn.
    for (int round = 0; (round < 6 || saved < 3) && round < 10000; ++round) {
        ASSERT_TRUE(searchFor(QStringLiteral("busy")));
        EXPECT_TRUE(session.errorText().isEmpty()) << session.errorText().toStdString();
        // The number of hits changes from round to round as saves come in, so only what must hold
        // for each is checked: it has an id, the memo of its source line and an amount, and is
        // never a half-read row.
        for (const search::SearchResult* r : session.results(ResultKind::Transactions)) {
            EXPECT_FALSE(r->objectId().isNull());
            EXPECT_TRUE(r->rowValue(QStringLiteral("memo")).toString().startsWith(QStringLiteral("busy")));
            EXPECT_TRUE(r->data().contains(QStringLiteral("amount")));
        }
    }
    stop = true;
    saver.stop();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_GT(saved, 0);
    // Each transaction has one master, so the 30 first ones plus one for each successful save must
    // be in the file, neither lost nor doubled. The count is taken after the timer has stopped,
    // when no save can come in between.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ZMASTERS")).toInt(), 30 + saved);
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
