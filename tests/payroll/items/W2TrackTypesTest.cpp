// The W-2's tracking types and box list as the program's resources hold them, and how damaged bytes read.

#include "payroll/items/W2TrackTypes.h"

#include "core/base/CarbonResourceMgr.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

TEST(W2Lists, EveryTrackedAmountReachesOneBox) {
    const auto& types = GetW2TrackTypeListForClient();
    const auto& boxes = W2BoxList();
    ASSERT_FALSE(types.empty());
    ASSERT_FALSE(boxes.empty());

    std::map<int16_t, int16_t> objectOf;
    for (const W2BoxPair& p : boxes) {
        EXPECT_TRUE(objectOf.emplace(p.key, p.object).second) << "key " << p.key << " twice";
        const bool amount = p.object >= 30580 && p.object <= 30602;
        const bool checkbox = p.object >= 30610 && p.object <= 30616;
        EXPECT_TRUE(amount || checkbox) << "key " << p.key << " shows in object " << p.object;
        EXPECT_EQ(checkbox, p.key % 100 == 15) << "key " << p.key;
    }

    // Box 13's letters are the codes Review W-2 accepts.
    const QStringList valid = GetIndNSString(30730, 6).split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::set<int16_t> codes;
    for (const W2TrackType& t : types) {
        EXPECT_TRUE(codes.insert(t.code).second) << "type " << t.code << " twice";
        EXPECT_FALSE(t.name.isEmpty());
        EXPECT_LE(t.name.size(), 20);
        for (int16_t key : t.boxKeys) {
            if (key == 13)
                EXPECT_TRUE(valid.contains(t.letter))
                    << "type " << t.code << " letter '" << t.letter.toStdString() << "'";
            else
                EXPECT_TRUE(objectOf.count(key)) << "type " << t.code << " key " << key << " reaches no box";
        }
        EXPECT_EQ(t.letter.isEmpty(), std::find(t.boxKeys.begin(), t.boxKeys.end(), 13) == t.boxKeys.end())
            << "type " << t.code;
    }
    // The ids the W-2's composition and the payroll items rely on.
    for (int16_t code :
         {0, 1, 6, 16, 17, 18, 19, 20, 26, 27, 28, 31, 40, 41, 42, 43, 1017, 1019, 1022, 1023, 1026, 1031})
        EXPECT_TRUE(codes.count(code)) << "type " << code;
    ASSERT_NE(FindW2TrackType(50), nullptr);
    EXPECT_EQ(FindW2TrackType(50)->letter, QStringLiteral("D"));
    EXPECT_TRUE(FindW2TrackType(50)->selectable);
    EXPECT_FALSE(FindW2TrackType(26)->selectable);
    EXPECT_EQ(FindW2TrackType(999), nullptr);
}

TEST(W2Lists, TheStoredFormReadsWholeOrNotAtAll) {
    // Two types: ten keys with no end key, a letter and an odd-length name padded; then no keys at all.
    const auto good = bytes({0,   2,                                                            // count
                             0,   50,  0,   1,                                                  // id, flag
                             0,   1,   0,   2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 13, // ten keys
                             'D', 0,                                                            // letter
                             'a', 'b', 'c', 0,                                                  // name
                             0,   7,   0,   0, 0, 0, // id, flag, end key
                             0,   0,                 // no letter, pad
                             'x', 0});
    const auto types = ParseW2TrackTypes(good);
    ASSERT_TRUE(types.has_value());
    ASSERT_EQ(types->size(), 2u);
    EXPECT_EQ((*types)[0].code, 50);
    EXPECT_TRUE((*types)[0].selectable);
    EXPECT_EQ((*types)[0].boxKeys, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 13}));
    EXPECT_EQ((*types)[0].letter, QStringLiteral("D"));
    EXPECT_EQ((*types)[0].name, QStringLiteral("abc"));
    EXPECT_EQ((*types)[1].code, 7);
    EXPECT_FALSE((*types)[1].selectable);
    EXPECT_TRUE((*types)[1].boxKeys.empty());
    EXPECT_TRUE((*types)[1].letter.isEmpty());
    EXPECT_EQ((*types)[1].name, QStringLiteral("x"));

    // Every cut of the good bytes, a negative count and a count beyond the entries read as nothing.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(ParseW2TrackTypes(std::span(good).first(n))) << n << " bytes";
    EXPECT_FALSE(ParseW2TrackTypes(bytes({0xFF, 0xFF})));
    auto more = good;
    more[1] = 3;
    EXPECT_FALSE(ParseW2TrackTypes(more));

    const auto pairs = bytes({0, 2, 0, 1, 0x77, 0x74, 0x01, 0x0F, 0x77, 0x8A});
    const auto list = ParseW2BoxList(pairs);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].key, 271);
    EXPECT_EQ((*list)[1].object, 30602);
    for (size_t n = 0; n < pairs.size(); ++n)
        EXPECT_FALSE(ParseW2BoxList(std::span(pairs).first(n))) << n << " bytes";
}

} // namespace
