// The queued sales forms as the user prints and e-mails them: the program's start-up and a new company with
// invoices, an estimate and a credit memo waiting, File > Print Forms > ... and File > E-mail Forms...,
// the rows ticked with Space, the print panel answering as a printer would, the confirmation, and a
// fake `xdg-email` on PATH that records its arguments. The store is read back by a fresh connection.

#include "../../support/ProgramCompany.h"

#include "PrintRunner.h"

#include "app/document/FeatureLocks.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/EmailMessages.h"
#include "printing/ui/FormsSelectionWindow.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/styles/FormStyle.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

// Lets GoogleTest print a QString as text when a comparison fails; it must share QString's
// namespace to be found.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

// Gives the answer a test has set. Cancelled returns before anything is written; the other answers
// first write the PDF, and a failure to write it replaces the answer. runs counts cancelled calls
// too.
class AnsweringPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        if (answer == PrintDisposition::Cancelled)
            return answer;
        return view.writePdf(path) ? answer : PrintDisposition::Failed;
    }
    QString path;
    PrintDisposition answer = PrintDisposition::Spooled;
    int runs = 0;
};

QString screenshotFolder() {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder;
}

// Does nothing unless the environment names a folder, so ordinary runs write no pictures. The
// repaint and the turn let the window settle before it is taken.
void photograph(QWidget* w, const char* name) {
    if (qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR"))
        return;
    w->repaint();
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(
        w, {}, screenshotFolder() + QLatin1Char('/') + QLatin1String(name), true));
}

// Prefers the active modal window, then takes any visible top-level one of the asked type. Hidden
// windows that have not been deleted yet are passed over, and null means none is up.
template <typename W>
W* shownDialog() {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()))
        return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(top); w && w->isVisible())
            return w;
    return nullptr;
}

// Holds a company with the accounts and the two names the forms need. form() queues a sale, the
// tests drive the window over the queue, and stored() reads back which marks are left. Dialogs
// that block are answered by timers set beforehand, and mail goes to a script that only records
// its arguments.
class MultipleFormsWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        // form() asks for a source account and gives up if it gets none, so this account has to
        // exist before the first form is recorded.
        ASSERT_GT(addAccount("Accounts Receivable", 1), 0);
        income = addAccount("Design Income", 10);
        ASSERT_GT(income, 0);
        // The non-posting account estimates are kept in, as the company makes it with its first one.
        {
            std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
            c->beginTransaction();
            Accnt a;
            a.name = QStringLiteral("Estimates");
            a.type = 15;
            a.special = 14;
            // The number is kept because form() names this account itself for view 24 and does not
            // ask GetNewSourceAccnt.
            estimates = int16_t(EdListWriteElement(c.get(), gpAccntList(), 0, 0, a));
            ASSERT_GT(estimates, 0);
            ASSERT_TRUE(c->endTransaction(true));
            turn();
        }
        // One name has an e-mail address and the other has none.
        cafe = addName("Harbour Cafe", "orders@harbour.example");
        mill = addName("Old Mill", "");
        panel.path = dir.filePath(QStringLiteral("forms.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        // PATH belongs to the whole process, so it is put back even for tests that never changed
        // it; savedPath then still holds the value read when the fixture was made.
        qputenv("PATH", savedPath);
        ProgramCompanyBase::TearDown();
    }
    int16_t addName(const char* name, const char* email) {
        Name n(0);
        n.name = QString::fromLatin1(name);
        n.email = QString::fromLatin1(email);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // A form saved with its queue marks, as its window records it.
    // `lines` income lines of `cents` each, described Row001...; `templ` the form's template.
    void form(int16_t view, const char* number, int64_t cents, int16_t name, bool toPrint, bool toEmail,
              int16_t lines = 1, int32_t templ = 0) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = DateType(10, 4, 124);
        // The count covers the income lines only: entry 0 is the source and the lines fill entries
        // 1 to `lines`.
        ASSERT_TRUE(t.SetTotTargets(lines));
        t.template_ = templ;
        const bool credit = view == 6;
        // The third argument is the sign: a credit memo's receivable goes down.
        const int64_t whole = cents * lines;
        // Cents are split into whole units and a rest, so 2550 becomes 25 and 50.
        const DollarType amount(uint32_t(whole / 100), uint8_t(whole % 100), !credit);
        // The lines take the opposite sign of the source, so the transaction adds up to zero
        // whether it is a sale or a credit memo.
        const DollarType other(uint32_t(cents / 100), uint8_t(cents % 100), credit);
        t.targs[0].accnt = view == 24 ? estimates : GetNewSourceAccnt(*connection, view);
        ASSERT_GT(t.targs[0].accnt, 0) << view;
        t.targs[0].amount = amount;
        t.targs[0].name = name;
        t.targs[0].document = QString::fromLatin1(number);
        // The marks sit on the source entry alone, which is why stored() and the SQL query look
        // only at source entries.
        t.targs[0].toPrint = toPrint;
        t.targs[0].toEmail = toEmail;
        t.targs[0].view = view;
        for (int16_t i = 1; i <= lines; ++i) {
            Target& l = t.targs[size_t(i)];
            l.accnt = income;
            l.amount = other;
            l.name = name;
            l.view = view;
            // The number is padded to three digits, so each line holds one word of fixed length,
            // Row001 to Row040, that can be looked up in the PDF. A form of one line gets no such
            // text.
            if (lines > 1)
                l.memo = QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0'));
        }
        t.numAccntTargs = 1;
        e->changed = true;
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // Each form's number with its two marks, in record order.
    QString stored() const {
        // A connection of its own shows what has been committed, not what a window still holds in
        // memory.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& c = *fresh->managedObjectContext();
        QStringList out;
        store::FetchRequest r(QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("isSource == YES"), {}));
        // Sorted by record number, so the expected strings list the forms in the order the test
        // recorded them, whatever the fetch returns.
        r.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        // Gives for example "1001:P- 1002:-E": P for waiting to print, E for waiting to be mailed,
        // and a dash where the mark is off.
        for (const store::ObjectPtr& t : c.fetch(r))
            out << QStringLiteral("%1:%2%3").arg(t->value(u"document").toString(),
                                                 t->value(u"toPrint").toBool() ? "P" : "-",
                                                 t->value(u"toEmail").toBool() ? "E" : "-");
        return out.join(QLatin1Char(' '));
    }
    void press(QWidget* w, Qt::Key key) {
        QTest::keyClick(w, key);
        turn();
    }
    static void click(QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        turn();
    }
    // Matches the whole button text and returns the first hit, or null when no button has it.
    static QPushButton* button(QWidget* w, const char* text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }
    // A fake mail program first on PATH: each call writes its arguments, NUL-separated, to call<n>; the
    // calls listed in `failing` (from 1) end with status 1.
    void fakeMailProgram(const QString& failing = QString()) {
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        calls = dir.filePath(QStringLiteral("calls"));
        QDir().mkpath(calls);
        QFile script(bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The call number is the count of files already in the folder plus one, so calls count
        // from 1. The arguments are written before the exit status is chosen, so a failing call is
        // recorded as well. Spaces on both sides of the list and of the number make it match whole
        // numbers: with "2" listed, only the second call fails, not the twelfth.
        script.write(QStringLiteral("#!/bin/sh\nd='%1'\nn=$(ls \"$d\" | wc -l)\nn=$((n+1))\n"
                                    "printf '%s\\0' \"$@\" > \"$d/call$n\"\n"
                                    "case ' %2 ' in *\" $n \"*) exit 1;; esac\nexit 0\n")
                         .arg(calls, failing)
                         .toUtf8());
        script.close();
        // Without the owner's execute right the shell lookup would pass the script by.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        // Put in front, the folder is searched first, so the script is found before a mail program
        // installed on the machine.
        qputenv("PATH", bin.toLocal8Bit() + ':' + savedPath);
    }
    // Reads call1, call2 and so on until a number has no file, so the size of the result is the
    // number of calls made.
    std::vector<QStringList> recordedCalls() const {
        std::vector<QStringList> out;
        for (int n = 1;; ++n) {
            QFile f(calls + QStringLiteral("/call%1").arg(n));
            if (!f.open(QIODevice::ReadOnly))
                break;
            QStringList args;
            for (const QByteArray& a : f.readAll().split('\0'))
                args << QString::fromUtf8(a);
            // Every argument ends with a NUL, so splitting leaves one empty piece after the last.
            // Only that piece goes; an argument that was itself empty stays in place.
            args.removeLast();
            out.push_back(args);
        }
        return out;
    }
    static QString argAfter(const QStringList& args, const char* option) {
        const qsizetype at = args.indexOf(QLatin1String(option));
        // An option that is absent, or that stands last with no value after it, gives an empty
        // string.
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    }
    // Answers the message editor when it comes up.
    void answerEditor(const std::function<void(EditEmailMessageDialog*)>& answer) {
        // The click that opens the editor does not return until the editor closes, so the answer
        // is scheduled before it and fires inside the dialog's own event loop. It is copied into
        // the timer because the argument is gone by then. If no editor comes up, editorSeen stays
        // false.
        QTimer::singleShot(100, [this, answer] {
            if (auto* d = shownDialog<EditEmailMessageDialog>()) {
                editorSeen = true;
                answer(d);
            }
        });
    }

    AnsweringPanel panel;
    int16_t income = 0, estimates = 0, cafe = 0, mill = 0;
    QString calls;
    QByteArray savedPath = qgetenv("PATH");
    bool editorSeen = false;
};

TEST_F(MultipleFormsWindowTest, AllFormsPrintInOneJobAndTheConfirmationKeepsTheTickedOneQueued) {
    form(4, "1001", 12500, cafe, true, false);
    form(4, "1002", 4000, mill, true, false);
    form(4, "1003", 99900, cafe, true, false);
    form(24, "E-7", 30000, mill, true, false);
    EXPECT_EQ(MainMenuTitleForTag(854), QStringLiteral("All Forms\u2026"));
    ASSERT_TRUE(DoMenuCommand(854, nullptr));
    turn();
    PrintMultipleFormTypesWindow* w = PrintMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->kindPopup()->currentText(), QStringLiteral("Multiple Form Types"));
    ASSERT_EQ(w->table()->rowCount(), 4);
    EXPECT_EQ(w->table()->item(3, 1)->text(), QStringLiteral("Estimate"));
    // 125.00, 40.00, 999.00 and 300.00 add up to 1,464.00; every form starts out selected.
    EXPECT_EQ(w->formsText()->text(), QStringLiteral("The 4 selected forms total: 1,464.00"));

    click(button(w, "Select None"));
    EXPECT_FALSE(w->okButton()->isEnabled());
    w->table()->setFocus();
    // Rows 1 and 3 are invoice 1002 and estimate E-7, so the forms between and before them must be
    // left alone by the job.
    for (int row : {1, 3}) {
        w->table()->setCurrentCell(row, 2);
        press(w->table(), Qt::Key_Space);
    }
    EXPECT_EQ(w->forms().selectedCount(), 2);
    photograph(w, "print_forms_window.png");

    bool confirmed = false;
    // Set before the click on OK, because the confirmation keeps that click from returning until
    // it is answered.
    QTimer::singleShot(100, [&] {
        auto* c = shownDialog<PrintConfirmationWindow>();
        if (!c)
            return;
        // A failed check here only leaves the timer's function; confirmed then stays false and the
        // test reports it below.
        ASSERT_EQ(c->table()->rowCount(), 2);
        // The estimate did not print right: it is ticked to print again.
        c->table()->item(1, 0)->setCheckState(Qt::Checked);
        confirmed = true;
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
    });
    click(w->okButton());
    EXPECT_EQ(panel.runs, 1);
    EXPECT_TRUE(confirmed);
    failShown();
    // Only 1002 loses its mark. 1001 and 1003 were not in the job, and E-7 was ticked in the
    // confirmation to print again.
    EXPECT_EQ(stored(), QStringLiteral("1001:P- 1002:-- 1003:P- E-7:P-"));
    EXPECT_EQ(w->table()->rowCount(), 3);
    // One page per form, each with its own form only.
    EXPECT_TRUE(PdfIsSound(panel.path));
    const std::vector<PdfWord> words = PdfWords(panel.path);
    // Pages count from 0, so the first form is expected on page 0 and the second on page 1.
    EXPECT_TRUE(FindWord(words, QStringLiteral("1002"), 0));
    EXPECT_FALSE(FindWord(words, QStringLiteral("E-7"), 0));
    EXPECT_TRUE(FindWord(words, QStringLiteral("E-7"), 1));
    EXPECT_FALSE(FindWord(words, QStringLiteral("1002"), 1));
    EXPECT_FALSE(std::any_of(words.begin(), words.end(), [](const PdfWord& p) { return p.page > 1; }));
    // A form of two pages, then one without pages: each job page finds its form and its page in it.
    w->forms().setPageTable({{0, 1}, {0, 2}, {2, 3}});
    // For a table row and a job page: whether the form draws there, and which of its own pages it
    // draws. Job page 1 is the second page of row 0, so nth is 1; job page 2 is the first page of
    // row 2, so nth is 0 again.
    struct Probe {
        size_t row;
        int32_t page;
        bool drawn;
        int32_t nth;
    };
    for (const Probe& p : {Probe{0, 0, true, 0}, Probe{0, 1, true, 1}, Probe{1, 1, false, -1},
                           Probe{2, 2, true, 0}, Probe{2, 1, false, -1}}) {
        // Reset before each probe so a value from the last one cannot pass. Where the form has
        // nothing on the page, the field must still hold -1 afterwards.
        gPrintMgr->printNthFormPage = -1;
        EXPECT_EQ(w->forms().getPageNumberForForm(p.row, p.page), p.drawn) << p.row << "/" << p.page;
        EXPECT_EQ(gPrintMgr->printNthFormPage, p.nth) << p.row << "/" << p.page;
    }
    w->close();
    turn();
}

// With the custom style preference each invoice prints in its style in the one job: on its template, or
// laid out by the style itself (its own column titles) over two pages; the credit memo, whose preference
// is a built-in layout, prints on that. Each page of the job draws only its own form's page.
TEST_F(MultipleFormsWindowTest, EachFormPrintsInItsStyleOrTemplateWithinTheOneJob) {
    PrefGetPref()->setInvType(3);
    InvoiceStyle style;
    style.m_GetDefaults();
    // The changed column title serves as a marker: the word Done can only come from a page laid
    // out by this style.
    style.field(StyleField::kDescription).title = QStringLiteral("Work Done");
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    const int32_t standard = InvoiceDefaultTemplate(4);
    // The template number must lie in the styled range, or the first invoice would not test a
    // template.
    ASSERT_GE(standard, kFirstStyledTemplate);
    form(4, "1001", 2500, cafe, true, false, 1, standard);
    // Forty lines are enough to need a second page, and template 0 leaves the layout to the style.
    form(4, "1002", 1000, mill, true, false, 40, 0);
    form(6, "CM-3", 700, cafe, true, false);
    ASSERT_TRUE(DoMenuCommand(854, nullptr));
    turn();
    PrintMultipleFormTypesWindow* w = PrintMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->table()->rowCount(), 3);
    // Saving to a file writes the same pages but does not count as printed, so no confirmation
    // comes up and the marks stay.
    panel.answer = PrintDisposition::SavedPdf;
    click(w->okButton());
    EXPECT_EQ(panel.runs, 1);
    failShown();
    EXPECT_TRUE(PdfIsSound(panel.path));
    const std::vector<PdfWord> words = PdfWords(panel.path);
    // Lists the different pages a word stands on, in the order they are met. The whole word must
    // match, so 1001 is not found inside a longer text.
    const auto pageOf = [&](const QString& text) {
        std::vector<int> pages;
        for (const PdfWord& p : words)
            if (p.text == text && std::find(pages.begin(), pages.end(), p.page) == pages.end())
                pages.push_back(p.page);
        return pages;
    };
    // Page 0 is the invoice on its template, pages 1 and 2 the long invoice, page 3 the credit
    // memo.
    EXPECT_EQ(pageOf(QStringLiteral("1001")), std::vector<int>{0});
    EXPECT_EQ(pageOf(QStringLiteral("Row001")), std::vector<int>{1}) << "the form's first page";
    EXPECT_EQ(pageOf(QStringLiteral("Row040")), std::vector<int>{2}) << "and its second";
    EXPECT_EQ(pageOf(QStringLiteral("CM-3")), std::vector<int>{3});
    EXPECT_EQ(pageOf(QStringLiteral("Done")), (std::vector<int>{1, 2})) << "the style's own layout only";
    QStringList notOnce;
    for (int i = 1; i <= 40; ++i) {
        const QString row = QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0'));
        // Exactly once catches a line lost at the page break as well as one printed on both pages.
        if (std::count_if(words.begin(), words.end(), [&](const PdfWord& p) { return p.text == row; }) != 1)
            notOnce << row;
    }
    EXPECT_TRUE(notOnce.isEmpty()) << "each line once: " << notOnce.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(stored(), QStringLiteral("1001:P- 1002:P- CM-3:P-")) << "a saved job keeps every mark";
    w->close();
    turn();
}

TEST_F(MultipleFormsWindowTest, EstimatesSelectionTotalsDeleteAndJobsThatDidNotPrint) {
    form(24, "E-1", 30000, mill, true, false);
    form(6, "CM-1", 2550, cafe, true, false);
    form(24, "E-2", 1000, cafe, true, false);
    ASSERT_TRUE(DoMenuCommand(855, nullptr));
    turn();
    PrintMultipleFormTypesWindow* w = PrintMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    // This command opens the window on estimates alone, so the credit memo recorded between the
    // two is not listed yet.
    EXPECT_EQ(w->kindPopup()->currentText(), QStringLiteral("Estimates"));
    ASSERT_EQ(w->table()->rowCount(), 2);
    EXPECT_EQ(w->forms().selectedCount(), 2);
    w->table()->setFocus();
    w->table()->setCurrentCell(0, 2);
    // Space turns the current row's tick over. Both rows start ticked, so this leaves one form,
    // and the second press below leaves none and switches both buttons off.
    press(w->table(), Qt::Key_Space);
    EXPECT_EQ(w->formsText()->text(), QString()) << "one form shows no total";
    EXPECT_TRUE(w->okButton()->isEnabled());
    EXPECT_TRUE(w->labelButton()->isEnabled());
    w->table()->setCurrentCell(1, 2);
    press(w->table(), Qt::Key_Space);
    EXPECT_FALSE(w->okButton()->isEnabled());
    EXPECT_FALSE(w->labelButton()->isEnabled());

    // Every kind: the credit memo counts by its size.
    w->kindPopup()->setFocus();
    w->kindPopup()->setCurrentIndex(0);
    // A change made from code does not emit activated, so the signal a user's choice would send is
    // sent by hand.
    Q_EMIT w->kindPopup()->activated(0);
    turn();
    ASSERT_EQ(w->table()->rowCount(), 3);
    // 300.00, 25.50 and 10.00 make 335.50; with the credit memo subtracted it would be 284.50.
    // Changing the kind also ticks every form again, though none was ticked before.
    EXPECT_EQ(w->formsText()->text(), QStringLiteral("The 3 selected forms total: 335.50"));

    // A job cancelled, or saved as a file, leaves every mark.
    for (PrintDisposition answer : {PrintDisposition::Cancelled, PrintDisposition::SavedPdf}) {
        panel.answer = answer;
        click(w->okButton());
        EXPECT_EQ(stored(), QStringLiteral("E-1:P- CM-1:P- E-2:P-"));
        EXPECT_EQ(w->table()->rowCount(), 3);
    }
    // Both rounds reached the panel, the cancelled one too, so the unchanged marks are not due to
    // a job that never started.
    EXPECT_EQ(panel.runs, 2);

    // Delete takes the chosen forms off the list, committed at once.
    w->table()->setFocus();
    w->table()->setCurrentCell(0, 2);
    // All three are ticked after the change of kind, so this press takes E-1 out and Delete then
    // acts on CM-1 and E-2.
    press(w->table(), Qt::Key_Space);
    press(w->table(), Qt::Key_Delete);
    EXPECT_EQ(stored(), QStringLiteral("E-1:P- CM-1:-- E-2:--"));
    // The file itself holds it.
    QProcess sqlite;
    // A separate process reads the company file, so it sees only what has been committed to disk.
    // Rows are sorted before they are joined, to give a fixed text.
    sqlite.start(QStringLiteral("sqlite3"),
                 {companyFile(), QStringLiteral("SELECT group_concat(ZDOCUMENT || '=' || ZTOPRINT, ' ') FROM "
                                                "(SELECT ZDOCUMENT, ZTOPRINT FROM ZTARGS WHERE ZISSOURCE = 1 "
                                                "ORDER BY ZRECNUM);")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
              QStringLiteral("E-1=1 CM-1=0 E-2=0"));
    EXPECT_EQ(w->table()->rowCount(), 1);
    // A mark stored elsewhere on a form's line is listed at once.
    {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        store::FetchRequest r(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("document == %@"), {QStringLiteral("CM-1")}));
        const std::vector<store::ObjectPtr> found = other->managedObjectContext()->fetch(r);
        // Only the source entry carries the document number, so one match is expected and its
        // record number is the one to change.
        ASSERT_EQ(found.size(), 1u);
        Target line;
        const uint32_t recNum = uint32_t(found[0]->value(u"recNum").toLongLong());
        // The whole line is read first and written back with one field changed, so its other
        // values stay as they were.
        ASSERT_TRUE(TargetForRecNum(*other, recNum, line, true));
        line.toPrint = true;
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*other);
        ASSERT_TRUE(TargWrite(*other, recNum, line));
        // An error that is not set means the commit went through; the window can hear of the
        // change only after that.
        ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*other, true).isSet());
        turn();
    }
    // E-1 had stayed on the list and CM-1 has come back to it.
    EXPECT_EQ(w->table()->rowCount(), 2);
    // A transaction recorded elsewhere inserts objects: the list is not read for it.
    form(4, "1009", 500, cafe, true, false);
    EXPECT_EQ(w->table()->rowCount(), 2);
    failShown();
    w->close();
    turn();
}

TEST_F(MultipleFormsWindowTest, TwoFormsGoOutOneMailEachThroughTheMailProgram) {
    // Has to run before any mail is sent, since it changes where the mail program is looked up.
    fakeMailProgram();
    // The invoice goes out in its style, the credit memo on its built-in layout.
    PrefGetPref()->setInvType(3);
    InvoiceStyle style;
    style.m_GetDefaults();
    style.field(StyleField::kDescription).title = QStringLiteral("Work Done");
    ASSERT_TRUE(style.m_Write(style.m_GetStyleName()));
    form(4, "1001", 12500, cafe, false, true);
    form(6, "CM-2", 2000, cafe, false, true);
    ASSERT_TRUE(
        StoreEmailMessage(kEmailInvoice, QStringLiteral("Dear \u00abcontact\u00bb,\n\"Net 30\" applies.\n")));
    EXPECT_EQ(MainMenuTitleForTag(851), QStringLiteral("E-mail Forms\u2026"));
    ASSERT_TRUE(DoMenuCommand(851, nullptr));
    turn();
    EmailMultipleFormTypesWindow* w = EmailMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->table()->rowCount(), 2);
    EXPECT_EQ(w->table()->item(0, 5)->text(), QStringLiteral("orders@harbour.example"));
    photograph(w, "email_forms_window.png");
    answerEditor([](EditEmailMessageDialog* d) {
        EXPECT_EQ(d->formTypePopUp()->currentText(), QStringLiteral("Invoice")) << "the first row's kind";
        EXPECT_TRUE(d->messageText()->toPlainText().contains(QStringLiteral("\"Net 30\"")));
        // Both boxes are set explicitly, so the outcome does not depend on what the stored
        // defaults happen to be.
        d->addMessageButton()->setChecked(true);
        d->saveAsDraftsButton()->setChecked(false);
        photograph(d, "email_message_editor.png");
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    });
    click(w->okButton());
    EXPECT_TRUE(editorSeen);
    const std::vector<QStringList> made = recordedCalls();
    ASSERT_EQ(made.size(), 2u);
    const QString pdf = argAfter(made[0], "--attach");
    // The subject is the attachment's name without its ending. completeBaseName cuts at the last
    // dot; a cut at the first one would stop inside "No. 1001".
    EXPECT_EQ(argAfter(made[0], "--subject"), QFileInfo(pdf).completeBaseName());
    EXPECT_EQ(argAfter(made[0], "--subject"), QStringLiteral("Invoice (No. 1001) - from Acme, Harbour Cafe"));
    // The placeholder is replaced by the customer's name, and the quotes and line breaks must
    // arrive unchanged as one argument.
    EXPECT_EQ(argAfter(made[0], "--body"), QStringLiteral("Dear Harbour Cafe,\n\"Net 30\" applies.\n"));
    // The address is passed last, after all the options.
    EXPECT_EQ(made[0].last(), QStringLiteral("orders@harbour.example"));
    // The PDF must still be there after the mail program has returned, because such a program may
    // read the attachment later.
    EXPECT_TRUE(PdfIsSound(pdf));
    EXPECT_TRUE(FindWord(PdfWords(pdf), QStringLiteral("Done")));
    EXPECT_TRUE(FindWord(PdfWords(pdf), QStringLiteral("1001")));
    EXPECT_FALSE(FindWord(PdfWords(argAfter(made[1], "--attach")), QStringLiteral("Done")));
    EXPECT_TRUE(
        argAfter(made[1], "--subject").startsWith(QStringLiteral("Credit Memo (No. CM-2) - from Acme")));
    EXPECT_EQ(stored(), QStringLiteral("1001:-- CM-2:--"));
    EXPECT_EQ(w->table()->rowCount(), 0);
    // The choice made in the editor is stored when the mail is sent, for the next time it opens.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey));
    w->close();
    turn();
}

TEST_F(MultipleFormsWindowTest, AFailedMailStaysQueuedAndABrokenAddressIsRefusedBeforeAnyCall) {
    // Makes the second of the three calls fail, so there is one success before it and one after.
    fakeMailProgram(QStringLiteral("2"));
    form(4, "1001", 12500, cafe, false, true);
    form(4, "1002", 4000, cafe, false, true);
    form(4, "1003", 4000, cafe, false, true);
    ASSERT_TRUE(DoMenuCommand(851, nullptr));
    turn();
    EmailMultipleFormTypesWindow* w = EmailMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    answerEditor([](EditEmailMessageDialog* d) { QTest::mouseClick(d->sendButton(), Qt::LeftButton); });
    click(w->okButton());
    // A failure does not stop the run: the third form is still sent, and only 1002 keeps its mark.
    EXPECT_EQ(recordedCalls().size(), 3u);
    EXPECT_EQ(stored(), QStringLiteral("1001:-- 1002:-E 1003:--"));
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_TRUE(alerts.shown.back().informativeText.contains(QStringLiteral("Invoice 1002")));
    alerts.shown.clear();

    // A one-time address with a line break goes to no mail program.
    w->forms().setOneTimeEmailAddress(cafe, QStringLiteral("a@b.example\nBcc: c@d.example"));
    // Still true from the first round, so it is cleared to show that the editor comes up again
    // before the address is refused.
    editorSeen = false;
    answerEditor([](EditEmailMessageDialog* d) { QTest::mouseClick(d->sendButton(), Qt::LeftButton); });
    click(w->okButton());
    EXPECT_TRUE(editorSeen);
    // The count is unchanged from the first round, so the refusal came before the mail program was
    // started.
    EXPECT_EQ(recordedCalls().size(), 3u);
    EXPECT_EQ(stored(), QStringLiteral("1001:-- 1002:-E 1003:--"));
    alerts.shown.clear();

    // Cancel before the next form: the rest stay queued.
    form(4, "1004", 100, cafe, false, true);
    // A newly recorded form does not reach an open list by itself, so the list is read again
    // before sending.
    w->forms().refetch();
    w->forms().setOneTimeEmailAddress(cafe, QStringLiteral("ok@cafe.example"));
    int asked = 0;
    const MultipleForms::EmailOutcome outcome =
        w->forms().sendForms([&](int32_t, int32_t) { return asked++ < 1; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.sent, 1);
    EXPECT_EQ(stored(), QStringLiteral("1001:-- 1002:-- 1003:-- 1004:-E"));
    w->close();
    turn();
}

TEST_F(MultipleFormsWindowTest, EditedAddressesAndTheStandardTextRestoredThenCancelled) {
    form(4, "1001", 12500, cafe, false, true);
    ASSERT_TRUE(DoMenuCommand(851, nullptr));
    turn();
    EmailMultipleFormTypesWindow* w = EmailMultipleFormTypesWindow::openWindow();
    ASSERT_TRUE(w);
    QTableWidgetItem* address = w->table()->item(0, 5);
    address->setText(QStringLiteral("orders@harbour.example"));
    turn();
    EXPECT_TRUE(alerts.shown.empty()) << "the stored address again asks nothing";
    // The alert comes up while the cell's text is being changed, so its answer has to be lined up
    // beforehand.
    alerts.answer(2); // One Time
    w->table()->item(0, 5)->setText(QString());
    turn();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Email address changed."));
    alerts.shown.clear();
    // Read through a new connection, so the check sees the stored name and not the copy behind the
    // window.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    store::ObjectPtr n = RecNumToObject(QStringLiteral("names"), *fresh->managedObjectContext(), cafe);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value(u"email").toString(), QString()) << "cleared also with One Time";

    ASSERT_TRUE(StoreEmailMessage(kEmailInvoice, QStringLiteral("Our own text")));
    // Both settings are given the opposite of what Restore should leave, so the checks at the end
    // cannot pass on values that were already right.
    UserDefaults::standardUserDefaults().setObject(kEmailAddTextKey, false);
    UserDefaults::standardUserDefaults().setObject(kEmailAsDraftsKey, true);
    {
        // View 4 is the invoice, the kind whose text was stored above.
        EmailMessageEditor editor(4);
        EditEmailMessageDialog d(editor, w);
        EXPECT_EQ(d.messageText()->toPlainText(), QStringLiteral("Our own text"));
        // Puts the standard text into the editor with the company name filled in, and resets the
        // two mail settings.
        click(d.restoreButton());
        EXPECT_TRUE(d.messageText()->toPlainText().startsWith(QStringLiteral("Dear \u00abcontact\u00bb,")));
        EXPECT_TRUE(d.messageText()->toPlainText().endsWith(QStringLiteral("Sincerely,\nAcme\n")));
        // Cancelling drops the text only: the stored message stays the user's own, while the two
        // settings keep what Restore gave them.
        d.reject();
    }
    EXPECT_EQ(StoredEmailMessage(kEmailInvoice), QStringLiteral("Our own text"));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey));
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(kEmailAsDraftsKey));
    w->close();
    turn();
}

} // namespace
