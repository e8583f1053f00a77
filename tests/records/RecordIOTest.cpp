// Record I/O over the store: writes and their commits, settings, binary values, counts and cursors.

#include "RecordStoreFixture.h"

using namespace recordtest;
using store::Predicate;

namespace {
// The remaining fields keep what Accnt's own initialisation gives them. A test that depends on
// another field, such as reimbAccnt, sets it on the returned record before writing it.
Accnt account(int32_t recNum, const QString& name) {
    Accnt a;
    a.recNum = recNum;
    a.name = name;
    return a;
}
const QString kRecNum = QStringLiteral("recNum");
} // namespace

class RecordIOTest : public RecordStoreTest {
protected:
    // A new connection is opened for each call, so the count shows what has been committed to the
    // file and leaves out what is still pending on conn.
    int32_t storedAccounts() { return CountRecords(*connection(), cAccountsTableID, Predicate()); }
};

// The file is counted through storedAccounts after each step: 0 after the inner end, 1 after the
// outer end, and still 1 after the second, cancelled pair.
TEST_F(RecordIOTest, WriteInsideTransactionReachesFileOnlyAtOutermostCommit) {
    BeginTransaction(*conn);
    BeginTransaction(*conn);
    // The answer 1 comes before anything is saved. Inside a transaction it tells that the write
    // was taken, not that it reached the file.
    EXPECT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 1, account(1, QStringLiteral("Cash")), kRecNum));
    EXPECT_FALSE(EndTransaction(*conn, true).isSet());
    EXPECT_EQ(storedAccounts(), 0); // inner end: nothing saved yet
    EXPECT_FALSE(EndTransaction(*conn, true).isSet());
    EXPECT_EQ(storedAccounts(), 1);

    // An end without commit at any level fails the whole transaction and drops its writes.
    BeginTransaction(*conn);
    BeginTransaction(*conn);
    DBWriteRecord(*conn, cAccountsTableID, 2, account(2, QStringLiteral("Bank")), kRecNum);
    // Only the inner level refuses here. The outer end below asks for a commit and still gets
    // UserCancelled, so a caller must check the error of the outermost end even when it passes
    // true.
    EndTransaction(*conn, false);
    const store::Error e = EndTransaction(*conn, true);
    EXPECT_EQ(e.code, store::codes::UserCancelled);
    EXPECT_EQ(storedAccounts(), 1);
    EXPECT_FALSE(CommitPendingChanges(*conn).isSet());
    EXPECT_EQ(storedAccounts(), 1); // the dropped write does not come back with a later commit
}

TEST_F(RecordIOTest, WritesUpdateInPlaceRefuseAmbiguousKeysAndReplaceDeletedObjects) {
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 1, account(1, QStringLiteral("Cash")), kRecNum));
    // The same key as the write before, so the existing object is found and changed: the count
    // stays 1 and the name becomes "Petty cash". A write that always inserted would give 2.
    ASSERT_EQ(1,
              DBWriteRecord(*conn, cAccountsTableID, 1, account(1, QStringLiteral("Petty cash")), kRecNum));
    EXPECT_EQ(storedAccounts(), 1);
    Accnt back;
    // Reading over a new connection shows that a write outside a transaction commits by itself,
    // with no call to CommitPendingChanges.
    ASSERT_EQ(kReadFound, DBReadRecord(*connection(), cAccountsTableID, 1, &back, kRecNum));
    EXPECT_EQ(back.name, QStringLiteral("Petty cash"));

    // The key wins over the record's own number.
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 3, account(99, QStringLiteral("Keyed")), kRecNum));
    // The object is found under 3 although its record said 99. The two-match predicate below
    // counts on that.
    EXPECT_EQ(CountRecords(*conn, cAccountsTableID, Predicate::format(QStringLiteral("recNum == 3"))), 1);

    // Two matches: nothing is written.
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 4, account(4, QStringLiteral("Twin")), kRecNum));
    const Predicate twins = Predicate::format(QStringLiteral("recNum == 3 || recNum == 4"));
    // This overload takes the predicate itself in place of a key and its attribute. It matches
    // accounts 3 and 4, so the answer is 0 and neither takes the name "Changed".
    EXPECT_EQ(0, DBWriteRecord(*conn, cAccountsTableID, account(5, QStringLiteral("Changed")), twins));
    EXPECT_EQ(CountRecords(*conn, cAccountsTableID, Predicate::format(QStringLiteral("name == 'Changed'"))),
              0);

    // An object deleted in the context is replaced by a new one with the same key.
    store::ObjectPtr one = byRecNum(*conn, cAccountsTableID, 1);
    ASSERT_TRUE(one);
    ctx().deleteObject(one);
    // The deletion is still pending when this write runs. The count of 1 in the file rules out
    // both wrong outcomes: 2 if the old row stayed beside the new one, 0 if the new values went to
    // the deleted object.
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 1, account(1, QStringLiteral("Again")), kRecNum));
    EXPECT_EQ(CountRecords(*connection(), cAccountsTableID, Predicate::format(QStringLiteral("recNum == 1"))),
              1);

    // Deleting by number, then reading gives "not found".
    EXPECT_FALSE(DBDeleteRecord(*conn, cAccountsTableID, 1).isSet());
    EXPECT_EQ(kReadNotFound, DBReadRecord(*connection(), cAccountsTableID, 1, &back, kRecNum));
    // An unknown entity is told apart from a missing record: kReadFailed here, kReadNotFound
    // above. Callers that treat both alike lose that difference.
    EXPECT_EQ(kReadFailed, DBReadRecord(*conn, QStringLiteral("noSuchEntity"), 1, &back, kRecNum));
}

TEST_F(RecordIOTest, BuiltInItemIsLeftOutOfReadsOfItemsOnly) {
    Item group;
    group.recNum = kBuiltInItemRecNum;
    group.name = QStringLiteral("group");
    ASSERT_EQ(1, DBWriteRecord(*conn, cItemsTableID, uint32_t(kBuiltInItemRecNum), group, kRecNum));
    // The account is the control. The same read with 32001 finds it in accounts, so the exclusion
    // belongs to the items table and not to the number.
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 32001, account(32001, QStringLiteral("a")), kRecNum));
    Item item;
    // A marker value: a read that finds nothing must leave the caller's record as it was, not
    // clear it.
    item.name = QStringLiteral("untouched");
    EXPECT_EQ(kReadNotFound, DBReadRecord(*conn, cItemsTableID, 32001, &item, kRecNum));
    EXPECT_EQ(item.name, QStringLiteral("untouched"));
    Accnt a;
    EXPECT_EQ(kReadFound, DBReadRecord(*conn, cAccountsTableID, 32001, &a, kRecNum));
}

TEST_F(RecordIOTest, CompanySettingsAreTextUnderTheirKey) {
    EXPECT_EQ(1, DBWriteBOOL(*conn, cCompanySettingsTableID, cWasRoundTrippedKey, true));
    EXPECT_EQ(1, DBWriteLong(*conn, cCompanySettingsTableID, cPayrollChoiceKey, -42));
    EXPECT_EQ(1, DBWriteString(*conn, cCompanySettingsTableID, cCompanyNameKey, QStringLiteral("Acme")));
    EXPECT_EQ(1, DBWriteString(*conn, cCompanySettingsTableID, cCompanyNameKey, QStringLiteral("Acme Ltd")));
    auto fresh = connection();
    // The start value is neither 0 nor 1, so the 1 expected below can only have been put there by
    // the read.
    uint8_t flag = 7;
    int32_t n = 0;
    EXPECT_EQ(kReadFound, DBReadBOOL(*fresh, cCompanySettingsTableID, cWasRoundTrippedKey, &flag));
    EXPECT_EQ(flag, 1);
    // The flag written with DBWriteBOOL is read back as a string, which pins the stored form: true
    // is the text "1".
    EXPECT_EQ(DBReadString(*fresh, cCompanySettingsTableID, cWasRoundTrippedKey), QStringLiteral("1"));
    EXPECT_EQ(kReadFound, DBReadLong(*fresh, cCompanySettingsTableID, cPayrollChoiceKey, &n));
    EXPECT_EQ(n, -42);
    EXPECT_EQ(DBReadString(*fresh, cCompanySettingsTableID, cCompanyNameKey), QStringLiteral("Acme Ltd"));
    // The company name was written twice. One row for the key shows that the second write replaced
    // the first instead of adding a row beside it, where a later read could find either.
    EXPECT_EQ(CountRecords(*fresh, cCompanySettingsTableID,
                           Predicate::format(QStringLiteral("key == %@"), {cCompanyNameKey})),
              1);
    // Missing keys: nil text, untouched out values; conversions' "YES" reads as true.
    EXPECT_TRUE(DBReadString(*fresh, cCompanySettingsTableID, QStringLiteral("missing")).isNull());
    // n still holds -42 from the read above, which makes it the marker for an out value that must
    // not be touched.
    EXPECT_EQ(kReadNotFound, DBReadLong(*fresh, cCompanySettingsTableID, QStringLiteral("missing"), &n));
    EXPECT_EQ(n, -42);
    DBWriteString(*conn, cCompanySettingsTableID, cConvertedFromCIndexKey, QStringLiteral("YES"));
    DBReadBOOL(*conn, cCompanySettingsTableID, cConvertedFromCIndexKey, &flag);
    EXPECT_EQ(flag, 1);
    // A key with quote and wildcard characters is matched as it stands.
    DBWriteString(*conn, cCompanySettingsTableID, QStringLiteral("a' OR '1'='1*"), QStringLiteral("x"));
    EXPECT_EQ(DBReadString(*conn, cCompanySettingsTableID, QStringLiteral("a' OR '1'='1*")),
              QStringLiteral("x"));
    // The shorter key must find nothing. The stored key begins with the same letter, so a match by
    // prefix or wildcard would return "x" here.
    EXPECT_TRUE(DBReadString(*conn, cCompanySettingsTableID, QStringLiteral("a")).isNull());
}

TEST_F(RecordIOTest, BinaryValuesUnderKeys) {
    // The zeros are deliberate: the length is passed separately, and code that treated the bytes
    // as a C string would stop after the first one and keep 1 byte of 4.
    const char bytes[] = {1, 0, 2, 0};
    EXPECT_TRUE(WriteBLOB(*conn, cBlobsTableID, 52u, bytes, 4, kByteOrderLittle, kRecNum,
                          QStringLiteral("blobData")));
    // The key may also be text held in another attribute. Only the first 2 of the 4 bytes are
    // handed over, hence the length of 2 checked below.
    EXPECT_TRUE(WriteBLOB(*conn, cToolbarSettingsTableID, QStringLiteral("ada"), bytes, 2, 0,
                          QStringLiteral("userName"), QStringLiteral("toolbarBlob")));
    auto fresh = connection();
    auto b = ReadBLOB(*fresh, cBlobsTableID, 52u, kRecNum, QStringLiteral("blobData"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->data(), QByteArray(bytes, 4));
    EXPECT_EQ(b->byteOrder(), kByteOrderLittle);
    auto t = ReadBLOB(*fresh, cToolbarSettingsTableID, QStringLiteral("ada"), QStringLiteral("userName"),
                      QStringLiteral("toolbarBlob"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->length(), 2);
    EXPECT_FALSE(ReadBLOB(*fresh, cBlobsTableID, 75u, kRecNum, QStringLiteral("blobData")));
    // Writing again replaces the value in the same object.
    WriteBLOB(*conn, cBlobsTableID, 52u, bytes, 1, kByteOrderBig, kRecNum, QStringLiteral("blobData"));
    // The rewrite changed both the length and the byte order. One row in the table shows that it
    // went to the existing object, and the byte order read next shows that the new value is the
    // one stored.
    EXPECT_EQ(CountRecords(*connection(), cBlobsTableID, Predicate()), 1);
    EXPECT_EQ(ReadBLOB(*connection(), cBlobsTableID, 52u, kRecNum, QStringLiteral("blobData"))->byteOrder(),
              kByteOrderBig);
}

TEST_F(RecordIOTest, CountsAndColumnUpdates) {
    for (int i = 1; i <= 3; ++i) {
        Accnt a = account(i, QStringLiteral("A%1").arg(i));
        // Accounts 1 and 2 get 7 and account 3 gets 9, so an update from 7 has two rows to change
        // and one to leave alone.
        a.reimbAccnt = int16_t(i == 3 ? 9 : 7);
        DBWriteRecord(*conn, cAccountsTableID, uint32_t(i), a, kRecNum);
    }
    EXPECT_TRUE(TableHasColumnEquals(*conn, cAccountsTableID, QStringLiteral("reimbAccnt"), 7));
    // The answer is a success flag and not a row count: it is 1 although two accounts go from 7 to
    // 8.
    EXPECT_EQ(1, DBUpdateColumn(*conn, cAccountsTableID, QStringLiteral("reimbAccnt"), 7, 8));
    auto fresh = connection();
    EXPECT_FALSE(TableHasColumnEquals(*fresh, cAccountsTableID, QStringLiteral("reimbAccnt"), 7));
    EXPECT_EQ(CountRecords(*fresh, cAccountsTableID, Predicate::format(QStringLiteral("reimbAccnt == 8"))),
              2);
    // A count that cannot be made answers the largest number, which reads as found.
    EXPECT_EQ(CountRecords(*fresh, QStringLiteral("noSuchEntity"), Predicate()), 2147483647);
}

TEST_F(RecordIOTest, CursorsWalkOnceAndRestartOnNewVariables) {
    for (int i = 1; i <= 3; ++i)
        DBWriteRecord(*conn, cAccountsTableID, uint32_t(i), account(i, QStringLiteral("A%1").arg(i)),
                      kRecNum);
    // Step answers 0 when it has moved to an object and 1 at the end, and goes on answering 1 when
    // called again. Before the first Step the record number is 0.
    DatabaseDBKeyWithRecNum one(*conn, cAccountsTableID, 1);
    EXPECT_EQ(one.GetRecNum(), 0u);
    EXPECT_EQ(one.Step(), 0);
    EXPECT_EQ(one.Step(), 1);
    EXPECT_EQ(one.Step(), 1);

    Accnt rec;
    // The cursor keeps the address of rec and each successful Step fills it, so rec is declared
    // first and outlives the cursor.
    DatabaseDBKeyWithPointer cursor(*conn, cAccountsTableID, &rec);
    // False means descending: with accounts 1 to 3 and LOW at 2, the steps give 3, then 2, then
    // the end.
    cursor.AddOrderBy(kRecNum, false);
    cursor.predicates << Predicate::format(QStringLiteral("recNum >= $LOW"));
    cursor.substitutionVariables.insert(QStringLiteral("LOW"), 2);
    ASSERT_EQ(cursor.Step(), 0);
    EXPECT_EQ(cursor.GetRecNum(), 3u);
    EXPECT_EQ(rec.name, QStringLiteral("A3"));
    ASSERT_EQ(cursor.Step(), 0);
    EXPECT_EQ(rec.recNum, 2);
    EXPECT_EQ(cursor.Step(), 1);
    // Changing a variable is enough to start over, even after the end was reached. With LOW at 1
    // the order is still descending, so the first object is 3 again.
    cursor.substitutionVariables.insert(QStringLiteral("LOW"), 1);
    ASSERT_EQ(cursor.Step(), 0); // a new fetch from its first object
    EXPECT_EQ(cursor.GetRecNum(), 3u);

    DatabaseEnumerator all(*conn, cAccountsTableID);
    EXPECT_EQ(all.results().size(), 3u);
}

namespace {
const char kBytes[] = {1, 0, 2, 0};
const QString kBlobData = QStringLiteral("blobData");
// SetUp stores kOldKey and leaves kNewKey out, so the pair drives both paths of a setting write: a
// new row and a change to an existing one.
const QString kNewKey = QStringLiteral("created");
const QString kOldKey = QStringLiteral("old");

struct FailingWrite {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. They use namespace
    // constants and the connection passed in.
    int (*write)(store::TFCoreDataAccess& c);
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailingWrite. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FailingWrite& w, std::ostream* os) {
    *os << w.name;
}

const FailingWrite kFailingWrites[] = {
    {"StringNewKey",
     [](store::TFCoreDataAccess& c) {
         return DBWriteString(c, cCompanySettingsTableID, kNewKey, QStringLiteral("x"));
     }},
    {"StringOldKey",
     [](store::TFCoreDataAccess& c) {
         return DBWriteString(c, cCompanySettingsTableID, kOldKey, QStringLiteral("x"));
     }},
    {"LongNewKey",
     [](store::TFCoreDataAccess& c) { return DBWriteLong(c, cCompanySettingsTableID, kNewKey, 5); }},
    {"LongOldKey",
     [](store::TFCoreDataAccess& c) { return DBWriteLong(c, cCompanySettingsTableID, kOldKey, 5); }},
    {"BoolNewKey",
     [](store::TFCoreDataAccess& c) { return DBWriteBOOL(c, cCompanySettingsTableID, kNewKey, true); }},
    {"BoolOldKey",
     [](store::TFCoreDataAccess& c) { return DBWriteBOOL(c, cCompanySettingsTableID, kOldKey, false); }},
    // Account 1 holds the pending rename: the update takes back its own change of that object only.
    {"UpdateColumn",
     [](store::TFCoreDataAccess& c) {
         // 13 is a mark the accounts trigger refuses. Both accounts hold 7, so the update touches
         // account 1, which already carries the rename, and account 2, which carries nothing.
         return DBUpdateColumn(c, cAccountsTableID, QStringLiteral("reimbAccnt"), 7, 13);
     }},
    {"RecordOld",
     [](store::TFCoreDataAccess& c) {
         // Account 2 exists, so this is refused as an UPDATE; the next entry uses number 4, which
         // does not exist, and is refused as an INSERT.
         return DBWriteRecord(c, cAccountsTableID, 2, account(2, QStringLiteral("Refused")), kRecNum);
     }},
    {"RecordNew",
     [](store::TFCoreDataAccess& c) {
         return DBWriteRecord(c, cAccountsTableID, 4, account(4, QStringLiteral("Refused")), kRecNum);
     }},
    {"BlobOldKey",
     [](store::TFCoreDataAccess& c) {
         // WriteBLOB answers a bool, and the conversion turns false into the 0 expected of every
         // entry.
         return int(WriteBLOB(c, cBlobsTableID, 52u, kBytes, 2, kByteOrderBig, kRecNum, kBlobData));
     }},
    {"BlobNewKey",
     [](store::TFCoreDataAccess& c) {
         return int(WriteBLOB(c, cBlobsTableID, 53u, kBytes, 2, kByteOrderBig, kRecNum, kBlobData));
     }},
};
} // namespace

// A write whose commit fails answers failure and takes back that write alone: changes pending on the
// connection before it stay, reach the file with the next commit, and take nothing of the failed write
// with them.
class FailedCommitTest : public RecordIOTest, public ::testing::WithParamInterface<FailingWrite> {
protected:
    // The order matters: the rows are saved while the file still accepts them, then the triggers
    // are created, and the rename comes last so that no earlier write commits it.
    void SetUp() override {
        RecordIOTest::SetUp();
        for (int i = 1; i <= 2; ++i) {
            Accnt a = account(i, QStringLiteral("A%1").arg(i));
            a.reimbAccnt = 7;
            ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, uint32_t(i), a, kRecNum));
        }
        ASSERT_EQ(1, DBWriteString(*conn, cCompanySettingsTableID, kOldKey, QStringLiteral("before")));
        ASSERT_TRUE(WriteBLOB(*conn, cBlobsTableID, 52u, kBytes, 4, kByteOrderLittle, kRecNum, kBlobData));
        // The file refuses every change of settings and binary values, and accounts given the marks.
        const QByteArray refusedAccount =
            " WHEN NEW." + column(cAccountsTableID, QStringLiteral("reimbAccnt")) + " = 13 OR NEW." +
            column(cAccountsTableID, QStringLiteral("name")) + " = 'Refused'";
        QByteArray sql;
        // Three tables times two operations give six triggers. An empty condition refuses every
        // row; the accounts condition lets other changes through, the pending rename among them.
        for (const auto& [t, when] : {std::pair{table(cCompanySettingsTableID), QByteArray()},
                                      std::pair{table(cBlobsTableID), QByteArray()},
                                      std::pair{table(cAccountsTableID), refusedAccount}})
            for (const char* op : {"INSERT", "UPDATE"}) {
                const QByteArray name = "refuse_" + t + '_' + op;
                triggers << name;
                // ABORT makes the statement fail with an error, which is what turns the commit of
                // the tested write into a failure. NEW is the row as it would be after the change.
                sql += "CREATE TRIGGER " + name + " BEFORE " + op + " ON " + t + when +
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
            }
        store::Error e;
        ASSERT_TRUE(ctx().store().exec(sql, &e)) << e.description().toStdString();
        // Pending on the connection before the failing write.
        renamed = byRecNum(*conn, cAccountsTableID, 1);
        ASSERT_TRUE(renamed);
        // Set on the object directly, because DBWriteRecord would commit it and leave nothing
        // pending.
        renamed->setValue(u"name", QStringLiteral("Renamed"));
    }

    QByteArray table(const QString& entity) const { return model->entity(entity)->table; }
    QByteArray column(const QString& entity, const QString& attribute) const {
        return model->entity(entity)->property(attribute)->column;
    }

    // Names of the triggers SetUp created, kept so that the test can drop exactly those.
    QList<QByteArray> triggers;
    store::ObjectPtr renamed;
};

TEST_P(FailedCommitTest, AnswersFailureAndTakesBackOnlyItself) {
    EXPECT_EQ(0, GetParam().write(*conn));
    // The context holds the pending rename and nothing else.
    EXPECT_TRUE(ctx().insertedObjects().empty());
    EXPECT_TRUE(ctx().deletedObjects().empty());
    ASSERT_EQ(ctx().updatedObjects().size(), 1u);
    EXPECT_EQ(ctx().updatedObjects().front(), renamed);
    // For UpdateColumn this is the sharp check: reimbAccnt was changed on this same object and
    // must be gone from its changed keys, while name stays.
    EXPECT_EQ(renamed->changedKeys(), QStringList{QStringLiteral("name")});

    // Once the file takes changes again, the next commit writes the rename alone.
    QByteArray drop;
    // The triggers go before the commit so that any leftover of the failed write would reach the
    // file and show in the checks below, instead of being refused again.
    for (const QByteArray& t : triggers)
        drop += "DROP TRIGGER " + t + ';';
    ASSERT_TRUE(ctx().store().exec(drop, nullptr));
    EXPECT_FALSE(CommitPendingChanges(*conn).isSet());
    auto fresh = connection();
    Accnt a;
    ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cAccountsTableID, 1, &a, kRecNum));
    EXPECT_EQ(a.name, QStringLiteral("Renamed"));
    EXPECT_EQ(a.reimbAccnt, 7);
    // Account 2 had no pending change, so it must read exactly as SetUp left it. RecordOld would
    // show in its name and UpdateColumn in its reimbAccnt.
    ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cAccountsTableID, 2, &a, kRecNum));
    EXPECT_EQ(a.name, QStringLiteral("A2"));
    EXPECT_EQ(a.reimbAccnt, 7);
    EXPECT_EQ(storedAccounts(), 2);
    EXPECT_EQ(DBReadString(*fresh, cCompanySettingsTableID, kOldKey), QStringLiteral("before"));
    // One setting, two accounts and one binary value are what SetUp saved. A higher count would
    // mean that an object inserted by a failed write had survived.
    EXPECT_EQ(CountRecords(*fresh, cCompanySettingsTableID, Predicate()), 1);
    const auto b = ReadBLOB(*fresh, cBlobsTableID, 52u, kRecNum, kBlobData);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->data(), QByteArray(kBytes, 4));
    EXPECT_EQ(CountRecords(*fresh, cBlobsTableID, Predicate()), 1);
}

TEST_P(FailedCommitTest, WithNothingElsePendingLeavesNothingPending) {
    // The rollback drops the rename, so whatever is pending after the write could only come from
    // the write itself.
    ctx().rollback();
    EXPECT_EQ(0, GetParam().write(*conn));
    EXPECT_FALSE(ctx().hasChanges());
}

// Each entry runs through both tests above. Its name becomes part of the test name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryWrite, FailedCommitTest, ::testing::ValuesIn(kFailingWrites),
                         [](const auto& info) { return std::string(info.param.name); });
