// The Select Purchase Orders dialog on a company file started as the program starts: no vendor shows no
// orders; a vendor's open orders come with marks for the orders already chosen; a changed vendor and OK
// replace the chosen set; Cancel changes nothing; a vanished order raises the error flag. Under the
// virtual display (tests labelled screenshot) a picture of the dialog is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/TFCompanyFileDoc.h"
#include "centers/ui/POListWindow.h"
#include "centers/ui/TransWindowController.h"
#include "core/CarbonResourceMgr.h"
#include "lists/EdListDocument.h"
#include "lists/EdListName.h"
#include "purchases/PoList.h"
#include "purchases/PoSelect.h"
#include "purchases/ui/ItemRcptDialog.h"
#include "purchases/ui/PoSelDialog.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransLists.h"
#include "transactions/TransRead.h"
#include "transactions/TransRecord.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>

namespace {

using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

class PoSelDialogTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        expense = addAccount("Supplies", 12);
        Name vendor;
        vendor.type = 1;
        vendor.name = QStringLiteral("Acme Parts");
        acme = addEntry(gpNameList(), vendor);
        vendor.name = QStringLiteral("Best Tools");
        best = addEntry(gpNameList(), vendor);
        ASSERT_TRUE(expense > 0 && acme > 0 && best > 0);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(store::BeginTransaction(*connection));
        poAccount = int16_t(FindSpecialAccnt(*connection, 10, true));
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        ASSERT_GT(poAccount, 0);
    }
    template <class Record, class List>
    static int16_t addEntry(List* list, Record r) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, r);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // A purchase order to the vendor; its transaction number.
    uint32_t order(int16_t vendor, const QString& number, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 17;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = poAccount;
        t.targs[0].name = vendor;
        t.targs[0].document = number;
        t.targs[0].amount = money(-cents);
        t.targs[0].memo = QStringLiteral("Order ") + number;
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.numAccntTargs = 1;
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // Runs Select PO with `drive` answering the dialog.
    bool select(int16_t& vendor, TFSet& chosen, bool& error, const std::function<void(PoSelDialog&)>& drive) {
        bool driven = false;
        QTimer::singleShot(0, [&] {
            PoSelDialog* d = PoSelDialog::running();
            if (!d)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            driven = true;
            drive(*d);
        });
        const bool answer = PoSelect(vendor, chosen, error);
        EXPECT_TRUE(driven);
        return answer;
    }
    static void chooseVendor(PoSelDialog& d, const QString& name) {
        QComboBox* combo = d.vendorComboBox();
        combo->setFocus();
        const int wanted = combo->findText(name);
        while (combo->currentIndex() < wanted)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > wanted)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    static void toggle(PoSelDialog& d, int row) {
        d.list()->setFocus();
        d.list()->setCurrentCell(row, 0);
        QTest::keyClick(d.list()->viewport(), Qt::Key_Space);
    }
    static void press(PoSelDialog& d, QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(d.buttons()->button(which), Qt::LeftButton);
    }

    int16_t expense = 0, acme = 0, best = 0, poAccount = 0;
};

TEST_F(PoSelDialogTest, ChoosesAVendorsOpenOrders) {
    const uint32_t a1 = order(acme, QStringLiteral("101"), 5000);
    const uint32_t a2 = order(acme, QStringLiteral("102"), 7000);
    const uint32_t b1 = order(best, QStringLiteral("201"), 9000);

    // Without a vendor the list is empty; choosing one shows its orders, marked when already chosen.
    int16_t vendor = 0;
    TFSet chosen{a2};
    bool error = false;
    EXPECT_TRUE(select(vendor, chosen, error, [&](PoSelDialog& d) {
        EXPECT_EQ(d.list()->rowCount(), 0);
        chooseVendor(d, QStringLiteral("Acme Parts"));
        ASSERT_EQ(d.list()->rowCount(), 2);
        EXPECT_EQ(d.list()->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(d.list()->item(1, 0)->checkState(), Qt::Checked);
        toggle(d, 0);
        press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(vendor, acme);
    EXPECT_EQ(chosen, (TFSet{a1, a2})) << "a changed vendor replaces the set";
    EXPECT_FALSE(error);

    // Cancel leaves vendor and set alone.
    EXPECT_FALSE(select(vendor, chosen, error, [&](PoSelDialog& d) {
        chooseVendor(d, QStringLiteral("Best Tools"));
        toggle(d, 0);
        press(d, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(vendor, acme);
    EXPECT_EQ(chosen, (TFSet{a1, a2}));

    // Another vendor and OK: the set is that vendor's ticked orders.
    EXPECT_TRUE(select(vendor, chosen, error, [&](PoSelDialog& d) {
        chooseVendor(d, QStringLiteral("Best Tools"));
        toggle(d, 0);
        press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(vendor, best);
    EXPECT_EQ(chosen, (TFSet{b1}));

    // An order that vanished since the dialog listed it.
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    PoSelApply(*connection, {{999999, true}, {0, false}}, false, chosen, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(chosen, (TFSet{b1}));
}

TEST_F(PoSelDialogTest, EnterBillForReceivedItemsRecordsTheReceiptAsABill) {
    Term net30;
    net30.name = QStringLiteral("Net 30");
    net30.dueDays = 30;
    const int16_t terms = addEntry(EdListTypeToList(kTermsListID), net30);
    ASSERT_GT(terms, 0);
    auto* vendor = dynamic_cast<Name*>(EdListTypeToList(kNamesListID)->GetElement(acme));
    ASSERT_TRUE(vendor);
    Name changed = *vendor;
    changed.terms = terms;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, acme, changed), 0);
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    const int16_t payables = addAccount("Payables", 5);
    // An item receipt of Acme Parts.
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    auto e = NewTEditType();
    e->view = 19;
    TransType& t = *e->newT;
    t.date = GetSystemDate();
    ASSERT_TRUE(t.SetTotTargets(1));
    t.targs[0].accnt = payables;
    t.targs[0].name = acme;
    t.targs[0].amount = money(-4500);
    t.targs[0].memo = QStringLiteral("Received");
    t.targs[1].accnt = expense;
    t.targs[1].amount = money(4500);
    t.numAccntTargs = 1;
    ASSERT_TRUE(store::BeginTransaction(*connection));
    const int32_t receipt = RecordTrans(*connection, *e, false);
    ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
    ASSERT_GT(receipt, 0);
    turn();

    bool driven = false;
    QTimer::singleShot(0, [&] {
        ItemRcptDialog* d = ItemRcptDialog::running();
        if (!d)
            return;
        driven = true;
        QPushButton* ok = d->buttons()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled()) << "no receipt chosen yet";
        QComboBox* combo = d->vendorComboBox();
        combo->setFocus();
        while (combo->currentText() != QStringLiteral("Acme Parts") &&
               combo->currentIndex() < combo->count() - 1)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(d->list()->rowCount(), 1);
        QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {},
                          d->list()->visualItemRect(d->list()->item(0, 0)).center());
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(DocCommandIsAvailable(261));
    EXPECT_TRUE(DoMenuCommand(261, nullptr));
    turn();
    EXPECT_TRUE(driven);
    centers::TransWindowController* bill = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Bill);
    ASSERT_TRUE(bill) << "the receipt opens in the bill window";
    FormObj* save = bill->formWin() ? FormWinGetObj(bill->formWin(), 54) : nullptr;
    ASSERT_TRUE(save);
    // Save & New on a stored transaction asks first; the scripted answer is Save.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(save->viewer()), Qt::LeftButton);
    turn();
    for (const AlertRequest& shown : alerts.shown)
        if (shown.informativeText != GetIndNSString(4900, 2))
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
        std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
    TransType stored;
    ASSERT_EQ(ReadTrans(*fresh, uint32_t(receipt), stored, false), 1);
    EXPECT_EQ(stored.targs[0].view, 9) << "the receipt is now a bill";
    EXPECT_FALSE(stored.targs[0].isItemRcpt);
    EXPECT_EQ(stored.terms, terms);
}

// A saved desktop that names the purchase-order list's command (kind 12) opens the list window.
TEST_F(PoSelDialogTest, TheListsDesktopCommandOpensTheListWindow) {
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kPoListBatchKind);
    ASSERT_TRUE(dynamic_cast<POListBatchCommand*>(command.get()));
    EXPECT_EQ(command->dataVersion(), 1);
    command->Execute();
    turn();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    bool open = false;
    for (WindowControllerInfo* c : doc->windowControllers())
        open = open || dynamic_cast<centers::PurchaseOrderListWindowController*>(c) != nullptr;
    EXPECT_TRUE(open);
}

TEST_F(PoSelDialogTest, Screenshot) {
    order(acme, QStringLiteral("101"), 5000);
    const uint32_t a2 = order(acme, QStringLiteral("102"), 7000);
    int16_t vendor = acme;
    TFSet chosen{a2};
    bool error = false;
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    select(vendor, chosen, error, [&](PoSelDialog& d) {
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(testsupport::SaveScreenshot(
                &d, {}, dir + QStringLiteral("/select-purchase-orders.png"), true));
        }
        press(d, QDialogButtonBox::Cancel);
    });
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
}

} // namespace
