// Employees' payroll records in the company file: reading, writing, deleting with the year-to-date
// lists, and the released and class questions.

#include "../../transactions/TxnFixture.h"

#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"

namespace {

using txntest::Money;

// Writes payroll records under bare employee numbers and checks them through a second connection,
// so that a pass shows the data reached the store and not just the document's own context. Records
// go in through the document's connection, and putYTD inserts list rows directly to set up what a
// deletion should take or spare. The deletion test also changes the preferences' year references,
// which decide the lists that belong to held years, and puts them back at the end.
class EmpDataTest : public txntest::CompanyTest {
protected:
    int64_t countOf(const QString& entity, const QString& predicate) {
        auto c = freshConnection();
        return c->managedObjectContext()->count(
            store::FetchRequest(entity, store::Predicate::format(predicate)));
    }
    // The attribute holding the list's id differs between the entities, recID in one and year in
    // the other, so the caller names it. The save is what makes the row visible to countOf, which
    // opens a new connection.
    void putYTD(const QString& entity, const char* key, int employee, int value) {
        store::ObjectPtr o = doc->managedObjectContext()->insert(entity);
        o->setValue(u"recNum", employee);
        o->setValue(QString::fromLatin1(key), value);
        ASSERT_TRUE(doc->managedObjectContext()->save());
    }
};

TEST_F(EmpDataTest, AMissingRecordReadsAsDefaultsAndAWrittenOneComesBack) {
    TFPEmpType record;
    // A value other than the default is put in first, so the comparison below proves that a failed
    // read resets the record rather than leaving it alone.
    record.clas = 9;
    // The read answers 2 when the employee has no record and 100 when one is found, as further
    // down.
    EXPECT_EQ(TFPReadEmpData(doc->connection(), record, 7), 2);
    EXPECT_EQ(record, TFPEmpType());
    EXPECT_FALSE(TFPWriteEmpData(doc->connection(), nullptr, 7));

    TFPEmpType written;
    written.salary = Money(5200000);
    written.clas = 4;
    written.numHourlyPayItems = 1;
    written.hourlyPayItems[0].payItem = 3;
    written.hourlyPayItems[0].amount = Money(2250);
    written.hireDate = DateType(3, 2, 120);
    written.taxes = 0x15;
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &written, 7));
    TFPEmpType read;
    // Reading on a fresh connection rules out an answer from objects still held by the document's
    // connection.
    ASSERT_EQ(TFPReadEmpData(*freshConnection(), read, 7), 100);
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.hourlyPayItems[0].amount, Money(2250));
    EXPECT_EQ(countOf(QStringLiteral("employees"), QStringLiteral("recNum == 7")), 1);
    // Writing again updates the one record.
    written.clas = 5;
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &written, 7));
    EXPECT_EQ(countOf(QStringLiteral("employees"), QStringLiteral("recNum == 7")), 1);
}

TEST_F(EmpDataTest, DeletingTakesTheListsOfTheHeldYearsOnly) {
    Prefs* prefs = PrefGetPref();
    const auto ytd = prefs->YTDRefs();
    const auto w2 = prefs->W2Refs();
    // Each reference pairs a year with the id of that year's list. Ids 31 and 41 are therefore
    // held, while 32 and 42 match no reference set here and their rows must survive the deletion.
    prefs->YTDRefs()[0] = {2024, 31};
    prefs->W2Refs()[0] = {2024, 41};
    TFPEmpType record;
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &record, 7));
    putYTD(QStringLiteral("payItemYTDBLOBs"), "recID", 7, 31);
    putYTD(QStringLiteral("payItemYTDBLOBs"), "recID", 7, 32); // a year no longer held
    putYTD(QStringLiteral("payItemYTDBLOBs"), "recID", 8, 31); // another employee
    putYTD(QStringLiteral("w2AdjustBLOBs"), "year", 7, 41);    // keyed by the year's record id
    putYTD(QStringLiteral("w2AdjustBLOBs"), "year", 7, 42);    // a year no longer held
    ASSERT_TRUE(TFPDeleteEmpData(doc->connection(), 7));
    EXPECT_EQ(countOf(QStringLiteral("employees"), QStringLiteral("recNum == 7")), 0);
    EXPECT_EQ(countOf(QStringLiteral("payItemYTDBLOBs"), QStringLiteral("recNum == 7 && recID == 31")), 0);
    EXPECT_EQ(countOf(QStringLiteral("payItemYTDBLOBs"), QStringLiteral("recNum == 7 && recID == 32")), 1);
    EXPECT_EQ(countOf(QStringLiteral("payItemYTDBLOBs"), QStringLiteral("recNum == 8")), 1);
    EXPECT_EQ(countOf(QStringLiteral("w2AdjustBLOBs"), QStringLiteral("recNum == 7 && year == 41")), 0);
    EXPECT_EQ(countOf(QStringLiteral("w2AdjustBLOBs"), QStringLiteral("recNum == 7 && year == 42")), 1);
    // Nothing stored is no error.
    EXPECT_TRUE(TFPDeleteEmpData(doc->connection(), 7));
    prefs->YTDRefs() = ytd;
    prefs->W2Refs() = w2;
}

TEST_F(EmpDataTest, ReleasedOnOrBeforeToday) {
    // A missing record counts as released, but a stored record with no release date does not, so
    // the two must not be treated alike.
    EXPECT_TRUE(TFPEmpHasBeenReleased(doc->connection(), 7)) << "no stored record";
    TFPEmpType record;
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &record, 7));
    EXPECT_FALSE(TFPEmpHasBeenReleased(doc->connection(), 7)) << "no release date";
    record.releaseDate = GetSystemDate();
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &record, 7));
    EXPECT_TRUE(TFPEmpHasBeenReleased(doc->connection(), 7)) << "today";
    // Tomorrow is the nearest date that still counts as employed, which fixes the limit at today
    // inclusive.
    record.releaseDate = DateAdd(GetSystemDate(), 1);
    ASSERT_TRUE(TFPWriteEmpData(doc->connection(), &record, 7));
    EXPECT_FALSE(TFPEmpHasBeenReleased(doc->connection(), 7)) << "tomorrow";
}

} // namespace
