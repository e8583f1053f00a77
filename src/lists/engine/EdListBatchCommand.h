#pragma once

// The saved-desktop command of an open list window: replaying it shows the list's view again.

#include "dict/BatchCommand.h"

#include <cstdint>
#include <memory>

// The saved-desktop record of an open list window (batch command 1).
inline constexpr int16_t kEdListBatchCommandKind = 1;
class EdListBatchCommand : public BatchCommand {
public:
    struct Stored {
        int16_t listId = -1;
        int16_t value = 0;
        uint8_t view = 0;
        uint8_t padding[3] = {};
    };
    static_assert(sizeof(Stored) == 8);

    EdListBatchCommand();
    void Execute() override;
    void Swap() override;
    void* GetReadWriteInfo(uint16_t* length) override;

    Stored stored;
};

class EdListBatchHandler : public BatchHandler {
public:
    EdListBatchHandler() : BatchHandler(kEdListBatchCommandKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// Registers the handler, so that the saved desktop's list windows open again (once; the list engine's
// start-up calls it).
void EdListInstallBatchHandler();
