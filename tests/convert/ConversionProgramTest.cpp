// Opening an older company file in the program as it starts: File ▸ Open Company… on Acme.tf2009, the
// upgrade question answered by key, the converted company open with its data and the old file renamed; an
// unrecognised file gives its error and the start window comes back.

#include "support/ConvertFixtures.h"

#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "program/ui/ProgramStartUp.h"
#include "store/Context.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace converttest;

namespace {

// Three rounds, since an event handled in one round may defer work, and that work may post events
// which only the next round delivers.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Reads the accounts of the fixture's older file and writes them into a new store of the current model.
class AccountsConverter : public convert::TFFileConverter {
public:
    using TFFileConverter::TFFileConverter;
    void convertContents() override {
        // Leaving here is harmless to sqlite: the source is not open yet, so there is no handle to
        // release.
        if (!createDestinationFile())
            return;
        sqlite3* db = nullptr;
        // Opened read-only, so this connection cannot change the older file while its rows are
        // copied.
        sqlite3_open_v2(QFile::encodeName(source()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT recNum, name FROM accounts ORDER BY recNum", -1, &s, nullptr);
        store::Context& c = *document()->managedObjectContext();
        // The rows come in the order of their record numbers. Each becomes a new object in the
        // document's context, and the single save comes after the loop.
        while (sqlite3_step(s) == SQLITE_ROW) {
            store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
            account->setValue(u"recNum", sqlite3_column_int(s, 0));
            account->setValue(u"name",
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            setActivityMsg(QStringLiteral("Accounts"), false, quint64(sqlite3_column_int(s, 0)));
        }
        // The statement goes before its connection, because sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(s);
        sqlite3_close(db);
        saveAndCloseDocument();
    }
    QString colloquialVersionName() const override { return QStringLiteral("TF2009"); }
    QString colloquialFileName() const override { return QStringLiteral("Tallyfold 2009 company file"); }
};

// Answers modal windows as they come up, one action per window, in order; other windows (the progress
// window) are left alone.
class ModalAnswers {
public:
    using Action = std::function<void(QWidget*)>;
    // A modal window keeps the test's own code waiting but still runs the event loop, so a 20 ms
    // timer looks for the window from inside that loop. The object has to outlive the windows it
    // answers.
    ModalAnswers() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_actions.empty())
                return;

            // Takes the first visible window that the front action fits. A window may stay visible
            // for a moment after its answer, and without the m_last check it would also use up the
            // next action, such as the second of two message boxes.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w == m_last || !m_actions.front().first(w))
                    continue;
                m_last = w;
                // The action is moved out and dropped from the queue before it runs. It may
                // therefore queue further actions itself, and whatever it sets off finds the next
                // one in front.
                Action act = std::move(m_actions.front().second);
                m_actions.pop_front();
                act(w);
                return;
            }
        });
        m_timer.start();
    }
    // Queues behind the answers already there. The cast accepts subclasses of Window too, and
    // since only the front entry is tried, a window that comes up out of order stays unanswered.
    template <class Window>
    void then(Action a) {
        m_actions.emplace_back([](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; }, std::move(a));
    }
    // Before every answer queued so far.
    template <class Window>
    void first(Action a) {
        // Lets a test queue its message box answers and then call openFromMenu, whose panel comes
        // up before those boxes.
        m_actions.emplace_front([](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; }, std::move(a));
    }
    // True as soon as the last action has been taken, which is before that action has run; a
    // caller still has to turn the event loop for what follows.
    bool done() const { return m_actions.empty(); }

private:
    QTimer m_timer;
    std::deque<std::pair<std::function<bool(QWidget*)>, Action>> m_actions;
    // Becomes null when the window is destroyed, so a later window at the same address is not
    // mistaken for the answered one.
    QPointer<QWidget> m_last;
};

class ConversionProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Set before the program starts, so the defaults it reads and writes from then on are in
        // the temporary folder.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        // Copied after the start, so that TearDown gives back the registrations as the running
        // program had them, without the test's converter.
        saved = convert::ConverterRegistry::shared().registrations();
        convert::ConverterRegistry::shared().registerConverter(
            convert::kOlderSchemaFile, [](const QString& source, const QString& destination) {
                return std::make_unique<AccountsConverter>(source, destination);
            });
        folder = dir.filePath(QStringLiteral("Books"));
        QDir().mkpath(folder);
        program.finishLaunching({});
        turn();
    }
    void TearDown() override {
        convert::ConverterRegistry::shared().setRegistrations(saved);
        // A company is closed only if the test left one open; the refused file leaves none. The
        // program is terminated after the windows are gone, and the defaults file is let go last,
        // so that terminating still meets the temporary one.
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        TheStartWindow().closeTheDispatchWindow();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // File ▸ Open Company… with the file chosen in the panel.
    void openFromMenu(const QString& path) {
        // An ASSERT in this helper leaves only the helper. The test body goes on and then fails at
        // its own checks, so the first failure reported is the one to look at.
        QAction* open = program.mainWindow().findChild<QAction*>(QStringLiteral("openCompany"));
        ASSERT_TRUE(open);
        answers.first<QFileDialog>([path](QWidget* w) {
            auto* panel = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(panel);
            // The name typed into the panel's field, as a user does.
            panel->setDirectory(QFileInfo(path).absolutePath());
            // The name of the field inside Qt's own file dialog; a native panel has no such child.
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(QFileInfo(path).fileName());
            // Return is sent in a later pass of the event loop, when this action is over, so that
            // opening the file does not run inside it. With the field as context, the call is
            // dropped if the field is gone.
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        });
        // Comes after the answer is queued, because the trigger may not return until the panel has
        // closed.
        open->trigger();
    }
    // Takes pictures only on the xcb platform and once the window is exposed; elsewhere it does
    // nothing and the test runs the same.
    static void shoot(QWidget* w, const char* name) {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(w))
            testsupport::SaveScreenshot(w, {}, testsupport::BesideTest(QString::fromLatin1(name)), true);
    }
    QString at(const QString& name) const { return QDir(folder).filePath(name); }

    QTemporaryDir dir;
    QString folder;
    program::Program program;
    std::map<int, convert::ConverterFactory> saved;
    ModalAnswers answers;
};

TEST_F(ConversionProgram, AnOlderFileOpensConvertedAfterTheQuestion) {
    const QString acme = at(QStringLiteral("Acme.tf2009"));
    writeSchemaFile(acme, {{84, QStringLiteral("2009-03-01T00:00:00+0000")}});
    {
        // The connection is closed again inside this block, before the program opens the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(acme).constData(), &db), SQLITE_OK);
        sql(db, "INSERT INTO accounts VALUES (1, 'Checking'), (2, 'Savings'), (3, 'Sales')");
        sqlite3_close(db);
    }
    QString question, noticeText;
    // The two boxes are told apart only by their order: the question first, the notice once the
    // conversion is done. Their texts are kept in locals because the boxes are gone when the
    // checks run.
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        question = box->text() + QLatin1Char('\n') + box->informativeText();
        shoot(box, "conversion-question.png");
        // Return presses the box's default button, so the upgrade goes ahead by the default
        // answer.
        QTest::keyClick(box, Qt::Key_Return);
    });
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        noticeText = box->text() + QLatin1Char('\n') + box->informativeText();
        shoot(box, "conversion-notice.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    openFromMenu(acme);
    // Waits for at most 100 passes of 20 ms, about two seconds and the work done in them, and
    // stops as soon as both boxes have been taken.
    for (int i = 0; i < 100 && !answers.done(); ++i) {
        turn();
        QTest::qWait(20);
    }
    turn();
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(question.contains(QStringLiteral("Acme.tf2009"))) << question.toStdString();
    EXPECT_TRUE(noticeText.contains(QStringLiteral("Acme.tf2012"))) << noticeText.toStdString();
    EXPECT_TRUE(noticeText.contains(QStringLiteral("Acme (TF2009).tf2009")));

    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    QStringList names;
    for (const store::ObjectPtr& account :
         doc->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("accounts"))))
        names << account->value(u"name").toString();
    names.sort();
    EXPECT_TRUE(names.contains(QStringLiteral("Checking")) && names.contains(QStringLiteral("Savings")) &&
                names.contains(QStringLiteral("Sales")))
        << names.join(", ").toStdString();
    // The old name must be gone as well as the new ones present: Acme.tf2009 has become Acme
    // (TF2009).tf2009.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(files.contains(QStringLiteral("Acme.tf2012")));
    EXPECT_TRUE(files.contains(QStringLiteral("Acme (TF2009).tf2009")));
    EXPECT_FALSE(files.contains(QStringLiteral("Acme.tf2009")));
    EXPECT_TRUE(
        QDir(folder).entryList({QStringLiteral(".tfconvert-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // A second, read-only connection, as the company is still open in the program. An intact file
    // answers the check with the single row "ok".
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(at("Acme.tf2012")).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(ConversionProgram, AnUnrecognisedFileIsRefusedAndTheStartWindowReturns) {
    const QString notes = at(QStringLiteral("notes.tf2009"));
    writeBytes(notes, "these are notes, not books");
    const FileState before = stateOf(notes);
    QString shown;
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        shown = box->text() + QLatin1Char('\n') + box->informativeText();
        QTest::keyClick(box, Qt::Key_Return);
    });
    openFromMenu(notes);
    for (int i = 0; i < 50 && !answers.done(); ++i) {
        turn();
        QTest::qWait(20);
    }
    // The start window returns only after the error box has closed, so it gets a wait of its own,
    // at most 20 passes.
    for (int i = 0; i < 20 && !TheStartWindow().isVisible(); ++i) {
        turn();
        QTest::qWait(20);
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("not a company file"))) << shown.toStdString();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(TheStartWindow().isVisible());
    EXPECT_EQ(stateOf(notes), before);
}

} // namespace
