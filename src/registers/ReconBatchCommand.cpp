/*
 * Turns the account of a reconciliation window into a batch command and, on replay, back into an
 * account to reconcile. Saving the desktop and answering the window controller both build the
 * command from the ReconData's account. Execute checks the stored pair against the live account
 * list and passes the outcome, which may be 0, to Reconcile.
 */
#include "registers/ReconBatchCommand.h"

#include "app/document/SavedDesktop.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "registers/Recon.h"

namespace {

// Zero or negative numbers, a missing list and an element that is not an Accnt all come back as
// null, so callers test one pointer.
const Accnt* accountOf(int16_t accnt) {
    EdListType* list = accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    return list ? dynamic_cast<const Accnt*>(list->GetElement(accnt)) : nullptr;
}

std::unique_ptr<ReconBatchHandler> pgsReconBatchHandler;
std::unique_ptr<ReconBatchCommand> sLastCommand;

} // namespace

AccountBatchCommand::AccountBatchCommand(int16_t kind, int16_t accnt) : BatchCommand(kind, kHostByteOrder) {
    setDataVersion(1);
    stored.accnt = accnt;
    const Accnt* a = accnt != 0 ? accountOf(accnt) : nullptr;
    stored.delCount = a ? int16_t(a->delCount) : 0;
}

int16_t AccountBatchCommand::ReplayAccnt() const {
    const Accnt* a = accountOf(stored.accnt);
    const bool exists = a && !a->GetDeleted();
    return ReconReplayAccnt(stored, exists, exists ? int16_t(a->delCount) : int16_t(0));
}

void AccountBatchCommand::Swap() {
    stored.accnt = ByteSwap(stored.accnt);
    stored.delCount = ByteSwap(stored.delCount);
}

void* AccountBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof stored;
    return &stored;
}

int16_t ReconReplayAccnt(const AccountBatchCommand::Stored& stored, bool exists, int16_t delCount) {
    // Stored {12, 3} gives 12 while the live count is 3, and 0 once it is 4.
    return stored.accnt != 0 && exists && delCount == stored.delCount ? stored.accnt : int16_t(0);
}

ReconBatchCommand::ReconBatchCommand() : AccountBatchCommand(kReconBatchKind, 0) {}

ReconBatchCommand::ReconBatchCommand(int16_t accnt) : AccountBatchCommand(kReconBatchKind, accnt) {}

void ReconBatchCommand::Execute() {
    Reconcile(ReplayAccnt());
}

std::unique_ptr<BatchCommand> ReconBatchHandler::NewBatchCommand() {
    // Starts as {0, 0}, which replays as Reconcile(0) unless stored is filled first.
    return std::make_unique<ReconBatchCommand>();
}

void ReconInstallBatchHandler() {
    if (!pgsReconBatchHandler)
        pgsReconBatchHandler = std::make_unique<ReconBatchHandler>();
}

void ReconSaveWindowRestoreInfo(TFWindowRef window, const ReconData& data) {
    ReconBatchCommand command(data.accnt);
    SaveWindowRestoreInfo(window, kReconBatchKind, &command);
}

BatchCommand* ReconNewBatchCommand(const ReconData& data) {
    // The result is borrowed: the next call destroys it.
    sLastCommand = std::make_unique<ReconBatchCommand>(data.accnt);
    return sLastCommand.get();
}
