#pragma once

// The report filter editors' base, the factory making the editor of a filter kind, the rows' collection
// view and the separator between active and inactive rows. An editor works in place on the criteria the
// row's handles point into (the filter window's own copy); the window copies them into the report on Apply.

#include "reports/engine/ReportFilterFields.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace reports {

class ReportFilterEditor : public QWidget {
    Q_OBJECT
public:
    ReportFilterEditor(const ReportFilterRow& row, QWidget* parent);

    // The criterion holds its no-filtering value.
    virtual bool isCritValueDefault() const { return true; }
    // Writes the no-filtering value and brings the controls in line.
    virtual void setCritValueToDefault() {}
    // Sets the controls from the criterion.
    virtual void syncWithCritValue() {}
    // Writes the controls into the criterion; false when there was nothing to write.
    virtual bool applyCrit() { return true; }

    int32_t filterType() const { return m_row.filterType(); }
    QString helpTag() const;
    const ReportFilterRow& row() const { return m_row; }

    // Scrolls the rows' scroll area to its top.
    static void scrollToTopInScrollView(QScrollArea* area);

private:
    const ReportFilterRow& m_row;
};

// The editor of the row's kind; none for a kind that no editor edits.
std::unique_ptr<ReportFilterEditor> MakeReportFilterEditor(const ReportFilterRow& row,
                                                           QWidget* parent = nullptr);

// The line between the active rows and the inactive ones: a gradient and a one-point line at the bottom.
class ActiveSeparatorView : public QWidget {
    Q_OBJECT
public:
    explicit ActiveSeparatorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The left edge of an editor inside its row.
inline constexpr int kFilterEditorLeft = 134;

// The rows of the filter window: one row view per filter, its switch, its name and, while the row is
// active, its editor. The rows are the caller's and must outlive the view.
class ReportFiltersCollectionView : public QWidget {
    Q_OBJECT
public:
    explicit ReportFiltersCollectionView(QWidget* parent = nullptr);
    ~ReportFiltersCollectionView() override;

    // Builds a row view and an editor for each row; each row starts active when its criterion filters.
    void setRows(const std::vector<const ReportFilterRow*>& rows);
    int count() const { return int(m_items.size()); }
    bool isActive(int row) const;
    // Switches a row on (its editor shows the criterion) or off (the criterion is reset at once).
    void setActive(int row, bool on);
    ReportFilterEditor* editor(int row) const;
    // The row's view (its filterView).
    QWidget* filterView(int row) const;
    QCheckBox* rowSwitch(int row) const;
    // Sends applyCrit to the editor of every active row in order; answers how many answered no.
    int applyAll();
    // Switches every active row off.
    void clearAll();
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    struct Item;
    void relayout();

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    ActiveSeparatorView* m_separator = nullptr;
    std::vector<std::unique_ptr<Item>> m_items;
};

} // namespace reports
