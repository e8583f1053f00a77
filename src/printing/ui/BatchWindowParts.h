#pragma once

// The pieces the batch windows of queued forms share: the table of rows with a tick each, its cells,
// and the button row (Select All and Select None on the left, Cancel and the default OK on the right).

#include <QStringList>

#include <functional>

class QDateEdit;
class QEvent;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace batchwindow {

QTableWidgetItem* cell(const QString& text, bool right = false);
QTableWidgetItem* markCell(bool on);
// Rows selected whole, one at a time, not edited; the third column takes the spare width.
QTableWidget* makeTable(QWidget* owner, const QStringList& columns);

// The line under the table that tells how many forms are chosen (formsText).
QLabel* addFormsText(QWidget* owner, QVBoxLayout* layout);

struct SelectionButtons {
    QPushButton* all;
    QPushButton* none;
    QPushButton* cancel;
    QPushButton* ok;
};
SelectionButtons addSelectionButtons(QWidget* owner, QVBoxLayout* layout);
// Cancel and the default OK on the right of a new row at the foot of the layout.
struct OkCancelButtons {
    QPushButton* cancel;
    QPushButton* ok;
};
OkCancelButtons addOkCancelButtons(QWidget* owner, QVBoxLayout* layout);
// The From and To date fields of a dialog (fromDate, toDate): a calendar, the program's date format and
// the dates the store can hold.
struct DateRangeEdits {
    QDateEdit* from;
    QDateEdit* to;
};
DateRangeEdits makeDateRangeEdits(QWidget* owner);

// The table's keys: Space ticks the current row, Delete and Backspace remove the chosen rows. True when
// the event was one of them (handled).
bool handleTableKey(QTableWidget* table, QEvent* event, const std::function<void(int row)>& toggle,
                    const std::function<void()>& remove);

// "<nib>:WindowFrame:<the current user's identifier>" ("local" without a user): each user keeps a frame.
QString FrameAutosaveName(const QString& nib);
// Puts the dialog's frame stored under the name back and stores it again whenever it moves or resizes;
// zooming (maximizing) keeps it clear of the docked company toolbar.
void KeepFrame(QWidget* dialog, const QString& autosaveName);

} // namespace batchwindow
