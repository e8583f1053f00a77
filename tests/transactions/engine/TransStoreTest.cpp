/*
 * Checks how transaction headers, lines and links are written to a company file and read back. The
 * fixture's helpers write a three-line invoice and build links. Tests then usually read through a
 * fresh connection, so what they see has been committed and is not left over in the writing
 * context. Later tests cover the queries, counts and caches over the stored rows, and a group of
 * plain tests covers sort keys, aging dates, progress text, link types and document numbers
 * without a file. Header, line and link numbers come from one shared pool, so the order in which a
 * test draws them matters.
 */
#include "../TxnFixture.h"

#include "objects/TransactionTargetManager.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QTimeZone>

#include <algorithm>

using namespace txntest;

namespace {

// The seeded address of name 1 matters to the header tests: a header written for that name with
// the same five lines gets the marker in place of its first address line.
class TransStoreTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        services.addresses[1] = {QStringLiteral("Ada Ltd"), QStringLiteral("1 Main St"),
                                 QStringLiteral("Springfield"), QString(), QString()};
    }

    // A stored invoice of three lines on receivables for name 1, with the chain worked out as recording
    // does: numbers first, then each line names the next. Answers the header's number.
    uint32_t writeInvoice(TFConnection& c, std::vector<uint32_t>* lineNumbers, Master* header = nullptr) {
        // The header's number is drawn before the lines' numbers, yet its record is written after
        // them. Drawing the three line numbers up front is what lets a line name its successor
        // before that successor exists.
        const uint32_t master = GetNextRecNum();
        std::vector<uint32_t> numbers;
        for (int i = 0; i < 3; ++i) {
            numbers.push_back(GetNextRecNum());
        }
        // Lines and header go into one transaction, so other connections get the chain and the
        // header that points to it together.
        EXPECT_TRUE(store::BeginTransaction(c));
        // The amounts balance: 3000 - 1000 - 2000 = 0. Index 0 is the source line on account 2,
        // and the other two are on account 3.
        const BalType amounts[] = {Money(3000), Money(-1000), Money(-2000)};
        for (size_t i = 0; i < 3; ++i) {
            Target line;
            line.view = 4;
            line.date = DateType(10, 4, 124);
            line.isSource = i == 0;
            line.accnt = i == 0 ? 2 : 3;
            line.siblingAccnt = i == 0 ? 3 : 2;
            line.name = 1;
            line.amount = amounts[i];
            // An open balance equal to the amount, and an open quantity of 1 beside an empty
            // quantity, are both expected to be stored as empty. The readers of this invoice rely
            // on that.
            line.openBalance = amounts[i];
            line.quantity = QuantityType();
            line.openQty = Qty(1);
            line.document = QStringLiteral("INV-0042");
            line.master = int32_t(master);
            line.nextTarg = i + 1 < 3 ? int32_t(numbers[i + 1]) : 0;
            EXPECT_EQ(TargWrite(c, numbers[i], line, false), numbers[i]);
        }
        Master m;
        m.date = DateType(10, 4, 124);
        m.refDoc = QStringLiteral("INV-0042");
        m.firstTarg = int32_t(numbers[0]);
        m.addr = {QStringLiteral("Ada Ltd"), QStringLiteral("1 Main St"), QStringLiteral("Springfield"),
                  QString(), QString()};
        // The last argument is the name whose address the bill-to lines are compared with; 1
        // matches the address set up by the fixture, and 0 would turn the comparison off.
        EXPECT_TRUE(MasterWrite(c, master, m, 1));
        EXPECT_EQ(m.addr[0], QStringLiteral("Ada Ltd")); // the caller's record is as it was
        EXPECT_FALSE(store::EndTransaction(c, true).isSet());
        if (lineNumbers) {
            *lineNumbers = numbers;
        }
        if (header) {
            *header = m;
        }
        return master;
    }

    // Builds an unstored link between two lines of one transaction, so both header ends get the
    // same number. Its record number stays 0, which RecordLinks requires of a link it is to write.
    std::shared_ptr<Link> newLink(uint32_t tOne, uint32_t tTwo, uint32_t master, int16_t type,
                                  BalType amount) {
        auto link = Link::link();
        link->tOne = tOne;
        link->tTwo = tTwo;
        link->mOne = master;
        link->mTwo = master;
        link->type = type;
        // The amount may be money or a quantity, and the kind has to survive the store, since a
        // receipt link counts units while a credit link counts money.
        link->amount = RecordAmounts::make(amount);
        link->date = DateType(11, 4, 124).ToNormalizedNSDate();
        link->direct = true;
        // RecordLinks passes over links that are not dirty, so without this flag nothing would be
        // stored.
        link->isDirty = true;
        return link;
    }

    // Answers link records, not links: a link stored by RecordLinks shows up twice, as a primary
    // and a mirror. What is found depends on the connection passed in.
    std::vector<store::ObjectPtr> linkRecords(TFConnection& c) {
        store::FetchRequest request(QStringLiteral("links"));
        request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        return c.managedObjectContext()->fetch(request);
    }
};

// A number the pool gives that a stored link already has (the pool behind the file): the batch is refused
// and the stored link stays as it was, never written over.
TEST_F(TransStoreTest, ALinkNumberTheFileAlreadyHasIsRefused) {
    TFConnection& c = doc->connection();
    std::vector<uint32_t> lines;
    const uint32_t master = writeInvoice(c, &lines);
    // Sets up the collision. If the pool gives 50 here, its next number is 51. LinkWrite below
    // stores a link under 51 without drawing it, so the first number RecordLinks draws is already
    // in use.
    const uint32_t taken = GetNextRecNum();
    auto stored = newLink(lines[1], lines[0], master, kLinkPOReceipt, Qty(3));
    store::BeginTransaction(c);
    ASSERT_TRUE(LinkWrite(c, taken + 1, *stored));
    ASSERT_FALSE(store::EndTransaction(c, true).isSet());
    // The refusal may raise an alert, which goes to the scripted presenter. It is declared before
    // the scope object that holds its address, so it is destroyed after it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    LinkList links = {newLink(lines[2], lines[1], master, kLinkCreditLine, Money(500))};
    EXPECT_FALSE(RecordLinks(c, links));
    EXPECT_EQ(links[0]->recNum, 0) << "unstored again";
    // One record, still with its own number and type, shows that the new link neither replaced the
    // stored one nor left a row of its own behind.
    const std::vector<store::ObjectPtr> records = linkRecords(*freshConnection());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->value(u"recNum").toUInt(), taken + 1);
    EXPECT_EQ(records[0]->value(u"type").toInt(), kLinkPOReceipt);
}

TEST_F(TransStoreTest, HeaderLinesAndLinksReadBackFromAFreshConnection) {
    TFConnection& c = doc->connection();
    std::vector<uint32_t> lines;
    const uint32_t master = writeInvoice(c, &lines);
    // One link carries money and the other a quantity, so both kinds of amount make the round
    // trip. Their order in the list matters below: links[0] is the credit, links[1] the receipt.
    LinkList links = {newLink(lines[2], lines[1], master, kLinkCreditLine, Money(500)),
                      newLink(lines[1], lines[0], master, kLinkPOReceipt, Qty(3))};
    ASSERT_TRUE(RecordLinks(c, links));

    auto fresh = freshConnection();
    Master header;
    ASSERT_TRUE(MasterForRecNum(*fresh, master, header, false));
    EXPECT_EQ(header.recNum, int32_t(master));
    EXPECT_EQ(header.refDoc, QStringLiteral("INV-0042"));
    // The bill-to lines equal the name's address: the first one is stored as the marker.
    EXPECT_EQ(header.addr[0], gAddrClean);
    EXPECT_EQ(header.addr[1], QStringLiteral("1 Main St"));

    std::vector<Target> walked;
    // Follows the stored chain from the header's first line until a line names 0 as its successor.
    for (uint32_t n = uint32_t(header.firstTarg); n != 0;) {
        Target line;
        ASSERT_TRUE(TargetForRecNum(*fresh, n, line, true)) << n;
        walked.push_back(line);
        n = uint32_t(line.nextTarg);
        // Stops the walk if the stored chain loops or runs on past its three lines; otherwise a
        // bad nextTarg could keep the test running forever.
        ASSERT_LE(walked.size(), 3u);
    }
    ASSERT_EQ(walked.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Target& line = walked[i];
        EXPECT_EQ(uint32_t(line.recNum), lines[i]);
        EXPECT_EQ(line.thisTarg, line.recNum);
        EXPECT_EQ(uint32_t(line.master), master);
        EXPECT_EQ(line.isSource, i == 0);
        EXPECT_TRUE(line.transIsArOrAp); // the source line's account is receivables
        EXPECT_TRUE(line.openBalance.IsEmpty()) << "an open balance equal to the amount is stored empty";
        EXPECT_TRUE(line.openQty.IsEmpty());
        EXPECT_EQ(line.name, 1);
        // No line set this number. It is worked out from the document text: "INV-0042" ends in the
        // digits 0042, which read as 42.
        EXPECT_EQ(line.documentNum, 42);
        EXPECT_EQ(line.date, DateType(10, 4, 124));
    }
    EXPECT_EQ(walked[0].accnt, 2);
    EXPECT_EQ(walked[1].accnt, 3);
    EXPECT_EQ(walked[2].amount, Money(-2000));
    Target source;
    // Asked with the last line of the transaction, the read finds the source line, fills the
    // record and answers its number.
    EXPECT_EQ(SrcTargRead(*fresh, 0, lines[2], &source), lines[0]);
    EXPECT_EQ(TargOwnRecNum(source), int32_t(lines[0]));
    EXPECT_EQ(TargNumToMasterNum(*fresh, lines[1]), master);

    // Two records per link, naming each other, ends swapped, one of them the primary.
    const std::vector<store::ObjectPtr> records = linkRecords(*fresh);
    // Two links with two records each make four.
    ASSERT_EQ(records.size(), 4u);
    for (size_t pair = 0; pair < 2; ++pair) {
        // After RecordLinks the caller's link holds the number of its primary record, and the
        // mirror is reached through the sibling number.
        std::shared_ptr<Link> primary = LinkRead(*fresh, uint32_t(links[pair]->recNum));
        ASSERT_TRUE(primary);
        std::shared_ptr<Link> mirror = LinkRead(*fresh, primary->sibling);
        ASSERT_TRUE(mirror);
        EXPECT_EQ(uint32_t(mirror->recNum), primary->sibling);
        EXPECT_EQ(mirror->sibling, uint32_t(primary->recNum));
        // The flag tells the two records apart: the primary keeps the ends as the caller gave
        // them, the mirror has them exchanged.
        EXPECT_TRUE(primary->tOneIsSource);
        EXPECT_FALSE(mirror->tOneIsSource);
        EXPECT_EQ(primary->tOne, links[pair]->tOne);
        EXPECT_EQ(mirror->tOne, primary->tTwo);
        EXPECT_EQ(mirror->tTwo, primary->tOne);
        EXPECT_EQ(mirror->mOne, primary->mTwo);
        EXPECT_EQ(primary->type, links[pair]->type);
        EXPECT_TRUE(primary->direct);
        EXPECT_TRUE(isEqualToDate(primary->date, links[pair]->date));
    }
    std::shared_ptr<Link> receipt = LinkRead(*fresh, uint32_t(links[1]->recNum));
    EXPECT_TRUE(receipt->amount->isQuantity());
    EXPECT_EQ(BalCompare(receipt->amount->bal(), Qty(3)), 0);
    std::shared_ptr<Link> credit = LinkRead(*fresh, uint32_t(links[0]->recNum));
    EXPECT_FALSE(credit->amount->isQuantity());
    EXPECT_EQ(credit->amount->bal(), Money(500));
    // Seen from the line it is applied to (a negative line): as stored; from the mirror's far side too.
    EXPECT_DOUBLE_EQ(credit->amountWithTargetSign(), 5.0);
    // 500 cents come out as 5.0 from either record. The mirror has its ends swapped, so the sign
    // has to be taken from the line the link is applied to and not from whichever end is stored
    // first.
    EXPECT_DOUBLE_EQ(LinkRead(*fresh, credit->sibling)->amountWithTargetSign(), 5.0);
    // The total counts records, so two links give 4.
    EXPECT_EQ(GetTotalLinks(), 4);
    // Header, lines and links draw from one pool: no two share a number.
    QSet<int> numbers = {int(master)};
    for (uint32_t n : lines) {
        numbers.insert(int(n));
    }
    for (const store::ObjectPtr& r : records) {
        numbers.insert(r->value(u"recNum").toInt());
    }
    // One header, three lines and four link records make eight. A number used twice would collapse
    // in the set and give fewer.
    EXPECT_EQ(numbers.size(), 8);
}

// Fills a header and a line, stores them and compares the records read back with the originals.
// Most text and number fields get values of their own, so two fields swapped on the way through
// the store show up as a difference. A field added to either record should be given a value here
// as well.
TEST_F(TransStoreTest, EveryStoredFieldSurvivesTheStore) {
    TFConnection& c = doc->connection();
    const uint32_t masterNum = GetNextRecNum();
    const uint32_t lineNum = GetNextRecNum();
    Master m;
    m.transNum = 17;
    m.timeStamp = 1000;
    m.modTime = 2000;
    m.date = DateType(3, 4, 124);
    m.shipDate = DateType(4, 4, 124);
    m.payPeriodBegin = DateType(1, 3, 124);
    m.payPeriodEnd = DateType(31, 3, 124);
    m.refDoc = QStringLiteral("R-1");
    for (size_t i = 0; i < 5; ++i) {
        m.addr[i] = QStringLiteral("addr %1").arg(i);
        m.shipTo[i] = QStringLiteral("ship %1").arg(i);
    }
    for (size_t i = 0; i < 15; ++i) {
        m.custFieldData[i] = QStringLiteral("custom %1").arg(i);
    }
    m.fob = QStringLiteral("FOB");
    m.invTitle = QStringLiteral("Invoice");
    m.rep = 2;
    m.firstTarg = int32_t(lineNum);
    m.other1 = QStringLiteral("o1");
    m.progInvEstModTime = 5;
    m.custPhone = QStringLiteral("phone");
    m.custFax = QStringLiteral("fax");
    m.custAltPhone = QStringLiteral("alt");
    m.custContact = QStringLiteral("contact");
    m.custAltContact = QStringLiteral("alt contact");
    m.custEmail = QStringLiteral("a@b.example");
    m.custCcEmail = QStringLiteral("c@d.example");
    m.sourceDoc = QStringLiteral("src");
    m.oneTimeMsg = QStringLiteral("once");
    m.fiTID = QStringLiteral("tid");
    m.fiAccountType = QStringLiteral("CHECKING");
    m.fiAccountNumber = QStringLiteral("123");
    m.fiBID = QStringLiteral("9");
    m.fiTID2 = QStringLiteral("tid2");
    m.fiAccountType2 = QStringLiteral("SAVINGS");
    m.fiAccountNumber2 = QStringLiteral("456");
    m.fiBID2 = QStringLiteral("8");
    m.numItemTargets = 3;
    m.sickAccrued = Qty(4);
    m.vacAccrued = Qty(8);
    m.noIncDoc = m.nameIsTaxable = m.isOldTaxTrans = m.condensed = m.isRefund = true;
    m.toPrint = m.toEmail = m.doNotMatch = m.doNotMatch2 = true;
    m.isActive = false;

    Target t;
    t.date = DateType(3, 4, 124);
    t.dueDate = DateType(3, 5, 124);
    t.latestLinkDate = DateType(5, 4, 124);
    t.serviceDate = DateType(2, 4, 124);
    t.billedDate = DateType(6, 4, 124);
    t.thruDate = DateType(7, 4, 124);
    t.reconcileDate = QDateTime(QDate(2024, 4, 9), QTime(0, 0), QTimeZone::utc());
    t.unitPrice = Money(1250);
    t.amount = Money(-3750);
    t.quantity = Qty(-3);
    // Kept different from the amount (-1000 against -3750), and the open quantity different from
    // the quantity (-1 against -3). Equal values would be stored as empty and the comparison would
    // fail.
    t.openBalance = Money(-1000);
    t.openQty = Qty(-1);
    t.vatAmount = Money(75);
    t.markup = Money(10);
    t.nomTotal = Money(20);
    t.yearToDate = Money(30);
    t.wageBase = Money(40);
    t.cogsAmount = Money(2500);
    t.document = QStringLiteral("D-77");
    t.memo = QStringLiteral("memo");
    t.uom = QStringLiteral("each");
    t.other2 = QStringLiteral("o2");
    t.other3 = QStringLiteral("o3");
    for (size_t i = 0; i < 5; ++i) {
        t.custFieldData[i] = QStringLiteral("line custom %1").arg(i);
    }
    t.accnt = 3;
    t.siblingAccnt = 2;
    t.name = 1;
    t.siblingName = 2;
    t.item = 32001; // the built-in item, made on first use
    t.master = int32_t(masterNum);
    t.clas = 6;
    t.view = 4;
    t.vatCode = 2;
    t.payItem = 9;
    t.isReimb = 2;
    t.cleared = 1;
    // Sets the flags through pointers so that the list can be checked against the record at a
    // glance. isActive is left out and set to false below, so the round trip sees both values of a
    // flag.
    for (bool* flag :
         {&t.isAppliedDiscount, &t.manualVat,    &t.isEstimate,     &t.isVatPurchase,  &t.isBeginBal,
          &t.hasPayItem,        &t.isFinChrg,    &t.isItemRcpt,     &t.received,       &t.isValAdj,
          &t.isReceipt,         &t.isPurchOrd,   &t.isSale,         &t.isVat,          &t.isPurchase,
          &t.isTaxable,         &t.noPost,       &t.toPrint,        &t.isDeposited,    &t.isDiscount,
          &t.isTransTax,        &t.isSplit,      &t.paid,           &t.usesBilledDate, &t.overridden,
          &t.liabCarryover,     &t.majorPayItem, &t.unrecordedLiab, &t.minorPayItem,   &t.manuallyClosed,
          &t.dontPrintTarg,     &t.toEmail,      &t.isLCB,          &t.isCCFee,        &t.itemFromEst}) {
        *flag = true;
    }
    t.isActive = false;
    // These three follow from other data: the line's own number, the digits of "D-77", and the
    // receivables account 2 on the sibling side. The originals must hold the same results for the
    // comparison to come out clean.
    t.thisTarg = int32_t(lineNum);
    t.documentNum = 77;
    t.transIsArOrAp = true;

    ASSERT_TRUE(store::BeginTransaction(c));
    ASSERT_TRUE(TargWrite(c, lineNum, t));
    ASSERT_TRUE(MasterWrite(c, masterNum, m));
    ASSERT_FALSE(store::EndTransaction(c, true).isSet());

    auto fresh = freshConnection();
    Master mBack;
    Target tBack;
    ASSERT_TRUE(MasterForRecNum(*fresh, masterNum, mBack, true));
    ASSERT_TRUE(TargetForRecNum(*fresh, lineNum, tBack, true));
    // The records read back carry their own number, so the originals are given it before they are
    // compared.
    m.recNum = int32_t(masterNum);
    t.recNum = int32_t(lineNum);
    // Copied across so that this member plays no part in the comparison.
    mBack.lastEditByMO = m.lastEditByMO;
    tBack.lastEditByMO = t.lastEditByMO;
    EXPECT_FALSE(mBack.IsDirtyComparedTo(m));
    EXPECT_FALSE(tBack.IsDirtyComparedTo(t));
    EXPECT_EQ(mBack.numItemTargets, 3);
    EXPECT_EQ(tBack.master, t.master);
    EXPECT_EQ(tBack.thisTarg, t.thisTarg);
    // The comparison is followed by a check of the kind: -3 must come back as a quantity and not
    // as money.
    EXPECT_TRUE(tBack.quantity.IsQty());
    EXPECT_EQ(BalCompare(tBack.quantity, Qty(-3)), 0);
}

TEST_F(TransStoreTest, StatementChargesOpenInTheRegister) {
    std::vector<uint32_t> lines;
    const uint32_t master = writeInvoice(doc->connection(), &lines);
    TransView* charge = TransViewGet(25);
    TEditType edit;
    edit.connection = freshConnection();
    // Number 0 asks for a new charge and leads to the customer register.
    EXPECT_EQ(charge->EditTrans(&edit, 0), &services.customerRegister);
    EXPECT_EQ(charge->EditTrans(&edit, master), &services.accountRegister);
    // An existing charge opens the account register on account 2 at the invoice's source line,
    // which is found from the header's number. A header that does not exist opens nothing and
    // gives null.
    EXPECT_EQ(services.registerOpened, (std::pair<int16_t, uint32_t>{2, lines[0]}));
    EXPECT_EQ(charge->EditTrans(&edit, 99999), nullptr);
}

// Covers the two ways to keep the typed address: one differing line out of five, and no name to
// compare with.
TEST_F(TransStoreTest, AddressMarkerOnlyWhenAllFiveLinesMatch) {
    TFConnection& c = doc->connection();
    Master m;
    m.addr = {QStringLiteral("Ada Ltd"), QStringLiteral("1 Main St"), QStringLiteral("Elsewhere"), QString(),
              QString()};
    // The first two lines match the name's address and the third does not ("Elsewhere" against
    // "Springfield"). Replacing the first line by the marker here would lose what was typed.
    const uint32_t n = GetNextRecNum();
    ASSERT_TRUE(MasterWrite(c, n, m, 1));
    Master back;
    ASSERT_TRUE(MasterForRecNum(*freshConnection(), n, back, true));
    EXPECT_EQ(back.addr[0], QStringLiteral("Ada Ltd"));
    // Without a name the lines are stored as typed.
    m.addr[2] = QStringLiteral("Springfield");
    // Writes the same header again under the same number. The lines now match name 1 in full, but
    // name 0 gives nothing to compare them with.
    ASSERT_TRUE(MasterWrite(c, n, m, 0));
    ASSERT_TRUE(MasterForRecNum(*freshConnection(), n, back, true));
    EXPECT_EQ(back.addr[0], QStringLiteral("Ada Ltd"));
}

// A line written as new (a number just drawn, nothing looked up) is stored as the looked-up write
// stores it; the rows differ only in their numbers.
TEST_F(TransStoreTest, ALineWrittenAsNewStoresWhatALookedUpWriteStores) {
    TFConnection& c = doc->connection();
    const uint32_t header = GetNextRecNum();
    const uint32_t looked = GetNextRecNum();
    const uint32_t fresh = GetNextRecNum();
    ASSERT_TRUE(store::BeginTransaction(c));
    // The same line is built in both rounds; only the number and the way of writing change, so a
    // difference between the rows comes from the write path.
    for (const auto& [number, how] :
         {std::pair{looked, LineWrite::Lookup}, std::pair{fresh, LineWrite::New}}) {
        Target line;
        line.view = 4;
        line.date = DateType(10, 4, 124);
        line.isSource = true;
        line.accnt = 2;
        line.siblingAccnt = 3;
        line.name = 1;
        line.amount = Money(3000);
        line.openBalance = Money(1000);
        line.document = QStringLiteral("INV-0042");
        line.memo = QStringLiteral("same");
        line.master = int32_t(header);
        EXPECT_EQ(TargWrite(c, number, line, false, how), number);
    }
    Master m;
    m.date = DateType(10, 4, 124);
    // The header names the looked-up line, so that row alone gets a firstTargOf entry. The
    // difference is expected and is taken out before the rows are compared.
    m.firstTarg = int32_t(looked);
    ASSERT_TRUE(MasterWrite(c, header, m));
    ASSERT_FALSE(store::EndTransaction(c, true).isSet());
    auto reader = freshConnection();
    store::ObjectPtr a = TargetMOForRecNum(*reader, looked, true);
    store::ObjectPtr b = TargetMOForRecNum(*reader, fresh, true);
    ASSERT_TRUE(a && b);
    QVariantMap va = a->committedValues(), vb = b->committedValues();
    // take() removes the value it answers. Once the expected differences are gone, what remains in
    // the two maps must be equal.
    for (const char* own : {"recNum", "thisTarg"}) {
        EXPECT_EQ(va.take(QString::fromLatin1(own)).toLongLong(), qint64(looked));
        EXPECT_EQ(vb.take(QString::fromLatin1(own)).toLongLong(), qint64(fresh));
    }
    // The header names the first of them as its first line.
    EXPECT_EQ(va.take(QStringLiteral("firstTargOf")).toList().size(), 1);
    EXPECT_EQ(vb.take(QStringLiteral("firstTargOf")).toList().size(), 0);
    for (auto it = va.cbegin(); it != va.cend(); ++it)
        EXPECT_EQ(it.value(), vb.value(it.key())) << it.key().toStdString();
    // The loop above goes through the keys of the first row only, so a key found just in the
    // second would pass unseen without this check.
    EXPECT_EQ(va.keys(), vb.keys());
    // Both lines were written before their header existed, yet they end up tied to it.
    EXPECT_TRUE(va.value(QStringLiteral("masterMO")).isValid());
}

// A new transaction's header goes into the object inserted for its fresh number without a look-up: the
// stored row is the one the look-up and insert of the header stores, its lines tied to it the same way.
TEST_F(TransStoreTest, AHeaderWrittenIntoItsFreshObjectStoresWhatALookedUpWriteStores) {
    TFConnection& c = doc->connection();
    store::Context* context = c.managedObjectContext();
    ASSERT_TRUE(context);
    std::vector<uint32_t> headers;
    for (bool fresh : {false, true}) {
        const uint32_t header = GetNextRecNum();
        const uint32_t first = GetNextRecNum();
        headers.push_back(header);
        ASSERT_TRUE(store::BeginTransaction(c));
        store::ObjectPtr inserted;
        // The header object is inserted and numbered before its line is written, because the line
        // names that header number. MasterWriteNew then fills this object.
        if (fresh) {
            inserted = context->insert(QStringLiteral("masters"));
            inserted->setValue(u"recNum", qint64(header));
        }
        Target line;
        line.view = 4;
        line.isSource = true;
        line.accnt = 2;
        line.name = 1;
        line.amount = Money(3000);
        line.master = int32_t(header);
        EXPECT_EQ(TargWrite(c, first, line, false, LineWrite::New), first);
        Master m;
        m.date = DateType(10, 4, 124);
        m.firstTarg = int32_t(first);
        m.transNum = 77;
        m.addr[0] = QStringLiteral("Acme");
        m.addr[1] = QStringLiteral("1 Main Street");
        // Both calls get name 1, and these address lines differ from that name's address, so the
        // typed lines are stored in either round.
        ASSERT_TRUE(fresh ? MasterWriteNew(c, header, m, 1, inserted) : MasterWrite(c, header, m, 1));
        ASSERT_FALSE(store::EndTransaction(c, true).isSet());
    }
    auto reader = freshConnection();
    store::ObjectPtr a = MasterMOForRecNum(*reader, headers[0]);
    store::ObjectPtr b = MasterMOForRecNum(*reader, headers[1]);
    ASSERT_TRUE(a && b);
    QVariantMap va = a->committedValues(), vb = b->committedValues();
    EXPECT_EQ(va.take(QStringLiteral("recNum")).toLongLong(), qint64(headers[0]));
    EXPECT_EQ(vb.take(QStringLiteral("recNum")).toLongLong(), qint64(headers[1]));
    // The related objects are different rows in the two rounds, so only the number of lines is
    // compared, and for the first line only that there is one.
    EXPECT_EQ(va.take(QStringLiteral("targets")).toList().size(), 1);
    EXPECT_EQ(vb.take(QStringLiteral("targets")).toList().size(), 1);
    for (const char* related : {"firstTargMO"}) {
        EXPECT_TRUE(va.take(QString::fromLatin1(related)).isValid());
        EXPECT_TRUE(vb.take(QString::fromLatin1(related)).isValid());
    }
    for (auto it = va.cbegin(); it != va.cend(); ++it)
        EXPECT_EQ(it.value(), vb.value(it.key())) << it.key().toStdString();
    EXPECT_EQ(va.keys(), vb.keys());
    // Exactly one row under the number: the header was written into the inserted object and not
    // added beside it.
    EXPECT_EQ(CountRecords(*reader, QStringLiteral("masters"),
                           store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(headers[1])})),
              1);
}

TEST_F(TransStoreTest, LineWritesDrawNumbersAndRefuseDuplicates) {
    TFConnection& c = doc->connection();
    Target line;
    line.accnt = 1;
    line.isSource = true;
    line.amount = Money(100);
    line.openBalance = Money(40);
    // Number 0 asks TargWrite to draw one. The number is answered and also put into the caller's
    // thisTarg.
    const uint32_t n = TargWrite(c, 0, line, false);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(uint32_t(line.thisTarg), n);
    Target back;
    ASSERT_TRUE(TargetForRecNum(*freshConnection(), n, back, true));
    EXPECT_EQ(uint32_t(back.recNum), n);
    EXPECT_EQ(back.openBalance, Money(40));
    EXPECT_FALSE(back.transIsArOrAp); // a bank account

    // A second stored line with the same number: nothing is written.
    store::ObjectPtr twin = doc->managedObjectContext()->insert(QStringLiteral("targs"));
    // Saved straight through the context, past TargWrite, which is how two rows come to share one
    // number. TargWrite cannot tell which row is meant, writes neither and answers 0.
    twin->setValue(u"recNum", qint64(n));
    ASSERT_TRUE(doc->managedObjectContext()->save());
    line.memo = QStringLiteral("changed");
    EXPECT_FALSE(TargWrite(c, n, line));

    // A change of one stored line through its before/after pair.
    const uint32_t m = TargWrite(c, 0, line, false);
    // Loads the stored line into a before and an after copy. Callers edit the after copy and save;
    // the before copy keeps the state that was read, here the memo "changed" that was set ahead of
    // the refused write.
    TargChange change(c, m);
    EXPECT_EQ(change.before.memo, QStringLiteral("changed"));
    change.after.memo = QStringLiteral("after");
    ASSERT_TRUE(change.Save(c));
    EXPECT_EQ(TargOwnRecNum(change.before), int32_t(m));
    ASSERT_TRUE(TargetForRecNum(*freshConnection(), m, back, true));
    EXPECT_EQ(back.memo, QStringLiteral("after"));
}

TEST_F(TransStoreTest, StoreObjectsArePreparedInPlaceAndDeleted) {
    TFConnection& c = doc->connection();
    store::Context& ctx = *c.managedObjectContext();
    Target line;
    line.isSource = true;
    line.accnt = 4; // payables
    line.amount = Money(-800);
    line.openBalance = Money(-800);
    line.quantity = QuantityType();
    line.openQty = Qty(1);
    line.document = QStringLiteral("B-19");
    store::ObjectPtr object = ctx.insert(QStringLiteral("targs"));
    // Copies the record into the store object, leaving it without a number. The TargWrite overload
    // for objects draws the number and works out the derived fields in the object itself.
    Target_Object2Entity(line, object.get());
    ASSERT_TRUE(TargWrite(c, 0, object));
    const uint32_t n = uint32_t(object->value(u"recNum").toLongLong());
    EXPECT_NE(n, 0u);
    EXPECT_EQ(object->value(u"thisTarg").toLongLong(), qint64(n));
    // In the store an empty amount is a decimal that is not a number. The open balance became
    // empty because it equals the amount, -800.
    EXPECT_TRUE(object->value(u"openBalance").value<store::Decimal>().isNaN());
    EXPECT_TRUE(object->value(u"openQty").value<store::Decimal>().isNaN());
    EXPECT_TRUE(object->value(u"transIsArOrAp").toBool());
    EXPECT_EQ(object->value(u"documentNum").toInt(), 19);
    // No transaction was begun here, so the write had to save by itself.
    EXPECT_FALSE(ctx.hasChanges()); // committed

    store::ObjectPtr header = ctx.insert(QStringLiteral("masters"));
    const uint32_t m = GetNextRecNum();
    ASSERT_TRUE(MasterWrite(c, m, header));
    EXPECT_TRUE(MasterMOForRecNum(*freshConnection(), m));
    ASSERT_TRUE(MasterDelete(c, m));
    ASSERT_TRUE(TargDelete(c, n));
    auto fresh = freshConnection();
    EXPECT_FALSE(MasterMOForRecNum(*fresh, m));
    EXPECT_FALSE(TargetMOForRecNum(*fresh, n, true));
}

TEST_F(TransStoreTest, LookupsOfMissingRecords) {
    TFConnection& c = doc->connection();
    EXPECT_FALSE(MasterMOForRecNum(c, 0));
    EXPECT_FALSE(TargetMOForRecNum(c, 0, false));
    EXPECT_FALSE(TargetMOForRecNum(c, 99999, true));
    EXPECT_THROW(TargetMOForRecNum(c, 99999, false), int); // not quiet: an internal error ends the program
    Master m;
    EXPECT_FALSE(MasterForRecNum(c, 99999, m, true));
    EXPECT_EQ(TargNumToMasterNum(c, 99999), 0u);
    Target t;
    EXPECT_EQ(SrcTargRead(c, 0, 0, &t), 0u);
    // With no line to find, a null target pointer is accepted.
    EXPECT_EQ(SrcTargRead(c, 5, 5, nullptr), 0u);
    EXPECT_FALSE(LinkRead(c, 12345));

    TransType trans;
    // The argument is the highest index, not the number of lines: 2 gives targs[0], targs[1] and
    // targs[2].
    trans.SetTotTargets(2);
    TargOwnRecNum(trans.targs[2]) = 77;
    trans.targs[1].thisTarg = 9;
    EXPECT_EQ(FindTarg(trans, 77), 2);
    EXPECT_EQ(FindTarg(trans, 78), 0); // continuable error, then line 0
    Target probe;
    probe.thisTarg = 9;
    EXPECT_EQ(TransGetTargOffset(trans, probe), 1);
    probe.thisTarg = 10;
    // A miss answers one past the last index, 3 for indexes 0 to 2, unlike FindTarg, which falls
    // back to 0.
    EXPECT_EQ(TransGetTargOffset(trans, probe), 3);
}

TEST_F(TransStoreTest, RecordLinksIsAllOrNothing) {
    TFConnection& c = doc->connection();
    std::vector<uint32_t> lines;
    const uint32_t master = writeInvoice(c, &lines);

    LinkList clean = {newLink(lines[1], lines[0], master, kLinkInvoiceToPayment, Money(100))};
    // A list with nothing dirty succeeds and stores nothing.
    clean[0]->isDirty = false;
    EXPECT_TRUE(RecordLinks(c, clean));
    EXPECT_TRUE(linkRecords(c).empty());

    // The second dirty link already has a record number: the first one is not left written either.
    LinkList batch = {newLink(lines[1], lines[0], master, kLinkInvoiceToPayment, Money(100)),
                      newLink(lines[2], lines[0], master, kLinkInvoiceToPayment, Money(200))};
    // A dirty link must not have a number yet, so this refuses the batch. It is placed second so
    // that the first link has to be undone.
    batch[1]->recNum = 4711;
    EXPECT_FALSE(RecordLinks(c, batch));
    EXPECT_TRUE(linkRecords(*freshConnection()).empty());
    // The writing connection is checked too: a pending record left there would go out with its
    // next save.
    EXPECT_TRUE(linkRecords(c).empty());
    // The caller's link is reset as well. If it kept a number, the second attempt below would be
    // refused.
    EXPECT_EQ(batch[0]->recNum, 0);
    EXPECT_EQ(batch[0]->sibling, 0u);
    EXPECT_FALSE(c.managedObjectContext()->hasChanges());

    // The connection works normally afterwards.
    batch[1]->recNum = 0;
    ASSERT_TRUE(RecordLinks(c, batch));
    EXPECT_EQ(linkRecords(*freshConnection()).size(), 4u);

    // Removing a stored link deletes both of its records; an unstored one only becomes deleted.
    RemoveLink(c, *batch[0]);
    EXPECT_TRUE(batch[0]->deleted);
    EXPECT_FALSE(batch[0]->isDirty);
    // Four records less the primary and its mirror leave two. The link object itself survives,
    // marked deleted and no longer dirty, so a later RecordLinks passes over it.
    EXPECT_EQ(linkRecords(*freshConnection()).size(), 2u);
    auto never = Link::link();
    never->isDirty = true;
    RemoveLink(c, *never);
    EXPECT_TRUE(never->deleted);
    EXPECT_EQ(linkRecords(*freshConnection()).size(), 2u);
}

TEST_F(TransStoreTest, QueriesOverTheCompany) {
    TFConnection& c = doc->connection();
    // In an empty file the queries answer 0, false or -1, and a date passed in keeps its value.
    EXPECT_EQ(LastMasterRec(), 0u);
    DateType date(1, 1, 120);
    EXPECT_FALSE(GetLatestTransDate(date));
    EXPECT_EQ(date, DateType(1, 1, 120));
    EXPECT_EQ(FindFirstTargForAccnt(c, 3), -1);

    std::vector<uint32_t> lines;
    const uint32_t first = writeInvoice(c, &lines);
    // A single line with no header and no source flag. It counts as a line and its date counts,
    // but it adds no transaction and does not enter the source-line cache.
    Target late;
    late.accnt = 1;
    late.date = DateType(2, 5, 124);
    TargWrite(c, 0, late, false);
    const uint32_t second = writeInvoice(c, nullptr);

    EXPECT_EQ(LastMasterRec(), second);
    ASSERT_TRUE(GetLatestTransDate(date));
    EXPECT_EQ(date, DateType(2, 5, 124));
    ASSERT_TRUE(GetEarliestTransDate(date));
    EXPECT_EQ(date, DateType(10, 4, 124));
    // Two invoices of three lines and the single line: 3 + 3 + 1 = 7.
    EXPECT_EQ(GetTotalTargets(), 7);
    EXPECT_EQ(GetTotalTransactions(), 2);
    // Both lines of this invoice on account 3 have the same date, so the amount decides: -2000
    // (lines[2]) comes before -1000 (lines[1]). The second invoice has an equal line, and the one
    // written first wins.
    EXPECT_EQ(FindFirstTargForAccnt(c, 3), int64_t(lines[2])); // the lower amount comes first
    EXPECT_EQ(FindFirstTargForAccnt(c, 4), -1);
    EXPECT_NE(first, second);

    // Load-time caches: every header, then the source lines for the document's target manager.
    EXPECT_EQ(CreateMasterCache(c), 2u);
    // Two, one source line for each invoice.
    EXPECT_EQ(CreateTargetCacheAndTargetProxies(c), 2u);
    ASSERT_TRUE(doc->targetMgr());
    EXPECT_EQ(doc->targetMgr()->targets().size(), 2u);
    CreateLinkCache(c);

    // Asked again, the ends follow each later change: a line written, one held unsaved, and its removal.
    ASSERT_TRUE(GetEarliestTransDate(date));
    Target early;
    early.accnt = 1;
    early.date = DateType(3, 2, 124);
    TargWrite(c, 0, early, false);
    ASSERT_TRUE(GetEarliestTransDate(date));
    EXPECT_EQ(date, DateType(3, 2, 124));
    store::Context& ctx = *doc->managedObjectContext();
    store::ObjectPtr unsaved = ctx.insert(QStringLiteral("targs"));
    // Set on the object but never saved, yet the next query must already take it in.
    unsaved->setValue(u"date", DateToStore(DateType(1, 1, 125)));
    ASSERT_TRUE(GetLatestTransDate(date));
    EXPECT_EQ(date, DateType(1, 1, 125));
    ctx.deleteObject(unsaved);
    ASSERT_TRUE(GetLatestTransDate(date));
    // With the unsaved line gone, the answer falls back to the single line of 2 May, so an end
    // that was kept must be worked out again after a removal.
    EXPECT_EQ(date, DateType(2, 5, 124));
    ASSERT_TRUE(GetEarliestTransDate(date));
    EXPECT_EQ(date, DateType(3, 2, 124));
}

TEST_F(TransStoreTest, CalendarAnswerOfAHeaderIsAskedOnce) {
    store::Context& ctx = *doc->managedObjectContext();
    store::ObjectPtr event = ctx.insert(QStringLiteral("iCalSettings"));
    event->setValue(u"userName", QString());
    event->setValue(u"eventType", 101);
    event->setValue(u"eventRecNum", 12);
    event->setValue(u"eventUUID", QStringLiteral("E-1"));
    ASSERT_TRUE(ctx.save());
    Master with, without, none;
    // The header is matched by its transaction number, and 12 is the number the stored event
    // names.
    with.transNum = 12;
    without.transNum = 13;
    EXPECT_TRUE(MasterGetIsAlreadyIniCal(with));
    EXPECT_FALSE(MasterGetIsAlreadyIniCal(without));
    EXPECT_FALSE(MasterGetIsAlreadyIniCal(none));
    // Cached: an event added later is not seen by the same header.
    store::ObjectPtr later = ctx.insert(QStringLiteral("iCalSettings"));
    later->setValue(u"userName", QString());
    later->setValue(u"eventType", 101);
    later->setValue(u"eventRecNum", 13);
    later->setValue(u"eventUUID", QStringLiteral("E-2"));
    ASSERT_TRUE(ctx.save());
    // The new event does name 13, but this header was asked before and keeps its first answer.
    EXPECT_FALSE(MasterGetIsAlreadyIniCal(without));
}

// ---- Pure helpers of the store layer

TEST(TransOrders, KeysOfTheFourOrders) {
    // With both flags off, related records are ordered by their number and lines by thisTarg. With
    // both on, the relation itself and the line's recNum take their places.
    EXPECT_EQ(TargOrderKeys(kTargOrderItem, false, false),
              (QStringList{"itemMO.recNum", "date", "thisTarg", "accntMO.recNum", "amount", "cogsAmount",
                           "quantity"}));
    EXPECT_EQ(TargOrderKeys(kTargOrderItem, true, true),
              (QStringList{"itemMO", "date", "recNum", "accntMO", "amount", "cogsAmount", "quantity"}));
    EXPECT_EQ(TargOrderKeys(kTargOrderAccnt, false, false).front(), QStringLiteral("accntMO.recNum"));
    // There are four orders, 0 to 3; any other number gives no keys.
    EXPECT_TRUE(TargOrderKeys(4, false, false).isEmpty());
    const QList<store::SortDescriptor> sort = GetTargOrderDescriptors(kTargOrderName, false);
    // A descending order turns all five keys round, not just the first.
    ASSERT_EQ(sort.size(), 5);
    EXPECT_TRUE(
        std::none_of(sort.begin(), sort.end(), [](const store::SortDescriptor& d) { return d.ascending; }));
}

// Walks through the choice of date. The flag picks the transaction date over the due date, and an
// empty due date falls back to the transaction date. A line that uses its billed date ignores
// both, and while that date is empty it gets the highest date.
TEST(TransAging, AgingDateOfALine) {
    Target t;
    t.date = DateType(1, 2, 124);
    t.dueDate = DateType(1, 3, 124);
    EXPECT_EQ(GetAgingDate(t, false), DateType(1, 3, 124));
    EXPECT_EQ(GetAgingDate(t, true), DateType(1, 2, 124));
    t.dueDate = DateType();
    EXPECT_EQ(GetAgingDate(t, false), DateType(1, 2, 124));
    t.usesBilledDate = true;
    EXPECT_EQ(GetAgingDate(t, false), HighDate()); // ages last
    t.billedDate = DateType(5, 2, 124);
    EXPECT_EQ(GetAgingDate(t, true), DateType(5, 2, 124));
}

TEST(TransProgress, ActivityTextCarriesTheCountEveryIncrement) {
    // The title changes at multiples of 5000, but the first count appears at 10000: the call with
    // 5000 leaves the plain title as it is.
    ProgressIndicator progress(5000);
    progress.setActivityMsg(QStringLiteral("Loading Masters"));
    EXPECT_EQ(progress.lastTitle(), QStringLiteral("Loading Masters"));
    QStringList titles;
    for (uint32_t n = 1; n <= 20001; ++n) {
        const QString before = progress.lastTitle();
        // The empty text keeps the activity named earlier, and only the count behind it changes.
        progress.setActivityMsg(QString(), true, n);
        if (progress.lastTitle() != before) {
            titles << progress.lastTitle();
        }
    }
    const QLocale locale;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Loading Masters (%1)").arg(locale.toString(10000)),
                                   QStringLiteral("Loading Masters (%1)").arg(locale.toString(15000)),
                                   QStringLiteral("Loading Masters (%1)").arg(locale.toString(20000))}));
}

// Runs the predicates over the valid types against two sets spelled out by number. An internal
// link moves the open balance of a distribution line but not of the source line, and the types in
// movesNothing leave both alone. A new link type has to be sorted into these sets.
TEST(TransLinkTypes, PredicatesOverTypes) {
    Target source;
    source.isSource = true;
    Target line;
    for (int16_t type : kValidLinkTypes) {
        const bool internal = type == 11 || type == 12 || type == 13 || type == 14 || type == 17;
        const bool movesNothing = type == 9 || type == 15 || type == 18 || type == 19;
        EXPECT_EQ(IsInternalLink(type), internal) << type;
        EXPECT_EQ(IsCreditLineLink(type), internal && type != 11) << type;
        EXPECT_EQ(LinkTypeAffectsDistOpenBal(type), !movesNothing) << type;
        EXPECT_EQ(LinkTypeAffectsSrcOpenBal(type), !movesNothing && !internal) << type;
        EXPECT_EQ(LinkTypeAffectsTargOpenBal(source, type), !movesNothing && !internal) << type;
        EXPECT_EQ(LinkTypeAffectsTargOpenBal(line, type), !movesNothing) << type;
        EXPECT_EQ(LinkTypeIsQuantity(type), type == 15 || type == 18) << type;
    }
    // The two discount types mirror each other: the invoice discount counts for 4 but not for 9,
    // the bill discount for 9 but not for 4.
    EXPECT_FALSE(LinkTypeAffectsCalcOpenBalSrcOpenBal(9, kLinkInvoiceDiscount));
    EXPECT_TRUE(LinkTypeAffectsCalcOpenBalSrcOpenBal(4, kLinkInvoiceDiscount));
    EXPECT_FALSE(LinkTypeAffectsCalcOpenBalSrcOpenBal(4, kLinkBillDiscount));
    EXPECT_TRUE(LinkTypeAffectsCalcOpenBalSrcOpenBal(9, kLinkBillDiscount));

    LinkList links;
    // The internal types and type 9 do not make a transaction linked, however many there are; a
    // single payment link does.
    for (int16_t type : {9, 11, 12, 13, 14, 17}) {
        auto link = Link::link();
        link->type = type;
        links.push_back(link);
    }
    EXPECT_FALSE(TransactionIsLinked(links));
    auto payment = Link::link();
    payment->type = kLinkInvoiceToPayment;
    links.push_back(payment);
    EXPECT_TRUE(TransactionIsLinked(links));

    // Orders: by date (then mOne), by type (then mOne).
    auto a = Link::link(), b = Link::link(), c = Link::link();
    a->date = DateType(2, 1, 124).ToNormalizedNSDate();
    b->date = DateType(1, 1, 124).ToNormalizedNSDate();
    c->date = DateType(1, 1, 124).ToNormalizedNSDate();
    a->type = 3, b->type = 4, c->type = 3;
    a->mOne = 1, b->mOne = 9, c->mOne = 5;
    LinkList sorted = {a, b, c};
    // b and c share 1 January, so mOne decides and c (5) comes before b (9); a is a day later. By
    // type, a and c share 3 and a (1) comes before c (5), with b (type 4) last.
    std::sort(sorted.begin(), sorted.end(), LinkDateCompare);
    EXPECT_EQ(sorted, (LinkList{c, b, a}));
    std::sort(sorted.begin(), sorted.end(), LinkTypeCompare);
    EXPECT_EQ(sorted, (LinkList{a, c, b}));
}

TEST(TransDocumentNumbers, LastRunOfDigits) {
    // Leading zeros and letters after the digits are dropped, and a text without digits gives 0.
    // The last case does not fit into 32 bits, so the result has to be 64 bits wide.
    const std::pair<const char*, uint64_t> cases[] = {
        {"CHK12", 12}, {"5ABC", 5}, {"ABC", 0}, {"", 0}, {"INV-0042A", 42}, {"12345678901", 12345678901ull}};
    for (auto [text, value] : cases) {
        EXPECT_EQ(ExtractDocumentNum(QString::fromLatin1(text)), value) << text;
    }
}

} // namespace

TEST_F(TransStoreTest, TheKeptLineCountFollowsSavesPendingChangesAndOtherConnections) {
    TFConnection& c = doc->connection();
    store::Context& context = *c.managedObjectContext();
    // Counts through the context on each call, as the measure for the kept total.
    auto exact = [&] { return context.count(store::FetchRequest(QStringLiteral("targs"))); };
    EXPECT_EQ(GetTotalTargets(), 0); // counted here once, then kept
    writeInvoice(c, nullptr);
    EXPECT_EQ(GetTotalTargets(), 3);

    // The document's changes not yet saved count as the context counts them.
    const store::ObjectPtr added = context.insert(QStringLiteral("targs"));
    EXPECT_EQ(GetTotalTargets(), 4);
    context.deleteObject(added);
    const std::vector<store::ObjectPtr> stored = context.fetch(store::FetchRequest(QStringLiteral("targs")));
    ASSERT_EQ(stored.size(), 3u);
    // The added line was deleted before a save and cancels out, so the total is 3 + 1 - 1 - 1 = 2.
    context.deleteObject(stored.front());
    EXPECT_EQ(GetTotalTargets(), exact());
    EXPECT_EQ(GetTotalTargets(), 2);
    ASSERT_TRUE(context.save());
    // The deletion was already counted while pending, so the save must not subtract it a second
    // time.
    EXPECT_EQ(GetTotalTargets(), 2);

    // Another connection's save is taken up from its notice.
    std::shared_ptr<store::TFCoreDataAccessHelper> edit = store::TFCoreDataAccessHelper::newEditConnection();
    writeInvoice(*edit, nullptr);
    // 2 lines and the 3 written by the other connection make 5, without a save on this one.
    EXPECT_EQ(GetTotalTargets(), 5);
    EXPECT_EQ(GetTotalTargets(), exact());
}
