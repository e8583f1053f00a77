/*
 * Moves a name between its stored record and the edit buffer, together with an employee's payroll
 * data. NameFillEdit loads a stored entry, a new job or a default entry into the buffer, and
 * NameEditToRecord turns the buffer back into a record, taking balance and depth from the list
 * where it can. For employees, TFPFillEdit spreads the packed tax flags into single bytes for
 * editing, and TFPPackEdit must run before saving to gather them again. PrefGetPref supplies the
 * defaults and the employee template.
 */
#include "lists/kinds/NEdit.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "prefs/Prefs.h"
#include "records/RecordObjects.h"

namespace {

constexpr int16_t kEmployee = 2;

uint8_t bit(uint32_t taxes, uint32_t mask) {
    return (taxes & mask) ? 1 : 0;
}

void setBit(uint32_t& taxes, uint32_t mask, bool on) {
    taxes = on ? (taxes | mask) : (taxes & ~mask);
}

void clearRow(TFEmpPayItem& row) {
    row.payItem = 0;
    row.amount = BalType();
    row.limit = BalType();
}

// Clamps the count to the table size before it is used as an index. It then walks from the last
// row down, so a removal shifts only rows already looked at. Pay items 5, 0, 7 with count 3 become
// 5, 7 with count 2.
void dropEmptyRows(TFEmpPayItem* rows, int16_t& count, int limit) {
    count = int16_t(std::clamp<int>(count, 0, limit));
    for (int16_t r = int16_t(count - 1); r >= 0; --r) {
        if (rows[r].payItem == 0) {
            TFPDelTblRow(r, rows, count);
        }
    }
}

} // namespace

// Leaves reserved31 and payroll as they were, but drops the observer. A caller that still needs
// the observer must hold a copy across the assignment, as NameFillEdit does.
NEdit& NEdit::operator=(const Name& name) {
    record = name;
    type = name.type;
    taxable = name.taxable ? 1 : 0;
    subLevel = name.subLevel;
    deleted = name.deleted ? 1 : 0;
    is1099Vendor = name.is1099Vendor ? 1 : 0;
    inactive = name.GetIsHidden() ? 1 : 0;
    flags.fill(0);
    reserved41.clear();
    reservedFlag = 0;
    enteredAsInitials = 0;
    openingBalanceDate = DateType();
    newCustomerOrVendor = 0;
    editedRecNum = 0;
    customFieldsObserver.reset();
    return *this;
}

bool NEdit::operator==(const NEdit& o) const {
    return reserved31 == o.reserved31 && flags == o.flags && type == o.type && taxable == o.taxable &&
           subLevel == o.subLevel && deleted == o.deleted && reserved41 == o.reserved41 &&
           reservedFlag == o.reservedFlag && enteredAsInitials == o.enteredAsInitials &&
           openingBalanceDate == o.openingBalanceDate && newCustomerOrVendor == o.newCustomerOrVendor &&
           is1099Vendor == o.is1099Vendor && inactive == o.inactive;
}

void TFPFillFromEmpTemplate(TFPEmpType& payroll) {
    if (const Prefs* prefs = PrefGetPref()) {
        payroll = prefs->empTemplate();
    } else {
        payroll = TFPEmpType();
    }
    // For a new employee, this mark makes NameEditToRecord save the payroll data in the buffer
    // instead of taking the template afresh.
    payroll.templateWasUsed = 1;
}

void TFPFillEdit(NEdit& edit, const TFPEmpType& payroll) {
    edit.payroll = payroll;
    TFPEmpType& p = edit.payroll;
    const uint32_t t = p.taxes;
    p.subjectToFedTax = bit(t, kEmpTaxFed);
    p.subjectToSSEC = bit(t, kEmpTaxSSec);
    p.subjectToMCARE = bit(t, kEmpTaxMCare);
    p.subjectToFUTA = bit(t, kEmpTaxFUTA);
    // The time card state takes two bits and so ranges from 0 to 3. Bits 4-5 holding 01 give state
    // 1, the one value that also sets timeCardEmployee.
    p.timeCardState = int16_t((t >> kEmpTimeCardShift) & 3);
    p.timeCardEmployee = p.timeCardState == 1 ? 1 : 0;
    p.clearSick = bit(t, kEmpClearSick);
    p.clearVac = bit(t, kEmpClearVac);
    p.sickAccruePerPay = bit(t, kEmpSickPerPay);
    p.vacAccruePerPay = bit(t, kEmpVacPerPay);
}

void TFPPackEdit(TFPEmpType& p) {
    uint32_t t = p.taxes;
    setBit(t, kEmpTaxFed, p.subjectToFedTax);
    setBit(t, kEmpTaxSSec, p.subjectToSSEC);
    setBit(t, kEmpTaxMCare, p.subjectToMCARE);
    setBit(t, kEmpTaxFUTA, p.subjectToFUTA);
    // Clears both bits before setting them, so no old bit survives: state 2 replacing state 1
    // leaves 10, not 11. Only timeCardState is read here; timeCardEmployee is derived from it and
    // is not packed.
    t = (t & ~(3u << kEmpTimeCardShift)) | ((uint32_t(p.timeCardState) & 3u) << kEmpTimeCardShift);
    setBit(t, kEmpClearSick, p.clearSick);
    setBit(t, kEmpClearVac, p.clearVac);
    setBit(t, kEmpSickPerPay, p.sickAccruePerPay);
    setBit(t, kEmpVacPerPay, p.vacAccruePerPay);
    p.taxes = t;
}

void TFPDelTblRow(int16_t row, TFEmpPayItem* rows, int16_t& count) {
    if (row < 0) {
        return;
    }
    if (row < count) {
        // Deleting row 0 of A, B, C gives B, C and a cleared third row, with count 2.
        for (int16_t r = row; r + 1 < count; ++r) {
            rows[r] = rows[r + 1];
        }
        clearRow(rows[count - 1]);
    } else {
        clearRow(rows[row]);
    }
    if (count > 0) {
        --count;
    }
}

// For a new job the caller must set edit.record.parent beforehand, since the parent is read from
// the buffer before it is overwritten.
void NameFillEdit(EdListConnection* connection, EdListType* list, int16_t view, int16_t recNum, NEdit& edit) {
    edit.editedRecNum = recNum;
    const Prefs* prefs = PrefGetPref();
    bool fromRecord = false;
    if (recNum != 0) {
        fromRecord = true;
    } else if (const int16_t parent = edit.record.parent; parent > 0 && list) {
        const auto* p = dynamic_cast<const Name*>(list->GetElement(parent, connection));
        // Only an undeleted parent of type 0 can give its data to a new job; otherwise the buffer
        // gets a default entry.
        fromRecord = p && !p->deleted && p->type == 0;
    }
    if (fromRecord && list) {
        const int16_t source = recNum != 0 ? recNum : edit.record.parent;
        const auto* element = dynamic_cast<const Name*>(list->GetElement(source, connection));
        // An entry that cannot be found is edited as an empty Name.
        const Name read = element ? *element : Name();
        // Assigning the record resets the observer, so it is held here and put back; otherwise the
        // open form would lose its registration.
        auto observer = edit.customFieldsObserver;
        edit = read;
        edit.customFieldsObserver = std::move(observer);
        edit.editedRecNum = recNum;
        if (recNum == 0) {
            // A new job of the customer.
            edit.record.name = EmptyText();
            edit.record.parent = source;
            // The job starts as a copy of its customer, so its depth, balance, estimate and record
            // identity must be set anew. A customer at depth 0 gives a job at depth 1.
            edit.record.subLevel = uint8_t(read.subLevel + 1);
            edit.subLevel = int16_t(read.subLevel + 1);
            edit.record.endingBal = RecordAmounts::zeroDollar();
            edit.openingBalanceDate = GetSystemDate();
            edit.record.estimateTotal = RecordAmounts::emptyDollar();
            edit.record.estimateRecNum = 0;
            edit.record.recNum = 0;
            edit.record.delCount = 0;
            edit.record.SetIsHidden(false);
        }
    } else {
        auto observer = edit.customFieldsObserver;
        edit = NEdit();
        edit.customFieldsObserver = std::move(observer);
        edit.record.taxItem = prefs ? prefs->defaultTaxItem() : 0;
        edit.taxable = prefs && prefs->salesTaxEnabled() ? 1 : 0;
        edit.record.taxable = edit.taxable != 0;
        edit.openingBalanceDate = GetSystemDate();
        edit.record.creditLimit = RecordAmounts::emptyDollar();
        edit.record.estimateTotal = RecordAmounts::emptyDollar();
        if (view > 0) {
            // Views from 1 up map to the type one lower, so view 3 starts an employee (type 2).
            // View 0 leaves the default type 0.
            edit.type = int16_t(view - 1);
            edit.record.type = edit.type;
        }
    }
    edit.inactive = recNum != 0 && list && !EdListIsItemActive(connection, list, recNum) ? 1 : 0;
    if (edit.type == kEmployee) {
        TFPEmpType payroll;
        // A new employee, or one whose payroll record is not found, starts from the template.
        if (recNum == 0 || NameReadPayroll(connection, recNum, payroll) != kEmpDataFound) {
            TFPFillFromEmpTemplate(payroll);
        }
        TFPFillEdit(edit, payroll);
    }
    edit.newCustomerOrVendor = recNum == 0 && (edit.type == 0 || edit.type == 1) ? 1 : 0;
}

void NameEditToRecord(EdListConnection* connection, EdListType* list, int16_t view, NEdit& edit, Name& out,
                      std::unique_ptr<TFPEmpType>* payrollOut) {
    const bool employee = edit.type == kEmployee;
    if (employee) {
        edit.record.nameType = 0;
        // Initials already entered are kept, and they stand in for an empty name. Initials are
        // generated only when there is a name without them.
        if (!edit.record.initials.isEmpty() || edit.record.name.isEmpty()) {
            if (edit.record.name.isEmpty()) {
                edit.record.name = edit.record.initials;
            }
        } else {
            ListSplitNameGetInitials(connection, edit);
        }
    }
    out = edit.record;
    out.SetIsHidden(edit.inactive != 0);
    const EdListView* v = list ? list->View(view) : nullptr;
    // The view's own record number takes precedence over the one noted in the buffer.
    const int16_t editing = v ? v->editRecNum : edit.editedRecNum;
    if (editing > 0 && list) {
        const auto* element = dynamic_cast<const Name*>(list->GetElement(editing, connection));
        // The balance comes from the list entry, not the buffer, so a change made to it during
        // editing is not overwritten with the older amount.
        out.endingBal = element ? element->endingBal : RecordAmounts::zeroDollar();
    } else {
        out.endingBal = RecordAmounts::zeroDollar();
    }
    out.type = edit.type;
    out.taxable = edit.taxable != 0;
    out.deleted = edit.deleted != 0;
    out.is1099Vendor = edit.is1099Vendor != 0;
    // Depth is worked out again from the parent, because the parent may have been changed in the
    // buffer. Without a parent entry it is 0.
    out.subLevel = 0;
    if (out.parent > 0 && list) {
        if (const auto* parent = dynamic_cast<const Name*>(list->GetElement(out.parent, connection))) {
            out.subLevel = uint8_t(parent->subLevel + 1);
        }
    }
    if (!payrollOut) {
        return;
    }
    // Emptied before the kind is checked, so a caller's earlier payroll record cannot pass for
    // that of a customer or vendor.
    payrollOut->reset();
    if (!employee) {
        return;
    }
    auto payroll = std::make_unique<TFPEmpType>();
    if (editing > 0 || edit.payroll.templateWasUsed) {
        // Empty rows are removed from the buffer itself, so the caller sees the shortened tables
        // too.
        dropEmptyRows(edit.payroll.hourlyPayItems, edit.payroll.numHourlyPayItems, kEmpHourlyRows);
        dropEmptyRows(edit.payroll.customPayItems, edit.payroll.numCustomPayItems, kEmpCustomRows);
        *payroll = edit.payroll;
        TFPPackEdit(*payroll);
    } else {
        TFPFillFromEmpTemplate(*payroll);
    }
    *payrollOut = std::move(payroll);
}
