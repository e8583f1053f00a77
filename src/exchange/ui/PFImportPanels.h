#pragma once

// The windows of the personal-finance import: the open panel for the data file, the password form 10800
// and the menu command that closes the open company first.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace exchange {

void InstallPFImportPanels();
QString PFChooseDataFile();
// The asset accounts ticked as holding receivables; empty when none or cancelled.
std::vector<int16_t> PFChooseReceivables(const std::vector<std::pair<int16_t, QString>>& assets);
// Form 10800 with the prompt of group 8600; none when cancelled.
std::optional<QString> PFAskPassword(int promptIndex);

inline constexpr int16_t kPFPasswordForm = 10800;
inline constexpr int16_t kPFPasswordPrompt = 10801;
inline constexpr int16_t kPFPasswordField = 10802;

} // namespace exchange
