#pragma once

// The rows of the report filters window: which filters a report gets (by filters group, and for list
// reports by report id), each row's name, kind and handles into the window's own criteria record, the
// order the window shows them in, the rows a user may not switch off, and what Apply does to the report.
// Main thread only.

#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportFilterFields.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct TCritEditType;

namespace reports {

// Filters groups: standard reports, time reports, list reports, time reports opened the other way, mileage.
enum : int32_t {
    kFiltersStandard = 0,
    kFiltersTime = 1,
    kFiltersListReport = 2,
    kFiltersTimeStandard = 3,
    kFiltersMileage = 4,
};

class ReportFilterInfoElement : public ReportFilterRow {
public:
    // Without a name the row is named after its kind.
    ReportFilterInfoElement(const QString& name, int32_t type, FilterField data1, FilterField data2 = {});

    int32_t filterType() const override { return m_type; }
    QString filterName() const override { return m_name; }
    const FilterField& filterData1() const override { return m_data1; }
    const FilterField& filterData2() const override { return m_data2; }

    // A row the user may not switch is always active.
    bool isEnabled() const;
    bool isActive() const { return m_active || !isEnabled(); }
    // Does nothing to a row that is not enabled; answers whether the row's state may change.
    bool setIsActive(bool on);
    bool isFirstInactive = false;

private:
    QString m_name;
    int32_t m_type;
    FilterField m_data1, m_data2;
    bool m_active = false;
};

using FilterRows = std::vector<std::unique_ptr<ReportFilterInfoElement>>;

// Whether the current user may switch a row of the kind (the transaction-type row needs the administrator
// or the sensitive-accounting role).
bool FilterKindEnabled(int32_t type);

FilterRows BuildFilterContent(const ReportDefType* report, TCritEditType& crit, int32_t group);
void AddListReportRows(const ReportDefType* report, TCritEditType& crit, FilterRows& rows);

// Active rows first, then by name ignoring case; marks the first inactive row after an active one.
std::vector<ReportFilterInfoElement*> ArrangeFilterRows(const FilterRows& rows);

// Copies the window's record into the report: its dates, the 1099 presets a hand-made selection replaces,
// the criteria themselves; then asks for a full regeneration. False when the report's axes find nothing
// to show with these filters (the user was asked).
bool ApplyFiltersToReport(ReportDefType* report, const TCritEditType& edit, TFWindowRef window);

} // namespace reports
