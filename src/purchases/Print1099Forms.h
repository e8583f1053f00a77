#pragma once

// The 1099 window's selection as the printing area's 1099 and 1096 printers read it, and the printers
// registered for the window's print buttons.

#include "printing/layouts/Forms1099.h"
#include "purchases/T1099.h"

// The selected vendors of the record in report order, each active category's box (100 + its print tag)
// and the report's amount.
class Selection1099 : public Form1099Source {
public:
    explicit Selection1099(const Print1099Fancy& record);
    int selectedCount() const override { return int(selected_.size()); }
    BalType selectedTotal() const override { return record_.totalForSelected; }
    int16_t selectedVendor(int n) const override;
    int categoryCount() const override { return int(categories_.size()); }
    int16_t categoryBox(int category) const override;
    BalType amount(int n, int category) const override;

private:
    const Print1099Fancy& record_;
    std::vector<int> selected_; // indexes into the report's vendors
    std::vector<const T1099Category*> categories_;
};

void InstallForms1099();
