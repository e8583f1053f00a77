// Downloaded transactions on a company file the program made: a statement stored, its rows loaded and
// matched to the register (the identities and cleared marks written there), a payee renamed by a rule,
// the matched rows added to the books for good; the signs the register gives its lines; and the model's
// ties, hiding, hand matches, unmatching, register changes, deleting and cut-off date.

#include "DownloadsFixture.h"

#include "../OfxTestDocuments.h"

#include "banking/OFXRootController.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "core/base/UserDefaults.h"
#include "registers/FOReg.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegWindows.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"

#include <QPushButton>
#include <QTreeView>

namespace {

using namespace bankingtest;

// Adds the two ways a test changes the file besides the fixture's helpers: a whole OFX statement
// put through the download controller, and a direct edit of a recorded transaction's lines. Tests
// that need only a stored row use download() of the fixture instead, which skips the OFX reading.
class DownloadedTransactionsTest : public DownloadsCompany {
protected:
    // Stores the statement text as the session stores a reply; the number stored.
    int store(const QString& lines) {
        // The controller gets a plain pointer to the session. The session is declared first, so it
        // is destroyed after the controller and outlives each use of that pointer.
        auto session =
            TFDownloadSession::downloadSessionWithBID(QStringLiteral("30300"), QStringLiteral("jdoe"));
        OFXRootController controller;
        controller.setOnlineSessionObject(session.get());
        controller.openOFXData(ofxtest::document(ofxtest::signOn(QStringLiteral("30300")) +
                                                 ofxtest::bankMessages(ofxtest::bankStatement(lines)))
                                   .toUtf8(),
                               false);
        EXPECT_TRUE(controller.isOfxRootValid());
        const int stored = controller.store();
        programtest::turn();
        return stored;
    }
    static QString check(const char* fitid, const char* amount, const char* name, const char* day,
                         const char* number) {
        // The check number travels as an extra element after the usual ones. Lines without a
        // number, such as deposits, are built with ofxtest::line directly.
        return ofxtest::line(QString::fromLatin1(fitid), QString::fromLatin1(amount),
                             QString::fromLatin1(name), QString::fromLatin1(day),
                             QStringLiteral("<CHECKNUM>") + QString::fromLatin1(number));
    }
    // The transaction read into an edit buffer, as the register holds it while it is edited.
    std::unique_ptr<TEditType> editOf(uint32_t master) {
        auto edit = NewTEditType();
        EXPECT_EQ(ReadTrans(*connection, master, *edit->newT, false), 1);
        // forceMatchTransactionWithEdit takes no record number of its own, so the buffer has to
        // say which transaction it was read from.
        edit->newT->readRecNum = master;
        return edit;
    }
    // Sets the amounts of a transaction's two lines, as an edit in the register would.
    void changeLines(uint32_t master, int64_t cents, const char* memo = nullptr) {
        // Works in one of two ways. With a memo, only the memos change and cents is ignored;
        // without one, the first line gets cents and the second the opposite, so -2600 gives
        // -26.00 and 26.00. The sum stays zero, which the balance check in TearDown needs.
        Master header;
        ASSERT_TRUE(MasterForRecNum(*connection, master, header, true));
        BeginTransaction(*connection);
        // The lines form a chain by record number: firstTarg leads to the first, nextTarg to the
        // following one, and 0 ends it. The next number is taken from the line just read, so a
        // transaction with one line stops the loop early.
        uint32_t line = uint32_t(header.firstTarg);
        for (int i = 0; i < 2 && line != 0; ++i) {
            Target t;
            ASSERT_TRUE(TargetForRecNum(*connection, line, t, true));
            if (memo)
                t.memo = QString::fromLatin1(memo);
            else
                t.amount = money(i == 0 ? cents : -cents);
            ASSERT_TRUE(TargWrite(*connection, line, t));
            line = uint32_t(t.nextTarg);
        }
        ASSERT_FALSE(EndTransaction(*connection, true).isSet());
    }
};

// Follows one statement through its whole life: stored, matched at load, matched again at a second
// load, added to the books and then refused when it comes again. Each stage relies on what the one
// before left in the file, so the order of the steps matters.
TEST_F(DownloadedTransactionsTest, AStatementIsMatchedRenamedAndAddedForGood) {
    // The three transactions are dated one day before their downloads, so the matches below have
    // to bridge a difference in dates. Amounts are in cents here and in units in the statement:
    // -4510 is the -45.10 of F1.
    const uint32_t c1001 = record(3, QDate(2024, 1, 5), checking, groceries, -4510, grocer, "1001");
    const uint32_t c1002 = record(3, QDate(2024, 1, 8), checking, groceries, -1200, bean, "1002");
    const uint32_t dep = record(2, QDate(2024, 1, 10), checking, sales, 30000);
    ASSERT_TRUE(c1001 && c1002 && dep);
    // The rule's text is in lower case and F4's payee is CAFE 77, so the renaming to Bean Co also
    // shows that the comparison ignores case.
    rule("cafe", bean);
    // F1 to F3 each have a counterpart in the register. F4 has none, so it is the row that must
    // stay unmatched through all the steps that follow.
    const QString lines = check("F1", "-45.10", "CORNER GROCER", "20240106", "1001") +
                          check("F2", "-12.00", "BEAN", "20240109", "1002") +
                          ofxtest::line(QStringLiteral("F3"), QStringLiteral("300.00"),
                                        QStringLiteral("DEPOSIT"), QStringLiteral("20240111")) +
                          ofxtest::line(QStringLiteral("F4"), QStringLiteral("-3.50"),
                                        QStringLiteral("CAFE 77"), QStringLiteral("20240112"));
    ASSERT_EQ(store(lines), 4);

    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(model->displayListArray().size(), 4u);
    EXPECT_EQ(model->getNumTransDelta(), 4);
    EXPECT_EQ(model->countMatches(), 3);
    EXPECT_EQ(rowOf(*model, "F1")->masterRecNum, c1001);
    EXPECT_EQ(rowOf(*model, "F2")->masterRecNum, c1002);
    EXPECT_EQ(rowOf(*model, "F3")->masterRecNum, dep);
    EXPECT_EQ(rowOf(*model, "F4")->matchStatus, kDLTNotMatched);
    EXPECT_EQ(rowOf(*model, "F4")->payeeAliasName, QStringLiteral("Bean Co"));
    // The identities and the cleared marks are in the register. A matched row is stored as matched only
    // when it is written back: here the one that got a rule of its own (its payee is a name).
    EXPECT_EQ(identities(c1001), QStringLiteral("F1|30300|CHECKING||0|0|1|0"));
    EXPECT_EQ(identities(c1002), QStringLiteral("F2|30300|CHECKING||0|0|1|0"));
    EXPECT_EQ(identities(dep), QStringLiteral("F3|30300|CHECKING||0|0|1|0"));
    EXPECT_EQ(rowOf(*model, "F1")->payeeAliasName, QStringLiteral("Corner Grocer"));
    // F2 and F3 are matched in the model and in the register, yet their stored status is 30, the
    // same as that of the unmatched F4. F2's payee BEAN is not the full name Bean Co, so it got no
    // rule and was not written back.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID, ZMATCHSTATUS FROM ZOLBTRANSACTIONS ORDER BY ZFITID")),
              QStringLiteral("F1|10\nF2|30\nF3|30\nF4|30"));

    // A second load matches the same rows again through their FITIDs.
    model = load();
    EXPECT_EQ(model->countMatches(), 3);
    EXPECT_EQ(rowOf(*model, "F1")->masterRecNum, c1001);

    ASSERT_TRUE(model->moveMatchedToRegisterWithConnection(*connection));
    EXPECT_EQ(model->displayListArray().size(), 1u);
    // The FITID gives way to a fixed marker once the row is added, so the transaction no longer
    // carries the identity of a particular download.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZMASTERS WHERE ZRECNUM IN (%1, %2, %3)")
                      .arg(c1001)
                      .arg(c1002)
                      .arg(dep)),
              QStringLiteral("MATCHEDANDREMOVED\nMATCHEDANDREMOVED\nMATCHEDANDREMOVED"));
    // Added rows are marked with ZDELETED and stay in the table. They are hidden from the model,
    // while their FITIDs remain on file when the statement comes again.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZOLBTRANSACTIONS WHERE ZDELETED = 1 ORDER BY ZFITID")),
              QStringLiteral("F1\nF2\nF3"));
    // Never again: not on reload, not from the same statement downloaded again.
    EXPECT_EQ(load()->displayListArray().size(), 1u);
    // All four lines are refused: F1 to F3 are on file as deleted rows and F4 as a row still
    // waiting. A result of 1 would mean that F4 had been stored twice.
    EXPECT_EQ(store(lines), 0);
    model = load();
    ASSERT_EQ(model->displayListArray().size(), 1u);
    EXPECT_EQ(model->displayListArray()[0]->fitid, QStringLiteral("F4"));
}

TEST_F(DownloadedTransactionsTest, TheRegistersSignsMatchTheDownloadedOnes) {
    // A check and a card charge take money out (negative), a deposit and the receiving side of a transfer
    // bring it in (positive), as the downloads say.
    const uint32_t chk = record(3, QDate(2024, 1, 5), checking, groceries, -2000);
    const uint32_t dep = record(2, QDate(2024, 1, 6), checking, sales, 5000);
    const uint32_t charge = record(1, QDate(2024, 1, 7), card, groceries, -1500);
    // The first line takes 100.00 out of savings and the second brings 100.00 into checking. The
    // checking download S3 therefore has to fit the second line, not the first as in the other
    // transactions.
    const uint32_t transfer = record(26, QDate(2024, 1, 8), savings, checking, -10000);
    ASSERT_TRUE(chk && dep && charge && transfer);
    EXPECT_EQ(
        sql(QStringLiteral(
                "SELECT m.ZRECNUM, t.ZAMOUNT + 0 FROM ZTARGS t JOIN ZMASTERS m ON t.ZMASTERMO = m.Z_PK "
                "JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK WHERE a.ZRECNUM IN (%1, %2) ORDER BY m.ZRECNUM")
                .arg(checking)
                .arg(card)),
        QStringLiteral("%1|-20\n%2|50\n%3|-15\n%4|100").arg(chk).arg(dep).arg(charge).arg(transfer));
    download("S1", -2000, QDate(2024, 1, 5));
    download("S2", 5000, QDate(2024, 1, 6));
    download("S3", 10000, QDate(2024, 1, 8));
    // This row carries the card's institution, number and type, so the checking load does not
    // include it. It takes a load of its own, with the card as the register account, to match it.
    download("V1", -1500, QDate(2024, 1, 7), "", "", "", "40400", "9999", "CREDITCARD");
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(rowOf(*model, "S1")->masterRecNum, chk);
    EXPECT_EQ(rowOf(*model, "S2")->masterRecNum, dep);
    EXPECT_EQ(rowOf(*model, "S3")->masterRecNum, transfer);
    // The receiving side of the transfer: the second identity, and its own line cleared.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT ZFITID, ZFITID2, ZFIBID2 FROM ZMASTERS WHERE ZRECNUM = %1").arg(transfer)),
        QStringLiteral("|S3|30300"));
    // The last two fields are the cleared states of the savings and the checking line. Matching
    // the checking download must leave the savings side at 0, as that account has not been
    // confirmed by it.
    EXPECT_TRUE(identities(transfer).endsWith(QLatin1String("|0|1")));
    std::unique_ptr<DLTModel> cards = load(true, "40400", "9999", "CREDITCARD", card);
    EXPECT_EQ(rowOf(*cards, "V1")->masterRecNum, charge);
}

} // namespace

namespace {

using namespace bankingtest;

// Adds nothing to its base but gives the model's tests a suite name of their own. GoogleTest wants
// the same fixture class for all tests of a suite; the later blocks reopen the same unnamed
// namespace, so they find this one.
class DLTModelTest : public DownloadedTransactionsTest {};

// Two transactions have the same amount, and the one that T1 is tied to is a day further from it
// than the other. T1 must take the tied one all the same and leave the nearer one to T2.
TEST_F(DLTModelTest, ATiedRowIsMatchedAgainAndKeepsItsTransaction) {
    const uint32_t nearer = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    const uint32_t tied = record(3, QDate(2024, 1, 6), checking, groceries, -2500);
    // The tie is the transaction's record number stored as text in transNum. The temporary byte
    // array lives until the call ends, and download has made its own copy by then.
    download("T1", -2500, QDate(2024, 1, 5), "", "", QByteArray::number(tied).constData());
    download("T2", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(rowOf(*model, "T1")->matchStatus, kDLTMatched);
    EXPECT_EQ(rowOf(*model, "T1")->masterRecNum, tied) << "not the nearer one the matcher would choose";
    EXPECT_EQ(rowOf(*model, "T2")->masterRecNum, nearer);
    EXPECT_EQ(model->getNumMatchedDelta(), 2);
}

// One transaction fits two rows, and H1 wins it by having the same date. H1 is then hidden, and H2
// must not take over the transaction because its rival is out of sight.
TEST_F(DLTModelTest, HiddenMatchedRowsStayTakenAcrossAReload) {
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("showMatchedInDLTWindow"), false);
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("H1", -2500, QDate(2024, 1, 5));
    download("H2", -2500, QDate(2024, 1, 6));
    // The first pass makes the match and the second starts from a register that already carries
    // H1's FITID. Both must show H2 alone and unmatched.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<DLTModel> model = load(false);
        ASSERT_EQ(model->displayListArray().size(), 1u) << i;
        EXPECT_EQ(model->displayListArray()[0]->fitid, QStringLiteral("H2"));
        EXPECT_EQ(model->displayListArray()[0]->matchStatus, kDLTNotMatched);
        EXPECT_TRUE(identities(check).startsWith(QLatin1String("H1|")));
    }
}

// The results of a hand match are 0 for tied, 1 for amounts that differ and 2 for numbers that
// differ. The numbers disagree in all the pairs tried here, which shows where that matters: it
// stops the payment P, but neither the deposit D nor the card charge V.
TEST_F(DLTModelTest, MatchingByHandChecksAmountsAndNumbers) {
    // Far from the rows' dates, so that only a hand match ties them.
    const uint32_t check = record(3, QDate(2023, 12, 1), checking, groceries, -3000, 0, "1001");
    const uint32_t deposit = record(2, QDate(2023, 12, 1), checking, sales, 4000, 0, "5");
    const uint32_t charge = record(1, QDate(2023, 12, 1), card, groceries, -1500, 0, "77");
    download("P", -3000, QDate(2024, 2, 15), "", "2002");
    download("D", 4000, QDate(2024, 2, 15), "", "6");
    download("V", -1500, QDate(2024, 2, 15), "", "12", "", "40400", "9999", "CREDITCARD");
    std::unique_ptr<DLTModel> model = load();
    EXPECT_EQ(model->countMatches(), 0);
    select(*model, "P");
    // P and the deposit differ in both amount and number (2002 against 5). The answer is 1, so the
    // amount is what gets reported when both are wrong.
    EXPECT_EQ(model->forceMatchTransactionWithEdit(*editOf(deposit), *connection), 1) << "amounts differ";
    EXPECT_EQ(model->forceMatchTransactionWithEdit(*editOf(check), *connection), 2)
        << "numbers differ on a payment";
    EXPECT_EQ(rowOf(*model, "P")->matchStatus, kDLTNotMatched);
    // An identity that was never written reads as an empty FITID and institution 0. After an
    // unmatch it would read 30300 there, so this shows that the refused attempts left the register
    // alone.
    EXPECT_TRUE(identities(check).startsWith(QLatin1String("|0|")));
    select(*model, "D");
    EXPECT_EQ(model->forceMatchTransactionWithEdit(*editOf(deposit), *connection), 0);
    EXPECT_EQ(rowOf(*model, "D")->matchStatus, kDLTMatched);
    EXPECT_EQ(identities(deposit), QStringLiteral("D|30300|CHECKING||0|0|1|0"));
    // A hand match is written to the row at once, with the transaction's number and status 10. An
    // automatic match can leave the stored status at 30.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTRANSNUM, ZMATCHSTATUS FROM ZOLBTRANSACTIONS WHERE ZFITID = 'D'")),
              QStringLiteral("%1|10").arg(deposit));
    // Selected before the observer is added, so that the first change it sees starts from a known
    // row. The model holds two rows, P and D, hence the last index is 1.
    model->setSelectedIndex(0);
    std::vector<std::pair<int, int>> seen;
    model->addSelectionObserver([&](int now, int was) { seen.push_back({now, was}); });
    EXPECT_TRUE(model->observingSelectionIndex());
    model->setSelectedIndex(100);
    EXPECT_EQ(model->getSelectionIndex(), 1) << "past the end selects the last row";
    model->moveSelection();
    EXPECT_EQ(model->getSelectionIndex(), 0) << "at the end the selection moves back";
    // The observer writes to a local vector that is destroyed before the model, as it was declared
    // later. Removing it here makes sure that the model cannot call it after that.
    model->removeSelectionObserver();
    model->selectFirst();
    // Each pair is the new index and then the old one: 1 from 0 when 100 was cut to the last row,
    // then 0 from 1 when the selection moved back.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));

    std::unique_ptr<DLTModel> cards = load(true, "40400", "9999", "CREDITCARD", card);
    select(*cards, "V");
    EXPECT_EQ(cards->forceMatchTransactionWithEdit(*editOf(charge), *connection), 0)
        << "a card ignores numbers";
    // The tie holds at the next load, without the matcher.
    EXPECT_EQ(rowOf(*load(), "D")->masterRecNum, deposit);
}

// Two marks keep the pair apart. The row remembers the rejected transaction in ZBADMATCHRECNUM,
// and the transaction gets its do-not-match flag. The reload tries the old row again, and a new
// row then tries the flag.
TEST_F(DLTModelTest, UnmatchingRejectsTheTransactionForGood) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("U1", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "U1")->masterRecNum, check);
    select(*model, "U1");
    model->unmatchTransaction(*connection);
    EXPECT_EQ(rowOf(*model, "U1")->matchStatus, kDLTNotMatched);
    EXPECT_TRUE(model->matchedTransArray().empty());
    // The identity keeps its institution and type, the transaction is flagged, the line no longer cleared.
    EXPECT_EQ(identities(check), QStringLiteral("|30300|CHECKING||1|0|0|0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT ZBADMATCHRECNUM FROM ZOLBTRANSACTIONS WHERE ZFITID = 'U1'")),
              QString::number(check));
    model = load();
    EXPECT_EQ(rowOf(*model, "U1")->matchStatus, kDLTNotMatched);
    // U2 has the right amount and date and has never rejected anything itself, so only the flag on
    // the transaction can hold it back.
    download("U2", -2500, QDate(2024, 1, 5));
    EXPECT_EQ(rowOf(*load(), "U2")->matchStatus, kDLTNotMatched) << "no row matches it by itself again";
}

TEST_F(DLTModelTest, ARegisterChangeOfTheAmountUnmatchesAndOfTheMemoDoesNot) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("C1", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "C1")->masterRecNum, check);
    // The 0 is not written, because a memo is given; the amounts stay at -25.00 and 25.00.
    changeLines(check, 0, "new memo");
    model->createMatcher(*connection);
    // The result tells whether a row holds this transaction, not whether anything was untied: it
    // is true here, where the match stays, and true again below, where it goes.
    EXPECT_TRUE(model->updateOneTrans(check, checking, *connection));
    EXPECT_EQ(rowOf(*model, "C1")->matchStatus, kDLTMatched);
    // The row still says -25.00 and the register now -26.00, so the match no longer holds.
    changeLines(check, -2600);
    model->createMatcher(*connection);
    EXPECT_TRUE(model->updateOneTrans(check, checking, *connection));
    EXPECT_EQ(rowOf(*model, "C1")->matchStatus, kDLTNotMatched);
    EXPECT_EQ(rowOf(*model, "C1")->masterRecNum, 0u);
    EXPECT_TRUE(identities(check).startsWith(QLatin1String("|30300|CHECKING|")));
    EXPECT_FALSE(model->updateOneTrans(check, checking, *connection)) << "no row has it now";
}

TEST_F(DLTModelTest, DeletingAMatchedRowFreesTheIdentityAndKeepsTheClearedMark) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("X1", -2500, QDate(2024, 1, 5));
    download("X2", -100, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    select(*model, "X1");
    ASSERT_TRUE(model->deleteSelectedTransactionsUsingConnection(*connection));
    ASSERT_EQ(model->displayListArray().size(), 1u);
    // Unmatching would leave 1 in the do-not-match field and 0 for the cleared state. Deleting the
    // row leaves 0 and 1: the transaction is not rejected, and the bank's confirmation of it
    // stands.
    EXPECT_EQ(identities(check), QStringLiteral("|30300|CHECKING||0|0|1|0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFITID FROM ZOLBTRANSACTIONS WHERE ZDELETED = 1")),
              QStringLiteral("X1"));
    EXPECT_EQ(load()->displayListArray().size(), 1u);
}

TEST_F(DLTModelTest, TheCutOffIsSixtyDaysBeforeTheEarliestRow) {
    download("E1", -100, QDate(2010, 3, 1));
    download("E2", -100, QDate(2010, 4, 9));
    // Counted back from E1, the earlier row: 28 days of February, 31 of January and 1 more make 60
    // and end on the last day of December. Counting from E2 would give a later date.
    EXPECT_EQ(load()->getMatchCutoffDate(), dayStart(2009, 12, 31));
    // A row dated in the future leaves it at today less 60 days.
    download("L1", -100, QDate(2024, 5, 1), "", "", "", "30300", "222", "CHECKING");
    // A separate account number keeps E1 and E2 out of this load; their dates would otherwise set
    // the cut-off.
    std::unique_ptr<DLTModel> later = load(true, "30300", "222", "CHECKING");
    EXPECT_EQ(later->getMatchCutoffDate(),
              QDateTime(AppServices::now().date(), QTime(0, 0), QTimeZone::utc()).addDays(-60));
    // An account whose rows were all added or deleted shows none.
    EXPECT_EQ(load(true, "30300", "333", "CHECKING")->getNumTransDelta(), 0);
}

} // namespace

namespace {

using namespace bankingtest;

TEST_F(DLTModelTest, ACommitThatFailsLeavesTheRowsAsTheyWere) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("Q1", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "Q1")->masterRecNum, check);
    // Another program's rule on the file refuses every change of the register headers.
    sql(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON ZMASTERS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    select(*model, "Q1");
    model->unmatchTransaction(*connection);
    EXPECT_EQ(rowOf(*model, "Q1")->matchStatus, kDLTMatched);
    EXPECT_EQ(rowOf(*model, "Q1")->masterRecNum, check);
    EXPECT_EQ(model->getNumMatchedDelta(), 1);
    sql(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(identities(check).startsWith(QLatin1String("Q1|")));
    // The trigger guards only ZMASTERS, yet the rejection is missing from the download table too.
    // The row and the register header change together or not at all.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZBADMATCHRECNUM FROM ZOLBTRANSACTIONS")), QStringLiteral("0"));
}

} // namespace

namespace {

using namespace bankingtest;

// Goes through the calls that name a transaction instead of using the selected row: tie, untie,
// then tie again after a rejection. The stored columns are read after each step, as the model
// alone would not show that the tie was kept.
TEST_F(DLTModelTest, RegisterNoticesTieAndUntieRows) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500);
    download("G1", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "G1")->masterRecNum, check);
    // The row is already matched by the load; this call turns that match into a stored tie, with
    // the record number in ZTRANSNUM and status 10.
    EXPECT_TRUE(model->forcematchAnyUsingMaster(check, *connection));
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTRANSNUM, ZMATCHSTATUS FROM ZOLBTRANSACTIONS")),
              QStringLiteral("%1|10").arg(check));
    EXPECT_TRUE(model->unmatchAnyUsingMaster(check, true, *connection));
    EXPECT_EQ(rowOf(*model, "G1")->matchStatus, kDLTNotMatched);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTRANSNUM, ZMATCHSTATUS, ZBADMATCHRECNUM FROM ZOLBTRANSACTIONS")),
              QStringLiteral("|30|%1").arg(check));
    EXPECT_FALSE(model->unmatchAnyUsingMaster(check, true, *connection)) << "no matched row has it";
    // Matched to a transaction given by the register, kept as a tie.
    model->setTransactionMatchingMaster(*rowOf(*model, "G1"), check, rowOf(*model, "G1")->currentTarg,
                                        *connection);
    EXPECT_EQ(rowOf(*model, "G1")->matchStatus, kDLTMatched);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTRANSNUM, ZBADMATCHRECNUM FROM ZOLBTRANSACTIONS")),
              QStringLiteral("%1|0").arg(check));
    model->clearTransactionsUsingAccount(store::ObjectId());
}

// The line is recorded with cleared state 2. Matching would normally raise the state to 1 and
// unmatching lower it to 0; a line at 2 must keep its value through both.
TEST_F(DLTModelTest, AReconciledLineStaysReconciled) {
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500, 0, "", "", 2);
    download("Z1", -2500, QDate(2024, 1, 5));
    std::unique_ptr<DLTModel> model = load();
    ASSERT_EQ(rowOf(*model, "Z1")->masterRecNum, check);
    EXPECT_EQ(identities(check), QStringLiteral("Z1|30300|CHECKING||0|0|2|0"));
    select(*model, "Z1");
    model->unmatchTransaction(*connection);
    EXPECT_EQ(identities(check), QStringLiteral("|30300|CHECKING||1|0|2|0"));
}

} // namespace

namespace {

using namespace bankingtest;

// The register opened from the chart (Lists > Chart of Accounts, the account, Use Register), its first
// transaction selected: the model clears its matched mark and records it, with the window's following
// of register changes off meanwhile.
TEST_F(DLTModelTest, ARegistersMatchedMarkIsClearedAndRecorded) {
    // Recorded with cleared state 1 so that there is a mark to remove. No download is stored, so
    // the model has no rows and the call works from the register alone.
    const uint32_t check = record(3, QDate(2024, 1, 5), checking, groceries, -2500, 0, "", "", 1);
    ASSERT_TRUE(DoMenuCommand(122, nullptr));
    programtest::turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_NE(chart, nullptr);
    QTreeView* view = chart->outline();
    const QModelIndex index = chart->model()->indexForNode(chart->nodeForAccount(checking), 0);
    // The click goes to a position in the viewport, so the account's row has to be scrolled into
    // view before its rectangle is asked for.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QPushButton* use = nullptr;
    for (QPushButton* b : chart->widget()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Use Register"))
            use = b;
    ASSERT_NE(use, nullptr);
    QTest::mouseClick(use, Qt::LeftButton);
    programtest::turn();
    FormWinType* form = RegFindWindow(false, checking);
    ASSERT_NE(form, nullptr);
    auto* grid = dynamic_cast<FOReg*>(FormWinGetObj(form, kRegObjGrid));
    ASSERT_NE(grid, nullptr);
    RegObj* reg = grid->regObj();
    GotoRegLine(reg, 0, false);
    TFAction::processAllPending();
    programtest::turn();
    // The selection must be on a recorded transaction and not on the end of the register, or there
    // would be no mark to clear.
    ASSERT_FALSE(reg->atEndTx);
    ASSERT_EQ(RegGetRegObjForAccount(checking), reg);

    std::unique_ptr<DLTModel> model = load();
    std::vector<bool> follow;
    // The callback notes each switch of the window's following. The expected false and then true
    // show that it is turned off once and on again afterwards; left off, the window would miss
    // later changes.
    model->clearMatchedFlagInReg(reg, [&](bool on) { follow.push_back(on); });
    programtest::turn();
    EXPECT_EQ(follow, (std::vector<bool>{false, true}));
    EXPECT_EQ(sql(QStringLiteral("SELECT t.ZCLEARED FROM ZTARGS t JOIN ZMASTERS m ON t.Z_PK = m.ZFIRSTTARGMO "
                                 "WHERE m.ZRECNUM = %1")
                      .arg(check)),
              QStringLiteral("0"));
    failShown();
}

} // namespace
