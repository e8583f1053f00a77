// The single time activity window as the user reaches it: Lists > Employee List, Record Time on the selected
// employee, and Customers > Enter Time; what it saves is checked on a fresh connection.

#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include "app/base/UndoManager.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "centers/listwindows/NameListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "setup/PrefsWindowModel.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>

namespace {

using programtest::turn;

// Fixture for the time activity tests. SetUp seeds one income account, employee, customer and
// service item. The helpers then drive the real menus, lists and form fields, and stored() reads
// back what was written. Tests find the open window through TimeActivityEditors() rather than
// keeping an object of their own.
class TimeActivityWindowTest : public programtest::ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the seeding would run against a company that failed to open.
        if (HasFatalFailure())
            return;
        PrefGetPref()->setIsTimeTrackingActive(true);
        PrefGetPref()->setDefaultTimeSheetType(0);
        income = addAccount("Sales", 10, "4000");
        Name dana(2);
        dana.type = 2;
        dana.name = QStringLiteral("Dana Reyes");
        // In these writes the second argument is one more than the record's type: 3 for type 2
        // here, 1 for type 0 below. Keep the two in step when adding a record.
        employee = write(EdListTypeToList(kNamesListID), 3, dana);
        Name birch(0);
        birch.type = 0;
        birch.name = QStringLiteral("Birch Homes");
        customer = write(EdListTypeToList(kNamesListID), 1, birch);
        Item framing;
        framing.type = 0;
        framing.name = QStringLiteral("Framing");
        // The item refers to the income account by number, so the account has to be added before
        // it.
        framing.postAccnt = income;
        service = write(gpItemList(), 1, framing);
        ASSERT_TRUE(employee > 0 && customer > 0 && service > 0);
    }

    // Triggers a main menu action by its object name. The assertions leave only this function, so
    // a caller carries on after a failure and must check for itself that the expected window
    // appeared.
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        turn();
    }
    // Window of the last editor in the list, or null when none is open. The tests use null as the
    // sign that the window has closed; with two windows open, only the last is seen.
    static FormWinType* activityWindow() {
        const auto& editors = TimeActivityEditors();
        return editors.empty() ? nullptr : editors.back()->window();
    }
    // Null when no editor is open. Tests dereference the result directly, so assert that a window
    // exists first.
    static TimeActivity* editor() {
        const auto& editors = TimeActivityEditors();
        return editors.empty() ? nullptr : editors.back();
    }
    // Every activity of the company file as a fresh connection reads it, in date and number order.
    std::vector<FTimeActivityFType> stored() {
        // A new context over the same store sees only what was really written, not values still
        // held by the window being edited.
        auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
        std::vector<FTimeActivityFType> out;
        TimeRecordTraverse(
            *fresh,
            [&](store::TFCoreDataAccess&, int32_t, FTimeActivityFType& a, void*) {
                out.push_back(a);
                // Every visit asks to go on, so the traversal is not cut short and the size of the
                // result can be compared with an exact count.
                return int(kTimeVisitGoOn);
            },
            nullptr, false);
        return out;
    }
    centers::NameListWindowController* employeeList() {
        // The same controller class serves other kinds of name list, so the kind has to be matched
        // as well as the type.
        return centers::FindListWindow<centers::NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(), [](const centers::NameListWindowController& n) {
                return n.kind() == centers::NameListKind::Employees;
            });
    }
    // Finds a context menu entry by its object name, so tag 125 would look for "command125". Null
    // means the menu has no such entry.
    static QAction* actionItem(centers::ListWindowController* w, int tag) {
        QMenu* menu = w->contextMenuAt(QPoint(-10, -10), false);
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("command%1").arg(tag))
                return a;
        return nullptr;
    }
    static void clickRow(centers::ListWindowController* w, const QString& text) {
        QTreeView* tree = w->outline();
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text,
                                                           1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        // Item views take mouse input on their viewport, and visualRect() is in viewport
        // coordinates, so the click must go there and not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(found.front()).center());
        turn();
    }
    // Record Time on the employee in the employee list; the window it opens.
    FormWinType* recordTimeFor(const QString& name) {
        run("command125");
        centers::NameListWindowController* list = employeeList();
        // ASSERT macros cannot be used in a function that returns a value, so each check is an
        // EXPECT followed by an explicit null return.
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        // The row is selected before the context menu is built, because the command acts on the
        // selected employee.
        clickRow(list, name);
        QAction* record = actionItem(list, centers::ListOwnCmd::RecordTime);
        EXPECT_TRUE(record && record->isEnabled());
        if (!record || !record->isEnabled())
            return nullptr;
        record->trigger();
        turn();
        return activityWindow();
    }
    // A missing field and an empty one both give an empty string, so only a comparison with
    // non-empty text proves that the field is there.
    QString text(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        return line ? line->text() : QString();
    }

    int16_t income = 0, employee = 0, customer = 0, service = 0;
};

} // namespace

TEST_F(TimeActivityWindowTest, RecordTimeFromTheEmployeeListSavesTheActivity) {
    FormWinType* form = recordTimeFor(QStringLiteral("Dana Reyes"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(text(form, kTActObjWorker), "Dana Reyes");
    type(form, kTActObjJob, QStringLiteral("Birch Homes"));
    type(form, kTActObjItem, QStringLiteral("Framing"));
    type(form, kTActObjDuration, QStringLiteral("3.5"));
    click(form, 51);
    // Closing may finish after the click returns, so the list of editors is polled for up to ten
    // seconds. The form pointer must not be used after this.
    ASSERT_TRUE(QTest::qWaitFor([] { return activityWindow() == nullptr; }, 10000));
    failShown();
    const std::vector<FTimeActivityFType> saved = stored();
    ASSERT_EQ(saved.size(), 1u);
    const FTimeActivityFType& a = saved.front();
    EXPECT_EQ(a.employee, employee);
    EXPECT_EQ(a.job, customer);
    EXPECT_EQ(a.item, service);
    // The typed 3.5 becomes 3 whole units and a fraction of 50000, counted in hundred-thousandths:
    // 0.5 x 100000 = 50000.
    EXPECT_EQ(BalCompare(a.duration, QntyCreate(kBalPositive, 3, 50000, false)), 0);
    // Neither the status nor the date was entered, so these two checks pin the defaults of a new
    // activity: billable, and dated today.
    EXPECT_EQ(TActStatus(a.bits), kTActBillable);
    EXPECT_EQ(a.date, GetSystemDate());
    EXPECT_NE(a.recNum, 0);
}

TEST_F(TimeActivityWindowTest, ARefusedSaveWarnsAndKeepsTheWindow) {
    FormWinType* form = recordTimeFor(QStringLiteral("Dana Reyes"));
    ASSERT_NE(form, nullptr);
    // Billable time without a customer:job.
    type(form, kTActObjItem, QStringLiteral("Framing"));
    type(form, kTActObjDuration, QStringLiteral("2"));
    click(form, 51);
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The warning may sit in either text of the alert; the informative text is compared when there
    // is one, otherwise the message.
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(1501, 34));
    // Cleared so that the check after the next entry can be met only by a new alert.
    alerts.shown.clear();
    EXPECT_EQ(activityWindow(), form);
    // More than a day in one activity is refused in the field.
    type(form, kTActObjDuration, QStringLiteral("24.5"));
    EXPECT_FALSE(alerts.shown.empty());
    alerts.shown.clear();
    EXPECT_TRUE(stored().empty());
    FormWinAbort(form);
    turn();
}

TEST_F(TimeActivityWindowTest, TheMenuCommandOpensANewActivityAndNextAndPreviousWalkTheDates) {
    // Two activities on different days, with durations of 3 and 5, give Previous and Next
    // something to walk through.
    for (int day : {3, 5}) {
        FTimeActivityFType a;
        a.employee = employee;
        a.date = DateType(day, 3, 111);
        a.duration = QntyCreate(kBalPositive, uint32_t(day), 0, false);
        ASSERT_NE(FTimeActWrite(TFCompanyFileDoc::currentCompanyDoc()->connection(), 0, a), 0);
    }
    turn();
    run("command805");
    FormWinType* form = activityWindow();
    ASSERT_NE(form, nullptr);
    // Record number 0 marks an activity that has not been stored yet.
    EXPECT_EQ(editor()->recNum(), 0);
    // Previous on a new activity: the last activity of all, then the one before it.
    click(form, 55);
    EXPECT_EQ(editor()->current().date, DateType(5, 3, 111));
    click(form, 55);
    EXPECT_EQ(editor()->current().date, DateType(3, 3, 111));
    click(form, 54);
    EXPECT_EQ(editor()->current().date, DateType(5, 3, 111));
    // Next on the last one: a blank activity on its date.
    click(form, 54);
    // The date is the same as that of the stored activity just left, so only the record number
    // shows that this one is blank.
    EXPECT_EQ(editor()->recNum(), 0);
    EXPECT_EQ(editor()->current().date, DateType(5, 3, 111));
    failShown();
    FormWinAbort(form);
    turn();
}

TEST_F(TimeActivityWindowTest, TheWindowFollowsThePreferencesTheStoreAndTheDesktop) {
    FTimeActivityFType a;
    a.employee = employee;
    a.date = DateType(3, 3, 111);
    a.duration = QntyCreate(kBalPositive, 2, 0, false);
    const int32_t recNum = FTimeActWrite(TFCompanyFileDoc::currentCompanyDoc()->connection(), 0, a);
    ASSERT_NE(recNum, 0);
    turn();
    ASSERT_TRUE(TimeActivityEdit(nullptr, a.date, recNum, true));
    turn();
    FormWinType* form = activityWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(editor()->recNum(), recNum);
    EXPECT_EQ(text(form, kTActObjWorker), "Dana Reyes");
    // Turning class tracking on shows the class field at once.
    const auto shown = [form] {
        QLineEdit* line = field(form, kTActObjClass);
        return line && line->isVisibleTo(line->window());
    };
    EXPECT_FALSE(shown());
    {
        // The undo manager is declared before the session that refers to it, so it is destroyed
        // after it.
        UndoManager undo;
        setup::PrefsEditSession session(*PrefGetPref(), undo, {});
        PrefGetPref()->setUseClasses(true);
        session.close();
        turn();
    }
    EXPECT_TRUE(shown());
    // A deleted item leaves the field empty; a merged worker shows the survivor.
    editor()->current().item = service;
    NotifyAll(true, NOTIFY_EDLISTDELETE, kNotificationSourceLocal,
              qint64(EdListNoticeValue(service, kItemsListID)));
    turn();
    EXPECT_EQ(editor()->current().item, 0);
    // The notice carries the merged name first and the survivor second, so the editor must replace
    // the employee's number with the customer's.
    NotifyAll(true, NOTIFY_EDLISTMERGED, kNotificationSourceLocal,
              qint64(EdListNoticeValue(employee, kNamesListID)), qint64(customer));
    turn();
    EXPECT_EQ(editor()->current().employee, customer);
    EXPECT_EQ(text(form, kTActObjWorker), "Birch Homes");
    // The saved desktop brings the window back.
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_TRUE(QTest::qWaitFor([] { return activityWindow() != nullptr; }, 10000));
    form = activityWindow();
    // Deleted elsewhere by this user: the window closes without a word.
    ASSERT_TRUE(TimeActivityEdit(nullptr, a.date, recNum, true));
    turn();
    ASSERT_EQ(editor()->recNum(), recNum);
    // The deletion goes through a separate edit connection, so the window has to learn of it from
    // outside its own editing.
    ASSERT_TRUE(FTimeActDelete(*store::TFCoreDataAccessHelper::newEditConnection(), a.date, recNum));
    ASSERT_TRUE(QTest::qWaitFor([] { return activityWindow() == nullptr; }, 10000));
    failShown();
}

TEST_F(TimeActivityWindowTest, SeparateWindowsShareTheirPicturesAndFontsUntilTheLastCloses) {
    EXPECT_FALSE(TimeActivityDecorationsMade());
    FormWinType* first = recordTimeFor(QStringLiteral("Dana Reyes"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(TimeActivityDecorationsMade());
    ASSERT_TRUE(TimeActivityEdit(nullptr, 0, nullptr, false, false, true, nullptr, nullptr));
    turn();
    ASSERT_EQ(TimeActivityEditors().size(), 2u);
    FormWinType* second = TimeActivityEditors().back()->window();
    ASSERT_NE(second, first);
    // The first window is closed first on purpose: the shared pictures and fonts must outlive the
    // window that caused them to be made.
    FormWinAbort(first);
    turn();
    EXPECT_TRUE(TimeActivityDecorationsMade()) << "one window still open";
    FormWinAbort(second);
    turn();
    EXPECT_FALSE(TimeActivityDecorationsMade());
}

TEST_F(TimeActivityWindowTest, ThePictureOfTheWindow) {
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Runs only when the environment names a folder for the picture; the skip comes before any
    // window is opened.
    if (dir.isEmpty())
        GTEST_SKIP() << "no virtual display";
    FormWinType* form = recordTimeFor(QStringLiteral("Dana Reyes"));
    ASSERT_NE(form, nullptr);
    type(form, kTActObjJob, QStringLiteral("Birch Homes"));
    type(form, kTActObjItem, QStringLiteral("Framing"));
    type(form, kTActObjDuration, QStringLiteral("3.5"));
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(
        testsupport::SaveScreenshot(window->window(), {}, dir + QStringLiteral("/time-activity.png"), true));
    // The typed values served only the picture, so the form is aborted instead of saved.
    FormWinAbort(form);
    turn();
}
