#pragma once

// The audit trail report's history lines: an earlier state or a deletion of a transaction, read from its
// audit records and drawn with the transaction report's columns. The records are read through a reader
// the maintenance area provides; the default one finds none. Main thread only.

#include "records/TransactionRecords.h"
#include "reports/engine/AxisTree.h"
#include "reports/output/ReportDraw.h"

#include <functional>
#include <optional>

class AuditRecordReader {
public:
    virtual ~AuditRecordReader() = default;
    virtual bool readMaster(int32_t key, uint32_t recNum, AuditMaster& out) = 0;
    virtual bool readTarget(uint32_t recNum, AuditTarget& out) = 0;
    // The text of an audit dictionary reference; none when the dictionary has no text for it.
    virtual std::optional<QString> text(uint32_t reference) = 0;
    // The audit key of a transaction and how many states it keeps (numbered from 1, the newest last);
    // none when it has no audit records.
    virtual std::optional<std::pair<int32_t, uint32_t>> statesOf(uint32_t) { return std::nullopt; }
    // The next transaction record number after `after` that has audit records; 0 when none.
    virtual uint32_t nextAudited(uint32_t) { return 0; }
};
// Installs the reader (not owned; null puts the default back) and answers the one installed before.
AuditRecordReader* SetAuditRecordReader(AuditRecordReader* reader);
AuditRecordReader& AuditRecords();

// The line at `offset` of the history node (the audit master's record number in keyLong, its key in
// keyLong2): the first line shows every column, the following ones (splits) leave the transaction-level
// columns empty. False when a record cannot be read.
bool FillInAuditHistoryLine(const ReportDefType& report, const Node& node, int32_t offset, TransLine& line);

// The audit trail's render callback: history lines and its own list itself, everything else as a
// transaction report.
int32_t RTAuditCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
// Starts a transaction-list axis (audit trail, transaction detail and history): its root, without zooming
// or header and footer amounts, with the footer text. False when no root can be made; `filled` is false
// when the axis stays empty, as the report opens for modifying or its filter matches nothing.
bool StartTransListAxis(NodeTreeType* tree, const ReportDefType& report, const NodeText& footer, bool& filled);
// Builds the report's audit-trail list and hands its lines to step in order under the working window,
// while the steps succeed; false when the list cannot be built, a line cannot be read or a step failed.
bool WalkTransListLines(ReportDefType& report, const std::function<bool(const Target& line, uint32_t index)>& step);

// The procedure of the transaction-list reports (audit trail, transaction detail, transaction history):
// message 0 builds the tree of the transaction report's rows in nine columns.
int32_t TransListRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
// The audit trail's report procedure: TransListRptProc.
int32_t AuditRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
