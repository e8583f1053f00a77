// Funds transfers on a company file: the amount as typed, the checks before recording, the balances shown,
// the accounts remembered per company file and the recording that stores all or nothing.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "sales/other/Transfer.h"
#include "transactions/engine/OtherViews.h"

#include <QProcess>

using namespace txntest;

namespace {

// Gives the text an alert puts before the user: the informative text if there is one, else the
// message. Checks go through here so they hold whichever of the two fields was filled.
QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// Adds two accounts, captured alerts and a private defaults file to the recording fixture. Tests
// build a TransferEntry, turn it into an edit buffer and record that, then read the result back
// both through the transfer functions and straight from the file.
class TransferTest : public RecordingTest {
protected:
    // The base must run first, because dir, doc and edit used below come from it.
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // Defaults written by a test land in the fixture's directory, so accounts remembered in
        // one run do not reach the user's own settings.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // 12 a liability, 13 equity.
        store::Context& c = *doc->managedObjectContext();
        // Types 7 and 9 both lie in the range 6 to 9 that a transfer accepts, so both accounts can
        // stand on either side.
        for (auto [recNum, type] : {std::pair{12, 7}, {13, 9}}) {
            store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", recNum);
            a->setValue(u"type", type);
            a->setValue(u"name", QStringLiteral("A%1").arg(recNum));
        }
        ASSERT_TRUE(c.save());
        // The accounts went in through the store and not through edit, so the list copies edit
        // holds are dropped before a test looks up 12 or 13.
        TransDropListCopies(*edit);
    }
    // The scope refers to the presenter through a raw pointer, so it goes first, while the
    // presenter still exists.
    void TearDown() override {
        scope.reset();
        RecordingTest::TearDown();
    }
    TransferEntry entry(int16_t from, int16_t to, const QString& amount) {
        TransferEntry e;
        e.date = DateType(10, 4, 124);
        e.from = from;
        e.to = to;
        e.amountText = amount;
        e.memo = QStringLiteral("move");
        return e;
    }
    // The view is set before TransferWrite fills in the entry. Nothing reaches the file until the
    // buffer is passed to TransferRecord.
    std::unique_ptr<TEditType> newTransfer(const TransferEntry& e) {
        auto t = NewTEditType();
        t->view = kTransferView;
        TransferWrite(*t, e);
        return t;
    }
    // Reads the company file in a separate sqlite3 process, so it sees what was committed and not
    // what this process still holds in memory. The tool must be on the path. A query without rows
    // gives an empty string.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
};

TEST(TransferViewTest, AnswersAsATransfer) {
    TransferView v;
    EXPECT_EQ(v.TView2CView(), 1u << 24);
    EXPECT_EQ(v.GetFormID(), 22600);
    QString format;
    // The view asks for the duplicate-number warning but supplies no wording of its own.
    EXPECT_TRUE(v.WantDupDocWarning(false));
    EXPECT_FALSE(v.GetWarnDupDocFormatStr(&format)) << "the generic duplicate-number question";
    EXPECT_TRUE(v.CanVoid());
    EXPECT_TRUE(v.VoidAllTargets());
    EXPECT_TRUE(v.CanBeMemorized(nullptr));
    EXPECT_FALSE(v.CanPrint());
    EXPECT_TRUE(v.MustHaveSourceAccnt());
    EXPECT_TRUE(v.CanOpenRegister());
    // The same number is found in ZVIEW of the stored lines in the balances test.
    EXPECT_EQ(v.AlternateNewView(), 26);
    // Types 1, 5 and 10 to 15 are refused. The view and the free function are checked side by side
    // because they must give the same answer.
    for (int16_t type = 0; type <= 15; ++type) {
        const bool valid = type == 0 || (type >= 2 && type <= 4) || (type >= 6 && type <= 9);
        EXPECT_EQ(v.IsValidAccnt(type), valid) << type;
        EXPECT_EQ(TransferTypeIsValid(type), valid) << type;
    }
}

TEST_F(TransferTest, AmountsAsTyped) {
    // With the flag on, digits typed without a point are read as cents, so 1205 becomes 12.05. A
    // typed point turns this off, and 12.5 is left as it is, not padded.
    EXPECT_EQ(TransferAmountText(QStringLiteral("1205"), true), QStringLiteral("12.05"));
    EXPECT_EQ(TransferAmountText(QStringLiteral("12.5"), true), QStringLiteral("12.5"));
    EXPECT_EQ(TransferAmountText(QStringLiteral("1205"), false), QStringLiteral("1205"));
    EXPECT_EQ(TransferAmount(QStringLiteral("1,205.50")), Money(120550));
}

// The side is 0 for From and 1 for To, and is reported only for a bad account type; the other
// refusals concern the transfer as a whole and leave -1. The first two rows fix the limit:
// 99,999,999.99 passes and one cent more is refused. An empty amount counts as not positive.
TEST_F(TransferTest, TheChecksBeforeRecording) {
    const struct {
        int16_t from, to;
        const char* amount;
        TransferRefusal refusal;
        int side;
    } cases[] = {
        {1, 6, "99,999,999.99", kTransferOK, -1}, {1, 6, "100,000,000.00", kTransferTooLarge, -1},
        {1, 1, "5.00", kTransferSameAccount, -1}, {1, 6, "0", kTransferNotPositive, -1},
        {1, 6, "", kTransferNotPositive, -1},     {1, 6, "-5", kTransferNotPositive, -1},
        {9, 1, "5.00", kTransferSalesTax, -1},    {2, 1, "5.00", kTransferBadType, 0},
        {1, 2, "5.00", kTransferBadType, 1},      {kTransferNoAccount, 1, "5.00", kTransferNoSelection, -1},
        {0, 1, "5.00", kTransferNoSelection, -1}, // never chosen: no account either
    };
    for (const auto& c : cases) {
        int side = -1;
        EXPECT_EQ(TransferCheck(*edit, entry(c.from, c.to, QString::fromLatin1(c.amount)), &side), c.refusal)
            << c.from << " " << c.to << " " << c.amount;
        EXPECT_EQ(side, c.side) << c.from << " " << c.to;
    }
    TransferWarn(kTransferBadType, 1);
    EXPECT_TRUE(textOf(alerts->shown.last()).contains(QStringLiteral("\"To\"")));
    TransferWarn(kTransferSameAccount, 0);
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 914));
    EXPECT_FALSE(TransferAccountIsValid(*edit, 2));
    // Account 0 passes here because nothing chosen is not a wrong type; TransferCheck refuses it
    // as a missing selection instead.
    EXPECT_TRUE(TransferAccountIsValid(*edit, 0));
}

TEST_F(TransferTest, ATransferMovesBothBalancesAndLiabilitiesShowPositive) {
    auto t = newTransfer(entry(12, 1, QStringLiteral("500.00")));
    ASSERT_GT(TransferRecord(*edit, *t, false), 0);
    // The list copies date from before the recording, so they are dropped before balances are
    // read.
    TransDropListCopies(*edit);
    EXPECT_EQ(TransferBalanceText(*edit, 1), QStringLiteral("500.00"));
    EXPECT_EQ(TransferBalanceText(*edit, 12), QStringLiteral("500.00")) << "a liability shows positive";
    auto u = newTransfer(entry(13, 1, QStringLiteral("25")));
    ASSERT_GT(TransferRecord(*edit, *u, false), 0);
    TransDropListCopies(*edit);
    EXPECT_EQ(TransferBalanceText(*edit, 13), QStringLiteral("25.00"));
    // No account gives an empty text, unlike an existing account without lines, which gives 0.00.
    EXPECT_EQ(TransferBalanceText(*edit, 0), QString());
    EXPECT_EQ(TransferBalanceText(*edit, 6), QStringLiteral("0.00")) << "an account without lines";
    // Returns each transaction whose lines do not add up to zero, so an empty answer means all
    // balance. The rounding absorbs floating-point remainders.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // Two transfers of two lines each, with the view and the memo on every line.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26 AND ZMEMO = 'move';")),
              QStringLiteral("4"));
}

TEST_F(TransferTest, AFailedCommitStoresNothingAndKeepsTheEntries) {
    store::Error error;
    // The trigger aborts the insert into ZMASTERS, so the failure comes from the database while
    // the entry itself is valid.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    auto t = newTransfer(entry(6, 1, QStringLiteral("75.00")));
    EXPECT_EQ(TransferRecord(*edit, *t, false), -1);
    EXPECT_FALSE(alerts->shown.isEmpty());
    // The buffer keeps its amount and its recMode, which is why the same buffer can be recorded
    // again below without being refilled.
    EXPECT_EQ(t->newT->targs[1].amount, Money(7500));
    EXPECT_EQ(t->recMode, 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS;")), QStringLiteral("0"));
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_GT(TransferRecord(*edit, *t, false), 0);
    // Two lines, not four: the failed attempt left nothing behind.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS;")), QStringLiteral("2"));
}

TEST_F(TransferTest, AccountsAreRememberedPerCompanyFile) {
    const QString a = QStringLiteral("company-a"), b = QStringLiteral("company-b");
    EXPECT_EQ(TransferLastUsedFrom(*edit, a), 1) << "none remembered: the first bank account";
    EXPECT_EQ(TransferLastUsedTo(a), 0);
    TransferSaveLastUsed(a, 6, 12);
    TransferSaveLastUsed(b, 13, 1);
    EXPECT_EQ(TransferLastUsedFrom(*edit, a), 6);
    EXPECT_EQ(TransferLastUsedTo(a), 12);
    EXPECT_EQ(TransferLastUsedFrom(*edit, b), 13);
    // Account 77 does not exist, so From falls back to account 1. The 0 for To is not stored and
    // the earlier 12 stays.
    TransferSaveLastUsed(a, 77, 0); // an account that is gone
    EXPECT_EQ(TransferLastUsedFrom(*edit, a), 1);
    EXPECT_EQ(TransferLastUsedTo(a), 12) << "nothing chosen is not remembered";
}

} // namespace
