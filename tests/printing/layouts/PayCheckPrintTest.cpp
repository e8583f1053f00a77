// Paychecks printed from a company file with an employee, a payroll record, payroll items of every kind, a
// paycheck and a stored year-to-date list: the stub's items and free text, the masked social security
// number, the year-to-date list in both byte orders, and a paycheck on the voucher layout in a PDF.

#include "../PrintRunner.h"
#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "payroll/items/EmpData.h"
#include "payroll/paychecks/PayCheckPrint.h"
#include "prefs/Prefs.h"
#include "printing/layouts/CheckLayouts.h"
#include "records/ByteOrder.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>
#include <QtEndian>

using namespace txntest;

namespace {

// kBank and kExpense are account numbers, kEmployee is a record in the names table, and kYearId
// ties the slot in the preferences to the stored year-to-date list.
constexpr int16_t kBank = 1;
constexpr int16_t kExpense = 5;
constexpr int16_t kEmployee = 4;
constexpr int16_t kYearId = 7;
enum : int16_t { kSalaryItem = 1, kHourlyItem = 2, kWithholding = 3, kMatch = 4, kBonus = 5, kLongItem = 6 };
const QString kLongName = QStringLiteral("Overtime Pay For Weekend And Holiday Work"); // 41 characters

// It has no fields, so two of them are always equal.
struct PlainPayEdit : EdListViewEditBase {
    bool operator==(const PlainPayEdit&) const { return true; }
};
// A bare pay item list for SetUp to register, so that the document's lists include one under
// kPayItemsListID.
class PayItems : public EdListNamedTemplate<PayItemType, PlainPayEdit> {
public:
    PayItems()
        : EdListNamedTemplate(QStringLiteral("payItems"), kPayItemsListID, 1, 200, 31, 31,
                              PayItemNameCompare) {}
};

BalType money(const char* text) {
    return NSString2Bal(QString::fromLatin1(text));
}
BalType hours(const char* text) {
    return NSString2Qnty(QString::fromLatin1(text), false);
}

// A year-to-date block: (item, amount in cents) per entry, written in the byte order asked.
QByteArray ytdBlock(const std::vector<std::pair<int16_t, int32_t>>& entries, bool little, uint16_t count) {
    // A header of 16 bytes and 16 for each entry, all zero at first, so the bytes not written
    // below stay zero. Five entries make 96 bytes.
    QByteArray bytes(16 + 16 * qsizetype(entries.size()), '\0');
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    const auto put16 = [&](qsizetype at, uint16_t v) {
        little ? qToLittleEndian<quint16>(v, p + at) : qToBigEndian<quint16>(v, p + at);
    };
    const auto put32 = [&](qsizetype at, uint32_t v) {
        little ? qToLittleEndian<quint32>(v, p + at) : qToBigEndian<quint32>(v, p + at);
    };
    // The count is the caller's and need not match the entries, which lets a test claim more or
    // fewer than the block holds.
    put16(0, count);
    put16(2, uint16_t(kYearId));
    put16(4, uint16_t(kEmployee));
    // Four different bytes, so a value read in the wrong order cannot come out the same.
    put32(6, 0x01020304u);
    for (size_t k = 0; k < entries.size(); ++k) {
        const qsizetype at = 16 + 16 * qsizetype(k);
        // DollarType takes whole dollars, cents and a flag for not negative, so the sign is split
        // off first: 9000 becomes 90, 0, true.
        const BalType amount = DollarType(uint32_t(std::abs(entries[k].second) / 100),
                                          uint8_t(std::abs(entries[k].second) % 100), entries[k].second >= 0);
        put16(at, uint16_t(entries[k].first));
        // An amount takes six bytes, a flag word and then its magnitude. With the item number and
        // a second amount, zero here, an entry uses 14 of its 16 bytes.
        put16(at + 2, amount.FlagWord());
        put32(at + 4, amount.Magnitude());
        put16(at + 8, DollarType(0, 0, true).FlagWord());
        put32(at + 10, 0);
    }
    return bytes;
}

// Adds to the recording fixture what a paycheck needs: pay items, a named employee with a tax
// number, the payroll record and a stored year-to-date list. SetUp builds them in that order,
// since the lists are made from saved records.
class PayCheckPrintTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The preferences are shared by the whole program and the tests change them freely, so a
        // copy is kept for TearDown to put back.
        saved = *PrefGetPref();
        store::Context& c = *doc->managedObjectContext();
        struct Item {
            int16_t recNum;
            QString name;
            int16_t type, expense, liability;
        };
        // The two accounts tell the items apart: earnings have only an expense account, the
        // withholding only a liability account, and the company match has both. The stub test
        // expects the match to be left out.
        for (const Item& i :
             {Item{kSalaryItem, QStringLiteral("Salary"), 0, 5, 0},
              Item{kHourlyItem, QStringLiteral("Hourly Wage"), 1, 5, 0},
              Item{kWithholding, QStringLiteral("Federal Withholding"), 6, 0, 4},
              Item{kMatch, QStringLiteral("Company Match"), 4, 5, 4},
              Item{kBonus, QStringLiteral("Bonus"), 3, 5, 0}, Item{kLongItem, kLongName, 1, 5, 0}}) {
            PayItemType p;
            p.name = i.name;
            p.payItemType = i.type;
            p.expenseAccount = i.expense;
            p.liabilityAccount = i.liability;
            store::ObjectPtr o = c.insert(cPayItemsTableID);
            Object2Entity(p, *o);
            // The record number is set on the stored object itself, as nothing above gives the
            // PayItemType one; paycheck lines and year-to-date entries refer to items by this
            // number.
            o->setValue(u"recNum", int(i.recNum));
        }
        store::ObjectPtr employee = RecNumToObject(QStringLiteral("names"), c, kEmployee);
        employee->setValue(u"name", QStringLiteral("Ann Lee"));
        employee->setValue(u"taxID", QStringLiteral("123-45-6789"));
        ASSERT_TRUE(c.save());
        c.reset();
        // The order matters: the items are saved, the old lists freed and the maker registered
        // before MakeEdListsForDocument builds the new lists. A maker registered later would leave
        // them without pay items.
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kPayItemsListID, [] { return std::make_unique<PayItems>(); });
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        // The lists made earlier are gone by now, so the edit context has to let go of its copies
        // of them.
        TransDropListCopies(*edit);

        TFPEmpType payroll;
        payroll.sickUsed = hours("4");
        payroll.sickAccrued = hours("20");
        payroll.vacationUsed = hours("8");
        // Left without a value on purpose of the free text test, where it prints as 0.00 beside
        // the 8 hours used.
        payroll.vacationAccrued = QuantityType();
        ASSERT_TRUE(TFPWriteEmpData(*edit, &payroll, kEmployee));
        // Years count from 1900, so 126 is 2026. The slot used is the third, so a lookup has to
        // search by year and not take the first.
        PrefGetPref()->YTDRefs()[2] = {126, kYearId};
        // The entries cover the cases of the stub: items with no amount on the paycheck (salary,
        // bonus), one that is on it (hourly), the company match and an item number, -1, that
        // belongs to no pay item.
        storeYTD(ytdBlock(
            {{kSalaryItem, 500000}, {kBonus, 20000}, {kMatch, 9000}, {-1, 100}, {kHourlyItem, 150000}}, true,
            5));
    }
    void TearDown() override {
        FreeEdlistsForDocument(EdListDocumentTable());
        // The maker is taken out again so that documents opened by later tests do not get this
        // list.
        EdListRegisterMaker(kPayItemsListID, nullptr);
        *PrefGetPref() = saved;
        RecordingTest::TearDown();
    }
    // The order is stored beside the bytes and tells the reader how to take them, so it must agree
    // with the one the block was written in.
    void storeYTD(const QByteArray& block, int32_t order = kByteOrderLittle) {
        store::Context& c = *doc->managedObjectContext();
        PayItemYTDBLOB blob(order);
        blob.recID = kYearId;
        blob.blobData = BLOB::blobWithBytes(block.constData(), block.size(), order);
        // Earlier lists are removed first; otherwise two would be stored for the same employee and
        // year, and the one read would be left to chance.
        for (store::ObjectPtr old : c.fetch(store::FetchRequest(cPayItemYTDBLOBsTableID)))
            c.deleteObject(old);
        store::ObjectPtr o = c.insert(cPayItemYTDBLOBsTableID);
        Object2Entity(blob, *o);
        o->setValue(u"recNum", int(kEmployee));
        ASSERT_TRUE(c.save());
    }
    // A paycheck of 3/31/2026: hourly 8 hours at $15.00 with no amount, salary with no amount or hours,
    // withholding, the company match, and the long-named item on two lines.
    std::unique_ptr<TEditType> paycheck() {
        // The first line is the bank's and becomes targs[0]; the six expense lines after it are
        // filled in from the table below. Amounts are in cents: 40000 is 400.00.
        auto e = buffer(20,
                        {{kBank, -90000, kEmployee},
                         {kExpense, 0},
                         {kExpense, 0},
                         {kExpense, -10000},
                         {kExpense, 5000},
                         {kExpense, 40000},
                         {kExpense, 60000}},
                        DateType(31, 3, 126));
        e->connection = edit;
        TransType& t = *e->newT;
        // The dates are given as day, month and years since 1900: 16 March 2026.
        t.payPeriodBegin = DateType(16, 3, 126);
        t.payPeriodEnd = DateType(31, 3, 126);
        t.addr = {QStringLiteral("Ann Lee"), QStringLiteral("9 Elm Road"), QStringLiteral("Riverton"),
                  QString(), QString()};
        t.targs[0].memo = QStringLiteral("March");
        // A null pointer leaves that field of the line at its default, so the salary line ends up
        // with neither amount nor hours.
        const struct {
            int16_t item;
            const char *hrs, *rate, *ytd;
        } lines[] = {{kHourlyItem, "8", "15.00", "1500.00"},      {kSalaryItem, nullptr, nullptr, nullptr},
                     {kWithholding, nullptr, nullptr, "-900.00"}, {kMatch, nullptr, nullptr, "90.00"},
                     {kLongItem, "10", "40.00", "400.00"},        {kLongItem, "5", "41.00", "1000.00"}};
        for (int i = 0; i < 6; ++i) {
            // Line i of the table belongs to targs[i + 1], because targs[0] is the bank line.
            Target& l = t.targs[size_t(i + 1)];
            l.payItem = lines[i].item;
            if (lines[i].hrs)
                l.quantity = hours(lines[i].hrs);
            if (lines[i].rate)
                l.unitPrice = money(lines[i].rate);
            if (lines[i].ytd)
                l.yearToDate = money(lines[i].ytd);
        }
        return e;
    }
    Prefs saved;
};

TEST_F(PayCheckPrintTest, TheYearToDateListReadsInEitherByteOrderAndItsCountIsCutToItsData) {
    // The date serves to choose the year's slot in the preferences, so a day in June finds the
    // same list as the paycheck's own date in March.
    const std::optional<PayItemYTDList> little = GetYTDList(*edit, kEmployee, DateType(1, 6, 126));
    ASSERT_TRUE(little);
    ASSERT_EQ(little->items.size(), 5u);
    EXPECT_EQ(little->header.bits, 0x01020304u);
    EXPECT_EQ(little->items[1].payItem, kBonus);
    EXPECT_EQ(little->items[1].amount, money("200.00"));
    EXPECT_FALSE(GetYTDList(*edit, kEmployee, DateType(1, 6, 125))) << "no slot for 2025";

    storeYTD(
        ytdBlock({{kSalaryItem, 500000}, {kBonus, 20000}, {kMatch, 9000}, {-1, 100}, {kHourlyItem, 150000}},
                 false, 5),
        kByteOrderBig);
    // Reads by year id and employee, past the slot lookup. The list read earlier holds its own
    // decoded items, so it can still be compared after its record was replaced.
    const std::optional<PayItemYTDList> big = ReadPayItemYTDList(*edit, kYearId, kEmployee);
    ASSERT_TRUE(big);
    ASSERT_EQ(big->items.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(big->items[k].payItem, little->items[k].payItem) << k;
        EXPECT_EQ(big->items[k].amount, little->items[k].amount) << k;
    }
    EXPECT_EQ(big->header.bits, little->header.bits);

    struct Case {
        uint16_t count;
        size_t entries, read;
    };
    // A count of 9 over two entries is cut to the two that are there. 260 is read as 4, its value
    // within one byte (260 - 256), though five entries are present, and 0 reads none.
    for (const Case& c : {Case{9, 2, 2}, Case{260, 5, 4}, Case{0, 3, 0}}) {
        std::vector<std::pair<int16_t, int32_t>> items(c.entries, {kBonus, 100});
        const auto list = DecodePayItemYTDBlock(ytdBlock(items, true, c.count), kByteOrderLittle);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->items.size(), c.read) << c.count;
    }
    EXPECT_FALSE(DecodePayItemYTDBlock(QByteArray(10, '\0'), kByteOrderLittle)) << "shorter than a header";
}

TEST_F(PayCheckPrintTest, TheStubListsThisChecksItemsThenTheYearToDateOnes) {
    auto e = paycheck();
    const std::vector<PayStubEntry> entries =
        PayStubEntries(*edit, *e, GetYTDList(*edit, kEmployee, e->newT->date));
    std::vector<int16_t> items;
    for (const PayStubEntry& s : entries)
        items.push_back(s.payItem);
    // The paycheck's items come first in line order, each once, and then the list's that were not
    // among them. Hourly is in for its hours alone; the salary line, with no amount or hours, does
    // not count, so salary moves behind. Item -1 is dropped.
    EXPECT_EQ(items, (std::vector<int16_t>{kHourlyItem, kWithholding, kLongItem, kSalaryItem, kBonus}))
        << "no company-paid item; salary only from the year to date";
    // 8 hours at 15.00 are not multiplied out: the amount stays what the line says, and the hours
    // and rate show only in the text.
    EXPECT_TRUE(IsZero(entries[0].amount));
    EXPECT_EQ(PayStubItemText(entries[0]).toStdString(), "Hourly Wage (8@$15.00)");
    EXPECT_EQ(entries[2].amount, money("1000.00")) << "two lines of one item summed";
    EXPECT_EQ(entries[2].hours, hours("15"));
    EXPECT_EQ(entries[2].rate, money("41.00")) << "the last line's rate";
    // Year to date is a running total, so the last line's 1000.00 stands; adding the two lines
    // would give 1400.00.
    EXPECT_EQ(entries[2].yearToDate, money("1000.00")) << "and year to date";
    const QString longText = PayStubItemText(entries[2]);
    // The item text is held to 29 characters and the name gives way, not the hours and rate: 29 -
    // 12 = 17.
    EXPECT_EQ(longText.size(), 29) << longText.toStdString();
    EXPECT_TRUE(longText.endsWith(QStringLiteral(" (15@$41.00)"))) << longText.toStdString();
    EXPECT_EQ(longText.left(17), kLongName.left(17)) << "a 12-character suffix leaves 17 of the name";
    EXPECT_TRUE(IsZero(entries[4].amount)) << "an item only in the list has no current amount";
    EXPECT_EQ(entries[4].yearToDate, money("200.00"));
}

TEST_F(PayCheckPrintTest, TheFreeTextShowsOnlyTheLastFourDigitsAndTheHoursAsAsked) {
    auto e = paycheck();
    const Name* ann = TransName(*edit, kEmployee);
    ASSERT_NE(ann, nullptr);
    TFPEmpType payroll;
    // Reads back what SetUp wrote, so the hours below have gone through the store.
    TFPReadEmpData(*edit, payroll, kEmployee);
    Prefs& p = *PrefGetPref();
    p.setEeAddrOnVoucher(true);
    p.setPrintSick(true);
    p.setPrintVac(true);
    // The column starts at the street, without the employee's name, and the empty address lines
    // take no room. The blank entries between its parts are lines of their own.
    QStringList column = PayStubFreeText(*e, *ann, payroll);
    EXPECT_EQ(column.join(QLatin1Char('|')).toStdString(),
              "9 Elm Road|Riverton||XXX-XX-6789||     Used/Available||Sick 4/20|Vac  8/0.00");
    p.setPrintSick(false);
    p.setEeAddrOnVoucher(false);
    // With the address off, the blank line before the masked number stays, so the column begins
    // with an empty entry.
    column = PayStubFreeText(*e, *ann, payroll);
    EXPECT_EQ(column.join(QLatin1Char('|')).toStdString(), "|XXX-XX-6789||     Used/Available||Vac  8/0.00");
    // Everything asked for runs past the voucher's sixteen lines: the column keeps it all.
    p.setEeAddrOnVoucher(true);
    p.setPrintSick(true);
    p.setCoAddrOnVoucher(true);
    p.setCompanyName(QStringLiteral("Foldwell"));
    for (int i = 0; i < 5; ++i)
        p.setAddrLine(i, QStringLiteral("Line %1").arg(i));
    e->newT->addr[3] = QStringLiteral("Box 7");
    e->newT->addr[4] = QStringLiteral("North");
    column = PayStubFreeText(*e, *ann, payroll);
    // The nine lines of the first column, two more of address, a blank, the company's name and its
    // five lines: 9 + 2 + 1 + 1 + 5 = 18.
    EXPECT_EQ(column.size(), 18) << column.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column.last(), QStringLiteral("Line 4"));
    // Digits stored without dashes get the same mask, and an empty number stays empty instead of
    // showing a bare mask.
    EXPECT_EQ(MaskedTaxID(QStringLiteral("987654321")), QStringLiteral("XXX-XX-4321"));
    EXPECT_EQ(MaskedTaxID(QString()), QString());
}

TEST_F(PayCheckPrintTest, APaycheckPrintsOnTheVoucherWithItsLabelAndYearToDateAmounts) {
    // The print manager of the base fixture is replaced by a new one that keeps its data in
    // memory, and the printer tables are emptied before the kinds and layouts are registered
    // again.
    DestroyTFPrintMgrForTesting();
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    gPrintMgr->fontManager->JobStart();
    ClearPrinterTablesForTesting();
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterCheckLayouts();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
    CheckPrinter setup;
    ASSERT_TRUE(setup.DefaultSetup());
    // Chooses the voucher layout, and has to precede SaveToCFG because the job works from the
    // saved setup.
    setup.subDoc = 2;
    ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
    Prefs& p = *PrefGetPref();
    p.setPrintSick(true);
    p.setPrintVac(true);
    p.setCoAddrOnVoucher(true);
    p.setCompanyName(QStringLiteral("Foldwell"));
    p.setPrintedCheckDate(true);
    // Today is set to a day other than the paycheck's, so the date found in the PDF shows which of
    // the two was printed even with setPrintedCheckDate on.
    SetTodayOverride(DateType(2, 4, 126));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("paycheck.pdf"));
    auto e = paycheck();
    TestPrintView view;
    bool ok = false;
    // The same paycheck is printed twice into the same file; only the place of the pay period
    // changes, and the other checks must hold both times.
    for (const bool inMemo : {false, true}) {
        p.setPayPeriodInMemo(inMemo);
        const RunResult run = RunJobToPdf(path, view, [&] { ok = PrintOnePaycheck(*edit, *e); });
        ASSERT_TRUE(ok);
        EXPECT_EQ(run.pages, 1);
        const std::vector<PdfWord> words = PdfWords(path);
        const PdfWord* label = FindWord(words, LoadString(1299).left(9));
        ASSERT_NE(label, nullptr);
        // The field's left edge and width add up to 281000 units, or 562 points, and a
        // right-aligned label ends there whatever its length.
        EXPECT_NEAR(label->xMax, (236000 + 45000) / 500.0, 1.5) << "field 24, right-aligned";
        const PdfWord* ytd = FindWord(words, QStringLiteral("200.00"));
        ASSERT_NE(ytd, nullptr) << "the bonus's year to date";
        EXPECT_GE(ytd->xMin, 236000 / 500.0 - 1) << "in field 31";
        EXPECT_NE(FindWord(words, QStringLiteral("XXX-XX-6789")), nullptr);
        // Looks at all words holding the last four digits, so the number would be caught in
        // another form or stuck to other text as well.
        for (const PdfWord& w : words)
            EXPECT_FALSE(w.text.contains(QLatin1String("6789")) && w.text != QLatin1String("XXX-XX-6789"))
                << "the full number never prints";
        EXPECT_EQ(FindWord(words, QStringLiteral("123-45-6789")), nullptr);
        EXPECT_NE(FindWord(words, QStringLiteral("3/31/26")), nullptr) << "the paycheck keeps its own date";
        EXPECT_EQ(FindWord(words, QStringLiteral("4/2/26")), nullptr);
        // The first day of the period differs from the check's date, so finding it locates the
        // period text. It should lie near 204 points in the memo and near 480 on the stub.
        const PdfWord* period = FindWord(words, QStringLiteral("3/16/26"));
        ASSERT_NE(period, nullptr);
        // In the memo on the check face (y 102000) or as the account line of the stub (y 240000).
        EXPECT_NEAR(period->yMin, (inMemo ? 102000 : 240000) / 500.0, 4) << inMemo;
        // The PDF is read word by word, so the name Company Match is looked for by its second
        // word.
        EXPECT_EQ(FindWord(words, QStringLiteral("Match")), nullptr) << "not even the company-paid name";
        // Leaves a picture to look at and checks nothing. At 72 dots to the inch one pixel is one
        // point, so positions in it compare directly with the numbers above.
        if (!inMemo) {
            const QString png = testsupport::TestFolder() + QStringLiteral("/paycheck-stub");
            RunTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, png});
        }
    }
    // The date override and the printer tables reach beyond this fixture, so they are put back
    // before the next test.
    SetTodayOverride(std::nullopt);
    ClearPrinterTablesForTesting();
    DestroyTFPrintMgrForTesting();
}

} // namespace
