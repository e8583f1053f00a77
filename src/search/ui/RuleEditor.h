#pragma once

// The rule editor above the search window's results: one row per rule, each a key pop-up (the templates'
// keys), an operator pop-up (the key's operators) and a value editor (a text field, a decimal field, a date
// field or a pop-up of constants), with buttons to add a row below and to remove the row. All rows must
// hold. A row whose pattern does not compile says so beside it.

#include "search/SearchRules.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace search {

class RuleEditor : public QWidget {
    Q_OBJECT
public:
    explicit RuleEditor(QWidget* parent = nullptr);
    ~RuleEditor() override;

    int rowCount() const { return int(m_rows.size()); }
    static constexpr int kRowHeight = 30;
    // The rows as a rule (incomplete rows included); none without rows.
    std::optional<RulePredicate> predicate() const;
    // Shows the rule as rows (none removes every row); emits nothing.
    void setPredicate(const std::optional<RulePredicate>& rule);
    // A first row of the first template, or one below a row.
    void addRow(int after = -1);
    void removeRow(int row);
    void removeAllRows();

    // The widgets of a row, for the window's tests.
    QComboBox* keyPopUp(int row) const;
    QComboBox* opPopUp(int row) const;
    QWidget* valueEditor(int row) const;
    QLabel* problemLabel(int row) const;

Q_SIGNALS:
    // A row was added or removed.
    void rowsChanged();
    // A row's key, operator or value changed.
    void ruleEdited();

private:
    struct Row;
    void keyChosen(Row& row);
    void rebuildValueEditor(Row& row, const QVariant& value);
    QVariant valueOf(const Row& row) const;
    void edited();
    int indexOf(const Row* row) const;

    QVBoxLayout* m_layout = nullptr;
    std::vector<std::unique_ptr<Row>> m_rows;
    bool m_setting = false;
};

} // namespace search
