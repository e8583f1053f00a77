#pragma once

// The workbook package writer: keeps one worksheet as a compact cell store while a report is drawn, then
// writes an Office Open XML workbook (the template package of the bundle with the worksheet, styles, shared
// strings and document properties) into a zip archive under a temporary name beside the target, renames it
// over the target and, on a later turn of the event loop, opens it and reports the end. Main thread only.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CReportDrawOpenXML;

class TFOpenXMLExport : public std::enable_shared_from_this<TFOpenXMLExport> {
public:
    explicit TFOpenXMLExport(const QUrl& targetURL);
    ~TFOpenXMLExport();
    // The workbook written.
    const QUrl& targetURL() const { return target_; }
    TFOpenXMLExport(const TFOpenXMLExport&) = delete;
    TFOpenXMLExport& operator=(const TFOpenXMLExport&) = delete;

    // Number format ids the destination asks for; they are written as 164 and 165.
    static constexpr int kAmountFormat = 100;
    static constexpr int kPercentFormat = 101;

    void prepareForExport();
    void setITFFormat(uint16_t word) { format_ = word; }
    void addFont(const QString& face, long size, bool italic, int weight, bool underline,
                 const QColor& color);
    // The height a row gets when its first cell arrives: the font's size in points.
    void setCustomRowHeightForFont(int32_t points);
    void setICurrentCellNumFmtId(int id) { numFmt_ = id; }
    void setICellAlignment(int a) { alignment_ = a; }
    int iCellAlignment() const { return alignment_; }

    void showTheHeaderLineText(const QString& text, bool underline, int section, int32_t row, int32_t col);
    void putNumeric(const QString& value, int32_t row, int32_t col);
    void putString(const QString& text, int32_t row, int32_t col);
    void putFormula(const QString& formula, const QString& value, int32_t row, int32_t col);
    void putUnderlineStyle(int border, int32_t row, int32_t col, int section);
    void putWidth(unsigned units, int style, unsigned first, unsigned last);

    // Writes the package and renames it over the target; on success the workbook is opened and the end
    // reported on a later turn. On failure nothing is left at the target and *error says why.
    bool finishExportWithError(QString* error);

    // The destination the end is reported to; the writer keeps it until then.
    void setICReportObject(std::unique_ptr<CReportDrawOpenXML> destination);
    CReportDrawOpenXML* reportObject() const { return destination_.get(); }
    bool finished() const { return finished_; }

    // The parts, as finishExportWithError writes them (tests).
    QByteArray worksheetXml() const;
    QByteArray stylesXml() const;
    QByteArray workbookXml() const;
    QByteArray sharedStringsXml() const;
    static QString numberFormatCode(uint16_t word, bool percent);
    static QString sparseRef(int32_t row, int32_t column);
    size_t cellCount() const;
    // Bytes the cell store holds (the cells, their rows and their texts), for the benchmark.
    size_t storeBytes() const;
    size_t sharedStringCount() const { return stringStarts_.size(); }
    // A part name whose write fails, for tests of the failure path.
    void failPartForTests(const QString& part) { failPart_ = part; }
    static std::function<void(const QString&)>& logForTests();

private:
    struct Cell {
        int32_t col = 0;
        int32_t style = 0;
        uint8_t kind = 0; // 0 number, 1 shared string, 2 formula
        uint32_t sst = 0; // shared-string index
        std::string text; // a number, or a formula with its value after a NUL
    };
    struct Row {
        std::vector<Cell> cells; // ascending columns
        int32_t height = 0;      // points, 0 the default
    };
    struct Xf {
        int border = 0, section = 0, numFmt = 0, align = 0;
    };
    struct ColWidth {
        unsigned first = 0, last = 0;
        float width = 0;
        int style = -1;
    };

    Cell& addCell(Cell cell, int32_t row);
    Cell* findCell(int32_t row, int32_t col);
    int styleIndex(int border, int section, int numFmt, int align);
    uint32_t addSharedString(const QString& text);
    int currentNumFmt();
    QByteArray corePropertiesXml() const;
    QByteArray extPropertiesXml() const;
    bool writeArchive(const QString& path, QString* error);
    void scheduleOpening();

    QUrl target_;
    // The shared strings, one after another; entry i starts at stringStarts_[i].
    std::string stringArena_;
    std::vector<uint32_t> stringStarts_;
    QString sharedString(size_t i) const;
    std::vector<QString> fonts_; // the font elements' XML
    uint16_t format_ = 0;
    std::map<int32_t, Row> rows_;
    std::map<unsigned, ColWidth> widths_;
    int64_t totalColWidth_ = 0;
    std::map<int64_t, int> styleKeys_;
    std::vector<Xf> xfs_;
    int32_t pendingHeight_ = 0;
    int numFmt_ = -1;
    int alignment_ = 0;
    std::unique_ptr<CReportDrawOpenXML> destination_;
    QString failPart_;
    bool finished_ = false;
};
