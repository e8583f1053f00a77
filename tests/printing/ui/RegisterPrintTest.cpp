// A bank register printed as a user prints it: Lists > Chart of Accounts, a double click on the account,
// File > Print…, the print panel with the register's dates and split-line choice answered by saving a
// PDF; the PDF's lines read back with pdftotext.

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "forms/FormWin.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/RegisterAccessory.h"
#include "printing/listprint/ListPrinter.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/TestPaths.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Records rent payments drawn on a checking account, opens that account's register by mouse and
// triggers the print command on it. One test swaps in a panel that answers at once, draws two
// previews on the way and leaves PDFs that outside tools read back; the other drives the program's
// own dialog from a timer. The fixture supplies the steps both share: record first, then open the
// register, then trigger, since the print item acts on the window in front. Both tests end by
// destroying the register window.
BalType Money(int64_t cents) {
    // Sign and size travel apart: -80000 becomes kBalNegative with 800 and 0, and 12345 becomes
    // kBalPositive with 123 and 45.
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// Answers the panel with "Print to File (PDF)" at the path.
class SavingPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView&, QObject*) override { return PrintDisposition::Cancelled; }
    // Stands in for the user's answers: it notes what the job offered, changes the register's
    // options through the same model, and returns without showing a dialog.
    PrintPanelChoice chooseDevice(PrintEngineView& view, QObject*) override {
        ++runs;
        title = view.printJobTitle();
        mode = view.mode();
        if (RegisterPrintRange* range = PendingRegisterPrint()) {
            RegisterAccessoryModel options(*range);
            // Read before the details choice is changed below, so the summary shows the setting
            // the job arrived with.
            summary = options.localizedSummaryItems();
            options.setPrintTransDetails(details);
            // A zero date means the test wants no previews.
            if (previewFrom.Get() != 0) {
                // The preview as the user sees it change: the whole range, then from a later date.
                const DateType first = options.fromDate();
                drawPreview(previews[0]);
                options.setFromDate(previewFrom);
                drawPreview(previews[1]);
                // The first date is put back because the job prints after this returns; left at
                // the later date, the saved PDF would lack the earlier payment.
                options.setFromDate(first);
            }
        }
        PrintPanelChoice choice;
        choice.disposition = PrintDisposition::SavedPdf;
        choice.pdfPath = path;
        return choice;
    }
    // An ASSERT here leaves only this function, so the panel still returns its choice and the job
    // goes on.
    static void drawPreview(const QString& file) {
        QPdfWriter writer(file);
        const PListPreviewPainter& paint = PListPendingPreview();
        ASSERT_TRUE(paint);
        EXPECT_TRUE(paint(writer));
    }
    QString path;
    QString previews[2];
    DateType previewFrom;
    QString title;
    int runs = 0;
    int32_t mode = 0;
    bool details = false;
    std::vector<std::pair<QString, QString>> summary;
};

class RegisterPrintTest : public programtest::ProgramCompany {
protected:
    // Its printed lines are dated in 2026.
    programtest::ClockFrom clock{programtest::booksYearNow()};
    // Lists > Chart of Accounts, a double click on the account: its register window, in front.
    FormWinType* openRegister(int16_t account) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value; a failed step returns null and the caller asserts on it.
        EXPECT_TRUE(DoMenuCommand(122, nullptr));
        programtest::turn();
        centers::ChartOfAccountsWindowController* chart = nullptr;
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
                chart = found;
        centers::ObjectFilterProxy* node = chart ? chart->nodeForAccount(account) : nullptr;
        if (!node)
            return nullptr;
        QTreeView* view = chart->outline();
        const QModelIndex index = chart->model()->indexForNode(node, 0);
        // The row must be in view first: the clicks go to a point in the viewport, and a row
        // scrolled out of it has no point there to hit.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        programtest::turn();
        FormWinType* reg = RegFindWindow(false, account);
        auto* regWindow = reg ? qobject_cast<QWidget*>(FormWinGetWindow(reg)) : nullptr;
        if (!regWindow)
            return nullptr;
        // Puts the register in front, as printing follows the front window.
        regWindow->activateWindow();
        programtest::turn();
        return reg;
    }
    // File > Print... of the window in front.
    QAction* printItem() { return main().findChild<QAction*>(QStringLiteral("printTF:")); }
    // Writes one balanced transaction: the amount leaves checking and reaches the other account,
    // so 80000 gives -800.00 on targs[0] and 800.00 on targs[1]. Dates are day, month and years
    // since 1900, which makes the default 2 December 2026.
    void record(int16_t checking, int16_t other, int64_t cents, const char* number,
                DateType date = DateType(2, 12, 126)) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = date;
        // Must come before targs[1] is touched; a count of 1 here goes with two entries, targs[0]
        // and targs[1].
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(-cents);
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = other;
        t.targs[1].amount = Money(cents);
        t.numAccntTargs = 1;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*c, *e, false), 0);
        programtest::turn();
    }
};

TEST_F(RegisterPrintTest, FilePrintInABankRegisterSavesItsLinesAsAPdf) {
    const int16_t checking = addAccount("Checking", 0);
    const int16_t rent = addAccount("Rent", 12);
    ASSERT_GT(checking, 0);
    record(checking, rent, 80000, "5001", DateType(3, 11, 126));
    record(checking, rent, 12345, "5002");

    FormWinType* reg = openRegister(checking);
    ASSERT_TRUE(reg);

    SavingPanel panel;
    // Kept in the build folder, with a picture of its first page, to be looked at.
    panel.path = testsupport::BesideTest(QStringLiteral("register.pdf"));
    // A PDF left by an earlier run would otherwise satisfy the checks even if this job saved
    // nothing.
    QFile::remove(panel.path);
    panel.previews[0] = testsupport::BesideTest(QStringLiteral("register-preview-whole.pdf"));
    panel.previews[1] = testsupport::BesideTest(QStringLiteral("register-preview-later.pdf"));
    // Falls between the two payments: 5001 of 3 November drops out of the later preview and 5002
    // of 2 December stays.
    panel.previewFrom = DateType(15, 11, 126);
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    QAction* item = printItem();
    ASSERT_TRUE(item);
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(menu);
    // Shown as a user would open it, so the item's enabled state is read after the menu has had
    // its chance to update it; popup returns at once, where exec would block.
    menu->popup(QPoint(10, 10));
    programtest::turn();
    EXPECT_TRUE(item->isEnabled());
    menu->hide();
    programtest::turn();
    // The panel asks the dates and the split lines: with details off, none print and the choice stays.
    SetPrintPreference(kRegisterDetailsPreference, true);
    item->trigger();
    programtest::turn();
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    EXPECT_EQ(panel.mode, 6);
    // Stops the test here if the size differs, since the next line indexes the third entry.
    ASSERT_EQ(panel.summary.size(), 3u);
    EXPECT_EQ(panel.summary[2].second, QStringLiteral("On"));
    EXPECT_FALSE(PrintPreference(kRegisterDetailsPreference));
    failShown();
    EXPECT_EQ(gPrintMgr->printView, nullptr);

    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), panel.path});
    // Also false when the tool cannot be started, so a machine without qpdf fails here.
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The amounts are the recorded cents as printed: 80000 reads 800.00 and 12345 reads 123.45.
    for (const char* expected : {"5001", "800.00", "5002", "123.45", "Rent", "Page 1"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << printed.toStdString();
    // The preview drew what the dates chose; the job printed afterwards still starts at its first line.
    const auto words = [](const QString& file) {
        QProcess run;
        run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        run.waitForFinished(30000);
        return QString::fromUtf8(run.readAllStandardOutput());
    };
    const QString whole = words(panel.previews[0]), later = words(panel.previews[1]);
    EXPECT_TRUE(whole.contains(QStringLiteral("5001")) && whole.contains(QStringLiteral("5002")))
        << whole.toStdString();
    EXPECT_FALSE(later.contains(QStringLiteral("5001"))) << later.toStdString();
    // Needed beside the check above: empty text, as from a failed pdftotext run, would lack 5001
    // too.
    EXPECT_TRUE(later.contains(QStringLiteral("5002"))) << later.toStdString();
    EXPECT_FALSE(PListPendingPreview()) << "only while the destination is chosen";
    QProcess picture;
    picture.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), panel.path,
                   testsupport::BesideTest(QStringLiteral("register"))});
    // The picture is only for looking at, so its outcome is not checked.
    picture.waitForFinished(30000);
    FormWinDestroy(reg);
    programtest::turn();
}

TEST_F(RegisterPrintTest, TheProgramsPanelPreviewsTheRegisterAgainAfterEachChange) {
    const int16_t checking = addAccount("Checking", 0);
    const int16_t rent = addAccount("Rent", 12);
    ASSERT_GT(checking, 0);
    record(checking, rent, 80000, "5001");
    FormWinType* reg = openRegister(checking);
    ASSERT_TRUE(reg);
    QAction* item = printItem();
    ASSERT_TRUE(item);
    // The counters start at -1 so that a dialog that never appeared, or lacked its controls, fails
    // the comparisons at the end.
    int paints = 0, afterDate = -1, afterDetails = -1;
    bool seen = false;
    QString detailsBefore, detailsAfter;
    // Triggering the item blocks while the modal dialog is open, so the timer is set beforehand
    // and fires inside the dialog's own event loop. The captured locals outlive it because the
    // test is still waiting in that call.
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* preview = dialog->findChild<QPrintPreviewWidget*>(QStringLiteral("printPreview"));
        auto* from = dialog->findChild<QDateEdit*>(QStringLiteral("fromDate"));
        auto* details = dialog->findChild<QCheckBox*>(QStringLiteral("printTransDetails"));
        auto* summary = dialog->findChild<QTreeWidget*>(QStringLiteral("summaryItems"));
        const auto detailsRow = [summary] {
            const QList<QTreeWidgetItem*> rows =
                summary ? summary->findItems(QStringLiteral("Print transaction details"), Qt::MatchExactly)
                        : QList<QTreeWidgetItem*>();
            return rows.isEmpty() ? QString() : rows[0]->text(1);
        };
        if (preview && from && details) {
            seen = true;
            detailsBefore = detailsRow();
            // Connected once the dialog is up, so draws made before this are not counted.
            QObject::connect(preview, &QPrintPreviewWidget::paintRequested, [&] { ++paints; });
            from->setFocus();
            // Moving on from the current date guarantees a real change; setting the same date
            // would signal nothing.
            from->setDate(from->date().addDays(1));
            // Read with no event loop turn in between, so only a redraw made within the change
            // itself counts.
            afterDate = paints;
            details->click();
            afterDetails = paints;
            detailsAfter = detailsRow();
        }
        // Reached even when a control is missing; without it the dialog would stay open and the
        // trigger would not return.
        dialog->reject();
    });
    item->trigger();
    programtest::turn();
    EXPECT_TRUE(seen) << "the panel has the register's options and a preview";
    EXPECT_GE(afterDate, 1) << "a new first date draws again without a button";
    EXPECT_GT(afterDetails, afterDate) << "so does the details box";
    // The summary tab names the choice and follows it.
    EXPECT_FALSE(detailsBefore.isEmpty());
    EXPECT_NE(detailsAfter, detailsBefore);
    // The click flips whatever setting was stored, so either word is right as long as it differs
    // from the one before.
    EXPECT_TRUE(detailsAfter == QStringLiteral("On") || detailsAfter == QStringLiteral("Off"))
        << detailsAfter.toStdString();
    EXPECT_EQ(gPrintMgr->printView, nullptr);
    failShown();
    FormWinDestroy(reg);
    programtest::turn();
}

} // namespace
