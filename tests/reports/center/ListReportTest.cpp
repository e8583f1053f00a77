// List reports without a window: the kinds' column sets and memorized columns, the entry checks, the lines
// of single entries, the live sub-list's order, and the rows of the filters window with their order and
// what Apply does to a report.
#include "../../lists/CompanyListFixture.h"
#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListDocument.h"
#include "records/AccountRecords.h"
#include "records/CustomDict.h"
#include "records/ListRecords.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportFilterRows.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/ListReportFilters.h"
#include "reports/kinds/ListReportLines.h"
#include "transactions/txlist/TCrit.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace reports;

// Custom fields in use: the name kinds' columns show the listed entries.
class FakeCustomFields : public CustomFieldUsers {
public:
    std::map<int, std::vector<int16_t>> slots; // kind -> entries shown
    // Gives -1 for a kind without entries and for a column past its list. With {0, 2} the columns
    // 0, 1 and 2 give 0, 2 and -1; a negative column turns into a huge size_t and also gives -1.
    int16_t nameColumnSlot(int kind, int column) override {
        const auto it = slots.find(kind);
        return it != slots.end() && size_t(column) < it->second.size() ? it->second[size_t(column)] : -1;
    }
    // Item columns, forms and styles report no use of a field, so a test is affected just by the
    // slots it fills in.
    int16_t itemColumnSlot(int) override { return -1; }
    bool fieldOnForm(store::TFCoreDataAccess&, int16_t, int, int, const QString&) override { return false; }
    bool styleUsesItemField(int, int) override { return false; }
};

// Runs on the fixture company with the report tables set up. Tests change global state, such as
// the custom field users, the hooks and the XML switch, which TearDown puts back.
class ListReportTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        ReportInitMod();
    }
    void TearDown() override {
        // The pointer refers to an object local to the test body, which is gone by now, and the
        // hooks may hold a lambda that captured locals by reference. Both have to be cleared
        // before another test makes a report.
        SetCustomFieldUsers(nullptr);
        ListReportHooks() = {};
        gXMLOutput = false;
        CompanyListsFixture::TearDown();
    }
    // A failed creation is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value. The report is returned all the same.
    static std::unique_ptr<ListReportDefType> make(int16_t id) {
        auto r = std::make_unique<ListReportDefType>();
        EXPECT_TRUE(RepDefCreate(r.get(), id, nullptr)) << id;
        return r;
    }
    // Reads the memorized records, not the working columns in transDict, and lists the ids in
    // record order.
    static std::vector<int16_t> visibleColumns(const ReportDefType& r) {
        std::vector<int16_t> out;
        for (const MemTxDictEntry& m : r.memTxDict->entries)
            if (m.visible)
                out.push_back(m.colID);
        return out;
    }
    // Sets the working columns, which the line filling goes by, and hides those not named. The
    // memorized records stay as they are, so visibleColumns does not see this change.
    static void show(ReportDefType& r, std::initializer_list<int16_t> ids) {
        for (TransDictEntry& e : r.transDict->entries)
            e.visible = std::find(ids.begin(), ids.end(), e.colID) != ids.end();
    }
};

// ---- Definitions ----

TEST_F(ListReportTest, EveryKindHasItsColumnSetAndSeventyTwoMemorizedRecords) {
    // Report id and the number of its column entries, counting the unused entry 0. Column ids
    // serve as positions in the table, so entry 0 has to be there although it is unavailable.
    const std::map<int16_t, size_t> entries = {{213, 72}, {214, 72}, {215, 55}, {216, 55}, {218, 45},
                                               {219, 25}, {220, 25}, {221, 20}, {222, 20}, {225, 12},
                                               {226, 6},  {227, 11}, {228, 12}};
    for (const auto& [id, count] : entries) {
        std::unique_ptr<ListReportDefType> r = make(id);
        ASSERT_TRUE(r->transDict && r->memTxDict) << id;
        EXPECT_EQ(r->transDict->entries.size(), count) << id;
        EXPECT_EQ(r->rowAxis, kListReportAxis);
        EXPECT_EQ(r->reportClass, kListReportClass);
        EXPECT_TRUE(r->transDict->entries[0].unavailable) << id;
        EXPECT_TRUE(r->transDict->entries[1].leadColumn) << id;
        const MemTxDict& m = *r->memTxDict;
        EXPECT_EQ(m.entries.size(), 72u) << id;
        // The stored form has a fixed size whatever the kind: a head of 4 bytes and 72 records of
        // 6 bytes, 4 + 432 = 436.
        EXPECT_EQ(MemEdListDictToBytes(m).size(), 436u) << id;
        // Records beyond the kind's own columns are filler with id 0; report 226 with its 6
        // entries has 66 of them.
        for (size_t i = count; i < m.entries.size(); ++i)
            EXPECT_EQ(m.entries[i].colID, 0) << id << " record " << i;
        // Column 1 is always among the visible ones, and the defaults are the kind's.
        std::vector<int16_t> wanted = ListReportKindOf(id)->defaults;
        // The defaults may be listed in any order, while visibleColumns goes by record, so they
        // are sorted before comparing.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(visibleColumns(*r), wanted) << id;
        EXPECT_EQ(wanted.front(), 1) << id;
    }
}

TEST_F(ListReportTest, TheAccountListStartsWithMoreColumnsForXmlOutput) {
    EXPECT_EQ(visibleColumns(*make(225)), (std::vector<int16_t>{1, 3, 4, 6, 7, 10}));
    // The defaults are chosen when the report is made, so the switch has to be set before the next
    // call of make. TearDown switches it off again.
    gXMLOutput = true;
    EXPECT_EQ(visibleColumns(*make(225)), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ListReportTest, OnlyTheCustomFieldsInUseAreOffered) {
    FakeCustomFields users;
    // Entry n of the custom fields belongs to column 48 + n, so the entries 0 and 2 offer the
    // columns 48 and 50.
    users.slots[1] = {0, 2};
    // Must come before make, which works out the available columns from the registered users.
    SetCustomFieldUsers(&users);
    std::unique_ptr<ListReportDefType> r = make(214);
    std::vector<int16_t> available;
    for (const TransDictEntry& e : r->transDict->entries)
        if (e.colID >= 48 && e.colID <= 67 && !e.unavailable)
            available.push_back(e.colID);
    EXPECT_EQ(available, (std::vector<int16_t>{48, 50}));
    // The customField mark belongs to the column itself and stays on those not in use; whether a
    // column is offered is told by unavailable alone.
    for (int16_t id = 48; id <= 62; ++id)
        EXPECT_TRUE(r->transDict->entries[size_t(id)].customField) << id;
    // Vendors use none of them.
    std::unique_ptr<ListReportDefType> vendors = make(216);
    for (const TransDictEntry& e : vendors->transDict->entries) {
        if (e.customField) {
            EXPECT_TRUE(e.unavailable) << e.colID;
        }
    }
}

TEST_F(ListReportTest, AStoredColumnSetComesBackAndADamagedOneFallsBackToTheDefaults) {
    std::unique_ptr<ListReportDefType> r = make(214);
    // Column 21 is not among the defaults of this report, so finding it visible in the copy proves
    // that the stored set was taken over.
    r->memTxDict->entries[21].visible = true;
    r->memTxDict->entries[21].width = 77;
    std::vector<uint8_t> stored = MemEdListDictToBytes(*r->memTxDict);
    ASSERT_EQ(stored.size(), 436u);
    std::unique_ptr<ListReportDefType> copy = make(214);
    ASSERT_TRUE(ListReportTakeMemorizedSet(copy.get(), stored));
    // Taking over a stored set also updates the working columns, including the width, and raises
    // no alert when the bytes are in order.
    EXPECT_TRUE(copy->transDict->entries[21].visible);
    EXPECT_EQ(copy->transDict->entries[21].width, 77);
    EXPECT_TRUE(alerts.shown.empty());
    // A count, a size, an id of another list, or a cut record: refused with a message, defaults kept.
    const std::vector<std::pair<size_t, uint8_t>> damage = {
        {0, 71}, {2, 0xB5}, {4 + 6 * 21, 99}, {4 + 6 * 3 + 4, 7}};
    // Byte 0 holds the count, here 71 for 72. Byte 2 is the low byte of the size: 436 is 0x01B4,
    // so 0xB5 claims 437. The other two offsets lie in the records 21 and 3, at 4 + 6 * n.
    for (const auto& [at, value] : damage) {
        // Every round damages a fresh copy in one place, so each check is tested by itself.
        std::vector<uint8_t> bad = stored;
        bad[at] = value;
        std::unique_ptr<ListReportDefType> other = make(214);
        EXPECT_FALSE(ListReportTakeMemorizedSet(other.get(), bad)) << at;
        EXPECT_EQ(visibleColumns(*other), (std::vector<int16_t>{1, 3, 10, 11, 12, 13, 14, 16, 18, 32})) << at;
    }
    // One message per damaged set, and none from the intact one before.
    EXPECT_EQ(alerts.shown.size(), damage.size());
    // One byte short, 435 instead of 436: the reader refuses it before anything else matters.
    stored.pop_back();
    EXPECT_FALSE(MemEdListDictFromBytes(stored.data(), stored.size(), *r->transDict));
}

// ---- Checks ----

TEST_F(ListReportTest, ANewCriteriaRecordPassesEveryEntry) {
    std::unique_ptr<ListReportDefType> names = make(214), accounts = make(225), items = make(222),
                                       terms = make(227), todos = make(226), mtrans = make(228);
    const ListReportCrits& l = names->critEdit->listCrits;
    // Sign 3 lets every amount through, so a new record makes no balance test. Starting from 0
    // would compare for equality instead.
    EXPECT_EQ(l.balSign, 3);
    EXPECT_EQ(l.accntTaxLine, 1);
    Name n(0);
    n.name = QStringLiteral("Baker");
    Accnt a;
    a.type = 10;
    Item i;
    i.type = 13;
    Term t;
    t.termsType = 1;
    ToDo d;
    d.toDoText = QStringLiteral("Call");
    MTrans m;
    m.name = QStringLiteral("Rent");
    // The entry checks return 1 for an entry to be listed and 0 for one to be left out.
    EXPECT_EQ(NameCheckFilterItems(names.get(), 5, &n), 1);
    EXPECT_EQ(AccntCheckFilterItems(accounts.get(), 5, &a), 1);
    EXPECT_EQ(ItemCheckFilterItems(items.get(), 5, &i), 1);
    EXPECT_EQ(TermsCheckFilterItems(terms.get(), 5, &t), 1);
    EXPECT_EQ(ToDoCheckFilterItems(todos.get(), 5, &d), 1);
    EXPECT_EQ(MTransCheckFilterItems(mtrans.get(), 5, &m), 1);
}

TEST_F(ListReportTest, TextCriteriaContainIgnoringCaseOrStartExactly) {
    std::unique_ptr<ListReportDefType> names = make(214), mtrans = make(228);
    // The company name may contain the text anywhere and in any case, so "smith" finds "Blacksmith
    // Ltd."; an empty name is left out once a text is set.
    CopyTextToBuffer(QStringLiteral("smith"), names->critEdit->listCrits.nameCompanyName, 42);
    CopyTextToBuffer(QStringLiteral("Rent"), mtrans->critEdit->listCrits.mtransTrans, 65);
    const std::vector<std::pair<QString, int32_t>> companies = {{QStringLiteral("Blacksmith Ltd."), 1},
                                                                {QString(), 0},
                                                                {QStringLiteral("SMITH & co"), 1},
                                                                {QStringLiteral("Smyth"), 0}};
    for (const auto& [company, shown] : companies) {
        Name n(0);
        n.companyName = company;
        EXPECT_EQ(NameCheckFilterItems(names.get(), 3, &n), shown) << company.toStdString();
    }
    // Memorized transactions follow a stricter rule: the name must begin with the text in the same
    // case, so neither "rent office" nor "Office rent" matches "Rent".
    const std::vector<std::pair<QString, int32_t>> memorized = {{QStringLiteral("Rent office"), 1},
                                                                {QStringLiteral("rent office"), 0},
                                                                {QStringLiteral("Office rent"), 0}};
    for (const auto& [name, shown] : memorized) {
        MTrans m;
        m.name = name;
        EXPECT_EQ(MTransCheckFilterItems(mtrans.get(), 3, &m), shown) << name.toStdString();
    }
}

TEST_F(ListReportTest, DateRangesAndHireDates) {
    std::unique_ptr<ListReportDefType> names = make(214), employees = make(218);
    // Just the upper bound is set, and it counts as part of the range: a job started on 15 June
    // 2010 is listed, one from the 16th is not.
    names->critEdit->listCrits.nameStartDate.highDate = DateType(15, 6, 110);
    const std::vector<std::pair<DateType, int32_t>> starts = {
        {DateType(14, 6, 110), 1}, {DateType(15, 6, 110), 1}, {DateType(16, 6, 110), 0}};
    for (const auto& [start, shown] : starts) {
        Name job(0);
        job.jobStart = start;
        EXPECT_EQ(NameCheckFilterItems(names.get(), 3, &job), shown) << start.GetDay();
    }
    std::map<int16_t, DateType> hired = {
        {1, DateType(1, 1, 110)}, {2, DateType(2, 1, 110)}, {3, DateType(31, 12, 110)}};
    // Supplies the hire date by record number in place of payroll data. It captures the map by
    // reference, so it must not be called after the test; TearDown removes it.
    ListReportHooks().employeeDates = [&](int16_t rec, DateType& hire, DateType& release) {
        hire = hired[rec];
        release = DateType();
        return true;
    };
    ListReportCrits& l = employees->critEdit->listCrits;
    Name e(2);
    // Only a low date: no test.
    l.nameHireDate.lowDate = DateType(1, 1, 110);
    EXPECT_EQ(NameCheckFilterItems(employees.get(), 1, &e), 1);
    // With both dates set the test applies, and here the bounds themselves are outside: hired on 1
    // January or 31 December fails, 2 January passes. The job start date above includes its upper
    // bound, so the two checks cannot share one comparison.
    l.nameHireDate.highDate = DateType(31, 12, 110);
    EXPECT_EQ(NameCheckFilterItems(employees.get(), 1, &e), 0);
    EXPECT_EQ(NameCheckFilterItems(employees.get(), 2, &e), 1);
    EXPECT_EQ(NameCheckFilterItems(employees.get(), 3, &e), 0);
}

TEST_F(ListReportTest, ItemTypeClassesAndComparisons) {
    std::unique_ptr<ListReportDefType> items = make(222);
    // This class takes in the item types 0 to 3 and 13; the loop tries the numbers up to 14 to
    // catch one let in by mistake.
    items->critEdit->itemCrit.types = 6;
    for (int16_t type = 0; type <= 14; ++type) {
        Item i;
        i.type = type;
        const bool in = type <= 3 || type == 13;
        EXPECT_EQ(ItemCheckFilterItems(items.get(), 2, &i), in ? 1 : 0) << type;
    }
    EXPECT_FALSE(ItemTypeInClass(9, 0));
    // The cost criterion leaves the price alone.
    items->critEdit->itemCrit.types = 0;
    ListReportCrits& l = items->critEdit->listCrits;
    // Sign 2 passes costs above the limit: with 10.00 the item at 10.01 is listed and the one at
    // 9.99 is not.
    l.itemCostSign = 2;
    l.itemCost = DollarType(10, 0, true);
    // The price sign keeps its neutral 3, so the outcome below comes from the cost alone.
    EXPECT_EQ(l.itemPriceSign, 3);
    Item cheap, dear;
    cheap.unitCost = std::make_shared<TFBalType>(DollarType(9, 99, true));
    dear.unitCost = std::make_shared<TFBalType>(DollarType(10, 1, true));
    EXPECT_EQ(ItemCheckFilterItems(items.get(), 2, &cheap), 0);
    EXPECT_EQ(ItemCheckFilterItems(items.get(), 2, &dear), 1);
    // Sign, value and result against 5. Signs 1 and 2 are strict, so 5 itself fails both; 3 and
    // the undefined 9 let the value pass, which keeps an odd stored sign from hiding entries.
    const std::vector<std::tuple<uint8_t, int16_t, bool>> signs = {
        {0, 5, true}, {0, 4, false}, {1, 4, true}, {1, 5, false},
        {2, 6, true}, {2, 5, false}, {3, 1, true}, {9, 1, true}};
    for (const auto& [sign, value, passes] : signs)
        EXPECT_EQ(ComparePasses(sign, value, int16_t(5)), passes) << int(sign) << " " << value;
}

TEST_F(ListReportTest, ALongAccountNumberTextIsCutAtACharacterAndStillMatches) {
    std::unique_ptr<ListReportDefType> names = make(214);
    char(&buffer)[100] = names->critEdit->listCrits.nameAccntNum;
    // 98 ASCII bytes, then a two-byte character that would end past the buffer's last byte.
    const QString text = QString(98, QLatin1Char('7')) + QStringLiteral("é9");
    // The buffer has 100 bytes and the last is needed for the closing zero, which leaves 99. The
    // 98 digits fit, but the two bytes of the next character would need 100, so it is dropped
    // whole and not split.
    TextRef::OfBuffer(buffer).set(text);
    EXPECT_EQ(std::strlen(buffer), 98u);
    EXPECT_EQ(CritText(buffer), QString(98, QLatin1Char('7')));
    Name n(0);
    n.noteOrAccNum = text;
    // The entry's longer number still matches, since the shortened text is found in it. With 97
    // digits the number is too short to hold the 98 of the criterion.
    EXPECT_EQ(NameCheckFilterItems(names.get(), 3, &n), 1);
    n.noteOrAccNum = QString(97, QLatin1Char('7'));
    EXPECT_EQ(NameCheckFilterItems(names.get(), 3, &n), 0);
}

// ---- Lines ----

TEST_F(ListReportTest, MemorizedTransactionsAndTermsLines) {
    std::unique_ptr<ListReportDefType> mtrans = make(228);
    // Makes the tested cells visible; a hidden column would leave its cell blank.
    show(*mtrans, {1, 2, 7, 9, 10});
    // The number left is shown only for entry type 2, and there 32766 gives an empty text as well
    // instead of a figure.
    const std::vector<std::tuple<int16_t, int16_t, QString>> counts = {
        {2, 5, QStringLiteral("5")}, {2, 32766, QString()}, {1, 5, QString()}};
    for (const auto& [enterType, left, shown] : counts) {
        MTrans m;
        m.name = QStringLiteral("Rent");
        m.enterType = enterType;
        m.numLeft = left;
        m.daysInAdvance = 3;
        TransLine line;
        ASSERT_TRUE(FillInListReportEntry(mtrans.get(), m, 4, line));
        // The line has a cell for every column entry of the kind, 12 here, hidden ones included,
        // so cells can be reached by column id.
        EXPECT_EQ(line.cells.size(), 12u);
        EXPECT_EQ(line.cell(9)->text, shown) << enterType << " " << left;
        EXPECT_EQ(line.cell(10)->text, QStringLiteral("3"));
        EXPECT_EQ(line.cell(7)->text, GetIndNSString(14360, enterType == 2 ? 2 : 3));
    }
    std::unique_ptr<ListReportDefType> terms = make(227);
    show(*terms, {1, 3, 4, 5, 6, 7, 8, 9, 10});
    Term standard, driven;
    standard.name = QStringLiteral("Net 30");
    standard.dueDays = 30;
    standard.discDays = 10;
    standard.discPerc = 2;
    // A copy with the same figures shows that the type alone moves them: 30 and 10 stand in the
    // columns 8 and 9 for date-driven terms, while the standard ones have the 30 in column 6.
    driven = standard;
    driven.termsType = 1;
    driven.minDays = 5;
    TransLine line;
    ASSERT_TRUE(FillInListReportEntry(terms.get(), standard, 1, line));
    EXPECT_EQ(line.cell(4)->text, QStringLiteral("Standard"));
    EXPECT_EQ(line.cell(6)->kind, 5);
    EXPECT_EQ(line.cell(6)->number, 30);
    // Kind 0 marks a cell without content, so standard terms leave the date-driven columns blank
    // and do not show a 0 there.
    for (uint16_t id : {8, 9, 10})
        EXPECT_EQ(line.cell(id)->kind, 0) << id;
    ASSERT_TRUE(FillInListReportEntry(terms.get(), driven, 1, line));
    EXPECT_EQ(line.cell(4)->text, QStringLiteral("Date Driven"));
    EXPECT_EQ(line.cell(8)->number, 30);
    EXPECT_EQ(line.cell(9)->number, 10);
    EXPECT_EQ(line.cell(10)->number, 5);
    EXPECT_EQ(line.cell(5)->kind, 3);
    // The discount is a balance flagged as a percentage, not a plain number, and so can be told
    // from an amount of 2.
    EXPECT_TRUE(line.cell(5)->bal.IsPercent());
}

TEST_F(ListReportTest, OnlyTheLeadingColumnStillGivesOneBlankCell) {
    std::unique_ptr<ListReportDefType> r = make(214);
    // Hides everything but column 1, so even the name, though it is set, appears in no cell.
    // Filling still succeeds and gives the full set of 72 blank cells.
    show(*r, {1});
    Name n(0);
    n.name = QStringLiteral("Baker");
    TransLine line;
    ASSERT_TRUE(FillInListReportEntry(r.get(), n, 3, line));
    ASSERT_EQ(line.cells.size(), 72u);
    EXPECT_EQ(line.cell(1)->kind, 0);
    EXPECT_TRUE(line.cell(1)->text.isEmpty());
    for (size_t id = 2; id < line.cells.size(); ++id)
        EXPECT_TRUE(line.cells[id].kind == 0 && line.cells[id].text.isEmpty()) << id;
}

TEST_F(ListReportTest, ARemovedCustomFieldIsHiddenWhenTheColumnsAreRecalled) {
    FakeCustomFields users;
    users.slots[1] = {0, 2};
    SetCustomFieldUsers(&users);
    std::unique_ptr<ListReportDefType> r = make(214);
    // The marks go into the memorized records; the recall below brings them over to the working
    // columns.
    r->memTxDict->entries[48].visible = r->memTxDict->entries[50].visible = true;
    ListReportRecallTxDict(r.get());
    EXPECT_TRUE(r->transDict->entries[48].visible);
    // The report code holds a pointer to this object, so the change is seen at the next recall
    // without registering it again.
    users.slots[1] = {2};
    ListReportRecallTxDict(r.get());
    EXPECT_FALSE(r->transDict->entries[48].visible);
    EXPECT_TRUE(r->transDict->entries[48].unavailable);
    // The recall also clears the mark in the memorized record, so the set no longer asks for a
    // column that is not offered.
    EXPECT_FALSE(r->memTxDict->entries[48].visible);
    EXPECT_TRUE(r->transDict->entries[50].visible);
}

TEST_F(ListReportTest, JobsSortWithTheirCustomer) {
    // The record numbers run against the alphabet, so a list in number order would not pass. The
    // jobs are tied to Zed through the last argument.
    store::ObjectPtr zed = put(QStringLiteral("names"), 10, QStringLiteral("Zed"));
    put(QStringLiteral("names"), 11, QStringLiteral("Attic"), zed);
    put(QStringLiteral("names"), 12, QStringLiteral("Basement"), zed);
    put(QStringLiteral("names"), 20, QStringLiteral("Mills"));
    put(QStringLiteral("names"), 30, QStringLiteral("Acme"));
    // The entries are saved first, then the lists are made for the document, and the report's list
    // is read last.
    ASSERT_TRUE(main().save());
    ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    std::unique_ptr<ListReportDefType> r = make(214);
    ListReportNameElfListType data(r.get());
    ASSERT_TRUE(data.valid());
    std::vector<int16_t> order;
    // The company's own customers aside.
    for (int32_t i = 0; i < data.count(); ++i)
        if (data.recNumAt(i) >= 10)
            order.push_back(data.recNumAt(i));
    // Customers go by name: Acme, Mills, Zed. By their own names Attic and Basement would stand
    // right after Acme; as jobs they follow Zed, in name order.
    EXPECT_EQ(order, (std::vector<int16_t>{30, 20, 10, 11, 12}));
}

// ---- Filter rows ----

TEST_F(ListReportTest, TheStandardRowsHaveTheSalesRepChoiceOnlyForItsReport) {
    ReportDefType byRep, other;
    byRep.reportDefType = 237;
    other.reportDefType = 1;
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    FilterRows rows = BuildFilterContent(&byRep, *crit, kFiltersStandard);
    // An assertion, because the next check reads the fourth row and must not run past the end.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[3]->filterType(), 33);
    for (const auto& row : BuildFilterContent(&other, *crit, kFiltersStandard))
        EXPECT_NE(row->filterType(), 33);
    // A content kind that is not known gives an empty list and no failure.
    EXPECT_TRUE(BuildFilterContent(&other, *crit, 7).empty());
    EXPECT_EQ(BuildFilterContent(&other, *crit, kFiltersTime).size(), 8u);
    EXPECT_EQ(BuildFilterContent(&other, *crit, kFiltersMileage).size(), 8u);
}

TEST_F(ListReportTest, ListReportRowsByKind) {
    FakeCustomFields users;
    users.slots[1] = {0, 3};
    SetCustomFieldUsers(&users);
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    // The report here only carries the id and is gone when the rows come back. The rows refer to
    // crit, which therefore has to outlive them.
    const auto rowsOf = [&](int16_t id) {
        ReportDefType r;
        r.reportDefType = id;
        return BuildFilterContent(&r, *crit, kFiltersListReport);
    };
    FilterRows customers = rowsOf(214);
    ASSERT_EQ(customers.size(), 52u);
    // The custom field rows come last and have the type -999 plus the entry number: entry 0 gives
    // -999 and entry 3 gives -996.
    EXPECT_EQ(customers[50]->filterType(), -999);
    EXPECT_EQ(customers[51]->filterType(), -996);
    EXPECT_EQ(customers[51]->filterName(), CustomDictGetLabelDirectIndex(3));
    EXPECT_EQ(customers[1]->filterType(), 20156);
    FilterRows vendors = rowsOf(216);
    EXPECT_EQ(vendors.size(), 33u);
    for (const auto& row : vendors)
        EXPECT_NE(row->filterType(), 26);
    // The kinds use different numbers of rows, and an id without list report filters, 230, gets
    // none.
    const std::map<int16_t, size_t> sizes = {{218, 26}, {220, 24}, {221, 18}, {225, 9},
                                             {226, 4},  {227, 9},  {228, 10}, {230, 0}};
    for (const auto& [id, count] : sizes)
        EXPECT_EQ(rowsOf(id).size(), count) << id;
    // The type rows are named by the type title.
    FilterRows items = rowsOf(222);
    EXPECT_EQ(items[3]->filterName(), GetIndNSString(kListReportTitles, 20004));
    // The cost row and the price row edit their own criteria.
    const auto* cost = FieldAs<NumberRef>(items[10]->filterData2());
    const auto* price = FieldAs<NumberRef>(items[6]->filterData2());
    ASSERT_TRUE(cost && price);
    // Comparing addresses proves that each row edits the criteria record in place; equal amounts
    // would not tell the cost from the price.
    EXPECT_EQ(cost->amount, &crit->listCrits.itemCost);
    EXPECT_EQ(price->amount, &crit->listCrits.itemPrice);
}

TEST_F(ListReportTest, RowsArrangeActiveFirstWithTheSeparatorMark) {
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    ReportDefType r;
    r.reportDefType = 226;
    FilterRows rows = BuildFilterContent(&r, *crit, kFiltersListReport);
    // The arranged list holds plain pointers into rows, which stays the owner and must be kept
    // while the list is in use.
    std::vector<ReportFilterInfoElement*> arranged = ArrangeFilterRows(rows);
    // With no active row there is nothing to divide, so no row carries the mark, not even the
    // first.
    for (const ReportFilterInfoElement* row : arranged)
        EXPECT_FALSE(row->isFirstInactive);
    for (size_t i = 1; i < arranged.size(); ++i)
        EXPECT_LE(arranged[i - 1]->filterName().compare(arranged[i]->filterName(), Qt::CaseInsensitive), 0);
    rows[3]->setIsActive(true);
    rows[1]->setIsActive(true);
    // The order and the mark are worked out by this call, so it has to be repeated after rows were
    // switched on or off. Two of four rows are active now, which puts the mark on the third.
    arranged = ArrangeFilterRows(rows);
    ASSERT_EQ(arranged.size(), 4u);
    EXPECT_TRUE(arranged[0]->isActive() && arranged[1]->isActive());
    EXPECT_FALSE(arranged[0]->isFirstInactive || arranged[1]->isFirstInactive);
    EXPECT_TRUE(arranged[2]->isFirstInactive);
    EXPECT_FALSE(arranged[3]->isFirstInactive);
}

TEST_F(ListReportTest, ApplySwitchesOffTheOneZeroNinetyNinePresetsOnlyForChangedSelections) {
    std::unique_ptr<ListReportDefType> r = make(214);
    r->only1099Vendors = r->only1099Accounts = true;
    std::unique_ptr<TCritEditType> edit = TCritEditNew();
    // Starting from a copy of the report's own criteria leaves the company text as the one
    // difference when Apply compares the two.
    TCritEditCopy(*edit, *r->critEdit);
    CopyTextToBuffer(QStringLiteral("smith"), edit->listCrits.nameCompanyName, 42);
    ASSERT_TRUE(ApplyFiltersToReport(r.get(), *edit, nullptr));
    // A company name does not touch the selection of names or accounts, so both presets stay, yet
    // the text is taken over and the report is marked for rebuilding.
    EXPECT_TRUE(r->only1099Vendors);
    EXPECT_TRUE(r->only1099Accounts);
    EXPECT_STREQ(r->critEdit->listCrits.nameCompanyName, "smith");
    EXPECT_TRUE(r->needsRegen);
    // Changing the name selection ends the vendor preset alone; the accounts one holds until
    // viewChoice changes below.
    edit->nameCrit.crit = 5;
    ASSERT_TRUE(ApplyFiltersToReport(r.get(), *edit, nullptr));
    EXPECT_FALSE(r->only1099Vendors);
    EXPECT_TRUE(r->only1099Accounts);
    edit->viewChoice = 3;
    ASSERT_TRUE(ApplyFiltersToReport(r.get(), *edit, nullptr));
    EXPECT_FALSE(r->only1099Accounts);
}

// A user holding the given roles is the current one while it lives.
class AsUser {
public:
    // Keeps the current user before replacing it, so that the destructor can put it back; with an
    // empty role list the user has no rights beyond the basic ones.
    explicit AsUser(QStringList roles) : m_before(UsersMgr::sharedInstance().currentUser()) {
        auto user = std::make_shared<TFUserMO>();
        user->userUUID = QStringLiteral("clerk");
        for (const QString& r : roles)
            user->roles.push_back({r, r});
        UsersMgr::sharedInstance().setCurrentUser(user);
    }
    // Restores the user even when a failed assertion leaves the scope early.
    ~AsUser() { UsersMgr::sharedInstance().setCurrentUser(m_before); }

private:
    std::shared_ptr<TFUserMO> m_before;
};

TEST_F(ListReportTest, TheTaxIdIsMaskedForUsersWithoutPayrollOrAdministratorRoles) {
    std::unique_ptr<ListReportDefType> r = make(218);
    ListReportRecallTxDict(r.get());
    Name e(2);
    e.taxID = QStringLiteral("123-45-6789");
    // The full number is shown for the administrator and payroll roles. Another role, or none,
    // sees the last four digits.
    const std::vector<std::pair<QStringList, QString>> users = {
        {{kAdminRoleType}, QStringLiteral("123-45-6789")},
        {{kPayrollRoleType}, QStringLiteral("123-45-6789")},
        {{kARUserRoleType}, QStringLiteral("XXX-XX-6789")},
        {{}, QStringLiteral("XXX-XX-6789")}};
    for (const auto& [roles, shown] : users) {
        // Needs a name: an unnamed temporary would restore the former user at the end of this
        // statement, before the line is filled.
        AsUser as(roles);
        TransLine line;
        // The same report serves all four users, so the masking has to be decided while the line
        // is filled and not when the report is made.
        ASSERT_TRUE(FillInListReportEntry(r.get(), e, 4, line));
        EXPECT_EQ(line.cell(8)->text, shown) << roles.join(u',').toStdString();
    }
}

TEST_F(ListReportTest, TheTransactionTypeRowStaysActiveForAUserWithoutTheRoles) {
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    ReportDefType r;
    r.reportDefType = 1;
    {
        // The inner block ends this user's turn before the accountant's begins, and the former
        // user is back in between.
        AsUser clerk({kARUserRoleType, kSensitiveFinancialRoleType});
        FilterRows rows = BuildFilterContent(&r, *crit, kFiltersStandard);
        ReportFilterInfoElement* type = nullptr;
        for (const auto& row : rows)
            if (row->filterType() == 3)
                type = row.get();
        // The type row must exist before it is used; the pointer is valid as long as rows lives in
        // this block.
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->isEnabled());
        EXPECT_TRUE(type->isActive());
        // The row refuses to be switched off, returns false and stays active, so the restriction
        // cannot be lifted in the filters window.
        EXPECT_FALSE(type->setIsActive(false));
        EXPECT_TRUE(type->isActive());
        // Arranged with the active rows.
        EXPECT_EQ(ArrangeFilterRows(rows).front(), type);
    }
    // With the accounting role the same row is an ordinary one: it can be changed and starts out
    // inactive.
    AsUser accountant({kSensitiveAccountingRoleType});
    FilterRows rows = BuildFilterContent(&r, *crit, kFiltersStandard);
    for (const auto& row : rows)
        if (row->filterType() == 3) {
            EXPECT_TRUE(row->isEnabled());
            EXPECT_FALSE(row->isActive());
        }
}

} // namespace
