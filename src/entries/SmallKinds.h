#pragma once

// The entries of the company's small lists as windows, pop-ups and centers read them: payment terms and
// sales-tax items in the user's order, a payment term's numbers, a to-do's text, date and state, a
// memorized report's deleted flag, and a memorized transaction's fields (a member of a group reads its
// group's schedule). Store objects of memorized transactions are arranged as their entries.

#include "core/values/BalType.h"
#include "objects/EdListItem.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class MTrans;
class PayMeth;

namespace entries {

// Every payment term of the open company, by manual order.
std::vector<objects::EdListItemPtr> OrderedPaymentTerms();
// Every sales-tax item and sales-tax group (item types 10 and 11) of the open company, by manual order.
std::vector<objects::EdListItemPtr> OrderedTaxItems();

// A memorized transaction's entry as its list window reads it; a handle that owns nothing.
class TFMemorizedTransaction {
public:
    explicit TFMemorizedTransaction(objects::EdListItemPtr entry) : m_entry(std::move(entry)) {}

    const MTrans* memTransItemPtr() const;
    bool isGroup() const;
    // "Group" for a group, else the kind of its transaction.
    QString type() const;
    int32_t baseView() const;
    int16_t sourceAccount() const; // 0 for a group
    // A member of a group reads the group's schedule.
    int32_t frequency() const;
    std::optional<QString> frequencyStr() const;
    int32_t enterType() const;
    bool automatic() const;
    // As stored (midnight UTC); none when the frequency is 0 or the date is unset.
    std::optional<QDateTime> nextDate() const;
    std::optional<BalType> amount() const; // none for a group

private:
    std::optional<TFMemorizedTransaction> group() const;

    objects::EdListItemPtr m_entry;
};

// The text of a memorized transaction's frequency; none for a code without one.
std::optional<QString> MemorizedFrequencyText(int32_t frequency);

// The entries of the store objects (memorized transactions), in the objects' order; an object without
// an entry is left out.
std::vector<objects::EdListItemPtr> ArrangeMemorizedTransactions(const std::vector<store::ObjectId>& objects);

// A copy of the payment method's record, or a default one when the entry holds none.
std::unique_ptr<PayMeth> MakeCopyOfPayMethListItem(const objects::EdListItem& entry);

// Lets the small kinds answer their keys (once at start-up): "dueDays" ... "minDays" of payment terms,
// "text", "date" and "done" of to-dos, "isDeleted" of memorized reports, and the memorized transactions'
// "isGroup", "type", "baseView", "sourceAccount", "frequency", "frequencyStr", "enterType", "automatic",
// "nextDate" and "amount"; `edit` of customer types, vendor types and terms opens the list's own edit
// window on the entry, of job types nothing.
void SmallKindsInstall();

} // namespace entries
