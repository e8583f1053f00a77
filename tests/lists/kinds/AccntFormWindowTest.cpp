// The account edit window over a company file, opened as the accounts list opens it and driven through
// its own controls: the types it offers, the objects its layout rules show and enable, and OK storing the
// account with its opening balance. Under the virtual display (tests labelled screenshot) the form is
// photographed.

#include "../../transactions/RecordingFixture.h"
#include "support/FormEngineUI.h"

#include "../../core/TextFormsTestSupport.h"

#include "app/document/WinGlue.h"
#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "core/ui/ViewExtensions.h"
#include "entries/AccntForm.h"
#include "entries/EdListEditForm.h"
#include "forms/FieldInfo.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/SettingsRecords.h"
#include "support/Screenshot.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using txntest::Money;

// Each test works on one window at a time, held in form and window. A test that closes the window
// sets form to null, and TearDown aborts whatever form is still set.
class AccntFormWindowTest : public txntest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        AccntFormInstall();
        // Tests replace the recording service and may leave early, so the original is kept here
        // and put back in TearDown.
        recordBefore = AccntServices().recordOpeningBalance;
        Reload();
    }
    void TearDown() override {
        // A window left open by a failed assertion still uses the lists and the document, so it is
        // closed before the base fixture takes them down.
        if (form) {
            FormWinAbort(form);
        }
        QApplication::processEvents();
        AccntServices().recordOpeningBalance = recordBefore;
        // Some tests switch reimbursement tracking on; off is the state the other tests expect for
        // their layouts.
        PrefGetPref()->setTrackReimbAccnts(false);
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }
    // The lists made again from the store, with the real chart of accounts.
    void Reload() {
        // Reset drops what the main context has cached, so the lists built below are read from the
        // saved store. Unsaved changes go with it.
        doc->managedObjectContext()->reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(gpAccntList(), nullptr);
    }
    // Opens the edit window of an account (0: a new one) as the list does.
    FormWinType* open(int16_t recNum) {
        form = EdListDoEdit(gpAccntList(), 0, recNum, 0, nullptr, nullptr, false);
        // A refused opening usually explains itself in an alert, so the alerts are turned into
        // failures that show the reason.
        if (!form) {
            for (const AlertRequest& shown : alerts.shown) {
                ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
            }
            return nullptr;
        }
        // The pointer is a QPointer and turns null when the widget is deleted, so it can still be
        // passed on after the window has closed.
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        // Clicks and keys are sent to real widgets, so the window has to be on screen before a
        // test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    // This is the buffer the window edits, not a copy, so a test can read a control's effect from
    // it or set a field directly. It is null when the view has no account being edited.
    AEdit* buffer() const { return dynamic_cast<AEdit*>(gpAccntList()->View(0)->editItem); }
    FormObj* obj(int16_t id) const { return FormWinGetObj(form, id); }
    template <class W>
    W* widget(int16_t id) const {
        FormObj* o = obj(id);
        return o ? qobject_cast<W*>(o->viewer()) : nullptr;
    }
    QLineEdit* field(int16_t id) const { return testsupport::LineEditOf(obj(id)); }
    // An object the form does not have counts as not visible, and likewise as not enabled below,
    // so a negative check alone does not prove that the object exists.
    bool visible(int16_t id) const { return obj(id) && !obj(id)->isHidden(); }
    bool enabled(int16_t id) const { return obj(id) && obj(id)->isEnabled(); }
    // Chooses a type in the type pop-up as a user would.
    void chooseType(int16_t type) {
        auto* combo = widget<QComboBox>(kAccntFormType);
        ASSERT_NE(combo, nullptr);
        // The rows of the pop-up follow the type numbers, so the type serves as the row index.
        combo->setCurrentIndex(type);
        // Qt emits activated only for a user's choice and not for setCurrentIndex, so the signal
        // is sent by hand to let the form react.
        Q_EMIT combo->activated(type);
        QApplication::processEvents();
    }
    void type(int16_t id, const QString& text) {
        QLineEdit* line = field(id);
        ASSERT_NE(line, nullptr) << id;
        // The field is selected through the form, so that the form's current object and the
        // keyboard focus agree before any key is sent.
        FormWinSelectObj(form, id, kFocusTypeMove);
        ASSERT_EQ(FormWinGetCurObj(form), id);
        // With the old contents selected, the typed text replaces them instead of being added to
        // them.
        line->selectAll();
        QTest::keyClicks(line, text);
        // Tab leaves the field, and leaving is what hands the text to the form. Tests about text
        // still being typed send the keys themselves and omit this.
        QTest::keyClick(line, Qt::Key_Tab);
    }
    void clickOK() {
        auto* ok = widget<QPushButton>(kOKButtonID);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Runs the events that the click and a closing window have queued, so the caller can check
        // the result at once.
        QApplication::processEvents();
    }
    int AccountNamed(const QString& name) {
        auto fresh = freshConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("accounts"), store::Predicate::format(QStringLiteral("name == %@"), {name})));
        return found.size() == 1 ? found[0]->value(u"recNum").toInt() : 0;
    }
    std::vector<store::ObjectPtr> Lines(int accnt) {
        auto fresh = freshConnection();
        return fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {qint64(accnt)})));
    }
    // Stores a Non-Posting account for the form to edit.
    int16_t StoreNonPosting() {
        // The account is written straight to the store because the form does not offer this type
        // for a new account.
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr o = c.insert(QStringLiteral("accounts"));
        o->setValue(u"recNum", 11);
        o->setValue(u"type", int(kAccntNonPosting));
        o->setValue(u"name", QStringLiteral("Purchase Orders"));
        // The save has to come before Reload, which resets this same context.
        EXPECT_TRUE(c.save());
        Reload();
        return 11;
    }

    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    std::function<bool(EdListConnection*, const AccntOpeningBalance&)> recordBefore;
};

// The layout rules show and hide these objects together, so tests check them as one group.
const int16_t kOpeningObjects[] = {kAccntFormOpeningBal, kAccntFormOpeningDate, kAccntFormAsOfLabel,
                                   kAccntFormOpeningNote, kAccntFormOpeningFrame};

TEST_F(AccntFormWindowTest, ANewCreditCardWithAnOpeningBalanceIsStoredSortedAndBalanced) {
    ASSERT_NE(open(0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Account"));
    // A new account is offered the fifteen posting types.
    auto* types = dynamic_cast<FOPick*>(obj(kAccntFormType));
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(types->pickList());
    EXPECT_EQ(types->pickList()->GetItemCount(), 15);
    // The pick list and the combo box are counted separately: the first is the form's model, the
    // second is what the user gets to see.
    EXPECT_EQ(widget<QComboBox>(kAccntFormType)->count(), 15);
    EXPECT_EQ(form->posID, 183); // the opening balance shown, numbers off
    for (int16_t id : kOpeningObjects) {
        EXPECT_TRUE(visible(id)) << id;
    }

    chooseType(kAccntCreditCard);
    EXPECT_EQ(buffer()->type, kAccntCreditCard);
    EXPECT_TRUE(visible(kAccntFormOnline));
    EXPECT_EQ(FormWinGetObjTitle(form, kAccntFormOpeningLabel), QStringLiteral("Balance Owed"));
    type(kAccntFormName, QStringLiteral("Travel Card"));
    type(kAccntFormOpeningBal, QStringLiteral("500.00"));
    clickOK();
    // An alert here means that the save was refused, and its text explains the failures that would
    // follow.
    for (const AlertRequest& shown : alerts.shown) {
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    }
    EXPECT_EQ(FormWinFromWindow(window), nullptr) << "OK closes the window";
    // OK has already destroyed the form, so TearDown must not abort it again.
    form = nullptr;
    EXPECT_EQ(gpAccntList()->View(0)->editItem, nullptr);

    // A fresh connection reads the account and its opening balance.
    const int accnt = AccountNamed(QStringLiteral("Travel Card"));
    ASSERT_GT(accnt, 0);
    Reload();
    const Accnt* stored = gpAccntList()->Account(int16_t(accnt));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, kAccntCreditCard);
    EXPECT_EQ(stored->taxLineID, 0);
    const auto lines = Lines(accnt);
    ASSERT_EQ(lines.size(), 1u);
    Target line;
    ASSERT_TRUE(
        TargetForRecNum(*freshConnection(), uint32_t(lines[0]->value(u"recNum").toLongLong()), line, true));
    EXPECT_EQ(line.view, 1);
    // The 500.00 typed as the balance owed is stored as -50000 cents, because a debt on a credit
    // card is negative on its line.
    EXPECT_EQ(line.amount, Money(-50000));
    EXPECT_EQ(line.memo, QStringLiteral("Account Opening Balance"));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), accnt), Money(-50000));
    const int equity = AccountNamed(QStringLiteral("Opening Balance Equity"));
    ASSERT_GT(equity, 0);
    EXPECT_EQ(Lines(equity).size(), 1u);

    // In the chart it sits after every account of a lower type and before every one of a higher type.
    AccntsEdList* list = gpAccntList();
    const int16_t at = EdListItemToIndex(list, int16_t(accnt), kEdListMainIndex);
    // Positions in the index count from 1, so 0 would mean that the new account is not in it.
    ASSERT_GT(at, 0);
    for (int16_t p = 1; p <= list->count; ++p) {
        const Accnt* a = list->Account(EdListIndexToItem(list, p, kEdListMainIndex));
        ASSERT_NE(a, nullptr);
        if (p < at) {
            // Equal types are allowed on both sides, since the place among accounts of the same
            // type is not tested here.
            EXPECT_LE(a->type, kAccntCreditCard) << a->name.toStdString();
        } else if (p > at) {
            EXPECT_GE(a->type, kAccntCreditCard) << a->name.toStdString();
        }
    }
}

// Text typed into a field and not yet left goes with a mouse click on OK; text the field refuses keeps
// the focus there and the click does nothing.
TEST_F(AccntFormWindowTest, AClickOnOKTakesTheTextStillBeingTyped) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kAccntBank);
    type(kAccntFormName, QStringLiteral("Payroll Checking"));
    QLineEdit* date = field(kAccntFormOpeningDate);
    ASSERT_NE(date, nullptr);
    FormWinSelectObj(form, kAccntFormOpeningDate, kFocusTypeMove);
    date->selectAll();
    // There is no month 13, so the date cannot be accepted. No Tab follows: the text is still in
    // the field when the mouse goes to OK.
    QTest::keyClicks(date, QStringLiteral("13/45/2026"));
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), form) << "a refused date keeps the window";
    ASSERT_FALSE(alerts.shown.empty());
    // The widget focus and the form's current object are kept separately, and both have to remain
    // on the refused field.
    EXPECT_EQ(window->focusWidget(), date);
    EXPECT_EQ(FormWinGetCurObj(form), kAccntFormOpeningDate);
    EXPECT_EQ(AccountNamed(QStringLiteral("Payroll Checking")), 0);

    // The alert about the date was expected; it is dropped so that the loop below reports only
    // what goes wrong from here on.
    alerts.shown.clear();
    // An empty date can be left, so the focus is free to move on to the balance.
    date->clear();
    QLineEdit* balance = field(kAccntFormOpeningBal);
    ASSERT_NE(balance, nullptr);
    FormWinSelectObj(form, kAccntFormOpeningBal, kFocusTypeMove);
    balance->selectAll();
    // Again without Tab, so the click on OK is the only thing that can take over the amount.
    QTest::keyClicks(balance, QStringLiteral("250.00"));
    ASSERT_EQ(window->focusWidget(), balance);
    clickOK();
    for (const AlertRequest& shown : alerts.shown) {
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    }
    EXPECT_EQ(FormWinFromWindow(window), nullptr) << "OK closes the window";
    form = nullptr;
    const int accnt = AccountNamed(QStringLiteral("Payroll Checking"));
    ASSERT_GT(accnt, 0);
    // The 250.00 arrives as 25000 cents, positive because a bank balance keeps its sign.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), accnt), Money(25000));
}

// A window with no frame of its own opens at the size its form resource lays out, not at the platform's
// default; a frame left from an earlier time keeps its place.
TEST_F(AccntFormWindowTest, TheWindowOpensAtItsFormsSizeUnlessAFrameWasKept) {
    // The first window serves only to learn the window ID, from which the key of the stored frame
    // is made.
    ASSERT_NE(open(0), nullptr);
    const QString key = WindowFrameDefaultsKey(kWinTypeForm, form->windowID);
    FormWinAbort(form);
    form = nullptr;
    QApplication::processEvents();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Removed after the first window has closed, so that no frame left under this key can affect
    // the next opening.
    defaults.removeObjectForKey(key);

    ASSERT_NE(open(0), nullptr);
    FormMgr* fm = FormWinGetMgr(form);
    QWidget* base = formsBase(window);
    ASSERT_NE(base, nullptr);
    // Both sizes outlive the window they are read from; the maximum is used again for the third
    // one.
    QSizeF minimum, maximum;
    FormMgrGetMinMaxInfo(fm, &minimum, &maximum);
    EXPECT_GE(base->width(), minimum.width());
    EXPECT_GE(base->height(), minimum.height());
    EXPECT_EQ(QSizeF(base->size()), CalcCurFormSize(fm));
    FormWinAbort(form);
    form = nullptr;
    QApplication::processEvents();

    // A kept frame keeps its place; its size stays within what this fixed-size form allows.
    defaults.setObject(key, WinInfoSave::StringFromRect(QRectF(40, 60, 720, 540)));
    ASSERT_NE(open(0), nullptr);
    EXPECT_EQ(window->pos(), QPoint(40, 60));
    // The stored frame asked for 720 by 540, but the form is given its own maximum size; only the
    // position 40, 60 is taken over.
    EXPECT_EQ(QSizeF(formsBase(window)->size()), maximum);
}

TEST_F(AccntFormWindowTest, TheLayoutFollowsTheTypeAndThePreferences) {
    // Set before the window opens, because the layout is chosen from the preferences at that time.
    PrefGetPref()->setTrackReimbAccnts(true);
    ASSERT_NE(open(0), nullptr);
    struct Row {
        int16_t type;
        bool opening;
        bool online;
        bool reimb;
        int16_t positions;
        const char* label;
    };
    // The rows run through one open window, so each also tests the change from the row before. The
    // last one goes from an expense layout, 187, back to 183 and hides the reimbursement objects
    // again.
    const Row rows[] = {
        {kAccntBank, true, true, false, 183, "Opening Balance"},
        {kAccntAR, false, false, false, 183, "Opening Balance"},
        {kAccntOtherCurrentLiab, true, true, false, 183, "Opening Balance"},
        {kAccntEquity, true, false, false, 183, "Opening Balance"},
        {kAccntIncome, false, false, false, 183, "Opening Balance"},
        {kAccntExpense, false, false, true, 187, "Opening Balance"},
        {kAccntOtherExpense, false, false, true, 187, "Opening Balance"},
        {kAccntCreditCard, true, true, false, 183, "Balance Owed"},
    };
    for (const Row& row : rows) {
        // Adds the type to the failures inside the loop, which otherwise would not tell the rows
        // apart.
        SCOPED_TRACE(row.type);
        chooseType(row.type);
        EXPECT_EQ(form->posID, row.positions);
        for (int16_t id : kOpeningObjects) {
            EXPECT_EQ(visible(id), row.opening) << id;
        }
        EXPECT_EQ(visible(kAccntFormOnline), row.online);
        EXPECT_EQ(visible(kAccntFormReimbBox), row.reimb);
        EXPECT_EQ(visible(kAccntFormReimbAccnt), row.reimb);
        EXPECT_EQ(FormWinGetObjTitle(form, kAccntFormOpeningLabel), QString::fromLatin1(row.label));
        EXPECT_TRUE(enabled(kAccntFormType));
        EXPECT_TRUE(enabled(kAccntFormSubBox));
    }
    // The parent and reimbursement pop-ups are enabled only with their boxes ticked.
    EXPECT_FALSE(enabled(kAccntFormParent));
    EXPECT_FALSE(enabled(kAccntFormReimbAccnt));
    // The last row left a credit card, for which the reimbursement box is hidden and cannot be
    // clicked.
    chooseType(kAccntExpense);
    auto* sub = widget<QAbstractButton>(kAccntFormSubBox);
    auto* reimb = widget<QAbstractButton>(kAccntFormReimbBox);
    ASSERT_TRUE(sub && reimb);
    // A Qt check box reacts only on its mark and label, not over its whole width, so the click
    // goes near the left edge and not to the middle.
    QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(8, sub->height() / 2));
    QTest::mouseClick(reimb, Qt::LeftButton, {}, QPoint(8, reimb->height() / 2));
    EXPECT_TRUE(buffer()->isSubAccnt);
    EXPECT_TRUE(buffer()->isReimb);
    EXPECT_TRUE(enabled(kAccntFormParent));
    EXPECT_TRUE(enabled(kAccntFormReimbAccnt));
    // The sub-account pop-up lists accounts of the account's own type, the reimbursement one income.
    auto* parent = dynamic_cast<FOEditTypefill*>(obj(kAccntFormParent));
    auto* income = dynamic_cast<FOEditTypefill*>(obj(kAccntFormReimbAccnt));
    ASSERT_TRUE(parent && income);
    // The list's view for one type is the type number plus 1, since view 0 holds the whole chart.
    EXPECT_EQ(parent->typefillEdList().listView, kAccntExpense + 1);
    EXPECT_EQ(income->typefillEdList().listView, kAccntIncome + 1);
    // Nothing typed for an Expense account's name: OK refuses on the name and keeps the window.
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), form);
    ASSERT_FALSE(alerts.shown.empty());
}

TEST_F(AccntFormWindowTest, ANonPostingAccountOffersItsTypeAndLocksTypeAndSubAccount) {
    const int16_t accnt = StoreNonPosting();
    ASSERT_NE(open(accnt), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Account"));
    auto* types = dynamic_cast<FOPick*>(obj(kAccntFormType));
    ASSERT_NE(types, nullptr);
    // The sixteenth entry is there only because the account already has this type; without it the
    // pop-up could not show the current one.
    EXPECT_EQ(types->pickList()->GetItemCount(), 16);
    EXPECT_EQ(widget<QComboBox>(kAccntFormType)->currentText(), QStringLiteral("Non-Posting"));
    // Type, sub-account box and parent are locked while the name stays editable, so a rename is
    // still possible.
    EXPECT_FALSE(enabled(kAccntFormType));
    EXPECT_FALSE(enabled(kAccntFormSubBox));
    EXPECT_FALSE(enabled(kAccntFormParent));
    EXPECT_TRUE(enabled(kAccntFormName));
    // No balance column, so no opening balance, whatever the lines.
    for (int16_t id : kOpeningObjects) {
        EXPECT_FALSE(visible(id)) << id;
    }
    EXPECT_EQ(field(kAccntFormName)->text(), QStringLiteral("Purchase Orders"));

    // A rename through the form is stored and nothing else changes.
    type(kAccntFormName, QStringLiteral("Open Orders"));
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), nullptr);
    form = nullptr;
    // The new name is found under the old record number, which shows that the account was changed
    // and not stored a second time.
    EXPECT_EQ(AccountNamed(QStringLiteral("Open Orders")), accnt);
    EXPECT_TRUE(Lines(accnt).empty());
}

TEST_F(AccntFormWindowTest, AFailedRecordingKeepsTheWindowAndStoresNothing) {
    // The recording stores its transaction, then fails: the whole save goes.
    AccntServices().recordOpeningBalance = [this](EdListConnection* c, const AccntOpeningBalance& ob) {
        // The order matters: the real recording has to run before the false, because with the
        // operands swapped it would be skipped and there would be nothing to undo.
        return recordBefore(c, ob) && false;
    };
    const int before = count(QStringLiteral("accounts"));
    ASSERT_NE(open(0), nullptr);
    chooseType(kAccntBank);
    type(kAccntFormName, QStringLiteral("Second Checking"));
    type(kAccntFormOpeningBal, QStringLiteral("500.00"));
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), form) << "the window stays with the user's entries";
    ASSERT_FALSE(alerts.shown.empty());
    // The buffer still holds the typed name, so the user can correct the entry or try again
    // without typing it anew.
    EXPECT_EQ(buffer()->name, QStringLiteral("Second Checking"));
    EXPECT_EQ(AccountNamed(QStringLiteral("Second Checking")), 0);
    // The recording creates this account when it is missing, so its absence shows that the undo
    // reaches beyond the new account itself.
    EXPECT_EQ(AccountNamed(QStringLiteral("Opening Balance Equity")), 0);
    EXPECT_EQ(count(QStringLiteral("accounts")), before);
    EXPECT_EQ(count(QStringLiteral("targs")), 0);
}

TEST_F(AccntFormWindowTest, ATypedNewAccountIsSetUpInTheModalWindow) {
    // An account field's quick add: the typed name is not an account, the user asks to set it up.
    EdListInstallInlineaddHandler();
    // Answers the question whether to set up the unknown name; it has to be queued now because the
    // call below does not return until the window has closed.
    alerts.answer(1);
    bool shown = false;
    // The window runs modally: a timer drives it once it shows.
    QTimer driver;
    driver.setInterval(10);
    int waits = 0;
    // This runs inside the modal window's own event loop, while the call that opened the window is
    // still waiting.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
            if (f && FormWinIsModal(f)) {
                form = f;
            }
        }
        if (!form) {
            // At 10 milliseconds a turn, 300 turns make about three seconds of waiting before the
            // test reports that no window came.
            if (++waits > 300) {
                driver.stop();
                ADD_FAILURE() << "no modal account window";
            }
            return;
        }
        // The steps below process events, so a timer still running could enter this function again
        // in the middle of them.
        driver.stop();
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        shown = true;
        // The window shows the typed name as a new Bank account; the user makes it an Expense account.
        EXPECT_EQ(field(kAccntFormName)->text(), QStringLiteral("Travel Meals"));
        EXPECT_EQ(widget<QComboBox>(kAccntFormType)->currentText(), QStringLiteral("Bank"));
        EXPECT_TRUE(visible(kAccntFormOpeningBal));
        chooseType(kAccntExpense);
        for (int16_t id : kOpeningObjects) {
            EXPECT_FALSE(visible(id)) << id;
        }
        type(kAccntFormDesc, QStringLiteral("Meals on the road"));
        clickOK();
        // If OK was refused the window is aborted; otherwise the modal loop would go on and the
        // test would never end.
        if (FormWinFromWindow(window)) {
            FormWinAbort(form);
        }
        form = nullptr;
    });
    driver.start();
    const int16_t added =
        EdListMaybeAddNewItem(gpAccntList(), 0, 0, nullptr, 0, QStringLiteral("Travel Meals"), 0);
    // Without this check a run in which no window appeared would skip the expectations in the
    // timer function unnoticed.
    EXPECT_TRUE(shown);
    ASSERT_GT(added, 0);
    EXPECT_EQ(AccountNamed(QStringLiteral("Travel Meals")), added);
    Reload();
    const Accnt* stored = gpAccntList()->Account(added);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, kAccntExpense);
    EXPECT_EQ(stored->desc, QStringLiteral("Meals on the road"));
}

TEST_F(AccntFormWindowTest, APreferenceNoticeRunsTheRulesOfWhatChanged) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kAccntExpense);
    buffer()->taxLineID = 1234;
    EXPECT_EQ(form->posID, 183);
    // A copy of the old preferences has to survive the change, because the notice passes both
    // states for the form to compare.
    Prefs before(*PrefGetPref());
    PrefGetPref()->setTrackReimbAccnts(true);
    // Any number other than the current one will do, since the rule only needs the tax form to
    // differ.
    PrefGetPref()->setIncomeTaxForm(int16_t(before.incomeTaxForm() + 1));
    FormNotify notify;
    notify.lData1 = reinterpret_cast<FormWord>(PrefGetPref());
    notify.lData2 = reinterpret_cast<FormWord>(&before);
    // The notice is sent straight to the list's procedure. It carries addresses of the preferences
    // and of the local copy, so both must live until the call returns.
    gpAccntList()->proc(0, kEdProcFormNotice, reinterpret_cast<intptr_t>(FormWinGetWindow(form)), 1,
                        reinterpret_cast<intptr_t>(&notify));
    EXPECT_EQ(form->posID, 187);
    EXPECT_TRUE(visible(kAccntFormReimbBox));
    EXPECT_EQ(buffer()->taxLineID, 0) << "another tax form: the line goes";
    // Another notice changes nothing.
    buffer()->taxLineID = 1234;
    // The data is the same and still shows a changed tax form; only the notice number differs, so
    // the number alone decides whether the rules run.
    gpAccntList()->proc(0, kEdProcFormNotice, reinterpret_cast<intptr_t>(FormWinGetWindow(form)), 2,
                        reinterpret_cast<intptr_t>(&notify));
    EXPECT_EQ(buffer()->taxLineID, 1234);
    // TearDown resets reimbursement tracking but not the tax form, so the test puts that back
    // itself.
    PrefGetPref()->setIncomeTaxForm(before.incomeTaxForm());
}

TEST(AccntFormPieces, ThePositionSetFollowsTheOpeningBalanceReimbursementsAndNumbers) {
    struct Row {
        bool mayEnter;
        int16_t type;
        bool track;
        bool numbers;
        int16_t positions;
    };
    // The expected numbers add up from 180: 1 when account numbers are off, 2 when an opening
    // balance may be entered, 4 when reimbursements are tracked and the type is an expense type.
    // The row with all three gives 180 + 1 + 2 + 4 = 187. The last two rows meet only half of the
    // third condition and stay at 182.
    const Row rows[] = {
        {false, kAccntBank, false, true, 180},   {false, kAccntBank, false, false, 181},
        {true, kAccntBank, false, true, 182},    {true, kAccntBank, true, false, 183},
        {false, kAccntExpense, true, true, 184}, {false, kAccntOtherExpense, true, false, 185},
        {true, kAccntExpense, true, true, 186},  {true, kAccntOtherExpense, true, false, 187},
        {true, kAccntExpense, false, true, 182}, {true, kAccntIncome, true, true, 182},
    };
    Prefs saved(*PrefGetPref());
    for (const Row& row : rows) {
        AEdit edit;
        edit.mayEnterOpeningBal = row.mayEnter;
        edit.type = row.type;
        PrefGetPref()->setTrackReimbAccnts(row.track);
        PrefGetPref()->setUseANumbers(row.numbers);
        // The lists keep their own setting for account numbers besides the preference, so both are
        // set to the same value, here and when restoring.
        EdListSetAccountSettings({row.numbers, false});
        EXPECT_EQ(GetAccntRectResID(edit), row.positions) << row.positions;
    }
    PrefGetPref()->setTrackReimbAccnts(saved.trackReimbAccnts());
    PrefGetPref()->setUseANumbers(saved.useANumbers());
    EdListSetAccountSettings({saved.useANumbers(), false});
}

TEST(AccntFormPieces, TheTaxLinePopUpKeepsALineTheFormLacks) {
    // Reduces a pick list to pairs of ID and text, so that one comparison covers the contents and
    // the order.
    const auto texts = [](const PickList& pick) {
        std::vector<std::pair<int32_t, QString>> out;
        for (const PickListItem& item : pick.items()) {
            out.emplace_back(item.itemID, item.itemText);
        }
        return out;
    };
    using Items = std::vector<std::pair<int32_t, QString>>;
    // The tax forms have no lines yet: only a line the account holds stays choosable.
    EXPECT_EQ(texts(*AcctBuildTaxLinePickList(0)), Items{});
    // Without tax form lines even 9920 yields an empty list, because it is not treated as a line
    // the form lacks.
    EXPECT_EQ(texts(*AcctBuildTaxLinePickList(9920)), Items{});
    EXPECT_EQ(texts(*AcctBuildTaxLinePickList(1234)),
              (Items{{1234, QStringLiteral("<Line not on this tax form>")}}));
    // Pretends that the tax form has lines, which brings in the two fixed entries. The slot is
    // emptied again below so that other tests see the earlier state.
    AccntServices().taxFormHasLines = [] { return true; };
    EXPECT_EQ(texts(*AcctBuildTaxLinePickList(9920)),
              (Items{{0, QStringLiteral("<Unassigned>")}, {9920, QStringLiteral("Not tax related")}}));
    EXPECT_EQ(texts(*AcctBuildTaxLinePickList(1234)),
              (Items{{0, QStringLiteral("<Unassigned>")},
                     {9920, QStringLiteral("Not tax related")},
                     {1234, QStringLiteral("<Line not on this tax form>")}}));
    AccntServices().taxFormHasLines = nullptr;
    // The type pop-up: fifteen types, sixteen for a Non-Posting account.
    AEdit edit;
    EXPECT_EQ(AccntTypePickList(edit)->GetItemCount(), 15);
    // Only the type in the buffer decides between fifteen and sixteen entries; no stored account
    // is needed.
    edit.type = kAccntNonPosting;
    const auto types = AccntTypePickList(edit);
    ASSERT_EQ(types->GetItemCount(), 16);
    EXPECT_EQ(types->GetText(kAccntNonPosting), QStringLiteral("Non-Posting"));
}

TEST_F(AccntFormWindowTest, ThePictureOfTheAccountForm) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kAccntCreditCard);
    type(kAccntFormName, QStringLiteral("Travel Card"));
    type(kAccntFormDesc, QStringLiteral("Company card for travel"));
    type(kAccntFormOpeningBal, QStringLiteral("500.00"));
    // Gives the window time to repaint after the last field before it is captured.
    QTest::qWait(200);
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // Without the environment variable the picture goes to the temporary folder, so the test also
    // runs where no folder was set up.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/account_form.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

} // namespace
