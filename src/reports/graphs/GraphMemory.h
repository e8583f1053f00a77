#pragma once

// An open graphs window in the saved desktop: the GraphMem40 record of an analysis (kind, dates, the
// graph-type byte and the income or expense choice), its stored form through the GraphMem_DD layout, the
// checks a stored buffer must pass before it reopens anything, and the batch command (kind 5) that writes
// and replays it.

#include "dict/BatchCommand.h"
#include "records/SettingsRecords.h"
#include "reports/graphs/GraphModel.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

inline constexpr int16_t kGraphBatchKind = 5;

// The record of an analysis; none for a zoom window (kind 1).
std::unique_ptr<GraphMem40> GraphMemNew(const CAnalyzer& analyzer);
void GraphMemIncExpButtons(const CAnalyzer& analyzer, GraphMem40& record);
int32_t GraphRestoreIncExpButtons(CAnalyzer& analyzer, const GraphMem40& record);
// The record's stored bytes in the byte order; the ends of a range that its 16-bit dates cannot hold follow
// in a trailer.
QByteArray GraphMemToDisk(const GraphMem40& record, int32_t order);
// A stored record read back; none when the bytes are short, or the record is not version 1, names a kind
// outside 0-6 or kind 1, or dates outside the macro table or the dates in use.
std::unique_ptr<GraphMem40> GraphMemFromDisk(const void* bytes, int32_t length, int32_t order);
// The date criteria of a record.
DateCritType GraphMemDates(const GraphMem40& record);

// Reopens the window a record describes (the window side installs it).
using GraphMemOpener = std::function<void(const GraphMem40& record)>;
void SetGraphMemOpener(GraphMemOpener opener);

class GraphBatchCommand : public BatchCommand {
public:
    GraphBatchCommand();
    explicit GraphBatchCommand(const CAnalyzer* analyzer);
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    void Execute() override;

    const GraphMem40* record() const { return record_.get(); }

private:
    const CAnalyzer* analyzer_ = nullptr;
    std::unique_ptr<GraphMem40> record_;
    QByteArray written_;
};

class GraphBatchHandler : public BatchHandler {
public:
    GraphBatchHandler() : BatchHandler(kGraphBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// Makes the one handler (start-up).
void GraphInstallBatchHandler();
