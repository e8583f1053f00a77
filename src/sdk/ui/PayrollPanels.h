#pragma once

namespace payrollxml {

// The open panel of a payroll request file and the save panel of its response.
void InstallPayrollPanels();

} // namespace payrollxml
