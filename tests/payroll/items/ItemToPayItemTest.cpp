// The map of service items to the payroll item last chosen for their timecard time, in a company made by
// the program: its order, its deletions, its records and their delete counts, and its connection to time
// entry and the company's close.

#include "payroll/items/ItemToPayItem.h"

#include "core/base/NotifyNames.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "purchases/PurchaseForm.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "support/ProgramCompany.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "transactions/engine/TransServices.h"

#include <QProcess>

namespace {

// Follows the map from memory to the company file and back, using the connection's shared map for
// most steps and a second map to see what a new load makes of the stored records. Changes touch
// only memory and mark the map dirty; Write, or the company's close, brings the records into line.
// Checks therefore compare entries() with the stored records, counted through the connection or
// read by sqlite3. The later tests reach the map indirectly, through deletion notices, time entry
// and closing the company.
class ItemToPayItemTest : public programtest::ProgramCompanyBase {
protected:
    // Adds one element in a transaction of its own, which is told to keep the change only if the
    // write gave a positive record number. A failure on either count returns 0, which callers test
    // for.
    template <class Record>
    int16_t add(EdListType* list, const Record& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, record);
        if (!c->endTransaction(rec > 0)) {
            return 0;
        }
        programtest::turn();
        return int16_t(rec);
    }
    int16_t addService(const char* name) {
        Item i;
        i.name = QString::fromLatin1(name);
        i.type = kItemTypeService;
        return add(gpItemList(), i);
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // Counts the records in the store, which may differ from the map's entries until the map is
    // written.
    int32_t stored() {
        return CountRecords(connection(), cItemToPayItemsTableID, store::Predicate::truePredicate());
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Keeps the order of entries(), so comparing with a list of pairs checks sorting and content
    // at once.
    static std::vector<std::pair<int16_t, int16_t>> pairs(const CItemToPayItem& map) {
        std::vector<std::pair<int16_t, int16_t>> out;
        for (const ItemToPayItem& e : map.entries()) {
            out.emplace_back(e.item, e.payItem);
        }
        return out;
    }
};

using Pairs = std::vector<std::pair<int16_t, int16_t>>;

TEST_F(ItemToPayItemTest, EntriesInServiceItemOrderAndTheirRecords) {
    CItemToPayItem* map = ItemToPayItemSingleton(connection());
    ASSERT_NE(map, nullptr);
    // A second request for the same connection must give the same object, or changes made through
    // one pointer would be missed by the other.
    EXPECT_EQ(ItemToPayItemSingleton(connection()), map);
    EXPECT_FALSE(map->IsDirty());
    // Item number 0 is refused, and the valid entries that follow are set out of order, 30, 10,
    // 20, to show that the map sorts them.
    EXPECT_FALSE(map->SetPayItemForItem(0, 4));
    ASSERT_TRUE(map->SetPayItemForItem(30, 3));
    ASSERT_TRUE(map->SetPayItemForItem(10, 1));
    ASSERT_TRUE(map->SetPayItemForItem(20, 2));
    EXPECT_EQ(pairs(*map), (Pairs{{10, 1}, {20, 2}, {30, 3}}));
    ASSERT_TRUE(map->SetPayItemForItem(10, 5));
    EXPECT_EQ(pairs(*map), (Pairs{{10, 5}, {20, 2}, {30, 3}})) << "one entry, the second payroll item";
    EXPECT_EQ(map->PayItemForItem(30), 3);
    // Number 25 lies between two entries, so the search has to notice the gap and answer -1
    // instead of a neighbour's payroll item.
    EXPECT_EQ(map->PayItemForItem(25), -1);
    EXPECT_TRUE(map->IsDirty());

    // Removing the middle entry must leave the entries around it reachable. After the write, two
    // records remain of the three items set.
    map->ServiceItemDeleted(20);
    EXPECT_EQ(map->PayItemForItem(30), 3);
    ASSERT_TRUE(map->Write());
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(map->storedCount(), 2);
    EXPECT_FALSE(map->IsDirty());
    EXPECT_EQ(pairs(*map), (Pairs{{10, 5}, {30, 3}}));

    // A payroll item's deletion empties every entry naming it, as its deletion notice does for an item.
    map->SetPayItemForItem(40, 5);
    // Items 10 and 40 both name payroll item 5 by now, so one deletion has to empty more than one
    // entry.
    map->PayrollItemDeleted(5);
    // The map is not called directly here; it has to hear the notice, which carries both the
    // record number 30 and the list it belongs to.
    NotifyAll(true, NOTIFY_EDLISTDELETE, {}, NoticeValue(EdListNoticeValue(30, kItemsListID)));
    EXPECT_EQ(map->PayItemForItem(10), -1);
    EXPECT_EQ(map->PayItemForItem(30), -1);
    EXPECT_TRUE(map->IsDirty());
    // Writing a map with no live entries removes the two records stored earlier rather than
    // leaving them behind.
    ASSERT_TRUE(map->Write());
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(map->entries().empty());
}

TEST_F(ItemToPayItemTest, AServiceItemDeletedAndItsNumberUsedAgainLosesItsMapping) {
    const int16_t design = addService("Design");
    const int16_t survey = addService("Survey");
    ASSERT_GT(design, 0);
    ASSERT_GT(survey, 0);
    CItemToPayItem* map = ItemToPayItemSingleton(connection());
    map->SetPayItemForItem(design, 7);
    map->SetPayItemForItem(survey, 8);
    ASSERT_TRUE(map->Write());

    // Raising the delete count by one makes the number look reused without deleting anything: the
    // stored mapping was written under the old count and no longer matches. The cast keeps the
    // count in eight bits, so 255 would wrap to 0.
    EdListSetDeleteCountForRecNum(cItemsTableID, design,
                                  uint8_t(EdListGetDelCountForRecNum(design, cItemsTableID) + 1));
    // A separate map has to load from the store. It drops the mismatched entry but still reports
    // two stored records, since that count describes the file and not the entries.
    CItemToPayItem fresh(connection());
    EXPECT_EQ(pairs(fresh), (Pairs{{survey, 8}}));
    EXPECT_EQ(fresh.storedCount(), 2);
    EXPECT_TRUE(fresh.IsDirty()) << "the dropped record is still stored";
    // Closing writes a dirty map, which takes the stale record out of the store and leaves one.
    fresh.Close();
    EXPECT_EQ(stored(), 1);
}

TEST_F(ItemToPayItemTest, AWriteTheStoreRefusesLeavesTheMapToTheClose) {
    CItemToPayItem* map = ItemToPayItemSingleton(connection());
    map->SetPayItemForItem(12, 4);
    // Another program holds the company file locked while the map is written.
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {companyFile()});
    if (!holder.waitForStarted(5000)) {
        GTEST_SKIP() << "no sqlite3 program";
    }
    // The SELECT gives the process something to print once the exclusive transaction has begun.
    // Waiting for that output ensures the lock is held before the map tries to write; otherwise
    // the write could get in first.
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_FALSE(map->Write());
    // The map stays dirty after the failed write, which is what lets the close write the entry
    // later.
    EXPECT_TRUE(map->IsDirty());
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    // The other process must have ended, and its lock with it, before the close makes its own
    // attempt to write.
    ASSERT_TRUE(holder.waitForFinished(5000));
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZSERVICEITEMRECNUM || '|' || ZRELATEDPAYITEM FROM ZITEMTOPAYITEMS;")),
        QStringLiteral("12|4"));
}

TEST_F(ItemToPayItemTest, TimeEntryRemembersTheChoiceAndTheCloseWritesIt) {
    Name worker(kNameEmployee);
    worker.name = QStringLiteral("Robin Park");
    const int16_t employee = add(gpNameList(), worker);
    ASSERT_GT(employee, 0);
    TFPEmpType payroll;
    // Both bits of 0x30 are cleared before 0x10 is set, so the result does not depend on the
    // default, and the remaining tax bits are kept.
    payroll.taxes = (payroll.taxes & ~0x30u) | 0x10u; // paid from timesheets, by the hour
    ASSERT_TRUE(TFPWriteEmpData(connection(), &payroll, employee));
    const int16_t design = addService("Design");
    ASSERT_GT(design, 0);

    // The test never touches the map itself: time entry has to pass the choice on, and closing the
    // company has to store it.
    TimeSetPayItemPreFill(&connection(), employee, design, 9);
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    programtest::turn();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZSERVICEITEMRECNUM || '|' || ZRELATEDPAYITEM FROM ZITEMTOPAYITEMS;")),
        QStringLiteral("%1|9").arg(design));
}

} // namespace

namespace {

// The program's start-up connects payroll's answers to the areas below it that ask them.
TEST_F(ItemToPayItemTest, PayrollAnswersAreConnectedAtStartUp) {
    // Each hook is first tested for being set, because the calls at the end would have nothing to
    // run if start-up had not connected them.
    EXPECT_TRUE(NameHooks().vendorUsedInPayItem);
    EXPECT_TRUE(NameHooks().changeVendorInPayItem);
    EXPECT_TRUE(TimeActivityHooks().defaultWagePayrollItem);
    EXPECT_TRUE(PurchPayrollHooks().calculatePaycheckSummary);
    EXPECT_TRUE(companyShellHooks().itemToPayItemTerm);
    // No payroll items yet: no agency is in use and there is no default wage item.
    EXPECT_FALSE(NameHooks().vendorUsedInPayItem(nullptr, 1));
    EXPECT_EQ(TimeActivityHooks().defaultWagePayrollItem(), 0);
}

} // namespace
