#pragma once

// The Mileage Rates window (Company > Mileage Rates): the company's rates, one row per rate with the date
// from which it applies. A working copy until OK or the close box saves it; Cancel drops it. One window
// at most; the command brings an open one forward.

#include "kit/TFWindowController.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/mileage/MileageRates.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

class QPushButton;

namespace timejobs {

class MileageRatesWindowController;

// The rates table: Return and Enter save; Tab from a rate goes on to the next row's date (the last row
// to the first) and Backtab from a date back to the previous row's rate; a refused edit edits again.
class MileageRatesTableView : public QTableWidget {
public:
    explicit MileageRatesTableView(MileageRatesWindowController& owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    MileageRatesWindowController& m_owner;
};

class MileageRatesWindowController : public TFRegisteredWindowController {
public:
    // Opens the window or brings the open one forward; nullptr when no company is open.
    static MileageRatesWindowController* showMileageRates();
    // The open window; nullptr when none.
    static MileageRatesWindowController* openWindow();

    MileageRatesTable& table() { return m_table; }
    MileageRatesTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void addRate();
    void removeRate();
    // Ends the edit under way, then sorts, checks and saves; closes once saved. False when the window stays.
    bool okRates();
    void cancelRates();
    // Shows the rows of the working copy.
    void reload();
    // The edit under way goes into its row.
    void endEditing();
    void editCell(int row, int column);
    void editorClosed() { m_editor = nullptr; }

protected:
    bool windowShouldClose() override;

private:
    MileageRatesWindowController(std::unique_ptr<QWidget> window,
                                 store::TFCoreDataAccessHelper::Ptr connection);
    void build(QWidget* window);
    void selectionMoved();
    void headerClicked(int section);

    store::TFCoreDataAccessHelper::Ptr m_connection;
    MileageRatesTable m_table;
    MileageRatesTableView* m_view = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<QWidget> m_editor;
    QModelIndex m_editIndex;
    int m_reloading = 0;
    bool m_saving = false;
    bool m_sortAscending = false;
    friend class RatesDelegate;
};

// Company > Mileage Rates opens the window (once at start-up).
void InstallMileageRatesWindow();

} // namespace timejobs
