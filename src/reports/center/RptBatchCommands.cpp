/*
 * Saves report windows with the desktop and opens them again from what was saved. For kind 38 the
 * constructor packs and stores the report and keeps only a record number and a size, from which
 * Execute regenerates it; Delete drops that record. For kind 3 the packed bytes travel in the
 * command itself: GetReadBuffer offers the room, ReleaseAndFlipReadBufferPtr cuts it to what was
 * read and notes its byte order, and Execute then parses the header, so the three must run in that
 * order.
 */
#include "reports/center/RptBatchCommands.h"

#include "app/document/TFCompanyFileDoc.h"
#include "records/ByteOrder.h"
#include "reports/center/MemRptStore.h"
#include "reports/engine/ReportDef.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the fields of the packed header lie; its data follow it.
constexpr size_t kHeaderSizeAt = 2;
constexpr size_t kHeaderNameAt = 4;
constexpr size_t kHeaderReportAt = 84;
constexpr size_t kHeaderListRecAt = 86;

// Copies with memcpy because a field may lie at any offset. The caller must already have checked
// that `at` plus the value's size lies within the bytes.
template <class T>
T readAt(const std::vector<uint8_t>& bytes, size_t at, int32_t order) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return FlipForOrder(value, order);
}

store::TFCoreDataAccess* companyAccess(store::TFCoreDataAccess* access) {
    if (access)
        return access;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

} // namespace

// ---- Kind 3 ----

StdRptBatchCommand::StdRptBatchCommand() : BatchCommand(kStdRptBatchKind, kByteOrderLittle) {}

// The bytes go out in the order they were read in, whatever order is wanted; packedOrder_ says
// which that is.
void* StdRptBatchCommand::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    *length = uint16_t(std::min<size_t>(packed_.size(), UINT16_MAX));
    return packed_.empty() ? nullptr : packed_.data();
}

void* StdRptBatchCommand::GetReadBuffer(uint16_t* room) {
    packed_.assign(kStdRptReadRoom, 0);
    *room = kStdRptReadRoom;
    return packed_.data();
}

// byteOrder() has to be read before setByteOrder replaces it, or Execute would take the header's
// fields in the wrong order.
bool StdRptBatchCommand::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) {
    // The order is the one the desktop stored the bytes in; the reader flips each record itself.
    packedOrder_ = byteOrder();
    if (lengthRead < packed_.size())
        packed_.resize(lengthRead);
    packed_.shrink_to_fit();
    setByteOrder(order);
    return true;
}

void StdRptBatchCommand::Execute() {
    opened_ = nullptr;
    if (packed_.size() < size_t(kMemRptHeaderSize))
        return;
    // The header's size counts the header and must lie within what was read.
    const auto size = readAt<uint16_t>(packed_, kHeaderSizeAt, packedOrder_);
    if (size < kMemRptHeaderSize || size > packed_.size())
        return;
    // No more than kStdRptReadRoom bytes (30,000) are kept, so the size fits the header's signed
    // field.
    MemRptDiskHeaderType header;
    header.size = int16_t(size);
    header.reportDefType = readAt<int16_t>(packed_, kHeaderReportAt, packedOrder_);
    header.listRec = readAt<int16_t>(packed_, kHeaderListRecAt, packedOrder_);
    std::memcpy(header.name, packed_.data() + kHeaderNameAt, sizeof header.name - 1);
    header.data = BLOB(packed_.data() + kMemRptHeaderSize, qsizetype(size - kMemRptHeaderSize), packedOrder_);
    opened_ = RptMemGenBuffer(-1, header, QString(), false);
}

// ---- Kind 38 ----

SavedRptBatchCommand::SavedRptBatchCommand() : BatchCommand(kSavedRptBatchKind, kByteOrderLittle) {}

SavedRptBatchCommand::SavedRptBatchCommand(uint32_t recNum, uint16_t size) : SavedRptBatchCommand() {
    stored_.recNum = recNum;
    stored_.size = size;
}

SavedRptBatchCommand::SavedRptBatchCommand(store::TFCoreDataAccess* access, ReportDefType* report)
    : SavedRptBatchCommand() {
    // The record number and the size are kept together or both cleared, since Execute needs both
    // to be nonzero.
    uint16_t size = 0;
    const uint32_t recNum = RptMemBuildAndSave(access, report, &size);
    // A failed store leaves a command that does nothing.
    stored_.recNum = size != 0 ? recNum : 0;
    stored_.size = recNum != 0 ? size : 0;
}

void* SavedRptBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof stored_;
    return &stored_;
}

void SavedRptBatchCommand::Swap() {
    BatchCommand::Swap();
    stored_.recNum = ByteSwap(stored_.recNum);
    stored_.size = ByteSwap(stored_.size);
}

// The record is cleared before the base class handles it; zeros read the same in either byte
// order.
bool SavedRptBatchCommand::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) {
    // A cut record names no report.
    if (lengthRead < sizeof stored_)
        stored_ = {};
    return BatchCommand::ReleaseAndFlipReadBufferPtr(order, lengthRead);
}

void SavedRptBatchCommand::Execute() {
    opened_ = nullptr;
    if (stored_.recNum != 0 && stored_.size != 0)
        opened_ = RptMemReadAndGenerate(stored_.recNum, stored_.size);
}

void SavedRptBatchCommand::Delete(store::TFCoreDataAccess* access) {
    if (stored_.recNum == 0)
        return;
    if (store::TFCoreDataAccess* a = companyAccess(access))
        RptMemDeleteRec(*a, stored_.recNum);
    // Cleared even when no connection was found, so a second call returns at the first test.
    stored_ = {};
}

std::unique_ptr<BatchCommand> StdRptBatchHandler::NewBatchCommand() {
    return std::make_unique<StdRptBatchCommand>();
}

std::unique_ptr<BatchCommand> SavedRptBatchHandler::NewBatchCommand() {
    return std::make_unique<SavedRptBatchCommand>();
}

void RptRegisterBatchHandlers() {
    static const StdRptBatchHandler stdHandler;
    static const SavedRptBatchHandler savedHandler;
}

std::unique_ptr<SavedRptBatchCommand> RptDesktopCommand(store::TFCoreDataAccess* access,
                                                        ReportDefType* report) {
    // Tested before the command is made, because its constructor can already write a record to the
    // company file.
    if (!report || report->notOnDesktop || report->destroyed)
        return nullptr;
    return std::make_unique<SavedRptBatchCommand>(access, report);
}
