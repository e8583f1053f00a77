// The compiled example form with position clauses: its items and both of its position sets, byte for byte.

#include "core/base/CarbonResourceMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using CarbonResourceMgr::fourCC;
using CarbonResourceMgr::Resource;

namespace {

// The array-reference parameter takes only a char[5], so a type that is not exactly four
// characters plus its terminator does not compile. The bytes are copied into the vector, so the
// result stays usable after the local Resource is gone.
std::vector<uint8_t> bytesOf(const char (&type)[5], int16_t id) {
    Resource r(fourCC(type), id);
    EXPECT_TRUE(r.Exists()) << type << ' ' << id;
    return {r.GetCurrent(), r.GetCurrent() + r.GetSize()};
}

struct Place {
    int16_t visible, left, top, width, height;
};

// Each place becomes ten bytes: five 16-bit values, high byte first, with nothing between places.
std::vector<uint8_t> positionSet(std::initializer_list<Place> places) {
    std::vector<uint8_t> out;
    for (const Place& p : places)
        for (int16_t v : {p.visible, p.left, p.top, p.width, p.height}) {
            // Going through uint16_t fixes the bit pattern of negative values before the shift: -8
            // is 0xFFF8 and gives FF F8, -10000 is 0xD8F0 and gives D8 F0.
            out.push_back(static_cast<uint8_t>(uint16_t(v) >> 8));
            out.push_back(static_cast<uint8_t>(uint16_t(v) & 0xFF));
        }
    return out;
}

} // namespace

// Comparing whole vectors also fixes the length: six places make exactly 60 bytes, so an extra
// item, a header or a trailer would fail here.
TEST(FormResourceTest, ClausesMakeTheFormsPositionSetInItemOrder) {
    EXPECT_EQ(bytesOf("FRCT", 32001), positionSet({{1, 10, 10, 60, 20},
                                                   {1, -8, 0, 120, 0},
                                                   {0, 10, -6, 80, 20},
                                                   {1, 10, -6, 200, 100},
                                                   {1, 20, 80, 40, 16},
                                                   {1, 10, -10000, 60, 20}}));
    EXPECT_EQ(bytesOf("FRCT", 32002), positionSet({{1, 4, 4, 40, 20},
                                                   {1, 4, -4, 80, 0},
                                                   {1, 4, -4, 80, 20},
                                                   {0, 4, -4, 120, 90},
                                                   {1, 8, 60, 40, 16},
                                                   {1, 4, -10000, 60, 20}}));
}

TEST(FormResourceTest, ClausesLeaveTheFormItemsAsWithout) {
    // Only the first 32 bytes and the last two are compared, so the items in between can change
    // without failing this test.
    const std::vector<uint8_t> form = bytesOf("FORM", 32001);
    // kind 46; kind 1 with its title; a label whose 4-character title takes 8 bytes with its id; an edit
    // field.
    const std::vector<uint8_t> start = {0,   46,  0, 1, 'P', 'o',  's',  'i', 't', 'i', 'o',
                                        'n', 's', 0, 0, 10,  0xFF, 0xFF, 'N', 'a', 'm', 'e',
                                        0,   0,   0, 2, 0,   6,    0,    3,   0,   30};
    // This has to be an ASSERT, because the range built next would run past the end of a shorter
    // form.
    ASSERT_GE(form.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(form.begin(), form.begin() + std::ptrdiff_t(start.size())), start);
    ASSERT_GE(form.size(), 2u);
    EXPECT_EQ(form[form.size() - 2], 0);
    EXPECT_EQ(form[form.size() - 1], 0);
}
