#pragma once

// Batch commands: small records that say which window to open (or command to run) with which parameters,
// written out and read back in a chosen byte order. The saved desktop keeps one per open window and
// replays them when a company opens. Each kind has one handler, registered at start-up, that makes empty
// commands of its kind.

#include "records/ByteOrder.h"
#include "records/DBBuf.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess; // a connection to the company store
}
using store::TFCoreDataAccess;

inline constexpr int16_t kBatchCommandKinds = 44;

class BatchCommand : public DBBuf {
public:
    BatchCommand(int16_t kind, int32_t byteOrder) : DBBuf(byteOrder), m_kind(kind) {}

    // The command's data in the wanted order (flipped in place when the order changes).
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t order) override;
    void* GetReadBuffer(uint16_t* room) override { return GetReadWriteInfo(room); }
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;

    virtual bool CanExecute() { return true; }
    virtual void Execute() {}
    // Where the command's data lies and how long it is; the base holds only its kind.
    virtual void* GetReadWriteInfo(uint16_t* length);
    // Flips the command's own multi-byte fields; the base has none beyond its kind.
    virtual void Swap() {}
    virtual void Delete(TFCoreDataAccess*) {}

    // A 30,000-byte zeroed block, made on first use.
    uint8_t* GetStoredBuf();

    int16_t kind() const { return m_kind; }
    int16_t dataVersion() const { return m_dataVersion; }
    void setDataVersion(int16_t v) { m_dataVersion = v; }

private:
    void flipTo(int32_t order);

    std::vector<uint8_t> m_stored;
    int16_t m_dataVersion = 0;
    int16_t m_kind;
};

class BatchHandler {
public:
    // Takes the registry slot of the kind when the kind is 0 to 43 and the slot is free; the first handler of
    // a kind stays registered.
    explicit BatchHandler(int16_t kind);
    virtual ~BatchHandler();
    BatchHandler(const BatchHandler&) = delete;
    BatchHandler& operator=(const BatchHandler&) = delete;

    virtual std::unique_ptr<BatchCommand> NewBatchCommand() { return nullptr; }

    bool registered() const { return m_registered; }

private:
    int16_t m_kind;
    bool m_registered = false;
};

// The saved desktop's command that reopens a window (`open`), stored as version 1 of its kind, and the
// handler of the kind that makes it.
template <int16_t Kind, void (*Open)()>
class WindowBatchCommand : public BatchCommand {
public:
    static constexpr int16_t kKind = Kind;
    WindowBatchCommand() : BatchCommand(Kind, kHostByteOrder) { setDataVersion(1); }
    void Execute() override { Open(); }
};

template <class Command>
class WindowBatchHandler : public BatchHandler {
public:
    WindowBatchHandler() : BatchHandler(Command::kKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override { return std::make_unique<Command>(); }
};

// A new empty command of the kind from its registered handler; null for a kind without one.
std::unique_ptr<BatchCommand> BatchNewCommand(int16_t kind);

// A stored command as the desktop keeps it.
struct StoredBatchCommand {
    int16_t kind = 0;
    int16_t dataVersion = 0;
    int32_t byteOrder = 0; // 0: none stored
    QByteArray data;
};

// Writes the command's data in the wanted order.
StoredBatchCommand BatchStoreCommand(BatchCommand& command, int32_t byteOrder);
// Makes the command of the stored kind, reads the stored data into it (flipping it into memory order) and
// executes it when it can. Answers the command, or null when its kind has no handler.
std::unique_ptr<BatchCommand> BatchReplayCommand(const StoredBatchCommand& stored);

// The base of the window commands newer windows keep as archived objects.
class StoredCommand {
public:
    virtual ~StoredCommand() = default;
    virtual bool canExecute() { return true; }
    virtual void execute() {}
    virtual void deleteContent() {}
    virtual QByteArray encodeWithCoder() const { return QByteArray(); }
};
