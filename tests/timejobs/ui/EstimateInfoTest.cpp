// The estimate remembered on a customer:job, kept by the time-and-jobs notices in the running program.

#include "support/ProgramCompany.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/module/TEJCompany.h"
#include "timejobs/module/TEJModule.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

using programtest::turn;

BalType dollars(uint32_t n) {
    return BalCreate(kBalPositive, n, 0);
}

// Fixture for tests that drive the estimate notices by hand. The recorded() and deleted() helpers
// post notices without writing any transaction, so record numbers such as 500 are made up and need
// not exist in the company.
class EstimateInfoTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the customers would be written even though the company setup had failed.
        if (HasFatalFailure())
            return;
        acme = customer("Acme Builders");
        birch = customer("Birch Homes");
        ASSERT_TRUE(acme > 0 && birch > 0);
    }
    // Writes one element to the names list in its own transaction and returns its record number,
    // or 0 when the transaction does not end well. SetUp relies on that 0 to stop the test.
    static int16_t customer(const char* name) {
        Name n(0);
        n.type = 0;
        n.name = QString::fromLatin1(name);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 1, 0, n);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // The notice the transaction engine posts after recording an estimate (a change of one recorded
    // for `earlier` when given).
    static void recorded(uint32_t recNum, int16_t job, uint32_t total, int16_t earlier = 0) {
        // The notice carries a bare pointer to this local, so it has to outlive both NotifyAll and
        // the turn() below.
        TEditType edit;
        edit.newT = std::make_shared<TransType>();
        edit.newT->targs.resize(1);
        // View 24 is the same type number the last test passes to CreateSimpleTrans for a real
        // estimate.
        edit.newT->targs[0].view = 24;
        edit.newT->targs[0].name = job;
        edit.newT->targs[0].amount = dollars(total);
        if (earlier != 0) {
            edit.recMode = 1;
            // A copy of the transaction, not a second pointer to it, so that changing the name
            // here leaves newT alone. With job birch and earlier acme, newT names birch, oldT
            // names acme, and both keep the same total.
            edit.oldT = std::make_shared<TransType>(*edit.newT);
            edit.oldT->targs[0].name = earlier;
        }
        NotifyAll(true, earlier ? NOTIFY_TRANSMAYCHANGE : NOTIFY_TRANSMAYADD, kNotificationSourceLocal,
                  qint64(recNum), NoticeValue::pointer(&edit),
                  NoticeValue::pointer(&TFCompanyFileDoc::currentCompanyDoc()->connection()));
        turn();
    }
    // Posts the two delete notices back to back. The first carries the transaction itself, the
    // second only a record number; they are separate parameters so that a test can make them
    // disagree.
    static void deleted(uint32_t first, uint32_t second, int16_t job) {
        auto held = std::make_shared<TransType>();
        held->targs.resize(1);
        held->targs[0].view = 24;
        held->targs[0].name = job;
        NotifyAll(true, NOTIFY_TRANSMAYDELETE1, kNotificationSourceLocal, qint64(first),
                  NoticeValue::holding(held));
        NotifyAll(true, NOTIFY_TRANSMAYDELETE2, kNotificationSourceLocal, qint64(second));
        turn();
    }

    int16_t acme = 0, birch = 0;
};

} // namespace

// The steps build on each other: each expectation depends on what the earlier notices left behind.
TEST_F(EstimateInfoTest, TheEstimateFollowsItsCustomerJob) {
    recorded(500, acme, 1200);
    EXPECT_EQ(TMNameGetEstimateRecNum(acme), 500u);
    // Moved to another customer:job: the first keeps nothing.
    recorded(500, birch, 1200, acme);
    // Record number 0 means that no estimate is remembered.
    EXPECT_EQ(TMNameGetEstimateRecNum(acme), 0u);
    uint32_t recNum = 0;
    BalType total;
    TMNameGetInfo(birch, &recNum, &total);
    EXPECT_EQ(recNum, 500u);
    EXPECT_EQ(BalCompare(total, dollars(1200)), 0);
    // A second estimate of the same customer:job takes the place of the first.
    recorded(501, birch, 300);
    EXPECT_EQ(TMNameGetEstimateRecNum(birch), 501u);
    // A delete clears it only when both notices name the estimate.
    deleted(501, 777, birch);
    EXPECT_EQ(TMNameGetEstimateRecNum(birch), 501u);
    // The whole pair is posted again, this time with matching numbers.
    deleted(501, 501, birch);
    EXPECT_FALSE(TMNameHasEstimate(birch));
}

TEST_F(EstimateInfoTest, AMergedAwayEstimateGoesToTheSurvivor) {
    recorded(500, acme, 1200);
    recorded(600, birch, 50);
    // The key packs the name's record number above the low 16 bits and the list's id within them:
    // record 5 would give 327680 plus the id. The survivor travels separately and unpacked in the
    // second notice.
    NotifyAll(true, NOTIFY_EDLISTABOUTMERGE, kNotificationSourceLocal, qint64((acme << 16) | kNamesListID));
    NotifyAll(true, NOTIFY_EDLISTMAYMERGE, kNotificationSourceLocal, qint64((acme << 16) | kNamesListID),
              qint64(birch));
    turn();
    // The estimate of the name merged away wins: 500 replaces the survivor's own 600.
    EXPECT_EQ(TMNameGetEstimateRecNum(birch), 500u);
}

// Whether the company holds estimates is asked of the estimates' own account when the file opens: lines
// on an account of another kind (other expense, say) are no estimates.
TEST_F(EstimateInfoTest, TheCompanyHoldsEstimatesOnlyWhenTheEstimatesAccountHasALine) {
    // These accounts serve all the steps, whose lambdas capture them by reference.
    const int16_t bank = addAccount("Operating", 0);
    const int16_t penalties = addAccount("Penalties", kAccntOtherExpense);
    const int16_t income = addAccount("Design Income", 10);
    ASSERT_TRUE(bank > 0 && penalties > 0 && income > 0);
    struct Step {
        const char* what;
        std::function<bool(store::TFCoreDataAccess&)> record;
        bool hasEstimates;
    };
    // The steps run against one company that is never reset, so order matters: the three that
    // expect no estimates must come before the one that records an estimate.
    const Step steps[] = {
        {"a new company", nullptr, false},
        {"a check to an other-expense account",
         [&](store::TFCoreDataAccess& c) {
             return CreateSimpleTrans(c, 3, TransServices().newTransDate(), bank, penalties,
                                      BalCreate(kBalNegative, 25, 0), 0, QStringLiteral("Late fee"), 0,
                                      0) > 0;
         },
         false},
        {"the estimates' account made without a line",
         [&](store::TFCoreDataAccess& c) {
             store::BeginTransaction(c);
             const bool made = FindSpecialAccnt(c, 14, false) > 0;
             // The flag is handed to EndTransaction, and the step succeeds only if the account was
             // obtained and ending the transaction reported no error.
             return !store::EndTransaction(c, made).isSet() && made;
         },
         false},
        {"one estimate",
         [&](store::TFCoreDataAccess& c) {
             // The account is looked up when the step runs, not when the table is built, so the
             // lookup comes after the previous step has finished.
             return CreateSimpleTrans(c, 24, TransServices().newTransDate(),
                                      int16_t(TransServices().findSpecialAccnt(kSpecialEstimates)), income,
                                      dollars(400), acme, QStringLiteral("Kitchen"), 0, 0) > 0;
         },
         true},
    };
    for (const Step& step : steps) {
        // The first step has no action and checks the company just as the setup left it.
        if (step.record) {
            // The connection is scoped to this block, so it is gone before the company is
            // reopened.
            auto c = store::TFCoreDataAccessHelper::newEditConnection();
            ASSERT_TRUE(c && step.record(*c)) << step.what;
            turn();
        }
        ASSERT_TRUE(reopenWithDesktop()) << step.what;
        EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->hasEstimates(), step.hasEstimates) << step.what;
        // The time-and-jobs side must give the same answer as the company document.
        EXPECT_EQ(TEJDataHasEstimates(), step.hasEstimates) << step.what;
    }
}
