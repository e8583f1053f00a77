#pragma once

// The reconciliation report: a line generator the list printer walks (title lines and body lines, each a
// text of columns joined by zero bytes with its attributes), the copy of the full report stored with the
// account after each finished reconciliation, and the reprint of that stored copy. Records of an
// account's stored report are numbered upward from account x 65,536: the header, then for each title line
// one text record, for each body line an attribute record and a text record, and last an end marker.

#include "printing/listprint/ListPrinter.h"
#include "records/SettingsRecords.h"
#include "registers/Recon.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>

// Line styles of the report's layout.
inline constexpr int16_t kReconRptLayout = 15520;
inline constexpr int16_t kReconRptTitle = 15;
enum : int16_t { kRptLabelAmount = 101, kRptDetailRow = 102, kRptHeading = 103, kRptCountLine = 104 };
inline constexpr uint32_t kReconRptRange = 65536;

// (message, index, attributes or none for a title) -> the line's text, or none. None with `special` 0
// ends the report.
using ReconLineProc =
    std::function<std::optional<QByteArray>(int16_t message, int32_t index, PListItemAttr* attr)>;

// The generator's working state over a reconciliation.
struct ReconRptState {
    ReconRptData rec;
    ReconData* data = nullptr;
    TxList* txList = nullptr; // the current section's list
    std::shared_ptr<store::TFCoreDataAccessHelper> connection;
    bool cut = false; // the stored report ran out of record numbers
    // What the detail pages show of a list's row, read once for all three of them (again after a
    // restart).
    struct Row {
        bool read = false, found = false;
        DateType date;
        uint8_t cleared = 0;
        BalType amount;
        QString document, memo;
        int16_t name = 0, accnt = 0;
    };
    std::map<const TxList*, std::vector<Row>> rows;
    bool rowsRead = false; // both lists' rows were read in one go
    // The column texts detail rows repeat, in UTF-8, made once each: by date, by name, by account.
    QHash<uint32_t, QByteArray> dateTexts;
    QHash<int16_t, QByteArray> nameTexts, accntTexts;
    QByteArray clearedTexts[2];
};

// Fills both summaries for the report date (the register balance at the date and at the end).
void ReconComputeSummaries(ReconRptState& state);
// A fresh generator of the report of type 2 or 3 for the date.
std::unique_ptr<ReconRptState> ReconNewReport(ReconData& data, int16_t reportType, DateType closeDate);
// The printing generator: summary then detail as the type asks.
std::optional<QByteArray> RecRptPrintProc(ReconRptState& state, int16_t message, int32_t index,
                                          PListItemAttr* attr);

// Walks a generator as the list printer does (the title line, then every body line up to the end), keeping
// each line.
struct ReconWalkedLine {
    bool title = false;
    std::optional<QByteArray> text;
    int16_t formatRef = 0, style = 0, special = 0;
};
std::vector<ReconWalkedLine> ReconWalkLines(const ReconLineProc& proc);

// Tests only: on, Reconcile Now fetches every line it reconciles, its report reads each row and each
// summed line whole and the stored report writes each attribute record through its field table (to
// compare with the lines held, the few fields read and the few written).
bool& ReconFinishReadsWhole();
// Tests only: on, the stored report makes each detail row's text from its columns' texts one by one and
// finds each record's fields by name for every record (to compare with the texts kept for the report
// and the fields found once).
bool& ReconReportPlainRows();

// After a finished reconciliation: asks which report to print, prints it, stores the full report.
void ReconReport(ReconData& data);
// Stores the full report of the reconciliation dated closeDate; false when the commit failed.
bool ReconStoreReport(ReconData& data, DateType closeDate);
// The stored report of the account, read back line by line; none when the account has none (427).
std::optional<std::vector<ReconWalkedLine>> ReconReadLastReport(int16_t accnt);
// Last Report: prints the stored report again (warning 427 when there is none).
void ReconPrintLastRpt(ReconData& data);
// The reprint generator over the stored report, for the list printer.
struct ReconReprintState {
    ReconRptData rec;
    int16_t accnt = 0;
    std::shared_ptr<store::TFCoreDataAccessHelper> connection; // made by InitLastRpt
};
bool InitLastRpt(ReconReprintState& state, uint32_t header);
std::optional<QByteArray> RecRptReprintProc(ReconReprintState& state, int16_t message, int32_t index,
                                            PListItemAttr* attr);
