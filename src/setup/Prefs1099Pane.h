#pragma once

// The 1099 pane's logic: which accounts each box of the 1099 form adds up and the box's reporting
// threshold, kept by the purchases' 1099 manager and written to the company file after every change. The
// account combos list the fixed choices of criteria list 3018 (none, several accounts, a separator) and
// then the accounts. Main thread only.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class EdListResCritType;
class T1099Manager;

namespace setup {

inline constexpr int16_t k1099AccountsCritResource = 3018;

class Prefs1099PaneModel {
public:
    // Reads the manager's categories (made on first use) and criteria list 3018.
    Prefs1099PaneModel();
    ~Prefs1099PaneModel();

    bool loaded() const;
    // The boxes of the form: the manager's active categories, by index.
    int categoryCount() const;
    QString categoryName(int category) const;
    const EdListResCritType& criteria() const;
    // The combo's rows: the fixed choices, then the accounts.
    int fixedCount() const;
    int rowCount() const;
    QString rowText(int row) const;
    bool isSeparator(int row) const { return row == fixedCount() - 1; }

    // The category's threshold as money text.
    QString thresholdText(int category) const;
    // Sets the threshold's whole dollars (its cents kept) and writes the categories. A text that is not a
    // whole number of dollars is refused: false, nothing changed.
    bool setThreshold(int category, const QString& text, QString* error);
    // The row that shows the category's accounts: 0 none, 1 several, else the one account's row.
    int shownRow(int category) const;
    // A combo choice: none, or one account; the separator and the several-accounts row change nothing
    // (the accounts of the latter come from `chooseSeveral`). False when the write failed.
    bool chooseRow(int category, int row, QString* error);
    // The accounts confirmed in the several-accounts window: an empty set is no account.
    bool chooseSeveral(int category, std::vector<int16_t> accounts, QString* error);
    std::vector<int16_t> accounts(int category) const;

private:
    bool store(int category, std::vector<int16_t> accounts, QString* error);
    bool write(QString* error);

    T1099Manager* m_manager = nullptr;
    std::unique_ptr<EdListResCritType> m_crit;
    bool m_critLoaded = false;
};

} // namespace setup
