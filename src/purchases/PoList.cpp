/*
 * Finds the row for a typed prefix, opens the order of a selected line and supplies the batch
 * command that reopens the list window. The prefix and the time of the last key persist in one
 * shared object, so successive calls build on each other. PoListInitMod keeps the handler in a
 * static, and the handler makes the commands.
 */
#include "purchases/PoList.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "purchases/PoListCrit.h"
#include "transactions/engine/TransEdit.h"

namespace {
constexpr int32_t kOpenPurchaseOrdersCommand = 285;
} // namespace

PoListTypeAhead& PoListTypeAhead::shared() {
    static PoListTypeAhead t;
    return t;
}

int32_t PoListTypeAhead::key(QChar c, uint32_t ticks, int32_t rowCount,
                             const std::function<QString(int32_t)>& nameOfRow) {
    const ushort u = c.unicode();
    // A rejected key returns before any state changes, so the prefix and its time survive it.
    if (u < 32 || u > 126 || rowCount <= 0) {
        return -1;
    }
    // Each accepted key restarts the window: B at tick 100 and O at 170 give BO, while O at 171
    // starts afresh.
    if (any_ && ticks - lastTicks_ <= kWindowTicks) {
        if (typed_.size() < kMaxKeys) {
            typed_ += c.toUpper();
        }
    } else {
        typed_ = QString(c.toUpper());
    }
    any_ = true;
    lastTicks_ = ticks;
    for (int32_t row = 0; row < rowCount; ++row) {
        if (nameOfRow(row).toUpper().startsWith(typed_)) {
            return row;
        }
    }
    return -1;
}

void PoListOpenSelection(uint32_t selectedLine) {
    if (selectedLine != 0) {
        EditTrans(0, selectedLine, 10, nullptr, 0, 0, nullptr);
    } else {
        EditTrans(0, 0, kViewPurchaseOrder, nullptr, 0, 0, nullptr);
    }
}

POListBatchCommand::POListBatchCommand() : BatchCommand(kPoListBatchKind, kHostByteOrder) {
    setDataVersion(1);
}

void POListBatchCommand::Execute() {
    if (TFCompanyFileDoc::currentCompanyDoc())
        ObeyCommand(kOpenPurchaseOrdersCommand,
                    menuCommandServices().mainWindow ? menuCommandServices().mainWindow() : TFWindowRef());
}

std::unique_ptr<BatchCommand> POListBatchHandler::NewBatchCommand() {
    return std::make_unique<POListBatchCommand>();
}

bool PoListInitMod() {
    static std::unique_ptr<POListBatchHandler> handler;
    if (!handler)
        handler = std::make_unique<POListBatchHandler>();
    return true;
}
