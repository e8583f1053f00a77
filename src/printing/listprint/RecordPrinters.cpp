/*
 * Turns report cells into the fields and rows of a delimited file. A cell is cut at its first NUL
 * and handed to a virtual field writer, which the comma-separated printer replaces with its own
 * quoting; a cell holding a whole unformatted line is split into fields first. Fields, separators
 * and row ends all pass through one write method that drops them while the current region is
 * switched off. The comma-separated printer also changes a shared number format on opening, so its
 * close has to run to put the old one back.
 */
#include "printing/listprint/RecordPrinters.h"

#include "core/base/ErrorHandler.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ValueFormat.h"

#include <cstring>

namespace {

constexpr int16_t kLineTooLongLocation = 315;
// The limit itself is refused: 41998 bytes is the longest line that gets split.
constexpr int32_t kLongestSplitLine = 41999;
constexpr size_t kLongestNumber = 79;

std::string cellText(const char* text, int32_t length) {
    if (!text || length <= 0)
        return {};
    std::string s(text, size_t(length));
    if (const auto nul = s.find('\0'); nul != std::string::npos)
        s.resize(nul);
    return s;
}

// Spreadsheet programs evaluate a text that begins like a formula when they open the file; a leading
// apostrophe makes it literal text there. Numbers keep their sign.
std::string literalText(uint16_t flags, const std::string& text) {
    if (text.empty() || (flags & kCellDecimalPart) || !std::strchr("=+-@\t\r", text.front()))
        return text;
    // The copy without separators serves the number test only; a text that passes is returned with
    // its separators in place.
    std::string bare = text;
    StripThousandSep(bare);
    if (IsNumberString(text) || IsNumberString(bare))
        return text;
    return '\'' + text;
}

} // namespace

RecordPrinter::RecordPrinter(char rowEnd, char fieldSeparator)
    : rowEnd(rowEnd), fieldSeparator(fieldSeparator) {}

RecordPrinter::~RecordPrinter() = default;

// An attached file is used as it is; otherwise one is created from the file name, and an empty
// name fails the open.
bool RecordPrinter::LowOpen(bool showDialog, bool toEmail) {
    if (!file_) {
        if (fileName_.isEmpty())
            return false;
        auto file = std::make_unique<DFile>(fileName_);
        if (!file->CreateAt(fileName_))
            return false;
        SetDFile(std::move(file));
    }
    writing = true;
    return FilePrinter::LowOpen(showDialog, toEmail);
}

bool RecordPrinter::LowClose(PR_CLOSE_TYPE type, bool flag) {
    if (!file_)
        return true;
    // A file that cannot be closed properly is removed rather than left incomplete. After a good
    // close, the base class closes again, which does nothing on a closed file.
    if (type != 1 && !file_->Close()) {
        file_->Delete();
        return false;
    }
    return FilePrinter::LowClose(type, flag);
}

bool RecordPrinter::Write(const char* bytes, qsizetype length) {
    // Skipped bytes count as success, so cells of an unwritten region do not stop the job.
    if (!writing || length <= 0)
        return true;
    return FilePrinter::Write(bytes, length);
}

bool RecordPrinter::LowEndCol() {
    return Write(&fieldSeparator, 1);
}

bool RecordPrinter::LowEndRow() {
    return Write(&rowEnd, 1);
}

void RecordPrinter::LowSetRegion(REPORT_REGION region) {
    writing = region != 2 && region != 3;
}

bool RecordPrinter::LowRect(uint16_t flags, FixedRect, const char* text, int32_t length, uint16_t, uint16_t,
                            COL_BORDER border, const PrColor&) {
    const std::string s = cellText(text, length);
    if (flags & kCellRecord)
        return SplitUnFmtLine(flags, s.data(), int32_t(s.size()));
    return writeField(flags, s, border);
}

bool RecordPrinter::writeField(uint16_t flags, const std::string& text, COL_BORDER) {
    if (text.empty())
        return true;
    // A tab or line break inside a value would start another field or row.
    std::string s = literalText(flags, text);
    // This has to follow literalText, which must still see a leading tab or return: a tab followed
    // by x ends up as an apostrophe, a space and x.
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return Write(s.data(), qsizetype(s.size()));
}

bool RecordPrinter::SplitUnFmtLine(uint16_t flags, const char* text, int32_t length) {
    if (length >= kLongestSplitLine) {
        TF_ERROR(kLineTooLongLocation, length, true);
        return false;
    }
    flags &= uint16_t(~kCellRecord);
    const std::string line = cellText(text, length);
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos)
        return LowEndRow();
    while (i < line.size()) {
        // One space stays inside a field, two or more end it: "Office rent  1,200.00" gives
        // "Office rent" and, with a comma as thousands separator, 1200.00.
        size_t end = line.find("  ", i);
        if (end == std::string::npos)
            end = line.size();
        std::string field = line.substr(i, end - i);
        uint16_t fieldFlags = flags & uint16_t(~kCellDecimalPart);
        if (IsNumberString(field)) {
            StripThousandSep(field);
            fieldFlags |= kCellDecimalPart;
        } else {
            // Separators are stripped from a copy, so a field that is no number keeps its commas.
            std::string bare = field;
            StripThousandSep(bare);
            if (IsNumberString(bare)) {
                field = bare;
                fieldFlags |= kCellDecimalPart;
            }
        }
        if (!writeField(fieldFlags, field, kBorderNone))
            return false;
        // Trailing spaces lead to no further field, so the row ends without an empty last one.
        i = line.find_first_not_of(' ', end);
        if (i == std::string::npos)
            return LowEndRow();
        if (!LowEndCol())
            return false;
    }
    return LowEndRow();
}

bool LotusPrinter::LowOpen(bool showDialog, bool toEmail) {
    // The base opens first, so a failed open leaves the shared number format untouched.
    if (!RecordPrinter::LowOpen(showDialog, toEmail))
        return false;
    if (gPrintMgr) {
        if (gPrintMgr->theJob)
            gPrintMgr->theJob->noGroupSeparator = true;
        savedNegHow_ = gPrintMgr->PR_IFmts.negHow;
        gPrintMgr->PR_IFmts.negHow = 5;
    }
    open_ = true;
    return true;
}

bool LotusPrinter::LowClose(PR_CLOSE_TYPE type, bool flag) {
    // Only an open that succeeded has saved a format; the flag also keeps a second close from
    // restoring it again.
    if (open_ && gPrintMgr)
        gPrintMgr->PR_IFmts.negHow = savedNegHow_;
    open_ = false;
    return RecordPrinter::LowClose(type, flag);
}

bool LotusPrinter::writeField(uint16_t flags, const std::string& text, COL_BORDER border) {
    // An empty cell with a border writes nothing, while an empty one without a border goes on and
    // becomes a pair of quotes.
    if (border != kBorderNone && text.empty())
        return true;
    if ((flags & kCellDecimalPart) && !text.empty()) {
        // The cut to 79 bytes comes before the separators go, so they count towards it.
        std::string number = text.substr(0, kLongestNumber);
        StripThousandSep(number);
        return Write(number.data(), qsizetype(number.size()));
    }
    // Quotes inside the text are doubled, so the field reads back whole.
    std::string quoted = "\"";
    // The apostrophe is added before quoting and so lands inside the quotes. A text like say "hi"
    // is written as "say ""hi""".
    for (char c : literalText(flags, text)) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return Write(quoted.data(), qsizetype(quoted.size()));
}

void RegisterRecordPrinters() {
    RegisterLowPrinterMaker(kToTabDelimited, [](Printer&) { return std::make_unique<TabDelimPrinter>(); });
    RegisterLowPrinterMaker(kToCommaSeparated, [](Printer&) { return std::make_unique<LotusPrinter>(); });
}
