// A transaction form in a real window on a company file: a date, a number, an amount, a customer that
// completes from the names list and a line name added on the fly, typed with QTest; OK records the
// transaction and a fresh connection reads it back. Under the virtual display (tests labelled screenshot)
// the form is photographed with its completion list open.

#include "FormTestSupport.h"
#include "SamplerForm.h"

#include "../transactions/RecordingFixture.h"

#include "app/document/WinGlue.h"
#include "controls/FOEditTypefill.h"
#include "controls/ui/QtFormViewer.h"
#include "core/TextFormsTestSupport.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/AmountText.h"
#include "entries/ui/FormsListComboBox.h"
#include "forms/FormWin.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "support/Screenshot.h"
#include "transactions/actions/NameTrans.h"
#include "users/UsersMgr.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Drives a form window with QTest events and checks what reaches the bound Entry and, after OK,
// the company file. Setup names three records, rebuilds the name lists and installs a builder, so
// that open() ends up in build(), which makes the fields and ties them to the fixture's entry.
// Leaving a field puts its value into that entry; pressing OK goes through the client procedure to
// save(), which writes a master and two lines. Setup must come before open(), and the entry has to
// outlive the form because the binders hold its address.
constexpr int16_t kFormID = 32000;
constexpr int16_t kDateID = 32021, kNumberID = 32022, kAmountID = 32023, kCustomerID = 32024,
                  kLineNameID = 32025;

// The header and the line the form edits.
struct Entry {
    // Day, month, then years since 1900, so this is December 15, 2026; a typed 12/20/2026 is later
    // expected as DateType(20, 12, 126).
    DateType date = DateType(15, 12, 126);
    QString number;
    BalType amount = DollarType();
    int32_t customer = 0;
    int32_t lineName = 0;
};

class TypefillWindowTest : public txntest::RecordingTest {
protected:
    // The base setup runs first because the document and the list store used below come from it.
    // The names are set and saved before the old lists are freed and new ones made, so completion
    // offers these names.
    void SetUp() override {
        RecordingTest::SetUp();
        InitFormEngineOnce();
        InstallWindowGlueUI();
        InstallFormsUI();
        InstallQtFormViewers();
        entries::EntriesInstallFormListFields();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // TearDown repeats these three calls in the same order, so the hooks are left as they are
        // here rather than empty.
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        store::Context& c = main();
        // The tests depend on these record numbers: choosing "Harbor Supply" must store 2 in the
        // entry, and element 1 is the one renamed later.
        RecNumToObject(QStringLiteral("names"), c, 1)->setValue(u"name", QStringLiteral("Riverside Bakery"));
        RecNumToObject(QStringLiteral("names"), c, 2)->setValue(u"name", QStringLiteral("Harbor Supply"));
        RecNumToObject(QStringLiteral("names"), c, 3)->setValue(u"name", QStringLiteral("Acme Paper"));
        ASSERT_TRUE(c.save());
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kNamesListID, makeNameList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        EdListInstallInlineaddHandler();
        // The call hands back the builder it replaces, which is kept for TearDown. The lambda
        // captures this fixture, so it must not stay installed once the fixture is gone.
        previousBuilder = SetFormWinBuilder(
            [this](FormWinType& form, int16_t, int16_t, FormBuildArgs&) { return build(form); });
    }
    void TearDown() override {
        // A form still open here, as after the refused amount, is destroyed while the entry and
        // the alert presenter still exist. After a successful OK the pointer is null and nothing
        // is destroyed twice.
        if (form)
            FormWinDestroy(form);
        // Runs events posted by the closing window before the builder and the hooks it may have
        // relied on are put back.
        QApplication::processEvents();
        SetFormWinBuilder(std::move(previousBuilder));
        SetFormWindowHost(nullptr);
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        RecordingTest::TearDown();
    }
    store::Context& main() { return *doc->managedObjectContext(); }

    // Fields are added in the order the tests tab through them: date, number, customer, amount,
    // line name. Adding or moving one changes the path of the Tab presses below.
    bool build(FormWinType& f) {
        FormMgr* fm = f.formMgr.get();
        TFWindowRef w = CreateFormWindow(fm, f.windowID, true, false, FormMgrIsModal(fm),
                                         QStringLiteral("Sales Receipt"), {}, {});
        auto* controller = TFWindowController::controllerOf(w);
        // Without a controller and its base widget there is nothing to parent the fields to, so
        // building stops before any form object is added.
        if (!controller || !controller->formsBase())
            return false;
        QWidget* base = controller->formsBase();
        controller->widget()->resize(460, 220);
        // Labels are plain child widgets that the form engine does not know. The base widget owns
        // them through Qt parenting, and each is shown explicitly because a child added to a
        // visible parent stays hidden otherwise.
        const auto label = [&](const QString& text, int y) {
            auto* l = new QLabel(text, base);
            l->setGeometry(12, y, 90, 22);
            l->show();
        };
        const auto initFor = [&](int16_t id, uint32_t type, const QRectF& rect,
                                 std::shared_ptr<FODataBinder> binder) {
            FormObjInit init;
            init.id = id;
            init.style = type;
            init.window = FormMgrGetWindow(fm);
            init.rect = rect;
            init.refCon = fm;
            init.proc = MyFormObjProc;
            init.dataBinder = std::move(binder);
            // The binder has just been moved into init, so it is reached there and no longer
            // through the parameter. Pointing it at the entry member is what makes edits land in
            // the struct the tests inspect.
            init.dataBinder->setData(FormDataRef::of(&entry));
            return init;
        };
        const auto addEdit = [&](int16_t id, uint32_t type, int y, int width, int32_t maxChars,
                                 std::shared_ptr<FODataBinder> binder) {
            FOEditParams params;
            params.fieldType = int16_t(type);
            params.maxChars = maxChars;
            params.controlType = IsDateFieldType(int16_t(type)) ? 3 : 4;
            std::shared_ptr<FOEdit> edit;
            // Type 29, used for the customer and the line name, gets the completing field; the
            // other types passed below get a plain FOEdit. Only one branch runs, so the binder is
            // moved once.
            if (type == 29) {
                params.typefill = true;
                edit = FOEditTypefill::make(initFor(id, type, QRectF(110, y, width, 22), std::move(binder)),
                                            params);
            } else {
                edit = FOEdit::make(initFor(id, type, QRectF(110, y, width, 22), std::move(binder)), params);
            }
            AddFormObject(fm, edit);
            edit->show();
            return edit;
        };
        label(QStringLiteral("Date"), 12);
        // The limit of 10 characters just holds a full date such as "12/20/2026".
        date = addEdit(kDateID, 7, 12, 100, 10,
                       FODataBinder::dataBinderWithData(&Entry::date, QStringLiteral("date"), 0));
        label(QStringLiteral("No."), 40);
        number = addEdit(kNumberID, 2, 40, 100, 11,
                         FODataBinder::dataBinderWithData(&Entry::number, QStringLiteral("num"), 11));
        label(QStringLiteral("Customer"), 68);
        customer = addEdit(kCustomerID, 29, 68, 220, 0,
                           FODataBinder::dataBinderWithData(&Entry::customer, QStringLiteral("customer"), 0));
        label(QStringLiteral("Amount"), 96);
        amount = addEdit(kAmountID, 11, 96, 120, 0,
                         FODataBinder::dataBinderWithData(&Entry::amount, QStringLiteral("amount"), 0));
        label(QStringLiteral("Line name"), 124);
        lineName = addEdit(kLineNameID, 29, 124, 220, 0,
                           FODataBinder::dataBinderWithData(&Entry::lineName, QStringLiteral("line"), 0));

        ok = new QPushButton(QStringLiteral("OK"), base);
        ok->setGeometry(370, 180, 76, 26);
        ok->setFocusPolicy(Qt::TabFocus); // as the form's own buttons: a click leaves the field focused
        ok->show();
        // The OK button has two halves: a TestObj that answers as a push button inside the form,
        // and the real QPushButton set as its viewer. The widget's geometry is reused as the
        // object's rectangle so the two agree.
        TestAnswers answers;
        answers.pushButton = true;
        FormObjInit init;
        init.id = kOKButtonID;
        init.window = FormMgrGetWindow(fm);
        init.rect = QRectF(ok->geometry());
        init.refCon = fm;
        init.proc = MyFormObjProc;
        auto okObj = std::make_shared<TestObj>(init, answers);
        AddFormObject(fm, okObj);
        okObj->setViewer(ok);
        okObj->show();
        // The connection holds only a weak pointer, so the widget's signal does not keep the form
        // object alive; a click after the object has gone finds nothing to lock and does nothing.
        QObject::connect(ok, &QPushButton::clicked, [weak = std::weak_ptr<FormObj>(okObj)] {
            if (auto pressed = weak.lock())
                pressed->click(nullptr);
        });
        // OK is both the default and the current button, which gives the later check its meaning:
        // Return in the completion list must choose a row and not press this button.
        fm->defaultBtnID = kOKButtonID;
        fm->state->curBtnID = kOKButtonID;
        return true;
    }

    FormWinType* open() {
        form = FormWinCreate(nullptr, kFormID, clientProc(), FormDataRef::of(&entry), 0, nullptr, 0, 0,
                             nullptr, false, nullptr);
        if (!form)
            return nullptr;
        // The window is held in a QPointer, which turns null when the widget is deleted, so
        // focused() gives null after the form closes and not a dangling pointer.
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        // Key events and focus checks follow at once, so the window has to be on screen before
        // open() returns.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    FormWinProc clientProc() {
        return sampler::SavingClientProc(
            [this] {
                // The record number is kept for the tests, and 0 means that nothing was recorded,
                // so a failed save is reported to the form as false.
                saved = save();
                return saved != 0;
            },
            form);
    }
    // Records the entry as a two-line transaction: the receivable line with the customer and the number,
    // the income line with the line's name.
    uint32_t save() {
        const uint32_t master = GetNextRecNum();
        first = GetNextRecNum();
        second = GetNextRecNum();
        EXPECT_TRUE(store::BeginTransaction(*edit));
        const auto write = [&](uint32_t recNum, int16_t accnt, const BalType& amount, int32_t name,
                               uint32_t next, bool source) {
            Target line;
            line.view = 4;
            line.date = entry.date;
            line.isSource = source;
            line.accnt = accnt;
            line.name = int16_t(name);
            line.amount = amount;
            line.document = entry.number;
            line.master = int32_t(master);
            line.nextTarg = int32_t(next);
            // A write counts as done only when the call returns the very record number asked for.
            return TargWrite(*edit, recNum, line, false) == recNum;
        };
        // The second line carries the opposite amount so the two sum to zero: 1250.75 on the
        // receivable, -1250.75 on the income line.
        const BalType negated = BalNegate(entry.amount);
        // This local hides the button member of the same name. The second line is not attempted
        // when the first fails, and the master below is written only when both succeeded.
        bool ok = write(first, 2, entry.amount, entry.customer, second, true) &&
                  write(second, 3, negated, entry.lineName, 0, false);
        Master m;
        m.date = entry.date;
        m.firstTarg = int32_t(first);
        ok = ok && MasterWrite(*edit, master, m);
        // EndTransaction stands on the left of the && so that it runs even after a failed write;
        // the transaction begun above must be ended either way, with ok telling it the outcome.
        ok = !store::EndTransaction(*edit, ok).isSet() && ok;
        return ok ? master : 0;
    }
    QLineEdit* lineOf(FOEdit& e) const { return qobject_cast<QLineEdit*>(e.viewer()); }
    // QWidget::focusWidget() tells which child has the focus within this window, even when the
    // window system has not made the window active.
    QWidget* focused() const { return window ? window->focusWidget() : nullptr; }
    void screenshot(const QString& name, const std::vector<QWidget*>& popUps) {
        const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
        // With TF_SCREENSHOT_DIR unset or empty the picture goes to the temporary folder; the
        // folder is created when it does not exist.
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(window, popUps, folder + u'/' + name, true));
    }

    Entry entry;
    std::shared_ptr<FOEdit> date, number, customer, amount, lineName;
    QPushButton* ok = nullptr;
    FormWinType* form = nullptr;
    QPointer<QWidget> window;
    uint32_t saved = 0;
    uint32_t first = 0, second = 0; // the lines' record numbers
    FormWinBuildProc previousBuilder;
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it installs, so it is destroyed first and the pointer it was
    // given stays valid for its whole life.
    ScopedAlertPresenter scopedAlerts{&alerts};
    UsAmountFormats formats;
};

TEST_F(TypefillWindowTest, TypedEntriesAreRecordedAndAFreshConnectionReadsThem) {
    ASSERT_NE(open(), nullptr);
    QLineEdit* dateLine = lineOf(*date);
    ASSERT_NE(dateLine, nullptr);
    ASSERT_EQ(focused(), dateLine);
    // The field opens with the entry's date already in it; selecting everything makes the typed
    // date replace it instead of being inserted.
    dateLine->selectAll();
    QTest::keyClicks(dateLine, QStringLiteral("12/20/2026"));
    QTest::keyClick(dateLine, Qt::Key_Tab);
    QLineEdit* numberLine = lineOf(*number);
    ASSERT_EQ(focused(), numberLine);
    QTest::keyClicks(numberLine, QStringLiteral("1045"));
    QTest::keyClick(numberLine, Qt::Key_Tab);

    // The customer completes from the names list: the list opens on the typed start.
    QLineEdit* customerLine = lineOf(*customer);
    ASSERT_TRUE(focused() == customerLine || focused() == customer->viewer());
    QTest::keyClicks(customerLine, QStringLiteral("Harb"));
    // The first match is filled in as the user types, its rest selected: Tab alone would accept it. Under a
    // window system the fill may come a turn of the event loop after the keys.
    static_cast<void>(
        QTest::qWaitFor([&] { return customerLine->text() == QStringLiteral("Harbor Supply"); }, 60000));
    // The wait's result is dropped on purpose: if the fill never came, this check fails and prints
    // the text that was there.
    EXPECT_EQ(customerLine->text(), QStringLiteral("Harbor Supply"));
    // Four typed characters and nine selected ones make up the thirteen of "Harbor Supply". The
    // next Backspace therefore removes the selection and not the typed "b".
    EXPECT_EQ(customerLine->selectedText(), QStringLiteral("or Supply"));
    // Deleting the filled-in rest leaves what was typed.
    QTest::keyClick(customerLine, Qt::Key_Backspace);
    EXPECT_EQ(customerLine->text(), QStringLiteral("Harb"));
    // One widget plays both parts: lineOf() casts the same viewer to the line edit being typed
    // into, and here it is cast to the combo box that owns the list.
    auto* picker = qobject_cast<entries::TFComboBox*>(customer->viewer());
    ASSERT_NE(picker, nullptr);
    // Page Down opens the list, narrowed to what was typed; Down and Return take its row.
    QTest::keyClick(customerLine, Qt::Key_PageDown);
    ASSERT_TRUE(picker->isExpanded());
    EXPECT_EQ(picker->dataSource()->comboList(), QStringList{QStringLiteral("Harbor Supply")});
    screenshot(QStringLiteral("typefill_completion.png"), {picker->popUpView()});
    QTest::keyClick(customerLine, Qt::Key_Down);
    QTest::keyClick(customerLine, Qt::Key_Return);
    EXPECT_FALSE(picker->isExpanded());
    EXPECT_EQ(customerLine->text(), QStringLiteral("Harbor Supply"));
    EXPECT_EQ(saved, 0u) << "Return in the completion list chooses; it presses no button";
    QTest::keyClick(customerLine, Qt::Key_Tab);
    // The entry holds the record number, not the text, and is checked after Tab because leaving
    // the field is what stores it.
    EXPECT_EQ(entry.customer, 2);

    QLineEdit* amountLine = lineOf(*amount);
    ASSERT_EQ(focused(), amountLine);
    QTest::keyClicks(amountLine, QStringLiteral("1250.75"));
    EXPECT_EQ(amountLine->text(), QStringLiteral("1250.75"));
    QTest::keyClick(amountLine, Qt::Key_Tab);
    // Money() counts in cents, so 1250.75 is 125075.
    EXPECT_EQ(entry.amount, txntest::Money(125075)) << amountLine->text().toStdString();

    // A name that is not in the list is offered for adding; the quick add stores it.
    QLineEdit* lineNameLine = lineOf(*lineName);
    ASSERT_TRUE(focused() == lineNameLine || focused() == lineName->viewer());
    // The answer is queued before typing because the question comes up while the Tab key is being
    // handled, when the test can no longer step in.
    alerts.answer(1); // Quick Add
    QTest::keyClicks(lineNameLine, QStringLiteral("Northwind Traders"));
    QTest::keyClick(lineNameLine, Qt::Key_Tab);
    // The exact number is left open; it only has to lie above the records named in setup.
    ASSERT_GE(entry.lineName, 5);
    // The completion follows the list's notices: a renamed customer is offered by its new name.
    const QStringList& names = picker->dataSource()->originalList();
    // Only the list element in memory changes, not the stored record. The names variable is a
    // reference to the picker's own list, so reading it again later shows the reload.
    gpNameList()->GetElement(1)->name = QStringLiteral("Riverside Bakehouse");
    gpNameList()->fullPathStale = true;
    NotifyAll(true, NOTIFY_EDLISTCHANGED, {}, EdListNoticeValue(1, kNamesListID));
    // The notice must not reload the list on the spot; the new name arrives in a later turn of the
    // event loop, which the wait below allows for.
    EXPECT_FALSE(names.contains(QStringLiteral("Riverside Bakehouse"))) << "reloaded once, later";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return names.contains(QStringLiteral("Riverside Bakehouse")); }, 10000));
    EXPECT_FALSE(names.contains(QStringLiteral("Riverside Bakery")));

    // The click runs the whole chain: the button's signal, the form object's click, the client
    // procedure and save().
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_NE(saved, 0u);
    EXPECT_EQ(form, nullptr);

    // A second connection sees what was really written to the file and not values still held by
    // the form's own context.
    auto fresh = freshConnection();
    Master header;
    ASSERT_TRUE(MasterForRecNum(*fresh, saved, header, true));
    EXPECT_EQ(header.date, DateType(20, 12, 126));
    Target receivable, income;
    ASSERT_TRUE(TargetForRecNum(*fresh, first, receivable, true));
    ASSERT_TRUE(TargetForRecNum(*fresh, second, income, true));
    EXPECT_EQ(receivable.document, QStringLiteral("1045"));
    EXPECT_EQ(receivable.amount, txntest::Money(125075));
    EXPECT_EQ(receivable.name, 2);
    EXPECT_EQ(income.amount, txntest::Money(-125075));
    EXPECT_EQ(income.name, entry.lineName);
    store::ObjectPtr added = store::TFCoreDataAccessHelper::moForTableID(
        QStringLiteral("names"), entry.lineName, *fresh->managedObjectContext());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value(u"name").toString(), QStringLiteral("Northwind Traders"));
}

TEST_F(TypefillWindowTest, AnInvalidAmountKeepsTheFocusAndSavesNothing) {
    ASSERT_NE(open(), nullptr);
    // The date keeps its starting value and the number stays empty; only the amount is meant to be
    // refused.
    QTest::keyClick(lineOf(*date), Qt::Key_Tab);
    QTest::keyClick(lineOf(*number), Qt::Key_Tab);
    QTest::keyClicks(lineOf(*customer), QStringLiteral("Riverside Bakery"));
    QTest::keyClick(lineOf(*customer), Qt::Key_Tab);
    QLineEdit* amountLine = lineOf(*amount);
    ASSERT_EQ(focused(), amountLine);
    // Three digits after the decimal point, which the test expects the amount field to reject.
    QTest::keyClicks(amountLine, QStringLiteral("1.234"));
    // Counted before the click, so records the fixture already holds do not matter.
    const int64_t before = count(QStringLiteral("masters"));
    // The button takes focus by Tab only, so the click leaves the cursor in the amount field and
    // it is the press itself that has to check the pending text.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(saved, 0u);
    EXPECT_NE(form, nullptr);
    EXPECT_EQ(focused(), amountLine);
    EXPECT_EQ(count(QStringLiteral("masters")), before);
}

} // namespace
