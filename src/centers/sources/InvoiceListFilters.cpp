/*
 * Decides which lines the invoice list shows: a line must first be of the invoice type and then
 * meet the chosen content filter, whose position in the list is the index passed in.
 */
#include "centers/sources/InvoiceListFilters.h"

namespace centers {

namespace {

constexpr int kInvoiceType = 4;

Filter filter(const char* name, const char* predicate) {
    Filter f;
    f.name = QString::fromLatin1(name);
    // A null text leaves the filter without a predicate, which shows() takes as no further
    // restriction.
    if (predicate)
        f.predicate = store::Predicate::format(QString::fromLatin1(predicate), {});
    return f;
}

} // namespace

InvoiceListFilters::InvoiceListFilters()
    : m_invoicePredicate(store::Predicate::fmt(QStringLiteral("type == %d"), kInvoiceType)),
      m_contentFilters{filter("All Invoices", nullptr), filter("Open Invoices", "paid == NO"),
                       filter("Invoices to Print", "toPrint == YES")} {}

bool InvoiceListFilters::shows(const store::ValueForKeyPath& line, size_t index) const {
    // An index past the last filter shows no line at all.
    if (index >= m_contentFilters.size() || !store::evaluatePredicate(m_invoicePredicate, line))
        return false;
    const Filter& f = m_contentFilters[index];
    return !f.predicate || store::evaluatePredicate(*f.predicate, line);
}

} // namespace centers
