#pragma once

// The built-in check layouts over the check face: the standard check, the wallet check with its stub at
// the left, and the voucher check with one stub of detail lines, each on continuous paper or on laser
// sheets of three. The check printer picks one by its setup's sub-kind.

#include "printing/layouts/CheckForms.h"

// The standard check: the face only; detail lines are accepted and ignored.
class UrStdChk : public Check {
public:
    explicit UrStdChk(CHECK_VINTAGE vintage = 0);
    bool PrintForm(COMMON_FORM_HDR* record) override;
    using Check::PrintForm;
};

class StdChk : public UrStdChk {
public:
    explicit StdChk(CHECK_VINTAGE vintage = 0);
};

// Three to a laser sheet: the sheet needs no pointer line.
class LStdChk : public UrStdChk {
public:
    explicit LStdChk(CHECK_VINTAGE vintage = 0);
    bool DrawPointerLine() override { return true; }
};

// The wallet check: the face, then the stub with the date, amount, payee, memo, account and category.
class UrWalChk : public Check {
public:
    UrWalChk();
    bool PrintForm(COMMON_FORM_HDR* record) override;
    using Check::PrintForm;

protected:
    explicit UrWalChk(const Fld* main);
    bool printWallet(CHECK1_INFO& record);

private:
    bool printStub(const CHECK1_INFO& record);
};

class WalChk : public UrWalChk {
public:
    WalChk();
};

class LWalChk : public UrWalChk {
public:
    LWalChk();
    bool DrawPointerLine() override { return true; }

protected:
    explicit LWalChk(const Fld* main);
};

// The second wallet layout: room for three payee address lines only.
class WalChk21 : public LWalChk {
public:
    WalChk21();
    bool PrintForm(COMMON_FORM_HDR* record) override;
    using Check::PrintForm;
};

// The voucher check on continuous paper: the face and the upper stub with its detail lines (at most 16
// for a check); the lower stub stays empty.
class VouChk : public Check {
public:
    VouChk(char doc, CHECK_VINTAGE vintage);

    int32_t firstFormFldY() override { return 30000; }
    int32_t LinedUpPointerHeight() const override { return 72000; }
    bool JobStart(Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
    using Check::PrintForm;

    uint16_t detailCount = 0;

private:
    bool printCheck(CHECK1_INFO& record, bool payCheck);
    bool printDetail(COMMON_FORM_HDR& record);
    Fld* payDetailFlds = nullptr;
};

// The most detail lines a check's voucher lists.
inline constexpr uint16_t kMaxVoucherLines = 16;

// Fills the check printer's form table with every check layout (the laser voucher check included).
void RegisterCheckLayouts();
