// The hits' derived values (names, addresses, amounts, billable trips, lookups that find nothing) over a
// company file, and the filing of batches: one entry per object, the kinds a user's roles show, and no
// batch of an earlier search.

#include "search/SearchFixture.h"

namespace {

using namespace searchtest;
using search::ResultKind;
using search::SearchResult;

// Builds a hit's row from plain literals, which keeps the case tables short. A key given twice
// keeps its last value.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Feeds rows to the session by hand, so the filing rules can be checked without waiting for a
// fetcher: handleResults() is called directly and the counts are read right after it.
class SearchResultTest : public SearchFixture {
protected:
    // A batch of the session's current search, filed as a fetcher's would be.
    void file(const char* type, QList<QVariantMap> rows) {
        search::SearchBatch b;
        // The batch carries the generation of the running search; with an older one it would not
        // be filed, as the last test here shows.
        b.generation = session.generation();
        b.resultType = QString::fromLatin1(type);
        b.rows = std::move(rows);
        session.handleResults(b);
    }
    // Starts a real search, so that there is a current generation for file() to use. The text
    // occurs in no entry these tests insert, which leaves the batches filed by hand as the only
    // source of hits.
    void startSearch() {
        session.setBeforeFetch([](const QString&) {});
        ASSERT_TRUE(session.search(QStringLiteral("qqqqzz")));
    }
    // Holds what filing and lookups need: the type, which sorts a name into its kind, and the
    // object ID, which leads back to the stored entry. The tests call it after save().
    QVariantMap nameRow(const store::ObjectPtr& o) {
        return row({{"objectID", QVariant::fromValue(o->objectId())},
                    {"recNum", o->value(u"recNum")},
                    {"type", o->value(u"type")},
                    {"name", o->value(u"name")}});
    }
};

TEST_F(SearchResultTest, DerivedValues) {
    store::ObjectPtr parent = name(1, 0, QStringLiteral("Acme"));
    store::ObjectPtr job = name(2, 0, QStringLiteral("Roof"));
    // The row of this job says just "Roof"; the expected "Acme:Roof" can only come from following
    // the parent through the context.
    job->setValue(u"parentMO", QVariant::fromValue(parent));
    store::ObjectPtr vendor = name(3, 1, QStringLiteral("Supply Co"));
    vendor->setValue(u"parentMO", QVariant::fromValue(parent)); // a vendor shows its own name
    // With an empty name, the entry is known by its first and last name, which the "first" lookup
    // below reads.
    store::ObjectPtr smith = name(4, 3, QString(),
                                  {{QStringLiteral("first"), QStringLiteral("John")},
                                   {QStringLiteral("last"), QStringLiteral("Smith")}});
    insert("vehicles",
           {{QStringLiteral("recNum"), 5}, {QStringLiteral("vehicleName"), QStringLiteral("Van")}});
    // Saved before the table is built, because its rows take object IDs and its lookups read these
    // entries.
    save();
    store::Context* c = ctx.get();
    // Each case asks one hit for one key. Transaction lines point to a name by object ID, while
    // trips use record numbers: customer 2 is the job and vehicle 5 the van, so those numbers must
    // change together with the entries above. The two spaces in "John  Smith" are those on either
    // side of the empty middle name. Amounts lose their sign whether they come as a decimal or as
    // text, so "-7.25" gives 7.25.
    const struct {
        const char* what;
        SearchResult hit;
        const char* key;
        QVariant expected;
    } cases[] = {
        {"first, empty middle, last",
         SearchResult(QStringLiteral("names"), row({{"first", "John"}, {"last", "Smith"}})), "name",
         QStringLiteral("John  Smith")},
        {"company name when no name",
         SearchResult(QStringLiteral("names"), row({{"companyName", "Smith Ltd"}, {"first", "John"}})),
         "name", QStringLiteral("Smith Ltd")},
        {"a job shows its full path", SearchResult(QStringLiteral("names"), nameRow(job)), "name",
         QStringLiteral("Acme:Roof")},
        {"a vendor its plain name", SearchResult(QStringLiteral("names"), nameRow(vendor)), "name",
         QStringLiteral("Supply Co")},
        {"address lines 2 and 3 only",
         SearchResult(QStringLiteral("names"), row({{"addr1", "12 Main St"}, {"addr2", "Springfield"}})),
         "fullAddress", QStringLiteral(" 12 Main St Springfield")},
        {"phone falls back to the second",
         SearchResult(QStringLiteral("names"), row({{"tel1", ""}, {"tel2", "555"}})), "phoneNumber",
         QStringLiteral("555")},
        {"amount is absolute",
         SearchResult(QStringLiteral("targs"), row({{"amount", QVariant::fromValue(dec("-12.50"))}})),
         "amount", QVariant::fromValue(dec("12.50"))},
        {"amount from text", SearchResult(QStringLiteral("targs"), row({{"amount", "-7.25"}})), "amount",
         QVariant::fromValue(dec("7.25"))},
        {"no amount", SearchResult(QStringLiteral("targs"), row({})), "amount", QVariant()},
        {"a line without a name", SearchResult(QStringLiteral("targs"), row({{"memo", "x"}})), "name",
         QString()},
        {"a line's name",
         SearchResult(QStringLiteral("targs"), row({{"nameMO", QVariant::fromValue(job->objectId())}})),
         "name", QStringLiteral("Acme:Roof")},
        {"a line's first name",
         SearchResult(QStringLiteral("targs"), row({{"nameMO", QVariant::fromValue(smith->objectId())}})),
         "first", QStringLiteral("John")},
        {"vehicles are undefined", SearchResult(QStringLiteral("vehicles"), row({})), "name",
         QStringLiteral("Undefined")},
        {"trip status 2 is billable",
         SearchResult(QStringLiteral("vehicleTrips"), row({{"billingStatus", 2}})), "billable", true},
        {"trip status 3 is billable",
         SearchResult(QStringLiteral("vehicleTrips"), row({{"billingStatus", 3}})), "billable", true},
        {"trip status 1 is not", SearchResult(QStringLiteral("vehicleTrips"), row({{"billingStatus", 1}})),
         "billable", false},
        {"a trip's customer", SearchResult(QStringLiteral("vehicleTrips"), row({{"customer", 2}})), "name",
         QStringLiteral("Acme:Roof")},
        {"a trip's vehicle", SearchResult(QStringLiteral("vehicleTrips"), row({{"vehicle", 5}})),
         "vehicleName", QStringLiteral("Van")},
        {"miles from text", SearchResult(QStringLiteral("vehicleTrips"), row({{"totalMiles", "12.5"}})),
         "totalMiles", QVariant::fromValue(dec("12.5"))},
        {"a record number no entry has",
         SearchResult(QStringLiteral("vehicleTrips"), row({{"customer", 99}})), "name", QVariant()},
        {"a key the row lacks", SearchResult(QStringLiteral("names"), row({})), "nothingHere", QVariant()},
        {"an activity that cannot be read", SearchResult(QStringLiteral("activities"), row({})), "billable",
         false},
    };
    for (const auto& k : cases) {
        const QVariant got = k.hit.value(QString::fromLatin1(k.key), c);
        // Decimals are unwrapped and compared by value. An expected QVariant() accepts an invalid
        // or a null result. An expected QString() is a valid variant, so the line without a name
        // has to return an empty string and not an invalid value.
        if (k.expected.metaType() == QMetaType::fromType<store::Decimal>())
            EXPECT_EQ(got.value<store::Decimal>(), k.expected.value<store::Decimal>()) << k.what;
        else if (!k.expected.isValid())
            EXPECT_TRUE(!got.isValid() || got.isNull()) << k.what << ": " << got.toString().toStdString();
        else
            EXPECT_EQ(got, k.expected) << k.what << ": " << got.toString().toStdString();
    }
}

TEST_F(SearchResultTest, AnObjectIsFiledOnceHoweverManyBatchesBringIt) {
    store::ObjectPtr a =
        insert("accounts", {{QStringLiteral("recNum"), 1}, {QStringLiteral("name"), QStringLiteral("Rent")}});
    save();
    startSearch();
    // The object ID is what makes the two batches bring the same entry; the same row is filed
    // twice and counted once.
    const QVariantMap r = row({{"objectID", QVariant::fromValue(a->objectId())}, {"recNum", 1}});
    file("accounts", {r});
    file("accounts", {r});
    EXPECT_EQ(session.count(ResultKind::Accounts), 1);
    // A kind the window does not list is dropped.
    file("vehicles", {row({{"objectID", QVariant::fromValue(store::ObjectId{3, 1})}})});
    EXPECT_EQ(session.count(ResultKind::Mileage), 0);
}

TEST_F(SearchResultTest, TheUsersRolesDecideTheKindsShown) {
    store::ObjectPtr customer = name(1, 0, QStringLiteral("A customer"));
    store::ObjectPtr other = name(2, 3, QStringLiteral("An other name"));
    store::ObjectPtr employee = name(3, 2, QStringLiteral("An employee"));
    save();
    // No activity is stored for this ID; the row only has to be filed and counted.
    const QVariantMap activity =
        row({{"objectID", QVariant::fromValue(store::ObjectId{1, 1})}, {"recNum", 1}});
    // Each case files the same customer, other name, employee and activity. Other names show for
    // each role here, customers for "admin" and "ar", employees for "admin" alone, and activities
    // for "admin", "ap" and "inventory".
    const struct {
        const char* what;
        QStringList roles;
        int customers, others, employees, activities;
    } cases[] = {
        {"administrator", {QStringLiteral("admin")}, 1, 1, 1, 1},
        {"payables", {QStringLiteral("ap")}, 0, 1, 0, 1},
        {"receivables", {QStringLiteral("ar")}, 1, 1, 0, 0},
        {"time tracking only", {QStringLiteral("timeTracking")}, 0, 1, 0, 0},
        {"inventory", {QStringLiteral("inventory")}, 0, 1, 0, 1},
    };
    for (const auto& k : cases) {
        auto user = std::make_shared<TFUserMO>();
        user->userUUID = QString::fromLatin1(k.what);
        for (const QString& r : k.roles)
            user->roles << TFRoleMO{r, r};
        // Set before the search starts, so the roles are in place both when it begins and when its
        // batches are filed.
        UsersMgr::sharedInstance().setCurrentUser(user);
        startSearch();
        file("names", {nameRow(customer), nameRow(other), nameRow(employee)});
        file("activities", {activity});
        EXPECT_EQ(session.count(ResultKind::Customers), k.customers) << k.what;
        EXPECT_EQ(session.count(ResultKind::OtherNames), k.others) << k.what;
        EXPECT_EQ(session.count(ResultKind::Employees), k.employees) << k.what;
        EXPECT_EQ(session.count(ResultKind::TimeActivities), k.activities) << k.what;
        // Ends this case's search, so the same objects can be filed again for the next user and
        // counted from zero.
        session.reset();
    }
}

TEST_F(SearchResultTest, BatchesOfAnEarlierSearchAreNeverFiled) {
    store::ObjectPtr customer = name(1, 0, QStringLiteral("A customer"));
    save();
    startSearch();
    // Kept before the second search starts, since that one replaces the current generation.
    const quint64 first = session.generation();
    startSearch();
    // Built by hand, because file() would stamp it with the current generation.
    search::SearchBatch late;
    late.generation = first;
    late.resultType = QStringLiteral("names");
    // A saved customer, which the administrator may see, so the old generation is the only reason
    // for the count of 0.
    late.rows = {nameRow(customer)};
    session.handleResults(late);
    EXPECT_EQ(session.count(ResultKind::Customers), 0);
    // After a reset nothing is filed either, even of the search that was current.
    late.generation = session.generation();
    // The generation was read before this reset, so the batch belongs to the search that was
    // current until now.
    session.reset();
    session.handleResults(late);
    EXPECT_EQ(session.count(ResultKind::Customers), 0);
}

} // namespace
