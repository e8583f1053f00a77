#pragma once

// The windows of online banking that the lower areas open through their hooks: the online settings of
// an account from its edit form, and the progress window of the directory refresh.

namespace banking {

void InstallBankingUI();

} // namespace banking
