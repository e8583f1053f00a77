// The employees' year-to-date lists in a company made by the program: year slots, growing, adjusting by
// paycheck lines, comparing, purging with the W-2 adjustments.

#include "payroll/items/PayItemYTD.h"

#include "lists/kinds/EdListName.h"
#include "payroll/items/W2AdjustRecords.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "support/ProgramCompany.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

// Splits a signed count of cents into the sign, whole units and hundredths that BalCreate takes.
// The division works on the magnitude, since the sign travels on its own: -250 becomes negative, 2
// and 50. Zero counts as positive.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

// Gives the tests a company with empty year tables and short ways to add an employee, build a
// paycheck line and look at what was stored. The tests address a list by two numbers: the id of
// its year's slot and the employee's record number.
class PayItemYTDTest : public programtest::ProgramCompanyBase {
protected:
    // The paychecks are dated in 2026, whatever the day the tests run on.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    // The base makes the company first, and the preferences changed here are read after that.
    // Emptying both year tables lets a test count on the first year it uses taking slot 0.
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        PrefGetPref()->YTDRefs().fill({});
        PrefGetPref()->W2Refs().fill({});
    }
    // Writes the name in a transaction on its own edit connection. A record number above 0 commits
    // it and anything else ends the transaction as failed. The number returned is what the
    // year-to-date lists know the employee by.
    int16_t addEmployee(const char* name) {
        Name n(kNameEmployee);
        n.name = QString::fromLatin1(name);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(rec > 0));
        programtest::turn();
        return int16_t(rec);
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // Fills in the three fields that an adjustment is tested with: the pay item, its amount and
    // its wage base, both in cents. The rest of the line keeps its defaults.
    static Target line(int16_t item, int64_t amount, int64_t wages) {
        Target t;
        t.payItem = item;
        t.amount = Money(amount);
        t.wageBase = Money(wages);
        return t;
    }
    // Counts the employee's stored lists over all years, so an unchanged count shows that a
    // refused adjustment left no new list behind.
    int32_t lists(int16_t employee) {
        return CountRecords(connection(), cPayItemYTDBLOBsTableID,
                            store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(employee)}));
    }
    // Runs the sqlite3 command-line program on the company file, so the answer comes from the file
    // itself and not from objects held in memory. The program must be on the search path and gets
    // ten seconds. Trimming drops the line end, which lets callers compare the whole text.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Day, month, then years since 1900: 126 is 2026.
    const DateType june2026 = DateType(15, 6, 126);
};

// A new list has 15 entries, so the sixteenth item finds none free. The list then grows to 17,
// which leaves one blank entry after the new one.
TEST_F(PayItemYTDTest, SixteenItemsOnANewListGrowItToSeventeenEntries) {
    const int16_t robin = addEmployee("Robin Park");
    QElapsedTimer took;
    // The clock starts before the transaction opens and is read after it ends, so both the taking
    // of the year slot and the commit fall within the limit.
    took.start();
    store::BeginTransaction(connection());
    for (int16_t item = 1; item <= 16; ++item) {
        // Each item gets its own amount, its number times 100 cents, so a figure put in the wrong
        // entry would show. Item 3 gets 300 cents, which is what is taken away again below.
        ASSERT_TRUE(TFPAdjustPayItemYTD(connection(), robin, line(item, item * 100, 5000), june2026, true));
    }
    // The end of the transaction hands back an error; one that is not set means the commit went
    // through.
    ASSERT_FALSE(store::EndTransaction(connection(), true).isSet());
    EXPECT_LT(took.elapsed(), 3000) << "taking a year slot inside the recording must not wait on a lock";
    // Looks up the id that ties the stored lists to the year of the date; 0 would mean the year
    // has no slot.
    const int16_t recId = YTDRecordId(june2026);
    ASSERT_NE(recId, 0);
    auto list = ReadPayItemYTDList(connection(), recId, robin);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.numElements, 17);
    ASSERT_EQ(list->items.size(), 17u);
    // Entries count from 0, so index 15 holds item 16, and index 16 is the spare one, marked blank
    // by pay item 0.
    EXPECT_EQ(list->items[15].payItem, 16);
    EXPECT_EQ(list->items[16].payItem, 0);
    // A header of 16 bytes and 16 bytes for each entry: 16 + 16 x 17 = 288.
    EXPECT_EQ(EncodePayItemYTDBlock(*list).size(), 16 + 16 * 17);

    // Taking a line away again.
    ASSERT_TRUE(TFPAdjustPayItemYTD(connection(), robin, line(3, 300, 5000), june2026, false));
    // The list in hand was read before the subtraction, so it has to be read again. Item 3 is
    // still looked for at index 2: its figures drop to zero.
    list = ReadPayItemYTDList(connection(), recId, robin);
    EXPECT_EQ(BalCompare(list->items[2].amount, Money(0)), 0);
    EXPECT_EQ(BalCompare(list->items[2].wageBase, Money(0)), 0);
}

// Works on a list in memory alone: filling entries, turning them into bytes and back, and deleting
// items. Nothing is stored in the company.
TEST_F(PayItemYTDTest, TheBlockAndItsEntries) {
    // Slot id 7, employee 3 and room for four entries; the decoded header below must give back the
    // first two.
    PayItemYTDList list = AllocatePayItemYTDList(7, 3, 4);
    // The first increase for item 5 takes entry 0 and the second adds to it: 1000 + 500 = 1500
    // cents, with wages of 20000 + 10000 = 30000. Item 6 then takes entry 1.
    IncreasePayItemYTD(list, 5, Money(1000), Money(20000));
    IncreasePayItemYTD(list, 5, Money(500), Money(10000));
    IncreasePayItemYTD(list, 6, Money(-200), Money(0));
    // Both bytes of the bits are set and differ, so losing or swapping one on the way through the
    // block would be noticed.
    list.header.bits = 0x0102;
    const QByteArray bytes = EncodePayItemYTDBlock(list);
    auto back = DecodePayItemYTDBlock(bytes, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header.recId, 7);
    EXPECT_EQ(back->header.empRec, 3);
    EXPECT_EQ(back->header.bits, 0x0102u);
    EXPECT_EQ(BalCompare(back->items[0].amount, Money(1500)), 0);
    EXPECT_EQ(BalCompare(back->items[1].amount, Money(-200)), 0);

    // Only the low byte of the count counts, cut to what the data holds.
    QByteArray claimed = bytes;
    // The count is stored low byte first, so these two bytes would read as 0x0104, or 260, if
    // taken together. The low byte alone gives 4. Cutting the data to 48 bytes leaves room for the
    // header and two entries, and so the count falls to 2.
    claimed[0] = char(0x04);
    claimed[1] = char(0x01);
    EXPECT_EQ(DecodePayItemYTDBlock(claimed, 1)->items.size(), 4u);
    EXPECT_EQ(DecodePayItemYTDBlock(claimed.left(16 + 16 * 2), 1)->items.size(), 2u);

    // Deleting an item into one without an entry moves the figures into the freed entry.
    EXPECT_TRUE(DeletePayItemYTD(list, 5, 9));
    // Item 5's entry is freed before a place for item 9 is sought, so item 9 lands at index 0 with
    // the wages of 30000.
    EXPECT_EQ(list.items[0].payItem, 9);
    EXPECT_EQ(BalCompare(list.items[0].wageBase, Money(30000)), 0);
    // With 0 there is no item to take the figures over. The result is false although the entry has
    // been cleared, so false doesn't mean that the list is unchanged.
    EXPECT_FALSE(DeletePayItemYTD(list, 6, 0));
    EXPECT_EQ(list.items[1].payItem, 0);
    // Item 42 has no entry, so there is nothing to move, and decreasing it doesn't make the list
    // longer.
    EXPECT_FALSE(DeletePayItemYTD(list, 42, 9));
    DecreasePayItemYTD(list, 42, Money(1), Money(1));
    EXPECT_EQ(list.items.size(), 4u);
}

// First an adjustment to a list with marks set, then one for a year that can get no slot.
TEST_F(PayItemYTDTest, RecordingALineClearsTheW2MarksAndTenTakenYearsRefuseIt) {
    const int16_t robin = addEmployee("Robin Park");
    ASSERT_TRUE(TFPAdjustPayItemYTD(connection(), robin, line(1, 100, 100), june2026, true));
    auto list = ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin);
    // Sets the two lowest bits and one in the high byte. After the next adjustment 0x0103 must
    // have become 0x0100: the low two are cleared and the high one stays.
    list->header.bits = 0x0103;
    ASSERT_TRUE(WritePayItemYTDList(connection(), *list));
    ASSERT_TRUE(TFPAdjustPayItemYTD(connection(), robin, line(1, 100, 100), june2026, true));
    EXPECT_EQ(ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin)->header.bits, 0x0100u);

    // Fills every slot with other years. Neither 60 to 69 nor 100 to 109 includes the year of
    // june2026, so the lookup finds no match and no free slot. This also overwrites the slot taken
    // in the first half of the test.
    for (int k = 0; k < kYTDYearSlots; ++k) {
        PrefGetPref()->YTDRefs()[size_t(k)] = {int16_t(100 + k), int16_t(60 + k)};
    }
    // The list from the first half is still stored, so the count is compared with this one and not
    // with zero.
    const int32_t before = lists(robin);
    alerts.shown.clear();
    EXPECT_FALSE(TFPAdjustPayItemYTD(connection(), robin, line(1, 100, 100), june2026, true));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("ten years")));
    EXPECT_EQ(lists(robin), before) << "nothing stored";
    // Even when called with true, the lookup has no slot to give and answers 0.
    EXPECT_EQ(YTDRecordId(june2026, true), 0);
}

// The same figures are compared three times: without mending while nothing is stored, with
// mending, and without it again. The results are -1, 0 and 0, the last because the second call
// stored them.
TEST_F(PayItemYTDTest, ComparingWithAndWithoutMending) {
    const int16_t robin = addEmployee("Robin Park");
    // The calls pass a count of 4, but the third entry ends the figures early, so item 6 must not
    // reach the list.
    const PayYTD figures[] = {{4, Money(1000)}, {5, Money(2500)}, {0xFFFF, {}}, {6, Money(1)}};
    EXPECT_EQ(TFPCompareYTDEmpBal(connection(), june2026, figures, robin, 4, false), -1);
    EXPECT_EQ(lists(robin), 0) << "nothing stored";
    EXPECT_EQ(TFPCompareYTDEmpBal(connection(), june2026, figures, robin, 4, true), 0);
    auto list = ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin);
    ASSERT_TRUE(list);
    // Mending made a list of the usual new size, 15 entries, with two of them used.
    EXPECT_EQ(list->items.size(), 15u);
    EXPECT_EQ(list->items[1].payItem, 5);
    EXPECT_EQ(list->items[2].payItem, 0) << "the entries end at 0xFFFF";
    EXPECT_EQ(TFPCompareYTDEmpBal(connection(), june2026, figures, robin, 4, false), 0);
}

// A year is purged once the date reaches its last day. With 31 December 2011, 2010 and 2011 go;
// with 30 December, 2010 alone. The mark is the last year expected to go, in years since 1900.
TEST_F(PayItemYTDTest, PurgingTheYearsUpToTheDate) {
    const int16_t robin = addEmployee("Robin Park");
    for (auto [date, mark] : {std::pair{DateType(31, 12, 111), 111}, {DateType(30, 12, 111), 110}}) {
        Prefs* prefs = PrefGetPref();
        // The second round must not find the slots left by the first, or 2010 would not be sure of
        // slot 0.
        prefs->YTDRefs().fill({});
        prefs->W2Refs().fill({});
        const DateType in2010(1, 6, 110), in2011(1, 6, 111), in2012(1, 6, 112);
        for (DateType d : {in2010, in2011, in2012}) {
            ASSERT_TRUE(TFPAdjustPayItemYTD(connection(), robin, line(1, 100, 100), d, true));
            // The W-2 slots are looked up by the full year, such as 2011, while the year-to-date
            // slots are looked up by a date. The record made here carries the slot's id in its
            // year field, not the year itself.
            const int16_t w2 = GetRecordId(int16_t(d.GetFullYear()));
            store::ObjectPtr o = connection().managedObjectContext()->insert(cW2AdjustBLOBsTableID);
            o->setValue(u"recNum", robin);
            o->setValue(u"year", w2);
            ASSERT_TRUE(connection().managedObjectContext()->save());
        }
        // The ids are taken before the purge because a purged year gives up its slot. The records
        // are then looked for under the ids they were stored with.
        const int16_t id2011 = YTDRecordId(in2011), id2012 = YTDRecordId(in2012), w2011 = GetRecordId(2011);
        EXPECT_EQ(TFPPurgeOldYTD(connection(), date), 1);
        EXPECT_EQ(YTDRecordId(in2010), 0) << mark;
        EXPECT_EQ(YTDRecordId(in2011) != 0, mark == 110) << mark;
        EXPECT_EQ(YTDRecordId(in2012), id2012) << mark;
        EXPECT_EQ(ReadPayItemYTDList(connection(), id2011, robin).has_value(), mark == 110) << mark;
        EXPECT_EQ(CountRecords(connection(), cW2AdjustBLOBsTableID,
                               store::Predicate::format(QStringLiteral("year == %d"), {qint64(w2011)})),
                  mark == 110 ? 1 : 0)
            << mark;
        EXPECT_EQ(prefs->W2Refs()[0].year, 0) << "2010's slot is freed";
        // Emptying the year tables doesn't remove stored records, so these are deleted here.
        // Otherwise the next round, with the same employee, could count lists and adjustments left
        // over from this one.
        DBDeleteRecords(connection(), cPayItemYTDBLOBsTableID, store::Predicate::truePredicate());
        DBDeleteRecords(connection(), cW2AdjustBLOBsTableID, store::Predicate::truePredicate());
    }
}

} // namespace

namespace {

// Adds a whole paycheck to the fixture, so that the lists are changed by recording, voiding and
// deleting transactions instead of by direct calls.
class PayItemYTDEngineTest : public PayItemYTDTest {
protected:
    // A paycheck of the employee paid from the bank: wages on an expense, withholding on a liability.
    std::unique_ptr<TEditType> paycheck(int16_t employee, int16_t bank, int16_t expense, int16_t liability) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 20;
        TransType& t = *e->newT;
        t.date = june2026;
        // Makes room for the lines before they are filled in. The bank line at index 0 comes on
        // top of the two asked for, which is why three are written.
        EXPECT_TRUE(t.SetTotTargets(2));
        // The lines add up to zero: -900.00 from the bank, 1000.00 of wages and -100.00 withheld.
        // Pay item 0 marks the bank line as having no item.
        const struct {
            int16_t accnt;
            int64_t cents;
            int16_t item;
        } lines[] = {{bank, -90000, 0}, {expense, 100000, 3}, {liability, -10000, 4}};
        for (size_t i = 0; i < 3; ++i) {
            Target& l = t.targs[i];
            l.accnt = lines[i].accnt;
            l.amount = Money(lines[i].cents);
            l.payItem = lines[i].item;
            // The bank line alone names the employee as its name; the wage and withholding lines
            // carry the employee in siblingName.
            l.name = i == 0 ? employee : int16_t(0);
            l.siblingName = employee;
            l.wageBase = Money(i == 0 ? 0 : 100000);
        }
        t.targs[0].isSource = true;
        t.numAccntTargs = 2;
        return e;
    }
};

// Follows one paycheck through recording and deletion, reading the employee's list after each.
TEST_F(PayItemYTDEngineTest, RecordingAndDeletingAPaycheckAdjustTheEmployeesList) {
    const int16_t robin = addEmployee("Robin Park");
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    ASSERT_TRUE(robin > 0 && bank > 0 && expense > 0 && liability > 0);
    auto edit = paycheck(robin, bank, expense, liability);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    // The edit gets the same connection that is passed to the recording.
    edit->connection = c;
    const int32_t master = RecordTrans(*c, *edit, false);
    ASSERT_GT(master, 0);
    programtest::turn();
    auto list = ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin);
    ASSERT_TRUE(list) << "the recording made the employee's list";
    // Two entries are expected from three lines, as the bank line has no pay item. The wages come
    // first, then the withholding with its minus sign kept.
    ASSERT_GE(list->items.size(), 2u);
    EXPECT_EQ(list->items[0].payItem, 3);
    EXPECT_EQ(BalCompare(list->items[0].amount, Money(100000)), 0);
    EXPECT_EQ(list->items[1].payItem, 4);
    EXPECT_EQ(BalCompare(list->items[1].amount, Money(-10000)), 0);
    // The stored value: the byte-order tag 1, then the block of 16 + 16 x 15 bytes.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT length(ZBLOBDATA) || ' ' || hex(substr(ZBLOBDATA, 1, 3)) FROM "
                                    "ZPAYITEMYTDBLOBS WHERE ZRECNUM = %1;")
                         .arg(robin)),
              QStringLiteral("257 010F00"));

    ASSERT_TRUE(DeleteTrans(*c, *edit, true, nullptr));
    programtest::turn();
    list = ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin);
    // Deleting the paycheck subtracts its figures but leaves the list in place, with item 3 at
    // zero.
    ASSERT_TRUE(list);
    EXPECT_EQ(BalCompare(list->items[0].amount, Money(0)), 0) << "taken away again";
}

} // namespace

namespace {

// A refusal while the employee's list is being adjusted must undo the whole recording, lines
// included.
TEST_F(PayItemYTDEngineTest, WithTenOtherYearsKeptARecordingIsRefusedAndStoresNothing) {
    const int16_t robin = addEmployee("Robin Park");
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    for (int k = 0; k < kYTDYearSlots; ++k) {
        PrefGetPref()->YTDRefs()[size_t(k)] = {int16_t(100 + k), int16_t(60 + k)};
    }
    // Counts the transaction lines of the whole company beforehand, so the check doesn't depend on
    // what the company already holds.
    const int64_t lines =
        CountRecords(connection(), QStringLiteral("targs"), store::Predicate::truePredicate());
    auto edit = paycheck(robin, bank, expense, liability);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    edit->connection = c;
    alerts.shown.clear();
    // A recording that succeeds returns a number above 0, so 0 or less stands for the refusal.
    EXPECT_LE(RecordTrans(*c, *edit, false), 0);
    programtest::turn();
    ASSERT_GE(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("ten years")));
    EXPECT_EQ(CountRecords(connection(), QStringLiteral("targs"), store::Predicate::truePredicate()), lines);
    EXPECT_EQ(lists(robin), 0);
}

} // namespace

namespace {

// Checks who counts as paid in a year, and how the processed mark in an employee's list decides
// whether the year's W-2s are done.
TEST_F(PayItemYTDEngineTest, PaychecksOfAYearAndTheW2sProcessedBeforeCondensing) {
    const int16_t robin = addEmployee("Robin Park");
    const int16_t sam = addEmployee("Sam Lee");
    const int16_t bank = addAccount("Checking", 0);
    const int16_t expense = addAccount("Payroll Expenses", 13);
    const int16_t liability = addAccount("Payroll Liabilities", 7);
    EXPECT_TRUE(ProcessedAllW2s(connection(), june2026)) << "nobody paid";
    auto edit = paycheck(robin, bank, expense, liability);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    edit->connection = c;
    ASSERT_GT(RecordTrans(*c, *edit, false), 0);
    programtest::turn();
    // The day and month don't matter: 1 January 2026 finds the paycheck of 15 June 2026. The next
    // two lines show that the year and the employee do.
    EXPECT_TRUE(TFPHasPayChecksThisYear(connection(), robin, DateType(1, 1, 126)));
    EXPECT_FALSE(TFPHasPayChecksThisYear(connection(), robin, DateType(1, 1, 125)));
    EXPECT_FALSE(TFPHasPayChecksThisYear(connection(), sam, june2026));

    EXPECT_FALSE(ProcessedAllW2s(connection(), DateType(31, 12, 126))) << "2026's W-2s not processed";
    EXPECT_TRUE(ProcessedAllW2s(connection(), DateType(31, 12, 125))) << "a year before the paycheck";
    auto list = ReadPayItemYTDList(connection(), YTDRecordId(june2026), robin);
    ASSERT_TRUE(list);
    // Adds the mark to the bits already there. It changes the copy in memory, so the list has to
    // be written back before the next check can see it.
    list->header.bits |= kYTDW2Processed;
    ASSERT_TRUE(WritePayItemYTDList(connection(), *list));
    EXPECT_TRUE(ProcessedAllW2s(connection(), DateType(31, 12, 126)));

    // A voided paycheck is no paycheck of the year.
    auto opened = NewTEditType();
    // Loads the recorded paycheck into a fresh edit, finding it by the master number on the first
    // line of the one just recorded.
    ASSERT_TRUE(FillTEditBuffer(*c, uint32_t(edit->newT->targs[0].master), *opened, 1, false));
    opened->connection = c;
    ASSERT_TRUE(TEditVoidTrans(nullptr, *opened));
    // Voiding changes the opened edit; recording it is what stores the voided paycheck, so the
    // check comes after this.
    ASSERT_GT(RecordTrans(*c, *opened, false), 0);
    programtest::turn();
    EXPECT_FALSE(TFPHasPayChecksThisYear(connection(), robin, june2026));
}

} // namespace
