#pragma once

// The W-2 of one employee and tax year, composed on demand from the year's paycheck lines through the
// tracking types and the box list, never stored whole: what the user changes is kept as balance
// adjustments, box 13 differences, texts and checkboxes (see W2Adjust.h).

#include "core/values/BalType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// One line of a balance adjustment: 6 bytes of amount, 31 of description (30 characters), 1 pad.
struct W2AdjustLine {
    BalType amount;
    QString description;
};

// One balance adjustment of a box (anID, the amount slot), or of a box 13 item (its first line holds
// the item's code and the difference from the payroll lines).
struct W2OneBalAdjust {
    int16_t anID = 0;
    bool isBox13Adjust = false;
    bool isUserAddedToBox13 = false;
    bool isDirty = false;
    BalType databaseAmount;
    BalType newAmount;
    std::vector<W2AdjustLine> lines; // numLines of them
};

struct Box13Item {
    QString code;     // up to 4 characters
    BalType amount;   // what the W-2 shows
    BalType dbAmount; // the part that came from the payroll lines; empty for an adjustment's or the user's
    bool userAdded = false;
};

struct W2Tracking {
    int16_t type = 0;
    int16_t payItem = 0;
    BalType amount;
};

// What a W-2 asks of the window that chose its employees: the year, the employees of the checked rows
// (counted from 1) and their marks.
class W2Rows {
public:
    virtual ~W2Rows() = default;
    virtual int16_t Year() const = 0;
    // The employee of the n-th checked row; 0 for none.
    virtual int16_t EmployeeOf(int n) const = 0;
    virtual bool IsReviewed(int n) const = 0;
    virtual void MarkAsReviewed(int n) = 0;
    virtual void MarkAsNotPrinted(int n) = 0;
};

inline constexpr int kW2Strings = 40;
inline constexpr int kW2Bals = 40;
inline constexpr int kW2UsedBals = 23;
inline constexpr int kW2Checkboxes = 7;

// Text slots.
enum W2Slot : int {
    kW2EmployerID = 0,
    kW2EmployerBlock = 1,
    kW2EmployerAddr1 = 2, // 2-5
    kW2EmployeeTaxID = 9,
    kW2EmployeeName = 10,
    kW2EmployeeAddr = 11,
    kW2State1 = 15,
    kW2State2 = 16,
    kW2StateID1 = 17,
    kW2StateID2 = 18,
    kW2Locality1 = 19,
    kW2Locality2 = 20,
    kW2Box14Text1 = 21, // 21-23
};

// Amount slots beside boxes 1-12 (0-11).
enum W2Bal : int {
    kW2Box1 = 0,
    kW2Box3 = 2,
    kW2Box4 = 3,
    kW2Box7 = 6,
    kW2Box9 = 8,
    kW2StateWages1 = 12,
    kW2StateTax1 = 13,
    kW2Box14Line1 = 20,
};

struct W2 {
    int16_t empIndex = 0;
    int16_t empCount = 0;
    bool validated = false;
    bool changed = false;
    std::vector<W2Tracking> tracking;
    std::array<QString, kW2Strings> strings;
    std::array<BalType, kW2Bals> bals{};
    std::vector<W2OneBalAdjust> adjustments;
    std::array<bool, kW2Checkboxes> bools{};
    std::vector<Box13Item> box13;
    std::function<bool(store::TFCoreDataAccess&, W2&)> getRecord;
    std::function<bool(store::TFCoreDataAccess&, W2&)> saveRecord;
    W2Rows* processWindow = nullptr;
    bool nameNotSplit = false;

    int16_t Employee() const { return processWindow ? processWindow->EmployeeOf(empIndex) : 0; }
    int16_t Year() const { return processWindow ? processWindow->Year() : 0; }
    bool IsReviewed() const { return processWindow && empIndex > 0 && processWindow->IsReviewed(empIndex); }
};

// A new W-2 with empty lists and the employer's slots 0-5 filled from the preferences.
std::unique_ptr<W2> SetupW2();
// Composes the W-2 of w2's employee for the window's year.
void W2GetW2(store::TFCoreDataAccess& connection, W2& w2);
// Loads the stored adjustments, then gathers the employee's payroll lines; false when the employee or
// their payroll data cannot be read.
bool GetW2Record(store::TFCoreDataAccess& connection, W2& w2);
// The gathering alone: the name record's texts and the year's payroll amounts per tracking type.
bool GatherW2Lines(store::TFCoreDataAccess& connection, W2& w2);

// The name of the tracking type whose code letter is code's first character; empty when none.
QString Box13CodeName(const QString& code);
// The box key that the box list maps to the form object (the last pair wins; 0 when none).
int16_t W2BoxKeyOf(int16_t objectId);
// The state's name (pick list 1650) and the company's employer ID of that state; each left as it was
// when not found.
void GetStateStringInfo(int16_t state, QString& name, QString& stateId);
void NewBox13Item(W2& w2, const QString& code, BalType amount, BalType dbAmount, bool userAdded);

// Composition steps, shared with the review window.
void AccumulateBox13Item(W2& w2, const QString& code, BalType amount, bool isAdjust, bool isUser);
void AccumulateBalBox(W2& w2, int16_t key, BalType amount, const QString& description);
void StoreW2TrackingAmount(W2& w2, int16_t type, BalType amount, int16_t payItem,
                           const std::function<void(int16_t type, int line)>& placed = {});
