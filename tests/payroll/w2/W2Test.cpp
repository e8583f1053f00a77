// W-2s composed from a company made by the program: the year's payroll lines (recorded as year-to-date
// adjustments) through the tracking types and the box list; the stored adjustment blocks read back by
// sqlite3 and in the other byte order.

#include "../PaycheckFixture.h"

#include "payroll/items/W2AdjustRecords.h"
#include "payroll/paychecks/YTDSetup.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/W2.h"
#include "payroll/w2/W2Adjust.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "store/Context.h"
#include "transactions/engine/TransRecordConvert.h"

namespace {

using namespace paytest;

constexpr int16_t kYear = 2026;

// The window's rows as a review sees them: one employee, the year, a reviewed mark.
class Rows : public W2Rows {
public:
    int16_t Year() const override { return year; }
    int16_t EmployeeOf(int n) const override {
        return n >= 1 && n <= int(employees.size()) ? employees[size_t(n - 1)] : 0;
    }
    bool IsReviewed(int) const override { return reviewed; }
    void MarkAsReviewed(int) override { reviewed = true; }
    void MarkAsNotPrinted(int) override {}
    int16_t year = kYear;
    std::vector<int16_t> employees;
    bool reviewed = false;
};

class W2Test : public PaycheckTest {
protected:
    void SetUp() override {
        PaycheckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        setRecord([](TFPEmpType&) {});
    }
    int16_t tracked(const char* name, int16_t tracking, int16_t state = 0) {
        return addItem(name, 0, 0, expense, 0, [&](PayItemType& p) {
            p.w2Tracking = tracking;
            p.state = state;
        });
    }
    // One adjustment of the employee dated in 2026 holding the items' amounts and wage bases.
    int32_t paid(int16_t employee, DateType date, std::vector<YTDAdjustmentRow> rows) {
        YTDAdjustment a;
        a.employee = employee;
        a.date = date;
        a.accountsAffected = kYTDNoAccounts;
        // Wage rows store their amounts positive: the negative ones go with the other items, and an
        // untracked wage keeps the net pay above zero.
        for (YTDAdjustmentRow& r : rows)
            (IsGTZero(r.amount) ? a.wages : a.others).push_back(r);
        a.wages.push_back({untracked(), Money(50000), {}, {}});
        return RecordYTDAdjustment(connection(), a, [] { return true; });
    }
    std::unique_ptr<W2> compose(int16_t employee) {
        rows.employees = {employee};
        auto w2 = SetupW2();
        w2->empIndex = 1;
        w2->empCount = 1;
        w2->processWindow = &rows;
        W2GetW2(connection(), *w2);
        return w2;
    }
    static int64_t box(const W2& w2, int slot) {
        return w2.bals[size_t(slot)].IsEmpty() ? -1 : Cents(w2.bals[size_t(slot)]);
    }
    // Changes the stored line of the item in the transaction, as another program might have left it.
    void changeLine(int32_t master, int16_t item, const std::function<void(Target&)>& change) {
        store::Context* context = connection().managedObjectContext();
        const auto lines = context->fetch(store::FetchRequest(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("masterMO.recNum == %d && payItem == %d"),
                                     {qint64(master), qint64(item)})));
        ASSERT_EQ(lines.size(), 1u);
        Target t;
        Target_Entity2Object(*lines.front(), t);
        change(t);
        Target_Object2Entity(t, lines.front().get());
        ASSERT_TRUE(context->save());
    }
    int16_t untracked() {
        if (!untracked_)
            untracked_ = tracked("Untracked", 0);
        return untracked_;
    }
    Rows rows;
    int16_t untracked_ = 0;
};

TEST_F(W2Test, TheBoxesComeFromTheYearsPayrollLines) {
    const int16_t wages = tracked("Wages", 1);
    const int16_t tips = tracked("Tips", 3);
    const int16_t fwh = tracked("Fed WH", 18);
    const int16_t ss = tracked("SS Employee", 19);
    const int16_t ca = tracked("CA WH", 26, 5), co = tracked("CO WH", 26, 6), ak = tracked("AK WH", 26, 1);
    const int16_t k401 = tracked("401k", 50), catchUp = tracked("401k catch-up", 51);
    const int16_t untracked = this->untracked(), company = tracked("SS Company", 40);
    const int16_t eic = tracked("EIC", 6);
    // Three states, in date order CO, CA, AK; the CO item is met again after the others.
    ASSERT_GT(paid(robin, DateType(10, 2, 126),
                   {{wages, Money(100000), {}, Money(100000)},
                    {tips, Money(5000), {}, Money(5000)},
                    {fwh, Money(-12000), {}, Money(100000)},
                    {ss, Money(-6510), {}, Money(105000)},
                    {co, Money(-2000), {}, Money(70000)},
                    {k401, Money(-3000), {}, {}},
                    {untracked, Money(7777), {}, {}},
                    {company, Money(4444), {}, {}},
                    {eic, Money(2500), {}, {}}}),
              0);
    ASSERT_GT(paid(robin, DateType(10, 3, 126),
                   {{ca, Money(-1500), {}, Money(30000)}, {catchUp, Money(-1000), {}, {}}}),
              0);
    ASSERT_GT(paid(robin, DateType(10, 4, 126), {{ak, Money(-900), {}, Money(20000)}}), 0);
    ASSERT_GT(paid(robin, DateType(10, 5, 126), {{co, Money(-100), {}, Money(1000)}}), 0);
    // A line of another year inside a transaction of the year is skipped.
    const int32_t other = paid(robin, DateType(10, 6, 126), {{wages, Money(55500), {}, {}}});
    ASSERT_GT(other, 0);
    changeLine(other, wages, [](Target& t) { t.date = DateType(10, 6, 125); });

    const auto w2 = compose(robin);
    EXPECT_EQ(box(*w2, 0), 105000) << "box 1: wages and tips, the other year's line skipped";
    EXPECT_EQ(box(*w2, 1), 12000) << "box 2 shows positive";
    EXPECT_EQ(box(*w2, 2), 100000) << "box 3: social security wages less box 7";
    EXPECT_EQ(box(*w2, 3), 6510);
    EXPECT_EQ(box(*w2, 6), 5000);
    EXPECT_EQ(box(*w2, 8), -1) << "a positive advance EIC total is dropped";
    EXPECT_EQ(box(*w2, kW2StateWages1), 71000) << "CO keeps adding on line 1";
    EXPECT_EQ(box(*w2, kW2StateTax1), 2100);
    EXPECT_EQ(box(*w2, 16), 30000) << "CA on line 2";
    EXPECT_EQ(box(*w2, 17), 1500);
    EXPECT_EQ(w2->strings[kW2State1], QStringLiteral("CO"));
    EXPECT_EQ(w2->strings[kW2State2], QStringLiteral("CA"));
    for (const QString& s : w2->strings)
        EXPECT_NE(s, QStringLiteral("AK")) << "a third state is nowhere";
    ASSERT_EQ(w2->box13.size(), 1u) << "two types of code D make one item";
    EXPECT_EQ(w2->box13[0].code, QStringLiteral("D"));
    EXPECT_EQ(Cents(w2->box13[0].amount), 4000);
    EXPECT_EQ(Cents(w2->box13[0].dbAmount), 4000);
    EXPECT_TRUE(w2->bools[2]) << "a deferral checks the pension plan box";
    for (int k = 9; k < kW2UsedBals; ++k) {
        if (k != kW2StateWages1 && k != kW2StateTax1 && k != 16 && k != 17) {
            EXPECT_EQ(box(*w2, k), -1) << "slot " << k << ": untracked and company items add nothing";
        }
    }
}

TEST_F(W2Test, ANegativeAdvanceEICShowsPositive) {
    const int16_t eic = tracked("EIC", 6);
    const int32_t master = paid(robin, DateType(10, 2, 126), {{eic, Money(2500), {}, {}}});
    ASSERT_GT(master, 0);
    changeLine(master, eic, [](Target& t) { t.amount = Money(-2500); });
    EXPECT_EQ(box(*compose(robin), 8), 2500);
}

TEST_F(W2Test, AdjustmentsAreStoredAndApplied) {
    const int16_t wages = tracked("Wages", 1);
    const int16_t k401 = tracked("401k", 50);
    ASSERT_GT(
        paid(robin, DateType(10, 2, 126), {{wages, Money(100000), {}, {}}, {k401, Money(-3000), {}, {}}}), 0);
    auto w2 = compose(robin);
    ASSERT_EQ(w2->box13.size(), 1u);
    // Nothing changed yet: a header and the one box 13 item's zero difference.
    ASSERT_TRUE(SaveW2Record(connection(), *w2));
    const int16_t recordId = GetRecordId(kYear);
    ASSERT_GT(recordId, 0);
    // The stored value: the byte-order tag 1, then the block from its byte 4.
    const QString length =
        QStringLiteral("SELECT length(ZBLOBDATA) || ' ' || hex(substr(ZBLOBDATA, 1, 3)) FROM "
                       "ZW2ADJUSTBLOBS WHERE ZRECNUM = %1 AND ZYEAR = %2;")
            .arg(robin)
            .arg(recordId);
    EXPECT_EQ(sqlite(length), QStringLiteral("%1 010100").arg(1 + 212 + 58 + 38 - 4));
    ASSERT_EQ(w2->adjustments.size(), 1u);
    EXPECT_EQ(Cents(w2->adjustments[0].lines[0].amount), 0)
        << "an item equal to the lines stores no difference";

    // Box 1 adjusted by a line, a user's item of code E, box 14 and box 15 texts and marks.
    W2OneBalAdjust& a = AddBalAdjust(w2->adjustments, 1);
    a.anID = 0;
    a.lines[0] = {Money(12000), QStringLiteral("Bonus")};
    NewBox13Item(*w2, QStringLiteral("E"), Money(700), BalType(), true);
    w2->box13.back().dbAmount.SetEmptyDollar();
    w2->strings[kW2Box14Text1 + 1] = QStringLiteral("Union dues");
    w2->bools[0] = true;
    ASSERT_TRUE(SaveW2Record(connection(), *w2));
    w2 = compose(robin);
    EXPECT_EQ(box(*w2, 0), 112000);
    ASSERT_EQ(w2->box13.size(), 2u);
    EXPECT_EQ(w2->box13[1].code, QStringLiteral("E"));
    EXPECT_EQ(Cents(w2->box13[1].amount), 700) << "a user's item stores its whole amount";
    EXPECT_TRUE(w2->box13[1].userAdded);
    EXPECT_EQ(w2->strings[kW2Box14Text1 + 1], QStringLiteral("Union dues"));
    EXPECT_TRUE(w2->bools[0]);

    // The user's item taken away: its adjustment stays, empty, and adds nothing.
    w2->box13.pop_back();
    ASSERT_TRUE(SaveW2Record(connection(), *w2));
    w2 = compose(robin);
    EXPECT_EQ(w2->box13.size(), 1u);
    EXPECT_EQ(w2->adjustments.size(), 3u);

    // No employees stored with the record id 0: ten other years hold the slots.
    for (int k = 0; k < kW2YearSlots; ++k)
        PrefGetPref()->W2Refs()[size_t(k)] = {int16_t(2000 + k), int16_t(900 + k)};
    alerts.shown.clear();
    EXPECT_FALSE(SaveW2Record(connection(), *w2));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZW2ADJUSTBLOBS WHERE ZYEAR = 0;")),
              QStringLiteral("0"));
}

TEST(W2AdjustBlock, ReadsBothByteOrdersAndRefusesDamage) {
    W2AdjustBlock block;
    block.state2 = QStringLiteral("CA");
    block.box14[0] = QStringLiteral("A description longer than thirty characters");
    block.checkBoxes[3] = 1;
    W2OneBalAdjust one;
    one.anID = 4;
    one.lines = {{Money(-1250), QStringLiteral("first")}, {Money(300), QStringLiteral("second")}};
    W2OneBalAdjust box13;
    box13.isBox13Adjust = true;
    box13.lines = {{Money(99), QStringLiteral("D")}};
    block.adjusts = {one, box13};
    EXPECT_EQ(W2AdjustBlockSize(W2AdjustBlock{}), 212u);
    EXPECT_EQ(EncodeW2AdjustBlock(W2AdjustBlock{}, kByteOrderLittle).size(), 208);
    EXPECT_EQ(W2AdjustBlockSize(block), 212u + 58 + 2 * 38 + 58 + 38);
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        const QByteArray stored = EncodeW2AdjustBlock(block, order);
        ASSERT_EQ(stored.size(), qsizetype(W2AdjustBlockSize(block) - 4));
        const W2AdjustBlock back = DecodeW2AdjustBlock(stored, order);
        EXPECT_EQ(back.state2, QStringLiteral("CA"));
        EXPECT_EQ(back.box14[0], block.box14[0].left(30));
        EXPECT_EQ(back.checkBoxes[3], 1);
        ASSERT_EQ(back.adjusts.size(), 2u) << order;
        EXPECT_EQ(back.adjusts[0].anID, 4);
        ASSERT_EQ(back.adjusts[0].lines.size(), 2u);
        EXPECT_EQ(Cents(back.adjusts[0].lines[0].amount), -1250);
        EXPECT_EQ(back.adjusts[0].lines[1].description, QStringLiteral("second"));
        EXPECT_TRUE(back.adjusts[1].isBox13Adjust);
        EXPECT_EQ(back.adjusts[1].lines[0].description, QStringLiteral("D"));
    }
    // Damage: a count or a line count past the bytes, a short block. Each loads empty.
    QByteArray stored = EncodeW2AdjustBlock(block, kByteOrderLittle);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray manyAdjusts = stored, manyLines = stored;
    manyAdjusts[148] = char(0xFF);
    manyAdjusts[149] = char(0xFF);
    manyLines[150 + 18] = char(0x40);
    const Case cases[] = {{"numAdjusts beyond the data", manyAdjusts},
                          {"numLines beyond the data", manyLines},
                          {"short of the header", stored.left(100)},
                          {"empty", QByteArray()}};
    for (const Case& c : cases) {
        const W2AdjustBlock back = DecodeW2AdjustBlock(c.bytes, kByteOrderLittle);
        EXPECT_TRUE(back.adjusts.empty()) << c.what;
        EXPECT_TRUE(back.state2.isEmpty()) << c.what;
    }
}

// The W-2 list shows a social security number by its last four digits.
TEST(SSNLastFourTest, EveryDigitButTheLastFourIsHidden) {
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {{"123-45-6789", "XXX-XX-6789"},
                 {"123456789", "XXXXX6789"},
                 {"", ""},
                 {"6789", "6789"},
                 {"12 34", "12 34"},
                 {"987-65-4321 ", "XXX-XX-4321 "}};
    for (const auto& c : cases)
        EXPECT_EQ(SSNLastFour(QString::fromLatin1(c.number)), QString::fromLatin1(c.shown)) << c.number;
}

} // namespace
