#pragma once

// File > New Company from Personal-Finance File...: checks the chosen data file, makes a new company,
// fills it in one store transaction, carries a few preferences over, verifies it, says what it left out
// and opens it. Any failure on the way leaves no company file behind and the data file untouched.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace exchange {

struct PFCommandHooks {
    // The data file or package the user chose; empty when cancelled.
    std::function<QString()> chooseFile;
    // The file's password as typed (at most 10 characters); none when cancelled.
    std::function<std::optional<QString>(int promptIndex)> askPassword;
    // Bytes free on the volume of the path.
    std::function<qint64(const QString& path)> freeSpace;
    // The folder that holds the product's preferences file.
    std::function<QString()> preferencesFolder;
    // Verifies the open company without repairing or asking; true when it found nothing.
    std::function<bool()> verify;
    // The asset accounts the user marks as holding receivables (the multiple choice of the accounts list);
    // empty when none was chosen. Unset: the question is not asked.
    std::function<std::vector<int16_t>(const std::vector<std::pair<int16_t, QString>>& assets)>
        chooseReceivables;
    // A failure injected by tests at a named step of the import ("accounts", "links", "commit", ...).
    QString failAt;
};
PFCommandHooks& pfCommandHooks();

// What the last run did, for the finishing message and for tests.
struct PFCommandResult {
    bool created = false; // the new company was made and kept
    uint16_t notices = 0;
    int recorded = 0;
    int refused = 0;
    QString companyFile;
    QString message; // the finishing message's explanation
};
const PFCommandResult& PFLastResult();

// The command; modal, on the main thread.
void CMConv();
// The finishing message's explanation for the notice flags and the count of refused transactions.
QString PFDoneText(uint16_t notices, int refused);

} // namespace exchange
