/*
 * Exercises how choices over a company list are stored, combined, shown and edited, with ship
 * methods as the list. A typical test puts entries into the memory store, opens the lists from it,
 * takes gpShipList() and works on that. Selections travel as record numbers with delete counts and
 * are turned into stored bytes, bit maps or chooser rows and back, so the tests check both
 * directions. Filtered lists and the chooser call back into code defined here, which records what
 * they report or plays the user. A test that swaps the current store or the window runner puts the
 * old one back before it ends.
 */
#include "../ListFixtures.h"

#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSelect.h"
#include "lists/engine/ElfList.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "records/ByteOrder.h"

#include <cstring>
#include <functional>

namespace {

class Criteria : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterFlatKinds();
    }
    // Numbers run from 1 to n, and the zero padding makes name order equal record order: without
    // it "Ship 10" would sort before "Ship 2". Tests rely on this when they expect entry r at
    // position r - 1. Seeding comes before Open, since the lists take their entries from the store
    // when they are made.
    void SeedShips(int n) {
        ShipEdList prototype;
        for (int i = 1; i <= n; ++i) {
            store.put(prototype, i, Named<Ship>(QStringLiteral("Ship %1").arg(i, 5, 10, QLatin1Char('0'))));
        }
    }
    // Needs an opened list and a live entry for each number, because the element is dereferenced
    // for its delete count. Carrying the current count lets a later read tell the chosen entry
    // from another one that took over its number.
    static EdListCritType Several(std::vector<int16_t> recNums, EdListType* list, bool exclude = false) {
        EdListCritType crit;
        crit.crit = kEdListCritSeveral;
        crit.selection = std::make_shared<EdListSelType>();
        crit.selection->exclude = exclude;
        for (int16_t r : recNums) {
            crit.selection->items.push_back({r, list->GetElement(r)->GetDelCount(), 0});
        }
        return crit;
    }
};

} // namespace

TEST_F(Criteria, StoredCriteriaReadBackInEitherByteOrder) {
    SeedShips(5);
    Open();
    EdListType* ships = gpShipList();
    EdListCritType empty;
    empty.selection = std::make_shared<EdListSelType>();
    const auto emptyBytes = EdListCritWrite(ships, empty, kByteOrderBig);
    ASSERT_TRUE(emptyBytes);
    EXPECT_EQ(emptyBytes->size(), 50u);

    EdListCritType crit = Several({1, 3, 5}, ships);
    crit.blankOnly = 1;
    for (int32_t order : {kByteOrderBig, kByteOrderLittle}) {
        const auto bytes = EdListCritWrite(ships, crit, order);
        ASSERT_TRUE(bytes);
        // Three items at 4 bytes each follow the 50-byte header, so the record is 62 bytes; the
        // empty selection above is the header alone.
        EXPECT_EQ(bytes->size(), 50u + 12u);
        const auto back = EdListCritRead(ships, bytes->data(), bytes->size(), order);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->crit, kEdListCritSeveral);
        // Compares the selections themselves; the two shared pointers differ, as reading builds a
        // new selection.
        EXPECT_EQ(*back->selection, *crit.selection);
        EXPECT_EQ(back->blankOnly, 1);
    }
}

TEST_F(Criteria, DamagedStoredCriteriaAreRefusedWithoutReadingPastTheirBytes) {
    SeedShips(3);
    Open();
    EdListType* ships = gpShipList();
    const auto good = *EdListCritWrite(ships, Several({1, 2}, ships), kByteOrderBig);
    // Each row overwrites a few bytes at one offset and states the size handed to the reader. The
    // undamaged record has two items and is 50 + 8 = 58 bytes long. A count of 3 would need 62
    // bytes, and 00 10 10 00 reads as 1,052,672 from either end, so swapping cannot rescue it. The
    // last row leaves the bytes as they were and only shortens the size to 40.
    const struct {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        size_t size;
    } rows[] = {
        {"a header size other than 50", 0, {0, 51}, good.size()},
        {"an item size other than 4", 10, {0, 5}, good.size()},
        {"a count implausible in both byte orders", 6, {0x00, 0x10, 0x10, 0x00}, good.size()},
        {"more items than bytes", 6, {0, 0, 0, 3}, good.size()},
        {"a record shorter than its header", 0, {0, 50}, 40},
    };
    for (const auto& row : rows) {
        // Every row starts from a fresh copy, so a refusal can come only from that row's own
        // damage.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + row.at, row.bytes.data(), row.bytes.size());
        EXPECT_FALSE(EdListCritRead(ships, bytes.data(), row.size, kByteOrderBig)) << row.what;
    }
    // A count that is plausible only in the other byte order is taken in that order.
    std::vector<uint8_t> swapped = good;
    // Read big-endian these bytes give 33,554,432, far more than the record can hold; read
    // little-endian they give 2, which matches its items.
    const uint8_t count[] = {2, 0, 0, 0};
    std::memcpy(swapped.data() + 6, count, 4);
    EXPECT_TRUE(EdListCritRead(ships, swapped.data(), swapped.size(), kByteOrderBig));
}

TEST_F(Criteria, AOneEntryCriterionWhoseNumberWasReusedReadsAsAll) {
    SeedShips(3);
    Open();
    EdListType* ships = gpShipList();
    const int16_t fixed = EdListCritFixedCount(ships, 0);
    ASSERT_EQ(fixed, 3);
    EdListCritType one;
    // A one-entry criterion is the number of fixed choices plus the entry's zero-based position.
    // With 3 fixed choices, entry 2 at position 1 is stored as 3 + 2 - 1 = 4.
    one.crit = int16_t(fixed + 2 - 1); // entry 2
    auto bytes = *EdListCritWrite(ships, one, kByteOrderBig);
    EXPECT_EQ(EdListCritRead(ships, bytes.data(), bytes.size(), kByteOrderBig)->crit, one.crit);
    // Only the delete count changes; the entry is still there. The criterion falls back to all
    // because the counts no longer agree, not because the entry cannot be found.
    bytes[5] = 9; // another delete count
    EXPECT_EQ(EdListCritRead(ships, bytes.data(), bytes.size(), kByteOrderBig)->crit, kEdListCritAll);
}

TEST_F(Criteria, BitMapsGoByRecordNumberUpToTheHighestInUse) {
    SeedShips(6);
    Open();
    EdListType* ships = gpShipList();
    auto c = store.newConnection();
    c->beginTransaction();
    // Removing a number from the middle makes the entry count (5) and the highest record number
    // (6) differ, which the size and loop bounds below depend on.
    ASSERT_TRUE(c->deleteRecord(*ships, 2));
    ASSERT_TRUE(c->endTransaction(true));
    ASSERT_EQ(ships->count, 5);
    TFBitMap bits = EdListNewBitMap(ships);
    // Seven bits cover numbers 0 to 6. A map sized by the five live entries would have no place
    // for record 6.
    ASSERT_EQ(bits.size(), 7);
    bits.SetBit(1);
    EdListInvertBits(ships, bits);
    // Every number 2..6 flips, the highest one included, though only five entries are live.
    for (int r = 2; r <= 6; ++r) {
        EXPECT_TRUE(bits.GetBit(r)) << r;
    }
    // Bit 1 was set before the inversion and is now clear. Bit 0 was clear and stays so: no entry
    // has number 0, so the inversion starts at 1.
    EXPECT_FALSE(bits.GetBit(1));
    EXPECT_FALSE(bits.GetBit(0));

    // A stored item outside the list sets no bit.
    EdListSelType sel;
    sel.items = {{6, 0, 0}, {9000, 0, 0}, {-3, 0, 0}};
    TFBitMap chosen = EdListNewBitMap(ships);
    EdListSelHandleToBitString(ships, 0, sel, chosen);
    EXPECT_EQ(chosen.CountBits(), 1);
    EXPECT_TRUE(chosen.GetBit(6));
}

TEST_F(Criteria, TheExcludeFormIsKeptOnlyWhileMoreThanHalfAreChosen) {
    SeedShips(6);
    Open();
    EdListType* ships = gpShipList();
    EdListSelType old;
    old.exclude = true;
    TFBitMap bits = EdListNewBitMap(ships);
    for (int r : {1, 2, 3, 4}) {
        bits.SetBit(r);
    }
    // Four of six is more than half, so the exclude form of the old selection stays and the items
    // are the two left out, 5 and 6. Clearing bit 4 leaves three, exactly half, and the items
    // become the chosen ones: 1, 2 and 3.
    EdListSelType sel = BitStringToEdListSel(ships, old, bits);
    EXPECT_TRUE(sel.exclude);
    EXPECT_EQ(sel.items.size(), 2u);
    bits.ClearBit(4);
    sel = BitStringToEdListSel(ships, old, bits);
    EXPECT_FALSE(sel.exclude);
    EXPECT_EQ(sel.items.size(), 3u);
}

TEST_F(Criteria, MoreThanTheStoredFormHoldsIsSavedExcludedOrRefusedNeverCut) {
    SeedShips(9000);
    Open();
    EdListType* ships = gpShipList();
    std::vector<int16_t> all;
    for (int16_t r = 1; r <= 8500; ++r) {
        all.push_back(r);
    }
    // 8,500 chosen items do not fit the stored form, but the 500 left out of 9,000 do. The reader
    // therefore gets an exclude selection that means the same entries.
    const auto excluded = EdListCritWrite(ships, Several(all, ships), kByteOrderBig);
    ASSERT_TRUE(excluded);
    const auto back = EdListCritRead(ships, excluded->data(), excluded->size(), kByteOrderBig);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->selection->exclude);
    EXPECT_EQ(back->selection->items.size(), 500u);

    // Chosen 8,200 and left out 800 of 9,000 fits; a selection that fits neither way is refused.
    EdListCritType crit = Several(all, ships);
    crit.selection->items.resize(8200);
    EXPECT_TRUE(EdListCritWrite(ships, crit, kByteOrderBig));
    EdListCritType tooMany;
    tooMany.crit = kEdListCritSeveral;
    tooMany.selection = std::make_shared<EdListSelType>();
    // Built from plain numbers with a zero delete count rather than through Several, since the
    // list it is meant for does not exist yet.
    for (int16_t r = 1; r <= 8200; ++r) {
        tooMany.selection->items.push_back({r, 0, 0});
    }
    // The old lists go before the store is switched, and the pointer held in ships must not be
    // used from here on; the code below asks gpShipList() again.
    FreeEdlistsForDocument(EdListDocumentTable());
    EdListMemoryStore big;
    EdListSetCurrentStore(&big);
    for (int i = 1; i <= 17000; ++i) {
        big.put(ShipEdList(), i, Named<Ship>(QStringLiteral("S%1").arg(i)));
    }
    ASSERT_NE(MakeEdListsForDocument(&big), nullptr);
    QString why;
    // With 17,000 entries, 8,200 are chosen and 8,800 left out, so turning the selection round
    // does not help. The write fails and gives a reason.
    EXPECT_FALSE(EdListCritWrite(gpShipList(), tooMany, kByteOrderBig, &why));
    EXPECT_FALSE(why.isEmpty());
    FreeEdlistsForDocument(EdListDocumentTable());
    // The store big is local to this test, so the current store must point back to the fixture's
    // before big is destroyed.
    EdListSetCurrentStore(&store);
}

TEST_F(Criteria, CombiningCriteria) {
    SeedShips(4);
    Open();
    EdListType* ships = gpShipList();
    const int16_t fixed = EdListCritFixedCount(ships, 0);
    EdListCritType blank;
    blank.blankOnly = 1;
    EdListCritType nonBlank;
    nonBlank.nonBlank = 1;
    EdListCritType result;
    // No entry can be both blank and non-blank, so the combination answers false instead of
    // handing back a criterion that matches nothing.
    EXPECT_FALSE(EdListCritAnd(ships, 0, result, blank, nonBlank));

    EdListCritType all;
    EdListCritType one;
    one.crit = int16_t(fixed + 1); // entry 2
    ASSERT_TRUE(EdListCritAnd(ships, 0, result, all, one));
    EXPECT_EQ(result.crit, one.crit);

    // The overlap is records 2 and 3, hence two items. In the disjoint case below nothing is left
    // and the answer is false.
    ASSERT_TRUE(EdListCritAnd(ships, 0, result, Several({1, 2, 3}, ships), Several({2, 3, 4}, ships)));
    EXPECT_EQ(result.crit, kEdListCritSeveral);
    EXPECT_EQ(result.selection->items.size(), 2u);
    EXPECT_FALSE(EdListCritAnd(ships, 0, result, Several({1}, ships), Several({4}, ships)));

    // Order does not matter to equality, while a missing item does. The last check compares record
    // 1 with a criterion that names entry 2.
    EXPECT_TRUE(EdListCritEqual(ships, Several({1, 2}, ships), Several({2, 1}, ships)));
    EXPECT_FALSE(EdListCritEqual(ships, Several({1, 2}, ships), Several({1}, ships)));
    EXPECT_FALSE(EdListCritEqual(ships, Several({1}, ships), one));
}

TEST_F(Criteria, ACriteriaListOfEmptyViewsDropsItsTrailingSeparator) {
    Open();
    EdListResCritType empty;
    ASSERT_TRUE(empty.loadCritResource(3011, kEdListCritLoadDefault));
    EXPECT_EQ(empty.numberOfCrits(), 2);

    // The lists were opened over an empty store, so they are freed and opened again to pick up the
    // new entries.
    FreeEdlistsForDocument(EdListDocumentTable());
    SeedShips(2);
    Open();
    EdListResCritType crits;
    ASSERT_TRUE(crits.loadDefaultCritResource(kShipListID, 0));
    EXPECT_EQ(crits.numberOfCrits(), 3);
    // Three fixed choices (all, multiple, separator) come before the two entries. Index 3 is
    // therefore the first entry and index 4 is record 2; with no entries the separator went and
    // only two choices were left.
    EXPECT_EQ(crits.howMany(true, false), 5);
    EXPECT_EQ(crits.indexString(0, 1, false), "All ship methods");
    EXPECT_EQ(crits.indexString(3, 1, false), "Ship 00001");
    const int32_t item = crits.indexToItem(4, false);
    EXPECT_EQ(crits.itemToRecNum(item), 2);
    EXPECT_EQ(crits.itemToIndex(item, false), 4);
    const EdListCritResult& result = crits;
    EXPECT_EQ(result.critRowText(4, 1, false), "Ship 00002");

    const uint8_t noMarker[] = {0, 7, 0, 0};
    EXPECT_FALSE(crits.critUnpackResource(noMarker, sizeof noMarker, kEdListCritLoadDefault));
}

TEST_F(Criteria, TypedTextFindsAnEntryOrTheNamedChoiceItBeginsAndStepsSkipTheSeparator) {
    SeedShips(2);
    Open();
    EdListResCritType crits;
    ASSERT_TRUE(crits.loadDefaultCritResource(kShipListID, 0));
    const int32_t second = crits.recNumToItem(2);
    struct Case {
        const char* text;
        int32_t item;
    };
    // Matching ignores case: "ship 00002" finds the entry and "all" finds "All ship methods".
    // Empty text answers -1 and does not count as the beginning of every choice.
    for (const Case& c :
         {Case{"ship 00002", second}, Case{"all", 0}, Case{"Multiple", 1}, Case{"", -1}, Case{"Truck", -1}}) {
        EXPECT_EQ(crits.stringToItem(QString::fromUtf8(c.text), kSearchExact), c.item) << c.text;
    }
    // The shortest choice the text begins wins.
    EdListResCritType named;
    // The longer name is added first, so an answer of 1 shows that length decides and not the
    // order of adding.
    named.addCritName(QStringLiteral("All accounts"), 10);
    named.addCritName(QStringLiteral("All"), 11);
    EXPECT_EQ(named.findCritResString(QStringLiteral("al"), 0), 1);

    // Stepping from a choice equal to the text: over the separator onto the first entry; back below the
    // first choice ends with 0; a text that is no choice has no start.
    EXPECT_EQ(crits.findCritResString(QStringLiteral("All ship methods"), 1), 1);
    EXPECT_EQ(crits.findCritResString(QStringLiteral("Multiple ship methods..."), 1), crits.recNumToItem(1));
    EXPECT_EQ(crits.findCritResString(QStringLiteral("All ship methods"), -1), 0);
    EXPECT_EQ(crits.findCritResString(QStringLiteral("Ship"), 1), -1);
}

// ---- Pop-up rows and filtered lists ---------------------------------------------------------------------

TEST_F(Criteria, RowCellsStayInsideTheirBufferAndEndOnEvenOffsets) {
    PopUpList popup;
    popup.columns = {PopUpColumn{.maxSize = 5, .title = QString()},
                     PopUpColumn{.maxSize = 40, .title = QString()}};
    std::vector<uint8_t> cells(32, 0);
    // The answer is the number of cells written. The first column holds at most 5 characters, so
    // "Truckline" is cut to "Truck".
    EXPECT_EQ(BuildPopUpStrings(&popup, cells, {QStringLiteral("Truckline"), QStringLiteral("abc")}), 2);
    EXPECT_EQ(PopupCellText(&popup, cells, 0), "Truck");
    EXPECT_EQ(PopupCellText(&popup, cells, 1), "abc");
    // "Truck" + NUL after the tag ends at 8: the next cell starts on an even offset.
    uint16_t tag = 0;
    std::memcpy(&tag, cells.data() + 8, 2);
    EXPECT_EQ(tag, kPopupCellText);

    // The first cell takes 2 bytes of tag, 4 of "Ship" and a NUL, 7 in all, and is padded to 8.
    // The 2 bytes left cannot hold the second cell, so one cell is reported.
    std::vector<uint8_t> small(10, 0);
    EXPECT_EQ(BuildPopUpStrings(&popup, small, {QStringLiteral("Ship"), QStringLiteral("too long for it")}),
              1);
    // A damaged cell stops the walk instead of running past the buffer.
    std::vector<uint8_t> bad(16, 0);
    bad[0] = 9;
    // Placing a cell in column 1 means stepping over the cell in column 0, whose spoiled tag gives
    // no length to step by.
    EXPECT_FALSE(AppendPopUpObject(&popup, bad, 1, kPopupCellObject, 7));

    PopUpLayout layout = LoadPopUpResource(32000);
    ASSERT_EQ(layout.columns.size(), 2u);
    EXPECT_EQ(layout.title, "Customers");
    EXPECT_EQ(layout.columns[0].minWidth, PopupAverageCharWidth() * 10 + 4 + 1);
    EXPECT_EQ(layout.rowBytes, 41 + 4 + 6);
}

TEST_F(Criteria, TheHideInactiveSettingIsPerPopUpAndFalseWhenMissing) {
    Open();
    auto c = store.newConnection();
    PopUpList popup;
    popup.popupId = 15180;
    // Starts as true so that the read has to overwrite it: a missing setting must give false, not
    // leave the old value. The second pop-up below is checked the same way, with the true left by
    // the read before it.
    popup.hideInactive = true;
    ReadHideInactiveOption(c.get(), &popup);
    EXPECT_FALSE(popup.hideInactive);
    ASSERT_TRUE(SaveHideInactiveOption(c.get(), 15180, true));
    EXPECT_FALSE(SaveHideInactiveOption(nullptr, 15180, true));
    ReadHideInactiveOption(c.get(), &popup);
    EXPECT_TRUE(popup.hideInactive);
    popup.popupId = 15240;
    ReadHideInactiveOption(c.get(), &popup);
    EXPECT_FALSE(popup.hideInactive);
    EXPECT_EQ(PopPrint(&popup, -1), PopPrintResult::NotAvailable);
}

namespace {

struct Trace {
    std::vector<std::tuple<int16_t, int16_t, int32_t, int32_t>> events; // message, record, old, new
};

// Items: record number, then the first letter of the name; ordered by that letter, then record number.
intptr_t LetterFilter(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b) {
    // For the membership question, a is the record number and b points to a record pointer. When
    // that pointer is null, the entry is looked up in the list by its number.
    if (message == kElfFilterMember) {
        const auto** record = reinterpret_cast<const EdListItemHdrType**>(b);
        const Ship* ship = *record ? static_cast<const Ship*>(*record)
                                   : static_cast<const Ship*>(elf->pEdList->GetElement(int16_t(a)));
        return !ship->name.startsWith(QLatin1Char('X'));
    }
    // For any other message, a is the item buffer and b is the record itself, one level of
    // indirection less than above. Only byte 2 is written here, and name[0] needs a name that is
    // not empty.
    auto* item = reinterpret_cast<uint8_t*>(a);
    item[2] =
        uint8_t(static_cast<const Ship*>(reinterpret_cast<const EdListItemHdrType*>(b))->name[0].toLatin1());
    return 0;
}

// Breaking ties by record number gives every entry a definite place. The numbers are copied out
// because the bytes need not be aligned, and two int16_t values subtracted as int cannot overflow.
int LetterCompare(const uint8_t* a, const uint8_t* b) {
    if (a[2] != b[2]) {
        return a[2] < b[2] ? -1 : 1;
    }
    int16_t ra = 0;
    int16_t rb = 0;
    std::memcpy(&ra, a, 2);
    std::memcpy(&rb, b, 2);
    return ra - rb;
}

// A client whose trace is made before its filtered list, which tells it of the initial members at once.
struct TracedClient {
    // Items are 4 bytes: a two-byte number, the letter and one spare. The callback captures
    // nothing and reaches its trace through the ref con, which holds the address of this object's
    // member, so a client must not be copied or moved.
    explicit TracedClient(EdListType* list)
        : elf(
              list, 0, LetterFilter, 0, LetterCompare, 4,
              [](ElfList* self, int16_t message, const ElfChange& c) {
                  static_cast<Trace*>(self->GetRefCon())
                      ->events.emplace_back(message, c.recNum, c.oldPosition, c.newPosition);
              },
              &trace) {}
    Trace trace;
    ElfList elf;
};

} // namespace

TEST_F(Criteria, FilteredListsAreSharedAndFollowEveryChange) {
    store.put(ShipEdList(), 1, Named<Ship>("Air"));
    store.put(ShipEdList(), 2, Named<Ship>("Courier"));
    store.put(ShipEdList(), 3, Named<Ship>("Xpress"));
    Open();
    EdListType* ships = gpShipList();
    auto first = std::make_unique<TracedClient>(ships);
    EXPECT_EQ(ElfListGetCount(&first->elf), 2);
    EXPECT_EQ(first->trace.events.size(), 2u);
    TracedClient second(ships);
    // The same list, filter and compare lead to one shared filtered list. The second client
    // therefore joins members already in place and is told of none.
    EXPECT_EQ(second.elf.GetElfList(), first->elf.GetElfList());
    EXPECT_TRUE(second.trace.events.empty());
    EXPECT_EQ(ships->elfLists.size(), 1u);

    // A rename that moves an entry later ends one place lower than the search found.
    auto c = store.newConnection();
    c->beginTransaction();
    ASSERT_GT(EdListWriteElement(c.get(), ships, 0, 1, Named<Ship>("Drone")), 0);
    ASSERT_TRUE(c->endTransaction(true));
    ASSERT_EQ(second.trace.events.size(), 1u);
    // "Drone" sorts after "Courier". A search with the old "Air" item still at 0 would give place
    // 2; once that item is taken out, the entry ends at 1.
    EXPECT_EQ(second.trace.events[0],
              std::make_tuple(int16_t(kElfChanged), int16_t(1), int32_t(0), int32_t(1)));
    EXPECT_EQ(ElfListGetRecNum(&second.elf, 0), 2);
    EXPECT_EQ(ElfListGetRecNum(&second.elf, 1), 1);
    EXPECT_EQ(ElfListGetRecNum(&second.elf, 2), 0);

    // Failing the filter removes it; a new member is added.
    c->beginTransaction();
    ASSERT_GT(EdListWriteElement(c.get(), ships, 0, 2, Named<Ship>("Xylo")), 0);
    // Record number 0 asks for a new entry, which gets number 4 as the event below shows.
    ASSERT_GT(EdListWriteElement(c.get(), ships, 0, 0, Named<Ship>("Boat")), 0);
    ASSERT_TRUE(c->endTransaction(true));
    // (The save reports its inserts before its changes.)
    ASSERT_EQ(second.trace.events.size(), 3u);
    EXPECT_EQ(second.trace.events[1],
              std::make_tuple(int16_t(kElfAdded), int16_t(4), int32_t(-1), int32_t(0)));
    // Adding "Boat" at 0 pushes "Courier" from 0 to 1, so its removal reports 1 as the old place.
    // Reporting the removal first would have given 0.
    EXPECT_EQ(second.trace.events[2],
              std::make_tuple(int16_t(kElfRemoved), int16_t(2), int32_t(1), int32_t(-1)));
    EXPECT_EQ(ElfListGetCount(&second.elf), 2);

    // The last client to go unregisters it.
    first.reset();
    // The second client still uses the shared list, so it stays registered after the first one is
    // gone.
    EXPECT_EQ(ships->elfLists.size(), 1u);
}

// Made in one pass, a filtered list orders its members as adding them one by one does: by the compare,
// each before the equal ones added earlier, whatever order the list's index gives them in.
TEST_F(Criteria, AFilteredListIsMadeInTheCompareOrderWithEqualOnesLatestFirst) {
    int16_t rec = 0;
    for (const char* name : {"Cab", "Ark", "Cod", "Bay", "Cup"})
        store.put(ShipEdList(), ++rec, Named<Ship>(name));
    Open();
    struct Case {
        ElfCompareProc compare;
        std::vector<int16_t> order;
    };
    // Both compares look at the letter alone, so "Cab", "Cod" and "Cup" (1, 3 and 5) are equal.
    // They come out as 5, 3, 1 in both directions, while "Ark" and "Bay" change sides.
    const ElfCompareProc up = [](const uint8_t* a, const uint8_t* b) { return int(a[2]) - int(b[2]); };
    const ElfCompareProc down = [](const uint8_t* a, const uint8_t* b) { return int(b[2]) - int(a[2]); };
    for (const Case& c : {Case{up, {2, 4, 5, 3, 1}}, Case{down, {5, 3, 1, 4, 2}}}) {
        ElfList elf(gpShipList(), 0, LetterFilter, 0, c.compare, 4, nullptr, nullptr);
        std::vector<int16_t> order;
        for (int32_t i = 0; i < ElfListGetCount(&elf); ++i)
            order.push_back(ElfListGetRecNum(&elf, i));
        EXPECT_EQ(order, c.order);
    }
}

namespace {

// A runner that does in the window what the test says, then closes it with the given object.
struct ScriptedSelectWindow {
    std::function<void(EdListSelect&)> ticks;
    int32_t closeWith = kEdListSelectOK;
    int runs = 0;
    EdListSelect seen;
    EdListSelectRunner previous;
    ScriptedSelectWindow() {
        // The runner captures this object, so the object must stay where it was built and outlive
        // every use of the runner; the destructor puts the earlier runner back. The copy in seen
        // is taken after the ticks, so it holds the state at closing.
        previous = EdListSetSelectRunner([this](EdListSelect& data, TFWindowRef) {
            ++runs;
            if (ticks) {
                ticks(data);
            }
            seen = data;
            return closeWith;
        });
    }
    ~ScriptedSelectWindow() { EdListSetSelectRunner(std::move(previous)); }
};

std::vector<int16_t> Chosen(const EdListSelType& sel) {
    std::vector<int16_t> out;
    for (const EdListSelItemType& item : sel.items) {
        out.push_back(item.item);
    }
    return out;
}

} // namespace

TEST_F(Criteria, TheSeveralEntriesChooserAnswersTheTickedEntriesAndWhetherTheyChanged) {
    SeedShips(5);
    Open();
    EdListType* ships = gpShipList();
    EdListResCritType crits;
    ASSERT_TRUE(crits.loadDefaultCritResource(kShipListID, 0));
    const EdListSelType start = *Several({2, 3}, ships).selection;
    ScriptedSelectWindow window;

    // Other kinds never open the window.
    bool changed = true;
    EXPECT_EQ(crits.critResChosen(kEdListCritAll, nullptr, start, &changed, true), start);
    EXPECT_FALSE(changed);
    EXPECT_EQ(window.runs, 0);

    // The rows are the entries alone; the highest record number can be ticked; a drag gives the rows it
    // passes the state its first row took.
    window.ticks = [](EdListSelect& data) {
        // Rows count from 0 and records from 1, so the starting selection {2, 3} is rows 1 and 2.
        // Ticking row 4, clearing rows 1 and 2 and ticking row 0 leaves records 1 and 5.
        ASSERT_EQ(data.rows, (std::vector<int16_t>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(EdListSelectRowChosen(data, 1));
        EXPECT_FALSE(EdListSelectRowChosen(data, 3));
        EXPECT_TRUE(EdListSelectClickRow(data, 4, true));
        EXPECT_TRUE(EdListSelectClickRow(data, 1, true));  // a new drag from a ticked row clears...
        EXPECT_TRUE(EdListSelectClickRow(data, 2, false)); // ...and leaves the next one clear too
        // The drag is still clearing and row 2 is already clear, so nothing changes and the answer
        // is false. Row 7 does not exist and answers false as well.
        EXPECT_FALSE(EdListSelectClickRow(data, 2, false));
        EXPECT_TRUE(EdListSelectClickRow(data, 0, true));
        EXPECT_FALSE(EdListSelectClickRow(data, 7, true));
    };
    EXPECT_EQ(Chosen(crits.critResChosen(kEdListCritSeveral, nullptr, start, &changed, true)),
              (std::vector<int16_t>{1, 5}));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(window.seen.title.startsWith(QLatin1String("Select")));
    EXPECT_TRUE(window.seen.prompt.startsWith(QLatin1String("Click the")));

    // OK without a change, and a cancel, answer the selection as it was.
    for (const int32_t close : {kEdListSelectOK, int32_t{52}}) {
        SCOPED_TRACE(close);
        window.ticks = [](EdListSelect& data) {
            // Two separate clicks tick record 1 and clear it again, so the bits end as they began.
            // Both runs do the same, and only the closing value tells unchanged from cancelled.
            EdListSelectClickRow(data, 0, true);
            EdListSelectClickRow(data, 0, true);
        };
        window.closeWith = close;
        int16_t outcome = -1;
        EXPECT_EQ(Chosen(EdListSelectMulti(crits, nullptr, start, QString(), QString(), &outcome, true)),
                  (std::vector<int16_t>{2, 3}));
        EXPECT_EQ(outcome, close == kEdListSelectOK ? kEdListSelectUnchanged : kEdListSelectCancelled);
    }
}

TEST_F(Criteria, TheChooserHidesInactiveEntriesWhenFilteredAndCutsItsTexts) {
    ShipEdList prototype;
    for (int i = 1; i <= 3; ++i) {
        Ship ship = Named<Ship>(QStringLiteral("Ship %1").arg(i));
        ship.SetIsHidden(i == 2);
        store.put(prototype, i, ship);
    }
    Open();
    EdListResCritType crits;
    ASSERT_TRUE(crits.loadDefaultCritResource(kShipListID, 0));
    const EdListSelType none;
    const QString longTitle(60, QLatin1Char('t'));
    const QString longPrompt = QString(300, QLatin1Char('p'));
    EXPECT_EQ(EdListSelectMake(crits, none, longTitle, longPrompt, true).rows, (std::vector<int16_t>{1, 3}));
    const EdListSelect all = EdListSelectMake(crits, none, longTitle, longPrompt, false);
    EXPECT_EQ(all.rows, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(all.title.size(), kEdListSelectTitleChars);
    EXPECT_EQ(all.prompt.size(), kEdListSelectPromptChars);
    // Bits go by record number, 0 to 3, and not by row. Hiding entry 2 shortens the rows without
    // shifting the bits of the others.
    EXPECT_EQ(all.bits.size(), 4);

    // Without a window nothing opens and nothing changes.
    const EdListSelectRunner previous = EdListSetSelectRunner(nullptr);
    bool changed = true;
    EXPECT_EQ(crits.critResChosen(kEdListCritSeveral, nullptr, none, &changed, true), none);
    EXPECT_FALSE(changed);
    EdListSetSelectRunner(previous);
}
