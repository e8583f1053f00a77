#pragma once
// A company file for billing time and costs: customer 1 is the job, name 3 a vendor, service item 1
// ("Labor", 40.00 an hour, posting to income account 3) and the fixture's accounts; activities and cost
// lines are stored on it as the program stores them.

#include "RecordingFixture.h"

#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/billing/BillableCosts.h"
#include "timejobs/billing/BillableLines.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <QProcess>

namespace txntest {

class BillableTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, name, price, desc] :
             {std::tuple{1, "Labor", 4000, "Carpentry labor"}, std::tuple{3, "Design", 0, "Design work"}}) {
            store::ObjectPtr o = RecNumToObject(QStringLiteral("items"), c, recNum);
            ASSERT_TRUE(o);
            Item i;
            Entity2Object(*o, i);
            i.name = QString::fromLatin1(name);
            i.desc = QString::fromLatin1(desc);
            i.salesPrice = RecordAmounts::make(Money(price));
            i.postAccnt = 3;
            i.type = 0;
            Object2Entity(i, *o);
        }
        ASSERT_TRUE(c.save());
        // The group and subtotal items, as a company that has billed before has them.
        ASSERT_NE(FindSpecialItem(*edit, 1), 0);
        ASSERT_NE(FindSpecialItem(*edit, 3), 0);
        FreeEdlistsForDocument(EdListDocumentTable());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }

    // A billable activity of customer 1 for the hours of item 1, stored through the main connection.
    int32_t activity(int hours, DateType date, int16_t item = 1, const QString& note = QString(),
                     int16_t status = kTActBillable) {
        FTimeActivityFType a;
        a.employee = 4;
        a.job = 1;
        a.item = item;
        a.date = date;
        a.duration = Qty(hours);
        a.actNote = note.isEmpty() ? EmptyText() : note;
        TActSetStatus(a.bits, status);
        return FTimeActWrite(doc->connection(), 0, a);
    }
    int16_t status(int32_t recNum) {
        FTimeActivityFType a;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        EXPECT_TRUE(FTimeActRead(*c, DateType(), recNum, a));
        return TActStatus(a.bits);
    }
    // A check from the bank paying vendor 3 whose expense line (account 7) is a cost of customer 1.
    uint32_t expenseCost(int64_t cents, const QString& memo = QStringLiteral("Lumber")) {
        TransType check;
        store(1, {{1, -cents}, {7, cents, 1}}, &check);
        const uint32_t line = own(check, 1);
        TargChange change(*edit, line);
        change.after.memo = memo;
        change.after.siblingName = 3;
        EXPECT_TRUE(change.Save(*edit));
        return line;
    }
    int16_t isReimb(uint32_t line) {
        Target t;
        EXPECT_TRUE(TargetForRecNum(*freshConnection(), line, t, true));
        return t.isReimb;
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Every transaction's posting lines sum to zero (subtotal and group lines hold totals, no account).
    void expectBalanced() {
        EXPECT_EQ(sqlite(QStringLiteral(
                      "SELECT ZMASTERMO FROM ZTARGS WHERE ZACCNTMO IS NOT NULL GROUP BY ZMASTERMO "
                      "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                  QString());
    }
    // A window's state over the transaction for customer 1, its lists filled from the store.
    std::unique_ptr<TmExpEdit> window(TransType& t, int16_t kind = kTmExpInvoice) {
        auto s = std::make_unique<TmExpEdit>();
        s->customerJob = 1;
        s->formKind = kind;
        s->trans = &t;
        s->original = std::make_unique<TransType>(t);
        s->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        s->userSuppliedDate = DateType(20, 4, 124);
        EXPECT_TRUE(TmExpFillLists(*s));
        return s;
    }
};

} // namespace txntest
