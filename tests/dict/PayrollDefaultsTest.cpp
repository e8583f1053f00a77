// Employee payroll defaults: which fields decide equality, and the copy into the company template.

#include "records/PayrollDefaults.h"
#include "dict/gen/PrefsLayouts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises the comparison of two payroll default records and the two-way copy between an employee
// and the company template. The comparison test changes one field at a time in a copy of sample()
// and states whether the pair still counts as equal. The template test copies out with
// PutToPref3DiskStructure, then back with SetFromPref3DiskStructure, watching which tax bits cross
// over.
BalType money(uint32_t d) {
    BalType b;
    b.SetDollarsAndCents(d, 0);
    return b;
}

TFPEmpDiskType40 sample() {
    TFPEmpDiskType40 e;
    e.salary = money(50000);
    // The count makes the first two custom items the compared ones; the case that changes item 2
    // relies on it.
    e.numCustomPayItems = 2;
    e.customPayItems[0] = TFEmpPayItem{3, money(10), money(100)};
    e.customPayItems[1] = TFEmpPayItem{4, money(20), money(200)};
    e.localTaxPayItems[1].locality = 6;
    std::strcpy(e.localTaxPayItems[1].w2LocName, "Bayshore");
    std::strcpy(e.stateMisc, "misc");
    e.taxes = 0x0F;
    return e;
}

} // namespace

TEST(PayrollDefaultsTest, EqualityLooksAtPaycheckFieldsOnly) {
    const TFPEmpDiskType40 a = sample();
    struct Case {
        const char* change;
        void (*apply)(TFPEmpDiskType40&);
        bool equal;
    } cases[] = {
        {"sick time accrued", [](TFPEmpDiskType40& e) { e.sickAccrued = money(8); }, true},
        {"last paycheck", [](TFPEmpDiskType40& e) { e.lastCheckMaster = 99; }, true},
        {"third custom item beyond the count", [](TFPEmpDiskType40& e) { e.customPayItems[2].payItem = 9; },
         true},
        {"tax bit 11", [](TFPEmpDiskType40& e) { e.taxes |= 1u << 11; }, true},
        {"second custom item", [](TFPEmpDiskType40& e) { e.customPayItems[1].limit = money(1); }, false},
        {"tax bit 10", [](TFPEmpDiskType40& e) { e.taxes |= 1u << 10; }, false},
        {"locality name case", [](TFPEmpDiskType40& e) { e.localTaxPayItems[1].w2LocName[0] = 'b'; }, false},
        {"state text", [](TFPEmpDiskType40& e) { e.stateMisc[0] = 'M'; }, false},
        {"salary", [](TFPEmpDiskType40& e) { e.salary = money(1); }, false},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one change from hiding or causing the result of the next.
        TFPEmpDiskType40 b = a;
        c.apply(b);
        EXPECT_EQ(a == b, c.equal) << c.change;
    }

    TFPEmpType x;
    TFPEmpType y;
    y.templateWasUsed = 1;
    EXPECT_EQ(x, y);
    // templateWasUsed stays set here, so clearVac alone accounts for the difference.
    y.clearVac = 1;
    EXPECT_NE(x, y);
}

TEST(PayrollDefaultsTest, TheTemplateTakesTaxBitsZeroToNineOnly) {
    TFPEmpType e;
    // Assigning through the base fills just that part of e; members that TFPEmpType adds keep
    // their values.
    static_cast<TFPEmpDiskType40&>(e) = sample();
    e.taxes = 0x7FF; // bits 0 to 10
    e.subjectToFUTA = 1;
    e.timeCardState = 12;
    Pref3DiskType40 tmpl{};
    tmpl.taxes = 0xF000; // bits above 10 are the template's own
    tmpl.payrollAccnt = 5;
    e.PutToPref3DiskStructure(tmpl);
    // 0x7FF gives its low ten bits, 0x3FF, and the template's 0xF000 stays. Bit 10 of the employee
    // is not carried over.
    EXPECT_EQ(tmpl.taxes, 0xF3FFu);
    EXPECT_EQ(tmpl.payrollAccnt, 5);
    EXPECT_EQ(tmpl.customPayItems[1].amount, money(20));
    EXPECT_STREQ(tmpl.localTaxPayItems[1].w2LocName, "Bayshore");
    EXPECT_EQ(tmpl.subjectToFUTA, 1);
    EXPECT_EQ(tmpl.timeCardState, 12);

    TFPEmpType back;
    back.taxes = 1u << 10;
    back.SetFromPref3DiskStructure(tmpl);
    // The way back uses the same ten bits: the employee keeps its own bit 10, and the template's
    // 0xF000 does not arrive.
    EXPECT_EQ(back.taxes, (1u << 10) | 0x3FF);
    EXPECT_EQ(back.salary, money(50000));
    EXPECT_EQ(back.timeCardState, 12);
    EXPECT_STREQ(back.stateMisc, "misc");

    // A full-length state text is cut to 15 characters on copy.
    std::memset(tmpl.stateMisc, 'z', sizeof tmpl.stateMisc);
    // The source now holds no NUL at all, so the copy has to end the text itself.
    back.SetFromPref3DiskStructure(tmpl);
    EXPECT_EQ(std::strlen(back.stateMisc), 15u);
}
