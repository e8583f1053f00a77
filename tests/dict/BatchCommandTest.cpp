// The batch-command registry, byte-order flips of a command's data, and the replay of a stored command.

#include "DictTestSupport.h"

#include "dict/BatchCommand.h"

#include <vector>

namespace {

// A command kind with one 32-bit field of its own.
class CountingCommand : public BatchCommand {
public:
    explicit CountingCommand(int16_t kind) : BatchCommand(kind, kHostByteOrder) {}
    void* GetReadWriteInfo(uint16_t* length) override {
        *length = sizeof value;
        return &value;
    }
    void Swap() override {
        ++swaps;
        value = ByteSwap(value);
    }
    void Execute() override { executed.push_back(value); }

    uint32_t value = 0;
    int swaps = 0;
    static inline std::vector<uint32_t> executed;
};

class CountingHandler : public BatchHandler {
public:
    using BatchHandler::BatchHandler;
    std::unique_ptr<BatchCommand> NewBatchCommand() override { return std::make_unique<CountingCommand>(30); }
};

} // namespace

TEST_F(DictTest, TheFirstHandlerOfAKindStaysRegistered) {
    CountingHandler first(30);
    CountingHandler second(30);
    CountingHandler outOfRange(44);
    EXPECT_TRUE(first.registered());
    EXPECT_FALSE(second.registered());
    EXPECT_FALSE(outOfRange.registered());
    EXPECT_NE(BatchNewCommand(30), nullptr);
    EXPECT_EQ(BatchNewCommand(44), nullptr);
    EXPECT_EQ(BatchNewCommand(-1), nullptr);
    EXPECT_EQ(BatchNewCommand(31), nullptr); // no handler
}

TEST_F(DictTest, ACommandFlipsOnlyWhenTheOrderChanges) {
    CountingCommand c(30);
    uint16_t length = 0;
    c.GetFlippedWriteBuffer(kHostByteOrder, &length);
    EXPECT_EQ(c.swaps, 0);
    c.GetFlippedWriteBuffer(GetOppositeByteOrder(kHostByteOrder), &length);
    EXPECT_EQ(c.swaps, 1);
    c.GetFlippedWriteBuffer(GetOppositeByteOrder(kHostByteOrder), &length);
    EXPECT_EQ(c.swaps, 1);
    EXPECT_EQ(length, 4);

    // The base command's data is its 2-byte kind.
    BatchCommand base(7, kHostByteOrder);
    const void* data = base.GetFlippedWriteBuffer(kHostByteOrder, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(*static_cast<const int16_t*>(data), 7);
}

TEST_F(DictTest, AStoredCommandIsReplayedInMemoryOrder) {
    CountingHandler handler(30);
    CountingCommand c(30);
    c.value = 0x01020304;
    const StoredBatchCommand stored = BatchStoreCommand(c, kByteOrderBig);
    EXPECT_EQ(stored.data, QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(c.value, 0x01020304u); // the command itself is back in memory order

    CountingCommand::executed.clear();
    const auto replayed = BatchReplayCommand(stored);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(static_cast<CountingCommand*>(replayed.get())->value, 0x01020304u);
    EXPECT_EQ(CountingCommand::executed, std::vector<uint32_t>{0x01020304u});
    EXPECT_EQ(replayed->dataVersion(), 1);

    // Without a stored order the data is taken as big-endian.
    StoredBatchCommand noOrder = stored;
    noOrder.byteOrder = 0;
    EXPECT_EQ(static_cast<CountingCommand*>(BatchReplayCommand(noOrder).get())->value, 0x01020304u);
    StoredBatchCommand unknown = stored;
    unknown.kind = 31;
    EXPECT_EQ(BatchReplayCommand(unknown), nullptr);
}
