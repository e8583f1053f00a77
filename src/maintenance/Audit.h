#pragma once

// The audit trail: with the company's audit trail on, every change to a recorded transaction and every
// deletion leaves a copy of the transaction as it was (one "auditMasters" header, one "auditTargets" line
// per line). Every text of a copy is kept once in the audit dictionary and referred to by its number, so
// a copy stays readable after the entries it names have changed or gone.
//
// A copy is written inside the recording's or removal's store transaction: it commits with it or not at
// all, and a copy that cannot be made fails the recording or removal.

#include "records/TransactionRecords.h"

#include <cstdint>

#include "store/Object.h"

class EdListType;
class TransType;
namespace store {
class TFCoreDataAccess;
}

// Writes the copy of the transaction (as it was read before a change, or as it is being deleted) under
// the stored header's record number; false when any part of it could not be made.
bool AuditRecordTransaction(store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                            const TransType& trans, bool deleting);
// The key and the next version of the copies of the transaction header `key`.
void AuditNextMasterRecord(store::TFCoreDataAccess& connection, int32_t* outKey, uint16_t* outVersion,
                           int32_t key);
// The copy's header of that key and version; false when there is none.
bool AuditMasterRead(store::TFCoreDataAccess& connection, AuditMaster& out, int32_t key, uint32_t version);
// The first key at or above `key` that has copies; 0 when none.
int32_t AuditFindMaster(store::TFCoreDataAccess& connection, int32_t key);
// The copy's line of that record number; false when there is none.
bool AuditTargetRead(store::TFCoreDataAccess& connection, AuditTarget& out, uint32_t recNum);
// Deletes every copy, headers and lines (the lines would otherwise name purged texts); false when the
// store refused (nothing is then deleted).
bool AuditPurgeAll(store::TFCoreDataAccess& connection);
// Stores the full name of the list entry in the audit dictionary: true with the reference set, true and
// the reference untouched for record number 0, false when no reference could be had.
bool PutListItemInDict(store::TFCoreDataAccess& connection, int32_t* outReference, EdListType* list,
                       int16_t recNum);

// Connects the audit trail at start-up: the transaction engine's copies and the Audit Trail report's
// reader over the stored copies.
void InstallAuditTrail();
