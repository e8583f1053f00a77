// The audit dictionary on a real company file: one number per exact text, kept across a reopen, records
// saved through another context entering it, a rolled-back commit not leaving a text with a number that
// nothing stores, and the purge.

#include "app/document/AuditDict.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/TFVeravorAvida.h"
#include "users/UsersMgr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test opens a company file in a temporary folder and checks that the dictionary's two maps,
// text to number and number to text, agree with the stored records. putString hands out a number
// and getString leads back to the text, both through a connection whose context is later saved or
// rolled back. The fixture's open is called again after a close to see what was kept. The shell
// hooks, localizer, store environment and defaults are shared by the whole process, so TearDown
// puts them back.
class AuditDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // Runs after the storage file is set, so the preferences work on the temporary defaults.
        PrefsInit();
        InstallLocalizedStrings();
        // Copied before any of the company hooks is replaced, so TearDown can restore them all in
        // one assignment.
        hooks = companyShellHooks();
        // Reports a fixed size whatever the machine has: 512 << 20 is 536,870,912, or 512 MiB in
        // bytes.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        ASSERT_TRUE(open());
    }
    void TearDown() override {
        // The company closes first, while the hooks, localizer and store environment it was opened
        // with are still in place.
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    bool open() {
        TFError error;
        // opened counts the calls. The first passes !0, true, when no file exists yet; a later one
        // passes !1, false, and gets the file the first one left. A result of 1 means the company
        // is open.
        return TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(QStringLiteral("Acme.tf2012")),
                                                               !opened++, false, QStringLiteral("Acme"),
                                                               false, nullptr, &error) == 1;
    }
    static TFCompanyFileDoc* doc() { return TFCompanyFileDoc::currentCompanyDoc(); }
    // The request has no predicate, so it counts every dictionary record that the document's own
    // context knows.
    static int64_t stored() {
        return doc()->managedObjectContext()->count(store::FetchRequest(cAuditDictItemsTableID));
    }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Holds the address of alerts, so it must be declared after it: members are destroyed in
    // reverse order, and the presenter has to outlive this scope.
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
    int opened = 0;
};

TEST_F(AuditDictTest, EachExactTextGetsOneNumberKeptAcrossAReopen) {
    AuditDict* dict = CompanyAuditDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(CompanyAuditDict(), dict) << "made once per company";
    EXPECT_TRUE(dict->itemsByString().isEmpty());

    store::TFCoreDataAccess& c = doc()->connection();
    const uint32_t memo = dict->putString(c, QStringLiteral("Office rent"));
    ASSERT_NE(memo, 0u);
    EXPECT_EQ(dict->putString(c, QStringLiteral("Office rent")), memo);
    // Matching is exact: a changed case or a trailing blank makes a new text, so these two and the
    // first give three numbers and three records.
    const uint32_t lower = dict->putString(c, QStringLiteral("office rent"));
    const uint32_t spaced = dict->putString(c, QStringLiteral("Office rent "));
    EXPECT_NE(lower, memo);
    EXPECT_NE(spaced, memo);
    EXPECT_NE(spaced, lower);
    ASSERT_TRUE(doc()->managedObjectContext()->save());
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(dict->putString(c, QStringLiteral("Office rent")), memo) << "no second record";
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(dict->getString(c, lower), QStringLiteral("office rent"));
    // An unknown number gives an empty optional, which differs from a stored text that is itself
    // empty.
    EXPECT_FALSE(dict->getString(c, 999999).has_value());

    // A reopened company loads its texts under the same numbers.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    // Asked before CompanyAuditDict, which makes a dictionary on demand, so the null shows that
    // the close itself let go of the old one. dict is not used after this.
    EXPECT_EQ(CompanyAuditDictIfMade(), nullptr);
    EXPECT_EQ(CompanyAuditDict(), nullptr) << "no company open";
    ASSERT_TRUE(open());
    AuditDict* again = CompanyAuditDict();
    ASSERT_TRUE(again);
    // Both maps are full before any putString or getString, so the texts come from the file and
    // not from their next use.
    EXPECT_EQ(again->itemsByString().size(), 3);
    EXPECT_EQ(again->itemsByRecNum().size(), 3);
    EXPECT_EQ(again->getString(doc()->connection(), memo), QStringLiteral("Office rent"));
    EXPECT_EQ(again->putString(doc()->connection(), QStringLiteral("office rent")), lower);
    // A new text never takes a number already used, also after the reopen.
    const uint32_t fresh = again->putString(doc()->connection(), QStringLiteral("Check 1001"));
    EXPECT_FALSE(fresh == memo || fresh == lower || fresh == spaced || fresh == 0);
}

TEST_F(AuditDictTest, ARecordSavedThroughAnotherContextEntersWhenSaved) {
    AuditDict* dict = CompanyAuditDict();
    ASSERT_TRUE(dict);
    const auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(other);
    // The record is built by hand with a number of its own, going round putString, so the
    // dictionary can learn of it only from the save.
    store::ObjectPtr record = other->managedObjectContext()->insert(cAuditDictItemsTableID);
    record->setValue(u"recNum", 77);
    record->setValue(u"dictString", QStringLiteral("N1 Acme Supply"));
    EXPECT_FALSE(dict->itemsByRecNum().contains(77)) << "not before it is saved";
    ASSERT_TRUE(other->managedObjectContext()->save());
    EXPECT_EQ(dict->itemsByRecNum().value(77), QStringLiteral("N1 Acme Supply"));
    // The text side must have been entered too; otherwise putString would give the text a second
    // number instead of 77.
    EXPECT_EQ(dict->putString(doc()->connection(), QStringLiteral("N1 Acme Supply")), 77u);
}

TEST_F(AuditDictTest, ARolledBackTextIsStoredAgainWithItsNextUse) {
    AuditDict* dict = CompanyAuditDict();
    ASSERT_TRUE(dict);
    store::TFCoreDataAccess& c = doc()->connection();
    const uint32_t first = dict->putString(c, QStringLiteral("Deposit 12"));
    ASSERT_NE(first, 0u);
    // The new text can be looked up before any save, so the maps must follow a rollback as well.
    EXPECT_EQ(dict->getString(c, first), QStringLiteral("Deposit 12")) << "held until the commit";
    // The caller's commit does not happen: the new record is dropped with its changes.
    c.rollback();
    EXPECT_FALSE(dict->getString(c, first).has_value()) << "nothing stores that number";
    const uint32_t second = dict->putString(c, QStringLiteral("Deposit 12"));
    ASSERT_NE(second, 0u);
    // The number dropped by the rollback is not handed out again to the same text.
    EXPECT_NE(second, first);
    ASSERT_TRUE(doc()->managedObjectContext()->save());
    // One record, not two: only the second putString was followed by a save.
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(dict->getString(c, second), QStringLiteral("Deposit 12"));
}

TEST_F(AuditDictTest, PurgeDeletesEveryRecordAndNewTextsTakeTheNextFreeNumber) {
    AuditDict* dict = CompanyAuditDict();
    ASSERT_TRUE(dict);
    store::TFCoreDataAccess& c = doc()->connection();
    const uint32_t a = dict->putString(c, QStringLiteral("Memo A"));
    const uint32_t b = dict->putString(c, QStringLiteral("Memo B"));
    ASSERT_TRUE(doc()->managedObjectContext()->save());
    // Makes sure the purge has two records to delete, so the zero below means something.
    ASSERT_EQ(stored(), 2);

    ASSERT_TRUE(dict->purge(c));
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(dict->itemsByString().isEmpty());
    EXPECT_TRUE(dict->itemsByRecNum().isEmpty());
    EXPECT_FALSE(dict->getString(c, a).has_value());
    EXPECT_FALSE(dict->getString(c, b).has_value());
    // Peeking shows the next number without taking it, so the putString that follows must get this
    // very value. Taking a number in between would break the comparison.
    const int32_t next = doc()->peekNextFreeRecNumInPoolWithKey(kAuditDictRecNumPoolKey);
    EXPECT_EQ(dict->putString(c, QStringLiteral("Memo A")), uint32_t(next));
}

} // namespace
