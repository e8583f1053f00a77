// The open transaction's default commands, their validation, the notices that reach an open form, list
// entries changing under it and the address-block key moves. The steps of other areas are recorded by
// the hooks.

#include "transactions/actions/TransCommands.h"

#include "../TxnFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using txntest::Money;

// Fixture whose hooks write a short text into calls instead of doing the step. Comparing the whole
// list then checks which steps ran, with which arguments, in which order, and that nothing else
// was recorded. The plain members below steer what the hooks answer, so a test changes a flag
// rather than a hook.
class TransCommandsTest : public txntest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The hooks are one shared object reached by reference. Assigning a fresh one first means
        // that a hook not set below is empty, whatever ran before.
        TEditCommandHooks& h = tEditCommandHooks();
        h = TEditCommandHooks();
        // The lambda keeps a pointer to this fixture, and every hook built on it carries that
        // pointer along. This is why TearDown has to replace the hooks before the fixture goes.
        auto note = [this](const QString& what) { calls << what; };
        h.formAbort = [note](TFWindowRef) { note(QStringLiteral("abort")); };
        h.formRestart = [note](TFWindowRef) { note(QStringLiteral("restart")); };
        h.formRedraw = [note](TFWindowRef, void*) { note(QStringLiteral("redraw")); };
        h.presentMultiUserError = [note](TFWindowRef, int16_t code) {
            note(QStringLiteral("error %1").arg(code));
        };
        // Reads the member at call time, so a test can flip fieldValid after SetUp and the next
        // command sees it.
        h.currentFieldValidates = [this](TFWindowRef) { return fieldValid; };
        h.modalWindowIsUp = [this] { return modal; };
        h.isMultiUser = [this] { return multiUser; };
        h.deleteTrans = [this, note](TFWindowRef, TEditType&) {
            note(QStringLiteral("delete"));
            // The step is recorded even when it is told to fail, which lets a test tell a failed
            // delete from one never tried.
            return deleteSucceeds;
        };
        h.undoFormChanges = [note](TFWindowRef, TEditType&) { note(QStringLiteral("undo")); };
        // The comma operator records the step first and then returns true, so these hooks report
        // success.
        h.memorizeTrans = [note](TFWindowRef, TEditType&) { return note(QStringLiteral("memorize")), true; };
        h.voidTrans = [note](TFWindowRef, TEditType&) { return note(QStringLiteral("void")), true; };
        h.duplicateTrans = [note](TFWindowRef, TEditType&) {
            return note(QStringLiteral("duplicate")), true;
        };
        h.newTrans = [note](int16_t view) -> TFWindowRef {
            note(QStringLiteral("new %1").arg(view));
            // A null window stands for a form that did not open. The command counts as handled in
            // that case, and a test that needs the other outcome replaces this hook.
            return nullptr;
        };
        h.notepad = [note](int16_t name) { note(QStringLiteral("notepad %1").arg(name)); };
        h.colorPanel = [note](int16_t accnt, TFWindowRef) { note(QStringLiteral("colour %1").arg(accnt)); };
        h.canReconcile = [](int16_t accnt) { return accnt == 5; };
        h.reconcile = [note](int16_t accnt) { note(QStringLiteral("reconcile %1").arg(accnt)); };
        h.regAccnt = [note](int16_t accnt) { note(QStringLiteral("register %1").arg(accnt)); };
        h.rptGlance = [note](int16_t report, int16_t name) {
            note(QStringLiteral("glance %1 %2").arg(report).arg(name));
        };
        h.rptGlanceBal = [note](int16_t name) { note(QStringLiteral("balance %1").arg(name)); };
        // Only view 4 has a history, so the same stored transaction in view 3 must refuse command
        // 121.
        h.historyAvailable = [](int16_t view) { return view == 4; };
        h.transHistory = [note](uint32_t line) { note(QStringLiteral("history %1").arg(line)); };
        h.makeReport = [note](const TEditReportRequest& r) {
            // The three values tell a report on the open transaction from a general one: for
            // transaction 42 the text ends in "trans 42 one 1".
            note(QStringLiteral("report %1 trans %2 one %3")
                     .arg(r.report)
                     .arg(r.transNum)
                     .arg(r.oneTransaction));
            return true;
        };
        h.scrapTransView = [this] { return scrapView; };
        h.headerExists = [this](uint32_t) { return headerStillThere; };
        // The offset makes the origin of an account visible: item 4 gives 104, a number no line of
        // the buffer starts with.
        h.payrollLiabilityAccount = [](int16_t item) { return int16_t(item + 100); };
        // Sale and purchase accounts lie in different ranges, so a wrong choice shows at once:
        // item 9 gives 49 for a sale and 69 for a purchase.
        h.itemAccount = [](int16_t item, bool purchase) { return int16_t(purchase ? 60 + item : 40 + item); };
        h.nameAddress = [](int16_t name, bool shipTo) {
            std::array<QString, 5> lines;
            // Only the first of the five address lines is filled. The prefix shows which address
            // was asked for and the number shows for which name, as in "Ship 8".
            lines[0] = QStringLiteral("%1 %2")
                           .arg(shipTo ? QStringLiteral("Ship") : QStringLiteral("Bill"))
                           .arg(name);
            return lines;
        };
        h.setExitField = [this](int32_t field) { exitField = field; };
        // Most tests share this stored invoice. Those that need another view or a new transaction
        // build their own buffer with makeEdit.
        edit = makeEdit(4, true);
    }
    void TearDown() override {
        // Drops the lambdas that point into this fixture, so that a later test cannot call into a
        // destroyed object.
        tEditCommandHooks() = TEditCommandHooks();
        EngineTest::TearDown();
    }

    // An invoice-like buffer: line 0 on account 5 and name 7, two distribution lines.
    std::unique_ptr<TEditType> makeEdit(int16_t view, bool isStored) {
        auto e = NewTEditType();
        e->newT = NewTransType();
        e->newT->SetTotTargets(2);
        e->newT->targs[0].accnt = 5;
        e->newT->targs[0].name = 7;
        e->newT->targs[1].accnt = 30;
        e->newT->targs[1].item = 9;
        e->newT->targs[2].accnt = 31;
        e->newT->targs[2].name = 7;
        e->newT->readRecNum = isStored ? 500 : 0;
        e->newT->firstTarg = isStored ? 501 : 0;
        e->newT->transNum = isStored ? 42 : 0;
        // A separate copy taken after the fields are set, so both buffers start equal and a test
        // can tell whether a change reached one or both. Lines added to newT later are not in it.
        e->oldT = std::make_shared<TransType>(*e->newT);
        e->recMode = isStored ? 1 : 0;
        e->view = view;
        return e;
    }

    QObject window;
    QStringList calls;
    std::unique_ptr<TEditType> edit;
    // The defaults describe the plain case: valid field, no modal window, single user, a delete
    // that works and a header still on file. Each test changes just the one it is about.
    bool fieldValid = true;
    bool modal = false;
    bool multiUser = false;
    bool deleteSucceeds = true;
    bool headerStillThere = true;
    // Zero matches neither view used in the paste checks, so Paste starts out disabled.
    int16_t scrapView = 0;
    int32_t exitField = 0;
};

// A menu item as validation sees it.
struct Item : TFValidatedItem {
    explicit Item(int t) : tagValue(t) {}
    int tag() const override { return tagValue; }
    // Validation may set a title on this item, which is what lets the tests read it back.
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& t) override { title = t; }
    int tagValue;
    // Stays empty when validation sets no title, and the table's title 0 relies on that.
    QString title;
};

// Each row gives a command, the view, whether the transaction is stored, the returned value and
// the one step expected. The same command can lead elsewhere by state: 117 deletes a stored
// transaction but undoes the changes of a new one.
TEST_F(TransCommandsTest, CommandsReachTheirSteps) {
    const struct {
        int32_t command;
        int16_t view;
        bool stored;
        bool handled;
        const char* call; // nullptr: nothing is called
    } cases[] = {
        {117, 4, true, true, "delete"},      {117, 4, false, true, "undo"},
        {118, 4, false, true, "memorize"},   {119, 4, true, true, "notepad 7"},
        {120, 4, true, true, "colour 5"},    {121, 4, true, true, "history 501"},
        {121, 4, false, false, nullptr},     {121, 3, true, false, nullptr}, // the view has no history
        {141, 4, true, true, "reconcile 5"}, {142, 3, true, true, "register 5"},
        {142, 8, true, false, nullptr}, // a journal entry opens no register
        {209, 4, true, true, "glance 23 7"}, {216, 4, true, true, "void"},
        {257, 4, false, false, nullptr},     {298, 4, true, true, "report 114 trans 42 one 1"},
        {298, 4, false, false, nullptr},     {916, 4, true, true, "balance 7"},
        {1170, 4, true, true, "duplicate"},  {116, 4, true, true, "new 4"},
        {116, 15, true, true, "new 1"},      {116, 14, true, true, "new 3"},
        {999, 4, true, false, nullptr},
    };
    // A new buffer for every row keeps one command's changes out of the next row.
    for (const auto& c : cases) {
        calls.clear();
        auto e = makeEdit(c.view, c.stored);
        EXPECT_EQ(TEditDoMenuCommand(c.command, &window, *e), c.handled) << c.command << " view " << c.view;
        // A row without a call expects an empty list, so a command that returns false and still
        // runs a recorded step fails here.
        EXPECT_EQ(calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList())
            << c.command << " view " << c.view << ": " << calls.join(QStringLiteral(", ")).toStdString();
    }

    // The quick report waits for the current field to be valid.
    calls.clear();
    // The command still returns true although no report is made: it was recognised, and the
    // invalid field only stopped the step.
    fieldValid = false;
    EXPECT_TRUE(TEditDoMenuCommand(209, &window, *edit));
    EXPECT_TRUE(calls.isEmpty());
    // A new transaction whose window opens is not "handled".
    tEditCommandHooks().newTrans = [this](int16_t) -> TFWindowRef { return &window; };
    // Same command as the "new 4" row, which returned true with a null window. The returned window
    // alone turns the result around.
    EXPECT_FALSE(TEditDoMenuCommand(116, &window, *edit));
}

// The command is handled, and the list holds the delete alone: an "abort" after it would mean that
// the form closed over a transaction that still exists.
TEST_F(TransCommandsTest, AFailedDeleteKeepsTheFormOpen) {
    deleteSucceeds = false;
    EXPECT_TRUE(TEditDoMenuCommand(117, &window, *edit));
    EXPECT_EQ(calls, QStringList{QStringLiteral("delete")});
    // Without the delete step the item is disabled rather than doing nothing.
    tEditCommandHooks().deleteTrans = nullptr;
    Item item(117);
    // With the hook in place the same stored transaction has 117 enabled, so the empty hook is the
    // only reason for the refusal.
    EXPECT_FALSE(TEditNS::validateUserInterfaceItem(*edit, item));
}

TEST_F(TransCommandsTest, ValidationEnablesAndRetitles) {
    // The form's own name, which goes into the retitled Paste item further down.
    const QString invoice = GetTransViewString(4);
    const struct {
        int tag;
        int16_t view;
        bool stored;
        bool enabled;
        int16_t title; // 0: none
    } cases[] = {
        {114, 4, true, false, 206},   {117, 4, true, true, 209},  {117, 4, false, false, 209},
        {119, 4, true, true, 0},      {120, 4, true, true, 0},    {121, 4, true, true, 0},
        {121, 4, false, false, 0},    {141, 4, true, true, 0},    {142, 8, true, false, 0},
        {257, 4, true, true, 0},      {257, 4, false, false, 0},  {910, 21, true, false, 0},
        {910, 4, true, true, 0},      {1170, 4, true, true, 240}, {1170, 6, true, false, 240},
        {1170, 4, false, false, 240}, {209, 4, false, true, 0},   {916, 4, false, true, 0},
        {4242, 4, true, false, 0},
    };
    for (const auto& c : cases) {
        auto e = makeEdit(c.view, c.stored);
        Item item(c.tag);
        // Tags are checked against view and stored state together: 257 and 1170 need a stored
        // transaction, while 209 and 916 work on a new one as well.
        EXPECT_EQ(TEditNS::validateUserInterfaceItem(*e, item), c.enabled) << c.tag << " view " << c.view;
        // The title is set whether or not the item is enabled: 1170 in view 6 is disabled and
        // still gets title 240 with that view's name.
        EXPECT_EQ(item.title.toStdString(),
                  c.title ? MenuItemNSString(c.title, GetTransViewString(c.view)).toStdString()
                          : std::string())
            << c.tag;
    }
    // Paste follows the scrap's view.
    Item paste(14);
    // The scrap's view is 0 here, the open form's is 4. Paste needs the two to be equal, and so
    // view 3 is refused again below.
    EXPECT_FALSE(TEditNS::validateUserInterfaceItem(*edit, paste));
    scrapView = 4;
    EXPECT_TRUE(TEditNS::validateUserInterfaceItem(*edit, paste));
    EXPECT_EQ(paste.title, MenuItemNSString(202, invoice));
    scrapView = 3;
    EXPECT_FALSE(TEditNS::validateUserInterfaceItem(*edit, paste));
    // Nothing while a modal window is up.
    modal = true;
    // Item 119 was enabled for this buffer in the table above, so a refusal can only come from the
    // modal window.
    Item notepad(119);
    EXPECT_FALSE(TEditNS::validateUserInterfaceItem(*edit, notepad));
}

TEST_F(TransCommandsTest, NoticesOfTheOpenTransaction) {
    // Both other buffers carry header number 500 like the open one. They differ as objects, and
    // that is how a notice from elsewhere is told from the form's own.
    auto other = makeEdit(4, true);
    auto otherView = makeEdit(3, true);
    const struct {
        const char* what;
        // In these rows a notice holds its kind, the transaction's header number, a second number,
        // the buffer it came from and whether another client sent it.
        TEditNotice notice;
        bool withWindow;
        bool headerThere;
        bool result;
        const char* call;
        const char* action;
    } cases[] = {
        {"deleted here", {14, 500, 0, other.get(), false}, true, true, true, "abort", ""},
        {"deleted by another client", {14, 500, 0, other.get(), true}, true, true, true, "error 9", ""},
        {"deleted, no window", {14, 500, 0, other.get(), false}, false, true, true, nullptr, kFormWinAbort},
        {"our own delete", {14, 500, 0, edit.get(), false}, true, true, false, nullptr, ""},
        {"another transaction", {14, 777, 0, other.get(), false}, true, true, false, nullptr, ""},
        {"changed in the same view", {15, 500, 0, other.get(), false}, true, true, true, "restart", ""},
        {"changed into another view", {15, 500, 0, otherView.get(), false}, true, true, true, "abort", ""},
        {"changed, no window", {15, 500, 0, other.get(), false}, false, true, true, nullptr, kFormWinRestart},
        {"links changed", {16, 500, 0, otherView.get(), false}, true, true, true, "restart", ""},
        {"changed but gone", {15, 500, 0, other.get(), false}, true, false, false, nullptr, ""},
        {"another notice", {30, 500, 0, other.get(), false}, true, true, false, nullptr, ""},
    };
    for (const auto& c : cases) {
        calls.clear();
        headerStillThere = c.headerThere;
        QString action;
        // With a window the step runs through a hook and action stays empty. Without one no hook
        // runs and the caller gets the name of the action instead. A notice that does not concern
        // this form leaves both empty and returns false.
        EXPECT_EQ(TEditDefNotifyProc(c.withWindow ? &window : nullptr, *edit, c.notice, &action), c.result)
            << c.what;
        EXPECT_EQ(calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList()) << c.what;
        EXPECT_EQ(action.toStdString(), std::string(c.action)) << c.what;
    }
    // A new transaction is never the one deleted.
    auto fresh = makeEdit(4, false);
    // The header number 0 in the notice equals readRecNum of an unstored buffer, so comparing the
    // numbers alone would take this for a match.
    EXPECT_FALSE(TEditDefNotifyProc(&window, *fresh, {14, 0, 0, other.get(), false}, nullptr));
}

TEST_F(TransCommandsTest, MergedNamesMoveInBothCopies) {
    // Name 7 merged into name 8.
    TEditNotice merge{23, 2 | (7 << 16), 8, nullptr, false};
    // The second value packs the list into the low 16 bits and the entry that goes into the high
    // ones: 2 | (7 << 16) is list 2, entry 7. The third value, 8, is the entry that stays. The
    // result is false although the buffer was changed and redrawn.
    EXPECT_FALSE(TEditDefNotifyProc(&window, *edit, merge, nullptr));
    EXPECT_EQ(calls, QStringList{QStringLiteral("redraw")});
    for (const TransType* t : {edit->newT.get(), edit->oldT.get()}) {
        EXPECT_EQ(t->targs[0].name, 8);
        EXPECT_EQ(t->targs[2].name, 8);
        EXPECT_EQ(t->addr[0], QStringLiteral("Bill 8"));
        EXPECT_EQ(t->shipTo[0], QStringLiteral("Ship 8"));
    }
    // A revert keeps the merged name.
    ASSERT_TRUE(TEditRevert(*edit));
    EXPECT_EQ(edit->newT->targs[0].name, 8);

    // A merged payroll item brings its liability account; nothing of ours is merged: no redraw.
    edit->newT->targs[1].payItem = 3;
    calls.clear();
    // List 18, entry 3 becomes 4. The account on the line is then taken from the hook, 4 + 100 =
    // 104, and replaces 30.
    TEditDefNotifyProc(&window, *edit, {23, 18 | (3 << 16), 4, nullptr, false}, nullptr);
    EXPECT_EQ(edit->newT->targs[1].payItem, 4);
    EXPECT_EQ(edit->newT->targs[1].accnt, 104);
    calls.clear();
    // Entry 99 of list 4 is used nowhere in the buffer, so nothing changes and no redraw is asked
    // for.
    TEditDefNotifyProc(&window, *edit, {23, 4 | (99 << 16), 98, nullptr, false}, nullptr);
    EXPECT_TRUE(calls.isEmpty());

    // A purchase order keeps its ship-to address.
    auto order = makeEdit(17, true);
    // The billing address follows the merged name, but the ship-to address, empty in this buffer,
    // must stay as it was.
    TEditDefNotifyProc(&window, *order, merge, nullptr);
    EXPECT_EQ(order->newT->addr[0], QStringLiteral("Bill 8"));
    EXPECT_TRUE(order->newT->shipTo[0].isEmpty());
}

TEST_F(TransCommandsTest, AnItemsAccountChangeReachesItsSaleLines) {
    // Item 9's income account became 77 (bit 16).
    EXPECT_FALSE(TEditDefNotifyProc(&window, *edit, {24, 9 | (1 << 16), 77, nullptr, false}, nullptr));
    EXPECT_EQ(edit->newT->targs[1].accnt, 77);
    EXPECT_EQ(edit->oldT->targs[1].accnt, 77);
    EXPECT_EQ(edit->newT->targs[2].accnt, 31);
    // Only the purchase account changed: an invoice keeps its account.
    EXPECT_FALSE(TEditDefNotifyProc(&window, *edit, {24, 9 | (1 << 17), 66, nullptr, false}, nullptr));
    EXPECT_EQ(edit->newT->targs[1].accnt, 77);
}

TEST_F(TransCommandsTest, ListEntriesChangingAndGoing) {
    EXPECT_TRUE(TEditEdListChanged(2, 7, &window, nullptr, *edit));
    EXPECT_EQ(calls, QStringList{QStringLiteral("redraw")});
    calls.clear();
    EXPECT_FALSE(TEditEdListChanged(2, 8, &window, nullptr, *edit));
    EXPECT_TRUE(calls.isEmpty());
    // An item of a new sale takes the item's income account.
    auto sale = makeEdit(4, false);
    // Works without a window as well. The hook gives 40 + 9 = 49 in place of the 30 the line
    // started with.
    EXPECT_TRUE(TEditEdListChanged(3, 9, nullptr, nullptr, *sale));
    EXPECT_EQ(sale->newT->targs[1].accnt, 49);

    // A distribution line's account is cleared and the form redrawn.
    calls.clear();
    QString action;
    TEditEdListDeleted(1, 31, &window, nullptr, *edit, 0, &action);
    EXPECT_EQ(edit->newT->targs[2].accnt, 0);
    EXPECT_EQ(edit->newT->targs[0].accnt, 5);
    EXPECT_EQ(calls, QStringList{QStringLiteral("redraw")});
    // Line 0's account closes the form, single-user; multi-user with a window shows the error.
    calls.clear();
    TEditEdListDeleted(1, 5, &window, nullptr, *edit, 0, &action);
    EXPECT_EQ(calls, QStringList{QStringLiteral("abort")});
    calls.clear();
    multiUser = true;
    // Same deletion as just before; only multiUser differs, and the user gets error 14 where the
    // form was closed.
    TEditEdListDeleted(1, 5, &window, nullptr, *edit, 0, &action);
    EXPECT_EQ(calls, QStringList{QStringLiteral("error 14")});
    TEditEdListDeleted(1, 5, nullptr, nullptr, *edit, 0, &action);
    // With no window there is nowhere to show the error, so even in multi-user mode the caller is
    // handed the abort action.
    EXPECT_EQ(action, QString::fromLatin1(kFormWinAbort));

    // A deleted group item takes its placeholder lines and the later lines' don't-print marks.
    auto group = makeEdit(4, true);
    group->newT->SetTotTargets(4);
    group->newT->targs[3].item = 32001;
    group->newT->targs[3].amount = Money(500);
    group->newT->targs[3].memo = QStringLiteral("part");
    group->newT->targs[4].item = 12;
    group->newT->targs[4].dontPrintTarg = true;
    TEditEdListDeleted(3, 9, nullptr, nullptr, *group, 8, &action);
    EXPECT_EQ(group->newT->targs[1].item, 0);
    EXPECT_EQ(group->newT->targs[1].accnt, 0);
    // The placeholder is emptied whole: item, memo and amount. A leftover 5.00 would still count
    // in the transaction.
    EXPECT_EQ(group->newT->targs[3].item, 0);
    EXPECT_TRUE(group->newT->targs[3].memo.isEmpty());
    EXPECT_TRUE(group->newT->targs[3].amount == DollarType());
    EXPECT_EQ(group->newT->targs[4].item, 12);
    EXPECT_FALSE(group->newT->targs[4].dontPrintTarg);
    // The lines changed but there is no window to redraw, so the caller gets the refresh action.
    EXPECT_EQ(action, QString::fromLatin1(kFormWinRefresh));
}

TEST_F(TransCommandsTest, AddressBlockKeys) {
    // Block 1 is fields 10..14 (between 9 and 20), block 2 fields 30..34 (between 29 and 40).
    const struct {
        // Zero as the next field means that the block does not handle the key. The second flag
        // makes a move into a block land one field later: Tab from 9 gives 11 instead of 10.
        int32_t current;
        int16_t key;
        bool second;
        int32_t next;
    } cases[] = {
        {11, kKeyTab, false, 20},    {11, kKeyBackTab, false, 9},
        {11, kKeyReturn, false, 12}, {11, kKeyPreviousField, false, 10},
        {14, kKeyReturn, false, 0},  {10, kKeyPreviousField, false, 0},
        {32, kKeyTab, false, 40},    {32, kKeyBackTab, false, 29},
        {32, kKeyReturn, false, 0},  {9, kKeyTab, false, 10},
        {9, kKeyTab, true, 11},      {20, kKeyBackTab, false, 10},
        {29, kKeyTab, false, 30},    {40, kKeyBackTab, true, 31},
        {9, kKeyReturn, false, 0},   {50, kKeyTab, false, 0},
    };
    for (const auto& c : cases) {
        exitField = 0;
        // Return and the previous-field key step through block 1 and stop at its ends: 11 goes to
        // 12, but 14 gives 0. In block 2 Return gives 0 even from the middle field 32.
        EXPECT_EQ(SetNextAddrField(c.current, c.key, 10, 9, 20, 30, 29, 40, c.second), c.next)
            << c.current << " key " << c.key;
        // The hook must receive the same field as the caller; the reset above keeps the previous
        // row's value from passing here.
        EXPECT_EQ(exitField, c.next);
    }
    // Without a second block its fields are outside any block.
    EXPECT_EQ(SetNextAddrField(29, kKeyTab, 10, 9, 20, 0, 29, 40, false), 0);
    EXPECT_FALSE(TEditHandleKey(&window, kKeyTab));
}

} // namespace
