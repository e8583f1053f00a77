// Printing a deposit from the program's start-up: deposits recorded as the make-deposits window records
// them, the slip's fields and rows, the checks that refuse a slip, the summary's rows, and Banking > Make
// Deposits with Print answering form 23001 by keys, printed to a PDF read back with pdftotext.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"

#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/listprint/ListPrinter.h"
#include "records/ListRecords.h"
#include "sales/payments/DepositForm.h"
#include "sales/payments/DepositPrint.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the global namespace
// beside QString rather than in the unnamed one below. With it a failed comparison shows readable
// text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using programtest::turn;

// Splits signed cents into whole dollars, the cents left over and a flag that is true for zero and
// above. The sign comes off before the division, so -305 becomes 3, 5 and false.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return DollarType(uint32_t(m / 100), uint8_t(m % 100), cents >= 0);
}

using SavingPanel = testsupport::PdfPanel;

// An aggregate, so that tests can write {check, 12500, "501"} and leave out the rest. The cents
// are given as a person would read them; deposit() turns them into the stored sign, and a negative
// value here stands for a negative payment.
struct Line {
    int16_t method;
    int64_t cents;
    const char* number = "";
    bool special = false; // cash back
    bool fee = false;
};

class DepositPrintTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it is tested
        // here before accounts and payment methods are added to a company that may not be there.
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        income = addAccount("Sales", 10);
        check = method("Check");
        cash = method("Cash");
        visa = method("Visa");
        shouting = method("CHECK ");
        panel.path = dir.filePath(QStringLiteral("deposit.pdf"));
        // The print code is given a pointer to a member of this fixture. TearDown takes it away
        // again before the panel is destroyed.
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    // Adds a payment method to the company's list and returns its record number. A trailing blank
    // in the name is only a signal: "CHECK " is stored as "cHeCk", a second method that differs
    // from "Check" in case alone.
    int16_t method(const char* name) {
        PayMeth m;
        m.name = QString::fromLatin1(name).trimmed();
        if (QString::fromLatin1(name).endsWith(QLatin1Char(' ')))
            m.name = QStringLiteral("cHeCk");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int16_t rec =
            int16_t(EdListWriteElement(c.get(), EdListTypeToList(kPayMethodsListID), 0, 0, m));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return rec;
    }
    // A deposit as the window builds it: line 0 the bank and the total, the payments negative.
    TransType deposit(const std::vector<Line>& lines) {
        TransType t;
        t.date = DateType(14, 6, 124);
        // The count is that of the payment lines alone. The bank's line comes on top of it, so
        // three payments use targs[0] to targs[3].
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines.size())));
        int64_t total = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = income;
            l.payMeth = lines[k].method;
            l.document = QString::fromLatin1(lines[k].number);
            // Payments are stored negative; the cash kept back or the card fee positive.
            const bool kept = lines[k].special || lines[k].fee;
            l.amount = money(kept ? lines[k].cents : -lines[k].cents);
            l.isLCB = lines[k].special;
            l.isCCFee = lines[k].fee;
            l.view = 2;
            total += kept ? -lines[k].cents : lines[k].cents;
        }
        t.targs[0].accnt = bank;
        // Set after the loop, since the total is known only when the payments have been added and
        // the cash back and fees taken off.
        t.targs[0].amount = money(total);
        t.targs[0].view = 2;
        return t;
    }
    // Records the deposit and opens it in its window as Banking > Make Deposits does; nullptr on failure.
    FormWinType* openDeposit(const std::vector<Line>& lines) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = 2;
        e->oldView = 2;
        *e->newT = deposit(lines);
        e->changed = true;
        // The result is the number of the recorded transaction, and 0 means that nothing was
        // recorded.
        const uint32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0u);
        turn();
        // The window gets a fresh buffer filled from the stored transaction, not the one that was
        // just recorded, so what it shows has been through the company file.
        auto edit = std::shared_ptr<TEditType>(NewTEditType().release());
        // The order matters: a deposit that was not recorded is not looked up, and the window is
        // opened only on a buffer that was filled.
        if (!master || !FillTEditBuffer(*connection, master, *edit, 1, false) || !EditDeposit(edit, master))
            return nullptr;
        turn();
        return DepositOpenForm();
    }
    // Makes n checks that differ by one cent, 10.00, 10.01 and so on, all with the number 10. Two
    // of them come to 20.01.
    std::vector<Line> checks(int n) {
        std::vector<Line> out;
        for (int i = 0; i < n; ++i)
            out.push_back({check, 1000 + i, "10"});
        return out;
    }
    // Gives the text of the first field with this id. The marker for a missing field differs from
    // an empty text, so a test can tell a field that is left out from one that is blank.
    static QString field(const CPrintDepSlip& slip, int16_t id) {
        for (const CPrintDepSlip::FieldValue& f : slip.SlipFields())
            if (f.field == id)
                return f.text;
        return QStringLiteral("<none>");
    }
    int16_t bank = 0, income = 0, check = 0, cash = 0, visa = 0, shouting = 0;
    SavingPanel panel;
};

TEST_F(DepositPrintTest, TheSlipRefusesWhatItCannotShow) {
    struct Case {
        std::vector<Line> lines;
        // Handed on to ValidateDepositForPrint. With 1 the limits of the slip apply; with 0 the
        // same card deposit passes, but a negative total is still refused.
        int16_t choice;
        bool ok;
        QString warning;
    };
    std::vector<Line> card = checks(2);
    card.push_back({visa, 5000});
    std::vector<Line> negativeCheck = checks(1);
    // The good check of 10.00 keeps the total at 7.00, so the refusal must come from the negative
    // line and not from a negative total. The cash case below is built the same way.
    negativeCheck.push_back({check, -300, "11"});
    std::vector<Line> negativeCash = checks(1);
    negativeCash.push_back({cash, -300});
    // Eighteen checks are the most a slip takes, so the first case sits exactly on the limit;
    // nineteen are tried after the loop.
    const Case cases[] = {
        {checks(18), 1, true, {}},
        {card, 1, false, QStringLiteral("only cash and checks")},
        {card, 0, true, {}},
        {negativeCheck, 1, false, QStringLiteral("negative check")},
        {negativeCash, 1, false, QStringLiteral("negative cash")},
        {{{check, -5000, "1"}}, 0, false, QStringLiteral("negative total")},
    };
    for (const Case& c : cases) {
        alerts.shown.clear();
        const TransType t = deposit(c.lines);
        EXPECT_EQ(ValidateDepositForPrint(t, c.choice, nullptr), c.ok) << c.warning.toStdString();
        if (!c.ok) {
            // Fatal, because the next lines index the first alert.
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_TRUE(alerts.shown[0].message.contains(c.warning) ||
                        alerts.shown[0].informativeText.contains(c.warning))
                << alerts.shown[0].message.toStdString();
        }
    }
    // 19 checks: the alert with 18 and the choice to open Payments to Deposit.
    for (int button : {1, 2}) {
        alerts.shown.clear();
        alerts.answer(button);
        // Reset for both buttons, so a true after button 2 can only have been set by the call.
        // Button 1 must leave it false, and the deposit is refused either way.
        bool open = false;
        EXPECT_FALSE(ValidateDepositForPrint(deposit(checks(19)), 1, &open));
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("18")));
        EXPECT_EQ(alerts.shown[0].buttons.size(), 2);
        EXPECT_EQ(open, button == 2);
    }
}

TEST_F(DepositPrintTest, TheSlipsFieldsAndRows) {
    // The checks come to 150.50 (100.00, 20.00 and 30.50) and the cash to 40.00, together 190.50.
    // Less the 10.00 cash back, 180.50 goes to the bank.
    std::vector<Line> lines = {{check, 10000, "101"},
                               {shouting, 2000, "102"},
                               {check, 3050, "103"},
                               {cash, 4000},
                               {cash, 1000, "", true}};
    Prefs& prefs = *PrefGetPref();
    prefs.setPDSIncludeCash(true);
    prefs.setPDSPrintCheckNums(true);
    TransType t = deposit(lines);
    {
        const CPrintDepSlip slip(&t);
        EXPECT_EQ(slip.mCheckCount, 3) << "a method named like Check in other letters counts";
        // Three checks and one cash payment make 04 while cash is included; the cash-back line is
        // not counted. With the preference off, the count below is 03.
        EXPECT_EQ(field(slip, 3), QStringLiteral("04"));
        EXPECT_EQ(field(slip, 5), QStringLiteral("40.00"));
        // Field 9 holds the first check's number, field 10 its amount and field 12 the second
        // check's amount.
        EXPECT_EQ(field(slip, 9), QStringLiteral("101"));
        EXPECT_EQ(field(slip, 12), QStringLiteral("20.00"));
        EXPECT_EQ(field(slip, 6), QStringLiteral("190.50"));
        EXPECT_EQ(field(slip, 4), QStringLiteral("10.00")) << "the cash back";
        EXPECT_EQ(field(slip, 7), QStringLiteral("$180.50"));
        const auto rows = slip.TableRows();
        // Four payments come first, in rows 0 to 3, then six closing rows. Among those, row 5 has
        // the subtotal, row 7 the cash back and row 9 the net deposit.
        ASSERT_EQ(rows.size(), 4u + 6u) << "the cash-back line is no payment row";
        EXPECT_EQ(rows[0][0], QStringLiteral("101"));
        EXPECT_EQ(rows[0][1], QStringLiteral("Check"));
        EXPECT_EQ(rows[5][4], QStringLiteral("190.50"));
        EXPECT_EQ(rows[7][4], QStringLiteral("10.00"));
        EXPECT_EQ(rows[9][4], QStringLiteral("180.50"));
    }
    // The deposit stays the same and a new slip is built after the change, so any difference in
    // the fields is due to the two preferences.
    prefs.setPDSIncludeCash(false);
    prefs.setPDSPrintCheckNums(false);
    {
        const CPrintDepSlip slip(&t);
        EXPECT_EQ(field(slip, 3), QStringLiteral("03"));
        EXPECT_EQ(field(slip, 9), QStringLiteral("<none>")) << "amounts only";
        EXPECT_EQ(field(slip, 10), QStringLiteral("100.00"));
    }
    // Card fees without cash back go in the cash-back field and row.
    lines.back() = {visa, 250, "", false, true};
    t = deposit(lines);
    const CPrintDepSlip fees(&t);
    EXPECT_EQ(field(fees, 4), QStringLiteral("2.50"));
    EXPECT_TRUE(ValidateDepositForPrint(t, 1, nullptr)) << "the fee line is not a card payment";
}

TEST_F(DepositPrintTest, TheSummaryShowsTheCashBackAfterTheBlankLine) {
    // The cash back stands between the two payments on purpose: the summary has to pass over it in
    // the body and show it further down. The total is 100.00 + 40.00 - 10.00 = 130.00.
    const TransType t = deposit({{check, 10000, "101"}, {cash, 1000, "", true}, {cash, 4000}});
    std::vector<std::pair<int, QString>> rows;
    for (int32_t r = 0; r < 6; ++r) {
        // Cleared for each row, so that no flag carries over from the row before. A row without
        // text is recorded by its formatRef instead.
        PListItemAttr attr{};
        const PListText text = DepositPrintProc(t, kPListMsgLine, r, &attr);
        rows.emplace_back(attr.special,
                          text ? PListSplit(*text).join(QLatin1Char('|')) : QString::number(attr.formatRef));
    }
    EXPECT_EQ(rows[0].second, QStringLiteral("101|Check|||100.00"));
    EXPECT_EQ(rows[1].first, 0);
    EXPECT_EQ(rows[1].second, QStringLiteral("|Cash|||40.00")) << "the cash-back line is not a body row";
    EXPECT_EQ(rows[2].first, 1);
    EXPECT_EQ(rows[3].second, QStringLiteral("Less Cash Back|10.00"));
    EXPECT_EQ(rows[5].second, QStringLiteral("Deposit Total|130.00"));
    PListItemAttr attr{};
    const PListText heading = DepositPrintProc(t, kPListMsgOpening, 0, &attr);
    ASSERT_TRUE(heading);
    EXPECT_TRUE(PListSplit(*heading).value(0).contains(QStringLiteral("Checking")));
}

TEST_F(DepositPrintTest, MakeDepositsPrintsTheSlipAndSummary) {
    FormWinType* w =
        openDeposit({{check, 12500, "501"}, {check, 7525, "502"}, {check, 3000, "503"}, {cash, 4000}});
    ASSERT_TRUE(w);
    FormObj* print = FormWinGetObj(w, kDepositPrintObj);
    ASSERT_TRUE(print && print->isEnabled());
    // Starts from the summary alone, so that the preference found true after printing must come
    // from the choice made in the form.
    PrefGetPref()->setPrintDepositSlip(false);
    // The first function opens the form, which is modal, and the second works it while it is open.
    // The result tells whether a form was seen at all.
    const bool seen = withModalForm(
        [&] { click(w, kDepositPrintObj); },
        [&](FormWinType* form) {
            // This object can be used only while the slip is chosen: it is disabled at first and
            // enabled by the click on 2325.
            FormObj* boxes = FormWinGetObj(form, 2327);
            EXPECT_FALSE(boxes && boxes->isEnabled()) << "summary only at first";
            click(form, 2325);
            EXPECT_TRUE(boxes && boxes->isEnabled());
            if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
                QDir().mkpath(qEnvironmentVariable("TF_SCREENSHOT_DIR"));
                auto* win = qobject_cast<QWidget*>(FormWinGetWindow(form));
                win->repaint();
                turn();
                EXPECT_TRUE(testsupport::SaveScreenshot(win, {},
                                                        qEnvironmentVariable("TF_SCREENSHOT_DIR") +
                                                            QStringLiteral("/deposit_print_dialog.png"),
                                                        true));
            }
            // Object 51 accepts the form and lets printing go on; the last test cancels with 52.
            click(form, 51);
        });
    ASSERT_TRUE(seen);
    turn();
    failShown();
    EXPECT_TRUE(PrefGetPref()->printDepositSlip()) << "the choice is kept";
    ASSERT_EQ(panel.runs, 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    // Waits 20 seconds at most. If pdftotext cannot run, the text stays empty and the checks below
    // fail.
    p.waitForFinished(20000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The four payments come to 125.00 + 75.25 + 30.00 + 40.00 = 270.25, and 04 counts the cash
    // with the three checks.
    for (const char* s : {"501", "125.00", "75.25", "40.00", "04", "270.25", "Checking"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../screenshots"));
    QDir().mkpath(folder);
    // Leaves a small picture of each page for people to look at; no check depends on it.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), panel.path,
                       folder + QStringLiteral("/deposit-slip")});
    FormWinAbort(w);
    turn();
}

// Answers the save panel of a text file with a file of the test's folder.
class TextFileHost : public PListPrintHost {
public:
    // Offers neither a destination nor a printer, so only the route through chooseTextFile can
    // produce output.
    std::optional<PListDestination> chooseDestination(const QString&) override { return std::nullopt; }
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    std::optional<QString> chooseTextFile(const QString& job, const QString&) override {
        title = job;
        return path;
    }
    QString path, title;
};

TEST_F(DepositPrintTest, SaveAsTextWritesTheSummaryToTheChosenFile) {
    FormWinType* w = openDeposit({{check, 12500, "501"}, {visa, 9000, "V1"}, {cash, 500, "", true}});
    ASSERT_TRUE(w);
    TextFileHost host;
    host.path = dir.filePath(QStringLiteral("deposit.txt"));
    PListPrintHost* previous = PListGetPrintHost();
    // The host is a local object, so the one in use before is remembered and set back once the
    // command has run.
    PListSetPrintHost(&host);
    ASSERT_TRUE(DoMenuCommand(853, nullptr)); // File > Save as Text
    turn();
    PListSetPrintHost(previous);
    failShown();
    EXPECT_EQ(host.title, QStringLiteral("Deposit Summary"));
    QFile file(host.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the summary is written to the chosen file";
    const QString text = QString::fromUtf8(file.readAll());
    // The card payment is welcome in a summary, and the total is 125.00 + 90.00 - 5.00 = 210.00.
    for (const char* s :
         {"Deposit Summary", "501", "125.00", "Visa", "90.00", "Less Cash Back", "5.00", "210.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
    EXPECT_EQ(panel.runs, 0) << "no print panel for a text file";
    FormWinAbort(w);
    turn();
}

TEST_F(DepositPrintTest, TheSummaryPrintsAloneAndTheQuestionCancels) {
    const TransType t = deposit({{visa, 9000, "V1"}, {check, 10000, "101"}, {cash, 500, "", true}});
    const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
    // The destination is passed in directly, so no panel has to be answered. The total expected
    // below is 90.00 + 100.00 - 5.00 = 185.00.
    ASSERT_TRUE(PrintDepositSummary(t, PListDestination{PListDestKind::Pdf, pdf}));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"Deposit Summary", "Visa", "90.00", "101", "Less Cash Back", "5.00", "185.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
    // Cancel answers 2.
    PrefGetPref()->setPrintDepositSlip(true);
    // Starts at a value the test does not expect, so the 2 has to come from the call.
    int16_t answer = -1;
    ASSERT_TRUE(withModalForm([&] { answer = DepositAskWhichOutput(nullptr); },
                              [&](FormWinType* form) {
                                  click(form, 2326);
                                  click(form, 52);
                              }));
    EXPECT_EQ(answer, 2);
}

} // namespace
