// Printing checks from a company file: the check record made from a check transaction, its voucher lines,
// a check printed alone into a PDF, and the confirmation that numbers and records it in one store
// transaction (read back with sqlite3), or puts it back as it was.

#include "../PrintRunner.h"
#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "printing/checks/CheckPrinting.h"
#include "printing/checks/PrintModule.h"
#include "printing/layouts/CheckLayouts.h"
#include "purchases/AdminUser.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "purchases/PostPrintCheck.h"
#include "purchases/PurchaseRules.h"
#include "support/TestPaths.h"
#include "transactions/engine/TransRecord.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace txntest;

namespace {

// Record numbers, looked up in the accounts and names of the company file. stored() has the bank's
// number 1 written into its query, so the two must change together.
constexpr int16_t kBank = 1;
constexpr int16_t kExpense = 5;
constexpr int16_t kVendor = 3;

// Alerts with a title carry their text in informativeText; the others have it in message.
QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// Combines a company file with a print manager set up for checks. Words read from the PDF show
// what was printed, and sqlite3 shows what was stored.
class CheckPrintingTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The scope holds a plain pointer to the presenter, so the presenter is made first and, in
        // TearDown, the scope is released first.
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // A copy of the preferences, because tests change them in place and TearDown writes this
        // copy back.
        saved = *PrefGetPref();
        // Ten days after the date of the test check, so that a printed date shows which of the two
        // was used.
        SetTodayOverride(DateType(20, 4, 124));
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr bank = RecNumToObject(QStringLiteral("accounts"), c, kBank);
        // The last number printed is 1000, so the next check must be 1001, the number expected
        // throughout the tests.
        bank->setValue(u"lastPrintDoc", QStringLiteral("1000"));
        bank->setValue(u"name", QStringLiteral("Operating"));
        RecNumToObject(QStringLiteral("accounts"), c, kExpense)->setValue(u"name", QStringLiteral("Lumber"));
        store::ObjectPtr vendor = RecNumToObject(QStringLiteral("names"), c, kVendor);
        vendor->setValue(u"name", QStringLiteral("Lumberyard"));
        vendor->setValue(u"nameOnCheck", QStringLiteral("Lumberyard Supplies Ltd"));
        ASSERT_TRUE(c.save());
        // Names and accounts have just changed in the store; lists read before that must be
        // dropped so that printing sees the new names.
        TransDropListCopies(*edit);

        // Starts from a new print manager instead of one an earlier test may have left. The calls
        // that follow use gPrintMgr, so they must come after PR_Init.
        DestroyTFPrintMgrForTesting();
        PR_Init();
        gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
        gPrintMgr->fontManager->JobStart();
        // The tables are emptied before the kinds, the device printer and the layouts are
        // registered, so that no earlier registration remains.
        ClearPrinterTablesForTesting();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterCheckLayouts();
        PageFormat letter;
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        CheckPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        // Set after DefaultSetup, which could otherwise overwrite it, and before the setup is
        // saved under the check printer's number.
        setup.subDoc = 2; // the voucher check on continuous paper
        ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        ClearPrinterTablesForTesting();
        DestroyTFPrintMgrForTesting();
        *PrefGetPref() = saved;
        // Without this, later tests in the same process would go on living on the fixed day.
        SetTodayOverride(std::nullopt);
        scope.reset();
        RecordingTest::TearDown();
    }
    // A new check to the vendor for $1,234.56 marked to print: lumber and a second expense line.
    std::unique_ptr<TEditType> newCheck() {
        // Amounts are in cents: the bank line of -123456 is balanced by 100000 and 23456. The
        // check exists only in this buffer; nothing is in the store until a confirmation records
        // it.
        auto e =
            buffer(3, {{kBank, -123456, kVendor}, {kExpense, 100000, kVendor}, {kExpense, 23456, kVendor}});
        e->connection = edit;
        // Target 0 is the bank side, the face of the check, and its memo is printed there; the
        // targets after it become the voucher lines.
        Target& source = e->newT->targs[0];
        source.toPrint = true;
        source.memo = QStringLiteral("Invoice 88");
        e->newT->targs[1].memo = QStringLiteral("Oak boards");
        e->newT->targs[2].memo = QStringLiteral("Delivery");
        e->newT->addr = {QStringLiteral("Lumberyard Supplies Ltd"), QStringLiteral("4 Timber Way"),
                         QStringLiteral("Oakton"), QString(), QString()};
        e->changed = true;
        return e;
    }
    // The checks in here do not stop the test, so the words are returned even after a failure. The
    // local path is the PDF and hides the fixture's path, which names the company file.
    std::vector<PdfWord> printAlone(TEditType& e, const QString& name) {
        const QString path = folder.filePath(name + QStringLiteral(".pdf"));
        TestPrintView view;
        bool ok = false;
        // The result of PrintOneCheck is carried out of the callback through ok, since RunJobToPdf
        // reports on the PDF and not on the call.
        const RunResult run = RunJobToPdf(path, view, [&] { ok = PrintOneCheck(*edit, e); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(run.pages, 1);
        EXPECT_TRUE(PdfIsSound(path));
        lastPdf = path;
        return PdfWords(path);
    }
    // A separate process reads the file, so it sees what has been committed and not what is merely
    // held in memory. Columns are divided by a bar and rows by a line break; trimming removes the
    // final break.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The checks: number, to-print mark, amount and date; then the bank account's last printed number.
    QString stored() {
        // A check recorded as 1001 gives "1001|0|-1234.56 | 1001". With no check stored the first
        // half is empty, leaving " | 1000". IFNULL makes a missing number an empty column.
        return sqlite(QStringLiteral(
                   "SELECT IFNULL(ZDOCUMENT, ''), ZTOPRINT, printf('%.2f', ZAMOUNT) FROM ZTARGS "
                   "WHERE ZISSOURCE = 1 AND ZVIEW = 3 ORDER BY Z_PK;")) +
               QStringLiteral(" | ") +
               sqlite(QStringLiteral("SELECT ZLASTPRINTDOC FROM ZACCOUNTS WHERE ZRECNUM = 1;"));
    }
    // Joins the texts of all alerts shown, so that a failed expectation can say what the user
    // would have read.
    std::string said() {
        QStringList all;
        for (const AlertRequest& r : alerts->shown)
            all << textOf(r);
        return all.join(QStringLiteral(" / ")).toStdString();
    }

    Prefs saved;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    QTemporaryDir folder;
    QString lastPdf;
};

TEST_F(CheckPrintingTest, ThePayeeIsTheVendorsNameOnChecksOrWhatTheAddressSays) {
    struct Case {
        int16_t type;
        const char *name, *onCheck, *addr0, *addr1, *expected;
    };
    // The third and fifth rows differ only in the second address line: "J R. Smith" yields the
    // name, "JR Smith" the first address line. The fourth repeats the third with type 0 and gets
    // the first address line, so the type matters as well. With both address lines empty, the name
    // is what remains.
    const Case cases[] = {
        {1, "Lumberyard", "Lumberyard Supplies Ltd", "", "", "Lumberyard Supplies Ltd"},
        {1, "Lumberyard", "", "Attn. Sales", "", "Lumberyard"},
        {2, "J. R. Smith", "", "Dr. J. R. Smith", "J R. Smith", "J. R. Smith"},
        {0, "J. R. Smith", "", "Dr. J. R. Smith", "J R. Smith", "Dr. J. R. Smith"},
        {2, "J. R. Smith", "", "Dr. J. R. Smith", "JR Smith", "Dr. J. R. Smith"},
        {2, "Ann Lee", "", "", "", "Ann Lee"},
        {3, "Ann Lee", "", "Ms Ann Lee", "", "Ms Ann Lee"},
    };
    for (const Case& c : cases) {
        Name n(c.type);
        n.name = QString::fromLatin1(c.name);
        n.nameOnCheck = QString::fromLatin1(c.onCheck);
        n.addr[0] = QString::fromLatin1(c.addr0);
        n.addr[1] = QString::fromLatin1(c.addr1);
        EXPECT_EQ(PrintCheckPayeeText(n).toStdString(), c.expected) << c.type << " " << c.name;
    }
}

TEST_F(CheckPrintingTest, TheCheckRecordCarriesTheFaceAndTheVoucherFollowsTheFullVoucherChoice) {
    auto e = newCheck();
    std::unique_ptr<CHECK1_INFO> r = MakeCheckRecord(*edit, *e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tag, kTagCheck);
    // -123456 cents on the bank side become 1234 dollars and 56 x 1000 = 56000 fractions, with the
    // sign cleared.
    EXPECT_EQ(std::pair(r->amt.dollars, r->amt.fractions), std::pair(1234u, 56000u)) << "the sign reversed";
    EXPECT_FALSE(r->amt.sign);
    // The record keeps its texts in its own data; textAt turns a field such as payee into the
    // string.
    EXPECT_EQ(r->textAt(r->payee), QStringLiteral("Lumberyard Supplies Ltd"));
    EXPECT_EQ(r->textAt(r->addr[1]), QStringLiteral("4 Timber Way"));
    EXPECT_EQ(r->textAt(r->acctname), QStringLiteral("Operating"));
    EXPECT_EQ(r->textAt(r->catclass), QStringLiteral("Lumber"));
    EXPECT_EQ(r->textAt(r->memo), QStringLiteral("Invoice 88"));
    // Without the preference the record carries the transaction's own date, the 10th; the same
    // check made again with it set carries the 20th.
    EXPECT_EQ(std::tuple(int(r->date.day), int(r->date.month), int(r->date.year)), std::tuple(10, 4, 124));
    PrefGetPref()->setPrintedCheckDate(true);
    r = MakeCheckRecord(*edit, *e);
    EXPECT_EQ(int(r->date.day), 20) << "today's date";

    // Item lines: 2 at $5.00; a group of 2; an item line without a quantity.
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr group = c.insert(QStringLiteral("items"));
    group->setValue(u"recNum", 4);
    group->setValue(u"type", 7);
    group->setValue(u"name", QStringLiteral("Kit"));
    ASSERT_TRUE(c.save());
    TransDropListCopies(*edit);
    auto items = buffer(3, {{kBank, -1000, kVendor},
                            {kExpense, 0},
                            {kExpense, 1000, 0, 1},
                            {kExpense, 0, 0, 4},
                            {kExpense, 0, 0, 1}});
    TransType& t = *items->newT;
    // One account line follows the source, so the lines from index 2 on are the item lines.
    t.numAccntTargs = 1;
    t.targs[2].quantity = NSString2Qnty(QStringLiteral("2"), false);
    t.targs[2].unitPrice = NSString2Bal(QStringLiteral("5.00"));
    t.targs[3].quantity = NSString2Qnty(QStringLiteral("2"), false);
    PrefGetPref()->setFullVoucher(true);
    SystemMetrics* metrics = TFGetSystemMets();
    // The expected text contains a dollar sign, so the currency is fixed for these checks and then
    // put back; the metrics are shared beyond this test.
    const QString currency = metrics->currency();
    metrics->setCurrency(QStringLiteral("$"));
    EXPECT_EQ(CheckVoucherColumn0(*edit, *items, 1), QStringLiteral("Lumber")) << "an expense line";
    EXPECT_EQ(CheckVoucherColumn0(*edit, *items, 2), QStringLiteral("I1 (2@$5.00)"));
    // A group shows its count without a unit price, unlike the item line above.
    EXPECT_EQ(CheckVoucherColumn0(*edit, *items, 3), QStringLiteral("Kit (2)"));
    EXPECT_EQ(CheckVoucherColumn0(*edit, *items, 4), QString()) << "no quantity, no text";
    metrics->setCurrency(currency);
    PrefGetPref()->setFullVoucher(false);
    // The same line gave text a moment ago; with the full voucher switched off, its first column
    // stays empty.
    EXPECT_EQ(CheckVoucherColumn0(*edit, *items, 2), QString());
}

TEST_F(CheckPrintingTest, ACheckPrintedAloneIsNumberedAndRecordedWhenItPrintedRight) {
    auto e = newCheck();
    // The mark affects the voucher list alone: the face below still shows the full 1,234.56, with
    // this line's 234.56 included.
    e->newT->targs[2].dontPrintTarg = true;
    const std::vector<PdfWord> words = printAlone(*e, QStringLiteral("alone"));
    EXPECT_EQ(gPrintMgr->checkNoForConfirmation, 1001) << "the account's next number";
    EXPECT_NE(FindWord(words, QStringLiteral("**1,234.56")), nullptr);
    const PdfWord* one = FindWord(words, QStringLiteral("One"));
    ASSERT_NE(one, nullptr);
    // There are 500 DIM to a point, so 60000 DIM are 120 points from the top.
    EXPECT_NEAR(one->yMin, 60000 / 500.0, 4);
    QStringList face;
    // PdfWords gives single words, so the amount line is put together from those whose tops lie
    // within a point of "One". The comparison is by beginning, because more asterisks may fill the
    // rest of the line.
    for (const PdfWord& w : words)
        if (std::abs(w.yMin - one->yMin) < 1)
            face << w.text;
    EXPECT_TRUE(face.join(QLatin1Char(' '))
                    .startsWith(QStringLiteral("One Thousand Two Hundred Thirty-Four and 56/100*")))
        << face.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(FindWord(words, QStringLiteral("Supplies")), nullptr);
    EXPECT_NE(FindWord(words, QStringLiteral("boards")), nullptr) << "the voucher lists the lines";
    EXPECT_EQ(FindWord(words, QStringLiteral("Delivery")), nullptr)
        << "a line marked not to print is left off";
    const QString png = testsupport::TestFolder() + QStringLiteral("/check-from-company");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});

    // The answer must be waiting before the question is asked, as the scripted presenter replies
    // at once.
    alerts->answer(1);
    PostPrintCheckConfirmation(nullptr, *e);
    // Stops here if the count is wrong, since the next lines read the first alert.
    ASSERT_EQ(alerts->shown.size(), 1u) << said();
    EXPECT_EQ(alerts->shown[0].message, QStringLiteral("Print Check Confirmation"));
    EXPECT_EQ(textOf(alerts->shown[0]), QStringLiteral("Did check #1001 print correctly?"));
    // The check is stored with its number and without its to-print mark, and the account's last
    // printed number has moved from 1000 to 1001.
    EXPECT_EQ(stored(), QStringLiteral("1001|0|-1234.56 | 1001"));
}

TEST_F(CheckPrintingTest, ACheckEmailedAloneIsTitledAndGoesToItsPayee) {
    store::Context& c = *doc->managedObjectContext();
    RecNumToObject(QStringLiteral("names"), c, kVendor)->setValue(u"email", QStringLiteral("ap@lumber.test"));
    ASSERT_TRUE(c.save());
    TransDropListCopies(*edit);
    PrefGetPref()->setCompanyName(QStringLiteral("Foldwell Joinery"));
    auto e = newCheck();
    EmailFieldsView view;
    // The view collects the mail fields, and these are what the test checks; the result of the PDF
    // run is not used.
    RunJobToPdf(folder.filePath(QStringLiteral("mailed.pdf")), view, [&] {
        gPrintMgr->printDestination = 1;
        PrintOneCheck(*edit, *e);
    });
    EXPECT_EQ(e->newT->invTitle, QStringLiteral("Check"));
    // The name in the file title is the vendor's list name, not the longer name used on checks.
    EXPECT_EQ(view.pdfName, QStringLiteral("- from Foldwell Joinery, Lumberyard"));
    EXPECT_EQ(view.address, QStringLiteral("ap@lumber.test"));
}

TEST_F(CheckPrintingTest, NoPutsTheCheckBackAndNumberZeroDoesNothing) {
    auto e = newCheck();
    printAlone(*e, QStringLiteral("no"));
    // A number typed after printing must also disappear when the answer is No, since the check
    // goes back to its state before printing.
    e->newT->targs[0].document = QStringLiteral("typed over");
    EXPECT_EQ(PostPrintCheckRecord(*edit, *e, false), CheckConfirmResult::Restored);
    EXPECT_EQ(e->newT->targs[0].document, QString());
    EXPECT_TRUE(e->newT->targs[0].toPrint);
    EXPECT_EQ(stored(), QStringLiteral(" | 1000")) << "nothing written";

    // Zero means there is no printed check to confirm. No question is asked, and even a direct
    // call to record with a Yes leaves the store alone.
    gPrintMgr->checkNoForConfirmation = 0;
    PostPrintCheckConfirmation(nullptr, *e);
    EXPECT_TRUE(alerts->shown.empty()) << said();
    EXPECT_EQ(PostPrintCheckRecord(*edit, *e, true), CheckConfirmResult::Nothing);
    EXPECT_EQ(stored(), QStringLiteral(" | 1000"));
}

TEST_F(CheckPrintingTest, AFailedSaveLeavesCheckAndAccountAsTheyWereAndTheFormOpen) {
    auto e = newCheck();
    printAlone(*e, QStringLiteral("refused"));
    store::Error error;
    // The trigger aborts the insert of the transaction's master row, so the save fails inside the
    // database after the confirmation has begun.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    EXPECT_EQ(PostPrintCheckRecord(*edit, *e, true), CheckConfirmResult::Kept);
    EXPECT_FALSE(alerts->shown.empty()) << "the user is told why";
    // Check and account number belong to one store transaction, so the account must not keep 1001
    // when the check was refused.
    EXPECT_EQ(stored(), QStringLiteral(" | 1000"));
    EXPECT_EQ(e->newT->targs[0].document, QString()) << "the form keeps the check unnumbered";
    EXPECT_TRUE(e->newT->targs[0].toPrint);
    // The record mode must also be as before, so that the retry below still records the check as a
    // new one.
    EXPECT_EQ(e->recMode, 0);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // The next answer records it.
    EXPECT_EQ(PostPrintCheckRecord(*edit, *e, true), CheckConfirmResult::Recorded);
    // The retry gets 1001 again; the failed attempt used up no number.
    EXPECT_EQ(stored(), QStringLiteral("1001|0|-1234.56 | 1001"));
}

TEST_F(CheckPrintingTest, MisprintedChecksFromTheFirstBadNumberOnAreMarkedToPrintAgain) {
    std::vector<RedoLine> lines;
    const DateType dates[] = {DateType(12, 4, 124), DateType(8, 4, 124), DateType(9, 4, 124),
                              DateType(2, 4, 124)};
    for (int i = 0; i < 4; ++i) {
        TransType t;
        // Four checks of 10, 20, 30 and 40 dollars. The differing amounts give the query below a
        // fixed order.
        store(3, {{kBank, -1000 * (i + 1), kVendor}, {kExpense, 1000 * (i + 1)}}, &t, dates[i]);
        TargChange number(*edit, own(t, 0));
        // The numbers 101 to 104 are given in a second save, through a change to the stored bank
        // line inside its own transaction.
        number.after.document = QString::number(101 + i);
        ASSERT_TRUE(store::BeginTransaction(*edit));
        ASSERT_TRUE(number.Save(*edit));
        ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
        // The third check, 103, is passed unmarked, so it must keep its number although it comes
        // after the first bad one.
        lines.push_back({own(t, 0), i != 2});
    }
    int32_t lastGood = 0;
    DateType earliest;
    ASSERT_TRUE(PrintRedoForms(*edit, QStringLiteral("102"), lines, &lastGood, &earliest, true));
    EXPECT_EQ(lastGood, 101);
    // 102 of the 8th and 104 of the 2nd are marked again, so the 2nd is the earliest. The dates
    // are out of step with the numbers, so taking the date of the first bad check would give the
    // 8th.
    EXPECT_EQ(earliest, DateType(2, 4, 124)) << "the earliest of the lines marked again";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT IFNULL(ZDOCUMENT, ''), ZTOPRINT FROM ZTARGS WHERE ZISSOURCE = 1 "
                                    "ORDER BY ABS(ZAMOUNT);")),
              QStringLiteral("101|0\n|1\n103|0\n|1"))
        << "before the first bad number and unmarked lines stay";

    // Without a line of the number nothing changes.
    ASSERT_TRUE(PrintRedoForms(*edit, QStringLiteral("555"), lines, &lastGood, &earliest, true));
    // The two still marked are 102 and 104 from the first call.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZTOPRINT = 1;")), QStringLiteral("2"));
}

// Bill payments: a $120 bill paid with $85, a $10 discount and a $5 credit.
class BillPaymentPrintTest : public CheckPrintingTest {
protected:
    // Records a bill and returns its master record number. A credit uses the same shape with
    // negative cents and view 12, which turns both signs round.
    uint32_t bill(int64_t cents, const QString& number, int16_t view = 9) {
        auto e = buffer(view, {{kPayable, -cents, kVendor}, {kExpense, cents, kVendor}});
        e->newT->targs[0].document = number;
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    size_t rowOf(const PayBill& s, uint32_t master) {
        for (size_t i = 0; i < s.rows.size(); ++i)
            if (s.rows[i].master == master)
                return i;
        // A missing row marks the test as failed but does not stop it, because the function has to
        // return an index.
        ADD_FAILURE() << "no row for " << master;
        return 0;
    }
    // Pays the bill by a check to print: the amount, and the discount and credit when given.
    void pay(uint32_t billMaster, int64_t cents, int64_t discount, uint32_t creditMaster, int64_t credit) {
        // The accounts are set before PayBillInitList fills the rows, and row indexes are looked
        // up only afterwards.
        auto state = PayBillNew(edit, true);
        state->accnt = kBank;
        state->apAccnt = kPayable;
        PayBillInitList(*state);
        const size_t r = rowOf(*state, billMaster);
        // The discount is entered before the amount paid on the same row, so the row already knows
        // it when the payment is set.
        if (discount) {
            state->rows[r].discAmount = Money(discount);
            state->rows[r].discAccnt = kExpense;
        }
        ASSERT_TRUE(PayBillSetAmountPaid(*state, r, Money(cents), false));
        if (creditMaster) {
            // A credit's row takes a negative amount: 500 cents of credit are entered as -500.
            ASSERT_TRUE(PayBillSetAmountPaid(*state, rowOf(*state, creditMaster), Money(-credit), false));
        }
        state->printChecks = true;
        ASSERT_EQ(PayBillSave(*state), 0) << said();
    }
    // The newest bill payment, read for editing.
    std::unique_ptr<TEditType> payment() {
        // The newest payment is the source line of view 14 with the highest key; the join leads to
        // the record number of its master, which opened() needs.
        const QString master = sqlite(QStringLiteral(
            "SELECT m.ZRECNUM FROM ZTARGS s JOIN ZMASTERS m ON m.Z_PK = s.ZMASTERMO WHERE s.ZISSOURCE = 1 "
            "AND s.ZVIEW = 14 ORDER BY s.Z_PK DESC LIMIT 1;"));
        auto e = opened(master.toUInt());
        e->connection = edit;
        return e;
    }
    std::vector<PdfWord> printPayment(TEditType& e, const QString& name) { return printAlone(e, name); }
    static QStringList voucherLines(const std::vector<PdfWord>& words) {
        // The voucher's detail area starts at 144000 (288 pt).
        std::map<int, QStringList> rows;
        // The top of a word, cut to whole points, is the key of its row, so 300.2 and 300.7 fall
        // together. The map keeps the rows in order from top to bottom. The range begins one point
        // above the area to allow for rounding.
        for (const PdfWord& w : words)
            if (w.yMin > 287 && w.yMin < 480)
                rows[int(w.yMin)] << w.text;
        QStringList out;
        for (const auto& [y, texts] : rows)
            out << texts.join(QLatin1Char(' '));
        return out;
    }
    AdminUser admin;
    static constexpr int16_t kPayable = 4;
};

TEST_F(BillPaymentPrintTest, TheVoucherListsTheBillWithItsDiscountAndUnprintedCreditsOnce) {
    const uint32_t b = bill(12000, QStringLiteral("B-7"));
    const uint32_t c = bill(-500, QStringLiteral("CR-1"), 12);
    pay(b, 9000, 1000, c, 500); // the check pays 85.00 after the credit
    // An ASSERT inside pay() leaves only pay(), so the test has to ask whether it failed before it
    // goes on.
    ASSERT_FALSE(HasFatalFailure());
    auto e = payment();
    std::vector<PdfWord> words = printPayment(*e, QStringLiteral("bill-payment"));
    // 90.00 is paid on the bill and 5.00 of that comes from the credit, so the check is for 85.00.
    EXPECT_NE(FindWord(words, QStringLiteral("**85.00")), nullptr);
    QStringList lines = voucherLines(words);
    // The bill's line shows the 90.00 paid plus the 10.00 discount; discount and credit are then
    // listed on lines of their own.
    EXPECT_TRUE(lines.join(QLatin1Char('/')).contains(QStringLiteral("Bill #B-7 100.00")))
        << lines.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(lines.join(QLatin1Char('/')).contains(QStringLiteral("Discount applied to bill #B-7")));
    EXPECT_TRUE(lines.join(QLatin1Char('/')).contains(QStringLiteral("Credit #CR-1 applied to bill #B-7")));

    alerts->answer(1);
    PostPrintCheckConfirmation(nullptr, *e);
    // DISTINCT gives a single "1" only if every link of type 8 has the mark; one unmarked half
    // would add a second row.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT DISTINCT ZBILLCREDPRINTED FROM ZLINKS WHERE ZTYPE = 8;")),
              QStringLiteral("1"))
        << "both halves of the credit's link marked printed";
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ZDOCUMENT, ZTOPRINT FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 14;")),
        QStringLiteral("1001|0"));

    // The rest of the bill, paid later, lists no credit again.
    pay(b, 2000, 0, 0, 0);
    ASSERT_FALSE(HasFatalFailure());
    auto later = payment();
    words = printPayment(*later, QStringLiteral("later"));
    lines = voucherLines(words);
    // What is left of the bill: 120.00 - 90.00 - 10.00 = 20.00.
    EXPECT_TRUE(lines.join(QLatin1Char('/')).contains(QStringLiteral("Bill #B-7 20.00")))
        << lines.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(lines.join(QLatin1Char('/')).contains(QStringLiteral("Credit")));
}

TEST_F(BillPaymentPrintTest, APaymentWithoutLinksPrintsTheCheckAlone) {
    // The payment is made in memory without PayBillSave, so no links to a bill exist for the
    // voucher to list.
    auto e = buffer(14, {{kBank, -5000, kVendor}, {kPayable, 5000, kVendor}});
    e->connection = edit;
    const std::vector<PdfWord> words = printPayment(*e, QStringLiteral("no-links"));
    EXPECT_NE(FindWord(words, QStringLiteral("**50.00")), nullptr);
    EXPECT_TRUE(voucherLines(words).filter(QStringLiteral("Bill")).isEmpty());
}

} // namespace
