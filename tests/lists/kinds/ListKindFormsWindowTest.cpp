// The edit windows of classes, payment terms and memorized transactions over a company file, opened as the
// lists open them and driven through their own controls; what OK stores is read back on a fresh
// connection. Under the virtual display (tests labelled screenshot) the three forms are photographed.

#include "../../transactions/RecordingFixture.h"
#include "support/FormEngineUI.h"

#include "../../core/TextFormsTestSupport.h"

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
#include "core/base/Progress.h"
#include "core/values/DateExt.h"
#include "entries/EdListEditForm.h"
#include "entries/EdListSelectForm.h"
#include "entries/ListKindForms.h"
#include "forms/FieldInfo.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListMReports.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/ListKindHooks.h"
#include "printing/engine/DrawingObjects.h"
#include "support/Screenshot.h"
#include "transactions/engine/MTransEnter.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Drives one edit window at a time. open() sets `form` and `window`, the helpers below act on
// those two, and expectClosed() drops `form` once OK has closed the window. Whatever a test leaves
// in `form` is aborted by TearDown.
class ListKindFormsWindowTest : public txntest::RecordingTest {
protected:
    // The base fixture comes first because Reload works on its document and store. The alert
    // presenter is set before any list is made, so an alert raised from then on is recorded.
    void SetUp() override {
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        ListKindFormsInstall();
        Reload();
    }
    void TearDown() override {
        // Some tests end with their window still open, and a failed assertion can leave one too.
        // `form` is null after expectClosed(), so a window that OK closed is not aborted a second
        // time.
        if (form) {
            FormWinAbort(form);
        }
        // Queued events run here while the user and the alert presenter are still in place.
        QApplication::processEvents();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }
    // The lists made again from the store.
    void Reload() {
        // The context is reset first so that the new lists are read from saved rows and not from
        // objects still in memory. The old lists are freed, so a list pointer taken before a
        // Reload must be fetched again through gpProjList() or EdListTypeToList().
        doc->managedObjectContext()->reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        // The kinds are registered before the lists are made; a test that needs another kind
        // registers its maker before calling Reload.
        EdListRegisterSmallKinds();
        EdListRegisterMTransKind();
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(gpProjList(), nullptr);
    }
    // Opens the edit window of an entry of the list (0: a new one) as the list window does.
    FormWinType* open(EdListType* list, int16_t recNum) {
        // A null form means the edit was refused. The alerts recorded so far are then reported as
        // failures, so the log tells why the window did not open.
        form = EdListDoEdit(list, 0, recNum, 0, nullptr, nullptr, false);
        if (!form) {
            failShown();
            return nullptr;
        }
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    void failShown() {
        // Turns every recorded alert into a test failure and empties the record. A test that
        // expects a warning must check it and clear alerts.shown before it comes here, also by way
        // of expectClosed().
        for (const AlertRequest& shown : alerts.shown) {
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        }
        alerts.shown.clear();
    }
    FormObj* obj(int16_t id) const { return FormWinGetObj(form, id); }
    // Gives null both when the form has no such object and when its viewer is a widget of another
    // class, so callers assert the result before using it.
    template <class W>
    W* widget(int16_t id) const {
        FormObj* o = obj(id);
        return o ? qobject_cast<W*>(o->viewer()) : nullptr;
    }
    QLineEdit* field(int16_t id) const { return testsupport::LineEditOf(obj(id)); }
    // A missing object counts as not visible and not enabled. An EXPECT_FALSE on either therefore
    // also passes when the form has no object of that number.
    bool visible(int16_t id) const { return obj(id) && !obj(id)->isHidden(); }
    bool enabled(int16_t id) const { return obj(id) && obj(id)->isEnabled(); }
    // Enters text as a user does: focus through the form engine, replace the content, leave with
    // Tab. Leaving the field is what makes the form check and take the value, so a refusal shows
    // up as soon as this returns. A failed ASSERT here ends only this helper; the calling test
    // runs on.
    void type(int16_t id, const QString& text) {
        QLineEdit* line = field(id);
        ASSERT_NE(line, nullptr) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        ASSERT_EQ(FormWinGetCurObj(form), id);
        // With the old text selected the keys replace it: 15 typed over a default of 31 leaves 15
        // and not a mix of the two.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        QApplication::processEvents();
    }
    void click(int16_t id) {
        auto* button = widget<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        // Check boxes and radio buttons react only over their mark and label, so the click lands 8
        // pixels from the left edge; the middle of a wide widget could miss.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QApplication::processEvents();
    }
    void choose(int16_t id, int index) {
        auto* combo = widget<QComboBox>(id);
        ASSERT_NE(combo, nullptr) << id;
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand. The index is the row in the box; the frequency constants
        // are passed as such rows.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QApplication::processEvents();
    }
    // The focus put on an object as a click on it would.
    void focus(int16_t id) {
        // The form engine is asked first. If the object does not become current that way, its
        // widget gets the Qt focus with a mouse reason, and the closing assertion reports an
        // object that neither way reached.
        FormWinSelectObj(form, id, kFocusTypeMove);
        QApplication::processEvents();
        if (FormWinGetCurObj(form) != id) {
            if (QWidget* w = widget<QWidget>(id)) {
                w->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
            }
        }
        ASSERT_EQ(FormWinGetCurObj(form), id);
    }
    // A key pressed on the focused object of the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The key goes to the widget that really has the focus and not to a given object, so a Tab
        // test depends on the focus the window has at that moment. Call focus() or click() first.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
        QApplication::processEvents();
    }
    // Only presses the button. The caller then states the outcome: expectClosed() when the entry
    // should be accepted, or a check that the window is still there when it should be refused.
    void clickOK() {
        auto* ok = widget<QPushButton>(kOKButtonID);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
    }
    void expectClosed() {
        // Alerts are reported before the window is looked at, so a refused OK shows its reason in
        // the log and not just a window that stayed.
        failShown();
        EXPECT_EQ(FormWinFromWindow(window), nullptr) << "OK closes the window";
        form = nullptr;
    }
    bool lastWarning(int16_t index) const {
        if (alerts.shown.empty()) {
            return false;
        }
        // Only the latest alert counts, and its text may stand in either part of the request. The
        // wanted text is entry `index` of string list 2000. Nothing is cleared here, so the same
        // warning would match again on a later call.
        const AlertRequest& last = alerts.shown.back();
        const QString text = GetIndNSString(2000, uint16_t(index));
        return last.message == text || last.informativeText == text;
    }
    // The stored entity of the entity named `name`, read on a fresh connection.
    store::ObjectPtr stored(const QString& entity, const QString& name) {
        // The connection is kept in the fixture so that it outlives this call along with the
        // object returned from it. The next call replaces it, so read what you need from one
        // object before asking for another.
        fresh = freshConnection();
        const auto found = fresh->managedObjectContext()->fetch(
            store::FetchRequest(entity, store::Predicate::format(QStringLiteral("name == %@"), {name})));
        // No match and several matches both give null, so an entry stored twice under one name
        // fails the test as well.
        return found.size() == 1 ? found[0] : nullptr;
    }
    void picture(const QString& name) {
        // Gives the window time to finish painting before it is photographed. The picture goes to
        // TF_SCREENSHOT_DIR, or to the system's temporary folder when that is unset or empty.
        QTest::qWait(200);
        const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
    }

    // Calls `act` once a modal form window is up, with `form` and `window` set to it.
    void onModalForm(QTimer& driver, std::function<void()> act) {
        // A modal window keeps its caller waiting in an event loop of its own, so the test has to
        // act from a timer that fires inside that loop. Start this before the call that opens the
        // window, with `form` null, since a form already set would be taken for the modal one. The
        // timer must outlive that call.
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [this, &driver, act = std::move(act)] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
                if (f && FormWinIsModal(f)) {
                    form = f;
                }
            }
            if (!form) {
                return;
            }
            // Stopped before `act` runs, because `act` processes events and another tick would
            // start it a second time.
            driver.stop();
            window = qobject_cast<QWidget*>(FormWinGetWindow(form));
            act();
            // `act` normally closes the window, so `form` is cleared to keep TearDown from
            // aborting it and to let a later round wait for a new window.
            form = nullptr;
        });
        driver.start();
    }

    // The record grows until a test or failShown() empties it.
    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    FormWinType* form = nullptr;
    // Becomes null by itself when Qt deletes the widget, so it does not dangle after the window
    // has closed.
    QPointer<QWidget> window;
    std::shared_ptr<store::TFCoreDataAccess> fresh;
};

// ---- Classes

TEST_F(ListKindFormsWindowTest, AClassAndItsSubclassAreStoredFromTheForm) {
    // First a top-level class is stored, then a subclass that names it as parent, and last the
    // subclass is edited while its row changes on another connection.
    ASSERT_NE(open(gpProjList(), 0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Class"));
    EXPECT_FALSE(enabled(kClassObjParent)) << "no parent without the subclass box";
    type(kClassObjName, QStringLiteral("Consulting"));
    clickOK();
    expectClosed();
    const store::ObjectPtr consulting = stored(QStringLiteral("classes"), QStringLiteral("Consulting"));
    ASSERT_TRUE(consulting);
    // Copied out now, because the next stored() call replaces the connection this object came
    // from.
    const int16_t parent = int16_t(consulting->value(u"recNum").toInt());
    Reload();

    // The subclass box enables the parent; ticked without a parent, OK is refused on the name.
    ASSERT_NE(open(gpProjList(), 0), nullptr);
    type(kClassObjName, QStringLiteral("Remodel"));
    click(kClassObjSubBox);
    EXPECT_TRUE(enabled(kClassObjParent));
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), form) << "the window stays";
    EXPECT_TRUE(lastWarning(ClassesEdList::kWarnNoParent));
    // The expected warning is removed, or expectClosed() would report it as a failure.
    alerts.shown.clear();
    type(kClassObjParent, QStringLiteral("Consulting"));
    clickOK();
    expectClosed();
    const store::ObjectPtr remodel = stored(QStringLiteral("classes"), QStringLiteral("Remodel"));
    ASSERT_TRUE(remodel);
    // The parent is kept as a relation to the row of Consulting, and the depth beside it: 1 for a
    // class directly under a top-level one.
    const store::ObjectPtr parentMO = remodel->toOne(u"parentMO");
    ASSERT_TRUE(parentMO);
    EXPECT_EQ(parentMO->value(u"recNum").toInt(), parent);
    EXPECT_EQ(remodel->value(u"subLevel").toInt(), 1);

    // Reopened, the subclass shows its parent and can be made inactive.
    Reload();
    const int16_t rec = int16_t(remodel->value(u"recNum").toInt());
    ASSERT_NE(open(gpProjList(), rec), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Class"));
    EXPECT_TRUE(enabled(kClassObjParent));
    EXPECT_EQ(field(kClassObjParent)->text(), QStringLiteral("Consulting"));
    // Changed elsewhere, the class shows as it now is; a notice of another class changes nothing.
    {
        // The rename is saved through a separate connection, so the open form has no part in it
        // and still shows Remodel until a notice reaches it.
        auto other = freshConnection();
        store::ObjectPtr o = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("classes"), rec,
                                                                         *other->managedObjectContext());
        ASSERT_TRUE(o);
        o->setValue(u"name", QStringLiteral("Remodeling"));
        ASSERT_TRUE(other->managedObjectContext()->save());
    }
    FormNotify notice;
    // lData1 packs two numbers: the record number in the upper 16 bits and the list ID in the
    // lower ones. For record 2 the upper part is 0x20000. This first notice names record rec + 1,
    // so the field must keep its text.
    notice.lData1 = (FormWord(rec + 1) << 16) | kClassesListID;
    const auto window16 = reinterpret_cast<intptr_t>(FormWinGetWindow(form));
    gpProjList()->proc(0, kEdProcFormNotice, window16, 11, reinterpret_cast<intptr_t>(&notice));
    QApplication::processEvents();
    EXPECT_EQ(field(kClassObjName)->text(), QStringLiteral("Remodel"));
    // The same notice with the record number of the open class makes the form read the row again,
    // and the field changes to Remodeling.
    notice.lData1 = (FormWord(rec) << 16) | kClassesListID;
    gpProjList()->proc(0, kEdProcFormNotice, window16, 11, reinterpret_cast<intptr_t>(&notice));
    QApplication::processEvents();
    EXPECT_EQ(field(kClassObjName)->text(), QStringLiteral("Remodeling"));
    // Object 153 makes the class inactive, as the check after the reload shows. The entry stays in
    // the store under its new name.
    click(153);
    clickOK();
    expectClosed();
    Reload();
    EXPECT_FALSE(EdListIsItemActive(nullptr, gpProjList(), rec));
    EXPECT_TRUE(stored(QStringLiteral("classes"), QStringLiteral("Remodeling")));
}

// ---- Terms

TEST_F(ListKindFormsWindowTest, TheKindButtonsEnableTheirGroupsAndADateDrivenTermIsStored) {
    // Walks a new term from the standard kind to the date-driven one, has two bad values refused,
    // stores it and opens it again.
    ASSERT_NE(open(gpTermList(), 0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Terms"));
    // A new term is standard: its group enabled, the date-driven one not.
    EXPECT_TRUE(enabled(kTermsObjStdFirst));
    EXPECT_TRUE(enabled(kTermsObjStdLast));
    EXPECT_FALSE(enabled(kTermsObjDueDay));
    EXPECT_FALSE(enabled(kTermsObjDiscDay));
    EXPECT_EQ(field(kTermsObjStdFirst)->text(), QStringLiteral("0"));

    click(kTermsObjDateDriven);
    // The entry being edited hangs on view 0 of the list. Reading it beside the controls shows
    // that a click or a typed value reached the data and not just the screen.
    auto* edit = dynamic_cast<TermEdit*>(gpTermList()->View(0)->editItem);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->termsType, kTermsDateDriven);
    EXPECT_FALSE(enabled(kTermsObjStdFirst));
    EXPECT_FALSE(enabled(kTermsObjStdLast));
    for (int16_t id : {kTermsObjDueDay, kTermsObjDatePercent, kTermsObjDiscDay}) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    // The standard group's labels grey out with its fields.
    FormObj* netDueIn = FormWinGetObj(form, 3804);
    // The viewer must be a plain label here. Being disabled is not enough to look grey, so the
    // palette is also checked for a disabled text colour that differs from the active one.
    auto* label = netDueIn ? qobject_cast<QLabel*>(netDueIn->viewer()) : nullptr;
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_NE(label->palette().color(QPalette::Disabled, QPalette::WindowText),
              label->palette().color(QPalette::Active, QPalette::WindowText));
    // The date-driven defaults show.
    EXPECT_EQ(field(kTermsObjDueDay)->text(), QStringLiteral("31"));
    EXPECT_EQ(field(kTermsObjDiscDay)->text(), QStringLiteral("10"));

    // A due day of 32 and a discount of 101 percent are refused where they are typed.
    type(kTermsObjDueDay, QStringLiteral("32"));
    // 32 is one more than the longest month has. The refusal leaves the focus in the field and the
    // edited entry at its earlier 31.
    EXPECT_TRUE(lastWarning(kTermsWarnDayOfMonth));
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDueDay);
    EXPECT_EQ(edit->dueDay, 31);
    type(kTermsObjDatePercent, QStringLiteral("101"));
    // 100 percent is the most a discount can be. The focus stays here too, and a valid 2 is typed
    // below.
    EXPECT_TRUE(lastWarning(kTermsWarnPercent));
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDatePercent);
    // Both expected warnings go at once, so that an alert raised from here to OK counts as a
    // failure.
    alerts.shown.clear();
    type(kTermsObjDatePercent, QStringLiteral("2"));
    type(kTermsObjName, QStringLiteral("2% 5th Net 15th"));
    type(kTermsObjDueDay, QStringLiteral("15"));
    type(kTermsObjDiscDay, QStringLiteral("5"));
    clickOK();
    expectClosed();

    const store::ObjectPtr term = stored(QStringLiteral("paymentTerms"), QStringLiteral("2% 5th Net 15th"));
    ASSERT_TRUE(term);
    // What was typed comes back under the store's own names: the due day 15 as dueDays, the
    // discount day 5 as discDays, the 2 percent as discPerc.
    EXPECT_EQ(term->value(u"termsType").toInt(), kTermsDateDriven);
    EXPECT_EQ(term->value(u"dueDays").toInt(), 15);
    EXPECT_EQ(term->value(u"discDays").toInt(), 5);
    EXPECT_EQ(term->value(u"discPerc").toInt(), 2);
    EXPECT_EQ(term->value(u"minDays").toInt(), 5);

    // Reopened, the date-driven group holds the values and the standard one is empty and disabled.
    Reload();
    ASSERT_NE(open(gpTermList(), int16_t(term->value(u"recNum").toInt())), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Terms"));
    // The stored 15 has to return to the date-driven due day. Showing it in the first standard
    // field would mean the form had mixed up the kinds; that field reads 0.
    EXPECT_EQ(field(kTermsObjDueDay)->text(), QStringLiteral("15"));
    EXPECT_EQ(field(kTermsObjStdFirst)->text(), QStringLiteral("0"));
    EXPECT_FALSE(enabled(kTermsObjStdFirst));
    EXPECT_TRUE(enabled(kTermsObjDueDay));
}

// The order of Tab depends on the chosen kind: each button leads into its own group, and a
// disabled group is passed over. Both directions are tried for each kind.
TEST_F(ListKindFormsWindowTest, TabGoesFromTheKindButtonsIntoTheirGroups) {
    ASSERT_NE(open(gpTermList(), 0), nullptr);
    // Tab from the standard button goes to the first standard field, from the last one to the
    // date-driven button.
    focus(kTermsObjStandard);
    // With the standard kind chosen the date-driven fields are disabled, so the way leads from the
    // last standard field straight to the other button.
    press(Qt::Key_Tab);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjStdFirst);
    focus(kTermsObjStdLast);
    press(Qt::Key_Tab);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDateDriven);
    // Back from the first standard field to the standard button.
    focus(kTermsObjStdFirst);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjStandard);

    // Date-driven: the button leads into its group, back-tab from OK to the discount day.
    click(kTermsObjDateDriven);
    // The click above has enabled the date-driven fields; before it Tab could not enter them.
    focus(kTermsObjDateDriven);
    press(Qt::Key_Tab);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDueDay);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDateDriven);
    focus(kTermsObjAfterGroup);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FormWinGetCurObj(form), kTermsObjDiscDay);
    // Moving about must not raise an alert. The window stays open and TearDown aborts it.
    failShown();
}

// ---- Memorized transactions

TEST_F(ListKindFormsWindowTest, AGroupEnteredAutomaticallyTwiceAMonthIsStored) {
    ASSERT_NE(open(gpMTransList(), 0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Memorized Group"));
    // Fetched from the list's view so that the choices made in the window can be compared with the
    // entry that OK will store.
    auto* edit = dynamic_cast<MTransEdit*>(gpMTransList()->View(0)->editItem);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isGroup) << "a new entry of the list is a group";
    // A group cannot join a group; remind me enables the schedule but not the automatic counts.
    EXPECT_FALSE(visible(kMTransObjWithGroup));
    EXPECT_FALSE(visible(kMTransObjGroup));
    // posID tells which layout the form has taken: 4800 with one date, 4881 with the second date
    // added.
    EXPECT_EQ(form->posID, 4800);
    EXPECT_FALSE(visible(kMTransObjSecondDate));
    EXPECT_TRUE(enabled(kMTransObjFrequency));
    // 4811 and 4813 are the two counts that only automatic entering uses. They are stored as
    // numLeft and daysInAdvance, as the values 6 and 3 show further down.
    EXPECT_FALSE(enabled(4811));

    // Do not remind me disables the schedule; automatically enables it with the counts.
    click(kMTransObjDontRemind);
    // Each of the three ways of entering changes the entry and the controls together, so both are
    // checked after each click.
    EXPECT_EQ(edit->enterType, kMTransDontRemind);
    EXPECT_FALSE(enabled(kMTransObjFrequency));
    EXPECT_FALSE(enabled(kMTransObjNextDate));
    click(kMTransObjAutomatic);
    EXPECT_EQ(edit->enterType, kMTransAutomatic);
    EXPECT_TRUE(enabled(kMTransObjFrequency));
    EXPECT_TRUE(enabled(4811));
    EXPECT_TRUE(enabled(4813));

    // Twice a month takes the layout with the second date, both dates today until typed.
    choose(kMTransObjFrequency, kMTransFreqTwiceMonthly);
    EXPECT_EQ(edit->freq, kMTransFreqTwiceMonthly);
    EXPECT_EQ(form->posID, 4881);
    EXPECT_TRUE(visible(kMTransObjSecondDate));
    EXPECT_EQ(edit->nextDate, GetSystemDate());
    EXPECT_EQ(edit->subseqDate, GetSystemDate());
    type(kMTransObjName, QStringLiteral("Rent and Utilities"));
    type(kMTransObjNextDate, QStringLiteral("01/01/2025"));
    type(kMTransObjSecondDate, QStringLiteral("01/15/2025"));
    type(4811, QStringLiteral("6"));
    type(4813, QStringLiteral("3"));
    clickOK();
    expectClosed();

    const store::ObjectPtr group = stored(QStringLiteral("memTrans"), QStringLiteral("Rent and Utilities"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->value(u"isGroup").toBool());
    EXPECT_EQ(group->value(u"enterType").toInt(), kMTransAutomatic);
    EXPECT_EQ(group->value(u"freq").toInt(), kMTransFreqTwiceMonthly);
    EXPECT_EQ(group->value(u"numLeft").toInt(), 6);
    EXPECT_EQ(group->value(u"daysInAdvance").toInt(), 3);
    // DateType takes day, month and the year counted from 1900: 2025 is 125, so 15 January 2025 is
    // DateType(15, 1, 125).
    EXPECT_EQ(DateExt::dateType(group->value(u"nextDate").toDateTime()), DateType(1, 1, 125));
    EXPECT_EQ(DateExt::dateType(group->value(u"subseqDate").toDateTime()), DateType(15, 1, 125));
    // The day follows the next date, the 1st, and not the second date, the 15th.
    EXPECT_EQ(group->value(u"origDay").toInt(), 1);

    // Reopened it keeps its layout; back to no schedule the second date goes and the dates clear.
    Reload();
    ASSERT_NE(open(gpMTransList(), int16_t(group->value(u"recNum").toInt())), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Memorized Group"));
    EXPECT_EQ(form->posID, 4881);
    // The earlier pointer belonged to the window that has closed and to a list that Reload has
    // freed, so the entry is fetched anew.
    edit = dynamic_cast<MTransEdit*>(gpMTransList()->View(0)->editItem);
    ASSERT_NE(edit, nullptr);
    // Row 0 means no schedule. The form returns to the layout with one date, and the next date is
    // cleared to one that LegalDate does not accept.
    choose(kMTransObjFrequency, 0);
    EXPECT_EQ(form->posID, 4800);
    EXPECT_FALSE(visible(kMTransObjSecondDate));
    EXPECT_FALSE(LegalDate(edit->nextDate, false));
    EXPECT_FALSE(enabled(695));
    clickOK();
    expectClosed();
    const store::ObjectPtr after = stored(QStringLiteral("memTrans"), QStringLiteral("Rent and Utilities"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->value(u"freq").toInt(), 0);
}

// The limit lies at equality. With a next date of 01/15/2025, a second date of 01/14 is refused at
// OK, and 01/15 itself is accepted.
TEST_F(ListKindFormsWindowTest, ASecondDateBeforeTheNextIsRefusedOnIt) {
    ASSERT_NE(open(gpMTransList(), 0), nullptr);
    type(kMTransObjName, QStringLiteral("Payroll"));
    choose(kMTransObjFrequency, kMTransFreqTwiceMonthly);
    type(kMTransObjNextDate, QStringLiteral("01/15/2025"));
    type(kMTransObjSecondDate, QStringLiteral("01/14/2025"));
    clickOK();
    EXPECT_EQ(FormWinFromWindow(window), form) << "the window stays";
    EXPECT_TRUE(lastWarning(kMTransWarnSecondEarlier));
    // Cleared so that the second OK is judged only by the alerts it raises itself.
    alerts.shown.clear();
    type(kMTransObjSecondDate, QStringLiteral("01/15/2025"));
    clickOK();
    expectClosed();
    EXPECT_TRUE(stored(QStringLiteral("memTrans"), QStringLiteral("Payroll")));
}

// ---- Types, to-dos and the group date

TEST_F(ListKindFormsWindowTest, ACustomerSubtypeAndAToDoAreStoredFromTheirForms) {
    EdListType* types = EdListTypeToList(kCustomerTypesListID);
    ASSERT_NE(open(types, 0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Customer Type"));
    type(1701, QStringLiteral("Retail"));
    clickOK();
    expectClosed();
    // The lists are made again from the store before the subtype is entered, so Retail is found
    // there as a parent. The list pointer is stale after this and is fetched again.
    Reload();
    types = EdListTypeToList(kCustomerTypesListID);
    ASSERT_NE(open(types, 0), nullptr);
    // In this form 1701 is the name, 1702 the subtype box and 1703 the parent, which is enabled
    // only once the box is ticked.
    EXPECT_FALSE(enabled(1703));
    type(1701, QStringLiteral("Walk-in"));
    click(1702);
    EXPECT_TRUE(enabled(1703));
    type(1703, QStringLiteral("Retail"));
    clickOK();
    expectClosed();
    const store::ObjectPtr walkIn = stored(QStringLiteral("customerTypes"), QStringLiteral("Walk-in"));
    ASSERT_TRUE(walkIn);
    const store::ObjectPtr parentMO = walkIn->toOne(u"parentMO");
    ASSERT_TRUE(parentMO);
    EXPECT_EQ(parentMO->value(u"name").toString(), QStringLiteral("Retail"));

    // A to-do keeps its text, its day and its done mark.
    ASSERT_NE(open(EdListTypeToList(kToDoListID), 0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New To Do"));
    // Object 14302 takes the day and 14303 is the done mark.
    type(14302, QStringLiteral("03/15/2025"));
    type(kToDoObjText, QStringLiteral("Call the bank about the second line of credit"));
    click(14303);
    clickOK();
    expectClosed();
    // stored() searches by name, but a to-do is known by its text, so all to-dos are fetched. This
    // test stores just one, and a second would mean that OK saved twice.
    fresh = freshConnection();
    const auto todos = fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("toDos")));
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0]->value(u"toDoText").toString(),
              QStringLiteral("Call the bank about the second line of credit"));
    EXPECT_TRUE(todos[0]->value(u"isDone").toBool());
    EXPECT_EQ(DateExt::dateType(todos[0]->value(u"remindDate").toDateTime()), DateType(15, 3, 125));
}

// The report is put straight into the store with record number 1 and then renamed through the
// form. The rename must change that row and not add another, so the number is checked at the end.
TEST_F(ListKindFormsWindowTest, AMemorizedReportIsRenamedInItsForm) {
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr o = c.insert(QStringLiteral("memRpts"));
    o->setValue(u"recNum", 1);
    o->setValue(u"name", QStringLiteral("Profit and Loss"));
    ASSERT_TRUE(c.save());
    // Reload does not register this kind by itself here, so the maker goes in first; the list is
    // then made with the row saved above.
    EdListRegisterMaker(kMemRptsListID, makeMemReportsEdList);
    Reload();
    ASSERT_NE(open(EdListTypeToList(kMemRptsListID), 1), nullptr);
    EXPECT_EQ(field(6701)->text(), QStringLiteral("Profit and Loss"));
    type(6701, QStringLiteral("Monthly Profit and Loss"));
    clickOK();
    expectClosed();
    const store::ObjectPtr renamed =
        stored(QStringLiteral("memRpts"), QStringLiteral("Monthly Profit and Loss"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->value(u"recNum").toInt(), 1);
}

// The question is asked in a modal window, once answered with OK and once with Cancel. The result
// tells which, and the date passed in changes only on OK.
TEST_F(ListKindFormsWindowTest, TheGroupDateIsAskedInItsOwnForm) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        bool shown = false;
        QTimer driver;
        onModalForm(driver, [&] {
            shown = true;
            EXPECT_EQ(FormWinGetObjTitle(form, 9301), QStringLiteral("Enter the transactions of Bills on"));
            // The date is typed in both rounds, so the Cancel round shows that a typed date is
            // dropped and 1 January 2025 is kept.
            type(9302, QStringLiteral("02/28/2025"));
            if (ok) {
                clickOK();
            } else {
                QTest::mouseClick(widget<QPushButton>(kCancelButtonID), Qt::LeftButton);
            }
        });
        DateType date = DateType(1, 1, 125);
        EXPECT_EQ(MTransAskGroupDateInForm(QStringLiteral("Enter the transactions of Bills on"), date), ok);
        // Set from inside the window. Without this check, a call that answered without asking
        // could go unnoticed.
        EXPECT_TRUE(shown);
        EXPECT_EQ(date, ok ? DateType(28, 2, 125) : DateType(1, 1, 125));
        QApplication::processEvents();
    }
}

// Calls the services directly, without a form: first the progress display, then the check of a
// date against the closing date.
TEST_F(ListKindFormsWindowTest, EnteringShowsItsProgressAndKeepsToTheClosingDate) {
    MTransInstallFormServices();
    MTransEnterServices& services = MTransServices();
    services.progressOpen(3, QStringLiteral("Entering"));
    // gIsWorking is 1 while the progress display is open and must be back at 0 after it closes.
    EXPECT_EQ(gIsWorking, 1);
    services.progressAdvance();
    services.progressClose();
    EXPECT_EQ(gIsWorking, 0);

    UsersMgr& users = UsersMgr::sharedInstance();
    ASSERT_TRUE(users.setClosingDate(QDate(2025, 3, 31), QStringLiteral("closing")));
    users.passwordDisable(); // no one to ask: a closed date is refused
    // The books are closed through 31 March 2025, so 15 March is refused and 15 April is free.
    EXPECT_FALSE(services.dateAvailable(DateType(15, 3, 125)));
    EXPECT_TRUE(services.dateAvailable(DateType(15, 4, 125)));
    // The users manager is shared by the whole process, so asking for passwords is turned on again
    // and the closing date removed, or later tests would run with closed books.
    users.passwordEnable();
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
}

// ---- Pictures

TEST_F(ListKindFormsWindowTest, ThePicturesOfTheClassTermsAndMemorizedForms) {
    // Each form is filled with a plausible entry, photographed and aborted, so nothing here is
    // stored with OK.
    ASSERT_NE(open(gpProjList(), 0), nullptr);
    type(kClassObjName, QStringLiteral("Consulting"));
    picture(QStringLiteral("class_form.png"));
    FormWinAbort(form);
    // Aborting does not go through expectClosed(), so `form` is cleared by hand; otherwise
    // TearDown could abort the same form again. The last window below is left for TearDown.
    form = nullptr;
    QApplication::processEvents();

    ASSERT_NE(open(gpTermList(), 0), nullptr);
    type(kTermsObjName, QStringLiteral("2% 10 Net 30"));
    type(kTermsObjStdFirst, QStringLiteral("30"));
    type(3808, QStringLiteral("2"));
    type(kTermsObjStdLast, QStringLiteral("10"));
    picture(QStringLiteral("terms_form.png"));
    FormWinAbort(form);
    form = nullptr;
    QApplication::processEvents();

    ASSERT_NE(open(gpMTransList(), 0), nullptr);
    type(kMTransObjName, QStringLiteral("Rent and Utilities"));
    click(kMTransObjAutomatic);
    choose(kMTransObjFrequency, kMTransFreqTwiceMonthly);
    picture(QStringLiteral("memorized_form.png"));
}

} // namespace

// ---- Several entries

namespace {

// Tests the window in which several entries of a list are ticked. The store is filled with four
// classes, and choose() opens the window through the criteria object and returns its answer. This
// choose() hides the base fixture's one for combo boxes, which needs its class name in front to be
// called from here.
class SelectSeveralWindowTest : public ListKindFormsWindowTest {
protected:
    void SetUp() override {
        ListKindFormsWindowTest::SetUp();
        // The runner that opens the real window replaces the current one, which is kept so that
        // TearDown can put it back for other tests.
        previous = EdListSetSelectRunner(EdListSelectRunForm);
        // Consulting, its subclass Design, the inactive Retail and Zeta, the highest record number.
        store::Context& c = *doc->managedObjectContext();
        struct C {
            int recNum;
            const char* name;
            int parent;
            bool hidden;
        };
        // A parent must stand before its children, because the loop looks it up by record number
        // in the same context: Consulting, record 1, exists when Design asks for it.
        for (const C& k : {C{1, "Consulting", 0, false}, C{2, "Design", 1, false}, C{3, "Retail", 0, true},
                           C{4, "Zeta", 0, false}}) {
            store::ObjectPtr o = c.insert(QStringLiteral("classes"));
            o->setValue(u"recNum", k.recNum);
            o->setValue(u"name", QString::fromLatin1(k.name));
            o->setValue(u"hidden", k.hidden);
            if (k.parent != 0) {
                o->setValue(u"subLevel", 1);
                o->setToOne(u"parentMO", RecNumToObject(QStringLiteral("classes"), c, k.parent));
            }
        }
        ASSERT_TRUE(c.save());
        // The base SetUp made the lists before these rows existed, so they are made again after
        // the save, and the criteria are loaded after that.
        Reload();
        ASSERT_TRUE(crits.loadDefaultCritResource(kClassesListID, 0));
    }
    void TearDown() override {
        EdListSetSelectRunner(previous);
        ListKindFormsWindowTest::TearDown();
    }
    // Runs `inWindow` once the modal window is up, then answers what the chooser answered.
    EdListSelType choose(const EdListSelType& start, bool* changed, const std::function<void()>& inWindow) {
        // The call to critResChosen below returns only when the window has closed, so `inWindow`
        // must end with OK or Cancel, or the test hangs.
        bool shown = false;
        QTimer driver;
        onModalForm(driver, [&] {
            // Waiting until the window is exposed means it has been laid out, so that the mouse
            // positions worked out later fit what is on the screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            shown = true;
            inWindow();
        });
        EdListSelType chosen = crits.critResChosen(kEdListCritSeveral, nullptr, start, changed, true);
        EXPECT_TRUE(shown);
        QApplication::processEvents();
        return chosen;
    }
    FOList* list() const { return dynamic_cast<FOList*>(obj(kEdListSelectListObj)); }
    // The widget that draws the list and takes its mouse events; null when the form has no such
    // list.
    QWidget* listView() const { return list() ? qobject_cast<QWidget*>(list()->viewer()) : nullptr; }
    // A row's centre in the list view's own coordinates.
    QPoint rowPoint(int32_t row) const {
        // Rows count from 0. ListItemToRect answers in the form's coordinates while mouse events
        // want the widget's own, so the frame's corner is taken off: a centre at (60, 80) in a
        // frame starting at (10, 50) becomes (50, 30).
        return (ListItemToRect(*list()->listObj(), row, 1, true).center() - list()->frameRect().topLeft())
            .toPoint();
    }
    static std::vector<int16_t> entries(const EdListSelType& sel) {
        std::vector<int16_t> out;
        // Keeps just the record numbers, in the order answered, so a selection can be compared
        // with a plain list.
        for (const EdListSelItemType& item : sel.items) {
            out.push_back(item.item);
        }
        return out;
    }

    EdListResCritType crits;
    EdListSelectRunner previous;
};

} // namespace

// Follows the ticks step by step: the start has Design (2), the click on Zeta gives 2 and 4, the
// click on Design leaves 4, and the drag over the first two rows ends with 1, 2 and 4.
TEST_F(SelectSeveralWindowTest, ClicksAndADragTickEntriesAndOKAnswersThem) {
    EdListSelType start;
    start.items.push_back({2, 0, 0});
    bool changed = false;
    const EdListSelType chosen = choose(start, &changed, [&] {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Select Classes"));
        EXPECT_EQ(FormWinGetObjTitle(form, kEdListSelectPromptObj),
                  QStringLiteral("Click the Classes to include. Click again to leave one out."));
        ASSERT_NE(list(), nullptr);
        ASSERT_NE(listView(), nullptr);
        // The inactive class is left out: Consulting, Design, Zeta.
        ASSERT_EQ(list()->listObj()->totalItems, 3);
        // A click ticks Zeta, the highest record number; a click on the ticked Design clears it.
        QTest::mouseClick(listView(), Qt::LeftButton, {}, rowPoint(2));
        // Design is cleared just before the drag crosses it, so finding it in the answer proves
        // that the drag ticked it again.
        QTest::mouseClick(listView(), Qt::LeftButton, {}, rowPoint(1));
        // A drag from Consulting over Design ticks both.
        QTest::mousePress(listView(), Qt::LeftButton, {}, rowPoint(0));
        // The button stays down from row 0 to row 1; the move between press and release makes this
        // a drag and not two clicks.
        QTest::mouseMove(listView(), rowPoint(1));
        QTest::mouseRelease(listView(), Qt::LeftButton, {}, rowPoint(1));
        QApplication::processEvents();
        // A larger window moves the buttons with its corner and grows the list by as much.
        const QRectF listBefore = list()->frameRect();
        // Both frames are taken before the window grows by 80 by 40. The OK button must move by
        // that much at its old size, while the list keeps its top left corner and gets larger.
        const QRectF okBefore = obj(kOKButtonID)->rect();
        window->resize(window->size() + QSize(80, 40));
        QApplication::processEvents();
        EXPECT_EQ(obj(kOKButtonID)->rect(), okBefore.translated(80, 40));
        EXPECT_EQ(list()->frameRect(), listBefore.adjusted(0, 0, 80, 40));
        clickOK();
    });
    // The numbers come back in ascending order and not in the order of the clicks, in which Zeta
    // was ticked first.
    EXPECT_EQ(entries(chosen), (std::vector<int16_t>{1, 2, 4}));
    EXPECT_TRUE(changed);
    failShown();
}

TEST_F(SelectSeveralWindowTest, CancelOrAnUnchangedOKKeepsTheSelection) {
    EdListSelType start;
    start.items.push_back({4, 0, 0});
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Starts as true so that the check below proves the call itself sets it to false.
        bool changed = true;
        const EdListSelType chosen = choose(start, &changed, [&] {
            // Ticked and cleared again.
            QTest::mouseClick(listView(), Qt::LeftButton, {}, rowPoint(0));
            // In the OK round the second click clears the tick, so the selection is the same as at
            // the start. In the Cancel round the tick on Consulting is still set and has to be
            // dropped.
            if (ok) {
                QTest::mouseClick(listView(), Qt::LeftButton, {}, rowPoint(0));
                clickOK();
            } else {
                QTest::mouseClick(widget<QPushButton>(kCancelButtonID), Qt::LeftButton);
            }
        });
        EXPECT_EQ(entries(chosen), (std::vector<int16_t>{4}));
        EXPECT_FALSE(changed);
    }
}

// Opened with Alt held, the list hosts a table of its entries, each with its mark; a row chosen in the table
// is the list's selection and the list's selection shows in the table, which follows the list's frame.
TEST_F(SelectSeveralWindowTest, WithAltHeldTheListIsATableOfItsEntries) {
    // A reader that answers true stands in for the held key. It applies to every list opened until
    // it is taken away after the window closes.
    SetFOListTableReader([] { return true; });
    EdListSelType start;
    start.items.push_back({4, 0, 0});
    bool changed = true;
    const EdListSelType chosen = choose(start, &changed, [&] {
        ASSERT_NE(list(), nullptr);
        ListObj* l = list()->listObj();
        ASSERT_TRUE(l && l->tableView);
        // The table is a child of the list's widget and is found by its object name.
        auto* table = listView()->findChild<QTableView*>(QStringLiteral("listTable"));
        ASSERT_NE(table, nullptr);
        const QAbstractItemModel* m = table->model();
        ASSERT_EQ(m->rowCount(), 3);
        ASSERT_EQ(m->columnCount(), 2);
        QStringList names;
        for (int row = 0; row < 3; ++row)
            names << m->index(row, 1).data().toString();
        EXPECT_TRUE(names[0].contains(QStringLiteral("Consulting"))) << names.join(',').toStdString();
        EXPECT_TRUE(names[2].contains(QStringLiteral("Zeta"))) << names.join(',').toStdString();
        // Column 0 holds the mark and column 1 the name. Row and record number differ because the
        // inactive Retail is left out: record 4 is in row 2.
        EXPECT_EQ(m->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "Zeta is ticked";
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // The click goes to the name column, so it selects the row without ticking it; the
        // unchanged answer at the end confirms that.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(m->index(1, 1)).center());
        EXPECT_EQ(l->selection, 1);
        // Now the other way round: the list's selection is set and the table has to follow, with
        // -1 clearing it.
        ListSelectItem(*l, 2);
        EXPECT_EQ(table->currentIndex().row(), 2);
        ListSelectItem(*l, -1);
        EXPECT_FALSE(table->selectionModel()->hasSelection());
        // The centre of the table's first row is carried over in two steps, from the table's
        // viewport to the list's widget and from there to the form, since ListPointToItem expects
        // form coordinates. The list must find the same row 0 under it.
        const QPoint row0 = table->visualRect(m->index(0, 1)).center();
        const QPointF inForm =
            QPointF(table->viewport()->mapTo(listView(), row0)) + QPointF(listView()->pos());
        EXPECT_EQ(ListPointToItem(*l, inForm), 0);

        window->resize(window->size() + QSize(80, 40));
        QApplication::processEvents();
        // The table's geometry is relative to the list's widget, so it is shifted into the form
        // before the comparison. toAlignedRect rounds the list's fractional frame outwards to
        // whole pixels.
        EXPECT_EQ(table->geometry().translated(listView()->pos()), l->listRect.toAlignedRect());
        picture(QStringLiteral("select_several_table.png"));
        clickOK();
    });
    // Taken back before the answer is checked, so a failure below cannot leave the table mode on
    // for other tests.
    SetFOListTableReader(nullptr);
    EXPECT_EQ(entries(chosen), (std::vector<int16_t>{4})) << "nothing ticked or cleared";
    EXPECT_FALSE(changed);
}

TEST_F(SelectSeveralWindowTest, ThePictureOfTheWindow) {
    EdListSelType start;
    // Records 1 and 4 start ticked and Design does not, so the picture shows rows of both kinds.
    start.items.push_back({1, 0, 0});
    start.items.push_back({4, 0, 0});
    bool changed = false;
    // The answer is not needed here; choose() itself fails the test if the window did not come up.
    choose(start, &changed, [&] {
        picture(QStringLiteral("select_several_form.png"));
        clickOK();
    });
}
