#pragma once

// State and local payroll items and the tax table: which taxes a state or locality has and who pays
// them, matching an item to them and enabling its fields, names from the table, the company's list of
// payroll states, the save tests of disability and unemployment items, the FUTA credit question and the
// set-up prepared for an item added from an employee's tax field.

#include "payroll/items/PayItemEdit.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class EdListConnection;
class FormWinType;

// What the tax table has for an item kind in a state (kinds 7 to 9) or for a locality (kind 10).
struct PayTaxMatch {
    int count = 0;
    int companyIndex = -1;
    int employeeIndex = -1;
    bool companyRateFixed = true;
    bool employeeRateFixed = true;
};
PayTaxMatch CheckTaxTable(int16_t kind, int16_t state, int16_t locality);

// The locality choices: entry 1 "none", then every local tax law of the table by its number and name.
std::vector<std::pair<int32_t, QString>> BuildLocalityPickList();
// The name of a local tax law; empty when the table has none.
QString PayLocalityName(int16_t locality);

// Matches the buffer to the tax table (a choice another item has, or one without taxes, is undone).
void InitializeStateOrLocalRec(FormWinType* form, PayItemEdit& edit);
// Names from the table: mode 1 always, mode 2 only empty names.
void PrefillStatePayItemName(FormWinType* form, PayItemEdit& edit, int mode);
void PrefillLocalPayItemName(FormWinType* form, PayItemEdit& edit);
// Enables the fields of a state or local item by what the table has.
void EnableStateOrLocalFields(FormWinType* form, const PayItemEdit& edit);
// The state and local part of laying the buffer out.
void InitializeStateOrLocalSubForm(FormWinType* form, PayItemEdit& edit, EdListConnection* connection);

// A state chosen for the item: true refuses it (set back to 0, its warning shown).
bool PayItemStateRefused(FormWinType* form, PayItemEdit& edit, int16_t state);
// The state pop-up changed.
void PayItemStateChanged(FormWinType* form, PayItemEdit& edit, EdListConnection* connection);
// The locality pop-up changed.
void PayItemLocalityChanged(FormWinType* form, PayItemEdit& edit, EdListConnection* connection);

// Enters the state in the company's list of payroll states (at most 5); false when the list is full.
bool StoreStateInCompanyInfo(int16_t state, bool notify, QObject* window = nullptr);

// The save tests of disability and unemployment items.
bool ValidateNameAndAccount(QObject* window, PayItemEdit& edit);
bool ValidateAmountInState(QObject* window, PayItemEdit& edit, bool isNew, const PayItemEdit* asRead);

// The FUTA question of a new company-paid unemployment item: answers the dialog's result (52 refuses
// the save). The window code installs it; without one the credit is left as it is.
using PayFutaCreditAsker = std::function<int(PayItemEdit& edit)>;
void SetPayFutaCreditAsker(PayFutaCreditAsker asker);
// Asks when the FUTA item does not take the credit yet; false when the save is refused.
bool PayItemAskFutaCredit(PayItemEdit& edit);
// Sets the FUTA item's credit flag and writes it; false when it could not be written.
bool RewriteFUTA(EdListConnection* connection, bool credit);

// The set-up prepared for an item added from another form: mode 0 none, 1 and 2 a local tax for an
// employee's first or second local tax field, 3 a state tax.
struct PaySetupPrepared {
    int mode = 0;
    int16_t locality = 0;
    int16_t state = 0;
    QString name;
};
PaySetupPrepared& PayItemPreparedSetup();
// Forgets the prepared set-up.
void TFPayEdListInit();
// Prepares a set-up from list message 68's value (mode × 65536 + value).
void PayItemPrepareSetup(int32_t value);

// An employee's state or local tax field needs the item of its state or locality (`value`; kinds 7 to 9 a
// state, 10 a locality): the existing item, else, when `ask`, the user is asked to set one up from the
// field's shown text (`title`) and its editor opens with the set-up prepared. The item's record number,
// 0 when there is none. `fieldId` 29210 is the employee's second local tax field.
int16_t TFPMaybeAddNewItem(int16_t fieldId, bool ask, int16_t kind, int16_t value, const QString& title,
                           QObject* window = nullptr);
