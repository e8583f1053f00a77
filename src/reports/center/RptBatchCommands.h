#pragma once

// The saved desktop's commands for report windows. Kind 38 keeps a report packed as a memorized-report
// record of the company file and names it by record number; kind 3 carries the packed report itself and is
// only ever read from older desktops. Both are stored in files the user can change, so what they read is
// checked before anything opens; a command that cannot be read opens nothing.

#include "dict/BatchCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class ReportDefType;

inline constexpr int16_t kStdRptBatchKind = 3;
inline constexpr int16_t kSavedRptBatchKind = 38;
// The room offered for a kind-3 report while it is read.
inline constexpr uint16_t kStdRptReadRoom = 30000;

class StdRptBatchCommand : public BatchCommand {
public:
    StdRptBatchCommand();

    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    void Execute() override;

    // The packed report as read, and the byte order it was stored in.
    const std::vector<uint8_t>& packed() const { return packed_; }
    int32_t packedOrder() const { return packedOrder_; }
    // The report Execute opened (null when it opened none).
    ReportDefType* opened() const { return opened_; }

private:
    std::vector<uint8_t> packed_;
    int32_t packedOrder_ = 1;
    ReportDefType* opened_ = nullptr;
};

class SavedRptBatchCommand : public BatchCommand {
public:
    SavedRptBatchCommand();
    SavedRptBatchCommand(uint32_t recNum, uint16_t size);
    // Packs the report and stores it as a new record through the connection (null: packs only).
    SavedRptBatchCommand(store::TFCoreDataAccess* access, ReportDefType* report);

    void* GetReadWriteInfo(uint16_t* length) override;
    void Swap() override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    void Execute() override;
    // Deletes the stored record once; a null connection means the current company's.
    void Delete(store::TFCoreDataAccess* access) override;

    uint32_t recNum() const { return stored_.recNum; }
    uint16_t size() const { return stored_.size; }
    ReportDefType* opened() const { return opened_; }

private:
    struct Stored {
        uint32_t recNum = 0;
        uint16_t size = 0;
        uint16_t pad = 0;
    };
    static_assert(sizeof(Stored) == 8);
    Stored stored_;
    ReportDefType* opened_ = nullptr;
};

class StdRptBatchHandler : public BatchHandler {
public:
    StdRptBatchHandler() : BatchHandler(kStdRptBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

class SavedRptBatchHandler : public BatchHandler {
public:
    SavedRptBatchHandler() : BatchHandler(kSavedRptBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// Makes the two handlers once; they live as long as the program.
void RptRegisterBatchHandlers();

// The command that brings the report's window back: none for a report kept off the desktop.
std::unique_ptr<SavedRptBatchCommand> RptDesktopCommand(store::TFCoreDataAccess* access,
                                                        ReportDefType* report);
