#pragma once

// The estimate's own check before it is recorded: a customer:job, a total that is not negative, the
// sales-tax line the company asks for, and more than tax lines. Warnings of group 1501 when warn.

class TEditType;

// True when the estimate in the buffer may be recorded. The buffer's line count is left as it was.
bool ValidateEstimate(TEditType& edit, bool warn);
