#pragma once

// Fixed fields: where one datum of a built-in printed layout goes (a tag, a rectangle in DIM relative to
// the current print frame, a justification and the number of its alignment sample text), and the
// built-in layout tables. A table is a run of fields ended by an entry of tag 0. The tables here are
// constant: a form that rewrites heights or positions at job start works on its own copy (CopyFldTable).

#include "printing/engine/PrintUnits.h"

#include <cstdint>
#include <vector>

using FLD_TAG = int32_t;

enum : FLD_TAG {
    TAG_END = 0,
    TAG_PAYEE = 1,
    TAG_DATE = 2,
    TAG_AMOUNT = 3,
    TAG_ADDR1 = 4,
    TAG_MEMO = 9,
    TAG_MESSAGE = 10,
    TAG_AMOUNT_WORDS = 11,
    TAG_POINTER = 12,
    TAG_STUB1_DATE = 19,
    TAG_STUB1_PAYEE = 20,
    TAG_STUB1_ACCOUNT = 21,
    TAG_STUB1_MEMO = 22,
    TAG_STUB1_AMOUNT = 23,
    TAG_STUB1_HEADING = 24,
    TAG_STUB1_COL1 = 25,
    TAG_SPLIT_AREA = 30,
    TAG_STUB1_DETAIL_AMOUNT = 31,
    TAG_STUB2_DATE = 32,
    TAG_STUB2_PAYEE = 33,
    TAG_STUB2_ACCOUNT = 34,
    TAG_STUB2_MEMO = 35,
    TAG_STUB2_AMOUNT = 36,
    TAG_STUB2_HEADING = 37,
    TAG_STUB2_COL1 = 38,
    TAG_STUB2_DETAIL_AMOUNT = 44,
    TAG_LINE_AREA = 72,
    TAG_REPORT_AREA = 80,
    TAG_CO_ADDR1 = 87,
    TAG_LOGO = 105,
    TAG_CHECK_ART = 106,
    TAG_STUB1_CHECKNO = 260,
    TAG_STUB2_CHECKNO = 261,
};

inline constexpr uint16_t kNoSample = 0xFFFF;
inline constexpr int32_t kFldLine = 6000;
// Justifications of amounts beyond the text ones of the low-level printer: aligned on the decimal
// separator, and protected by two asterisks.
inline constexpr int16_t kJustDecimalTab = 4;
inline constexpr int16_t kJustProtected = 5;

class Fld {
public:
    constexpr Fld() = default;
    constexpr Fld(FLD_TAG tag, int32_t x, int32_t y, int32_t w, int32_t h, int16_t just,
                  uint16_t sampleString)
        : tag(tag), x(x), y(y), w(w), h(h), just(just), sampleString(sampleString) {}
    virtual ~Fld() = default;
    Fld(const Fld&) = default;
    Fld& operator=(const Fld&) = default;

    // The rectangle on the page inside the current print frame; answers the justification.
    virtual uint16_t HowToRect(D_RECT* rect) const;
    virtual bool IsSampleAvailable() const { return true; }
    // With a sample string: its text into the buffer, answering 1. Without one: "Sample" cut to size - 1
    // characters, answering the characters copied plus 1.
    virtual int32_t GetSampleData(char* buffer, int32_t size) const;
    // The first entry of the tag from this one to the end entry; null when there is none.
    virtual Fld* Find(FLD_TAG which);
    const Fld* Find(FLD_TAG which) const { return const_cast<Fld*>(this)->Find(which); }

    // The height of every entry from this one up to the end entry (which keeps its own).
    void PatchFldHeights(int32_t height);
    // Stacks the four entries after the tag's entry below it, clipped to the area's vertical extent.
    void PatchAddrStuff(FLD_TAG which, const D_RECT& area);
    // The field's alignment sample in the data font.
    bool PrintSample() const;

    D_RECT rect() const { return {x, y, w, h}; }

    FLD_TAG tag = TAG_END;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = kFldLine;
    int16_t just = 0;
    uint16_t sampleString = kNoSample;
};

// A private copy of a table up to and with its end entry.
std::vector<Fld> CopyFldTable(const Fld* table);

// ---- The built-in tables (United States checks; the invoices) ----------------------------------------
// Voucher check with two stubs: the check, its payee address, memo and message, then both stubs.
extern const Fld USFlds[];
// The same for paychecks: the stubs carry a second amount column and its heading.
extern const Fld USPayFlds[];
// Voucher detail lines, relative to the detail area; the lower stub's columns sit 126000 lower.
extern const Fld US_split_flds[];
// Paycheck detail lines, always addressed by position 0-7 (they end with an end entry all the same).
extern const Fld US_pay_split_flds[];
extern const Fld splitFldArea;
// Standard check: the face of the voucher check with the memo two points lower.
extern const Fld StdUSFlds[];
extern const Fld WalLocalFlds[];
extern const Fld WalLocalFldsChk21[];
extern const Fld ProdLocalFlds[];
extern const Fld ProdLineItemFlds[];
extern const Fld ProdLineArea;
extern const Fld ProfLocalFlds[];
extern const Fld ProfLineItemFlds[];
extern const Fld ProfLineArea;
extern const Fld SvcLocalFlds[];
extern const Fld SvcLineItemFlds[];
extern const Fld SvcLineArea;
// Company name and address blocks: five lines, tags 87 to 91.
extern const Fld USCompanyAddrFlds[];
extern const Fld theCompanyAddrFlds[];
extern const Fld theCustomerAddrFlds[];
extern const Fld PointerFldTemplate;
extern const Fld reportAreas;
// The payee address tags of checks, and the detail column tags of the two voucher stubs (0-ended).
extern const FLD_TAG addr_tags[6];
extern const FLD_TAG col_tags[5];
extern const FLD_TAG lcol_tags[5];
// The voucher checks' company address rectangle.
inline constexpr D_RECT kLVouCoAddr{36000, 15000, 102000, 30000};
