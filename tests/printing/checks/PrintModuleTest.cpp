/*
 * Checks the values handed to the print engine and the module calls around it. The first tests
 * need no fixture: they pack dates and amounts, append texts to a pool and map layout codes.
 * PrintModuleTest then adds preferences in a temporary folder and simple printers for three kinds,
 * so that job info and stored setups follow from known settings. Its last test starts and ends the
 * module, which also governs whether gPrintMgr has a data store.
 */
#include "../PrintEngineFixture.h"

#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "core/values/BalType.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/StoredSetup.h"

#include <QTemporaryDir>

namespace {

TEST(PrintModuleValues, DatesAndAmounts) {
    // The year takes the top seven bits of the word, so 127 is the largest that fits; the last day
    // of that year is the upper end of the range. An empty date packs to 0.
    const uint16_t last = PeloraDateToPrintDate(DateType(31, 12, 127));
    EXPECT_EQ(last >> 9, 127);
    const PR_DATE d = PrintDateFromWord(last);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.year, 127);
    EXPECT_EQ(PeloraDateToPrintDate(DateType()), 0);

    struct Case {
        BalType amount;
        uint32_t dollars, fractions;
        bool sign;
    };
    // Fractions count hundred-thousandths: 34 cents become 34000 and 5 cents 5000, while a
    // quantity's 50000 passes unchanged. The sign is kept apart from the digits, so it survives
    // zero dollars.
    const Case cases[] = {{BalCreate(kBalPositive, 12, 34), 12, 34000, false},
                          {BalCreate(kBalNegative, 0, 5), 0, 5000, true},
                          {QntyCreate(kBalPositive, 2, 50000, false), 2, 50000, false}};
    for (const Case& c : cases) {
        const PR_VAL v = PeloraBalToPrintBal(c.amount, false);
        EXPECT_EQ(v.dollars, c.dollars);
        EXPECT_EQ(v.fractions, c.fractions);
        EXPECT_EQ(v.sign, c.sign);
        EXPECT_FALSE(v.empty);
    }
    EXPECT_TRUE(PeloraBalToPrintBal(QntyCreate(kBalPositive, 5, 0, true), false).percent);
    const BalType empty = DollarType();
    EXPECT_TRUE(PeloraBalToPrintBal(empty, false).empty);
    // The second argument turns an empty amount into a printable value instead of a blank.
    EXPECT_FALSE(PeloraBalToPrintBal(empty, true).empty);
}

TEST(PrintModuleValues, TextPool) {
    PrintTextBuffer pool(300);
    uint16_t offset = 0;
    // AddAt returns where the text starts and moves offset past its terminator: "A" fills bytes 0
    // and 1, the empty text takes byte 2, and "BC" with its terminator runs from 3 to 5.
    EXPECT_EQ(AddAt(QStringLiteral("A"), pool, &offset), 0);
    EXPECT_EQ(AddAt(QString(), pool, &offset), 2);
    EXPECT_EQ(AddAt(QStringLiteral("BC"), pool, &offset), 3);
    EXPECT_EQ(offset, 6);
    EXPECT_EQ(pool.string(3), QStringLiteral("BC"));

    // Past its first size the pool grows.
    const std::string line(400, 'x');
    const uint16_t at = AddAt(line, pool, &offset);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(pool.string(at).size(), 400);
    // At the limit a text is cut on a character boundary, and then nothing more fits.
    const std::string filler(kMaxTextBuffer - pool.size() - 4, 'y');
    ASSERT_NE(AddAt(filler, pool, &offset), kNoText);
    const uint16_t cut = AddAt(std::string("éé"), pool, &offset); // 2 bytes of room: one "é"
    EXPECT_EQ(pool.string(cut), QStringLiteral("é"));
    EXPECT_EQ(pool.size(), kMaxTextBuffer);
    EXPECT_EQ(AddAt(std::string("z"), pool, &offset), kNoText);
}

TEST(PrintModuleValues, InvoiceLayoutCodes) {
    // Indexed by the preference; 4 and 5 have no layout and map to 0.
    const uint16_t expected[] = {3, 2, 1, 4, 0, 0};
    for (uint16_t pref = 0; pref < 6; ++pref)
        EXPECT_EQ(MapTFInvTypeToWPR(pref), expected[pref]) << pref;
}

class PrintModuleTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        prefs = std::make_shared<Prefs>();
        PrefSetPref(prefs);
        // Check is left out on purpose of the last PrinterSetup case below, which expects a
        // refusal. TearDown removes these makers again.
        for (int kind : {kKindInvoice, kKindReport, kKindEstimate})
            RegisterPrinterKindMaker(kind, [kind] {
                auto p = std::make_unique<TestPrinter>(uint8_t(kind));
                p->doc = 5;
                return p;
            });
    }
    void TearDown() override {
        PrintTermMod();
        for (int kind : {kKindInvoice, kKindReport, kKindEstimate})
            RegisterPrinterKindMaker(kind, nullptr);
        PrefSetPref(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        PrintEngineTest::TearDown();
    }
    QTemporaryDir dir;
    std::shared_ptr<Prefs> prefs;
};

TEST_F(PrintModuleTest, JobInfo) {
    prefs->setCompanyName(QStringLiteral("Larkspur Bakery"));
    prefs->setAddrLine(0, QStringLiteral("12 Mill Lane"));
    NAMED_FORM_INFO info;
    PrintSetupJobInfo(&info, 0);
    ASSERT_TRUE(info.data);
    EXPECT_EQ(info.data->capacity(), 1000);
    EXPECT_EQ(info.data->string(info.companyName[0]), QStringLiteral("Larkspur Bakery"));
    EXPECT_EQ(info.data->string(info.companyName[1]), QStringLiteral("12 Mill Lane"));
    // An unset address line is an empty text in the pool, whereas a job without a form name
    // carries kNoText and has nothing to look up.
    EXPECT_EQ(info.data->string(info.companyName[4]), QString());
    EXPECT_EQ(info.jobDlgFormName, kNoText);
    PrintSetupJobInfo(&info, 35);
    EXPECT_EQ(info.data->string(info.jobDlgFormName), QStringLiteral("Invoice"));
}

TEST_F(PrintModuleTest, PrinterSetupStoresTheDocumentsSetup) {
    // Preference 1 goes through MapTFInvTypeToWPR, which gives the 2 expected as subDoc.
    prefs->setInvType(1);
    EXPECT_EQ(PrinterSetup(2), 2);
    const auto blob = data->read(kPrintDataPrinter, 2);
    ASSERT_TRUE(blob);
    const auto record = ReadStoredSetup(blob->data(), blob->byteOrder()).record;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->printerInfo.kind, kKindInvoice);
    EXPECT_EQ(record->printerInfo.subDoc, 2);
    EXPECT_FALSE(gPrintMgr->thePrinter);

    EXPECT_EQ(PrinterSetup(11), 11);
    EXPECT_EQ(ReadStoredSetup(data->read(kPrintDataPrinter, 11)->data(), 1).record->printerInfo.subDoc, 4);
    EXPECT_EQ(PrinterSetup(4), 4);
    // A refused code must leave no record behind.
    for (uint16_t code : {7, 8, 9, 10, 12}) {
        EXPECT_EQ(PrinterSetup(code), 0xFFFF) << code;
        EXPECT_FALSE(data->contains(kPrintDataPrinter, code)) << code;
    }
    EXPECT_EQ(PrinterSetup(1), 0xFFFF); // no check printer here
}

TEST_F(PrintModuleTest, StartAndStop) {
    PrintTermMod(); // not started: nothing happens
    EXPECT_FALSE(PrintModuleInited());
    EXPECT_NE(gPrintMgr->printDataStore(), nullptr);

    PrintInitMod();
    EXPECT_TRUE(PrintModuleInited());
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 2);
    EXPECT_EQ(gPrintMgr->PR_IFmts.dateFmt, std::string(IsMonthFirstShortDate() ? "mm/dd/yy" : "dd/mm/yy"));
    // A changed value shows that a second start sets the formats afresh: 7 goes back to 2.
    gPrintMgr->PR_IFmts.negHow = 7;
    PrintInitMod();
    EXPECT_TRUE(PrintModuleInited());
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 2);
    EXPECT_NE(gPrintMgr->printDataStore(), nullptr);
    PrintTermMod();
    EXPECT_FALSE(PrintModuleInited());
    EXPECT_EQ(gPrintMgr->printDataStore(), nullptr);
}

} // namespace
