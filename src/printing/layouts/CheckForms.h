#pragma once

// Checks: the check face (date, amount in figures and in words, payee and address, memo, message), the
// company block, the logo and the check's artwork; and the voucher check on continuous paper with two
// stubs under the check, each repeating the check and listing its detail lines.

#include "printing/layouts/PrintedForm.h"

using CHECK_VINTAGE = int16_t;

class Check : public SemifForm {
public:
    Check(const Fld* main, int32_t ax, int32_t ay, int32_t aw, int32_t ah, const Fld* address, int32_t lx,
          int32_t ly, int32_t artX, int32_t artY, const Fld* detail, const Fld* area);

    FLD_TAG keyField() override { return TAG_AMOUNT; }
    bool SupportsCoarseAlignment() override { return true; }
    bool NextForm(int32_t tag, Job* job) override;
    bool PrintSample(char doc, Job* job, bool grid, bool pointerLine) override;
    // The check face; `addrTags` names the five payee address fields.
    using Form::PrintForm;
    bool PrintForm(CHECK1_INFO* record, const FLD_TAG* addrTags);
    // Company name, logo and the check's artwork.
    bool PrintCustomBG();

    Fld checkArt;

private:
    bool printAmount(const CHECK1_INFO& record);
};

class LVouChk : public Check {
public:
    LVouChk(char doc, CHECK_VINTAGE vintage);

    int32_t firstFormFldY() override { return 30000; }
    int32_t LinedUpPointerHeight() const override { return 72000; }
    bool DrawPointerLine() override { return true; }
    bool JobStart(Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
    using Check::PrintForm;

    uint16_t detailCount = 0;

private:
    bool printCheck(CHECK1_INFO& record, bool payCheck);
    bool printDetail(COMMON_FORM_HDR& record);
    // The paycheck's detail fields, addressed by position.
    Fld* payDetailFlds = nullptr;
};

// The amount format of check printing: plain, two decimals.
Fmt CheckAmountFormat();

// Fills the printer's form table with the check forms of this file.
void RegisterCheckForms();
