// Printing the year's W-2s and W-3 through the program's own start-up, its clock held in January 2027: a
// company made through the new-company interview in Connecticut, two salaried employees made through
// Employees > Employee List > New, paid through Pay Employees, their W-2s reviewed in Process W-2s, then
// the W-3 and the W-2s printed into PDFs (Print W-3, File > Print by its key) and the printed figures read
// back; the printed marks in the window and in the company file.

#include "../program/ProgramWalk.h"
#include "../support/ModalRun.h"
#include "../support/PdfPanel.h"
#include "../support/ProgramCompany.h"

#include "app/CompanyFiles.h"
#include "app/CompanyOpenClose.h"
#include "app/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "centers/ui/ListWindowOpeners.h"
#include "centers/ui/NameListWindows.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/UserDefaults.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "lists/EdListName.h"
#include "payroll/PayEmployeesForm.h"
#include "payroll/PayItemGrids.h"
#include "payroll/ProcessW2.h"
#include "payroll/ReviewPaycheck.h"
#include "payroll/ReviewW2.h"
#include "printing/PrintRunner.h"
#include "setup/ui/NewCompanyInterview.h"
#include "store/StoreEnvironment.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using programtest::turn;
using setup::NewCompanyInterview;

// Drives a running program by its menus, keys and clicks, then checks the outcome in the rows of
// the Process W-2s window, the words of the PDFs and one byte of the company file. The test
// depends on its order: the interview opens the company, `employee` adds names and returns their
// record numbers, the pay run gives them wages, the review sets the first mark and printing the
// second. Windows that hold up the call that opens them are answered from timers or handlers
// prepared beforehand. Messages gather in `alerts` until `failShown` turns them into failures, and
// `panel` answers each print request.
class W2PrintProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The held date decides the year: the paychecks and the W-2s land in 2027, which the
        // printed pages are searched for. With the real clock the expected year would drift.
        programtest::HoldClock(QDateTime(QDate(2027, 1, 15), QTime(0, 0), QTimeZone::utc()));
        ASSERT_TRUE(dir.isValid());
        // Both paths are set before program.start(), so start-up already works inside the
        // temporary folder and not with the user's own settings and company files.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        SetPrintPanel(&panel);
    }
    // gtest calls this after a failed assertion too, so windows may still be open at this point.
    // The order goes from the inside out: windows first, then the company, then the program, and
    // last the global settings that SetUp changed.
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        SetPrintPanel(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w); f && w->isModal())
                FormWinAbort(f);
        for (FormWinType* f : {ProcessW2Window(), ReviewPaycheckWindow(), PayEmployeeWindow()})
            if (f)
                FormWinAbort(f);
        TheStartWindow().closeTheDispatchWindow();
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(true, true, false);
        turn();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        store::setStoreEnvironment(nullptr);
        programtest::HoldClock();
    }

    // File > New Company: the name, an address in Hartford, the federal ID, the tax form.
    void makeCompanyThroughTheInterview() {
        TheStartWindow().refresh();
        TheStartWindow().showDispatcherOrOtherWindow();
        turn();
        bool ran = false;
        // The handler is registered before the New button is clicked, so it is in place when the
        // interview comes up. It then drives the window from inside its modal run.
        testsupport::whenModalRuns<NewCompanyInterview>(
            [](QWidget* w) { return qobject_cast<NewCompanyInterview*>(w); },
            [&](NewCompanyInterview& window) {
                // Set before anything can go wrong, so a page with a missing field ends the wait
                // below and is reported as that, not as an interview that never appeared.
                ran = true;
                auto* name = window.findChild<QLineEdit*>(QStringLiteral("companyName"));
                auto* address = window.findChild<QPlainTextEdit*>(QStringLiteral("address"));
                auto* id = window.findChild<QLineEdit*>(QStringLiteral("federalID"));
                auto* taxForm = window.findChild<QComboBox*>(QStringLiteral("taxForm"));
                auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
                // The window has to be closed before leaving, otherwise its modal run would go on.
                // That is why this is a recorded failure followed by a return and not an
                // assertion.
                if (!name || !address || !id || !taxForm || !next) {
                    ADD_FAILURE() << "the interview's first page";
                    window.close();
                    return;
                }
                name->setFocus();
                QTest::keyClicks(name, QStringLiteral("Larkspur Design"));
                address->setFocus();
                QTest::keyClicks(address, QStringLiteral("3 Mill Road"));
                QTest::keyClick(address, Qt::Key_Return);
                QTest::keyClicks(address, QStringLiteral("Hartford, CT 06103"));
                id->setFocus();
                QTest::keyClicks(id, QStringLiteral("06-1234567"));
                QTest::keyClick(id, Qt::Key_Tab);
                taxForm->setFocus();
                // The tax form is picked by its position: from index 0, seven presses reach index
                // 7. A change in the order of the list would silently select another form.
                for (int i = 0; i < 7; ++i)
                    QTest::keyClick(taxForm, Qt::Key_Down);
                // Four clicks on Next are the limit, and the loop stops sooner once the window has
                // closed. If it is still open afterwards, it is closed here so that the test can
                // go on to fail.
                for (int page = 0; page < 4 && window.isVisible(); ++page) {
                    QTest::mouseClick(next, Qt::LeftButton);
                    turn();
                }
                if (window.isVisible()) {
                    ADD_FAILURE() << "the interview did not finish";
                    window.close();
                }
            });
        TheStartWindow().newButton()->click();
        // Waits at most 100 times 20 ms, about two seconds, and not at all if the interview
        // already ran during the click.
        for (int i = 0; i < 100 && !ran; ++i)
            QTest::qWait(20);
        turn();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    // The query runs in a separate sqlite3 process while the program has the file open, so it sees
    // only what has been committed. If the tool cannot start or takes over ten seconds, the
    // expectation fails; the text comes back without its final newline.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {TFCompanyFileDoc::currentCompanyDoc()->fileURL(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The reviewed (1) and printed (2) bits of the employee's year-to-date header.
    QString marks(int16_t employee) {
        // substr counts from 1, so this is the byte at offset 7, shown as two hex digits: 01 for
        // reviewed, 03 for reviewed and printed. The whole byte is compared, so another bit being
        // set would fail the test as well. An employee without a row gives an empty string.
        return sqlite(
            QStringLiteral("SELECT hex(substr(ZBLOBDATA, 8, 1)) FROM ZPAYITEMYTDBLOBS WHERE ZRECNUM = %1;")
                .arg(employee));
    }
    // The old text is selected first so that typing replaces it, and Tab then leaves the field,
    // which lets whatever the form does on leaving it take place. A null line is a fatal failure,
    // but it returns only from this helper.
    static void type(QLineEdit* line, const QString& text) {
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Works by keys so that the combo box reacts as it would to a user. Home goes to the first
    // entry and Down moves on until the text matches: an entry at index 3 takes three presses. The
    // count bounds the loop, so a text that is not in the list ends in the assertion.
    static void choose(QComboBox* combo, const QString& text) {
        ASSERT_TRUE(combo);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int k = 0; k < combo->count() && combo->currentText() != text; ++k)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
        turn();
    }
    // Gives null when the form is null, has no such object, or the object is not a table, so
    // callers test only the result.
    static PeloraTable* gridOf(FormWinType* form, int16_t id) {
        auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
        return object ? object->peloraTable() : nullptr;
    }
    // The cell's editor is asked for only after the row and column are selected and the events
    // have been handled. Tab then ends the entry, so the next cell can be selected without losing
    // the text.
    static void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(g && g->selectRow(row, true, column)) << row << ":" << column;
        turn();
        FormObj* editor = TableGetObj(g, column);
        QLineEdit* line = editor ? testsupport::LineEditOf(editor) : nullptr;
        ASSERT_TRUE(line) << column;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Employees > Employee List > New: name, address, number, and a salary paid biweekly, single.
    int16_t employee(const char* first, const char* last, const char* ssn, const char* salary,
                     const char* allowances) {
        QAction* list = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("command125"));
        // This function returns a value, and gtest's fatal assertions work only in functions
        // returning void. Each step therefore expects and then returns 0, which the test body
        // rejects as a record number.
        EXPECT_TRUE(list) << "Employees > Employee List";
        if (!list)
            return 0;
        list->trigger();
        turn();
        // The match is made on the kind, because the controller's class alone does not say which
        // list the window shows.
        auto* employees = centers::FindListWindow<centers::NameListWindowController>(
            TFCompanyFileDoc::currentCompanyDoc(), [](const centers::NameListWindowController& n) {
                return n.kind() == centers::NameListKind::Employees;
            });
        EXPECT_TRUE(employees);
        if (!employees)
            return 0;
        employees->outline()->setFocus();
        QTest::keyClick(employees->outline(), Qt::Key_N, Qt::ControlModifier);
        turn();
        // The new window is found among all widgets by its type. The visibility test passes over a
        // window of the employee entered before that is closed but not yet deleted.
        entries::NameEditWindow* w = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* n = dynamic_cast<entries::NameEditWindow*>(widget); n && n->isVisible())
                w = n;
        EXPECT_TRUE(w) << "New Employee";
        if (!w)
            return 0;
        const QString name = QString::fromLatin1(first) + QLatin1Char(' ') + QString::fromLatin1(last);
        type(w->findChild<QLineEdit*>(QStringLiteral("firstName")), QString::fromLatin1(first));
        type(w->findChild<QLineEdit*>(QStringLiteral("lastName")), QString::fromLatin1(last));
        if (auto* address = w->findChild<QPlainTextEdit*>(QStringLiteral("addressBlob"))) {
            address->setFocus();
            address->selectAll();
            // The name is the first line, and Return comes before each further line, so the
            // address has three lines and no empty one at the end.
            QTest::keyClicks(address, name);
            for (const char* line : {"12 Elm Street", "Hartford, CT 06105"}) {
                QTest::keyClick(address, Qt::Key_Return);
                QTest::keyClicks(address, QString::fromLatin1(line));
            }
            QTest::keyClick(address, Qt::Key_Tab);
            turn();
        }
        type(w->findChild<QLineEdit*>(QStringLiteral("SSNumber")), QString::fromLatin1(ssn));
        EXPECT_TRUE(w->selectTab(QStringLiteral("Payroll Info")));
        turn();
        FormWinType* form = FormWinFromWindow(w);
        PeloraTable* g = gridOf(form, kHourlyGridObj);
        EXPECT_TRUE(g);
        if (g) {
            // The grid gets the focus before its cells are edited. In row 0, column 0 takes the
            // pay item and column 1 the yearly amount: 52,000.00 over 26 biweekly periods is the
            // 2,000.00 expected later on the W-2.
            FormWinSelectObj(form, kHourlyGridObj, kFocusTypeMove);
            turn();
            typeCell(g, 0, 0, QStringLiteral("Salary"));
            typeCell(g, 0, 1, QString::fromLatin1(salary));
        }
        choose(w->findChild<QComboBox*>(QStringLiteral("payPeriod")), QStringLiteral("Biweekly"));
        choose(w->findChild<QComboBox*>(QStringLiteral("fedFilingStatus")), QStringLiteral("Single"));
        type(w->findChild<QLineEdit*>(QStringLiteral("fedAllowances")), QString::fromLatin1(allowances));
        type(w->findChild<QLineEdit*>(QStringLiteral("stateMisc")), QStringLiteral("A"));
        // Checked before and after saving, so a message raised while the fields were filled in is
        // not put down to the save.
        failShown();
        if (auto* save = w->findChild<QAbstractButton*>(QStringLiteral("save")))
            QTest::mouseClick(save, Qt::LeftButton);
        turn();
        failShown();
        int16_t found = 0;
        // The window does not hand back its record, so the list is searched from record 1 for type
        // 2 and the full name, such as "Ann Lee". Null entries are skipped, the last match wins,
        // and 0 means that nothing was saved.
        for (int16_t rec = 1; rec < gpNameList()->GetElementsSize(); ++rec)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(rec));
                n && n->type == 2 && n->name == name)
                found = rec;
        EXPECT_GT(found, 0) << name.toStdString() << " is saved";
        return found;
    }
    // Clears the list after reporting, so each call covers just the messages since the one before.
    void failShown() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        alerts.shown.clear();
    }
    static void click(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        auto* button = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        // Clicks near the left edge and not in the middle: a check box can be wider than its text,
        // and Qt ignores clicks in the empty part, while the indicator sits on the left.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        turn();
    }
    // Runs `run`, answering each window `find` shows (a new one each time) with `answer`.
    static int answering(const std::function<void()>& run, const std::function<FormWinType*()>& find,
                         const std::function<void(FormWinType*)>& answer) {
        int answered = 0;
        // A QPointer turns null when its window is deleted, so a later window that happens to get
        // the same address still counts as a new one.
        QPointer<QWidget> last;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = find();
            auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
            if (!widget || !widget->isVisible() || widget == last)
                return;
            // Stored before `answer` runs, because the answer may close and delete the window,
            // after which `widget` could no longer be used.
            last = widget;
            ++answered;
            answer(form);
        });
        // The poll fires only while `run` turns the event loop, as it does when a modal window
        // opens inside it. Once `run` returns the poll stops, so a window that appears later is
        // neither answered nor counted.
        poll.start();
        run();
        poll.stop();
        turn();
        return answered;
    }
    // Serves as `find` where the window has no accessor of its own here. Only visible, modal
    // windows that belong to a form qualify.
    static FormWinType* firstModal() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w);
                f && w->isVisible() && w->windowModality() != Qt::NonModal)
                return f;
        return nullptr;
    }
    // The printed page that shows the text, and whether each of the figures is printed on it.
    static void expectOnPage(const std::vector<PdfWord>& words, const QString& key,
                             const QStringList& figures) {
        // The first match of the key decides the page, so the key should stand on one page only,
        // as an employee's number does. The figures are looked for anywhere on that page, not in a
        // particular box.
        const PdfWord* at = FindWord(words, key);
        ASSERT_TRUE(at) << key.toStdString();
        for (const QString& f : figures)
            EXPECT_TRUE(FindWord(words, f, at->page)) << key.toStdString() << ": " << f.toStdString();
    }

    // Members are destroyed in reverse order: the program goes first, then the panel and the
    // alerts it may call, and the folder with its files last. Moving `dir` further down would
    // delete the files while the program still exists.
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    testsupport::PdfPanel panel;
    program::Program program;
};

TEST_F(W2PrintProgramTest, TheReviewedW2sAndTheW3PrintWithTheirFigures) {
    makeCompanyThroughTheInterview();
    // A fatal assertion inside a helper returns only from that helper, so the test has to stop
    // itself here before it uses a company that may not be open.
    ASSERT_FALSE(HasFatalFailure());
    failShown();
    const int16_t ann = employee("Ann", "Lee", "123-45-6789", "52,000.00", "1");
    const int16_t bob = employee("Bob", "Diaz", "987-65-4321", "26,000.00", "0");
    ASSERT_TRUE(ann > 0 && bob > 0);

    // Employees > Pay Employees: both paid, each paycheck previewed.
    QAction* payCommand = walk::menuAction(program.mainWindow(), QStringLiteral("payEmployees:"));
    ASSERT_TRUE(payCommand && payCommand->isEnabled());
    // Any modal window that comes up before Pay Employees is accepted with OK. The count is
    // ignored, so the step also passes when none appears.
    answering([&] { payCommand->trigger(); }, firstModal, [](FormWinType* f) { click(f, kOKButtonID); });
    FormWinType* pay = PayEmployeeWindow();
    ASSERT_TRUE(pay);
    // The preview choice is made before Create, which then shows a paycheck window for each of the
    // two marked employees; the count of 2 below proves it.
    click(pay, kPayEmpReviewObj);
    click(pay, kPayEmpMarkAllObj);
    EXPECT_EQ(answering([&] { click(pay, kPayEmpCreateObj); }, ReviewPaycheckWindow,
                        [](FormWinType* review) { click(review, kOKButtonID); }),
              2);
    failShown();
    FormWinAbort(pay);
    turn();

    // Employees > Process W-2s: both W-2s reviewed; the review shows the number's last four digits.
    QAction* w2s = walk::menuAction(program.mainWindow(), QStringLiteral("processW2s:"));
    ASSERT_TRUE(w2s && w2s->isEnabled());
    w2s->trigger();
    turn();
    // Messages raised on opening the window are dropped, so the next `failShown` reports only what
    // the review causes.
    alerts.shown.clear();
    FormWinType* process = ProcessW2Window();
    ASSERT_TRUE(process);
    // The reference is used to the end of the test, so the Process W-2s window has to stay open
    // until then; the review and the printing change these same rows.
    SProcessW2& s = *ProcessW2Current();
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].emp, bob) << "last-name order";
    click(process, kProcessW2MarkAllObj);
    std::map<int16_t, QString> numberShown;
    // One review window serves both employees, and `answering` answers a window once, so the loop
    // goes through them inside it: Next after the first, OK after the second. The numbers are kept
    // by employee and do not depend on the order.
    answering([&] { click(process, kProcessW2ReviewObj); }, ReviewW2Window,
              [&](FormWinType* r) {
                  for (int n = 0; n < 2; ++n) {
                      numberShown[ReviewW2Current()->Employee()] =
                          FormWinGetObjTitle(r, int16_t(kReviewW2Text0 + kW2EmployeeTaxID));
                      click(r, n == 0 ? kReviewW2Next : kOKButtonID);
                  }
              });
    failShown();
    EXPECT_EQ(numberShown[ann], QStringLiteral("XXX-XX-6789"));
    EXPECT_EQ(numberShown[bob], QStringLiteral("XXX-XX-4321"));
    ASSERT_TRUE(s.rows[0].isReviewed && s.rows[1].isReviewed);

    // Print W-3: the year's two W-2s added up. By hand from the sample table: Ann 2,000.00 a paycheck
    // (federal 166.00, social security 6% 120.00, Medicare 1.5% 30.00), Bob 1,000.00 (26,000.00 a year,
    // 10% of 15,500.00 above 10,500.00 is 1,550.00, 59.62 a paycheck rounded to 60.00; 60.00; 15.00).
    panel.path = dir.filePath(QStringLiteral("w3.pdf"));
    click(process, kProcessW2PrintW3Obj);
    failShown();
    // The panel counts its calls over the whole test: 1 for the W-3, 2 for the cancelled print, 3
    // for the W-2s.
    ASSERT_EQ(panel.runs, 1);
    ASSERT_TRUE(PdfIsSound(panel.path));
    {
        const std::vector<PdfWord> words = PdfWords(panel.path);
        EXPECT_TRUE(FindWord(words, QStringLiteral("W-3")));
        // The sums are 2,000 + 1,000 = 3000.00, 166 + 60 = 226.00, 120 + 60 = 180.00 and 30 + 15 =
        // 45.00. The form prints no thousands separator, so the words are searched without one.
        expectOnPage(words, QStringLiteral("06-1234567"),
                     {QStringLiteral("2027"), QStringLiteral("2"), QStringLiteral("3000.00"),
                      QStringLiteral("226.00"), QStringLiteral("180.00"), QStringLiteral("45.00")});
    }
    for (const ProcessW2Table& r : s.rows)
        EXPECT_FALSE(r.isPrinted) << "the W-3 marks no W-2";

    // File > Print is on while the window is in front; cancelled in the panel, nothing is marked.
    QAction* print = walk::menuAction(program.mainWindow(), QStringLiteral("printTF:"));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(process));
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Nobody opens a menu here, so the signal is sent by hand to let the items refresh their state
    // before isEnabled is read.
    for (QMenu* menu : program.mainWindow().menuBar()->findChildren<QMenu*>())
        Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(print->isEnabled()) << "File > Print with Process W-2s in front";
    panel.path = dir.filePath(QStringLiteral("cancelled.pdf"));
    // The answer stays in force until it is changed, so it is set back before the next print.
    panel.answer = PrintDisposition::Cancelled;
    print->trigger();
    turn();
    // The second run shows that the command reached the panel and was stopped there; a command
    // that did nothing would also leave the rows unmarked.
    EXPECT_EQ(panel.runs, 2);
    for (const ProcessW2Table& r : s.rows)
        EXPECT_FALSE(r.isPrinted);
    EXPECT_EQ(marks(ann), QStringLiteral("01"));

    // Its key prints the checked W-2s into a PDF, one to a page, with the whole number and the boxes.
    panel.path = dir.filePath(QStringLiteral("w2s.pdf"));
    panel.answer = PrintDisposition::SavedPdf;
    QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+P")));
    turn();
    failShown();
    ASSERT_EQ(panel.runs, 3);
    ASSERT_TRUE(PdfIsSound(panel.path));
    const std::vector<PdfWord> words = PdfWords(panel.path);
    ASSERT_FALSE(words.empty());
    // Pages are numbered from 0, so a last word on page 1 means two pages.
    EXPECT_EQ(words.back().page, 1) << "two pages";
    expectOnPage(words, QStringLiteral("123-45-6789"),
                 {QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("06-1234567"),
                  QStringLiteral("2027"), QStringLiteral("2000.00"), QStringLiteral("166.00"),
                  QStringLiteral("120.00"), QStringLiteral("30.00"), QStringLiteral("CT")});
    // Bob's federal tax and social security are both 60.00, so one search stands for the two
    // boxes.
    expectOnPage(words, QStringLiteral("987-65-4321"),
                 {QStringLiteral("Bob"), QStringLiteral("Diaz"), QStringLiteral("1000.00"),
                  QStringLiteral("60.00"), QStringLiteral("15.00")});
    EXPECT_FALSE(FindWord(words, QStringLiteral("XXX-XX-6789"))) << "the form carries the whole number";
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {panel.path})
                    .contains(QStringLiteral("Larkspur Design - W-2 Forms")))
        << "the job's title";
    // Leaves a picture of the first page beside the test for a person to look at. The result is
    // not checked, so a missing pdftoppm fails nothing.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       panel.path, testsupport::BesideTest(QStringLiteral("printed-w2"))});

    // Printed: the rows' Printed column and the year-to-date headers.
    for (const ProcessW2Table& r : s.rows)
        EXPECT_TRUE(r.isPrinted) << r.emp;
    // The printed bit 02 has joined the reviewed bit 01, which gives 03: printing keeps the
    // earlier mark.
    EXPECT_EQ(marks(ann), QStringLiteral("03"));
    EXPECT_EQ(marks(bob), QStringLiteral("03"));
}

} // namespace
