/*
 * Drives the print manager singleton through its lookup of printer setups, its kind rules and its
 * job reset, and checks the store that keeps such setups per user. The manager tests write
 * serialized records into the fixture's data store, ask the manager for a printer, then inspect
 * the printer it holds or the record it wrote back. The manager keeps its printer between calls,
 * so tests drop it before they expect a fresh lookup of the same code. The store tests use no
 * manager: they give the store a lookup function and a user function and point the user defaults
 * at a temporary file.
 */
#include "../PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "core/base/UserDefaults.h"
#include "printing/engine/CompanyPrintData.h"
#include "printing/engine/Form.h"
#include "printing/engine/StoredSetup.h"

#include <QTemporaryDir>

namespace {

constexpr char kReportDoc = 5;

// Kinds 1, 2, 3, 15 of the tests; every printer it makes starts as a report of kind 2 would.
class PrintMgrTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // The maker copies kind, because it runs long after the loop variable is gone.
        for (int kind : {1, 2, 3, 15})
            RegisterPrinterKindMaker(kind, [kind] {
                auto p = std::make_unique<TestPrinter>(uint8_t(kind));
                p->doc = kReportDoc;
                return p;
            });
    }
    // The makers are registered through a free function, not in the fixture object, so they would
    // outlast the test if they were not cleared here.
    void TearDown() override {
        for (int kind : {1, 2, 3, 15})
            RegisterPrinterKindMaker(kind, nullptr);
        PrintEngineTest::TearDown();
    }
    // Both halves of the record carry the same kind, document and code, so a test works whichever
    // half a version is read from. Two values act as markers: the nudge of 3 shows that a stored
    // setup was loaded (defaults give 0), and the fit-to-page bit is set in BaseInfo only, so it
    // shows up only when the printer was built from that half.
    static PR_DISK_INFO_TYPE record(int16_t version, uint8_t kind, uint16_t code) {
        PR_DISK_INFO_TYPE r;
        r.vernum = version;
        r.hNudge = 3;
        r.BaseInfo.bits = PR_INFO_TYPE::kFitToPage;
        r.BaseInfo.doc = kReportDoc;
        r.BaseInfo.kind = kind;
        r.BaseInfo.num = code;
        r.printerInfo.doc = kReportDoc;
        r.printerInfo.kind = kind;
        r.printerInfo.num = code;
        return r;
    }
    void store(uint16_t code, const QByteArray& bytes) {
        data->write(kPrintDataPrinter, code, BLOB(kByteOrderLittle, bytes));
    }
    // Empty in two cases: nothing is stored under the code, or the stored bytes are refused by the
    // reader.
    std::optional<PR_DISK_INFO_TYPE> stored(uint16_t code) {
        const auto blob = data->read(kPrintDataPrinter, code);
        if (!blob)
            return std::nullopt;
        return ReadStoredSetup(blob->data(), blob->byteOrder()).record;
    }
    TFPrintMgr& mgr() { return *gPrintMgr; }
};

// A setup that can't be used does not make the request fail. The manager builds the defaults of
// the required kind and saves them over the bad bytes; only the invalid document also shows a
// warning.
TEST_F(PrintMgrTest, UnusableStoredSetupsGiveSavedDefaults) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    PR_DISK_INFO_TYPE badDoc = record(21, 2, 4);
    badDoc.printerInfo.doc = 35;
    // A whole record is 832 bytes, so the first two rows miss the size by one on either side.
    const QByteArray good = SerializeDiskInfo(record(21, 2, 4));
    struct Row {
        const char* what;
        QByteArray bytes;
        int warnings;
    };
    const Row rows[] = {{"831 bytes", good.left(831), 0},
                        {"833 bytes", good + 'x', 0},
                        {"version 22", SerializeDiskInfo(record(22, 2, 4)), 0},
                        {"document 35", SerializeDiskInfo(badDoc), 1}};
    for (const Row& row : rows) {
        alerts.shown.clear();
        // Drops the printer made for the previous row, which has the same code and kind, so that
        // the new bytes are looked up.
        mgr().jobReset();
        store(4, row.bytes);
        ASSERT_TRUE(mgr().getAnyPrinter(4, kKindReport)) << row.what;
        auto* printer = static_cast<TestPrinter*>(mgr().thePrinter.get());
        EXPECT_EQ(printer->hundredthsH, 0) << row.what; // defaults, not the stored nudge
        EXPECT_EQ(alerts.shown.size(), row.warnings) << row.what;
        const auto saved = stored(4);
        ASSERT_TRUE(saved) << row.what;
        EXPECT_EQ(saved->vernum, kDiskInfoVersion);
        EXPECT_EQ(saved->printerInfo.kind, kKindReport);
    }
}

// Every version here keeps the nudge, but fit to page depends on the version: 14 and 15 lose it,
// 16 takes it from BaseInfo, and 21 reads the newer half, where record() leaves the bit unset.
TEST_F(PrintMgrTest, StoredSetupsLoadAndConvert) {
    struct Row {
        int16_t version;
        bool fitToPage;
    };
    for (const Row row : {Row{14, false}, Row{15, false}, Row{16, true}, Row{21, false}}) {
        mgr().jobReset();
        store(4, SerializeDiskInfo(record(row.version, 2, 4)));
        ASSERT_TRUE(mgr().loadOrAdaptPrinter(4, kKindReport)) << row.version;
        EXPECT_EQ(mgr().thePrinter->fitToPage, row.fitToPage) << row.version;
        EXPECT_EQ(static_cast<TestPrinter*>(mgr().thePrinter.get())->hundredthsH, 3);
        EXPECT_EQ(mgr().thePrinter->num, 4);
    }
    // The printer of the same code and kind stays for the next job.
    Printer* held = mgr().thePrinter.get();
    // Comparing pointers shows that no second printer was made; equal fields would not, since the
    // same record is still in the store.
    EXPECT_TRUE(mgr().loadOrAdaptPrinter(4, 0));
    EXPECT_EQ(mgr().thePrinter.get(), held);
    // Kind 0 takes what was stored.
    store(6, SerializeDiskInfo(record(21, 3, 6)));
    ASSERT_TRUE(mgr().loadOrAdaptPrinter(6, 0));
    EXPECT_EQ(mgr().thePrinter->Kind(), kKindInvoice);
}

TEST_F(PrintMgrTest, KindsAndSetupCodes) {
    // A credit memo always uses setup 12 and accepts a stored invoice setup.
    store(12, SerializeDiskInfo(record(21, kKindInvoice, 12)));
    // The request names code 7, yet the printer must come out with number 12. Document 33 is
    // neither the record's nor the maker's 5, so it comes from the credit memo kind, while the
    // nudge of 3 shows that the rest of the stored setup was kept.
    ASSERT_TRUE(mgr().getAnyPrinter(7, kKindCreditMemo));
    EXPECT_EQ(mgr().thePrinter->Kind(), kKindCreditMemo);
    EXPECT_EQ(mgr().thePrinter->num, 12);
    EXPECT_EQ(mgr().thePrinter->doc, 33);
    EXPECT_EQ(static_cast<TestPrinter*>(mgr().thePrinter.get())->hundredthsH, 3);
    EXPECT_FALSE(data->contains(kPrintDataPrinter, 7));

    // A stored kind that does not serve the required one is replaced by the required kind's defaults.
    store(4, SerializeDiskInfo(record(21, kKindCheck, 4)));
    mgr().clearPrinter();
    // loadOrAdaptPrinter only reports that the stored kind does not fit; getAnyPrinter goes on to
    // build the defaults and saves them over the check setup.
    EXPECT_FALSE(mgr().loadOrAdaptPrinter(4, kKindReport));
    ASSERT_TRUE(mgr().getAnyPrinter(4, kKindReport));
    EXPECT_EQ(stored(4)->printerInfo.kind, kKindReport);

    mgr().clearPrinter();
    // Nothing is stored under 5 and no particular kind is asked for, so there is nothing to take
    // defaults from and no printer may be left behind. Making a printer directly with the same
    // kind does work.
    EXPECT_FALSE(mgr().getAnyPrinter(5, kKindAny));
    EXPECT_FALSE(mgr().thePrinter);
    EXPECT_TRUE(mgr().makeThePrinter(kKindAny));
    EXPECT_FALSE(mgr().makeThePrinter(7)); // no maker
    EXPECT_FALSE(mgr().getAnyPrinter(5, 7));

    struct Pair {
        int stored, required;
        bool ok;
    };
    // The relation has a direction: a stored 3 serves a required 15, but a stored 15 does not
    // serve a required 3, and the same holds for 2 and 6.
    for (const Pair p :
         {Pair{2, 2, true}, Pair{4, 9, true}, Pair{2, 6, true}, Pair{2, 10, true}, Pair{2, 11, true},
          Pair{3, 15, true}, Pair{3, 16, true}, Pair{2, 3, false}, Pair{6, 2, false}, Pair{15, 3, false}})
        EXPECT_EQ(TFPrintMgr::compatibleKinds(p.stored, p.required), p.ok) << p.stored << "/" << p.required;
}

TEST_F(PrintMgrTest, JobReset) {
    CustomForm form;
    form.headerFieldsPrinted = true;
    // The manager keeps a bare pointer to this local form, so the reset has to clear it before the
    // form goes out of scope.
    mgr().theCustomForm = &form;
    mgr().resetForNextUnregisteredJob();
    EXPECT_FALSE(form.headerFieldsPrinted);
    mgr().makeThePrinter(kKindReport);
    mgr().theJob = std::make_unique<FakeJob>();
    // The values set here differ from the ones expected after the reset, so no check on them can
    // pass by accident.
    mgr().scaleNumerator = 2;
    mgr().maxLinesToPrint = 3;
    mgr().printDestination = 2;
    mgr().emailPDFName = QStringLiteral("x.pdf");
    mgr().singleJobEmail = false;
    mgr().hColRanges.push_back({0, 3});
    mgr().reportWidth = 123; // kept
    // The second call runs with no printer, job or form left and must change nothing.
    mgr().jobReset();
    mgr().jobReset();
    EXPECT_FALSE(mgr().thePrinter);
    EXPECT_FALSE(mgr().theJob);
    EXPECT_EQ(mgr().theCustomForm, nullptr);
    EXPECT_EQ(mgr().maxLinesToPrint, 9999);
    EXPECT_EQ(mgr().scaleNumerator, 1);
    EXPECT_EQ(mgr().scaleDenominator, 1);
    EXPECT_EQ(mgr().printDestination, 0);
    EXPECT_TRUE(mgr().emailPDFName.isEmpty());
    EXPECT_TRUE(mgr().singleJobEmail);
    EXPECT_TRUE(mgr().hColRanges.empty());
    EXPECT_EQ(mgr().reportWidth, 123);
}

// The company store over a private user-defaults file.
class CompanyPrintDataTest : public ::testing::Test {
protected:
    // The user defaults are one shared object, so the file has to be redirected before a store is
    // used; otherwise the tests would write into whatever file was set before.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    }
    // Runs before the member dir is destroyed and deletes its folder, so the shared object does
    // not go on pointing into it.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }
    // The user is passed by pointer so that a test can switch users on one store between calls;
    // the string must outlive the store. The lookup counts its calls even when it finds nothing.
    CompanyPrintDataStore storeFor(QString* user) {
        return CompanyPrintDataStore(
            [this](uint32_t recNum) -> std::optional<BLOB> {
                ++tableReads;
                if (const auto found = table.find(recNum); found != table.end())
                    return found->second;
                return std::nullopt;
            },
            [user] { return *user; });
    }
    QTemporaryDir dir;
    std::map<uint32_t, BLOB> table;
    int tableReads = 0;
};

TEST_F(CompanyPrintDataTest, EachUserKeepsHisOwnSetups) {
    QString user = QStringLiteral("UUID-A");
    CompanyPrintDataStore s = storeFor(&user);
    ASSERT_TRUE(s.write(kPrintDataPrinter, 4, BLOB(kByteOrderBig, QByteArray("alpha"))));
    user = QStringLiteral("UUID-B");
    // The key is the same for both users, so the second must not see the first one's bytes, and
    // removing his own copy must leave hers in place.
    EXPECT_FALSE(s.read(kPrintDataPrinter, 4));
    s.write(kPrintDataPrinter, 4, BLOB(kByteOrderLittle, QByteArray("beta")));
    s.remove(kPrintDataPrinter, 4);
    EXPECT_FALSE(s.read(kPrintDataPrinter, 4));
    user = QStringLiteral("UUID-A");
    const auto a = s.read(kPrintDataPrinter, 4);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->data(), QByteArray("alpha"));
    EXPECT_EQ(a->byteOrder(), kByteOrderBig);
    // The number in the key is the section's base plus the code: 4096 + 4 = 4100.
    EXPECT_EQ(CompanyPrintDataStore::defaultsKey(kPrintDataPrinter, 4), QStringLiteral("PrintDataKey:4100"));
    EXPECT_TRUE(
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("PrintDataKey:4100")).isValid());
}

TEST_F(CompanyPrintDataTest, OlderCopiesMoveToTheUsersDefaultsOnFirstRead) {
    QString user; // no current user: "local"
    CompanyPrintDataStore s = storeFor(&user);
    table[4096 + 4] = BLOB(kByteOrderLittle, QByteArray("from the company file"));
    ASSERT_TRUE(s.read(kPrintDataPrinter, 4));
    // With the table empty, the second read can only be answered from the user defaults, and the
    // unchanged call count shows that the table was not even asked.
    table.clear();
    const int reads = tableReads;
    const auto again = s.read(kPrintDataPrinter, 4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), QByteArray("from the company file"));
    EXPECT_EQ(tableReads, reads);
    // The value under a key is a map from user to setup, which is how several users share one key.
    EXPECT_TRUE(UserDefaults::standardUserDefaults()
                    .objectForKey(QStringLiteral("PrintDataKey:4100"))
                    .toMap()
                    .contains(QStringLiteral("local")));

    // The user defaults of an older version: section name and code, order letter first.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("WPR_FONT_DESCR:9"), QByteArray("Bxyz"));
    // The leading B is the byte order and is cut off, which leaves xyz as the data.
    const auto old = s.read(kPrintDataFont, 9);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->data(), QByteArray("xyz"));
    EXPECT_EQ(old->byteOrder(), kByteOrderBig);
    EXPECT_FALSE(s.read(kPrintDataFont, 10));
}

} // namespace
