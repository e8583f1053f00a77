/*
 * Hands the 1099 window's record to the printers of the 1099 and 1096 forms. Each installed hook
 * builds a selection over the record, lends it to a printer for one call and returns the printer's
 * answer. The selection refers to the record instead of copying it, so it must not outlive the
 * call.
 */
#include "purchases/Print1099Forms.h"

namespace {

// Print tags number the form's boxes from 1; the boxes' field ids start at 101, above the payer's and
// the recipient's fields.
constexpr int16_t kFirstBoxField = 100;

} // namespace

Selection1099::Selection1099(const Print1099Fancy& record) : record_(record) {
    for (size_t i = 0; i < record.vendors.size(); ++i)
        if (record.vendors[i].selected)
            selected_.push_back(int(i));
    // Without a manager the category list stays empty, so no box is offered.
    T1099Manager* m = Ensure1099Manager();
    if (m && !m->loaded())
        m->m_ReadCategoryList(false);
    if (m)
        for (int i = 0; i < m->m_GetNumCategories(false); ++i)
            if (const T1099Category* c = m->m_GetCategory(i))
                categories_.push_back(c);
}

int16_t Selection1099::selectedVendor(int n) const {
    return n >= 0 && n < int(selected_.size()) ? record_.vendors[size_t(selected_[size_t(n)])].vendor : 0;
}

// A print tag of 7 gives field 107; an index out of range gives 0.
int16_t Selection1099::categoryBox(int category) const {
    return category >= 0 && category < int(categories_.size())
               ? int16_t(kFirstBoxField + categories_[size_t(category)]->printTag)
               : int16_t(0);
}

BalType Selection1099::amount(int n, int category) const {
    if (!record_.report || n < 0 || n >= int(selected_.size()) || category < 0 ||
        category >= int(categories_.size()))
        return DollarType();
    // The report is asked with the vendor's index in the record, not its place among the selected.
    const auto figure = record_.report->vendorInfo(selected_[size_t(n)], categories_[size_t(category)]->id);
    return figure ? figure->second : DollarType();
}

void InstallForms1099() {
    Printers1099Hooks().print1099s = [](const Print1099Fancy& record) {
        const Selection1099 selection(record);
        T1099Printer printer(&selection);
        return printer.m_Print1099s();
    };
    Printers1099Hooks().print1096 = [](const Print1099Fancy& record) {
        const Selection1099 selection(record);
        T1096Printer printer(&selection);
        return printer.m_Print1096();
    };
}
