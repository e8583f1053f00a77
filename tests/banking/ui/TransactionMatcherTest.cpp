// The matcher over a company file's register: the nearest deposit (the first of equally near ones), the 30
// days, check numbers and payees of payments, cards, rejected and flagged transactions, FITIDs already in
// the register, and a transaction whose two identities are both taken.

#include "DownloadsFixture.h"

#include "transactions/engine/TransIO.h"

namespace {

using namespace bankingtest;

// Rows from row() and matchers from matcher() name the same account by default: bank 30300,
// account 111, CHECKING. A test that wants another account passes it to matcher().
class TransactionMatcherTest : public DownloadsCompany {
protected:
    // Call this after the register is set up. The search list is read once, here, so transactions
    // must be recorded and headers changed before it.
    TransactionMatcher matcher(const char* bid = "30300", const char* acct = "111",
                               const char* type = "CHECKING") {
        TransactionMatcher m;
        m.setBankID(QString::fromLatin1(bid));
        m.setBankAcctNum(QString::fromLatin1(acct));
        m.setBankAcctType(QString::fromLatin1(type));
        // All the tests' transactions are dated January 2024, so this early limit keeps none of
        // them off the list.
        m.setEarliestSearch(dayStart(2023, 11, 1));
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that returns a matcher.
        EXPECT_TRUE(m.reloadSearchList(*connection));
        return m;
    }
    static DLTTransaction row(const char* fitid, int64_t cents, const QDate& posted, const char* name = "",
                              const char* number = "") {
        DLTTransaction d;
        d.fitid = QString::fromLatin1(fitid);
        d.bankID = QStringLiteral("30300");
        d.fiAccountNum = QStringLiteral("111");
        d.fiAccountType = QStringLiteral("CHECKING");
        d.amount = store::Decimal(cents, 2);
        // Midnight with an explicit UTC zone keeps the posted date the same whatever the local
        // zone of the machine.
        d.datePosted = QDateTime(posted, QTime(0, 0), QTimeZone::utc());
        d.name = QString::fromLatin1(name);
        d.setCheckNumber(QString::fromLatin1(number));
        return d;
    }
    // Changes header fields of a register transaction.
    void setHeader(uint32_t master, const std::function<void(Master&)>& change) {
        Master header;
        // The whole header is read first, so the write below puts back the fields that the change
        // leaves alone. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(MasterForRecNum(*connection, master, header, true));
        change(header);
        ASSERT_TRUE(MasterWrite(*connection, master, header));
    }
};

// Rows posted on 10 January are three days from the deposit of 7 January and ten from that of 20
// January. One matcher serves all three rows, because it has to remember which deposits are taken.
TEST_F(TransactionMatcherTest, TheNearestDepositWinsAndTheNextTakesTheOther) {
    const uint32_t near = record(2, QDate(2024, 1, 7), checking, sales, 10000);
    const uint32_t far = record(2, QDate(2024, 1, 20), checking, sales, 10000);
    TransactionMatcher m = matcher();
    EXPECT_EQ(m.currentSearchList().size(), 2u);
    // The other names, trimmed, longer than three characters.
    ASSERT_EQ(m.currentPayeeList().size(), 1u);
    EXPECT_EQ(m.currentPayeeList()[0].payeeName, QStringLiteral("Bean Co"));
    EXPECT_EQ(m.currentPayeeList()[0].matchItemID, bean);
    // Neither the name nor the number agrees with anything recorded, so amount and date must be
    // enough.
    DLTTransaction first = row("D1", 10000, QDate(2024, 1, 10), "ANYONE", "999");
    ASSERT_TRUE(m.fullMatch(first)) << "a deposit needs no number or payee";
    EXPECT_EQ(first.masterRecNum, near);
    DLTTransaction second = row("D2", 10000, QDate(2024, 1, 10));
    ASSERT_TRUE(m.fullMatch(second));
    EXPECT_EQ(second.masterRecNum, far);
    DLTTransaction third = row("D3", 10000, QDate(2024, 1, 10));
    EXPECT_FALSE(m.fullMatch(third)) << "each transaction goes to one row";
}

TEST_F(TransactionMatcherTest, AtEqualDistancesTheFirstInTheRegisterWins) {
    // The later date comes first in the register: the date order must not decide.
    const uint32_t first = record(2, QDate(2024, 1, 13), checking, sales, 10000);
    record(2, QDate(2024, 1, 7), checking, sales, 10000);
    TransactionMatcher m = matcher();
    // Three days from either deposit, 13 - 10 and 10 - 7, which leaves nothing but their order to
    // decide.
    DLTTransaction d = row("D1", 10000, QDate(2024, 1, 10));
    ASSERT_TRUE(m.fullMatch(d));
    EXPECT_EQ(d.masterRecNum, first);
}

TEST_F(TransactionMatcherTest, ThirtyDaysApartIsTooFar) {
    record(3, QDate(2024, 1, 1), checking, groceries, -5000);
    TransactionMatcher m = matcher();
    // From 1 to 31 January is 30 days, already refused; 30 January is 29 days away and still
    // matches. The refused row must leave the payment free, since the second row asks the same
    // matcher.
    DLTTransaction late = row("P1", -5000, QDate(2024, 1, 31));
    EXPECT_FALSE(m.fullMatch(late));
    DLTTransaction inTime = row("P2", -5000, QDate(2024, 1, 30));
    EXPECT_TRUE(m.fullMatch(inTime));
}

TEST_F(TransactionMatcherTest, APaymentAgreesInItsNumberOrItsPayee) {
    const int16_t acme = addName("ACME SUPPLY", 1);
    const int16_t bob = addName("BOB", 1);
    const uint32_t acmeCheck = record(3, QDate(2024, 1, 5), checking, groceries, -2500, acme, "1001");
    const uint32_t bobCheck = record(3, QDate(2024, 1, 5), checking, groceries, -700, bob, "1002");
    // Amounts agree with one of the two checks in each case, and the posting date is a day after
    // both, so number and payee alone decide.
    const struct {
        const char* what;
        const char* name;
        const char* number;
        int64_t cents;
        uint32_t master; // 0: no match
    } rows[] = {
        {"no number: only the payee, without the store number at its end", "ACME SUPPLY #0042", "", -2500,
         acmeCheck},
        {"no number and another payee", "OTHER SHOP", "", -2500, 0},
        {"the same number", "OTHER SHOP", "CHK1001", -2500, acmeCheck},
        {"another number, the payee agrees", "ACME SUPPLY", "2002", -2500, acmeCheck},
        {"a payee of three characters is never enough", "BOB", "2002", -700, 0},
        {"payees compare with their case", "acme supply", "", -2500, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new matcher for each case: three of them expect the same check, which an earlier match
        // would have used up.
        TransactionMatcher m = matcher();
        DLTTransaction d = row("P", r.cents, QDate(2024, 1, 6), r.name, r.number);
        EXPECT_EQ(m.fullMatch(d), r.master != 0);
        if (r.master) {
            EXPECT_EQ(d.masterRecNum, r.master);
        }
    }
    // No case expects this check, so its number is tested here. Had it not been recorded, the
    // refusal of BOB would prove nothing.
    EXPECT_GT(bobCheck, 0u);
}

TEST_F(TransactionMatcherTest, ACardMatchesOnAmountAndDate) {
    const uint32_t charge = record(1, QDate(2024, 1, 7), card, groceries, -1500, 0, "77");
    TransactionMatcher m = matcher("40400", "9999", "CREDITCARD");
    EXPECT_TRUE(m.ignoreCheckNumber());
    // The name has three characters and number 12 is not the charge's 77, so a payment's rules
    // would refuse this row. The charge is one day away with an equal amount.
    DLTTransaction d = row("V1", -1500, QDate(2024, 1, 8), "XYZ", "12");
    ASSERT_TRUE(m.fullMatch(d));
    EXPECT_EQ(d.masterRecNum, charge);
}

TEST_F(TransactionMatcherTest, RejectedFlaggedAndAddedTransactionsAreNotOffered) {
    const uint32_t rejected = record(3, QDate(2024, 1, 5), checking, groceries, -1000);
    const uint32_t flagged = record(3, QDate(2024, 1, 5), checking, groceries, -2000);
    const uint32_t added = record(3, QDate(2024, 1, 5), checking, groceries, -3000);
    // The flag keeps the payment off the search list altogether, so no row can get it.
    setHeader(flagged, [](Master& h) { h.doNotMatch2 = true; });
    setHeader(added, [](Master& h) {
        // This marker in place of a FITID, with the account's bank and type, also takes the
        // payment off the list, and alreadyMatchedTrans() reports it instead.
        h.fiTID = kMatchedAndRemoved;
        h.fiBID = QStringLiteral("30300");
        h.fiAccountType = QStringLiteral("CHECKING");
    });
    TransactionMatcher m = matcher();
    // One of three is left. The rejected payment is still listed, because the rejection is held by
    // the downloaded row and not by the register.
    EXPECT_EQ(m.currentSearchList().size(), 1u);
    DLTTransaction refused = row("R1", -1000, QDate(2024, 1, 5));
    refused.badMatchRecordNum = rejected;
    EXPECT_FALSE(m.fullMatch(refused));
    DLTTransaction other = row("R2", -1000, QDate(2024, 1, 5));
    EXPECT_TRUE(m.fullMatch(other)) << "another row may take it";
    // Amount and date agree exactly for this row and the next, so the refusals can come from
    // nothing but the flag and the marker.
    DLTTransaction f = row("R3", -2000, QDate(2024, 1, 5));
    EXPECT_FALSE(m.fullMatch(f));
    DLTTransaction a = row("R4", -3000, QDate(2024, 1, 5));
    EXPECT_FALSE(m.fullMatch(a));
    EXPECT_TRUE(m.alreadyMatchedTrans().contains(added));
}

TEST_F(TransactionMatcherTest, AFitidInTheRegisterIsItsTransactionsAndTwoTakenIdentitiesRefuse) {
    const uint32_t known = record(3, QDate(2024, 1, 5), checking, groceries, -4200);
    // FITID, bank, account number and type are set to what row() gives, so the downloaded row
    // below has the same identity in full.
    setHeader(known, [](Master& h) {
        h.fiTID = QStringLiteral("Z9");
        h.fiBID = QStringLiteral("30300");
        h.fiAccountNumber = QStringLiteral("111");
        h.fiAccountType = QStringLiteral("CHECKING");
    });
    TransactionMatcher m = matcher();
    // The amount differs, -99.99 against -42.00, and the date is 27 days off; the FITID settles
    // the match before either counts.
    DLTTransaction d = row("Z9", -9999, QDate(2024, 2, 1));
    ASSERT_TRUE(m.fullMatch(d)) << "whatever its amount and date";
    EXPECT_EQ(d.masterRecNum, known);
    Master header;
    ASSERT_TRUE(MasterForRecNum(*connection, known, header, true));
    // A match also points the row at the transaction's first target, not just at its header.
    EXPECT_EQ(d.currentTarg, uint32_t(header.firstTarg));

    // Both identities of a transaction in use by downloads of other accounts: the row stays unmatched
    // and neither identity is overwritten.
    const uint32_t full = record(3, QDate(2024, 1, 9), checking, groceries, -800);
    setHeader(full, [](Master& h) {
        h.fiTID = QStringLiteral("OTHER1");
        h.fiBID = QStringLiteral("55555");
        h.fiTID2 = QStringLiteral("OTHER2");
        h.fiBID2 = QStringLiteral("55555");
    });
    // This half goes through a stored download and the loaded model instead of a bare matcher.
    // Amount and date agree exactly, so the taken identities are the one reason left to refuse.
    download("N1", -800, QDate(2024, 1, 9));
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(rowOf(*model, "N1")->matchStatus, kDLTNotMatched);
    // Read straight from the table, so an identity overwritten during the load would show here.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID, ZFITID2 FROM ZMASTERS WHERE ZRECNUM = %1").arg(full)),
              QStringLiteral("OTHER1|OTHER2"));
}

} // namespace
