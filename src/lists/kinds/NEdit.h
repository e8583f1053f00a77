#pragma once

// The edit buffer of the names list and of the employees list: the name being edited, an employee's
// payroll data with the byte mirrors of its flag bits, and the kind, depth and flags while editing.
// Filling it from a stored entry or for a new job, turning it back into a record, and the payroll rows.

#include "core/base/DateType.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/PayrollDefaults.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class EdListConnection;
class EdListType;

struct NEdit : EdListViewEditBase {
    NEdit() = default;
    NEdit(const NEdit&) = default;
    NEdit& operator=(const NEdit&) = default;
    // Takes the record with its kind, depth and flags; clears the editing state.
    NEdit& operator=(const Name& name);

    // Compares the editing state only (not the record nor the payroll data).
    bool operator==(const NEdit& o) const;

    Name record;
    QString reserved31; // kept, copied and compared
    TFPEmpType payroll;
    std::array<uint8_t, 8> flags{};
    int16_t type = 0;
    uint8_t taxable = 0;
    int16_t subLevel = 0;
    uint8_t deleted = 0;
    QString reserved41;
    uint8_t reservedFlag = 0;
    uint8_t enteredAsInitials = 0;
    DateType openingBalanceDate;
    uint8_t newCustomerOrVendor = 0;
    uint8_t is1099Vendor = 0;
    int16_t editedRecNum = 0;
    // Refreshes the labels of the open edit form; shared by copies, unregistered with the last of them.
    std::shared_ptr<NotificationForwarder> customFieldsObserver;
    uint8_t inactive = 0;
};

// ---- Payroll part of the buffer ----

// Bits of TFPEmpType::taxes mirrored while editing.
inline constexpr uint32_t kEmpTaxFed = 1u << 0;
inline constexpr uint32_t kEmpTaxSSec = 1u << 1;
inline constexpr uint32_t kEmpTaxMCare = 1u << 2;
inline constexpr uint32_t kEmpTaxFUTA = 1u << 3;
inline constexpr int kEmpTimeCardShift = 4; // two bits
inline constexpr uint32_t kEmpClearSick = 1u << 6;
inline constexpr uint32_t kEmpClearVac = 1u << 7;
inline constexpr uint32_t kEmpSickPerPay = 1u << 8;
inline constexpr uint32_t kEmpVacPerPay = 1u << 9;
inline constexpr uint32_t kEmpMirroredBits = 0x3FF;

inline constexpr int kEmpHourlyRows = 8;
inline constexpr int kEmpCustomRows = 10;

// The preferences' employee template, marked as used.
void TFPFillFromEmpTemplate(TFPEmpType& payroll);
// Puts the payroll data into the buffer and its flag bits into the mirror bytes.
void TFPFillEdit(NEdit& edit, const TFPEmpType& payroll);
// Packs the mirror bytes back into bits 0-9 of taxes; the other bits keep their values.
void TFPPackEdit(TFPEmpType& payroll);
// Removes one row of a pay-item table of count rows (the rows after it move up; the last is cleared).
void TFPDelTblRow(int16_t row, TFEmpPayItem* rows, int16_t& count);

// ---- Filling and saving ----

// Fills the buffer for editing entry recNum, or a new entry (0): a new job of the customer the buffer
// names as parent, else a default entry of the view's kind.
void NameFillEdit(EdListConnection* connection, EdListType* list, int16_t view, int16_t recNum, NEdit& edit);
// Builds the record to save from the buffer (list message 3); an employee's payroll record comes back
// through payrollOut (left empty for other kinds).
void NameEditToRecord(EdListConnection* connection, EdListType* list, int16_t view, NEdit& edit, Name& out,
                      std::unique_ptr<TFPEmpType>* payrollOut);
