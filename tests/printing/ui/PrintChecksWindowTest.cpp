// Printing a batch of checks as the user does it: the program's start-up and a new company with three
// checks waiting to be printed, File > Print Forms > Checks..., the account chosen with the keys, the rows
// ticked with Space, OK with the print panel answering "spooled", the second check marked for reprint in
// the confirmation and OK. The store is read back by a fresh connection. Under Xvfb the dialogs and the
// check options are photographed.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "PrintRunner.h"

#include "app/document/FeatureLocks.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/UserDefaults.h"
#include "kit/ToolbarWindow.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintJob.h"
#include "printing/ui/AlignAccessoryWidget.h"
#include "printing/ui/CheckAccessoryWidget.h"
#include "printing/ui/PrintChecksWindow.h"
#include "printing/ui/PrintPanelUI.h"
#include "printing/ui/XYSlider.h"
#include "support/LockServer.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

using programtest::turn;

// Answers as a printer does: the job is spooled (into a PDF here).
struct SpoolingPanel : testsupport::PdfPanel {
    // Set once at construction, so every run of this panel gives the same answer. The confirmation
    // window that the tests click through comes up after it.
    SpoolingPanel() { answer = PrintDisposition::Spooled; }
};

// An unset or empty variable falls back to the system's temporary folder. mkpath also creates
// missing parents and accepts a folder that already exists, so this can be called anew for each
// picture.
QString screenshotFolder() {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder;
}

// Each test starts with three checks waiting on Checking and none on Savings, and with the
// spooling panel installed. A test that needs another panel swaps it in and puts this one back.
class PrintChecksWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure inside the base SetUp returns only from that function. Without this test
        // the lines below would go on without a company.
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        savings = addAccount("Savings", 0);
        expense = addAccount("Office Supplies", 12);
        ASSERT_TRUE(bank > 0 && savings > 0 && expense > 0);
        // The window opens on the remembered account. Choosing Savings, which has no checks, makes
        // the tests move to Checking by key, so they also prove that changing the account refills
        // the table.
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFLastSelectedCheckingAccount"),
                                                       int(savings));
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Acme Paper Supply");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // The vendor has to exist before the first writeCheck, because both sides of each check
        // store its id. An id of zero or less counts as a failed write.
        vendor = int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n));
        ASSERT_GT(vendor, 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        // The amounts are in cents: 12500 + 4000 + 99900 = 116400, which is the 1,164.00 the
        // window shows as the total.
        for (int64_t cents : {12500, 4000, 99900})
            writeCheck(cents);
        panel.path = dir.filePath(QStringLiteral("checks.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    // A check saved "to be printed", as Write Checks records it.
    void writeCheck(int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = 3;
        e->oldView = 3;
        TransType& t = *e->newT;
        t.date = DateType(10, 4, 124);
        // The targets are sized before they are filled. A total of 1 still leaves two entries in
        // use: targs[0] for the bank side and targs[1] for the expense.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        // Whole units and cents are split by division and remainder: 12500 gives 125 and 0. Both
        // sides carry the same amount with opposite flags, so the transaction balances. The casts
        // are unsigned, so cents must not be negative.
        t.targs[0].amount = DollarType(uint32_t(cents / 100), uint8_t(cents % 100), false);
        t.targs[0].name = vendor;
        // Only the bank side carries the mark, and stored() reads it back from there.
        t.targs[0].toPrint = true;
        t.targs[1].accnt = expense;
        t.targs[1].amount = DollarType(uint32_t(cents / 100), uint8_t(cents % 100), true);
        t.targs[1].name = vendor;
        t.numAccntTargs = 1;
        e->changed = true;
        // The assertion returns from this helper only, not from the test that called it. The
        // failure is still recorded.
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        turn();
    }
    // The checks' number and to-print mark, and the bank account's last printed number.
    QString stored() const {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& c = *fresh->managedObjectContext();
        QStringList out;
        // The isSource filter leaves out the expense sides, giving one entry for each check.
        // Sorting by recNum keeps the entries in a fixed order, so the joined text can be compared
        // whole.
        store::FetchRequest r(QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("isSource == YES"), {}));
        r.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        for (const store::ObjectPtr& t : c.fetch(r))
            out << t->value(u"document").toString() + QLatin1Char('|') + t->value(u"toPrint").toString();
        store::ObjectPtr a = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), bank, c);
        // The account's number comes last, after the checks. A "?" there means that the account
        // was not found, which no expected text matches.
        out << (a ? a->value(u"lastPrintDoc").toString() : QStringLiteral("?"));
        return out.join(QStringLiteral(" / "));
    }
    void press(QWidget* w, Qt::Key key) {
        QTest::keyClick(w, key);
        turn();
    }

    SpoolingPanel panel;
    int16_t bank = 0, savings = 0, expense = 0, vendor = 0;
};

TEST_F(PrintChecksWindowTest, ThreeChecksPrintAndTheSecondWaitsForAReprint) {
    EXPECT_EQ(MainMenuTitleForTag(158), QStringLiteral("Checks\u2026"));
    // Tag 158 both names the menu item and runs it, so the title checked above belongs to the
    // command used here.
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    // openWindow() hands back the window that is already up, or null when there is none. It is how
    // the tests reach what the menu command opened.
    PrintChecksWindow* w = PrintChecksWindow::openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select Checks to Print"));
    EXPECT_EQ(w->table()->rowCount(), 0) << "Savings has no checks waiting";
    w->accountCombo()->setFocus();
    // Up moves from Savings to Checking, the entry above it. The three rows checked next show that
    // the table followed the key.
    press(w->accountCombo(), Qt::Key_Up);
    EXPECT_EQ(w->accountCombo()->currentText(), QStringLiteral("Checking"));
    ASSERT_EQ(w->table()->rowCount(), 3);
    EXPECT_EQ(w->formsText()->text(), QStringLiteral("The 3 checks total: 1,164.00"));

    // Clearing every tick first means that each Space below can only tick, so the count of three
    // is owed to the keys alone. It also shows that OK is disabled while nothing is selected.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Select None"))
            QTest::mouseClick(b, Qt::LeftButton);
    turn();
    EXPECT_FALSE(w->okButton()->isEnabled());
    w->table()->setFocus();
    for (int row = 0; row < 3; ++row) {
        // Space works on the current cell's row, so the row is made current before each key.
        w->table()->setCurrentCell(row, 1);
        press(w->table(), Qt::Key_Space);
    }
    EXPECT_EQ(w->batch().selectedCount(), 3);
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
        w->repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(
            w, {}, screenshotFolder() + QStringLiteral("/print_checks_batch.png"), true));
    }

    bool confirmed = false;
    // The click on OK further down does not return until the confirmation is closed, so its answer
    // is scheduled beforehand and runs inside that dialog's event loop. The locals captured by
    // reference are still alive then.
    QTimer::singleShot(100, [&] {
        auto* c = qobject_cast<PrintChecksConfirmationWindow*>(QApplication::activeModalWidget());
        // The active modal widget can be null or another window, so the visible top-level windows
        // are searched as well. If neither finds the confirmation, confirmed stays false and the
        // test reports it.
        if (!c) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<PrintChecksConfirmationWindow*>(top);
                    found && found->isVisible())
                    c = found;
        }
        if (!c)
            return;
        QTableWidget* t = c->table();
        // Column 4 holds the check numbers: the batch runs from 1 in the first row to 3 in the
        // last.
        EXPECT_EQ(t->item(0, 4)->text(), QStringLiteral("1"));
        EXPECT_EQ(t->item(2, 4)->text(), QStringLiteral("3"));
        // The number column's header sorts the rows one way, then the other.
        QHeaderView* header = t->horizontalHeader();
        // The clicks give ascending, descending, then ascending order again. Stopping after the
        // third matters: only then is row 1 the second check, which is the one ticked below.
        for (const char* first : {"1", "3", "1"}) {
            // sectionViewportPosition counts from the viewport's edge, so the click is sent to the
            // header's viewport and not to the header itself. The offset of 5 puts it inside the
            // section.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(4) + 5, 5));
            EXPECT_EQ(t->item(0, 4)->text(), QString::fromLatin1(first));
        }
        // A tick in column 0 marks this row for reprint. The other two rows stay unticked and
        // count as printed.
        t->item(1, 0)->setCheckState(Qt::Checked);
        if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR"))
            testsupport::SaveScreenshot(
                c, {}, screenshotFolder() + QStringLiteral("/print_checks_confirmation.png"), true);
        // Set only after the checks above have run, so the test can tell a confirmed batch from a
        // timer that found no dialog.
        confirmed = true;
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(panel.runs, 1);
    EXPECT_TRUE(confirmed);
    failShown();
    // Checks 1 and 3 lose their to-print mark. Check 2 keeps both its number and its mark, since
    // it was sent back. The account still remembers 3, the highest number used in the batch.
    EXPECT_EQ(stored(), QStringLiteral("1|false / 2|true / 3|false / 3"));
    ASSERT_EQ(w->table()->rowCount(), 1) << "the second check waits";
    // The check that waits comes back already ticked, ready for the next run.
    EXPECT_EQ(w->batch().rows()[0].selected, true);
    EXPECT_TRUE(PdfIsSound(panel.path));
    // A check saved elsewhere while the dialog is open joins the list.
    writeCheck(2500);
    turn();
    // One check waiting for its reprint plus the new one makes two rows. The window is still on
    // Checking, the account the new check is drawn on.
    EXPECT_EQ(w->table()->rowCount(), 2);
    w->close();
    turn();
}

// The print panel as the check printing window brings it up: its check options with the stored logo ready
// to tick, and the alignment pane; the logo ticked there prints on the checks.
class AccessoryPanel : public testsupport::PdfPanel {
public:
    // Builds the dialog without showing it and writes the same view twice, first with the logo off
    // and then with it on, so the two PDFs differ only by that choice. Both paths must be set
    // before the run.
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        PrintPanelDialog dialog(view, nullptr);
        // Without check options the logo steps are skipped and only the final PDF is written.
        if (CheckAccessoryWidget* options = dialog.checkAccessory()) {
            for (int i = 0; i < options->count(); ++i)
                tabs << options->tabText(i);
            alignment = options->alignment() && options->alignment()->slider();
            // Offered means both that the box can be ticked and that the well really holds a
            // picture.
            logoOffered = options->logoBox()->isEnabled() && !options->logoWell()->pixmap().isNull();
            // The box may start in either state. Clicking it only when it is ticked brings it to
            // off, so the later click is sure to turn it on. click() acts as the user would, where
            // setChecked would not emit clicked.
            if (options->logoBox()->isChecked())
                options->logoBox()->click();
            view.writePdf(withoutLogo);
            options->logoBox()->click();
        }
        const bool written = view.writePdf(path);
        // Rejecting closes the dialog without printing from it. The returned value alone tells the
        // caller how the job went, and a PDF that could not be written counts as a failed job.
        dialog.dialog()->reject();
        return written ? PrintDisposition::Spooled : PrintDisposition::Failed;
    }
    QString withoutLogo;
    QStringList tabs;
    bool alignment = false;
    bool logoOffered = false;
};

// The images of a PDF, as pdfimages lists them.
int ImageCount(const QString& pdf) {
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // This is false both when the tool cannot be started and when it takes over 30 seconds. If
    // that happens for both PDFs the test compares -1 with -1 and fails, so a missing tool cannot
    // pass for a printed logo. Otherwise three non-empty lines mean one image.
    if (!images.waitForFinished(30000))
        return -1;
    // Two header lines, then one line an image.
    return int(QString::fromUtf8(images.readAllStandardOutput())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size()) -
           2;
}

TEST_F(PrintChecksWindowTest, ThePanelFromTheCheckWindowOffersTheLogoAndTheAlignmentAndPrintsTheLogo) {
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(20, 90, 160));
    // The logo is stored before the window opens, because the panel's options pick it up when the
    // dialog is built.
    PR_SetPrinterLogo(kPrinterNumChecks, kKindCheck, logo);
    AccessoryPanel accessory;
    accessory.path = dir.filePath(QStringLiteral("logo-checks.pdf"));
    accessory.withoutLogo = dir.filePath(QStringLiteral("plain-checks.pdf"));
    SetPrintPanel(&accessory);
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    PrintChecksWindow* w = PrintChecksWindow::openWindow();
    ASSERT_TRUE(w);
    w->accountCombo()->setFocus();
    press(w->accountCombo(), Qt::Key_Up);
    ASSERT_EQ(w->table()->rowCount(), 3);
    // Scheduled before the click on OK, which blocks while the confirmation is up. Nothing is
    // ticked for reprint here, so the whole batch is accepted.
    QTimer::singleShot(100, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<PrintChecksConfirmationWindow*>(top); c && c->isVisible())
                QTest::mouseClick(c->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    // The accessory panel is a local, so the fixture's panel goes back in before the assertions
    // below can leave the test.
    SetPrintPanel(&panel);
    ASSERT_EQ(accessory.runs, 1);
    EXPECT_EQ(accessory.tabs, (QStringList{QStringLiteral("Options"), QStringLiteral("Alignment")}));
    EXPECT_TRUE(accessory.alignment);
    EXPECT_TRUE(accessory.logoOffered);
    // The two files are compared with each other and not with a fixed count, so other pictures on
    // a check make no difference.
    EXPECT_GT(ImageCount(accessory.path), ImageCount(accessory.withoutLogo)) << "the logo prints when ticked";
    w->close();
    turn();
}

TEST_F(PrintChecksWindowTest, OneUserPrintsChecksAtATimeAndEscapeGivesTheLockBackAndKeepsTheFrame) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    testsupport::LockServer server;
    // A name in this list is denied when asked for. Clearing the list later lets the same request
    // through.
    server.refuse << QStringLiteral("Check Printing");
    doc->setSharedFileClient(&server);
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    EXPECT_EQ(PrintChecksWindow::openWindow(), nullptr) << "refused: nothing opens";
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("Check Printing")});

    server.refuse.clear();
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    QPointer<PrintChecksWindow> w = PrintChecksWindow::openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    EXPECT_EQ(PrintChecksWindow::openWindow(), w.data()) << "one dialog";
    // One refused request and one granted make two. The third menu command adds none.
    EXPECT_EQ(server.requests.size(), 2) << "the open dialog is raised without asking again";
    EXPECT_TRUE(server.returns.isEmpty()) << "held while the dialog is open";
    // The frame the user leaves is the one the next dialog opens with.
    w->resize(700, 450);
    turn();
    QTest::keyClick(w.data(), Qt::Key_Escape);
    // The QPointer turns null when the window is destroyed, not merely hidden. Destruction may
    // come some event-loop turns after the key, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 10000));
    EXPECT_EQ(server.returns, QStringList{QStringLiteral("Check Printing")});
    // The server is a local, so the document must let go of it before the test ends. The rest of
    // the test runs without a lock server.
    doc->setSharedFileClient(nullptr);
    ASSERT_TRUE(DoMenuCommand(158, nullptr));
    turn();
    w = PrintChecksWindow::openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(700, 450));
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    // The frame is kept under a key that ends in the current user's UUID, or in "local" when there
    // is no user or the UUID is empty.
    const QString key = QStringLiteral("NSWindow Frame PrintChecks:WindowFrame:") +
                        (user && !user->userUUID.isEmpty() ? user->userUUID : QStringLiteral("local"));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(key).isValid()) << "the user's own frame";
    // Zoom fills the room the company toolbar leaves; zoom again puts the frame back.
    const QRect before = w->geometry();
    // The maximized state acts only as a request here. The window sizes itself and clears the flag
    // again, so the wait looks for a changed geometry with the flag off.
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isMaximized() && w->geometry() != before; }, 10000));
    // The toolbar controller takes the screen's available area and returns what is left for this
    // window. frameGeometry includes the title bar, so that has to fit as well.
    const QRect zoomed =
        NorvaneToolbarController::handleToolbarForWindow(w, w->screen()->availableGeometry());
    EXPECT_TRUE(zoomed.contains(w->frameGeometry())) << "clear of the toolbar";
    // The same request made again works as a toggle and must bring back exactly the earlier
    // rectangle.
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isMaximized() && w->geometry() == before; }, 10000));
    w->close();
    turn();
}

TEST_F(PrintChecksWindowTest, TheCheckOptionsTabOfThePrintPanel) {
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(15);
    ASSERT_TRUE(view);
    // Set before the dialog is built, because the number field takes its text from here.
    gPrintMgr->checkNoForConfirmation = 1001;
    PrintPanelDialog dialog(*view, nullptr);
    CheckAccessoryWidget* options = dialog.checkAccessory();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->tabText(0), QStringLiteral("Options"));
    EXPECT_EQ(options->tabText(1), QStringLiteral("Alignment"));
    EXPECT_EQ(options->checkNumberField()->text(), QStringLiteral("1001"));
    options->styleGroup()->button(1)->click();
    EXPECT_FALSE(options->partialGroup()->button(0)->isEnabled()) << "voucher";
    // Going back to the first style ends the voucher state, in which the partial-page choice is
    // disabled.
    options->styleGroup()->button(0)->click();

    // The pointer over a choice shows its sample; over the same one it stays; leaving or a click hides it.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QEvent leave(QEvent::Leave);
    QAbstractButton* voucher = options->styleGroup()->button(1);
    // sendEvent delivers the event before it returns, so the popup can be checked at once and the
    // real pointer's position plays no part.
    QApplication::sendEvent(voucher, &enter);
    EXPECT_EQ(options->helpPopup().current(), kPrintHelpVoucher);
    // Holding the popup by QPointer lets the test tell a popup that was kept from one that was
    // destroyed and replaced.
    QPointer<QWidget> shown = options->helpPopup().window();
    ASSERT_TRUE(shown);
    auto* picture = shown->findChild<QLabel*>(QStringLiteral("helpPicture"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the voucher sample";
    QApplication::sendEvent(voucher, &enter);
    EXPECT_EQ(options->helpPopup().window(), shown.data());
    QAbstractButton* portrait = options->partialGroup()->button(2);
    // No leave event is sent first: entering another choice must by itself take down the voucher's
    // popup.
    QApplication::sendEvent(portrait, &enter);
    EXPECT_EQ(options->helpPopup().current(), kPrintHelpPortrait);
    EXPECT_TRUE(shown.isNull()) << "one popup at a time";
    QApplication::sendEvent(portrait, &leave);
    EXPECT_EQ(options->helpPopup().current(), kPrintHelpNone);
    QApplication::sendEvent(options->styleGroup()->button(0), &enter);
    EXPECT_EQ(options->helpPopup().current(), kPrintHelpStandard);
    options->styleGroup()->button(0)->click();
    EXPECT_EQ(options->helpPopup().current(), kPrintHelpNone);
    // The slider's help only in alignment mode; another tab hides it.
    SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
    // The preference is written behind the widget's back, so refresh() follows each change to make
    // the tab take it up.
    options->setCurrentIndex(1);
    options->refresh();
    QWidget* slider = options->alignment()->slider();
    QApplication::sendEvent(slider, &enter);
    EXPECT_EQ(options->alignment()->helpPopup().current(), kPrintHelpNone);
    SetPrintPreference(QStringLiteral("prCheckAlignMode"), true);
    options->refresh();
    QApplication::sendEvent(slider, &enter);
    EXPECT_EQ(options->alignment()->helpPopup().current(), kPrintHelpAlignment);
    // The popup is still open at this point, so its going away is due to the change of tab alone.
    options->setCurrentIndex(0);
    EXPECT_EQ(options->alignment()->helpPopup().current(), kPrintHelpNone);
    SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
    options->refresh();

    options->checkNumberField()->setText(QStringLiteral("2001"));
    // setText does not emit editingFinished, as typing and leaving the field would, so the signal
    // is sent by hand. Only then does 2001 reach the print manager.
    Q_EMIT options->checkNumberField()->editingFinished();
    EXPECT_EQ(gPrintMgr->checkNoForConfirmation, 2001);
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
        QPrintDialog* d = dialog.dialog();
        d->resize(820, 660);
        d->show();
        turn();
        // The print dialog can keep its tabs folded away behind a button, which is found by its
        // text and clicked.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Options")))
                b->click();
        turn();
        // The options may be a tab page themselves or sit deeper inside one, so both cases are
        // matched to bring the right page forward.
        for (QTabWidget* t : d->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i) == options || t->widget(i)->isAncestorOf(options))
                    t->setCurrentIndex(i);
        turn();
        d->repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(
            d, {}, screenshotFolder() + QStringLiteral("/print_check_options.png"), true));
        QApplication::sendEvent(options->styleGroup()->button(1), &enter);
        turn();
        if (QWidget* popup = options->helpPopup().window()) {
            popup->repaint();
            turn();
            EXPECT_TRUE(testsupport::SaveScreenshot(
                popup, {}, screenshotFolder() + QStringLiteral("/print_check_help.png"), true));
        }
        // The popup is closed before the next picture, so that it does not cover the alignment
        // tab.
        QApplication::sendEvent(options->styleGroup()->button(1), &leave);
        SetPrintPreference(QStringLiteral("prCheckAlignMode"), true);
        options->setCurrentIndex(1);
        options->refresh();
        turn();
        d->repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(
            d, {}, screenshotFolder() + QStringLiteral("/print_check_alignment.png"), true));
        // The alignment mode is a stored preference, so it is switched off again once the picture
        // is taken.
        SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
        d->reject();
    }
    // The dialog was built directly and no print run took place, so the view is told the outcome
    // by hand.
    view->didRun(PrintDisposition::Cancelled);
}

} // namespace
