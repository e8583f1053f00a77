#pragma once

// The saved-desktop command of the reconciliation window: the account and its delete count when the
// desktop was saved, so that a replay resumes the account only when it is still the same record.

#include "app/document/WinGlue.h"
#include "dict/BatchCommand.h"

#include <cstdint>
#include <memory>

struct ReconData;

inline constexpr int16_t kReconBatchKind = 7;

// A saved-desktop command that keeps an account and its delete count when the desktop was saved, so that
// a replay acts on the account only while it is still the same record.
class AccountBatchCommand : public BatchCommand {
public:
    struct Stored {
        int16_t accnt = 0;
        int16_t delCount = 0;
    };
    static_assert(sizeof(Stored) == 4);

    // The account's command of the kind, with its current delete count (0 for no account).
    AccountBatchCommand(int16_t kind, int16_t accnt);
    // The stored account when it exists undeleted with the stored delete count, else 0.
    int16_t ReplayAccnt() const;
    void Swap() override;
    void* GetReadWriteInfo(uint16_t* length) override;

    Stored stored;
};

class ReconBatchCommand : public AccountBatchCommand {
public:
    ReconBatchCommand();
    explicit ReconBatchCommand(int16_t accnt);
    // Reconcile with the account when it still exists with the stored delete count, else Reconcile(0).
    void Execute() override;
};

class ReconBatchHandler : public BatchHandler {
public:
    ReconBatchHandler() : BatchHandler(kReconBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// The account a replay of a stored account command acts on: the stored one when it exists, is not deleted
// and has the stored delete count, else 0. `exists` and `delCount` are what the company holds now.
int16_t ReconReplayAccnt(const AccountBatchCommand::Stored& stored, bool exists, int16_t delCount);
// Registers the handler once.
void ReconInstallBatchHandler();
// Records the window with its command while the desktop is saved.
void ReconSaveWindowRestoreInfo(TFWindowRef window, const ReconData& data);
// The window's command for the window controller; kept here until the next one is asked for.
BatchCommand* ReconNewBatchCommand(const ReconData& data);
