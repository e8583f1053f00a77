// An employee's two pay-item grids hosted in a real (offscreen) form window built from a test form
// resource, over a company file: an hourly item and its rate, a custom item with its amount and limit typed
// with keys, OK writing the payroll data that a fresh connection reads back; the ninth hourly row is
// refused with its warning and a deduction's amount turns negative. Under the virtual display (tests
// labelled screenshot) the window is photographed.

#include "../../transactions/RecordingFixture.h"
#include "support/FormEngineUI.h"

#include "../../core/ResourceForkFixture.h"
#include "../../core/TextFormsTestSupport.h"

#include "controls/FOTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemGrids.h"
#include "payroll/items/PayItemList.h"
#include "records/ListRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

namespace ff = forkfixture;

constexpr int16_t kTestForm = 32510;
// Must match the object number of the custom grid in the test form resource, since the grid is
// found by it.
constexpr int16_t kCustomGridObj = 30969;
constexpr int16_t kEmployee = 7;
// These three are the record numbers given to the pay items in SetUp, and they are what a grid row
// stores. They are not item types: the hourly item has number 5 but type 0.
constexpr int16_t kHourlyWage = 5;
constexpr int16_t kBonus = 3;
constexpr int16_t kUnionDues = 4;

// Reads bytes written as hex words with any white space between them; simplified() turns line
// breaks and runs of spaces into single spaces. A file that can't be opened gives no bytes, and a
// word that isn't hex gives 0.
std::vector<uint8_t> hexFile(const QString& path) {
    QFile file(path);
    std::vector<uint8_t> bytes;
    if (!file.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray& word : file.readAll().simplified().split(' '))
        if (!word.isEmpty())
            bytes.push_back(uint8_t(word.toUInt(nullptr, 16)));
    return bytes;
}

// The sign is passed on its own, so -12.00 is money(12, 0, false). The units must not be negative,
// because the cast to unsigned would turn them into a huge amount.
BalType money(int units, int cents = 0, bool positive = true) {
    return DollarType(uint32_t(units), uint8_t(cents), positive);
}

// Hosts the form over one employee's payroll data. The grids edit the buffer in the fixture, OK
// writes that buffer to the store, and the tests read the result back through another connection.
class PayItemsWindowTest : public txntest::RecordingTest {
protected:
    // Stores three pay items and then rebuilds the lists, so that the names typed into the grids
    // can be found. The form engine, the alerts and the current user are in place before any form
    // opens.
    void SetUp() override {
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        store::Context& c = *doc->managedObjectContext();
        struct Item {
            int16_t recNum;
            const char* name;
            int16_t type;
            BalType amount, limit;
        };
        // The bonus has a default amount and limit so that a test can see them filled in. The
        // other two have zero defaults.
        for (const Item& i : {Item{kHourlyWage, "Hourly Wage", 0, DollarType(), DollarType()},
                              Item{kBonus, "Bonus", 3, money(50), money(1000)},
                              Item{kUnionDues, "Union Dues", 4, DollarType(), DollarType()}}) {
            PayItemType p;
            p.name = QString::fromLatin1(i.name);
            p.payItemType = i.type;
            p.defaultAmount = i.amount;
            p.payLimit = i.limit;
            store::ObjectPtr o = c.insert(cPayItemsTableID);
            Object2Entity(p, *o);
            // Set after the other fields have been copied, so that the item gets the number its
            // constant promises.
            o->setValue(u"recNum", i.recNum);
        }
        ASSERT_TRUE(c.save());
        // Once saved, the objects are dropped from the context before the lists are made again.
        c.reset();
        // The lists made earlier don't know the pay item kind. They are freed, the kind is
        // registered and the lists are made anew; registering it after that would leave the pay
        // item list out.
        FreeEdlistsForDocument(EdListDocumentTable());
        PayItemListRegisterKind();
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(EdListTypeToList(kPayItemsListID), nullptr);
    }
    // Takes things down in the reverse order of their use: a form still open goes first, then the
    // resource file it was built from, then the lists. After OK the form pointer is already null
    // and there is nothing to abort.
    void TearDown() override {
        if (form)
            FormWinAbort(form);
        QApplication::processEvents();
        if (testForm > 0)
            CarbonResourceMgr::CloseResFile(testForm);
        FreeEdlistsForDocument(EdListDocumentTable());
        // Takes the pay item kind out again, so that it doesn't stay registered for tests that run
        // later in the same program.
        EdListRegisterMaker(kPayItemsListID, nullptr);
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        // The presenter is a member of this fixture, so the pointer to it must not outlive the
        // test.
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }

    // Opens the test form over the employee's payroll data as it is stored.
    FormWinType* open() {
        const QString dir = testsupport::TestFolder();
        // Builds a resource file in memory from two hex dumps, the form and its FRCT resource,
        // both under the form's number. The file stays open until TearDown.
        testForm = CarbonResourceMgr::OpenResFileFromBytes(ff::fork(
            {{CarbonResourceMgr::fourCC("FORM"), kTestForm, "", hexFile(dir + "/pay-items-form.FORM.hex")},
             {CarbonResourceMgr::fourCC("FRCT"), kTestForm, "", hexFile(dir + "/pay-items-form.FRCT.hex")}}));
        if (testForm <= 0) {
            ADD_FAILURE() << "the test form resource did not open";
            return nullptr;
        }
        // This connection is kept in the fixture because the form's procedure writes through it
        // later, when OK is clicked.
        writer = freshConnection();
        // The data has to be in the buffer before the form is created, as the grids take their
        // rows from it.
        TFPReadEmpData(*writer, edit.payroll, kEmployee);
        FormBuildArgs args;
        // Adds one group of arguments for each grid, the hourly one first. A group gives the size
        // of a row, the grid's own procedure and an empty one; the row prototype tells the table
        // which type its rows have.
        for (bool hourly : {true, false}) {
            FOTableBody body;
            body.proc =
                hourly ? FOTableClientProc(TFHourlyItemTableProc) : FOTableClientProc(TFPayItemTableProc);
            body.rowPrototype = std::make_shared<TableRow<TFEmpPayItem>>();
            args.tag(9).word(int32_t(sizeof(TFEmpPayItem))).procedure(body).procedure(FOTableClientProc());
        }
        // The form works on the fixture's buffer by reference, so the tests can look at
        // edit.payroll while the window is open.
        form = FormWinCreate(nullptr, kTestForm, proc(), FormDataRef::of(&edit), 0, nullptr, 0, 0, nullptr,
                             false, nullptr, std::move(args));
        if (!form)
            return nullptr;
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    // The form's procedure: OK writes the payroll data in one store transaction.
    FormWinProc proc() {
        // The lambda holds the fixture's pointer, so the fixture must outlive the form.
        return [this](FormWinType*, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                      FormWord) -> FormWord {
            switch (message) {
            // Answers 1 to both questions, whether or not anything was typed, so the form counts
            // as changed.
            case kFMIsDirty:
            case kFMAskSave:
                return 1;
            case kFMSave: {
                // The result of the write decides how the transaction ends: a failed write is not
                // committed. An error at the end is answered with 3, success with 0.
                store::TFCoreDataAccessHelper::beginTransactionWithConnection(*writer);
                const bool written = TFPWriteEmpData(*writer, &edit.payroll, kEmployee);
                const bool failed =
                    store::TFCoreDataAccessHelper::endTransactionWithConnection(*writer, written).isSet();
                return failed ? 3 : 0;
            }
            case kFMClose:
                // Forgets the form as it closes. This keeps TearDown from aborting it a second
                // time and lets a test see that OK closed the window.
                form = nullptr;
                return 0;
            default:
                return 0;
            }
        };
    }
    // Gives null when the number belongs to no object or to one that isn't a table, so callers
    // check it before use.
    PeloraTable* grid(int16_t id) const {
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, id));
        return table ? table->peloraTable() : nullptr;
    }
    // The cell's editor may be a line edit itself or a widget with one inside, and both are tried.
    // Null means the column has no editor at the moment.
    QLineEdit* cellLine(int16_t gridID, int16_t column) const {
        FormObj* editor = TableGetObj(grid(gridID), column);
        QWidget* w = editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line;
        return w ? w->findChild<QLineEdit*>() : nullptr;
    }
    // Types the text into a cell of the open row and leaves it with the key.
    void typeCell(int16_t gridID, int16_t column, const QString& text, Qt::Key key = Qt::Key_Tab) {
        QLineEdit* line = cellLine(gridID, column);
        ASSERT_NE(line, nullptr) << column;
        line->setFocus();
        // Selecting everything makes the typed text replace the old. With an empty text no key is
        // sent before the leaving key, so the cell keeps what it had.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, key);
        // Leaving a cell can store the row or move to another one, so the events are run before
        // the test looks at the result.
        QApplication::processEvents();
    }
    void clickOK() {
        FormObj* ok = FormWinGetObj(form, kOKButtonID);
        auto* button = ok ? qobject_cast<QPushButton*>(ok->viewer()) : nullptr;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void enterGrid(int16_t id) {
        FormWinSelectObj(form, id, kFocusTypeMove);
        QApplication::processEvents();
    }
    // Reads through a connection opened for the purpose, so it shows what reached the store and
    // not what is still in the form's buffer.
    TFPEmpType stored() {
        TFPEmpType record;
        EXPECT_EQ(TFPReadEmpData(*freshConnection(), record, kEmployee), kEmpDataFound);
        return record;
    }
    // Looks at the latest alert and accepts the text in either of its two parts. The expected
    // words come from string list 2500, so the test doesn't repeat them.
    void expectWarned(int16_t index) {
        ASSERT_FALSE(alerts.shown.isEmpty());
        const QString text = GetIndNSString(2500, index);
        EXPECT_TRUE(alerts.shown.back().message.contains(text) ||
                    alerts.shown.back().informativeText.contains(text))
            << alerts.shown.back().message.toStdString();
    }

    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    NEdit edit;
    std::shared_ptr<store::TFCoreDataAccessHelper> writer;
    FormWinType* form = nullptr;
    // Turns null by itself when the window is destroyed, unlike a plain pointer.
    QPointer<QWidget> window;
    int16_t testForm = 0;
};

// Fills one hourly and two custom rows with keys, then compares the buffer, the open row and
// finally the stored record.
TEST_F(PayItemsWindowTest, ItemsTypedIntoBothGridsAreStoredWithTheEmployeeAndADeductionTurnsNegative) {
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(grid(kHourlyGridObj), nullptr);
    ASSERT_NE(grid(kCustomGridObj), nullptr);
    // The hourly grid has the item and its rate; the custom one has the item, the amount and the
    // limit. The column numbers given to typeCell count from 0 in this order.
    EXPECT_EQ(grid(kHourlyGridObj)->columns(), 2);
    EXPECT_EQ(grid(kCustomGridObj)->columns(), 3);

    enterGrid(kHourlyGridObj);
    typeCell(kHourlyGridObj, 0, QStringLiteral("Hourly Wage"));
    // Tab past the rate stores the row and opens a blank one after it.
    typeCell(kHourlyGridObj, 1, QStringLiteral("25.50"));
    // At least one, because Tab past the rate may already have added the blank row.
    ASSERT_GE(edit.payroll.numHourlyPayItems, 1);
    EXPECT_EQ(edit.payroll.hourlyPayItems[0].payItem, kHourlyWage);
    EXPECT_EQ(BalCompare(edit.payroll.hourlyPayItems[0].amount, money(25, 50)), 0);

    enterGrid(kCustomGridObj);
    // A bonus: the item's default amount and limit come in, the typed ones replace them.
    typeCell(kCustomGridObj, 0, QStringLiteral("Bonus"));
    // The bonus item's default of 50 shows up as soon as its name is left, before an amount is
    // typed.
    EXPECT_EQ(cellLine(kCustomGridObj, 1)->text(), QStringLiteral("50.00"));
    typeCell(kCustomGridObj, 1, QStringLiteral("75"));
    // Tab past the limit, the last column, stores the bonus and opens the next row, so column 0
    // below belongs to a new row.
    typeCell(kCustomGridObj, 2, QStringLiteral("2000"));
    // Union dues are a deduction: the amount typed as 12 is kept as -12.
    typeCell(kCustomGridObj, 0, QStringLiteral("Union Dues"));
    typeCell(kCustomGridObj, 1, QStringLiteral("12"));
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    // The open row's buffer holds the negated amount until the row is left.
    const TFEmpPayItem* open = grid(kCustomGridObj)->hElementData->ref().as<TFEmpPayItem>();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->amount.IsNegative());

    // The dues row is still open at this point, so OK has to store it before the payroll data is
    // written.
    clickOK();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    EXPECT_EQ(form, nullptr) << "OK closes the window";
    const TFPEmpType record = stored();
    ASSERT_GE(record.numHourlyPayItems, 1);
    // The blank row the last Tab opened is kept as a row without an item.
    for (int16_t k = 1; k < record.numHourlyPayItems; ++k)
        EXPECT_EQ(record.hourlyPayItems[k].payItem, 0) << k;
    EXPECT_EQ(record.hourlyPayItems[0].payItem, kHourlyWage);
    EXPECT_EQ(BalCompare(record.hourlyPayItems[0].amount, money(25, 50)), 0);
    // Exactly two here, unlike the hourly grid: Tab from the dues amount went to the limit and not
    // past it, so no blank row was opened.
    ASSERT_EQ(record.numCustomPayItems, 2);
    EXPECT_EQ(record.customPayItems[0].payItem, kBonus);
    EXPECT_EQ(BalCompare(record.customPayItems[0].amount, money(75)), 0);
    EXPECT_EQ(BalCompare(record.customPayItems[0].limit, money(2000)), 0);
    EXPECT_EQ(record.customPayItems[1].payItem, kUnionDues);
    EXPECT_EQ(BalCompare(record.customPayItems[1].amount, money(12, 0, false)), 0);
}

// Starts from an employee whose hourly rows are full at eight, so the attempt to go past the last
// one must be refused.
TEST_F(PayItemsWindowTest, TheNinthHourlyRowIsRefusedWithItsWarning) {
    {
        TFPEmpType full;
        TFPReadEmpData(*freshConnection(), full, kEmployee);
        // Stores eight rows with rates from 20.00 to 27.00. It happens before the window opens,
        // because open() reads the stored data into the form.
        full.numHourlyPayItems = 8;
        for (int16_t k = 0; k < 8; ++k)
            full.hourlyPayItems[k] = TFEmpPayItem{kHourlyWage, money(20 + k), DollarType()};
        auto c = freshConnection();
        ASSERT_TRUE(TFPWriteEmpData(*c, &full, kEmployee));
    }
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(edit.payroll.numHourlyPayItems, 8);
    PeloraTable* t = grid(kHourlyGridObj);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 8);
    enterGrid(kHourlyGridObj);
    // Down the rows with Return to the last one, then past it: no ninth row, a warning.
    for (int k = 0; k < 8 && alerts.shown.isEmpty(); ++k) {
        // No key is given, so Tab does the moving: two for each row, and the empty texts leave the
        // values alone. The eighth row's second Tab asks for a ninth row, and the loop stops at
        // the first alert.
        typeCell(kHourlyGridObj, 0, QString());
        typeCell(kHourlyGridObj, 1, QString());
    }
    expectWarned(526);
    // The refusal must leave the count alone both in the buffer and, after OK, in the store.
    EXPECT_EQ(edit.payroll.numHourlyPayItems, 8);
    clickOK();
    EXPECT_EQ(stored().numHourlyPayItems, 8);
}

// Fills the grids as in the first test and saves a picture. It needs the folder named in the
// environment and is skipped without it.
TEST_F(PayItemsWindowTest, ThePictureOfTheGrids) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    ASSERT_NE(open(), nullptr);
    enterGrid(kHourlyGridObj);
    typeCell(kHourlyGridObj, 0, QStringLiteral("Hourly Wage"));
    typeCell(kHourlyGridObj, 1, QStringLiteral("25.50"));
    enterGrid(kCustomGridObj);
    typeCell(kCustomGridObj, 0, QStringLiteral("Bonus"));
    typeCell(kCustomGridObj, 1, QStringLiteral("75"));
    typeCell(kCustomGridObj, 2, QStringLiteral("2000"));
    typeCell(kCustomGridObj, 0, QStringLiteral("Union Dues"));
    typeCell(kCustomGridObj, 1, QStringLiteral("12"));
    // Gives the window a moment to finish painting before it is photographed.
    QTest::qWait(200);
    const QString folder = QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/payroll_pay_item_grids.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

} // namespace
