/*
 * Seeds five job types, two of them called West under different parents, and asks
 * ValidNewPositionInPopup about five drags held as table rows. Each row carries the expected
 * answer, and the recorded alerts show whether a refusal was also explained to the user. The order
 * of the list is compared before and after, because asking about a move must not carry it out.
 */
#include "../ListFixtures.h"

#include "lists/kinds/JobTypeMoves.h"

namespace {

// Admin(1)  Sales(2): West(3)   Zeta(4): West(5); in main-index order Admin, Sales, Sales:West, Zeta,
// Zeta:West at positions 1 to 5.
struct Move {
    const char* what;
    int16_t from, to, level;
    bool allowed;
};

TEST_F(ListCompany, ADragMeetingANamesakeUnderItsNewParentIsRefused) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Admin"), Named<Proj>("Sales"),
                                          Named<Proj>("West", 2, 1), Named<Proj>("Zeta"),
                                          Named<Proj>("West", 4, 1)});
    Open();
    EdListType* list = Classes();
    ASSERT_EQ(Order(list), (QStringList{"Admin", "Sales", "Sales:West", "Zeta", "Zeta:West"}));
    const Move moves[] = {
        {"Zeta:West up under Sales", 5, 3, 1, false},    {"Sales:West down under Zeta", 3, 5, 1, false},
        {"Zeta:West to the top level", 5, 1, 0, true},   {"Admin under Sales", 1, 3, 1, true},
        {"a position outside the list", 6, 1, 0, false},
    };
    for (const Move& m : moves) {
        alerts.shown.clear();
        EXPECT_EQ(ValidNewPositionInPopup(list, m.from, m.to, m.level, nullptr), m.allowed) << m.what;
        // A refusal shows an alert only when the dragged row exists: from 6 with five entries is
        // refused silently, from 5 to 3 with one alert.
        const bool warned = !m.allowed && m.from <= list->count;
        ASSERT_EQ(alerts.shown.size(), warned ? 1u : 0u) << m.what;
        if (warned) {
            EXPECT_TRUE(alerts.shown[0].informativeText.startsWith("There is already a job type")) << m.what;
        }
    }
    // Nothing moved.
    EXPECT_EQ(Order(list), (QStringList{"Admin", "Sales", "Sales:West", "Zeta", "Zeta:West"}));
}

} // namespace
