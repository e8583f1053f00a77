/*
 * Stores batch commands as bytes in a chosen byte order and replays them through a table with one
 * handler per kind. Storing flips the command in place, copies its bytes and flips it back;
 * replaying makes a new command, fills its buffer, flips it to host order and executes it if it
 * can.
 */
#include "dict/BatchCommand.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A function-local static, so the table exists even for handlers constructed during static
// initialisation.
std::array<BatchHandler*, kBatchCommandKinds>& handlers() {
    static std::array<BatchHandler*, kBatchCommandKinds> slots{};
    return slots;
}

bool validKind(int16_t kind) {
    return kind >= 0 && kind < kBatchCommandKinds;
}

} // namespace

// Swaps only on a real change of order, so repeating a call does no harm.
void BatchCommand::flipTo(int32_t order) {
    if (order != byteOrder()) {
        Swap();
    }
    setByteOrder(order);
}

void* BatchCommand::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    flipTo(wantedOrder);
    return GetReadWriteInfo(length);
}

void BatchCommand::ReleaseFlippedWriteBuffer(int32_t order) {
    flipTo(order);
}

bool BatchCommand::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t) {
    flipTo(order);
    return true;
}

void* BatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof m_kind;
    return &m_kind;
}

uint8_t* BatchCommand::GetStoredBuf() {
    if (m_stored.empty()) {
        m_stored.assign(30000, 0);
    }
    return m_stored.data();
}

BatchHandler::BatchHandler(int16_t kind) : m_kind(kind) {
    // The first handler of a kind keeps the slot; a later one stays unregistered, and its
    // destructor leaves the slot alone.
    if (validKind(kind) && handlers()[size_t(kind)] == nullptr) {
        handlers()[size_t(kind)] = this;
        m_registered = true;
    }
}

BatchHandler::~BatchHandler() {
    if (m_registered) {
        handlers()[size_t(m_kind)] = nullptr;
    }
}

std::unique_ptr<BatchCommand> BatchNewCommand(int16_t kind) {
    if (!validKind(kind) || handlers()[size_t(kind)] == nullptr) {
        return nullptr;
    }
    return handlers()[size_t(kind)]->NewBatchCommand();
}

StoredBatchCommand BatchStoreCommand(BatchCommand& command, int32_t byteOrder) {
    StoredBatchCommand out;
    out.kind = command.kind();
    out.dataVersion = std::max<int16_t>(1, command.dataVersion());
    out.byteOrder = byteOrder;
    uint16_t length = 0;
    const void* data = command.GetFlippedWriteBuffer(byteOrder, &length);
    if (data != nullptr && length > 0) {
        out.data = QByteArray(static_cast<const char*>(data), length);
    }
    // Must follow the copy, as it flips the same bytes back.
    command.ReleaseFlippedWriteBuffer(kHostByteOrder);
    return out;
}

std::unique_ptr<BatchCommand> BatchReplayCommand(const StoredBatchCommand& stored) {
    std::unique_ptr<BatchCommand> command = BatchNewCommand(stored.kind);
    if (!command) {
        return nullptr;
    }
    command->setDataVersion(std::max<int16_t>(1, stored.dataVersion));
    // Set before the flip below, which compares against it; an unknown order counts as big-endian.
    command->setByteOrder(stored.byteOrder != kByteOrderUnknown ? stored.byteOrder : kByteOrderBig);
    uint16_t room = 0;
    void* place = command->GetReadBuffer(&room);
    // Excess data is dropped: with room for 2 bytes and 6 stored, 2 are copied.
    const auto n = static_cast<uint16_t>(std::min<qsizetype>(room, stored.data.size()));
    if (place != nullptr && n > 0) {
        std::memcpy(place, stored.data.constData(), n);
    }
    command->ReleaseAndFlipReadBufferPtr(kHostByteOrder, n);
    if (command->CanExecute()) {
        command->Execute();
    }
    return command;
}
