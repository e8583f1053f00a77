#pragma once

// The payroll items list (list 18): its edit buffer, the list with its views by kind and its two sort
// orders, the look-ups by kind, state, locality and special code, the rules for deleting, merging,
// activating and purging payroll items, and the codes given to imported items.

#include "lists/engine/EdListNamed.h"
#include "payroll/items/PayItemEdit.h"
#include "records/ListRecords.h"

#include <QString>

#include <cstdint>
#include <memory>

class TFPEmpType;

// Payroll item kinds.
enum : int16_t {
    kPayKindSalary = 0,
    kPayKindHourly = 1,
    kPayKindCommission = 2,
    kPayKindAddition = 3,
    kPayKindDeduction = 4,
    kPayKindCoContrib = 5,
    kPayKindFederal = 6,
    kPayKindStateTax = 7,
    kPayKindSDI = 8,
    kPayKindSUI = 9,
    kPayKindLocal = 10,
};

// The kinds a view or a search key's kind code stands for: [low, high].
struct PayKindRange {
    int16_t low;
    int16_t high;
};
PayKindRange PayItemKindRange(int16_t kindCode);

// Orders by kind, then by name; a key whose kind code stands for a group matches every kind of it.
int PayItemViewCompare(const EdListType& list, int16_t a, int16_t b);

class PayItemsEdList : public EdListNamedTemplate<PayItemType, PayItemEdit> {
public:
    PayItemsEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    void SetItemActive(EdListConnection* connection, int16_t recNum, bool active) override;
    bool InitializePurge(EdListConnection* connection, std::vector<EdListPurge>& purges) override;
    // A typed name not in the list: the editor opens for a new item with the name.
    int16_t SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value) override;

    // The item's element; nullptr for 0, a number beyond the list or a deleted item.
    const PayItemType* Entry(int16_t item, EdListConnection* connection = nullptr);

protected:
    int16_t ViewOfRecord(const PayItemType& record) const override { return int16_t(record.payItemType + 1); }
    void SetKeyView(PayItemType& key, int16_t viewMinusOne) override { key.payItemType = viewMinusOne; }
    QString ListName(bool plural) const override;
    QString PopupKind(const PayItemType& record) const override;

private:
    intptr_t EditProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3, bool* handled);
    intptr_t CritProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3, bool* handled);
    bool CanDelete(EdListConnection* connection, int16_t item, TFWindowRef window);
    void Deleted(int16_t item);
    bool Merge(EdListConnection* connection, int16_t from, int16_t into);
    QByteArray attributesBuffer_;
};

std::unique_ptr<EdListType> makePayItemsEdList();
// The payroll items list of the open document (nullptr while none is open).
PayItemsEdList* gpPayItemList();
// Registers the list's maker, so that every company document builds it.
void PayItemListRegisterKind();

// The kind's name (string list 10050, index kind + 1).
QString PayItemKindName(int16_t kind);

// ---- Look-ups (list order: kinds, then names) ----

// The item's kind; item 0 is reported as an internal error and reads the search key.
int16_t FindPayItem(int16_t item);
// The first item of the kind and state: which 1 the company part, 2 the employee part, 3 either.
int16_t FindStatePayItem(int16_t kind, int16_t state, int16_t which);
// The item of FindStatePayItem only when that part is in use (which 1 or 2).
int16_t FindStatePayItemForTaxes(int16_t kind, int16_t state, int16_t which);
int16_t FindLocalityPayItem(int16_t locality);
// The n-th (from 1) hourly item without a special code.
int16_t FindHourlyPayItem(int16_t n);
int16_t FindPayItemName(const QString& text);
// The position (from 1) of the first item of the kind whose three properties match: 1 must hold, 3 any,
// anything else must not hold. A local-tax deduction matches any kind when isLocal is 1.
int16_t FindFirstPayItem(EdListConnection* connection, int16_t kind, int16_t affectsGross, int16_t isEmployee,
                         int16_t isLocal);
int16_t FindW2Tracking(int16_t item);
int16_t FindLiabilityAccount(int16_t item);
bool PayItemIsSick(EdListConnection* connection, int16_t item);
bool PayItemIsVacation(EdListConnection* connection, int16_t item);
// Copies the item's record; false (record untouched) when it cannot be read.
bool TFPReadPayItem(EdListConnection* connection, int16_t item, PayItemType& record);
// The other part of a company/employee pair (Medicare, social security, a state's SDI or SUI); 0 none.
int16_t PayItemPartner(EdListConnection* connection, int16_t item);

// Two accounts merged: every payroll item of the account merged away takes the surviving one; false when
// a write failed.
bool PayItemMergeAccount(EdListConnection* connection, int16_t from, int16_t into);

// Marks the item used in a purge, and its accounts in the accounts list; false when that fails.
bool PayItemMarkPayItemUsed(EdListConnection* connection, int16_t item, std::vector<EdListPurge>& purges);

// Whether the employee template (or an employee's record) names the item of that kind and state.
bool PayRecordUsesPayItem(const TFPEmpType& record, int16_t item, int16_t kind, int16_t state);

// ---- Import ----

// Local tax laws of older files under their current numbers.
int16_t GetNewLocalityFromOld(int16_t code);
// The W-2 tracking code of an imported item; localSeen carries over from one imported item to the next.
int16_t GetW2Tracking(int16_t kind, int16_t special, int16_t current, bool affectsGross, bool companyPart,
                      bool isLocal, bool& localSeen);
