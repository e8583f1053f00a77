/*
 * Drives the Qt viewers through real widgets in one window: the tests send key clicks, a paste, an
 * input method event and focus changes, then read the result from the widget, the bound data or
 * the accessibility interface. The fixture installs the Qt viewer factory before any control is
 * made and restores the former one afterwards. Edit fields come from a helper that binds them to a
 * member of the fixture's note.
 */
#include "FormTestSupport.h"

#include "controls/FOControlCommon.h"
#include "controls/FOEdit.h"
#include "controls/ui/QtFormViewer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

struct Note {
    QString memo;
    int32_t mark = 0;
};

// The window, the note and the alert presenter are members, so they outlive the controls that a
// test body holds in local pointers.
class FormViewerQtTest : public ::testing::Test {
protected:
    FormViewerQtTest() {
        InitFormEngineOnce();
        // Read before the install, which replaces it.
        previous_ = GetFormViewerFactory();
        InstallQtFormViewers();
        window.resize(300, 100);
    }
    ~FormViewerQtTest() override { SetFormViewerFactory(previous_); }

    // M follows from the member pointer, so one helper binds text and integer fields alike. The
    // field's type number travels in the style. The field is shown and focused here, so a test can
    // send keys at once; a second field in the same window needs another id.
    template <class M>
    std::shared_ptr<FOEdit> make(int16_t type, M Note::*member, int32_t maxChars, int16_t id = 11) {
        FormObjInit init;
        init.id = id;
        init.style = static_cast<uint16_t>(type);
        init.window = &window;
        init.rect = {10, 10, 120, 18};
        init.dataBinder = FODataBinder::dataBinderWithData(member, QStringLiteral("f"), int16_t(maxChars),
                                                           FormDataRef::of(&note));
        FOEditParams params;
        params.maxChars = maxChars;
        auto edit = FOEdit::make(init, params);
        edit->show();
        edit->fieldSetFocus(1);
        return edit;
    }
    // Null when the viewer is not a line edit.
    static QLineEdit* field(FOEdit& edit) { return qobject_cast<QLineEdit*>(edit.viewer()); }

    QWidget window;
    Note note;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};

private:
    FormViewerFactory previous_;
};

TEST_F(FormViewerQtTest, KeysMeetTheLimitInARealField) {
    auto memo = make(2, &Note::memo, 10);
    QLineEdit* line = field(*memo);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), &window);
    EXPECT_EQ(line->geometry(), QRect(10, 10, 120, 18));
    QTest::keyClicks(line, QStringLiteral("abcdefghij"));
    EXPECT_EQ(line->text(), QStringLiteral("abcdefghij"));
    // The eleventh character is refused, and the ten already there stay as they are.
    QTest::keyClick(line, Qt::Key_X);
    EXPECT_EQ(line->text(), QStringLiteral("abcdefghij"));
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), QStringLiteral("abcdefghi"));
    line->selectAll();
    // Typing over a selection replaces it, so nine characters become one.
    QTest::keyClick(line, Qt::Key_X);
    EXPECT_EQ(line->text(), QStringLiteral("x"));
    // Tab leaves the field, and by then its text must be in the bound member.
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(note.memo, QStringLiteral("x"));
}

TEST_F(FormViewerQtTest, PastesAndInputMethodTextAreFiltered) {
    auto name = make(54, &Note::memo, 5);
    QLineEdit* line = field(*name);
    // The colon has to go before the limit of five is applied: that gives "abcde", whereas cutting
    // first would leave "ab:cd" and then only "abcd".
    QApplication::clipboard()->setText(QStringLiteral("ab:cdefg"));
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text(), QStringLiteral("abcde"));

    line->clear();
    // Committed text arrives without key presses, so a filter on key events alone would let the
    // colon through.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x:yz"));
    QApplication::sendEvent(line, &commit);
    EXPECT_EQ(line->text(), QStringLiteral("xyz"));

    auto mark = make(33, &Note::mark, 1, 12);
    QLineEdit* markLine = field(*mark);
    // The swallowed 'a' leaves the field empty, and 'x' is then entered as a capital.
    QTest::keyClick(markLine, Qt::Key_A);
    EXPECT_EQ(markLine->text(), QString());
    QTest::keyClick(markLine, Qt::Key_X);
    EXPECT_EQ(markLine->text(), QStringLiteral("X"));
}

TEST_F(FormViewerQtTest, ATaggedWidgetIsAdopted) {
    // The window owns this widget as its Qt parent, so the test does not delete it.
    auto* own = new FormsTextField(&window);
    // The tag equals the id given to make() below, which is how the factory finds the widget and
    // uses it in place of a new one.
    own->setProperty("tfTag", 21);
    own->setGeometry(50, 60, 70, 20);
    auto memo = make(2, &Note::memo, 10, 21);
    EXPECT_EQ(memo->viewer(), own);
    EXPECT_TRUE(memo->ignoreLayout());
    // The widget keeps its own place; the rectangle that make() asks for, 10, 10, 120, 18, is not
    // applied.
    EXPECT_EQ(own->geometry(), QRect(50, 60, 70, 20));
    memo.reset();
    // Looked up through the window and not through the pointer, which would dangle if the object
    // had deleted the widget.
    EXPECT_EQ(window.findChildren<FormsTextField*>().size(), 1); // an adopted widget stays
}

// A drawn object that records how it is selected.
class SelectProbe : public FOControlCommon {
public:
    using FOControlCommon::FOControlCommon;
    // Notes the selection first and then passes the message on, so the object still behaves as
    // usual.
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        if (message == kObjSelect)
            selects.push_back({static_cast<int16_t>(d2), static_cast<int16_t>(d1)});
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
    std::vector<std::pair<int16_t, int16_t>> selects; // (direction, focus type)
};

TEST_F(FormViewerQtTest, TabIntoADrawnViewSelectsItsObjectInThatDirection) {
    FormObjInit init;
    init.id = 31;
    init.window = &window;
    auto probe = std::make_shared<SelectProbe>(init);
    probe->createViewer(nullptr, kControlFormView, 0, QString(), {0, 40, 200, 50}, 0);
    probe->show();
    auto* view = qobject_cast<FormsView*>(probe->viewer());
    ASSERT_NE(view, nullptr);
    window.show();
    // Focus events go to widgets of the active window, so it is activated before the focus is
    // moved.
    QApplication::setActiveWindow(&window);
    // Qt sends no focus-in event to a widget that already has the focus, so it is cleared before
    // each setFocus.
    view->clearFocus();
    probe->selects.clear(); // the window gave its first view the focus on showing
    view->setFocus(Qt::TabFocusReason);
    view->clearFocus();
    view->setFocus(Qt::BacktabFocusReason);
    // Tab arrives as direction 1 and Backtab as direction 2, both with focus type 2.
    EXPECT_EQ(probe->selects, (std::vector<std::pair<int16_t, int16_t>>{{1, 2}, {2, 2}}));
}

} // namespace

namespace {

// A self-drawing table of three rows.
class ThreeRows : public FOControlCommon {
public:
    using FOControlCommon::FOControlCommon;
    // The row count is the only override, so it alone turns the drawn view into an accessible
    // table.
    int32_t accessibleRowCount() const override { return 3; }
};

} // namespace

TEST_F(FormViewerQtTest, ASelfDrawingTableIsATableWhoseRowsSayTest) {
    FormObjInit init;
    init.id = 31;
    init.window = &window;
    init.rect = {10, 10, 200, 60};
    auto table = std::make_shared<ThreeRows>(init);
    table->createViewer(nullptr, kControlFormView, 0, QString(), init.rect, 0);
    auto* view = qobject_cast<QWidget*>(table->viewer());
    ASSERT_NE(view, nullptr);
    // Qt keeps and owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    ASSERT_EQ(accessible->childCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* child = accessible->child(row);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("test"));
        // Row and index must agree both ways, as assistive tools move from a child back to its
        // position.
        EXPECT_EQ(accessible->indexOfChild(child), row);
    }
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(
        accessible->actionInterface()->localizedActionDescription(QAccessibleActionInterface::pressAction()),
        QStringLiteral("Press to select first cell of table"));

    // An object without a table has no rows.
    auto plain = std::make_shared<FOControlCommon>(init);
    // Made with the same id, window and rectangle, so only the object's class can account for the
    // difference.
    plain->createViewer(nullptr, kControlFormView, 0, QString(), init.rect, 0);
    QAccessibleInterface* none = QAccessible::queryAccessibleInterface(plain->viewer());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->childCount(), 0);
}

TEST_F(FormViewerQtTest, PicturesComeFromTheBundleAndAMissingOneMakesNoControl) {
    FormObjInit init;
    init.id = 32;
    init.window = &window;
    init.rect = {10, 10, 32, 32};
    auto icon = std::make_shared<FOControlCommon>(init);
    // The last argument selects the picture: 1026 has one, while 4321 below has none.
    icon->createViewer(nullptr, kControlImage, 0, QString(), init.rect, 1026);
    auto* picture = qobject_cast<QLabel*>(icon->viewer());
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());

    auto missing = std::make_shared<FOControlCommon>(init);
    missing->createViewer(nullptr, kControlImage, 0, QString(), init.rect, 4321);
    EXPECT_EQ(missing->formViewer(), nullptr);
    // The object itself survives without a viewer and still reports the rectangle it was given.
    EXPECT_EQ(missing->controlRect(), init.rect);
}
