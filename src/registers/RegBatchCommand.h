#pragma once

// The saved-desktop command of a register window: which account (or customer) to reopen, with the delete
// count that tells a record kept since the save from one deleted and made again, and the line mode. Kept
// apart from the register windows because the batch-command layer has a connection type of its own.

#include "app/document/WinGlue.h"
#include "dict/BatchCommand.h"
#include "registers/RegWindows.h"

#include <cstdint>
#include <memory>

struct RegData;

inline constexpr int16_t kOpenRegBatchKind = 0;

class OpenRegBatchCommand : public BatchCommand {
public:
    struct Stored {
        int16_t account = 0;
        int16_t delCount = 0; // the account's; format 2 with a customer: the customer's
        uint8_t oneLine = 0;
        uint8_t filler = 0;
        int16_t customer = 0; // 0 for none
    };
    static_assert(sizeof(Stored) == 8);

    OpenRegBatchCommand();
    // From an open register: format 2 for a customer register, else 1.
    static std::unique_ptr<OpenRegBatchCommand> forWindow(const RegData& data);
    void Execute() override;
    void Swap() override;
    void* GetReadWriteInfo(uint16_t* length) override;

    Stored stored;
};

class OpenRegBatchHandler : public BatchHandler {
public:
    OpenRegBatchHandler() : BatchHandler(kOpenRegBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// What a replay of the stored record opens, given what the company holds now of its account and customer.
enum class RegReopen : uint8_t { Nothing, Account, Customer };
RegReopen RegReopenDecision(const OpenRegBatchCommand::Stored& stored, int16_t format, RegEntryState account,
                            RegEntryState customer);

// RegInstallBatchHandler, RegSaveWindowRestoreInfo and RegNewBatchCommand are declared with the windows.
