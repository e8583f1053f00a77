// The filter editors' logic without widgets: which editor a kind gets, the list editor's type-ahead, the
// comparison signs, the text buffers and the coding of a set of choices.

#include "reports/engine/ReportFilterLogic.h"
#include "reports/engine/PopUpFilterInfo.h"
#include "reports/engine/ReportFilterFields.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace reports;

namespace {

// Calls the filter logic as plain functions, with criteria held in local variables, so each test
// stands alone and no order among them matters. The wider tests walk a table of inputs and
// expected results; the tests of field references write a value through the reference, then check
// both the stored field and the value read back. Entries builds the list for the type-ahead test
// and keeps the order given, which counts because an expected match is named by its position.
std::vector<TypeAheadEntry> Entries(std::initializer_list<std::pair<const char*, const char*>> paths) {
    std::vector<TypeAheadEntry> out;
    for (auto [path, plain] : paths) {
        out.push_back({QString::fromUtf8(path), QString::fromUtf8(plain)});
    }
    return out;
}

} // namespace

TEST(ReportFilterLogic, EachKindGetsItsEditor) {
    // The table pins both sides of an edge: -980 still gets a text editor while -979 gets none.
    // Kinds without an editor, such as 0 and 14, answer None.
    struct Case {
        int32_t kind;
        FilterEditorKind editor;
    } cases[] = {
        {1, FilterEditorKind::Date},    {53, FilterEditorKind::Date},    {20166, FilterEditorKind::Date},
        {4, FilterEditorKind::List},    {25, FilterEditorKind::List},    {20156, FilterEditorKind::List},
        {5, FilterEditorKind::Compare}, {24, FilterEditorKind::Compare}, {20100, FilterEditorKind::Compare},
        {3, FilterEditorKind::PopUp},   {51, FilterEditorKind::PopUp},   {20175, FilterEditorKind::PopUp},
        {6, FilterEditorKind::FromTo},  {56, FilterEditorKind::FromTo},  {7, FilterEditorKind::Text},
        {-999, FilterEditorKind::Text}, {-980, FilterEditorKind::Text},  {20047, FilterEditorKind::Text},
        {-979, FilterEditorKind::None}, {14, FilterEditorKind::None},    {0, FilterEditorKind::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterEditorOf(c.kind), c.editor) << c.kind;
    }
    EXPECT_EQ(FilterNameOf(4), QStringLiteral("Account"));
    EXPECT_EQ(FilterNameOf(20047), QStringLiteral("Company Name"));
    EXPECT_FALSE(FilterHelpOf(5).isEmpty());
}

TEST(ReportFilterLogic, TypeAheadCompletesFullPaths) {
    // "Customer A" also begins "Customer A:Kitchen", so typing "cus" leaves two candidates. The
    // last entry is the one whose plain name differs from its path, which the secondWalk rows
    // depend on.
    const auto entries = Entries({{"Cupboards", "Cupboards"},
                                  {"Customer A", "Customer A"},
                                  {"Customer A:Kitchen", "Customer A:Kitchen"},
                                  {"6100 \u2014 Rent", "Rent"}});
    struct Case {
        const char* before;
        const char* proposed;
        // A deletion must not complete: "Cupboard" would match "Cupboards" and put back the letter
        // just removed.
        bool deleted;
        // "re" begins no path but does begin the plain name "Rent". With the second walk the full
        // path is filled in; without it the edit is refused and "r" comes back.
        bool secondWalk;
        const char* text;
        int selStart, selLength;
        bool beep;
        // Index into entries, or -1 when nothing was completed, which covers a refused edit, a
        // deletion and empty text.
        int matched;
    } cases[] = {
        // Two begin "cu": the first, with the rest selected for further typing.
        {"c", "cu", false, false, "Cupboards", 2, 7, false, 0},
        // "cus" begins two as well (the job of Customer A): the first of them.
        {"cu", "cus", false, false, "Customer A", 3, 7, false, 1},
        // One left: the whole path with the caret at its end.
        {"Customer A", "Customer A:K", false, false, "Customer A:Kitchen", 18, 0, false, 2},
        // ":" takes the completion shown and goes on below it.
        {"Customer A", "cus:", false, false, "Customer A:Kitchen", 18, 0, false, 2},
        // Nothing begins the text: a beep, and the text before the edit.
        {"Cupboards", "Cupboardsx", false, false, "Cupboards", 9, 0, true, -1},
        // Deleting never completes.
        {"Cupboards", "Cupboard", true, false, "Cupboard", 8, 0, false, -1},
        {"", "", false, false, "", 0, 0, false, -1},
        // With account numbers the plain names are walked when the numbered paths give too few.
        {"r", "re", false, true, "6100 \u2014 Rent", 11, 0, false, 3},
        {"r", "re", false, false, "r", 1, 0, true, -1},
    };
    for (const Case& c : cases) {
        const TypeAheadResult r = ListTypeAhead(entries, QString::fromUtf8(c.before),
                                                QString::fromUtf8(c.proposed), c.deleted, c.secondWalk);
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.selectionStart, c.selStart);
        EXPECT_EQ(r.selectionLength, c.selLength);
        EXPECT_EQ(r.beep, c.beep);
        EXPECT_EQ(r.matched, c.matched);
    }
}

TEST(ReportFilterLogic, ComparisonSignsFollowTheKind) {
    struct Case {
        int32_t kind;
        CompareNumberType type;
        // The index is the position in the list, the value its critSign. The codes differ by kind:
        // 0 is "=" for kind 5 but "Any" for kind 32, so a code means nothing without its kind.
        std::array<int32_t, 4> codes; // "Any", "=", "<", ">"
    } cases[] = {
        {5, CompareNumberType::Amount, {3, 0, 1, 2}},   {20159, CompareNumberType::Amount, {3, 0, 1, 2}},
        {24, CompareNumberType::Integer, {3, 0, 1, 2}}, {20102, CompareNumberType::Integer, {3, 0, 1, 2}},
        {32, CompareNumberType::Amount, {0, 2, 1, 3}},  {55, CompareNumberType::Amount, {0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        const CompareSetup s = CompareSetupOf(c.kind);
        // Must stop the test on failure, since the code below indexes signs 0 to 3.
        ASSERT_EQ(s.signs.size(), 4u) << c.kind;
        EXPECT_EQ(s.numberType, c.type) << c.kind;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s.signs[i].critSign, c.codes[i]) << c.kind;
            EXPECT_EQ(s.signs[i].isAnyCrit, i == 0);
        }
        EXPECT_EQ(s.signs[3].signString, QStringLiteral(">"));
    }
    // An unknown kind gives an empty list of signs, not a default set.
    EXPECT_TRUE(CompareSetupOf(999).signs.empty());
}

TEST(ReportFilterLogic, TextBuffersAreCutAtCharacterBoundaries) {
    ListReportCrits crits = ListReportCritsNew();
    // The reference writes straight into crits, so crits has to outlive it.
    const TextRef ref = TextRef::OfBuffer(crits.nameCompanyName);
    EXPECT_EQ(TextLimitOf(20047), 41);
    EXPECT_EQ(TextLimitOf(20009), 7);
    EXPECT_EQ(TextLimitOf(20164), 99);
    // Kind 7 gets a text editor as well, yet has no limit, so callers must handle the empty
    // optional.
    EXPECT_FALSE(TextLimitOf(7).has_value());
    // 41 characters of 62 bytes: the 21st two-byte character would straddle the 41 bytes, so it goes.
    const QString name = QString(21, QChar(0x00E9)) + QString(20, QLatin1Char('a'));
    // Twenty two-byte characters fill 40 bytes. The cut ends there: the one byte left is not
    // filled with an "a" from further on.
    ref.set(name);
    EXPECT_EQ(::strnlen(crits.nameCompanyName, sizeof crits.nameCompanyName), 40u);
    EXPECT_EQ(ref.get(), QString(20, QChar(0x00E9)));
    ref.set(QString(45, QLatin1Char('b')));
    EXPECT_EQ(ref.get(), QString(41, QLatin1Char('b')));
    // The terminator comes after the 41 bytes of text, so the array needs at least 42.
    EXPECT_EQ(crits.nameCompanyName[41], '\0');
    // A three-byte character that would straddle the end is left out whole.
    char small[5] = {};
    // The first two characters take 1 + 3 = 4 bytes, leaving the fifth for the terminator; the
    // second three-byte one would need 7.
    CopyTextToBuffer(QStringLiteral("a\u20AC\u20AC"), small, 5);
    EXPECT_STREQ(small, "a\xE2\x82\xAC");
    // A null string empties the buffer, so no earlier text stays behind.
    CopyTextToBuffer(QString(), small, 5);
    EXPECT_STREQ(small, "");
}

TEST(ReportFilterLogic, ASetOfChoicesIsOneBitPerValue) {
    // Value v is bit v - 1: 2 gives 0x02 and 5 gives 0x10, together 0x12.
    EXPECT_EQ(PopUpValuesToSet({2, 5}), 0x12u);
    EXPECT_EQ(PopUpSetToValues(0x12), (std::vector<int32_t>{2, 5}));
    // Value 0 has no bit of its own. An empty set reads back as 0, and a 0 anywhere among the
    // values clears the whole set.
    EXPECT_EQ(PopUpSetToValues(0), (std::vector<int32_t>{0}));
    EXPECT_EQ(PopUpValuesToSet({3, 0, 4}), 0u);
    // Values outside 1 to 32 are dropped; 1 and 32 take the lowest and the highest bit.
    EXPECT_EQ(PopUpValuesToSet({-1, 1, 32, 33}), 0x80000001u);
    EXPECT_EQ(PopUpSetToValues(0x80000001u), (std::vector<int32_t>{1, 32}));
}

TEST(ReportFilterLogic, DatePeriodsComeFromTheYearKindsList) {
    // The numbers do not run in step with the argument: 2 gives 12303 and 3 gives 12302, so adding
    // an offset would be wrong.
    EXPECT_EQ(CalendarStringListFor(1), 12300);
    EXPECT_EQ(CalendarStringListFor(0), 12301);
    EXPECT_EQ(CalendarStringListFor(2), 12303);
    EXPECT_EQ(CalendarStringListFor(3), 12302);
    const std::vector<CalendarElement> fiscal = CalendarPeriodsFor(1);
    // Guards the reads of positions 4 and 13 below.
    ASSERT_GT(fiscal.size(), 13u);
    EXPECT_EQ(fiscal.front().key, 0);
    EXPECT_EQ(fiscal[4].name, QStringLiteral("This Fiscal Quarter"));
    EXPECT_EQ(fiscal[13].key, kDatePeriodCustom);
}

TEST(ReportFilterLogic, ListReportDatesReadAndWriteWhole) {
    ListReportCrits crits = ListReportCritsNew();
    const DateCritRef ref = DateCritRef::OfListReport(crits.nameHireDate);
    DateCritType d;
    d.code = 13;
    d.kind = 1;
    d.from = DateType(2, 3, 120);
    d.to = DateType(4, 5, 121);
    ref.set(d);
    // The stored fields are checked besides the round trip, because a mix-up made alike in set and
    // get would cancel out there.
    EXPECT_EQ(crits.nameHireDate.macro, 13);
    EXPECT_EQ(crits.nameHireDate.calendarType, 1);
    EXPECT_EQ(ref.get().from.Get(), d.from.Get());
    EXPECT_EQ(ref.get().to.Get(), d.to.Get());
}

TEST(ReportFilterLogic, PopUpChoicesAndTheirCriterion) {
    std::optional<PopUpInfo> cleared = PopUpInfoOf(20);
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->eightBit);
    EXPECT_EQ(cleared->defaultValue, 0);
    std::optional<PopUpInfo> types = PopUpInfoOf(3);
    ASSERT_TRUE(types);
    EXPECT_EQ(types->popUpType, 1);
    EXPECT_FALSE(PopUpInfoOf(999).has_value());
    // Kind 20 was found above, so the empty result here comes from the path: an absent list gives
    // no value.
    EXPECT_FALSE(PopUpInfoOf(20, QStringLiteral("/nonexistent/PopUpFilters.plist")).has_value());

    // 8-bit, 16-bit and set codings.
    uint8_t code8 = 0;
    // Starts at 7 so that the 0 expected later must come from the write.
    int16_t code16 = 7;
    uint32_t set = 0;
    // The one pointer that is not null selects the coding, and the variable behind it must outlive
    // the field.
    const FilterField eight = ChoiceRef{&code8, nullptr, nullptr};
    WritePopUpCrit(*cleared, eight, {}, {2});
    EXPECT_EQ(code8, 2);
    EXPECT_EQ(ReadPopUpCrit(*cleared, eight, {}), (std::vector<int32_t>{2}));
    const FilterField code = ChoiceRef{nullptr, &code16, nullptr};
    const FilterField bits = ChoiceRef{nullptr, nullptr, &set};
    // Several choices go into the set as bits, and the 16-bit code is written as 0.
    WritePopUpCrit(*types, code, bits, {2, 5});
    EXPECT_EQ(set, 0x12u);
    EXPECT_EQ(code16, 0);
    EXPECT_EQ(ReadPopUpCrit(*types, code, bits), (std::vector<int32_t>{2, 5}));
    // A 0 among the choices wins over the 5, so the field reads back as 0 alone.
    WritePopUpCrit(*types, code, bits, {0, 5});
    EXPECT_EQ(ReadPopUpCrit(*types, code, bits), (std::vector<int32_t>{0}));

    // Only the choices the user may use stay, with "All", the several-choices entry and separators.
    const PopUpInfo fewer = FilterPopUpInfo(*types, [](int32_t v) { return v == 2; });
    // The test refuses all values but 2, yet the three leading entries stay, which puts 2 at
    // position 3.
    ASSERT_EQ(fewer.items.size(), 4u);
    EXPECT_EQ(fewer.items[3].value, 2);
}

TEST(ReportFilterLogic, SheetRowsAndPopUpPositions) {
    // Entries: All, Several, separator, then four choices: 7 entries, choices from position 3.
    struct Case {
        // A choice's row is its position less 3, so 4 and 6 give rows 1 and 3. Position 0 selects
        // all four rows; positions 1 and 2 have no row.
        std::vector<int> positions, rows;
    } forward[] = {{{0, 3, 4}, {0, 1, 2, 3}}, {{1, 4, 6}, {1, 3}}, {{}, {}}, {{2}, {}}};
    for (const Case& c : forward) {
        EXPECT_EQ(PopUpToSheetRows(c.positions, 7, 3), c.rows);
    }
    struct Back {
        // The way back adds the leading entry that fits: 0 when all rows are chosen, 1 for
        // several, none for a single row. Rows may come unsorted, but positions come out
        // ascending: {3, 1} gives {1, 4, 6}.
        std::vector<int> rows, positions;
    } backward[] = {{{0, 1, 2, 3}, {0, 3, 4, 5, 6}}, {{3, 1}, {1, 4, 6}}, {{2}, {5}}, {{}, {}}};
    for (const Back& c : backward) {
        EXPECT_EQ(SheetRowsToPopUp(c.rows, 7, 3), c.positions);
    }
}
