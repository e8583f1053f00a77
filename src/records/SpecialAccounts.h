#pragma once

// Accounts and items of a fixed role (accounts receivable, sales tax payable, the finance-charge item
// ...): found by their special kind and made with their default name and number when the company has
// none. Beside them the display rules of accounts: signs and colours.

#include "core/values/BalType.h"
#include "records/AccountRecords.h"
#include "records/RGBColor.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <vector>

// What these rules read of the account and item lists: their entries in list order, and saving a new
// entry. The list engine registers its lists; without them the store is read directly (accounts by
// type, number and name; items by name).
class SpecialListAccess {
public:
    virtual ~SpecialListAccess() = default;
    virtual std::vector<Accnt> accountsInListOrder(store::TFCoreDataAccess& connection) = 0;
    virtual std::vector<Item> itemsInListOrder(store::TFCoreDataAccess& connection) = 0;
    // Saves a new entry and answers its record number (0 when it could not be saved).
    virtual int32_t saveNewAccount(store::TFCoreDataAccess& connection, Accnt& account) = 0;
    virtual int32_t saveNewItem(store::TFCoreDataAccess& connection, Item& item) = 0;
    // Writes an existing entry.
    virtual bool writeAccount(store::TFCoreDataAccess& connection, const Accnt& account) = 0;
};
void SetSpecialListAccess(SpecialListAccess* access);
SpecialListAccess& GetSpecialListAccess();

inline constexpr int kSpecialAccntKinds = 17;
// The account type each special kind is made with (kind 0: none).
int16_t SpecialAccntType(uint8_t kind);

// The record number of the account of the kind, made when the company has none. With adopt set, an
// account with the kind's default name and type is marked with the kind instead.
int32_t FindSpecialAccnt(store::TFCoreDataAccess& connection, uint8_t kind, bool adopt);
// The record number of the account of the kind, or 0; never makes one.
int32_t SpecialAccntExists(store::TFCoreDataAccess& connection, uint8_t kind);
bool AccntTypeHasMult(store::TFCoreDataAccess& connection, int16_t type, uint8_t kind, int32_t* recNum,
                      bool includeHidden);
int32_t FindSpecialItem(store::TFCoreDataAccess& connection, int16_t kind);

// +1 for bank, receivable, current, fixed and other assets, cost of goods and expenses; -1 otherwise.
int GetATypeSign(int16_t type);
int GetDefaultSign(store::TFCoreDataAccess& connection, int32_t accountRecNum);
// The amount as the user reads it for the account (account 0: its magnitude).
BalType UserAmount(store::TFCoreDataAccess& connection, int32_t accountRecNum, BalType amount);
bool CheckAmount(BalType amount, int16_t rule, BalType limit);

RGBColor AccntTypeGetColor(int16_t type);
RGBColor AccntTypeGetTF4Color(int16_t type);
RGBColor AccntGetColor(store::TFCoreDataAccess& connection, int32_t accountRecNum);
// Stores a new colour for the account in one store transaction; false when it could not be stored.
bool AccntChangeColor(store::TFCoreDataAccess& connection, int32_t accountRecNum, RGBColor colour);
bool AccntIsUsedByInvItem(store::TFCoreDataAccess& connection, int32_t accountRecNum);
// Prefixes "*" until no name of the list equals it or it reaches the maximum length.
QString MakeUniqueName(const std::vector<QString>& names, QString name, int maxLength);
