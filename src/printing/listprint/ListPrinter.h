#pragma once

// The list printer: prints a list of text lines as a report job of the printing engine (reports and lists
// setup, through the report printer and its formatter). A title and the date head every page, a page
// number ends it, opening lines and the column titles repeat on every page, and the lines print in columns
// whose widths are counted in characters of the report's data font. It does not know what it prints: a
// callback answers the text of each line, and the layout comes from a list-print resource ('PLST') or an
// array of columns. A resource may also describe a small form (labels and values on numbered rows) printed
// once before the list or once per record. PListResSave runs the same callback without printing, so that a
// caller can store what it would print. A job goes to a printer or a PDF through the device printer (all
// pages in one run of the job), or to a tab-delimited file; it has no line limit of its own.

#include "printing/engine/PrintRecords.h"
#include "records/SettingsRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;

// What the callback fills for a line (PListItemAttr, the stored report line's attribute record): all 0
// before each call. formatRef: the id of the line style, 0 always the first style; indent: indent levels
// of 3 characters; style: bit 0 bold, bit 1 border; special: kPListSpecial*.

// Meanings of PListItemAttr::special. Any other value prints as a data line.
inline constexpr int16_t kPListSpecialData = 0;
inline constexpr int16_t kPListSpecialBlank = 1;
inline constexpr int16_t kPListSpecialPageBreak = 2;
inline constexpr int16_t kPListSpecialColTitles = 3; // switch the column titles to formatRef's, print nothing
inline constexpr int16_t kPListSpecialSkip = 4;
inline constexpr int16_t kPListSpecialEnd = 5; // end of a stored list: nothing more is asked for

// Messages (modes) of the callback.
inline constexpr int16_t kPListMsgFormData = 0;
inline constexpr int16_t kPListMsgLine = 1;    // index: the line number from 0
inline constexpr int16_t kPListMsgOpening = 2; // index: the opening line from 0 (a title line)
inline constexpr int16_t kPListMsgClosing = 3;
inline constexpr int16_t kPListMsgRestart = 4; // the job starts over; index 0

// A line's text: its column values one after another, each ended by a NUL byte (UTF-8). None: no text;
// a list line without text and with special 0 ends the list.
using PListText = std::optional<QByteArray>;
// (mode, index, attribute record: only for list lines, else nullptr) -> text or none.
using PListProc = std::function<PListText(int16_t mode, int32_t index, PListItemAttr* attr)>;

// Joins column values into a line's text (each value NUL-ended) and splits one back.
QByteArray PListJoin(const QStringList& values);
// Appends one column to a line's text as PListJoin joins it: the value's UTF-8, then a zero byte.
void PListAppend(QByteArray& text, QStringView value);
// The same for a value already in UTF-8.
void PListAppendUtf8(QByteArray& text, QByteArrayView utf8);
QStringList PListSplit(const QByteArray& text);

// Where a job goes. E-mail is not offered.
enum class PListDestKind { Printer, Pdf, TextFile };
struct PListDestination {
    PListDestKind kind = PListDestKind::Pdf;
    QString path; // the file written, for Pdf and TextFile
};

// The print view's mode and names of the list job being started: a reconciliation report (11, its last
// report 12) or a payment history (13) is titled and set up as its own kind; other lists print as mode 7.
struct PListViewMode {
    int32_t mode = 7;
    QString accountName; // modes 11, 12
    bool summaryReport = false;
    QString docNumber; // mode 13
};
const PListViewMode* PendingListViewMode();
// The mode of the list job being started, else `otherwise`; its names with the caller's window title.
int32_t PListViewModeNumber(int32_t otherwise);
struct PrintJobNames;
PrintJobNames PListViewNames(const QString& windowTitle);
class PendingListViewModeScope {
public:
    explicit PendingListViewModeScope(PListViewMode mode);
    ~PendingListViewModeScope();
    PendingListViewModeScope(const PendingListViewModeScope&) = delete;
    PendingListViewModeScope& operator=(const PendingListViewModeScope&) = delete;

private:
    PListViewMode mode_;
    const PListViewMode* previous_;
};

// The application's side of a print job (registered at start-up; tests register their own).
class PListPrintHost {
public:
    virtual ~PListPrintHost() = default;
    // Where a job without a given destination goes; none cancels it before it starts.
    virtual std::optional<PListDestination> chooseDestination(const QString& jobTitle) = 0;
    // The device of a printer job, set up for the job; none when no printer can be used.
    virtual std::unique_ptr<QPagedPaintDevice> openPrinter(const QString& jobTitle) = 0;
    // The text file a job printed to a file goes to (the proposed name may be empty); none cancels it.
    virtual std::optional<QString> chooseTextFile(const QString& jobTitle, const QString& proposedName) {
        (void)jobTitle;
        (void)proposedName;
        return std::nullopt;
    }
    // After a job ended; printed is false when it was cut short.
    virtual void jobEnded(const PListDestination& where, bool printed) {
        (void)where;
        (void)printed;
    }
};
void PListSetPrintHost(PListPrintHost* host); // not owned; nullptr removes it

// While it lives, a job started without a destination goes to this one instead of the print host's
// choice (a list saved as text through a path that asks no destination).
class PListDestinationScope {
public:
    explicit PListDestinationScope(PListDestination destination);
    ~PListDestinationScope();
    PListDestinationScope(const PListDestinationScope&) = delete;
    PListDestinationScope& operator=(const PListDestinationScope&) = delete;

private:
    std::optional<PListDestination> previous_;
};
PListPrintHost* PListGetPrintHost();

// While the print host chooses where a list job goes: draws the job onto the device as it would print
// with the options chosen so far (the print panel's preview); empty at every other time.
using PListPreviewPainter = std::function<bool(QPagedPaintDevice& device)>;
const PListPreviewPainter& PListPendingPreview();

// The file a report printed to a file goes to while a script command runs: "savedReport" in a new folder
// only this user can enter, recorded for the script, with no dialog; none when no folder could be made.
std::optional<QString> PListScriptReportFile();
// Where a job printed to a file goes: the script's file while a script command runs, else the print
// host's choice (none without a host, or when the user cancels).
std::optional<QString> PListChooseTextFile(const QString& jobTitle, const QString& proposedName = QString());
// E-mails a job as a PDF: `write` prints it to the destination given, a PDF named after `baseName` in a
// private folder that stays until the program ends (the mail program reads it after the hand-off); the
// file then goes to the mail program as one e-mail. False without a mail program, or when nothing was
// written or handed on.
bool PListMailAsPdf(const QString& baseName, const std::function<bool(const PListDestination&)>& write);

// Maximum lines: -1 every line up to the callback's end mark (no limit, so nothing is cut), 0 none.
inline constexpr int32_t kPListAllLines = -1;

// Prints the list the resource describes. Without a destination the print host chooses one (no host: the
// job does not start). True when the list was handled; false when the job did not start, the resource is
// missing or bad (internal error 204 for a missing one), a needed opening or closing text is missing, or
// the output could not be written.
bool PListResPrint(int16_t resID, const PListProc& proc, int32_t maxLines, int16_t reportTitle,
                   const QString& jobTitle = QString(),
                   const std::optional<PListDestination>& destination = std::nullopt);

struct PListColumn;
// Prints a list of one line style built from the columns (their labels are the column titles), titled
// `title`. With `prefixed` every value of a line's text starts at an even offset after a 2-byte field
// that is not printed (the cells of a pop-up list). Destinations as PListResPrint.
bool PListParmPrint(const QString& title, const std::vector<PListColumn>& columns, const PListProc& proc,
                    int32_t maxLines, bool prefixed, int16_t reportTitle,
                    const std::optional<PListDestination>& destination = std::nullopt);

// Runs the callback over the opening lines and the list lines without printing: the resource's first
// section must be opening lines; then list lines until one gives no text with special 0.
void PListResSave(int16_t resID, const PListProc& proc, int32_t maxLines);

// The layout read from a list-print resource.
struct PListColumn {
    int16_t minWidth = 0; // characters
    int16_t maxWidth = 0;
    int16_t just = 0; // 1 centre, 2 right, 3 decimal-aligned, other left
    QString label;    // the column title
};
struct PListLineStyle {
    int16_t id = 0;
    bool hasTitles = false;
    std::vector<PListColumn> columns;
};
struct PListAmble {
    int16_t count = 0;
    int16_t just = 0; // 0 left, 1 centre, 2 right, 3 decimal-aligned
};
// One entry of a form-data section (PListFormResource).
struct PListFormEntry {
    int16_t type = 0; // 0 a label, 2 a blank line, any other a data field
    int16_t row = 0;
    int16_t col = 0;   // characters after the end of the row's previous field
    int16_t width = 0; // characters
    int16_t style = 0; // 1 bold, 2 border, 3 both
    int16_t just = 0;  // 0 left, 1 centre, 2 right, 3 decimal-aligned
    QString label;     // a label's text, at most 80 characters
};
inline constexpr int16_t kPListFormLabel = 0;
inline constexpr int16_t kPListFormBlank = 2;

struct PListLayout {
    QString title; // at most 79 characters
    std::optional<PListAmble> opening;
    std::optional<PListAmble> closing;
    std::vector<PListLineStyle> styles;
    bool hasFormData = false;
    // The form data: printed once before the list (formFirst) or once per record (the list's lines are
    // then the records). A second form section after a form printed first makes the resource bad.
    bool formFirst = false;
    std::vector<PListFormEntry> form;
};
// The layout of a resource; none with the reason in error when it is missing or malformed.
std::optional<PListLayout> PListReadLayout(int16_t resID, QString* error = nullptr);

// ---- The state of the list being printed (one at a time) -------------------------------------------------

// A line style laid out for the job: its data row (format key 2 x id + 1) and, with titles, its title row
// (key 2 x id).
struct PListLaidStyle {
    PListLineStyle style;
    int32_t x = 0; // of the first column
    ROW_FORMAT_TYPE dataFormat;
    REPORT_LINE dataLine;
    ROW_FORMAT_TYPE titleFormat;
    REPORT_LINE titleLine;
};

// Opening or closing lines: one one-column row format (key 2 or 4) and a line per text.
struct PListAmbleSet {
    int16_t kind = 0; // kPListMsgOpening or kPListMsgClosing
    int16_t count = 0;
    ROW_FORMAT_TYPE format;
    std::vector<REPORT_LINE> lines;
};

struct PListInfo {
    PListProc proc;
    QString title;
    bool prefixed = false;
    uint16_t boldFont = 0xFFFF;
    int32_t charWidth = 0;  // DIM
    int32_t lineHeight = 0; // DIM
    int32_t pageWidth = 0;  // DIM; INT32_MAX when the printer gives none
    int32_t nWidth = 0;     // the width of "N" in the data font
    REPORT_BLANK_LINE blankLine;
    PListAmbleSet opening, closing;
    int16_t formMode = 0; // 1: the list's lines are form-data records
    std::vector<PListFormEntry> form;
    int16_t formMaxPerRow = 0;
    std::vector<PListLaidStyle> styles;
    int16_t curStyleId = -1;
    int16_t curStyleIndex = -1;
    bool abort = false;
    bool formFirst = false;
};
// The list being printed; nullptr between jobs.
const PListInfo* PListGetPrintInfo();
// justification (0-3) -> the formatter's cell kind; any other value is internal error 10000 and gives 0.
int32_t TFW_Just2WPR_Style(int16_t just);
