// A form of simple controls in a real window: the options of a transaction line as check boxes, a radio
// group in a titled border and two marks, with a picture and OK/Cancel. Space, clicks, arrows and
// Control+letter change them; OK writes the line through the record layer, and a fresh connection to the
// company file reads the same values. Under the virtual display (tests labelled screenshot) the picture
// goes to screenshots/ in the build folder.

#include "../records/RecordStoreFixture.h"
#include "FormTestSupport.h"

#include "controls/CalcTape.h"
#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "controls/FOSimple.h"
#include "controls/FOTabSet.h"
#include "controls/ui/CalcTapeWindow.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtTabSetViewer.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"
#include "records/TransactionRecords.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int16_t kFormID = 32100;
constexpr int16_t kTabbedFormID = 32101;
// Key under which OK writes the line and the fresh connection reads it back. SetUp gives
// line.recNum the same number, and the two must stay equal or the read misses the record.
constexpr int32_t kLineRecNum = 41;

// The objects' ids.
enum : int16_t {
    kTitleID = 32110,
    kPictureID,
    kPrintID,
    kTaxableID,
    kBillableID,
    kTaxRateID,
    kStandardID,
    kLowerID,
    kZeroID,
    kReconciledLabelID,
    kReconciledID,
    kEmailLabelID,
    kEmailID,
    kTabsID,
    kAmountID,
    kMemoID,
};

// Holds the form's objects by id and shares their ownership, so they outlive the form until the
// fixture goes. Ids must be unique, because a second object with the same id would replace the
// first in the map.
struct Built {
    std::map<int16_t, std::shared_ptr<FormObj>> objects;
    // Gives null both for an id that was not built and for an object of another type, so tests
    // assert the pointer before using it.
    template <class T>
    T* get(int16_t id) const {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    // qobject_cast accepts null, so an object without a viewer gives null here just as an unknown
    // id does.
    QWidget* widget(int16_t id) const {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : qobject_cast<QWidget*>(it->second->viewer());
    }
};

class ControlsFormTest : public recordtest::RecordStoreTest {
protected:
    // The store comes up first, then the engine and the viewers. Each global hook that TearDown
    // puts back is saved before this test's own version replaces it.
    void SetUp() override {
        RecordStoreTest::SetUp();
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        // Must be read before the three installs below; afterwards the factory in force would be
        // the test's own, and TearDown would restore the wrong one.
        previousFactory = GetFormViewerFactory();
        InstallQtFormViewers();
        InstallQtControlViewers();
        InstallQtTabSetViewers();
        // Setting an empty opener is how the old one is obtained, since the call returns the
        // opener it replaces. The tape is installed only after that.
        previousOpener = SetRuncalcOpener({});
        InstallCalcTapeWindow();
        // FormWinCreate reaches build or buildTabbed through this hook. Any id other than
        // kTabbedFormID gets the options form. The lambda captures this, so it must not stay
        // installed after the fixture is gone.
        previousBuilder = SetFormWinBuilder([this](FormWinType& form, int16_t id, int16_t, FormBuildArgs&) {
            return id == kTabbedFormID ? buildTabbed(form) : build(form);
        });
        // Starting values the tests count on: vatCode 1 makes Standard the checked button on
        // opening, and cleared 0 is why the first click on the mark gives 2.
        line.recNum = kLineRecNum;
        line.master = 40;
        line.cleared = 0;
        line.vatCode = 1;
    }
    // Undoes SetUp while the fixture is still whole. The base class goes last because the form's
    // proc writes through the connection it provides.
    void TearDown() override {
        // Still set only when the form did not close by itself: kFMClose resets the pointer, so a
        // form closed by OK is not destroyed a second time.
        if (form)
            FormWinDestroy(form);
        // Lets events posted by the closing window run while the builder, the opener and the
        // viewer factory are still in place.
        QApplication::processEvents();
        SetFormWinBuilder(std::move(previousBuilder));
        SetRuncalcOpener(std::move(previousOpener));
        // The host object is shared beyond this fixture, so its callback is emptied here and not
        // left for the next test.
        SharedQtFormWindowHost().glue.closeRuncalcWindow = {};
        SetFormViewerFactory(previousFactory);
        SetFormWindowHost(nullptr);
        RecordStoreTest::TearDown();
    }

    // Makes one control, hands it to the form manager, shows it and records it under its id.
    // Construction comes first because the manager takes a finished object. The caller gets the
    // object back for settings that have no place in params.
    template <class T, class Params>
    std::shared_ptr<T> add(FormMgr* fm, int16_t id, uint32_t style, const QRectF& rect, const Params& params,
                           std::shared_ptr<FODataBinder> binder = {}) {
        FormObjInit init;
        init.id = id;
        init.style = style;
        init.window = FormMgrGetWindow(fm);
        init.rect = rect;
        init.refCon = fm;
        init.proc = MyFormObjProc;
        // The binder needs the address of the fixture's line before it is moved into init; after
        // the move this pointer is empty. Labels, buttons and pictures pass no binder and skip the
        // step.
        if (binder)
            binder->setData(FormDataRef::of(&line));
        init.dataBinder = std::move(binder);
        std::shared_ptr<T> object = T::make(init, params);
        AddFormObject(fm, object);
        object->show();
        built.objects[id] = object;
        return object;
    }
    // Target is named explicitly because deduction from the member pointer would yield
    // TargetFields. With it named, the pointer converts to a member of Target, the type of the
    // line that add binds.
    template <class M>
    static std::shared_ptr<FODataBinder> field(M TargetFields::*member, const char* name) {
        return FODataBinder::dataBinderWithData<Target, M>(member, QString::fromLatin1(name));
    }

    // Builder for the options form. It gives up with false when the new window has no controller
    // or no forms base, before any control is made.
    bool build(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef window = CreateFormWindow(fm, f.windowID, true, false, FormMgrIsModal(fm),
                                              QStringLiteral("Line Options"), {}, {});
        auto* controller = TFWindowController::controllerOf(window);
        if (!controller || !controller->formsBase())
            return false;
        controller->widget()->resize(420, 300);
        // Tab and the arrows follow the order the controls were made in.
        QtFormWindowHost::setAutorecalculatesKeyViewLoop(controller->widget(), true);
        add<FOLabel>(fm, kTitleID, 0, {16, 14, 260, 20},
                     FOLabelParams{QStringLiteral("How this line is paid and kept"), 0});
        add<FOBitmap>(fm, kPictureID, 0, {340, 10, 64, 64}, FOBitmapParams{0, 1100, 0, true});
        add<FOCheckBox>(fm, kPrintID, 0x4, {16, 44, 150, 18}, FOCheckBoxParams{QStringLiteral("Print later")},
                        field(&TargetFields::toPrint, "toPrint"));
        add<FOCheckBox>(fm, kTaxableID, 0x4, {16, 68, 150, 18}, FOCheckBoxParams{QStringLiteral("Taxable")},
                        field(&TargetFields::isTaxable, "isTaxable"));
        // The first test sends Control+B, Control+L and Control+R for Billable, Lower and
        // Reconciled, so changing one of these titles can also change the key it answers to.
        add<FOCheckBox>(fm, kBillableID, 0x4, {16, 92, 150, 18}, FOCheckBoxParams{QStringLiteral("Billable")},
                        field(&TargetFields::isReimb, "isReimb"));
        add<FOBorder>(fm, kTaxRateID, 0, {190, 84, 214, 110},
                      FOBorderParams{QStringLiteral("Tax rate"), 2, false});
        // The order here sets both the stored value and the place: Standard is 1 at y 108, Lower 2
        // at 134, Zero 3 at 160. Reordering the list would change what each button writes.
        const std::pair<int16_t, const char*> methods[] = {
            {kStandardID, "Standard"}, {kLowerID, "Lower"}, {kZeroID, "Zero"}};
        int16_t value = 1;
        double y = 108;
        for (const auto& [id, title] : methods) {
            // All three buttons bind to the same vatCode and differ only in their value. Choosing
            // one writes its number, and the others go off because the field no longer matches
            // theirs.
            add<FORadioBtn>(fm, id, 0x2, {206, y, 180, 18},
                            FORadioBtnParams{QString::fromLatin1(title), value++},
                            field(&TargetFields::vatCode, "vatCode"));
            y += 26;
        }
        add<FOLabel>(fm, kReconciledLabelID, 0, {44, 130, 120, 18},
                     FOLabelParams{QStringLiteral("Reconciled"), 0});
        add<FOClr>(fm, kReconciledID, 0, {16, 128, 22, 22}, FOClrParams{},
                   field(&TargetFields::cleared, "cleared"))
            ->setGraphics(0, 0, kTableMarkIcon, true);
        add<FOLabel>(fm, kEmailLabelID, 0, {44, 158, 120, 18},
                     FOLabelParams{QStringLiteral("Email a copy"), 0});
        // The mark keeps its default graphics but is cut down to two states, so clicks switch it
        // on and off instead of stepping through 0, 2 and 1 like the mark above.
        auto email = add<FOClr>(fm, kEmailID, 0, {16, 156, 22, 22}, FOClrParams{},
                                field(&TargetFields::toEmail, "toEmail"));
        email->setObjDataFormat(FOClr::kTwoStates);
        add<FOButton>(fm, kOKButtonID, 0x1 | 0x20, {236, 256, 80, 24}, FOButtonParams{QStringLiteral("OK")});
        add<FOButton>(fm, kCancelButtonID, 0x1, {324, 256, 80, 24}, FOButtonParams{QStringLiteral("Cancel")});
        // OK is both the default and the current button from the start. Return typed in a field
        // therefore presses it, which the tabbed test uses to save.
        fm->defaultBtnID = kOKButtonID;
        fm->state->curBtnID = kOKButtonID;
        fm->cancelBtnID = kCancelButtonID;
        return true;
    }

    // The line's amount on the first tab, its memo on the second ("Memo", Control+M), OK and Cancel.
    bool buildTabbed(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef window =
            CreateFormWindow(fm, f.windowID, true, false, FormMgrIsModal(fm), QStringLiteral("Line"), {}, {});
        auto* controller = TFWindowController::controllerOf(window);
        if (!controller || !controller->formsBase())
            return false;
        controller->widget()->resize(420, 240);
        // The tab set is made before the fields because they are assigned to its pages further
        // down.
        auto tabs = add<FOTabSet>(fm, kTabsID, 0, {12, 12, 396, 180}, FOTabSetParams{});
        FOEditParams money;
        money.maxChars = 15;
        money.formatInfo = uint32_t(0);
        // Amount and memo share the same top left corner, 120, 60. That works because they sit on
        // different tabs and only one page shows at a time.
        auto amount =
            add<FOEdit>(fm, kAmountID, 11, {120, 60, 120, 22}, money, field(&TargetFields::amount, "amount"));
        FOEditParams text;
        text.maxChars = 40;
        text.formatInfo = uint32_t(0);
        // Built directly and not through field(), which has no argument for a text limit. The 40
        // given to the binder matches text.maxChars, so what can be typed also fits the bound
        // value.
        auto memo = add<FOEdit>(fm, kMemoID, 2, {120, 60, 240, 22}, text,
                                FODataBinder::dataBinderWithData<Target, QString>(
                                    &TargetFields::memo, QStringLiteral("memo"), 40));
        // Answers 0 to each call from the tab set, and with that answer the switch to the Memo tab
        // goes through.
        const auto allow =
            FOTabProcFn([](TFTabViewItem&, int16_t, int16_t, FormWord, FormWord) { return 0; });
        tabs->addTab(0, 0, QStringLiteral("Amount"), QString(), QString(), allow);
        tabs->addTab(1, 0, QStringLiteral("Memo"), QString(), QString(), allow);
        tabs->addObjToTab(0, amount.get());
        tabs->addObjToTab(1, memo.get());
        // Comes after both tabs exist and both fields have their page; add() has already shown the
        // two fields on the same spot.
        tabs->setActiveTab(0, true);
        add<FOButton>(fm, kOKButtonID, 0x1 | 0x20, {236, 204, 80, 24}, FOButtonParams{QStringLiteral("OK")});
        add<FOButton>(fm, kCancelButtonID, 0x1, {324, 204, 80, 24}, FOButtonParams{QStringLiteral("Cancel")});
        fm->defaultBtnID = kOKButtonID;
        fm->state->curBtnID = kOKButtonID;
        fm->cancelBtnID = kCancelButtonID;
        return true;
    }

    // Creates the form on the fixture's line and keeps the form, its window and the form view for
    // the helpers. It returns null if creation fails. Values set in line before the call are what
    // the controls show, as the picture test relies on.
    FormWinType* open(int16_t formID = kFormID) {
        form = FormWinCreate(nullptr, formID, clientProc(), FormDataRef::of(&line), 0, nullptr, 0, 0, nullptr,
                             false, nullptr);
        if (!form)
            return nullptr;
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        // Waits until the window is really on screen, since clicks and grabs before that could
        // find it not laid out or painted.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        base = formsBase(window);
        return form;
    }
    // The owner's side of the form. It claims unsaved changes and agrees to save, so OK goes on to
    // kFMSave without a question, and then notes the close.
    FormWinProc clientProc() {
        return [this](FormWinType*, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                      FormWord) -> FormWord {
            switch (message) {
            case kFMIsDirty:
            case kFMAskSave:
                return 1;
            case kFMSave:
                // The result is kept for the tests to check. Only 1 counts as success; with any
                // other result the proc answers 1, which reports the save as failed.
                written = DBWriteRecord(*conn, cTargsTableID, kLineRecNum, line, QStringLiteral("recNum"));
                return written == 1 ? 0 : 1;
            case kFMClose:
                // Tells both the tests and TearDown that the form has gone: the tests expect null
                // after OK, and TearDown then leaves the pointer alone.
                form = nullptr;
                return 0;
            default:
                return 0;
            }
        };
    }
    // Clicks the form view at a point (drawn objects take clicks there).
    void clickBase(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(base, Qt::LeftButton, modifiers, at);
    }
    // An object's rectangle is in the coordinates of the form view, so its centre can go straight
    // to clickBase. An id that was not built throws from at().
    QPoint centreOf(int16_t id) const { return built.objects.at(id)->rect().center().toPoint(); }
    // Buttons take clicks on their box or circle and title only.
    static QPoint indicator(const QWidget* button) { return QPoint(8, button->height() / 2); }
    // Safe to call after the form has closed, because window is a QPointer and turns null when the
    // widget is deleted.
    QWidget* focused() const { return window ? window->focusWidget() : nullptr; }

    // Declared before scopedAlerts, which points to it. Members are destroyed in reverse order, so
    // the presenter outlives its registration.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    // Must stay above built: the objects' binders point into this line, and reverse destruction
    // releases built first.
    Target line;
    Built built;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    QWidget* base = nullptr;
    // Minus one means no save has run, which tells a form that never reached kFMSave from a write
    // that returned 0.
    int written = -1;
    FormWinBuildProc previousBuilder;
    FormViewerFactory previousFactory;
    RuncalcOpener previousOpener;
};

// Each control writes into line as soon as it changes, so the checks read the fixture's line
// directly between keys. Only the last part goes through OK and the store. The state left by each
// block matters, since the record read at the end must match it.
TEST_F(ControlsFormTest, KeysAndClicksChangeTheLineAndOKWritesItForAFreshConnection) {
    ASSERT_NE(open(), nullptr);
    auto* print = qobject_cast<QCheckBox*>(built.widget(kPrintID));
    auto* taxable = qobject_cast<QCheckBox*>(built.widget(kTaxableID));
    auto* billable = qobject_cast<QCheckBox*>(built.widget(kBillableID));
    auto* standard = qobject_cast<QRadioButton*>(built.widget(kStandardID));
    auto* lower = qobject_cast<QRadioButton*>(built.widget(kLowerID));
    auto* zero = qobject_cast<QRadioButton*>(built.widget(kZeroID));
    ASSERT_TRUE(print && taxable && billable && standard && lower && zero);
    EXPECT_TRUE(standard->isChecked()); // the stored rate
    EXPECT_FALSE(lower->isChecked());

    // A click ticks the box and takes the focus; Space unticks it and ticks it again.
    QTest::mouseClick(print, Qt::LeftButton, {}, indicator(print));
    EXPECT_TRUE(line.toPrint);
    EXPECT_EQ(focused(), print);
    QTest::keyClick(print, Qt::Key_Space);
    EXPECT_FALSE(line.toPrint);
    // The second Space leaves the box ticked, which the check on the stored record at the end
    // needs.
    QTest::keyClick(print, Qt::Key_Space);
    EXPECT_TRUE(line.toPrint);
    // The down arrow goes to the next box, Space ticks it.
    QTest::keyClick(print, Qt::Key_Down);
    ASSERT_EQ(focused(), taxable);
    QTest::keyClick(taxable, Qt::Key_Space);
    EXPECT_TRUE(line.isTaxable);
    EXPECT_TRUE(taxable->isChecked());

    // Control+B is the accelerator of "Billable"; the 2-byte flag gets 1.
    QTest::keyClick(taxable, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(line.isReimb, 1);
    EXPECT_TRUE(billable->isChecked());

    // The radio group: a click on Zero, then Control+L for "Lower"; the others go off.
    QTest::mouseClick(zero, Qt::LeftButton, {}, indicator(zero));
    EXPECT_EQ(line.vatCode, 3);
    EXPECT_TRUE(zero->isChecked());
    EXPECT_FALSE(standard->isChecked());
    QTest::mouseClick(zero, Qt::LeftButton, {},
                      indicator(zero)); // a click on the button that is on keeps it on
    EXPECT_TRUE(zero->isChecked());
    QTest::keyClick(zero, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(line.vatCode, 2);
    EXPECT_TRUE(lower->isChecked());
    EXPECT_FALSE(zero->isChecked());
    // Up from Lower to Standard, and Space selects it.
    lower->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(lower, Qt::Key_Up);
    ASSERT_EQ(focused(), standard);
    QTest::keyClick(standard, Qt::Key_Space);
    EXPECT_EQ(line.vatCode, 1);
    EXPECT_FALSE(lower->isChecked());
    // Then Space on Zero after two downs.
    QTest::keyClick(standard, Qt::Key_Down);
    // Sent to whatever has the focus after the first Down, which is the button between Standard
    // and Zero. This also proves that the focus really moved.
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), zero);
    QTest::keyClick(zero, Qt::Key_Space);
    EXPECT_EQ(line.vatCode, 3);

    // The marks: a click on the three-state mark gives 2, Shift-click 1; Control+R (its label's
    // accelerator) cycles it to 0 and again to 2. The two-state mark: click on, click off, click on.
    clickBase(centreOf(kReconciledID));
    EXPECT_EQ(line.cleared, 2);
    clickBase(centreOf(kReconciledID), Qt::ShiftModifier);
    EXPECT_EQ(line.cleared, 1);
    QTest::keyClick(zero, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(line.cleared, 0);
    // Falls back to the form view when no child has the focus, because a key cannot be sent to a
    // null widget.
    QTest::keyClick(focused() ? focused() : base, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(line.cleared, 2);
    for (int i = 0; i < 3; ++i)
        clickBase(centreOf(kEmailID));
    EXPECT_TRUE(line.toEmail);

    QTest::mouseClick(qobject_cast<QWidget*>(built.objects.at(kOKButtonID)->viewer()), Qt::LeftButton);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(form, nullptr);

    // A fresh connection reads what the form wrote.
    auto fresh = connection();
    ASSERT_TRUE(fresh);
    Target back;
    ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cTargsTableID, kLineRecNum, &back, QStringLiteral("recNum")));
    EXPECT_TRUE(back.toPrint);
    EXPECT_TRUE(back.isTaxable);
    EXPECT_EQ(back.isReimb, 1);
    EXPECT_EQ(back.vatCode, 3);
    EXPECT_EQ(back.cleared, 2);
    EXPECT_TRUE(back.toEmail);
}

TEST_F(ControlsFormTest, TheTapeFillsTheAmountATabTakesTheMemoAndOKWritesBoth) {
    ASSERT_NE(open(kTabbedFormID), nullptr);
    // The viewer may be the line edit itself or a frame around one, so the search goes one step
    // further when the cast fails.
    QLineEdit* amount = qobject_cast<QLineEdit*>(built.widget(kAmountID));
    if (!amount && built.widget(kAmountID))
        amount = built.widget(kAmountID)->findChild<QLineEdit*>();
    ASSERT_TRUE(amount);
    QTest::mouseClick(amount, Qt::LeftButton);
    QTest::keyClicks(amount, QStringLiteral("100"));
    // After digits, plus does not enter the text but opens the tape with the 100 already typed.
    // Adding 50 there and pressing Return closes it and puts 100 + 50 back into the field as
    // 150.00.
    QTest::keyClick(amount, '+');
    CalcTapeWindow* tape = CalcTapeWindow::current();
    ASSERT_TRUE(tape);
    QTest::keyClicks(tape->entryField(), QStringLiteral("50"));
    QTest::keyClick(tape->entryField(), Qt::Key_Return);
    // Runs posted events before checking that the tape is gone and the total has arrived.
    QApplication::processEvents();
    EXPECT_FALSE(CalcTapeWindow::current());
    EXPECT_EQ(amount->text(), QStringLiteral("150.00"));

    // Control+M is the accelerator of the "Memo" tab: its page shows, the amount's hides.
    QTest::keyClick(amount, Qt::Key_M, Qt::AltModifier);
    QWidget* memoWidget = built.widget(kMemoID);
    ASSERT_TRUE(memoWidget);
    EXPECT_TRUE(memoWidget->isVisible());
    EXPECT_FALSE(amount->isVisible());
    QLineEdit* memo = qobject_cast<QLineEdit*>(memoWidget);
    if (!memo)
        memo = memoWidget->findChild<QLineEdit*>();
    ASSERT_TRUE(memo);
    QTest::mouseClick(memo, Qt::LeftButton);
    QTest::keyClicks(memo, QStringLiteral("Paid in two parts"));
    // The picture is optional in this test and is skipped when the variable is unset or empty. The
    // controls test below always saves one and uses the temporary folder instead.
    if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/form_window_tabs.png");
        EXPECT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
    }
    // Return presses the default button, OK.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(form, nullptr);
    auto fresh = connection();
    ASSERT_TRUE(fresh);
    Target back;
    ASSERT_EQ(kReadFound, DBReadRecord(*fresh, cTargsTableID, kLineRecNum, &back, QStringLiteral("recNum")));
    EXPECT_EQ(back.amount, BalType(DollarType(150, 0, true)));
    EXPECT_EQ(back.memo, QStringLiteral("Paid in two parts"));
}

// Sets the line before opening, so it checks the way from stored values to the screen; the first
// test checks the way from keys to values.
TEST_F(ControlsFormTest, ThePictureOfTheControlsForm) {
    line.toPrint = true;
    line.isReimb = 2; // a 2-byte flag shows any nonzero value as set
    line.cleared = 1;
    line.toEmail = true;
    line.vatCode = 2;
    ASSERT_NE(open(), nullptr);
    auto* billable = qobject_cast<QCheckBox*>(built.widget(kBillableID));
    ASSERT_TRUE(billable);
    EXPECT_TRUE(billable->isChecked());
    auto* picture = built.get<FOBitmap>(kPictureID);
    ASSERT_TRUE(picture);
    // The form asked for 64 by 64 at 340, 10. The object keeps that corner but ends up 48 by 48,
    // so the given size is not the one that counts.
    EXPECT_EQ(picture->rect(), QRectF(340, 10, 48, 48));
    // Keeps the event loop running for 200 ms so that painting is finished before the window is
    // captured.
    QTest::qWait(200);
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/form_window_controls.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
    // The marks and the picture are drawn into the form view.
    const QImage image = base->grab().toImage();
    const QRectF mark = built.objects.at(kReconciledID)->rect();
    // One dark pixel inside the mark's 22 by 22 square is enough. The test asks whether something
    // was drawn there, not for an exact shape.
    bool inked = false;
    for (int x = int(mark.left()); x < int(mark.right()); ++x)
        for (int y = int(mark.top()); y < int(mark.bottom()); ++y)
            inked = inked || image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(inked) << "the check mark of state 1";
    // The point lies 24 pixels right of and 6 below the picture's corner at 340, 10, so it is
    // inside its 48 by 48 area.
    const QColor band = image.pixelColor(364, 16);
    EXPECT_TRUE(band.blue() > 140 && band.red() < 90) << "the ledger's blue band";
}

} // namespace

namespace {

// The widgets alone, in a plain window: what the scroller, the label and the icon view show.
class ControlWidgetsTest : public ::testing::Test {
protected:
    // Needs neither the store nor a form window: only the engine and two viewer installs. The old
    // factory is saved before them and put back by the destructor.
    ControlWidgetsTest() {
        InitFormEngineOnce();
        previous_ = GetFormViewerFactory();
        InstallQtFormViewers();
        InstallQtControlViewers();
        window.resize(300, 200);
    }
    ~ControlWidgetsTest() override { SetFormViewerFactory(previous_); }
    // Leaves out the proc and the binder, so these objects have no owner to notify and no field to
    // fill.
    FormObjInit init(int16_t id, uint32_t style, const QRectF& rect) {
        FormObjInit i;
        i.id = id;
        i.style = style;
        i.window = &window;
        i.rect = rect;
        return i;
    }

    // Parent of the viewers. The tests hold their objects in local variables, so those are
    // released before the window is destroyed with the fixture.
    QWidget window;

private:
    FormViewerFactory previous_;
};

TEST_F(ControlWidgetsTest, TheScrollBarReportsThePartHitAndShowsItsKnob) {
    std::vector<std::pair<int16_t, FormWord>> actions;
    auto bar = FOScrollBar::make(
        &window,
        [&](FormObj*, int16_t message, FormWord position, FormWord) -> FormWord {
            actions.push_back({message, position});
            return 0;
        },
        nullptr, 0, 0);
    auto* scroller = qobject_cast<QScrollBar*>(bar->viewer());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->parentWidget(), &window);
    bar->setScrollMaximum(0, 10);
    // With a maximum of 0 there is nowhere to scroll, so the bar is disabled even though a page of
    // 10 is set.
    EXPECT_FALSE(scroller->isEnabled());
    bar->setScrollMaximum(40, 10);
    EXPECT_TRUE(scroller->isEnabled());
    // Qt's knob is pageStep / (range + pageStep): 0.2 of the track.
    EXPECT_NEAR(double(scroller->pageStep()) / (scroller->maximum() + scroller->pageStep()), 0.2, 1e-4);
    bar->setScrollPosition(20);
    // Position 20 of 40 is halfway, so the widget stands at half of its fixed number of steps
    // while the object still reports 20 in its own units.
    EXPECT_EQ(scroller->value(), QtControlViewer::kScrollerSteps / 2);
    EXPECT_EQ(bar->scrollPosition(), 20);
    for (auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                        QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub})
        scroller->triggerAction(action);
    // Step forward, step back, page forward and page back arrive as parts 4, 5, 7 and 8. The list
    // holds nothing else, so setting the maximum or the position from code does not call the proc.
    EXPECT_EQ(actions, (std::vector<std::pair<int16_t, FormWord>>{{4, 0}, {5, 0}, {7, 0}, {8, 0}}));
}

TEST_F(ControlWidgetsTest, LabelsAndIconsShowTheirObjects) {
    auto label = FOLabel::make(init(60, 0x300, {10, 10, 120, 18}), {QStringLiteral("Balance"), 0});
    auto* text = qobject_cast<QLabel*>(label->viewer());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Balance"));
    EXPECT_TRUE(text->alignment() & Qt::AlignRight);
    EXPECT_FALSE(text->autoFillBackground());

    auto icon = FOIcon::make(init(61, 0, {10, 40, 50, 50}), {2027});
    auto* view = qobject_cast<QLabel*>(icon->viewer());
    ASSERT_NE(view, nullptr);
    // The icon is 32 by 32 although 50 by 50 was asked for; only the corner of the given rectangle
    // is kept.
    EXPECT_EQ(view->geometry(), QRect(10, 40, 32, 32));
    EXPECT_FALSE(view->pixmap().isNull());
    // An id with no picture still gives an object, but one without a viewer, so callers must be
    // ready for null here.
    auto missing = FOIcon::make(init(62, 0, {10, 80, 32, 32}), {30999});
    EXPECT_EQ(missing->viewer(), nullptr);
}

} // namespace
