#pragma once

// The saved-desktop command of a new-transaction window: replaying it opens a new transaction of the view
// again.

#include "dict/BatchCommand.h"

#include <cstdint>
#include <memory>

inline constexpr int16_t kNewTransBatchCommandKind = 2;

class NewTransBatchCommand : public BatchCommand {
public:
    // The stored data: the view in a 4-byte area; only the view is flipped between byte orders.
    struct Stored {
        int16_t view = 0;
        uint8_t padding[2] = {};
    };
    static_assert(sizeof(Stored) == 4);

    explicit NewTransBatchCommand(int16_t view = 0);
    // Not in a shared company for the item adjustment (view 18).
    bool CanExecute() override;
    void Execute() override;
    void Swap() override;
    void* GetReadWriteInfo(uint16_t* length) override;

    Stored stored;
};

class NewTransBatchHandler : public BatchHandler {
public:
    NewTransBatchHandler() : BatchHandler(kNewTransBatchCommandKind) {}
    // An empty command (view 0) for the stored data to fill.
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

std::unique_ptr<BatchCommand> NewTransCreateBatchCommand(int16_t view);

// The handler of the kind, made and registered at start-up and dropped at the end.
void NewTransRegisterBatchHandler();
void NewTransDropBatchHandler();
