// Customer statements from the program's start-up: a new company with a receivables account, customers,
// jobs, invoices, credit memos and statement charges recorded as their windows record them; the
// selection and aging read back through the statement style, and Customers > Create Statements...
// printed to a PDF by a print panel that answers as a printer would, read with pdftotext. The company
// file is read with sqlite3.

#include "../../support/ProgramCompany.h"
#include "core/values/DateText.h"

#include "core/values/AmountText.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/FormStyles.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintMgr.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/statements/StatementRun.h"
#include "sales/statements/StatementStyle.h"
#include "sales/ui/StatementsDialog.h"
#include "transactions/engine/LineFields.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <random>
#include <vector>

// googletest finds this by argument-dependent lookup on QString, so it has to stay in the global
// namespace beside QString, outside the unnamed one below. It makes failed comparisons print the
// text itself.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

// Splits the magnitude into whole dollars and cents and passes the sign apart: money(-12345)
// becomes 123, 45 and false. Zero counts as not negative.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return DollarType(uint32_t(m / 100), uint8_t(m % 100), cents >= 0);
}

// Amounts are compared as their formatted text, with two decimals, so a failure shows readable
// values and the expected side can be written as "310.00".
QString text(const BalType& b) {
    return Money2NSString(b, 0);
}

// Period 0 holds what is not yet due, including dates after the base (the -5 case). Then come
// 1-30, 31-60, 61-90 and over 90 days, so the cases stand on both sides of each edge: 30 days
// gives period 1 and 31 gives period 2. DateType counts years from 1900, so 124 is 2024.
TEST(StatementAgingTest, DaysBeforeTheBaseFallInTheirPeriods) {
    AgeDates d;
    const DateType base(31, 3, 124);
    InitAgeDates(base, &d);
    const std::pair<int, int> cases[] = {{0, 0},  {-5, 0}, {1, 1},  {30, 1}, {31, 2},
                                         {60, 2}, {61, 3}, {90, 3}, {91, 4}, {400, 4}};
    for (const auto& [days, period] : cases)
        EXPECT_EQ(DateToAgePeriod(DateAdd(base, -days), d), period) << days;
}

TEST(StatementAgingTest, CreditsGoToTheOldestPeriodsFirstAndTheRestToCurrent) {
    struct Case {
        int64_t credits, current, over90, d6190;
        int64_t wantCurrent, wantOver90, want6190;
    };
    const Case cases[] = {
        {-15000, 5000, 10000, 8000, 5000, 0, 3000},
        {-30000, 5000, 10000, 8000, -7000, 0, 0},
        {0, 5000, 10000, 8000, 5000, 10000, 8000},
    };
    for (const Case& c : cases) {
        AgeBals b;
        b.credits = money(c.credits);
        b.period[0] = money(c.current);
        b.period[4] = money(c.over90);
        b.period[3] = money(c.d6190);
        ApplyCredits(&b);
        EXPECT_EQ(text(b.period[0]), text(money(c.wantCurrent))) << c.credits;
        EXPECT_EQ(text(b.period[4]), text(money(c.wantOver90))) << c.credits;
        EXPECT_EQ(text(b.period[3]), text(money(c.want6190))) << c.credits;
        // The credits must be used up by the call; a remainder left here would be counted beside
        // the periods it was already taken from.
        EXPECT_TRUE(IsZero(b.credits));
    }
}

TEST(StatementAgingTest, ColumnsShareTheTableByWeight) {
    // Weights 1:3 of 400 within largest widths 150 and 500; a zero sum gives equal shares.
    EXPECT_EQ(StatementColumnWidths({100, 300}, {150, 500}, 400), (std::vector<int32_t>{100, 300}));
    // By weight the first column would get 300, but its largest width is 150; the 150 it gives up
    // goes to the second column, which ends at 250.
    EXPECT_EQ(StatementColumnWidths({300, 100}, {150, 500}, 400), (std::vector<int32_t>{150, 250}));
    EXPECT_EQ(StatementColumnWidths({0, 0, 0}, {500, 500, 500}, 300), (std::vector<int32_t>{100, 100, 100}));
    // Both columns stop at their largest width of 50, so the table may come out narrower than the
    // 300 on offer.
    EXPECT_EQ(StatementColumnWidths({1, 1}, {50, 50}, 300), (std::vector<int32_t>{50, 50}));
}

// The limit counts UTF-8 bytes, and the accented letter takes two. In a limit of 3 only its first
// byte would fit, so the whole letter is dropped; a limit of 4 keeps it. Text shorter than the
// limit comes back unchanged.
TEST(StatementAgingTest, TextIsCutAtACharacterBoundary) {
    EXPECT_EQ(CutUtf8(QStringLiteral("ab\u00e9cd"), 3), QStringLiteral("ab"));
    EXPECT_EQ(CutUtf8(QStringLiteral("ab\u00e9cd"), 4), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(CutUtf8(QStringLiteral("abc"), 11), QStringLiteral("abc"));
}

// Statement layout lines: a value of field N has id 2N + 1, its label kind 100 + N; the table is kind 1.
PrintGenericRes value(int field, int16_t x, int16_t y, int16_t w, int16_t h = 14) {
    // The kind stays at its default of 0, which is what find looks for when no kind is given.
    // Field 15, for example, has id 31.
    PrintGenericRes l;
    l.fieldID = int16_t(2 * field + 1);
    l.x = x, l.y = y, l.width = w, l.height = h;
    return l;
}
PrintGenericRes label(int field, int16_t x, int16_t y, int16_t w, int16_t h = 14) {
    // Starts from the value line to share its geometry, then replaces the id with -1. Labels are
    // told apart by kind alone, so the label of field 15 is looked up as id -1, kind 115.
    PrintGenericRes l = value(field, x, y, w, h);
    l.fieldID = -1;
    l.kind = int16_t(100 + field);
    return l;
}
// Returns the first match as a pointer into the vector, valid only while the vector is neither
// changed in size nor reordered. The tests dereference it directly, so they must ask for lines
// they put in.
const PrintGenericRes* find(const std::vector<PrintGenericRes>& lines, int16_t fieldID, int16_t kind = 0) {
    for (const PrintGenericRes& l : lines)
        if (l.fieldID == fieldID && l.kind == kind)
            return &l;
    return nullptr;
}

// A customer's lines grow and are sorted: each keeps the fields it was made with.
TEST(StatementLinesTest, GrowingAndSortingKeepEveryLineWhole) {
    // The members vary with different divisors, so neighbouring lines differ in nearly all of them
    // and a value carried over to the wrong line shows up. Days stop at 28 to be valid in every
    // month.
    std::vector<Target> made;
    for (int n = 0; n < 300; ++n) {
        Target t;
        t.name = int16_t(1 + n % 3);
        t.date = DateType(1 + n % 28, 1 + n % 12, 124);
        t.dueDate = DateAdd(t.date, 30);
        t.latestLinkDate = DateAdd(t.date, n % 7);
        t.amount = money(100 * n + 7);
        t.openBalance = money(50 * n);
        t.master = 500 + n;
        t.view = int16_t(n % 2 ? 8 : 12);
        t.paid = n % 5 == 0;
        t.isDiscount = n % 7 == 0;
        t.isSource = n % 3 != 0;
        made.push_back(t);
    }
    // The list is filled without reserving, so it has to grow several times. Record numbers fall
    // from 9000 as n rises, which puts the insertion order opposite to the number order the sort
    // uses for ties.
    StmtLineList lines;
    for (int n = 0; n < 300; ++n)
        lines.emplace_back(uint32_t(9000 - n), made[size_t(n)]);
    // Held out of order, sorted by date and then number as a statement sorts them.
    std::stable_sort(lines.begin(), lines.end(), [](const StmtLine& a, const StmtLine& b) {
        // Day and month repeat together after 84 lines, so equal dates do occur and the record
        // number decides between them.
        return a.date != b.date ? a.date < b.date : a.recNum < b.recNum;
    });
    ASSERT_EQ(lines.size(), made.size());
    std::vector<bool> seen(made.size());
    for (const StmtLine& l : lines) {
        // The record number leads back to the Target the line was made from. A number above 9000
        // would turn into a huge index here, which the next check stops before it is used.
        const size_t n = size_t(9000 - l.recNum);
        ASSERT_LT(n, made.size());
        seen[n] = true;
        const Target& t = made[n];
        EXPECT_EQ(l.dueDate, t.dueDate);
        // What the dated open balance reads comes back as it was.
        const Target o = l.openBalanceLine(Target());
        // openBalanceLine is handed an empty Target, so matching values can only have come from
        // the line itself.
        EXPECT_TRUE(o.master == t.master && o.view == t.view && o.date == t.date &&
                    o.latestLinkDate == t.latestLinkDate && o.amount == t.amount &&
                    o.openBalance == t.openBalance && o.paid == t.paid && o.isDiscount == t.isDiscount &&
                    o.isSource == t.isSource)
            << n;
    }
    // With the two sizes equal, seeing each index once means that no line was lost or doubled by
    // growing or sorting.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    // The fields above are all the dated open balance reads; a field it comes to read must be carried too.
    const QSet<QString> carried{"openBalance", "paid",     "amount", "isDiscount",    "date",
                                "isSource",    "masterMO", "view",   "latestLinkDate"};
    // When the dated open balance starts to read another field, this fails until the field is
    // added to the set. The line must then carry it too, and the comparison in the loop above
    // needs it as well.
    EXPECT_EQ(DatedOpenBalanceFields().keys(), carried);
}

TEST(StatementLayoutTest, TheDateMovesOnlyBelowALowTopEdge) {
    struct Case {
        int32_t top;
        bool fixed;
        int16_t labelY, valueY;
    };
    // With the top edge at 36 both parts stay at 62. At 48 they move: the label to 43 in the fixed
    // layout and 47 in the other, with the value 14 points below the label in both.
    const Case cases[] = {{36, false, 62, 62}, {48, true, 43, 57}, {48, false, 47, 61}};
    for (const Case& c : cases) {
        std::vector<PrintGenericRes> lines{label(1, 380, 62, 96), value(1, 476, 62, 100)};
        // The page is given as left, top, width and height, so its right edge is at 24 + 564 =
        // 588.
        PlaceStatementDate(lines, {24, c.top, 564, 720}, c.fixed);
        EXPECT_EQ(find(lines, -1, 101)->y, c.labelY) << c.top << c.fixed;
        EXPECT_EQ(find(lines, 3)->y, c.valueY) << c.top << c.fixed;
    }
}

TEST(StatementLayoutTest, FieldsNarrowToThePrintableWidth) {
    // The address reaches 48 points past the right edge (588): value and label lose 24.
    std::vector<PrintGenericRes> lines{
        label(2, 36, 96, 250),   value(2, 36, 112, 600, 70), value(3, 0, 130, 300),  value(4, 300, 130, 300),
        value(5, 600, 130, 300), label(5, 600, 116, 300),    value(22, 0, 150, 300), value(15, 36, 700, 90)};
    // Field 22 (id 45) is the one that does not print. It must neither count towards the width of
    // the header fields nor be narrowed with them.
    const auto prints = [](const PrintGenericRes& l) { return l.fieldID != 2 * 22 + 1; };
    NarrowStatementFields(lines, {24, 24, 564, 720}, prints);
    // The address runs from 36 to 636. Its value goes from 600 to 576 and its label from 250 to
    // 226: both lose the same 24 although only the value reaches past the edge.
    EXPECT_EQ(find(lines, 5)->width, 576);
    EXPECT_EQ(find(lines, -1, 102)->width, 226);
    // The printed header fields give 336 points, a point each from the last: 112 each, right edges kept.
    for (int f : {3, 4, 5}) {
        // The three fields span 900 points where 564 can print, so each goes from 300 to 188.
        // Keeping the right edges moves the left ones to 112, 412 and 712.
        EXPECT_EQ(find(lines, int16_t(2 * f + 1))->width, 188) << f;
        EXPECT_EQ(find(lines, int16_t(2 * f + 1))->x + 188, 300 * (f - 3) + 300) << f;
    }
    EXPECT_EQ(find(lines, -1, 105)->width, 188) << "the label with its value";
    EXPECT_EQ(find(lines, 45)->width, 300) << "a field that does not print keeps its width";
    EXPECT_EQ(find(lines, 31)->width, 90) << "the aging band fits";
}

TEST(StatementLayoutTest, TheBandsEndAtTheRightEdgeAndTheAddressStays) {
    // A table column, kind 2. It has a left edge like the band lines but belongs to the table, so
    // it checks that the alignment leaves it alone.
    PrintGenericRes column;
    column.kind = 2;
    column.fieldID = 16;
    column.x = 60;
    column.width = 70;
    std::vector<PrintGenericRes> lines{value(0, 300, 36, 276),  label(1, 380, 62, 96),
                                       value(1, 476, 62, 100),  value(2, 36, 112, 250),
                                       label(6, 380, 96, 96),   value(6, 476, 96, 100),
                                       label(15, 36, 680, 90),  value(15, 36, 703, 90),
                                       value(20, 486, 703, 90), column};
    // The title, the date, the amount boxes and the aging band all have their last line ending at
    // 576, so each band moves right by 12 as a whole. Field 15, the first box of the aging band,
    // goes from 36 to 48 and keeps its distance to the others.
    AlignStatementBands(lines, {24, 24, 564, 720});
    // Each band ended at 576; the right edge is at 588.
    EXPECT_EQ(find(lines, 1)->x, 312);
    EXPECT_EQ(find(lines, -1, 101)->x, 392);
    EXPECT_EQ(find(lines, 13)->x, 488);
    EXPECT_EQ(find(lines, -1, 106)->x, 392);
    EXPECT_EQ(find(lines, 31)->x, 48);
    EXPECT_EQ(find(lines, -1, 115)->x, 48);
    EXPECT_EQ(find(lines, 41)->x + find(lines, 41)->width, 588);
    EXPECT_EQ(find(lines, 5)->x, 36) << "the address keeps its place";
    EXPECT_EQ(find(lines, 16, 2)->x, 60) << "columns are the table's";
}

TEST(StatementLayoutTest, TheTableReachesTheAgingBandWhichSitsAtItsBottom) {
    // The resource's table runs from 300 to 680, where the aging band's labels begin.
    PrintGenericRes table;
    table.kind = 1;
    table.x = 36, table.y = 300, table.width = 540, table.height = 380;
    std::vector<PrintGenericRes> lines{table, label(15, 36, 680, 90, 22), value(15, 36, 703, 90),
                                       label(20, 486, 680, 90, 22), value(20, 486, 703, 90, 18)};
    const auto all = [](const PrintGenericRes&) { return true; };
    const StatementPage page{24, 24, 564, 720};
    // Fixed, or without page metrics, the resource's table stays.
    std::vector<PrintGenericRes> fixed = lines;
    // The work is done on a copy, because the last case needs the lines with their original
    // positions.
    EXPECT_EQ(PlaceStatementTable(fixed, &page, true, all), 680);
    // The page pointer may be null; the call then answers with the table's own bottom, as it does
    // for the fixed layout.
    EXPECT_EQ(PlaceStatementTable(fixed, nullptr, false, all), 680);
    EXPECT_EQ(fixed[0].width, 540);
    // The footer is the tallest label and value (22 + 18): the bottom at 24 + 720 - 40.
    EXPECT_EQ(PlaceStatementTable(lines, &page, false, all), 704);
    // The table takes the page's left edge and full width but keeps its top at 300, so its height
    // becomes 704 - 300 = 404.
    EXPECT_EQ(lines[0].x, 24);
    EXPECT_EQ(lines[0].width, 564);
    EXPECT_EQ(lines[0].height, 404);
    // Takes the bottom that PlaceStatementTable returned. The labels go to 704, and the values
    // keep their 23 points below the labels (703 - 680), which gives 727.
    PlaceStatementAgingBand(lines, 704);
    EXPECT_EQ(find(lines, -1, 115)->y, 704);
    EXPECT_EQ(find(lines, 31)->y, 727);
    EXPECT_EQ(find(lines, 41)->y, 727);
}

// A print panel without a window: it gives the answer the test has set and counts how often it was
// asked. Cancelled returns before any page is made, Failed lays the pages out first, and the other
// answers, Preview among them, write the PDF to path. If the PDF can't be written the answer
// becomes Failed.
class AnsweringPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        if (answer == PrintDisposition::Cancelled)
            return answer;
        if (answer == PrintDisposition::Failed) {
            // Laying out the pages runs the statement work without a result being kept, so a test
            // can check that this alone changes nothing in the company file.
            view.paginate();
            return answer;
        }
        return view.writePdf(path) ? answer : PrintDisposition::Failed;
    }
    QString path;
    PrintDisposition answer = PrintDisposition::SavedPdf;
    int runs = 0;
};

// Gives each test a company with a receivables and an income account and puts the panel in place
// of a real one. The add and record helpers write through the program's own store calls and return
// record numbers; statements and tables then run the selection over what was written, while sql
// and pdfText read the results from outside the program.
class StatementRunTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp, so it has to be asked for
        // here; otherwise the accounts would be added to a company that was not made.
        if (HasFatalFailure())
            return;
        ar = addAccount("Accounts Receivable", 1);
        ASSERT_GT(ar, 0);
        income = addAccount("Design Income", 10);
        panel.path = dir.filePath(QStringLiteral("statements.pdf"));
        // The program keeps only a pointer to the panel, which is a member of this fixture.
        // TearDown has to take it back before the fixture goes.
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        // The override is set by some tests through a free function and would outlast them, so it
        // is cleared after every test.
        SetTodayOverride(std::nullopt);
        ProgramCompanyBase::TearDown();
    }
    // With a parent the name becomes a job one level below it. The hidden flag is what the
    // statements treat as inactive. The name also serves as the first address line.
    int16_t addName(const char* name, int16_t parent = 0, const char* zip = "", bool hidden = false) {
        Name n(0);
        n.name = QString::fromUtf8(name);
        n.parent = parent;
        n.subLevel = parent ? 1 : 0;
        n.addr[0] = QString::fromUtf8(name);
        n.addr[1] = QStringLiteral("1 Quay Street");
        n.postalCode[0] = QString::fromLatin1(zip);
        n.SetIsHidden(hidden);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // Record 0 adds a new element and the call returns its number. Passing an existing number
        // rewrites that element, as the customer type case does for the mill.
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // A sales form of the view as its window records it: the receivables line and one income line.
    uint32_t record(int16_t view, DateType date, int64_t cents, int16_t name, const char* number = "",
                    DateType due = DateType(), const char* memo = "") {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = ar;
        t.targs[0].amount = money(cents);
        t.targs[0].name = name;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[0].memo = QString::fromLatin1(memo);
        // An empty date, the default, records the form without a due date.
        t.targs[0].dueDate = due;
        t.targs[0].view = view;
        t.targs[1].accnt = income;
        // The income line takes the opposite sign so that the two lines add up to zero. A credit
        // memo is recorded by passing negative cents, which turns both signs round.
        t.targs[1].amount = money(-cents);
        t.targs[1].name = name;
        t.targs[1].view = view;
        t.numAccntTargs = 1;
        e->changed = true;
        // The result is the record number of the new transaction; 0 means that it was not
        // recorded.
        const uint32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0u);
        turn();
        return master;
    }
    // The statement date is the last day of the period, so the tests count days past due back from
    // that day. Fields not set here keep their defaults, and a test changes just those it is
    // about.
    StmtEdit settings(DateType from, DateType to) {
        StmtEdit e;
        e.arAccount = ar;
        e.statementDate = to;
        e.from = from;
        e.to = to;
        e.minimum = money(0);
        return e;
    }
    // Each statement produced: customer -> its amount due, and the aging periods.
    struct Made {
        int16_t customer;
        QString due;
        std::array<QString, 5> periods;
        size_t lines;
    };
    // Walks the customers as a real run does and keeps those that PrepareStatement accepts; false
    // means that the selection or a filter left the customer out. The settings come by value, so
    // whatever the run does to them stays out of the caller's copy, which several tests go on
    // using.
    std::vector<Made> statements(StmtEdit e) {
        std::vector<Made> out;
        CStatementStyle style;
        if (!style.PreparePrintStatements(e))
            return out;
        // One info serves the whole run and is filled anew for each customer, so the results must
        // be copied out before the next customer is prepared.
        StmtPrintInfo info = NewStatementInfo(e);
        int16_t rec = 0;
        for (bool more = style.mCustIter()->First(&rec); more; more = style.mCustIter()->Next(&rec))
            if (PrepareStatement(style, e, info, rec)) {
                // The line list may be null, which counts as no lines.
                Made m{rec, text(info.bals.amountDue), {}, info.newList ? info.newList->size() : 0};
                for (int k = 0; k < 5; ++k)
                    m.periods[size_t(k)] = text(info.bals.period[size_t(k)]);
                out.push_back(m);
            }
        return out;
    }
    int16_t addItem(const char* name, int16_t type) {
        Item i;
        i.name = QString::fromLatin1(name);
        i.type = type;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpItemList(), 0, 0, i);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // One item line, with amounts as the customer sees them: positive for a sale. recordLines
    // turns the signs for the store.
    struct Detail {
        int16_t item;
        int64_t qty; // whole units; 0 = empty
        BalType rate;
        int64_t cents;
        bool printable = true;
    };
    // An invoice or statement charge with item lines; the receivables line carries the total.
    uint32_t recordLines(int16_t view, DateType date, int16_t name, const char* number,
                         const std::vector<Detail>& lines, DateType due = DateType()) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines.size())));
        int64_t total = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = income;
            l.item = lines[k].item;
            // A sale stores its quantity negative, so 2 becomes -2. Zero leaves the quantity
            // empty, which is a different thing from a stored zero; a statement shows it as 1.
            l.quantity = lines[k].qty ? Double2Bal(-double(lines[k].qty), kBalQty, false) : QuantityType();
            l.unitPrice = lines[k].rate;
            l.amount = money(-lines[k].cents);
            l.name = name;
            l.view = view;
            l.dontPrintTarg = !lines[k].printable;
            total += lines[k].cents;
        }
        // The receivables line is filled last because only now is its total known. It offsets the
        // negated item lines: 100.00, 30.00 and 10.40 give 140.40.
        t.targs[0].accnt = ar;
        t.targs[0].amount = money(total);
        t.targs[0].name = name;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[0].dueDate = due;
        t.targs[0].view = view;
        t.numAccntTargs = int16_t(lines.size());
        e->changed = true;
        const uint32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0u);
        turn();
        return master;
    }
    // The table of each statement of the run.
    std::vector<std::vector<StatementRow>> tables(StmtEdit e, CStatementStyle& style) {
        // The style belongs to the caller, so a test can switch fields off on it and run again.
        // Those changes survive PreparePrintStatements.
        std::vector<std::vector<StatementRow>> out;
        if (!style.PreparePrintStatements(e))
            return out;
        StmtPrintInfo info = NewStatementInfo(e);
        int16_t rec = 0;
        for (bool more = style.mCustIter()->First(&rec); more; more = style.mCustIter()->Next(&rec))
            if (PrepareStatement(style, e, info, rec))
                out.push_back(style.TableRows(info));
        return out;
    }
    // A separate read-only process sees only what has been committed to the file, not what the
    // program holds in memory. Error output is added to the result, so a failed query shows up in
    // the compared text.
    QString sql(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), companyFile(), query});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    // The layout option keeps words that stand side by side on one text line, which the tests need
    // to match a date, a description and an amount together.
    QString pdfText() const {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Opens the dialog by its menu command, as a user would, and then asks for the open window.
    // The result is null when there is none, so callers check it first.
    PrintStatementsWindowController* openDialog() {
        EXPECT_TRUE(DoMenuCommand(160, nullptr));
        turn();
        return PrintStatementsWindowController::openWindow();
    }
    int16_t ar = 0, income = 0;
    AnsweringPanel panel;
};

TEST_F(StatementRunTest, AgingCreditsAndJobsOnACompanyFile) {
    const int16_t cafe = addName("Harbour Cafe");
    // A job of the cafe. Whether its invoice counts for the cafe or for itself depends on onePer,
    // which the later parts of the test switch.
    const int16_t fitout = addName("Fit-out", cafe);
    const int16_t mill = addName("Old Mill");
    const DateType base(30, 6, 124);
    // Due 30, 31, 90 and 91 days before the base, and on it.
    record(4, DateType(1, 1, 124), 1000, cafe, "1001", DateAdd(base, -30));
    record(4, DateType(1, 1, 124), 2000, cafe, "1002", DateAdd(base, -31));
    record(4, DateType(1, 1, 124), 4000, cafe, "1003", DateAdd(base, -90));
    record(4, DateType(1, 1, 124), 8000, cafe, "1004", DateAdd(base, -91));
    record(4, DateType(10, 6, 124), 16000, fitout, "1005", base);
    // Over 90 = 100, 61-90 = 80; a credit of 150 leaves 61-90 at 30.
    record(4, DateType(1, 1, 124), 10000, mill, "2001", DateAdd(base, -100));
    record(4, DateType(1, 1, 124), 8000, mill, "2002", DateAdd(base, -70));
    record(6, DateType(5, 6, 124), -15000, mill, "C1");
    // Statement charges: inside the period aged current whatever its due date, before it by its due date.
    const int16_t quay = addName("Quay Stores");
    record(25, DateType(20, 6, 124), 500, quay, "", DateAdd(base, -95));
    record(25, DateType(1, 5, 124), 700, quay, "", DateAdd(base, -95));

    StmtEdit e = settings(DateType(1, 6, 124), base);
    // Entered backwards: swapped.
    std::swap(e.from, e.to);
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].customer, quay);
    // The 5.00 charge of 20 June lies inside the period and is current; the 7.00 charge of 1 May
    // lies before it and is 95 days past due, so it goes to the last period.
    EXPECT_EQ(made[2].periods[0], QStringLiteral("5.00"));
    EXPECT_EQ(made[2].periods[4], QStringLiteral("7.00"));
    made.pop_back();
    EXPECT_EQ(made[0].customer, cafe);
    // 10 + 20 + 40 + 80 from the cafe's own invoices and 160 from the job. The job's invoice is
    // due on the base day itself and is therefore current.
    EXPECT_EQ(made[0].due, QStringLiteral("310.00"));
    EXPECT_EQ(made[0].periods, (std::array<QString, 5>{QStringLiteral("160.00"), QStringLiteral("10.00"),
                                                       QStringLiteral("20.00"), QStringLiteral("40.00"),
                                                       QStringLiteral("80.00")}));
    // The January invoices lie before the period and go into the balance forward, so the only line
    // left is the job's invoice of 10 June.
    EXPECT_EQ(made[0].lines, 1u) << "the job's invoice rolls up into its customer";
    EXPECT_EQ(made[1].customer, mill);
    // The credit of 150.00 takes the 100.00 over 90 days first and then 50.00 of the 80.00 in
    // 61-90.
    EXPECT_EQ(made[1].periods[4], QStringLiteral("0.00"));
    EXPECT_EQ(made[1].periods[3], QStringLiteral("30.00"));

    // Aged by the transactions' dates: the cafe's invoices over 90 and the job's 1-30; the credit takes
    // the mill's over 90 down to 30; statement charges not yet billed are current.
    PrefGetPref()->setAgeFromTxDate(true);
    made = statements(e);
    // The preference is put back at once, since the runs further down expect aging by due date.
    PrefGetPref()->setAgeFromTxDate(false);
    ASSERT_EQ(made.size(), 3u);
    // Dated 1 January, the cafe's four invoices are 181 days old and make 150.00 over 90 days. The
    // job's invoice of 10 June is 20 days old.
    EXPECT_EQ(made[0].periods, (std::array<QString, 5>{QStringLiteral("0.00"), QStringLiteral("160.00"),
                                                       QStringLiteral("0.00"), QStringLiteral("0.00"),
                                                       QStringLiteral("150.00")}));
    // By date both of the mill's invoices are over 90 days, so 180.00 less the credit of 150.00
    // leaves 30.00.
    EXPECT_EQ(made[1].periods[4], QStringLiteral("30.00"));
    EXPECT_EQ(made[2].periods[0], QStringLiteral("12.00"));

    // One statement per job: the job's invoice only on the job's statement.
    e.onePer = 1;
    made = statements(e);
    // The cafe now has one statement and its job another, and the mill and the quay follow.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0].customer, cafe);
    EXPECT_EQ(made[0].due, QStringLiteral("150.00"));
    EXPECT_EQ(made[1].customer, fitout);
    EXPECT_EQ(made[1].due, QStringLiteral("160.00"));

    // The selection kinds: one customer (with its jobs per job), and a threshold that suppresses.
    e.whoseStatements = 2;
    e.oneCustomer = cafe;
    made = statements(e);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].customer, fitout);
    // Selected customers: the cafe picked; per job its job comes too.
    e.whoseStatements = 1;
    e.selection.items = {{cafe, EdListGetDelCount(nullptr, gpNameList(), cafe), 0}};
    made = statements(e);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].customer, fitout);
    // Back to one statement per customer: the same selection now gives one statement, with the job
    // rolled up in it.
    e.onePer = 0;
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].customer, cafe);
    // A customer type: only the mill has it.
    e.whoseStatements = 3;
    e.customerType = 4;
    // No name has type 4 yet, so the selection must come out empty before the mill is given the
    // type.
    EXPECT_EQ(statements(e).size(), 0u);
    {
        // A copy of the list's element is changed and written back under the same record number,
        // so the invoices recorded for the mill still belong to it.
        Name m = *dynamic_cast<const Name*>(gpNameList()->GetElement(mill));
        m.nameType = 4;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, mill, m), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].customer, mill);
    e.whoseStatements = 0;
    e.suppressLessThan = true;
    // The threshold is 300.00. The cafe's 310.00 stays above it, while the mill with 30.00 and the
    // quay with 12.00 fall below.
    e.minimum = money(30000);
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].customer, cafe);
    (void)quay;
}

TEST_F(StatementRunTest, InactiveZeroAndThresholdFilters) {
    // Inactive and without transactions. It gets no statement even with every filter off, while
    // the inactive customer below, who owes 50.00, does.
    const int16_t idle = addName("Idle Co", 0, "", true);
    const int16_t owing = addName("Owing Co", 0, "", true);
    const int16_t small = addName("Small Co");
    record(4, DateType(1, 5, 124), 5000, owing, "1", DateType(1, 5, 124));
    record(4, DateType(1, 5, 124), 9999, small, "2", DateType(1, 5, 124));
    StmtEdit e = settings(DateType(1, 5, 124), DateType(31, 5, 124));
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 2u) << "the inactive customer owing nothing gets none";
    EXPECT_EQ(made[0].customer, owing);
    EXPECT_EQ(made[1].customer, small);
    // Now the owing customer drops out for being inactive, although there is still a balance, and
    // only Small Co is left.
    e.suppressInactive = true;
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    e.suppressLessThan = true;
    e.minimum = money(10000);
    EXPECT_TRUE(statements(e).empty()) << "99.99 is below 100";
    (void)idle;
}

TEST_F(StatementRunTest, ZipOrderKeepsListOrderForEqualCodes) {
    // Bravo is recorded before Alpha, so record numbers and list order disagree. The two share a
    // code, and sorting by record number would put Bravo first.
    const int16_t b = addName("Bravo", 0, "96001");
    const int16_t a = addName("Alpha", 0, "96001");
    const int16_t c = addName("Charlie", 0, "10001");
    for (int16_t n : {a, b, c})
        record(4, DateType(1, 5, 124), 1000, n, "1", DateType(1, 5, 124));
    StmtEdit e = settings(DateType(1, 5, 124), DateType(31, 5, 124));
    e.byZip = true;
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].customer, c);
    EXPECT_EQ(made[1].customer, a) << "Alpha comes before Bravo in the list";
    EXPECT_EQ(made[2].customer, b);
}

TEST_F(StatementRunTest, CreateStatementsPrintsEachCustomersBalanceToAPdf) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t mill = addName("Old Mill");
    // Today lies after the statement date, so a date taken from the clock would differ from the
    // dates entered in the dialog.
    SetTodayOverride(DateType(15, 7, 124));
    record(4, DateType(20, 5, 124), 12000, cafe, "1001", DateType(19, 6, 124));
    record(4, DateType(10, 6, 124), 4550, cafe, "1002", DateType(10, 7, 124), "Second visit");
    record(4, DateType(12, 6, 124), 7725, mill, "1003", DateType(12, 7, 124));
    const uint32_t charge = record(25, DateType(20, 6, 124), 2500, mill, "");
    (void)charge;
    // Picks the source lines of statement charges, view 25. Their billed and due dates are what a
    // finished run writes, so this text shows whether a run has marked the charge.
    const QString chargeDates =
        QStringLiteral("SELECT ZBILLEDDATE, ZDUEDATE FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 25;");
    const QString before = sql(chargeDates);

    PrintStatementsWindowController* d = openDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->printButton()->isEnabled());
    d->statementDate()->setDate(QDate(2024, 6, 30));
    d->fromDate()->setDate(QDate(2024, 6, 1));
    d->toDate()->setDate(QDate(2024, 6, 30));

    // Counting, a cancelled panel, a preview and a failed job leave the charge's dates.
    for (PrintDisposition answer :
         {PrintDisposition::Cancelled, PrintDisposition::Preview, PrintDisposition::Failed}) {
        panel.answer = answer;
        QTest::mouseClick(d->printButton(), Qt::LeftButton);
        turn();
        // Alerts from these attempts are dropped here so that they are not taken for alerts of the
        // saved print below.
        alerts.shown.clear();
        EXPECT_EQ(sql(chargeDates), before) << int(answer);
        ASSERT_TRUE(PrintStatementsWindowController::openWindow()) << "the dialog stays";
    }

    panel.answer = PrintDisposition::SavedPdf;
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    ASSERT_TRUE(QFile::exists(panel.path));
    const QString pdf = pdfText();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Harbour Cafe"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Old Mill")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Balance forward")));
    // 120.00 from May, shown as the balance forward, and 45.50 from June. The mill's figure below
    // is 77.25 and the 25.00 charge.
    EXPECT_TRUE(pdf.contains(QStringLiteral("165.50"))) << "the cafe's amount due";
    EXPECT_TRUE(pdf.contains(QStringLiteral("102.25"))) << "the mill's amount due";
    EXPECT_TRUE(pdf.contains(QStringLiteral("INV #1002"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Second visit")));
    EXPECT_NE(sql(chargeDates), before) << "a saved print dates the charge once";
    {
        // Pictures of the pages for a person to look at. Nothing below depends on them and the
        // result of the conversion is not checked.
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../screenshots"));
        QDir().mkpath(folder);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), panel.path,
                           folder + QStringLiteral("/statement")});
    }
    // After a saved print the dialog has closed itself, unlike after the answers in the loop
    // above.
    EXPECT_FALSE(PrintStatementsWindowController::openWindow());
    (void)mill;
}

TEST_F(StatementRunTest, ABuiltInTemplatePrintsTheStatementInItsOwnLayout) {
    const int16_t cafe = addName("Harbour Cafe");
    SetTodayOverride(DateType(15, 7, 124));
    record(4, DateType(20, 5, 124), 12000, cafe, "1001", DateType(19, 6, 124));
    PrintStatementsWindowController* d = openDialog();
    ASSERT_TRUE(d);
    // findData gives -1 when the pop-up has no such entry, so the index is checked before it is
    // selected.
    const int design = d->templatePopUp()->findData(215);
    ASSERT_GE(design, 0) << "a built-in design of the statement";
    d->templatePopUp()->setCurrentIndex(design);
    d->statementDate()->setDate(QDate(2024, 6, 30));
    d->fromDate()->setDate(QDate(2024, 6, 1));
    d->toDate()->setDate(QDate(2024, 6, 30));
    panel.answer = PrintDisposition::SavedPdf;
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    const QString pdf = pdfText();
    // Returns the first text line holding the word, with runs of spaces reduced to one, so the
    // layout's column gaps don't matter to the comparison. Without a match the result is empty.
    const auto lineWith = [&pdf](const QString& word) {
        for (const QString& line : pdf.split(QLatin1Char('\n')))
            if (line.contains(word))
                return line.simplified();
        return QString();
    };
    EXPECT_EQ(lineWith(QStringLiteral("Harbour")), QStringLiteral("Harbour Cafe")) << pdf.toStdString();
    // The balance forward is dated the day before the period begins: 31 May for a period from 1
    // June. The invoice of 20 May makes up the whole amount.
    EXPECT_EQ(lineWith(QStringLiteral("Balance forward")),
              DateToNSString(QDate(2024, 5, 31)) + QStringLiteral(" Balance forward 120.00"));
    EXPECT_TRUE(pdf.contains(DateToNSString(QDate(2024, 6, 30)))) << "the statement date";
    // Due on 19 June, the invoice is 11 days late on the statement date, so 120.00 stands in the
    // second column, 1-30 days, and again as the amount due at the end.
    EXPECT_TRUE(pdf.contains(
        QRegularExpression(QStringLiteral("0\\.00\\s+120\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\s+120\\.00"))))
        << "the aging band and the amount due";
    EXPECT_TRUE(lineWith(QStringLiteral("Amount Enc.")).startsWith(QStringLiteral("Amount Due")))
        << "the template's boxes side by side";
}

// A statement charge without a description names its item on a template, whose columns have no item: its
// line reads the fee and its amount, not only its due date.
TEST_F(StatementRunTest, AStatementChargeWithoutADescriptionNamesItsItemOnATemplate) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t fee = addItem("Late Fee", 5);
    SetTodayOverride(DateType(15, 7, 124));
    // The charge has neither memo nor number and an empty quantity, so the item's name is the one
    // text that can describe it.
    recordLines(25, DateType(9, 6, 124), cafe, "", {{fee, 0, money(2500), 2500}});
    PrintStatementsWindowController* d = openDialog();
    ASSERT_TRUE(d);
    const int design = d->templatePopUp()->findData(215);
    ASSERT_GE(design, 0) << "a built-in design of the statement";
    d->templatePopUp()->setCurrentIndex(design);
    d->statementDate()->setDate(QDate(2024, 6, 30));
    d->fromDate()->setDate(QDate(2024, 6, 1));
    d->toDate()->setDate(QDate(2024, 6, 30));
    panel.answer = PrintDisposition::SavedPdf;
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    const QString pdf = pdfText();
    // Found by the item's name and then checked for date and amount, since all three have to stand
    // on the same line.
    QString line;
    for (const QString& l : pdf.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Late Fee")))
            line = l.simplified();
    EXPECT_TRUE(line.startsWith(DateToNSString(QDate(2024, 6, 9)))) << pdf.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("25.00"))) << line.toStdString();
}

TEST_F(StatementRunTest, TheFreeLayoutFillsThePrintableAreaDownToTheAgingBand) {
    // The layout is chosen before the run, because a style takes its layout from this preference
    // when it is made.
    PrefGetPref()->setStmtType(3);
    const int16_t cafe = addName("Harbour Cafe");
    record(4, DateType(10, 6, 124), 4550, cafe, "1002");
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    // The second argument 0 prints through the panel; the mail test passes 1.
    ASSERT_TRUE(RunStatements(e, 0, nullptr));
    ASSERT_EQ(panel.runs, 1);
    QProcess p;
    // This option lists each word with its position in points, measured from the top of the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), panel.path, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    // The top of the lowest word with the text, in points.
    const auto top = [&xml](const QString& word) {
        const QRegularExpression re(
            QStringLiteral("yMin=\"([\\d.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
        double lowest = -1;
        for (auto it = re.globalMatch(xml); it.hasNext();)
            lowest = std::max(lowest, it.next().captured(1).toDouble());
        return lowest;
    };
    // The header's texts are not taken for the company's lines: the title prints once.
    EXPECT_EQ(xml.count(QStringLiteral(">Statement</word>")), 1) << xml.toStdString();
    // The print area's bottom, less the band's label and value, is the table's bottom; the band's labels
    // sit there and its values 23 points lower, below where the resource put them (680 and 703).
    const double labels = top(QStringLiteral("Current"));
    const double values = top(QStringLiteral("45.50"));
    EXPECT_GT(labels, 690.0) << xml.toStdString();
    EXPECT_NEAR(values - labels, 23.0, 3.0);
    // Leaves room for the height of the value itself: 792 points are eleven inches, the bottom of
    // the page.
    EXPECT_LT(values + 10, 792.0);
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../screenshots"));
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                   panel.path, folder + QStringLiteral("/statement-free")});
}

TEST_F(StatementRunTest, StatementLinesShowJobsDetailsAndTheClosingLine) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t kitchen = addName("Kitchen", cafe);
    const int16_t bar = addName("Bar", cafe);
    // A job without transactions. It must get neither a blank line nor a heading, though it
    // belongs to the customer.
    const int16_t idle = addName("Idle", cafe);
    // Longer than the 209 bytes from which a heading leaves out its dash.
    const std::string longName(215, 'x');
    const int16_t longJob = addName(longName.c_str(), cafe);
    const int16_t design = addItem("Design", 0);
    const int16_t visit = addItem("Visit", 0);
    const int16_t tax = addItem("State Tax", 10);
    const int16_t taxGroup = addItem("Tax Group", 11);
    const int16_t fee = addItem("Late Fee", 5);
    const DateType due(19, 6, 124);
    recordLines(4, DateType(5, 6, 124), cafe, "1001",
                {{design, 2, money(5000), 10000}, {visit, 1, money(3000), 3000}, {tax, 0, money(800), 1040}},
                due);
    // The tax group comes before the visit on purpose: the item lines that follow a tax group are
    // not listed, which row 8 checks. The invoice still counts its full 6.00.
    recordLines(4, DateType(6, 6, 124), kitchen, "1002",
                {{taxGroup, 0, money(500), 500}, {visit, 1, money(100), 100}});
    record(4, DateType(7, 6, 124), 2000, bar, "1003");
    record(4, DateType(8, 6, 124), 1000, longJob, "1004");
    recordLines(25, DateType(9, 6, 124), cafe, "", {{fee, 0, money(2500), 2500}});
    (void)idle;
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    e.showDetail = true;
    e.dueDates = true;
    CStatementStyle style;
    std::vector<std::vector<StatementRow>> made = tables(e, style);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<StatementRow>& rows = made[0];
    // The kinds give the table's shape: 0 is the balance forward, 1 a blank line, 2 a job's
    // heading, 3 a transaction and 4 the closing amount due. The three jobs with lines come in
    // list order, Bar before Kitchen, though Kitchen was recorded first.
    std::vector<int> kinds;
    for (const StatementRow& r : rows)
        kinds.push_back(r.kind);
    // Balance forward, the customer's own lines, then each job with lines under a blank line and heading.
    EXPECT_EQ(kinds, (std::vector<int>{0, 3, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(rows[1].description.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("INV #1001 Due ") + DateToNSString(due) + QStringLiteral("."));
    EXPECT_TRUE(rows[1].description.contains(QStringLiteral("\n--- Design, 2 @ ")));
    EXPECT_TRUE(rows[1].description.contains(QStringLiteral("50.00 = 100.00")))
        << rows[1].description.toStdString();
    EXPECT_TRUE(rows[1].description.contains(QStringLiteral("\n--- Visit ")));
    EXPECT_TRUE(rows[1].description.contains(QStringLiteral("\n--- Tax: State Tax @ 8.00 = 10.40")))
        << rows[1].description.toStdString();
    EXPECT_EQ(rows[1].amount, QStringLiteral("140.40"));
    // The statement charge: no kind name; its item, an empty quantity as 1, its rate.
    EXPECT_EQ(rows[2].item, QStringLiteral("Late Fee"));
    EXPECT_EQ(rows[2].quantity, QStringLiteral("1"));
    EXPECT_EQ(rows[2].rate, QStringLiteral("25.00"));
    EXPECT_TRUE(rows[2].description.startsWith(QStringLiteral(" Due "))) << rows[2].description.toStdString();
    // The running balance: 140.40 from the invoice and 25.00 from the charge.
    EXPECT_EQ(rows[2].balance, QStringLiteral("165.40"));
    EXPECT_EQ(rows[4].description, QStringLiteral("Bar-"));
    EXPECT_EQ(rows[7].description, QStringLiteral("Kitchen-"));
    EXPECT_FALSE(rows[8].description.contains(QStringLiteral("Visit"))) << "lines after a tax group";
    EXPECT_EQ(rows[10].description, QString::fromStdString(longName)) << "209 bytes or more: no dash";
    // 140.40 + 25.00 for the customer, 20.00 for Bar, 6.00 for Kitchen and 10.00 for the long
    // name.
    EXPECT_EQ(rows.back().balance, QStringLiteral("201.40"));

    // The balance column off: the amount column carries the balance forward and the amount due; the
    // aging band's amount due off: a closing line with the due date.
    style.field(14).print = 0;
    style.field(20).print = 0;
    e.showDetail = false;
    made = tables(e, style);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].front().amount, QStringLiteral("0.00"));
    EXPECT_EQ(made[0].back().kind, 4);
    EXPECT_EQ(made[0].back().description, QStringLiteral("Amount due"));
    EXPECT_EQ(made[0].back().amount, QStringLiteral("201.40"));
    EXPECT_FALSE(made[0].back().date.isEmpty());

    // An open-transaction statement adds the original amount.
    e.kind = 1;
    e.statementDate = DateType(30, 6, 124);
    // The balance column is switched on again because the style still has the fields that were
    // turned off for the run before.
    style.field(14).print = 1;
    made = tables(e, style);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0][1].description.contains(QStringLiteral(" Orig. Amount ")))
        << made[0][1].description.toStdString();
}

// A transaction with two receivables lines: each line of the statement shows its own number and memo.
TEST_F(StatementRunTest, EachLineShowsItsOwnNumberAndMemo) {
    const int16_t cafe = addName("Harbour Cafe");
    const uint32_t master = record(4, DateType(5, 6, 124), 9000, cafe, "77", DateType(), "first line");
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(store::BeginTransaction(*connection));
        Master header;
        ASSERT_TRUE(MasterForRecNum(*connection, master, header, true));
        // The lines of a transaction are a chain: the master names the first and each line names
        // the next. The first is the receivables line and the second the income line that record
        // made.
        Target first, second;
        ASSERT_TRUE(TargetForRecNum(*connection, uint32_t(header.firstTarg), first, true));
        const auto next = uint32_t(first.nextTarg);
        ASSERT_TRUE(TargetForRecNum(*connection, next, second, true));
        // Moving the income line to the receivables account gives the transaction two lines that
        // the statement has to show. Its own number and memo tell it from the first.
        second.accnt = ar;
        second.document = QStringLiteral("X9");
        second.memo = QStringLiteral("second line");
        ASSERT_TRUE(TargWrite(*connection, next, second));
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    CStatementStyle style;
    const std::vector<std::vector<StatementRow>> made = tables(e, style);
    ASSERT_EQ(made.size(), 1u);
    QStringList lines;
    for (const StatementRow& r : made[0])
        if (r.kind == 3)
            lines << r.description;
    // Sorted by text so the checks don't rest on the order of the two lines in the statement; with
    // the same beginning, 77 comes before X9.
    lines.sort();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("77")) && lines[0].contains(QStringLiteral("first line")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("X9")) && lines[1].contains(QStringLiteral("second line")))
        << lines[1].toStdString();
}

TEST_F(StatementRunTest, StoredStylesAndTheFixedLayout) {
    CStatementStyle style;
    ASSERT_TRUE(style.mResFlag) << "a new company's statements use the fixed layout";
    EXPECT_EQ(style.mResID, 13206);
    // A stored style with changed titles and the balance column off.
    CStatementStyle edited;
    // Three kinds of change, to see which survive: a column turned off, a column's title and an
    // aging title. They are stored under the statement's style name, where the reads below look
    // for them.
    edited.field(14).print = 0;
    edited.field(15).title = QStringLiteral("Now");
    edited.field(9).title = QStringLiteral("What");
    ASSERT_TRUE(edited.m_Write(edited.m_GetStyleName()));
    // The fixed layout prints the defaults whatever is stored.
    ASSERT_TRUE(style.m_Read(style.m_GetStyleName(), true));
    EXPECT_EQ(style.field(14).print, 1);
    EXPECT_EQ(style.field(9).title, QStringLiteral("Description"));
    // The layout that is not fixed takes the stored style, its aging titles reset.
    PrefGetPref()->setStmtType(3);
    CStatementStyle free;
    EXPECT_FALSE(free.mResFlag);
    EXPECT_EQ(free.mResID, 13203);
    ASSERT_TRUE(free.m_Read(free.m_GetStyleName(), true));
    EXPECT_EQ(free.field(14).print, 0);
    EXPECT_EQ(free.field(9).title, QStringLiteral("What"));
    // The stored title was "Now"; reading puts the standard aging title back, while the other two
    // changes are kept.
    EXPECT_EQ(free.field(15).title, QStringLiteral("Current"));

    // A chosen template is converted into the stored style of the statement's name; none changes nothing.
    EXPECT_FALSE(ConvertStatementTemplate(free, 0));
    // Takes the first entry with a positive value, since the list may also hold entries that stand
    // for no template.
    int32_t statementTemplate = 0;
    for (const TemplatePickItem& item : RebuildTemplatePickList(nullptr, -1, 6))
        if (item.value > 0 && statementTemplate == 0)
            statementTemplate = item.value;
    ASSERT_GT(statementTemplate, 0);
    CustomStylesEdList* list = gpCustomStyleList();
    ASSERT_TRUE(list);
    const int16_t before = CustomStyleFind(free.m_GetStyleName());
    ASSERT_GT(before, 0);
    CustomStyle marked = *list->GetElement(before);
    // A marker: if the conversion rewrites the stored entry, this value is replaced. Remembering
    // the style must give the same record number, or the later check would look at another entry.
    marked.screenBits = 0x7FFF;
    ASSERT_EQ(CustomStyleRemember(marked).recNum, before);
    ASSERT_TRUE(ConvertStatementTemplate(free, statementTemplate));
    EXPECT_EQ(CustomStyleFind(free.m_GetStyleName()), before) << "the same entry is rewritten";
    EXPECT_NE(list->GetElement(before)->screenBits, 0x7FFFu) << "the template decides the screen fields";
}

TEST_F(StatementRunTest, TheRunsPageTableAndWhatADrawnPagePrints) {
    const int16_t alpha = addName("Alpha Traders");
    const int16_t bravo = addName("Bravo Settled");
    const int16_t charlie = addName("Charlie Foods");
    // Enough invoices to run onto a second page. The remainder keeps the days within 1 to 28.
    for (int i = 0; i < 45; ++i)
        record(4, DateType(1 + i % 28, 6, 124), 1000 + i, alpha, std::to_string(3000 + i).c_str());
    // Invoice and credit cancel out, so with suppressZero this customer is looked at but gets no
    // statement.
    record(4, DateType(2, 6, 124), 5000, bravo, "4001");
    record(6, DateType(3, 6, 124), -5000, bravo, "C4001");
    record(4, DateType(4, 6, 124), 7000, charlie, "5001");
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    e.suppressZero = true;
    CStatementStyle style;
    ASSERT_TRUE(style.PreparePrintStatements(e));
    StatementRunResult result;
    InitTFPrintMgr();
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(4);
    ASSERT_TRUE(view);
    // The work refers to style, settings and result by reference, so all three must live as long
    // as the view can run it. The view runs it to count the pages and needs it again to draw one.
    view->setWork([&] { result.ok = PrintAllStatements(style, e, result); });
    ASSERT_EQ(view->paginate(), 3);
    std::vector<std::tuple<int, int, int>> table;
    // The table was filled while counting. Each entry holds the customer's place in the run, the
    // page number and the customer: index 1 is missing because Bravo has no page, and page numbers
    // run on across customers.
    for (const StmtPage& p : StmtPageTable())
        table.emplace_back(p.index, p.pageno, p.custno);
    // The settled customer takes an index but no page.
    EXPECT_EQ(table, (std::vector<std::tuple<int, int, int>>{{0, 1, alpha}, {0, 2, alpha}, {2, 3, charlie}}));
    const QString path = dir.filePath(QStringLiteral("page3.pdf"));
    {
        // The block ends the writer's life, and with it the writing of the file, before pdftotext
        // opens it.
        QPdfWriter writer(path);
        ASSERT_TRUE(view->printOnto(writer, 3, 3));
    }
    view.reset();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString page3 = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(page3.contains(QStringLiteral("Charlie Foods"))) << page3.toStdString();
    EXPECT_TRUE(page3.contains(QStringLiteral("70.00")));
    EXPECT_FALSE(page3.contains(QStringLiteral("Alpha Traders")));
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    EXPECT_EQ(page3.count(QStringLiteral("\f")), 1) << "one page";
    (void)bravo;
}

TEST_F(StatementRunTest, NothingProducedWarnsAndPrintsNothing) {
    const int16_t settled = addName("Settled Co");
    record(4, DateType(2, 6, 124), 5000, settled, "1");
    record(6, DateType(3, 6, 124), -5000, settled, "C1");
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    e.suppressZero = true;
    // All statements are suppressed, so the run reports false with one alert and never asks the
    // panel.
    EXPECT_FALSE(RunStatements(e, 0, nullptr));
    EXPECT_EQ(panel.runs, 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("No customer")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("No customer")));
    // An open-transaction run skips a customer without open transactions before any filter; a period
    // statement with no filter on gives the same customer a statement.
    const int16_t quiet = addName("Quiet Co");
    StmtEdit one = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    one.whoseStatements = 2;
    one.oneCustomer = quiet;
    CStatementStyle style;
    ASSERT_TRUE(style.PreparePrintStatements(one));
    StmtPrintInfo info = NewStatementInfo(one);
    // Quiet Co has no transactions at all, yet a period statement is prepared for it. The same
    // settings with kind 1 below find nothing to print.
    EXPECT_TRUE(PrepareStatement(style, one, info, quiet));
    alerts.shown.clear();
    one.kind = 1;
    EXPECT_FALSE(RunStatements(one, 0, nullptr));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(panel.runs, 0);
}

TEST_F(StatementRunTest, EmailSendsOneMailPerCustomerAndDatesOnlyTheSentOnes) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t mill = addName("Old Mill");
    const int16_t quay = addName("Quay Stores");
    // The mill's statement runs onto a second page, which its mail keeps.
    for (int i = 0; i < 45; ++i)
        record(4, DateType(1 + i % 28, 6, 124), 1000 + i, mill, std::to_string(3000 + i).c_str());
    for (int16_t n : {cafe, mill, quay})
        recordLines(25, DateType(10, 6, 124), n, "",
                    {{addItem(std::to_string(n).c_str(), 5), 0, money(1500), 1500}});
    const QString charges = QStringLiteral(
        "SELECT ZNAMEMO, ZBILLEDDATE FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 25 ORDER BY ZRECNUM;");
    const QString before = sql(charges);
    std::vector<QString> handed;
    // Stands in for the email application: it gets the PDF's path and answers whether the mail was
    // taken. The path is stored before the count is compared, so the second call, the mill's, is
    // the one that fails.
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        handed.push_back(pdf);
        return handed.size() != 2; // the mill's hand-off fails
    });
    StmtEdit e = settings(DateType(1, 6, 124), DateType(30, 6, 124));
    EXPECT_FALSE(RunStatements(e, 1, nullptr));
    // The function refers to the local list, so it has to be removed before that list goes out of
    // scope. It is replaced by another one below.
    PrintEngineView::SetMailHandOff({});
    ASSERT_EQ(handed.size(), 3u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message,
              QStringLiteral("2 of 3 statements were sent to your email application."));
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("Old Mill")));
    // One row per charge in the order of recording: cafe, mill, quay. Rows from before and after
    // the run can therefore be compared by index.
    const QStringList after = sql(charges).split(QLatin1Char('\n'));
    const QStringList was = before.split(QLatin1Char('\n'));
    ASSERT_EQ(after.size(), 3);
    EXPECT_NE(after[0], was[0]);
    EXPECT_EQ(after[1], was[1]) << "the failed customer's charge keeps its dates";
    EXPECT_NE(after[2], was[2]);

    // One customer: one mail, no progress and no closing alert.
    alerts.shown.clear();
    handed.clear();
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        handed.push_back(pdf);
        return true;
    });
    e.whoseStatements = 2;
    e.oneCustomer = mill;
    EXPECT_TRUE(RunStatements(e, 1, nullptr));
    PrintEngineView::SetMailHandOff({});
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(alerts.shown.empty());
    QProcess info;
    // The PDF handed over must still be there after the run has ended. Its two pages show that the
    // mill's statement was not cut to one.
    info.start(QStringLiteral("pdfinfo"), {handed[0]});
    info.waitForFinished(10000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    // The charge left undated by the failed hand-off gets its dates now that the mail has been
    // taken.
    EXPECT_NE(sql(charges).split(QLatin1Char('\n'))[1], was[1]);
}

} // namespace

// The run's search reads only the line fields the statements read. Over invoices, credit memos and
// statement charges of customers and a job whose lines vary every flag, the billed and link dates and the
// open balances, each kind of run makes the statements and tables a read of every field makes, with the
// fields not read holding odd values (every flag set, then clear).
TEST_F(StatementRunTest, DeclaredReadsMakeWhatEveryFieldMakes) {
    const int16_t cafe = addName("Harbour Cafe"), fitout = addName("Fit-out", cafe),
                  mill = addName("Old Mill");
    const int16_t names[] = {cafe, fitout, mill};
    // Invoices are listed twice so that they come up about half of the time.
    const int16_t views[] = {4, 4, 6, 25};
    const DateType base(30, 6, 124);
    // A fixed seed repeats the same data on every run, so a failure can be looked into.
    std::mt19937 rng(101);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    std::vector<uint32_t> masters;
    for (int t = 0; t < 40; ++t) {
        const int16_t view = views[pick(0, 3)];
        const int64_t cents = int64_t(pick(1, 900)) * 100 * (view == 6 ? -1 : 1);
        const DateType date = DateAdd(base, -pick(0, 200));
        const DateType due = pick(0, 2) == 0 ? DateType() : DateAdd(date, pick(0, 60));
        masters.push_back(record(view, date, cents, names[pick(0, 2)], pick(0, 1) ? "77" : "", due,
                                 pick(0, 1) ? "a memo" : ""));
    }
    // The flags, dates and open balances vary straight in the store, and links join some transactions'
    // receivables lines (payments, credits and discounts, some after the statement date).
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(store::BeginTransaction(*connection));
        using TF = TargetFields;
        // Takes the transactions in pairs, 0 with 1, 2 with 3 and so on, and joins the receivables
        // lines of each pair.
        for (size_t k = 0; k + 1 < masters.size(); k += 2) {
            Master one, two;
            ASSERT_TRUE(MasterForRecNum(*connection, masters[k], one, true));
            ASSERT_TRUE(MasterForRecNum(*connection, masters[k + 1], two, true));
            // A link is stored as two records, one seen from each end. Both numbers are needed up
            // front because each record names the other as its sibling.
            const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
            Link l;
            l.type = int16_t(pick(3, 5));
            l.amount = RecordAmounts::make(money(int64_t(pick(-300, 300)) * 10));
            // From 30 days after the statement date to 170 days before it, so that some links must
            // not count yet on that date.
            l.date = DateAdd(base, 30 - pick(0, 200)).ToNormalizedNSDate();
            l.tOne = uint32_t(one.firstTarg);
            l.tTwo = uint32_t(two.firstTarg);
            l.mOne = masters[k];
            l.mTwo = masters[k + 1];
            l.sibling = second;
            l.tOneIsSource = true;
            ASSERT_TRUE(LinkWrite(*connection, first, l));
            // The second record is the first with its ends exchanged, and the source flag moves
            // with them. Type, amount and date stay the same on both.
            std::swap(l.tOne, l.tTwo);
            std::swap(l.mOne, l.mTwo);
            l.sibling = first;
            l.tOneIsSource = false;
            ASSERT_TRUE(LinkWrite(*connection, second, l));
        }
        for (uint32_t m : masters) {
            Master header;
            ASSERT_TRUE(MasterForRecNum(*connection, m, header, true));
            // Follows the chain of lines to its end. The guard stops after 8 lines, more than the
            // two that record makes, so a broken chain can't loop for ever.
            for (uint32_t n = uint32_t(header.firstTarg), guard = 0; n != 0 && guard < 8; ++guard) {
                Target line;
                ASSERT_TRUE(TargetForRecNum(*connection, n, line, true));
                // Each flag is set for about one line in four. A flag that the statements start to
                // read belongs in this list, or the comparison will not vary it.
                for (bool TF::*b :
                     {&TF::paid, &TF::usesBilledDate, &TF::isDiscount, &TF::isSale, &TF::toPrint,
                      &TF::toEmail, &TF::isPurchase, &TF::received, &TF::isFinChrg, &TF::isActive,
                      &TF::manuallyClosed, &TF::transIsArOrAp, &TF::isTaxable, &TF::dontPrintTarg})
                    line.*b = pick(0, 3) == 0;
                // Turned round, so that about three lines in four are active.
                line.isActive = !line.isActive;
                // A receivables line that is no source line is open by its own links.
                if (line.accnt == ar && pick(0, 2) == 0)
                    line.isSource = false;
                for (DateType TF::*d :
                     {&TF::billedDate, &TF::latestLinkDate, &TF::serviceDate, &TF::thruDate})
                    line.*d = pick(0, 2) == 0 ? DateAdd(base, -pick(0, 120)) : DateType();
                // About a third get an empty balance, the rest between -50.00 and 50.00, whatever
                // the line's amount is.
                line.openBalance =
                    pick(0, 2) == 0 ? BalType(DollarType()) : money(int64_t(pick(-500, 500)) * 10);
                ASSERT_TRUE(TargWrite(*connection, n, line));
                n = uint32_t(line.nextTarg);
            }
        }
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    // Every statement's customer, amount due, aging and table, as text.
    const auto run = [&](const StmtEdit& e) {
        // Everything a statement shows is put into one list of texts, so two runs compare with a
        // single equality and a difference can be read in the failure.
        QStringList out;
        for (const Made& m : statements(e)) {
            out << QString::number(m.customer) << m.due << QString::number(qulonglong(m.lines));
            for (const QString& p : m.periods)
                out << p;
        }
        CStatementStyle style;
        for (const std::vector<StatementRow>& table : tables(e, style))
            for (const StatementRow& r : table)
                out << QString::number(r.kind) << r.date << r.description << r.amount << r.balance;
        return out;
    };
    struct Kind {
        const char* what;
        int16_t kind;
        bool pastDueOnly;
        uint8_t onePer;
    };
    const Kind kinds[] = {{"period", 0, false, 0},
                          {"period per job", 0, false, 1},
                          {"open", 1, false, 0},
                          {"open past due", 1, true, 1}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        StmtEdit e = settings(DateType(1, 5, 124), base);
        e.kind = k.kind;
        e.pastDueOnly = k.pastDueOnly;
        e.daysPastDue = 10;
        e.onePer = k.onePer;
        // Switches to reading every field, which gives the result the declared reads are measured
        // against.
        StatementReadsDeclared() = false;
        const QStringList full = run(e);
        // Put back before the check that follows, since a failed ASSERT leaves the test at once
        // and the later tests would read every field.
        StatementReadsDeclared() = true;
        ASSERT_FALSE(full.isEmpty());
        for (int check : {1, 2}) {
            // The two values fill the fields that are not read with flags all set and then all
            // clear. If a statement uses an undeclared field, at least one of the two should
            // change its result.
            LineFieldsCheck() = check;
            const QStringList read = run(e);
            // Reset before comparing, so that no read outside the run gets the odd values.
            LineFieldsCheck() = 0;
            EXPECT_EQ(read, full) << "check " << check;
        }
    }
}
