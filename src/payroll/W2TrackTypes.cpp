/*
 * Holds two fixed tables for the W-2: the tracking types by code, and pairs that join a box key to
 * a second number. Both are built on first use and then shared by reference. The types and the
 * pairs use the same key numbers, so a change to a key in one table has to be carried to the
 * other.
 */
#include "payroll/W2TrackTypes.h"

#include "core/AppServices.h"

#include <algorithm>

namespace {

// The name goes through localization, while the letter is kept as written.
W2TrackType type(int16_t code, const char* name, const char* letter, bool selectable,
                 std::vector<int16_t> keys) {
    return {code, AppServices::localizedString(QString::fromUtf8(name)), QString::fromLatin1(letter),
            selectable, std::move(keys)};
}

} // namespace

// The list is built on the first call and kept, so the names stay in the language in effect at
// that moment. References and pointers into it remain valid afterwards.
const std::vector<W2TrackType>& GetW2TrackTypeListForClient() {
    // The placement types of the state and local lines (31, 1017, 1019, 1022, 1023, 1026, 1031) are kept
    // by the W-2's composition itself and never chosen for an item.
    static const std::vector<W2TrackType> types = {
        type(0, "None", "", true, {}),
        type(1, "Compensation", "", true, {1}),
        type(3, "Reported tips", "", true, {1, 7}),
        type(4, "Allocated tips", "", true, {8}),
        type(6, "Advance EIC payment", "", true, {9}),
        type(7, "Dependent care benefits", "", true, {10}),
        type(8, "Nonqualified plans", "", true, {11}),
        type(9, "Fringe benefits", "", true, {1, 12}),
        type(10, "Other (box 14)", "", true, {314}),
        type(11, "Statutory employee pay", "", true, {1, 115}),
        type(16, "Local withholding", "", false, {121}),
        type(17, "Second local withholding", "", false, {221}),
        type(18, "Federal withholding", "", false, {2}),
        type(19, "Social security employee", "", false, {4}),
        type(20, "Medicare employee", "", false, {6}),
        type(26, "State withholding", "", false, {118}),
        type(27, "SDI", "", false, {114}),
        type(28, "SUI", "", false, {214}),
        type(31, "Second state withholding", "", false, {218}),
        type(40, "Social security company", "", false, {}),
        type(41, "Medicare company", "", false, {}),
        type(42, "State disability company", "", false, {}),
        type(43, "State unemployment company", "", false, {}),
        type(44, "Federal unemployment", "", false, {}),
        type(50, "401(k) deferral", "D", true, {13, 315}),
        type(51, "401(k) catch-up deferral", "D", true, {13, 315}),
        type(52, "403(b) deferral", "E", true, {13, 315}),
        type(53, "Group-term life over $50,000", "C", true, {1, 13}),
        type(54, "Nontaxable sick pay", "J", true, {13}),
        type(55, "Uncollected social security on tips", "A", true, {13}),
        type(56, "Uncollected Medicare on tips", "B", true, {13}),
        type(1017, "Local wages", "", false, {120}),
        type(1019, "Second local wages", "", false, {220}),
        type(1022, "Social security wages", "", false, {3}),
        type(1023, "Medicare wages", "", false, {5}),
        type(1026, "State wages", "", false, {117}),
        type(1031, "Second state wages", "", false, {217}),
    };
    return types;
}

const W2TrackType* FindW2TrackType(int16_t code) {
    const auto& types = GetW2TrackTypeListForClient();
    // The codes have gaps (1 is followed by 3), so a code is searched for and cannot serve as an
    // index. The result points into the shared list and must not be deleted.
    const auto it =
        std::find_if(types.begin(), types.end(), [code](const W2TrackType& t) { return t.code == code; });
    return it == types.end() ? nullptr : &*it;
}

const std::vector<W2BoxPair>& W2BoxList() {
    // The lambda runs once and fills four runs of numbers that do not overlap: 30580 to 30591,
    // 30592 to 30599, 30600 to 30602 and 30610 to 30616.
    static const std::vector<W2BoxPair> pairs = [] {
        std::vector<W2BoxPair> p;
        // Box 1 becomes 30580 and box 12 becomes 30591; the slots of the next loop start at 12 to
        // go on from there.
        for (int16_t box = 1; box <= 12; ++box)
            p.push_back({box, int16_t(30579 + box)});
        // State line 1, local line 1, state line 2, local line 2: wages and tax each.
        for (const auto& [key, slot] : std::vector<std::pair<int16_t, int16_t>>{
                 {117, 12}, {118, 13}, {120, 14}, {121, 15}, {217, 16}, {218, 17}, {220, 18}, {221, 19}})
            p.push_back({key, int16_t(30580 + slot)});
        for (int16_t line = 1; line <= 3; ++line)
            p.push_back({int16_t(100 * line + 14), int16_t(30599 + line)});
        // Box 3 gives key 315 with 30612, the key the deferral types list beside 13.
        for (int16_t box = 1; box <= 7; ++box)
            p.push_back({int16_t(100 * box + 15), int16_t(30609 + box)});
        return p;
    }();
    return pairs;
}
