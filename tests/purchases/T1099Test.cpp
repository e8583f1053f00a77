// 1099 categories: reading the category resource, storing and reading the company's choices (whole, in
// another edition, and from broken BLOBs), the account queries, and the vendor array of 1099 printing.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "dict/TagBuf.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "purchases/Print1099.h"
#include "purchases/T1099.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

using namespace txntest;

namespace {

// The fields stand in the order in which they are stored: five 16-bit numbers, then the name.
struct Entry {
    uint16_t id, dollars, inactive, excluded, tag;
    const char* name;
};

// A category resource in its stored form (big-endian, even-aligned, ended by a zero id).
std::vector<unsigned char> resource(const std::vector<Entry>& entries, bool end = true) {
    std::vector<unsigned char> b;
    // Writes the high byte first: 600 is 0x0258 and becomes 02 58.
    auto put = [&](uint16_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v & 0xFF));
    };
    for (const Entry& e : entries) {
        for (uint16_t v : {e.id, e.dollars, e.inactive, e.excluded, e.tag})
            put(v);
        for (const char* p = e.name; *p; ++p)
            b.push_back(uint8_t(*p));
        b.push_back(0);
        // Keeps the next entry at an even offset. "Rents" with its zero takes 6 bytes and needs no
        // filler, while "State tax withheld" takes 19 and gets one.
        if (b.size() % 2)
            b.push_back(0);
    }
    // Leaving the end mark out builds one of the broken resources used below.
    if (end)
        put(0);
    return b;
}

// Box 7 is inactive. The indexes used in the tests count active boxes, so 0 is box 1, 1 is box 2
// and 2 is box 16.
const std::vector<Entry> kBoxes = {{1, 600, 0, 0, 1, "Rents"},
                                   {2, 10, 0, 0, 2, "Royalties"},
                                   {7, 600, 1, 0, 7, "Retired box"},
                                   {16, 0, 0, 1, 16, "State tax withheld"}};

int64_t cents(BalType b) {
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

class T1099Test : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        scope = std::make_unique<ScopedAlertPresenter>(&alerts);
        load(manager);
    }
    void TearDown() override {
        scope.reset();
        RecordingTest::TearDown();
    }
    // Fills a manager with the four boxes and then sets the edition by hand, so a test can decide
    // whether stored choices match it.
    static void load(T1099Manager& m, const QString& edition = QStringLiteral("2024")) {
        const auto bytes = resource(kBoxes);
        ASSERT_TRUE(m.m_ReadCategoryResourceFrom(bytes, false));
        m.setVersion(edition);
    }
    // Sets the category at the index: its accounts, threshold and flags.
    static void map(T1099Manager& m, int index, std::vector<int16_t> accounts, int64_t threshold = -1,
                    uint32_t flags = 0) {
        // Copying a category drops its threshold, as AccountQueries checks, so c starts at zero
        // and stays there when no threshold is given.
        T1099Category c = *m.m_GetCategory(index);
        c.setAccounts(std::move(accounts));
        if (threshold >= 0)
            c.threshold = Money(threshold);
        // Flags are added to those the category has. This helper cannot clear one.
        c.flags |= flags;
        m.m_SetCategory(c, index);
    }

    T1099Manager manager;
    ScriptedAlertPresenter alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
};

TEST_F(T1099Test, ReadsTheBoxesOfTheResource) {
    // The argument says whether inactive boxes count: three without box 7, four with it.
    EXPECT_EQ(manager.m_GetNumCategories(false), 3);
    EXPECT_EQ(manager.m_GetNumCategories(true), 4);
    EXPECT_EQ(manager.m_GetCategory(1)->name, QStringLiteral("Royalties"));
    // The resource holds whole dollars, so 10 becomes 1000 cents.
    EXPECT_EQ(cents(manager.m_GetCategory(1)->threshold), 1000);
    EXPECT_TRUE(manager.m_GetCategory(2)->excludedFrom1096());
    EXPECT_EQ(manager.m_GetCategoryByID(nullptr, 7), nullptr) << "inactive boxes are not active categories";

    T1099Manager empty;
    // An end mark alone is a valid resource with no boxes. No bytes at all is refused further
    // down.
    const std::vector<unsigned char> zero{0, 0};
    EXPECT_TRUE(empty.m_ReadCategoryResourceFrom(zero, false));
    EXPECT_TRUE(empty.loaded());
    EXPECT_EQ(empty.m_GetNumCategories(true), 0);

    const std::vector<unsigned char> good = resource(kBoxes);
    // An entry starts with ten bytes of numbers. A cut at 5 falls in the middle of the third
    // number, and a cut at 13 leaves "Ren" without its closing zero.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } const broken[] = {
        {"no end mark", resource(kBoxes, false)},
        {"cut inside an entry", std::vector<unsigned char>(good.begin(), good.begin() + 5)},
        {"a name without its end", std::vector<unsigned char>(good.begin(), good.begin() + 13)},
        {"nothing", {}}};
    for (const Case& c : broken) {
        T1099Manager m;
        EXPECT_FALSE(m.m_ReadCategoryResourceFrom(c.bytes, false)) << c.what;
        // A failed read must not leave the manager marked as loaded, even when some entries before
        // the break were good.
        EXPECT_FALSE(m.loaded()) << c.what;
    }

    // The program's own resource: the 1099-MISC boxes.
    T1099Manager shipped;
    ASSERT_TRUE(shipped.m_ReadCategoryResource(false));
    EXPECT_GT(shipped.m_GetNumCategories(false), 5);
    EXPECT_EQ(shipped.version(), Get1099Version());
}

TEST_F(T1099Test, AccountQueries) {
    for (int16_t a = 1; a <= 10; ++a)
        EXPECT_FALSE(manager.m_AccountIsInUse(a)) << a;
    EXPECT_FALSE(manager.m_CategoriesSetUp());
    // Account 7 goes into both categories on purpose, to show which one the search returns.
    map(manager, 0, {5, 7});
    map(manager, 1, {7, 3});
    EXPECT_TRUE(manager.m_CategoriesSetUp());
    int index = -1;
    EXPECT_EQ(manager.m_GetCategoryByAccnt(&index, 7)->id, 1) << "the earlier category wins";
    EXPECT_EQ(index, 0);
    EXPECT_EQ(manager.m_GetCategoryByAccnt(&index, 3)->id, 2);
    EXPECT_EQ(manager.m_GetCategoryByAccnt(&index, 1), nullptr);
    // The index was 1 after the search before, so a search without a result has to write -1
    // itself.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(manager.m_AccountIsInUse(0));
    EXPECT_FALSE(manager.m_AccountIsInUse(999));
    // A copy starts with no threshold; an assignment keeps its own.
    const T1099Category copy(*manager.m_GetCategory(0));
    EXPECT_EQ(cents(copy.threshold), 0);
    T1099Category assigned = *manager.m_GetCategory(1);
    assigned.threshold = Money(5);
    // Assignment takes over the id, which becomes 1, but leaves the threshold of 5 cents alone.
    // Code that copies a category has to set its threshold separately.
    assigned = *manager.m_GetCategory(0);
    EXPECT_EQ(cents(assigned.threshold), 5);
    EXPECT_EQ(assigned.id, 1);
}

TEST_F(T1099Test, StoredChoicesComeBackInTheSameEditionOnly) {
    // Account, threshold and flags all differ from the resource, so each value read back can be
    // traced to the stored choices. The shift binds tighter than the or, so bit 4 and the 1096
    // flag are both set.
    map(manager, 0, {5, 7}, 70000, 1u << 4 | k1099ExcludedFrom1096);
    map(manager, 1, {3}, 1500);
    ASSERT_TRUE(manager.m_WriteCategoryList());
    EXPECT_FALSE(manager.changed());

    T1099Manager same;
    load(same);
    ASSERT_TRUE(same.m_ReadCategories());
    EXPECT_EQ(cents(same.m_GetCategory(0)->threshold), 70000);
    // The 1096 flag was stored too but does not come back, because the resource does not exclude
    // box 1. Bit 4 does.
    EXPECT_EQ(same.m_GetCategory(0)->flags, 1u << 4) << "bits 0 and 1 keep the resource's values";
    EXPECT_EQ(same.m_GetCategory(0)->accounts(), (std::vector<int16_t>{5, 7}));
    EXPECT_EQ(cents(same.m_GetCategory(1)->threshold), 1500);
    EXPECT_TRUE(same.m_GetCategory(2)->excludedFrom1096());
    // Reading the stored choices is not a change that would need writing again.
    EXPECT_FALSE(same.changed());

    T1099Manager other;
    // The boxes are the same and only the edition differs. The stored 700.00 is ignored for the
    // resource's 600.00, while the accounts are still taken over.
    load(other, QStringLiteral("2025"));
    ASSERT_TRUE(other.m_ReadCategories());
    EXPECT_EQ(cents(other.m_GetCategory(0)->threshold), 60000) << "another edition keeps the resource's";
    EXPECT_EQ(other.m_GetCategory(0)->accounts(), (std::vector<int16_t>{5, 7}));

    // A stored box the resource no longer has is passed over and the rest is read.
    T1099Manager fewer;
    // Box 2 now sits at index 0 but still gets account 3, so stored categories are matched by box
    // id and not by position.
    const auto bytes = resource({{2, 10, 0, 0, 2, "Royalties"}});
    ASSERT_TRUE(fewer.m_ReadCategoryResourceFrom(bytes, false));
    fewer.setVersion(QStringLiteral("2024"));
    ASSERT_TRUE(fewer.m_ReadCategories());
    EXPECT_EQ(fewer.m_GetCategory(0)->accounts(), (std::vector<int16_t>{3}));
}

TEST_F(T1099Test, BrokenBlobsFailCleanlyAndKeepWhatWasRead) {
    map(manager, 0, {5, 7}, 70000);
    map(manager, 1, {3}, 1500);
    // The bytes are used directly, without the store, so that they can be damaged one at a time.
    const std::vector<uint8_t> whole = manager.m_CategoryBytes();
    ASSERT_FALSE(whole.empty());
    // Every cut of the buffer.
    for (size_t n = 0; n < whole.size(); ++n) {
        T1099Manager m;
        load(m);
        EXPECT_FALSE(m.m_ReadCategoriesFrom(whole.data(), n)) << n;
    }
    // Every byte changed in turn: any answer, never a crash, never a category beyond the resource's.
    for (size_t i = 0; i < whole.size(); ++i) {
        std::vector<uint8_t> bad = whole;
        // Flipping all eight bits makes sure that the byte really changes, whatever it held.
        bad[i] ^= 0xFF;
        T1099Manager m;
        load(m);
        m.m_ReadCategoriesFrom(bad.data(), bad.size());
        EXPECT_EQ(m.m_GetNumCategories(false), 3) << i;
    }
    // A count above the categories stored: those read keep their values, the answer is false.
    std::vector<uint8_t> more = whole;
    // The count follows the buffer's header and the first record's header, low byte first. Setting
    // this byte to 9 claims more categories than were written.
    more[kTagBufHdrSize + kTagRecHdrSize] = 9;
    T1099Manager part;
    load(part);
    EXPECT_FALSE(part.m_ReadCategoriesFrom(more.data(), more.size()));
    // The reader works category by category and does not undo what it took, so a false answer can
    // leave the manager partly filled.
    EXPECT_EQ(cents(part.m_GetCategory(0)->threshold), 70000);
    EXPECT_EQ(cents(part.m_GetCategory(1)->threshold), 1500);
    // A count past any sensible number is refused before anything is read.
    more[kTagBufHdrSize + kTagRecHdrSize + 1] = 0xFF;
    // The two bytes 09 FF, low byte first, now read as 0xFF09. The threshold stays at the
    // resource's 600.00, which shows that the refusal comes before the first category.
    T1099Manager huge;
    load(huge);
    EXPECT_FALSE(huge.m_ReadCategoriesFrom(more.data(), more.size()));
    EXPECT_EQ(cents(huge.m_GetCategory(0)->threshold), 60000);
}

TEST_F(T1099Test, TheLineTestAsksTheCategories) {
    Install1099Categories();
    // This manager is shared by the program and outlives the test, so it is reset before use and
    // again at the end.
    T1099Manager& m = *Ensure1099Manager();
    m.m_Reset();
    ASSERT_TRUE(m.m_ReadCategoryList(false));
    const int rents = 0;
    ASSERT_EQ(m.m_GetCategory(rents)->id, 1);
    map(m, rents, {5});
    // The second argument is a box id, not an index. Account 5 belongs to box 1, so it passes for
    // 1 and for any category but not for 2. Account 3 belongs to none and passes the last
    // question.
    EXPECT_EQ(LineTestHooks().accountPasses1099(5, 1), std::optional<bool>(true));
    EXPECT_EQ(LineTestHooks().accountPasses1099(5, 2), std::optional<bool>(false));
    EXPECT_EQ(LineTestHooks().accountPasses1099(5, kAny1099Category), std::optional<bool>(true));
    EXPECT_EQ(LineTestHooks().accountPasses1099(3, kNo1099Category), std::optional<bool>(true));
    m.m_Reset();
}

// The summary report's figures: vendor n has amount (n + 1) x 100.00 in every category; from vendor
// `figuresEnd` on the report has none.
class FakeReport : public Report1099Figures {
public:
    // With the default of -1 the report has figures for every vendor.
    explicit FakeReport(std::vector<int16_t> vendors, int figuresEnd = -1)
        : vendors_(std::move(vendors)), figuresEnd_(figuresEnd) {}
    int vendorsToPrint() const override { return int(vendors_.size()); }
    // The category argument is ignored, so a vendor's total is its amount times the number of
    // categories that count.
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int n, int16_t) const override {
        if (figuresEnd_ >= 0 && n >= figuresEnd_)
            return std::nullopt;
        return std::pair{vendors_.at(size_t(n)), Money((n + 1) * 10000)};
    }

private:
    std::vector<int16_t> vendors_;
    int figuresEnd_;
};

TEST_F(T1099Test, TheVendorArrayOfThePrintWindow) {
    T1099Manager& m = *Ensure1099Manager();
    m.m_Reset();
    const auto bytes = resource(kBoxes);
    ASSERT_TRUE(m.m_ReadCategoryResourceFrom(bytes, false));
    // Taken from the program's own names list and changed there, since the vendor array looks up
    // the tax ID and address by record number.
    auto* vendor = dynamic_cast<Name*>(EdListTypeToList(kNamesListID)->GetElement(3));
    ASSERT_TRUE(vendor);
    vendor->taxID = QString();
    // One character longer than the other vendor's street. At 40 characters the address gets text
    // 12, at 39 it gets text 11.
    vendor->street1[0] = QString(40, QLatin1Char('x'));
    vendor->city[0] = QStringLiteral("Town");
    vendor->region[0] = QStringLiteral("CA");
    vendor->postalCode[0] = QStringLiteral("90000");
    auto* second = dynamic_cast<Name*>(EdListTypeToList(kNamesListID)->GetElement(4));
    second->taxID = QStringLiteral("12-3456789");
    second->street1[0] = QString(39, QLatin1Char('y'));
    second->city[0] = QStringLiteral("Town");
    second->region[0] = QStringLiteral("CA");
    second->postalCode[0] = QStringLiteral("90000");

    FakeReport report({3, 4});
    Print1099Fancy record;
    record.report = &report;
    // The answer is true when the array could not be completed, so false is the good result here.
    ASSERT_FALSE(CreateVendorArray(record, true));
    ASSERT_EQ(record.vendors.size(), 2u);
    // Two categories count (the third is left out of the 1096): 2 x 100.00 and 2 x 200.00.
    EXPECT_EQ(cents(record.vendors[0].total), 20000);
    EXPECT_EQ(cents(record.vendors[1].total), 40000);
    EXPECT_EQ(record.vendors[0].taxIDText, GetIndNSString(12500, 12));
    EXPECT_EQ(record.vendors[0].addressText, GetIndNSString(12500, 12));
    EXPECT_EQ(record.vendors[1].addressText, GetIndNSString(12500, 11));
    EXPECT_EQ(record.numVendorsSelected, 2);
    Select1099Vendors(record, false);
    EXPECT_EQ(record.numVendorsSelected, 0);
    EXPECT_EQ(cents(record.totalForSelected), 0);
    Select1099Vendors(record, true);
    EXPECT_EQ(record.numVendorsSelected, 2);
    // Selecting works the total out again: 200.00 + 400.00 = 600.00.
    EXPECT_EQ(cents(record.totalForSelected), 60000);

    // A report that runs out of figures at the second vendor stops there; the total is what came before.
    FakeReport shortReport({3, 4}, 1);
    record.report = &shortReport;
    EXPECT_TRUE(CreateVendorArray(record, true));
    // The vendor without figures is not added, but the one before it stays in the array and in the
    // total.
    EXPECT_EQ(record.vendors.size(), 1u);
    EXPECT_EQ(cents(record.totalForSelected), 20000);

    // No vendors at all also answers true, and here the user is told with text 603.
    FakeReport none({});
    record.report = &none;
    EXPECT_TRUE(CreateVendorArray(record, true));
    const AlertRequest& shown = alerts.shown.last();
    EXPECT_EQ(shown.informativeText.isEmpty() ? shown.message : shown.informativeText,
              GetIndNSString(2000, 603));
    EXPECT_FALSE(DoPrint1099s(record)) << "no printer registered";
    m.m_Reset();
}

// The 1099 window's choices: the range it opens on, a summary per range (one held at a time), marks that
// follow sorting, the texts, and the company's filer data checked before 1099s print.
TEST_F(T1099Test, TheSelectionOfThePrintWindow) {
    T1099Manager& m = *Ensure1099Manager();
    m.m_Reset();
    const auto bytes = resource(kBoxes);
    ASSERT_TRUE(m.m_ReadCategoryResourceFrom(bytes, false));
    // Collects the range of each report that is made, so the tests can tell a new summary from a
    // reused one.
    std::vector<std::pair<DateType, DateType>> ranges;
    // The function refers to the local ranges, so it has to be taken out before the test returns.
    // Vendor 4 comes first with 100.00 in a category, vendor 3 second with 200.00.
    Report1099MakerHook() = [&ranges](DateType from, DateType to) {
        ranges.emplace_back(from, to);
        return std::make_unique<FakeReport>(std::vector<int16_t>{4, 3});
    };
    // Must come before the selection is made, because its opening range is chosen from today's
    // date at construction.
    SetTodayOverride(DateType(15, 1, 124));
    Print1099Selection s;
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first.Get(), DateType(1, 1, 123).Get()) << "opened in January: last calendar year";
    EXPECT_EQ(ranges[0].second.Get(), DateType(31, 12, 123).Get());
    ASSERT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(s.countText(), QStringLiteral("2 vendors selected"));

    s.sortBy(4, false); // the larger amount (the second vendor, N3) first
    EXPECT_EQ(s.rows()[0].name, QStringLiteral("N3"));
    // The argument is a row as displayed. After sorting, row 0 shows the vendor at position 1 of
    // the record, so the mark has to go through the row's vendor and not its position.
    s.toggle(0);
    EXPECT_FALSE(s.record().vendors[1].selected) << "the vendor shown in the row";
    EXPECT_TRUE(s.record().vendors[0].selected);
    EXPECT_EQ(s.countText(), QStringLiteral("1 vendor selected"));
    // Vendor 4 is left with 100.00 in each of the two categories that count. The wording changes
    // to the singular for one vendor.
    EXPECT_EQ(s.totalText(), QStringLiteral("Total for selected vendor: 200.00"));
    s.selectNone();
    EXPECT_FALSE(s.printEnabled());
    EXPECT_EQ(s.totalText(), QStringLiteral("Total for selected vendors: 0.00"));

    s.dateEdited(true, s.dateCrit().from);
    EXPECT_EQ(ranges.size(), 1u) << "the same date again changes nothing";
    s.dateEdited(true, DateType(1, 6, 123));
    // A date typed by hand no longer matches a named range, so the code becomes the custom one.
    EXPECT_EQ(s.dateCrit().code, kDTCritCustom);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].first.Get(), DateType(1, 6, 123).Get());
    EXPECT_TRUE(s.rows()[0].mark && s.rows()[1].mark) << "every vendor marked again";
    s.newDateRangeSelected(kDTCritThisYear);
    s.newDateRangeSelected(kDTCritLastMonth);
    // One at opening, one for the edited date and one for each of the two ranges chosen since.
    EXPECT_EQ(s.reportsMade(), 4);
    EXPECT_TRUE(s.holdsReport()) << "one summary held, the earlier ones gone";

    // The filer data: the first question only, in order.
    Prefs saved = *PrefGetPref();
    std::vector<int16_t> asked;
    // Stands in for the question to the user. It notes the question's number, so both the order
    // and the stopping point can be checked.
    auto no = [&asked](int16_t q) {
        asked.push_back(q);
        return false;
    };
    auto yes = [&asked](int16_t q) {
        asked.push_back(q);
        return true;
    };
    // The five address lines are emptied first, so the company's own address cannot influence
    // which questions come.
    for (int i = 0; i < 5; ++i)
        PrefGetPref()->setAddrLine(i, QString());
    PrefGetPref()->setAddrLine(0, QString(40, QLatin1Char('a')));
    PrefGetPref()->setEmpID(QString());
    EXPECT_FALSE(s.validate1099sForPrint(no));
    EXPECT_EQ(asked, (std::vector<int16_t>{645})) << "a 40-character line asks 645 first; No stops";
    asked.clear();
    PrefGetPref()->setAddrLine(0, QString());
    s.selectNone();
    // Without a vendor ticked it answers false before asking anything, though the address and the
    // ID are both empty.
    EXPECT_FALSE(s.validate1099sForPrint(yes)) << "nothing ticked";
    EXPECT_TRUE(asked.empty());
    s.selectAll();
    EXPECT_TRUE(s.validate1099sForPrint(yes));
    // Yes to the first question goes on to the next. The order matters, because No to 644 would
    // keep 641 from being asked.
    EXPECT_EQ(asked, (std::vector<int16_t>{644, 641}));
    *PrefGetPref() = saved;
    // The hook and the fixed date belong to the whole program and are put back by hand, since
    // TearDown does not do it.
    Report1099MakerHook() = nullptr;
    SetTodayOverride(std::nullopt);
    m.m_Reset();
}

} // namespace
