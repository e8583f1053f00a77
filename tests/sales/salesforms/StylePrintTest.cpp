// Printing with a form style: the own layout against given page margins, the values of a form and its
// rows, and the kinds' own values.

#include "sales/styles/StylePrint.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "printing/checks/PrintModule.h"
#include "printing/layouts/CFFieldRecord.h"
#include "printing/layouts/CustomFields.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Layout units in one point: a page 540 points wide measures 270000 units. Expected positions are
// written in points and multiplied by this.
constexpr int32_t kPt = 500;

// The sign is passed apart from the magnitude, so -4752 becomes a negative 47 and 52 hundredths.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}
BalType units(int64_t n) {
    return QntyCreate(n < 0 ? kBalNegative : kBalPositive, uint32_t(n < 0 ? -n : n), 0, false);
}

// wh1 is the size of the printable area and lmtm its offset from the paper's corner, so the right
// edge lies at the left margin plus the width.
PR_PAGEMETRIC page(int widthPt, int heightPt, int leftPt, int topPt) {
    PR_PAGEMETRIC m;
    m.wh1 = {widthPt * kPt, heightPt * kPt};
    m.lmtm = {leftPt * kPt, topPt * kPt};
    return m;
}

// Values and labels share one list under different numbers: style field f has its label at 2f and
// its value at 2f + 1, so the P.O. number, style field 4, is found at 9. The result is a copy, or
// empty when the field was not placed.
std::optional<StylePrintField> placed(const StyleFormLayout& l, int16_t number) {
    for (const StylePrintField& f : l.fields)
        if (f.field == number)
            return f;
    return std::nullopt;
}

// An invoice style whose fields print only where the test says.
void printOnly(FormStyle& s, std::initializer_list<int> fields) {
    // Every field is switched off first, so defaults that would print cannot add columns or header
    // fields to the test.
    for (StyleFieldRecord& f : s.mEdit.fields)
        f.print = 0;
    for (int f : fields)
        s.field(f).print = 1;
}

// With 54 points above the printable area the title is dropped and the date and number share one
// height in the header row, their labels 23 points higher. Building the layout also writes to the
// style, which is why the title's print flag is read from s afterwards.
TEST(StyleLayout, LargeTopMarginMovesTheDateAndNumberIntoTheHeaderRow) {
    InvoiceStyle s;
    s.m_GetDefaults();
    const StyleFormLayout l = StyleBuildLayout(s, page(540, 720, 36, 54));
    EXPECT_FALSE(s.field(StyleField::kTitle).print);
    EXPECT_FALSE(placed(l, 90)) << "the title does not print";
    ASSERT_TRUE(placed(l, 1) && placed(l, 0) && placed(l, 3) && placed(l, 2));
    EXPECT_EQ(placed(l, 1)->rect.y, 284 * kPt);
    EXPECT_EQ(placed(l, 3)->rect.y, 284 * kPt);
    EXPECT_EQ(placed(l, 0)->rect.y, 261 * kPt);
    // Placement 0 goes with the header row; on the page with the smaller margin the date gets 4
    // and the number 3.
    EXPECT_EQ(s.entry(StyleField::kDate).placement(), 0);
    EXPECT_EQ(placed(l, 9)->rect.y, (241 + 36) * kPt) << "the P.O. number 36 points lower";
    EXPECT_EQ(placed(l, 5)->rect.y, (116 + 36) * kPt) << "the bill-to 36 points lower";
}

TEST(StyleLayout, SmallTopMarginMovesEveryFieldDown) {
    InvoiceStyle s;
    s.m_GetDefaults();
    const StyleFormLayout l = StyleBuildLayout(s, page(540, 720, 36, 36));
    EXPECT_EQ(s.entry(StyleField::kDate).placement(), 4);
    EXPECT_EQ(s.entry(StyleField::kNumber).placement(), 3);
    ASSERT_TRUE(placed(l, 1) && placed(l, 3) && placed(l, 90));
    EXPECT_EQ(placed(l, 1)->rect.y, (56 + 36) * kPt);
    EXPECT_EQ(placed(l, 90)->rect.y, 36 * kPt) << "the title prints";
    // The number on the right edge, the date left of it.
    EXPECT_EQ(placed(l, 3)->rect.x, (576 - 80) * kPt);
    // The right edge is the left margin of 36 plus the width of 540, so 576. Both fields are 80
    // points wide, which puts the number at 496 and the date at 416.
    EXPECT_EQ(placed(l, 1)->rect.x, (576 - 160) * kPt);
}

// Style fields 4 to 19 are 16 fields. Twenty-six rounds take 416 of the 430 excess points, and the
// other 14 come off fields 19 down to 6, so field 4 loses 26 points and field 19 loses 27.
TEST(StyleLayout, HeaderRowWidthsShrinkFromTheEndAndStopAtZero) {
    InvoiceStyle s;
    s.m_GetDefaults();
    for (int f = 4; f <= 19; ++f)
        s.field(f).print = 1; // 970 points in a row of 540
    StyleFormLayout l = StyleBuildLayout(s, page(540, 720, 36, 36));
    int32_t sum = 0;
    for (int f = 4; f <= 19; ++f)
        sum += placed(l, int16_t(2 * f + 1))->rect.w;
    EXPECT_EQ(sum, 540 * kPt);
    // 970 points over by 430: 26 rounds of 16 and 14 more, from the end.
    EXPECT_EQ(placed(l, 39)->rect.w, (60 - 27) * kPt) << "the last field took one point more";
    EXPECT_EQ(placed(l, 9)->rect.w, (70 - 26) * kPt);

    // A second style is used because the first build may have changed s. With no room at all the
    // widths must end at zero and not go negative.
    InvoiceStyle narrow;
    narrow.m_GetDefaults();
    for (int f = 4; f <= 19; ++f)
        narrow.field(f).print = 1;
    l = StyleBuildLayout(narrow, page(0, 720, 36, 36));
    for (int f = 4; f <= 19; ++f)
        EXPECT_EQ(placed(l, int16_t(2 * f + 1))->rect.w, 0) << f;
}

// Percentages are weights relative to their sum. In the first case they add up to 100, so 40 % of
// 252000 units is 100800. In the second, three weights of 10 each get a third of 100000, cut to
// 33333, and the unit left over goes to field 35.
TEST(StyleLayout, ColumnWidthsByPercentage) {
    const struct {
        int pageWidth;
        std::vector<std::pair<int, int>> columns; // style field, percent; in printed order
        std::vector<int32_t> widths;
    } cases[] = {
        {504, {{21, 40}, {22, 30}, {30, 30}}, {100800, 75600, 75600}},
        // A third each misses the table by one unit: the column of the highest field takes it, printed first.
        {200, {{35, 10}, {21, 10}, {22, 10}}, {33334, 33333, 33333}},
    };
    for (const auto& c : cases) {
        InvoiceStyle s;
        s.m_GetDefaults();
        printOnly(s, {});
        int16_t order = 1;
        for (auto [f, percent] : c.columns) {
            s.field(f).print = 1;
            // The order number decides the printed sequence, not the field number, so field 35
            // with order 1 comes before field 21.
            s.field(f).order = order++;
            s.field(f).width = units(percent);
        }
        const StyleFormLayout l = StyleBuildLayout(s, page(c.pageWidth, 720, 36, 36));
        ASSERT_EQ(l.tables.size(), 1u);
        const StylePrintTable& t = l.tables[0];
        EXPECT_EQ(t.rect.w, c.pageWidth * kPt);
        ASSERT_EQ(t.columns.size(), c.columns.size());
        // The running x proves that the columns meet exactly, without a gap or overlap from
        // rounding.
        int32_t x = 0;
        for (size_t k = 0; k < t.columns.size(); ++k) {
            EXPECT_EQ(t.columns[k].styleField, c.columns[k].first);
            EXPECT_EQ(t.columns[k].width, c.widths[k]) << k;
            EXPECT_EQ(t.columns[k].x, x) << "edge to edge";
            x += t.columns[k].width;
        }
    }
    // A style with no printing column still yields its one table, with an empty column list, so
    // code using the layout must accept a table without columns.
    InvoiceStyle none;
    none.m_GetDefaults();
    printOnly(none, {StyleField::kDate});
    const StyleFormLayout l = StyleBuildLayout(none, page(540, 720, 36, 36));
    ASSERT_EQ(l.tables.size(), 1u);
    EXPECT_TRUE(l.tables[0].columns.empty());
}

TEST(StyleLayout, FooterFieldsStackUpwardAndTheTotalSitsRight) {
    InvoiceStyle s;
    s.m_GetDefaults();
    s.field(47).print = 1;
    s.field(47).title = QStringLiteral("Deposit");
    const StyleFormLayout l = StyleBuildLayout(s, page(540, 720, 36, 36));
    std::vector<StylePrintField> labels;
    // Label 94 belongs to footer field 47 and label 80 to the total. They are collected in layout
    // order, so labels[1] is the total's, as the checks of field 81 against it confirm.
    for (const StylePrintField& f : l.fields)
        if (f.label && (f.field == 94 || f.field == 80))
            labels.push_back(f);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].rect.y, labels[0].rect.y - 20 * kPt) << "the total stacks above the first footer";
    const StylePrintField total = *placed(l, 81);
    // The label's box spans the whole row; the value takes the part of it that starts 50 points
    // in, one point lower.
    EXPECT_EQ(total.rect.x, labels[1].rect.x + 50 * kPt);
    EXPECT_EQ(total.rect.w, labels[1].rect.w - 50 * kPt);
    EXPECT_EQ(total.rect.y, labels[1].rect.y + kPt);
    ASSERT_TRUE(placed(l, 75));
    EXPECT_EQ(placed(l, 75)->rect.h, 20 * kPt) << "the message is as tall as the total";
    const auto messageLabel = std::find_if(l.fields.begin(), l.fields.end(),
                                           [](const StylePrintField& f) { return f.label && f.field == 74; });
    ASSERT_NE(messageLabel, l.fields.end());
    // The message keeps a label entry with empty text, so finding a label in the list does not
    // mean it shows anything.
    EXPECT_TRUE(messageLabel->text.isEmpty());
}

// On an invoice printer's letter page (24 points inside the paper) every field lies inside the printable
// area and clear of the grid: the header above it, the message, the total and the amounts stacked beside
// it under its bottom line, for the default style, with two more amounts stacked, with the message, and on
// a page whose top margin is large.
TEST(StyleLayout, EveryFieldPrintsInsideThePageAndClearOfTheGrid) {
    const struct {
        const char* name;
        std::initializer_list<int> more;
        int top;
    } cases[] = {{"defaults", {}, 24},
                 {"deposit and balance", {47, 48}, 24},
                 {"message", {StyleField::kMessage}, 24},
                 {"large top margin", {47, StyleField::kMessage}, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceStyle s;
        s.m_GetDefaults();
        for (int f : c.more)
            s.field(f).print = 1;
        // Top margin and height always add up to 768, so the bottom edge stays put and a larger
        // margin only takes room away from the form.
        const PR_PAGEMETRIC metrics = page(564, 768 - c.top, 24, c.top);
        const StyleFormLayout l = StyleBuildLayout(s, metrics);
        const D_RECT printable{metrics.lmtm.x, metrics.lmtm.y, metrics.wh1.x, metrics.wh1.y};
        ASSERT_EQ(l.tables.size(), 1u);
        const D_RECT grid = l.tables[0].rect;
        EXPECT_LE(grid.x + grid.w, printable.x + printable.w);
        // Touching an edge counts as inside.
        const auto inside = [](const D_RECT& r, const D_RECT& in) {
            return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
        };
        int under = 0;
        for (const StylePrintField& f : l.fields) {
            SCOPED_TRACE(testing::Message() << "field " << f.field << (f.label ? " label" : ""));
            EXPECT_TRUE(inside(f.rect, printable))
                << f.rect.x / kPt << "," << f.rect.y / kPt << " " << f.rect.w / kPt << "x" << f.rect.h / kPt;
            // A field that starts at or below the grid's top is taken to belong under it and must
            // begin past its bottom line, so one that starts within the grid fails. The others
            // must end by the grid's top.
            if (f.rect.y >= grid.y) {
                ++under;
                EXPECT_GT(f.rect.y, grid.y + grid.h)
                    << "over the grid's bottom line at " << (grid.y + grid.h) / kPt << ": " << f.rect.y / kPt;
            } else {
                EXPECT_LE(f.rect.y + f.rect.h, grid.y) << "into the grid's top";
            }
        }
        // This keeps the loop from passing when nothing at all was placed below the grid.
        EXPECT_GE(under, 2) << "the total and its label under the grid";
    }
}

// The layout as the engine's custom form: the columns in their printed order with their titles and
// widths, header fields on the first and middle pages, the message and the total once the rows are done.
TEST(StyleLayout, TheCustomPrintRecordOfTheOwnLayout) {
    InvoiceStyle s;
    s.m_GetDefaults();
    // Only three columns are given an order here. The two others that print by default, 64 and 70,
    // are expected to follow them, which makes five.
    s.field(StyleField::kQuantity).order = 1;
    s.field(StyleField::kItem).order = 2;
    s.field(StyleField::kDescription).order = 3;
    s.field(StyleField::kQuantity).title = QStringLiteral("Hours");
    const CustomPrintRecord r = StyleCustomPrintRecord(s, page(504, 720, 36, 36));
    ASSERT_EQ(r.tables.size(), 1u);
    ASSERT_EQ(r.tables[0].columns, 5);
    std::vector<uint16_t> cells;
    int32_t width = 0;
    // Each pair joins a column's heading to its cell. The heading's number is the cell's plus one,
    // and adding up the cell widths has to give each heading's x and finally the table's width.
    for (const auto& [head, cell] : r.pairs) {
        cells.push_back(cell.fieldID);
        EXPECT_EQ(head.fieldID, cell.fieldID + 1);
        EXPECT_EQ(head.x, width) << "edge to edge";
        width += cell.width;
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{60, 42, 44, 64, 70}));
    EXPECT_EQ(width, r.tables[0].width);
    EXPECT_EQ(r.pairs[0].first.text, QByteArray("Hours"));
    EXPECT_EQ(r.pairs[0].second.type, kCFQuantity);
    EXPECT_EQ(r.pairs[4].second.type, kCFBalance);
    // The lookup asks for label or value as well as the number, and copies the field out so that a
    // missing one can be told from a wrong one.
    const auto field = [&r](uint16_t id, bool label) {
        const auto it = std::find_if(r.fields.begin(), r.fields.end(), [&](const CFField& f) {
            return f.fieldID == id && (f.type == kCFLabel) == label;
        });
        return it == r.fields.end() ? std::optional<CFField>() : *it;
    };
    const struct {
        uint16_t id;
        bool label;
        int32_t type, pages;
    } expected[] = {{1, false, kCFDate, kCFFirstPage | kCFMiddlePages},
                    {3, false, kCFString, kCFFirstPage | kCFMiddlePages},
                    {4, true, kCFLabel, kCFFirstPage | kCFMiddlePages},
                    {75, false, kCFString, kCFLastPage},
                    {81, false, kCFBalance, kCFLastPage},
                    {80, true, kCFLabel, kCFLastPage}};
    // Header fields go on the first and middle pages, while the message and the total wait for the
    // last page, when the rows are done.
    for (const auto& e : expected) {
        const std::optional<CFField> f = field(e.id, e.label);
        ASSERT_TRUE(f) << e.id;
        EXPECT_EQ(f->type, e.type) << e.id;
        EXPECT_EQ(f->pages, e.pages) << e.id;
    }
    EXPECT_EQ(field(4, true)->text, QByteArray("Bill To"));
    EXPECT_FALSE(field(83, false)) << "the engine prints the company's name itself, once";
    EXPECT_TRUE(r.bytes()) << "the record fits its 16-bit offsets";
}

// The buffer opens with a directory of four bytes per value, a 16-bit number and a 16-bit offset,
// in the order given. Three entries take 12 bytes; the text then takes 6, since the degree sign is
// two bytes in UTF-8, the amount 13 and the date 4. The values therefore start at 12, 18 and 31.
TEST(StyleLayout, ValuesArePackedAsTheEngineReadsThem) {
    PR_VAL amount;
    amount.dollars = 156;
    amount.fractions = 50000;
    const StyleDataBuffer values = {{3, kValueString, QStringLiteral("N\u00b0 7")},
                                    {81, kValueBalance, amount},
                                    {1, kValueDate, uint32_t(0x11234)}};
    const QByteArray b = StylePackValues(values);
    const auto* u = reinterpret_cast<const uint8_t*>(b.constData());
    // Reading byte by byte checks the stored order itself and needs no alignment.
    const auto le16 = [u](int at) { return uint16_t(u[at] | u[at + 1] << 8); };
    ASSERT_EQ(b.size(), 12 + 6 + 13 + 4) << "the text in UTF-8 with its NUL";
    EXPECT_EQ(le16(0), 3);
    EXPECT_EQ(le16(2), 12);
    EXPECT_EQ(QString::fromUtf8(b.constData() + 12), QStringLiteral("N\u00b0 7"));
    EXPECT_EQ(le16(4), 81);
    EXPECT_EQ(le16(6), 18);
    EXPECT_EQ(UnpackVal(u + 18), amount);
    EXPECT_EQ(le16(8), 1);
    // The date takes two 16-bit words, the low one first: 0x11234 is stored as 0x1234 and then
    // 0x0001. Keeping only the low word would lose the year.
    EXPECT_EQ(le16(le16(10)), 0x1234) << "a date after 2027 keeps its year";
    EXPECT_EQ(le16(le16(10) + 2), 0x0001);
}

// ---- Values ----

class FakeSource : public StylePrintSource {
public:
    // The answer contains the number asked for, so a row's text tells which item it was built
    // from.
    QString itemName(int16_t item) const override { return QStringLiteral("Item %1").arg(item); }
    // An item without an entry has type 0, so a test lists only the subtotal, group and closing
    // items it needs.
    int16_t itemType(int16_t item) const override {
        const auto it = types.find(item);
        return it == types.end() ? int16_t(0) : it->second;
    }
    QString className(int16_t) const override { return QString(); }
    QString repInitials(int16_t) const override { return QString(); }
    QString shipMethodName(int16_t) const override { return QString(); }
    QString termsName(int16_t) const override { return QStringLiteral("Net 30"); }
    QString paymentMethodName(int16_t) const override { return QStringLiteral("Cheque"); }
    QString customerMessage(int16_t) const override { return QStringLiteral("Thanks\nagain"); }
    QString jobName(int16_t) const override { return QString(); }
    QString companyValue(int id) const override { return QStringLiteral("Company %1").arg(id); }
    BalType openBalance(const TEditType&) const override { return money(0); }
    // Zero amounts are suppressed in all these tests, so a zero that still prints, such as the
    // balance, is an exception made by the code under test.
    bool doNotPrintZero() const override { return true; }
    bool progressInvoicing() const override { return true; }
    bool isProgressInvoice(const TEditType&) const override { return progress; }
    // The key is the line number, not the item. Without an entry the two output figures are left
    // untouched, so the caller must look at the result first.
    bool linkedEstimate(const TEditType&, int16_t line, Figures& est, Figures& prior) const override {
        const auto it = estimates.find(line);
        if (it == estimates.end())
            return false;
        est = it->second.first;
        prior = it->second.second;
        return true;
    }
    bool showTaxIndicator(const TEditType&, int16_t, int16_t itemOverride) const override {
        // Each override is recorded in call order, which lets a test see which item a row asked
        // about. The list is mutable because the query is const.
        overrides.push_back(itemOverride);
        return itemOverride == 0;
    }

    std::map<int16_t, int16_t> types;
    std::map<int16_t, std::pair<Figures, Figures>> estimates;
    bool progress = false;
    mutable std::vector<int16_t> overrides;
};

class StyleValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a pointer to the fixture's own source is handed over, so TearDown takes it back
        // before that source is destroyed.
        SetStylePrintSource(&source);
        edit.view = 4;
        edit.newT = std::make_shared<TransType>();
        edit.newT->SetTotTargets(0);
        // The header line holds the form's total, 100.00 here.
        edit.newT->targs[0].amount = money(10000);
    }
    void TearDown() override { SetStylePrintSource(nullptr); }
    Target& addLine(int16_t item, BalType quantity, BalType amount) {
        TransType& t = *edit.newT;
        t.SetTotTargets(int16_t(t.lastTarg + 1));
        Target& l = t.targs[size_t(t.lastTarg)];
        l.item = item;
        l.quantity = quantity;
        l.amount = amount;
        return l;
    }
    std::vector<StyleDataBuffer> rows(FormStyle& style) {
        std::vector<StyleDataBuffer> out;
        // Each buffer handed to the callback is one printed row, so the size of the result counts
        // the rows, not the form's lines.
        StylePrintTableData(style, edit, [&out](const StyleDataBuffer& b) {
            out.push_back(b);
            return true;
        });
        return out;
    }
    // A null result means the row has no such item, which differs from an item that is there but
    // empty.
    static const StyleDataItem* item(const StyleDataBuffer& b, int16_t id) {
        for (const StyleDataItem& i : b)
            if (i.id == id)
                return &i;
        return nullptr;
    }
    // An absent item and one holding another type both read as an empty string here, so a test
    // that cares about absence asks item() instead.
    static QString text(const StyleDataBuffer& b, int16_t id) {
        const StyleDataItem* i = item(b, id);
        return i && std::holds_alternative<QString>(i->value) ? std::get<QString>(i->value) : QString();
    }
    // As with text(), a missing amount comes back as a default value; checking dollars alone does
    // not tell it from a real zero.
    static PR_VAL amount(const StyleDataBuffer& b, int16_t id) {
        const StyleDataItem* i = item(b, id);
        return i && std::holds_alternative<PR_VAL>(i->value) ? std::get<PR_VAL>(i->value) : PR_VAL{};
    }

    FakeSource source;
    TEditType edit;
};

// Five lines make three rows: the subtotal, the hidden group as one row, and the line with a zero
// amount. The group's header and its hidden member make no rows of their own.
TEST_F(StyleValuesTest, SubtotalsGroupsAndZeroLines) {
    source.types = {{5, 6}, {7, 7}, {32001, 12}};
    Target& sub = addLine(5, QuantityType(), money(-4000));
    sub.memo = QStringLiteral("Subtotal");
    Target& group = addLine(7, QuantityType(), money(0));
    group.dontPrintTarg = true;
    addLine(1, units(-2), money(-3000)).dontPrintTarg = true;
    // The closing line carries the group's total of -30.00. With a quantity of one, the printed
    // rate is 30.00 as well.
    addLine(32001, QuantityType(), money(-3000));
    addLine(2, units(-1), money(0));
    InvoiceStyle s;
    s.m_GetDefaults();
    std::vector<StyleDataBuffer> r = rows(s);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FALSE(item(r[0], 42)) << "a subtotal prints no item name";
    EXPECT_EQ(text(r[0], 44), QStringLiteral("Subtotal"));
    EXPECT_EQ(amount(r[0], 70).dollars, 40u);
    // The hidden group prints as one row of the group item: quantity -1 by the sign flag (shown as 1),
    // and the rate the amount over it.
    EXPECT_EQ(text(r[1], 42), QStringLiteral("Item 7"));
    EXPECT_EQ(amount(r[1], 60).dollars, 1u);
    EXPECT_FALSE(amount(r[1], 60).sign);
    EXPECT_EQ(amount(r[1], 64).dollars, 30u);
    EXPECT_EQ(source.overrides.at(1), 32001) << "the tax mark of the group's own item";
    // Every row carries the company and the balance.
    for (const StyleDataBuffer& b : r) {
        EXPECT_EQ(text(b, 83), QStringLiteral("Company 83"));
        EXPECT_EQ(text(b, 93), QStringLiteral("Company 93"));
        ASSERT_TRUE(item(b, 101));
        EXPECT_FALSE(amount(b, 101).empty) << "a zero balance prints 0.00";
        ASSERT_TRUE(item(b, 99));
    }
    // Zero lines are left out of a progress invoice only.
    source.progress = true;
    // On a progress invoice the zero line drops out, which leaves the subtotal and the group.
    EXPECT_EQ(rows(s).size(), 2u);
}

TEST_F(StyleValuesTest, TitlesTermsMessagesAndTotals) {
    InvoiceStyle invoice;
    invoice.m_GetDefaults();
    const std::pair<int16_t, const char*> titles[] = {
        {4, "Invoice"}, {5, "Sales Receipt"}, {6, "Credit Memo"}, {17, "Purchase Order"}, {24, "Estimate"}};
    // One invoice style serves every view here, so the title must come from the view and not from
    // the class of the style.
    for (auto [view, title] : titles) {
        edit.view = view;
        EXPECT_EQ(text(StyleBuildDataToPrint(invoice, edit, nullptr, 0), 90), QString::fromLatin1(title));
    }
    edit.view = 4;
    // A title stored on the form itself replaces the one taken from the view.
    edit.newT->invTitle = QStringLiteral("Bill");
    StyleDataBuffer h = StyleBuildDataToPrint(invoice, edit, nullptr, 0);
    EXPECT_EQ(text(h, 90), QStringLiteral("Bill"));
    EXPECT_EQ(text(h, 91), QStringLiteral("Company 91")) << "the company's e-mail keeps its identifier";
    EXPECT_EQ(text(h, 11), QStringLiteral("Net 30"));
    EXPECT_EQ(text(h, 75), QStringLiteral("Thanks\nagain\n"));
    EXPECT_EQ(amount(h, 81).dollars, 100u);

    CashSaleStyle sale;
    sale.m_GetDefaults();
    // The view is still 4, so it is the sales receipt style that turns field 11 from the terms
    // into the payment method.
    h = StyleBuildDataToPrint(sale, edit, nullptr, 0);
    EXPECT_EQ(text(h, 11), QStringLiteral("Cheque")) << "a sales receipt prints the payment method";

    PurchaseOrderStyle order;
    order.m_GetDefaults();
    edit.view = 17;
    edit.newT->oneTimeMsg = QString(120, QLatin1Char('m'));
    edit.newT->targs[0].amount = money(-5000);
    edit.newT->custContact = QStringLiteral("Ann");
    h = StyleBuildDataToPrint(order, edit, nullptr, 0);
    // A one-time message of 120 characters comes out as 99.
    EXPECT_EQ(text(h, 75).size(), 99);
    EXPECT_EQ(amount(h, 81).dollars, 50u);
    EXPECT_FALSE(amount(h, 81).sign) << "the order's total reversed";
    EXPECT_EQ(text(h, 109), QStringLiteral("Ann"));
    // The item is present without a value, in contrast to fields that are left out of the buffer
    // altogether.
    ASSERT_TRUE(item(h, 123)) << "an empty item where the order has no value";
    // Lines of an order print quantity and amount as stored; sales lines reversed.
    Target& l = addLine(2, units(3), money(-600));
    StyleDataBuffer row = StyleBuildDataToPrint(order, edit, &l, 1);
    EXPECT_FALSE(amount(row, 60).sign);
    EXPECT_TRUE(amount(row, 70).sign);
    edit.view = 4;
    // The same stored line, quantity 3 and amount -6.00, is built a second time as an invoice, and
    // both signs turn round.
    row = StyleBuildDataToPrint(invoice, edit, &l, 1);
    EXPECT_TRUE(amount(row, 60).sign);
    EXPECT_FALSE(amount(row, 70).sign);
    // The fake source answers true for a line without an override, and that answer travels with
    // the amount as its taxable flag.
    EXPECT_TRUE(amount(row, 70).taxable);
}

// A line without a description names its item where the style's own layout prints no item column; its own
// text, and a template's own columns, are left as they are.
TEST_F(StyleValuesTest, ALineWithoutItsOwnTextNamesItsItemWhereNoColumnDoes) {
    source.types = {{32001, 12}};
    InvoiceStyle s;
    s.m_GetDefaults();
    Target& l = addLine(3, units(-2), money(-4000));
    // The default style has to print the item column, or the first check would prove nothing about
    // it.
    ASSERT_NE(s.field(StyleField::kItem).print, 0);
    EXPECT_EQ(text(StyleBuildDataToPrint(s, edit, &l, 1), 44), QString()) << "the item column names it";
    s.field(StyleField::kItem).print = 0;
    EXPECT_EQ(text(StyleBuildDataToPrint(s, edit, &l, 1), 44), QStringLiteral("Item 3"));
    l.memo = QStringLiteral("Spring blend");
    EXPECT_EQ(text(StyleBuildDataToPrint(s, edit, &l, 1), 44), QStringLiteral("Spring blend"));
    // The closing line has no text either, but its built-in item must not appear as a description,
    // even with the item column off.
    Target& end = addLine(32001, QuantityType(), money(-4000));
    EXPECT_EQ(text(StyleBuildDataToPrint(s, edit, &end, 2), 44), QString()) << "the end of a group";
}

// A credit memo's lines are stored positive and its total negative: it prints them as its window shows them.
TEST_F(StyleValuesTest, ACreditMemoPrintsItsFiguresAsItsWindowShowsThem) {
    // Lines and total go by different rules here: quantity 2 and amount 44.00 print as stored,
    // while the total of -47.52 is reversed. An invoice does the opposite, so one sign rule cannot
    // serve both.
    edit.view = 6;
    edit.newT->targs[0].amount = money(-4752);
    CreditMemoStyle memo;
    memo.m_GetDefaults();
    Target& l = addLine(2, units(2), money(4400));
    const StyleDataBuffer row = StyleBuildDataToPrint(memo, edit, &l, 1);
    EXPECT_EQ(amount(row, 60).dollars, 2u);
    EXPECT_FALSE(amount(row, 60).sign);
    EXPECT_EQ(amount(row, 70).dollars, 44u);
    EXPECT_FALSE(amount(row, 70).sign);
    const StyleDataBuffer header = StyleBuildDataToPrint(memo, edit, nullptr, 0);
    EXPECT_EQ(amount(header, 81).dollars, 47u);
    EXPECT_FALSE(amount(header, 81).sign);
}

TEST_F(StyleValuesTest, ProgressColumns) {
    Target& l = addLine(1, units(-2), money(-20000));
    InvoiceStyle s;
    s.m_GetDefaults();
    // Without a linked estimate the item is missing altogether, not printed as 0 %.
    EXPECT_FALSE(item(StyleBuildDataToPrint(s, edit, &l, 1), 136)) << "no linked estimate: nothing";

    // The figures are quantity, rate and amount, stored negative like the invoice's own lines.
    // Dividing two negatives gives a positive percentage: -4 of -10 is 40 %.
    StylePrintSource::Figures est{units(-10), money(10000), money(-100000)};
    StylePrintSource::Figures prior{units(-4), money(10000), money(-40000)};
    source.estimates[1] = {est, prior};
    StyleDataBuffer b = StyleBuildDataToPrint(s, edit, &l, 1);
    EXPECT_EQ(amount(b, 136).dollars, 40u) << "4 of 10 invoiced before";
    EXPECT_EQ(amount(b, 138).dollars, 20u) << "200.00 of 1,000.00 now";
    // The total is what was invoiced before plus this invoice, 40 + 20 = 60 %.
    EXPECT_EQ(amount(b, 140).dollars, 60u);
    EXPECT_EQ(amount(b, 124).dollars, 10u);
    EXPECT_FALSE(amount(b, 124).sign);

    // With no earlier quantity to compare, the percentage falls back on the amounts: -300.00 of
    // -1,000.00 is 30 %.
    prior = {units(0), money(0), money(-30000)};
    source.estimates[1] = {est, prior};
    b = StyleBuildDataToPrint(s, edit, &l, 1);
    EXPECT_EQ(amount(b, 136).dollars, 30u) << "no quantity before: 300.00 of 1,000.00";
    EXPECT_FALSE(item(b, 130)) << "a zero prior quantity prints nothing";
}

TEST_F(StyleValuesTest, ConfirmationPostsTheNotice) {
    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL, [&posted](const TFNotice&) { ++posted; });
    edit.newT->targs[0].toPrint = true;
    StylePostPrintFormConfirmation(true, nullptr, &edit, 0);
    // The observer holds a reference to the local counter, so it is removed before the test ends;
    // a later notice would otherwise write to a variable that is gone.
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(edit.newT->targs[0].toPrint) << "without the form's window the mark stays";
}

} // namespace
