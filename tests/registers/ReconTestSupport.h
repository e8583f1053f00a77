/*
 * Lets a test run a whole reconciliation without a real dialog. ReconTest installs a FakeHost in
 * SetUp, and the reconciliation code turns to it for its window, locks and answers. A test sets
 * the host's answer fields beforehand and reads its counters and recorded copies afterwards.
 * Results are read back through fresh connections, so they show what reached the file. The lists,
 * bridge and transaction lists depend on the open company, so setup, teardown and reopening each
 * keep a fixed order.
 */
#pragma once

// The reconciliation tests' company: the recording fixture's accounts with a credit card (11) and an
// equity account of special kind 1 (13), the lists and the save bridge, and the program's side scripted.

#include "support/BridgeDocument.h"
#include "transactions/RecordingFixture.h"

#include "core/base/RunLoop.h"
#include "lists/engine/EdListCompanyStore.h"
#include "objects/StoreSaveBridge.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "registers/Recon.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <gtest/gtest.h>

namespace recontest {

using namespace txntest;
using testsupport::BridgeDocument;

// The program's side, scripted: the window is kept, the lock granted unless refused, the dialogs
// answered as told.
class FakeHost : public ReconHost {
public:
    bool bringWindowForward() override {
        // The forward count rises only when a window is held; false tells the caller that there is
        // none to show.
        if (window)
            ++broughtForward;
        return window != nullptr;
    }
    bool openWindow(std::unique_ptr<ReconData> data) override {
        // The host becomes the owner, so the data lives until window is reset or replaced.
        window = std::move(data);
        return true;
    }
    QString requestLock(const QString& name) override {
        locksAsked << name;
        // A null string means refusal. A granted lock is the name itself, so returned can be
        // compared directly with locksAsked.
        return refuseLock ? QString() : name;
    }
    void returnLock(const QString& lock) override { returned << lock; }
    bool mayReconcile(int16_t) override { return true; }
    void warn(int16_t number, int16_t object) override { warnings.push_back({number, object}); }
    bool askAdjustment(ReconData&, ReconAdjData& adj) override {
        // Copied before the date is changed, so the record holds what was proposed and not the
        // scripted answer.
        adjustmentsAsked.push_back(adj);
        // A zero adjDate leaves the proposed date in place.
        if (adjDate.Get() != 0)
            adj.adjDate = adjDate;
        return acceptAdjustment;
    }
    bool askReport(ReconData&, ReconRptPrompt& prompt) override {
        ++reportsAsked;
        // A declined prompt is counted but left unchanged.
        if (!acceptReport)
            return false;
        prompt.reportType = reportType;
        if (reportDate.Get() != 0)
            prompt.closeDate = reportDate;
        return true;
    }
    bool askPayCard(ReconData&, ReconPayCCData& pay) override {
        ++paymentsAsked;
        // The copy keeps the payment type that was proposed, because the scripted one is written
        // only afterwards.
        offered.push_back(pay);
        if (acceptPayment)
            pay.paymentType = paymentType;
        return acceptPayment;
    }
    void presentPayment(std::shared_ptr<TEditType> edit,
                        std::shared_ptr<store::TFCoreDataAccessHelper> connection) override {
        // Both shared pointers are kept, so a test can go on working with the payment after the
        // call returns.
        presented = std::move(edit);
        paymentConnection = std::move(connection);
    }
    void retitle(ReconData&) override { ++retitles; }
    void listsReloaded(ReconData&) override { ++reloads; }
    void printReport(ReconData&, int16_t type, DateType, bool) override { printed.push_back(type); }
    void printLastReport(ReconData&, bool) override { ++reprinted; }

    std::unique_ptr<ReconData> window;
    int broughtForward = 0;
    bool refuseLock = false;
    QStringList locksAsked, returned;
    std::vector<std::pair<int16_t, int16_t>> warnings;
    std::vector<ReconAdjData> adjustmentsAsked;
    bool acceptAdjustment = true;
    DateType adjDate;
    int reportsAsked = 0;
    bool acceptReport = true;
    // In the report prompt 3 is the detail choice and 1 is no report.
    int16_t reportType = 3;
    DateType reportDate;
    std::vector<int16_t> printed;
    int reprinted = 0;
    int paymentsAsked = 0;
    std::vector<ReconPayCCData> offered;
    bool acceptPayment = false;
    uint8_t paymentType = 0;
    std::shared_ptr<TEditType> presented;
    std::shared_ptr<store::TFCoreDataAccessHelper> paymentConnection;
    int retitles = 0;
    int reloads = 0;
};

class ReconTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // Pairs of account number and type; 11 and 13 must agree with the records inserted below.
        rec.accountTypes = {{1, 0},  {2, 1}, {3, 10}, {4, 5},  {5, 13}, {6, 2},
                            {7, 12}, {8, 2}, {9, 11}, {10, 1}, {11, 6}, {13, 9}};
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, type, special] : {std::tuple{11, 6, 0}, {13, 9, 1}}) {
            store::ObjectPtr o = c.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", type);
            o->setValue(u"special", special);
            o->setValue(u"name", QStringLiteral("A%1").arg(recNum));
        }
        ASSERT_TRUE(c.save());
        // The lists are built again after the save so that they take in accounts 11 and 13.
        FreeEdlistsForDocument(EdListDocumentTable());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        document = std::make_unique<BridgeDocument>(*doc);
        bridge = std::make_unique<objects::StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        previousHost = SetReconHost(&host);
        // Reconcile(0) resumes the account kept here, so zero stops one test from picking up
        // another's account.
        PrefGetPref()->setReconAccnt(0);
        PrefGetPref()->setReconRptType(1);
    }
    void TearDown() override {
        // The window's data goes first, while the host, transaction lists and bridge it worked
        // with still exist.
        host.window.reset();
        SetReconHost(previousHost);
        TxListTermMod();
        TxListFini();
        bridge.reset();
        // Deferred work is run out after the bridge is gone and before the base fixture closes the
        // company.
        RunLoop::drainDeferred();
        RecordingTest::TearDown();
    }

    // Everything the fixture opened on its file, closed.
    void closeAll() {
        // The same order as TearDown, but the host stays installed so that reopen can carry on
        // with it.
        host.window.reset();
        TxListTermMod();
        TxListFini();
        bridge.reset();
        document.reset();
        RunLoop::drainDeferred();
        edit.reset();
        // The lists are freed before the store they were made from.
        FreeEdlistsForDocument(EdListDocumentTable());
        listStore.reset();
        closeDoc();
    }
    // The fixture's company again on another file.
    void reopen(const QString& file) {
        closeAll();
        // Set only once the old file is closed. No accounts are inserted here, so the file must
        // already hold them.
        path = file;
        openDoc();
        listStore = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(listStore.get());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        edit = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(edit);
        document = std::make_unique<testsupport::BridgeDocument>(*doc);
        bridge = std::make_unique<objects::StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
    }

    // A bank line of the amount (cents, deposits positive) against account 5, dated day/month 2024.
    uint32_t bankLine(int64_t cents, int day = 10, int month = 4) {
        TransType t;
        // The two amounts cancel out. bankLine(-2500, 5) stores kind 3 with -2500 on account 1 and
        // 2500 on account 5, dated 5 April 2024, as year 124 counts from 1900. Zero also takes
        // kind 3.
        store(cents > 0 ? 2 : 3, {{1, cents}, {5, -cents}}, &t, DateType(day, month, 124));
        return own(t, 0);
    }
    // A bank line (as bankLine makes it) reconciled by a finished reconciliation of its own, without a
    // report; 0 when the finish failed.
    uint32_t reconciledLine(int64_t cents, int day) {
        const uint32_t line = bankLine(cents, day);
        auto first = ReconNew(1);
        mark(*first, line);
        // The ending balance equals the one marked line, so for 4000 cents both are 40.00. This
        // leaves no difference as long as nothing was reconciled or marked before.
        ReconSetEndBal(*first, Money(cents));
        // The test's own setting is put back after the finish, whatever its result.
        const bool accepted = host.acceptReport;
        host.acceptReport = false;
        const bool finished = ReconFinish(*first) == 0;
        host.acceptReport = accepted;
        return finished ? line : 0;
    }
    // The line's state as another connection reads it from the file.
    int storedState(uint32_t recNum) {
        // A fresh connection cannot see another's unsaved changes. The result is 0 for unmarked, 1
        // for marked, 2 for reconciled, and -1 when the line is not found.
        auto fresh = freshConnection();
        store::ObjectPtr o = TargetMOForRecNum(*fresh, recNum, true);
        return o ? o->value(u"cleared").toInt() : -1;
    }
    int64_t masters() { return count(QStringLiteral("masters")); }
    // The account's lines in a state, and their sum, as the file holds them.
    std::pair<int, BalType> stored(int state) {
        auto fresh = freshConnection();
        int n = 0;
        BalType sum = Money(0);
        for (const store::ObjectPtr& o :
             fresh->managedObjectContext()->fetch(store::FetchRequest(cTargsTableID))) {
            Target t;
            if (!TargetForRecNum(*fresh, uint32_t(o->value(u"recNum").toInt()), t, true))
                continue;
            // Only account 1 counts. Reconciled lines of 4000, -2500 and -700 give 3 and 800 for
            // state 2.
            if (t.accnt == 1 && t.cleared == state) {
                ++n;
                sum = sum + t.amount;
            }
        }
        return {n, sum};
    }
    // Gives -1 for a missing list or line. A row is only a position, so look it up again after the
    // lists reload.
    int32_t rowOf(ReconData& d, ReconSide side, uint32_t recNum) {
        TxList* list = d.list(side);
        for (uint32_t i = 0; list && i < list->count; ++i)
            if (list->item(i).recNum() == recNum)
                return int32_t(i);
        return -1;
    }
    void mark(ReconData& d, uint32_t recNum, bool on = true) {
        // A line not among the credits is taken to be a debit.
        const ReconSide side =
            rowOf(d, ReconSide::Credits, recNum) >= 0 ? ReconSide::Credits : ReconSide::Debits;
        // A failed assertion here leaves only this helper; the calling test runs on, marked as
        // failed.
        ASSERT_TRUE(ReconMarkTrans(d, side, rowOf(d, side, recNum), on));
    }

    FakeHost host;
    ReconHost* previousHost = nullptr;
    std::unique_ptr<BridgeDocument> document;
    // Declared after document, which it is built on, so that it is destroyed first.
    std::unique_ptr<objects::StoreSaveBridge> bridge;
};

} // namespace recontest
