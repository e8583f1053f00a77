// Opening an older company file in the program as it starts: File ▸ Open Company… on Acme.tf2009, the
// upgrade question answered by key, the converted company open with its data and the old file renamed; an
// unrecognised file gives its error and the start window comes back. A Mac 2005 company's chart, its
// receivables register and its memorized ageing report show the figures sqlite adds up in the new store.

#include "support/ConvertFixtures.h"
#include "support/LegacyCompanyBuilder.h"
#include "support/LegacyFileBuilder.h"
#include "support/SchemaFixture.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "app/ui/WorkingMsgWindow.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "convert/conversion/SchemaUpdater.h"
#include "convert/ui/AdminPasswordSheet.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "dict/gen/OldfilesLayouts.h"
#include "kit/CompanyWindowArea.h"
#include "prefs/PrefGroups.h"
#include "program/ui/ProgramStartUp.h"
#include "records/ByteOrder.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportLayout.h"
#include "store/Context.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"
#include "transactions/txlist/TxList.h"
#include "users/PasswordVerifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>

using namespace converttest;

namespace {

// Handles pending events and then the work put off to the run loop. Either can give rise to the
// other, an event deferring work and that work posting an event, so one pass would not be enough;
// the fixed three passes also end when something keeps reposting itself.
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
    // Stops at once when the new file cannot be made, before any object is inserted; the
    // failed-write test sends it down this way and expects the reason "is a folder". Otherwise it
    // copies the rows in the order of their record numbers and saves them together at the end,
    // which is where that test's FailingSave makes it fail.
    void convertContents() override {
        if (!createDestinationFile())
            return;
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(source()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT recNum, name FROM accounts ORDER BY recNum", -1, &s, nullptr);
        store::Context& c = *document()->managedObjectContext();
        while (sqlite3_step(s) == SQLITE_ROW) {
            store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
            account->setValue(u"recNum", sqlite3_column_int(s, 0));
            // The text belongs to the statement and is gone at its next step; QString::fromUtf8
            // copies it in time.
            account->setValue(u"name",
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            setActivityMsg(QStringLiteral("Accounts"), false, quint64(sqlite3_column_int(s, 0)));
        }
        // The statement goes first: sqlite3_close refuses a connection that still has one open.
        sqlite3_finalize(s);
        sqlite3_close(db);
        saveAndCloseDocument();
    }
    QString colloquialVersionName() const override { return QStringLiteral("TF2009"); }
    QString colloquialFileName() const override { return QStringLiteral("Tallyfold 2009 company file"); }
};

// The real upgrade, with each step's progress text noted as the progress window shows it while the step
// runs (and a picture of the window at the first step).
class WatchedSchemaUpdater : public convert::SchemaUpdater {
public:
    WatchedSchemaUpdater(const QString& source, const QString& destination, QStringList* shown)
        : SchemaUpdater(source, destination), m_shown(shown) {}

protected:
    // Takes the real map of steps and puts a wrapper around each one in place, keeping the schema
    // numbers as keys, so the updater runs the same steps in the same order without knowing that
    // it is watched.
    std::map<int, Step> updateSteps() override {
        std::map<int, Step> steps = SchemaUpdater::updateSteps();
        // The wrapper's capture moves the real step out before the assignment puts the wrapper in
        // its place, so nothing is lost. n is copied under its own name because a structured
        // binding cannot be captured directly before C++20.
        for (auto& [n, step] : steps)
            step = [this, n = n, real = std::move(step)] {
                // The window is looked for when the step runs, not when the map is built, since it
                // need not be showing by then. Without a visible one, nothing is noted for this
                // step.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<WorkingMsgWindow*>(w); window && window->isVisible()) {
                        *m_shown << window->progressText()->text();
                        // The first step goes to the number after the file's own: a file of schema
                        // 84 is pictured at step 85 and not again.
                        if (n == fromSchemaNumber() + 1)
                            shootProgress(window);
                    }
                real();
            };
        return steps;
    }

private:
    // Pictures are taken on X11 alone; on another platform this does nothing, and no check depends
    // on the picture. The wait lets the window come up before it is copied.
    static void shootProgress(QWidget* w) {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(w))
            testsupport::SaveScreenshot(
                w, {}, testsupport::BesideTest(QStringLiteral("schema-upgrade-progress.png")), true);
    }
    QStringList* m_shown;
};

// Answers modal windows as they come up, one action per window, in order; other windows (the progress
// window) are left alone.
class ModalAnswers {
public:
    using Action = std::function<void(QWidget*)>;
    // A modal window runs its own event loop, and the test's code stands still until it closes.
    // The timer goes on firing inside that loop, which is how the answers get in. On each tick at
    // most one window is answered: standing answers are tried first for a window, then the front
    // of the queue.
    ModalAnswers() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The window answered last may still be visible, either because its action is
                // still running or because its loop has not ended yet; skipping it keeps one
                // window from using up two answers.
                if (!w->isVisible() || w == m_last)
                    continue;
                // Windows that may come any number of times are answered whenever they do.
                for (auto& [matches, act] : m_standing)
                    if (matches(w)) {
                        // Set before the action runs: the action may turn the event loop, and a
                        // tick in there must already know this window as answered.
                        m_last = w;
                        ++m_standingAnswered;
                        act(w);
                        // No further window is looked at after an action, because it may have
                        // deleted some of those in the list.
                        return;
                    }
                // The front entry alone is compared, so a window out of turn is left open until
                // the entries before its own are used. If they do not match, the queue stays
                // filled and openAndAnswer() runs into its time limit.
                if (!m_actions.empty() && m_actions.front().first(w)) {
                    m_last = w;
                    // Moved out and taken off the queue before it runs, so a nested tick sees the
                    // next entry, and an entry added during the action cannot disturb the one
                    // running.
                    Action act = std::move(m_actions.front().second);
                    m_actions.pop_front();
                    act(w);
                    return;
                }
            }
        });
        m_timer.start();
    }
    // Goes by class alone, subclasses included: whatever message box comes next takes a
    // QMessageBox entry, so the order of queuing decides which answer it gets.
    template <class Window>
    void then(Action a) {
        m_actions.emplace_back([](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; }, std::move(a));
    }
    // Before every answer queued so far.
    template <class Window>
    void first(Action a) {
        m_actions.emplace_front([](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; }, std::move(a));
    }
    // A message box that says the text, once its texts are set.
    void thenBox(const QString& saying, Action a) {
        // The comparison is repeated at each tick, so a box that becomes visible before its texts
        // are complete is passed over and matched later. Both texts are searched, joined by a
        // space.
        m_actions.emplace_back(
            [saying](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                return box && (box->text() + QLatin1Char(' ') + box->informativeText()).contains(saying);
            },
            std::move(a));
    }
    // Every window that matches, whenever it comes, before the queued answers.
    void always(std::function<bool(QWidget*)> matches, Action a) {
        m_standing.emplace_back(std::move(matches), std::move(a));
    }
    // True as soon as the last entry is taken off, which is before its action has finished;
    // standing answers do not count. Whoever waits for this has to let the loop turn once more.
    bool done() const { return m_actions.empty(); }
    int standingAnswered() const { return m_standingAnswered; }

private:
    QTimer m_timer;
    std::deque<std::pair<std::function<bool(QWidget*)>, Action>> m_actions;
    std::vector<std::pair<std::function<bool(QWidget*)>, Action>> m_standing;
    int m_standingAnswered = 0;
    // A QPointer turns null when its window is deleted, so a new window that happens to get the
    // same address is not mistaken for the old one.
    QPointer<QWidget> m_last;
};

// Starts the whole program for each test on a temporary Books folder and drives it through its
// menu and windows. A test writes its company file, queues in answers what to do with the windows
// to come, and then calls openAndAnswer(); the file panel's own answer is put before the queue
// there. SetUp registers the simple AccountsConverter for the older schema kind, and a test that
// wants the real conversion registers another or puts saved back.
class ConversionProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        // Kept before the test's converter goes in, so that TearDown can put the program's own set
        // back; the tests on .tfmd files use it to get the real converters.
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
        // The company is closed before the program is ended, and the settings file is given up
        // last, so that settings written while closing still go to the temporary folder.
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        TheStartWindow().closeTheDispatchWindow();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // File ▸ Open Company… with the file chosen in the panel.
    void openFromMenu(const QString& path) {
        QAction* open = program.mainWindow().findChild<QAction*>(QStringLiteral("openCompany"));
        ASSERT_TRUE(open);
        // Queued at the front because the panel comes up before the question and the notice, whose
        // answers the test has queued already.
        answers.first<QFileDialog>([path](QWidget* w) {
            auto* panel = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(panel);
            // The name typed into the panel's field, as a user does.
            panel->setDirectory(QFileInfo(path).absolutePath());
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(QFileInfo(path).fileName());
            // The key is sent on a later turn, so this action has returned before the panel
            // closes. With the field as the timer's context, nothing is sent if the field is gone
            // by then.
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        });
        open->trigger();
    }
    // Opens the file from the menu and lets the queued answers come: a conversion takes as long as the
    // machine makes it, so it is given a minute.
    void openAndAnswer(const QString& path) {
        openFromMenu(path);
        QElapsedTimer waited;
        waited.start();
        // The limit keeps a window that did not come from hanging the test: the loop ends, and
        // done() is then false for the test to check.
        while (!answers.done() && waited.elapsed() < 60000) {
            turn();
            QTest::qWait(20);
        }
        turn();
    }
    static void shoot(QWidget* w, const char* name) {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(w))
            testsupport::SaveScreenshot(w, {}, testsupport::BesideTest(QString::fromLatin1(name)), true);
    }
    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    // The designer is not beside the tests: the upgrade's templates that ask for it get its warning.
    void answerDesignerWarnings() {
        answers.always(
            [](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                return box && box->informativeText().contains(QStringLiteral("template designer"));
            },
            [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    }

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
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(acme).constData(), &db), SQLITE_OK);
        sql(db, "INSERT INTO accounts VALUES (1, 'Checking'), (2, 'Savings'), (3, 'Sales')");
        sqlite3_close(db);
    }
    QString question, noticeText;
    // Both boxes are plain message boxes, told apart by order: the question comes before the
    // conversion and the notice after it.
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        question = box->text() + QLatin1Char('\n') + box->informativeText();
        shoot(box, "conversion-question.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        noticeText = box->text() + QLatin1Char('\n') + box->informativeText();
        shoot(box, "conversion-notice.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    openAndAnswer(acme);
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
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(files.contains(QStringLiteral("Acme.tf2012")));
    EXPECT_TRUE(files.contains(QStringLiteral("Acme (TF2009).tf2009")));
    EXPECT_FALSE(files.contains(QStringLiteral("Acme.tf2009")));
    EXPECT_TRUE(
        QDir(folder).entryList({QStringLiteral(".tfconvert-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // The store is open in the program as well; a separate read-only connection lets sqlite judge
    // the file on disk. A sound file gives a single row, "ok".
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

// An older file that already has the company extension: the converted file takes its name, and the old
// file moves aside with its journal, which never meets the new file.
TEST_F(ConversionProgram, TheOldFilesJournalMovesAsideWithItWhenTheNewFileTakesItsName) {
    const QString acme = at(QStringLiteral("Acme.tf2012"));
    // A store of an older model the program ships: its conversion result takes its name.
    store::Error e;
    const auto older = store::CoreDataSimpleDocument::modelForURL(
        QDir(store::modelFolder()).filePath(QStringLiteral("TF2012 R2.tfmodel")), false, &e);
    ASSERT_TRUE(older) << e.description().toStdString();
    ASSERT_TRUE(writeStore(acme, older));
    // A journal the old file's crash left (its first byte 0, so that the old file still reads as it is).
    const QByteArray journal =
        QByteArray(8, '\0') + QByteArray("the old file's journal").leftJustified(512, '.');
    writeBytes(acme + QStringLiteral("-journal"), journal);
    QStringList said;
    for (int i = 0; i < 2; ++i)
        answers.then<QMessageBox>([&said](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            said << box->text() + QLatin1Char(' ') + box->informativeText();
            QTest::keyClick(box, Qt::Key_Return);
        });
    openAndAnswer(acme);
    ASSERT_TRUE(answers.done()) << said.join(" / ").toStdString();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), acme);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // The suffix is left to the program and found by pattern; the notice must then quote the name
    // that was found.
    const QStringList aside = QDir(folder).entryList({QStringLiteral("Acme (*).tf2012")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << files.join(", ").toStdString();
    EXPECT_TRUE(said.value(1).contains(aside[0])) << said.join(" / ").toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("Acme.tf2012-journal"))) << files.join(", ").toStdString();
    // Equal bytes show more than that the journal moved: sqlite neither played it back nor emptied
    // it on the way.
    EXPECT_EQ(readBytes(at(aside[0] + QStringLiteral("-journal"))), journal)
        << files.join(", ").toStdString();
}

// The sums of the converted file's lines by account, as sqlite adds them: record number -> amount.
std::map<int, double> lineSums(const QString& path) {
    const auto model = store::CoreDataSimpleDocument::currentModel();
    const store::EntityDesc* targs = model->entity(u"targs");
    const store::EntityDesc* accounts = model->entity(u"accounts");
    // Table and column names come from the model, so the query follows it when a name changes. The
    // join drops accounts without lines; callers take a missing number as 0. sqlite's total()
    // gives a floating number even for no values, where sum() would give null. GROUP BY 1 groups
    // by the first column, the record number.
    const QByteArray query = "SELECT a." + accounts->property(u"recNum")->column + ", total(t." +
                             targs->property(u"amount")->column + ") FROM " + targs->table + " t JOIN " +
                             accounts->table + " a ON a.Z_PK = t." + targs->property(u"accntMO")->column +
                             " GROUP BY 1";
    std::map<int, double> sums;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW)
        sums[sqlite3_column_int(s, 0)] = sqlite3_column_double(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sums;
}

constexpr int16_t kArAgingSummary = 12;

// Two columns sqlite answers over the file, as record number -> figure.
std::map<int, double> figures(const QString& path, const char* query) {
    std::map<int, double> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW)
        out[sqlite3_column_int(s, 0)] = sqlite3_column_double(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The amount texts of a report's row for the axis entry `key` (a name; the total with 0), left to right.
QStringList rowAmounts(ReportDefType* report, int16_t key) {
    QStringList out;
    const Report* r = static_cast<const Report*>(report->tree->view);
    const NodeTreeType& rows = *report->rowTree;
    // The index turns an axis entry's number into its node: 0 means the top node, which holds the
    // total. A number beyond the index gives -1, as does a negative one, which becomes very large
    // as size_t, and the list comes back empty.
    const int32_t node = key == 0 ? 0 : size_t(key) < rows.index.size() ? rows.index[size_t(key)] : -1;
    if (!r || node < 0)
        return out;
    for (size_t row = 0; row < r->rows.size(); ++row) {
        if (r->rows[row].nodeId != node || r->rows[row].kind == kEntryHeading)
            continue;
        // Hidden columns, headings and blank cells add nothing, so the list can be shorter than
        // the row of cells and a position in it does not name a column. The callers take the last
        // text, the one furthest to the right.
        for (size_t col = 0; col < r->cols.size(); ++col)
            if (r->cols[col].shown && r->cols[col].kind != kEntryHeading)
                if (const QString text = FormatCellValue(r, int32_t(row), int32_t(col)); !text.isEmpty())
                    out << text;
    }
    return out;
}

// Takes its own copy because remove() changes the string: "$1,234.50" becomes "1234.50" and then
// 1234.5. Text that is no number gives 0.
double amountOf(QString text) {
    return text.remove(QLatin1Char(',')).remove(QLatin1Char('$')).toDouble();
}

TEST_F(ConversionProgram, ASchema84FileBecomesACompanyWithItsChartOfAccounts) {
    QStringList progress;
    convert::ConverterRegistry::shared().registerConverter(
        convert::kOlderSchemaFile, [&progress](const QString& source, const QString& destination) {
            return std::make_unique<WatchedSchemaUpdater>(source, destination, &progress);
        });
    const QString acme = at(QStringLiteral("Acme.tf2009"));
    schemafixture::Options options;
    options.version = 84;
    QString error;
    ASSERT_TRUE(schemafixture::write(acme, options, &error)) << error.toStdString();
    // The windows are queued in the order they come: question, owner password, notice. The
    // designer's warnings can come in between at any point, since standing answers are not part of
    // the order.
    answers.thenBox(QStringLiteral("earlier version"),
                    [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    // The older file's owner password, which the upgrade kept only as its verifier.
    answers.then<QInputDialog>([](QWidget* w) {
        auto* field = w->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        QTest::keyClicks(field, QString::fromLatin1("sesame"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    answerDesignerWarnings();
    answers.thenBox(QStringLiteral("was updated"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    openAndAnswer(acme);
    ASSERT_TRUE(answers.done());
    // The templates the upgrade marked for re-saving waited for the designer, which is not beside the tests.
    EXPECT_GT(answers.standingAnswered(), 0);
    EXPECT_EQ(progress.value(0), "Updating database to version 85");
    EXPECT_EQ(progress.value(progress.size() - 1), "Updating database to version 199");
    // One text is noted for each step that runs while the progress window shows, so the nine texts
    // stand for nine steps, from 85 to 199.
    EXPECT_EQ(progress.size(), 9) << progress.join(" | ").toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(files, QStringList({"Acme (TF2009).tf2009", "Acme.tf2012"}));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // Lists > Chart of Accounts: the file's accounts, each bank and receivables balance the sum of its lines.
    QAction* chartCommand = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("command122"));
    ASSERT_TRUE(chartCommand && chartCommand->isEnabled());
    chartCommand->trigger();
    turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_TRUE(chart);
    const std::map<int, double> sums = lineSums(at(QStringLiteral("Acme.tf2012")));
    for (const auto& [recNum, name] : schemafixture::accounts()) {
        centers::ObjectFilterProxy* node = chart->nodeForAccount(qint16(recNum));
        ASSERT_TRUE(node) << name.toStdString();
        EXPECT_TRUE(chart->cellText(node, QStringLiteral("Name")).contains(name)) << name.toStdString();
        const QString balance = chart->cellText(node, QStringLiteral("Balance"));
        // An account may show no balance and is then passed over. For the others the text loses
        // its commas and dollar sign, and an account without lines counts as 0.00.
        if (!balance.isEmpty()) {
            const double shown =
                QString(balance).remove(QLatin1Char(',')).remove(QLatin1Char('$')).toDouble();
            EXPECT_DOUBLE_EQ(shown, sums.count(recNum) ? sums.at(recNum) : 0.0) << name.toStdString();
        }
    }
    // A fixed figure besides the comparison above, which would also pass if all the balances were
    // blank.
    EXPECT_EQ(chart->cellText(chart->nodeForAccount(1), QStringLiteral("Balance")), "105.00");
    shoot(program.mainWindow().window(), "schema-upgrade-chart.png");
}

TEST_F(ConversionProgram, AFileFromBeforeTemplatesGetsThemWhenItFirstOpens) {
    convert::ConverterRegistry::shared().registerConverter(convert::kOlderSchemaFile,
                                                           &convert::SchemaUpdater::converterWithDB);
    const QString acme = at(QStringLiteral("Acme.tf2006"));
    schemafixture::Options options;
    options.version = 60;
    // Without an owner password the program has nothing to ask at opening, so no password window
    // is queued, unlike in the test before.
    options.ownerPassword.clear();
    QString error;
    ASSERT_TRUE(schemafixture::write(acme, options, &error)) << error.toStdString();
    answerDesignerWarnings();
    QStringList boxes;
    for (const char* saying : {"earlier version", "was updated"}) // the question, the notice
        answers.thenBox(QString::fromLatin1(saying), [&boxes](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            boxes << box->text() + QLatin1Char(' ') + box->informativeText();
            QTest::keyClick(w, Qt::Key_Return);
        });
    openAndAnswer(acme);
    ASSERT_TRUE(boxes.join(QString()).contains(QStringLiteral("Acme.tf2012")))
        << boxes.join(" | ").toStdString();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    store::Context& c = *doc->managedObjectContext();
    EXPECT_FALSE(c.fetch(store::FetchRequest(QStringLiteral("formTemplate"))).empty());
    QStringList keys;
    for (const store::ObjectPtr& setting : c.fetch(store::FetchRequest(QStringLiteral("companySettings"))))
        keys << setting->value(u"key").toString();
    for (const char* dropped : {"cDidAddTemplateRecNumToMastersTable", "cAppPackageContainsNewTemplates",
                                "cDidUpdatePreviousVersionSchemaKey", "cSalesReceiptTemplatesNeedFixing"})
        EXPECT_FALSE(keys.contains(QString::fromLatin1(dropped))) << dropped;
    EXPECT_TRUE(QDir(folder).exists(QStringLiteral("Acme (TF2006).tf2006")));
    EXPECT_TRUE(boxes.value(1).contains(QStringLiteral("Tallyfold 2006 company file")))
        << boxes.value(1).toStdString();
}

TEST_F(ConversionProgram, AnUnrecognisedFileIsRefusedAndTheStartWindowReturns) {
    const QString notes = at(QStringLiteral("notes.tf2009"));
    writeBytes(notes, "these are notes, not books");
    const FileState before = stateOf(notes);
    QString shown;
    // This entry takes whatever message box comes first. If the upgrade question came up for such
    // a file, it would land here and the text check below would fail.
    answers.then<QMessageBox>([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        shown = box->text() + QLatin1Char('\n') + box->informativeText();
        QTest::keyClick(box, Qt::Key_Return);
    });
    openAndAnswer(notes);
    QElapsedTimer waited;
    waited.start();
    // openAndAnswer() is over once the box is answered; the start window may come a little later,
    // so it is waited for separately.
    while (!TheStartWindow().isVisible() && waited.elapsed() < 60000) {
        turn();
        QTest::qWait(20);
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("not a company file"))) << shown.toStdString();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(TheStartWindow().isVisible());
    EXPECT_EQ(stateOf(notes), before);
}

// A company file of the Mac 2005 edition, made by the record-file layer, opened from the menu.
TEST_F(ConversionProgram, AMac2005FileBecomesACompanyWithItsChartOfAccounts) {
    convert::ConverterRegistry::shared().setRegistrations(saved);
    const QString acme = at(QStringLiteral("Acme.tfmd"));
    std::optional<legacytest::MacBooks> books;
    {
        legacytest::LegacyFileBuilder b(acme, 43, 2);
        ASSERT_TRUE(b.begin());
        ASSERT_TRUE(legacytest::putDefaultPrefs(43, 2));
        // The chart, customers with addresses, invoices and the payments on some of them.
        books = legacytest::putMacCompany();
        ASSERT_TRUE(books);
        // A memorized A/R Aging Summary whose body holds only its end record.
        OldMemRptDataType40 report;
        report.version = 2;
        report.name = QStringLiteral("Receivables by customer");
        report.reportDefType = kArAgingSummary;
        // The size covers both parts of the record and must match the bytes built below: a header
        // filled up with zeros to 96, then the 6 bytes of the end record, 102 in all.
        report.size = 96 + 6;
        std::vector<uint8_t> disk = MemRptDataType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &report);
        disk.resize(96, 0);
        disk.insert(disk.end(), {0x57, 0x44, 0, 0, 0, 0});
        ASSERT_TRUE(b.put({1, 12, {}, 3, disk}));
        ASSERT_TRUE(b.end());
    }
    // Taken after the builder has finished the file, and compared below with the file under its
    // new name: the conversion may read the old file but not change a byte.
    const QByteArray before = legacytest::fileBytes(acme);
    answers.thenBox(QStringLiteral("earlier version"),
                    [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    answerDesignerWarnings();
    // A picture of the progress window while the records move.
    bool progressShot = false;
    // Matches until the first picture is taken; after that the flag makes it refuse the progress
    // window, so the window is left alone.
    answers.always([&progressShot](
                       QWidget* w) { return !progressShot && qobject_cast<WorkingMsgWindow*>(w) != nullptr; },
                   [&progressShot](QWidget* w) {
                       progressShot = true;
                       shoot(w, "legacy-conversion-progress.png");
                   });
    answers.thenBox(QStringLiteral("was updated"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    openAndAnswer(acme);
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"Acme (TF2005).tfmd", "Acme.tf2012"}));
    EXPECT_EQ(legacytest::fileBytes(at(QStringLiteral("Acme (TF2005).tfmd"))), before);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    QAction* chartCommand = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("command122"));
    ASSERT_TRUE(chartCommand && chartCommand->isEnabled());
    chartCommand->trigger();
    turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_TRUE(chart);
    // Each account's balance as the chart shows it is the sum of its lines in the store, and the builder's.
    const std::map<int, double> sums = lineSums(at(QStringLiteral("Acme.tf2012")));
    const struct {
        uint32_t recNum;
        const char* name;
    } chartRows[] = {{legacytest::kBookChecking, "Checking"},
                     {legacytest::kBookReceivables, "Accounts Receivable"},
                     {legacytest::kBookUndeposited, "Undeposited Funds"},
                     {legacytest::kBookSales, "Sales"}};
    for (const auto& row : chartRows) {
        centers::ObjectFilterProxy* node = chart->nodeForAccount(qint16(row.recNum));
        ASSERT_TRUE(node) << row.name;
        EXPECT_TRUE(chart->cellText(node, QStringLiteral("Name")).contains(QString::fromLatin1(row.name)))
            << row.name;
        const double sum = sums.count(int(row.recNum)) ? sums.at(int(row.recNum)) : 0.0;
        // Three sources have to agree: the builder's whole cents, sqlite's sum over the new store
        // and the chart's text. The builder counts in cents, so 84575 is compared as 845.75.
        EXPECT_DOUBLE_EQ(sum, double(books->accountCents.at(row.recNum)) / 100) << row.name;
        const QString balance = chart->cellText(node, QStringLiteral("Balance"));
        if (row.recNum != legacytest::kBookSales) { // income shows no balance in the chart
            EXPECT_DOUBLE_EQ(QString(balance).remove(QLatin1Char(',')).toDouble(), sum) << row.name;
        }
    }
    if (auto* w = qobject_cast<QWidget*>(chart->window()))
        shoot(w, "legacy-converted-chart.png");
    // The receivables register from the chart's Use Register: every invoice and payment line, ending at
    // what the customers owe by sqlite's sum.
    {
        QTreeView* view = chart->outline();
        const QModelIndex index =
            chart->model()->indexForNode(chart->nodeForAccount(qint16(legacytest::kBookReceivables)), 0);
        // A row outside the visible part has no place to click, so it is scrolled into view before
        // its rectangle is asked for. The click selects the account for which Use Register opens
        // the register.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QPushButton* use = nullptr;
        for (QPushButton* b : chart->widget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Use Register"))
                use = b;
        ASSERT_TRUE(use);
        QTest::mouseClick(use, Qt::LeftButton);
        turn();
        FormWinType* receivables = RegFindWindow(false, int16_t(legacytest::kBookReceivables));
        ASSERT_TRUE(receivables);
        auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(receivables, kRegObjGrid));
        ASSERT_TRUE(grid && grid->regObj() && grid->regObj()->txList);
        // Counts the lines in the store on account 2, the receivables, for comparison with the
        // register's list; the fixed 6 keeps two equal but wrong counts from passing.
        const int64_t arLines =
            sqliteNumber(at(QStringLiteral("Acme.tf2012")),
                         "SELECT count(*) FROM ZTARGS t JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK "
                         "WHERE a.ZRECNUM = 2");
        EXPECT_EQ(int64_t(grid->regObj()->txList->count), arLines);
        EXPECT_EQ(arLines, 6);
        const double owed = sums.at(int(legacytest::kBookReceivables));
        // The sum is a double, and multiplying by 100 can land just beside a whole number; llround
        // brings it back to exact cents before the comparison.
        EXPECT_EQ(RegDataOf(receivables)->endingBal, legacytest::bookMoney(std::llround(owed * 100)));
        int64_t open = 0;
        for (const auto& [customer, cents] : books->openCents)
            open += cents;
        EXPECT_EQ(std::llround(owed * 100), open) << "what is owed is what the invoices keep open";
        if (auto* w = qobject_cast<QWidget*>(FormWinGetWindow(receivables)))
            shoot(w, "legacy-converted-receivables.png");
    }
    // Reports > Memorized Reports lists the converted report, and it opens as the report it was.
    QAction* memorized = nullptr;
    // A menu may be filled when it is about to show. Sending the signals does that without opening
    // it on screen; the actions are looked up in a second pass, since the first may have added
    // menus.
    for (QMenu* menu : program.mainWindow().menuBar()->findChildren<QMenu*>()) {
        Q_EMIT menu->aboutToShow();
        Q_EMIT menu->aboutToHide();
    }
    for (QMenu* menu : program.mainWindow().menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Receivables by customer"))
                memorized = a;
    ASSERT_TRUE(memorized);
    memorized->trigger();
    turn();
    ReportDefType* opened = nullptr;
    QWidget* reportWindow = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport) {
            opened = static_cast<ReportDefType*>(WinGetRefCon(w));
            reportWindow = w;
        }
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->reportDefType, kArAgingSummary);
    EXPECT_GT(opened->memRptRec, 0);
    // Its figures: what each customer owes and the total, as sqlite adds the receivables lines.
    ASSERT_TRUE(RptStabalize(opened));
    const std::map<int, double> owed =
        figures(at(QStringLiteral("Acme.tf2012")),
                "SELECT n.ZRECNUM, total(t.ZAMOUNT) FROM ZTARGS t JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK "
                "JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK WHERE a.ZRECNUM = 2 GROUP BY 1");
    // Even a customer who has paid in full keeps lines in the account, so sqlite gives a row for
    // each of the builder's customers, if need be with the sum 0.
    ASSERT_EQ(owed.size(), books->customers());
    double total = 0;
    for (const auto& [customer, amount] : owed) {
        total += amount;
        EXPECT_DOUBLE_EQ(amount, double(books->openCents.at(uint32_t(customer))) / 100) << customer;
        // The customer's record number is the key on the report's axis; the last amount in the row
        // is the one compared with what the customer owes.
        const QStringList row = rowAmounts(opened, int16_t(customer));
        if (amount == 0.0)
            continue; // a customer who owes nothing has no row
        ASSERT_FALSE(row.isEmpty()) << customer;
        EXPECT_DOUBLE_EQ(amountOf(row.back()), amount) << customer << " " << row.join(u' ').toStdString();
    }
    const QStringList totals = rowAmounts(opened, 0);
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_DOUBLE_EQ(amountOf(totals.back()), total) << totals.join(u' ').toStdString();
    // A fixed total, so that an error common to the builder, sqlite and the report would still
    // show.
    EXPECT_DOUBLE_EQ(total, 845.75);
    shoot(reportWindow, "legacy-converted-aging.png");
}

} // namespace

// An other-platform file whose Admin has a password: the sheet refuses a wrong one and goes on with the
// right one; a cancel ends the conversion and leaves no new file.
TEST_F(ConversionProgram, TheAdminPasswordSheetGuardsAnOtherPlatformFile) {
    convert::ConverterRegistry::shared().setRegistrations(saved);
    // Two passes in one program: first the right password, then the cancel with a file of another
    // name. The first pass closes its company at the end, so the second starts with none open.
    for (const bool cancel : {false, true}) {
        const QString acme = at(cancel ? QStringLiteral("Shut.tfmd") : QStringLiteral("Acme.tfmd"));
        {
            legacytest::LegacyFileBuilder b(acme, 469, 1);
            b.setWriter(15, 7, 101);
            ASSERT_TRUE(b.begin());
            legacytest::WinPrefs prefs;
            prefs.general.createTime = 4242;
            ASSERT_TRUE(legacytest::putWinPrefs(prefs, 469, 1));
            ASSERT_TRUE(legacytest::putWinUser(1, "Admin", "letmein", 4242, 1));
            ASSERT_TRUE(b.end());
        }
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
        answers.thenBox(QStringLiteral("earlier version"),
                        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        answers.then<convert::AdminPasswordSheet>([cancel](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>(QStringLiteral("password"));
            auto* wrong = w->findChild<QLabel*>(QStringLiteral("wrongPassword"));
            ASSERT_TRUE(field && wrong);
            if (cancel) {
                QTest::keyClick(field, Qt::Key_Escape);
                return;
            }
            // The key clicks are handled at once, so the checks right after Return already see the
            // sheet's answer to the wrong password.
            QTest::keyClicks(field, QStringLiteral("letmeout"));
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(w->isVisible()) << "a wrong password is refused";
            EXPECT_FALSE(wrong->text().isEmpty());
            shoot(w, "admin-password-sheet.png");
            // Typing adds to what the field holds; without this the second try could be
            // "letmeoutletmein".
            field->clear();
            QTest::keyClicks(field, QStringLiteral("letmein"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QString failure;
        // What follows the sheet depends on the pass: after a cancel one box with the reason,
        // otherwise the password question of the new company and then the notice, which says "was
        // made" here and not "was updated".
        if (cancel)
            answers.then<QMessageBox>([&failure](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                failure = box->text() + QLatin1Char(' ') + box->informativeText();
                QTest::keyClick(w, Qt::Key_Return);
            });
        else {
            // The new company asks for its owner password: the Admin's.
            answers.then<QInputDialog>([](QWidget* w) {
                auto* field = w->findChild<QLineEdit*>();
                ASSERT_TRUE(field);
                QTest::keyClicks(field, QStringLiteral("letmein"));
                QTest::keyClick(field, Qt::Key_Return);
            });
            answers.thenBox(QStringLiteral("was made"),
                            [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        }
        answerDesignerWarnings();
        openAndAnswer(acme);
        ASSERT_TRUE(answers.done()) << cancel;
        if (cancel) {
            EXPECT_TRUE(failure.contains(QStringLiteral("Win Password Failed"))) << failure.toStdString();
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), before);
            continue;
        }
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        store::Context& ctx = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        // Exactly one setting may hold the owner's password. Its value is a verifier, so it is
        // checked with PasswordVerifier and not compared with the text.
        const auto owner = ctx.fetch(store::FetchRequest(
            QStringLiteral("companySettings"),
            store::Predicate::format(QStringLiteral("key == %@"), {QString::fromLatin1(kOwnerPswdKey)})));
        ASSERT_EQ(owner.size(), 1u);
        EXPECT_TRUE(
            PasswordVerifier::verify(QStringLiteral("letmein"), owner[0]->value(u"value").toString()));
        QueryCloseSystem(false, false, false);
        turn();
    }
}

namespace {

// The new file cannot be made, or its contents cannot be saved: the alert says so and why, the older file
// stays as it was and no new file is left.
TEST_F(ConversionProgram, AFailedWriteOfTheNewFileIsReportedWithItsReason) {
    struct FailingSave : AccountsConverter {
        using AccountsConverter::AccountsConverter;
        // Fails at the save alone, after the accounts have been read and inserted. The caller may
        // pass no place for the error, so the pointer is tested first.
        bool saveContext(store::Context&, store::Error* error) override {
            if (error)
                *error = store::Error::make(QStringLiteral("SQLite"), 13,
                                            QStringLiteral("database or disk is full"));
            return false;
        }
    };
    struct Case {
        const char* what;
        bool saveFails; // else a folder stands where the new file goes
        const char* reason;
    };
    for (const Case& c : {Case{"the file cannot be made", false, "is a folder"},
                          Case{"the save fails", true, "database or disk is full"}}) {
        SCOPED_TRACE(c.what);
        convert::ConverterRegistry::shared().registerConverter(
            convert::kOlderSchemaFile,
            [c](const QString& source,
                const QString& destination) -> std::unique_ptr<convert::TFFileConverter> {
                if (c.saveFails)
                    return std::make_unique<FailingSave>(source, destination);
                // Done in the factory because the destination's path is chosen by the driver and
                // first known here. A folder under that path makes creating the file fail.
                QFile::remove(destination);
                QDir().mkpath(destination);
                return std::make_unique<AccountsConverter>(source, destination);
            });
        const QString acme = at(QStringLiteral("Acme.tf2009"));
        QFile::remove(acme);
        writeSchemaFile(acme, {{84, QStringLiteral("2009-03-01T00:00:00+0000")}});
        const QByteArray before = legacytest::fileBytes(acme);
        QString shown;
        answers.thenBox(QStringLiteral("earlier version"),
                        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        answers.then<QMessageBox>([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            shown = box->text() + QLatin1Char('\n') + box->informativeText();
            QTest::keyClick(box, Qt::Key_Return);
        });
        openAndAnswer(acme);
        ASSERT_TRUE(answers.done());
        // The alert has to carry both the general text and the cause passed up from the converter,
        // either of which could get lost on the way.
        EXPECT_TRUE(shown.contains(QStringLiteral("Error converting the file."))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.reason))) << shown.toStdString();
        EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
        EXPECT_EQ(legacytest::fileBytes(acme), before);
        // The folder lists the older file alone, under its old name: it is moved aside after a
        // success, not after a failure.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"Acme.tf2009"}));
    }
}

} // namespace
