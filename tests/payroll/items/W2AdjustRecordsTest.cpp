// The W-2 year slots and the deletion of the W-2 adjustment records, in a company made by the program.

#include "payroll/items/W2AdjustRecords.h"

#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "support/ProgramCompany.h"

namespace {

// Runs against a live company to check how a W-2 year gets its record id from the preference
// slots, and which adjustment records go when years are deleted. A slot pairs a calendar year with
// an id, and the stored records carry only that id. The tests therefore fill the slots first,
// insert records under the same ids, then count what is left for each name.
class W2AdjustRecordsTest : public programtest::ProgramCompanyBase {
protected:
    int16_t addName(const char* name, int16_t kind) {
        Name n(kind);
        n.name = QString::fromLatin1(name);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(rec > 0));
        programtest::turn();
        return int16_t(rec);
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    void put(int16_t employee, int16_t recordId) {
        store::ObjectPtr o = connection().managedObjectContext()->insert(cW2AdjustBLOBsTableID);
        o->setValue(u"recNum", employee);
        // The "year" field takes the slot's record id, such as 21 for 2025, not the calendar year.
        o->setValue(u"year", recordId);
        ASSERT_TRUE(connection().managedObjectContext()->save());
    }
    int32_t count(int16_t employee, int16_t recordId) {
        return CountRecords(connection(), cW2AdjustBLOBsTableID,
                            store::Predicate::format(QStringLiteral("recNum == %d && year == %d"),
                                                     {qint64(employee), qint64(recordId)}));
    }
    // A reference into the current preferences, so what a test writes here is what the lookups
    // read.
    std::array<ExtraDataRef, Prefs::kExtraDataRefCount>& slots() { return PrefGetPref()->W2Refs(); }
};

TEST_F(W2AdjustRecordsTest, AYearWithoutASlotTakesTheFirstFreeOne) {
    slots().fill({});
    slots()[0] = {2024, 11};
    // Index 1 stays empty between two used slots, so taking the slot after the last used one would
    // show.
    slots()[2] = {2025, 12};
    EXPECT_EQ(GetRecordId(2024), 11);
    const int16_t id = GetRecordId(2026);
    EXPECT_NE(id, 0);
    EXPECT_NE(id, 11);
    EXPECT_EQ(slots()[1].year, 2026) << "the first free slot";
    EXPECT_EQ(slots()[1].recNum, id);
    EXPECT_EQ(GetRecordId(2026), id);

    // Only empty slots are filled: index 3 becomes year 2003 with id 53. No filler year is 2027,
    // so that lookup finds neither a match nor room.
    for (int k = 0; k < kW2YearSlots; ++k) {
        if (slots()[size_t(k)].year == 0) {
            slots()[size_t(k)] = {int16_t(2000 + k), int16_t(50 + k)};
        }
    }
    EXPECT_EQ(GetRecordId(2027), 0) << "all ten slots hold other years";
    EXPECT_EQ(slots()[kW2YearSlots].year, 0) << "slots beyond the stored ten are never used";
}

TEST_F(W2AdjustRecordsTest, DeletingEveryYearOrTheYearsUpToOne) {
    const int16_t robin = addName("Robin Park", kNameEmployee);
    const int16_t sam = addName("Sam Lee", kNameEmployee);
    // A name of another kind with the same record ids shows that deletion also goes by employee.
    const int16_t vendor = addName("Paper Mill", 1);
    ASSERT_TRUE(robin > 0 && sam > 0 && vendor > 0);
    slots().fill({});
    slots()[0] = {2025, 21};
    slots()[1] = {2026, 22};
    for (int16_t who : {robin, sam, vendor}) {
        put(who, 21);
        put(who, 22);
    }
    ASSERT_TRUE(DeleteAllW2Adjustments(connection(), 2025));
    EXPECT_EQ(count(robin, 21) + count(sam, 21), 0);
    EXPECT_EQ(count(robin, 22) + count(sam, 22), 2) << "a later year stays";
    EXPECT_EQ(count(vendor, 21), 1) << "only the employees' records";
    // Year 0 sets no upper limit, so 2026's records under id 22 go too.
    ASSERT_TRUE(DeleteAllW2Adjustments(connection(), 0));
    EXPECT_EQ(count(robin, 22) + count(sam, 22), 0);
    EXPECT_EQ(slots()[0].year, 2025) << "the slots stay";
    EXPECT_EQ(slots()[1].recNum, 22);

    put(robin, 22);
    put(sam, 22);
    // Takes the record id, not the year; Sam's record shares id 22 and must survive.
    ASSERT_TRUE(DeleteW2Adjust(connection(), 22, robin));
    EXPECT_EQ(count(robin, 22), 0);
    EXPECT_EQ(count(sam, 22), 1);
}

} // namespace
