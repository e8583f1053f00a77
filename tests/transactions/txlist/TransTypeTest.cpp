#include "../TxnFixture.h"

#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

using namespace txntest;

namespace {

using TransTypeTest = EngineTest;

// A line with only a memo is not blank.
void fill(Target& t, const char* memo) {
    t.memo = QString::fromLatin1(memo);
}

TEST_F(TransTypeTest, LineArrayGrowsInStepsAndBlanksRegainedLines) {
    TransType t;
    EXPECT_EQ(t.lastTarg, 0);
    EXPECT_EQ(t.maxTargs, 12);
    EXPECT_EQ(t.targs.size(), 13u);

    ASSERT_TRUE(t.SetTotTargets(-5));
    EXPECT_EQ(t.lastTarg, 0);
    EXPECT_EQ(t.maxTargs, 12);

    // Asking for as many lines as the array records grows it by a step of twelve spare lines.
    ASSERT_TRUE(t.SetTotTargets(11));
    fill(t.targs[11], "kept");
    ASSERT_TRUE(t.SetTotTargets(12));
    EXPECT_EQ(t.maxTargs, 24);
    EXPECT_EQ(t.targs.size(), 25u);
    EXPECT_EQ(t.targs[11].memo, QStringLiteral("kept"));

    // Lines given up and regained come back blank.
    fill(t.targs[5], "five");
    ASSERT_TRUE(t.SetTotTargets(3));
    ASSERT_TRUE(t.SetTotTargets(8));
    EXPECT_TRUE(TargIsBlank(t, 5));
    EXPECT_TRUE(t.targs[11].memo.isEmpty());
}

TEST_F(TransTypeTest, InsertAndDeleteLines) {
    TransType t;
    t.SetTotTargets(3);
    fill(t.targs[1], "a");
    fill(t.targs[2], "b");
    fill(t.targs[3], "c");

    ASSERT_TRUE(t.InsertTargs(2, 2));
    ASSERT_EQ(t.lastTarg, 5);
    EXPECT_EQ(t.targs[1].memo, QStringLiteral("a"));
    EXPECT_TRUE(TargIsBlank(t, 2));
    EXPECT_TRUE(TargIsBlank(t, 3));
    EXPECT_EQ(t.targs[4].memo, QStringLiteral("b"));
    EXPECT_EQ(t.targs[5].memo, QStringLiteral("c"));

    ASSERT_TRUE(t.DeleteTargs(1, 3));
    ASSERT_EQ(t.lastTarg, 2);
    EXPECT_EQ(t.targs[1].memo, QStringLiteral("b"));
    EXPECT_EQ(t.targs[2].memo, QStringLiteral("c"));

    // A blank last line is left where it is.
    t.SetTotTargets(3);
    ASSERT_TRUE(t.DeleteTargs(3, 1));
    EXPECT_EQ(t.lastTarg, 3);
}

TEST_F(TransTypeTest, CompressionDropsTrailingBlanksButNeverLineZero) {
    TransType blank;
    blank.SetTotTargets(4);
    int16_t accnt = -1, item = -1;
    TEditCompressTargs(blank, &accnt, &item);
    EXPECT_EQ(blank.lastTarg, 0);
    EXPECT_EQ(accnt, 4);
    EXPECT_EQ(item, 0);

    // Account part 1..3 (line 3 blank), item part 4..6 (line 6 blank): the blank account line is deleted
    // and the trailing blank line dropped, each counted in its part; restoring brings the layout back.
    TransType t;
    t.SetTotTargets(6);
    fill(t.targs[1], "accnt 1");
    fill(t.targs[2], "accnt 2");
    t.targs[4].item = 7;
    t.targs[5].item = 8;
    t.numAccntTargs = 3;
    t.numItemTargs = 3;
    TEditCompressTargs(t, &accnt, &item);
    EXPECT_EQ(t.lastTarg, 4);
    EXPECT_EQ(t.numAccntTargs, 2);
    EXPECT_EQ(t.numItemTargs, 2);
    EXPECT_EQ(t.targs[3].item, 7);
    EXPECT_EQ(accnt, 1);
    EXPECT_EQ(item, 1);

    TEditRestoreBlankTargs(t, accnt, item);
    EXPECT_EQ(t.lastTarg, 6);
    EXPECT_EQ(t.numAccntTargs, 3);
    EXPECT_EQ(t.numItemTargs, 3);
    EXPECT_TRUE(TargIsBlank(t, 3));
    EXPECT_EQ(t.targs[4].item, 7);
    EXPECT_TRUE(TargIsBlank(t, 6));

    // Counts that disagree with the lines are repaired from the item count.
    TransType wrong;
    wrong.SetTotTargets(2);
    fill(wrong.targs[1], "x");
    fill(wrong.targs[2], "y");
    wrong.numItemTargs = 1;
    wrong.numAccntTargs = 9;
    TEditCompressTargs(wrong);
    EXPECT_EQ(wrong.numAccntTargs, 1);
}

TEST_F(TransTypeTest, BalanceLeavesOutGroupSubtotalAndEndOfGroupLines) {
    services.itemTypes = {
        {10, kItemTypeService}, {11, kItemTypeSubtotal}, {12, kItemTypeEndOfGroup}, {13, 7}};
    services.groupItems = {13};
    TransType t;
    t.SetTotTargets(5);
    t.targs[0].amount = Money(-99999); // the source line is not a distribution line
    t.targs[1].amount = Money(1000);
    t.targs[1].item = 10;
    t.targs[2].amount = Money(250); // no item
    t.targs[3].amount = Money(1250);
    t.targs[3].item = 11;
    t.targs[4].amount = Money(777);
    t.targs[4].item = 12;
    t.targs[5].amount = Money(333);
    t.targs[5].item = 13;
    EXPECT_EQ(SetBalance(t), Money(1250));

    t.taxTargs = std::make_unique<TaxTargBlock>();
    t.numTaxTargs = 1;
    t.taxTargsBal = Money(100);
    EXPECT_EQ(SetBalance(t), Money(1350));
}

TEST_F(TransTypeTest, CopiesShareLinksButNotTheDepositExtension) {
    TransType src;
    src.SetTotTargets(2);
    fill(src.targs[2], "two");
    src.ccFeeAmt = Money(300);
    src.cashBackAccnt = 9;
    src.transBal = Money(4200);
    src.links = std::make_shared<LinkList>(LinkList{Link::link()});
    src.taxTargs = std::make_unique<TaxTargBlock>();
    (*src.taxTargs)[0].memo = QStringLiteral("tax");

    TransType copy(src);
    EXPECT_EQ(copy.lastTarg, 2);
    EXPECT_EQ(copy.targs[2].memo, QStringLiteral("two"));
    EXPECT_EQ(copy.transBal, Money(4200));
    EXPECT_TRUE(IsZero(copy.ccFeeAmt));
    EXPECT_EQ(copy.cashBackAccnt, 0);
    ASSERT_TRUE(copy.links);
    EXPECT_NE(copy.links.get(), src.links.get());
    EXPECT_EQ(copy.links->front().get(), src.links->front().get());
    ASSERT_TRUE(copy.taxTargs);
    EXPECT_NE(copy.taxTargs.get(), src.taxTargs.get());
    EXPECT_EQ((*copy.taxTargs)[0].memo, QStringLiteral("tax"));

    // Assignment keeps the target's own deposit extension.
    TransType target;
    target.ccFeeAmt = Money(700);
    target = src;
    EXPECT_EQ(target.ccFeeAmt, Money(700));
    EXPECT_EQ(target.lastTarg, 2);

    // The buffer copy drops the tax lines, the trailing blank lines and the links.
    src.SetTotTargets(4);
    TransType trimmed;
    TEditTransCopy(trimmed, src);
    EXPECT_EQ(trimmed.lastTarg, 2);
    EXPECT_FALSE(trimmed.taxTargs);
    EXPECT_FALSE(trimmed.links);
}

TEST_F(TransTypeTest, RealQuantityOfLinesWithoutQuantity) {
    services.itemTypes = {{20, kItemTypeService}, {21, kItemTypeSubtotal}};
    struct Case {
        int16_t item;
        BalType price;
        BalType amount;
        bool sale;
        bool percent;
        BalType expected;
    };
    const BalType empty = QuantityType();
    const Case cases[] = {
        {20, Money(500), Money(1000), false, false, Qty(1)},
        {20, Money(500), Money(-1000), false, false, Qty(-1)},
        {20, Money(0), Money(-1000), false, false, Qty(-1)},
        {20, Money(0), Money(0), true, false, Qty(-1)},
        {20, Money(0), Money(0), false, false, Qty(1)},
        {20, Money(500), Money(1000), false, true, empty},  // a percentage keeps its empty quantity
        {21, Money(500), Money(1000), false, false, empty}, // so does a subtotal
        {0, Money(500), Money(1000), false, false, empty},  // and a line without an item
    };
    for (const Case& c : cases) {
        Target t;
        t.item = c.item;
        t.unitPrice = c.price;
        t.unitPrice.SetPercent(c.percent);
        t.amount = c.amount;
        t.isSale = c.sale;
        const BalType q = RealTargQty(t);
        EXPECT_EQ(q.IsEmpty(), c.expected.IsEmpty()) << c.item;
        if (!c.expected.IsEmpty()) {
            EXPECT_EQ(BalCompare(q, c.expected), 0) << c.item << " " << Bal2Double(c.amount);
        }
    }
}

TEST_F(TransTypeTest, ResetPreparesACopyToBeStoredAnew) {
    services.itemTypes = {{20, kItemTypeService}};
    TransType t;
    t.date = DateType(1, 3, 124);
    t.SetTotTargets(1);
    for (Target& line : t.targs) {
        line.view = 9;
    }
    Target& line = t.targs[1];
    line.item = 20;
    TargOwnRecNum(line) = 77;
    line.recNum = 77;
    line.thisTarg = 77;
    line.master = 70;
    TargWorkLong(line) = 5;
    line.workShort = 4;
    line.openBalance = Money(12);
    line.paid = line.received = line.isDeposited = true;
    line.cleared = 2;
    line.isReimb = 1;
    TEditResetTargs(t);
    EXPECT_EQ(t.targs[0].dueDate, DateAdd(t.date, 30));
    EXPECT_EQ(TargOwnRecNum(line), 0);
    EXPECT_EQ(line.recNum, 0);
    EXPECT_EQ(line.thisTarg, 0);
    EXPECT_EQ(line.master, 0);
    EXPECT_EQ(TargWorkLong(line), 0);
    EXPECT_EQ(line.workShort, 0);
    EXPECT_TRUE(IsZero(line.openBalance) && !line.openBalance.IsEmpty());
    EXPECT_FALSE(line.paid || line.received || line.isDeposited);
    EXPECT_EQ(line.cleared, 0);
    EXPECT_EQ(line.isReimb, 0);
    EXPECT_FALSE(line.isSale); // a bill is no sale

    for (Target& l : t.targs) {
        l.view = 4;
    }
    TEditResetTargs(t);
    EXPECT_TRUE(t.targs[1].isSale);
    EXPECT_FALSE(t.targs[0].isSale); // no item
}

// ---- Edit buffer

// A stored transaction of three lines read into the buffer.
TEditType storedBuffer(int16_t view) {
    TEditType edit;
    edit.recMode = 1;
    edit.view = edit.oldView = view;
    TransType& t = *edit.newT;
    t.recNum = 500;
    t.SetTotTargets(2);
    for (int i = 0; i <= 2; ++i) {
        t.targs[size_t(i)].view = view;
        t.targs[size_t(i)].amount = Money(100 * (i + 1));
        TargOwnRecNum(t.targs[size_t(i)]) = 501 + i;
    }
    *edit.oldT = t;
    return edit;
}

TEST_F(TransTypeTest, ChangeTestTellsAMarkOnlyChangeApart) {
    TEditType edit = storedBuffer(4);
    edit.newT->SetTotTargets(4); // trailing blank lines of the form
    EXPECT_FALSE(TEditHasChanged(edit));
    EXPECT_FALSE(edit.changed);
    EXPECT_EQ(edit.newT->lastTarg, 4); // the blank lines are back after the test

    edit.newT->targs[0].toPrint = true;
    EXPECT_TRUE(TEditHasChanged(edit));
    EXPECT_FALSE(edit.changed);
    EXPECT_TRUE(edit.marksOnly);
    EXPECT_TRUE(edit.newT->targs[0].toPrint);

    // A mark on line 0 does not hide a change of another line.
    edit.newT->targs[2].amount = Money(999);
    EXPECT_TRUE(TEditHasChanged(edit));
    EXPECT_TRUE(edit.changed);
    EXPECT_FALSE(edit.marksOnly);

    TEditType header = storedBuffer(4);
    header.newT->refDoc = QStringLiteral("INV-7");
    EXPECT_TRUE(TEditHasChanged(header));
    EXPECT_TRUE(header.changed);
}

TEST_F(TransTypeTest, ChangeTestOfANewTransactionLooksAtLineZero) {
    TEditType edit = storedBuffer(4);
    edit.recMode = 0;
    edit.newT->targs[1].amount = Money(5);
    EXPECT_FALSE(TEditHasChanged(edit)); // only line 0 counts
    edit.newT->targs[0].memo = QStringLiteral("note");
    EXPECT_TRUE(TEditHasChanged(edit));

    // A new journal entry compares every line.
    TEditType journal = storedBuffer(8);
    journal.recMode = 0;
    journal.newT->targs[1].amount = Money(5);
    EXPECT_TRUE(TEditHasChanged(journal));

    // A new statement charge looks at line 0's item and amount, not its name.
    TEditType charge = storedBuffer(25);
    charge.recMode = 0;
    charge.newT->targs[0].name = 3;
    EXPECT_FALSE(TEditHasChanged(charge));
    charge.newT->targs[0].item = 3;
    EXPECT_TRUE(TEditHasChanged(charge));
}

TEST_F(TransTypeTest, NewToOldMapsLinesByRecordNumber) {
    TEditType edit = storedBuffer(3);
    TransType& t = *edit.newT;
    t.InsertTargs(1, 1); // a new line
    std::swap(t.targs[2], t.targs[3]);
    ASSERT_TRUE(SetupNewToOldArray(edit));
    EXPECT_EQ(edit.newToOld, (std::vector<int16_t>{0, kNoOldTarg, 2, 1}));

    edit.recMode = 0;
    ASSERT_TRUE(SetupNewToOldArray(edit));
    EXPECT_EQ(edit.newToOld, (std::vector<int16_t>(4, kNoOldTarg)));
}

class ListCopy : public TxList {
public:
    std::unique_ptr<TxList> Copy() const override {
        auto copy = std::make_unique<ListCopy>();
        copy->refCon = refCon;
        return copy;
    }
};

TEST_F(TransTypeTest, ClearCopyAndRevertOfTheBuffer) {
    TEditType edit = storedBuffer(4);
    edit.txList = std::make_shared<ListCopy>();
    edit.txList->refCon = &edit;
    edit.keptFlag = true;
    edit.voided = true;
    edit.formShort2 = 9;
    edit.newT->targs[0].accnt = 2;

    TEditType copy;
    auto ownNewT = copy.newT;
    TEditCopy(copy, edit);
    EXPECT_EQ(copy.newT.get(), ownNewT.get());
    EXPECT_EQ(copy.newT->lastTarg, 2);
    EXPECT_TRUE(copy.isCopy);
    EXPECT_TRUE(copy.voided);
    ASSERT_TRUE(copy.txList);
    EXPECT_NE(copy.txList.get(), edit.txList.get());
    EXPECT_EQ(copy.txList->refCon, &copy);

    TransType* newT = edit.newT.get();
    TEditClearBuffer(edit);
    EXPECT_EQ(edit.newT.get(), newT);
    EXPECT_EQ(edit.newT->lastTarg, 0);
    EXPECT_EQ(edit.newT->recNum, 0);
    EXPECT_EQ(edit.newT->targs[0].accnt, 2);
    EXPECT_EQ(edit.view, 4);
    EXPECT_TRUE(edit.keptFlag);
    EXPECT_TRUE(edit.txList);
    EXPECT_EQ(edit.recMode, 0);
    EXPECT_FALSE(edit.voided);
    EXPECT_EQ(edit.formShort2, 0);

    TEditType revert = storedBuffer(4);
    revert.oldT->numItemTargets = 1;
    revert.newT->SetTotTargets(0);
    revert.view = 8;
    revert.isCopy = revert.voided = true;
    ASSERT_TRUE(TEditRevert(revert));
    EXPECT_EQ(revert.newT->lastTarg, 2);
    EXPECT_EQ(revert.newT->targs[2].amount, Money(300));
    EXPECT_EQ(revert.newT->numItemTargs, 1);
    EXPECT_EQ(revert.newT->numAccntTargs, 1);
    EXPECT_EQ(revert.view, 4);
    EXPECT_FALSE(revert.isCopy || revert.voided);
}

TEST_F(TransTypeTest, QuantityTransactionBuilders) {
    TEditType edit;
    SetQtyBaseTrans(edit, 18, DateType(5, 6, 124), 1, 2, QStringLiteral("count"), 2);
    AddTargToQtyTrans(edit, 3, Money(1500), Qty(3), 20, QStringLiteral("widgets"), true);
    AddTargToQtyTrans(edit, 3, Money(-500), Qty(-1), 21, QString(), false);
    const TransType& t = *edit.newT;
    ASSERT_EQ(t.lastTarg, 2);
    EXPECT_EQ(edit.recMode, 0);
    EXPECT_EQ(t.targs[0].amount, Money(-1000));
    EXPECT_EQ(t.targs[0].name, 2);
    EXPECT_TRUE(t.targs[1].isValAdj);
    EXPECT_FALSE(t.targs[1].isPurchase);
    EXPECT_EQ(t.targs[1].item, 20);
    EXPECT_EQ(t.targs[1].cleared, 2);
    EXPECT_EQ(SetBalance(t), Money(1000));
}

} // namespace

// ---- Lines made when first reached

namespace lines {

// Every field of a line, the working ones included, and whether its texts are present.
bool same(const Target& a, const Target& b) {
    auto absent = [](const Target& t) {
        return std::array{t.document.isNull(), t.memo.isNull(),   t.uom.isNull(),
                          t.other2.isNull(),   t.other3.isNull(), t.workText.isNull()};
    };
    return a == b && a.recNum == b.recNum && a.lastEditByMO == b.lastEditByMO && a.vTargKind == b.vTargKind &&
           a.costState == b.costState && a.workFlag1 == b.workFlag1 && a.workObject2 == b.workObject2 &&
           a.addToiCal == b.addToiCal && a.processCCOnSave == b.processCCOnSave &&
           a.itemFromEst == b.itemFromEst && a.isSource == b.isSource && absent(a) == absent(b);
}

// The sizes and the lines; no copy of a line takes its workCount, so the counts are kept apart.
struct Shot {
    int16_t lastTarg = 0;
    int16_t maxTargs = 0;
    std::vector<Target> lines;
    std::vector<int16_t> counts;
};

Shot shot(const TransType& t) {
    Shot s{t.lastTarg, t.maxTargs, {}, {}};
    for (const Target& line : t.targs) {
        s.lines.push_back(line);
        s.counts.push_back(line.workCount);
    }
    return s;
}

void mark(Target& line, int n) {
    line.memo = QString::number(n);
    line.amount = Money(n);
    line.workCount = int16_t(n);
}

std::shared_ptr<TFUserMO> user(int id) {
    auto u = std::make_shared<TFUserMO>();
    u->userID = QString::number(id);
    return u;
}

// One run of the steps that stops at step `stop` with a picture of the buffer there: reading the lines
// makes them all, so each picture comes from a run of its own.
struct Steps {
    int stop = 0;
    int step = 0;
    std::optional<Shot> taken;
    bool at(const TransType& t) {
        if (++step == stop)
            taken = shot(t);
        return taken.has_value();
    }
};

void run(Steps& s, const std::shared_ptr<TFUserMO>& first, const std::shared_ptr<TFUserMO>& second) {
    UsersMgr::sharedInstance().setCurrentUser(first);
    for (int16_t n : {int16_t(0), int16_t(1), int16_t(11), int16_t(12), int16_t(13), int16_t(40)}) {
        TransType t;
        if (s.at(t))
            return;
        t.SetTotTargets(n);
        mark(t.targs[size_t(n)], n + 1);
        // A write up to maxTargs needs no sizing; growing past it copies the lines.
        mark(t.targs[size_t(t.maxTargs)], 99);
        if (s.at(t))
            return;
        t.SetTotTargets(t.maxTargs);
        if (s.at(t))
            return;
        t.SetTotTargets(int16_t(t.maxTargs + 30));
        if (s.at(t))
            return;
        t.SetTotTargets(1);
        if (s.at(t))
            return;
    }
    TransType t;
    t.SetTotTargets(3);
    for (int i = 0; i <= 3; ++i)
        mark(t.targs[size_t(i)], i + 10);
    t.InsertTargs(1, 2);
    if (s.at(t))
        return;
    t.DeleteTargs(2, 1);
    t.ClearTargets(1, 20);
    if (s.at(t))
        return;
    // Another editor: the lines blanked or made from now on are his, the others stay as they were.
    UsersMgr::sharedInstance().setCurrentUser(second);
    t.SetTotTargets(6);
    if (s.at(t))
        return;
    t.SetTotTargets(15);
    if (s.at(t))
        return;
    const TransType copy(t);
    if (s.at(copy))
        return;
    TransType assigned;
    mark(assigned.targs[7], 7);
    assigned = t;
    if (s.at(assigned))
        return;
    t.Clear();
    if (s.at(t))
        return;
    t.targs.resize(1);
    t.SetTotTargets(2);
    if (s.at(t))
        return;
    UsersMgr::sharedInstance().setCurrentUser(first);
    TransType fresh;
    UsersMgr::sharedInstance().setCurrentUser(second);
    fresh.SetTotTargets(20);
    if (s.at(fresh))
        return;
    const auto edit = NewTEditType();
    if (s.at(*edit->oldT))
        return;
}

} // namespace lines

// The buffers hold what a plain vector of lines made at once holds: the same lines, field by field,
// through sizing, growth, writes past the last line, blanking, copies and the editor changing.
TEST_F(TransTypeTest, LinesMadeWhenReachedHoldWhatLinesMadeAtOnceHold) {
    using namespace lines;
    const std::shared_ptr<TFUserMO> before = UsersMgr::sharedInstance().currentUser();
    const std::shared_ptr<TFUserMO> first = user(1);
    const std::shared_ptr<TFUserMO> second = user(2);
    int pictures = 0;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE(stop);
        Steps atOnce;
        atOnce.stop = stop;
        TargLines::setMakeAllAtOnce(true);
        run(atOnce, first, second);
        Steps reached;
        reached.stop = stop;
        TargLines::setMakeAllAtOnce(false);
        run(reached, first, second);
        ASSERT_EQ(atOnce.taken.has_value(), reached.taken.has_value());
        if (!atOnce.taken)
            break;
        ++pictures;
        const Shot& a = *atOnce.taken;
        const Shot& b = *reached.taken;
        EXPECT_EQ(a.lastTarg, b.lastTarg);
        EXPECT_EQ(a.maxTargs, b.maxTargs);
        ASSERT_EQ(a.lines.size(), b.lines.size());
        EXPECT_EQ(a.counts, b.counts);
        for (size_t i = 0; i < a.lines.size(); ++i)
            EXPECT_TRUE(same(a.lines[i], b.lines[i])) << "line " << i;
    }
    UsersMgr::sharedInstance().setCurrentUser(before);
    EXPECT_GT(pictures, 30);
    // A blank line is a default line.
    TransType t;
    EXPECT_TRUE(same(t.targs[5], Target()));
}
