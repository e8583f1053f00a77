/*
 * Reopens the report center from a batch command by issuing its menu command, with one handler
 * creating the commands.
 */
#include "reports/center/ReportCenterBatch.h"

#include "app/document/MenuCommands.h"

namespace {

constexpr int32_t kReportCenterCommand = 800;

// Created on first use and kept until the program ends.
std::unique_ptr<ReportCenterBatchHandler>& handler() {
    static std::unique_ptr<ReportCenterBatchHandler> pReportCenterBatchHandler;
    return pReportCenterBatchHandler;
}

} // namespace

ReportCenterBatchCommand::ReportCenterBatchCommand() : BatchCommand(kReportCenterBatchKind, 1) {}

void ReportCenterBatchCommand::Execute() {
    DoMenuCommand(kReportCenterCommand, nullptr);
}

// The block stays owned by the command, so the pointer is valid only while it lives.
void* ReportCenterBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = kBlockLength;
    return block_.data();
}

std::unique_ptr<BatchCommand> ReportCenterBatchHandler::NewBatchCommand() {
    return std::make_unique<ReportCenterBatchCommand>();
}

void ReportCenterInitMod() {
    if (!handler())
        handler() = std::make_unique<ReportCenterBatchHandler>();
}
