// The list-entry picker in a window, driven by keys over a company file: completion in place, the
// pop-up by Page Down, Return and Enter kept in the field while it is open, Tab, a pick, and a typed
// name added to the company file after the user agreed.

#include "lists/CompanyListFixture.h"
#include "support/Screenshot.h"

#include "app/document/CompanyDocObjects.h"
#include "core/base/RunLoop.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "entries/ui/TFTableView.h"
#include "objects/ObjectsMgr.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

using namespace entries;

namespace {

// Sends key events to a list-entry combo box over a real company file and checks the field's text,
// the pop-up's rows, the record chosen and what ends up stored. The fixture writes three names,
// builds the lists over them and puts the box above a plain line edit, which gives Tab a place to
// go. Events are sent synchronously, so the checks can follow a key press directly. One test
// answers an add question through a handler; another lets a table's delegate make the same box as
// a cell editor. Teardown detaches handler and data source before the lists are freed.
void press(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

// Sends one press and release per character, because the box completes after every key. The key
// code comes from the upper-case letter and the text keeps the case typed: "k" goes out as
// Qt::Key_K with the text "k".
void type(QWidget* w, const QString& text) {
    for (QChar c : text)
        press(w, c == u':' ? Qt::Key_Colon : Qt::Key(c.toUpper().unicode()), QString(c));
}

// Names whose pop-up rows carry their kind in the second column.
class KindNameList : public TestNameList {
protected:
    // A type 0 name with a parent gives "Customer:Job", yet the pop-up's second column is expected
    // to read "Customer" for such a row, so the string returned here is not what the row shows.
    QString PopupKind(const Name& r) const override {
        if (r.type == 0)
            return r.parent ? QStringLiteral("Customer:Job") : QStringLiteral("Customer");
        // Any type other than 0 ends here. That is enough for the fixture, which puts Harbor
        // Supply in as its one name of another kind.
        return QStringLiteral("Vendor");
    }
};

class ComboBoxUITest : public CompanyListsFixture {
protected:
    // The order matters: the names are saved before the objects manager and the lists are made
    // over the file, and the box gets its source before it takes the focus, since taking the focus
    // is what loads the list.
    void SetUp() override {
        CompanyListsFixture::SetUp();
        // Registered before MakeEdListsForDocument runs below, so that the names list is made as a
        // KindNameList.
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<KindNameList>(); });
        ASSERT_TRUE(settings.isValid());
        store::ObjectPtr riverside = put(QStringLiteral("names"), 10, QStringLiteral("Riverside"));
        // Kitchen is a job under Riverside with record number 11, the number the key test expects
        // back from the data source after a pick.
        put(QStringLiteral("names"), 11, QStringLiteral("Kitchen"), riverside);
        put(QStringLiteral("names"), 12, QStringLiteral("Harbor Supply"), {}, 1);
        ASSERT_TRUE(main().save());
        objects::MakeMainObjectsMgr(*doc, settings.path());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);

        source.setEdList(EdListTypeToList(kNamesListID), 0);
        source.registerForNotifications();
        box = new entries::TFComboBox(&window);
        box->setDataSource(&source);
        next = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.resize(320, 120);
        window.show();
        // A widget has the keyboard focus only while its window is the active one, so the window
        // is activated first and the pending events are run before a test looks at hasFocus().
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void TearDown() override {
        // The handler set by the add test captures the fixture, so it must be gone before the
        // fixture is.
        EdListSetInlineaddHandler(nullptr);
        // The box lives on until the window member is destroyed, after this method, so it must let
        // go of the source before the lists behind that source are freed.
        box->setDataSource(nullptr);
        window.hide();
        FreeEdlistsForDocument(EdListDocumentTable());
        doc->setMainObjectsMgr(nullptr);
        // Deferred work is run while the document still exists; the base teardown comes last.
        RunLoop::drainDeferred();
        QApplication::processEvents();
        CompanyListsFixture::TearDown();
    }

    QTemporaryDir settings;
    // Declared before the window, so it is destroyed after it: the box is the window's child and
    // dies with the window while the source is still there.
    TFEdListComboBoxDataSource source;
    QWidget window;
    entries::TFComboBox* box = nullptr;
    QLineEdit* next = nullptr;
};

TEST_F(ComboBoxUITest, CompletesInPlaceAndPicksByKeys) {
    ASSERT_TRUE(box->hasFocus());
    ASSERT_TRUE(source.isLoaded()) << "the list loads when the field takes the focus";
    // "kit" matches the last part of "Riverside:Kitchen". The parent's path is put in front, the
    // three letters stay in lower case, and the added "chen" is selected, so the next key would
    // replace it.
    type(box, QStringLiteral("kit"));
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:kitchen"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("chen"));

    // Page Down opens the narrowed pop-up; Return and Enter stay in the field while it is open.
    press(box, Qt::Key_PageDown);
    ASSERT_TRUE(box->isExpanded());
    // Harbor Supply drops out, while Riverside stays as the parent row above its matching job.
    EXPECT_EQ(source.comboList(), QStringList({"Riverside", "Riverside:Kitchen"}));
    ASSERT_EQ(box->popUpView()->model()->columnCount(), 2);
    EXPECT_EQ(box->popUpView()->model()->index(1, 0).data().toString(), QStringLiteral("   Kitchen"));
    EXPECT_EQ(box->popUpView()->model()->index(1, 1).data().toString(), QStringLiteral("Customer"));
    EXPECT_EQ(box->popUpView()->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::gray));
    const QString picture = testsupport::BesideTest(QStringLiteral("combo-popup.png"));
    EXPECT_TRUE(testsupport::SaveScreenshot(&window, {box->popUpView()}, picture));
    // Enter with no row moved to closes the pop-up and nothing more; the focus must not jump to
    // the next field.
    press(box, Qt::Key_Enter);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->isExpanded());
    press(box, Qt::Key_PageDown);
    press(box, Qt::Key_Down);
    press(box, Qt::Key_Down);
    press(box, Qt::Key_Return);
    EXPECT_TRUE(box->hasFocus());
    // A pick puts in the stored spelling, so the "kitchen" left from typing becomes "Kitchen".
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:Kitchen"));
    EXPECT_EQ(source.lastSelectedEdListItemIndex(), 11);

    // Tab ends editing on an entry and moves on.
    press(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:Kitchen"));
    EXPECT_EQ(source.lastSelectedEdListItemIndex(), 11);
}

TEST_F(ComboBoxUITest, AddsATypedNameAfterTheQuestion) {
    // Returns the new record's number, or 0 when nothing was added. For "Riverside:Pantry" it is
    // handed the last part as the name and Riverside's record number as the parent, which the
    // fetch at the end confirms.
    EdListSetInlineaddHandler([this](EdListType* list, int16_t view, const QString& name, int32_t parent,
                                     QObject* window, int16_t nameType) -> int16_t {
        AlertRequest question;
        question.message = QStringLiteral("%1 is not in the list.").arg(name);
        question.buttons = {QStringLiteral("Quick Add"), QStringLiteral("Cancel")};
        question.sheetParent = window;
        // Buttons count from 1, so 1 is Quick Add and 2 is Cancel.
        if (TFAlertPresenter().present(question).button != 1)
            return 0;
        std::unique_ptr<EdListConnection> edit = store->newEditConnection();
        edit->beginTransaction();
        Name n(nameType);
        n.name = name;
        n.parent = int16_t(parent);
        n.subLevel = parent ? 1 : 0;
        // Record number 0 asks for a new record. A result of 0 or less turns the end of the
        // transaction into a rollback, and the handler then reports 0.
        const int32_t rec = EdListWriteElement(edit.get(), list, view, 0, n);
        const bool stored = edit->endTransaction(rec > 0);
        return stored ? int16_t(rec) : int16_t(0);
    });
    type(box, QStringLiteral("Riverside:Pantry"));
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:Pantry"));
    // Queued before the key, because the question is asked and answered while the Tab press is
    // still being delivered.
    alerts.answer(2); // Cancel: the focus stays
    press(box, Qt::Key_Tab);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].sheetParent, &window);
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:Pantry"));
    alerts.answer(1);
    press(box, Qt::Key_Tab);
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(box->text(), QStringLiteral("Riverside:Pantry"));
    QApplication::processEvents();
    RunLoop::drainDeferred();

    // The name is in the company file, under its parent.
    store::FetchRequest request(
        QStringLiteral("names"),
        store::Predicate::format(QStringLiteral("name == %@"), {QStringLiteral("Pantry")}));
    // A context of its own reads the name from the store and not from objects another context
    // already holds.
    store::Context fresh(doc->store());
    const auto found = fresh.fetch(request);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0]->toOne(u"parentMO"));
    EXPECT_EQ(found[0]->toOne(u"parentMO")->value(u"name").toString(), QStringLiteral("Riverside"));
    source.loadComboList();
    EXPECT_TRUE(source.originalList().contains(QStringLiteral("Riverside:Pantry")));
}

TEST_F(ComboBoxUITest, ATableCellEditsWithThePicker) {
    TFTableDelegate rows({QStringLiteral("Riverside")});
    TFTableView table;
    table.setModel(&rows);
    // Called to supply an editor's source: the delegate gets a new one with its own list binding,
    // and ownership passes with the unique_ptr.
    TFComboBoxItemDelegate cells([] {
        auto s = std::make_unique<TFEdListComboBoxDataSource>();
        s->setEdList(EdListTypeToList(kNamesListID), 0);
        return s;
    });
    table.setItemDelegate(&cells);
    table.show();
    QApplication::setActiveWindow(&table);
    table.edit(rows.index(0, 0));
    QApplication::processEvents();
    auto* editor = qobject_cast<entries::TFComboBox*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    // The editor opens holding "Riverside"; selecting it all makes the typed text replace it.
    editor->selectAll();
    type(editor, QStringLiteral("harb"));
    EXPECT_EQ(editor->text(), QStringLiteral("harbor Supply")) << "the typed part as typed";
    press(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Return hands the model the text as it stands in the editor. No row was picked, so the
    // lower-case "harb" goes into the cell, unlike the pop-up pick above.
    EXPECT_EQ(rows.rows().front(), QStringLiteral("harbor Supply"));
}

} // namespace
