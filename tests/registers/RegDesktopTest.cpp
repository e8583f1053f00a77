// The register window's saved-desktop record: its eight bytes in either byte order, the format it is
// replayed with, and which records reopen a register.

#include "records/ByteOrder.h"
#include "registers/RegBatchCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(RegDesktopTest, TheEightBytesRoundTripInTheOtherByteOrder) {
    RegInstallBatchHandler();
    OpenRegBatchCommand command;
    command.stored = {0x0102, 0x0304, 1, 0, 0x0506};
    command.setDataVersion(2);
    const int32_t other = kHostByteOrder == kByteOrderBig ? kByteOrderLittle : kByteOrderBig;
    const StoredBatchCommand stored = BatchStoreCommand(command, other);
    ASSERT_EQ(stored.data.size(), 8);
    EXPECT_EQ(stored.kind, kOpenRegBatchKind);
    EXPECT_EQ(stored.dataVersion, 2);
    // Big-endian on the wire when the host is little-endian, and the other way round.
    const QByteArray expected = other == kByteOrderBig ? QByteArray("\x01\x02\x03\x04\x01\x00\x05\x06", 8)
                                                       : QByteArray("\x02\x01\x04\x03\x01\x00\x06\x05", 8);
    EXPECT_EQ(stored.data, expected);
    // The command in memory is as it was.
    EXPECT_EQ(command.stored.account, 0x0102);

    // Replaying makes a command of the handler, flips it back and keeps the saved format. (Nothing opens:
    // the company has no such account.)
    std::unique_ptr<BatchCommand> back = BatchReplayCommand(stored);
    auto* reg = dynamic_cast<OpenRegBatchCommand*>(back.get());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->stored.account, 0x0102);
    EXPECT_EQ(reg->stored.delCount, 0x0304);
    EXPECT_EQ(reg->stored.oneLine, 1);
    EXPECT_EQ(reg->stored.customer, 0x0506);
    EXPECT_EQ(reg->dataVersion(), 2);

    // A record saved without a format replays as format 1.
    StoredBatchCommand old = stored;
    old.dataVersion = 0;
    back = BatchReplayCommand(old);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dataVersion(), 1);
}

TEST(RegDesktopTest, OnlyARecordThatStillMatchesReopens) {
    using S = OpenRegBatchCommand::Stored;
    const RegEntryState none{}, count3{true, 3}, count4{true, 4};
    struct Case {
        const char* what;
        S stored;
        int16_t format;
        RegEntryState account, customer;
        RegReopen opens;
    };
    const Case cases[] = {
        {"account as saved", S{7, 3, 0, 0, 0}, 1, count3, none, RegReopen::Account},
        {"account deleted and made again", S{7, 3, 0, 0, 0}, 1, count4, none, RegReopen::Nothing},
        {"account gone", S{7, 3, 0, 0, 0}, 1, none, none, RegReopen::Nothing},
        {"no account", S{0, 0, 0, 0, 0}, 1, count3, none, RegReopen::Nothing},
        {"customer, format 2, same count", S{2, 3, 0, 0, 5}, 2, count4, count3, RegReopen::Customer},
        {"customer, format 2, changed count", S{2, 3, 0, 0, 5}, 2, count3, count4, RegReopen::Nothing},
        {"customer, format 1, exists", S{2, 9, 0, 0, 5}, 1, count3, count4, RegReopen::Customer},
        {"customer, format 1, gone", S{2, 9, 0, 0, 5}, 1, count3, none, RegReopen::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegReopenDecision(c.stored, c.format, c.account, c.customer), c.opens);
    }
}

} // namespace
