/*
 * Checks the plain record structs in memory, with no store behind them: which fields count for
 * equality and dirtiness, what the header accessors do for each kind, and how a CustomStyle turns
 * template fields into column orders, titles and visibility bits. List records are often called
 * through a reference or pointer to EdListItemHdrType, so the behaviour of the concrete kind is
 * what gets tested. The column call both reads and renumbers the vector it is given. Each test
 * builds its own values, so the order of tests doesn't matter.
 */
#include "records/ListRecords.h"
#include "records/CustomStyle.h"

#include <gtest/gtest.h>

TEST(EdListItemHdrType, EqualityLooksOnlyAtHidden) {
    EdListItemHdrType a, b;
    b.createdThisSession = true;
    b.recNum = 4;
    EXPECT_TRUE(a == b);
    b.isHidden = true;
    EXPECT_TRUE(a != b);
    // The two differ in the hidden flag, yet the bare header reports nothing dirty. Inequality and
    // dirtiness are separate questions here.
    EXPECT_FALSE(a.IsDirtyComparedTo(&b));
}

TEST(ListEntries, DirtyNeedsAnEntryOfTheSameKind) {
    Term term;
    Ship ship;
    // An entry of another kind, or null, counts as not dirty, so false does not prove that two
    // entries are equal.
    EXPECT_FALSE(term.IsDirtyComparedTo(static_cast<const EdListItemHdrType*>(&ship)));
    EXPECT_FALSE(term.IsDirtyComparedTo(static_cast<const EdListItemHdrType*>(nullptr)));
    Term other;
    other.dueDays = 30;
    const EdListItemHdrType& asHeader = other;
    EXPECT_TRUE(term.IsDirtyComparedTo(&asHeader));
    // `asHeader` still refers to `other`, so the last check sees this reset. The self pointer and
    // the session flag set next are bookkeeping and must not make the entry dirty.
    other = term;
    other.self = nullptr;
    other.createdThisSession = true;
    EXPECT_FALSE(term.IsDirtyComparedTo(&asHeader));
}

TEST(ListEntries, AccessorsFollowTheKindsShape) {
    Memo memo;
    EdListItemHdrType& flat = memo;
    // A Memo has no place in a tree: the setters are accepted without effect and the getters
    // return 0.
    flat.SetParent(5);
    flat.SetSublevel(2);
    EXPECT_EQ(flat.GetParent(), 0);
    EXPECT_EQ(flat.GetSublevel(), 0);
    memo.delCount = 300;
    // The accessor passes the count through eight bits, so 300 comes back as 300 - 256 = 44 while
    // the field itself keeps 300.
    EXPECT_EQ(flat.GetDelCount(), 44);
    flat.SetDelCount(255);
    EXPECT_EQ(memo.delCount, 255);
    flat.SetDeleted(true);
    EXPECT_TRUE(memo.deleted);

    Proj proj;
    EdListItemHdrType& tree = proj;
    tree.SetParent(5);
    tree.SetSublevel(2);
    EXPECT_EQ(proj.parent, 5);
    EXPECT_EQ(tree.GetSublevel(), 2);

    MemRptDisk report; // keeps a sub-level and a parent the accessors do not use
    report.parent = 3;
    EXPECT_EQ(static_cast<EdListItemHdrType&>(report).GetParent(), 0);

    EmpList emp;
    EdListItemHdrType& plain = emp;
    // For this kind the setter has no effect, so the flag still reads false.
    plain.SetDeleted(true);
    EXPECT_FALSE(plain.GetDeleted());
}

TEST(ListEntries, Defaults) {
    EXPECT_EQ(PayItemType().payItemType, -1);
    const MTrans m;
    // An absent amount is a null pointer and not a zero value, so it has to be tested before it is
    // read.
    EXPECT_EQ(m.amount, nullptr);
    EXPECT_TRUE(m.nextDate.isNull() && m.subseqDate.isNull());
    EXPECT_EQ(m, MTrans()); // absent amounts and dates are equal to absent ones
}

TEST(ListEntries, EqualityOfChosenFields) {
    Vehicle v;
    Vehicle w = v;
    // The picture is left out of the comparison, so replacing it alone does not mark the vehicle
    // dirty.
    w.vehicleImage = QImage(2, 2, QImage::Format_RGB32);
    EXPECT_TRUE(v == w);
    EXPECT_FALSE(v.IsDirtyComparedTo(&w));
    v.timeStamp = 9;
    w = v;
    EXPECT_TRUE(w == v);

    MTrans a;
    a.amount = RecordAmounts::make(BalType(5, 0, kBalDollar, true, false));
    MTrans b = a;
    b.amount = RecordAmounts::make(*a.amount); // equal by value
    EXPECT_TRUE(a == b);
    b.amount = nullptr;
    EXPECT_FALSE(a == b);

    ToDo t;
    ToDo u = t;
    u.editFlag = 1; // memory only, yet compared
    EXPECT_FALSE(t == u);

    PayItemType p;
    PayItemType q = p;
    // Array members are compared element by element; a difference at index 6 alone is enough.
    q.sdiLimit[6] = BalType(1, 0, kBalDollar, true, false);
    EXPECT_FALSE(p == q);
}

namespace {
// A position of -1 stands for a column without a place of its own.
TemplateField column(const char* tag, int position, const char* label = "") {
    return TemplateField{QString::fromLatin1(tag), QString::fromLatin1(label), position};
}
} // namespace

TEST(CustomStyle, ColumnsTakeOrdersFromTheTemplate) {
    CustomStyle style;
    std::vector<TemplateField> columns = {column("item", 2, "Item"), column("desc", 1), column("qty", -1),
                                          column("amount", 3)};
    // Placed columns keep their sequence, desc 1 and item 2. The unplaced qty goes in at 3, ahead
    // of amount, which moves from 3 to 4. Being in the list makes a column visible, even at -1,
    // hence four.
    style.SetVisibleScreenColumnsAndLabels(columns);
    EXPECT_EQ(style.CountVisibleColumns(), 4);
    EXPECT_EQ(style.amountOrder, 4);
    EXPECT_EQ(style.qtyOrder, 3);
    EXPECT_EQ(style.itemOrder, 2);
    EXPECT_EQ(style.descOrder, 1);
    EXPECT_EQ(style.itemTitle, QStringLiteral("Item"));
    EXPECT_EQ(style.screenBits, (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12));
}

TEST(CustomStyle, UnplacedItemMovesInFrontOfDescription) {
    CustomStyle style;
    std::vector<TemplateField> columns = {column("desc", 1), column("rate", 3), column("item", -1)};
    style.SetVisibleScreenColumnsAndLabels(columns);
    // Item first, then description and rate, numbered from the lowest position.
    EXPECT_LT(style.itemOrder, style.descOrder);
    EXPECT_LT(style.descOrder, style.rateOrder);
    // The caller's vector is rewritten along with the style: item goes from -1 to 1, desc from 1
    // to 2, and rate stays at 3.
    EXPECT_EQ(columns[2].position, 1);
    EXPECT_EQ(columns[0].position, 2);
    EXPECT_EQ(columns[1].position, 3);
    EXPECT_EQ(style.itemOrder, 1);
    EXPECT_EQ(style.rateOrder, 3);
}

TEST(CustomStyle, ClosingAndPrefixMatchedColumns) {
    CustomStyle style;
    std::vector<TemplateField> columns = {column("estMarkup", 1),  column("estItemTotal", 2),
                                          column("amount", 5),     column("tabField3Extra", 4),
                                          column("tabField2", -1), column("unknown", -1)};
    style.SetVisibleScreenColumnsAndLabels(columns);
    // tabField2 is shown; "tabField3Extra" orders as the third tab field but shows nothing.
    EXPECT_EQ(style.custFieldScreenBits, 1u << 16);
    EXPECT_EQ(style.CountVisibleColumns(), 4);
    // The closing columns have a fixed sequence whatever their positions: estItemTotal came in at
    // 2, estMarkup at 1 and amount at 5, and they end as 2, 3 and 4.
    EXPECT_EQ(style.amountOrder, 4);
    EXPECT_EQ(style.estMarkupOrder, 3);
    EXPECT_EQ(style.estItemTotalOrder, 2);
    EXPECT_EQ(style.custFieldOrders[1], 1); // unplaced first
    EXPECT_EQ(style.custFieldOrders[2], 0);
    // A tag that is not recognised is left alone, without being numbered or counted.
    EXPECT_EQ(columns[5].position, -1);
}

TEST(CustomStyle, HeaderFieldsSetBitsAndTitles) {
    CustomStyle style;
    style.SetVisibleScreenFieldsAndLabels({column("checkNo", -1, "Check No."),
                                           column("boxField10", -1, "Ten"), column("custCcEmail", -1, "Cc"),
                                           column("nothing", -1, "x")});
    // Each group of fields has its own mask: checkNo sets a screen bit, boxField10 bit 9 of the
    // custom fields, and custCcEmail the customer mask. The unknown tag changes none of them.
    EXPECT_EQ(style.screenBits, 1u << 6);
    EXPECT_EQ(style.poNumTitle, QStringLiteral("Check No."));
    EXPECT_EQ(style.custFieldScreenBits, 1u << 9);
    EXPECT_EQ(style.boxFields[9], QStringLiteral("Ten"));
    EXPECT_EQ(style.custInfoScreenBits, 1u);
    EXPECT_EQ(style.custInfoCcEmailTitle, QStringLiteral("Cc"));
}

TEST(CustomStyle, Equality) {
    CustomStyle a;
    a.itemWidth = RecordAmounts::make(BalType(1, 0, kBalDollar, true, false));
    CustomStyle b = a;
    EXPECT_TRUE(a == b);
    b.boxFields[9] = QStringLiteral("tenth");
    EXPECT_FALSE(a == b);
    b = a;
    b.itemWidth = RecordAmounts::make(*a.itemWidth); // same value, other object
    // Widths are compared by pointer here, unlike the amounts of MTrans, so an equal value in a
    // new object makes the style dirty.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.IsDirtyComparedTo(&b));
    b = a;
    b.screenBits |= 1u << 30; // outside the defined bits
    EXPECT_TRUE(a == b);
    b.deleted = 7;
    // Any non-zero value such as 7 reads as deleted, while the setter stores exactly 1.
    EXPECT_TRUE(static_cast<const EdListItemHdrType&>(b).GetDeleted());
    b.SetDeleted(true);
    EXPECT_EQ(b.deleted, 1);
}

TEST(TemplateField, FromDictionary) {
    const QVariantMap map{{QStringLiteral("FieldTag"), QStringLiteral("item")},
                          {QStringLiteral("FieldLabel"), QStringLiteral("Item")},
                          {QStringLiteral("OneBasedColumnPositionIndex"), 3}};
    const TemplateField f = TemplateField::fromVariantMap(map);
    EXPECT_EQ(f.tag, QStringLiteral("item"));
    EXPECT_EQ(f.position, 3);
    // A missing position reads as -1, the same value the column tests use for an unplaced column.
    EXPECT_EQ(TemplateField::fromVariantMap({}).position, -1);
}
