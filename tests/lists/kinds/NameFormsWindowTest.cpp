// The names list's windows over a company file, in real (offscreen) windows driven by their controls: the
// kind question of a new name, the name of a job made from a customer's job information, and the
// reactions of a name edit form built from a test form resource. Under the virtual display (tests
// labelled screenshot) the kind question is photographed.

#include "../../transactions/RecordingFixture.h"
#include "support/FormEngineUI.h"

#include "../../core/ResourceForkFixture.h"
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
#include "core/base/UserDefaults.h"
#include "entries/EdListEditForm.h"
#include "entries/NameForms.h"
#include "forms/FODataBinder.h"
#include "forms/FieldInfo.h"
#include "forms/FormWin.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "lists/kinds/NameRules.h"
#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegFrames.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "transactions/actions/NameTrans.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using txntest::Money;
namespace ff = forkfixture;

// Both resources of the test form carry this number, and the form is opened by it as well.
constexpr int16_t kTestForm = 32500;
// openTestForm() adds one tag and binder for each of these fields, so the number has to agree with
// the resource.
constexpr int kTestFormFields = 22; // the edit fields of the test form, all of field type 2

// Reads bytes written as hexadecimal words between blanks or line ends: "0A FF" gives 10 and 255.
// A file that cannot be opened gives no bytes, and a word that is not a hexadecimal number gives
// 0.
std::vector<uint8_t> hexFile(const QString& path) {
    QFile file(path);
    std::vector<uint8_t> bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        return bytes;
    }
    // Line ends and runs of blanks are folded into single blanks first, so splitting at a blank is
    // enough. An empty file still yields one empty word, which is skipped.
    for (const QByteArray& word : file.readAll().simplified().split(' ')) {
        if (!word.isEmpty()) {
            bytes.push_back(uint8_t(word.toUInt(nullptr, 16)));
        }
    }
    return bytes;
}

// Runs the windows for real. Modal windows are driven from a timer through whenModal(), while the
// edit form is opened by openTestForm() over a buffer that the test owns and then sent the
// messages its manager would send.
class NameFormsWindowTest : public txntest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The presenter is a member of the fixture, so TearDown() has to take it back before the
        // fixture is destroyed.
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // The hooks are cleared before payroll, transactions and the forms add theirs; a later
        // reset would drop them again.
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        NameFormsInstall();
        reopen();
    }
    // Takes things down from the outside in: first the form, then the view's edit buffers, then
    // the resource file the form was built from.
    void TearDown() override {
        if (form) {
            FormWinAbort(form);
        }
        // Lets the events left over from closing the window run before the buffers are taken from
        // the view.
        QApplication::processEvents();
        if (EdListView* v = names() ? names()->View(editView) : nullptr; v && v->editItem) {
            // This buffer is a local variable of the test, so it is only let go. The copy beside
            // it, as the record was read, is released through the list.
            v->editItem = nullptr;
            names()->DeleteEditItem(v->editItemAsRead);
            v->editItemAsRead = nullptr;
        }
        if (testForm > 0) {
            CarbonResourceMgr::CloseResFile(testForm);
        }
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }

    // Throws away the loaded objects and builds the lists again from the store. A test that
    // changed an object must save before calling this, and list pointers fetched earlier must not
    // be used afterwards.
    void reopen() {
        doc->managedObjectContext()->reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kNamesListID, makeNameList);
        EdListRegisterMaker(kEmployeesListID, makeEmployeesEdList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(gpNameList(), nullptr);
    }
    // Asked for anew on every call, because reopen() replaces the list.
    NamesEdList* names() const { return gpNameList(); }
    // Looks the name up over a new connection, so it sees what was saved and not what is merely in
    // memory. The result is empty when no record has the name and also when several do, so a name
    // stored twice fails the test.
    store::ObjectPtr storedName(const QString& name) {
        // Kept in a member so that the connection outlives this call together with the object
        // returned. The next call replaces it, so finish with one object before looking up
        // another.
        fresh = freshConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("names"), store::Predicate::format(QStringLiteral("name == %@"), {name})));
        return found.size() == 1 ? found[0] : store::ObjectPtr();
    }

    // Runs `act` on the first modal form window once it shows; the caller then starts the modal run.
    void whenModal(std::function<void(FormWinType*)> act) {
        // The modal run blocks the code that starts it, so the timer has to be running beforehand
        // and does its work from inside the window's own event loop. A new call replaces the
        // earlier timer.
        driver = std::make_unique<QTimer>();
        driver->setInterval(10);
        // The action is captured by copy because it runs after this function has returned.
        QObject::connect(driver.get(), &QTimer::timeout, [this, act] {
            FormWinType* found = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
                if (f && FormWinIsModal(f)) {
                    found = f;
                }
            }
            if (!found) {
                // At 10 ms a round, 300 rounds are about three seconds. The count is not reset
                // here, so a test that waits for a second window sets it to 0 first.
                if (++waits > 300) {
                    driver->stop();
                    ADD_FAILURE() << "no modal window";
                }
                return;
            }
            // Stopped before the action runs: the action handles events itself, and a further tick
            // would start it a second time.
            driver->stop();
            ++modalRuns;
            // The window is made active first, so that key presses and focus checks in the action
            // reach it.
            if (auto* w = qobject_cast<QWidget*>(FormWinGetWindow(found))) {
                w->activateWindow();
                QApplication::processEvents();
            }
            act(found);
            // A failed step ends the window, so that it cannot hang the run.
            QPointer<QObject> window = FormWinGetWindow(found);
            // Any failure so far in the test counts, not only one from this action. The window is
            // checked first, because the action has usually closed it already.
            if (::testing::Test::HasFailure() && window && FormWinFromWindow(window.data()) == found) {
                FormWinAbort(found);
            }
        });
        driver->start();
    }
    // The control behind a form object, or null when the form has no such object or its control is
    // of another class.
    template <class W>
    static W* widget(FormWinType* f, int16_t id) {
        FormObj* o = FormWinGetObj(f, id);
        return o ? qobject_cast<W*>(o->viewer()) : nullptr;
    }
    static QLineEdit* field(FormWinType* f, int16_t id) {
        return testsupport::LineEditOf(FormWinGetObj(f, id));
    }
    static void click(FormWinType* f, int16_t id) {
        // The assertion only leaves this function; the calling test goes on, and whenModal() then
        // closes the window because of the failure.
        auto* button = widget<QAbstractButton>(f, id);
        ASSERT_NE(button, nullptr) << id;
        // A radio button takes clicks on its circle and title only.
        const QPoint at =
            qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Asks the guarded window first, which turns null when the window is destroyed. The form
    // pointer is only compared and never followed, so it may be stale.
    static bool alive(FormWinType* f, const QPointer<QObject>& window) {
        return window && FormWinFromWindow(window.data()) == f && qobject_cast<QWidget*>(window)->isVisible();
    }

    // ---- The test edit form ----

    // Opens the test name edit form over `edit` as the edit window of the view.
    FormWinType* openTestForm(int16_t view, NEdit& edit) {
        // The resource file is built in memory, from the form and its control resource, and opened
        // once per test; TearDown() closes it.
        if (testForm <= 0) {
            const QString dir = testsupport::TestFolder();
            testForm = CarbonResourceMgr::OpenResFileFromBytes(
                ff::fork({{CarbonResourceMgr::fourCC("FORM"), kTestForm, "",
                           hexFile(dir + "/name-edit-form.FORM.hex")},
                          {CarbonResourceMgr::fourCC("FRCT"), kTestForm, "",
                           hexFile(dir + "/name-edit-form.FRCT.hex")}}));
            if (testForm <= 0) {
                ADD_FAILURE() << "the test form resource did not open";
                return nullptr;
            }
        }
        editView = view;
        EdListView* v = names()->View(view);
        // The view only points at the caller's buffer, so the buffer has to last as long as the
        // form is in use.
        v->editItem = &edit;
        v->editRecNum = edit.editedRecNum;
        // Marks the buffer as filled already, since the test did that with NameFillEdit().
        v->editItemFilled = true;
        // Shared between the form and the fixture, so a test can read through the same connection
        // as the form.
        connection = std::shared_ptr<EdListConnection>(listStore->newEditConnection());
        EdListExtra extra{names(), view, 0, connection};
        // The fields show a text of the buffer the reactions never touch: the tests set the buffer.
        const FormDataRef data = FormDataRef::of(&edit);
        FormBuildArgs args;
        for (int k = 0; k < kTestFormFields; ++k) {
            args.tag(2).binder(
                FODataBinder::dataBinderWithData(&NEdit::reserved31, QStringLiteral("reserved31"), 31, data));
        }
        form = EdListEditFormCreate(extra, kTestForm, kTestForm, data, nullptr, false, std::move(args));
        if (form) {
            window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        }
        return form;
    }
    // A field change as the form's manager reports it.
    void changed(int16_t id) {
        // No key is typed: the test writes the new value into the buffer and then reports the
        // field as changed, which sets off the form's reaction.
        FormWinMgrProc(FormWinGetMgr(form), kFMObjChanged, FormWinGetObj(form, id), id, 0, 0, 0);
    }
    void notice(FormWord number, const FormNotify& notify) {
        // The notice travels as an address and is a local variable of the caller, so it is good
        // for this call only.
        FormWinMgrProc(FormWinGetMgr(form), kFMNotice, nullptr, 0, number,
                       reinterpret_cast<FormWord>(&notify), 0);
    }
    intptr_t leave(int16_t view, int16_t id, int16_t key) {
        // The answer is the object that gets the focus next, or 0 when the list leaves the matter
        // to the form.
        return names()->proc(view, kEdProcFieldExit, reinterpret_cast<intptr_t>(FormWinGetWindow(form)), id,
                             key);
    }
    intptr_t press(int16_t view, int16_t id, uint16_t& key) {
        // The key is passed by address, because the list may put another key in its place. The
        // answer is 1 when the focus was moved.
        return names()->proc(view, kEdProcFormKey, reinterpret_cast<intptr_t>(FormWinGetWindow(form)), id,
                             reinterpret_cast<intptr_t>(&key));
    }
    QString text(int16_t id) const { return FormWinGetObjTitle(form, id); }

    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    std::unique_ptr<QTimer> driver;
    // Rounds without a modal window so far; whenModal() gives up when they pass 300.
    int waits = 0;
    // Counts the modal windows that were driven, which shows that a question was asked exactly
    // once.
    int modalRuns = 0;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    // The view whose edit buffer TearDown() has to clear.
    int16_t editView = 0;
    int16_t testForm = 0;
    std::shared_ptr<EdListConnection> connection;
    std::shared_ptr<store::TFCoreDataAccessHelper> fresh;
};

// ---- The kind question ----------------------------------------------------------------------------------

TEST_F(NameFormsWindowTest, TheKindQuestionAnswersTheRadioChosenAndOK) {
    struct Case {
        int16_t view;
        int16_t defaultKind;
        int16_t checkedFirst; // the radio lit when the window shows
        int16_t choose;       // -1: Cancel
        // Counts from 0 in the order of the radios: 10201 gives 0, 10202 gives 1 and 10204 gives
        // 3. Cancel gives -1.
        int16_t answer;
    } cases[] = {
        {0, 0, 10201, 10202, 1}, // customer offered first, vendor chosen
        {0, 2, 10203, 10204, 3}, // the default kind lit, other name chosen
        {0, 0, 10201, -1, -1},   // Cancel
        {6, 0, 10202, 10203, 2}, // without customers: vendor first, employee chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view * 100 + c.choose);
        // The rounds waited in earlier cases would otherwise use up the time of this one.
        waits = 0;
        bool shown = false;
        whenModal([&](FormWinType* f) {
            shown = true;
            EXPECT_EQ(f->posID, c.view == 6 ? kNameKindNoCustomers : kNameKindForm);
            EXPECT_EQ(FormWinGetObjTitle(f, kNameKindPrompt), GetIndNSString(4500, 21));
            for (int16_t id = 10201; id <= 10205; ++id) {
                auto* radio = widget<QRadioButton>(f, id);
                ASSERT_NE(radio, nullptr) << id;
                // Going through all five radios also proves that no second one is lit.
                EXPECT_EQ(radio->isChecked(), id == c.checkedFirst) << id;
            }
            EXPECT_FALSE(widget<QRadioButton>(f, 10205)->isVisible()) << "no names of the fifth kind";
            EXPECT_EQ(widget<QRadioButton>(f, 10201)->isVisible(), c.view != 6);
            if (c.choose < 0) {
                click(f, 52);
                return;
            }
            click(f, c.choose);
            // Checked before OK, while the window and its radios still exist.
            EXPECT_TRUE(widget<QRadioButton>(f, c.choose)->isChecked());
            click(f, kOKButtonID);
        });
        // Returns only after the action above has closed the window.
        EXPECT_EQ(NameAskForName(nullptr, c.view, c.defaultKind, true), c.answer);
        // The checks inside the action prove nothing unless it ran, so that is checked as well.
        EXPECT_TRUE(shown);
    }
}

TEST_F(NameFormsWindowTest, ATypedNameOfNoKindIsAskedAndQuickAddedAsAVendor) {
    // Two questions come one after the other: the alert is answered from this script, then the
    // kind window by the action below.
    alerts.answer(1); // Quick Add
    whenModal([&](FormWinType* f) {
        EXPECT_EQ(FormWinGetWindow(f) != nullptr, true);
        click(f, 10202);
        click(f, kOKButtonID);
    });
    // No kind of name is given, so it has to be asked for. The answer is the new record's number,
    // or -1 when nothing was added.
    const int16_t added = EdListMaybeAddNewItem(names(), -1, 0, nullptr, 0, QStringLiteral("Acme Supply"), 0);
    EXPECT_EQ(modalRuns, 1);
    ASSERT_GT(added, 0);
    const store::ObjectPtr stored = storedName(QStringLiteral("Acme Supply"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(u"recNum").toInt(), added);
    EXPECT_EQ(stored->value(u"type").toInt(), kNameVendor);

    // Cancelled, the kind question adds nothing.
    alerts.answer(1);
    waits = 0;
    whenModal([&](FormWinType* f) { click(f, 52); });
    // Quick Add is chosen again, but cancelling the second question still undoes the whole
    // addition.
    EXPECT_EQ(EdListMaybeAddNewItem(names(), -1, 0, nullptr, 0, QStringLiteral("Zenith Rentals"), 0), -1);
    EXPECT_FALSE(storedName(QStringLiteral("Zenith Rentals")));
}

TEST_F(NameFormsWindowTest, TypingANewPayeeInARegisterAsksItsKindAndAddsAVendor) {
    // The transaction list and the registers are started by hand here, and the end of the test
    // takes them down again in the opposite order.
    TxListInit();
    ASSERT_TRUE(TxListInitMod());
    QTemporaryDir defaults;
    // The register's settings go to a temporary file, so the test neither reads nor changes those
    // of the user running it.
    UserDefaults::standardUserDefaults().setStorageFile(defaults.filePath(QStringLiteral("defaults.ini")));
    RegisterRegFormObject();
    RegInitMod();
    EdListInstallInlineaddHandler();
    FormWinType* reg = RegAccnt(1);
    ASSERT_TRUE(reg);
    auto* regWindow = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    ASSERT_TRUE(regWindow);
    regWindow->activateWindow();
    // Clicks and keys need a window that is really showing, so the test waits for it before it
    // looks for the payee field.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(regWindow));
    QApplication::processEvents();
    auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(reg, kRegObjGrid));
    RegObj* regObj = grid ? grid->regObj() : nullptr;
    ASSERT_TRUE(regObj && regObj->objsReady);
    FormObj* payeeObj = FormMgrGetObj(regObj->formMgr.get(), kRegFieldPayee);
    ASSERT_TRUE(payeeObj && payeeObj->viewer());
    auto* payee = qobject_cast<QLineEdit*>(payeeObj->viewer());
    ASSERT_TRUE(payee);

    alerts.answer(1); // Quick Add
    // Set up before any typing, because the question opens inside the Tab key press below and
    // holds that call until it is answered.
    whenModal([&](FormWinType* f) {
        EXPECT_EQ(FormWinGetObjTitle(f, kNameKindPrompt), GetIndNSString(4500, 21));
        click(f, 10202);
        click(f, kOKButtonID);
    });
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClicks(payee, QStringLiteral("Acme Supply"));
    // Leaving the field is what makes the register look the name up and offer to add it.
    QTest::keyClick(payee, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(modalRuns, 1) << "the kind is asked once";
    const store::ObjectPtr stored = storedName(QStringLiteral("Acme Supply"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(u"type").toInt(), kNameVendor);

    // Every register window found is destroyed before the modules behind the windows are shut
    // down.
    while (FormWinType* open = RegFindWindow(false, 1)) {
        FormWinDestroy(open);
    }
    QApplication::processEvents();
    // The settings let go of the temporary file before its folder is removed at the end of the
    // test.
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    TxListTermMod();
    TxListFini();
}

// ---- The job name ---------------------------------------------------------------------------------------

TEST_F(NameFormsWindowTest, TheJobNameMayNotBeLeftEmpty) {
    // The customer gets a job status of 2, so that the test can follow the value: it must move to
    // the job and leave the customer with 0.
    RecNumToObject(QStringLiteral("names"), *doc->managedObjectContext(), 1)->setValue(u"jobStatus", 2);
    // Saved first, because reopen() drops whatever is only in memory.
    ASSERT_TRUE(doc->managedObjectContext()->save());
    reopen();
    // Copied now, since record 1 belongs to the job afterwards and the customer has to be found by
    // name.
    const QString customer = names()->GetElement(1)->name;
    int refused = 0;
    whenModal([&](FormWinType* f) {
        QPointer<QObject> w = FormWinGetWindow(f);
        QLineEdit* line = field(f, kJobNameField);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("Job 1"));
        // The field has the focus from the start, so the user can type over the suggested name at
        // once.
        EXPECT_EQ(FormWinGetCurObj(f), kJobNameField);
        // Emptied and left: refused on the field, the window stays.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // The alerts are counted before and after, so an earlier alert cannot pass for the
        // refusal.
        const qsizetype before = alerts.shown.size();
        QTest::keyClick(line, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(alive(f, w)) << "an empty job name closed the window";
        ASSERT_GT(alerts.shown.size(), before);
        // The text may stand in either part of the alert, so both are searched.
        EXPECT_TRUE(alerts.shown.back().message.contains(GetIndNSString(2000, 8)) ||
                    alerts.shown.back().informativeText.contains(GetIndNSString(2000, 8)))
            << alerts.shown.back().message.toStdString();
        // A failed assertion leaves the action early, so this count tells the test outside that
        // the refusal was really reached.
        ++refused;
        // Emptied and OK: refused too.
        FormWinSelectObj(f, kJobNameField, kFocusTypeMove);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        const qsizetype afterLeaving = alerts.shown.size();
        click(f, kOKButtonID);
        ASSERT_TRUE(alive(f, w));
        // Exactly one alert more: clicking OK also leaves the field, yet the user is not told
        // twice.
        EXPECT_EQ(alerts.shown.size(), afterLeaving + 1);
        // Typed and OK at once, the field not left: the typed name is taken.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("Kitchen Remodel"));
        click(f, kOKButtonID);
    });
    // Goes in as the customer's number and comes back as the number the customer was moved to,
    // because the new job takes over record 1.
    int16_t recNum = 1;
    ASSERT_EQ(TEJAddJob(names(), 1, recNum, nullptr), 1);
    EXPECT_EQ(refused, 1);
    ASSERT_NE(recNum, 1);
    const store::ObjectPtr job = storedName(QStringLiteral("Kitchen Remodel"));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value(u"recNum").toInt(), 1) << "the job keeps the customer's number";
    EXPECT_EQ(job->value(u"jobStatus").toInt(), 2);
    // The job hangs below the customer under its new number, not under the old one.
    EXPECT_EQ(job->toOne(u"parentMO")->value(u"recNum").toInt(), recNum);
    const store::ObjectPtr moved = storedName(customer);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->value(u"recNum").toInt(), recNum);
    EXPECT_EQ(moved->value(u"jobStatus").toInt(), 0);

    // Cancel makes no job.
    RecNumToObject(QStringLiteral("names"), *doc->managedObjectContext(), 2)->setValue(u"jobStatus", 1);
    ASSERT_TRUE(doc->managedObjectContext()->save());
    reopen();
    waits = 0;
    whenModal([&](FormWinType* f) { click(f, 52); });
    // Must come back unchanged: after Cancel the customer keeps record 2, and the call answers 0.
    int16_t other = 2;
    EXPECT_EQ(TEJAddJob(names(), 1, other, nullptr), 0);
    EXPECT_EQ(other, 2);
    EXPECT_FALSE(storedName(QStringLiteral("Job 1")));
}

// ---- The edit form's reactions --------------------------------------------------------------------------

TEST_F(NameFormsWindowTest, LeavingTheCompanyNameOfANewVendorFillsItsNamesAndAddress) {
    NEdit edit;
    // View 2 and record 0 fill the buffer for a new vendor.
    NameFillEdit(nullptr, names(), 2, 0, edit);
    ASSERT_NE(openTestForm(2, edit), nullptr);
    edit.record.companyName = QStringLiteral("Acme Supply Co.");
    changed(kNameFormCompany);
    EXPECT_EQ(edit.record.name, QStringLiteral("Acme Supply Co."));
    EXPECT_EQ(edit.record.nameOnCheck, QStringLiteral("Acme Supply Co."));
    EXPECT_EQ(edit.record.addr[0], QStringLiteral("Acme Supply Co."));
    // What is there already stays.
    edit.record.companyName = QStringLiteral("Acme Supply Inc.");
    // Only empty fields are filled, so the second company name does not reach the three places
    // that took the first.
    changed(kNameFormCompany);
    EXPECT_EQ(edit.record.name, QStringLiteral("Acme Supply Co."));
    EXPECT_EQ(edit.record.nameOnCheck, QStringLiteral("Acme Supply Co."));

    // The contact's last name: the second address line (the first has the company), the contact.
    edit.record.first = QStringLiteral("Mary");
    edit.record.mi = QStringLiteral("A");
    edit.record.last = QStringLiteral("Lee");
    changed(kNameFormLast);
    const QString natural =
        NameMerge(QStringLiteral("Mary"), QStringLiteral("A"), QStringLiteral("Lee"), false);
    EXPECT_EQ(edit.record.addr[1], natural);
    EXPECT_EQ(edit.record.contact1, natural);
    EXPECT_EQ(edit.record.name, QStringLiteral("Acme Supply Co."));

    // Taxpayer numbers are written in their standard form.
    edit.record.taxID = QStringLiteral("123456789");
    // A vendor's nine digits are grouped as two and seven; an employee's, in the next test, as
    // three, two and four.
    changed(kNameFormTaxID);
    EXPECT_EQ(edit.record.taxID, QStringLiteral("12-3456789"));
}

TEST_F(NameFormsWindowTest, AnEmployeesNameIsMergedInTheEmployeeOrderWithUniqueInitials) {
    NEdit edit;
    NameFillEdit(nullptr, names(), 3, 0, edit);
    ASSERT_NE(openTestForm(3, edit), nullptr);
    // Read before the name is entered and over the form's own connection, so the expected initials
    // are worked out from the same names that the form sees.
    const QSet<QString> taken = NameTakenEmployeeInitials(connection.get());
    edit.record.first = QStringLiteral("Jane");
    edit.record.last = QStringLiteral("Quill");
    changed(kNameFormLast);
    // The expected name follows the current preference, so the test holds whichever way the
    // preference is set.
    EXPECT_EQ(edit.record.name, NameMerge(QStringLiteral("Jane"), QString(), QStringLiteral("Quill"),
                                          PrefGetPref()->sortEmpByLastName()));
    EXPECT_EQ(edit.record.initials, NameUniqueInitialsFor(QStringLiteral("JQ"), taken));
    EXPECT_EQ(text(kNameFormTitle), edit.record.name);
    // The address line has the first name in front whatever the order of the employee list.
    EXPECT_EQ(edit.record.addr[0], QStringLiteral("Jane Quill"));
    EXPECT_TRUE(edit.record.contact1.isEmpty()) << "employees have no contact";
    edit.record.taxID = QStringLiteral("123456789");
    changed(kNameFormSSN);
    EXPECT_EQ(edit.record.taxID, QStringLiteral("123-45-6789"));
    edit.payroll.timeCardEmployee = 1;
    changed(kNameFormTimeCard);
    EXPECT_EQ(edit.payroll.timeCardState, 1);

    // The preference of the employee order changing merges the name again.
    Prefs before(*PrefGetPref());
    PrefGetPref()->setSortEmpByLastName(!before.sortEmpByLastName());
    FormNotify notify;
    notify.lData1 = reinterpret_cast<FormWord>(PrefGetPref());
    notify.lData2 = reinterpret_cast<FormWord>(&before);
    notice(1, notify);
    EXPECT_EQ(edit.record.name, NameMerge(QStringLiteral("Jane"), QString(), QStringLiteral("Quill"),
                                          !before.sortEmpByLastName()));
    EXPECT_EQ(text(kNameFormTitle), edit.record.name);
    // The preferences are shared, so the old order is put back for whatever runs next.
    PrefGetPref()->setSortEmpByLastName(before.sortEmpByLastName());
}

TEST_F(NameFormsWindowTest, TheShipToAddressCopiesTheBillingAddressWhenAskedTo) {
    NEdit edit;
    NameFillEdit(nullptr, names(), 1, 0, edit);
    ASSERT_NE(openTestForm(1, edit), nullptr);
    edit.record.addr = {QStringLiteral("Lee Farms"), QStringLiteral("12 Elm St"),
                        QStringLiteral("Springfield"), QString(), QString()};
    // This text in the first ship-to line is what asks for the copy; any other text there would
    // simply be an address.
    const QString same = GetIndNSString(1000, 175);
    edit.record.shipTo[0] = same;
    changed(kNameFormShipTo);
    EXPECT_EQ(edit.record.shipTo, edit.record.addr) << "nothing else in the ship-to: copied at once";
    EXPECT_TRUE(alerts.shown.isEmpty());

    // Other ship-to lines hold text: only after the question; declined, nothing changes.
    edit.record.shipTo = {same, QStringLiteral("4 Dock Rd"), QString(), QString(), QString()};
    // 0 declines the question and 1 agrees to it.
    alerts.answer(0);
    changed(kNameFormShipTo);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(edit.record.shipTo[1], QStringLiteral("4 Dock Rd"));
    alerts.answer(1);
    // The buffer needs no new setup: after the refusal the first line still holds the text that
    // asks for the copy.
    changed(kNameFormShipTo);
    EXPECT_EQ(edit.record.shipTo, edit.record.addr);

    // A job that ends gets today as its end date.
    edit.record.jobStatus = 4;
    changed(kNameFormJobStatus);
    EXPECT_EQ(edit.record.jobEnd.Get(), GetSystemDate().Get());
}

TEST_F(NameFormsWindowTest, TheAddressLinesAreWalkedByTabReturnAndTheUpLineKey) {
    NEdit edit;
    NameFillEdit(nullptr, names(), 1, 0, edit);
    ASSERT_NE(openTestForm(1, edit), nullptr);
    struct Step {
        int16_t view;
        int16_t from;
        uint16_t key;
        int16_t to; // 0: the focus stays
        // Looked at only for Return and the up-line key, which can be replaced by an arrow key; a
        // Tab is passed by value and cannot change.
        uint16_t keyAfter;
    } steps[] = {
        {1, 1037, 9, 1004, 9},         // Tab from the last name into the first line
        {1, 1002, 25, 1004, 25},       // Shift-Tab from the contact into the block
        {1, 1004, 13, 1005, 0xF701},   // Return: the next line, as a down arrow
        {1, 1005, 4101, 1004, 0xF700}, // up-line: the previous line, as an up arrow
        {1, 1008, 13, 0, 13},          // Return in the last line stays
        {1, 1006, 9, 1002, 9},         // Tab out of the block
        {1, 1057, 9, 1012, 9},         // a customer's ship-to block
        {1, 1013, 13, 0, 13},          // Return does not move inside the ship-to lines
        {1, 1014, 9, 51, 9},           // Tab out of the ship-to: OK
    };
    for (const Step& s : steps) {
        // Puts the field and the key into one number: the first step shows as 10370009.
        SCOPED_TRACE(s.from * 10000 + s.key);
        uint16_t key = s.key;
        // The two ways into the list: Return and up-line arrive as key presses inside a field, Tab
        // and Shift-Tab as the leaving of a field.
        if (s.key == 13 || s.key == 4101) {
            EXPECT_EQ(press(s.view, s.from, key), s.to ? 1 : 0);
            EXPECT_EQ(key, s.keyAfter);
        } else {
            EXPECT_EQ(leave(s.view, s.from, int16_t(s.key)), s.to);
        }
        if (s.to && s.to != kOKButtonID) { // buttons take no focus
            EXPECT_EQ(FormWinGetCurObj(form), s.to);
        }
    }
    // An employee's block lies between the initials and field 1009, and has no ship-to.
    edit.type = kNameEmployee;
    // The form stays the same and only the type in the buffer has changed, so the order of the
    // fields follows the buffer and the view.
    EXPECT_EQ(leave(3, 1025, 9), 1004);
    EXPECT_EQ(leave(3, 1008, 9), 1009);
    EXPECT_EQ(leave(3, 1057, 9), 0);
}

TEST_F(NameFormsWindowTest, EstimateNoticesFollowTheNameBeingEdited) {
    NEdit edit;
    // Record 1 is an existing customer this time, since the notices are matched against the number
    // being edited.
    NameFillEdit(nullptr, names(), 1, 1, edit);
    ASSERT_EQ(edit.editedRecNum, 1);
    ASSERT_NE(openTestForm(1, edit), nullptr);
    auto estimate = std::shared_ptr<TEditType>(NewTEditType());
    estimate->view = 24;
    estimate->newT = std::shared_ptr<TransType>(NewTransType());
    estimate->newT->targs.resize(1);
    estimate->newT->targs[0].name = 1;
    estimate->newT->targs[0].amount = Money(125000);
    FormNotify added;
    // The notice carries the estimate's number, 77, and a plain pointer to the estimate, which the
    // test keeps alive until the end.
    added.lData1 = 77;
    added.object = NoticeValue::pointer(estimate.get());
    // Notice 13 reports an added estimate, 15 a changed one and 14 a deleted one. The first line
    // names customer 1, the one being edited, so its number and amount are taken over.
    notice(13, added);
    EXPECT_EQ(edit.record.estimateRecNum, 77u);
    ASSERT_TRUE(edit.record.estimateTotal);
    EXPECT_EQ(edit.record.estimateTotal->bal(), Money(125000));

    // Changed to another customer: the estimate is no longer this one's.
    estimate->oldT = std::make_shared<TransType>(*estimate->newT);
    // The old state is a separate copy, so this changes only the new one: the estimate has moved
    // from customer 1 to customer 2.
    estimate->newT->targs[0].name = 2;
    notice(15, added);
    EXPECT_EQ(edit.record.estimateRecNum, 0u);

    // Deleted: cleared.
    estimate->newT->targs[0].name = 1;
    // Links the estimate again, as the deletion below would otherwise have nothing to clear.
    notice(13, added);
    ASSERT_EQ(edit.record.estimateRecNum, 77u);
    FormNotify deleted;
    // A deletion comes with the number alone, so the estimate has to be recognised by the 77 in
    // the buffer.
    deleted.lData1 = 77;
    notice(14, deleted);
    EXPECT_EQ(edit.record.estimateRecNum, 0u);
}

TEST_F(NameFormsWindowTest, PayrollWrittenElsewhereRefreshesTheEmployeesAccruals) {
    // Named differently from the other tests' buffers because the fixture's own edit connection is
    // needed below.
    NEdit buffer;
    NameFillEdit(nullptr, names(), 3, 4, buffer);
    ASSERT_EQ(buffer.type, kNameEmployee);
    ASSERT_NE(openTestForm(3, buffer), nullptr);
    TFPEmpType stored;
    stored.sickAccrued = DollarType(1600, 0, true);
    stored.lastCheckMaster = 42;
    // Written past the form, straight to record 4, so the open buffer still has the old values
    // until a notice arrives.
    ASSERT_TRUE(TFPWriteEmpData(*edit, &stored, 4));
    FormNotify other;
    // The record number is in the upper 16 bits and the list in the lower ones. This notice names
    // record 3 while the form edits record 4, so nothing may be read again.
    other.lData1 = (FormWord(3) << 16) | kNamesListID;
    notice(11, other);
    EXPECT_EQ(buffer.payroll.lastCheckMaster, 0u) << "another name's change";
    FormNotify mine;
    mine.lData1 = (FormWord(4) << 16) | kNamesListID;
    notice(11, mine);
    EXPECT_EQ(buffer.payroll.lastCheckMaster, 42u);
    EXPECT_EQ(BalCompare(buffer.payroll.sickAccrued, stored.sickAccrued), 0);
}

TEST_F(NameFormsWindowTest, TheCustomFieldLabelsFollowTheKindsSlots) {
    NEdit edit;
    NameFillEdit(nullptr, names(), 1, 0, edit);
    CustNameFieldMap& map = names()->customFields();
    // Emptied first, so that only the two slots set below are in use.
    map = CustNameFieldMap();
    // The slots in use are packed together: slot 2 takes the first label and slot 5 the second,
    // and the third label is hidden. A colon is added to "Region" but not doubled after "Rep:".
    map[2] = {QStringLiteral("Region"), 1, 0, 0};
    map[5] = {QStringLiteral("Rep:"), 1, 1, 0};
    ASSERT_NE(openTestForm(1, edit), nullptr);
    EXPECT_EQ(text(1200), QStringLiteral("Region:"));
    EXPECT_EQ(text(1201), QStringLiteral("Rep:"));
    EXPECT_TRUE(FormWinGetObj(form, 1202)->isHidden());
    EXPECT_FALSE(FormWinGetObj(form, 1200)->isHidden());
    EXPECT_TRUE(edit.customFieldsObserver) << "the form follows the custom fields while it is open";
}

TEST_F(NameFormsWindowTest, ThePictureOfTheKindQuestion) {
    whenModal([&](FormWinType* f) {
        click(f, 10202);
        auto* w = qobject_cast<QWidget*>(FormWinGetWindow(f));
        ASSERT_NE(w, nullptr);
        // Gives the window time to paint the newly chosen radio before the picture is taken.
        QTest::qWait(200);
        // Without the variable the picture goes to the temporary folder, so the test also runs on
        // its own.
        const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/name_kind_form.png");
        EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, path, true)) << path.toStdString();
        // The window has to be closed here, or the call below would not return.
        click(f, kOKButtonID);
    });
    EXPECT_EQ(NameAskForName(nullptr, 0, 0, true), 1);
}

} // namespace
