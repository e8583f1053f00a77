#pragma once

// The cash-flow classification pane's logic: the company's accounts (no bank accounts, not undeposited
// funds) with the section of the statement of cash flows each belongs to, sortable by either column, and
// moving one into operating, investing, financing or no section. The report engine's cash-flow manager
// keeps the sections; they are rebuilt and written to the company file after every change. Main thread
// only.

#include <QString>

#include <cstdint>
#include <vector>

class TCashFlowManagerType;

namespace setup {

// One row: the account as lists show it and its section ("Operating", "Investing", "Financing" or empty).
struct CashFlowLine {
    QString accountNameAndNum;
    QString categoryString;
    int16_t delCount = 0;
    int16_t account = 0;
};

inline constexpr int kCashFlowNotice = 2091; // one-time message on a first classification

class PrefsCashFlowPaneModel {
public:
    // The rows from the account list, in its order; none without a manager.
    PrefsCashFlowPaneModel();

    bool loaded() const { return m_manager != nullptr; }
    const std::vector<CashFlowLine>& lines() const { return m_lines; }
    static QString sectionString(uint16_t section);
    // The section id of a row's string: 1-3, 4 for none.
    static uint16_t sectionOfString(const QString& text);

    // A click on a column header (1 the account, 2 the section): the direction flips, shared by every pane.
    void sortByColumn(int column);
    static bool sortReverse();

    // Puts the row's account into the section (1-3, or 4 for none) and writes the sections. `firstTime`
    // tells that the account had no section before and now has one. False when the write failed.
    bool pick(int row, uint16_t section, bool* firstTime, QString* error);

private:
    bool save(QString* error);

    TCashFlowManagerType* m_manager = nullptr;
    std::vector<CashFlowLine> m_lines;
};

} // namespace setup
