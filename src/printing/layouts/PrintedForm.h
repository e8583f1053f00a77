#pragma once

// Forms with the company name and address block and the logo, and the single-document forms on cut or
// continuous paper with their paper sequencers: continuous paper holds one form per page, laser sheets
// several forms one under the other (after an optional partly used first sheet).

#include "printing/engine/Form.h"

#include <memory>

class FormWithAddr : public Form {
public:
    // The address block fills (ax, ay, aw, ah); the logo sits at (lx, ly, lw, lh).
    FormWithAddr(const Fld* main, const Fld* address, int32_t ax, int32_t ay, int32_t aw, int32_t ah,
                 int32_t lx, int32_t ly, int32_t lw, int32_t lh, const Fld* detail, const Fld* area);

    bool JobStart(Job* job) override;
    bool JobEnd(bool ok, Job* job) override;
    // The company lines of the job's header, when the job prints the company name.
    bool PrintCompanyName();
    bool PrintCoNameAndLogo();

    uint16_t addressFont = 0xFFFF;
    PrintTextHandle companyData;
    std::array<uint16_t, 5> companyName{};
    Fld* addrFlds = nullptr;
    D_RECT addrRect;
    Fld logo;
};

// The paper: the height of one form on it.
class Semif {
public:
    Semif(int32_t formHeight, int32_t formLines) : formHeight(formHeight), formLines(formLines) {}
    virtual ~Semif() = default;
    // Positions the page frame for the job's next form and counts it; false leaves the count alone.
    virtual bool NextForm(Job* job) = 0;

    int32_t formHeight;
    int32_t formLines;
};

class ContinuousForm : public Semif {
public:
    using Semif::Semif;
    bool NextForm(Job* job) override;
};

class LaserForm : public Semif {
public:
    LaserForm(int32_t formHeight, int32_t formLines, uint16_t formsPerPage, bool tearOff)
        : Semif(formHeight, formLines), formsPerPage(std::max<uint16_t>(1, formsPerPage)), tearOff(tearOff) {}
    bool NextForm(Job* job) override;
    // The page's long side less its short side, as the printer reports them.
    int32_t LongAxisIndent();
    // Where the forms of a partly used sheet fed sideways begin.
    int32_t ShortAxisIndent(int32_t firstSpecial);

    uint16_t formsPerPage;
    bool tearOff;
};

class SemifForm : public FormWithAddr {
public:
    using FormWithAddr::FormWithAddr;
    int32_t FormHeight() override { return paper ? paper->formHeight : 0; }
    int32_t FormHeightInLines() override { return paper ? paper->formLines : 0; }
    bool NextForm(int32_t tag, Job* job) override { return paper && paper->NextForm(job); }

    std::unique_ptr<Semif> paper;
};
