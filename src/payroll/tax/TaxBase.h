#pragma once

// The payroll tax engine: a tax table file of numbered laws, each with dated versions that carry a
// small step program and a block of numbers, and the step machine that runs them. Callers set numbered
// givens, run a calculation and read the result, the result givens and the status.
//
// Units: whole cents; rates as fractions x 100000 (6.2 % is 6200); dates as tax dates, (years since
// 1900) x 10000 + month x 100 + day. kOverflow marks an arithmetic overflow.
//
// The bound file is read once, read-only, and its bytes are kept: each operation that needs the table
// reads it through a device opened on those bytes and closed before the operation returns. Every offset
// and length in it is checked against its length, so damaged bytes give a status, never a read out of
// bounds or a hang. Main thread only: the step results are shared by every engine.

#include "payroll/tax/ByteBlock.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

class TaxBase {
public:
    using TaxLawID = int32_t;
    using Jurisdiction = int32_t;
    using LawType = int32_t;

    // What a law is, as callers see it.
    struct TaxInfo {
        TaxLawID law = 0;
        int32_t payer = 0; // 2: the employee pays
        char name[42] = {};
        char name2[42] = {}; // always empty
        int16_t spare = 0;
        Jurisdiction jurisdiction = 0;
        LawType lawType = 0;
        uint8_t lawFlag = 0; // 1: the applicable version is in effect
    };

    static constexpr int32_t kOverflow = 2147483645;
    static constexpr int kGivens = 102;
    static constexpr int kLastInput = 41;
    static constexpr int kMaxSteps = 63;
    static constexpr int kMaxRunSteps = 601;
    static constexpr int kVersionHeaderSize = 44;
    static constexpr int kFileHeaderSize = 28;
    static constexpr int kMaxNameLength = 41;
    // Option bits of a version.
    static constexpr uint32_t kTakesAmount = 2;
    static constexpr uint32_t kTakesRate = 64;

    // Statuses.
    enum Status : uint8_t {
        kOK = 0,
        kNoCacheRoom = 1,
        kBadLaw = 2,
        kNotForStatus = 3,
        kNoFile = 4,
        kNoVersion = 5,
        kCannotOpen = 6,
        kCannotReadLaw = 7,
        kNoAmount = 8,
        kNoRate = 9,
        kBadMisc = 10,
        kNoMisc = 11,
        kNotBound = 12,
        kMulOverflow = 13,
        kDivByZero = 16,
        kTooManySteps = 17,
        kRateOverflow = 18,
        kStepTooHigh = 19,
        kStepTooLow = 20,
        kRefusedTable = 21,
    };

    // An engine without a file (status 12); date 0 is kept as 0.
    explicit TaxBase(int32_t defaultDate);
    TaxBase(const TaxBase&) = delete;
    TaxBase& operator=(const TaxBase&) = delete;
    virtual ~TaxBase();

    // ---- The file ----
    // Binds the engine to the file at path (a Qt resource path or a file) and reads its header, names
    // and index, then builds the law cache; the status tells the outcome (0, 1, 6 or 7). A file that
    // cannot be read is tried again by every later operation that needs it.
    void cc_setfile(const QString& path);
    // The same over a table's bytes held in memory.
    void cc_setbytes(const QByteArray& bytes);
    // 1 when the bound file is open (opening it read-only when it was not), else 0.
    int cc_open();
    void cc_close();
    // (Re)builds the law cache; 1 on success, 0 without laws or on failure.
    int cc_LoadTaxCache();
    // Finds and loads the version of law given 1 for the filing status in given 2 and the date in
    // given 3; sets given 42 to the date state (-1 before the version, 1 after it, 0 inside).
    void cc_getlaw();
    int32_t cc_GetTaxCount(LawType type, Jurisdiction jurisdiction) const;
    // The n-th law of the type and jurisdiction from 0 in law order; 0 when there is none.
    TaxLawID cc_GetTaxLaw(LawType type, Jurisdiction jurisdiction, int32_t n) const;
    int cc_GetTaxInfoOfLaw(TaxLawID law, TaxInfo* info);
    int cc_GetTaxInfo(LawType type, Jurisdiction jurisdiction, int32_t n, TaxInfo* info);

    // ---- The calculations ----
    // Stores value in given index when index is 1 to 41; returns index.
    int32_t cc_setgiven(int32_t index, int32_t value);
    // Runs the loaded law; its result, 0 after a failure.
    int32_t cc_runsteps();
    // Loads law given 1 and runs it; the result, also in given 43.
    int32_t cc_calcwhtax();
    // Law given 1 in the modes 1 limit, 2 rate, 8 taxable wages and 7 tax into givens 44-47, 48-51,
    // 52-55 and 56-59; the first failing run stops the rest.
    void cc_calcfica() { calcFour(44); }
    void cc_calcmedi() { calcFour(48); }
    void cc_calcfuta() { calcFour(52); }
    void cc_calcsdi() { calcFour(56); }
    // The law's wage limit (mode 1) or rate (mode 2) on the tax date (0: the engine's default date),
    // with default givens that are put back afterwards; 1 when the status is 0.
    int cc_GetTaxLimit(TaxLawID law, int32_t* out, int32_t taxDate = 0);
    int cc_GetTaxRate(TaxLawID law, int32_t* out, int32_t taxDate = 0);
    // The user's texts: a rate into given 33, an amount into given 6, a state's setting into the
    // givens law given 1 uses.
    void cc_setgiven_lwhratebox(const char* text);
    void cc_setgiven_lwhamtbox(const char* text);
    void cc_setgiven_miscbox(const char* text);

    // ---- State ----
    int32_t given(int index) const { return index >= 0 && index < kGivens ? givens_[index] : 0; }
    uint8_t status() const { return status_; }
    int32_t failingStep() const { return failStep_; }
    int32_t defaultDate() const { return defaultDate_; }
    uint32_t tableNumber() const { return tableNumber_; }
    uint32_t keptNumber() const { return keptNumber_; }
    int32_t lawCount() const { return lawCount_; }
    bool fileUsable() const { return usable_; }
    bool lawLoaded() const { return loaded_.isLoaded; }
    // The loaded version.
    uint32_t loadedFirstDate() const { return loaded_.firstDate; }
    uint32_t loadedLastDate() const { return loaded_.lastDate; }
    uint32_t loadedOptions() const { return loaded_.options; }
    int32_t loadedPeriods() const { return loaded_.periods; }
    bool loadedRounding() const { return loaded_.rounding; }
    uint8_t loadedLawFlag() const { return loaded_.lawFlag; }
    uint32_t loadedLawMask() const { return loaded_.lawMask; }

    // x * y / d rounded half up, all three read as unsigned; kOverflow when the quotient does not fit
    // or d is 0 (unless x or y is 0).
    static uint32_t muldiv(uint32_t x, uint32_t y, uint32_t d);
    // The result slot of step n of the last run.
    static int32_t stepResult(int n);

protected:
    void setStatus(uint8_t s) { status_ = s; }

private:
    struct CacheEntry {
        int32_t payer = 0;
        uint16_t namePos = 0;
        uint16_t name2Pos = 0;
        int32_t spare30 = 0;
        int16_t spare33 = 0;
        int32_t jurisdiction = 0;
        int32_t lawType = 0;
        uint8_t lawFlag = 0;
        uint8_t flagKnown = 0;
    };
    struct LoadedLaw {
        uint32_t firstDate = 0;
        uint32_t lastDate = 0;
        int32_t periods = 365;
        uint32_t options = 0;
        bool rounding = true;
        uint8_t lawFlag = 0;
        uint32_t lawMask = 0;
        uint32_t dataOffset = 0;
        int32_t dataLength = 0;
        uint32_t stepOffset = 0;
        int32_t stepLength = 0;
        bool isLoaded = false;
    };

    void bind();
    bool readAt(ByteBlock& block, int64_t offset, int64_t length);
    void failSetup();
    bool readVersion(uint32_t offset);
    bool chooseVersion(uint32_t first, uint32_t* chosen);
    bool loadVersion();
    void putBoxValue(uint32_t value, uint32_t optionBit, uint8_t refusal, int given);
    void calcFour(int base);
    int getTaxValue(TaxLawID law, int32_t mode, int32_t* out, int32_t taxDate);
    void miscByLaw(const ByteBlock& copy, const char* text);

    // The step machine.
    bool fetchData(uint32_t n, int32_t* out);
    int32_t operand(int mode, int value, bool* ok);
    bool step(int n, int32_t stepCount, int32_t* jump, int32_t* result, bool* done);
    uint8_t bracket(int opcode, int32_t amount, uint32_t table, int32_t* out);
    bool fail(uint8_t s, int32_t stepNumber);
    static int32_t wholeDollars(int32_t a);

    QString path_;
    QByteArray bytes_;
    bool inMemory_ = false; // bytes_ holds the table
    std::unique_ptr<QIODevice> fork_;
    int64_t fileLength_ = 0;
    bool usable_ = false;

    uint32_t tableNumber_ = 0;
    uint32_t keptNumber_ = 0;
    int32_t lawCount_ = 0;

    ByteBlock header_{100, 0};
    ByteBlock index_{200, 0};
    ByteBlock names_{200, 0};
    ByteBlock version_{500, '*'};
    ByteBlock data_{0, ' '};
    ByteBlock steps_{0, ' '};

    std::vector<CacheEntry> cache_;
    LoadedLaw loaded_;

    int32_t defaultDate_ = 0;
    uint8_t status_ = kNotBound;
    int32_t failStep_ = 0;
    std::array<int32_t, kGivens> givens_{};
};
