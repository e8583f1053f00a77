#pragma once

// The pop-up glue of the lists: the column layout of a list's pop-up window from its 'POP ' resource, the
// row cell buffers the list kinds fill, printing a pop-up through the print service, the per-company
// hide-inactive setting of a pop-up, and the pop-up procedure that answers a pop-up window for a list.

#include "core/base/AlertService.h"
#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

class PopUpList;

// The pop-up procedure: (pop-up, message, value, value).
using PopUpProc = intptr_t (*)(PopUpList* popup, int16_t message, intptr_t a, intptr_t b);

struct PopUpColumn {
    int16_t minWidth = 0;
    int16_t maxWidth = 0;
    int16_t width = 0;
    int16_t maxSize = 0;
    int16_t just = 0;
    int16_t fieldType = 0;
    QString title; // at most 50 characters
    bool visible = true;
    uint8_t key = 0; // columns with a key are filled by PopupExtendText only
};

class PopUpList {
public:
    TFWindowRef window = nullptr;
    PopUpProc proc = nullptr;
    std::vector<PopUpColumn> columns;
    intptr_t refCon = 0;
    int16_t popupId = 0; // keys the hide-inactive setting
    bool hideInactive = false;
    EdListType* list = nullptr;
    int16_t view = -1;
    // A list window that prints its own outline: the record number shown at a visible row (0: none) and
    // that row's indent. Text and indent of a printed row then come from the same row of the window.
    std::function<int16_t(int32_t row)> windowRowRecord;
    std::function<int(int32_t row)> windowRowIndent;
};

intptr_t PopupGetRefCon(const PopUpList* popup);
void PopupSetRefCon(PopUpList* popup, intptr_t value);
TFWindowRef PopupGetWindow(const PopUpList* popup);

// The average character width the column widths are made from (a metric of the drawing layer).
int16_t PopupAverageCharWidth();
void PopupSetAverageCharWidth(int16_t width);

// Location codes of the pop-up glue's internal errors.
inline constexpr int16_t kPopupErrNoResource = 59;
inline constexpr int16_t kPopupErrBadCell = 10000;

struct PopUpLayout {
    int16_t value = 0; // the first value of the resource
    QString title;
    std::vector<PopUpColumn> columns;
    int32_t rowBytes = 0; // bytes one row of cells needs
};
// The layout of a 'POP ' resource; no columns when the resource is missing or damaged.
PopUpLayout LoadPopUpResource(int16_t resourceId);

// A row of cells: each cell starts at an even offset with its 16-bit tag; tag 1 a NUL-terminated text
// (then a pad byte to the next even offset), tag 2 a 4-byte object reference. Writes never leave the
// buffer.
inline constexpr int16_t kPopupCellText = 1;
inline constexpr int16_t kPopupCellObject = 2;
inline constexpr size_t kPopupPrintRowBytes = 4608;
using PopUpRow = std::span<uint8_t>;

// Fills the leading text columns with the texts (each cut to its column's maxSize); stops at the first
// column with a key, or when the buffer is full. Answers the number of columns filled.
int16_t BuildPopUpStrings(const PopUpList* popup, PopUpRow row, std::initializer_list<QString> texts);
// Writes one cell at a column (after the cells before it); false when it does not fit or a cell before it
// is damaged.
bool AppendPopUpObject(const PopUpList* popup, PopUpRow row, int16_t column, int16_t tag, intptr_t value);
// Fills the text cells of the columns whose key is `key`, skipping the cells of the others.
int16_t PopupExtendText(const PopUpList* popup, uint8_t key, PopUpRow row,
                        std::initializer_list<QString> texts);
// The text of a cell (tests and printing); empty for a missing or damaged cell.
QString PopupCellText(const PopUpList* popup, std::span<const uint8_t> row, int16_t column);

// ---- Printing -------------------------------------------------------------------------------------------

// One printed column (built from the visible columns when the list has no print layout).
struct PopPrintColumn {
    int16_t widthChars = 0;
    int16_t maxSize = 0;
    int16_t just = 0;
    QString title; // at most 80 characters
};
// The row source of a print run: (pop-up, kind, row, line record) -> a row of cells, or nothing.
struct PopPrintLine {
    uint8_t subLevel = 0;
    bool flagged = false; // the row procedure answered exactly 1
};
std::unique_ptr<std::vector<uint8_t>> PopupPrintProc(PopUpList* popup, int16_t kind, int32_t row,
                                                     PopPrintLine* line);

enum class PopPrintResult { Printed, Cancelled, NotAvailable };
// What prints a pop-up list: through a print layout resource, or as a plain column list.
class PopPrintService {
public:
    virtual ~PopPrintService() = default;
    virtual PopPrintResult printWithResource(PopUpList* popup, int16_t resourceId, int32_t rows,
                                             int16_t value, const QString& title) = 0;
    virtual PopPrintResult printColumns(PopUpList* popup, const std::vector<PopPrintColumn>& columns,
                                        int32_t rows, const QString& title) = 0;
};
// The registered service (until the list printer registers, one that answers NotAvailable).
PopPrintService& PopPrintServiceInstance();
void SetPopPrintService(PopPrintService* service);

// Prints the pop-up's list (a negative row count: the procedure's row count).
PopPrintResult PopPrint(PopUpList* popup, int32_t rows, const QString& title = QString());

// ---- The hide-inactive setting --------------------------------------------------------------------------

// Reads the pop-up's setting into its flag (false when none is stored).
void ReadHideInactiveOption(EdListConnection* connection, PopUpList* popup);
// Saves the setting; nothing without a connection. True when written.
bool SaveHideInactiveOption(EdListConnection* connection, int16_t popupId, bool hide);

// ---- The pop-up procedure of lists ----------------------------------------------------------------------

// Messages of the pop-up procedure.
enum PopUpMessage : int16_t {
    kPopupRowChosen = 0,
    kPopupEditRow = 1,
    kPopupRowCount = 2,
    kPopupRowCells = 3,  // a: row, b: a PopUpRow*
    kPopupTypeAhead = 4, // a: the key, b: its time
    kPopupClosing = 6,
    kPopupName = 15, // a: a QString*
    kPopupSubLevel = 22,
    kPopupPrintResourceId = 32,
    kPopupPrintRow = 33,
};
intptr_t EdListPopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b);
// The record number at a 0-based row of the pop-up's view (in its display order); 0 when none.
int16_t EdListPopupRowRecord(PopUpList* popup, int32_t row);
