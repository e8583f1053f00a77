// The values of a printed W-2 and of the W-3 from composed W-2s held in memory, and the print layouts
// that place them: every value has its field, every caption its text.

#include "payroll/w2/W2Print.h"
#include "core/base/CarbonResourceMgr.h"
#include "payroll/tax/PayMath.h"
#include "printing/engine/PrintGeneric.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Amounts are in cents, so 200000 is 2000.00. Every box is first set to an empty dollar amount,
// and then only box 1 and the wages of the two state lines are filled; slot 16 holds the second
// line's wages.
W2 composed(int64_t wages, int64_t stateWages1, int64_t stateWages2, const char* state1, const char* state2) {
    W2 w2;
    for (BalType& b : w2.bals)
        b.SetEmptyDollar();
    w2.bals[kW2Box1] = PayFromCents(wages);
    w2.bals[kW2StateWages1] = PayFromCents(stateWages1);
    w2.bals[16] = PayFromCents(stateWages2);
    w2.strings[kW2State1] = QString::fromLatin1(state1);
    w2.strings[kW2State2] = QString::fromLatin1(state2);
    w2.strings[kW2EmployeeTaxID] = QStringLiteral("123-45-6789");
    return w2;
}

// A map would silently drop a second value for the same field, so the result of emplace is
// checked: a form that sets one field twice fails here.
std::map<uint16_t, QString> byField(const W2PrintValues& values) {
    std::map<uint16_t, QString> out;
    for (const auto& [field, text] : values)
        EXPECT_TRUE(out.emplace(field, text).second) << "field " << field << " twice";
    return out;
}

// A layout that cannot be read fails the check and gives an empty set, so the tests of its fields
// then fail as well instead of passing unseen.
std::set<int> fieldsOf(int16_t layout) {
    std::set<int> out;
    const std::optional<PrintLayout> l = ReadPrintLayoutResource(layout);
    EXPECT_TRUE(l) << layout;
    if (l)
        for (const PrintGenericRes& line : l->lines)
            out.insert(line.fieldID);
    return out;
}

TEST(W2PrintValues, TheFormsShowTheirBoxesAndTheW3AddsUpEveryStateLine) {
    W2 ann = composed(200000, 200000, 0, "CT", "");
    ann.bools[2] = true;
    ann.box13.push_back({QStringLiteral("D"), PayFromCents(50000), PayFromCents(50000), false});
    ann.box13.push_back({QStringLiteral("E"), PayFromCents(0), PayFromCents(0), false});
    // Box 3 is set to a real zero, unlike the boxes left empty, to show that zero is not printed
    // either.
    ann.bals[kW2Box3] = PayFromCents(0);
    const std::map<uint16_t, QString> w2 = byField(W2FormValues(ann, 2027));
    EXPECT_EQ(w2.at(30502), QStringLiteral("2027"));
    EXPECT_EQ(w2.at(30559), QStringLiteral("123-45-6789")) << "the form keeps the whole number";
    EXPECT_EQ(w2.at(30580), QStringLiteral("2000.00"));
    EXPECT_FALSE(w2.count(30582)) << "a zero box prints empty";
    EXPECT_EQ(w2.at(30612), QStringLiteral("X"));
    EXPECT_FALSE(w2.count(30610));
    EXPECT_EQ(w2.at(30630), QStringLiteral("D  500.00")) << "an item of zero is left off";

    // Two states among the W-2s: the W-3 adds both lines of each and names no state.
    const W2 bob = composed(100000, 60000, 40000, "CT", "NY");
    // Box 1 adds up to 2000.00 + 1000.00. State wages take both lines of each W-2: 2000.00 + 0 for
    // ann and 600.00 + 400.00 for bob, again 3000.00. With ann alone CT is the only state, so
    // field 30565 names it.
    const std::map<uint16_t, QString> w3 = byField(W3FormValues({ann, bob}, 2027));
    EXPECT_EQ(w3.at(30504), QStringLiteral("2"));
    EXPECT_EQ(w3.at(30580), QStringLiteral("3000.00"));
    EXPECT_EQ(w3.at(30592), QStringLiteral("3000.00"));
    EXPECT_FALSE(w3.count(30565)) << "no one state";
    EXPECT_FALSE(w3.count(30559)) << "no employee on the W-3";
    const std::map<uint16_t, QString> one = byField(W3FormValues({ann}, 2027));
    EXPECT_EQ(one.at(30565), QStringLiteral("CT"));

    // Every value lands on a field of its layout; every caption has its text.
    const std::set<int> w2Fields = fieldsOf(30500), w3Fields = fieldsOf(30510);
    for (const auto& [field, text] : w2)
        EXPECT_TRUE(w2Fields.count(field)) << "W-2 field " << field;
    for (const auto& [field, text] : w3)
        EXPECT_TRUE(w3Fields.count(field)) << "W-3 field " << field;
    // Pairs each layout with the string list that holds its captions. A line with field -1 is a
    // caption and carries no value; its `kind` is then the number of its text in that list, and a
    // null string means the text is missing.
    for (const auto& [layout, labels] : {std::pair{30500, 30740}, {30510, 30741}}) {
        const std::optional<PrintLayout> l = ReadPrintLayoutResource(int16_t(layout));
        ASSERT_TRUE(l);
        for (const PrintGenericRes& line : l->lines) {
            if (line.fieldID == -1) {
                EXPECT_FALSE(GetIndNSString(int16_t(labels), uint16_t(line.kind)).isNull())
                    << layout << " label " << line.kind;
            }
        }
    }
}

} // namespace
