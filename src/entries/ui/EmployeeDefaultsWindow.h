#pragma once

// The company's employee defaults: the payroll settings a new employee starts from (pay schedule,
// withholding, states and the taxes the employee is subject to), kept in the company's payroll
// preferences. OK stores them; a store that refuses keeps the window open with what was typed.

class QWidget;

namespace entries {

// Opens the window over `parent` (window-modal); answers at once.
void OpenEmployeeDefaults(QWidget* parent);

} // namespace entries
