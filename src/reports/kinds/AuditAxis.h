#pragma once

// The audit trail's rows: each transaction followed by its earlier states kept by the audit trail, and
// with deleted transactions shown, the transactions that exist only as audit records. Main thread only.

#include "reports/engine/AxisTree.h"

#include <QString>

#include <optional>

bool CreateAuditAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInAuditAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again);
bool SetZTAuditAxis(TCritEditType* crit, NodeTreeType* tree, long index);
// The states of one transaction under the parent, newest first, after `last` (which follows them).
bool AllocAuditNodes(NodeTreeType* tree, int32_t parent, int32_t& last, uint32_t transaction);
// The transaction number of the transaction's newest audit state; none when it has none or it is 0.
std::optional<QString> AuditRecordTransNumAsNSString(uint32_t transaction);
