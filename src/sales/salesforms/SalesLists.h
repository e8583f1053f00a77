#pragma once

// What the sales forms read of the names and items lists, and the estimates behind progress invoicing.
// By default the open company's lists answer; tests install their own.

#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <optional>

class Item;
class Name;
class Target;
class Term;
class TransType;
namespace store {
class TFCoreDataAccess;
}

class SalesListReader {
public:
    virtual ~SalesListReader() = default;
    // The entry, or nullptr when there is none (item 32001 is the built-in end-of-group item).
    virtual const Item* item(int16_t recNum) const;
    virtual const Name* name(int16_t recNum) const;
    virtual const Term* term(int16_t recNum) const;
    // The name's ending balance (zero when it cannot be read).
    virtual BalType endingBalance(int16_t recNum) const;
    // A text of the company's settings (its shipping name and address); empty when the company has none.
    virtual QString companySetting(store::TFCoreDataAccess* connection, const QString& key) const;
};

// The estimate behind an invoice line made from one, and what earlier invoices billed of it (progress
// invoicing). The jobs area answers for the open company; tests give a fake.
struct EstimateFigures {
    BalType quantity = QuantityType();
    BalType rate;
    BalType amount;
};
class SalesEstimateReader {
public:
    virtual ~SalesEstimateReader() = default;
    virtual bool linkedEstimateData(const Target& line, EstimateFigures& out) const { return false; }
    virtual bool linkedPriorInvoiceData(const Target& line, EstimateFigures& out) const { return false; }
    // The modification time of the estimate, none when it cannot be read.
    virtual std::optional<int32_t> estimateModTime(uint32_t estimateRecNum) const { return std::nullopt; }
    // Whether the customer's estimate changed after the time the invoice was made from it.
    virtual bool estimateChangedSince(int16_t customer, int32_t modTime) const { return false; }
    // Whether the invoice was made from an estimate.
    virtual bool isProgressInvoice(const TransType& invoice) const { return false; }
};
SalesEstimateReader& SalesEstimates();
void SetSalesEstimates(SalesEstimateReader* reader);

SalesListReader& SalesLists();
// Not owned; nullptr brings the defaults back.
void SetSalesLists(SalesListReader* reader);

// The top-level customer of a job (the name itself when it has no parent or cannot be read).
int16_t SalesRootName(int16_t recNum);
// The item's type: 3 for no item or a missing one, 12 for the built-in end-of-group item.
int16_t SalesItemType(int16_t recNum);

// A group item lists at most this many member items.
inline constexpr int kMaxGroupMembers = 20;
// Line at of an expanded group as member i of the group: its member item, the class of the
// transaction's first line and the group's print choice. The member's item, null when it cannot be read.
const Item* SalesStartGroupMember(TransType& trans, int16_t at, const Item& group, int i);
