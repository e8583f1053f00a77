#pragma once

// The one shared tax engine of the program, bound to the tax table that ships with it
// (":/bundle/US Tax Table"), made on first use. It adds law counts and information, a law's rate and
// limit as amounts, whether a law takes a user-entered rate or limit, the refusal of a table by its
// number, and the mapping between the program's state codes and the table's jurisdictions.
//
// The shipped table holds made-up sample figures, not real tax figures (resources/taxtable/README.md).
//
// Callers pass the address of a warning flag: while it is true the first warning met is shown and the
// flag is cleared, so a run over many employees shows each problem once.

#include "core/values/BalType.h"
#include "payroll/tax/TaxBase.h"

class CTaxTable : public TaxBase {
public:
    // The shared instance; null when the table cannot be used (then the next call tries again).
    static CTaxTable* GetTaxTable(bool* warn);

    // An engine with default date `date` (0: today's tax date), bound to the shipped table and
    // validated.
    CTaxTable(int32_t date, bool* warn);
    // An engine with default date `date` (0: today's) and no file, for binding another one.
    explicit CTaxTable(int32_t date);

    // Refuses a table numbered 5001 to 9598 (status 21, warning 10200/173).
    void ValidateTaxTable(bool* warn);

    virtual int32_t GetTaxCount(LawType type, Jurisdiction jurisdiction);
    virtual bool GetTaxInfo(LawType type, Jurisdiction jurisdiction, int32_t n, TaxInfo* info);
    virtual bool GetTaxInfoOfLaw(TaxLawID law, TaxInfo* info);
    // The law's rate as a percentage, and its wage limit as money, on the tax date (0: today's tax date
    // at the time of the call); false, and the amount unchanged, when the table cannot answer.
    virtual bool GetTaxRate(TaxLawID law, BalType* rate, int32_t taxDate = 0);
    virtual bool GetTaxLimit(TaxLawID law, BalType* limit, int32_t taxDate = 0);
    // Whether the law takes a user-entered rate, or a user-entered limit or amount.
    virtual bool NeedsTaxRate(TaxLawID law);
    virtual bool NeedsTaxLimit(TaxLawID law);
    // The table carries no user information: always 0.
    virtual int GetUserInfo(TaxLawID law, int32_t n, TaxInfo* info);

    // States 1 to 52 are their own jurisdictions; anything else is 0.
    static Jurisdiction JurisdictionOfState(int32_t state);
    static int32_t StateOfJurisdiction(Jurisdiction jurisdiction);

    // Today's tax date.
    static int32_t TodaysTaxDate();

    // For tests: the file the shared instance binds (empty: the shipped table), and forgetting the
    // shared instance.
    static void SetSharedTablePathForTests(const QString& path);
    static void DropSharedForTests();

private:
    bool needsOption(TaxLawID law, uint32_t bit);
};

// Warnings of string list 10200.
inline constexpr int32_t kPayrollWarnings = 10200;
inline constexpr int32_t kWarnTableUnreadable = 14;
inline constexpr int32_t kWarnTableRefused = 173;
