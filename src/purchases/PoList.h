#pragma once

// The data behind the open purchase-order list: typing a name's first letters selects the first row
// whose name starts with them (keys at most 70/60 of a second apart build on each other), and opening the
// selection opens its purchase order, or a new one when no row is selected.

#include "dict/BatchCommand.h"

#include <QString>

#include <cstdint>
#include <functional>

// The type-ahead of the list (one for the program, as the list window keeps it between keys).
class PoListTypeAhead {
public:
    static constexpr uint32_t kWindowTicks = 70; // ticks of 1/60 second
    static constexpr int kMaxKeys = 30;

    // A typed key at `ticks` (the key event's time in ticks): the first row whose name text, in upper
    // case, starts with the typed text; -1 when none matches or the key is not printable.
    int32_t key(QChar c, uint32_t ticks, int32_t rowCount, const std::function<QString(int32_t)>& nameOfRow);

    static PoListTypeAhead& shared();

private:
    uint32_t lastTicks_ = 0;
    bool any_ = false;
    QString typed_;
};

// Ticks of 1/60 second of a key event's millisecond timestamp.
inline uint32_t TicksOfMilliseconds(uint64_t ms) {
    return uint32_t(ms * 60 / 1000);
}

// Opens the purchase order of the selected row's line (0: none selected, a new purchase order).
void PoListOpenSelection(uint32_t selectedLine);

// The saved-desktop command of the purchase-order list window (kind 12, no data): its replay opens the
// window as Vendors > Open Purchase Orders does.
inline constexpr int16_t kPoListBatchKind = 12;

class POListBatchCommand : public BatchCommand {
public:
    POListBatchCommand();
    void Execute() override;
};

class POListBatchHandler : public BatchHandler {
public:
    POListBatchHandler() : BatchHandler(kPoListBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// Registers the list's batch handler once, for the program's life.
bool PoListInitMod();
