#pragma once

// The back-ends that print a job into a text file. BufPrinter collects a page's text pieces at their
// positions (points) and hands them out sorted by line and column when the page ends; FilePrinter adds
// the output file (DFile); DiskPrinter lays the pieces out on a grid of 7 x 12 point character cells,
// padding with spaces and line feeds, into a plain-text picture of the page; PrnToDiskPrinter writes the
// texts as they come. The record printers (tab-delimited, comma-separated) are FilePrinters too.
// Text files are UTF-8 with line feeds; a text of n characters takes n cells.

#include "printing/engine/LowPrinter.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int32_t kCellWidth = 7;   // points
inline constexpr int32_t kCellHeight = 12; // points: six lines to the inch

// The page buffer: pieces sorted by line, then column; equal positions keep their order.
class BufStorage {
public:
    struct Piece {
        uint16_t line = 0;
        uint16_t column = 0;
        uint32_t offset = 0; // of its text (NUL-ended) in the text block
        uint32_t length = 0; // bytes before that NUL
    };
    // False when the page already holds 65,535 pieces.
    bool add(const char* text, size_t length, uint16_t column, uint16_t line);
    void clear();
    size_t count() const { return pieces_.size(); }
    const Piece& piece(size_t i) const { return pieces_[i]; }
    const char* text(const Piece& p) const { return text_.data() + p.offset; }

private:
    std::vector<Piece> pieces_;
    std::string text_;
};

class BufPrinter : public LowPrinter {
public:
    BufPrinter();
    bool AddStr(const char* text, int32_t length, uint16_t column, uint16_t line);
    bool AddStrInFooter(const char* text, int32_t length, uint16_t column, uint16_t line);
    // Hands out the pieces in order (MoveTo, then PrnStr), then empties the page.
    bool Flush();
    void ResetPtrs();
    virtual bool MoveTo(uint16_t column, uint16_t line);
    virtual bool PrnStr(const char* text, size_t length);
    bool GenericLowRect(const D_RECT&, const char*, int32_t, uint16_t, int16_t, uint16_t, uint16_t, int32_t,
                        int32_t, BK_MODE, const PrColor&, const PrColor&, D_POINT* = nullptr) override {
        return true;
    }
    void BeginFooterPrint() override;

    BufStorage storage;
    uint16_t currentColumn = 0; // in cells
    uint16_t currentLine = 0;   // in cells
    uint16_t footerBase = 0;    // points
    uint16_t maxLine = 0;       // points
    // Set when a page ran past its piece limit (the page fails with print failure 1287).
    bool pieceLimitHit = false;
};

// The output file of a file printer.
class DFile {
public:
    explicit DFile(QString path = QString());
    virtual ~DFile();
    DFile(const DFile&) = delete;
    DFile& operator=(const DFile&) = delete;

    virtual bool HasPageAttributes() const { return false; }
    // Page height and width in points; 0 and 0 without page attributes.
    virtual void GetPageAttributes(int* height, int* width) const;
    virtual void SavePageAttributes(int, int) {}
    virtual void GetFinalValues() {}

    // Asks for the file in the save panel (the script's file while a script command runs), deletes an
    // existing one there and creates it. True unless creating failed; a cancel leaves no URL.
    bool Create(int16_t = 0, const QString& = QString());
    // Creates and opens the file at the path (replacing one there).
    bool CreateAt(const QString& path);
    bool Write(const char* bytes, qsizetype length);
    // Writes the character `count` times (the spaces and line feeds of a page).
    bool WriteRun(char c, qsizetype count);
    bool Close();
    // Closes and removes the file; true when a close error leaves it, false when there is none.
    bool Delete();
    // The created file's path; empty when none was made.
    QString GetNSURL() const { return url_; }
    const QString& path() const { return path_; }
    // A file without extension, or with one other than the program's own data files', may be written;
    // a reserved one is refused with its message.
    static bool IsFileOkForPrint(const QString& path);

protected:
    // What the save panel starts with and answers, for a report's file.
    virtual bool withAccessory() const { return false; }

    QString path_;
    QString url_;
    QFile file_;

private:
    bool writePending();
    std::string pending_; // written, not yet handed to the file
};

// The save panel's accessory values of a file printed from a report.
struct SaveReportSettings {
    int32_t textDelimitersChoice = 0; // 0 tab-delimited, 1 comma-separated, 2 text with spaces
    int32_t linesPerPage = 66;
    int32_t columnsPerLine = 120;
    int32_t fromPage = 1;
    int32_t toPage = 1;
    int32_t pagesChoice = 0; // 0 all pages, 1 the range
};
struct SaveReportAnswer {
    QString path;
    SaveReportSettings settings;
};
// The save panel: starts from the settings (the accessory only when withAccessory), refuses files the
// check refuses; none or an empty path when cancelled. The program's is a dialog; tests register a fake.
using SaveReportPanel = std::function<std::optional<SaveReportAnswer>(
    const SaveReportSettings& start, bool withAccessory, const std::function<bool(const QString&)>& fileOk)>;
void SetSaveReportPanel(SaveReportPanel panel);
bool HasSaveReportPanel();
// The file of a job printed without the report's output choices (a list saved as text): the script's
// file while a script command runs, else the save panel's answer (files the check refuses are refused);
// none when cancelled.
std::optional<QString> ChoosePrintFilePath();

class DFileForReport : public DFile {
public:
    using DFile::DFile;
    bool HasPageAttributes() const override { return true; }
    void GetPageAttributes(int* height, int* width) const override;
    void SavePageAttributes(int lines, int columns) override;
    // The output kind from the panel (kept for the opener), the page size for text, the page range.
    void GetFinalValues() override;
    // kToTabDelimited, kToCommaSeparated or kToTextFile.
    PRINT_TO_WHERE outputKind() const { return outputKind_; }

    SaveReportSettings settings;
    int32_t linesPerPage = 0;
    int32_t columnsPerLine = 0;

protected:
    bool withAccessory() const override { return true; }

private:
    PRINT_TO_WHERE outputKind_ = 0;
};

class FilePrinter : public BufPrinter {
public:
    explicit FilePrinter(Printer* owner = nullptr, QString fileName = QString());
    ~FilePrinter() override;
    bool LowOpen(bool showDialog, bool toEmail) override;
    // A cancelled job (1) deletes the file; any other closes it.
    bool LowClose(PR_CLOSE_TYPE type, bool) override;
    virtual bool Write(const char* bytes, qsizetype length);
    virtual const char* DefaultExtension() { return "TXT"; }
    virtual DFile* CreateDFile(const QString& path);
    void SetDFile(std::unique_ptr<DFile> file) { file_ = std::move(file); }
    DFile* file() const { return file_.get(); }
    const QString& fileName() const { return fileName_; }

protected:
    QString fileName_;
    std::unique_ptr<DFile> file_;
};

class DiskPrinter : public FilePrinter {
public:
    using FilePrinter::FilePrinter;
    bool LowOpen(bool showDialog, bool toEmail) override;
    bool LowPage(bool last) override;
    bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                 uint16_t font, COL_BORDER border, const PrColor& color) override;
    bool MoveTo(uint16_t column, uint16_t line) override;
    bool PrnStr(const char* text, size_t length) override;
    DFile* CreateDFile(const QString& path) override;
    void SetDFileForReport(std::unique_ptr<DFileForReport> file) { SetDFile(std::move(file)); }
};

class PrnToDiskPrinter : public FilePrinter {
public:
    using FilePrinter::FilePrinter;
    // Opens the named file of the job when none is attached yet.
    bool LowOpen(bool showDialog, bool toEmail) override;
    bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                 uint16_t font, COL_BORDER border, const PrColor& color) override;
    bool LowRawCRLF() override;
};

// Characters (not bytes) of a UTF-8 text.
size_t Utf8Characters(const char* text, size_t length);

// Opens the printer of a report printed to a file: the save panel with its accessory, then the back-end
// of the chosen kind on that file; false when no file was chosen or the back-end could not be made.
bool OpenReportFile(Printer& printer);

// Registers the text back-ends (text file, named text file) and the report-file opener.
void RegisterTextFilePrinters();
