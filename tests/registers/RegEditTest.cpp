// Editing and recording in the register on a company file: a new check is stored whole with its balancing
// line and the register moves on to a fresh blank line; a failed recording keeps what was typed; the
// fill-ins (a nameless line's name, the to-print word, a suggested number) never reach the store unless
// the user made them their own; a transaction matched to a downloaded one asks first.

#include "RegTestSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "prefs/Prefs.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "transactions/engine/TransRead.h"

using namespace txntest;

namespace {

// Adds nothing to RegFixture, whose helpers fill the company file, open the register and read the
// store back. Googletest builds a new fixture object for every TEST_F, so each test has to put its
// own transactions before it calls open.
class RegEditTest : public RegFixture {};

// With one check stored, row 0 holds it and row 1 is the blank line. Recording the blank line must
// turn row 1 into a stored row and leave the selection on a new blank line at row 2.
TEST_F(RegEditTest, ANewCheckIsStoredWholeWithTheSoundAndTheRegisterMovesToAFreshBlankLine) {
    putCheck(DateType(2, 4, 124), 2500);
    open();
    ASSERT_EQ(reg->txList->count, 1u);
    selectRow(1);
    ASSERT_TRUE(reg->atEndTx);
    ASSERT_TRUE(reg->objsReady);
    TEditType* e = RegObjGetTEdit(reg.get());
    // The blank line is edited through newTEdit, while a stored row is edited through curTEdit, so
    // a test has to pick the one that fits its row.
    ASSERT_EQ(e, reg->newTEdit.get());
    typeCheck(*e, 10000, 3);

    ASSERT_TRUE(RegObjRecordCurTx(reg.get(), true));
    EXPECT_EQ(sound.sounds, 1);
    // The list took the new line by its notice, and the register sits on a fresh blank line.
    ASSERT_EQ(reg->txList->count, 2u);
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_EQ(reg->curItem, 2);
    EXPECT_EQ(reg->listObj->selection, 2);
    const Target& blank = reg->newTEdit->newT->targs[0];
    // A fresh line may hold either an empty amount or a zero one. These are different values, and
    // both are accepted here.
    EXPECT_TRUE(blank.amount.IsEmpty() || IsZero(blank.amount));

    // The lines are read from the store rather than from the edit. The typed 10000 comes back as
    // -10000 on the source line's account 1 and +10000 on account 5, so the two lines sum to zero.
    const std::vector<Target> stored = storedLinesOf(reg->txList->item(1).recNum());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].accnt, 1);
    EXPECT_EQ(stored[0].amount, Money(-10000));
    EXPECT_EQ(stored[1].accnt, 5);
    EXPECT_EQ(stored[1].amount, Money(10000));
    // The check put before opening took 2500 and the recorded one 10000, so the ending balance is
    // -2500 - 10000 = -12500.
    EXPECT_EQ(BalCompare(ending, Money(-12500)), 0);
}

// Two failures are tried, one in the file's commit on the blank line and one in the engine's audit
// on a stored line. Both must answer 3, leave the typed values in the edit and leave the store as
// it was.
TEST_F(RegEditTest, AFailedRecordingKeepsTheLineWithItsEntries) {
    const uint32_t stored = putCheck(DateType(2, 4, 124), 2500);
    open();

    // A commit the file refuses: the save answers 3 and the blank line keeps the check.
    selectRow(1);
    typeCheck(*reg->newTEdit, 10000, 3);
    store::Error error;
    // The trigger aborts each insert into ZMASTERS, so a new transaction cannot be written while
    // it exists. It is dropped again before the checks that follow.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    EXPECT_EQ(RegObjSaveTEdit(reg.get()), 3);
    // The same refusal seen one level up: recording answers false, plays no sound and does not
    // move off the blank line.
    EXPECT_FALSE(RegObjRecordCurTx(reg.get(), false));
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(sound.sounds, 0);
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_EQ(reg->newTEdit->newT->targs[0].amount, Money(-10000));
    EXPECT_EQ(reg->newTEdit->newT->targs[1].accnt, 5);
    EXPECT_EQ(reg->txList->count, 1u);
    // Only the check put before opening is counted, so the refused save left no half-written
    // transaction behind.
    EXPECT_EQ(countOf(QStringLiteral("masters")), 1);

    // A recording the engine refuses (here its audit of a change): answer 3 as well, entries kept.
    selectRow(0);
    ASSERT_FALSE(reg->atEndTx);
    // Only the source line is changed by hand. The balancing line still holds 2500 and is brought
    // to 4000 by the save that finally succeeds, as the last check of this test shows.
    reg->curTEdit->newT->targs[0].amount = Money(-4000);
    // The refusal needs both the audit preference switched on and the fixture told to fail the
    // audit. Both are undone before the retry, which then saves the same edit without anything
    // being typed again.
    PrefGetPref()->setAuditEnabled(true);
    sound.auditFails = true;
    EXPECT_EQ(RegObjSaveTEdit(reg.get()), 3);
    EXPECT_EQ(reg->curTEdit->newT->targs[0].amount, Money(-4000));
    EXPECT_EQ(storedLinesOf(stored)[0].amount, Money(-2500));
    sound.auditFails = false;
    PrefGetPref()->setAuditEnabled(false);
    // Once the engine takes it, it is stored.
    EXPECT_EQ(RegObjSaveTEdit(reg.get()), 0);
    EXPECT_EQ(storedLinesOf(stored)[0].amount, Money(-4000));
    EXPECT_EQ(storedLinesOf(stored)[1].amount, Money(4000));
}

// FixupRegTrans sets the other line to the negated source amount, but only when that amount is
// neither zero nor empty. Otherwise the other line keeps what it had, here 700.
TEST_F(RegEditTest, TheOtherLineBalancesOnlyAgainstAnAmount) {
    open();
    selectRow(0);
    struct Case {
        const char* what;
        std::optional<int64_t> cents; // none: empty
        int64_t otherBefore;
        int64_t otherAfter;
    };
    const std::vector<Case> cases = {
        {"payment", -10000, 0, 10000},
        {"deposit", 2500, 0, -2500},
        {"zero", 0, 700, 700},
        {"empty", std::nullopt, 700, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEditType& e = *reg->newTEdit;
        e.newT->SetTotTargets(1);
        // The optional is tested for having a value, not for being nonzero, so the zero case
        // stores a real zero amount and only nullopt gives an empty one.
        e.newT->targs[0].amount = c.cents ? Money(*c.cents) : BalType(DollarType());
        e.newT->targs[1].amount = Money(c.otherBefore);
        FixupRegTrans(*RegObjEditConnection(reg.get()), reg.get(), e);
        EXPECT_EQ(e.newT->targs[1].amount, Money(c.otherAfter));
    }
    // A transaction of the source line alone gets its other line.
    reg->newTEdit->newT->lastTarg = 0;
    reg->newTEdit->newT->targs[0].amount = Money(-300);
    FixupRegTrans(*RegObjEditConnection(reg.get()), reg.get(), *reg->newTEdit);
    EXPECT_EQ(reg->newTEdit->newT->lastTarg, 1);
    EXPECT_EQ(reg->newTEdit->newT->targs[1].amount, Money(300));
}

// Two stored checks fill rows 0 and 1, so recording row 1 has to land on the blank line at row 2.
TEST_F(RegEditTest, RecordingTheLastStoredLineMovesToTheRowAfterIt) {
    putCheck(DateType(2, 4, 124), 2500);
    const uint32_t last = putCheck(DateType(9, 4, 124), 1000);
    open();
    selectRow(1);
    ASSERT_FALSE(reg->atEndTx);
    reg->curTEdit->newT->targs[reg->curLine].memo = QStringLiteral("corrected");
    ASSERT_TRUE(RegObjRecordCurTx(reg.get(), false));
    // Pending actions are run before the selection is read, so a move that was put off until then
    // is counted too.
    TFAction::processAllPending();
    EXPECT_EQ(reg->listObj->selection, 2);
    EXPECT_TRUE(reg->atEndTx);
    EXPECT_EQ(storedLinesOf(last)[0].memo, QStringLiteral("corrected"));
}

TEST_F(RegEditTest, TheToPrintWordInAnyCaseMarksTheLineAndLeavesTheNumberEmpty) {
    // The word is taken from the string resource rather than spelled out here, so the test follows
    // that text. An empty word would make the checks below meaningless, hence the assertion.
    const QString word = GetIndNSString(5200, 49);
    ASSERT_FALSE(word.isEmpty());
    open();
    for (const QString& typed : {word, word.toUpper(), word.toLower()}) {
        SCOPED_TRACE(typed.toStdString());
        // totalItems includes the blank line, which moves down one row with each check recorded by
        // this loop, so its row is worked out afresh every time.
        selectRow(reg->listObj->totalItems - 1);
        ASSERT_TRUE(reg->atEndTx);
        typeCheck(*reg->newTEdit, 1500, 3);
        reg->newTEdit->newT->targs[0].document = typed;
        ASSERT_TRUE(RegObjRecordCurTx(reg.get(), false));
        const std::vector<Target> stored = storedLinesOf(reg->txList->item(reg->txList->count - 1).recNum());
        ASSERT_FALSE(stored.empty());
        EXPECT_TRUE(stored[0].toPrint);
        EXPECT_TRUE(stored[0].document.isEmpty()) << stored[0].document.toStdString();
    }
    // A stored line marked to print shows the word while edited; replacing it unmarks the line.
    selectRow(0);
    // The store holds only the toPrint mark and an empty number. The word is put into the edit
    // when the row is selected, and toPrintFaked records that it was. Saving a different text,
    // here 2001, must clear the mark and store that text.
    Target& own = reg->curTEdit->newT->targs[reg->curLine];
    EXPECT_EQ(own.document, word);
    EXPECT_TRUE(reg->toPrintFaked);
    own.document = QStringLiteral("2001");
    ASSERT_EQ(RegObjSaveTEdit(reg.get()), 0);
    const std::vector<Target> stored = storedLinesOf(reg->txList->item(0).recNum());
    EXPECT_FALSE(stored[0].toPrint);
    EXPECT_EQ(stored[0].document, QStringLiteral("2001"));
}

TEST_F(RegEditTest, ANamelessLineAndASuggestedNumberAreSavedOnlyAsTheUserMadeThem) {
    // Deposits whose bank line is the second line: the name sits on the source line only.
    std::vector<uint32_t> first, second;
    // The bank line is index 1 and carries no name; names 1 and 2 sit on the lines at index 0.
    // That is what makes the register borrow a name for display.
    put(2, DateType(2, 4, 124), {{3, -5000, 1}, {1, 5000}}, &first);
    put(2, DateType(3, 4, 124), {{3, -6000, 2}, {1, 6000}}, &second);
    numberText = QStringLiteral("DEP");
    open();
    struct Case {
        const char* what;
        int row;
        int16_t newName;   // 0: the name left as shown
        QString newNumber; // empty: the number left as shown
        int16_t wantName;
        QString wantNumber;
    };
    const std::vector<Case> cases = {
        {"both left alone", 0, 0, QString(), 0, QString()},
        {"both made the user's own", 1, 4, QStringLiteral("777"), 4, QStringLiteral("777")},
    };
    // Record numbers of the two bank lines, indexed by register row. The earlier date was put
    // first, so row 0 matches the first deposit.
    const uint32_t lines[2] = {first[1], second[1]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectRow(c.row);
        ASSERT_EQ(reg->curLine, 1);
        Target& own = reg->curTEdit->newT->targs[1];
        // Shown while edited: the other line's name and the suggested number.
        EXPECT_EQ(own.name, c.row == 0 ? 1 : 2);
        EXPECT_EQ(own.document, QStringLiteral("DEP"));
        EXPECT_TRUE(reg->nameFaked && reg->numFaked);
        // The memo gives the save a real change even when both fill-ins are left alone. Reading it
        // back shows that the line was written, so an empty stored name or number is not just the
        // result of a skipped save.
        own.memo = QStringLiteral("checked");
        if (c.newName != 0) {
            own.name = c.newName;
            // The name was assigned straight into the record, so the form manager's change notice
            // for the payee field is sent by hand. The number below is handled the same way.
            RegObjFMProc(reg->formMgr.get(), kFMObjChanged, nullptr, kRegFieldPayee, 0, 0, 0);
        }
        if (!c.newNumber.isEmpty()) {
            own.document = c.newNumber;
            RegObjFMProc(reg->formMgr.get(), kFMObjChanged, nullptr, kRegFieldNumber, 0, 0, 0);
        }
        ASSERT_EQ(RegObjSaveTEdit(reg.get()), 0);
        const Target stored = storedLine(lines[size_t(c.row)]);
        EXPECT_EQ(stored.name, c.wantName);
        EXPECT_EQ(stored.document, c.wantNumber);
        EXPECT_EQ(stored.memo, QStringLiteral("checked"));
    }
}

// Fill-ins make the edit differ from the stored line, yet asking whether it changed must answer
// no, both directly and through the form manager's dirty message. The question must also leave the
// fill-ins in place.
TEST_F(RegEditTest, UnchangedFillInsDoNotCountAsAChange) {
    std::vector<uint32_t> lines;
    put(2, DateType(2, 4, 124), {{3, -5000, 1}, {1, 5000}}, &lines);
    numberText = QStringLiteral("DEP");
    open();
    selectRow(0);
    ASSERT_TRUE(reg->nameFaked && reg->numFaked);
    EXPECT_FALSE(IsCurTransModified(reg.get()));
    EXPECT_EQ(RegObjFMProc(reg->formMgr.get(), kFMIsDirty, nullptr, 0, 0, 0, 0), 0);
    // The fill-ins are still shown afterwards.
    EXPECT_EQ(reg->curTEdit->newT->targs[1].document, QStringLiteral("DEP"));
    reg->curTEdit->newT->targs[1].memo = QStringLiteral("x");
    EXPECT_TRUE(IsCurTransModified(reg.get()));
}

// A question appears only for stored cleared value 1 with asking turned on. The two cases that
// expect no question still have No waiting as the answer, so a question asked by mistake would
// also stop the recording and fail the case.
TEST_F(RegEditTest, AMatchedTransactionAsksOnlyWhenStoredMatchedAndAsked) {
    struct Case {
        const char* what;
        uint8_t storedCleared;
        bool ask;
        int answer; // 1 Yes, 2 No
        bool asked;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"matched, asked, No", 1, true, 2, true, false},
        {"matched, asked, Yes", 1, true, 1, true, true},
        {"matched, not asked", 1, false, 2, false, true},
        {"cleared, asked", 2, true, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> lines;
        const uint32_t master = put(3, DateType(2, 4, 124), {{1, -2500, 3}, {5, 2500}}, &lines);
        {
            // The downloaded id and the cleared value are written through a separate connection
            // and saved before the register opens, so the register finds them already stored.
            auto fresh = freshConnection();
            store::ObjectPtr m = MasterMOForRecNum(*fresh, master);
            m->setValue(u"fiTID", QStringLiteral("FIT-1"));
            store::ObjectPtr l = TargetMOForRecNum(*fresh, lines[0], true);
            l->setValue(u"cleared", int(c.storedCleared));
            ASSERT_TRUE(fresh->managedObjectContext()->save());
        }
        open();
        // Transactions from earlier passes stay in the file, so the one just put is taken from the
        // last stored row.
        selectRow(int(reg->txList->count) - 1);
        ASSERT_FALSE(reg->atEndTx);
        reg->curTEdit->newT->targs[0].memo = QStringLiteral("changed");
        // Alerts from earlier passes must not count as asked in this one. The responses are
        // cleared at the end for a similar reason: a case without a question leaves its answer
        // unused.
        alerts.shown.clear();
        alerts.answer(c.answer);
        EXPECT_EQ(RegObjRecordCurTx(reg.get(), c.ask), c.recorded);
        const bool asked = std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& r) {
            return r.message == RegMatchedTitle() || r.windowTitle == RegMatchedTitle();
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(storedLine(lines[0]).memo == QStringLiteral("changed"), c.recorded);
        alerts.responses.clear();
        closeRegister();
    }
}

// The flag calls act on the line being edited: setting makes its cleared value 1, the value the
// matched test above stores, and clearing returns it to 0. Nothing is saved here.
TEST_F(RegEditTest, TheMatchedFlagMarksTheRegisterLine) {
    putCheck(DateType(2, 4, 124), 2500);
    open();
    RegObjSetMatchedFlag(reg.get()); // nothing selected: nothing happens
    selectRow(0);
    RegObjSetMatchedFlag(reg.get());
    EXPECT_EQ(reg->curTEdit->newT->targs[reg->curLine].cleared, 1);
    RegObjClearMatchedFlag(reg.get());
    EXPECT_EQ(reg->curTEdit->newT->targs[reg->curLine].cleared, 0);
}

// The answers of RegObjQueryClose are 0 when the register may close, either unchanged or with
// changes dropped, 1 for Save and 2 for Cancel.
TEST_F(RegEditTest, ClosingAsksAboutChangesAndCancelKeepsTheRegisterOpen) {
    putCheck(DateType(2, 4, 124), 2500);
    open();
    selectRow(0);
    // Nothing changed: the register may close.
    EXPECT_EQ(RegObjQueryClose(reg.get()), 0);
    // This call takes no register and returns a reference to a flag, so its value is not tied to
    // the register under test. It is reset before every further query so that each starts from the
    // same state.
    RegAlreadyCheckedForSave() = false;
    reg->curTEdit->newT->targs[reg->curLine].memo = QStringLiteral("unsaved");
    struct Case {
        const char* what;
        int button; // Save, Don't Save, Cancel
        int16_t want;
    };
    // The memo is typed once for all three passes. The edit must therefore still count as changed
    // in the cancel pass, although the save pass came before it.
    for (const Case& c : std::vector<Case>{{"save", 1, 1}, {"cancel", 3, 2}, {"don't save", 2, 0}}) {
        SCOPED_TRACE(c.what);
        RegAlreadyCheckedForSave() = false;
        alerts.answer(c.button);
        EXPECT_EQ(RegObjQueryClose(reg.get()), c.want);
        alerts.responses.clear();
    }
}

TEST_F(RegEditTest, LeavingTheDateBackwardGoesToTheLastFieldOfTheFrame) {
    open();
    selectRow(0);
    uint32_t oneLine = kRegNoFrame, twoLine = kRegNoFrame;
    const uint32_t first = RegRegisterBuiltIns();
    // Ids start at the first built-in, while the count covers every registered frame, so the range
    // may run past the last id. The null test skips such ids.
    for (uint32_t id = first; id < first + RegFrameCount(); ++id)
        if (const RegFrame* f = RegFrameForID(id)) {
            if (f->lines == 1 && oneLine == kRegNoFrame)
                oneLine = id;
            if (f->lines == 2 && twoLine == kRegNoFrame)
                twoLine = id;
        }
    ASSERT_NE(oneLine, kRegNoFrame);
    ASSERT_NE(twoLine, kRegNoFrame);
    RegObjSetFrame(reg.get(), oneLine);
    // Going backward from the date must wrap to the frame's last field: the left amount in a
    // one-line frame, the memo in a two-line one. The target is returned wrapped by
    // FormMgrSetExitField, and 0 means no override.
    EXPECT_EQ(RegObjFieldLeft(reg.get(), kRegFieldDate, -1), FormMgrSetExitField(kRegFieldAmountLeftA));
    RegObjSetFrame(reg.get(), twoLine);
    EXPECT_EQ(RegObjFieldLeft(reg.get(), kRegFieldDate, -1), FormMgrSetExitField(kRegFieldMemo));
    // Forward in an account register: the form manager's own order.
    EXPECT_EQ(RegObjFieldLeft(reg.get(), kRegFieldDate, 1), 0);
}

TEST_F(RegEditTest, OutsideAnAccountRegisterTheOtherLineFollowsTheAmountAndItsRate) {
    open();
    selectRow(0);
    reg->fsAccountReg = false;
    struct Case {
        const char* what;
        std::optional<int> quantity; // none: empty
        int64_t rateCents;
    };
    // The source amount is 100.00, so line 1's amount is -100.00.
    const std::vector<Case> cases = {
        {"no quantity: the rate is the amount", std::nullopt, -10000},
        {"two: half of it", 2, -5000},
        {"zero quantity: the amount negated", 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransType& t = *reg->newTEdit->newT;
        t.SetTotTargets(1);
        // An empty quantity and a zero one are separate cases. For the amount -10000, empty gives
        // the rate -10000, two gives -10000 / 2 = -5000, and zero, which cannot divide, gives
        // +10000.
        t.targs[1].quantity = c.quantity ? Qty(*c.quantity) : BalType(QuantityType());
        t.targs[0].amount = Money(10000);
        RegObjFieldChanged(reg.get(), kRegFieldAmountSigned);
        EXPECT_EQ(t.targs[1].amount, Money(-10000));
        EXPECT_EQ(BalCompare(t.targs[1].unitPrice, Money(c.rateCents)), 0)
            << Bal2Double(t.targs[1].unitPrice);
    }
    // An emptied source amount empties line 1's amount, rate and quantity.
    TransType& t = *reg->newTEdit->newT;
    t.targs[0].amount = DollarType();
    RegObjFieldChanged(reg.get(), kRegFieldAmountSigned);
    EXPECT_TRUE(t.targs[1].amount.IsEmpty());
    EXPECT_TRUE(t.targs[1].unitPrice.IsEmpty());
    EXPECT_TRUE(t.targs[1].quantity.IsEmpty());
}

} // namespace
