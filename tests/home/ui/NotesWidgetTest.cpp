// The snapshot's note pad on a company made by the program's start-up, on 20 June 2011: the stored form
// of a general note, writing, assigning and deleting notes by the widget's controls from Company ▸ Company
// Snapshot, what a name row protects (Done, Delete and Next never touch a name), a save the store refuses,
// the names a payroll user sees, and the note found on the customer after the company is opened again.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "core/values/DateText.h"

#include "entries/ui/NameEditWindow.h"
#include "home/NotesWidgetRules.h"
#include "home/SceneClock.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/NotesWidget.h"
#include "home/ui/SnapshotCanvas.h"
#include "home/ui/SnapshotWindow.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTreeWidget>

// Readable failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace home;
using namespace home::ui;

namespace {

const QString kStamped = QStringLiteral("2011-06-20 00:00:00 +0000\t//!#$%^&*_*&^%$#!//\tCall the bank");

TEST(NoteStoredForm, EncodeAndDecode) {
    const QDate june20(2011, 6, 20), july1(2011, 7, 1);
    EXPECT_EQ(EncodeNoteString(QStringLiteral("Call the bank"), june20), kStamped);
    // Stamped again: the old date goes, one marker stays.
    EXPECT_EQ(EncodeNoteString(kStamped, july1),
              QStringLiteral("2011-07-01 00:00:00 +0000\t//!#$%^&*_*&^%$#!//\tCall the bank"));
    const QString twice = QStringLiteral("a") + kNoteSeparator + "b" + kNoteSeparator + "c";
    EXPECT_EQ(EncodeNoteString(twice, june20),
              QStringLiteral("2011-06-20 00:00:00 +0000") + kNoteSeparator + twice);

    struct Case {
        const char* what;
        QString stored;
        QString date, text;
    } cases[] = {
        {"stamped", kStamped, "06/20/2011", "Call the bank"},
        {"offset west of UTC", "2011-06-19 20:00:00 -0400" + kNoteSeparator + "x", "06/20/2011", "x"},
        {"no marker", "Just text", "", "Just text"},
        {"date that does not parse", "yesterday" + kNoteSeparator + "x", "", "x"},
        {"impossible day", "2011-02-30 00:00:00 +0000" + kNoteSeparator + "x", "", "x"},
        {"marker twice", twice, "", twice},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        const DecodedNote d = DecodeNoteString(c.stored);
        EXPECT_EQ(d.dateText, c.date) << c.what;
        EXPECT_EQ(d.text, c.text) << c.what;
    }
    EXPECT_EQ(AssignedNoteText("Prefers e-mail", "06/20/2011", "Call the bank"),
              "Prefers e-mail\n\n06/20/2011:  Call the bank");
    EXPECT_EQ(AssignedNoteText("", "06/20/2011", "Call the bank"), "06/20/2011:  Call the bank");
}

class NotesWidgetTest : public programtest::ProgramCompany {
protected:
    // Noon on the day where the test runs: the company's day is the local calendar day.
    NotesWidgetTest() { clockStart = QDateTime(QDate(2011, 6, 20), QTime(12, 0)); }
    void TearDown() override {
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        DSCSMainView::glides() = true;
        ProgramCompany::TearDown();
    }
    store::Context& ctx() { return *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext(); }
    // A name as its edit window would leave it.
    static void name(const char* text, int type, const char* note = nullptr) {
        Name n{int16_t(type)};
        n.name = QString::fromLatin1(text);
        if (note)
            n.notes = QString::fromLatin1(note);
        EXPECT_GT(write(gpNameList(), 0, n), 0) << text;
    }
    QString noteOf(const char* nameText) {
        const QList<QVariantMap> rows = ctx().fetchDictionaries([&] {
            store::FetchRequest r(
                QStringLiteral("names"),
                store::Predicate::fmt(QStringLiteral("name == %@"), QString::fromLatin1(nameText)));
            r.propertiesToFetch = {QStringLiteral("notePad.note")};
            return r;
        }());
        return rows.isEmpty() ? QStringLiteral("<no name>")
                              : rows[0].value(QStringLiteral("notePad.note")).toString();
    }
    QStringList storedNotes() {
        QStringList out;
        store::FetchRequest r(QStringLiteral("notePads"));
        r.propertiesToFetch = {QStringLiteral("note")};
        for (const QVariantMap& m : ctx().fetchDictionaries(r))
            out << m.value(QStringLiteral("note")).toString();
        out.sort();
        return out;
    }
    CSNotesWidget* openNotes() {
        DSCSMainView::glides() = false;
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("companySnapshot:"));
        if (!item)
            return nullptr;
        if (auto* menu = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT menu->aboutToShow();
        item->trigger();
        programtest::turn();
        snapshot = DSCSWindowController::openWindow();
        if (!snapshot)
            return nullptr;
        auto find = [&]() -> CSNotesWidget* {
            for (const auto& w : snapshot->widgetsInUse())
                if (auto* notes = dynamic_cast<CSNotesWidget*>(w.get()))
                    return notes;
            return nullptr;
        };
        if (!find())
            snapshot->dropWidget(kNotesWidget, QPoint(300, 40));
        programtest::turn();
        return find();
    }
    // The flip runs on the scene's clock: stepped to its end.
    static void finishFlip(CSNotesWidget* notes) {
        for (int step = 0; notes->isFlipping() && step < 40; ++step) {
            SceneClock::shared().advance(0.1);
            programtest::turn();
        }
    }
    static void click(QAbstractButton* b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        programtest::turn();
    }
    static void selectRow(CSNotesWidget* notes, const QString& text) {
        QTreeWidget* t = notes->table();
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->text(0) == text) {
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                                  t->visualItemRect(t->topLevelItem(i)).center());
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    void writeNote(CSNotesWidget* notes, const QString& text) {
        click(notes->newButton());
        QTest::keyClicks(notes->editor(), text);
        click(notes->doneButton());
    }
    void assignTo(CSNotesWidget* notes, int kind, const QString& nameText) {
        click(notes->assignButton());
        finishFlip(notes);
        notes->kindButtons()->button(kind)->click();
        notes->nameComboBox()->lineEdit()->clear();
        QTest::keyClicks(notes->nameComboBox()->lineEdit(), nameText);
        click(notes->assignOKButton());
        // The widget turns back to its front.
        finishFlip(notes);
    }
    DSCSWindowController* snapshot = nullptr;
};

TEST_F(NotesWidgetTest, WriteAssignAndFindTheNoteOnTheCustomer) {
    name("Acme Corp", 0, "Prefers e-mail");
    name("Able Supply", 1);
    CSNotesWidget* notes = openNotes();
    ASSERT_TRUE(notes);
    writeNote(notes, "Call the bank");
    EXPECT_EQ(storedNotes(), (QStringList{kStamped, "Prefers e-mail"}));
    ASSERT_EQ(notes->table()->topLevelItemCount(), 1);
    EXPECT_EQ(notes->table()->topLevelItem(0)->text(0), "Call the bank");
    EXPECT_EQ(notes->table()->topLevelItem(0)->text(1), DateToNSString(QDate(2011, 6, 20)));
    EXPECT_FALSE(notes->table()->isColumnHidden(1));
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {},
                                                QString::fromLocal8Bit(dir) + "/snapshot-notes.png", true));
    }

    // Assigned to the customer: appended after an empty line, the general note and the old entry gone.
    selectRow(notes, "Call the bank");
    assignTo(notes, 0, "Acme Corp");
    EXPECT_EQ(noteOf("Acme Corp"), "Prefers e-mail\n\n06/20/2011:  Call the bank");
    EXPECT_EQ(storedNotes(), QStringList{"Prefers e-mail\n\n06/20/2011:  Call the bank"});
    EXPECT_EQ(notes->table()->topLevelItemCount(), 0);

    // To a vendor without a note: the one line.
    writeNote(notes, "Order paper");
    selectRow(notes, "Order paper");
    assignTo(notes, 1, "Able Supply");
    EXPECT_EQ(noteOf("Able Supply"), "06/20/2011:  Order paper");

    // Under "Customer Notes" the date column goes; a name with a note reads black.
    notes->filterMenu()->setCurrentIndex(1);
    EXPECT_TRUE(notes->table()->isColumnHidden(1));
    // A double click on the customer opens its window on the Notes tab.
    QTreeWidget* t = notes->table();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->text(0), "Acme Corp");
    EXPECT_EQ(t->topLevelItem(0)->foreground(0).color(), QColor(Qt::black));
    Q_EMIT t->itemDoubleClicked(t->topLevelItem(0), 0);
    programtest::turn();
    bool opened = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all << top;
        for (QWidget* w : all)
            opened = opened || (dynamic_cast<entries::NameEditWindow*>(w) && w->isVisible());
    }
    EXPECT_TRUE(opened);
    failShown();

    // The store stays sound, and the note is the customer's after the company is opened again.
    snapshot->performClose();
    programtest::turn();
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_EQ(noteOf("Acme Corp"), "Prefers e-mail\n\n06/20/2011:  Call the bank");
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {companyFile(), QStringLiteral("PRAGMA integrity_check;")});
    if (sqlite.waitForFinished(10000)) {
        EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "ok");
    }
}

TEST_F(NotesWidgetTest, ANameRowIsNeverDeletedOrRewritten) {
    name("Acme Corp", 0, "Prefers e-mail");
    CSNotesWidget* notes = openNotes();
    ASSERT_TRUE(notes);
    writeNote(notes, "Call the bank");
    selectRow(notes, "Call the bank");
    const store::ObjectId general = notes->curNotePad();
    ASSERT_FALSE(general.isNull());
    notes->filterMenu()->setCurrentIndex(1);
    selectRow(notes, "Acme Corp");
    EXPECT_EQ(notes->curNotePad(), general) << "a name row leaves the current note";
    QTest::keyClick(notes->table(), Qt::Key_Delete);
    programtest::turn();
    notes->nextGeneralNote();
    notes->prevGeneralNote();
    // Done with an empty editor deletes only a general note being edited, never the name's.
    click(notes->newButton());
    click(notes->doneButton());
    EXPECT_EQ(noteOf("Acme Corp"), "Prefers e-mail");
    EXPECT_EQ(storedNotes(), (QStringList{kStamped, "Prefers e-mail"}));
    // The table's Delete key takes a general note away.
    notes->filterMenu()->setCurrentIndex(0);
    selectRow(notes, "Call the bank");
    QTest::keyClick(notes->table(), Qt::Key_Delete);
    programtest::turn();
    EXPECT_EQ(storedNotes(), QStringList{"Prefers e-mail"});
    failShown();
    snapshot->performClose();
}

TEST_F(NotesWidgetTest, ARefusedSaveKeepsTheEditorAndTheText) {
    CSNotesWidget* notes = openNotes();
    ASSERT_TRUE(notes);
    store::Error error;
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ZNOTEPADS BEGIN SELECT RAISE(ABORT, 'refused'); END;",
        &error));
    click(notes->newButton());
    QTest::keyClicks(notes->editor(), "Call the bank");
    click(notes->doneButton());
    EXPECT_TRUE(notes->editing());
    EXPECT_EQ(notes->editor()->toPlainText(), "Call the bank");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].message.contains("could not be saved"));
    alerts.shown.clear();
    EXPECT_TRUE(storedNotes().isEmpty());
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec("DROP TRIGGER refuse;", &error));
    click(notes->doneButton());
    EXPECT_FALSE(notes->editing());
    EXPECT_EQ(storedNotes(), QStringList{kStamped});
    failShown();
    snapshot->performClose();
}

TEST_F(NotesWidgetTest, APayrollUserSeesEmployeesOnly) {
    name("Acme Corp", 0);
    name("Able Supply", 1);
    name("Pat Worker", 2, "Starts Monday");
    auto payroll = std::make_shared<TFUserMO>();
    payroll->userUUID = QStringLiteral("payroll-user");
    payroll->roles = {TFRoleMO{kPayrollRoleType, QStringLiteral("Payroll")}};
    UsersMgr::sharedInstance().setCurrentUser(payroll);
    CSNotesWidget* notes = openNotes();
    ASSERT_TRUE(notes);
    for (int filter : {1, 2}) {
        notes->filterMenu()->setCurrentIndex(filter);
        EXPECT_EQ(notes->table()->topLevelItemCount(), 0) << filter;
    }
    notes->filterMenu()->setCurrentIndex(3);
    ASSERT_EQ(notes->table()->topLevelItemCount(), 1);
    EXPECT_EQ(notes->table()->topLevelItem(0)->text(0), "Pat Worker");
    notes->filterMenu()->setCurrentIndex(0);
    writeNote(notes, "Call the bank");
    selectRow(notes, "Call the bank");
    click(notes->assignButton());
    EXPECT_EQ(notes->nameComboBox()->count(), 0) << "no customer is offered";
    // Asked again at OK: a customer typed in is refused.
    QTest::keyClicks(notes->nameComboBox()->lineEdit(), "Acme Corp");
    click(notes->assignOKButton());
    EXPECT_EQ(noteOf("Acme Corp"), "");
    notes->kindButtons()->button(2)->click();
    EXPECT_EQ(notes->nameComboBox()->count(), 1);
    snapshot->performClose();
}

TEST(NotePaperHeader, TheTopEdgeStepsEveryFourPoints) {
    // Ten points wide, 12 high: two steps (x = 4 and 8), then straight on to the right edge, down, back.
    const QPolygonF expected{{0, 1}, {4, 1}, {4, 5}, {8, 5}, {8, 1}, {10, 1}, {10, 12}, {0, 12}, {0, 1}};
    EXPECT_EQ(CSNotesWidgetViewHeader::outline(10, 12), expected);
    // Narrower than a step: the plain box.
    EXPECT_EQ(CSNotesWidgetViewHeader::outline(3, 12), (QPolygonF{{0, 1}, {3, 1}, {3, 12}, {0, 12}, {0, 1}}));
}

} // namespace
