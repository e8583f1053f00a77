#pragma once

// What an invoice list shows: the transactions of the invoice kind, narrowed by one of three filters
// (all, open, to be printed). No window offers it yet; the predicate and the filters stand on their own.

#include "centers/sources/TransCenterSources.h"

#include <vector>

namespace centers {

class InvoiceListFilters {
public:
    InvoiceListFilters();

    // "type == 4".
    const store::Predicate& invoicePredicate() const { return m_invoicePredicate; }
    // "All Invoices" (no predicate), "Open Invoices" ("paid == NO"), "Invoices to Print" ("toPrint ==
    // YES"), in that order and as they stand (not translated).
    const std::vector<Filter>& contentFilters() const { return m_contentFilters; }
    // Whether a line with these values is listed under the filter (its index in contentFilters).
    bool shows(const store::ValueForKeyPath& line, size_t filter) const;

private:
    store::Predicate m_invoicePredicate;
    std::vector<Filter> m_contentFilters;
};

} // namespace centers
