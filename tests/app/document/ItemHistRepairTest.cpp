// A company converted from the older file format gets the histories of its inventory items when it opens.

#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/kinds/ItemHistHooks.h"
#include "prefs/PrefGroups.h"
#include "purchases/ItemHist.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture keeps a company file in a temporary folder and puts the process-wide hooks it
// changes back afterwards. The test creates a company, gives it purchase lines but no histories,
// marks it as converted, closes it and reads it again from disk. The histories it then finds can
// only have come from that second open.
class ItemHistRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        path = dir.filePath(QStringLiteral("Acme.tf2012"));
        // The hooks are one table for the whole process, so the copy has to be taken before the
        // next line changes it.
        hooks = companyShellHooks();
        // The shift turns 512 MB into 536,870,912 bytes, so opening sees the same memory size on
        // every machine.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        InstallItemHistory();
    }
    void TearDown() override {
        // The company closes first, while the hooks, the localizer and the store environment that
        // it works with are still in place.
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        ItemHistResetHooks();
        ItemHistTransHooks() = ItemHistTransHookTable();
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }
    void turn() {
        // Events run on both sides of the drain, because deferred work can itself post new Qt
        // events.
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString path;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
};

TEST_F(ItemHistRepairTest, AConvertedCompanyRebuildsItsItemHistoriesAtOpen) {
    TFError error;
    ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Acme"),
                                                              false, nullptr, &error),
              1);
    {
        // The inner block ends the life of the connection and of the objects made through it
        // before the company is closed.
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        auto c = doc->prefConnection();
        store::Context& ctx = *c->managedObjectContext();
        store::ObjectPtr item = ctx.insert(QStringLiteral("items"));
        item->setValue(u"recNum", 40);
        item->setValue(u"type", 1);
        item->setValue(u"name", QStringLiteral("Widget"));
        // Bought on 20 January and 3 March (10 for 100.00, then 10 for 140.00).
        int32_t recNum = 5000;
        for (auto [date, cents] : {std::pair{DateType(20, 1, 124), 10000}, {DateType(3, 3, 124), 14000}}) {
            store::ObjectPtr line = ctx.insert(QStringLiteral("targs"));
            line->setValue(u"recNum", recNum);
            // The number goes up only here, after recNum has been set, so each line carries the
            // same value in both fields: 5000 and 5000, then 5001 and 5001.
            line->setValue(u"thisTarg", recNum++);
            line->setToOne(u"itemMO", item);
            line->setValue(u"date", DateToStore(date));
            // The division keeps whole units only, so 10000 becomes 100 and 14000 becomes 140.
            line->setValue(u"amount",
                           RecordEntity::DecimalValue(BalCreate(kBalPositive, uint32_t(cents / 100), 0)));
            line->setValue(u"quantity", RecordEntity::DecimalValue(QntyCreate(kBalPositive, 10, 0, false)));
            line->setValue(u"isPurchase", true);
        }
        // The lines have to be in the store before the close, since the second open sees only what
        // the file holds.
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
        DBWriteLong(*c, cCompanySettingsTableID, QStringLiteral("cConvertedFromCIndex"), 1);
    }
    ASSERT_TRUE(QueryCloseSystem(true, true, false));
    turn();
    ASSERT_TRUE(TFCompanyFileDoc::readFromURL(path, &error));

    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    auto c = doc->prefConnection();
    std::vector<ItemHist> h;
    ASSERT_TRUE(ItemHistRead(*c, 40, h));
    std::vector<DateType> dates;
    for (const ItemHist& r : h) {
        dates.push_back(r.date);
    }
    // Each month from the first purchase to the last has a record dated on its first day, February
    // included although nothing was bought then.
    EXPECT_EQ(dates, (std::vector<DateType>{DateType(1, 1, 124), DateType(1, 2, 124), DateType(1, 3, 124)}));
    BalType onHand, value, avg;
    // The end of March lies after both purchases: 10 + 10 gives 20 on hand, 100 + 140 gives a
    // value of 240, and 240 / 20 gives an average of 12.
    ASSERT_TRUE(ItemHistInvDataOn(*c, 40, DateType(31, 3, 124), nullptr, &onHand, &value, &avg));
    EXPECT_EQ(BalCompare(onHand, QntyCreate(kBalPositive, 20, 0, false)), 0);
    EXPECT_EQ(BalCompare(value, QntyCreate(kBalPositive, 240, 0, false)), 0);
    EXPECT_EQ(BalCompare(avg, QntyCreate(kBalPositive, 12, 0, false)), 0);
}

} // namespace
