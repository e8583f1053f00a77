/*
 * Lays out report cells as plain text and writes them to a file in large blocks. The page printer
 * collects a page's texts sorted by line and column, and at the page's end replays them with line
 * feeds and spaces between. The file class beneath gathers the bytes, so a disk error may show
 * only at a later write or at the close. Opening a report follows a fixed order: a script or the
 * save panel settles path and format, the file is created, the format selects the printer, and the
 * printer takes over the file.
 */
#include "printing/listprint/TextFilePrinters.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/listprint/ListPrinter.h"
#include "printing/listprint/RecordPrinters.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int16_t kPrintStrings = 42;
// The most texts one page can hold; a further one is refused, and the page then fails with a
// message.
constexpr size_t kMaxPieces = 65535;
constexpr int16_t kLineLimitMessage = 1287;
constexpr size_t kPendingBlock = 1 << 16; // bytes gathered before a file write

// Built on first use, so the panel can be set or asked for at any point during startup.
SaveReportPanel& savePanel() {
    static SaveReportPanel panel;
    return panel;
}

// A position with its top bit set counts as 0.
uint16_t position(uint16_t p) {
    // A -1 stored in 16 bits is 0xFFFF and becomes 0; 0x7FFF is the largest position kept.
    return (p & 0x8000) ? 0 : p;
}

// A file extension that reports may not be saved under, with the message shown when it is chosen.
struct Reserved {
    const char* extension;
    int16_t message;
};
constexpr std::array<Reserved, 10> kReserved = {{{"tf2012", 1202},
                                                 {"tf2011", 1203},
                                                 {"tf2010", 1203},
                                                 {"tfcache", 1203},
                                                 {"tf2009", 1203},
                                                 {"tf2007", 1203},
                                                 {"tf2006", 1206},
                                                 {"tfmd", 1206},
                                                 {"tfmb", 1206},
                                                 {"tfb", 1206}}};

// The UTF-8 prefix of at most n characters.
size_t utf8Prefix(const char* text, size_t length, size_t n) {
    // Each round takes a lead byte and all its continuation bytes, so a character is never split:
    // two characters of "né1" give 3 bytes.
    size_t i = 0;
    for (size_t chars = 0; i < length && chars < n; ++chars) {
        ++i;
        while (i < length && (uint8_t(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

} // namespace

size_t Utf8Characters(const char* text, size_t length) {
    // Every byte but the continuation bytes (10xxxxxx) starts a character; counted eight at a time.
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t continuations = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        // Copied because the text need not be aligned for a 64-bit read; byte order does not
        // matter, as the marks are only summed.
        uint64_t word = 0;
        std::memcpy(&word, text + i, 8);
        if (!(word & kHighBits))
            continue; // all ASCII
        // A 1 in the low bit of each continuation byte, summed across the bytes by the multiplication.
        const uint64_t marks = (word & ~(word << 1) & kHighBits) >> 7;
        // Shifting by one brings bit 6 of each byte to bit 7, so a mark stays only where the top
        // bits are 10. The product's top byte holds the sum, at most 8, so it cannot overflow. For
        // "ééabcd", 8 bytes with 2 marks, the result is 6 characters.
        continuations += size_t((marks * 0x0101010101010101ull) >> 56);
    }
    for (; i < length; ++i)
        continuations += (uint8_t(text[i]) & 0xC0) == 0x80 ? 1 : 0;
    return length - continuations;
}

// ---- The page buffer -----------------------------------------------------------------------------------

bool BufStorage::add(const char* text, size_t length, uint16_t column, uint16_t line) {
    if (pieces_.size() >= kMaxPieces)
        return false;
    // The text ends at a NUL inside it, as it will when read back.
    if (const void* nul = std::memchr(text, '\0', length))
        length = size_t(static_cast<const char*>(nul) - text);
    // The piece stores an offset, not a pointer, because the text buffer may move as it grows.
    const Piece piece{line, column, uint32_t(text_.size()), uint32_t(length)};
    text_.append(text, length);
    text_.push_back('\0');
    pieces_.push_back(piece);
    // Pieces mostly arrive in order: one insertion step behind every piece that sorts after the new one.
    size_t i = pieces_.size() - 1;
    // Only the small piece records move, never their text. Pieces at the same position stay in
    // order of arrival, because equal columns stop the search.
    while (i > 0) {
        const Piece& before = pieces_[i - 1];
        if (before.line < piece.line || (before.line == piece.line && before.column <= piece.column))
            break;
        pieces_[i] = before;
        --i;
    }
    pieces_[i] = piece;
    return true;
}

void BufStorage::clear() {
    pieces_.clear();
    text_.clear();
}

BufPrinter::BufPrinter() {
    SetElementsPerInch(72, 72);
}

bool BufPrinter::AddStr(const char* text, int32_t length, uint16_t column, uint16_t line) {
    if (!text || length < 0)
        return false;
    line = position(line);
    column = position(column);
    // The flag outlives this call, so the page's end can report the limit even if the caller
    // ignored the false.
    if (!storage.add(text, size_t(length), column, line)) {
        pieceLimitHit = true;
        return false;
    }
    maxLine = std::max(maxLine, line);
    return true;
}

bool BufPrinter::AddStrInFooter(const char* text, int32_t length, uint16_t column, uint16_t line) {
    if (pageHeight == 0)
        line = uint16_t(std::min<int32_t>(position(line) + footerBase, 0x7FFF));
    return AddStr(text, length, column, line);
}

void BufPrinter::BeginFooterPrint() {
    LowPrinter::BeginFooterPrint();
    // Taken when the footer begins, so the page's body must have been added by then for its lowest
    // line to count.
    if (pageHeight == 0)
        footerBase = uint16_t(maxLine + 2);
}

// Output can only move forward, so this relies on the sorted order of the pieces. The first
// failure stops the writing, but the page is emptied in either case and the next one starts fresh.
bool BufPrinter::Flush() {
    bool ok = true;
    for (size_t i = 0; i < storage.count() && ok; ++i) {
        const BufStorage::Piece& p = storage.piece(i);
        ok = MoveTo(p.column, p.line) && PrnStr(storage.text(p), p.length);
    }
    ResetPtrs();
    return ok;
}

void BufPrinter::ResetPtrs() {
    storage.clear();
    currentColumn = 0;
    currentLine = 0;
    maxLine = 0;
}

// The base version fails, so a derived printer must supply its own MoveTo and PrnStr; without them
// a page with any text cannot be flushed.
bool BufPrinter::MoveTo(uint16_t, uint16_t) {
    return false;
}

bool BufPrinter::PrnStr(const char*, size_t) {
    return false;
}

// ---- The output file -----------------------------------------------------------------------------------

DFile::DFile(QString path) : path_(std::move(path)) {}

// Bytes still gathered are written here, but a failure goes unreported; a caller who needs the
// result has to call Close first.
DFile::~DFile() {
    Close();
}

void DFile::GetPageAttributes(int* height, int* width) const {
    *height = 0;
    *width = 0;
}

// Only the part after the last dot counts, in any letter case: "Report.TFB" is refused,
// "a.tfb.txt" is accepted. A refusal also shows its message, so this is more than a plain test.
bool DFile::IsFileOkForPrint(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return true;
    for (const Reserved& r : kReserved) {
        if (suffix.compare(QLatin1String(r.extension), Qt::CaseInsensitive) == 0) {
            PrintFailMsg(kPrintStrings, r.message);
            return false;
        }
    }
    return true;
}

// A script supplies its own path; otherwise the panel asks. A cancelled choice still returns true,
// with no file created, so a caller must also check for an empty path, as OpenReportFile does.
bool DFile::Create(int16_t, const QString&) {
    QString chosen;
    if (TFScripting::isExecuting()) {
        chosen = PListScriptReportFile().value_or(QString());
    } else if (savePanel()) {
        auto* report = dynamic_cast<DFileForReport*>(this);
        const SaveReportSettings start = report ? report->settings : SaveReportSettings();
        if (const std::optional<SaveReportAnswer> answer =
                savePanel()(start, withAccessory(), IsFileOkForPrint)) {
            chosen = answer->path;
            // Settings are kept only with a chosen path, so a cancelled panel leaves the earlier
            // ones in place.
            if (report && !chosen.isEmpty())
                report->settings = answer->settings;
        }
    }
    bool ok = true;
    if (!chosen.isEmpty())
        ok = CreateAt(chosen);
    GetFinalValues();
    return ok;
}

bool DFile::CreateAt(const QString& path) {
    Close();
    // Emptied before any step that can fail and set again only once the file is open, so Delete
    // cannot remove a file that this object did not create.
    url_.clear();
    if (QFile::exists(path) && !QFile::remove(path))
        return false;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    path_ = path;
    url_ = path;
    // A page is written piece by piece (spaces, then each text): the pieces are gathered and written
    // in large blocks.
    pending_.reserve(2 * kPendingBlock);
    return true;
}

bool DFile::Write(const char* bytes, qsizetype length) {
    if (!bytes || length <= 0 || !file_.isOpen())
        return true;
    pending_.append(bytes, size_t(length));
    // True may mean only that the bytes are held in memory; they go to the file once 65536 have
    // gathered or at the close.
    return pending_.size() < kPendingBlock || writePending();
}

bool DFile::WriteRun(char c, qsizetype count) {
    if (count <= 0 || !file_.isOpen())
        return true;
    pending_.append(size_t(count), c);
    return pending_.size() < kPendingBlock || writePending();
}

bool DFile::writePending() {
    const bool written = pending_.empty() || file_.write(pending_.data(), qsizetype(pending_.size())) ==
                                                 qsizetype(pending_.size());
    // Cleared after a failed write too, so a lost block is not tried again.
    pending_.clear(); // keeps its room
    return written;
}

bool DFile::Close() {
    if (!file_.isOpen())
        return true;
    // Both results are stored before they are combined, so the file gets flushed and closed even
    // when the last block fails. Closing a file that is not open succeeds, which makes repeated
    // calls harmless.
    const bool written = writePending();
    const bool flushed = file_.flush();
    file_.close();
    return written && flushed && file_.error() == QFileDevice::NoError;
}

bool DFile::Delete() {
    if (!Close())
        return true;
    if (url_.isEmpty() || !QFile::exists(url_))
        return false;
    QFile f(url_);
    if (!f.remove()) {
        DebugPrint(QStringLiteral("DFile: could not remove %1: %2").arg(url_, f.errorString()));
        return false;
    }
    return true;
}

// Lines and columns are turned into the report's units, the same cell sizes by which MoveTo
// divides.
void DFileForReport::GetPageAttributes(int* height, int* width) const {
    *height = linesPerPage * kCellHeight;
    *width = columnsPerLine * kCellWidth;
}

void DFileForReport::SavePageAttributes(int lines, int columns) {
    linesPerPage = std::max(0, lines);
    columnsPerLine = std::max(0, columns);
}

// Turns the panel's answer into an output kind; only plain text uses the page size. OpenReportFile
// reads the kind afterwards, so this must run first.
void DFileForReport::GetFinalValues() {
    switch (settings.textDelimitersChoice) {
    case 0:
        outputKind_ = kToTabDelimited;
        break;
    case 1:
        outputKind_ = kToCommaSeparated;
        break;
    default:
        outputKind_ = kToTextFile;
        SavePageAttributes(settings.linesPerPage, settings.columnsPerLine);
        break;
    }
    if (Printer* p = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr) {
        // The range is set in both cases, so one chosen for an earlier job does not carry over.
        if (settings.pagesChoice == 1)
            p->SetPageRange(settings.fromPage, settings.toPage);
        else
            p->SetPageRange(1, -1);
    }
}

bool HasSaveReportPanel() {
    return bool(savePanel());
}

// Gives no value when there is no panel, the choice is cancelled or the path is empty. Nothing is
// created here.
std::optional<QString> ChoosePrintFilePath() {
    if (TFScripting::isExecuting())
        return PListScriptReportFile();
    if (!savePanel())
        return std::nullopt;
    const std::optional<SaveReportAnswer> answer =
        savePanel()(SaveReportSettings(), false, DFile::IsFileOkForPrint);
    if (!answer || answer->path.isEmpty())
        return std::nullopt;
    return answer->path;
}

void SetSaveReportPanel(SaveReportPanel panel) {
    savePanel() = std::move(panel);
}

// ---- File printers -------------------------------------------------------------------------------------

FilePrinter::FilePrinter(Printer* owner, QString fileName) : fileName_(std::move(fileName)) {
    printer = owner;
}

FilePrinter::~FilePrinter() = default;

bool FilePrinter::LowOpen(bool, bool) {
    // A height of 0 stands for a page without fixed length, which makes footers follow the body.
    pageWidth = 0;
    pageHeight = 0;
    SetElementsPerInch(72, 72);
    return true;
}

bool FilePrinter::LowClose(PR_CLOSE_TYPE type, bool) {
    if (!file_)
        return true;
    // Type 1 discards the output: the file is deleted instead of closed.
    return type == 1 ? file_->Delete() : file_->Close();
}

bool FilePrinter::Write(const char* bytes, qsizetype length) {
    // Without a file this fails, unlike DFile::Write, which accepts and drops bytes while its file
    // is not open.
    return file_ && file_->Write(bytes, length);
}

DFile* FilePrinter::CreateDFile(const QString& path) {
    file_ = std::make_unique<DFile>(path);
    return file_.get();
}

bool DiskPrinter::LowOpen(bool showDialog, bool toEmail) {
    if (!FilePrinter::LowOpen(showDialog, toEmail))
        return false;
    // This must follow the base open, which resets both page sizes to 0.
    if (file_ && file_->HasPageAttributes()) {
        int height = 0, width = 0;
        file_->GetPageAttributes(&height, &width);
        pageHeight = height;
        pageWidth = width;
    }
    return true;
}

bool DiskPrinter::LowPage(bool) {
    const bool flushed = Flush();
    // Checked ahead of the flush result, so the user gets the message even if the flush failed as
    // well. Clearing the flag lets a later page start without it.
    if (pieceLimitHit) {
        pieceLimitHit = false;
        PrintFailMsg(kPrintStrings, kLineLimitMessage);
        return false;
    }
    if (!flushed)
        return false;
    // The page's last line has no line feed yet: the first one ends it, the other two leave two
    // blank lines.
    return Write("\n\n\n", 3);
}

bool DiskPrinter::LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                          uint16_t, COL_BORDER, const PrColor&) {
    if (!text || length <= 0)
        return true;
    size_t bytes = size_t(length);
    if (const void* nul = std::memchr(text, '\0', bytes))
        bytes = size_t(static_cast<const char*>(nul) - text);
    if (bytes == 0)
        return true;
    // Box and text compared in cells. Cells are wider than a printed font's figures, so an amount the
    // report fitted to its box may need more cells than the box has: it is never cut, and runs left.
    const int32_t boxCells = std::max(0, (cell.right - cell.left) / kCellWidth);
    const bool amount = flags & kCellDecimalPart;
    // Clipping counts characters, not bytes, so a box of 10 cells keeps 10 accented letters whole.
    if ((flags & kCellClip) && !amount)
        bytes = utf8Prefix(text, bytes, size_t(boxCells));
    const auto textCells = int32_t(Utf8Characters(text, bytes));
    // In a box of 10 cells, a right-justified text of 4 has room 6 and starts 6 cells in. An
    // amount of 12 has room -2 and starts 2 cells left of the box, keeping its right edge in
    // place; other texts stop at 0.
    const int32_t room = amount ? boxCells - textCells : std::max(0, boxCells - textCells);
    int32_t column = cell.left;
    if (just == kJustCentre)
        column += (room / 2) * kCellWidth;
    else if (just == kJustRight || just == kJustRight2)
        column += room * kCellWidth;
    // Held within 0 to 0x7FFF, because AddStr takes a position with its top bit set as 0.
    const auto col = uint16_t(std::clamp(column, 0, 0x7FFF));
    const auto line = uint16_t(std::clamp(cell.top, 0, 0x7FFF));
    if (inFooter && pageHeight == 0)
        return AddStrInFooter(text, int32_t(bytes), col, line);
    return AddStr(text, int32_t(bytes), col, line);
}

bool DiskPrinter::MoveTo(uint16_t column, uint16_t line) {
    const uint32_t targetLine = line / kCellHeight;
    const uint32_t targetColumn = column / kCellWidth;
    const auto run = [this](char c, uint32_t count) { return file_ && file_->WriteRun(c, qsizetype(count)); };
    if (currentLine < targetLine) {
        if (!run('\n', targetLine - currentLine))
            return false;
        currentLine = uint16_t(targetLine);
        currentColumn = 0;
    }
    if (targetColumn > currentColumn) {
        if (!run(' ', targetColumn - currentColumn))
            return false;
        currentColumn = uint16_t(targetColumn);
    }
    return true;
}

bool DiskPrinter::PrnStr(const char* text, size_t length) {
    if (!Write(text, qsizetype(length)))
        return false;
    // Counted in characters, since a byte count would put the texts after an accented letter too
    // far left. The sum is capped to fit 16 bits.
    currentColumn = uint16_t(std::min<size_t>(currentColumn + Utf8Characters(text, length), 0xFFFF));
    return true;
}

DFile* DiskPrinter::CreateDFile(const QString& path) {
    // A report file rather than a plain one, so that it can carry the page size LowOpen asks for.
    SetDFile(std::make_unique<DFileForReport>(path));
    return file_.get();
}

bool PrnToDiskPrinter::LowOpen(bool showDialog, bool toEmail) {
    if (!FilePrinter::LowOpen(showDialog, toEmail))
        return false;
    // The name is checked only when this printer creates the file itself; an attached file is
    // taken as it is.
    if (!file_) {
        if (fileName_.isEmpty() || !DFile::IsFileOkForPrint(fileName_))
            return false;
        auto file = std::make_unique<DFile>(fileName_);
        if (!file->CreateAt(fileName_))
            return false;
        SetDFile(std::move(file));
    }
    return true;
}

bool PrnToDiskPrinter::LowRect(uint16_t, FixedRect, const char* text, int32_t length, uint16_t, uint16_t,
                               COL_BORDER, const PrColor&) {
    // Position, justification and clipping are ignored: texts go out in the order they arrive, and
    // only LowRawCRLF ends a line.
    if (!text || length <= 0)
        return true;
    size_t bytes = size_t(length);
    if (const void* nul = std::memchr(text, '\0', bytes))
        bytes = size_t(static_cast<const char*>(nul) - text);
    return Write(text, qsizetype(bytes));
}

bool PrnToDiskPrinter::LowRawCRLF() {
    return Write("\n", 1);
}

// ---- Opening a report's file ---------------------------------------------------------------------------

bool OpenReportFile(Printer& printer) {
    auto file = std::make_unique<DFileForReport>();
    if (!file->Create() || file->GetNSURL().isEmpty())
        return false;
    const PRINT_TO_WHERE kind = file->outputKind();
    // This must come before the casts below, which look at the printer it sets up. The file
    // already exists by now, so each failure from here on deletes it.
    if (!printer.OpenForSpool(kind)) {
        file->Delete();
        return false;
    }
    // Tested first because a DiskPrinter is a FilePrinter too and would otherwise match the
    // general case below.
    if (auto* disk = dynamic_cast<DiskPrinter*>(printer.lowPrinter.get())) {
        disk->SetDFileForReport(std::move(file));
        return true;
    }
    if (auto* records = dynamic_cast<FilePrinter*>(printer.lowPrinter.get())) {
        records->SetDFile(std::move(file));
        return true;
    }
    file->Delete();
    return false;
}

void RegisterTextFilePrinters() {
    RegisterLowPrinterMaker(kToTextFile,
                            [](Printer& owner) { return std::make_unique<DiskPrinter>(&owner); });
    RegisterLowPrinterMaker(kToNamedTextFile, [](Printer& owner) {
        // The name is read when the printer is made. Without a named-file header it stays empty,
        // and the open then fails unless a file has been attached.
        QString name;
        if (gPrintMgr && gPrintMgr->theJob)
            if (const auto* named = dynamic_cast<const NAMED_FILE_INFO*>(gPrintMgr->theJob->header.get()))
                name = named->FileName;
        return std::make_unique<PrnToDiskPrinter>(&owner, name);
    });
    SetReportFileOpener(OpenReportFile);
}
