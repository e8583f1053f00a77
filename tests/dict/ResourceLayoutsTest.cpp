// The example resources of each packed kind, compiled from resources/examples and read back through the
// layout dictionaries as the form engine, grids, toolbars, pop-ups and print lists read theirs.

#include "DictTestSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "dict/ResourceRead.h"
#include "dict/gen/ResourcesLayouts.h"

#include <cstring>

using CarbonResourceMgr::fourCC;
using CarbonResourceMgr::ReadFrom;
using CarbonResourceMgr::Resource;

namespace {

// Walks compiled example resources with a cursor, as their readers do, and checks the decoded
// values. Single words are read with word() and stepped over by hand, while next() decodes a whole
// record through its layout and moves past it. The order of the steps is the check itself: one
// wrong size shifts what follows. Lists end in a zero word, a word of -1 or an empty text,
// depending on the kind of resource.
int16_t word(const Resource& at) {
    return static_cast<int16_t>(static_cast<short>(at));
}

// Moves past a record: its fixed bytes, then each of its texts to an even offset.
void skipRecord(Resource& at, const DataDictInfo& dict, int texts) {
    // The cursor must still be at the record's start here, because the full fixed size is added
    // before the texts are measured.
    at += dict.diskSize();
    for (int k = 0; k < texts; ++k) {
        // The added 1 is the text's NUL; an empty text therefore still takes a byte, and EvenAddr
        // then pads it to two.
        at += int32_t(std::strlen(reinterpret_cast<const char*>(at.GetCurrent()))) + 1;
        at.EvenAddr();
    }
    at.EvenAddr();
}

// The caller names the record type and says how many texts follow the fixed bytes. That count must
// match the resource, or the cursor stops inside the record.
template <class T>
T next(Resource& at, std::unique_ptr<DataDictInfo> dict, int texts) {
    T rec{};
    ReadFrom(&rec, *dict, at);
    skipRecord(at, *dict, texts);
    return rec;
}

// The array reference admits exactly four characters and the NUL, so a shorter type is padded, as
// in "POP ".
Resource example(const char (&type)[5]) {
    Resource r(fourCC(type), 32000);
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing resource is
    // reported and the test goes on.
    EXPECT_TRUE(r.Exists()) << type;
    return r;
}

} // namespace

TEST(ResourceLayoutsTest, FormItemsAndPositions) {
    Resource at = example("FORM");
    ASSERT_EQ(word(at), 1);
    at += 2;
    EXPECT_EQ(at.GetNSString(), "Example");
    // "Example" is 7 characters and a NUL, which is already even and needs no pad.
    at += 8;
    ASSERT_EQ(word(at), 10);
    at += 2;
    const auto label = next<FormLabelRes>(at, FormLabelRes_DD(), 1);
    EXPECT_EQ(label.objID, 5);
    EXPECT_EQ(label.title, "Name:");
    ASSERT_EQ(word(at), 2);
    at += 2;
    const auto edit = next<FormEditRes>(at, FormEditRes_DD(), 0);
    EXPECT_EQ(edit.fieldType, 3);
    EXPECT_EQ(edit.maxChars, 30);
    ASSERT_EQ(word(at), 47);
    at += 2;
    EXPECT_EQ(next<FormTabSetRes>(at, FormTabSetRes_DD(), 0).tabFlags, 1);
    ASSERT_EQ(word(at), 49);
    at += 2;
    // The three texts are left, centre and right; the empty middle one still has to be counted.
    const auto tab = next<FormTabRes>(at, FormTabRes_DD(), 3);
    EXPECT_EQ(tab.lTitle, "Left");
    EXPECT_EQ(tab.cTitle, "");
    EXPECT_EQ(tab.rTitle, "Right");
    EXPECT_EQ(word(at), 48);
    at += 2;
    EXPECT_EQ(word(at), 39);
    at += 2;
    EXPECT_EQ(word(at), 2001);
    at += 2;
    ASSERT_EQ(word(at), 23);
    at += 2;
    // The bitmap item holds the first 8 bytes of its record only.
    const auto bitmap = next<FormBitmapRes>(at, FormBitmapRes_DD(), 0);
    // The layout is longer than the item, so next() also takes in the following word and moves
    // past it.
    EXPECT_EQ(bitmap.maskID, 131);
    EXPECT_EQ(bitmap.bmStyle, 1);
    EXPECT_EQ(bitmap.res256ID, 75); // the next item kind, as the reader would see it
    // Steps back over the 2 bytes that belong to the next item, so that its kind can be read.
    at += -2;
    EXPECT_EQ(word(at), 75);
    at += 2;
    EXPECT_EQ(word(at), 0);
    // The closing zero word was looked at but not passed, hence 2 bytes are left.
    EXPECT_EQ(at.Remaining(), 2u);

    Resource pos = example("FRCT");
    ASSERT_EQ(pos.GetSize(), 20u);
    const auto first = next<FormViewRes>(pos, FormViewRes_DD(), 0);
    const auto second = next<FormViewRes>(pos, FormViewRes_DD(), 0);
    EXPECT_EQ(first.pos.top, 12);
    EXPECT_EQ(first.pos.height, 20);
    EXPECT_EQ(second.isVisible, 0);
    EXPECT_EQ(second.pos.left, -4);
}

TEST(ResourceLayoutsTest, GridColumnsFooterAndTabList) {
    Resource at = example("MTBL");
    EXPECT_EQ(next<TableTitleHeightResource>(at, TableTitleHeightResource_DD(), 0).numTitleLines, 2);
    const auto column = next<TableFieldResource>(at, TableFieldResource_DD(), 1);
    EXPECT_EQ(column.maxWidth, 200);
    EXPECT_EQ(column.label, "Item");
    const uint32_t before = at.GetCurrentOffset();
    EXPECT_EQ(next<TableFieldResource>(at, TableFieldResource_DD(), 1).label, "");
    // 16 fixed bytes and the NUL make 17, rounded up to 18.
    EXPECT_EQ(at.GetCurrentOffset() - before, 18u); // an empty label keeps its NUL and a pad byte
    EXPECT_EQ(word(at), 0);

    Resource ftr = example("TFTR");
    EXPECT_EQ(next<TableFtrBorderStyleRes>(ftr, TableFtrBorderStyleRes_DD(), 0).border, 1);
    EXPECT_EQ(next<TableFtrLabelByColRes>(ftr, TableFtrLabelByColRes_DD(), 1).label, "Total");
    EXPECT_EQ(word(ftr), 65);
    ftr += 2;
    EXPECT_EQ(next<TableFtrFieldByFieldRes>(ftr, TableFtrFieldByFieldRes_DD(), 0).yOffset, 2);

    Resource tl = example("TLST");
    EXPECT_EQ(next<CTabListColRes>(tl, CTabListColRes_DD(), 1).title, "Name");
    const auto balance = next<CTabListColRes>(tl, CTabListColRes_DD(), 1);
    EXPECT_EQ(balance.hidden, 1);
    EXPECT_EQ(balance.just, 2);
    EXPECT_EQ(word(tl), 0);
}

TEST(ResourceLayoutsTest, PickListsToolbarsPopUpsCriteriaPrintListsAndCategories) {
    Resource pick = example("PICK");
    EXPECT_EQ(pick.GetNSString(), "One");
    pick += 4;
    EXPECT_EQ(pick.GetNSString(), "Two");
    pick += 4;
    // An empty text, not a number, closes this list.
    EXPECT_EQ(pick.GetNSString(), "");

    Resource pkid = example("PKID");
    EXPECT_EQ(next<PickIDItem>(pkid, PickIDItem_DD(), 1).title, "Ten");
    const auto twenty = next<PickIDItem>(pkid, PickIDItem_DD(), 1);
    EXPECT_EQ(twenty.anID, 20);
    // Here -1 marks the end, where the grid and tab lists use 0.
    EXPECT_EQ(word(pkid), -1);

    Resource bar = example("TBAR");
    EXPECT_EQ(word(bar), 5);
    bar += 2;
    EXPECT_EQ(next<ToolbarBtnRes>(bar, ToolbarBtnRes_DD(), 1).title, "Print");
    EXPECT_EQ(word(bar), 62);
    // Passes the word just checked and one more that is not looked at.
    bar += 4;
    EXPECT_EQ(next<ToolbarEditRes>(bar, ToolbarEditRes_DD(), 0).width, 80);
    EXPECT_EQ(word(bar), 84);

    Resource pop = example("POP ");
    EXPECT_EQ(word(pop), 7);
    pop += 2;
    EXPECT_EQ(pop.GetNSString(), "Customers");
    pop += 10;
    EXPECT_EQ(word(pop), 2);
    pop += 2;
    EXPECT_EQ(next<PopUpResource>(pop, PopUpResource_DD(), 1).maxSize, 41);
    EXPECT_EQ(next<PopUpResource>(pop, PopUpResource_DD(), 1).title, "Balance");

    Resource crit = example("ECRT");
    EXPECT_EQ(word(crit), 3);
    crit += 2;
    // word() is signed and would give -32000 for 0x8300, so the value is cast before it is
    // compared.
    EXPECT_EQ(uint16_t(word(crit)), 0x8300);
    crit += 2;
    EXPECT_EQ(next<CritNameRecord>(crit, CritName_DD(), 1).name, "All customers");
    EXPECT_EQ(next<CritNameRecord>(crit, CritName_DD(), 1).critId, 2);
    EXPECT_EQ(uint16_t(word(crit)), 0x82FF);
    crit += 6;
    EXPECT_EQ(word(crit), -1);

    Resource plst = example("PLST");
    EXPECT_EQ(plst.GetNSString(), "Customer list");
    // "Customer list" takes 13 characters and a NUL; the 10 bytes skipped next are not checked.
    plst += 14;
    plst += 10;
    EXPECT_EQ(next<PListLineResource>(plst, PListLineResource_DD(), 1).label, "Name");

    Resource cat = example("CATL");
    const auto rents = next<CategoryResource>(cat, CategoryResource_DD(), 1);
    EXPECT_EQ(rents.threshold, 600);
    EXPECT_EQ(rents.name, "Rents");
    EXPECT_EQ(next<CategoryResource>(cat, CategoryResource_DD(), 1).inactive, 1);
    EXPECT_EQ(word(cat), 0);
}
