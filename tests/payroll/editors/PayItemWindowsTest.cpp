// The payroll item windows from the program's start-up: Lists > Payroll Item List with the special items
// made at first use, New with the kind chosen by keyboard, the editor's fields typed and OK; a state
// unemployment item's editor; pictures of the windows under the virtual display.

#include "payroll/editors/PayItemEditor.h"
#include "payroll/items/PayItemList.h"

#include "../../program/ProgramWalk.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/SubForm.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/editors/YTDSetupForms.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/paychecks/LiabAdjust.h"
#include "payroll/paychecks/YTDSetup.h"
#include "prefs/Prefs.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTreeView>

namespace {

// These radio ids lie in the run 30431 to 30439 that the layout test walks through, one radio for
// each kind the dialog offers there. A renumbered dialog has to be followed both here and in that
// loop.
constexpr int16_t kDeductionRadio = 30434;
constexpr int16_t kSUIRadio = 30438;
constexpr int16_t kAgency = 29687;

// Fixture for the payroll item tests. It works the windows through menu, keyboard and mouse, and
// the tests then compare three places: what the window shows, what the in-memory lists hold, and
// what the company file contains when a separate process reads it. Helpers that return a pointer
// give null on failure, so each test asserts on the result before it goes on.
class PayItemWindowsTest : public programtest::ProgramCompany {
protected:
    // The payroll item window's fields are in its sub-form; other windows' objects are their own.
    static QLineEdit* field(FormWinType* form, int16_t id) {
        return testsupport::LineEditOf(PayItemWindowObj(form, id));
    }
    // Puts text in a field as a user would. Selecting everything first makes the typed text
    // replace what the field holds, and Tab leaves the field, which is when the program checks and
    // formats the entry: "0.5" typed as an employee rate reads back as "0.5%".
    static void type(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* line = field(form, id);
        // A failed ASSERT returns from this helper only. The failure is recorded, but the calling
        // test carries on with its next line.
        ASSERT_NE(line, nullptr) << id;
        PayItemSelectObj(form, id);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        QApplication::processEvents();
    }
    centers::PayItemListWindowController* listWindow() {
        return centers::FindListWindow<centers::PayItemListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc());
    }
    // Lists > Payroll Item List.
    centers::PayItemListWindowController* openList() {
        QAction* command = walk::menuAction(main(), QStringLiteral("payrollItemList:"));
        // EXPECT is used because ASSERT needs a function that returns void. The failure is
        // recorded here, null goes back, and the caller's own assertion ends the test.
        EXPECT_TRUE(command && command->isEnabled());
        if (!command)
            return nullptr;
        command->trigger();
        programtest::turn();
        centers::PayItemListWindowController* w = listWindow();
        EXPECT_TRUE(w);
        return w;
    }
    // New in the list: the kind dialog answered by keyboard with the radio, then OK.
    FormWinType* newItem(centers::PayItemListWindowController& w, int16_t radio) {
        // The two flags tell two failures apart: seen is false when no modal form came up,
        // answered is false when one did but had no button with the radio's id.
        bool answered = false;
        const bool seen = withModalForm(
            [&] {
                // The shortcut is sent to the list itself, so the list takes the focus before
                // Ctrl+N is pressed.
                w.outline()->setFocus();
                QTest::keyClick(w.outline(), Qt::Key_N, Qt::ControlModifier);
            },
            [&](FormWinType* kind) {
                // The focus moves to the radio before Space is sent, so the choice goes through
                // the same path as a choice made without the mouse.
                FormWinSelectObj(kind, radio, kFocusTypeMove);
                FormObj* o = FormWinGetObj(kind, radio);
                auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
                if (button)
                    QTest::keyClick(button, Qt::Key_Space);
                QApplication::processEvents();
                answered = button != nullptr;
                click(kind, kOKButtonID);
            });
        EXPECT_TRUE(seen) << "New asks the kind";
        EXPECT_TRUE(answered);
        programtest::turn();
        return editor();
    }
    // Looks through the application's widgets for the first visible one whose form has both the
    // kind field and a payroll item sub-form. Hidden widgets are skipped, so a closed editor that
    // still exists in memory is not returned. Null therefore means that no editor is open, and
    // tests use that to show that a window has closed.
    static FormWinType* editor() {
        for (QWidget* widget : QApplication::allWidgets())
            if (FormWinType* f = widget->isVisible() ? FormWinFromWindow(widget) : nullptr)
                if (FormWinValidObjID(f, payobj::kKind) && PayItemSubForm(f))
                    return f;
        return nullptr;
    }
    // Runs the sqlite3 command-line tool on the company file, so the answer reflects what is in
    // the file and owes nothing to the program's own lists. The tool has to be on the path and
    // finish within ten seconds. The output is trimmed text: a count comes back as "0", not as a
    // number, and a query that matches no row gives an empty string.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void picture(QWidget* widget, const char* file) {
        // Without TF_SCREENSHOT_DIR no picture is taken and the widget is left alone. A null
        // widget is accepted too, so callers can pass the result of a cast directly.
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty() || !widget)
            return;
        QDir().mkpath(dir);
        widget->show();
        // Gives the window time to paint before it is captured.
        QTest::qWait(200);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(widget, {}, dir + QLatin1Char('/') + QLatin1String(file), true));
    }
    int rows(centers::PayItemListWindowController& w) { return w.outline()->model()->rowCount(); }
    // The entry of the window's pop-up picked from its menu, as the user picks it.
    static void choosePop(FormWinType* form, int16_t id, const QString& title) {
        FormWinSelectObj(form, id, kFocusTypeMove);
        auto* pop = qobject_cast<QComboBox*>(FormWinGetObj(form, id)->viewer());
        ASSERT_TRUE(pop);
        // The entry is found by its visible title, so a reworded or translated pop-up fails at the
        // assertion below with the title in the message.
        const int row = pop->findText(title);
        ASSERT_GE(row, 0) << title.toStdString();
        pop->showPopup();
        programtest::turn();
        // The entry is picked in the pop-up's own view and confirmed with Return. Setting the
        // combo box's index directly would not emit activated, which Qt sends only for a choice
        // made by the user.
        pop->view()->setCurrentIndex(pop->model()->index(row, 0));
        QTest::keyClick(pop->view(), Qt::Key_Return);
        programtest::turn();
    }
    // The list's text of the column for the item's row.
    static QString listCell(centers::PayItemListWindowController& w, const QString& item,
                            const QString& column) {
        // The column is found by its header and the row by the text in column 0, so neither order
        // matters. If two items had the same name, the first one would be read. When nothing
        // matches, the fallback text shows up in the failed comparison.
        QAbstractItemModel* model = w.outline()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == column)
                for (int r = 0; r < model->rowCount(); ++r)
                    if (model->index(r, 0).data().toString() == item)
                        return model->index(r, c).data().toString();
        return QStringLiteral("no such cell");
    }
    // The view of the accounts list an account field lists.
    static int accountView(FormWinType* form, int16_t id) {
        auto* field = dynamic_cast<FOEditTypefill*>(PayItemWindowObj(form, id));
        // -1 means that the present kind has no such field, or that the object found is not a
        // type-fill field. The deduction test relies on this to show that there is no employee
        // liability field.
        return field ? field->defaultView() : -1;
    }
    static QLineEdit* cellLine(FormWinType* form, int16_t grid, int16_t column) {
        // A cell has no widget of its own to look up: the editor object is asked for by column,
        // without a row. Each step may fail, and a failure is passed on as null for the caller to
        // assert on.
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, grid));
        FormObj* editor = table ? TableGetObj(table->peloraTable(), column) : nullptr;
        auto* viewer = editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
        auto* line = qobject_cast<QLineEdit*>(viewer);
        // Three cases: the viewer is itself a line edit and is returned; there is no viewer and
        // the null pointer is returned; or the viewer is a container and the first line edit
        // inside it is taken.
        return line || !viewer ? line : viewer->findChild<QLineEdit*>();
    }
    static void typeCell(FormWinType* form, int16_t grid, int16_t column, const QString& text) {
        // Leaving the object that has the focus checks and stores it, as a click elsewhere does.
        ASSERT_TRUE(FormWinValidateCurObj(form, true, true));
        // No row is passed, so the text lands in whichever row the grid edits once it is selected.
        // The tests rely on that being the first row and read the result back from row 0.
        FormWinSelectObj(form, grid, kFocusTypeMove);
        programtest::turn();
        QLineEdit* line = cellLine(form, grid, column);
        ASSERT_NE(line, nullptr) << grid << ":" << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        programtest::turn();
    }
};

TEST_F(PayItemWindowsTest, ANewDeductionFromTheListIsStored) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    // An exact count: eleven rows before the test adds anything and twelve after its deduction is
    // saved. Adding or removing a special item shifts both numbers.
    EXPECT_EQ(rows(*w), 11) << "the special items are made when payroll is first used";
    ASSERT_NE(FindSpecialPayItem(2), 0);
    w->widget()->resize(760, 420);
    picture(w->widget(), "payroll-item-list.png");

    FormWinType* form = newItem(*w, kDeductionRadio);
    ASSERT_TRUE(form);
    EXPECT_EQ(accountView(form, payobj::kExpense), 13) << "expense accounts";
    EXPECT_EQ(accountView(form, payobj::kLiability), 8) << "liability accounts";
    EXPECT_EQ(accountView(form, payobj::kLiabilityEe), -1) << "a deduction's fields have no employee part";
    type(form, payobj::kName, QStringLiteral("Health Insurance"));
    type(form, payobj::kAmount, QStringLiteral("25.00"));
    // The account is only read, never typed, and it is read before OK while the field still
    // exists. A value here can only have been put in by the program.
    const QString liability =
        field(form, payobj::kLiability) ? field(form, payobj::kLiability)->text() : QString();
    EXPECT_FALSE(liability.isEmpty()) << "the payroll liability account is filled in";
    picture(FormWinGetWindow(form) ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr,
            "payroll-item-deduction.png");
    click(form, kOKButtonID);
    programtest::turn();
    failShown();
    // The number found by name goes into the query below, so the check of the list and the check
    // of the file speak of the same item.
    const int16_t health = FindPayItemName(QStringLiteral("Health Insurance"));
    ASSERT_GT(health, 0);
    EXPECT_EQ(gpPayItemList()->Entry(health)->payItemType, kPayKindDeduction);
    EXPECT_EQ(rows(*w), 12);
    // A fresh connection reads the stored row: the deduction's amount stored negative.
    EXPECT_EQ(sqlite(QStringLiteral(
                         "SELECT ZNAME || ':' || ZPAYITEMTYPE || ':' || (ZDEFAULTAMOUNT LIKE '-25%%') FROM "
                         "ZPAYITEMS WHERE ZRECNUM = %1;")
                         .arg(health)),
              QStringLiteral("Health Insurance:4:1"));
}

// A payroll item that recorded time names is not deleted from the list: the alert says time uses it.
// The editor opens in the middle of the workspace, not at its top-left corner.
TEST_F(PayItemWindowsTest, TheEditorOpensCentredOnTheWorkspace) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    FormWinType* form = newItem(*w, kDeductionRadio);
    ASSERT_TRUE(form);
    auto* top = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(top);
    // The frame around the window is measured, not the window itself. A child's geometry is given
    // in its parent's coordinates, so its centre can be compared directly with the centre of the
    // parent's rectangle.
    QWidget* frame = CompanyWindowArea::frameOf(top);
    ASSERT_TRUE(frame && frame->parentWidget());
    const QPoint offset = frame->geometry().center() - frame->parentWidget()->rect().center();
    // Up to 40 pixels off centre is accepted in either direction: an offset of -25 passes and one
    // of 41 fails. The margin leaves room for rounding and borders.
    EXPECT_LE(std::abs(offset.x()), 40) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 40) << offset.y();
    click(form, kCancelButtonID);
    programtest::turn();
    alerts.shown.clear();
}

TEST_F(PayItemWindowsTest, APayrollItemUsedByTimeIsNotDeleted) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    Name worker(kNameEmployee);
    worker.name = QStringLiteral("Robin Park");
    PayItemType bonus;
    bonus.name = QStringLiteral("Bonus");
    bonus.payItemType = 1;
    // Both records are written through the list engine in one transaction, since this test is
    // about deleting and not about the editors. An id of 0 adds a new element and the call returns
    // its number; passing an existing number, as the renaming test does further down, replaces
    // that element.
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const int32_t employee = EdListWriteElement(c.get(), gpNameList(), 3, 0, worker);
    const auto item = int16_t(EdListWriteElement(c.get(), gpPayItemList(), 0, 0, bonus));
    ASSERT_TRUE(c->endTransaction(true));
    ASSERT_GT(employee, 0);
    ASSERT_GT(item, 0);
    FTimeActivityFType a;
    // The time record holds 16-bit numbers, so the 32-bit id from the list is narrowed here, after
    // it has been checked to be positive.
    a.employee = int16_t(employee);
    a.pItem = item;
    a.date = DateType(3, 3, 126);
    a.duration = QntyCreate(kBalPositive, 2, 0, false);
    ASSERT_NE(FTimeActWrite(TFCompanyFileDoc::currentCompanyDoc()->connection(), 0, a), 0);
    programtest::turn();

    const QString name = gpPayItemList()->Entry(item)->name;
    QModelIndex row;
    // A default QModelIndex is invalid, so the loop ends at the first match, and a missing item is
    // caught by the assertion instead of leading to a click at a meaningless place.
    for (int r = 0; r < rows(*w) && !row.isValid(); ++r)
        if (w->outline()->model()->index(r, 0).data().toString() == name)
            row = w->outline()->model()->index(r, 0);
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    w->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->widget()));
    // visualRect gives viewport coordinates. For a row scrolled out of sight they would lie
    // outside the visible area and the click would miss it, so the row is brought into view first.
    w->outline()->scrollTo(row);
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(row).center());
    // The answer is set up before the command runs, because the alert is raised and answered
    // inside trigger().
    alerts.answer(1);
    // The menu is never opened on screen, so its aboutToShow signal is sent by hand before the
    // command's enabled state is read. The matching aboutToHide follows once the command has run.
    Q_EMIT w->actionMenu()->aboutToShow();
    QAction* remove = w->actionMenu()->findChild<QAction*>(QStringLiteral("command117"));
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    Q_EMIT w->actionMenu()->aboutToHide();
    programtest::turn();
    // Only the fixed wording before the first placeholder is kept, since the shown alert has other
    // text in the placeholder's place. The assertion that this part is not empty matters: every
    // string contains the empty string, so the search below would succeed on any alert.
    const QString inUse = GetIndNSString(1501, 40).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(inUse.isEmpty());
    bool told = false;
    for (const AlertRequest& shown : alerts.shown)
        told |= (shown.message + shown.informativeText).contains(inUse);
    EXPECT_TRUE(told);
    // Expecting "0" covers two outcomes at once. A row marked as deleted would give another value,
    // and a row that had been removed would give empty text.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZTFDELETED FROM ZPAYITEMS WHERE ZRECNUM = %1;").arg(item)),
              QStringLiteral("0"));
    alerts.shown.clear();
}

TEST_F(PayItemWindowsTest, TheStateUnemploymentEditorShowsBothParts) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    FormWinType* form = newItem(*w, kSUIRadio);
    ASSERT_TRUE(form);
    auto* edit = static_cast<PayItemEdit*>(nullptr);
    // The item being edited is reached through the list's view 0, not through the window. If there
    // is no view, or it edits something of another type, the pointer stays null and the assertion
    // stops the test.
    if (EdListView* v = gpPayItemList()->View(0))
        edit = dynamic_cast<PayItemEdit*>(v->editItem);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->payItemType, kPayKindSUI);
    FormObj* employeeName = PayItemWindowObj(form, payobj::kNameEe);
    ASSERT_TRUE(employeeName);
    EXPECT_FALSE(employeeName->isHidden()) << "an unemployment tax shows its employee part";
    EXPECT_EQ(accountView(form, payobj::kLiabilityEe), 8);
    FormObj* agency = PayItemWindowObj(form, 29687);
    ASSERT_TRUE(agency);
    EXPECT_FALSE(agency->isHidden());
    picture(qobject_cast<QWidget*>(FormWinGetWindow(form)), "payroll-item-sui.png");
    click(form, kCancelButtonID);
    programtest::turn();
    alerts.shown.clear();
}

// Each kind's fields, new from the list or opened from a special item's row: laid out inside the sub-form
// without running into each other, the sub-form inside the window, a pair's employee part only where it
// has one.
TEST_F(PayItemWindowsTest, EachKindsFieldsFitTheirWindowWithoutOverlapping) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    // Collects the visible fields of the sub-form, then tests each against the panel and each pair
    // once, since b starts after a; six fields make 15 pairs. Rectangles that only share an edge
    // do not intersect in QRectF, so fields may touch.
    const auto check = [](FormWinType* form, const std::string& what) {
        SubForm* sub = PayItemSubForm(form);
        ASSERT_TRUE(sub && sub->hFormMgr() && sub->hFormMgr()->state) << what;
        const QRectF panel = sub->rect();
        const QSizeF window = FormMgrGetSize(FormWinGetMgr(form));
        EXPECT_LE(panel.bottom(), window.height()) << what;
        std::vector<std::pair<int16_t, QRectF>> shown;
        // Entries without an object and hidden objects are left out. A hidden field may share its
        // place with a visible one without failing the test.
        for (const FormObjInfo& info : sub->hFormMgr()->state->objInfos())
            if (FormObj* o = info.formObj().get(); o && !o->isHidden())
                shown.emplace_back(o->objID(), o->rect());
        // Sets a floor, so that an empty or half-built layout cannot get through the loops below
        // simply because there was nothing to compare.
        EXPECT_GE(shown.size(), 6u) << what;
        for (size_t a = 0; a < shown.size(); ++a) {
            EXPECT_TRUE(panel.contains(shown[a].second)) << what << ": " << shown[a].first;
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(shown[a].second.intersects(shown[b].second))
                    << what << ": " << shown[a].first << " and " << shown[b].first;
        }
    };
    // Each round cancels its editor before the next one opens. editor() returns the first visible
    // editor it meets, so one left open could be taken for the next kind's window.
    for (int16_t radio = 30431; radio <= 30439; ++radio) {
        FormWinType* form = newItem(*w, radio);
        ASSERT_TRUE(form) << radio;
        check(form, "kind radio " + std::to_string(radio));
        picture(qobject_cast<QWidget*>(FormWinGetWindow(form)),
                qPrintable(QStringLiteral("payroll-item-kind-%1.png").arg(radio)));
        click(form, kCancelButtonID);
        programtest::turn();
    }
    // Medicare company, federal withholding, FUTA, the sick salary item.
    for (const auto& [code, pair] : {std::pair{1, true}, {5, false}, {6, false}, {8, false}}) {
        // The special item is looked up by its code and then sought in the list by name, so the
        // test depends neither on the item's wording nor on its row.
        const QString name = gpPayItemList()->Entry(FindSpecialPayItem(int16_t(code)))->name;
        QModelIndex row;
        for (int r = 0; r < rows(*w) && !row.isValid(); ++r)
            if (w->outline()->model()->index(r, 0).data().toString() == name)
                row = w->outline()->model()->index(r, 0);
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        w->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->widget()));
        w->outline()->scrollTo(row);
        // The item view accepts a double click only on the item that was pressed before it, so a
        // single click on the same row comes first.
        QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {},
                          w->outline()->visualRect(row).center());
        QTest::mouseDClick(w->outline()->viewport(), Qt::LeftButton, {},
                           w->outline()->visualRect(row).center());
        programtest::turn();
        FormWinType* form = editor();
        ASSERT_TRUE(form) << name.toStdString();
        check(form, name.toStdString());
        picture(qobject_cast<QWidget*>(FormWinGetWindow(form)),
                qPrintable(QStringLiteral("payroll-item-special-%1.png").arg(code)));
        FormObj* employeeLiability = PayItemWindowObj(form, payobj::kLiabilityEe);
        // An object that is missing and one that is present but hidden both count as having no
        // employee part. Of the four items only the first, code 1, is expected to show one.
        EXPECT_EQ(employeeLiability && !employeeLiability->isHidden(), pair) << name.toStdString();
        click(form, kCancelButtonID);
        programtest::turn();
    }
    alerts.shown.clear();
}

// A new item's kind changed in its window: the fields are laid out again from the new kind's field list
// and the window takes the new kind's size.
TEST_F(PayItemWindowsTest, ChangingTheKindLaysTheWindowOutAgain) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    FormWinType* form = newItem(*w, 30432);
    ASSERT_TRUE(form);
    PayItemEdit* edit = nullptr;
    if (EdListView* v = gpPayItemList()->View(0))
        edit = dynamic_cast<PayItemEdit*>(v->editItem);
    ASSERT_TRUE(edit);
    // The height for the first kind is the baseline. The unemployment layout has to be more than
    // 100 units taller, so a layout that changed its fields but kept the old window size would
    // fail.
    const double small = FormMgrGetSize(FormWinGetMgr(form)).height();
    const auto chooseKind = [&](int16_t kind, const QString& title) {
        choosePop(form, payobj::kKind, title);
        // edit was fetched once, before any change of kind. The test depends on the same object
        // staying in place while the window is laid out again around it.
        ASSERT_EQ(edit->payItemType, kind);
    };
    chooseKind(kPayKindSUI, QStringLiteral("State Unemployment Tax"));
    EXPECT_GT(FormMgrGetSize(FormWinGetMgr(form)).height(), small + 100) << "the larger window";
    FormObj* employeeLiability = PayItemWindowObj(form, payobj::kLiabilityEe);
    EXPECT_TRUE(employeeLiability && !employeeLiability->isHidden()) << "both parts";
    chooseKind(kPayKindDeduction, QStringLiteral("Deduction"));
    // Here the object is expected to be gone from the window altogether, which is stricter than
    // being hidden.
    EXPECT_EQ(PayItemWindowObj(form, payobj::kLiabilityEe), nullptr) << "one part";
    type(form, payobj::kAmount, QStringLiteral("2%"));
    // This reads the object being edited, and nothing has been saved yet. The sign is therefore
    // turned when the field is left, not when OK is pressed.
    EXPECT_TRUE(edit->defaultAmount.IsNegative()) << "a deduction's rate is kept negative";
    click(form, kCancelButtonID);
    programtest::turn();
    alerts.shown.clear();
}

// A new item's agency typed for one kind is not carried to the kind chosen after it; a new Illinois
// unemployment item shows its employee limit and rate as the user reads and types them, in its window and
// in the list, while the employee's part keeps them negative in the file.
TEST_F(PayItemWindowsTest, ANewUnemploymentItemShowsItsFiguresAsTypedWithoutTheKindBeforesAgency) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    FormWinType* form = newItem(*w, kDeductionRadio);
    ASSERT_TRUE(form);
    PayItemEdit* edit = nullptr;
    if (EdListView* v = gpPayItemList()->View(0))
        edit = dynamic_cast<PayItemEdit*>(v->editItem);
    ASSERT_TRUE(edit);
    // The answer has to be ready before the typing starts, because type ends with Tab, and leaving
    // the field is what brings up the question about a name the program does not know.
    alerts.answer(1); // Quick Add
    type(form, kAgency, QStringLiteral("US Treasury"));
    alerts.shown.clear();
    // Without an agency set at this point, the zero expected after the change of kind would prove
    // nothing.
    ASSERT_GT(edit->taxAuthority, 0) << "the deduction's agency";

    choosePop(form, payobj::kKind, QStringLiteral("State Unemployment Tax"));
    ASSERT_EQ(edit->payItemType, kPayKindSUI);
    // The state is chosen after the kind, as the field belongs to the new kind. The choice also
    // fills in the employee limit: nothing has been typed there when it is compared with 11,000.00
    // below, so that figure has to follow the tax table.
    choosePop(form, payobj::kState, QStringLiteral("IL"));
    ASSERT_GT(edit->state, 0);
    failShown();
    EXPECT_EQ(edit->taxAuthority, 0);
    ASSERT_TRUE(field(form, kAgency));
    EXPECT_EQ(field(form, kAgency)->text(), QString()) << "no agency of the deduction";
    ASSERT_TRUE(field(form, payobj::kLimitEe));
    EXPECT_EQ(field(form, payobj::kLimitEe)->text(), QStringLiteral("11,000.00")) << "the table's limit";
    type(form, payobj::kAmount, QStringLiteral("3"));
    type(form, payobj::kAmountEe, QStringLiteral("0.5"));
    EXPECT_EQ(field(form, payobj::kAmountEe)->text(), QStringLiteral("0.5%"));
    // One window saves two items, the company's part and the employee's part, each under its own
    // name. Both names are copied now, because edit belongs to the open window and must not be
    // read once OK has closed it.
    const QString name = edit->name, employeePart = edit->name_Ee;
    ASSERT_FALSE(employeePart.isEmpty());
    // The FUTA credit question, when it comes, is answered: take the credit.
    withModalForm([&] { click(form, kOKButtonID); }, [](FormWinType* question) { click(question, 30401); });
    programtest::turn();
    alerts.shown.clear(); // the state entered among the company's payroll states
    EXPECT_FALSE(editor()) << "saved";
    const int16_t ee = FindPayItemName(employeePart);
    ASSERT_GT(ee, 0);
    EXPECT_TRUE(gpPayItemList()->Entry(ee)->defaultAmount.IsNegative()) << "the file's convention";
    // The state is taken from the saved employee part and the query counts any row of that state
    // that has an agency. A count of zero therefore covers both parts with one query.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZPAYITEMS WHERE ZTAXAUTHORITY > 0 AND ZSTATE = %1;")
                         .arg(gpPayItemList()->Entry(ee)->state)),
              QStringLiteral("0"))
        << "neither part is paid to the deduction's agency";
    // The list turns the sign back: the employee part is negative in the list's entry and in the
    // file, yet its cell reads 0.5%. The company's rate, typed as a bare 3, reads 3.0%.
    EXPECT_EQ(listCell(*w, employeePart, QStringLiteral("Amount")), QStringLiteral("0.5%"));
    EXPECT_EQ(listCell(*w, employeePart, QStringLiteral("Limit")), QStringLiteral("11,000.00"));
    EXPECT_EQ(listCell(*w, name, QStringLiteral("Amount")), QStringLiteral("3.0%"));
}

// Accounts merged while a payroll item window is open: it shows the kept account, and that is no edit.
TEST_F(PayItemWindowsTest, AnOpenEditorShowsTheAccountItsOwnWasMergedInto) {
    centers::PayItemListWindowController* w = openList();
    ASSERT_TRUE(w);
    const int16_t old = addAccount("Dues Payable", 7);
    const int16_t kept = addAccount("Union Payable", 7);
    PayItemType dues;
    dues.name = QStringLiteral("Dues");
    dues.payItemType = kPayKindDeduction;
    dues.liabilityAccount = old;
    // The item is stored with the account that is about to disappear, so both the open window and
    // the stored item have something to follow.
    const int16_t item = write(gpPayItemList(), 0, dues);
    ASSERT_GT(item, 0);
    programtest::turn();
    QModelIndex row;
    for (int r = 0; r < rows(*w) && !row.isValid(); ++r)
        if (w->outline()->model()->index(r, 0).data().toString() == dues.name)
            row = w->outline()->model()->index(r, 0);
    ASSERT_TRUE(row.isValid());
    w->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->widget()));
    w->outline()->scrollTo(row);
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(row).center());
    QTest::mouseDClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(row).center());
    programtest::turn();
    FormWinType* form = editor();
    ASSERT_TRUE(form);
    ASSERT_TRUE(field(form, payobj::kLiability));
    EXPECT_EQ(field(form, payobj::kLiability)->text(), QStringLiteral("Dues Payable"));

    alerts.answer(2); // the accounts merge warning: Merge
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // The first account is merged into the second: old goes and kept stays. The merge runs on its
    // own connection while the editor is open, so the window can learn of it only by being told.
    ASSERT_TRUE(EdListDoMerge(c.get(), gpAccntList(), 0, old, kept, 0, nullptr));
    programtest::turn();
    // Clearing matters here. After Cancel the test expects no alert at all, and the merge warning
    // would otherwise still be on the list.
    alerts.shown.clear();
    EXPECT_EQ(field(form, payobj::kLiability)->text(), QStringLiteral("Union Payable"));
    // Closed without a question: nothing of the user's changed.
    click(form, kCancelButtonID);
    programtest::turn();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_FALSE(editor());
    // The window was cancelled, so it cannot have written this. The new account in the item comes
    // from the merge itself.
    EXPECT_EQ(gpPayItemList()->Entry(item)->liabilityAccount, kept);
    alerts.shown.clear();
}

// An employee's second local tax field whose locality has no item yet: asked, the editor opens set up for
// the locality and the item it saves is the answer; declined, nothing is made; found, nothing is asked.
TEST_F(PayItemWindowsTest, ATaxFieldsLocalityWithoutAnItemSetsOneUp) {
    constexpr int16_t kILRateCityTax = 74;
    constexpr int16_t kSecondLocalField = 29210;
    ASSERT_TRUE(openList());
    const QString title = QStringLiteral("IL Rate City");
    // The same call is made with the asking flag off, then with the question declined, then
    // accepted, and last with the item already there. It returns the item's number, or 0 when
    // there is none.
    EXPECT_EQ(TFPMaybeAddNewItem(kSecondLocalField, false, kPayKindLocal, kILRateCityTax, title), 0);
    EXPECT_TRUE(alerts.shown.isEmpty()) << "without the ask flag nothing is asked";
    alerts.answer(2);
    EXPECT_EQ(TFPMaybeAddNewItem(kSecondLocalField, true, kPayKindLocal, kILRateCityTax, title), 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().informativeText.startsWith(title)) << "the field's text describes it";
    alerts.shown.clear();

    alerts.answer(1);
    QString name;
    int16_t made = 0;
    // The call does not return until the editor has closed, so it is made inside the modal helper
    // and its result comes out through the captured variable. The name is read before OK for the
    // same reason: afterwards the window is gone.
    const bool opened = withModalForm(
        [&] { made = TFPMaybeAddNewItem(kSecondLocalField, true, kPayKindLocal, kILRateCityTax, title); },
        [&](FormWinType* editor) {
            if (QLineEdit* n = field(editor, payobj::kName))
                name = n->text();
            click(editor, kOKButtonID);
        });
    ASSERT_TRUE(opened) << "the editor";
    // The question is expected and begins with the title "IL Rate City", so alerts starting with
    // "IL" are dropped. Anything else stays on the list for the check that follows.
    alerts.shown.removeIf(
        [](const AlertRequest& a) { return a.informativeText.startsWith(QStringLiteral("IL")); });
    failShown();
    EXPECT_EQ(name, QStringLiteral("IL Rate City Tax (sample)")) << "named from the tax table";
    ASSERT_GT(made, 0);
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZPAYITEMTYPE || ':' || ZLOCALITY || ':' || ZW2TRACKING FROM ZPAYITEMS "
                              "WHERE ZRECNUM = %1;")
                   .arg(made)),
        QStringLiteral("10:74:17"));
    // The asking flag is set, but the item now exists, so its number comes back without a
    // question. The field number is 0 this time, which shows that the item is found by kind and
    // locality.
    EXPECT_EQ(TFPMaybeAddNewItem(0, true, kPayKindLocal, kILRateCityTax, title), made);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(PayItemPreparedSetup().mode, 0) << "the prepared set-up served that one item";

    // A state's item is described with the kind's short name.
    alerts.answer(2);
    EXPECT_EQ(TFPMaybeAddNewItem(0, true, kPayKindSUI, 44, QStringLiteral("TX")), 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().informativeText.startsWith(QStringLiteral("TX - Unemployment")))
        << alerts.shown.front().informativeText.toStdString();
    alerts.shown.clear();
}

// The set-up runs as of today: late in December, whatever the day the tests run on.
class YTDWindowsTest : public PayItemWindowsTest {
protected:
    // Google Test runs the constructor before SetUp, so the clock is set before any set-up step of
    // the fixture reads the date. The tests need January and March to lie in the past.
    YTDWindowsTest() { clockStart = programtest::booksYearNow(); }
    // An employee paid a salary, federal withholding taken.
    int16_t salariedEmployee() {
        Name n(kNameEmployee);
        n.name = QStringLiteral("Robin Park");
        const int16_t robin = write(gpNameList(), 3, n);
        EXPECT_GT(robin, 0);
        store::TFCoreDataAccess& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
        TFPEmpType record;
        // The employee's record is read before it is changed, so the fields this helper does not
        // set keep the values that the read gave them.
        TFPReadEmpData(c, record, robin);
        record.salary = BalCreate(kBalPositive, 52000, 0);
        record.taxes = 1;
        EXPECT_TRUE(TFPWriteEmpData(c, &record, robin));
        return robin;
    }
    // Employees > Set Up YTD Amounts..., the set-up window's button to the summary, the summary's first row.
    FormWinType* openAdjustment() {
        QAction* command = walk::menuAction(main(), QStringLiteral("setUpYTDAmounts:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Employees > Set Up YTD Amounts...";
        if (!command)
            return nullptr;
        command->trigger();
        programtest::turn();
        // The set-up window is clicked through only if it is there; its absence is no failure.
        // What counts is the summary that comes next. One test calls this helper twice, the second
        // time with windows already opened before.
        if (FormWinType* hub = SetupYTDWindow()) {
            click(hub, 30292);
            programtest::turn();
        }
        FormWinType* summary = EmpYTDSummaryWindow();
        EXPECT_TRUE(summary);
        if (!summary)
            return nullptr;
        // Ids belong to their form. 51 in the summary opens the chosen employee, while 51 in the
        // adjustment window closes it.
        click(summary, 51);
        programtest::turn();
        return EmpYTDAdjustmentWindow();
    }
    static QString cell(FormWinType* form, int16_t grid, int32_t row, size_t column) {
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, grid));
        PeloraTable* g = table ? table->peloraTable() : nullptr;
        uint32_t blank = 0;
        // Reads the text the grid displays, not the stored value, so amounts come with separators,
        // as in "3,000.00". An empty result can mean a blank cell as well as a missing grid or
        // row.
        TableRowBuffer* shown = g ? TableShownRecord(g, row, &blank) : nullptr;
        return shown ? TableCellShownText(g, row, column, shown).value_or(QString()) : QString();
    }
    // An object the form does not have counts as not shown, the same as a hidden one.
    static bool shows(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        return o && !o->isHidden();
    }
};

TEST_F(YTDWindowsTest, YearToDateAmountsAreRecordedFromTheSummary) {
    const int16_t robin = salariedEmployee();
    ASSERT_GT(robin, 0);
    QAction* command = walk::menuAction(main(), QStringLiteral("setUpYTDAmounts:"));
    ASSERT_TRUE(command) << "Employees > Set Up YTD Amounts...";
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    programtest::turn();
    FormWinType* hub = SetupYTDWindow();
    ASSERT_TRUE(hub) << "the set-up window";
    click(hub, 30292);
    programtest::turn();
    FormWinType* summary = EmpYTDSummaryWindow();
    ASSERT_TRUE(summary);
    picture(qobject_cast<QWidget*>(FormWinGetWindow(summary)), "ytd-summary.png");
    click(summary, 51);
    programtest::turn();
    FormWinType* adjustment = EmpYTDAdjustmentWindow();
    ASSERT_TRUE(adjustment) << "the employee's adjustment window";
    // The expected names are taken from the special items by code, so renaming an item does not
    // break the comparison. Column 0 holds the item's name and column 1 the amount typed below.
    EXPECT_EQ(cell(adjustment, 30203, 0, 0), CPayItem(FindSpecialPayItem(7)).GetName()) << "the salary";
    EXPECT_EQ(cell(adjustment, 30204, 0, 0), CPayItem(FindSpecialPayItem(5)).GetName()) << "the withholding";
    typeCell(adjustment, 30203, 1, QStringLiteral("3000"));
    typeCell(adjustment, 30204, 1, QStringLiteral("300"));
    picture(qobject_cast<QWidget*>(FormWinGetWindow(adjustment)), "ytd-adjustment.png");
    // The first recording asks which accounts adjustments affect: none.
    alerts.answer(1); // make it the default
    // The dialog comes up while the click on 56 is still being handled, so the click goes to the
    // helper together with the code that answers it. The answer for the alert that follows OK was
    // queued beforehand.
    const bool asked = withModalForm(
        [&] { click(adjustment, 56); },
        [&](FormWinType* accounts) {
            FormWinSelectObj(accounts, 30261, kFocusTypeMove);
            if (auto* b = qobject_cast<QAbstractButton*>(FormWinGetObj(accounts, 30261)->viewer()))
                QTest::keyClick(b, Qt::Key_Space);
            QApplication::processEvents();
            click(accounts, kOKButtonID);
        });
    EXPECT_TRUE(asked) << "the accounts-affected dialog";
    programtest::turn();
    failShown();
    EXPECT_TRUE(PrefGetPref()->beginBalAffectNoAccnts()) << "made the default";
    // count with a column name skips nulls, so zero means that no line of the adjustment has an
    // account. It does not mean that there are no lines; the next query finds three.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(ZACCNTMO) FROM ZTARGS WHERE ZISBEGINBAL = 1;")),
              QStringLiteral("0"))
        << "lines that post nowhere";
    // Three figures in one text: three lines that carry a name, a single distinct view, 22, among
    // them, and the opening-balance flag adding up to three, so each of the lines has it set.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT count(*) || ':' || group_concat(DISTINCT ZVIEW) || ':' || sum(ZISBEGINBAL) "
                  "FROM ZTARGS WHERE ZNAMEMO IS NOT NULL;")),
              QStringLiteral("3:22:3"));
    // The amount was typed as 300 and is looked for as text that begins with -300, whatever
    // decimals follow. QString::arg replaces only the numbered placeholder, and LIKE treats the
    // doubled percent sign as it would a single one.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS WHERE ZPAYITEM = %1 AND ZAMOUNT LIKE '-300%%';")
                   .arg(FindSpecialPayItem(5))),
        QStringLiteral("1"))
        << "the withholding typed positive is stored negative";
    FormWinType* next = EmpYTDAdjustmentWindow();
    ASSERT_TRUE(next) << "the window goes on to the next period";
    ASSERT_TRUE(EmpYTDSummaryWindow());
    const QString row = EmpYTDSummaryRowText(0);
    EXPECT_TRUE(row.contains(QStringLiteral("Jan \u2713"))) << row.toStdString();
    alerts.shown.clear();

    // An adjustment recorded elsewhere while the summary is open is counted.
    YTDAdjustment march;
    march.employee = robin;
    // The year comes from the program's own date, so the adjustment falls in the year the summary
    // is showing, whatever the tests' clock says.
    march.date = DateType(31, 3, GetSystemDate().GetYear());
    march.accountsAffected = kYTDNoAccounts;
    march.wages.push_back({FindSpecialPayItem(7), BalCreate(kBalPositive, 100, 0), {}, {}});
    // A separate connection stands for another part of the program. The summary did not start this
    // recording and has to take notice of the change by itself.
    const std::shared_ptr<store::TFCoreDataAccess> other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_GT(RecordYTDAdjustment(*other, march), 0);
    programtest::turn();
    EXPECT_TRUE(EmpYTDSummaryRowText(0).contains(QStringLiteral("Mar \u2713")))
        << EmpYTDSummaryRowText(0).toStdString();
}

TEST_F(YTDWindowsTest, ARecordedAdjustmentComesBackAndItsChangesAreAskedAboutOnClose) {
    ASSERT_GT(salariedEmployee(), 0);
    Prefs* prefs = PrefGetPref();
    // Marks the accounts question as already asked and sets its answer. Otherwise the first
    // recording would stop at a modal dialog that nothing here answers.
    prefs->setHaveShownAffectAccnts(true);
    prefs->setBeginBalAffectNoAccnts(true);
    FormWinType* adjustment = openAdjustment();
    ASSERT_TRUE(adjustment);
    typeCell(adjustment, 30203, 1, QStringLiteral("3000"));
    click(adjustment, 56);
    programtest::turn();
    failShown();
    ASSERT_EQ(adjustment, EmpYTDAdjustmentWindow());
    // 30210 and 30211 take turns: the first is shown for a new adjustment and the second for a
    // recorded one. The tests below read the window's state from this pair.
    EXPECT_TRUE(shows(adjustment, 30210)) << "a new month";
    EXPECT_NE(cell(adjustment, 30203, 0, 1), QStringLiteral("3,000.00"));

    // Back: January as recorded.
    click(adjustment, 55);
    programtest::turn();
    EXPECT_TRUE(shows(adjustment, 30211)) << "the recorded adjustment";
    EXPECT_FALSE(shows(adjustment, 30210));
    EXPECT_EQ(cell(adjustment, 30203, 0, 1), QStringLiteral("3,000.00"));
    click(adjustment, 55);
    programtest::turn();
    EXPECT_TRUE(shows(adjustment, 30211)) << "nothing before January: the window stays";

    // A change, then Close: the question; yes records it into the same transaction.
    typeCell(adjustment, 30203, 1, QStringLiteral("3500"));
    alerts.answer(1);
    click(adjustment, 51);
    programtest::turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    // The text is compared with the program's own string resource, so a change of wording needs no
    // change here.
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(10220, 15));
    alerts.shown.clear();
    EXPECT_FALSE(EmpYTDAdjustmentWindow()) << "closed";
    // One distinct master means that the change went into the January transaction. Had it been
    // saved as a new one, the count would be 2.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZISBEGINBAL = 1;")),
              QStringLiteral("1"));
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS WHERE ZPAYITEM = %1 AND ZAMOUNT LIKE '3500%%';")
                   .arg(FindSpecialPayItem(7))),
        QStringLiteral("1"));

    // Opened again it starts on January; the wage-base column asks before it shows and is remembered.
    adjustment = openAdjustment();
    ASSERT_TRUE(adjustment);
    EXPECT_TRUE(shows(adjustment, 30211));
    EXPECT_TRUE(shows(adjustment, 30206));
    EXPECT_FALSE(shows(adjustment, 30207));
    // 30206 and 30207 stand for the two states of the wage-base column, and one of them shows at a
    // time. Declining leaves 30206 in place; accepting swaps it for 30207.
    alerts.answer(2);
    click(adjustment, 30206);
    EXPECT_TRUE(shows(adjustment, 30206)) << "declined";
    alerts.answer(1);
    click(adjustment, 30206);
    // The list was not cleared after the declined question, so both questions are on it. The last
    // entry belongs to the click just made.
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(10210, 5));
    alerts.shown.clear();
    EXPECT_FALSE(shows(adjustment, 30206));
    EXPECT_TRUE(shows(adjustment, 30207));
    picture(qobject_cast<QWidget*>(FormWinGetWindow(adjustment)), "ytd-adjustment-recorded.png");

    // A larger window: the grids widen and share the height, the buttons keep to the right edge.
    FormMgr* fm = FormWinGetMgr(adjustment);
    const QSizeF size = FormMgrGetSize(fm);
    std::map<int16_t, QRectF> before;
    for (int16_t id : {51, 54, 30203, 30204, 30212})
        before[id] = FormMgrGetObjRect(fm, id);
    auto* widget = qobject_cast<QWidget*>(FormWinGetWindow(adjustment));
    ASSERT_TRUE(widget);
    // The widget is asked for 100 more in width and 80 in height, but the expectations use the
    // growth measured on the form itself, since the form need not grow by exactly what was asked.
    widget->resize(widget->width() + 100, widget->height() + 80);
    programtest::turn();
    const double dx = FormMgrGetSize(fm).width() - size.width();
    const double dy = FormMgrGetSize(fm).height() - size.height();
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 1);
    // The upper grid gets half of the extra height, rounded down, and the lower one the rest. With
    // 81 extra, the upper grid grows by 40, the row between them moves down by 40, and the lower
    // grid moves by 40 and grows by 41.
    const double upper = std::trunc(dy / 2);
    for (int16_t id : {51, 54})
        EXPECT_EQ(FormMgrGetObjRect(fm, id), before[id].translated(dx, 0)) << id;
    EXPECT_EQ(FormMgrGetObjRect(fm, 30203), before[30203].adjusted(0, 0, dx, upper));
    EXPECT_EQ(FormMgrGetObjRect(fm, 30212), before[30212].translated(0, upper));
    EXPECT_EQ(FormMgrGetObjRect(fm, 30204), before[30204].adjusted(0, upper, dx, dy));
    click(adjustment, 51);
    programtest::turn();
    failShown();
    EXPECT_FALSE(EmpYTDAdjustmentWindow()) << "nothing changed: no question";
    // Read after the window has closed, so the choice of column is kept in the preferences and not
    // just in the window.
    EXPECT_TRUE(prefs->showWageBase());
}

TEST_F(YTDWindowsTest, TheWindowFollowsItsItemsAndItsEmployee) {
    const int16_t robin = salariedEmployee();
    ASSERT_GT(robin, 0);
    const int16_t liability = addAccount("Dues Payable", 7);
    PayItemType dues;
    dues.name = QStringLiteral("Dues");
    dues.payItemType = kPayKindDeduction;
    dues.liabilityAccount = liability;
    const int16_t duesItem = write(gpPayItemList(), 0, dues);
    // The same structure is written twice with only the name changed, which gives two items of the
    // same kind and account. The merge below can then be seen by the name alone.
    dues.name = QStringLiteral("Union Dues");
    const int16_t unionItem = write(gpPayItemList(), 0, dues);
    ASSERT_GT(duesItem, 0);
    ASSERT_GT(unionItem, 0);
    store::TFCoreDataAccess& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
    TFPEmpType record;
    TFPReadEmpData(c, record, robin);
    // The count and the entry belong together: entry 0 holds the item and the count says that one
    // entry is in use.
    record.numCustomPayItems = 1;
    record.customPayItems[0].payItem = duesItem;
    ASSERT_TRUE(TFPWriteEmpData(c, &record, robin));
    FormWinType* adjustment = openAdjustment();
    ASSERT_TRUE(adjustment);
    EXPECT_EQ(cell(adjustment, 30204, 0, 0), QStringLiteral("Dues")) << "the employee's own deduction";

    // Merged into another item, the row takes the other item.
    std::unique_ptr<EdListConnection> edit = EdListCurrentStore()->newEditConnection();
    // The employee's record still named the first item when the window opened. Merging it into the
    // second has to change the row of the open window without the window being opened again.
    ASSERT_TRUE(EdListDoMerge(edit.get(), gpPayItemList(), 0, duesItem, unionItem, 0, nullptr));
    programtest::turn();
    EXPECT_EQ(cell(adjustment, 30204, 0, 0), QStringLiteral("Union Dues"));

    // The employee renamed: the window's title follows.
    Name n = *dynamic_cast<const Name*>(gpNameList()->GetElement(robin));
    // n is a copy of the list's element, so the name in the list stays as it was until the write
    // below goes through.
    n.name = QStringLiteral("Robin Parker");
    edit->beginTransaction();
    ASSERT_GT(EdListWriteElement(edit.get(), gpNameList(), 3, robin, n), 0);
    ASSERT_TRUE(edit->endTransaction(true));
    programtest::turn();
    FormObj* title = FormWinGetObj(adjustment, 30201);
    ASSERT_TRUE(title);
    EXPECT_EQ(FormWinGetObjTitle(adjustment, 30201), QStringLiteral("Robin Parker"));
    failShown();
}

// The adjustment window open for one employee, the summary's next row opened: its changes are asked about
// first, then the same window shows the other employee.
TEST_F(YTDWindowsTest, AnotherEmployeesRowReusesTheOpenWindow) {
    ASSERT_GT(salariedEmployee(), 0);
    Name n(kNameEmployee);
    n.name = QStringLiteral("Sam Lee");
    // The second employee gives the summary a second row, which is the one chosen later.
    ASSERT_GT(write(gpNameList(), 3, n), 0);
    PrefGetPref()->setHaveShownAffectAccnts(true);
    FormWinType* adjustment = openAdjustment();
    ASSERT_TRUE(adjustment);
    EXPECT_EQ(FormWinGetObjTitle(adjustment, 30201), QStringLiteral("Robin Park"));
    typeCell(adjustment, 30203, 1, QStringLiteral("3000"));
    // The row left, as a click elsewhere in the window does: the change is stored.
    ASSERT_TRUE(FormWinValidateCurObj(adjustment, true, true));

    FormWinType* summary = EmpYTDSummaryWindow();
    ASSERT_TRUE(summary);
    // Sam's row chosen in the list.
    auto* list = dynamic_cast<FOList*>(FormWinGetObj(summary, 30601));
    ASSERT_TRUE(list && list->listObj());
    FormWinSelectObj(summary, 30601, kFocusTypeMove);
    // Rows count from zero, so 1 is the second employee.
    ListSelectItem(*list->listObj(), 1);
    programtest::turn();
    // 2 declines to record the change; the closing test above uses 1 to accept the same question.
    // The changed amount therefore has to be gone afterwards, both from the window and from the
    // file.
    alerts.answer(2);
    click(summary, 51);
    programtest::turn();
    ASSERT_FALSE(alerts.shown.isEmpty())
        << "Robin's change is asked about " << FormWinGetObjTitle(adjustment, 30201).toStdString() << " row "
        << EmpYTDSummaryRowText(1).toStdString();
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(10220, 15));
    alerts.shown.clear();
    // Comparing pointers shows that the open window was filled again and not replaced by a second
    // one.
    EXPECT_EQ(EmpYTDAdjustmentWindow(), adjustment) << "the same window";
    EXPECT_EQ(FormWinGetObjTitle(adjustment, 30201), QStringLiteral("Sam Lee"));
    EXPECT_NE(cell(adjustment, 30203, 0, 1), QStringLiteral("3,000.00")) << "Robin's change was dropped";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS WHERE ZISBEGINBAL = 1;")),
              QStringLiteral("0"));
    failShown();
}

// The window's menu items are first those of a view-22 transaction form: a recorded adjustment is deleted
// with Edit > Delete, and the window starts again on a new one.
TEST_F(YTDWindowsTest, ARecordedAdjustmentIsDeletedFromItsWindow) {
    ASSERT_GT(salariedEmployee(), 0);
    Prefs* prefs = PrefGetPref();
    prefs->setHaveShownAffectAccnts(true);
    prefs->setBeginBalAffectNoAccnts(true);
    FormWinType* adjustment = openAdjustment();
    ASSERT_TRUE(adjustment);
    // The command is looked up by its object name in the main window's Edit menu, so the test goes
    // through the program's general Delete and not through a button of this window.
    QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    QAction* remove = edit ? edit->findChild<QAction*>(QStringLiteral("command117")) : nullptr;
    ASSERT_TRUE(remove) << "Edit > Delete";
    typeCell(adjustment, 30203, 1, QStringLiteral("3000"));
    click(adjustment, 56);
    programtest::turn();
    failShown();
    ASSERT_EQ(sqlite(QStringLiteral("SELECT count(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZISBEGINBAL = 1;")),
              QStringLiteral("1"));
    // After recording, the window has moved on to a new adjustment. Going back one step brings up
    // the recorded one, which is the one to be deleted.
    click(adjustment, 55);
    programtest::turn();
    ASSERT_TRUE(shows(adjustment, 30211)) << "the recorded January";
    // The signal is sent by hand because the menu is not opened on screen. The command's state is
    // read only after it.
    Q_EMIT edit->aboutToShow();
    ASSERT_TRUE(remove->isEnabled()) << "a recorded adjustment can be deleted";
    alerts.answer(1);
    remove->trigger();
    programtest::turn();
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS WHERE ZISBEGINBAL = 1;")),
              QStringLiteral("0"));
    // Deleting keeps the window open. It has to be the same window, now showing neither the marker
    // of a recorded adjustment nor the deleted amount.
    ASSERT_EQ(adjustment, EmpYTDAdjustmentWindow());
    EXPECT_FALSE(shows(adjustment, 30211)) << "a new adjustment";
    EXPECT_NE(cell(adjustment, 30203, 0, 1), QStringLiteral("3,000.00"));
    failShown();
}

} // namespace
