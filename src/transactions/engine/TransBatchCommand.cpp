/*
 * Saves and replays the opening of a new-transaction window: a command holds just the view, which
 * stored data can fill in through GetReadWriteInfo, and Execute hands it to EditTransFromMenu. The
 * single handler kept here makes empty commands for that data.
 */
#include "transactions/engine/TransBatchCommand.h"

#include "records/ByteOrder.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"

namespace {

std::unique_ptr<NewTransBatchHandler>& handler() {
    static std::unique_ptr<NewTransBatchHandler> h;
    return h;
}

} // namespace

NewTransBatchCommand::NewTransBatchCommand(int16_t view)
    : BatchCommand(kNewTransBatchCommandKind, kHostByteOrder) {
    stored.view = view;
}

bool NewTransBatchCommand::CanExecute() {
    return !(stored.view == 18 && TransServices().isMultiUser());
}

void NewTransBatchCommand::Execute() {
    // A command still empty has view 0 and opens nothing.
    if (stored.view != 0) {
        EditTransFromMenu(stored.view, 0);
    }
}

void NewTransBatchCommand::Swap() {
    stored.view = ByteSwap(stored.view);
}

void* NewTransBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof stored;
    return &stored;
}

std::unique_ptr<BatchCommand> NewTransBatchHandler::NewBatchCommand() {
    return std::make_unique<NewTransBatchCommand>(0);
}

std::unique_ptr<BatchCommand> NewTransCreateBatchCommand(int16_t view) {
    return std::make_unique<NewTransBatchCommand>(view);
}

void NewTransRegisterBatchHandler() {
    // A second call keeps the handler already made.
    if (!handler()) {
        handler() = std::make_unique<NewTransBatchHandler>();
    }
}

void NewTransDropBatchHandler() {
    handler().reset();
}
