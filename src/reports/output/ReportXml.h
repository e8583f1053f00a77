#pragma once

// The report XML destination: turns the profit and loss (report 0) and the account list (report 225) into
// the response trees of the developer interface instead of output. The tree also writes itself as tfXML
// text (elements named by its classes and fields) and reads such text back. Main thread only.

#include "reports/output/ReportDraw.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class ReportDefType;
class Accnt;

namespace tfxml {

struct QueryRs {
    QString requestID, statusCode, statusSeverity, statusMessage;
    bool operator==(const QueryRs&) const = default;
};
struct ColumnDescription {
    QString columnTitle, columnType;
    bool operator==(const ColumnDescription&) const = default;
};
struct ColumnData {
    QString value;
    bool operator==(const ColumnData&) const = default;
};
// A row label waiting for its cells.
struct TextRow {
    QString value;
    bool operator==(const TextRow&) const = default;
};
struct DataRow {
    QString rowObjectType = QStringLiteral("DataRow");
    QString rowType, rowValue;
    std::vector<ColumnData> columnData;
    bool operator==(const DataRow&) const = default;
};
using ReportData = std::variant<TextRow, DataRow>;

struct GeneralSummaryReportQueryRs {
    QueryRs queryRs;
    QString reportTitle, reportSubtitle, reportBasis;
    int32_t numRows = 0, numColumns = 0, numColTitleRows = 0;
    std::vector<ColumnDescription> columnDescriptions;
    std::vector<ReportData> reportData;
    bool operator==(const GeneralSummaryReportQueryRs&) const = default;
};
struct ParentAccRef {
    QString listID, fullName;
    bool operator==(const ParentAccRef&) const = default;
};
struct TaxLineInfoRet {
    QString taxLineID, taxLineName;
    bool operator==(const TaxLineInfoRet&) const = default;
};
struct AccountRet {
    QString listID, timeCreated, timeModified, editSequence, accName, fullName, isActive;
    std::optional<ParentAccRef> parentAccRef;
    int32_t subLevel = 0;
    QString accountType, accountNum, accDesc, balance, totalBalance;
    std::optional<TaxLineInfoRet> taxLineInfoRet;
    QString cashFlowClassification;
    bool operator==(const AccountRet&) const = default;
};
struct AccountQueryRs {
    QueryRs queryRs;
    std::vector<AccountRet> accountRet;
    bool operator==(const AccountQueryRs&) const = default;
};

// One response: the summary for report 0, the accounts for report 225.
using ReportXMLTree = std::variant<GeneralSummaryReportQueryRs, AccountQueryRs>;

// The debug text of a response.
QString Description(const ReportXMLTree& tree);
// The response as tfXML text, and back; nothing for text that is not such a response.
QByteArray WriteTFXML(const ReportXMLTree& tree);
std::optional<ReportXMLTree> ReadTFXML(const QByteArray& xml);

} // namespace tfxml

class TFReportXML : public CReportDraw {
public:
    TFReportXML(Report* report, ReportDefType* definition);

    int Destination() override { return 2; }
    bool InitializeHeader() override {
        cursorRow = 0;
        return true;
    }
    void InitializeMainReport(int32_t lastRow) override;
    void InitializeColumnTitles() override;
    void InitializeRowTitles(int16_t) override {
        cursorRow += 1;
        bodyBaseRow = cursorRow;
    }
    void InitializeTwoTitles() override;
    void FinishColumnTitles(int16_t titleRows) override;
    void FinishTwoTitles(int16_t titleRows) override {
        cursorRow = titleBaseRow + std::max(titleRows - 1, 0);
    }
    void FinishMainReport() override;
    int32_t GetRowRange(int32_t firstRow, int32_t lastRow, int32_t rowCount, int32_t* startRow) override;
    void GetColRange(int32_t firstColumn, int32_t lastColumn, int32_t columnCount) override;
    void AfterTwoTitlesColumn(int16_t span) override { cursorColumn += span; }
    bool AfterTxRow(int32_t entry, int32_t row) override;
    void SetFirstDataColumn(int32_t column) override {
        firstDataColumn = column + 1;
        cursorColumn = 0;
    }
    bool SetTotalNumOfDataColumns(int32_t count) override {
        dataColumns = count < 2 ? 1 : count;
        return true;
    }
    void SetHasCashFlowReport(bool flag) override { hasCashFlow = flag; }
    void PutHeaderLine(const QString& text, int alignment, int lineHeight, int16_t placement, int32_t side,
                       int32_t line, int32_t fontIndex) override;
    void PutRowTitle(const QString& text, int16_t width, int textFormat, int32_t indent, int32_t row,
                     bool emphasised) override;
    void PutColumnTitle(const QString& text, int16_t width, int textFormat, int32_t columnNumber,
                        int16_t titleRow, int32_t column) override;
    void PutTwoTitlesText(const QString&, int, int16_t, int16_t titleRow) override {
        cursorRow = titleBaseRow + titleRow;
    }
    void PutCheckCell(int16_t, int32_t, int32_t) override {}
    void PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                     int32_t columnNumber, int32_t row) override;
    void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) override;
    void UnderlineCell(int32_t, int32_t) override {}

    // The tree built so far: the account response for report 225, the summary for report 0, else nothing.
    std::optional<tfxml::ReportXMLTree> theReportXMLTree() const;

private:
    void summaryCell(const QString& text, int32_t columnNumber, int32_t row);
    void accountCell(const QString& text, int32_t columnNumber, int32_t row);

    int16_t reportId_ = -1;
    ReportDefType* definition_ = nullptr;
    tfxml::GeneralSummaryReportQueryRs summaryResponse_;
    tfxml::AccountQueryRs accountResponse_;
    int32_t cursorRow = 0, cursorColumn = 0, firstDataColumn = 0, bodyBaseRow = 0, dataColumns = 0,
            titleBaseRow = 0;
    bool hasCashFlow = false;
};

// Draws a made report through the XML destination; nothing for other reports than 0 and 225 or an
// unstable one.
std::optional<tfxml::ReportXMLTree> RepDoXMLReport(ReportDefType* definition);
// Makes the standard report of that id without showing it, draws it and frees it.
std::optional<tfxml::ReportXMLTree> CreateReportForXMLExport(int16_t reportId);

// The account's full name with ":" after every level (the number, " — " and the name when account numbers
// are on and it has a number).
QString BuildAccntFullNameString(const Accnt* account);
// The record number of the first account, in the list's order, with that number (when given) or that
// name; -1 when none.
int32_t FindAccountByNumAndName(const QString& number, const QString& name);
