#pragma once

// The windows of online banking that the lower areas open through their hooks: the online settings of
// an account from its edit form.

namespace banking {

void InstallBankingUI();

} // namespace banking
