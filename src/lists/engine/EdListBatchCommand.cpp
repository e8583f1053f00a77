/*
 * Reopens a saved list window: the handler makes an empty command, its eight-byte record is lent
 * out for reading or writing, and executing it shows the list in the stored view.
 */
#include "lists/engine/EdListBatchCommand.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "records/ByteOrder.h"

// ---- The saved-desktop command --------------------------------------------------------------------------

EdListBatchCommand::EdListBatchCommand() : BatchCommand(kEdListBatchCommandKind, kHostByteOrder) {}

void EdListBatchCommand::Execute() {
    // A record that was never filled still holds -1, its starting value, and opens nothing.
    if (stored.listId == -1) {
        return;
    }
    if (EdListType* list = EdListTypeToList(stored.listId)) {
        EdListPopup(list, int16_t(stored.view));
    }
}

// The view is a single byte, so it has no order to swap.
void EdListBatchCommand::Swap() {
    stored.listId = ByteSwap(stored.listId);
    stored.value = ByteSwap(stored.value);
}

void* EdListBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof stored;
    return &stored;
}

std::unique_ptr<BatchCommand> EdListBatchHandler::NewBatchCommand() {
    return std::make_unique<EdListBatchCommand>();
}

void EdListInstallBatchHandler() {
    // Registered for the life of the program; the first handler of a kind stays.
    static const EdListBatchHandler handler;
    (void)handler;
}
