// Form styles: defaults, the stored record both ways, reading and writing by name, the registry, the
// custom-field and class questions, the customize dialog's column rules and the kinds' own defaults.

#include "sales/styles/FormStyle.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/FormStyles.h"
#include "records/CustomDict.h"
#include "records/CustomStyle.h"
#include "sales/salesforms/SalesStyles.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Takes form styles through their whole path: defaults or a stored record fill a style, a test
// edits its fields, and the style is written back under its name and checked in the list. The
// fixture puts that list on a memory store, and FakeSlots says which custom field each slot shows.
// Slots must be filled before defaults are taken or records converted, because titles and stored
// positions depend on them. FakeDialog records the calls that the column rules make on the
// customize dialog. Widths are amounts, so plain numbers are turned into that type before
// comparing.
BalType units(int n) {
    return QntyCreate(kBalPositive, uint32_t(n), 0, false);
}

// Which custom fields the lists show in the style's slots.
class FakeSlots : public StyleCustomFields {
public:
    // Kind 2 reads the vendor slots and any other kind the customer slots, so a style that asks
    // with the wrong kind gets the wrong title.
    int16_t nameSlot(int16_t kind, int slot) const override {
        const auto& s = kind == 2 ? vendors : customers;
        return s[size_t(slot)];
    }
    int16_t itemSlot(int slot) const override { return items[size_t(slot)]; }
    // The label carries the field number, so a title shows which field was looked up and not
    // merely that a slot was filled.
    QString nameLabel(int16_t, int field) const override {
        return QStringLiteral("Name field %1").arg(field);
    }
    QString itemLabel(int field) const override { return QStringLiteral("Item field %1").arg(field); }

    // A value is the number of the custom field shown in that slot, and -1 means the slot is
    // empty. Name slot n belongs to style field 12 + n, item slot n to style field 23 + n.
    std::array<int16_t, 7> customers{-1, -1, -1, -1, -1, -1, -1};
    std::array<int16_t, 7> vendors{-1, -1, -1, -1, -1, -1, -1};
    std::array<int16_t, 5> items{-1, -1, -1, -1, -1};
};

// What the column rules did to the dialog's controls.
class FakeDialog : public StyleEditDialog {
public:
    // The maps keep the last state set for a control, while refreshed counts the calls.
    void enable(int16_t object, bool on) override { enabled[object] = on; }
    void highlight(int16_t object, bool on) override { highlighted[object] = on; }
    void refresh(int16_t object) override { ++refreshed[object]; }
    void setText(int16_t object, const QString& text) override { texts[object] = text; }
    std::map<int16_t, bool> enabled, highlighted;
    std::map<int16_t, int> refreshed;
    std::map<int16_t, QString> texts;
};

class FormStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makers are registered globally, so earlier ones are dropped first. The maker and the
        // current store must be in place before the lists are built.
        EdListForgetMakers();
        EdListRegisterMaker(kCustomStylesListID, makeCustomStyleList);
        EdListSetCurrentStore(&store);
        ASSERT_NE(MakeEdListsForDocument(&store), nullptr);
        SetStyleCustomFields(&slots);
        StyleInitMod();
    }
    void TearDown() override {
        // The slots object is a member of this fixture and dies with it, so the global pointer to
        // it has to be cleared here.
        SetStyleCustomFields(nullptr);
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListSetCurrentStore(nullptr);
    }
    // Gives null when no style has the name, because only record numbers above zero are looked up.
    // The pointer is to the list's own element, not to a copy.
    const CustomStyle* stored(const QString& name) {
        const int16_t rec = CustomStyleFind(name);
        return rec > 0 ? gpCustomStyleList()->GetElement(rec) : nullptr;
    }

    EdListMemoryStore store;
    FakeSlots slots;
};

TEST_F(FormStyleTest, InvoiceDefaults) {
    InvoiceStyle s;
    s.m_GetDefaults();
    EXPECT_EQ(s.m_GetStyleName(), QStringLiteral("Custom Invoice"));
    // The five columns in use have orders 1 to 5 and widths that add up to 100, so a width equals
    // its percentage. Columns not in use have order 0 and width 0.
    const struct {
        int field, order, width;
    } columns[] = {{21, 1, 15}, {22, 2, 40}, {30, 3, 15}, {32, 4, 15}, {35, 5, 15},
                   {20, 0, 0},  {28, 0, 0},  {29, 0, 0},  {36, 0, 0},  {44, 0, 0}};
    for (const auto& c : columns) {
        EXPECT_EQ(s.field(c.field).order, c.order) << c.field;
        EXPECT_EQ(s.field(c.field).width, units(c.width)) << c.field;
    }
    EXPECT_TRUE(s.field(StyleField::kProject).print);
    EXPECT_FALSE(s.field(StyleField::kProject).screen) << "the project is off on screen after the defaults";
    EXPECT_EQ(s.field(StyleField::kItem).title, QStringLiteral("Item"));
    EXPECT_EQ(s.field(StyleField::kTotal).title, QStringLiteral("Total"));
    EXPECT_FALSE(s.field(StyleField::kDueDate).screen);
    EXPECT_TRUE(s.mStyleRead);
}

TEST_F(FormStyleTest, CustomFieldTitlesComeFromTheSlotsLabels) {
    // Name slot 2 is style field 14 and item slot 1 is style field 24; the neighbouring slots stay
    // empty to show that their titles do too.
    slots.customers[2] = 5;
    slots.vendors[0] = 9;
    slots.items[1] = 3;
    InvoiceStyle invoice;
    invoice.m_GetDefaults();
    EXPECT_EQ(invoice.field(12 + 2).title, QStringLiteral("Name field 5"));
    EXPECT_EQ(invoice.field(12).title, QString()) << "the invoice shows customer fields";
    EXPECT_EQ(invoice.field(23 + 1).title, QStringLiteral("Item field 3"));
    EXPECT_EQ(invoice.field(23).title, QString());
    PurchaseOrderStyle order;
    order.m_GetDefaults();
    // The same style field 12 was empty on the invoice: the purchase order takes it from the
    // vendor slots, where slot 0 shows field 9.
    EXPECT_EQ(order.field(12).title, QStringLiteral("Name field 9"));
}

TEST_F(FormStyleTest, StoredRecordToStyleAndBack) {
    InvoiceStyle s;
    CustomStyle record;
    // A single bit is set in both sets, so a field mapped to the wrong bit would show up in the
    // loop below.
    record.printBits = 0x10;
    record.screenBits = 0x10;
    s.m_CustomStyleToStyle(record);
    // Of the fields the main bit sets map, only the bill-to address prints.
    for (int f : {0, 1, 5, 6, 2, 3, 4, 19, 21, 22, 30, 32, 35, 20, 29, 31, 7, 10, 8, 9, 45, 46, 49, 11, 28})
        EXPECT_EQ(s.field(f).print != 0, f == StyleField::kBillTo) << f;

    CustomStyle out;
    s.m_StyleToCustomStyle(out, QStringLiteral("Mine"));
    // Writing the style back must give the same bits, so the mapping loses nothing in either
    // direction.
    EXPECT_EQ(out.printBits, 0x10u);
    EXPECT_EQ(out.name, QStringLiteral("Mine"));
    EXPECT_EQ(out.styleView, 0);

    // Orders, widths and titles go both ways; the class column is always titled "CLASS".
    s.m_GetDefaults();
    // This title is expected to be lost: the record gets the fixed text, and a style read from it
    // shows that text as well.
    s.field(StyleField::kClass).title = QStringLiteral("Department");
    s.field(StyleField::kClass).screen = 1;
    s.field(StyleField::kQuantity).order = 7;
    s.field(StyleField::kDescription).width = units(33);
    s.m_StyleToCustomStyle(out, QStringLiteral("Mine"));
    EXPECT_EQ(out.clas, QStringLiteral("CLASS"));
    EXPECT_EQ(out.qtyOrder, 7);
    // A new style is used for the way back, so the values checked can come only from the record.
    InvoiceStyle back;
    back.m_CustomStyleToStyle(out);
    EXPECT_EQ(back.field(StyleField::kClass).title, QStringLiteral("CLASS"));
    EXPECT_TRUE(back.field(StyleField::kClass).screen);
    EXPECT_EQ(back.field(StyleField::kQuantity).order, 7);
    EXPECT_EQ(back.field(StyleField::kDescription).width, units(33));
    EXPECT_TRUE(back.field(StyleField::kProject).print);
}

TEST_F(FormStyleTest, CustomFieldSlotsInTheRecord) {
    slots.items[0] = 2; // column slot 0 shows item field 2; slot 1 shows none
    slots.customers[1] = 4;
    InvoiceStyle s;
    s.m_GetDefaults();
    s.field(23).title = QStringLiteral("Colour");
    s.field(23).screen = s.field(23).print = 1;
    s.field(23).order = 6;
    // Slot 1 shows no field, so this title and print mark have nowhere to go in the record and
    // must vanish without touching another field's entry.
    s.field(24).title = QStringLiteral("Unseen");
    s.field(24).print = 1;
    s.field(13).screen = 1;
    CustomStyle out;
    s.m_StyleToCustomStyle(out, QStringLiteral("Mine"));
    // The record is indexed by custom field and not by slot: slot 0 shows item field 2, so its
    // title goes to entry 2.
    EXPECT_EQ(out.tabFields[2], QStringLiteral("Colour"));
    // Item field 2 is bit 17 and name field 4 is bit 4. Style field 13, which is name slot 1, was
    // turned on for the screen only, so bit 4 is missing from the print set.
    EXPECT_EQ(out.custFieldPrintBits, 1u << 17);
    EXPECT_EQ(out.custFieldScreenBits, (1u << 17) | (1u << 4));
    EXPECT_EQ(out.custFieldOrders[2], 6);
    // A slot that shows no field stores the record's own defaults for every field.
    const CustomStyle fresh;
    // Entry 2 is left out because it is the one item field that a slot shows.
    for (size_t c : {0u, 1u, 3u, 4u}) {
        EXPECT_EQ(out.tabFields[c], fresh.tabFields[c]) << c;
        EXPECT_EQ(out.custFieldOrders[c], fresh.custFieldOrders[c]) << c;
        EXPECT_TRUE(RecordAmounts::isEqualTo(out.custFieldWidths[c], fresh.custFieldWidths[c])) << c;
    }
    InvoiceStyle back;
    back.m_CustomStyleToStyle(out);
    EXPECT_EQ(back.field(23).title, QStringLiteral("Colour"));
    EXPECT_EQ(back.field(23).order, 6);
    EXPECT_TRUE(back.field(13).screen);
    EXPECT_FALSE(back.field(24).print) << "a slot without a field shows and prints nothing";
    EXPECT_TRUE(back.field(24).title.isEmpty());
}

// The statement kinds map the aging titles; a reading hands them the defaults, whatever was stored.
class AgingStyle : public InvoiceStyle {
public:
    void m_CustomStyleToStyle(const CustomStyle& record) override {
        // Keeps the record as the reading hands it over, before the invoice conversion runs, so
        // the test can see titles that the invoice itself does not map.
        seen = record;
        InvoiceStyle::m_CustomStyleToStyle(record);
    }
    CustomStyle seen;
};

TEST_F(FormStyleTest, ReadingAndWritingByName) {
    InvoiceStyle s;
    // The second argument decides what an unknown name does: false fails and leaves the style
    // unloaded, true falls back to the defaults and succeeds.
    EXPECT_FALSE(s.m_Read(QStringLiteral("Nowhere"), false));
    EXPECT_FALSE(s.mLoaded);
    EXPECT_TRUE(s.m_Read(QStringLiteral("Nowhere"), true)) << "the defaults";
    EXPECT_EQ(s.field(StyleField::kItem).order, 1);

    // The order is changed away from the defaults, so the stored value checked below cannot have
    // come from a default record.
    s.field(StyleField::kItem).order = 3;
    s.field(StyleField::kQuantity).order = 1;
    ASSERT_TRUE(s.m_Write(s.m_GetStyleName()));
    ASSERT_NE(stored(QStringLiteral("Custom Invoice")), nullptr);
    EXPECT_EQ(stored(QStringLiteral("Custom Invoice"))->qtyOrder, 1);
    EXPECT_TRUE(s.m_Write(s.m_GetStyleName())) << "an unchanged style writes again";

    // A copy is changed and then handed to CustomStyleRemember, so the stored style really holds
    // other aging titles when it is read again.
    CustomStyle aged = *stored(QStringLiteral("Custom Invoice"));
    aged.currentTitle = QStringLiteral("Now");
    aged.dueOver90Title = QStringLiteral("Ancient");
    CustomStyleRemember(aged);
    AgingStyle reader;
    ASSERT_TRUE(reader.m_Read(QStringLiteral("Custom Invoice"), false));
    EXPECT_TRUE(reader.mLoaded);
    EXPECT_EQ(reader.field(StyleField::kQuantity).order, 1);
    // The stored title was "Now", yet the conversion gets "Current"; the column order, in
    // contrast, comes from the record.
    EXPECT_EQ(reader.seen.currentTitle, QStringLiteral("Current"));
    EXPECT_EQ(reader.seen.dueOver90Title, QStringLiteral("Over 90 Days Past Due"));
}

TEST_F(FormStyleTest, Registry) {
    EXPECT_EQ(StyleNew(5), nullptr) << "no estimate style";
    EXPECT_EQ(StyleNew(9), nullptr);
    const std::pair<int16_t, int16_t> kinds[] = {{0, 600}, {1, 800}, {2, 700}, {3, 2600}};
    for (auto [kind, form] : kinds) {
        // The caller receives a bare pointer and must give it back through StyleDelete with the
        // same kind.
        FormStyle* s = StyleNew(kind);
        ASSERT_NE(s, nullptr) << kind;
        EXPECT_EQ(s->mStyleType, kind);
        EXPECT_EQ(s->mFormResID, form);
        StyleDelete(s, kind);
    }
    auto kept = std::make_unique<InvoiceStyle>();
    // The unique_ptr still owns the style here. If the call deleted it, the next line would read
    // freed memory and the style would be deleted twice.
    StyleDelete(kept.get(), 9); // an unregistered kind leaves the style alone
    EXPECT_EQ(kept->mStyleType, 0);
}

TEST_F(FormStyleTest, ClassesTurnedOffInTheStoredStyles) {
    InvoiceStyle invoice;
    invoice.m_GetDefaults();
    // The class column is turned on for screen and print first, so the cleared bits below are the
    // work of the call.
    invoice.field(StyleField::kClass).screen = invoice.field(StyleField::kClass).print = 1;
    ASSERT_TRUE(invoice.m_Write(invoice.m_GetStyleName()));
    CreditMemoStyle memo;
    memo.m_GetDefaults();
    ASSERT_TRUE(memo.m_Write(memo.m_GetStyleName()));

    EXPECT_TRUE(StyleTurnOffClassesEverywhere());
    // Looked up after the call, so the check sees the style as it is stored now.
    const CustomStyle* s = stored(QStringLiteral("Custom Invoice"));
    ASSERT_NE(s, nullptr);
    // Bit 24 is the class column in both sets.
    EXPECT_EQ(s->printBits & (1u << 24), 0u);
    EXPECT_EQ(s->screenBits & (1u << 24), 0u);
    EXPECT_NE(stored(QStringLiteral("Custom Credit Memo")), nullptr);
}

TEST_F(FormStyleTest, CustomFieldInUse) {
    // Name field 3 sits in slot 0, which is style field 12, and item field 1 in slot 2, which is
    // style field 25. One is turned on for the screen and the other for print, and either is
    // enough to count as in use.
    slots.customers[0] = 3;
    slots.items[2] = 1;
    InvoiceStyle s;
    s.m_GetDefaults();
    s.field(12).screen = 1;
    s.field(25).print = 1;
    ASSERT_TRUE(s.m_Write(s.m_GetStyleName()));

    // This style is given no defaults and no marks of its own, so the answers have to come from
    // the invoice style stored above.
    InvoiceStyle asked;
    EXPECT_TRUE(asked.m_CustomFieldInUse(kNamesListID, 3, 1, QString(), QString(), false));
    EXPECT_FALSE(asked.m_CustomFieldInUse(kNamesListID, 4, 1, QString(), QString(), true)) << "no slot";
    // The same field number under kind 2 is looked up in the vendor slots, which are empty, so it
    // is not in use.
    EXPECT_FALSE(asked.m_CustomFieldInUse(kNamesListID, 3, 2, QString(), QString(), true)) << "vendors";
    // Item fields are asked for with kItemEntryBase added to their number, so base + 1 is item
    // field 1, the one that slot 2 shows.
    EXPECT_TRUE(asked.m_CustomFieldInUse(kItemsListID, kItemEntryBase + 1, -1, QString(), QString(), true));
    EXPECT_FALSE(asked.m_CustomFieldInUse(kItemsListID, kItemEntryBase + 2, -1, QString(), QString(), true));

    // A new label is written into the stored style.
    EXPECT_TRUE(asked.m_CustomFieldInUse(kNamesListID, 3, 1, QString(), QStringLiteral("Region"), true));
    // The label lands in entry 3, by field number, although the field sits in slot 0.
    EXPECT_EQ(stored(QStringLiteral("Custom Invoice"))->boxFields[3], QStringLiteral("Region"));

    // Every stored style, and the hooks the dictionary and recording ask through.
    InstallFormStyles();
    EXPECT_TRUE(StyleFieldOnAnyForm(kItemsListID, kItemEntryBase + 1, -1, QString()));
    EXPECT_FALSE(StyleFieldOnAnyForm(kItemsListID, kItemEntryBase + 4, -1, QString()));
    EXPECT_EQ(CustomDictIndexInUse(3, 1), 0);
    TEditType edit;
    // Without a style on the buffer there is no form that could show the field, so the hook
    // answers false instead of reading through the empty pointer.
    EXPECT_FALSE(SalesHooks().formShowsNameCustomField(edit, 3, 1)) << "a buffer without a style";
    edit.formStyle = std::make_shared<InvoiceStyle>();
    EXPECT_TRUE(SalesHooks().formShowsNameCustomField(edit, 3, 1));
    // Both hooks are global and would stay installed for the tests that follow, so they are taken
    // out again.
    SetCustomFieldUsers(nullptr);
    SalesHooks().formShowsNameCustomField = nullptr;
}

TEST_F(FormStyleTest, ColumnRules) {
    InvoiceStyle s;
    s.m_GetDefaults();
    FakeDialog dialog;
    // The rules work on this copy, as the dialog does, so the style itself keeps its defaults.
    StyleEdit edit = s.mEdit;
    const int last = s.mLastColumn;
    // The last column is set up as the sixth, after the five that the defaults turn on, which
    // gives it an order to hand over.
    edit.fields[size_t(last)].screen = 1;
    edit.fields[size_t(last)].order = 6;

    // A column turned on takes the last column's order, and the last moves one place on.
    edit.fields[20].screen = 1;
    // The last argument tells which box was changed: true after the screen mark here, false after
    // the print mark further down.
    s.m_OrderAndWidthAdjust(&dialog, edit, 20, true);
    EXPECT_EQ(edit.fields[20].order, 6);
    EXPECT_EQ(edit.fields[size_t(last)].order, 7);
    EXPECT_GT(dialog.refreshed[s.entry(last).orderField()], 0);

    // Duplicate orders name the later column; collapsing numbers them from 1, ties in field order.
    edit.fields[30].order = edit.fields[21].order;
    EXPECT_EQ(s.m_FindDuplicateOrders(edit), 30);
    s.m_CollapseOrders(edit);
    EXPECT_EQ(s.m_FindDuplicateOrders(edit), -1);
    // Before collapsing, 21 and 30 both have order 1 and nothing has order 3. The tie goes to the
    // lower field, so 21 gets 1 and 30 gets 2; column 22 moves from 2 to 3, and the rest keep
    // their places 4 to 7.
    const std::pair<int, int16_t> collapsed[] = {{21, 1}, {30, 2}, {22, 3}, {32, 4},
                                                 {35, 5}, {20, 6}, {44, 7}};
    for (auto [f, order] : collapsed)
        EXPECT_EQ(edit.fields[size_t(f)].order, order) << f;

    // A cleared print box: " 0%" and no width; printing again restores the default width.
    edit.fields[22].print = 0;
    // Percentages are worked out again over the columns that still print. Without the 40 of this
    // one the total is 60, so a width of 15 rises from 15% to 25% although it was not changed
    // itself.
    s.m_OrderAndWidthAdjust(&dialog, edit, 22, false);
    EXPECT_TRUE(IsZero(edit.fields[22].width));
    EXPECT_EQ(dialog.texts[s.entry(22).percentText()], QStringLiteral(" 0%"));
    EXPECT_EQ(dialog.texts[s.entry(21).percentText()], QStringLiteral("25%")) << "15 of the 60 printed";
    edit.fields[22].print = 1;
    s.m_OrderAndWidthAdjust(&dialog, edit, 22, false);
    // The width was zeroed when the box was cleared, so 40 can only come from the defaults; with
    // it the total is 100 again and the text reads 40%.
    EXPECT_EQ(edit.fields[22].width, units(40));
    EXPECT_EQ(dialog.texts[s.entry(22).percentText()], QStringLiteral("40%"));

    // A column that prints only while it shows.
    edit.fields[29].printNeedsScreen = 1;
    edit.fields[29].print = 1;
    s.m_SynchronizeCheckBoxes(&dialog, edit, 29);
    EXPECT_EQ(edit.fields[29].print, 0);
    EXPECT_FALSE(dialog.enabled[s.entry(29).printBox()]);
    EXPECT_FALSE(dialog.enabled[s.entry(29).widthField()]);
    // Turning the screen mark on makes the print box and the order available again.
    edit.fields[29].screen = 1;
    s.m_SynchronizeCheckBoxes(&dialog, edit, 29);
    EXPECT_TRUE(dialog.enabled[s.entry(29).printBox()]);
    EXPECT_TRUE(dialog.enabled[s.entry(29).orderField()]);
}

TEST_F(FormStyleTest, KindsDefaults) {
    // The kinds share one set of fields, and a kind turns off or retitles those it does not use;
    // the checks cover only what differs.
    CreditMemoStyle memo;
    memo.m_GetDefaults();
    for (int f : {StyleField::kShipTo, StyleField::kTerms, StyleField::kShipDate, StyleField::kVia})
        EXPECT_TRUE(!memo.field(f).print && !memo.field(f).screen) << f;
    EXPECT_EQ(memo.m_GetTitle(), QStringLiteral("Credit Memo"));
    EXPECT_EQ(memo.field(StyleField::kNumber).title, QStringLiteral("Credit No."));

    PurchaseOrderStyle order;
    order.m_GetDefaults();
    for (int f : {StyleField::kPONumber, StyleField::kTerms, StyleField::kRep, StyleField::kVia,
                  StyleField::kProject})
        EXPECT_TRUE(!order.field(f).print && !order.field(f).screen) << f;
    EXPECT_TRUE(order.field(StyleField::kPONumber).title.isEmpty());
    EXPECT_EQ(order.field(StyleField::kMessage).title, QStringLiteral("Vendor Message"));
    EXPECT_EQ(order.m_GetNameTypeUsed(), 1);

    CashSaleStyle sale;
    sale.m_GetDefaults();
    // The cash sale reuses the terms field for the payment method, so it stays in print here while
    // the credit memo and the purchase order turn it off.
    EXPECT_EQ(sale.field(StyleField::kTerms).title, QStringLiteral("Payment Method"));
    EXPECT_TRUE(sale.field(StyleField::kTerms).print);

    // The calls go through the base type, so the answers must come from each kind's own overrides.
    const std::tuple<FormStyle*, int16_t, int16_t> ids[] = {
        {&memo, 36, 33}, {&order, 45, 30}, {&sale, 37, 34}};
    for (auto [style, title, tag] : ids) {
        EXPECT_EQ(style->m_GetTitleID(), title);
        EXPECT_EQ(style->m_GetDocType(), tag);
    }
}

TEST(StyleMessages, CustomerAndVendorMessages) {
    // The text after the two-byte character shows that the cut ends the message: a plain letter
    // would still fit in one byte, but must not be taken once a character has been dropped.
    const QString longText = QString(101, QLatin1Char('a')) + QStringLiteral("é") + QStringLiteral("tail");
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\ntwo\nthree\n")},
        {QStringLiteral("Thank you"), QStringLiteral("Thank you")},
        {QStringLiteral("one\r\ntwo\n"), QStringLiteral("one\ntwo\n")},
        // 101 bytes, then a character of two bytes that does not fit: cut before it.
        {longText, QString(101, QLatin1Char('a'))},
    };
    // A message with line breaks must end in one, so "three" gains a newline, while text that
    // already ends in a newline gets no second one and a single line gets none. CR LF becomes a
    // plain newline.
    for (const auto& c : cases)
        EXPECT_EQ(StyleCustomerMessage(c.in), c.out) << c.in.toStdString();
    // Vendor messages follow other rules: they are cut to 99 characters here, and their line
    // breaks stay as they were typed.
    EXPECT_EQ(StyleVendorMessage(QString(120, QLatin1Char('b'))).size(), 99);
    EXPECT_EQ(StyleVendorMessage(QStringLiteral("Ship\r\nsoon")), QStringLiteral("Ship\r\nsoon"));
}

} // namespace
