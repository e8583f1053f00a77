// The reconciliation window's desktop record and menu items: four bytes in the other byte order, a
// replay that resumes the account only while it is the same record, the Reconcile item retitled for a
// card and the open-register item enabled only with an account.

#include "ReconTestSupport.h"

#include "core/base/Undo.h"
#include "records/ByteOrder.h"
#include "registers/ReconBatchCommand.h"

#include <gtest/gtest.h>

namespace {

using recontest::ReconTest;

// The desktop record: four bytes in the other byte order; a replay resumes the account only while it
// is the same record. The menu items: Reconcile retitled for a card, open register only with an account.
TEST_F(ReconTest, DesktopRecordAndMenuItems) {
    ReconInstallBatchHandler();
    ReconBatchCommand command(1);
    command.stored.delCount = 0x0203;
    const int32_t other = kHostByteOrder == kByteOrderBig ? kByteOrderLittle : kByteOrderBig;
    const StoredBatchCommand saved = BatchStoreCommand(command, other);
    EXPECT_EQ(saved.kind, kReconBatchKind);
    EXPECT_EQ(saved.dataVersion, 1);
    EXPECT_EQ(saved.data,
              other == kByteOrderBig ? QByteArray("\x00\x01\x02\x03", 4) : QByteArray("\x01\x00\x03\x02", 4));
    // The replay runs the command: the stored delete count is stale and nothing was left, so the window
    // opens without an account.
    std::unique_ptr<BatchCommand> back = BatchReplayCommand(saved);
    auto* recon = dynamic_cast<ReconBatchCommand*>(back.get());
    ASSERT_TRUE(recon);
    ASSERT_TRUE(host.window);
    EXPECT_EQ(host.window->accnt, 0);
    host.window.reset();
    EXPECT_EQ(recon->stored.accnt, 1);
    EXPECT_EQ(recon->stored.delCount, 0x0203);
    using S = ReconBatchCommand::Stored;
    EXPECT_EQ(ReconReplayAccnt(S{7, 3}, true, 3), 7);
    EXPECT_EQ(ReconReplayAccnt(S{7, 3}, true, 4), 0); // deleted and made again
    EXPECT_EQ(ReconReplayAccnt(S{7, 3}, false, 3), 0);
    EXPECT_EQ(ReconReplayAccnt(S{0, 0}, true, 0), 0);

    // Executing: the account as saved opens; a stale delete count falls back to the one that was left.
    PrefGetPref()->setReconAccnt(11);
    ReconBatchCommand now(1);
    EXPECT_EQ(now.stored.accnt, 1);
    now.Execute();
    ASSERT_TRUE(host.window);
    EXPECT_EQ(host.window->accnt, 1);
    host.window.reset();
    recon->stored.delCount = 5;
    recon->Execute();
    ASSERT_TRUE(host.window);
    EXPECT_EQ(host.window->accnt, 11);
    host.window.reset();

    struct Item : TFValidatedItem {
        int t;
        bool titled;
        QString title;
        Item(int tag, bool canTitle) : t(tag), titled(canTitle) {}
        int tag() const override { return t; }
        bool canTakeTitle() const override { return titled; }
        void setTitle(const QString& s) override { title = s; }
    };
    Item bank(141, true), card(141, true), untitled(141, false), other142(142, true);
    EXPECT_TRUE(Recon::validateUserInterfaceItem(1, bank));
    EXPECT_EQ(bank.title, QStringLiteral("Reconcile…"));
    EXPECT_TRUE(Recon::validateUserInterfaceItem(11, card));
    EXPECT_EQ(card.title, QStringLiteral("Reconcile Credit Card…"));
    EXPECT_TRUE(Recon::validateUserInterfaceItem(1, untitled));
    EXPECT_TRUE(untitled.title.isEmpty());
    EXPECT_FALSE(Recon::validateUserInterfaceItem(1, other142));
    auto d = ReconNew(0);
    EXPECT_FALSE(ReconForm::validateUserInterfaceItem(*d, 142, false));
    d = ReconNew(1);
    EXPECT_TRUE(ReconForm::validateUserInterfaceItem(*d, 142, false));
    EXPECT_FALSE(ReconForm::validateUserInterfaceItem(*d, 142, true));
    EXPECT_FALSE(ReconForm::validateUserInterfaceItem(*d, 141, false));
}

} // namespace
