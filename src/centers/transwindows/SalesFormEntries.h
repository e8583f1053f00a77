#pragma once

// The sales forms in the transaction windows: the invoice, sales receipt, credit memo and purchase order
// windows build their forms through the sales entries.

namespace centers {

void InstallSalesFormEntries();

} // namespace centers
