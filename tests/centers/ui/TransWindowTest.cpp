// The check window on a company file, started as the program starts and opened by Banking ▸ Write Checks
// (command 138), with a check form of the test's own in the check kind's slot (an amount, a memo and the
// Save button) that records through the transaction engine. Typed and saved with the Save button, a check
// shows "Saved", leaves a blank form and is read back by a fresh connection; its row shows it again; an
// edit left for the creation row asks first and Cancel keeps it; the previous and next buttons; reopening;
// a prefilled buffer; a deletion by another connection; a refused save; the saved desktop's replay. Under
// the virtual display (tests labelled screenshot) a picture of the window with three checks is written.

#include "../../support/Screenshot.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/EventNotice.h"
#include "app/ui/TFMainWindow.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/ui/TransListRows.h"
#include "centers/transwindows/ui/TransSmallViews.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOEdit.h"
#include "controls/FOSimple.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "forms/ui/FormsBase.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/StoreSaveBridge.h"
#include "program/ui/ProgramStartUp.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using centers::TransKind;
using centers::TransWindowController;

// The builder installed in SetUp answers for this form id alone and passes other ids to the
// builder it replaced. The two ids below are how field() finds the line edits again once build()
// has made them.
constexpr int16_t kCheckFormID = 32400;
constexpr int16_t kAmountID = 32401;
constexpr int16_t kMemoID = 32402;

// Alternates Qt events with the deferred queue, because deferred work can post new events and an
// event can defer more work. Three rounds let such short chains settle before a test looks at the
// window.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Stands in for the sound output so that a test can count beeps. A named sound and the plain
// system beep both raise the same count, so a test need not know which way an alert sounds.
struct Beeps : AlertAudio {
    bool hasOutputDevice() const override { return true; }
    // Calls done() before returning, so whoever started the sound is told of its end at once and
    // no playback is left pending between tests.
    bool play(const QString&, float, std::function<void()> done) override {
        ++count;
        done();
        return true;
    }
    void stop() override {}
    void systemBeep() override { ++count; }
    int count = 0;
};

// The test's check form: the amount and memo of the check's expense line, and Save. It loads the
// buffer's restartRecNum (or shows a prefilled buffer) and records through the engine.
class CheckForm {
public:
    // The account record numbers that save() puts on the two lines. SetUp fills them, so they are
    // zero until the accounts exist.
    int16_t bank = 0;
    int16_t expense = 0;
    bool refuse = false; // the expense line loses its account: recording refuses
    // Each menu command that reaches the form, in order of arrival and noted before it is handled,
    // so a test can tell a command that stopped at the window from one that got through to the
    // form.
    std::vector<FormWord> menuCommands;
    // Borrowed from whoever opens the form. Loading, saving and the save question read through it,
    // so it must stay valid while the form lives.
    TEditType* edit = nullptr;
    // Set by open() and cleared by the proc when the form closes or is deleted. field() and
    // saveButton() return null while it is null.
    FormWinType* form = nullptr;
    // The field binders are given this object's address, so it has to stay in place: load()
    // assigns into it instead of replacing it, and the CheckForm itself must not move while a form
    // is open.
    Target entry;  // what the fields show and edit
    // A copy of entry taken at the end of load(). dirty() compares the two, so typing an old value
    // back makes the form clean again.
    Target loaded; // as loaded

    // Stores the buffer and its record number before the form is created, since the proc reaches
    // both through edit as soon as it is sent a load. A record number of 0 means a new check. The
    // result tells the window whether there is a form to show.
    bool open(TEditType& e, uint32_t recNum, FormsDelegate* delegate) {
        edit = &e;
        e.restartRecNum = recNum;
        form = FormWinCreate(delegate, kCheckFormID, proc(), FormDataRef::of(&entry), recNum, nullptr, 0, 0,
                             &e, false, nullptr);
        return form != nullptr;
    }

    // Called through the form builder for kCheckFormID. It makes the window first, because add()
    // asks the form manager for that window when it places each object, and reports false if there
    // is none.
    bool build(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef window =
            CreateFormWindow(fm, f.windowID, true, false, false, QStringLiteral("Write Checks"),
                             QStringLiteral("FORMS_Check"), {});
        if (!window)
            return false;
        FOEditParams money;
        money.maxChars = 15;
        money.formatInfo = uint32_t(0);
        add<FOEdit>(fm, kAmountID, 11, {40, 40, 140, 22}, money,
                    FODataBinder::dataBinderWithData<Target, BalType>(&TargetFields::amount,
                                                                      QStringLiteral("amount")));
        FOEditParams text;
        text.maxChars = 40;
        text.formatInfo = uint32_t(0);
        add<FOEdit>(
            fm, kMemoID, 2, {40, 76, 300, 22}, text,
            FODataBinder::dataBinderWithData<Target, QString>(&TargetFields::memo, QStringLiteral("memo")));
        add<FOButton>(fm, centers::kTransFormSaveButtonID, 0x1, {260, 130, 80, 24},
                      FOButtonParams{QStringLiteral("Save")});
        return true;
    }

    // Looks the object up each time, as a form can be closed and made again between two steps of a
    // test. The result is null without a form, without that id, or if the object's viewer is not a
    // line edit.
    QLineEdit* field(int16_t id) const {
        FormObj* o = form ? FormWinGetObj(form, id) : nullptr;
        return o ? qobject_cast<QLineEdit*>(o->viewer()) : nullptr;
    }
    QPushButton* saveButton() const {
        FormObj* o = form ? FormWinGetObj(form, centers::kTransFormSaveButtonID) : nullptr;
        return o ? qobject_cast<QPushButton*>(o->viewer()) : nullptr;
    }

private:
    // Makes one form object and shows it. Buttons pass no binder; for a field the binder is
    // pointed at entry before it is moved into init, since the local pointer is empty afterwards.
    template <class T, class Params>
    void add(FormMgr* fm, int16_t id, uint32_t style, const QRectF& rect, const Params& params,
             std::shared_ptr<FODataBinder> binder = {}) {
        FormObjInit init;
        init.id = id;
        init.style = style;
        init.window = FormMgrGetWindow(fm);
        init.rect = rect;
        init.refCon = fm;
        init.proc = MyFormObjProc;
        if (binder)
            binder->setData(FormDataRef::of(&entry));
        init.dataBinder = std::move(binder);
        std::shared_ptr<T> object = T::make(init, params);
        AddFormObject(fm, object);
        object->show();
    }

    // Amounts are compared by their decimal value and memos as exact text. Right after load() this
    // is false, even for a prefilled buffer, because its data then counts as loaded.
    bool dirty() const {
        return BalToDecimal(entry.amount) != BalToDecimal(loaded.amount) || entry.memo != loaded.memo;
    }
    // Fills the fields from the edit buffer, which either came prefilled or is read here from the
    // store by record number.
    void load(FormWinType* f) {
        TEditType& e = *edit;
        if (e.prefilled) {
            // The flag is used up by the first load. Left set, a later load, such as the blank
            // form after a save, would show the caller's data again instead of reading the store.
            e.prefilled = false;
        } else {
            FillTEditBuffer(*e.connection, e.restartRecNum, e, e.restartRecNum ? 1 : 0, false);
        }
        // Tests read this number back with FormWinGetRecNo to learn which check is shown, so it is
        // set for both ways of loading.
        FormWinSetRecNo(f, e.restartRecNum);
        entry = Target();
        if (e.newT && e.newT->lastTarg >= 1) {
            entry.amount = e.newT->targs[1].amount;
            entry.memo = e.newT->targs[1].memo;
        }
        loaded = entry;
    }
    // Copies the fields into the buffer as a two-line transaction and records it. It returns 0
    // when recorded and 3 when not, which the proc hands back as the answer to kFMSave.
    FormWord save() {
        TEditType& e = *edit;
        TransType& t = *e.newT;
        if (!t.SetTotTargets(1))
            return 3;
        e.view = 3;
        t.targs[0].accnt = bank;
        // The bank line takes the opposite sign so that the two lines balance: a check for 12.34
        // puts -12.34 on the bank account and 12.34 on the expense account.
        t.targs[0].amount = BalNegate(entry.amount);
        t.targs[0].memo = entry.memo;
        // With refuse set the expense line has account 0, which the engine does not record. This
        // gives the tests a real refusal from RecordTrans instead of a made-up result.
        t.targs[1].accnt = refuse ? int16_t(0) : expense;
        t.targs[1].amount = entry.amount;
        t.targs[1].memo = entry.memo;
        t.numAccntTargs = 1;
        return RecordTrans(*e.connection, e, false) >= 0 ? 0 : 3;
    }
    FormWinProc proc() {
        // Captures this, so the CheckForm must outlive the form. The fixture holds it as a member
        // and closes the company in TearDown, before members are destroyed.
        return [this](FormWinType* f, int16_t message, FormObj*, int16_t, FormWord d1, FormWord,
                      FormWord) -> FormWord {
            switch (message) {
            case kFWRunning:
                // Puts the focus in the first field when the form starts running, so that typing
                // can begin without a click.
                FormMgrSelectFirstObj(FormWinGetMgr(f), 0, kFocusTypeMove);
                return 0;
            case kFMLoadData:
                load(f);
                return 0;
            case kFMIsDirty:
                return dirty() ? 1 : 0;
            case kFMAskSave:
                // The list-switch question for a new check, the plain one for a stored check.
                if (edit->recMode == 0 && !edit->askOnNewSave)
                    return 1;
                // Message 80 is used for a new check and 2 for a stored one. Any reply besides 1
                // and 0 counts as Cancel, so the window keeps the shown check and its edit.
                switch (SaveDontSaveCancelMsg(4900, 1, edit->recMode == 0 ? 80 : 2, true)) {
                case 1:
                    return 1;
                case 0:
                    return 0;
                default:
                    return 2;
                }
            case kFMSave:
                return save();
            case kFMMenuCommand:
                menuCommands.push_back(d1);
                // Claims the print command without printing. The entry left in menuCommands is
                // what the tests look for.
                if (d1 == MenuCmd::PrintWindow)
                    return 1;
                // The transaction commands the forms share (Edit ▸ Transaction History ...).
                return TEditDoMenuCommand(int32_t(d1), FormWinGetWindow(f), *edit) ? 1 : 0;
            case kFMClose:
            case kFWDeleted:
                // Drops the pointer as soon as the form goes, so a later field() gives null
                // instead of reaching into a deleted form.
                form = nullptr;
                return 0;
            default:
                return 0;
            }
        };
    }
};

// Each test gets its own started program and a new company file in a temporary folder, with two
// accounts and the test form in the check slot. Stored checks come newest first under the creation
// row, so row 0 is always the blank check and row 1 the latest one.
class TransWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before program.start(), so that settings are read from and written to the
        // temporary folder and not the user's own.
        UserDefaults::standardUserDefaults().setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        // Answers the request for a file name with a path in the temporary folder, so that making
        // the company needs no dialog.
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return folder.filePath(QStringLiteral("Acme.tf2012"));
        };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
        turn();
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        // The accounts need the company's store, so they are added after the company is open.
        // addAccount gives 0 on failure, which the assertion below catches before a check could be
        // saved without an account.
        check.bank = addAccount("Checking", 0);
        check.expense = addAccount("Office Supplies", 12);
        ASSERT_TRUE(check.bank > 0 && check.expense > 0);
        previousBuilder =
            SetFormWinBuilder([this](FormWinType& f, int16_t id, int16_t posID, FormBuildArgs& args) {
                // The lambda reads previousBuilder when it is called, by which time the member
                // holds the builder that was replaced. Without one, an unknown id simply is not
                // built.
                if (id == kCheckFormID)
                    return check.build(f);
                return previousBuilder && previousBuilder(f, id, posID, args);
            });
        // Filling this slot is what makes command 138 available. The old entry is kept for
        // TearDown, as the slot outlives the test.
        previousEntry =
            centers::SetTransFormEntry(TransKind::Check, [this](TEditType& e, uint32_t r, FormsDelegate* d) {
                return check.open(e, r, d);
            });
        TFAlerts::setAudio(beeps);
    }
    // Undoes SetUp from the open company outwards. The company is closed while the entry and
    // builder are still in place, because an open check form still calls into check.
    void TearDown() override {
        TFAlerts::setAudio(nullptr);
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        centers::SetTransFormEntry(TransKind::Check, std::move(previousEntry));
        centers::SetTransFormEntry(TransKind::Bill, {});
        SetFormWinBuilder(std::move(previousBuilder));
        program.terminate();
        // Comes after terminate(), so whatever the program stores while ending still goes to the
        // temporary file.
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }

    // Writes an account through its own edit connection and returns its record number, or 0 if the
    // commit fails. The turn() lets the rest of the program hear of the new account before it is
    // used.
    static int16_t addAccount(const char* name, int16_t type) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        const int32_t rec = EdListWriteElement(c.get(), gpAccntList(), 0, 0, a);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // Opens the window by the menu command, as a user would. It may return null, so callers assert
    // on the result; waiting until the window is exposed lets the simulated clicks land.
    TransWindowController* openChecks() {
        EXPECT_TRUE(DocCommandIsAvailable(138));
        EXPECT_TRUE(DoMenuCommand(138, nullptr));
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // Selecting all first makes the typed text replace the old content, and each Tab leaves the
    // field as a user would. A failed assertion here ends this helper but not the calling test.
    void type(const QString& amount, const QString& memo) {
        QLineEdit* a = check.field(kAmountID);
        QLineEdit* m = check.field(kMemoID);
        ASSERT_TRUE(a && m);
        QTest::mouseClick(a, Qt::LeftButton);
        a->selectAll();
        QTest::keyClicks(a, amount);
        QTest::keyClick(a, Qt::Key_Tab);
        m->selectAll();
        QTest::keyClicks(m, memo);
        QTest::keyClick(m, Qt::Key_Tab);
    }
    void clickSave() {
        ASSERT_TRUE(check.saveButton());
        QTest::mouseClick(check.saveButton(), Qt::LeftButton);
        turn();
    }
    // Clicks the middle of the row as the list has it laid out. If the move is cancelled the old
    // form stays visible, so the wait below ends at once in that case too.
    void clickRow(TransWindowController* w, int row) {
        QListView* list = w->listView();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        turn();
        // The new form slides in over a picture of the old one.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->formsView()->isVisible(); }, 60000));
    }
    // The checks stored, as a fresh connection reads them: (amount of the expense line, memo).
    std::vector<std::pair<QString, QString>> storedChecks() {
        // A new connection sees what was committed, not what an open window still holds in memory.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        // Takes the non-source line of each transaction with view 3, the value save() stores. That
        // is the expense line, so amounts come back positive, and sorting by record number gives
        // the order of saving.
        store::FetchRequest r(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("isSource == NO AND masterMO.firstTargMO.view == 3")));
        r.sort = {{QStringLiteral("recNum"), true, {}}};
        std::vector<std::pair<QString, QString>> out;
        for (const store::ObjectPtr& t : fresh->managedObjectContext()->fetch(r))
            out.emplace_back(t->value(u"amount").value<store::Decimal>().toString(),
                             t->value(u"memo").toString());
        return out;
    }
    QString rowName(TransWindowController* w, int row) {
        return w->listView()->model()->index(row, 0).data().toString();
    }

    // Declared first and so destroyed last: the program and the other members are gone before the
    // folder is removed.
    QTemporaryDir folder;
    program::Program program;
    ScriptedAlertPresenter alerts;
    TFCompanyFileDoc* doc = nullptr;
    CheckForm check;
    FormWinBuildProc previousBuilder;
    centers::TransFormEntry previousEntry;
    // Shared with TFAlerts while a test runs. The fixture keeps its own reference so it can read
    // the count.
    std::shared_ptr<Beeps> beeps = std::make_shared<Beeps>();
};

// SetUp filled the check slot, so it is emptied here to show that the menu command and a direct
// EditTrans both refuse to open a window without a form.
TEST_F(TransWindowTest, AWindowWaitsForItsKindsForm) {
    centers::SetTransFormEntry(TransKind::Check, {});
    centers::SetTransFormEntry(TransKind::Bill, {});
    EXPECT_FALSE(DocCommandIsAvailable(138));
    EXPECT_FALSE(DocCommandIsAvailable(136)); // Enter Bills
    EXPECT_TRUE(DocCommandIsAvailable(134));  // deposits open their own window, not a kind's
    EXPECT_EQ(EditTrans(0, 0, 3, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
}

TEST_F(TransWindowTest, ACheckTypedAndSavedIsListedAndShownAgain) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Write Checks"));
    // The one row in an empty file is the creation row.
    EXPECT_EQ(w->model().rowCount(), 1);
    EXPECT_EQ(rowName(w, 0), QStringLiteral("Create Check..."));

    type(QStringLiteral("12.34"), QStringLiteral("Printer paper"));
    clickSave();
    ASSERT_TRUE(TFEventWindowController::current());
    EXPECT_EQ(TFEventWindowController::current()->textString(), QStringLiteral("Saved"));
    EXPECT_EQ(check.field(kAmountID)->text(), QString());
    EXPECT_EQ(check.field(kMemoID)->text(), QString());
    // Saving a new check does not select it: the list gains row 1 while the creation row stays
    // selected, ready for the next check.
    EXPECT_EQ(w->selectedRow(), 0);
    ASSERT_EQ(w->model().rowCount(), 2);
    EXPECT_EQ(storedChecks(), (std::vector<std::pair<QString, QString>>{
                                  {QStringLiteral("12.34"), QStringLiteral("Printer paper")}}));
    const QVariantMap row =
        w->listView()->model()->index(1, 0).data(centers::TransListModel::RowInfoRole).toMap();
    EXPECT_EQ(centers::TransCardDelegate::amountText(row.value(centers::RowKey::amount)),
              QStringLiteral("12.34"));

    // Its row shows it again.
    clickRow(w, 1);
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(check.field(kAmountID)->text(), QStringLiteral("12.34"));
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Printer paper"));

    // An edit, then the creation row: the save question; Cancel keeps the check and the edit.
    QLineEdit* memo = check.field(kMemoID);
    QTest::mouseClick(memo, Qt::LeftButton);
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Toner"));
    // Cleared so that the count below covers just the save question. The answer has to be queued
    // before the click, because the question is asked while the click is being handled.
    alerts.shown.clear();
    alerts.answer(3); // Cancel
    clickRow(w, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Toner"));
    // The edit lives in the form alone; the stored memo is unchanged.
    EXPECT_EQ(storedChecks().front().second, QStringLiteral("Printer paper"));
}

TEST_F(TransWindowTest, PreviousOnTheLastRowBeepsAndNextOnTheCreationRowSaves) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    type(QStringLiteral("5.00"), QStringLiteral("Stamps"));
    // Next on the creation row records the typed check without a Save click. It then stands on row
    // 1, which is why the previous button is enabled.
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(storedChecks().size(), 1u);
    EXPECT_TRUE(w->prevButton()->isEnabled());
    QTest::mouseClick(w->prevButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Stamps"));
    // Row 1 is the only stored check, so there is nothing older to go to.
    EXPECT_FALSE(w->prevButton()->isEnabled());
    const int before = beeps->count;
    // A disabled button ignores clicks, so the method is called directly to reach the beep. The
    // selection must not move.
    w->prevNext(0);
    turn();
    EXPECT_EQ(beeps->count, before + 1);
    EXPECT_EQ(w->selectedRow(), 1);
    // Next from a stored check goes up to the creation row.
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(check.field(kMemoID)->text(), QString());
}

TEST_F(TransWindowTest, OpeningTheShownCheckOnlyRaisesAndAPrefilledBufferShowsItsData) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    type(QStringLiteral("8.00"), QStringLiteral("Coffee"));
    clickSave();
    clickRow(w, 1);
    const uint32_t master = FormWinGetRecNo(w->formWin());
    ASSERT_NE(master, 0u);
    // The shown check opened again: the same window, the form not restarted (the typed edit stays).
    QLineEdit* memo = check.field(kMemoID);
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Tea"));
    // The record is already shown, so the form is not loaded again. A reload would put "Coffee"
    // back in the memo, and leaving the edit would raise the save question.
    EXPECT_EQ(EditTrans(master, 0, 3, nullptr, 0, 0, nullptr), w->window());
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Tea"));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Back to the stored memo (Escape would close the window).
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Coffee"));
    // With the stored memo typed back, dirty() is false again, so the next EditTrans can replace
    // the check without a question.
    QTest::keyClick(memo, Qt::Key_Tab);

    // A buffer the caller filled (a register's Edit Transaction) shows its data on a new check.
    auto given = NewTEditType();
    ASSERT_TRUE(given->newT->SetTotTargets(1));
    given->view = 3;
    given->newT->targs[1].amount = DollarType(7, 25, true);
    given->newT->targs[1].memo = QStringLiteral("From the register");
    // Record number 0 with a buffer asks for a new check: the open window is reused, moves to the
    // creation row and shows 7.25 from DollarType(7, 25, true).
    EXPECT_EQ(EditTrans(0, 0, 3, given.get(), 0, 0, nullptr), w->window());
    turn();
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(check.field(kAmountID)->text(), QStringLiteral("7.25"));
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("From the register"));
    EXPECT_EQ(TransWindowController::windowOfKind(doc, TransKind::Check), w);
}

TEST_F(TransWindowTest, ACheckDeletedByAnotherConnectionMovesTheWindowToANeighbour) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    // Deletes the shown check through a connection and buffer of its own, so the window is not
    // told directly and has to follow from the change notices delivered in turn().
    const auto deleteShown = [&] {
        auto other = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        auto edit = NewTEditType();
        ASSERT_TRUE(FillTEditBuffer(*other, FormWinGetRecNo(w->formWin()), *edit, 1, false));
        // The buffer must name the connection it was read through, as the deletion works on both
        // together.
        edit->connection = other;
        ASSERT_TRUE(DeleteTrans(*other, *edit, true, nullptr));
        turn();
    };
    type(QStringLiteral("1.00"), QStringLiteral("First"));
    clickSave();
    clickRow(w, 1);
    deleteShown();
    EXPECT_EQ(TFEventWindowController::current()->textString(), QStringLiteral("Deleted"));
    // With the last stored check gone, just the creation row is left, so the window falls back to
    // a blank check.
    EXPECT_EQ(w->model().rowCount(), 1);
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(check.field(kMemoID)->text(), QString());

    for (const char* memo : {"Second", "Third", "Fourth"}) {
        type(QStringLiteral("2.00"), QString::fromLatin1(memo));
        clickSave();
    }
    // Newest first: Fourth, Third, Second. The first stored row goes: the next older one shows.
    clickRow(w, 1);
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Fourth"));
    deleteShown();
    // The creation row, Third and Second remain. Third moves up from row 2 to row 1, so the
    // selected row number stays the same while the check shown changes.
    EXPECT_EQ(w->model().rowCount(), 3);
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("Third"));
    EXPECT_EQ(w->selectedRow(), 1);
}

TEST_F(TransWindowTest, ARefusedSaveKeepsTheWindowItsEntriesAndPrintsNothing) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    check.refuse = true;
    type(QStringLiteral("3.00"), QStringLiteral("No account"));
    // A notice window may already exist, so its pointer and text are noted here. Afterwards both
    // must match, which shows that no "Saved" notice was put up for the refused save.
    TFEventWindowController* before = TFEventWindowController::current();
    const QString noticeBefore = before ? before->textString() : QString();
    clickSave();
    EXPECT_FALSE(alerts.shown.isEmpty()); // the engine says why
    EXPECT_TRUE(storedChecks().empty());
    EXPECT_TRUE(w->widget()->isVisible());
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(check.field(kAmountID)->text(), QStringLiteral("3.00"));
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("No account"));
    if (TFEventWindowController* now = TFEventWindowController::current()) {
        EXPECT_TRUE(now == before && now->textString() == noticeBefore);
    }
    // Print saves first; the save is refused, so the form never prints.
    EXPECT_TRUE(ObeyCommand(MenuCmd::PrintWindow, w->window()));
    turn();
    EXPECT_TRUE(std::find(check.menuCommands.begin(), check.menuCommands.end(), 9) ==
                check.menuCommands.end());
    EXPECT_TRUE(storedChecks().empty());
    // Once the save goes through, print saves, selects the check and then prints.
    check.refuse = false;
    // The entries are still in the form from the refused save, so nothing is typed again.
    EXPECT_TRUE(ObeyCommand(MenuCmd::PrintWindow, w->window()));
    turn();
    EXPECT_EQ(storedChecks().size(), 1u);
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(check.field(kMemoID)->text(), QStringLiteral("No account"));
    EXPECT_FALSE(std::find(check.menuCommands.begin(), check.menuCommands.end(), 9) ==
                 check.menuCommands.end());
}

TEST_F(TransWindowTest, AnotherUsersDeletionOfTheShownCheckIsReportedAsTheRecordDeletedError) {
    // A shared company file: the notice of another user's save carries the remote source.
    struct Shared : CompanyListServices {
        bool isMultiUser() const override { return true; }
    } shared;
    TransEngineServices* previous = &TransServices();
    SetTransServices(&shared);
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    type(QStringLiteral("9.00"), QStringLiteral("Shared"));
    clickSave();
    clickRow(w, 1);
    // Nothing is deleted in the store. The two notices below play the part of another user's save,
    // and the check is named by its row's object id.
    store::SavedObject gone;
    gone.id = *w->model().rowId(1);
    NoticeInfo info;
    info.insert(objects::kDeletedObjectsKey.toString(),
                NoticeValue::holding(std::make_shared<const QList<store::SavedObject>>(QList{gone})));
    alerts.shown.clear();
    // The expectations follow without a turn(), so the window must leave the check and report it
    // while this notice is being posted, before the update goes on.
    NotificationCenter::defaultCenter().post(TFNotice{NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE.toString(),
                                                      NoticeValue(kNotificationSourceRemote.toString()),
                                                      info});
    EXPECT_TRUE(w->model().isDeletingSelection());
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(check.field(kMemoID)->text(), QString());
    ASSERT_EQ(alerts.shown.size(), 1);
    NotificationCenter::defaultCenter().post(TFNotice{NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE.toString(),
                                                      NoticeValue(kNotificationSourceRemote.toString()),
                                                      info});
    // The deleting state spans the two notices: it is set by the first and ends with the second.
    EXPECT_FALSE(w->model().isDeletingSelection());
    SetTransServices(previous);
}

TEST_F(TransWindowTest, TransactionHistoryReachesTheShownCheck) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    type(QStringLiteral("4.00"), QStringLiteral("Postage"));
    clickSave();
    // A new check has no history to show.
    EXPECT_FALSE(ObeyCommand(121, w->window()));
    // On a stored check the same command goes through the form's proc to TEditDoMenuCommand, which
    // takes it and reports by an alert. The list is cleared first so that alert is the only one
    // counted.
    clickRow(w, 1);
    alerts.shown.clear();
    // A check with no links: the history says so.
    EXPECT_TRUE(ObeyCommand(121, w->window()));
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_FALSE(alerts.shown.front().message.isEmpty());
}

TEST_F(TransWindowTest, TheSavedDesktopReopensKnownKindsTheUserMayOpen) {
    // The bill kind gets the same test form for the replay.
    centers::SetTransFormEntry(
        TransKind::Bill, [this](TEditType& e, uint32_t r, FormsDelegate* d) { return check.open(e, r, d); });
    // Encoded and decoded again before it runs, as a saved desktop would be, so the class name and
    // the view 9 must both survive the round trip.
    auto archived = centers::TransDisplayWindowStoredCommand(QStringLiteral("BillWindowController"), 9);
    auto replayed = centers::TransDisplayWindowStoredCommand::initWithCoder(archived.encodeWithCoder());
    ASSERT_TRUE(replayed);
    replayed->execute();
    turn();
    ASSERT_TRUE(replayed->window());
    EXPECT_EQ(replayed->window()->kind().kind, TransKind::Bill);
    EXPECT_EQ(replayed->window()->tviewType(), 9);
    EXPECT_EQ(replayed->window()->selectedRow(), 0);
    auto toolbar = replayed->window()->storedCommandForNorvaneToolbar();
    EXPECT_EQ(dynamic_cast<centers::TransDisplayWindowStoredCommand&>(*toolbar).controllerClass,
              QStringLiteral("BillWindowController"));

    // The first pair has a class that is no transaction window. The second has a known class with
    // a view that does not belong to it; checks use view 3.
    for (const auto& [cls, view] : std::vector<std::pair<QString, int16_t>>{
             {QStringLiteral("NSObject"), 3}, {QStringLiteral("CheckWindowController"), 4}}) {
        centers::TransDisplayWindowStoredCommand unknown(cls, view);
        unknown.execute();
        EXPECT_FALSE(unknown.window()) << cls.toStdString();
    }
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
    // A user whose roles do not allow checks gets no window.
    std::shared_ptr<TFUserMO> admin = UsersMgr::sharedInstance().currentUser();
    auto clerk = std::make_shared<TFUserMO>();
    // No roles are given to this user. The class and view below are a valid pair and the check
    // form is in its slot, so the user is the one thing that can stop the window.
    clerk->userUUID = QStringLiteral("clerk");
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    centers::TransDisplayWindowStoredCommand refused(QStringLiteral("CheckWindowController"), 3);
    refused.execute();
    // Put back before the expectations, so the rest of the test and the closing of the company run
    // as the first user again.
    UsersMgr::sharedInstance().setCurrentUser(admin);
    EXPECT_FALSE(refused.window());
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Check));
}

TEST_F(TransWindowTest, Screenshot) {
    TransWindowController* w = openChecks();
    ASSERT_TRUE(w);
    for (const auto& [amount, memo] : std::vector<std::pair<const char*, const char*>>{
             {"120.00", "Office rent"}, {"45.50", "Printer paper"}, {"1250.75", "Insurance"}}) {
        type(QString::fromLatin1(amount), QString::fromLatin1(memo));
        clickSave();
    }
    // Newest first, row 1 is Insurance, row 2 Printer paper and row 3 Office rent, so the picture
    // shows the middle check with a row on either side.
    clickRow(w, 2);
    w->widget()->resize(1000, 560);
    turn();
    // Read after the window work, so the typing, saving and selecting are exercised even when no
    // picture is taken.
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/check-window.png"), true));
}

} // namespace

namespace {

// The detail pane's small views: tabbing passes the text view by; the scroll area draws its ring while a
// child has the focus and not once another window is active.
TEST(TransSmallViews, TheTextViewStaysOutOfTabbingAndTheScrollAreaRingsItsFocus) {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* text = new centers::KeyViewLoopAbsentTextView(&window);
    auto* area = new centers::TFFocusRingScrollView(&window);
    // Made without a parent because it goes inside the scroll area and not directly into the
    // window.
    auto* inner = new QLineEdit;
    area->setWidget(inner);
    auto* last = new QLineEdit(&window);
    first->move(0, 0);
    text->setGeometry(0, 30, 100, 40);
    area->setGeometry(0, 80, 200, 60);
    last->move(0, 150);
    window.show();
    window.activateWindow();
    // Focus changes take effect only in the active window, so the test waits for activation before
    // setting any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), text);
    // Click focus keeps the view out of the Tab order while a mouse click can still focus it, for
    // example to select text.
    EXPECT_EQ(text->focusPolicy(), Qt::ClickFocus);

    inner->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(area->shouldDrawFocusRing());
    last->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(area->shouldDrawFocusRing());
    // The focus goes back inside first, so that the ring can only vanish below because another
    // window became active and not because the focus had moved within this one.
    inner->setFocus();
    QApplication::processEvents();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(area->shouldDrawFocusRing());
}

} // namespace
