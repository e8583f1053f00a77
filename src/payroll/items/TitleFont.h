#pragma once

// The bold font of an employee's name at the top of the review and year-to-date windows: made when the
// first such window opens, shared by all of them, destroyed when the last one closes.

#include <cstdint>

class FormWinType;

namespace payroll {

// Gives the form's object `id` the font (made if no window holds it yet).
void UseEmployeeTitleFont(FormWinType* form, int16_t id);
// One window fewer holds it; the last one destroys it.
void ReleaseEmployeeTitleFont();

} // namespace payroll
