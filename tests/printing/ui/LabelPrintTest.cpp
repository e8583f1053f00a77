// Mailing labels as they print: the names chosen by the labels' choices from a company started as the
// program starts, their order by ZIP code, the address each label takes, and File > Print Forms > Mailing
// Labels... printed to a PDF read back with pdftotext.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "printing/checks/MailingLabels.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/ui/LabelsWindow.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString; a failed comparison then shows readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

using SavingPanel = testsupport::PdfPanel;

// Filled by position, so the order of the fields matters: {"Idle", 0, "10001", "", true} reaches
// hidden with its fifth value and leaves parent at 0 and address on.
struct NameSpec {
    const char* name;
    int16_t kind = 0;
    const char* zip = "";
    const char* shipZip = "";
    bool hidden = false;
    int16_t parent = 0;
    // When off, add() writes neither address lines nor postal code and does not read zip.
    bool address = true;
};

// Each test runs against a fresh company. add() commits one name, and the tests then either ask
// the label code for its choices directly or print through the menu or a view and read the PDF.
class LabelPrintTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base leaves only the base's SetUp, so it is tested here before
        // dir is used.
        if (HasFatalFailure())
            return;
        panel.path = dir.filePath(QStringLiteral("labels.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        // The print code holds a bare pointer to this fixture's panel, so it is withdrawn before
        // the fixture goes.
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    int16_t add(const NameSpec& s) {
        Name n(s.kind);
        n.name = QString::fromUtf8(s.name);
        n.parent = s.parent;
        // Any parent gives level 1, so a spec describes a top-level name or a direct child of one,
        // nothing deeper.
        n.subLevel = s.parent ? 1 : 0;
        n.SetIsHidden(s.hidden);
        if (s.address) {
            n.addr[0] = n.name;
            n.addr[1] = QStringLiteral("Town %1").arg(QString::fromLatin1(s.zip));
            n.postalCode[0] = QString::fromLatin1(s.zip);
        }
        // Tests the first character: an empty shipZip leaves the ship-to address blank, and a null
        // pointer is not allowed.
        if (*s.shipZip) {
            n.shipTo[0] = n.name + QStringLiteral(" Dock");
            n.shipTo[1] = QStringLiteral("Port %1").arg(QString::fromLatin1(s.shipZip));
            n.postalCode[1] = QString::fromLatin1(s.shipZip);
        }
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        // Narrowed to the type parent takes, so a test can pass one name's number to the next as
        // its parent.
        return int16_t(rec);
    }
    // Looks each chosen record up in the name list, keeping the order ChooseLabelNames returned,
    // since that order is part of what is tested.
    static QStringList names(LabelEdit e) {
        QStringList out;
        for (const LabelName& n : ChooseLabelNames(e))
            out << dynamic_cast<const Name*>(gpNameList()->GetElement(n.recNum))->name;
        return out;
    }
    SavingPanel panel;
};

TEST_F(LabelPrintTest, TheChoicesPickTheirNamesInListOrZipOrder) {
    // The names go in out of alphabetical order, so a result that merely kept the order of entry
    // would fail.
    const int16_t cafe = add({"Cafe", 0, "96002"});
    add({"Cafe Kitchen", 0, "96002", "", false, cafe});
    add({"Bakery", 0, "96001-7"});
    add({"Annex", 0, "96001-1"});
    add({"Idle", 0, "10001", "", true});
    add({"Mill", 1, "20001"});
    add({"Ann", 2, "96003"});
    // 59601 sorts before every 960xx code though Far is the last customer by name, and it holds
    // 960 in its middle, which a prefix filter must not accept.
    add({"Far", 0, "59601"});
    struct Case {
        LabelEdit edit;
        QStringList want;
    };
    // Untouched settings take every kind but leave out the child Cafe Kitchen and the hidden Idle.
    // List order goes by kind first, so Ann, of kind 2, comes last.
    LabelEdit all;
    LabelEdit customers;
    // whoseNames runs one above the kind stored in the name: 1 picks kind 0, and 2 below picks
    // kind 1.
    customers.whoseNames = 1;
    LabelEdit withJobs = customers;
    // Each flag accounts for one more name: jobs brings Cafe Kitchen, inactive brings Idle.
    withJobs.jobs = true;
    withJobs.inactive = true;
    LabelEdit byZip = customers;
    byZip.sortByZip = 1;
    LabelEdit filtered = customers;
    filtered.withZip = true;
    filtered.zip = QStringLiteral("960");
    LabelEdit vendors;
    vendors.whoseNames = 2;
    LabelEdit employees;
    // Employees are picked through namesKind, with whoseNames left at its default.
    employees.namesKind = 3;
    const Case cases[] = {
        {all, {"Annex", "Bakery", "Cafe", "Far", "Mill", "Ann"}},
        {customers, {"Annex", "Bakery", "Cafe", "Far"}},
        {withJobs, {"Annex", "Bakery", "Cafe", "Cafe Kitchen", "Far", "Idle"}},
        // Equal numbers order by their text; a filter keeps only codes that start with it.
        {byZip, {"Far", "Annex", "Bakery", "Cafe"}},
        {filtered, {"Annex", "Bakery", "Cafe"}},
        {vendors, {"Mill"}},
        {employees, {"Ann"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.edit), c.want) << c.want.join(QLatin1Char(',')).toStdString();
}

TEST_F(LabelPrintTest, TheShipToAddressFallsBackAndABlankAddressGetsNoLabel) {
    const int16_t dock = add({"Dock", 0, "96001", "96009"});
    const int16_t plain = add({"Plain", 0, "96001"});
    // An empty first line is how a name without an address shows; the PDF test below checks that
    // such a name prints nothing.
    const int16_t none = add({"Nowhere", 0, "", "", false, 0, false});
    EXPECT_EQ(LabelAddress(dock, true)[0], QStringLiteral("Dock Dock"));
    EXPECT_EQ(LabelAddress(plain, true)[0], QStringLiteral("Plain")) << "blank ship-to: bill-to";
    EXPECT_EQ(LabelAddress(dock, false)[0], QStringLiteral("Dock"));
    EXPECT_TRUE(LabelAddress(none, false)[0].isEmpty());
}

TEST_F(LabelPrintTest, MailingLabelsPrintEveryChosenNameToAPdf) {
    // Numbering from 1000 gives every name four digits, so none is the start of another. Counted
    // from 1, "Customer 1" would also be found inside "Customer 10".
    for (int i = 0; i < 120; ++i)
        add({("Customer " + std::to_string(1000 + i)).c_str(), 0, "96001"});
    add({"Nowhere", 0, "", "", false, 0, false});
    ASSERT_TRUE(DoMenuCommand(225, nullptr));
    turn();
    PrintLabelsWindowController* d = PrintLabelsWindowController::openWindow();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->okButton()->isEnabled());
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    turn();
    failShown();
    ASSERT_EQ(panel.runs, 1);
    QProcess p;
    // The dash sends the text to standard output. If the tool cannot run, the text stays empty and
    // every count below fails.
    p.start(QStringLiteral("pdftotext"), {panel.path, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(text.count(QStringLiteral("Customer %1").arg(1000 + i)), 1) << i;
    EXPECT_FALSE(text.contains(QStringLiteral("Nowhere")));
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../screenshots"));
    QDir().mkpath(folder);
    // Draws page 1 at 50 dpi for people to look at; the result is not checked, so a picture that
    // cannot be made does not fail the test.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), panel.path,
                       folder + QStringLiteral("/labels")});
}

TEST_F(LabelPrintTest, AskedToPrintAgainTheLabelsPrintOnceMore) {
    for (int i = 0; i < 3; ++i)
        add({("Customer " + std::to_string(1000 + i)).c_str(), 0, "96001"});
    // The engine asks for the labels again at the end of the counting job and of the first drawn one.
    int drawnEnds = 0, countedEnds = 0;
    LabelJobEndForTesting() = [&](bool ok) {
        // Read before the job is ended, so the end is counted under the pass that was running.
        const bool counting = gPrintMgr->countPagesOnly;
        const int16_t ended = PR_EndPrintJob(ok, nullptr);
        int& ends = counting ? countedEnds : drawnEnds;
        // The first end of each kind answers 2, the request to print again. The drawn job obeys
        // and ends twice; the counting pass must ignore it and end once.
        return ++ends == 1 ? int16_t(2) : ended;
    };
    InitTFPrintMgr();
    gPrintMgr->printMode = 3;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(3);
    ASSERT_TRUE(view);
    LabelEdit edit;
    bool printed = true;
    // The call stands before &&, so a pass that failed earlier does not keep later ones from
    // running, and one failure is enough to leave printed false.
    view->setWork([&] { printed = PrintLabelRecords(edit) && printed; });
    EXPECT_TRUE(view->writePdf(dir.filePath(QStringLiteral("again.pdf"))));
    view.reset();
    // The hook refers to this test's counters, so it is taken out before they go out of scope.
    LabelJobEndForTesting() = nullptr;
    EXPECT_TRUE(printed);
    EXPECT_EQ(drawnEnds, 2) << "the drawn job ran again";
    EXPECT_EQ(countedEnds, 1) << "counting pages never prints again";
}

// A progress window whose Cancel the user presses as soon as the labels start printing.
class StoppingView : public WorkingView {
public:
    void setShowCancelButton(bool) override {}
    void setIndeterminate() override {}
    void restoreFrame(const QString&) override {}
    void centre() override {}
    // Judged anew at each title: only a window carrying the label title is stopped, and a later
    // title would let it run on.
    void setTitle(const QString& title) override {
        stopping = title == AppServices::localizedString(QStringLiteral("WS_PRINTLABELS"));
    }
    void setProgressText(const QString&) override {}
    void setBarText(const QString&) override {}
    void setBarPercent(int) override {}
    void showWindow() override {}
    // False ends the modal session, which is how the pressed Cancel reaches the progress code.
    bool runModalSessionOnce() override { return !stopping; }
    void closeWindow() override {}
    bool stopping = false;
};

TEST_F(LabelPrintTest, StoppingTheProgressPrintsNoLabel) {
    for (int i = 0; i < 5; ++i)
        add({("Customer " + std::to_string(1000 + i)).c_str(), 0, "96001"});
    uint32_t tick = 0;
    // Every reading of the clock is 1000 later than the last, so a wait measured in ticks passes
    // without real time.
    TFWorking::setTickSource([&tick] { return tick += 1000; });
    const WorkingViewFactory previous =
        TFWorking::setViewFactory([] { return std::make_unique<StoppingView>(); });
    InitTFPrintMgr();
    gPrintMgr->printMode = 3;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(3);
    ASSERT_TRUE(view);
    LabelEdit edit;
    bool printed = true;
    view->setWork([&] { printed = PrintLabelRecords(edit) && printed; });
    const QString path = dir.filePath(QStringLiteral("stopped.pdf"));
    view->writePdf(path);
    view.reset();
    // Both hooks are process-wide and the tick source refers to a local, so they are put back
    // before the test returns.
    TFWorking::setViewFactory(previous);
    TFWorking::setTickSource({});
    EXPECT_FALSE(printed);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(20000);
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Customer")));
}

} // namespace
