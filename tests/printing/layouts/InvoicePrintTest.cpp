// An invoice and its kin made into print records from a company file: the header with its title, total
// and status stamp, the lines with their codes, groups and sales tax, and one invoice printed alone into a
// PDF.

#include "../PrintRunner.h"
#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "printing/layouts/InvoiceForms.h"
#include "sales/salesforms/InvoicePrint.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesTax.h"

#include <QTemporaryDir>

using namespace txntest;

namespace {

constexpr int16_t kReceivable = 2;
constexpr int16_t kIncome = 3;
constexpr int16_t kCustomer = 1;
constexpr int16_t kGroupItem = 4;

class InvoicePrintTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        saved = *PrefGetPref();
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr group = c.insert(QStringLiteral("items"));
        group->setValue(u"recNum", int(kGroupItem));
        group->setValue(u"type", 7);
        group->setValue(u"name", QStringLiteral("Kit"));
        ASSERT_TRUE(c.save());
        TransDropListCopies(*edit);
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        RecordingTest::TearDown();
    }
    // An invoice for $30 (three lines of $10) with item I1.
    std::unique_ptr<TEditType> invoice(int16_t view = 4) {
        auto e = buffer(view, {{kReceivable, 3000, kCustomer},
                               {kIncome, -1000, 0, 1},
                               {kIncome, -1000, 0, 1},
                               {kIncome, -1000, 0, 1}});
        e->connection = edit;
        e->newT->targs[0].document = QStringLiteral("77");
        e->newT->addr[0] = QStringLiteral("Harbour Cafe");
        for (int i = 1; i <= 3; ++i) {
            e->newT->targs[size_t(i)].memo = QStringLiteral("Row%1").arg(i);
            e->newT->targs[size_t(i)].quantity = NSString2Qnty(QStringLiteral("-2"), false);
        }
        return e;
    }
    Prefs saved;
};

TEST_F(InvoicePrintTest, TheHeaderCarriesTitleTotalAndStampByKind) {
    auto e = invoice();
    StatusStampKind stamp = kStampPaid;
    std::unique_ptr<INVOICE1_INFO> r = MakeInvoiceRecord(*edit, *e, &stamp);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->textAt(r->titleLocation), GetIndNSString(4500, 3)) << "an empty title takes the kind's";
    EXPECT_EQ(r->textAt(r->InvNum), QStringLiteral("77"));
    EXPECT_EQ(r->textAt(r->billTo[0]), QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(std::pair(r->total.dollars, r->total.sign), std::pair(30u, false)) << "as stored";
    EXPECT_EQ(r->numLineItems, 3);
    EXPECT_EQ(stamp, kStampNone);

    e->view = 6;
    e->newT->invTitle = QStringLiteral("Refund");
    r = MakeInvoiceRecord(*edit, *e, &stamp);
    EXPECT_EQ(r->textAt(r->titleLocation), QStringLiteral("Refund"));
    e->newT->targs[2].dontPrintTarg = true;
    e->view = 17;
    r = MakeInvoiceRecord(*edit, *e, &stamp);
    EXPECT_EQ(std::pair(r->total.dollars, r->total.sign), std::pair(30u, true))
        << "a purchase order's reversed";
    EXPECT_EQ(r->numLineItems, 2) << "a hidden line is not counted";

    struct Case {
        int16_t view;
        bool noPost, paid, memo;
        int16_t poStatus;
        StatusStampKind stamp;
    };
    const Case cases[] = {{4, false, true, false, 0, kStampPaid},
                          {4, true, true, false, 0, kStampPending},
                          {5, true, false, false, 0, kStampPending},
                          {6, true, false, false, 0, kStampPending},
                          {6, false, true, false, 0, kStampNone},
                          {9, false, false, false, 0, kStampItemReceiptOnly},
                          {9, false, false, true, 0, kStampNone},
                          {17, false, false, false, 2, kStampClosed},
                          {17, false, false, false, 1, kStampReceivedInFull},
                          {24, true, true, false, 0, kStampNone}};
    for (const Case& c : cases) {
        Target& source = e->newT->targs[0];
        e->view = c.view;
        source.noPost = c.noPost;
        source.paid = c.paid;
        source.memo = c.memo ? QStringLiteral("note") : QString();
        e->formShort = c.poStatus;
        MakeInvoiceRecord(*edit, *e, &stamp);
        EXPECT_EQ(stamp, c.stamp) << c.view << " " << c.noPost << c.paid << c.memo << c.poStatus;
    }
}

// A sales-tax group prints as one line: the group's name (its line has no text of its own), no quantity,
// and the sum of its members' rates (not the rate of a tax line that follows them), beside the name on the
// professional layout, which has no rate column; the line after an item's line carries no item code.
TEST_F(InvoicePrintTest, ATaxGroupPrintsAsOneLineWithItsMembersRates) {
    constexpr int16_t kTaxGroup = 5;
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr group = c.insert(QStringLiteral("items"));
    group->setValue(u"recNum", int(kTaxGroup));
    group->setValue(u"type", 11);
    group->setValue(u"name", QStringLiteral("County and City"));
    ASSERT_TRUE(c.save());
    auto e = buffer(4, {{kReceivable, 11000, kCustomer},
                        {kIncome, -10000, 0, 1},
                        {kIncome, -800, 0, kTaxGroup},
                        {kIncome, -500, 0, kTaxGroup},
                        {kIncome, -300, 0, kTaxGroup},
                        {kIncome, -200, 0, kTaxGroup}});
    e->connection = edit;
    TransType& t = *e->newT;
    // The group's line, its two members (not printed), and another tax line of its own after them.
    for (int i = 2; i <= 5; ++i) {
        t.targs[size_t(i)].isTransTax = true;
        t.targs[size_t(i)].dontPrintTarg = i == 3 || i == 4;
    }
    t.targs[3].unitPrice = QntyCreate(kBalPositive, 5, 0, true);
    t.targs[4].unitPrice = QntyCreate(kBalPositive, 3, 0, true);
    t.targs[5].unitPrice = QntyCreate(kBalPositive, 2, 0, true);
    const struct {
        uint8_t preference;
        const char* description;
    } layouts[] = {{1, "County and City"}, {0, "County and City (8.00%)"}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.description);
        PrefGetPref()->setInvType(layout.preference);
        LINE_ITEM line;
        MakeInvoiceLine(*edit, *e, 1, line);
        ASSERT_NE(line.code, kNoText);
        MakeInvoiceLine(*edit, *e, 2, line);
        EXPECT_EQ(line.textAt(line.desc), QString::fromLatin1(layout.description));
        EXPECT_EQ(line.code, kNoText);
        EXPECT_TRUE(line.qty.empty);
        EXPECT_TRUE(line.unitPrice.percent);
        EXPECT_EQ(std::pair(line.unitPrice.dollars, line.unitPrice.fractions), std::pair(8u, 0u));
        EXPECT_EQ(std::pair(line.lineTotal.dollars, line.lineTotal.sign), std::pair(8u, false));
    }
}

TEST_F(InvoicePrintTest, GroupsPrintAsOneLineOrWithTheirMembers) {
    // A group of 2 kits with two member lines and its end line carrying the $30 total.
    auto e = buffer(4, {{kReceivable, 3000, kCustomer},
                        {kIncome, 0, 0, kGroupItem},
                        {kIncome, -1000, 0, 1},
                        {kIncome, -2000, 0, 1},
                        {kIncome, -3000, 0, kItemGroupEndRecNum}});
    e->connection = edit;
    TransType& t = *e->newT;
    t.targs[1].quantity = NSString2Qnty(QStringLiteral("-2"), false);
    LINE_ITEM line;
    MakeInvoiceLine(*edit, *e, 1, line);
    EXPECT_TRUE(line.qty.empty) << "the group line's quantity is blank";
    EXPECT_EQ(line.textAt(line.code), QStringLiteral("Kit"));
    MakeInvoiceLine(*edit, *e, 2, line);
    EXPECT_EQ(line.textAt(line.code), QStringLiteral("I1"));
    EXPECT_EQ(std::pair(line.lineTotal.dollars, line.lineTotal.sign), std::pair(10u, false));
    MakeInvoiceLine(*edit, *e, 4, line);
    EXPECT_EQ(line.code, kNoText) << "the end line of a group that shows its members";
    EXPECT_TRUE(line.qty.empty);

    // Members hidden: the end line speaks for the group.
    for (int i = 1; i <= 3; ++i)
        t.targs[size_t(i)].dontPrintTarg = true;
    MakeInvoiceLine(*edit, *e, 4, line);
    EXPECT_EQ(line.textAt(line.code), QStringLiteral("Kit"));
    EXPECT_EQ(std::pair(line.qty.dollars, line.qty.sign), std::pair(2u, false));
    EXPECT_EQ(std::pair(line.unitPrice.dollars, line.unitPrice.sign), std::pair(15u, false))
        << "total / quantity";
    t.targs[1].quantity = QuantityType();
    MakeInvoiceLine(*edit, *e, 4, line);
    EXPECT_EQ(std::pair(line.unitPrice.dollars, line.unitPrice.sign), std::pair(30u, false))
        << "no group quantity: the total, divided by a negative one";
    t.plusQtys = true;
    MakeInvoiceLine(*edit, *e, 4, line);
    EXPECT_EQ(std::pair(line.unitPrice.dollars, line.unitPrice.sign), std::pair(30u, true));
}

// An invoice printed alone on the service layout, e-mailed under its name, and printed from its window with
// its tax line held in the form's cache.
TEST_F(InvoicePrintTest, AnInvoicePrintedAloneUsesTheServiceLayoutOfThePreference) {
    DestroyTFPrintMgrForTesting();
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    gPrintMgr->fontManager->JobStart();
    ClearPrinterTablesForTesting();
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterInvoiceForms();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
    PrefGetPref()->setInvType(1);
    PrefGetPref()->setCompanyName(QStringLiteral("Foldwell Joinery"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("invoice.pdf"));
    auto e = invoice();
    e->newT->targs[2].dontPrintTarg = true;
    TestPrintView view;
    bool ok = false;
    const RunResult run = RunJobToPdf(path, view, [&] { ok = PrintOneInvoiceLikeForm(*e); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(run.pages, 1);
    const std::vector<PdfWord> words = PdfWords(path);
    EXPECT_NE(FindWord(words, QStringLiteral("Row1")), nullptr);
    EXPECT_EQ(FindWord(words, QStringLiteral("Row2")), nullptr) << "a hidden line is not printed";
    const PdfWord* row3 = FindWord(words, QStringLiteral("Row3"));
    ASSERT_NE(row3, nullptr);
    EXPECT_NEAR(row3->xMin, (8000 + 39600) / 500.0, 1) << "the service layout's description column";
    EXPECT_NE(FindWord(words, QStringLiteral("77")), nullptr);
    EXPECT_EQ(FindWord(words, QStringLiteral("I1")), nullptr) << "the code is not on the service layout";

    // E-mailed, the form's job knows whom it goes to and what the PDF is called.
    EmailFieldsView mailed;
    RunJobToPdf(folder.filePath(QStringLiteral("mailed.pdf")), mailed, [&] {
        gPrintMgr->printDestination = 1;
        PrintOneInvoiceLikeForm(*e);
    });
    EXPECT_EQ(mailed.pdfName, QStringLiteral("Invoice (No. 77) - from Foldwell Joinery, N1"));

    // Printed from its window, whose form holds the tax line apart from the lines: it prints among them,
    // and the form holds it apart again.
    gPrintMgr->printDestination = 0;
    auto taxed = buffer(4, {{kReceivable, 3240, kCustomer}, {kIncome, -3000, 0, 1}, {kIncome, -240, 0, 1}});
    taxed->connection = edit;
    taxed->newT->targs[1].memo = QStringLiteral("Row1");
    taxed->newT->targs[2].isTransTax = true;
    taxed->newT->targs[2].memo = QStringLiteral("CountyTax");
    ASSERT_EQ(PrepareTaxTargs(taxed.get(), kTaxLinesInCache), int16_t(kTaxLinesInLines));
    ASSERT_EQ(taxed->newT->numTaxTargs, 1);
    ASSERT_EQ(taxed->newT->lastTarg, 1) << "the tax line is in the form's cache";
    const QString taxedPath = folder.filePath(QStringLiteral("taxed.pdf"));
    RunJobToPdf(taxedPath, view, [&] { ok = PrintOneInvoiceLikeForm(*taxed); });
    EXPECT_TRUE(ok);
    const std::vector<PdfWord> taxedWords = PdfWords(taxedPath);
    EXPECT_NE(FindWord(taxedWords, QStringLiteral("Row1")), nullptr);
    EXPECT_NE(FindWord(taxedWords, QStringLiteral("CountyTax")), nullptr) << "the tax line is printed";
    EXPECT_EQ(taxed->newT->numTaxTargs, 1);
    EXPECT_EQ(taxed->newT->lastTarg, 1);
    ClearPrinterTablesForTesting();
    DestroyTFPrintMgrForTesting();
}

} // namespace
