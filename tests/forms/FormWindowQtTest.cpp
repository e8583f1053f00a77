// A form of stand-in objects in a real offscreen window: keys typed with QTest move Qt's focus in the
// manager's order, Return and Enter press the default button, Escape the cancel button, an accelerator
// reaches its field, and OK leaves the typed values in the bound record.

#include "FormTestSupport.h"

#include "app/document/MenuCommands.h"
#include "core/base/UserDefaults.h"
#include "forms/ui/QtFormWindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The record the form edits. The binders reach its fields through member pointers, so it has to
// outlive the form objects.
struct OrderRecord {
    QString customer;
    QString memo;
};

// A field with a line edit: it takes the focus through the host, hands Tab keys to the form and offers
// other keys to the form first, and moves its text into the bound field as it changes.
class EditObj : public TestObj {
public:
    // The connection has no receiver object, so it lasts as long as the line edit. The lambda uses
    // this object, which therefore must exist whenever the text can still change.
    EditObj(const FormObjInit& init, QLineEdit* edit) : TestObj(init, {}), edit_(edit) {
        QObject::connect(edit, &QLineEdit::textChanged, [this](const QString& text) {
            if (dataBinder())
                dataBinder()->setValue(text);
        });
    }
    // Takes over key messages and leaves the rest to TestObj. Tab and back tab go to the form as a
    // request to move on, and the 1 says the key is used up. For another key the form's answer is
    // returned, so a key it declines stays with the line edit.
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        if (message != kObjKey)
            return TestObj::objProc(message, d1, d2, d3);
        const auto key = static_cast<uint16_t>(d1);
        if (key == FormKey::kTab || key == FormKey::kBackTab) {
            tellProc(15, 0, key);
            return 1;
        }
        const FormKeyRecord record{key, 0};
        const FormKeyRecord* handle = &record;
        // The form expects the address of a pointer to the record, hence the extra variable. Both
        // are locals, so they are valid just for the length of this call.
        return tellProc(2, objID(), reinterpret_cast<FormWord>(&handle));
    }

private:
    QLineEdit* edit_;
};

// Turns the window's key presses into form key codes, as the form view will.
class KeyRouter : public QObject {
public:
    explicit KeyRouter(FormMgr* fm) : fm_(fm) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // 0 stands for a key that is no business of the form.
        uint16_t code = 0;
        switch (key->key()) {
        case Qt::Key_Tab:
            code = FormKey::kTab;
            break;
        case Qt::Key_Backtab:
            code = FormKey::kBackTab;
            break;
        case Qt::Key_Return:
            code = FormKey::kReturn;
            break;
        case Qt::Key_Enter:
            code = FormKey::kEnter;
            break;
        case Qt::Key_Escape:
            code = FormKey::kEscape;
            break;
        default:
            // Letters count with Alt held down; a plain letter must stay text. Alt+M gives
            // kFirstLetterAccel + 12, since M is twelve places after A.
            if ((key->modifiers() & Qt::AltModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
                code = static_cast<uint16_t>(FormKey::kFirstLetterAccel + (key->key() - Qt::Key_A));
            break;
        }
        // True stops the event before Qt sees it, which keeps Qt's own Tab handling out of the
        // way. A code of 0 skips the manager, and a key the manager declines goes on to the
        // widget, so ordinary typing works.
        return code != 0 && FormMgrKeyDown(fm_, code, 0);
    }

private:
    FormMgr* fm_;
};

// Holds real widgets, a manager over them and the record they edit. The constructor leaves the
// window exposed with the focus in the first field, and the tests then work through key presses
// alone.
class FormWindowQtTest : public ::testing::Test {
protected:
    FormWindowQtTest() {
        InitFormEngineOnce();
        window.resize(400, 200);
        customer = new QLineEdit(&window);
        customer->setGeometry(10, 10, 150, 24);
        memoLabel = new QLabel(QStringLiteral("Memo"), &window);
        memoLabel->setGeometry(10, 44, 40, 24);
        memo = new QLineEdit(&window);
        memo->setGeometry(60, 44, 150, 24);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setGeometry(10, 100, 80, 28);
        cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        cancel->setGeometry(100, 100, 80, 28);

        // The client procedure notes each message and reports the form dirty as soon as one of the
        // two fields has text. The objects are added after this, since initFor needs the manager
        // for their refCon.
        fm = FormMgrCreate(
            nullptr, 700, &window, nullptr, FormDataRef::of(&record), 0, false,
            [this](FormMgr*, int16_t message, FormObj*, int16_t, FormWord, FormWord, FormWord) -> FormWord {
                sent.push_back(message);
                if (message == kFMIsDirty)
                    return record.customer.isEmpty() && record.memo.isEmpty() ? 0 : 1;
                if (message == kFMAskSave)
                    return 1;
                return 0;
            });
        addEdit(10, customer,
                FODataBinder::dataBinderWithData(&OrderRecord::customer, QStringLiteral("customer"), 41));
        FormObjInit label = initFor(11, memoLabel);
        auto labelObj = std::make_shared<TestObj>(label, TestAnswers{false, true, true, 1372});
        AddFormObject(fm.get(), labelObj);
        labelObj->setViewer(memoLabel);
        labelObj->show();
        // The order of adding gives the Tab order: customer, label, memo, OK, Cancel. The label is
        // there to be skipped.
        addEdit(12, memo, FODataBinder::dataBinderWithData(&OrderRecord::memo, QStringLiteral("memo"), 41));
        addButton(kOKButtonID, ok, true);
        addButton(kCancelButtonID, cancel, false);
        FormMgrSetData(fm.get(), FormDataRef::of(&record)); // same record: nothing sent
        router = std::make_unique<KeyRouter>(fm.get());
        // The widgets that can have the focus need the filter, as a key press goes to the focused
        // widget. One without it would handle Tab and Return in Qt's own way.
        for (QWidget* view : std::initializer_list<QWidget*>{customer, memo, ok, cancel})
            view->installEventFilter(router.get());
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Comes last, because the focus can be set properly once the viewers are attached and the
        // window is on screen.
        FormMgrSelectFirstObj(fm.get(), 0, kFocusTypeMove);
    }

    // Takes the rectangle from the widget, so the widget's geometry must be set before this is
    // called.
    FormObjInit initFor(int16_t id, QWidget* view) {
        FormObjInit init;
        init.id = id;
        init.window = &window;
        init.rect = QRectF(view->geometry());
        init.refCon = fm.get();
        init.proc = MyFormObjProc;
        return init;
    }
    void addEdit(int16_t id, QLineEdit* edit, std::shared_ptr<FODataBinder> binder) {
        FormObjInit init = initFor(id, edit);
        init.dataBinder = std::move(binder);
        // The binder gets its record before the object is made, so the object has data behind it
        // from the start.
        init.dataBinder->setData(FormDataRef::of(&record));
        auto object = std::make_shared<EditObj>(init, edit);
        object->setIsAcceleratable(true);
        AddFormObject(fm.get(), object);
        object->setViewer(edit);
        object->show();
    }
    void addButton(int16_t id, QPushButton* button, bool isDefault) {
        TestAnswers answers;
        answers.pushButton = true;
        auto object = std::make_shared<TestObj>(initFor(id, button), answers);
        AddFormObject(fm.get(), object);
        object->setViewer(button);
        object->show();
        // The default button is also made the current one, so Enter has a button to press while a
        // field has the focus. Cancel is entered under its own id and is not current until the
        // focus reaches it.
        if (isDefault) {
            fm->defaultBtnID = id;
            fm->state->curBtnID = id;
        } else {
            fm->cancelBtnID = id;
        }
    }
    // Asks the window and not the application: this widget is known even when the offscreen window
    // is not the active one.
    QWidget* focused() const { return window.focusWidget(); }
    bool closed() const { return std::find(sent.begin(), sent.end(), kFMClose) != sent.end(); }

    ScopedFormWindowHost scopedHost{&SharedQtFormWindowHost()};
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    QWidget window;
    QLineEdit* customer;
    QLabel* memoLabel;
    QLineEdit* memo;
    QPushButton* ok;
    QPushButton* cancel;
    OrderRecord record;
    std::vector<int16_t> sent;
    // Declared after the window, the record and the message list, so it is destroyed before them.
    // The router comes after it and goes earlier still, because it holds a bare pointer to the
    // manager.
    std::unique_ptr<FormMgr> fm;
    std::unique_ptr<KeyRouter> router;
};

TEST_F(FormWindowQtTest, TabAndShiftTabMoveQtsFocusInTheManagersOrder) {
    EXPECT_EQ(focused(), customer);
    QTest::keyClick(customer, Qt::Key_Tab);
    EXPECT_EQ(focused(), memo); // the label is passed over
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(focused(), ok);
    QTest::keyClick(ok, Qt::Key_Backtab);
    EXPECT_EQ(focused(), memo);
    QTest::keyClick(memo, Qt::Key_Backtab);
    EXPECT_EQ(focused(), customer);
    // Backward from the first object wraps to the last.
    QTest::keyClick(customer, Qt::Key_Backtab);
    EXPECT_EQ(focused(), cancel);
    QTest::keyClick(cancel, Qt::Key_Tab);
    EXPECT_EQ(focused(), customer);
    // The wrap from Cancel to the first field is not silent: the client is told that the focus
    // went past the end.
    EXPECT_NE(std::find(sent.begin(), sent.end(), kFMFocusPastEnd), sent.end());
}

TEST_F(FormWindowQtTest, TypedValuesReachTheRecordAndEnterPressesOK) {
    // Plain letters get no form code and pass through the filter to the line edit. Its change
    // signal then writes the text into the record, so the record is up to date before OK is
    // pressed.
    QTest::keyClicks(customer, QStringLiteral("Acme Supply"));
    QTest::keyClick(customer, Qt::Key_Tab);
    QTest::keyClicks(memo, QStringLiteral("Office chairs"));
    QTest::keyClick(memo, Qt::Key_Enter);
    EXPECT_EQ(record.customer, QStringLiteral("Acme Supply"));
    EXPECT_EQ(record.memo, QStringLiteral("Office chairs"));
    EXPECT_TRUE(closed());
    // The typed text made the client answer dirty, and so closing by OK includes a save.
    EXPECT_NE(std::find(sent.begin(), sent.end(), kFMSave), sent.end());
}

TEST_F(FormWindowQtTest, ReturnOnAFocusedButtonPressesIt) {
    QTest::keyClick(customer, Qt::Key_Backtab); // to Cancel
    ASSERT_EQ(focused(), cancel);
    // The current button follows the focus, which is why Return below presses Cancel and not the
    // default OK.
    EXPECT_EQ(fm->state->curBtnID, kCancelButtonID);
    // Sent straight to the field while the focus stays on Cancel. It makes the form dirty, so the
    // missing kFMSave shows that Cancel drops the changes and not that there was nothing to save.
    QTest::keyClicks(customer, QStringLiteral("typed"));
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_TRUE(closed());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), kFMSave), sent.end());
}

TEST_F(FormWindowQtTest, EscapePressesCancelAndAnAcceleratorFocusesItsField) {
    QTest::keyClick(customer, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(focused(), memo);
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    // Cancel closes without going through the save question at all.
    EXPECT_EQ(std::find(sent.begin(), sent.end(), kFMAskSave), sent.end());
}

} // namespace

namespace {

// The form's Help button opens the help book at the form's help id (its form number when the form names
// none), through the program that shows addresses.
TEST_F(FormWindowQtTest, TheHelpButtonOpensTheHelpBookAtTheFormsHelpId) {
    // The program's own glue for the length of the test.
    const QtFormWindowHost::Glue savedGlue = SharedQtFormWindowHost().glue;
    // Replaces the shared host's glue, which is why a copy was taken above. The host is shared by
    // the whole program, so the copy goes back before the results are checked.
    InstallFormsUI();
    auto* helpButton = new QPushButton(QStringLiteral("Help"), &window);
    helpButton->setGeometry(190, 100, 80, 28);
    helpButton->show();
    TestAnswers answers;
    answers.pushButton = true;
    auto object = std::make_shared<TestObj>(initFor(kHelpButtonID, helpButton), answers);
    AddFormObject(fm.get(), object);
    object->setViewer(helpButton);
    object->show();
    // The constructor gave the filter to its own four widgets; this button came later and needs it
    // too for Return to reach the manager.
    helpButton->installEventFilter(router.get());

    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFHelpBookURL"),
                                                   QStringLiteral("https://help.example.com/book"));
    std::vector<QUrl> opened;
    const auto openURL = menuCommandServices().openURL;
    // Stands in for the system's browser and reports success. It writes to a local list, so the
    // former function must be back before this test ends.
    menuCommandServices().openURL = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    // The button was added after Cancel, so going backward from the first field now wraps to it.
    QTest::keyClick(customer, Qt::Key_Backtab); // to Help, the last in the manager's order
    ASSERT_EQ(focused(), helpButton);
    QTest::keyClick(helpButton, Qt::Key_Return);
    menuCommandServices().openURL = openURL;
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("TFHelpBookURL"));
    SharedQtFormWindowHost().glue = savedGlue;
    ASSERT_EQ(opened.size(), 1u);
    // The fragment is the form's number, 700, as given to FormMgrCreate in the fixture.
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://help.example.com/book#700")));
    EXPECT_FALSE(closed()) << "help leaves the form open";
}

// A sheet is the child of its window only while it runs: its own owner deletes it, so a window closed
// after the sheet ended must not take the sheet's window with it.
TEST(FormWindowQtSheet, ASheetIsAWindowOfItsOwnAgainOnceItsRunEnds) {
    QtFormWindowHost& host = SharedQtFormWindowHost();
    auto parent = std::make_unique<QWidget>();
    parent->resize(300, 200);
    parent->show();
    auto sheet = std::make_unique<QWidget>();
    sheet->setWindowFlags(Qt::Dialog);
    sheet->resize(200, 100);
    // The second run starts from what the first one left behind, so it fails if the parent or the
    // modality were not put back properly.
    for (int run = 0; run < 2; ++run) {
        bool wasChild = false;
        // The timer fires inside the event loop that runModal starts, the one time when the sheet
        // is a child. Ending the run from here is also what lets runModal return.
        QTimer::singleShot(0, [&] {
            wasChild = sheet->parentWidget() == parent.get() && sheet->windowModality() == Qt::WindowModal;
            host.endModal(sheet.get());
        });
        host.runModal(sheet.get(), parent.get());
        EXPECT_TRUE(wasChild) << run;
        EXPECT_EQ(sheet->parentWidget(), nullptr) << run;
        EXPECT_TRUE(sheet->isWindow());
        EXPECT_FALSE(sheet->isVisible());
    }
    // Becomes null by itself if the sheet is deleted. The parent deletes its children when it
    // goes, so a sheet still attached to it would be caught here.
    QPointer<QWidget> kept = sheet.get();
    parent.reset();
    EXPECT_EQ(kept, sheet.get());
    if (!kept)
        (void)sheet.release(); // gone with the window: not deleted twice
}

} // namespace
