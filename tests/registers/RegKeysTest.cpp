// The register's keys and commands over dated lines of a company file: the month keys, first and last
// line, Home once and twice, the arrows at the ends, a line that cannot be saved keeping the selection,
// and delete on the blank line discarding without a question.

#include "RegTestSupport.h"

#include "core/base/Undo.h"
#include "prefs/Prefs.h"

namespace {

class RegKeysTest : public RegFixture {
protected:
    // Feb 10, Apr 2, Apr 15, Apr 30, May 10, May 31, Jun 5 (rows 0 to 6); the blank line is row 7.
    void fillDated() {
        for (DateType d :
             {DateType(10, 2, 124), DateType(2, 4, 124), DateType(15, 4, 124), DateType(30, 4, 124),
              DateType(10, 5, 124), DateType(31, 5, 124), DateType(5, 6, 124)})
            lines.push_back(putCheck(d, 1000 + int64_t(lines.size())));
    }
    std::vector<uint32_t> lines;
};

TEST_F(RegKeysTest, TheLineKeysMoveByMonthAndToTheEnds) {
    fillDated();
    open();
    ASSERT_EQ(reg->txList->count, 7u);
    struct Case {
        const char* what;
        int from;
        uint16_t key;
        int want;
    };
    const std::vector<Case> cases = {
        {"516 on the 15th: that month's last day", 2, RegKey::kMonthForward, 3},
        {"516 on a month's last day: the next month's", 3, RegKey::kMonthForward, 5},
        {"516 with no line after: the last row", 5, RegKey::kMonthForward, 7},
        {"515: the first line of the month before", 4, RegKey::kMonthBack, 1},
        {"515 from June", 6, RegKey::kMonthBack, 4},
        {"515 landing on itself: one line up", 1, RegKey::kMonthBack, 0},
        {"515 across an empty month", 2, RegKey::kMonthBack, 1},
        {"515 on line 0 stays", 0, RegKey::kMonthBack, 0},
        {"519 first line", 4, RegKey::kFirstLine, 0},
        {"520 last row", 0, RegKey::kLastLine, 7},
        {"Home twice: line 0", 5, RegKey::kHomeTwice, 0},
        {"End twice: the last row", 1, RegKey::kEndTwice, 7},
        {"Up", 3, RegKey::kUp, 2},
        {"Up on line 0 stays", 0, RegKey::kUp, 0},
        {"Down", 3, RegKey::kDown, 4},
        {"Down onto the blank line", 6, RegKey::kDown, 7},
        {"Down on the blank line stays", 7, RegKey::kDown, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectRow(c.from);
        ASSERT_EQ(reg->curItem, c.from);
        EXPECT_TRUE(HandleRegBeforeKey(reg.get(), c.key));
        TFAction::processAllPending();
        EXPECT_EQ(reg->listObj->selection, c.want);
        EXPECT_EQ(reg->curItem, c.want);
    }
    // Keys the register takes before the fields, and one it leaves to them.
    for (uint16_t key : {uint16_t(9), uint16_t(25), RegKey::kMonthBack, RegKey::kMonthForward,
                         RegKey::kFirstLine, RegKey::kLastLine, RegKey::kHomeOnce, RegKey::kEndTwice,
                         RegKey::kUp, RegKey::kDown, RegKey::kPageUp, RegKey::kPageDown})
        EXPECT_TRUE(RegTakesKeyFirst(key)) << key;
    EXPECT_FALSE(RegTakesKeyFirst('a'));
    EXPECT_FALSE(HandleRegBeforeKey(reg.get(), 'a'));
}

TEST_F(RegKeysTest, DownStaysOnTheLastLineWithoutABlankLine) {
    fillDated();
    open(false);
    selectRow(6);
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kDown));
    TFAction::processAllPending();
    EXPECT_EQ(reg->listObj->selection, 6);
    // The last row is the last transaction.
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kFirstLine));
    TFAction::processAllPending();
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kLastLine));
    TFAction::processAllPending();
    EXPECT_EQ(reg->listObj->selection, 6);
}

TEST_F(RegKeysTest, HomeOnceFocusesTheFirstFieldAndTwiceGoesToLineZero) {
    fillDated();
    open();
    selectRow(4);
    ASSERT_TRUE(reg->objsReady);
    ASSERT_EQ(GetFirstRegField(reg.get()), kRegFieldDate);
    ASSERT_EQ(GetLastRegField(reg.get()), kRegFieldMemo);
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kHomeOnce));
    EXPECT_EQ(RegObjGetCurFieldID(reg.get()), kRegFieldDate);
    EXPECT_EQ(reg->curItem, 4);
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kEndOnce));
    EXPECT_EQ(RegObjGetCurFieldID(reg.get()), kRegFieldMemo);
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kHomeTwice));
    TFAction::processAllPending();
    EXPECT_EQ(reg->curItem, 0);
    // The form manager asks the register about these keys first.
    EXPECT_EQ(RegObjFMProc(reg->formMgr.get(), kFMIsManeuveringKey, nullptr, 0, RegKey::kHomeOnce, 0, 0), 1);
    EXPECT_EQ(RegObjFMProc(reg->formMgr.get(), kFMIsManeuveringKey, nullptr, 0, 'x', 0, 0), 0);
}

TEST_F(RegKeysTest, ALineThatCannotBeSavedKeepsTheSelection) {
    fillDated();
    open();
    selectRow(3);
    reg->curTEdit->newT->targs[reg->curLine].amount = Money(-9900);
    PrefGetPref()->setAuditEnabled(true);
    sound.auditFails = true;
    alerts.answer(1); // save when asked
    EXPECT_TRUE(HandleRegBeforeKey(reg.get(), RegKey::kDown));
    TFAction::processAllPending();
    EXPECT_EQ(reg->listObj->selection, 3);
    EXPECT_EQ(reg->curItem, 3);
    EXPECT_EQ(reg->curTEdit->newT->targs[reg->curLine].amount, Money(-9900));
    EXPECT_FALSE(GotoRegLine(reg.get(), 0, true));
    EXPECT_EQ(reg->listObj->selection, 3);
    sound.auditFails = false;
    PrefGetPref()->setAuditEnabled(false);
    // Once it saves, the move goes ahead.
    alerts.answer(1);
    EXPECT_TRUE(GotoRegLine(reg.get(), 0, true));
    TFAction::processAllPending();
    EXPECT_EQ(reg->curItem, 0);
    EXPECT_EQ(storedLine(lines[3]).amount, Money(-9900));
}

TEST_F(RegKeysTest, DeleteOnTheBlankLineDiscardsWithoutAsking) {
    fillDated();
    open();
    selectRow(7);
    ASSERT_TRUE(reg->atEndTx);
    typeCheck(*reg->newTEdit, 4200, 3);
    alerts.shown.clear();
    EXPECT_TRUE(RegObjDoCommand(reg.get(), 117, true));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_TRUE(reg->atEndTx);
    const Target& source = reg->newTEdit->newT->targs[0];
    EXPECT_TRUE(source.amount.IsEmpty() || IsZero(source.amount));
    EXPECT_EQ(source.name, 0);
    EXPECT_EQ(reg->txList->count, 7u);
    EXPECT_EQ(countOf(QStringLiteral("masters")), 7);
}

TEST_F(RegKeysTest, TheMenuItemsFollowTheSelectedLine) {
    fillDated();
    open();
    auto enabled = [&](int tag) { return RegObjValidateMenuItem(reg.get(), FormMenuItem{tag, nullptr}); };
    selectRow(7);
    EXPECT_TRUE(enabled(110));
    EXPECT_TRUE(enabled(117));
    EXPECT_FALSE(enabled(118)); // memorize: not on the blank line
    EXPECT_FALSE(enabled(216)); // void: not on the blank line
    EXPECT_FALSE(enabled(253));
    EXPECT_FALSE(enabled(852)); // a register is printed, never e-mailed
    EXPECT_TRUE(enabled(9));
    EXPECT_TRUE(enabled(853));
    selectRow(2);
    EXPECT_TRUE(enabled(216));
    readOnlyAnswer = 1;
    selectRow(3);
    EXPECT_TRUE(reg->readOnly);
    EXPECT_FALSE(reg->objsReady);
    EXPECT_FALSE(enabled(216));
}

// The menu's own item reaches the transaction's validation, which names the kind in its title.
TEST_F(RegKeysTest, TheMenuItemIsRetitledForTheSelectedTransaction) {
    fillDated();
    open();
    class Titled : public TFValidatedItem {
    public:
        explicit Titled(int tag) : tag_(tag) {}
        int tag() const override { return tag_; }
        bool canTakeTitle() const override { return true; }
        void setTitle(const QString& t) override { title = t; }
        QString title;

    private:
        int tag_;
    };
    selectRow(2);
    Titled remove(117);
    EXPECT_TRUE(RegObjValidateMenuItem(reg.get(), FormMenuItem{remove.tag(), &remove}));
    EXPECT_EQ(remove.title, QStringLiteral("Delete Check"));
}

} // namespace
