/*
 * Turns an open register window into a small record that can be saved with the desktop, and
 * reopens the register when the record is replayed. forWindow fills the record and its data
 * version; Execute looks up what the company holds now and lets RegReopenDecision choose. The
 * version is not among the stored bytes, yet it decides what the delete count refers to, so it
 * must be set before Execute runs.
 */
#include "registers/RegBatchCommand.h"

#include "app/document/SavedDesktop.h"
#include "records/ByteOrder.h"
#include "registers/RegWindows.h"

OpenRegBatchCommand::OpenRegBatchCommand() : BatchCommand(kOpenRegBatchKind, kHostByteOrder) {
    setDataVersion(1);
}

std::unique_ptr<OpenRegBatchCommand> OpenRegBatchCommand::forWindow(const RegData& data) {
    auto command = std::make_unique<OpenRegBatchCommand>();
    command->stored.account = data.account;
    command->stored.oneLine = data.isOneLine;
    // The count and the version change together: a customer's own count is written with version 2,
    // so the record is not read as holding the account's.
    if (data.fsCustReg) {
        command->stored.customer = data.name;
        command->stored.delCount = RegCustomerState(data.name).delCount;
        command->setDataVersion(2);
    } else {
        command->stored.delCount = RegAccountState(data.account).delCount;
    }
    return command;
}

RegReopen RegReopenDecision(const OpenRegBatchCommand::Stored& stored, int16_t format, RegEntryState account,
                            RegEntryState customer) {
    // A stored customer settles the outcome by itself, with no fallback to the account. Format 2
    // with count 3 stored and 4 found now opens nothing.
    if (stored.customer != 0) {
        if (!customer.exists)
            return RegReopen::Nothing;
        // Format 1 kept the account's delete count, which says nothing of the customer: only its
        // existence is checked. Format 2 keeps the customer's own.
        if (format >= 2 && customer.delCount != stored.delCount)
            return RegReopen::Nothing;
        return RegReopen::Customer;
    }
    if (stored.account == 0 || !account.exists || account.delCount != stored.delCount)
        return RegReopen::Nothing;
    return RegReopen::Account;
}

void OpenRegBatchCommand::Execute() {
    switch (RegReopenDecision(stored, dataVersion(), RegAccountState(stored.account),
                              RegCustomerState(stored.customer))) {
    case RegReopen::Customer:
        RegCreateCustomerUseAccnt(2, stored.customer, -1);
        break;
    case RegReopen::Account:
        RegCreate(stored.account, stored.oneLine != 0, -1);
        break;
    case RegReopen::Nothing:
        break;
    }
}

void OpenRegBatchCommand::Swap() {
    // The one-byte oneLine and filler read the same in both byte orders, so they are left out.
    stored.account = ByteSwap(stored.account);
    stored.delCount = ByteSwap(stored.delCount);
    stored.customer = ByteSwap(stored.customer);
}

void* OpenRegBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof stored;
    return &stored;
}

std::unique_ptr<BatchCommand> OpenRegBatchHandler::NewBatchCommand() {
    return std::make_unique<OpenRegBatchCommand>();
}

namespace {
std::unique_ptr<OpenRegBatchHandler> pgsOpenRegBatchHandler;
std::unique_ptr<OpenRegBatchCommand> sLastCommand;
} // namespace

void RegInstallBatchHandler() {
    if (!pgsOpenRegBatchHandler)
        pgsOpenRegBatchHandler = std::make_unique<OpenRegBatchHandler>();
}

void RegSaveWindowRestoreInfo(TFWindowRef window, const RegData& data) {
    auto command = OpenRegBatchCommand::forWindow(data);
    SaveWindowRestoreInfo(window, kOpenRegBatchKind, command.get());
}

BatchCommand* RegNewBatchCommand(const RegData& data) {
    // The static keeps ownership: the returned pointer lasts until the next call replaces the
    // command.
    sLastCommand = OpenRegBatchCommand::forWindow(data);
    return sLastCommand.get();
}

void RegReplayDesktopRecord(int16_t account, int16_t delCount, bool oneLine, int16_t customer,
                            int16_t format) {
    OpenRegBatchCommand command;
    command.stored = {account, delCount, uint8_t(oneLine ? 1 : 0), 0, customer};
    command.setDataVersion(format);
    command.Execute();
}
