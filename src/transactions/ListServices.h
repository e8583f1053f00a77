#pragma once

// The engine's services as the program answers them: accounts, items and names from the open company's
// lists. Installed at start-up; tests install fakes of their own.

#include "transactions/TransServices.h"

class CompanyListServices : public TransEngineServices {
public:
    int32_t accountCount() const override;
    std::optional<int16_t> accountType(int16_t accnt) const override;
    bool accountTypesMatch(int16_t type, int16_t group) const override;
    // Finds an existing special account only: making one needs the caller's store transaction.
    int16_t findSpecialAccnt(int16_t kind) const override;
    int16_t accountSpecial(int16_t accnt) const override;
    int16_t itemType(int16_t item) const override;
    bool itemIsGroup(int16_t item) const override;
    // Items of the types that post to accounts can be received.
    bool itemIsReceivable(int16_t item) const override;
    std::optional<int16_t> nameType(int16_t name) const override;
};

// Installs the program's services (for the life of the program).
void InstallCompanyListServices();
