// Paying bills on a company file: which bills and credits are listed, the choice of amounts, credits and
// discounts, and the payments, one per vendor, recorded with their links all together or not at all. What
// is stored is read back by sqlite3.

#include "AdminUser.h"
#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "purchases/AssignCheckNumbers.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QMap>
#include <QProcess>

using namespace txntest;

// Both sides become std::string so that a failure prints readable text; a null and an empty
// QString compare equal.
#define EXPECT_QSTR(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

namespace {

// DateType takes day, month and years since 1900, so this is 1 May 2024 and the next is 10 April
// 2024.
const DateType kToday(1, 5, 124);
const DateType kApril(10, 4, 124);
constexpr int16_t kBank = 1;
constexpr int16_t kPayable = 4;
constexpr int16_t kExpense = 7;
constexpr int16_t kDiscount = 5;
constexpr int16_t kCard = 11;
constexpr int16_t kAble = 5; // a vendor whose name sorts before N3
constexpr int16_t kZed = 3;

// Alerts may carry their text in either field; the informative text wins when there is one.
QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// Fails one recording (its item history step), counted from the start.
class FailingServices : public RecordingServices {
public:
    bool itemHistTransUpdate(store::TFCoreDataAccess& c, TEditType& e, const store::ObjectPtr& o) override {
        // The base call runs first and && stops on its failure, so calls counts the recordings
        // that got this far successfully. It is raised before the comparison and is at least 1
        // there, so failOn = 0 lets them all through. Bills entered by a test count too: reset
        // calls before aiming at a recording inside a save.
        return RecordingServices::itemHistTransUpdate(c, e, o) && ++calls != failOn;
    }
    int calls = 0;
    int failOn = 0;
};

// Each test gets a company file with two vendors, a bank account and a card, a fixed date, an
// administrator and scripted alerts. Tests enter bills and credits with bill() and credit(),
// choose payments on the state from open(), save, and then compare the stored rows through the
// sqlite helpers.
class PayBillTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // With ten reminder days set below, the list that is limited by due date ends at 11 May
        // 2024.
        SetTodayOverride(kToday);
        admin = std::make_unique<AdminUser>();
        // The preferences are shared by the whole process, so a copy is kept here and put back in
        // TearDown.
        saved = *PrefGetPref();
        PrefGetPref()->setRemindBillDays(10);
        PrefGetPref()->setBillCheckToPrint(false);
        PrefGetPref()->setWarnDupCheck(true);
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", int(kAble));
        n->setValue(u"type", 1);
        n->setValue(u"name", QStringLiteral("Able Supply"));
        store::ObjectPtr card = c.insert(QStringLiteral("accounts"));
        card->setValue(u"recNum", int(kCard));
        card->setValue(u"type", 6);
        card->setValue(u"name", QStringLiteral("Card"));
        ASSERT_TRUE(c.save());
        // Runs after the new vendor and account are saved, so that the copies edit works from
        // include them. Tests that change names or accounts later repeat this call.
        TransDropListCopies(*edit);
        failing.specialAccounts = rec.specialAccounts;
        failing.addresses = rec.addresses;
        // From here recordings go through failing, which acts like rec until failOn is set; it
        // needs rec's special accounts and addresses for that.
        SetTransServices(&failing);
        // Stands in for the check number sheet. It reads the fixture's fields when it is called,
        // so a test may change sheetConfirms, acceptDuplicate or ownNumbers right up to
        // AssignCheckNumbers.
        AssignCheckNumbersSheetHook() = [this](PayBill& s) {
            ++sheetRuns;
            if (ownNumbers) {
                for (PayBillRow& r : s.rows) {
                    // Numbers are handed out by the bill's source line, not by row position, so
                    // they stay with their bill however the rows are sorted. Rows that pay nothing
                    // are left alone.
                    if (IsNonZero(r.amtPaid) && ownNumbers->contains(r.sourceLine)) {
                        r.billNo = ownNumbers->value(r.sourceLine).first;
                        r.billDate = ownNumbers->value(r.sourceLine).second;
                    }
                }
                s.userAssignsNumbers = true;
            }
            return AssignCheckNumbersAnswer{sheetConfirms, acceptDuplicate};
        };
    }
    // The hooks, the services and the alert presenter point into this fixture, so they are
    // detached before its members go. The services go back to rec because the base class set that
    // up and takes it down itself.
    void TearDown() override {
        AssignCheckNumbersSheetHook() = nullptr;
        PayBillDiscountDialogHook() = nullptr;
        SetTransServices(&rec);
        *PrefGetPref() = saved;
        admin.reset();
        SetTodayOverride(std::nullopt);
        scope.reset();
        RecordingTest::TearDown();
    }

    // A bill (view 9) or bill credit (view 12) of the vendor; the memo goes on its payable line.
    uint32_t bill(int16_t vendor, int64_t cents, DateType date = kApril, const QString& memo = {},
                  int16_t view = 9) {
        // The two lines cancel out, as each transaction must. A bill of 10000 cents puts -100.00
        // on the payable line; a credit comes in with negative cents and puts a positive amount
        // there. Rows of the list keep these signs: what is owed is negative, a credit positive.
        auto e = buffer(view, {{kPayable, -cents, vendor}, {kExpense, cents, vendor}}, date);
        e->newT->targs[0].memo = memo;
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    uint32_t credit(int16_t vendor, int64_t cents) { return bill(vendor, -cents, kApril, {}, 12); }
    // The payable account must be set before PayBillInitList, which builds the rows from it. After
    // a change of account or of showAllBills the list has to be built again.
    std::unique_ptr<PayBill> open(bool showAll = true) {
        auto state = PayBillNew(edit, showAll);
        state->accnt = kBank;
        state->apAccnt = kPayable;
        PayBillInitList(*state);
        return state;
    }
    size_t rowOf(const PayBill& s, uint32_t master) {
        for (size_t i = 0; i < s.rows.size(); ++i) {
            if (s.rows[i].master == master) {
                return i;
            }
        }
        // Marks the test as failed but lets it go on with row 0, since a fatal assertion cannot be
        // used in a function that returns a value.
        ADD_FAILURE() << "no row for " << master;
        return 0;
    }
    // A separate process opens the file, so it sees what has really been committed and nothing
    // that is still pending in the test's own context. Columns come back separated by a bar and
    // rows by a line break.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Payments: number, amount, vendor, memo, to-print, view; by number then vendor.
    QString payments() {
        // The source line stands for its transaction, giving one row per payment. Missing numbers
        // and memos are turned into empty text: "|-20.00|N3||1|14" is a payment of 20.00 to N3
        // with no number and no memo, still to be printed.
        return sqlite(QStringLiteral(
            "SELECT IFNULL(s.ZDOCUMENT, ''), printf('%.2f', s.ZAMOUNT), n.ZNAME, IFNULL(s.ZMEMO, ''), "
            "s.ZTOPRINT, s.ZVIEW FROM ZTARGS s JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO "
            "WHERE s.ZISSOURCE = 1 AND s.ZVIEW IN (14, 15, 8) ORDER BY s.ZDOCUMENT, n.ZNAME;"));
    }
    // Links of a type: amount, by amount.
    QString links(int type) {
        // A link may be stored once from each side, with the two transactions swapped and the sign
        // reversed. Ordering the pair with MIN and MAX and dropping the sign makes both records
        // alike, so DISTINCT counts the link once.
        return sqlite(
            QStringLiteral(
                "SELECT printf('%.2f', amount) FROM (SELECT DISTINCT MIN(ZMONE, ZMTWO), MAX(ZMONE, ZMTWO), "
                "ABS(ZAMOUNT) AS amount, ZTYPE AS type FROM ZLINKS) WHERE type = %1 ORDER BY amount;")
                .arg(type));
    }
    QString openBalance(uint32_t master) {
        // A stored open balance of zero has two meanings: on a paid transaction nothing is left,
        // on an unpaid one nothing has been applied yet and the full amount is open. An untouched
        // bill of 20.00 therefore reads "-20.00|0" and a settled one "0.00|1".
        return sqlite(
            QStringLiteral(
                "SELECT printf('%.2f', CASE WHEN t.ZPAID = 1 THEN 0 WHEN t.ZOPENBALANCE = 0 THEN t.ZAMOUNT "
                "ELSE t.ZOPENBALANCE END), t.ZPAID FROM "
                "ZTARGS t JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO "
                "WHERE t.ZISSOURCE = 1 AND m.ZRECNUM = %1;")
                .arg(master));
    }
    void expectBooksBalance() {
        // Lists the transactions whose lines do not add up to zero, so an empty answer is the good
        // one. The sum is rounded to cents because amounts are stored as floating point.
        EXPECT_QSTR(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                          "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                    QString());
    }
    std::string said() {
        QStringList all;
        for (const AlertRequest& r : alerts->shown) {
            all << textOf(r);
        }
        return all.join(QStringLiteral(" / ")).toStdString();
    }
    // Bills and credits alone make no links, so a single link in the file means that part of a
    // payment was stored.
    void expectNothingStored() {
        EXPECT_QSTR(payments(), QString());
        EXPECT_QSTR(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS;")), QStringLiteral("0"));
    }

    Prefs saved;
    std::unique_ptr<AdminUser> admin;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    FailingServices failing;
    int sheetRuns = 0;
    bool sheetConfirms = true;
    bool acceptDuplicate = false;
    // Number and date for each bill, by source line. Left unset, the hook types nothing and the
    // numbering is not marked as the user's.
    std::optional<QHash<uint32_t, std::pair<QString, DateType>>> ownNumbers;
};

TEST_F(PayBillTest, BillsAndCreditsAreListedByDueDateOrAllAndSortByAmountDue) {
    const uint32_t small = bill(kZed, 10000);
    const uint32_t large = bill(kAble, 50000);
    const uint32_t later = bill(kZed, 7000, DateType(20, 5, 124)); // after today + 10 days
    const uint32_t cr = credit(kZed, 2000);
    auto state = open(false);
    EXPECT_EQ(state->rows.size(), 3u) << "the bill due after the date is not listed";
    state->showAllBills = true;
    // Changing the flag does not alter rows already listed; they have to be read again.
    PayBillInitList(*state);
    ASSERT_EQ(state->rows.size(), 4u);
    state->sortBy = kPayBillByAmtDue;
    PayBillResort(*state);
    std::vector<uint32_t> order;
    for (const PayBillRow& r : state->rows) {
        order.push_back(r.master);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{large, small, later, cr})) << "largest bill first, credits last";
    // The total has the opposite sign from the rows: bills add and credits take away, here 650.00.
    EXPECT_EQ(state->amtDue, Money(50000 + 10000 + 7000 - 2000));
    EXPECT_EQ(state->rows[3].amtDue, Money(2000)) << "a credit keeps its sign";
}

// A listed bill's row names its bill's first line, carries its memo and takes its terms from the header;
// a bill without terms has none.
TEST_F(PayBillTest, RowsTakeTheirBillsFirstLineMemoAndTerms) {
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr term = c.insert(QStringLiteral("paymentTerms"));
    term->setValue(u"recNum", 2);
    term->setValue(u"name", QStringLiteral("2% 10 Net 30"));
    ASSERT_TRUE(c.save());
    // Entered by hand because bill() sets no terms.
    auto e = buffer(9, {{kPayable, -10000, kZed}, {kExpense, 10000, kZed}}, kApril);
    e->newT->terms = 2;
    e->newT->targs[0].memo = QStringLiteral("with terms");
    const int32_t withTerms = RecordTrans(*edit, *e, false);
    ASSERT_GT(withTerms, 0);
    const uint32_t plain = bill(kAble, 5000, kApril, QStringLiteral("plain"));
    auto state = open();
    ASSERT_EQ(state->rows.size(), 2u);
    for (const auto& [master, terms, memo] :
         {std::tuple{uint32_t(withTerms), int16_t(2), QStringLiteral("with terms")},
          std::tuple{plain, int16_t(0), QStringLiteral("plain")}}) {
        const PayBillRow& r = state->rows[rowOf(*state, master)];
        // The stored transaction is read back to learn the identity of its first line, which is
        // the key to both the row and the memos.
        TransType t;
        ASSERT_EQ(ReadTrans(*edit, master, t, false), 1);
        EXPECT_EQ(r.sourceLine, own(t, 0));
        EXPECT_EQ(r.terms, terms);
        EXPECT_QSTR(state->memos[r.sourceLine], memo);
    }
}

TEST_F(PayBillTest, WithoutAPayableAccountNothingIsListed) {
    // There is a bill to be found, so the empty list below can come from nothing but the missing
    // account. open() is not used because it would set one.
    bill(kZed, 10000);
    auto state = PayBillNew(edit, true);
    state->apAccnt = 0;
    PayBillInitList(*state);
    EXPECT_TRUE(state->rows.empty());
}

TEST_F(PayBillTest, AmountsPaidAreCheckedAgainstBillsAndCredits) {
    const uint32_t b = bill(kZed, 10000);
    const uint32_t cr = credit(kZed, 2000);
    auto state = open();
    const size_t br = rowOf(*state, b), crr = rowOf(*state, cr);
    // The cases run in order on one state, and the totals below depend on that. Amounts are as the
    // user sees them: positive for a bill, negative for a credit. The credit of 20.00 refuses
    // +5.00 for its sign and -25.00 for its size, and a refused amount must leave the one accepted
    // before it.
    const struct {
        size_t row;
        int64_t shown;
        int16_t warning; // 0: accepted
    } cases[] = {{br, 12000, 0}, {br, -1000, 194}, {crr, 500, 197}, {crr, -2500, 217}, {crr, -1500, 0}};
    for (const auto& c : cases) {
        alerts->shown.clear();
        EXPECT_EQ(PayBillSetAmountPaid(*state, c.row, Money(c.shown), true), c.warning == 0) << c.shown;
        if (c.warning != 0) {
            ASSERT_EQ(alerts->shown.size(), 1);
            EXPECT_EQ(textOf(alerts->shown[0]), GetIndNSString(2000, c.warning));
        }
    }
    EXPECT_EQ(state->rows[br].amtPaid, Money(-12000)) << "overpaying a bill is accepted";
    EXPECT_EQ(state->paymentsTotal, Money(12000));
    EXPECT_EQ(state->creditsUsed, Money(-1500));
    // 120.00 paid less 15.00 of credit leaves 105.00.
    EXPECT_EQ(state->amtPaid, Money(10500));
}

TEST_F(PayBillTest, SelectAllTakesCreditsAndKeepsDiscountsClearingGivesThemBack) {
    const uint32_t b = bill(kZed, 10000);
    const uint32_t cr = credit(kZed, 2000);
    auto state = open();
    // This reference points into state->rows and holds only while the list is not built again or
    // sorted.
    PayBillRow& r = state->rows[rowOf(*state, b)];
    // Enters a discount as it stands after being granted: the amount due shrinks with it, from
    // 100.00 to 98.00. Both fields must change together, since clearing adds the discount back to
    // what is due.
    r.discAmount = Money(200);
    r.amtDue = Money(-9800);
    PayBillSelectAll(*state);
    EXPECT_EQ(PayBillSelectButtonTitle(*state), GetIndNSString(3325, 2));
    EXPECT_EQ(state->rows[rowOf(*state, cr)].amtPaid, Money(2000)) << "the whole credit";
    EXPECT_EQ(r.amtPaid, Money(-9800));
    EXPECT_EQ(r.discAmount, Money(200)) << "the discount stays";
    // With everything selected the same call clears instead, and the button's title goes back to
    // the first one.
    PayBillSelectAll(*state);
    EXPECT_EQ(PayBillSelectButtonTitle(*state), GetIndNSString(3325, 1));
    EXPECT_EQ(r.amtDue, Money(-10000)) << "the discount is given back";
    EXPECT_TRUE(IsZero(r.discAmount));
    EXPECT_FALSE(PayBillIsDirty(*state));
    PayBillToggleRow(*state, 0);
    EXPECT_TRUE(PayBillIsDirty(*state));
    PayBillToggleRow(*state, 0);
    EXPECT_TRUE(state->payAllShowing) << "the last row unticked";
}

// Unticking one row gives its discount back too: the bill is due whole again and pays nothing.
TEST_F(PayBillTest, UntickingARowGivesItsDiscountBack) {
    const uint32_t b = bill(kZed, 10000);
    auto state = open();
    const size_t row = rowOf(*state, b);
    // The row is ticked before the discount is entered, so that the next toggle is an untick. By
    // then 98.00 is both due and paid, and 2.00 is the discount to give back.
    PayBillToggleRow(*state, row);
    PayBillRow& r = state->rows[row];
    r.discAmount = Money(200);
    r.discAccnt = 7;
    r.amtDue = Money(-9800);
    r.amtPaid = Money(-9800);
    PayBillToggleRow(*state, row);
    EXPECT_FALSE(r.paid);
    EXPECT_EQ(r.amtDue, Money(-10000));
    EXPECT_TRUE(IsZero(r.discAmount));
    EXPECT_EQ(r.discAccnt, 0);
    EXPECT_TRUE(IsZero(state->amtPaid));
    PayBillToggleRow(*state, row);
    EXPECT_EQ(r.amtPaid, Money(-10000)) << "ticked again: the whole bill";
}

TEST_F(PayBillTest, ValidationNeedsAPayFromAccountAndADiscountAccount) {
    const uint32_t b = bill(kZed, 10000);
    auto state = open();
    state->accnt = 0;
    EXPECT_FALSE(PayBillValidate(*state));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 168));
    state->accnt = kBank;
    // No row has this number, so finding a real row here later proves that the dialog was opened.
    size_t dialogRow = 99;
    PayBillDiscountDialogHook() = [&](PayBill&, size_t row) {
        dialogRow = row;
        return false;
    };
    // A discount with no account to post it to: validation warns, then opens the dialog. The hook
    // returns false, so the account is still missing and validation fails.
    state->rows[rowOf(*state, b)].discAmount = Money(100);
    alerts->shown.clear();
    EXPECT_FALSE(PayBillValidate(*state));
    EXPECT_EQ(textOf(alerts->shown.first()), GetIndNSString(2000, 380));
    EXPECT_EQ(dialogRow, rowOf(*state, b)) << "the dialog opens on that row";
    // A row of -1 means that none is chosen, and the request is refused with its own warning.
    EXPECT_FALSE(PayBillDiscount(*state, -1));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 361));
}

// N3's bills are entered first and Able's after them, so the lower number on Able's check can come
// from the name order alone. N3's check is 100.00 + 50.00 = 150.00 and has no memo, because it
// pays more than one bill.
TEST_F(PayBillTest, TwoVendorsGetOneCheckEachNumberedInNameOrder) {
    const uint32_t z1 = bill(kZed, 10000, kApril, QStringLiteral("first"));
    const uint32_t z2 = bill(kZed, 5000);
    const uint32_t a1 = bill(kAble, 3000, kApril, QStringLiteral("only"));
    const uint32_t a2 = bill(kAble, 2000);
    auto state = open();
    PayBillSelectAll(*state);
    PayBillToggleRow(*state, rowOf(*state, a2)); // Able pays one bill: its memo goes on the check
    bool any = false;
    ASSERT_TRUE(AssignCheckNumbers(*state, &any));
    EXPECT_TRUE(any);
    const QString next = GetNextDoc(*edit, kBank, true);
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    EXPECT_QSTR(payments(), QStringLiteral("%1|-30.00|Able Supply|only|0|14\n%2|-150.00|N3||0|14")
                                .arg(next, IncrementDoc(next, true)));
    // One link for each bill paid, not one for each check: 30.00 for Able, 50.00 and 100.00 for
    // N3.
    EXPECT_QSTR(links(6), QStringLiteral("30.00\n50.00\n100.00"));

    for (uint32_t paid : {z1, z2, a1}) {
        EXPECT_QSTR(openBalance(paid), QStringLiteral("0.00|1")) << paid;
    }
    EXPECT_QSTR(openBalance(a2), QStringLiteral("-20.00|0"));
    expectBooksBalance();
    // A newly built list must agree with what was stored: the three paid bills are gone and Able's
    // unticked one remains.
    EXPECT_EQ(open()->rows.size(), 1u) << "only the unpaid bill is left";
}

TEST_F(PayBillTest, ACreditCoversTheSmallestBillFirstAndTheCheckPaysTheRest) {
    const uint32_t b30 = bill(kZed, 3000);
    const uint32_t b40 = bill(kZed, 4000);
    credit(kZed, 5000);
    const uint32_t alone = bill(kAble, 1000);
    const uint32_t ableCredit = credit(kAble, 1000);
    auto state = open();
    PayBillSelectAll(*state);
    state->printChecks = true;
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    // The 50.00 credit pays the 30.00 bill whole and 20.00 of the 40.00 bill; the 10.00 is Able's
    // credit against its equal bill. The check then has 40.00 - 20.00 = 20.00 left to pay, which
    // is the single link of type 6 below.
    EXPECT_QSTR(links(8), QStringLiteral("10.00\n20.00\n30.00"));
    EXPECT_QSTR(links(6), QStringLiteral("20.00"));
    EXPECT_QSTR(payments(), QStringLiteral("|-20.00|N3||1|14"))
        << "Able's bill was covered by its credit alone";
    for (uint32_t paid : {b30, b40, alone, ableCredit}) {
        EXPECT_QSTR(openBalance(paid), QStringLiteral("0.00|1")) << paid;
    }
    expectBooksBalance();
}

TEST_F(PayBillTest, ADiscountOfTheWholeBillIsAJournalEntryAndTheVendorAccountNumberIsTheMemo) {
    const uint32_t b = bill(kZed, 10000);
    const uint32_t other = bill(kAble, 6000, kApril, QStringLiteral("not this"));
    // This changes the file behind the open context, so edit is reset and its lists are copied
    // again before the new account number can be seen.
    sqlite(QStringLiteral("UPDATE ZNAMES SET ZNOTEORACCNUM = 'ACC-7' WHERE ZRECNUM = %1;").arg(kAble));
    edit->reset();
    TransDropListCopies(*edit);
    auto state = open();
    PayBillRow& r = state->rows[rowOf(*state, b)];
    // A discount of the whole bill leaves nothing due or paid, so the row is marked paid by hand
    // instead of being toggled. There is then no money for a check to carry, and the discount gets
    // a transaction of its own in view 8.
    r.discAmount = Money(10000);
    r.discAccnt = kDiscount;
    r.amtDue = Money(0);
    r.paid = true;
    PayBillToggleRow(*state, rowOf(*state, other));
    state->printChecks = true;
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    // Neither payment has a number, so they come in name order. Able pays a single bill, whose
    // memo would go on the check, but the vendor's account number takes its place.
    EXPECT_QSTR(payments(), QStringLiteral("|-60.00|Able Supply|ACC-7|1|14\n|100.00|N3||0|8"));
    EXPECT_QSTR(sqlite(QStringLiteral("SELECT s.ZVIEW, COUNT(l.Z_PK) FROM ZTARGS s JOIN ZTARGS l ON "
                                      "l.ZMASTERMO = s.ZMASTERMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 8 "
                                      "GROUP BY s.Z_PK;")),
                QStringLiteral("8|2"))
        << "the companion line and the discount line";
    EXPECT_QSTR(links(16), QStringLiteral("100.00"));
    EXPECT_QSTR(openBalance(b), QStringLiteral("0.00|1"));
    expectBooksBalance();
}

TEST_F(PayBillTest, OwnNumbersTakeTheLastBillsNumberAndDate) {
    const uint32_t early = bill(kZed, 1000, DateType(1, 4, 124));
    const uint32_t late = bill(kZed, 2000, DateType(5, 4, 124));
    auto state = open();
    PayBillSelectAll(*state);
    // Each bill gets a number and a date of its own, yet the vendor gets one check of 10.00 +
    // 20.00. Number and date must both come from the same bill, the later one: 777 and 3 May.
    ownNumbers = QHash<uint32_t, std::pair<QString, DateType>>{
        {state->rows[rowOf(*state, early)].sourceLine, {QStringLiteral("501"), DateType(2, 5, 124)}},
        {state->rows[rowOf(*state, late)].sourceLine, {QStringLiteral("777"), DateType(3, 5, 124)}}};
    ASSERT_TRUE(AssignCheckNumbers(*state, nullptr));
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    EXPECT_QSTR(payments(), QStringLiteral("777|-30.00|N3||0|14"));
    EXPECT_QSTR(
        sqlite(QStringLiteral("SELECT date(m.ZDATE + 978307200, 'unixepoch') FROM ZMASTERS m JOIN ZTARGS "
                              "s ON s.ZMASTERMO = m.Z_PK WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 14;")),
        QStringLiteral("2024-05-03"));
}

TEST_F(PayBillTest, TheSheetNumbersFromTheNextHandWrittenNumberOrTakesTypedNumbersAndDates) {
    store::Context& c = *doc->managedObjectContext();
    // Numbering starts one above the stored number, so 1000 gives 1001 to 1003. The account is
    // saved and the lists are copied again before the sheet is made.
    RecNumToObject(QStringLiteral("accounts"), c, kBank)->setValue(u"lastHandDoc", QStringLiteral("1000"));
    ASSERT_TRUE(c.save());
    TransDropListCopies(*edit);
    bill(kZed, 1000);
    bill(kZed, 2000);
    bill(kAble, 3000);
    credit(kAble, 500); // a credit is no payment row
    auto state = open();
    PayBillSelectAll(*state);
    AssignCheckNumbersModel sheet(*state);
    ASSERT_EQ(sheet.rows().size(), 3u);
    EXPECT_EQ(sheet.whoAssigns(), 1) << "the user types the numbers at first";
    EXPECT_QSTR(sheet.rows()[0].num, QString());
    sheet.whoAssignsClicked(0);
    EXPECT_FALSE(sheet.editable());
    QStringList numbers;
    for (const AssignCheckRow& r : sheet.rows())
        numbers << r.num;
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
    sheet.setNum(0, QStringLiteral("9"));
    EXPECT_QSTR(sheet.rows()[0].num, QStringLiteral("1001")) << "read-only";
    sheet.whoAssignsClicked(1);
    EXPECT_TRUE(sheet.editable());
    EXPECT_QSTR(sheet.rows()[2].num, QString()) << "tag 1 empties them";

    struct Case {
        const char* typed;
        std::optional<DateType> date;
    } dates[] = {
        {"3/5/12", DateType(5, 3, 112)},
        {"3/5/2012", DateType(5, 3, 112)},
        {"03/05/27", DateType(5, 3, 127)},
        {"12/31/28", DateType(31, 12, 128)},
        {"2/30/2012", std::nullopt},
        {"3/5/2028", DateType(5, 3, 128)},
        {"12/31/2099", DateType(31, 12, 199)},
        {"1/1/2100", std::nullopt},
        {"3/5/1927", std::nullopt},
        {"3-5-12", std::nullopt},
        {"3/5/112", std::nullopt},
    };
    for (const Case& d : dates) {
        const std::optional<DateType> got = ParseSheetDate(QString::fromLatin1(d.typed));
        EXPECT_EQ(got.has_value(), d.date.has_value()) << d.typed;
        // Both must hold a date before either is read; a mismatch has been reported just above.
        if (got && d.date) {
            EXPECT_EQ(got->Get(), d.date->Get()) << d.typed;
        }
    }

    // A number used by a check of the account asks once; No goes back to that row.
    auto used = buffer(3, {{kBank, -100, kZed}, {kExpense, 100, kZed}});
    used->newT->targs[0].document = QStringLiteral("2002");
    ASSERT_GT(RecordTrans(*edit, *used, false), 0);
    sheet.setNum(0, QStringLiteral("2001"));
    sheet.setNum(1, QStringLiteral("2002"));
    sheet.setNum(2, QStringLiteral("2003"));
    sheet.setDate(1, QStringLiteral("3/5/12"));
    // There is no month 13. Row 1 has a number already in use as well, so this OK shows which
    // check comes first: the bad date is reported, the question is not asked and no row is copied
    // to the state.
    sheet.setDate(2, QStringLiteral("13/5/12"));
    size_t row = 99;
    int asked = 0;
    auto no = [&](const QString& n) {
        ++asked;
        EXPECT_QSTR(n, QStringLiteral("2002"));
        return false;
    };
    EXPECT_EQ(sheet.ok(no, &row), AssignCheckNumbersModel::Outcome::BadDate);
    EXPECT_EQ(row, 2u);
    EXPECT_EQ(asked, 0);
    EXPECT_QSTR(state->rows[sheet.rows()[0].index].billNo, QString()) << "a bad date copies nothing";
    sheet.setDate(2, QStringLiteral("3/6/2012"));
    // The dates are good now, so the number in use is asked about. The callback answers false,
    // which keeps the sheet open and names the row to go back to.
    EXPECT_EQ(sheet.ok(no, &row), AssignCheckNumbersModel::Outcome::KeepEditing);
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(asked, 1);
    // Counts the question and answers yes in one expression: asked goes from 1 to 2, which is
    // above zero.
    EXPECT_EQ(sheet.ok([&](const QString&) { return ++asked > 0; }, &row),
              AssignCheckNumbersModel::Outcome::Done);
    EXPECT_EQ(asked, 2) << "asked once per OK";
    EXPECT_TRUE(sheet.acceptedDuplicate());
    // Sheet rows leave out credits and may be sorted on their own, so index is the way back to the
    // row in the state.
    const PayBillRow& second = state->rows[sheet.rows()[1].index];
    EXPECT_QSTR(second.billNo, QStringLiteral("2002"));
    EXPECT_EQ(second.billDate.Get(), DateType(5, 3, 112).Get());
    EXPECT_TRUE(state->userAssignsNumbers);
}

TEST_F(PayBillTest, SortingTheSheetKeepsEachPaymentsTypedNumber) {
    bill(kZed, 1000);
    bill(kZed, 2000);
    bill(kAble, 3000);
    auto state = open();
    PayBillSelectAll(*state);
    AssignCheckNumbersModel sheet(*state);
    ASSERT_EQ(sheet.rows().size(), 3u);
    // The three amounts differ, so an amount identifies its payment wherever sorting puts it.
    QMap<QString, QString> typed; // amount -> number
    for (size_t i = 0; i < 3; ++i) {
        sheet.setNum(i, QString::number(2001 + i));
        typed.insert(sheet.rows()[i].amount, sheet.rows()[i].num);
    }
    const auto column = [&sheet](QString AssignCheckRow::*field) {
        QStringList out;
        for (const AssignCheckRow& r : sheet.rows())
            out << r.*field;
        return out;
    };
    const auto numbersFollow = [&] {
        for (const AssignCheckRow& r : sheet.rows())
            EXPECT_QSTR(r.num, typed.value(r.amount)) << r.amount.toStdString();
    };
    // Columns are given by position: 0 is the number, 2 the name and 3 the amount. The second
    // argument asks for ascending order.
    sheet.sortBy(3, false);
    EXPECT_EQ(column(&AssignCheckRow::amount),
              (QStringList{QStringLiteral("30.00"), QStringLiteral("20.00"), QStringLiteral("10.00")}));
    numbersFollow();
    sheet.sortBy(0, true);
    EXPECT_EQ(column(&AssignCheckRow::num),
              (QStringList{QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003")}));
    sheet.sortBy(2, true);
    EXPECT_QSTR(sheet.rows()[0].name, QStringLiteral("Able Supply"));
    numbersFollow();
    EXPECT_EQ(sheet.ok([](const QString&) { return true; }), AssignCheckNumbersModel::Outcome::Done);
    // The sheet is still sorted by name when it is confirmed, so the numbers reach the right bills
    // only if index moved along with each row.
    for (const AssignCheckRow& r : sheet.rows())
        EXPECT_QSTR(state->rows[r.index].billNo, r.num);
}

TEST_F(PayBillTest, WithoutTheSheetNumberingNowIsRefusedAndACancelledSheetRecordsNothing) {
    bill(kZed, 1000);
    auto state = open();
    // Starts as true so that the false below shows it was really written.
    bool any = true;
    EXPECT_FALSE(AssignCheckNumbers(*state, &any));
    EXPECT_FALSE(any) << "nothing selected: no sheet";
    EXPECT_EQ(sheetRuns, 0);
    PayBillSelectAll(*state);
    // A cancelled sheet also returns false, but any stays true: callers can tell a refusal from
    // having nothing to number.
    sheetConfirms = false;
    EXPECT_FALSE(AssignCheckNumbers(*state, &any));
    EXPECT_TRUE(any);
    AssignCheckNumbersSheetHook() = nullptr;
    alerts->shown.clear();
    EXPECT_FALSE(AssignCheckNumbers(*state, &any));
    ASSERT_EQ(alerts->shown.size(), 1);
    EXPECT_TRUE(textOf(alerts->shown[0]).contains(QStringLiteral("assigns check numbers")));
}

TEST_F(PayBillTest, AFailureAnywhereStoresNoPaymentAndNoLink) {
    bill(kAble, 1000);
    bill(kZed, 2000);
    credit(kZed, 500);
    // Makes one failing save from a fresh state. arrange runs after the numbers are assigned, so
    // the fault hits the save itself; undo runs straight after it, before the file is examined.
    const auto attempt = [&](const char* what, auto&& arrange, auto&& undo) {
        SCOPED_TRACE(what);
        auto state = open();
        PayBillSelectAll(*state);
        // An accepted duplicate turns the warning off for the save. A save that fails must still
        // turn it on again, which is checked below.
        acceptDuplicate = true;
        ASSERT_TRUE(AssignCheckNumbers(*state, nullptr));
        const std::vector<PayBillRow> before = state->rows;
        arrange(*state);
        alerts->shown.clear();
        EXPECT_EQ(PayBillSave(*state), 3);
        undo();
        expectNothingStored();
        EXPECT_FALSE(alerts->shown.isEmpty()) << "the user is told";
        EXPECT_EQ(state->rows.size(), before.size());
        EXPECT_TRUE(PrefGetPref()->warnDupCheck()) << "the duplicate warning is back on";
        EXPECT_FALSE(ACNAlertedDuplicates());
        // Drops what the failed save left in the context, so that the next attempt starts from the
        // stored file.
        edit->reset();
        TransDropListCopies(*edit);
    };
    attempt(
        "the second vendor's recording fails",
        [&](PayBill&) {
            // Entering the bills above has already moved the counter. From zero, Able's payment is
            // recording 1 and passes, and N3's is recording 2 and fails, so the first must be
            // undone with it.
            failing.calls = 0;
            failing.failOn = 2;
        },
        [&] { failing.failOn = 0; });
    attempt(
        "the commit fails",
        [&](PayBill&) {
            store::Error error;
            // SQLite itself refuses any new transaction, so the recordings can succeed in memory
            // and the failure comes when they are written. The trigger lives in the file and must
            // be dropped again.
            ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                           &error));
        },
        [&] {
            store::Error error;
            ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
        });
}

// The second vendor's check would repeat a number the bank account already has and the user keeps the
// warning's No: the first vendor's payment goes unrecorded with it, the vendor is named and the choice stays.
TEST_F(PayBillTest, APaymentItsVendorsCheckRefusesStoresNothing) {
    const uint32_t able = bill(kAble, 1000);
    const uint32_t zed = bill(kZed, 2000);
    // An earlier check of the same account that already holds number 101.
    auto used = buffer(3, {{kBank, -100, kZed}, {kExpense, 100, kZed}});
    used->newT->targs[0].document = QStringLiteral("101");
    ASSERT_GT(RecordTrans(*edit, *used, false), 0);
    auto state = open();
    PayBillSelectAll(*state);
    ownNumbers.emplace();
    ownNumbers->insert(state->rows[rowOf(*state, able)].sourceLine, {QStringLiteral("100"), kToday});
    ownNumbers->insert(state->rows[rowOf(*state, zed)].sourceLine, {QStringLiteral("101"), kToday});
    // acceptDuplicate is still false, so the sheet does not silence the warning and the save has
    // to ask.
    ASSERT_TRUE(AssignCheckNumbers(*state, nullptr));
    alerts->shown.clear();
    alerts->answer(2);
    EXPECT_EQ(PayBillSave(*state), 3);
    EXPECT_NE(said().find("N3"), std::string::npos) << said();
    expectNothingStored();
    EXPECT_QSTR(openBalance(able), QStringLiteral("-10.00|0"));
    ASSERT_EQ(state->rows.size(), 2u);
    EXPECT_TRUE(state->rows[0].paid && state->rows[1].paid) << "the selections stay";
    EXPECT_TRUE(PrefGetPref()->warnDupCheck());
}

TEST_F(PayBillTest, PayingByCardMakesCardPaymentsWithTheCardsNumbers) {
    bill(kZed, 1000);
    auto state = open();
    state->accntType = 1;
    PayBillSetAccnt(*state);
    // Set after PayBillSetAccnt, so that the card is used whatever account that call selects.
    state->accnt = kCard;
    PayBillSelectAll(*state);
    state->printChecks = false;
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    EXPECT_QSTR(sqlite(QStringLiteral("SELECT ZVIEW FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW IN (14, 15);")),
                QStringLiteral("15"));
}

} // namespace

namespace {

TEST_F(PayBillTest, WithoutTheRightToPayNothingIsRecorded) {
    bill(kZed, 1000);
    auto state = open();
    PayBillSelectAll(*state);
    state->printChecks = true;
    // The user goes away after the choice is made, so it is the save that must check the right to
    // pay, not the steps before it.
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
    EXPECT_EQ(PayBillSave(*state), 3);
    expectNothingStored();
    EXPECT_FALSE(state->dateAllowed);
}

} // namespace

namespace {

// Credits go to the oldest of bills of the same amount: a bill of 12/20/2027 before one of 1/10/2028.
TEST_F(PayBillTest, ACreditGoesToTheOlderOfEqualBillsAcross2027And2028) {
    // The later bill is entered first and both have the same amount, so neither the order of entry
    // nor the size can pick the right one. The year must count before month and day: by those
    // alone 10 January would come before 20 December.
    const uint32_t later = bill(kZed, 3000, DateType(10, 1, 128));
    const uint32_t older = bill(kZed, 3000, DateType(20, 12, 127));
    credit(kZed, 3000);
    auto state = open();
    PayBillSelectAll(*state);
    ASSERT_EQ(PayBillSave(*state), 0) << said();
    // The links name the transactions by their numbers: the credit's (type 8) is with the older bill.
    const QString credited =
        sqlite(QStringLiteral("SELECT DISTINCT CASE WHEN ZMONE IN (%1, %2) THEN ZMONE ELSE "
                              "ZMTWO END FROM ZLINKS WHERE ZTYPE = 8 AND (ZMONE IN (%1, %2) "
                              "OR ZMTWO IN (%1, %2));")
                   .arg(later)
                   .arg(older));
    EXPECT_QSTR(credited, QString::number(older));
    expectBooksBalance();
}

} // namespace
