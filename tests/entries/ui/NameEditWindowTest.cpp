// The name edit window on a company file, started as the program starts and opened through the names
// list's EditItem (the kinds' own windows and the centers come later): a block typed, the address details
// window opened by its button, the city changed, OK, Save, and a fresh connection reading block and
// fields; the questions before a changed window closes; validation and merging; the fill-in of a new
// vendor; one window per name. Under the virtual display pictures of both windows are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "core/values/DateText.h"

#include "app/document/TFCompanyFileDoc.h"
#include "entries/EdListItemEditWindow.h"
#include "entries/NameKinds.h"
#include "entries/ui/DefineCustomFieldsWindow.h"
#include "entries/ui/ItemNotesView.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/TFComboBox.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/CustomDict.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace entries;

namespace {

// An edit connection whose outermost commits fail while `failures` lasts; nothing is stored then.
class FailingConnection : public EdListCompanyConnection {
public:
    using EdListCompanyConnection::EdListCompanyConnection;
    // Shared by all instances, because the connections are made inside the program, where a test
    // cannot reach a single one.
    static inline int failures = 0;
    // Level 1 is the outermost transaction. Inner commits and rollbacks go straight through and
    // use up nothing: with `failures` at 1, a commit at level 2 passes, the one at level 1 fails,
    // and the next outermost commit works again.
    bool endTransaction(bool commit) override {
        if (commit && level() == 1 && failures > 0) {
            --failures;
            // The base transaction still has to be ended, here as a rollback. Returning false
            // alone would leave it open with its writes pending.
            EdListCompanyConnection::endTransaction(false);
            return false;
        }
        return EdListCompanyConnection::endTransaction(commit);
    }
};

class NameEditWindowTest : public programtest::ProgramCompany {
protected:
    // Leaves no window, factory or failure count behind for the next test, even when a check
    // failed halfway.
    void TearDown() override {
        for (NameEditWindow* w : windows()) {
            // A changed window would ask before closing; marking it clean lets it close without a
            // question.
            w->controller()->setIsDirty(false);
            w->close();
        }
        // Closed windows may be waiting for a deferred delete, which is carried out here while the
        // company they belong to is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetEditConnectionMaker(nullptr);
        // The count is static and would otherwise reach into the next test.
        FailingConnection::failures = 0;
        programtest::ProgramCompany::TearDown();
    }
    // Makes the next `count` outermost commits fail on the edit connections the maker supplies.
    // The maker stays in place afterwards, but with the count at 0 its connections behave like
    // ordinary ones.
    static void failCommits(int count) {
        FailingConnection::failures = count;
        SetEditConnectionMaker([]() -> std::unique_ptr<EdListConnection> {
            return std::make_unique<FailingConnection>(*TFCompanyFileDoc::currentCompanyDoc(),
                                                       store::TFCoreDataAccessHelper::newEditConnection());
        });
    }
    // A save of the name by another window of this program, or by another user of the file.
    static void saveElsewhere(int16_t recNum, const std::function<void(Name&)>& change, bool remote = false) {
        store::TFCoreDataAccessHelper::Ptr access = store::TFCoreDataAccessHelper::newEditConnection();
        // The mark on the context makes the commit count as one from another user. Without it the
        // change is one of this program's own, which an open window takes in at once.
        if (remote)
            access->managedObjectContext()->userInfo().insert(store::kRemoteCommitContextKey, true);
        EdListCompanyConnection c(*TFCompanyFileDoc::currentCompanyDoc(), access);
        Name n;
        // The record is read first and then changed, so the fields `change` leaves alone keep
        // their stored values.
        ASSERT_TRUE(c.readRecord(*names(), recNum, n));
        change(n);
        c.beginTransaction();
        // The view number is the name's type plus one: type 3 is written through view 4. addName
        // follows the same rule, and a window opened with view 2 stores type 1.
        ASSERT_GT(EdListWriteElement(&c, names(), int16_t(n.type + 1), recNum, n), 0);
        ASSERT_TRUE(c.endTransaction(true));
        programtest::turn();
    }
    static void renameElsewhere(int16_t recNum, const QString& text) {
        saveElsewhere(recNum, [&](Name& n) { n.name = text; });
    }
    // Looked up on every call, so no pointer to a list is kept from one company to the next.
    static NamesEdList* names() { return dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID)); }

    // A name as a list window's New would have left it.
    static int16_t addName(const QString& text, int16_t type) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Name n(type);
        n.name = text;
        const int32_t rec = EdListWriteElement(c.get(), names(), int16_t(type + 1), 0, n);
        // 0 stands for a failed commit; the record numbers used here are positive.
        if (!c->endTransaction(true))
            return 0;
        programtest::turn();
        return int16_t(rec);
    }
    // What a fresh connection reads of the record; none when it is not stored.
    static std::optional<Name> stored(int16_t recNum) {
        std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
        Name n;
        // findName gives -1 for an unknown name, so a number of 0 or less is answered without a
        // read. A record marked deleted counts as not stored, which is how the merge test sees
        // that a name is gone.
        if (recNum <= 0 || !fresh->readRecord(*names(), recNum, n) || n.deleted)
            return std::nullopt;
        return n;
    }
    static int16_t findName(const QString& text) { return FindDuplicateName(names(), text, 0, 0); }
    // A record number of 0 opens a window for a new name in the given view. With an existing
    // number the tests mostly pass view 0. The windows are listed before and after, to tell the
    // new one from those already open.
    NameEditWindow* open(int16_t recNum, int16_t view) {
        const auto before = windows();
        names()->EditItem(recNum, view, 0);
        programtest::turn();
        const auto now = windows();
        if (now.empty())
            return nullptr;
        EXPECT_GE(now.size(), before.size());
        // The window just opened: allWidgets() keeps no order, so the last one listed may be an older one.
        for (NameEditWindow* n : now)
            if (std::find(before.begin(), before.end(), n) == before.end())
                return n;
        // No new window appeared, so an open one was brought forward. With a single window open
        // this is that window, which is what the one-window-per-name check relies on.
        return now.back();
    }
    // Hidden windows are left out, so one that is closed and still waiting for its deletion does
    // not count as open.
    static std::vector<NameEditWindow*> windows() {
        std::vector<NameEditWindow*> out;
        // In the main window's area a name window is framed by a sub-window, not a top-level window.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* n = dynamic_cast<NameEditWindow*>(w); n && n->isVisible())
                out.push_back(n);
        return out;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) {
        // Finds by object name and type. A missing child is reported by name but still returned as
        // null, since an ASSERT cannot be used in a function that returns a value; callers that go
        // on to use the pointer depend on the name being right.
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void typeInto(QWidget* w, const char* name, const QString& text) {
        auto* line = child<QLineEdit>(w, name);
        line->setFocus();
        // Typing replaces what was there. An empty text types nothing and leaves the old content
        // selected, so this helper cannot clear a field; the job type test does that with
        // Backspace.
        line->selectAll();
        QTest::keyClicks(line, text);
        // Leaving the field by Tab ends its editing, which is when fill-ins and completions take
        // effect.
        QTest::keyClick(line, Qt::Key_Tab);
        programtest::turn();
    }
    // Return goes between the lines and not after the last: three lines make two Returns. The
    // focus stays in the box, so nothing here depends on leaving it.
    static void typeBlock(QWidget* w, const char* name, const QStringList& lines) {
        auto* box = child<QPlainTextEdit>(w, name);
        box->setFocus();
        box->selectAll();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
        programtest::turn();
    }
    static void click(QWidget* w, const char* name) {
        auto* b = child<QAbstractButton>(w, name);
        QTest::mouseClick(b, Qt::LeftButton);
        programtest::turn();
    }
    // Reads the company file from a separate process, which sees what was committed and none of
    // the program's own state. The trailing line end is trimmed, so a single value can be compared
    // directly.
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Reading also clears: every call gives the alerts since the last one, each as message and
    // informative text joined by "|". Some tests call it just to drop what was shown so far.
    QStringList alertTexts() {
        QStringList out;
        for (const AlertRequest& r : alerts.shown)
            out << r.message + u'|' + r.informativeText;
        alerts.shown.clear();
        return out;
    }
};

TEST_F(NameEditWindowTest, ABlockSplitThroughTheAddressDetailsIsStored) {
    // View 4 for a new name, which is expected to be stored as type 3 below.
    NameEditWindow* w = open(0, 4);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Riverside Supply"));
    typeBlock(w, "addressBlob", {"Riverside Supply", "12 Main St", "Springfield, IL 62701"});
    EXPECT_TRUE(w->isWindowModified());

    click(w, "addressDetails");
    EditAddressWindow* details = w->addressWindow();
    ASSERT_NE(details, nullptr);
    // The first line repeats the name and is left out of the street. The last line has been taken
    // apart: "Springfield, IL 62701" gives city, state and postal code.
    EXPECT_EQ(child<QPlainTextEdit>(details, "address")->toPlainText(), "12 Main St");
    EXPECT_EQ(child<QLineEdit>(details, "city")->text(), "Springfield");
    EXPECT_EQ(child<QLineEdit>(details, "state")->text(), "IL");
    // Return in the address lines adds a line; the city field stays one line.
    auto* address = child<QPlainTextEdit>(details, "address");
    address->setFocus();
    address->moveCursor(QTextCursor::End);
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClicks(address, "Suite 4");
    EXPECT_EQ(address->toPlainText(), "12 Main St\nSuite 4");
    EXPECT_TRUE(details->isVisible());
    typeInto(details, "city", QStringLiteral("Shelbyville"));
    auto* box = details->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    programtest::turn();
    // OK closes the details window, and the block is put together again from its fields, so the
    // new city appears there without being typed.
    EXPECT_EQ(w->addressWindow(), nullptr);
    EXPECT_TRUE(child<QPlainTextEdit>(w, "addressBlob")->toPlainText().contains("Shelbyville"));

    click(w, "save");
    failShown();
    EXPECT_TRUE(windows().empty());
    const int16_t rec = findName(QStringLiteral("Riverside Supply"));
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 3);
    // The two address lines typed in the details land in two separate street fields, not in one
    // with a line end in it.
    EXPECT_EQ(n->street1[0], "12 Main St");
    EXPECT_EQ(n->street2[0], "Suite 4");
    EXPECT_EQ(n->city[0], "Shelbyville");
    EXPECT_EQ(n->region[0], "IL");
    EXPECT_EQ(n->postalCode[0], "62701");
    // The block is stored line by line beside the split fields; both forms must carry the changes
    // from the details window.
    QStringList block(n->addr.begin(), n->addr.end());
    EXPECT_TRUE(block.join(u'|').contains("Shelbyville")) << block.join(u'|').toStdString();
    EXPECT_TRUE(block.join(u'|').contains("Suite 4")) << block.join(u'|').toStdString();
}

TEST_F(NameEditWindowTest, CancelInTheAddressDetailsKeepsTheBlock) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeBlock(w, "addressBlob", {"Harbor", "1 Dock Rd", "Portland, OR 97201"});
    // Taken from the field rather than from the typed lines, so any change Cancel makes to the
    // text shows.
    const QString before = child<QPlainTextEdit>(w, "addressBlob")->toPlainText();
    click(w, "addressDetails");
    ASSERT_NE(w->addressWindow(), nullptr);
    typeInto(w->addressWindow(), "city", QStringLiteral("Salem"));
    auto* box = w->addressWindow()->findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    programtest::turn();
    EXPECT_EQ(child<QPlainTextEdit>(w, "addressBlob")->toPlainText(), before);
    click(w, "save");
    failShown();
    // The details were never accepted, and still the city is stored: the block is split for the
    // save as well, from its own text and not from the abandoned "Salem".
    EXPECT_EQ(stored(rec)->city[0], "Portland");
}

TEST_F(NameEditWindowTest, AChangedWindowAsksBeforeItCloses) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    // A company's window: it opens inside the main window's area.
    EXPECT_TRUE(CompanyWindowArea::subWindowOf(w));
    // One window per name: a second open brings the first forward.
    EXPECT_EQ(open(rec, 0), w);
    EXPECT_EQ(windows().size(), 1u);

    // A typed and deleted character leaves the window clean: it closes without a question.
    auto* name = child<QLineEdit>(w, "name");
    name->setFocus();
    // Puts the cursor behind the last letter without selecting, so the "x" is added to the name
    // and does not replace it.
    name->end(false);
    QTest::keyClicks(name, "x");
    EXPECT_TRUE(w->isWindowModified());
    QTest::keyClick(name, Qt::Key_Backspace);
    // The window is clean again because the text equals the loaded one: whether it is changed
    // follows from the content and does not stick after the first key.
    EXPECT_FALSE(w->isWindowModified());
    QTest::keyClicks(name, "s");

    alerts.answer(3); // Cancel keeps the window and the edit
    w->close();
    programtest::turn();
    // One alert for one close. The call also empties the record, so the next count starts from
    // zero.
    ASSERT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    // The pointer is still good because Cancel kept the same window, with its edit in it.
    EXPECT_EQ(name->text(), "Harbors");

    alerts.answer(2); // Don't Save
    w->close();
    programtest::turn();
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(windows().empty());
    // Read through a fresh connection, so this is the file's name and not what the closed window
    // held.
    EXPECT_EQ(stored(rec)->name, "Harbor");

    // Reopened: clean, nothing asked.
    w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    w->close();
    programtest::turn();
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_TRUE(windows().empty());
}

TEST_F(NameEditWindowTest, SaveRefusesAnInvalidNameAndKeepsTheWindow) {
    // An employee's name. The windows below are for new vendors, so the third case shows that a
    // name may not be used twice across the kinds.
    addName(QStringLiteral("Harbor"), 2);
    struct Case {
        const char* what;
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {"blank", QStringLiteral(" "), QStringLiteral("A name cannot be blank.")},
        {"colon", QStringLiteral("A:B"), QStringLiteral("A name cannot contain a colon (:).")},
        {"taken by an employee", QStringLiteral("Harbor"),
         QStringLiteral("The name \"Harbor\" is already used by a Employee.")},
    };
    // Every case opens its own window and must leave none behind, or the count of one in the next
    // case would fail.
    for (const Case& c : cases) {
        NameEditWindow* w = open(0, 2);
        ASSERT_NE(w, nullptr) << c.what;
        typeInto(w, "name", c.typed);
        click(w, "save");
        const QStringList shown = alertTexts();
        ASSERT_EQ(shown.size(), 1) << c.what;
        // The part before the bar is the alert's message and the part after it the reason, as
        // alertTexts() joins them.
        EXPECT_EQ(shown[0], "This entry cannot be saved:|" + c.message) << c.what;
        ASSERT_EQ(windows().size(), 1u) << c.what;
        // A refused save leaves the entry unsaved and still marked as changed, so the typing can
        // be corrected and saved.
        EXPECT_TRUE(w->isWindowModified()) << c.what;
        click(w, "cancel");
        EXPECT_TRUE(windows().empty()) << c.what;
    }
}

TEST_F(NameEditWindowTest, ADuplicateIsMergedThroughTheAlert) {
    const int16_t keep = addName(QStringLiteral("Harbor"), 3);
    const int16_t gone = addName(QStringLiteral("Harbour"), 3);
    // The window below edits the later record, and the earlier one already owns the name it is
    // changed to.
    ASSERT_GT(gone, keep);
    NameEditWindow* w = open(gone, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Harbor"));

    alerts.answer(2); // refused: the window stays, nothing else is shown
    click(w, "save");
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    // Refusing the merge leaves both records stored; the window keeps the typed name for another
    // try.
    EXPECT_TRUE(stored(gone));

    alerts.answer(1);
    click(w, "save");
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(windows().empty());
    // The edited record is the one that goes, and the one that already had the name stays. A merge
    // the other way round would fail both of the last checks.
    EXPECT_FALSE(stored(gone));
    EXPECT_TRUE(stored(keep));
}

TEST_F(NameEditWindowTest, ANewVendorIsFilledInFromTheCompanyThenThePerson) {
    NameEditWindow* w = open(0, 2);
    ASSERT_NE(w, nullptr);
    typeInto(w, "companyName", QStringLiteral("Acme Tools"));
    // Leaving the company field fills both the name and the name on checks, which the user has not
    // typed.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Acme Tools");
    EXPECT_EQ(w->entry()->name_()->nameOnCheck, "Acme Tools");
    typeInto(w, "firstName", QStringLiteral("Ann"));
    typeInto(w, "lastName", QStringLiteral("Lee"));
    // The person comes second and does not replace a name already taken from the company; it goes
    // to the second line of the block and to the contact.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Acme Tools");
    EXPECT_EQ(child<QPlainTextEdit>(w, "addressBlob")->toPlainText(), "Acme Tools\nAnn Lee");
    EXPECT_EQ(w->entry()->name_()->contact1, "Ann Lee");
    click(w, "save");
    failShown();
    const std::optional<Name> n = stored(findName(QStringLiteral("Acme Tools")));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 1);
    EXPECT_EQ(n->nameOnCheck, "Acme Tools");

    // An existing name gets no fill-in.
    const int16_t rec = addName(QStringLiteral("Harbor"), 1);
    w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "companyName", QStringLiteral("Harbor Inc"));
    // The stored name stays and the block stays empty, although the company was typed in the same
    // way as above.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor");
    EXPECT_TRUE(child<QPlainTextEdit>(w, "addressBlob")->toPlainText().isEmpty());
    click(w, "cancel");
}

// The block filled in from the company and the person takes the street typed after Tab below its lines.
TEST_F(NameEditWindowTest, TheStreetTypedIntoAFilledInBlockGoesBelowTheNames) {
    NameEditWindow* w = open(0, 1);
    ASSERT_NE(w, nullptr);
    typeInto(w, "companyName", QStringLiteral("Greenway Dental PC"));
    typeInto(w, "firstName", QStringLiteral("Ann"));
    typeInto(w, "lastName", QStringLiteral("Lee"));
    auto* block = child<QPlainTextEdit>(w, "addressBlob");
    ASSERT_EQ(block->toPlainText(), "Greenway Dental PC\nAnn Lee");
    // Tab on from the last name to the block, as the keyboard goes.
    child<QLineEdit>(w, "lastName")->setFocus(Qt::TabFocusReason);
    // At most twelve Tabs, so a broken tab order ends in the assertion below and not in an endless
    // loop.
    for (int i = 0; i < 12 && QApplication::focusWidget() != block; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), block);
    // Typed right after Tab arrives, with no cursor movement. Had Tab selected the whole block,
    // this would wipe out the two names; had the cursor stood at the start, the street would come
    // before them.
    QTest::keyClicks(block, QStringLiteral("12 Long Road"));
    QTest::keyClick(block, Qt::Key_Return);
    QTest::keyClicks(block, QStringLiteral("Burlington, VT 05401"));
    programtest::turn();
    EXPECT_EQ(block->toPlainText(), "Greenway Dental PC\nAnn Lee\n12 Long Road\nBurlington, VT 05401");
    click(w, "save");
    failShown();
    const std::optional<Name> n = stored(findName(QStringLiteral("Greenway Dental PC")));
    ASSERT_TRUE(n);
    // The stored block has one line per element, in the order shown: the filled-in lines first,
    // then the typed ones.
    EXPECT_EQ(n->addr[0], "Greenway Dental PC");
    EXPECT_EQ(n->addr[1], "Ann Lee");
    EXPECT_EQ(n->addr[2], "12 Long Road");
    EXPECT_EQ(n->addr[3], "Burlington, VT 05401");
}

TEST_F(NameEditWindowTest, AFailedCommitKeepsTheWindowItsEntriesAndStoresNothing) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    // Set before the window opens, so it covers a connection taken at opening as well as one taken
    // at saving.
    failCommits(1);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Harbor Two"));
    click(w, "save");
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    // The failed commit must not mark the entry as saved. If it did, closing the window would lose
    // the new name without a question.
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor Two");
    // Asks the file itself, since the program's own list could still hold the name from the failed
    // try.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZNAME FROM ZNAMES WHERE ZRECNUM = %1").arg(rec)), "Harbor");
    // The next Save writes what was typed.
    click(w, "save");
    failShown();
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(stored(rec)->name, "Harbor Two");

    // A new name: the failure leaves it new, the next Save adds it once.
    failCommits(1);
    w = open(0, 4);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Dockside"));
    click(w, "save");
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_EQ(findName(QStringLiteral("Dockside")), -1);
    // The window must go on treating the name as new. If it took the failed record for a stored
    // one, the next Save would try to update a record that is not there.
    EXPECT_TRUE(w->controller()->isNew());
    click(w, "save");
    failShown();
    EXPECT_GT(findName(QStringLiteral("Dockside")), 0);
}

TEST_F(NameEditWindowTest, SaveAndNewOpensANewNameOfTheSameViewOnlyAfterASave) {
    NameEditWindow* w = open(0, 2);
    ASSERT_NE(w, nullptr);
    click(w, "saveAndNew"); // blank name: refused, nothing new
    EXPECT_EQ(alertTexts().size(), 1);
    // The refused save leaves the first window alone; a second one here would mean the new window
    // opens whether or not the save worked.
    ASSERT_EQ(windows().size(), 1u);
    typeInto(w, "name", QStringLiteral("Harbor"));
    click(w, "saveAndNew");
    failShown();
    const auto now = windows();
    ASSERT_EQ(now.size(), 1u);
    // The saved window has closed and another has taken its place, so the count stays at one.
    EXPECT_NE(now[0], w);
    EXPECT_TRUE(now[0]->controller()->isNew());
    // The new window takes over the view of the saved one, so saving one vendor leads on to
    // another vendor.
    EXPECT_EQ(now[0]->entry()->getView(), 2);
    EXPECT_GT(findName(QStringLiteral("Harbor")), 0);
}

// The help on taken names: shown for a new name in a window of its own, hidden for a stored name and for
// a name set up modally from a typed text.
TEST_F(NameEditWindowTest, TheDuplicateHelpShowsOnlyForANewNameInAWindowOfItsOwn) {
    NameEditWindow* fresh = open(0, 2);
    ASSERT_NE(fresh, nullptr);
    // isHidden() tells whether the help itself was switched off, isVisible() whether it is really
    // on the screen; the second also depends on its parents.
    EXPECT_FALSE(fresh->duplicateHelpBubble()->isHidden());
    EXPECT_TRUE(fresh->duplicateHelpBubble()->isVisible());
    click(fresh, "cancel");
    NameEditWindow* stored = open(addName(QStringLiteral("Harbor"), 1), 2);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->duplicateHelpBubble()->isHidden());
    click(stored, "cancel");
    bool hiddenWhenModal = false;
    // Queued before SetUpItem, which blocks in a modal run; the timer fires inside that run, when
    // the window exists.
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(windows().size(), 1u);
        hiddenWhenModal = windows().front()->duplicateHelpBubble()->isHidden();
        click(windows().front(), "cancel");
    });
    EXPECT_EQ(names()->SetUpItem(QStringLiteral("Pier"), nullptr, 2, 0), -1);
    // Starts as false, so the check also fails when the timer never ran or stopped at its
    // assertion.
    EXPECT_TRUE(hiddenWhenModal);
}

TEST_F(NameEditWindowTest, ChangesElsewhereReloadACleanWindowOnly) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    // Saved by another window of this program: the manager's notice reloads the window.
    renameElsewhere(rec, QStringLiteral("Harbor East"));
    // The window was clean, so it takes the new name over and is clean afterwards: a reload is not
    // an edit.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor East");
    EXPECT_FALSE(w->isWindowModified());
    // Another user's change reaches a clean window, and leaves a changed one alone.
    w->controller()->handleItemUpdate(QStringLiteral("remote"), false);
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor East");
    typeInto(w, "name", QStringLiteral("Harbor West"));
    w->controller()->handleItemUpdate(QStringLiteral("remote"), false);
    // Reloading now would throw away the typed "Harbor West", so the notice is passed over and the
    // window stays changed.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor West");
    EXPECT_TRUE(w->isWindowModified());
    w->controller()->handleItemUpdate(QStringLiteral("elsewhere"), false);
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor West");
    // Another window's save reaches the changed window too: what it changed comes in, the typing stays.
    saveElsewhere(rec, [](Name& n) { n.email = QStringLiteral("office@harbor.test"); });
    // The two changes touch different fields. The name typed here is kept, the email nobody edited
    // here is taken in, and the save below stores both.
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor West");
    EXPECT_EQ(child<QLineEdit>(w, "email")->text(), "office@harbor.test");
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    EXPECT_EQ(stored(rec)->name, "Harbor West");
    EXPECT_EQ(stored(rec)->email, "office@harbor.test");
}

TEST_F(NameEditWindowTest, AnotherUsersSaveInBetweenIsAConflictThatLosesNeitherSide) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Harbor West"));
    // Another user saves the same name meanwhile; the changed window takes no notice of it.
    saveElsewhere(
        rec,
        [](Name& n) {
            n.name = QStringLiteral("Harbor East");
            n.email = QStringLiteral("office@harbor.test");
        },
        true);
    // The empty email shows that the remote save was not merged in on arrival, unlike a save by a
    // window of the same program.
    EXPECT_TRUE(child<QLineEdit>(w, "email")->text().isEmpty());

    // Save meets their change: nothing of theirs is overwritten, the typing is kept, theirs shown.
    click(w, "save");
    const QStringList shown = alertTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("This entry cannot be saved:|Another user changed this entry"))
        << shown[0].toStdString();
    ASSERT_EQ(windows().size(), 1u);
    // Still changed, because the typed name now differs from the other user's name.
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Harbor West");
    // The conflict brings their values into the fields not edited here, so the user sees them
    // before saving again.
    EXPECT_EQ(child<QLineEdit>(w, "email")->text(), "office@harbor.test");
    // The refused save wrote nothing: the file still has the other user's name.
    EXPECT_EQ(stored(rec)->name, "Harbor East");

    // The second Save stores both.
    click(w, "save");
    failShown();
    EXPECT_TRUE(windows().empty());
    // Their email survives because it was taken into the window at the first try; their name gives
    // way to the typed one, now with the user's knowledge.
    EXPECT_EQ(stored(rec)->name, "Harbor West");
    EXPECT_EQ(stored(rec)->email, "office@harbor.test");
}

TEST_F(NameEditWindowTest, AModalRunEndsWithZeroForSaveAndMinusOneForCancel) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    // Holds the controller beyond its window, which closes on Cancel and Save, so the result can
    // still be read.
    auto c = w->controller()->shared_from_this();
    c->setModal(true);
    click(w, "cancel");
    // The result is optional: it has a value once the run has ended, here -1 for Cancel.
    EXPECT_EQ(c->modalResult(), std::optional<int>(-1));
    w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    c = w->controller()->shared_from_this();
    c->setModal(true);
    click(w, "save");
    // Nothing was changed before this Save, and it still counts as a save: 0, not -1.
    EXPECT_EQ(c->modalResult(), std::optional<int>(0));
}

TEST_F(NameEditWindowTest, ClosingTheCompanyAsksAboutAChangedNameFirst) {
    const int16_t rec = addName(QStringLiteral("Harbor"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Harbor Two"));
    alerts.answer(3); // Cancel: the company stays open with the window
    // One refused question stops the closing of the whole company, and the answer false tells the
    // caller so.
    EXPECT_FALSE(QueryCloseSystem(true, true, false));
    EXPECT_EQ(alertTexts().size(), 1);
    ASSERT_EQ(windows().size(), 1u);
    alerts.answer(1); // Save
    // Save is carried out as part of the query, so the new name is in the file before the company
    // may close.
    EXPECT_TRUE(QueryCloseSystem(true, true, false));
    programtest::turn();
    EXPECT_TRUE(windows().empty());
    // Read from the file directly, so the check does not depend on the lists still being usable.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZNAME FROM ZNAMES WHERE ZRECNUM = %1;").arg(rec)), "Harbor Two");
}

TEST_F(NameEditWindowTest, NotesDirtyTheWindowAndPrintAsCustomerNotesPages) {
    const int16_t rec = addName(QStringLiteral("Smith"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    ItemNotesView* notes = w->notesView();
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QTest::keyClicks(notes, "call monday");
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    EXPECT_EQ(stored(rec)->notes, "call monday");

    // A change of letter case alone is a change.
    w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isWindowModified());
    w->notesView()->selectAll();
    // The selected text is typed over and differs from the stored one in its first letter alone; a
    // comparison that ignores case would call the window clean.
    QTest::keyClicks(w->notesView(), "Call monday");
    EXPECT_TRUE(w->isWindowModified());

    // Enough lines for three pages.
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Line %1 of the notes").arg(i);
    w->notesView()->setPlainText(lines.join(u'\n'));
    EXPECT_EQ(w->notesView()->printJobTitle(), "Customer Notes for Smith");
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(w->notesView()->printTo(printer));
    QProcess p;
    // "-" sends the text to standard output. pdftotext ends every page with a form feed, so
    // splitting there gives one element per page, and skipping empty parts drops what follows the
    // last one.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    EXPECT_EQ(pages.size(), 3) << text.toStdString();
    // The checks below index the third page, so the test has to stop here when there are fewer.
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains("Customer Notes"));
    // Compared with the program's own clock and not with the system's, so the two agree if that
    // clock is set for a test.
    EXPECT_TRUE(pages[2].contains(DateToNSString(AppServices::now().toLocalTime().date())));
    EXPECT_TRUE(pages[2].contains("Page 3"));
    EXPECT_TRUE(pages[2].contains("Line 80 of the notes"));
    // Page numbers must stay on their own pages; this would fail if one page carried the heading
    // of the next.
    EXPECT_FALSE(pages[0].contains("Page 2"));
}

TEST_F(NameEditWindowTest, DefineFieldsLabelsAndTicksAreStored) {
    NameEditWindow* w = open(0, 1);
    ASSERT_NE(w, nullptr);
    click(w, "defineFields");
    auto* d = w->findChild<DefineCustomFieldsWindow*>();
    ASSERT_NE(d, nullptr);
    QTableWidget* t = d->table();
    // Fifteen rows of labels, shared by the kinds. Column 0 holds the label and the columns after
    // it a tick per kind, and each of the three kinds has seven slots of its own.
    EXPECT_EQ(t->rowCount(), 15);
    for (int row = 0; row < 15; ++row)
        EXPECT_TRUE(t->item(row, 0)->text().isEmpty()) << row;
    EXPECT_EQ(t->currentRow(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(d->model().freeCount(k), 7);

    // Seven customer ticks: the seventh warns once and shuts the other rows' boxes.
    for (int row = 0; row < 7; ++row)
        t->item(row, 1)->setCheckState(Qt::Checked);
    QStringList shown = alertTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("No more custom fields are available.|"));
    // Row 7 has no tick and no slot left to take, so its box is shut. Row 0 is ticked and stays
    // open, since unticking is the way to free a slot again.
    EXPECT_FALSE(t->item(7, 1)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(t->item(0, 1)->flags() & Qt::ItemIsEnabled);
    t->item(6, 1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(t->item(7, 1)->flags() & Qt::ItemIsEnabled);
    t->item(6, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(alertTexts().size(), 1); // armed again
    // Leaves just row 0 ticked in this column, which is why slot 0 of view 1 holds row 0 further
    // down.
    for (int row = 1; row < 7; ++row)
        t->item(row, 1)->setCheckState(Qt::Unchecked);
    // Drops whatever the unticking may have shown, so the next count sees just the warning about
    // the long label.
    alertTexts();

    // A long label is cut on the row that changed.
    t->item(0, 0)->setText(QStringLiteral("Twenty-five characters!!!"));
    EXPECT_EQ(alertTexts().size(), 1);
    // The 25 characters typed are cut to the first 20, with an alert to say so.
    EXPECT_EQ(t->item(0, 0)->text(), "Twenty-five characte");

    // A ticked row without a label blocks OK and is selected.
    t->item(3, 2)->setCheckState(Qt::Checked);
    // Row 3 is ticked for the second kind but has no label yet. OK must stop at it, store nothing
    // and put the user on that row.
    d->clickOk();
    shown = alertTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Please enter a label for the selected custom field."));
    EXPECT_EQ(t->currentRow(), 3);
    EXPECT_TRUE(d->isVisible());

    t->item(3, 0)->setText(QStringLiteral("Region"));
    d->clickOk();
    shown = alertTexts();
    ASSERT_EQ(shown.size(), 1);
    // The label typed for row 3 clears the way, so this OK saves and closes, with the message
    // about the activated fields as its single alert.
    EXPECT_TRUE(shown[0].startsWith("You have activated custom fields."));
    programtest::turn();
    EXPECT_EQ(w->findChild<DefineCustomFieldsWindow*>(), nullptr);

    // What a fresh connection reads: the labels and each kind's slots.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    // Loads the labels again through the new connection, so the checks below see what the file
    // holds and not what the window left in memory.
    ASSERT_TRUE(CustomDictInitMod(*fresh));
    EXPECT_EQ(CustomDictGetLabel(kNamesListID, 0), "Twenty-five characte");
    EXPECT_EQ(CustomDictGetLabel(kNamesListID, 3), "Region");
    ASSERT_TRUE(ELReadCustFields(EdListCurrentStore(), names(), 1));
    ASSERT_TRUE(ELReadCustFields(EdListCurrentStore(), names(), 2));
    // A slot holds the row number of its label, and -1 when it is free. The first kind uses row 0
    // and the second row 3, each in its own slot 0.
    EXPECT_EQ(names()->View(1)->customFields[0], 0);
    EXPECT_EQ(names()->View(1)->customFields[1], -1);
    EXPECT_EQ(names()->View(2)->customFields[0], 3);

    // Opened again with no change, OK closes without a word.
    click(w, "defineFields");
    d = w->findChild<DefineCustomFieldsWindow*>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->table()->item(3, 0)->text(), "Region");
    EXPECT_EQ(d->table()->currentRow(), 2);
    d->clickOk();
    EXPECT_TRUE(alertTexts().isEmpty());
}

TEST_F(NameEditWindowTest, AFailedSaveOfTheFieldsStoresNothingAndKeepsTheWindow) {
    NameEditWindow* w = open(0, 1);
    ASSERT_NE(w, nullptr);
    click(w, "defineFields");
    auto* d = w->findChild<DefineCustomFieldsWindow*>();
    ASSERT_NE(d, nullptr);
    QTableWidget* t = d->table();
    t->item(2, 0)->setText(QStringLiteral("Region"));
    t->item(2, 1)->setCheckState(Qt::Checked);
    // Drops the alerts shown while editing, so those of the save stand alone.
    alertTexts();
    const QString labels = QStringLiteral("SELECT * FROM ZCUSTOMFIELDSDICTS");
    const QString slots =
        QStringLiteral("SELECT ZRECNUM, hex(ZBLOBDATA) FROM ZCUSTOMEDLISTFIELDS ORDER BY 1");
    // Both tables are copied as text before the save, so a partial write in either would show. The
    // blob is read as hex because raw bytes would not survive the way through text.
    const QString labelsBefore = sqlite(labels);
    const QString slotsBefore = sqlite(slots);

    // The file refuses the slots, which are written with the labels in one commit.
    std::shared_ptr<store::Store> file = TFCompanyFileDoc::currentCompanyDoc()->store();
    store::Error error;
    // Two triggers, as a slot row may be inserted or updated, and both ways have to fail. Both %1
    // in the text are filled with the same word, giving the names refuseINSERT and refuseUPDATE
    // that are dropped below.
    for (const char* when : {"INSERT", "UPDATE"})
        ASSERT_TRUE(file->exec(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON ZCUSTOMEDLISTFIELDS "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                   .arg(QLatin1String(when))
                                   .toUtf8(),
                               &error))
            << error.description().toStdString();
    d->clickOk();
    const QStringList shown = alertTexts();
    ASSERT_FALSE(shown.isEmpty());
    // The last alert is checked, since the message about activated fields may come before it.
    EXPECT_TRUE(shown.back().startsWith("The custom fields could not be saved. Nothing was changed."))
        << shown.back().toStdString();
    EXPECT_TRUE(d->isVisible());
    // The labels themselves were not refused; they have to go back because the slots in the same
    // commit were.
    EXPECT_EQ(sqlite(labels), labelsBefore);
    EXPECT_EQ(sqlite(slots), slotsBefore);
    // The program's memory must match the file as well. A label or slot kept there would be shown
    // and used although it was never stored.
    EXPECT_TRUE(CustomDictGetLabel(kNamesListID, 2).isEmpty());
    EXPECT_EQ(names()->View(1)->customFields[0], -1);

    // Once the file takes it, the same OK stores labels and slots.
    ASSERT_TRUE(file->exec("DROP TRIGGER refuseINSERT; DROP TRIGGER refuseUPDATE;", &error));
    // The same window with the same entries, so nothing has to be typed again after a failure.
    d->clickOk();
    alertTexts();
    programtest::turn();
    EXPECT_EQ(w->findChild<DefineCustomFieldsWindow*>(), nullptr);
    EXPECT_TRUE(sqlite(labels).contains(QStringLiteral("Region")));
    EXPECT_NE(sqlite(slots), slotsBefore);
    // Row 2 now holds slot 0 of the first kind, the slot that was still -1 after the failed try.
    EXPECT_EQ(names()->View(1)->customFields[0], 2);
}

TEST_F(NameEditWindowTest, QuickAddSetsUpANameModallyWithTheTypedText) {
    // Save with the typed name: the new record number comes back.
    QTimer::singleShot(0, [this] {
        ASSERT_EQ(windows().size(), 1u);
        NameEditWindow* w = windows().front();
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(child<QLineEdit>(w, "name")->text(), "Quay");
        // A colon is refused in a name. The refusal must not end the modal run, or SetUpItem would
        // return before the second Save.
        typeInto(w, "name", QStringLiteral(":")); // refused first: the run goes on
        click(w, "save");
        EXPECT_EQ(alertTexts().size(), 1);
        typeInto(w, "name", QStringLiteral("Quay"));
        click(w, "save");
    });
    // Blocks until the window is closed; the function queued above does the work meanwhile. View 4
    // again leads to a stored type of 3.
    const int16_t rec = names()->SetUpItem(QStringLiteral("Quay"), nullptr, 4, 0);
    ASSERT_GT(rec, 0);
    EXPECT_EQ(stored(rec)->name, "Quay");
    EXPECT_EQ(stored(rec)->type, 3);
    EXPECT_TRUE(windows().empty());

    QTimer::singleShot(0, [this] { click(windows().front(), "cancel"); });
    EXPECT_EQ(names()->SetUpItem(QStringLiteral("Pier"), nullptr, 2, 0), -1);
    // Cancel gives -1 and leaves nothing behind: the typed text was never written as a name.
    EXPECT_EQ(findName(QStringLiteral("Pier")), -1);
}

// A customer's job type is chosen from the job types list: stored with the customer (where the reports by
// job type read it), shown again when its window opens, and cleared by emptying the field.
TEST_F(NameEditWindowTest, TheJobTypeIsChosenFromTheJobTypesListStoredAndShownAgain) {
    for (const char* name : {"Commercial", "Residential"}) {
        JobTypeDisk type;
        type.name = QString::fromLatin1(name);
        ASSERT_GT(write(gpJobTypeList(), 0, type), 0);
    }
    const int16_t residential = FindEntryByName(kJobTypesListID, 0, QStringLiteral("Residential"));
    ASSERT_GT(residential, 0);
    NameEditWindow* w = open(0, 1);
    ASSERT_NE(w, nullptr);
    typeInto(w, "name", QStringLiteral("Harbor Deck"));
    // The field sits on a tab of its own, which has to be in front before the field can take the
    // focus and the keys.
    ASSERT_TRUE(w->selectTab(QStringLiteral("Job Info")));
    auto* jobType = child<TFComboBox>(w, "jobType");
    ASSERT_TRUE(jobType);
    EXPECT_TRUE(jobType->isEnabled());
    ASSERT_TRUE(jobType->dataSource());
    jobType->setFocus();
    jobType->setExpanded(true);
    programtest::turn();
    // The opened list offers the two stored types, which shows that the box reads the job types
    // list and not the names.
    EXPECT_EQ(jobType->dataSource()->comboList(),
              (QStringList{QStringLiteral("Commercial"), QStringLiteral("Residential")}));
    // Closed again, so that the typing and the Tab that follow go to the field and not to the
    // pop-up.
    jobType->setExpanded(false);
    programtest::turn();
    typeInto(w, "jobType", QStringLiteral("residential"));
    // Typed in lower case and matched without regard to case; on leaving the field the entry's own
    // spelling is put in.
    EXPECT_EQ(jobType->text(), QStringLiteral("Residential"));
    click(w, "save");
    failShown();
    const int16_t rec = findName(QStringLiteral("Harbor Deck"));
    std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    // The customer keeps the type's record number and not its text.
    EXPECT_EQ(n->jobType, residential);

    // Opened again, the window shows it; emptied and saved, the customer has none.
    w = open(rec, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->selectTab(QStringLiteral("Job Info")));
    // The first window closed with its save, so the field is looked up anew in the reopened one.
    jobType = child<TFComboBox>(w, "jobType");
    ASSERT_TRUE(jobType);
    EXPECT_EQ(jobType->text(), QStringLiteral("Residential"));
    // Filling the field on opening must not count as an edit, or the window would ask on every
    // close.
    EXPECT_FALSE(w->isWindowModified());
    if (const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, dir + QStringLiteral("/customer-job-info.png"), true));
    }
    jobType->setFocus();
    // Cleared by hand with Backspace, because typing an empty text would leave the selected one in
    // place.
    jobType->selectAll();
    QTest::keyClick(jobType, Qt::Key_Backspace);
    QTest::keyClick(jobType, Qt::Key_Tab);
    programtest::turn();
    EXPECT_TRUE(w->isWindowModified());
    click(w, "save");
    failShown();
    n = stored(rec);
    ASSERT_TRUE(n);
    // 0 is a customer without a job type; an emptied field must reach the file as that and not
    // keep the old number.
    EXPECT_EQ(n->jobType, 0);
}

TEST_F(NameEditWindowTest, Screenshot) {
    const int16_t rec = addName(QStringLiteral("Riverside Supply"), 3);
    NameEditWindow* w = open(rec, 0);
    ASSERT_NE(w, nullptr);
    typeInto(w, "companyName", QStringLiteral("Riverside Supply"));
    typeBlock(w, "addressBlob", {"Riverside Supply", "12 Main St", "Springfield, IL 62701"});
    click(w, "addressDetails");
    ASSERT_NE(w->addressWindow(), nullptr);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Skipped after the windows have been opened and filled, so those steps are still run without
    // a folder for the pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, dir + QStringLiteral("/name-edit-window.png"), true));
    // The window inside the main window, as the company's other windows are.
    EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {},
                                            dir + QStringLiteral("/name-edit-window-in-main.png"), true));
    EXPECT_TRUE(testsupport::SaveScreenshot(w->addressWindow(), {},
                                            dir + QStringLiteral("/address-details-window.png"), true));
    // Closes the details window without taking anything over, before the other windows are
    // pictured.
    w->addressWindow()->reject();
    programtest::turn();
    // A new vendor's window with the help on taken names.
    NameEditWindow* fresh = open(0, 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(testsupport::SaveScreenshot(fresh, {}, dir + QStringLiteral("/new-vendor-window.png"), true));
    click(fresh, "cancel");
    click(w, "defineFields");
    auto* d = w->findChild<DefineCustomFieldsWindow*>();
    ASSERT_NE(d, nullptr);
    // Two labels with one tick each, in different columns, so the picture shows fields in use for
    // two kinds.
    d->table()->item(0, 0)->setText(QStringLiteral("Website"));
    d->table()->item(0, 1)->setCheckState(Qt::Checked);
    d->table()->item(1, 0)->setText(QStringLiteral("Region"));
    d->table()->item(1, 2)->setCheckState(Qt::Checked);
    programtest::turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(d, {}, dir + QStringLiteral("/custom-fields-window.png"), true));
}

} // namespace
