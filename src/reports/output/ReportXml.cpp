/*
 * Collects a report as a tree of plain values by drawing it into a CReportDraw whose callbacks
 * store text, and turns that tree into readable text, into XML and back. Only two report types are
 * taken, and the type decides which of two responses the callbacks fill. A summary row begins as a
 * TextRow from its title and becomes a DataRow when its cell in column 1 arrives; an account row
 * is filled cell by cell and completed by AfterTxRow. CreateReportForXMLExport builds a report,
 * has RepDoXMLReport draw it and destroys it again. Element names are spelled out in both the
 * writers and the readers, so they must be changed together.
 */
#include "reports/output/ReportXml.h"

#include "app/document/WinGlue.h"
#include "core/base/DebugLog.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/SpreadsheetExportDraw.h"
#include "users/UsersMgr.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int16_t kSummaryReport = 0;
constexpr int16_t kAccountReport = 225;
const QString kNumberDash = QStringLiteral(" \u2014 ");

// Gives null for a number of 0 or less, a record that is not an account and a deleted one, so
// callers need only test the pointer. The list keeps ownership.
const Accnt* accountAt(int32_t recNum) {
    AccntsEdList* list = gpAccntList();
    const EdListItemHdrType* e = list && recNum > 0 ? list->PeekElement(int16_t(recNum)) : nullptr;
    const auto* a = dynamic_cast<const Accnt*>(e);
    return a && !a->deleted ? a : nullptr;
}

bool numbersOn() {
    const Prefs* p = PrefGetPref();
    return p && p->useANumbers();
}

} // namespace

// ---- Accounts ----

QString BuildAccntFullNameString(const Accnt* account) {
    if (!account)
        return {};
    QString out;
    // Parents are put in front by recursion, and an account that names itself as parent is not
    // followed. Each level ends in a colon, so "Travel" under "Costs" gives "Costs:Travel:". A
    // caller appends a name to that or chops the last character.
    if (const Accnt* parent = account->parent > 0 ? accountAt(account->parent) : nullptr;
        parent && parent != account)
        out = BuildAccntFullNameString(parent);
    QString label = account->name;
    // With numbers on, a level reads number, dash, name; an account without a name shows its
    // number alone, and one without a number its name alone.
    if (numbersOn() && !account->number.isEmpty())
        label = account->name.isEmpty() ? account->number : account->number + kNumberDash + account->name;
    return out + label + QLatin1Char(':');
}

// Gives the record number of the first match, or -1. Accounts that share a name under different
// parents are not told apart: the first in the order searched wins.
int32_t FindAccountByNumAndName(const QString& number, const QString& name) {
    AccntsEdList* list = gpAccntList();
    if (!list)
        return -1;
    std::vector<int16_t> order;
    // The kept main index sets the order of the search; without one, or with an empty one, the
    // records are taken by number, starting at 1.
    if (list->IndexKept(kEdListMainIndex))
        order = list->Index(kEdListMainIndex);
    if (order.empty())
        for (int32_t i = 1; i < list->GetElementsSize(); ++i)
            order.push_back(int16_t(i));
    for (const int16_t rec : order) {
        const Accnt* a = accountAt(rec);
        if (!a)
            continue;
        // A number, when given, decides alone and the name is not compared; the name counts only
        // when the number is empty.
        if (!number.isEmpty() ? a->number == number : a->name == name)
            return rec;
    }
    return -1;
}

// ---- The destination ----

TFReportXML::TFReportXML(Report* report, ReportDefType* definition)
    : CReportDraw(report), definition_(definition) {
    if (definition)
        reportId_ = definition->reportDefType;
}

void TFReportXML::InitializeMainReport(int32_t) {
    progress = true;
    // A missing definition and a basis of 0 both give "Accrual".
    if (reportId_ == kSummaryReport)
        summaryResponse_.reportBasis =
            definition_ && definition_->basis != 0 ? QStringLiteral("Cash") : QStringLiteral("Accrual");
}

// titleBaseRow is kept here because PutColumnTitle and FinishColumnTitles count their rows from
// it. The descriptions start over with the label column, and PutColumnTitle appends the others.
void TFReportXML::InitializeColumnTitles() {
    cursorRow += 1;
    titleBaseRow = cursorRow;
    cursorColumn = firstDataColumn;
    if (reportId_ != kSummaryReport)
        return;
    // Set only when still 0, so a count of 2 from an earlier call is not lost.
    if (summaryResponse_.numColTitleRows == 0)
        summaryResponse_.numColTitleRows = 1;
    summaryResponse_.columnDescriptions = {tfxml::ColumnDescription{QString(), QStringLiteral("Label")}};
}

void TFReportXML::InitializeTwoTitles() {
    InitializeColumnTitles();
    if (reportId_ == kSummaryReport)
        summaryResponse_.numColTitleRows = 2;
}

// Leaves the cursor on the last title row: a base of 5 with 2 title rows gives 6. Rows gathered so
// far are dropped, so row 0 of the body becomes the first entry.
void TFReportXML::FinishColumnTitles(int16_t titleRows) {
    cursorRow = titleBaseRow + titleRows - 1;
    if (reportId_ == kAccountReport)
        accountResponse_.accountRet.clear();
    else if (reportId_ == kSummaryReport)
        summaryResponse_.reportData.clear();
}

// The status is fixed text and does not reflect how the drawing went.
void TFReportXML::FinishMainReport() {
    progress = false;
    tfxml::QueryRs& q = reportId_ == kAccountReport ? accountResponse_.queryRs : summaryResponse_.queryRs;
    q = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Info"), QStringLiteral("Status OK")};
}

// The range passed in is ignored: the export takes rows 0 to rowCount - 1 in one go. An empty
// report gives -1 as the last row.
int32_t TFReportXML::GetRowRange(int32_t, int32_t, int32_t rowCount, int32_t* startRow) {
    *startRow = 0;
    lastRow_ = rowCount - 1;
    if (reportId_ == kSummaryReport)
        summaryResponse_.numRows = rowCount;
    return lastRow_;
}

void TFReportXML::GetColRange(int32_t, int32_t lastColumn, int32_t columnCount) {
    firstCol_ = 0;
    endCol_ = columnCount > 0 ? columnCount : lastColumn;
    // summaryCell sizes each DataRow by this count, so it has to be known before the first cell
    // arrives.
    if (reportId_ == kSummaryReport)
        summaryResponse_.numColumns = columnCount;
}

void TFReportXML::PutHeaderLine(const QString& text, int, int, int16_t, int32_t side, int32_t line, int32_t) {
    if (text.isNull())
        return;
    cursorColumn = side + firstDataColumn - 1;
    cursorRow = line;
    if (reportId_ != kSummaryReport || text.isEmpty() || side != 2)
        return;
    if (line == 2)
        summaryResponse_.reportTitle = text;
    else if (line == 3)
        summaryResponse_.reportSubtitle = text;
}

void TFReportXML::PutRowTitle(const QString& text, int16_t, int, int32_t, int32_t, bool) {
    // Appends one entry per call, null text included, because summaryCell finds a row by its
    // position in reportData. A title skipped here would shift the rows after it.
    if (reportId_ == kSummaryReport)
        summaryResponse_.reportData.emplace_back(
            tfxml::TextRow{text.isNull() ? QString(QLatin1String("")) : text});
}

void TFReportXML::PutColumnTitle(const QString& text, int16_t, int, int32_t columnNumber, int16_t titleRow,
                                 int32_t) {
    if (text.isNull())
        return;
    cursorColumn = firstDataColumn + columnNumber - 1;
    cursorRow = titleBaseRow + titleRow;
    // Each title that is not empty adds a description, on whichever title row it stands.
    if (reportId_ == kSummaryReport && !text.isEmpty())
        summaryResponse_.columnDescriptions.push_back({text, QStringLiteral("Amount")});
}

// Column 1 turns the row's TextRow into a DataRow, and the columns after it only fill in values.
// The cell of column 1 must therefore come first: until then the others find no DataRow and their
// text is dropped.
void TFReportXML::summaryCell(const QString& text, int32_t columnNumber, int32_t row) {
    if (row < 0 || size_t(row) >= summaryResponse_.reportData.size())
        return;
    tfxml::ReportData& entry = summaryResponse_.reportData[size_t(row)];
    if (columnNumber != 1) {
        auto* data = std::get_if<tfxml::DataRow>(&entry);
        if (data && columnNumber >= 0 && size_t(columnNumber) < data->columnData.size())
            data->columnData[size_t(columnNumber)].value = text;
        return;
    }
    // A second cell for column 1 finds a DataRow here and changes nothing.
    const auto* label = std::get_if<tfxml::TextRow>(&entry);
    if (!label)
        return;
    const QString l = label->value;
    // The account's label is what follows "Total ", which is 6 characters long: "Total Travel"
    // gives "Travel" and marks the row as a subtotal. The full label is still what goes into the
    // first value.
    const qsizetype total = l.indexOf(QLatin1String("Total "));
    const bool subtotal = total >= 0;
    const QString n = subtotal ? l.mid(total + 6) : l;
    QString number, name = n;
    // Splits the label the way BuildAccntFullNameString joins it. Only the first dash separates,
    // so a name that itself holds the dash stays whole.
    if (numbersOn() && n.contains(kNumberDash)) {
        number = n.section(kNumberDash, 0, 0);
        name = n.section(kNumberDash, 1);
    }
    tfxml::DataRow made;
    const int32_t rec = FindAccountByNumAndName(number, name);
    // A label that matches no account is written as a subtotal row without a type or value.
    if (rec < 0) {
        made.rowObjectType = QStringLiteral("SubtotalRow");
    } else {
        made.rowType = QStringLiteral("account");
        const Accnt* a = accountAt(rec);
        const Accnt* parent = a && a->parent > 0 ? accountAt(a->parent) : nullptr;
        // The parent's full name already ends in a colon, so "Costs:" and "Travel" join to
        // "Costs:Travel" with nothing added.
        made.rowValue = parent ? BuildAccntFullNameString(parent) + n : n;
        if (subtotal)
            made.rowObjectType = QStringLiteral("SubtotalRow");
    }
    // At least two values, since the label and the first amount are stored right below even when
    // numColumns is smaller.
    made.columnData.resize(size_t(std::max(summaryResponse_.numColumns, 2)));
    made.columnData[0].value = l;
    made.columnData[1].value = text;
    // `label` points into `entry`, so this has to stay last: after the assignment the pointer is
    // no longer valid.
    entry = std::move(made);
}

// Rows are added as cells reach them, so unlike summary rows they need no title first. A cell for
// row 4 in an empty list makes five entries, of which 0 to 3 stay blank until their own cells
// come.
void TFReportXML::accountCell(const QString& text, int32_t columnNumber, int32_t row) {
    if (row < 0)
        return;
    auto& accounts = accountResponse_.accountRet;
    if (size_t(row) >= accounts.size())
        accounts.resize(size_t(row) + 1);
    tfxml::AccountRet& a = accounts[size_t(row)];
    switch (columnNumber) {
    case 2:
        a.isActive = text;
        break;
    case 3:
        a.fullName = text;
        break;
    case 4:
        a.accountType = text;
        break;
    case 5:
        a.balance = text;
        break;
    case 6:
        a.totalBalance = text;
        break;
    case 7:
        a.accDesc = text;
        break;
    case 8:
        a.accountNum = text;
        break;
    case 10:
        // For an unassigned tax line the optional stays unset, which keeps the element out of the
        // XML. The first field, the ID, is left empty here and filled in by AfterTxRow.
        if (text != QLatin1String("<Unassigned>"))
            a.taxLineInfoRet = tfxml::TaxLineInfoRet{QString(), text};
        break;
    default:
        break;
    }
}

void TFReportXML::PutDataCell(const QString& text, int, int16_t, CellDataType, int32_t columnNumber,
                              int32_t row) {
    if (reportId_ == kSummaryReport)
        summaryCell(text, columnNumber, row);
    else if (reportId_ == kAccountReport)
        accountCell(text, columnNumber, row);
}

// Runs on the finished cells of a row, since the name and the lookup come from the full name and
// number stored by accountCell. The answer is true in each case, also when there was nothing to
// complete.
bool TFReportXML::AfterTxRow(int32_t, int32_t row) {
    if (reportId_ != kAccountReport || row < 0 || size_t(row) >= accountResponse_.accountRet.size())
        return true;
    tfxml::AccountRet& a = accountResponse_.accountRet[size_t(row)];
    a.cashFlowClassification = QStringLiteral("NotApplicable");
    a.accName = EdListGetUnqualifiedName(a.fullName);
    // A miss gives -1, which accountAt answers with null; the row then keeps its cells,
    // classification and short name, but gets no identifiers.
    const int32_t rec = FindAccountByNumAndName(a.accountNum, a.accName);
    const Accnt* account = accountAt(rec);
    if (!account)
        return true;
    // The identifiers are the company file's own; a time the file does not keep stays empty.
    a.listID = QString::number(rec);
    // Both sides are needed: the account may hold a tax line while the report has no such cell,
    // and then there is no entry to put the ID in.
    if (account->taxLineID != 0 && a.taxLineInfoRet)
        a.taxLineInfoRet->taxLineID = QString::number(account->taxLineID);
    // A full name that differs from the short one has a parent part, so the row is a subaccount.
    // Should the parent account not be found, the reference is still written, with empty fields.
    if (a.accName != a.fullName) {
        tfxml::ParentAccRef parent;
        if (const Accnt* p = account->parent > 0 ? accountAt(account->parent) : nullptr) {
            parent.listID = QString::number(account->parent);
            parent.fullName = BuildAccntFullNameString(p);
            // Takes off the closing colon, so "Costs:" becomes "Costs".
            parent.fullName.chop(1);
        }
        a.parentAccRef = parent;
    }
    a.subLevel = account->subLevel;
    return true;
}

// The grand total's underline is what tells that row from other subtotals. It overwrites the type
// set by summaryCell, so it must come after the cell in column 1; a row that is still a TextRow is
// left as it is.
void TFReportXML::UnderlineCellGrandTotal(int32_t, int32_t row) {
    if (reportId_ != kSummaryReport || row < 0 || size_t(row) >= summaryResponse_.reportData.size())
        return;
    if (auto* data = std::get_if<tfxml::DataRow>(&summaryResponse_.reportData[size_t(row)]))
        data->rowObjectType = QStringLiteral("TotalRow");
}

std::optional<tfxml::ReportXMLTree> TFReportXML::theReportXMLTree() const {
    if (reportId_ == kAccountReport)
        return tfxml::ReportXMLTree{accountResponse_};
    if (reportId_ == kSummaryReport)
        return tfxml::ReportXMLTree{summaryResponse_};
    return std::nullopt;
}

// Draws a report that already exists and leaves it alive. Gives nothing for other report types,
// for a definition without a view, and for an unstable report.
std::optional<tfxml::ReportXMLTree> RepDoXMLReport(ReportDefType* definition) {
    if (!definition ||
        (definition->reportDefType != kSummaryReport && definition->reportDefType != kAccountReport))
        return std::nullopt;
    Report* r = definition->tree ? static_cast<Report*>(definition->tree->view) : nullptr;
    if (!r || r->bUnstable)
        return std::nullopt;
    TFReportXML draw(r, definition);
    draw.SetFirstDataColumn(SheetFirstDataColumn(r));
    draw.summary = !IsTransReport(r);
    int32_t shown = 0;
    // Counts only shown columns after the row headers; the max keeps a negative rowHeaders from
    // becoming a huge unsigned index.
    for (size_t i = size_t(std::max(0, r->rowHeaders)); i < r->cols.size(); ++i)
        shown += r->cols[i].shown ? 1 : 0;
    draw.SetTotalNumOfDataColumns(shown);
    // The earlier value is put back after drawing rather than plain false, so a report already
    // marked for XML output stays so.
    const bool wasXml = r->xmlOutput;
    r->xmlOutput = true;
    if (DrawReportHdr(r, &draw))
        DrawReport(r, &draw);
    r->xmlOutput = wasXml;
    std::optional<tfxml::ReportXMLTree> tree = draw.theReportXMLTree();
    DebugNSPrint(tree ? QStringLiteral("\n\nThe Full Report: %1").arg(tfxml::Description(*tree))
                      : QStringLiteral("\n\nExport Report Failed! I didn't do it!\n\n"));
    return tree;
}

// Both the report type and the user's rights are checked before any report is built. The report
// made here is owned by this function.
std::optional<tfxml::ReportXMLTree> CreateReportForXMLExport(int16_t reportId) {
    if (reportId != kSummaryReport && reportId != kAccountReport)
        return std::nullopt;
    if (!UsersMgr::sharedInstance().checkUserTypeForReport(reportId))
        return std::nullopt;
    TFWindowRef window = CreateStdReport(reportId, nullptr, nullptr, true, nullptr, false);
    auto* definition = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    if (!definition)
        return std::nullopt;
    std::optional<tfxml::ReportXMLTree> tree = RepDoXMLReport(definition);
    // The tree holds its own copies of the text, so the report can go before the tree is returned.
    RptDestroy(definition);
    return tree;
}

// ---- The tree as text ----

namespace tfxml {
namespace {

// The four values go into one arg() call, which replaces the markers in a single pass. Chained
// calls would take a "%2" inside a message for a marker.
QString queryText(const QueryRs& q) {
    return QStringLiteral(
               "\n\n\t requestID: %1 \t statusCode: %2 \t statusSeverity: %3 \t statusMessage: %4\n")
        .arg(q.requestID, q.statusCode, q.statusSeverity, q.statusMessage);
}

QString summaryText(const GeneralSummaryReportQueryRs& s) {
    QString t = queryText(s.queryRs);
    t += QStringLiteral("\t reportTitle: %1 \t reportSubtitle: %2 \t reportBasis: %3\n")
             .arg(s.reportTitle, s.reportSubtitle, s.reportBasis);
    t += QStringLiteral("\t numRows: %1 \t numColumns: %2 \t numColTitleRows: %3\n")
             .arg(s.numRows)
             .arg(s.numColumns)
             .arg(s.numColTitleRows);
    // Columns are numbered from 1, and the first is the label column that InitializeColumnTitles
    // put there, hence text; the others are amounts.
    int n = 1;
    for (const ColumnDescription& c : s.columnDescriptions) {
        t += QStringLiteral("\n\t colID: %1").arg(n);
        t += n == 1 ? QStringLiteral("\t dataType:STRTYPE\n") : QStringLiteral("\t dataType:AMTTYPE\n");
        t += QStringLiteral("\t columnTitle (titleRow 1): %1 \t columnType: %2\n")
                 .arg(c.columnTitle, c.columnType);
        ++n;
    }
    n = 1;
    for (const ReportData& row : s.reportData) {
        // Text rows and data rows share one count, so the number is the row's place in the report.
        t += QStringLiteral("\n\t rowNumber: %1").arg(n++);
        if (const auto* text = std::get_if<TextRow>(&row)) {
            t += QStringLiteral("\t value: %1\n").arg(text->value);
            continue;
        }
        const auto& d = std::get<DataRow>(row);
        t += QStringLiteral("\t rowObjectType: %1 \t rowType: %2 \t rowValue: %3\n")
                 .arg(d.rowObjectType, d.rowType, d.rowValue);
        int c = 1;
        for (const ColumnData& v : d.columnData)
            t += QStringLiteral("\t\t colID: %1 \t").arg(c++) + QStringLiteral("\t value: %1\n").arg(v.value);
    }
    return t;
}

QString accountsText(const AccountQueryRs& s) {
    QString t = queryText(s.queryRs);
    for (const AccountRet& a : s.accountRet) {
        t += QStringLiteral("\n\n\t listID: %1 \t timeCreated: %2 \t timeModified: %3 \t editSequence: %4\n")
                 .arg(a.listID, a.timeCreated, a.timeModified, a.editSequence);
        t += QStringLiteral("\t name: %1 \t fullName: %2 \t isActive: %3\t subLevel: %4\n")
                 .arg(a.accName, a.fullName, a.isActive, QString::number(a.subLevel));
        if (a.parentAccRef)
            t += QStringLiteral("\t listID: %1 \t fullName: %2\n")
                     .arg(a.parentAccRef->listID, a.parentAccRef->fullName);
        t += QStringLiteral("\t accDesc: %1 \t balance: %2 \t totalBalance: %3\n")
                 .arg(a.accDesc, a.balance, a.totalBalance);
        if (a.taxLineInfoRet)
            t += QStringLiteral("\t taxLineID: %1 \t taxLineName: %2\n")
                     .arg(a.taxLineInfoRet->taxLineID, a.taxLineInfoRet->taxLineName);
        t += QStringLiteral("\t cashFlowClassification: %1\n").arg(a.cashFlowClassification);
    }
    return t;
}

// ---- Writing ----

void text(QXmlStreamWriter& w, const char* name, const QString& value) {
    // The field values of the tree are written through here, so the text is repaired in one place:
    // XML cannot hold half of a surrogate pair.
    w.writeTextElement(QLatin1String(name), StringExt::stringWithValidUtf16(value));
}

void writeQuery(QXmlStreamWriter& w, const QueryRs& q) {
    w.writeStartElement(QStringLiteral("QueryRs"));
    text(w, "requestID", q.requestID);
    text(w, "statusCode", q.statusCode);
    text(w, "statusSeverity", q.statusSeverity);
    text(w, "statusMessage", q.statusMessage);
    w.writeEndElement();
}

// Fields without a value are written as empty elements, not left out. Rows keep their order
// because text and data rows are written as one mixed sequence, which is also how readSummary
// collects them.
void writeSummary(QXmlStreamWriter& w, const GeneralSummaryReportQueryRs& s) {
    w.writeStartElement(QStringLiteral("GeneralSummaryReportQueryRs"));
    writeQuery(w, s.queryRs);
    text(w, "reportTitle", s.reportTitle);
    text(w, "reportSubtitle", s.reportSubtitle);
    text(w, "reportBasis", s.reportBasis);
    text(w, "numRows", QString::number(s.numRows));
    text(w, "numColumns", QString::number(s.numColumns));
    text(w, "numColTitleRows", QString::number(s.numColTitleRows));
    for (const ColumnDescription& c : s.columnDescriptions) {
        w.writeStartElement(QStringLiteral("ColumnDescription"));
        text(w, "columnTitle", c.columnTitle);
        text(w, "columnType", c.columnType);
        w.writeEndElement();
    }
    for (const ReportData& row : s.reportData) {
        if (const auto* t = std::get_if<TextRow>(&row)) {
            w.writeStartElement(QStringLiteral("TextRow"));
            text(w, "value", t->value);
            w.writeEndElement();
            continue;
        }
        const auto& d = std::get<DataRow>(row);
        w.writeStartElement(QStringLiteral("DataRow"));
        text(w, "rowObjectType", d.rowObjectType);
        text(w, "rowType", d.rowType);
        text(w, "rowValue", d.rowValue);
        for (const ColumnData& c : d.columnData) {
            w.writeStartElement(QStringLiteral("ColumnData"));
            text(w, "value", c.value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The two nested references are written only when set, so after reading, an absent one is again
// unset and not merely empty.
void writeAccounts(QXmlStreamWriter& w, const AccountQueryRs& s) {
    w.writeStartElement(QStringLiteral("AccountQueryRs"));
    writeQuery(w, s.queryRs);
    for (const AccountRet& a : s.accountRet) {
        w.writeStartElement(QStringLiteral("AccountRet"));
        text(w, "listID", a.listID);
        text(w, "timeCreated", a.timeCreated);
        text(w, "timeModified", a.timeModified);
        text(w, "editSequence", a.editSequence);
        text(w, "accName", a.accName);
        text(w, "fullName", a.fullName);
        text(w, "isActive", a.isActive);
        if (a.parentAccRef) {
            w.writeStartElement(QStringLiteral("ParentAccRef"));
            text(w, "listID", a.parentAccRef->listID);
            text(w, "fullName", a.parentAccRef->fullName);
            w.writeEndElement();
        }
        text(w, "subLevel", QString::number(a.subLevel));
        text(w, "accountType", a.accountType);
        text(w, "accountNum", a.accountNum);
        text(w, "accDesc", a.accDesc);
        text(w, "balance", a.balance);
        text(w, "totalBalance", a.totalBalance);
        if (a.taxLineInfoRet) {
            w.writeStartElement(QStringLiteral("TaxLineInfoRet"));
            text(w, "taxLineID", a.taxLineInfoRet->taxLineID);
            text(w, "taxLineName", a.taxLineInfoRet->taxLineName);
            w.writeEndElement();
        }
        text(w, "cashFlowClassification", a.cashFlowClassification);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// ---- Reading ----

// The fields of the element the reader stands on, by name; nested elements go to `child`.
template <typename Field, typename Child>
bool readFields(QXmlStreamReader& in, Field&& field, Child&& child) {
    // Stops at the end of the element the reader stands on. When `child` answers true it must have
    // read its element to the end tag, and when it answers false it must not have read anything,
    // or the loop loses its place.
    while (in.readNextStartElement()) {
        const QString name = in.name().toString();
        // readElementText fails on an element nested in the text, so an unknown element with
        // children makes the whole document unreadable, while an unknown one with plain text is
        // read and ignored.
        if (!child(name))
            field(name, in.readElementText());
    }
    return !in.hasError();
}

QueryRs readQuery(QXmlStreamReader& in) {
    QueryRs q;
    readFields(
        in,
        [&](const QString& n, const QString& v) {
            if (n == QLatin1String("requestID"))
                q.requestID = v;
            else if (n == QLatin1String("statusCode"))
                q.statusCode = v;
            else if (n == QLatin1String("statusSeverity"))
                q.statusSeverity = v;
            else if (n == QLatin1String("statusMessage"))
                q.statusMessage = v;
        },
        [](const QString&) { return false; });
    // Read errors are not reported here; the reader remembers them and ReadTFXML asks once at the
    // end.
    return q;
}

GeneralSummaryReportQueryRs readSummary(QXmlStreamReader& in) {
    GeneralSummaryReportQueryRs s;
    readFields(
        in,
        [&](const QString& n, const QString& v) {
            // The numbers use toInt, which gives 0 for text that is not a number.
            if (n == QLatin1String("reportTitle"))
                s.reportTitle = v;
            else if (n == QLatin1String("reportSubtitle"))
                s.reportSubtitle = v;
            else if (n == QLatin1String("reportBasis"))
                s.reportBasis = v;
            else if (n == QLatin1String("numRows"))
                s.numRows = v.toInt();
            else if (n == QLatin1String("numColumns"))
                s.numColumns = v.toInt();
            else if (n == QLatin1String("numColTitleRows"))
                s.numColTitleRows = v.toInt();
        },
        [&](const QString& n) {
            // Each branch reads its element through to the end tag, so the common answer below is
            // true; a name not listed goes back as false and is read as a plain field.
            if (n == QLatin1String("QueryRs")) {
                s.queryRs = readQuery(in);
            } else if (n == QLatin1String("ColumnDescription")) {
                ColumnDescription c;
                readFields(
                    in,
                    [&](const QString& f, const QString& v) {
                        (f == QLatin1String("columnTitle") ? c.columnTitle : c.columnType) = v;
                    },
                    [](const QString&) { return false; });
                s.columnDescriptions.push_back(c);
            } else if (n == QLatin1String("TextRow")) {
                // Whatever field a TextRow holds is taken as its value; with several, the last one
                // stays.
                TextRow t;
                readFields(
                    in, [&](const QString&, const QString& v) { t.value = v; },
                    [](const QString&) { return false; });
                s.reportData.emplace_back(t);
            } else if (n == QLatin1String("DataRow")) {
                DataRow d;
                readFields(
                    in,
                    [&](const QString& f, const QString& v) {
                        if (f == QLatin1String("rowObjectType"))
                            d.rowObjectType = v;
                        else if (f == QLatin1String("rowType"))
                            d.rowType = v;
                        else if (f == QLatin1String("rowValue"))
                            d.rowValue = v;
                    },
                    [&](const QString& f) {
                        // Values are appended in document order, and that order alone says which
                        // column a value belongs to.
                        if (f != QLatin1String("ColumnData"))
                            return false;
                        ColumnData c;
                        readFields(
                            in, [&](const QString&, const QString& v) { c.value = v; },
                            [](const QString&) { return false; });
                        d.columnData.push_back(c);
                        return true;
                    });
                s.reportData.emplace_back(std::move(d));
            } else {
                return false;
            }
            return true;
        });
    return s;
}

AccountRet readAccount(QXmlStreamReader& in) {
    AccountRet a;
    // Ties each element name to the text field it fills. A new text field needs a line here as
    // well as one in writeAccounts, or it is lost on reading.
    const std::pair<const char*, QString AccountRet::*> fields[] = {
        {"listID", &AccountRet::listID},
        {"timeCreated", &AccountRet::timeCreated},
        {"timeModified", &AccountRet::timeModified},
        {"editSequence", &AccountRet::editSequence},
        {"accName", &AccountRet::accName},
        {"fullName", &AccountRet::fullName},
        {"isActive", &AccountRet::isActive},
        {"accountType", &AccountRet::accountType},
        {"accountNum", &AccountRet::accountNum},
        {"accDesc", &AccountRet::accDesc},
        {"balance", &AccountRet::balance},
        {"totalBalance", &AccountRet::totalBalance},
        {"cashFlowClassification", &AccountRet::cashFlowClassification},
    };
    readFields(
        in,
        [&](const QString& n, const QString& v) {
            // The level is a number, so it cannot stand in the table of text fields. A name found
            // in neither place is ignored.
            if (n == QLatin1String("subLevel"))
                a.subLevel = v.toInt();
            for (const auto& [name, member] : fields)
                if (n == QLatin1String(name))
                    a.*member = v;
        },
        [&](const QString& n) {
            if (n == QLatin1String("ParentAccRef")) {
                ParentAccRef p;
                readFields(
                    in,
                    [&](const QString& f, const QString& v) {
                        (f == QLatin1String("listID") ? p.listID : p.fullName) = v;
                    },
                    [](const QString&) { return false; });
                a.parentAccRef = p;
                return true;
            }
            if (n == QLatin1String("TaxLineInfoRet")) {
                TaxLineInfoRet t;
                readFields(
                    in,
                    [&](const QString& f, const QString& v) {
                        (f == QLatin1String("taxLineID") ? t.taxLineID : t.taxLineName) = v;
                    },
                    [](const QString&) { return false; });
                a.taxLineInfoRet = t;
                return true;
            }
            return false;
        });
    return a;
}

} // namespace

// Only the summary is tested for; a tree that is not one is read as accounts.
QString Description(const ReportXMLTree& tree) {
    if (const auto* s = std::get_if<GeneralSummaryReportQueryRs>(&tree))
        return summaryText(*s);
    return accountsText(std::get<AccountQueryRs>(tree));
}

QByteArray WriteTFXML(const ReportXMLTree& tree) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The line breaks and indents this adds do no harm on reading, because the readers go from one
    // start element to the next.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("tfXML"));
    if (const auto* s = std::get_if<GeneralSummaryReportQueryRs>(&tree))
        writeSummary(w, *s);
    else
        writeAccounts(w, std::get<AccountQueryRs>(tree));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Expects tfXML as the root and reads only the first element below it; whatever follows that
// element is not looked at. Gives nothing for another root, an empty root, an unknown first
// element or an XML error met on the way.
std::optional<ReportXMLTree> ReadTFXML(const QByteArray& xml) {
    QXmlStreamReader in(xml);
    if (!in.readNextStartElement() || in.name() != QLatin1String("tfXML") || !in.readNextStartElement())
        return std::nullopt;
    std::optional<ReportXMLTree> tree;
    if (in.name() == QLatin1String("GeneralSummaryReportQueryRs")) {
        tree = readSummary(in);
    } else if (in.name() == QLatin1String("AccountQueryRs")) {
        AccountQueryRs a;
        // Unknown elements at this level are skipped with their children, which is more lenient
        // than readFields, where nested content is an error.
        while (in.readNextStartElement()) {
            if (in.name() == QLatin1String("QueryRs"))
                a.queryRs = readQuery(in);
            else if (in.name() == QLatin1String("AccountRet"))
                a.accountRet.push_back(readAccount(in));
            else
                in.skipCurrentElement();
        }
        tree = a;
    }
    // Has to be asked after the reading: the nested readers return what they had when an error
    // stopped them, and without this test a cut-off document would pass as a shorter report.
    if (in.hasError())
        return std::nullopt;
    return tree;
}

} // namespace tfxml
