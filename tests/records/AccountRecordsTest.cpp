/*
 * Pins down how account, name and item records behave when they are copied, assigned and compared.
 * These operations treat fields differently: a copy may reset a field that assignment leaves as it
 * was in the target, and a comparison may pass over a field that a copy carries. Each test builds
 * its own records, changes a few fields and checks which changes show. The one setting that
 * outlives a record is the override of today's date, which the test using it sets first and clears
 * last.
 */
#include "records/AccountRecords.h"

#include <gtest/gtest.h>

namespace {
BalType money(uint32_t units) {
    return BalType(units, 0, kBalDollar, true, false);
}
} // namespace

TEST(Accnt, DefaultsAndOnlineBankingType) {
    Accnt a;
    EXPECT_EQ(a.color, (RGBColor{0, 0, 0}));
    EXPECT_EQ(a.fiBID, QStringLiteral("0"));
    EXPECT_EQ(a.endingBal, nullptr);
    struct Case {
        QString stored;
        QString expected;
    };
    // Null, empty and both spellings of "credit" become CREDITCARD, so case does not matter there.
    // The match is on the whole word: CREDITLINE begins with the same letters yet comes back
    // unchanged.
    for (const Case& c :
         {Case{QString(), "CREDITCARD"}, Case{"", "CREDITCARD"}, Case{"credit", "CREDITCARD"},
          Case{"Credit", "CREDITCARD"}, Case{"CHECKING", "CHECKING"}, Case{"CREDITLINE", "CREDITLINE"}}) {
        a.fiAccountType = c.stored;
        EXPECT_EQ(a.GetfiAccountType(), c.expected) << c.stored.toStdString();
    }
}

TEST(Accnt, CopiesLeaveConversionScratchBehind) {
    Accnt a;
    a.name = QStringLiteral("Checking");
    a.inUseMark = 1;
    a.wasFirstUnclearedDate = 12;
    // The channels are 16 bits wide and must survive in full: cut to 8 bits, 0x1234 would keep
    // only 0x12 and the color check on the copy would fail.
    a.SetColor(QColor::fromRgba64(0x1234, 0x5678, 0x9ABC));
    const Accnt copy(a);
    EXPECT_EQ(copy.name, a.name);
    EXPECT_EQ(copy.color, (RGBColor{0x1234, 0x5678, 0x9ABC}));
    EXPECT_EQ(copy.inUseMark, 0);
    EXPECT_EQ(copy.wasFirstUnclearedDate, 0);
    Accnt assigned;
    // The target starts with a different mark from the source, so the checks can tell "kept its
    // own 2" from "took over 1". The records still compare equal, which shows that the mark plays
    // no part in equality.
    assigned.inUseMark = 2;
    assigned = a;
    EXPECT_EQ(assigned.inUseMark, 2);
    EXPECT_TRUE(assigned == a);

    Accnt b = a;
    b.endingBal = RecordAmounts::make(money(1));
    EXPECT_FALSE(a == b);
    // Assigning again brings back the source's ending balance, leaving the time stamp as the only
    // difference for the next check.
    b = a;
    b.timeStamp = 5; // memory only, but compared
    EXPECT_TRUE(a.IsDirtyComparedTo(&b));
}

// What counts as a job is decided by the parent's own parent number: the customer has 0 and passes
// on no job fields, while the same record with parent 7 does.
TEST(Name, PrefillFromParentCopiesJobFieldsOnlyFromAJob) {
    Name customer(1);
    customer.SetName(QStringLiteral("Acme"));
    customer.addr[0] = QStringLiteral("1 Main St");
    customer.jobStatus = 2;
    customer.jobStart = DateType(1, 3, 110);
    customer.creditLimit = RecordAmounts::make(money(500));
    customer.nameUUID = QStringLiteral("uuid-parent");

    Name job(1);
    job.SetName(QStringLiteral("Job"));
    job.PrefillFromParent(customer);
    EXPECT_EQ(job.name, QStringLiteral("Job"));
    EXPECT_EQ(job.addr[0], QStringLiteral("1 Main St"));
    EXPECT_EQ(job.creditLimit, customer.creditLimit);
    EXPECT_EQ(job.jobStatus, 0);
    EXPECT_TRUE(job.jobStart.IsZero());
    // The identifier stays behind, so parent and job never share one after a prefill.
    EXPECT_EQ(job.nameUUID, QString());

    Name parentJob = customer;
    parentJob.parent = 7;
    Name subJob(1);
    subJob.PrefillFromParent(parentJob);
    EXPECT_EQ(subJob.jobStatus, 2);
    EXPECT_EQ(subJob.jobStart, customer.jobStart);
    // The parent's own parent number, 7, is not inherited; the new record still has 0 until
    // something else links it.
    EXPECT_EQ(subJob.parent, 0);

    subJob.ClearJobInfo();
    EXPECT_EQ(subJob.jobStatus, 0);
    EXPECT_EQ(subJob.estimateTotal, RecordAmounts::emptyDollar());
}

TEST(Name, DirtyComparesStoredFieldsOnly) {
    const Name base(2);
    struct Case {
        const char* what;
        std::function<void(Name&)> change;
        bool dirty;
    };
    // Each row changes one field and says whether that counts as dirty. The two "same value" rows
    // differ on purpose: a new creditLimit object is dirty even with an equal amount, whereas
    // endingBal is compared by amount.
    const std::vector<Case> cases = {
        {"nameUUID", [](Name& n) { n.nameUUID = QStringLiteral("u"); }, false},
        {"delCount", [](Name& n) { n.delCount = 3; }, false},
        {"type", [](Name& n) { n.type = 3; }, false},
        {"estimateTotal", [](Name& n) { n.estimateTotal = RecordAmounts::make(money(1)); }, false},
        {"cityOLD", [](Name& n) { n.cityOLD = QStringLiteral("x"); }, false},
        {"creditLimit same value", [](Name& n) { n.creditLimit = RecordAmounts::make(DollarType()); }, true},
        {"endingBal same value", [](Name& n) { n.endingBal = RecordAmounts::make(BalType()); }, false},
        {"endingBal", [](Name& n) { n.endingBal = RecordAmounts::make(money(2)); }, true},
        {"notes", [](Name& n) { n.notes = QStringLiteral("n"); }, true},
        {"country[1]", [](Name& n) { n.country[1] = QStringLiteral("NZ"); }, true},
        {"customField[14]", [](Name& n) { n.customField[14] = QStringLiteral("c"); }, true},
        {"isHidden", [](Name& n) { n.isHidden = true; }, true},
    };
    for (const Case& c : cases) {
        // Starting each row from a fresh copy of the base keeps one row's change from affecting
        // the next.
        Name changed = base;
        c.change(changed);
        EXPECT_EQ(base.IsDirtyComparedTo(&changed), c.dirty) << c.what;
    }
    // Nothing to compare with, or a record of another kind, yields false, so false alone does not
    // prove that two records match.
    EXPECT_FALSE(base.IsDirtyComparedTo(nullptr));
    Accnt other;
    EXPECT_FALSE(base.IsDirtyComparedTo(&other));
}

TEST(Item, CopyTakesTodayAssignmentKeepsOwnLineData) {
    // Fixes today's date, since copying an item stamps the copy with it and the expected value
    // must not depend on the day of the run.
    SetTodayOverride(DateType(15, 12, 113));
    Item item;
    item.SetName(QStringLiteral("Widget"));
    item.latestTargDate = DateType(1, 1, 100);
    item.latestTargNum = 77;
    item.wasDesc[0] = QStringLiteral("old line");
    item.groupQty[19] = QuantityType(0x100, 0, true);

    // The copy swaps the source's date for today, turns 77 into 0 and drops the old description,
    // but keeps the group quantity.
    const Item copy(item);
    EXPECT_EQ(DateType(copy.latestTargDate), DateType(15, 12, 113));
    EXPECT_EQ(copy.latestTargNum, 0u);
    EXPECT_TRUE(QString(copy.wasDesc[0]).isNull());
    EXPECT_EQ(copy.groupQty[19], item.groupQty[19]);

    Item assigned;
    assigned.latestTargDate = DateType(2, 2, 102);
    assigned.latestTargNum = 5;
    assigned = item;
    EXPECT_EQ(DateType(assigned.latestTargDate), DateType(2, 2, 102));
    EXPECT_EQ(assigned.latestTargNum, 5u);
    EXPECT_EQ(assigned.name, QStringLiteral("Widget"));
    // The checks above are EXPECT, which carry on after a failure, so the override is still
    // cleared for later tests.
    SetTodayOverride(std::nullopt);
}

TEST(Item, EqualityLeavesStockFiguresOut) {
    const Item base;
    // Both defaults are quantities, but the reorder point starts out empty while the stock on hand
    // does not.
    EXPECT_TRUE(base.qtyOnHand.IsQty() && !base.qtyOnHand.IsEmpty());
    EXPECT_TRUE(base.reorderPoint.IsQty() && base.reorderPoint.IsEmpty());
    Item changed = base;
    changed.qtyOnHand = QuantityType(0x500, 0, true);
    changed.avgCost = money(3);
    changed.latestTargDate = DateType(1, 1, 101);
    EXPECT_TRUE(changed == base);
    changed.subItems[12] = 4;
    EXPECT_FALSE(changed == base);
    changed = base;
    // Two changes are made together, then only the number is put back. Equality returns while the
    // price is still a separate object, so the number caused the difference and the price is
    // compared by value.
    changed.latestTargNum = 1;
    changed.salesPrice = RecordAmounts::make(BalType()); // equal value, other object
    EXPECT_FALSE(changed == base);
    changed.latestTargNum = base.latestTargNum.value;
    EXPECT_TRUE(changed == base);
}
