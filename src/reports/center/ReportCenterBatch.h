#pragma once

// The saved desktop's command that reopens the report center (kind 41): it keeps a 272-byte block of
// the desktop as it was read, never interpreting it, and replays menu command 800.

#include "dict/BatchCommand.h"

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int16_t kReportCenterBatchKind = 41;

class ReportCenterBatchCommand : public BatchCommand {
public:
    static constexpr uint16_t kBlockLength = 272;
    ReportCenterBatchCommand();
    void Execute() override;
    void* GetReadWriteInfo(uint16_t* length) override;

private:
    std::array<uint8_t, kBlockLength> block_{};
};

class ReportCenterBatchHandler : public BatchHandler {
public:
    ReportCenterBatchHandler() : BatchHandler(kReportCenterBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// Makes the handler once; it lives as long as the program.
void ReportCenterInitMod();
