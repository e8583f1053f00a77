#pragma once

// The record printers: back-ends that turn the report formatter's cells into the fields and rows of a
// delimited text file (UTF-8). TabDelimPrinter writes tab-separated rows, with tabs and line breaks inside
// a value turned into spaces; LotusPrinter writes comma-separated rows, text quoted with its quotes
// doubled and numbers bare without thousands separators. Page headers and footers never reach the file;
// column headers and the body do.

#include "printing/listprint/TextFilePrinters.h"

#include <QString>

class RecordPrinter : public FilePrinter {
public:
    RecordPrinter(char rowEnd, char fieldSeparator);
    ~RecordPrinter() override;

    bool IsRecordPrinter() override { return true; }
    // Opens the attached file, else the one given by setFileName.
    bool LowOpen(bool showDialog, bool toEmail) override;
    // Closes the file; a cancelled job's file is removed.
    bool LowClose(PR_CLOSE_TYPE type, bool) override;
    bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                 uint16_t font, COL_BORDER border, const PrColor& color) override;
    bool GenericLowRect(const D_RECT&, const char*, int32_t, uint16_t, int16_t, uint16_t, uint16_t, int32_t,
                        int32_t, BK_MODE, const PrColor&, const PrColor&, D_POINT* = nullptr) override {
        return true;
    }
    bool LowEndCol() override;
    bool LowEndRow() override;
    void LowSetRegion(REPORT_REGION region) override;
    // Writes while the region is written; true without writing otherwise.
    bool Write(const char* bytes, qsizetype length) override;
    // Writes an unformatted line (words apart by two spaces or more) as fields and ends the row.
    bool SplitUnFmtLine(uint16_t flags, const char* text, int32_t length);

    // The file written when none is attached (SetDFile) before the job opens.
    void setFileName(const QString& path) { fileName_ = path; }

protected:
    // One field of text or number.
    virtual bool writeField(uint16_t flags, const std::string& text, COL_BORDER border);

    bool writing = true;
    char rowEnd;
    char fieldSeparator;
};

class TabDelimPrinter : public RecordPrinter {
public:
    TabDelimPrinter() : RecordPrinter('\n', '\t') {}
};

class LotusPrinter : public RecordPrinter {
public:
    LotusPrinter() : RecordPrinter('\n', ',') {}
    // Amounts without thousands separators and with a leading minus while the file is open.
    bool LowOpen(bool showDialog, bool toEmail) override;
    bool LowClose(PR_CLOSE_TYPE type, bool) override;
    const char* DefaultExtension() override { return "PRN"; }

protected:
    bool writeField(uint16_t flags, const std::string& text, COL_BORDER border) override;

private:
    int32_t savedNegHow_ = 0;
    bool open_ = false;
};

// Registers the record printers for the tab-delimited and comma-separated targets.
void RegisterRecordPrinters();
