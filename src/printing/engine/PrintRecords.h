#pragma once

// The records callers hand to the printing engine: one document header per job and one form record per
// printed unit. They are plain value holders (public members under the names callers use); every text is
// a 16-bit byte offset into the record's own text buffer, 0xFFFF meaning no text. Copies share the text
// buffer; the column arrays of report lines and row formats are duplicated.

#include "printing/engine/PrintCodes.h"
#include "records/RGBColor.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

inline constexpr uint16_t kNoText = 0xFFFF;
// The most a text buffer holds: its offsets are 16-bit and 0xFFFF means no text.
inline constexpr qsizetype kMaxTextBuffer = 65534;

// NUL-terminated strings one after another, addressed by byte offsets. Texts are UTF-8.
class PrintTextBuffer {
public:
    // A buffer of at most `capacity` bytes (cut to kMaxTextBuffer).
    explicit PrintTextBuffer(qsizetype capacity = kMaxTextBuffer);

    // Appends the text with its NUL and answers its offset; kNoText when it does not fit.
    uint16_t add(std::string_view text);
    uint16_t add(const QString& text);
    // Appends raw bytes (a value of a report line) and answers their offset; kNoText when they do not fit.
    uint16_t addBytes(const void* bytes, qsizetype length);
    // Copies `length` bytes at the offset; false when they are not all inside the buffer.
    bool readBytes(uint16_t offset, void* out, qsizetype length) const;
    // The text at the offset; nullptr for kNoText, an offset at or past the end, or one with no NUL after it.
    const char* text(uint16_t offset) const;
    // The same as a string (empty for no text).
    QString string(uint16_t offset) const;

    qsizetype capacity() const { return capacity_; }
    // Grows the capacity (never past kMaxTextBuffer, never below the present size).
    void grow(qsizetype capacity) { capacity_ = std::clamp(capacity, capacity_, kMaxTextBuffer); }
    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    // Replaces the contents (cut to the capacity); for callers that write the buffer whole.
    void setBytes(QByteArray bytes);

private:
    // Room for `length` more bytes at the end; nullptr when they do not fit (or would start at kNoText).
    char* append(qsizetype length);

    QByteArray bytes_;
    qsizetype capacity_;
};
using PrintTextHandle = std::shared_ptr<PrintTextBuffer>;

// An amount or quantity in print form: whole units and the fraction in 1/100,000.
struct PR_VAL {
    uint32_t dollars = 0;
    uint32_t fractions = 0;
    bool taxable = false;
    bool empty = false; // no figure: prints nothing
    bool percent = false;
    bool error = false;
    bool sign = false; // negative
    bool operator==(const PR_VAL&) const = default;
};

// A packed date: day 1-31, month 1-12, years since 1900 (to 2099); 0 is no date.
struct PR_DATE {
    uint32_t day : 5 = 0;
    uint32_t month : 4 = 0;
    uint32_t year : 8 = 0;
    bool isNone() const { return day == 0 && month == 0 && year == 0; }
};

// The format of one printed number.
struct Fmt {
    bool hideCents = false;
    bool inThousands = false;
    bool showZero = false;
    bool showCurrency = false;
    int32_t kind = 0; // 0 amount, 1 number, 2 quantity, 3 percentage, 4 number with the taxable mark
    int32_t decimals = 0;
    bool noGroupSeparator = false;
};

#define TF_PRINT_RECORD_COPY(Base, Class)                                                                    \
    std::unique_ptr<Base> copy() const override {                                                            \
        return std::make_unique<Class>(*this);                                                               \
    }

// ---- Document headers -----------------------------------------------------------------------------------

class COMMON_DOC_HDR {
public:
    COMMON_DOC_HDR() = default;
    virtual ~COMMON_DOC_HDR() = default;
    // copyWithZone: a record of the same class with every field copied, sharing the text buffer.
    virtual std::unique_ptr<COMMON_DOC_HDR> copy() const { return std::make_unique<COMMON_DOC_HDR>(*this); }
    // The text of one of the record's offsets.
    QString textAt(uint16_t offset) const { return data ? data->string(offset) : QString(); }

    PrintTextHandle data;
    std::shared_ptr<void> jobDlgInfo; // carried, not read by the engine
    int32_t tag = 0;
    int16_t verNum = 0;
    bool skipDialog = false;
    bool readJobDlgInfo = false;
};

class NAMED_FORM_INFO : public COMMON_DOC_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_DOC_HDR, NAMED_FORM_INFO)
    int32_t seqno = 0;
    uint16_t subDoc = 0;
    std::array<uint16_t, 5> companyName{kNoText, kNoText, kNoText, kNoText, kNoText};
    uint16_t jobDlgFormName = kNoText;
};

class CUSTOM_JOB_INFO : public COMMON_DOC_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_DOC_HDR, CUSTOM_JOB_INFO)
    int32_t seqno = 0;
    uint16_t subDoc = 0;
    uint16_t jobDlgFormName = kNoText;
    int32_t headings = 0;
    int32_t lines = 0;
};

class REPORT_INFO : public COMMON_DOC_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_DOC_HDR, REPORT_INFO)
    bool AfterFirstPageNoColHdr = false;
    bool AfterFirstPageNoFtr = false;
    bool AfterFirstPageNoHdr = false;
    bool Draft = false;
    bool Centered = false;
    bool NegIsRed = false;
    bool showZeroAmts = false;
    bool hideThousands = false;
    bool hideCents = false;
    bool firstPageNoColHdr = false;
    bool firstPageNoFtr = false;
    bool firstPageNoHdr = false;
    uint16_t reportTitle = kNoText;
    QString printJobTitle;
};

class NAMED_FILE_INFO : public REPORT_INFO {
public:
    TF_PRINT_RECORD_COPY(COMMON_DOC_HDR, NAMED_FILE_INFO)
    QString FileName;
};

class LABEL_INFO : public COMMON_DOC_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_DOC_HDR, LABEL_INFO)
    int32_t startOnPage = 0;
};

// ---- Form records ---------------------------------------------------------------------------------------

class COMMON_FORM_HDR {
public:
    COMMON_FORM_HDR() = default;
    virtual ~COMMON_FORM_HDR() = default;
    virtual std::unique_ptr<COMMON_FORM_HDR> copy() const { return std::make_unique<COMMON_FORM_HDR>(*this); }
    QString textAt(uint16_t offset) const { return data ? data->string(offset) : QString(); }
    // The form's number for the tags that carry one (set by the print-job interface); nullptr otherwise.
    virtual int32_t* seqnoField() { return nullptr; }

    int32_t tag = 0;
    int16_t verNum = 0;
    PrintTextHandle data;
};

using AddrOffsets = std::array<uint16_t, 5>;
inline constexpr AddrOffsets kNoAddr{kNoText, kNoText, kNoText, kNoText, kNoText};

class CHECK1_INFO : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, CHECK1_INFO)
    int32_t* seqnoField() override { return &seqno; }
    int32_t seqno = 0;
    PR_DATE date;
    PR_VAL amt;
    uint16_t payee = kNoText;
    AddrOffsets addr = kNoAddr;
    uint16_t memo = kNoText;
    uint16_t msg = kNoText;
    uint16_t acctname = kNoText;
    uint16_t catclass = kNoText;
};

class CHECK_DETAIL : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, CHECK_DETAIL)
    PR_VAL amt;
    std::array<uint16_t, 2> cols{kNoText, kNoText};
};

class PAY_CHECK_DETAIL : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, PAY_CHECK_DETAIL)
    PR_VAL amt0;
    std::array<uint16_t, 2> cols{kNoText, kNoText};
    PR_VAL amt1;
};

class INVOICE1_INFO : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, INVOICE1_INFO)
    int32_t* seqnoField() override { return &seqno; }
    int32_t seqno = 0;
    PR_DATE date;
    PR_VAL total;
    uint16_t InvNum = kNoText;
    AddrOffsets billTo = kNoAddr;
    AddrOffsets shipTo = kNoAddr;
    uint16_t titleLocation = kNoText;
    uint16_t POnum = kNoText;
    uint16_t terms = kNoText;
    uint16_t rep = kNoText;
    PR_DATE ship;
    uint16_t via = kNoText;
    uint16_t FOB = kNoText;
    uint16_t usr = kNoText;
    uint16_t job = kNoText;
    int16_t numLineItems = 0;
};

class LINE_ITEM : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, LINE_ITEM)
    PR_VAL qty;
    PR_VAL unitPrice;
    PR_VAL tax;
    PR_VAL lineTotal;
    uint16_t code = kNoText;
    uint16_t desc = kNoText;
};

class LINE_ITEM_UK : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, LINE_ITEM_UK)
    PR_VAL qty;
    PR_VAL unitPrice;
    PR_VAL lineVAT;
    PR_VAL lineTotal;
    uint16_t code = kNoText;
    uint16_t desc = kNoText;
};

class STMT1_INFO : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, STMT1_INFO)
    int32_t* seqnoField() override { return &seqno; }
    int32_t seqno = 0;
    PR_DATE date;
    PR_VAL amtDue, amtEncl, dueCurr, due30, due60, due90, dueOver90, totalDue;
    AddrOffsets addr = kNoAddr;
    int16_t numDetailItems = 0;
};

class STMT_LINE : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, STMT_LINE)
    PR_DATE date;
    PR_VAL amt;
    PR_VAL balance;
    uint16_t tx = kNoText;
};

class LABEL1_INFO : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, LABEL1_INFO)
    PR_DATE date;
    AddrOffsets addr = kNoAddr;
    std::array<uint16_t, 3> contactName{kNoText, kNoText, kNoText};
    std::array<uint16_t, 10> phoneNo{kNoText, kNoText, kNoText, kNoText, kNoText,
                                     kNoText, kNoText, kNoText, kNoText, kNoText};
};

class CUSTOM_FORM_INFO : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, CUSTOM_FORM_INFO)
    int32_t* seqnoField() override { return &seqno; }
    int32_t seqno = 0;
    uint16_t subDoc = 0;
    int32_t tableNum = 0;
    int32_t numData = 0;
};

class REPORT_LINE : public COMMON_FORM_HDR {
public:
    REPORT_LINE() = default;
    // initWithNumCols: that many zero offsets and a new text buffer of the largest size; the caller sets
    // the tag (8 or 10).
    explicit REPORT_LINE(uint16_t numCols);
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, REPORT_LINE)
    int16_t fmt = 0;
    int16_t numCols = 0;
    int16_t pastRowHdr = 0;
    int16_t firstDataCol = 0;
    int16_t lastDataCol = 0;
    std::vector<uint16_t> colVals;
};

class REPORT_BLANK_LINE : public COMMON_FORM_HDR {
public:
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, REPORT_BLANK_LINE)
    int32_t h = 0;
};

class HEADER_FOOTER_INFO : public COMMON_FORM_HDR {
public:
    HEADER_FOOTER_INFO() = default;
    // initWithDataSize: tag 9, a new text buffer of that size, no fonts and no texts.
    explicit HEADER_FOOTER_INFO(qsizetype dataSize);
    TF_PRINT_RECORD_COPY(COMMON_FORM_HDR, HEADER_FOOTER_INFO)
    uint16_t lFont = 0xFFFF, cFont = 0xFFFF, rFont = 0xFFFF;
    uint16_t lStuff = kNoText, cStuff = kNoText, rStuff = kNoText;
    RGBColor lColor, cColor, rColor;
};

// ---- Row formats ------------------------------------------------------------------------------------

struct COL_FORMAT_TYPE {
    bool hidden = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t boxHeight = 0;
    int32_t numStyle = 0;
    int32_t valueType = 0;
    int32_t border = 0;
    int32_t further = 0; // read only by the report printer
    uint16_t font = 0xFFFF;
    PrColor color = PR_BLACK;
};

struct ROW_FORMAT_TYPE {
    ROW_FORMAT_TYPE() = default;
    explicit ROW_FORMAT_TYPE(uint16_t numCols) : numCols(int16_t(numCols)), cols(numCols) {}
    int32_t maxHeight = 0;
    int16_t numCols = 0;
    std::vector<COL_FORMAT_TYPE> cols;
};

// How the settings window of a template form looks.
struct CF_SETUP_INFO {
    QString dialogTitle;
    QString name;
    uint16_t subDoc = 0;
    bool alignable = false;
    bool userFonts = false;
    bool userColors = false;
};
