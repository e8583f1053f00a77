#pragma once

// What the paycheck's tax items ask of the tax table: numbered givens, a calculation and its status and
// results, the text boxes, the state laws of a kind and a law's wage limit. The shared table answers by
// default; tests put a recording stand-in in its place. The editors' questions about a state's or a
// locality's inputs and the date check before paychecks are written.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "payroll/tax/TaxBase.h"

#include <QString>

#include <cstdint>

class PayrollTaxTable {
public:
    virtual ~PayrollTaxTable() = default;
    // Whether a table can be used; shows its own warning once while warn is set.
    virtual bool Open(bool& warn) = 0;
    virtual void SetGiven(int index, int32_t value) = 0;
    virtual int32_t Given(int index) const = 0;
    virtual int Status() const = 0;
    // Runs law given 1: withholding (result in given 43), social security, Medicare, FUTA, SDI.
    virtual int32_t CalcWithholding() = 0;
    virtual void CalcFICA() = 0;
    virtual void CalcMedicare() = 0;
    virtual void CalcFUTA() = 0;
    virtual void CalcSDI() = 0;
    virtual void SetRateBox(const QString& text) = 0;
    virtual void SetAmountBox(const QString& text) = 0;
    virtual void SetMiscBox(const QString& text) = 0;
    // Law n (from 0) of the type for the state's jurisdiction.
    virtual bool StateLaw(int32_t lawType, int16_t state, int32_t n, TaxBase::TaxInfo* info) = 0;
    virtual bool LawLimit(int32_t law, BalType* limit, int32_t taxDate) = 0;
};

// The table the tax items use (the shared one unless a stand-in was set).
PayrollTaxTable& PayrollTaxes();
// For tests: a stand-in (nullptr: the shared table again).
void SetPayrollTaxesForTests(PayrollTaxTable* table);

// Whether the state's withholding takes the miscellaneous input, and whether the table has any tax of
// the kind for the state.
void TFPStateFieldNeeds(int16_t kind, int16_t state, bool* needsMisc, bool* hasLaws);
// Whether the locality's law takes a rate and an amount.
void TFPLocalityFieldNeeds(int16_t locality, bool* needsRate, bool* needsAmount);
// Before paychecks of the date are written: false without a table, or when the table is out of date for
// the date and the user does not confirm.
bool IsValidTaxTable(DateType date);
